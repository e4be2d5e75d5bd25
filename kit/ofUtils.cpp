/*
 * Resolves data paths against a root that is normally relative, so results depend on the working
 * directory. ofSetDataPathRoot therefore moves to the executable's folder as it sets the root, and
 * should run before paths are resolved. The root and the clock's start are shared by the whole
 * process.
 */
#include "ofUtils.h"

#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "ofLog.h"
#include "ofMessages.h"

namespace {

// The size of the buffer the executable's path must fit in, its end included.
constexpr size_t executablePathBufferSize = 1024;

std::string dataPathRoot = "../../../data/";
std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string ofGetExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return "";
        // readlink cuts a long path without an error and adds no terminator. A length equal to the
        // buffer may be a cut path, so 256 bytes in a 256-byte buffer means another try with 512.
        if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

void ofSetDataPathRoot(std::string root) {
    const std::string executable = ofGetExecutablePath();
    // One more for the terminator: a path of 1023 characters passes, one of 1024 is logged and the
    // directory stays. The root is set either way.
    const size_t needed = executable.size() + 1;
    if (needed <= executablePathBufferSize) {
        // Not tested: on failure the working directory stays as it was at launch.
        [[maybe_unused]] const int changed = chdir(folderOf(executable).c_str());
    } else {
        ofLog(OF_LOG_FATAL_ERROR, ofFormatString(ofMessages::executablePathTooLong, static_cast<unsigned>(needed)));
    }
    dataPathRoot = std::move(root);
}

std::string ofToDataPath(std::string name, bool makeAbsolute) {
    const bool absolute = !name.empty() && (name[0] == '/' || (name.size() > 1 && name[1] == ':'));
    // Keeps the root from being added twice when a resolved name is passed in again.
    const bool underRoot = !name.empty() && name.compare(0, dataPathRoot.size(), dataPathRoot) == 0;
    if (name.empty()) {
        name = dataPathRoot;
    } else if (!absolute && !underRoot) {
        name = dataPathRoot + name;
    }
    if (makeAbsolute && name[0] != '/') {
        std::vector<char> cwd(4096);
        // If getcwd fails the name stays relative; any "../" in it is kept, not collapsed.
        if (getcwd(cwd.data(), cwd.size())) name = std::string(cwd.data()) + "/" + name;
    }
    return name;
}

void ofSeedRandom() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // The pid gives processes started in the same microsecond different seeds.
    std::srand(static_cast<unsigned>(now.tv_sec) ^ static_cast<unsigned>(now.tv_usec) ^
               static_cast<unsigned>(getpid()));
}

void ofResetElapsedTimeCounter() { startTime = std::chrono::steady_clock::now(); }
