#include "ofAppRunner.h"

#include <cstdlib>

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofBaseRenderer.h"
#include "ofEvents.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImageLoader.h"
#include "ofLog.h"
#include "ofTexture.h"
#include "ofUtils.h"

namespace {

// Static holders, defined in this order on purpose: static objects are
// destroyed newest first, so at exit the renderer goes first, then the font
// texture, the log channel and window holders, and the application last.
// The console channel comes first of all, so it outlives everything that logs.
ofConsoleLoggerChannel consoleChannel;
ofPtr<ofBaseApp> OFSAptr;
ofPtr<ofAppBaseWindow> window;
ofPtr<ofBaseLoggerChannel> loggerChannel(&consoleChannel, noopDeleter());
ofTexture bitmapFontTexture;
ofPtr<ofBaseRenderer> renderer;

}  // namespace

ofPtr<ofBaseApp>& ofAppHolder() { return OFSAptr; }

ofBaseLoggerChannel& ofGetLoggerChannel() { return *loggerChannel; }

void ofSetLoggerChannelHolder(ofPtr<ofBaseLoggerChannel> channel) { loggerChannel = std::move(channel); }

ofPtr<ofBaseRenderer>& ofRendererHolder() { return renderer; }

ofPtr<ofAppBaseWindow>& ofWindowHolder() { return window; }

ofTexture& ofBitmapFontTexture() { return bitmapFontTexture; }

void ofSetupOpenGL(ofAppBaseWindow* windowPtr, int width, int height, int windowMode) {
    ofStartImageDecoder();
    window = ofPtr<ofAppBaseWindow>(windowPtr, noopDeleter());
    window->setupOpenGL(width, height, windowMode);
    ofLoadGLExtensions();
    ofSetTextureStore(&ofGLTextureStore());
    ofSetCurrentRenderer(ofPtr<ofBaseRenderer>(new ofGLRenderer));
}

void ofRunApp(ofBaseApp* app) {
    OFSAptr = ofPtr<ofBaseApp>(app);
    app->mouseX = 0;
    app->mouseY = 0;
    ofSetDataPathRoot("../../../data/");
    std::atexit(ofExitCallback);
    window->initializeWindow();
    ofSeedRandom();
    ofResetElapsedTimeCounter();
    window->runAppViaInfiniteLoop(app);
}

ofBaseApp* ofGetAppPtr() { return OFSAptr.get(); }

int ofGetWidth() { return window ? window->getWidth() : 0; }

int ofGetHeight() { return window ? window->getHeight() : 0; }

void ofExitCallback() {
    // Sound and movie services are never started here, so there is nothing
    // to close before the picture decoder.
    ofCloseFreeImage();
    ofNotifyExit();
}
