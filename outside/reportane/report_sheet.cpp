// The report sheet: the report's texts kept until it is destroyed, and a modal window that shows
// the titles over the rows, one line a row with its cells side by side (multi-line cells joined by
// "; "), sorted by the column the user picks among the sorting keys.
#include "outside/reportane/report_sheet.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Holds one report in a single shared state and shows it in a modal dialog. The caller creates the
// sheet, sets titles, subtitles and sorting keys, adds rows, shows it and destroys it; creating
// clears whatever was there, so it has to come first. Sorting rearranges a list of row indexes and
// leaves the rows themselves in place. The dialog and the cell reader both go through that list,
// so they agree on the order. Calls that create, fill, show or destroy the sheet are counted apart
// from it, and the counts outlive it.
constexpr char kSheetTemplate[] = "REPORTANE";
constexpr int kTitles = 100, kSortBy = 101, kRows = 102;

struct ReportSheet {
    bool open = false;
    HINSTANCE instance = 0;
    HWND parent = 0;
    std::string title;
    std::vector<std::string> titles, subtitles, sortNames;
    // `sortColumns` runs parallel to `sortNames` and holds column numbers from 1.
    std::vector<UINT> spans, sortColumns;
    std::vector<std::vector<std::string>> rows;
    std::vector<size_t> order;  // rows in the order shown
};

// One instance for the whole program, built on first use, so only one report can be in progress at
// a time.
ReportSheet& Sheet() {
    static ReportSheet sheet;
    return sheet;
}

std::map<std::string, int32_t>& Calls() {
    static std::map<std::string, int32_t> calls;
    return calls;
}

std::vector<std::string> Texts(const CStringArray* a) {
    std::vector<std::string> out;
    if (a == nullptr) return out;
    for (INT_PTR i = 0; i < a->GetSize(); ++i) out.push_back(a->GetAt(i).str());
    return out;
}

std::vector<UINT> Numbers(const CUIntArray* a) {
    std::vector<UINT> out;
    if (a == nullptr) return out;
    for (INT_PTR i = 0; i < a->GetSize(); ++i) out.push_back(a->GetAt(i));
    return out;
}

std::string OneLine(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') {
            // A trailing newline adds no separator: "A\r\nB\n" becomes "A; B".
            if (i + 1 < text.size()) out += "; ";
            continue;
        }
        out += text[i];
    }
    return out;
}

void SortBy(size_t column) {
    ReportSheet& s = Sheet();
    // Stable, so rows with equal cells keep their present order: sorting by column 2 and then by
    // column 1 leaves ties in column 1 ordered by column 2. Cells compare by character code, so
    // "10" comes before "9", and a row without the cell sorts as empty.
    std::stable_sort(s.order.begin(), s.order.end(), [&](size_t a, size_t b) {
        const std::string& x = column < s.rows[a].size() ? s.rows[a][column] : std::string();
        const std::string& y = column < s.rows[b].size() ? s.rows[b][column] : std::string();
        return x < y;
    });
}

void FillRows(HWND d) {
    ReportSheet& s = Sheet();
    SendDlgItemMessageA(d, kRows, LB_RESETCONTENT, 0, 0);
    for (size_t r : s.order) {
        std::string line;
        for (size_t c = 0; c < s.rows[r].size(); ++c) line += (c ? "  |  " : "") + OneLine(s.rows[r][c]);
        SendDlgItemMessageA(d, kRows, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

INT_PTR CALLBACK SheetProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
    ReportSheet& s = Sheet();
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(d, s.title.c_str());
        std::string head;
        for (size_t i = 0; i < s.titles.size(); ++i) head += (i ? "  |  " : "") + s.titles[i];
        head += "\n";
        for (size_t i = 0; i < s.subtitles.size(); ++i) head += (i ? "  |  " : "") + s.subtitles[i];
        SetDlgItemTextA(d, kTitles, head.c_str());
        for (size_t i = 0; i < s.sortNames.size(); ++i) {
            const LRESULT at = SendDlgItemMessageA(d, kSortBy, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.sortNames[i].c_str()));
            // The column number travels as item data of the entry just added, so the choice can be
            // turned back into a column without relying on its position. A name without a number
            // gets column 1.
            SendDlgItemMessageA(d, kSortBy, CB_SETITEMDATA, at, i < s.sortColumns.size() ? s.sortColumns[i] : 1);
        }
        FillRows(d);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kSortBy && HIWORD(wParam) == CBN_SELCHANGE) {
            const LRESULT sel = SendDlgItemMessageA(d, kSortBy, CB_GETCURSEL, 0, 0);
            const auto column = static_cast<size_t>(SendDlgItemMessageA(d, kSortBy, CB_GETITEMDATA, sel, 0));
            // Item data counts from 1 and cells from 0, so 2 sorts by the second cell, index 1.
            // With no selection, or a column of 0, the order stays.
            if (sel >= 0 && column >= 1) SortBy(column - 1);
            FillRows(d);
            return TRUE;
        }
        // IDCANCEL also arrives from Esc and the title bar's close box, so these end the modal
        // loop just as the button does.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(d, IDOK);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void RegisterSheetTemplate(HINSTANCE instance) {
    static const DialogItem kItems[] = {
        {.id = kTitles, .kind = "Static", .caption = ""},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Sort by"},
        {.id = kSortBy, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cy = 80},
        {.id = kRows, .kind = "ListBox", .style = WS_VSCROLL | WS_HSCROLL, .cy = 160},
        {.id = IDOK, .kind = "Button", .caption = "&Close", .style = BS_DEFPUSHBUTTON},
    };
    DialogTemplate t;
    t.caption = "Report";
    t.cx = 420;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(instance, kSheetTemplate, t);
}

}  // namespace

extern "C" void CreateReportane(HINSTANCE instance, HWND parent, const char* title) {
    ++Calls()["CreateReportane"];
    // Replaces the whole state, so texts and rows of an earlier report cannot show up in this one.
    Sheet() = ReportSheet{};
    Sheet().open = true;
    Sheet().instance = instance;
    Sheet().parent = parent;
    Sheet().title = title ? title : "";
}

extern "C" void SetReportaneTitles(CStringArray* titles, CUIntArray* spans) {
    ++Calls()["SetReportaneTitles"];
    Sheet().titles = Texts(titles);
    Sheet().spans = Numbers(spans);
}

extern "C" int32_t SetReportaneSubTitles(CStringArray* subtitles) {
    ++Calls()["SetReportaneSubTitles"];
    Sheet().subtitles = Texts(subtitles);
    return static_cast<int32_t>(Sheet().subtitles.size());
}

extern "C" void SetReportaneSortingKeys(CUIntArray* columns, CStringArray* names) {
    ++Calls()["SetReportaneSortingKeys"];
    Sheet().sortColumns = Numbers(columns);
    Sheet().sortNames = Texts(names);
}

extern "C" void AddReportaneRow(CStringArray* cells) {
    ++Calls()["AddReportaneRow"];
    if (!Sheet().open) return;
    // The index has to be taken before the row is appended, while the size still equals the new
    // row's position.
    Sheet().order.push_back(Sheet().rows.size());
    Sheet().rows.push_back(Texts(cells));
}

extern "C" void ShowReportane() {
    ++Calls()["ShowReportane"];
    if (!Sheet().open) return;
    RegisterSheetTemplate(Sheet().instance);
    // Returns only when the dialog has been closed, so the sheet's texts must stay in place until
    // then.
    DialogBoxParamA(Sheet().instance, kSheetTemplate, Sheet().parent, SheetProc, 0);
}

extern "C" void DestroyReportane() {
    ++Calls()["DestroyReportane"];
    Sheet() = ReportSheet{};
}

extern "C" const char* ReportaneTitle() { return Sheet().title.c_str(); }
extern "C" int32_t ReportaneRowCount() { return static_cast<int32_t>(Sheet().rows.size()); }
extern "C" const char* ReportaneCell(int32_t row, int32_t column) {
    const ReportSheet& s = Sheet();
    if (row < 0 || static_cast<size_t>(row) >= s.order.size()) return "";
    // `row` is a position in the shown order, not the order of adding: after a sort, row 0 is the
    // first line displayed.
    const auto& cells = s.rows[s.order[static_cast<size_t>(row)]];
    return column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)].c_str() : "";
}
extern "C" int32_t ReportaneCalls(const char* entry) {
    // Looked up with `find`, so asking about an entry that was not called adds no record of it.
    const auto found = Calls().find(entry ? entry : "");
    return found == Calls().end() ? 0 : found->second;
}
