// Shared helpers of the track tests: items without files at given places, a main track laid on a
// composition track 1 of segments of a fixture clip, a description of the whole store to compare before and
// after a refused edit, and the consistency checks run after every step.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "platform/media/Composition.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>

namespace tracktest {

inline media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}
inline media::TimeRange range(double start, double duration) {
    return {sec(start), sec(duration)};
}

// A timeline item of no particular kind (as a layer, filter or audio item is to the store's addItem).
class PlainItem : public ZQAVBaseItem {
  public:
    static std::shared_ptr<PlainItem> create(double start, double duration, const QString& name = {});
    QString archivedClassName() const override { return QStringLiteral("PlainItem"); }
    QString name;

  private:
    friend class ZQAVBaseItem;
    PlainItem() = default;
};

// Main clips without a file: [0, duration) of nothing at `start`, trackID 1 as the builder gives them.
std::shared_ptr<ZQAVVideoItem> videoClip(double start, double duration);
std::shared_ptr<ZQAVPhotoItem> photoClip(double start, double duration);

// The store's tracks as text: "ID:type[item@start+duration#trackID ...]" per track, in order, each item
// named by its address, to compare the whole store before and after a refused edit.
QString describe(const ZQAVTimeLineDataManager& store);
// The main clips' start times in seconds, in list order.
QList<double> mainStarts(const ZQAVTimeLineDataManager& store);

// Fails the test when the store's invariants do not hold.
#define EXPECT_CONSISTENT(store)                                                        \
    do {                                                                                \
        const auto problem = (store).checkConsistency();                                \
        EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString(); \
    } while (0)
// ... and, in addition, when the main clips do not lie end to end from 0.
void expectChained(const ZQAVTimeLineDataManager& store);

// A store with a composition track 1 that mirrors its main track, one segment per clip, as the
// builder's composition would hold the clips' media.
class StoreTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    // Puts one segment over `place` on composition track 1 (a second of the fixture, scaled to fit).
    void layOnTrack1(const media::TimeRange& place);
    // Makes composition track 1 hold one segment per main clip, end to end, and publishes.
    void mirrorMainTrack();
    // Adds a main clip of `duration` at the end of the main track, mirrored on composition track 1.
    std::shared_ptr<ZQAVVideoItem> appendClip(double duration);

    static std::shared_ptr<const media::Asset> source;
    ZQAVTimeLineDataManager store;
    std::shared_ptr<media::Composition> composition = media::Composition::create();
    std::shared_ptr<media::CompositionTrack> track1;
};

}  // namespace tracktest
