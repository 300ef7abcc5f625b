#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenario/ProgramFixture.h"
#include "settings/SettingsFile.h"

using namespace platform;

namespace {

class SettingsTest : public ProgramTest {
 protected:
  std::filesystem::path Ini() const { return desktop.Folder() / "tambrel.ini"; }
  void PutIni(const std::string& bytes) const { std::ofstream(Ini(), std::ios::binary) << bytes; }
  std::string IniBytes() const {
    std::ifstream in(Ini(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The first lines given, then empty ones up to 20, each ended by CR LF.
  static std::string TwentyLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < 20; ++i) bytes += (i < lines.size() ? lines[i] : "") + "\r\n";
    return bytes;
  }
  // Empties Edit3 with Backspace and types `keys` after it.
  void RetypeDelay(const std::string& keys) {
    desktop.Focus(form->Edit3);
    desktop.Type(form->Edit3, std::string(form->Edit3.Text().size(), '\b') + keys);
  }
};

TEST_F(SettingsTest, StoredSettingsApplyAtFirstActivation) {
  PutIni("1500\r\nmini\r\nsombre\r\n2\r\n");
  TForm1& f = Start();
  EXPECT_EQ(f.SettingsPath, Ini().string());
  EXPECT_EQ(f.Edit3.Text(), "1500");
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 1.5);
  EXPECT_EQ(f.Label3.Caption(), "toute valeur STABLE durant 1.5 seconde est récupérée");
  EXPECT_EQ(f.ComboBox1.ItemIndex(), 2);
  EXPECT_EQ(f.ScalePercent, 150);
  EXPECT_EQ(f.Caption(), "Tambrel v3.5 1920 x 1080 f=150%");
  EXPECT_TRUE(f.MiniMode);
  EXPECT_EQ(f.Height(), 148);
  EXPECT_EQ(f.MiniHeight, 148);
  EXPECT_EQ(f.Panel_mini.Caption(), "maxi");
  EXPECT_FALSE(f.Edit3.Visible());
  EXPECT_FALSE(f.ComboBox1.Visible());
  EXPECT_TRUE(f.DarkMode);
  EXPECT_EQ(f.Panel_sombre.Caption(), "clair");
  EXPECT_EQ(f.Color(), clBlack);
  EXPECT_FALSE(f.ApplyingSettings);
  EXPECT_EQ(f.LastCaptureX, -1);
  EXPECT_EQ(f.LastCaptureY, -1);
  EXPECT_TRUE(f.Edit1.Focused());
  EXPECT_EQ(f.Edit1.Text(), "");
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
  TForm1& f = Start();
  EXPECT_EQ(f.Edit3.Text(), "2000");
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 2.0);
  EXPECT_EQ(f.Label3.Caption(), "toute valeur STABLE durant 2.0 secondes est récupérée");
  EXPECT_EQ(f.Label4.Caption(), "à vous de décider de la copier  ( RVB ou hexadécimale )");
  EXPECT_EQ(f.ComboBox1.ItemIndex(), 0);
  EXPECT_EQ(f.ScalePercent, 100);
  EXPECT_EQ(f.Caption(), "Tambrel v3.5 1920 x 1080 f=100%");
  EXPECT_FALSE(f.MiniMode);
  EXPECT_EQ(f.Height(), 330);
  EXPECT_EQ(f.Panel_mini.Caption(), "mini");
  EXPECT_TRUE(f.Label7.Visible());
  EXPECT_TRUE(f.ComboBox1.Visible());
  EXPECT_FALSE(f.DarkMode);
  EXPECT_EQ(f.Panel_sombre.Caption(), "sombre");
  EXPECT_EQ(f.Color(), 0xF0F0F0u);
  EXPECT_TRUE(f.Edit1.Focused());
  EXPECT_FALSE(std::filesystem::exists(Ini())) << "loading writes nothing";
}

struct LoadCase {
  std::string file;
  std::string delay;
  int scaleIndex;
  bool mini;
  bool dark;
};

class SettingsLoadTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

// Only a line 1 of digits, exactly "mini", exactly "sombre" and one of "0" to "4" are taken.
TEST_P(SettingsLoadTest, InvalidLinesFallBackToTheDefaults) {
  const LoadCase& c = GetParam();
  PutIni(c.file);
  TForm1& f = Start();
  EXPECT_EQ(f.Edit3.Text(), c.delay);
  EXPECT_EQ(f.ComboBox1.ItemIndex(), c.scaleIndex);
  EXPECT_EQ(f.ScalePercent, 100 + 25 * c.scaleIndex);
  EXPECT_EQ(f.MiniMode, c.mini);
  EXPECT_EQ(f.Height(), c.mini ? 148 : 330);
  EXPECT_EQ(f.DarkMode, c.dark);
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsLoadTest,
                         ::testing::Values(LoadCase{"1500\r\nmaxi\r\nclair\r\n4\r\n", "1500", 4, false, false},
                                           LoadCase{"0\r\n\r\n\r\n1", "0", 1, false, false},
                                           LoadCase{"\r\nMini\r\nSombre\r\n5\r\n", "2000", 0, false, false},
                                           LoadCase{" 1500\r\nmini \r\nsombre \r\n 1\r\n", "2000", 0, false, false},
                                           LoadCase{"+1500\r\n mini\r\nclair\r\n01\r\n", "2000", 0, false, false},
                                           LoadCase{"15a0\r\nmini\r\nsombre\r\n-1\r\n", "2000", 0, true, true},
                                           LoadCase{"1.5\r\nmini\r\nsombre\r\n3", "2000", 3, true, true},
                                           // Line 4 counts as a whole: its first character alone is a good index.
                                           LoadCase{"1500\r\nmini\r\nclair\r\n10\r\n", "1500", 0, true, false},
                                           LoadCase{"0750\r\nmaxi\r\nsombre\r\n2 \r\n", "0750", 0, false, true},
                                           LoadCase{"2000\r\n\r\n\r\n3x", "2000", 0, false, false},
                                           // LF-only line ends read as one line 1.
                                           LoadCase{"1500\nmini\nsombre\n2\n", "2000", 0, false, false}));

// Digits alone can be too many for a number: such a delay, saved from the field, must not stop
// the load at every start.
TEST_F(SettingsTest, ADelayTooLargeForANumberLoadsAsTheDefault) {
  PutIni(std::string(400, '9') + "\r\nmini\r\nsombre\r\n2\r\n");
  TForm1& f = Start();
  EXPECT_TRUE(desktop.MessageBoxes().empty());
  EXPECT_EQ(f.Edit3.Text(), "2000");
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 2.0);
  EXPECT_EQ(f.ScalePercent, 150);
  EXPECT_EQ(f.Height(), 148);
  EXPECT_TRUE(f.DarkMode);
  EXPECT_FALSE(f.ApplyingSettings);
}

TEST_F(SettingsTest, CloseSavesTheSessionsChoices) {
  PutIni("1500\r\nmaxi\r\nclair\r\n0\r\n\r\n\r\nnote \xE9\r\n");
  TForm1& f = Start();
  desktop.SelectItem(f.ComboBox1, 3);
  RetypeDelay("750");  // no Enter: saved at close only
  EXPECT_EQ(IniBytes(), "1500\r\nmaxi\r\nclair\r\n0\r\n\r\n\r\nnote \xE9\r\n");
  desktop.Click(f.Panel_mini);
  desktop.Click(f.Panel_sombre);
  f.Close();
  EXPECT_EQ(IniBytes(), TwentyLines({"750", "mini", "sombre", "3", "", "", "note \xE9"}));
  EXPECT_TRUE(desktop.Terminated());
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(SettingsTest, CloseOfAnUntouchedStartWritesTheDefaults) {
  Start().Close();
  EXPECT_EQ(IniBytes(), TwentyLines({"2000", "maxi", "clair", "0"}));
}

// A desktop that will not make a window as low as the compact layout asks: the height it gives is
// the compact one from then on, and the close still saves the compact layout.
TEST_F(SettingsTest, CompactHeightIsTheOneTheDesktopGaveAtTheLoad) {
  PutIni("2000\r\nmini\r\nclair\r\n0\r\n");
  desktop.SetMinimumWindowHeight(170);
  TForm1& f = Start();
  EXPECT_TRUE(f.MiniMode);
  EXPECT_EQ(f.Height(), 170);
  EXPECT_EQ(f.MiniHeight, 170);
  EXPECT_EQ(f.Panel_mini.Caption(), "maxi");
  f.Close();
  EXPECT_EQ(IniBytes(), TwentyLines({"2000", "mini", "clair", "0"}));
}

// Line 2 follows the window's height, not the layout.
TEST_F(SettingsTest, LayoutIsSavedFromTheWindowHeight) {
  TForm1& f = Start();
  desktop.Click(f.Panel_mini);
  desktop.ResizeByUser(f, f.Width(), 149);
  f.FormClose();
  EXPECT_EQ(ReadSettingLine(app, Ini().string(), 2), "maxi") << "compact layout made taller";

  desktop.Click(f.Panel_mini);
  desktop.ResizeByUser(f, f.Width(), 148);
  f.FormClose();
  EXPECT_EQ(ReadSettingLine(app, Ini().string(), 2), "mini") << "full layout made as low as the compact one";
}

TEST_F(SettingsTest, FailedSaveAtCloseKeepsTheOldFileSilently) {
  const std::string before = "1500\r\nmini\r\nsombre\r\n2\r\n";
  PutIni(before);
  TForm1& f = Start();
  desktop.Click(f.Panel_sombre);
  desktop.SetSavesFail(true);
  f.Close();
  EXPECT_EQ(IniBytes(), before);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(desktop.Folder())) files.push_back(entry.path());
  EXPECT_EQ(files, std::vector<std::filesystem::path>{Ini()}) << "no temporary file is left behind";
  EXPECT_TRUE(desktop.MessageBoxes().empty());
  EXPECT_TRUE(desktop.Terminated());
}

TEST_F(SettingsTest, SessionEndSavesOnceAsCloseDoes) {
  TForm1& f = Start();
  desktop.Click(f.Panel_sombre);
  desktop.SelectItem(f.ComboBox1, 1);
  f.EndingSession();
  EXPECT_EQ(IniBytes(), TwentyLines({"2000", "maxi", "sombre", "1"}));

  std::filesystem::remove(Ini());
  f.EndingSession();
  EXPECT_FALSE(std::filesystem::exists(Ini())) << "a second end-of-session request saves nothing";
}

TEST_F(SettingsTest, EnterStoresAndAppliesTheDelayAtOnce) {
  PutIni("2000\r\nmaxi\r\nclair\r\n0\r\nkeep\r\n");
  TForm1& f = Start();
  RetypeDelay("1500\r");
  EXPECT_EQ(IniBytes(), TwentyLines({"1500", "maxi", "clair", "0", "keep"}));
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 1.5);
  EXPECT_EQ(f.Label3.Caption(), "toute valeur STABLE durant 1.5 seconde est récupérée");
  EXPECT_EQ(f.Edit3.Text(), "1500");
  EXPECT_TRUE(f.Edit1.Focused());
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(SettingsTest, EnterOnAnEmptyDelayStoresItAndKeepsTheDelayInForce) {
  TForm1& f = Start();
  RetypeDelay("\r");
  EXPECT_EQ(IniBytes(), TwentyLines({}));
  ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
  EXPECT_EQ(desktop.MessageBoxes()[0].Caption, "Tambrel");
  EXPECT_EQ(desktop.MessageBoxes()[0].Text, "'' n'est pas une valeur en virgule flottante correcte.");
  EXPECT_EQ(desktop.MessageBoxes()[0].Icon, BoxIcon::Stop);
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 2.0);
  EXPECT_EQ(f.Label3.Caption(), "toute valeur STABLE durant 2.0 secondes est récupérée");
  EXPECT_TRUE(f.Edit3.Focused());
}

TEST_F(SettingsTest, DelayFieldKeepsDigitsAndControlKeysOnly) {
  TForm1& f = Start();
  RetypeDelay("1a2 -3.x4,5\x1B");
  EXPECT_EQ(f.Edit3.Text(), "12345");
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 2.0) << "digits without Enter change nothing yet";
  EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(SettingsTest, PastedDelayIsStoredUnchanged) {
  TForm1& f = Start();
  RetypeDelay("");
  desktop.Paste(f.Edit3, " 2e3 ");
  desktop.Type(f.Edit3, "\r");
  EXPECT_EQ(ReadSettingLine(app, Ini().string(), 1), " 2e3 ");
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 2.0);
  EXPECT_TRUE(f.Edit1.Focused());
}

TEST_F(SettingsTest, MinimizedStartLoadsWhenFirstRestored) {
  const std::string before = "1500\r\nmini\r\nsombre\r\n2\r\n";
  PutIni(before);
  desktop.SetStartMinimized(true);
  TForm1& f = Start();
  EXPECT_EQ(f.Caption(), "Form1");
  EXPECT_EQ(f.ScalePercent, 0);
  desktop.Restore(f);
  EXPECT_EQ(f.Caption(), "Tambrel v3.5 1920 x 1080 f=150%");
  EXPECT_TRUE(f.MiniMode);
  EXPECT_EQ(IniBytes(), before);
}

TEST_F(SettingsTest, CloseBeforeTheFirstRestoreKeepsTheStoredSettings) {
  const std::string before = "1500\r\nmini\r\nsombre\r\n2\r\n";
  PutIni(before);
  desktop.SetStartMinimized(true);
  Start().Close();
  EXPECT_EQ(IniBytes(), before);
  EXPECT_TRUE(desktop.Terminated());
}

}  // namespace
