#pragma once
// The main window: its 25 controls, the program's state, and every event handler. The handlers
// are defined in the folder of the part of the program they belong to.

#include <cstdint>
#include <string>

#include "platform/Application.h"
#include "platform/ColorDialog.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/SpeedButton.h"
#include "platform/Timer.h"

class TForm1 : public platform::TForm {
 public:
  // Lays out the controls, wires the events and runs FormCreate, as the toolkit creates a form.
  explicit TForm1(platform::TApplication& application);

  platform::TImage Image1;
  platform::TLabel Label_temps;
  platform::TLabel Label3;
  platform::TLabel Label4;
  platform::TLabel Label1;
  platform::TLabel Label5;
  platform::TSpeedButton SpeedButton_couleur;
  platform::TLabel Label7;
  platform::TEdit Edit1;
  platform::TEdit Edit2;
  platform::TPanel Panel2;
  platform::TEdit Edit3;
  platform::TPanel Panel3;
  platform::TPanel Panel_mini;
  platform::TPanel Panel_sombre;
  platform::TPanel Panel_rvb;
  platform::TPanel Panel_hexa;
  platform::TPanel Panel_s1;
  platform::TPanel Panel_s2;
  platform::TComboBox ComboBox1;
  platform::TPanel Panel4;
  platform::TPanel Panel_hexa_pv;
  platform::TPanel Panel_hexa_n;
  platform::TTimer Timer1;
  platform::TColorDialog ColorDialog1;

  // Sampling (written by the timer tick and the delay).
  double DelaySeconds = 0;
  int ScalePercent = 0;
  std::string LastPositionText;
  int StableTicks = 0;
  int LastCaptureX = 0;
  int LastCaptureY = 0;
  // An unreadable pointer position is reported once per episode of failure, and never while
  // the box reporting it is still open.
  bool PointerErrorReported = false;
  bool PointerErrorBoxOpen = false;
  // The spot and colour last announced: a pointer resting there captures again and again.
  std::string AnnouncedCapture;

  // Display modes.
  bool MiniMode = false;
  bool DarkMode = false;
  int MaxiHeight = 0;
  int MiniHeight = 0;
  bool ApplyingSettings = false;

  // Settings.
  std::string SettingsPath;

  // Start-up and main window.
  void FormCreate();

  // Sampling.
  void Timer1Timer();
  platform::TColor ReadScreenPixel(int x, int y);
  void ApplyDelay(const std::string& msText);
  void Edit1Enter();
  void Edit1Exit();
  void Edit1MouseDown();
  void Edit2Enter();
  void Edit2Exit();
  void Edit2MouseDown();
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void Panel3Click();
  // The capture key: the pixel under the pointer, now, into the captured fields, announced.
  void CaptureNow();
  void AnnounceCapture(const std::string& positionText, bool always);

  // Colour entry and output.
  void Edit1KeyPress(char16_t& key);
  void Edit2KeyPress(char16_t& key);
  void Panel_rvbClick();
  void Panel_hexaClick();
  void Panel_hexa_pvClick();
  void Panel_hexa_nClick();
  void FillCustomColors();
  void SpeedButton_couleurClick();

  // Display modes.
  void ResetHeights();
  void UpdateCaption();
  void ShowDetailControls(bool visible);
  void Panel_miniClick();
  void Panel_sombreClick();
  void ComboBox1Change();

  // Settings.
  void FormActivate();
  void FormClose();
  void FormEndSession();
  void Edit3KeyPress(char16_t& key);
  void Edit3KeyDown(std::uint16_t& key);

  platform::TApplication& App() const { return Application(); }
  platform::WinApi& Api() const { return Application().Api(); }
};
