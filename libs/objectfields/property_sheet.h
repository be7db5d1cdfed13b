// The template of the library's property sheets: a modal dialog with one tab control and, per tab,
// a modeless child dialog (its page). The template runs the dialog, places and switches the pages
// (the page that is left validates first), relays the common buttons (New, Next, OK, Delete,
// Broadcast, Close) and the hidden mnemonic buttons, keeps Tab inside the current page and keeps the
// other tabs closed until the first page holds an object. The pages own the data and answer the
// sheet's page messages. Each sheet is the template plus its constants and four hooks.
//
// States: locked (tab lock 2: every tab change snaps back; after the pages are laid out and after
// every return to the start page), open (tab lock 0: after a page reported a change with
// PageChanged) and closed (after Close, Escape or a successful OK). Sheet kinds 37 and 38 never lock.
// Invariant: a start check that fails leaves no page and nothing acquired; after Close no focus list
// and no notes block of the sheet is left.
#pragma once

#include "platform/win32/dialog.h"
#include "platform/win32/types.h"
#include "shared/pagefocus/page_focus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The messages between a sheet and its pages. Where lParam is a result pointer the page writes an
// int there: 0 success or "go on", anything else refuses (the page has shown its own message).
namespace sheet_page_message {
constexpr UINT PageValidate = 1174;      // wParam 1 when the page is left by a tab change, 0 before a save
constexpr UINT PageSave = 1175;          // wParam the tab index (0 for kinds 10 and 13)
constexpr UINT PageClose = 1176;         // wParam the tab index
constexpr UINT PageShown = 1177;         // wParam by the sheet kind; lParam an int* not read
constexpr UINT PageDelete = 1179;        // wParam the tab index
constexpr UINT PageRefresh = 1180;       // wParam 0, lParam the page number
constexpr UINT PageSelect = 1181;        // wParam the key; to the sheet from a page, then to every page
constexpr UINT PageChanged = 1182;       // wParam what the sending page passed (its add flag)
constexpr UINT PageBroadcast = 1183;     // to the current page
constexpr UINT PageListsChanged = 1184;  // every page until one refuses
}  // namespace sheet_page_message

// The template's control and the pages' common buttons.
namespace sheet_ctl {
constexpr int kTab = 109;
constexpr int kNew = 1;
constexpr int kClose = 2;
constexpr int kApply = 402;
constexpr int kDelete = 404;
constexpr int kOk = 407;
constexpr int kBroadcast = 1111;
}  // namespace sheet_ctl

struct PropertySheetDefinition {
    const char* templateName = nullptr;
    const char* caption = nullptr;
    int32_t kind = 0;      // the sheet kind: 37 domain, 38 server, 10 application, 13 task, ...
    int32_t pageCount = 0;  // as the loader sets it; the page maker may change it
    int cx = 330;
    int cy = 236;
    // Hidden mnemonic buttons beyond the nine every sheet has (ids and texts).
    const DialogItem* extraButtons = nullptr;
    size_t extraButtonCount = 0;
    int32_t (*startCheck)() = nullptr;              // H1: 0, or a code shown as catalogue message 0
    void (*makePages)(HWND sheet, LPARAM init) = nullptr;  // H2: CreatePropertySheetPage for each page
    void (*labelTabs)(HWND sheet) = nullptr;        // H3: SetPropertySheetTabText for tabs 1 and up
    int32_t (*finish)() = nullptr;                  // H4: releases what H1 took; 0 or a code
    // The object's name as the sheet's record holds it (trimmed), shown by the notes page.
    std::string (*recordName)() = nullptr;
};

struct PropertySheetState {
    const PropertySheetDefinition* definition = nullptr;
    HWND sheet = 0;
    HWND tab = 0;
    int32_t pageCount = 0;
    int32_t startPage = 0;
    int32_t splitIndex = 0;  // application sheet: the first program-detail page
    std::vector<HWND> pages;  // by tab index; 0 where no page was made
    WNDPROC tabPrevious = nullptr;
    int32_t previousTab = -1;
    int32_t tabLock = 0;
    int32_t addFlag = 0;  // 1 Add mode, 0 Update mode; kept by the pages, read by the shortcuts
    std::vector<PageFocusList> focus;
    bool shift = false;
    bool byProgram = false;
    HGLOBAL notes = 0;  // the sheet's notes block, made by its start check or page maker
    bool closed = false;
    bool refreshing = false;  // the pages are being emptied for a new entry: their changes are not the user's
};

// The loader: registers the sheet's template, runs it modally over `owner` with `procedure` (which
// passes every message to PropertySheetProc with the sheet's state) and the init value. A template
// that cannot be loaded is reported with "Can't load dialog box!".
void RunPropertySheet(PropertySheetState& state, const PropertySheetDefinition& definition, HWND owner,
                      DLGPROC procedure, LPARAM init);
INT_PTR PropertySheetProc(PropertySheetState& state, HWND sheet, UINT message, WPARAM wParam, LPARAM lParam);

// For page makers: creates the page of tab `index` from its template and keeps its window.
HWND CreatePropertySheetPage(PropertySheetState& state, int32_t index, const char* pageTemplate, DLGPROC procedure,
                             LPARAM init);
// For page registrars: registers a page template `name` of the sheets' page size.
void RegisterSheetPageTemplate(const char* name, const DialogItem* items, size_t count);
// A page's answer to PageChanged: the host's list-dialog buttons follow the add flag the sender passed.
void ShowSheetPageChange(HWND page, WPARAM addFlag);
// A list page's answer to PageRefresh: `reset` empties the page, puts it in Add mode and refills its
// list `list`, which keeps its scroll position when the page was in Update mode (`addFlag` 0).
void RefreshSheetListPage(HWND page, int list, int32_t addFlag, void (*reset)(HWND page));
// For tab labellers: the text of tab `index`.
void SetPropertySheetTabText(HWND sheet, int32_t index, const char* text);
// The name the open sheet `sheet` holds for its object; `fallback` for a sheet without one.
std::string PropertySheetObjectName(HWND sheet, const std::string& fallback);
// An 8-byte movable block {sheet window, notes block handle}, the init value of a notes page.
HGLOBAL MakeNotesPageContext(HWND sheet, HGLOBAL notesBlock);
