/*
 * Runs the stored seeds of each fuzz target as ordinary tests, one test per name in TargetNames.
 * That name is both the corpus folder and the argument to MakeTarget.
 */
#include "engine/core/Files.h"
#include "tests/fuzz/Target.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;

class FuzzCorpus : public testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, IsReadWithoutHarm)
{
    const LogCapture refusals;
    const fs::path folder = fs::path(PELORIN_TESTS_DIR) / "fuzz/corpus" / GetParam();
    // The set sorts the paths, since directory_iterator promises no order and a target may carry
    // state from one seed to the next.
    const std::set<fs::path> files(fs::directory_iterator(folder), {});
    ASSERT_FALSE(files.empty());

    const auto target = fuzz::MakeTarget(GetParam());
    for (const fs::path& file : files) {
        const std::string bytes = engine::ReadFile(file).value();
        EXPECT_NO_THROW(target->Feed(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, FuzzCorpus, testing::ValuesIn(fuzz::TargetNames()),
                         [](const auto& info) { return info.param; });

} // namespace
