// ZQReMaskEntity — a mask option: the mask image name the edit panels give to the item's setMaskImageName.
#pragma once

#include "app/library/ZQEditBasicEntity.h"

class ZQReMaskEntity : public ZQEditBasicEntity {
  public:
    QString sourceName() const { return sourceName_; }

    void setValuesForKeys(const QVariantMap& dictionary) override {
        ZQEditBasicEntity::setValuesForKeys(dictionary);
        if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("sourceName"))) sourceName_ = *value;
    }

  private:
    friend class CatalogueRecord;
    ZQReMaskEntity() = default;
    QString sourceName_;
};
