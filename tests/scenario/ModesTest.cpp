#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "colour/Colour.h"
#include "scenario/ProgramFixture.h"

using namespace platform;

namespace {

class ModesTest : public ProgramTest {};

const std::set<std::string> kDetailControls = {"Label1", "Panel3",    "Label3",   "Label4",
                                               "Label5", "Panel_s1",  "Panel_s2", "SpeedButton_couleur",
                                               "Label7", "ComboBox1", "Edit3"};

TEST_F(ModesTest, CompactLayoutHidesExactlyTheDetailControls) {
  TForm1& f = Start();
  desktop.Click(f.Panel_mini);
  EXPECT_TRUE(f.MiniMode);
  EXPECT_EQ(f.Height(), 148);
  EXPECT_EQ(f.Panel_mini.Caption(), "maxi");
  for (const TControl* c : f.Controls()) EXPECT_EQ(c->Visible(), !kDetailControls.contains(c->Name())) << c->Name();

  desktop.Click(f.Panel_mini);
  EXPECT_FALSE(f.MiniMode);
  EXPECT_EQ(f.Height(), 330);
  EXPECT_EQ(f.Panel_mini.Caption(), "mini");
  for (const TControl* c : f.Controls()) EXPECT_TRUE(c->Visible()) << c->Name();
}

struct ThemeColumn {
  const char* switchCaption;
  TColor window;
  TColor fieldText;
  TColor fieldBackground;
  TColor accentText;
  TColor panelText;
  TColor panelBackground;
};

const ThemeColumn kLight{.switchCaption = "sombre",
                         .window = RGB(240, 240, 240),
                         .fieldText = clWindowText,
                         .fieldBackground = clWindow,
                         .accentText = RGB(128, 0, 0),
                         .panelText = clWindowText,
                         .panelBackground = RGB(210, 210, 210)};
const ThemeColumn kDark{.switchCaption = "clair",
                        .window = RGB(0, 0, 0),
                        .fieldText = RGB(255, 255, 255),
                        .fieldBackground = RGB(10, 10, 10),
                        .accentText = RGB(255, 255, 0),
                        .panelText = RGB(255, 255, 255),
                        .panelBackground = RGB(80, 80, 80)};

void ExpectTheme(TForm1& f, const ThemeColumn& t, const char* which) {
  SCOPED_TRACE(which);
  EXPECT_EQ(f.Panel_sombre.Caption(), t.switchCaption);
  EXPECT_EQ(f.Color(), t.window);
  EXPECT_EQ(f.Label1.Color(), t.window);
  for (TControl* c : std::initializer_list<TControl*>{&f.Label1, &f.Edit1, &f.Edit2}) {
    EXPECT_EQ(c->Font().Color, t.fieldText) << c->Name();
  }
  for (TControl* c : std::initializer_list<TControl*>{&f.Edit1, &f.Edit2, &f.Edit3, &f.ComboBox1}) {
    EXPECT_EQ(c->Color(), t.fieldBackground) << c->Name();
  }
  for (TControl* c : std::initializer_list<TControl*>{&f.Edit3, &f.ComboBox1, &f.Label_temps, &f.Label3, &f.Label4,
                                                      &f.Label5, &f.Label7}) {
    EXPECT_EQ(c->Font().Color, t.accentText) << c->Name();
  }
  for (TPanel* p : {&f.Panel_mini, &f.Panel_sombre, &f.Panel_s1, &f.Panel_s2, &f.Panel_rvb, &f.Panel_hexa,
                    &f.Panel_hexa_pv, &f.Panel_hexa_n}) {
    EXPECT_EQ(p->Font().Color, t.panelText) << p->Name();
    EXPECT_EQ(p->Color(), t.panelBackground) << p->Name();
  }
  // The swatches and the preview keep their colours; the other labels show the window through.
  EXPECT_EQ(f.Panel3.Color(), RGB(208, 240, 217));
  EXPECT_EQ(f.Panel2.Color(), clBtnFace);
  EXPECT_EQ(f.Panel4.Color(), clBtnFace);
  for (TLabel* l : {&f.Label_temps, &f.Label3, &f.Label4, &f.Label5, &f.Label7}) EXPECT_TRUE(l->Transparent());
  EXPECT_FALSE(f.Label1.Transparent());
}

TEST_F(ModesTest, ThemeTableAppliesToEveryControlItNames) {
  TForm1& f = Start();
  ExpectTheme(f, kLight, "light, as loaded");
  desktop.Click(f.Panel_sombre);
  EXPECT_TRUE(f.DarkMode);
  ExpectTheme(f, kDark, "dark");
  desktop.Click(f.Panel_sombre);
  EXPECT_FALSE(f.DarkMode);
  ExpectTheme(f, kLight, "light again");
}

TEST_F(ModesTest, ScaleListSetsTheFactorResetsTheHeightsAndFocusesEdit1) {
  TForm1& f = Start();
  desktop.Focus(f.Edit2);
  desktop.ResizeByUser(f, f.Width(), 400);
  f.MiniHeight = 170;
  desktop.SelectItem(f.ComboBox1, 2);
  EXPECT_EQ(f.ScalePercent, 150);
  EXPECT_EQ(f.Caption(), "Tambrel v3.5 1920 x 1080 f=150%");
  EXPECT_EQ(f.Height(), 330);
  EXPECT_EQ(f.MaxiHeight, 330);
  EXPECT_EQ(f.MiniHeight, 148);
  EXPECT_TRUE(f.Edit1.Focused());
  EXPECT_EQ(f.Edit1.Text(), "");
  EXPECT_FALSE(f.Timer1.Enabled());
}

TEST_F(ModesTest, ChosenScaleMovesTheSamplePoint) {
  TForm1& f = Start();
  desktop.SelectItem(f.ComboBox1, 1);
  desktop.Paint(12, 12, RGB(1, 2, 3));
  desktop.MoveOverForm(f, 2, 2);
  desktop.PlacePointer(10, 10);
  Ticks(1);
  EXPECT_EQ(f.Panel4.Color(), RGB(1, 2, 3));
}

TEST_F(ModesTest, CaptionShowsTheScreenSizeAndTheScale) {
  desktop.SetScreenSize(1280, 720);
  TForm1& f = Start();
  EXPECT_EQ(f.Caption(), "Tambrel v3.5 1280 x 720 f=100%");
  desktop.SelectItem(f.ComboBox1, 4);
  EXPECT_EQ(f.Caption(), "Tambrel v3.5 1280 x 720 f=200%");
}

// The window is kept on the primary screen at the right and bottom edges, for the height the
// new layout gives it; it is never moved back at the left or top edge.
TEST_F(ModesTest, LayoutSwitchKeepsTheWindowOnTheScreen) {
  struct Case {
    const char* what;
    bool startMini;
    int left, top;
    int expectedLeft, expectedTop;
  };
  for (const Case& c : std::vector<Case>{
           {"growing near the bottom", true, 500, 1000, 500, 1080 - 330},
           {"growing with room to spare", true, 500, 700, 500, 700},
           {"shrinking while partly off the bottom", false, 500, 900, 500, 900},
           {"shrinking while the compact height is off too", false, 500, 1000, 500, 1080 - 148},
           {"off the right edge", false, 1800, 100, 1920 - 296, 100},
           {"off the left and top edges", true, -100, -50, -100, -50},
       }) {
    TForm1& f = form ? *form : Start();
    if (f.MiniMode != c.startMini) desktop.Click(f.Panel_mini);
    f.BoundsChangedNatively(c.left, c.top, f.Width(), f.Height());
    desktop.Click(f.Panel_mini);
    EXPECT_EQ(f.Left(), c.expectedLeft) << c.what;
    EXPECT_EQ(f.Top(), c.expectedTop) << c.what;
  }
}

}  // namespace
