// The "Business Measures" dialog (template "BUSMEASURE"): a measure's name, what it measures (a
// stored expression or one operand), where (a location), under which condition, whom it notifies,
// and whether it is published as a metric. A measure is its record, one master command naming
// its location, condition, expression and notification, one derived command per detail of that
// location, and optionally a metric of type 6. An operand chosen for the first time gets a hidden
// operand-backed equation; a condition or location typed by name is created on save.
#include "libs/measures/equation_store.h"
#include "libs/measures/expression_checker.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_tables.h"
#include "libs/measures/measures.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace measures {
namespace measure_ui {
namespace {


// Edits business measures in a modal dialog and spreads each one over several linked records.
// Choosing a list entry loads the measure and its master command into the controls; saving first
// condenses the controls into a MeasureForm and then writes from it. The write order matters: the
// measure, then items typed by name, then the commands that need their keys, then the metric.
// State() holds the current key, the mode, the notes block and the validated form for the
// handlers. Buttons open the related dialogs, after which the affected lists are read again.
constexpr char kMeasureTemplate[] = "BUSMEASURE";
constexpr int kName = 450, kType = 102, kByExpression = 1027, kExpressions = 105, kOperands = 108, kCondition = 103,
              kLocation = 106, kUseAsMetric = 1028, kNotification = 1024, kEmail = 1023, kAlarm = 1025,
              kInstance = 1026, kCriterion = 111, kTemplate = 113, kList = 401, kAddUpdate = 402, kDelete = 404,
              kOk = 407, kClear = 1, kExpressionsButton = 301, kCriteriaButton = 302, kConditionsButton = 303,
              kLocationsButton = 304, kTemplatesButton = 305, kMetricsButton = 306, kNotes = 5657,
              kExpressionsLabel = 9105, kOperandsLabel = 9108;
// Offset that keeps metric keys apart from the built-in operand codes, which go up to 16. The
// metric with key 7 becomes operand 65543, and subtracting the offset gives the key back.
constexpr int32_t kMetricOperand = 65536;
constexpr uint8_t kMeasureMetric = 6, kHeader = 255;

// A built-in operand: code is the combo box data, type an index into kValueTypes.
struct Operand {
    const char* name;
    int32_t code;
    int32_t type;
};
// PROC_COST, for example, has type 8, which kValueTypes names COST.
constexpr Operand kOperandList[] = {
    {"PROC_WORK_DUR", 10, 7}, {"PROC_CYCLE_TIME", 11, 7}, {"PROC_COST", 12, 8}, {"CURRENT_TIME", 13, 6},
    {"CURRENT_ACT_NAME", 14, 0}, {"EVENT_TIME", 16, 6},    {"ACT_WORK_DUR", 1, 7}, {"ACT_ELAPSED_DUR", 2, 7},
    {"ACT_COST", 3, 8},        {"ACT_COUNTER", 4, 1},     {"ACT_USER_ID", 5, 0},
};
// The position is the type number stored in records, so the order must not change. Type 3 is BOOL,
// the type that conditions and criteria need.
constexpr const char* kValueTypes[] = {"CHAR", "INT", "FLOAT", "BOOL", "DATE", "TIME", "DATE&TIME", "DURATION", "COST", "LONG"};

// What a validated form asks the save to store.
struct MeasureForm {
    std::string name;
    uint8_t type = 0;
    // -1 stands for no choice in expression, condition and location. A typed name leaves the key
    // at -1 until CreateTypedItems has made the record.
    int32_t expression = -1;
    std::string newOperand;  // an operand without its equation yet
    // Key of the metric behind newOperand, 0 if the operand is a built-in one.
    int32_t operandMetric = 0;
    int32_t condition = -1;
    std::string newCondition;
    int32_t location = -1;
    std::string newLocation;
    // Bit 1 is e-mail, 2 alarm and 4 process instance, so 3 means e-mail and alarm together. It
    // stays 0 when Notification is not ticked.
    uint8_t flags = 0;
    int32_t criterion = 0;
    int32_t templateKey = 0;
};

struct MeasureDialogState {
    bool laidOut = false;  // the platform has placed the controls: one of 105 and 108 may be hidden
    // 0 while no stored measure is loaded. Delete refuses to run then, and the name check has no
    // own record to leave out.
    int32_t measureKey = 0;
    // 1 makes SaveMeasure add and another value makes it replace. The host changes it through its
    // address.
    int32_t addFlag = 0;
    // Key of the note text stored with the loaded master command, used when the notes block has no
    // key of its own.
    int32_t noteKey = 0;
    // Notes block in the host's layout. It can refer to text held by the host, so
    // RequestFreeObjectNotes has to see it before it is zeroed or dropped.
    std::array<uint8_t, 293> notes{};
    // The last form that passed validation. ValidateMeasureForm replaces it as a whole at its very
    // end.
    MeasureForm form;
};

MeasureDialogState& State() {
    static MeasureDialogState state;
    return state;
}

std::vector<Record> Equations() { return ReadAllRecords(eq::table.number, eq::key_index, eq::size.bytes); }

// The result points into the vector passed in, so it holds just as long as that vector lives and
// is not changed. Null means the key is not there.
const Record* FindEquation(const std::vector<Record>& all, int32_t key) {
    for (const Record& r : all)
        if (bytes::load_i32(r.data(), eq::key.offset) == key) return &r;
    return nullptr;
}

// Refills a combo box with the equations of one kind, and of one type unless type is negative. The
// selection is remembered by key and set again, because positions can shift when records were
// added or deleted in another dialog.
void FillEquationCombo(HWND d, int id, uint8_t kind, int32_t type, const std::vector<Record>& all) {
    const int32_t kept = ComboData(d, id);
    SendDlgItemMessageA(d, id, CB_RESETCONTENT, 0, 0);
    for (const Record& r : all) {
        if (r[eq::kind.offset] != kind || (type >= 0 && bytes::load_i32(r.data(), eq::type.offset) != type)) continue;
        AddComboEntry(d, id, NameAt(r.data(), eq::name.offset).c_str(), bytes::load_i32(r.data(), eq::key.offset));
    }
    if (kept >= 0) SelectComboData(d, id, kept);
}

// Lists the built-in operands and then the stored metrics, whose keys are moved up by
// kMetricOperand so that OperandType can tell the two groups apart.
void FillOperands(HWND d) {
    const int32_t kept = ComboData(d, kOperands);
    SendDlgItemMessageA(d, kOperands, CB_RESETCONTENT, 0, 0);
    for (const Operand& o : kOperandList) AddComboEntry(d, kOperands, o.name, o.code);
    for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes))
        AddComboEntry(d, kOperands, NameAt(m.data(), mr::name.offset).c_str(), kMetricOperand + bytes::load_i32(m.data(), mr::key.offset));
    if (kept >= 0) SelectComboData(d, kOperands, kept);
}

void FillLocations(HWND d) {
    const int32_t kept = ComboData(d, kLocation);
    SendDlgItemMessageA(d, kLocation, CB_RESETCONTENT, 0, 0);
    // An entry of blanks with data 0 lets the user take a location away again; ValidateMeasureForm
    // turns the 0 into -1.
    AddComboEntry(d, kLocation, std::string(35, ' ').c_str(), 0);
    for (const Record& r : ReadAllRecords(lr::table.number, lr::key_index, lr::size.bytes)) {
        if (r[lr::type.offset] != kHeader) continue;
        const std::string name = NameAt(r.data(), lr::name.offset);
        // A header whose name is already listed is skipped, so the first one read supplies the
        // key. The search ignores case.
        if (SendDlgItemMessageA(d, kLocation, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) >= 0)
            continue;
        AddComboEntry(d, kLocation, name.c_str(), bytes::load_i32(r.data(), lr::key.offset));
    }
    if (kept >= 0) SelectComboData(d, kLocation, kept);
}

void FillTemplates(HWND d) {
    const int32_t kept = ComboData(d, kTemplate);
    SendDlgItemMessageA(d, kTemplate, CB_RESETCONTENT, 0, 0);
    for (const Record& r : ReadAllRecords(6, 2, 69))
        if (r[0] == 17) AddComboEntry(d, kTemplate, NameAt(r.data(), 5).c_str(), bytes::load_i32(r.data(), 1));
    if (kept >= 0) SelectComboData(d, kTemplate, kept);
}

// Measures with the same name appear once, under the key of the first one read.
void FillMeasureList(HWND d) {
    SendDlgItemMessageA(d, kList, LB_RESETCONTENT, 0, 0);
    for (const Record& r : ReadAllRecords(me::table.number, me::key_index, me::size.bytes)) {
        const std::string name = NameAt(r.data(), me::name.offset);
        if (SendDlgItemMessageA(d, kList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) >= 0)
            continue;
        AddListEntry(d, kList, name.c_str(), bytes::load_i32(r.data(), me::key.offset));
    }
}

// Reads the equations once for three combo boxes. Expressions are kind 0 of each type, conditions
// are kind 0 with type 3, and criteria are kind 1. Kind 2, which backs operands, appears in none
// of them. Since each fill keeps its selection by key, this can be called while a measure is being
// edited.
void FillLists(HWND d) {
    const auto all = Equations();
    FillEquationCombo(d, kExpressions, 0, -1, all);
    FillOperands(d);
    FillEquationCombo(d, kCondition, 0, 3, all);
    FillEquationCombo(d, kCriterion, 1, -1, all);
    FillLocations(d);
    FillTemplates(d);
}

// Returns -1 for an unknown code and for a metric that is no longer stored. Code 65543 is looked
// up as metric 7.
int32_t OperandType(int32_t code) {
    if (code >= kMetricOperand) {
        const auto found = ReadRecordsWithKey(mr::table.number, mr::key_index, code - kMetricOperand);
        return found.empty() ? -1 : found[0][mr::data_type.offset];
    }
    for (const Operand& o : kOperandList)
        if (o.code == code) return o.type;
    return -1;
}

// The type is a result of the chosen expression or operand, not an input. When it cannot be
// determined, the Type box keeps what it shows.
void ShowChosenType(HWND d) {
    int32_t type = -1;
    if (Checked(d, kByExpression)) {
        const int32_t key = ComboData(d, kExpressions);
        if (key > 0) type = EquationType(key);
    } else {
        const int32_t code = ComboData(d, kOperands);
        if (code >= 0) type = OperandType(code);
    }
    if (type >= 0) SelectComboData(d, kType, type);
}

void ShowDefinedBy(HWND d) {
    // Until the controls have been placed nothing is hidden. The handler of kShowOptionalControls
    // calls this again after setting laidOut.
    if (!State().laidOut) return;
    const bool byExpression = Checked(d, kByExpression);
    for (int id : {kExpressions, kExpressionsLabel}) ShowControl(d, id, byExpression);
    for (int id : {kOperands, kOperandsLabel}) ShowControl(d, id, !byExpression);
}

// Keeps the notification choices consistent: a process instance notification excludes e-mail,
// alarm and criterion, and an e-mail or alarm excludes process instance. Turning Notification off
// disables the controls but leaves their ticks, which is why validation looks at Notification
// before it reads them.
void UpdateNotificationControls(HWND d) {
    const bool on = Checked(d, kNotification);
    for (int id : {kEmail, kAlarm, kInstance, kCriterion, kTemplate, kCriteriaButton, kTemplatesButton}) EnableControl(d, id, on);
    if (!on) return;
    if (Checked(d, kInstance)) {
        for (int id : {kEmail, kAlarm}) {
            CheckDlgButton(d, id, BST_UNCHECKED);
            EnableControl(d, id, false);
        }
        SendDlgItemMessageA(d, kCriterion, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        EnableControl(d, kCriterion, false);
        EnableControl(d, kCriteriaButton, false);
    }
    // Comes last because the branch above may just have unticked e-mail and alarm. With process
    // instance ticked the box therefore stays enabled and can be unticked again.
    EnableControl(d, kInstance, !Checked(d, kEmail) && !Checked(d, kAlarm));
}

// Empties the form for a new measure and rereads the lists. It also resets measureKey, so
// LoadMeasure has to set the key after calling it.
void ClearForm(HWND d) {
    MeasureDialogState& s = State();
    // Has to come before the block is zeroed, since zeroing would lose the reference to the text.
    LibraryHost().RequestFreeObjectNotes(s.notes.data());
    s.notes.fill(0);
    s.measureKey = 0;
    s.noteKey = 0;
    s.form = MeasureForm{};
    SetDlgItemTextA(d, kName, "");
    CheckDlgButton(d, kByExpression, BST_UNCHECKED);
    ShowDefinedBy(d);
    // The selections are dropped before FillLists, because the fill routines would otherwise
    // restore them.
    for (int id : {kExpressions, kOperands, kCondition, kCriterion, kLocation, kTemplate})
        SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    FillLists(d);
    for (int id : {kExpressions, kOperands, kCondition, kCriterion, kLocation, kTemplate}) {
        SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // Condition and Location accept typed text, which can remain when nothing is selected, so
        // the text is cleared as well.
        SetDlgItemTextA(d, id, "");
    }
    for (int id : {kUseAsMetric, kNotification, kEmail, kAlarm, kInstance}) CheckDlgButton(d, id, BST_UNCHECKED);
    UpdateNotificationControls(d);
    SelectComboData(d, kType, 1);
    SetFocus(GetDlgItem(d, kName));
}

// The flag is passed by address and has to be read again afterwards: LoadMeasure passes 1 and
// continues if it then reads 0.
void ToggleMode(HWND d, int32_t flag) {
    State().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(d, &State().addFlag, 1);
}

// Scans the metrics for those of type 6 that name the measure. An empty result means the measure
// is not published.
std::vector<Record> MetricsOfMeasure(int32_t measureKey) {
    std::vector<Record> out;
    for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes))
        if (m[mr::metric_type.offset] == kMeasureMetric && bytes::load_i32(m.data(), mr::measure.offset) == measureKey) out.push_back(m);
    return out;
}

// Shows a stored measure. The choices come from its master command, the measure record itself
// giving just name and type. If the record is gone, the form stays empty and measureKey stays 0.
void LoadMeasure(HWND d) {
    const int32_t key = ListData(d, kList);
    ToggleMode(d, 1);
    if (State().addFlag != 0 || key <= 0) return;
    ClearForm(d);
    // The selection is set again from the key that was read before the mode change and the
    // clearing.
    SelectListData(d, kList, key);
    const auto found = ReadRecordsWithKey(me::table.number, me::key_index, key);
    if (found.empty()) return;
    State().measureKey = key;
    SetDlgItemTextA(d, kName, NameAt(found[0].data(), me::name.offset).c_str());
    SelectComboData(d, kType, found[0][me::value_type.offset]);
    CheckDlgButton(d, kUseAsMetric, MetricsOfMeasure(key).empty() ? BST_UNCHECKED : BST_CHECKED);
    const auto all = Equations();
    for (const Record& c : ReadRecordsWithKey(cr::table.number, cr::measure_index, key)) {
        // A master has 0 in its master field. Derived commands carry the master's key there and
        // name a single detail as location, so they are of no use for the form.
        if (bytes::load_i32(c.data(), cr::master.offset) != 0) continue;
        SelectComboData(d, kCondition, bytes::load_i32(c.data(), cr::condition.offset));
        const int32_t expression = bytes::load_i32(c.data(), cr::expression.offset);
        const Record* e = FindEquation(all, expression);
        const std::string name = e ? NameAt(e->data(), eq::name.offset) : "";
        // An equation named like an entry of the operand list is shown as that operand, one named
        // PROC_COST as the operand PROC_COST. Other equations, and one that cannot be found,
        // switch the form to "Defined By Expression".
        const LRESULT operand = e ? SendDlgItemMessageA(d, kOperands, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) : -1;
        if (operand >= 0) {
            SendDlgItemMessageA(d, kOperands, CB_SETCURSEL, static_cast<WPARAM>(operand), 0);
            CheckDlgButton(d, kByExpression, BST_UNCHECKED);
        } else {
            SelectComboData(d, kExpressions, expression);
            CheckDlgButton(d, kByExpression, BST_CHECKED);
        }
        const int32_t location = bytes::load_i32(c.data(), cr::location.offset);
        // The note is taken over together with a valid location, in line with ShowNotes, which
        // opens notes just for a measure that has a location.
        if (location > 0 && IsLocationHeader(location)) {
            SelectComboData(d, kLocation, location);
            State().noteKey = bytes::load_i32(c.data(), cr::note.offset);
        }
        const uint8_t flags = c[cr::notification.offset];
        CheckDlgButton(d, kNotification, flags != 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(d, kEmail, (flags & 1) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(d, kAlarm, (flags & 2) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(d, kInstance, (flags & 4) ? BST_CHECKED : BST_UNCHECKED);
        // Criterion and template have a meaning just with a notification, so without one their
        // boxes stay empty.
        if (flags != 0) {
            SelectComboData(d, kCriterion, bytes::load_i32(c.data(), cr::criterion.offset));
            SelectComboData(d, kTemplate, bytes::load_i32(c.data(), cr::template_key.offset));
        }
    }
    // Both follow the ticks set above, so they run after the loop.
    ShowDefinedBy(d);
    UpdateNotificationControls(d);
}

// A combo box's choice: the item's data, or a typed name that is not an item.
int32_t ChoiceOf(HWND d, int id, std::string* typed) {
    const std::string text = BlankTrimmed(ItemText(d, id));
    // A selected item wins over the text. Without a selection, text that matches an item counts as
    // that item, so typing an existing name creates no second record. *typed is written just for a
    // name that is not in the list, with -1 as the result.
    const LRESULT sel = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
    if (sel >= 0) return static_cast<int32_t>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, sel, 0));
    if (text.empty()) return -1;
    const LRESULT at = SendDlgItemMessageA(d, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) return static_cast<int32_t>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, at, 0));
    *typed = text;
    return -1;
}

// The name rule of measures: that of metrics, but of the language's words only AND and OR are
// closed (a measure's name is read by expressions only once it is published as a metric).
int32_t CheckMeasureName(const std::string& name) {
    // The codes are small numbers to which the caller adds 1100: a leading digit gives 13 and so
    // message 1113.
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') return 13;
    if (const int32_t code = MeasureNameCharacterCode(name.c_str()); code != 0) return code;
    // Blanks at both ends let a word at the start or end of the name be found too. "AND COST" is
    // refused, while "BRAND" passes because no blank stands before its "AND".
    const std::string spaced = " " + name + " ";
    return spaced.find(" AND ") != std::string::npos || spaced.find(" OR ") != std::string::npos ? 15 : 0;
}

// Puts the focus on the field at fault and passes the message through, so a check can end with one
// return statement.
int32_t Fail(HWND d, int focus, int32_t message) {
    SetFocus(GetDlgItem(d, focus));
    return message;
}

// Checks the form from name to notification and returns 0 or the number of a catalog message. It
// collects into a local form, so a failed check leaves State().form as it was. It creates no
// records; names that need one are noted for CreateTypedItems.
int32_t ValidateMeasureForm(HWND d) {
    MeasureDialogState& s = State();
    MeasureForm f;
    char name[72] = {};
    GetDlgItemTextA(d, kName, name, 71);
    if (name[0] == 0) return Fail(d, kName, 2);
    LibraryHost().RequestTrimName(name, 70);
    f.name = BlankTrimmed(name);
    if (f.name.empty()) return Fail(d, kName, 2);
    // 35 characters is the limit, as the name field has 36 bytes.
    if (f.name.size() >= 36) return Fail(d, kName, 3);
    if (const int32_t code = CheckMeasureName(f.name); code != 0) return Fail(d, kName, 1100 + code);
    SetDlgItemTextA(d, kName, f.name.c_str());
    // The measure being edited may keep its name. For a new one measureKey is 0, so a match of a
    // stored measure counts.
    for (const Record& r : ReadAllRecords(me::table.number, me::key_index, me::size.bytes))
        if (SameName(NameAt(r.data(), me::name.offset), f.name) && bytes::load_i32(r.data(), me::key.offset) != s.measureKey)
            return Fail(d, kName, 4);
    const bool byExpression = Checked(d, kByExpression);
    const int32_t chosen = ComboData(d, byExpression ? kExpressions : kOperands);
    if (chosen < 0) return Fail(d, kType, 20);
    const int32_t type = byExpression ? EquationType(chosen) : OperandType(chosen);
    // The type follows from the choice and not from the Type box. An unknown type is stored as 0,
    // CHAR.
    f.type = static_cast<uint8_t>(type < 0 ? 0 : type);
    const auto all = Equations();
    if (Checked(d, kUseAsMetric)) {
        const auto own = MetricsOfMeasure(s.measureKey);
        for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes)) {
            if (!SameName(NameAt(m.data(), mr::name.offset), f.name)) continue;
            // Metrics of other measures give way by a "_" on save; a data-field metric does not.
            if (m[mr::metric_type.offset] != kMeasureMetric) return Fail(d, kName, 1076);
        }
        // A published name is read by expressions, so it must also pass the stricter check.
        // Unpublished measures are spared it.
        if (IsValidMeasureName(f.name.c_str()) != 0) return Fail(d, kName, 1078);
        // A published name must not be that of an equation either. The exception is an equation of
        // kind 2 that backs one of this measure's own metrics, without which a published and used
        // measure could not be saved again.
        for (const Record& e : all) {
            if (!SameName(NameAt(e.data(), eq::name.offset), f.name)) continue;
            bool ownMetricEquation = false;
            for (const Record& m : own)
                ownMetricEquation = ownMetricEquation || (e[eq::kind.offset] == 2 && bytes::load_i32(e.data(), eq::metric.offset) == bytes::load_i32(m.data(), mr::key.offset));
            if (!ownMetricEquation) return Fail(d, kName, 1075);
        }
    }
    if (byExpression) {
        // A stored expression is checked again, since it was not necessarily valid when it was
        // chosen here.
        if (ValidateStoredEquation(chosen) != 0) return Fail(d, kExpressions, 1013);
        f.expression = chosen;
    } else {
        const std::string operand = ItemText(d, kOperands);
        // An equation that already has the operand's name is reused, so an operand gets its
        // equation just once.
        for (const Record& e : all)
            if (SameName(NameAt(e.data(), eq::name.offset), operand)) {
                f.expression = bytes::load_i32(e.data(), eq::key.offset);
                break;
            }
        if (f.expression < 0) {
            f.newOperand = operand;
            // Operand 65543 gives metric 7; a built-in operand such as 12 gives 0.
            f.operandMetric = chosen >= kMetricOperand ? chosen - kMetricOperand : 0;
        }
    }
    f.location = ChoiceOf(d, kLocation, &f.newLocation);
    // The blank entry has data 0, while -1 is the form's value for no location.
    if (f.location == 0) f.location = -1;
    if (f.newLocation.size() > 35) return Fail(d, kLocation, 3);
    f.condition = ChoiceOf(d, kCondition, &f.newCondition);
    if (f.newCondition.size() > 35) return Fail(d, kCondition, 3);
    if (!f.newCondition.empty()) {
        // ChoiceOf has already ruled out an existing condition. What is left to check is the
        // operand equation this same save would create and expressions of other types, since the
        // new condition is stored as an equation too.
        bool clash = !f.newOperand.empty() && SameName(f.newCondition, f.newOperand);
        clash = clash || SendDlgItemMessageA(d, kExpressions, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(f.newCondition.c_str())) >= 0;
        if (clash) return Fail(d, kCondition, 4);
    }
    if (Checked(d, kNotification)) {
        // A location typed by name is enough here, as the save creates it before the commands.
        if (f.location <= 0 && f.newLocation.empty()) return Fail(d, kLocation, 1072);
        f.flags = static_cast<uint8_t>((Checked(d, kEmail) ? 1 : 0) | (Checked(d, kAlarm) ? 2 : 0) | (Checked(d, kInstance) ? 4 : 0));
        f.templateKey = ComboData(d, kTemplate);
        if (f.templateKey < 0) return Fail(d, kTemplate, 20);
        // A process instance notification has its criterion box disabled, so criterion stays 0.
        // Otherwise one is required and must be of type 3, BOOL.
        if (!Checked(d, kInstance)) {
            f.criterion = ComboData(d, kCriterion);
            if (f.criterion < 0) return Fail(d, kCriterion, 20);
            if (EquationType(f.criterion) != 3) return Fail(d, kNotification, 1073);
        }
    }
    s.form = f;
    return 0;
}

// Stores an equation from its text and returns the new key. Callers take just a result above 0 as
// a key.
int32_t StoreNewEquation(const std::string& name, const std::string& formula, uint8_t kind, int32_t metric) {
    uint8_t record[172] = {};
    bytes::store_padded(record, eq::name.offset, 36, name);
    bytes::store_i32(record, eq::type.offset, -1);
    record[eq::kind.offset] = kind;
    bytes::store_i32(record, eq::metric.offset, metric);
    return StoreEquationFromText(kStoreAdd, record, formula.c_str());
}

// Creates the records for names that were typed or used for the first time and puts their keys
// into the form. It has to run before the commands are filled, because FillCommand copies these
// keys.
int32_t CreateTypedItems(MeasureForm& f) {
    if (!f.newOperand.empty()) {
        // The formula of an operand's equation is the operand's own name, and kind 2 keeps it out
        // of the lists the user sees.
        const int32_t key = StoreNewEquation(f.newOperand, f.newOperand, 2, f.operandMetric);
        f.expression = key > 0 ? key : -1;
    }
    if (!f.newCondition.empty()) {
        // A condition known just by name starts as "1=1", which holds for each case until someone
        // edits it.
        const int32_t key = StoreNewEquation(f.newCondition, "1=1", 0, 0);
        f.condition = key > 0 ? key : -1;
    }
    if (!f.newLocation.empty()) {
        // Looked up once more in the stored records, so a location that exists by now is used
        // instead of adding another with the same name.
        f.location = FindLocationByName(f.newLocation.c_str());
        if (f.location == 0) {
            // Just a header is written, owned by itself like those of the locations dialog. It has
            // no details yet, so the measure gets no derived commands from it at this point.
            Record header(lr::size.bytes, 0);
            const int32_t key = NextKey(lr::table.number);
            bytes::store_i32(header.data(), lr::key.offset, key);
            bytes::store_padded(header.data(), lr::name.offset, 36, f.newLocation);
            header[lr::type.offset] = kHeader;
            bytes::store_i32(header.data(), lr::owner.offset, key);
            bytes::store_i32(header.data(), lr::element.offset, -1);
            if (const int32_t status = WriteRecord(kWriteAdd, lr::table.number, header.data()); status != 0) return status;
            f.location = key;
        }
    }
    return 0;
}

// One derived command per detail of the master's location.
int32_t WriteDerived(const Record& master) {
    // The master itself names the header, the derived ones name details. A location with Start and
    // End gives a master with key 40 two derived commands, both with 40 in their master field.
    const int32_t location = bytes::load_i32(master.data(), cr::location.offset);
    if (location <= 0) return 0;
    for (const Record& detail : ReadRecordsWithKey(lr::table.number, lr::owner_index, location)) {
        // The header is among the records read because it is its own owner, but it is not a place
        // to measure at.
        if (detail[lr::type.offset] == kHeader) continue;
        // The copy takes condition, expression, notification and note from the master; key, name,
        // location and master field are then its own.
        Record copy = master;
        const int32_t key = NextKey(cr::table.number);
        bytes::store_i32(copy.data(), cr::key.offset, key);
        bytes::store_text(copy.data(), cr::name.offset, 36, "COMMAND " + std::to_string(key));
        bytes::store_i32(copy.data(), cr::location.offset, bytes::load_i32(detail.data(), lr::key.offset));
        bytes::store_i32(copy.data(), cr::master.offset, bytes::load_i32(master.data(), cr::key.offset));
        if (const int32_t status = WriteRecord(kWriteAdd, cr::table.number, copy.data()); status != 0) return status;
    }
    return 0;
}

// A command that is already gone counts as deleted; another error stops the loop and is returned.
int32_t DeleteDerived(int32_t masterKey) {
    for (const Record& c : ReadRecordsWithKey(cr::table.number, cr::master_index, masterKey)) {
        const int32_t status = WriteRecord(kWriteDelete, cr::table.number, c.data());
        if (status != 0 && status != kNotFound) return status;
    }
    return 0;
}

// Saves notes that are held in memory and returns the key for the command record. The block's key
// is read after the save, so one set by the host during it is used. Without one the key loaded
// with the measure stays in force.
int32_t SaveNoteText() {
    uint8_t* notes = State().notes.data();
    if (bytes::load_u32(notes, notes_block::text.offset) != 0) LibraryHost().RequestSaveSecondaryNotes(notes);
    const int32_t key = bytes::load_i32(notes, notes_block::text_id.offset);
    return key != 0 ? key : State().noteKey;
}

// Sets just what the form decides and leaves key, name and master field alone, so it serves new
// masters as well as stored ones. It also saves the note text as a side effect.
void FillCommand(Record& c, const MeasureForm& f, int32_t measureKey) {
    bytes::store_i32(c.data(), cr::measure.offset, measureKey);
    bytes::store_i32(c.data(), cr::location.offset, f.location);
    bytes::store_i32(c.data(), cr::condition.offset, f.condition);
    bytes::store_i32(c.data(), cr::expression.offset, f.expression);
    c[cr::notification.offset] = f.flags;
    bytes::store_i32(c.data(), cr::criterion.offset, f.criterion);
    bytes::store_i32(c.data(), cr::template_key.offset, f.templateKey);
    bytes::store_i32(c.data(), cr::note.offset, SaveNoteText());
}

int32_t AddMeasureCommands(const MeasureForm& f, int32_t measureKey) {
    // A measure without location, condition, expression and notification gets no command at all.
    // UpdateMeasureCommands therefore has to expect measures with none.
    if (f.location <= 0 && f.condition == -1 && f.expression == -1 && f.flags == 0) return 0;
    // Zero-filled, so the master field is 0, which is what marks this command as a master.
    Record master(cr::size.bytes, 0);
    const int32_t key = NextKey(cr::table.number);
    bytes::store_i32(master.data(), cr::key.offset, key);
    bytes::store_text(master.data(), cr::name.offset, 36, "COMMAND " + std::to_string(key));
    FillCommand(master, f, measureKey);
    if (const int32_t status = WriteRecord(kWriteAdd, cr::table.number, master.data()); status != 0) return status;
    return WriteDerived(master);
}

// The masters take the form's choices; their derived commands follow the new location, and a
// measure moved to no location keeps none (its location key becomes -1).
int32_t UpdateMeasureCommands(const MeasureForm& f, int32_t measureKey) {
    const auto commands = ReadRecordsWithKey(cr::table.number, cr::measure_index, measureKey);
    if (commands.empty()) return AddMeasureCommands(f, measureKey);
    int32_t status = 0;
    // The loop runs over a list read beforehand, so derived commands written below are not
    // visited, and the old ones in it are skipped by the test on the master field.
    for (Record c : commands) {
        if (bytes::load_i32(c.data(), cr::master.offset) != 0) continue;
        // The old derived commands go before WriteDerived makes new ones for the possibly
        // different location. Otherwise both sets would hang on the same master.
        if ((status = DeleteDerived(bytes::load_i32(c.data(), cr::key.offset))) != 0) return status;
        FillCommand(c, f, measureKey);
        if ((status = WriteRecord(kWriteReplace, cr::table.number, c.data())) != 0) return status;
        if ((status = WriteDerived(c)) != 0) return status;
    }
    return status;
}

// The metrics are collected before the first delete, so the loop does not read a table that is
// changing under it.
void DeleteMeasureMetrics(int32_t measureKey) {
    std::vector<MetricLink> none;
    for (Record m : MetricsOfMeasure(measureKey)) StoreMetric(kStoreDelete, m.data(), none);
}

// Brings the metric in line with the "Use As Metric" box: unticked deletes the measure's metrics,
// ticked updates those it has or adds a first one.
int32_t LinkMetric(const MeasureForm& f, int32_t measureKey, bool useAsMetric) {
    if (!useAsMetric) {
        DeleteMeasureMetrics(measureKey);
        return 0;
    }
    auto own = MetricsOfMeasure(measureKey);
    for (Record& m : own) {
        bytes::store_padded(m.data(), mr::name.offset, 36, f.name);
        m[mr::data_type.offset] = f.type;
        // The update takes the links along with the record, so the stored ones are read and handed
        // back unchanged.
        std::vector<MetricLink> links = ReadMetricLinks(bytes::load_i32(m.data(), mr::key.offset));
        if (const int32_t status = StoreMetric(kStoreUpdate, m.data(), links); status != 0) return status;
    }
    if (!own.empty()) return 0;
    const auto metrics = ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes);
    std::string name = f.name;
    // Appends "_" while the name is taken: with "Cost" and "Cost_" in use the result is "Cost__".
    // The loop ends at 35 characters at the latest, the most the field holds, and each pass
    // compares with the whole list again.
    for (bool clash = true; clash && name.size() < 35;) {
        clash = false;
        for (const Record& m : metrics)
            if (SameName(NameAt(m.data(), mr::name.offset), name)) clash = true;
        if (clash) name += "_";
    }
    uint8_t record[128] = {};
    bytes::store_padded(record, mr::name.offset, 36, name);
    record[mr::position.offset] = 255;
    record[mr::metric_type.offset] = kMeasureMetric;
    record[mr::data_type.offset] = f.type;
    bytes::store_i32(record, mr::measure.offset, measureKey);
    std::vector<MetricLink> none;
    return StoreMetric(kStoreAdd, record, none);
}

// Stores the form that ValidateMeasureForm left in State(), so it must follow a successful
// validation. The first failing step ends the save and its status is returned.
int32_t SaveMeasure(HWND d) {
    MeasureDialogState& s = State();
    MeasureForm& f = s.form;
    Record measure(me::size.bytes, 0);
    int32_t key = s.measureKey;
    if (s.addFlag == 1) key = NextKey(me::table.number);
    bytes::store_i32(measure.data(), me::key.offset, key);
    bytes::store_padded(measure.data(), me::name.offset, 36, f.name);
    measure[me::value_type.offset] = f.type;
    // The measure is written first, since the commands and the metric refer to its key.
    if (const int32_t status = WriteRecord(s.addFlag == 1 ? kWriteAdd : kWriteReplace, me::table.number, measure.data()); status != 0)
        return status;
    s.measureKey = key;
    // Changes the form in place, so the commands below see the keys of the new records.
    if (const int32_t status = CreateTypedItems(f); status != 0) return status;
    const int32_t status = s.addFlag == 1 ? AddMeasureCommands(f, key) : UpdateMeasureCommands(f, key);
    if (status != 0) return status;
    if (const int32_t linked = LinkMetric(f, key, Checked(d, kUseAsMetric)); linked != 0) return linked;
    LibraryHost().RequestSetDialogChanged();
    return 0;
}

// Deletes a measure with its commands, the note texts of its masters and its metrics. Expressions,
// conditions and locations stay, since other measures may name them.
void DeleteMeasure(int32_t key) {
    const auto found = ReadRecordsWithKey(me::table.number, me::key_index, key);
    if (found.empty()) return;
    WriteRecord(kWriteDelete, me::table.number, found[0].data());
    for (const Record& c : ReadRecordsWithKey(cr::table.number, cr::measure_index, key)) {
        // Derived commands of the measure are in this list as well, but they are removed through
        // their master by DeleteDerived.
        if (bytes::load_i32(c.data(), cr::master.offset) != 0) continue;
        DeleteDerived(bytes::load_i32(c.data(), cr::key.offset));
        WriteRecord(kWriteDelete, cr::table.number, c.data());
        if (const int32_t note = bytes::load_i32(c.data(), cr::note.offset); note > 0) {
            // An otherwise empty block with the text's key and the delete state is enough to have
            // the host remove the text.
            std::array<uint8_t, 293> block{};
            bytes::store_i32(block.data(), notes_block::text_id.offset, note);
            bytes::store_i32(block.data(), notes_block::state.offset, notes_state::delete_text);
            LibraryHost().RequestSaveSecondaryNotes(block.data());
        }
    }
    DeleteMeasureMetrics(key);
    LibraryHost().RequestSetDialogChanged();
}

// Shared by Add and OK. A failed check is shown by message number and a failed write by status,
// and in both cases the dialog stays open with its contents.
bool ValidateAndSave(HWND d) {
    if (const int32_t message = ValidateMeasureForm(d); message != 0) {
        LibraryHost().RequestShowCatalogError(d, message, 0);
        return false;
    }
    if (const int32_t status = SaveMeasure(d); status != 0) {
        LibraryHost().RequestShowCatalogError(d, 0, status);
        return false;
    }
    return true;
}

void ShowNotes(HWND d) {
    const std::string name = BlankTrimmed(ItemText(d, kName));
    if (name.empty()) {
        LibraryHost().RequestShowCatalogError(d, 2, 0);
        return;
    }
    // Notes need a location, chosen or typed. No selection and the blank entry both give a value
    // of 0 or less, and the trimmed text then tells whether a new name was typed.
    if (ComboData(d, kLocation) <= 0 && BlankTrimmed(ItemText(d, kLocation)).empty()) {
        LibraryHost().RequestShowCatalogError(d, 1074, 0);
        return;
    }
    uint8_t* block = State().notes.data();
    bytes::store_text(block, notes_block::kind_label.offset, notes_block::kind_label.width, "Business Measure");
    bytes::store_text(block, notes_block::name.offset, 36, name);
    bytes::store_i32(block, notes_block::text_id.offset, State().noteKey);
    // Text is loaded just when the block has none, so notes edited but not yet saved are shown
    // again when the button is pressed a second time.
    if (bytes::load_u32(block, notes_block::text.offset) == 0) LibraryHost().RequestLoadSecondaryNotes(block);
    LibraryHost().RequestShowNotesDialogPlain(d, block);
}

// Used by OK and Cancel alike, since measures added or deleted earlier in the session are already
// stored. The notes are released here because the state outlives the dialog.
void CloseMeasureDialog(HWND d) {
    LibraryHost().RequestSetHostValue(2, 1);
    LibraryHost().RequestBroadcastChangeNotice('P');
    LibraryHost().RequestFreeObjectNotes(State().notes.data());
    EndDialog(d, IDOK);
}

INT_PTR InitMeasureDialog(HWND d) {
    State() = MeasureDialogState{};
    // The types have to be in the box before ClearForm, which selects type 1 there.
    for (int32_t t = 0; t < 10; ++t) AddComboEntry(d, kType, kValueTypes[t], t);
    ClearForm(d);
    FillMeasureList(d);
    // The type is shown but not chosen by the user; ShowChosenType sets it.
    EnableControl(d, kType, false);
    ToggleMode(d, 0);
    PostMessageA(d, kShowOptionalControls, 0, 0);
    return TRUE;
}

// Handles the dialog's commands. After each related dialog the lists are filled again, because its
// records may have changed, and the fill routines keep the present choices by key.
INT_PTR MeasureCommand(HWND d, int id, int code) {
    switch (id) {
    case kClear:
        ClearForm(d);
        ToggleMode(d, 0);
        return TRUE;
    case IDCANCEL: CloseMeasureDialog(d); return TRUE;
    case kAddUpdate:
        if (ValidateAndSave(d)) {
            FillMeasureList(d);
            Click(d, kClear);
        }
        return TRUE;
    case kDelete:
        // Without a loaded measure there is nothing to delete, and the user is told so before a
        // confirmation is asked.
        if (State().measureKey == 0) {
            LibraryHost().RequestShowCatalogError(d, 20, 0);
            return TRUE;
        }
        if (LibraryHost().RequestAskCatalogOkCancel(d, 173, 0) != IDOK) return TRUE;
        DeleteMeasure(State().measureKey);
        FillMeasureList(d);
        Click(d, kClear);
        return TRUE;
    case kOk:
        if (ValidateAndSave(d)) CloseMeasureDialog(d);
        return TRUE;
    case kExpressionsButton: case kConditionsButton: RunEquationDialog(d, 0); FillLists(d); return TRUE;
    case kCriteriaButton: RunEquationDialog(d, 3); FillLists(d); return TRUE;
    case kLocationsButton:
        // The grid's memory is made first, and the locations dialog opens just if that succeeded.
        // It frees the memory itself when it closes.
        if (PrepareLocationGrid()) RunLocationDialog(d);
        FillLists(d);
        return TRUE;
    case kTemplatesButton: {
        const std::string chosen = ItemText(d, kTemplate);
        RunTemplateDialog(d);
        FillTemplates(d);
        // Selects by the text shown before. CB_SELECTSTRING leaves the selection alone when
        // nothing matches, so the choice kept by FillTemplates then stands.
        SendDlgItemMessageA(d, kTemplate, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()));
        return TRUE;
    }
    case kMetricsButton:
        RunMetricDialog(d);
        FillLists(d);
        return TRUE;
    case kNotes: ShowNotes(d); return TRUE;
    case kList:
        if (code == LBN_SELCHANGE) LoadMeasure(d);
        return TRUE;
    case kExpressions: case kOperands:
        if (code == CBN_SELCHANGE) ShowChosenType(d);
        return TRUE;
    case kByExpression:
        ShowDefinedBy(d);
        ShowChosenType(d);
        return TRUE;
    case kNotification:
        // Ticking Notification starts with e-mail as the choice. UpdateNotificationControls then
        // disables process instance until e-mail and alarm are both unticked.
        if (Checked(d, kNotification)) CheckDlgButton(d, kEmail, BST_CHECKED);
        UpdateNotificationControls(d);
        return TRUE;
    case kEmail: case kAlarm: case kInstance: UpdateNotificationControls(d); return TRUE;
    case kName:
        if (code == EN_CHANGE) LibraryHost().RequestUpdateListDialogButtons(d, 1, &State().addFlag, 1);
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK BusMeasureDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
    if (INT_PTR answer = 0; AnswerPaintOrColor(d, message, wParam, &answer)) return answer;
    switch (message) {
    case WM_INITDIALOG: return InitMeasureDialog(d);
    case kShowOptionalControls:
        State().laidOut = true;
        ShowDefinedBy(d);
        return TRUE;
    case WM_COMMAND: return MeasureCommand(d, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}

void RegisterMeasureTemplate() {
    // Condition and Location use the editable kDrop style because a new name may be typed there,
    // which ChoiceOf picks up. The other combo boxes use kDropList and accept existing entries
    // only.
    constexpr DWORD kCheck = BS_AUTOCHECKBOX, kPush = BS_PUSHBUTTON, kDrop = CBS_DROPDOWN | WS_VSCROLL | CBS_AUTOHSCROLL,
                    kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name"},
        {.id = kName, .kind = "Edit", .style = ES_AUTOHSCROLL},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Type"},
        {.id = kType, .kind = "ComboBox", .style = kDropList, .cy = 80},
        {.id = kByExpression, .kind = "Button", .caption = "Defined By Expression ", .style = kCheck},
        {.id = kExpressionsLabel, .kind = "Static", .caption = "Expression"},
        {.id = kExpressions, .kind = "ComboBox", .style = kDropList, .cy = 80},
        {.id = kOperandsLabel, .kind = "Static", .caption = "Operand"},
        {.id = kOperands, .kind = "ComboBox", .style = kDropList, .cy = 80},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Condition"},
        {.id = kCondition, .kind = "ComboBox", .style = kDrop, .cy = 80},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Location"},
        {.id = kLocation, .kind = "ComboBox", .style = kDrop, .cy = 80},
        {.id = kUseAsMetric, .kind = "Button", .caption = "Use As Metric", .style = kCheck},
        {.id = IDC_STATIC, .kind = "Button", .caption = "", .style = BS_GROUPBOX},
        {.id = kNotification, .kind = "Button", .caption = "Notification", .style = kCheck},
        {.id = kEmail, .kind = "Button", .caption = "E-mail", .style = kCheck},
        {.id = kAlarm, .kind = "Button", .caption = "Alarm", .style = kCheck},
        {.id = kInstance, .kind = "Button", .caption = "Process Instance", .style = kCheck},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Employee List Satisfying Criterion"},
        {.id = kCriterion, .kind = "ComboBox", .style = kDropList, .cy = 80},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Template"},
        {.id = kTemplate, .kind = "ComboBox", .style = kDropList, .cy = 80},
        {},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Business measures List"},
        {.id = kList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL, .cy = 56},
        {.id = kOk, .kind = "Button", .caption = "&OK", .style = kPush},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = kPush},
        {.id = kClear, .kind = "Button", .caption = "C&lear", .style = kPush},
        {.id = kAddUpdate, .kind = "Button", .caption = "&Add", .style = kPush},
        {.id = kDelete, .kind = "Button", .caption = "&Delete", .style = kPush},
        {.id = kExpressionsButton, .kind = "Button", .caption = "&Expressions", .style = kPush},
        {.id = kConditionsButton, .kind = "Button", .caption = "C&onditions", .style = kPush},
        {.id = kCriteriaButton, .kind = "Button", .caption = "&Criteria", .style = kPush},
        {.id = kLocationsButton, .kind = "Button", .caption = "&Locations", .style = kPush},
        {.id = kTemplatesButton, .kind = "Button", .caption = "&Templates", .style = kPush},
        {.id = kMetricsButton, .kind = "Button", .caption = "Data Fields\n &Metrics", .style = kPush},
        {.id = kNotes, .kind = "Button", .caption = "&Notes", .style = kPush},
    };
    DialogTemplate t;
    t.caption = "Business Measures";
    t.cx = 300;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(MetriskInstance(), kMeasureTemplate, t);
}

}  // namespace

// The template is registered before the call that looks it up by name. The call returns after the
// dialog has closed.
void RunMeasureDialog(HWND parent) {
    RegisterMeasureTemplate();
    DialogBoxParamA(MetriskInstance(), kMeasureTemplate, parent, BusMeasureDlgProc, 0);
}

}  // namespace measure_ui

void RunMeasureDialog(HWND parent) { return measure_ui::RunMeasureDialog(parent); }

}  // namespace measures
