// ZQHoverButton — a custom-drawn push button with a look per mouse state (normal, hovered, pressed,
// disabled): title colour, background colour, border colour and image for each, a rounded optional border.
// A click while enabled emits `clicked` (QAbstractButton). The colours actually drawn ("drawn" colours) are
// fields of their own, set from the per-state colours whenever the state changes, so that subclasses may set
// them directly. Owned by its parent widget; main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointer>

#include <QLabel>

class ZQHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class MouseState { Normal, Hover, Down, Disabled };
    struct Look {
        QColor title;
        QColor background;
        QColor border;
        QPixmap image;
    };

    explicit ZQHoverButton(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQHoverButton}; }

    QString title() const { return text(); }
    void setTitle(const QString& title);

    // Colours: an invalid colour is "not set"; a hovered or pressed look falls back to the one before it.
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& c);
    QColor titleHoverColor() const { return titleHoverColor_; }
    void setTitleHoverColor(const QColor& c);
    QColor titleDownColor() const { return titleDownColor_; }
    void setTitleDownColor(const QColor& c);
    QColor titleDisableColor() const { return titleDisableColor_; }
    void setTitleDisableColor(const QColor& c);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);
    QColor backgroundHoverColor() const { return backgroundHoverColor_; }
    void setBackgroundHoverColor(const QColor& c);
    QColor backgroundDownColor() const { return backgroundDownColor_; }
    void setBackgroundDownColor(const QColor& c);
    QColor backgroundDisableColor() const { return backgroundDisableColor_; }
    void setBackgroundDisableColor(const QColor& c);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);
    QColor borderHoverColor() const { return borderHoverColor_; }
    void setBorderHoverColor(const QColor& c);
    QColor borderDownColor() const { return borderDownColor_; }
    void setBorderDownColor(const QColor& c);
    double borderLineWith() const { return borderLineWith_; }
    void setBorderLineWith(double w);
    bool hasBorder() const { return hasBorder_; }
    void setHasBorder(bool on);
    double borderRadius() const { return borderRadius_; }
    void setBorderRadius(double r);

    QPixmap image() const { return image_; }
    void setImage(const QPixmap& image);
    QPixmap hoverImage() const { return hoverImage_; }
    void setHoverImage(const QPixmap& image);
    QPixmap downImage() const { return downImage_; }
    void setDownImage(const QPixmap& image);
    // An image view that shows the current image instead of the button drawing it; it is laid over the
    // whole button and becomes the button's child.
    QLabel* imageView() const { return imageView_; }
    void setImageView(QLabel* view);

    QString keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const QString& key);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Keeps the hovered look whatever the mouse does.
    bool isHoverStateLock() const { return hoverStateLock_; }
    void setIsHoverStateLock(bool on);
    // After a click's action the button returns to its normal look (for actions that open a window).
    bool resetStateAfterSendAction() const { return resetAfterAction_; }
    void setResetStateAfterSendAction(bool on) { resetAfterAction_ = on; }

    // Enables or disables the button and shows it: a disabled one is drawn at half opacity.
    bool enabledToAlpha() const { return enabledToAlpha_; }
    void setEnabledToAlpha(bool on);
    // The look follows the effective enabled state (QWidget::setEnabled on the button or on any of its
    // parents): every change of it applies the look of the new state (applyEnabledLook).

    bool isEnter() const { return isEnter_; }
    bool isMouseDown() const { return isMouseDown_; }
    MouseState mouseState() const;
    // The look of a state from the per-state colours and images; subclasses may give a state a look of
    // their own, which then holds through every redraw of that state.
    virtual Look lookForState(MouseState state) const;

    // What is drawn now.
    QColor drawnTitleColor() const { return drawn_.title; }
    QColor drawnBackgroundColor() const { return drawn_.background; }
    QColor drawnBorderColor() const { return drawn_.border; }
    // The image drawn now (subclasses may replace it, e.g. by a selected or checked image).
    virtual QPixmap currentImage() const { return drawn_.image; }

    QSize sizeHint() const override;

protected:
    void setIsEnter(bool on) { isEnter_ = on; }
    void setIsMouseDown(bool on) { isMouseDown_ = on; }
    void setDrawnTitleColor(const QColor& c) { drawn_.title = c; }
    void setDrawnBackgroundColor(const QColor& c) { drawn_.background = c; }
    void setDrawnBorderColor(const QColor& c) { drawn_.border = c; }
    // Called when the effective enabled state has changed; the base applies the look of the new state.
    virtual void applyEnabledLook(bool enabled);
    // Sets the drawn look from the current mouse state and redraws.
    void refreshLook();
    // Whether the title is drawn beside the image (left-aligned after it) rather than centred.
    virtual bool titleBesideImage() const { return false; }

    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor titleColor_{51, 51, 51};
    QColor titleHoverColor_, titleDownColor_, titleDisableColor_;
    QColor backgroundColor_, backgroundHoverColor_, backgroundDownColor_, backgroundDisableColor_;
    QColor borderColor_, borderHoverColor_, borderDownColor_;
    double borderLineWith_ = 1.0;
    bool hasBorder_ = false;
    double borderRadius_ = 0.0;
    QPixmap image_, hoverImage_, downImage_;
    QPointer<QLabel> imageView_;
    QString keyEquivalent_;
    int tag_ = 0;
    bool hoverStateLock_ = false;
    bool resetAfterAction_ = false;
    bool enabledToAlpha_ = true;
    bool isEnter_ = false;
    bool isMouseDown_ = false;
    Look drawn_;
};
