// The six template catalogues: every record holds the keys its record class reads, with the right
// kinds; the filter, transition and motion lists cover every code of the engine; no list loses a record
// of its source, and overlays and masks each name a picture of their own.
#include "ResourceManifest.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Utils/Helper/ZQAVLayerAnimationHelper.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace resourcetest;

namespace {

// Compares the built catalogue lists with three references: the key table written in the first
// test, the codes the engine itself reports, and the JSON source. Two helpers reduce one column of
// a list to a set. A test compares that set with the expected one to prove coverage, and then the
// record count with the set's size to find repeats, which a set alone would hide. Most tests first
// assert that a list is not empty, since two empty lists would agree.
QSet<qlonglong> codes(const QVariantList& records, const QString& key) {
    QSet<qlonglong> found;
    // A missing or non-numeric value turns into 0 here. The kinds of the values are checked
    // separately, by EveryRecordHoldsTheKeysItsClassReads.
    for (const QVariant& record : records) found.insert(record.toMap().value(key).toLongLong());
    return found;
}

QSet<QString> names(const QVariantList& records, const QString& key) {
    QSet<QString> found;
    // A missing key adds an empty string, which is why a caller that needs real names also checks
    // that the set doesn't contain one.
    for (const QVariant& record : records) found.insert(record.toMap().value(key).toString());
    return found;
}

// The catalogue source the build writes the lists from.
QJsonObject catalogueSource() {
    QFile file(testsupport::sourceDir() + "/app/resources/catalogue/catalogue.json");
    // An unreadable source gives an empty object, which the caller notices because each of its
    // lists is then empty.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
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
                // A missing key gives an invalid QVariant, which fits none of the three kinds.
                // Together with the equal count above, this means the record has exactly the
                // listed keys.
                const QMetaType::Type type = QMetaType::Type(record.value(key).typeId());
                // The stored type has to match exactly: a number written as text fails, although
                // toLongLong() would convert it.
                const bool right = kind == 's'   ? type == QMetaType::QString
                                   : kind == 'n' ? type == QMetaType::LongLong
                                                 : type == QMetaType::QVariantList;
                EXPECT_TRUE(right) << record.value("title").toString().toStdString() << ": " << key;
            }
            // Only the image name must be filled in for every list. Other texts may be empty, such
            // as the source name of the first mask.
            EXPECT_FALSE(record.value("imageName").toString().isEmpty());
        }
    }
}

TEST(Catalogue, FiltersCoverEveryCodeOfTheEngineOnce) {
    const QVariantList records = catalogue("FilterTemplate.plist");
    const QList<int64_t> engine = ZQAVTimeLineDataManager::filterCodes();
    ASSERT_FALSE(engine.isEmpty());
    EXPECT_EQ(codes(records, "filterType"), QSet<qlonglong>(engine.begin(), engine.end()));
    // Needed beside the set comparison: codes 1, 2, 2 give the same set as 1, 2, but three records
    // against two codes.
    EXPECT_EQ(records.size(), engine.size()) << "no code twice";
}

TEST(Catalogue, TransitionsCoverEveryCodeOfTheEngineOnce) {
    const QVariantList records = catalogue("TransitionTemplate.plist");
    const QList<int64_t> engine = ZQAVTimeLineDataManager::transitionCodes();
    ASSERT_FALSE(engine.isEmpty());
    EXPECT_EQ(codes(records, "transitionType"), QSet<qlonglong>(engine.begin(), engine.end()));
    EXPECT_EQ(records.size(), engine.size()) << "no code twice";
}

TEST(Catalogue, MotionsAreTheEntranceMotionsOfTheEngine) {
    // The codes the engine animates, found by asking it well past the last one.
    const auto layer = graphics::Layer::create();
    QSet<qlonglong> animated;
    // A null result means the code has no animation. A motion with a code above 64 needs a higher
    // bound here, or the catalogue would list a code that this scan never found.
    for (qlonglong code = -1; code <= 64; ++code)
        if (ZQAVLayerAnimationHelper::animationWithType(code, *layer)) animated.insert(code);
    ASSERT_FALSE(animated.isEmpty());
    const QVariantList records = catalogue("MotionEditTemplate.plist");
    EXPECT_EQ(codes(records, "motionType"), animated);
    EXPECT_EQ(records.size(), animated.size()) << "no code twice";
}

TEST(Catalogue, EveryListHoldsEveryRecordOfItsSource) {
    const QJsonObject source = catalogueSource();
    const std::pair<const char*, const char*> lists[] = {
        {"text", "TextTemplate.plist"},      {"overlay", "OverlayerTemplate.plist"},
        {"filter", "FilterTemplate.plist"},  {"transition", "TransitionTemplate.plist"},
        {"mask", "PhotoMaskTemplate.plist"}, {"motion", "MotionEditTemplate.plist"}};
    for (const auto& [list, file] : lists) {
        // A misspelt or missing list name reads as an empty array, so it fails here before any
        // counts are compared.
        ASSERT_FALSE(source.value(list).toArray().isEmpty()) << list;
        // Compares the number of records only; their content is the matter of the other tests.
        EXPECT_EQ(catalogue(file).size(), source.value(list).toArray().size()) << file;
    }
}

TEST(Catalogue, OverlaysAndMasksEachShowADifferentPicture) {
    const QVariantList overlays = catalogue("OverlayerTemplate.plist");
    EXPECT_EQ(names(overlays, "sourceName").size(), overlays.size()) << "two overlays with one source";
    EXPECT_FALSE(names(overlays, "sourceName").contains(QString()));

    // The first mask takes the mask away (an empty name); every other one is its own shape.
    const QVariantList masks = catalogue("PhotoMaskTemplate.plist");
    // Makes first() valid and requires at least one real shape beside the empty entry.
    ASSERT_GE(masks.size(), 2);
    EXPECT_EQ(masks.first().toMap().value("sourceName").toString(), "");
    // The empty name counts as one distinct value. A second empty entry, as in "", "a", "", would
    // give 2 names for 3 masks and fail.
    EXPECT_EQ(names(masks, "sourceName").size(), masks.size());
}

TEST(Catalogue, LibraryTitlesAreDistinctWithinTheirList) {
    // the timeline finds a copied text template by its title, so two templates may not share one
    for (const char* file : {"TextTemplate.plist", "OverlayerTemplate.plist", "FilterTemplate.plist",
                             "TransitionTemplate.plist"}) {
        // A new set for every file: a title may appear again in another list, but not within its
        // own.
        QSet<QString> titles;
        for (const QVariant& record : catalogue(file)) {
            // Compared in lower case, so "Bold" and "BOLD" count as the same title.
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
            // Comparing whole sets rejects a missing key as well as an extra one.
            EXPECT_EQ(QSet<QString>(entry.keyBegin(), entry.keyEnd()),
                      (QSet<QString>{"x", "y", "fontSize", "textHexColor", "defaultText"}));
            // Also catches a size that is not a number, since that converts to 0.
            EXPECT_GT(entry.value("fontSize").toLongLong(), 0);
            EXPECT_LT(entry.value("x").toLongLong(), 640);
            QString hex = entry.value("textHexColor").toString();
            // The prefix is optional and is cut off so that the length check below counts digits
            // only: "0xFF8000" becomes "FF8000".
            if (hex.startsWith("0x")) hex = hex.mid(2);
            bool ok = false;
            hex.toUInt(&ok, 16);
            // Both conditions are needed. "12345" reads as a hexadecimal number but is too short,
            // and "GG0000" has six characters but doesn't read.
            EXPECT_TRUE(ok && hex.size() == 6) << entry.value("textHexColor").toString().toStdString();
            EXPECT_FALSE(entry.value("defaultText").toString().isEmpty());
        }
    }
}
