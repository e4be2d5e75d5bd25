// Draws the frames named on the command line twice, once with the kit's
// renderer and once with the plain one (everything sent to OpenGL as it
// comes), and writes each frame's pixels to OUTPUT_DIR/<n>-kit.rgba and
// <n>-plain.rgba, n counting the frames from 0; then exits with status 0.
// With draw_count_shim preloaded, it also writes the number of draw calls
// each renderer sent to OpenGL in each frame to <n>-kit.draws and
// <n>-plain.draws.
//
//   disc_frames OUTPUT_DIR [WIDTHxHEIGHT] FRAME...
//   WIDTHxHEIGHT          the window's size, 1024x768 if not given
//   FRAME: app:ZOOM:X:Y   the real application's frame, zoom and pointer set
//          scene:NAME     one of the scenes below
//
// Each file is the window's width x height RGBA pixels, bottom row first.

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlainRenderer.h"
#include "testApp.h"

// Given by draw_count_shim when it is preloaded.
extern "C" unsigned long drawCallsSent() __attribute__((weak));

namespace {

void discRow(float x, float y, int count, float pitch, float radius) {
    for (int i = 0; i < count; ++i) ofCircle(x + i * pitch, y, radius);
}

// Shapes of several colours over and under each other, text among them.
void overlapsScene(ofImage& picture) {
    ofFill();
    ofSetColor(255, 0, 0);
    discRow(100, 100, 12, 30, 25);
    ofSetColor(0, 160, 0);
    ofRect(90, 80, 300, 40);
    ofSetColor(255, 0, 0);
    discRow(110, 110, 12, 30, 20);
    ofSetColor(0, 0, 255);
    discRow(120, 130, 12, 30, 15);
    ofSetColor(255, 0, 0);
    discRow(125, 140, 12, 30, 10);
    ofNoFill();
    ofSetColor(0, 0, 0);
    discRow(100, 200, 10, 25, 18);
    ofFill();
    discRow(100, 230, 10, 25, 18);
    ofSetColor(255, 0, 0);
    ofDrawBitmapString("text between discs", 100, 300);
    discRow(110, 300, 8, 20, 9);
    ofSetColor(255, 255, 0);
    ofDrawBitmapString("text over discs", 100, 305);
    ofSetColor(100, 150, 37);
    discRow(500, 400, 20, 7, 6.3f);
    ofNoFill();
    ofRect(495, 390, 150, 20);
    // The picture tinted red is not the discs' red: it must cover them.
    ofFill();
    ofSetColor(255, 0, 0);
    discRow(60, 420, 10, 30, 30);
    picture.draw(0, 400);
    discRow(60, 480, 10, 30, 20);
}

// Discs that a clear wipes out, then discs after it.
void clearScene(ofImage&) {
    ofSetColor(255, 0, 0);
    discRow(100, 100, 10, 30, 25);
    ofClear(ofColor{30, 60, 90, 255});
    discRow(100, 200, 10, 30, 25);
}

// Blending on: opaque discs, then translucent ones, whose overlaps show
// every disc, then opaque again.
void blendingScene(ofImage&) {
    ofStyle style = ofGetStyle();
    style.blendingMode = OF_BLENDMODE_ALPHA;
    style.color = ofColor{255, 0, 0, 255};
    ofSetStyle(style);
    discRow(100, 100, 15, 12, 10);
    style.color = ofColor{0, 0, 255, 128};
    ofSetStyle(style);
    discRow(100, 110, 15, 12, 10);
    ofSetColor(255, 0, 0);
    discRow(100, 130, 15, 12, 10);
    ofDrawBitmapString("blended text", 100, 160);
    discRow(100, 170, 15, 12, 7.5f);
}

// Every size from none to huge, at whole and fractional centres, across and
// beyond the window's edges.
void sizesScene(ofImage&) {
    ofSetColor(255, 0, 0);
    for (int i = 0; i < 60; ++i) {
        const float radius = i * 0.37f;
        ofCircle(20.0f + i * 16.0f, 40.0f, radius * 0.1f);
        ofCircle(20.0f + i * 16.3f, 80.25f + i * 0.1f, radius);
        ofCircle(20.0f + i * 15.9f, 140.5f, radius * 2);
    }
    ofCircle(-10, 300, 40);
    ofCircle(1030, 700, 50);
    ofCircle(500, 770, 30);
    ofCircle(300, -5, 12);
    ofSetColor(0, 0, 255);
    // Far larger than the window.
    ofCircle(300, 500, 30000);
    ofSetColor(255, 0, 0);
    ofCircle(300, 500, 100);
}

// Other circle resolutions, down to those that draw nothing.
void resolutionsScene(ofImage&) {
    ofStyle style = ofGetStyle();
    style.color = ofColor{255, 0, 0, 255};
    const int resolutions[] = {0, 1, 2, 3, 4, 7, 64};
    for (int i = 0; i < 7; ++i) {
        style.circleResolution = resolutions[i];
        ofSetStyle(style);
        discRow(60, 60 + i * 90.0f, 10, 45, 40);
    }
}

// A viewport smaller than the window and away from its corner, then one of
// fractional size.
void viewportsScene(ofImage&) {
    ofViewport(100, 60, 600, 500);
    ofSetupScreen();
    ofSetColor(255, 0, 0);
    ofRect(300, 200, 40, 40);
    discRow(-10, 20, 30, 22, 25);
    discRow(-10, 490, 30, 22, 25);
    // Outlines on the viewport's edges, whose lines reach half a pixel past
    // them, and just inside.
    ofNoFill();
    ofRect(0, 0, 600, 500);
    ofRect(1, 1, 598, 498);
    ofFill();
    ofViewport(0, 0, 700.5f, 500.25f);
    ofSetupScreen();
    discRow(20, 300, 30, 22, 13);
    ofSetColor(0, 0, 255);
    discRow(20, 330, 30, 22, 13);
}

// Outlined rectangles of every small size, negative ones too, at whole and
// fractional corners; outlined circles (slanting lines) at fractional
// centres; rectangles on the window's edges; in colours that cover.
void outlinesScene(ofImage&) {
    ofNoFill();
    const float sizes[] = {0, 1, 2, 3, 7, 50, -1, -6};
    const float fractions[] = {0, 0.5f, 0.25f, 0.75f, 0.125f, 0.375f, 0.9375f, 0.0625f};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            ofSetColor(i * 30, 0, 255 - j * 30);
            const float x = 40.0f + i * 70 + fractions[j];
            const float y = 40.0f + j * 60 + fractions[(i + j) % 8];
            ofRect(x, y, sizes[(i + j) % 8], sizes[i]);
            ofRect(x + 10, y + 10, sizes[j] * 0.7f, sizes[(i + 3) % 8] * 1.3f);
        }
    }
    ofSetColor(0, 0, 0);
    for (int i = 0; i < 20; ++i) ofCircle(620.0f + i * 19.3f, 560.37f + (i % 5) * 31.1f, 0.4f + i * 2.1f);
    const auto width = static_cast<float>(ofGetWidth());
    const auto height = static_cast<float>(ofGetHeight());
    ofRect(0, 0, width, height);
    ofRect(0, 0, width - 1, height - 1);
    ofRect(1, 1, width - 2, height - 2);
    ofSetColor(255, 0, 0);
    ofDrawBitmapString("outlines", 600, 520);
    ofRect(595, 505, 70, 20);
}

// Outlines the GPU draws because they reach out of the clip volume, are
// smoothed, wider or translucent; held ones in between.
void outlinesDrawnAsTheyComeScene(ofImage&) {
    ofNoFill();
    ofSetColor(0, 0, 0);
    ofRect(-5, 100, 60, 30);
    ofRect(1000, 700, 60, 100);
    ofRect(40, 200, 60, 30);
    ofStyle style = ofGetStyle();
    style.lineWidth = 3;
    ofSetStyle(style);
    ofRect(40, 250, 60, 30);
    style.lineWidth = 1;
    style.smoothing = true;
    ofSetStyle(style);
    ofRect(40, 300, 60, 30.5f);
    style.smoothing = false;
    style.blendingMode = OF_BLENDMODE_ALPHA;
    style.color = ofColor{0, 0, 255, 100};
    ofSetStyle(style);
    ofRect(45, 205, 60, 30);
    ofCircle(300, 300, 50);
    ofSetColor(0, 128, 0);
    ofRect(45, 210, 60, 30);
}

// A texture of texels in a pattern: colours, alpha 0 and 1 in stripes, and,
// if translucent, alpha in between.
ofTexture patternTexture(bool white, bool translucent) {
    ofPixels texels;
    texels.allocate(37, 23, 4);
    unsigned char* texel = texels.getPixels();
    for (int row = 0; row < 23; ++row) {
        for (int column = 0; column < 37; ++column) {
            *texel++ = white ? 255 : static_cast<unsigned char>(column * 7);
            *texel++ = white ? 255 : static_cast<unsigned char>(row * 11);
            *texel++ = white ? 255 : static_cast<unsigned char>(255 - column * 5);
            const bool set = (row / 3 + column / 4) % 2 == 0;
            *texel++ = translucent ? static_cast<unsigned char>(column * 6 + 20) : set ? 255 : 0;
        }
    }
    ofTexture texture;
    texture.allocate(37, 23, OF_TEXTURE_RGBA);
    texture.loadData(texels);
    return texture;
}

// Textures one texel to a pixel: the picture in white, text and a white
// pattern in colours, a coloured pattern in white, blended and not.
void texturesScene(ofImage& picture) {
    ofSetColor(255);
    picture.draw(0, 0);
    picture.draw(320, 130);
    ofSetColor(255, 0, 0);
    ofFill();
    discRow(340, 150, 10, 30, 12);
    ofSetColor(0, 90, 200);
    ofDrawBitmapString("text in blue,\nover two lines", 330, 180);
    ofSetColor(255, 255, 0);
    ofDrawBitmapString("yellow at the edge", 0, 11);
    const ofTexture white = patternTexture(true, false);
    const ofTexture coloured = patternTexture(false, false);
    const ofTexture translucent = patternTexture(false, true);
    ofStyle style = ofGetStyle();
    for (const ofBlendMode mode : {OF_BLENDMODE_DISABLED, OF_BLENDMODE_ALPHA}) {
        style.blendingMode = mode;
        style.color = ofColor{255, 255, 255, 255};
        ofSetStyle(style);
        const float y = mode == OF_BLENDMODE_ALPHA ? 540.0f : 500.0f;
        coloured.draw(40, y);
        white.draw(90, y);
        style.color = ofColor{30, 200, 90, 255};
        ofSetStyle(style);
        white.draw(140, y);
        white.draw(150, y + 5);
        style.color = ofColor{255, 255, 255, 255};
        ofSetStyle(style);
        if (mode == OF_BLENDMODE_DISABLED) translucent.draw(190, y);
    }
}

// Textures the GPU draws: tinted, translucent colour, at fractional or
// clipped places, with alpha in between while blending; held ones between.
void texturesDrawnAsTheyComeScene(ofImage& picture) {
    ofSetColor(200, 100, 50);
    picture.draw(0, 0);
    ofSetColor(255);
    picture.draw(600.5f, 100);
    picture.draw(700, 500);
    picture.draw(-20, 500);
    ofSetColor(255, 0, 0);
    ofDrawBitmapString("cut off at the bottom", 300, static_cast<float>(ofGetHeight()) + 2);
    ofStyle style = ofGetStyle();
    style.blendingMode = OF_BLENDMODE_ALPHA;
    style.color = ofColor{0, 0, 255, 120};
    ofSetStyle(style);
    ofDrawBitmapString("translucent text", 300, 500);
    style.color = ofColor{255, 255, 255, 255};
    ofSetStyle(style);
    patternTexture(false, true).draw(300, 520);
    patternTexture(false, false).draw(310, 525);
}

const std::map<std::string, std::function<void(ofImage&)>> scenes = {
    {"overlaps", overlapsScene},
    {"clear", clearScene},
    {"blending", blendingScene},
    {"sizes", sizesScene},
    {"resolutions", resolutionsScene},
    {"viewports", viewportsScene},
    {"outlines", outlinesScene},
    {"outlines-drawn-as-they-come", outlinesDrawnAsTheyComeScene},
    {"textures", texturesScene},
    {"textures-drawn-as-they-come", texturesDrawnAsTheyComeScene},
};

class DiscFramesApp : public testApp {
public:
    DiscFramesApp(std::string outputDir, std::vector<std::string> frames)
        : outputDir(std::move(outputDir)), frames(std::move(frames)) {}

    void draw() override {
        const std::string& frame = frames[next / 2];
        const unsigned long drawCallsBefore = drawCallsSent != nullptr ? drawCallsSent() : 0;
        // The frame starts afresh on its renderer, in the start-up style.
        ofSetCurrentRenderer(next % 2 == 1 ? plainRenderer : kitRenderer);
        ofSetStyle(ofStyle{});
        ofViewport(0, 0, static_cast<float>(ofGetWidth()), static_cast<float>(ofGetHeight()));
        ofClear(ofGetStyle().bgColor);
        ofSetupScreen();
        if (frame.rfind("app:", 0) == 0) {
            std::sscanf(frame.c_str(), "app:%d:%d:%d", &zoom, &mouseX, &mouseY);
            testApp::draw();
        } else {
            scenes.at(frame.substr(std::string("scene:").size()))(image);
        }
        ofGetCurrentRenderer().finishFrame();
        const std::string name = std::to_string(next / 2) + (next % 2 == 1 ? "-plain" : "-kit");
        capture(name);
        if (drawCallsSent != nullptr) {
            std::ofstream(outputDir + "/" + name + ".draws") << drawCallsSent() - drawCallsBefore;
        }
        if (++next == 2 * frames.size()) std::exit(0);
    }

private:
    void capture(const std::string& name) const {
        const int width = ofGetWidth();
        const int height = ofGetHeight();
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::ofstream(outputDir + "/" + name + ".rgba", std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }

    std::string outputDir;
    std::vector<std::string> frames;
    size_t next = 0;
    ofPtr<ofBaseRenderer> kitRenderer = std::make_shared<ofGLRenderer>();
    ofPtr<ofBaseRenderer> plainRenderer = std::make_shared<PlainRenderer>();
};

}  // namespace

int main(int argc, char** argv) {
    int width = 1024;
    int height = 768;
    int firstFrame = 2;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) == 2) ++firstFrame;
    if (argc <= firstFrame) {
        std::fprintf(stderr, "usage: disc_frames OUTPUT_DIR [WIDTHxHEIGHT] FRAME...\n");
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, width, height, OF_WINDOW);
    ofRunApp(new DiscFramesApp(argv[1], std::vector<std::string>(argv + firstFrame, argv + argc)));
    return 0;
}
