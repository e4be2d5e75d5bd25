// The CPU coverage of triangle fans against a plain reference: every pixel
// centre tested against every triangle of the fan, with the rasteriser's
// snapping and tie rules written out once more, independently.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ofCoverageMask.h"
#include "ofGraphics.h"

namespace {

using Pixel = std::pair<int, int>;  // column, row

// Positions in steps of 1/256 pixel, shifted by half a pixel so that the centre of pixel (column,
// row) lies exactly at (256 * column, 256 * row). With 64-bit integers the edge tests below are
// exact and need no tolerance.
struct Fixed {
    int64_t x, y;
};

// The half pixel comes off before scaling, which puts centres on multiples of 256. In the default
// rounding mode lrint sends a tie to the even step; rounding ties upwards would move the tieToEven
// edge below.
Fixed toFixed(const ofPoint& p) {
    return Fixed{std::lrint((p.x - 0.5f) * 256.0f), std::lrint((p.y - 0.5f) * 256.0f)};
}

// Is the centre s inside the triangle, with its own orientation fixed up,
// centres on a left or bottom edge counting as inside?
bool triangleCovers(Fixed a, Fixed b, Fixed c, Fixed s) {
    // Twice the signed area. Zero means the corners are in line or coincide, and such a triangle
    // covers nothing, not even a centre lying on it.
    const int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) return false;
    // Swapping two corners reverses the winding, so that from here on the inside is where side is
    // positive.
    if (area < 0) std::swap(b, c);
    const Fixed corners[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const Fixed p = corners[i];
        const Fixed q = corners[(i + 1) % 3];
        const int64_t side = (q.x - p.x) * (s.y - p.y) - (q.y - p.y) * (s.x - p.x);
        // Holds only for the winding fixed above, with y growing downwards. In the square (0, 0)
        // to (512, 512), the edge from (0, 512) to (0, 0) is the left one and the edge from (512,
        // 512) to (0, 512) the bottom one.
        const bool leftOrBottom = q.y < p.y || (q.y == p.y && q.x < p.x);
        // Two triangles on opposite sides of a shared edge walk it in opposite directions, so a
        // centre on it passes in one and fails in the other: no gap and no double hit.
        if (side < 0 || (side == 0 && !leftOrBottom)) return false;
    }
    return true;
}

std::set<Pixel> referenceCoverage(const std::vector<ofPoint>& fan, int width, int height) {
    std::set<Pixel> covered;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const Fixed centre{column * int64_t{256}, row * int64_t{256}};
            // Triangle k joins the first vertex to vertices k and k + 1. The limit is written as k
            // + 1 < size() because size() - 1 would wrap around for an empty fan. The break makes
            // the result a union, so overlapping triangles count a pixel once.
            for (size_t k = 1; k + 1 < fan.size(); ++k) {
                if (triangleCovers(toFixed(fan[0]), toFixed(fan[k]), toFixed(fan[k + 1]), centre)) {
                    covered.insert({column, row});
                    break;
                }
            }
        }
    }
    return covered;
}

std::set<Pixel> maskCoverage(const ofCoverageMask& mask) {
    std::set<Pixel> covered;
    for (const ofPixelSpan& span : mask.getSpans()) {
        // Spans are half open, and an empty one is an error. The set then drops order and overlap,
        // so only the covered pixels are compared.
        EXPECT_LT(span.x0, span.x1);
        for (int column = span.x0; column < span.x1; ++column) covered.insert({column, span.row});
    }
    return covered;
}

std::vector<ofPoint> disc(float x, float y, float radius) {
    std::vector<ofPoint> fan;
    for (const ofPoint& unit : ofMakeUnitCircle(20)) fan.push_back(ofCirclePoint(unit, x, y, radius));
    return fan;
}

std::vector<ofPoint> quad(float x0, float y0, float x1, float y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

std::set<Pixel> block(int x0, int y0, int x1, int y1) {
    std::set<Pixel> pixels;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) pixels.insert({x, y});
    }
    return pixels;
}

std::set<Pixel> cover(const std::vector<ofPoint>& fan, int width = 8, int height = 8) {
    ofCoverageMask mask;
    mask.resize(width, height);
    EXPECT_TRUE(mask.addFan(fan.data(), fan.size()));
    return maskCoverage(mask);
}

std::string describe(const std::vector<ofPoint>& fan) {
    std::string text;
    char buffer[64];
    for (const ofPoint& p : fan) {
        // Nine significant digits restore a float exactly, so a printed fan reproduces the
        // failure.
        std::snprintf(buffer, sizeof buffer, "(%.9g, %.9g) ", p.x, p.y);
        text += buffer;
    }
    return text;
}

}  // namespace

TEST(CoverageMask, DiscOfRadiusZeroCoversNothing) {
    ofCoverageMask mask;
    mask.resize(16, 16);
    const std::vector<ofPoint> fan = disc(8.0f, 8.0f, 0.0f);
    // All vertices coincide, so every triangle has zero area. The fan is still accepted: a false
    // return means refusal, not empty coverage.
    EXPECT_TRUE(mask.addFan(fan.data(), fan.size()));
    EXPECT_TRUE(maskCoverage(mask).empty());
    EXPECT_TRUE(mask.getTouched().isEmpty());
}

// Pixel centres on an edge: a left edge and a bottom edge keep them, a right
// edge and a top edge do not; vertices are snapped to 1/256 pixel first.
TEST(CoverageMask, CentresOnEdgesFollowTheRasterisersRules) {
    struct Case {
        const char* name;
        std::vector<ofPoint> fan;
        std::set<Pixel> expected;
    };
    // In the 1/256 steps of toFixed, these three lie 0.43, 0.85 and 0.5 steps past the centre and
    // round to 0, 1 and 0.
    const float nearHalf = 0.5f + 1.0f / 600.0f;    // snaps onto 0.5
    const float pastHalf = 0.5f + 1.0f / 300.0f;    // snaps 1/256 past 0.5
    const float tieToEven = 0.5f + 1.0f / 512.0f;  // half a step: rounds to 0.5
    const Case cases[] = {
        {"edges through centres", quad(0.5f, 0.5f, 2.5f, 2.5f), block(0, 1, 2, 3)},
        {"same, wound the other way", {{0.5f, 0.5f, 0}, {0.5f, 2.5f, 0}, {2.5f, 2.5f, 0}, {2.5f, 0.5f, 0}},
         block(0, 1, 2, 3)},
        {"edges between centres", quad(0.0f, 0.0f, 2.0f, 2.0f), block(0, 0, 2, 2)},
        {"left edge snapped onto a centre", quad(nearHalf, 0.0f, 3.0f, 1.0f), block(0, 0, 3, 1)},
        {"left edge snapped past a centre", quad(pastHalf, 0.0f, 3.0f, 1.0f), block(1, 0, 3, 1)},
        {"half a step rounds to even", quad(tieToEven, 0.0f, 3.0f, 1.0f), block(0, 0, 3, 1)},
        {"right edge snapped onto a centre", quad(0.0f, 0.0f, 2.0f + nearHalf, 1.0f), block(0, 0, 2, 1)},
        {"thinner than a pixel, no centre inside", quad(1.6f, 0.0f, 2.4f, 3.0f), {}},
        {"triangle with a vertex on a centre", {{1.5f, 1.5f, 0}, {4.0f, 1.5f, 0}, {1.5f, 4.0f, 0}},
         {{1, 2}, {1, 3}, {2, 2}}},
        {"a bow tie: both halves drawn", {{0.0f, 0.0f, 0}, {3.0f, 3.0f, 0}, {3.0f, 0.0f, 0}, {0.0f, 3.0f, 0}},
         referenceCoverage({{0.0f, 0.0f, 0}, {3.0f, 3.0f, 0}, {3.0f, 0.0f, 0}, {0.0f, 3.0f, 0}}, 8, 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cover(c.fan), c.expected) << c.name;
        // The reference has to meet the same expectations, which anchors the random tests below,
        // where it is the only judge. The bow tie alone takes its expected set from the reference.
        EXPECT_EQ(referenceCoverage(c.fan, 8, 8), c.expected) << c.name << " (reference)";
    }
}

TEST(CoverageMask, ClipsToTheMaskAndRefusesFarCoordinates) {
    const int width = 24, height = 16;
    ofCoverageMask mask;
    mask.resize(width, height);
    // In turn: across the left edge, over the bottom right corner, larger than the whole mask, and
    // entirely outside it.
    for (const std::vector<ofPoint>& fan : {disc(-3.0f, 5.0f, 9.0f), disc(22.0f, 15.0f, 7.5f),
                                            disc(12.0f, 8.0f, 40.0f), disc(-30.0f, -30.0f, 10.0f)}) {
        mask.clear();
        ASSERT_TRUE(mask.addFan(fan.data(), fan.size()));
        EXPECT_EQ(maskCoverage(mask), referenceCoverage(fan, width, height)) << describe(fan);
    }

    mask.clear();
    // A fan beyond the limit must be refused as a whole, leaving no spans behind.
    const float far = ofCoverageMask::maxCoordinate * 2.0f;
    const std::vector<ofPoint> huge = disc(10.0f, 10.0f, far);
    EXPECT_FALSE(mask.addFan(huge.data(), huge.size()));
    EXPECT_TRUE(maskCoverage(mask).empty());
}

TEST(CoverageMask, TouchedRectangleBoundsTheSpansUntilCleared) {
    ofCoverageMask mask;
    mask.resize(32, 32);
    const std::vector<ofPoint> a = quad(2.0f, 3.0f, 5.0f, 6.0f);
    const std::vector<ofPoint> b = quad(20.0f, 10.0f, 22.0f, 30.0f);
    mask.addFan(a.data(), a.size());
    mask.addFan(b.data(), b.size());
    const ofPixelRect touched = mask.getTouched();
    // The rectangle is half open and spans the gap between the quads: columns 2 to 4 and 20 to 21
    // give x0 = 2 and x1 = 22.
    EXPECT_EQ(touched.x0, 2);
    EXPECT_EQ(touched.y0, 3);
    EXPECT_EQ(touched.x1, 22);
    EXPECT_EQ(touched.y1, 30);

    mask.clear();
    EXPECT_TRUE(mask.getTouched().isEmpty());
    EXPECT_TRUE(mask.getSpans().empty());
    mask.addFan(a.data(), a.size());
    EXPECT_EQ(mask.getTouched().x1, 5);
}

// Discs as the renderer gets them, at any size and sub-pixel position.
TEST(CoverageMask, DiscsMatchTheReference) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-4.0f, 36.0f);
    std::uniform_int_distribution<int> grey(0, 255);
    std::uniform_int_distribution<int> zoom(2, 16);
    const int width = 40, height = 32;
    ofCoverageMask mask;
    mask.resize(width, height);
    for (int i = 0; i < 400; ++i) {
        // Grey 0 gives the full zoom and grey 255 gives 0, so radii run from nothing to 16 pixels.
        const float radius = static_cast<float>(zoom(random)) * (static_cast<float>(grey(random)) / -255.0f + 1.0f);
        // Whole-pixel centres, as the view draws them, and arbitrary ones.
        const float x = i % 2 ? std::round(position(random)) : position(random);
        const float y = i % 2 ? std::round(position(random)) : position(random);
        const std::vector<ofPoint> fan = disc(x, y, radius);
        mask.clear();
        ASSERT_TRUE(mask.addFan(fan.data(), fan.size()));
        ASSERT_EQ(maskCoverage(mask), referenceCoverage(fan, width, height)) << describe(fan);
    }
}

// Arbitrary fans on a coarse grid, so that vertices and edges often fall
// exactly on pixel centres: convex, concave, self-crossing, degenerate.
TEST(CoverageMask, ArbitraryFansMatchTheReference) {
    std::mt19937 random(11);
    // From -2 to 14 pixels, so fans also stick out of the mask. Odd values are pixel centres and
    // even ones pixel borders; half a pixel is exactly 128 steps, so rounding plays no part here.
    std::uniform_int_distribution<int> halfPixels(-4, 28);
    std::uniform_int_distribution<int> vertexCount(3, 9);
    const int width = 12, height = 12;
    ofCoverageMask mask;
    mask.resize(width, height);
    for (int i = 0; i < 3000; ++i) {
        std::vector<ofPoint> fan(static_cast<size_t>(vertexCount(random)));
        for (ofPoint& p : fan) p = ofPoint{halfPixels(random) * 0.5f, halfPixels(random) * 0.5f, 0.0f};
        mask.clear();
        ASSERT_TRUE(mask.addFan(fan.data(), fan.size()));
        ASSERT_EQ(maskCoverage(mask), referenceCoverage(fan, width, height)) << describe(fan);
    }
}

// Convex fans with every vertex on a pixel centre: rows through a vertex,
// where two edges bound the same side and the fan's triangles meet.
TEST(CoverageMask, ConvexFansWithVerticesOnCentresMatchTheReference) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> centre(-2, 13);
    std::uniform_int_distribution<int> start(0, 7);
    const int width = 12, height = 12;
    ofCoverageMask mask;
    mask.resize(width, height);
    // An octagon, its vertices on centres, the hub at any of them.
    const float offsets[8][2] = {{3, 0}, {2, 2}, {0, 3}, {-2, 2}, {-3, 0}, {-2, -2}, {0, -3}, {2, -2}};
    for (int i = 0; i < 500; ++i) {
        // The scale is 1, 2 or 3; a fractional one could take vertices off the centres.
        const float cx = centre(random) + 0.5f, cy = centre(random) + 0.5f, scale = 1.0f + (i % 3);
        const int first = start(random);
        std::vector<ofPoint> fan;
        // Nine vertices, the last repeating the first to close the octagon. The first is also the
        // fan's hub, so the final triangle has no area and must add nothing.
        for (int k = 0; k <= 8; ++k) {
            const float* o = offsets[(first + k) % 8];
            fan.push_back(ofPoint{cx + o[0] * scale, cy + o[1] * scale, 0.0f});
        }
        mask.clear();
        ASSERT_TRUE(mask.addFan(fan.data(), fan.size()));
        ASSERT_EQ(maskCoverage(mask), referenceCoverage(fan, width, height)) << describe(fan);
    }
}
