#pragma once
// Running part of a test in a forked child process, for the hostile
// picture tests: its output, its exit status and how far its peak resident
// memory rose, with a timeout.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "image_fixtures.h"
#include "image_hostile_reports.h"
#include "ofImage.h"
#include "ofImageLoader.h"
#include "ofLog.h"
#include "ofMessages.h"

namespace hostile_child {

using image_fixtures::TempFolder;


inline constexpr long kibPerMib = 1024;
// A refused picture costs the loader next to nothing; this leaves room for
// the decoder's tables and a sanitizer's bookkeeping.
inline constexpr long refusedGrowthMib = 48;
// Only a test that fails waits this long.
inline constexpr std::chrono::seconds childTimeout{60};

// Should the loader regress and trust a header, its child must fail an
// allocation rather than take the machine's memory: its data is capped 4 GiB
// above what it has.
inline void guardTheMachine() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmData:", 0) != 0) continue;
        const rlim_t cap = (std::stoull(line.substr(7)) << 10) + (rlim_t{4} << 30);
        const rlimit limit{cap, cap};
        setrlimit(RLIMIT_DATA, &limit);
    }
}

inline std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ChildOutcome {
    bool finished = false;
    int exitStatus = -1;        // -1 unless the child called exit
    long peakGrowthKib = 0;     // how far the child's peak resident size rose during body
    std::string standardOutput;
    std::string standardError;  // without reports of faults in the decoder libraries
};

// Runs body in a forked child with its standard output and error going to
// files, and kills it after the timeout. The child resets its peak resident
// size first (clear_refs 5), so growth counts only what body touched, in the
// child or in the processes it waited for.
inline ChildOutcome runInChild(const TempFolder& folder, const std::function<int()>& body) {
    const std::string outFile = folder.path("child.out");
    const std::string errFile = folder.path("child.err");
    int growthPipe[2];
    if (pipe(growthPipe) != 0) throw std::runtime_error("pipe failed");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(growthPipe[0]);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        guardTheMachine();
        std::ofstream("/proc/self/clear_refs") << "5";
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const int status = body();
        // As the program does at exit: the kit's decoding processes end and
        // are waited for, so that their memory counts among the children's.
        ofCloseFreeImage();
        std::fflush(stdout);
        std::fflush(stderr);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // The kit decodes in processes of its own, which start with what
        // this one had resident.
        rusage decoders{};
        getrusage(RUSAGE_CHILDREN, &decoders);
        const long growth = std::max(after.ru_maxrss, decoders.ru_maxrss) - before.ru_maxrss;
        [[maybe_unused]] const ssize_t written = write(growthPipe[1], &growth, sizeof growth);
        _exit(status);
    }
    close(growthPipe[1]);
    ChildOutcome outcome;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + childTimeout;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(growthPipe[0]);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.finished = true;
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    if (read(growthPipe[0], &outcome.peakGrowthKib, sizeof outcome.peakGrowthKib) != sizeof outcome.peakGrowthKib) {
        outcome.peakGrowthKib = -1;
    }
    close(growthPipe[0]);
    outcome.standardOutput = readAll(outFile);
    outcome.standardError = hostile_reports::withoutDecoderLibraryReports(readAll(errFile));
    return outcome;
}

inline std::string errorLine(const std::string& name) {
    return std::string(ofMessages::logModule) + ": " + ofGetLogLevelName(OF_LOG_ERROR) + ": " +
           ofMessages::imageLoadFailed + name + "\n";
}

// The program's own set-up on the file data/Quiravel.gif under root: the
// load fails, the grey conversion leaves the empty picture. Exit status 0
// when the picture ends as that empty grey picture.
inline int setUpAsTheProgramDoes(const std::string& root) {
    if (chdir((root + "/apps/app/bin").c_str()) != 0) return 10;
    ofImage image;
    if (image.loadImage("Quiravel.gif")) return 11;
    image.setImageType(OF_IMAGE_GRAYSCALE);
    const bool empty = image.width == 0 && image.height == 0 && image.bpp == 8 && image.type == OF_IMAGE_GRAYSCALE;
    return empty ? 0 : 12;
}

}  // namespace hostile_child
