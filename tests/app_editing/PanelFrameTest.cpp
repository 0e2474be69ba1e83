// The panel frame: which panel edits which item, the host that opens and removes panels as the main
// window does (the same item keeps its panel, another replaces it, a panel removed from inside its own
// action is released afterwards), the mouse the panels keep from the views beneath, and the language.
#include "EditingTestSupport.h"

#include "app/editing/ZQAudioEditView.h"
#include "app/editing/ZQImageEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/editing/ZQVideoEditView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "tests/frameworks/WidgetEvents.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>

using namespace editingtest;
using Kind = ZQBasicEditView::PanelKind;

namespace {

// Runs editing panels under a PanelHost, under a plain parent widget or on their own, feeds them
// synthetic clicks and notifications, and checks what the user would see. The host tests hold
// panels through QPointer, which turns null when the widget is destroyed, so one pointer shows
// both that a removed panel is still alive and that it is later released. That makes the order
// matter: checks on a panel's survival come before drainAndDelete(), checks on its release after
// it.
class PanelFrameTest : public EditingFixture {};

// Records the mouse presses that reach it (the view beneath a panel).
class Beneath : public QWidget {
  public:
    // Runs on through the whole test without a reset, so each expected value is the total so far.
    int presses = 0;

  protected:
    // Counts presses of every button. Qt hands a mouse press that a child ignores on to its
    // parent, which is how a press on a panel can arrive here.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_F(PanelFrameTest, EachItemClassHasItsPanel) {
    const media::Time at = media::Time::zero();
    // The last three rows are the items without a panel: a text layer on its own, a filter and a
    // null pointer, which must give Kind::none instead of being dereferenced.
    const std::pair<std::shared_ptr<ZQAVBaseItem>, Kind> cases[] = {
        {makeVideoClip(), Kind::video},
        {makePipClip(), Kind::video},
        {makePhoto(), Kind::picture},
        {makePhotoLayer(), Kind::picture},
        {makeAudioClip(), Kind::audio},
        {ZQAVMusicItem::create(fixtureUrl("audio.wav"), media::TimeRange::make(at, media::Time::makeWithSeconds(1)),
                               at),
         Kind::audio},
        {makeTemplate(), Kind::text},
        {ZQAVTextLayerItem::create(QStringLiteral("Lone"), 30, at), Kind::none},
        {ZQAVFilterItem::create(QStringLiteral("Warm"), 3, at), Kind::none},
        {nullptr, Kind::none},
    };
    for (const auto& [item, kind] : cases) EXPECT_EQ(ZQBasicEditView::panelKindForItem(item), kind);
    EXPECT_TRUE(qobject_cast<ZQVideoEditView*>(ZQBasicEditView::loadPanel(Kind::video)));
    EXPECT_EQ(ZQBasicEditView::loadPanel(Kind::none), nullptr);
    drainAndDelete();
}

TEST_F(PanelFrameTest, TheSameItemKeepsItsPanelAndAnotherReplacesIt) {
    PanelHost host;
    auto clip = makeVideoClip();
    host.editTrack(clip);
    QPointer<ZQBasicEditView> first = host.panel();
    ASSERT_TRUE(qobject_cast<ZQVideoEditView*>(first));
    // The audio page and the contrast of 70 serve as marks on this panel: one built afresh for the
    // same clip would not be expected to carry them.
    click(first->findChild<QWidget*>(QStringLiteral("audioEditBtn")));
    first->findChild<ZQSlider*>(QStringLiteral("contrastSlider"))->setDoubleValue(70);

    host.editTrack(clip);
    EXPECT_EQ(host.panel(), first.data());
    EXPECT_TRUE(static_cast<ZQVideoEditView*>(first.data())->audioEditView()->isVisible());
    EXPECT_EQ(first->findChild<ZQSlider*>(QStringLiteral("contrastSlider"))->doubleValue(), 70);

    host.editTrack(makePhoto());
    EXPECT_TRUE(qobject_cast<ZQImageEditView*>(host.panel()));
    ASSERT_TRUE(first);  // released after the event, not at once
    EXPECT_FALSE(first->isVisible());
    drainAndDelete();
    EXPECT_FALSE(first);
}

TEST_F(PanelFrameTest, APanelRemovedFromInsideItsOwnActionOutlivesIt) {
    // Cancel of the picture panel posts the end of the edit, whose host removes the panel, then posts the
    // reload from the same action: the panel must still be there (AddressSanitizer checks it).
    PanelHost host;
    auto photo = makePhoto();
    host.editTrack(photo);
    QPointer<ZQBasicEditView> panel = host.panel();
    // Must exist before the click, since the notifications are posted while the click is being
    // handled.
    apptest::NotificationRecorder posts(
        {AppNotification::KNotificationEndEdit, AppNotification::KNotificationEditReloadVideo});
    click(panel->findChild<QWidget*>(QStringLiteral("cancelBtn")));
    EXPECT_EQ(posts.names(), (QStringList{AppNotification::KNotificationEndEdit,
                                          AppNotification::KNotificationEditReloadVideo}));
    // Stops the test here if a post is missing, because the next line reads index 1.
    ASSERT_EQ(posts.notifications().size(), 2);
    EXPECT_EQ(ZQBasicEditView::itemFromObject(posts.notifications()[1].object), photo);
    EXPECT_EQ(host.panel(), nullptr);
    drainAndDelete();
    EXPECT_FALSE(panel);

    // The same host serves all three items; each turn starts with it empty because the turn before
    // cancelled its panel.
    for (auto item : std::initializer_list<std::shared_ptr<ZQAVBaseItem>>{makeVideoClip(), makeAudioClip(),
                                                                           makeTemplate()}) {
        host.editTrack(item);
        panel = host.panel();
        click(panel->findChild<QWidget*>(QStringLiteral("cancelBtn")));
        EXPECT_EQ(host.panel(), nullptr);
        drainAndDelete();
        EXPECT_FALSE(panel);
    }
}

TEST_F(PanelFrameTest, RightClicksAndBackgroundClicksDoNotReachTheViewsBeneath) {
    Beneath beneath;
    beneath.resize(340, 640);
    auto* video = ZQBasicEditView::loadPanel(Kind::video);
    auto* text = ZQBasicEditView::loadPanel(Kind::text);
    // Parented before beneath.show(), because Qt shows the children along with their parent, while
    // a child added to a visible parent stays hidden until shown itself.
    video->setParent(&beneath);
    text->setParent(&beneath);
    beneath.show();
    for (ZQBasicEditView* panel : {video, text}) {
        events::send(panel, QEvent::MouseButtonPress, QPointF(330, 300), Qt::RightButton);
        events::send(panel, QEvent::MouseButtonRelease, QPointF(330, 300), Qt::RightButton);
    }
    EXPECT_EQ(beneath.presses, 0);
    events::press(video, QPointF(330, 300));
    EXPECT_EQ(beneath.presses, 0);
    events::press(text, QPointF(330, 300));  // the text panel lets its background clicks through
    // The step from 0 to 1 also proves that presses can reach the widget beneath, so the zeros
    // above mean something.
    EXPECT_EQ(beneath.presses, 1);

    // Declared after its parent, so it is destroyed first and detaches itself; in the other order
    // the parent would try to delete an object on the stack.
    ZQNotMouseEventView area(&beneath);
    area.resize(50, 50);
    events::press(&area, QPointF(10, 10));
    // Still the single press from the text panel: the area kept this one.
    EXPECT_EQ(beneath.presses, 1);
    QLabel* image = area.imageView();
    EXPECT_EQ(area.imageView(), image);
    area.resize(80, 60);
    // Runs the layout at once instead of waiting for events, so the label must already fill the
    // new 80 by 60 area, with no margin.
    area.layout()->activate();
    EXPECT_EQ(image->geometry(), QRect(0, 0, 80, 60));
}

TEST_F(PanelFrameTest, ALanguageChangeRetitlesOpenPanelsAtOnce) {
    auto video = openPanel<ZQVideoEditView>(makeVideoClip());
    auto picture = openPanel<ZQImageEditView>(makePhotoLayer());
    auto audio = openPanel<ZQAudioEditView>(makeAudioClip());
    auto text = openPanel<ZQWordEditView>(makeTemplate());
    EXPECT_EQ(labelText(video.get(), "speedLabel"), AppSettings::GetAppLang("speed"));
    EXPECT_EQ(buttonTitle(text.get(), "cancelBtn"), AppSettings::GetAppLang("cancel"));
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("de")));
    // Were the new word still "Speed", the label check below could pass without any retitling.
    ASSERT_NE(AppSettings::GetAppLang("speed"), QStringLiteral("Speed"));
    // The checks follow with no event processing in between, so the panels have to retitle
    // themselves during the post.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    EXPECT_EQ(labelText(video.get(), "speedLabel"), AppSettings::GetAppLang("speed"));
    EXPECT_EQ(buttonTitle(video.get(), "videoEditBtn"), AppSettings::GetAppLang("video"));
    // The button's name and its text key differ: motionEditBtn shows "mask", while the text
    // panel's motionBtn shows "motion".
    EXPECT_EQ(buttonTitle(picture.get(), "motionEditBtn"), AppSettings::GetAppLang("mask"));
    EXPECT_EQ(buttonTitle(picture.get(), "resetBtn"), AppSettings::GetAppLang("reset"));
    EXPECT_EQ(labelText(audio.get(), "fadeInLabel"), AppSettings::GetAppLang("fade_in"));
    EXPECT_EQ(labelText(text.get(), "fontsLabel"), AppSettings::GetAppLang("fonts"));
    EXPECT_EQ(buttonTitle(text.get(), "motionBtn"), AppSettings::GetAppLang("motion"));
}

}  // namespace
