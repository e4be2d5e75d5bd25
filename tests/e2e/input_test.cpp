// The real program driven with real X input: the pointer moves the sampled
// square, drags store positions outside the window, the arrow keys change the
// disc pitch. Each test runs the program in its own X server.
#include <X11/keysym.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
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
constexpr Rgb white{255, 255, 255};
constexpr int squareSize = 50;
constexpr int startingZoom = 8;
constexpr unsigned leftButton = 1;

using Size = PictureSize;

Size pictureSize() { return pictureSizeOf(picture); }

// Where the pixels of one colour lie within a region.
struct Box {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = -1;
    int bottom = -1;
    int count = 0;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    if (box.count == 0) return out << "none";
    return out << box.count << " pixels in x " << box.left << ".." << box.right << ", y " << box.top << ".."
               << box.bottom;
}

Box find(const Snapshot& pixels, Rgb colour, int left, int top, int right, int bottom) {
    Box box;
    for (int y = std::max(top, 0); y < std::min(bottom, pixels.height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, pixels.width()); ++x) {
            if (pixels.at(x, y) != colour) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    }
    return box;
}

bool near(int seen, int expected) { return seen >= expected - 1 && seen <= expected + 1; }

// The window's regions, from the picture's size: the picture with the square
// outline on it, the disc grid right of it, the help line at the bottom.
class Layout {
public:
    explicit Layout(Size picture) : picture(picture) {}

    Size pictureSize() const { return picture; }

    // Red on the picture can only be the outline; its edges are one pixel
    // lines, which may fall one pixel either side of the exact coordinate.
    AssertionResult redSquareAt(const Snapshot& pixels, int x, int y) const {
        const Box outline = find(pixels, red, 0, 0, discFieldLeft(), picture.height + 2);
        const int clampedX = std::max(x, 0);
        const int clampedY = std::max(y, 0);
        if (near(outline.left, clampedX) && near(outline.top, clampedY) && near(outline.right, x + squareSize) &&
            near(outline.bottom, y + squareSize)) {
            return AssertionSuccess();
        }
        return AssertionFailure() << "red outline expected at " << x << "," << y << "; red on the picture: " << outline;
    }

    // Discs drawn: red right of the picture, and the help line red too.
    AssertionResult discsShown(const Snapshot& pixels) const {
        const Box discs = find(pixels, red, discFieldLeft(), 0, pixels.width(), helpTop());
        const Box help = helpLine(pixels, red);
        if (discs.count > 0 && help.count > 0) return AssertionSuccess();
        return AssertionFailure() << "discs expected; red right of the picture: " << discs
                                  << "; red help line: " << help;
    }

    // No discs: no red anywhere, and the help line white.
    AssertionResult noDiscs(const Snapshot& pixels) const {
        const Box anyRed = find(pixels, red, 0, 0, pixels.width(), pixels.height());
        const Box help = helpLine(pixels, white);
        if (anyRed.count == 0 && help.count > 0) return AssertionSuccess();
        return AssertionFailure() << "no discs expected; red: " << anyRed << "; white help line: " << help;
    }

    // With every sampled pixel dark (grey 64 or less, so every radius at
    // least 0.749 zoom), the grid's last disc centre, 49 pitches from the
    // first, plus its radius gives the red area's right and bottom edges.
    AssertionResult darkGridAtZoom(const Snapshot& pixels, int zoom) const {
        const Box discs = find(pixels, red, discFieldLeft(), 0, pixels.width(), helpTop());
        const double lastCentreX = picture.width + 20 + 49.0 * zoom;
        const double lastCentreY = 49.0 * zoom;
        const auto within = [zoom](int edge, double centre) {
            return edge >= centre + 0.74 * zoom - 2 && edge <= centre + zoom + 1;
        };
        if (within(discs.right, lastCentreX) && within(discs.bottom, lastCentreY)) return AssertionSuccess();
        return AssertionFailure() << "a dark grid at zoom " << zoom << " expected; red right of the picture: " << discs;
    }

    std::pair<int, int> darkBlock(const Snapshot& pixels) const { return findDarkBlock(pixels, picture, squareSize); }

private:
    // Discs reach at most one pitch left of their first column of centres,
    // W + 20; the outline of a square that fits ends at W.
    int discFieldLeft() const { return picture.width + 5; }
    // The help line's cells run from 11 above to 3 below y = height - 20.
    static constexpr int helpTop() { return 768 - 20 - 11; }
    static Box helpLine(const Snapshot& pixels, Rgb colour) {
        return find(pixels, colour, 20, helpTop(), 20 + 36 * 8, 768 - 20 + 3);
    }

    Size picture;
};

class MagnifierInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey)) << app.describeEnd(); }

    XSession x;
    TempDir temp;
    Program app = x.launch(Launch{magnifier, {}, temp.path(), {}, {}});
    AppWindow window = x.waitForWindow(app);
    Layout layout{pictureSize()};
};

TEST_F(MagnifierInput, TheFirstFrameShowsTheSquareAtTheOrigin) {
    EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) {
        AssertionResult square = layout.redSquareAt(pixels, 0, 0);
        return square ? layout.discsShown(pixels) : square;
    }));
}

TEST_F(MagnifierInput, TheSquareFollowsThePointerWhileItFitsOnThePicture) {
    const Size size = layout.pictureSize();
    struct Case {
        int x;
        int y;
        bool fits;
    };
    // Each position that does not fit comes after one that does, so a frame
    // left over from the one before cannot pass for it.
    const Case cases[] = {
        {200, 150, true},
        {size.width - 51, size.height - 51, true},
        {size.width - 50, 100, false},
        {0, size.height - 51, true},
        {100, size.height - 50, false},
        {60, 70, true},
        {size.width + 100, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pointer at " + std::to_string(c.x) + "," + std::to_string(c.y));
        window.movePointer(c.x, c.y);
        EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) {
            if (!c.fits) return layout.noDiscs(pixels);
            AssertionResult square = layout.redSquareAt(pixels, c.x, c.y);
            return square ? layout.discsShown(pixels) : square;
        }));
    }
}

TEST_F(MagnifierInput, ADragOutOfTheWindowStoresThePositionOutside) {
    const std::pair<int, int> targets[] = {{-30, 60}, {60, -30}, {1100, 300}, {300, 900}};
    for (const auto& [targetX, targetY] : targets) {
        SCOPED_TRACE("dragged to " + std::to_string(targetX) + "," + std::to_string(targetY));
        window.movePointer(100, 100);
        ASSERT_TRUE(
            window.waitForSnapshot([&](const Snapshot& pixels) { return layout.redSquareAt(pixels, 100, 100); }));
        window.pressButton(leftButton);
        window.movePointer(targetX, targetY);
        EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) { return layout.noDiscs(pixels); }));
        // Released out there, it stays out there.
        window.releaseButton(leftButton);
        EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) { return layout.noDiscs(pixels); }));
    }
}

TEST_F(MagnifierInput, ArrowKeysChangeThePitchAndDownStopsAtTwo) {
    const auto [blockX, blockY] = layout.darkBlock(window.snapshot());
    window.movePointer(blockX, blockY);
    ASSERT_TRUE(window.waitForSnapshot(
        [&](const Snapshot& pixels) { return layout.darkGridAtZoom(pixels, startingZoom); }));

    struct Step {
        std::vector<unsigned long> keys;
        int zoom;
    };
    // Every step ends on a factor other than the one before, so each check
    // waits for a frame drawn after the keys.
    const Step steps[] = {
        {{XK_Up}, 9},
        {{XK_Up}, 10},
        {std::vector<unsigned long>(8, XK_Down), 2},
        // At 2 the down arrow changes nothing: one up then gives 3.
        {{XK_Down, XK_Up}, 3},
        // Keys whose codes neighbour or mirror the arrows' change nothing (e
        // and g: the arrows' codes less 256), and they do not end the program.
        {{XK_e, XK_g, XK_KP_Add, XK_minus, XK_Left, XK_Right, XK_F1, XK_space, XK_Up}, 4},
        {{XK_Down}, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("expecting zoom " + std::to_string(step.zoom));
        for (unsigned long key : step.keys) window.tapKey(key);
        EXPECT_TRUE(window.waitForSnapshot(
            [&](const Snapshot& pixels) { return layout.darkGridAtZoom(pixels, step.zoom); }));
    }
    EXPECT_FALSE(app.waitForExit(milliseconds(0))) << "the program " << app.describeEnd();
}

// Input sent while the program is held before its main loop is queued, and
// handled before the first frame is drawn: it must be dropped.
TEST(PointerBeforeTheFirstFrameTest, IsLostAndTheSquareStaysAtTheOrigin) {
    XSession x;
    TempDir temp;
    const fs::path release = temp.path() / "release";
    Launch launch{magnifier, {}, temp.path(), {{"HOLD_MAIN_LOOP_UNTIL", release.string()}}, {}};
    preloadLibrary(launch, fs::path(TEST_SUPPORT_LIBS_DIR) / "libmain_loop_hold_shim.so");
    Program app = x.launch(launch);
    AppWindow window = x.waitForWindow(app);
    const Layout layout{pictureSize()};

    window.movePointer(200, 150);
    window.pressButton(leftButton);
    window.movePointer(250, 180);
    window.releaseButton(leftButton);
    window.movePointer(300, 200);
    ASSERT_NE(window.pixel(1023, 767), backgroundGrey) << "a frame was drawn before the input was sent";
    std::ofstream{release};

    ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey)) << app.describeEnd();
    EXPECT_TRUE(layout.redSquareAt(window.snapshot(), 0, 0));
    // The pointer path works once a frame has been shown.
    window.movePointer(200, 150);
    EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) { return layout.redSquareAt(pixels, 200, 150); }));
}

}  // namespace
