// ZQAVBuilderNotices — what the timeline items tell the composition builder, and the few things they ask
// it. The builder (ZQAVBuilder) implements this interface and installs itself with `setProvider`; the
// items reach it only through `shared()`, so tests install a recorder instead and the items never depend
// on the builder's own header.
//
// The provider is asked on every call, so a builder made lazily on first use is made by the first item
// that needs it. With no provider installed, notices go nowhere and the reads answer their defaults.
// Items call it on the main thread (their setters run there); installing is for start-up and tests.
#pragma once

#include "platform/media/TimeRange.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZQAVBaseItem;
class ZQAVMainItem;
class ZQAVVideoItem;
class ZQAVAudioItem;

namespace graphics {
class Layer;
}

class ZQAVBuilderNotices {
  public:
    virtual ~ZQAVBuilderNotices() = default;

    // Timing and audio notices. Whether each arrives before or after the item stored the new value is
    // fixed per setter (see the item headers); the builder may read the item during the call.
    virtual void timelineItemChangedStartTime(const std::shared_ptr<ZQAVBaseItem>& /*item*/,
                                              const media::Time& /*startTime*/) {}
    virtual void timelineItemChangedTimeRange(const std::shared_ptr<ZQAVBaseItem>& /*item*/,
                                              const media::TimeRange& /*timeRange*/) {}
    virtual void timelineItemChangedSpeed(const std::shared_ptr<ZQAVBaseItem>& /*item*/, double /*speed*/) {}
    virtual void timelineItemChangedVolume(const std::shared_ptr<ZQAVBaseItem>& /*item*/, double /*volume*/) {
    }
    virtual void timelineItemChangedFadeInTime(const std::shared_ptr<ZQAVBaseItem>& /*item*/,
                                               double /*seconds*/) {}
    virtual void timelineItemChangedFadeOutTime(const std::shared_ptr<ZQAVBaseItem>& /*item*/,
                                                double /*seconds*/) {}
    // Detaches the clip's sound to an audio track; answers the new audio item (nullptr when none).
    virtual std::shared_ptr<ZQAVAudioItem> separateAudioWithItem(
        const std::shared_ptr<ZQAVVideoItem>& /*item*/) {
        return nullptr;
    }
    virtual void addTransitionOnItem(const std::shared_ptr<ZQAVMainItem>& /*item*/, int64_t /*type*/) {}
    // Redraw the current frame: a field the compositor reads at render time changed.
    virtual void refreshUI() {}

    // Reads. The project's edit frame ratio code (ZQAVEditFrameRatio).
    virtual int64_t preViewRatio() { return 0; }
    // The player's two uses by the layer items: seek it (exactly) and drop a stack layer from it.
    virtual void seekPlayerToTime(const media::Time& /*time*/) {}
    virtual void removePlayerSyncEffectLayer(const std::shared_ptr<graphics::Layer>& /*layer*/) {}

    // The receiver of the items' notices; nullptr when no provider is installed (or it answers none).
    static ZQAVBuilderNotices* shared();
    // Installs the function that answers the receiver (an empty function uninstalls).
    static void setProvider(std::function<ZQAVBuilderNotices*()> provider);
};
