// ZQAudioEditView — the edit panel of a clip of an audio track (ZQAVAudioItem): speed, volume, fade in and
// fade out, each a slider with its value label, and Reset, Cancel and OK. Every change goes straight into
// the clip through its setters; Reset and Cancel put the four values back from the copy taken by
// setBaseItem. The sliders report on release: each reported speed, volume or fade rebuilds the engine's
// player.
//
// Made by the main window (loadForNib) for one clip and released by it when the edit ends; main thread.
#pragma once

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQBasicEditView.h"

class ZQAVAudioItem;

class ZQAudioEditView : public ZQBasicEditView {
    Q_OBJECT
public:
    // The height its controls need.
    static constexpr int kMinimumHeight = 350;

    explicit ZQAudioEditView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQAudioEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> baseItem() const override { return baseItem_; }
    std::shared_ptr<ZQAVBaseItem> baseItemCopy() const { return baseItemCopy_; }
    void luangrageChange() override;

    void actionSpeedValuChange();
    void actionForVolumeChanged();
    void actionForFadeInChanged();
    void actionForFadeOutChanged();
    void actionForReset();
    void actionForCancel();
    void cancelEdit() override { actionForCancel(); }
    void actionForSure();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadUI();
    void layoutControls();
    void fillControls();
    void clearValue();
    std::shared_ptr<ZQAVAudioItem> clip() const;

    std::shared_ptr<ZQAVBaseItem> baseItem_;
    std::shared_ptr<ZQAVBaseItem> baseItemCopy_;
    QLabel* titleLabel_ = nullptr;
    EditPanelLook::SliderRow speed_, volume_, fadeIn_, fadeOut_;
    EditPanelLook::Foot foot_;
};
