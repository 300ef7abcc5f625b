#include "platform/win32/Announcement.h"

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Text.h"

#include <unknwn.h>

namespace platform::win32 {

namespace {

// The provider is only passed on: as an IUnknown, which spares the UI Automation headers (whose
// C++ is not mingw-w64's best).
// NotificationKind_ActionCompleted and NotificationProcessing_MostRecent: a newer capture replaces
// one not yet said.
constexpr int kActionCompleted = 2, kMostRecent = 3;

struct Automation {
  HRESULT(WINAPI* HostProviderFromHwnd)(HWND, IUnknown**) = nullptr;
  HRESULT(WINAPI* RaiseNotificationEvent)(IUnknown*, int, int, BSTR, BSTR) = nullptr;
  BOOL(WINAPI* ClientsAreListening)() = nullptr;
  BSTR(WINAPI* SysAllocString)(const OLECHAR*) = nullptr;
  void(WINAPI* SysFreeString)(BSTR) = nullptr;
};

// Loaded at the first announcement: a run with no capture never needs it.
const Automation* LoadAutomation() {
  static const Automation* const loaded = []() -> const Automation* {
    static Automation functions;
    const HMODULE core = SystemLibrary(L"uiautomationcore.dll");
    TakeFunction(core, "UiaHostProviderFromHwnd", functions.HostProviderFromHwnd);
    TakeFunction(core, "UiaRaiseNotificationEvent", functions.RaiseNotificationEvent);
    TakeFunction(core, "UiaClientsAreListening", functions.ClientsAreListening);
    const HMODULE oleaut = SystemLibrary(L"oleaut32.dll");
    TakeFunction(oleaut, "SysAllocString", functions.SysAllocString);
    TakeFunction(oleaut, "SysFreeString", functions.SysFreeString);
    if (!functions.HostProviderFromHwnd || !functions.RaiseNotificationEvent || !functions.ClientsAreListening ||
        !functions.SysAllocString || !functions.SysFreeString) {
      return nullptr;
    }
    return &functions;
  }();
  return loaded;
}

}  // namespace

void Announce(HWND window, const std::string& text) {
  const Automation* automation = LoadAutomation();
  if (!automation || !automation->ClientsAreListening()) return;
  IUnknown* provider = nullptr;
  if (FAILED(automation->HostProviderFromHwnd(window, &provider)) || !provider) return;
  const BSTR said = automation->SysAllocString(Widen(text).c_str());
  const BSTR activity = automation->SysAllocString(L"tambrel-capture");
  automation->RaiseNotificationEvent(provider, kActionCompleted, kMostRecent, said, activity);
  automation->SysFreeString(said);
  automation->SysFreeString(activity);
  provider->Release();
}

}  // namespace platform::win32
