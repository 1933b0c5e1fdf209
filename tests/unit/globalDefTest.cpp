// Frame pacing and pointer mapping shared by the browser and the board.
#include "globalDef.hpp"

#include <gtest/gtest.h>

TEST(FrameRest, SleepsAwayWhatIsLeftOfAThirtieth) {
    EXPECT_NEAR(frameRest(0.f), 1.0 / 30, 1e-7);
    EXPECT_NEAR(frameRest(0.01f), 1.0 / 30 - 0.01, 1e-7);
}

TEST(FrameRest, LateFrameGetsNoPause) {
    EXPECT_EQ(frameRest(0.034f), 0.f);
    EXPECT_EQ(frameRest(1.f), 0.f);
}

TEST(MapPointer, StretchesAndTruncatesTowardZero) {
    struct row {
        int line, pointer, span, windowSize, expected;
    } rows[] = {
        {__LINE__, 100, 320, 320, 100}, // window at its own size
        {__LINE__, 200, 320, 640, 100}, // window twice as wide: pointer 2k maps to k
        {__LINE__, 201, 320, 640, 100}, // quotient truncated
        {__LINE__, -1, 320, 640, 0},    // toward zero, not down
        {__LINE__, -3, 320, 640, -1},   {__LINE__, 639, 640, 1280, 319},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(mapPointer(r.pointer, r.span, r.windowSize), r.expected);
    }
}
