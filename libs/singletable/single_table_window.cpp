// The single-table window: the result grid over the caller's cell file, one step smaller than the
// tables window's grids and selecting whole rows. It tells its parent its height whenever it is
// sized (1835) and passes on the row a click chose (1836); it exports its table to a spreadsheet
// file (1121) and writes it as a routing SQL script (1147 asks for the file, 1148 writes it).
#include "libs/singletable/singletable.h"
#include "libs/singletable/single_table_window.h"

#include "shared/sheetgrid/sheet_grid.h"
#include "shared/sheetgrid/sheet_export.h"

#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <map>

namespace {

constexpr char kClassName[] = "TARVIK_SHEET";
constexpr char kTitle[] = "PARENT OF SS";
constexpr UINT kNewSplit = 1835;
constexpr UINT kExport = 1121;
constexpr UINT kPromptRoutingSql = 1147;
constexpr UINT kSetProcessName = 1149;

// The grid of each table window; the grid itself belongs to its margin window.
std::map<HWND, CSheetGrid*>& Grids() {
    static std::map<HWND, CSheetGrid*> grids;
    return grids;
}

// The record handed to the window being created.
HGLOBAL& PendingRecord() {
    static HGLOBAL record = 0;
    return record;
}

HINSTANCE UnitabInstance() { return GetModuleHandleA("Unitab"); }

void FreeRecord(HGLOBAL record) {
    if (record == 0) return;
    if (const auto* r = GlobalSize(record) >= unitab_record::size ? static_cast<const uint8_t*>(GlobalLock(record))
                                                                  : nullptr) {
        if (const HGLOBAL names = bytes::load_u32(r, unitab_record::names)) GlobalFree(names);
        GlobalUnlock(record);
    }
    GlobalFree(record);
}

// The grid over what the record says; the record and its name block are freed.
CSheetGrid* BuildUnitabGrid(HWND window, HGLOBAL record) {
    const auto* r = record != 0 && GlobalSize(record) >= unitab_record::size
                        ? static_cast<const uint8_t*>(GlobalLock(record))
                        : nullptr;
    if (r == nullptr) {
        FreeRecord(record);
        return nullptr;
    }
    const int32_t columns = std::max(bytes::load_i32(r, unitab_record::columns), 0);
    const int32_t cells = std::max(bytes::load_i32(r, unitab_record::cells), 0);
    auto* grid = new CSheetGrid;
    if (!grid->CreateGrid(window, 0, columns > 0 ? cells / columns : 0, columns, 0)) {
        delete grid;
        GlobalUnlock(record);
        FreeRecord(record);
        return nullptr;
    }
    grid->AllocateColumns(columns);
    const HGLOBAL names = bytes::load_u32(r, unitab_record::names);
    const auto* n = names != 0 ? static_cast<const uint8_t*>(GlobalLock(names)) : nullptr;
    const size_t room = n != nullptr ? GlobalSize(names) / unitab_record::name_bytes : 0;
    for (int32_t c = 0; c < columns; ++c) {
        const std::string name = static_cast<size_t>(c) < room
                                     ? bytes::load_text(n, c * unitab_record::name_bytes, unitab_record::name_bytes)
                                     : std::string();
        grid->SetColumnTitle(name + " ", c + 1);
    }
    if (n != nullptr) GlobalUnlock(names);
    grid->cellFileName = bytes::load_text(r, unitab_record::path, unitab_record::path_bytes);
    grid->cellFile = static_cast<HFILE>(bytes::load_i32(r, unitab_record::file));
    grid->ShrinkFont();
    grid->FitColumnsToTitles();
    // A routing table's station and docket names are longer than its short titles.
    grid->WidenColumnsToCells();
    grid->sunkenCells = true;
    grid->selectionMode = sheet_grid_selection::rows;
    grid->editingEnabled = false;
    GlobalUnlock(record);
    FreeRecord(record);
    return grid;
}

CSheetGrid* GridOf(HWND window) {
    auto it = Grids().find(window);
    return it != Grids().end() ? it->second : nullptr;
}

// The Save As dialog for the routing script; a confirmed name goes to the window as 1148.
void PromptRoutingSqlFile(HWND window) {
    char path[MAX_PATH] = "*.txt";
    OPENFILENAMEA request{};
    request.hwndOwner = window;
    request.lpstrFilter = "Text Files *.txt\0*.txt\0\0";
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrDefExt = "txt";
    request.Flags = OFN_OVERWRITEPROMPT;
    if (GetSaveFileNameA(&request))
        SendMessageA(window, sheet_grid_message::writeRoutingSql, 0, reinterpret_cast<LPARAM>(path));
}

LRESULT CALLBACK UnitabWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        if (CSheetGrid* grid = BuildUnitabGrid(window, PendingRecord())) Grids()[window] = grid;
        PendingRecord() = 0;
        break;
    case WM_SIZE:
    case sheet_grid_message::relayout:
        if (CSheetGrid* grid = GridOf(window)) {
            for (HWND w : {grid->body, grid->titleBar, grid->margin}) SendMessageA(w, sheet_grid_message::relayout, 0, 0);
            RECT client{};
            GetClientRect(window, &client);
            SendMessageA(GetParent(window), kNewSplit, static_cast<WPARAM>(client.bottom), 0);
        }
        break;
    case kExport:
        if (CSheetGrid* grid = GridOf(window)) ExportTableToSheet(window, *grid);
        break;
    case kPromptRoutingSql:
        PromptRoutingSqlFile(window);
        break;
    case sheet_grid_message::writeRoutingSql:
        if (CSheetGrid* grid = GridOf(window)) SendMessageA(grid->body, message, wParam, lParam);
        break;
    case kSetProcessName:
        if (CSheetGrid* grid = GridOf(window); grid != nullptr && lParam != 0)
            grid->processName = std::string(reinterpret_cast<const char*>(lParam)).substr(0, 199);
        break;
    case sheet_grid_message::rowChosen:
        SendMessageA(GetParent(window), message, wParam, lParam);
        break;
    case WM_DESTROY:
        Grids().erase(window);
        DefWindowProcA(window, message, wParam, lParam);
        return 1;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterUnitabClass() {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = UnitabWndProc;
    wc.cbWndExtra = 12;
    wc.hInstance = UnitabInstance();
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);  // already registered: the class stays as it is
}

}  // namespace

const UnitabTable* UnitabTableOf(HWND window) {
    static UnitabTable view;
    const CSheetGrid* grid = GridOf(window);
    if (grid == nullptr) return nullptr;
    view = UnitabTable{grid->columns, grid->rows, grid->titles, grid->cellFile, grid->cellFileName,
                       grid->processName, grid->body, grid->selectedRow, grid->RowPitch(), grid->widths};
    return &view;
}

extern "C" HWND _CreateUNITABTable(HWND parent, const int32_t* rectangle, HGLOBAL record) {
    if (parent == 0 || rectangle == nullptr) {
        FreeRecord(record);
        return 0;
    }
    RegisterUnitabClass();
    PendingRecord() = record;
    HWND window = CreateWindowExA(0, kClassName, kTitle, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_THICKFRAME,
                                  rectangle[0], rectangle[1], rectangle[2], rectangle[3], parent, 0, UnitabInstance(),
                                  nullptr);
    // A window that could not be made took nothing: the record and its names go all the same.
    if (window == 0 && PendingRecord() != 0) FreeRecord(PendingRecord());
    PendingRecord() = 0;
    return window;
}
