// ZQSourceImportController — the import sheet: brings one file or a list of files into the media library in
// one sheet, showing how many files are done out of the total ("n/m"), the name of the file on show, a bar
// of the whole import and Cancel.
//
// Every file is analysed off the main thread (ImportFileCheck::analyse on the workers of analysisPool(),
// several files side by side, below the main thread's priority): its header, its cover, and whether it holds
// media at all. The results come back to the main thread in list order; a file that passed is shown and, 0.3
// s later (0.7 s for a one-file import), stored by a worker (the records due are written one batch at a time,
// in list order, so the main thread never waits for the library's database). A file with no media — nothing
// at its path, empty, no media bytes, damaged, or of a kind the library does not take — is refused: nothing
// is stored for it and the sheet lists it ("<name>: <reason>", in the current language). A file that holds
// less than its header claims still plays as far as its data goes: it is stored, and the sheet lists it under
// a title of its own ("<name>: only part of it could be read"). A file the library already holds is passed
// over without a word. When something was refused or read only in part the sheet stays open with its lists
// after the import has ended, until OK (the Cancel button, retitled) or Escape closes it.
//
// The sheet grows with its lists, but never past its window or the screen's available area (less the window
// manager's frame): where the room runs out, the lists share what is left and scroll, so its button stays in
// reach. Each file's name is shown on one line and isolated in its own direction (kit::ShownName).
//
// Whatever path the import takes, the completion, the stored-paths handler and "NotificationReloadResource"
// run on the main thread, and no widget is touched from a worker. After Cancel nothing more is stored, and
// the stored-paths handler names every file written before it, also one whose write the sheet has not yet
// counted. The completion answers NO when some file was refused or could not be written to the library
// (one log line per failed write).
//
// The callers keep no reference: the controller is made with `new`, keeps itself alive until its sheet has
// ended and every analysis has come back, and then releases itself with deleteLater. Main thread only.
//
//   auto* sheet = new ZQSourceImportController;
//   sheet->showForWindow(window, QVariantList{QUrl::fromLocalFile(path)}, {}, [](bool) {});
#pragma once

#include "app/library/media/ImportFileCheck.h"
#include "app/library/media/ZQBaseSheetController.h"
#include "app/library/ZQResourceEntity.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class ZQColorView;
class ZQHoverButton;
struct SourceImportState;
namespace core {
class WorkerPool;
}

class ZQSourceImportController : public ZQBaseSheetController {
    Q_OBJECT
  public:
    using ProgressHandler = std::function<void(double)>;
    using Completion = std::function<void(bool)>;
    // The paths this import stored, once it has ended (finished or cancelled); runs before the completion.
    using StoredPathsHandler = std::function<void(const QStringList& storedPaths)>;

    struct Refusal {
        QString path;
        ImportRefusal reason = ImportRefusal::None;
        QSize pictureSize;  // a picture refused as too large: its size, where known
    };

    explicit ZQSourceImportController(QWidget* parent = nullptr);
    ~ZQSourceImportController() override;

    void setStoredPathsHandler(StoredPathsHandler handler) { storedPathsHandler_ = std::move(handler); }

    // One file (a full path). A file the library holds already completes with YES at once, without a sheet.
    void showForWindow(QWidget* window, const QString& importFilePath, ProgressHandler progress,
                       Completion completion);
    // A list whose items are file URLs or path strings, mixed; a path given twice is read once.
    void showForWindow(QWidget* window, const QVariantList& importFiles, ProgressHandler progress,
                       Completion completion);
    // Cancel while the import runs; closes the sheet once it lists what was refused.
    void onCancelAction();
    void endSheet() override;

    // The record on show (main thread).
    std::shared_ptr<ZQResourceEntity> currentItem() const;
    bool isCanceled() const;
    // The files refused so far, in list order.
    const QList<Refusal>& refusals() const { return refusals_; }
    // The files imported though only part of each could be read, in list order.
    const QStringList& cutShortFiles() const { return cutShortFiles_; }
    // The workers that analyse imported files (one thread per core, at a priority below the main thread's).
    static core::WorkerPool& analysisPool();
    // Blocks until no file is being analysed (for a test's end, after its sheets have gone).
    static bool waitForAnalyses();
    // Test hook: runs on a store worker that holds the store lock, with a batch it is about to write
    // (nullptr: none).
    static void setBeforeStoreWriteForTesting(std::function<void()> hook);
    // The import has ended and the sheet waits for OK with its lists of refused and partly read files.
    bool isShowingRefusals() const { return showingRefusals_; }

    ZQColorView* bgView() const { return bgView_; }
    QLabel* titleField() const { return titleField_; }
    QLabel* countField() const { return countField_; }
    QLabel* fileNameField() const { return fileNameField_; }
    QProgressBar* prgressView() const { return prgressView_; }
    ZQHoverButton* cancelButton() const { return cancelButton_; }
    QLabel* refusalTitleField() const { return refusalTitleField_; }
    QListWidget* refusalList() const { return refusalList_; }
    QLabel* cutShortTitleField() const { return cutShortTitleField_; }
    QListWidget* cutShortList() const { return cutShortList_; }

  protected:
    void sheetDidEnd() override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Escape or the window's close button act as Cancel (or OK, once the import has ended).
    void reject() override;

  private:
    void windowDidLoad();
    void showCount(qint64 done, qint64 total);
    void setBar(qint64 done, qint64 total);
    void layoutSheet();
    // Where the sheet may lie: the screen's available area within its window, less a margin.
    QRect sheetBounds() const;
    // The window manager's frame around the sheet (none before it shows, or on a bare X display).
    QMargins windowFrame() const;
    // Moves the sheet by the least distance that brings its frame within sheetBounds().
    void keepWithinBounds();
    // Starts the analysis of every path on the workers; `settleDelay` is the pause before each store.
    void startAnalysis(const QStringList& paths, double settleDelay);
    void addRefusal(const QString& path, ImportRefusal reason, QSize pictureSize = {});
    void addCutShort(const QString& path);
    // Hands the records waiting to be stored to a worker, one batch at a time, in list order.
    void storeNext();
    // The end of an import that was not cancelled: stored-paths handler, completion, notification, then
    // the sheet ends, or stays with its list of refused files.
    void finish();
    // The paths the workers have written to the library, in order; waits for a write under way.
    QStringList storedPaths() const;
    void finishIfDone();
    void releaseWhenDone();

    // Steps the workers hand to the main thread.
    friend struct SourceImportSteps;
    void fileAnalysed(qint64 index, const ImportOutcome& outcome);
    void showOutcome(qint64 index, const ImportOutcome& outcome);
    void settle(const std::shared_ptr<ZQResourceEntity>& record);
    // What a worker stored of a batch; a failed write is logged.
    struct StoreResult {
        QString path;
        bool stored = false;
        bool skipped = false;  // cancelled before its write
    };
    void recordsStored(const QList<StoreResult>& results);

    std::shared_ptr<SourceImportState> state_;
    ProgressHandler progressHandler_;
    Completion completion_;
    StoredPathsHandler storedPathsHandler_;
    QList<Refusal> refusals_;
    QStringList cutShortFiles_;
    int failedWrites_ = 0;

    QStringList paths_;                                  // the files analysed, in list order
    std::vector<std::optional<ImportOutcome>> arrived_;  // by index, until shown
    qint64 nextToShow_ = 0;
    qint64 done_ = 0;                                    // files shown and, when they passed, stored
    int pendingAnalyses_ = 0;
    QList<std::shared_ptr<ZQResourceEntity>> waiting_;   // shown, in their pause before the store
    QList<std::shared_ptr<ZQResourceEntity>> toStore_;   // due to be stored, after the batch under way
    bool storing_ = false;                               // a batch is being written on a worker
    double settleDelay_ = 0.3;

    bool ended_ = false;  // completion or Cancel has run
    bool showingRefusals_ = false;
    bool released_ = false;

    ZQColorView* bgView_ = nullptr;
    QLabel* titleField_ = nullptr;
    QLabel* countField_ = nullptr;
    QLabel* fileNameField_ = nullptr;
    QProgressBar* prgressView_ = nullptr;
    ZQHoverButton* cancelButton_ = nullptr;
    QLabel* refusalTitleField_ = nullptr;
    QListWidget* refusalList_ = nullptr;
    QLabel* cutShortTitleField_ = nullptr;
    QListWidget* cutShortList_ = nullptr;
    int refusalListWanted_ = 0;  // the height of each list's first rows, as last measured
    int cutShortListWanted_ = 0;
    QMargins usedFrame_;  // the frame the last lay-out made room for
};
