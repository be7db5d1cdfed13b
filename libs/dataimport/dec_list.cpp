// The pick list control of the mapping step.
#include "libs/dataimport/dec_list.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace {

constexpr const char* kDecListClass = "DecList Parent";
constexpr int kListId = 1;
constexpr int kComboId = 2;
constexpr const char* kBlankRow = "   ";
constexpr int kComboHeight = 20;

LRESULT CALLBACK DecListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* list = reinterpret_cast<DecList*>(GetWindowLongPtrA(window, 0));
    if (list) return list->Handle(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The combo box's own procedure with the pick list's keys in front.
LRESULT CALLBACK DecListComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* list = reinterpret_cast<DecList*>(GetWindowLongPtrA(GetParent(combo), 0));
    if (!list || !list->ComboProc()) return DefWindowProcA(combo, message, wParam, lParam);
    if (message == WM_KEYDOWN && list->ComboKey(wParam)) return 0;
    return CallWindowProcA(list->ComboProc(), combo, message, wParam, lParam);
}

bool RegisterDecListClass() {
    WNDCLASSA existing{};
    if (GetClassInfoA(0, kDecListClass, &existing)) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DecListProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = kDecListClass;
    return RegisterClassA(&wc) != 0;
}

}  // namespace

DecList::DecList(HWND owner, const RECT& place, std::vector<DecListItem> items) : items_(std::move(items)) {
    if (!RegisterDecListClass()) return;
    const int width = static_cast<int>(place.right - place.left);
    const int height = static_cast<int>(place.bottom - place.top);
    parent_ = CreateWindowExA(0, kDecListClass, "", WS_CHILD | WS_VISIBLE, place.left, place.top, width, height, owner,
                              0, 0, this);
    if (!parent_) return;
    list_ = CreateWindowExA(WS_EX_CLIENTEDGE, "ListBox", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 0,
                            width, height, parent_, static_cast<HMENU>(kListId), 0, nullptr);
    combo_ = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, 0, width, kComboHeight,
                             parent_, static_cast<HMENU>(kComboId), 0, nullptr);
    if (combo_)
        comboProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DecListComboProc)));
    Rebuild();
}

void DecList::MoveToRow(int32_t row) {
    if (rows_.empty()) return;
    row = std::clamp(row, 0, static_cast<int32_t>(rows_.size()) - 1);
    SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SelectRow(row);
    SetFocus(combo_);
}

bool DecList::ComboKey(WPARAM key) {
    const bool dropped = SendMessageA(combo_, CB_GETDROPPEDSTATE, 0, 0) != 0;
    switch (key) {
    case VK_RETURN:
        if (dropped) SendMessageA(combo_, CB_SHOWDROPDOWN, FALSE, 0);
        Choose();
        MoveToRow(row_ + 1);
        return true;
    case VK_ESCAPE:
        if (!dropped) return false;
        SendMessageA(combo_, CB_SHOWDROPDOWN, FALSE, 0);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: {
        if (dropped || row_ < 0) return false;
        RECT area{0, 0, 0, 0};
        GetClientRect(list_, &area);
        const LRESULT rowHeight = SendMessageA(list_, LB_GETITEMHEIGHT, 0, 0);
        const int32_t page = std::max<int32_t>(1, rowHeight > 0 ? static_cast<int32_t>((area.bottom - area.top) / rowHeight) : 1);
        const int32_t step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
        MoveToRow(row_ + step);
        return true;
    }
    default: return false;
    }
}

DecList::~DecList() {
    if (combo_ && comboProc_ && IsWindow(combo_)) SetWindowLongPtrA(combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(comboProc_));
    if (parent_ && IsWindow(parent_)) {
        SetWindowLongPtrA(parent_, 0, 0);
        DestroyWindow(parent_);
    }
}

void DecList::SetItems(std::vector<DecListItem> items) {
    items_ = std::move(items);
    Rebuild();
}

void DecList::Clear() { SetItems({}); }

std::vector<int32_t> DecList::GetRowValues() const {
    std::vector<int32_t> values;
    for (int32_t chosen : rows_) values.push_back(chosen < 0 ? -1 : items_[static_cast<size_t>(chosen)].value);
    return values;
}

std::string DecList::RowText(int32_t row) const {
    const int32_t chosen = rows_[static_cast<size_t>(row)];
    return chosen < 0 ? kBlankRow : items_[static_cast<size_t>(chosen)].name;
}

void DecList::Rebuild() {
    rows_.assign(items_.size(), -1);
    row_ = -1;
    if (!list_) return;
    SendMessageA(list_, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < rows_.size(); ++i) SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kBlankRow));
    SendMessageA(combo_, CB_RESETCONTENT, 0, 0);
    ShowWindow(combo_, SW_HIDE);
}

void DecList::SelectRow(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(rows_.size())) return;
    row_ = row;
    // The combo box offers the blank entry and every item no other row holds.
    SendMessageA(combo_, CB_RESETCONTENT, 0, 0);
    const LRESULT blank = SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kBlankRow));
    SendMessageA(combo_, CB_SETITEMDATA, static_cast<WPARAM>(blank), -1);
    for (size_t i = 0; i < items_.size(); ++i) {
        const bool elsewhere = std::any_of(rows_.begin(), rows_.end(), [&](int32_t c) { return c == static_cast<int32_t>(i); }) &&
                               rows_[static_cast<size_t>(row)] != static_cast<int32_t>(i);
        if (elsewhere) continue;
        const LRESULT at = SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_[i].name.c_str()));
        SendMessageA(combo_, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    const std::string current = RowText(row);
    SendMessageA(combo_, CB_SETCURSEL,
                 static_cast<WPARAM>(SendMessageA(combo_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(current.c_str()))),
                 0);
    RECT r{0, 0, 0, 0};
    SendMessageA(list_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    // The field covers its row; the list it drops is the control's own.
    const int height = std::max(static_cast<int>(r.bottom - r.top), kComboHeight);
    SetWindowPos(combo_, HWND_TOP, r.left, r.top, r.right - r.left, height, SWP_SHOWWINDOW);
}

void DecList::Choose() {
    if (row_ < 0) return;
    const LRESULT at = SendMessageA(combo_, CB_GETCURSEL, 0, 0);
    if (at < 0) return;
    rows_[static_cast<size_t>(row_)] = static_cast<int32_t>(SendMessageA(combo_, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    const std::string text = RowText(row_);
    SendMessageA(list_, LB_DELETESTRING, static_cast<WPARAM>(row_), 0);
    SendMessageA(list_, LB_INSERTSTRING, static_cast<WPARAM>(row_), reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(row_), 0);
}

// A row: its text on the window's or the selection's colours, and a dotted grey line under it.
void DecList::DrawRow(const DRAWITEMSTRUCT& item) const {
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= rows_.size()) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::string text = RowText(static_cast<int32_t>(item.itemID));
    TextOutA(dc, item.rcItem.left + 2, item.rcItem.top, text.c_str(), static_cast<int>(text.size()));
    HPEN pen = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, item.rcItem.left, item.rcItem.bottom - 1, nullptr);
    LineTo(dc, item.rcItem.right, item.rcItem.bottom - 1);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

LRESULT DecList::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM && wParam == kListId) {
        DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (LOWORD(wParam) == kListId && (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)) {
            SelectRow(static_cast<int32_t>(SendMessageA(list_, LB_GETCURSEL, 0, 0)));
            return 0;
        }
        if (LOWORD(wParam) == kComboId && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_SELENDOK)) {
            Choose();
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
