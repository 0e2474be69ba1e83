// Every control of every edit panel, set through its own widget in the real main window, reaches the film:
// each row changes one control on a fresh project and finds its effect in the player's frame and in a
// short exported file (a small size, a film of a second and a half, colour probes; the sound's level for
// volume and fades; the length for speed). Each row starts from a project just saved through the menu, and
// the change marks it changed again, so a quit or an open asks to save it.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "IntegrationSupport.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableCellView.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQMotionImageView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/editing/ZQdraDEditView.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "tests/frameworks/WidgetEvents.h"
#include "tests/support/ScriptedFileChooser.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QScrollArea>

#include <cmath>

namespace {

using editwindow::EditWindowFixture;
using Item = std::shared_ptr<ZQAVBaseItem>;

// The length of the quadrants clip. The speed row derives its expected 0.75 s from it, so it must
// change along with the media file.
constexpr double kClipSeconds = 1.5;
// The clip's four quadrants (top-down): red, blue / yellow, green.
const QColor kRed(200, 40, 40), kBlue(40, 40, 200), kYellow(200, 200, 40), kGreen(40, 200, 40);

// The mean colour of a 7 x 7 patch at a fraction of the picture (top-down).
QColor at(const QImage& image, double fx, double fy) {
    // Fractions run from 0 at the first pixel to 1 at the last: on a 320-pixel width, 0.25 gives
    // int(79.75) = 79 and a patch from 76 to 82. Near an edge the patch is clipped to the picture,
    // so fewer pixels are averaged.
    const QPoint centre(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    return e2e::meanColour(image, QRect(centre - QPoint(3, 3), QSize(7, 7)).intersected(image.rect()));
}
// The largest difference in any one channel, not a sum. Any two of the four quadrant colours are
// 160 apart, which leaves the tolerances of 30 to 60 used below well clear of a mix-up.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}
// Zero for a pure grey and 160 for the clip's red, so it falls as colour is drained away.
int spread(const QColor& c) {
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
}
// Rec. 709 weights on the stored channel values. The clip's blue comes to about 51.6, because
// green weighs most and blue least.
double luma(const QColor& c) { return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue(); }
// Pixels near `colour` in the whole picture.
int near(const QImage& image, const QColor& colour, int tolerance = 60) {
    return e2e::countNear(image, colour, tolerance);
}
// Pixels whose nearness to `colour` differs between two pictures of one size.
int maskDifference(const QImage& a, const QImage& b, const QColor& colour) {
    // The second picture is brought to the first one's size so that pixels can be compared by
    // position.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.scaled(a.size()).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    // A pixel counts when it is near the colour in exactly one of the pictures. Letters that move
    // or change shape without gaining area are therefore still noticed, which a plain count of
    // coloured pixels would miss.
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            count += (distance(x.pixelColor(col, row), colour) < 60) != (distance(y.pixelColor(col, row), colour) < 60);
    return count;
}

class EveryControlWindowTest : public EditWindowFixture {
  protected:
    void SetUp() override {
        EditWindowFixture::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before going on with a half-made window.
        if (HasFatalFailure()) return;
        // 1.5 s of 320x180 in four flat quadrants with a 440 Hz tone (made with the media fixtures).
        clipFile = testsupport::fixture(QStringLiteral("controls/quadrants.mp4"));
        ASSERT_TRUE(QFile::exists(clipFile));
    }

  public:  // the rows reach these through the fixture
    // Drags the slider's knob to `fraction` of its width.
    static void dragAlong(ZQSlider* slider, double fraction) {
        ASSERT_TRUE(slider);
        // The inherited helper drags to values, so the fraction is first turned into the value at
        // that point. Fraction 0.0 asks for the value at the left end and 1.0 for the one at the
        // right end, whatever range the slider has.
        dragSlider(slider, slider->valueForPoint(QPointF(slider->width() * fraction, slider->height() / 2.0)));
    }
    // Opens the video panel of the clip, runs `change` on it and keeps it with OK.
    void onVideoPanel(const Item& item, const std::function<void(QWidget*)>& change) {
        QWidget* panel = openEditPanel(item, ShellPanels::kVideo);
        ASSERT_TRUE(panel);
        // A failed ASSERT inside `change` leaves only that callable. This wrapper passes the
        // failure on, so OK is not clicked after a change that was not completed.
        ASSERT_NO_FATAL_FAILURE(change(panel));
        clickOn(child<QWidget>(panel, "sureBtn"));
    }
    // The text panel of the template: `change` on it, then OK.
    void onTextPanel(const std::function<void(ZQWordEditView*)>& change) {
        // The cast gives null both when no panel opened and when it is of another type; the
        // assertion below covers the two cases.
        auto* panel = qobject_cast<ZQWordEditView*>(openEditPanel(title, ShellPanels::kWord));
        ASSERT_TRUE(panel);
        ASSERT_NO_FATAL_FAILURE(change(panel));
        clickOn(child<QWidget>(panel, "sureBtn"));
    }
    // A preset of a picker chosen with a click on its picture.
    static void choosePreset(ZQMotionEditView* picker, int index) {
        ASSERT_TRUE(picker);
        // Guards the indexing below: choosing preset 1 needs at least two cells.
        ASSERT_GT(picker->cells().size(), index);
        // A cell scrolled out of sight cannot take a real click through the window, so it is
        // brought into view first.
        picker->scrollView()->ensureWidgetVisible(picker->cells()[index]);
        clickOn(picker->cells()[index]->icon());
    }
    // A row of a drop-down box's list chosen with the mouse: the first whose text `pick` accepts.
    void chooseFromBox(ZQComboBox* box, const std::function<bool(const QString&)>& pick) {
        // Opens the list, waits until it is visible, then clicks the first accepted row. Since the
        // ASSERTs and FAIL here return from this function only, callers see a failure through the
        // no-fatal-failure wrappers around their change.
        ASSERT_TRUE(box);
        clickOn(box);
        ZQMenuTableView* list = box->menuView();
        ASSERT_TRUE(list && waitFor([&] { return list->isVisible(); }, 5)) << "the box opens its list";
        for (int row = 0; row < list->numberOfRows(); ++row) {
            if (!pick(list->textList().value(row))) continue;
            ZQMenuTableCellView* cell = list->cellAt(row);
            list->tableView()->ensureWidgetVisible(cell);
            clickOn(cell);
            return;
        }
        // Reached only when no row was accepted, so a list lacking the wanted entry fails the case
        // instead of leaving the control unchanged.
        FAIL() << "no row to choose";
    }

    QString clipFile;
    // Set anew by the loop for each row before `act` runs. `pip` holds whichever item lies above
    // the clip, a video or a picture layer, and is null in rows that have neither.
    Item clip, pip;
    std::shared_ptr<ZQAVRichTextItem> title;
};

// One control's case. `act` makes the change through the widgets; `picture` then runs twice, first
// on the player's frame and again on the exported one, so its checks must hold at both sizes and
// allow for the loss of encoding. That is why they use fractions of the picture and tolerances
// instead of exact pixels.
struct Row {
    const char* control;
    // What else lies on the timeline besides the clip.
    enum Extra { none, pictureInPicture, pictureLayer, text } extra;
    // The frame before the change is taken at this time even when `picture` is empty, so it has to
    // lie inside the 1.5 s film.
    double at;  // the time probed
    std::function<void(EveryControlWindowTest&)> act;
    // Compares the film before and after (player's frames, then the export's frames); may be empty.
    std::function<void(const QImage& before, const QImage& after)> picture;
    // Checks the export itself (sound, length); may be empty.
    std::function<void(const QString& film)> film = {};
};

// The table is built first and the loop below runs it in one window. A failed EXPECT lets the
// remaining rows run, whereas a fatal failure in a row ends the whole test.
TEST_F(EveryControlWindowTest, EachControlThroughItsWidgetShowsInThePlayersFrameAndTheExport) {
    using T = EveryControlWindowTest;
    // The returned callable outlives this call, so it copies the name and fraction. The inner one
    // runs at once inside `onVideoPanel` and can capture by reference.
    auto videoSlider = [](const char* name, double fraction) {
        return [name, fraction](T& t) {
            t.onVideoPanel(t.clip, [&](QWidget* p) { dragAlong(child<ZQSlider>(p, name), fraction); });
        };
    };
    auto videoButton = [](const char* name) {
        return [name](T& t) { t.onVideoPanel(t.clip, [&](QWidget* p) { clickOn(child<QWidget>(p, name)); }); };
    };
    // The sound controls are on the panel's second tab, so the tab is clicked before the slider is
    // dragged.
    auto soundSlider = [](const char* name, double fraction) {
        return [name, fraction](T& t) {
            t.onVideoPanel(t.clip, [&](QWidget* p) {
                clickOn(child<QWidget>(p, "audioEditBtn"));
                dragAlong(child<ZQSlider>(p, name), fraction);
            });
        };
    };
    auto sound = [](const QString& film) { return e2e::monoSamples(film); };
    const QList<Row> rows{
        {"rotation", Row::none, 0.75, videoButton("rotateRightBtn"),
         [](const QImage& before, const QImage& after) {
             // The check asks only that red has left this spot. Another quadrant there would be
             // 160 away and black 200, both well over 60.
             EXPECT_GT(distance(at(after, 0.3, 0.25), at(before, 0.3, 0.25)), 60) << "the red corner turns away";
         }},
        {"horizontal flip", Row::none, 0.75, videoButton("mirroHBtn"),
         [](const QImage& before, const QImage& after) {
             // The top left must become blue. A half turn would bring green there instead, so the
             // check tells a flip from a rotation.
             EXPECT_LT(distance(at(after, 0.25, 0.25), at(before, 0.75, 0.25)), 30) << "left and right swap";
             EXPECT_LT(distance(at(after, 0.75, 0.75), at(before, 0.25, 0.75)), 30);
         }},
        {"vertical flip", Row::none, 0.75, videoButton("mirrorVBtn"),
         [](const QImage& before, const QImage& after) {
             // Here the top left must become yellow, while a horizontal flip would bring blue and
             // a half turn green.
             EXPECT_LT(distance(at(after, 0.25, 0.25), at(before, 0.25, 0.75)), 30) << "top and bottom swap";
             EXPECT_LT(distance(at(after, 0.75, 0.75), at(before, 0.75, 0.25)), 30);
         }},
        {"contrast", Row::none, 0.75, videoSlider("contrastSlider", 0.95),
         [](const QImage& before, const QImage& after) {
             // Red is about 200 in the red quadrant and 40 in the blue one, a gap of 160, which
             // must grow past 180.
             EXPECT_GT(at(after, 0.25, 0.25).red() - at(after, 0.75, 0.25).red(),
                       at(before, 0.25, 0.25).red() - at(before, 0.75, 0.25).red() + 20)
                 << "light and dark move apart";
         }},
        {"saturation", Row::none, 0.75, videoSlider("saturationSlider", 0.0),
         [](const QImage& before, const QImage& after) {
             // The clip's red starts with a spread of about 160, so it has to fall below about 80.
             EXPECT_LT(spread(at(after, 0.25, 0.25)), spread(at(before, 0.25, 0.25)) - 80) << "the red turns grey";
         }},
        {"brightness", Row::none, 0.75, videoSlider("brightnessSlider", 0.9),
         [](const QImage& before, const QImage& after) {
             // Blue is the darkest quadrant by this measure and has room to rise: from about 51.6
             // it must pass about 76.6.
             EXPECT_GT(luma(at(after, 0.75, 0.25)), luma(at(before, 0.75, 0.25)) + 25) << "the blue lightens";
         }},
        {"hue", Row::none, 0.75, videoSlider("hueSlider", 0.8),
         [](const QImage& before, const QImage& after) {
             const int from = at(before, 0.25, 0.25).hslHue(), to = at(after, 0.25, 0.25).hslHue();
             // Hue is an angle, so the shorter way round is taken: 350 and 10 differ by 340
             // directly, but by 20 across zero.
             const int turn = std::min(std::abs(from - to), 360 - std::abs(from - to));
             EXPECT_GT(turn, 30) << "the red's hue turns";
         }},
        {"speed", Row::none, 0.3,
         [](T& t) {
             t.onVideoPanel(t.clip, [&](QWidget* p) { dragSlider(child<ZQSlider>(p, "speedSliderProgress"), 2.0); });
             // The player is rebuilt after an edit, so its length is read only once that has
             // settled; 0.75 s is expected.
             t.settle();
             EXPECT_NEAR(ZQAVBuilder::sharedInstance().player()->playItem()->duration().seconds(), kClipSeconds / 2,
                         0.05)
                 << "the player's film lasts half as long";
         },
         {},
         [sound](const QString& film) {
             EXPECT_NEAR(double(sound(film).size()) / e2e::kSampleRate, kClipSeconds / 2, 0.1) << "so does the export";
         }},
        {"volume", Row::none, 0.75, soundSlider("volumeSlider", 0.0), {},
         [sound](const QString& film) {
             // Measured away from both ends of the film, so that only the level set by the slider
             // counts.
             EXPECT_LT(e2e::rms(sound(film), 0.3, 1.2), 0.005) << "silent";
         }},
        {"fade in", Row::none, 0.75, soundSlider("fadeInSlider", 0.5), {},
         [sound](const QString& film) {
             const auto s = sound(film);
             // The start is compared with a later stretch of the same film, so the overall level
             // of the export does not matter. The tone itself is steady, which leaves the fade as
             // the cause of a difference.
             EXPECT_LT(e2e::rms(s, 0.0, 0.1), 0.4 * e2e::rms(s, 1.0, 1.2)) << "quiet at the start";
         }},
        {"fade out", Row::none, 0.75, soundSlider("fadeOutSlider", 0.5), {},
         [sound](const QString& film) {
             const auto s = sound(film);
             // The window stops at 1.48 s, just inside the 1.5 s film, and the reference comes
             // from its early part.
             EXPECT_LT(e2e::rms(s, 1.38, 1.48), 0.4 * e2e::rms(s, 0.3, 0.5)) << "quiet at the end";
         }},
        {"blur area", Row::none, 0.75,
         [](T& t) {
             QWidget* panel = t.openPanel(t.clip, t.timeline()->trackGaussEditBtn(), ShellPanels::kGauss);
             ASSERT_TRUE(panel);
             // A disabled button ignores clicks, so the step waits until a blur area can be added.
             ASSERT_TRUE(t.waitFor([&] { return child<QWidget>(panel, "addItemBtn")->isEnabled(); }, 10));
             clickOn(child<QWidget>(panel, "addItemBtn"));
             dragAlong(child<ZQSlider>(panel, "sizeValueSlider"), 1.0);
             clickOn(child<QWidget>(panel, "sureBtn"));
         },
         [](const QImage& before, const QImage& after) {
             // Blur is visible only where colours meet. At 320 x 180 this patch covers x 146 to
             // 152, close to the upright seam at 160, and y 86 to 92, across the level seam at 90;
             // deep inside a flat quadrant a blur would change nothing.
             EXPECT_GT(distance(at(after, 0.47, 0.5), at(before, 0.47, 0.5)), 25) << "the middle's edges blur";
             EXPECT_LT(distance(at(after, 0.05, 0.05), at(before, 0.05, 0.05)), 15) << "the corners stay sharp";
         }},
        {"crop", Row::none, 0.75,
         [](T& t) {
             auto* crop = qobject_cast<ZQCutEditView*>(t.openPanel(t.clip, t.timeline()->trackCutBtn(), ShellPanels::kCut));
             ASSERT_TRUE(crop);
             ASSERT_TRUE(t.waitFor([&] { return crop->cutBgView()->hasPicture(); }, 10));
             // The right-bottom handle dragged to the middle: the red quarter is kept.
             const QRectF region = ClipPictureGeometry::inset(crop->dragView()->frame());
             ClipPictureArea* area = crop->cutBgView();
             // The scene's y grows upward, so `region.top()`, the smallest y, is the lower edge on
             // screen. For a region of 320 x 180 from the origin the drag goes from (318, 2) to
             // (160, 90), keeping x 0 to 160 and y 90 to 180, which is the top left quarter. The
             // two points inward put the press on the handle.
             const QPointF from(region.right() - 2, region.top() + 2), to(region.center().x(), region.center().y());
             events::press(area->viewport(), QPointF(area->mapFromScene(from)));
             events::drag(area->viewport(), QPointF(area->mapFromScene((from + to) / 2)));
             events::drag(area->viewport(), QPointF(area->mapFromScene(to)));
             events::release(area->viewport(), QPointF(area->mapFromScene(to)));
             clickOn(child<QWidget>(crop, "sureBtn"));
         },
         [](const QImage&, const QImage& after) {
             EXPECT_LT(distance(at(after, 0.5, 0.5), kRed), 40) << "the red quarter fills the frame";
             // This spot was green before, so red here shows that the kept quarter is enlarged to
             // the frame and not merely left in its corner.
             EXPECT_LT(distance(at(after, 0.8, 0.8), kRed), 40);
         }},
        {"mask", Row::pictureInPicture, 0.75,
         [](T& t) {
             QWidget* panel = t.openEditPanel(t.pip, ShellPanels::kVideo);
             ASSERT_TRUE(panel);
             clickOn(child<QWidget>(panel, "audioEditBtn"));  // the picture-in-picture clip's second tab: masks
             choosePreset(panel->findChild<ZQMotionEditView*>(QStringLiteral("maskEditView")), 1);
             clickOn(child<QWidget>(panel, "sureBtn"));
         },
         [](const QImage& before, const QImage& after) {
             // Where the picture changed, the clip on top is hidden and the main clip under it shows: the
             // colour of the main clip's quadrant there (not black, not the clip on top moved).
             int changed = 0, showsBeneath = 0;
             const QImage a = before.convertToFormat(QImage::Format_RGB32), b = after.scaled(before.size()).convertToFormat(QImage::Format_RGB32);
             for (int y = 0; y < a.height(); y += 2)
                 for (int x = 0; x < a.width(); x += 2) {
                     // Both clips come from the same file, so a hidden part of the upper one shows
                     // as a change only where the two have different colours.
                     if (distance(a.pixelColor(x, y), b.pixelColor(x, y)) <= 50) continue;
                     ++changed;
                     const bool top = y < a.height() / 2, left = x < a.width() / 2;
                     // The main clip fills the frame, so the pixel's position alone tells which of
                     // its quadrants lies there.
                     const QColor beneath = top ? (left ? kRed : kBlue) : (left ? kYellow : kGreen);
                     showsBeneath += distance(b.pixelColor(x, y), beneath) < 60;
                 }
             // Every second pixel is looked at in both directions, hence the division by four. At
             // 320 x 180 that makes 14400 samples: more than 144 must change, and the last check
             // below allows fewer than 12960.
             EXPECT_GT(changed, a.width() * a.height() / 4 / 100) << "the mask hides part of the clip on top";
             // (Most of them: the mask's soft edge blends the two.)
             EXPECT_GT(showsBeneath, changed * 2 / 3)
                 << "the main clip shows where the clip on top is hidden";
             EXPECT_LT(changed, a.width() * a.height() / 4 * 9 / 10) << "only part of the picture changes";
         }},
        {"motion", Row::pictureLayer, 0.1,
         [](T& t) {
             QWidget* panel = t.openEditPanel(t.pip, ShellPanels::kImage);
             ASSERT_TRUE(panel);
             // A picture layer's panel opens on its motions.
             choosePreset(panel->findChild<ZQMotionEditView*>(QStringLiteral("motionEditView")), 2);
             clickOn(child<QWidget>(panel, "sureBtn"));
         },
         [](const QImage& before, const QImage& after) {
             // At 0.1 s the entry is still under way, so the layer is not yet where the earlier
             // frame shows it. Samples and threshold are those of the mask row.
             int changed = 0;
             const QImage a = before.convertToFormat(QImage::Format_RGB32), b = after.scaled(before.size()).convertToFormat(QImage::Format_RGB32);
             for (int y = 0; y < a.height(); y += 2)
                 for (int x = 0; x < a.width(); x += 2) changed += distance(a.pixelColor(x, y), b.pixelColor(x, y)) > 50;
             EXPECT_GT(changed, a.width() * a.height() / 4 / 100) << "the picture enters moving";
         }},
        {"text font", Row::text, 0.75,
         [](T& t) {
             t.onTextPanel([&](ZQWordEditView* p) {
                 // The present family is read first, because choosing it again would change
                 // nothing.
                 const QString now = child<ZQComboBox>(p, "fontsBtn")->title();
                 t.chooseFromBox(child<ZQComboBox>(p, "fontsBtn"), [&](const QString& family) {
                     return family != now && (family.contains(QLatin1String("Serif")) || family.contains(QLatin1String("Mono")));
                 });
             });
         },
         [](const QImage& before, const QImage& after) {
             // At 320 x 180 the limit is 57600 / 2000, that is 28 pixels.
             EXPECT_GT(maskDifference(before, after, Qt::white), before.width() * before.height() / 2000)
                 << "the letters change shape";
         }},
        {"text colour", Row::text, 0.75,
         [](T& t) {
             t.onTextPanel([&](ZQWordEditView* p) {
                 clickOn(child<QWidget>(p, "colorBtn"));
                 ZQMenuTableView* list = p->colorListView();
                 ASSERT_TRUE(list && t.waitFor([&] { return list->isVisible(); }, 5));
                 list->tableView()->ensureWidgetVisible(list->cellAt(8));
                 clickOn(list->cellAt(8));  // magenta
             });
         },
         [](const QImage& before, const QImage& after) {
             // Counted against the earlier frame, so magenta-like pixels already in the picture do
             // not pass for letters.
             EXPECT_GT(near(after, Qt::magenta), near(before, Qt::magenta) + 30) << "magenta letters";
         }},
        {"text size", Row::text, 0.75,
         [](T& t) {
             t.onTextPanel([&](ZQWordEditView* p) {
                 t.chooseFromBox(child<ZQComboBox>(p, "sizeBtn"), [](const QString& size) { return size == "90"; });
             });
         },
         [](const QImage& before, const QImage& after) {
             // With 1000 white pixels before, more than 1500 are needed; the bold row below asks
             // only for more than 1100, as heavier strokes add less.
             EXPECT_GT(near(after, Qt::white), near(before, Qt::white) * 3 / 2) << "larger letters";
         }},
        {"text bold", Row::text, 0.75,
         [](T& t) { t.onTextPanel([&](ZQWordEditView* p) { clickOn(child<QWidget>(p, "boldBtn")); }); },
         [](const QImage& before, const QImage& after) {
             EXPECT_GT(near(after, Qt::white), near(before, Qt::white) * 11 / 10) << "heavier letters";
         }},
        {"text italic", Row::text, 0.75,
         [](T& t) { t.onTextPanel([&](ZQWordEditView* p) { clickOn(child<QWidget>(p, "italicBtn")); }); },
         [](const QImage& before, const QImage& after) {
             // Slanting moves the strokes without reliably adding any, so the shapes are compared
             // and not the number of white pixels.
             EXPECT_GT(maskDifference(before, after, Qt::white), before.width() * before.height() / 2000)
                 << "slanted letters";
         }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        manager().openNewProjectWithRatioType(0);
        settle();
        clip = addMedia(ZQTrackTypeVideo, clipFile);
        ASSERT_TRUE(clip);
        // Cleared so that a row cannot act on an item left from the previous row's project.
        pip = nullptr;
        title = nullptr;
        if (row.extra == Row::pictureInPicture) pip = addMedia(ZQTrackTypePictureInPicture, clipFile);
        if (row.extra == Row::pictureLayer) pip = addMedia(ZQTrackTypePictureInPicture, testsupport::fixture(QStringLiteral("picture.png")));
        if (row.extra == Row::text) title = std::dynamic_pointer_cast<ZQAVRichTextItem>(addTemplate(ZQTrackTypeText, 0));
        const QImage before = frameAt(row.at);
        ASSERT_FALSE(before.isNull());
        // The answer is queued before the menu item is triggered, so it is ready when saving asks
        // for a path.
        chooser().scriptAnswer({path(QStringLiteral("Before.ve"))});
        window()->mainMenu()->saveOhterFileItem()->trigger();
        drain();
        // Adding the media is itself an edit. Only from this saved state does the changed mark
        // checked after `act` show that the row's own control set it.
        ASSERT_FALSE(manager().projectChange()) << "saved through the menu";
        ASSERT_NO_FATAL_FAILURE(row.act(*this));
        // Objects released with deleteLater during the edit go now and do not live on into the
        // next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        EXPECT_TRUE(manager().projectChange()) << "the edit marks the project changed";
        if (row.picture) {
            const QImage shown = frameAt(row.at);
            ASSERT_FALSE(shown.isNull());
            {
                SCOPED_TRACE("the player's frame");
                row.picture(before, shown);
            }
        }
        const QString film = exportFilm(QStringLiteral("film.mp4"));
        ASSERT_FALSE(film.isEmpty());
        if (row.picture) {
            SCOPED_TRACE("the exported frame");
            const QImage exported = e2e::fileFrameAt(film, media::Time::makeWithSeconds(row.at, 600));
            ASSERT_FALSE(exported.isNull());
            // The earlier frame comes from the player and can differ in size from the export.
            // Scaling it makes pixel counts comparable: the same letters cover four times the
            // pixels at twice the size.
            row.picture(before.scaled(exported.size()), exported.convertToFormat(QImage::Format_ARGB32));
        }
        if (row.film) row.film(film);
        // Every row exports under the same name, so the file is removed to keep a later row from
        // reading an old film.
        QFile::remove(film);
    }
}

}  // namespace
