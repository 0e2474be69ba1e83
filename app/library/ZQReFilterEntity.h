// ZQReFilterEntity — a filter template: its `ZQAVFilterType` code (above 99 a GPU filter).
#pragma once

#include "app/library/CatalogueFields.h"
#include "app/library/ZQMaterialEntity.h"

class ZQReFilterEntity : public ZQMaterialEntity {
  public:
    int64_t filterType() const { return filterType_; }

    void setValuesForKeys(const QVariantMap& dictionary) override {
        ZQMaterialEntity::setValuesForKeys(dictionary);
        // A missing or non-integer value keeps the current code, which is 0 in a new record, so a
        // second dictionary may override only part of the fields.
        if (const auto value = CatalogueFields::integer(dictionary, QStringLiteral("filterType"))) filterType_ = *value;
    }

  private:
    friend class CatalogueRecord;
    ZQReFilterEntity() = default;
    int64_t filterType_ = 0;
};
