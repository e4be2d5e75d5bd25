// The kit's renderer holds drawing back and paints it on the CPU; its frames
// must show the pixels of the plain way, everything sent to OpenGL as it
// comes, a draw call per circle. The test application draws each frame both
// ways in a private X server.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace xharness;

const fs::path discFrames = fs::path(TEST_APPS_DIR) / "disc_frames/bin/disc_frames";

struct WindowSize {
    int width, height;
};
constexpr WindowSize defaultSize{1024, 768};

using Frame = std::vector<uint32_t>;  // RGBA pixels

Frame readFrame(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Frame frame(bytes.size() / 4);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(frame.size() * 4),
              reinterpret_cast<char*>(frame.data()));
    return frame;
}

uint32_t rgba(int r, int g, int b) {
    const unsigned char bytes[] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                   static_cast<unsigned char>(b), 255};
    uint32_t pixel = 0;
    std::copy(bytes, bytes + 4, reinterpret_cast<unsigned char*>(&pixel));
    return pixel;
}

struct Comparison {
    int differing = 0;
    // Pixels of the plain frame that are red (the application's frames) or
    // not the background (the scenes).
    int area = 0;
    // Draw calls each renderer sent to OpenGL.
    long kitDrawCalls = -1;
    long plainDrawCalls = -1;
};

// Runs the test application on frames and compares each frame's two versions.
std::vector<Comparison> drawBothWays(const std::vector<std::string>& frames, bool redArea,
                                     WindowSize size = defaultSize) {
    XSession session;
    TempDir output;
    Launch launch{discFrames, {output.path().string(), std::to_string(size.width) + "x" + std::to_string(size.height)},
                  {}, {}, {}};
    launch.arguments.insert(launch.arguments.end(), frames.begin(), frames.end());
    preloadLibrary(launch, fs::path(TEST_SUPPORT_LIBS_DIR) / "libdraw_count_shim.so");
    Program program = session.launch(launch);
    EXPECT_TRUE(program.waitForExit(std::chrono::seconds(60))) << program.describeEnd();
    EXPECT_EQ(program.exitStatus(), 0) << program.describeEnd() << program.standardError();

    const uint32_t red = rgba(255, 0, 0);
    const uint32_t background = rgba(200, 200, 200);
    std::vector<Comparison> comparisons;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame kit = readFrame(output.path() / (std::to_string(i) + "-kit.rgba"));
        const Frame plain = readFrame(output.path() / (std::to_string(i) + "-plain.rgba"));
        EXPECT_EQ(kit.size(), static_cast<size_t>(size.width * size.height)) << frames[i];
        EXPECT_EQ(plain.size(), kit.size()) << frames[i];
        Comparison comparison;
        std::ifstream(output.path() / (std::to_string(i) + "-kit.draws")) >> comparison.kitDrawCalls;
        std::ifstream(output.path() / (std::to_string(i) + "-plain.draws")) >> comparison.plainDrawCalls;
        for (size_t p = 0; p < plain.size() && p < kit.size(); ++p) {
            comparison.differing += kit[p] != plain[p];
            comparison.area += redArea ? plain[p] == red : plain[p] != background;
        }
        comparisons.push_back(comparison);
    }
    return comparisons;
}

}  // namespace

TEST(DiscEquivalence, ApplicationFramesShowThePlainWaysPixels) {
    // Zoom from the least to one whose single disc covers the window (drawn
    // the plain way, too far out for the mask); pointers at the picture's
    // corner, its far limit (the picture is 480 x 480) and in between.
    const int zooms[] = {2, 8, 13, 20, 50, 9000};
    const int pointers[][2] = {{0, 0}, {100, 100}, {215, 37}, {429, 429}};
    std::vector<std::string> frames;
    for (int zoom : zooms) {
        for (const auto& pointer : pointers) {
            frames.push_back("app:" + std::to_string(zoom) + ":" + std::to_string(pointer[0]) + ":" +
                             std::to_string(pointer[1]));
        }
    }
    const std::vector<Comparison> comparisons = drawBothWays(frames, true);
    ASSERT_EQ(comparisons.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // Discs are drawn in every one of these frames.
        EXPECT_GT(comparisons[i].area, 2000) << frames[i];
        EXPECT_LE(comparisons[i].differing * 1000, comparisons[i].area)
            << frames[i] << ": " << comparisons[i].differing << " of " << comparisons[i].area << " pixels differ";
    }
}

TEST(DiscEquivalence, MixedDrawingShowsThePlainWaysPixels) {
    const std::vector<std::string> frames = {"scene:overlaps", "scene:clear",       "scene:blending",
                                             "scene:sizes",    "scene:resolutions", "scene:viewports"};
    const std::vector<Comparison> comparisons = drawBothWays(frames, false);
    ASSERT_EQ(comparisons.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GT(comparisons[i].area, 2000) << frames[i];
        EXPECT_LE(comparisons[i].differing * 1000, comparisons[i].area)
            << frames[i] << ": " << comparisons[i].differing << " of " << comparisons[i].area << " pixels differ";
    }
}

// Outlines, the picture, text and textures are held too, and so are whole
// application frames: the kit's renderer sends OpenGL no draw call for them,
// and the frames are the plain way's to the pixel, at window sizes whose
// mapping to pixels is exact and at ones where it rounds. What it cannot hold
// it draws as it comes, in order among what it holds: lines whose ends lie
// where the rounding decides which pixels they take, things cut off, wider,
// smoothed or translucent lines, tinted or translucent textures.
TEST(DiscEquivalence, HeldOutlinesAndTexturesShowThePlainWaysPixelsExactly) {
    const std::vector<std::string> frames = {
        "scene:textures", "app:8:0:0",       "app:8:100:100",  "app:20:215:37", "app:2:429:429",
        "app:13:33:7",    "app:50:1:429",    "scene:outlines", "scene:outlines-drawn-as-they-come",
        "scene:textures-drawn-as-they-come"};
    const size_t allHeld = 7;
    const size_t mostlyHeld = 8;
    for (const WindowSize size : {defaultSize, WindowSize{1000, 700}, WindowSize{803, 611}}) {
        const std::string sizeName = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::vector<Comparison> comparisons = drawBothWays(frames, false, size);
        ASSERT_EQ(comparisons.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const Comparison& c = comparisons[i];
            EXPECT_GT(c.area, 1500) << frames[i] << " at " << sizeName;
            EXPECT_EQ(c.differing, 0) << frames[i] << " at " << sizeName;
            EXPECT_GT(c.plainDrawCalls, 3) << frames[i] << " at " << sizeName;
            if (i < allHeld) {
                EXPECT_EQ(c.kitDrawCalls, 0) << frames[i] << " at " << sizeName;
            } else if (i < mostlyHeld) {
                EXPECT_LT(c.kitDrawCalls * 4, c.plainDrawCalls) << frames[i] << " at " << sizeName;
            } else {
                EXPECT_GT(c.kitDrawCalls, 0) << frames[i] << " at " << sizeName;
                EXPECT_LT(c.kitDrawCalls, c.plainDrawCalls) << frames[i] << " at " << sizeName;
            }
        }
    }
}
