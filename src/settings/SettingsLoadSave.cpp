#include <string>

#include "app/TForm1.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "settings/SettingsFile.h"

void TForm1::FormActivate() {
  ApplyingSettings = true;
  SettingsPath = App().SettingsLocation(SettingsPathFor(App().ExeName()));
  StableTicks = 0;
  LastCaptureX = -1;
  LastCaptureY = -1;

  std::string delay = ReadSettingLine(App(), SettingsPath, 1);
  if (!IsAllDigits(delay)) delay = "2000";
  try {
    ApplyDelay(delay);
  } catch (const platform::EConvertError&) {
    // Digits alone can still be too many for a number, since the delay field takes any number
    // of them: such a line falls back like any other bad one instead of breaking every start.
    delay = "2000";
    ApplyDelay(delay);
  }
  Edit3.SetText(delay);

  std::string scale = ReadSettingLine(App(), SettingsPath, 4);
  if (scale.size() != 1 || scale[0] < '0' || scale[0] > '4') scale = "0";
  ComboBox1.SetItemIndex(scale[0] - '0');
  ScalePercent = platform::StrToInt(ComboBox1.Text());
  Label7.SetVisible(true);
  ComboBox1.SetVisible(true);
  UpdateCaption();
  ResetHeights();

  if (ReadSettingLine(App(), SettingsPath, 2) == "mini") {
    MiniMode = true;
    SetHeight(MiniHeight);
    MiniHeight = Height();
  } else {
    MiniMode = false;
    SetHeight(MaxiHeight);
  }
  DarkMode = ReadSettingLine(App(), SettingsPath, 3) == "sombre";
  // With ApplyingSettings set, the two toggles apply the loaded layout and theme without
  // flipping them.
  Panel_miniClick();
  Panel_sombreClick();
  ApplyingSettings = false;
  Edit1.SetFocus();
}

void TForm1::FormClose() {
  // A window closed before its first activation (a minimized start never restored) has loaded
  // nothing, and its defaults must not overwrite the stored settings.
  if (SettingsPath.empty()) return;
  WriteSettingLine(App(), Edit3.Text(), SettingsPath, 1);
  WriteSettingLine(App(), Height() > MiniHeight ? "maxi" : "mini", SettingsPath, 2);
  WriteSettingLine(App(), DarkMode ? "sombre" : "clair", SettingsPath, 3);
  WriteSettingLine(App(), std::to_string(ComboBox1.ItemIndex()), SettingsPath, 4);
}

// Logging off or shutting down ends the program without closing the window: save as a close does.
void TForm1::FormEndSession() { FormClose(); }

void TForm1::Edit3KeyPress(char16_t& key) {
  const bool control = key >= 1 && key <= 31;
  const bool digit = key >= u'0' && key <= u'9';
  if (!control && !digit) key = 0;
}

void TForm1::Edit3KeyDown(std::uint16_t& key) {
  if (key != 13) return;
  const std::string delay = Edit3.Text();
  WriteSettingLine(App(), delay, SettingsPath, 1);
  // A text that is no number leaves the handler here: the delay in force stays, and so does
  // the focus.
  ApplyDelay(delay);
  Edit1.SetFocus();
}
