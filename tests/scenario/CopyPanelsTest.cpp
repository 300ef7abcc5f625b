/*
 * Clicks the four copy panels of the started form and checks the clipboard, the captions, the
 * pause and any message box. Panel_rvb and Panel_hexa use the fields' own copy, so an empty field
 * leaves the clipboard alone and a held clipboard is not reported. Panel_hexa_pv and Panel_hexa_n
 * build their text from Edit2 and do report it. The desktop's logs of sleeps, repaints and boxes
 * grow through a test, so checks inside a loop compare with sizes taken before the click.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "colour/Colour.h"
#include "scenario/EntryFixture.h"

using platform::TPanel;

namespace {

// The panels are pointers to members, so a table can name them without a form. `confirming` is the
// panel that shows ".....ok": Panel_hexa does so for its two variants as well as for itself.
struct CopyCase {
  TPanel TForm1::*clicked;
  TPanel TForm1::*confirming;
  std::string clipboard;
};

}  // namespace

class CopyPanelsTest : public EntryTest {
 protected:
  // Applies a table's member pointer to the running test's form.
  TPanel& Panel(TPanel TForm1::*member) { return (*form).*member; }
};

TEST_F(CopyPanelsTest, CapturedColourInFourFormsWithConfirmationDuringThePause) {
  // Capturing fills both fields at once. The blue value 5 is padded to three places in the RGB
  // text and to two digits in the hex text.
  Capture(RGB(255, 128, 5));
  ASSERT_EQ(form->Edit1.Text(), "255,128,  5");
  ASSERT_EQ(form->Edit2.Text(), "#FF8005");

  const CopyCase cases[] = {
      {&TForm1::Panel_rvb, &TForm1::Panel_rvb, "255,128,  5"},
      {&TForm1::Panel_hexa, &TForm1::Panel_hexa, "#FF8005"},
      {&TForm1::Panel_hexa_pv, &TForm1::Panel_hexa, "#FF8005;"},
      {&TForm1::Panel_hexa_n, &TForm1::Panel_hexa, "FF8005"},
  };
  for (const CopyCase& c : cases) {
    TPanel& clicked = Panel(c.clicked);
    TPanel& confirming = Panel(c.confirming);
    SCOPED_TRACE(clicked.Name());
    const std::string clickedCaption = clicked.Caption();
    const std::string confirmingCaption = confirming.Caption();
    const std::size_t sleeps = desktop.Sleeps().size();
    const std::size_t repaints = desktop.Repaints().size();
    std::vector<std::string> duringPause;
    // Both captions are back to normal when Click returns, so the confirmation has to be observed
    // from inside the pause.
    desktop.OnSleep = [&](unsigned) {
      duringPause = {confirming.Caption(), clicked.Caption(), desktop.ClipboardText().value_or("<none>")};
    };

    desktop.Click(clicked);

    EXPECT_EQ(desktop.ClipboardText(), c.clipboard);
    ASSERT_EQ(desktop.Sleeps().size(), sleeps + 1);
    EXPECT_EQ(desktop.Sleeps().back(), 500u);
    // The confirmation is painted before the pause, and the text is already on the clipboard.
    ASSERT_EQ(desktop.Repaints().size(), repaints + 1);
    EXPECT_EQ(desktop.Repaints().back().Control, confirming.Name());
    EXPECT_EQ(desktop.Repaints().back().Caption, ".....ok");
    // A panel that confirms its own copy shows ".....ok" itself; otherwise the clicked panel must
    // keep its caption while Panel_hexa changes.
    const std::string clickedDuringPause = &clicked == &confirming ? ".....ok" : clickedCaption;
    EXPECT_EQ(duringPause, (std::vector<std::string>{".....ok", clickedDuringPause, c.clipboard}));
    EXPECT_EQ(confirming.Caption(), confirmingCaption);
    EXPECT_EQ(clicked.Caption(), clickedCaption);
  }
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(CopyPanelsTest, FieldCopyLeavesTheWholeTextSelected) {
  form->Edit1.SetText("1,2,3");
  desktop.Click(form->Panel_rvb);
  desktop.Type(form->Edit1, "9");  // replaces the selection
  EXPECT_EQ(form->Edit1.Text(), "9");
}

// The last four rows show the difference for short fields: the built texts replace the clipboard
// even when they are just ";" or empty, while a field copy needs some text to select.
TEST_F(CopyPanelsTest, EmptyAndBareHashFields) {
  struct Case {
    const char* edit1;
    const char* edit2;
    TPanel TForm1::*clicked;
    std::optional<std::string> clipboard;
  } const cases[] = {
      {"", "#1", &TForm1::Panel_rvb, "before"},  // nothing selected, nothing copied
      {"1", "", &TForm1::Panel_hexa, "before"},
      {"1", "", &TForm1::Panel_hexa_pv, ";"},
      {"1", "", &TForm1::Panel_hexa_n, ""},
      {"1", "#", &TForm1::Panel_hexa, "#"},
      {"1", "#", &TForm1::Panel_hexa_n, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit2) + " " + Panel(c.clicked).Name());
    form->Edit1.SetText(c.edit1);
    form->Edit2.SetText(c.edit2);
    // Put back for each row, so that an untouched clipboard can be told from one overwritten with
    // an empty text.
    desktop.PutOnClipboard("before");
    desktop.Click(Panel(c.clicked));
    EXPECT_EQ(desktop.ClipboardText(), c.clipboard);
  }
  // All six clicks pause, including the two that copied nothing.
  EXPECT_EQ(desktop.Sleeps(), std::vector<unsigned>(6, 500));
}

TEST_F(CopyPanelsTest, BareHexIsCutAfter255Characters) {
  const std::string digits(300, 'A');
  form->Edit2.SetText("#" + digits);
  desktop.Click(form->Panel_hexa_n);
  EXPECT_EQ(desktop.ClipboardText(), digits.substr(0, 255));
}

// A pasted text may hold letters of several bytes: both cuts count characters and never split one.
TEST_F(CopyPanelsTest, BareHexCutsCharactersNotBytes) {
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "é";
  // "é" takes two bytes in UTF-8, so 255 of them are 510 bytes. In the last row the leading "é" is
  // dropped, then 254 letters and one "€" make 255 characters, and the second "€" is cut.
  const struct {
    std::string edit2;
    std::string clipboard;
  } cases[] = {
      {"é#123456", "#123456"},
      {"😀", ""},
      {"#" + accents, accents.substr(0, 2 * 255)},
      {"é" + std::string(254, 'A') + "€€", std::string(254, 'A') + "€"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit2.substr(0, 12));
    form->Edit2.SetText(c.edit2);
    desktop.Click(form->Panel_hexa_n);
    EXPECT_EQ(desktop.ClipboardText(), c.clipboard);
  }
}

TEST_F(CopyPanelsTest, ClipboardHeldElsewhereReportsErrorRestoresCaptionAndSkipsPause) {
  form->Edit2.SetText("#FF8005");
  desktop.LockClipboard(true);
  // The lock holds off the program's copies but not this call, as the later comparison with
  // "before" shows.
  desktop.PutOnClipboard("before");
  for (TPanel* clicked : {&form->Panel_hexa_pv, &form->Panel_hexa_n}) {
    SCOPED_TRACE(clicked->Name());
    const std::size_t boxes = desktop.MessageBoxes().size();
    desktop.Click(*clicked);
    ASSERT_EQ(desktop.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(desktop.MessageBoxes().back().Caption, "Tambrel");
    EXPECT_EQ(desktop.MessageBoxes().back().Icon, platform::BoxIcon::Stop);
    EXPECT_EQ(desktop.MessageBoxes().back().Text, "Ne peut ouvrir le Presse-papiers.");
    // Panel_hexa is checked for both clicks because it is the panel that confirms for both.
    EXPECT_EQ(form->Panel_hexa.Caption(), "copy #abcdef");
    EXPECT_EQ(desktop.ClipboardText(), "before");
  }
  EXPECT_TRUE(desktop.Sleeps().empty());
}

TEST_F(CopyPanelsTest, FieldCopyWithClipboardHeldElsewhereStillConfirmsAndPauses) {
  form->Edit1.SetText("1,2,3");
  form->Edit2.SetText("#010203");
  desktop.LockClipboard(true);
  desktop.PutOnClipboard("before");
  desktop.Click(form->Panel_rvb);
  desktop.Click(form->Panel_hexa);
  EXPECT_EQ(desktop.ClipboardText(), "before");
  EXPECT_TRUE(desktop.MessageBoxes().empty());
  // One full pause for each of the two clicks, although neither reached the clipboard.
  EXPECT_EQ(desktop.Sleeps(), (std::vector<unsigned>{500, 500}));
  EXPECT_EQ(form->Panel_rvb.Caption(), "copy RVB <=");
  EXPECT_EQ(form->Panel_hexa.Caption(), "copy #abcdef");
}
