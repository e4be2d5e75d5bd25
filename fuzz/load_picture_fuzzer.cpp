// libFuzzer target for the whole picture-loading path, as the program runs
// it: the input becomes a file, which ofImage::loadImage detects, checks
// against the size limits, decodes and moves into the kit's pixels, and which
// setImageType then turns grey. No OpenGL: textures go to a store that checks
// what it is handed.
//
// The kit decodes in a forked child process. So that the fuzzer's coverage
// counts what runs in there too (the kit's header readers and conversions),
// the child's coverage counters are copied out when it ends (through _exit,
// defined here over the C library's) and merged into this process's.
//
// Besides the sanitizers' checks, an input fails when loading prints anything
// to standard output or error (reports of faults inside FreeImage and the
// libraries under it aside: the child contains them, and they are not the
// kit's), when the log holds anything but the one error line of a failed
// load, or when the picture's fields disagree with its buffer.
//
//   load_picture_fuzzer CORPUS_DIR SEED_DIR -max_total_time=60
//   load_picture_fuzzer FILE...        (runs each file once)
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_hostile_reports.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofMessages.h"
#include "ofTexture.h"

namespace {

// The executable's inline coverage counters, as the compiler's start-up code
// hands them to libFuzzer (the link wraps that call, see CMakeLists.txt).
uint8_t* countersStart = nullptr;
uint8_t* countersEnd = nullptr;
// Where an ending child leaves its counters; shared with every child.
uint8_t* childCounters = nullptr;

size_t counterCount() { return static_cast<size_t>(countersEnd - countersStart); }

void mergeChildCoverage() {
    for (size_t i = 0; i < counterCount(); ++i) countersStart[i] = std::max(countersStart[i], childCounters[i]);
    std::memset(childCounters, 0, counterCount());
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "load_picture_fuzzer: %s\n", why.c_str());
    std::abort();
}

// Touches the first and last byte of every upload, so that a buffer shorter
// than the texture it fills shows as an overflow.
class CheckingTextureStore : public ofBaseTextureStore {
public:
    unsigned create(int width, int height, ofTextureFormat) override {
        if (width < 0 || height < 0) fail("texture of negative size");
        return ++lastName;
    }
    void upload(unsigned, int width, int height, ofTextureFormat format, const unsigned char* data) override {
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) *
                             static_cast<size_t>(ofTextureChannels(format));
        if (bytes == 0) return;
        volatile unsigned char sum = static_cast<unsigned char>(data[0] + data[bytes - 1]);
        (void)sum;
    }
    void destroy(unsigned) override {}

private:
    unsigned lastName = 0;
};

struct RecordedLine {
    ofLogLevel level;
    std::string message;
};

class RecordingChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string&, const std::string& message) override {
        lines.push_back({level, message});
    }
    std::vector<RecordedLine> lines;
};

// Standard output and error go to a memory file for the object's life; what
// reached them can be read afterwards. Sanitizer reports keep going to the
// real standard error.
class ConsoleCapture {
public:
    ConsoleCapture() {
        std::fflush(stdout);
        std::fflush(stderr);
        capture = memfd_create("console", 0);
        savedOut = dup(STDOUT_FILENO);
        savedErr = dup(STDERR_FILENO);
        dup2(capture, STDOUT_FILENO);
        dup2(capture, STDERR_FILENO);
    }
    ~ConsoleCapture() {
        restore();
        close(capture);
    }
    // Puts the real streams back and returns what was written meanwhile.
    std::string finish() {
        restore();
        std::string text;
        char chunk[4096];
        lseek(capture, 0, SEEK_SET);
        for (ssize_t got; (got = read(capture, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
        return text;
    }

private:
    void restore() {
        if (savedOut < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut, STDOUT_FILENO);
        dup2(savedErr, STDERR_FILENO);
        close(savedOut);
        close(savedErr);
        savedOut = savedErr = -1;
    }
    int capture = -1;
    int savedOut = -1;
    int savedErr = -1;
};

const std::string& inputFile() {
    static const std::string file = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr ? folder : "/tmp") + "/load_picture_fuzzer-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) fail("cannot make the input file");
        close(fd);
        return pattern;
    }();
    return file;
}

void writeInput(const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(inputFile().c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        fail("cannot write the input file");
    }
}

void checkPictureAgreesWithItsBuffer(ofImage& image) {
    const ofPixels& pixels = image.getPixelsRef();
    if (image.width != pixels.getWidth() || image.height != pixels.getHeight()) fail("size differs from the buffer's");
    if (image.type != OF_IMAGE_GRAYSCALE || image.bpp != 8) fail("not grey after setImageType");
    const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (pixels.size() != bytes) fail("grey buffer of the wrong size");
    if (bytes > 0) {
        volatile unsigned char sum = static_cast<unsigned char>(image.getPixels()[0] + image.getPixels()[bytes - 1]);
        (void)sum;
    }
}

}  // namespace

extern "C" void __real___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* end);

extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* end) {
    // One instrumented module: the executable.
    countersStart = start;
    countersEnd = end;
    __real___sanitizer_cov_8bit_counters_init(start, end);
}

extern "C" void _exit(int status) {
    if (childCounters != nullptr) std::memcpy(childCounters, countersStart, counterCount());
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (counterCount() > 0) {
        void* shared = mmap(nullptr, counterCount(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) fail("cannot share the coverage counters");
        childCounters = static_cast<uint8_t*>(shared);
    }
    // A decoder child that dies of a sanitizer report must not also write
    // libFuzzer's crash file: the parent judges the input.
    pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
    static CheckingTextureStore store;
    ofSetTextureStore(&store);
    // Reports of the sanitizers must reach the real standard error while the
    // console is captured.
    static const int reportFd = dup(STDERR_FILENO);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(reportFd)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeInput(data, size);
    const auto channel = std::make_shared<RecordingChannel>();
    ofSetLoggerChannel(channel);

    bool loaded = false;
    std::string printed;
    {
        ConsoleCapture console;
        ofImage image;
        loaded = image.loadImage(inputFile());
        if (childCounters != nullptr) mergeChildCoverage();
        image.setImageType(OF_IMAGE_GRAYSCALE);
        printed = console.finish();
        checkPictureAgreesWithItsBuffer(image);
    }
    printed = hostile_reports::withoutDecoderLibraryReports(printed);
    if (!printed.empty()) fail("loading printed: " + printed);
    const std::vector<RecordedLine> expected =
        loaded ? std::vector<RecordedLine>{}
               : std::vector<RecordedLine>{{OF_LOG_ERROR, ofMessages::imageLoadFailed + inputFile()}};
    bool same = channel->lines.size() == expected.size();
    for (size_t i = 0; same && i < expected.size(); ++i) {
        same = channel->lines[i].level == expected[i].level && channel->lines[i].message == expected[i].message;
    }
    if (!same) {
        std::string log;
        for (const RecordedLine& line : channel->lines) log += "[" + std::to_string(line.level) + "] " + line.message + "\n";
        fail("unexpected log lines:\n" + log);
    }
    return 0;
}
