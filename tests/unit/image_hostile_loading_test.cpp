// Hostile files under the picture's name: headers that claim huge pictures,
// decompression bombs, things that are not files. Each load runs in a child
// process that reports how far its peak resident memory rose, so a decoder
// that trusts a header shows as hundreds of megabytes, not as a slow test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "image_fixtures.h"
#include "image_hostile_child.h"
#include "image_hostile_corpus.h"
#include "ofImage.h"
#include "ofImageLoader.h"

using namespace image_fixtures;
using hostile_corpus::HostileFile;

namespace {

using namespace hostile_child;

}  // namespace

namespace hostile_corpus {
void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.name; }
}  // namespace hostile_corpus

namespace {

class HostileFiles : public testing::TestWithParam<HostileFile> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path("apps/app/bin"));
        std::filesystem::create_directories(folder.path("data"));
    }
    TempFolder folder;
};

TEST_P(HostileFiles, UnderThePicturesNameGiveTheOneErrorLineAndAnEmptyPicture) {
    folder.write("data/Quiravel.gif", GetParam().content);
    const ChildOutcome outcome = runInChild(folder, [&] { return setUpAsTheProgramDoes(folder.path("")); });
    ASSERT_TRUE(outcome.finished) << "still loading after " << childTimeout.count() << " s";
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, errorLine("Quiravel.gif"));
    EXPECT_LT(outcome.peakGrowthKib, refusedGrowthMib * kibPerMib);
}

// Under its own extension, so that formats without a signature reach their
// decoders too.
TEST_P(HostileFiles, UnderTheirOwnNamesAreRefusedSilentlyAndCheaply) {
    const std::string file = folder.write(GetParam().name, GetParam().content);
    const ChildOutcome outcome = runInChild(folder, [&] {
        ofPixels pixels;
        return ofLoadImage(pixels, file) ? 1 : 0;
    });
    ASSERT_TRUE(outcome.finished) << "still loading after " << childTimeout.count() << " s";
    EXPECT_EQ(outcome.exitStatus, 0) << "loaded";
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_LT(outcome.peakGrowthKib, refusedGrowthMib * kibPerMib);
}

std::string testNameOf(const testing::TestParamInfo<HostileFile>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Wrapping, HostileFiles,
                         testing::ValuesIn(hostile_corpus::hostileFiles(hostile_corpus::wrappingSide)), testNameOf);
INSTANTIATE_TEST_SUITE_P(OverLimit, HostileFiles,
                         testing::ValuesIn(hostile_corpus::hostileFiles(hostile_corpus::overLimitSide)), testNameOf);

// ---- The limits, at their edges.

// A PNG of 8-bit grey, all black: zlib shrinks it a thousandfold.
std::string blackGreyPng(const TempFolder& folder, int width, int height, const std::string& name) {
    const Picture picture(FreeImage_Allocate(width, height, 8));
    std::fill_n(FreeImage_GetBits(picture.get()), FreeImage_GetPitch(picture.get()) * FreeImage_GetHeight(picture.get()), 0);
    return folder.save(picture, FIF_PNG, name, PNG_Z_BEST_COMPRESSION);
}

TEST(ImageLimits, ABombOfExactlyTheLargestPixelCountLoadsAndOneRowMoreIsRefused) {
    TempFolder folder;
    const int width = 8192;
    const int height = 4096;
    static_assert(uint64_t{8192} * 4096 == ofMaxImagePixels);
    const std::string atLimit = blackGreyPng(folder, width, height, "at_limit.png");
    const std::string overLimit = blackGreyPng(folder, width, height + 1, "over_limit.png");
    ASSERT_LT(std::filesystem::file_size(atLimit), 200u * 1024) << "not the bomb it is meant to be";

    const ChildOutcome loaded = runInChild(folder, [&] {
        ofPixels pixels;
        return ofLoadImage(pixels, atLimit) && pixels.getWidth() == width && pixels.getHeight() == height ? 0 : 1;
    });
    ASSERT_TRUE(loaded.finished);
    EXPECT_EQ(loaded.exitStatus, 0);
    // The decoder's picture, the pixels it hands over and the kit's copy,
    // 32 MiB each: the decode is bounded by the size the header declares.
    EXPECT_LT(loaded.peakGrowthKib, 160 * kibPerMib);

    const ChildOutcome refused = runInChild(folder, [&] {
        ofPixels pixels;
        return ofLoadImage(pixels, overLimit) ? 1 : 0;
    });
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitStatus, 0);
    EXPECT_LT(refused.peakGrowthKib, refusedGrowthMib * kibPerMib);
}

// A header alone, for 16-bit colour with alpha: 8 bytes a pixel. Just inside
// the byte limit the decoder runs (it allocates and clears its picture before
// it finds the data missing); one row more and it never starts.
TEST(ImageLimits, TheDecodedByteLimitHoldsToTheRow) {
    using namespace hostile_corpus::bytes;
    TempFolder folder;
    const uint32_t width = 4096;
    const uint32_t rowsAtLimit = static_cast<uint32_t>(ofMaxImageDecodedBytes / (width * 8));
    const auto header = [&](uint32_t rows) {
        return pngSignature + pngIhdr(width, rows, 16, 6) + pngChunk("IDAT", zlibStored(zeros(16))) +
               pngChunk("IEND", "");
    };
    const std::string atLimit = folder.write("at_limit.png", header(rowsAtLimit));
    const std::string overLimit = folder.write("over_limit.png", header(rowsAtLimit + 1));
    const auto load = [&](const std::string& file) {
        return runInChild(folder, [&] {
            ofPixels pixels;
            ofLoadImage(pixels, file);
            return 0;
        });
    };
    const ChildOutcome decoded = load(atLimit);
    ASSERT_TRUE(decoded.finished);
    EXPECT_GT(decoded.peakGrowthKib, long{ofMaxImageDecodedBytes / 1024} * 3 / 4) << "the decoder never ran";
    const ChildOutcome refused = load(overLimit);
    ASSERT_TRUE(refused.finished);
    EXPECT_LT(refused.peakGrowthKib, refusedGrowthMib * kibPerMib);
}

// Only the first image counts, at its own size.
TEST(ImageLimits, AHugeLogicalScreenAroundASmallImageLoadsCheaply) {
    TempFolder folder;
    const std::string file = folder.write("screen.gif", hostile_corpus::bytes::gif(65535, 65535, 1, 1));
    const ChildOutcome outcome = runInChild(folder, [&] {
        ofPixels pixels;
        return ofLoadImage(pixels, file) && pixels.getWidth() == 1 && pixels.getHeight() == 1 ? 0 : 1;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_LT(outcome.peakGrowthKib, refusedGrowthMib * kibPerMib);
}

// The same headers at 2 x 2, where the few bytes after them hold the whole
// picture, load: the size checks refuse what is large, not what is unusual.
TEST(ImageLimits, CorpusFilesAtTwoByTwoLoad) {
    TempFolder folder;
    const std::set<std::string> whole = {"rgba.dds", "bits.xbm", "plain.wbmp", "binary.pgm", "uncompressed.bmp"};
    for (const HostileFile& file : hostile_corpus::hostileFiles(2)) {
        if (whole.count(file.name) == 0) continue;
        SCOPED_TRACE(file.name);
        ofPixels pixels;
        EXPECT_TRUE(ofLoadImage(pixels, folder.write(file.name, file.content)));
        EXPECT_EQ(pixels.getWidth(), 2);
        EXPECT_EQ(pixels.getHeight(), 2);
    }
}

// ---- Names that are not regular files.

struct OddEntry {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const OddEntry& entry, std::ostream* out) { *out << entry.name; }

const OddEntry oddEntries[] = {
    {"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    // Opening a pipe for reading waits for a writer that never comes.
    {"Pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"LinkToAnEndlessDevice", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"DanglingLink", [](const std::string& path) { std::filesystem::create_symlink("nowhere.gif", path); }},
    {"LinkLoop", [](const std::string& path) { std::filesystem::create_symlink(path, path); }},
};

class OddEntries : public testing::TestWithParam<OddEntry> {};

TEST_P(OddEntries, GiveTheOneErrorLineAtOnce) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path("apps/app/bin"));
    std::filesystem::create_directories(folder.path("data"));
    GetParam().make(folder.path("data/Quiravel.gif"));
    const ChildOutcome outcome = runInChild(folder, [&] { return setUpAsTheProgramDoes(folder.path("")); });
    ASSERT_TRUE(outcome.finished) << "still loading after " << childTimeout.count() << " s";
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, errorLine("Quiravel.gif"));
}

INSTANTIATE_TEST_SUITE_P(Names, OddEntries, testing::ValuesIn(oddEntries),
                         [](const testing::TestParamInfo<OddEntry>& info) { return info.param.name; });

}  // namespace
