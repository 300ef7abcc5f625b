#include "app/TForm1.h"
#include "colour/ColourText.h"
#include "platform/SysUtils.h"

namespace {

constexpr char16_t kEnter = u'\r';
constexpr char16_t kBackspace = u'\b';

bool IsDigit(char16_t key) { return key >= u'0' && key <= u'9'; }

// What Enter does with a colour parsed from one field: preview it with readable text, make it the
// captured colour, and write it into the other field in that field's notation.
void ShowEnteredColour(TForm1& f, TColor colour, platform::TEdit& other, std::string (*format)(TColor)) {
  f.Panel3.SetColor(colour);
  f.Panel2.SetColor(f.Panel3.Color());
  f.Panel3.SetFontColor(InverseColor(f.Panel3.Color()));
  other.SetText(format(f.Panel3.Color()));
  f.Panel3.SetCaption(f.Edit1.Text() + " ou " + f.Edit2.Text());
}

}  // namespace

// A parse error leaves at the first step, so a bad text changes neither swatch nor the other field.
void TForm1::Edit1KeyPress(char16_t& key) {
  if (key == kEnter) ShowEnteredColour(*this, ParseRgbText(Edit1.Text()), Edit2, FormatHexText);
  // The other marks a hand may reach for between numbers separate them as well.
  if (key == u'.' || key == u'?' || key == u';') key = u',';
  if (key != kBackspace && key != u',' && !IsDigit(key)) key = 0;
}

void TForm1::Edit2KeyPress(char16_t& key) {
  if (key == kEnter) ShowEnteredColour(*this, ParseHexText(Edit2.Text()), Edit1, FormatRgbText);
  // A pasted text may hold any character, and the limit counts characters, not bytes. A selection
  // that typing would replace does not lift it.
  if (key != kBackspace && platform::Utf8Length(Edit2.Text()) >= 7) key = 0;
  if (key >= u'a' && key <= u'z') key = static_cast<char16_t>(key - u'a' + u'A');
  const bool hexLetter = key >= u'A' && key <= u'F';
  if (key != kBackspace && key != u'#' && !IsDigit(key) && !hexLetter) key = 0;
}
