#include "app/library/ZQMaterialEntity.h"

#include "app/library/CatalogueFields.h"
#include "app/project/AppSettings.h"

QString ZQMaterialEntity::title() const {
    if (title_.isEmpty()) return title_;
    const QString text = AppSettings::GetAppLang(title_.toLower());
    return text.isNull() ? title_ : text;
}

void ZQMaterialEntity::setValuesForKeys(const QVariantMap& dictionary) {
    if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("title"))) title_ = *value;
    if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("imageName"))) imageName_ = *value;
    if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("previewPath"))) previewPath_ = *value;
}
