// The validation of the current process's business measures: five checks collect faulty
// measures, conditions, metrics, locations and expressions into eight categories, shown one at a
// time in the dialog "VALIDATION", which can also delete duplicate locations. A duplicate is
// deleted only after the user confirms, and never while a measure names it.
#include "libs/measures/equation_store.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_tables.h"
#include "libs/measures/measures.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace measures {
namespace validation_ui {
namespace {


// ValidateMeasures empties the shared findings, runs the checks one after another over whole-table
// reads, and then opens the dialog or shows a note that nothing was found. The checks append their
// entries to one list per category, held in the static behind Found(), where the dialog procedure
// picks them up. The dialog displays these lists as they were collected; deleting a duplicate
// location recomputes just the duplicate category. The findings must therefore be complete before
// the dialog opens, and they are emptied again after it closes.
constexpr char kValidationTemplate[] = "VALIDATION";
constexpr int kEntries = 1035, kDeleteDuplicate = 5566;

// The key becomes the item data of the list row. For a duplicate location, other holds the key of
// the first header with the same name; the other categories leave it 0.
struct ValidationEntry {
    int32_t key = 0;
    int32_t code = 0;
    int32_t other = 0;
    std::string name;  // at most 59 characters
};

// The categories by their buttons, in the order of the table of categories.
enum Category { kTypeMismatch, kDeleted, kNonBoolCondition, kNotificationNonBool, kMetricInvalid, kEmptyLocation,
                kDuplicateLocation, kExpressionInvalid, kCategoryCount };
struct CategoryInfo {
    int button;
    const char* text;
};
// Indexed by Category, so the rows must keep the order of the enum; the button ids are not in
// sequence and cannot serve as an index.
constexpr CategoryInfo kCategories[kCategoryCount] = {
    {1025, "Expression type not the same as the BM type"}, {1050, "Expression or metric deleted "},
    {1026, "Non Boolean used Conditions"},                 {1031, "Notification with Non Boolean Expression "},
    {1027, "Metric Invalid"},                              {1028, "Empty Location"},
    {1030, "Duplicate Location"},                          {1029, "Expression invalid "},
};
// The first non-empty category is checked in this order when the dialog opens...
constexpr Category kOpeningOrder[] = {kTypeMismatch, kExpressionInvalid, kNonBoolCondition, kMetricInvalid,
                                      kEmptyLocation, kDuplicateLocation, kNotificationNonBool, kDeleted};
// ...and of several checked buttons the last in this order is listed.
constexpr Category kListingOrder[] = {kTypeMismatch, kNonBoolCondition, kMetricInvalid, kEmptyLocation,
                                      kDuplicateLocation, kExpressionInvalid, kNotificationNonBool, kDeleted};

using Findings = std::array<std::vector<ValidationEntry>, kCategoryCount>;

Findings& Found() {
    static Findings findings;
    return findings;
}

// The cut keeps the entry's limit of 59. The names passed in stay below it: a stored name has at
// most 35 characters and the hidden mark adds 9, which gives 44.
void Add(Category c, int32_t key, int32_t code, std::string name, int32_t other = 0) {
    if (name.size() > 59) name.resize(59);
    Found()[c].push_back(ValidationEntry{key, code, other, name});
}

// An expression that cannot be found yields an empty name, so its finding is still added but its
// row has no text.
std::string EquationName(int32_t key) {
    const auto found = ReadRecordsWithKey(eq::table.number, eq::key_index, key);
    return found.empty() ? "" : NameAt(found[0].data(), eq::name.offset);
}

// Works on the master command of each measure, since that command holds the expression, the
// condition and the notification. A measure without one is skipped. One measure can add entries to
// several categories.
void CheckMeasures() {
    for (const Record& m : ReadAllRecords(me::table.number, me::key_index, me::size.bytes)) {
        uint8_t command[100] = {};
        if (!FindMasterCommand(bytes::load_i32(m.data(), me::key.offset), command)) continue;
        const int32_t key = bytes::load_i32(m.data(), me::key.offset);
        const std::string name = NameAt(m.data(), me::name.offset);
        const int32_t expression = bytes::load_i32(command, cr::expression.offset);
        // Without an expression the type is -1, the same value that marks a deleted one, so the
        // tests below look at the expression key first.
        const int32_t expressionType = expression > 0 ? EquationType(expression) : -1;
        if (expression > 0) {
            // A deleted expression is reported just once, as deleted, because its -1 is not
            // compared with the measure's type. An expression of type 2 in a measure of type 1 is
            // a mismatch.
            if (expressionType == -1) Add(kDeleted, key, 8, name);
            else if (expressionType != m[me::value_type.offset]) Add(kTypeMismatch, key, 1, name);
        }
        // Type 3 is BOOL. The entry carries the key and name of the condition, not of the measure,
        // so a condition shared by two measures is listed twice. A type of -1 also counts as
        // non-Boolean.
        const int32_t condition = bytes::load_i32(command, cr::condition.offset);
        if (condition > 0 && EquationType(condition) != 3) Add(kNonBoolCondition, condition, 2, EquationName(condition));
        // This entry has the measure's key but the expression's name. A notification without an
        // expression is listed too, as its type is then -1.
        if (command[cr::notification.offset] != 0 && expressionType != 3) Add(kNotificationNonBool, key, 7, EquationName(expression));
    }
}

void CheckMetrics() {
    for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes)) {
        const uint8_t type = m[mr::metric_type.offset];
        // Types 4 and 5 are the input and output metrics of the data-field dialog; other metrics
        // have no field path to check.
        if (type != 4 && type != 5) continue;
        // The path text is not needed here, so no string is passed; the result -1 alone marks a
        // broken path.
        if (BuildMetricFieldPath(bytes::load_i32(m.data(), mr::key.offset), nullptr) == -1)
            Add(kMetricInvalid, bytes::load_i32(m.data(), mr::key.offset), 3, NameAt(m.data(), mr::name.offset));
    }
}

// Compares each header with the first header of the same name in reading order. With keys 3, 7 and
// 9 of one name, 3 meets itself and is not listed, while 7 and 9 are listed with 3 as the other
// key. The category is emptied first because this check runs again after a deletion.
void CheckDuplicateLocations(const std::vector<Record>& all) {
    Found()[kDuplicateLocation].clear();
    for (const Record& h : all) {
        if (h[lr::type.offset] != 255) continue;
        const std::string name = NameAt(h.data(), lr::name.offset);
        for (const Record& first : all) {
            if (first[lr::type.offset] != 255 || !SameName(NameAt(first.data(), lr::name.offset), name)) continue;
            if (bytes::load_i32(first.data(), lr::key.offset) != bytes::load_i32(h.data(), lr::key.offset))
                Add(kDuplicateLocation, bytes::load_i32(h.data(), lr::key.offset), 4, name, bytes::load_i32(first.data(), lr::key.offset));
            // Later headers of that name are ignored, so a header gets at most one entry.
            break;
        }
    }
}

void CheckLocations() {
    const auto all = ReadAllRecords(lr::table.number, lr::key_index, lr::size.bytes);
    for (const Record& h : all) {
        if (h[lr::type.offset] != 255) continue;
        const int32_t key = bytes::load_i32(h.data(), lr::key.offset);
        bool owns = false;
        // The header's own record is left out of the search, so a header that names itself as
        // owner still counts as empty.
        for (const Record& r : all)
            owns = owns || (bytes::load_i32(r.data(), lr::owner.offset) == key && bytes::load_i32(r.data(), lr::key.offset) != key);
        if (!owns) Add(kEmptyLocation, key, 4, NameAt(h.data(), lr::name.offset));
    }
    CheckDuplicateLocations(all);
}

void CheckEquations() {
    for (const Record& e : ReadAllRecords(eq::table.number, eq::key_index, eq::size.bytes)) {
        const int32_t key = bytes::load_i32(e.data(), eq::key.offset);
        if (ValidateStoredEquation(key) == 0) continue;
        std::string name = NameAt(e.data(), eq::name.offset);
        // The mark tells apart expressions whose kind is not 0.
        if (e[eq::kind.offset] != 0) name += "-->HIDDEN";
        Add(kExpressionInvalid, key, 6, name);
    }
}

// Lists one category even when several buttons are checked. With duplicate and deleted both
// checked, deleted is shown because it comes later in the listing order. The delete button is
// hidden first, so it stays hidden when nothing is checked.
void FillEntries(HWND d) {
    SendDlgItemMessageA(d, kEntries, LB_RESETCONTENT, 0, 0);
    ShowControl(d, kDeleteDuplicate, false);
    int shown = -1;
    for (Category c : kListingOrder)
        if (Checked(d, kCategories[c].button)) shown = c;
    if (shown < 0) return;
    ShowControl(d, kDeleteDuplicate, shown == kDuplicateLocation);
    for (const ValidationEntry& e : Found()[static_cast<size_t>(shown)]) AddListEntry(d, kEntries, e.name.c_str(), e.key);
}

bool NamedByACommand(int32_t location) {
    return !ReadRecordsWithKey(cr::table.number, cr::location_index, location).empty();
}

// A location whose record is missing counts as not read-only.
bool ReadOnly(int32_t location) {
    const auto found = ReadRecordsWithKey(lr::table.number, lr::key_index, location);
    return !found.empty() && found[0][lr::read_only.offset] != 0;
}

// Handles the entries with the selected key, then rebuilds the duplicate list and the list box
// whatever the outcome.
void DeleteDuplicate(HWND d) {
    const int32_t key = ListData(d, kEntries);
    if (key < 0) return;
    // The loop walks a copy, so it does not depend on the shared list staying unchanged while a
    // message or question is open.
    for (const ValidationEntry& e : std::vector<ValidationEntry>(Found()[kDuplicateLocation])) {
        if (e.key != key) continue;
        // The listed header is preferred. If 7 duplicates 3 and 7 is read-only, 3 is deleted
        // instead; if both are read-only, the entry is passed over.
        const int32_t victim = !ReadOnly(e.key) ? e.key : (!ReadOnly(e.other) ? e.other : 0);
        if (victim == 0) continue;
        if (NamedByACommand(victim)) {
            LibraryHost().RequestShowCatalogError(d, 1070, 0);
            continue;
        }
        if (LibraryHost().RequestAskCatalogOkCancel(d, 173, 0) != IDOK) continue;
        DeleteLocation(victim);
        LibraryHost().RequestSetDialogChanged();
    }
    // Removing one header can change which is first: of 3, 7 and 9, deleting 3 makes 7 the first
    // and leaves 9 as the sole duplicate.
    CheckDuplicateLocations(ReadAllRecords(lr::table.number, lr::key_index, lr::size.bytes));
    FillEntries(d);
}

INT_PTR CALLBACK ValidationDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
    if (INT_PTR answer = 0; AnswerPaintOrColor(d, message, wParam, &answer)) return answer;
    switch (message) {
    case WM_INITDIALOG:
        for (const CategoryInfo& c : kCategories) CheckDlgButton(d, c.button, BST_UNCHECKED);
        // Checks one button at most. ValidateMeasures opens the dialog when at least one category
        // has entries, so the list starts out filled.
        for (Category c : kOpeningOrder)
            if (!Found()[c].empty()) {
                CheckDlgButton(d, kCategories[c].button, BST_CHECKED);
                break;
            }
        FillEntries(d);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(d, IDCANCEL);
            return TRUE;
        }
        if (id == kDeleteDuplicate) {
            DeleteDuplicate(d);
            return TRUE;
        }
        for (const CategoryInfo& c : kCategories)
            if (c.button == id && HIWORD(wParam) == BN_CLICKED) {
                FillEntries(d);
                return TRUE;
            }
        return FALSE;
    }
    default: return FALSE;
    }
}

void RegisterValidationTemplate() {
    // The template's item pointer refers to this vector, which is static so that its storage
    // outlives the call. The early return keeps a second call from appending the controls again.
    static std::vector<DialogItem> items;
    if (!items.empty()) return;
    for (const CategoryInfo& c : kCategories) items.push_back({.id = c.button, .kind = "Button", .caption = c.text, .style = BS_AUTOCHECKBOX});
    items.push_back({.id = IDC_STATIC, .kind = "Static", .caption = "Errors"});
    items.push_back({.id = kEntries, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL, .cy = 70});
    items.push_back({.id = kDeleteDuplicate, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON});
    items.push_back({.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON});
    DialogTemplate t;
    t.caption = "Validation Errors";
    t.cx = 240;
    t.items = items.data();
    t.count = items.size();
    RegisterDialogTemplate(MetriskInstance(), kValidationTemplate, t);
}

}  // namespace

void ValidateMeasures(HWND parent) {
    for (auto& c : Found()) c.clear();
    CheckMeasures();
    CheckMetrics();
    CheckLocations();
    CheckEquations();
    bool any = false;
    for (const auto& c : Found()) any = any || !c.empty();
    if (any) {
        RegisterValidationTemplate();
        DialogBoxParamA(MetriskInstance(), kValidationTemplate, parent, ValidationDlgProc, 0);
    } else {
        ShowMeasureNote(parent, "Business Measures are Ok");
    }
    // The findings are a snapshot of the tables, so none are kept for the next run.
    for (auto& c : Found()) c.clear();
}

}  // namespace validation_ui

void ValidateMeasures(HWND parent) { validation_ui::ValidateMeasures(parent); }

}  // namespace measures
