// JXGridModel — the record an item view of the library grid shows: a media record, a template or animation
// clip, or nothing. The view shares ownership with the panel's list.
#pragma once

#include "app/library/ZQMaterialEntity.h"
#include "app/library/ZQResourceEntity.h"

#include <memory>
#include <variant>

using JXGridModel =
    std::variant<std::monostate, std::shared_ptr<ZQResourceEntity>, std::shared_ptr<ZQMaterialEntity>>;
