/*
 * Filters messages by a fixed threshold and formats their text. ofLog drops low levels first, so
 * whatever channel is set sees just what passes. The console channel then picks a stream by level.
 * ofFormatString builds text for callers and logs nothing itself.
 */
#include "ofLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "ofAppRunner.h"
#include "ofMessages.h"

namespace {

constexpr ofLogLevel logThreshold = OF_LOG_WARNING;

}  // namespace

void ofConsoleLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
    std::FILE* stream = level < OF_LOG_ERROR ? stdout : stderr;
    std::fprintf(stream, "%s: %s: %s\n", module.c_str(), ofGetLogLevelName(level), message.c_str());
    // Flushed line by line, so output shows at once even when the stream is a buffered pipe or
    // file.
    std::fflush(stream);
}

const char* ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "OF_VERBOSE";
        case OF_LOG_NOTICE: return "OF_LOG_NOTICE";
        case OF_LOG_WARNING: return "OF_LOG_WARNING";
        case OF_LOG_ERROR: return "OF_LOG_ERROR";
        case OF_LOG_FATAL_ERROR: return "OF_LOG_FATAL_ERROR";
        case OF_LOG_SILENT: return "OF_LOG_SILENT";
    }
    return "";
}

void ofLog(ofLogLevel level, const std::string& message) {
    if (level < logThreshold) return;
    ofGetLoggerChannel().log(level, ofMessages::logModule, message);
}

void ofSetLoggerChannel(ofPtr<ofBaseLoggerChannel> channel) {
    ofSetLoggerChannelHolder(std::move(channel));
}

std::string ofFormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Formatting uses up a va_list, so the measuring pass runs on a copy and args stays fresh for
    // the second. "%d" with 1234 measures 4, and the buffer takes 5 to hold the terminator.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}
