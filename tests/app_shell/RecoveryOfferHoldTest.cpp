// The recovery offer's hold for tests that drive the real program: the offer waits for the named file and
// comes once it is written, also when it is written just before the hold begins to watch, and when its
// folder did not exist as the hold began (the log names the folder and the one watched instead); it never
// comes once its window has gone.
#include "TestSupport.h"
#include "app/shell/RecoveryOfferHold.h"
#include "tests/app_kit/KitTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file watch reports within moments; this only bounds a wait for a report that never comes.
constexpr int kReportMs = 30000;

class RecoveryOfferHoldTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        RecoveryOfferHold::setBeforeWatchForTesting({});
        qunsetenv("MORVELLA_HOLD_RECOVERY_OFFER");
    }
    // Names `release` as the file the offer waits for, and has the offer wait for it on `owner`.
    void hold(QObject* owner, const QString& release) {
        qputenv("MORVELLA_HOLD_RECOVERY_OFFER", release.toLocal8Bit());
        RecoveryOfferHold::whenReleased(owner, [this] { ++offers; });
    }
    static void write(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("go");
    }
    static void drain() {
        for (int round = 0; round < 5; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    QTemporaryDir dir;
    int offers = 0;
};

TEST_F(RecoveryOfferHoldTest, TheOfferComesOnceTheFileIsWrittenWhenItIsWrittenAndWhereverItsFolder) {
    enum class Written { AfterTheHoldBegan, JustBeforeTheWatch };
    struct Case {
        const char* name;
        const char* release;  // under the case's folder
        bool folderMissing;   // the log names it, and the case's folder as watched instead
        Written written;
    };
    const QList<Case> cases = {
        {"folder there, written later", "there/release", false, Written::AfterTheHoldBegan},
        {"folder there, written just before the watch", "there/release", false, Written::JustBeforeTheWatch},
        {"folder missing, made later", "missing/deeper/release", true, Written::AfterTheHoldBegan},
        {"folder missing, made just before the watch", "missing/deeper/release", true,
         Written::JustBeforeTheWatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir(dir.filePath(QStringLiteral("case")));
        ASSERT_TRUE(caseDir.isValid());
        ASSERT_TRUE(QDir(caseDir.path()).mkpath(QStringLiteral("there")));
        const QString release = caseDir.filePath(QString::fromLatin1(c.release));
        offers = 0;
        int watches = 0;
        RecoveryOfferHold::setBeforeWatchForTesting([&] {
            if (c.written == Written::JustBeforeTheWatch && watches++ == 0) write(release);
        });
        appkit::LogCatcher log;
        QObject window;
        hold(&window, release);
        drain();
        if (c.written == Written::AfterTheHoldBegan) {
            EXPECT_EQ(offers, 0) << "the offer waits for the file";
            write(release);
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return offers > 0; }, kReportMs)) << "the offer comes";
        drain();
        EXPECT_EQ(offers, 1);
        const QString missingFolder = QFileInfo(release).absolutePath();
        const QStringList told = log.lines().filter(missingFolder);
        if (c.folderMissing) {
            EXPECT_TRUE(!told.isEmpty() && told[0].contains(caseDir.path() + QStringLiteral(" is watched")))
                << "the log names the missing folder and the one watched instead: "
                << log.lines().join('\n').toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        }
    }
}

TEST_F(RecoveryOfferHoldTest, TheOfferNeverComesOnceItsWindowHasGone) {
    const QString release = dir.filePath(QStringLiteral("release"));
    auto window = std::make_unique<QObject>();
    hold(window.get(), release);
    window.reset();
    write(release);
    // A later file in the same folder shows that the changes have been reported.
    QObject other;
    int others = 0;
    qputenv("MORVELLA_HOLD_RECOVERY_OFFER", dir.filePath(QStringLiteral("second")).toLocal8Bit());
    RecoveryOfferHold::whenReleased(&other, [&] { ++others; });
    write(dir.filePath(QStringLiteral("second")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return others > 0; }, kReportMs));
    drain();
    EXPECT_EQ(offers, 0);
}

TEST_F(RecoveryOfferHoldTest, WithoutTheVariableTheOfferComesAtOnce) {
    qunsetenv("MORVELLA_HOLD_RECOVERY_OFFER");
    QObject window;
    RecoveryOfferHold::whenReleased(&window, [this] { ++offers; });
    EXPECT_EQ(offers, 1);
}

}  // namespace
