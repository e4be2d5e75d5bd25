#pragma once
// Drawing state and primitives. Each call updates the current style and hands
// the work to the current renderer.

#include <string>
#include <vector>

#include "ofBaseRenderer.h"
#include "ofConstants.h"
#include "ofStyle.h"
#include "ofTypes.h"

// Makes renderer current: it sets up its defaults and receives the current style.
void ofSetCurrentRenderer(ofPtr<ofBaseRenderer> renderer);
ofBaseRenderer& ofGetCurrentRenderer();

const ofStyle& ofGetStyle();
// Makes style current and hands all of it to the renderer.
void ofSetStyle(const ofStyle& style);

// Colour components 0-255; alpha 255.
void ofSetColor(int grey);
void ofSetColor(int r, int g, int b);
void ofFill();
void ofNoFill();

void ofCircle(float x, float y, float radius);
void ofRect(float x, float y, float width, float height);
// Text in the bitmap font: 8 pixels a character, each glyph in the cell from
// 11 pixels above y to 3 below; a line feed starts a new line 13.6 lower.
void ofDrawBitmapString(const std::string& text, float x, float y);

// Per-frame set-up, as the window runs it before the application's draw.
void ofViewport(float x, float y, float width, float height);
void ofSetupScreen();
void ofClear(const ofColor& color);

// The unit circle at resolution: resolution points (cos a, sin a) from a = 0,
// each angle the single-precision sum of the one before and 2 pi / resolution,
// then the first point once more to close it.
std::vector<ofPoint> ofMakeUnitCircle(int resolution);
// A point of a circle: the unit point scaled by radius, then offset.
inline ofPoint ofCirclePoint(const ofPoint& unit, float x, float y, float radius) {
    return ofPoint{unit.x * radius + x, unit.y * radius + y, 0.0f};
}
