// The process data dialog: a modal frame on "SAMPLESpat" whose tab control shows five captions with
// the process value page ("TABPATVAL") under the fourth. The frame holds the process edit tables and
// the page's 11,200-byte block of value records while it is open, and drives the page through the
// page protocol: validate and save on OK, closing on Cancel.
#include "app/objectpages/process/process_data_frame.h"

#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/host/table_sets.h"
#include "app/objectpages/process/process_variables_page.h"
#include "app/objectpages/task/page_grid.h"
#include "app/orgdialogs/org_services.h"
#include "app/tables/view_services.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/drawing/frame_drawing.h"
#include "shared/pagefocus/page_focus.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace opm = object_page_message;

namespace {

constexpr int kFrameTab = 109;
constexpr int32_t kFrameTabCount = 5;
constexpr int32_t kValuePageIndex = 3;
constexpr SIZE_T kValueBlockBytes = 11200;

// There is one static instance, so only one frame can be open at a time. A default-made state
// means "no frame", which the release code relies on.
struct ProcessDataFrameState {
    HWND frame = 0;
    HWND tab = 0;
    std::array<HWND, kFrameTabCount> pages{};
    std::vector<PageFocusList> focus = std::vector<PageFocusList>(kFrameTabCount);
    // The tab being left, noted while a change is under way; -1 when there is none.
    int32_t pendingTab = -1;
    HGLOBAL valueBlock = 0;
    WNDPROC tabPreviousProc = nullptr;
    bool tablesOpen = false;
};
ProcessDataFrameState& FrameState() {
    static ProcessDataFrameState state;
    return state;
}

HWND ValuePage() { return FrameState().pages[kValuePageIndex]; }

// The page under the fourth tab; any failure leaves the frame without a page.
void CreateProcessValuePage(HWND frame) {
    auto& s = FrameState();
    const int32_t process = CurrentProcessId();
    // This overwrites the working process record shared with the object dialogs, which is why
    // OpenProcessDataDialog saves and restores it.
    if (process == 0 || ReadOpenProcessRecord(process, ObjectDialogWorkingData().processRecord) != 0) return;
    s.valueBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kValueBlockBytes);
    if (!s.valueBlock) return;
    // The buffers come before the page because CreateDialogParamA sends WM_INITDIALOG to the page
    // before it returns. A failure from here on leaves the block in the state, and
    // ReleaseProcessDataFrame frees it.
    if (AllocProcessValueBuffers(frame, s.valueBlock) != 0) return;
    HWND page = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATVAL", frame, ProcessVariablesDlgProc,
                                   static_cast<LPARAM>(frame));
    if (!page) return;
    s.pages[kValuePageIndex] = page;
    // TCM_SETCURSEL sends no change notification, so OnFrameTabChanged does not run here and
    // InitProcessDataDialog shows the page itself.
    SendMessageA(s.tab, TCM_SETCURSEL, kValuePageIndex, 0);
}

void InsertFrameTabs() {
    auto& s = FrameState();
    for (int32_t i = 0; i < kFrameTabCount; ++i) {
        std::string caption = i == 0 ? "General" : "Tab " + std::to_string(i);
        TCITEMA item;
        item.mask = TCIF_TEXT;
        // The tab control copies the text during the call, so a caption that lives for one turn of
        // the loop is enough.
        item.pszText = caption.data();
        SendMessageA(s.tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

// Tab and Shift+Tab from the tab control go into the value page and wrap there.
LRESULT FrameTabSubclassProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = FrameState();
    // For WM_SETFOCUS, wParam is the window that lost the focus. Together with the Shift key it
    // tells FocusIntoPage which way the user is moving. The message still goes on to the control's
    // own procedure afterwards.
    if (message == WM_SETFOCUS) {
        const int32_t current = static_cast<int32_t>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
        if (current >= 0 && current < kFrameTabCount)
            FocusIntoPage(s.focus[current], static_cast<HWND>(wParam), (GetKeyState(VK_SHIFT) & 0x8000) != 0, false);
    }
    return CallWindowProcA(s.tabPreviousProc, tab, message, wParam, lParam);
}

// The order matters: the tabs must exist before the page selects its own, and the page must exist
// before the focus lists are built from it. The tab control is subclassed last, when those lists
// are ready for its focus handler.
void InitProcessDataDialog(HWND frame) {
    auto& s = FrameState();
    s.tab = GetDlgItem(frame, kFrameTab);
    InsertFrameTabs();
    CreateProcessValuePage(frame);
    if (HWND page = ValuePage()) {
        // GetWindowRect gives screen coordinates, while a child is placed in its parent's client
        // coordinates. The page keeps its place and size and is made visible.
        RECT r{};
        GetWindowRect(page, &r);
        MapScreenRectToClient(frame, &r);
        SetWindowPos(page, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    for (int32_t i = 0; i < kFrameTabCount; ++i) s.focus[i] = BuildPageFocusList(s.pages[i]);
    s.tabPreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(s.tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameTabSubclassProc)));
}

// The page closes (and is destroyed) after the dialog ended; the value block is freed unless the
// page keeps it.
void ReleaseProcessDataFrame() {
    auto& s = FrameState();
    bool keepBlock = false;
    if (HWND page = ValuePage()) {
        // The page is asked while its window still exists; a refusal means that it keeps the value
        // block, which then must not be freed here.
        keepBlock = PageRefused(page, opm::PageClosing, 0);
        DestroyWindow(page);
    }
    // A movable block has to be unlocked before it is freed, and the page may have locked it more
    // than once, so the loop runs until the lock count is 0.
    if (s.valueBlock && !keepBlock) {
        while (GlobalFlags(s.valueBlock) & GMEM_LOCKCOUNT) GlobalUnlock(s.valueBlock);
        GlobalFree(s.valueBlock);
    }
    if (s.tab && s.tabPreviousProc && IsWindow(s.tab))
        SetWindowLongPtrA(s.tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s.tabPreviousProc));
    FreePageFocusLists(s.focus);
    // The reset also marks the frame as released: s.frame becomes 0, so the WM_DESTROY that
    // follows a normal close does not release it all again.
    s = ProcessDataFrameState{};
}

void CloseFrameTables(HWND frame) {
    auto& s = FrameState();
    if (!s.tablesOpen) return;
    // Cleared before the tables are closed, because the error box below runs a message loop and a
    // second call arriving through it must not close them again.
    s.tablesOpen = false;
    const int32_t status = CloseProcessEditTables();
    if (status != 0) ShowCatalogError(frame, 0, status);
}

// EndDialog only marks the dialog as ended; the window is destroyed after the dialog procedure
// returns. The page and the tab control therefore still exist when they are released.
void CloseProcessDataDialog(HWND frame) {
    CloseFrameTables(frame);
    EndDialog(frame, 0);
    ReleaseProcessDataFrame();
}

void AcceptProcessData(HWND frame, WPARAM command) {
    HWND page = ValuePage();
    // Saving is tried only when validation passes, and a refusal of either leaves the dialog open
    // with its tables. The change flags and the notice follow only after a successful save.
    if (PageRefused(page, opm::PageValidate, 0) || PageRefused(page, opm::PageSave, command)) return;
    SetDialogChanged(CurrentDiagramWindow());
    SetViewChangesPending(true);
    BroadcastChangeNotice('O');
    CloseProcessDataDialog(frame);
}

// Only the tab with a page can be chosen; any other puts the previous one back.
void OnFrameTabChanged() {
    auto& s = FrameState();
    const int32_t chosen = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0));
    HWND page = chosen >= 0 && chosen < kFrameTabCount ? s.pages[chosen] : 0;
    if (page) {
        ShowWindow(page, SW_SHOW);
        PageRefused(page, opm::PageActivated, 0);
        SetFocus(s.tab);
    } else if (s.pendingTab >= 0) {
        SendMessageA(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(s.pendingTab), 0);
        SendMessageA(s.tab, TCM_SETCURFOCUS, static_cast<WPARAM>(s.pendingTab), 0);
        SetFocus(s.tab);
    }
    s.pendingTab = -1;
}

INT_PTR ProcessDataDlgProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = FrameState();
    switch (message) {
    case WM_INITDIALOG: {
        s = ProcessDataFrameState{};
        s.frame = frame;
        // Set before the tables are opened, so that CloseFrameTables also runs its close after an
        // opening that failed partway.
        s.tablesOpen = true;
        const int32_t status = OpenProcessEditTables();
        if (status != 0) {
            ShowCatalogError(frame, 0, status);
            CloseFrameTables(frame);
            EndDialog(frame, 0);
            // With the state reset, the WM_DESTROY of this failed dialog finds another frame
            // handle and releases nothing.
            s = ProcessDataFrameState{};
            return TRUE;
        }
        InitProcessDataDialog(frame);
        SetViewChangesPending(false);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != s.tab) return FALSE;
        // The FALSE returned here allows the change; a tab without a page is only undone
        // afterwards, at TCN_SELCHANGE.
        if (header->code == TCN_SELCHANGING) s.pendingTab = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0));
        else if (header->code == TCN_SELCHANGE) OnFrameTabChanged();
        return FALSE;
    }
    case WM_COMMAND: {
        const int32_t id = LOWORD(wParam);
        // Commands 402 and 407 accept the data as OK does, and the page's save receives the
        // command number. Other commands except Cancel go to the selected tab's page.
        if (id == IDOK || id == 402 || id == 407) AcceptProcessData(frame, static_cast<WPARAM>(id));
        else if (id == IDCANCEL) CloseProcessDataDialog(frame);
        else {
            const int32_t current = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0));
            ForwardShortcutToPage(current >= 0 && current < kFrameTabCount ? s.pages[current] : 0, id, 0);
        }
        return TRUE;
    }
    case WM_DESTROY:
        // Ended without Cancel (closed from outside): the same release.
        if (s.frame == frame) {
            CloseFrameTables(frame);
            ReleaseProcessDataFrame();
        }
        return FALSE;
    // A result of 0 leaves the colours to the default dialog handling.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return 0;
    default: return FALSE;
    }
}

}  // namespace

int32_t OpenProcessDataDialog(HWND owner) {
    // The frame reads the process record into the object dialogs' working copy; an object dialog
    // that opened it keeps its own, unsaved, copy.
    std::array<uint8_t, kProcessRecordCopySize> outerRecord{};
    std::memcpy(outerRecord.data(), ObjectDialogWorkingData().processRecord, outerRecord.size());
    RegisterObjectDialogTemplates(GetModuleHandle(nullptr));
    RegisterProcessVariablesPage(GetModuleHandle(nullptr));
    EnsurePageGridClass();
    if (DialogBoxParamA(GetModuleHandle(nullptr), "SAMPLESpat", owner, ProcessDataDlgProc, 0) == -1)
        MessageBoxA(0, "Can't load dialog box!\n", nullptr, MB_OK);
    // DialogBoxParamA returns only once the frame is closed, so the outer dialog gets its copy
    // back unchanged, also when the frame could not be made.
    std::memcpy(ObjectDialogWorkingData().processRecord, outerRecord.data(), outerRecord.size());
    return 0;
}
