#include <string>

#include "app/TForm1.h"

using namespace platform;

namespace {

constexpr unsigned kConfirmationMs = 500;

// Shows ".....ok" on `panel` while `copy` runs and for a moment after. The panel is painted at
// once because the pause blocks the message loop that would otherwise paint it. A copy that
// fails gives the caption back at once and skips the pause.
template <typename Copy>
void CopyWithConfirmation(TPanel& panel, WinApi& api, Copy copy) {
  const std::string caption = panel.Caption();
  panel.SetCaption(".....ok");
  panel.Repaint();
  try {
    copy();
  } catch (...) {
    panel.SetCaption(caption);
    throw;
  }
  api.Sleep(kConfirmationMs);
  panel.SetCaption(caption);
}

// The field's own copy reports nothing: a clipboard held elsewhere simply copies nothing.
void CopyWholeField(TEdit& field) {
  field.SelectAll();
  field.CopyToClipboard();
}

}  // namespace

void TForm1::Panel_rvbClick() {
  CopyWithConfirmation(Panel_rvb, Api(), [this] { CopyWholeField(Edit1); });
}

void TForm1::Panel_hexaClick() {
  CopyWithConfirmation(Panel_hexa, Api(), [this] { CopyWholeField(Edit2); });
}

void TForm1::Panel_hexa_pvClick() {
  CopyWithConfirmation(Panel_hexa, Api(), [this] {
    App().Clipboard.Clear();
    App().Clipboard.SetTextBuf(Edit2.Text() + ";");
  });
}

// The text after the "#", at most 255 bytes of it: the key filter lets only ASCII in, so bytes
// are characters unless something was pasted into the field.
void TForm1::Panel_hexa_nClick() {
  CopyWithConfirmation(Panel_hexa, Api(), [this] {
    const std::string& hex = Edit2.Text();
    App().Clipboard.Clear();
    App().Clipboard.SetTextBuf(hex.size() > 1 ? hex.substr(1, 255) : std::string());
  });
}
