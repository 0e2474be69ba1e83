// ZQAVTimeArchive — converts media times and ranges to and from the plain numbers a keyed archive holds
// (core::ArchivedTime, core::ArchivedTimeRange). Stateless; any thread.
#pragma once

#include "platform/core/ArchiveTypes.h"
#include "platform/media/TimeRange.h"

namespace ZQAVTimeArchive {

inline core::ArchivedTime toArchive(const media::Time& time) {
    return core::ArchivedTime{time.value, time.timescale, time.flags, 0};
}

// A finite time with no positive timescale means nothing and reads as the invalid time.
inline media::Time fromArchive(const core::ArchivedTime& time) {
    const media::Time read{time.value, time.timescale, time.flags};
    if (read.isNumeric() && read.timescale <= 0) return media::Time::invalid();
    return read;
}

inline core::ArchivedTimeRange toArchive(const media::TimeRange& range) {
    return core::ArchivedTimeRange{toArchive(range.start), toArchive(range.duration)};
}

inline media::TimeRange fromArchive(const core::ArchivedTimeRange& range) {
    return media::TimeRange{fromArchive(range.start), fromArchive(range.duration)};
}

}  // namespace ZQAVTimeArchive
