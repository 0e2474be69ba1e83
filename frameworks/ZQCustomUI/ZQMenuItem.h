// ZQMenuItem — one row of a ZQMenu: a title with its colours (at rest, hovered, pressed), an optional icon
// (and hovered icon), a hover background, a tick (`isSelected`, or control state on), an optional
// sub-menu, a tag, and the action called with the item when it is chosen. A disabled item cannot be chosen.
// Owned by the menu it is added to; main thread only.
#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <functional>

class ZQMenu;

class ZQMenuItem : public QObject {
    Q_OBJECT
public:
    explicit ZQMenuItem(QObject* parent = nullptr) : QObject(parent) {}
    ~ZQMenuItem() override;
    static ZQMenuItem* NewMenuItem() { return new ZQMenuItem; }

    virtual bool isSeparator() const { return false; }

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& c) { titleColor_ = c; }
    QColor titleHoverColor() const { return titleHoverColor_.isValid() ? titleHoverColor_ : titleColor_; }
    void setTitleHoverColor(const QColor& c) { titleHoverColor_ = c; }
    QColor titleDownColor() const { return titleDownColor_.isValid() ? titleDownColor_ : titleHoverColor(); }
    void setTitleDownColor(const QColor& c) { titleDownColor_ = c; }
    QColor hoverBackgroundColor() const { return hoverBackgroundColor_; }
    void setHoverBackgroundColor(const QColor& c) { hoverBackgroundColor_ = c; }
    QPixmap iconImage() const { return iconImage_; }
    void setIconImage(const QPixmap& image) { iconImage_ = image; }
    QPixmap iconHoverImage() const { return iconHoverImage_.isNull() ? iconImage_ : iconHoverImage_; }
    void setIconHoverImage(const QPixmap& image) { iconHoverImage_ = image; }
    // Where the title starts, in points from the row's left edge; negative: placed by the menu.
    double labelX() const { return labelX_; }
    void setLabelX(double x) { labelX_ = x; }

    bool isSelected() const { return selected_; }
    void setIsSelected(bool on) { selected_ = on; }
    // 0 off, 1 on (ticked like a selected item), -1 mixed.
    int controlState() const { return controlState_; }
    void setControlState(int state) { controlState_ = state; }
    bool showsTick() const { return selected_ || controlState_ == 1; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setAction(std::function<void(ZQMenuItem*)> action) { action_ = std::move(action); }
    bool hasAction() const { return bool(action_); }
    void sendAction() {
        if (action_) action_(this);
    }

    // A sub-menu opened beside the item while it is hovered; the item owns it.
    ZQMenu* subMenu() const;
    void setSubMenu(ZQMenu* menu);
    bool indicatorEnable() const { return indicatorEnable_; }
    void setIndicatorEnable(bool on) { indicatorEnable_ = on; }

private:
    QString title_;
    QColor titleColor_{51, 51, 51};
    QColor titleHoverColor_, titleDownColor_;
    QColor hoverBackgroundColor_{24, 119, 225};
    QPixmap iconImage_, iconHoverImage_;
    double labelX_ = -1.0;
    bool selected_ = false;
    int controlState_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    bool indicatorEnable_ = false;
    std::function<void(ZQMenuItem*)> action_;
    QPointer<ZQMenu> subMenu_;
};
