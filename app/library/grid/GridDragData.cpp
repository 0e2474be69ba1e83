/*
 * Turns grid records into drag entries, and entries into the parts of a drag. entries() passes the
 * models through entryForModel, which picks mediaEntry or materialEntry by the type the variant
 * holds, and drops those that yield nothing. mimeData, composedPicture and placeholderTypes then
 * read the finished list independently, in no required order. A null image means no picture and a
 * placeholder type of 0 means a plain file; the later steps rely on both.
 */
#include "app/library/grid/GridDragData.h"

#include "ZQToolsKit/Tools/ImageExtension.h"
#include "app/library/LibraryCoverPath.h"
#include "app/library/ZQReAnimationEntity.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/library/ZQReTextEntity.h"
#include "app/library/ZQReTransitionEntity.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackType.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <set>

namespace GridDragData {
namespace {

// Null passes through as null, so a missing image is not counted as a picture later.
QImage filled(const QImage& image) {
    if (image.isNull()) return {};
    return kit::ImageExtension::adjuectWithNewSize(image, QSizeF(kDragImageSide, kDragImageSide));
}

const char* placeholderExtension(int trackType) {
    switch (trackType) {
        case ZQTrackTypeText: return "txt";
        case ZQTrackTypeFilter: return "filter";
        case ZQTrackTypeOverlay: return "layer";
        case ZQTrackTypeTransition: return "transition";
        default: return nullptr;
    }
}

// Finds the track type from the record's class; 0 stands for a record with no placeholder file,
// which materialEntry leaves out.
int templateType(const ZQMaterialEntity& record) {
    if (dynamic_cast<const ZQReTextEntity*>(&record)) return ZQTrackTypeText;
    if (dynamic_cast<const ZQReFilterEntity*>(&record)) return ZQTrackTypeFilter;
    if (dynamic_cast<const ZQReOverLayerEntity*>(&record)) return ZQTrackTypeOverlay;
    if (dynamic_cast<const ZQReTransitionEntity*>(&record)) return ZQTrackTypeTransition;
    return 0;
}

QImage named(const GridDragImages& images, const QString& name) {
    return images.named ? images.named(name) : QImage();
}

std::optional<GridDragEntry> mediaEntry(const ZQResourceEntity& record, const GridDragImages& images, bool withPicture) {
    GridDragEntry entry{QUrl::fromLocalFile(record.filePath()), {}, 0};
    if (!withPicture) return entry;
    // The row's cover path is only text in a user-editable file: read it only inside the cover folder.
    const QString coverPath = LibraryCoverPath::checked(record.coverPath());
    const QImage cover = coverPath.isEmpty() ? QImage() : QImage(coverPath);
    // An empty checked path and an unreadable cover both give a null image and fall back to the
    // application's image, which is not passed through filled().
    entry.image = cover.isNull() ? named(images, QStringLiteral("musicImage")) : filled(cover);
    return entry;
}

std::optional<GridDragEntry> materialEntry(const ZQMaterialEntity& record, const GridDragImages& images,
                                           bool withPicture) {
    if (auto clip = dynamic_cast<const ZQReAnimationEntity*>(&record)) {
        // An empty preview path gives no file to drag, so the clip is left out.
        if (clip->previewPath().isEmpty()) return std::nullopt;
        const QImage thumbnail =
            withPicture && images.thumbnail ? images.thumbnail(clip->smallThumbnailPath()) : QImage();
        return GridDragEntry{QUrl::fromLocalFile(clip->previewPath()), filled(thumbnail), 0};
    }
    const int type = templateType(record);
    if (type == 0) return std::nullopt;
    return GridDragEntry{QUrl::fromLocalFile(placeholderPath(type, record.resourceIndex())),
                         withPicture ? filled(named(images, record.imageName())) : QImage(), type};
}

}  // namespace

QString placeholderPath(int trackType, int64_t resourceIndex) {
    const char* extension = placeholderExtension(trackType);
    // Track types without an extension have no placeholder file and give an empty path.
    if (!extension) return {};
    return QDir(AppSettings::pathForSourceThumbDir())
        .filePath(QStringLiteral("%1-%2.%3").arg(trackType).arg(resourceIndex).arg(QLatin1String(extension)));
}

std::optional<GridDragEntry> entryForModel(const JXGridModel& model, const GridDragImages& images, bool withPicture) {
    if (auto media = std::get_if<std::shared_ptr<ZQResourceEntity>>(&model); media && *media)
        return mediaEntry(**media, images, withPicture);
    if (auto material = std::get_if<std::shared_ptr<ZQMaterialEntity>>(&model); material && *material)
        return materialEntry(**material, images, withPicture);
    return std::nullopt;
}

std::vector<GridDragEntry> entries(const std::vector<JXGridModel>& models, const GridDragImages& images) {
    std::vector<GridDragEntry> out;
    int pictures = 0;
    for (const auto& model : models) {
        // Only entries that got a picture use up the limit. If the second of five records has
        // none, the first, third and fourth bring pictures and the fifth is asked for its URL
        // alone.
        auto entry = entryForModel(model, images, pictures < kMaxPictures);
        if (!entry) continue;
        if (!entry->image.isNull()) ++pictures;
        out.push_back(std::move(*entry));
    }
    return out;
}

std::unique_ptr<QMimeData> mimeData(const std::vector<GridDragEntry>& entries) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& entry : entries) urls.append(entry.url);
    mime->setUrls(urls);
    return mime;
}

QImage composedPicture(const std::vector<GridDragEntry>& entries) {
    constexpr int kStep = 12;
    std::vector<QImage> pictures;
    for (const auto& entry : entries)
        if (!entry.image.isNull() && int(pictures.size()) < kMaxPictures) pictures.push_back(entry.image);
    if (pictures.empty()) return {};
    int width = 0, height = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Picture i is shifted by 12 * i both ways, so three 60 by 60 pictures need 2 * 12 + 60 =
        // 84 on each side.
        width = std::max(width, int(i) * kStep + pictures[i].width());
        height = std::max(height, int(i) * kStep + pictures[i].height());
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, and the corners that no picture covers would show
    // them.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Counts down from the last picture, so the first is drawn last and lies on top.
    for (size_t i = pictures.size(); i-- > 0;) painter.drawImage(QPoint(int(i) * kStep, int(i) * kStep), pictures[i]);
    return out;
}

std::vector<int> placeholderTypes(const std::vector<GridDragEntry>& entries) {
    // The set both removes duplicates and gives the ascending order.
    std::set<int> types;
    for (const auto& entry : entries)
        if (entry.placeholderType != 0) types.insert(entry.placeholderType);
    return {types.begin(), types.end()};
}

}  // namespace GridDragData
