#pragma once

#include "ofMain.h"

// The line of help written at the bottom of every frame.
inline constexpr char helpLine[] = "Press up or down keys to change zoom";

class testApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;

    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void windowResized(int w, int h) override;
    void dragEvent(ofDragInfo dragInfo) override;
    void gotMessage(ofMessage msg) override;

    ofImage image;
    // The enlargement factor: the disc grid's pitch and a black disc's radius.
    // Set by setup, never below 2 after it.
    int zoom;
};
