// The import of another organisation: two organisations with overlapping and distinct records
// merged table by table (matched by name and kind, numbered names, new keys, translated references,
// copied texts), the copied processes pointing at the merged records, the overwrite question, and
// the working copy: a failed or refused import leaves the target as it was; Cancel in the overwrite
// question stops the copying and what was copied arrives.
#include "app/base/message_boxes.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/documents/tests/file_bytes.h"
#include "app/repository/import_adjust.h"
#include "app/repository/import_key_map.h"
#include "app/repository/import_merge.h"
#include "app/repository/import_processes.h"
#include "app/repository/process_export.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <tuple>

namespace {

using Record = std::vector<uint8_t>;

Record NamedRecord(size_t size, int32_t key, const std::string& name, size_t kindAt, uint8_t kind) {
    Record r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_padded(r.data(), 4, 36, name);
    if (kindAt != 0) r[kindAt] = kind;
    return r;
}

// Every record of an organisation table, in key order.
std::vector<Record> TableRecords(int32_t table) {
    std::vector<Record> out;
    CopyRecordsInIndexOrder(table, 0, out);
    return out;
}

const Record* ByName(const std::vector<Record>& records, const std::string& name) {
    for (const Record& r : records)
        if (bytes::load_trimmed(r.data(), 4, 36) == name) return &r;
    return nullptr;
}

int32_t Key(const Record* r) { return r ? bytes::load_i32(r->data(), 0) : -1; }

std::string TextOf(int32_t key) {
    int32_t length = 0;
    HGLOBAL block = ReadLongText(key, &length, 0);
    if (!block) return {};
    std::string text(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
}

int32_t NewText(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size()) + 1, 0);
    if (block) GlobalFree(block);
    return key;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ImportOrganisationTest : public OrganisationFixture {
protected:
    // The source organisation "SRC.ORG" in its own folder: resources "Clerk" (kind 1) and "Printer"
    // (kind 2), the unit "Sales" (kind 2, resource Clerk, a notes text), the data field "Amount"
    // (type 1), the currency "EUR", and the process "Order" whose task element names the unit, the
    // resource Printer and the data field; "Second" with no elements.
    void buildSource() {
        ASSERT_EQ(CreateOrganization(source_.path() + "/", "SRC.ORG"), 0);
        ASSERT_EQ(addOrgRecord(3, NamedRecord(218, 501, "Clerk", 40, 1)), 0);
        ASSERT_EQ(addOrgRecord(3, NamedRecord(218, 502, "Printer", 40, 2)), 0);
        ASSERT_EQ(LoadOrgTextsTable(), 0);
        const int32_t notes = NewText("Sells things");
        ASSERT_NE(notes, 0);
        Record unit = NamedRecord(85, 601, "Sales", 56, 2);
        bytes::store_i32(unit.data(), 44, 501);
        bytes::store_i32(unit.data(), 66, notes);
        ASSERT_EQ(addOrgRecord(2, unit), 0);
        ASSERT_EQ(addOrgRecord(58, NamedRecord(348, 701, "Amount", 40, 1)), 0);
        ASSERT_EQ(addOrgRecord(5, NamedRecord(69, 801, "EUR", 0, 0)), 0);
        for (int32_t table : {2, 3, 5, 57, 58}) ASSERT_EQ(WriteRepoTableBack(table), 0);
        order_ = processWithTask("Order", 601, 502, 701);
        second_ = processWithTask("Second", 0, 0, 0);
        sourceOrderFile_ = processFile(order_);
        ASSERT_EQ(CloseOrganization(), 0);
    }
    // The target: "Clerk" of kind 2 (a clash of kinds), "Printer" of kind 2 and "Amount" of type 1
    // (matches); no unit.
    void buildTarget() {
        createOrganisation();
        ASSERT_EQ(addOrgRecord(3, NamedRecord(218, 900, "Clerk", 40, 2)), 0);
        ASSERT_EQ(addOrgRecord(3, NamedRecord(218, 901, "Printer", 40, 2)), 0);
        ASSERT_EQ(addOrgRecord(58, NamedRecord(348, 950, "Amount", 40, 1)), 0);
        for (int32_t table : {3, 58}) ASSERT_EQ(WriteRepoTableBack(table), 0);
    }
    static int32_t processWithTask(const std::string& name, int32_t unit, int32_t resource, int32_t field) {
        const int32_t id = newProcess(name);
        if (unit != 0) {
            Record e(667, 0);
            bytes::store_i32(e.data(), 4, 1);
            bytes::store_padded(e.data(), 12, 236, "Take order");
            e[350] = 1;
            bytes::store_i32(e.data(), 251, unit);
            bytes::store_i32(e.data(), 255, resource);
            bytes::store_i32(e.data(), 388, field);
            EXPECT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
            EXPECT_EQ(drawElementShape(1, 1), 0);
        }
        EXPECT_EQ(SaveProcess(id, true), 0);
        EXPECT_EQ(CloseProcess(id), 0);
        return id;
    }
    static std::string processFile(int32_t id) {
        std::string name;
        GetProcessFileName(name, id);
        return name;
    }
    void startImport(bool importAll, std::vector<int32_t> processes) {
        ResetImportSession();
        Import().sourceFolder = source_.path() + "/";
        Import().sourceFile = "SRC.ORG";
        Import().importAll = importAll;
        Import().processes = std::move(processes);
        ASSERT_EQ(TakeImportWorkingCopy(), 0);
    }
    static int32_t mapped(int32_t code, int32_t old, int32_t* added = nullptr) {
        int32_t now = 0;
        Import().keyMap.lookUp(code, old, &now);
        if (added) *added = Import().keyMap.addedFlag(code, old);
        return now;
    }
    // The element of a process of the open organisation.
    static Record elementOf(int32_t id) {
        Record e;
        EXPECT_EQ(OpenProcess(id, nullptr, false, false), 0);
        {
            RepoTableLock byKey(15, 1);
            const int32_t key = 1;
            FindFirstRecord(15, 1, &key, e);
        }
        CloseProcess(id);
        return e;
    }
    void answerOverwrite(int button) {
        presenter_->onDialog("MESS2", [button](HWND dialog) { SendMessage(dialog, WM_COMMAND, button, 0); });
    }
    void chooseAll(bool importAll) {
        presenter_->onDialog("PATSELECT", [importAll](HWND dialog) {
            if (importAll) CheckDlgButton(dialog, 1038, BST_CHECKED);
            SendMessage(dialog, WM_COMMAND, 123, 0);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    }

    TempFolder source_;
    int32_t order_ = 0;
    int32_t second_ = 0;
    std::string sourceOrderFile_;
};

TEST_F(ImportOrganisationTest, TablesMergeByTheirRulesAndCopiedProcessesPointAtTheMergedRecords) {
    buildSource();
    buildTarget();
    startImport(false, {order_});
    ASSERT_EQ(ImportChosenProcesses(0), 1);
    ASSERT_EQ(MergeRepositoryTables(), 0);
    ASSERT_EQ(AdjustImportedProcesses(), 0);
    DropImportWorkingCopy();

    // Resources: same name and kind pairs with the target's; a clash of kinds adds a numbered name.
    const auto resources = TableRecords(3);
    int32_t added = -1;
    EXPECT_EQ(mapped(3, 502, &added), 901);
    EXPECT_EQ(added, 0);
    const Record* numbered = ByName(resources, "Clerk~1");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ((*numbered)[40], 1);
    EXPECT_EQ(mapped(3, 501, &added), Key(numbered));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Key(ByName(resources, "Clerk")), 900);
    // Data fields match by name and type; a unit the target lacks is added under a new key with its
    // resource translated and its notes copied.
    EXPECT_EQ(mapped(12, 701), 950);
    const auto units = TableRecords(2);
    const Record* sales = ByName(units, "Sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(mapped(4, 601), Key(sales));
    EXPECT_EQ(bytes::load_i32(sales->data(), 44), Key(numbered));
    EXPECT_NE(TextOf(bytes::load_i32(sales->data(), 66)).find("Sells things"), std::string::npos);
    const auto currencies = TableRecords(5);
    EXPECT_NE(ByName(currencies, "EUR"), nullptr);

    // The copied process has a new id and file, and its element names the merged records.
    const int32_t copy = mapped(10, order_);
    ASSERT_NE(copy, 0);
    EXPECT_NE(processFile(copy), "");
    const Record e = elementOf(copy);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(bytes::load_i32(e.data(), 251), Key(sales));
    EXPECT_EQ(bytes::load_i32(e.data(), 255), 901);
    EXPECT_EQ(bytes::load_i32(e.data(), 388), 950);

    // A second import of the same source finds the numbered resource instead of adding "Clerk~2",
    // and Skip keeps the existing process.
    answerOverwrite(7);
    startImport(false, {order_});
    ASSERT_EQ(ImportChosenProcesses(0), 1);
    ASSERT_EQ(MergeRepositoryTables(), 0);
    EXPECT_EQ(mapped(3, 501, &added), Key(numbered));
    EXPECT_EQ(added, 0);
    const auto resourcesAgain = TableRecords(3);
    EXPECT_EQ(ByName(resourcesAgain, "Clerk~2"), nullptr);
    EXPECT_EQ(mapped(10, order_, &added), copy);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(TableRecords(2).size(), units.size());
    DropImportWorkingCopy();
}

// Without "Import All Repository " only the decisions and choices a copied process names arrive,
// and the process's elements and the choice its shape shows are translated to them.
TEST_F(ImportOrganisationTest, DecisionsAndChoicesNamedByACopiedProcessArriveOnDemand) {
    ASSERT_EQ(CreateOrganization(source_.path() + "/", "SRC.ORG"), 0);
    Record approve = NamedRecord(56, 301, "Approve?", 48, 2);
    Record other = NamedRecord(56, 302, "Other", 48, 2);
    ASSERT_EQ(addOrgRecord(39, approve), 0);
    ASSERT_EQ(addOrgRecord(39, other), 0);
    for (const auto& [key, name, decision] : {std::tuple<int32_t, const char*, int32_t>{311, "Yes", 301},
                                              {312, "No", 301},
                                              {399, "Unused", 302}}) {
        Record choice = NamedRecord(78, key, name, 0, 0);
        bytes::store_i32(choice.data(), 40, decision);
        ASSERT_EQ(addOrgRecord(47, choice), 0);
    }
    for (int32_t table : {39, 47}) ASSERT_EQ(WriteRepoTableBack(table), 0);
    const int32_t flow = newProcess("Flow");
    Record decision(667, 0);
    bytes::store_i32(decision.data(), 4, 1);
    bytes::store_i32(decision.data(), 8, 301);
    decision[350] = 8;
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, decision.data()).status, 0);
    ASSERT_EQ(drawElementShape(1, 8), 0);
    Record choice(667, 0);
    bytes::store_i32(choice.data(), 4, 2);
    bytes::store_i32(choice.data(), 8, 311);
    bytes::store_i32(choice.data(), 259, 301);
    choice[350] = 12;
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, choice.data()).status, 0);
    Record shape(53, 0);
    bytes::store_i32(shape.data(), 0, 100);
    bytes::store_i32(shape.data(), 4, 20);
    bytes::store_i32(shape.data(), 8, 160);
    bytes::store_i32(shape.data(), 12, 60);
    shape[20] = 12;
    bytes::store_i16(shape.data(), 31, 2);
    bytes::store_i32(shape.data(), 43, 311);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, shape.data()).status, 0);
    ASSERT_EQ(SaveProcess(flow, true), 0);
    ASSERT_EQ(CloseProcess(flow), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    createOrganisation();

    startImport(false, {flow});
    ASSERT_EQ(ImportChosenProcesses(0), 1);
    ASSERT_EQ(MergeRepositoryTables(), 0);
    ASSERT_EQ(AdjustImportedProcesses(), 0);
    DropImportWorkingCopy();

    const auto decisions = TableRecords(39);
    const auto choices = TableRecords(47);
    ASSERT_NE(ByName(decisions, "Approve?"), nullptr);
    EXPECT_EQ(ByName(decisions, "Other"), nullptr);
    EXPECT_EQ(ByName(choices, "Unused"), nullptr);
    const int32_t newDecision = Key(ByName(decisions, "Approve?"));
    const Record* yes = ByName(choices, "Yes");
    ASSERT_NE(yes, nullptr);
    EXPECT_NE(ByName(choices, "No"), nullptr);
    EXPECT_EQ(bytes::load_i32(yes->data(), 40), newDecision);

    const int32_t copy = mapped(10, flow);
    ASSERT_EQ(OpenProcess(copy, nullptr, false, false), 0);
    {
        RepoTableLock byKey(15, 1);
        Record e;
        const int32_t first = 1, second = 2;
        ASSERT_EQ(FindFirstRecord(15, 1, &first, e), 0);
        EXPECT_EQ(bytes::load_i32(e.data(), 8), newDecision);
        ASSERT_EQ(FindFirstRecord(15, 1, &second, e), 0);
        EXPECT_EQ(bytes::load_i32(e.data(), 8), Key(yes));
        EXPECT_EQ(bytes::load_i32(e.data(), 259), newDecision);
    }
    std::vector<Record> shapes;
    CopyRecordsInIndexOrder(14, 0, shapes);
    int32_t shown = 0;
    for (const Record& s : shapes)
        if (s[20] == 12) shown = bytes::load_i32(s.data(), 43);
    EXPECT_EQ(shown, Key(yes));
    CloseProcess(copy);
}

// The rules of further tables: calendar data only for added calendars, the system's table-6 records
// paired with themselves, a structure member without a counterpart left out, and two user forms of
// one path paired with one target record and copied once.
TEST_F(ImportOrganisationTest, CalendarsClassificationsMembersAndFormsFollowTheirRules) {
    ASSERT_EQ(CreateOrganization(source_.path() + "/", "SRC.ORG"), 0);
    ASSERT_EQ(addOrgRecord(8, NamedRecord(312, 11, "Standard", 0, 0)), 0);
    ASSERT_EQ(addOrgRecord(8, NamedRecord(312, 12, "Night", 0, 0)), 0);
    for (int32_t calendar : {11, 12}) {
        Record day(46, 0);
        bytes::store_i32(day.data(), 0, calendar);
        day[10] = static_cast<uint8_t>(calendar);
        ASSERT_EQ(addOrgRecord(9, day), 0);
    }
    auto classification = [](uint8_t kind, int32_t key, const std::string& name) {
        Record r(69, 0);
        r[0] = kind;
        bytes::store_i32(r.data(), 1, key);
        bytes::store_padded(r.data(), 5, 36, name);
        return r;
    };
    ASSERT_EQ(addOrgRecord(6, classification(1, 3, "Own three")), 0);
    ASSERT_EQ(addOrgRecord(6, classification(7, 4000, "Kind seven")), 0);
    ASSERT_EQ(addOrgRecord(6, classification(1, 4001, "Fresh")), 0);
    ASSERT_EQ(addOrgRecord(58, NamedRecord(348, 7001, "Order data", 40, 4)), 0);
    ASSERT_EQ(addOrgRecord(58, NamedRecord(348, 7002, "Quantity", 40, 1)), 0);
    for (int32_t member : {7002, 9999}) {
        Record m(222, 0);
        bytes::store_i32(m.data(), 0, member);
        bytes::store_i32(m.data(), 4, 7001);
        bytes::store_i32(m.data(), 8, member);
        ASSERT_EQ(addOrgRecord(59, m), 0);
    }
    for (int32_t key : {61, 62}) {
        Record form(369, 0);
        bytes::store_i32(form.data(), 0, key);
        form[260] = 12;
        bytes::store_text(form.data(), 262, 78, "order.frm");
        ASSERT_EQ(addOrgRecord(44, form), 0);
    }
    source_.write("order.frm", "the form");
    for (int32_t table : {6, 8, 9, 44, 58, 59}) ASSERT_EQ(WriteRepoTableBack(table), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    createOrganisation();
    ASSERT_EQ(addOrgRecord(8, NamedRecord(312, 50, "Standard", 0, 0)), 0);
    ASSERT_EQ(WriteRepoTableBack(8), 0);
    const size_t daysBefore = TableRecords(9).size();

    startImport(false, {});
    ASSERT_EQ(MergeRepositoryTables(), 0);
    DropImportWorkingCopy();

    // Calendars: "Standard" matched and given no data; "Night" added with its day.
    EXPECT_EQ(mapped(2, 11), 50);
    const auto calendars = TableRecords(8);
    const int32_t night = Key(ByName(calendars, "Night"));
    EXPECT_EQ(mapped(2, 12), night);
    const auto days = TableRecords(9);
    ASSERT_EQ(days.size(), daysBefore + 1);
    int32_t nightDays = 0;
    for (const Record& d : days) {
        EXPECT_NE(bytes::load_i32(d.data(), 0), 11);
        if (bytes::load_i32(d.data(), 0) == night && d[10] == 12) ++nightDays;
    }
    EXPECT_EQ(nightDays, 1);
    // Table 6: a key below 9 and a kind-7 record pair with themselves; another record is added.
    int32_t added = -1;
    EXPECT_EQ(mapped(51, 3, &added), 3);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(mapped(57, 4000, &added), 4000);
    EXPECT_EQ(added, 0);
    const int32_t fresh = mapped(51, 4001, &added);
    EXPECT_EQ(added, 1);
    std::vector<Record> classifications;
    CopyRecordsInIndexOrder(6, 1, classifications);
    bool found = false;
    for (const Record& r : classifications)
        if (bytes::load_i32(r.data(), 1) == fresh) found = bytes::load_trimmed(r.data(), 5, 36) == "Fresh";
    EXPECT_TRUE(found);
    // Structure members: the one whose data field has no counterpart is not added.
    const int32_t structure = mapped(12, 7001);
    int32_t members = 0;
    for (const Record& m : TableRecords(59)) {
        if (bytes::load_i32(m.data(), 4) != structure) continue;
        ++members;
        EXPECT_EQ(bytes::load_i32(m.data(), 8), mapped(12, 7002));
        EXPECT_EQ(m[16], 0);
    }
    EXPECT_EQ(members, 1);
    // User forms: the second of the same path pairs with the first one's copy; the file came along.
    const int32_t form = mapped(16, 61, &added);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(mapped(16, 62, &added), form);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(FileText(orgFile("order.frm")), "the form");
}

// A sub-process that a copied process names is copied on demand and adjusted in the same pass; the
// rows of table 23 of a copied process are gone.
TEST_F(ImportOrganisationTest, ASubProcessIsCopiedOnDemandAndAdjustedToo) {
    buildSource();
    ASSERT_EQ(OpenOrganization(source_.path() + "/", "SRC.ORG", true), 0);
    const int32_t child = processWithTask("Child", 601, 502, 701);
    const int32_t parent = newProcess("Parent");
    Record e(667, 0);
    bytes::store_i32(e.data(), 4, 1);
    e[350] = 4;
    bytes::store_i32(e.data(), 273, child);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    ASSERT_EQ(drawElementShape(1, 4), 0);
    Record row(81, 0);
    bytes::store_i32(row.data(), 0, 1);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 23, 1, 0, row.data()).status, 0);
    ASSERT_EQ(SaveProcess(parent, true), 0);
    ASSERT_EQ(CloseProcess(parent), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    buildTarget();

    startImport(false, {parent});
    ASSERT_EQ(ImportChosenProcesses(0), 1);
    ASSERT_EQ(MergeRepositoryTables(), 0);
    ASSERT_EQ(mapped(10, child), 0);
    ASSERT_EQ(AdjustImportedProcesses(), 0);
    DropImportWorkingCopy();

    int32_t added = 0;
    const int32_t childCopy = mapped(10, child, &added);
    ASSERT_NE(childCopy, 0);
    EXPECT_NE(childCopy, child);
    EXPECT_EQ(added, 1);
    const int32_t parentCopy = mapped(10, parent);
    EXPECT_EQ(bytes::load_i32(elementOf(parentCopy).data(), 273), childCopy);
    EXPECT_EQ(bytes::load_i32(elementOf(childCopy).data(), 255), 901);
    ASSERT_EQ(OpenProcess(parentCopy, nullptr, false, false), 0);
    std::vector<Record> rows;
    CopyRecordsInIndexOrder(23, 0, rows);
    EXPECT_TRUE(rows.empty());
    CloseProcess(parentCopy);
}

TEST_F(ImportOrganisationTest, OverwriteAllReusesTheIdsOfTheReplacedProcesses) {
    buildSource();
    buildTarget();
    const int32_t orderHere = newProcess("Order");
    ASSERT_EQ(SaveProcess(orderHere, true), 0);
    ASSERT_EQ(CloseProcess(orderHere), 0);
    const int32_t secondHere = newProcess("Second");
    ASSERT_EQ(SaveProcess(secondHere, true), 0);
    ASSERT_EQ(CloseProcess(secondHere), 0);
    int asked = 0;
    presenter_->onDialog("MESS2", [&asked](HWND dialog) {
        ++asked;
        SendMessage(dialog, WM_COMMAND, 407, 0);
    });
    startImport(false, {order_, second_});
    ASSERT_EQ(ImportChosenProcesses(0), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mapped(10, order_), orderHere);
    EXPECT_EQ(mapped(10, second_), secondHere);
    ASSERT_EQ(MergeRepositoryTables(), 0);
    ASSERT_EQ(AdjustImportedProcesses(), 0);
    EXPECT_EQ(bytes::load_i32(elementOf(orderHere).data(), 255), 901);
    DropImportWorkingCopy();
}

// Cancel in the overwrite question stops the copying. Answered at the first process with
// "Import All Repository " clear, it ends the import with nothing changed; otherwise what was
// copied arrives merged and adjusted, and the process asked about stays as the target had it.
struct ImportCancelCase {
    const char* name;
    const char* clash;      // the target's process of a source process's name
    bool importAll;
    bool orderArrives;      // the source's "Order" is copied
    bool repositoryMerged;  // the source's resources arrive ("Clerk~1")
};

void PrintTo(const ImportCancelCase& c, std::ostream* out) { *out << c.name; }

class ImportCancelTest : public ImportOrganisationTest, public ::testing::WithParamInterface<ImportCancelCase> {};

TEST_P(ImportCancelTest, Command_CancelInTheOverwriteQuestion) {
    const ImportCancelCase& c = GetParam();
    buildSource();
    buildTarget();
    const int32_t clash = newProcess(c.clash);
    ASSERT_EQ(SaveProcess(clash, true), 0);
    ASSERT_EQ(CloseProcess(clash), 0);
    ASSERT_EQ(WriteRepoTableBack(45), 0);
    const std::string clashFile = processFile(clash);
    const std::string clashBytes = FileText(orgFile(clashFile));
    const std::string before = FileText(orgFile("TEST.ORG"));
    const auto listing = Listing(orgFolder());

    presenter_->answerFile(source_.path() + "/SRC.ORG");
    chooseAll(c.importAll);
    answerOverwrite(IDCANCEL);
    EXPECT_EQ(RunImportProcesses(0), 1);
    EXPECT_TRUE(boxTexts().empty());

    std::vector<Record> processes = TableRecords(45);
    int32_t order = 0;
    int32_t named = 0;
    for (const Record& r : processes) {
        const std::string name = bytes::load_trimmed(r.data(), 141, 236);
        if (name == "Order" && bytes::load_i32(r.data(), 0) != clash) order = bytes::load_i32(r.data(), 0);
        if (name == c.clash) ++named;
    }
    EXPECT_EQ(named, 1);
    EXPECT_EQ(FileText(orgFile(clashFile)), clashBytes);
    EXPECT_EQ(ByName(TableRecords(3), "Clerk~1") != nullptr, c.repositoryMerged);
    if (c.orderArrives) {
        ASSERT_NE(order, 0);
        EXPECT_EQ(bytes::load_i32(elementOf(order).data(), 255), 901);
    } else {
        EXPECT_EQ(order, 0);
    }
    if (!c.repositoryMerged) {
        EXPECT_EQ(FileText(orgFile("TEST.ORG")), before);
        EXPECT_EQ(Listing(orgFolder()), listing);
    }
    EXPECT_EQ(OpenProcess(clash, nullptr, false, false), 0);
    CloseProcess(clash);
}

INSTANTIATE_TEST_SUITE_P(
    Cancel, ImportCancelTest,
    ::testing::Values(ImportCancelCase{"AtTheSecondProcess", "Second", false, true, true},
                      ImportCancelCase{"AtTheFirstProcess", "Order", false, false, false},
                      ImportCancelCase{"AtTheFirstProcessWithTheWholeRepository", "Order", true, false, true}),
    [](const ::testing::TestParamInfo<ImportCancelCase>& info) { return std::string(info.param.name); });

TEST_F(ImportOrganisationTest, Command_SkipImportsTheOthersAndListsTheProcessNotCopied) {
    buildSource();
    buildTarget();
    const int32_t clash = newProcess("Second");
    ASSERT_EQ(SaveProcess(clash, true), 0);
    ASSERT_EQ(CloseProcess(clash), 0);
    ASSERT_EQ(WriteRepoTableBack(45), 0);

    // Skip for "Second": "Order" arrives adjusted and "Second" is listed as not copied.
    presenter_->answerFile(source_.path() + "/SRC.ORG");
    chooseAll(false);
    answerOverwrite(7);
    std::vector<std::string> uncopied;
    presenter_->onDialog("PATSELECT", [&](HWND dialog) {
        char title[64] = {};
        GetWindowTextA(dialog, title, sizeof title);
        if (std::string(title) == "Uncopied Processes") {
            const auto n = static_cast<int>(SendDlgItemMessage(dialog, 401, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char line[128] = {};
                SendDlgItemMessage(dialog, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
                uncopied.push_back(line);
            }
        } else {
            SendMessage(dialog, WM_COMMAND, 123, 0);
        }
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunImportProcesses(0), 1);
    EXPECT_EQ(uncopied, (std::vector<std::string>{"P\tSecond"}));
    const auto resourcesAfter = TableRecords(3);
    EXPECT_NE(ByName(resourcesAfter, "Clerk~1"), nullptr);
    std::vector<Record> processes = TableRecords(45);
    int32_t copied = 0;
    for (const Record& r : processes)
        if (bytes::load_trimmed(r.data(), 141, 236) == "Order") copied = bytes::load_i32(r.data(), 0);
    ASSERT_NE(copied, 0);
    EXPECT_EQ(bytes::load_i32(elementOf(copied).data(), 255), 901);
}

// The server answers every added unit with 13, as when memory runs out: the merge stops at the
// units, after the resources were merged and the process copied.
void FailUnitAdds(const RepoRequest& request, RepoReply& reply) {
    if (request.operation == repo_op::Add && request.table == 2) {
        reply = RepoReply{};
        reply.status = repo_status::NoMemory;
        return;
    }
    DispatchRepoRequest(request, reply);
}

// The message of a merge that fails at the units: the step, then the status's own text.
const std::string kUnitsMergeFailed =
    "The import was undone: merging table 2 (organization units) of the source organization could not be "
    "completed.\n";

TEST_F(ImportOrganisationTest, Command_AFailedMergeIsRolledBackAndReported) {
    buildSource();
    buildTarget();
    ASSERT_EQ(WriteRepoTableBack(45), 0);
    const std::string before = FileText(orgFile("TEST.ORG"));
    const auto listing = Listing(orgFolder());
    const auto resources = TableRecords(3);
    const auto processes = TableRecords(45);

    presenter_->answerFile(source_.path() + "/SRC.ORG");
    chooseAll(false);
    SetRepoServerEntry(FailUnitAdds);
    EXPECT_EQ(RunImportProcesses(0), 1);
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{kUnitsMergeFailed + FormatCatalogMessage(0, 13)}));
    EXPECT_EQ(FileText(orgFile("TEST.ORG")), before);
    EXPECT_EQ(Listing(orgFolder()), listing);
    const auto resourcesAfter = TableRecords(3);
    EXPECT_EQ(resourcesAfter, resources);
    EXPECT_EQ(ByName(resourcesAfter, "Clerk~1"), nullptr);
    EXPECT_EQ(TableRecords(45), processes);
}

struct ImportUndoCase {
    const char* name;
    bool cancelAtSecond;   // else the merge fails at the units
};

void PrintTo(const ImportUndoCase& c, std::ostream* out) { *out << c.name; }

class ImportUndoTest : public ImportOrganisationTest, public ::testing::WithParamInterface<ImportUndoCase> {};

// "Order" of the target has a report, notes, documentation and its text companion; Overwrite
// deletes them with the process. Cancel at the later question for "Second", or a merge that fails
// after the copy, brings every one of them back byte for byte.
TEST_P(ImportUndoTest, Command_UndoneOverwriteBringsBackTheReportAndDocumentationFiles) {
    const ImportUndoCase& c = GetParam();
    buildSource();
    buildTarget();
    std::vector<std::string> clashes = {"Order"};
    if (c.cancelAtSecond) clashes.push_back("Second");
    int32_t orderHere = 0;
    for (const std::string& name : clashes) {
        const int32_t id = newProcess(name);
        ASSERT_EQ(SaveProcess(id, true), 0);
        ASSERT_EQ(CloseProcess(id), 0);
        if (name == "Order") orderHere = id;
    }
    ASSERT_EQ(WriteRepoTableBack(45), 0);
    const std::string file = processFile(orderHere);
    ASSERT_GT(file.size(), 6u);
    const std::string rest = file.substr(3);
    const std::vector<std::string> sideFiles = {"REP" + rest, "NOT" + rest, "DOC" + rest,
                                                "DOC" + rest.substr(0, rest.size() - 3) + "TXT"};
    std::vector<std::string> contents;
    for (size_t i = 0; i < sideFiles.size(); ++i) {
        contents.push_back(std::string("side\0\xff\r\n", 8) + sideFiles[i] + std::string(40 * (i + 1), static_cast<char>(i)));
        orgFolder_.write(sideFiles[i], contents.back());
    }
    const std::string before = FileText(orgFile("TEST.ORG"));
    const auto listing = Listing(orgFolder());
    const std::string processBytes = FileText(orgFile(file));

    int asked = 0;
    bool removedBeforeCancel = false;
    presenter_->onDialog("MESS2", [&](HWND dialog) {
        if (++asked == 2) {
            removedBeforeCancel = !std::filesystem::exists(orgFile(sideFiles[0])) &&
                                  !std::filesystem::exists(orgFile(sideFiles[2]));
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SendMessage(dialog, WM_COMMAND, 6, 0);
    });
    presenter_->answerFile(source_.path() + "/SRC.ORG");
    chooseAll(false);
    if (!c.cancelAtSecond) SetRepoServerEntry(FailUnitAdds);
    EXPECT_EQ(RunImportProcesses(0), 1);
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(asked, c.cancelAtSecond ? 2 : 1);
    if (c.cancelAtSecond)
        EXPECT_TRUE(removedBeforeCancel);
    else
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{kUnitsMergeFailed + FormatCatalogMessage(0, 13)}));

    EXPECT_EQ(FileText(orgFile("TEST.ORG")), before);
    EXPECT_EQ(Listing(orgFolder()), listing);
    EXPECT_EQ(FileText(orgFile(file)), processBytes);
    for (size_t i = 0; i < sideFiles.size(); ++i) {
        SCOPED_TRACE(sideFiles[i]);
        EXPECT_EQ(FileText(orgFile(sideFiles[i])), contents[i]);
    }
    EXPECT_EQ(OpenProcess(orderHere, nullptr, false, false), 0);
    CloseProcess(orderHere);
}

INSTANTIATE_TEST_SUITE_P(Undo, ImportUndoTest,
                         ::testing::Values(ImportUndoCase{"AFailedMerge", false}),
                         [](const ::testing::TestParamInfo<ImportUndoCase>& info) { return std::string(info.param.name); });

TEST_F(ImportOrganisationTest, ASourceThatIsTruncatedIsRefusedBeforeAnythingIsWritten) {
    buildSource();
    buildTarget();
    std::filesystem::resize_file(source_.file("SRC.ORG"), std::filesystem::file_size(source_.file("SRC.ORG")) / 2);
    const std::string before = FileText(orgFile("TEST.ORG"));
    const auto listing = Listing(orgFolder());
    presenter_->answerFile(source_.path() + "/SRC.ORG");
    chooseAll(true);
    EXPECT_EQ(RunImportProcesses(0), 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{FormatCatalogMessage(482, 0)}));
    EXPECT_EQ(FileText(orgFile("TEST.ORG")), before);
    EXPECT_EQ(Listing(orgFolder()), listing);
}

// The source is read whole once: a source cut while its processes are being chosen is imported as
// it was when its process list was read, not with the tables read afterwards missing.
TEST_F(ImportOrganisationTest, Command_ASourceCutWhileProcessesAreChosen_IsImportedAsItWasRead) {
    buildSource();
    buildTarget();
    const std::string sourcePath = source_.file("SRC.ORG");
    presenter_->answerFile(source_.path() + "/SRC.ORG");
    presenter_->onDialog("PATSELECT", [&](HWND dialog) {
        std::filesystem::resize_file(sourcePath, std::filesystem::file_size(sourcePath) / 2);
        SendMessage(dialog, WM_COMMAND, 123, 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunImportProcesses(0), 1);
    EXPECT_TRUE(boxTexts().empty());
    const auto resources = TableRecords(3);
    const Record* clerk = ByName(resources, "Clerk~1");
    ASSERT_NE(clerk, nullptr);
    const auto units = TableRecords(2);
    const Record* sales = ByName(units, "Sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(bytes::load_i32(sales->data(), 44), Key(clerk));
    EXPECT_NE(TextOf(bytes::load_i32(sales->data(), 66)).find("Sells things"), std::string::npos);
    EXPECT_NE(ByName(TableRecords(5), "EUR"), nullptr);
}

// Where a crafted file name sits in the source organisation.
enum class CraftedPlace { ProcessFile, AttachedFile };

struct CraftedImportCase {
    const char* label;
    CraftedPlace place;
    int form;               // an entry of CraftedNamesTo, or -1 for the literal name
    const char* literal;    // null with form -1: 128 characters that fill the field without an end
};

void PrintTo(const CraftedImportCase& c, std::ostream* out) { *out << c.label; }

class CraftedImportTest : public ImportOrganisationTest, public ::testing::WithParamInterface<CraftedImportCase> {
protected:
    // The source's "Order" names `name` as its process file, or an attached file has it as its path.
    void craftSource(CraftedPlace place, const std::string& name) {
        ASSERT_EQ(OpenOrganization(source_.path() + "/", "SRC.ORG", true), 0);
        if (place == CraftedPlace::ProcessFile) {
            RepoTableLock byKey(45, 0);
            Record r;
            ASSERT_EQ(FindFirstRecord(45, 0, &order_, r), 0);
            std::memset(r.data() + 4, 0, 128);
            std::memcpy(r.data() + 4, name.data(), std::min<size_t>(name.size(), 128));
            ASSERT_EQ(WriteRepoRecord(repo_write::Update, 45, r.data()), 0);
            ASSERT_EQ(WriteRepoTableBack(45), 0);
        } else {
            Record form(369, 0);
            bytes::store_i32(form.data(), 0, 77);
            form[260] = 12;
            bytes::store_text(form.data(), 262, 78, name);
            ASSERT_EQ(addOrgRecord(44, form), 0);
            ASSERT_EQ(WriteRepoTableBack(44), 0);
        }
        ASSERT_EQ(CloseOrganization(), 0);
    }
};

// Each crafted name is refused with one message that names it and its record; the import is undone,
// so every file of the target is as it was, and nothing outside the two folders is read or written.
// The target's own files (its organisation file, process files and their side files, and the
// files the import itself has just copied in) are names an attached file may not take.
TEST_P(CraftedImportTest, Command_ACraftedFileNameUndoesTheImportWithOneMessage) {
    const CraftedImportCase& c = GetParam();
    TempFolder outside;
    outside.write("victim.txt", "the user's own file");
    const std::string name = c.form >= 0 ? CraftedNamesTo(outside.path(), "victim.txt")[static_cast<size_t>(c.form)].name
                             : c.literal ? c.literal
                                         : std::string(128, 'a');
    buildSource();
    craftSource(c.place, name);
    buildTarget();
    const int32_t local = newProcess("Local");
    ASSERT_EQ(SaveProcess(local, true), 0);
    ASSERT_EQ(CloseProcess(local), 0);
    ASSERT_EQ(processFile(local), "DECWFaa.aaa");
    orgFolder_.write("REPWFaa.aaa", "the report of Local");
    ASSERT_EQ(WriteRepoTableBack(45), 0);
    const auto target = FolderContents(orgFolder());
    const auto others = FolderContents(outside.path());
    presenter_->clear();

    presenter_->answerFile(source_.path() + "/SRC.ORG");
    chooseAll(false);
    EXPECT_EQ(RunImportProcesses(0), 1);
    ASSERT_EQ(boxTexts().size(), 1u);
    const std::string text = boxTexts()[0];
    EXPECT_EQ(text.rfind("The import was undone;", 0), 0u) << text;
    EXPECT_NE(text.find(c.place == CraftedPlace::ProcessFile ? "the process \"Order\": \"" : "the attached file: \""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(name.substr(0, 40)), std::string::npos) << text;
    EXPECT_EQ(FolderContents(orgFolder()), target);
    EXPECT_EQ(FolderContents(outside.path()), others);
    EXPECT_EQ(OpenProcess(local, nullptr, false, false), 0);
    CloseProcess(local);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CraftedImportTest,
    ::testing::Values(CraftedImportCase{"ProcessFileUp", CraftedPlace::ProcessFile, 0, nullptr},
                      CraftedImportCase{"ProcessFileUpWithBackslashes", CraftedPlace::ProcessFile, 1, nullptr},
                      CraftedImportCase{"ProcessFileAbsolute", CraftedPlace::ProcessFile, 2, nullptr},
                      CraftedImportCase{"ProcessFileDrive", CraftedPlace::ProcessFile, 3, nullptr},
                      CraftedImportCase{"ProcessFileDriveRelative", CraftedPlace::ProcessFile, 4, nullptr},
                      CraftedImportCase{"ProcessFileFillingTheField", CraftedPlace::ProcessFile, -1, nullptr},
                      CraftedImportCase{"AttachedFileUp", CraftedPlace::AttachedFile, 0, nullptr},
                      CraftedImportCase{"AttachedFileUpWithBackslashes", CraftedPlace::AttachedFile, 1, nullptr},
                      CraftedImportCase{"AttachedFileAbsolute", CraftedPlace::AttachedFile, 2, nullptr},
                      CraftedImportCase{"AttachedFileNamedLikeAProcessFile", CraftedPlace::AttachedFile, -1, "DECWFaa.aaa"},
                      CraftedImportCase{"AttachedFileNamedLikeTheCopy", CraftedPlace::AttachedFile, -1, "DECWFaa.aab"},
                      CraftedImportCase{"AttachedFileNamedLikeTheOrganisation", CraftedPlace::AttachedFile, -1, "TEST.ORG"},
                      CraftedImportCase{"AttachedFileNamedLikeTheOrganisationInSmallLetters", CraftedPlace::AttachedFile,
                                        -1, "test.org"},
                      CraftedImportCase{"AttachedFileWithADriveNamedLikeTheOrganisation", CraftedPlace::AttachedFile, -1,
                                        "C:\\Forms\\TEST.ORG"},
                      CraftedImportCase{"AttachedFileNamedLikeASideFile", CraftedPlace::AttachedFile, -1, "REPWFaa.aaa"}),
    [](const ::testing::TestParamInfo<CraftedImportCase>& info) { return std::string(info.param.label); });

// A plain attached file name arrives in the target's folder.
TEST_F(ImportOrganisationTest, Command_APlainAttachedFileIsCopied) {
    buildSource();
    source_.write("form.rur", "FORM");
    ASSERT_EQ(OpenOrganization(source_.path() + "/", "SRC.ORG", true), 0);
    Record form(369, 0);
    bytes::store_i32(form.data(), 0, 77);
    form[260] = 12;
    bytes::store_text(form.data(), 262, 78, "C:\\Forms\\form.rur");
    ASSERT_EQ(addOrgRecord(44, form), 0);
    ASSERT_EQ(WriteRepoTableBack(44), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    buildTarget();
    presenter_->answerFile(source_.path() + "/SRC.ORG");
    chooseAll(false);
    EXPECT_EQ(RunImportProcesses(0), 1);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(FileText(orgFile("form.rur")), "FORM");
}

TEST_F(ImportOrganisationTest, ExportThenImportIntoAnEmptyOrganisationGivesTheSameRecordsAndFiles) {
    buildSource();
    // Export "Order" out of the source into a new organisation.
    ASSERT_EQ(OpenOrganization(source_.path() + "/", "SRC.ORG", false), 0);
    TempFolder out;
    std::vector<int32_t> list{order_};
    ASSERT_EQ(PrepareExportList(0, list), 0);
    ASSERT_EQ(WriteExportedOrganization(list, out.path() + "/", "EXP.ORG"), 0);
    ASSERT_EQ(CloseOrganization(), 0);

    createOrganisation();
    ResetImportSession();
    Import().sourceFolder = out.path() + "/EXP/";
    Import().sourceFile = "EXP.ORG";
    Import().importAll = true;
    Import().processes = {order_};
    ASSERT_EQ(TakeImportWorkingCopy(), 0);
    ASSERT_EQ(ImportChosenProcesses(0), 1);
    ASSERT_EQ(MergeRepositoryTables(), 0);
    ASSERT_EQ(AdjustImportedProcesses(), 0);
    DropImportWorkingCopy();

    // Every named record of the exported tables is in the target under its name, kind and
    // translated references.
    const struct {
        int32_t table, code, sourceKey;
        const char* name;
    } named[] = {{2, 4, 601, "Sales"}, {3, 3, 501, "Clerk"}, {3, 3, 502, "Printer"}, {5, 1, 801, "EUR"}, {58, 12, 701, "Amount"}};
    for (const auto& n : named) {
        const auto records = TableRecords(n.table);
        const Record* match = ByName(records, n.name);
        ASSERT_NE(match, nullptr) << n.name;
        EXPECT_EQ(mapped(n.code, n.sourceKey), Key(match)) << n.name;
    }
    const auto units = TableRecords(2);
    const auto resources = TableRecords(3);
    const auto fields = TableRecords(58);
    const Record* sales = ByName(units, "Sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(bytes::load_i32(sales->data(), 44), Key(ByName(resources, "Clerk")));
    const int32_t copy = mapped(10, order_);
    const Record e = elementOf(copy);
    EXPECT_EQ(bytes::load_trimmed(e.data(), 12, 236), "Take order");
    EXPECT_EQ(bytes::load_i32(e.data(), 251), Key(sales));
    EXPECT_EQ(bytes::load_i32(e.data(), 255), Key(ByName(resources, "Printer")));
    EXPECT_EQ(bytes::load_i32(e.data(), 388), Key(ByName(fields, "Amount")));
}

}  // namespace
