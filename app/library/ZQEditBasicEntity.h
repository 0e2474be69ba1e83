// ZQEditBasicEntity — one option of the edit panels' preset pickers (a mask or a motion), from the catalogue:
// its icon, its title as stored (not translated) and the picker's check mark, which the pickers set on the
// shared records on the main thread. Made from a dictionary through an explicit key mapping.
#pragma once

#include "app/library/CatalogueFields.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class ZQEditBasicEntity {
  public:
    virtual ~ZQEditBasicEntity() = default;
    ZQEditBasicEntity(const ZQEditBasicEntity&) = delete;
    ZQEditBasicEntity& operator=(const ZQEditBasicEntity&) = delete;

    QString imageName() const { return imageName_; }
    QString title() const { return title_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    virtual void setValuesForKeys(const QVariantMap& dictionary) {
        if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("imageName"))) imageName_ = *value;
        if (const auto value = CatalogueFields::string(dictionary, QStringLiteral("title"))) title_ = *value;
        if (const auto value = CatalogueFields::boolean(dictionary, QStringLiteral("selected"))) selected_ = *value;
    }

    template <class Record>
    static std::shared_ptr<Record> createWithDictionary(const QVariantMap& dictionary) {
        auto record = std::shared_ptr<Record>(new Record());
        record->setValuesForKeys(dictionary);
        return record;
    }

  protected:
    ZQEditBasicEntity() = default;

  private:
    QString imageName_;
    QString title_;
    bool selected_ = false;
};
