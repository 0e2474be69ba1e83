// Display texts of the string extension and ToolString: durations, frame times, sizes, and the same
// texts under a German locale.
#include "ZQToolsKit/Tools/NumberFormat.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolString.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <clocale>
#include <string>

namespace {

namespace SE = kit::StringExtension;

struct TextCase {
    double input;
    const char* expected;
};

// Fractions are cut, not rounded: 59.9 stays at 59 seconds. Hours do not wrap at a day and may
// take three digits, as 360000.4 s gives 100:00:00.
TEST(StringExtensionTest, DurationsTruncateEveryPart) {
    const TextCase cases[] = {{0, "00:00:00"},        {59.9, "00:00:59"}, {61.5, "00:01:01"},
                              {3725.9, "01:02:05"},   {3600, "01:00:00"}, {86399, "23:59:59"},
                              {360000.4, "100:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(SE::convertDoubleDurationToString(c.input), c.expected) << c.input;
}

// The last field is the number of whole twentieths, 00 to 19, and not a decimal fraction. For
// 3725.93 it is 0.93 * 20 = 18.6, cut to 18; for 10.25 it is 0.25 * 20 = 5, shown as 05.
TEST(StringExtensionTest, FrameTimesCountTwentiethsOfASecond) {
    const TextCase cases[] = {{3725.93, "01:02:05.18"},
                              {0, "00:00:00.00"},
                              {1.999, "00:00:01.19"},
                              {10.25, "00:00:10.05"},
                              {0.5, "00:00:00.10"}};
    for (const auto& c : cases) EXPECT_EQ(SE::convertDoubleToFrameString(c.input), c.expected) << c.input;
}

// The unit moves up only when the value exceeds 1024: 1048576 bytes still read 1024.0 KB, and one
// byte more gives 1.0 MB. The width of four covers the number alone, so 1.5 gets one leading space
// while 1024.0 simply runs longer.
TEST(StringExtensionTest, FileSizesStepBy1024AndPadToFourCharacters) {
    const TextCase cases[] = {{0, " 0.0 B"},
                              {1024, "1024.0 B"},
                              {1536, " 1.5 KB"},
                              {1048576, "1024.0 KB"},
                              {1048577, " 1.0 MB"},
                              {5.5 * 1073741824.0, " 5.5 GB"},
                              {3.0 * 1099511627776.0, " 3.0 TB"},
                              // beyond TB the value stays in TB
                              {2048.0 * 1099511627776.0, "2048.0 TB"}};
    for (const auto& c : cases) EXPECT_EQ(SE::convertDoubleFileSizeToString(c.input), c.expected) << c.input;
}

// NaN counts as zero, like negative input. The variant with milliseconds takes its input in
// milliseconds, not seconds: 3723456.7 is 3600000 + 120000 + 3000 + 456.7, and the last .7 is cut.
TEST(ToolStringTest, DurationsClampAtZeroAndCutFractions) {
    const TextCase cases[] = {{0, "00:00:00"},           {-3, "00:00:00"},    {0.5, "00:00:00"},
                              {60, "00:01:00"},          {61.5, "00:01:01"},  {3599.99, "00:59:59"},
                              {3600, "01:00:00"},        {86399, "23:59:59"}, {360000.4, "100:00:00"},
                              {std::nan(""), "00:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(ToolString::stringFromDuration(c.input), c.expected) << c.input;
    EXPECT_EQ(ToolString::stringFromDurationWithMS(3723456.7), "01:02:03.456");
    EXPECT_EQ(ToolString::stringFromDurationWithMS(0), "00:00:00.000");
}

// Here a unit holds 1000 of the one below and KB is the smallest shown. Ties go to the even
// neighbour: 1500 bytes are 1.5 and give 2, 2500 are 2.5 and also give 2, and 500 are 0.5 and give
// 0. As above, exactly 1000 stays in the lower unit, so 1000000 reads 1000 KB.
TEST(ToolStringTest, SizesInDecimalUnitsRoundHalfToEven) {
    struct SizeCase {
        qint64 bytes;
        const char* expected;
    };
    const SizeCase cases[] = {{0, "   0 KB"},         {500, "   0 KB"},
                              {501, "   1 KB"},       {1500, "   2 KB"},
                              {2500, "   2 KB"},      {1000000, "1000 KB"},
                              {1000001, "   1 MB"},   {1500000, "   2 MB"},
                              {734003200, " 734 MB"}, {1000000000000000LL, "1000 TB"}};
    for (const auto& c : cases) EXPECT_EQ(ToolString::formatSizeFromByte(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(ToolString::formatSizeFromByteWithDecimalCount(500, 2), "0.50 KB");
    EXPECT_EQ(ToolString::formatSizeFromByteWithDecimalCount(1500, 2), "1.50 KB");
    // A count of 7 is not honoured: the result equals the whole-number text. A count of 4 still
    // is, rounding 1.234567 to 1.2346.
    EXPECT_EQ(ToolString::formatSizeFromByteWithDecimalCount(1500, 7), ToolString::formatSizeFromByte(1500));
    EXPECT_EQ(ToolString::formatSizeFromByteWithDecimalCount(1234567, 4), "1.2346 MB");
}

// Restores the C library's and Qt's locales when a test ends.
class GermanLocale {
  public:
    // setlocale returns a pointer into storage that a later call may overwrite, so the old name is
    // copied into a std::string before the locale changes.
    GermanLocale() : savedQt_(QLocale()), savedC_(std::setlocale(LC_ALL, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The same locale goes by different names on different systems; the first one accepted
        // wins. If none is, cLocaleSet() stays false and the C locale is unchanged.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_ALL, name)) {
                cLocaleSet_ = true;
                break;
            }
    }
    ~GermanLocale() {
        std::setlocale(LC_ALL, savedC_.c_str());
        QLocale::setDefault(savedQt_);
    }
    bool cLocaleSet() const { return cLocaleSet_; }

  private:
    QLocale savedQt_;
    std::string savedC_;
    bool cLocaleSet_ = false;
};

// Run under both German locales. German writes a comma for the decimal point and a point between
// thousands, so 12345.5 would show either kind of leak.
void expectPointFormats() {
    EXPECT_EQ(SE::convertDoubleFileSizeToString(1536), " 1.5 KB");
    EXPECT_EQ(ToolString::formatSizeFromByteWithDecimalCount(1500, 2), "1.50 KB");
    EXPECT_EQ(ToolString::formatSizeFromByteWithDecimalCount(1234567890, 0), "   1 GB");
    EXPECT_EQ(kit::NumberFormat::fixed(12345.5, 1), "12345.5");
    EXPECT_EQ(SE::convertDoubleToFrameString(3725.93), "01:02:05.18");
    EXPECT_EQ(ToolString::stringFromDurationWithMS(3723456.7), "01:02:03.456");
}

TEST(NumberFormatTest, QtGermanLocaleChangesNoNumberText) {
    // A default-constructed QLocale takes the default in force at that moment, so it still holds
    // the old one after setDefault.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().decimalPoint(), ",");  // the locale really is in force
    expectPointFormats();
    QLocale::setDefault(saved);
}

TEST(NumberFormatTest, CLibraryGermanLocaleChangesNoNumberText) {
    GermanLocale german;
    if (!german.cLocaleSet()) {
        // scripts/install-deps.sh makes the locale, so CI always has it.
        if (!qEnvironmentVariableIsEmpty("CI"))
            GTEST_FAIL() << "no de_DE.UTF-8 locale: run scripts/install-deps.sh";
        GTEST_SKIP() << "no German C locale installed on this machine (locale -a)";
    }
    // Checks that the C library itself now uses the comma; otherwise the expectations below would
    // pass without testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expectPointFormats();
}

// Date order and month names follow the default locale, but the time does not: US English also
// shows 13:04:05 rather than a PM time. An invalid date gives an empty text.
TEST(ToolStringTest, LocalizedDateIsTheLocalesMediumDateAndA24HourTime) {
    const QLocale saved;
    const QDateTime when(QDate(2024, 1, 5), QTime(13, 4, 5));  // local time
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "Jan 5, 2024 13:04:05"},
                 {QLocale(QLocale::German, QLocale::Germany), "05.01.2024 13:04:05"},
                 {QLocale(QLocale::French, QLocale::France), "5 janv. 2024 13:04:05"}};
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(ToolString::stringFromDateWithLocalization(when), QString::fromUtf8(c.expected))
            << c.locale.name().toStdString();
    }
    QLocale::setDefault(saved);
    EXPECT_EQ(ToolString::stringFromDateWithLocalization(QDateTime()), "");
}

// The width is a minimum that includes the sign: -5 already fills two places and gets no zero, and
// 123 is not shortened. fixed() pads with spaces instead and rounds ties to even, so 2.5 gives 2
// and 3.5 gives 4.
TEST(NumberFormatTest, ZeroPaddingKeepsTheSignInsideTheWidth) {
    EXPECT_EQ(kit::NumberFormat::zeroPadded(5), "05");
    EXPECT_EQ(kit::NumberFormat::zeroPadded(-5), "-5");
    EXPECT_EQ(kit::NumberFormat::zeroPadded(123), "123");
    EXPECT_EQ(kit::NumberFormat::zeroPadded(7, 3), "007");
    EXPECT_EQ(kit::NumberFormat::fixed(2.5, 0, 4), "   2");
    EXPECT_EQ(kit::NumberFormat::fixed(3.5, 0, 4), "   4");
}

}  // namespace
