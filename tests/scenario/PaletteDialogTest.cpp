#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/Colour.h"
#include "scenario/EntryFixture.h"

using platform::ColorDialogRequest;
using platform::TColor;

class PaletteDialogTest : public EntryTest {
 protected:
  // What the fields and swatches show, to compare before and after a dialog.
  std::vector<std::string> Displays() const {
    return {form->Edit1.Text(),
            form->Edit2.Text(),
            form->Panel_s1.Caption(),
            form->Panel_s2.Caption(),
            std::to_string(form->Panel4.Color()),
            std::to_string(form->Panel2.Color())};
  }
  void ExpectShown(TColor colour, const std::string& rgb, const std::string& hex) {
    EXPECT_EQ(form->Edit1.Text(), rgb);
    EXPECT_EQ(form->Edit2.Text(), hex);
    EXPECT_EQ(form->Panel_s1.Caption(), rgb);
    EXPECT_EQ(form->Panel_s2.Caption(), hex);
    EXPECT_EQ(form->Panel4.Color(), colour);
    EXPECT_EQ(form->Panel2.Color(), colour);
  }
};

TEST_F(PaletteDialogTest, FirstOpeningShowsButtonFaceAndThePresetCustomColours) {
  desktop.Click(form->SpeedButton_couleur);
  ASSERT_EQ(desktop.ColorDialogs().size(), 1u);
  const ColorDialogRequest& shown = desktop.ColorDialogs()[0];
  EXPECT_EQ(shown.Color, 0xF0F0F0u);
  EXPECT_EQ(shown.Options, platform::cdFullOpen | platform::cdShowHelp | platform::cdAnyColor);
  const std::array<TColor, 16> presets = {
      0xF0F0F0,           0xDAFEE7,           0xD9FAFF,           0xFFE0B3,
      RGB(253, 234, 225), RGB(236, 225, 253), RGB(251, 225, 253), RGB(255, 245, 221),
      RGB(0, 255, 255),   RGB(255, 240, 138), RGB(100, 193, 255), RGB(106, 196, 255),
      RGB(250, 198, 173), RGB(220, 200, 251), RGB(183, 251, 249), RGB(245, 216, 176)};
  EXPECT_EQ(shown.CustomColors, presets);
}

TEST_F(PaletteDialogTest, ConfirmedColourFillsTheDisplaysAndResumesSampling) {
  bool samplingWhileOpen = true;
  desktop.OnColorDialog = [&](ColorDialogRequest& r) {
    samplingWhileOpen = form->Timer1.Enabled();
    r.Color = RGB(18, 52, 86);
    return true;
  };
  desktop.MouseDown(form->Edit1);
  ASSERT_FALSE(form->Timer1.Enabled());
  desktop.Click(form->SpeedButton_couleur);
  EXPECT_FALSE(samplingWhileOpen);
  EXPECT_TRUE(form->Timer1.Enabled());
  ExpectShown(RGB(18, 52, 86), " 18, 52, 86", "#123456");

  desktop.OnColorDialog = nullptr;
  desktop.Click(form->SpeedButton_couleur);
  EXPECT_EQ(desktop.ColorDialogs().back().Color, RGB(18, 52, 86));
}

TEST_F(PaletteDialogTest, CancelChangesNothingAndResumesSampling) {
  Capture(RGB(1, 2, 3));
  const std::vector<std::string> before = Displays();
  const std::vector<std::string> customBefore = form->ColorDialog1.CustomColors();
  bool samplingWhileOpen = true;
  desktop.OnColorDialog = [&](ColorDialogRequest& r) {
    samplingWhileOpen = form->Timer1.Enabled();
    r.Color = RGB(200, 0, 0);
    r.CustomColors[5] = 0x123456;
    return false;
  };
  desktop.MouseDown(form->Edit1);
  ASSERT_FALSE(form->Timer1.Enabled());

  desktop.Click(form->SpeedButton_couleur);

  EXPECT_EQ(desktop.ColorDialogs().back().Color, RGB(1, 2, 3));
  EXPECT_FALSE(samplingWhileOpen);
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_EQ(Displays(), before);
  EXPECT_EQ(form->ColorDialog1.CustomColors(), customBefore);
}

TEST_F(PaletteDialogTest, DialogStartsAtAColourEnteredByKeyboard) {
  desktop.Focus(form->Edit1);
  desktop.Type(form->Edit1, "255,128,0\r");
  desktop.Click(form->SpeedButton_couleur);
  EXPECT_EQ(desktop.ColorDialogs().back().Color, RGB(255, 128, 0));
}

TEST_F(PaletteDialogTest, ConfirmedCustomColoursAreKeptForTheNextOpening) {
  desktop.OnColorDialog = [](ColorDialogRequest& r) {
    r.Color = RGB(9, 9, 9);
    r.CustomColors[0] = 0xAB;
    r.CustomColors[5] = 0x12AB56;
    return true;
  };
  desktop.Click(form->SpeedButton_couleur);
  const auto& custom = form->ColorDialog1.CustomColors();
  ASSERT_EQ(custom.size(), 16u);
  EXPECT_EQ(custom[0], "ColorA=0000AB");
  EXPECT_EQ(custom[1], "ColorB=DAFEE7");
  EXPECT_EQ(custom[5], "ColorF=12AB56");
  EXPECT_EQ(custom[15], "ColorP=B0D8F5");

  // A cancelled opening that changed them leaves them as confirmed.
  desktop.OnColorDialog = [](ColorDialogRequest& r) {
    r.CustomColors[5] = 0xFFFFFF;
    return false;
  };
  desktop.Click(form->SpeedButton_couleur);
  desktop.OnColorDialog = nullptr;
  desktop.Click(form->SpeedButton_couleur);
  ASSERT_EQ(desktop.ColorDialogs().size(), 3u);
  EXPECT_EQ(desktop.ColorDialogs()[2].CustomColors[0], 0xABu);
  EXPECT_EQ(desktop.ColorDialogs()[2].CustomColors[5], 0x12AB56u);
  EXPECT_EQ(desktop.ColorDialogs()[2].CustomColors[1], 0xDAFEE7u);
}

TEST_F(PaletteDialogTest, ChosenColourStaysUntilThePointerMoves) {
  const platform::TPoint spot = Outside();
  Capture(RGB(10, 20, 30), spot);
  const int stableTicks = form->StableTicks;
  const std::string lastPosition = form->LastPositionText;
  desktop.OnColorDialog = [](ColorDialogRequest& r) {
    r.Color = RGB(200, 100, 50);
    return true;
  };
  desktop.Click(form->SpeedButton_couleur);
  EXPECT_EQ(form->StableTicks, stableTicks);
  EXPECT_EQ(form->LastPositionText, lastPosition);

  // Resting on: captures copy the live displays, which now hold the chosen colour.
  Ticks(50);
  ExpectShown(RGB(200, 100, 50), "200,100, 50", "#C86432");

  // A move shows the screen again, and the next capture takes it.
  desktop.PlacePointer(spot.X + 5, spot.Y);
  Ticks(1);
  EXPECT_EQ(form->Panel_s2.Caption(), "#0A141E");
  EXPECT_EQ(form->Edit2.Text(), "#C86432");
  Ticks(50);
  ExpectShown(RGB(10, 20, 30), " 10, 20, 30", "#0A141E");
}

TEST_F(PaletteDialogTest, SamplingResumesWhenTheDialogFails) {
  desktop.OnColorDialog = [](ColorDialogRequest&) -> bool { throw std::runtime_error("dialog failed"); };
  desktop.MouseDown(form->Edit1);
  ASSERT_FALSE(form->Timer1.Enabled());
  desktop.Click(form->SpeedButton_couleur);
  ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
  EXPECT_EQ(desktop.MessageBoxes()[0].Text, "dialog failed.");
  EXPECT_TRUE(form->Timer1.Enabled());
}
