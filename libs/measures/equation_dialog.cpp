// The "Expressions" dialog (template "EQUATION"): the user writes an equation with the help of the
// metric, variable, function and value lists and a calculator keypad, checks it, and adds, updates
// or deletes it in the equation store. Every store refills the name list from the repository, so
// the lists show what is stored; a store the repository refused is reported with its status.
#include "libs/measures/measures.h"

#include "libs/measures/equation_store.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_language.h"
#include "libs/measures/measure_tables.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace measures;
namespace eq = records::equation_record;
namespace mr = records::metric_record;

constexpr char kTemplate[] = "EQUATION";
constexpr char kNoErrors[] = "No Errors";
constexpr char kUpdateQuestion[] = "Press Yes to Update, No to Add, Cancel to abort";

constexpr int kName = 101;
constexpr int kMetrics = 102;
constexpr int kFormula = 104;
constexpr int kMetricType = 106;
constexpr int kFieldName = 107;
constexpr int kActivities = 108;
constexpr int kVariables = 109;
constexpr int kCategory = 111;
constexpr int kType = 120;
constexpr int kHiddenList = 122;
constexpr int kFunctions = 301;
constexpr int kSelectFunction = 302;
constexpr int kBackspace = 305;
constexpr int kValues = 314;
constexpr int kSelectValue = 315;
constexpr int kHelp = 8975;
constexpr int kAdd = 201;
constexpr int kUpdate = 202;
constexpr int kDelete = 203;
constexpr int kClear = 205;
constexpr int kCheck = 206;
constexpr int kMetricsDialog = 5656;
constexpr int kNotes = 5898;

// In this mode the dialog lists and stores equations of kind 1; in other modes it works with kind
// 0.
constexpr int kCriteriaMode = 3;
// The keypad functions take at most this many characters of the formula before they change it.
constexpr size_t kFormulaRead = 498;
// One less than the 35 places of the stored name, so a stored name ends in at least one blank.
constexpr size_t kNameChars = 34;

struct KeypadButton {
    int id;
    const char* label;
    // Null for the "<--" button, whose id is kBackspace: KeypadText then finds nothing to insert,
    // and the command reaches RemoveBeforeCaret.
    const char* inserts;
};

// The keypad: each button inserts its own text whatever label it shows.
constexpr KeypadButton kKeypad[] = {
    {360, "0", "0"},   {361, "1", "1"},   {362, "2", "2"},   {363, "3", "3"},    {364, "4", "4"},
    {365, "5", "5"},   {366, "6", "6"},   {367, "7", "7"},   {368, "8", "8"},    {369, "9", "9"},
    {370, ".", "."},   {309, "+", "+ "},  {308, "-", "- "},  {307, "*", "* "},   {306, "/", "/ "},
    {319, "(", "( "},  {320, ")", ") "},  {303, "<", "< "},  {304, ">", "> "},   {324, "=", "= "},
    {310, "<=", "<= "}, {311, ">=", ">= "}, {317, "!=", "!= "}, {318, "<>", "<> "}, {312, ",", ", "},
    {313, ":", ": "},  {325, "\"", "\""}, {326, "[", "["},   {327, "]", "] "},   {333, "{", "{ "},
    {334, "}", "} "},  {331, "AND", " AND "}, {332, "OR", " OR "}, {305, "<--", nullptr},
};

// Buttons whose labels are mirrored for a right-to-left keyboard, with both labels.
struct MirroredLabel {
    // The ids are those of keypad buttons. The labels change with the keyboard, whereas the
    // inserted text stays as kKeypad gives it.
    int id;
    const char* leftToRight;
    const char* rightToLeft;
};
constexpr MirroredLabel kMirrored[] = {{319, "(", ")"},   {320, ")", "("},   {303, "<", ">"},   {304, ">", "<"},
                                       {310, "<=", "=>"}, {311, ">=", "=<"}, {326, "[", "]"},   {327, "]", "["},
                                       {333, "{", "}"},   {334, "}", "{"}};

// The position in this array is the entry data of the value list, so the order here and the lookup
// in the dialog procedure belong together.
constexpr const char* kPredefinedValues[] = {"Ready", "Running", "Suspended", "Completed", "Terminated"};
// Indexed by the metric type byte of a metric record; the seven names cover the values 0 to 6.
constexpr const char* kMetricTypes[] = {"TIME", "COST", "COUNT", "FIELD", "ACTIVITY INPUT FIELD",
                                        "ACTIVITY OUTPUT FIELD", "Business Measure"};

// The state of one run of the dialog. It lives in RunEquationDialog, and the window reaches it
// through DWLP_USER.
struct EquationDialog {
    int32_t mode = 0;
    // The key of the selected equation, 0 when none is selected; it decides whether a changed
    // formula offers Update or Add.
    int32_t currentKey = 0;
    // True while SelectEquation puts a stored formula into the edit, so that FormulaChanged does
    // not take it for the user's typing.
    bool loading = false;
    // The notes block exchanged with the host. The host is asked to free what it holds before the
    // bytes are cleared.
    std::array<uint8_t, 293> notes{};
};

EquationDialog* State(HWND d) { return reinterpret_cast<EquationDialog*>(GetWindowLongPtrA(d, DWLP_USER)); }

void RegisterTemplate() {
    static bool registered = false;
    if (registered) return;
    // The items are static, so the pointer placed in the template stays valid after this function
    // has returned.
    static std::vector<DialogItem> items;
    const DWORD button = BS_PUSHBUTTON;
    items = {
        {-1, "Static", "Name", SS_LEFT, 7, 8, 30, 9},
        {kName, "ComboBox", nullptr, CBS_DROPDOWN | WS_VSCROLL, 40, 6, 150, 100},
        {-1, "Static", "Expression Type", SS_LEFT, 200, 8, 60, 9},
        {kType, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_DISABLED, 262, 6, 100, 100},
        {kCategory, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_DISABLED, 370, 6, 10, 60, 0, true},
        {-1, "Static", "User Defined Metrics", SS_LEFT, 7, 24, 120, 9},
        {kMetrics, "ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL, 7, 34, 125, 62},
        {-1, "Static", "Metric's Type", SS_LEFT, 138, 24, 120, 9},
        {kMetricType, "Edit", nullptr, ES_READONLY | ES_AUTOHSCROLL, 138, 34, 120, 12},
        {-1, "Static", "Field Name", SS_LEFT, 138, 52, 120, 9},
        {kFieldName, "Edit", nullptr, ES_READONLY | ES_AUTOHSCROLL, 138, 62, 120, 12},
        {-1, "Static", "Pre-Defined Metrics", SS_LEFT, 264, 24, 120, 9},
        {kVariables, "ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL, 264, 34, 120, 62},
        {kActivities, "ListBox", nullptr, LBS_NOTIFY, 138, 80, 10, 10, 0, true},
        {kHiddenList, "ListBox", nullptr, LBS_NOTIFY, 150, 80, 10, 10, 0, true},
        {-1, "Static", "Expression Formula", SS_LEFT, 7, 102, 120, 9},
        {kFormula, "Edit", nullptr, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 7, 112, 250, 56},
        {-1, "Static", "Functions", SS_LEFT, 7, 176, 40, 9},
        {kFunctions, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 50, 174, 110, 100},
        {kSelectFunction, "Button", "Select", button, 164, 174, 36, 13},
        {kHelp, "Edit", nullptr, ES_MULTILINE | ES_READONLY | WS_VSCROLL, 7, 191, 193, 34},
        {-1, "Static", "Pre-Defined Values", SS_LEFT, 206, 176, 70, 9},
        {kValues, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 206, 186, 90, 100},
        {kSelectValue, "Button", "Select", button, 300, 186, 36, 13},
    };
    // The keypad right of the formula, six buttons a row.
    int i = 0;
    for (const KeypadButton& k : kKeypad) {
        // The buttons run left to right, then down. The eighth one, "7", has i = 7, so it is in
        // column 1 of row 1 and stands at x = 264 + 20 = 284, y = 102 + 12 = 114.
        const int col = i % 6, row = i / 6;
        items.push_back(DialogItem{k.id, "Button", k.label, button, 264 + col * 20, 102 + row * 12, 19, 11});
        ++i;
    }
    const struct {
        int id;
        const char* caption;
    } rowButtons[] = {{IDOK, "&OK"},   {IDCANCEL, "&Close"}, {kClear, "Cl&ear"}, {kAdd, "&Add"},
                      {kDelete, "&Delete"}, {kCheck, "Check"}, {kMetricsDialog, "Data Fields &Metrics"},
                      {kNotes, "&Notes"}};
    int x = 7;
    for (const auto& b : rowButtons) {
        const int width = b.id == kMetricsDialog ? 74 : 40;
        items.push_back(DialogItem{b.id, "Button", b.caption, button, x, 232, width, 14});
        // Update is laid on the very place of Add and starts hidden. ShowAddOrUpdate later shows
        // one of the two, and x moves on just once for the pair.
        if (b.id == kAdd) items.push_back(DialogItem{kUpdate, "Button", "&Update", button, x, 232, width, 14, 0, true});
        x += width + 4;
    }
    DialogTemplate t;
    t.caption = "Expressions";
    t.cx = 392;
    t.cy = 254;
    t.items = items.data();
    t.count = items.size();
    RegisterDialogTemplate(MetriskInstance(), kTemplate, t);
    registered = true;
}

std::string TrimmedBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// ---- Button states ----
void ShowAddOrUpdate(HWND d, bool update) {
    ShowWindow(GetDlgItem(d, kUpdate), update ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(d, kAdd), update ? SW_HIDE : SW_SHOW);
}
// The state with nothing to store: Add is shown, but it is disabled together with OK, Delete and
// Clear.
void SetListButtonsNew(HWND d) {
    ShowAddOrUpdate(d, false);
    for (int id : {IDOK, kAdd, kUpdate, kDelete, kClear}) EnableWindow(GetDlgItem(d, id), FALSE);
}
void SetListButtonsAdd(HWND d) {
    // Typing comes through here at every change, so nothing is done when Add is already enabled.
    if (IsWindowEnabled(GetDlgItem(d, kAdd))) return;
    ShowAddOrUpdate(d, false);
    for (int id : {IDOK, kAdd, kClear}) EnableWindow(GetDlgItem(d, id), TRUE);
    for (int id : {kUpdate, kDelete}) EnableWindow(GetDlgItem(d, id), FALSE);
}
void SetListButtonsUpdate(HWND d) {
    // Being enabled is not enough: Update must also be the visible one of the pair, or the buttons
    // are set again.
    if (IsWindowEnabled(GetDlgItem(d, kUpdate)) && IsWindowVisible(GetDlgItem(d, kUpdate))) return;
    ShowAddOrUpdate(d, true);
    for (int id : {IDOK, kUpdate, kDelete, kClear}) EnableWindow(GetDlgItem(d, id), TRUE);
    EnableWindow(GetDlgItem(d, kAdd), FALSE);
}

// ---- Lists ----
void FillEquationCombo(HWND d, int32_t mode) {
    SendDlgItemMessageA(d, kName, CB_RESETCONTENT, 0, 0);
    const uint8_t wantedKind = mode == kCriteriaMode ? 1 : 0;
    std::vector<std::pair<int32_t, std::string>> found;
    // All equations are read and then filtered by kind, so criteria do not appear among the other
    // equations, nor the other way round.
    for (const Record& r : ReadAllRecords(eq::table.number, eq::key_index, eq::size.bytes)) {
        if (r[eq::kind.offset] != wantedKind) continue;
        const char* name = reinterpret_cast<const char*>(r.data() + eq::name.offset);
        found.emplace_back(bytes::load_i32(r.data(), eq::key.offset), TrimmedBlanks(std::string(name, strnlen(name, 35))));
    }
    // The box has no sort style, so the entries keep the order of their keys.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, name] : found) AddComboEntry(d, kName, name.c_str(), key);
}

void FillMetricList(HWND d) {
    SendDlgItemMessageA(d, kMetrics, LB_RESETCONTENT, 0, 0);
    std::vector<uint8_t> list;
    // An entry holds the metric's key in its first four bytes and the name from byte 9. The name
    // may lack a closing zero and is therefore read up to 35 characters.
    const int32_t n = BuildMetricNameList(list);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = list.data() + static_cast<size_t>(i) * kMetricEntryBytes;
        std::string name(reinterpret_cast<const char*>(e + 9), strnlen(reinterpret_cast<const char*>(e + 9), 35));
        AddListEntry(d, kMetrics, TrimmedBlanks(name).c_str(), bytes::load_i32(e, 0));
    }
}

// The entry data is the function's own number, which FunctionAt takes later for its name and help
// text. A category that CategoryAt does not know leaves the list empty.
void FillFunctions(HWND d, int32_t category) {
    SendDlgItemMessageA(d, kFunctions, CB_RESETCONTENT, 0, 0);
    const ExpressionCategory* c = CategoryAt(category);
    if (c == nullptr) return;
    for (int32_t f = c->first; f <= c->last; ++f) AddComboEntry(d, kFunctions, FunctionAt(f).name, f);
}

void FillEquationLists(HWND d, int32_t mode) {
    // This is a number in the category list, not a mode, although criteria happen to use 3 for
    // both.
    const int32_t category = mode == kCriteriaMode ? 3 : 0;
    FillEquationCombo(d, mode);
    FillMetricList(d);
    // The tasks, then the sub-processes, each text once.
    std::vector<Record> store;
    std::vector<std::string> listed;
    for (const ProcessActivity& a : ProcessActivities(store)) {
        const std::string text = ActivityListText(a.name, a.number);
        // When two activities have the same text, the first one stays in the list with its key.
        if (std::find(listed.begin(), listed.end(), text) != listed.end()) continue;
        listed.push_back(text);
        AddListEntry(d, kActivities, text.c_str(), a.key);
    }
    for (int32_t i = 0; i < kVariableCount; ++i) {
        const PredefinedVariable& v = VariableAt(i);
        if (v.number == 15 && category != 3) continue;  // EMPLOYEE: criteria only
        AddListEntry(d, kVariables, v.name, v.number);
    }
    for (int32_t c = 0; c < kCategoryCount; ++c) AddComboEntry(d, kCategory, CategoryAt(c)->name, c);
    SelectComboData(d, kCategory, category);
    // Selecting the category from code sends no notification, so its functions are filled in here.
    FillFunctions(d, category);
    for (int32_t v = 0; v < 5; ++v) AddComboEntry(d, kValues, kPredefinedValues[v], v);
    for (int32_t t = 0; t < kTypeCount; ++t) AddComboEntry(d, kType, DataTypeName(t), t);
}

void MirrorOperatorButtons(HWND d, bool rightToLeft) {
    for (const MirroredLabel& m : kMirrored) SetDlgItemTextA(d, m.id, rightToLeft ? m.rightToLeft : m.leftToRight);
}

// Both the system's default language and the current keyboard must be Arabic or Hebrew. The
// language of the keyboard is the low word of its layout handle.
bool RightToLeftKeyboard() {
    auto rtl = [](WORD language) { return language == LANG_ARABIC || language == LANG_HEBREW; };
    return rtl(PRIMARYLANGID(GetSystemDefaultLangID())) && rtl(PRIMARYLANGID(static_cast<LANGID>(GetKeyboardLayout(0) & 0xFFFF)));
}

// The formula edit's own procedure, kept when the dialog puts FormulaEditProc in its place.
WNDPROC gFormulaEditProc = nullptr;

// Relabels the keypad after the user switched the keyboard.
LRESULT CALLBACK FormulaEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    // The edit's own procedure goes first, because passing the request on is what lets the new
    // layout take effect; the keyboard is asked afterwards.
    const LRESULT result = CallWindowProcA(gFormulaEditProc, edit, message, wParam, lParam);
    if (message == WM_INPUTLANGCHANGEREQUEST) MirrorOperatorButtons(GetParent(edit), RightToLeftKeyboard());
    return result;
}

// ---- Editing the formula ----
// A changed formula can be stored: as an update of the selected equation, else as a new one.
void FormulaChanged(HWND d) {
    const EquationDialog* s = State(d);
    // There is no state before WM_INITDIALOG has stored it, and edits can send notifications that
    // early.
    if (s == nullptr || s->loading) return;
    if (s->currentKey > 0) SetListButtonsUpdate(d);
    else SetListButtonsAdd(d);
}

// Inserts at the start of the selection and removes no selected text. With "A+B" and the caret at
// 2, inserting "10" gives "A+10B" and moves the caret to 2 + 2 = 4.
void InsertIntoFormula(HWND d, const std::string& text) {
    std::string formula = ItemText(d, kFormula).substr(0, kFormulaRead);
    DWORD start = 0, end = 0;
    SendDlgItemMessageA(d, kFormula, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The caret can lie beyond the part that was read, and std::string::insert throws for a
    // position past the end.
    const size_t at = std::min<size_t>(start, formula.size());
    formula.insert(at, text);
    SetDlgItemTextA(d, kFormula, formula.c_str());
    const WPARAM caret = at + text.size();
    SendDlgItemMessageA(d, kFormula, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    SetFocus(GetDlgItem(d, kFormula));
    // A multiline edit sends no EN_CHANGE when its text is set from code, so the buttons are
    // brought up to date by this call.
    FormulaChanged(d);
}

// Deletes a single character, even if a button had inserted several: "<= " takes three presses to
// remove.
void RemoveBeforeCaret(HWND d) {
    std::string formula = ItemText(d, kFormula).substr(0, kFormulaRead);
    DWORD start = 0, end = 0;
    SendDlgItemMessageA(d, kFormula, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const size_t at = std::min<size_t>(start, formula.size());
    // With the caret at the very start there is nothing to delete, and the formula and the buttons
    // stay as they are.
    if (at == 0) return;
    formula.erase(at - 1, 1);
    SetDlgItemTextA(d, kFormula, formula.c_str());
    SendDlgItemMessageA(d, kFormula, EM_SETSEL, at - 1, static_cast<LPARAM>(at - 1));
    SetFocus(GetDlgItem(d, kFormula));
    FormulaChanged(d);
}

void InsertListEntry(HWND d, int list) {
    const LRESULT sel = SendDlgItemMessageA(d, list, LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    char text[256] = {};
    SendDlgItemMessageA(d, list, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(text));
    // At most the first 35 characters of the entry go into the formula, without the blanks around
    // them.
    std::string entry = TrimmedBlanks(std::string(text).substr(0, 35));
    InsertIntoFormula(d, entry);
}

// ---- Check and store ----
struct CheckResult {
    // 0 when the parser accepted the formula; other values are turned into a catalog message by
    // ShowCheckFailure.
    int32_t code = 0;
    int32_t type = -1;
    NodeBlock nodes;
    int32_t count = 0;
};

// Reads the formula from the edit and parses it against the metrics as they are stored now.
// Nothing is shown or saved, so both Check and StoreEquation can use it and decide for themselves
// what to do with the result.
CheckResult CheckFormula(HWND d) {
    char formula[kExpressionBytes] = {};
    GetDlgItemTextA(d, kFormula, formula, 500);
    FoldFullWidthText(formula, 499);
    std::vector<uint8_t> metrics;
    ParseRequest request;
    request.metricCount = BuildMetricNameList(metrics);
    // The pointer is taken after the list has been filled, since growing a vector can move its
    // contents. The vector has to live until the parser is done.
    request.metrics = metrics.data();
    request.text = formula;
    request.category = ComboData(d, kCategory);
    request.level = -1;
    CheckResult r;
    r.code = ParseEquationText(r.nodes, r.count, request);
    r.type = request.resultType;
    return r;
}

// The catalog number is 1000 plus the code, so code 12 shows message 1012. True tells the caller
// to stop; the focus is then already back in the formula.
bool ShowCheckFailure(HWND d, int32_t code) {
    if (code == 0) return false;
    LibraryHost().RequestShowCatalogError(d, 1000 + code, 0);
    SetFocus(GetDlgItem(d, kFormula));
    return true;
}

void Check(HWND d) {
    const CheckResult r = CheckFormula(d);
    if (ShowCheckFailure(d, r.code)) return;
    ShowMeasureNote(d, kNoErrors);
    // The type is shown after a successful check; a formula with an error leaves the previous type
    // standing.
    SelectComboData(d, kType, r.type);
}

void ClearFields(HWND d) {
    EquationDialog& s = *State(d);
    // The block goes back to the host before it is zeroed, because afterwards the host could no
    // longer tell from it what to free.
    LibraryHost().RequestFreeObjectNotes(s.notes.data());
    s.notes.fill(0);
    for (int id : {kFormula, kMetricType, kFieldName}) SetDlgItemTextA(d, id, "");
    for (int id : {kName, kType, kFunctions, kValues}) SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(d, kName, "");
    SendDlgItemMessageA(d, kMetrics, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    s.currentKey = 0;
    SetFocus(GetDlgItem(d, kName));
    // This comes last, so the dialog ends with nothing to store, whatever the emptied controls may
    // have reported in the meantime.
    SetListButtonsNew(d);
}

bool NameIsAMetric(const std::string& name) {
    std::vector<uint8_t> list;
    const int32_t n = BuildMetricNameList(list);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = list.data() + static_cast<size_t>(i) * kMetricEntryBytes;
        std::string metric = TrimmedBlanks(std::string(reinterpret_cast<const char*>(e + 9), strnlen(reinterpret_cast<const char*>(e + 9), 35)));
        // The lengths are compared first, because std::equal reads as many characters of the name
        // as the metric has.
        if (metric.size() == name.size() &&
            std::equal(metric.begin(), metric.end(), name.begin(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
            return true;
    }
    return false;
}

// Operations: 0 add, 1 update, 2 delete. True when the equation was stored.
bool StoreEquation(HWND d, int32_t operation) {
    // Tests the name first, then builds the record, checks for duplicates, parses the formula and
    // writes: first the record, then its nodes. A refusal on the way returns false and leaves the
    // fields as the user wrote them. Once writing has been tried, the list is refilled and the
    // fields are cleared, even if the repository reported an error.
    EquationDialog& s = *State(d);
    std::string name = TrimmedBlanks(ItemText(d, kName).substr(0, kNameChars));
    if (MeasureNameCharacterCode(name.c_str()) != 0) {
        LibraryHost().RequestShowCatalogError(d, 1114, 0);
        SetFocus(GetDlgItem(d, kName));
        return false;
    }
    if (!name.empty() && NameIsAMetric(name)) {
        LibraryHost().RequestShowCatalogError(d, 1075, 0);
        SetFocus(GetDlgItem(d, kName));
        return false;
    }
    const LRESULT found = SendDlgItemMessageA(d, kName, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    // The name is not in the list although an equation is being updated, so this may be a rename
    // or a new equation. If "Cost A" was selected and the name now reads "Cost B", Yes renames the
    // selected one and No adds another.
    if (operation == kStoreUpdate && found < 0) {
        const int answer = MessageBoxA(d, kUpdateQuestion, "Question", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return false;
        if (answer == IDNO) operation = kStoreAdd;
    }
    uint8_t record[172] = {};
    const int32_t foundKey = found < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(d, kName, CB_GETITEMDATA, found, 0));
    bytes::store_i32(record, eq::key.offset, operation == kStoreAdd ? foundKey : s.currentKey);
    // The field is padded with blanks. The name has at most 34 characters, so copying it stays
    // within the 35.
    std::memset(record + eq::name.offset, ' ', 35);
    std::memcpy(record + eq::name.offset, name.data(), name.size());
    bytes::store_i32(record, eq::process.offset, LibraryHost().currentProcessId());
    // Without a selected category ComboData gives -1, which would become 255 in the byte; 0 is
    // stored instead.
    record[eq::category.offset] = static_cast<uint8_t>(std::max(0, ComboData(d, kCategory)));
    uint8_t* notes = s.notes.data();
    if (operation != kStoreDelete && bytes::load_i32(notes, notes_block::state.offset) == notes_state::new_text)
        LibraryHost().RequestSaveSecondaryNotes(notes);
    bytes::store_i32(record, eq::note.offset, bytes::load_i32(notes, notes_block::text_id.offset));
    // Stays empty for a delete, which needs no formula and passes no nodes on.
    CheckResult checked;
    if (operation != kStoreDelete) {
        if (name.empty()) {
            ShowMeasureError(d, "Type Name For Equation", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (operation == kStoreUpdate && s.currentKey == 0) {
            ShowMeasureError(d, "No Equation is selected", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // An add is refused if the name occurs at all. An update may meet its own entry once: with
        // key 7 selected, "A" under key 7 is fine, while "B" already held by key 9 is refused.
        int occurrences = 0;
        bool otherKey = false;
        const LRESULT n = SendDlgItemMessageA(d, kName, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(d, kName, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            if (name != text) continue;
            ++occurrences;
            if (SendDlgItemMessageA(d, kName, CB_GETITEMDATA, i, 0) != s.currentKey) otherKey = true;
        }
        if ((operation == kStoreAdd && occurrences > 0) || (operation == kStoreUpdate && (otherKey || occurrences > 1))) {
            ShowMeasureError(d, "Equation Name is duplicated", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        checked = CheckFormula(d);
        if (ShowCheckFailure(d, checked.code)) return false;
        SelectComboData(d, kType, checked.type);
        // The time units apply to a duration and start at 0; for other result types all three are
        // -1.
        const int32_t unit = checked.type == records::kMeasureDuration ? 0 : -1;
        for (auto f : {eq::time_unit_1, eq::time_unit_2, eq::time_unit_3}) bytes::store_i32(record, f.offset, unit);
        bytes::store_i32(record, eq::type.offset, checked.type);
        // The record began as zeros, so other modes store kind 0. FillEquationCombo filters by
        // this byte, and a wrong kind would hide the equation from its own list.
        if (s.mode == kCriteriaMode) record[eq::kind.offset] = 1;
    } else if (s.currentKey == 0) {
        ShowMeasureError(d, "No Equation is selected", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (operation == kStoreDelete && bytes::load_i32(record, eq::note.offset) > 0) {
        bytes::store_i32(notes, notes_block::state.offset, notes_state::delete_text);
        LibraryHost().RequestSaveSecondaryNotes(notes);
    }
    int32_t status = WriteEquationRecord(operation, record);
    // The nodes are written only after the record succeeded. Their key is read from the record
    // after that write, because a new equation went into it with key 0.
    if (status == 0) status = WriteEquationNodes(operation, checked.nodes, checked.count, bytes::load_i32(record, eq::key.offset));
    LibraryHost().RequestSetDialogChanged();
    if (status != 0) LibraryHost().RequestShowCatalogError(d, 0, status);
    // The list is rebuilt from the repository and not patched, so it is right after a failed write
    // too.
    FillEquationCombo(d, s.mode);
    ClearFields(d);
    return status == 0;
}

void SelectEquation(HWND d) {
    EquationDialog& s = *State(d);
    LibraryHost().RequestFreeObjectNotes(s.notes.data());
    s.notes.fill(0);
    // A negative value means that no entry is selected; the notes have been cleared by then, but
    // the formula and the key stay.
    const int32_t key = ComboData(d, kName);
    if (key < 0) return;
    s.currentKey = key;
    uint8_t record[eq::size.bytes];
    if (ReadEquationRecord(key, record)) {
        SelectComboData(d, kCategory, record[eq::category.offset]);
        SelectComboData(d, kType, bytes::load_i32(record, eq::type.offset));
    }
    // The flag surrounds the filling of the edit, and the buttons are set once afterwards, when
    // the equation is fully loaded.
    s.loading = true;
    char text[kExpressionBytes] = {};
    if (BuildEquationText(key, text)) SetDlgItemTextA(d, kFormula, text);
    else SetDlgItemTextA(d, kFormula, "");
    s.loading = false;
    SetListButtonsUpdate(d);
}

void DescribeSelectedMetric(HWND d) {
    const LRESULT sel = SendDlgItemMessageA(d, kMetrics, LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    const int32_t key = static_cast<int32_t>(SendDlgItemMessageA(d, kMetrics, LB_GETITEMDATA, sel, 0));
    const std::vector<Record> found = ReadRecordsWithKey(mr::table.number, mr::key_index, key);
    // The fields below are read by their offsets, so a record shorter than the full size is left
    // alone.
    if (found.empty() || found.front().size() < mr::size.bytes) return;
    const uint8_t* r = found.front().data();
    const uint8_t metricType = r[mr::metric_type.offset];
    // A type byte past the last name gives no name, and the text begins with the arrow. Type 1
    // gives "COST->" and then the name of the data type.
    std::string text = metricType < 7 ? kMetricTypes[metricType] : "";
    text += "->";
    text += DataTypeName(r[mr::data_type.offset]);
    SetDlgItemTextA(d, kMetricType, text.c_str());
    // The element the metric belongs to, as list 108 shows it, then its data-field path.
    std::string path;
    BuildMetricFieldPath(key, &path);
    SetDlgItemTextA(d, kFieldName, (ElementListText(bytes::load_i32(r, mr::shape.offset)) + path).c_str());
}

void ShowNotes(HWND d) {
    EquationDialog& s = *State(d);
    const std::string name = TrimmedBlanks(ItemText(d, kName));
    if (name.empty()) {
        LibraryHost().RequestShowCatalogError(d, 2, 0);
        return;
    }
    uint8_t* block = s.notes.data();
    std::memset(block + notes_block::name.offset, 0, notes_block::name.width);
    // The fields are zeroed first, so a shorter name leaves nothing of an earlier one behind.
    std::memcpy(block + notes_block::name.offset, name.data(), std::min<size_t>(name.size(), 35));
    std::memset(block + notes_block::kind_label.offset, 0, notes_block::kind_label.width);
    std::memcpy(block + notes_block::kind_label.offset, "Expression", 10);
    int32_t textKey = 0;
    const int32_t key = ComboData(d, kName);
    if (key > 0) {
        uint8_t record[eq::size.bytes];
        if (ReadEquationRecord(key, record)) textKey = bytes::load_i32(record, eq::note.offset);
    }
    bytes::store_i32(block, notes_block::text_id.offset, textKey);
    // Text is loaded just when the block holds none, so a note that was edited and not yet stored
    // is not replaced by the stored one.
    if (bytes::load_u32(block, notes_block::text.offset) == 0) LibraryHost().RequestLoadSecondaryNotes(block);
    LibraryHost().RequestShowNotesDialogPlain(d, block);
}

// The notes are freed while the window still has its state; OK and Close both end here with the
// same result.
void EndEquationDialog(HWND d) {
    LibraryHost().RequestFreeObjectNotes(State(d)->notes.data());
    EndDialog(d, IDOK);
}

// Null stands for two things: an id that is no keypad button, and the backspace button, which has
// nothing to insert.
const char* KeypadText(int id) {
    for (const KeypadButton& k : kKeypad)
        if (k.id == id) return k.inserts;
    return nullptr;
}

INT_PTR CALLBACK EquationDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* s = reinterpret_cast<EquationDialog*>(lParam);
        // The state is stored before the lists are filled, because the functions called below and
        // the notifications they cause look for it through State.
        SetWindowLongPtrA(d, DWLP_USER, lParam);
        gFormulaEditProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            GetDlgItem(d, kFormula), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormulaEditProc)));
        MirrorOperatorButtons(d, RightToLeftKeyboard());
        FillEquationLists(d, s->mode);
        ClearFields(d);
        if (s->currentKey > 0) {
            SelectComboData(d, kName, s->currentKey);
            SelectEquation(d);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        EquationDialog* s = State(d);
        if (s == nullptr) return FALSE;
        // The keypad is tried before the switch, so a new button needs an entry in kKeypad and no
        // case of its own.
        if (const char* text = KeypadText(id); text != nullptr && code == BN_CLICKED) {
            InsertIntoFormula(d, text);
            return TRUE;
        }
        switch (id) {
        case kBackspace: RemoveBeforeCaret(d); return TRUE;
        case kSelectFunction: {
            const int32_t f = ComboData(d, kFunctions);
            if (f >= 0) InsertIntoFormula(d, std::string(FunctionAt(f).name) + "(");
            return TRUE;
        }
        case kSelectValue: {
            const int32_t v = ComboData(d, kValues);
            // The value goes in with quotes around it, so Ready becomes "Ready" in the formula.
            if (v >= 0) InsertIntoFormula(d, std::string("\"") + kPredefinedValues[v] + "\"");
            return TRUE;
        }
        case kFunctions:
            if (code == CBN_SELCHANGE) {
                const int32_t f = ComboData(d, kFunctions);
                SetDlgItemTextA(d, kHelp, f >= 0 ? FunctionAt(f).help : "");
            }
            return TRUE;
        case kMetrics:
            if (code == LBN_SELCHANGE) DescribeSelectedMetric(d);
            if (code == LBN_DBLCLK) InsertListEntry(d, kMetrics);
            return TRUE;
        case kVariables: case kActivities: case kHiddenList:
            if (code == LBN_DBLCLK) InsertListEntry(d, id);
            return TRUE;
        case kName:
            if (code == CBN_SELCHANGE) SelectEquation(d);
            // While Update is enabled an equation is selected, and a changed name is taken as its
            // new name. Only without one does typing a name offer Add.
            if (code == CBN_EDITCHANGE && !IsWindowEnabled(GetDlgItem(d, kUpdate))) SetListButtonsAdd(d);
            return TRUE;
        case kFormula:
            if (code == EN_CHANGE) FormulaChanged(d);
            return TRUE;
        case kCategory:
            if (code == CBN_SELCHANGE) FillFunctions(d, ComboData(d, kCategory));
            return TRUE;
        case kCheck: Check(d); return TRUE;
        case kAdd: StoreEquation(d, kStoreAdd); return TRUE;
        case kUpdate: StoreEquation(d, kStoreUpdate); return TRUE;
        case kDelete: StoreEquation(d, kStoreDelete); return TRUE;
        case kClear: ClearFields(d); return TRUE;
        case kNotes: ShowNotes(d); return TRUE;
        case kMetricsDialog: {
            const LRESULT sel = SendDlgItemMessageA(d, kMetrics, LB_GETCURSEL, 0, 0);
            char chosen[256] = {};
            // The selection is remembered by its text, because the list is rebuilt after the
            // metrics dialog and the same index could then mean another metric.
            if (sel >= 0) SendDlgItemMessageA(d, kMetrics, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(chosen));
            RunMetricDialog(d);
            FillMetricList(d);
            if (sel >= 0)
                SendDlgItemMessageA(d, kMetrics, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen));
            return TRUE;
        }
        case IDOK: {
            // Whichever of the two buttons is visible tells what OK has to do.
            const bool adding = IsWindowVisible(GetDlgItem(d, kAdd));
            // A disabled button means that there is nothing to store, and the dialog just ends.
            // Otherwise it ends after a successful store and stays open when the store was
            // refused.
            if (!IsWindowEnabled(GetDlgItem(d, adding ? kAdd : kUpdate)) || StoreEquation(d, adding ? kStoreAdd : kStoreUpdate))
                EndEquationDialog(d);
            return TRUE;
        }
        case IDCANCEL: EndEquationDialog(d); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

// Runs the dialog modally, so the local state outlives the window that points to it. The result is
// 0 however the dialog ended.
extern "C" int32_t RunEquationDialog(HWND parent, int32_t initParameter) {
    RegisterTemplate();
    EquationDialog state;
    // The parameter packs two values: 0x00070003 means mode 3 in the low word and key 7 in the
    // high word.
    state.mode = initParameter & 0xFFFF;
    state.currentKey = (initParameter >> 16) & 0xFFFF;
    DialogBoxParamA(MetriskInstance(), kTemplate, parent, EquationDlgProc, reinterpret_cast<LPARAM>(&state));
    return 0;
}
