#pragma once
// What the end-to-end tests need to know of the picture a program shows.

#include <filesystem>
#include <utility>

#include "XSession.h"

namespace xharness {

struct PictureSize {
    int width;
    int height;
};

// The size of the picture in file; throws if it does not decode.
PictureSize pictureSizeOf(const std::filesystem::path& file);

// The top-left corner of a side x side block of the shown picture (at the
// window's top left, of the given size) whose pixels are all grey 64 or
// darker: under it every disc's radius is at least 0.749 of the zoom.
// Throws if there is none.
std::pair<int, int> findDarkBlock(const Snapshot& pixels, PictureSize size, int side);

}  // namespace xharness
