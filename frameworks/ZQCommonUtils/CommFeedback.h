// CommFeedback — the feedback form. This build has no feedback service: `submit` only notes the request in
// the framework's log. Main thread.
#pragma once

class CommFeedback {
public:
    static void submit();
};
