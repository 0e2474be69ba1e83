// ShellHooks — the few places where the shell touches the process or the outside world directly: ending
// the process (through the main loop, or at once), the outside silent update check, the engine's OpenGL
// service and whether the desktop offers a tray. The program keeps the defaults; tests replace them to record
// what the shell asked without ending the test's own process or starting the GL engine. Main thread only.
#pragma once

#include <functional>

struct ShellHooks {
    // Ends the process's main loop with that exit code (default: QCoreApplication::exit).
    std::function<void(int)> exit;
    // Ends the process here with that exit code, without the teardown: no destructor or exit handler runs
    // (default: the standard streams flushed, then _exit).
    std::function<void(int)> exitAtOnce;
    // The outside framework's silent update check (default: CommUpdate::checkSilent).
    std::function<void()> checkSilent;
    // The engine's OpenGL service: started once after the main window shows, stopped at the end
    // (default: ZQAVBuilder::initOpenGLDraw, ZQAVBuilder::UninitOpenGLDraw).
    std::function<void()> startOpenGL;
    std::function<void()> stopOpenGL;
    // Whether a system tray is there to hide into (default: QSystemTrayIcon::isSystemTrayAvailable).
    std::function<bool()> trayAvailable;

    // The hooks in use.
    static ShellHooks& current();
    // Puts the defaults back.
    static void reset();
};
