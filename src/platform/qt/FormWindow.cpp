#include "platform/qt/FormWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/Application.h"
#include "platform/qt/Appearance.h"
#include "platform/qt/QtToolkit.h"

namespace platform::qt {

namespace {

// A sizeable frame whose title bar holds only the system menu and the close button.
constexpr Qt::WindowFlags kFormFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

class FormWindow::TopLevel final : public QScrollArea {
 public:
  explicit TopLevel(FormWindow& owner) : owner_(owner) {
    setWindowFlags(kFormFlags);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // A click on the window's own surface leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        owner_.Activated();
        break;
      case QEvent::WindowDeactivate:
        owner_.form_.Deactivated();
        break;
      case QEvent::WindowStateChange:
        owner_.StateChanged();
        break;
      default:
        break;
    }
    return QScrollArea::event(event);
  }
  // The window itself received the focus (from the window manager, or back from a dialog).
  void focusInEvent(QFocusEvent* event) override {
    QScrollArea::focusInEvent(event);
    owner_.form_.RestoreFocus();
  }
  void moveEvent(QMoveEvent* event) override {
    QScrollArea::moveEvent(event);
    owner_.GeometryChanged();
    owner_.PointerResting();
  }
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    owner_.GeometryChanged();
  }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    owner_.form_.Closing();
  }

 private:
  FormWindow& owner_;
};

// The pointer over the window's own surface, not over one of its controls, in client terms.
class FormWindow::ControlSurface final : public QWidget {
 public:
  explicit ControlSurface(FormWindow& owner) : owner_(owner) {
    setMouseTracking(true);
    setAutoFillBackground(true);
  }

  // The form's pointer move, at a point of the surface.
  void PointerAt(QPointF position) {
    if (const auto client = Client(position)) owner_.form_.MouseMove(client->x(), client->y());
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override { PointerAt(event->position()); }
  // A window that appears under a resting pointer is told so by an enter event alone, where
  // Windows sends it a pointer move.
  void enterEvent(QEnterEvent* event) override { PointerAt(event->position()); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (const auto client = Client(event->position())) owner_.form_.MouseUp(client->x(), client->y());
  }

 private:
  std::optional<QPoint> Client(QPointF position) const {
    const QPoint at = position.toPoint();
    if (childAt(at)) return std::nullopt;
    return mapToParent(at);
  }
  FormWindow& owner_;
};

// Tab and Shift+Tab anywhere in the window go to the form, which chooses the next tab stop;
// Qt's own focus chain never runs.
class FormWindow::TabKeys final : public QObject {
 public:
  explicit TabKeys(FormWindow& owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (static_cast<QWidget*>(watched)->window() != owner_.window_.get()) return false;
    owner_.form_.TabPressed(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
    return true;
  }

 private:
  FormWindow& owner_;
};

// The window manager's close request while a dialog or message box of the program is open. Qt
// drops it, the window being blocked; Windows delivers it to the owner all the same, which saves
// and ends the program, box and all. So does this window.
class FormWindow::BlockedClose final : public QAbstractNativeEventFilter {
 public:
  explicit BlockedClose(FormWindow& owner) : owner_(owner) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_client_message_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE || event->format != 32) return false;
    const QWindow* native = owner_.window_->windowHandle();
    if (!QApplication::activeModalWidget() || !native || event->window != native->winId()) return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    static const xcb_atom_t protocols = Atom(x11->connection(), "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = Atom(x11->connection(), "WM_DELETE_WINDOW");
    if (event->type != protocols || event->data.data32[0] != deleteWindow) return false;
    // A close from code is not blocked; the program's end leaves the box's loop too.
    owner_.window_->close();
    return true;
  }

 private:
  FormWindow& owner_;
};

void FormWindow::InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      if (auto* window = dynamic_cast<TopLevel*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
      return nullptr;
    });
    return true;
  }();
  (void)installed;
}

FormWindow::FormWindow(QtToolkit& toolkit, TForm& form)
    : toolkit_(toolkit),
      form_(form),
      window_(std::make_unique<TopLevel>(*this)),
      surface_(new ControlSurface(*this)),
      tabKeys_(std::make_unique<TabKeys>(*this)),
      blockedClose_(std::make_unique<BlockedClose>(*this)) {
  window_->setObjectName(QString::fromStdString(form_.Name()));
  window_->setWidget(surface_);
  window_->setWindowTitle(QString::fromStdString(form_.Caption()));
  // What taskbars and window lists name the window by (_NET_WM_ICON_NAME): the application's
  // title, as on the Windows taskbar button.
  window_->setWindowIconText(QString::fromStdString(form_.Application().Title()));
  RepaintBackground();
  ApplyBounds();
  qApp->installEventFilter(tabKeys_.get());
  qApp->installNativeEventFilter(blockedClose_.get());
}

// The window manager activates the window after X11 has mapped it, and so after the enter event
// of a window that appears under the pointer; the first activation's settings load then pauses
// sampling. Windows activates a window as it shows it, and the pointer move comes after: so it
// does here.
void FormWindow::Activated() {
  const bool first = !activated_;
  activated_ = true;
  // The fixed size that sway's map asked (Update) ends here.
  if (first && window_->minimumSize() == window_->maximumSize()) {
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  form_.Activated();
  if (first) PointerResting();
}

// Windows tells a window that appears or moves under a resting pointer with a pointer move. X11
// tells one that appears with an enter event alone, and one that moves with nothing at all: sway
// places a new window, a title bar lower, only after its first activation, which then found the
// pointer on a control that it is no longer over.
void FormWindow::PointerResting() {
  if (surface_->underMouse()) surface_->PointerAt(surface_->mapFromGlobal(QCursor::pos()));
}

FormWindow::~FormWindow() {
  toolkit_.FormGone(*this);
  qApp->removeEventFilter(tabKeys_.get());
  qApp->removeNativeEventFilter(blockedClose_.get());
}

QWidget* FormWindow::Window() const { return window_.get(); }

QWidget* FormWindow::Surface() const { return surface_; }

QColor FormWindow::Background() const { return NativeColor(form_.Application(), form_.Color()); }

void FormWindow::Update(Property property) {
  switch (property) {
    case Property::Text:
      window_->setWindowTitle(QString::fromStdString(form_.Caption()));
      break;
    case Property::Bounds:
      ApplyBounds();
      break;
    case Property::Color:
      RepaintBackground();
      break;
    case Property::Visible:
      if (form_.Visible() && !window_->windowHandle()) {
        AskFrame();
        // sway tiles every window it maps but dialogs and those of a fixed size, and decides so
        // once, at the map: the window is of a fixed size until then, and sizeable again after.
        if (qEnvironmentVariableIsSet("SWAYSOCK")) window_->setFixedSize(window_->size());
      }
      window_->setVisible(form_.Visible());
      break;
    default:  // each control has its own copy of the form's font; the rest are controls' only
      break;
  }
}

bool FormWindow::Topmost() { return window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// Changing the flags through the widget would hide the window and map it again: the native
// window is told directly, and the widget only records the new flags.
void FormWindow::SetTopmost(bool topmost) {
  Qt::WindowFlags flags = window_->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
  window_->overrideWindowFlags(flags);
  if (QWindow* native = window_->windowHandle()) native->setFlags(flags);
}

TPoint FormWindow::ClientOrigin() {
  const QPoint origin = window_->viewport()->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y()};
}

TSize FormWindow::ClientSize() {
  const QSize size = window_->viewport()->size();
  return {size.width(), size.height()};
}

void FormWindow::ScrollExtentChanged() {
  const TSize extent = form_.ScrollExtent();
  surface_->setMinimumSize(extent.Width, extent.Height);
}

void FormWindow::SetFocus() {
  if (!window_->hasFocus()) window_->setFocus(Qt::OtherFocusReason);
}

void FormWindow::Close() { window_->close(); }

void FormWindow::MoveTo(int left, int top) {
  form_.BoundsChangedNatively(left, top, form_.Width(), form_.Height());
  ApplyBounds();
}

void FormWindow::Resize(int width, int height) {
  form_.BoundsChangedNatively(form_.Left(), form_.Top(), width, height);
  ApplyBounds();
}

// The window manager draws its frame in the screen's pixels, whatever the desktop's scale: at
// 200 % openbox's title bar is 32 pixels high, 16 of the program's. Windows draws it at the scale,
// and the form's layout counts on a frame of its usual size: the pointer that the start puts at
// the screen's centre lies on the window's own surface only below a title bar of about 20 to 40
// of the program's pixels. So the form's outer bounds hold the frame at one of the program's
// pixels for each of the screen's, and the window manager's smaller frame sits inside them.
QMargins FormWindow::Frame() const {
  const QWindow* native = window_->windowHandle();
  const qreal scale = native ? native->devicePixelRatio() : 1;
  return {qRound(frame_.left() * scale), qRound(frame_.top() * scale), qRound(frame_.right() * scale),
          qRound(frame_.bottom() * scale)};
}

// The frame that the window manager will draw, asked of it before the window is first mapped
// (_NET_REQUEST_FRAME_EXTENTS), so that the first placement counts it already. Moved once mapped,
// the window would race the window manager's own placing of it: openbox drops a move that comes
// while it still places a new window, and its report of where it put the window can come after
// the move, which the form would then take for the user's.
void FormWindow::AskFrame() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // The offscreen platform of the tests answers with no connection.
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const xcb_window_t window = window_->winId();  // made now, not mapped
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  static const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  static const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  static const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
  const auto property = [connection](xcb_window_t of, xcb_atom_t name, xcb_atom_t type, std::uint32_t length) {
    return std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, of, name, type, 0, length), nullptr),
        &std::free);
  };
  const auto offered = property(root, supported, XCB_ATOM_ATOM, 1024);
  if (!offered || offered->format != 32) return;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(offered.get()));
  const auto* end = atoms + xcb_get_property_value_length(offered.get()) / 4;
  if (std::find(atoms, end, request) == end) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  // The window manager answers at once, in the property; a busy one gets a tenth of a second.
  const qreal scale = window_->windowHandle()->devicePixelRatio();
  for (int wait = 0; wait < 100; ++wait) {
    const auto answer = property(window, extents, XCB_ATOM_CARDINAL, 4);
    if (answer && answer->format == 32 && xcb_get_property_value_length(answer.get()) == 16) {
      const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
      // left, right, top, bottom, in the screen's pixels; Qt's margins are the program's
      frame_ = QMargins(qRound(sides[0] / scale), qRound(sides[2] / scale), qRound(sides[1] / scale),
                        qRound(sides[3] / scale));
      ApplyBounds();
      return;
    }
    ::usleep(1000);
  }
}

// The position is the frame's, which Qt places itself; the size Qt sets is the client area's.
// Until Qt knows the frame, that is until the window is mapped, the position it places is the
// client area's.
void FormWindow::ApplyBounds() {
  const QMargins frame = Frame();
  const QWindow* native = window_->windowHandle();
  const QMargins placed = native ? native->frameMargins() : QMargins();
  window_->move(form_.Left() + frame.left() - placed.left(), form_.Top() + frame.top() - placed.top());
  window_->resize(std::max(1, form_.Width() - frame.left() - frame.right()),
                  std::max(1, form_.Height() - frame.top() - frame.bottom()));
}

bool FormWindow::Zoomed() const { return window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }

// Maximised or full screen, the window is the window manager's to place, with a frame of its
// choosing (openbox drops the side borders); restored, it goes back to the bounds it had before,
// as the window manager puts it back.
void FormWindow::StateChanged() {
  form_.MinimizedNatively(window_->isMinimized());
  if (Zoomed() && !restoreBounds_) {
    restoreBounds_ = QRect(form_.Left(), form_.Top(), form_.Width(), form_.Height());
    restoreFrame_ = frame_;
    zoomedFrame_.reset();
  } else if (!Zoomed() && restoreBounds_) {
    form_.BoundsChangedNatively(restoreBounds_->x(), restoreBounds_->y(), restoreBounds_->width(),
                                restoreBounds_->height());
    restoreBounds_.reset();
    // openbox moves the restored window back before it sets the frame it draws again, and Qt
    // reads the frame apart from the window's place: a frame that Qt holds now and that is not
    // the one from before is the maximised window's.
    const QWindow* native = window_->windowHandle();
    if (native && native->frameMargins() != restoreFrame_) zoomedFrame_ = native->frameMargins();
  }
}

// A minimised window keeps the bounds it will be restored to.
void FormWindow::GeometryChanged() {
  const QWindow* native = window_->windowHandle();
  if (!native || !window_->isVisible()) return;
  // Qt learns the frame a moment after the window is mapped; until then, its geometry is the
  // client area's alone, and says nothing of the outer bounds when the frame was known before.
  if (native->frameMargins().isNull() && !frame_.isNull()) return;
  // Until Qt learns the restored window's frame, a report pairs the window's own place with the
  // maximised window's frame (openbox's has no side borders): its outer bounds would be a border
  // off, taken for the user's move, and the new frame would then place the window there.
  if (zoomedFrame_) {
    if (native->frameMargins() == *zoomedFrame_) return;
    zoomedFrame_.reset();
  }
  if (native->frameMargins() != frame_) {
    frame_ = native->frameMargins();
    // Placing a maximised window would also end its maximised state, in Qt's eyes alone.
    if (!Zoomed()) {
      ApplyBounds();
      return;
    }
  }
  if (window_->isMinimized()) return;
  // The window's own frame, not the widget's copy of it: the widget learns the frame's margins
  // only at its next move, and KWin can size the window before it moves it under the frame.
  const QRect outer = native->frameGeometry().marginsAdded(Frame() - frame_);
  form_.BoundsChangedNatively(outer.x(), outer.y(), outer.width(), outer.height());
}

void FormWindow::RepaintBackground() {
  QPalette palette = surface_->palette();
  palette.setColor(QPalette::Window, Background());
  surface_->setPalette(palette);
}

}  // namespace platform::qt
