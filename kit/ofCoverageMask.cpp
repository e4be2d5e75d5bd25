#include "ofCoverageMask.h"

#include <algorithm>
#include <cstring>

namespace {

// Sub-pixel steps per pixel.
constexpr int64_t subpixelBits = 8;
constexpr int64_t subpixel = int64_t{1} << subpixelBits;

// Right shifts of negative numbers are arithmetic in the compilers we build with.
int64_t floorPixel(int64_t a) { return a >> subpixelBits; }
int64_t ceilPixel(int64_t a) { return -(-a >> subpixelBits); }
bool onSampleGrid(int64_t a) { return (a & (subpixel - 1)) == 0; }

// A vertex snapped as the rasteriser does: moved by half a pixel, so that
// pixel centres fall on whole multiples of the step, then rounded to nearest
// even. Adding and taking away 1.5 x 2^23 rounds so for magnitudes below
// 2^22, which maxCoordinate keeps to.
int64_t snap(float coordinate) {
    constexpr float rounder = 12582912.0f;
    const float steps = (coordinate - 0.5f) * static_cast<float>(subpixel);
    return static_cast<int64_t>((steps + rounder) - rounder);
}

template <typename P>
int64_t cross(const P& o, const P& a, const P& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Edge P->Q of a polygon whose inside is where the cross product of the edge
// and (S - P) is positive. A centre exactly on the edge belongs to the inside
// when the edge is a left edge (going up, y down) or a bottom edge (going left).
int64_t tieBias(int64_t dx, int64_t dy) { return dy < 0 || (dy == 0 && dx < 0) ? 1 : 0; }

}  // namespace

void ofCoverageMask::resize(int newWidth, int newHeight) {
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    data.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    touched = ofPixelRect{};
}

void ofCoverageMask::clear() {
    for (int y = touched.y0; y < touched.y1; ++y) {
        std::memset(&data[static_cast<size_t>(y) * width + touched.x0], 0, touched.x1 - touched.x0);
    }
    touched = ofPixelRect{};
}

bool ofCoverageMask::addFan(const ofPoint* vertices, size_t count) {
    if (count < 3) return true;

    float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    for (size_t i = 1; i < count; ++i) {
        minX = std::min(minX, vertices[i].x);
        maxX = std::max(maxX, vertices[i].x);
        minY = std::min(minY, vertices[i].y);
        maxY = std::max(maxY, vertices[i].y);
    }
    // Wholly outside: no pixel centre can be inside (and NaN fails below).
    if (maxX < 0.0f || maxY < 0.0f || minX > width || minY > height) return true;
    if (!(minX >= -maxCoordinate && maxX <= maxCoordinate && minY >= -maxCoordinate && maxY <= maxCoordinate)) {
        return false;
    }

    // The snapped outline, without repeated points: a fan usually closes on
    // its hub, and a repeated point only adds an empty triangle.
    outline.resize(count);
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const Point p{snap(vertices[i].x), snap(vertices[i].y)};
        if (n == 0 || p.x != outline[n - 1].x || p.y != outline[n - 1].y) outline[n++] = p;
    }
    while (n > 1 && outline[n - 1].x == outline[0].x && outline[n - 1].y == outline[0].y) --n;
    if (n < 3) return true;  // every triangle is empty

    // A convex outline, turning one way and winding once, covers the same
    // centres as its fan: the tie rules amount to moving each centre by an
    // infinitely small step right and a still smaller one up, which never
    // lands on an edge, so a centre is in the fan exactly when it is in the
    // outline. Any other fan is rasterised triangle by triangle.
    bool convex = true;
    int64_t turnSign = 0;
    int reversals = 0;
    int64_t lastDirection = 0;
    Point a = outline[n - 2];
    Point b = outline[n - 1];
    for (size_t i = 0; i < n && convex; ++i) {
        const Point c = outline[i];
        const int64_t turn = cross(a, b, c);
        if (turn == 0) {
            // Straight on is fine; turning back is not.
            convex = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) >= 0;
        } else {
            const int64_t sign = turn > 0 ? 1 : -1;
            convex = turnSign == 0 || sign == turnSign;
            turnSign = sign;
        }
        const int64_t direction = (c.y > b.y) - (c.y < b.y);
        if (direction != 0) {
            reversals += lastDirection != 0 && direction != lastDirection;
            lastDirection = direction;
        }
        a = b;
        b = c;
    }
    if (convex) {
        // The first direction met against the last one, closing the cycle.
        for (size_t i = 0; i < n; ++i) {
            const int64_t dy = outline[i].y - outline[i == 0 ? n - 1 : i - 1].y;
            if (dy != 0) {
                reversals += (dy > 0 ? 1 : -1) != lastDirection;
                break;
            }
        }
        convex = reversals == 2;
    }

    if (convex) {
        addConvex(outline.data(), n, turnSign < 0);
    } else {
        for (size_t i = 1; i + 1 < n; ++i) {
            const Point triangle[] = {outline[0], outline[i], outline[i + 1]};
            const int64_t area = cross(triangle[0], triangle[1], triangle[2]);
            if (area != 0) addConvex(triangle, 3, area < 0);
        }
    }
    return true;
}

// Rasterises a convex polygon row by row. Each edge bounds the rows it spans
// from the left or the right; the bound is found by stepping a column at a
// time from the last row's, with the edge function in exact integers, so no
// division is needed. reversed: the polygon winds the other way.
void ofCoverageMask::addConvex(const Point* polygon, size_t count, bool reversed) {
    int64_t minY = polygon[0].y, maxY = polygon[0].y;
    for (size_t i = 1; i < count; ++i) {
        minY = std::min(minY, polygon[i].y);
        maxY = std::max(maxY, polygon[i].y);
    }
    const int64_t top = std::max<int64_t>(ceilPixel(minY), 0);
    const int64_t bottom = std::min<int64_t>(floorPixel(maxY), height - 1);
    if (top > bottom) return;

    spans.assign(static_cast<size_t>(bottom - top + 1), Span{0, width - 1});
    Span* rowSpans = spans.data() - top;
    for (size_t i = 0; i < count; ++i) {
        Point p = polygon[i];
        Point q = polygon[i + 1 < count ? i + 1 : 0];
        if (reversed) std::swap(p, q);
        const int64_t dx = q.x - p.x;
        const int64_t dy = q.y - p.y;
        if (dy == 0) {
            // A top edge (inside below it) leaves out the centres on it.
            if (dx > 0 && onSampleGrid(p.y)) {
                const int64_t row = floorPixel(p.y);
                if (row >= top && row <= bottom) rowSpans[row].left = width;
            }
            continue;
        }
        const Point& upper = dy < 0 ? q : p;
        const int64_t first = std::max(ceilPixel(upper.y), top);
        const int64_t last = std::min(floorPixel(std::max(p.y, q.y)), bottom);
        if (first > last) continue;
        // Inside where edge > 0: edge = -dy (Sx - p.x) + dx (Sy - p.y) + bias
        // at the centre (Sx, Sy) of column, first row.
        const int64_t columnStep = -dy * subpixel;
        const int64_t rowStep = dx * subpixel;
        int64_t column = ceilPixel(upper.x);
        int64_t edge = -dy * (column * subpixel - p.x) + dx * (first * subpixel - p.y) + tieBias(dx, dy);
        if (dy < 0) {
            // A left edge: the first column inside.
            for (int64_t row = first; row <= last; ++row, edge += rowStep) {
                if (edge > 0) {
                    while (edge - columnStep > 0) {
                        edge -= columnStep;
                        --column;
                    }
                } else {
                    do {
                        edge += columnStep;
                        ++column;
                    } while (edge <= 0);
                }
                rowSpans[row].left = std::max(rowSpans[row].left, column);
            }
        } else {
            // A right edge: the last column inside.
            for (int64_t row = first; row <= last; ++row, edge += rowStep) {
                if (edge > 0) {
                    while (edge + columnStep > 0) {
                        edge += columnStep;
                        ++column;
                    }
                } else {
                    do {
                        edge -= columnStep;
                        --column;
                    } while (edge <= 0);
                }
                rowSpans[row].right = std::min(rowSpans[row].right, column);
            }
        }
    }

    ofPixelRect written{width, 0, 0, 0};
    for (int64_t row = top; row <= bottom; ++row) {
        const Span& span = rowSpans[row];
        if (span.left > span.right) continue;
        const auto x0 = static_cast<int>(span.left);
        const auto x1 = static_cast<int>(span.right) + 1;
        std::memset(&data[static_cast<size_t>(row) * width + x0], 255, x1 - x0);
        if (written.isEmpty()) written.y0 = static_cast<int>(row);
        written.x0 = std::min(written.x0, x0);
        written.x1 = std::max(written.x1, x1);
        written.y1 = static_cast<int>(row) + 1;
    }
    if (written.isEmpty()) return;
    if (touched.isEmpty()) {
        touched = written;
    } else {
        touched.x0 = std::min(touched.x0, written.x0);
        touched.x1 = std::max(touched.x1, written.x1);
        touched.y0 = std::min(touched.y0, written.y0);
        touched.y1 = std::max(touched.y1, written.y1);
    }
}
