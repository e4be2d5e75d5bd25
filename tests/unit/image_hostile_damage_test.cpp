// Damaged pictures, in every format FreeImage writes: cut short, or with
// bytes overwritten. Whether they load or not, nothing is printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_fixtures.h"
#include "image_hostile_corpus.h"
#include "image_hostile_pictures.h"
#include "image_hostile_reports.h"
#include "ofImageLoader.h"

using hostile_pictures::PictureFile;

namespace {

// (In a sanitizer build, reports of faults inside the decoder libraries are
// let through: the decoder process contains them.)

// Cuts and overwrites spread over the whole file, the header's first bytes
// included.
std::vector<std::string> damagedCopiesOf(const std::string& bytes) {
    std::vector<std::string> copies;
    for (const size_t cut : {size_t{8}, size_t{32}, bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4,
                             bytes.size() - 1}) {
        if (cut < bytes.size()) copies.push_back(bytes.substr(0, cut));
    }
    for (int part = 0; part < 16; ++part) {
        std::string copy = bytes;
        const size_t at = 4 + (copy.size() - 4) * static_cast<size_t>(part) / 16;
        for (size_t i = at; i < std::min(copy.size(), at + 3); ++i) copy[i] = static_cast<char>(~copy[i]);
        copies.push_back(copy);
    }
    return copies;
}

class DamagedPictures : public testing::TestWithParam<PictureFile> {};

TEST_P(DamagedPictures, PrintNothing) {
    const PictureFile& picture = GetParam();
    image_fixtures::TempFolder folder;
    // The undamaged picture must load, or the damaged ones show nothing.
    ofPixels pixels;
    ASSERT_TRUE(ofLoadImage(pixels, folder.write(picture.name, picture.content)));

    const std::vector<std::string> copies = damagedCopiesOf(picture.content);
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE("damaged copy " + std::to_string(i));
        const std::string file = folder.write(picture.name, copies[i]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ofLoadImage(pixels, file);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(hostile_reports::withoutDecoderLibraryReports(testing::internal::GetCapturedStderr()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWritableFormat, DamagedPictures, testing::ValuesIn(hostile_pictures::validPictures()),
                         [](const testing::TestParamInfo<PictureFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Files that make a format library print on its own, within the limits so
// that they reach the decoder.
struct PrintingCase {
    const char* name;
    std::string content;
};

std::string corpusFile(uint32_t side, const std::string& name) {
    for (const hostile_corpus::HostileFile& file : hostile_corpus::hostileFiles(side)) {
        if (file.name == name) return file.content;
    }
    throw std::logic_error("no " + name + " in the corpus");
}

TEST(DamagedPictures, LibrariesThatPrintOnTheirOwnAreSilenced) {
    using namespace hostile_corpus::bytes;
    std::string unknownTag = "II\xbc\x01";  // JPEG-XR: one directory entry of a tag jxrlib does not know
    le32(unknownTag, 8);
    le16(unknownTag, 1);
    le16(unknownTag, 0x7777);
    le16(unknownTag, 4);
    le32(unknownTag, 1);
    le32(unknownTag, 0);
    le32(unknownTag, 0);
    const PrintingCase cases[] = {
        {"unknown_tag.jxr", unknownTag},
        // libtiff: a strip byte count too small for the picture, then data cut short.
        {"short_strip.tif", corpusFile(64, "strip.tif")},
    };
    image_fixtures::TempFolder folder;
    for (const PrintingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.write(c.name, c.content);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ofPixels pixels;
        ofLoadImage(pixels, file);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

}  // namespace
