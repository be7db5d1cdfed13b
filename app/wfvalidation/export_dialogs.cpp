// The two dialogs that prepare an export of the current process to a workflow engine: "WorkFlow
// Engine" (EXPORTDLG), which asks for the engine and release unless the process type or the
// editing mode decides, and "Export KVL Options" (EXPORTOPTDLG) over the caller's options block.
#include "app/wfvalidation/wfvalidation_services.h"

#include "app/base/dialog_buttons.h"
#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cstring>

// Qualified: the host services' block layouts have an export_options namespace of their own.
namespace eo = ::export_options;

namespace {

// The names tie registration to use: RegisterExportTemplates stores each template under its name,
// and DialogBoxParamA asks for it by the same name.
constexpr const char* kTargetTemplate = "EXPORTDLG";
constexpr const char* kOptionsTemplate = "EXPORTOPTDLG";
constexpr int kSqlButton = 101;
constexpr int kWpdlButton = 104;
// The release buttons must keep consecutive ids. Range tests and loops run from the first to the
// last, and the options block stores id - 1111, so 1112 is release 1 and 1117 is release 6.
constexpr int kFirstRelease = 1112;
constexpr int kLastRelease = 1117;
constexpr int kNoopBox = 1130;
constexpr int kServerBox = 643;
constexpr int kOrganisationBox = 642;
constexpr int kProcessBox = 6421;
constexpr int kMainframeBox = 644;
constexpr int kSubProcessCombo = 1013;

// Target code of each button, in the order OK reads them.
constexpr struct {
    int button;
    int32_t target;
} kTargets[] = {{kSqlButton, 1}, {kWpdlButton, 4}, {1112, 12}, {1113, 13}, {1114, 14}, {1115, 15}, {1116, 16}, {1117, 17}};

// Lives on the stack of RunExportDialog and reaches TargetProc through DWLP_USER. The answer keeps
// its initial values unless OK is pressed.
struct TargetDialog {
    ExportTarget answer;
};

// Both dialogs are registered together on the first call; later calls return at once. The item
// arrays are static, so the pointers placed in the templates stay valid after the return.
void RegisterExportTemplates() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem targetItems[] = {
        {130, "Button", "Drenn Workflow", BS_GROUPBOX},
        {1112, "Button", "Drenn Workflow (3.2)", BS_AUTORADIOBUTTON},
        {1113, "Button", "Drenn Workflow (3.3.0)", BS_AUTORADIOBUTTON},
        {1114, "Button", "Drenn Workflow (3.3.2)", BS_AUTORADIOBUTTON},
        {1115, "Button", "Drenn Workflow (3.3.2  SP3)", BS_AUTORADIOBUTTON},
        {1116, "Button", "Halvent Drenn Workflow (3.4)", BS_AUTORADIOBUTTON},
        {1117, "Button", "Halvent Drenn Workflow (3.5)", BS_AUTORADIOBUTTON},
        {kNoopBox, "Button", "Export NOOP ", BS_AUTOCHECKBOX},
        {131, "Button", "", BS_GROUPBOX},
        {kWpdlButton, "Button", "WFMC WPDL", BS_AUTORADIOBUTTON},
        {kSqlButton, "Button", "Qoris Panorel SQL       ", BS_AUTORADIOBUTTON},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate target;
    target.caption = "WorkFlow Engine";
    target.items = targetItems;
    target.count = sizeof targetItems / sizeof targetItems[0];
    RegisterDialogTemplate(0, kTargetTemplate, target);
    // The release buttons have no captions here. They carry the release through the dialog:
    // WM_INITDIALOG checks the one that matches the block and OK reads it back.
    static const DialogItem optionItems[] = {
        {kOrganisationBox, "Button", "Export Organization", BS_AUTOCHECKBOX},
        {kServerBox, "Button", "Export Server Information", BS_AUTOCHECKBOX},
        {kProcessBox, "Button", "Export Process", BS_AUTOCHECKBOX},
        {kSubProcessCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 180, 80},
        {kMainframeBox, "Button", "KVL for the mainframe Mainvault", BS_AUTOCHECKBOX},
        {1112, "Button", "", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
        {1113, "Button", "", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
        {1114, "Button", "", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
        {1115, "Button", "", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
        {1116, "Button", "", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
        {1117, "Button", "", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate options;
    options.caption = "Export KVL Options";
    options.items = optionItems;
    options.count = sizeof optionItems / sizeof optionItems[0];
    RegisterDialogTemplate(0, kOptionsTemplate, options);
    registered = true;
}

// The box can be used for 1115, 1116 and 1117 alone. It is also ticked again on each call, so a
// tick the user removed returns when a target button is clicked afterwards.
void UpdateNoop(HWND dialog) {
    const bool late = IsButtonChecked(dialog, 1115) || IsButtonChecked(dialog, 1116) || IsButtonChecked(dialog, 1117);
    CheckDlgButton(dialog, kNoopBox, late ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, kNoopBox), late);
}

// The diagram type of the current process (byte 240 of its header); 0 when none is current.
uint8_t CurrentDiagramType() {
    // The zeroed header and the early return give 0 both without a process and on a failed read,
    // so the dialog then keeps its full form.
    uint8_t header[kProcessHeaderSize] = {};
    if (CurrentProcessId() == 0 || ReadCurrentProcessHeader(header) != 0) return 0;
    return header[240];
}

// GetWindowRect answers in screen coordinates, while MoveWindow wants a child's position relative
// to its parent's client area. The rectangle is mapped as two points, its corners.
RECT ControlRect(HWND dialog, int id) {
    RECT r{};
    HWND control = GetDlgItem(dialog, id);
    GetWindowRect(control, &r);
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A process of diagram type 4 offers only the WPDL and SQL targets: the engine releases go, and the
// second group with its two buttons takes their place in a dialog of half the height.
void ShowOnlyOtherTargets(HWND dialog) {
    // Hidden controls keep their rectangles; the places of these three are given to the controls
    // that remain.
    const RECT group = ControlRect(dialog, 130), first = ControlRect(dialog, 1112), second = ControlRect(dialog, 1113);
    for (int id : {130, 1112, 1113, 1114, 1115, 1116, 1117, kNoopBox}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    // Takes over the position only: the control keeps its own width and height.
    auto moveTo = [&](int id, const RECT& to) {
        const RECT from = ControlRect(dialog, id);
        MoveWindow(GetDlgItem(dialog, id), to.left, to.top, from.right - from.left, from.bottom - from.top, TRUE);
    };
    moveTo(131, group);
    moveTo(kWpdlButton, first);
    moveTo(kSqlButton, second);
    // No mapping is needed here, because the dialog itself is placed in screen coordinates. The
    // top left corner stays where it is and a height of 400 becomes 200.
    RECT window{};
    GetWindowRect(dialog, &window);
    MoveWindow(dialog, window.left, window.top, window.right - window.left, (window.bottom - window.top) / 2, TRUE);
    // CheckDlgButton does not clear the other buttons of a group, so the hidden default must be
    // unchecked by hand when WPDL becomes the choice.
    CheckDlgButton(dialog, 1114, BST_UNCHECKED);
    CheckDlgButton(dialog, kWpdlButton, BST_CHECKED);
}

INT_PTR TargetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // The default button must be checked before UpdateNoop, which reads the buttons. With 1114
        // the NOOP box starts cleared and disabled.
        CheckDlgButton(dialog, 1114, BST_CHECKED);
        UpdateNoop(dialog);
        if (CurrentDiagramType() == 4) ShowOnlyOtherTargets(dialog);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t kFramed[] = {130, 131};
        DrawDialogControlFrames(dc, dialog, kFramed, 0, 1, 1);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        // Null until WM_INITDIALOG has stored the pointer, hence the test of state at OK.
        auto* state = reinterpret_cast<TargetDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
        const int id = LOWORD(wParam);
        // An automatic radio button has already changed its state when its click arrives, so
        // UpdateNoop sees the new choice.
        if (id == kSqlButton || id == kWpdlButton || (id >= kFirstRelease && id <= kLastRelease)) {
            UpdateNoop(dialog);
            return TRUE;
        }
        if (id == IDOK && state) {
            // The first checked button in table order decides. If none is checked, the target
            // keeps its initial value.
            for (const auto& t : kTargets) {
                if (IsButtonChecked(dialog, t.button)) {
                    state->answer.target = t.target;
                    break;
                }
            }
            // UpdateNoop clears the box for the other targets, so 1 can come only with one of the
            // last three releases.
            state->answer.option = IsButtonChecked(dialog, kNoopBox) ? 1 : 0;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Server information depends on the organisation box and the subprocess list on the process box,
// so each is enabled together with its parent.
void EnableOptionBoxes(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, kServerBox), IsButtonChecked(dialog, kOrganisationBox));
    EnableWindow(GetDlgItem(dialog, kSubProcessCombo), IsButtonChecked(dialog, kProcessBox));
}

// Works on the copy of the options block that RunExportOptionsDialog passes in. The controls are
// filled from it once, and OK or Cancel writes the result back into it.
INT_PTR OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* block = reinterpret_cast<uint8_t*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // The pointer read at the top was taken before the line above stored it, so it is set here
        // for the rest of this message.
        block = reinterpret_cast<uint8_t*>(lParam);
        CheckDlgButton(dialog, kServerBox, block[eo::kServerInfo] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kOrganisationBox, block[eo::kOrganisation] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kProcessBox, block[eo::kProcess] ? BST_CHECKED : BST_UNCHECKED);
        HWND combo = GetDlgItem(dialog, kSubProcessCombo);
        const int32_t count = bytes::load_i32(block, eo::kListCount);
        const HGLOBAL list = bytes::load_u32(block, eo::kList);
        // Without a count, a handle or a successful lock, entries is null and the list is left
        // with the "All Subprocesses" row alone.
        if (auto* entries = count > 0 && list ? static_cast<const uint8_t*>(GlobalLock(list)) : nullptr) {
            // The stored count is not relied on by itself: with a count of 10 and memory for 8
            // entries, 8 are read.
            const int32_t room = static_cast<int32_t>(GlobalSize(list) / eo::kListEntryBytes);
            for (int32_t i = 0; i < count && i < room; ++i) {
                const uint8_t* e = entries + static_cast<size_t>(i) * eo::kListEntryBytes;
                // An entry is a 4-byte key followed by the name. An entry of n bytes has n - 4
                // name bytes, and one more for the terminator makes n - 3. The array is zeroed and
                // its last byte is not copied over, so the name ends even if it fills the entry.
                char name[eo::kListEntryBytes - 3] = {};
                std::memcpy(name, e + 4, sizeof name - 1);
                const LRESULT row = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
                // The key goes to the row that CB_ADDSTRING returned, since a row's position need
                // not equal i.
                SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), bytes::load_i32(e, 0));
            }
            GlobalUnlock(list);
        }
        // Inserted after the others so that it ends up as row 0, which OK relies on to tell all
        // subprocesses from a single one.
        SendMessageA(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("All Subprocesses"));
        SendMessageA(combo, CB_SETITEMDATA, 0, 0);
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        // Starts cleared whatever the block holds, and can be ticked from release value 4 upward,
        // that is from button 1115.
        CheckDlgButton(dialog, kMainframeBox, BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, kMainframeBox), block[eo::kRelease] >= 4);
        // The reverse of the id - 1111 stored at OK: release 3 checks button 1114. A value outside
        // 1 to 6 leaves the buttons unchecked.
        if (block[eo::kRelease] >= 1 && block[eo::kRelease] <= 6) CheckDlgButton(dialog, 1111 + block[eo::kRelease], BST_CHECKED);
        EnableOptionBoxes(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        // Commands can arrive before WM_INITDIALOG has stored the block.
        if (!block) return FALSE;
        switch (LOWORD(wParam)) {
        case kOrganisationBox:
            // Clears the dependent box as well, so that it cannot stay ticked while disabled and
            // still be read at OK.
            if (!IsButtonChecked(dialog, kOrganisationBox)) CheckDlgButton(dialog, kServerBox, BST_UNCHECKED);
            EnableOptionBoxes(dialog);
            return TRUE;
        case kProcessBox:
            EnableOptionBoxes(dialog);
            return TRUE;
        case IDOK: {
            block[eo::kServerInfo] = IsButtonChecked(dialog, kServerBox) ? 1 : 0;
            block[eo::kOrganisation] = IsButtonChecked(dialog, kOrganisationBox) ? 1 : 0;
            // The process value is 0 for no process export, 1 for all subprocesses and 2 for one,
            // whose key is then stored in kSubProcess. Both are reset first so that nothing
            // remains from an earlier choice.
            block[eo::kProcess] = 0;
            bytes::store_i32(block, eo::kSubProcess, 0);
            if (IsButtonChecked(dialog, kProcessBox)) {
                const LRESULT row = SendDlgItemMessageA(dialog, kSubProcessCombo, CB_GETCURSEL, 0, 0);
                // Row 0 is "All Subprocesses". CB_GETCURSEL gives -1 when nothing is selected, and
                // that is treated the same way.
                if (row <= 0) {
                    block[eo::kProcess] = 1;
                } else {
                    block[eo::kProcess] = 2;
                    bytes::store_i32(block, eo::kSubProcess, static_cast<int32_t>(SendDlgItemMessageA(
                                                                 dialog, kSubProcessCombo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
                }
            }
            // With button 1115 checked, 1115 - 1111 gives 4; without a checked button the release
            // stays 0.
            block[eo::kRelease] = 0;
            for (int id = kFirstRelease; id <= kLastRelease; ++id) {
                if (IsButtonChecked(dialog, id)) block[eo::kRelease] = static_cast<uint8_t>(id - 1111);
            }
            block[eo::kMainframe] = IsButtonChecked(dialog, kMainframeBox) ? 1 : 0;
            // Answering No clears the choice and keeps the dialog open. The block has been filled
            // by then, but it is a working copy and the next OK fills it again.
            if (block[eo::kMainframe] &&
                ShowErrorBox(dialog,
                             "Selecting the \"KVL for mainframe Mainvault\" option limits the KVL file for use on "
                             "Mainvault mainframe only,\nAre you sure you want to continue?",
                             0, MB_YESNO | MB_ICONQUESTION) == IDNO) {
                block[eo::kMainframe] = 0;
                CheckDlgButton(dialog, kMainframeBox, BST_UNCHECKED);
                return TRUE;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            // RunExportOptionsDialog returns 0 for OK and Cancel alike, so a cancel shows in the
            // block as neither organisation nor process chosen. Other values stay as they are.
            block[eo::kOrganisation] = 0;
            block[eo::kProcess] = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// Reads the kind from the process record, whereas CurrentDiagramType takes byte 240 of the header.
// 0 stands for no process or a failed read.
uint8_t CurrentProcessType() {
    const int32_t id = CurrentProcessId();
    uint8_t record[kProcessRecordSize] = {};
    if (id == 0 || ReadOpenProcessRecord(id, record) != 0) return 0;
    return record[records::process_record::diagram_kind.offset];
}

}  // namespace

// The process type is tested first, so type 3 gives the standard target in whatever editing mode.
// Modes 1 and 2 then decide, and the dialog opens only if neither test has answered.
ExportTarget RunExportDialog(HWND owner) {
    ExportTarget answer;
    if (CurrentProcessType() == 3) {
        answer.target = kStandardProcessTarget;
        return answer;
    }
    const int32_t mode = OrgValues().editingMode;
    if (mode == 1 || mode == 2) {
        answer.target = mode == 1 ? kFluxtenTarget : kTessawayTarget;
        return answer;
    }
    RegisterExportTemplates();
    TargetDialog state;
    // The dialog's result is not needed: after a cancel, state still has its initial answer, and
    // that is returned.
    DialogBoxParamA(0, kTargetTemplate, owner, TargetProc, reinterpret_cast<LPARAM>(&state));
    return state.answer;
}

// Null options open no dialog. Otherwise the dialog edits a local copy, which must hold kBytes
// bytes like the caller's block.
int32_t RunExportOptionsDialog(uint8_t* options) {
    if (!options) return 0;
    RegisterExportTemplates();
    uint8_t state[eo::kBytes];
    std::memcpy(state, options, eo::kBytes);
    DialogBoxParamA(0, kOptionsTemplate, bytes::load_u32(options, eo::kOwner), OptionsProc, reinterpret_cast<LPARAM>(state));
    // Copied back after OK and Cancel alike, so the values cleared by a cancel reach the caller
    // too.
    std::memcpy(options, state, eo::kBytes);
    return 0;
}
