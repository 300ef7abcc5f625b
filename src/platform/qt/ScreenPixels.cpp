#include "platform/qt/ScreenPixels.h"

#include <bit>
#include <cstdlib>
#include <memory>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "platform/WinApi.h"

namespace platform::qt {

namespace {

xcb_connection_t* X11Connection() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// A channel of the pixel, from its mask, as 0 to 255.
unsigned Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint32_t top = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255u / top);
}

// The point as QCursor::pos maps the pointer: the screen under it keeps its top-left corner, and
// the distance from that corner shrinks by the screen's scale, rounded. Screens are told apart by
// their geometry in X's pixels, as Qt tells them apart.
QPoint LogicalPoint(QPoint physical) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return physical;
  const QScreen* under = primary;
  for (const QScreen* screen : primary->virtualSiblings()) {
    const QRect area = screen->geometry();
    if (QRect(area.topLeft(), area.size() * screen->devicePixelRatio()).contains(physical)) {
      under = screen;
      break;
    }
  }
  const QPoint origin = under->geometry().topLeft();
  return (physical - origin) * (qreal(1) / under->devicePixelRatio()) + origin;
}

}  // namespace

ScreenPixels::~ScreenPixels() {
  if (connection_) xcb_disconnect(connection_);
}

// Only beside Qt's own X connection (not on the offscreen platform), to the same display and on
// its default screen: Qt takes that screen's root window too.
bool ScreenPixels::Connect() {
  if (tried_) return connection_ != nullptr;
  tried_ = true;
  if (!X11Connection()) return false;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  auto roots = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
  const xcb_screen_t* screen = roots.rem ? roots.data : nullptr;
  if (screen) {
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
      if (format.data->depth == screen->root_depth) bitsPerPixel_ = format.data->bits_per_pixel;
    }
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
      for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
        if (visual.data->visual_id != screen->root_visual) continue;
        redMask_ = visual.data->red_mask;
        greenMask_ = visual.data->green_mask;
        blueMask_ = visual.data->blue_mask;
      }
    }
  }
  if (!screen || bitsPerPixel_ < 8 || bitsPerPixel_ > 32 || !redMask_) {
    xcb_disconnect(connection);
    return false;
  }
  connection_ = connection;
  root_ = screen->root;
  lsbFirst_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  return true;
}

void ScreenPixels::QueryPointer(TPoint& logical, bool& overWindow) {
  QPoint physical;
  bool read = false;
  overWindow = true;
  if (Connect()) {
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr), &std::free);
    // On another X screen the pointer has no place on this one: Qt's answer then, as below.
    read = reply && reply->same_screen;
    if (read) {
      physical = {reply->root_x, reply->root_y};
      overWindow = reply->child != XCB_NONE;
    }
  }
  const QPoint position = read ? LogicalPoint(physical) : QCursor::pos();
  logical = {position.x(), position.y()};
}

bool ScreenPixels::ReadPointer(TPoint& logical) {
  bool overWindow;
  QueryPointer(logical, overWindow);
  return true;
}

bool ScreenPixels::ReadPointerOverWindow(TPoint& logical) {
  bool overWindow;
  QueryPointer(logical, overWindow);
  return overWindow;
}

TColor ScreenPixels::Read(int x, int y) {
  // Beyond the root window the server answers with an error, taken here rather than left for
  // Qt to report as a warning.
  if (!Connect() || x < 0 || y < 0 || x > 0x7FFF || y > 0x7FFF) return CLR_INVALID;
  const TColor colour = ReadWindow(root_, x, y);
  return colour != CLR_INVALID ? colour : ReadWindowAt(x, y);
}

// Rootless XWayland refuses the root window's pixels, but gives each X11 window its own: the
// topmost one at the point, in its own coordinates. What the desktop draws over it is not seen.
TColor ScreenPixels::ReadWindowAt(int x, int y) {
  const auto at = [this, x, y](std::uint32_t window) {
    return std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)>(
        xcb_translate_coordinates_reply(
            connection_,
            xcb_translate_coordinates(connection_, root_, window, static_cast<std::int16_t>(x),
                                      static_cast<std::int16_t>(y)),
            nullptr),
        &std::free);
  };
  const auto top = at(root_);
  if (!top || top->child == XCB_NONE) return CLR_INVALID;
  const auto inside = at(top->child);
  return inside ? ReadWindow(top->child, inside->dst_x, inside->dst_y) : CLR_INVALID;
}

TColor ScreenPixels::ReadWindow(std::uint32_t window, int x, int y) {
  const xcb_get_image_cookie_t cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                      1, 1, ~0u);
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
      xcb_get_image_reply(connection_, cookie, &error), &std::free);
  std::free(error);
  if (!reply) return CLR_INVALID;
  const std::uint8_t* data = xcb_get_image_data(reply.get());
  const int bytes = (bitsPerPixel_ + 7) / 8;
  if (xcb_get_image_data_length(reply.get()) < bytes) return CLR_INVALID;
  std::uint32_t pixel = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = data[i];
    pixel |= lsbFirst_ ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
  }
  return Channel(pixel, redMask_) | Channel(pixel, greenMask_) << 8 | Channel(pixel, blueMask_) << 16;
}

std::vector<MonitorArea> XMonitors() {
  std::vector<MonitorArea> areas;
  xcb_connection_t* connection = X11Connection();
  const xcb_query_extension_reply_t* randr = connection ? xcb_get_extension_data(connection, &xcb_randr_id) : nullptr;
  if (!randr || !randr->present) return areas;
  const std::unique_ptr<xcb_randr_query_version_reply_t, decltype(&std::free)> version(
      xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr), &std::free);
  if (!version || (version->major_version == 1 && version->minor_version < 5)) return areas;
  // XWayland has a single X screen.
  const auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
  if (!roots.rem) return areas;
  const std::unique_ptr<xcb_randr_get_monitors_reply_t, decltype(&std::free)> monitors(
      xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, roots.data->root, 1), nullptr),
      &std::free);
  if (!monitors) return areas;
  for (auto monitor = xcb_randr_get_monitors_monitors_iterator(monitors.get()); monitor.rem;
       xcb_randr_monitor_info_next(&monitor)) {
    areas.push_back({monitor.data->x, monitor.data->y, monitor.data->width, monitor.data->height});
  }
  return areas;
}

void FlushDisplay() {
  if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
}

}  // namespace platform::qt
