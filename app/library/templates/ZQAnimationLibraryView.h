// ZQAnimationLibraryView — the panel of the downloadable animation clips: the catalogue's cached clip list at
// once, replaced by the one refresh of the start when it completes. Each clip is a 110 x 110 item titled
// with its displayed name, its tooltip the name, size and format on three lines without blanks, its picture
// the thumbnail at `smallThumbnailPath` (fetched and decoded in the background; the item shows it when it
// comes). A clip whose file is in the "Animation" folder is downloaded: its centre button ("addIcons")
// posts "NotificationAddToTrack" {"resourceType": 1, "resourcePath": its local file}. Any other clip shows
// the "fillterDownLoad" badge, and its centre button ("fillterDownloading") or its selection downloads it:
// the item cannot be selected meanwhile and its ring shows the progress; success reloads the grid, a
// failure hides the ring and brings the badge back. The menu adds (whether or not the file exists; the
// timeline answers a missing file) or previews the local file on the engine's player, as does a double click.
//
// A line over the grid says what went wrong, in the current language, with a Retry button: no clip service
// set up (no web address), the service cannot be reached (a refresh that failed; the cached clips stay
// listed), or a clip's download failed (Retry downloads it again). A refresh that succeeds hides it. Every
// request runs in the background; nothing here waits on the network.
//
// Made once by the main window; main thread only.
#pragma once

#include "app/library/ZQReAnimationEntity.h"
#include "app/library/templates/AnimationClipDownloads.h"
#include "app/library/templates/ZQLibraryGridPanel.h"

class QLabel;
class ZQHoverButton;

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

    // What the line over the grid says.
    enum class Status { kNone, kNoService, kUnreachable, kDownloadFailed };
    Status status() const { return status_; }
    QWidget* statusView() const { return statusView_; }
    QLabel* statusField() const { return statusField_; }
    ZQHoverButton* retryButton() const { return retryButton_; }
    // Asks the service for the clip list again (Retry after a failed refresh).
    void refreshList();
    void onRetry();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setupUI();
    void setupStatusView();
    void showStatus(Status status);
    void showStatusText();
    // The line over the grid when it shows, and the grid below it.
    void layoutStatus();
    void refreshFailed(const core::Error& error);
    void replaceClips(const QList<std::shared_ptr<ZQReAnimationEntity>>& clips);
    void addToTrack(const ZQReAnimationEntity& clip) const;
    void centerButtonClicked(const std::shared_ptr<ZQReAnimationEntity>& clip);
    void downloadReported(const QString& path, double progress, bool finished, const core::Error& error);
    void thumbnailArrived(const QString& url);
    // The shown item views whose clip has this local file.
    QList<JXGridViewItem*> shownItemsOfClip(const QString& path) const;

    AnimationClipDownloads downloads_;
    Status status_ = Status::kNone;
    std::shared_ptr<ZQReAnimationEntity> failedClip_;  // the clip whose download failed last
    QWidget* statusView_ = nullptr;
    QLabel* statusField_ = nullptr;
    ZQHoverButton* retryButton_ = nullptr;
};
