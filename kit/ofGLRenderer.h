#pragma once
// The OpenGL renderer: the only part of the kit that talks to OpenGL and GLEW.

#include <vector>

#include "ofBaseRenderer.h"
#include "ofCoverageMask.h"
#include "ofTexture.h"
#include "ofTypes.h"

// Loads the OpenGL extension entry points into the current context; logs the
// loader's error text if it fails, and carries on.
void ofLoadGLExtensions();

// The texture store on OpenGL. Lives for the whole process.
ofBaseTextureStore& ofGLTextureStore();

// Filled circles of one opaque colour in a row are not drawn one by one: each
// is rasterised on the CPU into a coverage mask, with the rules the GPU would
// use, and the mask is drawn as one quad in that colour once anything else is
// drawn, the colour, blending, viewport or projection change, or the frame
// ends. Opaque shapes of one colour cover the same pixels whatever their
// order, so holding them back changes no pixel.
class ofGLRenderer : public ofBaseRenderer {
public:
    ofGLRenderer() = default;
    ofGLRenderer(const ofGLRenderer&) = delete;
    ofGLRenderer& operator=(const ofGLRenderer&) = delete;
    ~ofGLRenderer() override;

    void setupGraphicDefaults() override;
    void update() override {}

    void setColor(const ofColor& color) override;
    void setFillMode(ofFillFlag fill) override;
    void setCircleResolution(int resolution) override;
    void setLineWidth(float width) override;
    void setBlendMode(ofBlendMode mode) override;
    void setLineSmoothing(bool smooth) override;
    void setBackgroundColor(const ofColor& color) override { background = color; }
    ofColor getBackgroundColor() const override { return background; }

    void viewport(float x, float y, float width, float height) override;
    void setupScreen() override;
    void clear(const ofColor& color) override;

    void drawCircle(float x, float y, float z, float radius) override;
    void drawRectangle(float x, float y, float z, float width, float height) override;
    void drawTexture(unsigned textureName, float x, float y, float width, float height) override;
    void drawString(const std::string& text, float x, float y) override;
    void finishFrame() override { drawHeldDiscs(); }

private:
    // Draws the circles held in the coverage mask, if any, and empties it.
    void drawHeldDiscs();

    // Draws the quads in vertices (x, y pairs, four corners a quad) with the
    // texture, at the texel coordinates in texCoords.
    void drawTexturedQuads(unsigned textureName);

    ofColor background;
    ofFillFlag fill = OF_FILLED;
    std::vector<ofPoint> unitCircle;
    std::vector<float> vertices;
    std::vector<float> texCoords;
    float viewportWidth = 0;
    float viewportHeight = 0;

    ofColor color;
    // True while drawing coordinates are the viewport's pixels, as the
    // coverage mask needs: from setupScreen until the viewport changes.
    bool screenInPixels = false;
    ofCoverageMask discMask;
    std::vector<ofPoint> discPoints;
    // The texture the mask is drawn with, of the mask's size; 0 until needed.
    unsigned discTexture = 0;
    int discTextureWidth = 0;
    int discTextureHeight = 0;
};
