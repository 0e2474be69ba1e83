/*
 * Builds the names of temporary files and finds them again later: creation and clean-up share one
 * prefix, so both must change together. FileReplacement does the scanning, locking and removal,
 * and asks the byte check only about unmarked files.
 */
#include "platform/core/ExportTemporaryFiles.h"

#include "platform/core/FileReplacement.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

namespace core {

namespace {

// Only the last suffix goes: "my.film.mp4" gives ".my.film.export-".
QString temporaryPrefix(const QFileInfo& target) {
    return QStringLiteral(".") + target.completeBaseName() + QStringLiteral(".export-");
}

struct BoxHeader {
    quint32 size = 0;
    QByteArray type;
};

// A header that does not fit whole gives an empty type, which matches none of the names compared
// below.
BoxHeader boxAt(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 8 > bytes.size()) return {};
    return {qFromBigEndian<quint32>(bytes.constData() + at), bytes.mid(at + 4, 4)};
}

}  // namespace

QString ExportTemporaryFiles::pattern(const QString& target, const QString& type) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/") + temporaryPrefix(info) + QStringLiteral("XXXXXX.") +
           type;
}

QStringList ExportTemporaryFiles::removeAbandoned(const QString& target, const QString& type) {
    const QFileInfo info(target);
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(temporaryPrefix(info)) + QStringLiteral("[A-Za-z0-9]{6}\\.") +
        QRegularExpression::escape(type)));
    return FileReplacement::removeAbandoned(info.absolutePath(), name, &isUnfinishedMovie);
}

bool ExportTemporaryFiles::isUnfinishedMovie(const QByteArray& head) {
    // ftyp: its header, a major brand, a minor version and whole compatible brands; the boxes after it
    // must lie within the head.
    const BoxHeader type = boxAt(head, 0);
    if (type.type != "ftyp" || type.size < 16 || type.size % 4 != 0) return false;
    const BoxHeader reserve = boxAt(head, type.size);
    if ((reserve.type != "free" && reserve.type != "wide") || reserve.size != 8) return false;
    // With a 24-byte ftyp (two compatible brands), the reserve box starts at 24 and mdat at 32, so
    // the head must hold 40 bytes.
    const BoxHeader data = boxAt(head, type.size + 8);
    return data.type == "mdat" && data.size == 0;
}

}  // namespace core
