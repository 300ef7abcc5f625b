// A small inspector for the end-to-end tests: it reads the running program's windows from the
// outside, as an automation tool would, and asks nothing of the program itself.
//
//   tambrel_probe list                      the main window, then each of its child windows
//   tambrel_probe boxes                     the program's other top-level windows and their children
//   tambrel_probe accessible                each child window of the main window as MSAA shows it
//                                           to a screen reader: name, role, description, value,
//                                           default action and state
//   tambrel_probe do-default HWND           performs the default action of a child window's object
//   tambrel_probe hint                      the program's shown hint window, with its text
//   tambrel_probe open-list                 the program's open drop-down list, its items' count and height
//   tambrel_probe monitors                  the desktop's monitors, the primary first
//   tambrel_probe close                     posts WM_CLOSE to the main window
//   tambrel_probe press CAPTION BUTTON      clicks a button of the top-level window CAPTION
//   tambrel_probe clipboard                 the clipboard's CF_UNICODETEXT
//   tambrel_probe lock-clipboard SECONDS    holds the clipboard open
//   tambrel_probe lock-file PATH SECONDS    holds a file open, shared with nobody
//   tambrel_probe hold-desktop              keeps Wine's desktop running, as a shell would, until killed
//   tambrel_probe save-loop PATH A B        saves the settings file with tambrel.exe's own code,
//                                           line 1 alternating between A and B, until killed
//
// Output is UTF-8, one record per line: a kind, then tab-separated key=value fields whose values
// escape backslash, tab, CR and LF. Exit code 0 on success, 1 when the window asked for is absent.

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/AtomicFile.h"

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string Escape(const std::wstring& text) {
  std::string out;
  for (char c : Utf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// Binary-safe: the console's code page must not touch the UTF-8 bytes.
void Emit(const std::string& line) {
  const std::string withEnd = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), withEnd.data(), static_cast<DWORD>(withEnd.size()), &written, nullptr);
}

std::string Field(const char* key, const std::string& value) { return std::string("\t") + key + "=" + value; }

std::string Rect(int left, int top, int width, int height) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", left, top, width, height);
  return buffer;
}

std::string Hex(unsigned long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%llX", value);
  return buffer;
}

// Through the window manager's message marshalling, so it works across processes; a window busy
// for longer than the timeout reads as empty rather than hanging the probe.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 3000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                           3000, &copied))
    return {};
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool IsMainCaption(const std::wstring& caption) { return caption == L"Form1" || caption.rfind(L"Tambrel v", 0) == 0; }

HWND FindMainWindow() {
  for (HWND window : TopLevelWindows())
    if (IsMainCaption(TextOf(window))) return window;
  return nullptr;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// Position among the visible top-level windows, 0 for the one in front.
int ZIndex(HWND target) {
  int index = 0;
  for (HWND window : TopLevelWindows()) {
    if (!IsWindowVisible(window)) continue;
    if (window == target) return index;
    ++index;
  }
  return -1;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

std::string WindowRecord(const char* kind, HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  return kind + Field("hwnd", Hex(reinterpret_cast<UINT_PTR>(window))) + Field("class", Escape(ClassOf(window))) +
         Field("text", Escape(TextOf(window))) +
         Field("rect", Rect(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top)) +
         Field("client", Rect(origin.x, origin.y, client.right, client.bottom)) +
         Field("style", Hex(static_cast<unsigned long>(style))) +
         Field("topmost", (exStyle & WS_EX_TOPMOST) ? "1" : "0") +
         Field("visible", IsWindowVisible(window) ? "1" : "0") + Field("z", std::to_string(ZIndex(window)));
}

// Direct children only, in the window manager's order, each placed relative to its parent's client area.
void EmitChildren(const char* kind, HWND parent) {
  const HWND focus = FocusOf(parent);
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    const bool focused = focus && (focus == child || IsChild(child, focus));
    Emit(kind + Field("hwnd", Hex(reinterpret_cast<UINT_PTR>(child))) + Field("class", Escape(ClassOf(child))) +
         Field("text", Escape(TextOf(child))) +
         Field("rect", Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)) +
         Field("visible", IsWindowVisible(child) ? "1" : "0") + Field("focus", focused ? "1" : "0"));
  }
}

int List() {
  const HWND main = FindMainWindow();
  if (!main) return 1;
  Emit(WindowRecord("window", main));
  EmitChildren("child", main);
  return 0;
}

// Read as a screen reader reads it, from this other process. BSTRs are freed by their reader.
std::wstring Taken(BSTR text) {
  std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

IAccessible* ObjectOf(HWND window) {
  void* object = nullptr;
  // __uuidof: mingw-w64's oleacc import library holds a stub of IID_IAccessible that would win.
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), &object))) return nullptr;
  return static_cast<IAccessible*>(object);
}

int Accessible() {
  const HWND main = FindMainWindow();
  if (!main) return 1;
  for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::string record = "object" + Field("hwnd", Hex(reinterpret_cast<UINT_PTR>(child)));
    if (IAccessible* object = ObjectOf(child)) {
      VARIANT self{};
      self.vt = VT_I4;
      self.lVal = CHILDID_SELF;
      BSTR text = nullptr;
      object->get_accName(self, &text);
      record += Field("name", Escape(Taken(text)));
      text = nullptr;
      object->get_accDescription(self, &text);
      record += Field("description", Escape(Taken(text)));
      text = nullptr;
      object->get_accValue(self, &text);
      record += Field("value", Escape(Taken(text)));
      text = nullptr;
      object->get_accDefaultAction(self, &text);
      record += Field("action", Escape(Taken(text)));
      VARIANT role{};
      if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) {
        record += Field("role", Hex(static_cast<unsigned long>(role.lVal)));
      }
      VARIANT state{};
      if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4) {
        record += Field("state", Hex(static_cast<unsigned long>(state.lVal)));
      }
      object->Release();
    }
    Emit(record);
  }
  return 0;
}

// What a screen reader's hook receives from the program: each name, value or state change of its
// windows' objects, with the name the object then has, for `seconds`.
void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (object != OBJID_CLIENT || child != CHILDID_SELF) return;
  const char* kind = event == EVENT_OBJECT_NAMECHANGE    ? "name"
                     : event == EVENT_OBJECT_VALUECHANGE ? "value"
                     : event == EVENT_OBJECT_STATECHANGE ? "state"
                                                         : nullptr;
  if (!kind) return;
  std::string record = "event" + Field("kind", kind) + Field("hwnd", Hex(reinterpret_cast<UINT_PTR>(window)));
  if (IAccessible* accessible = ObjectOf(window)) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    accessible->get_accName(self, &text);
    record += Field("name", Escape(Taken(text)));
    accessible->Release();
  }
  Emit(record);
}

int Events(double seconds) {
  const HWND main = FindMainWindow();
  if (!main) return 1;
  DWORD process = 0;
  GetWindowThreadProcessId(main, &process);
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, Heard,
                                             process, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) return 1;
  Emit("listening");
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  UnhookWinEvent(hook);
  return 0;
}

int DoDefault(const wchar_t* hwnd) {
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(hwnd, nullptr, 16)));
  IAccessible* object = ObjectOf(window);
  if (!object) return 1;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const HRESULT result = object->accDoDefaultAction(self);
  object->Release();
  return SUCCEEDED(result) ? 0 : 1;
}

// The program's dialogs and message boxes: its other visible top-level windows, less the hints
// and the open list of a drop-down, which come and go with the pointer.
std::vector<HWND> Boxes() {
  std::vector<HWND> boxes;
  const HWND main = FindMainWindow();
  if (!main) return boxes;
  const DWORD process = ProcessOf(main);
  for (HWND window : TopLevelWindows()) {
    if (window == main || !IsWindowVisible(window) || ProcessOf(window) != process) continue;
    const std::wstring windowClass = ClassOf(window);
    if (_wcsicmp(windowClass.c_str(), TOOLTIPS_CLASSW) == 0 || _wcsicmp(windowClass.c_str(), L"ComboLBox") == 0)
      continue;
    boxes.push_back(window);
  }
  return boxes;
}

// The program's shown top-level window of a class: its hint, or the open list of a drop-down.
HWND ShownPopup(const wchar_t* windowClass) {
  const HWND main = FindMainWindow();
  if (!main) return nullptr;
  for (HWND window : TopLevelWindows()) {
    if (IsWindowVisible(window) && ProcessOf(window) == ProcessOf(main) &&
        _wcsicmp(ClassOf(window).c_str(), windowClass) == 0)
      return window;
  }
  return nullptr;
}

int Hint() {
  const HWND hint = ShownPopup(TOOLTIPS_CLASSW);
  if (!hint) return 1;
  Emit(WindowRecord("hint", hint));
  return 0;
}

// The open list's window, how many items it holds and how high each is.
int OpenList() {
  const HWND list = ShownPopup(L"ComboLBox");
  if (!list) return 1;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  Emit(WindowRecord("list", list) + Field("items", std::to_string(count)) +
       Field("item_height", std::to_string(height)));
  return 0;
}

int ListBoxes() {
  if (!FindMainWindow()) return 1;
  for (HWND box : Boxes()) {
    Emit(WindowRecord("box", box));
    EmitChildren("item", box);
  }
  return 0;
}

// Each monitor's rectangle as a program sees it, the primary first.
int Monitors() {
  std::vector<std::string> lines;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(monitor, &info);
        const RECT& r = info.rcMonitor;
        const bool primary = info.dwFlags & MONITORINFOF_PRIMARY;
        auto& lines = *reinterpret_cast<std::vector<std::string>*>(found);
        const std::string line = "monitor" + Field("rect", Rect(r.left, r.top, r.right - r.left, r.bottom - r.top)) +
                                 Field("primary", primary ? "1" : "0");
        lines.insert(primary ? lines.begin() : lines.end(), line);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&lines));
  for (const std::string& line : lines) Emit(line);
  return 0;
}

int Close() {
  const HWND main = FindMainWindow();
  return main && PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
}

std::wstring WithoutAccelerators(std::wstring text) {
  std::wstring out;
  for (wchar_t c : text)
    if (c != L'&') out += c;
  return out;
}

int Press(const std::wstring& caption, const std::wstring& button) {
  for (HWND box : Boxes()) {
    if (TextOf(box) != caption) continue;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (_wcsicmp(ClassOf(child).c_str(), L"Button") != 0 || !IsWindowVisible(child)) continue;
      if (WithoutAccelerators(TextOf(child)) != WithoutAccelerators(button)) continue;
      // Posted: the press ends a modal loop, and the probe must not wait on it.
      return PostMessageW(child, BM_CLICK, 0, 0) ? 0 : 1;
    }
  }
  return 1;
}

bool OpenClipboardPatiently() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(20);
  }
  return false;
}

int Clipboard() {
  if (!OpenClipboardPatiently()) return 1;
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  Emit(text ? "text" + Field("value", Escape(text)) : std::string("none"));
  if (text) GlobalUnlock(data);
  CloseClipboard();
  return 0;
}

int LockClipboard(double seconds) {
  if (!OpenClipboardPatiently()) return 1;
  Emit("locked");
  Sleep(static_cast<DWORD>(seconds * 1000));
  CloseClipboard();
  return 0;
}

// Wine ends its desktop process a moment after the last program with a window has gone, and the
// next program to start waits for a new one: a start-up then measures that too, or not, by chance.
// A thread with a window of its own, even one that never shows, keeps the desktop.
int HoldDesktop() {
  if (!CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) return 1;
  Emit("holding");
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

// Another program holding the file: it can be neither read, nor replaced, nor deleted meanwhile.
int LockFile(const wchar_t* path, double seconds) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  Emit("locked");
  Sleep(static_cast<DWORD>(seconds * 1000));
  CloseHandle(file);
  return 0;
}

// Twenty lines, each ended by CR LF: `first`, then "ligne 2" to "ligne 20", so that a file cut
// short anywhere shows.
std::string SettingsWith(const std::wstring& first) {
  std::string bytes = Utf8(first) + "\r\n";
  for (int line = 2; line <= 20; ++line) bytes += "ligne " + std::to_string(line) + "\r\n";
  return bytes;
}

// For the test that kills the process at random moments while it saves.
int SaveLoop(const std::wstring& path, const std::wstring& first, const std::wstring& second) {
  const std::string contents[] = {SettingsWith(first), SettingsWith(second)};
  if (!platform::win32::SaveAtomically(path, contents[0])) return 1;
  Emit("saving");
  for (unsigned long long count = 1;; ++count) platform::win32::SaveAtomically(path, contents[count % 2]);
}

int Usage() {
  std::fputs("usage: tambrel_probe list | boxes | accessible | do-default HWND | events SECONDS | hint | open-list | monitors | close"
             " | press CAPTION BUTTON | clipboard | lock-clipboard SECONDS | lock-file PATH SECONDS | hold-desktop | save-loop PATH A B\n",
             stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring command = argv[1];
  if (command == L"list" && argc == 2) return List();
  if (command == L"boxes" && argc == 2) return ListBoxes();
  if (command == L"accessible" && argc == 2) return Accessible();
  if (command == L"do-default" && argc == 3) return DoDefault(argv[2]);
  if (command == L"events" && argc == 3) return Events(std::wcstod(argv[2], nullptr));
  if (command == L"hint" && argc == 2) return Hint();
  if (command == L"open-list" && argc == 2) return OpenList();
  if (command == L"monitors" && argc == 2) return Monitors();
  if (command == L"close" && argc == 2) return Close();
  if (command == L"press" && argc == 4) return Press(argv[2], argv[3]);
  if (command == L"clipboard" && argc == 2) return Clipboard();
  if (command == L"lock-clipboard" && argc == 3) return LockClipboard(std::wcstod(argv[2], nullptr));
  if (command == L"hold-desktop" && argc == 2) return HoldDesktop();
  if (command == L"lock-file" && argc == 4) return LockFile(argv[2], std::wcstod(argv[3], nullptr));
  if (command == L"save-loop" && argc == 5) return SaveLoop(argv[2], argv[3], argv[4]);
  return Usage();
}
