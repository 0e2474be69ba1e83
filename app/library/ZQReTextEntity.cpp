/*
 * Loads a text template from its catalogue dictionary, base fields first; an absent key leaves the
 * current value in place.
 */
#include "app/library/ZQReTextEntity.h"

#include "app/library/CatalogueFields.h"

void ZQReTextEntity::setValuesForKeys(const QVariantMap& dictionary) {
    ZQMaterialEntity::setValuesForKeys(dictionary);
    if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("textBgImageName")))
        textBgImageName_ = *value;
    if (const auto entries = CatalogueFields::list(dictionary, QStringLiteral("textArray"))) {
        // A present list replaces the old entries instead of adding to them, and elements that are
        // not dictionaries are skipped.
        textArray_.clear();
        for (const QVariant& entry : *entries)
            if (entry.metaType().id() == QMetaType::QVariantMap)
                textArray_.append(ZQAVTextItem::createWithDictionary(entry.toMap()));
    }
}
