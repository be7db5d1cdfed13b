// The cases of an expanded process: enumeration over decisions in sequence, normalisation to 100,
// the order by probability, the limit on decisions, and the case table with its rows file.
#include "sim_wave_fixture.h"

#include "libs/simulation/sim_case_enumeration.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Each test grows one process from its initial task. The helper below appends at last_, and the
// library functions under test receive only the view, so whatever they need has to be reachable
// from view_.
class SimCaseEnumerationTest : public SimWaveTest {
protected:
    void SetUp() override {
        SimWaveTest::SetUp();
        ElementRecord top = WaveRecord(4, 1, "Order handling");
        bytes::store_i32(top.data(), 273, 10);
        process_ = static_cast<CSimProcess*>(make(top));
        initial_ = view_->AdoptElement(
            new CSimInitialTask(view_.get(), nullptr, WaveRecord(1, 900, "Initial Task"), process_));
        process_->initialTask = initial_;
        view_->currentProcess = process_;
        // The process is both the current one and a member of the list, since the functions under
        // test take the view and no process argument.
        view_->processes.push_back(process_);
        // With the initial task as the tail, the first decision added is linked straight from it.
        last_ = initial_;
    }
    // A decision after the last element, its branches led to two tasks joined again by a third.
    CSimDecision* decisionAfterLast(int32_t key, const char* name, float first, const char* firstName,
                                    float second, const char* secondName) {
        // One call uses the four keys from key to key + 3, so callers space their keys: 30 takes
        // 30 to 33, and the next decision starts at 40.
        auto* d = static_cast<CSimDecision*>(make(WaveRecord(8, key, name), process_));
        link(last_, d);
        CSimElement* a = make(WaveRecord(1, key + 1, firstName), process_);
        CSimElement* b = make(WaveRecord(1, key + 2, secondName), process_);
        link(d, a, key + 1);
        link(d, b, key + 2);
        // The branch number repeats the one given to the link above, which ties the branch to the
        // path leading to its task.
        d->AddBranch(key + 1, firstName, first);
        d->AddBranch(key + 2, secondName, second);
        // This runs only after both branches are added, so that it works on the complete pair.
        d->SortAndNormaliseBranches();
        CSimElement* join = make(WaveRecord(1, key + 3, "Join"), process_);
        link(a, join);
        link(b, join);
        last_ = join;
        return d;
    }
    // Reads by rising index until ReadSortedCase returns false, so the size of the result is also
    // the number of cases that can be read back.
    std::vector<float> sortedProbabilities() {
        std::vector<float> out;
        SimCaseRecord record;
        for (int32_t i = 0; ReadSortedCase(view_.get(), i, record); ++i) out.push_back(record.probability);
        return out;
    }
    // Cells are 272 bytes apart and zero-terminated; the copy stops at the first zero. With three
    // columns the index is row * 3 + column, so row 1, column 1 is cell 4, at byte 1088. The
    // caller must first check that rows is long enough.
    std::string cell(const std::string& rows, int32_t index) {
        return std::string(rows.c_str() + static_cast<size_t>(index) * 272);
    }

    TempFolder folder_;
    CSimProcess* process_ = nullptr;
    CSimElement* initial_ = nullptr;
    // The tail of the chain, moved to the join task by each decisionAfterLast call so that
    // decisions follow one another.
    CSimElement* last_ = nullptr;
};

TEST_F(SimCaseEnumerationTest, AProcessWithoutDecisionsHasOneCaseOf100) {
    link(initial_, make(WaveRecord(1, 20, "Ship"), process_));
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    EXPECT_EQ(EnumerateCases(view_.get(), folder_.file("cases")), 1);
    EXPECT_EQ(view_->casesState, 3);
    ASSERT_EQ(sortedProbabilities(), std::vector<float>{100.0f});
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The products are 0.7 * 0.5 = 0.35 and 0.3 * 0.5 = 0.15, each occurring twice because Air and
// Road weigh the same.
TEST_F(SimCaseEnumerationTest, TwoDecisionsInSequenceGiveFourCasesTheMostProbableListedFirst) {
    decisionAfterLast(30, "Approve?", 0.3f, "Yes", 0.7f, "No");
    decisionAfterLast(40, "Express?", 0.5f, "Air", 0.5f, "Road");
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    ASSERT_EQ(EnumerateCases(view_.get(), folder_.file("cases")), 4);
    const std::vector<float> p = sortedProbabilities();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0], 35.0f, 1e-4);
    EXPECT_NEAR(p[1], 35.0f, 1e-4);
    EXPECT_NEAR(p[2], 15.0f, 1e-4);
    EXPECT_NEAR(p[3], 15.0f, 1e-4);
    EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 100.0, 1e-3);

    // Every case takes a branch at both decisions, and no two alike.
    std::vector<std::pair<int, int>> seen;
    SimCaseRecord record;
    for (int32_t i = 0; ReadSortedCase(view_.get(), i, record); ++i) {
        EXPECT_NE(record.choices[0], 0);
        EXPECT_NE(record.choices[1], 0);
        const std::pair<int, int> both{record.choices[0], record.choices[1]};
        // The search comes before the push, so each case is compared with all earlier ones and not
        // with itself.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), both), 0);
        seen.push_back(both);
    }

    // The table: "Percent" and the two decisions; the 35s come first with "No " at the first decision.
    HGLOBAL table = WriteCaseTable(view_.get(), folder_.file("rows"));
    ASSERT_NE(table, 0u);
    auto* t = static_cast<uint8_t*>(GlobalLock(table));
    EXPECT_EQ(bytes::load_i32(t, 0), 3);
    // Four cases by three columns make 12 cells.
    EXPECT_EQ(bytes::load_i32(t, 4), 12);
    EXPECT_NE(bytes::load_i32(t, 12), -1) << "the rows file stays open for the table";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 16)), folder_.file("rows"));
    // The column names sit in a memory block of their own, whose handle is stored in the table; it
    // must be unlocked and freed separately. Names start every 37 bytes, hence the offsets 37 and
    // 74.
    auto names = static_cast<HGLOBAL>(bytes::load_u32(t, 8));
    auto* n = static_cast<const char*>(GlobalLock(names));
    EXPECT_STREQ(n, "Percent");
    EXPECT_STREQ(n + 37, "Approve?");
    EXPECT_STREQ(n + 74, "Express?");
    GlobalUnlock(names);
    GlobalFree(names);
    GlobalUnlock(table);
    GlobalFree(table);

    // Binary mode keeps the bytes untranslated, as cells are found by fixed offsets.
    std::ifstream in(folder_.file("rows"), std::ios::binary);
    const std::string rows((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(rows.size(), 12u * 272u);
    // "%3.8f" of a float: the digits past the sixth may carry its rounding.
    EXPECT_EQ(cell(rows, 0).substr(0, 8), "35.00000");
    // Two digits, the point and eight decimals: 11 characters.
    EXPECT_EQ(cell(rows, 0).size(), 11u);
    EXPECT_EQ(cell(rows, 1), "No ");
    // Only the first decision's column is checked, in cells 1, 4, 7 and 10. Cases of equal
    // probability differ in the second decision, and their order is left open.
    EXPECT_EQ(cell(rows, 4), "No ");
    EXPECT_EQ(cell(rows, 6).substr(0, 8), "15.00000");
    EXPECT_EQ(cell(rows, 7), "Yes ");
    EXPECT_EQ(cell(rows, 10), "Yes ");
}

TEST_F(SimCaseEnumerationTest, ProbabilitiesSumTo100WhateverTheBranchesWeigh) {
    decisionAfterLast(30, "A", 0.13f, "a1", 0.87f, "a2");
    decisionAfterLast(40, "B", 0.61f, "b1", 0.39f, "b2");
    decisionAfterLast(50, "C", 0.02f, "c1", 0.98f, "c2");
    ASSERT_TRUE(BuildDecisionTree(view_.get()));
    ASSERT_EQ(EnumerateCases(view_.get(), folder_.file("cases")), 8);
    const std::vector<float> p = sortedProbabilities();
    EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 100.0, 1e-3);
    // Ascending order read from the back means descending from the front, with equal neighbours
    // allowed.
    EXPECT_TRUE(std::is_sorted(p.rbegin(), p.rend()));
    // The likeliest case takes the heavier branch at each decision: 0.87 * 0.61 * 0.98 gives about
    // 52.009 percent.
    EXPECT_NEAR(p.front(), 100.0 * 0.87 * 0.61 * 0.98, 1e-3);
}

// The limit counts decisions plus a third of them: 263 + 87 = 350 passes, 264 + 88 = 352 does not.
TEST_F(SimCaseEnumerationTest, TheDecisionLimitAdmits263AndRefuses264) {
    struct Row {
        int32_t decisions;
        bool refused;
    };
    for (const Row row : {Row{263, false}, Row{264, true}}) {
        SCOPED_TRACE(row.decisions);
        // Each row needs a fresh view and presenter, or the 263 decisions of the first would still
        // count in the second. Calling TearDown before SetUp keeps the pairs balanced with the
        // calls gtest makes around the test.
        TearDown();
        SetUp();
        for (int32_t k = 0; k < row.decisions; ++k) {
            auto* d = static_cast<CSimDecision*>(make(WaveRecord(8, 1000 + k, "D"), process_));
            // A single branch keeps the product of choices at one case however many decisions
            // there are; two branches each would give 2 to the power 263.
            d->AddBranch(1, "only", 1.0f);
            // These decisions are not linked and BuildDecisionTree is not run here, so each is
            // positioned directly.
            d->PositionForPass(0, true);
        }
        ASSERT_EQ(static_cast<int32_t>(view_->decisions.size()), row.decisions);
        const int32_t cases = EnumerateCases(view_.get(), folder_.file("cases"));
        if (row.refused) {
            EXPECT_EQ(cases, 0);
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            // Text and caption are compared character for character, so a change to either message
            // must be repeated here.
            EXPECT_EQ(presenter_->boxes()[0].text, "Expanded diagram exceeds the maximium number of decions (350)");
            EXPECT_EQ(presenter_->boxes()[0].caption, "Casese Error");
        } else {
            EXPECT_EQ(cases, 1);
            EXPECT_TRUE(presenter_->boxes().empty());
        }
    }
}

}  // namespace
