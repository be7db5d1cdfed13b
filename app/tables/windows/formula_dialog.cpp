// "FORMULA": the formulas of a view: their text put together from the view's fields, operator and
// digit buttons, checked and compiled, added, changed and deleted. Steps and formula fields are
// written at once; the tables reach the view file when the dialog closes.
#include "app/tables/windows/table_windows.h"

#include "app/base/code_page_text.h"
#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "app/tables/table_formulas.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/definition_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kName = 114;
constexpr int kFormulaList = 115;
constexpr int kFieldList = 102;
constexpr int kText = 104;
constexpr int kOk = 407;
constexpr int kNew = 999;
constexpr int kUpdate = 402;
constexpr int kDelete = 404;
constexpr int kCheck = 111;
constexpr int kOpen = 303;
constexpr int kClose = 313;
constexpr int kBackspace = 331;

struct FormulaDialogState {
    std::string view;
    std::vector<FormulaField> fields;
    bool adding = true;
    bool editing = false;
};
FormulaDialogState* g_formula = nullptr;

const DialogItem kFormulaItems[] = {
    {.id = 1201, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 30, .cy = 8},
    {.id = kName, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 40, .y = 7, .cx = 130, .cy = 12},
    {.id = 1202, .kind = "Static", .caption = "Formula List", .x = 7, .y = 24, .cx = 80, .cy = 8},
    {.id = kFormulaList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, .x = 7, .y = 34, .cx = 120, .cy = 70},
    {.id = 1203, .kind = "Static", .caption = "View Fields", .x = 135, .y = 24, .cx = 80, .cy = 8},
    {.id = kFieldList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, .x = 135, .y = 34, .cx = 130, .cy = 70},
    {.id = kText, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 7, .y = 110, .cx = 258, .cy = 12},
    {.id = 306, .kind = "Button", .caption = "+", .x = 7, .y = 128, .cx = 20, .cy = 14},
    {.id = 307, .kind = "Button", .caption = "-", .x = 29, .y = 128, .cx = 20, .cy = 14},
    {.id = 308, .kind = "Button", .caption = "X", .x = 51, .y = 128, .cx = 20, .cy = 14},
    {.id = 309, .kind = "Button", .caption = "/", .x = 73, .y = 128, .cx = 20, .cy = 14},
    {.id = kOpen, .kind = "Button", .caption = "(", .x = 95, .y = 128, .cx = 20, .cy = 14},
    {.id = kClose, .kind = "Button", .caption = ")", .x = 117, .y = 128, .cx = 20, .cy = 14},
    {.id = 316, .kind = "Button", .caption = "BEGIN ", .x = 139, .y = 128, .cx = 30, .cy = 14},
    {.id = 317, .kind = "Button", .caption = "END ", .x = 171, .y = 128, .cx = 30, .cy = 14},
    {.id = kBackspace, .kind = "Button", .caption = "<--", .x = 203, .y = 128, .cx = 30, .cy = 14},
    {.id = 320, .kind = "Button", .caption = "0", .x = 7, .y = 144, .cx = 20, .cy = 14},
    {.id = 321, .kind = "Button", .caption = "1", .x = 29, .y = 144, .cx = 20, .cy = 14},
    {.id = 322, .kind = "Button", .caption = "2", .x = 51, .y = 144, .cx = 20, .cy = 14},
    {.id = 323, .kind = "Button", .caption = "3", .x = 73, .y = 144, .cx = 20, .cy = 14},
    {.id = 324, .kind = "Button", .caption = "4", .x = 95, .y = 144, .cx = 20, .cy = 14},
    {.id = 325, .kind = "Button", .caption = "5", .x = 117, .y = 144, .cx = 20, .cy = 14},
    {.id = 326, .kind = "Button", .caption = "6", .x = 139, .y = 144, .cx = 20, .cy = 14},
    {.id = 327, .kind = "Button", .caption = "7", .x = 161, .y = 144, .cx = 20, .cy = 14},
    {.id = 328, .kind = "Button", .caption = "8", .x = 183, .y = 144, .cx = 20, .cy = 14},
    {.id = 329, .kind = "Button", .caption = "9", .x = 205, .y = 144, .cx = 20, .cy = 14},
    {.id = 330, .kind = "Button", .caption = ".", .x = 227, .y = 144, .cx = 20, .cy = 14},
    {.id = kCheck, .kind = "Button", .caption = "Check", .x = 235, .y = 128, .cx = 30, .cy = 14},
    {.id = kNew, .kind = "Button", .caption = "&New", .x = 7, .y = 166, .cx = 48, .cy = 14},
    {.id = kUpdate, .kind = "Button", .caption = "&Add", .x = 59, .y = 166, .cx = 48, .cy = 14},
    {.id = kDelete, .kind = "Button", .caption = "&Delete", .x = 111, .y = 166, .cx = 48, .cy = 14},
    {.id = kOk, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 163, .y = 166, .cx = 48, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .x = 215, .y = 166, .cx = 50, .cy = 14},
};

void RegisterFormulaTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Formulas";
    dialog.items = kFormulaItems;
    dialog.count = std::size(kFormulaItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "FORMULA", dialog);
    registered = true;
}

void SetMode(HWND dialog, bool adding, const char* title) {
    g_formula->adding = adding;
    SetDlgItemTextA(dialog, kUpdate, adding ? "&Add" : "&Update");
    EnableWindow(GetDlgItem(dialog, kDelete), adding ? FALSE : TRUE);
    if (adding) SendDlgItemMessageA(dialog, kFormulaList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (title) SetWindowTextA(dialog, title);
}

void ShowParenthesisCaptions(HWND dialog) {
    const ParenthesisCaptions captions = FormulaParenthesisCaptions(IsRightToLeftInput(GetDlgItem(dialog, kText)));
    SetDlgItemTextA(dialog, kOpen, captions.open);
    SetDlgItemTextA(dialog, kClose, captions.close);
}

void FillLists(HWND dialog) {
    SendDlgItemMessageA(dialog, kFieldList, LB_RESETCONTENT, 0, 0);
    for (const FormulaField& f : g_formula->fields)
        SendDlgItemMessageA(dialog, kFieldList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TrimmedText(f.name).c_str()));
    SendDlgItemMessageA(dialog, kFormulaList, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : ReadFormulaNames(g_formula->view.c_str()))
        SendDlgItemMessageA(dialog, kFormulaList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// Inserts at the start of the selection (never over it) and puts the caret after the text.
void InsertText(HWND dialog, const std::string& text) {
    HWND box = GetDlgItem(dialog, kText);
    DWORD start = 0, end = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendMessageA(box, EM_SETSEL, start, start);
    SendMessageA(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    const DWORD caret = start + static_cast<DWORD>(text.size());
    SendMessageA(box, EM_SETSEL, caret, caret);
    SetFocus(box);
}

void DeleteBeforeCaret(HWND dialog) {
    HWND box = GetDlgItem(dialog, kText);
    DWORD start = 0, end = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == 0) return;
    SendMessageA(box, EM_SETSEL, start - 1, start);
    SendMessageA(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
}

void NewFormula(HWND dialog) {
    SetDlgItemTextA(dialog, kName, "");
    SetDlgItemTextA(dialog, kText, "");
    g_formula->editing = false;
    SetMode(dialog, true, "Formulas");
}

std::string SelectedFormula(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, kFormulaList, LB_GETCURSEL, 0, 0);
    if (at < 0) return {};
    char text[64] = {};
    SendDlgItemMessageA(dialog, kFormulaList, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

void SelectFormula(HWND dialog) {
    const std::string name = SelectedFormula(dialog);
    if (name.empty()) return;
    SetMode(dialog, false, " ");
    SetDlgItemTextA(dialog, kName, name.c_str());
    g_formula->editing = true;
    const std::string code = FindFormulaCode(g_formula->view.c_str(), name);
    const std::string text = RebuildFormulaText(ReadFormulaSteps(g_formula->view.c_str(), code), g_formula->fields);
    SetDlgItemTextA(dialog, kText, text.c_str());
    SendDlgItemMessageA(dialog, kText, EM_SETSEL, text.size(), text.size());
    SetWindowTextA(dialog, ("Edit Formula : " + name).c_str());
}

std::string FormulaText(HWND dialog, bool normalise) {
    std::string text = DialogItemText(dialog, kText, 600);
    if (normalise) {
        text.resize(text.size() + 1, '\0');
        NormalizeFullWidthSymbols(text.data(), static_cast<int>(text.size()));
        text.resize(std::string(text.c_str()).size());
        SetDlgItemTextA(dialog, kText, text.c_str());
    }
    return text;
}

void CheckFormula(HWND dialog) {
    std::vector<FormulaStep> steps;
    int32_t type = -1;
    const int32_t code = CompileFormula(FormulaText(dialog, true), g_formula->fields, steps, type);
    ShowCatalogError(dialog, 408 + code, 0);
    SetFocus(GetDlgItem(dialog, code != 0 ? kText : kName));
}

bool FormulaExists(const std::string& name) { return !FindFormulaCode(g_formula->view.c_str(), name).empty(); }

// Add or Update (402) and OK (407); true when stored.
bool StoreFromDialog(HWND dialog, bool fromOk) {
    const std::string name = DialogItemText(dialog, kName, formula::kMaxNameChars);
    if (name.empty()) {
        ShowCatalogError(dialog, 405, 0);
        return false;
    }
    if (name[0] == ' ') {
        ShowCatalogError(dialog, 407, 0);
        return false;
    }
    std::string oldName;
    if (g_formula->editing) {
        oldName = SelectedFormula(dialog);
        if (oldName.empty()) oldName = name;
        if (TrimmedText(oldName) != TrimmedText(name) && FormulaExists(name)) {
            ShowCatalogError(dialog, 406, 0);
            return false;
        }
    } else if (FormulaExists(name)) {
        ShowCatalogError(dialog, 406, 0);
        return false;
    }
    SetWindowTextA(dialog, ("Edit Formula : " + name).c_str());
    std::vector<FormulaStep> steps;
    int32_t type = -1;
    const int32_t code = CompileFormula(FormulaText(dialog, !fromOk), g_formula->fields, steps, type);
    if (code != 0) {
        ShowCatalogError(dialog, 408 + code, 0);
        SetFocus(GetDlgItem(dialog, kText));
        return false;
    }
    StoreFormula(g_formula->view.c_str(), g_formula->editing ? oldName : std::string(), name, steps, type);
    if (!fromOk) {
        FillLists(dialog);
        if (!g_formula->editing) SetWindowTextA(dialog, (name + " : Added").c_str());
        SetFocus(GetDlgItem(dialog, kName));
        NewFormula(dialog);
        if (!g_formula->editing) SetWindowTextA(dialog, (name + " : Added").c_str());
    }
    return true;
}

void DeleteFromDialog(HWND dialog) {
    const std::string name = DialogItemText(dialog, kName, formula::kMaxNameChars);
    if (!FormulaExists(name)) {
        ShowCatalogError(dialog, 425, 0);
        NewFormula(dialog);
        return;
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    DeleteFormula(g_formula->view.c_str(), name);
    FillLists(dialog);
    NewFormula(dialog);
    SetWindowTextA(dialog, (name + " : Deleted").c_str());
}

INT_PTR CALLBACK FormulaDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, kName, EM_LIMITTEXT, formula::kMaxNameChars, 0);
        SendDlgItemMessageA(dialog, kText, EM_LIMITTEXT, 600, 0);
        ShowParenthesisCaptions(dialog);
        FillLists(dialog);
        NewFormula(dialog);
        return TRUE;
    case WM_INPUTLANGCHANGE: ShowParenthesisCaptions(dialog); return FALSE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kName, kFormulaList, kFieldList, kText};
        DrawDialogControlFrames(dc, dialog, ids, 0, 3, 1);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kFormulaList && HIWORD(wParam) == LBN_SELCHANGE) {
            SelectFormula(dialog);
            return TRUE;
        }
        if (id == kFieldList && HIWORD(wParam) == LBN_DBLCLK) {
            const LRESULT at = SendDlgItemMessageA(dialog, kFieldList, LB_GETCURSEL, 0, 0);
            if (at >= 0 && at < static_cast<LRESULT>(g_formula->fields.size()))
                InsertText(dialog, "{" + TrimmedText(g_formula->fields[static_cast<size_t>(at)].name) + "}");
            return TRUE;
        }
        if (id >= 320 && id <= 329) {
            InsertText(dialog, std::string(1, static_cast<char>('0' + id - 320)));
            return TRUE;
        }
        switch (id) {
        case 306: InsertText(dialog, "+"); return TRUE;
        case 307: InsertText(dialog, "-"); return TRUE;
        case 308: InsertText(dialog, "*"); return TRUE;
        case 309: InsertText(dialog, "/"); return TRUE;
        case kOpen: InsertText(dialog, "("); return TRUE;
        case kClose: InsertText(dialog, ")"); return TRUE;
        case 316: InsertText(dialog, "{"); return TRUE;
        case 317: InsertText(dialog, "}"); return TRUE;
        case 330: InsertText(dialog, "."); return TRUE;
        case kBackspace: DeleteBeforeCaret(dialog); return TRUE;
        case kCheck: CheckFormula(dialog); return TRUE;
        case kUpdate: StoreFromDialog(dialog, false); return TRUE;
        case kOk:
            if (StoreFromDialog(dialog, true)) EndDialog(dialog, IDOK);
            return TRUE;
        case kDelete: DeleteFromDialog(dialog); return TRUE;
        case kNew: NewFormula(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

void ShowFormulaDialog(HWND owner, const char* viewNumber) {
    FormulaDialogState state;
    state.view = viewNumber ? std::string(viewNumber).substr(0, 3) : std::string();
    state.fields = ReadFormulaFieldList(state.view.c_str());
    RegisterFormulaTemplate();
    g_formula = &state;
    DialogBoxParam(GetModuleHandle(nullptr), "FORMULA", owner, FormulaDlgProc, 0);
    g_formula = nullptr;
    WriteRepoTableBack(records::view_field_table::table.number);
    WriteRepoTableBack(records::formula_step_record::table.number);
}
