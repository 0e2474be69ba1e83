// CatalogueFields — typed reads of one key of a catalogue or web dictionary (a plist or JSON record). A
// value of the wrong type reads as absent, so a record takes only the fields whose values fit. Stateless.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace CatalogueFields {

std::optional<QString> string(const QVariantMap& dictionary, const QString& key);
// Integer or real numbers (a real is truncated); not booleans or texts.
std::optional<int64_t> integer(const QVariantMap& dictionary, const QString& key);
// Booleans and numbers (non-zero is YES).
std::optional<bool> boolean(const QVariantMap& dictionary, const QString& key);
std::optional<QVariantList> list(const QVariantMap& dictionary, const QString& key);
std::optional<QVariantMap> map(const QVariantMap& dictionary, const QString& key);

// The text's leading whole number as a decimal reading takes it ("12abc" 12, "x" 0), for placeholder names.
int64_t leadingInteger(const QString& text);

}  // namespace CatalogueFields
