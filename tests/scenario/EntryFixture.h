#pragma once
// The started program, with a way to put a colour into the fields through sampling.

#include "scenario/ProgramFixture.h"

class EntryTest : public ProgramTest {
 protected:
  void SetUp() override { Start(); }

  // Paints the whole screen, lets the pointer rest at `at` until the colour is captured, and
  // leaves it there. `at` must differ from where the pointer last rested outside the window.
  void Capture(platform::TColor colour, platform::TPoint at) {
    desktop.Fill(colour);
    desktop.MoveOverForm(*form, 20, 20);  // switches sampling on, whatever had the focus
    desktop.PlacePointer(at.X, at.Y);
    Ticks(50);  // a move and enough resting ticks for the longest threshold (40)
  }
  void Capture(platform::TColor colour) { Capture(colour, Outside()); }
};
