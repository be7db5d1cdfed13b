// The seed corpora and the reproducers of every fault the fuzzing found, run through the harnesses'
// entry functions in the sanitized build: no input may crash or break a checked property, every
// seed is accepted by its reader, and every reproducer gives the result its reader gives now.
#include "fuzz/fuzz_base.h"
#include "fuzz/fuzz_core.h"
#include "fuzz/fuzz_samples.h"

#include "platform/win32/test_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
    // A clean program: what a harness kept ends first.
    FuzzCleanStart();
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

// Every harness has exactly one libFuzzer program in the fuzz build: one of its own reader's
// libraries, or one of the programs that link every reader.
TEST(FuzzReplay, EveryHarnessHasOneFuzzProgram) {
    std::ifstream in(PROCYRA_FUZZ_CMAKE);
    ASSERT_TRUE(in) << PROCYRA_FUZZ_CMAKE;
    const std::string cmake((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> programs;
    for (size_t at = cmake.find("procyra_reader_fuzzer("); at != std::string::npos;
         at = cmake.find("procyra_reader_fuzzer(", at + 1)) {
        std::istringstream call(cmake.substr(at + 22, 60));
        std::string name;
        call >> name;
        if (name != "name") programs.push_back(name);  // not the function's own definition
    }
    const size_t list = cmake.find("foreach(reader ");
    ASSERT_NE(list, std::string::npos);
    std::istringstream readers(cmake.substr(list + 15, cmake.find(')', list) - list - 15));
    for (std::string reader; readers >> reader;) {
        std::transform(reader.begin(), reader.end(), reader.begin(), [](unsigned char c) { return std::tolower(c); });
        programs.push_back(reader);
    }
    for (FuzzTarget target : kFuzzTargets)
        EXPECT_EQ(std::count(programs.begin(), programs.end(), FuzzTargetName(target)), 1) << FuzzTargetName(target);
    EXPECT_EQ(programs.size(), std::size(kFuzzTargets));
}

// A harness that ends on a finding leaves with no exit handler run (as libFuzzer ends it); its work
// folder goes all the same, once the process has ended.
TEST(FuzzWorkFolder, RemovedWhenTheHarnessEndsWithoutItsExitHandlers) {
    std::string pattern = (std::filesystem::temp_directory_path() / "procyra-fuzz-watch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern + "/";
    std::ofstream(folder + "input.org") << "left by an input";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(FuzzRemoveWhenEnded(folder) ? 77 : 3);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 77) << "the watcher started";
    for (int i = 0; i < 200 && std::filesystem::exists(folder); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
