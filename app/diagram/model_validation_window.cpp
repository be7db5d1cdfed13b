// The "Process Model Validation" window: the findings of the checks of the current process in a
// list, the selected one's explanation below it, and the Run, Close and Adjust buttons. Selecting a
// finding brings its element into view in the diagram. The window stays open beside the process
// windows and runs again for each process window that becomes active.
//
// States: closed <-> open (OpenModelValidationWindow creates it; Close, the close of the last
// process window or WM_DESTROY end it). Invariant: while open, the window owns the findings block
// of its last run, which the list shows in order; closed, there is neither window nor block.
#include "app/diagram/model/model_validation.h"

#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/diagram_window.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <string>

namespace mc = model_check;

namespace {

// Runs the model checks and shows their findings in a popup window whose controls come from one
// table. RunValidation replaces the findings block in the shared ModelValidation state and refills
// the list; list position i then stands for entry i of that block, which FindingAt decodes.
// ShowSelectedFinding derives the explanation, the Adjust button and the diagram position from the
// selected entry. Opening the window while it exists only sends it the Run command, and WM_DESTROY
// releases the block and the handle.
constexpr const char* kValidationClassName = "PValClass";
constexpr const char* kValidationCaption = "Process Model Validation";
constexpr int kFindingList = 101;
constexpr int kRunButton = 107;
constexpr int kValidationCloseButton = 108;
constexpr int kAdjustButton = 109;
constexpr int kExplanation = 110;
// The string id of an explanation is this base plus the finding's kind, so kind 3 loads string
// 203.
constexpr UINT kExplanationBase = 200;
constexpr UINT kNoFindingsString = 220;
constexpr int kExplanationChars = 200;
// Told in place of the findings when the process's records could not be read for the checks.
constexpr char kNotCheckedText[] = "Error: The process could not be checked. Its records could not be read.";

struct ValidationControl {
    int id;
    const char* className;
    const char* text;
    DWORD style;
    int x, y, width, height;
};

// Adjust is the one control without WS_VISIBLE: it stays hidden until ShowSelectedFinding meets a
// finding that can be adjusted.
constexpr ValidationControl kValidationControls[] = {
    {kFindingList, "LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | WS_VISIBLE, 10, 10, 200, 150},
    {kRunButton, "BUTTON", "&Run", BS_PUSHBUTTON | WS_VISIBLE, 220, 10, 80, 25},
    {kValidationCloseButton, "BUTTON", "&Close", BS_PUSHBUTTON | WS_VISIBLE, 220, 42, 80, 25},
    {kAdjustButton, "BUTTON", "&Adjust", BS_PUSHBUTTON, 220, 74, 80, 25},
    {kExplanation, "STATIC", "", WS_BORDER | SS_LEFT | WS_VISIBLE, 10, 160, 270, 50},
};

std::string ValidationString(UINT id, int chars) {
    std::string text(static_cast<size_t>(chars), '\0');
    // LoadStringA counts the terminator in the buffer size, so at most 199 characters arrive for a
    // size of 200. It returns 0 for a missing string, which gives an empty text.
    const int n = LoadStringA(GetModuleHandleA(nullptr), id, text.data(), chars);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

// The current process has its window (registered as the window is created) or its diagram view.
bool ProcessWindowActive() {
    if (CurrentDiagramWindow() != 0) return true;
    const int32_t slot = FindProcessSlot(CurrentProcessId());
    if (slot < 0) return false;
    const HWND window = ProcessSlots().slots[static_cast<size_t>(slot)].window;
    return window != 0 && IsWindow(window);
}

// The finding at the position of the last run's block; false when there is none.
bool FindingAt(int32_t position, int32_t* kind, int32_t* elementId) {
    const ModelValidationState& s = ModelValidation();
    // A position is checked against the stored count, so a list selection that no longer matches
    // the block is refused instead of reading past its end.
    if (!s.findings || position < 0 || position >= s.count) return false;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(s.findings));
    if (!p) return false;
    // Entries lie back to back with a fixed size; the position times kEntryBytes is the entry's
    // byte offset.
    const size_t at = static_cast<size_t>(position) * mc::kEntryBytes;
    *kind = bytes::load_i32(p, at + mc::kKindAt);
    *elementId = bytes::load_u16(p, at + mc::kElementIdAt);
    GlobalUnlock(s.findings);
    return true;
}

void ShowSelectedFinding(HWND window) {
    HWND explanation = GetDlgItem(window, kExplanation);
    HWND adjust = GetDlgItem(window, kAdjustButton);
    const ModelValidationState& s = ModelValidation();
    // Tested before the selection: the list is empty in this case too, and would otherwise lead to
    // the text for a process without findings.
    if (s.count == mc::kNotChecked) {
        ShowWindow(adjust, SW_HIDE);
        SetWindowTextA(explanation, kNotCheckedText);
        return;
    }
    const LRESULT selected = SendMessageA(GetDlgItem(window, kFindingList), LB_GETCURSEL, 0, 0);
    int32_t kind = 0, elementId = 0;
    // LB_GETCURSEL returns -1 when nothing is selected, which is the normal state of an empty
    // list.
    if (selected < 0 || !FindingAt(static_cast<int32_t>(selected), &kind, &elementId)) {
        ShowWindow(adjust, SW_HIDE);
        SetWindowTextA(explanation, ValidationString(kNoFindingsString, kExplanationChars).c_str());
        return;
    }
    ShowWindow(adjust, kind == mc::kTaskDefinition ? SW_SHOW : SW_HIDE);
    SetWindowTextA(explanation, ValidationString(kExplanationBase + static_cast<UINT>(kind), kExplanationChars).c_str());
    if (HWND view = CurrentDiagramWindow()) SendMessageA(view, diagram_window_msg::ShowElement, static_cast<WPARAM>(elementId), 0);
}

// Handle and count are cleared together, so that FindingAt refuses every position until the next
// run has stored both.
void FreeFindings() {
    ModelValidationState& s = ModelValidation();
    if (s.findings) GlobalFree(s.findings);
    s.findings = 0;
    s.count = 0;
}

void RunValidation(HWND window) {
    HWND list = GetDlgItem(window, kFindingList);
    SetWindowTextA(GetDlgItem(window, kExplanation), "");
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    FreeFindings();
    ModelValidationState& s = ModelValidation();
    int32_t count = 0;
    s.findings = RunModelChecks(s.options.data(), &count);
    // The count has to be stored before the loop, because FindingAt compares the position with the
    // state's count and not with the local one.
    s.count = count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0, elementId = 0;
        // Stopping at the first unreadable entry keeps list positions equal to block positions;
        // skipping it would shift the later ones.
        if (!FindingAt(i, &kind, &elementId)) break;
        const std::string text = ModelFindingText(kind);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (count > 0) SendMessageA(list, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the explanation for the preselected
    // finding is brought up directly.
    ShowSelectedFinding(window);
}

void AdjustSelectedFinding(HWND window) {
    const LRESULT selected = SendMessageA(GetDlgItem(window, kFindingList), LB_GETCURSEL, 0, 0);
    int32_t kind = 0, elementId = 0;
    // The kind is checked again here, so a command that arrives while another kind of finding is
    // selected changes nothing.
    if (selected < 0 || !FindingAt(static_cast<int32_t>(selected), &kind, &elementId) || kind != mc::kTaskDefinition) return;
    AdjustTaskDefinition(elementId);
    // The rerun frees the block the finding came from. The element id was copied out before, and
    // the list starts again at its first finding.
    RunValidation(window);
    SetDialogChanged(CurrentDiagramWindow());
}

LRESULT OnValidationCreate(HWND window) {
    ModelValidationState& s = ModelValidation();
    // Stored during WM_CREATE, so ModelValidationWindow already reports the window while the first
    // run is going on.
    s.window = window;
    // Every check is switched on again each time the window is created.
    s.options.fill('Y');
    HGDIOBJ font = GetStockObject(ANSI_VAR_FONT);
    for (const ValidationControl& c : kValidationControls) {
        HWND control = CreateWindowExA(0, c.className, c.text, WS_CHILD | c.style, c.x, c.y, c.width, c.height, window,
                                       static_cast<HMENU>(c.id), 0, nullptr);
        // A control that cannot be created ends the loop, but the window itself still opens
        // because OnValidationCreate returns 0.
        if (!control) break;
        SendMessageA(control, WM_SETFONT, static_cast<WPARAM>(font), 0);
    }
    RunValidation(window);
    return 0;
}

void OnValidationPaint(HWND window) {
    static constexpr int32_t kFramed[] = {kFindingList, kExplanation};
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    DrawDialogControlFrames(dc, window, kFramed, 0, 1, 1);
    EndPaint(window, &ps);
}

void OnValidationCommand(HWND window, int id, int notification) {
    switch (id) {
    case kFindingList:
        if (notification == LBN_SELCHANGE && ProcessWindowActive()) ShowSelectedFinding(window);
        break;
    case kRunButton:
        // Run also arrives from OpenModelValidationWindow. Without an active process window the
        // old findings stay as they are.
        if (ProcessWindowActive()) RunValidation(window);
        break;
    case kAdjustButton:
        if (ProcessWindowActive()) AdjustSelectedFinding(window);
        break;
    case kValidationCloseButton: DestroyWindow(window); break;
    default: break;
    }
}

}  // namespace

LRESULT ModelValidationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnValidationCreate(window);
    case WM_PAINT: OnValidationPaint(window); return 0;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_COMMAND: OnValidationCommand(window, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DESTROY: {
        // However the window ends, its block is released here; DestroyWindow from the Close button
        // and from CloseModelValidationWindow both pass this point.
        FreeFindings();
        ModelValidation().window = 0;
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND ModelValidationWindow() {
    const HWND window = ModelValidation().window;
    return window && IsWindow(window) ? window : 0;
}

void OpenModelValidationWindow() {
    if (HWND open = ModelValidationWindow()) {
        // The high word of wParam is 0, which equals BN_CLICKED, so this takes the same path as a
        // click on Run. SendMessageA returns only after the run is finished.
        SendMessageA(open, WM_COMMAND, kRunButton, 0);
        return;
    }
    ModelValidationState& s = ModelValidation();
    WNDCLASSA existing{};
    // The class is registered once. A brush given to SetModelValidationBackground after that no
    // longer reaches it, since the brush is read only at registration.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kValidationClassName, &existing)) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ModelValidationWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hIcon = LoadIconA(wc.hInstance, "ico");
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.hbrBackground = s.background ? s.background : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = kValidationClassName;
        RegisterClassA(&wc);
    }
    HWND frame = MainFrameWindow();
    const DWORD style = WS_POPUP | (frame ? WS_CHILD : 0) | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    // WM_CREATE is handled inside this call, so the controls exist and the first run is complete
    // when it returns.
    CreateWindowExA(0, kValidationClassName, kValidationCaption, style, 50, 50, 320, 260, frame, 0,
                    GetModuleHandleA(nullptr), nullptr);
}

void RefreshModelValidationWindow() {
    if (ModelValidationWindow()) OpenModelValidationWindow();
}

void CloseModelValidationWindow() {
    if (HWND open = ModelValidationWindow()) DestroyWindow(open);
}

void SetModelValidationBackground(HBRUSH brush) { ModelValidation().background = brush; }

void ResetModelValidationForTests() {
    CloseModelValidationWindow();
    ModelValidationState& s = ModelValidation();
    // Closing a window has already freed its block; this covers a block left in the state when
    // there was no window to close. The assignment then also resets the options and the background
    // brush.
    if (s.findings) GlobalFree(s.findings);
    s = ModelValidationState{};
}
