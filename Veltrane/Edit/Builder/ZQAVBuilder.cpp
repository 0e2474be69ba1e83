// The builder's object itself: set-up, composition tracks and audio-mix inputs, the composition's extent,
// the export hooks and the small shared helpers of the other ZQAVBuilder*.cpp files.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"

#include "Veltrane/Edit/Builder/ZQAVAudioMixInputParametersProperty.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCustomVideoCompositionLayerInstruction.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositionInstruction.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "platform/core/MainQueue.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoComposition.h"

using media::MediaType;
using media::Time;
using media::TimeRange;

const QString ZQAVBuilder::kUpdatePlayerNotification = QStringLiteral("updatePlayer");

ZQAVBuilder& ZQAVBuilder::sharedInstance() {
    // A function-local static is initialized once, and the lambda installs the receiver before any
    // caller gets the builder. The shared_ptr is what makes weak_from_this work in the methods
    // that need it.
    static const std::shared_ptr<ZQAVBuilder> instance = [] {
        auto builder = create(ZQAVTimeLineDataManager::sharedManager());
        builder->installAsNoticeReceiver();
        return builder;
    }();
    return *instance;
}

std::shared_ptr<ZQAVBuilder> ZQAVBuilder::create(ZQAVTimeLineDataManager& store) {
    // The constructor is private, so make_shared cannot reach it. A builder must be owned by a
    // shared_ptr: otherwise weak_from_this is empty, the notice provider answers null and deferred
    // steps do nothing.
    std::shared_ptr<ZQAVBuilder> builder(new ZQAVBuilder(store));
    builder->init();
    return builder;
}

ZQAVBuilder::ZQAVBuilder(ZQAVTimeLineDataManager& store) : store_(store) {}

ZQAVBuilder::~ZQAVBuilder() = default;

void ZQAVBuilder::installAsNoticeReceiver() {
    std::weak_ptr<ZQAVBuilder> weak = weak_from_this();
    // The provider holds a weak reference, so it does not keep the builder alive and answers null
    // once the builder is gone. The raw pointer it returns is valid just as long as another owner
    // holds the builder.
    ZQAVBuilderNotices::setProvider([weak]() -> ZQAVBuilderNotices* { return weak.lock().get(); });
}

// The order matters at the end: configVideoComposition puts videoCompositionInstruction_ into the
// new video composition, so the instruction must exist by then. The main sound track is not made
// here but by the first call of audioTrack().
void ZQAVBuilder::init() {
    composition_ = media::Composition::create();
    audioMix_ = media::AudioMix::create();
    audioMix_->setInputParameters(audioInputParameters_);
    lastExportDuration_ = Time::zero();
    videoTrack_ = addTrackWithType(kTrackTypeVideo, 1);
    videoCompositionInstruction_ = ZQAVVideoCompositionInstruction::create();
    store_.setVideoTrack(videoTrack_);
    configVideoComposition();
}

ZQAVBuilder::CompositionTrackPtr ZQAVBuilder::audioTrack() {
    if (!audioTrack_) audioTrack_ = addTrackWithType(kTrackTypeAudio, 2);
    return audioTrack_;
}

// ---- Composition tracks and audio-mix inputs ----

ZQAVBuilder::CompositionTrackPtr ZQAVBuilder::addTrackWithType(int64_t type, int32_t trackId) {
    if (type == kTrackTypeVideo) return composition_->addMutableTrackWithMediaType(MediaType::Video, trackId);
    if (type != kTrackTypeAudio) return nullptr;
    auto track = composition_->addMutableTrackWithMediaType(MediaType::Audio, trackId);
    // The input takes its ID from the track that was made, not from the request, so that the two
    // match.
    auto input = media::AudioMixInputParameters::create(track->trackID());
    input->setVolume(1.0f, Time::zero());
    // An input left behind by a removed track of the same ID is replaced, so one track has one input.
    if (!replaceAudioInput(track->trackID(), input)) audioInputParameters_.append(input);
    return track;
}

ZQAVBuilder::CompositionTrackPtr ZQAVBuilder::trackWithTrackId(int32_t trackId) const {
    return composition_->trackWithTrackID(trackId);
}

void ZQAVBuilder::removeTrackWithTrackId(int32_t trackId) {
    // The track's input stays in audioInputParameters_; an ID without a track changes nothing.
    if (auto track = trackWithTrackId(trackId)) composition_->removeTrack(track);
}

QList<ZQAVBuilder::CompositionTrackPtr> ZQAVBuilder::allAudioTracks() const {
    return composition_->tracksWithMediaType(MediaType::Audio);
}

QList<ZQAVBuilder::InputPtr> ZQAVBuilder::audioInputWithTrackId(int32_t trackId) const {
    QList<InputPtr> found;
    for (const auto& input : audioInputParameters_)
        if (input->trackID() == trackId) found.append(input);
    return found;
}

bool ZQAVBuilder::replaceAudioInput(int32_t trackId, const InputPtr& input) {
    // Iterates by reference so that the assignment overwrites the list slot itself and the order
    // of the inputs stays the same.
    for (auto& existing : audioInputParameters_) {
        if (existing->trackID() == trackId) {
            existing = input;
            return true;
        }
    }
    return false;
}

// Builds the whole volume curve from scratch instead of editing an existing input, so ramps of
// items that have moved or left do not linger. The caller has to put the result into the input
// list.
ZQAVBuilder::InputPtr ZQAVBuilder::makeTrackInput(
    int32_t trackId, const TrackPtr& engineTrack,
    const std::function<void(const ZQAVBaseItem&, double&, double&)>& fadePatch) const {
    auto input = media::AudioMixInputParameters::create(trackId);
    input->setAudioTimePitchAlgorithm(media::AudioTimePitchAlgorithm::Spectral);
    // A muted track stays silent whatever later edits rebuild its input from.
    if (engineTrack && engineTrack->isMuted()) {
        input->setVolume(0.0f, Time::zero());
        return input;
    }
    // Base level for the time before the first item, and the whole curve when there is no engine
    // track; the items then write their own levels from their starts.
    input->setVolume(1.0f, Time::zero());
    if (!engineTrack) return input;
    using Property = ZQAVAudioMixInputParametersProperty;
    // The adapter hands just the two fades to fadePatch, so a caller cannot change the volume or
    // the range this way.
    Property::setupWithTrackData(*input, *engineTrack, [&](const ZQAVBaseItem& item, Property::Sound& sound) {
        if (fadePatch) fadePatch(item, sound.fadeIn, sound.fadeOut);
    });
    return input;
}

int32_t ZQAVBuilder::compositionAudioTrackId(const ItemPtr& item) {
    // A picture-in-picture video on track 4 has its picture on composition track 4 and its sound
    // on 5, while an audio clip on track 4 has its sound on 4 itself.
    if (std::dynamic_pointer_cast<ZQAVVideoItem>(item) || std::dynamic_pointer_cast<ZQAVVideoStackItem>(item))
        return item->trackID() + 1;
    return item->trackID();
}

void ZQAVBuilder::updateAudioTrackWithItem(const ItemPtr& item) {
    rebuildAudioInputOfItem(item);
}

// Picks the composition audio track and the engine track behind it by the item's class, then swaps
// in a newly built input. Answers false, with the input list's existing entries kept, for a null
// item, a class without sound handling or a track that has no input.
bool ZQAVBuilder::rebuildAudioInputOfItem(const ItemPtr& item, double fadeIn, double fadeOut) {
    if (!item) return false;
    int32_t audioId = 0;
    TrackPtr engineTrack;
    if (std::dynamic_pointer_cast<ZQAVMainItem>(item)) {
        // Any edit of a main clip may move the clips after it, so the main sound's input follows the whole
        // main track (a detached or silent clip included).
        audioId = audioTrack()->trackID();
        engineTrack = store_.mainVideoTrackData();
    } else if (std::dynamic_pointer_cast<ZQAVVideoStackItem>(item) ||
               std::dynamic_pointer_cast<ZQAVAudioItem>(item)) {
        audioId = compositionAudioTrackId(item);
        engineTrack = store_.trackWithTrackId(item->trackID());
    } else {
        return false;
    }
    // Checked before building because replaceAudioInput only swaps: a track without an input does
    // not gain one here. The main sound passes, since audioTrack() above makes the track together
    // with its input.
    if (audioInputWithTrackId(audioId).isEmpty()) return false;
    const ZQAVBaseItem* patched = item.get();
    replaceAudioInput(
        audioId, makeTrackInput(audioId, engineTrack, [&](const ZQAVBaseItem& each, double& in, double& out) {
            // Compared by address, so just the edited item gets the new fades and its neighbours
            // on the track keep their stored ones.
            if (&each != patched) return;
            // Zero is a real override that removes the fade; only a negative value keeps the
            // stored one.
            if (fadeIn >= 0) in = fadeIn;
            if (fadeOut >= 0) out = fadeOut;
        }));
    return true;
}

void ZQAVBuilder::rebuildAudioInputOfTrack(int32_t audioId, int32_t engineTrackId) {
    if (audioInputWithTrackId(audioId).isEmpty()) return;
    replaceAudioInput(audioId, makeTrackInput(audioId, store_.trackWithTrackId(engineTrackId)));
}

void ZQAVBuilder::setupAudioMix() {
    QList<InputPtr> inputs;
    for (const auto& track : allAudioTracks())
        inputs.append(media::AudioMixInputParameters::create(track->trackID()));
    audioMix_->setInputParameters(inputs);
}

namespace {

// Measures from zero to the latest end, so leading gaps count: tracks covering 0 to 4 s and 5 to
// 7.5 s give [0, 7.5). An empty list gives an empty range at zero. The latest end can serve as the
// duration because the start is zero.
TimeRange latestEnd(const QList<std::shared_ptr<media::CompositionTrack>>& tracks) {
    Time latest = Time::zero();
    for (const auto& track : tracks) {
        const TimeRange range = track->timeRange();
        const Time end = range.start + range.duration;
        if (end.seconds() > latest.seconds()) latest = end;
    }
    return TimeRange::make(Time::zero(), latest);
}

}  // namespace

TimeRange ZQAVBuilder::maxTimeRangeInComposition() const {
    return latestEnd(composition_->tracks());
}

TimeRange ZQAVBuilder::maxVideoTimeRangeInComposition() const {
    return latestEnd(composition_->tracksWithMediaType(MediaType::Video));
}

// ---- Video composition and export hooks ----

void ZQAVBuilder::configVideoComposition() {
    // Each call makes a new object, so a holder of the previous video composition does not see
    // this one. The instruction is shared between them, not remade.
    videoComposition_ = media::VideoComposition::create();
    videoComposition_->setFrameDuration(Time::make(1, 30));
    videoComposition_->setRenderSize(ZQAVDefaultSettings::playFrameSize().toSize());
    videoComposition_->setCustomVideoCompositorFactory(
        compositorFactory(ZQAVContentLayer::kPlayerRenderTarget));
    videoComposition_->setInstructions({videoCompositionInstruction_});
}

media::VideoCompositorFactory ZQAVBuilder::compositorFactory(uint64_t renderTarget) const {
    ZQAVVideoCompositorSetup setup;
    setup.renderTarget = renderTarget;
    // The setup carries the store's address, so the store has to outlive whatever uses this
    // factory.
    setup.trackStore = &store_;
    return ZQAVVideoCompositor::factory(setup);
}

void ZQAVBuilder::updateAudioTracks() {
    // Zero stands for "not stored yet". The length is measured before the empty tracks are
    // dropped, and an empty composition leaves the value at zero, so the next call measures again.
    if (lastExportDuration_.seconds() == 0) lastExportDuration_ = maxTimeRangeInComposition().duration;
    // Walks a list returned by value, so removing tracks from the composition does not disturb the
    // loop.
    for (const auto& track : allAudioTracks()) {
        // Track 2 belongs to the main track for the builder's whole life, like track 1.
        if (track == audioTrack_) continue;
        if (track->segments().empty()) composition_->removeTrack(track);
    }
}

void ZQAVBuilder::resetRenderSize() {
    videoComposition_->setRenderSize(ZQAVDefaultSettings::playFrameSize().toSize());
}

// ---- OpenGL effects engine ----

void ZQAVBuilder::initOpenGLDraw() {
    ZQOpenGLTransitionHelper::initDraw();
}

void ZQAVBuilder::UninitOpenGLDraw() {
    ZQOpenGLTransitionHelper::uninitDraw();
}

// ---- Queries ----

bool ZQAVBuilder::storeHolds(const ItemPtr& item) const {
    if (!item) return false;
    if (std::dynamic_pointer_cast<ZQAVMainItem>(item)) return store_.mainVideoTrackData()->containsItem(item);
    const auto track = store_.trackWithTrackId(item->trackID());
    // An item off the main track does not count as held when its trackID names the main track,
    // even if that track exists.
    return track && track != store_.mainVideoTrackData() && track->containsItem(item);
}

ZQAVTimelineTrack::ItemList ZQAVBuilder::getAllMainTrackItems() const {
    return store_.mainVideoTrackData()->dataArray();
}

QList<std::shared_ptr<ZQAVVideoItem>> ZQAVBuilder::getAllMainVideoTrackItems() const {
    QList<std::shared_ptr<ZQAVVideoItem>> videos;
    for (const auto& item : getAllMainTrackItems())
        if (auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item)) videos.append(video);
    return videos;
}

QList<ZQAVBuilder::TrackPtr> ZQAVBuilder::allTracks() const {
    return store_.tracksArray();
}

namespace {

// Gives one list per track of the type, in the store's track order. A track without items still
// adds an empty list, so positions line up with the tracks of that type.
QList<ZQAVTimelineTrack::ItemList> itemListsOfType(const ZQAVTimeLineDataManager& store, int64_t type) {
    QList<ZQAVTimelineTrack::ItemList> lists;
    for (const auto& track : store.tracksArray())
        if (track->trackType() == type) lists.append(track->dataArray());
    return lists;
}

// Joins the lists track after track; the result is not sorted by start time across tracks.
ZQAVTimelineTrack::ItemList flatten(const QList<ZQAVTimelineTrack::ItemList>& lists) {
    ZQAVTimelineTrack::ItemList all;
    for (const auto& list : lists) all.append(list);
    return all;
}

}  // namespace

ZQAVTimelineTrack::ItemList ZQAVBuilder::getTextTrackItems() const {
    return flatten(textTraksItems());
}

QList<ZQAVTimelineTrack::ItemList> ZQAVBuilder::textTraksItems() const {
    return itemListsOfType(store_, ZQAVTimelineTrackTypeText);
}

ZQAVTimelineTrack::ItemList ZQAVBuilder::getAudioTrackItems() const {
    return flatten(audioTraksItems());
}

QList<ZQAVTimelineTrack::ItemList> ZQAVBuilder::audioTraksItems() const {
    return itemListsOfType(store_, ZQAVTimelineTrackTypeAudio);
}

std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction>
ZQAVBuilder::createLayerInsWithVideoItemAndTrackID(const ItemPtr& item, int32_t trackID) {
    return ZQAVCustomVideoCompositionLayerInstruction::create(trackID, item);
}

// ---- Deferred steps ----

void ZQAVBuilder::afterDelay(double seconds, const ItemPtr& item, std::function<void()> step) {
    // The queued step holds the builder weakly, so a step still due does not prolong the builder's
    // life.
    std::weak_ptr<ZQAVBuilder> weak = weak_from_this();
    // Counted while the step is due: the count goes down when the queue lets go of the step, whether it
    // ran or was dropped.
    ++pendingSteps_;
    // A shared_ptr runs its deleter even for a null pointer, so this one serves purely as a scope
    // counter. The lambda below keeps a copy, which is why the count still includes a step while
    // it runs.
    std::shared_ptr<void> due(nullptr, [weak](void*) {
        if (auto self = weak.lock()) --self->pendingSteps_;
    });
    core::MainQueue::after(
        seconds,
        [weak, item, step = std::move(step), due] {
            // The lock comes first and lasts to the end of the call, so the builder cannot vanish
            // while the step uses it. The item is captured strongly and therefore lives at least
            // until the queue releases the step.
            auto self = weak.lock();
            if (!self) return;
            // A step of an item that has left the timeline does nothing (its layer must not come back).
            if (item && !self->storeHolds(item)) return;
            step();
        },
        projectGeneration_.guard());
}
