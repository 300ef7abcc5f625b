/*
 * Types, pastes and tabs through the form's fields and checks the resulting texts, colours, focus
 * and messages. Entering Edit1 empties it and entering Edit2 sets it to "#", so the table tests
 * move the focus away and back to begin each row afresh. Typed keys are filtered on the way in,
 * while pasted text is not. Enter then parses the field, colours Panel2 and Panel3 and writes the
 * other field, or shows a message box and leaves the colours alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "colour/Colour.h"
#include "scenario/EntryFixture.h"

using platform::BoxIcon;
using platform::TColor;

namespace {

// `keys` is typed key by key, with \b as Backspace, and `text` is what the field must hold
// afterwards.
struct Typed {
  const char* keys;
  const char* text;
};

}  // namespace

using KeyboardEntryTest = EntryTest;

TEST_F(KeyboardEntryTest, RgbFieldKeepsDigitsAndCommasAndMapsSeparatorsToCommas) {
  // In the last row the literal is split before the "2" because a hex escape takes every hex digit
  // that follows it.
  const Typed cases[] = {
      {"12.34;56", "12,34,56"},
      {"1?2", "1,2"},
      {"255abc,x128", "255,128"},
      {" -5+3", "53"},
      {"12\b3", "13"},
      {"1\x01\x03\x16\x1b" "2", "12"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.keys);
    desktop.Focus(form->Edit2);
    desktop.Focus(form->Edit1);  // emptied on entry
    desktop.Type(form->Edit1, c.keys);
    EXPECT_EQ(form->Edit1.Text(), c.text);
  }
}

TEST_F(KeyboardEntryTest, HexFieldUpperCasesAndKeepsSevenCharacters) {
  // The "#" set on entry counts towards the seven. In "1234567\b\b9" the 7 is refused, two
  // Backspaces leave "#1234", and the 9 makes "#12349". In "\b\bab" the first Backspace removes
  // the "#" and the second finds nothing to remove.
  const Typed cases[] = {
      {"ff80a0", "#FF80A0"},
      {"a", "#A"},
      {"g#xZ-", "##"},
      {"12345678", "#123456"},
      {"1234567\b\b9", "#12349"},
      {"\b\bab", "AB"},
      {"1\x01\x03\x16\x1b" "2", "#12"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.keys);
    desktop.Focus(form->Edit1);
    desktop.Focus(form->Edit2);  // set to "#" on entry
    desktop.Type(form->Edit2, c.keys);
    EXPECT_EQ(form->Edit2.Text(), c.text);
  }
}

// The limit looks at the field's seven characters without allowing for the selected ones, so the
// "9" is refused instead of replacing them.
TEST_F(KeyboardEntryTest, FullHexFieldRefusesTypingOverASelection) {
  desktop.Focus(form->Edit2);
  desktop.Type(form->Edit2, "123456");
  form->Edit2.SelectAll();
  desktop.Type(form->Edit2, "9");
  EXPECT_EQ(form->Edit2.Text(), "#123456");
}

TEST_F(KeyboardEntryTest, EnterInHexFieldPreviewsCapturesAndWritesRgb) {
  desktop.Focus(form->Edit2);
  desktop.Type(form->Edit2, "00ff00\r");
  EXPECT_EQ(form->Panel3.Color(), RGB(0, 255, 0));
  EXPECT_EQ(form->Panel2.Color(), RGB(0, 255, 0));
  // The text colour is the inverse of the background, 255 minus each component: (0, 255, 0) gives
  // (255, 0, 255).
  EXPECT_EQ(form->Panel3.Font().Color, RGB(255, 0, 255));
  EXPECT_EQ(form->Edit1.Text(), "  0,255,  0");
  EXPECT_EQ(form->Edit2.Text(), "#00FF00");
  EXPECT_EQ(form->Panel3.Caption(), "  0,255,  0 ou #00FF00");
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(KeyboardEntryTest, EnterInRgbFieldPreviewsCapturesAndWritesHex) {
  desktop.Focus(form->Edit1);
  desktop.Type(form->Edit1, "255,128,0\r");
  EXPECT_EQ(form->Panel3.Color(), RGB(255, 128, 0));
  EXPECT_EQ(form->Panel2.Color(), RGB(255, 128, 0));
  EXPECT_EQ(form->Panel3.Font().Color, RGB(0, 127, 255));
  EXPECT_EQ(form->Edit1.Text(), "255,128,0");  // Enter itself is not inserted
  EXPECT_EQ(form->Edit2.Text(), "#FF8000");
  // The caption joins the two fields' texts as they stand, so the typed "0" stays unpadded here,
  // unlike in the RGB text the program writes itself.
  EXPECT_EQ(form->Panel3.Caption(), "255,128,0 ou #FF8000");
}

TEST_F(KeyboardEntryTest, EmptyRgbFieldEntersBlack) {
  desktop.Focus(form->Edit1);
  desktop.Type(form->Edit1, "\r");
  EXPECT_EQ(form->Panel3.Color(), platform::clBlack);
  EXPECT_EQ(form->Panel2.Color(), platform::clBlack);
  EXPECT_EQ(form->Panel3.Font().Color, platform::clWhite);
  EXPECT_EQ(form->Edit2.Text(), "#000000");
  // Edit1 is still empty, so nothing stands before " ou".
  EXPECT_EQ(form->Panel3.Caption(), " ou #000000");
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(KeyboardEntryTest, BadTextShowsTheErrorAndChangesNothing) {
  // "#00FF" has five characters instead of seven. "#12#456" has the right length, but its middle
  // pair is "#4", quoted with the "$" put before it for hex. "12,34" lacks a third number, so the
  // text quoted is empty.
  struct Case {
    bool hexField;
    const char* keys;
    const char* message;
  } const cases[] = {
      {true, "00FF\r", "Format de couleur invalide. Format: \"#RRGGBB\"."},
      {true, "12#456\r", "'$#4' n'est pas une valeur entière correcte."},
      {false, "12,34\r", "'' n'est pas une valeur entière correcte."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    platform::TEdit& field = c.hexField ? form->Edit2 : form->Edit1;
    platform::TEdit& other = c.hexField ? form->Edit1 : form->Edit2;
    desktop.Focus(c.hexField ? form->Edit1 : form->Edit2);
    desktop.Focus(field);
    // Set after the focus moves, since entering a field replaces its text and would wipe out this
    // marker.
    other.SetText("other");
    const TColor preview = form->Panel3.Color();
    const TColor captured = form->Panel2.Color();
    const platform::TFont previewFont = form->Panel3.Font();
    const std::string previewCaption = form->Panel3.Caption();
    const std::size_t boxes = desktop.MessageBoxes().size();

    desktop.Type(field, c.keys);

    ASSERT_EQ(desktop.MessageBoxes().size(), boxes + 1);
    const auto& box = desktop.MessageBoxes().back();
    EXPECT_EQ(box.Caption, "Tambrel");
    EXPECT_EQ(box.Icon, BoxIcon::Stop);
    EXPECT_EQ(box.Text, c.message);
    EXPECT_EQ(form->Panel3.Color(), preview);
    EXPECT_EQ(form->Panel2.Color(), captured);
    EXPECT_EQ(form->Panel3.Font(), previewFont);
    EXPECT_EQ(form->Panel3.Caption(), previewCaption);
    EXPECT_EQ(other.Text(), "other");
    EXPECT_EQ(field.Text().find('\r'), std::string::npos);
  }
}

TEST_F(KeyboardEntryTest, PastedTextIsParsedAsItStands) {
  desktop.Focus(form->Edit1);
  // "$FF" and "x10" are read as hex, 255 and 16, and the spaces around the 0 are accepted. The key
  // filter would have dropped "$", "F", "x" and the spaces had they been typed.
  desktop.Paste(form->Edit1, "$FF, 0 ,x10");
  desktop.Type(form->Edit1, "\r");
  EXPECT_EQ(form->Edit1.Text(), "$FF, 0 ,x10");
  EXPECT_EQ(form->Edit2.Text(), "#FF0010");
  EXPECT_EQ(form->Panel2.Color(), RGB(255, 0, 16));

  desktop.Focus(form->Edit2);
  desktop.Paste(form->Edit2, "ff8000");  // after the "#" left by the focus
  desktop.Type(form->Edit2, "\r");
  // The entered field keeps its lower case, and so does the caption; just the other field is
  // rewritten.
  EXPECT_EQ(form->Edit2.Text(), "#ff8000");
  EXPECT_EQ(form->Edit1.Text(), "255,128,  0");
  EXPECT_EQ(form->Panel3.Caption(), "255,128,  0 ou #ff8000");
}

TEST_F(KeyboardEntryTest, TabWalksTheFieldsAndTheListAndEachEntryPausesSampling) {
  TForm1& f = *form;
  // Gives Edit1 a text to lose, so that finding it empty after the full round proves that Tab
  // entered it like any other focus change.
  f.Edit1.SetText("1,2,3");
  desktop.MoveOverForm(f, 20, 20);
  ASSERT_TRUE(f.Timer1.Enabled());
  desktop.PressTab(f);
  EXPECT_EQ(f.ActiveControl(), &f.Edit2);
  EXPECT_EQ(f.Edit2.Text(), "#");
  EXPECT_FALSE(f.Timer1.Enabled());
  desktop.PressTab(f);
  EXPECT_EQ(f.ActiveControl(), &f.Edit3);
  EXPECT_TRUE(f.Timer1.Enabled()) << "leaving Edit2 resumes sampling";
  desktop.PressTab(f);
  EXPECT_EQ(f.ActiveControl(), &f.ComboBox1);
  desktop.PressTab(f);
  EXPECT_EQ(f.ActiveControl(), &f.Edit1);
  EXPECT_EQ(f.Edit1.Text(), "");
  // Shift+Tab from the first field wraps round to the list, the last stop.
  desktop.PressTab(f, true);
  EXPECT_EQ(f.ActiveControl(), &f.ComboBox1);

  // The compact layout hides the delay field and the list: Tab goes between the two fields.
  desktop.Click(f.Panel_mini);
  desktop.Focus(f.Edit2);
  desktop.PressTab(f);
  EXPECT_EQ(f.ActiveControl(), &f.Edit1);
  desktop.PressTab(f, true);
  EXPECT_EQ(f.ActiveControl(), &f.Edit2);
}

// A pasted text may hold letters of several bytes: the seven-character limit counts characters,
// and Backspace takes back a whole one.
TEST_F(KeyboardEntryTest, HexFieldCountsPastedCharactersNotBytes) {
  // "é#1234" is six characters but seven bytes, so a limit in bytes would refuse the "a". "€😀" is
  // also seven bytes but two characters, which leaves room for five digits.
  const struct {
    const char* pasted;
    const char* keys;
    const char* text;
  } cases[] = {
      {"é#1234", "a", "é#1234A"},
      {"é#1234", "ab", "é#1234A"},
      {"é#12345", "a", "é#12345"},
      {"€😀", "12345a", "€😀12345"},
      {"#12é", "\b", "#12"},
      {"#😀", "\b\b", ""},
      {"é#1234", "\b\b\b\b\b\b\b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    SCOPED_TRACE(c.keys);
    desktop.Focus(form->Edit1);
    desktop.Focus(form->Edit2);
    // Selects the "#" left by the focus, so that the paste replaces it and the field holds exactly
    // the row's text.
    form->Edit2.SelectAll();
    desktop.Paste(form->Edit2, c.pasted);
    desktop.Type(form->Edit2, c.keys);
    EXPECT_EQ(form->Edit2.Text(), c.text);
  }
}
