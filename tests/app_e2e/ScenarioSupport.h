// Helpers of the application scenario: the main loop run on the real clock until a condition holds,
// screenshots saved for review and read at a few pixels, drags from outside the program (file URLs)
// delivered as a window would, widgets found by their object names, and the consistency of what the
// timeline shows, what the project holds and what the engine holds.
#pragma once

#include "app/library/grid/JXGridView.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace scenario {

// Runs the main loop until `done` holds or `seconds` of real time pass; answers done().
bool waitUntil(const std::function<bool()>& done, double seconds = 30);
// Runs the main loop for `seconds` of real time.
void runFor(double seconds);

// Saves the window's picture as <renders>/scenario/<name>.png and answers it.
QImage screenshot(QWidget* window, const QString& name);
// The screenshot's colour at `inView` of `view` (a widget inside `window`).
QColor pixelOf(const QImage& image, QWidget* window, QWidget* view, QPoint inView);
// Whether two colours are within `tolerance` in every channel.
bool near(const QColor& a, const QColor& b, int tolerance = 12);

// A drag from outside the program carrying the paths as file URLs: enter, move and drop at `at` in
// `target`, as the window delivers them. Answers whether the drop was accepted; `entered` tells whether
// the enter was.
bool dropFiles(QWidget* target, const QStringList& paths, QPoint at, bool* entered = nullptr);

// A drag of the program's own data passing over `target`: enter at `at`, then a move 4 points right.
void dragOver(QWidget* target, QMimeData* mime, QPoint at);
// dragOver, then the drop where the move ended; answers whether the drop was accepted.
bool dragAndDrop(QWidget* target, QMimeData* mime, QPoint at);
// Drags the grid's first shown item a little way with the mouse; the grid hands the drag to `runner`,
// which stands in for the window system's drag loop (and delivers the drag events itself).
void dragFirstItem(JXGridView* grid, JXGridView::DragRunner runner);

// The visible widget of that type (and object name, unless empty) anywhere in the application; null when
// none.
template <class T>
T* shown(const QString& name = {}) {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* typed = qobject_cast<T*>(widget);
            typed && (name.isEmpty() || widget->objectName() == name) && widget->isVisible())
            return typed;
    }
    return nullptr;
}

// The timeline's rows, the project's tracks and the engine's store agree: the store checks itself; every
// project track's items lie in the engine's track of their ID, in the same order, with the track's Mute
// as the engine's; every row shows its track's items. Empty when they agree, else what differs.
QString timelineDisagreement();

}  // namespace scenario
