// CatalogueRecord — the base of the records the template catalogue (ZQPlistHelper) holds: the templates
// and clips (ZQMaterialEntity) and the edit panels' preset options (ZQEditBasicEntity). Each record keeps
// its image name and its title as stored, is made from a dictionary through an explicit mapping of its keys
// to fields (unknown keys are ignored, a value of the wrong type is skipped) and is never copied. A record
// class keeps its constructor private and lets this base make it (`friend class CatalogueRecord`).
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class CatalogueRecord {
  public:
    virtual ~CatalogueRecord() = default;
    CatalogueRecord(const CatalogueRecord&) = delete;
    CatalogueRecord& operator=(const CatalogueRecord&) = delete;

    QString imageName() const { return imageName_; }
    QString storedTitle() const { return title_; }

    // Sets the fields named by the dictionary's keys ("title", "imageName" and those of the subclass) whose
    // values have the field's type.
    virtual void setValuesForKeys(const QVariantMap& dictionary);

    template <class Record>
    static std::shared_ptr<Record> createWithDictionary(const QVariantMap& dictionary) {
        auto record = std::shared_ptr<Record>(new Record());
        record->setValuesForKeys(dictionary);
        return record;
    }

  protected:
    CatalogueRecord() = default;
    void setTitle(const QString& title) { title_ = title; }
    void setImageName(const QString& name) { imageName_ = name; }

  private:
    QString title_;
    QString imageName_;
};
