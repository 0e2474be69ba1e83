#include "app/timeline/ClipFadeFit.h"

#include "app/project/ClipFades.h"

#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

namespace ClipFadeFit {

namespace {

template <class Clip>
bool fitClip(Clip& clip) {
    const auto fades = ClipFades::fitted(clip.timeRange().duration.seconds(), clip.fadeIn(), clip.fadeOut());
    const bool inChanged = fades.in != clip.fadeIn();
    const bool outChanged = fades.out != clip.fadeOut();
    // The fade out first: a setter tells the engine only when both fades fit, which the second call, with
    // both new values, always finds.
    if (outChanged) clip.setFadeOut(fades.out);
    if (inChanged) clip.setFadeIn(fades.in);
    return inChanged || outChanged;
}

}  // namespace

bool fit(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item)) return fitClip(*video);
    if (const auto window = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) return fitClip(*window);
    if (const auto sound = std::dynamic_pointer_cast<ZQAVAudioItem>(item)) return fitClip(*sound);
    return false;
}

}  // namespace ClipFadeFit
