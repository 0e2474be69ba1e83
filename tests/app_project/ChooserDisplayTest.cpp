// The platform's file dialog on a real X display (Xvfb in CI): opened window-modal over its parent, it
// leaves the caller running at once and answers through its callback.
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/shell/QtFileChooserService.h"

#include <QFileDialog>
#include <QGuiApplication>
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

}  // namespace
