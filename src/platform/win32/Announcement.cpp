#include "platform/win32/Announcement.h"

#include <cwchar>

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

template <class Function>
void Take(HMODULE library, const char* name, Function& function) {
  if (library) function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
}

HMODULE SystemLibrary(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  const std::size_t nameLength = std::wcslen(name);
  if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  std::wmemcpy(path + length + 1, name, nameLength + 1);
  return ::LoadLibraryW(path);
}

// Loaded at the first announcement: a run with no capture never needs it.
const Automation* LoadAutomation() {
  static const Automation* const loaded = []() -> const Automation* {
    static Automation functions;
    const HMODULE core = SystemLibrary(L"uiautomationcore.dll");
    Take(core, "UiaHostProviderFromHwnd", functions.HostProviderFromHwnd);
    Take(core, "UiaRaiseNotificationEvent", functions.RaiseNotificationEvent);
    Take(core, "UiaClientsAreListening", functions.ClientsAreListening);
    const HMODULE oleaut = SystemLibrary(L"oleaut32.dll");
    Take(oleaut, "SysAllocString", functions.SysAllocString);
    Take(oleaut, "SysFreeString", functions.SysFreeString);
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
