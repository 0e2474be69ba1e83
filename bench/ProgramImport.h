// Imports in a benchmark's own program run, as a user makes them: a folder dropped on a widget of the real
// window (the media library's drop area), and whether the import sheet is still up. Main thread only.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace benchsupport {

// Drops `folder` on the centre of `target` with the events of a drag that ends there.
inline void dropFolder(QWidget* target, const QString& folder) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(folder)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(target)->event(&drop);
}

// Whether the import sheet shows (its file count field is visible).
inline bool importSheetShown() {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QStringLiteral("countField") && widget->isVisible()) return true;
    return false;
}

}  // namespace benchsupport
