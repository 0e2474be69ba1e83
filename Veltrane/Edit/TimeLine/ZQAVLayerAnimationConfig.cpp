/*
 * Makes configurations with a zero duration and an empty path, and writes none of their content to
 * an archive.
 */
#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfig.h"

std::shared_ptr<ZQAVLayerAnimationConfig> ZQAVLayerAnimationConfig::create() {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<ZQAVLayerAnimationConfig>(new ZQAVLayerAnimationConfig());
}

std::shared_ptr<ZQAVLayerAnimationConfig> ZQAVLayerAnimationConfig::createWithCoder(core::KeyedUnarchiver&) {
    return create();
}

void ZQAVLayerAnimationConfig::encode(core::KeyedArchiver&) const {}
