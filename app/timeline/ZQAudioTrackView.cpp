/*
 * Draws an audio clip and turns edge trims into a new time range. Setting an item or changing the
 * zoom runs followScale, which derives the clip's and the waveform's widths from the item; a trim
 * goes the other way and derives the item's range from the two frames. The waveform's x inside the
 * clip is therefore the shared state that must stay right: setFrame keeps it, followScale and
 * placeWave set it, and commitRange reads it.
 */
#include "app/timeline/ZQAudioTrackView.h"

#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/controls/PlainToolTip.h"
#include "app/controls/ZQDrawImageView.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/ClipFadeFit.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQBasicTrackViewDelegate.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQWaveView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>

ZQAudioTrackView::ZQAudioTrackView(QWidget* parent) : ZQBasicTrackView(parent) {
    waveView_ = new ZQWaveView(this);
    waveView_->backGroundColorWaveColor(QColor(Qt::transparent), QColor(62, 92, 150));
    titleLable_ = new QLabel(this);
    titleLable_->setObjectName(QStringLiteral("titleLable"));
    titleLable_->setTextFormat(Qt::PlainText);  // a file's name, shown as written
    QPalette palette = titleLable_->palette();
    palette.setColor(QPalette::WindowText, TimelineLook::clipTitle());
    titleLable_->setPalette(palette);
    QFont font = titleLable_->font();
    font.setPixelSize(12);
    titleLable_->setFont(font);
    imageView_ = new ZQDrawImageView(this);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->setImage(ZQImageLibrary::imageNamed(QStringLiteral("trackSoundCard")).toImage());
    imageView_->setGeometry(2, 2, 14, 16);
    for (QWidget* decoration : std::initializer_list<QWidget*>{titleLable_, imageView_})
        decoration->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The handle is raised above the waveform, title and icon, which were created after it and
    // would otherwise lie on top and could take its mouse events.
    dragView()->raise();
}

double ZQAudioTrackView::sourceSeconds() const {
    const auto audio = std::dynamic_pointer_cast<ZQAVAudioItem>(trackItem());
    if (!audio || !audio->asset()) return 0.0;
    // A 60 s file at speed 2 counts as 30 s on the timeline; without an audio item or asset the
    // result is 0.
    return TimelineGeometry::wholeSourceSeconds(audio->asset()->duration().seconds(), audio->speed());
}

void ZQAudioTrackView::setTrackItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    ZQBasicTrackView::setTrackItem(item);
    followScale();
}

void ZQAudioTrackView::followScale() {
    const auto audio = std::dynamic_pointer_cast<ZQAVAudioItem>(trackItem());
    if (!audio) return;
    const double assetSeconds = audio->asset() ? audio->asset()->duration().seconds() : 0.0;
    const media::TimeRange range = audio->timeRange();
    const auto layout =
        TimelineGeometry::audioClipLayout(range.start.seconds(), range.duration.seconds(), assetSeconds,
                                          audio->speed(), TimelineViews::timeScale());
    QRectF f = frame();
    f.setWidth(layout.clipWidth);
    // The base version is called on purpose: it stores the new width without laying out the title
    // and waveform, which happens once, in the setFrame call at the end.
    ZQBasicTrackView::setFrame(f);
    setMaxWidth(layout.maxWidth);
    QRectF wave = waveView_->frame();
    // QRectF::setX moves the left edge and keeps the right one, so it changes the width. The width
    // has to be set after it.
    wave.setX(layout.waveX);
    wave.setWidth(layout.maxWidth);
    waveView_->setFrame(wave);
    // Runs this class's own setFrame on the stored frame, which gives the waveform its height and
    // fits the title to the new width.
    setFrame(frame());
    update();
}

void ZQAudioTrackView::setFrame(const QRectF& frame) {
    ZQBasicTrackView::setFrame(frame);
    // The waveform takes the clip's whole height, standing on its bottom edge; the icon and the title are
    // drawn over it (on a 32-point row a strip under the title would leave the wave only a few points).
    QRectF wave = waveView_->frame();
    // Only top and height change. Keeping x and width lets a right trim call setFrame without
    // shifting the waveform.
    waveView_->setFrame(QRectF(wave.x(), 0, wave.width(), std::max(0.0, frame.height())));
    // The title starts at 20, clear of the icon that ends at 16, and stops 2 points before the
    // right edge: a 100-point clip gives it 78 points, one under 22 points gives it none.
    titleLable_->setGeometry(20, 2, std::max(0, int(frame.width()) - 22), 16);
    showTitle();
}

void ZQAudioTrackView::setFilePath(const QUrl& url) {
    filePath_ = url;
    title_ = QFileInfo(url.toLocalFile()).fileName();
    showTitle();
    if (ZQTrackManager::trackManager().nowTimeScaleChange()) return;
    // The callback holds a guarded pointer to the waveform view instead of this, so a late result
    // finds null once the view is destroyed. An empty result leaves the present samples alone, and
    // only the first channel is drawn.
    QPointer<ZQWaveView> wave(waveView_);
    wavePlayer_.read(url.toLocalFile(), media::WaveformReader::kPointCount,
                     [wave](const media::Waveform& waveform) {
                         if (wave && !waveform.isEmpty()) wave->setSampleData(waveform.channels.first());
                     });
}

void ZQAudioTrackView::showTitle() {
    // The file's name, shortened with an ellipsis when the clip is narrower than it.
    titleLable_->setText(titleLable_->fontMetrics().elidedText(title_, Qt::ElideRight, titleLable_->width()));
    titleLable_->setToolTip(PlainToolTip::of(title_));
}

void ZQAudioTrackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), TimelineLook::clipFill());
}

// ---- Selection and mouse

void ZQAudioTrackView::setCheckView(bool on) {
    endEditingOnDeselect(on);
    ZQBasicTrackView::setCheckView(on);
    dragView()->setCheckView(on);
}

void ZQAudioTrackView::cancelCheck(const core::Notification& notification) {
    // Unlike the base, this asks shouldDeselect first, so the clip whose own press sent the
    // notification stays selected.
    if (shouldDeselect(notification.object)) markSelected(false);
}

void ZQAudioTrackView::dragViewMouseUpDrag(ZQDragView* view, QPointF point, bool) {
    // Nothing is posted when the handle is not marked as selected. The value sent is an x on the
    // row in points, not a time.
    const auto x = releasePoint(view, point);
    if (!x) return;
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationTimeShaftSkip, {},
                                                   {{AppNotification::SkipTrackTimePoint, *x}});
}

// ---- Trims

QRectF ZQAudioTrackView::waveFrameInRow() const {
    // The waveform's frame is relative to the clip: a clip at x 100 with its waveform at -30 gives
    // 70 on the row.
    return waveView_->frame().translated(frame().x(), frame().y());
}

void ZQAudioTrackView::placeWave(double x) {
    QRectF wave = waveView_->frame();
    // moveLeft keeps the width, which must go on standing for the whole source.
    wave.moveLeft(x);
    waveView_->setFrame(wave);
}

void ZQAudioTrackView::setMovedLeftFrame(const QRectF& proposed) {
    if (!trimmable()) return;
    // The row position is taken before setFrame moves the clip's origin. With the waveform at 70
    // on the row and the clip's left edge going from 100 to 120, its x inside the clip becomes 70
    // - 120 = -50.
    const QRectF wave = waveFrameInRow();
    const QRectF clamped = TimelineGeometry::clampLeftTrim(proposed, wave);
    setFrame(clamped);
    placeWave(wave.x() - clamped.x());  // the waveform stays where it was on the row
}

void ZQAudioTrackView::setMovedFrame(const QRectF& proposed) {
    if (!trimmable()) return;
    setFrame(TimelineGeometry::clampRightTrim(proposed, waveFrameInRow()));
}

void ZQAudioTrackView::commitRange(bool withStart) {
    const QRectF wave = waveView_->frame();
    // The range is read back from the frames as they now stand, so the trim has to be placed
    // before this runs. If no range results, the item keeps its old start and range.
    const auto range = TimelineGeometry::audioTrimRange(wave.x(), wave.width(), sourceSeconds(),
                                                        frame().width(), maxWidth());
    auto item = trackItem();
    if (!range || !item) return;
    if (withStart)
        item->updateStartTime(TimelineGeometry::timeForPoints(frame().x(), TimelineViews::timeScale()));
    item->updateTimeRange(*range);
    // Fades are fitted last, when the item already has its new range.
    ClipFadeFit::fit(item);
}

void ZQAudioTrackView::setMovedLeftEnd(const QRectF& proposed) {
    if (!trimmable()) return;
    // Placing repeats the clamping of the live drag, so what is committed is the clamped edge and
    // not the raw proposal.
    setMovedLeftFrame(proposed);
    commitRange(true);
}

void ZQAudioTrackView::setMovedRigthEnd(const QRectF& proposed) {
    if (!trimmable()) return;
    setMovedFrame(proposed);
    commitRange(false);
}
