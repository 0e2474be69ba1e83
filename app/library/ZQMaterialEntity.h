// ZQMaterialEntity — one template of a library (text, filter, overlay, transition) or one downloadable
// animation clip, as the template catalogue (ZQPlistHelper) holds it (made as every CatalogueRecord is).
// Shared, read-mostly objects; main thread.
#pragma once

#include "app/library/CatalogueRecord.h"

#include <cstdint>

class ZQMaterialEntity : public CatalogueRecord {
  public:
    // The text of the lower-cased stored title in the current language; the stored title when the
    // language files have no such key.
    QString title() const;
    using CatalogueRecord::setTitle;
    using CatalogueRecord::setImageName;
    virtual QString previewPath() const { return previewPath_; }
    void setPreviewPath(const QString& path) { previewPath_ = path; }
    // Position in its catalogue list, from 0; set by the catalogue.
    int64_t resourceIndex() const { return resourceIndex_; }
    void setResourceIndex(int64_t index) { resourceIndex_ = index; }

    // Also "previewPath".
    void setValuesForKeys(const QVariantMap& dictionary) override;

  protected:
    ZQMaterialEntity() = default;

  private:
    QString previewPath_;
    int64_t resourceIndex_ = 0;
};
