// CommUtils — folder and file helpers of the utilities framework, and the system shut-down request
// (`SendAppleEventToSystemProcess` with the event code "shut"), which goes through CommPowerService.
// Main thread only for the shut-down request; the file helpers may be called from any thread.
#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QtGlobal>

class CommUtils {
public:
    // The four-character code 'shut': asks the system to shut down.
    static constexpr quint32 kEventShutDown = 0x73687574u;

    // Makes the folder with the folders above it; answers whether it exists afterwards.
    static bool CreateDirectoryAtPath(const QString& path);
    // Whether anything exists at the path.
    static bool FileExist(const QString& path);
    // Sends a system event; only kEventShutDown is known, any other code is refused with an error.
    static core::Error SendAppleEventToSystemProcess(quint32 eventCode);
};
