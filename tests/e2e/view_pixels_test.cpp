// The real program's window, pixel by pixel, showing a small picture made for
// it: the picture's grey bytes, the discs over dark and white pixels, the
// square's outline, the help line's glyphs, and what a resize moves. Each test
// runs the program in its own X server, copied three folders below a data
// folder that holds the picture.
#include <FreeImage.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XSession.h"
#include "ofBitmapFont.h"
#include "testApp.h"

namespace {

namespace fs = std::filesystem;
using namespace xharness;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

const fs::path magnifier = MAGNIFIER_EXE;

constexpr Rgb red{255, 0, 0};
constexpr Rgb white{255, 255, 255};

constexpr int windowWidth = 1024;
constexpr int windowHeight = 768;
constexpr int pictureWidth = 120;
constexpr int pictureHeight = 100;
constexpr int squareSide = 50;
// The starting factor: these tests press no key.
constexpr int zoom = 8;
// The first column of disc centres.
constexpr int gridLeft = pictureWidth + 20;
// Where any disc can reach: one pitch around the centres.
constexpr int gridBoxLeft = gridLeft - zoom;
constexpr int gridBoxRight = gridLeft + (squareSide - 1) * zoom + zoom;
constexpr int gridBoxBottom = (squareSide - 1) * zoom + zoom;


// ---- The picture.

// The pointer position whose square holds the pattern the disc checks probe.
constexpr int patternX = 20;
constexpr int patternY = 10;

// A lone pixel of the pattern, a columns right of and b rows below the
// square's corner, at least four samples from any other that is not white.
// Its disc, of radius 8 (1 - grey/255) = 8, 5.99, 3.98 or 1.98, covers the
// pixels whose centres lie within the radius along its centre row and column:
// reach of them on each side of the centre (the 20-sided disc's edge lies
// within 0.08 of the circle there, and no radius is that close to a pixel
// centre's distance).
struct LonePixel {
    int a;
    int b;
    int grey;
    int reach;
};
// Each one's mirror image across the square's diagonal is white or another
// grey, so swapped columns and rows show.
const LonePixel lonePixels[] = {
    {20, 5, 0, 8}, {40, 0, 0, 8}, {33, 14, 64, 6}, {14, 33, 128, 4}, {5, 40, 192, 2},
};
// The pattern square is white but for a black block in its top left corner
// and the lone pixels; its bottom right quarter is all white.
constexpr int blackBlockSide = 10;
constexpr int whiteQuarterFrom = 25;

int patternGrey(int a, int b) {
    if (a < blackBlockSide && b < blackBlockSide) return 0;
    for (const LonePixel& pixel : lonePixels) {
        if (pixel.a == a && pixel.b == b) return pixel.grey;
    }
    return 255;
}

bool inPattern(int x, int y) {
    return x >= patternX && x < patternX + squareSide && y >= patternY && y < patternY + squareSide;
}

// Outside the pattern a gradient in which every grey level occurs and every
// pixel differs from its neighbours, so a shift or a flip shows.
int greyAt(int x, int y) {
    if (inPattern(x, y)) return patternGrey(x - patternX, y - patternY);
    return (2 * x + 3 * y) % 256;
}

// An 8-bit GIF whose palette maps each index to that grey level, so that the
// bytes the program shows are the indices.
void writePicture(const fs::path& file) {
    FIBITMAP* bitmap = FreeImage_Allocate(pictureWidth, pictureHeight, 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    for (int y = 0; y < pictureHeight; ++y) {
        // FreeImage keeps rows bottom up.
        BYTE* row = FreeImage_GetScanLine(bitmap, pictureHeight - 1 - y);
        for (int x = 0; x < pictureWidth; ++x) row[x] = static_cast<BYTE>(greyAt(x, y));
    }
    const bool saved = FreeImage_Save(FIF_GIF, bitmap, file.c_str(), 0);
    FreeImage_Unload(bitmap);
    if (!saved) throw std::runtime_error("cannot write " + file.string());
}

// Lays out temp/apps/m/bin/magnifier and temp/data/Quiravel.gif; returns the
// executable.
fs::path stageProgram(const fs::path& temp) {
    fs::create_directories(temp / "data");
    writePicture(temp / "data/Quiravel.gif");
    const fs::path executable = temp / "apps/m/bin/magnifier";
    fs::create_directories(executable.parent_path());
    fs::copy_file(magnifier, executable);
    return executable;
}

// ---- What a frame must show.

struct Frame {
    int width;
    int height;
    int pointerX;
    int pointerY;

    bool discsDrawn() const {
        return pointerX >= 0 && pointerX < pictureWidth - squareSide && pointerY >= 0 &&
               pointerY < pictureHeight - squareSide;
    }
    // Of the outline and the help line: the colour set last.
    Rgb colour() const { return discsDrawn() ? red : white; }
    bool atPattern() const { return pointerX == patternX && pointerY == patternY; }
};

AssertionResult mismatch(const char* part, int x, int y, Rgb seen, Rgb expected) {
    return AssertionFailure() << part << ": pixel (" << x << "," << y << ") is " << seen << ", not " << expected;
}

// What lies under the outline and the help line: the picture, else the
// background.
Rgb underneath(int x, int y) {
    if (x < pictureWidth && y < pictureHeight) {
        const int grey = greyAt(x, y);
        return Rgb{grey, grey, grey};
    }
    return backgroundGrey;
}

// The outline box: every pixel the square's one-pixel outline can light.
bool inOutlineBox(const Frame& frame, int x, int y) {
    return x >= frame.pointerX - 1 && x <= frame.pointerX + squareSide && y >= frame.pointerY - 1 &&
           y <= frame.pointerY + squareSide;
}

// The outline runs along whole pixel coordinates, from (x, y) to (x + 50,
// y + 50). GL's diamond rule then lights the pixels on one side of each line,
// which side depending on which corner of its diamond a rasteriser counts in;
// the same side for both lines of one direction. So: two rows 50 apart, y or
// y - 1 and below, and two columns 50 apart, x or x - 1 and right of it, each
// lit all along the square's side in the current colour; all else in the box
// is what lies under it. The box must lie in the window.
AssertionResult outlineShown(const Snapshot& pixels, const Frame& frame) {
    const int x = frame.pointerX;
    const int y = frame.pointerY;
    const Rgb colour = frame.colour();
    const auto litRows = [&](int top) {
        for (int i = x + 1; i < x + squareSide - 1; ++i) {
            if (pixels.at(i, top) != colour || pixels.at(i, top + squareSide) != colour) return false;
        }
        return true;
    };
    const auto litColumns = [&](int left) {
        for (int j = y + 1; j < y + squareSide - 1; ++j) {
            if (pixels.at(left, j) != colour || pixels.at(left + squareSide, j) != colour) return false;
        }
        return true;
    };
    std::optional<int> top;
    std::optional<int> left;
    for (int shift : {0, -1}) {
        if (!top && litRows(y + shift)) top = y + shift;
        if (!left && litColumns(x + shift)) left = x + shift;
    }
    if (!top || !left) {
        return AssertionFailure() << "outline at " << x << "," << y << ": no " << (top ? "columns" : "rows")
                                  << " 50 apart lit in " << colour << " along the square's sides";
    }
    for (int j = y - 1; j <= y + squareSide; ++j) {
        for (int i = x - 1; i <= x + squareSide; ++i) {
            const Rgb seen = pixels.at(i, j);
            const bool onLine = j == *top || j == *top + squareSide || i == *left || i == *left + squareSide;
            if (seen == underneath(i, j) || (onLine && seen == colour)) continue;
            AssertionResult failure = mismatch("outline", i, j, seen, underneath(i, j));
            return onLine ? failure << " nor " << colour : failure;
        }
    }
    return AssertionSuccess();
}

// The help line's set pixels for a window of this height, in window
// coordinates.
std::set<std::pair<int, int>> helpLinePixels(int height) {
    std::set<std::pair<int, int>> lit;
    for (const ofBitmapGlyphPlacement& glyph : ofLayoutBitmapString(helpLine, 20.0f, static_cast<float>(height - 20))) {
        for (int row = 0; row < ofBitmapCellHeight; ++row) {
            for (int column = 0; column < ofBitmapCellWidth; ++column) {
                if (ofBitmapGlyphPixel(glyph.character, column, row)) {
                    lit.emplace(glyph.cellLeft() + column, glyph.cellTop() + row);
                }
            }
        }
    }
    return lit;
}

// The rows the help line's check covers: its cells and some rows either
// side, which hold nothing else.
int helpBandTop(const Frame& frame) { return frame.height - 40; }

// In the band, the glyphs' set pixels in the current colour, all else the
// background; every lit pixel within the 36 cells, x 20 to 308 and y from 31
// to 17 above the bottom edge.
AssertionResult helpLineShown(const Snapshot& pixels, const Frame& frame) {
    const std::set<std::pair<int, int>> lit = helpLinePixels(frame.height);
    if (lit.empty()) return AssertionFailure() << "the font has no set pixel for the help line";
    for (int y = std::max(helpBandTop(frame), 0); y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const Rgb seen = pixels.at(x, y);
            const bool set = lit.count({x, y}) > 0;
            if (seen != backgroundGrey && (x < 20 || x >= 20 + 36 * 8 || y < frame.height - 31 ||
                                           y >= frame.height - 17)) {
                return mismatch("help line, outside its cells", x, y, seen, backgroundGrey);
            }
            const Rgb expected = set ? frame.colour() : backgroundGrey;
            if (seen != expected) return mismatch(set ? "help line glyph" : "help line, between glyphs", x, y, seen,
                                                  expected);
        }
    }
    return AssertionSuccess();
}

// The discs of the pattern square, probed where their shape is certain.
AssertionResult patternDiscsShown(const Snapshot& pixels) {
    const auto visible = [&](int x, int y) { return x >= 0 && y >= 0 && x < pixels.width() && y < pixels.height(); };
    const auto expect = [&](const char* part, int x, int y, Rgb expected) -> AssertionResult {
        if (!visible(x, y) || pixels.at(x, y) == expected) return AssertionSuccess();
        return mismatch(part, x, y, pixels.at(x, y), expected);
    };
    const auto whiteAround = [](int a, int b) {
        for (int j = b - 1; j <= b + 1; ++j) {
            for (int i = a - 1; i <= a + 1; ++i) {
                const bool sampled = i >= 0 && i < squareSide && j >= 0 && j < squareSide;
                if (sampled && patternGrey(i, j) != 255) return false;
            }
        }
        return true;
    };

    // The pixel at each disc centre: red under any disc of a grey up to 192;
    // the background for a white pixel with white neighbours.
    for (int a = 0; a < squareSide; ++a) {
        for (int b = 0; b < squareSide; ++b) {
            const int grey = patternGrey(a, b);
            if (grey != 255) {
                if (AssertionResult r = expect("disc centre", gridLeft + a * zoom, b * zoom, red); !r) return r;
            } else if (whiteAround(a, b)) {
                if (AssertionResult r = expect("white pixel's centre", gridLeft + a * zoom, b * zoom, backgroundGrey);
                    !r) {
                    return r;
                }
            }
        }
    }

    // Each lone pixel's disc across its centre row and column: reach pixels
    // either side of the centre are red, the next ones are not.
    for (const LonePixel& pixel : lonePixels) {
        const int cx = gridLeft + pixel.a * zoom;
        const int cy = pixel.b * zoom;
        for (int offset = -pixel.reach - 1; offset <= pixel.reach; ++offset) {
            const bool covered = offset >= -pixel.reach && offset < pixel.reach;
            const Rgb expected = covered ? red : backgroundGrey;
            if (AssertionResult r = expect("lone disc's row", cx + offset, cy, expected); !r) {
                return r << " (grey " << pixel.grey << ")";
            }
            if (AssertionResult r = expect("lone disc's column", cx, cy + offset, expected); !r) {
                return r << " (grey " << pixel.grey << ")";
            }
        }
    }

    // Where only white pixels are sampled, and no darker neighbour's disc
    // reaches, the grid shows the background.
    for (int y = whiteQuarterFrom * zoom; y < gridBoxBottom; ++y) {
        for (int x = gridLeft + whiteQuarterFrom * zoom; x < gridBoxRight; ++x) {
            if (AssertionResult r = expect("grid over white pixels", x, y, backgroundGrey); !r) return r;
        }
    }
    return AssertionSuccess();
}

// The whole window: the picture's grey bytes, the outline, the help line, the
// discs where the pattern lets them be probed, and the background everywhere
// else. Where discs from outside the pattern fall is not checked.
AssertionResult showsFrame(const Snapshot& pixels, const Frame& frame) {
    if (pixels.width() != frame.width || pixels.height() != frame.height) {
        return AssertionFailure() << "the window is " << pixels.width() << "x" << pixels.height() << ", not "
                                  << frame.width << "x" << frame.height;
    }
    for (int y = 0; y < std::min(helpBandTop(frame), pixels.height()); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const bool inGridBox = x >= gridBoxLeft && x < gridBoxRight && y < gridBoxBottom;
            if (inOutlineBox(frame, x, y) || (frame.discsDrawn() && inGridBox)) continue;
            const Rgb seen = pixels.at(x, y);
            if (seen != underneath(x, y)) {
                return mismatch(x < pictureWidth && y < pictureHeight ? "picture" : "background", x, y, seen,
                                underneath(x, y));
            }
        }
    }
    if (AssertionResult r = outlineShown(pixels, frame); !r) return r;
    if (AssertionResult r = helpLineShown(pixels, frame); !r) return r;
    if (frame.atPattern()) return patternDiscsShown(pixels);
    return AssertionSuccess();
}

class ViewPixels : public ::testing::Test {
protected:
    void SetUp() override {
        // Pointer moves are dropped until the first frame has been shown.
        ASSERT_TRUE(window.waitForPixel(windowWidth - 1, windowHeight - 1, backgroundGrey)) << app.describeEnd();
    }

    // Moves the pointer and waits for the frame it gives.
    AssertionResult pointTo(int x, int y, int width = windowWidth, int height = windowHeight) {
        window.movePointer(x, y);
        return window.waitForSnapshot(
            [&](const Snapshot& pixels) { return showsFrame(pixels, Frame{width, height, x, y}); });
    }

    XSession x;
    TempDir temp;
    Program app = x.launch(Launch{stageProgram(temp.path()), {}, temp.path(), {}, {}});
    AppWindow window = x.waitForWindow(app);
};

TEST_F(ViewPixels, ThePatternSquareShowsItsDiscsOverThePictureBytes) {
    EXPECT_TRUE(pointTo(patternX, patternY));
    EXPECT_EQ(app.standardError(), "");
}

TEST_F(ViewPixels, InAndOutOfTheLimitTheOutlineAndHelpLineTakeTheColourSetLast) {
    struct Case {
        int x;
        int y;
    };
    // Each frame differs from the one before in the outline's place, so a
    // frame left over cannot pass for the next.
    const Case cases[] = {
        // The last corner that fits: the outline reaches the picture's last
        // column and row.
        {pictureWidth - 51, pictureHeight - 51},
        {pictureWidth - 50, 20},
        {1, 1},
        {30, pictureHeight - 50},
        {40, 30},
        // Partly over the picture, partly over the background.
        {85, 60},
        // Off the picture: all of it shows.
        {600, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pointer at " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_TRUE(pointTo(c.x, c.y));
    }
}

TEST_F(ViewPixels, AResizeMovesOnlyTheHelpLine) {
    ASSERT_TRUE(pointTo(patternX, patternY));
    const Snapshot before = window.snapshot();
    struct Size {
        int width;
        int height;
    };
    // Larger; smaller, cutting the grid; narrower than the picture, cutting
    // it and the help line; and back.
    const Size sizes[] = {{1150, 900}, {500, 600}, {100, 460}, {windowWidth, windowHeight}};
    for (const Size& size : sizes) {
        SCOPED_TRACE("window " + std::to_string(size.width) + "x" + std::to_string(size.height));
        window.resize(size.width, size.height);
        EXPECT_TRUE(window.waitForSnapshot([&](const Snapshot& pixels) -> AssertionResult {
            if (AssertionResult r = showsFrame(pixels, Frame{size.width, size.height, patternX, patternY}); !r) {
                return r;
            }
            // The picture, the outline and the grid, wherever the window still
            // shows them, are what they were.
            for (int y = 0; y < std::min(gridBoxBottom, pixels.height()); ++y) {
                for (int x = 0; x < std::min(gridBoxRight, pixels.width()); ++x) {
                    if (pixels.at(x, y) != before.at(x, y)) {
                        return mismatch("moved", x, y, pixels.at(x, y), before.at(x, y));
                    }
                }
            }
            return AssertionSuccess();
        }));
    }
}

}  // namespace
