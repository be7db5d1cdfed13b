// The export target and options dialogs, and the look-ups of the current process.
#include "app/wfvalidation/wfvalidation_services.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cstring>
#include <vector>

namespace eo = export_options;

namespace {

// Runs the export dialogs without a user: a test sets the process type, the editing mode or an
// options block, registers a handler with presenter_->onDialog, and then starts the dialog. The
// handler gets the dialog window, checks its controls, clicks, and ends it with IDOK or IDCANCEL;
// the test then reads the returned target or the changed block. The handler has to be registered
// before the dialog runs. Other tests build a small dialog of their own for the look-ups. They all
// start with one open process of kind 3 and editing mode 0.
class ExportDialogsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        id_ = newProcess("Orders", 3);
        // The mode is kept outside the fixture and some tests change it, so it is set anew for
        // each test.
        OrgValues().editingMode = 0;
    }
    // Reads the whole record, changes one byte and writes it back, so the other fields survive;
    // the process must be open. A failed assertion here leaves only this helper, not the calling
    // test.
    void setProcessType(uint8_t type) {
        uint8_t record[kProcessRecordSize];
        ASSERT_EQ(ReadOpenProcessRecord(id_, record), 0);
        record[records::process_record::diagram_kind.offset] = type;
        ASSERT_EQ(WriteOpenProcessRecord(id_, record), 0);
    }
    int32_t id_ = 0;
};

// CheckDlgButton changes the button without telling the dialog, so the click message is sent by
// hand; a zero high word in WPARAM is BN_CLICKED. Other buttons of a group are not cleared by
// this.
void Click(HWND dialog, int id) {
    CheckDlgButton(dialog, id, BST_CHECKED);
    SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

TEST_F(ExportDialogsTest, RunExportDialog_ProcessTypeAndEditingModePresetTheTarget) {
    struct Case {
        uint8_t type;
        int32_t mode;
        // Type 3 gives target 14 in both modes tried; with type 0 the mode decides, 1 giving 5 and
        // 2 giving 3.
        int32_t target;
    } const cases[] = {{3, 0, 14}, {3, 1, 14}, {0, 1, 5}, {0, 2, 3}};
    for (const Case& c : cases) {
        setProcessType(c.type);
        OrgValues().editingMode = c.mode;
        const ExportTarget t = RunExportDialog(0);
        EXPECT_EQ(t.target, c.target) << int(c.type) << "/" << c.mode;
        EXPECT_EQ(t.option, 0);
    }
    // A preset target is returned without opening the dialog.
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}

TEST_F(ExportDialogsTest, RunExportDialog_LateReleasesCheckNoop) {
    // Type 0 with editing mode 0 presets nothing, so the dialog does open.
    setProcessType(0);
    presenter_->onDialog("EXPORTDLG", [](HWND dialog) {
        EXPECT_TRUE(IsDlgButtonChecked(dialog, 1114));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1130)));
        // The old choice is cleared first, or two targets would be checked at once. The dialog
        // itself then checks 1130 in answer to the click on 1117.
        CheckDlgButton(dialog, 1114, BST_UNCHECKED);
        Click(dialog, 1117);
        EXPECT_TRUE(IsDlgButtonChecked(dialog, 1130));
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ExportTarget t = RunExportDialog(0);
    EXPECT_EQ(t.target, 17);
    EXPECT_EQ(t.option, 1);
    presenter_->onDialog("EXPORTDLG", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    t = RunExportDialog(0);
    // Cancelling is reported as target 0.
    EXPECT_EQ(t.target, 0);
}

TEST_F(ExportDialogsTest, RunExportOptionsDialog_SubProcessIdAbove16BitsIsStoredWhole) {
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, eo::kListEntryBytes);
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    // 70007 needs more than 16 bits: cut to a short it would come back as 70007 - 65536 = 4471. An
    // entry is the id followed by the name at byte 4.
    bytes::store_i32(entries, 0, 70007);
    std::strcpy(reinterpret_cast<char*>(entries + 4), "Wide");
    GlobalUnlock(list);
    uint8_t block[eo::kBytes] = {};
    bytes::store_i32(block, eo::kListCount, 1);
    // The block carries the handle, not the locked pointer, so the entries are unlocked before the
    // dialog runs.
    bytes::store_u32(block, eo::kList, list);
    presenter_->onDialog("EXPORTOPTDLG", [](HWND dialog) {
        Click(dialog, 6421);
        // Position 0 of the combo box is not a list entry: position 1 stands for the first entry,
        // position 2 for the second.
        SendDlgItemMessageA(dialog, 1013, CB_SETCURSEL, 1, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunExportOptionsDialog(block), 0);
    EXPECT_EQ(block[eo::kProcess], 2);
    EXPECT_EQ(bytes::load_i32(block, eo::kSubProcess), 70007);
    // The list still belongs to the caller after the dialog ends.
    GlobalFree(list);
}

TEST_F(ExportDialogsTest, RunExportOptionsDialog_ReadsTheChoicesBackIntoTheBlock) {
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * eo::kListEntryBytes);
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    bytes::store_i32(entries, 0, 11);
    std::strcpy(reinterpret_cast<char*>(entries + 4), "Billing");
    bytes::store_i32(entries, eo::kListEntryBytes, 12);
    std::strcpy(reinterpret_cast<char*>(entries + eo::kListEntryBytes + 4), "Shipping");
    GlobalUnlock(list);
    uint8_t block[eo::kBytes] = {};
    bytes::store_i32(block, eo::kListCount, 2);
    bytes::store_u32(block, eo::kList, list);
    block[eo::kRelease] = 3;
    presenter_->onDialog("EXPORTOPTDLG", [](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 644)));  // release 3: no mainframe choice
        Click(dialog, 6421);
        // Position 2 is the second entry, "Shipping", so id 12 is expected below.
        SendDlgItemMessageA(dialog, 1013, CB_SETCURSEL, 2, 0);
        Click(dialog, 642);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunExportOptionsDialog(block), 0);
    EXPECT_EQ(block[eo::kOrganisation], 1);
    EXPECT_EQ(block[eo::kProcess], 2);
    EXPECT_EQ(bytes::load_i32(block, eo::kSubProcess), 12);
    EXPECT_EQ(block[eo::kRelease], 3);
    EXPECT_EQ(block[eo::kMainframe], 0);
    presenter_->onDialog("EXPORTOPTDLG", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    // The block is used again with the earlier choices in it. Cancelling must set the organisation
    // and process choices back to 0 but leave the server information and the release alone; the 1
    // set here makes that visible.
    block[eo::kServerInfo] = 1;
    RunExportOptionsDialog(block);
    EXPECT_EQ(block[eo::kOrganisation], 0);
    EXPECT_EQ(block[eo::kProcess], 0);
    EXPECT_EQ(block[eo::kServerInfo], 1);
    EXPECT_EQ(block[eo::kRelease], 3);
    GlobalFree(list);
}

TEST_F(ExportDialogsTest, GetCurrentProcessKind_IsTheRecordsKindByte) {
    EXPECT_EQ(GetCurrentProcessKind(), 3);
    ASSERT_EQ(CloseProcess(id_), 0);
    // With the process closed there is no record to read, and the kind falls back to 0.
    EXPECT_EQ(GetCurrentProcessKind(), 0);
}

TEST_F(ExportDialogsTest, FillCurrentProcessListBox_AddsTheCurrentProcessWithItsId) {
    DialogItem items[] = {{102, "ListBox", nullptr}};
    DialogTemplate t;
    t.caption = "list";
    t.items = items;
    t.count = 1;
    HWND dialog = CreateDialogIndirectParamA(0, &t, 0, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    // The stale entry shows that the list is emptied first: without that the count below would be
    // 2.
    SendDlgItemMessageA(dialog, 102, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));
    FillCurrentProcessListBox(dialog);
    ASSERT_EQ(SendDlgItemMessageA(dialog, 102, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 102, LB_GETITEMDATA, 0, 0), id_);
    DestroyWindow(dialog);
}

TEST_F(ExportDialogsTest, NoCurrentProcess_ListStaysEmptyAndTheKindIsZero) {
    DialogItem items[] = {{102, "ListBox", nullptr}};
    DialogTemplate t;
    t.caption = "list";
    t.items = items;
    t.count = 1;
    HWND dialog = CreateDialogIndirectParamA(0, &t, 0, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    SendDlgItemMessageA(dialog, 102, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));
    ASSERT_EQ(CloseProcess(id_), 0);
    FillCurrentProcessListBox(dialog);
    // The stale entry goes even when no process takes its place.
    EXPECT_EQ(SendDlgItemMessageA(dialog, 102, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(GetCurrentProcessKind(), 0);
    DestroyWindow(dialog);
}

// Message 1927: the element of the current diagram of the chosen kind standing for an object, and
// none while the combo box shows its first entry.
TEST_F(ExportDialogsTest, FindSelectedObjectElement_FirstComboEntryFindsNothing) {
    ASSERT_EQ(addElement(501, "Check order", 1), 0);
    DialogItem items[] = {{104, "ComboBox", nullptr, CBS_DROPDOWNLIST}};
    DialogTemplate t;
    t.caption = "lookup";
    t.items = items;
    t.count = 1;
    HWND dialog = CreateDialogIndirectParamA(0, &t, 0, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    for (const char* entry : {"(none)", "Task"}) SendDlgItemMessageA(dialog, 104, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    // The kind is taken from the item data, not from the entry's text; further down only the data
    // changes to 2 and the search fails.
    SendDlgItemMessageA(dialog, 104, CB_SETITEMDATA, 1, 1);  // kind 1
    SendDlgItemMessageA(dialog, 104, CB_SETCURSEL, 1, 0);
    // Selection and object are already right here, so the 0 comes from the missing view window
    // alone.
    EXPECT_EQ(FindSelectedObjectElement(dialog, 501), 0);  // no diagram window
    ProcessSlots().currentDiagram.viewWindow = dialog;   // stands in for the diagram view
    const int32_t found = FindSelectedObjectElement(dialog, 501);
    EXPECT_GE(found, 35);
    EXPECT_EQ(FindSelectedObjectElement(dialog, 502), 0);
    SendDlgItemMessageA(dialog, 104, CB_SETITEMDATA, 1, 2);  // another kind
    EXPECT_EQ(FindSelectedObjectElement(dialog, 501), 0);
    // Kind 1 is put back first, so that the result below depends on the selection only.
    SendDlgItemMessageA(dialog, 104, CB_SETITEMDATA, 1, 1);
    SendDlgItemMessageA(dialog, 104, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(FindSelectedObjectElement(dialog, 501), 0);
    // The slot outlives this test, so it is cleared before its window is destroyed.
    ProcessSlots().currentDiagram.viewWindow = 0;
    DestroyWindow(dialog);
}

}  // namespace

namespace {

TEST_F(ExportDialogsTest, RunExportOptionsDialog_MainframeBoxByRelease) {
    struct Case {
        uint8_t release;
        bool enabled;
    } const cases[] = {{3, false}, {4, true}, {6, true}, {0, false}};
    for (const Case& c : cases) {
        uint8_t block[eo::kBytes] = {};
        block[eo::kRelease] = c.release;
        block[eo::kMainframe] = 1;  // a choice of an earlier run: the box still opens clear
        // Both start as the opposite of what is expected, so the test fails if the handler never
        // runs. For release 4, enabled starts as false and has to become true.
        bool enabled = !c.enabled, checked = true;
        presenter_->onDialog("EXPORTOPTDLG", [&](HWND dialog) {
            enabled = IsWindowEnabled(GetDlgItem(dialog, 644)) != FALSE;
            checked = IsDlgButtonChecked(dialog, 644) != 0;
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(RunExportOptionsDialog(block), 0);
        EXPECT_EQ(enabled, c.enabled) << int(c.release);
        EXPECT_FALSE(checked) << int(c.release);
        EXPECT_EQ(block[eo::kRelease], c.release);
        // OK stores the clear box over the 1 set before the run.
        EXPECT_EQ(block[eo::kMainframe], 0);
    }
}

TEST_F(ExportDialogsTest, RunExportDialog_DiagramTypeFourOffersWpdlAndSqlOnly) {
    // The type 3 from SetUp would preset a target and the dialog would not open.
    setProcessType(0);
    uint8_t header[421] = {};
    ASSERT_EQ(ReadCurrentProcessHeader(header), 0);
    // Byte 240 of the header is the diagram type; the rest is written back as it was read.
    header[240] = 4;
    ASSERT_EQ(WriteCurrentProcessHeader(header), 0);
    presenter_->onDialog("EXPORTDLG", [](HWND dialog) {
        for (int id : {130, 1112, 1117, 1130}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 104)));
        EXPECT_TRUE(IsDlgButtonChecked(dialog, 104));
        // 1114 is the usual first choice; here 104 takes its place, so a plain OK returns target
        // 4.
        EXPECT_FALSE(IsDlgButtonChecked(dialog, 1114));
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunExportDialog(0).target, 4);
}

}  // namespace
