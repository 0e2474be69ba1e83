// ZQPlistHelper — the template catalogue: the text, overlay, filter and transition templates and the mask
// and motion options read from the six plists of the resource folder, one empty placeholder file per
// template in "srcthumb" ("<type>-<index>.<kind>", what a drag from a template library carries), and the
// downloadable animation clips, first from the cache "Animation/animation.plist", then refreshed page by page
// from the web service (ZQWebrix at CommSettings::apiUrl()).
//
// A process-wide singleton made on first use (normally by the main window on the main thread); the template
// lists never change afterwards. The refresh, the replacement of `animationArray` and the block all run on
// the main thread, so callers read every list on the main thread without locks.
//
//   auto overlay = ZQPlistHelper::instance().getItemWithFilePath(srcthumb + "/6-3.layer");  // fourth overlay
#pragma once

#include "platform/core/Error.h"

#include "app/library/ZQImageMotionEntity.h"
#include "app/library/ZQReAnimationEntity.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReMaskEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/library/ZQReTextEntity.h"
#include "app/library/ZQReTransitionEntity.h"
#include "app/project/ZQTrackType.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ZQPlistHelper : public std::enable_shared_from_this<ZQPlistHelper> {
  public:
    using AnimationList = QList<std::shared_ptr<ZQReAnimationEntity>>;
    using AnimationBlock = std::function<void(const AnimationList&)>;
    using FailureBlock = std::function<void(const core::Error&)>;

    // The lists are named by the track type of their templates (ZQTrackTypeText to ZQTrackTypeTransition)
    // in lookups and placeholder names; the clip list by this number of the catalogue's own (lookups only).
    static constexpr uint64_t kAnimationList = 8;
    // A refresh never asks for more pages than this.
    static constexpr int64_t kMaxPages = 100;
    static constexpr int64_t kPageSize = 100;

    static ZQPlistHelper& instance();
    // Forgets the catalogue (a refresh still under way ends unseen); the next instance() loads again from
    // the current folders. Tests only.
    static void resetForTesting();

    ZQPlistHelper(const ZQPlistHelper&) = delete;
    ZQPlistHelper& operator=(const ZQPlistHelper&) = delete;

    const QList<std::shared_ptr<ZQReTextEntity>>& textArray() const { return textArray_; }
    const QList<std::shared_ptr<ZQReOverLayerEntity>>& overLayerArray() const { return overLayerArray_; }
    const QList<std::shared_ptr<ZQReFilterEntity>>& filterArray() const { return filterArray_; }
    const QList<std::shared_ptr<ZQReTransitionEntity>>& transitionArray() const { return transitionArray_; }
    const QList<std::shared_ptr<ZQReMaskEntity>>& imageMaskArray() const { return imageMaskArray_; }
    const QList<std::shared_ptr<ZQImageMotionEntity>>& imageMotionArray() const { return imageMotionArray_; }
    // The cached clips until a complete refresh replaces them; empty when there is no cache.
    const AnimationList& animationArray() const { return animationArray_; }
    const AnimationBlock& retrimAnimationBlock() const { return retrimAnimationBlock_; }

    // The template at `index` of the text (4), filter (5), overlay (6) or transition (7) list; nullptr for
    // any other type (8 included) and for an index outside the list.
    std::shared_ptr<ZQMaterialEntity> getItemWithType(uint64_t type, int64_t index) const;
    // The template a placeholder file names: "<type>-<index>" before the extension, types 4 to 8; nullptr
    // when the name names none.
    std::shared_ptr<ZQMaterialEntity> getItemWithFilePath(const QString& path) const;
    // The image of the first transition template with this code; null when none.
    QString getImageNameWithTransitionType(int64_t transitionType) const;
    // The index of the first text template whose title (type 4) or overlay whose source name (type 6, a
    // "169" or "43" ratio prefix on either side ignored) equals the name; nothing when none matches or for
    // any other type.
    std::optional<int64_t> getFileListWithSourceName(const QString& name, uint64_t type) const;

    // Starts a refresh of the clip list and returns at once. When every page has come (at most kMaxPages,
    // and a page whose "perpage_count" is not positive or whose "current_page" does not advance ends it),
    // the list replaces animationArray, is written to the cache, and then `block` gets it, all on the main
    // thread. A page that fails ends the refresh with the list, the cache and the block untouched; `failed`
    // then gets the page's error, on the main thread.
    void loadAnimationValueWithBlock(AnimationBlock block, FailureBlock failed = {});
    // Writes animationArray to the cache; answers whether it was written.
    bool saveAnimationLists() const;
    // <Animation folder>/animation.plist
    static QString animationCachePath();

  private:
    struct Refresh;
    ZQPlistHelper() = default;
    void load();
    void loadAnimationCache();
    void loadAnimationWithList(const std::shared_ptr<Refresh>& refresh, int64_t page);
    void takeAnimationPage(const std::shared_ptr<Refresh>& refresh, const QVariantMap& answer);
    void finishRefresh(const std::shared_ptr<Refresh>& refresh);

    QList<std::shared_ptr<ZQReTextEntity>> textArray_;
    QList<std::shared_ptr<ZQReOverLayerEntity>> overLayerArray_;
    QList<std::shared_ptr<ZQReFilterEntity>> filterArray_;
    QList<std::shared_ptr<ZQReTransitionEntity>> transitionArray_;
    QList<std::shared_ptr<ZQReMaskEntity>> imageMaskArray_;
    QList<std::shared_ptr<ZQImageMotionEntity>> imageMotionArray_;
    AnimationList animationArray_;
    AnimationBlock retrimAnimationBlock_;
    FailureBlock refreshFailedBlock_;
};
