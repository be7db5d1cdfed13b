// The data matrices: per matrix its rows and columns from the repository tables, the cells and
// the sheet's common frame of title, headings, widths and borders.
#include "app/tables/windows/data_matrices.h"

#include "app/base/org_values.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/tables/view_services.h"
#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/grid/form_grid.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kMatrixChildKind = 11;

struct MatrixKind {
    int32_t menu;
    const char* title;
    const char* corner;
};
constexpr MatrixKind kMatrixKinds[] = {
    {6001, "Program Activities Matrix", "Fields - Objects"},
    {6002, "Data Flow Matrix", "Objects - Phis"},
    {6003, "Data Element Matrix", "Fields - Phis"},
    {6004, "Program Field Matrix", "Fields - Programs"},
};

struct MatrixWindow {
    int32_t menu = 0;
    HWND grid = 0;
    std::vector<int32_t> columns, rows;
};
std::map<HWND, MatrixWindow>& Matrices() {
    static std::map<HWND, MatrixWindow> windows;
    return windows;
}
MatrixGridMaker& GridMaker() {
    static MatrixGridMaker maker = nullptr;
    return maker;
}
int32_t g_creatingMenu = 0;

const MatrixKind* KindOf(int32_t menu) {
    for (const MatrixKind& k : kMatrixKinds)
        if (k.menu == menu) return &k;
    return nullptr;
}

std::vector<std::vector<uint8_t>> Records(int32_t table, int32_t field) {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(table, field, out);
    return out;
}

std::string Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void SetMatrixCell(HWND grid, int32_t row, int32_t column, const std::string& text) {
    GridSetCellText(grid, row, column, Trim(text.substr(0, 499)).c_str());
}

std::string CellText(HWND grid, int32_t row, int32_t column) {
    char text[16] = {};
    GridGetCellText(grid, row, column, text, sizeof text);
    return text;
}

void SetMatrixRangeFont(HWND grid, int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool bold, bool italic, COLORREF colour) {
    GridSelectRange(grid, r1, c1, r2, c2);
    char name[64] = {};
    int32_t size = 0, b = 0, i = 0, underline = 0, strikeout = 0, outline = 0, shadow = 0;
    COLORREF c = 0;
    GridGetFont(grid, name, sizeof name, &size, &b, &i, &underline, &strikeout, &c, &outline, &shadow);
    GridSetFont(grid, name, size / 20, bold, italic, underline, strikeout, colour, outline, shadow);
    GridSelectRange(grid, r1, c1, r1, c1);
}

int32_t IndexIn(const std::vector<int32_t>& list, int32_t id) {
    const auto it = std::find(list.begin(), list.end(), id);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

// ---- The four fillings ----

void FillProgramActivities(MatrixWindow& m) {
    std::vector<std::vector<uint8_t>> mappings;
    std::vector<int32_t> activities, fields;
    for (auto& r : Records(63, 2)) {
        if (r.size() < 20 || bytes::load_i32(r.data(), 16) <= 0) continue;
        activities.push_back(bytes::load_i32(r.data(), 4));
        fields.push_back(bytes::load_i32(r.data(), 12));
        mappings.push_back(r);
    }
    int32_t row = 3;
    for (const auto& f : Records(58, 1)) {
        const int32_t id = bytes::load_i32(f.data(), 0);
        if (IndexIn(fields, id) < 0 || IndexIn(m.rows, id) >= 0) continue;
        m.rows.push_back(id);
        SetMatrixCell(m.grid, row++, 1, bytes::load_text(f.data(), 4, 36));
    }
    int32_t column = 2;
    for (const auto& e : Records(15, 3)) {
        const int32_t id = bytes::load_i32(e.data(), 4);
        if (IndexIn(activities, id) < 0 || IndexIn(m.columns, id) >= 0) continue;
        m.columns.push_back(id);
        SetMatrixCell(m.grid, 2, column++, bytes::load_text(e.data(), 12, 36));
    }
    const auto access = Records(60, 1);
    for (const auto& map : mappings) {
        const int32_t field = bytes::load_i32(map.data(), 12);
        const int32_t r = IndexIn(m.rows, field), c = IndexIn(m.columns, bytes::load_i32(map.data(), 4));
        if (field <= 0 || r < 0 || c < 0) continue;
        for (const auto& a : access) {
            if (a.size() < 19 || bytes::load_i32(a.data(), 4) != bytes::load_i32(map.data(), 16)) continue;
            if (bytes::load_i32(a.data(), 8) != bytes::load_i32(map.data(), 8)) continue;
            SetMatrixCell(m.grid, r + 3, c + 2, AccessKindText(a[17]));
            break;
        }
    }
}

void FillDataFlow(MatrixWindow& m) {
    int32_t column = 3;
    for (const auto& p : Records(16, 2)) {
        m.columns.push_back(bytes::load_i32(p.data(), 0));
        SetMatrixCell(m.grid, 2, column++, bytes::load_text(p.data(), 8, 36));
    }
    int32_t row = 3;
    for (const auto& e : Records(15, 3)) {
        m.rows.push_back(bytes::load_i32(e.data(), 4));
        SetMatrixCell(m.grid, row, 1, bytes::load_text(e.data(), 12, 36));
        SetMatrixCell(m.grid, row++, 2, ElementKindText(e[350]));
    }
    auto mark = [&](int32_t element, int32_t c, const char* letter) {
        const int32_t r = IndexIn(m.rows, element);
        if (r < 0) return;
        const std::string held = CellText(m.grid, r + 3, c + 3);
        if (held.empty() || held == letter) SetMatrixCell(m.grid, r + 3, c + 3, letter);
        else SetMatrixCell(m.grid, r + 3, c + 3, "I/O");
    };
    for (const auto& link : Records(17, 0)) {
        const int32_t c = IndexIn(m.columns, bytes::load_i32(link.data(), 4));
        if (c < 0) continue;
        mark(bytes::load_i32(link.data(), 12), c, "O");
        mark(bytes::load_i32(link.data(), 20), c, "I");
    }
}

void FillDataElement(MatrixWindow& m) {
    for (const auto& pf : Records(62, 1)) {
        const int32_t phi = bytes::load_i32(pf.data(), 4), field = bytes::load_i32(pf.data(), 8);
        if (IndexIn(m.columns, phi) < 0) m.columns.push_back(phi);
        if (IndexIn(m.rows, field) < 0) m.rows.push_back(field);
        SetMatrixCell(m.grid, IndexIn(m.rows, field) + 3, IndexIn(m.columns, phi) + 2, "X");
    }
    for (const auto& p : Records(16, 2)) {
        const int32_t c = IndexIn(m.columns, bytes::load_i32(p.data(), 0));
        if (c >= 0) SetMatrixCell(m.grid, 2, c + 2, bytes::load_text(p.data(), 8, 36));
    }
    for (const auto& f : Records(58, 1)) {
        const int32_t r = IndexIn(m.rows, bytes::load_i32(f.data(), 0));
        if (r >= 0) SetMatrixCell(m.grid, r + 3, 1, bytes::load_text(f.data(), 4, 36));
    }
}

void FillProgramField(MatrixWindow& m) {
    int32_t column = 2;
    for (const auto& r : Records(3, 1)) {
        if (r.size() < 41 || r[40] != 3) continue;
        m.columns.push_back(bytes::load_i32(r.data(), 0));
        SetMatrixCell(m.grid, 2, column++, bytes::load_text(r.data(), 4, 36));
    }
    int32_t row = 3;
    for (const auto& f : Records(58, 1)) {
        if (f.size() < 122 || (f[121] != 0 && f[121] != 2)) continue;
        m.rows.push_back(bytes::load_i32(f.data(), 0));
        SetMatrixCell(m.grid, row++, 1, bytes::load_text(f.data(), 4, 36));
    }
    // The imaging workflow shows only the access its programs flag.
    const bool flaggedOnly = OrgValues().editingMode == 2;
    for (const auto& a : Records(60, 1)) {
        if (a.size() < 19 || (flaggedOnly && a[18] != 1)) continue;
        const int32_t c = IndexIn(m.columns, bytes::load_i32(a.data(), 4)), r = IndexIn(m.rows, bytes::load_i32(a.data(), 8));
        if (c >= 0 && r >= 0) SetMatrixCell(m.grid, r + 3, c + 2, AccessKindText(a[17]));
    }
}

void BuildMatrix(MatrixWindow& m) {
    const MatrixKind* kind = KindOf(m.menu);
    HWND grid = m.grid;
    GridSetVScrollBar(grid, 1);
    GridSetHScrollBar(grid, 1);
    switch (m.menu) {
    case 6001: FillProgramActivities(m); break;
    case 6002: FillDataFlow(m); break;
    case 6003: FillDataElement(m); break;
    default: FillProgramField(m); break;
    }
    const bool dataFlow = m.menu == 6002;
    const int32_t lastColumn = static_cast<int32_t>(m.columns.size()) + (dataFlow ? 2 : 1);
    const int32_t lastRow = static_cast<int32_t>(m.rows.size()) + 2;
    GridSetMaxCol(grid, lastColumn);
    GridSetMaxRow(grid, lastRow);
    std::string title = kind->title;
    if (m.menu != 6004) {
        uint8_t header[kProcessHeaderSize] = {};
        std::string process;
        if (ReadCurrentProcessHeader(header) == 0) process = Trim(bytes::load_text(header, 4, 36));
        title = process + ":" + kind->title;
    }
    SetMatrixCell(grid, 1, 1, title);
    SetMatrixRangeFont(grid, 1, 1, 1, lastColumn, true, true, RGB(255, 0, 0));
    GridSelectRange(grid, 1, 1, 1, lastColumn);
    GridSetShowGridlines(grid, 0);
    GridSetAlignment(grid, 7, 0, 2, 0);
    SetMatrixCell(grid, 2, 1, kind->corner);
    if (dataFlow) SetMatrixCell(grid, 2, 2, "Type");
    SetMatrixRangeFont(grid, 2, 1, 2, lastColumn, true, true, RGB(0, 0, 255));
    if (m.menu == 6003 && lastRow >= 3) SetMatrixRangeFont(grid, 2, 1, lastRow, 1, true, true, RGB(0, 0, 255));
    GridSetRowHeight(grid, 2, 2, 750, 0);
    if (lastColumn >= 2) GridSetColWidth(grid, 2, lastColumn, 2560, 0);
    GridSetColWidth(grid, 1, 1, 11008, 0);
    GridSelectRange(grid, 2, 1, 2, lastColumn);
    GridSetShowGridlines(grid, 1);
    GridSetAlignment(grid, 2, 1, 1, 0);
    GridSelectRange(grid, m.menu == 6004 ? 1 : 2, 1, lastRow, lastColumn);
    GridSetBorder(grid, 1, 1, 1, 1, 1, 0, 0);
    GridSelectRange(grid, 1, 1, 1, 1);
    GridSetAllowInCellEditing(grid, 0);
}

LRESULT CALLBACK MatrixWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        MatrixWindow& m = Matrices()[window];
        m.menu = g_creatingMenu;
        const MatrixGridMaker maker = GridMaker() ? GridMaker() : CreateFormGridWindow;
        maker(window, &m.grid);
        if (m.grid == 0) {
            MessageBoxA(window, "Formula One is not installed", "Brevalto Error", MB_OK | MB_ICONSTOP);
            return 0;
        }
        BuildMatrix(m);
        return 0;
    }
    case WM_SIZE: {
        HWND parent = GetParent(window);
        RECT r{};
        GetClientRect(parent ? parent : window, &r);
        if (parent) MoveWindow(window, 0, 0, r.right, r.bottom, TRUE);
        const auto it = Matrices().find(window);
        if (it != Matrices().end()) MoveFormGrid(it->second.grid, 0, 0, r.right, r.bottom);
        return 0;
    }
    case WM_COMMAND: {
        const auto it = Matrices().find(window);
        const HWND grid = it != Matrices().end() ? it->second.grid : 0;
        switch (LOWORD(wParam)) {
        case 24335: GridPrint(grid, 1); break;
        case 24336: GridPageSetupDialog(grid); break;
        case 24337: GridPrinterSetupDialog(grid); break;
        default: break;
        }
        return 0;
    }
    case WM_DESTROY: Matrices().erase(window); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

const char* AccessKindText(int32_t kind) {
    switch (kind) {
    case 0: return "Read";
    case 1: return "Create";
    case 2: return "Update";
    case 3: return "Delete";
    default: return "";
    }
}

const char* ElementKindText(int32_t kind) {
    switch (kind) {
    case 1: return "Task ";
    case 3: return "External Process";
    case 4: return "Process";
    case 5: return "External Entity";
    case 8: return "Decision";
    case 10: return "Go To";
    case 11: return "Stop";
    case 12: return "Choice";
    case 13: return "Annotation";
    case 14: return "Role ";
    case 15: return "Activity Group";
    default: return "";
    }
}

void SetMatrixGridMakerForTests(MatrixGridMaker maker) { GridMaker() = maker; }

HWND MatrixGridOf(HWND matrixWindow) {
    const auto it = Matrices().find(matrixWindow);
    return it != Matrices().end() ? it->second.grid : 0;
}

int32_t OpenDataMatrix(int32_t menuId) {
    const MatrixKind* kind = KindOf(menuId);
    if (kind == nullptr) return 1;
    const HINSTANCE instance = GetModuleHandle(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MatrixWndProc;
    wc.cbWndExtra = 20;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kind->title;
    RegisterClassA(&wc);  // a second registration fails without effect
    HWND child = CreateGeneralPurposeChild(ViewMdiClient(), kMatrixChildKind);
    if (child == 0) return 1;
    g_creatingMenu = menuId;
    HWND window = CreateWindowExA(0, kind->title, kind->title, WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, child, 0, instance, nullptr);
    g_creatingMenu = 0;
    SetWindowTextA(child, kind->title);
    if (window == 0) return 1;
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0))) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            bytes::store_u32(r, view_window_record::kFirstChild, static_cast<uint32_t>(window));
            GlobalUnlock(record);
        }
    }
    return 1;
}
