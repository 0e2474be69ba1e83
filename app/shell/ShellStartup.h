// ShellStartup — what the program puts in place before its first window: the desktop's services (web
// addresses, the file manager, the file chooser), the power-off request through systemd-logind, and the media
// library the application kit records dropped files in. Called once by the start-up; tests install their own
// services and keep them.
#pragma once

namespace ShellStartup {

// The desktop's services, the platform's file chooser and the power-off request.
void installServices();
// The media library, unless one is set already.
void installMediaLibrary();

}  // namespace ShellStartup
