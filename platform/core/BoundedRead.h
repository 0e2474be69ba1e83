// Reading a file whose size has a ceiling.
#pragma once

#include <QByteArray>
#include <QIODevice>

namespace core {

// What `device` holds from its position on, up to `limit` bytes and one more, so that the caller can tell a
// longer one (a file that grew past its ceiling since its size was checked). Read in pieces sized by what
// the device holds: a single QIODevice::read(limit + 1) sets that many bytes aside, whatever the file holds.
QByteArray readAtMost(QIODevice& device, qint64 limit);

}  // namespace core
