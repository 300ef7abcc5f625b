#pragma once
// A drop-down list without typing. Its items are drawn here, so that the list's colours and item
// height hold whatever the visual style.

#include "platform/ComboBox.h"
#include "platform/Peers.h"
#include "platform/win32/ChildWindow.h"

namespace platform::win32 {

class ComboBoxControl final : public ChildPeer<ControlPeer> {
 public:
  ComboBoxControl(FormWindow& form, TComboBox& list);
  ~ComboBoxControl() override;

  void Command(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  void Created() override;
  void Mirror(Property property) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  TSize NativeSize() override;
  void FillItems();
  void FitHeights();

  TComboBox& list_;
};

}  // namespace platform::win32
