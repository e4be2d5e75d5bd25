// The kit's renderer holds filled circles back and draws them from a mask;
// its frames must show the pixels of the plain way, a draw call per circle.
// The test application draws each frame both ways in a private X server.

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

constexpr int windowWidth = 1024;
constexpr int windowHeight = 768;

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
};

// Runs the test application on frames and compares each frame's two versions.
std::vector<Comparison> drawBothWays(const std::vector<std::string>& frames, bool redArea) {
    XSession session;
    TempDir output;
    Launch launch{discFrames, {output.path().string()}, {}, {}, {}};
    launch.arguments.insert(launch.arguments.end(), frames.begin(), frames.end());
    Program program = session.launch(launch);
    EXPECT_TRUE(program.waitForExit(std::chrono::seconds(60))) << program.describeEnd();
    EXPECT_EQ(program.exitStatus(), 0) << program.describeEnd() << program.standardError();

    const uint32_t red = rgba(255, 0, 0);
    const uint32_t background = rgba(200, 200, 200);
    std::vector<Comparison> comparisons;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame kit = readFrame(output.path() / (std::to_string(i) + "-kit.rgba"));
        const Frame plain = readFrame(output.path() / (std::to_string(i) + "-plain.rgba"));
        EXPECT_EQ(kit.size(), static_cast<size_t>(windowWidth * windowHeight)) << frames[i];
        EXPECT_EQ(plain.size(), kit.size()) << frames[i];
        Comparison comparison;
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
