// PropertySheet: the sheet window (a "#32770" dialog holding a tab control, the page area and the
// buttons) and the rounds of notifications it sends its pages.
//
// A sheet moves through these states:
//   building   PropertySheetA has copied the pages and found every template; the window is being
//              made. WM_INITDIALOG adds the tabs and buttons, sizes the window to the largest page
//              and shows the start page (a failure there ends the sheet as an error).
//   running    exactly one page, the current one, is visible and it is the tab control's selection;
//              every page created so far has had its WM_INITDIALOG; a page is created when first
//              shown (showPage) and lives until the sheet window goes.
//   ended      endSheet: after OK or Cancel went through, or an error while building. A modal sheet
//              has called EndDialog; a modeless one stays until its caller destroys it and answers
//              PSM_GETCURRENTPAGEHWND with 0. The result is known: error, or whether any Apply went
//              through.
// A round (tab change, Apply, OK, Cancel) that a page refuses leaves the sheet running with the
// pages as the refusal left them.
#include "platform/win32/prsht.h"

#include "comctl/commctrl_bars_internal.h"
#include "comctl/property_sheet_internal.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "user/dialog_internal.h"

#include <algorithm>
#include <map>
#include <memory>

namespace win32 {

namespace {

struct SheetPage {
    PROPSHEETPAGEA psp;  // the copy a page's WM_INITDIALOG points at
    DialogTemplate dialog;  // the page's template as a child dialog
    std::string templateName;
    std::string title;
    HPROPSHEETPAGE handle = 0;
    HWND hwnd = 0;
    bool changed = false;
};

struct Sheet {
    DWORD flags = 0;
    HINSTANCE instance = 0;
    UINT startPage = 0;
    std::vector<std::unique_ptr<SheetPage>> pages;
    std::vector<HPROPSHEETPAGE> handles;  // given by the caller; destroyed when the sheet goes
    SIZE pageSize;                        // pixels, the largest page
    HWND hwnd = 0;
    HWND tab = 0;
    RECT area;  // where the pages go, in the sheet's client coordinates
    int current = -1;
    bool modal = false;
    bool ended = false;
    bool failed = false;
    bool applied = false;
    bool cancelToClose = false;
};

std::map<HWND, std::shared_ptr<Sheet>>& sheets() {
    static std::map<HWND, std::shared_ptr<Sheet>> map;
    return map;
}

const ResetRegistration kResetPropertySheet([] { sheets().clear(); }, ResetOrder::Resources);

std::shared_ptr<Sheet> sheetOf(HWND hwnd) {
    auto it = sheets().find(hwnd);
    return it == sheets().end() ? nullptr : it->second;
}

void releaseHandles(Sheet& sheet) {
    for (HPROPSHEETPAGE h : sheet.handles) DestroyPropertySheetPage(h);
    sheet.handles.clear();
}

std::string textOrString(HINSTANCE instance, LPCSTR text) {
    if (!text) return std::string();
    if (!IS_INTRESOURCE(text)) return text;
    char buffer[1024];
    int n = LoadStringA(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(text)), buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(std::max(0, n)));
}

std::string titled(const std::string& caption, DWORD style) {
    return (style & PSH_PROPTITLE) ? caption + " Properties" : caption;
}

// ---- Pages ---------------------------------------------------------------------------------------

LRESULT notifyPage(const Sheet& sheet, const SheetPage& page, UINT code, LPARAM lParam) {
    if (!page.hwnd || !IsWindow(page.hwnd)) return 0;
    PSHNOTIFY n;
    n.hdr.hwndFrom = sheet.hwnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    return SendMessageA(page.hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

SheetPage* currentPage(Sheet& sheet) {
    if (sheet.current < 0 || sheet.current >= static_cast<int>(sheet.pages.size())) return nullptr;
    SheetPage* page = sheet.pages[static_cast<size_t>(sheet.current)].get();
    return page->hwnd && IsWindow(page->hwnd) ? page : nullptr;
}

bool createPage(Sheet& sheet, SheetPage& page) {
    HINSTANCE instance = page.psp.hInstance ? page.psp.hInstance : sheet.instance;
    HWND hwnd = CreateDialogFromTemplate(instance, page.dialog, page.templateName, sheet.hwnd, page.psp.pfnDlgProc,
                                         reinterpret_cast<LPARAM>(&page.psp), false);
    if (!hwnd) return false;
    page.hwnd = hwnd;
    return true;
}

// Shows a page (creating it first) in place of the current one and tells it PSN_SETACTIVE.
bool showPage(Sheet& sheet, int index) {
    SheetPage& page = *sheet.pages[static_cast<size_t>(index)];
    if (!page.hwnd && !createPage(sheet, page)) return false;
    if (!IsWindow(sheet.hwnd) || !IsWindow(page.hwnd)) return false;
    if (SheetPage* old = currentPage(sheet); old && old != &page) ShowWindow(old->hwnd, SW_HIDE);
    sheet.current = index;
    if (SendMessageA(sheet.tab, TCM_GETCURSEL, 0, 0) != index) SendMessageA(sheet.tab, TCM_SETCURSEL, index, 0);
    SetWindowPos(page.hwnd, HWND_TOP, sheet.area.left, sheet.area.top, sheet.area.right - sheet.area.left,
                 sheet.area.bottom - sheet.area.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    notifyPage(sheet, page, PSN_SETACTIVE, 0);
    return true;
}

// PSN_KILLACTIVE to the current page; false when it refuses to be left.
bool leaveCurrent(Sheet& sheet) {
    SheetPage* page = currentPage(sheet);
    return !page || notifyPage(sheet, *page, PSN_KILLACTIVE, 0) == 0;
}

// Moves to another page as a tab change does; false when the current page refused or the new
// one could not be made (the current page is then active again).
bool changePage(Sheet& sheet, int index) {
    if (index == sheet.current) return true;
    if (!leaveCurrent(sheet)) return false;
    int previous = sheet.current;
    if (showPage(sheet, index)) return true;
    if (previous >= 0 && IsWindow(sheet.hwnd)) showPage(sheet, previous);
    return false;
}

void updateApplyButton(Sheet& sheet) {
    HWND apply = GetDlgItem(sheet.hwnd, ID_APPLY_NOW);
    if (!apply) return;
    bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](const auto& p) { return p->changed; });
    EnableWindow(apply, any ? TRUE : FALSE);
}

// ---- Rounds --------------------------------------------------------------------------------------

void endSheet(Sheet& sheet) {
    sheet.ended = true;
    if (sheet.modal) EndDialog(sheet.hwnd, sheet.failed ? -1 : (sheet.applied ? 1 : 0));
}

// KILLACTIVE to the current page, then APPLY to every created page; true when all applied.
bool applyRound(Sheet& sheet, bool ok) {
    if (sheet.ended || !leaveCurrent(sheet)) return false;
    int origin = sheet.current;
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        SheetPage& page = *sheet.pages[i];
        if (!page.hwnd) continue;
        LRESULT answer = notifyPage(sheet, page, PSN_APPLY, ok || sheet.cancelToClose ? TRUE : FALSE);
        if (!IsWindow(sheet.hwnd)) return false;
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            showPage(sheet, answer == PSNRET_INVALID ? static_cast<int>(i) : origin);
            return false;
        }
    }
    sheet.applied = true;
    for (auto& page : sheet.pages) page->changed = false;
    updateApplyButton(sheet);
    return true;
}

void pressOk(Sheet& sheet) {
    if (applyRound(sheet, true) && IsWindow(sheet.hwnd)) endSheet(sheet);
}

bool pressApply(Sheet& sheet) {
    if (!applyRound(sheet, false)) return false;
    if (SheetPage* page = currentPage(sheet)) notifyPage(sheet, *page, PSN_SETACTIVE, 0);
    return true;
}

void pressCancel(Sheet& sheet, bool closeButton) {
    if (sheet.ended) return;
    if (SheetPage* page = currentPage(sheet); page && notifyPage(sheet, *page, PSN_QUERYCANCEL, 0) != 0) return;
    for (size_t i = 0; i < sheet.pages.size() && IsWindow(sheet.hwnd); ++i)
        notifyPage(sheet, *sheet.pages[i], PSN_RESET, closeButton ? TRUE : FALSE);
    if (IsWindow(sheet.hwnd)) endSheet(sheet);
}

void pressHelp(Sheet& sheet) {
    if (SheetPage* page = currentPage(sheet)) notifyPage(sheet, *page, PSN_HELP, 0);
}

bool buttonUsable(HWND sheet, int id) {
    HWND button = GetDlgItem(sheet, id);
    return button && IsWindowEnabled(button);
}

// A pressed button acts as a click on it: its command goes through the sheet's window procedure,
// where a procedure put in front of the sheet's (a framework's sheet, say) sees it first.
void pressSheetButton(Sheet& sheet, WPARAM which) {
    if (sheet.ended) return;
    int id = 0;
    switch (which) {
    case PSBTN_OK: id = IDOK; break;
    case PSBTN_APPLYNOW: id = ID_APPLY_NOW; break;
    case PSBTN_CANCEL: id = IDCANCEL; break;
    case PSBTN_HELP: id = IDHELP; break;
    default: return;
    }
    if (!buttonUsable(sheet.hwnd, id)) return;
    SendMessageA(sheet.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(sheet.hwnd, id)));
}

// ---- Building ------------------------------------------------------------------------------------

HWND addButton(HWND sheet, int id, const char* text, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExA(0, kButtonClass, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, sheet,
                           static_cast<HMENU>(static_cast<uint32_t>(id)), 0, nullptr);
}

// The tab control over the page area, the button row under it, the window sized to hold them.
bool build(Sheet& sheet) {
    HWND hwnd = sheet.hwnd;
    int margin = DialogUnitsToPixelsX(4);
    int buttonWidth = DialogUnitsToPixelsX(50), buttonHeight = DialogUnitsToPixelsY(14);
    int gap = DialogUnitsToPixelsX(4);
    sheet.tab = CreateWindowExA(0, kTabControlClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, margin,
                                margin, 0, 0, hwnd, static_cast<HMENU>(static_cast<uint32_t>(IDC_PROPSHEET_TAB)), 0,
                                nullptr);
    if (!sheet.tab) return false;
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = sheet.pages[i]->title.data();
        SendMessageA(sheet.tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    RECT frame;
    SetRect(&frame, 0, 0, sheet.pageSize.cx, sheet.pageSize.cy);
    SendMessageA(sheet.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&frame));
    int tabWidth = frame.right - frame.left, tabHeight = frame.bottom - frame.top;
    SetWindowPos(sheet.tab, 0, margin, margin, tabWidth, tabHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetRect(&sheet.area, margin - frame.left, margin - frame.top, margin - frame.left + sheet.pageSize.cx,
            margin - frame.top + sheet.pageSize.cy);

    struct Button {
        int id;
        const char* text;
        DWORD style;
    };
    std::vector<Button> buttons{{IDOK, "OK", BS_DEFPUSHBUTTON}, {IDCANCEL, "Cancel", BS_PUSHBUTTON}};
    if (!(sheet.flags & PSH_NOAPPLYNOW)) buttons.push_back({ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED});
    if (sheet.flags & PSH_HASHELP) buttons.push_back({IDHELP, "Help", BS_PUSHBUTTON});
    int count = static_cast<int>(buttons.size());
    int right = margin + tabWidth;
    int x = right - count * buttonWidth - (count - 1) * gap;
    int y = margin + tabHeight + margin;
    for (const Button& b : buttons) {
        if (!addButton(hwnd, b.id, b.text, b.style, x, y, buttonWidth, buttonHeight)) return false;
        x += buttonWidth + gap;
    }
    SendMessageA(hwnd, DM_SETDEFID, IDOK, 0);

    // The window grows around the client area it needs, keeping its centre.
    RECT window, client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    int width = (window.right - window.left - client.right) + std::max(right, x - gap) + margin;
    int height = (window.bottom - window.top - client.bottom) + y + buttonHeight + margin;
    int left = window.left - (width - (window.right - window.left)) / 2;
    int top = window.top - (height - (window.bottom - window.top)) / 2;
    SetWindowPos(hwnd, 0, std::max(0, left), std::max(0, top), width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

LRESULT answer(HWND hwnd, LRESULT value) {
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, value);
    return TRUE;
}

int pageIndexOf(const Sheet& sheet, HWND page) {
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (page && sheet.pages[i]->hwnd == page) return static_cast<int>(i);
    return -1;
}

INT_PTR onInitDialog(HWND hwnd, LPARAM lParam) {
    auto* holder = reinterpret_cast<std::shared_ptr<Sheet>*>(lParam);
    if (!holder || !*holder) return FALSE;
    std::shared_ptr<Sheet> sheet = *holder;
    sheets()[hwnd] = sheet;
    sheet->hwnd = hwnd;
    int start = sheet->startPage < sheet->pages.size() ? static_cast<int>(sheet->startPage) : 0;
    if (!build(*sheet) || !showPage(*sheet, start)) {
        sheet->failed = true;
        endSheet(*sheet);
        return FALSE;
    }
    // A hidden modeless sheet takes the focus when it is shown, as other dialogs do.
    if (sheet->modal)
        SetFocus(sheet->tab);
    else if (std::shared_ptr<DialogState> state = FindDialogState(hwnd))
        state->savedFocus = sheet->tab;
    return FALSE;
}

INT_PTR onNotify(Sheet& sheet, HWND hwnd, const NMHDR* header) {
    if (!header || header->hwndFrom != sheet.tab || sheet.ended) return FALSE;
    if (header->code == TCN_SELCHANGING) return answer(hwnd, leaveCurrent(sheet) ? FALSE : TRUE);
    if (header->code == TCN_SELCHANGE) {
        int index = static_cast<int>(SendMessageA(sheet.tab, TCM_GETCURSEL, 0, 0));
        int previous = sheet.current;
        if (index >= 0 && index < static_cast<int>(sheet.pages.size()) && !showPage(sheet, index) && previous >= 0)
            showPage(sheet, previous);
        return TRUE;
    }
    return FALSE;
}

INT_PTR onCommand(Sheet& sheet, WPARAM wParam) {
    if (HIWORD(wParam) != BN_CLICKED || sheet.ended) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: pressOk(sheet); return TRUE;
    case IDCANCEL: pressCancel(sheet, false); return TRUE;
    case ID_APPLY_NOW: pressApply(sheet); return TRUE;
    case IDHELP: pressHelp(sheet); return TRUE;
    default: return FALSE;
    }
}

// The sheet's own keys before the dialog manager's: Ctrl+Tab the next page, Ctrl+Shift+Tab the
// previous one, round the ends.
BOOL sheetDialogMessage(HWND hwnd, MSG* msg) {
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 &&
        (msg->hwnd == hwnd || IsChild(hwnd, msg->hwnd))) {
        std::shared_ptr<Sheet> sheet = sheetOf(hwnd);
        const int count = sheet ? static_cast<int>(sheet->pages.size()) : 0;
        if (sheet && !sheet->ended && count > 0) {
            const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
            changePage(*sheet, (std::max(sheet->current, 0) + step) % count);
            return TRUE;
        }
    }
    return IsDialogMessageA(hwnd, msg);
}

INT_PTR sheetMessage(Sheet& sheet, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PSM_SETCURSEL: {
        int index = static_cast<int>(static_cast<intptr_t>(wParam));
        if (lParam) {
            index = -1;
            for (size_t i = 0; i < sheet.pages.size(); ++i)
                if (sheet.pages[i]->handle == static_cast<HPROPSHEETPAGE>(lParam)) index = static_cast<int>(i);
        }
        if (sheet.ended || index < 0 || index >= static_cast<int>(sheet.pages.size())) return answer(hwnd, FALSE);
        return answer(hwnd, changePage(sheet, index) ? TRUE : FALSE);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        int index = pageIndexOf(sheet, static_cast<HWND>(wParam));
        if (index >= 0) sheet.pages[static_cast<size_t>(index)]->changed = message == PSM_CHANGED;
        updateApplyButton(sheet);
        return answer(hwnd, 0);
    }
    case PSM_CANCELTOCLOSE:
        sheet.cancelToClose = true;
        SetDlgItemTextA(hwnd, IDOK, "Close");
        if (HWND cancel = GetDlgItem(hwnd, IDCANCEL)) EnableWindow(cancel, FALSE);
        return answer(hwnd, 0);
    case PSM_QUERYSIBLINGS:
        for (size_t i = 0; i < sheet.pages.size(); ++i) {
            HWND page = sheet.pages[i]->hwnd;
            if (!page || !IsWindow(page)) continue;
            if (LRESULT r = SendMessageA(page, PSM_QUERYSIBLINGS, wParam, lParam)) return answer(hwnd, r);
        }
        return answer(hwnd, 0);
    case PSM_APPLY: return answer(hwnd, pressApply(sheet) ? TRUE : FALSE);
    case PSM_SETTITLEA:
        SetWindowTextA(hwnd, titled(textOrString(sheet.instance, reinterpret_cast<LPCSTR>(lParam)),
                                    static_cast<DWORD>(wParam)).c_str());
        return answer(hwnd, 0);
    case PSM_PRESSBUTTON: pressSheetButton(sheet, wParam); return answer(hwnd, 0);
    case PSM_GETTABCONTROL: return answer(hwnd, sheet.tab);
    case PSM_ISDIALOGMESSAGE: return answer(hwnd, sheetDialogMessage(hwnd, reinterpret_cast<MSG*>(lParam)));
    case PSM_GETCURRENTPAGEHWND: {
        SheetPage* page = sheet.ended ? nullptr : currentPage(sheet);
        return answer(hwnd, page ? page->hwnd : 0);
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK sheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog(hwnd, lParam);
    std::shared_ptr<Sheet> sheet = sheetOf(hwnd);  // kept alive through whatever the pages do
    if (!sheet) return FALSE;
    switch (message) {
    case WM_NOTIFY: return onNotify(*sheet, hwnd, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: return onCommand(*sheet, wParam);
    case WM_CLOSE:
        if (buttonUsable(hwnd, IDCANCEL)) pressCancel(*sheet, true);
        return TRUE;
    case WM_NCDESTROY:
        releaseHandles(*sheet);
        sheets().erase(hwnd);
        return FALSE;
    default:
        if (message >= PSM_SETCURSEL && message <= PSM_GETCURRENTPAGEHWND)
            return sheetMessage(*sheet, hwnd, message, wParam, lParam);
        return FALSE;
    }
}

// ---- PropertySheetA ------------------------------------------------------------------------------

// A page's template as a child dialog of the sheet: no frame of its own, hidden until shown.
DialogTemplate asChildPage(const DialogTemplate& t) {
    DialogTemplate page = t;
    DWORD keep = t.style & (DS_SETFONT | DS_FIXEDSYS | DS_3DLOOK | DS_LOCALEDIT | WS_CLIPCHILDREN);
    page.style = keep | WS_CHILD | WS_TABSTOP | DS_CONTROL;
    page.exStyle = (t.exStyle & ~WS_EX_DLGMODALFRAME) | WS_EX_CONTROLPARENT;
    page.x = page.y = 0;
    return page;
}

bool addPage(Sheet& sheet, const PROPSHEETPAGEA& psp, HPROPSHEETPAGE handle) {
    auto page = std::make_unique<SheetPage>();
    page->psp = psp;
    page->handle = handle;
    const DialogTemplate* t = nullptr;
    if (psp.dwFlags & PSP_DLGINDIRECT)
        t = psp.pResource;
    else
        t = FindDialogTemplate(psp.hInstance ? psp.hInstance : sheet.instance, psp.pszTemplate, &page->templateName);
    if (!t) return false;
    page->dialog = asChildPage(*t);
    page->title = (psp.dwFlags & PSP_USETITLE) ? textOrString(psp.hInstance, psp.pszTitle)
                                               : std::string(t->caption ? t->caption : "");
    DialogLayout layout = ComputeDialogLayout(*t);
    sheet.pageSize.cx = std::max<LONG>(sheet.pageSize.cx, DialogUnitsToPixelsX(layout.cx));
    sheet.pageSize.cy = std::max<LONG>(sheet.pageSize.cy, DialogUnitsToPixelsY(layout.cy));
    sheet.pages.push_back(std::move(page));
    return true;
}

bool collectPages(Sheet& sheet, const PROPSHEETHEADERA& header) {
    bool structures = (header.dwFlags & PSH_PROPSHEETPAGE) != 0;
    if (header.nPages == 0 || (structures ? !header.ppsp : !header.phpage)) return false;
    if (!structures) sheet.handles.assign(header.phpage, header.phpage + header.nPages);
    for (UINT i = 0; i < header.nPages; ++i) {
        PROPSHEETPAGEA psp;
        HPROPSHEETPAGE handle = 0;
        if (structures) {
            psp = header.ppsp[i];
        } else {
            handle = header.phpage[i];
            if (!PropertySheetPageOf(handle, &psp)) return false;
        }
        if (!addPage(sheet, psp, handle)) return false;
    }
    return true;
}

}  // namespace

}  // namespace win32

using namespace win32;

INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header) {
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    bool modeless = (header->dwFlags & PSH_MODELESS) != 0;
    INT_PTR failure = modeless ? 0 : -1;
    auto sheet = std::make_shared<Sheet>();
    sheet->flags = header->dwFlags;
    sheet->instance = header->hInstance;
    sheet->startPage = header->nStartPage;
    sheet->modal = !modeless;
    if (!collectPages(*sheet, *header)) {
        releaseHandles(*sheet);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return failure;
    }
    std::string caption = textOrString(header->hInstance, header->pszCaption);
    std::string shown = titled(caption, header->dwFlags);
    DialogTemplate t;
    t.caption = shown.c_str();
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (modeless ? WS_VISIBLE : 0);
    t.cx = 100;
    t.cy = 60;
    auto holder = sheet;
    LPARAM init = reinterpret_cast<LPARAM>(&holder);
    if (!modeless) {
        INT_PTR result = RunModalDialog(header->hInstance, t, caption, header->hwndParent, sheetProc, init, sheetDialogMessage);
        releaseHandles(*sheet);
        if (result == -1 || sheet->failed) return -1;
        return sheet->applied ? 1 : 0;
    }
    HWND hwnd = CreateDialogFromTemplate(header->hInstance, t, caption, header->hwndParent, sheetProc, init, false);
    if (!hwnd || sheet->failed) {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        releaseHandles(*sheet);
        return 0;
    }
    return static_cast<INT_PTR>(hwnd);
}
