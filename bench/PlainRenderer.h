#pragma once
// The plain way to draw: the kit's OpenGL renderer sending every call to
// OpenGL as it comes, a triangle fan or line strip per circle, each its own
// draw call, nothing held back. The benchmark measures the kit against it,
// and the tests take its pixels as the reference.

#include "ofGLRenderer.h"

class PlainRenderer : public ofGLRenderer {
public:
    PlainRenderer() : ofGLRenderer(SendsEverything{}) {}
};
