// ZQTrackResourceInfo — the user information of "NotificationAddToTrack" and the timeline's copy buffer: what
// kind of resource goes to the timeline (a ZQTrackType number) and either the file behind it (types 1 to
// 3) or the template's position in its catalogue list (types 4 to 7). Plain keys and two makers; any thread.
#pragma once

#include "app/project/ZQTrackType.h"

#include <QString>
#include <QVariantMap>

namespace ZQTrackResourceInfo {

inline const QString kResourceType = QStringLiteral("resourceType");
inline const QString kResourcePath = QStringLiteral("resourcePath");
inline const QString kResourceIndex = QStringLiteral("resourceIndex");

// {"resourceType": type, "resourcePath": path}: a media file for the main, picture-in-picture or audio track.
inline QVariantMap withPath(ZQTrackType type, const QString& path) {
    return {{kResourceType, qint64(type)}, {kResourcePath, path}};
}

// {"resourceType": type, "resourceIndex": index}: a template of the text, filter, overlay or transition list.
inline QVariantMap withIndex(ZQTrackType type, qint64 index) {
    return {{kResourceType, qint64(type)}, {kResourceIndex, index}};
}

}  // namespace ZQTrackResourceInfo
