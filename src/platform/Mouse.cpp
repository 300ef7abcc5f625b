#include "platform/Mouse.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "platform/WinApi.h"

namespace platform {

TPoint TMouse::CursorPos() const {
  TPoint point;
  if (!api_.GetCursorPos(point)) RaiseLastOSError(api_);
  return point;
}

void RaiseLastOSError(WinApi& api) {
  const unsigned code = api.GetLastError();
  if (code == 0) throw EOSError("Une fonction de l'API Win32 a échoué", 0);
  std::string text = api.SysErrorMessage(code);
  // The system ends its texts with a full stop and a line break; the template adds its own.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) text.pop_back();
  throw EOSError(Format("Erreur Win32.  Code : %d.\n", static_cast<int>(code)) + text, code);
}

}  // namespace platform
