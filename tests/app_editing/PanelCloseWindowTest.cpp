// The crop and blur panels show their clip unturned (and the blur panel without its crop) while they are
// open. Through the real main window, every way such a panel goes — OK, Cancel, another panel, another
// clip, another project, the window's close button cancelled and then Cancel — leaves the clip as the user
// last confirmed it and the engine out of the panel's clip edit mode (or in the next panel's).
#include "tests/app_editing/EditWindowSupport.h"

#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQGaussEditView.h"
#include "app/editing/ZQdraDEditView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "tests/frameworks/WidgetEvents.h"
#include "tests/support/TestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QtMath>

namespace {

using editwindow::TwoClipsFixture;
using Item = std::shared_ptr<ZQAVBaseItem>;

constexpr double kTurned = M_PI / 2;
const QRectF kCrop(40, 30, 200, 150);

class PanelCloseWindowTest : public TwoClipsFixture {
  protected:
    // What the user confirmed before: a quarter turn and a crop.
    void confirmTurnAndCrop() {
        for (const auto& clip : {a, b}) {
            clip->setRadians(kTurned);
            clip->setCropFrame(kCrop);
        }
    }
    QWidget* cropButton() const { return timeline()->trackCutBtn(); }
    QWidget* blurButton() const { return timeline()->trackGaussEditBtn(); }
    QWidget* editButton() const { return timeline()->trackEditBtn(); }
    static std::shared_ptr<ZQAVBaseItem> engineEditItem() { return ZQAVBuilder::sharedInstance().player()->editItem(); }
};

enum class Way { ok, cancel, blurButton, cropButton, editButton, otherClip, newProject, closeButton };

struct CloseCase {
    const char* what;
    ShellPanels::EditKind opened;
    Way way;
};

TEST_F(PanelCloseWindowTest, EveryWayAPanelGoesLeavesTheClipAsConfirmedAndEndsTheEngineEdit) {
    const QList<CloseCase> cases{
        {"crop, OK", ShellPanels::kCut, Way::ok},
        {"crop, Cancel", ShellPanels::kCut, Way::cancel},
        {"crop, then the blur button", ShellPanels::kCut, Way::blurButton},
        {"crop, then the edit button", ShellPanels::kCut, Way::editButton},
        {"crop, then the crop button on another clip", ShellPanels::kCut, Way::otherClip},
        {"crop, then a new project", ShellPanels::kCut, Way::newProject},
        {"crop, then the window's close button", ShellPanels::kCut, Way::closeButton},
        {"blur, OK", ShellPanels::kGauss, Way::ok},
        {"blur, Cancel", ShellPanels::kGauss, Way::cancel},
        {"blur, then the crop button", ShellPanels::kGauss, Way::cropButton},
        {"blur, then the edit button", ShellPanels::kGauss, Way::editButton},
        {"blur, then the blur button on another clip", ShellPanels::kGauss, Way::otherClip},
        {"blur, then a new project", ShellPanels::kGauss, Way::newProject},
        {"blur, then the window's close button", ShellPanels::kGauss, Way::closeButton},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        confirmTurnAndCrop();
        const bool crop = c.opened == ShellPanels::kCut;
        QWidget* open = openPanel(a, crop ? cropButton() : blurButton(), c.opened);
        ASSERT_TRUE(open);
        EXPECT_EQ(engineEditItem(), Item(a)) << "the panel shows the clip alone";
        EXPECT_DOUBLE_EQ(a->radians(), a->defaultRadians()) << "shown unturned while the panel is open";
        if (!crop) {
            EXPECT_TRUE(a->cropFrame().isEmpty()) << "the blur panel shows the whole picture";
        }
        // The user changes something in every case; only OK keeps it.
        QRectF expectedCrop = kCrop;
        QList<QRectF> expectedAreas = a->gaussAreas();
        if (crop) {
            ASSERT_NO_FATAL_FAILURE(dragCropCorner(qobject_cast<ZQCutEditView*>(open)));
            ASSERT_NE(a->cropFrame(), kCrop) << "the drag crops anew";
            if (c.way == Way::ok) expectedCrop = a->cropFrame();
        } else {
            auto* gauss = qobject_cast<ZQGaussEditView*>(open);
            ASSERT_TRUE(gauss);
            ASSERT_TRUE(waitFor([&] { return gauss->cutBgView()->hasPicture(); }, 10));
            clickOn(child<QWidget>(open, "addItemBtn"));
            ASSERT_NE(a->gaussAreas(), expectedAreas) << "the add button blurs a new area";
            if (c.way == Way::ok) expectedAreas = a->gaussAreas();
        }

        Item nextEdit;  // what the engine edits once the panel has gone
        switch (c.way) {
            case Way::ok:
                clickOn(child<QWidget>(open, "sureBtn"));
                break;
            case Way::cancel:
                clickOn(child<QWidget>(open, "cancelBtn"));
                break;
            case Way::blurButton:
            case Way::cropButton: {
                const bool toBlur = c.way == Way::blurButton;
                QWidget* next = openPanel(a, toBlur ? blurButton() : cropButton(),
                                          toBlur ? ShellPanels::kGauss : ShellPanels::kCut);
                ASSERT_TRUE(next);
                EXPECT_EQ(engineEditItem(), Item(a)) << "the next panel's edit mode stays on";
                // The next panel's OK makes permanent what the first one gave back.
                clickOn(child<QWidget>(next, "sureBtn"));
                break;
            }
            case Way::editButton: {
                QWidget* video = openEditPanel(a, ShellPanels::kVideo);
                ASSERT_TRUE(video);
                EXPECT_DOUBLE_EQ(a->radians(), kTurned) << "the video panel shows the clip as confirmed";
                EXPECT_EQ(a->cropFrame(), kCrop);
                clickOn(child<QWidget>(video, "sureBtn"));
                break;
            }
            case Way::otherClip:
                ASSERT_TRUE(openPanel(b, crop ? cropButton() : blurButton(), c.opened));
                nextEdit = b;
                break;
            case Way::newProject:
                manager().openNewProjectWithRatioType(0);
                settle();
                break;
            case Way::closeButton: {
                manager().setProjectChange(true);
                const QRectF shownCrop = a->cropFrame();
                const QList<QRectF> shownAreas = a->gaussAreas();
                window()->close();
                ASSERT_TRUE(waitFor([] { return savePrompt() != nullptr; }, 5)) << "the close asks to save";
                // Nothing goes before the quit is decided: "Cancel" returns to the panel as it was.
                clickOn(savePrompt()->cancelBtn());
                drain();
                EXPECT_FALSE(savePrompt());
                ASSERT_EQ(window()->editPanel(c.opened), open) << "the panel is still open";
                EXPECT_TRUE(open->isVisible());
                EXPECT_EQ(a->cropFrame(), shownCrop) << "with the crop the user was making";
                EXPECT_EQ(a->gaussAreas(), shownAreas) << "and the areas not yet confirmed";
                EXPECT_EQ(engineEditItem(), Item(a));
                clickOn(child<QWidget>(open, "cancelBtn"));
                break;
            }
        }
        drain();
        EXPECT_DOUBLE_EQ(a->radians(), kTurned) << "the clip keeps its turn";
        EXPECT_EQ(a->cropFrame(), expectedCrop) << "a crop is kept only when confirmed with OK";
        EXPECT_EQ(a->gaussAreas(), expectedAreas) << "blur areas are kept only when confirmed with OK";
        EXPECT_EQ(engineEditItem(), nextEdit) << "the panel's engine edit has ended";
        if (nextEdit == nullptr) {
            // With no panel left open, the library shows again where the panel was.
            QWidget* library = window()->findChild<QWidget*>(QStringLiteral("mediaLibraryView"));
            ASSERT_TRUE(library);
            const QPoint centre = library->mapTo(window(), library->rect().center());
            QWidget* shown = window()->childAt(centre);
            EXPECT_TRUE(shown && (shown == library || library->isAncestorOf(shown)))
                << "covered by " << (shown ? shown->metaObject()->className() : "nothing") << " "
                << (shown ? shown->objectName().toStdString() : "");
        }
        if (c.way == Way::newProject || c.way == Way::closeButton) {
            // A fresh project with the two clips for the next case.
            ASSERT_NO_FATAL_FAILURE(startAgainWithTwoClips());
        } else if (window()->editPanel(c.opened) || window()->editPanel(ShellPanels::kCut) ||
                   window()->editPanel(ShellPanels::kGauss)) {
            // A panel still open on the other clip is closed with its Cancel.
            for (ShellPanels::EditKind kind : {ShellPanels::kCut, ShellPanels::kGauss}) {
                if (QWidget* left = window()->editPanel(kind); left && left->isVisible())
                    clickOn(child<QWidget>(left, "cancelBtn"));
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
