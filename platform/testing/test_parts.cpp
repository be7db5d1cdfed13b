#include "test_parts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

bool PatternMatches(const char* pattern, const char* patternEnd, const char* name) {
    // Iterative glob with one point to go back to, as the pattern has only '*' and '?'.
    const char* star = nullptr;
    const char* afterStar = nullptr;
    while (*name) {
        if (pattern != patternEnd && (*pattern == '?' || *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (pattern != patternEnd && *pattern == '*') {
            star = pattern++;
            afterStar = name;
        } else if (star) {
            pattern = star + 1;
            name = ++afterStar;
        } else {
            return false;
        }
    }
    while (pattern != patternEnd && *pattern == '*') ++pattern;
    return pattern == patternEnd;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, from);
        pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return pieces;
        from = at + 1;
    }
}

// Ends the program's own entry before its cases when its parts are wrong, naming the part or case.
// A listener, not an environment: gtest sets environments up only when some case is left to run.
class TestPartsCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        const char* parts = std::getenv("PROCYRA_TEST_PARTS");
        if (!parts) return;
        const std::string fault = TestPartsFault(AllTestCases(), SplitAt(parts, ','));
        if (fault.empty()) return;
        std::fprintf(stderr, "The parts of this test program (procyra_split_test) are wrong: %s\n", fault.c_str());
        std::exit(1);
    }
};

const bool partsCheckInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestPartsCheck);
    return true;
}();

}  // namespace

bool TestFilterMatches(const std::string& filter, const std::string& fullName) {
    for (const std::string& pattern : SplitAt(filter, ':'))
        if (PatternMatches(pattern.data(), pattern.data() + pattern.size(), fullName.c_str())) return true;
    return false;
}

std::string TestPartsFault(const std::vector<std::string>& cases, const std::vector<std::string>& parts) {
    std::map<std::string, std::string> partOf;
    for (const std::string& part : parts) {
        if (part.find('-') != std::string::npos) return "The part \"" + part + "\" names cases to leave out: a part only names cases";
        bool named = false;
        for (const std::string& name : cases) {
            if (!TestFilterMatches(part, name)) continue;
            named = true;
            const auto [at, isNew] = partOf.emplace(name, part);
            if (!isNew) return "The case " + name + " is in two parts (\"" + at->second + "\" and \"" + part + "\")";
        }
        if (!named) return "The part \"" + part + "\" names no case";
    }
    return "";
}

std::vector<std::string> AllTestCases() {
    std::vector<std::string> cases;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
            cases.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
    }
    return cases;
}
