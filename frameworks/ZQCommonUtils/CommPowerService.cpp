/*
 * Keeps the service in use in a function-local static, built as a recording one on first use.
 * Installing another destroys the previous object, so a reference obtained from instance() must
 * not be kept across install().
 */
#include "frameworks/ZQCommonUtils/CommPowerService.h"

#include "platform/core/SystemLog.h"

namespace {

std::unique_ptr<CommPowerService>& current() {
    static std::unique_ptr<CommPowerService> service = std::make_unique<RecordingPowerService>();
    return service;
}

}  // namespace

CommPowerService& CommPowerService::instance() { return *current(); }

void CommPowerService::install(std::unique_ptr<CommPowerService> service) {
    current() = service ? std::move(service) : std::make_unique<RecordingPowerService>();
}

core::Error RecordingPowerService::powerOff() {
    ++powerOffRequests;
    core::SystemLog::info(QStringLiteral("power off requested (not sent: no power service installed)"));
    return {};
}
