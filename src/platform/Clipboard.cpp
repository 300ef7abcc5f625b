#include "platform/Clipboard.h"

#include "platform/Exceptions.h"
#include "platform/Toolkit.h"

namespace platform {

void TClipboard::Open() {
  if (!toolkit_.OpenClipboard()) throw EClipboardException("Ne peut ouvrir le Presse-papiers");
}

void TClipboard::Clear() {
  Open();
  toolkit_.EmptyClipboard();
  toolkit_.CloseClipboard();
}

void TClipboard::SetTextBuf(const std::string& text) {
  Open();
  toolkit_.EmptyClipboard();
  toolkit_.SetClipboardText(text);
  toolkit_.CloseClipboard();
}

}  // namespace platform
