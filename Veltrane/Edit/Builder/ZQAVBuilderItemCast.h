// The builder's files look at an item as one of its subclasses.
#pragma once

#include <memory>

class ZQAVBaseItem;

namespace builder {

// `item` as a T, or null when it is another kind.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<ZQAVBaseItem>& item) {
    return std::dynamic_pointer_cast<T>(item);
}

}  // namespace builder
