#pragma once
// A picture: its pixel buffer and the texture that shows it. The picture owns
// both and frees them when cleared or destroyed.

#include <string>

#include "ofPixels.h"
#include "ofTexture.h"

template <typename PixelType>
class ofImage_ {
public:
    ofImage_() = default;
    // Copies get their own pixels and, if the original has one, their own
    // texture holding them.
    ofImage_(const ofImage_& other);
    ofImage_& operator=(const ofImage_& other);
    ~ofImage_();

    // Loads the picture named fileName from the data folder and allocates the
    // texture for it. On failure logs "Couldn't load image from <fileName>"
    // and allocates no texture. Either way ends with update().
    bool loadImage(std::string fileName);
    // Converts the buffer to type and then runs update(). Only grey levels
    // (OF_IMAGE_GRAYSCALE) are converted to; other types leave the buffer as
    // it is.
    void setImageType(ofImageType type);
    // The buffer's first byte: rows top first, each width x bpp / 8 bytes.
    PixelType* getPixels();
    // Uploads the buffer to the texture if the buffer is allocated, then
    // copies width, height, bpp and type from the buffer.
    void update();
    // Draws the picture at natural size with its top-left corner at (x, y).
    void draw(float x, float y);
    // Frees the buffer and releases the texture.
    void clear();

    ofTexture& getTextureReference() { return tex; }
    ofPixels_<PixelType>& getPixelsRef() { return pixels; }

    int width = 0;
    int height = 0;
    int bpp = 0;
    ofImageType type = OF_IMAGE_UNDEFINED;

private:
    // Replaces pix by its conversion to newType. Logs and leaves pix as it
    // was if memory runs out.
    static bool changeTypeOfPixels(ofPixels_<PixelType>& pix, ofImageType newType);

    ofPixels_<PixelType> pixels;
    ofTexture tex;
};

using ofImage = ofImage_<unsigned char>;
