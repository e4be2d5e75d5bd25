// What loading leaves in a picture when it succeeds and when it fails, as the
// program sees it: names resolved against the data folder, one error line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "RecordingTextureStore.h"
#include "image_fixtures.h"
#include "ofImage.h"
#include "ofMessages.h"

using namespace image_fixtures;

namespace {

// Makes a folder three levels below the temporary folder the working
// directory for the fixture's life, so that "../../../data/" is its data/.
class InDataLayout : public testing::Test {
protected:
    void SetUp() override {
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        // Kept before the directory changes, since TearDown has no other way back.
        previousDirectory = previous;
        std::filesystem::create_directories(folder.path("apps/app/bin"));
        std::filesystem::create_directories(folder.path("data"));
        ASSERT_EQ(chdir(folder.path("apps/app/bin").c_str()), 0);
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time folder goes away.
    void TearDown() override { ASSERT_EQ(chdir(previousDirectory.c_str()), 0); }

    TempFolder folder;
    std::string previousDirectory;
    // GoogleTest builds a new fixture for each test, so no calls recorded here carry over from one
    // test to the next.
    RecordingTextureStore store;
};

struct FailureCase {
    const char* what;
    const char* content;  // null: no file
};

const FailureCase failureCases[] = {
    {"missing", nullptr},
    {"not a picture", "This is a text file, not a picture.\n"},
    {"empty", ""},
};

}  // namespace

TEST_F(InDataLayout, LoadsTheNameFromTheDataFolder) {
    const Picture picture(colourPicture(4, 3, [](int, int) { return Rgb{255, 0, 0}; }));
    // Saved under data/ but loaded by its bare name from apps/app/bin, so the load works only if
    // the name is resolved against the data folder. The content is PNG despite the .gif name.
    folder.save(picture, FIF_PNG, "data/Quiravel.gif");
    ofImage image;
    LogCapture log;
    EXPECT_TRUE(image.loadImage("Quiravel.gif"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 3);
    // Counts bits for the whole pixel: three channels of eight.
    EXPECT_EQ(image.bpp, 24);
    EXPECT_EQ(image.type, OF_IMAGE_COLOR);
}

TEST_F(InDataLayout, AFailedLoadLogsOneLineAndLeavesAnEmptyGreyPicture) {
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.path("data/Quiravel.gif"));
        if (c.content != nullptr) folder.write("data/Quiravel.gif", c.content);
        // The store outlives a single round, and setImageType below creates a texture in each, so
        // calls are compared with the count at the start of the round and not with zero.
        const size_t callsBefore = store.calls().size();
        ofImage image;
        LogCapture log;
        EXPECT_FALSE(image.loadImage("Quiravel.gif"));
        // Fatal, because the next check reads the first line and there must be one.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], (LoggedLine{OF_LOG_ERROR, ofMessages::logModule, std::string(ofMessages::imageLoadFailed) + "Quiravel.gif"}));
        EXPECT_EQ(store.calls().size(), callsBefore) << "no texture after a failed load";
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.bpp, 0);
        EXPECT_EQ(image.type, OF_IMAGE_UNDEFINED);
        EXPECT_EQ(image.getPixels(), nullptr);

        // Programs may convert without looking at the result of the load. The picture then becomes
        // a valid grey one of size 0 x 0, with a non-null pixel pointer and an allocated texture,
        // and no second error line is logged.
        image.setImageType(OF_IMAGE_GRAYSCALE);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.bpp, 8);
        EXPECT_EQ(image.type, OF_IMAGE_GRAYSCALE);
        EXPECT_NE(image.getPixels(), nullptr);
        EXPECT_TRUE(image.getPixelsRef().isAllocated());
        const ofTexture& texture = image.getTextureReference();
        EXPECT_TRUE(texture.isAllocated());
        EXPECT_EQ(texture.getWidth(), 0);
        EXPECT_EQ(texture.getHeight(), 0);
        // Fatal as well: at() below throws if the texture is not live.
        ASSERT_EQ(store.live().count(texture.getTextureName()), 1u);
        EXPECT_EQ(store.live().at(texture.getTextureName()).format, OF_TEXTURE_LUMINANCE);
    }
}

TEST_F(InDataLayout, TheErrorNamesTheFileAsPassedNotAsResolved) {
    ofImage image;
    LogCapture log;
    // Neither the folder sub nor the file exists. The message must repeat the argument without the
    // path to the data folder in front.
    EXPECT_FALSE(image.loadImage("sub/other.png"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, std::string(ofMessages::imageLoadFailed) + "sub/other.png");
}

TEST_F(InDataLayout, TheErrorLineIsTheOnlyOutput) {
    // No LogCapture here, so the line takes its normal way to standard error and its full printed
    // form can be checked.
    ofImage image;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    image.loadImage("Quiravel.gif");
    image.setImageType(OF_IMAGE_GRAYSCALE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(ofMessages::logModule) + ": OF_LOG_ERROR: " + ofMessages::imageLoadFailed + "Quiravel.gif\n");
}

TEST_F(InDataLayout, ASuccessfulLoadPrintsNothing) {
    // The indices alternate between 0 and 1 like a chessboard, while only entry 0 is given a
    // colour here.
    const Picture picture(palettePicture(8, 8, 8, {{10, 200, 30}}, [](int x, int y) { return BYTE((x + y) % 2); }));
    folder.save(picture, FIF_GIF, "data/Quiravel.gif");
    ofImage image;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    image.loadImage("Quiravel.gif");
    // The conversion is inside the capture too, so both steps have to stay silent.
    image.setImageType(OF_IMAGE_GRAYSCALE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image.width, 8);
    // Eight bits per pixel shows that the change to grey took place.
    EXPECT_EQ(image.bpp, 8);
}
