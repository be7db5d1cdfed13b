// The sensors dialog (template "SENSOR", caption "Operands"): metrics of every type - time, cost
// and count sensors on a diagram shape, data fields picked in the host's data-field tree, and
// business measures. Only one sensors dialog is open at a time; its window is kept so that the host
// can close it. The dialog's height follows the parts the chosen type uses.
//
// The metrics of the current process are those of table 100 except data-field metrics whose path
// lies in another process (their links, kept per process, are not here); a name one of those uses
// is refused on Add as used in another process.
#include "libs/measures/expression_checker.h"
#include "libs/measures/equation_store.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_language.h"
#include "libs/measures/measure_tables.h"
#include "libs/measures/measures.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/choicepath/choice_path_blocks.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace measures {
namespace sensor_ui {
namespace {


constexpr char kSensorTemplate[] = "SENSOR";
constexpr int kName = 101, kType = 107, kReturnType = 108, kFieldLabel = 110, kField = 109, kTree = 9003, kMeasures = 112,
              kMeasuresButton = 302, kShapeTypeLabel = 113, kShapeType = 104, kShapeLabel = 114, kShape = 103,
              kAdd = 201, kUpdate = 202, kDelete = 203, kCapture = 204, kClear = 205, kTopFrame = 130, kShapeFrame = 131,
              kFieldFrame = 132, kTreeFrame = 133;
// Sent to the dialog when a field has been picked: wParam is the number of path levels, lParam the
// handle of the block that TakeField reads.
constexpr UINT kFieldChosen = 2261;
// 10 is the return type shown while no usable one is known; 255 is the byte AssembleRecord stores
// when a combo box has no selection. ValidateSensor refuses both as return type.
constexpr int32_t kInvalid = 10, kNone = 255;
// Byte sizes of one level in the blocks TakeField receives: 45 for a name, 12 for three 32-bit
// numbers.
constexpr size_t kNameEntry = 45, kTriple = 12;

// A choice of the Type box with the return type that is selected along with it.
struct SensorType {
    const char* name;
    int32_t preset;
};
// The index in this table is the metric type stored in the record, and the code tests the ranges 0
// to 2, 3 to 5 and 6 directly, so the order must not change. The last four have no preset of their
// own: their return type comes from the field or measure picked later.
constexpr SensorType kTypes[] = {{"TIME", 5}, {"COST", 8}, {"COUNT", 1}, {"FIELD", kInvalid}, {"ACTIVITY INPUT FIELD", kInvalid},
                                 {"ACTIVITY OUTPUT FIELD", kInvalid}, {"Business Measure", kInvalid}};

// Turns the codes of ValidateSensor into texts, including those it passes on from
// IsValidMeasureName. A code without a case gives an empty text.
const char* MessageText(int32_t code) {
    switch (code) {
    case 1: return "Type Name For Sensor";
    case 6: return "Name is duplicated in another process";
    case 7: return "Select Sensor Type";
    case 8: return "Invalid Sensor Return Type";
    case 9: return "Sensor Name is duplicated";
    case 10: return "No Sensor is selected";
    case 11: return "No Field is selected";
    case 13: return "Sensor Name cannot start with a digit";
    case 14: return "Invalid character in Sensor Name";
    case 15: return "Sensor Name cannot be a Reserved Word";
    default: return "";
    }
}

// What the dialog keeps between messages. There is one instance, so it outlives each dialog and
// InitSensors has to reset it.
struct SensorDialogState {
    bool laidOut = false;  // the platform has placed the controls: parts may be hidden
    HWND window = 0;
    // Not 0 while a dialog is open; InitSensors refuses a second one by this value, not by the
    // window.
    HWND owner = 0;
    // Key of the metric loaded from the Name box, which Update and Delete act on; 0 when none is
    // loaded.
    int32_t currentKey = 0;
    // The steps of the field path, outermost first, handed to StoreMetric together with the
    // record.
    std::vector<MetricLink> links;
};

SensorDialogState& State() {
    static SensorDialogState state;
    return state;
}

// Field metrics keep their links per process; one without links here belongs to another process.
bool OfThisProcess(const Record& m) {
    const uint8_t type = m[mr::metric_type.offset];
    // Only types 3 to 5 are field metrics, so the others need no look at the links.
    if (type < 3 || type > 5) return true;
    return !ReadMetricLinks(bytes::load_i32(m.data(), mr::key.offset)).empty();
}

// Each entry carries its metric's key as item data. LoadSensor finds the record by it, and
// ValidateSensor uses it to tell the metric's own name from another's.
void FillNames(HWND d) {
    SendDlgItemMessageA(d, kName, CB_RESETCONTENT, 0, 0);
    for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes))
        if (OfThisProcess(m)) AddComboEntry(d, kName, NameAt(m.data(), mr::name.offset).c_str(), bytes::load_i32(m.data(), mr::key.offset));
}

void FillMeasures(HWND d) {
    SendDlgItemMessageA(d, kMeasures, LB_RESETCONTENT, 0, 0);
    for (const Record& r : ReadAllRecords(me::table.number, me::key_index, me::size.bytes)) {
        const std::string name = NameAt(r.data(), me::name.offset);
        // Searching from -1 covers the whole list, and a negative result means the name is not
        // there yet. The search ignores case, so of several measures with the same name only the
        // first one read is listed.
        if (SendDlgItemMessageA(d, kMeasures, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) < 0)
            AddListEntry(d, kMeasures, name.c_str(), bytes::load_i32(r.data(), me::key.offset));
    }
}

// Ends the dialog 10 pixels below the frame.
void FitTo(HWND d, int frame) {
    // Works in screen coordinates and changes the height only. With the dialog's top at 100 and
    // the frame's bottom at 300 the new height is 300 + 10 - 100 = 210, which puts the lower edge
    // at 310.
    RECT dialog{}, box{};
    GetWindowRect(d, &dialog);
    GetWindowRect(GetDlgItem(d, frame), &box);
    if (dialog.bottom - box.bottom == 10) return;
    SetWindowPos(d, 0, 0, 0, dialog.right - dialog.left, box.bottom + 10 - dialog.top, SWP_NOMOVE | SWP_NOZORDER);
}

// The tree frame, which holds the tree and the business measures list, follows the field frame
// instead of lying inside it: the field part ends with the tree frame.
void FitToFieldPart(HWND d) {
    // A hidden window still has its rectangle, so this also works for business measures, where the
    // tree frame is hidden but its place is taken by the measures list.
    RECT field{}, tree{};
    GetWindowRect(GetDlgItem(d, kFieldFrame), &field);
    GetWindowRect(GetDlgItem(d, kTreeFrame), &tree);
    FitTo(d, tree.bottom > field.bottom ? kTreeFrame : kFieldFrame);
}

void ShowAll(HWND d, std::initializer_list<int> ids, bool shown) {
    for (int id : ids) ShowControl(d, id, shown);
}

// Changing a combo box from code sends no CBN_SELCHANGE, so FillShapes does not run by itself and
// the list that depends on the shape type has to be emptied here too.
void EmptyShapes(HWND d) {
    SendDlgItemMessageA(d, kShapeType, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(d, kShape, CB_RESETCONTENT, 0, 0);
}

// Shows the parts that belong to the type and then fits the height to the lowest one. Any type
// outside 0 to 6, such as the -1 from ClearSensor, leaves just the top part.
void LayOut(HWND d, int32_t type) {
    // Until kShowOptionalControls arrives nothing may be hidden, so the call made through
    // ClearSensor during WM_INITDIALOG ends here.
    if (!State().laidOut) return;
    const std::initializer_list<int> shapePart = {kShapeFrame, kShapeTypeLabel, kShapeType, kShapeLabel, kShape};
    const std::initializer_list<int> measurePart = {kMeasures, kMeasuresButton};
    if (type >= 0 && type <= 2) {
        ShowAll(d, shapePart, true);
        ShowAll(d, {kFieldFrame, kField, kFieldLabel, kTreeFrame, kTree}, false);
        ShowAll(d, measurePart, false);
        // Removes the path or measure name left from an earlier type. The branches for types 3 to
        // 6 keep the text, because LoadSensor fills it in before it calls LayOut.
        SetDlgItemTextA(d, kField, "");
        FitTo(d, kShapeFrame);
    } else if (type >= 3 && type <= 5) {
        ShowAll(d, {kFieldFrame, kTreeFrame, kFieldLabel, kField, kTree}, true);
        ShowAll(d, measurePart, false);
        if (type == 3) {
            ShowAll(d, shapePart, false);
            EmptyShapes(d);
        }
        FitToFieldPart(d);
    } else if (type == 6) {
        ShowAll(d, measurePart, true);
        ShowAll(d, {kFieldFrame, kFieldLabel, kField}, true);
        ShowAll(d, {kTreeFrame, kTree}, false);
        ShowAll(d, shapePart, false);
        EmptyShapes(d);
        FitToFieldPart(d);
    } else {
        ShowAll(d, {kFieldFrame, kFieldLabel, kField, kTreeFrame, kTree}, false);
        ShowAll(d, measurePart, false);
        ShowAll(d, shapePart, false);
        EmptyShapes(d);
        SetDlgItemTextA(d, kField, "");
        FitTo(d, kTopFrame);
    }
}

// Add and Update occupy the same place in the template, so exactly one of them is shown. Delete
// goes with Update, since both need a loaded metric.
void ShowUpdate(HWND d, bool update) {
    ShowControl(d, kUpdate, update);
    ShowControl(d, kAdd, !update);
    EnableControl(d, kUpdate, update);
    EnableControl(d, kAdd, !update);
    EnableControl(d, kDelete, update);
}

// Brings the dialog back to the state for a new metric. InitSensors starts with it and Store ends
// with it after a success, so that the stored metric's key and links do not carry over to the next
// entry.
void ClearSensor(HWND d) {
    for (int id : {kName, kShape, kShapeType, kType, kReturnType}) SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(d, kName, "");
    SendDlgItemMessageA(d, kShape, CB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(d, kField, "");
    State().links.clear();
    State().currentKey = 0;
    SetFocus(GetDlgItem(d, kName));
    LayOut(d, -1);
    ShowUpdate(d, false);
}

// Lists the current process's activities of the selected kind as name and number, so "Ship" with
// number "20" becomes "Ship_20". It reads the kind from the shape type box, which must therefore
// be selected first.
void FillShapes(HWND d) {
    const int32_t kind = ComboData(d, kShapeType);
    SendDlgItemMessageA(d, kShape, CB_RESETCONTENT, 0, 0);
    AddComboEntry(d, kShape, "", 0);
    // The blank shape type has the value 0 and no selection is negative; in both cases only the
    // blank shape remains.
    if (kind <= 0) return;
    std::vector<Record> store;
    std::vector<std::pair<std::string, int32_t>> shapes;
    for (const ProcessActivity& a : ProcessActivities(store))
        if (a.kind == kind) shapes.emplace_back(a.name + "_" + a.number, a.key);
    // Pairs sort by text and then by key, so when two activities have the same text the one with
    // the lower key is listed and the other is skipped.
    std::sort(shapes.begin(), shapes.end());
    for (const auto& [text, key] : shapes)
        if (SendDlgItemMessageA(d, kShape, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) < 0)
            AddComboEntry(d, kShape, text.c_str(), key);
}

// Shows the stored metric whose name was selected and switches to Update. If its record no longer
// exists, the dialog is left as it was.
void LoadSensor(HWND d) {
    SensorDialogState& s = State();
    const int32_t key = ComboData(d, kName);
    const auto found = ReadRecordsWithKey(mr::table.number, mr::key_index, key);
    if (found.empty()) return;
    const Record& m = found[0];
    s.currentKey = key;
    // The order matters: FillShapes reads the shape type and empties the shape list, so the shape
    // can be selected only afterwards.
    SelectComboData(d, kShapeType, bytes::load_i32(m.data(), mr::shape_type.offset));
    FillShapes(d);
    SelectComboData(d, kShape, bytes::load_i32(m.data(), mr::shape.offset));
    const int32_t type = m[mr::metric_type.offset];
    int32_t returnType = m[mr::data_type.offset];
    if (type >= 3 && type <= 5) {
        s.links = ReadMetricLinks(key);
        std::string path;
        // When the links give no valid path, the stored return type is replaced by 10, which
        // ValidateSensor refuses with code 8 until a field is picked again.
        if (PathOfLinks(s.links, &path) == -1) returnType = kInvalid;
        SetDlgItemTextA(d, kField, path.c_str());
    }
    SelectComboData(d, kType, type);
    SelectComboData(d, kReturnType, returnType);
    if (type == 6) {
        char name[40] = {};
        ReadMeasureTypeAndName(bytes::load_i32(m.data(), mr::measure.offset), name);
        SetDlgItemTextA(d, kField, name);
        SelectListData(d, kMeasures, bytes::load_i32(m.data(), mr::measure.offset));
    }
    // Comes after the fields are filled because it also clears what the type does not use, for
    // example the shapes of a type 3 metric.
    LayOut(d, type);
    ShowUpdate(d, true);
}

// Builds the 128-byte record from the controls without judging it; missing choices become 255 for
// the types and 0 for the measure. With no type selected, -1 is stored as 255 and ValidateSensor
// answers 7.
std::vector<uint8_t> AssembleRecord(HWND d, int32_t key) {
    std::vector<uint8_t> r(128, 0);
    bytes::store_i32(r.data(), mr::key.offset, key);
    // The name is cut to 34 characters to fit its 36-byte field. ValidateSensor reads it back from
    // the record, so it checks the shortened name, not the typed one.
    const std::string name = BlankTrimmed(ItemText(d, kName)).substr(0, 34);
    bytes::store_padded(r.data(), mr::name.offset, 36, name);
    r[mr::position.offset] = 255;
    const int32_t type = ComboData(d, kType), returnType = ComboData(d, kReturnType);
    r[mr::metric_type.offset] = static_cast<uint8_t>(type < 0 ? kNone : type);
    r[mr::data_type.offset] = static_cast<uint8_t>(returnType < 0 ? kNone : returnType);
    const int32_t measure = ListData(d, kMeasures);
    bytes::store_i32(r.data(), mr::measure.offset, measure < 0 ? 0 : measure);
    return r;
}

// Returns 0 or the code of the first rule broken, in the order of the checks. It relies on the
// Name box listing the metrics of this process, as FillNames leaves it.
int32_t ValidateSensor(HWND d, const std::vector<uint8_t>& r, bool update) {
    const std::string name = NameAt(r.data(), mr::name.offset);
    if (name.empty()) return 1;
    if (const int32_t code = IsValidMeasureName(name.c_str()); code != 0) return code;
    const int32_t key = bytes::load_i32(r.data(), mr::key.offset);
    if (update && key == 0) return 10;
    int occurrences = 0;
    bool otherKey = false;
    for (LRESULT i = 0, n = SendDlgItemMessageA(d, kName, CB_GETCOUNT, 0, 0); i < n; ++i) {
        // CB_GETLBTEXT copies without a length limit, so this buffer must stay longer than any
        // listed name; names are stored in 36 bytes.
        char text[64] = {};
        SendDlgItemMessageA(d, kName, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        if (name != text) continue;
        ++occurrences;
        otherKey = otherKey || SendDlgItemMessageA(d, kName, CB_GETITEMDATA, i, 0) != key;
    }
    // An update may meet its own name once. With key 7 named "Cost", updating 7 under that name
    // passes, giving key 9 the name "Cost" finds another key and fails, and adding a second "Cost"
    // fails at the first match.
    if ((!update && occurrences > 0) || (update && (otherKey || occurrences > 1))) return 9;
    if (!update) {
        // Names of this process were already refused above with 9, so a match in the whole table
        // can only belong to a field metric of another process.
        for (const Record& m : ReadAllRecords(mr::table.number, mr::name_index, mr::size.bytes))
            if (NameAt(m.data(), mr::name.offset) == name) return 6;
    }
    if (r[mr::metric_type.offset] == kNone) return 7;
    if (r[mr::data_type.offset] == kNone || r[mr::data_type.offset] == kInvalid) return 8;
    const uint8_t type = r[mr::metric_type.offset];
    if (type >= 3 && type <= 5 && State().links.empty()) return 11;
    return 0;
}

// Carries out Add, Update and Delete. Any failure returns early and leaves the entries in place,
// so the user can correct them and try again.
void Store(HWND d, int32_t operation) {
    SensorDialogState& s = State();
    // An added metric goes to StoreMetric with key 0; the other operations name the loaded one.
    int32_t key = operation == kStoreAdd ? 0 : s.currentKey;
    std::vector<uint8_t> r = AssembleRecord(d, key);
    // Deleting needs only the key, so the entries may be incomplete. The Delete button is enabled
    // just by ShowUpdate with true, which LoadSensor calls after setting currentKey.
    if (operation != kStoreDelete) {
        if (const int32_t code = ValidateSensor(d, r, operation == kStoreUpdate); code != 0) {
            ShowMeasureError(d, MessageText(code), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    const int32_t status = StoreMetric(operation, r.data(), s.links);
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(d, 0, status);
        return;
    }
    LibraryHost().RequestSetDialogChanged();
    FillNames(d);
    ClearSensor(d);
}

// Takes over a picked field path: stores one link per level, shows the path, proposes a name and
// derives the return type from the last level.
void TakeField(HWND d, WPARAM levels, LPARAM block) {
    SensorDialogState& s = State();
    const ChoicePathBlocks chosen = ChoicePathBlocks::Received(static_cast<HGLOBAL>(static_cast<uint32_t>(block)), static_cast<int32_t>(levels));
    HGLOBAL triples = chosen.records(), names = chosen.names();
    const auto* t = static_cast<const uint8_t*>(GlobalLock(triples));
    const auto* n = static_cast<const uint8_t*>(GlobalLock(names));
    const size_t count = static_cast<size_t>(levels);
    // Both blocks must be large enough for the number of levels given in the message before they
    // are read. Three levels need 3 * 12 = 36 bytes of numbers and 3 * 45 = 135 bytes of names.
    if (t != nullptr && n != nullptr && GlobalSize(triples) >= count * kTriple && GlobalSize(names) >= count * kNameEntry) {
        std::string path;
        s.links.clear();
        int32_t lastField = 0;
        for (size_t i = 0; i < count; ++i) {
            // The level names are joined with dots: "Order", "Item" and "Price" become
            // "Order.Item.Price".
            path += (i ? "." : "") + NameAt(n + i * kNameEntry - 0, 0);
            MetricLink l{};
            bytes::store_i32(l.data(), ml::step.offset, static_cast<int32_t>(i));
            // Each triple holds the data field, the array size and the member, at offsets 0, 4 and
            // 8. After the loop lastField is the innermost field, whose type the metric takes.
            lastField = bytes::load_i32(t, i * kTriple);
            bytes::store_i32(l.data(), ml::data_field.offset, lastField);
            bytes::store_i32(l.data(), ml::array_size.offset, bytes::load_i32(t, i * kTriple + 4));
            bytes::store_i32(l.data(), ml::member.offset, bytes::load_i32(t, i * kTriple + 8));
            s.links.push_back(l);
        }
        SetDlgItemTextA(d, kField, path.c_str());
        // A name is proposed only if the user has not entered one. For type 4 the path "Order.Unit
        // Price" gives "Order_Unit_Price_IP"; the endings keep input and output metrics on the
        // same field apart.
        if (BlankTrimmed(ItemText(d, kName)).empty()) {
            std::string name = path;
            std::replace(name.begin(), name.end(), ' ', '_');
            std::replace(name.begin(), name.end(), '.', '_');
            const int32_t type = ComboData(d, kType);
            if (type == 4) name += "_IP";
            if (type == 5) name += "_OP";
            SetDlgItemTextA(d, kName, name.c_str());
        }
        const auto field = ReadRecordsWithKey(58, 0, lastField);
        // If the field's record is missing, the return type becomes 10 and the metric cannot be
        // added.
        SelectComboData(d, kReturnType, field.empty() ? kInvalid : DataTypeOfField(field[0][40]));
    }
    ShowUpdate(d, false);
}

// The counterpart of TakeField for business measures: the return type comes from the measure, and
// a blank name is filled from its name, "Order Total" becoming "Order_Total".
void TakeMeasure(HWND d) {
    const int32_t key = ListData(d, kMeasures);
    if (key < 0) return;
    char name[40] = {};
    const int32_t type = ReadMeasureTypeAndName(key, name);
    SetDlgItemTextA(d, kField, name);
    SelectComboData(d, kReturnType, type);
    if (BlankTrimmed(ItemText(d, kName)).empty()) {
        std::string proposed = name;
        std::replace(proposed.begin(), proposed.end(), ' ', '_');
        SetDlgItemTextA(d, kName, proposed.c_str());
    }
    ShowUpdate(d, false);
}

// Clears the owner, so that the next InitSensors accepts a new dialog, and the window, so that
// OpenSensorsDialog reports none.
void EndSensors(HWND d) {
    State().links.clear();
    State().owner = 0;
    State().window = 0;
    EndDialog(d, IDOK);
}

INT_PTR InitSensors(HWND d, HWND owner) {
    SensorDialogState& s = State();
    // A dialog is already open, so this one ends at once and the state of the first is not reset.
    if (s.owner != 0) {
        EndDialog(d, 0);
        return TRUE;
    }
    // Also sets laidOut back to false, which holds LayOut off until the message posted at the end
    // arrives.
    s = SensorDialogState{};
    for (int32_t t = 0; t < static_cast<int32_t>(std::size(kTypes)); ++t) AddComboEntry(d, kType, kTypes[t].name, t);
    for (int32_t t = 0; t < kTypeCount; ++t) AddComboEntry(d, kReturnType, DataTypeName(t), t);
    AddComboEntry(d, kShapeType, "", 0);
    AddComboEntry(d, kShapeType, "Task", 1);
    if (SendMessageA(LibraryHost().hostWindow(), 1928, 0, 0) == 3) AddComboEntry(d, kShapeType, "Process", 4);
    // The user cannot choose the return type; it is set from the type's preset, the picked field,
    // the measure or the loaded record.
    EnableControl(d, kReturnType, false);
    EnableControl(d, kCapture, false);
    FillNames(d);
    FillMeasures(d);
    ClearSensor(d);
    s.owner = owner ? owner : GetParent(d);
    s.window = d;
    // Posted, not sent, so that it is handled after WM_INITDIALOG has returned.
    PostMessageA(d, kShowOptionalControls, 0, 0);
    return TRUE;
}

INT_PTR SensorCommand(HWND d, int id, int code) {
    switch (id) {
    case kAdd: Store(d, kStoreAdd); return TRUE;
    case kUpdate: {
        const std::string name = BlankTrimmed(ItemText(d, kName));
        int32_t operation = kStoreUpdate;
        // A typed name that is not in the list may mean a new name for the loaded metric or a new
        // metric, so the user decides: Yes keeps the key and renames, No stores with key 0. The
        // search ignores case, so a change of case alone does not ask.
        if (SendDlgItemMessageA(d, kName, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) < 0) {
            const int answer = MessageBoxA(d, "Press Yes to Update, No to Add, Cancel to abort", "Question", MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) return TRUE;
            if (answer == IDNO) operation = kStoreAdd;
        }
        Store(d, operation);
        return TRUE;
    }
    case kDelete: Store(d, kStoreDelete); return TRUE;
    case kClear: ClearSensor(d); return TRUE;
    case kMeasuresButton: {
        // Must be read before FillMeasures, which empties the list and with it the selection.
        // TakeMeasure then fetches name and type again, as the measure dialog may have changed
        // them.
        const int32_t remembered = ComboData(d, kType) == 6 ? ListData(d, kMeasures) : -1;
        RunMeasureDialog(State().owner);
        FillMeasures(d);
        if (remembered >= 0) {
            SelectListData(d, kMeasures, remembered);
            TakeMeasure(d);
        }
        return TRUE;
    }
    // The Close button has the id IDCANCEL, which Escape sends too. Entries not yet stored are
    // dropped.
    case IDOK: case IDCANCEL: EndSensors(d); return TRUE;
    case kName:
        if (code == CBN_SELCHANGE) LoadSensor(d);
        // While Update is enabled a loaded metric is being edited, so typing must not switch to
        // Add; otherwise it could not be renamed.
        if (code == CBN_EDITCHANGE && !IsWindowEnabled(GetDlgItem(d, kUpdate))) ShowUpdate(d, false);
        return TRUE;
    case kType:
        if (code == CBN_SELCHANGE) {
            // Set before the new type is read, so that the old return type does not remain if
            // there is no preset. TIME then selects 5, while FIELD stays at 10 until a field is
            // picked.
            SelectComboData(d, kReturnType, kInvalid);
            const int32_t type = ComboData(d, kType);
            LayOut(d, type);
            // Links picked for the previous type are dropped, so types 3 to 5 are refused with
            // code 11 until a field is picked again.
            State().links.clear();
            if (type >= 0) SelectComboData(d, kReturnType, kTypes[type].preset);
        }
        return TRUE;
    case kShapeType:
        if (code == CBN_SELCHANGE) FillShapes(d);
        return TRUE;
    case kMeasures:
        if (code == LBN_SELCHANGE) TakeMeasure(d);
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK SensorDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return InitSensors(d, static_cast<HWND>(lParam));
    case kFieldChosen: TakeField(d, wParam, lParam); return TRUE;
    case kShowOptionalControls:
        // Must be set before the call to LayOut, which otherwise returns without doing anything.
        State().laidOut = true;
        LayOut(d, ComboData(d, kType));
        return TRUE;
    case WM_COMMAND: return SensorCommand(d, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
        // A dialog ended without Close (its owner destroyed) must not block the next opening.
        State().links.clear();
        // A second dialog refused by InitSensors is destroyed as well and must not clear the
        // window and owner of the one still open. After EndSensors the window is already 0 and
        // nothing is left to do.
        if (State().window == d) {
            State().window = 0;
            State().owner = 0;
        }
        return FALSE;
    default: return FALSE;
    }
}

void RegisterSensorTemplate() {
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL;
    // Static because the template keeps a pointer to the items, which must stay valid after this
    // function returns.
    static const DialogItem kItems[] = {
        {.id = kTopFrame, .kind = "Button", .caption = "", .style = BS_GROUPBOX},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name"},
        {.id = kName, .kind = "ComboBox", .style = CBS_DROPDOWN | WS_VSCROLL, .cy = 80},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Type"},
        {.id = kType, .kind = "ComboBox", .style = kList, .cy = 80},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Return Type"},
        {.id = kReturnType, .kind = "ComboBox", .style = kList, .cy = 80},
        {.id = kFieldFrame, .kind = "Button", .caption = "", .style = BS_GROUPBOX},
        {.id = kFieldLabel, .kind = "Static", .caption = "Field"},
        {.id = kField, .kind = "Edit", .style = ES_READONLY | ES_AUTOHSCROLL},
        {.id = kTreeFrame, .kind = "Button", .caption = "", .style = BS_GROUPBOX},
        {.id = kTree, .kind = "ExpressionTree", .style = WS_BORDER, .cx = 200, .cy = 70},
        {.id = kMeasures, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL, .cx = 200, .cy = 40},
        {.id = kShapeFrame, .kind = "Button", .caption = "", .style = BS_GROUPBOX},
        {.id = kShapeTypeLabel, .kind = "Static", .caption = "Sensor Shape Type:"},
        {.id = kShapeType, .kind = "ComboBox", .style = kList, .cy = 60},
        {.id = kShapeLabel, .kind = "Static", .caption = "Sensor Shape:"},
        {.id = kShape, .kind = "ComboBox", .style = kList, .cy = 80},
        {},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Close", .style = BS_PUSHBUTTON, .x = 236, .y = 7, .cx = 50, .cy = 14},
        {.id = kClear, .kind = "Button", .caption = "Cl&ear", .style = BS_PUSHBUTTON, .x = 290, .y = 7, .cx = 50, .cy = 14},
        {.id = kAdd, .kind = "Button", .caption = "&Add", .style = BS_PUSHBUTTON, .x = 236, .y = 24, .cx = 50, .cy = 14},
        {.id = kUpdate, .kind = "Button", .caption = "&Update", .style = BS_PUSHBUTTON, .x = 236, .y = 24, .cx = 50, .cy = 14, .hidden = true},
        {.id = kDelete, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 290, .y = 24, .cx = 50, .cy = 14},
        {.id = kCapture, .kind = "Button", .caption = "Ca&pture", .style = BS_PUSHBUTTON | WS_DISABLED, .x = 236, .y = 41, .cx = 50, .cy = 14},
        {.id = kMeasuresButton, .kind = "Button", .caption = "&Bus.Measures", .style = BS_PUSHBUTTON, .x = 290, .y = 41, .cx = 50, .cy = 14},
    };
    DialogTemplate t;
    t.caption = "Operands";
    t.cx = 230;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(MetriskInstance(), kSensorTemplate, t);
}

}  // namespace

// Returns when the dialog has ended. The parent is also passed as the parameter of WM_INITDIALOG,
// where InitSensors keeps it as the owner for the measure dialog.
void RunSensorDialog(HWND parent) {
    RegisterSensorTemplate();
    SendMessageA(LibraryHost().hostWindow(), 1936, 0, static_cast<LPARAM>(MetriskInstance()));
    DialogBoxParamA(MetriskInstance(), kSensorTemplate, parent, SensorDlgProc, static_cast<LPARAM>(parent));
}

// Gives 0 when no dialog is open, because EndSensors and WM_DESTROY reset the window.
HWND OpenSensorsDialog() { return State().window; }

}  // namespace sensor_ui

// The qualifier is needed: without it the function would call itself.
void RunSensorDialog(HWND parent) { sensor_ui::RunSensorDialog(parent); }
HWND OpenSensorsDialog() { return sensor_ui::OpenSensorsDialog(); }

}  // namespace measures
