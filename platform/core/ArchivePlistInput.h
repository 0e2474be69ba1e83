// The property list of a keyed archive, from its bytes: the binary form, or the XML form that the platform's
// tools write when they convert an archive for reading. Either passes its structure check
// (ArchivePlistGuard.h) before libplist builds anything; the XML form's references ({"CF$UID": n}) become
// UID nodes, as the binary form holds them. Used by core::KeyedUnarchiver only; pure function: any thread.
#pragma once

#include "platform/core/ArchivePlist.h"
#include "platform/core/ArchiveTypes.h"

#include <QByteArray>
#include <QString>

namespace core::archive {

struct PlistInput {
    PlistPtr plist;  // nullptr when the data is refused
    ArchiveErrorCode code = ArchiveErrorCode::Damaged;
    QString problem;
};

PlistInput readArchivePlist(const QByteArray& data);

}  // namespace core::archive
