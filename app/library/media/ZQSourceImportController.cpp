#include "app/library/media/ZQSourceImportController.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/library/ResourceIdentifier.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/media/ImportPathFilter.h"
#include "app/library/media/SheetRoom.h"
#include "app/library/media/SourceImportState.h"
#include "app/library/media/WrappedLineDelegate.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SystemLog.h"
#include "platform/core/WorkerPool.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr double kSettleDelay = 0.3;
constexpr double kOneFileDelay = 0.7;
constexpr int kWidth = 420;
constexpr int kPlainHeight = 150;
constexpr int kListPadding = 3;
constexpr int kMostRefusalRows = 8;
constexpr int kListWidth = 380;
constexpr int kListsTop = 94;         // below the bar
constexpr int kListTitleHeight = 22;  // a list's title, above it
constexpr int kListGap = 8;           // below a list
constexpr int kButtonArea = 8 + 30 + 16;
constexpr int kLeastListHeight = 48;  // two lines and a rule: a list still scrolls line by line
constexpr int kBoundsMargin = 8;      // between the sheet and the edges of its window or the screen
constexpr int kBackgroundNice = 10;

QString countText(qint64 done, qint64 total) {
    return QStringLiteral("%1/%2").arg(done).arg(total);
}

std::mutex storeHookMutex;
std::function<void()> storeHook;

void runBeforeStoreWriteHook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(storeHookMutex);
        hook = storeHook;
    }
    if (hook) hook();
}

}  // namespace

// Hands a step of a worker to the main thread, where it runs only while the sheet lives.
struct SourceImportSteps {
    using Step = std::function<void(ZQSourceImportController&)>;

    static void post(const std::shared_ptr<SourceImportState>& state, Step step) {
        core::MainQueue::async([state, step = std::move(step)] {
            if (state->owner) step(*state->owner);
        });
    }

    static bool canceled(const std::shared_ptr<SourceImportState>& state) {
        std::lock_guard lock(state->mutex);
        return state->canceled;
    }

    // Records to store, on a worker, in the order given: each gets its row key now (so that sorting by
    // import time keeps the list's order) and is written unless the import has been cancelled meanwhile.
    // A record passed over is dropped here, with its thumbnail folder: the sheet that cancelled may have
    // ended before this batch's report reaches it.
    static void store(const std::shared_ptr<SourceImportState>& state,
                      const QList<std::shared_ptr<ZQResourceEntity>>& records) {
        // The records that reach the store go in one transaction: the batch waits for the disk once.
        QList<ZQSourceImportController::StoreResult> results;
        ZQDatabaseUtil::Records batch;
        {
            std::lock_guard storing(state->storeMutex);
            for (const auto& record : records) {
                ZQSourceImportController::StoreResult result{record->filePath(), false, false};
                if (canceled(state) || record->isCanceledImport()) {
                    result.skipped = true;
                    record->cancelImport();
                } else {
                    record->setFid(ResourceIdentifier::next());
                    batch.append(record);
                }
                results.append(result);
            }
            if (!batch.isEmpty()) runBeforeStoreWriteHook();
            const bool stored = batch.isEmpty() || ZQDatabaseUtil::instance().insertResources(batch);
            for (auto& result : results) {
                if (result.skipped) continue;
                result.stored = stored;
                if (stored) state->storedPaths.append(result.path);
            }
        }
        post(state, [results](ZQSourceImportController& sheet) { sheet.recordsStored(results); });
    }

    // Lowers the priority of the calling analysis worker (and of the decoder threads it starts, which take
    // it over) below the main thread's, once per thread: the window stays responsive while the files are
    // read. The pool's threads serve nothing else.
    static void runInBackground() {
        thread_local bool lowered = false;
        if (lowered) return;
        lowered = true;
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kBackgroundNice);
    }

    // One file, on a worker: its analysis (nothing once the import is cancelled), handed to the sheet.
    static void analyse(const std::shared_ptr<SourceImportState>& state, const QString& path, qint64 index) {
        ImportOutcome outcome;
        if (!canceled(state)) outcome = ImportFileCheck::analyse(path);
        // A record made while Cancel came is dropped here, with its thumbnail folder.
        if (outcome.record && canceled(state)) outcome.record->cancelImport();
        post(state, [index, outcome](ZQSourceImportController& sheet) { sheet.fileAnalysed(index, outcome); });
    }
};

ZQSourceImportController::ZQSourceImportController(QWidget* parent)
    : ZQBaseSheetController(parent), state_(std::make_shared<SourceImportState>()) {
    setObjectName(QStringLiteral("ZQSourceImportController"));
    state_->owner = this;
    windowDidLoad();
}

ZQSourceImportController::~ZQSourceImportController() {
    {
        std::lock_guard lock(state_->mutex);
        state_->canceled = true;
    }
    for (const auto& record : waiting_) record->cancelImport();
    state_->owner = nullptr;
}

void ZQSourceImportController::windowDidLoad() {
    bgView_ = new ZQColorView(this);
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setColor(Qt::white);

    auto label = [this](const QString& name, int pixelSize) {
        auto* field = new QLabel(bgView_);
        field->setObjectName(name);
        field->setTextFormat(Qt::PlainText);
        QFont font = field->font();
        font.setPixelSize(pixelSize);
        field->setFont(font);
        field->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51);"));
        return field;
    };
    titleField_ = label(QStringLiteral("titleField"), 15);
    titleField_->setText(AppSettings::GetAppLang(QStringLiteral("import")));
    titleField_->setGeometry(20, 16, 300, 22);
    countField_ = label(QStringLiteral("countField"), 13);
    countField_->setGeometry(320, 16, 80, 22);
    countField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fileNameField_ = label(QStringLiteral("fileNameField"), 13);
    fileNameField_->setGeometry(20, 46, 380, 20);
    prgressView_ = new QProgressBar(bgView_);
    prgressView_->setObjectName(QStringLiteral("prgressView"));
    prgressView_->setRange(0, 100);
    prgressView_->setValue(0);
    prgressView_->setTextVisible(false);
    prgressView_->setGeometry(20, 74, 380, 8);

    // Two titled lists, shown once they hold a line: the files refused, then those imported though only
    // part of each could be read.
    auto list = [this](const QString& name, const QString& textColour) {
        auto* lines = new QListWidget(bgView_);
        lines->setObjectName(name);
        lines->setSelectionMode(QAbstractItemView::NoSelection);
        lines->setFocusPolicy(Qt::NoFocus);
        // A line longer than the list wraps within its row, also within a name that has no spaces: the
        // whole name and reason show without scrolling sideways.
        lines->setWordWrap(true);
        lines->setItemDelegate(new WrappedLineDelegate(lines));
        lines->setTextElideMode(Qt::ElideNone);
        lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // By pixels, not by rows: a row of several wrapped lines may be taller than the room the list has.
        lines->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        lines->verticalScrollBar()->setSingleStep(15);
        lines->setResizeMode(QListView::Adjust);
        lines->setStyleSheet(QStringLiteral("QListWidget { color: %1; background: rgb(250, 250, 250); "
                                            "border: 1px solid rgb(224, 224, 224); }")
                                 .arg(textColour));
        QFont listFont = lines->font();
        listFont.setPixelSize(12);
        lines->setFont(listFont);
        lines->hide();
        return lines;
    };
    refusalTitleField_ = label(QStringLiteral("refusalTitleField"), 13);
    refusalTitleField_->setText(AppSettings::GetAppLang(QStringLiteral("import_refused_title")));
    refusalTitleField_->hide();
    refusalList_ = list(QStringLiteral("refusalList"), QStringLiteral("rgb(170, 40, 40)"));
    cutShortTitleField_ = label(QStringLiteral("cutShortTitleField"), 13);
    cutShortTitleField_->setText(AppSettings::GetAppLang(QStringLiteral("import_cut_short_title")));
    cutShortTitleField_->hide();
    cutShortList_ = list(QStringLiteral("cutShortList"), QStringLiteral("rgb(150, 90, 0)"));

    cancelButton_ = new ZQHoverButton(bgView_);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    cancelButton_->setHasBorder(true);
    cancelButton_->setBorderColor(QColor::fromRgbF(224 / 255.0, 224 / 255.0, 224 / 255.0));
    cancelButton_->setBorderLineWith(1);
    cancelButton_->setBackgroundColor(QColor::fromRgbF(252 / 255.0, 252 / 255.0, 252 / 255.0));
    cancelButton_->setBorderRadius(6);
    cancelButton_->setTitleColor(Qt::black);
    connect(cancelButton_, &QAbstractButton::clicked, this, &ZQSourceImportController::onCancelAction);
    layoutSheet();
}

// The plain sheet, taller by each list once it holds a line: the list as tall as its first rows, each as
// tall as its wrapped line, and beyond them it scrolls. Where the window or the screen leaves less room, the
// lists share what is left and scroll, so that the sheet and its button stay within both.
void ZQSourceImportController::layoutSheet() {
    struct Shown {
        QLabel* title;
        QListWidget* lines;
        int wanted;
    };
    QList<Shown> shown;
    const auto measure = [&shown](QLabel* title, QListWidget* lines, int& wanted) {
        if (lines->count() == 0) return;
        // Lines past the first rows and the first below them change nothing: a long list is not measured
        // again at each line.
        if (lines->count() <= kMostRefusalRows + 1 || wanted == 0) {
            const int rows = std::min(lines->count(), kMostRefusalRows);
            // The scroll bar's room is settled before the lines wrap to the width left beside it.
            lines->setVerticalScrollBarPolicy(lines->count() > rows ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
            lines->setGeometry(20, lines->y(), kListWidth, std::max(lines->height(), 1));
            lines->doItemsLayout();
            // Measured from the first row, wherever the list has been scrolled to.
            const int rowsHeight = lines->visualItemRect(lines->item(rows - 1)).bottom() + 1 -
                                   lines->visualItemRect(lines->item(0)).top();
            wanted = rowsHeight + 2 * lines->frameWidth() + kListPadding;
        }
        shown.append({title, lines, wanted});
    };
    measure(refusalTitleField_, refusalList_, refusalListWanted_);
    measure(cutShortTitleField_, cutShortList_, cutShortListWanted_);

    const QMargins frame = windowFrame();
    usedFrame_ = frame;
    const QRect bounds = sheetBounds().marginsRemoved(frame);
    const int fixed = kListsTop + int(shown.size()) * (kListTitleHeight + kListGap) + kButtonArea;
    QList<int> wanted;
    for (const Shown& list : shown) wanted.append(list.wanted);
    const QList<int> heights = SheetRoom::share(wanted, bounds.height() - fixed, kLeastListHeight);

    int top = kListsTop;
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const Shown& list = shown[k];
        if (heights[k] < list.wanted) list.lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list.title->setGeometry(20, top, kListWidth, 20);
        list.lines->setGeometry(20, top + kListTitleHeight, kListWidth, heights[k]);
        list.title->show();
        list.lines->show();
        top += kListTitleHeight + heights[k] + kListGap;
    }
    const int height = shown.isEmpty() ? kPlainHeight : top + kButtonArea;
    setFixedSize(kWidth, height);
    bgView_->setGeometry(0, 0, kWidth, height);
    cancelButton_->setGeometry(300, height - 46, 100, 30);
    keepWithinBounds();
}

QRect ZQSourceImportController::sheetBounds() const {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = window ? window->screen() : this->screen();
    QRect bounds = screen ? screen->availableGeometry() : QRect(0, 0, kWidth, kPlainHeight);
    if (window && window->isVisible()) bounds &= window->frameGeometry();
    return bounds.adjusted(kBoundsMargin, kBoundsMargin, -kBoundsMargin, -kBoundsMargin);
}

QMargins ZQSourceImportController::windowFrame() const {
    if (!isVisible()) return {};
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void ZQSourceImportController::keepWithinBounds() {
    if (!isVisible()) return;
    const QRect frame(frameGeometry().topLeft(), size().grownBy(windowFrame()));
    const QPoint place = SheetRoom::placeWithin(frame, sheetBounds());
    if (place != frame.topLeft()) move(place);
}

void ZQSourceImportController::showEvent(QShowEvent* event) {
    ZQBaseSheetController::showEvent(event);
    keepWithinBounds();
}

void ZQSourceImportController::moveEvent(QMoveEvent* event) {
    ZQBaseSheetController::moveEvent(event);
    // A window manager frames the sheet after it shows: its borders take from the lists' room.
    if (windowFrame() != usedFrame_) {
        layoutSheet();
        return;
    }
    keepWithinBounds();
}

std::shared_ptr<ZQResourceEntity> ZQSourceImportController::currentItem() const {
    std::lock_guard lock(state_->mutex);
    return state_->currentItem;
}

bool ZQSourceImportController::isCanceled() const {
    std::lock_guard lock(state_->mutex);
    return state_->canceled;
}

void ZQSourceImportController::showCount(qint64 done, qint64 total) {
    countField_->setText(countText(done, total));
}

void ZQSourceImportController::setBar(qint64 done, qint64 total) {
    prgressView_->setValue(total > 0 ? int(done * 100 / total) : 100);
}

// ---- starting

void ZQSourceImportController::showForWindow(QWidget* window, const QString& importFilePath,
                                             ProgressHandler progress, Completion completion) {
    progressHandler_ = std::move(progress);
    completion_ = std::move(completion);
    if (ZQDatabaseUtil::instance().isSourceExistWithPath(importFilePath)) {
        // Nothing to read: the answer comes at once, with no sheet and no notification.
        ended_ = true;
        released_ = true;
        if (storedPathsHandler_) storedPathsHandler_({});
        if (completion_) completion_(true);
        core::MainQueue::async([self = QPointer<ZQSourceImportController>(this)] {
            if (self) self->deleteLater();
        });
        return;
    }
    beginSheetModalForWindow(window);
    fileNameField_->setText(kit::ShownName::ofPath(importFilePath));
    const ImportRefusal byName = ImportFileCheck::refusalOfName(importFilePath);
    if (byName != ImportRefusal::None) {
        addRefusal(importFilePath, byName);
        startAnalysis({}, kOneFileDelay);
        return;
    }
    startAnalysis({importFilePath}, kOneFileDelay);
}

void ZQSourceImportController::showForWindow(QWidget* window, const QVariantList& importFiles,
                                             ProgressHandler progress, Completion completion) {
    progressHandler_ = std::move(progress);
    completion_ = std::move(completion);
    beginSheetModalForWindow(window);
    QStringList paths;
    QSet<QString> seen;
    for (const QVariant& item : importFiles) {
        const QString path = ImportPathFilter::pathOfItem(item);
        if (seen.contains(path)) continue;
        seen.insert(path);
        const ImportRefusal byName = ImportFileCheck::refusalOfName(path);
        if (byName != ImportRefusal::None) {
            addRefusal(path, byName);
        } else {
            paths.append(path);
        }
    }
    if (!paths.isEmpty()) fileNameField_->setText(kit::ShownName::ofPath(paths.first()));
    startAnalysis(paths, kSettleDelay);
}

void ZQSourceImportController::startAnalysis(const QStringList& paths, double settleDelay) {
    paths_ = paths;
    settleDelay_ = settleDelay;
    arrived_.assign(size_t(paths.size()), std::nullopt);
    showCount(0, paths.size());
    setBar(0, paths.size());
    if (paths.isEmpty()) {
        // Nothing to read: the end comes on the main queue, after the caller has returned.
        core::MainQueue::async([self = QPointer<ZQSourceImportController>(this)] {
            if (self) self->finishIfDone();
        });
        return;
    }
    pendingAnalyses_ = int(paths.size());
    // The sheet is drawn once before the workers start: a first drawing loads fonts and starts the
    // painter's own threads, which would otherwise queue behind the decoders starting theirs.
    if (isVisible()) grab();
    // The pool's workers take the files in list order.
    auto next = std::make_shared<std::atomic<qint64>>(0);
    const int workers = std::min(analysisPool().threadCount(), int(paths.size()));
    for (int worker = 0; worker < workers; ++worker) {
        analysisPool().async([state = state_, paths, next] {
            SourceImportSteps::runInBackground();
            for (qint64 index = (*next)++; index < paths.size(); index = (*next)++)
                SourceImportSteps::analyse(state, paths.at(index), index);
        });
    }
}

core::WorkerPool& ZQSourceImportController::analysisPool() {
    // Ends with the application object, before the exit handlers destroy what an analysis uses.
    static core::WorkerPool pool(0, core::WorkerPool::Ending::WithApplication);
    return pool;
}

bool ZQSourceImportController::waitForAnalyses() {
    return analysisPool().waitUntilIdle();
}

void ZQSourceImportController::setBeforeStoreWriteForTesting(std::function<void()> hook) {
    std::lock_guard lock(storeHookMutex);
    storeHook = std::move(hook);
}

// ---- results, in list order

void ZQSourceImportController::fileAnalysed(qint64 index, const ImportOutcome& outcome) {
    --pendingAnalyses_;
    if (ended_ || isCanceled()) {
        if (outcome.record) outcome.record->cancelImport();
        releaseWhenDone();
        return;
    }
    arrived_[size_t(index)] = outcome;
    while (nextToShow_ < qint64(arrived_.size()) && arrived_[size_t(nextToShow_)]) {
        const ImportOutcome next = *arrived_[size_t(nextToShow_)];
        arrived_[size_t(nextToShow_)].reset();
        showOutcome(nextToShow_++, next);
    }
    finishIfDone();
}

void ZQSourceImportController::showOutcome(qint64 index, const ImportOutcome& outcome) {
    const qint64 total = paths_.size();
    if (outcome.record) {
        {
            std::lock_guard lock(state_->mutex);
            state_->currentItem = outcome.record;
        }
        fileNameField_->setText(kit::ShownName::isolated(outcome.record->fileName()));
        if (outcome.cutShort) addCutShort(paths_.at(index));
        waiting_.append(outcome.record);
        core::MainQueue::after(settleDelay_, [state = state_, record = outcome.record] {
            if (state->owner) state->owner->settle(record);
        });
        return;
    }
    if (outcome.refusal != ImportRefusal::None)
        addRefusal(paths_.at(index), outcome.refusal, outcome.pictureSize);
    ++done_;
    showCount(done_, total);
    setBar(done_, total);
}

void ZQSourceImportController::settle(const std::shared_ptr<ZQResourceEntity>& record) {
    waiting_.removeOne(record);
    if (ended_) return;
    toStore_.append(record);
    storeNext();
}

void ZQSourceImportController::storeNext() {
    if (storing_ || toStore_.isEmpty()) return;
    storing_ = true;
    const QList<std::shared_ptr<ZQResourceEntity>> batch = std::exchange(toStore_, {});
    core::WorkerPool::global().async([state = state_, batch] { SourceImportSteps::store(state, batch); });
}

void ZQSourceImportController::recordsStored(const QList<StoreResult>& results) {
    storing_ = false;
    for (const StoreResult& result : results) {
        if (!result.stored && !result.skipped) {
            ++failedWrites_;
            core::SystemLog::warning(QStringLiteral("The media library could not store \"%1\"").arg(result.path));
        }
    }
    if (ended_) {
        releaseWhenDone();
        return;
    }
    done_ += results.size();
    showCount(done_, paths_.size());
    setBar(done_, paths_.size());
    storeNext();
    finishIfDone();
}

void ZQSourceImportController::addRefusal(const QString& path, ImportRefusal reason, QSize pictureSize) {
    refusals_.append({path, reason, pictureSize});
    refusalList_->addItem(ImportFileCheck::refusalLine(path, reason, pictureSize));
    layoutSheet();
}

void ZQSourceImportController::addCutShort(const QString& path) {
    cutShortFiles_.append(path);
    cutShortList_->addItem(ImportFileCheck::cutShortLine(path));
    layoutSheet();
}

// ---- storing and ending

void ZQSourceImportController::finishIfDone() {
    if (done_ >= paths_.size() && waiting_.isEmpty() && toStore_.isEmpty() && !storing_) finish();
}

QStringList ZQSourceImportController::storedPaths() const {
    std::lock_guard storing(state_->storeMutex);
    return state_->storedPaths;
}

void ZQSourceImportController::finish() {
    if (ended_) return;
    ended_ = true;
    if (storedPathsHandler_) storedPathsHandler_(storedPaths());
    if (completion_) completion_(failedWrites_ == 0 && refusals_.isEmpty());
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
    if (refusals_.isEmpty() && cutShortFiles_.isEmpty()) {
        endSheet();
        return;
    }
    // The sheet stays with what was refused or read only in part until the user has read it.
    showingRefusals_ = true;
    fileNameField_->clear();
    cancelButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
}

void ZQSourceImportController::onCancelAction() {
    if (showingRefusals_) {
        endSheet();
        return;
    }
    if (ended_) return;
    ended_ = true;
    std::shared_ptr<ZQResourceEntity> item;
    {
        std::lock_guard lock(state_->mutex);
        state_->canceled = true;
        item = state_->currentItem;
    }
    // Waits for a write under way: once Cancel has returned, nothing more is stored. What the workers wrote
    // is reported, also a batch whose own report is still on its way to the main thread (it is dropped when
    // it comes).
    const QStringList stored = storedPaths();
    if (item) item->cancelImport();
    for (const auto& record : waiting_) record->cancelImport();
    for (const auto& record : toStore_) record->cancelImport();
    toStore_.clear();
    endSheet();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
    if (storedPathsHandler_) storedPathsHandler_(stored);
}

void ZQSourceImportController::reject() {
    onCancelAction();
}

void ZQSourceImportController::endSheet() {
    core::MainQueue::async([self = QPointer<ZQSourceImportController>(this)] {
        if (self) self->ZQBaseSheetController::endSheet();
    });
}

void ZQSourceImportController::sheetDidEnd() {
    releaseWhenDone();
}

void ZQSourceImportController::releaseWhenDone() {
    if (released_ || !isSheetEnded() || pendingAnalyses_ > 0 || storing_) return;
    released_ = true;
    deleteLater();
}
