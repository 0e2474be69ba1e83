// CommUpdate — the update check. This build has no update service: both checks only note the request in
// the framework's log; nothing is downloaded or run. Main thread.
#pragma once

class CommUpdate {
public:
    static void checkSilent();
    static void check();
};
