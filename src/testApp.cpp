#include "testApp.h"

#include <climits>

namespace {

constexpr char pictureFileName[] = "Quiravel.gif";
constexpr int startingZoom = 8;
constexpr int squareSide = 50;
// Between the picture's right edge and the first column of disc centres.
constexpr int gridGap = 20;

}  // namespace

void testApp::setup() {
    image.loadImage(pictureFileName);
    image.setImageType(OF_IMAGE_GRAYSCALE);
    zoom = startingZoom;
}

void testApp::update() {}

void testApp::draw() {
    ofSetColor(255);
    image.draw(0, 0);
    const unsigned char* pixels = image.getPixels();

    // The square must leave at least one pixel of the picture to its right and below.
    if (mouseX >= 0 && mouseX < image.width - squareSide && mouseY >= 0 && mouseY < image.height - squareSide) {
        for (int i = mouseX; i < mouseX + squareSide; i++) {
            for (int j = mouseY; j < mouseY + squareSide; j++) {
                const unsigned char grey = pixels[i + j * image.width];
                ofFill();
                ofSetColor(255, 0, 0);
                // In 64 bits, so that no zoom overflows; the same as int
                // arithmetic wherever that would not overflow.
                const long long a = i - mouseX;
                const long long b = j - mouseY;
                const float x = static_cast<float>(image.width + a * zoom + gridGap);
                const float y = static_cast<float>(b * zoom);
                const float radius = static_cast<float>(zoom) * (static_cast<float>(grey) / -255.0f + 1.0f);
                ofCircle(x, y, radius);
            }
        }
    }

    ofNoFill();
    ofRect(static_cast<float>(mouseX), static_cast<float>(mouseY), 50.0f, 50.0f);
    ofDrawBitmapString(helpLine, 20.0f, static_cast<float>(ofGetHeight() - 20));
}

void testApp::keyPressed(int key) {
    if (key == OF_KEY_DOWN) {
        if (zoom >= 3) zoom--;
    } else if (key == OF_KEY_UP) {
        // The factor has no upper bound but the largest int.
        if (zoom < INT_MAX) zoom++;
    }
}

void testApp::keyReleased(int) {}

void testApp::mouseMoved(int, int) {}

void testApp::mouseDragged(int, int, int) {}

void testApp::mousePressed(int, int, int) {}

void testApp::mouseReleased(int, int, int) {}

void testApp::windowResized(int, int) {}

void testApp::dragEvent(ofDragInfo) {}

void testApp::gotMessage(ofMessage) {}
