// FloatingPanelCloser — closes a floating panel (the text panel's font or colour panel) when the user
// clicks anywhere else in the application (a left press or release in another window) or the application
// stops being the active one. It watches through an application event filter that exists only while the
// panel is shown: installed by `watch`, removed when the panel is hidden or closed, so panels opened many
// times leave no watcher behind. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class FloatingPanelCloser : public QObject {
    Q_OBJECT
public:
    explicit FloatingPanelCloser(QObject* parent = nullptr) : QObject(parent) {}
    ~FloatingPanelCloser() override;

    // Starts watching for `panel` (replacing any panel watched before).
    void watch(QWidget* panel);
    // Whether the application event filter is installed now.
    bool isWatching() const { return watching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stop();
    void closePanel();

    QPointer<QWidget> panel_;
    QMetaObject::Connection stateConnection_;
    bool watching_ = false;
};
