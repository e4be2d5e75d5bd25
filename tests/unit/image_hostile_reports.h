#pragma once
// Sanitizer builds only: the kit's decoder process keeps sanitizer reports
// going to standard error, and FreeImage and the format libraries under it
// (not instrumented, not ours) make some through the sanitizer's checks of
// the C library calls they make. This takes out the reports whose culprit,
// the first stack frame outside the sanitizer, lies in such a system library,
// and keeps everything else, reports of faults in the kit's code included.
#include <sstream>
#include <string>
#include <vector>

namespace hostile_reports {

// A frame such as "    #1 0x7f.. (/lib/x86_64-linux-gnu/libfreeimage.so.3+0x3f18e)".
// The sanitizer's own: its interceptors and its allocation functions (which
// clang links into the executable, where they show without a source file).
inline bool isSanitizerFrame(const std::string& frame) {
    for (const char* mark : {"__interceptor_", "__asan", "__sanitizer", "libsanitizer", "/libasan.so", " in operator new",
                             " in operator delete", " in malloc ", " in calloc ", " in realloc ", " in free ",
                             " in posix_memalign ", " in aligned_alloc ", " in memalign "}) {
        if (frame.find(mark) != std::string::npos) return true;
    }
    return false;
}

inline bool isSystemLibraryFrame(const std::string& frame) {
    const bool system = frame.find("(/lib/") != std::string::npos || frame.find("(/usr/lib/") != std::string::npos;
    for (const char* runtime : {"/libc.so", "/libstdc++.so", "/libm.so", "/libgcc_s.so"}) {
        if (frame.find(runtime) != std::string::npos) return false;
    }
    return system;
}

inline bool isFrame(const std::string& line) { return line.rfind("    #", 0) == 0; }

inline std::string withoutDecoderLibraryReports(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const bool endsWithLineEnd = !text.empty() && text.back() == '\n';

    std::vector<std::string> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("==ERROR: AddressSanitizer:") == std::string::npos) {
            kept.push_back(lines[i]);
            continue;
        }
        size_t end = i;
        while (end < lines.size() && lines[end].find("==ABORTING") == std::string::npos) ++end;
        std::string culprit;
        for (size_t j = i; j < end && culprit.empty(); ++j) {
            if (isFrame(lines[j]) && !isSanitizerFrame(lines[j])) culprit = lines[j];
        }
        if (!isSystemLibraryFrame(culprit)) {
            kept.push_back(lines[i]);
            continue;
        }
        if (!kept.empty() && kept.back().find_first_not_of('=') == std::string::npos) kept.pop_back();
        i = end;  // the block, its last line included
    }
    std::string result;
    for (size_t i = 0; i < kept.size(); ++i) {
        result += kept[i];
        if (i + 1 < kept.size() || endsWithLineEnd) result += '\n';
    }
    return result;
}

}  // namespace hostile_reports
