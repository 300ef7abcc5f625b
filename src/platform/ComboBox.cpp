#include "platform/ComboBox.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Toolkit.h"

namespace platform {

TComboBox::TComboBox(TForm& owner, std::string name)
    : TControl(owner, std::move(name)) {
  Attach(GetToolkit().CreatePeer(*this));
}

void TComboBox::SetItems(std::vector<std::string> items) {
  if (items == items_) return;
  items_ = std::move(items);
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  Changed(Property::Items);
}

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed(Property::ItemIndex);
}

std::string TComboBox::Text() const {
  return itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
}

void TComboBox::SetItemHeight(int height) {
  if (height == itemHeight_) return;
  itemHeight_ = height;
  Changed(Property::ItemHeight);
}

void TComboBox::SelectedNatively(int index) {
  itemIndex_ = index;
  Owner().Application().HandleEvent([this] {
    if (OnChange) OnChange();
  });
}

}  // namespace platform
