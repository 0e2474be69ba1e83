// AudioDecodeOperation — a background operation that converts any audio file the media layer reads (the
// sound of a movie included) into a CAF file of 16-bit signed linear PCM. `create` answers the
// core::QueueOperation to add to a core::OperationQueue (and to cancel); the work runs on the queue's
// thread and its result reaches `action` on the main thread: the output path when the whole file was
// written, an empty string otherwise; nothing at all once the operation is cancelled. A source that cannot
// be read is a failure and leaves no file behind.
#pragma once

#include "platform/core/Error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace core {
class QueueOperation;
}

class AudioDecodeOperation {
  public:
    using Action = std::function<void(const QString& outputPath)>;

    // `outputSampleRate` 0 keeps the source's rate; `outputChannel` 0 keeps its channel count.
    static std::shared_ptr<core::QueueOperation> create(const QString& sourcePath,
                                                        const QString& audioOutputPath,
                                                        double outputSampleRate, int32_t outputChannel,
                                                        Action action);

    // Converts on the calling thread (replacing the output file), then sends the result to `action` on the
    // main thread unless `operation` is given and cancelled. Answers the error of the step that failed.
    static core::Error doConvert(const QString& sourcePath, const QString& outputPath,
                                 double outputSampleRate, int32_t channelsPerFrame, const Action& action,
                                 const core::QueueOperation* operation = nullptr);
};
