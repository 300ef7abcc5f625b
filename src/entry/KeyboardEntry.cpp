#include "app/TForm1.h"
#include "colour/ColourText.h"

namespace {

constexpr char16_t kEnter = u'\r';
constexpr char16_t kBackspace = u'\b';

bool IsDigit(char16_t key) { return key >= u'0' && key <= u'9'; }

}  // namespace

// A parse error leaves at the first step, so a bad text changes neither swatch nor the other field.
void TForm1::Edit1KeyPress(char16_t& key) {
  if (key == kEnter) {
    const TColor colour = ParseRgbText(Edit1.Text());
    Panel3.SetColor(colour);
    Panel2.SetColor(Panel3.Color());
    Panel3.SetFontColor(InverseColor(Panel3.Color()));
    Edit2.SetText(FormatHexText(Panel3.Color()));
    Panel3.SetCaption(Edit1.Text() + " ou " + Edit2.Text());
  }
  // On a French keyboard '?' shares the comma's key and ';' and '.' the next one, and the numeric
  // pad gives '.': a slip onto any of them still separates the components.
  if (key == u'.' || key == u'?' || key == u';') key = u',';
  if (key != kBackspace && key != u',' && !IsDigit(key)) key = 0;
}

void TForm1::Edit2KeyPress(char16_t& key) {
  if (key == kEnter) {
    const TColor colour = ParseHexText(Edit2.Text());
    Panel3.SetColor(colour);
    Panel2.SetColor(Panel3.Color());
    Panel3.SetFontColor(InverseColor(Panel3.Color()));
    Edit1.SetText(FormatRgbText(Panel3.Color()));
    Panel3.SetCaption(Edit1.Text() + " ou " + Edit2.Text());
  }
  // The length counts bytes: only a paste can bring anything but ASCII into the field, and such
  // a text is no hex colour anyway. A selection that typing would replace does not lift the limit.
  if (key != kBackspace && Edit2.Text().size() >= 7) key = 0;
  if (key >= u'a' && key <= u'z') key = static_cast<char16_t>(key - u'a' + u'A');
  const bool hexLetter = key >= u'A' && key <= u'F';
  if (key != kBackspace && key != u'#' && !IsDigit(key) && !hexLetter) key = 0;
}
