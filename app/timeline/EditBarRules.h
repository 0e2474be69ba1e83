// EditBarRules — which toolbar buttons of the timeline a selection enables: delete, edit, split, crop and
// blur, and whether the export button takes its enabled look (left as it is without a selection). Cancel
// and recover are never enabled. A transition badge selects no clip but enables delete, so that Delete
// removes the transition. Pure; any thread.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"

#include <memory>
#include <optional>

struct EditBarState {
    bool remove = false;
    std::optional<bool> exportLook;  // nothing: unchanged
    bool edit = false;
    bool split = false;
    bool crop = false;
    bool blur = false;

    bool operator==(const EditBarState&) const = default;
};

namespace EditBarRules {

EditBarState forSelection(const std::shared_ptr<ZQAVBaseItem>& item);
// A transition badge is selected: no clip, delete enabled.
EditBarState forTransitionBadge();

}  // namespace EditBarRules
