// ZQMaterialEntity — one template of a library (text, filter, overlay, transition) or one downloadable
// animation clip, as the template catalogue (ZQPlistHelper) holds it. Records are made from a catalogue
// dictionary through an explicit mapping of its keys to fields: unknown keys are ignored and a value of the
// wrong type is skipped. Shared, read-mostly objects; main thread.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class ZQMaterialEntity {
  public:
    virtual ~ZQMaterialEntity() = default;
    ZQMaterialEntity(const ZQMaterialEntity&) = delete;
    ZQMaterialEntity& operator=(const ZQMaterialEntity&) = delete;

    // The text of the lower-cased stored title in the current language; the stored title when the
    // language files have no such key.
    QString title() const;
    QString storedTitle() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString imageName() const { return imageName_; }
    void setImageName(const QString& name) { imageName_ = name; }
    virtual QString previewPath() const { return previewPath_; }
    void setPreviewPath(const QString& path) { previewPath_ = path; }
    // Position in its catalogue list, from 0; set by the catalogue.
    int64_t resourceIndex() const { return resourceIndex_; }
    void setResourceIndex(int64_t index) { resourceIndex_ = index; }

    // Sets the fields named by the dictionary's keys ("title", "imageName", "previewPath" and those of the
    // subclass) whose values have the field's type.
    virtual void setValuesForKeys(const QVariantMap& dictionary);

    template <class Record>
    static std::shared_ptr<Record> createWithDictionary(const QVariantMap& dictionary) {
        auto record = std::shared_ptr<Record>(new Record());
        record->setValuesForKeys(dictionary);
        return record;
    }

  protected:
    ZQMaterialEntity() = default;

  private:
    QString title_;
    QString imageName_;
    QString previewPath_;
    int64_t resourceIndex_ = 0;
};
