#include "ofCoverageMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Sub-pixel steps per pixel.
constexpr int64_t subpixelBits = 8;
constexpr int64_t subpixel = int64_t{1} << subpixelBits;

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

int64_t floorPixel(int64_t a) { return floorDiv(a, subpixel); }
int64_t ceilPixel(int64_t a) { return -floorDiv(-a, subpixel); }
bool onSampleGrid(int64_t a) { return a % subpixel == 0; }

// A vertex snapped as the rasteriser does: moved by half a pixel, so that
// pixel centres fall on whole multiples of the step, then rounded to nearest
// even (the current rounding mode, as there).
int64_t snap(float coordinate) { return std::lrint((coordinate - 0.5f) * static_cast<float>(subpixel)); }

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

    snapped.resize(count);
    for (size_t i = 0; i < count; ++i) snapped[i] = Point{snap(vertices[i].x), snap(vertices[i].y)};

    // The fan's outline, without repeated points (a fan usually closes on its
    // hub, which adds an empty triangle).
    outline.clear();
    for (const Point& p : snapped) {
        if (outline.empty() || p.x != outline.back().x || p.y != outline.back().y) outline.push_back(p);
    }
    while (outline.size() > 1 && outline.back().x == outline.front().x && outline.back().y == outline.front().y) {
        outline.pop_back();
    }
    if (outline.size() < 3) return true;  // every triangle is empty

    // A convex outline, turning one way and winding once, covers the same
    // centres as its fan: the tie rules amount to moving each centre by an
    // infinitely small step right and a still smaller one up, which never
    // lands on an edge, so a centre is in the fan exactly when it is in the
    // outline. Any other fan is rasterised triangle by triangle.
    const size_t n = outline.size();
    bool convex = true;
    int turnSign = 0;
    int reversals = 0;
    int lastDirection = 0;
    for (size_t i = 0; i < n && convex; ++i) {
        const size_t j = i + 1 < n ? i + 1 : 0;
        const size_t k = j + 1 < n ? j + 1 : 0;
        const Point& a = outline[i];
        const Point& b = outline[j];
        const Point& c = outline[k];
        const int64_t turn = cross(a, b, c);
        if (turn == 0) {
            // Straight on is fine; turning back is not.
            if ((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0) convex = false;
        } else {
            const int sign = turn > 0 ? 1 : -1;
            if (turnSign != 0 && sign != turnSign) convex = false;
            turnSign = sign;
        }
        const int direction = b.y > a.y ? 1 : (b.y < a.y ? -1 : 0);
        if (direction != 0) {
            if (lastDirection != 0 && direction != lastDirection) ++reversals;
            lastDirection = direction;
        }
    }
    if (convex) {
        // Close the cycle: compare the last direction with the first one.
        for (size_t i = 0; i < n; ++i) {
            const int64_t dy = outline[i + 1 < n ? i + 1 : 0].y - outline[i].y;
            if (dy != 0) {
                if ((dy > 0 ? 1 : -1) != lastDirection) ++reversals;
                break;
            }
        }
        convex = reversals == 2;
    }

    if (convex) {
        addConvex(outline.data(), n);
    } else {
        for (size_t i = 1; i + 1 < count; ++i) {
            const Point triangle[] = {snapped[0], snapped[i], snapped[i + 1]};
            if (cross(triangle[0], triangle[1], triangle[2]) != 0) addConvex(triangle, 3);
        }
    }
    return true;
}

// Rasterises a convex polygon row by row: each edge bounds the rows it spans
// from the left or the right, walked with an exact integer step.
void ofCoverageMask::addConvex(const Point* polygon, size_t count) {
    int64_t area = 0;
    int64_t minY = polygon[0].y, maxY = polygon[0].y;
    for (size_t i = 0; i < count; ++i) {
        area += cross(Point{0, 0}, polygon[i], polygon[i + 1 < count ? i + 1 : 0]);
        minY = std::min(minY, polygon[i].y);
        maxY = std::max(maxY, polygon[i].y);
    }
    const bool reversed = area < 0;
    const int64_t top = std::max<int64_t>(ceilPixel(minY), 0);
    const int64_t bottom = std::min<int64_t>(floorPixel(maxY), height - 1);
    if (top > bottom) return;

    spans.assign(static_cast<size_t>(bottom - top + 1), Span{0, width - 1});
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
                if (row >= top && row <= bottom) spans[row - top].left = width;
            }
            continue;
        }
        const int64_t first = std::max(ceilPixel(std::min(p.y, q.y)), top);
        const int64_t last = std::min(floorPixel(std::max(p.y, q.y)), bottom);
        if (first > last) continue;
        // Inside when |dy| (Sx - p.x) beats n = -dx (Sy - p.y) - bias on a left
        // edge, or loses to -n on a right edge; n / |dy| is walked as a whole
        // quotient and a remainder in [0, |dy|).
        const int64_t steep = std::abs(dy);
        const bool leftEdge = dy < 0;
        const int64_t numerator = -dx * (first * subpixel - p.y) - tieBias(dx, dy);
        int64_t quotient = floorDiv(numerator, steep);
        int64_t remainder = numerator - quotient * steep;
        const int64_t step = -dx * subpixel;
        const int64_t quotientStep = floorDiv(step, steep);
        const int64_t remainderStep = step - quotientStep * steep;
        for (int64_t row = first; row <= last; ++row) {
            Span& span = spans[row - top];
            if (leftEdge) {
                span.left = std::max(span.left, ceilPixel(p.x + quotient + 1));
            } else {
                span.right = std::min(span.right, floorPixel(p.x - quotient - 1));
            }
            quotient += quotientStep;
            remainder += remainderStep;
            if (remainder >= steep) {
                ++quotient;
                remainder -= steep;
            }
        }
    }

    for (int64_t row = top; row <= bottom; ++row) {
        const Span& span = spans[row - top];
        if (span.left <= span.right) writeSpan(static_cast<int>(row), span.left, span.right);
    }
}

void ofCoverageMask::writeSpan(int row, int64_t left, int64_t right) {
    const int x0 = static_cast<int>(left);
    const int x1 = static_cast<int>(right) + 1;
    std::memset(&data[static_cast<size_t>(row) * width + x0], 255, x1 - x0);
    if (touched.isEmpty()) {
        touched = ofPixelRect{x0, row, x1, row + 1};
    } else {
        touched.x0 = std::min(touched.x0, x0);
        touched.x1 = std::max(touched.x1, x1);
        touched.y0 = std::min(touched.y0, row);
        touched.y1 = std::max(touched.y1, row + 1);
    }
}
