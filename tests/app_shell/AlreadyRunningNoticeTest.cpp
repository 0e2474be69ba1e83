// The real program on the X display, started twice on the same user's files when the first cannot be
// reached (its socket gone) or does not answer (its socket leaves the connection waiting): the second
// launch shows a message box in its language, saying that Morvella is already running, which of the two
// it found, and what it could not do (open the document it was given, or bring the window to the front),
// waits for the user, and ends with code 1 once the user dismisses it with the X keyboard. The box's text is
// read back as a user copies it (Tab, Ctrl+A, Ctrl+C into the X clipboard); the first program runs on
// untouched.
#include "ZQToolsKit/Tools/ShownName.h"
#include "tests/app_shell/ScreenReading.h"
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTest>

#include <optional>

// A namespace of its own: the suite's sources are compiled together.
namespace alreadyrunning {

using shelltest::Program;
using shelltest::ShellFixture;

// Runs xdotool; answers its standard output, nothing when it failed.
std::optional<QString> xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The texts of one language file of the build.
QJsonObject languageTable(const QString& code) {
    QFile file(testsupport::resourceDir() + QStringLiteral("/Lan/%1.txt").arg(code));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(code).toObject();
}

class AlreadyRunningNoticeTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these cases need an X display";
        ASSERT_TRUE(xdotool({QStringLiteral("version")})) << "xdotool is needed";
        project = writeProject(QStringLiteral("First.ve"));
        document = writeProject(QStringLiteral("Second.ve"));
    }
    // The first visible window of `process`, once it shows one; 0 when it ends or shows none.
    static qulonglong firstWindowOf(QProcess& process) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && process.state() == QProcess::Running) {
            const QString found =
                xdotool({"search", "--onlyvisible", "--pid", QString::number(process.processId())})
                    .value_or(QString());
            if (!found.isEmpty()) return found.split('\n').first().toULongLong();
            QTest::qWait(100);
        }
        return 0;
    }
    // What the box at `frame` puts on the X clipboard when a user clicks into its text (the first line,
    // right of the icon) with the X pointer, selects it all and copies it with the X keyboard.
    static QString copiedFrom(const QRect& frame) {
        const QString sentinel = QStringLiteral("nothing copied");
        QGuiApplication::clipboard()->setText(sentinel);
        // A move with --sync waits for the pointer to move: it must not stand there already (the box of an
        // earlier case may have stood at the same place).
        EXPECT_TRUE(xdotool({"mousemove", "0", "0"}));
        EXPECT_TRUE(xdotool({"mousemove", "--sync", QString::number(frame.center().x()),
                             QString::number(frame.top() + 20), "click", "1"}));
        EXPECT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+a", "ctrl+c"}));
        QString copied = sentinel;
        for (int i = 0; i < 50 && copied == sentinel; ++i) {
            QTest::qWait(100);
            copied = QGuiApplication::clipboard()->text();
        }
        return copied;
    }
    QString project, document;
};

TEST_F(AlreadyRunningNoticeTest, ALaunchThatCannotHandOverSaysSoInABoxAndEndsWhenTheUserDismissesIt) {
    struct Case {
        const char* what;
        const char* language;
        bool withDocument;
        bool clickOk;  // the user clicks OK with the pointer, else presses Return
        bool silent;   // the running program's socket is there and silent, else it is gone
    };
    const Case cases[] = {
        {"English, opened with a document, its socket gone, dismissed with Return", "en", true, false, false},
        {"German, opened without a document, its socket gone, dismissed with a click on OK", "de", false,
         true, false},
        {"French, opened with a document, its socket silent, dismissed with Return", "fr", true, false, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = path(QStringLiteral("case%1").arg(index++));
        Program firstRun(root + "/first");
        firstRun.withRuntime = false;
        QProcess running;
        firstRun.start(running, {project});
        QString log;
        ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + project)) << log.toStdString();
        ASSERT_TRUE(firstRun.waitForChannel(running));
        // The running program can no longer be reached: its socket is gone, as a cleaner would remove it.
        // Or it does not answer: in its socket's place, one that leaves every connection waiting.
        ASSERT_TRUE(QFile::remove(firstRun.socket()));
        std::optional<shelltest::SilentListener> silent;
        if (c.silent) {
            silent.emplace(firstRun.socket());
            ASSERT_TRUE(silent->isSilent());
        }

        // The second launch: the same files, settings of its own in the case's language.
        Program secondRun(root + "/second");
        secondRun.dataHome = firstRun.dataHome;
        {
            QSettings settings(root + "/second/config/Morvella/Morvella.conf", QSettings::IniFormat);
            settings.setValue(QStringLiteral("finstLunch "), false);
            settings.setValue(QStringLiteral("userdefaultAppLanguage"), QString::fromLatin1(c.language));
        }
        QProcess refused;
        secondRun.start(refused, c.withDocument ? QStringList{document} : QStringList{});
        const qulonglong box = firstWindowOf(refused);
        ASSERT_NE(box, 0u) << "no window: " << refused.readAllStandardError().toStdString();
        EXPECT_EQ(refused.state(), QProcess::Running) << "it waits for the user";

        // On the screen, titled and worded in the case's language.
        const QJsonObject texts = languageTable(QString::fromLatin1(c.language));
        const QString title = texts.value("already_running_title").toString();
        ASSERT_FALSE(title.isEmpty());
        EXPECT_EQ(xdotool({"getwindowname", QString::number(box)}).value_or(""), title);
        const QStringList geometry =
            xdotool({"getwindowgeometry", "--shell", QString::number(box)}).value_or("").split('\n');
        auto field = [&geometry](const QString& name) {
            return geometry.filter(QRegularExpression("^" + name + "=")).value(0).section('=', 1).toInt();
        };
        const QRect frame(field("X"), field("Y"), field("WIDTH"), field("HEIGHT"));
        ASSERT_TRUE(QRect(0, 0, 1280, 1024).contains(frame)) << "the box stands on the screen";
        const QImage shown = screenreading::screenAt(frame);
        ASSERT_FALSE(shown.isNull());
        QDir().mkpath(testsupport::renderDir() + "/already_running");
        shown.save(testsupport::renderDir() + QStringLiteral("/already_running/%1.png").arg(c.language));
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2) colours.insert(shown.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << "the box is drawn, text and button";

        const QString copied = copiedFrom(frame);
        const QString why = c.silent ? QString() : QStringLiteral("_unreachable");
        const QString said = c.withDocument
                                 ? texts.value("already_running_document" + why)
                                       .toString()
                                       .replace("{0}", kit::ShownName::isolated(QStringLiteral("Second.ve")))
                                 : texts.value("already_running_window" + why).toString();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(copied.contains(said)) << copied.toStdString();
        const QString advice = texts.value("already_running_advice" + why).toString();
        ASSERT_FALSE(advice.isEmpty());
        EXPECT_TRUE(copied.contains(advice)) << copied.toStdString();

        // Dismissed, the launch ends with code 1 and has opened nothing. OK stands at the bottom right.
        if (c.clickOk) {
            ASSERT_TRUE(xdotool({"mousemove", "--sync", QString::number(frame.right() - 50),
                                 QString::number(frame.bottom() - 24), "click", "1"}));
        } else {
            ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "Return"}));
        }
        ASSERT_TRUE(refused.waitForFinished(20000)) << "the box went and the launch ended";
        const QString refusedLog = QString::fromUtf8(refused.readAllStandardError());
        EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(refused.exitCode(), 1) << refusedLog.toStdString();
        EXPECT_TRUE(refusedLog.contains(c.silent ? "already running and does not answer"
                                                 : "already running and cannot be reached"))
            << refusedLog.toStdString();
        EXPECT_FALSE(refusedLog.contains("project opened")) << "it opened nothing";

        EXPECT_EQ(running.state(), QProcess::Running) << "the first program runs on";
        running.kill();
        running.waitForFinished(10000);
    }
}

}  // namespace alreadyrunning
