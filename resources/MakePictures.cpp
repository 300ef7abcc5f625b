// Draws the program's pictures and writes them as Windows files into the folder given:
//   arrow.bmp    32 x 32, a silver triangle pointing down (the picture between the text fields)
//   palette.bmp  24 x 22, a small window holding a 3 x 3 grid of colours (the palette button)
//   tambrel.ico  32 x 32, "RVB" three times in green, red and blue above three dots
// In both bitmaps the colour of the bottom-left pixel is the one drawn transparent.
// Built and run on the build machine, so it uses nothing but the standard library.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Image {
  int width, height;
  std::vector<Rgba> pixels;
  Image(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  void Set(int x, int y, Rgba c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y * width + x)] = c;
  }
  Rgba Get(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  void Fill(int left, int top, int right, int bottom, Rgba c) {  // inclusive bounds
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) Set(x, y, c);
  }
};

class Bytes {
 public:
  void U8(unsigned v) { data_.push_back(static_cast<char>(v & 0xFF)); }
  void U16(unsigned v) { U8(v), U8(v >> 8); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  std::size_t Size() const { return data_.size(); }
  bool WriteTo(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(data_.data(), static_cast<std::streamsize>(data_.size()));
    return static_cast<bool>(out);
  }

 private:
  std::vector<char> data_;
};

void InfoHeader(Bytes& out, int width, int height, int bits, std::uint32_t imageSize) {
  out.U32(40);
  out.U32(static_cast<std::uint32_t>(width));
  out.U32(static_cast<std::uint32_t>(height));
  out.U16(1);
  out.U16(static_cast<unsigned>(bits));
  out.U32(0);  // uncompressed
  out.U32(imageSize);
  out.U32(3780), out.U32(3780);  // 96 dpi
  out.U32(0), out.U32(0);
}

// 24 bits a pixel, rows bottom-up, each padded to four bytes.
bool WriteBmp(const Image& image, const std::string& path) {
  const int stride = (image.width * 3 + 3) / 4 * 4;
  const auto imageSize = static_cast<std::uint32_t>(stride * image.height);
  Bytes out;
  out.U8('B'), out.U8('M');
  out.U32(14 + 40 + imageSize);
  out.U32(0);
  out.U32(14 + 40);
  InfoHeader(out, image.width, image.height, 24, imageSize);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba c = image.Get(x, y);
      out.U8(c.b), out.U8(c.g), out.U8(c.r);
    }
    for (int pad = image.width * 3; pad < stride; ++pad) out.U8(0);
  }
  return out.WriteTo(path);
}

// One 32-bit image with alpha, and the AND mask that older readers use.
bool WriteIco(const Image& image, const std::string& path) {
  const int maskStride = (image.width + 31) / 32 * 4;
  const auto colourSize = static_cast<std::uint32_t>(image.width * image.height * 4);
  const auto maskSize = static_cast<std::uint32_t>(maskStride * image.height);
  Bytes out;
  out.U16(0), out.U16(1), out.U16(1);
  out.U8(static_cast<unsigned>(image.width)), out.U8(static_cast<unsigned>(image.height));
  out.U8(0), out.U8(0);
  out.U16(1), out.U16(32);
  out.U32(40 + colourSize + maskSize);
  out.U32(6 + 16);
  InfoHeader(out, image.width, image.height * 2, 32, colourSize + maskSize);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba c = image.Get(x, y);
      out.U8(c.b), out.U8(c.g), out.U8(c.r), out.U8(c.a);
    }
  }
  for (int y = image.height - 1; y >= 0; --y) {
    for (int byte = 0; byte < maskStride; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = byte * 8 + bit;
        if (x < image.width && image.Get(x, y).a == 0) bits |= 0x80u >> bit;
      }
      out.U8(bits);
    }
  }
  return out.WriteTo(path);
}

constexpr Rgba kSilver{192, 192, 192};
constexpr Rgba kWhite{255, 255, 255};
constexpr Rgba kBlack{0, 0, 0};

// Full width at the top, narrowing two pixels a row to a point at the bottom centre.
Image Arrow() {
  Image image(32, 32, kWhite);
  for (int y = 0; y < 32; ++y) image.Fill(y / 2, y, 31 - y / 2, y, kSilver);
  return image;
}

Image Palette() {
  Image image(24, 22, kSilver);
  image.Fill(1, 1, 22, 20, kBlack);                // frame
  image.Fill(2, 2, 21, 4, Rgba{0, 0, 192});        // title bar
  image.Fill(2, 5, 21, 19, Rgba{64, 64, 64});      // lines between the squares
  const Rgba squares[3][3] = {
      {{255, 0, 0}, {255, 255, 0}, {0, 0, 255}},
      {{128, 128, 128}, kWhite, kBlack},
      {{0, 192, 0}, {0, 255, 255}, {255, 0, 255}},
  };
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const int left = 2 + column * 7;
      const int top = 6 + row * 5;
      image.Fill(left, top, left + 5, top + 3, squares[row][column]);
    }
  }
  return image;
}

// Letters five pixels wide and seven high, each pixel drawn two wide.
void Letter(Image& image, const char* const rows[7], int left, int top, Rgba colour) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x)
      if (rows[y][x] == '#') image.Fill(left + 2 * x, top + y, left + 2 * x + 1, top + y, colour);
}

void Dot(Image& image, int centreX, int centreY, Rgba colour) {
  for (int y = -3; y <= 3; ++y)
    for (int x = -3; x <= 3; ++x)
      if (x * x + y * y <= 10) image.Set(centreX + x, centreY + y, colour);
}

Image Icon() {
  static const char* const r[7] = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
  static const char* const v[7] = {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."};
  static const char* const b[7] = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
  const Rgba green{0, 170, 0}, red{220, 0, 0}, blue{0, 0, 230};
  Image image(32, 32, Rgba{0, 0, 0, 0});
  const Rgba rows[3] = {green, red, blue};
  for (int row = 0; row < 3; ++row) {
    const int top = row * 8;
    Letter(image, r, 0, top, rows[row]);
    Letter(image, v, 11, top, rows[row]);
    Letter(image, b, 22, top, rows[row]);
  }
  Dot(image, 5, 28, red);
  Dot(image, 16, 28, green);
  Dot(image, 26, 28, blue);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const bool ok = WriteBmp(Arrow(), folder + "arrow.bmp") && WriteBmp(Palette(), folder + "palette.bmp") &&
                  WriteIco(Icon(), folder + "tambrel.ico");
  if (!ok) std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[1]);
  return ok ? 0 : 1;
}
