// The text panel as a user drives it in the real main window: the text typed into the preview's text box
// right before OK is kept and right before Cancel is dropped; Cancel puts back the motions chosen for the
// texts and the picture; the colour button lists the eleven named colours, and a pick colours the text
// and what the player shows of it; typing in the preview's text box and moving it mark the project
// changed, a click alone does not; bold and italic show in the text box as in the film, and an italic
// text is drawn italic again once its project is saved and opened; the style controls show the style of
// the text box clicked last, and change that text; the panel's "More" buttons show their word whole in
// every language.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableCellView.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQMotionImageView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/preview/ZQAVEditDragView.h"
#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVTextEditDragView.h"
#include "app/preview/ZQTextFieldEdit.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "tests/frameworks/WidgetEvents.h"
#include "tests/support/ScriptedFileChooser.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using editwindow::EditWindowFixture;

class TextPanelWindowTest : public EditWindowFixture {
  protected:
    void SetUp() override {
        EditWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        title = std::dynamic_pointer_cast<ZQAVRichTextItem>(addTemplate(ZQTrackTypeText, 0));
        ASSERT_TRUE(title);
        ASSERT_FALSE(title->textArray().isEmpty());
    }
    ZQWordEditView* openTextPanel() {
        auto* panel = qobject_cast<ZQWordEditView*>(openEditPanel(title, ShellPanels::kWord));
        EXPECT_TRUE(panel);
        return panel;
    }
    ZQAVPlayerWrapperView* editLayer() const { return preview()->playBgView(); }
    ZQAVTextEditDragView* firstTextBox() const {
        for (ZQBasicDragView* view : editLayer()->dragViews())
            if (auto* text = qobject_cast<ZQAVTextEditDragView*>(view)) return text;
        return nullptr;
    }
    ZQAVEditDragView* pictureBox() const {
        for (ZQBasicDragView* view : editLayer()->dragViews())
            if (auto* picture = qobject_cast<ZQAVEditDragView*>(view)) return picture;
        return nullptr;
    }
    // A click on a box of the preview, where it lies on the screen.
    void clickBox(ZQBasicDragView* box) {
        ASSERT_TRUE(box);
        ZQAVPreScrollView* surface = preview()->preScrollView();
        const QPoint at = surface->mapFromScene(box->mapToScene(box->boundingRect().center()));
        clickAt(surface->viewport(), at);
    }
    // Types at the end of the text box's text, as keys pressed on the preview.
    void typeInto(ZQAVTextEditDragView* box, const QString& text) {
        ASSERT_TRUE(box);
        ASSERT_NO_FATAL_FAILURE(clickBox(box));
        ASSERT_TRUE(box->textFild()->isEditing()) << "the click puts the caret in the box";
        QTest::keyClick(preview()->preScrollView()->viewport(), Qt::Key_End);
        QTest::keyClicks(preview()->preScrollView()->viewport(), text);
    }
    // Chooses the picker's cell at `index` with a click on its picture.
    static void chooseMotion(ZQWordEditView* panel, int index) {
        ZQMotionEditView* picker = panel->motionEditView();
        ASSERT_GT(picker->cells().size(), index);
        ZQMotionCollectionViewItem* cell = picker->cells()[index];
        picker->scrollView()->ensureWidgetVisible(cell);
        clickOn(cell->icon());
    }

    // "Save as..." from the File menu into the case's folder: the project is then unchanged.
    void saveAs(const QString& name) {
        chooser().scriptAnswer({path(name)});
        window()->mainMenu()->saveOhterFileItem()->trigger();
        drain();
        ASSERT_EQ(manager().currentFileName(), path(name));
        ASSERT_FALSE(manager().projectChange()) << "saved";
    }
    // The first text template of the project's text track; null when none.
    std::shared_ptr<ZQAVRichTextItem> projectTitle() const {
        for (const auto& track : manager().tracklists()) {
            if (track->trackType() != ZQTrackTypeText) continue;
            for (const auto& item : track->trackItems())
                if (auto rich = std::dynamic_pointer_cast<ZQAVRichTextItem>(item)) return rich;
        }
        return nullptr;
    }

    std::shared_ptr<ZQAVRichTextItem> title;
};

// Pixels where one picture is near white and the other is not (the letters' difference).
int lettersDiffer(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.scaled(a.size()).convertToFormat(QImage::Format_RGB32);
    auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) count += white(x.pixel(col, row)) != white(y.pixel(col, row));
    return count;
}

TEST_F(TextPanelWindowTest, TextTypedJustBeforeOkIsKeptAndJustBeforeCancelIsDropped) {
    struct Case {
        const char* button;
        bool kept;
    };
    for (const Case& c : {Case{"sureBtn", true}, Case{"cancelBtn", false}}) {
        SCOPED_TRACE(c.button);
        ZQWordEditView* panel = openTextPanel();
        ASSERT_TRUE(panel);
        const auto layer = title->textArray().first();
        const QString before = layer->text();
        ASSERT_NO_FATAL_FAILURE(typeInto(firstTextBox(), QStringLiteral("xyz")));
        EXPECT_EQ(layer->text(), before) << "the write is still due";
        // No time passes between the last key and the button.
        clickOn(child<QWidget>(panel, c.button));
        EXPECT_EQ(layer->text(), c.kept ? before + QStringLiteral("xyz") : before);
        advance(0.5);
        drain();
        EXPECT_EQ(layer->text(), c.kept ? before + QStringLiteral("xyz") : before) << "nothing lands later";
        EXPECT_FALSE(firstTextBox()) << "the edit has ended";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TextPanelWindowTest, CancelPutsBackTheMotionsOfTheTextsAndOfThePicture) {
    // A template with a picture behind its texts.
    title = std::dynamic_pointer_cast<ZQAVRichTextItem>(addTemplate(ZQTrackTypeText, 4));
    ASSERT_TRUE(title);
    ZQWordEditView* panel = openTextPanel();
    ASSERT_TRUE(panel);
    const auto text = title->textArray().first();
    const auto picture = title->photoLayer();
    ASSERT_TRUE(picture) << "the template has a picture";
    const int64_t textMotion = text->animationType(), pictureMotion = picture->animationType();

    // The first text is active: the motion goes to it.
    ASSERT_NO_FATAL_FAILURE(chooseMotion(panel, 2));
    EXPECT_NE(text->animationType(), textMotion) << "the choice sets the text's motion";
    // A click on the picture in the preview makes it the active layer.
    ASSERT_NO_FATAL_FAILURE(clickBox(pictureBox()));
    ASSERT_EQ(panel->subEditItem(), std::shared_ptr<ZQAVBaseStackItem>(picture));
    ASSERT_NO_FATAL_FAILURE(chooseMotion(panel, 3));
    EXPECT_NE(picture->animationType(), pictureMotion);

    clickOn(child<QWidget>(panel, "cancelBtn"));
    EXPECT_EQ(text->animationType(), textMotion) << "the text's motion is put back";
    EXPECT_EQ(picture->animationType(), pictureMotion) << "the picture's motion is put back";
}

TEST_F(TextPanelWindowTest, TheColourListOffersElevenNamedColoursAndAPickColoursTheText) {
    ZQWordEditView* panel = openTextPanel();
    ASSERT_TRUE(panel);
    const auto text = title->textArray().first();
    clickOn(child<QWidget>(panel, "colorBtn"));
    ZQMenuTableView* list = panel->colorListView();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }, 5)) << "the button opens the list";
    const QList<QColor> named{Qt::white, Qt::blue,    Qt::yellow,   Qt::red,      Qt::black,    Qt::gray,
                              Qt::green, Qt::cyan,    Qt::magenta,  Qt::darkGray, Qt::lightGray};
    EXPECT_EQ(list->height(), 300);
    ASSERT_EQ(list->numberOfRows(), named.size());
    // Each row shows its colour on the screen.
    const QImage shown = list->grab().toImage();
    shown.save(QDir(testsupport::renderDir()).filePath(QStringLiteral("text_panel_colour_list.png")));
    for (int row = 0; row < named.size(); ++row) {
        SCOPED_TRACE(row);
        ZQMenuTableCellView* cell = list->cellAt(row);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->isVisibleTo(list));
        const QRect inList(cell->mapTo(list, QPoint(0, 0)), cell->size());
        if (!shown.rect().contains(inList.center())) continue;  // below the fold: scrolled to when picked
        const QColor seen = shown.pixelColor(inList.center());
        EXPECT_LE(std::abs(seen.red() - named[row].red()) + std::abs(seen.green() - named[row].green()) +
                      std::abs(seen.blue() - named[row].blue()),
                  12)
            << seen.name().toStdString() << " for " << named[row].name().toStdString();
    }
    // Red, picked with the mouse.
    clickOn(list->cellAt(3));
    EXPECT_EQ(text->color(), QColor(Qt::red));
    EXPECT_FALSE(list->isVisible()) << "a pick closes the list";
    EXPECT_EQ(child<ZQColorView>(panel, "subColorView")->color(), QColor(Qt::red)) << "the button shows the pick";
}

TEST_F(TextPanelWindowTest, TypingInThePreviewsTextBoxOrMovingItMarksTheProjectChangedAndAClickAloneDoesNot) {
    struct Case {
        const char* what;
        std::function<void(ZQAVTextEditDragView*)> act;
        bool changed;
    };
    const QList<Case> cases{
        {"a click in the box", [this](ZQAVTextEditDragView* box) { clickBox(box); }, false},
        {"text typed in the box", [this](ZQAVTextEditDragView* box) { typeInto(box, QStringLiteral("xyz")); }, true},
        {"the box dragged",
         [this](ZQAVTextEditDragView* box) {
             ASSERT_TRUE(box);
             ZQAVPreScrollView* surface = preview()->preScrollView();
             // Taken by its margin: the text field inside it takes presses on the letters for the caret.
             const QPointF margin(2, box->boundingRect().center().y());
             const QPointF from = surface->mapFromScene(box->mapToScene(margin));
             events::press(surface->viewport(), from);
             events::drag(surface->viewport(), from + QPointF(10, 6));
             events::drag(surface->viewport(), from + QPointF(30, 20));
             events::release(surface->viewport(), from + QPointF(30, 20));
         },
         true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(saveAs(QStringLiteral("Boxes%1.ve").arg(++round)));
        ZQWordEditView* panel = openTextPanel();
        ASSERT_TRUE(panel);
        EXPECT_FALSE(manager().projectChange()) << "opening the panel changes nothing";
        const auto layer = title->textArray().first();
        const QString text = layer->text();
        const QRectF frame = layer->frame();
        ASSERT_NO_FATAL_FAILURE(c.act(firstTextBox()));
        advance(0.5);
        drain();
        EXPECT_EQ(layer->text() != text || layer->frame() != frame, c.changed) << "what the box did to the text";
        EXPECT_EQ(manager().projectChange(), c.changed);
        clickOn(child<QWidget>(panel, "sureBtn"));
        drain();
        EXPECT_EQ(manager().projectChange(), c.changed) << "OK keeps it so";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TextPanelWindowTest, BoldAndItalicShowInTheTextBoxAndAnItalicTextIsItalicAgainOnceSavedAndOpened) {
    ASSERT_TRUE(addMedia(ZQTrackTypeVideo, testsupport::fixture(QStringLiteral("clip_av.mp4"))));
    constexpr double kAt = 0.75;
    ZQWordEditView* panel = openTextPanel();
    ASSERT_TRUE(panel);
    clickOn(child<QWidget>(panel, "boldBtn"));
    settle();
    const QImage upright = frameAt(kAt);
    ASSERT_FALSE(upright.isNull());
    clickOn(child<QWidget>(panel, "italicBtn"));
    settle();

    // The text box over the preview shows the text slanted and outlined, as the film draws it.
    ZQAVTextEditDragView* box = firstTextBox();
    ASSERT_TRUE(box);
    QTextCursor cursor(box->textFild()->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_TRUE(cursor.charFormat().font().italic()) << "the box's letters are italic";
    EXPECT_NE(cursor.charFormat().textOutline().style(), Qt::NoPen) << "the box's letters are bold";
    QImage boxPicture = preview()->preScrollView()->viewport()->grab().toImage();
    boxPicture.save(QDir(testsupport::renderDir()).filePath(QStringLiteral("text_box_bold_italic.png")));

    clickOn(child<QWidget>(panel, "sureBtn"));
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    const QImage italic = frameAt(kAt);
    ASSERT_FALSE(italic.isNull());
    const int slant = lettersDiffer(upright, italic);
    ASSERT_GT(slant, 100) << "italic letters differ from upright ones";

    ASSERT_NO_FATAL_FAILURE(saveAs(QStringLiteral("Styled.ve")));
    manager().openNewProjectWithRatioType(0);
    settle();
    chooser().scriptAnswer({path(QStringLiteral("Styled.ve"))});
    window()->mainMenu()->openFileItem()->trigger();
    drain();
    ASSERT_EQ(manager().currentFileName(), path(QStringLiteral("Styled.ve")));
    settle();
    const auto reopened = projectTitle();
    ASSERT_TRUE(reopened);
    const auto text = reopened->textArray().first();
    EXPECT_TRUE(text->isItalicFont());
    EXPECT_TRUE(text->isBoldFont());
    EXPECT_GT(text->font().matrix().m21(), 0.3) << "the face is slanted again";
    const QImage again = frameAt(kAt);
    ASSERT_FALSE(again.isNull());
    EXPECT_LT(lettersDiffer(italic, again), slant / 4) << "the opened project draws the text as it was saved";
}

// A template of two texts of different styles: a click on a text's box in the preview makes the panel
// show that text's own font, size, colour, bold, italic and underline, and the bold button then changes
// that text, showing the state it gave it.
TEST_F(TextPanelWindowTest, TheStyleControlsShowTheTextWhoseBoxWasClicked) {
    auto headline = std::dynamic_pointer_cast<ZQAVRichTextItem>(addTemplate(ZQTrackTypeText, 2));
    ASSERT_TRUE(headline);
    ASSERT_GE(headline->textArray().size(), 2);
    const auto top = headline->textArray()[0], bottom = headline->textArray()[1];
    top->setIsBoldFont(true);
    top->setIsItalicFont(true);
    top->setFontSize(48);
    top->setColor(Qt::yellow);
    bottom->setHaveUnderLine(true);
    bottom->setFontSize(22);
    bottom->setColor(Qt::cyan);
    title = headline;
    ZQWordEditView* panel = openTextPanel();
    ASSERT_TRUE(panel);
    auto boxOf = [&](const std::shared_ptr<ZQAVTextLayerItem>& text) -> ZQAVTextEditDragView* {
        for (ZQBasicDragView* view : editLayer()->dragViews())
            if (auto* box = qobject_cast<ZQAVTextEditDragView*>(view); box && box->stackItem() == text) return box;
        return nullptr;
    };
    auto on = [&](const char* name) { return child<ZQHoverButton2>(panel, name)->selected(); };
    auto expectShows = [&](const std::shared_ptr<ZQAVTextLayerItem>& text) {
        EXPECT_EQ(on("boldBtn"), text->isBoldFont());
        EXPECT_EQ(on("italicBtn"), text->isItalicFont());
        EXPECT_EQ(on("underlineBtn"), text->haveUnderLine());
        EXPECT_EQ(child<ZQColorView>(panel, "subColorView")->color(), text->color());
        EXPECT_EQ(child<ZQComboBox>(panel, "sizeBtn")->title(), QString::number(int(text->fontSize())));
        EXPECT_EQ(child<ZQComboBox>(panel, "fontsBtn")->title(), text->fontName());
    };
    {
        SCOPED_TRACE("opened on the first text");
        expectShows(top);
    }
    ASSERT_NO_FATAL_FAILURE(clickBox(boxOf(bottom)));
    settle();
    ASSERT_EQ(panel->subEditItem(), bottom);
    {
        SCOPED_TRACE("the second text's box clicked");
        expectShows(bottom);
    }
    clickOn(child<QWidget>(panel, "boldBtn"));
    settle();
    EXPECT_TRUE(bottom->isBoldFont()) << "the button made the clicked text bold";
    EXPECT_TRUE(on("boldBtn"));
    EXPECT_TRUE(top->isBoldFont()) << "the other text is left as it was";
    ASSERT_NO_FATAL_FAILURE(clickBox(boxOf(top)));
    settle();
    {
        SCOPED_TRACE("back on the first text's box");
        expectShows(top);
    }
    clickOn(child<QWidget>(panel, "italicBtn"));
    settle();
    EXPECT_FALSE(top->isItalicFont()) << "italic, shown on, turns off";
    EXPECT_FALSE(bottom->isItalicFont());
}

// The two "More" buttons, for the font and for the colour, in every language: each as wide as its word,
// clear of the size list and the colour button beside it, inside the panel.
TEST_F(TextPanelWindowTest, TheMoreButtonsShowTheirWordWholeInEveryLanguage) {
    ZQWordEditView* panel = openTextPanel();
    ASSERT_TRUE(panel);
    for (const QString language : {"cs", "da", "de", "el", "en", "es", "fi", "fr", "hu", "it", "ja", "nl", "no",
                                    "pl", "pt", "sv", "tr", "tw", "zh"}) {
        SCOPED_TRACE(language.toStdString());
        AppSettings::SetAppLanguage(language);
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
        settle();
        const std::pair<const char*, const char*> rows[] = {{"sizeMoreBtn", "sizeBtn"}, {"colorMoreBtn", "colorBtn"}};
        for (const auto& [moreName, besideName] : rows) {
            SCOPED_TRACE(moreName);
            auto* more = child<ZQHoverButton>(panel, moreName);
            auto* beside = child<QWidget>(panel, besideName);
            ASSERT_TRUE(more && beside);
            ASSERT_TRUE(more->isVisible());
            EXPECT_EQ(more->title(), AppSettings::GetAppLang(QStringLiteral("app_more")));
            EXPECT_LE(more->fontMetrics().horizontalAdvance(more->title()), more->contentsRect().width())
                << "the word fits its button";
            EXPECT_LT(beside->geometry().right(), more->geometry().left()) << "clear of the control beside it";
            EXPECT_LE(more->geometry().right(), panel->width()) << "inside the panel";
        }
    }
}

}  // namespace
