// MediaInfoFields — what the media information dialog shows for a record: the text of each field it sets,
// keyed by the field's outlet name. Fields a kind leaves alone are absent; a value the record lacks is
// empty text. Labels are looked up in the current language and end with a colon. Widget-free; main thread
// (the language tables).
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <QMap>
#include <QString>

namespace MediaInfoFields {

// The record's kind by its class: video, then audio, then picture; ZQResourceFileTypeAll for another class.
ZQResourceFileType kindOf(const ZQResourceEntity& record);
// Outlet name → text, for every field the dialog sets for this record (empty for a record of no kind).
QMap<QString, QString> fieldsFor(const ZQResourceEntity& record);
// "<text of key>:"
QString label(const QString& key);

}  // namespace MediaInfoFields
