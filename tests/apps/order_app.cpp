// A program on the kit, started like the magnifier, that notes the name of
// every application callback the kit makes, one a line, to the file named by
// ORDER_LOG. Each note is written at once, so the file is complete however the
// program ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ofMain.h"

namespace {

int logFile = -1;

void note(const std::string& name) {
    const std::string line = name + "\n";
    [[maybe_unused]] const ssize_t written = write(logFile, line.data(), line.size());
}

class OrderApp : public ofBaseApp {
public:
    void setup() override { note("setup"); }
    void update() override { note("update"); }
    void draw() override { note("draw"); }
    void exit() override { note("exit"); }
    void windowResized(int, int) override { note("windowResized"); }
    void keyPressed(int) override { note("keyPressed"); }
    void keyReleased(int) override { note("keyReleased"); }
    void mouseMoved(int, int) override { note("mouseMoved"); }
    void mouseDragged(int, int, int) override { note("mouseDragged"); }
    void mousePressed(int, int, int) override { note("mousePressed"); }
    void mouseReleased(int, int, int) override { note("mouseReleased"); }
    void dragEvent(ofDragInfo) override { note("dragEvent"); }
    void gotMessage(ofMessage) override { note("gotMessage"); }
};

}  // namespace

int main() {
    const char* logPath = std::getenv("ORDER_LOG");
    if (!logPath) return 2;
    logFile = open(logPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (logFile < 0) return 2;

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new OrderApp);
    return 0;
}
