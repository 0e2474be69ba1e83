// ZQImageTableCellView — the track header left of every timeline row: the icon of the track's type and,
// on the main video track and on audio tracks, the mute toggle.
//
// The toggle shows and writes the track model's `Mute`, which the project file keeps, so a muted track
// stays muted after a save and a reopen (the open applies the saved state to the engine). Toggling inverts
// the state, stores it in the model, marks the project changed and tells the builder about every engine
// track that holds one of the track's clips (the engine may file a row's clips on several), or for an
// empty track track 1 (main) or 11 (audio).
//
// Owned by the track table; main thread only.
#pragma once

#include "app/project/ZQTrackModel.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ZQCheckHoverButton;

class ZQImageTableCellView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int32_t kEmptyMainTrackId = 1;
    static constexpr int32_t kEmptyAudioTrackId = 11;

    explicit ZQImageTableCellView(QWidget* parent = nullptr);

    std::shared_ptr<ZQTrackModel> trackItem() const { return trackItem_; }
    void setTrackItem(const std::shared_ptr<ZQTrackModel>& model);

    ZQCheckHoverButton* musicBtn() const { return musicBtn_; }
    QLabel* icon() const { return icon_; }
    // The icon image shown (null until a known type was set).
    QString iconName() const { return iconName_; }

    // The toggle's action.
    void checkMusicBtn();

    // The icon of a track type; empty for an unknown type (the icon is then left as it was).
    static QString iconNameForType(uint32_t trackType);
    // Whether a track type has the mute toggle.
    static bool hasMuteToggle(uint32_t trackType);
    // The engine track that the toggle mutes: the first clip's, or 1 / 11 for an empty main / audio track.
    static std::optional<int32_t> muteTrackId(const ZQTrackModel& model);
    // Every engine track holding one of the track's clips, in clip order, each once; for an empty track the
    // one of muteTrackId.
    static QList<int32_t> muteTrackIds(const ZQTrackModel& model);
    // Hands the track's Mute to each of its engine tracks, with one player rebuild at the end.
    static void applyMute(const ZQTrackModel& model);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::shared_ptr<ZQTrackModel> trackItem_;
    ZQCheckHoverButton* musicBtn_ = nullptr;
    QLabel* icon_ = nullptr;
    QString iconName_;
};
