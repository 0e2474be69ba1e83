// ZQAnimationLibraryView — the panel of the downloadable animation clips: the catalogue's cached clip list at
// once, replaced by the one refresh of the start when it completes. Each clip is a 110 x 110 item titled
// with its displayed name, its tooltip the name, size and format on three lines without blanks, its picture
// the thumbnail at `smallThumbnailPath` (fetched and decoded in the background; the item shows it when it
// comes). A clip whose file is in the "Animation" folder is downloaded: its centre button ("addIcons")
// posts "NotificationAddToTrack" {"resourceType": 1, "resourcePath": its local file}. Any other clip shows
// the "fillterDownLoad" badge, and its centre button ("fillterDownloading") or its selection downloads it:
// the item cannot be selected meanwhile and its ring shows the progress; success reloads the grid, a
// failure brings the badge back. The menu adds (whether or not the file exists; the timeline answers a
// missing file) or previews the local file on the engine's player, as does a double click.
//
// Made once by the main window; main thread only.
#pragma once

#include "app/library/ZQReAnimationEntity.h"
#include "app/library/templates/AnimationClipDownloads.h"
#include "app/library/templates/ZQLibraryGridPanel.h"

class ZQAnimationLibraryView : public ZQLibraryGridPanel {
    Q_OBJECT
  public:
    explicit ZQAnimationLibraryView(QWidget* parent = nullptr);

    // "<name>\n<size>\n<format>" with every blank removed.
    static QString tooltipForClip(const ZQReAnimationEntity& clip);

    std::shared_ptr<ZQReAnimationEntity> clipAt(int64_t index) const;
    const AnimationClipDownloads& downloads() const { return downloads_; }
    // Starts the download of a clip; false when its file already has one under way.
    bool downloadClip(const std::shared_ptr<ZQReAnimationEntity>& clip);

    void onAddToTrack() override;
    void onReview() override;

    // JXGridViewDataSource / JXGridViewDelegate
    JXGridViewItemBase* gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t section) override;
    void gridViewDidSelectItemAtIndex(JXGridView* grid, int64_t index, int64_t section) override;
    void gridViewDidDoubleClickItemAtIndex(JXGridView* grid, int64_t index, int64_t section) override;

  private:
    void setupUI();
    void replaceClips(const QList<std::shared_ptr<ZQReAnimationEntity>>& clips);
    void addToTrack(const ZQReAnimationEntity& clip) const;
    void centerButtonClicked(const std::shared_ptr<ZQReAnimationEntity>& clip);
    void downloadReported(const QString& path, double progress, bool finished, const core::Error& error);
    void thumbnailArrived(const QString& url);
    // The shown item views whose clip has this local file.
    QList<JXGridViewItem*> shownItemsOfClip(const QString& path) const;

    AnimationClipDownloads downloads_;
};
