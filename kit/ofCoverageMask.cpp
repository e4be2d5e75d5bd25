#include "ofCoverageMask.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Sub-pixel steps per pixel.
constexpr int64_t subpixelBits = 8;
constexpr int64_t subpixel = int64_t{1} << subpixelBits;

// Right shifts of negative numbers are arithmetic in the compilers we build with.
int32_t floorPixel(int32_t a) { return a >> subpixelBits; }
int32_t ceilPixel(int32_t a) { return -(-a >> subpixelBits); }
bool onSampleGrid(int32_t a) { return (a & (subpixel - 1)) == 0; }

// A vertex snapped as the rasteriser does: moved by half a pixel, so that
// pixel centres fall on whole multiples of the step, then rounded to nearest
// even. Adding and taking away 1.5 x 2^23 rounds so for magnitudes below
// 2^22, which maxCoordinate keeps to.
int32_t snap(float coordinate) {
    constexpr float rounder = 12582912.0f;
    const float steps = (coordinate - 0.5f) * static_cast<float>(subpixel);
    return static_cast<int32_t>((steps + rounder) - rounder);
}

template <typename P>
int64_t cross(const P& o, const P& a, const P& b) {
    return int64_t{a.x - o.x} * (b.y - o.y) - int64_t{a.y - o.y} * (b.x - o.x);
}

// The sense in which the line rules take a sign: 0 and -0 count as positive.
bool positive(float a) { return a >= 0.0f; }

float fraction(float a) { return a - std::floor(a); }

// Where an endpoint lies in its pixel, from the pixel's centre.
struct CentreOffset {
    float x, y;
    explicit CentreOffset(ofPoint p) : x(p.x - std::floor(p.x) - 0.5f), y(p.y - std::floor(p.y) - 0.5f) {}
    bool inDiamond() const { return std::abs(x) + std::abs(y) < 0.5f; }
};

}  // namespace

bool ofMakeLineQuad(ofPoint from, ofPoint to, int width, ofLineQuad& quad) {
    float dx = from.x - to.x;
    float dy = from.y - to.y;
    if (dx * dx + dy * dy == 0.0f) return false;
    const CentreOffset start(from);
    CentreOffset end(to);
    const int32_t halfWidth = std::max(width, 1) * static_cast<int32_t>(subpixel) / 2;
    // How far each end moves, along the line, to take in or leave out its
    // end pixel where the plain parallelogram would not.
    ofPoint startShift{0, 0, 0};
    ofPoint endShift{0, 0, 0};

    if (std::abs(dx) >= std::abs(dy)) {
        // Mostly across: the ends are tested as the line enters and leaves
        // columns; the parallelogram's ends are upright.
        const float slope = dy / dx;
        if (end.y == -0.5f && dy < 0.0f) end.y = 0.5f;
        bool drawStart;
        if (start.inDiamond()) {
            drawStart = true;
        } else if (positive(start.x) == positive(-dx)) {
            drawStart = false;
        } else if (positive(-start.y) != positive(dy)) {
            drawStart = true;
        } else {
            const float crossing = fraction(from.y) + start.x * slope;
            drawStart = crossing > 0.0f && crossing < 1.0f;
        }
        bool drawEnd;
        if (end.inDiamond()) {
            drawEnd = false;
        } else if (positive(end.x) != positive(-dx)) {
            drawEnd = false;
        } else if (positive(-end.y) == positive(dy)) {
            drawEnd = true;
        } else {
            const float crossing = fraction(to.y) + end.x * slope;
            drawEnd = crossing > 0.0f && crossing < 1.0f;
        }
        const bool startDrawnAnyway = positive(-start.x) != positive(dx);
        const bool endDrawnAnyway = positive(end.x) == positive(-dx) || end.x == 0.0f;
        if (dx < 0.0f) {
            // Drawn from left to right: the ends trade places.
            std::swap(from, to);
            if (startDrawnAnyway != drawStart) endShift.x = -start.x - 0.5f;
            if (endDrawnAnyway != drawEnd) startShift.x = -end.x - 0.5f;
        } else {
            if (startDrawnAnyway != drawStart) startShift.x = -start.x + 0.5f;
            if (endDrawnAnyway != drawEnd) endShift.x = -end.x + 0.5f;
        }
        startShift.y = startShift.x * slope;
        endShift.y = endShift.x * slope;
        const ofSubpixelPoint a{snap(from.x + startShift.x), snap(from.y + startShift.y)};
        const ofSubpixelPoint b{snap(to.x + endShift.x), snap(to.y + endShift.y)};
        quad = ofLineQuad{{{a.x, a.y - halfWidth}, {b.x, b.y - halfWidth}, {b.x, b.y + halfWidth}, {a.x, a.y + halfWidth}}};
        return true;
    }

    // Mostly down or up: the same with rows for columns, the
    // parallelogram's ends level.
    const float slope = dx / dy;
    if (end.x == -0.5f && dx < 0.0f) end.x = 0.5f;
    bool drawStart;
    if (start.inDiamond()) {
        drawStart = true;
    } else if (positive(-start.y) == positive(dy)) {
        drawStart = false;
    } else if (positive(start.x) != positive(-dx)) {
        drawStart = true;
    } else {
        const float crossing = fraction(from.x) + start.y * slope;
        drawStart = crossing > 0.0f && crossing < 1.0f;
    }
    bool drawEnd;
    if (end.inDiamond()) {
        drawEnd = false;
    } else if (positive(-end.y) != positive(dy)) {
        drawEnd = false;
    } else if (positive(end.x) == positive(-dx)) {
        drawEnd = true;
    } else {
        const float crossing = fraction(to.x) + end.y * slope;
        drawEnd = crossing >= 0.0f && crossing < 1.0f;
    }
    const bool startDrawnAnyway = positive(start.y) == positive(dy);
    const bool endDrawnAnyway = positive(-end.y) == positive(dy) || end.y == 0.0f;
    if (dy > 0.0f) {
        // Drawn from bottom to top: the ends trade places.
        std::swap(from, to);
        if (startDrawnAnyway != drawStart) endShift.y = -start.y + 0.5f;
        if (endDrawnAnyway != drawEnd) startShift.y = -end.y + 0.5f;
    } else {
        if (startDrawnAnyway != drawStart) startShift.y = -start.y - 0.5f;
        if (endDrawnAnyway != drawEnd) endShift.y = -end.y - 0.5f;
    }
    startShift.x = startShift.y * slope;
    endShift.x = endShift.y * slope;
    const ofSubpixelPoint a{snap(from.x + startShift.x), snap(from.y + startShift.y)};
    const ofSubpixelPoint b{snap(to.x + endShift.x), snap(to.y + endShift.y)};
    quad = ofLineQuad{{{a.x - halfWidth, a.y}, {b.x - halfWidth, b.y}, {b.x + halfWidth, b.y}, {a.x + halfWidth, a.y}}};
    return true;
}

void ofCoverageMask::resize(int newWidth, int newHeight) {
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    rowLeft.resize(static_cast<size_t>(height));
    rowRight.resize(static_cast<size_t>(height));
    clear();
}

void ofCoverageMask::clear() {
    spans.clear();
    touched = ofPixelRect{};
}

bool ofCoverageMask::addFan(const ofPoint* vertices, size_t count) {
    if (count < 3) return true;

    // The snapped outline, without repeated points (a fan usually closes on
    // its hub, and a repeated point only adds an empty triangle), and its
    // bounds; one more slot repeats the first point to close it.
    outline.resize(count + 1);
    Point* points = outline.data();
    size_t n = 0;
    int32_t minY = INT32_MAX, maxY = INT32_MIN;
    bool inRange = true;
    for (size_t i = 0; i < count; ++i) {
        const float x = vertices[i].x;
        const float y = vertices[i].y;
        // Also false for NaN.
        inRange &= x >= -maxCoordinate && x <= maxCoordinate && y >= -maxCoordinate && y <= maxCoordinate;
        if (!inRange) return false;
        const Point p{snap(x), snap(y)};
        points[n] = p;
        n += n == 0 || p.x != points[n - 1].x || p.y != points[n - 1].y;
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    while (n > 1 && points[n - 1].x == points[0].x && points[n - 1].y == points[0].y) --n;
    if (n < 3) return true;  // every triangle is empty
    points[n] = points[0];
    // The rows of pixel centres within the area that the outline spans;
    // columns are clipped row by row.
    const int32_t top = std::max(ceilPixel(minY), 0);
    const int32_t bottom = std::min(floorPixel(maxY), height - 1);
    if (top > bottom) return true;

    // A convex outline, turning one way and winding once, covers the same
    // centres as its fan: the tie rules amount to moving each centre by an
    // infinitely small step right and a still smaller one up, which never
    // lands on an edge, so a centre is in the fan exactly when it is in the
    // outline. Any other fan is rasterised triangle by triangle. Winding once
    // shows as turning between going down and going up exactly twice.
    int lastDirection = 0;
    for (size_t i = n; i > 0 && lastDirection == 0; --i) {
        const int32_t dy = points[i].y - points[i - 1].y;
        lastDirection = (dy > 0) - (dy < 0);
    }
    bool leftTurn = false;
    bool rightTurn = false;
    bool turnsBack = false;
    int reversals = 0;
    int32_t previousDx = points[n].x - points[n - 1].x;
    int32_t previousDy = points[n].y - points[n - 1].y;
    for (size_t i = 0; i < n; ++i) {
        const int32_t dx = points[i + 1].x - points[i].x;
        const int32_t dy = points[i + 1].y - points[i].y;
        const int64_t turn = int64_t{previousDx} * dy - int64_t{previousDy} * dx;
        leftTurn |= turn > 0;
        rightTurn |= turn < 0;
        turnsBack |= turn == 0 && int64_t{previousDx} * dx + int64_t{previousDy} * dy < 0;
        const int direction = (dy > 0) - (dy < 0);
        reversals += direction != 0 && direction != lastDirection;
        lastDirection = direction != 0 ? direction : lastDirection;
        previousDx = dx;
        previousDy = dy;
    }

    if (!(leftTurn && rightTurn) && !turnsBack && reversals == 2) {
        if (rightTurn) {
            std::reverse(points, points + n);
            points[n] = points[0];
        }
        addConvex(points, n, top, bottom);
        return true;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        Point triangle[] = {points[0], points[i], points[i + 1], points[0]};
        const int64_t area = cross(triangle[0], triangle[1], triangle[2]);
        if (area == 0) continue;
        if (area < 0) std::swap(triangle[1], triangle[2]);
        const int32_t triangleTop = std::max(ceilPixel(std::min({triangle[0].y, triangle[1].y, triangle[2].y})), top);
        const int32_t triangleBottom =
            std::min(floorPixel(std::max({triangle[0].y, triangle[1].y, triangle[2].y})), bottom);
        if (triangleTop <= triangleBottom) addConvex(triangle, 3, triangleTop, triangleBottom);
    }
    return true;
}

bool ofCoverageMask::fits(const ofLineQuad& quad, ofSubpixelPoint origin, OpenEdges open) const {
    // Strictly between the centres of the rows and columns just outside the
    // area, so that the quad can cover, or touch, none of them; and within
    // reach of the integer arithmetic used here.
    const auto limit = static_cast<int64_t>(maxCoordinate) * subpixel;
    const int64_t left = open.left ? -limit : -subpixel;
    const int64_t top = open.top ? -limit : -subpixel;
    const int64_t right = open.right ? limit : int64_t{width} * subpixel;
    const int64_t bottom = open.bottom ? limit : int64_t{height} * subpixel;
    for (const ofSubpixelPoint& corner : quad.corners) {
        const int64_t x = int64_t{corner.x} - origin.x;
        const int64_t y = int64_t{corner.y} - origin.y;
        if (x <= left || y <= top || x >= right || y >= bottom) return false;
    }
    return true;
}

void ofCoverageMask::addQuad(const ofLineQuad& quad, ofSubpixelPoint origin) {
    Point points[5];
    int32_t minY = INT32_MAX, maxY = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
        points[i] = Point{quad.corners[i].x - origin.x, quad.corners[i].y - origin.y};
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    const int64_t area = cross(points[0], points[1], points[2]) + cross(points[0], points[2], points[3]);
    if (area == 0) return;
    if (area < 0) std::reverse(points, points + 4);
    points[4] = points[0];
    const int32_t top = std::max(ceilPixel(minY), 0);
    const int32_t bottom = std::min(floorPixel(maxY), height - 1);
    if (top <= bottom) addConvex(points, 4, top, bottom);
}

// Rasterises a convex polygon of count points and the first once more after
// them, wound so that its inside is left of its edges in the cross product
// sense (see the tie rules above), over the rows top to bottom,
// which hold its rows of centres within the area. Each edge bounds the rows
// it spans from the left or the right; the bound is found by stepping a
// column at a time from the last row's, with the edge function in exact
// integers, so no division is needed.
void ofCoverageMask::addConvex(const Point* polygon, size_t count, int32_t top, int32_t bottom) {
    int32_t* left = rowLeft.data();
    int32_t* right = rowRight.data();
    std::fill(left + top, left + bottom + 1, 0);
    std::fill(right + top, right + bottom + 1, width - 1);
    for (size_t i = 0; i < count; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[i + 1];
        const int32_t dx = q.x - p.x;
        const int32_t dy = q.y - p.y;
        if (dy == 0) {
            // A top edge (inside below it) leaves out the centres on it.
            if (dx > 0 && onSampleGrid(p.y)) {
                const int32_t row = floorPixel(p.y);
                if (row >= top && row <= bottom) left[row] = width;
            }
            continue;
        }
        const Point& upper = dy < 0 ? q : p;
        const Point& lower = dy < 0 ? p : q;
        const int32_t first = std::max(ceilPixel(upper.y), top);
        const int32_t last = std::min(floorPixel(lower.y), bottom);
        if (first > last) continue;
        // Inside where edge > 0: edge = -dy (Sx - upper.x) + dx (Sy - upper.y),
        // plus 1 on a left edge (ties inside), at the centre (Sx, Sy) of column
        // in row first.
        const int64_t columnStep = -int64_t{dy} * subpixel;
        const int64_t rowStep = int64_t{dx} * subpixel;
        int32_t column = ceilPixel(upper.x);
        int64_t edge = -int64_t{dy} * (column * subpixel - upper.x) + int64_t{dx} * (first * subpixel - upper.y);
        if (dy < 0) {
            // A left edge: the first column inside.
            ++edge;
            for (int32_t row = first; row <= last; ++row, edge += rowStep) {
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
                left[row] = std::max(left[row], column);
            }
        } else {
            // A right edge: the last column inside.
            for (int32_t row = first; row <= last; ++row, edge += rowStep) {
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
                right[row] = std::min(right[row], column);
            }
        }
    }

    int32_t firstRow = -1, lastRow = -1, minColumn = width, maxColumn = 0;
    for (int32_t row = top; row <= bottom; ++row) {
        const int32_t x0 = left[row];
        const int32_t x1 = right[row] + 1;
        if (x0 >= x1) continue;
        spans.push_back(ofPixelSpan{row, x0, x1});
        if (firstRow < 0) firstRow = row;
        lastRow = row;
        minColumn = std::min(minColumn, x0);
        maxColumn = std::max(maxColumn, x1);
    }
    if (firstRow < 0) return;
    const ofPixelRect written{minColumn, firstRow, maxColumn, lastRow + 1};
    if (touched.isEmpty()) {
        touched = written;
    } else {
        touched.x0 = std::min(touched.x0, written.x0);
        touched.x1 = std::max(touched.x1, written.x1);
        touched.y0 = std::min(touched.y0, written.y0);
        touched.y1 = std::max(touched.y1, written.y1);
    }
}
