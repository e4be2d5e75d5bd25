// Start-up of the real program, and of a program on the kit that notes its
// callbacks, each in a private X server.
#include <GL/glew.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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

TEST(ExtensionLoaderTest, FailureIsReportedOnceAndTheProgramRunsOn) {
    XSession x;
    TempDir temp;
    Launch launch;
    launch.executable = magnifier;
    launch.workingDirectory = temp.path();
    launch.setEnvironment["LD_PRELOAD"] = std::string(TEST_SUPPORT_LIBS_DIR) + "/libglew_fail_shim.so";
    // A sanitizer runtime insists on coming first among the libraries.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    launch.setEnvironment["ASAN_OPTIONS"] =
        std::string(sanitizerOptions ? sanitizerOptions : "") + ":verify_asan_link_order=0";
    Program app = x.launch(launch);
    AppWindow window = x.waitForWindow(app);
    ASSERT_TRUE(window.waitForPixel(window.width() - 1, window.height() - 1, backgroundGrey));

    const char* loaderText = reinterpret_cast<const char*>(glewGetErrorString(GLEW_ERROR_NO_GL_VERSION));
    EXPECT_EQ(app.standardError(), logLine(OF_LOG_ERROR, ofFormatString(ofMessages::extensionLoaderFailed, loaderText)));
    EXPECT_EQ(app.standardOutput(), "");
    EXPECT_EQ(quietCornerStrayPixels(window), 0);
}

// ---- Callback order, seen by a program on the kit.

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool isInputCallback(const std::string& name) {
    return name.rfind("mouse", 0) == 0 || name.rfind("key", 0) == 0;
}

TEST(CallbackOrderTest, SetupAndOneUpdateComeFirstAndPointerMovesBeforeTheFirstFrameAreLost) {
    XSession x;
    TempDir temp;
    const fs::path orderLog = temp.path() / "order.log";
    Launch launch;
    launch.executable = fs::path(TEST_APPS_DIR) / "order_app/bin/order_app";
    launch.workingDirectory = temp.path();
    launch.setEnvironment["ORDER_LOG"] = orderLog.string();
    Program app = x.launch(launch);
    AppWindow window = x.waitForWindow(app);

    // Move the pointer about over the window from the moment it is mapped
    // until the first frame shows.
    for (int step = 0; window.pixel(1023, 767) != backgroundGrey; ++step) {
        ASSERT_LT(step, 2000) << "no first frame; the program " << app.describeEnd();
        window.movePointer(300 + step % 2 * 200, 300);
    }
    // Once a frame has been shown, moves do arrive.
    const auto movedAfterFirstFrame = [&] {
        const std::vector<std::string> notes = linesOf(orderLog);
        return std::find(notes.begin(), notes.end(), "mouseMoved") != notes.end();
    };
    for (int step = 0; !movedAfterFirstFrame(); ++step) {
        ASSERT_LT(step, 2000) << "no pointer move reached the application";
        window.movePointer(400 + step % 2 * 10, 400);
    }
    window.tapKey(XK_Escape);
    ASSERT_TRUE(app.waitForExit()) << app.describeEnd();

    const std::vector<std::string> notes = linesOf(orderLog);
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[0], "setup");
    EXPECT_EQ(notes[1], "update");
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "setup"), 1);
    const auto firstDraw = std::find(notes.begin(), notes.end(), "draw");
    ASSERT_NE(firstDraw, notes.end());
    const auto firstInput = std::find_if(notes.begin(), notes.end(), isInputCallback);
    EXPECT_GT(firstInput, firstDraw) << "a pointer or key callback came before the first draw";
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
