// Time clauses of the import: read from KVL text and folded into one value and one unit.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/kvl_time_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Folds the counts of a KEEP_PROCESSES clause of a process read from text.
KvlTimeValue KeepDuration(const std::string& clause) {
    const std::string text = "PROCESS 'P' ('S','S')\n\tKEEP_PROCESSES " + clause + "\nEND 'P'\n";
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl(text, tree);
    EXPECT_EQ(result.status, KvlParseStatus::Accepted) << clause << ": " << result.message;
    ImportModel model;
    model.WalkDefinitions(result.root);
    if (model.processes().size() != 1) return {};
    return model.processes()[0]->keepDurations[0];
}

TEST(KvlTimeValue, FoldsEveryCombinationByOneRule) {
    const struct {
        const char* clause;
        int32_t value;
        uint8_t unit;
    } cases[] = {
        {"1 DAYS 12 HOURS", 36, 2},
        {"90 MINUTES", 90, 3},
        {"2 YEARS 3 DAYS", 733, 1},
        {"1 MONTHS 10000000 SECONDS", 209866, 3},
        // A year is 365 days here as everywhere: 2 x 365 x 24 + 3.
        {"2 YEARS 3 HOURS", 17523, 2},
        // Months beside weeks are counted; the finest unit given is days then.
        {"2 WEEKS 1 MONTHS", 44, 1},
        {"3 WEEKS", 3, 0},
        {"1 YEARS 2 WEEKS", 379, 1},
        {"5 MONTHS", 150, 1},
        {"2 YEARS", 730, 1},
        {"1 MONTHS 30 MINUTES", 43230, 3},
        // Coarser down to weeks, never to a unit the main program does not know.
        {"5000 YEARS", 260714, 0},
        {"2000000 SECONDS", 33333, 3},
        // 999,999 is the first value taken to the next unit: 999999 / 60.
        {"999999 SECONDS", 16666, 3},
        {"999998 SECONDS", 999998, 4},
        {"999999 MINUTES", 16666, 2},
        {"999999 HOURS", 41666, 1},
        {"999999 DAYS", 142857, 0},
        {"1 WEEKS 2 DAYS", 9, 1},
        // Past the largest count even in weeks: the largest count.
        {"2147483647 YEARS", 2147483647, 0},
        {"0 SECONDS", 0, 10},
    };
    for (const auto& c : cases) {
        const KvlTimeValue v = KeepDuration(c.clause);
        EXPECT_EQ(v.value, c.value) << c.clause;
        EXPECT_EQ(v.unit, c.unit) << c.clause;
    }
}

TEST(KvlTimeValue, SpecialFormsAndNoCounts) {
    EXPECT_EQ(KeepDuration("FOREVER").unit, 11);
    EXPECT_EQ(KeepDuration("NEVER").unit, 12);
    KvlTimeValue none = InitTimeValue();
    EXPECT_EQ(FoldTimeValue(none), 10);
    EXPECT_EQ(none.value, 0);
}

TEST(KvlTimeValue, AListContinuedInANestedListIsReadWhole) {
    KvlParseTree tree;
    const int32_t days = tree.ReduceProduction(951, {tree.ReduceToken(937, "1")});
    const int32_t hours = tree.ReduceProduction(952, {tree.ReduceToken(937, "12")});
    const int32_t inner = tree.ReduceProduction(947, {hours});
    const int32_t list = tree.ReduceProduction(947, {days, inner});
    const int32_t clause = tree.ReduceProduction(784, {tree.ReduceProduction(943, {list})});
    KvlTimeValue v = InitTimeValue();
    ReadTimeClause(v, tree.NodeAt(clause));
    EXPECT_EQ(v.days, 1);
    EXPECT_EQ(v.hours, 12);
    EXPECT_EQ(FoldTimeValue(v), 2);
    EXPECT_EQ(v.value, 36);
}

TEST(KvlTimeValue, ACountWithoutItsUnitIsASyntaxError) {
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl("PROCESS 'P' ('S','S')\n\tKEEP_PROCESSES 3\nEND 'P'\n", tree);
    EXPECT_EQ(result.status, KvlParseStatus::SyntaxError);
    EXPECT_EQ(result.message, "Error in KVL in line (3) offset (0)found (END)");
}

}  // namespace
