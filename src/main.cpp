/*
 * Opens a 1024x768 window, then runs a testApp in it.
 */
#include "ofMain.h"
#include "testApp.h"

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new testApp());
    return 0;
}
