// ZQMenuTableView — the pop-up list under a drop-down box (and the text panel's colour list): a dialog
// window (never masked) with one column of 30-point rows of texts, texts with icons, or colour swatches.
// Choosing a row other than the selected one reports it through `selectedBlock` (text, image name) or
// `selectedColorBlock` and closes the list; choosing the selected row again reports nothing. A left click
// in any other window of the application closes the list; the watcher of those clicks is an event filter
// the list owns, so it lives exactly as long as the list. The list keeps its lists, blocks and selection
// between showings and is not deleted when closed; it belongs to the window that hosts it (its user
// attaches it with ZQWindow::addChildWindow). Main thread only.
#pragma once

#include "app/controls/ZQBaseWindow.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QScrollArea;
class ZQMenuTableCellView;

class ZQMenuTableView : public ZQBaseWindow {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;
    // A drop-down box's list is the smaller of rows × 30 + 10 and 300 points high.
    static int heightForRows(qsizetype rows);

    using SelectedBlock = std::function<void(std::optional<QString> text, std::optional<QString> imageName)>;
    using SelectedColorBlock = std::function<void(QColor colour)>;

    explicit ZQMenuTableView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQMenuTableView}; }

    QScrollArea* tableView() const { return tableView_; }

    QStringList textList() const { return textList_; }
    void setTextList(const QStringList& list);
    // Icon names parallel to the text list; an empty list means "none".
    QStringList imageList() const { return imageList_; }
    void setImageList(const QStringList& list);
    // Swatch rows; when not empty it decides the row count.
    QList<QColor> colorList() const { return colorList_; }
    void setColorList(const QList<QColor>& list);
    SelectedBlock selectedBlock() const { return selectedBlock_; }
    void setSelectedBlock(SelectedBlock block) { selectedBlock_ = std::move(block); }
    SelectedColorBlock selectedColorBlock() const { return selectedColorBlock_; }
    void setSelectedColorBlock(SelectedColorBlock block) { selectedColorBlock_ = std::move(block); }

    int numberOfRows() const;
    ZQMenuTableCellView* cellAt(int row) const;
    // -1 while nothing has been chosen.
    int selectedRow() const { return selectedRow_; }
    // What a click on a row does: a new row becomes selected, is reported and the list closes; the
    // selected row, or a row that does not exist, changes nothing.
    void selectRow(int row);

signals:
    // The list closed, by a choice or by a click elsewhere.
    void dismissed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reloadData();
    void tableViewSelectionDidChange();
    void layoutRows();

    QScrollArea* tableView_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QList<ZQMenuTableCellView*> cells_;
    QStringList textList_;
    QStringList imageList_;
    QList<QColor> colorList_;
    SelectedBlock selectedBlock_;
    SelectedColorBlock selectedColorBlock_;
    int selectedRow_ = -1;
};
