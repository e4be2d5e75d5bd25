#pragma once
// Which pixels a set of filled triangle fans covers, worked out on the CPU
// with the rules of the OpenGL rasteriser that the program draws with (Mesa's
// llvmpipe), so that drawing the mask in one colour gives the same pixels as
// drawing the fans one by one:
// - vertices are snapped to 1/256 of a pixel, rounding to nearest even;
// - a pixel is covered when its centre is inside a triangle;
// - a centre exactly on an edge belongs to the triangle on the edge's right
//   (a left edge), or for a horizontal edge to the triangle above it;
// - triangles whose snapped area is 0 cover nothing.
// No OpenGL here: the renderer uploads the mask and draws it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ofTypes.h"

// A rectangle of pixels, [x0, x1) by [y0, y1).
struct ofPixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
};

class ofCoverageMask {
public:
    // Pixel coordinates of a fan farther than this from the mask's origin are
    // not rasterised here (see addFan): beyond it the graphics pipeline clips
    // triangles before rasterising them, which moves their edges slightly.
    static constexpr float maxCoordinate = 8192.0f;

    // Resizes the mask to width x height pixels, all uncovered. Allocates
    // only when it grows.
    void resize(int width, int height);
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Marks the pixels inside the mask that the triangle fan covers; its
    // first vertex is the hub, as in GL_TRIANGLE_FAN. Coordinates are pixels
    // from the mask's top-left corner, y down; z is ignored. Returns false,
    // marking nothing, when a vertex lies farther than maxCoordinate from the
    // origin; the caller must then draw that fan some other way.
    bool addFan(const ofPoint* vertices, size_t count);

    // The smallest rectangle holding every pixel marked since the last clear.
    const ofPixelRect& getTouched() const { return touched; }
    // One byte per pixel, rows from the top: 255 covered, 0 not.
    const unsigned char* getData() const { return data.data(); }
    // Unmarks every pixel; costs only the touched rectangle.
    void clear();

private:
    struct Point {
        int64_t x, y;
    };
    // One row's span of covered columns, [left, right] inclusive.
    struct Span {
        int64_t left, right;
    };

    void addConvex(const Point* polygon, size_t count, bool reversed);

    int width = 0;
    int height = 0;
    std::vector<unsigned char> data;
    ofPixelRect touched;
    // Scratch space, kept to avoid allocating for every fan.
    std::vector<Point> outline;
    std::vector<Span> spans;
};
