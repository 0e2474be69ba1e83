// ZQOverLayerLibraryView — the library panel of the overlays (type 6); the menu previews the image named by `imageName`, a double click the
// 16:9 image of that name ("169" followed by it).
// A ZQTemplateLibraryView over the catalogue's `overLayerArray`. Main thread only.
#pragma once

#include "app/library/templates/ZQTemplateLibraryView.h"

class ZQOverLayerLibraryView : public ZQTemplateLibraryView {
    Q_OBJECT
  public:
    explicit ZQOverLayerLibraryView(QWidget* parent = nullptr);
    static Configuration configuration();
};
