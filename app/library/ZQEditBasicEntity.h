// ZQEditBasicEntity — one option of the edit panels' preset pickers (a mask or a motion), from the catalogue:
// its icon, its title as stored (not translated) and the picker's check mark, which the pickers set on the
// shared records on the main thread.
#pragma once

#include "app/library/CatalogueFields.h"
#include "app/library/CatalogueRecord.h"

class ZQEditBasicEntity : public CatalogueRecord {
  public:
    QString title() const { return storedTitle(); }
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    void setValuesForKeys(const QVariantMap& dictionary) override {
        CatalogueRecord::setValuesForKeys(dictionary);
        if (const auto value = CatalogueFields::boolean(dictionary, QStringLiteral("selected"))) selected_ = *value;
    }

  protected:
    ZQEditBasicEntity() = default;

  private:
    bool selected_ = false;
};
