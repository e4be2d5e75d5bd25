// Soak: the real program for tens of thousands of frames with the pointer
// sweeping the picture and the zoom going up and down, its resident memory
// sampled as it goes. Too long for the suite: disabled, and run by
// scripts/soak.sh, which preloads the frame counter (SOAK_FRAME_COUNTER) and
// sets the number of frames (SOAK_FRAMES).
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace xharness;
using Clock = std::chrono::steady_clock;

// Frames before the first sample that counts: the driver's caches fill.
constexpr uint64_t warmUpFrames = 3000;
constexpr uint64_t framesPerSample = 1000;
constexpr long allowedGrowthKib = 1024;

uint64_t framesShown(const fs::path& countFile) {
    std::ifstream in(countFile, std::ios::binary);
    uint64_t frames = 0;
    in.read(reinterpret_cast<char*>(&frames), sizeof frames);
    return in ? frames : 0;
}

long residentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(Soak, DISABLED_ResidentMemoryStaysFlatOverTensOfThousandsOfFrames) {
    const char* counter = std::getenv("SOAK_FRAME_COUNTER");
    ASSERT_NE(counter, nullptr) << "run through scripts/soak.sh";
    const char* framesWanted = std::getenv("SOAK_FRAMES");
    const uint64_t totalFrames = framesWanted != nullptr ? std::stoull(framesWanted) : 30000;
    ASSERT_GT(totalFrames, warmUpFrames + framesPerSample);

    XSession x;
    TempDir temp;
    const fs::path countFile = temp.path() / "frames";
    Launch launch{MAGNIFIER_EXE, {}, temp.path(), {{"FRAME_COUNT_FILE", countFile.string()}}, {}};
    preloadLibrary(launch, counter);
    Program app = x.launch(launch);
    AppWindow window = x.waitForWindow(app);
    ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey)) << app.describeEnd();

    std::printf("%10s %10s %12s\n", "frames", "seconds", "resident KiB");
    const auto start = Clock::now();
    std::vector<long> samples;
    uint64_t nextSample = warmUpFrames;
    long warmResident = -1;
    for (int step = 0;; ++step) {
        // A Lissajous sweep over the picture and a little beyond it.
        const double t = step * 0.01;
        window.movePointer(240 + static_cast<int>(260 * std::sin(3 * t)), 240 + static_cast<int>(260 * std::sin(2 * t)));
        // The zoom climbs from 8 to 20 and back, a key every seven moves.
        if (step % 7 == 0) window.tapKey((step / (7 * 12)) % 2 == 0 ? XK_Up : XK_Down);

        const uint64_t frames = framesShown(countFile);
        if (frames < nextSample) continue;
        const long resident = residentKib(app.pid());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%10llu %10.1f %12ld\n", static_cast<unsigned long long>(frames), seconds, resident);
        std::fflush(stdout);
        if (warmResident < 0) warmResident = resident;
        samples.push_back(resident);
        nextSample += framesPerSample;
        if (frames >= totalFrames) break;
        ASSERT_FALSE(app.waitForExit(milliseconds(0))) << app.describeEnd();
    }
    long highest = warmResident;
    for (const long resident : samples) highest = std::max(highest, resident);
    std::printf("growth after warm-up: %ld KiB (allowed %ld)\n", highest - warmResident, allowedGrowthKib);
    EXPECT_LT(highest - warmResident, allowedGrowthKib);

    window.tapKey(XK_Escape);
    ASSERT_TRUE(app.waitForExit()) << "the program did not end";
    EXPECT_EQ(app.exitStatus(), 0) << app.describeEnd();
    EXPECT_EQ(app.standardError(), "");
}

}  // namespace
