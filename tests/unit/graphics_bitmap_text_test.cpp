// Where ofDrawBitmapString puts its glyphs, and the font's shapes in the cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofBitmapFont.h"
#include "testApp.h"

namespace {

// Checks text layout and font shapes as plain data, without drawing. ofLayoutBitmapString turns a
// string and a position into glyph placements, which the helpers reduce to characters and pens so
// that a test can compare a whole text at once. In these cases the pen starts 8 above the given y
// and moves 8 to the right per placed glyph. The font tests read single cells through
// ofBitmapGlyphPixel, with row 0 at the top.
struct Pen {
    int x;
    int y;
};

std::vector<Pen> pensOf(const std::vector<ofBitmapGlyphPlacement>& glyphs) {
    std::vector<Pen> pens;
    for (const ofBitmapGlyphPlacement& glyph : glyphs) pens.push_back(Pen{glyph.penX, glyph.penY});
    return pens;
}

std::string charactersOf(const std::vector<ofBitmapGlyphPlacement>& glyphs) {
    std::string characters;
    for (const ofBitmapGlyphPlacement& glyph : glyphs) characters += static_cast<char>(glyph.character);
    return characters;
}

void expectPens(const std::vector<ofBitmapGlyphPlacement>& glyphs, const std::vector<Pen>& expected) {
    const std::vector<Pen> pens = pensOf(glyphs);
    // The sizes must match before the loop indexes expected. The assertion leaves only this
    // helper, so a caller looping over cases goes on to the next one.
    ASSERT_EQ(pens.size(), expected.size());
    for (size_t i = 0; i < pens.size(); ++i) {
        EXPECT_EQ(pens[i].x, expected[i].x) << "glyph " << i;
        EXPECT_EQ(pens[i].y, expected[i].y) << "glyph " << i;
    }
}


TEST(BitmapTextLayout, HelpLineFillsThirtySixCellsSideBySide) {
    for (int windowHeight : {768, 100, 31}) {
        SCOPED_TRACE(windowHeight);
        const auto glyphs = ofLayoutBitmapString(helpLine, 20.0f, static_cast<float>(windowHeight - 20));
        ASSERT_EQ(glyphs.size(), 36u);
        EXPECT_EQ(charactersOf(glyphs), helpLine);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].penX, 20 + 8 * static_cast<int>(i));
            // The pen is 8 above y, and y is 20 above the window's bottom: 768 - 20 - 8 = 740. The
            // cell reaches from 3 above the pen to 11 below it, so from 737 to 751.
            EXPECT_EQ(glyphs[i].penY, windowHeight - 28);
            EXPECT_EQ(glyphs[i].cellTop(), windowHeight - 31);
            EXPECT_EQ(glyphs[i].cellBottom(), windowHeight - 17);
        }
        EXPECT_EQ(glyphs.front().cellLeft(), 20);
        // 36 cells of 8 from x 20 end at 20 + 36 x 8 = 308.
        EXPECT_EQ(glyphs.back().cellRight(), 308);
    }
}

TEST(BitmapTextLayout, HelpLineCellsInA768PixelWindow) {
    const auto glyphs = ofLayoutBitmapString(helpLine, 20.0f, 748.0f);
    EXPECT_EQ(glyphs.front().cellTop(), 737);
    EXPECT_EQ(glyphs.front().cellBottom(), 751);
}

TEST(BitmapTextLayout, LineFeedsAdd13Point6InDoubleAndReturnToX) {
    // The fifth line feed from y 0 leaves the pen at 59.999996f: line 59,
    // where float sums or 5 x 13.6 would give 60.
    const auto glyphs = ofLayoutBitmapString("ab\nc\n\n\n\nd", 3.75f, 0.0f);
    EXPECT_EQ(charactersOf(glyphs), "abcd");
    // c follows one line feed: 13.6 - 8 = 5.6, cut to 5. Both c and d start again from x 3.75, cut
    // to 3.
    expectPens(glyphs, {{3, -8}, {11, -8}, {3, 5}, {3, 59}});
}

TEST(BitmapTextLayout, PensTruncateTowardZero) {
    // Rounding down would give -4 for the first x and for y. Here 4.5 - 8 = -3.5 is cut to -3, and
    // the second x, -3.5 + 8 = 4.5, to 4.
    expectPens(ofLayoutBitmapString("ab", -3.5f, 4.5f), {{-3, -3}, {4, -3}});
    expectPens(ofLayoutBitmapString("a", 20.99f, 748.75f), {{20, 740}});
    // x and y both come to -0.5, which is cut to 0, not -1.
    expectPens(ofLayoutBitmapString("a", -0.5f, 7.5f), {{0, 0}});
}

TEST(BitmapTextLayout, BytesBelow32AsSignedAreSkippedWithoutMovingThePen) {
    struct Case {
        const char* description;
        std::string text;
        std::string drawn;
        std::vector<Pen> pens;
    };
    // Literals are split after a hex escape because the escape would take a following b as one
    // more hex digit. The NUL case passes its length because a C string would end at the NUL.
    const Case cases[] = {
        {"control bytes", std::string("a\x01\x09\x0d\x1f" "b"), "ab", {{0, 12}, {8, 12}}},
        {"a NUL byte", std::string("a\0b", 3), "ab", {{0, 12}, {8, 12}}},
        {"bytes of 128 and above", "a\x80\xe9\xff" "b", "ab", {{0, 12}, {8, 12}}},
        {"127 is drawn", "a\x7f" "b", "a\x7f" "b", {{0, 12}, {8, 12}, {16, 12}}},
        {"a space is an empty glyph that advances", "a b", "a b", {{0, 12}, {8, 12}, {16, 12}}},
        {"nothing to draw", "\x1f\x80", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const auto glyphs = ofLayoutBitmapString(c.text, 0.0f, 20.0f);
        EXPECT_EQ(charactersOf(glyphs), c.drawn);
        expectPens(glyphs, c.pens);
    }
}

// The lowest cell row in which character has a pixel, or -1.
int lowestRow(unsigned char character) {
    int lowest = -1;
    for (int row = 0; row < ofBitmapCellHeight; ++row) {
        for (int column = 0; column < ofBitmapCellWidth; ++column) {
            // Rows are scanned from the top, so the last hit is the lowest.
            if (ofBitmapGlyphPixel(character, column, row)) lowest = row;
        }
    }
    return lowest;
}

int pixelCount(unsigned char character) {
    int count = 0;
    for (int row = 0; row < ofBitmapCellHeight; ++row) {
        for (int column = 0; column < ofBitmapCellWidth; ++column) count += ofBitmapGlyphPixel(character, column, row);
    }
    return count;
}

TEST(BitmapFont, LettersAndDigitsStandOnTheBaselineAndDescendersHangBelowIt) {
    // Cell row 10 is the last above y; rows 11 and 12 are the two below it.
    for (const char c : std::string("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789abcdefhiklmnorstuvwxz")) {
        EXPECT_EQ(lowestRow(static_cast<unsigned char>(c)), 10) << c;
    }
    for (const char c : std::string("gjpqy")) EXPECT_EQ(lowestRow(static_cast<unsigned char>(c)), 12) << c;
}

TEST(BitmapFont, EveryVisibleCharacterHasPixelsAndTheRestNone) {
    for (int c = 33; c <= 126; ++c) EXPECT_GT(pixelCount(static_cast<unsigned char>(c)), 0) << c;
    for (int c : {0, 10, 31, 32, 127, 128, 255}) EXPECT_EQ(pixelCount(static_cast<unsigned char>(c)), 0) << c;
}

TEST(BitmapFont, AGlyphsRowsReadFromTheLeftmostPixel) {
    // '|' is one column wide, in column 3, from row 2 to row 10.
    for (int row = 0; row < ofBitmapCellHeight; ++row) {
        for (int column = 0; column < ofBitmapCellWidth; ++column) {
            // Blank positions are compared too, which catches a mirrored row: in a cell 8 wide,
            // column 3 would turn up as column 4.
            EXPECT_EQ(ofBitmapGlyphPixel('|', column, row), column == 3 && row >= 2 && row <= 10)
                << column << "," << row;
        }
    }
}

}  // namespace
