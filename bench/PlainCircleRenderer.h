#pragma once
// The plain way to draw circles: one triangle fan (filled) or line strip
// (outlined) per circle, each its own draw call, drawn at once. Everything
// else is the kit's OpenGL renderer. The benchmark measures the kit against
// it, and the tests take its pixels as the reference.

#include <GL/gl.h>

#include <vector>

#include "ofGLRenderer.h"
#include "ofGraphics.h"

class PlainCircleRenderer : public ofGLRenderer {
public:
    void setFillMode(ofFillFlag fillMode) override {
        fill = fillMode;
        ofGLRenderer::setFillMode(fillMode);
    }

    void setCircleResolution(int resolution) override {
        unitCircle = ofMakeUnitCircle(resolution);
        ofGLRenderer::setCircleResolution(resolution);
    }

    void drawCircle(float x, float y, float z, float radius) override {
        vertices.clear();
        for (const ofPoint& unit : unitCircle) {
            const ofPoint p = ofCirclePoint(unit, x, y, radius);
            vertices.insert(vertices.end(), {p.x, p.y, z});
        }
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glDrawArrays(fill == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_STRIP, 0, static_cast<GLsizei>(unitCircle.size()));
    }

private:
    ofFillFlag fill = OF_FILLED;
    std::vector<ofPoint> unitCircle;
    std::vector<float> vertices;
};
