// Frame speed of the magnifier: the real application in the kit's real frame
// cycle and window, in a private X server (Xvfb) that the benchmark starts,
// with a fixed picture (generated, 400 x 400) and the pointer held at 100,100.
//
//   frame_bench               ms per frame, median and p90, of the empty
//                             frame and the full frame at zoom 8, 20 and 50,
//                             drawn by the kit and the plain way, in rounds
//                             that interleave them; ratios within each round
//   frame_bench instructions  instructions per frame of the same frames,
//                             counted by callgrind with llvmpipe on the main
//                             thread (LP_NUM_THREADS=0)
//   frame_bench startup       exec to first frame shown, and resident memory,
//                             of the magnifier and of an empty kit window
//
// The plain way is PlainRenderer: every call sent to OpenGL as it comes, a
// draw call per circle.

#include <FreeImage.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlainRenderer.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Both sides of the picture; writePicture also needs it to turn a top-down y into FreeImage's row
// number.
constexpr int pictureSide = 400;
// Written into mouseX and mouseY before each frame, so every kind magnifies the same spot.
constexpr int pointerX = 100;
constexpr int pointerY = 100;

// One sort of frame to measure. With drawsApp false the cycle only clears and swaps, and zoom is
// not read. The name is also the label of the callgrind dump, so it has to be unique.
struct FrameKind {
    const char* name;
    bool drawsApp;
    bool plain;
    int zoom;
};

// In the order each round draws them.
const FrameKind frameKinds[] = {
    {"empty frame", false, false, 0},  {"kit, zoom 8", true, false, 8},    {"plain, zoom 8", true, true, 8},
    {"kit, zoom 20", true, false, 20}, {"plain, zoom 20", true, true, 20}, {"kit, zoom 50", true, false, 50},
    {"plain, zoom 50", true, true, 50},
};
// Sizes the timings table and marks the end of a round, so a new entry in frameKinds needs no
// other change.
constexpr size_t frameKindCount = sizeof frameKinds / sizeof frameKinds[0];

// Five rounds of seven kinds at 0.6 s come to at least 21 s of timed frames, warm-up not counted.
constexpr int rounds = 5;
constexpr double secondsPerKind = 0.6;
// Frames drawn before timing or counting starts after each switch.
constexpr int warmUpFrames = 5;
// Used on both sides of the callgrind run: the child stops counting after this many cycles and the
// parent divides the totals by it.
constexpr int countedFrames = 5;
constexpr int startupRuns = 20;

// Leaves through std::exit, so a registered stopXvfb still runs and no server is left behind.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "frame_bench: %s\n", what.c_str());
    std::exit(1);
}

fs::path executablePath() { return fs::canonical("/proc/self/exe"); }

// ---- The X server --------------------------------------------------------

pid_t xvfb = -1;

// The guard matters because kill with -1 would signal every process the user may signal, and with
// 0 the whole process group. Setting xvfb back to -1 makes a second call harmless.
void stopXvfb() {
    if (xvfb <= 0) return;
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    xvfb = -1;
}

// Starts Xvfb on a display number it picks itself and points DISPLAY at it.
void startXvfb() {
    // Carries the display number back: Xvfb writes it to ready[1] once it accepts connections, and
    // the parent reads ready[0].
    int ready[2];
    if (pipe(ready) != 0) fail("pipe failed");
    xvfb = fork();
    if (xvfb < 0) fail("fork failed");
    if (xvfb == 0) {
        close(ready[0]);
        // Covers the deaths that skip the atexit handler, such as the benchmark being killed by a
        // signal.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // The write end has no close-on-exec flag, so the same descriptor number is still open in
        // Xvfb after the exec.
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when the exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held its own write end, the read below would never see end of file, and an
    // Xvfb that failed to start would hang the benchmark.
    close(ready[1]);
    // Registered after the fork, so only the parent has the handler.
    std::atexit(stopXvfb);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    // A failed start closes the pipe without a byte. A good one sends, say, "99" and a newline,
    // which makes DISPLAY ":99".
    if (number.empty()) fail("Xvfb did not start");
    // Set in this process, so both its own window and the programs it spawns connect to the
    // private server.
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

// ---- The picture -----------------------------------------------------------

// A fixed 400 x 400 picture of every grey level, so that discs of every size
// are drawn, where the application looks for it from this executable.
void writePicture() {
    // Three levels above the executable's folder: for /a/b/c/d/frame_bench this is /a/data. It
    // does not depend on the working directory.
    const fs::path data = executablePath().parent_path() / "../../../data";
    fs::create_directories(data);
    FIBITMAP* bitmap = FreeImage_Allocate(pictureSide, pictureSide, 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // With a straight grey ramp as palette, the index stored in a pixel is its grey level.
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    for (int y = 0; y < pictureSide; ++y) {
        // FreeImage keeps rows bottom first.
        BYTE* row = FreeImage_GetScanLine(bitmap, pictureSide - 1 - y);
        for (int x = 0; x < pictureSide; ++x) {
            // The wave lies within -1.3 to 1.3, so the level could run from -2 to 258. The clamp
            // keeps it in a byte, as converting a double outside that range is undefined. At x =
            // 0, y = 0 the wave is 0 and the level 128.
            const double wave = std::sin(x / 17.0) * std::cos(y / 23.0) + 0.3 * std::sin((x + y) / 7.0);
            row[x] = static_cast<BYTE>(std::clamp(128.0 + 100.0 * wave, 0.0, 255.0));
        }
    }
    // The result is kept until the bitmap is freed, since fail does not return.
    const bool saved = FreeImage_Save(FIF_GIF, bitmap, (data / "Quiravel.gif").c_str(), 0);
    FreeImage_Unload(bitmap);
    if (!saved) fail("could not write the picture");
}

// ---- Frames in the kit's cycle ----------------------------------------------

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Nearest-rank percentile; values must not be empty. It takes a copy because nth_element reorders.
// For 20 values, 0.9 gives 17.6 and so index 17, and 0.5 gives index 10, the upper of the two
// middle values.
double percentile(std::vector<double> values, double fraction) {
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

struct Timing {
    double median = 0;
    double p90 = 0;
    size_t frames = 0;
};

// The real application, its frames chosen by the benchmark: each kind in
// turn, the pointer held still. Kinds switch between frames, in update.
class BenchApp : public testApp {
public:
    explicit BenchApp(bool counting) : counting(counting) {}

    // startKind comes last, so the first kind's zoom and renderer replace whatever the
    // application's setup chose.
    void setup() override {
        testApp::setup();
        startKind(0);
    }

    // Does not pass on to testApp::update: the benchmark's own bookkeeping takes its place.
    void update() override { counting ? updateCounting() : updateTiming(); }

    // Times run from the start of one draw to the start of the next, so an interval holds the
    // draw, the swap and the following update. Draws 0 to 4 warm up, draw 5 starts the clock, and
    // draw 6 records the first interval, the one from 5 to 6.
    void draw() override {
        const Clock::time_point now = Clock::now();
        if (framesInKind > warmUpFrames) intervals.push_back(milliseconds(now - lastFrame));
        if (framesInKind == warmUpFrames) kindStart = now;
        lastFrame = now;
        ++framesInKind;
        // Repeated each frame, so a pointer event in between cannot move the magnified spot.
        mouseX = pointerX;
        mouseY = pointerY;
        if (frameKinds[kind].drawsApp) testApp::draw();
    }

private:
    // Resets the frame count and intervals together, so nothing measured under one kind leaks into
    // the next. It is called from setup and update, never inside a draw, so no frame is split
    // between two renderers.
    void startKind(size_t next) {
        kind = next;
        framesInKind = 0;
        intervals.clear();
        ofSetCurrentRenderer(frameKinds[kind].plain ? plainRenderer : kitRenderer);
        if (frameKinds[kind].drawsApp) zoom = frameKinds[kind].zoom;
    }

    void updateTiming() {
        // The frame count is tested first because kindStart belongs to the current kind only once
        // the warm-up is over.
        if (framesInKind <= warmUpFrames || milliseconds(Clock::now() - kindStart) < secondsPerKind * 1000) return;
        // Has to be stored before startKind, which clears the intervals.
        timings[round][kind] = Timing{percentile(intervals, 0.5), percentile(intervals, 0.9), intervals.size()};
        if (kind + 1 < frameKindCount) {
            startKind(kind + 1);
            return;
        }
        if (++round < rounds) {
            startKind(0);
            return;
        }
        printTimings();
        // GLUT's main loop does not return, so the run ends here, and the exit handler stops Xvfb.
        std::exit(0);
    }

    // Counts countedFrames whole cycles (update, draw, swap) of each kind, in
    // a dump of its own named after the kind.
    void updateCounting() {
        // Both toggles happen inside an update, which makes the counted stretch whole cycles: on
        // after 5 draws, off after 10, five cycles in between.
        if (!collecting && framesInKind == warmUpFrames) {
            // The parent starts callgrind with collection off, so the first toggle turns it on.
            CALLGRIND_TOGGLE_COLLECT;
            collecting = true;
        } else if (collecting && framesInKind >= warmUpFrames + countedFrames) {
            CALLGRIND_TOGGLE_COLLECT;
            collecting = false;
            // Writes the counts under the kind's name and sets them to zero, so each dump holds
            // one kind alone. countInstructions finds the dump by this name.
            CALLGRIND_DUMP_STATS_AT(frameKinds[kind].name);
            if (kind + 1 == frameKindCount) std::exit(0);
            startKind(kind + 1);
        }
    }

    void printTimings() const {
        std::printf("frame times in ms (a whole cycle: update, clear, draw, swap), pointer at %d,%d\n", pointerX,
                    pointerY);
        std::printf("%d rounds, each drawing every kind for %.1f s in turn; x empty: median over the round's "
                    "empty-frame median\n",
                    rounds, secondsPerKind);
        for (int r = 0; r < rounds; ++r) {
            std::printf("\nround %d\n%-16s  %8s  %8s  %8s  %7s\n", r + 1, "frame", "median", "p90", "x empty",
                        "frames");
            for (size_t k = 0; k < frameKindCount; ++k) {
                const Timing& t = timings[r][k];
                // Divides by kind 0 of the same round, so drift in the machine's speed between
                // rounds mostly cancels. The empty frame itself shows 1.00.
                std::printf("%-16s  %8.2f  %8.2f  %8.2f  %7zu\n", frameKinds[k].name, t.median, t.p90,
                            t.median / timings[r][0].median, t.frames);
            }
        }
        std::printf("\nover the rounds\n%-16s  %10s  %22s\n", "frame", "median ms", "x empty: lowest median highest");
        for (size_t k = 0; k < frameKindCount; ++k) {
            std::vector<double> ratios;
            std::vector<double> medians;
            for (int r = 0; r < rounds; ++r) {
                // Ratios are formed within a round before they are summed up; dividing the overall
                // medians would mix rounds run under different load.
                ratios.push_back(timings[r][k].median / timings[r][0].median);
                medians.push_back(timings[r][k].median);
            }
            std::sort(ratios.begin(), ratios.end());
            std::printf("%-16s  %10.2f  %14.2f %6.2f %7.2f\n", frameKinds[k].name, percentile(medians, 0.5),
                        ratios.front(), percentile(ratios, 0.5), ratios.back());
        }
        std::fflush(stdout);
    }

    bool counting;
    bool collecting = false;
    size_t kind = 0;
    int round = 0;
    // Draws since the last switch: counted in draw, read in update to end the warm-up and the
    // kind.
    int framesInKind = 0;
    Clock::time_point lastFrame;
    Clock::time_point kindStart;
    std::vector<double> intervals;
    // Indexed by round, then by position in frameKinds.
    Timing timings[rounds][frameKindCount];
    ofPtr<ofBaseRenderer> kitRenderer = std::make_shared<ofGLRenderer>();
    ofPtr<ofBaseRenderer> plainRenderer = std::make_shared<PlainRenderer>();
};

// The picture must be on disk before the application's setup runs, and DISPLAY must be set before
// the window opens.
[[noreturn]] void runFrames(bool counting) {
    writePicture();
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new BenchApp(counting));
    std::exit(0);
}

// ---- Child processes -------------------------------------------------------

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& output) {
    const pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // putenv keeps the pointer itself, which is fine here: the strings live in the child's
        // copy of memory until the exec.
        for (const std::string& assignment : environment) putenv(const_cast<char*>(assignment.c_str()));
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        std::vector<char*> arguments;
        for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        // A command that cannot be run shows up as exit status 127 to whoever waits for it.
        _exit(127);
    }
    return pid;
}

// ---- Instructions ------------------------------------------------------------

void countInstructions() {
    // The process id keeps runs side by side from reading each other's dumps.
    const fs::path folder = fs::temp_directory_path() / ("frame_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path out = folder / "callgrind.out";
    std::printf("instructions per frame (a whole cycle), counted by callgrind over %d frames of each kind\n"
                "after %d to warm up; llvmpipe rasterises on the main thread (LP_NUM_THREADS=0)\n\n",
                countedFrames, warmUpFrames);
    // Shows the heading before the long wait for valgrind.
    std::fflush(stdout);
    // Runs this same executable again. Its main sees valgrind and goes straight to the counted
    // frames, on the X server already started here.
    const pid_t child = spawn({"valgrind", "--tool=callgrind", "--collect-atstart=no",
                               "--callgrind-out-file=" + out.string(), executablePath().string(), "instructions"},
                              {"LP_NUM_THREADS=0"}, folder / "valgrind.log");
    int status = 0;
    waitpid(child, &status, 0);
    // Leaves the folder in place on failure, so the log can be read; only a good run removes it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("callgrind run failed; see " + (folder / "valgrind.log").string());

    std::vector<double> perFrame(frameKindCount, 0.0);
    // Goes through every file and matches on the label inside, not on the file name. The log and
    // any dump without a kind's label match nothing and are passed over.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::string line;
        std::string name;
        double total = -1;
        while (std::getline(in, line)) {
            const std::string trigger = "desc: Trigger: Client Request: ";
            if (line.rfind(trigger, 0) == 0) name = line.substr(trigger.size());
            // The number follows the eight characters of "totals: ". A total of 5000000 over 5
            // frames is 1000000 per frame, printed as 1.0.
            if (line.rfind("totals: ", 0) == 0) total = std::stod(line.substr(8));
        }
        for (size_t k = 0; k < frameKindCount; ++k) {
            if (name == frameKinds[k].name && total >= 0) perFrame[k] = total / countedFrames;
        }
    }
    std::printf("%-16s  %14s  %8s\n", "frame", "M instructions", "x empty");
    for (size_t k = 0; k < frameKindCount; ++k) {
        std::printf("%-16s  %14.1f  %8.1f\n", frameKinds[k].name, perFrame[k] / 1e6, perFrame[k] / perFrame[0]);
    }
    fs::remove_all(folder);
}

// ---- Start-up --------------------------------------------------------------------

struct Startup {
    double milliseconds = 0;
    double residentMiB = 0;
};

// The kernel gives the figure in kB: "VmRSS: 51200 kB" becomes 50 MiB, as stod skips leading
// blanks and stops at the unit. Returns 0 when the line cannot be found.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Xlib's default handler ends the program. A window may vanish between being listed and being
// queried, and with this handler the call merely reports failure and the polling goes on.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The one mapped top-level window, or 0.
Window mappedWindow(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
        XFree(children);
    }
    return found;
}

// From fork to the first frame on the screen: the moment a pixel that every
// first frame clears to the background grey shows it. Then, a second later,
// the resident memory.
Startup measureStartup(Display* display, const fs::path& executable) {
    while (mappedWindow(display) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken before the fork, so process creation counts towards the start-up time.
    const Clock::time_point start = Clock::now();
    const pid_t child = spawn({executable.string()}, {}, "/dev/null");
    Startup result;
    for (;;) {
        // Also ends the wait when the program could not be started at all.
        if (Clock::now() - start > std::chrono::seconds(30)) fail(executable.string() + " showed no frame");
        const Window window = mappedWindow(display);
        if (window != 0) {
            // One pixel near the lower right corner of the 1024 x 768 window. A null image means
            // it cannot be read yet, and the loop tries again.
            XImage* image = XGetImage(display, window, 1000, 700, 1, 1, AllPlanes, ZPixmap);
            if (image != nullptr) {
                const unsigned long pixel = XGetPixel(image, 0, 0);
                XDestroyImage(image);
                // 0xC8 is 200 in each of red, green and blue, read as one number from the 24-bit
                // screen.
                if (pixel == 0xC8C8C8) break;
            }
        }
        // The pause bounds how late the frame is noticed, while leaving the processor to the
        // program being timed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    result.milliseconds = milliseconds(Clock::now() - start);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    result.residentMiB = residentMiB(child);
    kill(child, SIGTERM);
    // Reaps the child. Its window may outlast it briefly on the server, which is why the next
    // measurement first waits for an empty screen.
    waitpid(child, nullptr, 0);
    return result;
}

void measureStartups() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) fail("cannot open the X display");
    XSetErrorHandler(ignoreXErrors);
    // The order is relied on below: index 0 is the yardstick, index 1 the program compared with
    // it.
    const fs::path programs[] = {EMPTY_WINDOW_EXE, MAGNIFIER_EXE};
    const char* names[] = {"empty kit window", "magnifier"};
    std::vector<double> times[2];
    std::vector<double> memory[2];
    for (int run = 0; run < startupRuns; ++run) {
        for (int p = 0; p < 2; ++p) {
            const Startup s = measureStartup(display, programs[p]);
            times[p].push_back(s.milliseconds);
            memory[p].push_back(s.residentMiB);
        }
    }
    XCloseDisplay(display);
    std::printf("start-up: fork and exec to the first frame shown, and resident memory a second later;\n"
                "%d runs of each, alternating\n\n", startupRuns);
    std::printf("%-18s  %9s  %9s  %13s\n", "program", "median ms", "p90 ms", "resident MiB");
    for (int p = 0; p < 2; ++p) {
        std::printf("%-18s  %9.1f  %9.1f  %13.1f\n", names[p], percentile(times[p], 0.5), percentile(times[p], 0.9),
                    percentile(memory[p], 0.5));
    }
    // The machine's load drifts: each magnifier run is set against the
    // empty window run just before it.
    std::vector<double> ratios;
    // With 60 ms against 40 ms in the same run the ratio is 1.5.
    for (int run = 0; run < startupRuns; ++run) ratios.push_back(times[1][run] / times[0][run]);
    std::printf("\nmagnifier / empty window: start-up x %.2f (median of runs side by side; quartiles %.2f-%.2f),"
                " resident memory %+.1f MiB\n",
                percentile(ratios, 0.5), percentile(ratios, 0.25), percentile(ratios, 0.75),
                percentile(memory[1], 0.5) - percentile(memory[0], 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Comes before startXvfb: the copy under valgrind uses the display it inherited and must not
    // start a second server.
    if (RUNNING_ON_VALGRIND) runFrames(true);
    if (mode != "" && mode != "instructions" && mode != "startup") {
        std::fprintf(stderr, "usage: frame_bench [instructions | startup]\n");
        return 2;
    }
    startXvfb();
    if (mode == "instructions") {
        countInstructions();
    } else if (mode == "startup") {
        measureStartups();
    } else {
        runFrames(false);
    }
    return 0;
}
