#pragma once
// The backend: everything the toolkit needs from a desktop. One implementation per backend,
// chosen at link time by the executable or the test that creates it.

#include <memory>
#include <string>
#include <string_view>

#include "platform/ColorDialog.h"
#include "platform/Graphics.h"
#include "platform/Peers.h"
#include "platform/Shortcut.h"
#include "platform/WinApi.h"

namespace platform {

class TApplication;
class TComboBox;
class TEdit;
class TForm;
class TImage;
class TLabel;
class TPanel;
class TSpeedButton;
class TTimer;

enum class BoxIcon { None, Stop };

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual WinApi& Api() = 0;

  // One factory per kind of object: a backend that lacks one does not compile.
  virtual std::unique_ptr<FormPeer> CreatePeer(TForm& form) = 0;
  virtual std::unique_ptr<ControlPeer> CreatePeer(TLabel& label) = 0;
  virtual std::unique_ptr<ControlPeer> CreatePeer(TPanel& panel) = 0;
  virtual std::unique_ptr<EditPeer> CreatePeer(TEdit& edit) = 0;
  virtual std::unique_ptr<ControlPeer> CreatePeer(TComboBox& list) = 0;
  virtual std::unique_ptr<ControlPeer> CreatePeer(TSpeedButton& button) = 0;
  virtual std::unique_ptr<ControlPeer> CreatePeer(TImage& image) = 0;
  virtual std::unique_ptr<TimerPeer> CreatePeer(TTimer& timer) = 0;

  // Title or hint settings changed.
  virtual void ApplicationChanged(const TApplication& application) = 0;
  // Shows the form, which activates it, and dispatches events until it has closed.
  virtual void RunMessageLoop(TForm& mainForm) = 0;
  virtual void Terminate() = 0;

  virtual TSize ScreenSize() = 0;
  // RGB value of system colour `index` (the low byte of a system colour reference).
  virtual TColor SysColor(int index) = 0;
  virtual std::string DecimalSeparator() = 0;
  // Paths are UTF-8 text; a backend converts them to its own form at the boundary.
  virtual std::string ExePath() = 0;
  // Where the settings file lives, given its place beside the program. Windows keeps it there;
  // a desktop whose programs are often installed read-only may choose another place.
  virtual std::string SettingsLocation(const std::string& besideProgram) = 0;
  // The file's bytes up to its end, or up to a read error; none when it is missing or cannot be
  // opened.
  virtual std::string ReadFileBytes(const std::string& path) = 0;
  // Replaces the file's content with `bytes` in one step: a temporary file beside it is written
  // and flushed, then moved over the file. On failure the old file stays whole, the temporary
  // file is removed, and false is returned.
  virtual bool SaveFileAtomically(const std::string& path, std::string_view bytes) = 0;

  virtual bool OpenClipboard() = 0;
  virtual void EmptyClipboard() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual void CloseClipboard() = 0;

  // Asks the desktop to give `key` to the form from every program, through
  // TForm::GlobalKeyPressed; false when it does not grant it.
  virtual bool GrabGlobalKey(TForm& form, TShortcut key) = 0;
  // Has screen readers say `text` once, whatever has the focus, the form's window keeping it.
  virtual void Announce(TForm& form, const std::string& text) = 0;

  // Modal dialogs and boxes, owned by the main window. Timer ticks keep arriving meanwhile.
  virtual bool RunColorDialog(ColorDialogRequest& request) = 0;
  virtual void ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) = 0;
};

}  // namespace platform
