// Folders of a benchmark run's own for the program it starts in its process: settings, data, caches and the
// runtime folder under `root`, set before the application object exists, so a run neither reads nor changes
// the user's own library, settings or lock. Each benchmark that uses it defines VT_BENCH_RESOURCE_DIR.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace benchsupport {

inline void pinProgramFolders(const QString& root) {
    for (const char* name : {"config", "data", "cache", "runtime", "home"}) QDir().mkpath(root + "/" + name);
    ::chmod(QFile::encodeName(root + "/runtime").constData(), S_IRWXU);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/runtime"));
    qputenv("HOME", QFile::encodeName(root + "/home"));
    qputenv("VT_AUDIO_SINK", "silent");
    if (qEnvironmentVariableIsEmpty("VT_RESOURCE_DIR")) qputenv("VT_RESOURCE_DIR", VT_BENCH_RESOURCE_DIR);
}

}  // namespace benchsupport
