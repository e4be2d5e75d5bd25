// The console log: line format, threshold and which stream each level uses.
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "ofLog.h"
#include "ofMessages.h"

namespace {

// Checks which messages the log lets through, how a line is laid out, and which stream it lands
// on. The level table runs against the default console channel by capturing stdout and stderr
// together, so text on the wrong stream fails as well as missing text. A separate test swaps in a
// capturing channel to show that the threshold applies there too.
struct LevelCase {
    ofLogLevel level;
    const char* stdoutText;
    const char* stderrText;
};

const LevelCase levelCases[] = {
    {OF_LOG_VERBOSE, "", ""},
    {OF_LOG_NOTICE, "", ""},
    {OF_LOG_WARNING, "OF: OF_LOG_WARNING: something\n", ""},
    {OF_LOG_ERROR, "", "OF: OF_LOG_ERROR: something\n"},
    {OF_LOG_FATAL_ERROR, "", "OF: OF_LOG_FATAL_ERROR: something\n"},
};

}  // namespace

TEST(ConsoleLog, PrintsFromWarningUpWarningsToStdoutErrorsToStderr) {
    for (const LevelCase& c : levelCases) {
        SCOPED_TRACE(ofGetLogLevelName(c.level));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ofLog(c.level, "something");
        // Both captures end before the comparisons, so that a failure report reaches the real
        // console.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, c.stdoutText);
        EXPECT_EQ(err, c.stderrText);
    }
}

TEST(ConsoleLog, EndsEveryLineItselfSoAMessageEndingInALineFeedLeavesAnEmptyLine) {
    testing::internal::CaptureStderr();
    ofLog(OF_LOG_ERROR, ofFormatString(ofMessages::extensionLoaderFailed, "Missing GL version"));
    // One line feed comes from the message format and the other from the log.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OF: OF_LOG_ERROR: Error: Missing GL version\n\n");
}

TEST(ConsoleLog, LevelNames) {
    // The only name here without "LOG_" after the prefix.
    EXPECT_STREQ(ofGetLogLevelName(OF_LOG_VERBOSE), "OF_VERBOSE");
    EXPECT_STREQ(ofGetLogLevelName(OF_LOG_NOTICE), "OF_LOG_NOTICE");
    EXPECT_STREQ(ofGetLogLevelName(OF_LOG_WARNING), "OF_LOG_WARNING");
    EXPECT_STREQ(ofGetLogLevelName(OF_LOG_ERROR), "OF_LOG_ERROR");
    EXPECT_STREQ(ofGetLogLevelName(OF_LOG_FATAL_ERROR), "OF_LOG_FATAL_ERROR");
    EXPECT_STREQ(ofGetLogLevelName(OF_LOG_SILENT), "OF_LOG_SILENT");
}

TEST(ConsoleLog, AReplacedChannelReceivesOnlyWhatPassesTheThreshold) {
    LogCapture capture;
    ofLog(OF_LOG_NOTICE, "dropped");
    ofLog(OF_LOG_ERROR, "kept");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], (LoggedLine{OF_LOG_ERROR, "OF", "kept"}));
}

TEST(FormatString, FormatsLikePrintfWhateverTheLength) {
    EXPECT_EQ(ofFormatString(ofMessages::executablePathTooLong, 1025u), "buffer too small; need size 1025\n");
    // Long enough to reveal a formatter that cuts its output at a small fixed buffer.
    EXPECT_EQ(ofFormatString("%s", std::string(5000, 'x').c_str()).size(), 5000u);
    EXPECT_EQ(ofFormatString("%s", ""), "");
}
