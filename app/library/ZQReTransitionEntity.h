// ZQReTransitionEntity — a transition template: its `ZQAVTransitionType` code.
#pragma once

#include "app/library/CatalogueFields.h"
#include "app/library/ZQMaterialEntity.h"

// Holds one transition code on top of the material fields. setValuesForKeys lets the base class
// read its keys first; when the transitionType key yields no integer, the earlier value stays, 0
// at first.
class ZQReTransitionEntity : public ZQMaterialEntity {
  public:
    int64_t transitionType() const { return transitionType_; }

    void setValuesForKeys(const QVariantMap& dictionary) override {
        ZQMaterialEntity::setValuesForKeys(dictionary);
        if (const auto value = CatalogueFields::integer(dictionary, QStringLiteral("transitionType")))
            transitionType_ = *value;
    }

  private:
    friend class CatalogueRecord;
    ZQReTransitionEntity() = default;
    int64_t transitionType_ = 0;
};
