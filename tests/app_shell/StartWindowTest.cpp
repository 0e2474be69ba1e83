// The start window: each ratio button's code (never stored), the switch to the main window with its
// update check and engine start, the open button, and the background pictures of the ratio buttons.
#include "tests/app_shell/ShellTestSupport.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ZQFrameOptionButton.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "ZQToolsKit/Tools/ShownName.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace {

using shelltest::ShellFixture;

class StartWindowTest : public ShellFixture {
  protected:
    // Brings each case to a start window whose launch has finished. The delayed update check fires
    // within the 0.2 s, and the counter then returns to zero, so later counts belong to the case
    // alone.
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(-1);
        makeDelegate().applicationDidFinishLaunching();
        start = delegate->mainSelectWindow();
        ASSERT_TRUE(start);
        advance(0.2);  // the launch's update check
        updateChecks = 0;
    }
    // Turns null when the window is deleted, which is how the ratio case sees that the window is
    // really gone.
    QPointer<ZQMainSelectWindow> start;
};

TEST_F(StartWindowTest, ShowsTheProductTheHintAndTheThreeRatios) {
    EXPECT_EQ(start->titleTextField()->text(), "Tandrik");
    EXPECT_EQ(start->tipsTextField()->text(), AppSettings::GetAppLang("tips"));
    EXPECT_EQ(start->ratio169Button()->tag(), 1);
    EXPECT_EQ(start->ratio43Button()->tag(), 2);
    EXPECT_EQ(start->ratio916Button()->tag(), 3);
    EXPECT_EQ(start->ratio916Button()->title(), AppSettings::GetAppLang("9:16"));
    EXPECT_FALSE(manager().canQuit()) << "no project yet";
    EXPECT_TRUE(manager().tracklists().isEmpty());
}

TEST_F(StartWindowTest, EachRatioButtonSetsItsCodeAndSwitchesToTheMainWindow) {
    // Pairs of button tag and expected ratio code. The codes do not follow the tags: 16:9 is tag 1
    // and code 0, 4:3 is tag 2 and code 2, 9:16 is tag 3 and code 1.
    const QList<std::pair<int, int64_t>> cases{{1, 0}, {2, 2}, {3, 1}};
    for (const auto& [tag, code] : cases) {
        SCOPED_TRACE(tag);
        // Each round needs a fresh launch, so the windows go first, then the delegate, then the
        // singletons, including what SetUp left for the first round.
        closeAllWindows();
        delegate.reset();
        apptest::resetAppSingletons();
        // Seeds a code that none of the three buttons sets, so a button that changes nothing fails
        // the check below.
        ZQAVDefaultSettings::SetEditFrameRatio(4);
        // Unlike in SetUp, no time passes between launch and click, so the launch's own check is
        // still pending: the count is 1 right after the click and 2 once 0.2 s have passed.
        updateChecks = openGLStarts = 0;
        makeDelegate().applicationDidFinishLaunching();
        start = delegate->mainSelectWindow();
        ASSERT_TRUE(start);
        ZQFrameOptionButton* button = tag == 1   ? start->ratio169Button()
                                      : tag == 2 ? start->ratio43Button()
                                                 : start->ratio916Button();
        click(button);
        EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), code);
        EXPECT_EQ(AppSettings::defaultFrameRatio(), -1) << "the choice is not stored";
        ASSERT_TRUE(delegate->window());
        EXPECT_TRUE(delegate->window()->isVisible());
        EXPECT_FALSE(start->isVisible());
        EXPECT_EQ(manager().tracklists().size(), 4);
        EXPECT_EQ(updateChecks, 1) << "the switch asks at once";
        EXPECT_EQ(openGLStarts, 0);
        advance(0.2);
        EXPECT_EQ(openGLStarts, 1);
        EXPECT_EQ(updateChecks, 2) << "and the launch's own check 0.2 s after launch";
        // The start window is deleted later, not during the click, so pending events and deferred
        // deletions must run before the pointer can be null.
        drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(start) << "closed once the main window has taken over";
        EXPECT_EQ(ShellServices::instance().mainWindow(), static_cast<QWidget*>(delegate->window()));
        EXPECT_TRUE(exits.isEmpty()) << "the start window's close after the switch ends nothing";
    }
}

TEST_F(StartWindowTest, OpenButtonCancelledStaysAndConfirmedOpensTheFile) {
    // The answer is scripted before the click, because the chooser is asked as a result of it.
    chooser().scriptCancel();
    click(start->openButton());
    drain();
    ASSERT_EQ(chooser().requests.size(), 1);
    EXPECT_EQ(chooser().requests[0].folder, AppSettings::desktopDir());
    EXPECT_EQ(chooser().requests[0].allowedTypes, QStringList{"ve"});
    EXPECT_EQ(chooser().requests[0].parent.data(), static_cast<QWidget*>(start.data()))
        << "modal to the start window, which takes no click while it is up";
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(delegate->window());

    // writeProject puts the manager's file name back, so the name checked below can only come from
    // opening the file.
    const QString file = writeProject(QStringLiteral("Trip.ve"));
    chooser().scriptAnswer({file});
    click(start->openButton());
    drain();
    ASSERT_TRUE(delegate->window());
    EXPECT_EQ(manager().currentFileName(), file);
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("Trip"));
    EXPECT_TRUE(ZQAVEditTools::instance().openWorkType());
    // The count was zero after SetUp, so this also shows that the cancelled attempt asked for no
    // update check.
    EXPECT_EQ(updateChecks, 1) << "the switch asks even when a project was opened";
}

TEST_F(StartWindowTest, RatioButtonBackgroundFollowsTheMouse) {
    ZQFrameOptionButton* button = start->ratio169Button();
    const QImage idle = button->bgImage().toImage();
    const QImage hover = button->hoverBgImage().toImage();
    const QImage down = button->downBgImage().toImage();
    ASSERT_FALSE(idle.isNull() || hover.isNull() || down.isNull());
    // If the idle and hover pictures were equal, the comparisons below could not tell the states
    // apart.
    ASSERT_NE(idle, hover);
    auto shown = [button] { return button->shownBgImage().toImage(); };

    // Sent straight to the button, so the result does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(shown(), hover);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(shown(), idle);

    button->setIsHoverStateLock(true);
    // The idle picture was showing before the lock, so hover here is the lock's doing and not left
    // over; the requested down picture is overruled.
    button->changeBgImage(button->downBgImage());
    EXPECT_EQ(shown(), hover) << "a locked hover state shows the hover picture";

    // Without a background view it is a plain hover button.
    ZQFrameOptionButton plain;
    // Both pictures are supplied, so the null result comes from the absent view and not from a
    // missing image.
    plain.setBgImage(button->bgImage());
    plain.changeBgImage(button->hoverBgImage());
    EXPECT_TRUE(plain.shownBgImage().isNull());
}

}  // namespace
