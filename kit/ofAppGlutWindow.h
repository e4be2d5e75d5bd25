#pragma once
// The window on GLUT: the only part of the kit that talks to freeglut. It
// translates GLUT's callbacks into the kit's notifications and runs the frame.

#include <string>
#include <vector>

#include "ofAppBaseWindow.h"

class ofAppGlutWindow : public ofAppBaseWindow {
public:
    ofAppGlutWindow();

    void setupOpenGL(int width, int height, int windowMode) override;
    void initializeWindow() override;
    void runAppViaInfiniteLoop(ofBaseApp* app) override;

    int getWidth() const override;
    int getHeight() const override;

    // Files dropped on the window at (x, y), in window coordinates. The window
    // system here reports no drops; the kit's drop route starts here.
    static void dragEvent(const std::vector<std::string>& files, int x, int y);

private:
    static void display();
    static void idle_cb();
    static void resize_cb(int width, int height);
    static void keyboard_cb(unsigned char key, int x, int y);
    static void keyboard_up_cb(unsigned char key, int x, int y);
    static void special_key_cb(int key, int x, int y);
    static void special_key_up_cb(int key, int x, int y);
    static void mouse_cb(int button, int state, int x, int y);
    static void motion_cb(int x, int y);
    static void passive_motion_cb(int x, int y);
};
