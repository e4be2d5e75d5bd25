// Texture names: created on each allocation, shared by copies, destroyed
// exactly once when their last holder lets go; uploads carry the buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "RecordingTextureStore.h"
#include "image_fixtures.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofTexture.h"

using namespace image_fixtures;
using Calls = std::vector<std::string>;

namespace {

// Follows texture names from creation to destruction by comparing the calls a recording store
// logged with an expected list. Tests that use a store declare it before their textures and
// images, which are therefore destroyed first, while the store can still log it. Names count up
// from 1 in each new store, so the expected lists can spell them out. The picture tests save a
// small file in a temporary folder, load it through ofImage, and check the logged calls, the
// uploaded bytes or the recorded draw.
ofPixels bufferOf(int width, int height, int channels) {
    ofPixels pixels;
    EXPECT_TRUE(pixels.allocate(width, height, channels));
    // Bytes run 1, 4, 7 and so on modulo 256, up to 52 for a 3 x 2 RGB buffer, so a shifted or
    // blank upload would not compare equal.
    for (size_t i = 0; i < pixels.size(); ++i) pixels.getPixels()[i] = static_cast<unsigned char>(i * 3 + 1);
    return pixels;
}

std::vector<unsigned char> bytesOf(const ofPixels& pixels) {
    return std::vector<unsigned char>(pixels.getPixels(), pixels.getPixels() + pixels.size());
}

}  // namespace

TEST(Texture, AllocatingAgainReleasesTheOldNameFirst) {
    RecordingTextureStore store;
    {
        // The inner scope ends the texture's life before the check, so that the destructor's
        // "destroy 2" is in the list.
        ofTexture texture;
        texture.allocate(4, 3, OF_TEXTURE_RGB);
        texture.allocate(2, 2, OF_TEXTURE_LUMINANCE);
        EXPECT_TRUE(texture.isAllocated());
        EXPECT_EQ(texture.getTextureName(), 2u);
    }
    // The order matters: "destroy 1" comes before "create 2", so the old and new textures never
    // exist side by side.
    EXPECT_EQ(store.calls(), (Calls{"create 1 4x3 rgb", "destroy 1", "create 2 2x2 luminance", "destroy 2"}));
}

TEST(Texture, CopiesShareTheNameAndTheLastHolderDestroysIt) {
    RecordingTextureStore store;
    // Held by pointer so that the first holder can be destroyed in mid-test while the copies live
    // on.
    auto original = std::make_unique<ofTexture>();
    original->allocate(1, 1, OF_TEXTURE_RGBA);
    ofTexture copied(*original);
    ofTexture assigned;
    assigned.allocate(1, 1, OF_TEXTURE_LUMINANCE);
    // Name 2 had no other holder, so it is destroyed at once; taking over name 1 adds no create
    // call.
    assigned = copied;
    EXPECT_EQ(copied.getTextureName(), 1u);
    EXPECT_EQ(assigned.getTextureName(), 1u);
    EXPECT_EQ(store.calls(), (Calls{"create 1 1x1 rgba", "create 2 1x1 luminance", "destroy 2"}));

    original.reset();
    copied.clear();
    const ofTexture& same = assigned;
    // By now this is the last holder of name 1. A self-assignment that let go before taking hold
    // would destroy the texture.
    assigned = same;
    EXPECT_EQ(store.live().count(1), 1u);
    assigned.clear();
    EXPECT_EQ(store.live().count(1), 0u);
    EXPECT_EQ(store.calls().back(), "destroy 1");
    assigned.clear();
    // Still four calls: two creates, "destroy 2" and "destroy 1". The second clear has no name
    // left to destroy.
    EXPECT_EQ(store.calls().size(), 4u);
}

TEST(Texture, ClearingAnUnallocatedTextureDoesNothing) {
    RecordingTextureStore store;
    ofTexture texture;
    texture.clear();
    EXPECT_TRUE(store.calls().empty());
    EXPECT_FALSE(texture.isAllocated());
}

TEST(Texture, UploadCarriesTheBuffersBytesOnlyWhenItFits) {
    RecordingTextureStore store;
    ofTexture texture;
    texture.allocate(3, 2, OF_TEXTURE_RGB);
    const ofPixels pixels = bufferOf(3, 2, 3);
    texture.loadData(pixels);
    EXPECT_EQ(store.live().at(1).texels, bytesOf(pixels));

    // 2 x 3 x 3 is 18 bytes, just like the texture's 3 x 2 x 3, so comparing byte counts alone
    // would let this one through. The next buffer has the right size but a fourth channel, and the
    // last has no bytes at all.
    texture.loadData(bufferOf(2, 3, 3));
    texture.loadData(bufferOf(3, 2, 4));
    texture.loadData(ofPixels());
    EXPECT_EQ(store.calls(), (Calls{"create 1 3x2 rgb", "upload 1"}));
}

TEST(Texture, WithoutAStoreCallsDoNothing) {
    ofSetTextureStore(nullptr);
    ofTexture texture;
    texture.allocate(2, 2, OF_TEXTURE_RGB);
    // Allocation is tracked apart from the name: without a store the texture counts as allocated
    // while its name stays 0.
    EXPECT_TRUE(texture.isAllocated());
    EXPECT_EQ(texture.getTextureName(), 0u);
    texture.loadData(bufferOf(2, 2, 3));
    texture.clear();
    EXPECT_FALSE(texture.isAllocated());
}

TEST(Texture, FormatFollowsTheBytesPerPixel) {
    EXPECT_EQ(ofTextureFormatForChannels(1), OF_TEXTURE_LUMINANCE);
    EXPECT_EQ(ofTextureFormatForChannels(3), OF_TEXTURE_RGB);
    EXPECT_EQ(ofTextureFormatForChannels(4), OF_TEXTURE_RGBA);
    // Counts without a format of their own, such as 2 and 0, fall back to luminance.
    EXPECT_EQ(ofTextureFormatForChannels(2), OF_TEXTURE_LUMINANCE);
    EXPECT_EQ(ofTextureFormatForChannels(0), OF_TEXTURE_LUMINANCE);
}

TEST(Texture, DrawsAtNaturalSizeThroughTheRenderer) {
    RecordingTextureStore store;
    auto renderer = std::make_shared<RecordingRenderer>();
    ofSetCurrentRenderer(renderer);
    ofTexture texture;
    texture.allocate(30, 20, OF_TEXTURE_LUMINANCE);
    texture.draw(5, 7);
    ofTexture empty;
    // Allocated but without area, while the next texture was never allocated; neither may reach
    // the renderer, which leaves one recorded draw.
    empty.allocate(0, 0, OF_TEXTURE_LUMINANCE);
    empty.draw(1, 1);
    ofTexture unallocated;
    unallocated.draw(1, 1);

    const std::vector<DrawCall> draws = renderer->callsOf(DrawCall::Texture);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].textureName, 1u);
    EXPECT_EQ(draws[0].x, 5);
    EXPECT_EQ(draws[0].y, 7);
    EXPECT_EQ(draws[0].width, 30);
    EXPECT_EQ(draws[0].height, 20);
}

// One saved picture: its file name, its depth, and the first store call that loading it must
// cause.
struct FormatCase {
    const char* name;
    int bitsPerPixel;
    const char* created;
};

const FormatCase formatCases[] = {
    {"grey.png", 8, "create 1 5x2 luminance"},
    {"rgb.png", 24, "create 1 5x2 rgb"},
    {"rgba.png", 32, "create 1 5x2 rgba"},
};

TEST(ImageTexture, LoadingAllocatesTheTextureByBytesPerPixelAndUploadsTheBuffer) {
    TempFolder folder;
    for (const FormatCase& c : formatCases) {
        SCOPED_TRACE(c.name);
        RecordingTextureStore store;
        const Picture picture(FreeImage_Allocate(5, 2, c.bitsPerPixel));
        BYTE* bits = FreeImage_GetBits(picture.get());
        // Fills whole rows by pitch, padding included: 5 pixels at 24 bits take 15 bytes in a
        // pitch of 16.
        for (unsigned i = 0; i < FreeImage_GetPitch(picture.get()) * 2; ++i) bits[i] = static_cast<BYTE>(i * 11);
        ofImage image;
        ASSERT_TRUE(image.loadImage(folder.save(picture, FIF_PNG, c.name)));
        EXPECT_EQ(store.calls(), (Calls{c.created, "upload 1"}));
        EXPECT_EQ(store.live().at(1).texels, bytesOf(image.getPixelsRef()));
    }
}

TEST(ImageTexture, GreyConversionMakesANewLuminanceTexture) {
    RecordingTextureStore store;
    TempFolder folder;
    const Picture picture(colourPicture(3, 2, [](int x, int y) { return Rgb{BYTE(90 * x), BYTE(100 * y), 40}; }));
    ofImage image;
    ASSERT_TRUE(image.loadImage(folder.save(picture, FIF_PNG, "colour.png")));
    image.setImageType(OF_IMAGE_GRAYSCALE);
    // Going from 3 bytes per pixel to 1 changes the format, so texture 1 is replaced by a new one
    // rather than uploaded to again.
    EXPECT_EQ(store.calls(), (Calls{"create 1 3x2 rgb", "upload 1", "destroy 1", "create 2 3x2 luminance", "upload 2"}));
    EXPECT_EQ(store.live().at(2).texels, bytesOf(image.getPixelsRef()));
}

TEST(ImageTexture, AnAlreadyGreyPictureKeepsItsTexture) {
    RecordingTextureStore store;
    TempFolder folder;
    const Picture picture(palettePicture(3, 2, 8, {}, [](int x, int y) { return BYTE(x + 10 * y); }));
    ofImage image;
    ASSERT_TRUE(image.loadImage(folder.save(picture, FIF_GIF, "grey.gif")));
    image.setImageType(OF_IMAGE_GRAYSCALE);
    // The format already fits, so no name is created or destroyed, but setting the type still
    // uploads the buffer a second time.
    EXPECT_EQ(store.calls(), (Calls{"create 1 3x2 luminance", "upload 1", "upload 1"}));
}

TEST(ImageTexture, ACopyHasItsOwnTextureHoldingTheSameBytes) {
    RecordingTextureStore store;
    TempFolder folder;
    const Picture picture(colourPicture(2, 2, [](int x, int y) { return Rgb{BYTE(x), BYTE(y), 9}; }));
    auto original = std::make_unique<ofImage>();
    ASSERT_TRUE(original->loadImage(folder.save(picture, FIF_PNG, "colour.png")));
    ofImage copied(*original);
    ofImage assigned;
    assigned = *original;
    EXPECT_NE(copied.getPixels(), original->getPixels());
    EXPECT_EQ(copied.width, 2);
    EXPECT_EQ(copied.bpp, 24);
    // Unlike copies of ofTexture, which share one name, the three images hold three separate
    // textures.
    EXPECT_EQ(store.live().size(), 3u);
    // Looks the name up through the copy, so the test does not depend on which number each copy
    // received.
    EXPECT_EQ(store.live().at(copied.getTextureReference().getTextureName()).texels, bytesOf(original->getPixelsRef()));
    EXPECT_EQ(store.live().at(assigned.getTextureReference().getTextureName()).texels, bytesOf(original->getPixelsRef()));

    original.reset();
    // Only the original's texture goes; the two belonging to the copies stay live.
    EXPECT_EQ(store.calls().back(), "destroy 1");
    EXPECT_EQ(store.live().size(), 2u);
}

TEST(ImageTexture, DestroyingOrClearingThePictureDestroysItsTextureOnce) {
    RecordingTextureStore store;
    TempFolder folder;
    const Picture picture(colourPicture(2, 1, [](int, int) { return Rgb{1, 2, 3}; }));
    const std::string file = folder.save(picture, FIF_PNG, "colour.png");
    {
        // Scoped so that the destructor runs before the check. Only "destroy 2" may follow, since
        // name 1 already went during the grey conversion.
        ofImage image;
        ASSERT_TRUE(image.loadImage(file));
        image.setImageType(OF_IMAGE_GRAYSCALE);
    }
    EXPECT_EQ(store.calls(), (Calls{"create 1 2x1 rgb", "upload 1", "destroy 1", "create 2 2x1 luminance", "upload 2",
                                    "destroy 2"}));

    ofImage cleared;
    ASSERT_TRUE(cleared.loadImage(file));
    cleared.clear();
    // The same store keeps counting: names 1 and 2 were used above, so this image's texture is 3.
    EXPECT_EQ(store.calls().back(), "destroy 3");
    EXPECT_TRUE(store.live().empty());
    EXPECT_FALSE(cleared.getPixelsRef().isAllocated());
    EXPECT_EQ(cleared.width, 0);
    EXPECT_EQ(cleared.type, OF_IMAGE_UNDEFINED);
}

TEST(ImageTexture, DrawsThePictureAtNaturalSize) {
    RecordingTextureStore store;
    auto renderer = std::make_shared<RecordingRenderer>();
    ofSetCurrentRenderer(renderer);
    TempFolder folder;
    const Picture picture(colourPicture(7, 4, [](int, int) { return Rgb{1, 2, 3}; }));
    ofImage image;
    ASSERT_TRUE(image.loadImage(folder.save(picture, FIF_PNG, "colour.png")));
    image.draw(0, 0);
    ASSERT_EQ(renderer->callsOf(DrawCall::Texture).size(), 1u);
    const DrawCall draw = renderer->callsOf(DrawCall::Texture)[0];
    EXPECT_EQ(draw.textureName, 1u);
    // The 7 x 4 picture is not square, so swapped width and height would be noticed.
    EXPECT_EQ(draw.width, 7);
    EXPECT_EQ(draw.height, 4);
}
