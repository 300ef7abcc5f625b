#pragma once
// The program's entry, for every backend: application set-up, the main window, the message loop.

#include <memory>

#include "app/TForm1.h"
#include "platform/Toolkit.h"

// Initialises the application on `toolkit` (hints, their timing, the title) and creates the main
// window; FormCreate has run when this returns.
std::unique_ptr<TForm1> CreateProgram(platform::TApplication& Application);

// CreateProgram, then show the window and dispatch events until it closes.
int RunProgram(platform::Toolkit& toolkit);
