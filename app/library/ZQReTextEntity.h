// ZQReTextEntity — a text template of the catalogue: its background image and the engine's text entries
// (ZQAVTextItem) made from the catalogue's "textArray", in order.
#pragma once

#include "app/library/ZQMaterialEntity.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"

#include <QList>

class ZQReTextEntity : public ZQMaterialEntity {
  public:
    QList<std::shared_ptr<ZQAVTextItem>> textArray() const { return textArray_; }
    QString textBgImageName() const { return textBgImageName_; }

    void setValuesForKeys(const QVariantMap& dictionary) override;

  private:
    friend class CatalogueRecord;
    ZQReTextEntity() = default;

    QList<std::shared_ptr<ZQAVTextItem>> textArray_;
    QString textBgImageName_;
};
