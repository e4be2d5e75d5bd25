// Turning a picture into grey levels: BT.709 luma in single precision,
// (R x 0.2126 + G x 0.7152) + B x 0.0722, cut to its integer part.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "image_fixtures.h"
#include "ofImage.h"

using namespace image_fixtures;

namespace {

// Each step rounded to single precision explicitly. Every product and sum
// here is exact in double, so each cast is the one rounding that single
// precision arithmetic makes, whatever the compiler does with floats.
int expectedGrey(int r, int g, int b) {
    // The weight is the float 0.2126f widened, not the double 0.2126, which is a different number.
    // An 8-bit value times a 24-bit significand needs at most 32 bits, so the double product is
    // exact.
    const float red = static_cast<float>(static_cast<double>(r) * static_cast<double>(0.2126f));
    const float green = static_cast<float>(static_cast<double>(g) * static_cast<double>(0.7152f));
    const float blue = static_cast<float>(static_cast<double>(b) * static_cast<double>(0.0722f));
    // Red and green are added first, then blue; another order could round differently and move a
    // sum across a whole number.
    const float redAndGreen = static_cast<float>(static_cast<double>(red) + static_cast<double>(green));
    const float sum = static_cast<float>(static_cast<double>(redAndGreen) + static_cast<double>(blue));
    return static_cast<int>(sum);
}

// The greys v for which the single-precision sum falls just below v.
const std::set<int> greysOneBelow = {13,  26,  31,  47,  52,  57,  62,  91,  94,  101, 104, 111,
                                     114, 124, 182, 185, 188, 202, 208, 222, 228, 243, 248};

// An image whose buffer holds the given colours, channels bytes each, as one row.
void fill(ofImage& image, int channels, const std::vector<int>& values) {
    // The number of values must be a multiple of channels, since the copy below writes all of them
    // into a row of this width. Each is narrowed to a byte, so it must lie in 0 to 255.
    const int width = static_cast<int>(values.size()) / channels;
    ASSERT_TRUE(image.getPixelsRef().allocate(width, 1, channels));
    std::copy(values.begin(), values.end(), image.getPixelsRef().getPixels());
    // The pixels were written straight into the buffer; update brings the image's own fields into
    // line with it before a conversion.
    image.update();
}

std::vector<int> greyOf(int channels, const std::vector<int>& values) {
    ofImage image;
    fill(image, channels, values);
    image.setImageType(OF_IMAGE_GRAYSCALE);
    EXPECT_EQ(image.getPixelsRef().getNumChannels(), 1);
    return std::vector<int>(image.getPixels(), image.getPixels() + image.getPixelsRef().size());
}

struct ColourCase {
    int r, g, b;
    int grey;
};

// Pure red gives 255 x 0.2126 = 54.213, so 54; green gives 182.376, so 182; blue gives 18.411, so
// 18. These add up to 254, but white is 255 because the cut comes after the sum.
const ColourCase colourCases[] = {
    {255, 0, 0, 54}, {0, 255, 0, 182}, {0, 0, 255, 18}, {255, 255, 255, 255}, {128, 128, 128, 128}, {0, 0, 0, 0},
    {3, 0, 0, 0},  // 0.6378: cut, not rounded
    {13, 13, 13, 12},
};

}  // namespace

TEST(GreyConversion, KnownColours) {
    for (const ColourCase& c : colourCases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(greyOf(3, {c.r, c.g, c.b}), std::vector<int>{c.grey});
        // Checks the test's own rule against the table, since the run over every colour relies on
        // it.
        EXPECT_EQ(expectedGrey(c.r, c.g, c.b), c.grey);
    }
}

TEST(GreyConversion, GreysKeepTheirLevelButTwentyThreeFallOneBelow) {
    std::vector<int> values;
    for (int v = 0; v < 256; ++v) values.insert(values.end(), {v, v, v});
    const std::vector<int> grey = greyOf(3, values);
    ASSERT_EQ(grey.size(), 256u);
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const int expected = greysOneBelow.count(v) != 0 ? v - 1 : v;
        EXPECT_EQ(grey[static_cast<size_t>(v)], expected);
        EXPECT_EQ(expectedGrey(v, v, v), expected);
    }
}

TEST(GreyConversion, AGreyPictureFileGivesTheSameLevels) {
    TempFolder folder;
    const Picture picture(colourPicture(256, 1, [](int x, int) { return Rgb{BYTE(x), BYTE(x), BYTE(x)}; }));
    ofImage image;
    ASSERT_TRUE(image.loadImage(folder.save(picture, FIF_PNG, "greys.png")));
    // With 24 bits the conversion has levels to compute; a one-channel buffer would be left as it
    // is and show none of the 23 drops.
    ASSERT_EQ(image.bpp, 24);
    image.setImageType(OF_IMAGE_GRAYSCALE);
    ASSERT_EQ(image.width, 256);
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(image.getPixels()[v], greysOneBelow.count(v) != 0 ? v - 1 : v);
    }
}

// Every colour there is, against the independent computation above; a fused
// multiply-add or double-precision arithmetic anywhere would show.
TEST(GreyConversion, EveryColourMatchesTheSinglePrecisionRule) {
    ofImage image;
    ofPixels& pixels = image.getPixelsRef();
    // 4096 x 4096 is 2^24, one pixel for each 24-bit colour, so a pixel's index is its colour:
    // 0x0AC81E holds 10, 200, 30.
    ASSERT_TRUE(pixels.allocate(4096, 4096, 3));
    unsigned char* out = pixels.getPixels();
    for (int colour = 0; colour < (1 << 24); ++colour, out += 3) {
        out[0] = static_cast<unsigned char>(colour >> 16);
        out[1] = static_cast<unsigned char>(colour >> 8);
        out[2] = static_cast<unsigned char>(colour);
    }
    image.update();
    image.setImageType(OF_IMAGE_GRAYSCALE);
    // Fetched only now: the conversion goes from three bytes a pixel to one, so a pointer taken
    // before it must not be relied on.
    const unsigned char* grey = image.getPixels();
    int mismatches = 0;
    for (int colour = 0; colour < (1 << 24); ++colour) {
        const int r = colour >> 16, g = (colour >> 8) & 255, b = colour & 255;
        // The count rises only on a mismatch, and only the first five are reported, so a broken
        // rule does not print millions of lines.
        if (grey[colour] != expectedGrey(r, g, b) && ++mismatches <= 5) {
            ADD_FAILURE() << "(" << r << "," << g << "," << b << ") gave " << int(grey[colour]) << ", expected "
                          << expectedGrey(r, g, b);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GreyConversion, AlphaPlaysNoPart) {
    // 2.126 + 143.04 + 2.166 = 147.332, so 147 whatever the fourth byte holds. The last pixel is
    // pure red with alpha 0 and still gives 54.
    EXPECT_EQ(greyOf(4, {10, 200, 30, 0, 10, 200, 30, 128, 10, 200, 30, 255, 255, 0, 0, 0}),
              (std::vector<int>{147, 147, 147, 54}));
}

TEST(GreyConversion, AGreyBufferIsLeftAsItIs) {
    ofImage image;
    fill(image, 1, {13, 26, 200});
    const unsigned char* before = image.getPixels();
    image.setImageType(OF_IMAGE_GRAYSCALE);
    // The same address shows that the buffer was not replaced. A second conversion would show in
    // the values below: 13 would become 12, and 26 would become 25.
    EXPECT_EQ(image.getPixels(), before);
    EXPECT_EQ(std::vector<int>(image.getPixels(), image.getPixels() + 3), (std::vector<int>{13, 26, 200}));
}

TEST(GreyConversion, FieldsFollowTheBuffer) {
    ofImage image;
    ASSERT_TRUE(image.getPixelsRef().allocate(5, 2, 4));
    image.update();
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bpp, 32);
    EXPECT_EQ(image.type, OF_IMAGE_COLOR_ALPHA);
    image.setImageType(OF_IMAGE_GRAYSCALE);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bpp, 8);
    EXPECT_EQ(image.type, OF_IMAGE_GRAYSCALE);
}
