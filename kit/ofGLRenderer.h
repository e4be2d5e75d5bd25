#pragma once
// The OpenGL renderer: the only part of the kit that talks to OpenGL and GLEW.

#include <cstdint>
#include <memory>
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

// A texture's texels as last uploaded, kept for drawing them on the CPU.
struct ofTexelSnapshot;

// Drawing whose pixels can be worked out exactly on the CPU is held back
// instead of sent to OpenGL: filled shapes and one-pixel lines in a colour
// that replaces what lies under it, and textures laid one texel to a pixel in
// a colour that leaves their texels as they are (the picture in white, the
// text's glyphs in any opaque colour). Shapes are rasterised into a coverage
// mask with the rules of the rasteriser the program draws with. Once anything
// else is drawn, the viewport or projection change, the frame is cleared or
// it ends, the pixels held drawing touched are taken from the frame (or,
// straight after a clear, known), painted in the order drawn, and copied back
// without shading.
//
// Why: llvmpipe shades tiny triangles slowly, and compiles a shader the first
// time each kind of drawing is done, which costs start-up time and memory.
// The application's frames need none.
class ofGLRenderer : public ofBaseRenderer {
public:
    ofGLRenderer() = default;
    ofGLRenderer(const ofGLRenderer&) = delete;
    ofGLRenderer& operator=(const ofGLRenderer&) = delete;
    ~ofGLRenderer() override;

    void setupGraphicDefaults() override;
    void update() override {}

    void setColor(const ofColor& color) override;
    void setFillMode(ofFillFlag mode) override { fill = mode; }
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
    void finishFrame() override { drawHeld(); }

protected:
    // A renderer that sends everything to OpenGL as it comes: the reference
    // that the benchmark and the tests hold the held drawing against.
    struct SendsEverything {};
    explicit ofGLRenderer(SendsEverything) : holdsBack(false) {}

private:
    // Something held back, in the order drawn: a run of the mask's spans in
    // one colour, or a texture's texels laid one to a pixel.
    struct HeldPaint {
        // Null for spans.
        std::shared_ptr<const ofTexelSnapshot> texels;
        // Spans: the colour. Texels: the colour that replaces theirs, if
        // useTexelColour is false.
        uint32_t value = 0;
        bool useTexelColour = true;
        // Texels of alpha 0 leave the frame as it is (blending).
        bool skipTransparent = false;
        // Spans: the mask's spans from the previous run's end to this one.
        size_t spanEnd = 0;
        // The rectangle drawn, in area pixels (for spans, the one holding
        // them); for texels, the texel column that lands on its left edge.
        ofPixelRect rect;
        int texelLeft = 0;
    };

    // Whether held drawing stands in for OpenGL's now: pixel coordinates,
    // and the framebuffer copy that puts it into the frame.
    bool canHold() const { return holdsBack && screenInPixels && hasFramebufferCopy; }
    // Whether drawing in the current colour replaces what lies under it.
    bool colourReplaces() const { return color.a == 255 || !blendsAlpha(); }
    bool blendsAlpha() const { return blendEnabled && blendFactorsAlpha; }

    // Holds a filled triangle fan; false if it must be drawn by OpenGL.
    bool holdFan(const ofPoint* points, size_t count);
    // Holds the lines between consecutive points, and from the last back to
    // the first if closed; false, holding none of them, if OpenGL must draw
    // them.
    bool holdLines(const ofPoint* points, size_t count, bool closed);
    // Whether the texels [texelLeft, texelLeft + width) x [0, height) of a
    // snapshot, drawn from (x, y) in the current state, can be held; and
    // holding them.
    bool texelsHoldable(const std::shared_ptr<const ofTexelSnapshot>& texels, int texelLeft, float x, float y,
                        float width, float height) const;
    void holdTexels(const std::shared_ptr<const ofTexelSnapshot>& texels, int texelLeft, float x, float y,
                    float width, float height);
    // Called before anything is held.
    void beginHolding();
    // Records spans just added to the mask as painted in the current colour.
    void holdSpansAdded();
    // Where OpenGL puts a point of the drawing in the window, for each way
    // the transform may round (see windowPoint in the source); false if the
    // point would be clipped.
    bool windowPoint(ofPoint point, int rounding, ofPoint& window) const;
    // The line quad from a to b, the same for every way of rounding; false
    // if that cannot be known, or if the line would be clipped.
    bool lineQuad(ofPoint a, ofPoint b, ofLineQuad& quad, bool& drawsNothing) const;

    // Puts what is held into the frame, if anything, and forgets it.
    void drawHeld();
    // Called before OpenGL draws anything itself: what is held goes first.
    void beginDrawingAsItComes();
    // Puts what is held inside region into the frame.
    void paintRegion(const ofPixelRect& region);

    // Draws the quads in vertices (x, y pairs, four corners a quad) with the
    // texture, at the texel coordinates in texCoords.
    void drawTexturedQuads(unsigned textureName);

    const bool holdsBack = true;
    ofColor background;
    ofFillFlag fill = OF_FILLED;
    std::vector<ofPoint> unitCircle;
    std::vector<float> vertices;
    std::vector<float> texCoords;
    std::vector<ofPoint> points;
    std::vector<ofLineQuad> lineQuads;
    float viewportWidth = 0;
    float viewportHeight = 0;
    // The viewport's corner in OpenGL's window coordinates (from the bottom).
    int viewportLeft = 0;
    int viewportBottom = 0;

    // The state OpenGL draws with, as last set here.
    ofColor color;
    float lineWidth = 1;
    bool lineSmoothing = false;
    bool blendEnabled = false;
    // Source alpha and one minus it; otherwise one and zero.
    bool blendFactorsAlpha = false;

    // True while drawing coordinates are the viewport's pixels: from
    // setupScreen until the viewport changes.
    bool screenInPixels = false;
    // Whether the extension loader gave the framebuffer copy that held
    // drawing goes back through; without it everything is drawn as it comes.
    bool hasFramebufferCopy = false;
    // The projection and viewport as OpenGL applies them, in single
    // precision: drawing to clip coordinates, then to window pixels counted
    // from the top.
    float clipScaleX = 0, clipOffsetX = 0, clipScaleY = 0, clipOffsetY = 0;
    float windowScaleX = 0, windowOffsetX = 0, windowScaleY = 0, windowOffsetY = 0;
    // The viewport's top-left pixel centre in the rasteriser's coordinates.
    ofSubpixelPoint areaCorner{0, 0};
    ofCoverageMask::OpenEdges openEdges{false, false, false, false};

    // From a clear until anything is put into the frame, every pixel holds
    // the clear colour, and held drawing need not read the frame back.
    bool frameIsClearColour = false;
    uint32_t clearValue = 0;

    ofCoverageMask mask;
    std::vector<HeldPaint> held;
    size_t heldSpanCount = 0;
    // A region's pixels while being painted, rows from the top.
    // They go back through a texture, attached to a framebuffer object to
    // copy from; both 0 until first needed.
    std::vector<uint32_t> heldPixels;
    unsigned heldTexture = 0;
    unsigned heldFramebuffer = 0;
    int heldTextureWidth = 0;
    int heldTextureHeight = 0;
};
