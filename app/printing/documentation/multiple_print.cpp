// The Multiple Print command. Each chosen process is opened unless it is open already, printed with
// the diagram settings, and closed again when the batch opened it; the process that was current
// before the batch is current again afterwards. The windows opened meanwhile stay out of sight
// behind the hidden MDI client.
#include "app/printing/documentation/multiple_print.h"

#include "app/base/frame_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/printing/diagram_print.h"
#include "app/printing/printing_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/wfvalidation/validation_progress.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <iterator>

namespace {

namespace pb = print_batch;
namespace pr = records::process_record;

constexpr int32_t kProcessTable = 45;
constexpr int32_t kKeyField = 0;

struct BatchState {
    std::vector<BatchEntry> list;
    BatchProcessWindows windows;
};

BatchState& Batch() {
    static BatchState state;
    return state;
}

const win32::ResetRegistration kResetBatch([] { Batch() = BatchState{}; });

const DialogItem kBatchItems[] = {
    {.id = 100, .kind = "Static", .caption = "Processes:"},
    {.id = pb::kProcessList, .kind = "ListBox", .style = LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, .cy = 120},
    {.id = IDOK, .kind = "Button", .caption = "&Ok", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel"},
};

void RegisterBatchTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Print Batch";
    t.cx = 200;
    t.items = kBatchItems;
    t.count = std::size(kBatchItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), MAKEINTRESOURCE(pb::kTemplate), t);
    registered = true;
}

// The organisation's processes in key order: names with their keys as item data.
void FillProcessList(HWND list) {
    const int32_t code = EnterRepoTable(kProcessTable, kKeyField);
    WalkIndex(kProcessTable, kKeyField, [&](const uint8_t* record) {
        const std::string name = records::RecordView(record, pr::size).get(pr::name);
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), bytes::load_i32(record, 0));
    });
    LeaveRepoTable(kProcessTable, kKeyField, code);
}

// OK: the selected entries in list order become the batch list (none: an empty list).
void TakeSelection(HWND dialog) {
    HWND list = GetDlgItem(dialog, pb::kProcessList);
    const auto count = static_cast<int32_t>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    std::vector<BatchEntry> chosen;
    for (int32_t i = 0; i < count; ++i) {
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
        char name[240] = {};
        if (SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < static_cast<LRESULT>(sizeof name))
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        chosen.push_back({static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)), name});
    }
    Batch().list = std::move(chosen);
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PrintBatchDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: FillProcessList(GetDlgItem(dialog, pb::kProcessList)); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) TakeSelection(dialog);
        else if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
        return TRUE;
    default: return FALSE;
    }
}

// Opens the process for the batch: 1 opened now (with its window), 2 open already and made current,
// 0 skipped.
int32_t OpenForBatch(const BatchEntry& entry) {
    const int32_t status = OpenProcess(entry.key, nullptr, true, true);
    if (status == 10) return SelectCurrentProcess(entry.key) == 0 ? 2 : 0;
    if (status != 0) return 0;
    if (!Batch().windows.show || !Batch().windows.show(entry.key, entry.name.c_str())) {
        if (CurrentProcessId() == entry.key) CloseProcess(entry.key);
        return 0;
    }
    return 1;
}

}  // namespace

const std::vector<BatchEntry>& PrintBatchList() { return Batch().list; }

void SetBatchProcessWindows(const BatchProcessWindows& windows) { Batch().windows = windows; }
bool IsBatchProcessWindowsInstalled() { return Batch().windows.show && Batch().windows.closeCurrent; }

int32_t PrintMultipleProcesses() {
    Batch().list.clear();
    RegisterBatchTemplate();
    const INT_PTR answer = DialogBoxParamA(GetModuleHandle(nullptr), MAKEINTRESOURCE(pb::kTemplate), MainFrameWindow(),
                                           PrintBatchDlgProc, 0);
    if (answer != IDOK) {
        Batch().list.clear();
        return 0;
    }
    if (Batch().list.empty()) return -1;
    const int32_t remembered = CurrentProcessId();
    OpenValidationProgressDialog("Print Multiple", static_cast<int32_t>(Batch().list.size()));
    HWND client = MdiClientWindow();
    if (client) ShowWindow(client, SW_HIDE);
    const std::vector<BatchEntry> entries = Batch().list;
    for (const BatchEntry& entry : entries) {
        const int32_t opened = OpenForBatch(entry);
        if (opened == 0) continue;
        SetValidationProgressText(entry.name.c_str());
        PrintCurrentDiagram();
        if (opened == 1 && Batch().windows.closeCurrent) Batch().windows.closeCurrent();
    }
    if (client) ShowWindow(client, SW_SHOW);
    if (remembered) SelectCurrentProcess(remembered);
    Batch().list.clear();
    CloseValidationProgressDialog();
    return 0;
}
