// ZQReAudioEntity — the media record of an audio file: duration, the texts of its first audio track and,
// when the file embeds artwork, a cover filled to 120 x 120. Made synchronously on the calling thread; the
// cover is written on the global worker pool.
#pragma once

#include "app/library/ResourceMediaFields.h"
#include "app/library/ZQResourceEntity.h"

#include <memory>

class ZQReAudioEntity : public ZQResourceEntity, public ResourceMediaFields {
  public:
    static std::shared_ptr<ZQReAudioEntity> create();
    static std::shared_ptr<ZQReAudioEntity> createWithFileUrl(const QUrl& url);

  private:
    ZQReAudioEntity() = default;
    void readFile(const QUrl& url);
};
