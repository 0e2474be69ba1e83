// Helpers of the edit panel cases driven through the real main window: the window made by the application
// delegate with every real panel (the preview on the engine's player, the OpenGL effects engine started),
// media put on the timeline as the libraries put it, clips selected by a click and panels opened with the
// timeline's toolbar buttons, sliders dragged and buttons clicked with the mouse, the player's frame at a
// time, short exports, and media made for the case with the ffmpeg tool.
#pragma once

#include "tests/app_shell/ShellTestSupport.h"

#include "app/project/ZQTrackType.h"
#include "app/shell/ShellPanels.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class ZQAVBaseItem;
class ZQAVMainItem;
class ZQAVPreView;
class ZQBasicTrackView;
class ZQCutEditView;
class ZQMainWindow;
class ZQSlider;
class ZQTrackView;

namespace editwindow {

class EditWindowFixture : public shelltest::ShellFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:  // the rows of a table reach these through the fixture

    ZQMainWindow* window() const { return window_; }
    ZQTrackView* timeline() const;
    ZQAVPreView* preview() const;

    // Runs the main loop (real time) and the virtual clock on until `done` holds, at most `seconds`.
    bool waitFor(const std::function<bool()>& done, double seconds = 20);
    // Lets the engine rebuild its player after an edit: the clock on by a second, then the player ready.
    void settle();

    // Runs `add`, then settles, and answers the one item the project did not hold before; a failure of
    // the case saying `what` when there is none.
    std::shared_ptr<ZQAVBaseItem> itemAddedBy(const std::function<void()>& add, const std::string& what);
    // The file put on the track of `type` as a library's add button puts it; answers the new item.
    std::shared_ptr<ZQAVBaseItem> addMedia(ZQTrackType type, const QString& path);
    // The template at `index` of its library put on the track of `type`; answers the new item.
    std::shared_ptr<ZQAVBaseItem> addTemplate(ZQTrackType type, int index);
    // The clip view that shows `item`; null when none.
    ZQBasicTrackView* clipView(const std::shared_ptr<ZQAVBaseItem>& item) const;
    // Selects the item with a click on its clip view.
    void selectClip(const std::shared_ptr<ZQAVBaseItem>& item);
    // Where the timeline's playhead stands, in seconds.
    double playhead() const;
    // The ruler dragged with the mouse until the playhead stands at `seconds`, to a point.
    void dragRulerTo(double seconds);
    // Selects the item, clicks the toolbar `button` and answers the panel of `kind` once shown.
    QWidget* openPanel(const std::shared_ptr<ZQAVBaseItem>& item, QWidget* button, ShellPanels::EditKind kind);
    QWidget* openEditPanel(const std::shared_ptr<ZQAVBaseItem>& item, ShellPanels::EditKind kind);
    // The open edit panel of `kind`; null when none.
    QWidget* panel(ShellPanels::EditKind kind) const;

    // A left click at the widget's centre (or at `at`), through the window as the window system gives it.
    static void clickOn(QWidget* widget);
    static void clickAt(QWidget* widget, QPoint at);
    // The knob dragged with the mouse to the point whose value is nearest `value`.
    static void dragSlider(ZQSlider* slider, double value);
    // The named child of `parent`; fails the case when there is none.
    template <class T>
    static T* child(const QWidget* parent, const char* name) {
        T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << "no " << name;
        return found;
    }

    // The length of the player's film in seconds; -1 while it has none.
    static double filmSeconds();
    // The player's frame once it has sought exactly to `seconds` (render size, top-down); null when none.
    QImage frameAt(double seconds);
    // Exports the timeline to <case>/<name> at the smallest size; answers the path, empty on failure.
    QString exportFilm(const QString& name);

    // A clip made with the ffmpeg tool in the case's folder from lavfi `video` and `audio` sources.
    QString makeMedia(const QString& name, const QStringList& arguments);

  private:
    QPointer<ZQMainWindow> window_;
};

// Two copies of one short clip on the main track, `a` then `b`: the crop and blur panels' cases.
class TwoClipsFixture : public EditWindowFixture {
  protected:
    void SetUp() override;
    // A new project holding only the two clips `a` and `b`, as the set-up leaves it: a next case's start.
    void startAgainWithTwoClips();
    // The crop box's right-bottom corner dragged in, once the panel shows its picture: the crop panel's
    // own change to the clip.
    void dragCropCorner(ZQCutEditView* crop);

    std::shared_ptr<ZQAVMainItem> a, b;

  private:
    // The two clips of `clip_av.mp4` added to the main track, as `a` and `b`.
    void addTwoClips();
};

}  // namespace editwindow
