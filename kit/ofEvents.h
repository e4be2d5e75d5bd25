#pragma once
// The one place that calls into the application. It enforces the ordering
// rules: pointer events are dropped until the first frame has been shown, and
// Escape ends the program after the application has seen the key.

#include "ofTypes.h"

class ofBaseApp;

void ofNotifySetup();
void ofNotifyUpdate();
void ofNotifyDraw();

// Counts a frame as shown; the window calls it after each buffer swap.
void ofNotifyFrameShown();
// Frames shown so far: 0 during the first frame.
int ofGetFrameNum();

void ofNotifyKeyPressed(int key);
void ofNotifyKeyReleased(int key);

// Pointer events, in window pixels. A button event's state is 0 for a press
// and 1 for a release; its button is remembered for later drags (0 before any).
void ofNotifyMouseMoved(int x, int y);
void ofNotifyMouseDragged(int x, int y);
void ofNotifyMouseButton(int button, int state, int x, int y);

void ofNotifyWindowResized(int width, int height);
void ofNotifyDragEvent(ofDragInfo info);
void ofNotifyExit();

// Ends the program with status 0.
[[noreturn]] void ofExitApp();
