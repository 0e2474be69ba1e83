/*
 * Keeps one record and one window for the whole process; setAppInfo replaces the record and leaves
 * the window as it was.
 */
#include "frameworks/ZQCommonUtils/ZQCommonUtils.h"

#include "frameworks/ZQCommonUtils/CommLog.h"

namespace {

struct State {
    CommAppInfo info;
    // QPointer turns null when the window is destroyed, so parentWindow() never answers a dangling
    // pointer.
    QPointer<QWidget> window;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void ZQCommonUtils::initWithCommAppInfo(const CommAppInfo& info, QWidget* parentWindow) {
    state().info = info;
    state().window = parentWindow;
    CommLog::I(QStringLiteral("start %1 %2 (%3, %4)").arg(info.identify, info.version, info.appType, info.langName));
}

void ZQCommonUtils::setAppInfo(const CommAppInfo& info) { state().info = info; }

CommAppInfo ZQCommonUtils::appInfo() { return state().info; }

QWidget* ZQCommonUtils::parentWindow() { return state().window; }
