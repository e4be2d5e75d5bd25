#pragma once
// End-to-end harness: a private X server, programs launched on it, and their
// windows read and driven through Xlib and XTest.
//
// Every process started here runs in a process group of its own and is
// signalled and reaped by the object that started it, also when a test fails
// half-way; should the test process itself die, the kernel kills them
// (parent-death signal). Waits poll with a short interval up to a timeout.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace xharness {

using std::chrono::milliseconds;

// An X window id. Xlib itself stays out of this header: its macros (None,
// True, Status...) clash with GoogleTest's names.
using WindowId = unsigned long;

// Long enough for a loaded machine and a sanitizer build; only a failing test
// waits this long.
inline constexpr milliseconds defaultTimeout{20000};

// A fresh folder under the system's temporary folder, removed with its
// contents on destruction. Its path has no symbolic link in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }

private:
    std::filesystem::path root;
};

// How to start a program. The environment is the test's own, with the
// changes below applied in this order.
struct Launch {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    // Empty: the test's working directory.
    std::filesystem::path workingDirectory;
    std::map<std::string, std::string> setEnvironment;
    std::vector<std::string> unsetEnvironment;
};

// Preloads library into the program, after any preloaded before. Also lets a sanitizer runtime start
// when it is not the first library loaded, as it then is not.
void preloadLibrary(Launch& launch, const std::filesystem::path& library);

// A started program; its standard output and error go to files of its own.
// Destruction ends its process group (SIGTERM, then SIGKILL) and reaps it.
class Program {
public:
    // In a sanitizer build the program also gets keep_libraries_shim.c
    // preloaded, for its leak check.
    static Program start(const Launch& launch);

    Program(Program&& other) noexcept;
    Program& operator=(Program&&) = delete;
    ~Program();

    pid_t pid() const { return processId; }

    // True once the program has ended, waiting at most timeout for it.
    bool waitForExit(milliseconds timeout = defaultTimeout);
    // The exit status, if the program called exit; empty if it is still
    // running or was ended by a signal.
    std::optional<int> exitStatus() const;
    // A readable account of how it ended, for failure messages.
    std::string describeEnd() const;

    std::string standardOutput() const;
    std::string standardError() const;

private:
    friend class XSession;
    Program(pid_t processId, std::filesystem::path outputDir);
    // Starts the program; passedFd, if not -1, becomes its descriptor 3.
    static Program spawn(const Launch& launch, int passedFd);
    void stop();

    pid_t processId = -1;
    std::optional<int> waitStatus;
    std::filesystem::path outputDir;
};

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

inline constexpr Rgb backgroundGrey{200, 200, 200};

// The pixels of a window at one moment, in window coordinates.
class Snapshot {
public:
    Snapshot(int width, int height, std::vector<Rgb> pixels);
    int width() const { return columns; }
    int height() const { return rows; }
    Rgb at(int x, int y) const;

private:
    int columns;
    int rows;
    std::vector<Rgb> pixels;
};

class XSession;

// A program's top-level window on the session's server.
class AppWindow {
public:
    AppWindow(XSession& session, WindowId window);

    // The window's size (not counting a border).
    int width() const;
    int height() const;
    // _NET_WM_NAME if set, else WM_NAME; empty if neither is set.
    std::string title() const;

    Rgb pixel(int x, int y) const;
    Snapshot snapshot() const;
    // Succeeds once pixel (x, y) has the colour, within the timeout.
    ::testing::AssertionResult waitForPixel(int x, int y, Rgb colour, milliseconds timeout = defaultTimeout) const;
    // Succeeds once a snapshot passes check, within the timeout; else fails
    // with what check said of the last one.
    ::testing::AssertionResult waitForSnapshot(const std::function<::testing::AssertionResult(const Snapshot&)>& check,
                                               milliseconds timeout = defaultTimeout) const;

    // Input through XTest, at window coordinates. The window must be on the
    // screen where these land (AppWindow's placement sees to that).
    void movePointer(int x, int y) const;
    void pressButton(unsigned button) const;
    void releaseButton(unsigned button) const;
    void pressKey(unsigned long keysym) const;
    void releaseKey(unsigned long keysym) const;
    void tapKey(unsigned long keysym) const;

    // Asks the window to close as a window manager would: a WM_DELETE_WINDOW
    // message under WM_PROTOCOLS.
    void requestClose() const;

    // Resizes the window (XResizeWindow; no window manager stands between).
    // The program learns of it through its own events: wait for a frame
    // drawn at the new size.
    void resize(int width, int height) const;

private:
    XSession& session;
    WindowId window;
};

// A private Xvfb (1280x1024x24, no TCP) on a display number it picks itself,
// and a connection to it. The server is ended and reaped on destruction.
class XSession {
public:
    static constexpr int screenWidth = 1280;
    static constexpr int screenHeight = 1024;
    // Where found windows are put: far enough in for a 1024x768 window to lie
    // wholly on the screen, which reading its pixels needs.
    static constexpr int placementX = 100;
    static constexpr int placementY = 100;

    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts a program with DISPLAY naming this server (unless the launch
    // unsets it).
    Program launch(Launch launch) const;

    // Waits for the program's window, moves it to the placement above and
    // gives it the keyboard focus. Nothing else on the server makes windows
    // and the program is alone on it, so its window is the one mapped child
    // of the root (the toolkit sets no _NET_WM_PID to tell it by). Throws if
    // none appears within the timeout, or if the program ends first.
    AppWindow waitForWindow(Program& program, milliseconds timeout = defaultTimeout);

private:
    friend class AppWindow;
    struct Connection;
    // Throws if an X request since the last check failed; what names the step.
    void checkErrors(const char* what) const;

    // Declared in this order so that the connection closes before the
    // server is ended.
    std::optional<Program> server;
    std::string name;
    std::unique_ptr<Connection> connection;
};

}  // namespace xharness
