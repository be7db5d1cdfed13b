// The property sheet template: opening (start check, pages, layout, labels), tab changes with the
// validation of the page that is left, the common buttons, the shortcuts, the page messages relayed
// to every page, the tab lock and the closing that releases what the start check took.
#include "libs/objectfields/property_sheet.h"

#include "libs/objectfields/fields_module.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Runs a modal dialog with one tab control and one modeless child dialog per tab. RunPropertySheet
// registers the template and lists the caller's state, then the caller's dialog procedure hands
// messages to PropertySheetProc, which turns them into opening, tab changes, saving, deleting and
// closing. The pages hold the data and are reached only by messages; for those that ask a
// question, 0 means go on and another value refuses. Opening runs in a fixed order: start check,
// page making, layout, tab labels. Closing asks the pages first and then calls the definition's
// finish hook.
constexpr int32_t kDomainSheet = 37;
constexpr int32_t kServerSheet = 38;
constexpr int32_t kApplicationSheet = 10;
constexpr int32_t kTaskSheet = 13;
// SheetTabChanged lets a tab change through only when the lock is 0, so this value blocks every
// tab.
constexpr int32_t kSheetTabsLocked = 2;
// Number of the host value that OpenSheet sets to 0 and CloseSheet sets to 1.
constexpr int32_t kSheetChangedSetting = 2;
constexpr int32_t kBroadcastWarning = 599;
constexpr int kTabTextRoom = 30;

// The sheets open at this moment (one may open another), for the tab control's procedure.
struct OpenSheets {
    // Borrowed pointers to the callers' states. RunPropertySheet adds one before its modal loop
    // and takes it out afterwards, so an entry never outlives the call that made it.
    std::vector<PropertySheetState*> states;
};
OpenSheets& OpenSheetList() {
    static OpenSheets open;
    return open;
}
// A window procedure receives only the window handle, so the tab handle is the way back to the
// state. Null means the tab belongs to no sheet in the list.
PropertySheetState* SheetOfTab(HWND tab) {
    for (PropertySheetState* s : OpenSheetList().states) {
        if (s->tab == tab) return s;
    }
    return nullptr;
}

// Checks both the page count and the vector size, because a page maker can change the count or
// leave a tab without a page. Callers take 0 as "no page here" and skip it.
HWND SheetPageAt(const PropertySheetState& s, int32_t index) {
    return index >= 0 && index < s.pageCount && index < static_cast<int32_t>(s.pages.size()) ? s.pages[index] : 0;
}
// Gives -1 when no tab is selected; SheetPageAt turns that into 0.
int32_t CurrentSheetTab(const PropertySheetState& s) {
    return static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0));
}
// The page number the page messages carry: the tab index, except after the application sheet's split.
int32_t SheetPageNumber(const PropertySheetState& s, int32_t index) {
    // With splitIndex 3, tab 2 keeps number 2, tab 3 becomes 1 and tab 4 becomes 2, so numbers can
    // repeat across the split.
    if (s.definition->kind == kApplicationSheet && index >= s.splitIndex) return index - s.splitIndex + 1;
    return index;
}
// The answer comes back through the int behind lParam, not through the return value of
// SendMessage. It starts at 0, so a missing page, or one that writes nothing, counts as agreeing.
int32_t AskSheetPage(HWND page, UINT message, WPARAM wParam) {
    int result = 0;
    if (page) SendMessageA(page, message, wParam, reinterpret_cast<LPARAM>(&result));
    return result;
}

// S16.
void SetSheetTabLock(PropertySheetState& s, int32_t value) {
    const int32_t kind = s.definition->kind;
    // These two kinds turn any requested lock into 0, so their tabs open from the start.
    if (kind == kDomainSheet || kind == kServerSheet) value = 0;
    s.tabLock = value;
    // Tab 0 is left out because it stays usable while the others are locked; the highlight on the
    // rest shows the lock.
    for (int32_t i = 1; i < s.pageCount; ++i) {
        SendMessageA(s.tab, TCM_HIGHLIGHTITEM, static_cast<WPARAM>(i), MAKELPARAM(value != 0 ? 1 : 0, 0));
    }
}

// S4.
int32_t ShowSheetPage(PropertySheetState& s, int32_t previous, bool validate) {
    // A refusal returns before any window is hidden, so the page being left stays visible and the
    // caller only has to put the tab selection back.
    if (validate && AskSheetPage(SheetPageAt(s, previous), spm::PageValidate, 1) != 0) return -1;
    // Hides every page and not just the previous one: the layout makes all of them visible, and
    // some callers pass -1 as the previous page.
    for (int32_t i = 0; i < s.pageCount; ++i) {
        if (HWND page = SheetPageAt(s, i)) ShowWindow(page, SW_HIDE);
    }
    const int32_t current = CurrentSheetTab(s);
    if (HWND page = SheetPageAt(s, current)) {
        ShowWindow(page, SW_SHOW);
        // Domain and server sheets get the tab index. An application sheet with splitIndex 3 gets
        // 3 for tab 5, and zero or a negative number, cast to WPARAM, for tabs before the split.
        // Other kinds get 0.
        WPARAM shown = 0;
        const int32_t kind = s.definition->kind;
        if (kind == kDomainSheet || kind == kServerSheet) shown = static_cast<WPARAM>(current);
        else if (kind == kApplicationSheet) shown = static_cast<WPARAM>(current - s.splitIndex + 1);
        int unused = 0;
        SendMessageA(page, spm::PageShown, shown, reinterpret_cast<LPARAM>(&unused));
    }
    return 0;
}

// S9.
void ReturnToStartPage(PropertySheetState& s) {
    const int32_t current = CurrentSheetTab(s);
    if (current >= 0 && current < s.pageCount && current != s.startPage) {
        // TCM_SETCURSEL sends no change notification, so the page has to be switched by hand in
        // the next line. Validation is off because the entry is being dropped.
        SendMessageA(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(s.startPage), 0);
        ShowSheetPage(s, -1, false);
    }
    // A page emptied after the first one put the first page's buttons back on: OK on the empty page
    // then refused it, where the buttons wait for the user to type, as when the sheet opens.
    s.refreshing = true;
    for (int32_t i = 0; i < s.pageCount; ++i) {
        if (HWND page = SheetPageAt(s, i)) SendMessageA(page, spm::PageRefresh, 0, SheetPageNumber(s, i));
    }
    if (s.definition->kind == kDomainSheet) SendMessageA(SheetPageAt(s, 0), spm::PageRefresh, 0, 0);
    // Must be cleared before the user can type again, since PageChanged is ignored while it is set
    // and the tabs would stay locked.
    s.refreshing = false;
    SetSheetTabLock(s, kSheetTabsLocked);
    SetFocus(s.tab);
}

// S10: the first page that fails ends the save; the pages before it have stored their data.
int32_t SaveSheetPages(PropertySheetState& s) {
    std::vector<int32_t> order;
    WPARAM byIndex = 1;
    if (s.definition->kind == kApplicationSheet) {
        // With splitIndex 2 and five pages the order is 0, 1, 2, 4: the pages up to the split,
        // then the last one.
        for (int32_t i = 0; i <= s.splitIndex && i < s.pageCount; ++i) order.push_back(i);
        order.push_back(s.pageCount - 1);
        byIndex = 0;
    } else if (s.definition->kind == kTaskSheet) {
        // With three pages the order is 1, 2, 0, so the first page stores its data after all the
        // others.
        for (int32_t i = 1; i < s.pageCount; ++i) order.push_back(i);
        order.push_back(0);
        byIndex = 0;
    } else {
        for (int32_t i = 0; i < s.pageCount; ++i) order.push_back(i);
    }
    for (int32_t i : order) {
        if (AskSheetPage(SheetPageAt(s, i), spm::PageSave, byIndex ? static_cast<WPARAM>(i) : 0) != 0) return -1;
    }
    return 0;
}

// S8.
void CloseSheet(PropertySheetState& s) {
    if (s.closed) return;
    // Set before anything else, because closing the pages can send commands and notifications back
    // to the sheet, and PropertySheetProc drops those once this is true.
    s.closed = true;
    // EndDialog only marks the dialog as finished; its windows live until control returns to the
    // modal loop, so the pages can still be asked below.
    EndDialog(s.sheet, 0);
    for (int32_t i = 0; i < s.pageCount; ++i) {
        HWND page = SheetPageAt(s, i);
        if (!page) continue;
        // A refusal ends only this loop. The remaining pages go down with the sheet window, and
        // the releases below still run.
        if (AskSheetPage(page, spm::PageClose, static_cast<WPARAM>(i)) != 0) break;
        DestroyWindow(page);
        s.pages[i] = 0;
    }
    // Called after the pages have closed. Its code is kept and shown only once the notes block is
    // released, so an error message does not hold up the release.
    const int32_t code = s.definition->finish ? s.definition->finish() : 0;
    if (s.notes) {
        // What the block refers to is released through the locked pointer first; the handle itself
        // is freed last.
        if (void* block = GlobalLock(s.notes)) {
            LibraryHost().RequestFreeObjectNotes(block);
            GlobalUnlock(s.notes);
        }
        LibraryHost().RequestUnlockAllLocks(s.notes);
        GlobalFree(s.notes);
        s.notes = 0;
    }
    if (code != 0) LibraryHost().RequestShowCatalogError(s.sheet, 0, code);
    LibraryHost().RequestSetHostValue(kSheetChangedSetting, 1);
    FreePageFocusLists(s.focus);
    LibraryHost().RequestBroadcastChangeNotice('O');
}

// S5: Next (402), OK (407) and Broadcast (1111).
void ApplySheet(PropertySheetState& s, int32_t id) {
    const int32_t current = CurrentSheetTab(s);
    // The question comes before validation and saving, so cancelling it leaves every page and the
    // stored data as they were.
    if (id == sheet_ctl::kBroadcast && LibraryHost().RequestAskCatalogOkCancel(s.sheet, kBroadcastWarning, 0) == IDCANCEL)
        return;
    // Only the current page is validated here, with 0 to mark a save; the other pages were
    // validated when the user left them.
    if (AskSheetPage(SheetPageAt(s, current), spm::PageValidate, 0) != 0) return;
    if (SaveSheetPages(s) != 0) return;
    if (id == sheet_ctl::kBroadcast) {
        // Has to come before the return to the start page, which empties the pages. The answer is
        // not used.
        AskSheetPage(SheetPageAt(s, current), spm::PageBroadcast, 0);
        ReturnToStartPage(s);
    } else if (id == sheet_ctl::kApply) {
        ReturnToStartPage(s);
    } else {
        CloseSheet(s);
    }
}

// S7.
void DeleteFromSheet(PropertySheetState& s) {
    // The pages are asked in tab order and the first refusal stops the run without resetting the
    // sheet, so the object stays on view.
    for (int32_t i = 0; i < s.pageCount; ++i) {
        if (AskSheetPage(SheetPageAt(s, i), spm::PageDelete, static_cast<WPARAM>(i)) != 0) return;
    }
    ReturnToStartPage(s);
}

// The focus set on the tab control by the sheet itself lands on the current page's first control.
void FocusFirstPageControl(PropertySheetState& s) {
    // SetFocus delivers WM_SETFOCUS before it returns, so the tab procedure sees the flag during
    // this call and it can be cleared right after.
    s.byProgram = true;
    SetFocus(s.tab);
    s.byProgram = false;
}

// S12.
void ForwardSheetShortcut(PropertySheetState& s, int32_t id) {
    ForwardShortcutToPage(SheetPageAt(s, CurrentSheetTab(s)), id, s.addFlag);
    // The shortcut may have closed the sheet, whose focus lists are then gone. Ids 80, 81 and 85
    // leave the focus where the shortcut put it.
    if (s.closed || id == 80 || id == 81 || id == 85) return;
    FocusFirstPageControl(s);
}

// S13.
LRESULT SheetTabSubclassProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam) {
    PropertySheetState* s = SheetOfTab(tab);
    // Reached when the tab's state is not in the list; without a state the previous procedure is
    // not known.
    if (!s) return DefWindowProcA(tab, message, wParam, lParam);
    s->shift = false;
    if (message == WM_SETFOCUS) {
        // Reading the selection passes through this procedure too, so it comes before the flag.
        const int32_t current = CurrentSheetTab(*s);
        if (GetKeyState(VK_SHIFT) & 0x8000) s->shift = true;
        if (current >= 0 && current < static_cast<int32_t>(s->focus.size())) {
            // For WM_SETFOCUS, wParam is the window that lost the focus. Together with the Shift
            // state it tells FocusIntoPage where the user came from.
            FocusIntoPage(s->focus[current], static_cast<HWND>(wParam), s->shift, s->byProgram);
        }
    }
    return CallWindowProcA(s->tabPrevious, tab, message, wParam, lParam);
}

// S15.
void LayoutSheetPages(PropertySheetState& s) {
    s.tab = GetDlgItem(s.sheet, sheet_ctl::kTab);
    for (int32_t i = 0; i < s.pageCount; ++i) {
        // Placeholder captions, "General" and then "Tab 1", "Tab 2"; the label hook runs after the
        // layout and can replace them.
        std::string text = i == 0 ? "General" : "Tab " + std::to_string(i);
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        item.cchTextMax = kTabTextRoom;
        SendMessageA(s.tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    for (int32_t i = 0; i < s.pageCount; ++i) {
        HWND page = SheetPageAt(s, i);
        if (!page) continue;
        RECT r{};
        GetWindowRect(page, &r);
        // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
        // parent's client coordinates.
        LibraryHost().RequestMapScreenRectToClient(s.sheet, &r);
        SetWindowPos(page, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    // The loop above made every page visible; this leaves only the selected one showing.
    ShowSheetPage(s, -1, false);
    s.tabPrevious =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(s.tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SheetTabSubclassProc)));
    // One list per tab under the same index as the page, so the tab procedure can use the selected
    // tab as its index.
    s.focus.assign(static_cast<size_t>(std::max(s.pageCount, 0)), PageFocusList{});
    for (int32_t i = 0; i < s.pageCount; ++i) s.focus[i] = BuildPageFocusList(SheetPageAt(s, i));
    SetSheetTabLock(s, kSheetTabsLocked);
}

// S1.
INT_PTR OpenSheet(PropertySheetState& s, HWND sheet, LPARAM init) {
    s.sheet = sheet;
    // Cleared before the start check because that hook may create the block.
    s.notes = 0;
    const int32_t code = s.definition->startCheck ? s.definition->startCheck() : 0;
    if (code != 0) {
        LibraryHost().RequestShowCatalogError(sheet, 0, code);
        // Marks the sheet closed so that RunPropertySheet does not call the finish hook for a
        // start check that took nothing.
        s.closed = true;
        EndDialog(sheet, 0);
        return FALSE;
    }
    s.tab = GetDlgItem(sheet, sheet_ctl::kTab);
    s.tabLock = 0;
    if (s.definition->makePages) s.definition->makePages(sheet, init);
    // Follows makePages because that hook may change pageCount. Tabs without a page get 0.
    s.pages.resize(static_cast<size_t>(std::max(s.pageCount, 0)), 0);
    LibraryHost().RequestSetHostValue(kSheetChangedSetting, 0);
    LayoutSheetPages(s);
    if (s.definition->labelTabs) s.definition->labelTabs(sheet);
    return TRUE;
}

// S3.
INT_PTR SheetTabChanged(PropertySheetState& s, int32_t controlId) {
    bool changed = false;
    // The tab control has already moved its selection by now. previousTab is -1 unless
    // TCN_SELCHANGING came first, and without it there is no page to validate.
    if (s.tabLock == 0 && (controlId == 108 || controlId == 109) && s.previousTab >= 0) {
        changed = ShowSheetPage(s, s.previousTab, true) == 0;
    }
    if (changed) {
        SetFocus(s.tab);
        s.previousTab = -1;
        return FALSE;
    }
    // Refused or locked: the old page was never hidden, so only the selection has to go back. The
    // focused tab is restored too, as the next TCN_SELCHANGING reads it to learn which page is
    // being left.
    SendMessageA(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(s.previousTab), 0);
    SendMessageA(s.tab, TCM_SETCURFOCUS, static_cast<WPARAM>(s.previousTab), 0);
    s.previousTab = -1;
    return TRUE;
}

void RegisterSheetTemplate(const PropertySheetDefinition& d) {
    std::vector<DialogItem> items;
    items.push_back({.id = sheet_ctl::kTab, .kind = "SysTabControl32", .x = 0, .y = 0, .cx = d.cx, .cy = d.cy});
    // These buttons exist only for their Alt keys. Each is 1 by 1 and hidden, and its click
    // arrives as a WM_COMMAND that PropertySheetProc passes on to the current page.
    const auto hidden = [&](int id, const char* text, DWORD style) {
        items.push_back({.id = id, .kind = "Button", .caption = text, .style = style, .x = 0, .y = 0, .cx = 1, .cy = 1,
                         .hidden = true});
    };
    hidden(80, "&O", BS_DEFPUSHBUTTON);
    hidden(81, "&C", BS_PUSHBUTTON);
    hidden(82, "&e", BS_PUSHBUTTON);
    hidden(83, "&a", BS_PUSHBUTTON);
    hidden(86, "&u", BS_PUSHBUTTON);
    hidden(84, "&D", BS_PUSHBUTTON);
    hidden(85, "&t", BS_PUSHBUTTON);
    hidden(141, "&I", BS_PUSHBUTTON);
    hidden(142, "De&l", BS_PUSHBUTTON);
    for (size_t i = 0; i < d.extraButtonCount; ++i) hidden(d.extraButtons[i].id, d.extraButtons[i].caption, BS_PUSHBUTTON);
    DialogTemplate tpl;
    tpl.caption = d.caption;
    tpl.cx = d.cx;
    tpl.cy = d.cy;
    // Taken only after the last push_back, since a growing vector moves its storage and would
    // leave this pointer dangling.
    tpl.items = items.data();
    tpl.count = items.size();
    RegisterDialogTemplate(FieldsModule().instance, d.templateName, tpl);
}

}  // namespace

void RunPropertySheet(PropertySheetState& state, const PropertySheetDefinition& definition, HWND owner,
                      DLGPROC procedure, LPARAM init) {
    // Wipes what an earlier run left behind. The definition is kept by pointer and must outlive
    // this call.
    state = PropertySheetState{};
    state.definition = &definition;
    state.pageCount = definition.pageCount;
    RegisterSheetTemplate(definition);
    // Listed before the dialog starts, because the tab procedure looks the state up while
    // WM_INITDIALOG is still being handled.
    OpenSheetList().states.push_back(&state);
    const INT_PTR result = DialogBoxParamA(FieldsModule().instance, definition.templateName, owner, procedure, init);
    auto& open = OpenSheetList().states;
    open.erase(std::remove(open.begin(), open.end(), &state), open.end());
    // A sheet ended from outside its own close still gives back what its start check took.
    if (result != -1 && !state.closed) {
        state.closed = true;
        if (definition.finish) definition.finish();
        if (state.notes) {
            if (void* block = GlobalLock(state.notes)) {
                LibraryHost().RequestFreeObjectNotes(block);
                GlobalUnlock(state.notes);
            }
            LibraryHost().RequestUnlockAllLocks(state.notes);
            GlobalFree(state.notes);
            state.notes = 0;
        }
    }
    if (result == -1) MessageBoxA(0, "Can't load dialog box!\n", "", MB_OK);
}

INT_PTR PropertySheetProc(PropertySheetState& s, HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OpenSheet(s, sheet, lParam);
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Notifications from other controls are ignored, as are those that arrive while the sheet
        // is closing.
        if (!header || header->hwndFrom != s.tab || s.closed) return FALSE;
        if (header->code == TCN_SELCHANGING) {
            // Only remembers the tab being left; FALSE allows the change. The decision is made at
            // TCN_SELCHANGE, which moves the selection back if needed.
            s.previousTab = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURFOCUS, 0, 0));
            return FALSE;
        }
        if (header->code == TCN_SELCHANGE) return SheetTabChanged(s, static_cast<int32_t>(wParam));
        return FALSE;
    }
    case WM_COMMAND: {
        if (s.closed) return TRUE;
        const int32_t id = LOWORD(wParam);
        switch (id) {
        case sheet_ctl::kApply:
        case sheet_ctl::kOk:
        case sheet_ctl::kBroadcast: ApplySheet(s, id); break;
        case sheet_ctl::kNew: ReturnToStartPage(s); break;
        case sheet_ctl::kDelete: DeleteFromSheet(s); break;
        // The id is 2, which is IDCANCEL, so the Escape key of a dialog arrives here as well.
        case sheet_ctl::kClose: CloseSheet(s); break;
        default: ForwardSheetShortcut(s, id); break;
        }
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // The WM_CTLCOLOR messages are consecutive, so the difference runs from 0 for the message
        // box to 6 for static text; WM_CTLCOLORDLG gives 4.
        return static_cast<INT_PTR>(LibraryHost().GetHostControlColor(
            static_cast<int32_t>(message - WM_CTLCOLORMSGBOX), static_cast<HDC>(static_cast<uint32_t>(wParam)), sheet));
    case spm::PageSelect:
        for (int32_t i = 0; i < s.pageCount; ++i) {
            if (HWND page = SheetPageAt(s, i)) SendMessageA(page, spm::PageSelect, wParam, SheetPageNumber(s, i));
        }
        FocusFirstPageControl(s);
        return FALSE;
    case spm::PageChanged:
        // Emptying the pages makes them report changes; relaying those would undo the lock that
        // ReturnToStartPage is about to set.
        if (s.refreshing) return FALSE;
        for (int32_t i = 0; i < s.pageCount; ++i) {
            int unused = 0;
            if (HWND page = SheetPageAt(s, i)) SendMessageA(page, spm::PageChanged, wParam, reinterpret_cast<LPARAM>(&unused));
        }
        SetSheetTabLock(s, 0);
        return FALSE;
    case spm::PageListsChanged:
        for (int32_t i = 0; i < s.pageCount; ++i) {
            if (AskSheetPage(SheetPageAt(s, i), spm::PageListsChanged, 0) != 0) break;
        }
        return FALSE;
    default: return FALSE;
    }
}

HWND CreatePropertySheetPage(PropertySheetState& state, int32_t index, const char* pageTemplate, DLGPROC procedure,
                             LPARAM init) {
    if (index < 0) return 0;
    // Lets a page maker create pages in any order: index 4 on an empty vector gives five entries,
    // the first four 0.
    if (static_cast<int32_t>(state.pages.size()) <= index) state.pages.resize(static_cast<size_t>(index) + 1, 0);
    HWND page = CreateDialogParamA(FieldsModule().instance, pageTemplate, state.sheet, procedure, init);
    // Stored only after creation, so messages the sheet relays during the page's own WM_INITDIALOG
    // do not reach it. A failed creation stores 0 and the tab counts as having no page.
    state.pages[index] = page;
    return page;
}

void SetPropertySheetTabText(HWND sheet, int32_t index, const char* text) {
    std::string copy = text;
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = copy.data();
    item.cchTextMax = kTabTextRoom;
    item.iImage = -1;
    SendMessageA(GetDlgItem(sheet, sheet_ctl::kTab), TCM_SETITEMA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

void RegisterSheetPageTemplate(const char* name, const DialogItem* items, size_t count) {
    DialogTemplate page;
    // DS_CONTROL lets the dialog manager treat the page's controls as part of the sheet for
    // keyboard navigation.
    page.style = WS_CHILD | DS_CONTROL;
    page.items = items;
    page.count = count;
    // In dialog units: 3 + 324 = 327 and 16 + 216 = 232, which fits the default 330 by 236 sheet
    // and leaves the top for the tab strip.
    page.x = 3;
    page.y = 16;
    page.cx = 324;
    page.cy = 216;
    RegisterDialogTemplate(FieldsModule().instance, name, page);
}

void ShowSheetPageChange(HWND page, WPARAM addFlag) {
    int32_t flag = static_cast<int32_t>(addFlag);
    LibraryHost().RequestUpdateListDialogButtons(page, 1, &flag, 0);
}

void RefreshSheetListPage(HWND page, int list, int32_t addFlag, void (*reset)(HWND page)) {
    // Read before the reset, which refills the list and loses the position. addFlag is a copy, so
    // it still tells the mode the page was in before the reset.
    const LRESULT top = SendDlgItemMessageA(page, list, LB_GETTOPINDEX, 0, 0);
    reset(page);
    if (addFlag == 0) SendDlgItemMessageA(page, list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

std::string PropertySheetObjectName(HWND sheet, const std::string& fallback) {
    for (const PropertySheetState* s : OpenSheetList().states) {
        // The record name hook is optional; a sheet without it falls through to the fallback.
        if (s->sheet == sheet && s->definition && s->definition->recordName) return s->definition->recordName();
    }
    return fallback;
}

HGLOBAL MakeNotesPageContext(HWND sheet, HGLOBAL notesBlock) {
    // Two 32-bit handles, the sheet at offset 0 and the notes block at 4. If the allocation fails
    // the lock gives null, nothing is written and 0 is returned.
    HGLOBAL context = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    if (auto* bytes = static_cast<uint8_t*>(GlobalLock(context))) {
        bytes::store_u32(bytes, 0, sheet);
        bytes::store_u32(bytes, 4, notesBlock);
        GlobalUnlock(context);
    }
    return context;
}
