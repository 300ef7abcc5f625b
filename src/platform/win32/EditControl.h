#pragma once
// A single-line edit field. Typed characters pass the field's key filter before it inserts them;
// text that arrives otherwise (a paste from the context menu) is taken as it stands.

#include "platform/Edit.h"
#include "platform/Peers.h"
#include "platform/win32/ChildWindow.h"

namespace platform::win32 {

class EditControl final : public ChildPeer<EditPeer> {
 public:
  EditControl(FormWindow& form, TEdit& edit);
  ~EditControl() override;

  void SelectAll() override;
  void CopyToClipboard() override;
  void Command(WORD code) override;

 private:
  void Created() override;
  void Mirror(Property property) override;
  void CaretToEnd();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  TEdit& edit_;
  bool settingText_ = false;
};

}  // namespace platform::win32
