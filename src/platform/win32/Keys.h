#pragma once
// The form's keys, taken from the message loop before the window with the focus sees them
// (TForm::KeyPressed), and the desktop-wide ones registered with RegisterHotKey
// (TForm::GlobalKeyPressed).

#include <vector>

#include "platform/Form.h"

#include <windows.h>

namespace platform::win32 {

class Keys {
 public:
  Keys() = default;
  ~Keys();
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;

  // False when another program holds the key.
  bool Grab(TForm& form, TShortcut key);
  // True when `message` was one of the form's keys, which has then run: it goes no further.
  bool Deliver(TForm& form, HWND formWindow, const MSG& message);

 private:
  struct Grabbed {
    TForm* Form;
    TShortcut Key;
  };
  std::vector<Grabbed> grabbed_;  // the hot key's id is its place here
};

}  // namespace platform::win32
