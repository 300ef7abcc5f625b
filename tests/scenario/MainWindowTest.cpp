#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "colour/Colour.h"
#include "scenario/ProgramFixture.h"

using namespace platform;

namespace {

const TFont kForm{"MS Sans Serif", 11, clWindowText};
const std::string kEntryHint = "    zone de saisie possible   ENTREE pour valider  ";
const std::string kCopyHint = " copie dans le presse-papier ";

}  // namespace

TEST_F(ProgramTest, EntryConfiguresTheApplication) {
  Create();
  EXPECT_EQ(app.Title(), "Tambrel");
  EXPECT_TRUE(app.ShowHint());
  EXPECT_EQ(app.HintPause(), 50);
  EXPECT_EQ(app.HintShortPause(), 50);
  EXPECT_EQ(app.HintHidePause(), 12000);
  EXPECT_EQ(form->Caption(), "Form1");
}

TEST_F(ProgramTest, ControlsAsDesigned) {
  TForm1& f = Create();
  struct Row {
    TControl& control;
    const std::type_info& kind;
    int left, top, width, height;
    std::string caption;
    std::string hint;
    TFont font;
    TColor colour;
    bool visible;
  };
  const TFont arial11{"Arial", 11, clWindowText};
  const TFont arial13{"Arial", 13, clWindowText};
  const TFont arial16{"Arial", 16, clWindowText};
  const TFont maroon11{"MS Sans Serif", 11, clMaroon};
  const Row rows[] = {
      {f.Image1, typeid(TImage), 123, 19, 33, 32, "", "", kForm, clBtnFace, true},
      {f.Label_temps, typeid(TLabel), 228, 5, 43, 18, "temps", "temps au bout duquel la couleur est 'sauvegardée' ",
       {"Arial", 16, clMaroon}, clBtnFace, true},
      {f.Label3, typeid(TLabel), 9, 198, 259, 13, "toute valeur STABLE durant 2 secondes est récupérée", "", maroon11,
       clBtnFace, true},
      {f.Label4, typeid(TLabel), 9, 215, 266, 13, "à vous de décider de la copier  ( RVB ou héxadécimale )", "",
       maroon11, clBtnFace, true},
      {f.Label1, typeid(TLabel), 35, 147, 24, 18, "X Y", "", {"Arial", 16, clNavy}, clBtnFace, true},
      {f.Label5, typeid(TLabel), 9, 240, 193, 13, "Paramètrage du délai  en ms  puis Entrée", "", maroon11, clBtnFace,
       true},
      {f.SpeedButton_couleur, typeid(TSpeedButton), 243, 145, 35, 22, "", " palette complète ....  ", kForm, clBtnFace,
       true},
      {f.Label7, typeid(TLabel), 98, 270, 101, 13, "Mise à l'échelle en % ", "", maroon11, clBtnFace, false},
      {f.Edit1, typeid(TEdit), 3, 34, 110, 26, "RVB", kEntryHint, arial16, clWindow, true},
      {f.Edit2, typeid(TEdit), 167, 34, 110, 26, "#hexa", kEntryHint, arial16, clWindow, true},
      {f.Panel2, typeid(TPanel), 116, 52, 47, 57, "", "couleur récupérée après 2 secondes d'immobilité   ", kForm,
       clBtnFace, true},
      {f.Edit3, typeid(TEdit), 226, 236, 49, 24, "2000", "", {"MS Sans Serif", 13, clMaroon}, clWindow, true},
      {f.Panel3, typeid(TPanel), 2, 114, 276, 30, "c o u l e u r   s a i s i e  a u  c l a v i e r  RVB ou # ", "",
       kForm, RGB(208, 240, 217), true},
      {f.Panel_mini, typeid(TPanel), 4, 2, 49, 25, "mini", "affichage mini/maxi ", arial11, clActiveBorder, true},
      {f.Panel_sombre, typeid(TPanel), 56, 2, 49, 25, "sombre", " mode ", arial11, clActiveBorder, true},
      {f.Panel_rvb, typeid(TPanel), 2, 61, 110, 48, "copy RVB <=", kCopyHint, arial13, clActiveBorder, true},
      {f.Panel_hexa, typeid(TPanel), 167, 62, 110, 23, "copy #abcdef", kCopyHint, arial13, clActiveBorder, true},
      {f.Panel_s1, typeid(TPanel), 2, 168, 134, 25, "RVB", "", arial13, clSilver, true},
      {f.Panel_s2, typeid(TPanel), 140, 168, 138, 25, "#hexa", "", arial13, clSilver, true},
      {f.ComboBox1, typeid(TComboBox), 208, 264, 65, 22, "", "", {"Arial", 11, clMaroon}, clWindow, false},
      {f.Panel4, typeid(TPanel), 111, 2, 87, 26, "", " couleur scrutée ", kForm, clBtnFace, true},
      {f.Panel_hexa_pv, typeid(TPanel), 167, 86, 60, 23, "#abcdef ;", kCopyHint, arial13, clActiveBorder, true},
      {f.Panel_hexa_n, typeid(TPanel), 228, 86, 49, 23, "abcdef", kCopyHint, arial13, clActiveBorder, true},
  };
  ASSERT_EQ(f.Controls().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.control.Name());
    EXPECT_EQ(f.Controls()[i], &row.control) << "creation order";
    EXPECT_EQ(typeid(row.control), row.kind);
    EXPECT_EQ(row.control.Left(), row.left);
    EXPECT_EQ(row.control.Top(), row.top);
    EXPECT_EQ(row.control.Width(), row.width);
    EXPECT_EQ(row.control.Height(), row.height);
    EXPECT_EQ(row.control.Caption(), row.caption);
    EXPECT_EQ(row.control.Hint(), row.hint);
    EXPECT_EQ(row.control.Font(), row.font);
    EXPECT_EQ(row.control.Color(), row.colour);
    EXPECT_EQ(row.control.Visible(), row.visible);
  }

  for (TPanel* bordered : {&f.Panel_sombre, &f.Panel_rvb, &f.Panel_hexa, &f.Panel_hexa_pv, &f.Panel_hexa_n}) {
    EXPECT_EQ(bordered->BorderWidth(), 3) << bordered->Name();
  }
  EXPECT_EQ(f.Panel_mini.BorderWidth(), 0);
  EXPECT_FALSE(f.Label1.Transparent());
  for (TLabel* label : {&f.Label_temps, &f.Label3, &f.Label4, &f.Label5, &f.Label7}) EXPECT_TRUE(label->Transparent());

  EXPECT_EQ(f.ComboBox1.Items(), (std::vector<std::string>{"100", "125", "150", "175", "200"}));
  EXPECT_EQ(f.ComboBox1.ItemHeight(), 14);
  EXPECT_EQ(f.Edit1.TabOrder(), 1);
  EXPECT_EQ(f.Edit2.TabOrder(), 2);
  EXPECT_EQ(f.Edit3.TabOrder(), 3);
  EXPECT_EQ(f.ComboBox1.TabOrder(), 4);
  for (TControl* c : f.Controls()) {
    if (c->TabOrder() == 0) {
      EXPECT_FALSE(c->CanFocus()) << c->Name();
    }
  }
  EXPECT_EQ(f.SpeedButton_couleur.Glyph(), "PALETTE");
  EXPECT_EQ(f.Image1.Picture(), "ARROW");
  EXPECT_EQ(f.Color(), clBtnFace);
  EXPECT_EQ(f.Font(), kForm);
}

TEST_F(ProgramTest, FormCreatePlacesTheWindowAndThePointer) {
  desktop.SetScreenSize(1920, 1080);
  desktop.PlacePointer(3, 4);
  TForm1& f = Create();
  // Centred for the designed 300 × 374, then narrowed to the copy panel's right edge + 19.
  EXPECT_EQ(f.Top(), (1080 - 374) / 2);
  EXPECT_EQ(f.Left(), (1920 - 300) / 2);
  EXPECT_EQ(f.Width(), 296);
  EXPECT_EQ(f.Height(), 374);
  EXPECT_EQ(desktop.Pointer(), (TPoint{960, 540}));
  EXPECT_TRUE(desktop.Topmost());
  EXPECT_EQ(f.Timer1.Interval(), 100u);
  EXPECT_TRUE(f.Timer1.Enabled());
  EXPECT_FALSE(f.MiniMode);
}

TEST_F(ProgramTest, CentringTruncatesTowardsZeroOnOddAndSmallScreens) {
  desktop.SetScreenSize(201, 301);
  TForm1& f = Create();
  EXPECT_EQ(f.Left(), -49);  // -99 / 2
  EXPECT_EQ(f.Top(), -36);   // -73 / 2
  EXPECT_EQ(desktop.Pointer(), (TPoint{100, 150}));
}

TEST_F(ProgramTest, CustomColoursAreTheSixteenPresets) {
  TForm1& f = Create();
  const std::vector<std::string> expected = {
      "ColorA=8000000F", "ColorB=DAFEE7", "ColorC=D9FAFF", "ColorD=FFE0B3", "ColorE=E1EAFD", "ColorF=FDE1EC",
      "ColorG=FDE1FB",   "ColorH=DDF5FF", "ColorI=FFFF00", "ColorJ=8AF0FF", "ColorK=FFC164", "ColorL=FFC46A",
      "ColorM=ADC6FA",   "ColorN=FBC8DC", "ColorO=F9FBB7", "ColorP=B0D8F5"};
  EXPECT_EQ(f.ColorDialog1.CustomColors(), expected);
}

TEST_F(ProgramTest, OnlyTheTabledEventsHaveHandlers) {
  TForm1& f = Create();
  const std::vector<TControl*> clickable = {&f.Panel3,   &f.Panel_mini,    &f.Panel_sombre,       &f.Panel_rvb,
                                            &f.Panel_hexa, &f.Panel_hexa_pv, &f.Panel_hexa_n, &f.SpeedButton_couleur};
  for (TControl* c : f.Controls()) {
    SCOPED_TRACE(c->Name());
    EXPECT_EQ(static_cast<bool>(c->OnClick), std::find(clickable.begin(), clickable.end(), c) != clickable.end());
    EXPECT_EQ(static_cast<bool>(c->OnMouseDown), c == &f.Edit1 || c == &f.Edit2);
  }
  for (TEdit* edit : {&f.Edit1, &f.Edit2}) {
    EXPECT_TRUE(edit->OnEnter && edit->OnExit && edit->OnKeyPress) << edit->Name();
    EXPECT_FALSE(edit->OnKeyDown) << edit->Name();
  }
  EXPECT_TRUE(f.Edit3.OnKeyDown && f.Edit3.OnKeyPress);
  EXPECT_FALSE(f.Edit3.OnEnter || f.Edit3.OnExit);
  EXPECT_TRUE(f.ComboBox1.OnChange);
  EXPECT_TRUE(f.Timer1.OnTimer);
  EXPECT_TRUE(f.OnActivate && f.OnClose && f.OnMouseMove && f.OnMouseUp);
}

// What a screen reader announces, read from the toolkit's properties that both native backends
// mirror: after the settings load with no file, then while sampling. A display's name carries what
// it shows after its own; a field's or a list's reader reads their text itself.
TEST_F(ProgramTest, EachControlHasAFrenchNameOfItsOwnAndSaysWhatItShows) {
  TForm1& f = Start();
  using enum AccessibleRole;
  struct Row {
    const TControl& control;
    AccessibleRole role;
    std::string name, value, description;
    const TControl* label;
  };
  const std::string entry = "zone de saisie possible   ENTREE pour valider";
  const std::string copy = "copie dans le presse-papier, Alt+";
  const Row rows[] = {
      {f.Image1, Picture, "", "", "", nullptr},
      {f.Label_temps, Label, "temps restant avant la capture : temps", "temps",
       "temps au bout duquel la couleur est 'sauvegardée'", nullptr},
      {f.Label3, Label, "toute valeur STABLE durant 2.0 secondes est récupérée", "", "", nullptr},
      {f.Label4, Label, "à vous de décider de la copier  ( RVB ou hexadécimale )", "", "", nullptr},
      {f.Label1, Label, "position du pointeur : X Y", "X Y", "", nullptr},
      {f.Label5, Label, "Paramètrage du délai  en ms  puis Entrée", "", "", nullptr},
      {f.SpeedButton_couleur, Button, "palette complète", "", "palette complète, Alt+P", nullptr},
      {f.Label7, Label, "Mise à l'échelle en % ", "", "", nullptr},
      {f.Edit1, Field, "couleur en RVB", "", entry, nullptr},
      {f.Edit2, Field, "couleur en hexadécimal", "#hexa", entry, nullptr},
      {f.Panel2, Pane, "couleur récupérée : #F0F0F0", "#F0F0F0",
       "couleur récupérée après 2 secondes d'immobilité, ou tout de suite par F8 (Ctrl+Maj+F8 depuis un autre "
       "programme)",
       nullptr},
      {f.Edit3, Field, "délai en ms", "2000", "", &f.Label5},
      {f.Panel3, Button, "couleur saisie au clavier RVB ou #", "", "reprend la lecture sous le pointeur, Alt+E",
       nullptr},
      {f.Panel_mini, ToggleButton, "affichage mini", "", "un appui passe à l'affichage mini, Alt+M", nullptr},
      {f.Panel_sombre, ToggleButton, "thème sombre", "", "un appui passe au thème sombre, Alt+S", nullptr},
      {f.Panel_rvb, Button, "copy RVB <=", "", copy + "1", nullptr},
      {f.Panel_hexa, Button, "copy #abcdef", "", copy + "2", nullptr},
      {f.Panel_s1, Pane, "couleur scrutée en RVB : RVB", "RVB", "", nullptr},
      {f.Panel_s2, Pane, "couleur scrutée en hexadécimal : #hexa", "#hexa", "", nullptr},
      {f.ComboBox1, DropDownList, "mise à l'échelle en %", "100", "", &f.Label7},
      {f.Panel4, Pane, "couleur scrutée : #F0F0F0", "#F0F0F0", "couleur scrutée", nullptr},
      {f.Panel_hexa_pv, Button, "#abcdef ;", "", copy + "3", nullptr},
      {f.Panel_hexa_n, Button, "abcdef", "", copy + "4", nullptr},
  };
  ASSERT_EQ(f.Controls().size(), std::size(rows));
  std::vector<std::string> names;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control.Name());
    EXPECT_EQ(row.control.Role(), row.role);
    EXPECT_EQ(row.control.AccessibleName(), row.name);
    EXPECT_EQ(row.control.AccessibleValue(), row.value);
    EXPECT_EQ(row.control.AccessibleDescription(), row.description);
    EXPECT_EQ(row.control.LabelledBy(), row.label);
    EXPECT_EQ(row.control.Decorative(), &row.control == &f.Image1);
    if (!row.name.empty()) names.push_back(row.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "two controls share a name";

  // Sampling changes what the displays say after their names.
  desktop.MoveOverForm(f, 5, 5);
  desktop.Paint(Outside().X, Outside().Y, RGB(0x12, 0x34, 0x56));
  desktop.PlacePointer(Outside().X, Outside().Y);
  Ticks(3);
  EXPECT_EQ(f.Label_temps.AccessibleName(), "temps restant avant la capture : 1.8 s");
  EXPECT_EQ(f.Panel_s2.AccessibleName(), "couleur scrutée en hexadécimal : #123456");
  EXPECT_EQ(f.Panel4.AccessibleName(), "couleur scrutée : #123456");
  EXPECT_EQ(f.Label1.AccessibleName(), "position du pointeur : " + f.Label1.Caption());
  EXPECT_EQ(f.Edit3.AccessibleName(), "délai en ms");

  // The entry bar's letter-spaced words only spell its name; the colour typed is its value.
  f.Panel3.SetCaption("  0,255,  0 ou #00FF00");
  EXPECT_EQ(f.Panel3.AccessibleName(), "couleur saisie au clavier RVB ou # :   0,255,  0 ou #00FF00");
}
