// Input storms on the real program: thousands of pointer moves with hundreds
// of arrow keys among them, sent in one burst, then hundreds of window
// resizes. Every key counts (the zoom ends where the keys take it), the
// program keeps drawing the latest state, and Escape still ends it cleanly.
#include <X11/keysym.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ShownPicture.h"
#include "XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace xharness;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

const fs::path magnifier = MAGNIFIER_EXE;
const fs::path picture = magnifier.parent_path() / "../../../data/Quiravel.gif";

constexpr Rgb red{255, 0, 0};
constexpr int squareSize = 50;
constexpr int startingZoom = 8;

using Size = PictureSize;

Size pictureSize() { return pictureSizeOf(picture); }

// The rightmost and lowest red pixel right of the picture, above the help line.
std::pair<int, int> discFieldExtent(const Snapshot& pixels, Size size, int helpTop) {
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < std::min(helpTop, pixels.height()); ++y) {
        for (int x = size.width + 5; x < pixels.width(); ++x) {
            if (pixels.at(x, y) != red) continue;
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    return {right, bottom};
}

// Discs over a dark block at this zoom: the last centre lies 49 pitches from
// the first, and the radius adds 0.749 to 1 pitch.
AssertionResult darkGridAtZoom(const Snapshot& pixels, Size size, int zoom) {
    const auto [right, bottom] = discFieldExtent(pixels, size, 768 - 20 - 11);
    const double lastCentreX = size.width + 20 + 49.0 * zoom;
    const double lastCentreY = 49.0 * zoom;
    const auto within = [zoom](int edge, double centre) { return edge >= centre + 0.74 * zoom - 2 && edge <= centre + zoom + 1; };
    if (within(right, lastCentreX) && within(bottom, lastCentreY)) return AssertionSuccess();
    return AssertionFailure() << "a dark grid at zoom " << zoom << " expected; red reaches x " << right << ", y "
                              << bottom;
}

// The outline's top left corner: the first red pixel of the picture area.
AssertionResult outlineAt(const Snapshot& pixels, Size size, int x, int y) {
    for (int row = 0; row < size.height; ++row) {
        for (int column = 0; column < size.width; ++column) {
            if (pixels.at(column, row) != red) continue;
            if (std::abs(column - x) <= 1 && std::abs(row - y) <= 1) return AssertionSuccess();
            return AssertionFailure() << "outline expected at " << x << "," << y << ", first red at " << column << ","
                                      << row;
        }
    }
    return AssertionFailure() << "no outline on the picture";
}

class Storm : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey)) << app.describeEnd(); }

    void endWithEscape() {
        window.tapKey(XK_Escape);
        ASSERT_TRUE(app.waitForExit()) << "the program did not end";
        EXPECT_EQ(app.exitStatus(), 0) << app.describeEnd();
        EXPECT_EQ(app.standardOutput(), "");
        EXPECT_EQ(app.standardError(), "");
    }

    XSession x;
    TempDir temp;
    Program app = x.launch(Launch{magnifier, {}, temp.path(), {}, {}});
    AppWindow window = x.waitForWindow(app);
    Size size = pictureSize();
    std::mt19937 random{20261221};
};

TEST_F(Storm, ThousandsOfMovesAndHundredsOfKeysAreAllHandled) {
    const auto [blockX, blockY] = findDarkBlock(window.snapshot(), size, squareSize);
    constexpr int moves = 6000;
    constexpr int keyEvery = 15;  // 400 keys
    std::uniform_int_distribution<int> column(-40, 1060);
    std::uniform_int_distribution<int> row(-40, 800);
    std::bernoulli_distribution up(0.5);
    // The zoom the keys lead to: up adds one, down takes one off above 2.
    int zoom = startingZoom;
    for (int i = 0; i < moves; ++i) {
        window.movePointer(column(random), row(random));
        if (i % keyEvery != 0) continue;
        // Keep the final zoom small enough for the grid to fit the window.
        const bool goUp = zoom < 4 || (zoom < 10 && up(random));
        window.tapKey(goUp ? XK_Up : XK_Down);
        zoom = goUp ? zoom + 1 : std::max(2, zoom - 1);
    }
    window.movePointer(blockX, blockY);
    EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) {
        AssertionResult outline = outlineAt(pixels, size, blockX, blockY);
        return outline ? darkGridAtZoom(pixels, size, zoom) : outline;
    })) << "after " << moves << " moves and " << moves / keyEvery << " keys";
    endWithEscape();
}

TEST_F(Storm, HundredsOfResizesEndInFramesOfTheLastSize) {
    std::uniform_int_distribution<int> width(120, 1400);
    std::uniform_int_distribution<int> height(90, 1100);
    for (int i = 0; i < 400; ++i) window.resize(width(random), height(random));
    // The last size fits the screen, so that its pixels can be read.
    const Size last{900, 640};
    window.resize(last.width, last.height);

    // The help line sits 20 pixels above the bottom of the last size, and
    // the pointer still moves the square there.
    const auto helpLineAt = [&](const Snapshot& pixels, int baseline) -> AssertionResult {
        if (pixels.width() != last.width || pixels.height() != last.height) {
            return AssertionFailure() << "window is " << pixels.width() << "x" << pixels.height();
        }
        for (int y = baseline - 11; y <= baseline + 3; ++y) {
            for (int x = 20; x < 20 + 36 * 8; ++x) {
                if (pixels.at(x, y) != backgroundGrey) return AssertionSuccess();
            }
        }
        return AssertionFailure() << "no help line at y " << baseline;
    };
    EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) { return helpLineAt(pixels, last.height - 20); }));
    window.movePointer(150, 170);
    EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) { return outlineAt(pixels, size, 150, 170); }));
    endWithEscape();
}

}  // namespace
