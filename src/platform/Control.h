#pragma once
// The base of every control on a form: the properties it owns and the events it raises.

#include <functional>
#include <memory>
#include <string>

#include "platform/Graphics.h"
#include "platform/Peers.h"

namespace platform {

class TForm;
class Toolkit;

// What a control is to assistive technologies, whatever each backend's own word for it.
enum class AccessibleRole { Label, Picture, Button, ToggleButton, Pane, Field, DropDownList };

class TControl {
 public:
  TControl(TForm& owner, std::string name);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TForm& Owner() const { return owner_; }
  const std::string& Name() const { return name_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  void SetFontColor(TColor color);

  // Empty means no hint.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);

  // What assistive technologies announce, the same on every backend. The name says what the
  // control is: the one the form gives it, else its caption; a decorative control has none. What
  // changes (a countdown, a swatch's colour, a live text) is its value. Readers read a display's
  // name alone, in review as in "where am I", so a display's name carries its value after it
  // ("position du pointeur : X,Y :   640,  512"); a field's or a list's reader reads its text itself.
  std::string AccessibleName() const;
  void SetAccessibleName(const std::string& name);
  virtual std::string AccessibleValue() const;
  // The one the form gives it, else the hint without the blanks that pad it on the screen.
  std::string AccessibleDescription() const;
  void SetAccessibleDescription(const std::string& description);
  virtual AccessibleRole Role() const = 0;
  // A toggle button's state: pressed or not.
  virtual bool Checked() const { return false; }
  bool Decorative() const { return decorative_; }
  void SetDecorative(bool decorative);
  // The label beside it that names it on the screen, or null.
  const TControl* LabelledBy() const { return labelledBy_; }
  void SetLabelledBy(const TControl& label);

  // Edits and lists take the focus; a tab order of 0 means not a tab stop.
  virtual bool CanFocus() const { return false; }
  bool Focused() const;
  void SetFocus();
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }

  std::function<void()> OnClick;
  std::function<void()> OnMouseDown;
  // The control gained or lost the keyboard focus (only those that can take it do).
  std::function<void()> OnEnter;
  std::function<void()> OnExit;

  // Backend side: native events enter here, through the application's default error handling.
  void Click();
  void MouseDown();
  // The user changed the text in the widget itself: keep it without mirroring it back.
  void CaptionChangedNatively(const std::string& caption) { caption_ = caption; }
  ControlPeer* Peer() const { return peer_.get(); }

 protected:
  Toolkit& GetToolkit() const;
  // The name the form gave it, without its value; empty when it is named by its caption.
  const std::string& OwnAccessibleName() const { return accessibleName_; }
  void Attach(std::unique_ptr<ControlPeer> peer) { peer_ = std::move(peer); }
  void Changed(Property property);

 private:
  TForm& owner_;
  std::string name_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  std::string caption_;
  TColor color_ = clBtnFace;
  TFont font_;
  std::string hint_;
  int tabOrder_ = 0;
  std::string accessibleName_;
  std::string accessibleDescription_;
  bool decorative_ = false;
  const TControl* labelledBy_ = nullptr;
  std::unique_ptr<ControlPeer> peer_;
};

}  // namespace platform
