// What a screen reader gets beyond the names: one announcement per capture and none for the
// countdown, the reading order, and the toggles' state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/Colour.h"
#include "scenario/EntryFixture.h"

using namespace platform;

class ScreenReaderTest : public EntryTest {};

TEST_F(ScreenReaderTest, EachCaptureIsSaidOnceAndTheCountdownNever) {
  // Resting at 100 %, every tick after the second capture captures again: still one.
  Capture(RGB(255, 128, 5));
  ASSERT_EQ(form->Edit2.Text(), "#FF8005");
  EXPECT_EQ(desktop.Announcements(), std::vector<std::string>{"capturé : 255,128,5, #FF8005"});
  Ticks(100);
  EXPECT_EQ(desktop.Announcements().size(), 1u);

  // Another spot of the same colour is another capture; so is another colour.
  Capture(RGB(255, 128, 5), {Outside().X + 10, Outside().Y});
  Capture(RGB(0, 0, 0), {Outside().X + 20, Outside().Y});
  EXPECT_EQ(desktop.Announcements(), (std::vector<std::string>{"capturé : 255,128,5, #FF8005",
                                                               "capturé : 255,128,5, #FF8005", "capturé : 0,0,0, #000000"}));

  // A countdown under a moving pointer says nothing.
  for (int x = 0; x < 30; ++x) {
    desktop.PlacePointer(Outside().X + 30 + x, Outside().Y);
    Ticks(1);
  }
  EXPECT_EQ(desktop.Announcements().size(), 3u);
}

// At a scale other than 100 % a resting pointer captures every 22 ticks, each a capture anew.
TEST_F(ScreenReaderTest, RepeatedCapturesAtOneSpotAreSaidOnceAtAnyScale) {
  desktop.SelectItem(form->ComboBox1, 2);  // 150 %
  Capture(RGB(1, 2, 3), {500, 300});
  Ticks(100);
  EXPECT_EQ(desktop.Announcements(), std::vector<std::string>{"capturé : 1,2,3, #010203"});
}

TEST_F(ScreenReaderTest, AColourTypedInIsNoCapture) {
  desktop.Focus(form->Edit2);
  desktop.Type(form->Edit2, "00ff00\r");
  ASSERT_EQ(form->Edit1.Text(), "  0,255,  0");
  EXPECT_TRUE(desktop.Announcements().empty());
}

TEST_F(ScreenReaderTest, ControlsAreReadTopToBottomLeftToRight) {
  std::vector<std::string> order;
  for (const TControl* control : form->ReadingOrder()) order.push_back(control->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"Panel_mini", "Panel_sombre", "Panel4", "Label_temps", "Edit1", "Image1",
                                             "Edit2", "Panel_rvb", "Panel2", "Panel_hexa", "Panel_hexa_pv",
                                             "Panel_hexa_n", "Panel3", "Label1", "SpeedButton_couleur", "Panel_s1",
                                             "Panel_s2", "Label3", "Label4", "Label5", "Edit3", "Label7",
                                             "ComboBox1"}));
}

TEST_F(ScreenReaderTest, TogglesArePressedWhileTheirModeIsOn) {
  EXPECT_FALSE(form->Panel_mini.Checked());
  EXPECT_FALSE(form->Panel_sombre.Checked());
  desktop.Click(form->Panel_mini);
  desktop.Click(form->Panel_sombre);
  EXPECT_TRUE(form->Panel_mini.Checked());
  EXPECT_EQ(form->Panel_mini.AccessibleDescription(), "un appui revient à l'affichage maxi, Alt+M");
  EXPECT_TRUE(form->Panel_sombre.Checked());
  EXPECT_EQ(form->Panel_sombre.AccessibleDescription(), "un appui passe au thème clair, Alt+S");
  // Their names stay: the state tells the mode, the caption the one a press goes to.
  EXPECT_EQ(form->Panel_mini.AccessibleName(), "affichage mini");
  EXPECT_EQ(form->Panel_sombre.AccessibleName(), "thème sombre");
  desktop.Click(form->Panel_mini);
  EXPECT_FALSE(form->Panel_mini.Checked());
}
