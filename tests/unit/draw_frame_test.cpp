// Frames of testApp::draw as the recording renderer sees them: the picture,
// the 2,500 discs, the outline and the help line, with the colour and fill
// in force for each, and the limit that decides whether discs are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "RecordingTextureStore.h"
#include "ofAppBaseWindow.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "testApp.h"

namespace {

// Red is expected in a frame that draws discs, white in one that does not; the picture is white in
// both.
const ofColor red{255, 0, 0, 255};
const ofColor white{255, 255, 255, 255};

// A window that only reports a size; ofGetWidth and ofGetHeight read it.
class SizedWindow : public ofAppBaseWindow {
public:
    void setupOpenGL(int, int, int) override {}
    void initializeWindow() override {}
    void runAppViaInfiniteLoop(ofBaseApp*) override {}
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }

    // The default height puts the help line at 768 - 20 = 748, a number the tests below spell out.
    // Tests change the size through these fields.
    int width = 1024;
    int height = 768;
};

bool sameColor(const ofColor& a, const ofColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Neighbouring pixels always differ, so a disc that samples the wrong pixel
// gets the wrong radius.
unsigned char patternGrey(int column, int row) { return static_cast<unsigned char>((column * 5 + row * 11) % 256); }

// Each test gets its own application, window, renderer and texture store. The kit finds window and
// renderer through global holders, which SetUp fills and TearDown empties, so that no later test
// draws into these.
class Frame : public testing::Test {
protected:
    void SetUp() override {
        ofWindowHolder() = window;
        ofSetCurrentRenderer(renderer);
        // The style lives outside the application, and a frame leaves its colour and fill behind
        // in it, so each test has to start from the default one.
        ofSetStyle(ofStyle());
        // The application's own setup is not run here; zoom and pointer are set by hand. Positions
        // such as 140, 148 and 392 below follow from this zoom of 8.
        app.zoom = 8;
        app.mouseX = 0;
        app.mouseY = 0;
    }
    void TearDown() override {
        ofRendererHolder().reset();
        ofWindowHolder().reset();
    }

    // Puts a width x height grey picture with greyAt(column, row) in place
    // of the loaded one, texture and all.
    void usePicture(int width, int height,
                    const std::function<unsigned char(int, int)>& greyAt = patternGrey) {
        ofPixels& pixels = app.image.getPixelsRef();
        ASSERT_TRUE(pixels.allocate(width, height, 1));
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                // One byte per pixel, row after row with no padding: in a picture 120 wide, column
                // 5 of row 2 is byte 245.
                pixels.getPixels()[column + row * width] = greyAt(column, row);
            }
        }
        app.image.getTextureReference().allocate(width, height, OF_TEXTURE_LUMINANCE);
        app.image.update();
    }

    std::vector<DrawCall> drawFrame(int pointerX, int pointerY) {
        app.mouseX = pointerX;
        app.mouseY = pointerY;
        // Drops the calls of the frame before, since the tests count calls exactly. The list comes
        // back by value and so survives the next frame, which lets a test compare two.
        renderer->forget();
        app.draw();
        return renderer->calls();
    }

    // Reads the picture in place rather than the pattern, so expectDiscs works for whatever
    // usePicture was given.
    unsigned char greyAt(int column, int row) { return app.image.getPixels()[column + row * app.image.width]; }

    // The 2,500 discs of the square at the pointer, column by column.
    void expectDiscs(const std::vector<DrawCall>& circles, int pointerX, int pointerY) {
        // The size has to be fatal, because the indexing below relies on it.
        ASSERT_EQ(circles.size(), 2500u);
        for (int a = 0; a < 50; ++a) {
            for (int b = 0; b < 50; ++b) {
                // Columns are the outer loop: disc (a, b) = (1, 0) is number 50, and (0, 49) is
                // number 49.
                const DrawCall& disc = circles[static_cast<size_t>(a * 50 + b)];
                const float grey = greyAt(pointerX + a, pointerY + b);
                // The grid starts 20 pixels right of the picture. With a width of 120 and zoom 8,
                // column 1 lies at 120 + 8 + 20 = 148. Whole numbers of this size are exact in a
                // float, so plain equality is enough.
                ASSERT_EQ(disc.x, static_cast<float>(app.image.width + a * app.zoom + 20)) << a << "," << b;
                ASSERT_EQ(disc.y, static_cast<float>(b * app.zoom)) << a << "," << b;
                ASSERT_EQ(disc.z, 0.0f);
                // Keep this order of operations: zoom * (255 - grey) / 255 is equal on paper but
                // can round to another float, and the comparison is exact.
                ASSERT_EQ(disc.radius, static_cast<float>(app.zoom) * (grey / -255.0f + 1.0f)) << a << "," << b;
                ASSERT_TRUE(sameColor(disc.color, red));
                ASSERT_EQ(disc.fill, OF_FILLED);
            }
        }
    }

    // The outline at the pointer and the help line, both in colour.
    void expectOutlineAndHelpLine(const std::vector<DrawCall>& calls, int pointerX, int pointerY,
                                  const ofColor& colour) {
        // Outline and help line are the last two calls of a frame, with or without discs. The
        // guard comes first because size() - 2 would wrap around on a shorter list.
        ASSERT_GE(calls.size(), 2u);
        const DrawCall& outline = calls[calls.size() - 2];
        EXPECT_EQ(outline.kind, DrawCall::Rectangle);
        EXPECT_EQ(outline.x, static_cast<float>(pointerX));
        EXPECT_EQ(outline.y, static_cast<float>(pointerY));
        EXPECT_EQ(outline.width, 50.0f);
        EXPECT_EQ(outline.height, 50.0f);
        EXPECT_EQ(outline.fill, OF_OUTLINE);
        EXPECT_TRUE(sameColor(outline.color, colour));

        const DrawCall& text = calls.back();
        EXPECT_EQ(text.kind, DrawCall::String);
        EXPECT_EQ(text.text, helpLine);
        EXPECT_EQ(text.x, 20.0f);
        EXPECT_EQ(text.y, static_cast<float>(window->height - 20));
        EXPECT_TRUE(sameColor(text.color, colour));
    }

    void expectPicture(const DrawCall& call) {
        EXPECT_EQ(call.kind, DrawCall::Texture);
        EXPECT_EQ(call.textureName, app.image.getTextureReference().getTextureName());
        EXPECT_EQ(call.x, 0.0f);
        EXPECT_EQ(call.y, 0.0f);
        // Drawn at its own size, one picture pixel to one screen pixel, which the outline needs to
        // mark the sampled square.
        EXPECT_EQ(call.width, static_cast<float>(app.image.width));
        EXPECT_EQ(call.height, static_cast<float>(app.image.height));
        EXPECT_TRUE(sameColor(call.color, white));
    }

    // Declared first, so that it outlives the application's texture.
    RecordingTextureStore store;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    std::shared_ptr<SizedWindow> window = std::make_shared<SizedWindow>();
    testApp app;
};

TEST_F(Frame, FirstFrameShowsTheTopLeftSquareInRed) {
    usePicture(120, 90, [](int column, int row) -> unsigned char {
        if (column == 0 && row == 1) return 128;
        if (column == 0 && row == 2) return 255;
        return patternGrey(column, row);
    });
    const std::vector<DrawCall> calls = drawFrame(0, 0);

    // One picture, 2,500 discs, the outline and the help line.
    ASSERT_EQ(calls.size(), 2503u);
    expectPicture(calls[0]);
    expectDiscs(renderer->circles(), 0, 0);
    expectOutlineAndHelpLine(calls, 0, 0, red);
    EXPECT_EQ(calls.back().y, 748.0f);

    const std::vector<DrawCall> circles = renderer->circles();
    EXPECT_EQ(circles[0].x, 140.0f);
    EXPECT_EQ(circles[0].y, 0.0f);
    // Black gives the zoom; grey 128 gives 3.9843135f, where zoom x (255 - v)
    // / 255 would give 3.9843137f; white gives 0.
    EXPECT_EQ(circles[0].radius, 8.0f);
    EXPECT_EQ(circles[1].radius, 0x1.fdfdfcp+1f);
    // The two constants are neighbouring floats. A comparison with tolerance, such as
    // EXPECT_FLOAT_EQ, would accept either and miss a change in the order of arithmetic.
    EXPECT_NE(circles[1].radius, 0x1.fdfdfep+1f);
    EXPECT_EQ(circles[2].radius, 0.0f);
    // Column by column: the second column starts at the 51st disc.
    EXPECT_EQ(circles[50].x, 148.0f);
    EXPECT_EQ(circles[50].y, 0.0f);
    EXPECT_EQ(circles[49].x, 140.0f);
    EXPECT_EQ(circles[49].y, 392.0f);
}

// The flag also settles the colour: red outline and help line with discs, white without. The
// extreme positions matter because adding 50 to INT_MAX overflows, while comparing the pointer
// with W - 50 does not.
struct LimitCase {
    const char* description;
    int pointerX;
    int pointerY;
    bool drawsDiscs;
};

// For a picture of 120 x 90: discs while 0 <= x < 70 and 0 <= y < 40.
const LimitCase limitCases[] = {
    {"x = W - 51 samples up to column W - 2", 69, 0, true},
    {"x = W - 50", 70, 0, false},
    {"y = H - 51 samples up to row H - 2", 0, 39, true},
    {"y = H - 50", 0, 40, false},
    {"the last corner inside", 69, 39, true},
    {"inside in x, past in y", 10, 40, false},
    {"x = -1", -1, 0, false},
    {"y = -1", 0, -1, false},
    {"both -1", -1, -1, false},
    {"far left", -200, 10, false},
    {"far past both", 100000, 100000, false},
    {"the largest x", INT_MAX, 0, false},
    {"the smallest y", 0, INT_MIN, false},
};

TEST_F(Frame, DiscsOnlyWhileTheSquareLeavesAPixelToSpare) {
    usePicture(120, 90);
    for (const LimitCase& c : limitCases) {
        SCOPED_TRACE(c.description);
        const std::vector<DrawCall> calls = drawFrame(c.pointerX, c.pointerY);
        expectPicture(calls[0]);
        if (c.drawsDiscs) {
            ASSERT_EQ(calls.size(), 2503u);
            expectDiscs(renderer->circles(), c.pointerX, c.pointerY);
            expectOutlineAndHelpLine(calls, c.pointerX, c.pointerY, red);
        } else {
            // Only the discs are missing: picture, outline and help line are still drawn.
            ASSERT_EQ(calls.size(), 3u);
            expectOutlineAndHelpLine(calls, c.pointerX, c.pointerY, white);
        }
    }
}

TEST_F(Frame, TheLastColumnAndRowSampledAreTheSecondLast) {
    // Only column 118 and row 88 are black.
    usePicture(120, 90, [](int column, int row) -> unsigned char { return column == 118 || row == 88 ? 0 : 255; });
    const std::vector<DrawCall> rightmost = drawFrame(69, 0);
    ASSERT_EQ(rightmost.size(), 2503u);
    // The leading 1 skips the picture. Pointer 69 plus disc column 49 samples column 118; column
    // 119 is white in these rows, so reading one further would give radius 0 instead of 8.
    for (int b = 0; b < 50; ++b) EXPECT_EQ(rightmost[static_cast<size_t>(1 + 49 * 50 + b)].radius, 8.0f) << b;
    const std::vector<DrawCall> lowest = drawFrame(0, 39);
    ASSERT_EQ(lowest.size(), 2503u);
    // The same for rows: 39 + 49 = 88, the last disc of each column.
    for (int a = 0; a < 50; ++a) EXPECT_EQ(lowest[static_cast<size_t>(1 + a * 50 + 49)].radius, 8.0f) << a;
}

// The condition 0 <= x < W - 50 has no solution once W is 50 or less, and likewise for the height.
// One short side is enough to rule out discs, so the sweep goes two pixels past every border.
TEST_F(Frame, APictureOf50PixelsOrLessInEitherDirectionNeverDrawsADisc) {
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{50, 200}, Size{200, 50}, Size{50, 50}, Size{1, 1}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        usePicture(size.width, size.height);
        for (int y = -2; y <= size.height + 2; ++y) {
            for (int x = -2; x <= size.width + 2; ++x) {
                drawFrame(x, y);
                ASSERT_TRUE(renderer->circles().empty()) << x << "," << y;
            }
        }
    }
}

TEST_F(Frame, A51PixelPictureDrawsDiscsAtTheOriginOnly) {
    usePicture(51, 51);
    for (int y = -2; y <= 53; ++y) {
        for (int x = -2; x <= 53; ++x) {
            drawFrame(x, y);
            // With W = H = 51 the limit is x < 1 and y < 1, which leaves a single position.
            ASSERT_EQ(renderer->circles().size(), x == 0 && y == 0 ? 2500u : 0u) << x << "," << y;
        }
    }
}

TEST_F(Frame, AFailedPictureLeavesOnlyTheWhiteOutlineAndHelpLine) {
    // The image as a failed load leaves it: no pixels, no texture, 0 x 0.
    for (const int position : {0, 10}) {
        const std::vector<DrawCall> calls = drawFrame(position, position);
        // One call fewer than outside the limit, since there is no texture to draw. The width of 0
        // puts the limit at -50, so no pointer position can draw discs.
        ASSERT_EQ(calls.size(), 2u);
        expectOutlineAndHelpLine(calls, position, position, white);
    }
}

// The last centre is 120 + 20 + 49 * zoom across and 49 * zoom down: 238 and 98 for zoom 2, 1169
// and 1029 for zoom 21.
struct ZoomCase {
    int zoom;
    float lastCentreX;
    float lastCentreY;
};

TEST_F(Frame, TheGridPitchAndTheLargestRadiusAreTheZoom) {
    // Black at the square's top left corner, white at its bottom right.
    usePicture(120, 90, [](int column, int row) -> unsigned char {
        if (column == 0 && row == 0) return 0;
        if (column == 49 && row == 49) return 255;
        // Setting the lowest bit keeps every other grey above 0, so the top left pixel is the only
        // black one and the largest radius can come from it alone.
        return patternGrey(column, row) | 1;
    });
    // Zoom 21 has to stay last: the check after the loop reads the frame that the renderer still
    // holds.
    for (const ZoomCase c : {ZoomCase{2, 238.0f, 98.0f}, ZoomCase{21, 1169.0f, 1029.0f}}) {
        SCOPED_TRACE(c.zoom);
        app.zoom = c.zoom;
        drawFrame(0, 0);
        const std::vector<DrawCall> circles = renderer->circles();
        expectDiscs(circles, 0, 0);
        EXPECT_EQ(circles.front().x, 140.0f);
        EXPECT_EQ(circles.front().y, 0.0f);
        EXPECT_EQ(circles.back().x, c.lastCentreX);
        EXPECT_EQ(circles.back().y, c.lastCentreY);
        float largest = 0.0f;
        for (const DrawCall& disc : circles) largest = std::max(largest, disc.radius);
        EXPECT_EQ(largest, static_cast<float>(c.zoom));
        EXPECT_EQ(circles.front().radius, static_cast<float>(c.zoom));
        EXPECT_EQ(circles.back().radius, 0.0f);
    }
    // At zoom 21 the first black disc reaches one pixel over the picture.
    EXPECT_EQ(renderer->circles().front().x - renderer->circles().front().radius, 119.0f);
}

TEST_F(Frame, AResizeMovesOnlyTheHelpLine) {
    usePicture(120, 90);
    const std::vector<DrawCall> before = drawFrame(5, 6);
    // Changed between frames with no resize event sent, so the new height can only arrive by
    // asking the window while drawing.
    window->width = 640;
    window->height = 300;
    const std::vector<DrawCall> after = drawFrame(5, 6);

    ASSERT_EQ(after.size(), before.size());
    // Stops before the last call, the help line, which is the one that should move: from 768 - 20
    // = 748 to 300 - 20 = 280.
    for (size_t i = 0; i + 1 < after.size(); ++i) {
        ASSERT_EQ(after[i].kind, before[i].kind) << i;
        ASSERT_EQ(after[i].x, before[i].x) << i;
        ASSERT_EQ(after[i].y, before[i].y) << i;
        ASSERT_EQ(after[i].radius, before[i].radius) << i;
        ASSERT_EQ(after[i].width, before[i].width) << i;
        ASSERT_EQ(after[i].height, before[i].height) << i;
    }
    EXPECT_EQ(before.back().y, 748.0f);
    EXPECT_EQ(after.back().x, 20.0f);
    EXPECT_EQ(after.back().y, 280.0f);
}

TEST_F(Frame, AFrameLeavesFillingOffAndTheLastColourSet) {
    usePicture(120, 90);
    // Here left is the colour that the frame leaves in force, not a direction.
    struct Step {
        int pointerX;
        ofColor left;
    };
    // In, out, in again: the colour left behind follows, and the picture is
    // white whatever the frame before left.
    for (const Step step : {Step{0, red}, Step{70, white}, Step{69, red}, Step{-1, white}}) {
        SCOPED_TRACE(step.pointerX);
        const std::vector<DrawCall> calls = drawFrame(step.pointerX, 0);
        expectPicture(calls.front());
        EXPECT_TRUE(sameColor(ofGetStyle().color, step.left));
        // The kit's style and the renderer's own state are checked separately, because one could
        // change without the other.
        EXPECT_TRUE(sameColor(renderer->color, step.left));
        EXPECT_EQ(ofGetStyle().fill, OF_OUTLINE);
        EXPECT_EQ(renderer->fill, OF_OUTLINE);
    }
}

}  // namespace
