#include <gtest/gtest.h>

#include <string>

#include "colour/Colour.h"
#include "platform/Exceptions.h"
#include "scenario/ProgramFixture.h"

using namespace platform;

namespace {

class SamplingTest : public ProgramTest {
 protected:
  // Starts the program and switches sampling on the way a user does: the settings load leaves
  // the focus in Edit1 (sampling off), and moving over the window's surface turns it on.
  TForm1& StartSampling() {
    Start();
    desktop.MoveOverForm(*form, 5, 5);
    return *form;
  }
  // Rests the pointer at (x, y) and runs one tick there.
  void TickAt(int x, int y) {
    desktop.PlacePointer(x, y);
    Ticks(1);
  }
};

}  // namespace

TEST_F(SamplingTest, CountdownAndCaptureAtTheDefaultDelay) {
  TForm1& f = StartSampling();
  desktop.Paint(1500, 700, RGB(255, 128, 5));
  desktop.Paint(1600, 800, RGB(1, 2, 3));

  TickAt(1500, 700);  // the first sampling tick always counts as a move
  EXPECT_EQ(f.Label1.Caption(), "X,Y :  1500,  700");
  EXPECT_EQ(f.Panel_s1.Caption(), "255,128,  5");
  EXPECT_EQ(f.Panel_s2.Caption(), "#FF8005");
  EXPECT_EQ(f.Panel4.Color(), RGB(255, 128, 5));
  EXPECT_EQ(f.Label_temps.Caption(), "2.0 s");

  const char* const countdown[] = {"1.9 s", "1.8 s", "1.7 s", "1.6 s", "1.5 s", "1.4 s", "1.3 s",
                                   "1.2 s", "1.1 s", "1.0 s", "0.9 s", "0.8 s", "0.7 s", "0.6 s",
                                   "0.5 s", "0.4 s", "0.3 s", "0.2 s", "0.1 s", "0.0 s", "0.0 s"};
  for (const char* expected : countdown) {
    Ticks(1);
    EXPECT_EQ(f.Label_temps.Caption(), expected);
  }
  EXPECT_EQ(f.Edit1.Text(), "") << "no capture before the 22nd resting tick";

  Ticks(1);  // 22nd: capture, and at a new spot the count starts again
  EXPECT_EQ(f.Edit1.Text(), "255,128,  5");
  EXPECT_EQ(f.Edit2.Text(), "#FF8005");
  EXPECT_EQ(f.Panel2.Color(), RGB(255, 128, 5));
  EXPECT_EQ(f.Label_temps.Caption(), "2.0 s");

  f.Edit1.SetText("");
  Ticks(21);
  EXPECT_EQ(f.Edit1.Text(), "");
  Ticks(1);  // second capture at the same spot: at 100 % the count is kept from now on
  EXPECT_EQ(f.Edit1.Text(), "255,128,  5");
  EXPECT_EQ(f.Label_temps.Caption(), "0.0 s");
  for (int i = 0; i < 3; ++i) {
    f.Edit1.SetText("");
    Ticks(1);
    EXPECT_EQ(f.Edit1.Text(), "255,128,  5") << "every tick captures once the spot is remembered";
  }

  TickAt(1600, 800);  // a new spot: a full cycle again
  EXPECT_EQ(f.Label_temps.Caption(), "2.0 s");
  EXPECT_EQ(f.Edit1.Text(), "255,128,  5");
  Ticks(21);
  EXPECT_EQ(f.Edit1.Text(), "255,128,  5");
  Ticks(1);
  EXPECT_EQ(f.Edit1.Text(), "  1,  2,  3");
  EXPECT_EQ(f.Label_temps.Caption(), "2.0 s");
}

TEST_F(SamplingTest, AtAScaleOtherThan100EveryCaptureRestartsTheCount) {
  TForm1& f = StartSampling();
  desktop.SelectItem(f.ComboBox1, 1);  // 125 %
  ASSERT_EQ(f.ScalePercent, 125);
  desktop.MoveOverForm(f, 5, 5);
  desktop.Paint(1875, 875, RGB(9, 8, 7));  // (1500, 700) × 1.25

  TickAt(1500, 700);
  for (int cycle = 0; cycle < 3; ++cycle) {
    f.Edit1.SetText("");
    Ticks(21);
    EXPECT_EQ(f.Edit1.Text(), "") << "cycle " << cycle;
    Ticks(1);
    EXPECT_EQ(f.Edit1.Text(), "  9,  8,  7") << "cycle " << cycle;
    EXPECT_EQ(f.Label_temps.Caption(), "2.0 s");
  }
}

TEST_F(SamplingTest, SamplePointIsScaledAndRoundedToEven) {
  TForm1& f = StartSampling();
  desktop.SelectItem(f.ComboBox1, 1);  // 125 %
  desktop.MoveOverForm(f, 5, 5);
  struct Case {
    TPoint pointer, sample;
    const char* position;
  };
  for (const Case c : {Case{{10, 10}, {12, 12}, "X,Y :    10,   10"}, Case{{2, 6}, {2, 8}, "X,Y :     2,    6"}}) {
    desktop.Fill(clBlack);
    desktop.Paint(c.sample.X, c.sample.Y, RGB(200, 100, 50));
    TickAt(c.pointer.X, c.pointer.Y);
    EXPECT_EQ(f.Panel_s2.Caption(), "#C86432") << c.pointer.X << "," << c.pointer.Y;
    EXPECT_EQ(f.Label1.Caption(), c.position) << "the position shown is the pointer's own";
  }
}

TEST_F(SamplingTest, PointerOverTheWindowOnlyShowsWhereItIs) {
  TForm1& f = StartSampling();
  TickAt(1500, 700);
  Ticks(10);
  ASSERT_EQ(f.StableTicks, 10);
  const std::string swatchText = f.Panel_s1.Caption();

  const TPoint inside{f.Left() + 100, f.Top() + 100};
  TickAt(inside.X, inside.Y);
  EXPECT_EQ(f.Label1.Caption(), "X,Y : " + std::string("  ") + std::to_string(inside.X) + ",  " +
                                    std::to_string(inside.Y));
  EXPECT_EQ(f.Label_temps.Caption(), "--- s");
  Ticks(5);
  EXPECT_EQ(f.StableTicks, 10) << "the count is neither advanced nor reset";
  EXPECT_EQ(f.Panel_s1.Caption(), swatchText);

  TickAt(1500, 700);  // back at the resting spot: the count goes on
  EXPECT_EQ(f.StableTicks, 11);
  Ticks(10);
  EXPECT_EQ(f.Edit1.Text(), "");
  Ticks(1);
  EXPECT_EQ(f.Edit1.Text(), swatchText);
}

TEST_F(SamplingTest, OverTheWindowMeansInsideTheOuterBoundsLessTheMargins) {
  TForm1& f = StartSampling();
  const TPoint origin = f.Peer()->ClientOrigin();
  struct Case {
    int cx, cy;
    bool over;
  };
  const Case cases[] = {{-9, 0, true},   {-10, 0, false}, {f.Width() - 11, 0, true}, {f.Width() - 10, 0, false},
                        {0, -29, true},  {0, -30, false}, {0, f.Height() - 31, true}, {0, f.Height() - 30, false}};
  for (const Case& c : cases) {
    TickAt(origin.X + c.cx, origin.Y + c.cy);
    EXPECT_EQ(f.Label_temps.Caption() == "--- s", c.over) << c.cx << "," << c.cy;
  }
}

TEST_F(SamplingTest, AnUnreadablePixelShowsAsWhite) {
  TForm1& f = StartSampling();
  desktop.SelectItem(f.ComboBox1, 4);  // 200 %: the sample point leaves the screen
  desktop.MoveOverForm(f, 5, 5);
  const int readsBefore = desktop.PixelReads();
  TickAt(1500, 900);
  EXPECT_EQ(desktop.PixelReads(), readsBefore + 1);
  EXPECT_EQ(f.Panel_s1.Caption(), "255,255,255");
  EXPECT_EQ(f.Panel_s2.Caption(), "#FFFFFF");
  EXPECT_EQ(f.Panel4.Color(), RGB(255, 255, 255));
  EXPECT_EQ(desktop.OpenDeviceContexts(), 0) << "the screen context is always released";
}

TEST_F(SamplingTest, AScreenChangeUnderARestingPointerDoesNotShow) {
  TForm1& f = StartSampling();
  desktop.Paint(1500, 700, RGB(10, 20, 30));
  TickAt(1500, 700);
  desktop.Paint(1500, 700, RGB(200, 200, 200));
  Ticks(5);
  EXPECT_EQ(f.Panel_s1.Caption(), " 10, 20, 30");
  EXPECT_EQ(f.Panel4.Color(), RGB(10, 20, 30));
  Ticks(17);
  EXPECT_EQ(f.Edit1.Text(), " 10, 20, 30") << "the capture copies the colour read on arrival";
  EXPECT_EQ(f.Panel2.Color(), RGB(10, 20, 30));
}

TEST_F(SamplingTest, UnreadablePointerReportsOncePerEpisode) {
  TForm1& f = StartSampling();
  TickAt(1500, 700);
  const std::string before = f.Label1.Caption();

  desktop.SetPointerReadable(false);
  std::size_t boxesWhileOpen = 0;
  desktop.OnMessageBox = [&](const headless::MessageBoxRecord&) {
    // The box is modal but the message loop, and so the timer, goes on: failing ticks, a good
    // one, and failing ones again, all while the first box still waits for its OK.
    if (desktop.MessageBoxes().size() > 1) return;  // a faulty second box: just close it
    desktop.Advance(300);
    desktop.SetPointerReadable(true);
    desktop.Advance(100);
    desktop.SetPointerReadable(false);
    desktop.Advance(300);
    boxesWhileOpen = desktop.MessageBoxes().size();
  };
  Ticks(1);
  ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
  EXPECT_EQ(boxesWhileOpen, 1u) << "no second box over the first";
  const headless::MessageBoxRecord& box = desktop.MessageBoxes()[0];
  EXPECT_EQ(box.Caption, "Tambrel");
  EXPECT_EQ(box.Icon, BoxIcon::Stop);
  EXPECT_EQ(box.Text, "Erreur Win32.  Code : 5.\nAccès refusé.");
  Ticks(20);
  EXPECT_EQ(desktop.MessageBoxes().size(), 1u) << "one box for the whole episode";
  EXPECT_EQ(f.Label1.Caption(), before);
  EXPECT_EQ(f.StableTicks, 1) << "only the one readable tick counted";

  desktop.SetPointerReadable(true);
  Ticks(1);
  desktop.SetPointerReadable(false);
  Ticks(3);
  EXPECT_EQ(desktop.MessageBoxes().size(), 2u) << "a new episode is reported again";
}

TEST_F(SamplingTest, AFailedSecondPointerReadSkipsTheTickSilently) {
  TForm1& f = StartSampling();
  TickAt(1500, 700);
  Ticks(3);
  desktop.ScriptPointerReads({true, false});
  Ticks(1);
  EXPECT_EQ(f.StableTicks, 3);
  EXPECT_TRUE(desktop.MessageBoxes().empty());

  // Over the window the position is left alone, but the countdown still shows it is paused.
  desktop.PlacePointer(f.Left() + 100, f.Top() + 100);
  desktop.ScriptPointerReads({true, false});
  Ticks(1);
  EXPECT_EQ(f.Label1.Caption(), "X,Y :  1500,  700");
  EXPECT_EQ(f.Label_temps.Caption(), "--- s");
}

// A pointer the backend knows to be out of its sight (on a monitor the desktop does not share) is
// no reading: nothing is shown or captured there, however long it rests, and no box comes, as
// the backend tells the user itself.
TEST_F(SamplingTest, APointerKnownToBeUnseenSkipsEveryTickSilently) {
  TForm1& f = StartSampling();
  desktop.Paint(1500, 700, RGB(1, 2, 3));
  TickAt(1500, 700);
  Ticks(5);
  const std::string label = f.Label1.Caption(), countdown = f.Label_temps.Caption();
  desktop.Paint(1600, 700, RGB(9, 8, 7));
  desktop.PlacePointer(1600, 700);
  desktop.SetPointerReadable(false, ERROR_POINTER_UNSEEN);
  Ticks(60);
  EXPECT_TRUE(desktop.MessageBoxes().empty());
  EXPECT_EQ(f.StableTicks, 5);
  EXPECT_EQ(f.Label1.Caption(), label);
  EXPECT_EQ(f.Label_temps.Caption(), countdown);
  EXPECT_EQ(f.Panel_s2.Caption(), "#010203");
  EXPECT_EQ(f.Edit1.Text(), "") << "nothing captured";

  // Seen again, the pointer samples where it now is.
  desktop.SetPointerReadable(true);
  Ticks(1);
  EXPECT_EQ(f.Label1.Caption(), "X,Y :  1600,  700");
  EXPECT_EQ(f.Panel_s2.Caption(), "#090807");
  EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(SamplingTest, TheUsersDecimalSeparatorShowsInTheTexts) {
  desktop.SetDecimalSeparator(",");
  TForm1& f = StartSampling();
  EXPECT_EQ(f.Label3.Caption(), "toute valeur STABLE durant 2,0 secondes est récupérée");
  TickAt(1500, 700);
  Ticks(5);
  EXPECT_EQ(f.Label_temps.Caption(), "1,5 s");
}

TEST_F(SamplingTest, NoSamplingWhileTheTimerIsOff) {
  TForm1& f = Start();  // the load leaves the focus in Edit1: sampling is off
  ASSERT_FALSE(f.Timer1.Enabled());
  desktop.PlacePointer(1500, 700);
  Ticks(30);
  EXPECT_EQ(desktop.PixelReads(), 0);
  EXPECT_EQ(f.Label1.Caption(), "X Y");
}

TEST_F(ProgramTest, PauseAndResumeHandlers) {
  TForm1& f = Start();
  struct Case {
    const char* event;
    std::function<void()> act;
    bool enabledAfter;
  };
  const Case cases[] = {
      {"pointer over the window", [&] { desktop.MoveOverForm(f, 5, 5); }, true},
      {"Edit1 mouse down", [&] { desktop.MouseDown(f.Edit1); }, false},
      {"button up over the window", [&] { desktop.ReleaseOverForm(f, 5, 5); }, true},
      {"Edit2 gains focus", [&] { desktop.Focus(f.Edit2); }, false},
      {"Panel3 click", [&] { desktop.Click(f.Panel3); }, true},
      {"Edit2 mouse down", [&] { desktop.MouseDown(f.Edit2); }, false},
      {"Edit2 loses focus to Edit3", [&] { desktop.Focus(f.Edit3); }, true},
      {"Edit1 gains focus", [&] { desktop.Focus(f.Edit1); }, false},
      {"Edit1 loses focus", [&] { desktop.Focus(f.Edit3); }, true},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(f.Timer1.Enabled(), c.enabledAfter) << c.event;
  }
}

TEST_F(ProgramTest, FocusingTheFieldsChangesTheirText) {
  TForm1& f = Start();
  f.Edit1.SetText("1,2,3");
  f.Edit2.SetText("#010203");
  desktop.Focus(f.Edit2);
  EXPECT_EQ(f.Edit2.Text(), "#");
  EXPECT_EQ(f.Edit1.Text(), "1,2,3");
  desktop.Focus(f.Edit1);
  EXPECT_EQ(f.Edit1.Text(), "");
  f.Edit1.SetText("4,5,6");
  desktop.Click(f.Edit1);  // a click into the field that has the focus only pauses sampling
  EXPECT_EQ(f.Edit1.Text(), "4,5,6");
}

TEST_F(ProgramTest, ApplyDelayRewritesTheSentence) {
  TForm1& f = Start();
  struct Case {
    const char* ms;
    double seconds;
    const char* label3;
  };
  const Case cases[] = {
      {"2000", 2.0, "toute valeur STABLE durant 2.0 secondes est récupérée"},
      {"1500", 1.5, "toute valeur STABLE durant 1.5 seconde est récupérée"},
      {"1250", 1.25, "toute valeur STABLE durant 1.3 seconde est récupérée"},
      {"1999", 1.999, "toute valeur STABLE durant 2.0 seconde est récupérée"},
      {"0", 0.0, "toute valeur STABLE durant 0.0 seconde est récupérée"},
      {"12345", 12.345, "toute valeur STABLE durant 12.3 secondes est récupérée"},
      {" 2e3 ", 2.0, "toute valeur STABLE durant 2.0 secondes est récupérée"},
  };
  for (const Case& c : cases) {
    f.ApplyDelay(c.ms);
    EXPECT_DOUBLE_EQ(f.DelaySeconds, c.seconds) << c.ms;
    EXPECT_EQ(f.Label3.Caption(), c.label3) << c.ms;
    EXPECT_EQ(f.Label4.Caption(), "à vous de décider de la copier  ( RVB ou hexadécimale )");
  }
  EXPECT_THROW(f.ApplyDelay("abc"), EConvertError);
  EXPECT_DOUBLE_EQ(f.DelaySeconds, 2.0) << "a bad delay changes nothing";
}

TEST_F(SamplingTest, ADelayOfZeroCapturesAfterFortyTicksAndShowsZero) {
  TForm1& f = StartSampling();
  f.ApplyDelay("0");
  TickAt(1500, 700);
  EXPECT_EQ(f.Label_temps.Caption(), "0.0 s");
  Ticks(41);
  EXPECT_EQ(f.Edit1.Text(), "");
  Ticks(1);
  EXPECT_EQ(f.Edit1.Text(), "  0,  0,  0");
  EXPECT_EQ(f.Label_temps.Caption(), "0.0 s");
}

// The threshold saturates at 2^31 − 1 ticks instead of wrapping to a negative count that would
// capture at once.
TEST_F(SamplingTest, AHugeDelayNeverCapturesAndCountsDownSlowly) {
  TForm1& f = StartSampling();
  f.ApplyDelay("999999999999999");
  TickAt(1500, 700);
  Ticks(100);
  EXPECT_EQ(f.Edit1.Text(), "");
  EXPECT_EQ(f.StableTicks, 100);
  EXPECT_EQ(f.Label_temps.Caption(), "999999953433.9 s");
}
