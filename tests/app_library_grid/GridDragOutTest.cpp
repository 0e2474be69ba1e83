// Dragging library entries out of the grid: the URLs and pictures per record kind (pure builder), and the
// whole drag through a test runner: one drag for the selection, the dragging-out flag, the end notice.
#include "app/library/grid/GridDragData.h"
#include "app/library/grid/GridThumbnailCache.h"
#include "app/library/ZQReAnimationEntity.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/library/ZQReTextEntity.h"
#include "app/library/ZQReTransitionEntity.h"
#include "app/project/AppSettings.h"
#include "tests/app_library_grid/GridTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// One flat colour lets a single pixel tell which picture was used.
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The two pictures differ in size and colour, so a result can be traced to its source. Other names
// give a null image, which stands for a picture that cannot be found.
GridDragImages testImages() {
    GridDragImages images;
    images.named = [](const QString& name) {
        if (name == "musicImage") return solid({32, 32}, Qt::blue);
        if (name == "textIcon") return solid({120, 90}, Qt::yellow);
        return QImage();
    };
    return images;
}

template <class Record>
JXGridModel templateModel(int64_t index, const QString& imageName = QStringLiteral("textIcon")) {
    auto record = ZQMaterialEntity::createWithDictionary<Record>({{"imageName", imageName}});
    // The catalogue normally numbers its records on loading. Here it is done by hand, because the
    // index becomes part of the placeholder's name.
    record->setResourceIndex(index);
    // Converted to the base pointer first, which is the alternative the grid's model holds for
    // templates of every kind.
    return std::shared_ptr<ZQMaterialEntity>(record);
}

class GridDragDataTest : public librarytest::LibraryFixture {};

TEST_F(GridDragDataTest, TemplatesDragTheirPlaceholderFiles) {
    struct Case {
        JXGridModel model;
        QString name;
        int type;
    };
    const Case cases[] = {
        {templateModel<ZQReTextEntity>(2), "4-2.txt", 4},
        {templateModel<ZQReFilterEntity>(0), "5-0.filter", 5},
        {templateModel<ZQReOverLayerEntity>(7), "6-7.layer", 6},
        {templateModel<ZQReTransitionEntity>(11), "7-11.transition", 7},
    };
    for (const auto& c : cases) {
        const auto entry = GridDragData::entryForModel(c.model, testImages());
        ASSERT_TRUE(entry) << c.name.toStdString();
        EXPECT_EQ(entry->url, QUrl::fromLocalFile(QDir(AppSettings::pathForSourceThumbDir()).filePath(c.name)));
        EXPECT_EQ(entry->placeholderType, c.type);
        // Filling takes the larger of the two scale factors: 60/120 is 1/2 and 60/90 is 2/3, so
        // 120 x 90 becomes 80 x 60 and one side runs over.
        EXPECT_EQ(entry->image.size(), QSize(80, 60)) << "the named picture fills 60 x 60";
    }
}

TEST_F(GridDragDataTest, MediaRecordsDragTheirFileWithCoverOrMusicImage) {
    // The cover has to be inside the cover folder, or it would not be read at all.
    const QString cover = QDir(AppSettings::pathForCoverDir()).filePath("1.jpg");
    ASSERT_TRUE(solid({120, 240}, Qt::red).save(cover));
    auto withCover = librarytest::videoRecord("/media/clip one.mp4", "1");
    withCover->setCoverPath(cover);
    auto withoutCover = librarytest::audioRecord("/media/song.mp3", "2");
    // In the right folder but never written, so only its absence leads to the music image.
    withoutCover->setCoverPath(QDir(AppSettings::pathForCoverDir()).filePath("missing.jpg"));

    const auto a = GridDragData::entryForModel(std::shared_ptr<ZQResourceEntity>(withCover), testImages());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->url, QUrl::fromLocalFile("/media/clip one.mp4"));
    // 60/120 is larger than 60/240, so the factor is 1/2 and 120 x 240 becomes 60 x 120.
    EXPECT_EQ(a->image.size(), QSize(60, 120));
    // Zero means that the dragged file is the user's own and not a placeholder.
    EXPECT_EQ(a->placeholderType, 0);
    const auto b = GridDragData::entryForModel(std::shared_ptr<ZQResourceEntity>(withoutCover), testImages());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->image.size(), QSize(32, 32)) << "musicImage at its own size";
    EXPECT_EQ(b->image.pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(GridDragDataTest, ACoverPathOutsideTheCoverFolderIsNeverRead) {
    // A picture the stored row points at, outside the cover folder, directly or through "..".
    const QString outside = QDir(root()).filePath("secret.jpg");
    // A real, readable picture of 120 x 240: if it were read, the entry would show 60 x 120 in
    // red, not the blue 32 x 32.
    ASSERT_TRUE(solid({120, 240}, Qt::red).save(outside));
    const QString folder = AppSettings::pathForCoverDir();
    // This path begins with the cover folder's own text and then climbs out, so comparing the
    // start of the string would let it through.
    const QString climbing = folder + "/" + QDir(folder).relativeFilePath(outside);
    ASSERT_TRUE(climbing.contains("/../"));
    // Without this check a path that leads nowhere would also give the music image, and the test
    // would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(climbing)) << climbing.toStdString();
    for (const QString& path : {outside, climbing}) {
        auto record = librarytest::videoRecord("/media/clip.mp4", "1");
        record->setCoverPath(path);
        const auto entry = GridDragData::entryForModel(std::shared_ptr<ZQResourceEntity>(record), testImages());
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->image.size(), QSize(32, 32)) << "the music image, not " << path.toStdString();
        EXPECT_EQ(entry->image.pixelColor(5, 5), QColor(Qt::blue));
    }
}

TEST_F(GridDragDataTest, AnimationClipsDragTheirLocalFileWithTheThumbnailWhenAtHand) {
    // The cache is shared by the whole process, so it is reset here and again at the end to keep
    // tests from seeing each other's pictures.
    GridThumbnailCache::shared().reset();
    const QString atHand = QStringLiteral("http://127.0.0.1:1/confetti.jpg");
    const QString missing = QStringLiteral("http://127.0.0.1:1/stars.jpg");
    auto clip = [](const QString& thumbnail) {
        return ZQReAnimationEntity::createWithCacheDictionary({{"sourceName", "Confetti.mp4"},
                                                               {"downFileUrl", "https://example.com/confetti.mp4"},
                                                               {"smallThumbnailPath", thumbnail}});
    };
    // Puts the picture where the cache looks for this address, so no download is needed. The
    // format is named because it should not depend on the suffix of the cache path.
    ASSERT_TRUE(solid({90, 60}, Qt::magenta).save(GridThumbnailCache::cachePath(atHand), "PNG"));
    GridDragImages images = testImages();
    images.thumbnail = [](const QString& url) { return GridThumbnailCache::shared().imageForUrl(url); };
    // The cache file is decoded in the background; the first lookup (the item's prefetch) starts it.
    EXPECT_TRUE(GridThumbnailCache::shared().imageForUrl(atHand).isNull());
    // Lookups stay null until the background decoding is done, so the drag is built only after one
    // has succeeded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !GridThumbnailCache::shared().imageForUrl(atHand).isNull(); }));

    auto withPicture = clip(atHand);
    ASSERT_TRUE(withPicture);
    const auto a = GridDragData::entryForModel(std::shared_ptr<ZQMaterialEntity>(withPicture), images);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->url, QUrl::fromLocalFile(withPicture->previewPath()));
    // 60/90 is 2/3 and 60/60 is 1; the larger factor is 1, so the picture keeps its size.
    EXPECT_EQ(a->image.size(), QSize(90, 60));
    EXPECT_EQ(a->placeholderType, 0);

    // Not at hand: the drag does not wait (a fetch starts in the background) and goes without a picture.
    const auto b = GridDragData::entryForModel(std::shared_ptr<ZQMaterialEntity>(clip(missing)), images);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->image.isNull());
    EXPECT_TRUE(GridThumbnailCache::shared().imageForUrl(missing).isNull());
    GridThumbnailCache::shared().reset();
}

TEST_F(GridDragDataTest, ThreeRecordsMakeOneUriListAndOneComposedPicture) {
    // The empty model sits in the middle, so the checks below also show that the entries after it
    // move up without a gap.
    const std::vector<JXGridModel> models = {templateModel<ZQReTextEntity>(0), std::monostate{},
                                             templateModel<ZQReFilterEntity>(1), templateModel<ZQReTextEntity>(3)};
    const auto entries = GridDragData::entries(models, testImages());
    ASSERT_EQ(entries.size(), 3u) << "nothing for an item without a record";
    const auto mime = GridDragData::mimeData(entries);
    EXPECT_TRUE(mime->hasFormat("text/uri-list"));
    ASSERT_EQ(mime->urls().size(), 3);
    EXPECT_TRUE(mime->urls()[1].toLocalFile().endsWith("5-1.filter"));
    const QImage picture = GridDragData::composedPicture(entries);
    // Three pictures of 80 x 60 need only 24 more pixels each way, so they lie on top of each
    // other with an offset, not side by side.
    EXPECT_EQ(picture.size(), QSize(80 + 24, 60 + 24));
    // Text occurs twice among the entries but its type is listed once.
    EXPECT_EQ(GridDragData::placeholderTypes(entries), (std::vector<int>{4, 5}));
    EXPECT_TRUE(GridDragData::composedPicture({}).isNull());
}

TEST_F(GridDragDataTest, OnlyThePicturesTheDragShowsAreRead) {
    std::vector<JXGridModel> models = {templateModel<ZQReTextEntity>(0, "missing")};  // no picture at all
    for (int i = 1; i <= 6; ++i) models.push_back(templateModel<ZQReTextEntity>(i));
    int reads = 0;
    GridDragImages images = testImages();
    // The capture copies the old function before the new one is assigned, so the call inside
    // reaches the original and does not loop back to itself.
    images.named = [&reads, named = images.named](const QString& name) {
        ++reads;
        return named(name);
    };
    const auto entries = GridDragData::entries(models, images);
    ASSERT_EQ(entries.size(), 7u) << "every record is dragged";
    // A null result does not count towards the three pictures, so reading goes on past the first
    // entry and stops after entry 3; entries 4 to 6 are never looked up.
    EXPECT_EQ(reads, 4) << "the pictureless first one, then three pictures";
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].image.isNull(), i == 0 || i > 3) << i;
    EXPECT_EQ(GridDragData::composedPicture(entries).size(), QSize(80 + 24, 60 + 24));
}

// ---- the whole drag, through a test runner

class GridDragOutTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        source.models = {templateModel<ZQReTextEntity>(0), templateModel<ZQReFilterEntity>(1),
                         templateModel<ZQReTextEntity>(2), templateModel<ZQReTransitionEntity>(3)};
        // Items sit three to a row about 100 pixels apart: (30, 30) is index 0, (130, 30) is 1,
        // (230, 30) is 2 and (30, 130) is 3.
        makeGrid(QSize(300, 300), 4);
        grid->selection().setAllowsMultipleSelection(true);
        grid->setDragImages(testImages());
        // Stands in for the system's drag loop, which would wait for a real mouse. It returns at
        // once, so the flag has to be read inside it; by the time sendEvent returns it is already
        // cleared.
        grid->setDragRunner([this](std::unique_ptr<QMimeData> mime, const QImage& picture, JXGridView*) {
            ++drags;
            urls = mime->urls();
            flagDuringDrag = AppSettings::isSourceDraggingOut();
            pictureSize = picture.size();
            if (dropped) dropped(*mime);
        });
    }
    // Sends a press and two moves but no mouse-up, as the grid sees it in a real drag. The second
    // move is there to show that one press does not start a second drag.
    void dragFrom(QPointF point, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent down(QEvent::MouseButtonPress, point, grid->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                         modifiers);
        QCoreApplication::sendEvent(grid, &down);
        for (int step = 1; step <= 2; ++step) {
            const QPointF to = point + QPointF(step * 10, step * 10);
            // Qt reports a move with no button of its own and the held ones in the separate set,
            // so the left button appears only there.
            QMouseEvent move(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(grid, &move);
        }
    }
    int drags = 0;
    QList<QUrl> urls;
    bool flagDuringDrag = false;
    QSize pictureSize;
    // Left empty, it plays a drag that ends without a drop.
    std::function<void(const QMimeData&)> dropped;
};

TEST_F(GridDragOutTest, ThreeSelectedRecordsMakeOneDragAndTheEndNotice) {
    apptest::NotificationRecorder recorder({JXGridView::kDragOutEnded});
    press({30, 30});
    press({130, 30}, Qt::LeftButton, Qt::ControlModifier);
    press({30, 130}, Qt::LeftButton, Qt::ControlModifier);
    bool sawDrop = false;
    dropped = [&](const QMimeData& mime) { sawDrop = mime.urls().size() == 3; };
    // A plain press on an entry that is already selected keeps the other two selected, so all
    // three are dragged. The pressed entry 3 comes first, then 0 and 1 in grid order.
    dragFrom({30, 130});
    EXPECT_EQ(drags, 1) << "one drag per press, however far the pointer moves";
    ASSERT_EQ(urls.size(), 3);
    EXPECT_TRUE(urls[0].toLocalFile().endsWith("7-3.transition")) << "the entry the drag started on leads";
    EXPECT_TRUE(urls[1].toLocalFile().endsWith("4-0.txt"));
    EXPECT_TRUE(urls[2].toLocalFile().endsWith("5-1.filter"));
    EXPECT_TRUE(sawDrop);
    EXPECT_TRUE(flagDuringDrag) << "the flag is set from the drag's start";
    EXPECT_FALSE(AppSettings::isSourceDraggingOut()) << "cleared when the drag returns";
    ASSERT_EQ(recorder.count(JXGridView::kDragOutEnded), 1);
    // The types come in ascending order, although the drag itself was led by type 7.
    EXPECT_EQ(recorder.notifications()[0].userInfo.value(JXGridView::kDragPlaceholderTypes).toList(),
              (QVariantList{4, 5, 7}));
}

TEST_F(GridDragOutTest, ACancelledDragEndsTheSameWay) {
    apptest::NotificationRecorder recorder({JXGridView::kDragOutEnded});
    // Nothing was selected before, so the press itself selects the entry that is dragged.
    dragFrom({30, 130});  // index 3, the transition; the runner delivers no drop
    EXPECT_EQ(drags, 1);
    EXPECT_FALSE(AppSettings::isSourceDraggingOut());
    ASSERT_EQ(recorder.count(JXGridView::kDragOutEnded), 1);
    EXPECT_EQ(recorder.notifications()[0].userInfo.value(JXGridView::kDragPlaceholderTypes).toList(),
              (QVariantList{7}));
}

TEST_F(GridDragOutTest, WithNothingSelectedNoDragBeginsButTheFlagHoldsUntilMouseUp) {
    grid->selection().setAllowsMultipleSelection(false);
    press({30, 30});
    // The first press selected index 0; the second, with Control held, toggles it off, and the
    // moves then find nothing to drag.
    dragFrom({30, 30}, Qt::ControlModifier);  // the press deselects the item
    ASSERT_TRUE(grid->selection().empty());
    EXPECT_EQ(drags, 0);
    // The runner was never called, so its return could not clear the flag; that is left to the
    // mouse-up below.
    EXPECT_TRUE(AppSettings::isSourceDraggingOut());
    // (50, 50) is where the second move of dragFrom ended, 20 pixels on from the press.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                   Qt::NoButton, {});
    QCoreApplication::sendEvent(grid, &up);
    EXPECT_FALSE(AppSettings::isSourceDraggingOut());
}

// A real drag's loop takes the mouse-up, so the grid never hears it: each press must still start its own
// drag, led by the entry it pressed, however many entries stay selected.
TEST_F(GridDragOutTest, EachDragIsLedByThePressedEntryWithoutAMouseUpBetween) {
    grid->selectItemLastCount(4);  // everything selected, as after an import
    struct Step {
        QPointF at;
        const char* lead;
    };
    // The last step presses the first entry again, so a lead remembered from an earlier drag would
    // show up.
    const Step steps[] = {{{30, 30}, "4-0.txt"}, {{130, 30}, "5-1.filter"}, {{30, 130}, "7-3.transition"},
                          {{230, 30}, "4-2.txt"}, {{30, 30}, "4-0.txt"}};
    int expected = 0;
    for (const Step& step : steps) {
        dragFrom(step.at);  // press and move; no mouse-up reaches the grid
        ASSERT_EQ(drags, ++expected) << step.lead;
        ASSERT_EQ(urls.size(), 4) << "the whole selection";
        EXPECT_TRUE(urls[0].toLocalFile().endsWith(step.lead)) << urls[0].toLocalFile().toStdString();
    }
}

TEST_F(GridDragOutTest, ASelectionReachingPastTheShownViewsIsDraggedWhole) {
    source.models.clear();
    for (int i = 0; i < 30; ++i)
        source.models.push_back(std::shared_ptr<ZQResourceEntity>(
            librarytest::videoRecord(QStringLiteral("/media/clip %1.mp4").arg(i), QString::number(100 + i))));
    // The count is kept apart from the models, so both have to change before the reload.
    source.count = 30;
    grid->reloadData();
    drain();
    // Makes sure that the case is real: if all 30 had views, collecting the records from the views
    // would pass too.
    ASSERT_LT(grid->indexesForVisibleItems().size(), 30) << "most entries have no view";
    grid->selectItemLastCount(30);  // an import of 30 files selects them all
    dragFrom({130, 130});           // index 4
    ASSERT_EQ(drags, 1);
    ASSERT_EQ(urls.size(), 30);
    EXPECT_EQ(urls[0], QUrl::fromLocalFile("/media/clip 4.mp4"));
    for (int k = 1; k < 30; ++k) {
        // Index 4 leads, and the rest follow in order without it: k from 1 to 4 gives clips 0 to
        // 3, and from k = 5 on the two numbers agree.
        const int index = k <= 4 ? k - 1 : k;
        EXPECT_EQ(urls[k], QUrl::fromLocalFile(QStringLiteral("/media/clip %1.mp4").arg(index))) << k;
    }
    EXPECT_LE(int(grid->findChildren<JXGridViewItemBase*>().size()), 16)
        << "reading the unshown records leaves no views behind";
}

}  // namespace
