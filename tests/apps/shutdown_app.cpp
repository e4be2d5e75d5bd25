// A program on the kit that notes each step of its shut-down, in order, to
// the file named by SHUTDOWN_LOG. Written with write(2) so that notes taken
// while static objects are destroyed still land.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ofGLRenderer.h"
#include "ofImageLoader.h"
#include "ofMain.h"

namespace {

int logFile = -1;

void note(const std::string& text) {
    const std::string line = text + "\n";
    [[maybe_unused]] const ssize_t written = write(logFile, line.data(), line.size());
}

class NotingRenderer : public ofGLRenderer {
public:
    ~NotingRenderer() override { note("renderer deleted"); }
};

// Passes everything to the OpenGL store and notes each texture destroyed.
class NotingTextureStore : public ofBaseTextureStore {
public:
    unsigned create(int width, int height, ofTextureFormat format) override {
        return ofGLTextureStore().create(width, height, format);
    }
    void upload(unsigned name, int width, int height, ofTextureFormat format, const unsigned char* data) override {
        ofGLTextureStore().upload(name, width, height, format, data);
    }
    void destroy(unsigned name) override {
        note("texture " + std::to_string(name) + " deleted");
        ofGLTextureStore().destroy(name);
    }
};

class ShutdownApp : public ofBaseApp {
public:
    void setup() override {
        image.loadImage("Quiravel.gif");
        image.setImageType(OF_IMAGE_GRAYSCALE);
        note("picture texture " + std::to_string(image.getTextureReference().getTextureName()));
    }
    void draw() override {
        image.draw(0, 0);
        ofDrawBitmapString("shutting down", 20, 748);
    }
    void exit() override {
        // The same picture loads no more once the decoder has been shut down.
        ofPixels probe;
        const bool decoderOpen = ofLoadImage(probe, "Quiravel.gif");
        note("exit: picture " + std::to_string(image.width) + "x" + std::to_string(image.height) + ", texture " +
             (image.getTextureReference().isAllocated() ? "allocated" : "gone") + ", decoder " +
             (decoderOpen ? "open" : "closed"));
    }
    ~ShutdownApp() override { note("application destroyed"); }

    ofImage image;
};

}  // namespace

int main() {
    const char* logPath = std::getenv("SHUTDOWN_LOG");
    if (!logPath) return 2;
    logFile = open(logPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (logFile < 0) return 2;

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    // Never destroyed, like the kit's own store: textures are released late.
    ofSetTextureStore(new NotingTextureStore);
    ofSetCurrentRenderer(ofPtr<ofBaseRenderer>(new NotingRenderer));
    ofRunApp(new ShutdownApp);
    return 0;
}
