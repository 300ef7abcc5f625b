#include <gtest/gtest.h>

#include "scenario/ProgramFixture.h"

TEST_F(ProgramTest, Smoke) {
  TForm1& f = Start();
  EXPECT_EQ(f.Caption(), "Form1");
}
