#pragma once
// A pixel buffer: width x height pixels of channels values each, rows packed,
// top row first. It owns the buffers it allocates.

#include <cstddef>

#include "ofConstants.h"

template <typename PixelType>
class ofPixels_ {
public:
    ofPixels_() = default;
    ofPixels_(const ofPixels_& other);
    ofPixels_& operator=(const ofPixels_& other);
    ~ofPixels_();

    // Replaces the buffer with a new one of width x height x channels values.
    // Returns false, leaving the buffer as it was, when memory runs out.
    bool allocate(int width, int height, int channels);
    // Frees the buffer if owned; the store becomes empty.
    void clear();

    PixelType* getPixels() { return pixels; }
    const PixelType* getPixels() const { return pixels; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getNumChannels() const { return channels; }
    int getBitsPerPixel() const { return static_cast<int>(sizeof(PixelType)) * 8 * channels; }
    ofImageType getImageType() const;
    bool isAllocated() const { return allocated; }
    size_t size() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels); }

    // Exchanges the buffers of two stores.
    void swap(ofPixels_& other);

private:
    PixelType* pixels = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    bool allocated = false;
};

using ofPixels = ofPixels_<unsigned char>;
