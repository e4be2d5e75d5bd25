// Draws the frames named on the command line twice, once with the kit's
// renderer and once with the plain one (a draw call per circle), and writes
// each frame's pixels to OUTPUT_DIR/<n>-kit.rgba and <n>-plain.rgba, n
// counting the frames from 0; then exits with status 0.
//
//   disc_frames OUTPUT_DIR FRAME...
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
    ofViewport(0, 0, 700.5f, 500.25f);
    ofSetupScreen();
    discRow(20, 300, 30, 22, 13);
    ofSetColor(0, 0, 255);
    discRow(20, 330, 30, 22, 13);
}

const std::map<std::string, std::function<void(ofImage&)>> scenes = {
    {"overlaps", overlapsScene}, {"clear", clearScene},
    {"blending", blendingScene}, {"sizes", sizesScene},
    {"resolutions", resolutionsScene}, {"viewports", viewportsScene},
};

class DiscFramesApp : public testApp {
public:
    DiscFramesApp(std::string outputDir, std::vector<std::string> frames)
        : outputDir(std::move(outputDir)), frames(std::move(frames)) {}

    void draw() override {
        const std::string& frame = frames[next / 2];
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
        capture(std::to_string(next / 2) + (next % 2 == 1 ? "-plain" : "-kit"));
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: disc_frames OUTPUT_DIR FRAME...\n");
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new DiscFramesApp(argv[1], std::vector<std::string>(argv + 2, argv + argc)));
    return 0;
}
