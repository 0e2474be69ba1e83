// GoogleTest main with the Qt application object that the suite's build asks for. Windowed suites run on
// the offscreen platform unless the environment chooses another.
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#endif

#if defined(VT_TEST_APP_WIDGETS)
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

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // This build tree's fixtures and resources, unless the caller points elsewhere.
    if (qEnvironmentVariableIsEmpty("VT_FIXTURES_DIR")) qputenv("VT_FIXTURES_DIR", VT_DEFAULT_FIXTURES_DIR);
    if (qEnvironmentVariableIsEmpty("VT_RESOURCE_DIR")) qputenv("VT_RESOURCE_DIR", VT_DEFAULT_RESOURCE_DIR);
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
