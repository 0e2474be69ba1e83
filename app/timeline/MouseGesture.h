// MouseGesture — the mouse held by the view that was pressed, from the press to the release. While it is
// under way every mouse move and the release reach this gesture (and no other widget), wherever the
// pointer is and even when the pressed view is hidden meanwhile, as positions on the screen. The view
// reports them to whoever follows the gesture; the timeline turns them into its own coordinates.
//
// Owned by the pressed view (a child QObject); main thread only.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;

class MouseGesture : public QObject {
    Q_OBJECT
  public:
    explicit MouseGesture(QWidget* owner);
    ~MouseGesture() override;

    // Starts holding the mouse (after the owner took the press).
    void begin();
    bool isActive() const { return active_; }
    // Whether a gesture under way belongs to `view` or to a view inside it.
    static bool isActiveWithin(const QWidget* view);

  signals:
    // A move with the button held, in screen coordinates.
    void moved(QPointF globalPosition);
    // The release; the gesture has ended when this is emitted.
    void released(QPointF globalPosition);
    // After the release has been handled by everyone.
    void ended();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void finish();

    QPointer<QWidget> owner_;
    bool active_ = false;
};
