/*
 * Passes window events on to the current application, looked up afresh for each event; with none
 * set, its callback is skipped. Pointer handlers share two values: the count of shown frames,
 * which gates them, and the last button, which drags report.
 */
#include "ofEvents.h"

#include <cstdlib>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMessages.h"

namespace {

int frameCount = 0;
int lastButton = 0;

// Stores the pointer position once the application has seen the event.
void storePointer(ofBaseApp& app, int x, int y) {
    // Called after the callbacks, so these still hold the previous position there: moving from 10
    // to 15, mouseMoved gets 15 while mouseX is 10.
    app.mouseX = x;
    app.mouseY = y;
}

}  // namespace

void ofNotifySetup() {
    if (ofBaseApp* app = ofGetAppPtr()) app->setup();
}

void ofNotifyUpdate() {
    // Runs before the application's update, and even without an application.
    ofGetCurrentRenderer().update();
    if (ofBaseApp* app = ofGetAppPtr()) app->update();
}

void ofNotifyDraw() {
    if (ofBaseApp* app = ofGetAppPtr()) app->draw();
}

void ofNotifyFrameShown() { ++frameCount; }

int ofGetFrameNum() { return frameCount; }

void ofNotifyKeyPressed(int key) {
    if (ofBaseApp* app = ofGetAppPtr()) app->keyPressed(key);
    if (key == OF_KEY_ESC) ofExitApp();
}

void ofNotifyKeyReleased(int key) {
    if (ofBaseApp* app = ofGetAppPtr()) app->keyReleased(key);
}

void ofNotifyMouseMoved(int x, int y) {
    ofBaseApp* app = ofGetAppPtr();
    if (frameCount <= 0 || !app) return;
    app->mouseMoved(x, y);
    storePointer(*app, x, y);
}

void ofNotifyMouseDragged(int x, int y) {
    ofBaseApp* app = ofGetAppPtr();
    if (frameCount <= 0 || !app) return;
    app->mouseDragged(x, y, lastButton);
    storePointer(*app, x, y);
}

void ofNotifyMouseButton(int button, int state, int x, int y) {
    ofBaseApp* app = ofGetAppPtr();
    // A dropped press also leaves lastButton unchanged, so drags after it still report 0.
    if (frameCount <= 0 || !app) return;
    if (state == 0) {
        app->mousePressed(x, y, button);
        storePointer(*app, x, y);
    } else if (state == 1) {
        app->mouseReleased(x, y, button);
        app->mouseReleased();
        storePointer(*app, x, y);
    }
    // Reached for releases and unhandled states too: after button 2 is released, a drag reports 2.
    lastButton = button;
}

void ofNotifyWindowResized(int width, int height) {
    if (ofBaseApp* app = ofGetAppPtr()) app->windowResized(width, height);
}

void ofNotifyDragEvent(ofDragInfo info) {
    if (ofBaseApp* app = ofGetAppPtr()) app->dragEvent(std::move(info));
}

void ofNotifyExit() {
    if (ofBaseApp* app = ofGetAppPtr()) app->exit();
}

void ofExitApp() {
    ofLog(OF_LOG_VERBOSE, ofMessages::appTerminating);
    // Static objects are destroyed, but locals of the callers are not.
    std::exit(0);
}
