/*
 * Creates the background layer through a factory, since its constructor is protected.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQTextBackgroundView.h"

std::shared_ptr<ZQTextBackgroundView> ZQTextBackgroundView::create() {
    return std::shared_ptr<ZQTextBackgroundView>(new ZQTextBackgroundView());
}
