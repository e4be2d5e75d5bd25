/*
 * Runs the application in a GLUT window by turning GLUT's callbacks into the kit's notifications.
 * setupOpenGL has to come first, since initializeWindow attaches callbacks to the window it made,
 * and runAppViaInfiniteLoop then hands control to GLUT. From there idle_cb and display take turns:
 * an update asks for a redraw, which clears, draws and swaps. One shared WindowState carries the
 * sizes from setupOpenGL and resize_cb to the getters and the first frame.
 */
#include "ofAppGlutWindow.h"

#include <GL/freeglut.h>

#include "ofAppRunner.h"
#include "ofBaseRenderer.h"
#include "ofEvents.h"
#include "ofGraphics.h"

namespace {

// The window layer's state. GLUT's callbacks are plain functions, so it lives
// here rather than in the window object; the constructor resets it.
struct WindowState {
    int requestedWidth = 0;
    int requestedHeight = 0;
    int width = 0;
    int height = 0;
    // True from setupOpenGL until the first display, which restores the requested size once.
    bool windowModePending = false;
};

WindowState state;

}  // namespace

ofAppGlutWindow::ofAppGlutWindow() { state = WindowState{}; }

void ofAppGlutWindow::setupOpenGL(int width, int height, int windowMode) {
    // GLUT sees only the program's name, never its command line.
    static char programName[] = "magnifier";
    char* arguments[] = {programName, nullptr};
    int argumentCount = 1;
    glutInit(&argumentCount, arguments);

    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_ALPHA | GLUT_DEPTH);
    state.windowModePending = true;
    if (windowMode == 0) {
        glutInitWindowSize(width, height);
        glutCreateWindow("");
        // Read back from GLUT rather than copied from the arguments, so the getters have the
        // window's size before any resize arrives.
        state.requestedWidth = glutGet(GLUT_WINDOW_WIDTH);
        state.requestedHeight = glutGet(GLUT_WINDOW_HEIGHT);
        state.width = glutGet(GLUT_WINDOW_WIDTH);
        state.height = glutGet(GLUT_WINDOW_HEIGHT);
    }
}

void ofAppGlutWindow::initializeWindow() {
    glutMouseFunc(mouse_cb);
    glutMotionFunc(motion_cb);
    glutPassiveMotionFunc(passive_motion_cb);
    glutIdleFunc(idle_cb);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard_cb);
    glutKeyboardUpFunc(keyboard_up_cb);
    glutSpecialFunc(special_key_cb);
    glutSpecialUpFunc(special_key_up_cb);
    glutReshapeFunc(resize_cb);
}

// The parameter is not used: the application is reached through the notifications. Setup and one
// update come before the loop, so the first draw finds the state ready.
void ofAppGlutWindow::runAppViaInfiniteLoop(ofBaseApp*) {
    ofNotifySetup();
    ofNotifyUpdate();
    glutMainLoop();
}

int ofAppGlutWindow::getWidth() const { return state.width; }

int ofAppGlutWindow::getHeight() const { return state.height; }

void ofAppGlutWindow::display() {
    if (state.windowModePending) {
        // Puts back the size asked for, should the window have been resized
        // before its first frame; GLUT applies it after this frame.
        glutReshapeWindow(state.requestedWidth, state.requestedHeight);
        state.windowModePending = false;
    }
    ofViewport(0, 0, static_cast<float>(glutGet(GLUT_WINDOW_WIDTH)), static_cast<float>(glutGet(GLUT_WINDOW_HEIGHT)));
    ofClear(ofGetCurrentRenderer().getBackgroundColor());
    ofSetupScreen();
    ofNotifyDraw();
    // Must come before the swap, so that drawing the renderer has held back still lands in this
    // frame.
    ofGetCurrentRenderer().finishFrame();
    glutSwapBuffers();
    ofNotifyFrameShown();
}

void ofAppGlutWindow::idle_cb() {
    ofNotifyUpdate();
    // Without this request GLUT would not call display again, and the animation would stop.
    glutPostRedisplay();
}

void ofAppGlutWindow::resize_cb(int width, int height) {
    state.width = width;
    state.height = height;
    ofNotifyWindowResized(width, height);
}

void ofAppGlutWindow::keyboard_cb(unsigned char key, int, int) { ofNotifyKeyPressed(key); }

void ofAppGlutWindow::keyboard_up_cb(unsigned char key, int, int) { ofNotifyKeyReleased(key); }

// GLUT numbers special keys from 1, overlapping the character codes; the added bit keeps the two
// apart.
void ofAppGlutWindow::special_key_cb(int key, int, int) { ofNotifyKeyPressed(key | OF_KEY_MODIFIER); }

void ofAppGlutWindow::special_key_up_cb(int key, int, int) { ofNotifyKeyReleased(key | OF_KEY_MODIFIER); }

void ofAppGlutWindow::mouse_cb(int button, int buttonState, int x, int y) {
    ofNotifyMouseButton(button, buttonState, x, y);
}

void ofAppGlutWindow::motion_cb(int x, int y) { ofNotifyMouseDragged(x, y); }

void ofAppGlutWindow::passive_motion_cb(int x, int y) { ofNotifyMouseMoved(x, y); }

void ofAppGlutWindow::dragEvent(const std::vector<std::string>& files, int x, int y) {
    ofDragInfo info;
    info.files = files;
    // Measures y from the opposite edge: in a window 768 high, 100 becomes 668.
    info.position = ofPoint{static_cast<float>(x), static_cast<float>(ofGetHeight() - y), 0.0f};
    ofNotifyDragEvent(std::move(info));
}
