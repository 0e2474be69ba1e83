// ZQSideBarButtonCell — one button of the library side bar: a picture above a short title, drawn dark.
// The selected (or pressed) button shows its main picture, a blue title, a lighter background and an
// outline open towards the panel; the others their alternate picture, a light grey title and a line on
// their right edge. Owned by its side bar; main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class ZQSideBarButtonCell : public QAbstractButton {
    Q_OBJECT
public:
    static const QColor kOnBackground;
    static const QColor kOffBackground;
    static const QColor kOnTextColor;
    static const QColor kOffTextColor;

    explicit ZQSideBarButtonCell(QWidget* parent = nullptr);

    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& c);
    QPixmap image() const { return image_; }
    void setImage(const QPixmap& image);
    QPixmap alternateImage() const { return alternateImage_; }
    void setAlternateImage(const QPixmap& image);

    bool isOn() const { return isChecked(); }
    // The picture for the cell's state: the main one when on or pressed, else the alternate (or main).
    QPixmap pictureForState() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double borderWidth_ = 2.0;
    QColor textColor_{Qt::white};
    QPixmap image_;
    QPixmap alternateImage_;
};
