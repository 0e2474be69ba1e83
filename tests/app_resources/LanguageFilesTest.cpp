// The language files: one per shipped code, each holding exactly the English keys, every key the
// application looks up present, and real translations rather than copies of English.
#include "ResourceManifest.h"

#include "platform/core/ResourceLocator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>

using namespace resourcetest;

namespace {

// The file's root object holds a single entry named after the code, so the texts sit one level
// down. A missing file, broken JSON or a root under another name all come out as an empty object
// here, which is why several tests check a minimum size before they compare.
QJsonObject table(const QString& code) {
    return languageFile(code).value(code).toObject();
}

// Titles are lowered because the language tables are searched with the lower-case form: a title
// "Fade" would be looked up as "fade". Duplicates are kept, and a record without a title adds an
// empty string instead of being skipped.
QStringList catalogueTitleKeys() {
    QStringList keys;
    for (const char* file : {"TextTemplate.plist", "OverlayerTemplate.plist", "FilterTemplate.plist",
                             "TransitionTemplate.plist"})
        for (const QVariant& record : catalogue(file))
            keys.append(record.toMap().value("title").toString().toLower());
    return keys;
}

}  // namespace

TEST(LanguageFiles, TheLanFolderHoldsOneFilePerCodeAndNothingElse) {
    const QString folder = QFileInfo(core::ResourceLocator::resource("Lan/en.txt")).absolutePath();
    ASSERT_FALSE(folder.isEmpty());
    // Hidden files are listed too, so a leftover dot file or editor backup fails the comparison.
    // Subfolders are not listed.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QStringList expected;
    for (const QString& code : languageCodes()) expected.append(code + ".txt");
    // Both lists are sorted the same way because languageCodes() is not alphabetical ("hu" comes
    // last).
    files.sort();
    expected.sort();
    EXPECT_EQ(files, expected);
}

TEST(LanguageFiles, EveryFileMapsItsCodeToTheSameKeysAsEnglish) {
    // QJsonObject returns its keys sorted, so the comparisons below do not depend on the order of
    // entries in the files.
    const QStringList englishKeys = table("en").keys();
    // Without this floor, an English table that came out empty would make the key comparison
    // meaningless.
    ASSERT_GT(englishKeys.size(), 100);
    for (const QString& code : languageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const QJsonObject root = languageFile(code);
        // A failed assertion ends the whole test, so the codes after the first bad root are not
        // checked in that run.
        ASSERT_EQ(root.keys(), QStringList{code}) << "the root holds one entry, the code";
        const QJsonObject texts = table(code);
        EXPECT_EQ(texts.keys(), englishKeys);
        // A value that is not a string reads as empty through toString(), so numbers and nested
        // objects fail here as well as blank texts.
        for (auto it = texts.begin(); it != texts.end(); ++it)
            EXPECT_FALSE(it.value().toString().trimmed().isEmpty())
                << "empty text for " << it.key().toStdString();
    }
}

TEST(LanguageFiles, EnglishHasEveryKeyTheApplicationLooksUp) {
    const QJsonObject english = table("en");
    // The keys come from three places: the hand-kept manifest, the template titles and the
    // literals found in the source. The first two have a floor so that an unreadable file cannot
    // pass unnoticed; the scan has none, since finding no literal is allowed. A key that occurs in
    // several places is merely checked again.
    QStringList keys = manifest("keys.txt");
    ASSERT_GT(keys.size(), 100);
    const QStringList titles = catalogueTitleKeys();
    ASSERT_GT(titles.size(), 100);
    keys += titles;
    keys += QStringList(literalsInApplicationCode("GetAppLang").values());
    for (const QString& key : keys)
        EXPECT_TRUE(english.contains(key)) << "missing key: " << key.toStdString();
}

TEST(LanguageFiles, OtherLanguagesAreTranslationsNotCopiesOfEnglish) {
    const QJsonObject english = table("en");
    for (const QString& code : languageCodes()) {
        if (code == "en") continue;
        const QJsonObject texts = table(code);
        // A key absent from the other language yields an undefined value, which differs from the
        // English text and is not counted.
        int same = 0;
        for (auto it = english.begin(); it != english.end(); ++it)
            same += texts.value(it.key()) == it.value();
        // ratios, product words and loan words ("OK", "16:9", "Bokeh") may stay as they are
        EXPECT_LT(same * 5, english.size()) << code.toStdString() << " has " << same << " English texts";
    }
}

TEST(LanguageFiles, PlaceholderTitlesResolveToTheTextsTheyStandFor) {
    // The left-hand keys are matched exactly as spelled, "#sturation#" included, so correcting a
    // spelling here means changing the language files as well.
    const std::pair<const char*, const char*> pairs[] = {
        {"#Cancel#", "cancel"}, {"#OK#", "ok"},          {"#Reset#", "reset"},          {"#Speed#", "speed"},
        {"#Fonts#", "fonts"},   {"#tone#", "hue"},       {"#sturation#", "saturation"}, {"#增加#", "add"},
        {"#删除#", "delete"},   {"fade out", "fade_out"}};
    for (const QString& code : languageCodes()) {
        const QJsonObject texts = table(code);
        for (const auto& [placeholder, key] : pairs)
            EXPECT_EQ(texts.value(placeholder).toString(), texts.value(key).toString())
                << code.toStdString() << " " << placeholder;
    }
}

TEST(LanguageFiles, TheShutdownCountdownKeepsItsSecondsPlaceholder) {
    // Exactly one occurrence is required: a missing key reads as empty text and counts 0, and a
    // repeated placeholder counts 2, so both fail.
    for (const QString& code : languageCodes())
        EXPECT_EQ(table(code).value("export_shutdown_text").toString().count("{0}"), 1) << code.toStdString();
}

TEST(LanguageFiles, TheReplaceQuestionNamesTheFileOnce) {
    for (const QString& code : languageCodes())
        EXPECT_EQ(table(code).value("export_replace_file").toString().count("{0}"), 1) << code.toStdString();
}

TEST(LanguageFiles, TheDamagedLibraryNoticeNamesTheFileAndItsCopyOnceEach) {
    for (const QString& code : languageCodes()) {
        const QJsonObject texts = table(code);
        const QString kept = texts.value("library_damaged_kept").toString();
        const QString notMoved = texts.value("library_damaged_not_moved").toString();
        // The two texts differ in what they can name: "kept" takes the file and its copy, "not
        // moved" only the file.
        EXPECT_EQ(kept.count("{0}"), 1) << code.toStdString();
        EXPECT_EQ(kept.count("{1}"), 1) << code.toStdString();
        EXPECT_EQ(notMoved.count("{0}"), 1) << code.toStdString();
        EXPECT_EQ(notMoved.count("{1}"), 0) << code.toStdString() << ": there is no copy to name";
    }
}

// Every character of every text of the Chinese and Japanese files has a glyph in the application's
// font or the fonts the system falls back to for it: none shows as an empty box.
TEST(LanguageFiles, ChineseAndJapaneseTextsHaveEveryGlyph) {
    for (const char* code : {"zh", "tw", "ja"}) {
        SCOPED_TRACE(code);
        const QJsonObject texts = table(QString::fromLatin1(code));
        ASSERT_GT(texts.size(), 100);
        for (int pixelSize : {11, 14}) {
            // This is a copy of the application's font, so setting the size leaves the font used
            // by other tests alone.
            QFont font = QGuiApplication::font();
            font.setPixelSize(pixelSize);
            const QFontMetrics metrics(font);
            int checked = 0;
            QString missing;
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                // UCS-4 gives one value per character, so a rare ideograph outside the basic plane
                // is looked up whole, not as two surrogate halves.
                for (char32_t c : it.value().toString().toUcs4()) {
                    if (QChar::isSpace(c)) continue;
                    ++checked;
                    // Each missing character is listed once, which keeps the failure message
                    // short.
                    if (!metrics.inFontUcs4(c) && !missing.contains(QString::fromUcs4(&c, 1)))
                        missing += QString::fromUcs4(&c, 1);
                }
            }
            EXPECT_TRUE(missing.isEmpty()) << "no glyph for: " << missing.toStdString();
            // This proves that the loop really looked at text; the count starts again for each
            // pixel size.
            EXPECT_GT(checked, 1000);
        }
    }
}

TEST(LanguageFiles, TheSourceScanFindsLookupsInEveryWrittenForm) {
    // The raw string needs its own delimiter because the sample itself contains a parenthesis
    // followed by a quote. The sample covers spaces around the argument, a wrapper, the u prefix
    // with a suffix, and escaped quotes.
    const QString code = R"src(title_->setText(AppSettings::GetAppLang(QStringLiteral("ok")));
        auto t = AppSettings::GetAppLang( "cancel" ); GetAppLang(u"reset"_s); GetAppLang(QLatin1String("a \"b\""));
        imageNamed(key);  // not a literal
        ZQImageLibrary::imageNamed(QStringLiteral("playDot"));)src";
    // Escapes are captured as written in the source, so the backslashes before the inner quotes
    // stay in the expected value.
    EXPECT_EQ(literalsPassedTo("GetAppLang", code), (QSet<QString>{"ok", "cancel", "reset", R"(a \"b\")"}));
    EXPECT_EQ(literalsPassedTo("imageNamed", code), QSet<QString>{"playDot"});
}
