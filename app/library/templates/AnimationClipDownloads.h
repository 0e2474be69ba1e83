// AnimationClipDownloads — the downloads of animation clips under way for one panel. Each clip's file is
// fetched with ZQWebrix::downloadFile into its local path in the "Animation" folder; the client writes
// beside it and renames into place only once complete, so a clip counts as downloaded (a file at its local
// path) only after a whole download. Each download is capped by the clip's announced size with a margin,
// and one local file has at most one download at a time: a second start is refused.
//
// Reports arrive on the main thread (the client's promise) and go to the owner's block; once the owner has
// destroyed this object, late reports are dropped. Main thread only.
//
//   AnimationClipDownloads downloads([](const QString& path, double p, bool done, const core::Error& e) {...});
//   downloads.start(*clip);
#pragma once

#include "app/library/ZQReAnimationEntity.h"
#include "platform/core/Error.h"

#include <QString>

#include <functional>
#include <memory>

class AnimationClipDownloads {
  public:
    // path: the clip's local file; progress 0 to 1; finished with a null error on success; an error ends it.
    using Report = std::function<void(const QString& path, double progress, bool finished, const core::Error& error)>;

    explicit AnimationClipDownloads(Report report);
    ~AnimationClipDownloads();
    AnimationClipDownloads(const AnimationClipDownloads&) = delete;
    AnimationClipDownloads& operator=(const AnimationClipDownloads&) = delete;

    // Starts the clip's download; false (nothing started) when its local file already has one under way,
    // or the clip has no local file.
    bool start(const ZQReAnimationEntity& clip);
    bool isDownloading(const QString& path) const;
    // The latest progress of the download of that local file; 0 before its first report or when none runs.
    double progress(const QString& path) const;

    // The largest file accepted for a clip whose size text (`videoSize`, as "3 MB") is given: the most bytes
    // the rounded text can stand for, plus an eighth and 64 KiB. 0 (only the client's own limit) when the
    // text is no size.
    static qint64 capForSizeText(const QString& videoSize);

  private:
    struct State;
    std::shared_ptr<State> state_;
};
