// An empty window of the kind the magnifier opens: the kit's 1024 x 768 GLUT
// window running frames that draw nothing. The benchmark's yardstick for
// start-up time and memory.

#include "ofMain.h"

namespace {

class EmptyApp : public ofBaseApp {};

}  // namespace

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new EmptyApp());
    return 0;
}
