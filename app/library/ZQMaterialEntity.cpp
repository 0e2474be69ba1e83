/*
 * Turns a template's stored title into display text on each call and fills its preview path from a
 * dictionary.
 */
#include "app/library/ZQMaterialEntity.h"

#include "app/library/CatalogueFields.h"
#include "app/project/AppSettings.h"

QString ZQMaterialEntity::title() const {
    const QString stored = storedTitle();
    if (stored.isEmpty()) return stored;
    const QString text = AppSettings::GetAppLang(stored.toLower());
    // A text that is empty but not null is still used.
    return text.isNull() ? stored : text;
}

void ZQMaterialEntity::setValuesForKeys(const QVariantMap& dictionary) {
    CatalogueRecord::setValuesForKeys(dictionary);
    if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("previewPath"))) previewPath_ = *value;
}
