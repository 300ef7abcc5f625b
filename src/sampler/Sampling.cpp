#include <string>

#include "app/TForm1.h"
#include "colour/ColourText.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "sampler/Countdown.h"

using namespace platform;

void TForm1::Timer1Timer() {
  // Before the settings load there is no scale to sample with; after a minimized start the load
  // waits until the window is first restored.
  if (ScalePercent == 0) return;
  TPoint pointer;
  try {
    pointer = App().Mouse.CursorPos();
  } catch (const EOSError& error) {
    // Where the pointer is known to be out of sight, as on a monitor the desktop does not share,
    // the tick skips as it does when the second read fails; the backend has said why, once.
    if (error.ErrorCode == ERROR_POINTER_UNSEEN) return;
    // Ticks go on while the box is open, and the pointer can stay unreadable for as long as the
    // desktop is locked: report an episode once, and never stack a second box on the first.
    if (PointerErrorReported || PointerErrorBoxOpen) return;
    PointerErrorReported = true;
    PointerErrorBoxOpen = true;
    App().ShowException(error);
    PointerErrorBoxOpen = false;
    return;
  }
  if (!PointerErrorBoxOpen) PointerErrorReported = false;

  const TPoint client = ScreenToClient(pointer);
  if (client.X > -10 && client.X < Width() - 10 && client.Y > -30 && client.Y < Height() - 30) {
    if (TPoint p; Api().GetCursorPos(p)) Label1.SetCaption(PositionText(p));
    Label_temps.SetCaption("--- s");
    return;
  }

  TPoint p;
  if (!Api().GetCursorPos(p)) return;
  const TPoint sample = SamplePoint(p, ScalePercent);
  const TColor colour = ReadScreenPixel(sample.X, sample.Y);
  const std::string posText = PositionText(p);
  const int threshold = CaptureThreshold(DelaySeconds);

  if (posText != LastPositionText) {
    Label1.SetCaption(posText);
    Panel_s1.SetCaption(FormatRgbText(colour));
    Panel_s2.SetCaption(FormatHexText(colour));
    Panel4.SetColor(RGB(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    LastPositionText = posText;
    StableTicks = 0;
  } else if (StableTicks > threshold) {
    Edit1.SetText(Panel_s1.Caption());
    Edit2.SetText(Panel_s2.Caption());
    Panel2.SetColor(Panel4.Color());
    AnnounceCapture(posText, false);
    // The scaled point is compared with the unscaled one stored below, so at 100 % a second
    // capture at the same spot keeps the count and every later tick captures again.
    if (sample.X != LastCaptureX || sample.Y != LastCaptureY) StableTicks = 0;
    LastCaptureX = p.X;
    LastCaptureY = p.Y;
  } else {
    ++StableTicks;
  }

  const double remaining = RemainingSeconds(DelaySeconds, StableTicks, threshold);
  Label_temps.SetCaption(FormatOneDecimal(remaining, App().DecimalSeparator()) + " s");
}

// Read as a moving tick reads, captured as a resting one captures; the countdown and the count
// at rest stay as they were, so the capture at rest goes on as before.
void TForm1::CaptureNow() {
  if (ScalePercent == 0) return;
  TPoint p;
  if (!Api().GetCursorPos(p)) return;
  const TPoint sample = SamplePoint(p, ScalePercent);
  const TColor colour = ReadScreenPixel(sample.X, sample.Y);
  Edit1.SetText(FormatRgbText(colour));
  Edit2.SetText(FormatHexText(colour));
  Panel2.SetColor(RGB(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  AnnounceCapture(PositionText(p), true);
}

// Once per capture: a pointer at rest captures the same colour at the same spot on and on.
void TForm1::AnnounceCapture(const std::string& positionText, bool always) {
  const std::string captured = positionText + Edit2.Text();
  if (!always && captured == AnnouncedCapture) return;
  AnnouncedCapture = captured;
  std::string rgb = Edit1.Text();
  std::erase(rgb, ' ');
  Announce("capturé : " + rgb + ", " + Edit2.Text());
}

TColor TForm1::ReadScreenPixel(int x, int y) {
  const DeviceContext dc = Api().GetDC(nullptr);
  const TColor colour = Api().GetPixel(dc, x, y);
  Api().ReleaseDC(nullptr, dc);
  return colour;
}

void TForm1::ApplyDelay(const std::string& msText) {
  const std::string separator = App().DecimalSeparator();
  DelaySeconds = StrToFloat(msText, separator) / 1000;
  const std::string secondsText = FormatOneDecimal(DelaySeconds, separator);
  const char* plural = DelaySeconds >= 2.0 ? "s" : "";
  Label3.SetCaption("toute valeur STABLE durant " + secondsText + " seconde" + plural + " est récupérée");
  Label4.SetCaption("à vous de décider de la copier  ( RVB ou hexadécimale )");
}

void TForm1::Edit1Enter() {
  Timer1.SetEnabled(false);
  Edit1.SetText("");
}

void TForm1::Edit1Exit() { Timer1.SetEnabled(true); }
void TForm1::Edit1MouseDown() { Timer1.SetEnabled(false); }

void TForm1::Edit2Enter() {
  Timer1.SetEnabled(false);
  Edit2.SetText("#");
}

void TForm1::Edit2Exit() { Timer1.SetEnabled(true); }
void TForm1::Edit2MouseDown() { Timer1.SetEnabled(false); }
void TForm1::FormMouseMove(int, int) { Timer1.SetEnabled(true); }
void TForm1::FormMouseUp(int, int) { Timer1.SetEnabled(true); }
void TForm1::Panel3Click() { Timer1.SetEnabled(true); }
