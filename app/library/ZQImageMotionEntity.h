// ZQImageMotionEntity — a motion option: its `ZQAVMotionType` code.
#pragma once

#include "app/library/ZQEditBasicEntity.h"

// Reading no motionType from the dictionary leaves the code already held, so a second fill with
// fewer keys keeps it; 0 stands until a first value is read.
class ZQImageMotionEntity : public ZQEditBasicEntity {
  public:
    int64_t motionType() const { return motionType_; }

    void setValuesForKeys(const QVariantMap& dictionary) override {
        ZQEditBasicEntity::setValuesForKeys(dictionary);
        if (const auto value = CatalogueFields::integer(dictionary, QStringLiteral("motionType"))) motionType_ = *value;
    }

  private:
    friend class CatalogueRecord;
    ZQImageMotionEntity() = default;
    int64_t motionType_ = 0;
};
