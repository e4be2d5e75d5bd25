// Resolving names against the data root.
#include <gtest/gtest.h>

#include <unistd.h>

#include "ofUtils.h"

namespace {

struct PathCase {
    const char* name;
    const char* resolved;
};

// A leading slash, a drive letter with its colon, or the root itself at the start leaves a name
// unchanged. Anything else gets the root in front as plain text: dots are not folded, and
// "../../data/" is not taken for the root.
const PathCase pathCases[] = {
    {"Quiravel.gif", "../../../data/Quiravel.gif"},
    {"sub/picture.png", "../../../data/sub/picture.png"},
    {"", "../../../data/"},
    {"/tmp/picture.gif", "/tmp/picture.gif"},
    {"C:picture.gif", "C:picture.gif"},
    {"c:/pictures/a.gif", "c:/pictures/a.gif"},
    {"../../../data/Quiravel.gif", "../../../data/Quiravel.gif"},
    {"../../../data/", "../../../data/"},
    {"./Quiravel.gif", "../../../data/./Quiravel.gif"},
    {"x", "../../../data/x"},
    {"../../data/a.gif", "../../../data/../../data/a.gif"},
};

}  // namespace

TEST(DataPath, PutsTheRootBeforeRelativeNamesOnly) {
    for (const PathCase& c : pathCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ofToDataPath(c.name), c.resolved);
    }
}

TEST(DataPath, MakeAbsolutePutsTheWorkingDirectoryInFront) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The parent steps stay in the result; the working directory is joined on, not resolved.
    EXPECT_EQ(ofToDataPath("a.gif", true), std::string(cwd) + "/../../../data/a.gif");
    EXPECT_EQ(ofToDataPath("/abs/a.gif", true), "/abs/a.gif");
}

TEST(ExecutablePath, IsTheRealPathOfThisProgram) {
    const std::string path = ofGetExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    char resolved[4096];
    const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    ASSERT_GT(length, 0);
    // readlink writes no terminating zero, so the string has to be built from the returned length.
    EXPECT_EQ(path, std::string(resolved, static_cast<size_t>(length)));
}
