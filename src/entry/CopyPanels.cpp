#include <string>

#include "app/TForm1.h"
#include "platform/SysUtils.h"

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

// The text after its first character, at most 255 characters of it. A pasted text may hold any
// character, so the cut counts characters and never splits one.
void TForm1::Panel_hexa_nClick() {
  CopyWithConfirmation(Panel_hexa, Api(), [this] {
    const std::string bare(Utf8Copy(Edit2.Text(), 1, 255));
    App().Clipboard.Clear();
    App().Clipboard.SetTextBuf(bare);
  });
}
