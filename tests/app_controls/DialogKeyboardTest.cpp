// The veil under a dialog takes the keyboard of the window it covers: keys typed while the dialog is up
// reach the dialog only, no shortcut of the window beneath (nor an application-wide one) fires, keys that
// the window system hands to the covered window or to the veil go nowhere, and the covered window
// becoming active hands the keyboard back to the dialog. Closing the dialog gives the keyboard back. And
// the rule by which a press of Enter is a held key's repeat, which presses nothing.
#include "TestSupport.h"
#include "app/controls/ZQBaseWindow.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TypingDialog : public ZQBaseWindow {
    Q_OBJECT
  public:
    TypingDialog() {
        field = new QLineEdit(contextView());
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(10, 10, 200, 30);
    }
    static QList<QObject*> instantiateNib() { return {new TypingDialog}; }
    QLineEdit* field = nullptr;
};

// A dialog whose default button counts its presses.
class DefaultButtonDialog : public ZQBaseWindow {
    Q_OBJECT
  public:
    DefaultButtonDialog() {
        ok = new QPushButton(QStringLiteral("OK"), contextView());
        ok->setGeometry(10, 10, 100, 30);
        QObject::connect(ok, &QAbstractButton::clicked, [this] { ++presses; });
    }
    QPushButton* ok = nullptr;
    int presses = 0;

  protected:
    QAbstractButton* defaultButton() const override { return ok; }
};

// A main window with a text field, a window shortcut Ctrl+E, an application-wide Ctrl+Q and a window
// shortcut on Escape, each counting its triggers.
class DialogKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.setGeometry(100, 100, 900, 600);
        field = new QLineEdit(parent.contextView());
        field->setGeometry(20, 20, 300, 30);
        auto* exportAction = new QAction(&parent);
        exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        parent.addAction(exportAction);
        QObject::connect(exportAction, &QAction::triggered, [this] { ++exports; });
        auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &parent);
        quit->setContext(Qt::ApplicationShortcut);
        QObject::connect(quit, &QShortcut::activated, [this] { ++quits; });
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &parent);
        QObject::connect(escape, &QShortcut::activated, [this] { ++escapes; });
        parent.show();
        parent.activateWindow();
        ASSERT_TRUE(testsupport::waitUntil([this] { return QApplication::activeWindow() == &parent; }));
        field->setFocus();
    }
    void TearDown() override {
        if (dialog) dialog->close();
        settle();
    }
    // Runs the event loop long enough for queued activations to land.
    static void settle() {
        testsupport::waitUntil([] { return false; }, 200);
    }

    void openDialog() {
        dialog = ZQBaseWindow::windowWithSupView<TypingDialog>(parent.contextView(), QRectF(0, 0, 400, 200),
                                                               QColor::fromRgbF(1, 1, 1, 0.6));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(testsupport::waitUntil([this] { return QApplication::activeWindow() == dialog; }));
        dialog->field->setFocus();
    }
    // Keys as the window system delivers them to a window.
    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(window && window->windowHandle());
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    // How many times each shortcut of the window fired, and the text its field got.
    void expectTheWindowGot(int times, const QString& text) {
        EXPECT_EQ(exports, times);
        EXPECT_EQ(quits, times);
        EXPECT_EQ(escapes, times);
        EXPECT_EQ(field->text(), text);
    }
    void typeEverything(QWidget* window) {
        press(window, Qt::Key_E, Qt::ControlModifier);
        press(window, Qt::Key_Q, Qt::ControlModifier);
        press(window, Qt::Key_Escape);
        press(window, Qt::Key_X);
        press(window, Qt::Key_Return);
    }

    ZQWindow parent;
    QLineEdit* field = nullptr;
    QPointer<TypingDialog> dialog;
    int exports = 0;
    int quits = 0;
    int escapes = 0;
};

TEST_F(DialogKeyboardTest, WithoutADialogTheWindowHasItsKeysAndShortcuts) {
    typeEverything(&parent);
    expectTheWindowGot(1, "x");
}

TEST_F(DialogKeyboardTest, KeysTypedInTheDialogReachOnlyTheDialog) {
    openDialog();
    press(dialog, Qt::Key_E, Qt::ControlModifier);
    press(dialog, Qt::Key_Q, Qt::ControlModifier);
    press(dialog, Qt::Key_X);
    press(dialog, Qt::Key_Return);
    expectTheWindowGot(0, "");
    EXPECT_EQ(dialog->field->text(), "x");
    EXPECT_TRUE(dialog->isVisible()) << "a dialog without a default button stays up on Return";
    // Escape is the dialog's too: without a Cancel button it closes the dialog, and the window's own Escape
    // shortcut stays silent.
    press(dialog, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialog && dialog->isVisible());
    expectTheWindowGot(0, "");
}

TEST_F(DialogKeyboardTest, KeysHandedToTheCoveredWindowOrTheVeilGoNowhere) {
    openDialog();
    ZQMaskWindow* veil = dialog->maskWindow();
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->keyWindow(), dialog.data());
    EXPECT_EQ(veil->coveredWindow(), &parent);
    for (QWidget* target : {static_cast<QWidget*>(&parent), static_cast<QWidget*>(veil)}) {
        SCOPED_TRACE(target->metaObject()->className());
        typeEverything(target);
        expectTheWindowGot(0, "");
        EXPECT_EQ(dialog->field->text(), "");
    }
}

TEST_F(DialogKeyboardTest, TheCoveredWindowBecomingActiveHandsTheKeyboardBack) {
    openDialog();
    for (QWidget* other : {static_cast<QWidget*>(&parent), static_cast<QWidget*>(dialog->maskWindow())}) {
        SCOPED_TRACE(other->metaObject()->className());
        other->activateWindow();
        settle();
        EXPECT_EQ(QApplication::activeWindow(), dialog.data());
    }
}

TEST_F(DialogKeyboardTest, AModalWindowOverTheCoveredOneKeepsTheKeyboard) {
    openDialog();
    QDialog chooser(&parent);  // as a file chooser opened for the dialog, modal on the main window
    chooser.setWindowModality(Qt::WindowModal);
    chooser.show();
    chooser.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == &chooser; }));
    parent.activateWindow();
    settle();
    EXPECT_NE(QApplication::activeWindow(), dialog.data());
    chooser.close();
}

TEST_F(DialogKeyboardTest, ClosingTheDialogGivesTheKeyboardBack) {
    openDialog();
    dialog->dismissWindow();
    testsupport::waitUntil([this] { return !dialog; }, 1000);
    parent.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([this] { return QApplication::activeWindow() == &parent; }));
    field->setFocus();
    typeEverything(&parent);
    expectTheWindowGot(1, "x");
}

// The X server repeats a held key as a release and a press of the same moment, which Qt tells as a
// repeat only when it has read both; either way the press presses nothing. Keys made up inside the
// program (no key code of the window system) share their times and are each a press.
TEST(DialogRepeatTest, AReleaseAndAPressOfTheSameMomentAreAHeldKeysRepeat) {
    struct Case {
        const char* what;
        quint32 keyCode;  // of the window system's keyboard; 0: made up inside the program
        quint64 releasedAt;
        quint64 pressedAt;
        bool toldAsRepeat;
        int presses;
    };
    const Case cases[] = {
        {"told as a repeat", 36, 100, 100, true, 0},
        {"a release and a press of the same moment, not told as a repeat", 36, 100, 100, false, 0},
        {"a press a moment after the release", 36, 100, 101, false, 1},
        {"made up inside the program at the same moment", 0, 100, 100, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefaultButtonDialog dialog;
        dialog.show();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, c.keyCode, 0, 0,
                          QStringLiteral("\r"));
        release.setTimestamp(c.releasedAt);
        QApplication::sendEvent(&dialog, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, c.keyCode, 0, 0,
                        QStringLiteral("\r"), c.toldAsRepeat);
        press.setTimestamp(c.pressedAt);
        QApplication::sendEvent(&dialog, &press);
        EXPECT_EQ(dialog.presses, c.presses);
    }
}

}  // namespace

#include "DialogKeyboardTest.moc"
