// The form document: a "DocWClass" child of a pane of the main program hosting the spreadsheet
// grid, filled with the documentation of a process, with a right-click menu of formatting, editing,
// file and print commands. Each document window keeps its own file name, file type and whether
// its sheet changed since it was last read or saved.
#include "libs/documents/documents_internal.h"
#include "libs/documents/form_document.h"

#include "shared/grid/form_grid.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Shows a documentation sheet in a child window and carries out the commands given to it.
// _Create_Form_Document checks the input files, creates the window and has the grid filled. A menu
// choice comes back to DocumentWndProc as WM_COMMAND, RunCommand turns it into grid calls, and
// ShowStatus reports a failing status. The handlers share one map from window to
// FormDocumentState: WM_CREATE adds the entry and WM_DESTROY erases it, so code that runs after a
// possible close must look the state up again.
constexpr const char* kDocumentClass = "DocWClass";
constexpr const char* kUntitled = "(Untitled)";

// The popup menu belongs to this record and is destroyed in WM_DESTROY. An empty fileName and
// "(Untitled)" mean the same to Save, which then asks for a name. A fileType of 0 means not chosen
// yet, so the type comes from the path or defaults to a workbook.
struct FormDocumentState {
    HMENU popup = 0;
    HWND grid = 0;
    std::string fileName;  // "" or "(Untitled)" until read or saved
    int32_t fileType = 0;
    bool modified = false;
};

// std::map keeps its elements in place when others are added or erased. A FormDocumentState
// reference held during a command therefore stays valid while another document opens, until its
// own entry is erased.
std::map<HWND, FormDocumentState>& Documents() {
    static std::map<HWND, FormDocumentState> documents;
    return documents;
}

// Gives null before WM_CREATE has added the entry and after WM_DESTROY has erased it. Windows
// sends messages at both times, so callers must test the result.
FormDocumentState* StateOf(HWND window) {
    auto found = Documents().find(window);
    return found == Documents().end() ? nullptr : &found->second;
}

// Returned by reference, so there is one shared slot. The class registration and CreateWindowExA
// must be given the same instance, or the class is not found.
HINSTANCE& LibraryInstance() {
    static HINSTANCE instance = 0;
    return instance;
}

// A long path is cut to fit the buffer, since snprintf writes at most 599 characters and the
// closing zero.
void SetTitle(HWND window, const std::string& name) {
    char text[600];
    std::snprintf(text, sizeof text, "%s - %s", "Document", name.c_str());
    SetWindowTextA(window, text);
}

// The id arrives in the low word of WM_COMMAND and must have a case in RunCommand. An id without
// one gives -1 and the choice does nothing in this module.
struct PopupItem {
    UINT id;
    const char* text;
};
constexpr PopupItem kPopupItems[] = {
    {24, "FORMATCUSTOM_NUMBER"}, {13, "SHOW"},         {14, "ALLOW"},        {25, "COLUMN_WIDTH"},
    {26, "ROW_HEIGHT"},          {105, "FONT"},        {106, "BORDER"},      {107, "PATTERN"},
    {27, "COLOR PALETTE"},       {104, "ALIGN"},       {12, "SORT"},         {24323, "COPY"},
    {24322, "CUT"},              {5, "DELETE"},        {24324, "PASTE"},     {24334, "SAVE AS"},
    {24336, "PAGE SETUP"},       {24335, "FILE PRINT"}, {24337, "PRINTER SETUP"}, {2, "PRINT AREA"},
    {4, "PAGE BREAK"},
};

// WIN.INI [WINDOWS] device: a printer is installed when it splits into three non-empty parts.
bool PrinterInstalled() {
    // The default ",,," stands in when the entry is missing and yields no parts.
    // "Printer,DRV,LPT1:" yields 3 and passes, while "Printer,,LPT1:" yields 2 and fails.
    char device[200] = {};
    GetProfileStringA("WINDOWS", "device", ",,,", device, sizeof device);
    int parts = 0;
    const char* start = device;
    // The loop also handles the closing zero as a separator, so the last part is counted before
    // the loop ends.
    for (const char* p = device;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (p > start) ++parts;
            if (*p == '\0') break;
            start = p + 1;
        }
    }
    return parts >= 3;
}

// Shows its own message and returns false. The print commands then return 0, which keeps
// ShowStatus from showing a second box.
bool PrinterCheck() {
    if (PrinterInstalled()) return true;
    ShowDocumentBox(GetFocus(), "No printer installed.", MB_OK);
    return false;
}

// Applied before each print command, so these margins, properties and scale replace whatever the
// sheet held from an earlier command.
void PrintSettings(HWND grid) {
    GridSetPrintProperty35(grid, 0);
    GridSetPrintProperty37(grid, 1);
    GridSetPrintProperty38(grid, 0);
    GridSetPrintMargin42(grid, 0.0);
    GridSetPrintMargin44(grid, 0.0);
    GridSetPrintProperty39(grid, 1);
    GridSetPrintProperty36(grid, 0);
    GridSetPrintProperty60(grid, 0);
    GridSetPrintScale(grid, 85, 0, 1, 1);
}

// Insert and delete shift whole rows when the selection spans every shown column.
int32_t ShiftKind(HWND grid) {
    int32_t columns = 0, r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    GridGetMaxCol(grid, &columns);
    GridGetSelection(grid, 0, &r1, &c1, &r2, &c2);
    // With 10 columns, a selection of columns 1 to 10 gives 1 and one of columns 2 to 10 gives 2.
    return c1 == 1 && c2 >= columns ? 1 : 2;
}

// The extension is lowered first, so "A.TXT" counts as text. A path with no dot, or with any other
// ending, is taken as a workbook.
int32_t TypeOfPath(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos) {
        std::string extension = path.substr(dot);
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".txt") return form_grid_file::text;
    }
    return form_grid_file::workbook;
}

// Writes the sheet and returns the grid's status, 0 for success. Without a usable name it asks for
// one first. A nonzero status from that dialog is returned before the name, type or title has
// changed.
int32_t Save(HWND window, FormDocumentState& doc, const std::string& path) {
    std::string name = path;
    if (name.empty() || name == kUntitled) {
        char chosen[512] = {};
        int32_t type = doc.fileType == 0 ? form_grid_file::workbook : doc.fileType;
        if (const int32_t status = GridSaveFileDialog(doc.grid, "Export", chosen, 511, &type)) return status;
        name = chosen;
        doc.fileType = type;
        doc.fileName = name;
        SetTitle(window, name);
    }
    int32_t type = doc.fileType == 0 ? TypeOfPath(name) : doc.fileType;
    // Types 1 and 2 are written as 5 and 4. The replaced type is kept in the state, so the next
    // save starts from it. Case 24347 makes the same replacement and has to stay in step.
    if (type == 1) type = 5;
    if (type == 2) type = 4;
    doc.fileType = type;
    GridPrepareWrite(doc.grid);
    const int32_t status = GridWriteFile(doc.grid, name.c_str(), type);
    // Only a successful write clears the flag, so after a failure the user is still asked about
    // the changes on close.
    if (status == 0) doc.modified = false;
    return status;
}

// Before the sheet is replaced or closed: offers to save a changed sheet. False when the user
// cancels (or the save fails), and the command stops.
bool OfferToSave(HWND window, FormDocumentState& doc) {
    if (!doc.modified) return true;
    const std::string name = doc.fileName.empty() ? kUntitled : doc.fileName;
    const int answer = ShowDocumentBox(window, "Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    // No lets the command go on but leaves the modified flag set. The New and Open commands clear
    // it once the grid has replaced the sheet, so a failed read still counts as unsaved changes.
    if (answer == IDNO) return true;
    const int32_t status = Save(window, doc, doc.fileName);
    return status == 0;
}

void ShowStatus(HWND window, HWND grid, int32_t status) {
    // Status 23 is passed over silently like 0. For other values the text comes from the grid
    // itself.
    if (status == 0 || status == 23) return;
    char text[512] = {};
    GridGetErrorText(grid, status, text, sizeof text);
    ShowDocumentBox(window, text, MB_OK | MB_ICONWARNING);
}

// A dialog that changed the sheet (OK) leaves the document to be saved.
int32_t KeepChange(FormDocumentState& doc, int32_t status) {
    if (status == 0) doc.modified = true;
    return status;
}

// Returns the grid's status for ShowStatus, 0 when there is nothing to report, or -1 for an
// unknown id, which DocumentWndProc then passes to DefWindowProcA. Cases that change the sheet
// must set the modified flag, directly or through KeepChange, or OfferToSave will not ask.
int32_t RunCommand(HWND window, FormDocumentState& doc, UINT id, LPARAM lParam) {
    const HWND g = doc.grid;
    switch (id) {
    case 1: GridEditInsert(g, ShiftKind(g)); doc.modified = true; return 0;
    case 5: GridEditDelete(g, ShiftKind(g)); doc.modified = true; return 0;
    case 2: if (!PrinterCheck()) return 0; PrintSettings(g); return GridSetPrintArea(g);
    case 3: if (!PrinterCheck()) return 0; PrintSettings(g); return GridDocCommand3(g);
    case 4: return GridAddPageBreak(g);
    case 6: return GridDocCommand6(g);
    case 7: return GridDocCommand7(g);
    case 8: return GridDocCommand8(g);
    case 9: return GridDocCommand9(g);
    case 10: return GridDocCommand10(g);
    case 11: return GridDocCommand11(g);
    case 12: return KeepChange(doc, GridSortDialog(g));
    case 13: return ShowSheetShowDialog(window, g);
    case 14: return ShowSheetAllowDialog(window, g);
    case 15: return GridDocCommand15(g);
    case 16: return GridDocCommand16(g);
    case 17: return GridDocCommand17(g);
    case 18: return GridDocCommand18(g);
    case 19: return GridDocCommand19(g);
    case 20: return GridDocCommand20(g);
    case 21: return GridDocCommand21(g);
    case 22: return GridDocCommand22(g);
    case 23: return GridDocCommand23(g);
    case 24: return KeepChange(doc, GridNumberFormatDialog(g));
    case 25: return KeepChange(doc, GridColWidthDialog(g));
    case 26: return KeepChange(doc, GridRowHeightDialog(g));
    case 27: return GridColorPaletteDialog(g);
    // The ids map onto the clear kinds 1 to 3, so 102 clears with kind 2.
    case 101: case 102: case 103: doc.modified = true; return GridEditClear(g, static_cast<int32_t>(id - 100));
    case 104: return KeepChange(doc, GridAlignmentDialog(g));
    case 105: return KeepChange(doc, GridFontDialog(g));
    case 106: return KeepChange(doc, GridBorderDialog(g));
    case 107: return GridPatternDialog(g);
    case 108: return GridDocCommand108(g);
    case 109: return GridSetProperty68(g, 1);
    case 24322: doc.modified = true; return GridEditCut(g);
    case 24323: return GridEditCopy(g);
    case 24324: doc.modified = true; return GridEditPaste(g);
    case 24331: {
        // A cancelled question returns 0 and not an error, because the user's own choice needs no
        // message.
        if (!OfferToSave(window, doc)) return 0;
        const int32_t status = GridNewDocument(g);
        if (status == 0) {
            doc.fileName = kUntitled;
            doc.fileType = 0;
            doc.modified = false;
            SetTitle(window, doc.fileName);
        }
        return status;
    }
    case 24332: {
        if (!OfferToSave(window, doc)) return 0;
        char path[512] = {};
        GridOpenFileDialog(g, nullptr, window, path, sizeof path);
        // The buffer starts as zeros, so an empty path means that no file was picked, and the
        // sheet stays as it is.
        if (path[0] == '\0') return 0;
        const int32_t type = TypeOfPath(path);
        const int32_t status = GridReadFile(g, path, type);
        // The name is the document's only once its file was read.
        if (status == 0) {
            doc.fileName = path;
            doc.fileType = type;
            doc.modified = false;
            SetTitle(window, doc.fileName);
        }
        return status;
    }
    case 24333: return Save(window, doc, doc.fileName);
    case 24334: {
        char path[512] = {};
        int32_t type = doc.fileType == 0 ? form_grid_file::workbook : doc.fileType;
        const int32_t status = GridSaveFileDialog(g, "Save As", path, sizeof path, &type);
        if (status != 0) return status;
        doc.fileName = path;
        doc.fileType = type;
        SetTitle(window, doc.fileName);
        // The name chosen above is passed on, so Save goes straight to writing and does not open
        // its own dialog.
        return Save(window, doc, doc.fileName);
    }
    case 24335: if (!PrinterCheck()) return 0; PrintSettings(g); return GridPrint(g, 0);
    case 24336: if (!PrinterCheck()) return 0; PrintSettings(g); return GridPageSetupDialog(g);
    case 24337: if (!PrinterCheck()) return 0; PrintSettings(g); return GridPrinterSetupDialog(g);
    case 24338:
        // SendMessageA returns after the parent has handled the close, which may have destroyed
        // this window and erased its state. Nothing after this line may use doc.
        if (OfferToSave(window, doc)) SendMessageA(GetParent(window), WM_CLOSE, 0, 0);
        return 0;
    case 24346: ShowDocumentBox(window, "Brevalto", MB_OK | MB_ICONINFORMATION); return 0;
    // Writes a copy to the path that lParam points to. The document's name, type and modified flag
    // stay as they were, so this does not count as saving. The sender must be in the same process,
    // since WM_COMMAND carries the bare pointer across unchanged.
    case 24347: {
        const char* path = reinterpret_cast<const char*>(lParam);
        if (path == nullptr || *path == '\0') return 1;
        int32_t type = doc.fileType == 0 ? TypeOfPath(path) : doc.fileType;
        if (type == 1) type = 5;
        if (type == 2) type = 4;
        GridPrepareWrite(g);
        return GridWriteFile(g, path, type);
    }
    default: return -1;
    }
}

LRESULT CALLBACK DocumentWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // Indexing the map creates the entry. The grid is created after it, so that messages
        // arriving meanwhile find a state, though its grid may still be 0.
        FormDocumentState& doc = Documents()[window];
        doc.popup = CreatePopupMenu();
        for (const PopupItem& item : kPopupItems) AppendMenuA(doc.popup, MF_STRING, item.id, item.text);
        // Byte offsets 0 and 4 lie in the extra window bytes reserved by cbWndExtra in
        // RegisterDocumentClass. With fewer than 8 bytes there, these calls would fail.
        SetWindowLongA(window, 0, static_cast<LONG>(doc.popup));
        CreateFormGridWindow(window, &doc.grid);
        SetWindowLongA(window, 4, static_cast<LONG>(doc.grid));
        // Only the title says "(Untitled)" here, while fileName stays empty.
        SetTitle(window, kUntitled);
        return 0;
    }
    case WM_SIZE:
        if (FormDocumentState* doc = StateOf(window)) MoveFormGrid(doc->grid, 0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COMMAND:
        if (FormDocumentState* doc = StateOf(window)) {
            const UINT id = LOWORD(wParam);
            const int32_t status = RunCommand(window, *doc, id, lParam);
            if (status == -1) break;
            // Close may have taken the window with it.
            if (const FormDocumentState* after = StateOf(window); after != nullptr && id != 1 && id != 5)
                ShowStatus(window, after->grid, status);
            return 0;
        }
        break;
    case WM_RBUTTONUP:
        if (FormDocumentState* doc = StateOf(window)) {
            // Coordinates are signed 16-bit values. On a screen left of the main one, -5 arrives
            // as 65531, and the cast turns it back into -5. This message gives client coordinates,
            // but TrackPopupMenu wants screen coordinates.
            POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            ClientToScreen(window, &at);
            TrackPopupMenu(doc->popup, TPM_LEFTBUTTON, at.x, at.y, 0, window, nullptr);
        }
        return 0;
    case WM_CONTEXTMENU:
        // A right click on the sheet reaches the document from the grid, at screen coordinates.
        if (FormDocumentState* doc = StateOf(window))
            TrackPopupMenu(doc->popup, TPM_LEFTBUTTON, static_cast<int16_t>(LOWORD(lParam)),
                           static_cast<int16_t>(HIWORD(lParam)), 0, window, nullptr);
        return 0;
    case WM_DESTROY:
        if (FormDocumentState* doc = StateOf(window)) {
            // The menu is not attached to the window, so Windows does not free it along with the
            // window. It has to go before the erase, which ends the life of doc.
            if (doc->popup) DestroyMenu(doc->popup);
            Documents().erase(window);
        }
        GridDestroyHook();
        GridDestroyStub();
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Runs for each new document. Once the class exists, RegisterClassA fails and the result is
// ignored, since the class already registered serves as well.
void RegisterDocumentClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DocumentWndProc;
    wc.cbWndExtra = 12;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(0, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "Document_MENU";
    wc.lpszClassName = kDocumentClass;
    RegisterClassA(&wc);
}

// Property 72 is set to 1 here and back to 0 by _Create_Form_Document after the layout. An exit
// added between the two would have to reset it as well.
void SetSheetDefaults(HWND grid) {
    GridSetProperty72(grid, 1);
    GridSetAllowInCellEditing(grid, 0);
    GridSetAllowFormulas(grid, 1);
    GridSetAllowResize(grid, 1);
    GridSetAllowFillRange(grid, 0);
    GridSetAllowMoveRange(grid, 0);
    GridSetShowGridlines(grid, 0);
    GridSetShowColHeading(grid, 0);
    GridSetShowRowHeading(grid, 0);
    GridSetHScrollBar(grid, 1);
    GridSetVScrollBar(grid, 1);
    GridSetShowSelections(grid, 1);
}

}  // namespace

HWND FormDocumentGrid(HWND document) {
    const FormDocumentState* doc = StateOf(document);
    return doc ? doc->grid : 0;
}

std::string FormDocumentFileName(HWND document) {
    const FormDocumentState* doc = StateOf(document);
    return doc ? doc->fileName : std::string();
}

bool FormDocumentModified(HWND document) {
    const FormDocumentState* doc = StateOf(document);
    return doc && doc->modified;
}

void MarkFormDocumentModified(HWND document) {
    if (FormDocumentState* doc = StateOf(document)) doc->modified = true;
}

extern "C" HWND _Create_Form_Document(HWND pane, const char* reportPath, const char* notesPath,
                                      DocumentFormatCallback format, DocumentNoteCallback note, int32_t user,
                                      int32_t productFlag) {
    // The flag affects the caption of message boxes, so it is set before the first box can appear.
    SetDocumentProductFlag(productFlag);
    // The null test must come first, because the path is turned into a std::string for the call.
    // The signature test is a quick one, and OpenDocumentationInputs then checks the whole file.
    if (reportPath == nullptr || !IsReportDataFile(reportPath)) {
        ShowDocumentBox(pane, "No Document File", MB_OK);
        return 0;
    }
    DocumentationInputs inputs;
    std::string problem;
    if (OpenDocumentationInputs(reportPath, notesPath, format, note, user, &inputs, &problem) != 0) {
        ShowDocumentBox(pane, "The documentation cannot be shown: " + problem + ".", MB_OK | MB_ICONWARNING);
        return 0;
    }
    HINSTANCE instance = LibraryInstance();
    RegisterFormGridHostClass(instance);
    RegisterDocumentClass(instance);
    RECT client{};
    GetClientRect(pane, &client);
    // WM_CREATE is handled inside this call, so the state and its grid handle can be looked up as
    // soon as it returns.
    HWND window = CreateWindowExA(0, kDocumentClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, client.right,
                                  client.bottom, pane, 0, instance, nullptr);
    if (window == 0) {
        // From here on the inputs are open, and each way out has to close them.
        CloseDocumentationInputs(&inputs);
        return 0;
    }
    const HWND grid = FormDocumentGrid(window);
    SetSheetDefaults(grid);
    BuildDocumentationSheet(grid, inputs);
    // Painting was held while the sheet was laid out.
    GridSetProperty72(grid, 0);
    CloseDocumentationInputs(&inputs);
    // Without a grid the user gets this message, and the caller still receives the window.
    if (grid == 0) ShowDocumentBox(pane, "Formula One is not installed", MB_OK);
    return window;
}
