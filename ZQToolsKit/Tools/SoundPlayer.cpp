/*
 * Plays a file through a QSoundEffect driven by its own signals: setting the source loads it,
 * Ready starts it, and the end of playing or a load error deletes it. play() does not wait for
 * that outcome, so true does not prove that the sound was heard. A recorder, when set, takes the
 * request before the path or the audio output is checked.
 */
#include "ZQToolsKit/Tools/SoundPlayer.h"

#include "platform/core/SystemLog.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace kit::SoundPlayer {

namespace {
std::function<void(const QString&)>& recorder() {
    static std::function<void(const QString&)> instance;
    return instance;
}
}  // namespace

void setPlayRecorderForTesting(std::function<void(const QString& wavPath)> recorder_) {
    recorder() = std::move(recorder_);
}

bool hasAudioOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool play(const QString& wavPath) {
    if (recorder()) {
        recorder()(wavPath);
        return true;
    }
    if (wavPath.isEmpty() || !QFileInfo(wavPath).isFile()) return false;
    if (!hasAudioOutput()) {
        core::SystemLog::info(QStringLiteral("sound: no audio output, %1 not played").arg(wavPath));
        return false;
    }
    // Parent-less and self-deleting: the effect lives exactly as long as it plays (or fails to load).
    auto* effect = new QSoundEffect(QMediaDevices::defaultAudioOutput());
    // The effect is deleted through deleteLater because this runs inside a signal of the effect
    // itself.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
        else if (effect->status() == QSoundEffect::Ready)
            effect->play();
    });
    // Comes last, since both handlers must be connected before loading changes the status.
    effect->setSource(QUrl::fromLocalFile(QFileInfo(wavPath).absoluteFilePath()));
    return true;
}

}  // namespace kit::SoundPlayer
