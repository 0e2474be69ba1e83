// ZQBaseSheetController — a small window run as a sheet: window-modal over the window it is attached to,
// shown without a nested event loop (QDialog::open). Ending the sheet hides it once; ending it again does
// nothing. Subclasses fill the window and learn of the end through sheetDidEnd(). Owned by the window it is
// attached to (or by whoever made it when it has none); main thread only.
#pragma once

#include <QDialog>

class ZQBaseSheetController : public QDialog {
    Q_OBJECT
  public:
    explicit ZQBaseSheetController(QWidget* parent = nullptr);

    // Attaches the sheet to the top-level window of `window` (none: a window of its own) and shows it.
    void beginSheetModalForWindow(QWidget* window);
    // Hides the sheet; nothing when it is not shown or has ended before.
    virtual void endSheet();
    bool isSheetEnded() const { return sheetEnded_; }

  protected:
    // Called once, when the sheet has been hidden by endSheet.
    virtual void sheetDidEnd() {}

  private:
    bool sheetEnded_ = false;
};
