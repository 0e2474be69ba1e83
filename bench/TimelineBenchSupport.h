// What the timeline benchmarks share: timing a call, printing a figure as `name: value`, the median of
// runs, and the application they run in (settings and data in a fresh temporary home, the offscreen
// platform unless another is set, English texts).
#pragma once

#include "app/project/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchsupport {

inline double msOf(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

inline void line(const char* name, double value) {
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Lives for the whole benchmark; its home is removed at the end.
class TimelineBenchApp {
  public:
    TimelineBenchApp(int& argc, char** argv) : prepared_(prepare(home_)), app_(argc, argv) {
        AppSettings::SetAppLanguage(QStringLiteral("en"));
    }
    // A path in the temporary home, for the benchmark's inputs.
    QString filePath(const QString& name) const { return home_.filePath(name); }

  private:
    // Points the data and settings folders into `home`; runs before the application is made.
    static bool prepare(const QTemporaryDir& home) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    QTemporaryDir home_;
    bool prepared_;
    QApplication app_;
};

}  // namespace benchsupport
