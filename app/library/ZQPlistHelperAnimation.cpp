// ZQPlistHelper: the paged refresh of the animation clip list and its cache.
#include "app/library/ZQPlistHelper.h"

#include "app/library/CatalogueFields.h"
#include "app/library/LibraryPlist.h"
#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/CommSettings.h"
#include "frameworks/ZQCommonUtils/ZQWebrix.h"
#include "platform/core/MainQueue.h"

// One refresh: the clips collected so far and the last page the service confirmed.
struct ZQPlistHelper::Refresh {
    AnimationList clips;
    int64_t lastPage = 0;
};

void ZQPlistHelper::loadAnimationValueWithBlock(AnimationBlock block, FailureBlock failed) {
    retrimAnimationBlock_ = [block = std::move(block)](const AnimationList& clips) {
        if (block) block(clips);
    };
    refreshFailedBlock_ = std::move(failed);
    loadAnimationWithList(std::make_shared<Refresh>(), 1);
}

void ZQPlistHelper::loadAnimationWithList(const std::shared_ptr<Refresh>& refresh, int64_t page) {
    const QVariantMap parameters{
        {QStringLiteral("type"), 1001},
        {QStringLiteral("action"), QStringLiteral("get-elements")},
        {QStringLiteral("lang"), AppSettings::appLang()},
        {QStringLiteral("page"), qint64(page)},
        {QStringLiteral("count"), qint64(kPageSize)},
        {QStringLiteral("ver"), 2},
        {QStringLiteral("platform"), QStringLiteral("mac")},
    };
    const std::weak_ptr<ZQPlistHelper> weak = weak_from_this();
    auto answer = [weak, refresh](const core::Error& error, const QVariantMap& reply) {
        const auto self = weak.lock();
        if (!self) return;
        // A page that failed ends the refresh: what was shown and cached stays.
        if (!error.isNull()) {
            if (self->refreshFailedBlock_) self->refreshFailedBlock_(error);
            return;
        }
        self->takeAnimationPage(refresh, reply);
    };
    ZQWebrix::GETtWithUrl(CommSettings::apiUrl(), parameters, {},
                          [answer](const core::Error& error, const QVariantMap& reply) {
                              if (core::MainQueue::isMainThread()) return answer(error, reply);
                              core::MainQueue::async([answer, error, reply] { answer(error, reply); });
                          });
}

void ZQPlistHelper::takeAnimationPage(const std::shared_ptr<Refresh>& refresh, const QVariantMap& answer) {
    const QVariantMap data = CatalogueFields::map(answer, QStringLiteral("data")).value_or(QVariantMap());
    for (const QVariant& item : CatalogueFields::list(data, QStringLiteral("items")).value_or(QVariantList())) {
        if (item.metaType().id() != QMetaType::QVariantMap) continue;
        if (auto clip = ZQReAnimationEntity::createWithWebItem(item.toMap())) refresh->clips.append(clip);
    }
    const QVariantMap statistics = CatalogueFields::map(data, QStringLiteral("statistics")).value_or(QVariantMap());
    const auto number = [&statistics](const char* key) {
        return CatalogueFields::integer(statistics, QLatin1String(key)).value_or(0);
    };
    const int64_t total = number("total_count");
    const int64_t perPage = number("perpage_count");
    const int64_t current = number("current_page");
    // The service's statistics decide, but the refresh always ends: a page size that is not positive, a
    // page number that does not advance, or the page bound stops it with what has come so far.
    const bool advances = current > refresh->lastPage && current < kMaxPages;
    const bool more = perPage > 0 && total > 0 && (total - 1) / perPage >= current;
    if (advances && more) {
        refresh->lastPage = current;
        loadAnimationWithList(refresh, current + 1);
        return;
    }
    finishRefresh(refresh);
}

void ZQPlistHelper::finishRefresh(const std::shared_ptr<Refresh>& refresh) {
    animationArray_ = refresh->clips;
    saveAnimationLists();
    if (retrimAnimationBlock_) retrimAnimationBlock_(animationArray_);
}

bool ZQPlistHelper::saveAnimationLists() const {
    QVariantList entries;
    for (const auto& clip : animationArray_) entries.append(clip->cacheDictionary());
    return LibraryPlist::writeXmlFile(entries, animationCachePath());
}
