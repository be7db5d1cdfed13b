// Criteria sets of a view: the operand syntax and cell commits of the condition grid, validation,
// set numbers, and saving the highlight sets and filters to table 38 and back from the view file.
#include "app/tables/criteria_sets.h"

#include "app/documents/view_tables.h"
#include "app/store/repository.h"
#include "app/tables/tests/view_catalogue_fixture.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CriteriaSetsTest : public ViewCatalogueFixture {
protected:
    void SetUp() override {
        ViewCatalogueFixture::SetUp();
        standardView();
        viewField("010", "006", "000", "006", 4, 6, "Opened");
        add(37, code("001", 1, "Asset"));
        add(37, code("001", 2, "Liability"));
        catalogueField("007", "006", 69, 6, 4);
    }
    void TearDown() override {
        SetRepoServerEntry(nullptr);
        ViewCatalogueFixture::TearDown();
    }
    static std::vector<uint8_t> code(const char* list, uint8_t value, const char* text) {
        std::vector<uint8_t> r(32, 0);
        bytes::store_text(r.data(), 0, 4, list);
        r[4] = value;
        bytes::store_text(r.data(), 5, 27, text);
        return r;
    }
    CriteriaContext load(bool filters = false) {
        CriteriaContext c;
        EXPECT_EQ(LoadCriteriaContext("010", filters, c), 0);
        return c;
    }
    static int32_t fieldNamed(const CriteriaContext& c, const std::string& name) {
        for (size_t i = 0; i < c.fields.size(); ++i)
            if (c.fields[i].name == name) return static_cast<int32_t>(i);
        return -1;
    }
    // Fills a grid row through its cell commits; the first failing message.
    static int32_t fill(CriteriaContext& c, int32_t row, const char* field, const char* op, const char* operand,
                        const char* connector = "") {
        for (int32_t column = 0; column < 4; ++column) {
            const char* text = column == 0 ? field : column == 1 ? op : column == 2 ? operand : connector;
            if (int32_t r = CommitCriteriaCell(c, row, column, text); r != 0) return r;
        }
        return 0;
    }
    // Adds a set as Next does: validated, items from the rows, the next free number.
    static std::string addSet(CriteriaContext& c, const std::string& name, int32_t style = 0) {
        EXPECT_EQ(ValidateCriteriaSet(c, name, -1), 0);
        CriteriaSetEntry set{name, NextFreeCriteriaNumber(c), style, CriteriaItemsFromRows(c)};
        c.sets.push_back(set);
        ClearCriteriaRows(c);
        return set.number;
    }
    // The fixture's catalogue is written to the view file, which is then closed and read again.
    static void reopenViewFile() {
        for (int32_t table : {31, 33, 34, 35, 36, 37}) ASSERT_EQ(WriteRepoTableBack(table), 0);
        CloseViewTables();
        ASSERT_EQ(LoadViewTables(), 0);
    }
    static std::vector<std::string> numbersInTable(const char* view) {
        std::vector<std::vector<uint8_t>> records;
        const std::vector<char> key = ViewTextKey({view});
        FindViewTableRecords(38, 0, key.data(), 4, records);
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(bytes::load_text(r.data(), 4, 4) + "/" + bytes::load_text(r.data(), 8, 4));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(CriteriaSetsTest, OperandTexts_GiveTheirMessages) {
    struct Case {
        const char* field;
        const char* op;
        const char* operand;
        int32_t message;
    };
    const Case cases[] = {
        {"Amount", "Within", "5,7", 0},          // two values on "Within"
        {"Amount", "=", "5,7", 215},              // two values where one is taken
        {"Amount", "Within", "[Amount],[Whole]", 0},    // two field references
        {"Amount", "Within", "[Amount],[Nothing]", 211},  // not a view field
        {"Amount", "Within", "[Amount", 212},     // "[" without "]"
        {"Name", "=", "\"open", 213},             // a quote left open
        {"Name", "=", "ab]c", 214},               // "]" inside a plain value
        {"Name", "Within", "\"a\",", 216},        // a comma at the end
        {"Name", "=", "\"a\" b", 215},            // text after a quoted value
        {"Name", "Within", "\"a\",\"b\" c", 215}, // text after the second operand
        {"Opened", "=", "31.13.2020", 211},       // not a date
        {"Code", "=", "Asset", 0},                // a code text of the list
        {"Code", "=", "Equity", 211},             // not in the list
        {"Name", "=", "\"x\"?", 0},               // a prompt
    };
    for (const Case& t : cases) {
        CriteriaContext c = load();
        EXPECT_EQ(fill(c, 0, t.field, t.op, t.operand), t.message) << t.field << " " << t.op << " " << t.operand;
    }
    CriteriaContext c = load();
    EXPECT_EQ(fill(c, 0, "Amount", "Within", "5,7"), 0);
    EXPECT_EQ(c.rows[0].operands.kind[0], 2);
    EXPECT_EQ(c.rows[0].operands.kind[1], 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(c.rows[0].operands.area[1].data(), 0), 7.0f);
    EXPECT_EQ(CommitCriteriaCell(c, 1, 2, "5"), 211);  // an operand on a row without field
    EXPECT_EQ(CommitCriteriaCell(c, 1, 0, "Nothing"), 211);
    EXPECT_EQ(CommitCriteriaCell(c, 1, 1, "=="), 218);
    EXPECT_EQ(CommitCriteriaCell(c, 1, 3, "XOR"), 217);
    // A bad date leaves the row's operands as they were.
    ASSERT_EQ(fill(c, 2, "Opened", "=", ""), 0);
    EXPECT_EQ(CommitCriteriaCell(c, 2, 2, "31.13.2020"), 211);
    EXPECT_EQ(c.rows[2].operands.kind[0], 0);
}

// In a double-byte code page the trail byte of a character may have the value of "[" or "]"; it
// delimits nothing. In a single-byte page the same bytes are characters of their own.
TEST_F(CriteriaSetsTest, OperandTexts_TrailBytesOfDoubleByteCharactersDelimitNothing) {
    const std::string longSound = "\x81\x5B", pair = "\x83\x5D";  // trail bytes '[' and ']' in code page 932
    const std::string dbcsName = "Amt" + pair;
    viewField("010", "011", "000", "003", 2, 4, dbcsName.c_str());
    struct Case {
        UINT codePage;
        const char* field;
        const char* op;
        std::string operand;
        int32_t message;
        int32_t firstKind = 0;  // of a case that is taken
    };
    const Case cases[] = {
        {932, "Name", "=", longSound + pair, 0, 2},                  // plain, both trail bytes inside
        {932, "Name", "Within", longSound + "," + pair, 0, 2},       // two plain values
        {932, "Name", "=", "\"" + pair + "\"?", 0, 3},               // a prompt
        {932, "Amount", "=", "[" + dbcsName + "]", 0, 1},           // a field whose name ends in the pair
        {932, "Amount", "Within", "[Amount],[" + dbcsName + "]", 0, 1},
        {932, "Amount", "=", "[" + dbcsName, 212},                   // the trail byte does not close it
        {932, "Name", "=", longSound + "]", 214},                     // a real "]" still refused
        {1252, "Name", "=", longSound + pair, 214},                   // single-byte: "[" and "]" count
        {1252, "Amount", "=", "[" + dbcsName + "]", 211},             // "]" ends the name early
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.codePage) + " " + t.operand);
        SetActiveCodePage(t.codePage);
        CriteriaContext c = load();
        EXPECT_EQ(fill(c, 0, t.field, t.op, t.operand.c_str()), t.message);
        if (t.message == 0) {
            EXPECT_EQ(c.rows[0].operands.kind[0], t.firstKind);
            if (t.firstKind == 2) {
                EXPECT_EQ(bytes::load_text(c.rows[0].operands.area[0].data(), 0, 36), longSound + (t.operand.find(',') == std::string::npos ? pair : ""));
            }
            if (t.firstKind == 1 && std::string(t.op) == "=") {
                EXPECT_EQ(c.fields[c.rows[0].operands.field[0]].name, dbcsName);
            }
        }
    }
    SetActiveCodePage(1252);
}

TEST_F(CriteriaSetsTest, OperatorList_SortedByTextWithTheirCodes) {
    std::string texts;
    for (const auto& op : CriteriaOperators()) texts += std::string(op.text) + ":" + std::to_string(op.code) + " ";
    EXPECT_EQ(texts, "!=:7 <:4 <=:5 =:1 >:2 >=:3 Within:6 ");
    EXPECT_EQ(CriteriaOperatorIndex(42), 0);
}

TEST_F(CriteriaSetsTest, Validation_DropsRowsWithoutOperatorAndChecksOperandCounts) {
    CriteriaContext c = load();
    EXPECT_EQ(ValidateCriteriaSet(c, "   ", -1), 202);
    ASSERT_EQ(fill(c, 0, "Amount", "Within", "5"), 0);
    EXPECT_EQ(ValidateCriteriaSet(c, "Big", -1), 204);
    ASSERT_EQ(fill(c, 0, "Amount", "Within", "5,9", "AND"), 0);
    ASSERT_EQ(CommitCriteriaCell(c, 1, 0, "Whole"), 0);  // no operator: dropped
    ASSERT_EQ(fill(c, 2, "Whole", ">", "3", "OR"), 0);
    EXPECT_EQ(ValidateCriteriaSet(c, "Big", -1), 0);
    EXPECT_EQ(c.rows[1].field, -1);
    EXPECT_EQ(c.rows[0].connector, 0);  // followed by the dropped row
    const auto items = CriteriaItemsFromRows(c);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].connector, 0);
    c.sets.push_back({"Big", "501", 0, items});
    EXPECT_EQ(ValidateCriteriaSet(c, "Big", -1), 205);
    EXPECT_EQ(ValidateCriteriaSet(c, "Big", 0), 0);  // the set being updated
}

TEST_F(CriteriaSetsTest, NewSetNumbers_FillTheFirstGapFrom501) {
    CriteriaContext c = load();
    EXPECT_EQ(NextFreeCriteriaNumber(c), "501");
    c.sets.push_back({"A", "501", 0, {}});
    c.sets.push_back({"C", "503", 0, {}});
    EXPECT_EQ(NextFreeCriteriaNumber(c), "502");
}

TEST_F(CriteriaSetsTest, SavedSets_ReloadFromTheViewFileAsTyped) {
    CriteriaContext c = load();
    ASSERT_EQ(fill(c, 0, "Name", "=", "\"x\"?", "AND"), 0);
    ASSERT_EQ(fill(c, 2, "Code", "!=", "Liability"), 0);
    FontStyle style;
    style.colour = 0x0000FF;
    const int32_t id = AddFontStyleRecord(style);
    EXPECT_EQ(id, 100);
    EXPECT_EQ(addSet(c, "Prompted", id), "501");
    ASSERT_EQ(SaveCriteriaSets(c), 0);
    EXPECT_EQ(numbersInTable("010"), (std::vector<std::string>{"501/001", "501/002", "501/HHH"}));

    reopenViewFile();
    CriteriaContext again = load();
    ASSERT_EQ(again.sets.size(), 1u);
    EXPECT_EQ(again.sets[0].name, "Prompted");
    EXPECT_EQ(again.sets[0].styleId, 100);
    LoadCriteriaRows(again, again.sets[0]);
    EXPECT_EQ(again.rows[0].operandText, "\"x\"?");
    EXPECT_EQ(again.rows[0].connector, 0);  // row 1 was followed by an empty row
    EXPECT_EQ(again.rows[1].operandText, "Liability");
    FontStyle read;
    ASSERT_TRUE(ReadFontStyle(100, read));
    EXPECT_EQ(read.colour, 0x0000FFu);
    EXPECT_EQ(AddFontStyleRecord(style), 101);
}

// The repository refuses the second add to table 38 of a save.
int g_addsToFail = 0;
void FailingAdds(const RepoRequest& request, RepoReply& reply) {
    if (request.operation == repo_op::Add && request.table == 38 && --g_addsToFail == 0) {
        reply = RepoReply{};
        reply.status = repo_status::NoMemory;
        return;
    }
    DispatchRepoRequest(request, reply);
}

TEST_F(CriteriaSetsTest, FailedSave_KeepsTheOldSets) {
    criteriaSet("010", "501", 0, {{"003", 2, I32(1), {}, 0}});
    criteriaSet("010", "502", 0, {{"003", 2, I32(2), {}, 0}});
    CriteriaContext c = load();
    ASSERT_EQ(c.sets.size(), 2u);
    c.sets.erase(c.sets.begin());
    const auto before = numbersInTable("010");
    g_addsToFail = 2;
    SetRepoServerEntry(FailingAdds);
    EXPECT_NE(SaveCriteriaSets(c), 0);
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(numbersInTable("010"), before);
    ASSERT_EQ(SaveCriteriaSets(c), 0);
    EXPECT_EQ(numbersInTable("010"), (std::vector<std::string>{"502/001", "502/HHH"}));
}

TEST_F(CriteriaSetsTest, Filters_SkipTheViewsOwnSet) {
    view("011", "Own", "007", 0, "001", "010");
    viewField("011", "001", "000", "002", 0, 36, "Name");
    criteriaSet("011", "001", 0, {{"001", 1, {'a'}, {}, 0}});
    criteriaSet("011", "003", 0, {{"001", 1, {'b'}, {}, 0}});
    criteriaSet("011", "600", 0, {{"001", 1, {'c'}, {}, 0}});
    CriteriaContext c;
    ASSERT_EQ(LoadCriteriaContext("011", true, c), 0);
    ASSERT_EQ(c.sets.size(), 1u);
    EXPECT_EQ(c.sets[0].number, "003");
    EXPECT_EQ(NextFreeCriteriaNumber(c), "002");
    EXPECT_EQ(ValidateCriteriaSet(c, "", -1), 206);
    EXPECT_EQ(ValidateCriteriaSet(c, "Set 003", -1), 207);
    // Deleting the listed filter and closing removes it; the own set and the highlight set stay.
    c.sets.clear();
    ASSERT_EQ(SaveCriteriaSets(c), 0);
    EXPECT_EQ(numbersInTable("011"), (std::vector<std::string>{"001/000", "001/HHH", "600/000", "600/HHH"}));
}

}  // namespace

namespace {

class CriteriaApplyTest : public CriteriaSetsTest {};

TEST_F(CriteriaApplyTest, AddUpdateDelete_WithTheirStyles) {
    CriteriaContext c = load();
    int32_t applied = -1;
    FontStyle style;
    EXPECT_EQ(ApplyCriteriaSet(c, false, -1, "X", style, applied), 20);
    ASSERT_EQ(fill(c, 0, "Whole", ">", "3"), 0);
    ASSERT_EQ(ApplyCriteriaSet(c, true, -1, "Big ", style, applied), 0);
    ASSERT_EQ(applied, 0);
    EXPECT_EQ(c.sets[0].number, "501");
    EXPECT_EQ(c.sets[0].name, "Big ");  // highlight set names as typed
    EXPECT_EQ(c.sets[0].styleId, 100);
    // The style record is missing: the update makes a new one.
    ASSERT_EQ(DeleteFontStyleRecord(100), 0);
    style.colour = 7;
    ASSERT_EQ(ApplyCriteriaSet(c, false, 0, "Bigger", style, applied), 0);
    EXPECT_EQ(c.sets[0].number, "501");
    EXPECT_EQ(c.sets[0].styleId, 100);
    FontStyle read;
    ASSERT_TRUE(ReadFontStyle(100, read));
    EXPECT_EQ(read.colour, 7u);
    ASSERT_EQ(SaveCriteriaSets(c), 0);
    EXPECT_EQ(DeleteCriteriaSet(c, 5), 20);
    ASSERT_EQ(DeleteCriteriaSet(c, 0), 0);
    EXPECT_FALSE(ReadFontStyle(100, read));
    EXPECT_TRUE(c.sets.empty());
}

TEST_F(CriteriaApplyTest, FilterNames_AreStoredTrimmed) {
    CriteriaContext c = load(true);
    ASSERT_EQ(fill(c, 0, "Whole", ">", "3"), 0);
    int32_t applied = -1;
    ASSERT_EQ(ApplyCriteriaSet(c, true, -1, "  Small   ", {}, applied), 0);
    EXPECT_EQ(c.sets[0].name, "Small");
    EXPECT_EQ(c.sets[0].styleId, 0);
    EXPECT_EQ(DeleteCriteriaSet(c, 3), 1);
}

}  // namespace
