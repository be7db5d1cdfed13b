// Deleting a process element with what hangs on it: a new process whose two task elements each
// own a record in every dependent table, so that deleting one must take exactly its own records
// (compared as full table images) and leave the other's; the refusals (a condition that uses the
// element, a start element named by another, a decision followed by another when the question is
// declined) change nothing.
// Offsets, tables and codes are stated as numbers.
#include "app/base/org_values.h"
#include "app/calc/expression_services.h"
#include "app/diagram/model/decision_links.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/element_services.h"
#include "app/repository/element_deletion.h"
#include "app/repository/process_scans.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A dependent table: its number, record size, key index field and the offset of that key.
struct DependentTable {
    // keyField is the index the records are read through, and keyOffset is where Removed finds the
    // key it reports. The two need not agree: table 41 is read by index field 5 while its key sits
    // at offset 20.
    int32_t table, size, keyField, keyOffset;
};
// Every table a task element's deletion may touch, with the expressions and the element tables.
const DependentTable kTables[] = {{15, 667, 1, 4}, {18, 58, 0, 0},  {21, 47, 0, 0},  {23, 81, 0, 0},
                                  {24, 37, 0, 0},  {41, 28, 5, 20}, {63, 28, 0, 0},  {66, 28, 0, 0},
                                  {69, 94, 0, 0},  {70, 75, 0, 0},  {71, 79, 0, 0},  {83, 26, 0, 0},
                                  {94, 70, 0, 0},  {96, 80, 0, 0},  {105, 100, 0, 0}, {106, 100, 0, 0},
                                  {77, 136, 0, 0}};

using Image = std::map<int32_t, std::map<std::string, Bytes>>;

// Every record of every dependent table of the current process, by table and record image.
Image TablesImage() {
    Image image;
    for (const auto& t : kTables) {
        std::vector<Bytes> all;
        CopyRecordsInIndexOrder(t.table, t.keyField, all);
        // The whole record serves as the map key, so a record with one changed byte counts as a
        // different record. Two records with identical bytes in one table would share a single
        // entry.
        for (const Bytes& r : all) image[t.table][std::string(r.begin(), r.end())] = r;
    }
    return image;
}

// The keys (at the table's key offset) that are in `before` and no longer in `after`, by table.
std::map<int32_t, std::set<int32_t>> Removed(const Image& before, const Image& after) {
    // The comparison runs one way only. Records that are new in `after` are not reported, and a
    // record changed in place is reported as removed, because its old image is gone.
    std::map<int32_t, std::set<int32_t>> removed;
    for (const auto& t : kTables) {
        auto b = before.find(t.table);
        if (b == before.end()) continue;
        auto a = after.find(t.table);
        for (const auto& [text, r] : b->second) {
            // A table that lost its last record has no entry at all in `after`, so its earlier
            // records must count as removed without looking further.
            if (a == after.end() || a->second.count(text) == 0)
                removed[t.table].insert(bytes::load_i32(r.data(), static_cast<size_t>(t.keyOffset)));
        }
    }
    return removed;
}

// Builds a zeroed record of `size` bytes and stores each int32 at its byte offset. Offsets are not
// checked, so offset + 4 must stay within the size.
Bytes Record(int32_t size, std::initializer_list<std::pair<size_t, int32_t>> ints) {
    Bytes r(static_cast<size_t>(size), 0);
    for (const auto& [offset, value] : ints) bytes::store_i32(r.data(), offset, value);
    return r;
}

// Builds a 667-byte element record: key at 4, definition at 8, name at 12, number at 248 and kind
// at 350. The name is padded with blanks to 35 characters, so "Check order" is followed by 24 of
// them and then by zeros.
Bytes Element(int32_t key, uint8_t kind, const char* name, const char* number, int32_t definition) {
    Bytes e = Record(667, {{4, key}, {8, definition}});
    std::memset(e.data() + 12, ' ', 35);
    std::memcpy(e.data() + 12, name, std::strlen(name));
    std::memcpy(e.data() + 248, number, std::strlen(number));
    e[350] = kind;
    return e;
}

// An expression row whose left operand is of the kind with the 36 data bytes given.
Bytes ExpressionRow(int32_t id, char operandKind, const Bytes& data) {
    Bytes r = Record(94, {{0, id}});
    // Three bytes are copied so that the row number "00" keeps its terminating zero at offset 6.
    std::memcpy(r.data() + 4, "00", 3);
    r[8] = static_cast<uint8_t>(operandKind);
    // The operand area holds 36 bytes, so longer data is cut. With empty data the operand stays
    // zero.
    if (!data.empty()) std::memcpy(r.data() + 10, data.data(), std::min<size_t>(data.size(), 36));
    return r;
}
// The operand's data starts at offset 10 of the row, so the scope lands at 10 of the finished row,
// the 900 at 14 and the -1 at 18.
Bytes FieldReferenceTo(int32_t scope) { return Record(36, {{0, scope}, {4, 900}, {8, -1}}); }
// The text must fit in 36 bytes, since the copy is not bounded. The longest one used here, "x =
// Check order_01 OR y", has 23 characters.
Bytes LiteralText(const char* text) {
    Bytes d(36, 0);
    std::memcpy(d.data(), text, std::strlen(text));
    return d;
}

// Locks the table on its own key field, writes, and hands the code from the lock back to the
// release. The status of the write is returned only after the release, so a failed write leaves no
// lock behind.
int32_t Write(int32_t kind, int32_t table, const Bytes& r) {
    const int32_t field = RepoKeyField(table);
    const int32_t code = LockRepoTable(table, field);
    const int32_t status = WriteRepoRecord(kind, table, r.data());
    ReleaseRepoTable(code, table, field);
    return status;
}

// Gives each test a new process as the current one, holding two task elements with parallel sets
// of dependent records. The second set is the control: a deletion that reaches too far shows up as
// keys above 100 in Removed.
class ElementDeletionTest : public OrganisationFixture {
protected:
    static constexpr int32_t kFirst = 101;
    static constexpr int32_t kSecond = 102;

    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        process_ = newProcess("Deletions");
        ASSERT_NE(process_, 0);
        // The tables written below belong to the current process, so it has to be selected before
        // the first record is added.
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        ResetElementTablesForTest();
        // Each task element owns one record of every dependent table; keys of the second one's
        // records are the first one's + 100.
        for (int32_t e : {kFirst, kSecond}) {
            // Added to the small keys below to keep the two sets apart: the first element's table
            // 18 record has key 7, the second's 107.
            const int32_t k = e == kFirst ? 0 : 100;
            // Both elements carry number "01" and definition 5, so only their keys and names tell
            // them apart.
            Bytes element = Element(e, 1, e == kFirst ? "Check order" : "File order", "01", 5);
            // 379 and 404 hold the data field keys 501 and 502, which the first test expects in
            // the change list under kind 21. 400 and 478 name the expressions 31 and 32 of table
            // 69, and 611 names the table 94 record 41.
            bytes::store_i32(element.data(), 379, 501 + k);
            bytes::store_i32(element.data(), 404, 502 + k);
            bytes::store_i32(element.data(), 400, 31 + k);
            bytes::store_i32(element.data(), 478, 32 + k);
            bytes::store_i32(element.data(), 611, 41 + k);
            // Notes of the element, in the process's long texts.
            const std::string text = e == kFirst ? "Checked by hand." : "Filed by date.";
            HGLOBAL notes = NewTextBlock(text);
            // The length passed includes the terminating zero, hence the + 1. The test still frees
            // the block itself afterwards.
            const int32_t notesKey = StoreNewLongText(&notes, static_cast<int32_t>(text.size() + 1), 1);
            GlobalFree(notes);
            ASSERT_NE(notesKey, 0);
            (e == kFirst ? firstNotes_ : secondNotes_) = notesKey;
            bytes::store_i32(element.data(), 454, notesKey);
            add(15, element);
            add(18, Record(58, {{0, 7 + k}, {4, e}, {8, 5}}));
            // The record points at the table 18 record through offset 8 and names the role at 12:
            // 66 for the first element, 166 for the second.
            add(21, Record(47, {{0, 8 + k}, {4, e}, {8, 7 + k}, {12, 66 + k}}));
            add(23, Record(81, {{0, 9 + k}, {4, e}}));
            // Holds no element key, only the key of the table 23 record at offset 4, so a deletion
            // can reach it only through its parent. Table 71 hangs on table 70 and table 106 on
            // table 105 in the same way.
            add(24, Record(37, {{0, 10 + k}, {4, 9 + k}}));
            // Here the element is named at offset 8, not at 4, and offset 12 names another
            // element, 999. In table 105 the element sits at offset 43.
            add(70, Record(75, {{0, 11 + k}, {8, e}, {12, 999}}));
            add(71, Record(79, {{0, 12 + k}, {4, 11 + k}}));
            add(66, Record(28, {{0, 13 + k}, {4, e}}));
            add(83, Record(26, {{0, 14 + k}, {4, e}, {8, 77 + k}}));
            add(105, Record(100, {{0, 15 + k}, {43, e}}));
            add(106, Record(100, {{0, 16 + k}, {4, 15 + k}}));
            add(96, Record(80, {{0, 17 + k}, {4, e}}));
            add(63, Record(28, {{0, 18 + k}, {4, e}, {12, 503 + k}}));
            add(94, Record(70, {{0, 41 + k}, {4, e}}));
            add(69, ExpressionRow(31 + k, '0', {}));
            add(69, ExpressionRow(32 + k, '0', {}));
        }
        // A mapping into the first element from elsewhere goes with it too.
        add(70, Record(75, {{0, 19}, {8, 999}, {12, kFirst}}));
        // Marks the boxes already shown during set-up, so that newBoxes returns only those that
        // come later.
        boxesBefore_ = boxTexts().size();
    }
    void TearDown() override {
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }

    // ASSERT_EQ leaves only this helper when it fails, not the calling test, which goes on with
    // the failure recorded. The table number is printed to tell which add it was.
    static void add(int32_t table, const Bytes& r) { ASSERT_EQ(Write(repo_write::Add, table, r), 0) << table; }
    std::vector<std::string> newBoxes() const {
        auto all = boxTexts();
        return {all.begin() + static_cast<long>(boxesBefore_), all.end()};
    }

    int32_t process_ = 0;
    size_t boxesBefore_ = 0;
    int32_t firstNotes_ = 0;
    int32_t secondNotes_ = 0;
};

// The expected map is compared as a whole, so one key too many fails the test just as one too few
// does.
TEST_F(ElementDeletionTest, TaskElementTakesExactlyItsOwnDependentRecords) {
    const Image before = TablesImage();
    ASSERT_EQ(DeleteProcessElementRecord(kFirst, 0, 0), 0);
    // Record 19 of table 70 belongs here although it names the element at offset 12, the other end
    // of the mapping.
    std::map<int32_t, std::set<int32_t>> expected = {
        {15, {kFirst}}, {18, {7}},  {21, {8}},  {23, {9}},        {24, {10}}, {63, {18}},  {66, {13}},
        {69, {31, 32}}, {70, {11, 19}}, {71, {12}}, {83, {14}}, {94, {41}}, {96, {17}}, {105, {15}},
        {106, {16}}};
    // The key of the long text is handed out at run time, so it cannot stand in the list above.
    expected[77] = {firstNotes_};
    EXPECT_EQ(Removed(before, TablesImage()), expected);
    EXPECT_TRUE(newBoxes().empty());
    // What the process came to drop is in its change list: the role (4), the procedure of table
    // 83 (31), the data fields of the element and its field mapping (21), and the task itself (2).
    for (auto [kind, key] : std::vector<std::pair<int32_t, int32_t>>{{4, 66}, {31, 77}, {21, 501}, {21, 502},
                                                                     {21, 503}, {2, 5}})
        EXPECT_EQ(IsInProcessChangeList(kind, key), 2) << kind << " " << key;
    // Role 166 belongs to the second element, which stays, so it must not be listed.
    EXPECT_EQ(IsInProcessChangeList(4, 166), 0);
}

TEST_F(ElementDeletionTest, MissingElementDeletesNothing) {
    const Image before = TablesImage();
    // A key that no element has gives 0, the same status as a successful deletion, so callers
    // cannot tell the two apart by it.
    EXPECT_EQ(DeleteProcessElementRecord(555, 0, 0), 0);
    EXPECT_TRUE(Removed(before, TablesImage()).empty());
}

TEST_F(ElementDeletionTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        // With 1 the deletion still refuses but shows no message box. The first two cases use the
        // same kind of reference and differ in the boxes expected.
        int32_t quiet;
        // Runs inside the loop just before its own case, so the records of one case are not there
        // while another is tested.
        std::function<void()> arrange;
        int32_t element;
        std::vector<std::string> boxes;
    };
    // The expected message is catalogue text 311 without its last two characters, followed by the
    // name of element 103, which holds the offending expression 60 at offset 396.
    const std::string used =
        catalogueText(311, 0).substr(0, catalogueText(311, 0).size() - 2) + " File order .";
    const Case cases[] = {
        {"a field reference scoped to the element", 0,
         [] {
             add(69, ExpressionRow(60, '1', FieldReferenceTo(kFirst)));
             Bytes user = Element(103, 8, "File order", "02", 0);
             bytes::store_i32(user.data(), 396, 60);
             add(15, user);
         },
         kFirst, {}},
        {"quietly", 1, [] { add(69, ExpressionRow(60, '1', FieldReferenceTo(kFirst))); }, kFirst, {}},
        {"its name and number in a function text", 1,
         [] { add(69, ExpressionRow(61, '4', LiteralText("UPPER(Check order_01)"))); }, kFirst, {}},
        {"a start element named by another", 0,
         [] {
             // Element 111 names the start element 110 at offset 501, and that alone makes the
             // deletion of 110 refuse.
             add(15, Element(110, 16, "Start", "01", 0));
             add(15, Record(667, {{4, 111}, {501, 110}}));
         },
         110, {catalogueText(735, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const Image before = TablesImage();
        boxesBefore_ = boxTexts().size();
        EXPECT_EQ(DeleteProcessElementRecord(c.element, c.quiet, 0), 1);
        EXPECT_TRUE(Removed(before, TablesImage()).empty());
        // The first case has an empty list in the table and gets its expected box here, because
        // that text is put together from the catalogue.
        if (std::string(c.name) == "a field reference scoped to the element")
            EXPECT_EQ(newBoxes(), std::vector<std::string>{used});
        else
            EXPECT_EQ(newBoxes(), c.boxes);
        // Undo the arrangement for the next case.
        for (int32_t id : {60, 61}) DeleteExpressionRows(id);
        // The same keys are cleared after each case, whether it made them or not, so the status is
        // ignored. The record needs only its key for the deletion.
        for (int32_t key : {103, 110, 111}) {
            Bytes e = Record(667, {{4, key}});
            Write(repo_write::Delete, 15, e);
        }
    }
}

TEST_F(ElementDeletionTest, NameInTextCountsOnlyAsAWholeName) {
    // A longer name that merely begins with the element's is no use of it.
    add(69, ExpressionRow(62, '4', LiteralText("UPPER(Check order_011)")));
    // The search returns the id of the expression that uses the element, or 0. "Check order_01" is
    // found inside "Check order_011", but the digit after it makes it part of a longer name.
    EXPECT_EQ(FindExpressionUsingElement(kFirst), 0);
    // Row 62 goes first, so that the next search can only be answered by row 63.
    DeleteExpressionRows(62);
    add(69, ExpressionRow(63, '4', LiteralText("x = Check order_01 OR y")));
    EXPECT_EQ(FindExpressionUsingElement(kFirst), 63);
}

// Needs no organisation, only the global editing mode. A word counts only when it stands alone:
// "BAND b" at 1 fails for the letter before it and "a ANDb" at 2 for the letter after it. In mode
// 2 "and" is accepted and "AND" is not. Position 5 of "ab" lies past the end and gives 0.
TEST(ConditionKeywords, KeywordsOperatorsAndModeTwoCase) {
    struct Case {
        const char* text;
        int32_t position;
        int32_t editingMode;
        int32_t expected;
    };
    const Case cases[] = {
        {"a(b", 1, 0, 1},       {"a = b", 2, 0, 1},      {"a AND b", 2, 0, 1},  {"a and b", 2, 0, 1},
        {"a AND b", 2, 2, 0},   {"a and b", 2, 2, 1},    {"a OR(b", 2, 2, 0},   {"BAND b", 1, 0, 0},
        {"a ANDb", 2, 0, 0},    {"IS NULL", 0, 0, 1},    {"is NULL", 0, 0, 0},  {"a mod 2", 2, 0, 1},
        {"NOT", 0, 0, 1},       {"ab", 1, 0, 0},         {"ab", 5, 0, 0},
    };
    for (const Case& c : cases) {
        OrgValues().editingMode = c.editingMode;
        EXPECT_EQ(IsKeywordAt(c.text, c.position), c.expected) << c.text << " @" << c.position << " mode "
                                                               << c.editingMode;
    }
    // The mode is global and no fixture resets it here, so later tests would otherwise run in the
    // last case's mode.
    OrgValues().editingMode = 0;
}

TEST_F(ElementDeletionTest, ShapeOfKind13KeepsElementsOfOtherKinds) {
    // The first shape of the new process sits in slot 35.
    Bytes shape(53, 0);
    bytes::store_i32(shape.data(), 8, 60);
    bytes::store_i32(shape.data(), 12, 60);
    shape[20] = 13;
    // The shape names element 170, which is of kind 1 although the shape is of kind 13.
    bytes::store_i32(shape.data(), 31, 170);
    ASSERT_EQ(RunRepoRequest(201, 14, 1, 0, shape.data()).status, 0);
    add(15, Element(170, 1, "Note", "01", 0));
    add(15, Element(171, 13, "Label", "01", 0));
    const Image before = TablesImage();
    // With slot 35 given, the shape's kind 13 is held against the element's kind: 170 is of kind 1
    // and is refused, 171 is of kind 13 and goes. With slot 0 there is no shape to compare, and
    // 170 goes too.
    EXPECT_EQ(DeleteProcessElementRecord(170, 0, 35), 1);
    EXPECT_TRUE(Removed(before, TablesImage()).empty());
    EXPECT_EQ(DeleteProcessElementRecord(171, 0, 35), 0);
    EXPECT_EQ(DeleteProcessElementRecord(170, 0, 0), 0);
    const std::map<int32_t, std::set<int32_t>> expected = {{15, {170, 171}}};
    EXPECT_EQ(Removed(before, TablesImage()), expected);
}

TEST_F(ElementDeletionTest, TaskDependentsTestAndDelete) {
    // With 0 as second argument the call only tells whether dependents exist, and with 1 it
    // deletes them. The last check shows that the second element's dependents are still there.
    EXPECT_EQ(DeleteTaskDependents(kFirst, 0), 1);
    EXPECT_EQ(DeleteTaskDependents(kFirst, 1), 0);
    EXPECT_EQ(DeleteTaskDependents(kFirst, 0), 0);
    EXPECT_EQ(DeleteTaskDependents(kSecond, 0), 1);
}

TEST_F(ElementDeletionTest, DecisionElementTakesItsLinksAndReleasesItsChoices) {
    Bytes decision = Element(120, 8, "Approve", "01", 9);
    bytes::store_i32(decision.data(), 396, 70);
    add(15, decision);
    add(69, ExpressionRow(70, '0', {}));
    add(41, Record(28, {{0, 1}, {4, 9}, {12, 120}, {20, 1}}));
    add(41, Record(28, {{0, 2}, {4, 9}, {12, 120}, {20, 2}}));
    Bytes choice = Element(121, 12, "Yes", "01", 1);
    // 384 names the element that this choice follows, and 396 its expression.
    bytes::store_i32(choice.data(), 384, 120);
    bytes::store_f32(choice.data(), 263, 40.0f);
    bytes::store_i32(choice.data(), 396, 71);
    add(15, choice);
    add(69, ExpressionRow(71, '0', {}));
    add(41, Record(28, {{0, 1}, {4, 9}, {8, 120}, {12, 121}, {20, 3}}));

    const Image before = TablesImage();
    ASSERT_EQ(DeleteProcessElementRecord(120, 0, 0), 0);
    const Image after = TablesImage();
    // Link 3 is missing from the list on purpose: it names 120 at offset 8 but belongs to element
    // 121 at offset 12, and it stays unchanged.
    const std::map<int32_t, std::set<int32_t>> expected = {{15, {120, 121}}, {41, {1, 2}}, {69, {70, 71}}};
    EXPECT_EQ(Removed(before, after), expected);  // 121 changed, not gone
    std::vector<Bytes> found;
    const int32_t key = 121;
    ASSERT_EQ(FindRecords(15, 1, &key, found), 0);
    ASSERT_EQ(found.size(), 1u);
    // The choice stays in the table, but its percentage drops from 40 to 0 and its reference to
    // expression 71 is cleared, since that expression is gone.
    EXPECT_EQ(bytes::load_f32(found[0].data(), 263), 0.0f);
    EXPECT_EQ(bytes::load_i32(found[0].data(), 396), 0);
    EXPECT_EQ(IsInProcessChangeList(8, 9), 2);

    // A decision that another decision follows stays with everything it has.
    add(15, Element(130, 8, "First", "01", 9));
    Bytes follower = Element(131, 8, "Second", "01", 9);
    bytes::store_i32(follower.data(), 384, 130);
    add(15, follower);
    const Image kept = TablesImage();
    // The answer has to be queued before the deletion, which asks its question during the call.
    presenter_->answer(IDCANCEL);  // question 142 declined
    EXPECT_EQ(DeleteProcessElementRecord(130, 0, 0), 1);
    EXPECT_TRUE(Removed(kept, TablesImage()).empty());
}

TEST_F(ElementDeletionTest, ChoiceElementTakesItsLinksAndExpression) {
    Bytes choice = Element(140, 12, "No", "01", 2);
    bytes::store_i32(choice.data(), 396, 72);
    add(15, choice);
    add(69, ExpressionRow(72, '0', {}));
    add(41, Record(28, {{0, 2}, {4, 9}, {12, 140}, {20, 4}}));
    const Image before = TablesImage();
    ASSERT_EQ(DeleteProcessElementRecord(140, 0, 0), 0);
    const std::map<int32_t, std::set<int32_t>> expected = {{15, {140}}, {41, {4}}, {69, {72}}};
    EXPECT_EQ(Removed(before, TablesImage()), expected);
    EXPECT_EQ(IsInProcessChangeList(9, 2), 2);
}

TEST_F(ElementDeletionTest, ProcessElementRecordsItsProcess) {
    Bytes sub = Element(150, 4, "Sub", "01", 0);
    // Offset 273 names the process this element stands for. It is what the change list receives
    // under kind 11.
    bytes::store_i32(sub.data(), 273, 4242);
    bytes::store_i32(sub.data(), 611, 43);
    add(15, sub);
    add(94, Record(70, {{0, 43}, {4, 150}}));
    add(66, Record(28, {{0, 44}, {4, 150}}));
    const Image before = TablesImage();
    ASSERT_EQ(DeleteProcessElementRecord(150, 0, 0), 0);
    const std::map<int32_t, std::set<int32_t>> expected = {{15, {150}}, {66, {44}}, {94, {43}}};
    EXPECT_EQ(Removed(before, TablesImage()), expected);
    EXPECT_EQ(IsInProcessChangeList(11, 4242), 2);
}

// A repository that refuses to delete field mappings, as a full disk would refuse a write.
RepoServerEntryFn g_realServer = nullptr;
void RefuseFieldMappingDeletes(const RepoRequest& request, RepoReply& reply) {
    // Only operation 203 on table 63 is refused. Other requests go on to the real server, so the
    // deletion runs normally up to that point.
    if (request.operation == 203 && request.table == 63) {
        reply = RepoReply{};
        reply.status = 19;
        return;
    }
    g_realServer(request, reply);
}

TEST_F(ElementDeletionTest, FailedFieldMappingDeletionKeepsTheElement) {
    g_realServer = SetRepoServerEntry(RefuseFieldMappingDeletes);
    const int32_t status = DeleteProcessElementRecord(kFirst, 0, 0);
    // The real server is put back before anything is checked, so the reads below and the tear-down
    // do not go through the refusing one.
    SetRepoServerEntry(g_realServer);
    EXPECT_EQ(status, 19);
    std::vector<Bytes> found;
    const int32_t key = kFirst;
    const int32_t code = LockRepoTable(15, 1);
    EXPECT_EQ(FindRecords(15, 1, &key, found), 0);
    ReleaseRepoTable(code, 15, 1);
    // Only the element record itself is checked here. The test does not say whether dependents
    // deleted before the failure come back.
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(newBoxes(), std::vector<std::string>{catalogueText(0, 19)});
    // The element tables were closed again: a second open and close balances.
    OpenElementTables();
    CloseElementTables();
}

TEST_F(ElementDeletionTest, DecisionLinksOfABinaryDecisionAndOfAChoice) {
    // The decision's Yes (outcome 1) and No (outcome 0) choices.
    Bytes yes = Record(78, {{0, 51}, {40, 9}});
    std::memcpy(yes.data() + 4, "Yes", 3);
    yes[49] = 1;
    Bytes no = Record(78, {{0, 52}, {40, 9}});
    std::memcpy(no.data() + 4, "No", 2);
    ASSERT_EQ(addOrgRecord(47, yes), 0);
    ASSERT_EQ(addOrgRecord(47, no), 0);
    Bytes decision = Element(160, 8, "Approve", "01", 9);
    // 263 holds the percentage for the Yes choice and 360 the one for No, which gives the links
    // with 70 and 30 below.
    bytes::store_f32(decision.data(), 263, 70.0f);
    bytes::store_f32(decision.data(), 360, 30.0f);
    EXPECT_EQ(AddDecisionLink(decision.data(), 0), 0);
    Bytes choice = Element(161, 12, "Yes", "01", 51);
    bytes::store_i32(choice.data(), 259, 9);
    bytes::store_i32(choice.data(), 384, 160);
    bytes::store_f32(choice.data(), 263, 25.0f);
    EXPECT_EQ(AddDecisionLink(choice.data(), 1), 0);
    EXPECT_EQ(AddDecisionLink(Element(162, 1, "Task", "01", 5).data(), 0), 0);

    std::vector<Bytes> links;
    // Index field 5 gives the links in the order of their own keys, so the expected list is in the
    // order they were added.
    CopyRecordsInIndexOrder(41, 5, links);
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, float>> got;
    for (const Bytes& l : links)
        got.emplace_back(bytes::load_i32(l.data(), 0), bytes::load_i32(l.data(), 4), bytes::load_i32(l.data(), 8),
                         bytes::load_i32(l.data(), 12), bytes::load_f32(l.data(), 16));
    // Each tuple is choice, decision, element followed, owning element and percentage. The
    // decision's own links follow no element, hence the 0.
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, float>> expected = {
        {51, 9, 0, 160, 70.0f}, {52, 9, 0, 160, 30.0f}, {51, 9, 160, 161, 25.0f}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(DeleteDecisionLinks(160), 0);
    CopyRecordsInIndexOrder(41, 5, links);
    // The links are matched by their owner at offset 12. The choice's link names 160 only at
    // offset 8, so it is the one left.
    EXPECT_EQ(links.size(), 1u);
    EXPECT_EQ(DeleteDecisionLinks(999), 0);
}

}  // namespace
