// The whole program on the headless desktop, driven by a stream of user actions read from the
// input, with a settings file and a screen size taken from it too. After every action the
// displays must hold together, every message must be one of the program's own, and the settings
// file left at close must be the 20 lines the program promises.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "colour/Colour.h"
#include "colour/ColourText.h"
#include "fuzz/Check.h"
#include "fuzz/Input.h"
#include "fuzz/Models.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/SettingsFile.h"

namespace {

using platform::TEdit;
using platform::headless::HeadlessDesktop;

// Entry i is the ScalePercent the form must hold while ComboBox1 has item i selected. The order
// and the count of five go with the "% 5" in Act and the index range tested in CheckDisplays.
constexpr int kScales[] = {100, 125, 150, 175, 200};

// Binary mode keeps CR LF and 0x1A as they are on disk, which the byte comparisons in Close rely
// on. A file that cannot be opened reads as empty, so Close asks whether the file exists before
// calling this.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty text is refused, so IsCountdown rejects a number with nothing before its separator.
bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class Session {
 public:
  // The screen size, separator and settings file are in place before the form is created, so the
  // program meets them from its start. The input's order of reading is part of the meaning of a
  // saved case: a byte added here shifts all that follow.
  Session(fuzz::Input& input) : input_(input) {
    desktop_.SetScreenSize(input.Byte() * 16, input.Byte() * 16);
    separator_ = input.Byte() & 1 ? "," : ".";
    desktop_.SetDecimalSeparator(separator_);
    const std::uint8_t file = input.Byte();
    if (file & 1) {
      // Bit 0 of the file byte says that there is a file, and bits 1 and 2 add 0, 256, 512 or 768
      // to the length. With file = 7 and a next byte of 0x10, the length asked for is 768 + 16 =
      // 784; the largest is 1023.
      const std::size_t length = input.Byte() | (file & 6) << 7;
      original_ = input.Bytes(length);
      std::ofstream(Path(), std::ios::binary) << original_;
    }
    form_ = CreateProgram(app_);
    // Read between creation and app_.Run, so these are the captions the form was created with.
    // CheckDisplays accepts them as they are, without asking for a colour or a countdown.
    designS1_ = form_->Panel_s1.Caption();
    designS2_ = form_->Panel_s2.Caption();
    designTemps_ = form_->Label_temps.Caption();
    app_.Run(*form_);
    CheckDisplays("the start");
  }

  // Act begins by reading its op byte, so the input shrinks at each step and the loop ends. The
  // step number and the action's text go into the failure message, to find the action that broke a
  // display.
  void Run() {
    for (int step = 0; !input_.Empty(); ++step) {
      const std::string action = Act();
      CheckDisplays("step " + std::to_string(step) + " (" + action + ")");
    }
    Close();
  }

 private:
  std::filesystem::path Path() const { return desktop_.Folder() / "tambrel.ini"; }

  // Null when the focus is elsewhere, such as on the list. Typing and Enter then do nothing, and a
  // paste returns before reading its text, so those bytes become the next actions.
  TEdit* FocusedEdit() {
    for (TEdit* edit : {&form_->Edit1, &form_->Edit2, &form_->Edit3}) {
      if (form_->ActiveControl() == edit) return edit;
    }
    return nullptr;
  }

  // A control that cannot take the focus is left alone: the compact layout hides Edit3, for
  // example.
  void Focus(platform::TControl& control) {
    if (control.CanFocus()) desktop_.Focus(control);
  }

  // A pasted text, as a native field receives one: well-formed UTF-8 without NUL. Each input
  // byte gives an ASCII character or, from 0x80 on, a letter of two, three or four bytes.
  std::string Pasted() {
    static constexpr const char* kLetters[] = {"é", "ß", "€", "中", "😀"};
    std::string text;
    for (const char c : input_.Bytes(input_.Byte())) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80) {
        // 0x82 is 130, and 130 % 5 = 0 picks "é"; 0x80 is 128, and 128 % 5 = 3 picks "中". The
        // table mixes lengths so that a cut made in bytes shows up as broken UTF-8.
        text += kLetters[byte % 5];
      } else if (c != '\0') {
        text += c;
      }
    }
    return text;
  }

  // What a copy panel must leave on the clipboard: the clipboard as it was when the panel cannot
  // open it (or, for the field's own copy, has nothing selected to copy).
  void CheckCopy(platform::TPanel& panel, const std::string& when) {
    TForm1& f = *form_;
    // Taken before the click, since both the clipboard and the number of boxes are judged by how
    // the click changes them.
    const std::optional<std::string> before = desktop_.ClipboardText();
    const std::size_t boxes = desktop_.MessageBoxes().size();
    desktop_.Click(panel);
    const std::optional<std::string> after = desktop_.ClipboardText();
    const std::string& edit2 = f.Edit2.Text();
    std::optional<std::string> expected = before;
    if (&panel == &f.Panel_rvb || &panel == &f.Panel_hexa) {
      const std::string& field = &panel == &f.Panel_rvb ? f.Edit1.Text() : edit2;
      if (!clipboardLocked_ && !field.empty()) expected = field;
    } else if (!clipboardLocked_ && &panel == &f.Panel_hexa_pv) {
      expected = edit2 + ";";
    } else if (!clipboardLocked_) {
      const auto characters = fuzz::Characters(edit2);
      FUZZ_CHECK(characters, when + ": Edit2 " + fuzz::Quote(edit2) + " is not UTF-8");
      expected = "";
      // Starting at 1 drops the first character, whatever it is, and the bound keeps at most 255
      // after it: "é#12" gives "#12". An empty or one-character field gives an empty text, which
      // still replaces the clipboard.
      for (std::size_t i = 1; i < characters->size() && i <= 255; ++i) *expected += (*characters)[i];
    }
    FUZZ_CHECK(after == expected, when + ": clipboard " + fuzz::Quote(after.value_or("<none>")) + ", expected " +
                                      fuzz::Quote(expected.value_or("<none>")));
    // A locked clipboard raises one message box for Panel_hexa_pv and Panel_hexa_n, while the two
    // field copies fail silently.
    const bool reported = &panel != &f.Panel_rvb && &panel != &f.Panel_hexa && clipboardLocked_;
    FUZZ_CHECK(desktop_.MessageBoxes().size() == boxes + (reported ? 1 : 0), when + ": wrong number of messages");
  }

  std::string Act() {
    TForm1& f = *form_;
    // Ops 0 to 23 have their own case and 24 falls to the resize. Changing the divisor or
    // renumbering the cases changes what the saved inputs do when replayed.
    const std::uint8_t op = input_.Byte() % 25;
    switch (op) {
      case 0: Focus(f.Edit1); return "focus Edit1";
      case 1: Focus(f.Edit2); return "focus Edit2";
      case 2: Focus(f.Edit3); return "focus Edit3";
      case 3: {
        // The mask keeps the key within ASCII, so one typed byte cannot be part of a longer UTF-8
        // character. Control keys such as Backspace and Enter remain possible.
        const std::string key(1, static_cast<char>(input_.Byte() & 0x7F));
        if (TEdit* edit = FocusedEdit()) desktop_.Type(*edit, key);
        return "type " + fuzz::Quote(key);
      }
      case 4:
        if (TEdit* edit = FocusedEdit()) desktop_.Type(*edit, "\r");
        return "Enter";
      case 5: {
        TEdit* edit = FocusedEdit();
        if (!edit) return "paste nowhere";
        const std::string text = Pasted();
        desktop_.Paste(*edit, text);
        return "paste " + fuzz::Quote(text) + " into " + edit->Name();
      }
      case 6: CheckCopy(f.Panel_rvb, "Panel_rvb"); return "Panel_rvb";
      case 7: CheckCopy(f.Panel_hexa, "Panel_hexa"); return "Panel_hexa";
      case 8: CheckCopy(f.Panel_hexa_pv, "Panel_hexa_pv"); return "Panel_hexa_pv";
      case 9: CheckCopy(f.Panel_hexa_n, "Panel_hexa_n"); return "Panel_hexa_n";
      case 10: desktop_.Click(f.Panel_mini); return "Panel_mini";
      case 11: desktop_.Click(f.Panel_sombre); return "Panel_sombre";
      case 12: {
        const int index = input_.Byte() % 5;
        if (f.ComboBox1.Visible()) desktop_.SelectItem(f.ComboBox1, index);
        return "scale " + std::to_string(index);
      }
      case 13: {
        // Gives 1 to 64 steps of 100: a byte of 70 gives 1 + 70 % 64 = 7 ticks, so time advances
        // by 700.
        const unsigned ticks = 1 + input_.Byte() % 64;
        desktop_.Advance(100 * ticks);
        return std::to_string(ticks) + " ticks";
      }
      case 14: {
        const std::uint8_t answer = input_.Byte();
        const TColor chosen = RGB(input_.Byte(), input_.Byte(), input_.Byte());
        // The colour is written into the request even when the answer is a refusal, so a cancelled
        // dialog also hands back a changed colour.
        desktop_.OnColorDialog = [&](platform::ColorDialogRequest& request) {
          request.Color = chosen;
          return (answer & 1) != 0;
        };
        desktop_.Click(f.SpeedButton_couleur);
        return "palette";
      }
      // The flag must change together with the desktop's lock, because CheckCopy predicts its
      // result from the flag. savesFail_ below serves Close in the same way.
      case 15: clipboardLocked_ = !clipboardLocked_, desktop_.LockClipboard(clipboardLocked_); return "clipboard lock";
      case 16: savesFail_ = !savesFail_, desktop_.SetSavesFail(savesFail_); return "saves fail";
      case 17: {
        // Runs from -64 to 1976 in steps of 8, so the pointer can also lie left of or above the
        // screen's origin, or beyond a small screen.
        const int x = input_.Byte() * 8 - 64;
        const int y = input_.Byte() * 8 - 64;
        desktop_.PlacePointer(x, y);
        return "pointer " + std::to_string(x) + "," + std::to_string(y);
      }
      case 18: desktop_.MoveOverForm(f, input_.Byte(), input_.Byte()); return "move over form";
      case 19: desktop_.ReleaseOverForm(f, input_.Byte(), input_.Byte()); return "release over form";
      case 20: desktop_.Fill(RGB(input_.Byte(), input_.Byte(), input_.Byte())); return "fill screen";
      case 21: desktop_.MouseDown(input_.Byte() & 1 ? f.Edit2 : f.Edit1); return "mouse down";
      case 22: desktop_.Click(f.Panel3); return "Panel3";
      case 23: {
        const bool backwards = input_.Byte() & 1;
        desktop_.PressTab(f, backwards);
        return backwards ? "Shift+Tab" : "Tab";
      }
      default: {
        const int width = 100 + input_.Byte() * 2;
        const int height = input_.Byte() * 2;
        desktop_.ResizeByUser(f, width, height);
        return "resize";
      }
    }
  }

  void CheckDisplays(const std::string& when) {
    const TForm1& f = *form_;
    const std::string& temps = f.Label_temps.Caption();
    // Three texts are allowed: the designed caption, the dashes, or a countdown such as "1.5 s" in
    // the session's separator.
    FUZZ_CHECK(temps == designTemps_ || temps == "--- s" || IsCountdown(temps),
               when + ": Label_temps " + fuzz::Quote(temps));

    const std::string& s1 = f.Panel_s1.Caption();
    const std::string& s2 = f.Panel_s2.Caption();
    // Once either caption differs from its design, both must describe one colour. Formatting the
    // parsed colour back, rather than just parsing it, also refuses a hex text that is readable
    // but not in the form FormatHexText writes.
    if (s1 != designS1_ || s2 != designS2_) {
      TColor colour = 0;
      try {
        colour = ParseHexText(s2);
      } catch (const platform::Exception&) {
        FUZZ_CHECK(false, when + ": Panel_s2 " + fuzz::Quote(s2));
      }
      FUZZ_CHECK(FormatHexText(colour) == s2 && FormatRgbText(colour) == s1 && f.Panel4.Color() == colour,
                 when + ": Panel_s1 " + fuzz::Quote(s1) + ", Panel_s2 " + fuzz::Quote(s2) +
                     platform::Format(", Panel4 %06X", f.Panel4.Color()));
    }

    const int index = f.ComboBox1.ItemIndex();
    // The range test comes first so that kScales is not read with an index of -1 or 5.
    FUZZ_CHECK(index >= 0 && index < 5 && f.ScalePercent == kScales[index],
               when + ": scale index " + std::to_string(index) + ", ScalePercent " + std::to_string(f.ScalePercent));
    const platform::TSize screen = desktop_.ScreenSize();
    // On a 1280 by 720 screen at 125 % the caption must end in " 1280 x 720 f=125%". What stands
    // between the "Tambrel v" prefix and this ending is not checked.
    const std::string sizeAndScale = " " + std::to_string(screen.Width) + " x " + std::to_string(screen.Height) +
                                     " f=" + std::to_string(f.ScalePercent) + "%";
    FUZZ_CHECK(f.Caption().starts_with("Tambrel v") && f.Caption().ends_with(sizeAndScale),
               when + ": caption " + fuzz::Quote(f.Caption()));

    // Typing, Backspace and pastes must never split a character.
    for (const TEdit* edit : {&f.Edit1, &f.Edit2, &f.Edit3}) {
      FUZZ_CHECK(fuzz::Characters(edit->Text()), when + ": " + edit->Name() + " holds " + fuzz::Quote(edit->Text()));
    }

    // boxesSeen_ lasts from one call to the next, so a box is examined once, after the action that
    // raised it.
    for (; boxesSeen_ < desktop_.MessageBoxes().size(); ++boxesSeen_) {
      const auto& box = desktop_.MessageBoxes()[boxesSeen_];
      FUZZ_CHECK(box.Caption == "Tambrel" && box.Icon == platform::BoxIcon::Stop && IsOwnMessage(box.Text),
                 when + ": message box " + fuzz::Quote(box.Caption) + " " + fuzz::Quote(box.Text));
    }
  }

  // Format("%3.1f", remaining) + " s", never negative.
  bool IsCountdown(std::string_view text) const {
    if (!text.ends_with(" s")) return false;
    text.remove_suffix(2);
    // With a comma as separator, "12,5 s" loses its " s" and splits into "12" and "5", which
    // passes. "-1,0 s" fails because the minus sign is not a digit, and "12,50 s" because one
    // decimal is required.
    const std::size_t at = text.rfind(separator_);
    return at != std::string_view::npos && IsDigits(text.substr(0, at)) &&
           text.substr(at + separator_.size()).size() == 1 && IsDigits(text.substr(at + separator_.size()));
  }

  // The two conversion errors quote the user's text, so just the opening quote and the fixed
  // ending are compared.
  static bool IsOwnMessage(std::string_view text) {
    const auto quoted = [text](std::string_view tail) { return text.starts_with('\'') && text.ends_with(tail); };
    return text == fuzz::kHexFormatError || text == "Ne peut ouvrir le Presse-papiers." ||
           quoted("' n'est pas une valeur entière correcte.") ||
           quoted("' n'est pas une valeur en virgule flottante correcte.");
  }

  void Close() {
    const TForm1& f = *form_;
    // The placeholder tells a missing file from an empty one, so a failed save that created an
    // empty file would be caught.
    const std::string before = std::filesystem::exists(Path()) ? FileBytes(Path()) : "<no file>";
    form_->Close();
    const std::string after = std::filesystem::exists(Path()) ? FileBytes(Path()) : "<no file>";
    FUZZ_CHECK(!std::filesystem::exists(Path().string() + ".tmp"), "a temporary file was left at close");
    if (savesFail_) {
      FUZZ_CHECK(after == before, "a failed save changed the file: " + fuzz::Quote(after));
      return;
    }
    const std::vector<std::string> lines = fuzz::ExpectedLines(after);
    std::string rebuilt;
    // Joining the lines again with CR LF and comparing with the whole file shows that each line
    // has that ending and that nothing follows the last one.
    for (const std::string& line : lines) rebuilt += line + "\r\n";
    FUZZ_CHECK(lines.size() == kSettingLines && rebuilt == after, "the file at close is " + fuzz::Quote(after));

    // The delay field's text is stored up to a CR or 0x1A, which would end the line or the file.
    const std::string delay = f.Edit3.Text().substr(0, f.Edit3.Text().find_first_of("\r\x1A"));
    // These are read from the form after its close, while form_ still owns it. A height equal to
    // MiniHeight counts as "mini"; one pixel more, even from a user's resize, counts as "maxi".
    const std::string expected[] = {delay, f.Height() > f.MiniHeight ? "maxi" : "mini",
                                    f.DarkMode ? "sombre" : "clair", std::to_string(f.ComboBox1.ItemIndex())};
    const std::vector<std::string> originalLines = fuzz::ExpectedLines(original_);
    for (std::size_t i = 0; i < kSettingLines; ++i) {
      const std::string want = i < 4 ? expected[i] : (i < originalLines.size() ? originalLines[i] : "");
      FUZZ_CHECK(lines[i] == want, "line " + std::to_string(i + 1) + " at close is " + fuzz::Quote(lines[i]) +
                                       ", expected " + fuzz::Quote(want));
    }
    // The loop above compares with the form's own state; this holds the written values to their
    // allowed sets, whatever that state is.
    FUZZ_CHECK((lines[1] == "maxi" || lines[1] == "mini") && (lines[2] == "sombre" || lines[2] == "clair") &&
                   lines[3].size() == 1 && lines[3][0] >= '0' && lines[3][0] <= '4',
               "lines 2 to 4 at close: " + fuzz::Quote(lines[1]) + " " + fuzz::Quote(lines[2]) + " " + fuzz::Quote(lines[3]));
  }

  fuzz::Input& input_;
  // Declared before app_, which is built on it, and before form_, so destruction runs in reverse:
  // form, application, desktop.
  HeadlessDesktop desktop_;
  platform::TApplication app_{desktop_};
  std::unique_ptr<TForm1> form_;
  std::string separator_;
  std::string original_;
  std::string designS1_, designS2_, designTemps_;
  std::size_t boxesSeen_ = 0;
  bool clipboardLocked_ = false;
  bool savesFail_ = false;
};

}  // namespace

// Each input gets a new Session, so the desktop, form and flags do not carry over between runs.
// Failures stop the process inside FUZZ_CHECK; the return value does not report them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  Session(input).Run();
  return 0;
}
