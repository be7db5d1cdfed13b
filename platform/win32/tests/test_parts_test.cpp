// The check that a test program's parts (procyra_split_test) name each case at most once.
#include "platform/testing/test_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks how a test program is divided into parts, each a filter over case names.
// TestFilterMatches decides one filter against one name; TestPartsFault holds a list of parts
// against the program's cases and returns the fault as text, empty when there is none. The first
// two cases run on tables of made-up names, the last on the running program's own list from
// AllTestCases.
TEST(TestPartsTest, FiltersMatchAsGtestMatchesThem) {
    struct Case {
        const char* filter;
        const char* name;
        bool matches;
    };
    // A filter must cover the whole name. In "A*B*C" against "AxxBxxCxxC" the second star has to
    // take "xxCxx": stopping at the first C would leave "xxC" unmatched.
    const Case cases[] = {
        {"Suite.Case", "Suite.Case", true},
        {"Suite.Case", "Suite.CaseTwo", false},
        {"Suite.*", "Suite.CaseTwo", true},
        {"Suite.*", "SuiteTwo.Case", false},
        {"Suite*", "SuiteTwo.Case", true},
        {"*.Case", "Other.Case", true},
        {"Suite.?ase", "Suite.Case", true},
        {"Suite.?ase", "Suite.ase", false},
        {"A.*:B.*", "B.x", true},
        {"A.*:B.*", "C.x", false},
        {"EachKind/Refusal.*", "EachKind/Refusal.Case/3", true},
        {"*Deep*Tree*", "Model.DeepPackageTree", true},
        {"A*B*C", "AxxBxxCxxC", true},
        {"A*B*C", "AxxBxxCx", false},
        {"*", "", true},
        {"", "A.b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestFilterMatches(c.filter, c.name), c.matches) << c.filter << " against " << c.name;
}

TEST(TestPartsTest, EachPartNamesACase_AndNoCaseIsInTwoParts) {
    // Two suites have a case Small, so "*.Small" overlaps "Open.*" in Open.Small.
    const std::vector<std::string> program = {"Open.Small", "Open.Large", "Save.Small", "Print.One", "Kinds/Refusal.Each/0"};
    struct Case {
        std::vector<std::string> parts;
        const char* fault;
    };
    // Cases that no part names are no fault: "Open.*" alone leaves three out and passes, as does
    // an empty list.
    const Case cases[] = {
        {{}, ""},
        {{"Open.*"}, ""},
        {{"Open.*", "Save.*:Print.*", "Kinds/*"}, ""},
        {{"Open.*", "Missing.*"}, "The part \"Missing.*\" names no case"},
        {{"Open.*", "*.Small"}, "The case Open.Small is in two parts (\"Open.*\" and \"*.Small\")"},
        {{"Save.*:*.Small"}, ""},  // one part may name a case twice
        {{"-Open.*"}, "The part \"-Open.*\" names cases to leave out: a part only names cases"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestPartsFault(program, c.parts), c.fault) << ::testing::PrintToString(c.parts);
}

TEST(TestPartsTest, TheProgramsListHoldsTheCasesItsFilterLeavesOut) {
    // The program's own entry runs with a filter that leaves its parts' cases out; the check reads
    // every case nonetheless.
    const std::vector<std::string> all = AllTestCases();
    // These names are spelled out, so renaming one of the cases means changing it here too.
    for (const char* name : {"TestPartsTest.FiltersMatchAsGtestMatchesThem", "TestPartsTest.EachPartNamesACase_AndNoCaseIsInTwoParts",
                             "ThreadLocalGuardTest.ALibraryWithThreadLocalStorageLoadedLater_IsNamedUntilUnloaded"})
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
    EXPECT_EQ(TestPartsFault(all, {"TestPartsTest.*", "ThreadLocalGuardTest.*"}), "");
    // "TestParts*.The*" picks out this very case, which "TestPartsTest.*" names as well; the other
    // two cases of the suite begin with other words.
    EXPECT_EQ(TestPartsFault(all, {"TestPartsTest.*", "TestParts*.The*"}),
              "The case TestPartsTest.TheProgramsListHoldsTheCasesItsFilterLeavesOut is in two parts (\"TestPartsTest.*\" and "
              "\"TestParts*.The*\")");
}

}  // namespace
