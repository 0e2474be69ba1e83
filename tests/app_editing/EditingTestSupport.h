// Helpers of the edit panel tests: a fixture with fresh application singletons, the template catalogue
// read from the build's resources and a recorder of the items' notices to the builder (installed with
// ZQAVBuilderNotices::setProvider); engine items made from the media fixtures; a harness that opens and
// closes panels as the main window does; and small helpers to find a panel's controls by outlet name and
// to drag its sliders.
#pragma once

#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/editing/ZQBasicEditView.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class ZQSlider;

namespace editingtest {

// Records what the items tell the builder, as lines like "speed 1.5", "volume 0.5", "refresh".
class NoticeRecorder : public ZQAVBuilderNotices {
  public:
    QStringList log;
    int count(const QString& prefix) const;
    void clear() { log.clear(); }

    void timelineItemChangedSpeed(const std::shared_ptr<ZQAVBaseItem>&, double speed) override;
    void timelineItemChangedVolume(const std::shared_ptr<ZQAVBaseItem>&, double volume) override;
    void timelineItemChangedFadeInTime(const std::shared_ptr<ZQAVBaseItem>&, double seconds) override;
    void timelineItemChangedFadeOutTime(const std::shared_ptr<ZQAVBaseItem>&, double seconds) override;
    void refreshUI() override;
    void seekPlayerToTime(const media::Time& time) override;
};

class EditingFixture : public apptest::AppFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the pending steps, then deletes what was released with deleteLater.
    void drainAndDelete();

    std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
};

QUrl fixtureUrl(const QString& name);
std::shared_ptr<ZQAVVideoItem> makeVideoClip(const QString& fixture = QStringLiteral("clip_av.mp4"));
std::shared_ptr<ZQAVVideoStackItem> makePipClip();
std::shared_ptr<ZQAVPhotoItem> makePhoto();
std::shared_ptr<ZQAVPhotoLayerItem> makePhotoLayer();
std::shared_ptr<ZQAVAudioItem> makeAudioClip();
// A template of two text layers ("Title" at 30 points, "Subtitle" at 17.6) over a picture, at 2 s.
std::shared_ptr<ZQAVRichTextItem> makeTemplate();

// A panel of type T made from its interface, given `item`, shown at 340 × 640.
template <class T>
std::unique_ptr<T> openPanel(const std::shared_ptr<ZQAVBaseItem>& item) {
    std::unique_ptr<T> panel(static_cast<T*>(ZQBasicEditView::loadPanelForItem(item)));
    if (panel) {
        panel->resize(340, 640);
        panel->setBaseItem(item);
        panel->show();
    }
    return panel;
}

// The child of `parent` with that outlet name, failing the test when there is none.
template <class T>
T* outlet(const QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << "no outlet " << name;
    return child;
}
QString labelText(const QWidget* parent, const char* name);
QString buttonTitle(const QWidget* parent, const char* name);
// Presses (left) on the button's centre and releases there: a click.
void click(QWidget* button);
// Drags the slider's knob from its place to the positions of `values` in turn, then releases on the last.
void dragSlider(ZQSlider* slider, const QList<double>& values);

// What the main window does with the panels (tests stand in for it): opens the panel of an item on
// "KNotificationEditFile"-like requests, keeps it for the same item, and on "KNotificationEndEdit" takes
// every panel away and releases it with deleteLater.
class PanelHost {
  public:
    PanelHost();
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    void editTrack(const std::shared_ptr<ZQAVBaseItem>& item);
    void clearSubView();
    ZQBasicEditView* panel() const { return panel_; }
    QWidget* leftBgView() const { return host_.get(); }

  private:
    std::unique_ptr<QWidget> host_;
    QPointer<ZQBasicEditView> panel_;
    std::shared_ptr<ZQAVBaseItem> editItem_;
    core::NotificationCenter::ObserverToken endEdit_ = 0;
};

}  // namespace editingtest
