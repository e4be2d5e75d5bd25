#pragma once
// The OpenGL renderer: the only part of the kit that talks to OpenGL and GLEW.

#include <cstdint>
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
// use. Once anything else is drawn, the colour, blending, viewport or
// projection change, or the frame ends, the pixels they touched are read
// back, the covered ones set to the colour, and the lot copied back without
// shading. Opaque shapes of one colour give the same pixels whatever their
// order, so holding them back changes nothing on the screen.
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
    // Puts the circles held in the coverage mask into the frame, if any, and
    // empties the mask.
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
    // The viewport's corner in OpenGL's window coordinates (from the bottom).
    int viewportLeft = 0;
    int viewportBottom = 0;

    ofColor color;
    // True while drawing coordinates are the viewport's pixels, as the
    // coverage mask needs: from setupScreen until the viewport changes.
    bool screenInPixels = false;
    // Whether the extension loader gave the framebuffer copy that held
    // circles go back through; without it every circle is drawn as it comes.
    bool canHoldDiscs = false;
    ofCoverageMask discMask;
    // From the first circle held back until they are put into the frame.
    bool discsHeld = false;
    std::vector<ofPoint> discPoints;
    // The touched rectangle's pixels as read back and painted, rows from the
    // top. They go back through a texture, attached to a framebuffer object
    // to copy from; both 0 until first needed.
    std::vector<uint32_t> discPixels;
    unsigned discTexture = 0;
    unsigned discFramebuffer = 0;
    int discTextureWidth = 0;
    int discTextureHeight = 0;
};
