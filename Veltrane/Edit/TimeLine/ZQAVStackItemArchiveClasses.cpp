/*
 * Links class names found in archives to the factories that rebuild the objects. One template
 * makes a uniform decoding callback for each class, and a load-time initialiser fills the shared
 * registry before any archive has to be read by name.
 */
#include "Veltrane/Edit/TimeLine/ZQAVStackItemArchiveClasses.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfig.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQWatermarkRemoverItem.h"
#include "platform/core/ArchiveClassRegistry.h"

namespace ZQAVStackItemArchiveClasses {

namespace {

template <class T>
void add(core::ArchiveClassRegistry& registry, const char* name) {
    // The callback captures nothing, so it can outlive this call. T needs a static createWithCoder
    // whose result converts to CodablePtr.
    registry.registerClass(QString::fromLatin1(name), [](core::KeyedUnarchiver& coder) -> core::CodablePtr {
        return T::createWithCoder(coder);
    });
}

}  // namespace

// These strings are part of the saved format: each has to equal the archivedClassName() its class
// writes, or existing archives no longer find their factory.
void registerArchiveClasses(core::ArchiveClassRegistry& registry) {
    add<ZQAVFilterItem>(registry, "ZQAVFilterItem");
    add<ZQAVOverLayerItem>(registry, "ZQAVOverLayerItem");
    add<ZQWatermarkRemoverItem>(registry, "ZQWatermarkRemoverItem");
    add<ZQAVVideoStackItem>(registry, "ZQAVVideoStackItem");
    add<ZQAVPhotoLayerItem>(registry, "ZQAVPhotoLayerItem");
    add<ZQAVTextLayerItem>(registry, "ZQAVTextLayerItem");
    add<ZQAVRichTextItem>(registry, "ZQAVRichTextItem");
    add<ZQAVTextItem>(registry, "ZQAVTextItem");
    add<ZQAVLayerAnimationConfig>(registry, "ZQAVLayerAnimationConfig");
}

namespace {

// The constant exists for its initialiser, which runs during static initialisation.
const bool registeredAtLoad = [] {
    registerArchiveClasses(core::ArchiveClassRegistry::shared());
    return true;
}();

}  // namespace

}  // namespace ZQAVStackItemArchiveClasses
