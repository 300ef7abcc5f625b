#pragma once
// The desktop's permission to share the screen again without asking, as the screen-cast portal
// hands it over: kept per user in $XDG_STATE_HOME/tambrel/, readable by the user alone.

#include <string>

#include "platform/Toolkit.h"

namespace platform::qt {

// $XDG_STATE_HOME/tambrel/screencast-token, or under ~/.local/state without an absolute
// $XDG_STATE_HOME; empty without a home folder.
std::string RestoreTokenPath();

// The saved token, or empty when there is none, it is no regular file, or it is not of the
// portal's form (a UUID).
std::string ReadRestoreToken(Toolkit& toolkit, const std::string& path);

// Creates the folders as the user's alone, and replaces the file in one step with mode 0600.
bool SaveRestoreToken(Toolkit& toolkit, const std::string& path, const std::string& token);

// Removes the file: the next sharing asks the user again.
void ForgetRestoreToken(const std::string& path);

}  // namespace platform::qt
