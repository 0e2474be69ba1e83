/*
 * Creates layer instructions, answering track ID 0 with a logged message and an optional error
 * instead of an object.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCustomVideoCompositionLayerInstruction.h"

#include "platform/core/SystemLog.h"

std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction>
ZQAVCustomVideoCompositionLayerInstruction::create(int32_t trackID, std::shared_ptr<ZQAVBaseItem> item,
                                                   core::Error* error) {
    if (trackID == 0) {
        const QString message = QStringLiteral("Invalid parameter not satisfying: %1")
                                    .arg(QStringLiteral("trackID != kCMPersistentTrackID_Invalid"));
        core::SystemLog::error(message);
        // error may be null; the message has gone to the system log by then.
        if (error) *error = core::Error(QStringLiteral("ZQAVVideoCompositionInstruction"), 18, message);
        return nullptr;
    }
    // Plain new, because the private constructor is out of reach of std::make_shared.
    std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction> instruction(
        new ZQAVCustomVideoCompositionLayerInstruction());
    instruction->setTrackID(trackID);
    instruction->setItem(std::move(item));
    return instruction;
}
