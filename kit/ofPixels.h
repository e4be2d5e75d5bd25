#pragma once
// A pixel buffer: width x height pixels of channels values each, rows packed,
// top row first. It owns the buffers it allocates and frees them with array
// delete.

#include <cstddef>

#include "ofConstants.h"

template <typename PixelType>
class ofPixels_ {
public:
    ofPixels_() = default;
    // Copies hold their own buffer. A copy that cannot get its memory is empty.
    ofPixels_(const ofPixels_& other);
    ofPixels_& operator=(const ofPixels_& other);
    ~ofPixels_();

    // Replaces the buffer with a new, uninitialised one of width x height x
    // channels values; 0 x 0 gives a valid pointer to no values. Returns
    // false, leaving the buffer as it was, when memory runs out.
    bool allocate(int width, int height, int channels);
    // Frees the buffer; the store becomes empty (no buffer, all sizes 0).
    void clear();

    PixelType* getPixels() { return pixels; }
    const PixelType* getPixels() const { return pixels; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getNumChannels() const { return channels; }
    int getBitsPerPixel() const { return static_cast<int>(sizeof(PixelType)) * 8 * channels; }
    // Grey for 1 channel, colour for 3, colour with alpha for 4, else undefined.
    ofImageType getImageType() const;
    bool isAllocated() const { return pixels != nullptr; }
    // The number of values in the buffer.
    size_t size() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels); }

    // Exchanges the buffers and sizes of two stores.
    void swap(ofPixels_& other);

private:
    PixelType* pixels = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
};

using ofPixels = ofPixels_<unsigned char>;
