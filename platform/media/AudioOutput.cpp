/*
 * Picks the sink for a player's sound, falling back to the silent one when no device sink can be
 * made.
 */
#include "platform/media/AudioOutput.h"

#include "platform/media/AudioSinkDevice.h"
#include "platform/media/SilentAudioSink.h"

#include <QtGlobal>

namespace media {

bool AudioOutput::silentSinkForced() {
    return qEnvironmentVariable("VT_AUDIO_SINK")
               .trimmed()
               .compare(QLatin1String("silent"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<AudioOutput> AudioOutput::create(AudioOutputKind kind, const AudioFormat& wanted) {
    // The environment variable counts only for Automatic; an explicit Device still tries the
    // device first.
    const bool wantDevice =
        kind == AudioOutputKind::Device || (kind == AudioOutputKind::Automatic && !silentSinkForced());
    if (wantDevice) {
        if (auto device = AudioSinkDevice::create(wanted)) return device;
    }
    return std::make_unique<SilentAudioSink>(wanted);
}

}  // namespace media
