/*
 * Keeps a picture's pixel buffer, its texture and the public fields describing the buffer in step.
 * Loading, converting, copying and clearing change the buffer first, then the texture where
 * needed, and end in update(), which uploads the pixels and refreshes the fields. Code that writes
 * through getPixels() must call update() itself before draw() shows the change.
 */
#include "ofImage.h"

#include <cstddef>

#include "ofImageLoader.h"
#include "ofLog.h"
#include "ofMessages.h"

namespace {

// BT.709 luma in single precision, in this order, cut to its integer part:
// (R x 0.2126 + G x 0.7152) + B x 0.0722. The build never fuses the
// multiply-adds, so the roundings are exactly these.
unsigned char greyOf(unsigned char red, unsigned char green, unsigned char blue) {
    const float redPart = static_cast<float>(red) * 0.2126f;
    const float greenPart = static_cast<float>(green) * 0.7152f;
    const float bluePart = static_cast<float>(blue) * 0.0722f;
    // The weights add up to 1, so the sum fits a byte. Pure red gives 54 (from about 54.2), pure
    // green 182 and pure blue 18.
    return static_cast<unsigned char>((redPart + greenPart) + bluePart);
}

}  // namespace

template <typename PixelType>
ofImage_<PixelType>::ofImage_(const ofImage_& other) : pixels(other.pixels) {
    // The format is taken from the other texture, not worked out from the channel count, so the
    // copy matches it even if the two differ.
    if (other.tex.isAllocated()) tex.allocate(pixels.getWidth(), pixels.getHeight(), other.tex.getFormat());
    update();
}

template <typename PixelType>
ofImage_<PixelType>& ofImage_<PixelType>::operator=(const ofImage_& other) {
    if (this != &other) {
        pixels = other.pixels;
        if (other.tex.isAllocated()) {
            tex.allocate(pixels.getWidth(), pixels.getHeight(), other.tex.getFormat());
        } else {
            // Without this, the texture of the picture being replaced would stay allocated.
            tex.clear();
        }
        update();
    }
    return *this;
}

template <typename PixelType>
ofImage_<PixelType>::~ofImage_() {
    clear();
}

template <typename PixelType>
bool ofImage_<PixelType>::loadImage(std::string fileName) {
    const bool loaded = ofLoadImage(pixels, fileName);
    if (loaded) {
        tex.allocate(pixels.getWidth(), pixels.getHeight(), ofTextureFormatForChannels(pixels.getNumChannels()));
    } else {
        ofLog(OF_LOG_ERROR, ofMessages::imageLoadFailed + fileName);
    }
    // Runs after a failed load too, so the fields describe whatever the buffer then holds.
    update();
    return loaded;
}

template <typename PixelType>
void ofImage_<PixelType>::setImageType(ofImageType newType) {
    // A replaced buffer has one channel and may need another texture format; otherwise the texture
    // is kept.
    if (changeTypeOfPixels(pixels, newType)) {
        tex.allocate(pixels.getWidth(), pixels.getHeight(), ofTextureFormatForChannels(pixels.getNumChannels()));
    }
    update();
}

template <typename PixelType>
PixelType* ofImage_<PixelType>::getPixels() {
    return pixels.getPixels();
}

template <typename PixelType>
void ofImage_<PixelType>::update() {
    // An empty buffer skips only the upload: the fields are still copied, which is how clear()
    // resets them.
    if (pixels.isAllocated()) tex.loadData(pixels);
    width = pixels.getWidth();
    height = pixels.getHeight();
    bpp = pixels.getBitsPerPixel();
    type = pixels.getImageType();
}

template <typename PixelType>
void ofImage_<PixelType>::draw(float x, float y) {
    tex.draw(x, y);
}

template <typename PixelType>
void ofImage_<PixelType>::clear() {
    pixels.clear();
    tex.clear();
    update();
}

// Returns whether pix was replaced.
template <typename PixelType>
bool ofImage_<PixelType>::changeTypeOfPixels(ofPixels_<PixelType>& pix, ofImageType newType) {
    if (newType != OF_IMAGE_GRAYSCALE || pix.getImageType() == OF_IMAGE_GRAYSCALE) return false;
    ofPixels_<PixelType> grey;
    if (!grey.allocate(pix.getWidth(), pix.getHeight(), 1)) {
        ofLog(OF_LOG_ERROR, ofMessages::pixelsFromBitmapFailed);
        // The caller sees the same false as when there was nothing to convert; only the log tells
        // them apart.
        return false;
    }
    const size_t count = static_cast<size_t>(pix.getWidth()) * static_cast<size_t>(pix.getHeight());
    const size_t channels = static_cast<size_t>(pix.getNumChannels());
    const PixelType* in = pix.getPixels();
    PixelType* out = grey.getPixels();
    // Alpha plays no part. A buffer of fewer than 3 channels keeps its
    // first; one of none (the empty picture) has no pixel to read.
    if (channels >= 3) {
        // Rows are read as packed, without padding: with 4 channels, pixel 2 reads bytes 8 to 10
        // and writes byte 2.
        for (size_t i = 0; i < count; ++i, in += channels) out[i] = greyOf(in[0], in[1], in[2]);
    } else {
        for (size_t i = 0; i < count; ++i, in += channels) out[i] = channels > 0 ? in[0] : 0;
    }
    // The old pixels leave with grey, so pointers taken from getPixels() before a conversion must
    // not be used after it.
    pix.swap(grey);
    return true;
}

// The members are defined in this source file, so other sources can link only against the pixel
// types instantiated here.
template class ofImage_<unsigned char>;
