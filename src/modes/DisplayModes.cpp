#include <initializer_list>
#include <string>

#include "app/TForm1.h"
#include "app/Version.h"
#include "colour/Colour.h"
#include "platform/SysUtils.h"

using namespace platform;

namespace {

using ControlList = std::initializer_list<TControl*>;

// One column of the theme table.
struct Theme {
  const char* SwitchCaption;  // names the theme a click on Panel_sombre switches to
  TColor Window;
  TColor FieldText;        // Label1, Edit1, Edit2
  TColor FieldBackground;  // Edit1, Edit2, Edit3, ComboBox1
  TColor AccentText;       // Edit3, ComboBox1, Label_temps, Label3, Label4, Label5, Label7
  TColor PanelText;        // the two toggles, the live texts and the four copy panels
  TColor PanelBackground;
};

constexpr Theme kDark{.SwitchCaption = "clair",
                      .Window = clBlack,
                      .FieldText = clWhite,
                      .FieldBackground = RGB(10, 10, 10),
                      .AccentText = clYellow,
                      .PanelText = clWhite,
                      .PanelBackground = RGB(80, 80, 80)};
constexpr Theme kLight{.SwitchCaption = "sombre",
                       .Window = RGB(240, 240, 240),
                       .FieldText = clWindowText,
                       .FieldBackground = clWindow,
                       .AccentText = clMaroon,
                       .PanelText = clWindowText,
                       .PanelBackground = RGB(210, 210, 210)};

}  // namespace

void TForm1::ResetHeights() {
  MaxiHeight = 330;
  MiniHeight = 148;
  SetHeight(MiniMode ? MiniHeight : MaxiHeight);
}

void TForm1::UpdateCaption() {
  SetCaption("Tambrel v" TAMBREL_VERSION " " + std::to_string(App().Screen.Width()) + " x " + std::to_string(App().Screen.Height()) +
             " f=" + std::to_string(ScalePercent) + "%");
}

void TForm1::ShowDetailControls(bool visible) {
  for (TControl* c : ControlList{&Label1, &Panel3, &Label3, &Label4, &Label5, &Panel_s1, &Panel_s2,
                                 &SpeedButton_couleur, &Label7, &ComboBox1, &Edit3}) {
    c->SetVisible(visible);
  }
  // Checked against the height the layout is about to give the window, so that growing to the
  // full layout near the bottom edge keeps the whole window on the screen.
  const int height = visible ? MaxiHeight : MiniHeight;
  const int screenWidth = App().Screen.Width();
  const int screenHeight = App().Screen.Height();
  if (screenWidth < Left() + Width()) SetLeft(screenWidth - Width());
  if (screenHeight < Top() + height) SetTop(screenHeight - height);
}

void TForm1::Panel_miniClick() {
  if (!ApplyingSettings) MiniMode = !MiniMode;
  Panel_mini.SetCaption(MiniMode ? "maxi" : "mini");
  Panel_mini.SetToggleState(MiniMode);
  Panel_mini.SetAccessibleDescription(MiniMode ? "un appui revient à l'affichage maxi, Alt+M"
                                               : "un appui passe à l'affichage mini, Alt+M");
  ShowDetailControls(!MiniMode);
  SetHeight(MiniMode ? MiniHeight : MaxiHeight);
}

void TForm1::Panel_sombreClick() {
  if (!ApplyingSettings) DarkMode = !DarkMode;
  const Theme& theme = DarkMode ? kDark : kLight;
  Panel_sombre.SetCaption(theme.SwitchCaption);
  Panel_sombre.SetToggleState(DarkMode);
  Panel_sombre.SetAccessibleDescription(DarkMode ? "un appui passe au thème clair, Alt+S"
                                                 : "un appui passe au thème sombre, Alt+S");
  SetColor(theme.Window);
  Label1.SetColor(theme.Window);
  for (TControl* c : ControlList{&Label1, &Edit1, &Edit2}) {
    c->SetFontColor(theme.FieldText);
  }
  for (TControl* c : ControlList{&Edit1, &Edit2, &Edit3, &ComboBox1}) {
    c->SetColor(theme.FieldBackground);
  }
  for (TControl* c : ControlList{&Edit3, &ComboBox1, &Label_temps, &Label3, &Label4, &Label5, &Label7}) {
    c->SetFontColor(theme.AccentText);
  }
  for (TPanel* p :
       {&Panel_mini, &Panel_sombre, &Panel_s1, &Panel_s2, &Panel_rvb, &Panel_hexa, &Panel_hexa_pv, &Panel_hexa_n}) {
    p->SetFontColor(theme.PanelText);
    p->SetColor(theme.PanelBackground);
  }
}

void TForm1::ComboBox1Change() {
  ScalePercent = StrToInt(ComboBox1.Text());
  UpdateCaption();
  ResetHeights();
  // Moving the focus into Edit1 empties it and pauses sampling, as any entry into it does.
  Edit1.SetFocus();
}
