#pragma once
// A renderer that draws nothing and records every drawing call, with its
// arguments and the colour and fill mode in force, for tests without a
// display. Make it current with ofSetCurrentRenderer.

#include <string>
#include <vector>

#include "ofBaseRenderer.h"

struct DrawCall {
    enum Kind { Circle, Rectangle, Texture, String };

    Kind kind = Circle;
    float x = 0;
    float y = 0;
    float z = 0;
    // Circles only.
    float radius = 0;
    // Rectangles and textures only.
    float width = 0;
    float height = 0;
    // Textures only.
    unsigned textureName = 0;
    // Strings only.
    std::string text;
    ofColor color;
    ofFillFlag fill = OF_FILLED;
};

class RecordingRenderer : public ofBaseRenderer {
public:
    void setupGraphicDefaults() override {}
    void update() override {}

    void setColor(const ofColor& newColor) override { color = newColor; }
    void setFillMode(ofFillFlag newFill) override { fill = newFill; }
    void setCircleResolution(int resolution) override { circleResolution = resolution; }
    void setLineWidth(float width) override { lineWidth = width; }
    void setBlendMode(ofBlendMode mode) override { blendMode = mode; }
    void setLineSmoothing(bool smooth) override { smoothing = smooth; }
    void setBackgroundColor(const ofColor& newColor) override { background = newColor; }
    ofColor getBackgroundColor() const override { return background; }

    void viewport(float, float, float, float) override {}
    void setupScreen() override {}
    void clear(const ofColor&) override {}

    void drawCircle(float x, float y, float z, float radius) override;
    void drawRectangle(float x, float y, float z, float width, float height) override;
    void drawTexture(unsigned textureName, float x, float y, float width, float height) override;
    void drawString(const std::string& text, float x, float y) override;

    // Every drawing call since construction or the last forget(), in order.
    const std::vector<DrawCall>& calls() const { return recorded; }
    // The recorded calls of one kind, in order.
    std::vector<DrawCall> callsOf(DrawCall::Kind kind) const;
    std::vector<DrawCall> circles() const { return callsOf(DrawCall::Circle); }
    // Drops the recorded calls; the style state stays.
    void forget() { recorded.clear(); }

    // The style state as last handed over.
    ofColor color;
    ofFillFlag fill = OF_FILLED;
    int circleResolution = 0;
    float lineWidth = 0;
    ofBlendMode blendMode = OF_BLENDMODE_DISABLED;
    bool smoothing = false;
    ofColor background;

private:
    DrawCall record(DrawCall::Kind kind, float x, float y) const;

    std::vector<DrawCall> recorded;
};
