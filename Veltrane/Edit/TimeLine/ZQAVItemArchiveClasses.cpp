// The archive factories of the item classes of this folder. The shared registry gets them when the engine
// library loads, so a project can be read without further set-up; tests may register them in their own.
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"
#include "platform/core/ArchiveClassRegistry.h"

void ZQAVBaseItem::registerArchiveClasses(core::ArchiveClassRegistry& registry) {
    registry.registerClass(QStringLiteral("ZQAVVideoItem"), [](core::KeyedUnarchiver& coder) {
        return ZQAVVideoItem::createWithCoder(coder);
    });
    registry.registerClass(QStringLiteral("ZQAVPhotoItem"), [](core::KeyedUnarchiver& coder) {
        return ZQAVPhotoItem::createWithCoder(coder);
    });
    registry.registerClass(QStringLiteral("ZQAVAudioItem"), [](core::KeyedUnarchiver& coder) {
        return ZQAVAudioItem::createWithCoder(coder);
    });
    registry.registerClass(QStringLiteral("ZQAVMusicItem"), [](core::KeyedUnarchiver& coder) {
        return ZQAVMusicItem::createWithCoder(coder);
    });
}

namespace {

const bool registeredAtLoad = [] {
    ZQAVBaseItem::registerArchiveClasses(core::ArchiveClassRegistry::shared());
    return true;
}();

}  // namespace
