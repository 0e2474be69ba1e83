// ZQWindowTitleBarView — the custom title bar of ZQWindow and of dialogs laid out without one: a coloured
// strip with the title centred (`winTitle`) and the close, minimise and zoom buttons at its right end.
// Drags on the bar move its window (the bar leaves mouse presses to the window). Owned by its window;
// main thread only.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class ZQHoverButton;

class ZQWindowTitleBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    explicit ZQWindowTitleBarView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQWindowTitleBarView}; }

    QLabel* winTitle() const { return winTitle_; }
    QString title() const;
    void setTitle(const QString& title);
    void setTitleColor(const QColor& color);
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& color);

    ZQHoverButton* closeButton() const { return closeButton_; }
    ZQHoverButton* minButton() const { return minButton_; }
    ZQHoverButton* zoomButton() const { return zoomButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    QColor bgColor_{31, 31, 31};
    QLabel* winTitle_ = nullptr;
    ZQHoverButton* closeButton_ = nullptr;
    ZQHoverButton* minButton_ = nullptr;
    ZQHoverButton* zoomButton_ = nullptr;
};
