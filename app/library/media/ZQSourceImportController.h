// ZQSourceImportController — the import sheet: brings one file or a list of files into the media library,
// showing a count of files done out of the total, the name of the file being read, a bar and Cancel.
//
// One file is read on the main thread and stored 0.7 s later (a video once its record reports that it is
// read). A list is filtered by extension and read file by file on a core::WorkerPool worker; for each file
// the worker hands the record to the main thread, which stores it 0.3 s later (the settle step) while the
// worker waits on a condition (with a predicate) until that record has settled or the import is cancelled.
// Whatever path the import takes, the completion, the stored-paths handler and "NotificationReloadResource"
// run on the main thread, and no widget is touched from the worker. After Cancel nothing more is stored.
// The completion answers NO when some file could not be written to the library (one log line per file).
//
// The callers keep no reference: the controller is made with `new`, keeps itself alive until its sheet has
// ended and its worker has left, and then releases itself with deleteLater. Main thread only.
//
//   auto* sheet = new ZQSourceImportController;
//   sheet->showForWindow(window, QVariantList{QUrl::fromLocalFile(path)}, {}, [](bool) {});
#pragma once

#include "app/library/media/ZQBaseSheetController.h"
#include "app/library/ZQResourceEntity.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class ZQColorView;
class ZQHoverButton;
struct SourceImportState;

class ZQSourceImportController : public ZQBaseSheetController {
    Q_OBJECT
  public:
    using ProgressHandler = std::function<void(double)>;
    using Completion = std::function<void(bool)>;
    // The paths this import stored, once it has ended (finished or cancelled); runs before the completion.
    using StoredPathsHandler = std::function<void(const QStringList& storedPaths)>;

    explicit ZQSourceImportController(QWidget* parent = nullptr);
    ~ZQSourceImportController() override;

    void setStoredPathsHandler(StoredPathsHandler handler) { storedPathsHandler_ = std::move(handler); }

    // One file (a full path). A stored file or a file of no media kind completes with YES at once,
    // without a sheet.
    void showForWindow(QWidget* window, const QString& importFilePath, ProgressHandler progress,
                       Completion completion);
    // A list whose items are file URLs or path strings, mixed.
    void showForWindow(QWidget* window, const QVariantList& importFiles, ProgressHandler progress,
                       Completion completion);
    void onCancelAction();
    void endSheet() override;

    // The record being imported (main thread).
    std::shared_ptr<ZQResourceEntity> currentItem() const;
    bool isCanceled() const;

    ZQColorView* bgView() const { return bgView_; }
    QLabel* titleField() const { return titleField_; }
    QLabel* countField() const { return countField_; }
    QLabel* fileNameField() const { return fileNameField_; }
    QProgressBar* prgressView() const { return prgressView_; }
    ZQHoverButton* cancelButton() const { return cancelButton_; }

  protected:
    void sheetDidEnd() override;
    // Escape or the window's close button act as Cancel.
    void reject() override;

  private:
    void windowDidLoad();
    void showCount(qint64 done, qint64 total);
    void setBar(int value);
    // Stores the record unless the import is cancelled or the record is; a failed write is logged.
    void saveItem(const std::shared_ptr<ZQResourceEntity>& record);
    // The end of an import that was not cancelled: stored-paths handler, completion, notification, sheet.
    void finish();
    void storeOneFile(const std::shared_ptr<ZQResourceEntity>& record);
    void releaseWhenDone();

    // Steps the list worker hands to the main thread.
    friend struct SourceImportSteps;
    void workerShowsItem(qint64 index, qint64 total);
    void workerReadItem(const std::shared_ptr<ZQResourceEntity>& record, const QString& fileName, qint64 index,
                        qint64 total);
    void settle(const std::shared_ptr<ZQResourceEntity>& record, qint64 index, qint64 total);
    void workerDidLeave();

    std::shared_ptr<SourceImportState> state_;
    ProgressHandler progressHandler_;
    Completion completion_;
    StoredPathsHandler storedPathsHandler_;
    QStringList storedPaths_;
    int failedWrites_ = 0;
    bool ended_ = false;        // completion or Cancel has run
    bool workerRunning_ = false;
    bool released_ = false;

    ZQColorView* bgView_ = nullptr;
    QLabel* titleField_ = nullptr;
    QLabel* countField_ = nullptr;
    QLabel* fileNameField_ = nullptr;
    QProgressBar* prgressView_ = nullptr;
    ZQHoverButton* cancelButton_ = nullptr;
};
