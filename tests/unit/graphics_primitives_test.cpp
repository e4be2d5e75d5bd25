// The drawing state and shapes: what reaches the renderer, the unit circle
// and the circle's vertices, to the last bit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RecordingRenderer.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"

namespace {

// Puts a recording renderer behind the global drawing functions and checks what they pass on: the
// colour, fill and geometry of the shape calls, and the style handed over when a renderer is set.
// The style is global too, so the set-up resets it and a test does not start with the colours of
// the one before. The later tests need no renderer: they compare the points from ofMakeUnitCircle
// and ofCirclePoint with exact float values.
class Graphics : public testing::Test {
protected:
    void SetUp() override {
        ofSetCurrentRenderer(renderer);
        ofSetStyle(ofStyle());
    }
    // The holder is global and would otherwise keep this test's renderer alive after the fixture
    // is gone.
    void TearDown() override { ofRendererHolder().reset(); }

    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
};

bool sameColor(const ofColor& a, const ofColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST_F(Graphics, TheDefaultStyleReachesANewRenderer) {
    // No style call follows this renderer's creation; ofSetCurrentRenderer alone has to bring it
    // to the style in force.
    auto fresh = std::make_shared<RecordingRenderer>();
    ofSetCurrentRenderer(fresh);
    EXPECT_TRUE(sameColor(fresh->color, ofColor{255, 255, 255, 255}));
    EXPECT_TRUE(sameColor(fresh->background, ofColor{200, 200, 200, 255}));
    EXPECT_EQ(fresh->fill, OF_FILLED);
    EXPECT_EQ(fresh->circleResolution, 20);
    EXPECT_EQ(fresh->lineWidth, 1.0f);
    EXPECT_EQ(fresh->blendMode, OF_BLENDMODE_DISABLED);
    EXPECT_FALSE(fresh->smoothing);
    EXPECT_EQ(ofGetStyle().rectMode, OF_RECTMODE_CORNER);
    EXPECT_EQ(ofGetStyle().drawBitmapMode, OF_BITMAPMODE_SIMPLE);
}

TEST_F(Graphics, ColourCallsSetOpaqueColoursInTheStyleAndTheRenderer) {
    struct Case {
        void (*call)();
        ofColor expected;
    };
    const Case cases[] = {
        {[] { ofSetColor(128); }, {128, 128, 128, 255}},
        {[] { ofSetColor(255, 0, 0); }, {255, 0, 0, 255}},
        {[] { ofSetColor(0); }, {0, 0, 0, 255}},
        {[] { ofSetColor(1, 2, 3); }, {1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_TRUE(sameColor(renderer->color, c.expected)) << c.expected.r << "," << c.expected.g;
        // The style is checked apart from the renderer because a renderer set later takes its
        // state from it; a colour sent only to the current renderer would be lost at a change.
        EXPECT_TRUE(sameColor(ofGetStyle().color, c.expected)) << c.expected.r << "," << c.expected.g;
    }
}

TEST_F(Graphics, ShapesCarryTheColourAndFillInForce) {
    ofSetColor(255, 0, 0);
    ofFill();
    ofCircle(1.5f, 2.5f, 3.25f);
    ofNoFill();
    ofRect(4.0f, 5.0f, 50.0f, 60.0f);
    ofSetColor(7);
    ofDrawBitmapString("hi", 20.0f, 30.0f);
    // A circle of radius 0 is still passed on, as the fourth call, and has to show the outline
    // fill and the grey set before the string.
    ofCircle(0.0f, 0.0f, 0.0f);

    const std::vector<DrawCall>& calls = renderer->calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, DrawCall::Circle);
    EXPECT_EQ(calls[0].x, 1.5f);
    EXPECT_EQ(calls[0].y, 2.5f);
    EXPECT_EQ(calls[0].z, 0.0f);
    EXPECT_EQ(calls[0].radius, 3.25f);
    EXPECT_TRUE(sameColor(calls[0].color, ofColor{255, 0, 0, 255}));
    EXPECT_EQ(calls[0].fill, OF_FILLED);

    EXPECT_EQ(calls[1].kind, DrawCall::Rectangle);
    EXPECT_EQ(calls[1].x, 4.0f);
    EXPECT_EQ(calls[1].y, 5.0f);
    EXPECT_EQ(calls[1].width, 50.0f);
    EXPECT_EQ(calls[1].height, 60.0f);
    EXPECT_TRUE(sameColor(calls[1].color, ofColor{255, 0, 0, 255}));
    EXPECT_EQ(calls[1].fill, OF_OUTLINE);

    EXPECT_EQ(calls[2].kind, DrawCall::String);
    EXPECT_EQ(calls[2].text, "hi");
    EXPECT_EQ(calls[2].x, 20.0f);
    EXPECT_EQ(calls[2].y, 30.0f);
    EXPECT_TRUE(sameColor(calls[2].color, ofColor{7, 7, 7, 255}));

    // The state lasts until it is changed again.
    EXPECT_EQ(calls[3].fill, OF_OUTLINE);
    EXPECT_TRUE(sameColor(calls[3].color, ofColor{7, 7, 7, 255}));
    EXPECT_EQ(ofGetStyle().fill, OF_OUTLINE);
}

// cos and sin of each angle, the angles summed in single precision. At
// point 13 the float cosine of glibc is one unit off: -0x1.2cf21cp-1.
const ofPoint unitCircle20[] = {
    {0x1p0f, 0.0f},  {0x1.e6f0e2p-1f, 0x1.3c6ef4p-2f},    {0x1.9e377ap-1f, 0x1.2cf23p-1f},
    {0x1.2cf23p-1f, 0x1.9e377ap-1f},  {0x1.3c6ef2p-2f, 0x1.e6f0e2p-1f},   {-0x1.777a5cp-25f, 0x1p0f},
    {-0x1.3c6ef6p-2f, 0x1.e6f0ep-1f}, {-0x1.2cf22ep-1f, 0x1.9e377ap-1f},  {-0x1.9e377cp-1f, 0x1.2cf22ep-1f},
    {-0x1.e6f0e4p-1f, 0x1.3c6ee6p-2f}, {-0x1p0f, -0x1.5dde98p-22f},       {-0x1.e6f0dcp-1f, -0x1.3c6f1p-2f},
    {-0x1.9e376ep-1f, -0x1.2cf24p-1f}, {-0x1.2cf21ep-1f, -0x1.9e3788p-1f}, {-0x1.3c6ebep-2f, -0x1.e6f0eap-1f},
    {0x1.033378p-20f, -0x1p0f},        {0x1.3c6f3ap-2f, -0x1.e6f0d6p-1f},  {0x1.2cf252p-1f, -0x1.9e3762p-1f},
    {0x1.9e3794p-1f, -0x1.2cf20cp-1f}, {0x1.e6f0fp-1f, -0x1.3c6e96p-2f},
};

TEST(UnitCircle, TwentyPointsFromSummedAnglesThenTheFirstAgain) {
    const std::vector<ofPoint> points = ofMakeUnitCircle(20);
    // One more than the resolution: the last point repeats the first, so the outline closes.
    ASSERT_EQ(points.size(), 21u);
    for (size_t k = 0; k < 20; ++k) {
        // Compared exactly, without a tolerance: the summed angles drift, as in point 5, whose x
        // is about -4.4e-8 instead of 0, and that drift is part of the expected result.
        EXPECT_EQ(points[k].x, unitCircle20[k].x) << "point " << k;
        EXPECT_EQ(points[k].y, unitCircle20[k].y) << "point " << k;
        EXPECT_EQ(points[k].z, 0.0f) << "point " << k;
    }
    EXPECT_EQ(points[20].x, points[0].x);
    EXPECT_EQ(points[20].y, points[0].y);
}

TEST(UnitCircle, OtherResolutionsCloseOnTheFirstPoint) {
    for (int resolution : {3, 7, 64}) {
        const std::vector<ofPoint> points = ofMakeUnitCircle(resolution);
        ASSERT_EQ(points.size(), static_cast<size_t>(resolution) + 1);
        EXPECT_EQ(points.front().x, 1.0f);
        EXPECT_EQ(points.back().x, 1.0f);
        // Exactly 0 means the last point repeats the first: the sine of a float angle near a full
        // turn would leave a small remainder.
        EXPECT_EQ(points.back().y, 0.0f);
    }
}

TEST(CirclePoint, TheProductIsRoundedBeforeTheSum) {
    // Grey 2 at zoom 8; a fused multiply-add would give x 0x1.a2a95ep+6.
    const float radius = 0x1.fbfbfcp+2f;
    // Point 3 has x of about 0.5878, so the result is 100 + 0.5878 x 7.937, about 104.665. The
    // fused result is one float step lower, 2^-17, which a tolerance would hide.
    const ofPoint p = ofCirclePoint(unitCircle20[3], 100.0f, 40.0f, radius);
    EXPECT_EQ(p.x, 0x1.a2a96p+6f);
    EXPECT_EQ(p.z, 0.0f);
}

TEST(CirclePoint, RadiusZeroPutsEveryVertexOnTheCentre) {
    // Covers all 21 points, the closing one included. Zero times a finite coordinate adds nothing,
    // and both centre values are whole numbers that a float holds exactly.
    for (const ofPoint& unit : ofMakeUnitCircle(20)) {
        const ofPoint p = ofCirclePoint(unit, 1044.0f, 392.0f, 0.0f);
        EXPECT_EQ(p.x, 1044.0f);
        EXPECT_EQ(p.y, 392.0f);
    }
}

}  // namespace
