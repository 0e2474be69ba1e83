/*
 * Answers whether windows are composited on screen, and gives X11 windows their screen's default
 * colormap. A pinned answer goes before the real test; on platforms other than X11 that test says
 * yes, and on X11 it looks for an owner of the screen's compositor selection. followScreenColormap
 * installs one event filter on the application, which passes top-level widgets to
 * useScreenColormap when they are shown.
 */
#include "frameworks/ZQCustomUI/ScreenCompositing.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Empty means that nothing is pinned; setOverride with nullopt brings the real test back.
std::optional<bool>& pinnedAnswer() {
    static std::optional<bool> answer;
    return answer;
}

// XCB allocates its replies with malloc, so they must go to free and not to delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The screen number of the display name the program connected to (":0.1" is screen 1), within the roots
// the server has.
int screenNumber(xcb_connection_t* connection) {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    const QByteArray name = qgetenv("DISPLAY");
    // 0 means that the name could not be parsed; a null name makes XCB read DISPLAY itself.
    if (xcb_parse_display(name.isEmpty() ? nullptr : name.constData(), &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    const int roots = xcb_setup_roots_length(xcb_get_setup(connection));
    // Screen 3 on a server with one root falls back to 0.
    return screen >= 0 && screen < roots ? screen : 0;
}

bool x11SelectionHasOwner(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection)) return false;
    // A compositing manager owns a selection named after its screen: "_NET_WM_CM_S1" for screen 1.
    const QByteArray atomName = "_NET_WM_CM_S" + QByteArray::number(screenNumber(connection));
    // Only if it exists: a selection that no compositor ever claimed has no atom, and none is made here.
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, uint16_t(atomName.size()), atomName.constData());
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

namespace ScreenCompositing {

bool composites() {
    if (pinnedAnswer()) return *pinnedAnswer();
    return windowSystemComposites();
}

bool windowSystemComposites() {
    if (!qGuiApp) return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11SelectionHasOwner(x11->connection());
}

void setOverride(std::optional<bool> answer) {
    pinnedAnswer() = answer;
}

void useScreenColormap(QWidget* window) {
    // winId() below would create a native window for a widget that has none, so such a widget is
    // turned away first.
    if (!qGuiApp || !window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes) return;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
        const xcb_screen_t* screen = it.data;
        // A colormap has to match the window's visual, or the server refuses it with BadMatch; a
        // window with a visual of its own, such as one with an alpha channel, therefore keeps its
        // colormap.
        if (screen->root_visual != attributes->visual) continue;
        if (attributes->colormap == screen->default_colormap) return;
        const uint32_t colormap = screen->default_colormap;
        xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
        // XCB buffers requests, so without the flush the change could wait.
        xcb_flush(connection);
        return;
    }
}

void followScreenColormap() {
    static bool installed = false;
    // Without an application the flag stays false, so a later call can still install the filter.
    if (installed || !qApp) return;
    installed = true;
    class Follower : public QObject {
      public:
        using QObject::QObject;

      protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->isWindow()) useScreenColormap(widget);
            }
            // The filter only watches: false lets the event go on to the widget.
            return false;
        }
    };
    // The application owns the filter and deletes it.
    qApp->installEventFilter(new Follower(qApp));
}

}  // namespace ScreenCompositing
