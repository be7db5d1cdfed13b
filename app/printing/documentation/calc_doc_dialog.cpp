// The "Documentation Report" dialog. Standard processes (kind 3) and design flows (kind 4) are
// listed: first the open ones, then those of the process table not already listed. Create writes
// the files of each selected process (asking first when earlier files exist), Open hands them to
// the documents library; OK does both.
#include "app/printing/documentation/calc_doc_dialog.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/printing/documentation_run.h"
#include "app/printing/documentation_writer.h"
#include "app/printing/process_side_files.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace cd = calc_doc;

// Lets the user pick several processes, writes documentation files for them and opens the results.
// InitDialog fills one list from open and stored records and keeps each process id in its row's
// item data; the buttons turn selected rows back into ids, and ids into entries of the static
// dialog state. Creating and opening both need the process to be open, so each opens it where
// necessary and afterwards closes what it opened itself. Because the state is shared and reset at
// every start, one dialog can run at a time.
constexpr int32_t kStandardProcess = 3;
constexpr int32_t kDesignFlow = 4;
constexpr int32_t kGeneratedCase = 2;
constexpr int32_t kAlreadyOpen = 10;
constexpr int32_t kNotSavedYetMessage = 1069;  // "This process has not been saved yet. Save it first."

// The id is the key, since names may repeat. recreate starts true and turns false when the user
// declines to replace earlier files.
struct DocEntry {
    int32_t id = 0;
    std::string name;
    bool open = false;
    std::string fileName;
    bool recreate = true;
};

struct DocDialogState {
    std::vector<DocEntry> entries;
    int32_t processId = -1;
    int32_t kindSelector = -1;
};

DocDialogState& DocDialog() {
    static DocDialogState state;
    return state;
}

const DialogItem kCalcDocItems[] = {
    {.id = 130, .kind = "Static", .caption = ""},
    {.id = 100, .kind = "Static", .caption = "Process Name:"},
    {.id = cd::kProcessList, .kind = "ListBox", .style = LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER, .cy = 120},
    {.id = 102, .kind = "Static", .caption = "Process Type:", .style = 0},
    {.id = cd::kProcessType, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = cd::kNotesOnly, .kind = "Button", .caption = "Notes Only", .style = BS_AUTOCHECKBOX},
    {.id = 131, .kind = "Static", .caption = ""},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel"},
    {.id = cd::kCreate, .kind = "Button", .caption = "Create"},
    {.id = cd::kOpen, .kind = "Button", .caption = "Open"},
};

void RegisterCalcDocTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Documentation Report";
    t.cx = 220;
    t.items = kCalcDocItems;
    t.count = std::size(kCalcDocItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), cd::kTemplate, t);
    registered = true;
}

// The length is capped at the field's width because a full field may have no terminating zero, and
// reading on would run into the bytes after it.
std::string FieldText(const uint8_t* record, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(record + offset), strnlen(reinterpret_cast<const char*>(record + offset), width));
}

// The process name cut at 235 characters and trimmed.
std::string ProcessName(const uint8_t* record) {
    std::string name = FieldText(record, 141, 235);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

bool Listable(const uint8_t* record) { return record[132] == kStandardProcess || record[132] == kDesignFlow; }

// The id is in bytes 0 to 3, the file name in 4 to 131, the kind in byte 132 and the name from 141
// on, so the record must have at least 141 + 235 = 376 bytes.
DocEntry EntryOf(const uint8_t* record, bool open) {
    return {bytes::load_i32(record, 0), ProcessName(record), open, FieldText(record, 4, 128), true};
}

// Open processes go in first and a stored record whose id is already there is skipped, so for an
// open process the list shows the name from its open record.
void CollectEntries() {
    std::vector<DocEntry>& entries = DocDialog().entries;
    entries.clear();
    HGLOBAL ids = 0;
    // The ids come back as a block of 4-byte values that is freed here, even when it cannot be
    // locked.
    const int32_t openCount = ListOpenProcessIds(&ids);
    if (ids) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(ids))) {
            for (int32_t i = 0; i < openCount; ++i) {
                std::vector<uint8_t> record(kProcessRecordSize);
                const int32_t id = bytes::load_i32(p, static_cast<size_t>(i) * 4);
                if (ReadOpenProcessRecord(id, record.data()) == 0 && Listable(record.data()))
                    entries.push_back(EntryOf(record.data(), true));
            }
            GlobalUnlock(ids);
        }
        GlobalFree(ids);
    }
    std::vector<ProcessRecordImage> stored;
    ReadAllProcessRecords(stored);
    for (const ProcessRecordImage& record : stored) {
        // Short records are dropped before the kind byte or the name is read from them.
        if (record.size() < kProcessRecordSize || !Listable(record.data())) continue;
        const int32_t id = bytes::load_i32(record.data(), 0);
        const bool listed = std::any_of(entries.begin(), entries.end(), [id](const DocEntry& e) { return e.id == id; });
        if (!listed) entries.push_back(EntryOf(record.data(), false));
    }
    // For equal names the stable sort keeps open processes ahead of stored ones.
    std::stable_sort(entries.begin(), entries.end(), [](const DocEntry& a, const DocEntry& b) { return a.name < b.name; });
}

// The pointer leads into the vector, so it holds until entries is next refilled or cleared.
// Callers must test for null.
DocEntry* EntryById(int32_t id) {
    for (DocEntry& e : DocDialog().entries)
        if (e.id == id) return &e;
    return nullptr;
}

void InitDialog(HWND dialog) {
    HWND combo = GetDlgItem(dialog, cd::kProcessType);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Process Case"));
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Business Process"));
    int32_t selected = 1;
    // Selector 2 picks row 0, and other values from 0 up keep row 1. Below 0 the kind of the given
    // process decides, and row 1 stays when its record cannot be read.
    if (DocDialog().kindSelector == 2) selected = 0;
    else if (DocDialog().kindSelector < 0) {
        std::vector<uint8_t> record(kProcessRecordSize);
        if (ReadOpenProcessRecord(DocDialog().processId, record.data()) == 0 && record[132] == kGeneratedCase) selected = 0;
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ShowWindow(combo, SW_HIDE);
    ShowWindow(GetDlgItem(dialog, 102), SW_HIDE);

    CollectEntries();
    HWND list = GetDlgItem(dialog, cd::kProcessList);
    for (const DocEntry& e : DocDialog().entries) {
        // The list box sorts by itself, so the returned row is wherever the name landed, not the
        // loop's position. The item data ties that row to its process.
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), e.id);
        if (DocDialog().processId != -1 && e.id == DocDialog().processId)
            SendMessageA(list, LB_SETSEL, TRUE, row);
    }
}

std::vector<int32_t> SelectedIds(HWND dialog) {
    HWND list = GetDlgItem(dialog, cd::kProcessList);
    const auto count = static_cast<int32_t>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < count; ++i)
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            ids.push_back(static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return ids;
}

std::string DataFilePath(const DocEntry& e) { return ProcessSideFilePath(Organisation().folder, e.fileName.c_str(), "DOC"); }

// The document window goes into the child's view record as its first child window.
void SetDocumentOfChild(HWND child, HWND document) {
    // The child keeps a global memory handle in its window long 0; a child without one is left as
    // it is.
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0))) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            bytes::store_u32(r, view_window_record::kFirstChild, static_cast<uint32_t>(document));
            GlobalUnlock(record);
        }
    }
}

// Opens the entry's process unless it is open; true when it was opened here.
bool OpenEntryProcess(const DocEntry& e, bool* ok) {
    // An already open process counts as success in ok but returns false, so callers close what
    // they opened and leave the user's own open process alone.
    const int32_t status = OpenProcess(e.id, nullptr, false, true);
    *ok = status == 0 || status == kAlreadyOpen;
    return status == 0;
}

// Works in two passes: the questions about earlier files are asked for the whole selection before
// the first file is written, so they do not interrupt the longer work.
void CreateDocumentation(HWND dialog) {
    const std::vector<int32_t> ids = SelectedIds(dialog);
    for (int32_t id : ids) {
        DocEntry* e = EntryById(id);
        if (!e) continue;
        std::string stamp;
        if (ReadDocumentationStamp(DataFilePath(*e), &stamp) == 1) {
            const std::string question = "Document file of " + e->name + " was previously created at " + stamp + " create it again ?";
            e->recreate = ShowErrorBox(dialog, question.c_str(), 0, MB_YESNO) == IDYES;
        }
    }
    // Opening processes below may change the current one, so it is noted here and selected again
    // at the end; 0 or less means there is none to go back to.
    const int32_t remembered = CurrentProcessId();
    for (int32_t id : ids) {
        DocEntry* e = EntryById(id);
        if (!e || !e->recreate) continue;
        // A process never saved has no file name to name its documentation files after.
        if (e->fileName.empty()) {
            ShowCatalogError(dialog, kNotSavedYetMessage, 0);
            continue;
        }
        bool ok = false;
        const bool openedHere = OpenEntryProcess(*e, &ok);
        if (!ok) continue;
        // A disabled dialog takes no clicks, so a second Create cannot be started from it while
        // the files are being written.
        EnableWindow(dialog, FALSE);
        const int32_t written = WriteProcessDocumentation(e->id);
        EnableWindow(dialog, TRUE);
        if (openedHere) CloseProcess(e->id);
        // Lack of disk space is tested first because it names the cause; any other nonzero result
        // gets the general message.
        if (DocumentationDiskShort()) {
            ShowErrorBox(dialog, "Not Enough Disk Space", 0, MB_OK);
        } else if (written != 0) {
            // The writer leaves no file behind when it refuses; say so rather than look done.
            const std::string text = "The documentation files of " + e->name + " could not be written.";
            ShowErrorBox(dialog, text.c_str(), 0, MB_OK);
        }
    }
    if (remembered > 0) SelectCurrentProcess(remembered);
}

void OpenDocumentation(HWND dialog) {
    const bool notesOnly = SendMessageA(GetDlgItem(dialog, cd::kNotesOnly), BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (int32_t id : SelectedIds(dialog)) {
        DocEntry* e = EntryById(id);
        if (!e) continue;
        bool ok = false;
        const bool openedHere = OpenEntryProcess(*e, &ok);
        std::vector<uint8_t> record(kProcessRecordSize);
        // Two failures meet here: the process did not open, or it opened but its record could not
        // be read. In the second case it may have to be closed again.
        if (!ok || ReadOpenProcessRecord(e->id, record.data()) != 0) {
            if (openedHere) CloseProcess(e->id);
            ShowCatalogError(dialog, 580, 0);
            continue;
        }
        const std::string title = ProcessName(record.data()) + " Documentation";
        // Without an earlier DOC file nothing is opened and no message appears, so Create has to
        // come before Open.
        if (ReadDocumentationStamp(DataFilePath(*e), nullptr) == 1) {
            if (notesOnly) {
                RunDocumentation(MainFrameWindow(), 0, e->fileName.c_str(), true, nullptr);
            } else if (HWND mdiClient = ViewMdiClient()) {
                HWND child = CreateGeneralPurposeChild(mdiClient, 11);
                if (child) {
                    SetWindowTextA(child, title.c_str());
                    RECT area{};
                    GetClientRect(mdiClient, &area);
                    MoveWindow(child, 0, 0, area.right, area.bottom, TRUE);
                    // This stays 0 unless RunDocumentation sets it, and it decides whether the
                    // child is kept: one without a document is destroyed.
                    HWND document = 0;
                    RunDocumentation(MainFrameWindow(), child, e->fileName.c_str(), false, &document);
                    if (document) SetDocumentOfChild(child, document);
                    else DestroyWindow(child);
                }
            }
        }
        if (openedHere) CloseProcess(e->id);
    }
}

INT_PTR CALLBACK CalcDocDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The order matters: opening shows a process if its DOC file exists, which the creating
        // step may just have written.
        case IDOK:
            CreateDocumentation(dialog);
            OpenDocumentation(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case cd::kCreate: CreateDocumentation(dialog); return TRUE;
        case cd::kOpen: OpenDocumentation(dialog); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int32_t ShowCalculationDocDialog(HWND owner, int32_t processId, int32_t kindSelector) {
    // The state outlives the dialog, so it is reset here and filled before DialogBoxParamA, whose
    // WM_INITDIALOG makes InitDialog read it.
    DocDialog() = DocDialogState{};
    DocDialog().processId = processId;
    DocDialog().kindSelector = kindSelector;
    RegisterCalcDocTemplate();
    const INT_PTR answer = DialogBoxParamA(GetModuleHandle(nullptr), cd::kTemplate, owner, CalcDocDlgProc,
                                           MAKELPARAM(processId & 0xFFFF, kindSelector & 0xFFFF));
    DocDialog().entries.clear();
    // A dialog that could not be started answers -1, which is returned as 0, the same as Cancel.
    return answer == 1 ? 1 : 0;
}
