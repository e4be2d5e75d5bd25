/*
 * Manages the memory behind a pixel store. Copying gets its memory through allocate, and
 * assignment swaps with a temporary copy, whose destructor then frees the old buffer. After each
 * call pixels is either null with all sizes 0, or points to width x height x channels values.
 */
#include "ofPixels.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

template <typename PixelType>
ofPixels_<PixelType>::ofPixels_(const ofPixels_& other) {
    if (other.isAllocated() && allocate(other.width, other.height, other.channels)) {
        std::copy(other.pixels, other.pixels + other.size(), pixels);
    }
}

template <typename PixelType>
ofPixels_<PixelType>& ofPixels_<PixelType>::operator=(const ofPixels_& other) {
    if (this != &other) {
        ofPixels_ copy(other);
        swap(copy);
    }
    return *this;
}

template <typename PixelType>
ofPixels_<PixelType>::~ofPixels_() {
    clear();
}

template <typename PixelType>
bool ofPixels_<PixelType>::allocate(int newWidth, int newHeight, int newChannels) {
    if (newWidth < 0 || newHeight < 0 || newChannels < 0) return false;
    const size_t limit = std::numeric_limits<size_t>::max() / sizeof(PixelType);
    size_t count = static_cast<size_t>(newWidth);
    for (const int factor : {newHeight, newChannels}) {
        // Tested before multiplying, since a wrapped product would give too small a buffer; a zero
        // factor skips the division. With a 64-bit size_t and 1-byte values, 2147483647 x
        // 2147483647 x 4 passes but 5 channels are refused.
        if (factor != 0 && count > limit / static_cast<size_t>(factor)) return false;
        count *= static_cast<size_t>(factor);
    }
    PixelType* buffer = new (std::nothrow) PixelType[count];
    if (buffer == nullptr) return false;
    // Freed only now that the new buffer exists, so both are briefly in memory together.
    delete[] pixels;
    pixels = buffer;
    width = newWidth;
    height = newHeight;
    channels = newChannels;
    return true;
}

template <typename PixelType>
void ofPixels_<PixelType>::clear() {
    delete[] pixels;
    pixels = nullptr;
    width = 0;
    height = 0;
    channels = 0;
}

template <typename PixelType>
ofImageType ofPixels_<PixelType>::getImageType() const {
    switch (channels) {
        case 1: return OF_IMAGE_GRAYSCALE;
        case 3: return OF_IMAGE_COLOR;
        case 4: return OF_IMAGE_COLOR_ALPHA;
        default: return OF_IMAGE_UNDEFINED;
    }
}

template <typename PixelType>
void ofPixels_<PixelType>::swap(ofPixels_& other) {
    std::swap(pixels, other.pixels);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(channels, other.channels);
}

// The members are defined here, not in the header, so another PixelType needs its own line to
// link.
template class ofPixels_<unsigned char>;
