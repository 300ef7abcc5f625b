#include "platform/win32/Accessible.h"

#include <string>

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Text.h"

#include <oleacc.h>

namespace platform::win32 {

namespace {

// Taken from the DLLs at the first request. The interface ids come from the headers' __uuidof:
// with mingw-w64, the import library of oleacc carries a stub under IID_IAccessible's name, and
// linked before uuid it makes every request fail with E_NOINTERFACE.
struct Oleacc {
  decltype(&::CreateStdAccessibleObject) CreateStdAccessibleObject = nullptr;
  decltype(&::LresultFromObject) LresultFromObject = nullptr;
  decltype(&::SysAllocString) SysAllocString = nullptr;
  decltype(&::CoInitializeEx) CoInitializeEx = nullptr;
};

// Null when a DLL or a function is missing. The answer is marshalled to the reader's process,
// which needs COM on the thread that answers: the user-interface thread, from then on.
const Oleacc* LoadOleacc() {
  static const Oleacc* const loaded = []() -> const Oleacc* {
    static Oleacc functions;
    const HMODULE oleacc = SystemLibrary(L"oleacc.dll");
    TakeFunction(oleacc, "CreateStdAccessibleObject", functions.CreateStdAccessibleObject);
    TakeFunction(oleacc, "LresultFromObject", functions.LresultFromObject);
    TakeFunction(SystemLibrary(L"oleaut32.dll"), "SysAllocString", functions.SysAllocString);
    TakeFunction(SystemLibrary(L"ole32.dll"), "CoInitializeEx", functions.CoInitializeEx);
    if (!functions.CreateStdAccessibleObject || !functions.LresultFromObject || !functions.SysAllocString ||
        !functions.CoInitializeEx || FAILED(functions.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
      return nullptr;
    }
    return &functions;
  }();
  return loaded;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

LONG NativeRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Picture: return ROLE_SYSTEM_GRAPHIC;
    // A toggle button is a push button with a pressed state, to MSAA.
    case AccessibleRole::Button:
    case AccessibleRole::ToggleButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::Pane: return ROLE_SYSTEM_PANE;
    case AccessibleRole::Field: return ROLE_SYSTEM_TEXT;
    case AccessibleRole::DropDownList: return ROLE_SYSTEM_COMBOBOX;
  }
  return ROLE_SYSTEM_CLIENT;
}

}  // namespace

// The standard object of the window answers everything about place, children and focus; the
// control answers what it is.
class AccessibleObject::Object final : public IAccessible {
 public:
  Object(const Oleacc& oleacc, HWND window, TControl& control, IAccessible* standard)
      : oleacc_(oleacc), window_(window), control_(&control), standard_(standard) {}

  void Disconnect() {
    control_ = nullptr;
    standard_->Release();
    standard_ = nullptr;
  }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // ---- IDispatch: readers call IAccessible itself ----
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // ---- IAccessible: what the control says of itself ----
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!control_) return RPC_E_DISCONNECTED;
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    return Answer(control_->AccessibleName(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!control_) return RPC_E_DISCONNECTED;
    if (!IsSelf(child)) return standard_->get_accValue(child, value);
    return Answer(control_->AccessibleValue(), value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!control_) return RPC_E_DISCONNECTED;
    if (!IsSelf(child)) return standard_->get_accDescription(child, description);
    return Answer(control_->AccessibleDescription(), description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!control_) return RPC_E_DISCONNECTED;
    if (!IsSelf(child)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = NativeRole(control_->Role());
    return S_OK;
  }
  // Only the fields and the list take the focus; the standard object says it of every window.
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!control_) return RPC_E_DISCONNECTED;
    const HRESULT result = standard_->get_accState(child, state);
    if (SUCCEEDED(result) && IsSelf(child) && state->vt == VT_I4) {
      if (!control_->CanFocus()) state->lVal &= ~STATE_SYSTEM_FOCUSABLE;
      if (control_->Checked()) state->lVal |= STATE_SYSTEM_PRESSED;
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!control_) return RPC_E_DISCONNECTED;
    if (!IsSelf(child) || !Pressable()) return standard_->get_accDefaultAction(child, action);
    return Answer("Appuyer", action);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!control_) return RPC_E_DISCONNECTED;
    if (!IsSelf(child) || !Pressable()) return standard_->accDoDefaultAction(child);
    return ::PostMessageW(window_, kPressMessage, 0, 0) ? S_OK : E_FAIL;
  }

  // ---- IAccessible: the window's ----
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_ ? standard_->get_accParent(parent) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_ ? standard_->get_accChildCount(count) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_ ? standard_->get_accChild(child, object) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_ ? standard_->get_accHelp(child, help) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_ ? standard_->get_accHelpTopic(file, child, topic) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_ ? standard_->get_accKeyboardShortcut(child, shortcut) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_ ? standard_->get_accFocus(child) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_ ? standard_->get_accSelection(children) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_ ? standard_->accSelect(flags, child) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return standard_ ? standard_->accLocation(left, top, width, height, child) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_ ? standard_->accNavigate(direction, start, end) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return standard_ ? standard_->accHitTest(left, top, child) : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~Object() {
    if (standard_) standard_->Release();
  }
  // The panels and the picture button are the program's own windows: they press themselves.
  bool Pressable() const {
    return control_->Role() == AccessibleRole::Button || control_->Role() == AccessibleRole::ToggleButton;
  }
  // No text is S_FALSE and no string, as MSAA has it.
  HRESULT Answer(const std::string& text, BSTR* out) const {
    if (!out) return E_POINTER;
    *out = text.empty() ? nullptr : oleacc_.SysAllocString(Widen(text).c_str());
    if (text.empty()) return S_FALSE;
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  const Oleacc& oleacc_;
  HWND window_;
  TControl* control_;
  IAccessible* standard_;
  LONG references_ = 1;
};

AccessibleObject::~AccessibleObject() {
  if (!object_) return;
  object_->Disconnect();
  object_->Release();
}

// NotifyWinEvent is user32's: no reader listening, no cost beyond the call.
void AccessibleObject::Changed(HWND window, const TControl& control) {
  if (std::string name = control.AccessibleName(); name != name_) {
    name_ = std::move(name);
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
  }
  if (std::string value = control.AccessibleValue(); value != value_) {
    value_ = std::move(value);
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
  }
  if (control.Checked() != checked_) {
    checked_ = control.Checked();
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
  }
}

LRESULT AccessibleObject::Answer(HWND window, TControl& control, WPARAM wParam) {
  if (!object_) {
    const Oleacc* oleacc = LoadOleacc();
    if (!oleacc) return 0;
    void* standard = nullptr;
    if (FAILED(oleacc->CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), &standard))) return 0;
    object_ = new Object(*oleacc, window, control, static_cast<IAccessible*>(standard));
  }
  return LoadOleacc()->LresultFromObject(__uuidof(IAccessible), wParam, object_);
}

}  // namespace platform::win32
