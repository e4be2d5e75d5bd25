// Every input that ever found a fault in picture loading (tests/regressions:
// fuzzer finds and damaged files), each under the picture's name: set-up
// ends, prints at most the one error line, and stays within its memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image_hostile_child.h"

namespace {

namespace fs = std::filesystem;
using namespace hostile_child;

const fs::path regressionFolder = fs::path(__FILE__).parent_path() / "../regressions";

std::vector<fs::path> regressionInputs() {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(regressionFolder)) {
        if (entry.path().filename() != "README.md") inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class Regressions : public testing::TestWithParam<fs::path> {};

TEST_P(Regressions, SetUpEndsWithAtMostTheOneErrorLine) {
    TempFolder folder;
    fs::create_directories(folder.path("apps/app/bin"));
    fs::create_directories(folder.path("data"));
    fs::copy_file(GetParam(), folder.path("data/Quiravel.gif"));
    const ChildOutcome outcome = runInChild(folder, [&] { return setUpAsTheProgramDoes(folder.path("")); });
    ASSERT_TRUE(outcome.finished) << "still loading after " << childTimeout.count() << " s";
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, errorLine("Quiravel.gif"));
    // Each of these is small; whatever the decoder makes of it stays within
    // the kit's limits.
    EXPECT_LT(outcome.peakGrowthKib, 512 * kibPerMib);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Regressions, testing::ValuesIn(regressionInputs()),
                         [](const testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.filename().string();
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
