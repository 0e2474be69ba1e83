/*
 * Turns the figures of an audio or video track into the short texts that records keep. Audio goes
 * from FFmpeg's codec name to its codec id and on to a four-character identifier, and an empty
 * result there makes audioTexts give nothing at all. Video keeps the codec name as it is. Both
 * sides round through the same helper, with data rates divided by 1000 first.
 */
#include "app/library/MediaRecordText.h"

#include "ZQToolsKit/Tools/NumberFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QHash>

namespace MediaRecordText {
namespace {

// FFmpeg's codec ids and the platform's four-character audio format identifiers, as a file's format
// description would name them.
const QHash<int, const char*>& formatIdentifiers() {
    // Built on the first call and constant afterwards, so lookups from several threads need no
    // lock.
    static const QHash<int, const char*> table{
        {AV_CODEC_ID_MP3, ".mp3"},          {AV_CODEC_ID_MP2, ".mp2"},         {AV_CODEC_ID_MP1, ".mp1"},
        {AV_CODEC_ID_AAC, "aac "},          {AV_CODEC_ID_AAC_LATM, "aac "},    {AV_CODEC_ID_AC3, "ac-3"},
        {AV_CODEC_ID_EAC3, "ec-3"},         {AV_CODEC_ID_ALAC, "alac"},        {AV_CODEC_ID_FLAC, "flac"},
        {AV_CODEC_ID_OPUS, "opus"},         {AV_CODEC_ID_AMR_NB, "samr"},      {AV_CODEC_ID_AMR_WB, "sawb"},
        {AV_CODEC_ID_ILBC, "ilbc"},         {AV_CODEC_ID_ADPCM_IMA_QT, "ima4"}, {AV_CODEC_ID_PCM_MULAW, "ulaw"},
        {AV_CODEC_ID_PCM_ALAW, "alaw"},     {AV_CODEC_ID_QDMC, "QDMC"},        {AV_CODEC_ID_QDM2, "QDM2"},
        {AV_CODEC_ID_MACE3, "MAC3"},        {AV_CODEC_ID_MACE6, "MAC6"},       {AV_CODEC_ID_GSM_MS, "agsm"},
        {AV_CODEC_ID_PCM_S8, "lpcm"},       {AV_CODEC_ID_PCM_U8, "lpcm"},      {AV_CODEC_ID_PCM_S16LE, "lpcm"},
        {AV_CODEC_ID_PCM_S16BE, "lpcm"},    {AV_CODEC_ID_PCM_S24LE, "lpcm"},   {AV_CODEC_ID_PCM_S24BE, "lpcm"},
        {AV_CODEC_ID_PCM_S32LE, "lpcm"},    {AV_CODEC_ID_PCM_S32BE, "lpcm"},   {AV_CODEC_ID_PCM_F32LE, "lpcm"},
        {AV_CODEC_ID_PCM_F32BE, "lpcm"},    {AV_CODEC_ID_PCM_F64LE, "lpcm"},   {AV_CODEC_ID_PCM_F64BE, "lpcm"},
    };
    return table;
}

// The unit brings its own leading space: 128000 bits per second come in as 128.0 and leave as "128
// kbps".
QString rounded(double value, const char* unit) {
    return kit::NumberFormat::fixed(value, 0) + QLatin1String(unit);
}

}  // namespace

QString audioFormat(const QString& codecName) {
    if (codecName.isEmpty()) return {};
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(codecName.toUtf8().constData());
    if (!descriptor || descriptor->id == AV_CODEC_ID_NONE) return {};
    const auto it = formatIdentifiers().constFind(int(descriptor->id));
    // A codec FFmpeg knows but the table lacks keeps its name, as "vorbis" does; only an unknown
    // name ends empty.
    if (it == formatIdentifiers().constEnd()) return codecName;
    // Only dots go. The space that fills up "aac " stays, so a comparison with "aac" does not
    // match.
    return QString::fromUtf8(it.value()).remove(QLatin1Char('.'));
}

std::optional<AudioTexts> audioTexts(const media::AssetTrack& track) {
    const QString format = audioFormat(track.codecName());
    if (format.isEmpty()) return std::nullopt;
    return AudioTexts{format, QStringLiteral("%1 Channels").arg(track.channelCount()),
                      rounded(double(track.sampleRate()), " HZ"), rounded(track.estimatedDataRate() / 1000.0, " kbps")};
}

// Unlike audioTexts this has no empty answer: a track without a codec name still gives all four
// texts, the format being empty.
VideoTexts videoTexts(const media::AssetTrack& track) {
    const QSize size = track.naturalSize();
    return VideoTexts{track.codecName(), QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()),
                      rounded(track.nominalFrameRate(), " fps"), rounded(track.estimatedDataRate() / 1000.0, " kbps")};
}

}  // namespace MediaRecordText
