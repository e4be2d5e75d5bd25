// The picture's texture in a real OpenGL context holds the buffer's bytes:
// the readback application loads each fixture through the kit under Xvfb,
// reads the rectangle texture back and compares.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "XSession.h"

namespace {

namespace fs = std::filesystem;
using xharness::Launch;
using xharness::Program;
using xharness::TempDir;
using xharness::XSession;

const fs::path readbackApp = fs::path(TEST_APPS_DIR) / "texture_readback" / "bin" / "texture_readback";

// A picture whose every byte depends on its position, so that a lost row
// padding, a flipped row order or exchanged channels all show.
FIBITMAP* patterned(int width, int height, int bitsPerPixel) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, bitsPerPixel);
    const int channels = bitsPerPixel / 8;
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int i = 0; i < width * channels; ++i) row[i] = static_cast<BYTE>(i * 7 + y * 31 + 5);
    }
    return bitmap;
}

struct ReadbackCase {
    const char* name;
    int width;
    int height;
    int bitsPerPixel;
    bool grey;
};

// Widths chosen so that no row is a multiple of 4 bytes long.
const ReadbackCase readbackCases[] = {
    {"rgb", 301, 7, 24, false},
    {"rgba", 13, 5, 32, false},
    {"grey_levels", 301, 3, 8, false},
    {"rgb_made_grey", 301, 7, 24, true},
    {"rgba_made_grey", 13, 5, 32, true},
};

}  // namespace

TEST(TextureReadback, TheTextureHoldsTheBuffersBytes) {
    XSession session;
    TempDir folder;
    for (const ReadbackCase& c : readbackCases) {
        SCOPED_TRACE(c.name);
        const fs::path picture = folder.path() / (std::string(c.name) + ".png");
        FIBITMAP* bitmap = patterned(c.width, c.height, c.bitsPerPixel);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, picture.c_str(), 0));
        FreeImage_Unload(bitmap);

        Launch launch{readbackApp, {picture.string()}, {}, {}, {}};
        if (c.grey) launch.arguments.push_back("grey");
        Program program = session.launch(launch);
        ASSERT_TRUE(program.waitForExit()) << "still running";
        EXPECT_EQ(program.exitStatus(), 0) << program.describeEnd() << "\n" << program.standardError();
    }
}
