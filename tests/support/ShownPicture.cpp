/*
 * Reads a picture's size from its file and searches a window snapshot for a dark square. The
 * search counts the other pixels in a summed-area table, so testing a block costs four lookups
 * whatever its side.
 */
#include "ShownPicture.h"

#include <FreeImage.h>

#include <stdexcept>
#include <vector>

namespace xharness {

PictureSize pictureSizeOf(const std::filesystem::path& file) {
    FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(file.c_str(), 0), file.c_str(), 0);
    if (!bitmap) throw std::runtime_error("cannot read " + file.string());
    const PictureSize size{static_cast<int>(FreeImage_GetWidth(bitmap)), static_cast<int>(FreeImage_GetHeight(bitmap))};
    FreeImage_Unload(bitmap);
    return size;
}

std::pair<int, int> findDarkBlock(const Snapshot& pixels, PictureSize size, int side) {
    const auto isDarkGrey = [](Rgb c) { return c.r == c.g && c.g == c.b && c.r <= 64; };
    // light[y][x]: pixels in [0, x) x [0, y) that are not dark grey.
    std::vector<std::vector<int>> light(size.height + 1, std::vector<int>(size.width + 1, 0));
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // The areas above and to the left overlap in light[y][x], so that count is taken off
            // once.
            light[y + 1][x + 1] = light[y][x + 1] + light[y + 1][x] - light[y][x] + (isDarkGrey(pixels.at(x, y)) ? 0 : 1);
        }
    }
    for (int y = 0; y + side < size.height; ++y) {
        for (int x = 0; x + side < size.width; ++x) {
            const int x2 = x + side;
            const int y2 = y + side;
            // With side 2 at (1, 1) this is light[3][3] - light[1][3] - light[3][1] + light[1][1],
            // the count over columns and rows 1 to 2.
            if (light[y2][x2] - light[y][x2] - light[y2][x] + light[y][x] == 0) return {x, y};
        }
    }
    throw std::runtime_error("the picture has no block of dark grey of that side");
}

}  // namespace xharness
