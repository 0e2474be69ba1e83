// A file or project name as the program sets it into its own text: on one line, its direction marks
// balanced, between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE; and what such a sentence shows when
// Qt lays it out: the program's words in their order whatever the name holds, the name as it reads alone.
#include "ZQToolsKit/Tools/ShownName.h"

#include "tests/support/LaidOutText.h"

#include <gtest/gtest.h>

namespace {

namespace SN = kit::ShownName;

const QString FSI = QStringLiteral("\u2068");
const QString PDI = QStringLiteral("\u2069");
const QString PDF = QStringLiteral("\u202C");
const QString RLO = QStringLiteral("\u202E");
const QString RLE = QStringLiteral("\u202B");
const QString RLI = QStringLiteral("\u2067");
const QString Return = QStringLiteral("\u23CE");

TEST(ShownNameTest, ANameIsIsolatedOnOneLineWithItsDirectionMarksBalanced) {
    struct Case {
        const char* what;
        QString name;
        QString shown;  // between FSI and PDI
    };
    const QString arabic = QStringLiteral("رحلة (1).mp4");
    const QList<Case> cases = {
        {"plain", "clip.mp4", "clip.mp4"},
        {"Arabic", arabic, arabic},
        {"markup stays as written", "<b>bold</b> &amp;.png", "<b>bold</b> &amp;.png"},
        {"an override left open is closed", RLO + "gpj.exe", RLO + "gpj.exe" + PDF},
        {"an embedding closed within the name", "a" + RLE + "b" + PDF + "c", "a" + RLE + "b" + PDF + "c"},
        {"an isolate closed within the name", "a" + RLI + "b" + PDI + "c", "a" + RLI + "b" + PDI + "c"},
        // A PDI closes only the latest isolate: one left open needs its own, or the wrapper's PDI would
        // close it and leave the wrapper open over the sentence after the name.
        {"an isolate left open is closed", "x" + RLI + "y", "x" + RLI + "y" + PDI},
        {"its PDI closes the override opened inside it", RLI + RLO + "x" + PDI + "y",
         RLI + RLO + "x" + PDI + "y"},
        // A PDI with no isolate open in the name would close the wrapper itself.
        {"a stray PDI goes", PDI + RLO + "evil", RLO + "evil" + PDF},
        {"a stray PDF goes", "a" + PDF + "b", "ab"},
        // A PDF does not close an isolate; both stay open until closed in turn, innermost first.
        {"a PDF cannot close an isolate", RLO + RLI + "x" + PDF, RLO + RLI + "x" + PDI + PDF},
        {"LF", "a\nb", "a" + Return + "b"},
        {"CR LF once", "a\r\nb", "a" + Return + "b"},
        {"CR", "a\rb", "a" + Return + "b"},
        {"two LF", "a\n\nb", "a" + Return + Return + "b"},
        {"vertical tab and form feed", "a\vb\fc", "a" + Return + "b" + Return + "c"},
        {"next line", QStringLiteral("a\u0085b"), "a" + Return + "b"},
        {"line separator", QStringLiteral("a\u2028b"), "a" + Return + "b"},
        {"paragraph separator", QStringLiteral("a\u2029b"), "a" + Return + "b"},
        {"record separator", QStringLiteral("a\u001Eb"), "a" + Return + "b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SN::isolated(c.name), FSI + c.shown + PDI);
    }
}

TEST(ShownNameTest, PathsAndProjectsAreNamedByTheirLastComponent) {
    EXPECT_EQ(SN::ofPath("/media/" + RLO + "gpj.exe"), FSI + RLO + "gpj.exe" + PDF + PDI);
    EXPECT_EQ(SN::ofPath("/media/two\nlines.mp4"), FSI + "two" + Return + "lines.mp4" + PDI);
    EXPECT_EQ(SN::ofProject("/projects/Holiday.vep"), FSI + "Holiday" + PDI);
    EXPECT_EQ(SN::oneLine("a\r\nb\nc"), "a" + Return + "b" + Return + "c");
}

TEST(ShownNameTest, ASentenceKeepsItsOrderAndTheNameReadsAsItReadsAlone) {
    const QString before = QStringLiteral("Not imported: ");
    const QString after = QStringLiteral(": the file is empty (0 bytes)");
    const QList<QPair<const char*, QString>> names = {
        {"an override", RLO + "gpj.exe"},
        {"Arabic", QStringLiteral("رحلة (1).mp4")},
        {"Arabic and Latin", QStringLiteral("عطلة holiday 2026")},
        {"markup", "<b>x</b>.png"},
        {"an isolate left open", "a" + RLI + "b"},
        // Were the isolate left open, the wrapper's PDI would close it, and the wrapper, right to left by
        // the name's first letter, would take the sentence after the name.
        {"an isolate left open after Arabic", QStringLiteral("رحلة\u2066b")},
        {"a stray PDI", PDI + RLO + "evil"},
    };
    for (const auto& [what, name] : names) {
        SCOPED_TRACE(what);
        const QString shownName = SN::isolated(name);
        const laidout::LaidOut sentence(before + shownName + after);
        ASSERT_EQ(sentence.lines(), 1);
        // The program's words, left to right in the order written, and the name as one block between.
        const int nameStart = int(before.size());
        const int afterStart = nameStart + int(shownName.size());
        for (int k = 0; k + 1 < before.size(); ++k)
            EXPECT_LT(sentence.centreOf(k), sentence.centreOf(k + 1)) << "before the name, at " << k;
        for (int k = afterStart; k + 1 < afterStart + after.size(); ++k)
            EXPECT_LT(sentence.centreOf(k), sentence.centreOf(k + 1)) << "after the name, at " << k;
        for (int k = nameStart; k < afterStart; ++k) {
            if (shownName.at(k - nameStart).category() == QChar::Other_Format) continue;
            EXPECT_GT(sentence.centreOf(k), sentence.centreOf(nameStart - 1)) << k;
            EXPECT_LT(sentence.centreOf(k), sentence.centreOf(afterStart)) << k;
        }
        // The name's own characters in the order they take when the name is laid out alone, in the
        // direction of its first letter.
        const laidout::LaidOut alone(shownName, Qt::LayoutDirectionAuto);
        EXPECT_EQ(laidout::visible(shownName, sentence.visualOrder(nameStart, int(shownName.size()))),
                  laidout::visible(shownName, alone.visualOrder(0, int(shownName.size()))));
    }
}

TEST(ShownNameTest, ANameWithLineBreaksTakesOneLine) {
    for (const QString& name : {QStringLiteral("two\nlines.mp4"), QStringLiteral("two\u2028lines.mp4"),
                                QStringLiteral("two\r\nlines.mp4"), QStringLiteral("two\u2029lines.mp4")}) {
        EXPECT_EQ(laidout::LaidOut(QStringLiteral("Not imported: ") + SN::isolated(name)).lines(), 1);
    }
}

}  // namespace
