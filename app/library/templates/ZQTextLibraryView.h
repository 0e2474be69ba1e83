// ZQTextLibraryView — the library panel of the text templates (type 4); a template previews its preview image (`previewPath`).
// A ZQTemplateLibraryView over the catalogue's `textArray`. Main thread only.
#pragma once

#include "app/library/templates/ZQTemplateLibraryView.h"

class ZQTextLibraryView : public ZQTemplateLibraryView {
    Q_OBJECT
  public:
    explicit ZQTextLibraryView(QWidget* parent = nullptr);
    static Configuration configuration();
};
