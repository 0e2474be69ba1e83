// ZQEnabledButton — a hover button whose disabled look is its disabled background and title colours with
// the hover border colour, kept while the mouse comes and goes; enabled again it shows its normal look
// (even under the mouse, until the mouse moves). Owned by its parent widget; main thread only.
#pragma once

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

class ZQEnabledButton : public ZQHoverButton {
    Q_OBJECT
public:
    explicit ZQEnabledButton(QWidget* parent = nullptr) : ZQHoverButton(parent) {}
    static QList<QObject*> instantiateNib() { return {new ZQEnabledButton}; }

    Look lookForState(MouseState state) const override;

protected:
    void applyEnabledLook(bool enabled) override;
};
