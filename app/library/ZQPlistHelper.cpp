/*
 * Builds the template catalogue once, under a lock, and answers lookups in it. Loading turns each
 * plist into a list of records, and for the templates also numbers them and writes one placeholder
 * file per record. A lookup by file path goes the other way, splitting the placeholder's name back
 * into type and index. This works only while a record's list position, its resourceIndex and the
 * number in its placeholder's name stay equal.
 */
#include "app/library/ZQPlistHelper.h"

#include "app/library/CatalogueFields.h"
#include "app/library/LibraryPlist.h"
#include "app/project/AppSettings.h"
#include "platform/core/ResourceLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace {

// A static local is built on the first call, and C++ makes that safe between threads, so the lock
// is usable even during another file's static initialisation.
std::mutex& catalogueMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ZQPlistHelper>& catalogueInstance() {
    static std::shared_ptr<ZQPlistHelper> instance;
    return instance;
}

// The dictionaries of a resource plist whose root is an array; empty when it is missing or unreadable.
QVariantList resourceRecords(const char* fileName) {
    const QString path = core::ResourceLocator::resource(QLatin1String(fileName));
    if (path.isEmpty()) return {};
    const std::optional<QVariant> root = LibraryPlist::readFile(path);
    if (!root || root->metaType().id() != QMetaType::QVariantList) return {};
    // Entries that are not dictionaries are dropped before the templates are numbered, so the
    // indices have no gaps: dictionary, string, dictionary gives records 0 and 1.
    QVariantList records;
    for (const QVariant& entry : root->toList())
        if (entry.metaType().id() == QMetaType::QVariantMap) records.append(entry);
    return records;
}

// An empty placeholder file; a failure is skipped. One left empty by an earlier start stays as it is, and a
// new one is made in place: an empty file has no contents to tear, and the sync of an atomic replace, once
// for every template at each start, holds a busy disk's launch up for seconds. Anything else there is
// replaced atomically.
void writePlaceholder(const QString& folder, uint64_t type, int64_t index, const char* extension) {
    // Type 5, index 0 and extension "filter" give "5-0.filter"; getItemWithFilePath relies on the
    // hyphen between the two numbers.
    const QString path =
        QDir(folder).filePath(QStringLiteral("%1-%2.%3").arg(type).arg(index).arg(QLatin1String(extension)));
    const QFileInfo info(path);
    // isFile() and size() follow a symbolic link to its target, so links are excluded separately.
    if (info.isFile() && !info.isSymLink() && info.size() == 0) return;
    // exists() is false for a link whose target is gone, hence the second test.
    if (!info.exists() && !info.isSymLink()) {
        // NewOnly refuses a file that has appeared since the check; control then falls through to
        // the atomic replace.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.commit();
}

// A template list with its resourceIndex set and its placeholders written.
template <class Record>
QList<std::shared_ptr<Record>> templateList(const char* fileName, uint64_t type, const char* extension,
                                            const QString& placeholderFolder) {
    QList<std::shared_ptr<Record>> list;
    for (const QVariant& entry : resourceRecords(fileName)) {
        auto record = ZQMaterialEntity::createWithDictionary<Record>(entry.toMap());
        // The size before the append is the position the record is about to take, so this line and
        // the next must stay ahead of the append.
        record->setResourceIndex(list.size());
        writePlaceholder(placeholderFolder, type, list.size(), extension);
        list.append(record);
    }
    return list;
}

template <class Record>
QList<std::shared_ptr<Record>> optionList(const char* fileName) {
    QList<std::shared_ptr<Record>> list;
    for (const QVariant& entry : resourceRecords(fileName))
        list.append(ZQEditBasicEntity::createWithDictionary<Record>(entry.toMap()));
    return list;
}

template <class Record>
std::shared_ptr<ZQMaterialEntity> at(const QList<std::shared_ptr<Record>>& list, int64_t index) {
    // The range is tested on the 64-bit index before it is narrowed to qsizetype, so a huge or
    // negative index gives nullptr and cannot wrap into the list.
    return index >= 0 && index < list.size() ? list[qsizetype(index)] : nullptr;
}

// The overlay name without the frame ratio prefix that the engine puts in front of it.
QString withoutRatioPrefix(const QString& name) {
    // Returns after the first prefix that fits, so at most one is removed: "16943a" becomes "43a",
    // not "a".
    for (const QLatin1String prefix : {QLatin1String("169"), QLatin1String("43")})
        if (name.startsWith(prefix)) return name.mid(prefix.size());
    return name;
}

}  // namespace

ZQPlistHelper& ZQPlistHelper::instance() {
    std::lock_guard lock(catalogueMutex());
    auto& instance = catalogueInstance();
    if (!instance) {
        // The constructor is private, which rules out std::make_shared. The load below runs with
        // the mutex held, and the mutex is not recursive, so nothing called from load() may call
        // instance().
        instance.reset(new ZQPlistHelper());
        instance->load();
    }
    return *instance;
}

void ZQPlistHelper::resetForTesting() {
    std::lock_guard lock(catalogueMutex());
    // References from instance() and to its lists end here unless something else still shares
    // ownership of the catalogue.
    catalogueInstance().reset();
}

void ZQPlistHelper::load() {
    const QString placeholders = AppSettings::pathForSourceThumbDir();
    textArray_ = templateList<ZQReTextEntity>("TextTemplate.plist", ZQTrackTypeText, "txt", placeholders);
    overLayerArray_ =
        templateList<ZQReOverLayerEntity>("OverlayerTemplate.plist", ZQTrackTypeOverlay, "layer", placeholders);
    filterArray_ = templateList<ZQReFilterEntity>("FilterTemplate.plist", ZQTrackTypeFilter, "filter", placeholders);
    transitionArray_ = templateList<ZQReTransitionEntity>("TransitionTemplate.plist", ZQTrackTypeTransition,
                                                          "transition", placeholders);
    imageMaskArray_ = optionList<ZQReMaskEntity>("PhotoMaskTemplate.plist");
    loadAnimationCache();
    imageMotionArray_ = optionList<ZQImageMotionEntity>("MotionEditTemplate.plist");
}

void ZQPlistHelper::loadAnimationCache() {
    const std::optional<QVariant> root = LibraryPlist::readFile(animationCachePath());
    // A missing or unreadable cache leaves the clip list empty, which is a normal state.
    if (!root || root->metaType().id() != QMetaType::QVariantList) return;
    for (const QVariant& entry : root->toList()) {
        if (entry.metaType().id() != QMetaType::QVariantMap) continue;
        // A dictionary that yields no clip is skipped, so a clip's index counts the accepted
        // entries, not those in the file.
        if (auto clip = ZQReAnimationEntity::createWithCacheDictionary(entry.toMap())) animationArray_.append(clip);
    }
}

QString ZQPlistHelper::animationCachePath() {
    return QDir(AppSettings::pathForSourceAnimation()).filePath(QStringLiteral("animation.plist"));
}

std::shared_ptr<ZQMaterialEntity> ZQPlistHelper::getItemWithType(uint64_t type, int64_t index) const {
    switch (type) {
        case ZQTrackTypeText: return at(textArray_, index);
        case ZQTrackTypeFilter: return at(filterArray_, index);
        case ZQTrackTypeOverlay: return at(overLayerArray_, index);
        case ZQTrackTypeTransition: return at(transitionArray_, index);
        default: return nullptr;
    }
}

std::shared_ptr<ZQMaterialEntity> ZQPlistHelper::getItemWithFilePath(const QString& path) const {
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With no dot the position is -1 and the name stays whole; a dot in first place is not taken
    // for the start of an extension.
    if (dot > 0) name.truncate(dot);
    const QStringList parts = name.split(QLatin1Char('-'));
    // "6-3.layer" has become "6-3" and splits into "6" and "3", the overlay at index 3. Parts
    // after the second are ignored.
    if (parts.size() < 2) return nullptr;
    const int64_t type = CatalogueFields::leadingInteger(parts[0]);
    const int64_t index = CatalogueFields::leadingInteger(parts[1]);
    // Clips need their own branch because getItemWithType answers nullptr for their number.
    if (type == int64_t(kAnimationList)) return at(animationArray_, index);
    // The range is tested while the type is still signed, so a negative number is refused before
    // the cast to unsigned.
    const bool templateType = type >= int64_t(ZQTrackTypeText) && type <= int64_t(ZQTrackTypeTransition);
    return templateType ? getItemWithType(uint64_t(type), index) : nullptr;
}

QString ZQPlistHelper::getImageNameWithTransitionType(int64_t transitionType) const {
    for (const auto& transition : transitionArray_)
        if (transition->transitionType() == transitionType) return transition->imageName();
    return {};
}

std::optional<int64_t> ZQPlistHelper::getFileListWithSourceName(const QString& name, uint64_t type) const {
    if (type == ZQTrackTypeText) {
        for (const auto& text : textArray_)
            if (text->title() == name) return text->resourceIndex();
    } else if (type == ZQTrackTypeOverlay) {
        const QString bare = withoutRatioPrefix(name);
        for (qsizetype i = 0; i < overLayerArray_.size(); ++i) {
            const QString source = overLayerArray_[i]->sourceName();
            // With both sides stripped, a stored "169Glow" answers a request for "43Glow", as each
            // becomes "Glow"; the earliest match in list order wins.
            if (source == name || withoutRatioPrefix(source) == bare) return int64_t(i);
        }
    }
    return std::nullopt;
}
