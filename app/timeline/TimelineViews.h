// TimelineViews — lifetime and notification helpers shared by the timeline's views.
//
// Lifetime: a view the timeline replaces or removes is hidden and released with deleteLater, never deleted
// inside a handler; a view that holds the mouse gesture under way (MouseGesture) is released only once that
// gesture has ended, so a pressed clip survives its own press, drag and release.
//
// Notification objects: engine items travel as std::shared_ptr<ZQAVBaseItem>, a transition badge as its
// QObject pointer. Main thread only.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"

#include <QObject>
#include <QRectF>
#include <QVariant>

#include <memory>

class QWidget;

namespace TimelineViews {

// Hides the view and deletes it later (after the gesture under way inside it, if any, has ended).
void release(QWidget* view);

// The open project's zoom (seconds per 12 points), at which every row and clip view lays itself out.
double timeScale();

// Sets the widget's geometry from a frame in points (rounded to whole pixels).
void applyFrame(QWidget* view, const QRectF& frame);

QVariant itemObject(const std::shared_ptr<ZQAVBaseItem>& item);
std::shared_ptr<ZQAVBaseItem> itemFromObject(const QVariant& object);
QVariant viewObject(QObject* view);

}  // namespace TimelineViews
