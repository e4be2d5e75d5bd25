/*
 * Runs programs on an Xvfb server of its own and lets tests read and drive their windows. XSession
 * starts the server and connects to it, launch() starts a program with DISPLAY set, and
 * waitForWindow() hands back an AppWindow that works over the session's connection. Xlib errors
 * arrive later than the requests that cause them and land in a process-wide record, which
 * checkErrors() turns into exceptions. Programs run in their own process groups with their output
 * going to files; Program's destructor ends the group and deletes the files.
 */
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace xharness {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr milliseconds pollInterval{5};
// How long a program gets to end after SIGTERM before it is killed.
constexpr milliseconds terminationGrace{2000};

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path makeTempDir(const char* purpose) {
    std::string pattern = (fs::temp_directory_path() / (std::string("xharness-") + purpose + "-XXXXXX")).string();
    // mkdtemp fills in the X's inside pattern itself, so afterwards pattern names the folder that
    // was made.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    return fs::canonical(pattern);
}

// A name without a slash is looked up in PATH, as a shell would.
fs::path resolveExecutable(const fs::path& executable) {
    if (executable.string().find('/') != std::string::npos) return executable;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry means the current folder: for "/bin::/opt" the second candidate lies
        // in ".". With PATH unset the loop does not run and the lookup throws.
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / executable;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error("not found in PATH: " + executable.string());
}

// Later steps win: the inherited variables come first, launch.setEnvironment overrides them, and
// launch.unsetEnvironment removes names even if they were just set. Values may contain "=", since
// an entry is split at its first one: "A=b=c" gives A the value "b=c".
std::vector<std::string> environmentFor(const Launch& launch) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : launch.setEnvironment) variables[name] = value;
    for (const std::string& name : launch.unsetEnvironment) variables.erase(name);
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

// The result points into the given strings and ends with the null that execve needs. The strings
// must outlive it and must not be changed or moved meanwhile.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Xlib reports request errors through a process-wide handler; the first one
// since the last check is kept, so a failed request is not lost in a later one.
int pendingErrorCode = 0;
// Has a meaning only while pendingErrorCode is not 0, which is the mark of a pending error.
unsigned char pendingRequestCode = 0;

// Replaces Xlib's default handler, which would end the test process on the first error. It must
// not send requests itself, so it just stores the codes for checkErrors().
int recordError(Display*, XErrorEvent* event) {
    if (pendingErrorCode == 0) {
        pendingErrorCode = event->error_code;
        pendingRequestCode = event->request_code;
    }
    return 0;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Reads a text property as its bytes; empty if unset.
std::optional<std::string> readTextProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is counted in 4-byte units, so up to 262144 bytes are read. Any type is accepted
    // here; the format check below then rejects data that is not made of bytes.
    const int status = XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType, &type,
                                          &format, &count, &remaining, &data);
    if (status != Success || type == None) {
        if (data) XFree(data);
        return std::nullopt;
    }
    if (format != 8) {
        XFree(data);
        return std::nullopt;
    }
    // The length comes from count, so a property that is set but empty gives an empty string,
    // distinct from the nullopt of an unset one.
    std::string text(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
}

// The colours of an image as the server sends them, which must be what a
// depth-24 TrueColor screen gives: 32 bits a pixel, 0xRRGGBB. Frees the image.
std::vector<Rgb> takeColours(XImage* image) {
    // The byte picking below relies on this layout, so another one is refused rather than read as
    // wrong colours. The image is freed before the throw, because the caller has given it up.
    if (image->bits_per_pixel != 32 || image->red_mask != 0xff0000 || image->green_mask != 0xff00 ||
        image->blue_mask != 0xff) {
        XDestroyImage(image);
        throw std::runtime_error("the window's pixels are not 32-bit 0xRRGGBB");
    }
    const bool mostSignificantFirst = image->byte_order == MSBFirst;
    std::vector<Rgb> colours;
    colours.reserve(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
        // Rows are stepped by bytes_per_line, which may include padding, not by 4 times the width.
        const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                          static_cast<ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x) {
            const unsigned char* pixel = row + 4 * x;
            // A pixel 0x112233 lies in memory as 00 11 22 33 with the most significant byte first
            // and as 33 22 11 00 otherwise, so red is byte 1 in one case and byte 2 in the other.
            colours.push_back(mostSignificantFirst ? Rgb{pixel[1], pixel[2], pixel[3]}
                                                   : Rgb{pixel[2], pixel[1], pixel[0]});
        }
    }
    XDestroyImage(image);
    return colours;
}

}  // namespace

// Closes the display when the session goes, also when the XSession constructor throws after
// connecting.
struct XSession::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << "(" << colour.r << "," << colour.g << "," << colour.b << ")";
}

// ---- TempDir

TempDir::TempDir() : root(makeTempDir("dir")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw; a folder that
    // cannot be removed is left behind.
    fs::remove_all(root, ignored);
}

void preloadLibrary(Launch& launch, const fs::path& library) {
    // Indexing creates an empty entry if the launch has none. Libraries already listed there stay
    // in front: "a.so" becomes "a.so:b.so".
    std::string& preload = launch.setEnvironment["LD_PRELOAD"];
    preload += (preload.empty() ? "" : ":") + library.string();
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    launch.setEnvironment["ASAN_OPTIONS"] =
        std::string(sanitizerOptions ? sanitizerOptions : "") + ":verify_asan_link_order=0";
}

// ---- Program

Program::Program(pid_t processId, fs::path outputDir) : processId(processId), outputDir(std::move(outputDir)) {}

// The moved-from object must own neither the process nor the folder, or its destructor would stop
// the program and delete the output that this one still needs. An id of -1 makes stop() return at
// once.
Program::Program(Program&& other) noexcept
    : processId(other.processId), waitStatus(other.waitStatus), outputDir(std::move(other.outputDir)) {
    other.processId = -1;
    other.outputDir.clear();
}

Program::~Program() {
    stop();
    if (!outputDir.empty()) {
        std::error_code ignored;
        fs::remove_all(outputDir, ignored);
    }
}

Program Program::start(const Launch& launch) {
#if defined(__SANITIZE_ADDRESS__)
    // Built beside the test executable (see keep_libraries_shim.c).
    Launch keepingLibraries = launch;
    // The link /proc/self/exe gives the path of the running test executable, so the library is
    // found whatever the current folder is.
    preloadLibrary(keepingLibraries, fs::read_symlink("/proc/self/exe").parent_path() / "libkeep_libraries_shim.so");
    return spawn(keepingLibraries, -1);
#else
    return spawn(launch, -1);
#endif
}

// Starts the program with its input from /dev/null and its output in files. A passedFd of 0 or
// more becomes descriptor 3 in the child; -1 passes none. A failed exec is not reported here: the
// child ends with status 127 and a line in its standard error.
Program Program::spawn(const Launch& launch, int passedFd) {
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    const fs::path executable = resolveExecutable(launch.executable);
    std::vector<std::string> arguments{executable.string()};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = environmentFor(launch);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    const std::string workingDirectory = launch.workingDirectory.string();

    // Files rather than pipes: the program cannot block on a full pipe when a test does not read
    // its output, and the text can still be read after it has ended.
    fs::path outputDir = makeTempDir("output");
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = open((outputDir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int error = open((outputDir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (input < 0 || output < 0 || error < 0) {
        throw std::runtime_error("cannot open the output files in " + outputDir.string());
    }

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        // A group of its own, with the child's id as group id, lets stop() signal the program
        // together with its children without hitting the test process.
        setpgid(0, 0);
        // Has the kernel kill the child if the thread that forked it ends, so a crashed test
        // leaves no program behind. That thread must therefore live as long as the program is
        // needed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before the prctl call, no signal will come; the changed parent id
        // gives that case away.
        if (getppid() != parent) _exit(127);
        dup2(input, 0);
        dup2(output, 1);
        dup2(error, 2);
        int firstToClose = 3;
        if (passedFd >= 0) {
            if (passedFd == 3) {
                // dup2 onto the same number would leave the close-on-exec flag set, and the
                // descriptor would vanish at execve. In the other branch the copy made by dup2
                // starts without the flag.
                fcntl(3, F_SETFD, 0);
            } else {
                dup2(passedFd, 3);
            }
            firstToClose = 4;
        }
        // Also closes descriptors that the test process opened elsewhere without close-on-exec,
        // such as ones a library holds.
        close_range(static_cast<unsigned>(firstToClose), ~0U, 0);
        // This comes before execve, so an executable given as a relative path with a slash is
        // looked up from the working directory.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
            static const char message[] = "xharness: cannot enter the working directory\n";
            [[maybe_unused]] const ssize_t written = write(2, message, sizeof message - 1);
            _exit(127);
        }
        // Returns only on failure, so the lines after it are the error path. _exit skips the exit
        // handlers and stream buffers copied from the parent.
        execve(argv[0], argv.data(), envp.data());
        static const char message[] = "xharness: cannot execute the program\n";
        [[maybe_unused]] const ssize_t written = write(2, message, sizeof message - 1);
        _exit(127);
    }
    // Also here, so the group exists before the parent signals it.
    setpgid(child, child);
    close(input);
    close(output);
    close(error);
    return Program(child, std::move(outputDir));
}

// Polls until the program ends or the timeout passes, and looks at least once, so a timeout of 0
// asks whether it has ended. Returns false for a moved-from Program.
bool Program::waitForExit(milliseconds timeout) {
    if (waitStatus) return true;
    if (processId <= 0) return false;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t reaped = waitpid(processId, &status, WNOHANG);
        if (reaped == processId) {
            // The status is kept because a process can be reaped only once; another waitpid would
            // fail. It also marks the id as no longer ours to signal.
            waitStatus = status;
            return true;
        }
        if (reaped < 0 && errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

void Program::stop() {
    // Once the process has been reaped its id may be given to another one, so nothing may be
    // signalled after that.
    if (processId <= 0 || waitStatus) return;
    // The negative id addresses the whole process group made in spawn().
    kill(-processId, SIGTERM);
    if (waitForExit(terminationGrace)) return;
    kill(-processId, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught, so this wait has no timeout; it is only repeated when a signal
    // interrupts it.
    while (waitpid(processId, &status, 0) < 0 && errno == EINTR) {
    }
    waitStatus = status;
}

std::optional<int> Program::exitStatus() const {
    // Empty while the program runs and also when a signal ended it, so a crash is not mistaken for
    // an exit status; describeEnd() tells the two apart.
    if (!waitStatus || !WIFEXITED(*waitStatus)) return std::nullopt;
    return WEXITSTATUS(*waitStatus);
}

std::string Program::describeEnd() const {
    if (!waitStatus) return "still running";
    if (WIFEXITED(*waitStatus)) return "exited with status " + std::to_string(WEXITSTATUS(*waitStatus));
    if (WIFSIGNALED(*waitStatus)) {
        const int signal = WTERMSIG(*waitStatus);
        return "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return "ended with wait status " + std::to_string(*waitStatus);
}

// May be called while the program runs and then gives what it has written so far, without text
// still in its own buffers.
std::string Program::standardOutput() const { return readFile(outputDir / "stdout"); }

std::string Program::standardError() const { return readFile(outputDir / "stderr"); }

// ---- Snapshot

Snapshot::Snapshot(int width, int height, std::vector<Rgb> pixels)
    : columns(width), rows(height), pixels(std::move(pixels)) {}

Rgb Snapshot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns || y >= rows) {
        throw std::runtime_error("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") lies outside the " +
                      std::to_string(columns) + "x" + std::to_string(rows) + " snapshot");
    }
    // Pixels are stored row by row: in a snapshot 640 wide, (2, 1) is element 642.
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)];
}

// ---- AppWindow

AppWindow::AppWindow(XSession& session, WindowId window) : session(session), window(window) {}

int AppWindow::width() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(session.connection->display, window, &attributes);
    session.checkErrors("reading the window's size");
    return attributes.width;
}

int AppWindow::height() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(session.connection->display, window, &attributes);
    session.checkErrors("reading the window's size");
    return attributes.height;
}

std::string AppWindow::title() const {
    Display* display = session.connection->display;
    // _NET_WM_NAME holds UTF-8, so it is preferred; the older WM_NAME is returned as raw bytes in
    // whatever encoding it has.
    std::optional<std::string> name = readTextProperty(display, window, atom(display, "_NET_WM_NAME"));
    if (!name) name = readTextProperty(display, window, XA_WM_NAME);
    session.checkErrors("reading the window's title");
    return name.value_or("");
}

Rgb AppWindow::pixel(int x, int y) const {
    XImage* image = XGetImage(session.connection->display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // Checked before the null test, so a point outside the window is reported with the X error
    // that explains it.
    session.checkErrors("reading a pixel of the window");
    if (!image) throw std::runtime_error("XGetImage returned no image");
    return takeColours(image).front();
}

Snapshot AppWindow::snapshot() const {
    // The size and the pixels are separate requests, so a window that shrinks in between makes
    // XGetImage fail and this method throw.
    const int columns = width();
    const int rows = height();
    XImage* image = XGetImage(session.connection->display, window, 0, 0, static_cast<unsigned>(columns),
                              static_cast<unsigned>(rows), AllPlanes, ZPixmap);
    session.checkErrors("reading the window's pixels");
    if (!image) throw std::runtime_error("XGetImage returned no image");
    return Snapshot(columns, rows, takeColours(image));
}

::testing::AssertionResult AppWindow::waitForPixel(int x, int y, Rgb colour, milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The pixel is read before the deadline is looked at, so even a timeout of 0 gives one
        // real comparison.
        const Rgb seen = pixel(x, y);
        if (seen == colour) return ::testing::AssertionSuccess();
        if (Clock::now() >= deadline) {
            return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << seen << ", not "
                                                 << colour << ", after " << timeout.count() << " ms";
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

::testing::AssertionResult AppWindow::waitForSnapshot(
    const std::function<::testing::AssertionResult(const Snapshot&)>& check, milliseconds timeout) const {
    // As in waitForPixel(), the check runs at least once. On timeout the result of the last check
    // is returned, so its message describes the newest snapshot.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        ::testing::AssertionResult result = check(snapshot());
        if (result || Clock::now() >= deadline) return result;
        std::this_thread::sleep_for(pollInterval);
    }
}

void AppWindow::movePointer(int x, int y) const {
    Display* display = session.connection->display;
    int screenX = 0;
    int screenY = 0;
    Window child = None;
    // XTEST takes positions on the screen, so the point is translated first: with the window at
    // (100, 50), (10, 20) becomes (110, 70).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event is sent at
    // once.
    XTestFakeMotionEvent(display, DefaultScreen(display), screenX, screenY, CurrentTime);
    session.checkErrors("moving the pointer");
}

// The press lands wherever the pointer is, so call movePointer() first. The button stays down
// until releaseButton().
void AppWindow::pressButton(unsigned button) const {
    XTestFakeButtonEvent(session.connection->display, button, True, CurrentTime);
    session.checkErrors("pressing a pointer button");
}

void AppWindow::releaseButton(unsigned button) const {
    XTestFakeButtonEvent(session.connection->display, button, False, CurrentTime);
    session.checkErrors("releasing a pointer button");
}

namespace {

// Gives the key alone, not the modifiers: where "a" and "A" share a key, both give the same code,
// and Shift must be pressed separately to tell them apart.
KeyCode keycodeOf(Display* display, unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) throw std::runtime_error("the server's keymap has no key for keysym " + std::to_string(keysym));
    return code;
}

}  // namespace

// Key events go to the window with the input focus, which waitForWindow() sets, not necessarily to
// this one.
void AppWindow::pressKey(unsigned long keysym) const {
    XTestFakeKeyEvent(session.connection->display, keycodeOf(session.connection->display, keysym), True, CurrentTime);
    session.checkErrors("pressing a key");
}

void AppWindow::releaseKey(unsigned long keysym) const {
    XTestFakeKeyEvent(session.connection->display, keycodeOf(session.connection->display, keysym), False, CurrentTime);
    session.checkErrors("releasing a key");
}

void AppWindow::tapKey(unsigned long keysym) const {
    pressKey(keysym);
    releaseKey(keysym);
}

// Asks the program to close as a window manager would, leaving it free to react or refuse. An
// empty event mask sends the message to the client that created the window.
void AppWindow::requestClose() const {
    Display* display = session.connection->display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom(display, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    session.checkErrors("sending WM_DELETE_WINDOW");
}

void AppWindow::resize(int width, int height) const {
    // Returning means that the server has handled the request, not that the program has redrawn;
    // wait for the new picture with waitForSnapshot().
    XResizeWindow(session.connection->display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    session.checkErrors("resizing the window");
}

// ---- XSession

XSession::XSession() : connection(std::make_unique<Connection>()) {
    // Installed before connecting, so that no request of this session meets the default handler.
    // It applies to all Xlib connections of the process.
    XSetErrorHandler(recordError);

    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    // The x24 in the screen argument asks for the depth that takeColours() expects.
    Launch xvfb;
    xvfb.executable = "Xvfb";
    // -displayfd: the server picks a free display number and writes it to
    // descriptor 3 once it accepts connections.
    xvfb.arguments = {"-displayfd", "3", "-screen", "0",
                      std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24", "-nolisten", "tcp",
                      "-noreset"};
    // If the constructor throws, the session's destructor does not run, so the pipe ends have to
    // be closed by hand.
    try {
        server.emplace(Program::spawn(xvfb, displayPipe[1]));
    } catch (...) {
        close(displayPipe[0]);
        close(displayPipe[1]);
        throw;
    }
    // The parent's copy of the write end must go, or read() would never report the end of the pipe
    // if Xvfb died, and the wait would last until the deadline.
    close(displayPipe[1]);

    std::string number;
    const auto deadline = Clock::now() + defaultTimeout;
    // The number may arrive in pieces, so reading goes on to the newline: "1" and then "2\n" give
    // display ":12".
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        pollfd readable{displayPipe[0], POLLIN, 0};
        // The remaining time is worked out anew each round, so interruptions and partial reads do
        // not extend the wait. With no time left, ready is 0, which leads to the timeout branch.
        const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        char chunk[16];
        const ssize_t got = ready > 0 ? read(displayPipe[0], chunk, sizeof chunk) : 0;
        if (got <= 0) {
            close(displayPipe[0]);
            const std::string why = ready > 0 ? "it closed the pipe" : "timed out";
            throw std::runtime_error("Xvfb gave no display number (" + why + "); its output: " +
                                     server->standardError());
        }
        number.append(chunk, static_cast<size_t>(got));
    }
    close(displayPipe[0]);
    number.pop_back();
    name = ":" + number;

    // Shares the deadline with the wait for the number, so both steps together get one default
    // timeout.
    while (!(connection->display = XOpenDisplay(name.c_str()))) {
        if (Clock::now() >= deadline) throw std::runtime_error("cannot connect to Xvfb on " + name);
        std::this_thread::sleep_for(pollInterval);
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The pointer and key methods depend on this extension, so its absence is reported here rather
    // than at the first input event.
    if (!XTestQueryExtension(connection->display, &eventBase, &errorBase, &major, &minor)) {
        throw std::runtime_error("Xvfb on " + name + " has no XTEST extension");
    }
}

// Defined here because destroying the connection needs the complete type Connection.
XSession::~XSession() = default;

Program XSession::launch(Launch launch) const {
    // emplace keeps a DISPLAY that the caller has already set.
    launch.setEnvironment.emplace("DISPLAY", name);
    return Program::start(launch);
}

void XSession::checkErrors(const char* what) const {
    Display* display = connection->display;
    // Requests are buffered and their errors come back later; XSync waits until the server has
    // handled them all, so an error is known before the test below. It may stem from an earlier
    // request that was not checked.
    XSync(display, False);
    if (pendingErrorCode == 0) return;
    char text[256];
    XGetErrorText(display, pendingErrorCode, text, sizeof text);
    const int request = pendingRequestCode;
    // Cleared before the throw, so that a test which catches the exception does not see the same
    // error at the next check.
    pendingErrorCode = 0;
    throw std::runtime_error(std::string(what) + ": X error " + text + " (request " + std::to_string(request) + ")");
}

AppWindow XSession::waitForWindow(Program& program, milliseconds timeout) {
    Display* display = connection->display;
    // No window manager is started here to wrap windows in frames, so a program's top-level
    // windows are direct children of the root.
    const Window root = DefaultRootWindow(display);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> mapped;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                    mapped.push_back(children[i]);
                }
            }
            if (children) XFree(children);
        }
        // A window can vanish between the query and the reads: not a failure.
        XSync(display, False);
        // This also drops an error left by an earlier unchecked request.
        pendingErrorCode = 0;

        // Counts viewable windows only, so hidden helper windows do no harm, but a second visible
        // one is an error because the choice would be ambiguous.
        if (mapped.size() > 1) {
            throw std::runtime_error(std::to_string(mapped.size()) + " top-level windows are mapped, not one");
        }
        if (mapped.size() == 1) {
            XMoveWindow(display, mapped.front(), placementX, placementY);
            // Without a window manager nobody else assigns the focus, and key events would not
            // reliably reach the program.
            XSetInputFocus(display, mapped.front(), RevertToPointerRoot, CurrentTime);
            checkErrors("placing the window");
            return AppWindow(*this, mapped.front());
        }
        // The program's end is checked too, so a crash at startup is reported at once instead of
        // after the whole timeout. The call also stores the status that describeEnd() puts into
        // the message.
        if (Clock::now() >= deadline || program.waitForExit(milliseconds(0))) {
            throw std::runtime_error("no window appeared within " + std::to_string(timeout.count()) +
                                     " ms; the program " + program.describeEnd() + "; its standard error: \"" +
                                     program.standardError() + "\"");
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

}  // namespace xharness
