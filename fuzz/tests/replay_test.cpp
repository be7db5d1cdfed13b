// The seed corpora and the reproducers of every fault the fuzzing found, run through the harnesses'
// entry functions in the sanitized build: no input may crash or break a checked property, every
// seed is accepted by its reader, and every reproducer gives the result its reader gives now.
#include "fuzz/fuzz_samples.h"

#include "platform/win32/test_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

TEST(FuzzReplay, SeedsAreAccepted_ReproducersGiveTheirResult) {
    ASSERT_TRUE(FuzzSetUp());
    const std::vector<FuzzSample> seeds = FuzzSeeds();
    for (FuzzTarget target : kFuzzTargets) {
        SCOPED_TRACE(FuzzTargetName(target));
        EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const FuzzSample& s) { return s.target == target; }))
            << "every harness has seeds";
    }
    for (const FuzzSample& seed : seeds) {
        SCOPED_TRACE(std::string(FuzzTargetName(seed.target)) + "/" + seed.name);
        EXPECT_FALSE(seed.bytes.empty());
        EXPECT_EQ(RunFuzzInput(seed.target, seed.bytes), 0);
    }
    for (const FuzzSample& reproducer : FuzzReproducers()) {
        SCOPED_TRACE(std::string(FuzzTargetName(reproducer.target)) + "/" + reproducer.name);
        ASSERT_TRUE(reproducer.expected.has_value());
        EXPECT_EQ(RunFuzzInput(reproducer.target, reproducer.bytes), *reproducer.expected);
    }
    PlatformResetForTests();
}

// The fuzz script runs, by default, every harness the build makes: a harness left out of its list is
// never fuzzed.
TEST(FuzzReplay, TheFuzzScriptRunsEveryHarness) {
    std::ifstream in(PROCYRA_FUZZ_SCRIPT);
    ASSERT_TRUE(in) << PROCYRA_FUZZ_SCRIPT;
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = script.find("HARNESSES=\"${*:-");
    ASSERT_NE(start, std::string::npos);
    const size_t end = script.find('}', start);
    ASSERT_NE(end, std::string::npos);
    std::istringstream list(script.substr(start + 16, end - start - 16));
    std::vector<std::string> names{std::istream_iterator<std::string>(list), std::istream_iterator<std::string>()};
    for (FuzzTarget target : kFuzzTargets) {
        EXPECT_EQ(std::count(names.begin(), names.end(), FuzzTargetName(target)), 1) << FuzzTargetName(target);
    }
    EXPECT_EQ(names.size(), std::size(kFuzzTargets));
}

}  // namespace
