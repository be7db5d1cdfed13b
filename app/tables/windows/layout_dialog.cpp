// "DEFTABLE" ("Table Layouts"): the layouts of a view: which fields show as columns under which
// titles and alignments, with a heading font and the heading and table backgrounds. Every Next, OK,
// Save As and Delete writes at once; the tables reach the view file when the dialog closes.
#include "app/tables/windows/table_windows.h"

#include "app/base/common_dialog_hooks.h"
#include "app/base/dialog_painting.h"
#include "app/base/frame_drawing.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/objectpages/task/page_grid.h"
#include "app/store/padded_texts.h"
#include "app/tables/table_layouts.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/definition_dialogs.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace dd = definition_dialog;

constexpr int kLayoutGrid = 9003;
constexpr int kFontBox = 110;
constexpr int kHeadingBox = 111;
constexpr int kTableBox = 112;
constexpr int kFontButton = 107;
constexpr int kHeadingButton = 108;
constexpr int kTableButton = 109;
constexpr int kSaveAs = 102;
constexpr int kFormula = 106;
constexpr int kInsertLayoutRow = 141;
constexpr int kDeleteLayoutRow = 142;

struct LayoutDialogState {
    std::string view;
    std::vector<LayoutField> fields;
    std::vector<LayoutRow> rows = std::vector<LayoutRow>(table_layout::kGridRows);
    std::string currentNumber, currentName;
    LayoutLook look;
    bool adding = true;
    PageGrid grid;
};
LayoutDialogState* g_layout = nullptr;

const DialogItem kLayoutItems[] = {
    {.id = 1301, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 30, .cy = 8},
    {.id = dd::kName, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 40, .y = 7, .cx = 140, .cy = 12},
    {.id = 1302, .kind = "Static", .caption = "Layout List", .x = 190, .y = 7, .cx = 130, .cy = 8},
    {.id = dd::kList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, .x = 190, .y = 18, .cx = 133, .cy = 62},
    {.id = 1303, .kind = "Static", .caption = "Heading Font", .x = 7, .y = 27, .cx = 60, .cy = 8},
    {.id = kFontBox, .kind = "Static", .x = 70, .y = 25, .cx = 90, .cy = 12, .hidden = true},
    {.id = kFontButton, .kind = "Button", .caption = "<", .x = 164, .y = 25, .cx = 16, .cy = 12},
    {.id = 1304, .kind = "Static", .caption = "Heading Background", .x = 7, .y = 45, .cx = 60, .cy = 8},
    {.id = kHeadingBox, .kind = "Static", .x = 70, .y = 43, .cx = 90, .cy = 12, .hidden = true},
    {.id = kHeadingButton, .kind = "Button", .caption = "<", .x = 164, .y = 43, .cx = 16, .cy = 12},
    {.id = 1305, .kind = "Static", .caption = "Table Background", .x = 7, .y = 63, .cx = 60, .cy = 8},
    {.id = kTableBox, .kind = "Static", .x = 70, .y = 61, .cx = 90, .cy = 12, .hidden = true},
    {.id = kTableButton, .kind = "Button", .caption = "<", .x = 164, .y = 61, .cx = 16, .cy = 12},
    {.id = 1306, .kind = "Static", .caption = "Table Fields", .x = 7, .y = 80, .cx = 80, .cy = 8},
    {.id = kLayoutGrid, .kind = "FormClass", .style = WS_TABSTOP, .x = 7, .y = 90, .cx = 316, .cy = 106},
    {.id = kInsertLayoutRow, .kind = "Button", .caption = "&Insert Row", .x = 7, .y = 200, .cx = 60, .cy = 14},
    {.id = kDeleteLayoutRow, .kind = "Button", .caption = "De&lete Row", .x = 71, .y = 200, .cx = 60, .cy = 14},
    {.id = kFormula, .kind = "Button", .caption = "&Formula", .x = 135, .y = 200, .cx = 60, .cy = 14},
    {.id = kSaveAs, .kind = "Button", .caption = "&Save As", .x = 199, .y = 200, .cx = 60, .cy = 14},
    {.id = dd::kNew, .kind = "Button", .caption = "&New", .x = 7, .y = 220, .cx = 58, .cy = 14},
    {.id = dd::kNext, .kind = "Button", .caption = "Ne&xt", .x = 71, .y = 220, .cx = 58, .cy = 14},
    {.id = dd::kDelete, .kind = "Button", .caption = "&Delete", .x = 135, .y = 220, .cx = 58, .cy = 14},
    {.id = dd::kOk, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 199, .y = 220, .cx = 58, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .x = 265, .y = 220, .cx = 58, .cy = 14},
};

void RegisterLayoutTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Table Layouts";
    dialog.items = kLayoutItems;
    dialog.count = std::size(kLayoutItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "DEFTABLE", dialog);
    registered = true;
}

std::vector<LayoutRow>& Rows() { return g_layout->rows; }

std::string LayoutCellText(int32_t row, int32_t column) {
    if (row < 0 || row >= static_cast<int32_t>(Rows().size())) return {};
    const LayoutRow& r = Rows()[static_cast<size_t>(row)];
    switch (column) {
    case 0: return r.hasField() ? TrimmedText(r.name) : std::string();
    case 1: return r.title;
    case 2: return r.alignment >= 0 ? AlignmentText(r.alignment) : std::string();
    default: return {};
    }
}

int32_t LeaveLayoutCell(int32_t row, int32_t column, const std::string& typed) {
    if (row < 0 || row >= static_cast<int32_t>(Rows().size())) return 0;
    return CommitLayoutCell(g_layout->fields, Rows()[static_cast<size_t>(row)], column, typed);
}

void ClearLayoutRow(int32_t row) {
    if (row >= 0 && row < static_cast<int32_t>(Rows().size())) Rows()[static_cast<size_t>(row)] = LayoutRow{};
}

void PickLayoutEntry(int32_t row, int32_t column, int32_t key) {
    if (row < 0 || row >= static_cast<int32_t>(Rows().size())) return;
    LayoutRow& r = Rows()[static_cast<size_t>(row)];
    if (column == 0 && key >= 0 && key < static_cast<int32_t>(g_layout->fields.size())) {
        r.code = g_layout->fields[static_cast<size_t>(key)].code;
        r.name = g_layout->fields[static_cast<size_t>(key)].name;
        r.title = TrimmedText(r.name);
        if (r.alignment < 0) r.alignment = 0;
    } else if (column == 2) {
        r.alignment = key;
    }
}

void BeforeLayoutInsert(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(Rows().size())) return;
    Rows().insert(Rows().begin() + row, LayoutRow{});
    Rows().pop_back();
}

void BeforeLayoutDelete(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(Rows().size())) return;
    Rows().erase(Rows().begin() + row);
    Rows().push_back(LayoutRow{});
}

void SetFieldList() {
    std::vector<PageGridEntry> fields;
    for (size_t i = 0; i < g_layout->fields.size(); ++i)
        fields.push_back({static_cast<int32_t>(i), TrimmedText(g_layout->fields[i].name)});
    SetPageGridList(g_layout->grid, 0, fields);
}

void SetUpLayoutGrid(HWND dialog) {
    PageGrid& g = g_layout->grid;
    g.control = kLayoutGrid;
    g.rowCount = table_layout::kGridRows;
    g.text = LayoutCellText;
    g.leave = LeaveLayoutCell;
    g.clear = ClearLayoutRow;
    g.pick = PickLayoutEntry;
    g.beforeInsert = BeforeLayoutInsert;
    g.beforeDelete = BeforeLayoutDelete;
    const PageGridColumn columns[3] = {
        {.caption = "Field name", .limit = 36, .weight = 20},
        {.caption = "Label", .limit = 31, .weight = 20},
        {.caption = "Alignment", .limit = 10, .weight = 9},
    };
    SetFieldList();
    SetPageGridList(g, 2, {{0, "Left"}, {1, "Center"}, {2, "Right"}});
    DefinePageGridColumns(g, columns, 3);
    BindPageGrid(g, dialog, false);
}

void FillLayoutList(HWND dialog) {
    HWND list = GetDlgItem(dialog, dd::kList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : ReadLayoutNames(g_layout->view.c_str()))
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void NewLayout(HWND dialog) {
    SetDlgItemTextA(dialog, dd::kName, "");
    Rows().assign(table_layout::kGridRows, LayoutRow{});
    g_layout->currentName.clear();
    g_layout->currentNumber.clear();
    g_layout->look = LayoutLook{};
    g_layout->adding = true;
    SetDefinitionDialogMode(dialog, true, "Table Layouts");
    ShowWindow(GetDlgItem(dialog, kSaveAs), SW_HIDE);
    RepaintPageGrid(g_layout->grid);
    InvalidateRect(dialog, nullptr, TRUE);
}

void SelectLayout(HWND dialog) {
    const int32_t at = SelectedListEntry(dialog);
    if (at < 0) return;
    char name[64] = {};
    SendDlgItemMessageA(dialog, dd::kList, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
    g_layout->adding = false;
    SetDefinitionDialogMode(dialog, false, nullptr);
    ShowWindow(GetDlgItem(dialog, kSaveAs), SW_SHOW);
    SetDlgItemTextA(dialog, dd::kName, TrimmedText(name).c_str());
    g_layout->currentName = name;
    g_layout->currentNumber = LoadLayout(g_layout->fields, name, Rows(), g_layout->look);
    RepaintPageGrid(g_layout->grid);
    InvalidateRect(dialog, nullptr, TRUE);
}

// Next and OK (and Save As as a new layout); true when written.
bool WriteFromDialog(HWND dialog, bool asNew) {
    if (!EndPageGridEdit(g_layout->grid)) return false;
    const bool adding = g_layout->adding || asNew;
    std::string name;
    const int32_t v = ValidateLayout(adding, DialogItemText(dialog, dd::kName, table_layout::kNameBoxChars), g_layout->currentName,
                                     g_layout->currentNumber, Rows(), name);
    if (v != 0) {
        ShowCatalogError(dialog, 427 + v, 0);
        return false;
    }
    int32_t failed = 0;
    if (adding) {
        failed = WriteLayout(NextLayoutNumber(), g_layout->view.c_str(), name, Rows(), g_layout->look);
    } else {
        failed = UpdateLayout(g_layout->currentNumber, g_layout->view.c_str(), name, Rows(), g_layout->look);
        if (failed == 0) RefreshLayoutViews(g_layout->view.c_str(), g_layout->currentNumber.c_str());
    }
    if (failed != 0) ShowCatalogError(dialog, 427 + failed, 0);
    return failed == 0;
}

void DeleteFromLayoutDialog(HWND dialog) {
    if (g_layout->currentNumber.empty()) return;
    uint8_t definition[view_catalogue::kViewBytes] = {};
    if (const int32_t status = ReadViewDefinition(g_layout->view.c_str(), definition); status != 0) {
        ShowCatalogError(dialog, 0, status);
        return;
    }
    if (bytes::load_text(definition, records::view_definition::layout.offset, 4) == g_layout->currentNumber) {
        ShowCatalogError(dialog, 432, 0);
        return;
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    if (const int32_t status = DeleteLayoutRecords(g_layout->currentNumber); status != 0) {
        ShowCatalogError(dialog, 427 + status, 0);
        return;
    }
    CloseLayoutViews(g_layout->view.c_str(), g_layout->currentNumber.c_str());
    NewLayout(dialog);
    FillLayoutList(dialog);
}

void ChooseLayoutFont(HWND dialog) {
    LOGFONTA font = LogFontFromBytes(g_layout->look.heading.logfont.data());
    font.lfCharSet = static_cast<BYTE>(GetSystemCharset());
    CHOOSEFONTA choose;
    choose.hwndOwner = dialog;
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_SELECTSCRIPT | CF_ENABLEHOOK | CF_ENABLETEMPLATE;
    choose.nFontType = SCREEN_FONTTYPE;
    choose.rgbColors = g_layout->look.heading.colour;
    choose.lpfnHook = FontDialogHook;
    choose.lpTemplateName = MAKEINTRESOURCE(1543);
    choose.hInstance = GetModuleHandle(nullptr);
    if (!ChooseFontA(&choose)) return;
    g_layout->look.heading.colour = choose.rgbColors;
    LogFontToBytes(font, g_layout->look.heading.logfont.data());
    InvalidateControlArea(dialog, kFontBox);
}

void PaintLayoutDialog(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    static const int32_t ids[] = {dd::kList, dd::kName, kFontBox, kHeadingBox, kTableBox};
    DrawDialogControlFrames(dc, dialog, ids, 0, 4, 1);
    RECT box{};
    GetWindowRect(GetDlgItem(dialog, kFontBox), &box);
    MapScreenRectToClient(dialog, &box);
    PaintColourSwatch(dc, dialog, kFontBox, RGB(255, 255, 255));
    const LOGFONTA font = LogFontFromBytes(g_layout->look.heading.logfont.data());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, g_layout->look.heading.colour);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TextOutA(dc, box.left + 2, box.top + 4, font.lfFaceName, static_cast<int>(strnlen(font.lfFaceName, LF_FACESIZE)));
    SelectObject(dc, old);
    PaintColourSwatch(dc, dialog, kHeadingBox, g_layout->look.headingBackground);
    PaintColourSwatch(dc, dialog, kTableBox, g_layout->look.tableBackground);
    EndPaint(dialog, &ps);
}

INT_PTR CALLBACK DefTableDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, dd::kName, EM_LIMITTEXT, table_layout::kNameBoxChars, 0);
        SetUpLayoutGrid(dialog);
        FillLayoutList(dialog);
        NewLayout(dialog);
        return TRUE;
    case WM_PAINT: PaintLayoutDialog(dialog); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == dd::kList && HIWORD(wParam) == LBN_SELCHANGE) {
            SelectLayout(dialog);
            return TRUE;
        }
        switch (id) {
        case dd::kNew: NewLayout(dialog); return TRUE;
        case dd::kNext:
            WriteFromDialog(dialog, false);
            FillLayoutList(dialog);
            NewLayout(dialog);
            return TRUE;
        case dd::kOk:
            if (WriteFromDialog(dialog, false)) EndDialog(dialog, IDOK);
            return TRUE;
        case kSaveAs:
            if (!g_layout->adding && WriteFromDialog(dialog, true)) {
                FillLayoutList(dialog);
                NewLayout(dialog);
            }
            return TRUE;
        case dd::kDelete: DeleteFromLayoutDialog(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kFormula:
            ShowFormulaDialog(dialog, g_layout->view.c_str());
            g_layout->fields = ReadLayoutFieldList(g_layout->view.c_str());
            SetFieldList();
            return TRUE;
        case kFontButton: ChooseLayoutFont(dialog); return TRUE;
        case kHeadingButton:
            ChooseColorDialog(dialog, &g_layout->look.headingBackground);
            InvalidateControlArea(dialog, kHeadingBox);
            return TRUE;
        case kTableButton:
            ChooseColorDialog(dialog, &g_layout->look.tableBackground);
            InvalidateControlArea(dialog, kTableBox);
            return TRUE;
        case kInsertLayoutRow: case kDeleteLayoutRow: case IDOK: ForwardToPageGrid(dialog, g_layout->grid, id); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

void ShowDefineTableDialog(const char* viewNumber, HWND) {
    LayoutDialogState state;
    state.view = viewNumber ? std::string(viewNumber).substr(0, 3) : std::string();
    state.fields = ReadLayoutFieldList(state.view.c_str());
    RegisterLayoutTemplate();
    EnsurePageGridClass();
    g_layout = &state;
    DialogBoxParam(GetModuleHandle(nullptr), "DEFTABLE", MainFrameWindow(), DefTableDlgProc, 0);
    ReleasePageGrid(state.grid);
    g_layout = nullptr;
    WriteLayoutTablesBack();
}
