#include "platform/ColorDialog.h"

#include <cstdlib>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/SysUtils.h"
#include "platform/Toolkit.h"

namespace platform {

namespace {

// "ColorA=DAFEE7" → 0xDAFEE7; an entry that does not parse stays white, as an empty slot does.
TColor ParseCustomColor(const std::string& entry) {
  const auto eq = entry.find('=');
  if (eq == std::string::npos || eq + 1 >= entry.size()) return clWhite;
  char* end = nullptr;
  const unsigned long value = std::strtoul(entry.c_str() + eq + 1, &end, 16);
  return *end == '\0' ? static_cast<TColor>(value) : clWhite;
}

}  // namespace

TColorDialog::TColorDialog(TForm& owner, std::string name) : owner_(owner), name_(std::move(name)) {}

bool TColorDialog::Execute() {
  TApplication& app = owner_.Application();
  ColorDialogRequest request;
  request.Color = app.ColorToRGB(color_);
  request.Options = options_;
  request.CustomColors.fill(clWhite);
  for (std::size_t i = 0; i < customColors_.size() && i < request.CustomColors.size(); ++i) {
    // A system colour reference means nothing to the dialog: show the colour it stands for.
    request.CustomColors[i] = app.ColorToRGB(ParseCustomColor(customColors_[i]));
  }
  bool confirmed = false;
  app.RunModal([&] { confirmed = app.GetToolkit().RunColorDialog(request); });
  if (!confirmed) return false;
  color_ = request.Color;
  customColors_.clear();
  for (std::size_t i = 0; i < request.CustomColors.size(); ++i) {
    const char letter = static_cast<char>('A' + i);
    customColors_.push_back(std::string("Color") + letter + "=" + Format("%.6X", request.CustomColors[i]));
  }
  return true;
}

}  // namespace platform
