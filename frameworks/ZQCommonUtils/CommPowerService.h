// CommPowerService — the service that asks the system to power off, behind which CommUtils keeps the real
// request. The service in use starts as a recording one that never powers anything off; the program
// installs LogindPowerService at start-up. Tests install their own. Main thread only.
#pragma once

#include "platform/core/Error.h"

#include <memory>

class CommPowerService {
public:
    virtual ~CommPowerService() = default;
    // Asks the system to shut down; a null error when the request was accepted.
    virtual core::Error powerOff() = 0;

    // The service in use; never null.
    static CommPowerService& instance();
    // Replaces it; null restores the recording service.
    static void install(std::unique_ptr<CommPowerService> service);
};

// Powers nothing off; counts the requests and logs them.
class RecordingPowerService : public CommPowerService {
public:
    core::Error powerOff() override;
    int powerOffRequests = 0;
};
