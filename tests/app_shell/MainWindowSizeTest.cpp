// The main window at its smallest and on a full-HD screen, in English and German: the window takes the
// size, the library side bar scrolls when its column does not fit and every library tab can then be
// reached with the wheel and a click; and in Chinese and Japanese the window's labels have every glyph.
// Each picture is saved in <build>/renders for review.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/controls/ZQSplitView.h"
#include "app/project/AppSettings.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QWheelEvent>

namespace {

using shelltest::ShellFixture;

class MainWindowSizeTest : public ShellFixture {
  protected:
    ZQMainWindow* openWindow(const QString& language) {
        ShellPanels::reset();  // the build's real panels, the preview on the engine's player among them
        AppSettings::setDefaultFrameRatio(0);
        EXPECT_TRUE(AppSettings::SetAppLanguage(language));
        makeDelegate().applicationDidFinishLaunching();
        ZQMainWindow* window = delegate->window();
        EXPECT_TRUE(window);
        return window;
    }
    static void save(QWidget* window, const QString& name) {
        QDir().mkpath(testsupport::renderDir());
        EXPECT_TRUE(window->grab().save(testsupport::renderDir() + QStringLiteral("/%1.png").arg(name)));
    }
};

// Notches of the wheel (towards the user for a negative count) at a point of the widget, delivered as
// the window system does: to the child under the point, passed up while no one takes it.
void turnWheel(QWidget* widget, QPoint at, int notches) {
    QWidget* target = widget->childAt(at) ? widget->childAt(at) : widget;
    const QPoint local = target->mapFrom(widget, at);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Whether the cell lies wholly inside the side bar's visible height.
bool wholeInBar(ZQSideBar* bar, QWidget* cell) {
    const QRect inBar(cell->mapTo(bar, QPoint(0, 0)), cell->size());
    return inBar.top() >= -2 && inBar.bottom() < bar->height();
}

// The characters of the text that the font (with the system's fall-backs) has no glyph for.
QString missingGlyphs(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    QString missing;
    for (char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && !metrics.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1);
    return missing;
}

TEST_F(MainWindowSizeTest, EveryLibraryTabIsReachableAtTheSmallestSizeAndOnAFullHdScreen) {
    struct Case {
        const char* language;
        QSize size;  // empty: the window's minimum
    };
    const Case cases[] = {
        {"en", QSize()}, {"de", QSize()}, {"en", QSize(1920, 1080)}, {"de", QSize(1920, 1080)}};
    for (const Case& c : cases) {
        ZQMainWindow* window = openWindow(QString::fromLatin1(c.language));
        ASSERT_TRUE(window);
        const QSize size = c.size.isEmpty() ? window->minimumSize() : c.size;
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(size.width()) + "x" +
                     std::to_string(size.height()));
        window->resize(size);
        advance(0.3);
        drain();
        EXPECT_EQ(window->size(), size) << "the window's views allow that size";
        save(window,
             QStringLiteral("main_window_%1_%2x%3").arg(c.language).arg(size.width()).arg(size.height()));
        // Every pane gets at least its own minimum: none is squeezed under what its controls need.
        for (QWidget* pane : {static_cast<QWidget*>(window->verSplitView()), window->trackBackgoundView(),
                              static_cast<QWidget*>(window->leftBackgoundview()),
                              static_cast<QWidget*>(window->preBgView())}) {
            EXPECT_GE(pane->width(), pane->minimumWidth()) << pane->objectName().toStdString();
            EXPECT_GE(pane->height(), pane->minimumHeight()) << pane->objectName().toStdString();
        }
        // Nor is any control of the library area, the timeline, the title bar or the menu bar (the preview's
        // controls are the preview's to size).
        QList<QWidget*> controls;
        for (QWidget* area :
             {static_cast<QWidget*>(window->leftBackgoundview()), window->trackBackgoundView(),
              static_cast<QWidget*>(window->titleBar()), static_cast<QWidget*>(window->mainMenu())})
            controls << area << area->findChildren<QWidget*>();
        for (QWidget* child : controls) {
            if (!child->isVisible() || child->isWindow()) continue;
            const QSize need = child->minimumSizeHint();
            if (need.isValid() && (child->width() < need.width() || child->height() < need.height()))
                ADD_FAILURE() << "squeezed: " << child->metaObject()->className() << " "
                              << child->objectName().toStdString() << " " << child->width() << "x"
                              << child->height() << " < " << need.width() << "x" << need.height();
        }

        ZQSideBar* bar = window->sideBar();
        ASSERT_EQ(bar->numberOfButtons(), 6);
        const bool fits = 6 * bar->buttonsHeight() - 2 <= bar->height();
        EXPECT_EQ(bar->scroller()->isVisible(), !fits);
        for (int row = 0; row < 6; ++row) {
            ZQSideBarButtonCell* cell = bar->buttonAtRow(row);
            SCOPED_TRACE(cell->text().toStdString());
            const QFontMetrics metrics(cell->font());
            EXPECT_LE(metrics.horizontalAdvance(cell->text()), cell->width()) << "the title fits its button";
            // Turn the wheel over the bar until the button is whole in view, then click it.
            for (int turns = 0; turns < 12 && !wholeInBar(bar, cell); ++turns) {
                const bool below = cell->mapTo(bar, QPoint(0, 0)).y() > 0;
                turnWheel(bar, QPoint(bar->width() / 2, bar->height() / 2), below ? -1 : 1);
            }
            ASSERT_TRUE(wholeInBar(bar, cell))
                << bar->scrollOffset() << " of " << bar->maximumScrollOffset() << " cell at "
                << cell->mapTo(bar, QPoint(0, 0)).y() << " bar " << bar->height();
            QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
            EXPECT_EQ(bar->selectedRow(), row);
            EXPECT_TRUE(window->libraryViews().at(row)->isVisible());
        }
        if (!fits) {
            // The last tab needed the bar scrolled, and the wheel brings the first back.
            EXPECT_EQ(bar->scrollOffset(), bar->maximumScrollOffset());
            EXPECT_GT(bar->maximumScrollOffset(), 0);
            for (int turns = 0; turns < 12; ++turns) turnWheel(bar, QPoint(10, 10), 1);
            EXPECT_EQ(bar->scrollOffset(), 0);
            EXPECT_EQ(bar->buttonAtRow(0)->mapTo(bar, QPoint(0, 0)).y(), -2);
        }
        save(window, QStringLiteral("main_window_%1_%2x%3_last_tab")
                         .arg(c.language)
                         .arg(size.width())
                         .arg(size.height()));
        closeAllWindows();
        delegate.reset();
    }
}

TEST_F(MainWindowSizeTest, ThePreviewControlBarIsWholeAtTheSmallestSize) {
    // The system's font as it comes, and a larger one (a desktop's larger text setting) under which the
    // bar needs more than the smallest window would leave the preview.
    const QFont systemFont = QApplication::font();
    struct Case {
        const char* language;
        double fontScale;
    };
    for (const Case& c : {Case{"en", 1.0}, Case{"de", 1.0}, Case{"en", 1.5}, Case{"de", 1.5}}) {
        const char* language = c.language;
        SCOPED_TRACE(std::string(language) + " font x" + std::to_string(c.fontScale));
        QFont font = systemFont;
        font.setPointSizeF(systemFont.pointSizeF() * c.fontScale);
        QApplication::setFont(font);
        ZQMainWindow* window = openWindow(QString::fromLatin1(language));
        ASSERT_TRUE(window);
        window->resize(window->minimumSize());
        advance(0.3);
        drain();
        ASSERT_EQ(window->size(), window->minimumSize());
        const QString name = QStringLiteral("%1_font%2").arg(language).arg(int(c.fontScale * 100));
        save(window, QStringLiteral("main_window_%1_smallest_preview").arg(name));
        QWidget* preview = window->preView();
        auto* bar = preview->findChild<QWidget*>(QStringLiteral("controlBar"));
        ASSERT_TRUE(bar);
        save(bar, QStringLiteral("preview_control_bar_%1_smallest").arg(name));
        EXPECT_GE(preview->width(), preview->minimumSizeHint().width()) << "the window keeps the preview's width";
        EXPECT_GE(bar->width(), bar->layout()->minimumSize().width()) << "the bar has what its row needs";
        const QRect inPreview(QPoint(0, 0), preview->size());
        for (QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible()) continue;
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << "not squeezed";
            EXPECT_TRUE(inPreview.contains(QRect(control->mapTo(preview, QPoint(0, 0)), control->size())))
                << "inside the preview";
        }
        auto* time = bar->findChild<QLabel*>(QStringLiteral("timeField"));
        ASSERT_TRUE(time && time->isVisible());
        EXPECT_GE(time->contentsRect().width(), QFontMetrics(time->font()).horizontalAdvance(time->text()))
            << "the whole time text shows: " << time->text().toStdString();
        closeAllWindows();
        delegate.reset();
    }
    QApplication::setFont(systemFont);
}

TEST_F(MainWindowSizeTest, DraggingTheSideBarScrollerReachesTheLastTab) {
    ZQMainWindow* window = openWindow(QStringLiteral("en"));
    ASSERT_TRUE(window);
    window->resize(window->minimumSize());
    advance(0.3);
    ZQSideBar* bar = window->sideBar();
    ZQScroller* scroller = bar->scroller();
    ASSERT_TRUE(scroller->isVisible()) << "at the smallest size the six buttons do not fit";
    const QRectF knob = scroller->knobRect();
    ASSERT_FALSE(knob.isEmpty());
    const QPoint from = knob.center().toPoint();
    QTest::mousePress(scroller, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(scroller, QPoint(from.x(), scroller->height() - 1));
    QTest::mouseRelease(scroller, Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), scroller->height() - 1));
    EXPECT_EQ(bar->scrollOffset(), bar->maximumScrollOffset());
    EXPECT_TRUE(wholeInBar(bar, bar->buttonAtRow(5)));
}

TEST_F(MainWindowSizeTest, ChineseAndJapaneseLabelsHaveEveryGlyph) {
    for (const char* language : {"zh", "tw", "ja"}) {
        SCOPED_TRACE(language);
        ZQMainWindow* window = openWindow(QString::fromLatin1(language));
        ASSERT_TRUE(window);
        advance(0.3);
        save(window, QStringLiteral("main_window_%1").arg(language));
        QStringList seen;
        for (int row = 0; row < window->sideBar()->numberOfButtons(); ++row) {
            ZQSideBarButtonCell* cell = window->sideBar()->buttonAtRow(row);
            EXPECT_EQ(missingGlyphs(cell->font(), cell->text()), QString()) << cell->text().toStdString();
            seen << cell->text();
        }
        EXPECT_EQ(missingGlyphs(window->titleBar()->font(), window->title()), QString());
        // The More menu's language list names every language in its own script.
        std::unique_ptr<ZQMenu> more(window->buildMoreMenu());
        ZQMenu* languages = nullptr;
        for (ZQMenuItem* item : more->items()) {
            EXPECT_EQ(missingGlyphs(more->itemFont(), item->title()), QString())
                << item->title().toStdString();
            if (item->title() == AppSettings::GetAppLang("languages")) languages = item->subMenu();
        }
        ASSERT_TRUE(languages);
        QStringList names;
        for (ZQMenuItem* item : languages->items()) {
            names << item->title();
            EXPECT_EQ(missingGlyphs(languages->itemFont(), item->title()), QString())
                << item->title().toStdString();
        }
        for (const char* name : {"中文简体", "中文繁體", "日本語"})
            EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << names.join(",").toStdString();
        EXPECT_EQ(seen.size(), 6);
        more.reset();  // before the windows go, which would take the menu along
        closeAllWindows();
        delegate.reset();
    }
}

TEST_F(MainWindowSizeTest, ChoosingALongerLanguageInTheMoreMenuWidensTheSideBar) {
    ZQMainWindow* window = openWindow(QStringLiteral("en"));
    ASSERT_TRUE(window);
    window->resize(window->minimumSize());
    advance(0.3);
    ZQSideBar* bar = window->sideBar();
    const int englishWidth = bar->width();

    // More, then Language, then "Deutsch", with the mouse.
    QTest::mouseClick(window->moreButton(), Qt::LeftButton);
    auto* more = qobject_cast<ZQMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(more);
    int languageRow = -1;
    for (int row = 0; row < more->items().size(); ++row)
        if (more->items()[row]->title() == AppSettings::GetAppLang("languages")) languageRow = row;
    ASSERT_GE(languageRow, 0);
    QTest::mouseMove(more, more->rowRect(languageRow).center());
    ZQMenu* languages = more->items()[languageRow]->subMenu();
    ASSERT_TRUE(languages && languages->isVisible());
    int germanRow = -1;
    for (int row = 0; row < languages->items().size(); ++row)
        if (languages->items()[row]->title() == "Deutsch") germanRow = row;
    ASSERT_GE(germanRow, 0);
    QTest::mouseMove(languages, languages->rowRect(germanRow).center());
    QTest::mouseClick(languages, Qt::LeftButton, Qt::NoModifier, languages->rowRect(germanRow).center());
    drain();
    ASSERT_EQ(AppSettings::AppLanguage(), "de");

    EXPECT_GT(bar->width(), englishWidth);
    for (int row = 0; row < bar->numberOfButtons(); ++row) {
        ZQSideBarButtonCell* cell = bar->buttonAtRow(row);
        EXPECT_LE(QFontMetrics(cell->font()).horizontalAdvance(cell->text()), cell->width())
            << cell->text().toStdString();
    }
    EXPECT_GE(window->leftBackgoundview()->width(), window->leftBackgoundview()->minimumWidth());
    save(window, QStringLiteral("main_window_switched_to_de"));
}

}  // namespace
