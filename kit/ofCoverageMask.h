#pragma once
// Which pixels a set of filled triangle fans covers, worked out on the CPU
// with the rules of the OpenGL rasteriser that the program draws with (Mesa's
// llvmpipe), so that setting those pixels to one colour gives the frame that
// drawing the fans one by one in that colour would:
// - vertices are snapped to 1/256 of a pixel, rounding to nearest even;
// - a pixel is covered when its centre is inside a triangle;
// - a centre exactly on an edge belongs to the triangle on the edge's right
//   (a left edge), or for a horizontal edge to the triangle above it;
// - triangles whose snapped area is 0 cover nothing.
// The coverage is kept as spans of pixels, row by row. No OpenGL here.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ofTypes.h"

// A rectangle of pixels, [x0, x1) by [y0, y1).
struct ofPixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
};

// The pixels [x0, x1) of one row.
struct ofPixelSpan {
    int32_t row, x0, x1;
};

// A point snapped as the rasteriser snaps vertices: in 1/256 of a pixel,
// moved by half a pixel so that pixel centres lie on whole pixels.
struct ofSubpixelPoint {
    int32_t x, y;
    bool operator==(const ofSubpixelPoint& other) const { return x == other.x && y == other.y; }
};

// The parallelogram the rasteriser fills for a line of one pixel's width or
// more, corners in order.
struct ofLineQuad {
    ofSubpixelPoint corners[4];
    bool operator==(const ofLineQuad& other) const {
        return std::equal(corners, corners + 4, other.corners);
    }
};

// Lines, without smoothing, as the rasteriser draws them: a parallelogram as
// wide as the line (rounded to whole pixels) across its major axis, whose
// ends are moved, where needed, so that an end pixel is drawn exactly when
// the line leaves that pixel's diamond (|dx| + |dy| < 1/2 around its centre)
// on its way, the first pixel counting and the last not. The endpoints are
// window coordinates as the rasteriser receives them. Returns false for a
// line of no length, which draws nothing.
bool ofMakeLineQuad(ofPoint from, ofPoint to, int width, ofLineQuad& quad);

class ofCoverageMask {
public:
    // Fans reaching farther than this from the origin, in x or y, are left to
    // the GPU (see addFan): the rules above are those for triangles it hands
    // to its rasteriser whole, and far-out triangles it may clip first, which
    // moves their edges by rounding. This near, snapped coordinates also keep
    // well inside the integer arithmetic used here.
    static constexpr float maxCoordinate = 8192.0f;

    // Sets the area that coverage is clipped to, width x height pixels from
    // the origin, and empties the mask.
    void resize(int width, int height);
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Adds the pixels inside the area that the triangle fan covers; its first
    // vertex is the hub, as in GL_TRIANGLE_FAN. Coordinates are pixels from
    // the area's top-left corner, y down; z is ignored. Returns false, adding
    // nothing, when a vertex lies farther than maxCoordinate from the origin;
    // the caller must then draw that fan some other way.
    bool addFan(const ofPoint* vertices, size_t count);

    // Whether the quad, its corners taken from origin (where the area's
    // top-left pixel centre lies in the quad's coordinates), can reach no
    // pixel outside the area, except beyond the edges marked open (where
    // there are no pixels to reach). Only such a quad may be added.
    struct OpenEdges {
        bool left, top, right, bottom;
    };
    bool fits(const ofLineQuad& quad, ofSubpixelPoint origin, OpenEdges open) const;
    // Adds the pixels that the quad covers; it must fit.
    void addQuad(const ofLineQuad& quad, ofSubpixelPoint origin);

    // The covered pixels since the last clear, as spans in the order found;
    // spans of different fans may overlap. Rows count from the top.
    const std::vector<ofPixelSpan>& getSpans() const { return spans; }
    // The smallest rectangle holding every span.
    const ofPixelRect& getTouched() const { return touched; }
    void clear();

private:
    using Point = ofSubpixelPoint;

    void addConvex(const Point* polygon, size_t count, int32_t top, int32_t bottom);

    int width = 0;
    int height = 0;
    std::vector<ofPixelSpan> spans;
    ofPixelRect touched;
    // Scratch space, kept to avoid allocating for every fan.
    std::vector<Point> outline;
    // Each row's first and last covered column while a polygon is rasterised.
    std::vector<int32_t> rowLeft;
    std::vector<int32_t> rowRight;
};
