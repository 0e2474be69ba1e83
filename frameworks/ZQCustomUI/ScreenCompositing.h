// ScreenCompositing — whether the window system blends see-through windows over what lies beneath them.
// On X11 it does only while a compositing manager owns the screen's `_NET_WM_CM_S<n>` selection: without
// one, a window with an alpha channel shows its colours unblended (a veil at 60 % white hides the whole
// window under it) or not at all. Wayland always composites, and so do Qt's own platforms (offscreen,
// eglfs, linuxfb), which blend in the backing store. Windows that would be see-through — the pop-up
// menus, the veil under a dialog — ask before they are made and draw themselves opaque when the answer is
// no. The answer is asked of the window system each time (one round trip), so a compositor started or
// stopped while the program runs is followed by the next window. Main thread only.
//
//   setAttribute(Qt::WA_TranslucentBackground, ScreenCompositing::composites());
#pragma once

#include <optional>

class QWidget;

namespace ScreenCompositing {

// The override when one is set, otherwise the window system's answer.
bool composites();
// The window system's own answer: on X11 whether the `_NET_WM_CM_S<n>` selection of the program's
// screen has an owner; true on every other platform, false without an application object.
bool windowSystemComposites();
// Pins the answer of composites() (tests, or a user's choice); nullopt asks the window system again.
void setOverride(std::optional<bool> answer);

// On X11, gives the window system's window of `window` (a shown top-level widget) the screen's own colour
// map when it uses the screen's own visual. Qt makes a colour map of its own for every window, which
// nothing installs without a window manager; tools that read the screen window by window (xwd -root, and
// any viewer that honours colour maps) then leave such windows out of their picture. A no-op elsewhere.
void useScreenColormap(QWidget* window);
// Does so for every top-level widget of the application as it is shown, from now on (installed once).
void followScreenColormap();

}  // namespace ScreenCompositing
