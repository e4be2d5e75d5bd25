// What runs at exit, and in what order: the application's exit while its
// picture is intact and the decoder already shut down, then the renderer,
// the font texture, and last the application with its picture's texture.
#include <X11/keysym.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XSession.h"

namespace {

using namespace xharness;

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The texture name in a note such as "picture texture 3".
std::string lastWordOf(const std::string& line) { return line.substr(line.rfind(' ') + 1); }

TEST(ExitOrder, EscapeRunsExitThenReleasesRendererFontTextureAndApplicationInThatOrder) {
    XSession x;
    TempDir temp;
    const std::filesystem::path log = temp.path() / "shutdown.log";
    Program app = x.launch(Launch{TEST_APPS_DIR "/shutdown_app/bin/shutdown_app", {}, temp.path(),
                                  {{"SHUTDOWN_LOG", log.string()}}, {}});
    AppWindow window = x.waitForWindow(app);
    // The help text's first glyph has been drawn once the font texture exists.
    ASSERT_TRUE(window.waitForPixel(1023, 767, backgroundGrey)) << app.describeEnd();

    window.tapKey(XK_Escape);
    ASSERT_TRUE(app.waitForExit()) << "the program did not end";
    EXPECT_EQ(app.exitStatus(), 0) << app.describeEnd();
    EXPECT_EQ(app.standardOutput(), "");
    EXPECT_EQ(app.standardError(), "");

    const std::vector<std::string> notes = linesOf(log);
    ASSERT_EQ(notes.size(), 7u) << ::testing::PrintToString(notes);
    // Set-up: the colour picture's texture gives way to the grey one's.
    const std::string colourTexture = lastWordOf(notes[0].substr(0, notes[0].rfind(' ')));
    EXPECT_EQ(notes[0], "texture " + colourTexture + " deleted");
    const std::string pictureTexture = lastWordOf(notes[1]);
    EXPECT_EQ(notes[1], "picture texture " + pictureTexture);
    EXPECT_NE(pictureTexture, "0");
    EXPECT_NE(pictureTexture, colourTexture);
    // Exit: the picture is intact, the decoder already shut down.
    EXPECT_EQ(notes[2], "exit: picture 480x480, texture allocated, decoder closed");
    EXPECT_EQ(notes[3], "renderer deleted");
    // The font texture is the only other texture the program makes.
    EXPECT_EQ(notes[4].rfind("texture ", 0), 0u) << notes[4];
    EXPECT_NE(notes[4], "texture " + pictureTexture + " deleted");
    EXPECT_EQ(notes[5], "application destroyed");
    EXPECT_EQ(notes[6], "texture " + pictureTexture + " deleted");
}

}  // namespace
