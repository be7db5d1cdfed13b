// The help bar ("HELPBAR") and the hover-tip box ("SmallBoxClass"). The bar paints its text on
// light grey in a raised frame and falls back to the editing mode's name after each repaint, so a
// help text stays only until the next one; the box shows up to 28 characters on pale yellow, 3
// pixels below the window it explains, once its 750 ms timer fires. Texts by number are catalogue
// records of table 52 that carry a message (flag 1).
#include "app/base/help_bar.h"

#include "app/base/frame_drawing.h"
#include "app/base/frame_messages.h"
#include "app/base/org_values.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/system_records.h"

#include <algorithm>

namespace {

namespace message = records::message_table;

constexpr int kBarCreateHeight = 24;
constexpr int kBarShownHeight = 28;
constexpr int kTextIndent = 5;
constexpr int32_t kLowIdLimit = 80;   // help ids below this are raised by 500
constexpr int32_t kLowIdRaise = 500;
constexpr UINT kModeNameBase = 1560;
constexpr UINT kLineOfVisibilityName = 11563;
constexpr int32_t kLineOfVisibilityMode = 3;
constexpr COLORREF kBarColour = RGB(192, 192, 192);
constexpr COLORREF kBoxColour = RGB(255, 255, 128);
constexpr char kCreateFailed[] = "can not create help bar";
constexpr int32_t kSeparatorHelpId = -2;

struct HelpBarState {
    HWND frame = 0;
    HWND bar = 0;
    HWND box = 0;
    std::string text;
    int32_t lastId = 0;
    std::string boxText;
    int32_t lastMenuId = 0;
    bool tipPending = false;
    int32_t timerEvents = 0;
    HWND tipWindow = 0;  // the window whose tip is up or waiting
    HoverTipLeftHandler tipLeft = nullptr;
};

HelpBarState& HelpBarInstance() {
    static HelpBarState state;
    return state;
}

const win32::ResetRegistration kResetHelpBar([] { HelpBarInstance() = HelpBarState{}; });

int32_t RaisedId(int32_t id) { return id > 0 && id < kLowIdLimit ? id + kLowIdRaise : id; }

// The text at `offset` of the first catalogue record of the number whose kind is `kind`; empty when
// none.
std::string CatalogueKindText(int32_t number, uint8_t kind, size_t offset, size_t width) {
    std::string text;
    int32_t lock = LockRepoTable(message::table.number, 0);
    RepoReply reply = RunRepoRequest(repo_op::FindAll, message::table.number, 0, 0, &number);
    if (reply.status == repo_status::Ok && reply.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            const size_t size = message::size.bytes;
            const size_t count = std::min(static_cast<size_t>(reply.count), GlobalSize(reply.block) / size);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* record = p + i * size;
                if (record[message::kind.offset] != kind) continue;
                text = bytes::load_text(record, offset, width);
                break;
            }
            GlobalUnlock(reply.block);
        }
        GlobalFree(reply.block);
    }
    if (lock != repo_lock::Failed) ReleaseRepoTable(lock, message::table.number, 0);
    return text;
}

std::string CatalogueMessageText(int32_t number) {
    return CatalogueKindText(number, message::message_kind, message::text.offset, message::text.width);
}

std::string CurrentModeName() { return EditingModeName(OrgValues().editingMode); }

std::string MenuHelpText(int32_t number) {
    return CatalogueKindText(number, message::menu_help_kind, message::menu_help_text.offset,
                             message::menu_help_text.width);
}

// Commands that share one help text are looked up by the first of their range.
int32_t FoldedMenuHelpId(int32_t id) {
    if ((id >= 4000 && id <= 4059) || (id >= 6000 && id <= 6004)) return 4001;
    if (id >= 21001 && id <= 23999) return 23001;
    if (id >= 24001 && id <= 24999) return 24001;
    if (id >= 25000 && id <= 25999) return 25001;
    if (id == 0) return kSeparatorHelpId;
    return id;
}

// The help id of a popup menu by its place in the frame's main menu; -1 when it is not there.
int32_t PopupMenuHelpId(HMENU popup) {
    HMENU main = GetMenu(GetParent(HelpBarInstance().bar));
    if (!popup || !main) return -1;
    const int top = GetMenuItemCount(main);
    for (int i = 0; i < top; ++i)
        if (GetSubMenu(main, i) == popup) return i;
    for (int i = 0; i < top; ++i) {
        HMENU second = GetSubMenu(main, i);
        for (int j = 0; second && j < GetMenuItemCount(second); ++j)
            if (GetSubMenu(second, j) == popup) return 3000 + 100 * i + j;
    }
    for (int i = 0; i < top; ++i) {
        HMENU second = GetSubMenu(main, i);
        for (int j = 0; second && j < GetMenuItemCount(second); ++j) {
            HMENU third = GetSubMenu(second, j);
            for (int k = 0; third && k < GetMenuItemCount(third); ++k)
                if (GetSubMenu(third, k) == popup) return 10000 + 1000 * i + 100 * j + k;
        }
    }
    return -1;
}

std::string GetPopupMenuHelpText(HMENU popup) {
    const int32_t id = PopupMenuHelpId(popup);
    return id < 0 ? std::string() : MenuHelpText(id);
}

void PaintBar(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT area;
    GetClientRect(hwnd, &area);
    HBRUSH brush = CreateSolidBrush(kBarColour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    DrawRaisedFrame(dc, &area);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT textArea = area;
    textArea.left += kTextIndent;
    const std::string& text = HelpBarInstance().text;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    // A help text lasts until the next repaint.
    HelpBarInstance().text = CurrentModeName();
}

// Texts by number come and go with dialogs, and a dialog may follow another, or a file dialog of
// the toolkit run, without a message loop between them that would paint: the bar paints the text
// at once, so that it shows with its dialog and is gone when the dialog is.
void RepaintNow(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

void PaintBox(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT area;
    GetClientRect(hwnd, &area);
    RECT fill = area;
    InflateRect(&fill, 1, 1);
    HBRUSH brush = CreateSolidBrush(kBoxColour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, fill.left, fill.top, fill.right, fill.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT textArea = area;
    textArea.left += 2;
    const std::string& text = HelpBarInstance().boxText;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// The box takes the text of the id and moves to the position, sized to the text.
void PlaceBox(HWND hwnd, int32_t id, LPARAM position) {
    std::string text = CatalogueMessageText(id);
    if (text.size() > static_cast<size_t>(kHoverTipMaxChars)) text.resize(kHoverTipMaxChars);
    if (text.empty()) text = "   ";
    HelpBarInstance().boxText = text;
    SIZE extent;
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    MoveWindow(hwnd, GET_X_LPARAM(position), GET_Y_LPARAM(position), extent.cx + 10, extent.cy + 6, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Whether the pointer rests over the window of the tip.
bool PointerOverTipWindow() {
    const HWND window = HelpBarInstance().tipWindow;
    if (window == 0 || !IsWindow(window) || !IsWindowVisible(window)) return false;
    POINT p{};
    RECT r{};
    return GetCursorPos(&p) && GetWindowRect(window, &r) && PtInRect(&r, p);
}

// The pointer went elsewhere without a word to the frame: the tip goes, and the frame forgets it.
void TakeTipAway(HWND box) {
    HelpBarState& s = HelpBarInstance();
    KillTimer(box, kHoverTipTimer);
    KillTimer(box, kHoverTipWatchTimer);
    ShowWindow(box, SW_HIDE);
    s.tipPending = false;
    s.tipWindow = 0;
    if (s.tipLeft) s.tipLeft();
}

void TipTimer(HWND hwnd, UINT, UINT_PTR, DWORD) {
    ++HelpBarInstance().timerEvents;
    ShowWindow(hwnd, SW_SHOWNA);
}

void WatchTimer(HWND hwnd) {
    if (!PointerOverTipWindow()) TakeTipAway(hwnd);
}

// The bar at the bottom of the frame's client area and the hidden box; false (after saying so)
// when the bar cannot be made.
bool MakeHelpBar(HWND frame) {
    HelpBarState& s = HelpBarInstance();
    HINSTANCE instance = GetModuleHandle(nullptr);
    RECT client;
    GetClientRect(frame, &client);
    s.text = CurrentModeName();
    s.bar = CreateWindow(kHelpBarClassName, kHelpBarClassName, WS_CHILD | WS_BORDER, 0,
                         client.bottom - kBarCreateHeight, client.right, kBarCreateHeight, frame, 0, instance, nullptr);
    if (!s.bar) {
        MessageBox(0, kCreateFailed, "", MB_SYSTEMMODAL | MB_ICONQUESTION);
        return false;
    }
    SetWindowPos(s.bar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    MoveWindow(s.bar, 0, client.bottom - kBarShownHeight, client.right, kBarShownHeight, TRUE);
    ShowWindow(s.bar, SW_SHOW);
    UpdateWindow(s.bar);
    s.box = CreateWindow(kHoverTipClassName, "", WS_CHILD | WS_BORDER, 0, 0, 0, 0, frame, 0, instance, nullptr);
    return true;
}

}  // namespace

std::string EditingModeName(int32_t mode) {
    UINT id = mode == kLineOfVisibilityMode ? kLineOfVisibilityName : kModeNameBase + static_cast<UINT>(mode);
    char buffer[128] = {};
    LoadString(GetModuleHandle(nullptr), id, buffer, sizeof buffer);
    return buffer;
}

std::string HelpBarText() { return HelpBarInstance().text; }

int32_t HelpBarTextId() { return HelpBarInstance().lastId; }

std::string GetMenuItemHelpText(int32_t id) { return MenuHelpText(FoldedMenuHelpId(id)); }

void ToggleHelpBar() {
    HelpBarState& s = HelpBarInstance();
    HWND frame = s.frame;
    if (!frame || !IsWindow(frame)) return;
    if (!OrgValues().helpBar) {
        if (HWND bar = HelpBarWindow()) DestroyWindow(bar);
        s.bar = 0;
        s.box = 0;
    } else if (!HelpBarWindow()) {
        MakeHelpBar(frame);
    }
    SendMessage(frame, frame_msg::LayoutChildren, 0, 0);
}

HWND HelpBarWindow() { return IsWindow(HelpBarInstance().bar) ? HelpBarInstance().bar : 0; }
HWND HoverTipWindow() { return IsWindow(HelpBarInstance().box) ? HelpBarInstance().box : 0; }

void CreateHelpBar(HWND frame) {
    HelpBarInstance().frame = frame;
    if (!MakeHelpBar(frame)) return;
    ToggleHelpBar();
}

void ShowHelpBarText(int32_t id) {
    if (HWND bar = HelpBarWindow()) SendMessage(bar, help_bar_msg::ShowHelpId, static_cast<WPARAM>(RaisedId(id)), 0);
}

void SetHoverTipLeftHandler(HoverTipLeftHandler handler) { HelpBarInstance().tipLeft = handler; }

void ShowHoverTip(HWND window, int32_t textId) {
    HelpBarState& s = HelpBarInstance();
    HWND box = HoverTipWindow();
    if (box) {
        KillTimer(box, kHoverTipTimer);
        KillTimer(box, kHoverTipWatchTimer);
        ShowWindow(box, SW_HIDE);
    }
    s.tipWindow = 0;
    if (textId == 0) {
        s.tipPending = false;
        return;
    }
    s.tipPending = true;
    if (!box) return;
    s.tipWindow = window;
    SetTimer(box, kHoverTipTimer, kHoverTipDelay, TipTimer);
    SetTimer(box, kHoverTipWatchTimer, kHoverTipWatchPeriod, nullptr);
    RECT rect;
    GetWindowRect(window, &rect);
    POINT corner{rect.left, rect.bottom};
    ScreenToClient(GetParent(box), &corner);
    SendMessage(box, help_bar_msg::ShowHelpId, static_cast<WPARAM>(RaisedId(textId)),
                MAKELPARAM(static_cast<WORD>(corner.x), static_cast<WORD>(corner.y + 3)));
}

LRESULT HelpBarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HelpBarState& s = HelpBarInstance();
    switch (message) {
    case WM_DESTROY:
        if (IsWindow(s.box)) DestroyWindow(s.box);
        s.box = 0;
        break;
    case WM_PAINT:
        PaintBar(hwnd);
        return 0;
    case help_bar_msg::ShowHelpId: {
        int32_t id = static_cast<int32_t>(wParam);
        if (id == s.lastId) return 0;
        s.lastId = id;
        std::string text = id == 0 ? std::string() : CatalogueMessageText(id);
        s.text = text.empty() ? CurrentModeName() : text;
        RepaintNow(hwnd);
        break;
    }
    case help_bar_msg::ShowModeName:
        s.text = CurrentModeName();
        RepaintNow(hwnd);
        break;
    case help_bar_msg::MenuSelect: {
        const int32_t item = LOWORD(wParam);
        const bool popup = (HIWORD(wParam) & MF_POPUP) != 0;
        std::string text = popup ? std::string() : GetMenuItemHelpText(item);
        if (text.empty()) text = GetPopupMenuHelpText(GetSubMenu(static_cast<HMENU>(lParam), item));
        if (text.empty()) {
            s.lastMenuId = item;
            text = CurrentModeName();
        }
        s.text = text;
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    }
    case help_bar_msg::MenuPosition:
        // A popup that opens names itself while no command's text is shown.
        if (!s.text.empty() && s.text[0] == ' ') {
            HMENU menu = static_cast<HMENU>(wParam);
            const int position = LOWORD(lParam);
            std::string text;
            if (menu == GetMenu(GetParent(hwnd))) text = MenuHelpText(position);
            else text = GetPopupMenuHelpText(GetSubMenu(menu, position));
            s.text = text.empty() ? CurrentModeName() : text;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT SmallBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintBox(hwnd); return 0;
    case WM_TIMER:
        if (wParam == kHoverTipWatchTimer) WatchTimer(hwnd);
        else TipTimer(hwnd, message, wParam, 0);
        return 0;
    case help_bar_msg::ShowHelpId: PlaceBox(hwnd, static_cast<int32_t>(wParam), lParam); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
