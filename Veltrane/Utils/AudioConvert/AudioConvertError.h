// The errors of the engine's audio conversion tools (SoundTouch operation, AMR converters): one domain, a
// code per kind of failure. Plain values; any thread.
#pragma once

#include "platform/core/Error.h"

namespace AudioConvert {

inline const QString kErrorDomain = QStringLiteral("Veltrane.AudioConvert");

enum class ErrorCode {
    CannotRead = 1,        // the source is missing, unreadable or empty
    InvalidSettings = 2,   // a sample rate, channel count, tempo or rate the processing cannot use
    ProcessingFailed = 3,  // the audio library refused the work
    CannotWrite = 4,       // the output file cannot be written
    Cancelled = 5,         // the operation was cancelled
    NotAmr = 6,            // the source is not an AMR-NB file
    Damaged = 7,           // the source is cut short or holds a frame that cannot be read
    TooLong = 8,           // the result would not fit in a WAV file
};

inline core::Error makeError(ErrorCode code, const QString& message) {
    return core::Error(kErrorDomain, int(code), message);
}

}  // namespace AudioConvert
