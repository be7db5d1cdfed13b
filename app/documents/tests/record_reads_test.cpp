// Single-record reads for dialogs: the getters with a present and a missing record, the scans of one
// key, the per-process reads (also of a process that is not current, and of one that is not open),
// item names for every table kind, element numbers, and the rule that every table a read opens is
// released again.
#include "app/documents/element_numbers.h"
#include "app/documents/item_names.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_record_reads.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/base/org_values.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A record image written by literal offsets.
struct RecordImage {
    // The buffer starts as zeros, so a field that a test does not set reads as 0 and text copied
    // in is followed by a zero byte. The setters return the image itself, which lets a whole
    // record be written as one chained expression. They do no bounds check of their own: offset
    // plus field width must stay within the size given to the constructor.
    std::vector<uint8_t> b;
    explicit RecordImage(size_t size) : b(size, 0) {}
    RecordImage& i32(size_t at, int32_t v) { bytes::store_i32(b.data(), at, v); return *this; }
    RecordImage& u8(size_t at, uint8_t v) { b[at] = v; return *this; }
    RecordImage& f32(size_t at, float v) { bytes::store_f32(b.data(), at, v); return *this; }
    // Copies the characters without a terminator. The reader finds the end through the zero byte
    // that follows, so the field needs one spare byte that no other setter fills, as with "T01" at
    // 277, which leaves 280 at zero.
    RecordImage& text(size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); return *this; }
    // Unlike text(), this fills a fixed-width field. A name written with width 36 is later
    // expected back as 35 padded characters, which is why the expectations use pad_text(..., 35)
    // and, for the 236-byte names, pad_text(..., 235).
    RecordImage& padded(size_t at, size_t width, const std::string& s) { bytes::store_padded(b.data(), at, width, s); return *this; }
};

// Loaded, and which index places hold an index, for every table of the directory.
struct TableStates {
    // Runs parallel to indexes: entry t of both vectors describes the same table.
    std::vector<bool> loaded;
    // One bit per index place, bit p being set when place p holds an index. Places 0 and 2 in use
    // give 1 + 4 = 5.
    std::vector<uint32_t> indexes;
    bool operator==(const TableStates&) const = default;
};

// Takes a copy of the shared server state without changing it. Two captures compare equal only
// when no table was loaded or closed between them and the same index places are occupied, so one
// taken before a call and one after it show what the call left behind.
TableStates CaptureTableStates() {
    TableStates s;
    RepoServerState& server = RepoServer();
    for (size_t t = 0; t < server.tables.size(); ++t) {
        s.loaded.push_back(server.tables[t].loaded());
        uint32_t mask = 0;
        for (size_t p = 0; p < server.indexes[t].size(); ++p) {
            // The mask has 32 bits, so a table may have at most 32 index places for this shift to
            // stay valid.
            if (server.indexes[t][p]) mask |= 1u << p;
        }
        s.indexes.push_back(mask);
    }
    return s;
}

// Record keys shared by the fixture's data and the expectations. A key is unique only inside its
// table: the elements 7 to 10 live in table 15, the choices 11 to 13 in table 47 and the data
// fields 31 to 33 in table 58. Key 99 has to stay unused, because the tests ask for it as the
// missing record.
constexpr int32_t kDecision = 3;
constexpr int32_t kYes = 11, kNo = 12, kMaybe = 13;
constexpr int32_t kTask = 4;
constexpr int32_t kResource = 5;
constexpr int32_t kPhi = 6;
constexpr int32_t kProcedure = 8;
constexpr int32_t kStructure = 31, kMemberField = 32, kPlainField = 33;
constexpr int32_t kTaskElement = 7, kDecisionElement = 8, kProcessElement = 9, kGoToElement = 10;

// Builds an organisation with two open processes. process_ is created last and is therefore the
// current one when a test starts, while other_ is open but not current. Most of the process data
// goes into process_; other_ gets one record of table 94 and a filled process record, so reads
// that must switch process can be told apart from reads of the current one.
class RecordReadsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        fillOrganisation();
        other_ = newProcess("Other Process");
        ASSERT_NE(other_, 0);
        // This has to come before the next newProcess call, because the record is added to
        // whichever process is current. As a result table 94 holds key 2 with the value 77 in
        // other_ and key 1 in process_.
        addProcessRecord(other_, {{94, RecordImage(70).i32(0, 2).i32(4, 77)}});
        process_ = newProcess("Order Handling");
        ASSERT_NE(process_, 0);
        fillProcess();
    }
    // One test sets the shared editingMode to 4. Resetting the organisation values here keeps that
    // mode from reaching the tests that run afterwards.
    void TearDown() override {
        ResetOrgValues();
        OrganisationFixture::TearDown();
    }

    // Adds organisation records; tables in `asLoaded` stay loaded with their key index (the
    // getters read them as loaded), the others are written back and closed.
    void fillOrganisation() {
        // The pairs are table number and record image. Several records exist to be passed over:
        // choice Maybe repeats outcome 0, Form B is not of kind 12, and the third record of table
        // 60 carries a 1 at byte 18. Bytes such as 0xFE, 0xFD and 0xFC are there to tell signed
        // from unsigned reads, for example 0xFE as -2.
        const std::vector<std::pair<int32_t, RecordImage>> records = {
            {39, RecordImage(56).i32(0, kDecision).padded(4, 36, "Approve order").u8(48, 2).u8(49, 5)},
            {39, RecordImage(56).i32(0, 14).padded(4, 36, "Route").u8(48, 0xFE)},
            {47, RecordImage(78).i32(0, kYes).padded(4, 36, "Yes").i32(40, kDecision).f32(45, 60.0f).u8(49, 1).i32(55, 21)},
            {47, RecordImage(78).i32(0, kNo).padded(4, 36, "No").i32(40, kDecision).f32(45, 40.0f).u8(49, 0).i32(55, 22)},
            {47, RecordImage(78).i32(0, kMaybe).padded(4, 36, "Maybe").i32(40, kDecision).f32(45, 5.0f).u8(49, 0)},
            {10, RecordImage(384).i32(0, kTask).u8(4, 0).padded(5, 236, "Check stock").i32(280, 44).i32(284, 23)},
            {3, RecordImage(218).i32(0, kResource).padded(4, 36, "Clerk").u8(40, 0xFD).i32(72, 72).i32(76, 12).u8(84, 1)},
            {12, RecordImage(122).i32(0, kPhi).padded(4, 36, "Invoice").i32(102, 24)},
            {78, RecordImage(102).i32(0, kProcedure).padded(4, 36, "Procedure").text(41, "Short").u8(40, 0xFC).i32(56, 56).i32(60, 60)},
            {58, RecordImage(348).i32(0, kStructure).padded(4, 36, "Order").u8(40, 4).i32(113, 3)},
            {58, RecordImage(348).i32(0, kMemberField).padded(4, 36, "Amount").u8(40, 4).u8(121, 0).i32(113, 9)},
            {58, RecordImage(348).i32(0, kPlainField).padded(4, 36, "Default").u8(40, 1).u8(121, 2).i32(113, 13)},
            {59, RecordImage(222).i32(0, 1).i32(4, kStructure).i32(8, kMemberField).i32(57, 7)},
            {60, RecordImage(27).i32(0, 1).i32(4, kResource).i32(8, kMemberField).i32(12, 1)},
            {60, RecordImage(27).i32(0, 2).i32(4, kResource).i32(8, kStructure).i32(12, 2)},
            {60, RecordImage(27).i32(0, 3).i32(4, kResource).i32(8, kPlainField).i32(12, 2).u8(18, 1)},
            {73, RecordImage(26).i32(0, 1).i32(4, kResource).i32(8, 88)},
            {44, RecordImage(369).i32(0, 1).text(4, "Form A").u8(260, 12).text(262, "Shown A").i32(356, kResource)},
            {44, RecordImage(369).i32(0, 2).text(4, "Form B").u8(260, 7).i32(356, kResource)},
            {44, RecordImage(369).i32(0, 3).text(4, "Form C").u8(260, 12).i32(356, kResource)},
            {6, RecordImage(69).u8(0, 2).i32(1, 42).text(5, "Retail")},
            // The primary flag is byte 15; byte 140 of the first is another field.
            {90, RecordImage(200).i32(0, 1).text(4, "Domain").u8(14, 1).u8(140, 1)},
            {90, RecordImage(200).i32(0, 2).text(4, "Group").u8(14, 1).u8(15, 1)},
        };
        for (const auto& [table, image] : records) ASSERT_EQ(addOrgRecord(table, image.b), 0) << table;
        // Writing back comes before closing, so that the added records are in the store when a
        // getter opens the table again. After this loop a getter on table 47, for example, has to
        // load the table itself, whereas 3, 10 and 39 are still loaded.
        for (int32_t table : {47, 12, 78, 58, 59, 60, 73, 44, 6, 90}) {
            ASSERT_EQ(call(repo_op::WriteBack, table).status, 0) << table;
            ASSERT_EQ(call(repo_op::Close, table).status, 0) << table;
        }
        // Builds the index on field 0, the key, for the three tables left loaded.
        for (int32_t table : {3, 10, 39}) call(repo_op::IndexField, table, 0);
        LoadOrgTextsTable();
        // Key 23 is the notes key that the task record holds at offset 284, so this text becomes
        // the notes of kTask. The phi's notes key 24 gets no text here, which one of the checks
        // relies on.
        HGLOBAL notes = NewTextBlock("<Notes><Note-1>Stock is checked daily.</Note-1></Notes>");
        // The stored length counts the terminating zero, hence the + 1.
        int32_t length = static_cast<int32_t>(std::strlen("<Notes><Note-1>Stock is checked daily.</Note-1></Notes>")) + 1;
        ASSERT_EQ(StoreLongText(&notes, length, 23, 0), 23);
        // The block remains the test's own after storing and has to be freed here.
        GlobalFree(notes);
    }

    // The process argument is ignored: the records go to the process that is current, so a caller
    // must have created or selected the right one beforehand. The ASSERT macros return from the
    // enclosing function, which requires this helper to return void.
    static void addProcessRecord(int32_t, const std::vector<std::pair<int32_t, RecordImage>>& records) {
        for (const auto& [table, image] : records) ASSERT_EQ(WriteRepoRecord(repo_write::Add, table, image.b.data()), 0) << table;
    }

    // Fills process_, which must be current, and then changes the process record of other_. Many
    // marks equal their own offset or table number, such as 631 at offset 631 or 83 in table 83,
    // so a read from the wrong place gives a visibly different number. Elements carry their key at
    // offset 4 rather than 0, the definition key at 8, the number text at 248 and the kind at 350.
    void fillProcess() {
        addProcessRecord(process_, {
            {15, RecordImage(667).i32(4, kTaskElement).i32(8, kTask).padded(12, 236, "Check stock").text(248, "03")
                     .f32(263, 1.5f).u8(267, 2).i32(268, 268).u8(350, 1).u8(353, 3).f32(360, 2.5f).i32(379, 379)
                     .i32(400, 400).i32(404, 404).i32(412, 412).u8(510, 0xFF).i32(555, 0).i32(631, 631)},
            {15, RecordImage(667).i32(4, kDecisionElement).i32(8, kDecision).padded(12, 236, "Approve").text(248, "11")
                     .u8(350, 8).i32(396, 1234)},
            {15, RecordImage(667).i32(4, kProcessElement).i32(273, other_).padded(12, 236, "Sub").u8(350, 4)},
            {15, RecordImage(667).i32(4, kGoToElement).padded(12, 236, "Go to").text(248, "01").text(277, "T01").u8(350, 10)},
            {16, RecordImage(126).i32(0, 2).i32(4, kPhi).padded(8, 36, "Invoice use").text(44, "07")},
            {17, RecordImage(137).i32(0, 3).i32(64, 64)},
            {94, RecordImage(70).i32(0, 1).i32(4, kTaskElement)},
            {18, RecordImage(58).i32(0, 1).i32(4, 18)},
            {83, RecordImage(26).i32(0, 1).i32(4, 83)},
            {23, RecordImage(81).i32(0, 1).i32(4, 23)},
            {41, RecordImage(28).i32(0, kYes).i32(20, 1)},
            {66, RecordImage(28).i32(0, 1).i32(4, 66)},
            {62, RecordImage(44).i32(0, 1).i32(4, 62)},
            {63, RecordImage(28).i32(0, 1).i32(4, 63)},
            {64, RecordImage(56).i32(0, 1).i32(4, 64)},
            {70, RecordImage(75).i32(0, 1).i32(4, 70)},
            {87, RecordImage(96).i32(0, 1).i32(4, 87)},
        });
        // The record is read first and only selected fields are replaced, so the id and the name
        // given by newProcess survive the write back.
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(other_, record.data()), 0);
        // Ten characters and the terminator fill the 11 bytes from 565 to 575 exactly; the next
        // field starts at 576.
        bytes::store_text(record.data(), 565, 11, "OTHER-TEXT");
        // Offset 634 is the group that CompareElementProcessGroup compares. other_ gets 6, while
        // process_ keeps 0 until a test gives it 5.
        bytes::store_i32(record.data(), 634, 6);
        bytes::store_i32(record.data(), 630, 630);
        bytes::store_i32(record.data(), 460, 460);
        bytes::store_i32(record.data(), 576, 576);
        bytes::store_i32(record.data(), 448, 448);
        bytes::store_i32(record.data(), 452, 452);
        bytes::store_i32(record.data(), 652, 652);
        bytes::store_i32(record.data(), 542, 542);
        record[628] = 4;
        // Read back as a signed byte, so GetProcessMultiProcedure is expected to give -1 and not
        // 255.
        record[629] = 0xFF;
        ASSERT_EQ(WriteOpenProcessRecord(other_, record.data()), 0);
    }

    // The process that is current after SetUp and that holds the elements, phi uses and connector
    // links.
    int32_t process_ = 0;
    // Open but not current. Element kProcessElement refers to it at offset 273, which is how the
    // process text and the group of an element are reached.
    int32_t other_ = 0;
};

std::string Text(const char* buffer) { return std::string(buffer); }

// Getters with a plain 32-bit result: a present record, then a missing one (key 99) and key 0.
struct IntGetterCase {
    const char* name;
    // A std::function, so that getters with a second argument can be wrapped in a lambda that
    // fixes it and still share the table with the plain functions.
    std::function<int32_t(int32_t)> get;
    int32_t key;
    int32_t present;
    int32_t missing;
};

// The missing value differs by getter (0, -1, 9 or 10), so the table states it for every case.
// Some results come from a second record: GetElementDecisionFlag on element 8 follows its
// definition key 3 to the decision and returns that record's class 2, while an element that is no
// decision gives 10, the same as a missing one.
TEST_F(RecordReadsTest, IntGetters_PresentAndMissing) {
    const IntGetterCase cases[] = {
        {"GetDecisionClass", GetDecisionClass, kDecision, 2, -1},
        {"GetDecisionClass signed", GetDecisionClass, 14, -2, -1},
        {"GetDecisionType", GetDecisionType, kDecision, 5, 0},
        {"GetChoiceDecisionKey", GetChoiceDecisionKey, kYes, kDecision, 0},
        {"GetChoiceOutcome", GetChoiceOutcome, kYes, 1, 0},
        {"GetChoiceNotesKey", GetChoiceNotesKey, kYes, 21, 0},
        {"GetElementKind", GetElementKind, kDecisionElement, 8, 0},
        {"GetElementDefinitionKey", GetElementDefinitionKey, kTaskElement, kTask, 0},
        {"GetElementDecisionFlag", GetElementDecisionFlag, kDecisionElement, 2, 10},
        {"GetElementDecisionFlag of no decision", GetElementDecisionFlag, kProcessElement, 10, 10},
        {"GetElementFollowFlag", GetElementFollowFlag, kTaskElement, 3, 0},
        {"GetElementDecisionType", GetElementDecisionType, kTaskElement, -1, 0},
        {"GetElementAttachment", GetElementAttachment, kTaskElement, 631, 0},
        {"GetElementInputOrOutputField 0", [](int32_t k) { return GetElementInputOrOutputField(k, 0); }, kTaskElement, 379, 0},
        {"GetElementInputOrOutputField 1", [](int32_t k) { return GetElementInputOrOutputField(k, 1); }, kTaskElement, 404, 0},
        {"GetElementApplication", GetElementApplication, kTaskElement, 412, 0},
        {"GetElementExpression", GetElementExpression, kTaskElement, 400, 0},
        {"GetPhiUsePhiKey", GetPhiUsePhiKey, 2, kPhi, 0},
        {"GetConnectorLinkField", GetConnectorLinkField, 3, 64, 0},
        {"GetTaskAttachment", GetTaskAttachment, kTask, 44, 0},
        {"GetTaskNotesKey", GetTaskNotesKey, kTask, 23, 0},
        {"GetResourceKind", GetResourceKind, kResource, 0xFD, 9},
        {"GetProcedureNotesKey", GetProcedureNotesKey, kProcedure, 60, 0},
        {"GetProcedureType", GetProcedureType, kProcedure, 56, 0},
        {"GetProcedureKind", GetProcedureKind, kProcedure, -4, 0},
        {"GetPhiNotesKey", GetPhiNotesKey, kPhi, 24, 0},
        {"ReadDataFieldType", ReadDataFieldType, kStructure, 4, 0},
        {"GetDataFieldSystemKind", GetDataFieldSystemKind, kPlainField, 2, 0},
    };
    for (const IntGetterCase& c : cases) {
        EXPECT_EQ(c.get(c.key), c.present) << c.name;
        EXPECT_EQ(c.get(99), c.missing) << c.name << " missing";
        // Key 0 means no record and must give the same answer as a key that is not found.
        EXPECT_EQ(c.get(0), c.missing) << c.name << " key 0";
    }
    EXPECT_EQ(GetElementProcessKey(kProcessElement), other_);
    EXPECT_EQ(GetElementProcessKey(99), 0);
}

// A missing record must clear the buffer, not merely leave it alone. The buffer is filled with 'x'
// before the calls so that a getter that writes nothing cannot pass for one that wrote an empty
// string.
TEST_F(RecordReadsTest, TextGetters_PresentAndMissing) {
    struct Case {
        const char* name;
        std::function<void(int32_t, char*)> get;
        int32_t key;
        std::string present;
    };
    const Case cases[] = {
        {"GetDecisionName", GetDecisionName, kDecision, bytes::pad_text("Approve order", 35)},
        {"GetChoiceName", GetChoiceName, kNo, bytes::pad_text("No", 35)},
        {"GetElementSecondText", GetElementSecondText, kDecisionElement, "11"},
        {"GetElementProcessText", GetElementProcessText, kProcessElement, "OTHER-TEXT"},
        {"GetTaskName", [](int32_t k, char* b) { GetTaskName(k, b); }, kTask, bytes::pad_text("Check stock", 235)},
        {"ReadProcessName", ReadProcessName, 0, ""},
    };
    for (const Case& c : cases) {
        // Has to hold the longest name, 235 padded characters and the terminator.
        char buffer[300];
        std::memset(buffer, 'x', sizeof buffer);
        // ReadProcessName carries key 0 in the table because its present record is other_, an id
        // known only at run time. It is checked after the loop, and the table covers just its two
        // empty answers.
        if (c.key != 0) {
            c.get(c.key, buffer);
            EXPECT_EQ(Text(buffer), c.present) << c.name;
        }
        std::memset(buffer, 'x', sizeof buffer);
        c.get(99, buffer);
        EXPECT_EQ(Text(buffer), "") << c.name << " missing";
        std::memset(buffer, 'x', sizeof buffer);
        c.get(0, buffer);
        EXPECT_EQ(Text(buffer), "") << c.name << " key 0";
    }
    char name[300] = {};
    ReadProcessName(other_, name);
    EXPECT_EQ(Text(name), bytes::pad_text("Other Process", 235));
    // Id -1 is a special case that yields the word NONE, unlike 0 and an unknown id, which yield
    // an empty text.
    ReadProcessName(-1, name);
    EXPECT_EQ(Text(name), "NONE");
    EXPECT_EQ(GetTaskName(kTask, name), 0);
    // GetTaskName also returns a status: 0 when the task was read and 23 when the key is not
    // found.
    EXPECT_EQ(GetTaskName(99, name), 23);
    GetElementProcessText(kTaskElement, name);  // an element without a process
    EXPECT_EQ(Text(name), "");
}

// Getters differ in which outputs they touch when the record is missing, and callers may depend on
// it. The outputs are preset to marks such as 7, "untouched" or 0xAA, so a value left alone can be
// told from one set to a default.
TEST_F(RecordReadsTest, GettersWithSeveralOutputs_MissingLeavesTheStatedOutputs) {
    char name[300];
    float f1 = 7.0f, f2 = 7.0f;
    int32_t value = 7;

    GetChoiceNameAndPercent(kYes, name, &f1);
    EXPECT_EQ(Text(name), bytes::pad_text("Yes", 35));
    EXPECT_FLOAT_EQ(f1, 60.0f);
    GetChoiceNameAndPercent(99, name, &f1);
    EXPECT_EQ(Text(name), "");
    EXPECT_FLOAT_EQ(f1, -1.0f);
    f1 = 7.0f;
    // Key 0 leaves the percentage alone, whereas the missing key 99 above sets it to -1.
    GetChoiceNameAndPercent(0, name, &f1);
    EXPECT_FLOAT_EQ(f1, 7.0f);

    GetChoicePercent(kNo, &f1);
    EXPECT_FLOAT_EQ(f1, 40.0f);
    GetChoicePercent(99, &f1);
    EXPECT_FLOAT_EQ(f1, -1.0f);

    GetElementElapsedDuration(kTaskElement, &f1);
    EXPECT_FLOAT_EQ(f1, 1.5f);
    GetElementElapsedDuration(99, &f1);
    EXPECT_FLOAT_EQ(f1, 0.0f);

    GetElementDurations(kTaskElement, &f1, &f2);
    EXPECT_FLOAT_EQ(f1, 1.5f);
    EXPECT_FLOAT_EQ(f2, 2.5f);
    f1 = 7.0f;
    f2 = 7.0f;
    GetElementDurations(99, &f1, &f2);
    EXPECT_FLOAT_EQ(f1, 0.0f);
    // Only the first duration is cleared for a missing element; the second keeps what the caller
    // had in it.
    EXPECT_FLOAT_EQ(f2, 7.0f);

    // Nine packed bytes that match offsets 263 to 271 of the element record: a float at 0, one
    // byte at 4 and a 32-bit value at 5. The last is unaligned, so it is read with load_i32.
    uint8_t group[9];
    std::memset(group, 0xAA, sizeof group);
    EXPECT_EQ(GetElementElapsedDurationValue(kTaskElement, group), 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(group, 0), 1.5f);
    EXPECT_EQ(group[4], 2);
    EXPECT_EQ(bytes::load_i32(group, 5), 268);
    std::memset(group, 0xAA, sizeof group);
    // The return value is 0 for a missing element as well, so the untouched buffer is the sole
    // sign that nothing was read.
    EXPECT_EQ(GetElementElapsedDurationValue(99, group), 0);
    EXPECT_EQ(group[0], 0xAA);

    std::strcpy(name, "untouched");
    EXPECT_EQ(GetElementNameAndDefinitionKey(kTaskElement, name), kTask);
    EXPECT_EQ(Text(name), bytes::pad_text("Check stock", 235));
    std::strcpy(name, "untouched");
    EXPECT_EQ(GetElementNameAndDefinitionKey(99, name), 0);
    EXPECT_EQ(Text(name), "untouched");

    // Here the kind byte 0xFD is read as signed, 253 - 256 = -3, while GetResourceKind returns the
    // same byte as 253. Both answer 9 for a missing resource.
    EXPECT_EQ(GetResourceNameAndKind(kResource, name, &value), -3);
    EXPECT_EQ(Text(name), bytes::pad_text("Clerk", 35));
    EXPECT_EQ(value, 72);
    value = 7;
    EXPECT_EQ(GetResourceNameAndKind(99, name, &value), 9);
    EXPECT_EQ(Text(name), "");
    EXPECT_EQ(value, 7);

    uint8_t row[70];
    std::memset(row, 0xAA, sizeof row);
    // Returns 1 for found and 0 for missing. That is a different convention from
    // ReadTable94RecordOfProcess, where 0 covers both and 1 means the process is not open.
    EXPECT_EQ(ReadTable94Record(1, row), 1);
    EXPECT_EQ(bytes::load_i32(row, 4), kTaskElement);
    std::memset(row, 0xAA, sizeof row);
    EXPECT_EQ(ReadTable94Record(99, row), 0);
    EXPECT_EQ(row[0], 0xAA);
}

// other_ is open but not current, so a getter that looked only at the current process would miss
// the values set in fillProcess. The kind 3 is not set there; it comes from newProcess. Structure
// number 3 is outside the valid 0 to 2 and gives 0.
TEST_F(RecordReadsTest, ProcessGetters_ReadTheOpenCopyOrTheStoredRecord) {
    const struct {
        const char* name;
        std::function<int32_t(int32_t)> get;
        int32_t present;
    } cases[] = {
        {"GetProcessKind", GetProcessKind, 3},
        {"GetProcessProcedure", GetProcessProcedure, 630},
        {"GetProcessResource", GetProcessResource, 460},
        {"GetProcessAttachment", GetProcessAttachment, 576},
        {"GetProcessListUnit", GetProcessListUnit, 6},
        {"GetProcessMultiProcedure", GetProcessMultiProcedure, -1},
        {"GetProcessDiagramKind", GetProcessDiagramKind, 4},
        {"GetProcessNotesKey", GetProcessNotesKey, 542},
        {"GetProcessStructure 0", [](int32_t p) { return GetProcessStructure(p, 0); }, 448},
        {"GetProcessStructure 1", [](int32_t p) { return GetProcessStructure(p, 1); }, 452},
        {"GetProcessStructure 2", [](int32_t p) { return GetProcessStructure(p, 2); }, 652},
        {"GetProcessStructure 3", [](int32_t p) { return GetProcessStructure(p, 3); }, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.get(other_), c.present) << c.name;
        EXPECT_EQ(c.get(999), 0) << c.name << " missing";
        EXPECT_EQ(c.get(0), 0) << c.name << " id 0";
    }
    // A process that is not open is read from table 45.
    std::vector<uint8_t> stored(734, 0);
    // Process 500 exists only as a stored record, with its id at offset 0 and its kind at 132.
    bytes::store_i32(stored.data(), 0, 500);
    stored[132] = 5;
    bytes::store_i32(stored.data(), 652, 77);
    ASSERT_EQ(WriteRepoRecord(repo_write::Add, 45, stored.data()), 0);
    EXPECT_EQ(GetProcessKind(500), 5);
    EXPECT_EQ(GetProcessStructure(500, 2), 77);
    // The setter must write to the same place the getter reads: the stored record for 500 and the
    // open copy for other_. Reading the new value back checks both routes.
    EXPECT_EQ(SetProcessProcedure(500, 31), 0);
    EXPECT_EQ(GetProcessProcedure(500), 31);
    EXPECT_EQ(SetProcessProcedure(other_, 32), 0);
    EXPECT_EQ(GetProcessProcedure(other_), 32);
}

// These lookups walk through records that share a key, so the results depend on which record is
// skipped and on whether the first or the last match wins.
TEST_F(RecordReadsTest, Scans_FindTheRecordsOfOneKey) {
    char name[40] = "untouched";
    EXPECT_EQ(GetTable6NameByCode(2, 42, name), 1);
    EXPECT_EQ(Text(name), "Retail");
    // Both the byte at 0 and the code at 1 must match. Code 42 exists, but under 2 and not under
    // 7, so nothing is found and the name stays as it was.
    std::strcpy(name, "untouched");
    EXPECT_EQ(GetTable6NameByCode(7, 42, name), 0);
    EXPECT_EQ(Text(name), "untouched");

    float percent = 9.0f;
    // No (40) and Maybe (5) both have outcome 0; the first one wins. With no match the percentage
    // becomes 0 rather than keeping the 9 or the 40.
    FindChoiceByOutcome(kDecision, 0, &percent);
    EXPECT_FLOAT_EQ(percent, 40.0f);
    FindChoiceByOutcome(99, 0, &percent);
    EXPECT_FLOAT_EQ(percent, 0.0f);

    int32_t yes = -5, no = -5;
    GetBinaryChoices(kDecision, &yes, &no);
    EXPECT_EQ(yes, kYes);
    EXPECT_EQ(no, kNo);  // the third choice (also outcome 0) is not looked at
    // The outputs are written only when choices are found, so a caller has to preset them.
    yes = no = -5;
    GetBinaryChoices(99, &yes, &no);
    EXPECT_EQ(yes, -5);
    EXPECT_EQ(no, -5);

    // The result is the notes key at offset 55 of the matching choice, 21, and not the choice's
    // own key 11.
    EXPECT_EQ(GetChoiceKeyByOutcome(kDecision, 1), 21);
    EXPECT_EQ(GetChoiceKeyByOutcome(kDecision, 3), 0);

    EXPECT_EQ(FindTable44ByResource(kResource), 3);  // the last of the two of kind 12
    EXPECT_EQ(FindTable44ByResource(99), 0);

    int32_t first = -5, second = -5;
    EXPECT_EQ(GetResourceTable60Entries(kResource, &first, &second), 1);
    EXPECT_EQ(first, kMemberField);
    EXPECT_EQ(second, kStructure);  // the skipped role-2 record does not count
    first = second = -5;
    EXPECT_EQ(GetResourceTable60Entries(99, &first, &second), 0);
    EXPECT_EQ(first, -5);

    EXPECT_EQ(FindElementInTwoIndexes(1234), kDecisionElement);
    // Elements 7, 9 and 10 hold 0 at offset 396, so 0 must be taken as no link; a plain search for
    // it would return one of them.
    EXPECT_EQ(FindElementInTwoIndexes(0), 0);
    EXPECT_EQ(FindElementInTwoIndexes(4321), 0);

    EXPECT_EQ(FindStructureMember(kStructure, kMemberField), 1);
    // kPlainField exists as a data field but has no member record under kStructure, so existence
    // alone is not enough.
    EXPECT_EQ(FindStructureMember(kStructure, kPlainField), 0);
    EXPECT_EQ(FindStructureMember(0, kMemberField), 0);

    EXPECT_EQ(GetDataFieldOrStructLink(kStructure, kMemberField), 7);   // the member record's 57
    EXPECT_EQ(GetDataFieldOrStructLink(0, kMemberField), 9);            // the data field's 113
    EXPECT_EQ(GetDataFieldOrStructLink(kStructure, kPlainField), 13);   // system kind 2: its own 113
    // With the arguments swapped there is no member record for the pair, and the answer is -1.
    EXPECT_EQ(GetDataFieldOrStructLink(kMemberField, kStructure), -1);
    EXPECT_EQ(GetDataFieldOrStructLink(0, 99), -1);

    // Both records have byte 14 set, but only the second has byte 15 set, so the result is 2.
    EXPECT_EQ(FindMarkedTable90Record(1), 2);
    EXPECT_EQ(FindMarkedTable90Record(0), 0);
    EXPECT_EQ(FindDefaultStructureKey(), kPlainField);

    EXPECT_EQ(HasTable73Link(88, kResource), 1);
    EXPECT_EQ(HasTable73Link(89, kResource), 0);
    // Both halves of the link must match: 88 is linked to kResource and to nothing else.
    EXPECT_EQ(HasTable73Link(88, 99), 0);
}

// The steps build on each other: the process is first made kind 4, then the editing mode is
// switched on, then the current process gets a group. The group marker appears only after the last
// of them.
TEST_F(RecordReadsTest, Checks_ProcessKindGroupMarkersAndNotes) {
    EXPECT_EQ(IsCurrentProcessKind4(), 0);
    uint8_t header[421] = {};
    ASSERT_EQ(ReadCurrentProcessHeader(header), 0);
    // Byte 240 of the 421-byte header is the kind of the current process. Reading the header first
    // keeps its other fields intact when it is written back.
    header[240] = 4;
    ASSERT_EQ(WriteCurrentProcessHeader(header), 0);
    EXPECT_EQ(IsCurrentProcessKind4(), 1);
    EXPECT_EQ(CompareElementProcessGroup(kProcessElement), 0);  // not in e-commerce mode
    OrgValues().editingMode = 4;
    // Kind 4: the current process has no group (0), so no marker; kind 1 never has one.
    EXPECT_EQ(CompareElementProcessGroup(kProcessElement), 0);
    EXPECT_EQ(CompareElementProcessGroup(kTaskElement), 0);
    EXPECT_EQ(CompareElementProcessGroup(99), 0);
    std::vector<uint8_t> own(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(process_, own.data()), 0);
    // The current process gets group 5, and the element's process other_ has 6. With both groups
    // set and different, the marker turns to 1.
    bytes::store_i32(own.data(), 634, 5);
    ASSERT_EQ(WriteOpenProcessRecord(process_, own.data()), 0);
    EXPECT_EQ(CompareElementProcessGroup(kProcessElement), 1);  // groups 5 and 6 differ

    // Follows the element to its task and from there to notes key 23, which SetUp filled with
    // text. The second argument is the kind of object whose notes are wanted.
    EXPECT_EQ(HasElementObjectNotes(kTaskElement, 1), 1);   // the task's notes have text
    EXPECT_EQ(HasElementObjectNotes(2, 6), 0);              // the phi's notes key holds no text yet
    const std::string empty = "<Notes><Note0></Note0><Note3></Note3></Notes>";
    HGLOBAL block = NewTextBlock(empty);
    // Key 24 now has a stored text, but its sections are empty. Notes must count as present only
    // when a section has content, not when a block merely exists.
    ASSERT_EQ(StoreLongText(&block, static_cast<int32_t>(empty.size()) + 1, 24, 0), 24);
    GlobalFree(block);
    EXPECT_EQ(HasElementObjectNotes(2, 6), 0);              // only empty sections
    EXPECT_EQ(HasElementObjectNotes(kTaskElement, 12), 0);  // no choice behind it
    EXPECT_EQ(HasElementObjectNotes(kTaskElement, 7), 0);
    EXPECT_EQ(HasElementObjectNotes(0, 1), 0);
}

// Each reader takes a process id, a key and a buffer. It has to make that process current, read
// the record and restore the previous process, also when the read fails. The results are 0 for
// read and 1 for missing or not open.
TEST_F(RecordReadsTest, ProcessReads_SwitchToTheProcessAndBack) {
    const struct {
        const char* name;
        int32_t (*read)(int32_t, int32_t, uint8_t*);
        // The key need not sit at the start of the record: in table 41 the record found by key 1
        // carries that 1 at offset 20, and offset 0 holds kYes.
        int32_t key;
        size_t size;
        size_t markAt;
        int32_t mark;
    } cases[] = {
        {"element", ReadElementRecordOfProcess, kTaskElement, 667, 631, 631},
        {"phi use", ReadPhiUseOfProcess, 2, 126, 4, kPhi},
        {"connector link", ReadConnectorLinkOfProcess, 3, 137, 64, 64},
        {"18", ReadTable18RecordOfProcess, 1, 58, 4, 18},
        {"83", ReadTable83RecordOfProcess, 1, 26, 4, 83},
        {"23", ReadTable23RecordOfProcess, 1, 81, 4, 23},
        {"41", ReadTable41RecordOfProcess, 1, 28, 0, kYes},
        {"66", ReadStaffAssignmentOfProcess, 1, 28, 4, 66},
        {"62", ReadPhiFieldRecordOfProcess, 1, 44, 4, 62},
        {"63", ReadFieldMappingOfProcess, 1, 28, 4, 63},
        {"64", ReadTable64RecordOfProcess, 1, 56, 4, 64},
        {"70", ReadDataMappingOfProcess, 1, 75, 4, 70},
        {"87", ReadPartnerRoleOfProcess, 1, 96, 4, 87},
    };
    for (const auto& c : cases) {
        // Eight bytes more than the record are allocated and filled with 0xAA, so a copy that is
        // one byte too long shows up at index size.
        std::vector<uint8_t> buffer(c.size + 8, 0xAA);
        // other_ is made current so that reading from process_ forces a switch and the return to
        // other_ can be checked.
        ASSERT_EQ(SelectCurrentProcess(other_), 0);
        EXPECT_EQ(c.read(process_, c.key, buffer.data()), 0) << c.name;
        EXPECT_EQ(bytes::load_i32(buffer.data(), c.markAt), c.mark) << c.name;
        EXPECT_EQ(buffer[c.size], 0xAA) << c.name << ": copied beyond the record";
        EXPECT_EQ(CurrentProcessId(), other_) << c.name;

        std::fill(buffer.begin(), buffer.end(), 0xAA);
        EXPECT_EQ(c.read(process_, 99, buffer.data()), 1) << c.name << " missing";
        EXPECT_EQ(buffer[0], 0xAA) << c.name;
        EXPECT_EQ(CurrentProcessId(), other_) << c.name;

        // Id 0 reads the current process, which lacks the record.
        EXPECT_EQ(c.read(0, c.key, buffer.data()), 1) << c.name;

        // A process that is not open gives 1, never the current process's record.
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        // process_ is current and does hold this record, so a reader that ignored the failed
        // switch would wrongly answer 0 and fill the buffer.
        EXPECT_EQ(c.read(999, c.key, buffer.data()), 1) << c.name << " not open";
        EXPECT_EQ(buffer[0], 0xAA) << c.name;
        EXPECT_EQ(CurrentProcessId(), process_) << c.name;
        EXPECT_EQ(c.read(0, c.key, buffer.data()), 0) << c.name << " id 0";
    }

    uint8_t row[70];
    std::memset(row, 0xAA, sizeof row);
    ASSERT_EQ(SelectCurrentProcess(process_), 0);
    // Table 94 is tested apart because its reader answers 0 for a missing record too; there the
    // untouched row is what tells the caller. Only a process that is not open gives 1.
    EXPECT_EQ(ReadTable94RecordOfProcess(other_, 2, row), 0);
    EXPECT_EQ(bytes::load_i32(row, 4), 77);
    EXPECT_EQ(CurrentProcessId(), process_);
    std::memset(row, 0xAA, sizeof row);
    EXPECT_EQ(ReadTable94RecordOfProcess(other_, 99, row), 0);
    EXPECT_EQ(row[0], 0xAA);
    EXPECT_EQ(ReadTable94RecordOfProcess(999, 1, row), 1);
    EXPECT_EQ(row[0], 0xAA);
}

// The readers fall into families by how they treat a missing key. Strict ones return 1 and keep
// the buffer, lenient ones return 0 and keep it, and clearing ones return 0 and empty it. Elements
// and phi uses are read from the current process; a missing element behaves as in the strict
// family.
TEST_F(RecordReadsTest, ItemNames_EveryReaderKind) {
    const struct {
        int32_t table;
        int32_t key;
        // Selects an alternative text where the table has one. For the go-to element, option 0
        // gives its text "T01", while option 1 joins the trimmed name and the number into "Go
        // to--01"; for table 78 it gives the short text.
        int32_t option;
        int32_t result;
        std::string text;  // "<untouched>" when the buffer keeps its content
    } cases[] = {
        {3, kResource, 0, 0, bytes::pad_text("Clerk", 35)},      // strict
        {3, 99, 0, 1, "<untouched>"},
        {2, 0, 0, 1, "<untouched>"},
        {58, kStructure, 0, 0, bytes::pad_text("Order", 35)},
        {6, 42, 0, 0, "Retail"},                                 // keyed on field 1
        {78, kProcedure, 0, 0, bytes::pad_text("Procedure", 35)},
        {78, kProcedure, 1, 0, "Short"},                          // the option's text at 41
        {10, kTask, 0, 0, bytes::pad_text("Check stock", 235)},  // lenient
        {10, 0, 0, 0, "<untouched>"},
        {10, 99, 0, 0, "<untouched>"},
        {12, kPhi, 0, 0, bytes::pad_text("Invoice", 35)},
        {44, 1, 0, 0, "Form A"},
        {44, 1, 1, 0, "Shown A"},
        {90, 2, 0, 0, "Group"},
        {15, kTaskElement, 0, 0, bytes::pad_text("Check stock", 235)},  // process
        {15, kGoToElement, 0, 0, "T01"},
        {15, kGoToElement, 1, 0, "Go to--01"},
        {15, 99, 0, 1, "<untouched>"},
        {16, 2, 0, 0, bytes::pad_text("Invoice use", 35)},
        {39, kDecision, 0, 0, bytes::pad_text("Approve order", 35)},  // clearing
        {39, 0, 0, 0, ""},
        {47, kMaybe, 0, 0, bytes::pad_text("Maybe", 35)},
        {47, 99, 0, 0, ""},
        {45, -1, 0, 0, "NONE"},
        {45, 0, 0, 0, ""},
        {4, 1, 0, 0, "<untouched>"},  // a table without names
    };
    for (const auto& c : cases) {
        char buffer[300];
        // The marker text distinguishes a reader that left the buffer alone from one that cleared
        // it.
        std::strcpy(buffer, "<untouched>");
        EXPECT_EQ(GetRepoItemName(c.table, c.key, buffer, c.option), c.result) << c.table << "/" << c.key;
        EXPECT_EQ(Text(buffer), c.text) << c.table << "/" << c.key << "/" << c.option;
    }
    char buffer[300];
    GetRepoItemName(45, other_, buffer, 0);
    EXPECT_EQ(Text(buffer), bytes::pad_text("Other Process", 235));
}

// The next number is the highest number in the group plus one, written with two digits. A group is
// a kind together with a definition key, and one element can be left out by its own key so that it
// does not count itself.
TEST_F(RecordReadsTest, ElementNumbers_NextInTheGroup) {
    char text[12];
    FormatTwoDigits(0, text);
    EXPECT_EQ(Text(text), "00");
    FormatTwoDigits(7, text);
    EXPECT_EQ(Text(text), "07");
    FormatTwoDigits(12, text);
    EXPECT_EQ(Text(text), "12");

    // Task elements of task 40: numbers "03" and "11", one of another kind, one not numeric.
    const struct {
        int32_t key;
        uint8_t kind;
        const char* number;
    } elements[] = {{20, 1, "03"}, {21, 1, "11"}, {22, 5, "50"}, {23, 1, "ab"}};
    for (const auto& e : elements) {
        ASSERT_EQ(WriteRepoRecord(repo_write::Add, 15, RecordImage(667).i32(4, e.key).i32(8, 40).text(248, e.number).u8(350, e.kind).b.data()), 0);
    }
    std::strcpy(text, "x");
    // Among kind 1 the numbers are 3, 11 and the non-numeric "ab", so the highest is 11 and the
    // result is "12". The "50" belongs to kind 5 and does not count.
    EXPECT_EQ(NextElementNumber(1, 40, 0, text), 1);
    EXPECT_EQ(Text(text), "12");
    EXPECT_EQ(NextElementNumber(5, 40, 0, text), 1);
    EXPECT_EQ(Text(text), "51");
    EXPECT_EQ(NextElementNumber(5, 40, 22, text), 0);  // the only one, left out by its key
    EXPECT_EQ(Text(text), "");
    EXPECT_EQ(NextElementNumber(1, 41, 0, text), 0);   // an empty group
    EXPECT_EQ(Text(text), "");
    // The arguments stand in another order here: kind, key to leave out, buffer, then group.
    // Without element 21 and its "11", the highest left is "03", which gives "04".
    EXPECT_EQ(NextElementNumberOfKind(1, 21, text, 40), 1);
    EXPECT_EQ(Text(text), "04");

    // Element with a non-numeric number alone counts as 0.
    ASSERT_EQ(WriteRepoRecord(repo_write::Add, 15, RecordImage(667).i32(4, 30).i32(8, 41).text(248, "x").u8(350, 1).b.data()), 0);
    // An element that has no usable number still makes the group non-empty, so the answer is 1
    // with "01" and not 0 with an empty text.
    EXPECT_EQ(NextElementNumber(1, 41, 0, text), 1);
    EXPECT_EQ(Text(text), "01");
    // Sub-process elements are grouped by their process (field 12); phi uses by their phi.
    EXPECT_EQ(NextElementNumber(4, other_, 0, text), 1);  // an empty number text counts as 0
    EXPECT_EQ(Text(text), "01");
    // The one phi use of this phi has number "07", hence "08". Leaving it out by its key 2, as
    // below, empties the group.
    EXPECT_EQ(NextElementNumber(6, kPhi, 0, text), 1);
    EXPECT_EQ(Text(text), "08");
    EXPECT_EQ(NextElementNumber(6, kPhi, 2, text), 0);
}

// Every routine of these reads leaves each table as it found it: loaded or not, and with the same
// index places in use.
TEST_F(RecordReadsTest, EveryReadReleasesTheTablesItOpened) {
    char text[300];
    float f1 = 0, f2 = 0;
    int32_t a = 0, b = 0;
    // Large enough for the longest record read here, the 667 bytes of an element.
    uint8_t block[700];
    // Results are ignored, since only the state left behind matters. Some calls ask for a record
    // that does not exist, such as key 99 or kTaskElement in other_, so that the early exits are
    // covered too.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"GetDecisionName", [&] { GetDecisionName(kDecision, text); }},
        {"GetChoiceName", [&] { GetChoiceName(kYes, text); }},
        {"GetChoiceNameAndPercent", [&] { GetChoiceNameAndPercent(kYes, text, &f1); }},
        {"GetChoicePercent", [&] { GetChoicePercent(99, &f1); }},
        {"GetChoiceNotesKey", [&] { GetChoiceNotesKey(kYes); }},
        {"GetTaskNotesKey", [&] { GetTaskNotesKey(kTask); }},
        {"GetProcedureKind", [&] { GetProcedureKind(kProcedure); }},
        {"GetPhiNotesKey", [&] { GetPhiNotesKey(99); }},
        {"ReadDataFieldType", [&] { ReadDataFieldType(kStructure); }},
        {"ReadTable94Record", [&] { ReadTable94Record(1, block); }},
        {"GetElementDurations", [&] { GetElementDurations(kTaskElement, &f1, &f2); }},
        {"GetTable6NameByCode", [&] { GetTable6NameByCode(2, 42, text); }},
        {"FindChoiceByOutcome", [&] { FindChoiceByOutcome(kDecision, 1, &f1); }},
        {"GetBinaryChoices", [&] { GetBinaryChoices(kDecision, &a, &b); }},
        {"FindTable44ByResource", [&] { FindTable44ByResource(kResource); }},
        {"GetResourceTable60Entries", [&] { GetResourceTable60Entries(kResource, &a, &b); }},
        {"FindElementInTwoIndexes", [&] { FindElementInTwoIndexes(1234); }},
        {"FindDefaultStructureKey", [&] { FindDefaultStructureKey(); }},
        {"GetDataFieldOrStructLink", [&] { GetDataFieldOrStructLink(kStructure, kMemberField); }},
        {"FindMarkedTable90Record", [&] { FindMarkedTable90Record(1); }},
        {"HasTable73Link", [&] { HasTable73Link(88, kResource); }},
        {"HasElementObjectNotes", [&] { HasElementObjectNotes(kTaskElement, 1); }},
        {"GetRepoItemName strict", [&] { GetRepoItemName(58, kStructure, text, 0); }},
        {"GetRepoItemName lenient", [&] { GetRepoItemName(44, 99, text, 0); }},
        {"GetRepoItemName clearing", [&] { GetRepoItemName(47, kYes, text, 0); }},
        {"ReadElementRecordOfProcess", [&] { ReadElementRecordOfProcess(other_, kTaskElement, block); }},
        {"ReadTable94RecordOfProcess", [&] { ReadTable94RecordOfProcess(other_, 2, block); }},
        {"NextElementNumber", [&] { NextElementNumber(1, kTask, 0, text); }},
        {"NextElementNumber 4", [&] { NextElementNumber(4, other_, 0, text); }},
        {"NextElementNumberOfKind 16", [&] { NextElementNumberOfKind(16, 0, text, 5); }},
    };
    for (const auto& [name, run] : calls) {
        // Captured anew before each call, so a table left open is reported under the name of the
        // call that opened it and does not make the later ones fail.
        const TableStates before = CaptureTableStates();
        run();
        EXPECT_TRUE(CaptureTableStates() == before) << name;
        // The readers that switch to other_ must also put the current process back.
        EXPECT_EQ(CurrentProcessId(), process_) << name;
    }
}

}  // namespace
