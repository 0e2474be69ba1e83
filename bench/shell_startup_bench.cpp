// Start-up of the program: from starting Morvella (under the display it is given, e.g. Xvfb) until its main
// window is shown with its panels, with an empty media library and with one of 1,000 records. Each run
// has folders of its own ("KFrameRatio" 0, so the main window comes first); the median of five runs is
// printed as `name: value` lines.
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReAudioEntity.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;

void makeFolders(const QString& root) {
    for (const char* folder : {"config/Morvella", "data", "runtime", "home", "cache"})
        QDir().mkpath(root + "/" + folder);
    ::chmod(QFile::encodeName(root + "/runtime").constData(), S_IRWXU);
    QFile settings(root + "/config/Morvella/Morvella.conf");
    if (settings.open(QIODevice::WriteOnly)) settings.write("[General]\nKFrameRatio=0\n");
}

QProcessEnvironment environmentFor(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("HOME", root + "/home");
    return env;
}

// Seconds from start until the main window is shown; negative when it never was.
double startUp(const QString& root) {
    QProcess program;
    program.setProcessEnvironment(environmentFor(root));
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(VT_MORVELLA_PROGRAM), {});
    QByteArray log;
    double seconds = -1;
    while (program.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        program.waitForReadyRead(20);
        log += program.readAllStandardError();
        if (log.contains("main window shown with its panels")) {
            seconds = double(timer.nsecsElapsed()) / 1e9;
            break;
        }
    }
    program.terminate();  // SIGTERM: the program saves and ends
    if (!program.waitForFinished(20000)) program.kill();
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void fillLibrary(int count) {
    ZQDatabaseUtil& db = ZQDatabaseUtil::instance();
    for (int i = 0; i < count; ++i) {
        auto audio = ZQReAudioEntity::create();
        audio->setFid(QString::number(1600000000000LL + i));
        audio->setFileName(QString("song %1.mp3").arg(i));
        audio->setFilePath(QString("/music/album %1/song %2.mp3").arg(i / 100).arg(i));
        audio->setFileSize(" 3.2 MB");
        audio->setDuration("00:03:20");
        audio->setAudioFormat("mp3");
        db.insertResource(audio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty");
    const QString full = dir.filePath("full");
    makeFolders(empty);
    makeFolders(full);
    // This process's library is the one the "full" runs read.
    const QProcessEnvironment env = environmentFor(full);
    for (const QString& key : env.keys()) qputenv(key.toUtf8(), env.value(key).toUtf8());
    QGuiApplication app(argc, argv);
    fillLibrary(1000);

    for (const auto& [name, root] : {std::pair{"shell_startup_empty_library_seconds", empty},
                                     std::pair{"shell_startup_1000_entries_seconds", full}}) {
        std::vector<double> runs;
        for (int i = 0; i < kRuns; ++i) {
            const double seconds = startUp(root);
            if (seconds < 0) {
                std::fprintf(stderr, "%s: the main window never showed\n", name);
                return 1;
            }
            runs.push_back(seconds);
        }
        std::printf("%s: %.3f\n", name, median(runs));
    }
    return 0;
}
