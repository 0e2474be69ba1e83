// WrappedLineDelegate — draws a list's text rows wrapped to the list's width: at spaces where the text has
// them, and within a word that is wider than the row by itself (a file name without spaces), so that no
// part of a line runs past the list's edge. Each row is as tall as its wrapped lines and a small gap, and a
// thin rule between two rows tells where one entry ends and the next begins. Qt's own delegate wraps at
// spaces only. For rows of plain text (no icon, no check box); main thread, as any delegate.
//
//   list->setWordWrap(true);
//   list->setItemDelegate(new WrappedLineDelegate(list));
#pragma once

#include <QStyledItemDelegate>

class WrappedLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
