// ZQMotionImageView — the thumbnail of one preset in the preset picker: draws its image and, while the
// preset is the chosen one (`check`) or the mouse is over it (`mouseMove`), a 2-point ring along its
// bounds. A press calls its block; the second press of a double click is ignored, so a double click
// chooses once. Owned by its cell; main thread only.
#pragma once

#include "app/controls/ZQDrawImageView.h"

#include <functional>

class ZQMotionImageView : public ZQDrawImageView {
    Q_OBJECT
public:
    explicit ZQMotionImageView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQMotionImageView}; }

    bool check() const { return check_; }
    // Stores the flag, clears the hover mark and redraws.
    void setCheck(bool check);
    bool mouseMove() const { return mouseMove_; }
    void setMouseMove(bool over);
    void setCheckBlcok(std::function<void()> block) { checkBlcok_ = std::move(block); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool check_ = false;
    bool mouseMove_ = false;
    std::function<void()> checkBlcok_;
};
