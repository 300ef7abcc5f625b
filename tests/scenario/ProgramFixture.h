#pragma once
// The whole program on the headless desktop, started as the real entry starts it.

#include <gtest/gtest.h>

#include <memory>

#include "app/Program.h"
#include "platform/headless/HeadlessDesktop.h"

class ProgramTest : public ::testing::Test {
 protected:
  platform::headless::HeadlessDesktop desktop;
  platform::TApplication app{desktop};
  std::unique_ptr<TForm1> form;

  // Creates the window (FormCreate runs) without showing it.
  TForm1& Create() {
    form = CreateProgram(app);
    return *form;
  }
  // Creates the window and shows it, which activates it and runs the settings load.
  TForm1& Start() {
    Create();
    app.Run(*form);
    return *form;
  }
  // A screen point just outside the window's right edge, where sampling reads pixels.
  platform::TPoint Outside() const { return {form->Left() + form->Width() + 50, form->Top() + 40}; }
  void Ticks(int n) { desktop.Advance(100u * static_cast<unsigned>(n)); }
};
