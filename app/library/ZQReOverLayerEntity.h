// ZQReOverLayerEntity — an overlay template: the source name the timeline hands to the engine's overlay item.
#pragma once

#include "app/library/CatalogueFields.h"
#include "app/library/ZQMaterialEntity.h"

class ZQReOverLayerEntity : public ZQMaterialEntity {
  public:
    QString sourceName() const { return sourceName_; }

    void setValuesForKeys(const QVariantMap& dictionary) override {
        ZQMaterialEntity::setValuesForKeys(dictionary);
        if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("sourceName"))) sourceName_ = *value;
    }

  private:
    friend class CatalogueRecord;
    ZQReOverLayerEntity() = default;
    QString sourceName_;
};
