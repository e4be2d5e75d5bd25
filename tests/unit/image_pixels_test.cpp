// The pixel store: owns its buffer, copies deeply, and keeps its buffer when
// memory runs out.
#include <gtest/gtest.h>

#include <climits>

#include "ofPixels.h"

namespace {

// Exercises ofPixels through its public calls: a test allocates, copies, swaps or clears, then
// reads the state back through the getters. The channel table drives the first test, and the
// compile-time sanitizer flag decides whether the last one asks for enormous buffers. Buffer
// pointers are compared as well as bytes, because equal bytes alone would not show whether two
// objects share memory.
struct TypeCase {
    int channels;
    ofImageType type;
    int bitsPerPixel;
};

// Counts 0, 2 and 5 have no image type, yet their bits still follow channels x 8, so 5 channels
// give 40.
const TypeCase typeCases[] = {
    {0, OF_IMAGE_UNDEFINED, 0}, {1, OF_IMAGE_GRAYSCALE, 8},   {2, OF_IMAGE_UNDEFINED, 16},
    {3, OF_IMAGE_COLOR, 24},    {4, OF_IMAGE_COLOR_ALPHA, 32}, {5, OF_IMAGE_UNDEFINED, 40},
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature; the nested #if spares compilers without it
// from parsing the call.
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

}  // namespace

TEST(Pixels, TypeAndBitsFollowTheChannelCount) {
    for (const TypeCase& c : typeCases) {
        SCOPED_TRACE(c.channels);
        ofPixels pixels;
        ASSERT_TRUE(pixels.allocate(3, 2, c.channels));
        EXPECT_EQ(pixels.getImageType(), c.type);
        EXPECT_EQ(pixels.getBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(pixels.size(), static_cast<size_t>(6 * c.channels));
    }
}

TEST(Pixels, StartsEmpty) {
    const ofPixels pixels;
    EXPECT_FALSE(pixels.isAllocated());
    EXPECT_EQ(pixels.getPixels(), nullptr);
    EXPECT_EQ(pixels.getImageType(), OF_IMAGE_UNDEFINED);
    EXPECT_EQ(pixels.size(), 0u);
}

TEST(Pixels, AnEmptyPictureStillHasAValidBuffer) {
    ofPixels pixels;
    ASSERT_TRUE(pixels.allocate(0, 0, 1));
    EXPECT_TRUE(pixels.isAllocated());
    EXPECT_NE(pixels.getPixels(), nullptr);
    EXPECT_EQ(pixels.size(), 0u);
    EXPECT_EQ(pixels.getImageType(), OF_IMAGE_GRAYSCALE);
}

TEST(Pixels, CopiesHoldTheirOwnBuffer) {
    ofPixels original;
    ASSERT_TRUE(original.allocate(2, 1, 3));
    for (int i = 0; i < 6; ++i) original.getPixels()[i] = static_cast<unsigned char>(i + 1);

    ofPixels copied(original);
    ofPixels assigned;
    // Starts with 25 bytes of another shape, so the assignment has to replace dimensions and size
    // too.
    ASSERT_TRUE(assigned.allocate(5, 5, 1));
    assigned = original;
    // Written after both copies were made: a shared buffer would now show 99 where 1 is expected.
    original.getPixels()[0] = 99;
    for (const ofPixels* copy : {&copied, &assigned}) {
        ASSERT_NE(copy->getPixels(), original.getPixels());
        EXPECT_EQ(copy->getWidth(), 2);
        EXPECT_EQ(copy->getHeight(), 1);
        EXPECT_EQ(copy->getNumChannels(), 3);
        EXPECT_EQ(copy->getPixels()[0], 1);
        EXPECT_EQ(copy->getPixels()[5], 6);
    }
    const ofPixels& same = assigned;
    // Self-assignment through an alias; releasing the buffer before copying from it would lose the
    // 6.
    assigned = same;
    EXPECT_EQ(assigned.getPixels()[5], 6);

    ofPixels emptyCopy{ofPixels()};
    EXPECT_FALSE(emptyCopy.isAllocated());
}

TEST(Pixels, ClearAndSwap) {
    ofPixels a;
    ofPixels b;
    ASSERT_TRUE(a.allocate(2, 2, 1));
    // Kept to show that swap hands over the buffer itself, not a copy.
    unsigned char* buffer = a.getPixels();
    a.swap(b);
    EXPECT_FALSE(a.isAllocated());
    EXPECT_EQ(b.getPixels(), buffer);
    EXPECT_EQ(b.getWidth(), 2);
    EXPECT_EQ(b.getNumChannels(), 1);
    b.clear();
    EXPECT_FALSE(b.isAllocated());
    EXPECT_EQ(b.getWidth(), 0);
    EXPECT_EQ(b.getHeight(), 0);
    EXPECT_EQ(b.getNumChannels(), 0);
}

TEST(Pixels, RunningOutOfMemoryLeavesTheBufferAsItWas) {
    ofPixels pixels;
    ASSERT_TRUE(pixels.allocate(2, 1, 1));
    pixels.getPixels()[1] = 42;
    unsigned char* buffer = pixels.getPixels();
    // Sizes whose product overflows, and negative sizes, never allocate.
    EXPECT_FALSE(pixels.allocate(INT_MAX, INT_MAX, INT_MAX));
    EXPECT_FALSE(pixels.allocate(-1, 1, 1));
    if (!underAddressSanitizer) {
        // More than the address space holds. The sanitizer's allocator
        // reports such requests rather than failing them.
        EXPECT_FALSE(pixels.allocate(1 << 24, 1 << 24, 4));
        // (2^31 - 1)^2 x 4 lies just below 2^64, so a 64-bit size_t holds it and an overflow check
        // alone would not refuse it.
        EXPECT_FALSE(pixels.allocate(INT_MAX, INT_MAX, 4));
    }
    // After every refusal the pointer, shape and marker byte must still be those of the 2 x 1
    // buffer.
    EXPECT_EQ(pixels.getPixels(), buffer);
    EXPECT_EQ(pixels.getWidth(), 2);
    EXPECT_EQ(pixels.getHeight(), 1);
    EXPECT_EQ(pixels.getNumChannels(), 1);
    EXPECT_EQ(pixels.getPixels()[1], 42);
}
