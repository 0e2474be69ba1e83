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

namespace ScreenCompositing {

// The override when one is set, otherwise the window system's answer.
bool composites();
// The window system's own answer: on X11 whether the `_NET_WM_CM_S<n>` selection of the program's
// screen has an owner; true on every other platform, false without an application object.
bool windowSystemComposites();
// Pins the answer of composites() (tests, or a user's choice); nullopt asks the window system again.
void setOverride(std::optional<bool> answer);

}  // namespace ScreenCompositing
