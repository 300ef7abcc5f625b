#include "platform/Edit.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Toolkit.h"

namespace platform {

TEdit::TEdit(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  auto peer = GetToolkit().CreatePeer(*this);
  editPeer_ = peer.get();
  Attach(std::move(peer));
}

void TEdit::SelectAll() { editPeer_->SelectAll(); }

void TEdit::CopyToClipboard() { editPeer_->CopyToClipboard(); }

char16_t TEdit::KeyPress(char16_t key) {
  const bool handled = Owner().Application().HandleEvent([&] {
    if (OnKeyPress) OnKeyPress(key);
  });
  return handled ? key : u'\0';
}

std::uint16_t TEdit::KeyDown(std::uint16_t key) {
  const bool handled = Owner().Application().HandleEvent([&] {
    if (OnKeyDown) OnKeyDown(key);
  });
  return handled ? key : 0;
}

}  // namespace platform
