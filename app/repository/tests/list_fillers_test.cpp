// List and combo fillers against a small organisation: the exact texts and item data of each
// filler, the extra entries, the order, the fillers' filters; the selection routines that read a
// chosen entry back; and that a filler leaves every table as it found it.
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/repository/list_fillers.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks what the fillers put into combo and list boxes, using real controls on a bare window and
// a small organisation written to the store for each test. A record builder lays out raw table
// rows by byte offset, the fixture stores them and closes their tables, and the tests run a filler
// and read the control back as pairs of text and item data. Expected lists are compared whole, so
// a wrong text, key, order or extra entry fails. Later tests read selections back, look up typed
// text and compare the load state of the tables around each call. Changing a fixture record can
// therefore alter the expectations of several tests.
struct FillerRecord {
    std::vector<uint8_t> b;
    explicit FillerRecord(size_t size) : b(size, 0) {}
    // The setters return the builder itself so that offsets can be chained. Nothing here checks
    // that offset plus width stays within the size given to the constructor, so the caller must
    // keep them inside the record.
    FillerRecord& i32(size_t at, int32_t v) { bytes::store_i32(b.data(), at, v); return *this; }
    FillerRecord& u8(size_t at, uint8_t v) { b[at] = v; return *this; }
    // Copies only the characters, with no terminator or padding. The zero bytes from the
    // constructor end the text, so a later field must not start directly behind it if the text is
    // to be read as a C string.
    FillerRecord& text(size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); return *this; }
    FillerRecord& padded(size_t at, size_t width, const std::string& s) { bytes::store_padded(b.data(), at, width, s); return *this; }
};

// One entry of a control: its text and item data.
using Entry = std::pair<std::string, int64_t>;

// Names stored in a 36-byte field are expected in the controls as 35 characters filled up with
// blanks, so "Yen" is compared with its 32 trailing blanks included.
std::string Pad35(const std::string& s) { return bytes::pad_text(s, 35); }

// Passes everything to the default handler, so notifications from the child controls trigger
// nothing and the contents of a control come from the test and the filler alone.
LRESULT FillerTestProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Control id for fillers that take the target as an argument. The other combo ids created in SetUp
// are the ones that fillers choose for themselves.
constexpr int32_t kAnyCombo = 500;
// The low 16 bits are 5 and the high 16 bits are 1, so a key cut to 16 bits would appear as 5 and
// fail the comparison.
constexpr int32_t kUnitKeyAbove16Bits = 0x10005;

class ListFillersTest : public OrganisationFixture {
protected:
    // The organisation must exist before fillOrganisation can add records to it. That call comes
    // last because a failed ASSERT inside it returns only from the helper, and no later set-up
    // step then runs on half-filled tables.
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        WNDCLASSA wc{};
        wc.lpfnWndProc = FillerTestProc;
        wc.lpszClassName = "ListFillersTestDialog";
        RegisterClassA(&wc);
        dialog_ = CreateWindowExA(0, "ListFillersTestDialog", "", WS_POPUP, 0, 0, 400, 400, 0, 0, 0, nullptr);
        // The id travels in the menu parameter, which for a child window is its control id, and
        // control() finds it again by that number. The style leaves out CBS_SORT, so entries keep
        // the order in which the filler added them and the tests can check that order.
        for (int id : {285, 611, 612, 631, 705, 739, 1010, 1013, kAnyCombo}) {
            CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 100, dialog_,
                            static_cast<HMENU>(id), 0, nullptr);
        }
        // 401 is the only list box, and entries() and selection() rely on that id to choose
        // between LB_ and CB_ messages. It has no sort style either, so its order is the filler's
        // own.
        CreateWindowExA(0, "ListBox", "", WS_CHILD | LBS_NOTIFY, 0, 0, 100, 100, dialog_,
                        static_cast<HMENU>(401), 0, nullptr);
        fillOrganisation();
    }
    void TearDown() override {
        // Destroying the parent also destroys its child controls, so they need no clean-up of
        // their own.
        DestroyWindow(dialog_);
        OrganisationFixture::TearDown();
    }

    // Rows are chosen so that filters have something to accept and something to reject: "Supplier"
    // differs from the other units in byte 56, and the three decisions carry 0, 1 and 2 in byte
    // 48. Units and currencies are added out of name order, so a list sorted by name cannot arise
    // from insertion order alone.
    void fillOrganisation() {
        const std::vector<std::pair<int32_t, FillerRecord>> records = {
            {2, FillerRecord(85).i32(0, 1).padded(4, 36, "Sales")},
            {2, FillerRecord(85).i32(0, 2).padded(4, 36, "Finance")},
            {2, FillerRecord(85).i32(0, kUnitKeyAbove16Bits).padded(4, 36, "Board")},
            {2, FillerRecord(85).i32(0, 3).padded(4, 36, "Supplier").u8(56, 1)},
            {5, FillerRecord(69).i32(0, 0x20001).padded(4, 36, "Yen")},
            {5, FillerRecord(69).i32(0, 2).padded(4, 36, "Euro")},
            {6, FillerRecord(69).u8(0, 2).i32(1, 42).text(5, "Retail")},
            {6, FillerRecord(69).u8(0, 2).i32(1, 7).text(5, "Online")},
            {6, FillerRecord(69).u8(0, 5).i32(1, 9).text(5, "Other kind")},
            {39, FillerRecord(56).i32(0, 1).padded(4, 36, "Credit ok").u8(48, 0)},
            {39, FillerRecord(56).i32(0, 2).padded(4, 36, "Phi state").u8(48, 1)},
            {39, FillerRecord(56).i32(0, 3).padded(4, 36, "Two way").u8(48, 2)},
            {47, FillerRecord(78).i32(0, 11).padded(4, 36, "Yes").i32(40, 1)},
            {47, FillerRecord(78).i32(0, 12).padded(4, 36, "No").i32(40, 1)},
            {47, FillerRecord(78).i32(0, 13).padded(4, 36, "Other").i32(40, 3)},
            {10, FillerRecord(384).i32(0, 1).u8(4, 0).padded(5, 236, "Pack").i32(241, 2)},
            {10, FillerRecord(384).i32(0, 2).u8(4, 0).padded(5, 236, "Ship").i32(241, 1)},
            {10, FillerRecord(384).i32(0, 3).u8(4, 3).padded(5, 236, "External")},
            {10, FillerRecord(384).i32(0, 4).u8(4, 2).padded(5, 236, "Review").i32(245, 1)},
            {58, FillerRecord(348).i32(0, 1).padded(4, 36, "Order").u8(40, 4).u8(121, 0)},
            {58, FillerRecord(348).i32(0, 2).padded(4, 36, "Member").u8(40, 4).u8(121, 1)},
            {58, FillerRecord(348).i32(0, 3).padded(4, 36, "Default").u8(40, 4).u8(121, 2)},
            {58, FillerRecord(348).i32(0, 4).padded(4, 36, "Amount").u8(40, 1).u8(121, 0)},
            {3, FillerRecord(218).i32(0, 1).padded(4, 36, "Clerk").u8(40, 0)},
            {3, FillerRecord(218).i32(0, 2).padded(4, 36, "Archive").u8(40, 1)},
            {3, FillerRecord(218).i32(0, 3).padded(4, 36, "Printer").u8(40, 2)},
            {73, FillerRecord(26).i32(0, 1).i32(4, 2).i32(8, 88)},
            {73, FillerRecord(26).i32(0, 2).i32(4, 3).i32(8, 88)},
            {44, FillerRecord(369).i32(0, 1).u8(260, 12).text(262, "C:\\a.doc")},
            {44, FillerRecord(369).i32(0, 2).u8(260, 5).text(262, "Form")},
        };
        for (const auto& [table, record] : records) ASSERT_EQ(addOrgRecord(table, record.b), 0) << table;
        // Names the tables used above. Writing back and closing them makes the fillers start from
        // stored records rather than from tables still open after the additions. A table newly
        // used in the records belongs in this list too.
        for (int32_t table : {2, 5, 6, 39, 47, 10, 58, 3, 73, 44}) {
            ASSERT_EQ(call(repo_op::WriteBack, table).status, 0) << table;
            ASSERT_EQ(call(repo_op::Close, table).status, 0) << table;
        }
    }

    HWND control(int id) const { return GetDlgItem(dialog_, id); }
    // Reads a control back in display order. Item data is kept as a signed 64-bit value, so
    // neither a key above 16 bits nor -1 is altered on the way.
    std::vector<Entry> entries(int id) const {
        const bool list = id == 401;
        std::vector<Entry> out;
        const LRESULT count = SendMessage(control(id), list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // The text messages take no buffer length, so this array must hold the longest entry
            // plus its terminator. The longest text expected in these tests is 237 characters, a
            // 235-character name and a two-character suffix.
            char text[400] = {};
            SendMessage(control(id), list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text, static_cast<int64_t>(SendMessage(control(id), list ? LB_GETITEMDATA : CB_GETITEMDATA,
                                                                    static_cast<WPARAM>(i), 0)));
        }
        return out;
    }
    // Gives the zero-based position of the chosen entry, or -1 when nothing is chosen.
    LRESULT selection(int id) const { return SendMessage(control(id), id == 401 ? LB_GETCURSEL : CB_GETCURSEL, 0, 0); }

    HWND dialog_ = 0;
};

TEST_F(ListFillersTest, OrganisationFillers_ExactTextsAndItemData) {
    struct Case {
        const char* name;
        std::function<void(HWND)> fill;
        int id;
        std::vector<Entry> expected;
    };
    const std::string blank(35, ' ');
    // Exactly 35 characters including the final blank, so it already has the width that Pad35
    // gives to the other names.
    const std::string kDollar = "US Dollar(United States) - English ";
    // The numbers passed pick extras and filters. For the unit combos 1 expects the blank entry, 2
    // expects "ALL" and 3 expects both. For data fields, 24 expects only the one with 1 in byte
    // 121, 14 the two with 0 and 2 there, and 4 all three. For tasks linked to 1, kind 0 matches
    // "Ship" through offset 241 and kind 2 matches "Review" through offset 245.
    const Case cases[] = {
        {"LoadOrgUnitCombo extras 3", [](HWND d) { LoadOrgUnitCombo(d, 0, 3, kAnyCombo); }, kAnyCombo,
         {{blank, 0}, {"ALL", 0}, {Pad35("Board"), 0x10005}, {Pad35("Finance"), 2}, {Pad35("Sales"), 1}}},
        {"LoadOrgUnitCombo extras 2", [](HWND d) { LoadOrgUnitCombo(d, 1, 2, kAnyCombo); }, kAnyCombo,
         {{"ALL", 0}, {Pad35("Supplier"), 3}}},
        {"LoadOrgUnitComboExcept", [](HWND d) { LoadOrgUnitComboExcept(d, 0, 1, kAnyCombo, 2); }, kAnyCombo,
         {{blank, 0}, {Pad35("Board"), 0x10005}, {Pad35("Sales"), 1}}},
        {"LoadOrgUnitList", [](HWND d) { LoadOrgUnitList(d, 0); }, 401,
         {{Pad35("Board"), 0x10005}, {Pad35("Finance"), 2}, {Pad35("Sales"), 1}}},
        // A new organisation has one currency already.
        {"LoadCurrencyCombo", LoadCurrencyCombo, 631, {{Pad35("Euro"), 2}, {kDollar, 1}, {Pad35("Yen"), 0x20001}}},
        {"LoadCurrencyList", LoadCurrencyList, 401, {{Pad35("Euro"), 2}, {kDollar, 1}, {Pad35("Yen"), 0x20001}}},
        {"LoadCurrencyComboPlain", LoadCurrencyComboPlain, 631, {{Pad35("Euro"), 2}, {kDollar, 1}, {Pad35("Yen"), 0x20001}}},
        {"LoadPhiCombo without phis", LoadPhiCombo, 285, {{"ALL", 0}}},
        {"LoadDecisionCombo type 3", [](HWND d) { LoadDecisionCombo(d, 1, 3); }, 1013,
         {{Pad35("Credit ok"), 1}, {Pad35("Two way"), 3}}},
        {"LoadDecisionCombo type 10", [](HWND d) { LoadDecisionCombo(d, 0, 10); }, 739,
         {{Pad35("Credit ok"), 1}, {Pad35("Phi state"), 2}, {Pad35("Two way"), 3}}},
        {"LoadDecisionCombo type 1", [](HWND d) { LoadDecisionCombo(d, 2, 1); }, 739, {{Pad35("Phi state"), 2}}},
        {"LoadChoiceCombo", [](HWND d) { LoadChoiceCombo(d, 1); }, 1013, {{Pad35("Yes"), 11}, {Pad35("No"), 12}}},
        {"LoadTable6ComboByKey", [](HWND d) { LoadTable6ComboByKey(d, 2, kAnyCombo, 2); }, kAnyCombo,
         {{"ALL", 0}, {"Retail", 42}, {"Online", 7}}},
        {"LoadTaskCombo kind 0", [](HWND d) { LoadTaskCombo(d, 0, 1, 0); }, 1013,
         {{bytes::pad_text("Pack", 235), 1}, {bytes::pad_text("Ship", 235), 2}}},
        {"LoadTaskCombo link", [](HWND d) { LoadTaskCombo(d, 1, 0, 0); }, 739, {{bytes::pad_text("Ship", 235), 2}}},
        {"LoadTaskCombo kind 2 link", [](HWND d) { LoadTaskCombo(d, 1, 0, 2); }, 739, {{bytes::pad_text("Review", 235), 4}}},
        {"LoadGoToTargetCombo", [](HWND d) { LoadGoToTargetCombo(d, 0, 3); }, 1013,
         {{"ALL", 0}, {bytes::pad_text("Pack", 235), 1}, {bytes::pad_text("Ship", 235), 2}, {bytes::pad_text("Review", 235), 4}}},
        {"LoadGoToTargetCombo mode 4", [](HWND d) { LoadGoToTargetCombo(d, 4, 2); }, 1013, {{"ALL", 0}}},
        {"LoadGoToTargetComboFiltered", [](HWND d) { LoadGoToTargetComboFiltered(d, 2, 0, 0, 0, 0); }, 1013,
         {{bytes::pad_text("Pack", 235), 1}}},
        {"LoadDataFieldCombo 24", [](HWND d) { LoadDataFieldCombo(d, 0, kAnyCombo, 24); }, kAnyCombo, {{Pad35("Member"), 2}}},
        {"LoadDataFieldCombo 14", [](HWND d) { LoadDataFieldCombo(d, 0, kAnyCombo, 14); }, kAnyCombo,
         {{Pad35("Order"), 1}, {Pad35("Default"), 3}}},
        {"LoadDataFieldCombo 4", [](HWND d) { LoadDataFieldCombo(d, 1, kAnyCombo, 4); }, kAnyCombo,
         {{blank, 0}, {Pad35("Order"), 1}, {Pad35("Member"), 2}, {Pad35("Default"), 3}}},
        {"LoadDataFieldCombo a", [](HWND d) { LoadDataFieldCombo(d, 0, kAnyCombo, 'a'); }, kAnyCombo,
         {{Pad35("Order"), 1}, {Pad35("Default"), 3}, {Pad35("Amount"), 4}}},
        {"LoadResourceComboOrList R", [](HWND d) { LoadResourceComboOrList(d, 'R', 0, kAnyCombo, 2); }, kAnyCombo,
         {{Pad35("Archive"), 2}, {Pad35("Clerk"), 1}}},
        {"LoadResourceComboFiltered", [](HWND d) { LoadResourceComboFiltered(d, 'A', 0, 88, kAnyCombo); }, kAnyCombo,
         {{Pad35("Archive"), 2}, {Pad35("Printer"), 3}}},
        {"LoadResourceComboFiltered R", [](HWND d) { LoadResourceComboFiltered(d, 'R', 0, 88, 401); }, 401,
         {{Pad35("Archive"), 2}}},
        {"LoadTable44Combo", [](HWND d) { LoadTable44Combo(d, kAnyCombo); }, kAnyCombo, {{blank, 0}, {"C:\\a.doc", 1}}},
        {"LoadTable95Combo without links", [](HWND d) { LoadTable95Combo(d, kAnyCombo); }, kAnyCombo, {{blank, 0}}},
    };
    for (const Case& c : cases) {
        // A leftover entry is planted before each call. As no expected list contains "old", the
        // comparison also proves that the filler empties its control first, which matters because
        // many cases share one combo.
        SendMessage(control(c.id), c.id == 401 ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("old"));
        c.fill(dialog_);
        EXPECT_EQ(entries(c.id), c.expected) << c.name;
    }
}

// A task and a resource keyed 70007 are offered with their whole keys.
TEST_F(ListFillersTest, KeysAbove16Bits_AreTheItemDataWhole) {
    // 70007 is 65536 + 4471, so a key cut to 16 bits would come back as 4471.
    ASSERT_EQ(addOrgRecord(10, FillerRecord(384).i32(0, 70007).u8(4, 0).padded(5, 236, "Audit").b), 0);
    ASSERT_EQ(addOrgRecord(3, FillerRecord(218).i32(0, 70007).padded(4, 36, "Auditor").u8(40, 1).b), 0);
    LoadTaskCombo(dialog_, 0, 1, 0);
    // "Audit" stands last although its name sorts before "Pack", so tasks are not ordered by name.
    // In the resource list below, "Auditor" falls between "Archive" and "Clerk", which is name
    // order.
    EXPECT_EQ(entries(1013), (std::vector<Entry>{{bytes::pad_text("Pack", 235), 1},
                                                 {bytes::pad_text("Ship", 235), 2},
                                                 {bytes::pad_text("Audit", 235), 70007}}));
    LoadResourceComboOrList(dialog_, 'R', 0, kAnyCombo, 2);
    EXPECT_EQ(entries(kAnyCombo), (std::vector<Entry>{{Pad35("Archive"), 2}, {Pad35("Auditor"), 70007}, {Pad35("Clerk"), 1}}));
}

TEST_F(ListFillersTest, SelectionCleared_OnlyWhereTheFillerSaysSo) {
    SendMessage(control(401), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    // An entry is chosen first, since otherwise the -1 expected below would hold even if the
    // filler never touched the selection.
    SendMessage(control(401), LB_SETCURSEL, 0, 0);
    LoadOrgUnitList(dialog_, 0);
    EXPECT_EQ(selection(401), -1);
}

// The key is part of the visible text here: the name comes first and the digits start at position
// 84, so "Retail" with key 42 gives 86 characters. ReadItemNumberSuffix must get the same number
// back from that text.
TEST_F(ListFillersTest, Table6PairCombos_CarryTheKeyInTheText) {
    LoadTable6PairCombos(dialog_, 2, 1);
    for (int id : {611, 612}) {
        const std::vector<Entry> got = entries(id);
        ASSERT_EQ(got.size(), 2u) << id;
        const std::string& retail = got[0].first;
        // The size is asserted first because substr throws when its start lies beyond the end of
        // the string.
        ASSERT_GE(retail.size(), 86u);
        EXPECT_EQ(retail.substr(0, 6), "Retail");
        EXPECT_EQ(retail.substr(84), "42");
        EXPECT_EQ(ReadItemNumberSuffix(retail.c_str()), 42);
        EXPECT_EQ(ReadItemNumberSuffix(got[1].first.c_str()), 7);
    }
    // The earlier call filled both combos, so 612 is emptied by hand. With 0 as the last argument
    // the filler must then leave it empty.
    SendMessage(control(612), CB_RESETCONTENT, 0, 0);
    LoadTable6PairCombos(dialog_, 2, 0);
    EXPECT_TRUE(entries(612).empty());
}

TEST_F(ListFillersTest, ElementFillers_CurrentProcess) {
    const int32_t id = newProcess("Order Handling");
    ASSERT_NE(id, 0);
    // Each group holds entries that must drop out. Two elements share "T01", and only the first
    // may appear, with 61 from offset 8 as its data. Of the two "Task" elements, only the one with
    // 1 in byte 511 is wanted. Of the three "Multi" elements, key 6 is the one passed to the
    // filler and key 8 has byte 514 set, which leaves key 7.
    const std::vector<FillerRecord> elements = {
        FillerRecord(667).i32(4, 1).i32(8, 61).padded(12, 236, "Go A").text(277, "T01").u8(350, 10),
        FillerRecord(667).i32(4, 2).i32(8, 62).padded(12, 236, "Go B").text(277, "T01").u8(350, 10),
        FillerRecord(667).i32(4, 3).i32(8, 63).padded(12, 236, "Go C").text(277, "T02").u8(350, 10),
        FillerRecord(667).i32(4, 4).padded(12, 236, "Task").text(248, "01").u8(350, 1).u8(511, 1),
        FillerRecord(667).i32(4, 5).padded(12, 236, "Task").text(248, "02").u8(350, 1).u8(511, 0),
        FillerRecord(667).i32(4, 6).padded(12, 236, "Multi").text(248, "01").u8(350, 16),
        FillerRecord(667).i32(4, 7).padded(12, 236, "Multi").text(248, "02").u8(350, 16),
        FillerRecord(667).i32(4, 8).padded(12, 236, "Multi").text(248, "03").u8(350, 16).u8(514, 1),
    };
    for (const FillerRecord& e : elements) ASSERT_EQ(WriteRepoRecord(repo_write::Add, 15, e.b.data()), 0);

    LoadGoToElementCombo(dialog_);
    EXPECT_EQ(entries(1013), (std::vector<Entry>{{"T01", 61}, {"T02", 63}}));
    LoadTaskElementCombo(dialog_, kAnyCombo);
    // The two characters at offset 248 follow the name directly, since 12 + 236 = 248. They are
    // expected behind the 235-character name and tell elements of the same name apart.
    EXPECT_EQ(entries(kAnyCombo), (std::vector<Entry>{{bytes::pad_text("Task", 235) + "01", 4}}));
    LoadMultiInstanceElementCombo(dialog_, kAnyCombo, 6);
    EXPECT_EQ(entries(kAnyCombo), (std::vector<Entry>{{bytes::pad_text("Multi", 235) + "02", 7}}));
}

TEST_F(ListFillersTest, ProcessFillers_LeaveOutTheActiveProcessAndShowOpenNames) {
    // Processes are listed from table 45, which a process joins when it is first saved.
    const int32_t saved = newProcess("Invoice Run");
    ASSERT_EQ(SaveProcess(saved, true), 0);
    // Closed again, so this process must be listed from what was saved, while the next one stays
    // open.
    ASSERT_EQ(CloseProcess(saved), 0);
    const int32_t renamed = newProcess("Billing");
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(renamed, record.data()), 0);
    // The 9 stored at offset 634 is what LoadProcessComboByKind is asked for below. It is set
    // before the save, and only this process has it set here.
    bytes::store_i32(record.data(), 634, 9);
    ASSERT_EQ(WriteOpenProcessRecord(renamed, record.data()), 0);
    ASSERT_EQ(SaveProcess(renamed, true), 0);
    // Renamed in its window since: only the open copy knows the new name.
    ASSERT_EQ(ReadOpenProcessRecord(renamed, record.data()), 0);
    bytes::store_padded(record.data(), 141, 236, "Billing Renamed");
    ASSERT_EQ(WriteOpenProcessRecord(renamed, record.data()), 0);
    const int32_t active = newProcess("Order Handling");
    ASSERT_EQ(SaveProcess(active, true), 0);
    // Makes this the active process, the one the first filler call below must leave out.
    ASSERT_EQ(SelectCurrentProcess(active), 0);

    LoadProcessCombo(dialog_, 3, 0, kAnyCombo, 0, 1);
    EXPECT_EQ(entries(kAnyCombo), (std::vector<Entry>{{std::string(35, ' '), 0},
                                                      {bytes::pad_text("Invoice Run", 235), saved},
                                                      {bytes::pad_text("Billing Renamed", 235), renamed}}));
    // Three entries match the three processes with no blank line, so these arguments let the
    // active process in. Only the count is checked here, because the next call builds on it.
    LoadProcessCombo(dialog_, 3, 0, 401, 1, 0);
    EXPECT_EQ(entries(401).size(), 3u);
    LoadProcessComboByKind(dialog_, 3, 1, 401, 1, 0, 9);  // kept: added to the three
    EXPECT_EQ(entries(401).size(), 4u);
    EXPECT_EQ(entries(401).back(), Entry(bytes::pad_text("Billing Renamed", 235), renamed));
    // Two entries after four show that this filler empties the list before filling it, and that
    // the active process is left out again.
    LoadProcessList(dialog_, -1, 0, 401, 0);
    EXPECT_EQ(entries(401).size(), 2u);
}

TEST_F(ListFillersTest, SelectionRoutines_ReadTheChosenEntryBack) {
    HWND combo = control(kAnyCombo);
    // The first value has different low and high halves so that the routines can be told apart.
    // The second is -1, the same number the routines return when nothing is chosen.
    for (const auto& [text, data] : std::vector<std::pair<const char*, LPARAM>>{{"Five", 0x10005}, {"None", -1}}) {
        const LRESULT i = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
    }
    EXPECT_EQ(GetComboSelKey(dialog_, kAnyCombo), -1);
    EXPECT_EQ(GetComboSelData(dialog_, kAnyCombo), -1);
    EXPECT_EQ(IsComboTextChanged(dialog_, kAnyCombo), 0);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    // 0x10005 splits into 5 in the low 16 bits and 1 in the high 16 bits. GetComboSelKey gives
    // only the low part, so a caller that needs a whole key must use GetComboSelData.
    EXPECT_EQ(GetComboSelKey(dialog_, kAnyCombo), 5);
    EXPECT_EQ(GetComboSelHighKey(dialog_, kAnyCombo), 1);
    EXPECT_EQ(GetComboSelData(dialog_, kAnyCombo), 0x10005);
    // The dialog has no control with id 0, and a missing control must answer -1 just as an empty
    // selection does.
    EXPECT_EQ(GetComboSelKey(dialog_, 0), -1);
    EXPECT_EQ(GetComboSelHighKey(dialog_, 0), -1);
    EXPECT_EQ(GetComboSelData(dialog_, 0), -1);
    SetWindowTextA(combo, "  Five  ");
    // Despite the name, 1 is the answer for text that equals an entry once the outer blanks are
    // dropped. Different text such as "Fiver" and empty text both give 0.
    EXPECT_EQ(IsComboTextChanged(dialog_, kAnyCombo), 1);
    SetWindowTextA(combo, "Fiver");
    EXPECT_EQ(IsComboTextChanged(dialog_, kAnyCombo), 0);
    SetWindowTextA(combo, "");
    EXPECT_EQ(IsComboTextChanged(dialog_, kAnyCombo), 0);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // Here -1 is the item data of the chosen entry, so from this result alone a caller cannot tell
    // it from no selection.
    EXPECT_EQ(GetComboSelData(dialog_, kAnyCombo), -1);

    HWND list = control(401);
    EXPECT_EQ(GetListSelKey(dialog_, 401), -1);
    const LRESULT i = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Five"));
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 0x30007);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // 0x30007 comes back as 7, as the list routine also gives only the low 16 bits.
    EXPECT_EQ(GetListSelKey(dialog_, 401), 7);
}

TEST_F(ListFillersTest, AddTypedComboEntry_FindsExistingRecordsOnly) {
    HWND combo = control(kAnyCombo);
    // The kind picks the table searched: 8 finds decisions, 12 choices and 1 tasks, and the result
    // is the record's key. The value narrows the search, so choice "No" is found as 12 under
    // decision 1 but not under 3. Kind 5 finds nothing even though a task called "Ship" exists.
    const struct {
        int32_t kind;
        int32_t value;
        const char* typed;
        int32_t expected;
    } cases[] = {
        {8, 0, "Credit ok", 1},
        {8, 2, "Credit ok", -1},  // a decision of the opposite type
        {8, 0, "Nothing", -1},
        {12, 1, "No", 12},
        {12, 3, "No", -1},        // the choice of another decision
        {1, 0, "Ship", 2},
        {1, 0, "", -1},
        {5, 0, "Ship", -1},
    };
    for (const auto& c : cases) {
        SetWindowTextA(combo, c.typed);
        EXPECT_EQ(AddTypedComboEntry(dialog_, c.kind, kAnyCombo, c.value), c.expected) << c.kind << " " << c.typed;
    }
    // The same kind, value and text gave 1 in the first case. With the entry now in the combo and
    // chosen, the answer must be -1.
    const LRESULT i = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Credit ok"));
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    EXPECT_EQ(AddTypedComboEntry(dialog_, 8, kAnyCombo, 0), -1);
    // Nothing was added.
    ASSERT_EQ(call(repo_op::LoadAndIndex, 39).status, 0);
    EXPECT_EQ(FindRepoTable(39)->liveCount, 3);
}

TEST_F(ListFillersTest, Fillers_LeaveEveryTableAsTheyFoundIt) {
    // Takes a picture of the whole store: for each table, whether it is loaded, and a bit mask of
    // the indexes that exist. Indexes at positions 0 and 2, for example, give 1 + 4 = 5. Record
    // contents are not compared. The mask has room for 32 positions per table.
    auto states = [] {
        std::vector<std::pair<bool, uint32_t>> s;
        RepoServerState& server = RepoServer();
        for (size_t t = 0; t < server.tables.size(); ++t) {
            uint32_t mask = 0;
            for (size_t p = 0; p < server.indexes[t].size(); ++p) mask |= server.indexes[t][p] ? 1u << p : 0u;
            s.emplace_back(server.tables[t].loaded(), mask);
        }
        return s;
    };
    // Gives the element filler a process to work on, and is done before the first snapshot so that
    // the tables it opens are not blamed on a filler.
    ASSERT_NE(newProcess("Order Handling"), 0);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"LoadOrgUnitCombo", [&] { LoadOrgUnitCombo(dialog_, 0, 3, kAnyCombo); }},
        {"LoadOrgUnitList", [&] { LoadOrgUnitList(dialog_, 0); }},
        {"LoadCurrencyCombo", [&] { LoadCurrencyCombo(dialog_); }},
        {"LoadCalendarCombo", [&] { LoadCalendarCombo(dialog_); }},
        {"LoadTable6PairCombos", [&] { LoadTable6PairCombos(dialog_, 2, 1); }},
        {"LoadChoiceCombo", [&] { LoadChoiceCombo(dialog_, 1); }},
        {"LoadTaskCombo", [&] { LoadTaskCombo(dialog_, 0, 1, 0); }},
        {"LoadGoToElementCombo", [&] { LoadGoToElementCombo(dialog_); }},
        {"LoadResourceComboFiltered", [&] { LoadResourceComboFiltered(dialog_, 'A', 0, 88, kAnyCombo); }},
        {"LoadProcessComboByKind", [&] { LoadProcessComboByKind(dialog_, 3, 0, kAnyCombo, 1, 0, 0); }},
        {"LoadTable44Combo", [&] { LoadTable44Combo(dialog_, kAnyCombo); }},
        {"LoadTable68Combo", [&] { LoadTable68Combo(dialog_, 1, kAnyCombo); }},
        {"LoadProcedureComboByKind", [&] { LoadProcedureComboByKind(dialog_, kAnyCombo, 2, 1); }},
        {"AddTypedComboEntry", [&] {
             SetWindowTextA(control(kAnyCombo), "Ship");
             SendMessage(control(kAnyCombo), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
             AddTypedComboEntry(dialog_, 1, kAnyCombo, 0);
         }},
    };
    for (const auto& [name, run] : calls) {
        // The snapshot is taken anew for each call, so a table left open by one filler is reported
        // under that name only and does not fail those after it.
        const auto before = states();
        run();
        EXPECT_TRUE(states() == before) << name;
    }
}

}  // namespace
