/*
 * Shows a track's icon and, for some track types, a mute toggle that writes through to the model
 * and the engine. setTrackItem fills the cell from a model and may be called again with another;
 * it leaves the engine alone. A click runs checkMusicBtn, which flips the button, stores the state
 * in the model and calls applyMute, and that turns the model into a list of engine track ids. The
 * type rules and id lookups are static and need no cell.
 */
#include "app/timeline/ZQImageTableCellView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/TimelineLook.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"

#include <QPainter>

namespace {
constexpr int kIconSide = 20;
constexpr int kToggleSide = 20;
}  // namespace

ZQImageTableCellView::ZQImageTableCellView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZQImageTableCellView"));
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("icon"));
    icon_->setScaledContents(true);
    musicBtn_ = new ZQCheckHoverButton(this);
    musicBtn_->setObjectName(QStringLiteral("musicBtn"));
    musicBtn_->setImage(ZQImageLibrary::imageNamed(QStringLiteral("trackSoundlockopen")));
    musicBtn_->setHoverImage(ZQImageLibrary::imageNamed(QStringLiteral("trackSoundlockopenHover")));
    musicBtn_->setDownImage(ZQImageLibrary::imageNamed(QStringLiteral("trackSoundlockopenHover")));
    musicBtn_->setCheckOnImage(ZQImageLibrary::imageNamed(QStringLiteral("trackSoundlockclose")));
    musicBtn_->setState(0);
    // Stays hidden until setTrackItem brings a type that has the toggle.
    musicBtn_->hide();
    connect(musicBtn_, &QAbstractButton::clicked, this, &ZQImageTableCellView::checkMusicBtn);
}

QString ZQImageTableCellView::iconNameForType(uint32_t trackType) {
    switch (trackType) {
        case ZQTrackTypeVideo:
        case ZQTrackTypePictureInPicture:
            return QStringLiteral("trackNameVideo");
        case ZQTrackTypeAudio:
            return QStringLiteral("trackNameSound");
        case ZQTrackTypeText:
            return QStringLiteral("trackNameText");
        case ZQTrackTypeFilter:
            return QStringLiteral("trackNameFilters");
        case ZQTrackTypeOverlay:
            return QStringLiteral("trackNameOverlay");
        default:
            return {};
    }
}

bool ZQImageTableCellView::hasMuteToggle(uint32_t trackType) {
    return trackType == ZQTrackTypeVideo || trackType == ZQTrackTypeAudio;
}

// Looks at the first clip only, and a null first clip counts like an empty track. Types without a
// fixed id then give no value, so the result must be checked before use.
std::optional<int32_t> ZQImageTableCellView::muteTrackId(const ZQTrackModel& model) {
    if (!model.trackItems().isEmpty() && model.trackItems().first())
        return model.trackItems().first()->trackID();
    if (model.trackType() == ZQTrackTypeVideo) return kEmptyMainTrackId;
    if (model.trackType() == ZQTrackTypeAudio) return kEmptyAudioTrackId;
    return std::nullopt;
}

void ZQImageTableCellView::setTrackItem(const std::shared_ptr<ZQTrackModel>& model) {
    trackItem_ = model;
    // With a null model the icon and the button keep their last look, and a click then changes the
    // button's state but no track.
    if (!model) return;
    const uint32_t type = model->trackType();
    const QString name = iconNameForType(type);
    if (name.isEmpty()) return;  // an unknown type leaves the cell as it was
    iconName_ = name;
    icon_->setPixmap(ZQImageLibrary::imageNamed(name));
    const bool toggle = hasMuteToggle(type);
    musicBtn_->setVisible(toggle);
    // A reused cell shows its own track's state.
    musicBtn_->setState(toggle && model->Mute() ? 1 : 0);
}

void ZQImageTableCellView::checkMusicBtn() {
    // The new state comes from the button and not from the model, which works because setTrackItem
    // has set the button from the model's Mute.
    const int state = musicBtn_->state() ? 0 : 1;
    musicBtn_->setState(state);
    if (!trackItem_) return;
    trackItem_->setMute(state != 0);
    ZQTrackManager::trackManager().setProjectChange(true);
    applyMute(*trackItem_);
}

QList<int32_t> ZQImageTableCellView::muteTrackIds(const ZQTrackModel& model) {
    QList<int32_t> ids;
    // Clips on engine tracks 3, 5, 3 give the list 3, 5; null clips are skipped.
    for (const auto& item : model.trackItems())
        if (item && !ids.contains(item->trackID())) ids.append(item->trackID());
    // Reached when there is no usable clip: an audio track then gives 11, while a text track
    // leaves the list empty.
    if (ids.isEmpty())
        if (const auto id = muteTrackId(model)) ids.append(*id);
    return ids;
}

void ZQImageTableCellView::applyMute(const ZQTrackModel& model) {
    if (!hasMuteToggle(model.trackType())) return;
    const QList<int32_t> ids = muteTrackIds(model);
    if (ids.isEmpty()) return;
    auto& builder = ZQAVBuilder::sharedInstance();
    // The false holds back the player update for the single id, so three ids cost one update after
    // the loop instead of three.
    for (const int32_t id : ids) builder.setAudioWithTrackIdIsMutedWithUpdate(id, model.Mute(), false);
    builder.updatePlayer();
}

void ZQImageTableCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both parts are centred on the height: in a cell 50 high the middle is 25 and the icon covers
    // y 15 to 35. The toggle keeps 6 from the right edge.
    const int middle = height() / 2;
    icon_->setGeometry(8, middle - kIconSide / 2, kIconSide, kIconSide);
    musicBtn_->setGeometry(width() - kToggleSide - 6, middle - kToggleSide / 2, kToggleSide, kToggleSide);
}

void ZQImageTableCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), TimelineLook::timelineBackground());
    // Drawn after the background, which would otherwise cover it, in the bottom pixel row of the
    // cell.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), TimelineLook::headerLine());
}
