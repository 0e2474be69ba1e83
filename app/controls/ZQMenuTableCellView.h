// ZQMenuTableCellView — one 30-point row of the pop-up list ZQMenuTableView: a text with an optional icon,
// or a colour swatch. Under the mouse a text row takes its hover background, hover icon and hover text
// colour, and a swatch row a blue-grey border; leaving restores the rest look. A click reports `clicked`.
// Owned by its list; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include <QLabel>

class ZQMenuTableCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconLeading = 29;
    static constexpr int kPlainLeading = 8;

    explicit ZQMenuTableCellView(QWidget* parent = nullptr);

    ZQColorView* bgView() const { return bgView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* iconImageView() const { return iconImageView_; }
    int titleLeading() const { return titleLeading_; }

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& c);
    QColor textHoverColor() const { return textHoverColor_; }
    void setTextHoverColor(const QColor& c) { textHoverColor_ = c; }
    QColor hoverBgColor() const { return hoverBgColor_; }
    void setHoverBgColor(const QColor& c) { hoverBgColor_ = c; }
    QString imageName() const { return imageName_; }
    // Shows the image of that name (none for an empty name); the text starts 29 points in with an image,
    // 8 without.
    void setImageName(const QString& name);
    QString hoverImageName() const { return hoverImageName_; }
    void setHoverImageName(const QString& name) { hoverImageName_ = name; }
    // The swatch colour; invalid for a text row.
    QColor backGroundColor() const { return backGroundColor_; }
    void setBackGroundColor(const QColor& c);

    bool isHovered() const { return hovered_; }
    void mouseEntered();
    void mouseExited();

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showIcon(const QString& name);
    void layoutContent();
    void colourTitle(const QColor& c);

    ZQColorView* bgView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* iconImageView_ = nullptr;
    int titleLeading_ = kPlainLeading;
    QString text_;
    QColor textColor_{51, 51, 51};
    QColor textHoverColor_{95, 162, 226};
    QColor hoverBgColor_{243, 247, 250};
    QString imageName_;
    QString hoverImageName_;
    QColor backGroundColor_;
    bool hovered_ = false;
    bool pressed_ = false;
};
