// The two ways the real program ends: Escape, and its window being closed.
#include <X11/keysym.h>

#include <functional>

#include <gtest/gtest.h>

#include "XSession.h"

namespace {

using namespace xharness;

struct EndCase {
    const char* name;
    std::function<void(const AppWindow&)> end;
};

void PrintTo(const EndCase& endCase, std::ostream* out) { *out << endCase.name; }

const EndCase endCases[] = {
    {"Escape", [](const AppWindow& window) { window.tapKey(XK_Escape); }},
    // What a window manager sends when the user closes the window; the toolkit
    // ends the process through exit.
    {"WindowClosed", [](const AppWindow& window) { window.requestClose(); }},
};

class ShutdownTest : public ::testing::TestWithParam<EndCase> {
protected:
    XSession x;
    TempDir temp;
};

TEST_P(ShutdownTest, EndsWithStatusZeroAndPrintsNothing) {
    Program app = x.launch(Launch{MAGNIFIER_EXE, {}, temp.path(), {}, {}});
    AppWindow window = x.waitForWindow(app);
    ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey)) << app.describeEnd();

    GetParam().end(window);
    ASSERT_TRUE(app.waitForExit()) << "the program did not end";
    EXPECT_EQ(app.exitStatus(), 0) << app.describeEnd();
    // Read after the end, so nothing can still sit in a buffer.
    EXPECT_EQ(app.standardOutput(), "");
    EXPECT_EQ(app.standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Shutdown, ShutdownTest, ::testing::ValuesIn(endCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
