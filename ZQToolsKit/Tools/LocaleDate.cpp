#include "ZQToolsKit/Tools/LocaleDate.h"

#include <QDateTime>
#include <QTimeZone>

#include <unicode/udat.h>

#include <memory>

namespace kit {

QString mediumDate(const QDate& date, const QLocale& locale) {
    if (!date.isValid()) return {};
    const QByteArray localeId =
        locale.language() == QLocale::C ? QByteArrayLiteral("en_US_POSIX") : locale.name().toLatin1();
    // The date is already the caller's; format its noon in UTC so that no time zone can move the day.
    const UDate noon = UDate(QDateTime(date, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(UDAT_NONE, UDAT_MEDIUM, localeId.constData(), u"UTC", -1, nullptr, 0, &status), udat_close);
    if (U_FAILURE(status)) return locale.toString(date, QLocale::ShortFormat);
    UChar text[128];
    const int32_t length = udat_format(format.get(), noon, text, 128, nullptr, &status);
    if (U_FAILURE(status) || length >= 128) return locale.toString(date, QLocale::ShortFormat);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace kit
