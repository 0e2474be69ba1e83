// ZQTransitionLibraryView — the library panel of the transitions (type 7); a template previews its transition code.
// A ZQTemplateLibraryView over the catalogue's `transitionArray`. Main thread only.
#pragma once

#include "app/library/templates/ZQTemplateLibraryView.h"

class ZQTransitionLibraryView : public ZQTemplateLibraryView {
    Q_OBJECT
  public:
    explicit ZQTransitionLibraryView(QWidget* parent = nullptr);
    static Configuration configuration();
};
