// Qt's strings, lists of strings and byte arrays in GoogleTest's messages as the text they hold; without
// these, GoogleTest prints them element by element as raw bytes. Found by argument-dependent lookup. Every
// file of the test suites and their helpers reads this header before its own text (a forced include that
// comes with vt_test_support), whether or not it includes it too.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << ::testing::PrintToString(text.toStdString());
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : " ");
        PrintTo(list.at(i), out);
    }
    *out << (list.isEmpty() ? "}" : " }");
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << ::testing::PrintToString(bytes.toStdString());
}
