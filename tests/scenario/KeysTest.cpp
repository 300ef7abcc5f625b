// The keys: each does what its click does; the capture key captures the pixel under the pointer
// now, from the window and, where the desktop grants it, from any other program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "colour/Colour.h"
#include "platform/headless/HeadlessDesktop.h"
#include "scenario/EntryFixture.h"

using namespace platform;

namespace {

// A program of its own, started as the real entry starts it, with a colour captured.
struct Started {
  headless::HeadlessDesktop desktop;
  TApplication app{desktop};
  std::unique_ptr<TForm1> form;
  Started() {
    form = CreateProgram(app);
    app.Run(*form);
    desktop.Fill(RGB(255, 128, 5));
    desktop.MoveOverForm(*form, 20, 20);
    desktop.PlacePointer(form->Left() + form->Width() + 50, form->Top() + 40);
    desktop.Advance(5000);
  }
  // What a user sees and gets of an action.
  std::vector<std::string> Seen() const {
    std::vector<std::string> seen{desktop.ClipboardText().value_or("<none>"), form->Caption(),
                                  std::to_string(form->Height()), std::to_string(form->Color()),
                                  form->Panel_mini.Caption(), form->Panel_sombre.Caption(),
                                  std::to_string(form->Timer1.Enabled()),
                                  std::to_string(desktop.ColorDialogs().size())};
    for (const headless::RepaintRecord& repaint : desktop.Repaints()) {
      seen.push_back(repaint.Control + " " + repaint.Caption);
    }
    for (const unsigned sleep : desktop.Sleeps()) seen.push_back("sleep " + std::to_string(sleep));
    return seen;
  }
};

}  // namespace

TEST(KeysTest, EachKeyDoesWhatItsClickDoes) {
  struct Case {
    TShortcut key;
    std::function<TControl&(TForm1&)> clicked;
  };
  const Case cases[] = {
      {{'1', ssAlt}, [](TForm1& f) -> TControl& { return f.Panel_rvb; }},
      {{'2', ssAlt}, [](TForm1& f) -> TControl& { return f.Panel_hexa; }},
      {{'3', ssAlt}, [](TForm1& f) -> TControl& { return f.Panel_hexa_pv; }},
      {{'4', ssAlt}, [](TForm1& f) -> TControl& { return f.Panel_hexa_n; }},
      {{'M', ssAlt}, [](TForm1& f) -> TControl& { return f.Panel_mini; }},
      {{'S', ssAlt}, [](TForm1& f) -> TControl& { return f.Panel_sombre; }},
      {{'E', ssAlt}, [](TForm1& f) -> TControl& { return f.Panel3; }},
      {{'P', ssAlt}, [](TForm1& f) -> TControl& { return f.SpeedButton_couleur; }},
  };
  for (const Case& c : cases) {
    Started byClick, byKey;
    SCOPED_TRACE(c.clicked(*byClick.form).Name());
    // Sampling off, as a field with the focus has it: the entry bar's click switches it on.
    byClick.form->Timer1.SetEnabled(false);
    byKey.form->Timer1.SetEnabled(false);
    const std::vector<std::string> before = byKey.Seen();
    ASSERT_EQ(byClick.Seen(), before);
    byClick.desktop.Click(c.clicked(*byClick.form));
    EXPECT_TRUE(byKey.desktop.PressKey(*byKey.form, c.key));
    EXPECT_EQ(byKey.Seen(), byClick.Seen());
    EXPECT_NE(byKey.Seen(), before) << "the key did nothing";
  }
}

class CaptureKeyTest : public EntryTest {};

TEST_F(CaptureKeyTest, FillsTheCapturedFieldsFromThePixelUnderThePointerAndSaysIt) {
  desktop.Paint(700, 300, RGB(255, 128, 5));
  desktop.PlacePointer(700, 300);
  const std::string live = form->Panel_s1.Caption();
  ASSERT_TRUE(form->Edit1.Focused());  // the settings load's focus: sampling is off

  EXPECT_TRUE(desktop.PressKey(*form, {vkF8, ssNone}));
  EXPECT_EQ(form->Edit1.Text(), "255,128,  5");
  EXPECT_EQ(form->Edit2.Text(), "#FF8005");
  EXPECT_EQ(form->Panel2.Color(), RGB(255, 128, 5));
  EXPECT_EQ(desktop.Announcements(), std::vector<std::string>{"capturé : 255,128,5, #FF8005"});
  // The live displays and the capture at rest go on as they were.
  EXPECT_EQ(form->Panel_s1.Caption(), live);
  EXPECT_FALSE(form->Timer1.Enabled());

  // Said again on each press, at the same spot too.
  desktop.PressKey(*form, {vkF8, ssNone});
  EXPECT_EQ(desktop.Announcements().size(), 2u);
}

TEST_F(CaptureKeyTest, ReadsTheScaledPixel) {
  desktop.SelectItem(form->ComboBox1, 1);  // 125 %
  desktop.Paint(12, 12, RGB(1, 2, 3));
  desktop.Paint(10, 10, RGB(9, 9, 9));
  desktop.PlacePointer(10, 10);
  desktop.PressKey(*form, {vkF8, ssNone});
  EXPECT_EQ(form->Edit2.Text(), "#010203");
}

TEST_F(CaptureKeyTest, AnUnreadablePointerCapturesNothing) {
  form->Edit2.SetText("#123456");
  desktop.SetPointerReadable(false);
  desktop.PressKey(*form, {vkF8, ssNone});
  EXPECT_EQ(form->Edit2.Text(), "#123456");
  EXPECT_TRUE(desktop.Announcements().empty());
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(CaptureKeyTest, CtrlShiftF8CapturesFromAnotherProgram) {
  desktop.Paint(700, 300, RGB(0, 200, 100));
  desktop.PlacePointer(700, 300);
  desktop.PressKeyElsewhere({vkF8, ssCtrl | ssShift});
  EXPECT_EQ(form->Edit2.Text(), "#00C864");
  EXPECT_EQ(desktop.Announcements().size(), 1u);
  // Other keys elsewhere are the other program's.
  desktop.PressKeyElsewhere({vkF8, ssNone});
  EXPECT_EQ(desktop.Announcements().size(), 1u);
}

// Without the desktop's grant, the key still works in the window.
TEST(GlobalKeyTest, RefusedByTheDesktopItStillWorksInTheWindow) {
  headless::HeadlessDesktop desktop;
  desktop.SetGlobalKeysRefused(true);
  TApplication app{desktop};
  std::unique_ptr<TForm1> form = CreateProgram(app);
  app.Run(*form);
  desktop.Paint(700, 300, RGB(0, 200, 100));
  desktop.PlacePointer(700, 300);
  desktop.PressKeyElsewhere({vkF8, ssCtrl | ssShift});
  EXPECT_NE(form->Edit2.Text(), "#00C864");
  EXPECT_TRUE(desktop.PressKey(*form, {vkF8, ssCtrl | ssShift}));
  EXPECT_EQ(form->Edit2.Text(), "#00C864");
}

// What is not a shortcut goes to the field, which types it as before.
TEST_F(CaptureKeyTest, OtherKeysReachTheField) {
  for (const TShortcut key : {TShortcut{'1', ssNone}, TShortcut{'M', ssNone}, TShortcut{'1', ssCtrl},
                              TShortcut{vkF8, ssShift}, TShortcut{'5', ssAlt}}) {
    EXPECT_FALSE(desktop.PressKey(*form, key)) << key.Key << " " << key.Shift;
  }
  EXPECT_TRUE(desktop.Announcements().empty());
}
