// The custom chart command with its "CHARTDLG" (a data column and the column to aggregate on) and
// the "Chart_Options" dialog, which edits a chart definition before the chart is made or on an open
// chart.
#include "app/tables/windows/table_windows.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "app/tables/chart_data.h"
#include "app/tables/chart_definition.h"
#include "app/tables/table_query.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/definition_dialogs.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

namespace cd = chart_definition;

constexpr int kDataCombo = 92;
constexpr int kCategoryCombo = 93;
constexpr int kOptions = 1332;
constexpr char kPerCountOf[] = "Per Count Of";

// ---- Chart_Options ----

constexpr int kTitleEdit = 450;
constexpr int kHorizontalEdit = 90;
constexpr int kVerticalEdit = 91;
constexpr int kHeightEdit = 112;
constexpr int kWidthEdit = 113;
constexpr int kEmbedLegend = 92;

// Check boxes and the flag each toggles.
struct OptionCheck {
    int id;
    int32_t field;
};
constexpr OptionCheck kOptionChecks[] = {
    {100, cd::kHorizontalLines}, {101, cd::kShowTitle}, {102, cd::kShowLegend}, {kEmbedLegend, cd::kEmbedLegend},
    {103, cd::kShowHorizontalLabel}, {104, cd::kShowVerticalLabel}, {105, cd::kShowUnitLabel}, {107, cd::kTotalValue},
};
constexpr int kItalic = 106;

uint8_t g_options[cd::kBytes] = {};

const DialogItem kOptionItems[] = {
    {.id = 140, .kind = "Static", .caption = "Title", .x = 7, .y = 9, .cx = 40, .cy = 8},
    {.id = kTitleEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 50, .y = 7, .cx = 170, .cy = 12},
    {.id = 141, .kind = "Static", .caption = "Horiz.", .x = 7, .y = 25, .cx = 40, .cy = 8},
    {.id = kHorizontalEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 50, .y = 23, .cx = 170, .cy = 12},
    {.id = 142, .kind = "Static", .caption = "Vert.", .x = 7, .y = 41, .cx = 40, .cy = 8},
    {.id = kVerticalEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 50, .y = 39, .cx = 170, .cy = 12},
    {.id = 100, .kind = "Button", .caption = "Horizontal Lines", .style = BS_CHECKBOX, .x = 7, .y = 58, .cx = 80, .cy = 10},
    {.id = 101, .kind = "Button", .caption = "Title", .style = BS_CHECKBOX, .x = 7, .y = 70, .cx = 80, .cy = 10},
    {.id = 102, .kind = "Button", .caption = "Legend", .style = BS_CHECKBOX, .x = 7, .y = 82, .cx = 80, .cy = 10},
    {.id = kEmbedLegend, .kind = "Button", .caption = "Embed Legend", .style = BS_CHECKBOX, .x = 7, .y = 94, .cx = 80, .cy = 10},
    {.id = 103, .kind = "Button", .caption = "Horizontal Label", .style = BS_CHECKBOX, .x = 7, .y = 106, .cx = 80, .cy = 10},
    {.id = 104, .kind = "Button", .caption = "Vertical Label", .style = BS_CHECKBOX, .x = 7, .y = 118, .cx = 80, .cy = 10},
    {.id = 105, .kind = "Button", .caption = "Unit Label", .style = BS_CHECKBOX, .x = 7, .y = 130, .cx = 80, .cy = 10},
    {.id = kItalic, .kind = "Button", .caption = "Italic", .style = BS_CHECKBOX, .x = 7, .y = 142, .cx = 80, .cy = 10},
    {.id = 107, .kind = "Button", .caption = "Total Value", .style = BS_CHECKBOX, .x = 7, .y = 154, .cx = 80, .cy = 10},
    {.id = 108, .kind = "Button", .caption = "Sector's Value", .style = BS_RADIOBUTTON | WS_GROUP, .x = 95, .y = 58, .cx = 70, .cy = 10},
    {.id = 109, .kind = "Button", .caption = "Sector's Label", .style = BS_RADIOBUTTON, .x = 95, .y = 70, .cx = 70, .cy = 10},
    {.id = 110, .kind = "Button", .caption = "Both", .style = BS_RADIOBUTTON, .x = 95, .y = 82, .cx = 70, .cy = 10},
    {.id = 111, .kind = "Button", .caption = "None", .style = BS_RADIOBUTTON, .x = 95, .y = 94, .cx = 70, .cy = 10},
    {.id = 114, .kind = "Button", .caption = "2 D", .style = BS_RADIOBUTTON | WS_GROUP, .x = 95, .y = 110, .cx = 40, .cy = 10},
    {.id = 115, .kind = "Button", .caption = "3 D", .style = BS_RADIOBUTTON, .x = 140, .y = 110, .cx = 40, .cy = 10},
    {.id = 117, .kind = "Button", .caption = "Pie", .style = BS_RADIOBUTTON | WS_GROUP, .x = 170, .y = 58, .cx = 50, .cy = 10},
    {.id = 118, .kind = "Button", .caption = "Column", .style = BS_RADIOBUTTON, .x = 170, .y = 70, .cx = 50, .cy = 10},
    {.id = 119, .kind = "Button", .caption = "Line", .style = BS_RADIOBUTTON, .x = 170, .y = 82, .cx = 50, .cy = 10},
    {.id = 120, .kind = "Button", .caption = "Area", .style = BS_RADIOBUTTON, .x = 170, .y = 94, .cx = 50, .cy = 10},
    {.id = 143, .kind = "Static", .caption = "Height", .x = 95, .y = 128, .cx = 30, .cy = 8},
    {.id = kHeightEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 128, .y = 126, .cx = 20, .cy = 12},
    {.id = 144, .kind = "Static", .caption = "Width", .x = 155, .y = 128, .cx = 30, .cy = 8},
    {.id = kWidthEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 188, .y = 126, .cx = 20, .cy = 12},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON, .x = 110, .y = 170, .cx = 50, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .x = 170, .y = 170, .cx = 50, .cy = 14},
};

const DialogItem kChartItems[] = {
    {.id = 1501, .kind = "Static", .caption = "Data", .x = 7, .y = 9, .cx = 60, .cy = 8},
    {.id = kDataCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 70, .y = 7, .cx = 150, .cy = 80},
    {.id = 1502, .kind = "Static", .caption = "Aggregated On", .x = 7, .y = 27, .cx = 60, .cy = 8},
    {.id = kCategoryCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 70, .y = 25, .cx = 150, .cy = 80},
    {.id = kOptions, .kind = "Button", .caption = "O&ptions", .x = 7, .y = 48, .cx = 50, .cy = 14},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON, .x = 110, .y = 48, .cx = 50, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .x = 170, .y = 48, .cx = 50, .cy = 14},
};

void RegisterChartTemplates() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate options;
    options.caption = "Chart Options";
    options.items = kOptionItems;
    options.count = std::size(kOptionItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "Chart_Options", options);
    DialogTemplate chart;
    chart.caption = "Create Chart";
    chart.items = kChartItems;
    chart.count = std::size(kChartItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "CHARTDLG", chart);
    registered = true;
}

void ShowOptions(HWND dialog, const uint8_t* d) {
    SetDlgItemTextA(dialog, kTitleEdit, bytes::load_text(d, cd::kTitle, cd::kTextBytes).c_str());
    SetDlgItemTextA(dialog, kHorizontalEdit, bytes::load_text(d, cd::kHorizontalLabel, cd::kTextBytes).c_str());
    SetDlgItemTextA(dialog, kVerticalEdit, bytes::load_text(d, cd::kVerticalLabel, cd::kTextBytes).c_str());
    for (const OptionCheck& c : kOptionChecks) CheckDlgButton(dialog, c.id, bytes::load_i32(d, static_cast<size_t>(c.field)) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kItalic, d[cd::kItalic] ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, 108, 111, bytes::load_i32(d, cd::kLabelOption) + 107);
    CheckRadioButton(dialog, 117, 120, bytes::load_i32(d, cd::kChartKind) + 117);
    CheckRadioButton(dialog, 114, 115, bytes::load_i32(d, cd::kDimension) + 112);
    SetDlgItemInt(dialog, kHeightEdit, static_cast<UINT>(bytes::load_i32(d, cd::kFontHeight)), TRUE);
    SetDlgItemInt(dialog, kWidthEdit, static_cast<UINT>(bytes::load_i32(d, cd::kFontWidth)), TRUE);
}

bool AcceptOptions(HWND dialog) {
    int32_t height = 0, width = 0;
    if (const int32_t r = ValidateChartFontSize(DialogItemText(dialog, kHeightEdit, 2), DialogItemText(dialog, kWidthEdit, 2), height, width);
        r != 0) {
        ShowCatalogError(dialog, r, 0);
        return false;
    }
    std::string title = DialogItemText(dialog, kTitleEdit, 100), horizontal = DialogItemText(dialog, kHorizontalEdit, 100),
                vertical = DialogItemText(dialog, kVerticalEdit, 100);
    int32_t field = 0;
    if (const int32_t r = ValidateChartOptionTexts(title, horizontal, vertical, field); r != 0) {
        SetFocus(GetDlgItem(dialog, field == 0 ? kTitleEdit : field == 1 ? kHorizontalEdit : kVerticalEdit));
        ShowCatalogError(dialog, r, 0);
        return false;
    }
    SetDlgItemTextA(dialog, kTitleEdit, title.c_str());
    SetDlgItemTextA(dialog, kHorizontalEdit, horizontal.c_str());
    SetDlgItemTextA(dialog, kVerticalEdit, vertical.c_str());
    bytes::store_text(g_options, cd::kTitle, cd::kTextBytes, title);
    bytes::store_text(g_options, cd::kHorizontalLabel, cd::kTextBytes, horizontal);
    bytes::store_text(g_options, cd::kVerticalLabel, cd::kTextBytes, vertical);
    bytes::store_i32(g_options, cd::kFontHeight, height);
    bytes::store_i32(g_options, cd::kFontWidth, width);
    return true;
}

uint8_t g_working[cd::kBytes] = {};

INT_PTR CALLBACK ChartOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        std::memcpy(g_working, g_options, cd::kBytes);
        ShowOptions(dialog, g_working);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kHeightEdit, kWidthEdit, 140, 141, kTitleEdit, kVerticalEdit, kHorizontalEdit};
        DrawDialogControlFrames(dc, dialog, ids, 0, 6, 1);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        for (const OptionCheck& c : kOptionChecks) {
            if (c.id != id) continue;
            const int32_t on = bytes::load_i32(g_working, static_cast<size_t>(c.field)) ? 0 : 1;
            bytes::store_i32(g_working, static_cast<size_t>(c.field), on);
            CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
            if (!on && (id == kEmbedLegend || id == 102)) {
                bytes::store_i32(g_working, cd::kLegendWidth, 0);
                bytes::store_i32(g_working, cd::kLegendHeight, 0);
            }
            return TRUE;
        }
        if (id == kItalic) {
            g_working[cd::kItalic] = g_working[cd::kItalic] ? 0 : 1;
            CheckDlgButton(dialog, id, g_working[cd::kItalic] ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        }
        if (id >= 108 && id <= 111) {
            bytes::store_i32(g_working, cd::kLabelOption, id - 107);
            CheckRadioButton(dialog, 108, 111, id);
            return TRUE;
        }
        if (id == 114 || id == 115) {
            bytes::store_i32(g_working, cd::kDimension, id - 112);
            CheckRadioButton(dialog, 114, 115, id);
            return TRUE;
        }
        if (id >= 117 && id <= 120) {
            bytes::store_i32(g_working, cd::kChartKind, id - 117);
            CheckRadioButton(dialog, 117, 120, id);
            return TRUE;
        }
        if (id == IDOK) {
            // The texts and sizes are checked on the block the working copy then replaces.
            uint8_t before[cd::kBytes];
            std::memcpy(before, g_options, cd::kBytes);
            std::memcpy(g_options, g_working, cd::kBytes);
            if (!AcceptOptions(dialog)) {
                std::memcpy(g_options, before, cd::kBytes);
                return TRUE;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// ---- CHARTDLG ----

struct ChartDialogState {
    HWND frame = 0;
    uint8_t definition[cd::kBytes] = {};
    int32_t category = -1, value = -1;
};
ChartDialogState* g_chart = nullptr;

void AddColumnItem(HWND combo, const std::string& title, int32_t index) {
    char text[kItemTextSize] = {};
    const std::string padded = bytes::pad_text(title, kItemTextSize - 1);
    std::memcpy(text, padded.data(), padded.size());
    WriteItemNumberSuffix(text, index);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void FillChartFieldCombos(HWND dialog) {
    HWND pane = ViewFramePane(g_chart->frame);
    for (int32_t i = 0; i < TablePaneColumnCount(pane); ++i) {
        uint8_t kind = 0;
        std::string title;
        TablePaneColumnInfo(pane, i, nullptr, &kind, &title);
        if (kind == 0 || kind == 99) AddColumnItem(GetDlgItem(dialog, kCategoryCombo), title, i);
        else if ((kind >= 1 && kind <= 3) || (kind >= 7 && kind <= 9)) AddColumnItem(GetDlgItem(dialog, kDataCombo), title, i);
    }
    SendDlgItemMessageA(dialog, kDataCombo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(kPerCountOf));
}

std::string SelectedText(HWND dialog, int id, LRESULT* index) {
    *index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (*index < 0) return {};
    char text[kItemTextSize + 1] = {};
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(*index), reinterpret_cast<LPARAM>(text));
    return text;
}

std::string VisibleTitle(const std::string& item) { return TrimmedText(item.substr(0, kItemNumberPosition)); }

bool ReadChartFieldChoice(HWND dialog) {
    LRESULT data = -1, category = -1;
    const std::string dataText = SelectedText(dialog, kDataCombo, &data);
    const std::string categoryText = SelectedText(dialog, kCategoryCombo, &category);
    if (data < 0 || category < 0) {
        SetFocus(GetDlgItem(dialog, data < 0 ? kDataCombo : kCategoryCombo));
        ShowCatalogError(dialog, 30, 0);
        return false;
    }
    ApplyCustomChartChoice(g_chart->definition, data == 0 ? kPerCountOf : VisibleTitle(dataText), VisibleTitle(categoryText));
    g_chart->category = ReadItemNumberSuffix(categoryText.c_str());
    g_chart->value = data == 0 ? -1 : ReadItemNumberSuffix(dataText.c_str());
    return true;
}

INT_PTR CALLBACK ChartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillChartFieldCombos(dialog);
        ResetCustomChartDefinition(g_chart->definition);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kDataCombo, kCategoryCombo};
        DrawDialogControlFrames(dc, dialog, ids, 0, 1, 1);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (ReadChartFieldChoice(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case kOptions: {
            LRESULT data = -1, category = -1;
            const std::string dataText = SelectedText(dialog, kDataCombo, &data);
            const std::string categoryText = SelectedText(dialog, kCategoryCombo, &category);
            ApplyCustomChartChoice(g_chart->definition, data < 0 ? "Count" : data == 0 ? kPerCountOf : VisibleTitle(dataText),
                                   category < 0 ? "" : VisibleTitle(categoryText));
            EditChartOptions(dialog, g_chart->definition);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int32_t EditChartOptions(HWND owner, uint8_t* definition) {
    RegisterChartTemplates();
    std::memcpy(g_options, definition, cd::kBytes);
    bytes::store_text(g_options, cd::kTitle, cd::kTextBytes,
                      TrimmedText(bytes::pad_text(bytes::load_text(definition, cd::kTitle, cd::kTextBytes), cd::kTextChars)));
    ResetChartSelection(g_options);
    bytes::store_i32(g_options, cd::kLegendWidth, 0);
    bytes::store_i32(g_options, cd::kLegendHeight, 0);
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), "Chart_Options", owner, ChartOptionsDlgProc, 0);
    if (result == IDOK) std::memcpy(definition, g_options, cd::kBytes);
    bytes::store_i32(definition, cd::kLegendWidth, 0);
    bytes::store_i32(definition, cd::kLegendHeight, 0);
    return result == IDOK ? 1 : 0;
}

void OpenCustomChartDialog() {
    HWND frame = ActiveViewFrame();
    const uint8_t kind = ViewFrameKind(frame);
    const TableQuery* query = frame ? ViewFrameQuery(frame) : nullptr;
    if ((kind != 'T' && kind != 'B') || !query || query->rowCount == 0) return;
    RegisterChartTemplates();
    ChartDialogState state;
    state.frame = frame;
    g_chart = &state;
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), "CHARTDLG", frame, ChartDlgProc, 0);
    g_chart = nullptr;
    if (result != IDOK) return;
    char unit[cd::kTextBytes + 1] = {};
    int32_t count = 0;
    HGLOBAL data = BuildTableChartData(frame, state.category, state.value, unit, &count);
    bytes::store_text(state.definition, cd::kUnitLabel, cd::kTextBytes, unit);
    bytes::store_i32(state.definition, cd::kItemCount, count);
    OpenCustomChart(GetParent(frame), state.definition, count, data);
}
