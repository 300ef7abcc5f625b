#include "app/TForm1.h"
#include "colour/Colour.h"
#include "colour/ColourText.h"
#include "platform/SysUtils.h"

using platform::Format;

namespace {

std::string CustomColorEntry(char letter, TColor value) {
  return std::string("Color") + letter + "=" + Format("%.6X", value);
}

}  // namespace

void TForm1::FillCustomColors() {
  auto& colors = ColorDialog1.CustomColors();
  colors.clear();
  colors.push_back(CustomColorEntry('A', Color()));
  colors.push_back("ColorB=DAFEE7");
  colors.push_back("ColorC=D9FAFF");
  colors.push_back("ColorD=FFE0B3");
  const TColor computed[] = {RGB(253, 234, 225), RGB(236, 225, 253), RGB(251, 225, 253), RGB(255, 245, 221),
                             RGB(0, 255, 255),   RGB(255, 240, 138), RGB(100, 193, 255), RGB(106, 196, 255),
                             RGB(250, 198, 173), RGB(220, 200, 251), RGB(183, 251, 249), RGB(245, 216, 176)};
  char letter = 'E';
  for (const TColor value : computed) colors.push_back(CustomColorEntry(letter++, value));
}

void TForm1::SpeedButton_couleurClick() {
  ColorDialog1.SetColor(Panel2.Color());
  ColorDialog1.SetOptions(platform::cdFullOpen | platform::cdShowHelp | platform::cdAnyColor);
  Timer1.SetEnabled(false);
  // Sampling comes back on however the dialog ends: confirmed, cancelled, or failed to run.
  struct ResumeSampling {
    platform::TTimer& timer;
    ~ResumeSampling() { timer.SetEnabled(true); }
  } resume{Timer1};
  if (!ColorDialog1.Execute()) return;
  const TColor chosen = ColorDialog1.Color();
  // The chosen colour goes where a sampling tick and a capture put theirs.
  Panel_s1.SetCaption(FormatRgbText(chosen));
  Panel_s2.SetCaption(FormatHexText(chosen));
  Panel4.SetColor(RGB(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen)));
  Edit1.SetText(Panel_s1.Caption());
  Edit2.SetText(Panel_s2.Caption());
  Panel2.SetColor(Panel4.Color());
}
