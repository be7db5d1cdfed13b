// The toolbox and the status box of a diagram window. The toolbox's buttons are created once for the
// diagram type of its process and laid out again by ShowToolboxButtons when the process kind, the
// options or the editing mode change; the status box paints its boxes from the active process's
// header, the grid cell under the mouse and the shown element's status fields.
#include "app/diagram/toolbox.h"

#include "app/base/code_page_support.h"
#include "app/base/frame_drawing.h"
#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/model/draw_options.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/diagram/mini_view.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include "app/store/record_walks.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace dopt = draw_options;

namespace {

// The block is an array of 4-byte slots: slot 0 holds 1 and slot n the window handle of button n.
// Thirty buttons need 124 of the 180 bytes.
constexpr int32_t kToolboxBlockBytes = 180;
constexpr int kToolButtonWidth = 26;
constexpr int kToolButtonHeight = 20;
constexpr UINT kToolboxToPointer = 1124;
constexpr UINT kToolboxClickButton = 1524;
constexpr UINT kZoomGrouping = 1925;
constexpr UINT kUndoInDiagram = 1324;
constexpr UINT kActivityGroupCommand = 3024;
constexpr UINT kMiniViewCommand = 1624;
constexpr UINT kToolboxMiniRanges = 1224;
constexpr UINT kToolboxDoubleClickCommand = 5511;
constexpr UINT kToolboxLogTaskAction = 2348;
constexpr int32_t kTaskActionEntry = 105;
constexpr int32_t kEmptyLogMessage = 307;
// Zooming out is refused below 76 and zooming in from 200 on. Both look at the step before the
// change, so a result may pass the limit once: 76 gives 69, and from there on zooming out is
// refused.
constexpr int32_t kZoomOutFloor = 76;
constexpr int32_t kZoomInCeiling = 200;
// The same number as kToolboxToPointer, without a clash, because the two are handled by different
// window procedures.
constexpr UINT kStatusShowElement = 1124;
constexpr UINT kStatusHint = 1724;
constexpr UINT kStatusGridCell = 2025;
constexpr int32_t kStatusTextLimit = 50;
constexpr int32_t kStatusZoomByte = 243;
constexpr int32_t kStatusKindByte = 240;
constexpr int32_t kStatusRowLimit = 71;

// Tool bytes of buttons 1..18 (-1: not a tool).
constexpr int32_t kButtonTool[kToolboxButtons + 1] = {-1, 0, 7, 1, 20, 21, 6, 4, 5, 8, 12, 11, 10, 13, 14, 16, -1,
                                                      17, 18, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Indexed by button number, with entry 0 unused. Button 7 has a different number in diagram type
// 3, which ToolboxHelpNumber handles before it reads this table.
constexpr int32_t kButtonHelp[kToolboxButtons + 1] = {0,  20, 21, 67, 819, 827, 68, 22, 69, 70, 75, 74, 73, 79, 34, 38,
                                                      39, 41, 42, 24, 23,  25,  26, 27, 28, 72, 817, 76, 77, 31, 32};
// Frame commands of buttons 23, 24 and 27 to 30.
int32_t FrameCommandOf(int32_t button) {
    // 0 stands for a button without a frame command, and RunToolboxButton then sends nothing.
    switch (button) {
    case 23: return 1309;
    case 24: return 1301;
    case 27: return 1330;
    case 28: return 1340;
    case 29: return 107;
    case 30: return 106;
    default: return 0;
    }
}

// Buttons the diagram type leaves out (creation) or skips (layout).
bool LeftOutByDiagramType(int32_t type, int32_t button) {
    auto in = [button](std::initializer_list<int32_t> list) { return std::find(list.begin(), list.end(), button) != list.end(); };
    switch (type) {
    case 2:
        return in({7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 25, 26, 27, 28});
    case 3: return in({14, 15, 17});
    case 4: return in({17});
    case 5: return in({3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 15, 16, 18});
    default: return false;
    }
}

// Applies only to process kinds 3 and 4. They share one list, and each hides a few more: kind 3
// also 5, 7, 9 and 10, kind 4 also 4 and 28. These buttons exist and are hidden, unlike those the
// diagram type leaves out.
bool HiddenByProcessKind(int32_t k, int32_t button) {
    auto in = [button](std::initializer_list<int32_t> list) { return std::find(list.begin(), list.end(), button) != list.end(); };
    if (k != 3 && k != 4) return false;
    if (in({3, 8, 11, 12, 13, 14, 15, 16, 17, 18, 26})) return true;
    return k == 3 ? in({5, 7, 9, 10}) : in({4, 28});
}

// Both layouts put extra room before these buttons: 10 pixels when docked, a new row 24 instead of
// 20 lower when floating.
bool StartsGroup(int32_t button) { return button == 17 || button == 21 || button == 24 || button == 26; }

// The handle lives in the toolbox's window long 0. It is 0 until WM_CREATE has stored it and again
// after WM_DESTROY.
HGLOBAL ToolboxBlock(HWND toolbox) { return static_cast<HGLOBAL>(static_cast<uint32_t>(GetWindowLongA(toolbox, 0))); }

// The check for a null handle matters: a button that was never created has handle 0 in its slot,
// so a null window would otherwise match the first missing button.
int32_t ButtonOfWindow(HWND toolbox, HWND button) {
    for (int32_t b = 1; b <= kToolboxButtons; ++b)
        if (button && ToolboxButtonWindow(toolbox, b) == button) return b;
    return 0;
}

int32_t ToolboxProcessId(HWND toolbox) {
    HWND view = GetParent(toolbox);
    return view ? GetWindowLongA(view, 0) : 0;
}

// The tool of the toolbox's own diagram, which need not be the current one: a toolbox repainted
// beside the active diagram window shows its own diagram's tool pressed.
uint8_t ToolOfToolbox(HWND toolbox) {
    const int32_t process = ToolboxProcessId(toolbox);
    if (process == 0 || process == CurrentProcessId()) return CurrentDiagram().tool;
    // Reads the tool straight from the other process's control block, so painting needs no change
    // of the current process. Without such a block the current diagram's tool is used.
    const ProcessControlBlock* block = ProcessBlockOf(process);
    return block ? block->diagram.tool : CurrentDiagram().tool;
}

// 1 is docked on top, 2 docked left and 3 floating. Without an element array it gives 0, for which
// ToolboxCreationLayout returns no places, so no buttons are made.
uint8_t ToolboxPlacementOfCurrent() {
    ElementArray array;
    return array.valid(0) ? array.at(0)[dopt::kToolboxPlacement] : 0;
}

void CreateToolboxButtons(HWND toolbox) {
    // The zero fill is relied on: the slots of buttons the diagram type leaves out stay 0, and
    // ToolboxButtonWindow reports them as missing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kToolboxBlockBytes);
    if (!block) return;
    SetWindowLongA(toolbox, 0, static_cast<LONG>(block));
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    if (!b) return;
    bytes::store_i32(b, 0, 1);
    const int32_t type = GetProcessDiagramType(ToolboxProcessId(toolbox));
    const int32_t placement = ToolboxPlacementOfCurrent();
    int32_t lastY = 0;
    for (const ToolboxButtonPlace& place : ToolboxCreationLayout(type, placement, &lastY)) {
        HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD | BS_OWNERDRAW, place.x, place.y, kToolButtonWidth,
                                      kToolButtonHeight, toolbox, static_cast<HMENU>(static_cast<uint32_t>(place.button)),
                                      GetModuleHandleA(nullptr), nullptr);
        bytes::store_u32(b, static_cast<size_t>(4 * place.button), static_cast<uint32_t>(button));
    }
    GlobalUnlock(block);
    // A floating toolbox is sized to its contents: 57 wide for two columns of 26, and as high as
    // the caption plus the last row's y plus the button height 20. Docked ones keep the size they
    // were created with.
    if (placement == 3) {
        RECT r{};
        GetWindowRect(toolbox, &r);
        SetWindowPos(toolbox, 0, 0, 0, 57, GetSystemMetrics(SM_CYCAPTION) + lastY + 20, SWP_NOMOVE | SWP_NOZORDER);
    }
    for (int32_t n = 1; n <= kToolboxButtons; ++n) {
        HWND button = ToolboxButtonWindow(toolbox, n);
        if (!button) continue;
        // Every created button is shown first and gets its hover tip; the rules below then hide
        // some. Tips therefore exist for hidden buttons too, and WM_DESTROY removes them all.
        ShowWindow(button, SW_SHOW);
        if (HWND frame = MainFrameWindow())
            SendMessageA(frame, frame_msg::AddHoverTip, button, ToolboxHelpNumber(n, type));
    }
    const int32_t mode = OrgValues().editingMode;
    auto show = [&](int32_t n, bool visible) {
        if (HWND w = ToolboxButtonWindow(toolbox, n)) ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
    };
    // These rules depend on diagram type and editing mode: 15 needs type 4, 17 type 5 and 26 mode
    // 7, while mode 4 drops 16. A button without a window is passed over.
    show(15, type == 4);
    if (mode == 4) show(16, false);
    if (type == 5) show(18, false);
    show(17, type == 5);
    show(26, mode == 7);
    SetWindowPos(toolbox, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// A null service means its button does nothing, or, for undo, that no refresh follows.
// RunToolboxButton tests each one before calling it.
struct ToolboxServiceHooks {
    OpenSubProcessService openSubProcess = nullptr;
    OpenElementFormService openElementForm = nullptr;
    RefreshElementsService refreshElements = nullptr;
};

ToolboxServiceHooks& ToolboxHooks() {
    // Created on first use, so a setter may run during the start-up of another source file without
    // depending on the order of initialisation.
    static ToolboxServiceHooks hooks;
    return hooks;
}

// Snapshot entry 105 of a task's action, recorded before the action changes anything.
void LogTaskAction(HWND toolbox) {
    // Nothing is logged while an undo (1) or a grouped zoom (2) is running, nor for an element
    // whose action is suppressed.
    if (DiagramEditor().suppressLogging != 0 || IsTaskActionSuppressed() == 1) return;
    uint8_t entry[kActionBytes] = {};
    bytes::store_i32(entry, 0, kTaskActionEntry);
    bytes::store_u32(entry, 4, static_cast<uint32_t>(GetParent(toolbox)));
    RecordProcessAction(CurrentProcessId(), entry);
}

// Invalidating the button makes it ask the toolbox to draw it through WM_DRAWITEM, where its
// pressed state is worked out anew. A button number of 0 is harmless, as no window is found for
// it.
void RepaintButton(HWND toolbox, int32_t button) {
    if (HWND w = ToolboxButtonWindow(toolbox, button)) InvalidateRect(w, nullptr, TRUE);
}

// The reverse of kButtonTool. Only buttons 1 to 18 can carry a tool, and a tool without a button
// gives 0.
int32_t ButtonOfTool(int32_t tool) {
    for (int32_t b = 1; b <= 18; ++b)
        if (kButtonTool[b] == tool) return b;
    return 0;
}

// Layout of the entry: the action type at offset 0, the opposite zoom button at 4 and the toolbox
// at 12. All other bytes stay zero.
void LogToolboxAction(int32_t type, HWND otherButton, HWND toolbox) {
    uint8_t entry[kActionBytes] = {};
    bytes::store_i32(entry, 0, type);
    bytes::store_u32(entry, 4, static_cast<uint32_t>(otherButton));
    bytes::store_u32(entry, 12, static_cast<uint32_t>(toolbox));
    RecordProcessAction(CurrentProcessId(), entry);
}

void ZoomButton(HWND toolbox, bool in) {
    HWND view = GetParent(toolbox);
    HWND pressed = ToolboxButtonWindow(toolbox, in ? 20 : 19);
    const int32_t step = CurrentGridStepOfArray();
    // At the limit the pressed button is disabled and nothing else happens: no log entry, no
    // repaint, and the diagram is not marked as changed.
    if (in ? step >= kZoomInCeiling : step < kZoomOutFloor) {
        if (pressed) EnableWindow(pressed, FALSE);
        return;
    }
    // A reference, so the tests further down see the live value. If an undo has set it to 1, the
    // grouping is not started and the step is not logged.
    int32_t& suppress = DiagramEditor().suppressLogging;
    if (suppress == 0) {
        suppress = 2;
        SendMessageA(view, kZoomGrouping, 2, 0);
    }
    // The order counts: the new grid step must be in place before the scroll ranges are computed,
    // and both before the immediate repaint.
    ZoomDiagram(in ? 1 : 0);
    SetDiagramScrollRanges(view);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    HWND other = ToolboxButtonWindow(toolbox, in ? 19 : 20);
    // After a successful step the opposite button may have left its limit, so it is enabled again
    // without checking the new step.
    if (other) EnableWindow(other, TRUE);
    if (HWND mini = MiniViewWindow()) {
        SendMessageA(mini, kToolboxMiniRanges, 0, 0);
        InvalidateRect(mini, nullptr, TRUE);
    }
    // The grouping opened above is closed first, which brings the value back to 0, so that the
    // whole step is then logged as a single entry.
    if (suppress == 2) {
        suppress = 0;
        SendMessageA(view, kZoomGrouping, 0, 0);
    }
    if (suppress == 0) {
        LogToolboxAction(in ? 3 : 2, other, toolbox);
        SetDialogChanged(view);
    }
}

void RunToolboxButton(HWND toolbox, int32_t button) {
    HWND view = GetParent(toolbox);
    // Buttons with a tool only switch the tool and run no command. Button 16 lies in this range
    // but has -1 in the table, so it falls through to its own branch.
    if (button >= 1 && button <= 18 && kButtonTool[button] >= 0) {
        uint8_t& tool = CurrentDiagram().tool;
        // The old tool is kept because its button has to be repainted as released. Choosing the
        // same tool again repaints nothing here.
        const int32_t old = tool;
        tool = static_cast<uint8_t>(kButtonTool[button]);
        if (old != tool) {
            RepaintButton(toolbox, ButtonOfTool(old));
            RepaintButton(toolbox, button);
        }
    } else if (button == 16) {
        SendMessageA(view, kActivityGroupCommand, 0, 0);
    } else if (button == 19 || button == 20) {
        ZoomButton(toolbox, button == 20);
    } else if (button == 21) {
        // With an empty log the message is shown instead, and neither the diagram nor the element
        // records are touched.
        if (CountProcessActions(CurrentProcessId()) < 1) {
            ShowCatalogError(view, kEmptyLogMessage, 0);
        } else {
            // Keeps the changes made by the undo itself from being logged as new actions. The
            // value is back at 0 before the refresh runs.
            DiagramEditor().suppressLogging = 1;
            SendMessageA(view, kUndoInDiagram, 0, 0);
            DiagramEditor().suppressLogging = 0;
            if (ToolboxHooks().refreshElements) ToolboxHooks().refreshElements(0);
        }
    } else if (button == 22) {
        SendMessageA(view, kMiniViewCommand, 0, 0);
    } else if (button == 25) {
        if (ToolboxHooks().openSubProcess) ToolboxHooks().openSubProcess();
    } else if (button == 26) {
        if (ToolboxHooks().openElementForm) ToolboxHooks().openElementForm(view);
    } else if (const int32_t command = FrameCommandOf(button); command != 0) {
        if (HWND frame = MainFrameWindow()) SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(command), 0);
    }
    // Clicking a button takes the keyboard focus. It goes back to the diagram after every button,
    // so that keys reach the diagram again.
    if (view) SetFocus(view);
}

void DrawToolboxItem(HWND toolbox, const DRAWITEMSTRUCT& item) {
    const int32_t button = ButtonOfWindow(toolbox, item.hwndItem);
    if (button == 0) return;
    // Compares with the tool of the toolbox's own diagram; buttons without a tool are never shown
    // as chosen.
    const bool current = kButtonTool[button] >= 0 && ToolOfToolbox(toolbox) == kButtonTool[button];
    HBITMAP plain = ToolboxButtonBitmap(button, current);
    HBITMAP bitmap = 0;
    // A full draw shows the chosen tool pressed. A change of selection shows the button pressed
    // while it is held and the plain picture on release. A mere change of focus matches neither
    // and draws nothing.
    if (item.itemAction & ODA_DRAWENTIRE)
        bitmap = plain;
    else if (item.itemAction & ODA_SELECT)
        bitmap = (item.itemState & ODS_SELECTED) ? ToolboxButtonBitmap(button, true) : plain;
    if (!bitmap) return;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC memory = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(item.hDC, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The picture is shared between draws, so it must be out of this context before the context is
    // deleted; otherwise the next draw could not select it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PaintToolboxSeparator(HWND toolbox) {
    PAINTSTRUCT ps{};
    // Needed even when no line is drawn: until BeginPaint validates the window, WM_PAINT would
    // keep coming.
    HDC dc = BeginPaint(toolbox, &ps);
    RECT client{};
    GetClientRect(toolbox, &client);
    const uint8_t placement = ToolboxPlacementOfCurrent();
    // The line stands on the side facing the diagram: the bottom edge when docked on top, the
    // right edge when docked left. The client rectangle excludes its right and bottom coordinates,
    // hence the minus 1.
    if (placement == 1) {
        MoveToEx(dc, 0, client.bottom - 1, nullptr);
        LineTo(dc, client.right, client.bottom - 1);
    } else if (placement == 2) {
        MoveToEx(dc, client.right - 1, 0, nullptr);
        LineTo(dc, client.right - 1, client.bottom);
    }
    EndPaint(toolbox, &ps);
}

// ---- Status box ----

struct StatusBoxValues {
    std::string hint;
    // -1 in both means that no cell is shown; a single coordinate of 0 or more is enough for the
    // position text.
    int32_t cellX = -1, cellY = -1;
};

// One set of values for all status boxes, so hint and cell are shared between them, while process,
// element index and hint kind are kept in each window.
StatusBoxValues& StatusValues() {
    static StatusBoxValues values;
    return values;
}

std::string ShortenedStatusText(const char* text) {
    std::string s = text ? text : "";
    // Sixty characters become the first 50 plus three dots. The right-to-left mark is added after
    // the cut, so shortening never removes it, and a null text counts as empty.
    if (static_cast<int32_t>(s.size()) >= kStatusTextLimit) s = s.substr(0, kStatusTextLimit) + "...";
    if (IsRightToLeftSystem()) s += kRightToLeftMark;
    return s;
}

// The design row at the cell's middle height: its design-type label and owner joined by "=", with
// trailing blanks removed within 71 characters; empty when no row lies there.
std::string DesignRowText(int32_t cellY) {
    const int32_t step = CurrentGridStepOfArray();
    // With a grid step of 20, cell 3 spans 60 to 79 and its middle is 60 + 10 = 70.
    const int32_t y = step * cellY + step / 2;
    char label[301] = "", owner[301] = "";
    GetDesignElementLabel(y, 0, label);
    GetDesignElementLabel(y, 1, owner);
    if (label[0] == '\0' && owner[0] == '\0') return {};
    std::string text = std::string(label) + "=" + owner;
    // Cut before the blanks are trimmed, so blanks that the cut leaves at the end go too. If only
    // one of the two parts is present, the "=" still shows.
    if (static_cast<int32_t>(text.size()) > kStatusRowLimit) text.resize(static_cast<size_t>(kStatusRowLimit));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void DrawStatusBoxes(HWND box, HDC dc) {
    RECT client{};
    GetClientRect(box, &client);
    SetBkColor(dc, RGB(192, 192, 192));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Painting takes its texts from the same function the tests call, so what is painted and what
    // is tested cannot drift apart.
    const std::vector<std::string> texts = StatusBoxTexts(box);
    const int32_t hintKind = GetWindowLongA(box, 8);
    int left = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        SIZE extent{};
        GetTextExtentPoint32A(dc, texts[i].c_str(), static_cast<int>(texts[i].size()), &extent);
        // Each box leaves 10 pixels on both sides of its text, and the next starts one pixel after
        // it: a text 60 wide gets a box from 0 to 80, the next one begins at 81.
        RECT frame{left, 0, left + extent.cx + 20, client.bottom};
        // Hint kind 9 stretches the hint's box to the right edge. This relies on StatusBoxTexts
        // always adding the hint last.
        if (hintKind == 9 && i + 1 == texts.size() && !StatusValues().hint.empty()) frame.right = client.right;
        DrawRaisedFrame(dc, &frame);
        TextOutA(dc, left + 10, (client.bottom - extent.cy) / 2, texts[i].c_str(), static_cast<int>(texts[i].size()));
        left += extent.cx + 21;
    }
    RECT rest{left, 0, client.right, client.bottom};
    if (rest.left < rest.right) DrawRaisedFrame(dc, &rest);
    // The device context must not keep a font chosen here once painting ends.
    SelectObject(dc, oldFont);
}

}  // namespace

// Reads the step from element 0. The value 0 for a missing array lies below the zoom-out floor, so
// zooming out is refused then.
int32_t CurrentGridStepOfArray() {
    ElementArray array;
    return array.valid(0) ? ElementInt(array.at(0), diagram_element::kGridStep) : 0;
}

std::vector<ToolboxButtonPlace> ToolboxCreationLayout(int32_t diagramType, int32_t placement, int32_t* lastY) {
    std::vector<ToolboxButtonPlace> places;
    if (placement == 1 || placement == 2) {
        const int32_t step = placement == 1 ? 26 : 20;
        int32_t p = 2;
        for (int32_t b = 1; b <= kToolboxButtons; ++b) {
            // The gap is added before the left-out test, so a group whose first button is missing
            // still stands apart from the one before it.
            if (StartsGroup(b)) p += 10;
            if (LeftOutByDiagramType(diagramType, b)) continue;
            places.push_back(placement == 1 ? ToolboxButtonPlace{b, p, 1} : ToolboxButtonPlace{b, 1, p});
            p += step;
        }
    } else if (placement == 3) {
        int32_t x = 2, y = 4;
        for (int32_t b = 1; b <= kToolboxButtons; ++b) {
            // Here the left-out test comes first: a missing group starter opens no new row, and
            // the next button simply continues the two columns.
            if (LeftOutByDiagramType(diagramType, b)) continue;
            // The first button keeps the start at (2, 4). Later ones alternate between x 2 and x
            // 26, each return to 2 going down by 20, or by 24 where a group starts.
            if (!places.empty()) {
                if (StartsGroup(b)) {
                    x = 2;
                    y += 24;
                } else if (x == 2) {
                    x = 26;
                } else {
                    x = 2;
                    y += 20;
                }
            }
            places.push_back({b, x, y});
        }
        // Only the floating layout reports its last row, for the window height; callers that do
        // not need it may pass null.
        if (lastY) *lastY = y;
    }
    return places;
}

// The arguments are, in order, process kind, diagram type, placement and editing mode. It only
// computes: entry b - 1 of the result tells what to do with button b, and ShowToolboxButtons moves
// the windows.
std::vector<ToolboxButtonLayout> LayOutToolboxButtons(int32_t k, int32_t t, int32_t p, int32_t m) {
    std::vector<ToolboxButtonLayout> out(kToolboxButtons);
    int32_t counter = 2;
    // In process kind 2 a floating toolbox starts in the right column, so the first button stands
    // at (26, 4) and the second already opens the row at (2, 24).
    int32_t x = k == 2 ? 26 : 2, y = 4;
    bool first = true;
    for (int32_t b = 1; b <= kToolboxButtons; ++b) {
        ToolboxButtonLayout& l = out[static_cast<size_t>(b - 1)];
        const bool skipped = LeftOutByDiagramType(t, b);
        // Outside editing mode 6 a docked toolbox closes up over buttons 4 and 5. A floating one
        // still gives them places here, and ShowToolboxButtons hides them afterwards.
        const bool hidden = HiddenByProcessKind(k, b) || (m != 6 && (p == 1 || p == 2) && (b == 4 || b == 5));
        if (p == 1 || p == 2) {
            // A group starter that the diagram type skips still leaves its gap of 10, but one
            // hidden by a rule does not, so hidden groups leave no double gaps.
            if (StartsGroup(b) && (skipped || !hidden)) counter += 10;
            if (skipped) {
                l.action = ToolboxButtonAction::Skip;
                continue;
            }
            if (hidden) {
                l.action = ToolboxButtonAction::Hide;
                continue;
            }
            l = {ToolboxButtonAction::Show, p == 1 ? counter : 1, p == 1 ? 1 : counter};
            counter += p == 1 ? 26 : 20;
        } else {
            if (skipped) {
                l.action = ToolboxButtonAction::Skip;
                continue;
            }
            if (hidden) {
                l.action = ToolboxButtonAction::Hide;
                continue;
            }
            if (!first) {
                // Hidden and skipped buttons never get this far, so they neither take a place nor
                // open a row.
                if (StartsGroup(b)) {
                    x = 2;
                    y += 24;
                } else if (x == 26) {
                    x = 2;
                    y += 20;
                } else {
                    x = 26;
                }
            }
            first = false;
            l = {ToolboxButtonAction::Show, x, y};
        }
    }
    return out;
}

// Gives 0 for a number out of range, for a button that was never created and for a toolbox without
// its block, so callers need only test the result.
HWND ToolboxButtonWindow(HWND toolbox, int32_t button) {
    if (!toolbox || button < 1 || button > kToolboxButtons) return 0;
    HGLOBAL block = ToolboxBlock(toolbox);
    if (!block) return 0;
    const auto* b = static_cast<const uint8_t*>(GlobalLock(block));
    if (!b) return 0;
    const HWND w = static_cast<HWND>(bytes::load_u32(b, static_cast<size_t>(4 * button)));
    GlobalUnlock(block);
    return w;
}

int32_t ToolboxHelpNumber(int32_t button, int32_t diagramType) {
    if (button < 1 || button > kToolboxButtons) return 0;
    if (button == 7 && diagramType == 3) return 71;
    return kButtonHelp[button];
}

// Pages that change a process's kind lay the toolbox out again through the diagram's model.
[[maybe_unused]] const bool kToolboxShowerInstalled = (SetToolboxButtonsShower(ShowToolboxButtons), true);

void ShowToolboxButtons(uint8_t processKind) {
    // Stored before the early return, so the kind is kept even when no toolbox window is open.
    DiagramEditor().toolboxDiagramKind = processKind;
    HWND toolbox = CurrentDiagram().toolboxWindow;
    if (!toolbox || !IsWindow(toolbox)) return;
    const int32_t k = processKind;
    const int32_t t = GetProcessDiagramType(ToolboxProcessId(toolbox));
    const int32_t p = ToolboxPlacementOfCurrent();
    const int32_t m = OrgValues().editingMode;
    const std::vector<ToolboxButtonLayout> layout = LayOutToolboxButtons(k, t, p, m);
    for (int32_t b = 1; b <= kToolboxButtons; ++b) {
        HWND w = ToolboxButtonWindow(toolbox, b);
        if (!w) continue;
        // Skip has no branch below: such a button was never given a window by this diagram type.
        const ToolboxButtonLayout& l = layout[static_cast<size_t>(b - 1)];
        if (l.action == ToolboxButtonAction::Hide) ShowWindow(w, SW_HIDE);
        if (l.action == ToolboxButtonAction::Show) {
            SetWindowPos(w, 0, l.x, l.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ShowWindow(w, SW_SHOW);
        }
    }
    auto show = [&](int32_t n, bool visible) {
        if (HWND w = ToolboxButtonWindow(toolbox, n)) ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
    };
    // Applies to all process kinds, and is what hides 4 and 5 in a floating toolbox, where the
    // layout counted them as shown.
    if (m != 6) {
        show(4, false);
        show(5, false);
    }
    // These rules run after the layout and override it. In diagram type 1, for example, the layout
    // gives 15 a place and it is hidden here, so its place stays empty. Kinds 3 and 4 need none of
    // this for 15 to 18 and 26, which their own list hides.
    if (k != 3 && k != 4) {
        show(15, t == 4);
        show(16, m != 4);
        show(18, t != 5);
        show(17, t == 5);
        show(26, m == 7);
        show(4, m == 6);
        show(5, m == 6);
    }
}

LRESULT ToolboxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        CreateToolboxButtons(window);
        return 0;
    case WM_COMMAND: {
        // A plain click has notification code 0; all other notifications from the buttons are
        // ignored.
        if (HIWORD(wParam) != 0) return 0;
        // The window handle is tried first and the control id second, so message 1524 also works
        // for a button that has no window in this diagram type.
        int32_t button = ButtonOfWindow(window, static_cast<HWND>(lParam));
        if (button == 0) button = LOWORD(wParam);
        RunToolboxButton(window, button);
        return 0;
    }
    case kToolboxToPointer: {
        const int32_t old = CurrentDiagram().tool;
        CurrentDiagram().tool = 0;
        RepaintButton(window, ButtonOfTool(old));
        RepaintButton(window, 1);
        return 0;
    }
    case kToolboxClickButton:
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(wParam), 0),
                     static_cast<LPARAM>(ToolboxButtonWindow(window, static_cast<int32_t>(wParam))));
        return 0;
    case WM_LBUTTONDBLCLK:
        if (HWND frame = MainFrameWindow()) SendMessageA(frame, WM_COMMAND, kToolboxDoubleClickCommand, 0);
        return 0;
    case kToolboxLogTaskAction:
        LogTaskAction(window);
        return 0;
    case WM_PAINT:
        PaintToolboxSeparator(window);
        return 0;
    // The default handling still runs, since for WM_WINDOWPOSCHANGED it is what sends the size and
    // move messages.
    case WM_MOVE:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        DefWindowProcA(window, message, wParam, lParam);
        return 0;
    case WM_DRAWITEM:
        if (lParam) DrawToolboxItem(window, *reinterpret_cast<const DRAWITEMSTRUCT*>(static_cast<uintptr_t>(lParam)));
        return TRUE;
    case WM_DESTROY: {
        HWND frame = MainFrameWindow();
        // The tips go before the block is freed, because the handles are read from it. The child
        // buttons still exist at this point, as a parent receives WM_DESTROY before its children.
        for (int32_t b = 1; b <= kToolboxButtons; ++b)
            if (HWND w = ToolboxButtonWindow(window, b); w && frame) SendMessageA(frame, frame_msg::RemoveHoverTip, w, 0);
        if (HGLOBAL block = ToolboxBlock(window)) GlobalFree(block);
        SetWindowLongA(window, 0, 0);
        // Cleared only if it names this window, so closing one diagram's toolbox does not make
        // another diagram forget its own.
        if (CurrentDiagram().toolboxWindow == window) CurrentDiagram().toolboxWindow = 0;
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

int32_t IsTaskActionSuppressed() {
    int32_t objectId = 0, kind = 0;
    GetSelectedElementRef(&objectId, &kind);
    // Only element kinds 1 and 2 count as tasks; with nothing selected or another kind the action
    // is suppressed.
    if (kind != 1 && kind != 2) return 1;
    const auto current = static_cast<uint32_t>(SetCurrentElementObjectId(0));
    const int32_t key = static_cast<int32_t>(current & 0xFFFF);
    if (key == 0) return 1;
    // Below the top level the key alone is not enough: at depth 2, reference 5 is suppressed,
    // while 0x10005, key 5 with second key 1, goes on to the record.
    if ((current >> 16) == 0 && CurrentDiagram().level.levelDepth != 1) return 1;
    std::vector<uint8_t> record;
    // A missing or too short element record does not suppress the action; only an existing record
    // with its flag set does.
    if (FindFirstRecord(records::element_record::table.number, records::element_record::key_index, &key, record) != 0 ||
        record.size() < records::element_record::size.bytes)
        return 0;
    return records::RecordView(record.data(), records::element_record::size).get(records::element_record::action_blocked) != 0
               ? 1
               : 0;
}

// Like the two setters below, it hands back the former service so that the caller can restore it;
// passing null switches the button's action off.
OpenSubProcessService SetOpenSubProcessService(OpenSubProcessService service) {
    return std::exchange(ToolboxHooks().openSubProcess, service);
}

OpenElementFormService SetOpenElementFormService(OpenElementFormService service) {
    return std::exchange(ToolboxHooks().openElementForm, service);
}

RefreshElementsService SetRefreshElementsService(RefreshElementsService service) {
    return std::exchange(ToolboxHooks().refreshElements, service);
}

std::vector<std::string> StatusBoxTexts(HWND box) {
    std::vector<std::string> texts;
    const int32_t processId = GetWindowLongA(box, 0);
    const int32_t previous = CurrentProcessId();
    // The helpers below work on the current process, so the box's own one is selected for the
    // duration. Any new early return must come after the switch back at the end, or the wrong
    // process would stay current.
    if (processId != 0 && processId != previous) SelectCurrentProcess(processId);
    uint8_t header[kProcessHeaderSize] = {};
    const bool haveHeader = ReadProcessHeader(CurrentProcessId(), header) == 0;
    const auto zoom = static_cast<int8_t>(header[kStatusZoomByte]);
    // The zoom byte is signed; values outside 1 to 12, including negative ones after zooming out,
    // show no scale.
    if (haveHeader && zoom >= 1 && zoom <= 12) texts.push_back("Scale = " + std::to_string(zoom));
    const StatusBoxValues& v = StatusValues();
    if (v.cellX >= 0 || v.cellY >= 0)
        texts.push_back("Position = " + std::to_string(v.cellX) + "," + std::to_string(v.cellY));
    const int32_t index = GetWindowLongA(box, 4);
    // Only processes of the design-flow kind show a row here, and it is looked up by the mouse
    // cell, not by the element index.
    if (haveHeader && header[kStatusKindByte] == kDesignFlowKind && index >= diagram_element::kFirstElement) {
        const std::string row = DesignRowText(v.cellY);
        if (!row.empty()) texts.push_back(row);
    }
    {
        // Lives in a block of its own, so that the array is released before the former process is
        // selected again below.
        ElementArray array;
        // Indexes up to lastConnector are not ordinary elements, and an element without an object
        // id has no fields to show. Connectors are handled in the other branch.
        if (array.isElement(index) && index > array.lastConnector() && ElementObjectId(array.at(index)) != 0) {
            const uint8_t* e = array.at(index);
            const uint8_t kind = e[diagram_element::kKind];
            const int32_t group = dopt::GroupOfKind(kind);
            if (group >= 0 && kind != 2 && kind != 3 && kind != 7 && kind != 9 && kind != 19) {
                // The call gets a copy, so nothing it does to these bytes can reach the stored
                // element.
                std::vector<uint8_t> element(e, e + diagram_element::kBytes);
                const uint8_t* g = array.at(0) + dopt::GroupOffset(group);
                // The fields show in the order of their offsets 53, 61, 57, 65.
                for (int32_t offset : {53, 61, 57, 65}) {
                    // The code says which field to show. A field that yields no text is left out,
                    // so no empty box is painted for it.
                    const int32_t code = bytes::load_i32(g, static_cast<size_t>(offset));
                    char text[301] = "";
                    GetStatusFieldText(element.data(), code, index, text);
                    if (text[0] != '\0') texts.push_back(ShortenedStatusText(text));
                }
            }
        } else if (array.isElement(index) && index >= 36 && array.at(index)[diagram_element::kKind] == diagram_element::kConnectorKind &&
                   ElementObjectId(array.at(index)) != 0) {
            const int32_t link = ElementObjectId(array.at(index));
            texts.push_back(GetConnectorLabelText(link));
        }
    }
    if (GetWindowLongA(box, 8) != 0 && !v.hint.empty()) texts.push_back(v.hint);
    if (processId != 0 && previous != 0 && previous != processId) SelectCurrentProcess(previous);
    return texts;
}

LRESULT StatusBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kStatusShowElement:
        // lParam points to the index, which is copied at once. With a null pointer the former
        // element stays shown.
        if (lParam) SetWindowLongA(window, 4, *reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(lParam)));
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case kStatusHint:
        SetWindowLongA(window, 8, static_cast<LONG>(wParam));
        // The text is copied, so the sender's buffer need not outlive the message; a null pointer
        // clears the hint.
        StatusValues().hint = lParam ? reinterpret_cast<const char*>(static_cast<uintptr_t>(lParam)) : "";
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case kStatusGridCell:
        // The signed conversion is what lets 0xFFFF arrive as -1, the sign for no cell.
        StatusValues().cellX = static_cast<int16_t>(LOWORD(lParam));
        StatusValues().cellY = static_cast<int16_t>(HIWORD(lParam));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_CREATE:
    case WM_MOVE:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        if (message == WM_CREATE) {
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            // A new box shows no position until a press in its own window: the last one may have
            // been made in another window, or before the process was closed.
            StatusValues().cellX = StatusValues().cellY = -1;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        DrawStatusBoxes(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
