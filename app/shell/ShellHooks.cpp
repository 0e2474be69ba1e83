/*
 * Binds each hook to its real call in one process-wide table, built on first use, whose members
 * callers run or replace.
 */
#include "app/shell/ShellHooks.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "frameworks/ZQCommonUtils/CommUpdate.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <unistd.h>

#include <cstdio>

namespace {

ShellHooks defaults() {
    ShellHooks hooks;
    hooks.exit = [](int code) { QCoreApplication::exit(code); };
    hooks.exitAtOnce = [](int code) {
        // _exit skips the stdio flush that exit would do, so buffered output would be lost without
        // this.
        std::fflush(nullptr);
        ::_exit(code);
    };
    hooks.checkSilent = [] { CommUpdate::checkSilent(); };
    hooks.startOpenGL = [] { ZQAVBuilder::initOpenGLDraw(); };
    hooks.stopOpenGL = [] { ZQAVBuilder::UninitOpenGLDraw(); };
    hooks.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return hooks;
}

}  // namespace

ShellHooks& ShellHooks::current() {
    static ShellHooks hooks = defaults();
    return hooks;
}

void ShellHooks::reset() {
    // Assigns into the same object, so references taken from current() stay valid.
    current() = defaults();
}
