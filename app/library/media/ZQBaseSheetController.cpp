/*
 * Runs a dialog as a window-modal sheet and latches its end, so sheetDidEnd() is called at most
 * once per object.
 */
#include "app/library/media/ZQBaseSheetController.h"

ZQBaseSheetController::ZQBaseSheetController(QWidget* parent) : QDialog(parent) {}

void ZQBaseSheetController::beginSheetModalForWindow(QWidget* window) {
    if (window) setParent(window->window(), Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    open();
}

void ZQBaseSheetController::endSheet() {
    if (sheetEnded_) return;
    sheetEnded_ = true;
    hide();
    sheetDidEnd();
}
