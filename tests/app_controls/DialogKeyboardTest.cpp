// The veil under a dialog takes the keyboard of the window it covers: keys typed while the dialog is up
// reach the dialog only, no shortcut of the window beneath (nor an application-wide one) fires, keys that
// the window system hands to the covered window or to the veil go nowhere, and the covered window
// becoming active hands the keyboard back to the dialog. Closing the dialog gives the keyboard back. And
// the rules by which a press of Enter is a held key's repeat, or follows one pressed with a modifier, and
// presses nothing.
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

#include <vector>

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

// Keys as the window system hands them to the dialog's window, the focus in a text field (which keeps the
// releases it gets). The X server repeats a held key as a release and a press of the same moment, which Qt
// tells as a repeat only when it has read both; either way the press presses nothing. Keys made up inside
// the program (no key code of the window system) share their times and are each a press. Return pressed
// with a modifier presses nothing until it is released: neither its repeats, which come without the
// modifier once that is let go, nor a press whose release went elsewhere.
TEST(DialogRepeatTest, AHeldKeysRepeatsAndAKeyPressedWithAModifierPressNothing) {
    struct Key {
        QEvent::Type type;
        quint64 at;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool toldAsRepeat = false;
    };
    struct Case {
        const char* what;
        quint32 keyCode;  // of the window system's keyboard; 0: made up inside the program
        std::vector<Key> keys;
        int presses;
    };
    constexpr QEvent::Type press = QEvent::KeyPress;
    constexpr QEvent::Type release = QEvent::KeyRelease;
    constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Ctrl+Return held, Ctrl let go at 780, Return at 880; the repeat at 840 not told as one.
    const std::vector<Key> heldPastCtrl = {
        {press, 100, ctrl},
        {release, 760, ctrl, true},
        {press, 760, ctrl, true},
        {release, 800, none, true},
        {press, 800, none, true},
        {release, 840},
        {press, 840},
        {release, 880},
    };
    std::vector<Key> heldPastCtrlThenReturn = heldPastCtrl;
    heldPastCtrlThenReturn.insert(heldPastCtrlThenReturn.end(), {{press, 1000}, {release, 1100}});
    const Case cases[] = {
        {"told as a repeat", 36, {{release, 100}, {press, 100, none, true}}, 0},
        {"a release and a press of the same moment, not told as a repeat",
         36,
         {{release, 100}, {press, 100}},
         0},
        {"a press a moment after the release", 36, {{release, 100}, {press, 101}}, 1},
        {"made up inside the program at the same moment", 0, {{release, 100}, {press, 100}}, 1},
        {"Ctrl+Return held on after Ctrl is let go", 36, heldPastCtrl, 0},
        {"Ctrl+Return held on after Ctrl is let go, then Return", 36, heldPastCtrlThenReturn, 1},
        {"Shift+Return, then Return before a release came",
         36,
         {{press, 100, Qt::ShiftModifier}, {press, 300}, {release, 400}},
         0},
        {"Ctrl+Return made up inside the program, then Return",
         0,
         {{press, 100, ctrl}, {release, 100, ctrl}, {press, 100}, {release, 100}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefaultButtonDialog dialog;
        auto* field = new QLineEdit(dialog.contextView());
        field->setGeometry(10, 50, 200, 30);
        dialog.show();
        field->setFocus();
        ASSERT_EQ(dialog.focusWidget(), field);
        ASSERT_TRUE(dialog.windowHandle());
        for (const Key& k : c.keys) {
            QKeyEvent event(k.type, Qt::Key_Return, k.modifiers, c.keyCode, 0, 0, QStringLiteral("\r"),
                            k.toldAsRepeat);
            event.setTimestamp(k.at);
            QApplication::sendEvent(dialog.windowHandle(), &event);
        }
        EXPECT_EQ(dialog.presses, c.presses);
    }
}

}  // namespace

#include "DialogKeyboardTest.moc"
