// Layers drawn from the track store (text templates, overlays, filters) moved or trimmed onto a neighbour
// go to another track of their kind, so that no store track holds overlapping items.
#include "BuilderTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"

using namespace buildertest;

namespace {

std::vector<std::pair<const char*, std::function<std::shared_ptr<ZQAVBaseItem>(double)>>> layerKinds() {
    return {
        {"text template",
         [](double start) {
             return ZQAVRichTextItem::create(QStringLiteral("Template"), QStringLiteral("bg"), {},
                                             sec(start));
         }},
        {"overlay", [](double start) { return ZQAVOverLayerItem::create(QStringLiteral("ss"), sec(start)); }},
        {"filter",
         [](double start) { return ZQAVFilterItem::create(QStringLiteral("Blur"), 1, sec(start)); }},
    };
}

}  // namespace

TEST_F(BuilderTest, LayersMovedOrTrimmedOntoANeighbourGoToAnotherTrack) {
    for (const auto& [kind, make] : layerKinds()) {
        SCOPED_TRACE(kind);
        auto first = make(0), second = make(10);
        for (const auto& item : {first, second}) item->setTimeRange(range(0, 4));
        builder->addAsset(first);
        builder->addAsset(second);
        drain();
        ASSERT_EQ(first->trackID(), second->trackID());
        expectConsistent("added");

        second->updateStartTime(sec(2));  // onto `first`
        EXPECT_NE(second->trackID(), first->trackID());
        expectConsistent("moved");

        second->updateStartTime(sec(10));
        auto third = make(5);
        third->setTimeRange(range(0, 4));
        builder->addAsset(third);
        drain();
        ASSERT_EQ(third->trackID(), second->trackID());
        third->updateTimeRange(range(0, 8));  // 5 to 13 s: over `second`
        EXPECT_NE(third->trackID(), second->trackID());
        expectConsistent("trimmed");
        for (const auto& item : {first, second, third}) builder->removeAsset(item);
        drain();
    }
}
