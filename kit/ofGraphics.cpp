/*
 * Keeps one current style and passes drawing on to one current renderer. The setters write the
 * style first and then forward what changed, so the style held here and the renderer's state stay
 * in step; shapes, text and per-frame calls go straight through. A renderer must be made current
 * before anything draws or sets state, because those calls dereference the held pointer.
 */
#include "ofGraphics.h"

#include <cmath>
#include <utility>

#include "ofAppRunner.h"
#include "ofBaseRenderer.h"

namespace {

ofStyle currentStyle;

}  // namespace

void ofSetCurrentRenderer(ofPtr<ofBaseRenderer> renderer) {
    ofRendererHolder() = std::move(renderer);
    ofRendererHolder()->setupGraphicDefaults();
    // Comes after the defaults, so the style wins wherever both set the same state. A replacement
    // renderer therefore takes over the colours and fill already in use.
    ofSetStyle(currentStyle);
}

ofBaseRenderer& ofGetCurrentRenderer() { return *ofRendererHolder(); }

const ofStyle& ofGetStyle() { return currentStyle; }

void ofSetStyle(const ofStyle& style) {
    currentStyle = style;
    ofBaseRenderer& renderer = ofGetCurrentRenderer();
    renderer.setColor(style.color);
    renderer.setBackgroundColor(style.bgColor);
    renderer.setFillMode(style.fill);
    renderer.setCircleResolution(style.circleResolution);
    renderer.setLineWidth(style.lineWidth);
    renderer.setBlendMode(style.blendingMode);
    renderer.setLineSmoothing(style.smoothing);
}

void ofSetColor(int grey) { ofSetColor(grey, grey, grey); }

void ofSetColor(int r, int g, int b) {
    // Alpha returns to 255, so a translucent colour set through ofSetStyle does not survive this
    // call.
    currentStyle.color = ofColor{r, g, b, 255};
    ofGetCurrentRenderer().setColor(currentStyle.color);
}

void ofFill() {
    currentStyle.fill = OF_FILLED;
    ofGetCurrentRenderer().setFillMode(OF_FILLED);
}

void ofNoFill() {
    currentStyle.fill = OF_OUTLINE;
    ofGetCurrentRenderer().setFillMode(OF_OUTLINE);
}

void ofCircle(float x, float y, float radius) { ofGetCurrentRenderer().drawCircle(x, y, 0.0f, radius); }

void ofRect(float x, float y, float width, float height) {
    ofGetCurrentRenderer().drawRectangle(x, y, 0.0f, width, height);
}

void ofDrawBitmapString(const std::string& text, float x, float y) { ofGetCurrentRenderer().drawString(text, x, y); }

void ofViewport(float x, float y, float width, float height) { ofGetCurrentRenderer().viewport(x, y, width, height); }

void ofSetupScreen() { ofGetCurrentRenderer().setupScreen(); }

void ofClear(const ofColor& color) { ofGetCurrentRenderer().clear(color); }

std::vector<ofPoint> ofMakeUnitCircle(int resolution) {
    std::vector<ofPoint> points;
    if (resolution <= 0) return points;
    points.reserve(static_cast<size_t>(resolution) + 1);
    // With resolution 4 the step is about 1.5708, and the result is 5 points: (1, 0), (0, 1), (-1,
    // 0), (0, -1), up to rounding, and (1, 0) again.
    const float step = static_cast<float>(2.0 * M_PI / resolution);
    float angle = 0.0f;
    for (int i = 0; i < resolution; ++i) {
        // Taken in double and rounded once, so that each coordinate is the
        // float nearest the true value; the float functions miss it by one
        // unit in the last place at some of these angles.
        const double exactAngle = angle;
        points.push_back(
            ofPoint{static_cast<float>(std::cos(exactAngle)), static_cast<float>(std::sin(exactAngle)), 0.0f});
        // Summed rather than taken as i * step: the two round differently, and a product would
        // shift some points.
        angle += step;
    }
    // Copied, not computed at 2 pi, where rounding would leave a tiny gap.
    points.push_back(points.front());
    return points;
}
