// What a library item's tooltip shows: the tooltip the item hands to QToolTip on a hover (through a real
// tool-tip event on the item), read as Qt renders it (rich text when it looks like markup, else plain).
// Main thread.
#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace tooltiptest {

// The text a tooltip string shows on screen.
inline QString shownText(const QString& tip) {
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText();
}

// Hovers the widget long enough for its tooltip and answers the text the tooltip shows (empty when none).
inline QString hoverToolTip(QWidget* widget) {
    QToolTip::hideText();
    const QPoint local = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, local, widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &event);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shownText(tip);
}

}  // namespace tooltiptest
