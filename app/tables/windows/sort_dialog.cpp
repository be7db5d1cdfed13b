// "Sort_Dlg": up to three view fields as the view's sort keys, each ascending or descending. The
// keys are stored in the view definition (table 33) and the frame's rows sorted again by them.
#include "app/tables/windows/table_windows.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/tables/table_query.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace vd = records::view_definition;
namespace vf = records::view_field_table;

// Lets the user pick up to three sort keys for a view, stores them in the view definition and
// sorts the open frame again. OpenSortDialog loads the definition and the field list into a state
// on its stack, which the dialog procedure reaches through g_sort while the modal dialog runs. OK
// turns the selections into choices for ApplySortDialog, which needs no dialog state and reads the
// definition afresh before changing it.
constexpr char kSortTemplate[] = "Sort_Dlg";
// These four arrays run in parallel: index k names the controls of key k + 1.
constexpr int kKeyCombos[3] = {110, 111, 112};
constexpr int kAscending[3] = {103, 105, 107};
constexpr int kDescending[3] = {104, 106, 108};
constexpr int kKeyLabels[3] = {120, 121, 122};

// The name is what the combo box shows; the code is what the definition stores.
struct SortField {
    std::string code;
    std::string name;
};

struct SortDialogState {
    HWND frame = 0;
    std::vector<SortField> fields;
    uint8_t definition[view_catalogue::kViewBytes] = {};
};
// Set only while DialogBoxParam runs; the handlers below use it without a null test.
SortDialogState* g_sort = nullptr;

// WS_GROUP on each Ascending button starts a new radio group, so choosing a direction for one key
// leaves the other keys alone.
const DialogItem kSortItems[] = {
    {.id = kKeyLabels[0], .kind = "Static", .caption = "Key1"},
    {.id = kKeyCombos[0], .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = kAscending[0], .kind = "Button", .caption = "Ascending", .style = BS_AUTORADIOBUTTON | WS_GROUP},
    {.id = kDescending[0], .kind = "Button", .caption = "Descending", .style = BS_AUTORADIOBUTTON},
    {.id = kKeyLabels[1], .kind = "Static", .caption = "Key2"},
    {.id = kKeyCombos[1], .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = kAscending[1], .kind = "Button", .caption = "Ascending", .style = BS_AUTORADIOBUTTON | WS_GROUP},
    {.id = kDescending[1], .kind = "Button", .caption = "Descending", .style = BS_AUTORADIOBUTTON},
    {.id = kKeyLabels[2], .kind = "Static", .caption = "Key3"},
    {.id = kKeyCombos[2], .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = kAscending[2], .kind = "Button", .caption = "Ascending", .style = BS_AUTORADIOBUTTON | WS_GROUP},
    {.id = kDescending[2], .kind = "Button", .caption = "Descending", .style = BS_AUTORADIOBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

void RegisterSortTemplate() {
    // The template stays registered after the dialog closes, so later openings skip this.
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Sort Keys";
    dialog.items = kSortItems;
    dialog.count = std::size(kSortItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kSortTemplate, dialog);
    registered = true;
}

// Gives an empty text for a frame without a query, which ApplySortDialog takes as no view.
std::string ViewNumberOfFrame(HWND frame) {
    const TableQuery* query = ViewFrameQuery(frame);
    return query ? bytes::load_text(query->viewNumber, 0, 4) : std::string();
}

// The view's fields sorted by name, after the empty entry that means no key.
std::vector<SortField> SortFieldList(const std::string& view) {
    std::vector<SortField> fields;
    std::vector<std::vector<uint8_t>> records;
    const std::vector<char> key = ViewTextKey({view});
    FindViewTableRecords(vf::table.number, vf::view_number_index, key.data(), 4, records);
    for (const auto& r : records)
        fields.push_back({bytes::load_text(r.data(), vf::field_code.offset, 4), bytes::load_trimmed(r.data(), vf::display_name.offset, 31)});
    std::stable_sort(fields.begin(), fields.end(), [](const SortField& a, const SortField& b) { return a.name < b.name; });
    // Inserted after the sorting, so the empty entry is sure to be at index 0, the position the
    // dialog reads as no key.
    fields.insert(fields.begin(), SortField{});
    return fields;
}

void InitSortDialog(HWND dialog) {
    for (int k = 0; k < 3; ++k) {
        HWND combo = GetDlgItem(dialog, kKeyCombos[k]);
        // Each key takes kQuerySortKeyBytes in the definition: a four-character field code, then a
        // byte that is nonzero for descending.
        const int32_t at = vd::sort_keys.offset + k * kQuerySortKeyBytes;
        const std::string code = bytes::load_text(g_sort->definition, at, 4);
        // A key that is unset, or whose field is no longer in the list, shows the empty entry.
        int selected = 0;
        for (size_t i = 0; i < g_sort->fields.size(); ++i) {
            // Entries are added in list order and the combo has no sort style, so a combo index is
            // also an index into fields. OnSortOk depends on this.
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_sort->fields[i].name.c_str()));
            if (!code.empty() && g_sort->fields[i].code == code) selected = static_cast<int>(i);
        }
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        const bool descending = g_sort->definition[at + 4] != 0;
        CheckRadioButton(dialog, kAscending[k], kDescending[k], descending ? kDescending[k] : kAscending[k]);
    }
}

void OnSortOk(HWND dialog) {
    SortChoice choices[3];
    // Owns the texts that the choices point to, so it must live until ApplySortDialog returns.
    std::string codes[3];
    for (int k = 0; k < 3; ++k) {
        const LRESULT selected = SendDlgItemMessageA(dialog, kKeyCombos[k], CB_GETCURSEL, 0, 0);
        // Index 0 is the empty entry and CB_ERR is negative; both leave the code empty.
        if (selected > 0 && static_cast<size_t>(selected) < g_sort->fields.size()) codes[k] = g_sort->fields[static_cast<size_t>(selected)].code;
        choices[k] = {codes[k].c_str(), IsDlgButtonChecked(dialog, kDescending[k]) == BST_CHECKED};
    }
    ApplySortDialog(g_sort->frame, choices);
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK SortDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitSortDialog(dialog); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kKeyCombos[0], kKeyCombos[1], kKeyCombos[2]};
        DrawDialogControlFrames(dc, dialog, ids, 0, 2, 0);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            OnSortOk(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Returning FALSE leaves other notifications to the default dialog handling.
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Returns 0 when done, 1 when the frame has no view or its definition cannot be read, or else the
// status of the failed store.
int32_t ApplySortDialog(HWND frame, const SortChoice choices[3]) {
    const std::string view = ViewNumberOfFrame(frame);
    uint8_t definition[view_catalogue::kViewBytes] = {};
    if (view.empty() || ReadViewDefinition(view.c_str(), definition) != 0) return 1;
    // Starts as zeros, so positions after the last chosen key are stored as empty and old keys
    // there are erased.
    uint8_t keys[3 * kQuerySortKeyBytes] = {};
    // A key counts only after the keys before it: an empty key ends the list.
    for (int k = 0; k < 3; ++k) {
        // With Key1 and Key3 chosen but Key2 empty, only Key1 is kept.
        if (!choices[k].code || !choices[k].code[0]) break;
        bytes::store_text(keys, static_cast<size_t>(k) * kQuerySortKeyBytes, 4, choices[k].code);
        keys[k * kQuerySortKeyBytes + 4] = choices[k].descending ? 1 : 0;
    }
    // Only the key bytes are replaced; the rest of the definition goes back as it was read.
    std::memcpy(definition + vd::sort_keys.offset, keys, sizeof keys);
    // Storing comes before sorting, so on failure the frame keeps the order that its stored
    // definition describes.
    if (const int32_t status = StoreViewDefinition(definition); status != 0) {
        ShowErrorBox(frame, "The sort keys could not be stored; the view keeps its sort order.", 0, MB_OK | MB_ICONSTOP);
        return status;
    }
    // The frame operation takes the keys as a global memory handle, not as a pointer. If the
    // allocation fails, it is called with 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof keys);
    if (void* p = block ? GlobalLock(block) : nullptr) {
        std::memcpy(p, keys, sizeof keys);
        GlobalUnlock(block);
    }
    ViewFrameOperation(4, frame, static_cast<intptr_t>(block));
    // The block still belongs to this function after the call, so the frame operation must not
    // keep the handle.
    if (block) GlobalFree(block);
    return 0;
}

void OpenSortDialog() {
    HWND frame = ActiveViewFrame();
    if (!frame) return;
    SortDialogState state;
    state.frame = frame;
    const std::string view = ViewNumberOfFrame(frame);
    // Without a readable definition there are no current keys to show, so no dialog opens.
    if (ReadViewDefinition(view.c_str(), state.definition) != 0) return;
    state.fields = SortFieldList(view);
    RegisterSortTemplate();
    // Must be set before the dialog starts, because WM_INITDIALOG already reads it.
    g_sort = &state;
    DialogBoxParam(GetModuleHandle(nullptr), kSortTemplate, frame, SortDlgProc, 0);
    // The state goes out of scope on return, so the pointer is cleared before it would dangle.
    g_sort = nullptr;
}
