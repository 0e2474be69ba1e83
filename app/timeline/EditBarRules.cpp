/*
 * Decides the toolbar state from the selected item's runtime type alone: casts are tried from top
 * to bottom and the first that succeeds picks the state.
 */
#include "app/timeline/EditBarRules.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

namespace EditBarRules {

namespace {
template <class T>
bool is(const std::shared_ptr<ZQAVBaseItem>& item) {
    return std::dynamic_pointer_cast<T>(item) != nullptr;
}
}  // namespace

EditBarState forSelection(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (!item) return {};
    // In this order: an overlay is a layer item too, and is told apart first.
    if (is<ZQAVMainItem>(item)) return {true, true, true, true, true, true};
    if (is<ZQAVRichTextItem>(item) || is<ZQAVFilterItem>(item) || is<ZQAVAudioItem>(item))
        return {true, true, true, true, false, false};
    // Values follow the field order of EditBarState (remove, exportLook, edit, split, crop, blur),
    // so an overlay can only be deleted, with the export look on.
    if (is<ZQAVOverLayerItem>(item)) return {true, true, false, false, false, false};
    if (is<ZQAVBaseStackItem>(item)) return {true, true, true, true, false, false};
    // Any other type ends up like no selection, with exportLook unset.
    return {};
}

EditBarState forTransitionBadge() {
    EditBarState state;
    state.remove = true;
    return state;
}

}  // namespace EditBarRules
