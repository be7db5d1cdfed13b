// Focus lists and shortcut forwarding of tabbed dialogs. The lists are read when the tab control
// gets the focus, so they are built once the pages exist and emptied when the dialog closes.
#include "shared/pagefocus/page_focus.h"

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

// Classes that never take the focus from Tab (class names compare exactly, case and all).
const char* const kUnfocusedClasses[] = {"Static",         "NFormClass",      "FieldTree",      "VTSSMgr",
                                         "DurForm1Class",  "ClassForm1Class", "BoolForm1Class", "MultForm1Class",
                                         "FormClass",      "FFormClass",      "ScrollBar",      "BitMapPuttonClass"};

// EnumChildWindows callback; `parameter` is the address of the list that BuildPageFocusList fills.
// Every path returns TRUE, because FALSE would end the enumeration at that control.
BOOL AddPageFocusEntry(HWND control, LPARAM parameter) {
    auto& list = *reinterpret_cast<PageFocusList*>(parameter);
    // Room for 40 characters and the terminator; a longer class name is cut. If the call fails the
    // name stays empty, matches no class and the control is listed as kind 0.
    char name[41] = {};
    GetClassNameA(control, name, sizeof name);
    for (const char* skipped : kUnfocusedClasses) {
        if (std::strcmp(name, skipped) == 0) return TRUE;
    }
    if (list.size() >= kPageFocusEntries) return TRUE;
    int32_t kind = 0;
    if (std::strcmp(name, "ListBox") == 0) kind = 5;
    else if (std::strcmp(name, "Button") == 0) kind = 3;
    else if (std::strcmp(name, "SFormClass") == 0) kind = 1;
    list.push_back({control, kind});
    return TRUE;
}

// A form host without children yields null, which IsReachable turns into "not reachable".
HWND FocusTargetOf(const PageFocusEntry& e) { return e.kind == 1 ? GetWindow(e.control, GW_CHILD) : e.control; }

bool IsReachable(const PageFocusEntry& e) {
    HWND w = FocusTargetOf(e);
    return w && IsWindowVisible(w) && IsWindowEnabled(w);
}

// Buttons and list boxes have no text to select, so they get the focus alone. EM_SETSEL with 0 and
// -1 selects the whole text of an edit control.
void FocusPageEntry(const PageFocusEntry& e, bool selectText) {
    HWND w = FocusTargetOf(e);
    SetFocus(w);
    if (selectText && e.kind != 3 && e.kind != 5) {
        SendMessageA(w, EM_SETSEL, 0, -1);
        SendMessageA(w, CB_SETEDITSEL, 1, 0);
    }
}

}  // namespace

PageFocusList BuildPageFocusList(HWND page) {
    PageFocusList list;
    // EnumChildWindows with a null parent walks the top-level windows instead, so a null page must
    // be stopped here.
    if (page && IsWindow(page)) EnumChildWindows(page, AddPageFocusEntry, reinterpret_cast<LPARAM>(&list));
    return list;
}

void FreePageFocusLists(std::vector<PageFocusList>& lists) {
    // Only the contents go: the outer vector keeps its length, so an index of a page still finds
    // its (empty) list.
    for (auto& list : lists) list.clear();
}

void FocusIntoPage(const PageFocusList& list, HWND lost, bool backward, bool byProgram) {
    const int32_t n = static_cast<int32_t>(list.size());
    if (n == 0) return;
    if (!byProgram) {
        int32_t found = -1;
        for (int32_t i = 0; lost && i < n; ++i) {
            // Compares the focus target, not the listed control, since a form host loses the focus
            // through its child.
            if (FocusTargetOf(list[i]) == lost) {
                found = i;
                break;
            }
        }
        // With the first entry lost, or no reachable entry before it, control falls to the
        // backward loop below, which starts at the end: that is the wrap. Of entries 0 to 3,
        // losing 2 tries 1, 0, then 3, 2, 1, 0.
        if (backward && found > 0) {
            for (int32_t i = found - 1; i >= 0; --i) {
                if (IsReachable(list[i])) return FocusPageEntry(list[i], true);
            }
        }
        if (!backward && found >= 0 && found + 1 < n) {
            for (int32_t i = found + 1; i < n; ++i) {
                if (IsReachable(list[i])) return FocusPageEntry(list[i], true);
            }
        }
    }
    if (backward) {
        for (int32_t i = n - 1; i >= 0; --i) {
            if (IsReachable(list[i])) return FocusPageEntry(list[i], false);
        }
        FocusPageEntry(list[0], false);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (IsReachable(list[i])) return FocusPageEntry(list[i], false);
    }
    SetFocus(0);
}

// 83 and 86 share button 402 and exclude each other: with `addFlag` 1, 83 gives 402 and 86 gives
// 0; with 0 it is the reverse.
int32_t MapPageShortcut(int32_t id, int32_t addFlag) {
    switch (id) {
    case 80: return 407;
    case 81: return 2;
    case 82: return 1;
    case 84: return 404;
    case 87: return 1111;
    case 89: return 402;
    case 83: return addFlag != 0 ? 402 : 0;
    case 86: return addFlag == 0 ? 402 : 0;
    default: return id;
    }
}

void ForwardShortcutToPage(HWND page, int32_t id, int32_t addFlag) {
    if (!page) return;
    const int32_t mapped = MapPageShortcut(id, addFlag);
    if (mapped != 0) {
        HWND control = GetDlgItem(page, mapped);
        if (control && IsWindowVisible(control) && IsWindowEnabled(control)) {
            // The cast to WORD keeps the high word 0, which is BN_CLICKED, so the page sees an
            // ordinary click on that button.
            SendMessageA(page, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(mapped)),
                         static_cast<LPARAM>(control));
        }
    }
    // Tests the original id and runs whether or not a command was sent; 85 maps to itself, so a
    // visible, enabled control 85 gets its command first.
    if (id == 85) SetFocus(GetDlgItem(page, 401));
}
