#pragma once
// The kit's logger: one line per message, "module: LEVEL: message".
// Messages below the threshold (warning) are dropped; warnings go to standard
// output, errors and worse to standard error.

#include <string>

#include "ofConstants.h"

enum ofLogLevel {
    OF_LOG_VERBOSE = 0,
    OF_LOG_NOTICE = 1,
    OF_LOG_WARNING = 2,
    OF_LOG_ERROR = 3,
    OF_LOG_FATAL_ERROR = 4,
    OF_LOG_SILENT = 5,
};

// Where log lines go. The channel ends every line itself.
class ofBaseLoggerChannel {
public:
    virtual ~ofBaseLoggerChannel() = default;
    virtual void log(ofLogLevel level, const std::string& module, const std::string& message) = 0;
};

// Writes log lines to standard output (below error) or standard error.
class ofConsoleLoggerChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) override;
};

// Logs message at level under the module "OF", if level reaches the threshold.
void ofLog(ofLogLevel level, const std::string& message);

// The name a log line gives level, e.g. "OF_LOG_ERROR".
const char* ofGetLogLevelName(ofLogLevel level);

// Replaces the channel; the kit shares ownership. Tests capture lines with it.
void ofSetLoggerChannel(ofPtr<ofBaseLoggerChannel> channel);

// printf-style formatting into a string.
std::string ofFormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
