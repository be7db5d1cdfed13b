// "DRAWOPTION" ("Drawing Options"): the drawing options of process diagrams as named kind-4 option
// sets. The lower part is the preview control (class "PendroClass"), which edits the dialog's
// options record and font table in place when the user clicks a part of its sample diagram; Apply
// copies the record as shown into the current process's diagram.
#include "app/orgdialogs/option_dialogs.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/draw_option_sets.h"
#include "app/orgdialogs/option_sets.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/store/padded_texts.h"
#include "libs/drawpreview/drawpreview.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cstring>
#include <string>
#include <vector>

// Its own namespace: the unity build joins this file with the other option dialogs.
namespace draw_option_dialog {
namespace {

constexpr const char* kTemplate = "DRAWOPTION";
constexpr const char* kCaption = "Drawing Options";
constexpr int kName = 103, kPreview = 3;
constexpr UINT kRebuildDecoration = 1124;

struct DrawDialogState {
    uint8_t* record = nullptr;
    uint8_t* fonts = nullptr;
    int32_t mode = 1;  // 1 Add, 0 Update
    HWND preview = 0;
    OptionCounters counters;
};

DrawDialogState& Draw() {
    static DrawDialogState state;
    return state;
}

void HandToPreview() { _System_to_Dll(Draw().record, Draw().fonts); }

HWND ApplyTarget() { return GetProcessViewWindow(CurrentProcessId()); }

void StartNew(HWND dialog) {
    DrawDialogState& s = Draw();
    SetDefaultDrawOptions(s.record, s.fonts);
    SetDrawOptionFontIndexes(s.record);
    HandToPreview();
    if (s.preview) SendMessageA(s.preview, kPreviewLockInput, 0, 0);
    SendDlgItemMessageA(dialog, org_list::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, kName, "");
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, kCaption);
    EnableWindow(GetDlgItem(dialog, org_list::kApply), FALSE);
}

void SelectSet(HWND dialog) {
    DrawDialogState& s = Draw();
    const int32_t set = org_list::SelectedData(dialog);
    if (set == 0) return;
    if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, kCaption);
    EnableWindow(GetDlgItem(dialog, org_list::kApply), ApplyTarget() != 0);
    if (const int32_t status = LoadDrawOptionSet(set, s.record, s.fonts, true)) ShowDataServerError(status);
    SetDlgItemTextA(dialog, kName, reinterpret_cast<const char*>(s.record + 4));
    HandToPreview();
}

// Add or Update; false when refused or the store failed.
bool StoreSet(HWND dialog) {
    DrawDialogState& s = Draw();
    OptionSetBuffers b = DrawOptionSetBuffers(s.record, s.fonts);
    const NamedSetStore stored = StoreNamedOptionSet(dialog, kName, option_set_kind::Drawing, s.mode, true, b, s.counters);
    if (stored == NamedSetStore::EmptyName) StartNew(dialog);
    if (stored == NamedSetStore::Stored || stored == NamedSetStore::StoreFailed) HandToPreview();
    return stored == NamedSetStore::Stored;
}

// The deleted set's record is shown no longer: the dialog starts a new set.
void DeleteSet(HWND dialog) {
    DrawDialogState& s = Draw();
    OptionSetBuffers b = DrawOptionSetBuffers(s.record, s.fonts);
    if (DeleteNamedOptionSet(dialog, option_set_kind::Drawing, b)) StartNew(dialog);
}

// The record as shown (edits not stored yet included) goes to the current process's diagram under
// the selected set's number.
void Apply(HWND dialog) {
    DrawDialogState& s = Draw();
    const int32_t set = org_list::SelectedData(dialog);
    const int32_t process = CurrentProcessId();
    HWND view = ApplyTarget();
    if (set == 0 || process == 0 || !view) return;
    SelectCurrentProcess(process);
    bytes::store_i32(s.record, 0, set);
    ApplyDrawOptions(DrawApplyMode::DialogApply, s.record, s.fonts);
    SendMessageA(view, kRebuildDecoration, 0, 0);
    std::vector<uint8_t> record(records::process_record::size.bytes, 0);
    if (ReadOpenProcessRecord(process, record.data()) == 0)
        ShowDrawOptionToolbox(record[records::process_record::diagram_kind.offset]);
}

void Close(HWND dialog, INT_PTR result) {
    WriteBackOptionTables();
    EndDialog(dialog, result);
}

void SetUp(HWND dialog) {
    DrawDialogState& s = Draw();
    RECT area{};
    GetClientRect(GetDlgItem(dialog, kPreview), &area);
    const int32_t size[2] = {area.right - area.left, area.bottom - area.top};
    s.preview = GetDlgItem(dialog, kPreview);
    HWND shown = 0;
    _Wnd_Coords(&shown, size);
    if (shown) s.preview = shown;
    if (!OpenOptionSetList(dialog, option_set_kind::Drawing, s.counters)) return;
    s.mode = 1;
    StartNew(dialog);
}

// The dialog's inner frame and the 3-D borders of the list and the Name field.
void PaintDrawOptionFrames(HWND dialog) {
    static const int32_t framed[] = {org_list::kList, kName};
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    DrawDialogControlFrames(dc, dialog, framed, 0, 1, 1);
    EndPaint(dialog, &paint);
}

INT_PTR CALLBACK DrawOptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    DrawDialogState& s = Draw();
    switch (message) {
    case WM_INITDIALOG: SetUp(dialog); return TRUE;
    case WM_PAINT: PaintDrawOptionFrames(dialog); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case org_list::kList:
            if (code == LBN_SELCHANGE) SelectSet(dialog);
            return TRUE;
        case kName:
            if (code == EN_CHANGE) {
                if (s.preview) SendMessageA(s.preview, kPreviewUnlockInput, 0, 0);
                org_list::UpdateButtons(dialog, 1, s.mode);
            }
            return TRUE;
        case org_list::kNew: StartNew(dialog); return TRUE;
        case org_list::kNext:
            if (StoreSet(dialog)) {
                ListOptionSets(option_set_kind::Drawing, GetDlgItem(dialog, org_list::kList));
                StartNew(dialog);
            }
            return TRUE;
        case org_list::kOk:
            if (StoreSet(dialog)) Close(dialog, IDOK);
            return TRUE;
        case org_list::kDelete: DeleteSet(dialog); return TRUE;
        case org_list::kApply: Apply(dialog); return TRUE;
        case org_list::kCancel: Close(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

void RegisterDrawTemplate() {
    static const DialogItem items[] = {
        {0, "Static", "&Name"},
        {kName, "Edit", nullptr, ES_AUTOHSCROLL},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, -1, -1, 0, 40},
        {kPreview, kPreviewClassName, nullptr, WS_BORDER, -1, -1, 300, 180},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON},
        {org_list::kApply, "Button", "A&pply", BS_PUSHBUTTON},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = kCaption;
    dialog.cx = 320;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(0, kTemplate, dialog);
    // The program registers the preview's class at start-up; a dialog shown without it (a test)
    // registers it here.
    WNDCLASSA known{};
    if (!GetClassInfoA(0, kPreviewClassName, &known)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = _Wnd_Proc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = kPreviewClassName;
        RegisterClassA(&wc);
    }
}

}  // namespace
}  // namespace draw_option_dialog

int32_t ShowDrawOptionDialog(HWND owner) {
    using namespace draw_option_dialog;
    RegisterDrawTemplate();
    DrawOptionWork work;
    if (!work.ok()) return IDCANCEL;
    Draw() = DrawDialogState{};
    Draw().record = work.record;
    Draw().fonts = work.fonts;
    const INT_PTR result = DialogBoxParamA(0, kTemplate, owner, DrawOptionDlgProc, 0);
    Draw() = DrawDialogState{};
    return static_cast<int32_t>(result);
}
