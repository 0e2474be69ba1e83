// The real program on an X display that composites nothing (Xvfb, no window manager): every dialog it
// shows over the main window — the save prompt on Ctrl+Q, the export dialog from the File menu, the
// recovery offer at start — is on the screen as it is in its own window. The screen is read from the root
// window where the dialog stands and compared with the dialog window's own pixels; the main window around
// it stays visible under the veil. Pictures go to <build>/renders/program_screen.
#include "tests/app_shell/ScreenReading.h"
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XInput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>

// A namespace of its own: the suite's sources are compiled together.
namespace programscreen {

using shelltest::ShellFixture;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A top-level window of the program as the X server has it.
struct XWindow {
    xcb_window_t id = 0;
    QRect frame;
    int depth = 0;
    bool colormapInstalled = false;
};

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = connection();
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The viewable top-level windows of the process `pid`, bottom first (the X stacking order).
QList<XWindow> viewableWindowsOf(qint64 pid) {
    QList<XWindow> found;
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4 ||
            *static_cast<const uint32_t*>(xcb_get_property_value(property.get())) != uint32_t(pid))
            continue;
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry || geometry->width < 8 || geometry->height < 8) continue;
        found.append({window, QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                      geometry->depth, bool(attributes->map_is_installed)});
    }
    return found;
}

// The screen over `area`, as a screenshot shows it.
QImage screenAt(const QRect& area) {
    return screenreading::screenAt(area);
}

// What the window holds in its own buffer, whatever the screen shows.
QImage ownPixels(const XWindow& window) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window.id, 0, 0, window.frame.width(), window.frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance = 8) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

using xinput::xdotool;

// One run of Morvella in folders of its own, the main window first ("KFrameRatio" 0) and the other
// settings given.
class ScreenProgram {
  public:
    ScreenProgram(const QString& root, const QStringList& settings) : root_(root) {
        for (const char* folder : {"config/Morvella", "data", "runtime", "home", "cache"})
            QDir().mkpath(root_ + "/" + folder);
        ::chmod(QFile::encodeName(root_ + "/runtime").constData(), S_IRWXU);
        QFile config(root_ + "/config/Morvella/Morvella.conf");
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[General]\nKFrameRatio=0\n" + settings.join('\n').toUtf8() + "\n");
    }
    ~ScreenProgram() {
        if (process_.state() == QProcess::Running) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", root_ + "/config");
        env.insert("XDG_DATA_HOME", root_ + "/data");
        env.insert("XDG_CACHE_HOME", root_ + "/cache");
        env.insert("XDG_RUNTIME_DIR", root_ + "/runtime");
        env.insert("HOME", root_ + "/home");
        env.insert("QT_QPA_PLATFORM", "xcb");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(testsupport::buildDir() + "/bin/Morvella", {});
        ASSERT_TRUE(process_.waitForStarted(10000));
    }
    // Waits until the program shows `count` viewable windows (main window, veil, dialog), then a moment
    // for them to paint; answers them bottom first.
    QList<XWindow> waitForWindows(int count) {
        QElapsedTimer timer;
        timer.start();
        QList<XWindow> windows;
        while (timer.elapsed() < 30000 && process_.state() == QProcess::Running) {
            windows = viewableWindowsOf(process_.processId());
            if (windows.size() >= count) break;
            QTest::qWait(100);
        }
        QTest::qWait(1000);
        return viewableWindowsOf(process_.processId());
    }
    qint64 pid() const { return process_.processId(); }

  private:
    QString root_;
    QProcess process_;
};

class ProgramScreenTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these cases need an X display";
        ASSERT_TRUE(connection());
    }
    // Away from every window, so that no control shows its hover look.
    static void pointerAway() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        xdotool({"mousemove", QString::number(screen.right() - 2), QString::number(screen.bottom() - 2)});
    }
    static void save(const QImage& image, const QString& name) {
        const QString folder = testsupport::renderDir() + "/program_screen";
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + "/" + name + ".png"));
    }

    // The topmost window is the dialog: the screen where it stands shows its own pixels (its corners,
    // cut out of its shape, aside), and the main window under the veil stays visible.
    void expectDialogOnScreen(const QList<XWindow>& windows, const QString& name) {
        ASSERT_GE(windows.size(), 3) << "the main window, the veil and the dialog";
        const XWindow& mainWindow = windows.first();
        const XWindow& dialog = windows.last();
        ASSERT_LT(dialog.frame.width(), mainWindow.frame.width());
        // Drawn as the screen draws: its depth, and a colour map that is in use.
        const int screenDepth = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root_depth;
        for (const XWindow& window : windows) {
            EXPECT_EQ(window.depth, screenDepth)
                << "window " << window.id << " is opaque without a compositor";
            EXPECT_TRUE(window.colormapInstalled)
                << "window " << window.id << " uses the screen's colour map";
        }
        // The windows are mapped before they have painted, and on a busy machine the first paint can come
        // late: the pictures are taken again until the dialog and the title bar show, or the time is up.
        struct Look {
            QImage own, shown, title;
            int compared = 0, same = 0, white = 0, titleSame = 0;
            bool whole() const {
                return white > compared / 3 && same >= compared * 98 / 100 &&
                       titleSame >= title.width() * title.height() * 95 / 100;
            }
        };
        const auto look = [&] {
            Look l;
            l.own = ownPixels(dialog);
            l.shown = screenAt(dialog.frame);
            if (l.own.size() != l.shown.size()) return l;
            const int corner = 16;
            for (int y = 0; y < l.own.height(); y += 3)
                for (int x = 0; x < l.own.width(); x += 3) {
                    const bool inCorner = (x < corner || x >= l.own.width() - corner) &&
                                          (y < corner || y >= l.own.height() - corner);
                    if (inCorner) continue;
                    ++l.compared;
                    l.same += near(l.own.pixel(x, y), l.shown.pixel(x, y));
                    l.white += near(l.own.pixel(x, y), qRgb(255, 255, 255));
                }
            // The main window beside the dialog is on the screen too (not a black sheet): its title bar.
            l.title = screenAt(QRect(mainWindow.frame.topLeft() + QPoint(40, 6), QSize(200, 20)));
            const QImage titleOwn = ownPixels(mainWindow).copy(QRect(QPoint(40, 6), QSize(200, 20)));
            for (int y = 0; y < l.title.height(); ++y)
                for (int x = 0; x < l.title.width(); ++x)
                    l.titleSame += near(l.title.pixel(x, y), titleOwn.pixel(x, y));
            return l;
        };
        Look l = look();
        QElapsedTimer painting;
        painting.start();
        while (!l.whole() && painting.elapsed() < 20000) {
            QTest::qWait(200);
            l = look();
        }
        save(l.own, name + "_own");
        save(l.shown, name + "_screen");
        save(screenAt(QGuiApplication::primaryScreen()->geometry()), name + "_whole_screen");
        ASSERT_EQ(l.own.size(), l.shown.size());
        EXPECT_GT(l.white, l.compared / 3) << "the dialog's own pixels hold its white body";
        EXPECT_GE(l.same, l.compared * 98 / 100)
            << name.toStdString() << ": " << l.same << " of " << l.compared
            << " pixels on the screen are the dialog's own (window depth " << dialog.depth << ")";
        EXPECT_GE(l.titleSame, l.title.width() * l.title.height() * 95 / 100)
            << "the main window's title bar is shown";
    }
};

TEST_F(ProgramScreenTest, TheSavePromptOnCtrlQIsOnTheScreen) {
    ScreenProgram program(path("save_prompt"), {});
    program.start();
    ASSERT_EQ(program.waitForWindows(1).size(), 1) << "the main window alone";
    pointerAway();
    xdotool({"key", "ctrl+q"});
    expectDialogOnScreen(program.waitForWindows(3), "save_prompt");
}

TEST_F(ProgramScreenTest, TheExportDialogFromTheFileMenuIsOnTheScreen) {
    ScreenProgram program(path("export_dialog"), {});
    program.start();
    const QList<XWindow> windows = program.waitForWindows(1);
    ASSERT_EQ(windows.size(), 1);
    // File, then Export, then Export as video, with the keyboard once each menu is shown: a key that
    // comes before its menu reaches the main window instead.
    const QPoint file = windows.first().frame.topLeft() + QPoint(20, 44);
    xdotool({"mousemove", QString::number(file.x()), QString::number(file.y()), "click", "1"});
    ASSERT_EQ(program.waitForWindows(2).size(), 2) << "the File menu opened";
    for (int i = 0; i < 7; ++i) xdotool({"key", "Down"});  // New, Open, Recent, Save, Save as, Import, Export
    xdotool({"key", "Right"});
    const QList<XWindow> menus = program.waitForWindows(3).mid(1);
    ASSERT_EQ(menus.size(), 2) << "the Export menu opened";
    xdotool({"key", "Return"});
    // The menus close, then the veil and the dialog come.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (const XWindow& shown : viewableWindowsOf(program.pid()))
                for (const XWindow& menu : menus)
                    if (shown.id == menu.id) return false;
            return true;
        },
        30000))
        << "Return chose Export as video";
    pointerAway();
    expectDialogOnScreen(program.waitForWindows(3), "export_dialog");
}

TEST_F(ProgramScreenTest, TheRecoveryOfferAtStartIsOnTheScreen) {
    const QString autoSaved = path("tempFile.ve");
    {
        QFile file(autoSaved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    ScreenProgram program(path("recovery"), {"KDefoultSaveFilePath=" + autoSaved});
    program.start();
    pointerAway();
    expectDialogOnScreen(program.waitForWindows(3), "recovery_offer");
}

}  // namespace programscreen
