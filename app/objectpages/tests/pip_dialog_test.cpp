// The partner interface dialog of a PIP shape drawn between two partner process elements: the
// interfaces offered, the PIP record stored, an interface another PIP uses, an open partner process,
// and the partner-role records as the "PIPClass" control answers for them. Offsets are literals.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/objectpages/decision/single_dialogs.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process_services.h"
#include "app/objectpages/process/process_pages.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/list_fillers.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<uint8_t>> PipRecords(int32_t field, int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(16, field, key, found);
    return found;
}

// Table 87 as {key, source, target, pip, 50, 54, 58, 62}, in key order.
std::vector<std::array<int32_t, 8>> PartnerRoles() {
    std::vector<std::vector<uint8_t>> found;
    CopyRecordsInIndexOrder(87, 0, found);
    std::vector<std::array<int32_t, 8>> rows;
    for (const auto& r : found) {
        const uint8_t* p = r.data();
        rows.push_back({bytes::load_i32(p, 0), bytes::load_i32(p, 4), bytes::load_i32(p, 13), bytes::load_i32(p, 42),
                        bytes::load_i32(p, 50), bytes::load_i32(p, 54), bytes::load_i32(p, 58), bytes::load_i32(p, 62)});
    }
    return rows;
}

std::vector<uint8_t> PartnerRole(int32_t key, int32_t source, int32_t target, int32_t marker) {
    std::vector<uint8_t> r(96, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, source);
    bytes::store_i32(r.data(), 13, target);
    bytes::store_i32(r.data(), 70, marker);  // a field the control owns
    return r;
}

class PipDialogTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        InstallObjectDialogFillers();
        ScriptPipClassAnswer(false, {});
        supplier_ = closedPartnerProcess("Supplier", 7);
        buyer_ = closedPartnerProcess("Buyer", 9);
        ASSERT_EQ(SelectCurrentProcess(processId_), 0);
        addInterface(21, "Quote request", 17);
        addInterface(22, "Purchase order", 17);
        addInterface(23, "Invoice", 6);
        ASSERT_EQ(addElementRecord(1, 4, supplier_, "Supplier"), 0);
        ASSERT_EQ(addElementRecord(2, 4, buyer_, "Buyer"), 0);
        for (int32_t key : {1, 2}) setElementInt(key, 551, 100 + key);
        shapes_ = draw({{7, 130, 115, 300, 115}, {7, 330, 115, 500, 115}},
                       {{4, 100, 100, 130, 130, 1, 1}, {17, 300, 100, 330, 130, 0, 0}, {4, 500, 100, 530, 130, 2, 2}});
    }
    void TearDown() override {
        ScriptPipClassAnswer(false, {});
        DiagramFixture::TearDown();
    }
    // A partner process with its partner type (byte 634), saved and closed.
    int32_t closedPartnerProcess(const char* name, int32_t partnerType) {
        const int32_t id = newProcess(name);
        EXPECT_NE(id, 0);
        std::vector<uint8_t> record(kProcessRecordSize, 0);
        EXPECT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
        bytes::store_i32(record.data(), 634, partnerType);
        EXPECT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
        EXPECT_EQ(SaveAndCloseProcess(id), 0);
        return id;
    }
    void addInterface(int32_t key, const char* name, uint8_t kind) {
        std::vector<uint8_t> r(122, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[106] = kind;
        ASSERT_EQ(addOrgRecord(12, r), 0);
    }
    static void setElementInt(int32_t key, size_t offset, int32_t value) {
        std::vector<std::vector<uint8_t>> found;
        ASSERT_TRUE(FindRecordsLocked(15, 1, key, found));
        ASSERT_EQ(found.size(), 1u);
        bytes::store_i32(found[0].data(), offset, value);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, found[0].data()), 0);
    }
    static int32_t elementInt(int32_t key, size_t offset) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(15, 1, key, found);
        return found.empty() ? -1 : bytes::load_i32(found[0].data(), offset);
    }
    static void addPip(int32_t key, int32_t phi) {
        std::vector<uint8_t> r(126, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, phi);
        r[78] = 17;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 16, r.data()), 0);
    }
    static void addPartnerRole(const std::vector<uint8_t>& r) { ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 87, r.data()), 0); }
    static void choose(HWND dialog, int32_t phi) {
        const LRESULT count = SendDlgItemMessageA(dialog, 1013, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (SendDlgItemMessageA(dialog, 1013, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == phi)
                SendDlgItemMessageA(dialog, 1013, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
    }
    // The PIP shape's dialog through the launcher; `drive` fills it, then OK (Cancel when still open).
    int32_t open(int32_t key, const std::function<void(HWND)>& drive) {
        int32_t state = 1, k = key, high = 0;
        presenter_->onDialog("PIP", [&](HWND dialog) {
            drive(dialog);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            if (IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        OpenObjectPropertyDialog(0, 17, &state, &k, &high, shapes_[3]);
        return k;
    }

    int32_t supplier_ = 0, buyer_ = 0;
    std::vector<int32_t> shapes_;
};

TEST_F(PipDialogTest, TheChosenInterfaceIsStoredAndBothPartnersTakeTheirPartnerType) {
    std::vector<std::string> listed;
    int32_t shownPairs = -1;
    const int32_t key = open(0, [&](HWND dialog) {
        char caption[40] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Pip Object");
        const LRESULT count = SendDlgItemMessageA(dialog, 1013, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[60] = {};
            SendDlgItemMessageA(dialog, 1013, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        shownPairs = GetWindowLongA(GetDlgItem(dialog, 1014), 0);
        choose(dialog, 22);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Purchase order", "Quote request"}));
    EXPECT_EQ(shownPairs, 0);
    ASSERT_EQ(key, 1);
    const auto stored = PipRecords(0, 1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 4), 22);
    EXPECT_EQ(bytes::load_trimmed(stored[0].data(), 8, 36), "Purchase order");
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 66), 1);
    EXPECT_EQ(stored[0][78], 17);
    EXPECT_EQ(elementInt(1, 555), 7);
    EXPECT_EQ(elementInt(2, 555), 9);
    // Opened again, the stored interface is selected and changing it updates the same record.
    const int32_t again = open(key, [&](HWND dialog) {
        char text[60] = {};
        GetDlgItemTextA(dialog, 1013, text, sizeof text);
        EXPECT_STREQ(text, "Purchase order");
        choose(dialog, 21);
    });
    EXPECT_EQ(again, 1);
    ASSERT_EQ(PipRecords(0, 1).size(), 1u);
    EXPECT_EQ(bytes::load_i32(PipRecords(0, 1)[0].data(), 4), 21);
}

// The pool the Pool button runs is the partner interfaces' (a non-zero argument); a new interface
// is offered afterwards and the one chosen before stays chosen.
int32_t gPoolArgument = -1;
int32_t AddInterfaceInPool(HWND, int32_t a) {
    gPoolArgument = a;
    std::vector<uint8_t> r(122, 0);
    bytes::store_i32(r.data(), 0, 24);
    bytes::store_padded(r.data(), 4, 36, "Delivery note");
    r[106] = 17;
    return RunRepoRequest(repo_op::Add, 12, 1, 0, r.data()).status;
}

TEST_F(PipDialogTest, ThePoolButtonRunsThePartnerInterfacePoolAndRefillsTheNames) {
    ProcessPageSheets sheets;
    sheets.showInterfacePoolDialog = AddInterfaceInPool;
    const ProcessPageSheets before = SetProcessPageSheets(sheets);
    std::string chosen;
    LRESULT count = 0;
    open(0, [&](HWND dialog) {
        choose(dialog, 21);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0);
        count = SendDlgItemMessageA(dialog, 1013, CB_GETCOUNT, 0, 0);
        char text[60] = {};
        GetDlgItemTextA(dialog, 1013, text, sizeof text);
        chosen = text;
    });
    SetProcessPageSheets(before);
    EXPECT_EQ(gPoolArgument, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(chosen, "Quote request");
}

TEST_F(PipDialogTest, AnInterfaceMustBeChosenAndNotUsedByAnotherPipAndNoPartnerProcessMayBeOpen) {
    addPip(40, 21);
    struct Case {
        const char* what;
        int32_t sourceProcess;  // process of element 1
        int32_t phi;            // chosen, 0 none
        int32_t message;
        std::vector<std::string> dialogs;
    };
    const Case cases[] = {
        {"nothing chosen", 0, 0, 20, {"PIP"}},
        {"an interface another PIP uses", 0, 21, 4, {"PIP"}},
        {"the supplier process open", -1, 22, 1056, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        setElementInt(1, 273, c.sourceProcess == -1 ? processId_ : supplier_);
        setElementInt(1, 555, 0);
        const size_t shownBefore = presenter_->dialogsShown().size();
        const int32_t key = open(0, [&](HWND dialog) { choose(dialog, c.phi); });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(c.message)});
        EXPECT_EQ(presenter_->dialogsShown().size() - shownBefore, c.dialogs.size());
        EXPECT_EQ(key, 0);
        EXPECT_EQ(PipRecords(0, 1).size(), 0u);
        EXPECT_EQ(elementInt(1, 555), c.message == 1056 ? 0 : 7);
    }
}

// The source element goes from the process while its partner process's record is read, between the
// element's read and its update: the update fails, the failure is shown as the dialog's own writes
// are, and the dialog does not open.
namespace {
struct VanishingElement {
    bool armed = false;
    int32_t key = 0;
    int32_t movedTo = 0;
};
void MoveElementKeyAside(void* owner, void*, SIZE_T) {
    auto* v = static_cast<VanishingElement*>(owner);
    if (!v->armed) return;
    v->armed = false;
    RepoTableEntry* elements = FindRepoTable(15);
    auto* records = elements ? static_cast<uint8_t*>(GlobalLock(elements->records)) : nullptr;
    if (!records) return;
    for (int32_t slot = 0; slot < elements->slotCount; ++slot) {
        uint8_t* r = records + static_cast<size_t>(slot) * static_cast<size_t>(elements->recordSize);
        if (bytes::load_i32(r, 4) == v->key && r[350] == 4) bytes::store_i32(r, 4, v->movedTo);
    }
    GlobalUnlock(elements->records);
}
}  // namespace

TEST_F(PipDialogTest, AFailedPartnerTypeUpdateIsShownAndTheDialogDoesNotOpen) {
    RepoTableEntry* processes = FindRepoTable(45);
    ASSERT_NE(processes, nullptr);
    ASSERT_NE(processes->records, HGLOBAL{0});
    VanishingElement vanishing{true, 1, 2000001};
    ASSERT_TRUE(GlobalSetFillOnLock(processes->records, MoveElementKeyAside, &vanishing));
    const int32_t key = open(0, [](HWND) {});
    GlobalSetFillOnLock(processes->records, nullptr, nullptr);
    EXPECT_FALSE(vanishing.armed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(0, 23)});
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(PipRecords(0, 1).size(), 0u);
}

TEST_F(PipDialogTest, PartnerRolesAreReplacedOnlyWhenTheControlAnswers) {
    struct Case {
        const char* what;
        bool answers;
        std::vector<std::vector<uint8_t>> answered;
        std::vector<std::array<int32_t, 8>> after;
    };
    // Records 3 and 5 run from the supplier to the buyer, 4 to another element.
    const std::array<int32_t, 8> kept3{3, 1, 2, 0, 0, 0, 0, 0}, kept4{4, 1, 99, 0, 0, 0, 0, 0}, kept5{5, 1, 2, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"no answer keeps them", false, {}, {kept3, kept4, kept5}},
        {"an empty answer removes them", true, {}, {kept4}},
        // The freed keys go first, the last one freed first; then the next free key.
        {"three answered records",
         true,
         {PartnerRole(0, 0, 0, 1), PartnerRole(0, 0, 0, 2), PartnerRole(0, 7, 8, 3)},
         {{3, 1, 2, 1, 101, 7, 102, 9}, kept4, {5, 1, 2, 1, 101, 7, 102, 9}, {6, 1, 2, 1, 101, 7, 102, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        for (const auto& row : PartnerRoles()) {
            std::vector<std::vector<uint8_t>> found;
            FindRecordsLocked(87, 0, row[0], found);
            ASSERT_EQ(WriteRepoRecordLocked(repo_write::Delete, 87, found[0].data()), 0);
        }
        addPartnerRole(PartnerRole(3, 1, 2, 0));
        addPartnerRole(PartnerRole(4, 1, 99, 0));
        addPartnerRole(PartnerRole(5, 1, 2, 0));
        ScriptPipClassAnswer(c.answers, c.answered);
        int32_t shownPairs = -1;
        open(1, [&](HWND dialog) {
            shownPairs = GetWindowLongA(GetDlgItem(dialog, 1014), 0);
            choose(dialog, 21);
        });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        EXPECT_EQ(shownPairs, 2);
        EXPECT_EQ(PartnerRoles(), c.after);
    }
    // What the control owns of a record is kept: the third answered record's marker.
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(87, 0, 6, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(bytes::load_i32(found[0].data(), 70), 3);
}

TEST_F(PipDialogTest, APipOpensItsDialogWhateverTheStateValue) {
    // The phi launcher routes a PIP before it looks at the state value (0 for a shape marked deleted).
    int opened = 0;
    presenter_->onDialog("PIP", [&](HWND dialog) {
        ++opened;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    int32_t state = 0, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 17, &state, &key, &high, shapes_[3]), 0);
    EXPECT_EQ(opened, 1);
}

}  // namespace
