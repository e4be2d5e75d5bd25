// The arrow-key rule for the enlargement factor.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "testApp.h"

namespace {

// Feeds key presses to a testApp and compares the resulting zoom with a table. Down subtracts 1
// only while the value is above 2, and up adds 1 until the largest int. Values already below 2 are
// therefore left alone by down, not raised to 2. Releases must change neither zoom nor the mouse
// position.
struct ZoomCase {
    const char* description;
    int start;
    std::vector<int> keys;
    int expected;
};

// Parentheses select the count-and-value constructor; braces would make a two-element list of the
// count and the key.
const std::vector<int> repeated(int key, int times) { return std::vector<int>(static_cast<size_t>(times), key); }

const ZoomCase zoomCases[] = {
    {"six downs from 8 reach 2", 8, repeated(OF_KEY_DOWN, 6), 2},
    {"the seventh down stays at 2", 8, repeated(OF_KEY_DOWN, 7), 2},
    {"many downs stay at 2", 8, repeated(OF_KEY_DOWN, 50), 2},
    {"3 goes down to 2", 3, {OF_KEY_DOWN}, 2},
    {"2 stays, then up gives 3", 2, {OF_KEY_DOWN, OF_KEY_UP}, 3},
    {"1 stays under down", 1, {OF_KEY_DOWN}, 1},
    {"0 stays under down", 0, {OF_KEY_DOWN}, 0},
    {"a negative value stays under down", -5, {OF_KEY_DOWN}, -5},
    {"up still adds to a value below 2", -5, {OF_KEY_UP}, -4},
    {"a hundred ups from 8 give 108", 8, repeated(OF_KEY_UP, 100), 108},
    {"plus, minus, left, right, e, g and escape change nothing", 8, {43, 45, 356, 358, 101, 103, 27}, 8},
    {"up stops at the largest int", INT_MAX - 1, repeated(OF_KEY_UP, 3), INT_MAX},
    {"down works from the largest int", INT_MAX, {OF_KEY_DOWN}, INT_MAX - 1},
};

}  // namespace

TEST(ZoomKeys, PressesFollowTheRule) {
    for (const ZoomCase& c : zoomCases) {
        SCOPED_TRACE(c.description);
        // A new app for each row, so no zoom carries over.
        testApp app;
        app.zoom = c.start;
        for (int key : c.keys) app.keyPressed(key);
        EXPECT_EQ(app.zoom, c.expected);
    }
}

TEST(ZoomKeys, ReleasesChangeNothing) {
    testApp app;
    app.zoom = 8;
    for (int key : {OF_KEY_UP, OF_KEY_DOWN, 27, 43, 45}) app.keyReleased(key);
    EXPECT_EQ(app.zoom, 8);
    EXPECT_EQ(app.mouseX, 0);
    EXPECT_EQ(app.mouseY, 0);
}
