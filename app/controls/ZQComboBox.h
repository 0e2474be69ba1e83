// ZQComboBox — the application's drop-down control: a coloured, bordered box showing the current choice
// (text, optional icon) and an arrow. A click on the enabled box opens the pop-up list (ZQMenuTableView)
// right under it as a child window of `superWindow`, with the hover border and arrow; a pick sets the
// box's title (and icon), calls `selectedBlock` once and returns the box to its rest look. A list closed
// by a click elsewhere also returns the box to its rest look. The box keeps its list weakly and reuses it
// while it is alive. Owned by its parent widget; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class ZQMenuTableView;

class ZQComboBox : public ZQColorView {
    Q_OBJECT
public:
    using SelectedBlock = std::function<void(const QString& text, const std::optional<QString>& imageName)>;

    explicit ZQComboBox(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQComboBox}; }

    bool enable() const { return enable_; }
    void setEnable(bool on);
    QWidget* superWindow() const { return superWindow_; }
    void setSuperWindow(QWidget* window) { superWindow_ = window; }

    QColor disenabledColor() const { return disenabledColor_; }
    void setDisenabledColor(const QColor& c) { disenabledColor_ = c; }
    QString arrowImageName() const { return arrowImageName_; }
    void setArrowImageName(const QString& name);
    QString hoverArrowImageName() const { return hoverArrowImageName_; }
    void setHoverArrowImageName(const QString& name) { hoverArrowImageName_ = name; }
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString iconImage() const { return iconImage_; }
    void setIconImage(const QString& name);
    QColor normalBorderColor() const { return normalBorderColor_; }
    void setNormalBorderColor(const QColor& c);
    QColor hoverBorderColor() const { return hoverBorderColor_; }
    void setHoverBorderColor(const QColor& c) { hoverBorderColor_ = c; }
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& c);
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    qint64 selectedIndex() const { return selectedIndex_; }
    // Shows the text list's entry at that index (an index outside the list shows nothing new).
    void setSelectedIndex(qint64 index);
    QStringList textList() const { return textList_; }
    void setTextList(const QStringList& list) { textList_ = list; }
    // Icons of the list's entries; nullopt for a text-only list. Shows or hides the icon view and, on the
    // next turn of the event loop, moves the text to 29 (icons) or 8 points from the left.
    std::optional<QStringList> imageList() const { return imageList_; }
    void setImageList(const std::optional<QStringList>& list);
    SelectedBlock selectedBlock() const { return selectedBlock_; }
    void setSelectedBlock(SelectedBlock block) { selectedBlock_ = std::move(block); }
    QColor unEnableColor() const { return unEnableColor_; }
    void setUnEnableColor(const QColor& c) { unEnableColor_ = c; }
    QColor enableColor() const { return enableColor_; }
    void setEnableColor(const QColor& c) { enableColor_ = c; }

    QLabel* arrowImageView() const { return arrowImageView_; }
    QLabel* iconImageView() const { return iconImageView_; }
    QLabel* textfield() const { return textfield_; }
    ZQMenuTableView* menuView() const { return menuView_; }
    // Whether the box shows its open look (hover border and arrow).
    bool isOpenLook() const { return openLook_; }

    // Opens the list under the box.
    void popMenu();
    // The list's frame on the screen: under the box, as wide as it, min(entries × 30 + 10, 300) high.
    QRect menuFrame() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();
    void showTitle();
    void restLook();
    void pickHandler(const std::optional<QString>& text, const std::optional<QString>& imageName);

    bool enable_ = false;
    QPointer<QWidget> superWindow_;
    QColor disenabledColor_;
    QString arrowImageName_;
    QString hoverArrowImageName_;
    QString title_;
    QString iconImage_;
    QColor normalBorderColor_;
    QColor hoverBorderColor_;
    QColor titleColor_{51, 51, 51};
    QFont titleFont_;
    qint64 selectedIndex_ = 0;
    QStringList textList_;
    std::optional<QStringList> imageList_;
    SelectedBlock selectedBlock_;
    QColor unEnableColor_{0, 0, 0, 26};
    QColor enableColor_{243, 247, 250};
    QLabel* arrowImageView_ = nullptr;
    QLabel* iconImageView_ = nullptr;
    QLabel* textfield_ = nullptr;
    QPointer<ZQMenuTableView> menuView_;
    int textLeading_ = 8;
    bool openLook_ = false;
};
