#pragma once
// The system's colour chooser, with its 16 custom colours kept as "ColorX=hex" texts.

#include <array>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace platform {

class TForm;

enum ColorDialogOption : unsigned {
  cdFullOpen = 1u << 0,  // custom-colour part shown from the start
  cdShowHelp = 1u << 1,
  cdAnyColor = 1u << 2,  // not only solid colours
};

// What the backend shows and what the user answered.
struct ColorDialogRequest {
  TColor Color = clBlack;  // always RGB
  unsigned Options = 0;
  std::array<TColor, 16> CustomColors{};
};

class TColorDialog {
 public:
  TColorDialog(TForm& owner, std::string name);

  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  unsigned Options() const { return options_; }
  void SetOptions(unsigned options) { options_ = options; }
  // Entries "ColorA=" to "ColorP=" with the value in hexadecimal, blue first.
  std::vector<std::string>& CustomColors() { return customColors_; }
  const std::vector<std::string>& CustomColors() const { return customColors_; }

  // Runs the dialog modally. On confirm the chosen colour and the 16 custom colours are taken
  // back and true is returned; on cancel nothing changes.
  bool Execute();

 private:
  TForm& owner_;
  std::string name_;
  TColor color_ = clBlack;
  unsigned options_ = 0;
  std::vector<std::string> customColors_;
};

}  // namespace platform
