// The editor's windows and dialogs that the frame's commands open, and the selection commands. The
// bitmap library window exists with its picture grid and its Select and Cancel buttons; the model
// validation window, the find-and-replace and insert-objects dialogs and the communication diagram
// come with the editor itself, and tell the user so in this version.
#include "app/base/message_boxes.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include "app/store/repository.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

namespace de = diagram_element;

namespace {

constexpr const char* kBitmapLibraryClass = "BmpClass";
constexpr int kSelectButton = 5;
constexpr int kCancelButton = 100;
constexpr int kCell = 40;
constexpr int kColumns = 10;
constexpr int kRows = 5;

struct BitmapLibraryState {
    HWND window = 0;
    HWND owner = 0;
};

BitmapLibraryState& BitmapLibraryInstance() {
    static BitmapLibraryState library;
    return library;
}

void PaintPictures(HWND window, HDC dc) {
    const int32_t lock = LockRepoTable(records::bitmap_table::table.number, 0);
    if (lock == repo_lock::Failed) return;
    RepoReply access = RunRepoRequest(repo_op::Access, records::bitmap_table::table.number, 0, 0, nullptr);
    ReleaseRepoTable(lock, records::bitmap_table::table.number, 0);
    if (access.status != 0 || access.recordNumber <= 0) return;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(access.records));
    if (!records) return;
    const int32_t count = access.count < kColumns * kRows ? access.count : kColumns * kRows;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = ElementInt(records + static_cast<size_t>(i) * static_cast<size_t>(access.recordNumber), 0);
        if (HBITMAP picture = CreateLibraryBitmap(dc, key)) {
            StretchBitmapToDC(dc, picture, 15 + (i % kColumns) * kCell + 4, 15 + (i / kColumns) * kCell + 4, 32, 32);
            DeleteObject(picture);
        }
    }
    GlobalUnlock(access.records);
    (void)window;
}

void CloseLibrary(HWND window) {
    BitmapLibraryState& b = BitmapLibraryInstance();
    if (b.owner && IsWindow(b.owner)) EnableWindow(b.owner, TRUE);
    b.owner = 0;
    b.window = 0;
    DestroyWindow(window);
}

}  // namespace

LRESULT BitmapLibraryWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintPictures(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kSelectButton || LOWORD(wParam) == kCancelButton) {
            CloseLibrary(window);
            return 0;
        }
        break;
    case WM_CLOSE:
        CloseLibrary(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void OpenBitmapLibrary(HWND owner, int32_t flag) {
    BitmapLibraryState& b = BitmapLibraryInstance();
    if (b.window && IsWindow(b.window)) {
        SetFocus(b.window);
        return;
    }
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = BitmapLibraryWndProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kBitmapLibraryClass;
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, kBitmapLibraryClass, "BitMap Library", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100,
                                  540, 290, owner, 0, 0, nullptr);
    if (!window) return;
    // The frame may have registered the class with a stand-in procedure: this window answers here.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BitmapLibraryWndProc));
    CreateWindowExA(0, "Button", "&Select", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 222, 193, 25, window,
                    static_cast<HMENU>(kSelectButton), 0, nullptr);
    CreateWindowExA(0, "Button", "&Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 213, 222, 193, 25, window,
                    static_cast<HMENU>(kCancelButton), 0, nullptr);
    if (flag) ShowWindow(GetDlgItem(window, kSelectButton), SW_HIDE);
    b.window = window;
    b.owner = owner;
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
}

HWND BitmapLibraryWindow() {
    const BitmapLibraryState& b = BitmapLibraryInstance();
    return b.window && IsWindow(b.window) ? b.window : 0;
}

void OpenModelValidationWindow() { ShowNotAvailable(0, "The process model validation"); }

void OpenFindReplaceDialog(HWND owner) { ShowNotAvailable(owner, "Find and replace of diagram objects"); }

void ResetFindReplaceDialog() {}

void OpenInsertObjectsDialog(HWND owner) { ShowNotAvailable(owner, "Inserting objects"); }

void OpenCommunicationDiagram() { ShowNotAvailable(0, "The communication diagram"); }

void SelectAllDiagramElements() {
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            if (!IsElementDeleted(e)) e[de::kHighlight] = 1;
        }
    }
    if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
}

void SelectDiagramRow() {
    const int32_t selected = CurrentDiagram().selectedIndex;
    {
        ElementArray array;
        if (selected < de::kFirstElement || !array.valid(selected)) return;
        const uint8_t* s = array.at(selected);
        const int32_t top = ElementInt(s, de::kTop), bottom = ElementInt(s, de::kBottom);
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            if (IsElementDeleted(e) || ElementInt(e, de::kLevelId) != ElementInt(s, de::kLevelId)) continue;
            const int32_t centre = (ElementInt(e, de::kTop) + ElementInt(e, de::kBottom)) / 2;
            if (centre >= top && centre <= bottom) e[de::kHighlight] = 1;
        }
    }
    if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
}
