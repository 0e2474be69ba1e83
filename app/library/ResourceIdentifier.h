// ResourceIdentifier — the fids of new media records: the current time in whole milliseconds since 1970 as
// decimal text, moved on to the next free number when this process already gave that number out (two
// records made in one millisecond) or a row of the library database holds it (a clock set back).
// Any thread; the numbers given out never repeat within a process.
#pragma once

#include <QString>

namespace ResourceIdentifier {

QString next();

}  // namespace ResourceIdentifier
