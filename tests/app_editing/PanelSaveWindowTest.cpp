// The crop and blur panels show their clip unturned (and the blur panel without its crop) while they are
// open. Through the real main window, a save made while such a panel is open — the menu's "Save as...",
// the auto-save clock's tick, a SIGTERM — writes the clip turned and cropped as the user left it, and leaves the
// open panel and what it shows as they were.
#include "tests/app_editing/EditWindowSupport.h"

#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQdraDEditView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQTrackView.h"
#include "tests/frameworks/WidgetEvents.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/TestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

#include <QAction>
#include <QFile>
#include <QtMath>

#include <csignal>

namespace {

using editwindow::TwoClipsFixture;

constexpr double kSavedTurn = M_PI / 2;
const QRectF kSavedCrop(40, 30, 200, 150);
const QList<QRectF> kSavedBlurAreas{QRectF(10, 10, 60, 40)};

class PanelSaveWindowTest : public TwoClipsFixture {
  protected:
    // The main-track clips of the project file at `path`, in timeline order.
    static QList<std::shared_ptr<ZQAVMainItem>> savedClips(const QString& path) {
        QList<std::shared_ptr<ZQAVMainItem>> clips;
        const ZQProjectFile::Contents contents = ZQProjectFile::read(path);
        EXPECT_TRUE(contents.ok()) << contents.error.message.toStdString();
        for (const auto& track : contents.tracks) {
            if (track->trackType() != ZQTrackTypeVideo) continue;
            for (const auto& item : track->trackItems())
                if (auto clip = std::dynamic_pointer_cast<ZQAVMainItem>(item)) clips.append(clip);
            break;  // the main track comes first
        }
        return clips;
    }
};

enum class SaveBy { menuSaveAs, autoSaveTick };

struct PanelSaveCase {
    const char* what;
    ShellPanels::EditKind opened;
    SaveBy save;
};

TEST_F(PanelSaveWindowTest, ASaveWhileTheCropOrBlurPanelIsOpenWritesTheClipTurnedAndCropped) {
    const QList<PanelSaveCase> cases{
        {"crop panel, Save as", ShellPanels::kCut, SaveBy::menuSaveAs},
        {"crop panel, auto-save tick", ShellPanels::kCut, SaveBy::autoSaveTick},
        {"blur panel, Save as", ShellPanels::kGauss, SaveBy::menuSaveAs},
        {"blur panel, auto-save tick", ShellPanels::kGauss, SaveBy::autoSaveTick},
    };
    AppSettings::saveTime(QStringLiteral("1"));  // an auto-save on every tick of the clock
    int round = 0;
    for (const PanelSaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& clip : {a, b}) {
            clip->setRadians(kSavedTurn);
            clip->setCropFrame(kSavedCrop);
            clip->setGaussAreas(kSavedBlurAreas);
        }
        const bool crop = c.opened == ShellPanels::kCut;
        QWidget* open = openPanel(a, crop ? timeline()->trackCutBtn() : timeline()->trackGaussEditBtn(), c.opened);
        ASSERT_TRUE(open);
        QRectF cropToKeep = kSavedCrop;
        if (crop) {
            // The crop drawn in the open panel is the clip's crop: OK and every other close keep it.
            ASSERT_NO_FATAL_FAILURE(dragCropCorner(qobject_cast<ZQCutEditView*>(open)));
            cropToKeep = a->cropFrame();
            ASSERT_NE(cropToKeep, kSavedCrop) << "the drag crops anew";
        }
        ASSERT_DOUBLE_EQ(a->radians(), a->defaultRadians()) << "the panel shows the clip unturned";
        if (!crop) {
            ASSERT_TRUE(a->cropFrame().isEmpty()) << "the blur panel shows the whole picture";
        }

        QString saved;
        if (c.save == SaveBy::menuSaveAs) {
            saved = path(QStringLiteral("Saved%1.ve").arg(++round));
            chooser().scriptAnswer({saved});
            window()->mainMenu()->saveOhterFileItem()->trigger();
            drain();
            EXPECT_EQ(manager().currentFileName(), saved);
        } else {
            saved = manager().currentFileName().isEmpty() ? ZQTrackManager::autoSaveFilePath()
                                                          : manager().currentFileName();
            QFile::remove(saved);
            advance(ZQTrackManager::kAutoSaveTickSeconds + 0.5);
            drain();
        }
        ASSERT_TRUE(QFile::exists(saved)) << "the save wrote " << saved.toStdString();

        const auto clips = savedClips(saved);
        ASSERT_EQ(clips.size(), 2);
        EXPECT_NEAR(clips[0]->radians(), kSavedTurn, 1e-6) << "the saved clip keeps its turn";
        EXPECT_EQ(clips[0]->cropFrame(), cropToKeep) << "the saved clip keeps its crop";
        EXPECT_EQ(clips[0]->gaussAreas(), kSavedBlurAreas);
        EXPECT_EQ(clips[0]->assetUrl(), a->assetUrl());
        EXPECT_EQ(clips[0]->timeRange(), a->timeRange());
        EXPECT_NEAR(clips[1]->radians(), kSavedTurn, 1e-6) << "the other clip is saved as it is";
        EXPECT_EQ(clips[1]->cropFrame(), kSavedCrop);

        // The save did not touch the open panel or what it shows.
        EXPECT_TRUE(open->isVisible()) << "the panel stays open";
        EXPECT_EQ(window()->editPanel(c.opened), open);
        EXPECT_DOUBLE_EQ(a->radians(), a->defaultRadians()) << "still shown unturned";
        if (!crop) {
            EXPECT_TRUE(a->cropFrame().isEmpty()) << "still shown uncropped";
        }

        clickOn(child<QWidget>(open, "sureBtn"));
        drain();
        ASSERT_DOUBLE_EQ(a->radians(), kSavedTurn);
        ASSERT_EQ(a->cropFrame(), cropToKeep);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Once the panel has gone, saves write the clip itself again.
        a->setRadians(kSavedTurn / 2);
        window()->mainMenu()->saveFileItem()->trigger();
        drain();
        const auto resaved = savedClips(manager().currentFileName());
        ASSERT_FALSE(resaved.isEmpty());
        EXPECT_NEAR(resaved[0]->radians(), kSavedTurn / 2, 1e-6);
    }
}

TEST_F(PanelSaveWindowTest, ASigtermWhileTheBlurPanelIsOpenSavesTheClipTurnedAndCropped) {
    // The user's project, saved once under a name.
    const QString saved = path(QStringLiteral("Titled.ve"));
    chooser().scriptAnswer({saved});
    window()->mainMenu()->saveOhterFileItem()->trigger();
    drain();
    ASSERT_EQ(manager().currentFileName(), saved);
    // The signals reach the delegate as they do in the program.
    AppDelegate* shell = delegate.get();
    TerminationSignals termination([shell](int) { shell->requestTermination(TerminationSource::Signal); });
    ASSERT_TRUE(termination.isActive());

    a->setRadians(kSavedTurn);
    a->setCropFrame(kSavedCrop);
    manager().setProjectChange(true);
    QWidget* open = openPanel(a, timeline()->trackGaussEditBtn(), ShellPanels::kGauss);
    ASSERT_TRUE(open);
    ASSERT_TRUE(a->cropFrame().isEmpty()) << "the blur panel shows the whole picture";
    ::raise(SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !exits.isEmpty(); }, 10)) << "the signal ends the program";
    const auto clips = savedClips(saved);
    ASSERT_EQ(clips.size(), 2);
    EXPECT_NEAR(clips[0]->radians(), kSavedTurn, 1e-6) << "the saved clip keeps its turn";
    EXPECT_EQ(clips[0]->cropFrame(), kSavedCrop) << "the saved clip keeps its crop";
}

}  // namespace
