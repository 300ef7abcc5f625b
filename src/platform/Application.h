#pragma once
// The application object: title, hints, the message loop and the default error display.

#include <exception>
#include <functional>
#include <string>

#include "platform/Clipboard.h"
#include "platform/Graphics.h"
#include "platform/Mouse.h"
#include "platform/Screen.h"

namespace platform {

class TForm;
class Toolkit;
class WinApi;

class TApplication {
 public:
  explicit TApplication(Toolkit& toolkit);

  Toolkit& GetToolkit() const { return toolkit_; }
  WinApi& Api() const;

  void Initialize();
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show);
  // Milliseconds before a hint shows, before the next one shows when the pointer moves on to
  // another control, and before a shown hint hides.
  int HintPause() const { return hintPause_; }
  int HintShortPause() const { return hintShortPause_; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintTiming(int pause, int shortPause, int hidePause);

  // The first form created; it owns the dialogs and message boxes.
  TForm* MainForm() const { return mainForm_; }
  // Shows the main form and runs the message loop until it closes.
  void Run(TForm& mainForm);
  void Terminate();
  // Runs a dialog or box of the main window modally. The window is not kept above the others
  // while it is open, so that the dialog shows in front of it, and is again afterwards.
  void RunModal(const std::function<void()>& modal);

  // Runs an event handler; an error that leaves it is shown by ShowException and the program
  // goes on. Returns false when that happened.
  bool HandleEvent(const std::function<void()>& handler);
  // Message box with the title as caption, a stop icon and OK. A "." is appended when the last
  // character of the message sorts after ".".
  void ShowException(const std::exception& error);
  void ShowMessage(const std::string& text);

  TColor ColorToRGB(TColor color) const;
  std::string DecimalSeparator() const;
  // The program's own file, UTF-8.
  std::string ExeName() const;
  // Where a settings file that belongs beside the program really lives.
  std::string SettingsLocation(const std::string& besideProgram) const;

  TScreen Screen;
  TMouse Mouse;
  TClipboard Clipboard;

  // Forms report here.
  void FormCreated(TForm& form);
  void FormDestroyed(TForm& form);

 private:
  Toolkit& toolkit_;
  TForm* mainForm_ = nullptr;
  std::string title_;
  bool showHint_ = false;
  int hintPause_ = 500, hintShortPause_ = 50, hintHidePause_ = 2500;
};

// The message as ShowException shows it.
std::string ExceptionDisplayText(const std::string& message);

}  // namespace platform
