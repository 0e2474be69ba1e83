/*
 * Wraps the media layer's PCM conversion in a queue operation. The operation made by `create`
 * calls `doConvert` with itself as the cancel source. `doConvert` does the work on the calling
 * thread, logs a failure and posts the outcome to the main queue. The operation ignores the
 * returned error, so its caller learns of a failure through the empty string given to `action`.
 */
#include "Veltrane/Utils/AudioConvert/AudioDecodeOperation.h"

#include "platform/core/MainQueue.h"
#include "platform/core/QueueOperation.h"
#include "platform/core/SystemLog.h"
#include "platform/media/AudioFile.h"

#include <algorithm>

core::Error AudioDecodeOperation::doConvert(const QString& sourcePath, const QString& outputPath,
                                            double outputSampleRate, int32_t channelsPerFrame,
                                            const Action& action, const core::QueueOperation* operation) {
    core::SystemLog::info(QStringLiteral("AudioDecode-Debug: DoConvertFile"));
    // A negative channel count becomes 0, which stands for keeping the source's own count.
    const core::Error error = media::AudioFile::convertToPcmCaf(sourcePath, outputPath, outputSampleRate,
                                                                std::max<int32_t>(channelsPerFrame, 0));
    if (!error.isNull())
        core::SystemLog::error(
            QStringLiteral("AudioDecode-Debug: Error: %1 (%2)").arg(error.message).arg(error.code));
    // The flag is read once, after the conversion: cancelling withholds the report but does not
    // cut the conversion short.
    if (action && !(operation && operation->isCancelled())) {
        const QString result = error.isNull() ? outputPath : QString();
        core::MainQueue::async([action, result] { action(result); });
    }
    return error;
}

std::shared_ptr<core::QueueOperation> AudioDecodeOperation::create(const QString& sourcePath,
                                                                   const QString& audioOutputPath,
                                                                   double outputSampleRate,
                                                                   int32_t outputChannel, Action action) {
    return core::QueueOperation::create([sourcePath, audioOutputPath, outputSampleRate, outputChannel,
                                         action = std::move(action)](core::QueueOperation& operation) {
        doConvert(sourcePath, audioOutputPath, outputSampleRate, outputChannel, action, &operation);
    });
}
