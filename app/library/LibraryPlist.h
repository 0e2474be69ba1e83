// LibraryPlist — property lists of the libraries (the template catalogues and the clip cache) as QVariant
// trees, read and written with libplist's C API. Reading takes XML and binary lists of at most 16 MB, checks
// their structure before libplist parses them (nesting at most 32 deep) and maps dictionaries to
// QVariantMap, arrays to QVariantList, strings to QString, integers to qint64, reals to double, booleans to
// bool and data to QByteArray; dates and other kinds read as null. Writing is XML, atomic. Stateless; any
// thread.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace LibraryPlist {

// The root of the file; nothing when it is missing, unreadable, too large or not a sound property list.
std::optional<QVariant> readFile(const QString& path);
// Writes the tree as an XML property list, replacing the file only once the whole list is written.
bool writeXmlFile(const QVariant& root, const QString& path);

}  // namespace LibraryPlist
