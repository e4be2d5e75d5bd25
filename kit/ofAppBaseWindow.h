#pragma once
// The window the kit runs an application in.

class ofBaseApp;

class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() = default;

    // Creates the OpenGL window; called once, by ofSetupOpenGL.
    virtual void setupOpenGL(int width, int height, int windowMode) = 0;
    // Registers the window system's callbacks; called once, by ofRunApp.
    virtual void initializeWindow() = 0;
    // Runs setup, one update, then the main loop, which does not return.
    virtual void runAppViaInfiniteLoop(ofBaseApp* app) = 0;

    // The drawing area's size as last reported by the window system.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
};
