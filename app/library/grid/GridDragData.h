// GridDragData — what a drag of library entries out of the grid carries, made without widgets: one file URL
// per record (a media record's file, a template's placeholder file "<type>-<index>.<ext>" in the source
// thumbnail folder, an animation clip's local file), the picture of each, one composed drag picture, and the
// placeholder types the drop target reads back. Records of another kind are left out. Main thread (named
// images come from the application's image library).
//
//   auto entries = GridDragData::entries(models, images);
//   std::unique_ptr<QMimeData> mime = GridDragData::mimeData(entries);  // "text/uri-list"
#pragma once

#include "app/library/grid/JXGridModel.h"

#include <QImage>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct GridDragEntry {
    QUrl url;
    QImage image;              // null: the entry is dragged without a picture
    int placeholderType = 0;   // the track type of a template placeholder, 0 for files
};

// Where the pictures come from.
struct GridDragImages {
    // An application image by name ("musicImage", a template's imageName).
    std::function<QImage(const QString&)> named;
    // A clip's thumbnail already at hand for its URL string; null when it is not (never waits).
    std::function<QImage(const QString&)> thumbnail;
};

namespace GridDragData {

inline constexpr double kDragImageSide = 60.0;

// The placeholder file a template stands for, as the catalogue writes it.
QString placeholderPath(int trackType, int64_t resourceIndex);
inline constexpr int kMaxPictures = 3;

// `withPicture` false leaves the entry's picture null and reads no file.
std::optional<GridDragEntry> entryForModel(const JXGridModel& model, const GridDragImages& images,
                                           bool withPicture = true);
// The entries of the records, in order; only the first kMaxPictures entries that have a picture read it,
// since the composed drag picture shows no more (a drag of thousands reads three covers, not thousands).
std::vector<GridDragEntry> entries(const std::vector<JXGridModel>& models, const GridDragImages& images);
std::unique_ptr<QMimeData> mimeData(const std::vector<GridDragEntry>& entries);
// Up to three pictures side by side, each a little lower and to the right of the one before; null when no
// entry has a picture.
QImage composedPicture(const std::vector<GridDragEntry>& entries);
// The distinct placeholder types the drag carries, in ascending order.
std::vector<int> placeholderTypes(const std::vector<GridDragEntry>& entries);

}  // namespace GridDragData
