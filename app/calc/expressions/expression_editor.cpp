// One editor at a time: its state (the request, the working rows, the selected structure and the
// text control's former procedure) lives in one struct for the dialog's run.
#include "app/calc/expressions/expression_editor.h"

#include "app/base/code_page_text.h"
#include "app/base/dialog_painting.h"
#include "app/base/frame_drawing.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/calc/expressions/condition_parser.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/diagram/model/flow_lookups.h"
#include "app/documents/organisation_files.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fe = field_entry;

constexpr char kEditorTemplate[] = "EXPNET";
constexpr char kTreeClass[] = "ExpressionTree";
constexpr int kTextEdit = 102, kActivityList = 107, kFieldTree = 9003, kFieldList = 101, kShowAllFields = 110,
              kStructureCombo = 111, kStructureLabel = 112, kFunctionCombo = 103, kSelectFunction = 109,
              kBackspace = 318, kReset = 108, kClear = 104, kCheck = 105, kFields = 106, kFieldsLabel = 999,
              kActivitiesLabel = 888, kStructureFrame = 134;
// The first two go from the dialog to the field tree. The third comes back from the tree with the
// chosen path in lParam and a subscript in wParam, negative for none.
constexpr UINT kTreeRefresh = 1147;
constexpr UINT kTreeClear = 1346;
constexpr UINT kTreeFieldChosen = 2260;
constexpr int32_t kValidMessage = 408;
constexpr int32_t kParseMessageBase = 1000;
constexpr size_t kFunctionNameChars = 40;

// One key of the on-screen keypad. The caption is what the button shows and may differ from what
// it inserts; a null insertedModeTwo means that both editing modes insert the same text.
struct EditorButton {
    int id;
    const char* caption;
    const char* inserted;
    const char* insertedModeTwo;
};

// Operators carry a trailing blank to keep the next token apart. Digits, the opening bracket, the
// dot and the quote carry none, because what follows belongs directly to them: pressing 1 and 2
// must give "12", not "1 2".
constexpr EditorButton kEditorButtons[] = {
    {303, "(", "( ", nullptr},       {313, ")", ") ", nullptr},          {306, "+", "+ ", nullptr},
    {307, "-", "- ", nullptr},       {308, "*", "* ", nullptr},          {309, "/", "/ ", nullptr},
    {310, "MOD", " MOD ", nullptr},  {312, "IS NULL", " IS NULL ", nullptr}, {311, "NOT NULL", " NOT NULL ", nullptr},
    {331, ">", "> ", nullptr},       {332, ">=", ">= ", nullptr},        {333, "<", "< ", nullptr},
    {334, "<=", "<= ", nullptr},     {335, "=", "= ", nullptr},          {336, "!=", "!= ", nullptr},
    {337, "<>", "<> ", nullptr},     {342, "&&", " AND ", " and "},      {343, "|", " OR ", " or "},
    {344, "[", "[", nullptr},        {345, "]", "] ", nullptr},          {355, ",", ", ", nullptr},
    {356, ":", ": ", nullptr},       {357, "''", "\"", nullptr},         {330, ".", ".", nullptr},
    {320, "0", "0", nullptr},        {321, "1", "1", nullptr},           {322, "2", "2", nullptr},
    {323, "3", "3", nullptr},        {324, "4", "4", nullptr},           {325, "5", "5", nullptr},
    {326, "6", "6", nullptr},        {327, "7", "7", nullptr},           {328, "8", "8", nullptr},
    {329, "9", "9", nullptr},
};

// Two lists in one array, split by position: entries 0 to 5 are offered outside mode two, entries
// 6 to 26 in mode two. InitialiseEditor holds these bounds as plain numbers, so adding or removing
// a name means changing them there as well.
const char* const kEditorFunctions[] = {"OTHERWISE", "VALUE", "SUBSTR", "LOWER", "UPPER", "_State",
                                        "abs", "int", "mod", "inset", "hex", "translate", "len", "repeat",
                                        "strloc", "strins", "substitute", "ltrim", "rtrim", "trim", "is_number",
                                        "min", "max", "substr", "lower", "upper", "is_null"};

// State of the dialog that is running. The request and the given rows are borrowed from the
// caller; selectedStructure is owned, allocated by InitialiseEditor and freed by EndEditor.
struct EditorState {
    const ExpressionEditorRequest* request = nullptr;
    HGLOBAL givenRows = 0;
    int32_t givenCount = 0;
    HGLOBAL selectedStructure = 0;
    WNDPROC editProcedure = nullptr;
};
// Global because the dialog procedure and the edit control's procedure receive no pointer to it,
// which is also why two editors cannot run at once.
EditorState g_editor;
DataFieldsDialogRoutine g_fieldsDialog = nullptr;

// Lays out the controls for both editing modes. The field tree and the field list share one
// rectangle, with the list hidden at first; InitialiseEditor swaps them in mode two.
std::vector<DialogItem> EditorItems() {
    std::vector<DialogItem> items = {
        {.id = kTextEdit, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, .x = 7, .y = 7, .cx = 386, .cy = 56},
        {.id = kActivitiesLabel, .kind = "Static", .caption = "Activities", .x = 7, .y = 70, .cx = 120, .cy = 9},
        {.id = kActivityList, .kind = "ListBox", .style = LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL, .x = 7, .y = 80, .cx = 120, .cy = 100},
        {.id = kFieldsLabel, .kind = "Static", .caption = "Data Fields", .x = 135, .y = 70, .cx = 130, .cy = 9},
        {.id = kFieldTree, .kind = kTreeClass, .x = 135, .y = 80, .cx = 130, .cy = 84},
        {.id = kFieldList, .kind = "ListBox", .style = LBS_USETABSTOPS | WS_VSCROLL, .x = 135, .y = 80, .cx = 130, .cy = 84, .hidden = true},
        {.id = kShowAllFields, .kind = "Button", .caption = "Show All Fields", .style = BS_AUTOCHECKBOX, .x = 135, .y = 167, .cx = 130, .cy = 10},
        {.id = kStructureLabel, .kind = "Static", .caption = "Select Field", .x = 135, .y = 182, .cx = 45, .cy = 9},
        {.id = kStructureCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 182, .y = 180, .cx = 83, .cy = 80},
        {.id = kStructureFrame, .kind = "Static", .style = SS_ETCHEDFRAME, .x = 132, .y = 66, .cx = 136, .cy = 130},
        {.id = 130, .kind = "Static", .style = SS_ETCHEDFRAME, .x = 4, .y = 4, .cx = 392, .cy = 62},
        {.id = 131, .kind = "Static", .style = SS_ETCHEDFRAME, .x = 4, .y = 66, .cx = 126, .cy = 130},
        {.id = 132, .kind = "Static", .style = SS_ETCHEDFRAME, .x = 270, .y = 66, .cx = 126, .cy = 22},
        {.id = 133, .kind = "Static", .style = SS_ETCHEDFRAME, .x = 270, .y = 90, .cx = 126, .cy = 106},
        {.id = kFunctionCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 274, .y = 71, .cx = 76, .cy = 90},
        {.id = kSelectFunction, .kind = "Button", .caption = "Sel. Func.", .style = BS_PUSHBUTTON, .x = 353, .y = 70, .cx = 40, .cy = 14},
        {.id = kBackspace, .kind = "Button", .caption = "<--", .style = BS_PUSHBUTTON, .x = 274, .y = 178, .cx = 28, .cy = 14},
    };
    int column = 0, rowIndex = 0;
    for (const EditorButton& b : kEditorButtons) {
        items.push_back({.id = b.id, .kind = "Button", .caption = b.caption, .style = BS_PUSHBUTTON,
                         .x = 274 + column * 30, .y = 94 + rowIndex * 16, .cx = 28, .cy = 14});
        if (++column == 4) {
            column = 0;
            ++rowIndex;
        }
    }
    const struct {
        int id;
        const char* caption;
    } bottom[] = {{IDOK, "&OK"}, {IDCANCEL, "&Cancel"}, {kReset, "&Reset"}, {kClear, "&Clear"}, {kCheck, "Check"}, {kFields, "&Fields"}};
    // The buttons are 50 units wide and start 56 apart, at 7, 63 and so on up to 287.
    int x = 7;
    for (const auto& b : bottom) {
        items.push_back({.id = b.id, .kind = "Button", .caption = b.caption, .style = b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                         .x = x, .y = 202, .cx = 50, .cy = 14});
        x += 56;
    }
    return items;
}

void RegisterEditorTemplate() {
    static bool registered = false;
    // Static because dialog.items points into this vector, and the pointer has to remain valid
    // after the function returns.
    static std::vector<DialogItem> items;
    if (registered) return;
    items = EditorItems();
    DialogTemplate dialog;
    dialog.caption = "Expression";
    dialog.cx = 400;
    dialog.cy = 222;
    dialog.items = items.data();
    dialog.count = items.size();
    RegisterDialogTemplate(GetModuleHandle(nullptr), kEditorTemplate, dialog);
    registered = true;
}

bool ModeTwo() { return OrgValues().editingMode == 2; }

// The limit does not count the terminator, hence the extra byte in the buffer. Longer text is cut
// at the limit.
std::string ControlText(HWND dialog, int id, size_t limit) {
    std::vector<char> text(limit + 1, 0);
    GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// Inserts the text at the start of the selection of the condition; the selection stays after it
// and the caret follows the inserted text.
void InsertAtCaret(HWND dialog, const std::string& inserted) {
    HWND edit = GetDlgItem(dialog, kTextEdit);
    // The positions are fetched through pointers because the packed return value of EM_GETSEL has
    // only 16 bits for each.
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    std::string text = ControlText(dialog, kTextEdit, kExpressionTextBytes * 2);
    // Inserting past the end of a std::string throws, so the position is held within the text that
    // was read. With "a b", start 2 and "+ " the text becomes "a + b" and the caret goes to 4.
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    text.insert(start, inserted);
    SetWindowTextA(edit, text.c_str());
    const DWORD caret = start + static_cast<DWORD>(inserted.size());
    // Replacing the whole text loses the caret position, so it is set again; the focus then
    // returns from the pressed button to the text.
    SendMessageA(edit, EM_SETSEL, caret, caret);
    SetFocus(edit);
}

// Rows handed in by the caller take precedence over the stored expression with the request's id.
// Reset comes here too, so it brings back the condition the editor was opened with, whatever has
// been checked since.
void ShowGivenExpression(HWND dialog) {
    char text[kExpressionTextBytes] = {};
    if (g_editor.givenRows != 0) RenderExpression(-1, text, g_editor.givenRows, g_editor.givenCount);
    else RenderExpression(g_editor.request->expressionId, text, 0, 0);
    SetDlgItemTextA(dialog, kTextEdit, text);
    const WPARAM end = std::strlen(text);
    SendMessageA(GetDlgItem(dialog, kTextEdit), EM_SETSEL, end, end);
}

std::string TrimmedName(const char* text, size_t width) {
    std::string s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

void FillActivityList(HWND dialog) {
    HWND list = GetDlgItem(dialog, kActivityList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // LB_ADDSTRING returns the row where the item landed, and the item data must be attached to
    // that row. The block entry has no element key and gets -1.
    LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("_BLOCK"));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(-1));
    WalkTableInIndexOrder(15, 1, [&](const uint8_t* element) {
        if (element[350] != 1 && element[350] != 4) return;
        // The tab separates the name from the two-character text in the display. The double-click
        // handler relies on it and turns it into an underscore.
        const std::string item = TrimmedName(reinterpret_cast<const char*>(element + 12), 235) + "\t" +
                                 std::string(reinterpret_cast<const char*>(element + 248), strnlen(reinterpret_cast<const char*>(element + 248), 2));
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), bytes::load_i32(element, 4));
    });
}

const char* TypeTag(uint8_t type) {
    switch (type) {
    case 0: return "(Char)";
    case 1: return "(int)";
    case 2: return "(float)";
    case 3: return "(bool)";
    case 4: return "(struct)";
    case 5: return "(time)";
    case 6: return "(date & time)";
    case 9: return "(date)";
    default: return "";
    }
}

// Rebuilds the shared field list and shows it. The same list is what ParseEditorText passes to the
// parser, so this has to run before the first parse and again after the fields have been edited.
void FillFieldList(HWND dialog) {
    BuildFieldList();
    HWND list = GetDlgItem(dialog, kFieldList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const ExpressionModuleState& s = ExpressionState();
    const auto* entries = static_cast<const uint8_t*>(GlobalLock(s.fieldList));
    if (entries == nullptr) return;
    // The published count is one more than the number of entries, so a count of 1 means an empty
    // list.
    for (int32_t i = 0; i + 1 < s.fieldCount; ++i) {
        const uint8_t* e = entries + static_cast<size_t>(i) * fe::kBytes;
        const uint8_t type = e[fe::kType];
        if (ModeTwo() && (type == 4 || e[fe::kKind] != 0)) continue;
        const int32_t size = bytes::load_i32(e, fe::kArraySize);
        std::string item = TrimmedName(reinterpret_cast<const char*>(e + fe::kName), fe::kNameBytes);
        // An array field of size 5 named Amount becomes "Amount[]", a tab and "(int)[5]". Only the
        // part before the tab is inserted on a double click, which leaves the brackets ready for a
        // subscript.
        if (size != 0) item += "[]";
        item += std::string("\t") + TypeTag(type);
        if (size != 0) item += "[" + std::to_string(size) + "]";
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), bytes::load_i32(e, fe::kId));
    }
    GlobalUnlock(s.fieldList);
}

bool ShowAllFields(HWND dialog) { return IsDlgButtonChecked(dialog, kShowAllFields) == BST_CHECKED; }

// Tells the tree which of three contents to show: -1 when the checkbox is not visible, 0 for all
// fields, or a handle to the pair that names the chosen structure.
void RefreshTree(HWND dialog) {
    HWND tree = GetDlgItem(dialog, kFieldTree);
    if (!IsWindowVisible(GetDlgItem(dialog, kShowAllFields))) {
        SendMessageA(tree, kTreeRefresh, static_cast<WPARAM>(-1), 0);
        return;
    }
    if (ShowAllFields(dialog)) {
        SendMessageA(tree, kTreeRefresh, 0, 0);
        return;
    }
    HWND combo = GetDlgItem(dialog, kStructureCombo);
    const LRESULT chosen = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // The block has the layout of one of the caller's pairs: the element key, then the structure's
    // field id. The id is 0 when nothing is selected in the combo box.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(g_editor.selectedStructure))) {
        bytes::store_i32(block, 0, g_editor.request->elementKey);
        bytes::store_i32(block, 4, chosen >= 0 ? static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0)) : 0);
        GlobalUnlock(g_editor.selectedStructure);
    }
    SendMessageA(tree, kTreeRefresh, static_cast<WPARAM>(g_editor.selectedStructure), 1);
}

void ShowStructureChoice(HWND dialog) {
    const int show = !ShowAllFields(dialog) && !ModeTwo() ? SW_SHOW : SW_HIDE;
    ShowWindow(GetDlgItem(dialog, kStructureCombo), show);
    ShowWindow(GetDlgItem(dialog, kStructureLabel), show);
}

// Prepares the controls in an order that matters: the lists, the checkbox and the structure combo
// box are set before ShowStructureChoice and RefreshTree, which read them.
void InitialiseEditor(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kTextEdit);
    // The call returns the control's former procedure, which the subclass procedure needs to pass
    // messages on.
    g_editor.editProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ExpressionEditSubclassProc)));
    SetExpressionButtonCaptions(IsRightToLeftInput(dialog), edit);
    g_editor.selectedStructure = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    // In an organisation that is not writable a condition can still be viewed and checked, but the
    // buttons that accept or clear it are hidden.
    if (!Organisation().writable) {
        ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kClear), SW_HIDE);
    }
    HWND functions = GetDlgItem(dialog, kFunctionCombo);
    const size_t first = ModeTwo() ? 6 : 0, end = ModeTwo() ? 27 : 6;
    for (size_t i = first; i < end; ++i) SendMessageA(functions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEditorFunctions[i]));
    if (ModeTwo()) {
        ShowWindow(GetDlgItem(dialog, kActivityList), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kFieldsLabel), SW_HIDE);
        SetDlgItemTextA(dialog, kActivitiesLabel, "Data Fields");
        // The field list takes over the area from the top of the activity list to the bottom of
        // the tree. Window rectangles are in screen coordinates, so the corner is converted for
        // MoveWindow; width and height are differences and need no conversion.
        RECT treeRect{}, listRect{};
        GetWindowRect(GetDlgItem(dialog, kFieldTree), &treeRect);
        GetWindowRect(GetDlgItem(dialog, kActivityList), &listRect);
        POINT corner{treeRect.left, listRect.top};
        ScreenToClient(dialog, &corner);
        MoveWindow(GetDlgItem(dialog, kFieldList), corner.x, corner.y, treeRect.right - treeRect.left,
                   treeRect.bottom - listRect.top, TRUE);
        for (int id : {kShowAllFields, kStructureCombo, kStructureLabel, kStructureFrame, kFieldTree})
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kFieldList), SW_SHOW);
    }
    // A base unit width of 8 gives 8 * 25 / 4 = 50. With a single value the list box repeats the
    // stop at that distance.
    const int tab = (LOWORD(GetDialogBaseUnits()) * 25) / 4;
    for (int id : {kFieldList, kActivityList}) SendDlgItemMessageA(dialog, id, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    FillActivityList(dialog);
    FillFieldList(dialog);
    const ExpressionEditorRequest& r = *g_editor.request;
    // Without structures from the caller there is nothing to choose between, so all fields are
    // shown.
    if (r.structureCount <= 0 || r.structures == 0) CheckDlgButton(dialog, kShowAllFields, BST_CHECKED);
    HWND combo = GetDlgItem(dialog, kStructureCombo);
    if (const auto* pairs = static_cast<const uint8_t*>(GlobalLock(r.structures))) {
        for (int32_t i = 0; i < r.structureCount; ++i) {
            // Each pair takes 8 bytes with the structure id in its second half, so the id of pair
            // 1 is at offset 12. It is kept as item data for RefreshTree to read.
            const int32_t structure = bytes::load_i32(pairs, static_cast<size_t>(i) * 8 + 4);
            char name[40] = {};
            ReadDataFieldByKey(name, structure);
            const LRESULT row = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), structure);
        }
        GlobalUnlock(r.structures);
        // Selecting by message sends no CBN_SELCHANGE, so the tree is refreshed explicitly below.
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
    }
    ShowStructureChoice(dialog);
    RefreshTree(dialog);
    ShowGivenExpression(dialog);
}

// Parses the condition into the pending rows; the result code.
int32_t ParseEditorText(HWND dialog, bool writeBack) {
    std::string text = ControlText(dialog, kTextEdit, kExpressionTextBytes);
    std::vector<char> buffer(text.begin(), text.end());
    // The text has at most kExpressionTextBytes characters, so the zero fill leaves at least one
    // terminator after it for the in-place conversion.
    buffer.resize(kExpressionTextBytes + 1, 0);
    NormalizeFullWidthSymbols(buffer.data(), static_cast<int>(buffer.size()));
    text = buffer.data();
    // Check shows the converted text in the control; OK parses the same converted text but leaves
    // the control as it is.
    if (writeBack) SetDlgItemTextA(dialog, kTextEdit, text.c_str());
    const ExpressionEditorRequest& r = *g_editor.request;
    ConditionParseRequest request;
    request.fieldList = ExpressionState().fieldList;
    request.fieldCount = ExpressionState().fieldCount;
    request.text = text;
    request.currentElementId = r.elementKey;
    request.currentElementIndex = r.elementIndex;
    request.spare = r.outputContainer;
    request.editingMode = static_cast<uint8_t>(OrgValues().editingMode);
    request.structures = r.structures;
    request.structureCount = r.structureCount;
    // The parser may reallocate the rows, so it gets the address of the handle. Each parse
    // replaces the result of the one before, and RunExpressionEditor later takes whatever is
    // pending.
    ExpressionModuleState& s = ExpressionState();
    return ParseConditionToRows(&s.pendingRows, &s.pendingCount, request);
}

void ShowParseResult(HWND dialog, int32_t result) {
    // Result 37, for instance, shows catalogue message 1037.
    ShowCatalogError(dialog, kParseMessageBase + result, 0);
    SetFocus(GetDlgItem(dialog, kTextEdit));
}

// Common exit for OK and Cancel. The handle is zeroed after it is freed, so a second call would
// not free it again.
void EndEditor(HWND dialog, INT_PTR result) {
    if (g_editor.selectedStructure != 0) GlobalFree(g_editor.selectedStructure);
    g_editor.selectedStructure = 0;
    EndDialog(dialog, result);
}

void OnEditorCommand(HWND dialog, int id, int notification) {
    switch (id) {
    case IDOK: {
        const int32_t result = ParseEditorText(dialog, false);
        // An empty condition is a valid answer to OK: the count is set to 0, and the caller ends
        // up without rows. Any other error keeps the dialog open.
        if (result == 0 || result == parse_result::Empty) {
            if (result == parse_result::Empty) ExpressionState().pendingCount = 0;
            EndEditor(dialog, IDOK);
        } else {
            ShowParseResult(dialog, result);
        }
        return;
    }
    case kCheck: {
        const int32_t result = ParseEditorText(dialog, true);
        // Unlike OK, Check reports an empty condition through its message.
        if (result == 0) {
            ShowInfoBox(dialog, FormatCatalogMessage(kValidMessage, 0).c_str(), 0, MB_OK | MB_ICONINFORMATION);
        } else {
            ShowParseResult(dialog, result);
        }
        return;
    }
    case IDCANCEL: EndEditor(dialog, 0); return;
    case kReset: ShowGivenExpression(dialog); return;
    case kClear: SetDlgItemTextA(dialog, kTextEdit, ""); return;
    case kFields:
        // The tree is cleared before the fields can be edited, then list and tree are filled
        // again, so that names and parser input reflect the changes.
        SendMessageA(GetDlgItem(dialog, kFieldTree), kTreeClear, 0, 0);
        if (g_fieldsDialog != nullptr) g_fieldsDialog(dialog, 1, -1);
        else ShowNotAvailable(dialog, "Editing the data fields from here");
        FillFieldList(dialog);
        RefreshTree(dialog);
        return;
    case kShowAllFields:
        ShowStructureChoice(dialog);
        RefreshTree(dialog);
        return;
    case kStructureCombo:
        if (notification == CBN_SELCHANGE && !ShowAllFields(dialog)) RefreshTree(dialog);
        return;
    case kFieldList:
    case kActivityList: {
        if (notification != LBN_DBLCLK) return;
        HWND list = GetDlgItem(dialog, id);
        const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (row < 0) return;
        // LB_GETTEXTLEN leaves out the terminator, and its negative error value is raised to 0 so
        // that the buffer has at least one byte.
        std::vector<char> item(static_cast<size_t>(std::max<LRESULT>(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0), 0)) + 1, 0);
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(item.data()));
        std::string text = item.data();
        const size_t tab = text.find('\t');
        if (id == kFieldList) {
            text = TrimmedName(text.substr(0, tab).c_str(), 499);
            InsertAtCaret(dialog, text);
        } else {
            // "Approve", a tab and "01" is inserted as " Approve_01:". The block entry has no tab
            // and becomes " _BLOCK:".
            if (tab != std::string::npos) text[tab] = '_';
            InsertAtCaret(dialog, " " + text + ":");
        }
        return;
    }
    case kSelectFunction: {
        std::string name = ControlText(dialog, kFunctionCombo, kFunctionNameChars);
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // OTHERWISE takes no arguments, while other functions get their opening parenthesis. The
        // upper-case copy serves only this test; the name is inserted as the list spells it.
        if (upper.rfind("OTHERWISE", 0) != 0) name += "(";
        InsertAtCaret(dialog, name);
        return;
    }
    case kBackspace: {
        HWND edit = GetDlgItem(dialog, kTextEdit);
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        std::string text = ControlText(dialog, kTextEdit, kExpressionTextBytes * 2);
        start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
        // Removes the character before the start of the selection, as the Backspace key does with
        // a bare caret. At position 0 there is nothing to remove.
        if (start > 0) {
            text.erase(start - 1, 1);
            SetWindowTextA(edit, text.c_str());
            SendMessageA(edit, EM_SETSEL, start - 1, start - 1);
        }
        SetFocus(edit);
        return;
    }
    default:
        for (const EditorButton& b : kEditorButtons) {
            if (b.id != id) continue;
            InsertAtCaret(dialog, ModeTwo() && b.insertedModeTwo != nullptr ? b.insertedModeTwo : b.inserted);
            return;
        }
        return;
    }
}

INT_PTR CALLBACK ExpressionEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitialiseEditor(dialog);
        return TRUE;
    case WM_COMMAND:
        OnEditorCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case kTreeFieldChosen: {
        const char* path = reinterpret_cast<const char*>(lParam);
        std::string text = path != nullptr ? TrimmedName(path, 499) : std::string();
        // The subscript is read as a signed number, since WPARAM is unsigned and a -1 would
        // otherwise pass as a huge index. The path "S.f" with 3 gives "S.f[3]", with -1 plain
        // "S.f".
        if (static_cast<int32_t>(wParam) >= 0) text += "[" + std::to_string(static_cast<int32_t>(wParam)) + "]";
        InsertAtCaret(dialog, text);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        static const int32_t kFramed[] = {130, 131, 132, 133, kStructureFrame, kFieldTree, kActivityList};
        DrawDialogControlFrames(dc, dialog, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 1);
        EndPaint(dialog, &paint);
        SetListBoxExtent(dialog, kActivityList);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

// Stores the routine that the Fields button calls. While it is null, the button shows a notice
// instead.
void SetExpressionFieldsDialogHook(DataFieldsDialogRoutine routine) { g_fieldsDialog = routine; }
bool IsExpressionFieldsDialogInstalled() { return g_fieldsDialog != nullptr; }

// Swaps the captions of paired symbols for right-to-left input. Only the captions change: button
// 303 then shows ")" but still inserts "( ", because the inserted text comes from kEditorButtons.
// The control may be any direct child of the dialog.
void SetExpressionButtonCaptions(bool rightToLeft, HWND control) {
    HWND dialog = GetParent(control);
    const struct {
        int id;
        const char* normal;
        const char* mirrored;
    } captions[] = {{303, "(", ")"}, {313, ")", "("}, {333, "<", ">"}, {331, ">", "<"},
                    {334, "<= ", "=>"}, {332, ">=", "=<"}, {344, "[", "]"}, {345, "]", "["}};
    for (const auto& c : captions) SetDlgItemTextA(dialog, c.id, rightToLeft ? c.mirrored : c.normal);
}

LRESULT CALLBACK ExpressionEditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUTLANGCHANGEREQUEST) SetExpressionButtonCaptions(IsRightToLeftInput(window), window);
    // Every message is passed on, including the language request, which takes effect only if it
    // reaches the default handling. The former procedure is null until InitialiseEditor has stored
    // it and after the state is reset.
    return g_editor.editProcedure != nullptr ? CallWindowProcA(g_editor.editProcedure, window, message, wParam, lParam)
                                             : DefWindowProcA(window, message, wParam, lParam);
}

// Runs the editor modally and returns 0 however it ends; an accepted condition shows only in the
// caller's rows and count. The request is a copy whose address stays in g_editor, which is valid
// because the dialog ends before this function returns.
int32_t RunExpressionEditor(ExpressionEditorRequest request) {
    RegisterEditorTemplate();
    ExpressionModuleState& s = ExpressionState();
    s.pendingRows = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, expression_row::kBytes);
    s.pendingCount = 0;
    g_editor = EditorState{};
    g_editor.request = &request;
    g_editor.givenRows = request.rows != nullptr ? *request.rows : 0;
    g_editor.givenCount = request.rowCount != nullptr ? *request.rowCount : 0;
    const HINSTANCE instance = GetModuleHandle(nullptr);
    INT_PTR ended = 0;
    {
        RepoTableLock rows(69, 0);
        // The template contains a control of this class, so the class must be registered before
        // the dialog is created, or the creation fails. In mode two the tree is hidden and gets no
        // structures.
        if (OrgValues().editingMode == 2) RegisterTreeHostClass(instance, kTreeClass, 0, 0);
        else RegisterTreeHostClass(instance, kTreeClass, static_cast<int32_t>(request.structures), request.structureCount);
        ended = DialogBoxParamA(instance, kEditorTemplate, request.owner, ExpressionEditorProc, 0);
        // Freed only after the dialog has ended, since filling the list and parsing both read it.
        FreeFieldList();
    }
    // On OK the caller's old rows are freed and the pending ones become the caller's property.
    // After Cancel, or when the caller gave no place for the result, the pending rows are freed
    // and the caller's values stay as they were.
    if (ended == IDOK && request.rows != nullptr && request.rowCount != nullptr) {
        if (*request.rows != 0) GlobalFree(*request.rows);
        *request.rowCount = s.pendingCount;
        *request.rows = s.pendingRows;
    } else if (s.pendingRows != 0) {
        GlobalFree(s.pendingRows);
    }
    // The handle now belongs to the caller or is freed, so the shared state must not keep it.
    s.pendingRows = 0;
    s.pendingCount = 0;
    g_editor = EditorState{};
    return 0;
}
