#include "app/library/media/ZQSourceImportController.h"

#include "app/library/media/ImportPathFilter.h"
#include "app/library/media/SourceImportState.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SystemLog.h"
#include "platform/core/WorkerPool.h"
#include "ZQToolsKit/Tools/StringExtension.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

namespace {

constexpr double kSettleDelay = 0.3;
constexpr double kOneFileDelay = 0.7;

QString countText(qint64 done, qint64 total) {
    return QStringLiteral("%1/%2").arg(done).arg(total);
}

// The record of a file by its kind (video, audio, picture, in that order); null for a file of no kind.
std::shared_ptr<ZQResourceEntity> listRecordForPath(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    if (kit::StringExtension::isVideoType(path)) return ZQReVideoEntity::createWithFileUrl(url, {}, {});
    if (kit::StringExtension::isAudioType(path)) return ZQReAudioEntity::createWithFileUrl(url);
    if (kit::StringExtension::isImageType(path)) return ZQReImageEntity::createWithFileUrl(url);
    return nullptr;
}

bool hasMediaKind(const QString& path) {
    return kit::StringExtension::isVideoType(path) || kit::StringExtension::isAudioType(path) ||
           kit::StringExtension::isImageType(path);
}

}  // namespace

// Hands a step of the worker to the main thread, where it runs only while the sheet lives.
struct SourceImportSteps {
    using Step = std::function<void(ZQSourceImportController&)>;

    static void post(const std::shared_ptr<SourceImportState>& state, Step step) {
        core::MainQueue::async([state, step = std::move(step)] {
            if (state->owner) step(*state->owner);
        });
    }

    // The list worker: reads the accepted files one by one and waits for each record to settle.
    static void run(const std::shared_ptr<SourceImportState>& state, const QStringList& paths) {
        const qint64 total = paths.size();
        for (qint64 index = 0; index < total; ++index) {
            {
                std::lock_guard lock(state->mutex);
                if (state->canceled) break;
            }
            const QString path = paths.at(index);
            if (ZQDatabaseUtil::instance().isSourceExistWithPath(path)) continue;
            post(state, [index, total](ZQSourceImportController& sheet) { sheet.workerShowsItem(index, total); });
            const auto record = listRecordForPath(path);
            if (!record) continue;
            const QString fileName = record->fileName();
            {
                std::lock_guard lock(state->mutex);
                state->currentItem = record;
            }
            post(state, [record, fileName, index, total](ZQSourceImportController& sheet) {
                sheet.workerReadItem(record, fileName, index, total);
            });
            std::unique_lock lock(state->mutex);
            state->condition.wait(lock, [&] { return state->canceled || state->settledIndex == index; });
            if (state->canceled) break;
        }
        post(state, [](ZQSourceImportController& sheet) { sheet.workerDidLeave(); });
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
    state_->condition.notify_all();
    state_->owner = nullptr;
}

void ZQSourceImportController::windowDidLoad() {
    setFixedSize(420, 150);
    bgView_ = new ZQColorView(this);
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setColor(Qt::white);
    bgView_->setGeometry(0, 0, 420, 150);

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

    cancelButton_ = new ZQHoverButton(bgView_);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    cancelButton_->setHasBorder(true);
    cancelButton_->setBorderColor(QColor::fromRgbF(224 / 255.0, 224 / 255.0, 224 / 255.0));
    cancelButton_->setBorderLineWith(1);
    cancelButton_->setBackgroundColor(QColor::fromRgbF(252 / 255.0, 252 / 255.0, 252 / 255.0));
    cancelButton_->setBorderRadius(6);
    cancelButton_->setTitleColor(Qt::black);
    cancelButton_->setGeometry(300, 104, 100, 30);
    connect(cancelButton_, &QAbstractButton::clicked, this, &ZQSourceImportController::onCancelAction);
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

void ZQSourceImportController::setBar(int value) {
    prgressView_->setValue(value);
}

// ---- one file

void ZQSourceImportController::showForWindow(QWidget* window, const QString& importFilePath,
                                             ProgressHandler progress, Completion completion) {
    progressHandler_ = std::move(progress);
    completion_ = std::move(completion);
    if (ZQDatabaseUtil::instance().isSourceExistWithPath(importFilePath) || !hasMediaKind(importFilePath)) {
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
    const QUrl url = QUrl::fromLocalFile(importFilePath);
    std::shared_ptr<ZQResourceEntity> record;
    if (kit::StringExtension::isVideoType(importFilePath)) {
        // The video record reports on the main thread once it is read; it is stored then.
        auto video = ZQReVideoEntity::createWithFileUrl(url, {}, [state = state_](bool) {
            if (!state->owner) return;
            std::shared_ptr<ZQResourceEntity> item;
            {
                std::lock_guard lock(state->mutex);
                item = state->currentItem;
            }
            state->owner->storeOneFile(item);
        });
        record = video;
    } else {
        record = kit::StringExtension::isAudioType(importFilePath)
                     ? std::shared_ptr<ZQResourceEntity>(ZQReAudioEntity::createWithFileUrl(url))
                     : std::shared_ptr<ZQResourceEntity>(ZQReImageEntity::createWithFileUrl(url));
        core::MainQueue::after(kOneFileDelay, [state = state_, record] {
            if (state->owner) state->owner->storeOneFile(record);
        });
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->currentItem = record;
    }
    showCount(0, 1);
    fileNameField_->setText(record->fileName());
}

void ZQSourceImportController::storeOneFile(const std::shared_ptr<ZQResourceEntity>& record) {
    if (ended_ || isCanceled()) return;
    saveItem(record);
    showCount(1, 1);
    setBar(100);
    finish();
}

// ---- a list

void ZQSourceImportController::showForWindow(QWidget* window, const QVariantList& importFiles,
                                             ProgressHandler progress, Completion completion) {
    progressHandler_ = std::move(progress);
    completion_ = std::move(completion);
    beginSheetModalForWindow(window);
    showCount(0, importFiles.size());
    QStringList paths;
    for (const QVariant& item : ImportPathFilter::filterPathArray(importFiles))
        paths.append(ImportPathFilter::pathOfItem(item));
    workerRunning_ = true;
    core::WorkerPool::global().async([state = state_, paths] { SourceImportSteps::run(state, paths); });
}

void ZQSourceImportController::workerShowsItem(qint64 index, qint64 total) {
    if (ended_) return;
    showCount(index, total);
    setBar(0);
}

void ZQSourceImportController::workerReadItem(const std::shared_ptr<ZQResourceEntity>& record,
                                              const QString& fileName, qint64 index, qint64 total) {
    if (ended_) return;
    fileNameField_->setText(fileName);
    core::MainQueue::after(kSettleDelay, [state = state_, record, index, total] {
        if (state->owner) state->owner->settle(record, index, total);
    });
}

void ZQSourceImportController::settle(const std::shared_ptr<ZQResourceEntity>& record, qint64 index, qint64 total) {
    {
        std::lock_guard lock(state_->mutex);
        state_->settledIndex = index;
    }
    state_->condition.notify_all();
    if (ended_) return;
    saveItem(record);
    showCount(index + 1, total);
    setBar(100);
}

void ZQSourceImportController::workerDidLeave() {
    workerRunning_ = false;
    finish();
    releaseWhenDone();
}

// ---- storing and ending

void ZQSourceImportController::saveItem(const std::shared_ptr<ZQResourceEntity>& record) {
    if (!record || record->isCanceledImport() || isCanceled()) return;
    if (ZQDatabaseUtil::instance().insertResource(record)) {
        storedPaths_.append(record->filePath());
        return;
    }
    ++failedWrites_;
    core::SystemLog::warning(QStringLiteral("The media library could not store \"%1\"").arg(record->filePath()));
}

void ZQSourceImportController::finish() {
    if (ended_) return;
    ended_ = true;
    if (storedPathsHandler_) storedPathsHandler_(storedPaths_);
    if (completion_) completion_(failedWrites_ == 0);
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
    endSheet();
}

void ZQSourceImportController::onCancelAction() {
    if (ended_) return;
    ended_ = true;
    std::shared_ptr<ZQResourceEntity> item;
    {
        std::lock_guard lock(state_->mutex);
        state_->canceled = true;
        item = state_->currentItem;
    }
    state_->condition.notify_all();
    if (item) item->cancelImport();
    endSheet();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
    if (storedPathsHandler_) storedPathsHandler_(storedPaths_);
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
    if (released_ || !isSheetEnded() || workerRunning_) return;
    released_ = true;
    deleteLater();
}
