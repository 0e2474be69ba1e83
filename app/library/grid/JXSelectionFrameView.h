// JXSelectionFrameView — the rubber band of the library grid: a faint black fill with a white outline.
// A child of the grid while a band is drawn; main thread only.
#pragma once

#include <QWidget>

class JXSelectionFrameView : public QWidget {
    Q_OBJECT
  public:
    explicit JXSelectionFrameView(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
