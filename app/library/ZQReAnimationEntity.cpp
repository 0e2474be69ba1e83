/*
 * Turns service items and cache dictionaries into animation clips and works out where each clip's
 * file lies on disk. Both factories fill the fields first and then call keepIfUsable, which
 * decides whether the clip is handed out or dropped. The local path is not stored: previewPath
 * derives it on each call from sourceName and safeLocalFileName, so it follows the text the
 * language files give at that moment. checkLocalFile and cacheDictionary build on that same path.
 */
#include "app/library/ZQReAnimationEntity.h"

#include "app/library/CatalogueFields.h"
#include "app/project/AppSettings.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "ZQToolsKit/Tools/ToolString.h"

#include <QDir>
#include <QUrl>

namespace {

// Counts UTF-8 bytes, not characters, and includes the ".mp4" that is added at the end.
constexpr int kMaxLocalNameBytes = 200;

QString withoutPathExtension(const QString& name) {
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot counts only after at least one character of the last path part. "Balloon.mp4" has its
    // dot at 7 and no slash (-1), so 7 > 0 gives "Balloon"; ".mp4" has its dot at 0 and stays
    // whole, as does "a.b/c", whose dot lies before the slash.
    return dot > slash + 1 ? name.left(dot) : name;
}

bool isUnsafeCharacter(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
           (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
}

// The longest prefix of `text` whose UTF-8 form fits in `bytes`, never splitting a character.
QString fittingPrefix(const QString& text, int bytes) {
    QString prefix;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured and copied as one character. With 5 bytes left, two ASCII
        // letters followed by an emoji give just the letters, as 2 + 4 exceeds 5.
        const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(i, length).toUtf8().size());
        // Stops at the first character that does not fit; going on to shorter ones would no longer
        // give a prefix.
        if (used + size > bytes) break;
        prefix += text.mid(i, length);
        used += size;
        i += length - 1;
    }
    return prefix;
}

}  // namespace

bool ZQReAnimationEntity::isWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString ZQReAnimationEntity::safeLocalFileName(const QString& displayedName) {
    QString base;
    // Unsafe characters are dropped, not replaced, so "a/b" and "ab" lead to the same file name.
    for (const QChar c : displayedName)
        if (!isUnsafeCharacter(c)) base += c;
    const QString extension = QStringLiteral(".mp4");
    // The base gets 200 - 4 = 196 bytes, so the cut never reaches the extension appended below.
    base = fittingPrefix(base, kMaxLocalNameBytes - int(extension.size()));
    // Without this, a name made up of unsafe characters alone would become the bare ".mp4".
    if (base.isEmpty()) return {};
    const QString name = base + extension;
    if (name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return name;
}

std::shared_ptr<ZQReAnimationEntity> ZQReAnimationEntity::createWithWebItem(const QVariantMap& item) {
    const auto file = CatalogueFields::string(item, QStringLiteral("file"));
    if (!file || kit::StringExtension::pathExtension(*file) != QLatin1String("mp4")) return nullptr;
    auto clip = std::shared_ptr<ZQReAnimationEntity>(new ZQReAnimationEntity());
    // A missing name is not refused here: it leads to an empty previewPath, and keepIfUsable then
    // drops the clip.
    clip->sourceName_ = CatalogueFields::string(item, QStringLiteral("name")).value_or(QString());
    clip->downFileUrl_ = *file;
    const QVariantMap meta = CatalogueFields::map(item, QStringLiteral("meta")).value_or(QVariantMap());
    // A missing width or height reads as 0, so an item without "meta" gets "0x0" and is still
    // kept.
    clip->videoFormat_ = QStringLiteral("%1x%2")
                             .arg(int(meta.value(QStringLiteral("width")).toLongLong()))
                             .arg(int(meta.value(QStringLiteral("height")).toLongLong()));
    clip->videoSize_ = ToolString::formatSizeFromByte(meta.value(QStringLiteral("size")).toLongLong());
    const QVariantMap thumbnails = CatalogueFields::map(item, QStringLiteral("thumbnails")).value_or(QVariantMap());
    clip->smallThumbnailPath_ = CatalogueFields::string(thumbnails, QStringLiteral("small")).value_or(QString());
    return clip->keepIfUsable() ? clip : nullptr;
}

std::shared_ptr<ZQReAnimationEntity> ZQReAnimationEntity::createWithCacheDictionary(const QVariantMap& dictionary) {
    auto clip = std::shared_ptr<ZQReAnimationEntity>(new ZQReAnimationEntity());
    // The base class takes its keys first; the fields of this class are then read one by one, and
    // a missing or unsuitable value becomes a null string.
    clip->setValuesForKeys(dictionary);
    const auto text = [&dictionary](const char* key) {
        return CatalogueFields::string(dictionary, QLatin1String(key)).value_or(QString());
    };
    // previewPath and checkLocalFile are computed, never taken from the file.
    clip->setPreviewPath(QString());
    clip->sourceName_ = text("sourceName");
    clip->downFileUrl_ = text("downFileUrl");
    clip->videoFormat_ = text("videoFormat");
    clip->videoSize_ = text("videoSize");
    clip->smallThumbnailPath_ = text("smallThumbnailPath");
    clip->duration_ = text("duration");
    return clip->keepIfUsable() ? clip : nullptr;
}

bool ZQReAnimationEntity::keepIfUsable() {
    // The file address and the local name are both required, while a bad thumbnail address only
    // costs the clip its thumbnail. Call this after the fields are set, since it judges their
    // current values.
    if (!isWebAddress(downFileUrl_) || previewPath().isEmpty()) return false;
    if (!smallThumbnailPath_.isEmpty() && !isWebAddress(smallThumbnailPath_)) smallThumbnailPath_.clear();
    return true;
}

QString ZQReAnimationEntity::sourceName() const {
    if (sourceName_.isEmpty()) return sourceName_;
    // The key for "Balloon.mp4" is "balloon". Only a null answer falls back to the stored name; an
    // empty text would be returned as it is and leave the clip without a local name.
    const QString text = AppSettings::GetAppLang(withoutPathExtension(sourceName_).toLower());
    return text.isNull() ? sourceName_ : text;
}

QString ZQReAnimationEntity::previewPath() const {
    const QString name = safeLocalFileName(sourceName());
    if (name.isEmpty()) return {};
    // Cleaning removes a trailing slash, which the prefix test below relies on when it adds
    // exactly one "/" and skips folder.size() + 1 characters.
    const QString folder = QDir::cleanPath(AppSettings::pathForSourceAnimation());
    const QString path = QDir::cleanPath(QDir(folder).filePath(name));
    // The name holds no separator; the check keeps that promise should the rules above ever change.
    return path.startsWith(folder + QLatin1Char('/')) && !path.mid(folder.size() + 1).contains(QLatin1Char('/'))
               ? path
               : QString();
}

bool ZQReAnimationEntity::checkLocalFile() const {
    const QString path = previewPath();
    return !path.isEmpty() && ToolFile::isFileExistsAtPath(path);
}

QVariantMap ZQReAnimationEntity::cacheDictionary() const {
    QVariantMap dictionary;
    const auto put = [&dictionary](const char* key, const QString& value) {
        // A null field leaves its key out, while an empty but non-null one is written. A clip from
        // the service has no duration, so its dictionary has no "duration".
        if (!value.isNull()) dictionary.insert(QLatin1String(key), value);
    };
    // Stores the displayed text, not the raw stored name; a clip read back from the cache
    // therefore starts from that text.
    put("sourceName", sourceName());
    put("downFileUrl", downFileUrl_);
    put("videoFormat", videoFormat_);
    put("videoSize", videoSize_);
    put("smallThumbnailPath", smallThumbnailPath_);
    put("duration", duration_);
    put("previewPath", previewPath());
    // Looks at the stored title first, so that a clip without one writes no "title", whatever
    // title() would answer.
    put("title", storedTitle().isNull() ? QString() : title());
    put("imageName", imageName());
    dictionary.insert(QStringLiteral("checkLocalFile"), qint64(checkLocalFile() ? 1 : 0));
    dictionary.insert(QStringLiteral("resourceIndex"), qint64(resourceIndex()));
    return dictionary;
}
