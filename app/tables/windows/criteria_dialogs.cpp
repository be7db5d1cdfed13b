// "DefCriteria" and "DefFilter": the highlight sets and the filters of the active table view, edited
// in a four-column condition grid (Field, Operator, Operand, Connector). Applied sets live in the
// dialog's list and reach table 38 when the dialog closes, whichever button closes it.
#include "app/tables/windows/table_windows.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_drawing.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/objectpages/task/page_grid.h"
#include "app/tables/criteria_sets.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/definition_dialogs.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace dd = definition_dialog;

constexpr int kGrid = 9003;
// The four font controls exist only in "DefCriteria"; code that both dialogs share must test
// Context().filters before using them.
constexpr int kFontChoice = 112;
constexpr int kFontName = 110;
constexpr int kSample = 111;
constexpr int kDefaultFont = 113;
constexpr int kInsertRow = 141;
constexpr int kDeleteRow = 142;

// context holds the sets being edited and the condition rows shown in the grid. adding tells
// ApplySet whether to create a set or change the selected one: NewSet sets it and SelectSet clears
// it. font is made from style and owned here; ResetStyle deletes it, and RunCriteriaDialog deletes
// the one left at the end.
struct CriteriaDialogState {
    CriteriaContext context;
    PageGrid grid;
    bool adding = true;
    FontStyle style;
    HFONT font = 0;
    HWND owner = 0;
    bool gridHadFocus = false;
};
CriteriaDialogState* g_criteria = nullptr;

// Both dialogs are built from the same controls and ids, so one dialog procedure serves them; only
// the caption above the list differs. The OK button is dd::kOk and not IDOK, because IDOK is
// forwarded to the grid.
#define CRITERIA_ITEMS(FIELD_CAPTION)                                                                                     \
    {.id = 1101, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 30, .cy = 8},                                 \
        {.id = dd::kName, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 40, .y = 7, .cx = 140, .cy = 12},   \
        {.id = 1102, .kind = "Static", .caption = FIELD_CAPTION, .x = 190, .y = 7, .cx = 130, .cy = 8},                   \
        {.id = dd::kList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, .x = 190, .y = 18, .cx = 133, .cy = 60}, \
        {.id = kGrid, .kind = "FormClass", .style = WS_TABSTOP, .x = 7, .y = 84, .cx = 316, .cy = 110},                   \
        {.id = kInsertRow, .kind = "Button", .caption = "Insert row", .style = BS_PUSHBUTTON, .x = 7, .y = 198, .cx = 60, .cy = 14}, \
        {.id = kDeleteRow, .kind = "Button", .caption = "Delete row", .style = BS_PUSHBUTTON, .x = 71, .y = 198, .cx = 60, .cy = 14}, \
        {.id = dd::kNew, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 7, .y = 218, .cx = 58, .cy = 14}, \
        {.id = dd::kNext, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 71, .y = 218, .cx = 58, .cy = 14}, \
        {.id = dd::kDelete, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 135, .y = 218, .cx = 58, .cy = 14}, \
        {.id = dd::kOk, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 199, .y = 218, .cx = 58, .cy = 14}, \
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 265, .y = 218, .cx = 58, .cy = 14}

// The font name and the sample are hidden controls that only mark a place: PaintCriteria draws
// into their rectangles.
const DialogItem kCriteriaItems[] = {
    CRITERIA_ITEMS("Criteria List"),
    {.id = kFontName, .kind = "Static", .x = 7, .y = 26, .cx = 120, .cy = 14, .hidden = true},
    {.id = kFontChoice, .kind = "Button", .caption = "<", .style = BS_PUSHBUTTON, .x = 131, .y = 26, .cx = 16, .cy = 14},
    {.id = kDefaultFont, .kind = "Button", .caption = "Default", .style = BS_PUSHBUTTON, .x = 150, .y = 26, .cx = 32, .cy = 14},
    {.id = kSample, .kind = "Static", .caption = "AaBbYyZz", .x = 7, .y = 46, .cx = 175, .cy = 32, .hidden = true},
};
const DialogItem kFilterItems[] = {CRITERIA_ITEMS("Filter List")};
#undef CRITERIA_ITEMS

void RegisterCriteriaTemplates() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate criteria;
    criteria.caption = "Criteria";
    criteria.items = kCriteriaItems;
    criteria.count = std::size(kCriteriaItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "DefCriteria", criteria);
    DialogTemplate filters;
    filters.caption = "Filters";
    filters.items = kFilterItems;
    filters.count = std::size(kFilterItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "DefFilter", filters);
    registered = true;
}

// Dereferences g_criteria unchecked, so it may be called only while RunCriteriaDialog has it set.
// The grid callbacks below are plain functions and reach their data this way.
CriteriaContext& Context() { return g_criteria->context; }

// ---- The grid's answers ----

std::string CellText(int32_t row, int32_t column) {
    const CriteriaContext& c = Context();
    if (row < 0 || row >= static_cast<int32_t>(c.rows.size())) return {};
    // A row stores positions, not texts: field and op index the field and operator tables, and a
    // negative value means nothing is chosen yet and shows as empty. The operand is kept as text.
    // Connector 1 is "OR" and 2 is "AND", the same keys as in the grid's list.
    const CriteriaRow& r = c.rows[static_cast<size_t>(row)];
    switch (column) {
    case 0: return r.field >= 0 ? c.fields[static_cast<size_t>(r.field)].name : std::string();
    case 1: return r.op >= 0 ? CriteriaOperators()[static_cast<size_t>(r.op)].text : std::string();
    case 2: return r.operandText;
    case 3: return r.connector == 1 ? "OR" : r.connector == 2 ? "AND" : "";
    default: return {};
    }
}

// The operand list of a row: a coded field's code texts, else the fields of the same kind.
std::vector<PageGridEntry> OperandEntries(int32_t row) {
    std::vector<PageGridEntry> out;
    const CriteriaContext& c = Context();
    const int32_t field = row >= 0 && row < static_cast<int32_t>(c.rows.size()) ? c.rows[static_cast<size_t>(row)].field : -1;
    if (field < 0) return out;
    const CriteriaField& f = c.fields[static_cast<size_t>(field)];
    // A coded field offers only its codes, keyed by position from 0. Other fields reach the loop
    // below, where the key is 1000 plus the field's position, so field 3 gets key 1003 and is
    // shown as its name in square brackets. One list never mixes the two.
    if (f.kind == 99) {
        for (size_t i = 0; i < f.codes.size(); ++i)
            out.push_back({static_cast<int32_t>(i), bytes::load_trimmed(f.codes[i].data(), 5, 27)});
        return out;
    }
    for (size_t i = 0; i < c.fields.size(); ++i)
        if (c.fields[i].kind == f.kind) out.push_back({static_cast<int32_t>(1000 + i), "[" + c.fields[i].name + "]"});
    return out;
}

std::string EditText(int32_t row, int32_t column) {
    // The editor starts on a cell: the operand column's list follows the row's field.
    if (column == 2) SetPageGridList(g_criteria->grid, 2, OperandEntries(row));
    return CellText(row, column);
}

// The answer of CommitCriteriaCell goes back to the grid unchanged.
int32_t LeaveCell(int32_t row, int32_t column, const std::string& typed) { return CommitCriteriaCell(Context(), row, column, typed); }

void ClearRow(int32_t row) {
    if (row >= 0 && row < static_cast<int32_t>(Context().rows.size())) Context().rows[static_cast<size_t>(row)] = CriteriaRow{};
}

void PickEntry(int32_t row, int32_t column, int32_t key) {
    CriteriaContext& c = Context();
    if (row < 0 || row >= static_cast<int32_t>(c.rows.size())) return;
    CriteriaRow& r = c.rows[static_cast<size_t>(row)];
    switch (column) {
    case 0:
        // An operand belongs to the field it was entered for, so a different field drops it.
        // Picking the same field again keeps it.
        if (r.field != key) r.operandText.clear();
        r.field = key;
        break;
    case 1: r.op = key; break;
    case 2: {
        std::string pick;
        // The entries are built again from the row's current field, so the key is read against the
        // same kind of list it was picked from. An unknown key leaves pick empty.
        for (const PageGridEntry& e : OperandEntries(row))
            if (e.key == key) pick = e.name;
        // An operator with two operands adds the pick to the text already there, so "[A]" followed
        // by "[B]" gives "[A][B]"; other operators replace the text. The test for a negative op
        // must come first, because op is used as an index. The result is cut to kOperandTextChars.
        const bool within = r.op >= 0 && CriteriaOperators()[static_cast<size_t>(r.op)].operands == 2;
        r.operandText = (within ? r.operandText + pick : pick).substr(0, criteria::kOperandTextChars);
        break;
    }
    case 3: r.connector = static_cast<uint8_t>(key); break;
    default: break;
    }
}

// The dialog moves the rows' operands with the grid's rows.
void BeforeInsert(int32_t row) {
    auto& rows = Context().rows;
    if (row < 0 || row >= static_cast<int32_t>(rows.size())) return;
    // The number of rows stays fixed: inserting at 1 turns A, B, C into A, empty, B, and the last
    // row is lost. Without the pop_back the rows and the grid would no longer be the same length.
    rows.insert(rows.begin() + row, CriteriaRow{});
    rows.pop_back();
}

void BeforeDelete(int32_t row) {
    auto& rows = Context().rows;
    if (row < 0 || row >= static_cast<int32_t>(rows.size())) return;
    // The counterpart of BeforeInsert: deleting row 1 of A, B, C gives A, C, empty, so the count
    // stays the same.
    rows.erase(rows.begin() + row);
    rows.push_back(CriteriaRow{});
}

// The callbacks, lists and columns are all in place before BindPageGrid connects the grid to its
// control.
void SetUpGrid(HWND dialog) {
    PageGrid& g = g_criteria->grid;
    g.control = kGrid;
    g.rowCount = criteria::kGridRows;
    g.text = CellText;
    g.editText = EditText;
    g.leave = LeaveCell;
    g.clear = ClearRow;
    g.pick = PickEntry;
    g.beforeInsert = BeforeInsert;
    g.beforeDelete = BeforeDelete;
    const bool filters = Context().filters;
    const PageGridColumn columns[4] = {
        {.caption = filters ? "Field name" : "Field", .limit = 31, .weight = 15, .listWidth = filters ? 31 : 0},
        {.caption = "Operator", .limit = 8, .weight = 8, .listWidth = filters ? 10 : 0},
        {.caption = "Operand", .limit = 36, .weight = 20},
        {.caption = "Connector", .limit = 4, .weight = 9},
    };
    // The keys are positions in the field and operator tables, which is what PickEntry stores in a
    // row and CellText uses to find the text.
    std::vector<PageGridEntry> fields, operators;
    for (size_t i = 0; i < Context().fields.size(); ++i) fields.push_back({static_cast<int32_t>(i), Context().fields[i].name});
    for (size_t i = 0; i < CriteriaOperators().size(); ++i) operators.push_back({static_cast<int32_t>(i), CriteriaOperators()[i].text});
    SetPageGridList(g, 0, fields);
    SetPageGridList(g, 1, operators);
    // Starts empty because the operands depend on the row; EditText supplies them when an operand
    // cell is opened.
    SetPageGridList(g, 2, {});
    SetPageGridList(g, 3, {{2, "AND"}, {1, "OR"}});
    DefinePageGridColumns(g, columns, 4);
    BindPageGrid(g, dialog, false);
}

// ---- The dialog ----

void FillSetList(HWND dialog, int32_t select) {
    HWND list = GetDlgItem(dialog, dd::kList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const CriteriaSetEntry& s : Context().sets) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.name.c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

void ResetStyle(HWND dialog) {
    g_criteria->style = FontStyle{};
    if (g_criteria->font) DeleteObject(g_criteria->font);
    // Cleared right after the deletion, so a later call or the clean-up at the end does not delete
    // the same font twice.
    g_criteria->font = 0;
    InvalidateRect(dialog, nullptr, TRUE);
}

// ResetStyle overwrites g_criteria->style before the argument is read, so callers must pass a
// style of their own and not a reference to that member.
void UseStyle(HWND dialog, const FontStyle& style) {
    ResetStyle(dialog);
    g_criteria->style = style;
    const LOGFONTA font = LogFontFromBytes(style.logfont.data());
    // A style with neither a face name nor a height gets no font, and the sample is then painted
    // in the default GUI font.
    if (font.lfFaceName[0] || font.lfHeight) g_criteria->font = CreateFontIndirectA(&font);
}

// Empties the name, the rows and, for criteria, the style, and switches to adding. Used at the
// start, by New, after a successful Next and after a deletion.
void NewSet(HWND dialog) {
    SetDlgItemTextA(dialog, dd::kName, "");
    ClearCriteriaRows(Context());
    if (!Context().filters) ResetStyle(dialog);
    g_criteria->adding = true;
    SetDefinitionDialogMode(dialog, true, Context().filters ? "Filters" : "Criteria");
    RepaintPageGrid(g_criteria->grid);
}

void SelectSet(HWND dialog) {
    const int32_t at = SelectedListEntry(dialog);
    if (at < 0 || at >= static_cast<int32_t>(Context().sets.size())) return;
    const CriteriaSetEntry& set = Context().sets[static_cast<size_t>(at)];
    // From here on ApplySet changes the selected set instead of adding one.
    g_criteria->adding = false;
    SetDefinitionDialogMode(dialog, false, nullptr);
    LoadCriteriaRows(Context(), set);
    SetDlgItemTextA(dialog, dd::kName, set.name.c_str());
    if (!Context().filters) {
        FontStyle style;
        // A failed read may have filled the style in part, so it is replaced by an empty one.
        if (!ReadFontStyle(set.styleId, style)) style = FontStyle{};
        UseStyle(dialog, style);
    }
    RepaintPageGrid(g_criteria->grid);
}

bool ApplySet(HWND dialog) {
    // Comes first so that text still in an open cell editor reaches the rows before they are
    // applied; if the edit cannot be ended, nothing is applied.
    if (!EndPageGridEdit(g_criteria->grid)) return false;
    int32_t applied = -1;
    const std::string name = DialogItemText(dialog, dd::kName, criteria::kNameChars);
    const int32_t result =
        ApplyCriteriaSet(Context(), g_criteria->adding, SelectedListEntry(dialog), name, g_criteria->style, applied);
    // A result other than 0 is also the number of the message shown, and the dialog keeps its
    // contents so that the user can correct them.
    if (result != 0) {
        ShowCatalogError(dialog, result, 0);
        return false;
    }
    if (!Context().filters) SetViewChangesPending(true);
    // The list is rebuilt because a name may be new or changed. After adding no line is selected;
    // after a change the applied set stays selected.
    FillSetList(dialog, g_criteria->adding ? -1 : applied);
    return true;
}

// Needs a selected set and the user's consent. Afterwards the form returns to adding, since the
// set it showed is gone.
void DeleteSet(HWND dialog) {
    const int32_t at = SelectedListEntry(dialog);
    if (at < 0) {
        ShowCatalogError(dialog, Context().filters ? 1 : 20, 0);
        return;
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    if (DeleteCriteriaSet(Context(), at) != 0) return;
    if (!Context().filters) SetViewChangesPending(true);
    FillSetList(dialog, -1);
    NewSet(dialog);
}

void ChooseCriteriaFont(HWND dialog) {
    LOGFONTA font = LogFontFromBytes(g_criteria->style.logfont.data());
    font.lfCharSet = static_cast<BYTE>(GetSystemCharset());
    CHOOSEFONTA choose;
    choose.hwndOwner = dialog;
    choose.lpLogFont = &font;
    // CF_INITTOLOGFONTSTRUCT opens the font dialog on the current font, and CF_EFFECTS lets the
    // user choose the colour that is read back from rgbColors.
    choose.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_SELECTSCRIPT | CF_FORCEFONTEXIST;
    choose.nFontType = SCREEN_FONTTYPE;
    choose.rgbColors = g_criteria->style.colour;
    // Cancelling leaves the current style and font untouched.
    if (!ChooseFontA(&choose)) return;
    FontStyle style;
    style.colour = choose.rgbColors;
    LogFontToBytes(font, style.logfont.data());
    UseStyle(dialog, style);
}

void PaintCriteria(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    const bool filters = Context().filters;
    // The first two controls exist in both dialogs and the last two only in "DefCriteria", so
    // their order matters to the smaller bound passed for filters.
    const int32_t ids[] = {dd::kList, dd::kName, kFontName, kSample};
    DrawDialogControlFrames(dc, dialog, ids, 0, filters ? 1 : 3, 0);
    if (!filters) {
        // GetWindowRect answers in screen coordinates, while the device context draws in the
        // dialog's client coordinates, hence the conversion.
        auto boxOf = [&](int id) {
            RECT r{};
            GetWindowRect(GetDlgItem(dialog, id), &r);
            MapScreenRectToClient(dialog, &r);
            return r;
        };
        const RECT sample = boxOf(kSample), name = boxOf(kFontName);
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(dc, &sample, white);
        FillRect(dc, &name, white);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, g_criteria->style.colour);
        HGDIOBJ old = SelectObject(dc, g_criteria->font ? static_cast<HGDIOBJ>(g_criteria->font) : GetStockObject(DEFAULT_GUI_FONT));
        TextOutA(dc, sample.left + 4, sample.top + 4, "AaBbYyZz", 8);
        // The result is not kept because old already holds the font the context came with, which
        // must be selected back before EndPaint.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        const LOGFONTA font = LogFontFromBytes(g_criteria->style.logfont.data());
        // The length is bounded by LF_FACESIZE, so a face name that fills its array without a
        // terminator is not read past the end.
        TextOutA(dc, name.left + 2, name.top + 2, font.lfFaceName, static_cast<int>(strnlen(font.lfFaceName, LF_FACESIZE)));
        SelectObject(dc, old);
    }
    EndPaint(dialog, &ps);
}

INT_PTR CALLBACK CriteriaDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, dd::kName, EM_LIMITTEXT, criteria::kNameChars, 0);
        // The grid must be set up before NewSet, which repaints it.
        SetUpGrid(dialog);
        FillSetList(dialog, -1);
        NewSet(dialog);
        return TRUE;
    case WM_PAINT: PaintCriteria(dialog); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Handled ahead of the switch, because only a selection change of the list loads a set;
        // its other notifications fall through to FALSE.
        if (id == dd::kList && HIWORD(wParam) == LBN_SELCHANGE) {
            SelectSet(dialog);
            return TRUE;
        }
        switch (id) {
        case dd::kNew: NewSet(dialog); return TRUE;
        case dd::kNext:
            if (ApplySet(dialog)) NewSet(dialog);
            return TRUE;
        case dd::kOk:
            // OK applies the form first and closes only if that worked, so a rejected set keeps
            // the dialog open.
            if (ApplySet(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case dd::kDelete: DeleteSet(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        // These commands belong to the grid; its callbacks then move the condition rows along with
        // its own.
        case kInsertRow: case kDeleteRow: case IDOK: ForwardToPageGrid(dialog, g_criteria->grid, id); return TRUE;
        case kFontChoice:
            if (!Context().filters) ChooseCriteriaFont(dialog);
            return TRUE;
        case kDefaultFont:
            if (!Context().filters) ResetStyle(dialog);
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

// Runs one of the two dialogs over the active table window's view; 1 when there is none or its set
// up fails.
int32_t RunCriteriaDialog(HWND owner, bool filters) {
    const std::string view = ActiveFrameViewNumber();
    if (view.empty()) return 1;
    // Starts from a clean flag, so that changes applied in this run are the ones that set it.
    if (!filters) SetViewChangesPending(false);
    CriteriaDialogState state;
    if (LoadCriteriaContext(view.c_str(), filters, state.context) != 0) {
        ShowCatalogError(filters ? GetFocus() : owner, 0, 1);
        return 1;
    }
    state.owner = owner;
    RegisterCriteriaTemplates();
    EnsurePageGridClass();
    // Must be set before the dialog opens, because WM_INITDIALOG already uses it. It goes back to
    // null at the end and not to an earlier value, so neither dialog may be opened from inside the
    // other.
    g_criteria = &state;
    DialogBoxParam(GetModuleHandle(nullptr), filters ? "DefFilter" : "DefCriteria", owner, CriteriaDlgProc, 0);
    ReleasePageGrid(state.grid);
    // Deletes the font of the style shown last; earlier ones were deleted by ResetStyle.
    if (state.font) DeleteObject(state.font);
    // What Next, OK and Delete applied is kept, whichever button closed the dialog.
    SaveCriteriaSets(state.context);
    g_criteria = nullptr;
    if (!filters) {
        HWND frame = ActiveViewFrame();
        // 'O' is sent when the active view frame is a direct child of the view MDI client, and 'P'
        // otherwise, including when there is no frame. Filters send no notice here.
        BroadcastChangeNotice(frame && GetParent(frame) == ViewMdiClient() ? 'O' : 'P');
        SetViewChangesPending(false);
    }
    return 0;
}

}  // namespace

int32_t OpenCriteriaDialog(HWND owner) { return RunCriteriaDialog(owner, false); }
// Filters take no owner from the caller; the main frame owns the dialog.
int32_t OpenFiltersDialog() { return RunCriteriaDialog(MainFrameWindow(), true); }
