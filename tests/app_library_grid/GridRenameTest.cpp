// Renaming a media record in its grid item, with the library store on a temporary file: only the item
// whose rename is open commits it, whoever ends the editing.
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/grid/JXGridViewItem.h"
#include "platform/core/NotificationCenter.h"
#include "tests/app_library_grid/GridTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Checks when the text typed into a grid item reaches the library store and the record in memory.
// Each test makes a video record, stores it, binds it to an item and draws that item once, so its
// field holds the title. Posting the end-of-editing notification then stands for editing that
// ended somewhere else. The tests compare the stored row and the record separately, since a rename
// has to change both or neither.
class GridRenameTest : public librarytest::LibraryFixture {
  protected:
    std::shared_ptr<ZQResourceEntity> stored(const QString& path, const QString& fid) {
        auto record = librarytest::videoRecord(path, fid);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns one.
        EXPECT_TRUE(ZQDatabaseUtil::instance().insertResource(record));
        return record;
    }
    std::unique_ptr<JXGridViewItem> itemFor(const std::shared_ptr<ZQResourceEntity>& record) {
        std::unique_ptr<JXGridViewItem> item(
            JXGridViewItem::create(JXGridViewItemLayout::defaultLayout(), QStringLiteral("JXGridViewItem")));
        item->resize(120, 120);
        item->setModel(record);
        item->setItemTitle(record->fileName());
        item->grab();  // draws: the field shows the title
        return item;
    }
    QString storedName(const QString& path) {
        // Reads the row back by path, which a rename leaves as it is. A missing row gives an empty
        // string, so it fails the comparison instead of crashing.
        auto record = ZQDatabaseUtil::instance().getImageEntityWithFilePath(path);
        return record ? record->fileName() : QString();
    }
    static void endEditingElsewhere() {
        core::NotificationCenter::defaultCenter().post(JXGridViewItem::kControlTextDidEndEditing);
    }
};

TEST_F(GridRenameTest, TheOpenRenameIsCommittedWhenEditingEndsAnywhere) {
    auto record = stored("/media/a.mp4", "1");
    auto item = itemFor(record);
    item->setEditable(true);
    item->itemTextField()->setText("Holiday");
    endEditingElsewhere();
    EXPECT_EQ(storedName("/media/a.mp4"), "Holiday");
    EXPECT_EQ(record->fileName(), "Holiday");
    EXPECT_FALSE(item->editable());
    EXPECT_TRUE(item->itemTextField()->isReadOnly());
}

TEST_F(GridRenameTest, AnItemWithoutAnOpenRenameNeverRenamesItsRecord) {
    auto first = stored("/media/a.mp4", "1");
    auto second = stored("/media/b.mp4", "2");
    auto item = itemFor(first);
    // A reused item still showing the old title while it already carries another record.
    item->setModel(second);
    // The field still says a.mp4 while the model is b.mp4. If the open rename were not required,
    // this would store the name a.mp4 for the second record.
    endEditingElsewhere();
    EXPECT_EQ(storedName("/media/b.mp4"), "b.mp4");
    EXPECT_EQ(second->fileName(), "b.mp4");
}

TEST_F(GridRenameTest, AnEmptyNameChangesNeitherTheRowNorTheRecord) {
    auto record = stored("/media/a.mp4", "1");
    auto item = itemFor(record);
    item->setEditable(true);
    item->itemTextField()->setText("");
    endEditingElsewhere();
    EXPECT_EQ(storedName("/media/a.mp4"), "a.mp4");
    EXPECT_EQ(record->fileName(), "a.mp4");
    EXPECT_TRUE(item->itemTitle().isEmpty()) << "the item shows the empty title until configured again";
}

TEST_F(GridRenameTest, ARenameOnATemplateItemDoesNothing) {
    auto item = itemFor(stored("/media/a.mp4", "1"));
    item->setModel(std::shared_ptr<ZQMaterialEntity>());
    item->setEditable(true);
    endEditingElsewhere();
    // The rename staying open shows that the notification was passed over before any commit or
    // closing step.
    EXPECT_TRUE(item->editable()) << "templates have no rename";
}

}  // namespace
