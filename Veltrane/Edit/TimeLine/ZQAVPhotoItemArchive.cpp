// The keyed-archive form of ZQAVPhotoItem.
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"

using namespace ZQAVItemArchiveKeys;

void ZQAVPhotoItem::encode(core::KeyedArchiver& coder) const {
    ZQAVMainItem::encode(coder);
    writeInteger(coder, animationType(), "animationType");
    writeBool(coder, allUserPhotoTime(), "allUserPhotoTime");
}

void ZQAVPhotoItem::initWithCoder(core::KeyedUnarchiver& coder) {
    // Must run first: filePath() below is derived from the asset URL, which this class does not
    // read itself.
    ZQAVMainItem::initWithCoder(coder);
    const int64_t animationType = readInteger(coder, "animationType");
    const bool allUserPhotoTime = readBool(coder, "allUserPhotoTime");
    const QImage cover = ZQAVCommonUtil::createCGimageFromFistFile(filePath());
    {
        std::lock_guard lock(fieldsMutex_);
        animationType_ = animationType;
        allUserPhotoTime_ = allUserPhotoTime;
        imageRef_ = cover;
    }
    // The animated flag is not written by encode() above; it is worked out again from the file,
    // together with the frames and their total time. The call takes fieldsMutex_ itself, hence its
    // place after the locked block.
    if (decodeAnimatedFrames()) setIsAnimatedImage(true);
}
