#pragma once
// A drop-down list without typing: a QComboBox whose items are as high as the list asks, in the
// list's colours down to the opened list.

#include "platform/ComboBox.h"
#include "platform/qt/ControlWidget.h"

namespace platform::qt {

class ComboBoxWidget final : public ChildPeer<ControlPeer> {
 public:
  ComboBoxWidget(FormWindow& form, TComboBox& list);

 private:
  class Box;
  class ItemDelegate;
  void Mirror(Property property) override;
  void ApplyColors() override;
  void FillItems();

  TComboBox& list_;
  Box* box_;
};

}  // namespace platform::qt
