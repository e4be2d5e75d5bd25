#pragma once
// Textures: rectangle textures of exactly the picture's size, addressed in
// texels. A texture name may be held by several ofTexture copies; the kit
// counts its holders and destroys the name once, when the last one lets go.

#include "ofPixels.h"

enum ofTextureFormat { OF_TEXTURE_LUMINANCE, OF_TEXTURE_RGB, OF_TEXTURE_RGBA };

// The format that holds a buffer of channels values per pixel: RGB for 3,
// RGBA for 4, luminance for any other count.
ofTextureFormat ofTextureFormatForChannels(int channels);
// The bytes per texel of format: 1, 3 or 4.
int ofTextureChannels(ofTextureFormat format);

// Where texture names live: OpenGL in the program, a recorder in tests.
class ofBaseTextureStore {
public:
    virtual ~ofBaseTextureStore() = default;
    // A new texture of width x height texels; returns its name, never 0.
    virtual unsigned create(int width, int height, ofTextureFormat format) = 0;
    // Replaces every texel: rows packed, first row first, one byte per channel.
    virtual void upload(unsigned name, int width, int height, ofTextureFormat format,
                        const unsigned char* data) = 0;
    virtual void destroy(unsigned name) = 0;
    // Called before a name is handed out of the kit, for drawing with the
    // graphics API directly: a store that keeps texels back must hand them
    // over now.
    virtual void makeReady(unsigned /*name*/) {}
};

// Makes store the one textures use; null makes texture calls do nothing.
// Not owned: it must outlive every texture, including those released while
// static objects are destroyed at exit.
void ofSetTextureStore(ofBaseTextureStore* store);

class ofTexture {
public:
    ofTexture() = default;
    // Copies hold the same name.
    ofTexture(const ofTexture& other);
    ofTexture& operator=(const ofTexture& other);
    ~ofTexture();

    // Releases the name held before and creates a new texture. Without a
    // store the texture is allocated but has no name.
    void allocate(int width, int height, ofTextureFormat format);
    // Uploads the whole buffer. Does nothing unless the buffer has the
    // texture's size and channel count.
    void loadData(const ofPixels& pixels);
    // Draws the texture at natural size with its top-left corner at (x, y)
    // through the current renderer; a texture without texels draws nothing.
    void draw(float x, float y) const;
    // Releases the name and marks the texture unallocated.
    void clear();

    bool isAllocated() const { return allocated; }
    // The name in the graphics API, its texels there.
    unsigned getTextureName() const;
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    ofTextureFormat getFormat() const { return format; }

private:
    unsigned name = 0;
    int width = 0;
    int height = 0;
    ofTextureFormat format = OF_TEXTURE_LUMINANCE;
    bool allocated = false;
};
