#pragma once
// The system clipboard, as plain Unicode text.

#include <string>

namespace platform {

class Toolkit;

class TClipboard {
 public:
  explicit TClipboard(Toolkit& toolkit) : toolkit_(toolkit) {}
  // Each raises EClipboardException "Ne peut ouvrir le Presse-papiers" when another program
  // holds the clipboard open.
  void Clear();
  void SetTextBuf(const std::string& text);

 private:
  void Open();
  Toolkit& toolkit_;
};

}  // namespace platform
