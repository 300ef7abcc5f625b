#pragma once
// A single-line edit: a QLineEdit whose keys go through the edit's key handlers first.

#include "platform/Edit.h"
#include "platform/qt/ControlWidget.h"

namespace platform::qt {

class EditWidget final : public ChildPeer<EditPeer> {
 public:
  EditWidget(FormWindow& form, TEdit& edit);
  void SelectAll() override;
  void CopyToClipboard() override;

 private:
  class Field;
  void Mirror(Property property) override;
  void ApplyColors() override;

  TEdit& edit_;
  Field* field_;
};

}  // namespace platform::qt
