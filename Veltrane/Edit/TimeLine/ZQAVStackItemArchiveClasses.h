// ZQAVStackItemArchiveClasses — registers the archive factories of the filter, overlay, watermark-remover,
// picture-in-picture, photo layer, text layer and text template items, of the text template entry and of
// the layer animation configuration. The shared registry gets them when the engine library loads; tests may
// register them in their own registry. Any thread.
#pragma once

namespace core {
class ArchiveClassRegistry;
}

namespace ZQAVStackItemArchiveClasses {

void registerArchiveClasses(core::ArchiveClassRegistry& registry);

}  // namespace ZQAVStackItemArchiveClasses
