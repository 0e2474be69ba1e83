// ZQFilterLibraryView — the library panel of the filters (type 5); a GPU filter (code above 99) previews through the OpenGL engine, any other
// shows its picture (`imageName`).
// A ZQTemplateLibraryView over the catalogue's `filterArray`. Main thread only.
#pragma once

#include "app/library/templates/ZQTemplateLibraryView.h"

class ZQFilterLibraryView : public ZQTemplateLibraryView {
    Q_OBJECT
  public:
    explicit ZQFilterLibraryView(QWidget* parent = nullptr);
    static Configuration configuration();
};
