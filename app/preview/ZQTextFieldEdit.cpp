/*
 * Turns typing in a text item into an immediate change of width and a delayed report to the edit
 * delegate. A document change arrives in contentsChanged, which compares the text with lastText_,
 * widens or narrows the field and schedules flushPendingEdit on the main queue; that styles the
 * whole text again and then calls the delegate. Changes made by the code itself run with applying_
 * set, so they neither resize the field nor schedule a report. setAttributes only stores its
 * value, which reaches the document at the next setAttributedText or flush.
 */
#include "app/preview/ZQTextFieldEdit.h"

#include "platform/core/MainQueue.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPen>
#include <QKeyEvent>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Text is laid out for a 72-dpi device, as the engine lays out its text layers: a font of n points is n
// render units high.
QPaintDevice* layoutDevice() {
    // Static because the document layout keeps the bare pointer for as long as the field lives.
    // 2835 dots per metre is 72 dpi: 2835 x 0.0254 = 72.009.
    static QImage image = [] {
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(2835);
        device.setDotsPerMeterY(2835);
        return device;
    }();
    return &image;
}

bool isClipboardKey(QKeyEvent* key) {
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
           key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

bool isFieldKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) return true;
    if (isClipboardKey(key)) return true;
    // Shift and the keypad flag still count as typing, so Shift+S belongs to the field, while
    // Ctrl+S does not and stays a window shortcut.
    const Qt::KeyboardModifiers typing = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return typing == Qt::NoModifier && !key->text().isEmpty() && key->text().at(0).isPrint();
}

}  // namespace

ZQTextFieldEdit::ZQTextFieldEdit(QGraphicsItem* parent) : QGraphicsTextItem(parent) {
    // Without a margin the text width is the whole field width, so advances from textWidthOf
    // compare with it directly.
    document()->setDocumentMargin(0);
    document()->documentLayout()->setPaintDevice(layoutDevice());
    setDefaultTextColor(Qt::white);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setTextWidth(fieldWidth_);
    connect(document(), &QTextDocument::contentsChange, this, &ZQTextFieldEdit::contentsChanged);
}

double ZQTextFieldEdit::grownWidth(const QString& text, int location, int length, const QString& replacement,
                                   const WidthFunction& width) {
    if (replacement.isEmpty()) {
        // A deletion is measured on what remains: 150 left gives 155, 40 left gives 105.
        const double m = width(QString(text).remove(location, length));
        return m + 8 > 100 ? m + 5 : 105;
    }
    if (length == 0) {
        // An insertion adds both widths without joining the texts: 120 + 10 gives 134, 60 + 20
        // gives 100.
        const double m = width(text) + width(replacement);
        return m + 8 > 100 ? m + 4 : 100;
    }
    // A replaced selection is removed except for one character, which stays in the sum as slack:
    // with letters 10 wide, replacing 3 of 20 by one gives 180 + 10 = 190.
    return std::max(100.0, width(QString(text).remove(location, length - 1)) + width(replacement));
}

double ZQTextFieldEdit::textWidthOf(const QString& text) const {
    return QFontMetricsF(font(), layoutDevice()).horizontalAdvance(text);
}

void ZQTextFieldEdit::setAttributes(const std::optional<graphics::TextAttributes>& attributes) {
    attributes_ = attributes;
}

void ZQTextFieldEdit::setTextColor(const QColor& colour) { setDefaultTextColor(colour); }

void ZQTextFieldEdit::setFieldFont(const QFont& font) { setFont(font); }

void ZQTextFieldEdit::setAttributedText(const QString& text) {
    applying_ = true;
    setPlainText(text);
    applyAttributes();
    // Read back from the document, not copied from the argument, because contentsChanged compares
    // with toPlainText, which may normalise characters. A report already due stays due.
    lastText_ = toPlainText();
    applying_ = false;
}

void ZQTextFieldEdit::applyAttributes() {
    if (!attributes_) return;
    QTextCharFormat format;
    if (!attributes_->font.isNull()) {
        // The engine slants an italic text with the font's matrix: the field shows the face's own italic,
        // whose letters are as wide.
        QFont face = attributes_->font.qfont();
        if (attributes_->font.matrix().m21() != 0) face.setItalic(true);
        format.setFont(face);
        // A negative stroke width draws the letters filled and outlined, that width in percent of the
        // size, which is how the engine makes bold; the outline leaves the letters' advances as they are.
        if (attributes_->strokeWidth < 0) {
            const QColor outline = attributes_->strokeColor.value_or(attributes_->color.value_or(defaultTextColor()));
            // A stroke width of -3 on a 40 point face gives a pen 1.2 wide.
            format.setTextOutline(QPen(outline, -attributes_->strokeWidth / 100.0 * face.pointSizeF()));
        }
    }
    if (attributes_->color) format.setForeground(*attributes_->color);
    format.setFontUnderline(attributes_->underline);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    // Merging changes only the properties set above: without a colour in the attributes, the
    // letters keep the one they have.
    cursor.mergeCharFormat(format);
}

void ZQTextFieldEdit::setFieldWidth(double width) {
    fieldWidth_ = width;
    setTextWidth(width);
}

void ZQTextFieldEdit::beginEditing() {
    setTextInteractionFlags(Qt::TextEditorInteraction);
    // Keys reach a focused item only while its view has the keyboard focus, so the view takes it
    // first.
    if (scene() && !scene()->views().isEmpty()) scene()->views().first()->setFocus(Qt::MouseFocusReason);
    setFocus(Qt::MouseFocusReason);
}

void ZQTextFieldEdit::endEditing() {
    if (hasFocus()) clearFocus();
}

bool ZQTextFieldEdit::isEditing() const { return hasFocus(); }

void ZQTextFieldEdit::contentsChanged(int position, int removed, int added) {
    if (applying_) return;
    const QString now = toPlainText();
    // The document reports format changes as a replacement of equal text; only text changes count.
    if (now == lastText_) return;
    const QString replacement = now.mid(position, added);
    // Position and removed count refer to the text before the change, so the width must be worked
    // out before lastText_ is replaced.
    const double width =
        grownWidth(lastText_, position, removed, replacement, [this](const QString& s) { return textWidthOf(s); });
    lastText_ = now;
    setFieldWidth(width);
    if (widthChanged_) widthChanged_(width);

    // Each change gets a new number, and a timer whose number is no longer pending does nothing:
    // changes at 0, 0.05 and 0.08 s lead to one report at about 0.18 s. The QPointer covers a
    // field destroyed during the wait.
    const uint64_t edit = ++edits_;
    pendingEdit_ = edit;
    QPointer<ZQTextFieldEdit> self(this);
    core::MainQueue::after(0.1, [self, edit] {
        if (self && self->pendingEdit_ == edit) self->flushPendingEdit();
    });
}

void ZQTextFieldEdit::flushPendingEdit() {
    if (!pendingEdit_) return;
    // Cleared before the delegate is called, so a flush from inside the callback, or the timer
    // still to fire, finds nothing due.
    pendingEdit_ = 0;
    applying_ = true;
    applyAttributes();
    applying_ = false;
    if (editDelegate_) editDelegate_->textFileEdited(this);
}

bool ZQTextFieldEdit::sceneEvent(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && hasFocus() && isFieldKey(static_cast<QKeyEvent*>(event))) {
        // Once the override is accepted, Qt delivers the key as an ordinary key press instead of
        // triggering a matching shortcut.
        event->accept();
        return true;
    }
    return QGraphicsTextItem::sceneEvent(event);
}

void ZQTextFieldEdit::keyPressEvent(QKeyEvent* event) {
    // One text per field: Return ends nothing and adds no line.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
    // Accepted even if the base class made no use of the key, so that it does not travel on to the
    // parent item.
    if (isFieldKey(event)) event->accept();
}

void ZQTextFieldEdit::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Sent before the base class handles the press, so the delegate still sees the old caret
    // position. A press that also brings the focus can report twice, here and in focusInEvent.
    if (editDelegate_) editDelegate_->textFileBegainEdit(this);
    QGraphicsTextItem::mousePressEvent(event);
}

void ZQTextFieldEdit::focusInEvent(QFocusEvent* event) {
    QGraphicsTextItem::focusInEvent(event);
    if (editDelegate_) editDelegate_->textFileBegainEdit(this);
}
