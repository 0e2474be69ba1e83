/*
 * These helpers build engine items from the media fixtures, log what those items report to the
 * builder, and work panel controls with synthetic mouse events. The fixture makes its recorder the
 * notice receiver before a case and gives that place back to the builder afterwards, so a case
 * reads the effect of an edit from the log. The panel host holds one panel at a time and releases
 * it with deleteLater, so a closed panel stays alive until deferred deletions are run.
 */
#include "EditingTestSupport.h"

#include "tests/frameworks/WidgetEvents.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace editingtest {

// ---- NoticeRecorder

int NoticeRecorder::count(const QString& prefix) const {
    int n = 0;
    // The match is on the start of the line, so "speed" counts every speed notice, while "speed 1"
    // counts "speed 1" and "speed 1.5" alike.
    for (const QString& line : log) n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

void NoticeRecorder::timelineItemChangedSpeed(const std::shared_ptr<ZQAVBaseItem>&, double speed) {
    // QString's default number format keeps six significant digits and drops trailing zeros: 1.0
    // is logged as "speed 1", 1.5 as "speed 1.5". Expected strings must be written that way.
    log << QStringLiteral("speed %1").arg(speed);
}
void NoticeRecorder::timelineItemChangedVolume(const std::shared_ptr<ZQAVBaseItem>&, double volume) {
    log << QStringLiteral("volume %1").arg(volume);
}
void NoticeRecorder::timelineItemChangedFadeInTime(const std::shared_ptr<ZQAVBaseItem>&, double seconds) {
    log << QStringLiteral("fadeIn %1").arg(seconds);
}
void NoticeRecorder::timelineItemChangedFadeOutTime(const std::shared_ptr<ZQAVBaseItem>&, double seconds) {
    log << QStringLiteral("fadeOut %1").arg(seconds);
}
void NoticeRecorder::refreshUI() {
    log << QStringLiteral("refresh");
}
void NoticeRecorder::seekPlayerToTime(const media::Time& time) {
    log << QStringLiteral("seek %1").arg(time.seconds());
}

// ---- EditingFixture

void EditingFixture::SetUp() {
    apptest::AppFixture::SetUp();
    ZQPlistHelper::resetForTesting();
    // Held weakly, the recorder is not kept alive by the provider, which answers null once the
    // fixture is gone. The raw pointer handed out stays valid after the temporary lock ends
    // because `notices` still owns the object.
    std::weak_ptr<NoticeRecorder> recorder = notices;
    ZQAVBuilderNotices::setProvider([recorder]() -> ZQAVBuilderNotices* { return recorder.lock().get(); });
}

void EditingFixture::TearDown() {
    // Pending work and deletions run while the recorder is still installed, so notices they cause
    // do not reach the builder.
    drainAndDelete();
    ZQAVBuilder::sharedInstance().installAsNoticeReceiver();
    ZQPlistHelper::resetForTesting();
    apptest::AppFixture::TearDown();
}

void EditingFixture::drainAndDelete() {
    drain();
    // Qt holds deferred deletions back from ordinary event processing outside a loop, so they are
    // asked for by type, for all receivers. The second drain runs whatever the destructors posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drain();
}

// ---- Items

QUrl fixtureUrl(const QString& name) {
    return QUrl::fromLocalFile(testsupport::fixture(name));
}

std::shared_ptr<ZQAVVideoItem> makeVideoClip(const QString& fixture) {
    return ZQAVVideoItem::create(fixtureUrl(fixture), media::Time::zero());
}

std::shared_ptr<ZQAVVideoStackItem> makePipClip() {
    const auto range = media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(1.0));
    return ZQAVVideoStackItem::create(fixtureUrl(QStringLiteral("clip_av.mp4")), range,
                                      media::Time::makeWithSeconds(1.0));
}

std::shared_ptr<ZQAVPhotoItem> makePhoto() {
    return ZQAVPhotoItem::create(fixtureUrl(QStringLiteral("picture.png")), media::Time::zero());
}

std::shared_ptr<ZQAVPhotoLayerItem> makePhotoLayer() {
    return ZQAVPhotoLayerItem::create(fixtureUrl(QStringLiteral("picture.png")), media::Time::makeWithSeconds(1.0));
}

std::shared_ptr<ZQAVAudioItem> makeAudioClip() {
    return ZQAVAudioItem::create(fixtureUrl(QStringLiteral("audio.wav")), media::Time::zero());
}

std::shared_ptr<ZQAVRichTextItem> makeTemplate() {
    auto title = ZQAVTextItem::create();
    title->setDefaultText(QStringLiteral("Title"));
    title->setFontSize(30);
    auto subtitle = ZQAVTextItem::create();
    subtitle->setDefaultText(QStringLiteral("Subtitle"));
    subtitle->setFontSize(17.6);
    auto item = ZQAVRichTextItem::createWithImagePath(QStringLiteral("Caption"), testsupport::fixture("picture.png"),
                                                     {title, subtitle}, media::Time::makeWithSeconds(2.0));
    // Lay the texts out once, as the timeline's template would be after its first edit.
    for (const auto& text : item->textArray()) text->setFontSize(text->fontSize());
    return item;
}

// ---- Controls

QString labelText(const QWidget* parent, const char* name) {
    const QLabel* label = outlet<QLabel>(parent, name);
    // A missing label has already failed the test inside `outlet`; the empty string only avoids a
    // null dereference.
    return label ? label->text() : QString();
}

QString buttonTitle(const QWidget* parent, const char* name) {
    const ZQHoverButton* button = outlet<ZQHoverButton>(parent, name);
    return button ? button->title() : QString();
}

void click(QWidget* button) {
    if (!button) return;
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    events::click(button, centre);
}

void dragSlider(ZQSlider* slider, const QList<double>& values) {
    if (!slider || values.isEmpty()) return;
    events::press(slider, slider->knobCenter());
    for (const double value : values) {
        // The point whose value is `value`, found along the slider's width.
        double best = 0, bestError = 1e300;
        // The slider maps points to values only, so the inverse is searched pixel by pixel, and
        // the leftmost of equally near points wins. If 100 pixels ran evenly from 0 to 2, the
        // value 0.5 would give x = 25.
        for (int x = 0; x <= slider->width(); ++x) {
            const double error = std::abs(slider->valueForPoint(QPointF(x, slider->height() / 2.0)) - value);
            if (error < bestError) bestError = error, best = x;
        }
        events::drag(slider, QPointF(best, slider->height() / 2.0));
    }
    // Releasing where the knob now stands, not at the searched point, avoids asking for yet
    // another position.
    events::release(slider, QPointF(slider->knobCenter()));
}

// ---- PanelHost

PanelHost::PanelHost() : host_(std::make_unique<QWidget>()) {
    host_->setObjectName(QStringLiteral("leftBgView"));
    host_->resize(340, 640);
    new QVBoxLayout(host_.get());
    host_->layout()->setContentsMargins(0, 0, 0, 0);
    host_->show();
    endEdit_ = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::KNotificationEndEdit, [this](const core::Notification&) { clearSubView(); });
}

PanelHost::~PanelHost() {
    // The observer captures `this`, so it is removed before anything else is torn down.
    core::NotificationCenter::defaultCenter().removeObserver(endEdit_);
    clearSubView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PanelHost::editTrack(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (item && item == editItem_) return;
    ZQBasicEditView* panel = ZQBasicEditView::loadPanelForItem(item);
    // Clearing comes after this check, so an item that has no panel leaves the open panel and its
    // item untouched.
    if (!panel) return;
    clearSubView();
    host_->layout()->addWidget(panel);
    panel->setBaseItem(item);
    panel->show();
    panel_ = panel;
    editItem_ = item;
}

void PanelHost::clearSubView() {
    // Forgotten even when no panel is left, so that the same item can be opened again.
    editItem_.reset();
    if (!panel_) return;
    ZQBasicEditView* panel = panel_;
    // Cleared before `removeView`, so a nested call, for instance from an end-edit notice posted
    // during removal, returns early instead of removing the panel twice.
    panel_ = nullptr;
    panel->removeView();
    panel->hide();
    // Without a parent the panel no longer depends on the host's lifetime while it waits for
    // deletion.
    panel->setParent(nullptr);
    // The end of the edit may be posted from inside the panel's own action.
    panel->deleteLater();
}

}  // namespace editingtest
