// TrackCopyRules — what the timeline's copy buffer records for a clip: a media clip (types 1 to 3) by its
// file path; a text template by the catalogue position of the template with its title, an overlay by the
// position of the overlay with its source name, a filter by the position of the filter template with its
// title. A name that the catalogue does not know records nothing, so the buffer keeps what it held.
//
// Pure lookups in the template catalogue (ZQPlistHelper); main thread.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class ZQAVBaseItem;

namespace TrackCopyRules {

// The buffer's contents ("resourceType" and "resourcePath" or "resourceIndex") for a clip of `type`
// named `name` (its path for types 1 to 3); nothing when no resource can be named.
std::optional<QVariantMap> resourceFor(uint32_t type, const QString& name);

// The name a clip of `type` is copied by: its file path (types 1 to 3), its template's title (text and
// filter) or its source name (overlay); empty when the item is not of the type.
QString nameOf(uint32_t type, const std::shared_ptr<ZQAVBaseItem>& item);

}  // namespace TrackCopyRules
