// The import sheet's room rules: how its lists share the height its window and screen leave, and where the
// sheet goes so that all of it lies within the bounds.
#include "app/library/media/SheetRoom.h"

#include <gtest/gtest.h>

namespace {

// Traced with a least height of 48: wants of 100 and 700 in a room of 500 keep the 100 and leave
// 400. Wants of 600 and 700 in a room of 60 would get 30 each, so both are raised to 48 and the
// total of 96 exceeds the room. A list's floor is the smaller of its want and the least, which is
// why a want of 30 stays 30.
TEST(SheetRoomTest, ListsGetTheirWantWhileTheyFitAndShareTheRestOtherwise) {
    struct Case {
        const char* what;
        QList<int> wanted;
        int room;
        QList<int> heights;
    };
    const int least = 48;
    const QList<Case> cases = {
        {"one list that fits", {300}, 500, {300}},
        {"two lists that fit exactly", {200, 300}, 500, {200, 300}},
        {"one list, too tall", {743}, 400, {400}},
        {"the small want kept, the large one takes the rest", {100, 700}, 500, {100, 400}},
        {"two large wants split evenly", {600, 700}, 500, {250, 250}},
        {"the odd pixel to the larger want", {600, 700}, 501, {250, 251}},
        {"the order of the lists kept", {700, 100}, 500, {400, 100}},
        {"no list below the least", {600, 700}, 60, {48, 48}},
        {"a want below the least is its own", {30, 700}, 20, {30, 48}},
        {"no room at all", {600, 700}, -40, {48, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SheetRoom::share(c.wanted, c.room, least), c.heights);
    }
}

TEST(SheetRoomTest, TheSheetMovesTheLeastDistanceIntoTheBounds) {
    struct Case {
        const char* what;
        QRect frame;
        QPoint place;
    };
    // The bounds end at x 1272 and y 904. A frame 743 high therefore moves up to 904 - 743 = 161,
    // and one 420 wide moves left to 1272 - 420 = 852.
    const QRect bounds(8, 120, 1264, 784);  // a window's area, less the margin
    const QList<Case> cases = {
        {"within: where it is", QRect(430, 400, 420, 300), QPoint(430, 400)},
        {"past the bottom: up", QRect(420, 397, 420, 743), QPoint(420, 161)},
        {"above the top: down", QRect(420, 40, 420, 300), QPoint(420, 120)},
        {"past the right: left", QRect(1000, 400, 420, 300), QPoint(852, 400)},
        {"taller than the bounds: on their top", QRect(420, 300, 420, 900), QPoint(420, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SheetRoom::placeWithin(c.frame, bounds), c.place);
    }
}

}  // namespace
