// The dispatcher: which application callbacks each event reaches, in what
// order, what is stored, and the gate before the first frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofUtils.h"

namespace {

// Records each callback with its arguments and the pointer position that the
// application object held while the callback ran.
class RecordingApp : public ofBaseApp {
public:
    std::vector<std::string> calls;

    // The -1 stands for no button and keeps the button text out of the record.
    void mouseMoved(int x, int y) override { record("moved", x, y, -1); }
    void mouseDragged(int x, int y, int button) override { record("dragged", x, y, button); }
    void mousePressed(int x, int y, int button) override { record("pressed", x, y, button); }
    void mouseReleased(int x, int y, int button) override { record("released", x, y, button); }
    // The release without arguments is a separate callback, logged in its own form so that the
    // order of the two can be checked.
    void mouseReleased() override { calls.push_back("released() at " + position()); }
    void keyPressed(int key) override { calls.push_back("keyPressed " + std::to_string(key)); }
    void keyReleased(int key) override { calls.push_back("keyReleased " + std::to_string(key)); }
    void windowResized(int w, int h) override {
        calls.push_back("resized " + std::to_string(w) + " " + std::to_string(h));
    }
    void dragEvent(ofDragInfo info) override {
        std::string text = "drop";
        for (const std::string& file : info.files) text += " " + file;
        calls.push_back(text);
    }

private:
    // These are the base class's fields. The dispatcher stores a new position after the callback,
    // so the text after "at" is still the previous one.
    std::string position() const { return std::to_string(mouseX) + "," + std::to_string(mouseY); }
    void record(const char* what, int x, int y, int button) {
        std::string text = std::string(what) + " " + std::to_string(x) + " " + std::to_string(y);
        if (button >= 0) text += " button " + std::to_string(button);
        calls.push_back(text + " at " + position());
    }
};

// Installs a recording application in the kit's holder for one test.
class Dispatch : public testing::Test {
protected:
    void SetUp() override {
        app = new RecordingApp;
        // The holder owns the application; app is only a view of it, valid until the holder is
        // reset or given another one.
        ofAppHolder() = ofPtr<ofBaseApp>(app);
    }
    void TearDown() override { ofAppHolder().reset(); }

    std::string pointer() const { return std::to_string(app->mouseX) + "," + std::to_string(app->mouseY); }

    RecordingApp* app = nullptr;
};

// Frames are counted for the life of the process, so tests that need the
// first frame still to come run in a fresh copy of this program.
class DispatchBeforeFirstFrame : public Dispatch {
protected:
    void SetUp() override {
        // In this style the child process runs the program again from its start instead of
        // continuing from a fork, so its frame count begins at 0. It must be set before
        // EXPECT_EXIT.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Dispatch::SetUp();
    }
};

void showFirstFrame() {
    // The count outlives each test, so the gate is opened only if no earlier test in this process
    // did so. This lets tests run alone or in any order.
    if (ofGetFrameNum() == 0) ofNotifyFrameShown();
}

}  // namespace

// Each runs in a fresh copy of this program and says by its exit status
// whether the dispatcher behaved.
int pointerEventsWaitForTheFirstFrame(RecordingApp& app) {
    ofNotifyMouseMoved(10, 20);
    ofNotifyMouseButton(2, 0, 30, 40);
    ofNotifyMouseDragged(50, 60);
    ofNotifyMouseButton(2, 1, 70, 80);
    // All four events must leave no trace, neither a callback nor a stored position.
    const bool dropped = app.calls.empty() && app.mouseX == 0 && app.mouseY == 0;
    ofNotifyFrameShown();
    // The press before the frame was not remembered: drags report button 0.
    ofNotifyMouseDragged(5, 6);
    const bool dragReportsNoButton = app.calls == std::vector<std::string>{"dragged 5 6 button 0 at 0,0"};
    return dropped && dragReportsNoButton ? 0 : 1;
}

int keysAndResizesComeBeforeAnyFrame(RecordingApp& app) {
    ofNotifyKeyPressed('a');
    ofNotifyKeyReleased('a');
    ofNotifyWindowResized(300, 200);
    const std::vector<std::string> expected{"keyPressed 97", "keyReleased 97", "resized 300 200"};
    // The frame count is checked as well, to prove that the gate was still closed when the events
    // arrived.
    return app.calls == expected && ofGetFrameNum() == 0 ? 0 : 1;
}

TEST_F(DispatchBeforeFirstFrame, PointerEventsAreDroppedAndNotRememberedUntilAFrameIsShown) {
    // Exit status 0 is the only thing that comes back from the child; what it recorded is lost
    // with it.
    EXPECT_EXIT(std::exit(pointerEventsWaitForTheFirstFrame(*app)), testing::ExitedWithCode(0), "");
}

TEST_F(DispatchBeforeFirstFrame, KeysAndResizesAreDeliveredBeforeAnyFrame) {
    EXPECT_EXIT(std::exit(keysAndResizesComeBeforeAnyFrame(*app)), testing::ExitedWithCode(0), "");
}

TEST_F(Dispatch, PointerEventsCallTheApplicationFirstThenStoreThePosition) {
    showFirstFrame();
    // The steps build on one another: the position after "at" is what the step before stored. The
    // press at 30,40 is recorded at 11,21, and the drag after it runs at 30,40 with button 2.
    // Reordering steps changes what is expected.
    struct Step {
        void (*send)();
        std::vector<std::string> calls;
        const char* stored;
    };
    const Step steps[] = {
        {[] { ofNotifyMouseMoved(10, 20); }, {"moved 10 20 at 0,0"}, "10,20"},
        {[] { ofNotifyMouseDragged(11, 21); }, {"dragged 11 21 button 0 at 10,20"}, "11,21"},
        {[] { ofNotifyMouseButton(2, 0, 30, 40); }, {"pressed 30 40 button 2 at 11,21"}, "30,40"},
        {[] { ofNotifyMouseDragged(-5, 900); }, {"dragged -5 900 button 2 at 30,40"}, "-5,900"},
        {[] { ofNotifyMouseButton(2, 1, -7, 1200); },
         {"released -7 1200 button 2 at -5,900", "released() at -5,900"},
         "-7,1200"},
        {[] { ofNotifyMouseButton(0, 0, 100, 100); }, {"pressed 100 100 button 0 at -7,1200"}, "100,100"},
        {[] { ofNotifyMouseButton(0, 1, 100, 100); },
         {"released 100 100 button 0 at 100,100", "released() at 100,100"},
         "100,100"},
        {[] { ofNotifyMouseMoved(3, 4); }, {"moved 3 4 at 100,100"}, "3,4"},
    };
    for (const Step& step : steps) {
        app->calls.clear();
        step.send();
        EXPECT_EQ(app->calls, step.calls);
        EXPECT_EQ(pointer(), step.stored);
    }
}

TEST_F(Dispatch, AButtonEventOfAnotherStateCallsNothingButIsRememberedForDrags) {
    showFirstFrame();
    ofNotifyMouseMoved(1, 1);
    app->calls.clear();
    // State 0 is a press and 1 a release; 5 is neither. The pointer stays at 1,1, yet the next
    // drag reports button 1.
    ofNotifyMouseButton(1, 5, 40, 40);
    EXPECT_TRUE(app->calls.empty());
    EXPECT_EQ(pointer(), "1,1");
    ofNotifyMouseDragged(2, 2);
    EXPECT_EQ(app->calls, std::vector<std::string>{"dragged 2 2 button 1 at 1,1"});
}

TEST_F(Dispatch, KeysAndWindowEventsNeverMoveThePointer) {
    showFirstFrame();
    ofNotifyMouseMoved(33, 44);
    ofNotifyKeyPressed(OF_KEY_UP);
    ofNotifyKeyReleased(OF_KEY_UP);
    ofNotifyWindowResized(640, 480);
    // The drop carries a point of its own, 1,2, which must not become the pointer position.
    ofNotifyDragEvent(ofDragInfo{{"/a.png", "/b.png"}, ofPoint{1, 2, 0}});
    EXPECT_EQ(app->calls, (std::vector<std::string>{"moved 33 44 at 0,0", "keyPressed 357", "keyReleased 357",
                                                     "resized 640 480", "drop /a.png /b.png"}));
    EXPECT_EQ(pointer(), "33,44");
}

TEST_F(Dispatch, EscapeEndsTheProgramWithStatusZeroAfterTheApplicationHasSeenIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    class EscapeApp : public ofBaseApp {
        void keyPressed(int key) override { std::fprintf(stderr, "saw key %d\n", key); }
        void keyReleased(int) override { std::fprintf(stderr, "released\n"); }
    };
    // This replaces the fixture's recording application, so app must not be used from here on.
    ofAppHolder() = std::make_shared<EscapeApp>();
    // The child's stderr is matched from start to end: the key was seen before the exit, and no
    // release followed.
    EXPECT_EXIT(ofNotifyKeyPressed(OF_KEY_ESC), testing::ExitedWithCode(0), "^saw key 27\n$");
}

TEST_F(Dispatch, NoOtherKeyEndsTheProgram) {
    // 26 and 28 are the neighbours of Escape. 256 + 27 has the same low byte, so it would end the
    // program if the code were cut to eight bits.
    for (int key : {0, 26, 28, 127, 255, 256 + 27, OF_KEY_UP, OF_KEY_DOWN, OF_KEY_LEFT, OF_KEY_RIGHT}) {
        ofNotifyKeyPressed(key);
        ofNotifyKeyReleased(key);
    }
    ofNotifyKeyReleased(OF_KEY_ESC);
    // Ten keys pressed and released make 20 calls, and the release of Escape, which must not end
    // the program, makes 21.
    EXPECT_EQ(app->calls.size(), 21u);
}

TEST(KeyCodes, SpecialKeysAreTheirGlutCodePlus256) {
    EXPECT_EQ(OF_KEY_UP, 357);
    EXPECT_EQ(OF_KEY_DOWN, 359);
    EXPECT_EQ(OF_KEY_LEFT, 356);
    EXPECT_EQ(OF_KEY_RIGHT, 358);
    // Escape is an ordinary character, so it keeps its ASCII code without the 256.
    EXPECT_EQ(OF_KEY_ESC, 27);
}

int dataRootMovesToTheExecutablesFolder() {
    // Leaving for the root directory first makes sure that the folder compared below was reached
    // through ofSetDataPathRoot and was not simply where the test started. Status 2 tells a failed
    // chdir from a wrong result.
    if (chdir("/") != 0) return 2;
    ofSetDataPathRoot("../../../data/");
    char cwd[4096];
    const std::string executable = ofGetExecutablePath();
    // The program's file name is part of the check, so renaming the unit_tests binary means
    // changing it here too.
    const bool moved = getcwd(cwd, sizeof cwd) && executable == std::string(cwd) + "/unit_tests";
    return moved && ofToDataPath("a.gif") == "../../../data/a.gif" ? 0 : 1;
}

TEST(DataRoot, SettingItMakesTheExecutablesFolderTheWorkingDirectory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Run in a child because both the working directory and the data root belong to the whole
    // process and would otherwise stay changed for later tests.
    EXPECT_EXIT(std::exit(dataRootMovesToTheExecutablesFolder()), testing::ExitedWithCode(0), "");
}
