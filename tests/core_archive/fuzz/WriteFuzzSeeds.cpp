// Writes the fuzzer's seed archives into the folder named by its argument: what the program's archiver
// writes (a project around clips that use every field kind, a list of every value type), the same in the
// XML form, and a small property list with a shared container. Built by scripts/fuzz-keyed-archive.sh.
#include "ArchiveTestSupport.h"
#include "ExpansionPlist.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace archivetest;

namespace {

bool save(const QString& folder, const char* name, const QByteArray& data) {
    QFile file(QDir(folder).filePath(QLatin1String(name)));
    return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QVariant project() {
    auto main = makeFullClip(QStringLiteral("main"));
    main->next = makeFullClip(QStringLiteral("next"));
    main->children = {main->next, makeFullClip(QStringLiteral("child"))};
    return QVariantMap{{QStringLiteral("archiveRatio"), qint64(1)},
                       {QStringLiteral("archiveList"), QVariantList{core::variantFromObject(main)}}};
}

QVariant everyValue() {
    return QVariantList{QStringLiteral("text"),
                        qint64(-5),
                        1.5,
                        true,
                        QByteArray("\x00\x01", 2),
                        QUrl::fromLocalFile(QStringLiteral("/tmp/a b.mp4")),
                        QPointF(1, 2),
                        QSizeF(3, 4),
                        QRectF(1, 2, 3, 4),
                        QVariant::fromValue(core::ArchivedTime{600, 600, 1, 0}),
                        QVariant::fromValue(core::ArchivedTimeRange{{0, 600, 1, 0}, {1200, 600, 1, 0}}),
                        QVariant::fromValue(core::ArchivedRange{3, 7}),
                        QVariant::fromValue(core::ArchivedFont{QStringLiteral("Helvetica-Bold"), 12, 2}),
                        QVariant::fromValue(core::ArchivedColor{1, 0.5, 0.25, 1}),
                        QVariantMap{{QStringLiteral("key"), QVariant()}}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray projectArchive = core::KeyedArchiver::archivedDataWithRootObject(project()).data;
    const QByteArray valuesArchive = core::KeyedArchiver::archivedDataWithRootObject(everyValue()).data;
    const bool ok = save(folder, "project.ve", projectArchive) && save(folder, "values.ve", valuesArchive) &&
                    save(folder, "project.xml", xmlFromBinary(projectArchive)) &&
                    save(folder, "values.xml", xmlFromBinary(valuesArchive)) &&
                    save(folder, "shared.bplist", expansionPlist(3, 2));
    return ok ? 0 : 1;
}
