// Start-up of the real program, and of a program on the kit that notes its
// callbacks, each in a private X server.
#include <GL/glew.h>
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XSession.h"
#include "ofLog.h"
#include "ofMessages.h"

namespace {

namespace fs = std::filesystem;
using namespace xharness;

const fs::path magnifier = MAGNIFIER_EXE;
// The picture folder the staged program finds: three up from its folder.
const fs::path stagedData = magnifier.parent_path() / "../../../data";

// Nothing is ever drawn here: below the help line and right of it, below the
// disc grid, and beyond a picture of any likely size.
constexpr int quietLeft = 800;
constexpr int quietTop = 720;

std::string logLine(ofLogLevel level, const std::string& message) {
    return std::string(ofMessages::logModule) + ": " + ofGetLogLevelName(level) + ": " + message + "\n";
}

// Counts the pixels of the quiet corner that are not the background.
int quietCornerStrayPixels(const AppWindow& window) {
    const Snapshot pixels = window.snapshot();
    int stray = 0;
    for (int y = quietTop; y < pixels.height(); ++y) {
        for (int x = quietLeft; x < pixels.width(); ++x) stray += pixels.at(x, y) != backgroundGrey;
    }
    return stray;
}

void copyData(const fs::path& to) {
    fs::create_directories(to);
    fs::copy(fs::canonical(stagedData), to, fs::copy_options::recursive);
}

// Makes folders under base so that base/<folders>/tail has exactly length
// bytes of path, each folder name shorter than the system's 255.
fs::path pathOfLength(const fs::path& base, const std::string& tail, size_t length) {
    const size_t fixed = base.string().size() + 1 + tail.size();
    if (length <= fixed + 1) throw std::invalid_argument("path length too short for its base");
    // Each folder takes its name and one slash.
    const size_t padding = length - fixed;
    const size_t folders = (padding + 200) / 201;
    const size_t names = padding - folders;
    fs::path result = base;
    for (size_t i = 0; i < folders; ++i) {
        const size_t size = names / folders + (i < names % folders ? 1 : 0);
        result /= std::string(size, 'd');
    }
    result /= tail;
    if (result.string().size() != length) throw std::logic_error("padded path has the wrong length");
    return result;
}

// ---- Where the program is started from and what it sees then.

struct Arranged {
    Launch launch;
    std::string expectedError;
};

struct LaunchCase {
    const char* name;
    std::function<Arranged(const fs::path& temp)> arrange;
};

void PrintTo(const LaunchCase& launchCase, std::ostream* out) { *out << launchCase.name; }

// The buffer the executable's path must fit in, its end included.
constexpr size_t pathBuffer = 1024;

// The executable copied to a path of exactly length bytes, with a copy of the
// data either three levels above its folder or three levels above a separate
// launch folder.
enum class DataBeside { executable, launchFolder };

Arranged executableAtPathLength(const fs::path& temp, size_t length, DataBeside data) {
    const fs::path executable = pathOfLength(temp / "exe", "q/r/s/magnifier", length);
    fs::create_directories(executable.parent_path());
    fs::copy_file(magnifier, executable);
    const fs::path launchFolder = temp / "launch/x/y/z";
    fs::create_directories(launchFolder);
    if (data == DataBeside::executable) {
        copyData(executable.parent_path() / "../../../data");
    } else {
        copyData(launchFolder / "../../../data");
    }
    Arranged arranged;
    arranged.launch.executable = executable;
    arranged.launch.workingDirectory = launchFolder;
    return arranged;
}

const LaunchCase launchCases[] = {
    {"JunkArgumentsFromAnUnrelatedFolder",
     [](const fs::path& temp) {
         Arranged arranged;
         arranged.launch.executable = magnifier;
         // GLUT would act on the first four if it saw them.
         arranged.launch.arguments = {"-geometry", "100x100+5+5", "-iconic", "-display", ":12345", "--foo", "bar"};
         arranged.launch.workingDirectory = temp;
         return arranged;
     }},
    {"ThroughASymbolicLink",
     [](const fs::path& temp) {
         fs::create_symlink(fs::canonical(magnifier), temp / "magnifier");
         Arranged arranged;
         arranged.launch.executable = temp / "magnifier";
         arranged.launch.workingDirectory = temp;
         return arranged;
     }},
    {"CopiedAloneThreeLevelsBelowData",
     [](const fs::path& temp) {
         copyData(temp / "data");
         fs::create_directories(temp / "a/b/c");
         fs::copy_file(magnifier, temp / "a/b/c/magnifier");
         Arranged arranged;
         arranged.launch.executable = temp / "a/b/c/magnifier";
         arranged.launch.workingDirectory = "/";
         return arranged;
     }},
    {"PathThatJustFitsTheBuffer",
     [](const fs::path& temp) { return executableAtPathLength(temp, pathBuffer - 1, DataBeside::executable); }},
    {"PathOneByteTooLongResolvesFromTheLaunchFolder",
     [](const fs::path& temp) {
         Arranged arranged = executableAtPathLength(temp, pathBuffer, DataBeside::launchFolder);
         arranged.expectedError =
             logLine(OF_LOG_FATAL_ERROR, ofFormatString(ofMessages::executablePathTooLong,
                                                        static_cast<unsigned>(pathBuffer + 1)));
         return arranged;
     }},
};

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {
protected:
    XSession x;
    TempDir temp;
};

TEST_P(LaunchTest, OpensItsWindowFindsItsPictureAndPrintsOnlyWhatIsExpected) {
    const Arranged arranged = GetParam().arrange(temp.path());
    Program app = x.launch(arranged.launch);
    AppWindow window = x.waitForWindow(app);
    ASSERT_TRUE(window.waitForPixel(window.width() - 1, window.height() - 1, backgroundGrey));

    EXPECT_EQ(window.width(), 1024);
    EXPECT_EQ(window.height(), 768);
    EXPECT_EQ(window.title(), "");
    EXPECT_EQ(quietCornerStrayPixels(window), 0);
    // Everything start-up prints comes before the first frame; the logger
    // flushes each line.
    EXPECT_EQ(app.standardError(), arranged.expectedError);
    EXPECT_EQ(app.standardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Startup, LaunchTest, ::testing::ValuesIn(launchCases),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

// ---- A failed extension loader.

// The program from folder, its extension loader made to fail by a shim.
Launch withFailingLoader(const fs::path& folder) {
    Launch launch;
    launch.executable = magnifier;
    launch.workingDirectory = folder;
    preloadLibrary(launch, fs::path(TEST_SUPPORT_LIBS_DIR) / "libglew_fail_shim.so");
    return launch;
}

// What the program prints of the shim's failure: its one line, and the empty
// line that the message's own line feed leaves.
std::string loaderFailureOutput() {
    const char* loaderText = reinterpret_cast<const char*>(glewGetErrorString(GLEW_ERROR_NO_GL_VERSION));
    return logLine(OF_LOG_ERROR, ofFormatString(ofMessages::extensionLoaderFailed, loaderText));
}

TEST(ExtensionLoaderTest, FailureIsReportedOnceAndTheProgramRunsOn) {
    XSession x;
    TempDir temp;
    Program app = x.launch(withFailingLoader(temp.path()));
    AppWindow window = x.waitForWindow(app);
    ASSERT_TRUE(window.waitForPixel(window.width() - 1, window.height() - 1, backgroundGrey));

    EXPECT_EQ(app.standardError(), loaderFailureOutput());
    EXPECT_EQ(app.standardOutput(), "");
    EXPECT_EQ(quietCornerStrayPixels(window), 0);
}

TEST(ExtensionLoaderTest, WithNoEntryPointLoadedTheProgramStillDrawsItsView) {
    XSession x;
    TempDir temp;
    Launch launch = withFailingLoader(temp.path());
    launch.setEnvironment["GLEW_FAIL_SHIM_LOAD_NOTHING"] = "1";
    Program app = x.launch(launch);
    AppWindow window = x.waitForWindow(app);
    ASSERT_TRUE(window.waitForPixel(window.width() - 1, window.height() - 1, backgroundGrey)) << app.describeEnd();
    // The picture's top-left square is dark, so the first frames show red discs.
    EXPECT_TRUE(window.waitForPixel(480 + 20, 8, Rgb{255, 0, 0})) << app.describeEnd();

    window.tapKey(XK_Escape);
    ASSERT_TRUE(app.waitForExit()) << "the program did not end";
    EXPECT_EQ(app.exitStatus(), 0) << app.describeEnd();
    EXPECT_EQ(app.standardError(), loaderFailureOutput());
}

// ---- Callback order, seen by a program on the kit.

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool isPointerCallback(const std::string& name) { return name.rfind("mouse", 0) == 0; }

// The program is held before its main loop (a preloaded glutMainLoop waits
// for a file), so what it noted by then ran before the loop, and pointer input
// sent then is handled before the first frame.
TEST(CallbackOrderTest, SetupAndOneUpdateRunBeforeTheLoopAndEarlyPointerInputIsLost) {
    XSession x;
    TempDir temp;
    const fs::path orderLog = temp.path() / "order.log";
    const fs::path release = temp.path() / "release";
    Launch launch;
    launch.executable = fs::path(TEST_APPS_DIR) / "order_app/bin/order_app";
    launch.workingDirectory = temp.path();
    launch.setEnvironment["ORDER_LOG"] = orderLog.string();
    launch.setEnvironment["HOLD_MAIN_LOOP_UNTIL"] = release.string();
    preloadLibrary(launch, fs::path(TEST_SUPPORT_LIBS_DIR) / "libmain_loop_hold_shim.so");
    Program app = x.launch(launch);
    AppWindow window = x.waitForWindow(app);

    const std::vector<std::string> beforeTheLoop{"setup", "update"};
    for (int step = 0; linesOf(orderLog) != beforeTheLoop; ++step) {
        ASSERT_LT(step, 2000) << "noted before the loop: " << ::testing::PrintToString(linesOf(orderLog));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    window.movePointer(300, 300);
    window.pressButton(1);
    window.movePointer(350, 320);
    window.releaseButton(1);
    window.movePointer(400, 340);
    ASSERT_EQ(linesOf(orderLog), beforeTheLoop) << "the program was not held before its main loop";
    std::ofstream{release};
    ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey)) << app.describeEnd();

    // Once a frame has been shown, moves do arrive.
    const auto moveArrived = [&] {
        const std::vector<std::string> notes = linesOf(orderLog);
        return std::find(notes.begin(), notes.end(), "mouseMoved") != notes.end();
    };
    for (int step = 0; !moveArrived(); ++step) {
        ASSERT_LT(step, 2000) << "no pointer move reached the application";
        window.movePointer(500 + step % 2 * 10, 400);
    }
    window.tapKey(XK_Escape);
    ASSERT_TRUE(app.waitForExit()) << app.describeEnd();

    const std::vector<std::string> notes = linesOf(orderLog);
    const auto firstDraw = std::find(notes.begin(), notes.end(), "draw");
    ASSERT_NE(firstDraw, notes.end());
    // Between the first update and the first draw only a reshape may come.
    for (auto note = notes.begin() + 2; note != firstDraw; ++note) EXPECT_EQ(*note, "windowResized");
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "setup"), 1);
    // Only the moves sent after the first frame arrived: no press, release or
    // drag, and no move before the first draw.
    EXPECT_EQ(std::find_if(notes.begin(), firstDraw, isPointerCallback), firstDraw);
    for (const char* name : {"mousePressed", "mouseReleased", "mouseDragged"}) {
        EXPECT_EQ(std::count(notes.begin(), notes.end(), name), 0) << name;
    }
}

// ---- No X display.

TEST(NoDisplayTest, EndsQuicklyWithAFailureStatus) {
    TempDir temp;
    Launch launch;
    launch.executable = magnifier;
    launch.workingDirectory = temp.path();
    launch.unsetEnvironment = {"DISPLAY"};
    Program app = Program::start(launch);
    ASSERT_TRUE(app.waitForExit()) << "still running without a display";
    ASSERT_TRUE(app.exitStatus().has_value()) << app.describeEnd();
    EXPECT_NE(*app.exitStatus(), 0);
}

}  // namespace
