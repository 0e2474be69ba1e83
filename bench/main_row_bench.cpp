// The main video row under load: 100 video clips dropped one by one on the main track. Measures one drag
// step of a reorder (the swap in the project and the engine, the layout and a repaint of the row 1920
// pixels wide) and one more drop, from the file to the rebuilt player. Makes its own inputs.
#include "BenchSupport.h"
#include "TimelineBenchSupport.h"

#include "app/project/ZQTrackManager.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <vector>

using benchsupport::line;
using benchsupport::median;
using benchsupport::msOf;

int main(int argc, char** argv) {
    benchsupport::TimelineBenchApp home(argc, argv);
    const QString clip = home.filePath("clip.mp4");
    if (!benchsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=2", "-f", "lavfi",
                               "-i", "sine=frequency=440:duration=2", "-c:v", "libx264", "-preset",
                               "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip})) {
        std::fprintf(stderr, "could not make the inputs\n");
        return 1;
    }
    ZQTrackManager::trackManager().reloadData();
    ZQTrackView view;
    view.resize(1920, 720);
    view.show();
    QCoreApplication::processEvents();
    view.setTimeScale(1.0);
    auto* row = dynamic_cast<ZQVideoTrackTableCellView*>(view.rowAt(0));
    if (!row) return 1;
    for (int i = 0; i < 100; ++i) {
        row->addFileList({clip}, {});
        QCoreApplication::processEvents();
    }
    line("clips", double(row->trackItems().size()));

    // Drag the 50th clip right and back: every step swaps it with a neighbour.
    for (const auto& clipView : row->trackItems()) clipView->setCheckView(false);
    ZQBasicTrackView* dragged = row->trackItems()[50];
    dragged->setCheckView(true);
    view.trackTableCellViewStartDragimage(row, dragged, 1);
    const double step = dragged->frame().width() + 1;
    std::vector<double> steps;
    for (int i = 0; i < 20; ++i) {
        const double d = i % 2 ? -step : step;
        steps.push_back(msOf([&] {
            view.trackMovedViewDrag(nullptr, view.startDragPoint() + QPointF(d, 0));
            (void)row->grab(QRect(0, 0, 1920, row->height()));
        }));
    }
    view.trackMovedViewDragEnd(nullptr, view.startDragPoint());
    line("reorder_step_ms", median(steps));
    // The same steps without the repaint: the swap in the project and the engine and the row's layout.
    view.trackTableCellViewStartDragimage(row, dragged, 1);
    std::vector<double> bare;
    for (int i = 0; i < 20; ++i) {
        const double d = i % 2 ? -step : step;
        bare.push_back(msOf([&] { view.trackMovedViewDrag(nullptr, view.startDragPoint() + QPointF(d, 0)); }));
    }
    view.trackMovedViewDragEnd(nullptr, view.startDragPoint());
    line("reorder_step_without_repaint_ms", median(bare));

    line("drop_to_player_ms", msOf([&] {
             row->addFileList({clip}, {});
             QCoreApplication::processEvents();
         }));
    return 0;
}
