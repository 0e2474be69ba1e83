// ArrowStepper — a stepper: an up arrow over a down arrow that raise and lower the control's own whole
// number by one within its range (0 to 100 unless set), one step per press. The arrow under a held press
// is drawn in the panels' blue. Drawn in the edit panels' colours: a grey 101 outline and grey 170 arrows
// (grey 101 while disabled, when it takes no press) on the panel's background. Owned by its parent widget; main thread.
#pragma once

#include <QWidget>

class ArrowStepper : public QWidget {
    Q_OBJECT
  public:
    explicit ArrowStepper(QWidget* parent = nullptr);

    int value() const { return value_; }
    // Kept inside the range.
    void setValue(int value);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // The range, its ends swapped when given the wrong way round; the value is pulled inside it.
    void setRange(int minimum, int maximum);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    enum class Arrow { none, up, down };
    Arrow arrowAt(const QPointF& point) const;

    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = 100;
    Arrow pressed_ = Arrow::none;
};
