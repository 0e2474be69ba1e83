// The six template catalogues: every record holds the keys its record class reads, with the right
// kinds, and the filter, transition and motion lists cover every code of the engine.
#include "ResourceManifest.h"

#include <gtest/gtest.h>

#include <QColor>

using namespace resourcetest;

namespace {

QSet<qlonglong> codes(const QVariantList& records, const QString& key) {
    QSet<qlonglong> found;
    for (const QVariant& record : records) found.insert(record.toMap().value(key).toLongLong());
    return found;
}

QSet<qlonglong> range(qlonglong first, qlonglong last) {
    QSet<qlonglong> set;
    for (qlonglong c = first; c <= last; ++c) set.insert(c);
    return set;
}

}  // namespace

TEST(Catalogue, EveryRecordHoldsTheKeysItsClassReads) {
    // 's' text, 'n' number, 'a' list
    const std::pair<const char*, std::vector<std::pair<const char*, char>>> files[] = {
        {"TextTemplate.plist",
         {{"title", 's'},
          {"imageName", 's'},
          {"previewPath", 's'},
          {"textArray", 'a'},
          {"textBgImageName", 's'}}},
        {"OverlayerTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"sourceName", 's'}}},
        {"FilterTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"filterType", 'n'}}},
        {"TransitionTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"transitionType", 'n'}}},
        {"PhotoMaskTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"sourceName", 's'}}},
        {"MotionEditTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"motionType", 'n'}}}};
    for (const auto& [file, keys] : files) {
        SCOPED_TRACE(file);
        const QVariantList records = catalogue(file);
        ASSERT_FALSE(records.isEmpty());
        for (const QVariant& value : records) {
            const QVariantMap record = value.toMap();
            // key-value coding sets every key as a property, so a record holds nothing else
            EXPECT_EQ(record.size(), int(keys.size())) << record.value("title").toString().toStdString();
            for (const auto& [key, kind] : keys) {
                const QMetaType::Type type = QMetaType::Type(record.value(key).typeId());
                const bool right = kind == 's'   ? type == QMetaType::QString
                                   : kind == 'n' ? type == QMetaType::LongLong
                                                 : type == QMetaType::QVariantList;
                EXPECT_TRUE(right) << record.value("title").toString().toStdString() << ": " << key;
            }
            EXPECT_FALSE(record.value("imageName").toString().isEmpty());
        }
    }
}

TEST(Catalogue, FiltersCoverEveryCoreImageAndGpuCodeOnce) {
    const QVariantList records = catalogue("FilterTemplate.plist");
    EXPECT_EQ(codes(records, "filterType"), range(1, 26).unite(range(101, 128)));
    EXPECT_EQ(records.size(), 26 + 28);
}

TEST(Catalogue, TransitionsCoverEveryCoreImageAndGpuCodeOnce) {
    const QVariantList records = catalogue("TransitionTemplate.plist");
    EXPECT_EQ(codes(records, "transitionType"), range(1, 6).unite(range(101, 159)));
    EXPECT_EQ(records.size(), 6 + 59);
}

TEST(Catalogue, MotionsAreTheTwelveEntranceMotions) {
    const QVariantList records = catalogue("MotionEditTemplate.plist");
    EXPECT_EQ(codes(records, "motionType"), range(1, 12));
    EXPECT_EQ(records.size(), 12);
}

TEST(Catalogue, LibraryTitlesAreDistinctWithinTheirList) {
    // the timeline finds a copied text template by its title, so two templates may not share one
    for (const char* file : {"TextTemplate.plist", "OverlayerTemplate.plist", "FilterTemplate.plist",
                             "TransitionTemplate.plist"}) {
        QSet<QString> titles;
        for (const QVariant& record : catalogue(file)) {
            const QString title = record.toMap().value("title").toString().toLower();
            EXPECT_FALSE(titles.contains(title)) << file << ": " << title.toStdString();
            titles.insert(title);
        }
    }
}

TEST(Catalogue, TextTemplateEntriesAreCompleteAndTheirColoursRead) {
    const QVariantList records = catalogue("TextTemplate.plist");
    ASSERT_GE(records.size(), 6);
    for (const QVariant& value : records) {
        const QVariantMap record = value.toMap();
        const QVariantList entries = record.value("textArray").toList();
        EXPECT_FALSE(entries.isEmpty()) << record.value("title").toString().toStdString();
        for (const QVariant& entryValue : entries) {
            const QVariantMap entry = entryValue.toMap();
            EXPECT_EQ(QSet<QString>(entry.keyBegin(), entry.keyEnd()),
                      (QSet<QString>{"x", "y", "fontSize", "textHexColor", "defaultText"}));
            EXPECT_GT(entry.value("fontSize").toLongLong(), 0);
            EXPECT_LT(entry.value("x").toLongLong(), 640);
            QString hex = entry.value("textHexColor").toString();
            if (hex.startsWith("0x")) hex = hex.mid(2);
            bool ok = false;
            hex.toUInt(&ok, 16);
            EXPECT_TRUE(ok && hex.size() == 6) << entry.value("textHexColor").toString().toStdString();
            EXPECT_FALSE(entry.value("defaultText").toString().isEmpty());
        }
    }
}
