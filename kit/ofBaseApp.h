#pragma once
// The application's base classes. The kit calls an application only through
// these virtual operations, and keeps the pointer position in mouseX, mouseY.

#include "ofTypes.h"

class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
    // Forwards to the three-argument form.
    virtual void audioIn(float* input, int bufferSize, int nChannels, int deviceID, unsigned long long tickCount);
    // Forwards to audioReceived.
    virtual void audioIn(float* input, int bufferSize, int nChannels);
    virtual void audioReceived(float*, int, int) {}
};

class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() = default;
    // Forwards to the three-argument form.
    virtual void audioOut(float* output, int bufferSize, int nChannels, int deviceID, unsigned long long tickCount);
    // Forwards to audioRequested.
    virtual void audioOut(float* output, int bufferSize, int nChannels);
    virtual void audioRequested(float*, int, int) {}
};

class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ~ofBaseApp() override = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int, int) {}

    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}

    virtual void mouseMoved(int, int) {}
    virtual void mouseDragged(int, int, int) {}
    virtual void mousePressed(int, int, int) {}
    // Called right after the three-argument form, on every release.
    virtual void mouseReleased() {}
    virtual void mouseReleased(int, int, int) {}

    virtual void dragEvent(ofDragInfo) {}
    virtual void gotMessage(ofMessage) {}

    // The pointer position in window pixels, written only by the kit.
    int mouseX = 0;
    int mouseY = 0;
};
