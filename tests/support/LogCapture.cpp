/*
 * Routes logging into a vector by installing its own channel; lines() refers to that live vector,
 * so later logging can invalidate iterators into it, and destruction installs a fresh console
 * channel.
 */
#include "LogCapture.h"

struct LogCapture::Channel : ofBaseLoggerChannel {
    std::vector<LoggedLine> lines;
    void log(ofLogLevel level, const std::string& module, const std::string& message) override {
        lines.push_back(LoggedLine{level, module, message});
    }
};

LogCapture::LogCapture() : channel(std::make_shared<Channel>()) { ofSetLoggerChannel(channel); }

LogCapture::~LogCapture() { ofSetLoggerChannel(std::make_shared<ofConsoleLoggerChannel>()); }

const std::vector<LoggedLine>& LogCapture::lines() const { return channel->lines; }
