// LogindPowerService — asks systemd-logind over the system D-Bus to power the computer off
// (org.freedesktop.login1.Manager.PowerOff, interactive so that the user may be asked to authorise it).
// No shell, no program is run. Installed by the program at start-up; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/CommPowerService.h"

class LogindPowerService : public CommPowerService {
public:
    core::Error powerOff() override;
};
