#pragma once
// A picture: its pixel buffer and the texture that shows it.

#include <string>

#include "ofPixels.h"
#include "ofTexture.h"

template <typename PixelType>
class ofImage_ {
public:
    ofImage_();
    ofImage_(const ofImage_& other);
    ofImage_& operator=(const ofImage_& other);
    ~ofImage_();

    // Loads the picture named fileName from the data folder. On failure logs
    // "Couldn't load image from <fileName>" and leaves an empty picture.
    bool loadImage(std::string fileName);
    // Converts the buffer to type (grey levels for OF_IMAGE_GRAYSCALE).
    void setImageType(ofImageType type);
    PixelType* getPixels();
    // Uploads the buffer to the texture, then refreshes the fields below.
    void update();
    // Draws the picture at natural size with its top-left corner at (x, y).
    void draw(float x, float y);
    // Frees the buffer and the texture.
    void clear();

    ofTexture& getTextureReference() { return tex; }
    ofPixels_<PixelType>& getPixelsRef() { return pixels; }

    int width = 0;
    int height = 0;
    int bpp = 0;
    ofImageType type = OF_IMAGE_UNDEFINED;

private:
    void changeTypeOfPixels(ofPixels_<PixelType>& pix, ofImageType newType);

    ofPixels_<PixelType> pixels;
    ofTexture tex;
    bool bUseTexture = true;
};

using ofImage = ofImage_<unsigned char>;
