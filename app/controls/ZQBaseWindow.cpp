#include "app/controls/ZQBaseWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>

#include <cmath>

ZQBaseWindow::ZQBaseWindow(QWidget* parent) : ZQWindow(parent) {
    setMovableByWindowBackground(true);
    setKeyWindowEnable(true);
}

QRect ZQBaseWindow::centredFrame(const QRect& parentFrame, const QSizeF& size) {
    const double x = parentFrame.x() + (parentFrame.width() - size.width()) * 0.5;
    const double y = parentFrame.y() + (parentFrame.height() - size.height()) * 0.5;
    return QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(size.width())),
                 int(std::lround(size.height())));
}

ZQBaseWindow* ZQBaseWindow::present(QWidget* view, const QRectF& frame, const QColor& maskColor,
                                    const std::function<ZQBaseWindow*()>& load) {
    QWidget* parent = view ? view->window() : nullptr;
    if (!parent) return nullptr;

    ZQBaseWindow* dialog = load();
    if (!dialog) return nullptr;  // no dialog: no mask left blocking the parent either

    ZQMaskWindow* mask = ZQMaskWindow::LoadFromNib();
    mask->setMaskColor(maskColor);
    mask->setRadius(6.0);
    mask->setKeyWindow(dialog);  // the veil keeps the keyboard for the dialog
    mask->setGeometry(parent->frameGeometry());
    ZQWindow::addChildWindow(parent, mask);

    dialog->setMaskWindow(mask);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QRect placed = centredFrame(parent->frameGeometry(), frame.size());
    dialog->setFrameDisplay(placed, true);
    ZQWindow::addChildWindow(parent, dialog);
    dialog->makeKeyAndOrderFront();
    return dialog;
}

void ZQBaseWindow::dismissWindow() {
    if (maskWindow_) maskWindow_->close();
    close();
}

void ZQBaseWindow::setFrameDisplay(const QRect& frame, bool display) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(frame);
    setMinimumSize(frame.size());
    setMaximumSize(frame.size());
    if (display) update();
    if (isVisible() && keyWindowEnable()) activateWindow();
}

void ZQBaseWindow::closeEvent(QCloseEvent* event) {
    if (maskWindow_) maskWindow_->close();
    ZQWindow::closeEvent(event);
    if (event->isAccepted()) emit windowClosed();
}

namespace {

// Escape or Enter alone: with Ctrl, Alt or Shift the key means something else.
bool isPlain(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool canPress(const QAbstractButton* button) {
    return button && button->isVisible() && button->isEnabled();
}

bool isEscapeOrEnter(int key) {
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

void ZQBaseWindow::showEvent(QShowEvent* event) {
    ZQWindow::showEvent(event);
    // Once per window system window: installing the filter again only moves it to the front.
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
}

bool ZQBaseWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (watched == windowHandle() && (press || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (isEscapeOrEnter(key->key())) {
            if (press && !isPlain(key)) {
                modifiedKey_ = key->key();
            } else if (!press) {
                lastRelease_ = Release{key->key(), key->nativeScanCode(), key->timestamp()};
                if (!key->isAutoRepeat() && modifiedKey_ == key->key()) modifiedKey_ = 0;
            }
        }
    }
    return ZQWindow::eventFilter(watched, event);
}

bool ZQBaseWindow::isRepeat(const QKeyEvent* event) const {
    // The X server repeats a held key as a release and a press of the same moment. Qt tells them as a
    // repeat only when it sees the press waiting behind the release; on a busy machine it may not have
    // read the press yet, and the pair comes as a plain release and press. (Only keys of the window
    // system's keyboard, which carry its key code: keys made up inside the program share their times.)
    return event->isAutoRepeat() ||
           (lastRelease_ && lastRelease_->key == event->key() && lastRelease_->nativeKey != 0 &&
            lastRelease_->nativeKey == event->nativeScanCode() &&
            lastRelease_->timestamp == event->timestamp());
}

void ZQBaseWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!isEscapeOrEnter(key) || !isPlain(event)) {
        ZQWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key presses once: its repeats would answer the next question the dialog asks. One pressed
    // with a modifier presses nothing until released: its repeats go on, plain, once the modifier is up.
    if (isRepeat(event) || key == modifiedKey_) return;
    if (key == Qt::Key_Escape) {
        if (QAbstractButton* cancel = escapeButton()) {
            if (canPress(cancel)) cancel->click();
        } else {
            winButtonActionForClose();
        }
        return;
    }
    if (QAbstractButton* button = defaultButton(); canPress(button)) button->click();
}
