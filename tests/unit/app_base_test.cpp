// The base classes' default bodies: the audio forwarding through each base,
// and that the defaults touch nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofBaseApp.h"

namespace {

// One recorded callback: which override ran and the exact arguments it got, in order of arrival.
struct AudioCall {
    std::string name;
    // Kept and compared as an address; the recorders never read through it.
    float* buffer;
    int bufferSize;
    int channels;
};

// Overrides only the last step of each chain. The audioIn and audioOut forms keep their base
// bodies, so an entry in calls made through one of them proves that those bodies forwarded.
class AudioRecordingApp : public ofBaseApp {
public:
    std::vector<AudioCall> calls;
    void audioReceived(float* buffer, int size, int channels) override {
        calls.push_back({"audioReceived", buffer, size, channels});
    }
    void audioRequested(float* buffer, int size, int channels) override {
        calls.push_back({"audioRequested", buffer, size, channels});
    }
};

// An application that takes over a middle step of the forwarding.
class MiddleStepApp : public ofBaseApp {
public:
    std::vector<AudioCall> calls;
    // Records without passing on, so the chain ends here. Declaring this overload hides the base's
    // other audioIn forms by name; the using declarations below bring them back.
    void audioIn(float* buffer, int size, int channels) override { calls.push_back({"audioIn", buffer, size, channels}); }
    void audioOut(float* buffer, int size, int channels) override {
        calls.push_back({"audioOut", buffer, size, channels});
    }
    using ofBaseApp::audioIn;
    using ofBaseApp::audioOut;
};

// At namespace scope, so the captureless lambdas below can name it. Eight floats do for announced
// sizes such as 256 because only the address is checked.
float samples[8];

struct ForwardingCase {
    const char* description;
    // A plain function pointer: a lambda stored here must not capture.
    void (*call)(ofBaseApp& app);
    const char* reaches;
};

// The casts pick the base whose five-argument form is entered. The last two arguments vary,
// including -1 and a value too large for 32 bits, and must not affect what arrives.
const ForwardingCase forwardingCases[] = {
    {"five-argument audioIn through ofBaseApp",
     [](ofBaseApp& app) { app.audioIn(samples, 256, 2, 7, 123456789012ULL); }, "audioReceived"},
    {"five-argument audioIn through ofBaseSoundInput",
     [](ofBaseApp& app) { static_cast<ofBaseSoundInput&>(app).audioIn(samples, 256, 2, 7, 1ULL); }, "audioReceived"},
    {"three-argument audioIn", [](ofBaseApp& app) { app.audioIn(samples, 256, 2); }, "audioReceived"},
    {"five-argument audioOut through ofBaseApp", [](ofBaseApp& app) { app.audioOut(samples, 256, 2, 7, 42ULL); },
     "audioRequested"},
    {"five-argument audioOut through ofBaseSoundOutput",
     [](ofBaseApp& app) { static_cast<ofBaseSoundOutput&>(app).audioOut(samples, 256, 2, -1, 0ULL); },
     "audioRequested"},
    {"three-argument audioOut", [](ofBaseApp& app) { app.audioOut(samples, 256, 2); }, "audioRequested"},
};

}  // namespace

TEST(AudioForwarding, EveryFormReachesTheLastStepWithItsFirstThreeArguments) {
    for (const ForwardingCase& c : forwardingCases) {
        SCOPED_TRACE(c.description);
        AudioRecordingApp app;
        c.call(app);
        // Exactly one entry rules out a lost call and a doubled one. It must be an ASSERT, because
        // the lines below index calls[0].
        ASSERT_EQ(app.calls.size(), 1u);
        EXPECT_EQ(app.calls[0].name, c.reaches);
        EXPECT_EQ(app.calls[0].buffer, samples);
        EXPECT_EQ(app.calls[0].bufferSize, 256);
        EXPECT_EQ(app.calls[0].channels, 2);
    }
}

TEST(AudioForwarding, FiveArgumentFormsCallTheThreeArgumentFormsVirtually) {
    MiddleStepApp app;
    static_cast<ofBaseSoundInput&>(app).audioIn(samples, 64, 1, 3, 9ULL);
    // Every recorded argument differs from the input call's (samples + 1, 32, 4 against samples,
    // 64, 1), so a mix-up between the two directions would show.
    static_cast<ofBaseSoundOutput&>(app).audioOut(samples + 1, 32, 4, 3, 9ULL);
    ASSERT_EQ(app.calls.size(), 2u);
    EXPECT_EQ(app.calls[0].name, "audioIn");
    EXPECT_EQ(app.calls[0].buffer, samples);
    EXPECT_EQ(app.calls[0].bufferSize, 64);
    EXPECT_EQ(app.calls[0].channels, 1);
    EXPECT_EQ(app.calls[1].name, "audioOut");
    EXPECT_EQ(app.calls[1].buffer, samples + 1);
    EXPECT_EQ(app.calls[1].bufferSize, 32);
    EXPECT_EQ(app.calls[1].channels, 4);
}

TEST(BaseApp, StartsWithThePointerAtTheOriginAndItsDefaultsChangeNothing) {
    ofBaseApp app;
    EXPECT_EQ(app.mouseX, 0);
    EXPECT_EQ(app.mouseY, 0);
    // Neither zero nor any coordinate passed below, so a default body that reset the pointer or
    // stored its arguments, such as (1, 2), would be caught at the end.
    app.mouseX = 12;
    app.mouseY = -3;
    app.setup();
    app.update();
    app.draw();
    app.exit();
    app.windowResized(10, 10);
    app.keyPressed(357);
    app.keyReleased(357);
    app.mouseMoved(1, 2);
    app.mouseDragged(1, 2, 0);
    app.mousePressed(1, 2, 0);
    app.mouseReleased();
    app.mouseReleased(1, 2, 0);
    app.dragEvent(ofDragInfo{});
    app.gotMessage(ofMessage{});
    app.audioIn(samples, 8, 1, 0, 0ULL);
    app.audioOut(samples, 8, 1, 0, 0ULL);
    EXPECT_EQ(app.mouseX, 12);
    EXPECT_EQ(app.mouseY, -3);
}
