// Decoding pictures into the pixel store: how each kind of picture becomes
// 1, 3 or 4 bytes per pixel, rows top first, red before blue.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "ofImage.h"
#include "ofImageLoader.h"

using namespace image_fixtures;

namespace {

// Widens the bytes to int so that a failed comparison prints numbers instead of characters, and so
// that expected values can be written as plain integer lists. The length is compared along with
// the values, so stray row padding would fail a test too.
std::vector<int> bytesOf(const ofPixels& pixels) {
    return std::vector<int>(pixels.getPixels(), pixels.getPixels() + pixels.size());
}

// The buffer a picture file loads into, or an empty one.
ofPixels loaded(const std::string& file) {
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void. After a failed load the caller goes on with whatever the buffer holds.
    ofPixels pixels;
    EXPECT_TRUE(ofLoadImage(pixels, file)) << file;
    return pixels;
}

// The grey buffer that loading then setImageType(OF_IMAGE_GRAYSCALE) leaves.
ofPixels loadedAsGrey(const std::string& file) {
    // Goes through ofImage instead of ofLoadImage because the change to grey is a separate step of
    // the image, made after the file has been decoded in its own number of channels.
    ofImage image;
    EXPECT_TRUE(image.loadImage(file)) << file;
    image.setImageType(OF_IMAGE_GRAYSCALE);
    return image.getPixelsRef();
}

const Rgb black{0, 0, 0};
const Rgb white{255, 255, 255};

}  // namespace

TEST(ImageLoading, RowsAreStoredTopFirstAndPacked) {
    TempFolder folder;
    // 300 x 200: white top right, mid grey bottom left, black elsewhere.
    const Picture picture(colourPicture(300, 200, [](int x, int y) {
        if (x == 299 && y == 0) return white;
        if (x == 0 && y == 199) return Rgb{128, 128, 128};
        return black;
    }));
    const ofPixels grey = loadedAsGrey(folder.save(picture, FIF_PNG, "rows.png"));
    ASSERT_EQ(grey.size(), 60000u);
    EXPECT_EQ(grey.getWidth(), 300);
    EXPECT_EQ(grey.getHeight(), 200);
    // With one byte per pixel, (x, y) is at y * 300 + x: the white pixel at 299 and the grey one
    // at 199 * 300 = 59700. Were the rows stored bottom first, grey would be at 0 and white at
    // 59999, which is why those two corners are checked for black.
    EXPECT_EQ(grey.getPixels()[299], 255);
    EXPECT_EQ(grey.getPixels()[59700], 128);
    EXPECT_EQ(grey.getPixels()[0], 0);
    EXPECT_EQ(grey.getPixels()[59999], 0);
}

TEST(ImageLoading, ColourIsStoredRedGreenBlueAlpha) {
    TempFolder folder;
    const Picture rgb(colourPicture(2, 1, [](int x, int) { return x == 0 ? Rgb{10, 20, 30} : Rgb{40, 50, 60}; }));
    const ofPixels colour = loaded(folder.save(rgb, FIF_PNG, "rgb.png"));
    EXPECT_EQ(colour.getNumChannels(), 3);
    // Two pixels of three bytes make six bytes, although FreeImage pads its own rows to a multiple
    // of four, here eight. The exact list shows that the padding is dropped as well as that red
    // comes first.
    EXPECT_EQ(bytesOf(colour), (std::vector<int>{10, 20, 30, 40, 50, 60}));

    const Picture rgba(FreeImage_Allocate(1, 1, 32));
    // FreeImage's channel order in memory depends on the platform, so the samples are set through
    // its FI_RGBA_ offsets. Four different values make any swap of channels show in the result.
    BYTE* pixel = FreeImage_GetBits(rgba.get());
    pixel[FI_RGBA_RED] = 1;
    pixel[FI_RGBA_GREEN] = 2;
    pixel[FI_RGBA_BLUE] = 3;
    pixel[FI_RGBA_ALPHA] = 4;
    const ofPixels withAlpha = loaded(folder.save(rgba, FIF_PNG, "rgba.png"));
    EXPECT_EQ(withAlpha.getNumChannels(), 4);
    EXPECT_EQ(bytesOf(withAlpha), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ImageLoading, IdentityGreyRampKeepsItsIndicesAsGreyLevels) {
    TempFolder folder;
    // FreeImage gives a new 8-bit picture the identity ramp.
    const Picture picture(palettePicture(3, 1, 8, {}, [](int x, int) { return BYTE(x == 0 ? 13 : x == 1 ? 0 : 255); }));
    const std::string file = folder.save(picture, FIF_GIF, "ramp.gif");
    const ofPixels pixels = loaded(file);
    EXPECT_EQ(pixels.getNumChannels(), 1);
    EXPECT_EQ(bytesOf(pixels), (std::vector<int>{13, 0, 255}));
    // A picture that is already grey must pass setImageType unchanged. Were it sent through the
    // colour conversion, 13 would come out as 12, as the next test shows.
    EXPECT_EQ(bytesOf(loadedAsGrey(file)), (std::vector<int>{13, 0, 255}));
}

TEST(ImageLoading, TheSameGreyInAColourPaletteGoesThroughTheConversion) {
    TempFolder folder;
    // The first entry is not grey, so the whole picture is loaded as colour, the grey pixel
    // included.
    const Picture picture(palettePicture(2, 1, 8, {{200, 30, 40}, {13, 13, 13}}, [](int x, int) { return BYTE(x); }));
    const std::string file = folder.save(picture, FIF_GIF, "colours.gif");
    const ofPixels pixels = loaded(file);
    EXPECT_EQ(pixels.getNumChannels(), 3);
    EXPECT_EQ(bytesOf(pixels), (std::vector<int>{200, 30, 40, 13, 13, 13}));
    // The values fit weights of 0.2126, 0.7152 and 0.0722 for red, green and blue with the
    // fraction dropped: 42.52 + 21.456 + 2.888 = 66.864 gives 66. The grey pixel loses one level
    // on this path, from 13 to 12.
    EXPECT_EQ(bytesOf(loadedAsGrey(file)), (std::vector<int>{66, 12}));
}

TEST(ImageLoading, EveryEntryOfAFullColourPaletteGivesItsColourInPlace) {
    TempFolder folder;
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; ++i) {
        // Red alone identifies the entry, while green and blue run differently, so that a wrong
        // index and a swapped channel both give a wrong colour.
        palette.push_back(Rgb{BYTE(i), BYTE(255 - i), BYTE((i * 37) % 256)});
    }
    // Rows of unlike lengths and contents, so that a row or index out of
    // place shows.
    const auto indexAt = [](int x, int y) { return BYTE((x * 7 + y * 31) % 256); };
    // A width of 37 makes neither the 37 index bytes nor the 111 colour bytes of a row a multiple
    // of four, so a mistake with padded rows would shift the pixels that follow.
    const Picture picture(palettePicture(37, 19, 8, palette, indexAt));
    const ofPixels pixels = loaded(folder.save(picture, FIF_GIF, "palette.gif"));
    ASSERT_EQ(pixels.getNumChannels(), 3);
    std::vector<int> expected;
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 37; ++x) {
            // For example (1, 1) has index 7 + 31 = 38, whose colour is 38, 217 and 1406 % 256 =
            // 126. These are expected from byte (37 + 1) * 3 = 114 on.
            const Rgb& colour = palette[indexAt(x, y)];
            expected.insert(expected.end(), {colour.r, colour.g, colour.b});
        }
    }
    EXPECT_EQ(bytesOf(pixels), expected);
}

TEST(ImageLoading, ReversedGreyRampReadsAsTrueGreyLevels) {
    TempFolder folder;
    const Picture picture(palettePicture(3, 1, 8, reversedGreyRamp(), [](int x, int) { return BYTE(x == 0 ? 0 : x == 1 ? 13 : 255); }));
    const std::string file = folder.save(picture, FIF_GIF, "reversed.gif");
    const ofPixels pixels = loaded(file);
    EXPECT_EQ(pixels.getNumChannels(), 1);
    // The grey level comes from the palette and not from the index: index 0 gives 255, 13 gives
    // 242 and 255 gives 0. The palette holds nothing but greys, so one channel is enough even
    // though it is not the identity ramp.
    EXPECT_EQ(bytesOf(pixels), (std::vector<int>{255, 242, 0}));
}

TEST(ImageLoading, BlackAndWhiteOneBitPictureGivesZeroAndFull) {
    TempFolder folder;
    // Nine pixels at one bit each run one bit into a second byte, so the step from one packed byte
    // to the next is covered too.
    const Picture picture(palettePicture(9, 1, 1, {black, white}, [](int x, int) { return BYTE(x % 2); }));
    const std::string file = folder.save(picture, FIF_GIF, "bw.gif");
    const ofPixels pixels = loaded(file);
    // Even a palette of just black and white loads as three channels here. The single channel
    // comes from setImageType, which must take white to exactly 255.
    EXPECT_EQ(pixels.getNumChannels(), 3);
    EXPECT_EQ(bytesOf(loadedAsGrey(file)), (std::vector<int>{0, 255, 0, 255, 0, 255, 0, 255, 0}));
}

TEST(ImageLoading, FourBitPictureIsExpandedThroughItsPalette) {
    TempFolder folder;
    // The indices run 2, 1, 0, so the colours come out in reverse palette order and cannot be
    // mistaken for the palette itself. With three pixels at four bits, the last one fills only
    // half a byte.
    const Picture picture(palettePicture(3, 1, 4, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, [](int x, int) { return BYTE(2 - x); }));
    EXPECT_EQ(bytesOf(loaded(folder.save(picture, FIF_BMP, "sixteen.bmp"))),
              (std::vector<int>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
}

TEST(ImageLoading, TransparentIndexGivesAlphaThenThePaletteColoursGrey) {
    TempFolder folder;
    const Picture picture(palettePicture(3, 1, 8, {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}}, [](int x, int) { return BYTE(x); }));
    FreeImage_SetTransparentIndex(picture.get(), 2);
    const std::string file = folder.save(picture, FIF_GIF, "transparent.gif");

    const ofPixels pixels = loaded(file);
    EXPECT_EQ(pixels.getNumChannels(), 4);
    // The pixel with the transparent index gets alpha 0 but keeps its green, and the other two get
    // alpha 255.
    EXPECT_EQ(bytesOf(pixels), (std::vector<int>{255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 0}));

    const ofPixels grey = loadedAsGrey(file);
    EXPECT_EQ(grey.getNumChannels(), 1);
    // Alpha plays no part in the grey: the fully transparent green pixel still becomes 182, the
    // same as an opaque one would.
    EXPECT_EQ(bytesOf(grey), (std::vector<int>{54, 18, 182}));
}

TEST(ImageLoading, AnimatedGifGivesItsFirstImageAtThatImagesOwnSize) {
    TempFolder folder;
    const std::string file = folder.path("animated.gif");
    FIMULTIBITMAP* animation = FreeImage_OpenMultiBitmap(FIF_GIF, file.c_str(), TRUE, FALSE);
    ASSERT_NE(animation, nullptr);
    const Picture first(palettePicture(4, 2, 8, {}, [](int x, int y) { return BYTE(10 * x + y); }));
    // A logical screen larger than the first image.
    WORD screenSize[] = {12, 9};
    const char* keys[] = {"LogicalWidth", "LogicalHeight"};
    for (int i = 0; i < 2; ++i) {
        FITAG* tag = FreeImage_CreateTag();
        // Type, count and length go in before the value, because FreeImage checks them against
        // each other and copies the value by them. One FIDT_SHORT takes two bytes, the size of a
        // WORD.
        FreeImage_SetTagKey(tag, keys[i]);
        FreeImage_SetTagType(tag, FIDT_SHORT);
        FreeImage_SetTagCount(tag, 1);
        FreeImage_SetTagLength(tag, 2);
        FreeImage_SetTagValue(tag, &screenSize[i]);
        FreeImage_SetMetadata(FIMD_ANIMATION, first.get(), keys[i], tag);
        // The picture's metadata holds its own copy of the tag, so this one must be deleted here
        // or it would leak.
        FreeImage_DeleteTag(tag);
    }
    const Picture second(palettePicture(12, 9, 8, {}, [](int, int) { return BYTE(200); }));
    FreeImage_AppendPage(animation, first.get());
    FreeImage_AppendPage(animation, second.get());
    // The file is written on closing, so nothing can be read from it before this succeeds.
    ASSERT_TRUE(FreeImage_CloseMultiBitmap(animation));

    // The file's logical screen, bytes 6 to 9, is the larger size.
    std::ifstream in(file, std::ios::binary);
    unsigned char header[10] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // Both numbers are stored low byte first. This checks the set-up: if the logical screen were
    // not larger than the 4 x 2 first image, the size checks below could not tell the two apart.
    ASSERT_EQ(header[6] | header[7] << 8, 12);
    ASSERT_EQ(header[8] | header[9] << 8, 9);

    const ofPixels pixels = loaded(file);
    EXPECT_EQ(pixels.getWidth(), 4);
    EXPECT_EQ(pixels.getHeight(), 2);
    // Each value is 10 * x + y, so 31 is the pixel at (3, 1). The second image is 200 throughout,
    // and none of it may appear.
    EXPECT_EQ(bytesOf(pixels), (std::vector<int>{0, 10, 20, 30, 1, 11, 21, 31}));
}

TEST(ImageLoading, ChoosesTheFormatByContentBeforeTheName) {
    TempFolder folder;
    const Picture picture(colourPicture(3, 2, [](int x, int y) { return Rgb{BYTE(40 * x), BYTE(100 * y), 77}; }));
    // PNG content under a .gif name: a choice by the name would hand the file to the wrong
    // decoder.
    const ofPixels png = loaded(folder.save(picture, FIF_PNG, "png.gif"));
    EXPECT_EQ(bytesOf(png), (std::vector<int>{0, 0, 77, 40, 0, 77, 80, 0, 77, 0, 100, 77, 40, 100, 77, 80, 100, 77}));

    // JPEG is lossy: only its size and layout are exact.
    const ofPixels jpeg = loaded(folder.save(picture, FIF_JPEG, "jpeg.gif", JPEG_QUALITYSUPERB));
    EXPECT_EQ(jpeg.getWidth(), 3);
    EXPECT_EQ(jpeg.getHeight(), 2);
    EXPECT_EQ(jpeg.getNumChannels(), 3);
}

TEST(ImageLoading, FallsBackOnTheExtensionWhenTheContentSaysNothing) {
    TempFolder folder;
    // WBMP files have no signature that their first bytes could show.
    const Picture picture(palettePicture(3, 2, 1, {black, white}, [](int x, int y) { return BYTE(x == y); }));
    const std::string file = folder.save(picture, FIF_WBMP, "picture.wbmp");
    // Makes sure that the content really gives no format; otherwise the load could succeed without
    // ever trying the extension.
    ASSERT_EQ(FreeImage_GetFileType(file.c_str(), 0), FIF_UNKNOWN);
    EXPECT_EQ(bytesOf(loadedAsGrey(file)), (std::vector<int>{255, 0, 0, 0, 255, 0}));
}

struct FailureCase {
    const char* name;
    // A C string, so a file written from it ends before the first zero byte: the GIF case holds
    // the signature and one byte after it.
    const char* content;  // null: no file at all
};

const FailureCase failureCases[] = {
    {"Quiravel.gif", nullptr},
    {"Quiravel.gif", "not a picture\n"},
    {"Quiravel.gif", "GIF89a\x10\x00\x10\x00"},  // cut off after its first bytes
    {"notes.txt", "not a picture\n"},           // neither content nor name gives a format
};

TEST(ImageLoading, FailsLeavingTheBufferAsItWas) {
    TempFolder folder;
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(std::string(c.name) + (c.content ? " holding text" : " missing"));
        // Several cases share a name, so a file left by an earlier one must go first. Removing a
        // file that is not there is no error.
        std::filesystem::remove(folder.path(c.name));
        if (c.content != nullptr) folder.write(c.name, c.content);
        ofPixels pixels;
        // Two known bytes stand for a picture loaded earlier. A failed load must change neither
        // the size nor the values, so a caller can keep using its old picture.
        ASSERT_TRUE(pixels.allocate(2, 1, 1));
        pixels.getPixels()[0] = 7;
        pixels.getPixels()[1] = 9;
        EXPECT_FALSE(ofLoadImage(pixels, folder.path(c.name)));
        EXPECT_EQ(pixels.getWidth(), 2);
        EXPECT_EQ(bytesOf(pixels), (std::vector<int>{7, 9}));
    }
}

TEST(ImageLoading, TheDecoderAndItsLibrariesPrintNothing) {
    TempFolder folder;
    // libtiff writes warnings of its own on the first TIFF it reads.
    const Picture tiff(FreeImage_AllocateT(FIT_FLOAT, 2, 2));
    // The files are made before the capture starts, so that anything printed while saving does not
    // count against loading.
    const std::string tiffFile = folder.save(tiff, FIF_TIFF, "float.tif");
    const std::string missing = folder.path("missing.gif");
    const std::string text = folder.write("text.gif", "not a picture\n");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ofPixels pixels;
    // The results are kept and checked only after the capture has ended, as a failure message
    // printed in between would land in the captured text. ofLoadImage is silent even when it
    // fails; the error line seen by users comes from ofImage::loadImage.
    const bool tiffLoaded = ofLoadImage(pixels, tiffFile);
    const bool missingLoaded = ofLoadImage(pixels, missing);
    const bool textLoaded = ofLoadImage(pixels, text);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tiffLoaded);
    EXPECT_FALSE(missingLoaded);
    EXPECT_FALSE(textLoaded);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

namespace {

// Fills a picture of samples of type Sample, channels per pixel, row by row
// from the bottom; values are given top row first, red first.
template <typename Sample>
FIBITMAP* samplePicture(FREE_IMAGE_TYPE type, int width, int height, int channels, const std::vector<Sample>& values) {
    FIBITMAP* bitmap = FreeImage_AllocateT(type, width, height);
    for (int y = 0; y < height; ++y) {
        // Copies one row at a time because FreeImage pads its rows and stores them bottom first,
        // while values is packed. Row y starts at y * width * channels: in the 1 x 2 picture of
        // three channels below, row 1 starts at values[3]. The list must hold width * height *
        // channels samples, or the copy reads past its end.
        std::memcpy(rowFromTop(bitmap, y), &values[static_cast<size_t>(y * width * channels)],
                    sizeof(Sample) * static_cast<size_t>(width * channels));
    }
    return bitmap;
}

struct DeepCase {
    const char* name;
    // Makes the bitmap only when its case runs; the caller then owns it.
    std::function<FIBITMAP*()> make;
    FREE_IMAGE_FORMAT format;
    const char* file;
    std::vector<int> expected;
};

}  // namespace

// Pictures of more than 8 bits per channel keep their high byte; floating
// point samples run from 0 (black) to 1 (white) and are clamped; integer
// samples of no fixed range are stretched over 0 to 255.
TEST(ImageLoading, DeepAndPackedPicturesBecomeEightBitsPerChannel) {
    // The 16-bit samples are cut, not rounded: 0x00ff gives 0. Floating point is rounded: 0.5 *
    // 255 = 127.5 gives 128 and 0.25 gives 64. It is not stretched, or the doubles 0.25 and 1.0
    // would give 0 and 255. The signed samples are stretched from their own lowest to their own
    // highest, -100 to 100, so 0 falls at 127.5 and is stored as 127.
    const std::vector<DeepCase> cases = {
        {"16-bit grey",
         [] { return samplePicture<WORD>(FIT_UINT16, 3, 1, 1, {0x0000, 0x80ff, 0xffff}); },
         FIF_PNG, "grey16.png", {0, 128, 255}},
        {"16-bit colour",
         [] { return samplePicture<WORD>(FIT_RGB16, 1, 2, 3, {0x1234, 0x5678, 0x9abc, 0xff00, 0x00ff, 0x8000}); },
         FIF_PNG, "rgb16.png", {0x12, 0x56, 0x9a, 0xff, 0x00, 0x80}},
        {"16-bit colour with alpha",
         [] { return samplePicture<WORD>(FIT_RGBA16, 1, 1, 4, {0x1234, 0x5678, 0x9abc, 0xdef0}); },
         FIF_PNG, "rgba16.png", {0x12, 0x56, 0x9a, 0xde}},
        {"float grey",
         [] { return samplePicture<float>(FIT_FLOAT, 5, 1, 1, {0.0f, 0.5f, 1.0f, 2.0f, -1.0f}); },
         FIF_TIFF, "float.tif", {0, 128, 255, 255, 0}},
        {"double grey",
         [] { return samplePicture<double>(FIT_DOUBLE, 2, 1, 1, {0.25, 1.0}); },
         FIF_TIFF, "double.tif", {64, 255}},
        {"float colour",
         [] { return samplePicture<float>(FIT_RGBF, 2, 1, 3, {1.0f, 0.5f, 0.0f, 0.2f, 3.0f, -2.0f}); },
         FIF_TIFF, "rgbf.tif", {255, 128, 0, 51, 255, 0}},
        {"float colour with alpha",
         [] { return samplePicture<float>(FIT_RGBAF, 1, 1, 4, {0.0f, 1.0f, 0.5f, 0.25f}); },
         FIF_TIFF, "rgbaf.tif", {0, 255, 128, 64}},
        {"16-bit signed grey",
         [] { return samplePicture<short>(FIT_INT16, 3, 1, 1, {-100, 0, 100}); },
         FIF_TIFF, "int16.tif", {0, 127, 255}},
        {"packed 5-6-5 colour",
         [] {
             FIBITMAP* bitmap = FreeImage_Allocate(2, 1, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK);
             WORD* pixel = reinterpret_cast<WORD*>(FreeImage_GetBits(bitmap));
             pixel[0] = 0xf800;  // full red
             // Sets all six green and all five blue bits. Full fields must reach 255, where a
             // plain shift of five bits would stop at 248.
             pixel[1] = 0x07ff;  // full green and blue
             return bitmap;
         },
         FIF_BMP, "packed.bmp", {255, 0, 0, 0, 255, 255}},
    };
    TempFolder folder;
    for (const DeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Picture takes over the bitmap and frees it at the end of each round.
        const Picture picture(c.make());
        EXPECT_EQ(bytesOf(loaded(folder.save(picture, c.format, c.file))), c.expected);
    }
}

// The child ends through std::exit, which still runs exit handlers and static destructors, so a
// second release during shut-down could crash it and spoil the exit code. Code 0 also needs the
// first load to succeed and the one after ofCloseFreeImage to fail, so a decoder that never worked
// does not pass.
TEST(ImageDecoderShutDown, NothingDecodesAfterItAndTheLibrarysOwnShutDownFreesNothingTwice) {
    TempFolder folder;
    const Picture picture(colourPicture(2, 2, [](int, int) { return Rgb{1, 2, 3}; }));
    const std::string file = folder.save(picture, FIF_PNG, "picture.png");
    // In a child process: the decoder stays down for the rest of a process.
    EXPECT_EXIT(
        {
            ofPixels pixels;
            const bool before = ofLoadImage(pixels, file);
            ofCloseFreeImage();
            const bool after = ofLoadImage(pixels, file);
            std::exit(before && !after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
