/*
 * Takes the title and image name from a dictionary; a missing or non-text value leaves its field
 * unchanged.
 */
#include "app/library/CatalogueRecord.h"

#include "app/library/CatalogueFields.h"

void CatalogueRecord::setValuesForKeys(const QVariantMap& dictionary) {
    if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("title"))) title_ = *value;
    if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("imageName"))) imageName_ = *value;
}
