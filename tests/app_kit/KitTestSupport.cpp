/*
 * Gives each test its own world: settings file, user folders and resource folder are redirected
 * below the fixture's temporary directory, and Qt's log can be captured. SetUp installs the
 * overrides and TearDown replaces them with empty strings, resetting the application settings
 * first. Capturing works through function-level statics, because a Qt message handler is a plain
 * function with no object to write to. Those statics are shared by the whole process, so the code
 * counts on one LogCatcher living at a time.
 */
#include "tests/app_kit/KitTestSupport.h"

#if __has_include("app/project/AppSettings.h")
#include "app/project/AppSettings.h"
// Without the header this stays undefined and resetAppSettings() compiles to an empty function.
#define APP_KIT_HAS_SETTINGS 1
#endif
#include "platform/core/Folders.h"
#include "platform/core/ResourceLocator.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QVariantMap>

namespace appkit {
namespace {

QMutex& linesMutex() {
    static QMutex mutex;
    return mutex;
}

QStringList& caughtLines() {
    static QStringList lines;
    return lines;
}

QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        // Qt calls the handler on whichever thread logs, hence the lock. The message is not passed
        // on to the previous handler.
        QMutexLocker lock(&linesMutex());
        caughtLines().append(message);
    }
    Q_UNUSED(type);
    Q_UNUSED(context);
}

void resetAppSettings() {
#ifdef APP_KIT_HAS_SETTINGS
    AppSettings::resetProcessState();
    AppSettings::setMediaLibrary(nullptr);
    AppSettings::setSystemLanguageSource(nullptr);
#endif
}

}  // namespace

void KitFixture::SetUp() {
    // A fatal failure here ends SetUp and skips the test body, but googletest still runs TearDown.
    ASSERT_TRUE(dir_.isValid());
    core::UserDefaults::setStandardFilePath(QDir(root()).filePath("Config/Morvella.conf"));
    core::Folders::setOverrideRoot(QDir(root()).filePath("home"));
    QDir().mkpath(resources());
    core::ResourceLocator::setResourceDir(resources());
    resetAppSettings();
}

void KitFixture::TearDown() {
    resetAppSettings();
    core::ResourceLocator::setResourceDir(QString());
    core::Folders::setOverrideRoot(QString());
    core::UserDefaults::setStandardFilePath(QString());
}

QString KitFixture::resources() const {
    return QDir(root()).filePath("resources");
}

QString KitFixture::writeFile(const QString& path, const QByteArray& contents) {
    // QFile::open creates no folders, so the parent has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
    return path;
}

void KitFixture::writeLanguage(const QString& code, const QVariantMap& texts) {
    QJsonObject root;
    root.insert(code, QJsonObject::fromVariantMap(texts));
    writeFile(QDir(resources()).filePath("Lan/" + code + ".txt"), QJsonDocument(root).toJson());
}

LogCatcher::LogCatcher() {
    {
        // Emptied before the handler goes in, so lines caught by an earlier catcher are not
        // counted.
        QMutexLocker lock(&linesMutex());
        caughtLines().clear();
    }
    previousHandler() = qInstallMessageHandler(catchMessage);
}

LogCatcher::~LogCatcher() {
    qInstallMessageHandler(previousHandler());
}

QStringList LogCatcher::lines() const {
    QMutexLocker lock(&linesMutex());
    return caughtLines();
}

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCatcher::count(const QString& text) const {
    int n = 0;
    for (const QString& line : lines())
        if (line.contains(text)) ++n;
    return n;
}

}  // namespace appkit
