#pragma once
// Captures the kit's log lines for the life of the object, then puts the
// console channel back.

#include <string>
#include <vector>

#include "ofLog.h"

struct LoggedLine {
    ofLogLevel level;
    std::string module;
    std::string message;
    bool operator==(const LoggedLine& other) const {
        return level == other.level && module == other.module && message == other.message;
    }
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedLine>& lines() const;

private:
    struct Channel;
    ofPtr<Channel> channel;
};
