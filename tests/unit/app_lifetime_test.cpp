// The application object's life: what construction leaves, and that deleting
// it through any of its bases releases its picture exactly once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordingTextureStore.h"
#include "testApp.h"

namespace {

// A testApp holding a 60x60 grey picture, as set-up leaves one.
testApp* appWithPicture() {
    // The caller owns the result and must delete it. A RecordingTextureStore has to exist before
    // this call for the create and upload to be recorded in it.
    auto* app = new testApp;
    ofPixels& pixels = app->image.getPixelsRef();
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // pointer cannot do.
    EXPECT_TRUE(pixels.allocate(60, 60, 1));
    app->image.getTextureReference().allocate(60, 60, OF_TEXTURE_LUMINANCE);
    app->image.update();
    return app;
}

struct DeleteCase {
    const char* through;
    // Takes ownership: the pointer is dangling once this returns.
    std::function<void(testApp*)> destroy;
};

// Deleting through a base type is defined only if that base has a virtual destructor, so each base
// gets its own case. In the last, the holder takes the pointer and releases it when the lambda
// ends.
const DeleteCase deleteCases[] = {
    {"ofBaseApp", [](testApp* app) { delete static_cast<ofBaseApp*>(app); }},
    {"ofBaseSoundInput", [](testApp* app) { delete static_cast<ofBaseSoundInput*>(app); }},
    {"ofBaseSoundOutput", [](testApp* app) { delete static_cast<ofBaseSoundOutput*>(app); }},
    {"the kit's holder", [](testApp* app) { ofPtr<ofBaseApp> holder(app); }},
};

}  // namespace

TEST(ApplicationObject, ConstructionLeavesThePointerAtTheOriginAndAnEmptyPicture) {
    // Declared before the application so that it outlives it and also sees its destruction.
    RecordingTextureStore store;
    testApp app;
    EXPECT_EQ(app.mouseX, 0);
    EXPECT_EQ(app.mouseY, 0);
    EXPECT_EQ(app.image.width, 0);
    EXPECT_EQ(app.image.height, 0);
    EXPECT_EQ(app.image.type, OF_IMAGE_UNDEFINED);
    EXPECT_EQ(app.image.getPixels(), nullptr);
    EXPECT_FALSE(app.image.getTextureReference().isAllocated());
    EXPECT_TRUE(store.calls().empty());
}

TEST(ApplicationObject, DeletingItThroughAnyBaseReleasesThePictureOnce) {
    for (const DeleteCase& c : deleteCases) {
        SCOPED_TRACE(c.through);
        RecordingTextureStore store;
        testApp* app = appWithPicture();
        // Read now, since the texture is gone after destroy; the expected calls are built from it
        // rather than from a fixed number.
        const std::string name = std::to_string(app->image.getTextureReference().getTextureName());
        // Without a live texture here, the empty check after destroy would prove nothing.
        ASSERT_EQ(store.live().size(), 1u);
        // The pixel buffer's single release is watched by the sanitizer build.
        c.destroy(app);
        EXPECT_TRUE(store.live().empty());
        // The whole list is compared in order, so a second release would fail as a fourth entry.
        // For name 5 it is "create 5 60x60 luminance", "upload 5", "destroy 5".
        EXPECT_EQ(store.calls(), (std::vector<std::string>{"create " + name + " 60x60 luminance", "upload " + name,
                                                            "destroy " + name}));
    }
}

TEST(ApplicationObject, TheKitsDefaultCallbacksLeaveEveryFieldAsItWas) {
    RecordingTextureStore store;
    testApp* app = appWithPicture();
    app->zoom = 8;
    app->mouseX = 7;
    app->mouseY = 9;
    // Comparing this address later shows whether a callback replaced the pixel buffer.
    const unsigned char* pixels = app->image.getPixels();
    // Calls go through the base type, so overloads that testApp may hide stay reachable while
    // virtual dispatch still picks its overrides.
    ofBaseApp& base = *app;
    float samples[4] = {};
    base.exit();
    base.mouseReleased();
    base.audioIn(samples, 4, 1, 0, 0ULL);
    base.audioIn(samples, 4, 1);
    base.audioReceived(samples, 4, 1);
    base.audioOut(samples, 4, 1, 0, 0ULL);
    base.audioOut(samples, 4, 1);
    base.audioRequested(samples, 4, 1);
    base.update();
    base.windowResized(10, 10);
    base.dragEvent(ofDragInfo{});
    base.gotMessage(ofMessage{});
    EXPECT_EQ(app->zoom, 8);
    EXPECT_EQ(app->mouseX, 7);
    EXPECT_EQ(app->mouseY, 9);
    EXPECT_EQ(app->image.getPixels(), pixels);
    EXPECT_EQ(app->image.width, 60);
    delete app;
}
