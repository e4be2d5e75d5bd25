#pragma once
// Start-up, the application and window holders, and the exit handler.

#include "ofConstants.h"

class ofAppBaseWindow;
class ofBaseApp;
class ofBaseLoggerChannel;
class ofBaseRenderer;
class ofTexture;

// Opens the OpenGL window through window (not owned: it must outlive the
// program), loads the extension entry points and makes the OpenGL renderer
// current with the default style.
void ofSetupOpenGL(ofAppBaseWindow* window, int width, int height, int windowMode);

// Takes app over (the kit deletes it at process exit), settles the working
// directory and data root, registers the exit handler and the window
// callbacks, then runs setup, one update and the main loop. Does not return.
void ofRunApp(ofBaseApp* app);

// The application object, or null before ofRunApp.
ofBaseApp* ofGetAppPtr();

// The window's drawing area in pixels; follows resizes.
int ofGetWidth();
int ofGetHeight();

// Registered with atexit by ofRunApp: shuts the picture decoder down, then
// calls the application's exit.
void ofExitCallback();

// The kit's static holders are defined together, in one translation unit, so
// that they are destroyed in a fixed order at exit: the renderer first, then
// the bitmap font's texture, the log channel and window holders (which destroy
// nothing), and the application holder last.
ofPtr<ofBaseApp>& ofAppHolder();
ofBaseLoggerChannel& ofGetLoggerChannel();
void ofSetLoggerChannelHolder(ofPtr<ofBaseLoggerChannel> channel);
ofPtr<ofBaseRenderer>& ofRendererHolder();
ofPtr<ofAppBaseWindow>& ofWindowHolder();
ofTexture& ofBitmapFontTexture();
