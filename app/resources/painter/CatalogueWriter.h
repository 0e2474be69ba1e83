// CatalogueWriter turns the catalogue source (catalogue/catalogue.json) into the six template property
// lists the application reads: an array of dictionaries per list, holding only the keys each record
// class takes (painter hints such as "look" stay behind). Written as XML property lists with libplist.
// Used once by the resource painter's main; single-threaded.
#pragma once

#include <QJsonObject>
#include <QString>

class CatalogueWriter {
  public:
    explicit CatalogueWriter(QJsonObject catalogue) : catalogue_(std::move(catalogue)) {}

    // Writes TextTemplate.plist, OverlayerTemplate.plist, FilterTemplate.plist, TransitionTemplate.plist,
    // PhotoMaskTemplate.plist and MotionEditTemplate.plist into the folder. False with a message on
    // the first failure (a missing list, a record without a required key, a file that cannot be written).
    bool writeAll(const QString& folder, QString* error) const;

  private:
    QJsonObject catalogue_;
};
