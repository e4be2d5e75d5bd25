#pragma once
// What the kit's drawing calls are turned into. The program draws through the
// OpenGL renderer; tests put a recording renderer in its place.

#include <string>

#include "ofStyle.h"

class ofBaseRenderer {
public:
    virtual ~ofBaseRenderer() = default;

    // Called once, when the renderer becomes current.
    virtual void setupGraphicDefaults() = 0;
    // Called once per idle step, before the application's update.
    virtual void update() = 0;

    // Style state. The renderer keeps what it is given until it is given more.
    virtual void setColor(const ofColor& color) = 0;
    virtual void setFillMode(ofFillFlag fill) = 0;
    virtual void setCircleResolution(int resolution) = 0;
    virtual void setLineWidth(float width) = 0;
    virtual void setBlendMode(ofBlendMode mode) = 0;
    virtual void setLineSmoothing(bool smooth) = 0;
    virtual void setBackgroundColor(const ofColor& color) = 0;
    // What every frame is cleared to before it is drawn.
    virtual ofColor getBackgroundColor() const = 0;

    // The area drawn into, in window pixels with y counted from the top.
    virtual void viewport(float x, float y, float width, float height) = 0;
    // Drawing coordinates become window pixels: origin top left, y down.
    virtual void setupScreen() = 0;
    // Clears the colour and depth buffers to color.
    virtual void clear(const ofColor& color) = 0;

    // A circle of the current circle resolution, filled or outlined.
    virtual void drawCircle(float x, float y, float z, float radius) = 0;
    // A rectangle from its top-left corner, filled or outlined.
    virtual void drawRectangle(float x, float y, float z, float width, float height) = 0;
    // A texture of texel size width x height, drawn one texel to one pixel
    // from (x, y), modulated by the current colour.
    virtual void drawTexture(unsigned textureName, float x, float y, float width, float height) = 0;
    // Text in the bitmap font, in the current colour (see ofDrawBitmapString).
    virtual void drawString(const std::string& text, float x, float y) = 0;

    // Called once per frame, after the application's draw and before the
    // frame is shown: a renderer that holds drawing back must finish it here.
    virtual void finishFrame() {}
};
