// ShellStartup — what the program puts in place before its first window: the desktop's services (web
// addresses, the file manager), the power-off request through systemd-logind, and the media library the
// application kit records dropped files in. Called once by main; tests install their own instead.
#pragma once

namespace ShellStartup {

void installServices();

}  // namespace ShellStartup
