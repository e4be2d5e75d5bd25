/*
 * Turns a string into glyph placements on whole pixels, and tells whether one pixel of a glyph is
 * set; characters, columns and rows out of range read as unset.
 */
#include "ofBitmapFont.h"

namespace {

constexpr char lineFeed = 10;
constexpr char firstDrawnCharacter = 32;
constexpr float advance = 8.0f;
// From the y given to the first line's pen.
constexpr float firstLineRise = 8.0f;
// Added in double precision, then rounded back to the float pen.
constexpr double lineHeight = 13.6;

}  // namespace

bool ofBitmapGlyphPixel(unsigned char character, int column, int row) {
    const int index = character - ofBitmapFontFirstCharacter;
    if (index < 0 || index >= ofBitmapFontCharacterCount) return false;
    if (column < 0 || column >= ofBitmapCellWidth || row < 0 || row >= ofBitmapFontGlyphRows) return false;
    // Column 0 is the top bit: column 2 shifts by 5.
    return (ofBitmapFontGlyphs[index][row] >> (7 - column)) & 1;
}

std::vector<ofBitmapGlyphPlacement> ofLayoutBitmapString(const std::string& text, float x, float y) {
    std::vector<ofBitmapGlyphPlacement> glyphs;
    float penX = 0.0f + x;
    float penY = y - firstLineRise;
    for (const char byte : text) {
        if (byte == lineFeed) {
            penY = static_cast<float>(static_cast<double>(penY) + lineHeight);
            penX = x;
        } else if (static_cast<signed char>(byte) >= firstDrawnCharacter) {
            // Only the placement is truncated; the pen keeps its fraction, so y 20 gives 12, 25
            // (25.6), 39 (39.2). Bytes from 128 up are negative here and, like other skipped
            // bytes, don't advance.
            glyphs.push_back(ofBitmapGlyphPlacement{static_cast<unsigned char>(byte), static_cast<int>(penX),
                                                    static_cast<int>(penY)});
            penX += advance;
        }
    }
    return glyphs;
}
