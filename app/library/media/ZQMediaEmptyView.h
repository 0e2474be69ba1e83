// ZQMediaEmptyView — the area the media library shows instead of its grid while the list is empty: the
// coloured base view with a dashed white frame (alpha 0.5, width 3) whose corners are solid quarter
// circles of radius 6. Holds no state. Owned by the panel; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"

class ZQMediaEmptyView : public ZQColorView {
    Q_OBJECT
  public:
    explicit ZQMediaEmptyView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQMediaEmptyView}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};
