#include "app/TForm1.h"

#include "colour/Colour.h"
#include "platform/Shortcut.h"
#include "platform/WinApi.h"

using namespace platform;

namespace {

const TFont kArial11{"Arial", 11, clWindowText};
const TFont kArial13{"Arial", 13, clWindowText};
const TFont kArial16{"Arial", 16, clWindowText};
const TFont kSansSerifMaroon11{"MS Sans Serif", 11, clMaroon};
const char* const kCopyHint = " copie dans le presse-papier ";
const char* const kEntryHint = "    zone de saisie possible   ENTREE pour valider  ";

void Place(TControl& control, int left, int top, int width, int height, const std::string& caption = {},
           const std::string& hint = {}) {
  control.SetBounds(left, top, width, height);
  control.SetCaption(caption);
  control.SetHint(hint);
}

}  // namespace

TForm1::TForm1(TApplication& application)
    : TForm(application, "Form1"),
      Image1(*this, "Image1", "ARROW"),
      Label_temps(*this, "Label_temps"),
      Label3(*this, "Label3"),
      Label4(*this, "Label4"),
      Label1(*this, "Label1"),
      Label5(*this, "Label5"),
      SpeedButton_couleur(*this, "SpeedButton_couleur", "PALETTE"),
      Label7(*this, "Label7"),
      Edit1(*this, "Edit1"),
      Edit2(*this, "Edit2"),
      Panel2(*this, "Panel2"),
      Edit3(*this, "Edit3"),
      Panel3(*this, "Panel3"),
      Panel_mini(*this, "Panel_mini"),
      Panel_sombre(*this, "Panel_sombre"),
      Panel_rvb(*this, "Panel_rvb"),
      Panel_hexa(*this, "Panel_hexa"),
      Panel_s1(*this, "Panel_s1"),
      Panel_s2(*this, "Panel_s2"),
      ComboBox1(*this, "ComboBox1"),
      Panel4(*this, "Panel4"),
      Panel_hexa_pv(*this, "Panel_hexa_pv"),
      Panel_hexa_n(*this, "Panel_hexa_n"),
      Timer1(*this, "Timer1"),
      ColorDialog1(*this, "ColorDialog1") {
  SetCaption("Form1");
  SetBounds(0, 0, 300, 374);
  SetColor(clBtnFace);

  Place(Image1, 123, 19, 33, 32);
  Place(Label_temps, 228, 5, 43, 18, "temps", "temps au bout duquel la couleur est 'sauvegardée' ");
  Label_temps.SetFont({"Arial", 16, clMaroon});
  Place(Label3, 9, 198, 259, 13, "toute valeur STABLE durant 2 secondes est récupérée");
  Label3.SetFont(kSansSerifMaroon11);
  Place(Label4, 9, 215, 266, 13, "à vous de décider de la copier  ( RVB ou héxadécimale )");
  Label4.SetFont(kSansSerifMaroon11);
  Place(Label1, 35, 147, 24, 18, "X Y");
  Label1.SetFont({"Arial", 16, clNavy});
  Label1.SetTransparent(false);
  Label1.SetColor(clBtnFace);
  Place(Label5, 9, 240, 193, 13, "Paramètrage du délai  en ms  puis Entrée");
  Label5.SetFont(kSansSerifMaroon11);
  Place(SpeedButton_couleur, 243, 145, 35, 22, {}, " palette complète ....  ");
  Place(Label7, 98, 270, 101, 13, "Mise à l'échelle en % ");
  Label7.SetFont(kSansSerifMaroon11);
  Label7.SetVisible(false);
  Place(Edit1, 3, 34, 110, 26, "RVB", kEntryHint);
  Edit1.SetFont(kArial16);
  Edit1.SetColor(clWindow);
  Edit1.SetTabOrder(1);
  Place(Edit2, 167, 34, 110, 26, "#hexa", kEntryHint);
  Edit2.SetFont(kArial16);
  Edit2.SetColor(clWindow);
  Edit2.SetTabOrder(2);
  Place(Panel2, 116, 52, 47, 57, {}, "couleur récupérée après 2 secondes d'immobilité   ");
  Place(Edit3, 226, 236, 49, 24, "2000");
  Edit3.SetFont({"MS Sans Serif", 13, clMaroon});
  Edit3.SetColor(clWindow);
  Edit3.SetTabOrder(3);
  Place(Panel3, 2, 114, 276, 30, "c o u l e u r   s a i s i e  a u  c l a v i e r  RVB ou # ");
  Place(Panel_mini, 4, 2, 49, 25, "mini", "affichage mini/maxi ");
  Panel_mini.SetFont(kArial11);
  Panel_mini.SetColor(clActiveBorder);
  Place(Panel_sombre, 56, 2, 49, 25, "sombre", " mode ");
  Panel_sombre.SetFont(kArial11);
  Panel_sombre.SetBorderWidth(3);
  Panel_sombre.SetColor(clActiveBorder);
  Panel_mini.SetToggleState(false);
  Panel_sombre.SetToggleState(false);
  for (TPanel* copy : {&Panel_rvb, &Panel_hexa, &Panel_hexa_pv, &Panel_hexa_n}) {
    copy->SetFont(kArial13);
    copy->SetBorderWidth(3);
    copy->SetColor(clActiveBorder);
  }
  Place(Panel_rvb, 2, 61, 110, 48, "copy RVB <=", kCopyHint);
  Place(Panel_hexa, 167, 62, 110, 23, "copy #abcdef", kCopyHint);
  Place(Panel_s1, 2, 168, 134, 25, "RVB");
  Panel_s1.SetFont(kArial13);
  Panel_s1.SetColor(clSilver);
  Place(Panel_s2, 140, 168, 138, 25, "#hexa");
  Panel_s2.SetFont(kArial13);
  Panel_s2.SetColor(clSilver);
  Place(ComboBox1, 208, 264, 65, 22);
  ComboBox1.SetFont({"Arial", 11, clMaroon});
  ComboBox1.SetColor(clWindow);
  ComboBox1.SetItems({"100", "125", "150", "175", "200"});
  ComboBox1.SetItemHeight(14);
  ComboBox1.SetTabOrder(4);
  ComboBox1.SetVisible(false);
  Place(Panel4, 111, 2, 87, 26, {}, " couleur scrutée ");
  Place(Panel_hexa_pv, 167, 86, 60, 23, "#abcdef ;", kCopyHint);
  Place(Panel_hexa_n, 228, 86, 49, 23, "abcdef", kCopyHint);

  // What a screen reader announces: a name that says what each control is and keeps still while
  // its text, time or colour changes. The rest are named by their captions.
  Image1.SetDecorative(true);
  Label_temps.SetAccessibleName("temps restant avant la capture");
  Label1.SetAccessibleName("position du pointeur");
  SpeedButton_couleur.SetAccessibleName("palette complète");
  Edit1.SetAccessibleName("couleur en RVB");
  Edit2.SetAccessibleName("couleur en hexadécimal");
  Panel2.SetAccessibleName("couleur récupérée");
  Edit3.SetAccessibleName("délai en ms");
  Edit3.SetLabelledBy(Label5);
  Panel3.SetAccessibleName("couleur saisie au clavier RVB ou #");
  Panel_s1.SetAccessibleName("couleur scrutée en RVB");
  Panel_s2.SetAccessibleName("couleur scrutée en hexadécimal");
  ComboBox1.SetAccessibleName("mise à l'échelle en %");
  ComboBox1.SetLabelledBy(Label7);
  Panel4.SetAccessibleName("couleur scrutée");
  // The toggles say which mode is on; their descriptions, what a press does (see the modes).
  Panel_mini.SetAccessibleName("affichage mini");
  Panel_sombre.SetAccessibleName("thème sombre");
  // Every action has a key, given in its description where readers say it.
  const std::string copy = "copie dans le presse-papier, ";
  Panel_rvb.SetAccessibleDescription(copy + "Alt+1");
  Panel_hexa.SetAccessibleDescription(copy + "Alt+2");
  Panel_hexa_pv.SetAccessibleDescription(copy + "Alt+3");
  Panel_hexa_n.SetAccessibleDescription(copy + "Alt+4");
  Panel3.SetAccessibleDescription("reprend la lecture sous le pointeur, Alt+E");
  SpeedButton_couleur.SetAccessibleDescription("palette complète, Alt+P");
  Panel2.SetAccessibleDescription(
      "couleur récupérée après 2 secondes d'immobilité, ou tout de suite par F8 "
      "(Ctrl+Maj+F8 depuis un autre programme)");

  OnActivate = [this] { FormActivate(); };
  OnClose = [this] { FormClose(); };
  OnEndSession = [this] { FormEndSession(); };
  OnMouseMove = [this](int x, int y) { FormMouseMove(x, y); };
  OnMouseUp = [this](int x, int y) { FormMouseUp(x, y); };
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Edit1.OnEnter = [this] { Edit1Enter(); };
  Edit1.OnExit = [this] { Edit1Exit(); };
  Edit1.OnMouseDown = [this] { Edit1MouseDown(); };
  Edit1.OnKeyPress = [this](char16_t& key) { Edit1KeyPress(key); };
  Edit2.OnEnter = [this] { Edit2Enter(); };
  Edit2.OnExit = [this] { Edit2Exit(); };
  Edit2.OnMouseDown = [this] { Edit2MouseDown(); };
  Edit2.OnKeyPress = [this](char16_t& key) { Edit2KeyPress(key); };
  Edit3.OnKeyDown = [this](std::uint16_t& key) { Edit3KeyDown(key); };
  Edit3.OnKeyPress = [this](char16_t& key) { Edit3KeyPress(key); };
  Panel3.OnClick = [this] { Panel3Click(); };
  Panel_mini.OnClick = [this] { Panel_miniClick(); };
  Panel_sombre.OnClick = [this] { Panel_sombreClick(); };
  Panel_rvb.OnClick = [this] { Panel_rvbClick(); };
  Panel_hexa.OnClick = [this] { Panel_hexaClick(); };
  Panel_hexa_pv.OnClick = [this] { Panel_hexa_pvClick(); };
  Panel_hexa_n.OnClick = [this] { Panel_hexa_nClick(); };
  SpeedButton_couleur.OnClick = [this] { SpeedButton_couleurClick(); };
  ComboBox1.OnChange = [this] { ComboBox1Change(); };

  // Each key does what its click does; none types a character into the fields.
  AddShortcut({'1', ssAlt}, [this] { Panel_rvbClick(); });
  AddShortcut({'2', ssAlt}, [this] { Panel_hexaClick(); });
  AddShortcut({'3', ssAlt}, [this] { Panel_hexa_pvClick(); });
  AddShortcut({'4', ssAlt}, [this] { Panel_hexa_nClick(); });
  AddShortcut({'M', ssAlt}, [this] { Panel_miniClick(); });
  AddShortcut({'S', ssAlt}, [this] { Panel_sombreClick(); });
  AddShortcut({'E', ssAlt}, [this] { Panel3Click(); });
  AddShortcut({'P', ssAlt}, [this] { SpeedButton_couleurClick(); });
  AddShortcut({vkF8, ssNone}, [this] { CaptureNow(); });
  AddGlobalShortcut({vkF8, ssCtrl | ssShift}, [this] { CaptureNow(); });

  FormCreate();
}

void TForm1::FormCreate() {
  Timer1.SetInterval(100);
  Timer1.SetEnabled(true);
  // Centred for the designed 300 × 374, before the width and height take their final values.
  SetTop((App().Screen.Height() - Height()) / 2);
  SetLeft((App().Screen.Width() - Width()) / 2);
  SetWidth(Panel_hexa.Left() + Panel_hexa.Width() + 19);
  Api().SetCursorPos(App().Screen.Width() / 2, App().Screen.Height() / 2);
  Panel3.SetColor(RGB(208, 240, 217));
  FillCustomColors();
  Api().SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  MiniMode = false;
}
