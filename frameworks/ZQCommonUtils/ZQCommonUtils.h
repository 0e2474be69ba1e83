// ZQCommonUtils — the framework's entry: the application hands it its product information and main window
// once at start-up (`initWithCommAppInfo`) and again whenever the language changes (`setAppInfo`). The
// record is kept for the framework's own use (log lines, the update and feedback stand-ins). Main thread.
#pragma once

#include "frameworks/ZQCommonUtils/CommAppInfo.h"

#include <QPointer>
#include <QWidget>

class ZQCommonUtils {
public:
    static void initWithCommAppInfo(const CommAppInfo& info, QWidget* parentWindow);
    static void setAppInfo(const CommAppInfo& info);

    static CommAppInfo appInfo();
    // The window handed over at start-up; null before, or once it is gone.
    static QWidget* parentWindow();
};
