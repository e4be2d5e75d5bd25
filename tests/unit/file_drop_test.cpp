// Files dropped on the window: the drop routine's ofDragInfo, and that a drop
// changes nothing of the application's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "testApp.h"

namespace {

// Calls the window's static drop routine directly, with no real window, and checks what reaches
// the application. A stub window supplies only a size, which the routine needs to measure y from
// the bottom, and an app subclass records each ofDragInfo it is given. The fixture puts both into
// the global holders before a test and empties them afterwards, because the routine is passed
// neither. The last test calls the application's own callbacks without any holder.
class WindowOfHeight : public ofAppBaseWindow {
public:
    explicit WindowOfHeight(int height) : height(height) {}
    void setupOpenGL(int, int, int) override {}
    void initializeWindow() override {}
    void runAppViaInfiniteLoop(ofBaseApp*) override {}
    int getWidth() const override { return 1024; }
    int getHeight() const override { return height; }

private:
    int height;
};

class DropRecordingApp : public testApp {
public:
    std::vector<ofDragInfo> drops;
    void dragEvent(ofDragInfo info) override { drops.push_back(info); }
};

class FileDrop : public testing::Test {
protected:
    void SetUp() override {
        ofWindowHolder() = std::make_shared<WindowOfHeight>(768);
        app = new DropRecordingApp;
        app->zoom = 8;
        app->mouseX = 12;
        app->mouseY = 34;
        ofAppHolder() = ofPtr<ofBaseApp>(app);
    }
    void TearDown() override {
        ofAppHolder().reset();
        ofWindowHolder().reset();
    }
    // Not owning: the pointer in ofAppHolder owns the app, so this one is valid only until
    // TearDown resets the holder.
    DropRecordingApp* app = nullptr;
};

}  // namespace

TEST_F(FileDrop, GivesAllPathsInOrderAndThePositionWithYFromTheBottom) {
    const std::vector<std::string> files{"/home/user/b.png", "/tmp/a picture.gif", "relative.jpg"};
    // In a window 768 high, y becomes 768 - 700 = 68.
    ofAppGlutWindow::dragEvent(files, 100, 700);
    ASSERT_EQ(app->drops.size(), 1u);
    EXPECT_EQ(app->drops[0].files, files);
    EXPECT_EQ(app->drops[0].position.x, 100.0f);
    EXPECT_EQ(app->drops[0].position.y, 68.0f);
    EXPECT_EQ(app->drops[0].position.z, 0.0f);
}

TEST_F(FileDrop, ChangesNeitherThePointerNorTheZoomNorThePicture) {
    // Both coordinates lie outside the window and must arrive unclamped: y is 768 - 900 = -132.
    ofAppGlutWindow::dragEvent({"/tmp/other.gif"}, -5, 900);
    ASSERT_EQ(app->drops.size(), 1u);
    EXPECT_EQ(app->drops[0].position.x, -5.0f);
    EXPECT_EQ(app->drops[0].position.y, -132.0f);
    EXPECT_EQ(app->mouseX, 12);
    EXPECT_EQ(app->mouseY, 34);
    EXPECT_EQ(app->zoom, 8);
    EXPECT_EQ(app->image.width, 0);
}

TEST(TestAppDrop, TheApplicationsOwnDropCallbackIsEmpty) {
    testApp app;
    app.zoom = 8;
    app.dragEvent(ofDragInfo{{"/tmp/x.gif"}, ofPoint{1, 2, 0}});
    app.gotMessage(ofMessage{"hello"});
    app.windowResized(10, 10);
    EXPECT_EQ(app.zoom, 8);
    EXPECT_EQ(app.image.width, 0);
    EXPECT_EQ(app.mouseX, 0);
}
