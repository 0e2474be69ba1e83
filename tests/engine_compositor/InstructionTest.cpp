/*
 * Builds composition instructions and layer instructions through their create functions and reads
 * them back, checking starting values, time coverage, list order and the refusal of a bad track.
 * Each case makes its own objects, so none depends on another having run.
 */
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCustomVideoCompositionLayerInstruction.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositionInstruction.h"

#include <gtest/gtest.h>

TEST(VideoCompositionInstruction, FreshInstructionCoversNothingYetAndNeedsEveryTrack) {
    const auto instruction = ZQAVVideoCompositionInstruction::create();
    EXPECT_TRUE(instruction->enablePostProcessing());
    EXPECT_FALSE(instruction->containsTweening());
    // Zero is the invalid track ID, the one a layer instruction refuses below, so no track is
    // passed through.
    EXPECT_EQ(instruction->passthroughTrackID(), 0);
    // An absent value, not an empty list, stands for needing every track.
    EXPECT_FALSE(instruction->requiredSourceTrackIDs().has_value());
    EXPECT_TRUE(instruction->mainLayerInstructions().isEmpty());
    EXPECT_FALSE(instruction->timeRange().isValid());

    const media::TimeRange range{media::Time::zero(), media::Time::make(6000, 600)};
    instruction->setTimeRange(range);
    EXPECT_EQ(instruction->timeRange().duration, range.duration);
    // The range is half-open: 6000/600 is 10 s, so 5 s is covered but the end at 10 s is not.
    EXPECT_TRUE(instruction->coversTime(media::Time::make(3000, 600)));
    EXPECT_FALSE(instruction->coversTime(media::Time::make(6000, 600)));
}

TEST(VideoCompositionInstruction, LayerInstructionsAreAppendedInOrderToANewList) {
    const auto instruction = ZQAVVideoCompositionInstruction::create();
    // A null item is accepted; the layer then has only its track.
    auto first = ZQAVCustomVideoCompositionLayerInstruction::create(1, nullptr);
    auto second = ZQAVCustomVideoCompositionLayerInstruction::create(3, nullptr);
    ASSERT_TRUE(first && second);
    instruction->addMainLayerInstruction(first);
    const auto afterFirst = instruction->mainLayerInstructions();
    instruction->addMainLayerInstruction(second);
    const auto both = instruction->mainLayerInstructions();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0], first);
    EXPECT_EQ(both[1], second);
    EXPECT_EQ(afterFirst.size(), 1);  // the earlier list is left as it was
}

TEST(VideoCompositionInstruction, LayerInstructionRefusesTheInvalidTrack) {
    const auto filter = ZQAVFilterItem::create(QStringLiteral("f"), 9, media::Time::zero());
    core::Error error;
    // The item is valid here, so the zero track alone causes the null result and the filled error.
    EXPECT_EQ(ZQAVCustomVideoCompositionLayerInstruction::create(0, filter, &error), nullptr);
    EXPECT_TRUE(error.message.contains(QStringLiteral("trackID != kCMPersistentTrackID_Invalid")));

    const auto layer = ZQAVCustomVideoCompositionLayerInstruction::create(5, filter);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->trackID(), 5);
    EXPECT_EQ(layer->item(), filter);
    // Attaching an item leaves the layer's filter type at 0.
    EXPECT_EQ(layer->filterType(), 0);
}
