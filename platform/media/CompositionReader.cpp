/*
 * Composes pictures and mixes sound for asked times, from its own copies of the composition and
 * its settings. A picture request finds the instruction for its time, gathers a decoded frame from
 * each video track involved, hands them to the compositor and waits for the answer. Before waiting
 * it decodes the frames of the time it expects next, which the following call takes over if its
 * guess was right. Pictures and sound have a mutex each, so audio can be read while a frame is
 * being composed. Decoders come from a shared pool and stay with a track until its source changes.
 */
#include "platform/media/CompositionReader.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

namespace media {

namespace {

// How long a frame may take the compositor before the reader gives up on it.
constexpr std::chrono::seconds kCompositorPatience{60};
// Calls further apart than this are not a playing run: nothing is decoded ahead for them.
constexpr double kLongestLookaheadStepSeconds = 0.5;

// One domain for picture and sound: code 1 is a time that is not a number in both, and 6 covers a
// failure without a reason as well as a missing frame.
core::Error readerError(int code, const QString& message) {
    return core::Error("media.reader", code, message);
}

// Used when the video composition names no compositor: the source frame of the lowest-numbered track,
// fitted into the frame over black.
class FittingCompositor : public VideoCompositor {
  public:
    void renderContextChanged(const std::shared_ptr<VideoCompositionRenderContext>&) override {}
    void startVideoCompositionRequest(const std::shared_ptr<VideoCompositionRequest>& request) override {
        QImage out = request->renderContext()->newPixelBuffer();
        if (out.isNull()) {
            request->finishWithError(readerError(3, "No output buffer for the frame."));
            return;
        }
        QList<int> ids = request->sourceTrackIDs();
        // Sorted so that the lowest ID comes first; pictures of further tracks are not drawn.
        std::sort(ids.begin(), ids.end());
        if (!ids.isEmpty()) {
            const QImage source = request->sourceFrameByTrackID(ids.first());
            if (source.size() == out.size() && source.format() == out.format()) {
                // Same size: a plain copy (QPainter would hand even this to Qt's worker threads).
                const qsizetype bytes = qsizetype(out.width()) * 4;
                // Copied line by line, because the two pictures may pad their lines differently.
                for (int y = 0; y < out.height(); ++y)
                    std::memcpy(out.scanLine(y), source.constScanLine(y), size_t(bytes));
            } else {
                // A 640x480 source in a 1920x1080 frame becomes 1440x1080 and starts at x = 240,
                // leaving a bar on both sides.
                const QSize fitted = source.size().scaled(out.size(), Qt::KeepAspectRatio);
                const QRect target(
                    QPoint((out.width() - fitted.width()) / 2, (out.height() - fitted.height()) / 2), fitted);
                QPainter painter(&out);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, source);
            }
        }
        request->finishWithComposedVideoFrame(std::move(out));
    }
    // The same fit as in the request above, so the decoder already delivers the size that is
    // drawn: a matching shape then takes the plain copy, and any other is placed without scaling
    // it again.
    QSize sourceSizeForRenderSize(const QSize& pictureSize, const QSize& renderSize) const override {
        return pictureSize.scaled(renderSize, Qt::KeepAspectRatio);
    }
};

// The first media segment of the lowest-numbered video track.
std::optional<CompositionTrackSegment> firstVideoSegment(const Composition& composition) {
    std::optional<CompositionTrackSegment> found;
    int foundID = 0;
    for (const auto& track : composition.tracksWithMediaType(MediaType::Video)) {
        // The ID is noted only once a media segment is found, so a low-numbered track holding
        // nothing but gaps does not hide a higher one.
        if (found && track->trackID() > foundID) continue;
        for (const auto& segment : track->segments()) {
            if (segment.isEmpty()) continue;
            found = segment;
            foundID = track->trackID();
            break;
        }
    }
    return found;
}

// Empty segments are gaps, so a track made only of them does not count as media.
bool hasMediaOfType(const Composition& composition, MediaType type) {
    for (const auto& track : composition.tracksWithMediaType(type))
        for (const auto& segment : track->segments())
            if (!segment.isEmpty()) return true;
    return false;
}

}  // namespace

// Null without a composition. The copies keep later edits of the originals out of a reader that
// may be working on another thread.
std::shared_ptr<CompositionReader> CompositionReader::create(
    const std::shared_ptr<const Composition>& composition,
    const std::shared_ptr<const VideoComposition>& videoComposition,
    const std::shared_ptr<const AudioMix>& audioMix) {
    if (!composition) return nullptr;
    std::shared_ptr<CompositionReader> reader(new CompositionReader());
    reader->composition_ = composition->copy();
    reader->videoComposition_ = videoComposition ? videoComposition->copy() : nullptr;
    reader->audioMix_ = audioMix ? audioMix->copy() : nullptr;

    if (reader->videoComposition_ && reader->videoComposition_->customVideoCompositorFactory())
        reader->compositor_ = reader->videoComposition_->customVideoCompositorFactory()();
    // Also reached when the factory itself answers null, so the reader has a compositor in every
    // case.
    if (!reader->compositor_) reader->compositor_ = std::make_shared<FittingCompositor>();

    QSize size = reader->videoComposition_ ? reader->videoComposition_->renderSize() : QSize();
    // Without a render size the source's natural size is used. If there is no video segment
    // either, the size stays empty and composing fails with code 2.
    if (size.isEmpty()) {
        if (auto segment = firstVideoSegment(*reader->composition_)) {
            if (auto track = segment->asset->trackWithTrackID(segment->sourceTrackID))
                size = track->naturalSize();
        }
    }
    reader->defaultRenderSize_ = size;
    return reader;
}

CompositionReader::~CompositionReader() = default;

bool CompositionReader::hasVideo() const {
    return hasMediaOfType(*composition_, MediaType::Video);
}
bool CompositionReader::hasAudio() const {
    return hasMediaOfType(*composition_, MediaType::Audio);
}
Time CompositionReader::duration() const {
    return composition_->duration();
}

// Invalid without a video composition, so a caller has to check it before stepping by it.
Time CompositionReader::frameDuration() const {
    return videoComposition_ ? videoComposition_->frameDuration() : Time::invalid();
}

QSize CompositionReader::renderSize() const {
    return defaultRenderSize_;
}

// Taken from the same segment that supplies the fallback render size; default tags when there is
// no video.
ColorTags CompositionReader::colorTags() const {
    if (auto segment = firstVideoSegment(*composition_)) {
        if (auto track = segment->asset->trackWithTrackID(segment->sourceTrackID)) return track->colorTags();
    }
    return ColorTags{};
}

int CompositionReader::decodersForPictureSize(const QSize& size) {
    // Returning here also keeps the division below from dividing by zero.
    if (size.isEmpty()) return 1;
    // A decoder holds up to 16 reference pictures plus those its threads and its caller hold, in 4:2:0.
    const qsizetype perDecoder = qsizetype(size.width()) * size.height() * 3 / 2 * 24;
    // A 1920x1080 picture counts as 3,110,400 bytes, so a decoder as about 75 MB. The lower bound
    // of 1 lets a picture too large for the whole budget still have a decoder.
    return int(std::clamp<qsizetype>(kJumpDecoderBytes / perDecoder, 1, kMaxDecodersPerTrack));
}

// Gives the track's decoder best placed for `near`, or null with `error` set. The list is kept in
// order of use, latest first, and the one handed out is moved to the front. The state still owns
// it, so the pointer holds only until the list changes.
VideoDecoder* CompositionReader::decoderFor(VideoTrackState& state, const CompositionTrackSegment& segment,
                                            const Time& near, core::Error& error) {
    auto& decoders = state.decoders;
    if (!decoders.empty() && state.asset == segment.asset.get() && state.sourceTrackID == segment.sourceTrackID) {
        // The one that reads on to the time from nearest before it; else a further one while there is room;
        // else the one used longest ago seeks.
        auto chosen = decoders.end();
        // With decoders at 2 s and 9 s that can both read on to 10 s, the one at 9 s is taken, as
        // it has less to decode on the way.
        for (auto it = decoders.begin(); it != decoders.end(); ++it) {
            if (!(*it)->readsOnTo(near)) continue;
            if (chosen == decoders.end() || (*it)->position() > (*chosen)->position()) chosen = it;
        }
        if (chosen == decoders.end() &&
            int(decoders.size()) < decodersForPictureSize(decoders.front()->pictureSize())) {
            // A failed checkout is no error here: the code falls through and an existing decoder
            // seeks instead.
            DecoderPool::VideoCheckout checkout = DecoderPool::shared().checkOutVideo(*state.assetTrack, near);
            if (checkout.decoder) {
                decoders.insert(decoders.begin(), std::move(checkout.decoder));
                return decoders.front().get();
            }
        }
        if (chosen == decoders.end()) chosen = std::prev(decoders.end());
        // Brings the chosen one to the front and keeps the order of the rest: A, B, C with C
        // chosen becomes C, A, B. That is what makes the last entry the one unused for longest.
        std::rotate(decoders.begin(), chosen, std::next(chosen));
        return decoders.front().get();
    }
    decoders.clear();  // back to the pool, at their positions
    // The asset and track ID are filled in only after a checkout succeeds, so a failed source is
    // tried afresh on the next call.
    state.asset = nullptr;
    state.assetTrack = segment.asset->trackWithTrackID(segment.sourceTrackID);
    if (!state.assetTrack) {
        error = makeAssetError(
            AssetError::NoTrack,
            QString("%1 has no track %2.").arg(segment.asset->path()).arg(segment.sourceTrackID));
        return nullptr;
    }
    DecoderPool::VideoCheckout checkout = DecoderPool::shared().checkOutVideo(*state.assetTrack, near);
    if (!checkout.decoder) {
        error = checkout.error;
        return nullptr;
    }
    decoders.push_back(std::move(checkout.decoder));
    state.asset = segment.asset.get();
    state.sourceTrackID = segment.sourceTrackID;
    return decoders.front().get();
}

// The caller holds videoMutex_, since this moves the decoders. A track that gives no frame is left
// out of the result and its error is dropped, so one unreadable source does not fail the whole
// picture.
QHash<int, VideoFrame> CompositionReader::sourceFrames(
    const Time& time, const std::shared_ptr<VideoCompositionInstruction>& instruction, const QSize& renderSize) {
    QList<int> trackIDs;
    const std::optional<QList<int>> required =
        instruction ? instruction->requiredSourceTrackIDs() : std::nullopt;
    // No list means every video track; an empty list means none at all.
    if (required) {
        trackIDs = *required;
    } else {
        for (const auto& track : composition_->tracksWithMediaType(MediaType::Video))
            trackIDs.append(track->trackID());
    }
    QHash<int, VideoFrame> frames;
    for (int trackID : trackIDs) {
        const auto track = composition_->trackWithTrackID(trackID);
        // An instruction may name an ID that is absent or belongs to an audio track; it is passed
        // over.
        if (!track || track->mediaType() != MediaType::Video) continue;
        const std::optional<CompositionTrackSegment> segment = track->segmentForTrackTime(time);
        if (!segment || segment->isEmpty()) continue;
        const Time sourceTime = segment->sourceTimeForTargetTime(time);
        core::Error error;
        VideoTrackState& state = videoTracks_[trackID];
        VideoDecoder* decoder = decoderFor(state, *segment, sourceTime, error);
        if (!decoder) continue;
        // The compositor says how large it will draw this source, so that the decoder can convert
        // and scale in one pass.
        const QSize size = renderSize.isEmpty()
                               ? QSize()
                               : compositor_->sourceSizeForRenderSize(decoder->pictureSize(), renderSize);
        VideoDecoder::Result result = decoder->frameAt(sourceTime, size);
        if (result.frame.isNull() && (VideoDecoder::endsTheFrames(result.error) ||
                                      result.error.code == int(AssetError::DecodeStopped))) {
            // A segment may reach past the last frame (its range came from rounded times, or the last
            // packets of a file cut short do not decode, whether or not the codec says so): that stretch
            // shows the last frame. So does the stretch after decoding gave up on a damaged file: the
            // picture stops there rather than going black.
            result = decoder->lastFrame(size);
        }
        if (!result.frame.isNull()) frames.insert(trackID, result.frame);
    }
    return frames;
}

// Shares the decoders with composing, hence the lock, but neither uses nor discards the frames
// decoded ahead.
QHash<int, VideoFrame> CompositionReader::sourceFramesAtTime(const Time& time) {
    std::lock_guard lock(videoMutex_);
    const auto instruction = videoComposition_ ? videoComposition_->instructionForTime(time) : nullptr;
    return sourceFrames(time, instruction);
}

void CompositionReader::useRenderSize(const QSize& size) {
    // The context is kept while the size stays the same, so the compositor is told only of real
    // changes.
    if (renderContext_ && renderContext_->size() == size) return;
    renderContext_ = VideoCompositionRenderContext::create(size);
    compositor_->renderContextChanged(renderContext_);
}

// The caller holds videoMutex_ throughout, including the wait for the compositor.
FrameSource::Picture CompositionReader::compose(const Time& time, const QSize& size) {
    if (!time.isNumeric())
        return {QImage(), readerError(1, "A frame was asked for at a time that is not a number.")};
    if (size.isEmpty()) return {QImage(), readerError(2, "The composition has no render size.")};
    const std::shared_ptr<VideoCompositionInstruction> instruction = instructionAt(time);
    if (!instruction)
        return {QImage(),
                readerError(4, QString("No instruction covers %1.").arg(QString::fromStdString(time.toString())))};
    // Must come before the request, which carries the render context set here.
    useRenderSize(size);

    QHash<int, QImage> images;
    QHash<int, VideoFrame> frames;
    // Frames decoded ahead fit only this exact time, size and instruction object; another size
    // would mean sources scaled for the wrong frame.
    if (ahead_.time.isValid() && ahead_.time == time && ahead_.instruction == instruction &&
        ahead_.renderSize == size)
        frames = std::move(ahead_.frames);
    else
        frames = sourceFrames(time, instruction, size);
    // Emptied whether used or not, because decodeAhead below may return without refilling it.
    ahead_ = Lookahead{};
    for (auto it = frames.begin(); it != frames.end(); ++it) images.insert(it.key(), it.value().image);
    frames.clear();

    // Shared with the callback, so a compositor that answers after the wait was given up still
    // finds the promise alive.
    auto promise = std::make_shared<std::promise<VideoCompositionRequest::Result>>();
    std::future<VideoCompositionRequest::Result> future = promise->get_future();
    auto request = std::make_shared<VideoCompositionRequest>(
        time, renderContext_, instruction, std::move(images),
        [promise](VideoCompositionRequest::Result result) { promise->set_value(std::move(result)); });
    compositor_->startVideoCompositionRequest(request);
    request.reset();  // the compositor holds it while it works
    // Uses the time in which an asynchronous compositor works. One that finishes within the call,
    // such as the fitting one, gains nothing now, but the next frame starts with its sources
    // ready. The patience below is counted from the end of this decoding.
    decodeAhead(time, size);
    if (future.wait_for(kCompositorPatience) != std::future_status::ready)
        return {QImage(), readerError(5, "The compositor did not finish the frame.")};
    VideoCompositionRequest::Result result = future.get();
    switch (result.status) {
        case VideoCompositionRequest::Result::Status::Composed:
            break;
        case VideoCompositionRequest::Result::Status::Cancelled:
            return {QImage(), makeAssetError(AssetError::Cancelled, "The frame was cancelled.")};
        case VideoCompositionRequest::Result::Status::Failed:
            return {QImage(), result.error.isNull()
                                  ? readerError(6, "The compositor failed without a reason.")
                                  : result.error};
    }
    QImage image = std::move(result.frame);
    if (image.isNull()) return {QImage(), readerError(6, "The compositor gave no frame.")};
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A frame of the wrong size is stretched to the asked one without keeping its shape, so
    // callers can rely on the size.
    if (image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {image, core::Error()};
}

std::shared_ptr<VideoCompositionInstruction> CompositionReader::instructionAt(const Time& time) {
    if (videoComposition_ && !videoComposition_->instructions().isEmpty())
        return videoComposition_->instructionForTime(time);
    // Made once and kept, because compose compares instruction pointers: a new object for each
    // call would make every lookahead miss.
    if (!emptyInstruction_) emptyInstruction_ = VideoCompositionInstruction::create();
    return emptyInstruction_;
}

// Guesses the next time by repeating the last step: after 1.00 s and 1.04 s it decodes for 1.08 s.
void CompositionReader::decodeAhead(const Time& time, const QSize& renderSize) {
    const Time step = lastComposedTime_.isNumeric() ? time - lastComposedTime_ : Time::invalid();
    // Stored before the checks, so a jump becomes the base of the next step. Going from 10 s to 3
    // s decodes nothing ahead, but 3.04 s after that prepares 3.08 s.
    lastComposedTime_ = time;
    if (!step.isNumeric() || step <= Time::zero() || step.seconds() > kLongestLookaheadStepSeconds) return;
    const Time next = time + step;
    if (next >= composition_->duration()) return;
    const auto instruction = instructionAt(next);
    if (!instruction) return;
    // Runs through the same decoders as the current frame, leaving them at the next position.
    ahead_ = Lookahead{next, renderSize, instruction, sourceFrames(next, instruction, renderSize)};
}

FrameSource::Picture CompositionReader::frameAtTime(const Time& time) {
    std::lock_guard lock(videoMutex_);
    return compose(time, defaultRenderSize_);
}

FrameSource::Picture CompositionReader::videoFrameAt(const Time& time, const QSize& size) {
    std::lock_guard lock(videoMutex_);
    Picture picture = compose(time, size);
    // Drawn after composing and only here, so frameAtTime gives the picture without the animation.
    if (!picture.image.isNull() && videoComposition_ && videoComposition_->animationTool())
        videoComposition_->animationTool()->renderOverFrame(picture.image, time);
    return picture;
}

core::Error CompositionReader::readAudio(int64_t startFrame, int frameCount, const AudioFormat& format,
                                         float* out) {
    std::lock_guard lock(audioMutex_);
    AudioFormat wanted = format;
    // `out` holds floats, so the sample type asked for is overridden. Doing it before the
    // comparison below keeps a request that differs only in that type from rebuilding the mixer.
    wanted.sampleType = AudioFormat::SampleType::Float32;
    if (wanted.sampleRate <= 0 || wanted.channels <= 0)
        return readerError(7, "Audio was asked for in a format without rate or channels.");
    // The mixer is kept between reads of the same format; a new rate or channel count replaces it.
    if (!mixer_ || !(mixer_->format() == wanted))
        mixer_ = std::make_unique<AudioMixer>(composition_, audioMix_, wanted);
    return mixer_->read(startFrame, frameCount, out);
}

core::Error CompositionReader::audioSamples(const Time& start, int frameCount, const AudioFormat& format,
                                            float* out) {
    if (!start.isNumeric()) return readerError(1, "Audio was asked for at a time that is not a number.");
    // Rounded to the nearest sample frame: 1001/30000 s at 48000 Hz is 1601.6, so reading starts
    // at frame 1602.
    const int64_t startFrame =
        start.convertScale(format.sampleRate, RoundingMethod::RoundHalfAwayFromZero).value;
    return readAudio(startFrame, frameCount, format, out);
}

}  // namespace media
