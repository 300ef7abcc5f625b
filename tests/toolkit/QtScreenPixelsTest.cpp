// The sampling tick's reads on a real X display, at the scale factor this run was given
// (QT_SCALE_FACTOR): the pointer comes in the logical pixels QCursor::pos gives for every
// physical pixel, at the screen's corners and between them, on one screen or on two.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QCursor>

#include <xcb/xcb.h>

#include "TestApplication.h"
#include "platform/WinApi.h"
#include "platform/qt/ScreenPixels.h"

namespace {

using platform::CLR_INVALID;
using platform::TPoint;

class QtScreenPixelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs an X display";
    connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  }
  void TearDown() override { xcb_disconnect(connection); }

  // The pointer to physical pixel (x, y), once the server has done it.
  void Warp(int x, int y) {
    xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }

  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  platform::qt::ScreenPixels pixels;
};

TEST_F(QtScreenPixelsTest, PointerInQtsLogicalPixels) {
  const int width = 1280, height = 1024;  // the display the test runner starts
  // With two monitors (TAMBREL_TEST_MONITORS), the second starts at 640.
  const char* monitors = std::getenv("TAMBREL_TEST_MONITORS");
  ASSERT_EQ(QGuiApplication::screens().size(), monitors ? std::atoi(monitors) : 1);
  for (int y : {0, 1, 2, 3, 4, 5, 6, 7, 350, 351, 352, 353, height - 2, height - 1}) {
    for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 350, 351, 352, 353, 638, 639, 640, 641, 642, 643, 999, width - 2,
                  width - 1}) {
      Warp(x, y);
      TPoint got;
      ASSERT_TRUE(pixels.ReadPointer(got));
      const QPoint want = QCursor::pos();
      EXPECT_EQ(got.X, want.x()) << "physical " << x << ", " << y;
      EXPECT_EQ(got.Y, want.y()) << "physical " << x << ", " << y;
    }
  }
}

TEST_F(QtScreenPixelsTest, PixelsOffTheScreenAreUnreadable) {
  EXPECT_NE(pixels.Read(0, 0), CLR_INVALID);
  EXPECT_NE(pixels.Read(1279, 1023), CLR_INVALID);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {1280, 0}, {0, 1024}, {40000, 5}}) {
    EXPECT_EQ(pixels.Read(x, y), CLR_INVALID) << x << ", " << y;
  }
}

}  // namespace
