// "BAROPTION" ("Gantt Chart Options"): the bars of a Gantt chart by bar kind (fill, pattern,
// height and five texts with their fonts) edited as named kind-2 option sets in a grid of 13 rows,
// each row edited in its own small dialog or chooser, and applied to the active Gantt chart.
#include "app/orgdialogs/option_dialogs.h"

#include "app/base/common_dialog_hooks.h"
#include "app/base/message_boxes.h"
#include "app/orgdialogs/chart_format_options.h"
#include "app/orgdialogs/item_grid.h"
#include "app/orgdialogs/option_sets.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>

// Its own namespace: the unity build joins this file with the other option dialogs.
namespace bar_option_dialog {
namespace {

// Runs a modal dialog over one option set held in memory. The set's words and fonts sit in a
// single static state that the dialog procedure, the grid drawing and the row editors share.
// Choosing a set in the list loads it into that state, editing a row changes only the state, and
// Next or OK stores it under its name, while Apply hands it to the active chart without storing
// it. The grid is rebuilt from the state after an edit. The templates must be registered and the
// state reset before the dialog opens, which the entry function at the end does.
constexpr const char* kTemplate = "BAROPTION";
constexpr const char* kFieldTemplate = "FIELD";
constexpr const char* kBrushTemplate = "BRUSHSTYLE";
constexpr const char* kHeightTemplate = "SCALESTEPS";
constexpr int kName = 121, kBarsFor = 203, kBarKind = 204, kHeader = 101, kGrid = 208;
// The same number as kHeader does not clash: kSubControl is used only inside the small row
// dialogs, which have no header.
constexpr int kSubControl = 101, kPatternList = 400;
// One font record: the text colour at byte 4 and a LOGFONTA of 60 bytes from byte 8, which ends
// exactly at 68.
constexpr int32_t kFontBytes = 68;
constexpr int kRows = 13;

// The position of a label decides how its row is read, drawn and edited: 0 to 2 are single values,
// and from 3 on odd rows are text fields and even rows the fonts belonging to them. RowValue,
// DrawBarOptionRow and EditRow all count on this order.
const char* const kRowLabels[kRows] = {" 1. Color", " 2. Style", " 3. height", " 4. Left Text Field", " 5. Left Text Font",
                                       " 6. Top Text Field", " 7. Top Text Font", " 8. Right Text Field", " 9. Right Text Font",
                                       "10. Bottom Text Field", "11. Bottom Text Font", "12. Inside Text Field", "13. Inside Text Font"};
// The position in this list is the value kept at byte 628 of the block.
const char* const kBarsForNames[] = {"Early and Float", "Late  and Float", "Early and No Float", "Late  and No Float"};
// The position in this list is listEntry, 0 to 8. The block reaches its entry through
// BarBlockIndexOfListEntry, while the fonts use the position directly.
const char* const kBarKindNames[] = {"Critical Task Bar",          "Non-Critical Task Bar",         "Float Task Bar",
                                     "Critical Sub-Process Bar",   "Non-Critical Sub-Process Bar",  "Float Sub-Process Bar",
                                     "Critical External Process Bar", "Non-Critical External Process Bar", "Float External Process Bar"};
// The names the grid shows. The position is the stored field code, so this list and kFieldChoices
// must keep the same order and length even where their wording differs.
const char* const kFieldNames[] = {"None", "Description", "Abbreviation", "Duration", "Division"};
const char* const kFieldChoices[] = {"None", "Description", "Abbreviation", "Duration", "Organization Unit"};
const char* const kPatternNames[] = {"Solid", "Backward Diagonal", "Cross", "Diagonal Cross", "Forward Diagonal", "Horizontal", "Vertical"};
// Runs parallel to kPatternNames: the value at a position is what the set stores for the name
// there. Values 0 to 5 are the hatch styles of CreateHatchBrush, and 10 stands for a solid fill.
constexpr int32_t kPatternValues[] = {10, 3, 4, 5, 2, 0, 1};

struct BarDialogState {
    // Entries of 52 bytes, one for each bar kind: height at 0, colour at 4, pattern at 8 and the
    // five field codes at 12, 20, 28, 36 and 44. Byte 628 holds the "Bars for" choice and the name
    // starts at 632.
    uint8_t block[kGanttBarOptionBytes] = {};
    // Five records for each bar kind in list order. The last one addressed is 8 * 5 + 4 = 44, so
    // there must be room for 45.
    uint8_t fonts[kGanttBarFontCount * kFontBytes] = {};
    int32_t mode = 1;  // 1 Add, 0 Update
    // The bar kind being shown, 0 to 8. It selects the part of the block and fonts that the grid
    // reads and edits; the other kinds stay in memory untouched.
    int32_t listEntry = 0;
    // False after a fresh start until the name is changed or a set is chosen; meanwhile the grid
    // and both combo boxes are disabled and a double click edits nothing.
    bool gridActive = false;
    int32_t* edited = nullptr;  // the value a sub-dialog edits
    OptionCounters counters;
};

// One state for the whole process, so only one such dialog can be open at a time.
BarDialogState& Bars() {
    static BarDialogState state;
    return state;
}

// Byte offset of the current bar kind's entry. If the list position maps to block index 2, the
// entry starts at 104 and its colour is at 108.
size_t EntryOffset() { return static_cast<size_t>(BarBlockIndexOfListEntry(Bars().listEntry) * 52); }
int32_t EntryWord(size_t at) { return bytes::load_i32(Bars().block, EntryOffset() + at); }
// Valid only for font rows, the even ones from 4 to 12. With list entry 2 and row 8 the record is
// 2 * 5 + 2 = 12, which starts at byte 816.
uint8_t* FontOfRow(int row) { return Bars().fonts + (Bars().listEntry * 5 + (row - 4) / 2) * kFontBytes; }

// Gives the text of a row for the current bar kind. Rows 0 and 1 get a text too, though the grid
// draws them as swatches.
std::string RowValue(int row) {
    char text[64] = "";
    switch (row) {
    case 0: {
        // A COLORREF keeps red in its lowest byte, so 0x000080FF gives "RGB(255, 128, 0)".
        const COLORREF c = static_cast<COLORREF>(EntryWord(4));
        std::snprintf(text, sizeof text, "RGB(%u, %u, %u)", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        return text;
    }
    case 1:
        // A stored pattern that is not among the seven gives an empty text.
        for (int i = 0; i < 7; ++i)
            if (kPatternValues[i] == EntryWord(8)) return kPatternNames[i];
        return "";
    case 2: return std::to_string(EntryWord(0));
    default: break;
    }
    if (row % 2 == 1) {
        // The field codes lie 8 bytes apart: row 3 reads byte 12, row 5 byte 20 and row 11 byte
        // 44. A code outside 0 to 4 shows as an empty text instead of reading past the names.
        const int32_t code = EntryWord(12 + static_cast<size_t>((row - 3) / 2) * 8);
        return code >= 0 && code < 5 ? kFieldNames[code] : "";
    }
    // The face name is 28 bytes into a LOGFONTA, which itself starts at byte 8 of the record,
    // hence 36.
    return reinterpret_cast<const char*>(FontOfRow(row) + 36);
}

void ShowGrid(HWND dialog) {
    HWND grid = GetDlgItem(dialog, kGrid);
    // Read before the list is emptied, since LB_RESETCONTENT drops the selection. It is put back
    // only while the grid is active, so a disabled grid shows no selected row.
    const LRESULT selected = SendMessageA(grid, LB_GETCURSEL, 0, 0);
    SendMessageA(grid, LB_RESETCONTENT, 0, 0);
    for (int row = 0; row < kRows; ++row) {
        const std::string text = std::string(kRowLabels[row]) + "\t" + RowValue(row);
        SendMessageA(grid, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (Bars().gridActive && selected >= 0) SendMessageA(grid, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Where the label column ends: the widest label in the DC's font and 8 pixels.
int BarLabelColumn(HDC dc) {
    // The width depends on the font selected in the DC, so header and rows agree only when both
    // are measured in the grid's font.
    int labelColumn = 0;
    for (const char* label : kRowLabels) {
        SIZE extent{};
        GetTextExtentPoint32A(dc, label, static_cast<int>(std::strlen(label)), &extent);
        labelColumn = std::max(labelColumn, static_cast<int>(extent.cx));
    }
    return labelColumn + 8;
}

// The grid's header, on the dialog over the empty header static: "Item " centred over the grid's
// label column, a line where that column ends, " Value" beside it; in the grid's font, so that the
// line meets the rows' own.
void PaintBarOptionHeader(HWND dialog, HDC dc) {
    HWND list = GetDlgItem(dialog, kGrid);
    HWND header = GetDlgItem(dialog, kHeader);
    if (list == 0 || header == 0) return;
    RECT listBox{}, headerBox{};
    GetWindowRect(list, &listBox);
    GetWindowRect(header, &headerBox);
    // The null source window means screen coordinates; a RECT is converted as its two corner
    // points.
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&listBox), 2);
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&headerBox), 2);
    // The DC may belong to the sender of WM_PRINTCLIENT, so the font, colours and modes changed
    // here are put back at the end.
    const int saved = SaveDC(dc);
    // A zero answer means the list uses the system font, and the DC then keeps the font it has.
    if (auto font = static_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0))) SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    ItemGrid grid;
    // Left and right come from the grid and top and bottom from the header static, so the header
    // spans the grid's full width whatever the static's own width is.
    grid.header = RECT{listBox.left, headerBox.top, listBox.right, headerBox.bottom};
    grid.labelWidth = BarLabelColumn(dc);
    ItemGridTexts texts;
    texts.itemHeader = "Item ";
    texts.valueHeader = " Value";
    PaintItemGridHeader(dc, grid, texts);
    RestoreDC(dc, saved);
}

// One grid row as the grid draws it: the label, then 6 pixels after the label column the value:
// the fill colour (row 0) and the fill pattern (row 1) as 60 x 10 swatches, a font row's face name
// in the font's colour, any other row its text. The selected row's value cell gets an inverted
// frame 3 pixels wide.
void DrawBarOptionRow(const DRAWITEMSTRUCT& item) {
    const int row = static_cast<int>(item.itemID);
    // An empty list box asks for its focus to be drawn with item -1, which ends here.
    if (row < 0 || row >= kRows) return;
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    HBRUSH window = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &r, window);
    DeleteObject(window);
    // Besides the text this matters for hatched swatches: in transparent mode the gaps between the
    // lines keep the white of the row instead of being filled with the background colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const int labelColumn = BarLabelColumn(dc);
    const int height = r.bottom - r.top;
    TextOutA(dc, r.left + 2, r.top + 1, kRowLabels[row], static_cast<int>(std::strlen(kRowLabels[row])));
    const int valueX = r.left + labelColumn + 6;
    DrawDottedLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, RGB(0, 0, 0));
    DrawDottedLine(dc, r.left + labelColumn, r.top, r.left + labelColumn, r.bottom, RGB(0, 0, 0));
    DrawDottedLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, RGB(0, 0, 0));
    if (row <= 1) {
        const COLORREF colour = static_cast<COLORREF>(EntryWord(4));
        const int32_t pattern = EntryWord(8);
        // The colour row is drawn solid whatever the pattern is. The style row is hatched only for
        // 0 to 5; 10 and any unknown value fall back to a solid fill, so CreateHatchBrush gets no
        // style outside its range.
        HBRUSH fill = row == 0 || pattern == 10 || pattern < 0 || pattern > 5 ? CreateSolidBrush(colour)
                                                                              : CreateHatchBrush(pattern, colour);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        // Centres the swatch in the row: with a height of 16 it starts 3 pixels below the top.
        const int top = r.top + (height - 10) / 2;
        Rectangle(dc, valueX, top, valueX + 60, top + 10);
        // The old pen and brush go back first, because a brush must not be deleted while it is
        // selected in a DC.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
    } else {
        const std::string value = RowValue(row);
        if (row >= 4 && row % 2 == 0) SetTextColor(dc, bytes::load_u32(FontOfRow(row), 4));
        TextOutA(dc, valueX, r.top + 1, value.c_str(), static_cast<int>(value.size()));
    }
    if (item.itemState & ODS_SELECTED) {
        // The frame starts 4 pixels left of the value, which is 2 pixels right of the dotted
        // column line, so the line itself is not inverted.
        InvertCellFrame(dc, RECT{valueX - 4, r.top, r.right, r.bottom}, 3);
    }
}

// Enables or disables the grid and both combo boxes together. Activating selects the first row and
// deactivating clears the selection, so a row chosen earlier is not kept.
void ActivateGrid(HWND dialog, bool active) {
    Bars().gridActive = active;
    EnableWindow(GetDlgItem(dialog, kBarsFor), active);
    EnableWindow(GetDlgItem(dialog, kBarKind), active);
    EnableWindow(GetDlgItem(dialog, kGrid), active);
    SendDlgItemMessageA(dialog, kGrid, LB_SETCURSEL, active ? 0 : static_cast<WPARAM>(-1), 0);
}

// Copies the state into the controls. Writing the name sends EN_CHANGE, whose handler activates an
// inactive grid, so a caller that wants the grid off must turn it off afterwards.
void ShowSet(HWND dialog) {
    BarDialogState& s = Bars();
    // A stored value outside the four choices is shown as the nearest one; the block keeps it
    // until the user chooses another.
    SendDlgItemMessageA(dialog, kBarsFor, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(bytes::load_i32(s.block, 628), 0, 3)), 0);
    SendDlgItemMessageA(dialog, kBarKind, CB_SETCURSEL, static_cast<WPARAM>(s.listEntry), 0);
    SetDlgItemTextA(dialog, kName, reinterpret_cast<const char*>(s.block + 632));
    ShowGrid(dialog);
}

// Gives 0 when no hook is installed or the hook reports no chart; Apply is then disabled or does
// nothing.
HWND ApplyTarget() {
    const GanttChartHooks& hooks = InstalledGanttChartHooks();
    return hooks.activeChart ? hooks.activeChart() : 0;
}

// Puts the dialog into Add mode with default options, the first bar kind and an empty name. Edits
// not yet stored are dropped.
void StartNew(HWND dialog) {
    BarDialogState& s = Bars();
    SetDefaultGanttBarOptions(s.block, s.fonts);
    s.listEntry = 0;
    // Clearing the selection from code sends no LBN_SELCHANGE, so SelectSet does not run from
    // here.
    SendDlgItemMessageA(dialog, org_list::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowSet(dialog);
    // Replaces the name that ShowSet has just taken from the block.
    SetDlgItemTextA(dialog, kName, "");
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, "Gantt Chart");
    EnableWindow(GetDlgItem(dialog, org_list::kApply), FALSE);
    // Must follow the changes to the name: their EN_CHANGE would otherwise activate the grid again
    // before the user has typed anything.
    ActivateGrid(dialog, false);
}

// Loads the chosen set straight into the state's own buffers and switches to Update mode. The bar
// kind on show stays the same, so sets can be compared by going through the list.
void SelectSet(HWND dialog) {
    BarDialogState& s = Bars();
    const int32_t set = org_list::SelectedData(dialog);
    if (set == 0) return;
    // Called only while still in Add mode, so choosing one set after another leaves the mode at
    // Update.
    if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, "Gantt Chart");
    OptionSetBuffers b = GanttBarSetBuffers(s.block, s.fonts);
    if (const int32_t status = LoadOptionSet(option_set_kind::GanttBars, set, b)) ShowDataServerError(status);
    ActivateGrid(dialog, true);
    ShowSet(dialog);
    // Comes last, after the name written by ShowSet has run UpdateButtons through EN_CHANGE, so
    // the state given to Apply here is the one that stays.
    EnableWindow(GetDlgItem(dialog, org_list::kApply), ApplyTarget() != 0);
}

// True only when the set was really stored. On any other outcome the callers leave the dialog and
// the edits as they are, so the user can go on.
bool StoreSet(HWND dialog) {
    BarDialogState& s = Bars();
    OptionSetBuffers b = GanttBarSetBuffers(s.block, s.fonts);
    return StoreNamedOptionSet(dialog, kName, option_set_kind::GanttBars, s.mode, true, b, s.counters) == NamedSetStore::Stored;
}

void DeleteSet(HWND dialog) {
    BarDialogState& s = Bars();
    OptionSetBuffers b = GanttBarSetBuffers(s.block, s.fonts);
    // The dialog is cleared only after a deletion; otherwise the set stays on show.
    if (DeleteNamedOptionSet(dialog, option_set_kind::GanttBars, b)) StartNew(dialog);
}

// ---- The row editors ----

INT_PTR CALLBACK FieldDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    int32_t* value = Bars().edited;
    if (message == WM_INITDIALOG) {
        for (const char* name : kFieldChoices) SendDlgItemMessageA(dialog, kSubControl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // A stored code outside 0 to 4 selects the nearest choice, and without a value "None" is
        // selected.
        SendDlgItemMessageA(dialog, kSubControl, CB_SETCURSEL, static_cast<WPARAM>(value ? std::clamp(*value, 0, 4) : 0), 0);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        const LRESULT chosen = SendDlgItemMessageA(dialog, kSubControl, CB_GETCURSEL, 0, 0);
        if (value && chosen >= 0) *value = static_cast<int32_t>(chosen);
        EndDialog(dialog, IDOK);
    } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

// Offers the seven patterns as drawn samples and turns the chosen position back into its stored
// value.
INT_PTR CALLBACK BrushStyleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    int32_t* value = Bars().edited;
    // For an owner-drawn control this message arrives while the dialog is being created, before
    // WM_INITDIALOG, so nothing here may rely on the list being filled.
    if (message == WM_MEASUREITEM) {
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); measure && measure->CtlID == kPatternList) {
            measure->itemHeight = 19;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item != nullptr && DrawOptionSampleItem(*item) ? TRUE : FALSE;
    }
    if (message == WM_INITDIALOG) {
        for (int i = 0; i < 7; ++i) {
            SendDlgItemMessageA(dialog, kPatternList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPatternNames[i]));
            // The item data carries the stored pattern value next to the name, as position and
            // value differ: "Solid" is at 0 but stands for 10.
            SendDlgItemMessageA(dialog, kPatternList, CB_SETITEMDATA, static_cast<WPARAM>(i), kPatternValues[i]);
            if (value && *value == kPatternValues[i]) SendDlgItemMessageA(dialog, kPatternList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        const LRESULT chosen = SendDlgItemMessageA(dialog, kPatternList, CB_GETCURSEL, 0, 0);
        // When the old value matched no pattern and the user chose none, the position is -1 and
        // the value stays unchanged.
        if (value && chosen >= 0 && chosen < 7) *value = kPatternValues[chosen];
        EndDialog(dialog, IDOK);
    } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

// Takes the bar height as text. OK closes the dialog only when ReadBarHeightText accepts the
// entry.
INT_PTR CALLBACK ScaleStepsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    int32_t* value = Bars().edited;
    if (message == WM_INITDIALOG) {
        SetDlgItemTextA(dialog, kSubControl, value ? std::to_string(*value).c_str() : "");
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        int32_t height = 0;
        if (ReadBarHeightText(org_list::Text(dialog, kSubControl, 20).c_str(), &height) != 0) {
            // On a refused entry the dialog stays open with the whole text selected, so that
            // typing replaces it.
            MessageBeep(0);
            ShowCatalogError(dialog, 1138, 0);
            SendDlgItemMessageA(dialog, kSubControl, EM_SETSEL, 0, -1);
            SetFocus(GetDlgItem(dialog, kSubControl));
            return TRUE;
        }
        if (value) *value = height;
        EndDialog(dialog, IDOK);
    } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

// Edits a word of the current bar entry in a sub-dialog.
void EditWord(HWND dialog, size_t at, const char* templateName, DLGPROC proc) {
    // The dialog works on this local copy, which reaches the block only on OK. The pointer to it
    // must be cleared before returning, since the copy ends with this call.
    int32_t value = EntryWord(at);
    Bars().edited = &value;
    if (DialogBoxParamA(0, templateName, dialog, proc, 0) == IDOK) bytes::store_i32(Bars().block, EntryOffset() + at, value);
    Bars().edited = nullptr;
}

// A cancelled chooser changes nothing.
void EditFont(HWND dialog, uint8_t* record) {
    LOGFONTA log{};
    // The 60 bytes after the first 8 are the LOGFONTA; the limit keeps the copy within the 68-byte
    // record.
    std::memcpy(&log, record + 8, std::min<size_t>(sizeof log, 60));
    CHOOSEFONTA cf{};
    cf.hwndOwner = dialog;
    cf.lpLogFont = &log;
    // CF_INITTOLOGFONTSTRUCT opens the chooser on the current font, and CF_EFFECTS is what lets
    // the user choose the colour returned in rgbColors.
    cf.Flags = CF_BOTH | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST | CF_SCALABLEONLY | CF_SELECTSCRIPT;
    cf.nFontType = SCREEN_FONTTYPE | PRINTER_FONTTYPE;
    cf.rgbColors = bytes::load_u32(record, 4);
    if (!ChooseFontA(&cf)) return;
    std::memcpy(record + 8, &log, std::min<size_t>(sizeof log, 60));
    bytes::store_u32(record, 4, cf.rgbColors);
}

void EditColour(HWND dialog) {
    // The custom colours start white on each call and are not kept after the chooser closes.
    COLORREF custom[16];
    std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
    CHOOSECOLORA choose;
    choose.hwndOwner = dialog;
    choose.rgbResult = static_cast<COLORREF>(EntryWord(4));
    choose.lpCustColors = custom;
    // CC_RGBINIT makes the chooser start at the bar's current colour. The hook and the template
    // name below take effect only through their two enable flags.
    choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_ENABLETEMPLATE;
    choose.lpfnHook = ColorDialogHook;
    choose.lpTemplateName = "CHOOSECOLOR";
    if (ChooseColorA(&choose)) bytes::store_u32(Bars().block, EntryOffset() + 4, choose.rgbResult);
}

// Opens the editor that fits the row. Changes go to the state only and are lost unless the set is
// stored afterwards.
void EditRow(HWND dialog, int row) {
    // A list without a selection gives -1, which is turned away here.
    if (row < 0 || row >= kRows) return;
    // Rows 0 to 2 must be tested before the odd and even rule, or row 1 would be taken for a text
    // field.
    if (row == 0) EditColour(dialog);
    else if (row == 1) EditWord(dialog, 8, kBrushTemplate, BrushStyleDlgProc);
    else if (row == 2) EditWord(dialog, 0, kHeightTemplate, ScaleStepsDlgProc);
    else if (row % 2 == 1) EditWord(dialog, 12 + static_cast<size_t>((row - 3) / 2) * 8, kFieldTemplate, FieldDlgProc);
    else EditFont(dialog, FontOfRow(row));
    ShowGrid(dialog);
}

// Runs for Cancel as well as OK: sets already stored with Next or deleted stay so, and Cancel
// gives up only the edits still in the state.
void Close(HWND dialog, INT_PTR result) {
    WriteBackOptionTables();
    EndDialog(dialog, result);
}

void SetUp(HWND dialog) {
    BarDialogState& s = Bars();
    // Both combo boxes have to be filled before StartNew, because ShowSet selects their entries by
    // position.
    for (const char* name : kBarsForNames) SendDlgItemMessageA(dialog, kBarsFor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    for (const char* name : kBarKindNames) SendDlgItemMessageA(dialog, kBarKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    const int tabs[1] = {110};
    SendDlgItemMessageA(dialog, kGrid, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(tabs));
    if (!OpenOptionSetList(dialog, option_set_kind::GanttBars, s.counters)) return;
    // Set first so that StartNew finds Add mode and does not call ToggleMode.
    s.mode = 1;
    StartNew(dialog);
}

INT_PTR CALLBACK BarOptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BarDialogState& s = Bars();
    switch (message) {
    case WM_INITDIALOG: SetUp(dialog); return TRUE;
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); measure && measure->CtlID == kGrid) {
            // The grid has rows of fixed height, so this one answer counts for all of them.
            measure->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); item && item->CtlID == kGrid) {
            DrawBarOptionRow(*item);
            return TRUE;
        }
        return FALSE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        PaintBarOptionHeader(dialog, dc);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    // Draws the same header into a DC given by the sender, without BeginPaint, which belongs to
    // WM_PAINT alone.
    case WM_PRINTCLIENT: PaintBarOptionHeader(dialog, static_cast<HDC>(wParam)); return TRUE;
    case WM_CTLCOLORSTATIC:
        // With a null brush the empty static does not erase the header that the dialog painted
        // beneath it.
        if (GetDlgCtrlID(static_cast<HWND>(lParam)) == kHeader) return static_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
        return FALSE;
    case WM_CTLCOLORLISTBOX:
        // The rows paint themselves white; what the grid shows below the last one is grey.
        if (GetDlgCtrlID(static_cast<HWND>(lParam)) == kGrid) return static_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case org_list::kList:
            if (code == LBN_SELCHANGE) SelectSet(dialog);
            return TRUE;
        case kName:
            if (code == EN_CHANGE) {
                // Typing a name is what opens the grid for a new set. The test keeps later
                // keystrokes from calling ActivateGrid again, which would move the selection back
                // to the first row.
                if (!s.gridActive) ActivateGrid(dialog, true);
                org_list::UpdateButtons(dialog, 1, s.mode);
            }
            return TRUE;
        case kGrid:
            if (code == LBN_DBLCLK && s.gridActive)
                EditRow(dialog, static_cast<int>(SendDlgItemMessageA(dialog, kGrid, LB_GETCURSEL, 0, 0)));
            return TRUE;
        case kBarKind:
            if (code == CBN_SELCHANGE) {
                const LRESULT chosen = SendDlgItemMessageA(dialog, kBarKind, CB_GETCURSEL, 0, 0);
                // Only the view changes: the state holds all nine bar kinds at once, so edits to
                // the previous kind are kept.
                if (chosen >= 0 && chosen < 9) s.listEntry = static_cast<int32_t>(chosen);
                ShowGrid(dialog);
            }
            return TRUE;
        case kBarsFor:
            if (code == CBN_SELCHANGE) {
                const LRESULT chosen = SendDlgItemMessageA(dialog, kBarsFor, CB_GETCURSEL, 0, 0);
                // Goes into the block at once; it belongs to the whole set, not to the bar kind on
                // show.
                if (chosen >= 0 && chosen < 4) bytes::store_i32(s.block, 628, static_cast<int32_t>(chosen));
            }
            return TRUE;
        case org_list::kNew: StartNew(dialog); return TRUE;
        case org_list::kNext:
            // The list is read again before StartNew so that it includes the set just stored. If
            // storing fails, the entries stay on screen.
            if (StoreSet(dialog)) {
                ListOptionSets(option_set_kind::GanttBars, GetDlgItem(dialog, org_list::kList));
                StartNew(dialog);
            }
            return TRUE;
        case org_list::kOk:
            if (StoreSet(dialog)) Close(dialog, IDOK);
            return TRUE;
        case org_list::kDelete: DeleteSet(dialog); return TRUE;
        case org_list::kApply:
            // Asked for again at the click, since the active chart may have changed since the
            // button was enabled. The current edits are applied whether or not they are stored.
            if (HWND target = ApplyTarget()) {
                ApplyGanttBarOptions(target, s.block, s.fonts);
                InvalidateRect(target, nullptr, TRUE);
            }
            return TRUE;
        case org_list::kCancel: Close(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

void RegisterBarTemplates() {
    // Static, like the three arrays below, so the pointers handed over in DialogTemplate stay
    // valid after this function returns.
    static const DialogItem items[] = {
        {0, "Static", "&Name"},
        {kName, "Edit", nullptr, ES_AUTOHSCROLL},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, -1, -1, 0, 40},
        {0, "Static", "Bars for"},
        {kBarsFor, "ComboBox", nullptr, CBS_DROPDOWNLIST, -1, -1, 120, 80},
        {kBarKind, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 160, 120},
        {kHeader, "Static", ""},
        {kGrid, "ListBox", nullptr, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL, -1, -1, 0, 120},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON},
        {org_list::kApply, "Button", "A&pply", BS_PUSHBUTTON},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    // The combo boxes here and in the main dialog have no CBS_SORT: their positions are used as
    // stored values or as indexes, and sorting would break that.
    static const DialogItem field[] = {
        {kSubControl, "ComboBox", nullptr, CBS_DROPDOWNLIST, -1, -1, 120, 80},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    static const DialogItem brush[] = {
        {kPatternList, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, -1, -1, 120, 120},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    static const DialogItem height[] = {
        {kSubControl, "Edit", nullptr, ES_AUTOHSCROLL},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    const struct {
        const char* name;
        const char* caption;
        const DialogItem* items;
        size_t count;
        int cx;
    } templates[] = {{kTemplate, "Gantt Chart Options", items, std::size(items), 280},
                     {kFieldTemplate, "Field", field, std::size(field), 150},
                     {kBrushTemplate, "Style", brush, std::size(brush), 150},
                     {kHeightTemplate, "Height", height, std::size(height), 120}};
    // Registered under a null instance, the same one that the DialogBoxParamA calls pass along
    // with these names.
    for (const auto& t : templates) {
        DialogTemplate dialog;
        dialog.caption = t.caption;
        dialog.cx = t.cx;
        dialog.items = t.items;
        dialog.count = t.count;
        RegisterDialogTemplate(0, t.name, dialog);
    }
}

}  // namespace
}  // namespace bar_option_dialog

// Opens the dialog and returns what ended it: IDOK after a set was stored with OK, IDCANCEL after
// Cancel.
int32_t ShowBarOptionDialog(HWND owner) {
    using namespace bar_option_dialog;
    RegisterBarTemplates();
    // Starts from a clean state, so neither the bar kind nor the edits of an earlier run show up;
    // the reset after the dialog drops this run's in the same way.
    Bars() = BarDialogState{};
    const INT_PTR result = DialogBoxParamA(0, kTemplate, owner, BarOptionDlgProc, 0);
    Bars() = BarDialogState{};
    return static_cast<int32_t>(result);
}
