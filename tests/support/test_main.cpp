// GoogleTest main with the Qt application object that the suite's build asks for. Windowed suites run on
// the offscreen platform unless the environment chooses another. Application suites (APP app) also pin,
// before the application object exists, what would otherwise follow the machine: scale and font DPI, the
// C locale, throw-away XDG folders (with a private XDG_RUNTIME_DIR) and the silent audio sink. Desktop
// suites (APP desktop) are application suites on the X display itself (xcb), as a user sees the program.
#include "ConfiguredLocations.h"

#include <gtest/gtest.h>

#if defined(VT_TEST_APP_PINS)
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#endif

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#endif

#if defined(VT_TEST_APP_WIDGETS) || defined(VT_TEST_APP_PINS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(VT_TEST_APP_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif defined(VT_TEST_APP_NONE)
#include <QByteArray>
// For code that must behave when a program has no Qt application object.
struct TestApplication {
    TestApplication(int&, char**) {}
};
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#if defined(VT_TEST_APP_PINS)
namespace {

// Answers the folder that holds the XDG folders; it is removed when the process ends.
QString pinApplicationEnvironment() {
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_FONT_DPI", "96");
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    qputenv("VT_AUDIO_SINK", "silent");

    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vt-app-test-XXXXXX"));
    if (!root.isValid()) return {};
    const QDir dir(root.path());
    const char* const names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR"};
    for (const char* name : names) {
        const QString path = dir.filePath(QString::fromLatin1(name).toLower());
        dir.mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    // Qt insists on a runtime folder that only its user may enter.
    QFile::setPermissions(dir.filePath(QStringLiteral("xdg_runtime_dir")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return root.path();
}

}  // namespace
#endif

int main(int argc, char** argv) {
#if defined(VT_TEST_APP_PINS)
    pinApplicationEnvironment();
#endif
#if defined(VT_TEST_APP_XCB)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // This build tree's fixtures and resources, unless the caller points elsewhere.
    if (qEnvironmentVariableIsEmpty("VT_FIXTURES_DIR"))
        qputenv("VT_FIXTURES_DIR", testsupport::configured::fixturesDir());
    if (qEnvironmentVariableIsEmpty("VT_RESOURCE_DIR"))
        qputenv("VT_RESOURCE_DIR", testsupport::configured::resourceDir());
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer aborts when a library named in a suppression is unloaded, which the GL dispatch
    // library does with the Mesa driver as the application and the effects engine shut down at exit.
    // Keeping the driver loaded to the end leaves the exit as it is for every other build.
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
    return result;
}
