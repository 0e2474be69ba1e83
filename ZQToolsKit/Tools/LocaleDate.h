// A calendar date in a locale's medium style ("Jan 5, 2024" in US English, "05.01.2024" in German), a
// style Qt's QLocale does not offer; ICU formats it from the locale's own data. Any thread.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace kit {

// Empty for an invalid date. The C locale formats as ICU's POSIX English.
QString mediumDate(const QDate& date, const QLocale& locale);

}  // namespace kit
