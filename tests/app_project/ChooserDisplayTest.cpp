// The platform's file dialog on a real X display (Xvfb in CI): opened window-modal over its parent, it
// leaves the caller running at once and answers through its callback.
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/shell/QtFileChooserService.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {

// Chosen before the test main makes the application object.
const bool onX11 = [] {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

class ChooserDisplayTest : public apptest::AppFixture {};

TEST_F(ChooserDisplayTest, TheProductionChooserOpensWindowModalWithoutBlocking) {
    ASSERT_TRUE(onX11);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget parent;
    parent.resize(640, 480);
    parent.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return parent.isVisible(); }));

    FileChooserRequest request{FileChooserMode::OpenFiles};
    request.folder = root();
    request.allowedTypes = {QStringLiteral("ve")};
    request.parent = &parent;
    int answers = 0;
    QStringList answered{QStringLiteral("not yet")};
    QtFileChooserService().choose(request, [&](const QStringList& paths) {
        ++answers;
        answered = paths;
    });
    // choose() has returned: the dialog is up, modal to its window only.
    auto dialogs = parent.findChildren<QFileDialog*>(QtFileChooserService::kDialogObjectName);
    ASSERT_EQ(dialogs.size(), 1);
    QFileDialog* dialog = dialogs.first();
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), &parent);
    EXPECT_EQ(answers, 0);

    dialog->reject();
    ASSERT_TRUE(testsupport::waitUntil([&] { return answers == 1; }));
    EXPECT_TRUE(answered.isEmpty());
}

// Asked to start in a folder that is not there (a desktop folder never made), the chooser opens in the
// nearest folder that exists, with nothing typed in as the file name.
TEST_F(ChooserDisplayTest, AMissingStartFolderOpensTheNearestFolderThatExistsWithNoNameTyped) {
    QWidget parent;
    parent.resize(640, 480);
    parent.show();
    ASSERT_TRUE(QDir().mkpath(root() + "/home"));
    struct Case {
        const char* what;
        QString folder;
        QString shown;
        FileChooserMode mode;
    };
    const Case cases[] = {
        {"an existing folder", root() + "/home", root() + "/home", FileChooserMode::OpenFiles},
        {"a missing folder", root() + "/home/Desktop", root() + "/home", FileChooserMode::OpenFiles},
        {"a missing folder in a missing folder", root() + "/home/Desktop/Films", root() + "/home",
         FileChooserMode::OpenFiles},
        {"a missing folder, saving", root() + "/home/Desktop", root() + "/home", FileChooserMode::Save},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileChooserRequest request{c.mode};
        request.folder = c.folder;
        request.allowedTypes = {QStringLiteral("ve")};
        request.parent = &parent;
        bool answered = false;
        QtFileChooserService().choose(request, [&](const QStringList&) { answered = true; });
        auto dialogs = parent.findChildren<QFileDialog*>(QtFileChooserService::kDialogObjectName);
        ASSERT_EQ(dialogs.size(), 1);
        QFileDialog* dialog = dialogs.first();
        ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->isVisible(); }));
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath().toStdString(), QDir(c.shown).canonicalPath().toStdString());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text().toStdString(), "") << "nothing typed in as the file name";
        dialog->reject();
        QPointer<QFileDialog> closing(dialog);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete closing.data();  // the next case finds its own dialog alone
    }
}

}  // namespace
