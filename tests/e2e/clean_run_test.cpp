// The real program from start to Escape under valgrind's memcheck: no
// invalid access, no use of undefined values and no leak in our code. Slow
// (the software OpenGL driver under memcheck), so one short run: the first
// frame, a pointer move over the picture, a key, Escape.
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace xharness;

// Valgrind runs the program some fifty times slower.
constexpr milliseconds underMemcheck{180000};
constexpr int errorStatus = 99;

const fs::path suppressions = fs::path(__FILE__).parent_path() / "../sanitizer/valgrind.supp";

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CleanRun, FromStartToEscapeUnderMemcheckReportsNothingOfOurs) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "memcheck cannot run a program built with AddressSanitizer";
#endif
    XSession x;
    TempDir temp;
    const fs::path log = temp.path() / "memcheck.log";
    Launch launch;
    launch.executable = "valgrind";
    launch.arguments = {"--tool=memcheck",
                        "--log-file=" + log.string(),
                        "--error-exitcode=" + std::to_string(errorStatus),
                        "--leak-check=full",
                        "--show-leak-kinds=definite,indirect",
                        "--errors-for-leak-kinds=definite,indirect",
                        // The picture decoder's processes end through _exit
                        // and are no business of this run.
                        "--child-silent-after-fork=yes",
                        "--num-callers=40",
                        "--suppressions=" + fs::canonical(suppressions).string(),
                        MAGNIFIER_EXE};
    launch.workingDirectory = temp.path();
    // One rasteriser thread fewer to run under memcheck's lock.
    launch.setEnvironment["LP_NUM_THREADS"] = "0";
    // Libraries stay loaded to the end, so that the leak check can still
    // name the driver's frames (see keep_libraries_shim.c).
    preloadLibrary(launch, fs::path(TEST_SUPPORT_LIBS_DIR) / "libkeep_libraries_shim.so");
    Program app = x.launch(launch);
    AppWindow window = x.waitForWindow(app, underMemcheck);
    ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey, underMemcheck)) << app.describeEnd();

    // A frame that samples the picture and draws discs, then one at a new zoom.
    window.movePointer(120, 140);
    window.tapKey(XK_Up);
    ASSERT_TRUE(window.waitForSnapshot(
        [](const Snapshot& pixels) {
            for (int x = 500; x < 1000; x += 2) {
                if (pixels.at(x, 200) == Rgb{255, 0, 0}) return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure() << "no red disc right of the picture";
        },
        underMemcheck));
    window.tapKey(XK_Escape);
    ASSERT_TRUE(app.waitForExit(underMemcheck)) << "still running under memcheck";

    const std::string report = readFile(log);
    EXPECT_EQ(app.exitStatus(), 0) << app.describeEnd() << "\n" << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
    EXPECT_EQ(app.standardOutput(), "");
    EXPECT_EQ(app.standardError(), "");
}

}  // namespace
