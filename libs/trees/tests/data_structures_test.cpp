// The data-structures editor over a real organisation: the records a save writes, loops in the
// stored members, nested structures, cell edits, alias fields for a field held twice, global
// containers, a host that refuses the writes, and the editing operations.
#include "libs/tests/host_window_fixture.h"

#include "app/base/org_values.h"
#include "libs/trees/data_field_list.h"
#include "libs/trees/data_structures_dlg.h"
#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_messages.h"
#include "shared/hostclient/host_table_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

WNDPROC& PreviousHostProc() {
    static WNDPROC previous = nullptr;
    return previous;
}
// The request (201 add, 203 delete) and table that the refusing host answers with status 14.
int32_t& RefusedRequest() {
    static int32_t request = 201;
    return request;
}
int32_t& RefusedAddTable() {
    static int32_t table = 59;
    return table;
}
// Which of the refused requests the host refuses: 0 every one, n only the n-th.
int& RefusedOnlyTheNth() {
    static int nth = 0;
    return nth;
}
// Keys of member records the host takes back even while it refuses adds: a record put back goes
// into the slot its delete freed, where the store needs no room it does not have.
std::vector<int32_t>& KeysWithRoom() {
    static std::vector<int32_t> keys;
    return keys;
}
// The refused kind of requests seen so far.
int& RefusedKindSeen() {
    static int seen = 0;
    return seen;
}
// The write-backs (request 111) of table 59 that reached the refusing host.
int& MemberWriteBacks() {
    static int count = 0;
    return count;
}
// The host's data fields dialog (host service 2175) asked for while the refusing host answered.
int& DataFieldsDialogCalls() {
    static int count = 0;
    return count;
}
LRESULT RefusingMemberAdds(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 2175) ++DataFieldsDialogCalls();
    if (message == host_msg::RepoRequest) {
        HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLong(window, 0));
        auto* block = shared ? static_cast<uint8_t*>(GlobalLock(shared)) : nullptr;
        if (block && bytes::load_i32(block, 0) == 111 && bytes::load_i32(block, 4) == 59) ++MemberWriteBacks();
        const auto* image = block ? static_cast<const uint8_t*>(ResolveAddressToken(bytes::load_u32(block, 16))) : nullptr;
        const bool hasRoom = image && bytes::load_i32(block, 0) == 201 &&
                             std::count(KeysWithRoom().begin(), KeysWithRoom().end(), bytes::load_i32(image, 0)) != 0;
        if (block && !hasRoom && bytes::load_i32(block, 0) == RefusedRequest() && bytes::load_i32(block, 4) == RefusedAddTable() &&
            (RefusedOnlyTheNth() == 0 || ++RefusedKindSeen() == RefusedOnlyTheNth())) {
            bytes::store_i32(block, 0, 14);
            GlobalUnlock(shared);
            return static_cast<LRESULT>(shared);
        }
        if (block) GlobalUnlock(shared);
    }
    return CallWindowProcA(PreviousHostProc(), window, message, wParam, lParam);
}

class DataStructuresTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        RefusedAddTable() = 59;
        RefusedRequest() = 201;
        MemberWriteBacks() = 0;
        DataFieldsDialogCalls() = 0;
        RefusedOnlyTheNth() = 0;
        RefusedKindSeen() = 0;
        KeysWithRoom().clear();
        client_.setHostWindow(host_);
        for (int32_t table : {58, 59}) held_.push_back({table, client_.RequestLockRepoTable(table, 0)});
    }
    void TearDown() override {
        if (PreviousHostProc()) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviousHostProc()));
            PreviousHostProc() = nullptr;
        }
        for (const auto& [table, code] : held_)
            if (code >= 0) client_.RequestReleaseRepoTable(code, table, 0);
        HostWindowFixture::TearDown();
    }
    void addField(int32_t key, const std::string& name, uint8_t type, const char* drenn = "", const char* sm = "",
                  int32_t mainField = 0) {
        std::vector<uint8_t> r(348, 0);
        bytes::store_i32(r.data(), 0, key);
        std::memset(r.data() + 4, ' ', 35);
        std::memcpy(r.data() + 4, name.data(), name.size());
        r[40] = type;
        std::memcpy(r.data() + 126, drenn, std::strlen(drenn));
        bytes::store_i32(r.data(), 162, mainField);
        std::memcpy(r.data() + 166, sm, std::strlen(sm));
        ASSERT_EQ(addOrgRecord(58, r), 0);
    }
    void addMember(int32_t key, int32_t structure, int32_t member, const char* drenn, const char* sm, int32_t array = 0,
                   int32_t notes = 0) {
        std::vector<uint8_t> r(222, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, structure);
        bytes::store_i32(r.data(), 8, member);
        std::memcpy(r.data() + 17, drenn, std::strlen(drenn));
        bytes::store_i32(r.data(), 53, notes);
        bytes::store_i32(r.data(), 57, array);
        std::memcpy(r.data() + 61, sm, std::strlen(sm));
        ASSERT_EQ(addOrgRecord(59, r), 0);
    }
    // The editor's member records (kind 0), in key order.
    std::vector<std::vector<uint8_t>> members() {
        std::vector<std::vector<uint8_t>> out;
        WalkHostTable(client_, 59, 0, 222, [&](const uint8_t* r) {
            if (r[16] == 0) out.emplace_back(r, r + 222);
        });
        return out;
    }
    std::vector<std::vector<uint8_t>> fields() {
        std::vector<std::vector<uint8_t>> out;
        WalkHostTable(client_, 58, 0, 348, [&](const uint8_t* r) { out.emplace_back(r, r + 348); });
        return out;
    }
    static std::vector<uint8_t> memberImage(int32_t key, int32_t structure, int32_t member, int32_t position,
                                            const char* drenn, int32_t notes, int32_t array, const char* sm) {
        std::vector<uint8_t> r(222, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, structure);
        bytes::store_i32(r.data(), 8, member);
        bytes::store_i32(r.data(), 12, position);
        std::memcpy(r.data() + 17, drenn, std::strlen(drenn));
        bytes::store_i32(r.data(), 53, notes);
        bytes::store_i32(r.data(), 57, array);
        std::memcpy(r.data() + 61, sm, std::strlen(sm));
        return r;
    }
    void run(const std::function<void(CDataStructuresDlg&)>& drive, int end = structure_ids::kOk, int32_t mode = 0) {
        bool ran = false;
        presenter_->onDialog("#1001", [&](HWND window) {
            auto* dialog = dynamic_cast<CDataStructuresDlg*>(TreeDialogOf(window));
            ASSERT_NE(dialog, nullptr);
            ran = true;
            drive(*dialog);
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, end, 0);
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        CallDialog(0, frame_, host_, mode);
        EXPECT_TRUE(ran);
    }
    // Every row as "name<parent" in tree order; the organisation's default structure left out.
    static std::vector<std::string> shape(CDataStructuresDlg& d) {
        std::vector<std::string> out;
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT)) {
            const std::string name = d.Tree().Text(item, 0);
            if (name == "Default Data Structure") continue;
            const HTLITEM parent = d.Tree().Parent(item);
            out.push_back(name + "<" + (parent == TLI_ROOT ? std::string() : d.Tree().Text(parent, 0)));
        }
        return out;
    }
    static std::vector<HTLITEM> rowsNamed(CDataStructuresDlg& d, const std::string& name) {
        std::vector<HTLITEM> out;
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT))
            if (d.Tree().Text(item, 0) == name) out.push_back(item);
        return out;
    }
    static void select(CDataStructuresDlg& d, std::vector<HTLITEM> rows) {
        d.Tree().ClearSelection();
        for (HTLITEM row : rows) d.Tree().Select(row, true);
        if (!rows.empty()) d.Tree().SetCaret(rows.front());
        d.CollectSelection();
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : presenter_->boxes()) out.push_back(box.text);
        return out;
    }
    int32_t lastMemberKey() {
        int32_t last = 0;
        WalkHostTable(client_, 59, 0, 222, [&](const uint8_t* r) { last = std::max(last, bytes::load_i32(r, 0)); });
        return last;
    }

    void expectAlias(const std::string& name, bool existingAlias, const std::string& aliasName);

    HostServiceClient client_;
    std::vector<std::pair<int32_t, int32_t>> held_;
};

TEST_F(DataStructuresTest, Save_WritesConsecutiveKeysPositionsFromOneKindZero_NestedStructureNotAtTheTop) {
    addField(100, "Alpha", 4);
    addField(101, "Beta", 4);
    addField(102, "Fee", 0);
    addField(103, "Gum", 1);
    addMember(300, 100, 102, "Fd", "Fs", 3);
    addMember(301, 100, 101, "Bd", "Bs");
    addMember(302, 101, 103, "Gd", "Gs");
    run([&](CDataStructuresDlg& d) {
        EXPECT_THAT(shape(d), ElementsAre("Alpha<", "Fee<Alpha", "Beta<Alpha", "Gum<Beta"));
        const HTLITEM fee = rowsNamed(d, "Fee")[0];
        EXPECT_EQ(d.Tree().Text(fee, 1), "Char");
        EXPECT_EQ(d.Tree().Text(fee, 2), "Fd");
        EXPECT_EQ(d.Tree().Text(fee, 3), "Fs");
        EXPECT_EQ(d.Tree().Text(fee, 4), "3");
        EXPECT_EQ(d.Tree().EditMode(fee, 4), kTreeListEditPlain);
        EXPECT_EQ(d.Tree().EditMode(rowsNamed(d, "Alpha")[0], 2), kTreeListNoEdit);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_THAT(members(), ElementsAre(memberImage(1, 100, 102, 1, "Fd", 0, 3, "Fs"),
                                       memberImage(2, 100, 101, 2, "Bd", 0, 0, "Bs"),
                                       memberImage(3, 101, 103, 1, "Gd", 0, 0, "Gs")));
}

TEST_F(DataStructuresTest, MembersInALoop_LoadUpToTheLoop_SayItOnce_AndTheSaveDropsTheLoopingRecord) {
    addField(100, "Alpha", 4);
    addField(101, "Beta", 4);
    addMember(300, 100, 101, "Bd", "Bs");
    addMember(301, 101, 100, "Ad", "As");
    run([&](CDataStructuresDlg& d) { EXPECT_THAT(shape(d), ElementsAre("Alpha<", "Beta<Alpha")); });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Recursive structures has been detected and adjusted"});
    EXPECT_THAT(members(), ElementsAre(memberImage(1, 100, 101, 1, "Bd", 0, 0, "Bs")));
}

TEST_F(DataStructuresTest, CellEdits_TakeOrRefuseWithTheirMessage) {
    addField(100, "Alpha", 4);
    addField(102, "Fee", 0);
    addField(103, "Gum", 1);
    addMember(300, 100, 102, "Fd", "Fs");
    addMember(301, 100, 103, "Gd", "Gs");
    struct Case {
        int column;
        std::string typed;
        std::string message;  // empty: taken
        std::string shown;
        int32_t mode;
    };
    const std::string d33(33, 'd');
    const std::string s81(81, 's');
    const std::vector<Case> cases = {
        {4, "12", "", "12", 0},
        {4, "0", "", "0", 0},
        {4, "1.5", "Array Number is not a valid number.\n Max Array Number = 99,999.\n Old value will be restored", "0", 0},
        {4, "1,5", "Array Number is not a valid number.\n Max Array Number = 99,999.\n Old value will be restored", "0", 0},
        {4, "-1", "Array Number is not a valid number.\n Max Array Number = 99,999.\n Old value will be restored", "0", 0},
        {4, "abc", "Array Number is not a valid number.\n Max Array Number = 99,999.\n Old value will be restored", "0", 0},
        {4, "100000", "Array Number is not a valid number.\n Max Array Number = 99,999.\n Old value will be restored", "0", 0},
        {4, "00", "Array Number is not a valid number.\n Max Array Number = 99,999.\n Old value will be restored", "0", 0},
        {4, "12abc", "", "12abc", 0},
        {2, "a b", "New Drenn Name is invalid. Old value is restored.\n Max Length 36 Character and can't start with numeric value.", "Fd", 0},
        {2, "a-b", "New Drenn Name is invalid. Old value is restored.\n Max Length 36 Character and can't start with numeric value.", "Fd", 0},
        {2, "a.b", "New Drenn Name is invalid. Old value is restored.\n Max Length 36 Character and can't start with numeric value.", "Fd", 0},
        {2, d33, "New Drenn Name is invalid. Old value is restored.\n Max Length 36 Character and can't start with numeric value.", "Fd", 0},
        {2, "Gd", "Repeated Drenn Name\nSwitch mode to Drenn mode to solve the repetition.", "Fd", 0},
        {2, "Gd", "Repeated Drenn Name", "Fd", 6},
        {2, "New_1", "", "New_1", 0},
        {3, s81, "New System Manager name is invalid. Old value is restored.\n Max Length 80 Byte and can't start with numeric value.", "Fs", 0},
        {3, "Gs", "Repeated System Manager Name", "Fs", 6},
    };
    run([&](CDataStructuresDlg& d) {
        const HTLITEM fee = rowsNamed(d, "Fee")[0];
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            OrgValues().editingMode = c.mode;
            const size_t before = presenter_->boxes().size();
            d.Tree().SetText(fee, c.column, c.typed);
            d.EndMemberCellEdit(fee, c.column);
            const std::vector<std::string> texts = boxTexts();
            EXPECT_EQ(texts.size() - before, c.message.empty() ? 0u : 1u);
            if (!c.message.empty() && texts.size() > before) { EXPECT_EQ(texts.back(), c.message); }
            EXPECT_EQ(d.Tree().Text(fee, c.column), c.shown);
        }
        OrgValues().editingMode = 0;
        EXPECT_EQ(d.EntryOf(fee)->arrayCount, 12);
        EXPECT_EQ(d.EntryOf(fee)->drennName, "New_1");
    });
    EXPECT_THAT(members(), ElementsAre(memberImage(1, 100, 102, 1, "New_1", 0, 12, "Fs"),
                                       memberImage(2, 100, 103, 2, "Gd", 0, 0, "Gs")));
}

// A structure holding the field twice; OK replaces the second by an alias named `aliasName`.
void DataStructuresTest::expectAlias(const std::string& name, bool existingAlias, const std::string& aliasName) {
    addField(100, "Alpha", 4);
    addField(102, name, 0);
    if (existingAlias) addField(150, aliasName, 0, "", "", 102);
    addMember(300, 100, 102, "D1", "S1");
    addMember(301, 100, 102, "D2", "S2", 2);
    const size_t fieldCount = fields().size();
    int32_t lastFieldKey = 0;
    for (const auto& f : fields()) lastFieldKey = std::max(lastFieldKey, bytes::load_i32(f.data(), 0));
    run([&](CDataStructuresDlg&) {});
    EXPECT_TRUE(boxTexts().empty());
    const int32_t alias = existingAlias ? 150 : lastFieldKey + 1;
    EXPECT_EQ(fields().size(), fieldCount + (existingAlias ? 0 : 1));
    const FoundHostRecords made = FindHostRecordsByKey(client_, 58, 0, alias);
    ASSERT_EQ(made.count(), 1u);
    EXPECT_EQ(TrimmedRecordText(made.record(0), 4, 36), aliasName);
    EXPECT_EQ(bytes::load_i32(made.record(0), 162), 102);
    EXPECT_THAT(members(), ElementsAre(memberImage(1, 100, 102, 1, "D1", 0, 0, "S1"),
                                       memberImage(2, 100, alias, 2, "D2", 0, 2, "S2")));
}

TEST_F(DataStructuresTest, FieldHeldTwice_BecomesANewAliasOnOk) { expectAlias("Fee", false, "Fee1"); }

TEST_F(DataStructuresTest, FieldHeldTwice_ReusesTheAliasOfThatName) { expectAlias("Fee", true, "Fee1"); }

TEST_F(DataStructuresTest, FieldHeldTwice_ALongNameIsCutWithATilde) {
    const std::string long35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi";
    expectAlias(long35, false, long35.substr(0, 33) + "~1");
}

TEST_F(DataStructuresTest, FieldHeldTwice_WithoutItsAlias_OkStaysOpenAndNothingIsSaved) {
    addField(100, "Alpha", 4);
    addField(102, "Fee", 0);
    addMember(300, 100, 102, "D1", "S1");
    addMember(301, 100, 102, "D2", "S2", 2);
    const auto before = members();
    const size_t fieldCount = fields().size();
    RefusedAddTable() = 58;
    PreviousHostProc() = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingMemberAdds)));
    bool openAfterOk = false;
    size_t rowsAfterOk = 0;
    run([&](CDataStructuresDlg& d) {
        SendMessageA(d.Window(), WM_COMMAND, structure_ids::kOk, 0);
        openAfterOk = IsWindow(d.Window()) != 0;
        if (openAfterOk) rowsAfterOk = rowsNamed(d, "Fee").size();
    }, IDCANCEL);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(rowsAfterOk, 2u);  // both members still shown, to be mended by the user
    EXPECT_EQ(members(), before);
    EXPECT_EQ(fields().size(), fieldCount);
    ASSERT_FALSE(boxTexts().empty());
}

TEST_F(DataStructuresTest, RepeatedDrennNames_KeepOkOpen_EmptyNamesDoNot) {
    addField(100, "Alpha", 4);
    addField(101, "Beta", 4);
    addField(102, "Fee", 0);
    addField(103, "Gum", 1);
    addMember(300, 100, 102, "Dup", "S1");
    addMember(301, 100, 103, "Dup", "S2");
    addMember(302, 101, 102, "", "S3");
    addMember(303, 101, 103, "", "S4");
    const auto before = members();
    bool openAfterOk = false;
    run([&](CDataStructuresDlg& d) {
        SendMessageA(d.Window(), WM_COMMAND, structure_ids::kOk, 0);
        openAfterOk = IsWindow(d.Window()) != 0;
        const HTLITEM alpha = rowsNamed(d, "Alpha")[0];
        EXPECT_EQ(d.SelectionArray(), d.Tree().Children(alpha));
        d.Tree().SetText(d.Tree().Children(alpha)[1], 2, "Other");
        d.EndMemberCellEdit(d.Tree().Children(alpha)[1], 2);
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Repeated Drenn Name\nSwitch mode to Drenn mode to solve the repetition."});
    ASSERT_EQ(members().size(), 4u);
    EXPECT_NE(members(), before);
}

TEST_F(DataStructuresTest, GlobalContainer_RefusesArraysAndRepeatedFields) {
    std::vector<uint8_t> process(734, 0);
    bytes::store_i32(process.data(), 0, 900);
    bytes::store_i32(process.data(), 652, 100);
    ASSERT_EQ(addOrgRecord(45, process), 0);
    addField(100, "Alpha", 4);
    addField(102, "Fee", 0);
    addField(103, "Gum", 0);
    addMember(300, 100, 102, "D1", "S1", 4);
    addMember(301, 100, 103, "D2", "S2");
    addMember(302, 100, 103, "D3", "S3");
    const auto before = members();
    run([&](CDataStructuresDlg& d) {
        EXPECT_EQ(d.Tree().Image(rowsNamed(d, "Alpha")[0]), 3);
        EXPECT_NE(d.ValidateStructures(), 0);
        EXPECT_EQ(d.SelectionArray(), std::vector<HTLITEM>{rowsNamed(d, "Fee")[0]});
        d.EntryOf(rowsNamed(d, "Fee")[0])->arrayCount = 0;
        EXPECT_NE(d.ValidateStructures(), 0);
        EXPECT_EQ(d.SelectionArray(), rowsNamed(d, "Gum"));
    }, IDCANCEL);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "Invalid global container\n\t Fields within global container struct can't be an array.",
                              "Invalid global container\n\t Fields within global container structure shoudn't be duplicated."}));
    EXPECT_EQ(members(), before);
}

// A member the host will not write aborts the save: the members written so far are taken out again
// and the deleted ones put back, notes and all.
class RefusedMemberWriteTest : public DataStructuresTest, public testing::WithParamInterface<int> {};

TEST_P(RefusedMemberWriteTest, KeepsTheStoredMembersAndNotes_AndSaysSo) {
    const char note[] = "a member's note";
    HGLOBAL text = GlobalAlloc(GHND, sizeof note);
    std::memcpy(GlobalLock(text), note, sizeof note);
    GlobalUnlock(text);
    const int32_t noteKey = client_.RequestStoreNewLongText(text, sizeof note, 0);
    GlobalFree(text);
    ASSERT_GT(noteKey, 0);
    addField(100, "Alpha", 4);
    addField(102, "Fee", 0);
    addField(103, "Gum", 1);
    addField(104, "Hop", 0);
    addMember(300, 100, 102, "Fd", "Fs", 0, noteKey);
    addMember(301, 100, 103, "Gd", "Gs");
    addMember(302, 100, 104, "Hd", "Hs");
    const auto before = members();
    for (const auto& r : before) KeysWithRoom().push_back(bytes::load_i32(r.data(), 0));
    auto storedNote = [&] {
        int32_t length = 0;
        HGLOBAL stored = client_.RequestReadLongText(noteKey, &length, 0);
        if (!stored) return std::string("(none)");
        std::string out(static_cast<const char*>(GlobalLock(stored)));
        GlobalUnlock(stored);
        GlobalFree(stored);
        return out;
    };
    const std::string noteBefore = storedNote();
    EXPECT_NE(noteBefore.find("a member&apos;s note"), std::string::npos);
    RefusedOnlyTheNth() = GetParam();
    PreviousHostProc() = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingMemberAdds)));
    run([&](CDataStructuresDlg& d) { select(d, {rowsNamed(d, "Gum")[0]}); d.OnRemoveFromParent(); });
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviousHostProc()));
    PreviousHostProc() = nullptr;
    EXPECT_EQ(members(), before);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Failed to write data structures to file. Save aborted"});
    EXPECT_EQ(MemberWriteBacks(), 0);
    EXPECT_EQ(storedNote(), noteBefore);
}
// 0: the host refuses every new member; 2: only the second (the first is written by then).
INSTANTIATE_TEST_SUITE_P(EveryOrTheSecond, RefusedMemberWriteTest, testing::Values(0, 2));

// "Data Fields" over unsaved changes saves first; when that save fails the data fields dialog does
// not open over the unsaved tree, and the question comes again next time.
TEST_F(DataStructuresTest, DataFields_AfterAFailedSave_DoesNotOpenTheDialog) {
    addField(100, "Alpha", 4);
    addField(102, "Fee", 0);
    addField(103, "Gum", 1);
    addMember(300, 100, 102, "Fd", "Fs");
    addMember(301, 100, 103, "Gd", "Gs");
    const auto before = members();
    for (const auto& r : before) KeysWithRoom().push_back(bytes::load_i32(r.data(), 0));
    PreviousHostProc() = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingMemberAdds)));
    run(
        [&](CDataStructuresDlg& d) {
            select(d, {rowsNamed(d, "Gum")[0]});
            d.OnRemoveFromParent();
            for (int attempt = 0; attempt < 2; ++attempt) {
                presenter_->clear();
                presenter_->answer(IDOK);
                SendMessageA(d.Window(), WM_COMMAND, 9007, 0);
                EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Do you want to save changes?",
                                                                "Failed to write data structures to file. Save aborted"}))
                    << attempt;
            }
        },
        IDCANCEL);
    EXPECT_EQ(DataFieldsDialogCalls(), 0);
    EXPECT_EQ(members(), before);
}

// A stored member the host will not delete aborts the save before anything is written: the deleted
// ones are put back and the table is not written back, as the message says. The editor opened again
// shows the members once.
class RefusedMemberDeleteTest : public DataStructuresTest, public testing::WithParamInterface<int> {};

TEST_P(RefusedMemberDeleteTest, WritesNothing_AndSaysSo) {
    addField(100, "Alpha", 4);
    addField(102, "Fee", 0);
    addField(103, "Gum", 1);
    addMember(300, 100, 102, "Fd", "Fs");
    addMember(301, 100, 103, "Gd", "Gs");
    const auto before = members();
    RefusedRequest() = 203;
    RefusedOnlyTheNth() = GetParam();
    PreviousHostProc() = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingMemberAdds)));
    run([&](CDataStructuresDlg& d) { select(d, {rowsNamed(d, "Gum")[0]}); d.OnRemoveFromParent(); });
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviousHostProc()));
    PreviousHostProc() = nullptr;
    EXPECT_EQ(members(), before);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Some data fields could not be deleted. Save aborted."});
    EXPECT_EQ(MemberWriteBacks(), 0) << "table 59 written back after the refused delete";
    run([&](CDataStructuresDlg& d) { EXPECT_THAT(shape(d), ElementsAre("Alpha<", "Fee<Alpha", "Gum<Alpha")); }, IDCANCEL);
}
// 0: the host refuses every delete; 2: only the second (the first stored member is gone by then).
INSTANTIATE_TEST_SUITE_P(EveryOrTheSecond, RefusedMemberDeleteTest, testing::Values(0, 2));

TEST_F(DataStructuresTest, Editing_DragSavesAtOnce_ShiftAndRemoveKeepEveryOccurrenceEqual) {
    addField(100, "Alpha", 4, "AlphaOwn", "AlphaSm");
    addField(101, "Beta", 4);
    addField(105, "Zeta", 4);
    addField(102, "Fee", 0, "FeeD", "FeeS");
    addField(103, "Gum", 1, "GumD", "GumS");
    addMember(300, 101, 102, "Fd", "Fs");
    addMember(301, 101, 103, "Gd", "Gs");
    addMember(302, 105, 101, "Bd", "Bs");
    run([&](CDataStructuresDlg& d) {
        EXPECT_THAT(shape(d), ElementsAre("Alpha<", "Zeta<", "Beta<Zeta", "Fee<Beta", "Gum<Beta"));
        // Beta is also placed into Alpha: both occurrences show its members.
        select(d, {rowsNamed(d, "Alpha")[0]});
        ItemDataField beta;
        beta.key = 101;
        beta.type = 4;
        beta.fieldName = "Beta";
        beta.drennName = "Bd2";
        beta.systemManagerName = "Bs2";
        d.AddFieldsToStructure(false, {beta}, nullptr, -1);
        EXPECT_THAT(shape(d), ElementsAre("Alpha<", "Beta<Alpha", "Fee<Beta", "Gum<Beta", "Zeta<", "Beta<Zeta",
                                          "Fee<Beta", "Gum<Beta"));
        // Shift down in one occurrence: both show the new order.
        select(d, {d.Tree().Children(rowsNamed(d, "Beta")[0])[0]});
        d.OnShiftDown();
        EXPECT_THAT(shape(d), ElementsAre("Alpha<", "Beta<Alpha", "Gum<Beta", "Fee<Beta", "Zeta<", "Beta<Zeta",
                                          "Gum<Beta", "Fee<Beta"));
        // Removing Beta from Alpha leaves it in Zeta; the top-level structure Alpha dragged into
        // Zeta moves there with names from its own and is saved at once.
        select(d, {rowsNamed(d, "Beta")[0]});
        d.OnRemoveFromParent();
        select(d, {rowsNamed(d, "Alpha")[0]});
        d.SetDragMode(kDragMove);
        d.DropRows(rowsNamed(d, "Zeta")[0]);
        EXPECT_THAT(shape(d), ElementsAre("Zeta<", "Beta<Zeta", "Gum<Beta", "Fee<Beta", "Alpha<Zeta"));
        EXPECT_EQ(d.Tree().Text(rowsNamed(d, "Alpha")[0], 2), "AlphaOwn");
        EXPECT_THAT(members(), ElementsAre(memberImage(1, 101, 103, 1, "Gd", 0, 0, "Gs"),
                                           memberImage(2, 101, 102, 2, "Fd", 0, 0, "Fs"),
                                           memberImage(3, 105, 101, 1, "Bd", 0, 0, "Bs"),
                                           memberImage(4, 105, 100, 2, "AlphaOwn", 0, 0, "AlphaSm")));
        // Dropped on empty space, Alpha is a top-level structure again.
        select(d, {rowsNamed(d, "Alpha")[0]});
        d.SetDragMode(kDragMove);
        d.DropRows(TLI_ROOT);
        EXPECT_THAT(shape(d), ElementsAre("Alpha<", "Zeta<", "Beta<Zeta", "Gum<Beta", "Fee<Beta"));
        EXPECT_EQ(d.Tree().Text(rowsNamed(d, "Alpha")[0], 2), "");
    }, IDCANCEL);
    EXPECT_EQ(members().size(), 3u);
}

TEST_F(DataStructuresTest, PickList_OffersFieldsByNameWithoutAliases_OkHandsBackTheChosen) {
    addField(100, "Banana", 0, "Ban", "BanS");
    addField(101, "apple2", 1);
    addField(102, "Apple", 4);
    addField(103, "Apple1", 0, "", "", 100);
    std::vector<std::string> listed;
    std::vector<int32_t> chosen;
    run([&](CDataStructuresDlg& d) {
        presenter_->onDialog("#1007", [&](HWND list) {
            HWND view = GetDlgItem(list, field_list_ids::kList);
            const int count = static_cast<int>(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char text[64] = "";
                LVITEMA item{};
                item.iSubItem = 0;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                SendMessageA(view, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                listed.push_back(text);
            }
            LVITEMA state{};
            state.stateMask = LVIS_SELECTED;
            state.state = LVIS_SELECTED;
            for (int i : {0, 2}) SendMessageA(view, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
            SendMessageA(list, WM_COMMAND, IDOK, 0);
        });
        std::vector<const ItemDataField*> result;
        CDataFieldListDialog list(host_, d, result);
        EXPECT_EQ(list.DoModal(), IDOK);
        for (const ItemDataField* f : result) chosen.push_back(f->key);
        ASSERT_EQ(result.size(), 2u);
        EXPECT_EQ(result[1]->drennName, "Ban");
    }, IDCANCEL);
    std::vector<std::string> ours;
    for (const std::string& name : listed)
        if (name == "Apple" || name == "apple2" || name == "Banana" || name == "Apple1") ours.push_back(name);
    EXPECT_THAT(ours, ElementsAre("Apple", "apple2", "Banana"));
    EXPECT_EQ(chosen.size(), 2u);
}

// "Select All" shows every row in the highlight colours whether or not the list keeps the focus,
// "Deselect" gives the list its window colours again.
TEST_F(DataStructuresTest, PickList_SelectAllColoursTheListAndDeselectTakesItBack) {
    addField(100, "Banana", 0);
    addField(101, "Apple", 1);
    COLORREF afterSelectAll[2] = {}, afterDeselect[2] = {};
    int selected = -1;
    run([&](CDataStructuresDlg& d) {
        presenter_->onDialog("#1007", [&](HWND list) {
            HWND view = GetDlgItem(list, field_list_ids::kList);
            SendMessageA(list, WM_COMMAND, 1016, 0);
            // LVM_GETTEXTCOLOR 0x1023, LVM_GETTEXTBKCOLOR 0x1025.
            afterSelectAll[0] = static_cast<COLORREF>(SendMessageA(view, 0x1023, 0, 0));
            afterSelectAll[1] = static_cast<COLORREF>(SendMessageA(view, 0x1025, 0, 0));
            selected = static_cast<int>(SendMessageA(view, LVM_GETSELECTEDCOUNT, 0, 0));
            SendMessageA(list, WM_COMMAND, 1017, 0);
            afterDeselect[0] = static_cast<COLORREF>(SendMessageA(view, 0x1023, 0, 0));
            afterDeselect[1] = static_cast<COLORREF>(SendMessageA(view, 0x1025, 0, 0));
            SendMessageA(list, WM_COMMAND, IDCANCEL, 0);
        });
        std::vector<const ItemDataField*> result;
        CDataFieldListDialog list(host_, d, result);
        list.DoModal();
    }, IDCANCEL);
    EXPECT_GE(selected, 2);
    EXPECT_EQ(afterSelectAll[0], GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(afterSelectAll[1], GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(afterDeselect[0], GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(afterDeselect[1], GetSysColor(COLOR_WINDOW));
}

}  // namespace
