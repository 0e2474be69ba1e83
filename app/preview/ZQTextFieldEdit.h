// ZQTextFieldEdit — the in-place text field of a text drag view: edits one text of a text template in the
// item's font, colour and attributes, laid out as the engine lays out text (one point is one render unit),
// grows with the text (never narrower than 100 points, 105 right after a deletion from a short text) and
// reports to its drag view: `textFileBegainEdit` when editing begins or the caret moves, `textFileEdited`
// 0.1 s after each change (or at once on flushPendingEdit), once the attributes are applied to the whole
// text again.
//
// While it has the focus it takes printable keys, Delete, Backspace and the clipboard keys, and accepts
// their shortcut override, so no shortcut of the window (play on space or "s", delete or copy and paste of
// clips) sees them.
//
// A child item of its drag view, drawn y down inside the drag view's y-up coordinates. Main thread only.
#pragma once

#include "platform/graphics/AttributedText.h"

#include <QGraphicsTextItem>

#include <functional>
#include <optional>

class ZQTextFieldEdit;

class ZQTextFieldEditDelegte {
  public:
    virtual ~ZQTextFieldEditDelegte() = default;
    virtual void textFileBegainEdit(ZQTextFieldEdit* field) { Q_UNUSED(field); }
    virtual void textFileEdited(ZQTextFieldEdit* field) { Q_UNUSED(field); }
};

class ZQTextFieldEdit : public QGraphicsTextItem {
    Q_OBJECT
  public:
    using WidthFunction = std::function<double(const QString&)>;

    explicit ZQTextFieldEdit(QGraphicsItem* parent = nullptr);

    // The field's width after replacing [location, location + length) of `text` by `replacement`, with
    // single-line widths measured by `width`.
    static double grownWidth(const QString& text, int location, int length, const QString& replacement,
                             const WidthFunction& width);
    // The single-line width of `text` in the field's font.
    double textWidthOf(const QString& text) const;

    std::optional<graphics::TextAttributes> attributes() const { return attributes_; }
    void setAttributes(const std::optional<graphics::TextAttributes>& attributes);
    void setTextColor(const QColor& colour);
    void setFieldFont(const QFont& font);
    // The text with `attributes` over all of it.
    void setAttributedText(const QString& text);
    QString stringValue() const { return toPlainText(); }

    ZQTextFieldEditDelegte* editDelegate() const { return editDelegate_; }
    void setEditDelegate(ZQTextFieldEditDelegte* delegate) { editDelegate_ = delegate; }
    // Told the field's new width after each change (the drag view follows).
    void setWidthChanged(std::function<void(double)> changed) { widthChanged_ = std::move(changed); }

    double fieldWidth() const { return fieldWidth_; }
    void setFieldWidth(double width);
    // Takes the caret (editable) / gives it up.
    void beginEditing();
    void endEditing();
    bool isEditing() const;
    // The report of the last change, due 0.1 s after it: made at once, or dropped. Nothing when none is due.
    bool hasPendingEdit() const { return pendingEdit_ != 0; }
    void flushPendingEdit();
    void dropPendingEdit() { pendingEdit_ = 0; }

  protected:
    bool sceneEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    // Taking the caret is a selection change too.
    void focusInEvent(QFocusEvent* event) override;

  private:
    void contentsChanged(int position, int removed, int added);
    void applyAttributes();

    std::optional<graphics::TextAttributes> attributes_;
    ZQTextFieldEditDelegte* editDelegate_ = nullptr;
    std::function<void(double)> widthChanged_;
    QString lastText_;
    double fieldWidth_ = 100;
    bool applying_ = false;
    uint64_t edits_ = 0;
    uint64_t pendingEdit_ = 0;  // the change whose report is due; 0 when none
};
