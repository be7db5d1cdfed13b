// The Find/Replace dialog ("REPLACE", modeless, one at a time): finds the objects of the current
// diagram by type and attribute values, steps through them (each hit selected and scrolled into
// view) and writes replacement values into the current hit or into all of them through the
// repository's value writers. It follows the active process window: ResetFindReplaceDialog
// refills it for the diagram that became current.
//
// State: closed (no dialog, no hook, no hits) <-> open (OpenFindReplaceDialog; Close, Esc or
// Alt+C destroy it). While open, every change of a criterion sets the position to -1 and runs the
// search again, so the hit count shown is always that of the current criteria and diagram.
#include "app/diagram/object_dialogs.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_drawing.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/typed_value_operations.h"
#include "app/base/typed_value_text.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/diagram_window.h"
#include "app/documents/process_slots.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace de = diagram_element;
namespace er = records::element_record;

namespace {

constexpr const char* kReplaceTemplateName = "REPLACE";
constexpr const char* kNotReplacedText = "This object can't be replaced due to some validations errors";
constexpr const char* kSomeNotReplacedText = "Some of these objects can't be replaced due to some validations errors";
constexpr UINT kAttributesFlagQuery = 1124;
// A value writer returns this status when the record to change is not there. ReplaceCurrentObject
// then stops without the warning box.
constexpr int32_t kRecordMissing = 70;
// Only this many characters of an amount edit are read for the search; whatever the user types
// after them does not take part.
constexpr int32_t kCriterionAmountChars = 9;

// The values are the ids in the dialog template and also the tab order: NextTabControl moves by
// adding or subtracting 1 from 401 to 446. Renumbering a control changes where Tab goes.
enum ReplaceControl {
    kHitCountEdit = 81,
    kElapsedCurrentLabel = 82,
    kWorkingCurrentLabel = 83,
    kElapsedCurrentEdit = 84,
    kWorkingCurrentEdit = 85,
    kElapsedCurrentUnit = 86,
    kWorkingCurrentUnit = 87,
    kHiddenNameEdit = 80,
    kUpperFrame = 130,
    kAttributeFrame = 131,
    kMarkerProcess = 300,
    kMarkerExternalProcess = 301,
    kMarkerNameOnly = 302,
    kMarkerChoice = 303,
    kColumnLine = 304,
    kTypeCombo = 401,
    kAttributesButton = 402,
    kReplaceButton = 403,
    kFindNextButton = 404,
    kReplaceAllButton = 405,
    kCloseButton = 406,
    kNameCheck = 407,
    kNameCombo = 408,
    kElapsedCheck = 409,
    kElapsedFrom = 410,
    kElapsedFromUnit = 411,
    kElapsedTo = 412,
    kElapsedToUnit = 413,
    kElapsedNew = 414,
    kElapsedNewUnit = 415,
    kWorkingCheck = 416,
    kWorkingFrom = 417,
    kWorkingFromUnit = 418,
    kWorkingTo = 419,
    kWorkingToUnit = 420,
    kWorkingNew = 421,
    kWorkingNewUnit = 422,
    kFirstRowCheck = 423,  // row r: check 423 + 3r, find combo 424 + 3r, replacement combo 425 + 3r
    kLastRowControl = 446,
    kElapsedLabel = 501,
    kWorkingLabel = 502,
    kFirstRowLabel = 503,
    kElapsedFromLabel = 602,
    kElapsedToLabel = 603,
    kWorkingFromLabel = 604,
    kWorkingToLabel = 605,
    kElapsedArrow = 606,
    kWorkingArrow = 607,
};

constexpr int32_t kAttributeRows = 8;
// Each attribute row takes three consecutive ids. Row 0 has 423, 424 and 425; row 7 has 444, 445
// and 446, which is kLastRowControl.
int ReplaceRowCheck(int r) { return kFirstRowCheck + 3 * r; }
int ReplaceRowFind(int r) { return kFirstRowCheck + 1 + 3 * r; }
int ReplaceRowNew(int r) { return kFirstRowCheck + 2 + 3 * r; }

namespace rk {  // the object types, as element kinds
constexpr int32_t None = 0, Task = 1, ExternalProcess = 3, Process = 4, ExternalEntity = 5, Phi = 6, Connector = 7,
                  Decision = 8, GoTo = 10, Stop = 11, Choice = 12;
}

// The kind becomes the item data of the type combo, and the code reads the type from there, never
// from the position in the list. Entries may therefore be left out for a diagram without shifting
// the others.
struct ReplaceTypeEntry {
    const char* text;
    int32_t kind;
    bool standardOnly;
};
constexpr ReplaceTypeEntry kReplaceTypes[] = {
    {"", rk::None, false},           {"Task", rk::Task, false},           {"External Process", rk::ExternalProcess, false},
    {"External Entity", rk::ExternalEntity, false}, {"Phi", rk::Phi, false}, {"Connector", rk::Connector, false},
    {"Process", rk::Process, true},  {"Decision", rk::Decision, true},     {"Choice", rk::Choice, true},
    {"Go To", rk::GoTo, true},       {"Stop", rk::Stop, true},
};

// These types keep their values in the element table and share one search and one replace path.
// Phi, Connector and Stop are handled separately.
bool IsElementType(int32_t k) {
    return k == rk::Task || k == rk::ExternalProcess || k == rk::Process || k == rk::ExternalEntity ||
           k == rk::Decision || k == rk::GoTo || k == rk::Choice;
}

// The hits are element ids, not array indexes, because compaction moves elements while ids stay. A
// position of -1 means that no hit has been shown yet. The full rectangle is the window as created
// and gives the width for every type and the height for Task.
struct FindReplaceState {
    HWND dialog = 0;
    HHOOK hook = 0;
    std::vector<int32_t> hits;
    int32_t position = -1;
    // Set while the code itself writes to the controls. OnReplaceCommand ignores notifications
    // during that time; without it, each text written would count as a changed criterion and start
    // a search.
    bool filling = false;
    bool attributesShown = true;
    bool shift = false;
    RECT full{};
};

FindReplaceState& FindReplace() {
    static FindReplaceState state;
    return state;
}

const win32::ResetRegistration kResetFindReplace([] { FindReplace() = FindReplaceState{}; });

// Installing a set of services hands back the previous one, so the current set is read by
// installing an empty one and putting the old one straight back. Nothing may call a service
// between the two lines.
ObjectDialogServices ReplaceServices() {
    const ObjectDialogServices current = SetObjectDialogServices({});
    SetObjectDialogServices(current);
    return current;
}

// ---- The template ----

void RegisterReplaceTemplate() {
    std::vector<DialogItem> items;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL;
    // Labels sit two units lower than the row so that their text lines up with the text in the
    // edits and combos beside them.
    auto label = [&](int id, const char* text, int x, int y, int cx) {
        items.push_back({.id = id, .kind = "Static", .caption = text, .x = x, .y = y + 2, .cx = cx, .cy = 8});
    };
    auto edit = [&](int id, int x, int y, int cx, DWORD style = ES_AUTOHSCROLL) {
        items.push_back({.id = id, .kind = "Edit", .style = style, .x = x, .y = y, .cx = cx, .cy = 12});
    };
    // For a combo the height of 100 covers the dropped list as well, not just the closed field.
    auto combo = [&](int id, int x, int y, int cx, DWORD style = CBS_DROPDOWNLIST | WS_VSCROLL) {
        items.push_back({.id = id, .kind = "ComboBox", .style = style, .x = x, .y = y, .cx = cx, .cy = 100});
    };
    auto check = [&](int id, int x, int y, const char* text = "", int cx = 10) {
        items.push_back({.id = id, .kind = "Button", .caption = text, .style = BS_AUTOCHECKBOX, .x = x, .y = y + 1, .cx = cx, .cy = 10});
    };
    label(-1, "Type Of Object", 7, 7, 60);
    combo(kTypeCombo, 70, 7, 110);
    label(-1, "Number Of Objects", 190, 7, 70);
    edit(kHitCountEdit, 262, 7, 46, ES_READONLY);
    const char* buttons[] = {"&Show Attrib.", "&Replace", "&Find Next", "Replace &All", "&Close"};
    // The ids run from 402 to 406 in the order of the captions, so both must change together. The
    // fifth button starts at 7 + 61 * 4 = 251 and ends at 308, level with the right edge of the
    // frames.
    for (int b = 0; b < 5; ++b)
        items.push_back({.id = kAttributesButton + b, .kind = "Button", .caption = buttons[b], .style = BS_PUSHBUTTON,
                         .x = 7 + 61 * b, .y = 24, .cx = 57, .cy = 14});
    items.push_back({.id = kUpperFrame, .kind = "Static", .style = SS_SUNKEN, .x = 7, .y = 42, .cx = 301, .cy = 120});
    label(-1, "Find What", 110, 45, 60);
    label(-1, "Replace With", 240, 45, 60);
    check(kNameCheck, 12, 57, "Object Name:", 64);
    combo(kNameCombo, 80, 57, 140, list | WS_HSCROLL);
    items.push_back({.id = kHiddenNameEdit, .kind = "Edit", .x = 226, .y = 57, .cx = 40, .cy = 12, .hidden = true});
    struct DurationRow {
        int checkId, labelId, currentLabel, currentEdit, currentUnit, fromLabel, from, fromUnit, toLabel, to, toUnit,
            arrow, newEdit, newUnit, y;
        const char* text;
    };
    const DurationRow rows[] = {
        {kElapsedCheck, kElapsedLabel, kElapsedCurrentLabel, kElapsedCurrentEdit, kElapsedCurrentUnit, kElapsedFromLabel,
         kElapsedFrom, kElapsedFromUnit, kElapsedToLabel, kElapsedTo, kElapsedToUnit, kElapsedArrow, kElapsedNew,
         kElapsedNewUnit, 74, "Elapsed Duration:"},
        {kWorkingCheck, kWorkingLabel, kWorkingCurrentLabel, kWorkingCurrentEdit, kWorkingCurrentUnit, kWorkingFromLabel,
         kWorkingFrom, kWorkingFromUnit, kWorkingToLabel, kWorkingTo, kWorkingToUnit, kWorkingArrow, kWorkingNew,
         kWorkingNewUnit, 118, "Working Duration:"},
    };
    // Each duration takes three lines: the current value, then From with the replacement beside
    // it, then To. The elapsed block starts at 74 and so has its To line at 102.
    for (const DurationRow& d : rows) {
        check(d.checkId, 12, d.y);
        label(d.labelId, d.text, 24, d.y, 56);
        label(d.currentLabel, "Current", 80, d.y, 28);
        edit(d.currentEdit, 110, d.y, 46, ES_READONLY);
        combo(d.currentUnit, 158, d.y, 50);
        label(d.fromLabel, "From", 80, d.y + 14, 28);
        edit(d.from, 110, d.y + 14, 46);
        combo(d.fromUnit, 158, d.y + 14, 50);
        label(d.toLabel, "To", 80, d.y + 28, 28);
        edit(d.to, 110, d.y + 28, 46);
        combo(d.toUnit, 158, d.y + 28, 50);
        label(d.arrow, "-------->", 212, d.y + 14, 26);
        edit(d.newEdit, 240, d.y + 14, 26);
        combo(d.newUnit, 268, d.y + 14, 40);
    }
    // The hidden markers are never seen; their bottom edges tell SizeReplaceForType where the
    // dialog may end. This one ends at 70, just below the name row that ends at 69. The one for
    // Choice ends at 114, where the elapsed To line ends.
    items.push_back({.id = kMarkerNameOnly, .kind = "Static", .x = 7, .y = 66, .cx = 4, .cy = 4, .hidden = true});
    items.push_back({.id = kMarkerChoice, .kind = "Static", .x = 7, .y = 110, .cx = 4, .cy = 4, .hidden = true});
    items.push_back({.id = kAttributeFrame, .kind = "Static", .style = SS_SUNKEN, .x = 7, .y = 166, .cx = 301, .cy = 124});
    static const char* const kRowLabels[] = {"Organization Unit:", "Function:", "Resource:", "Value Added:",
                                             "Quality Control:", "Workflow:", "Class. 4:", "Class. 5:"};
    // Rows are 14 units apart, from 172 for row 0 to 270 for row 7. The markers added after this
    // loop depend on that: row 0 ends at 184 and its marker at 186, row 2 ends at 212 and its
    // marker at 214.
    for (int r = 0; r < kAttributeRows; ++r) {
        const int y = 172 + 14 * r;
        check(ReplaceRowCheck(r), 12, y);
        label(kFirstRowLabel + r, kRowLabels[r], 24, y, 56);
        combo(ReplaceRowFind(r), 80, y, 140, list | WS_HSCROLL);
        combo(ReplaceRowNew(r), 226, y, 82, list | WS_HSCROLL);
    }
    items.push_back({.id = kMarkerExternalProcess, .kind = "Static", .x = 7, .y = 182, .cx = 4, .cy = 4, .hidden = true});
    items.push_back({.id = kMarkerProcess, .kind = "Static", .x = 7, .y = 210, .cx = 4, .cy = 4, .hidden = true});
    items.push_back({.id = kColumnLine, .kind = "Static", .style = SS_ETCHEDVERT, .x = 222, .y = 166, .cx = 1, .cy = 124});
    DialogTemplate dialog;
    dialog.caption = "Find/Replace";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    dialog.cx = 315;
    dialog.cy = 298;
    // The pointer is taken after the last push_back, since adding an item can move the vector's
    // storage.
    dialog.items = items.data();
    dialog.count = items.size();
    RegisterDialogTemplate(GetModuleHandle(nullptr), kReplaceTemplateName, dialog);
}

// ---- Reading the controls ----

struct CriterionDuration {
    float amount = -1.0f;
    uint8_t unit = 255;
    bool given = false;
};

// In both key arrays -1 means that nothing is selected, or for a search key that its box is not
// ticked. A key of 0 comes from the blank entry at the top of a list and is a real value to search
// for or to write.
struct FindReplaceCriteria {
    int32_t type = -1;
    std::string name;
    CriterionDuration elapsedFrom, elapsedTo, elapsedNew, workingFrom, workingTo, workingNew;
    int32_t findKey[kAttributeRows];
    int32_t replaceKey[kAttributeRows];
};

int32_t ReplaceItemData(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // Without a selection the message returns a negative index, and the result is -1. The blank
    // entry of a unit list carries -1 as its data too, so both cases read as no unit.
    if (at < 0) return -1;
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

bool ReplaceTicked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// An amount edit of the criteria: its first characters as a number of the user's locale, empty 0.
float CriterionAmount(HWND dialog, int id) {
    char text[kCriterionAmountChars + 1] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    double value = 0;
    // Text that does not parse counts as 0 here, because the search runs while the user is still
    // typing. Errors are reported by ValidateFindReplace when a button is pressed.
    if (ParseNumberField(text, &value, 1) != 0) return 0.0f;
    return static_cast<float>(value);
}

// A unit combo of 0 stands for a value without unit, as with percentages. The result is marked as
// given even when the edit is blank, so a ticked duration with two blank bounds searches from 0 to
// 0.
CriterionDuration ReadCriterionDuration(HWND dialog, int edit, int unitCombo) {
    CriterionDuration d;
    d.amount = CriterionAmount(dialog, edit);
    const int32_t unit = unitCombo != 0 ? ReplaceItemData(dialog, unitCombo) : -1;
    d.unit = unit < 0 ? 255 : static_cast<uint8_t>(unit);
    d.given = true;
    return d;
}

FindReplaceCriteria ReadCriteria(HWND dialog) {
    FindReplaceCriteria c;
    c.type = ReplaceItemData(dialog, kTypeCombo);
    if (ReplaceTicked(dialog, kNameCheck)) {
        char text[240] = {};
        GetDlgItemTextA(dialog, kNameCombo, text, sizeof text);
        c.name = text;
    }
    // For a Choice the elapsed controls hold a percentage and the unit combos are hidden, so they
    // must not be read.
    const bool percent = c.type == rk::Choice;
    if (ReplaceTicked(dialog, kElapsedCheck)) {
        c.elapsedFrom = ReadCriterionDuration(dialog, kElapsedFrom, percent ? 0 : kElapsedFromUnit);
        c.elapsedTo = ReadCriterionDuration(dialog, kElapsedTo, percent ? 0 : kElapsedToUnit);
    }
    // An empty replacement edit replaces nothing: a blank percentage must not zero every choice.
    char text[40] = {};
    GetDlgItemTextA(dialog, kElapsedNew, text, sizeof text);
    if (text[0] != 0) {
        c.elapsedNew = ReadCriterionDuration(dialog, kElapsedNew, percent ? 0 : kElapsedNewUnit);
        // A duration without unit is not a replacement; a percentage has no unit.
        if (!percent && c.elapsedNew.unit == 255) c.elapsedNew = CriterionDuration{};
    }
    if (ReplaceTicked(dialog, kWorkingCheck)) {
        c.workingFrom = ReadCriterionDuration(dialog, kWorkingFrom, kWorkingFromUnit);
        c.workingTo = ReadCriterionDuration(dialog, kWorkingTo, kWorkingToUnit);
    }
    text[0] = 0;
    GetDlgItemTextA(dialog, kWorkingNew, text, sizeof text);
    if (text[0] != 0) {
        c.workingNew = ReadCriterionDuration(dialog, kWorkingNew, kWorkingNewUnit);
        if (c.workingNew.unit == 255) c.workingNew = CriterionDuration{};
    }
    for (int r = 0; r < kAttributeRows; ++r) {
        // A ticked row whose list has no selection gives -1 and is then no criterion. The
        // replacement has no check box: its selection alone decides whether it is written.
        c.findKey[r] = ReplaceTicked(dialog, ReplaceRowCheck(r)) ? ReplaceItemData(dialog, ReplaceRowFind(r)) : -1;
        c.replaceKey[r] = ReplaceItemData(dialog, ReplaceRowNew(r));
    }
    // The phi-state row has no check box: a state is a replacement only.
    if (c.type == rk::Phi) c.findKey[1] = -1;
    return c;
}

// 0 when the duration edits of the type read well (the focus on the first faulty control).
int32_t ValidateDurationEdits(HWND dialog) {
    const int32_t type = ReplaceItemData(dialog, kTypeCombo);
    if (type <= 0) return 1;
    // A Choice has three percentages and no working duration. The duration pairs below are checked
    // for all the other types, whichever of them are visible.
    if (type == rk::Choice) {
        for (int id : {kElapsedFrom, kElapsedTo, kElapsedNew}) {
            float value = 0;
            if (const int32_t code = ReadPercentControl(dialog, id, &value); code != 0) return code;
        }
        return 0;
    }
    static const int kPairs[][2] = {{kElapsedFrom, kElapsedFromUnit}, {kElapsedTo, kElapsedToUnit},
                                    {kElapsedNew, kElapsedNewUnit},   {kWorkingFrom, kWorkingFromUnit},
                                    {kWorkingTo, kWorkingToUnit},     {kWorkingNew, kWorkingNewUnit}};
    for (const auto& pair : kPairs) {
        uint8_t duration[kDurationBytes] = {};
        // The unit lists start with a blank entry: the unit is the entry's item data, not its place.
        if (const int32_t code = ReadDurationControlsBelowLimit(dialog, pair[0], pair[1], duration); code != 0) return code;
    }
    return 0;
}

// The readers write the trimmed text back: that is no change of a criterion.
int32_t ValidateFindReplace(HWND dialog) {
    FindReplaceState& s = FindReplace();
    const bool filling = s.filling;
    s.filling = true;
    const int32_t code = ValidateDurationEdits(dialog);
    s.filling = filling;
    return code;
}

// ---- ReplaceRecords of the current process ----

using ReplaceRecords = std::vector<std::vector<uint8_t>>;

// Returns the element records in name order, which is the order of the name list and also the
// order in which hits are stepped through. Records shorter than the layout are skipped, so callers
// may read any field without a size test.
ReplaceRecords ElementRecordsOfKind(int32_t type) {
    ReplaceRecords all, out;
    CopyRecordsInIndexOrder(er::table.number, er::name_index, all);
    for (auto& r : all)
        if (r.size() >= er::size.bytes && r[er::kind.offset] == type) out.push_back(std::move(r));
    return out;
}

// A stored text has a fixed width and need not end with a zero byte, so exactly the width is
// copied and then cut at the first zero. TrimName works in place, hence the separate writable
// buffer with its own terminator.
std::string ReplaceFieldText(const uint8_t* record, size_t offset, int width) {
    std::string text(reinterpret_cast<const char*>(record + offset), static_cast<size_t>(width));
    text.resize(std::strlen(text.c_str()));
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    TrimName(buffer.data(), static_cast<int>(text.size()));
    return buffer.data();
}

// The first record whose field holds the key, read with the table locked; false when none.
bool ReadReplaceRecord(int32_t table, int32_t field, int32_t key, std::vector<uint8_t>& out) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(table, field, key, found) || found.empty()) return false;
    out = std::move(found.front());
    return true;
}

// A Go To is listed and searched by the four characters of its target text, not by a name. The
// name list and the search both use this function and so stay in agreement.
std::string ElementRecordName(const uint8_t* record, int32_t type) {
    if (type == rk::GoTo) return ReplaceFieldText(record, er::target_text.offset, 4);
    return ReplaceFieldText(record, er::name.offset, 235);
}

// The element id of the first shape of the diagram showing the object with the kind (External
// Process and External Entity records also by a shape of kind 5) that is neither deleted nor
// beyond state 1; 0 none.
int32_t ShapeOfRecord(int32_t key, int32_t type) {
    ElementArray array;
    // Shapes start after the last connector. The array is tested in the loop condition, so an
    // unavailable array ends the loop at once and gives 0.
    for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        const int32_t k = e[de::kKind];
        const bool kindFits = k == type || ((type == rk::ExternalProcess || type == rk::ExternalEntity) && k == 5);
        // The comparison uses the low 16 bits of the record key, so a key of 65541 is looked for
        // as 5.
        if (kindFits && ElementObjectId(e) == (key & 0xFFFF) && e[de::kState] < 2) return ElementInt(e, de::kElementId);
    }
    return 0;
}

// A link has no name of its own, so it is shown by its two ends, for example "Check To Ship". An
// end without a readable record leaves its side empty. Name list, search and display all build the
// text here, because it is compared as a prefix.
std::string ConnectorLinkText(const uint8_t* link) {
    namespace cl = records::connector_link_table;
    auto nameOf = [](int32_t key) {
        std::vector<uint8_t> r;
        if (key == 0 || !ReadReplaceRecord(er::table.number, er::key_index, key, r) || r.size() < er::size.bytes)
            return std::string();
        return ReplaceFieldText(r.data(), er::name.offset, 35);
    };
    return nameOf(bytes::load_i32(link, cl::source.offset)) + " To " + nameOf(bytes::load_i32(link, cl::target.offset));
}

ReplaceRecords ReplaceLinkRecords() {
    ReplaceRecords out;
    CopyRecordsInIndexOrder(records::connector_link_table::table.number, records::connector_link_table::key_index, out);
    return out;
}

ReplaceRecords ReplacePhiUseRecords() {
    ReplaceRecords out;
    CopyRecordsInIndexOrder(records::phi_use_record::table.number, records::phi_use_record::key_index, out);
    return out;
}

// Returns either five keys or an empty list when the task has no values record. Key n belongs to
// attribute row n + 3.
std::vector<int32_t> ReplaceTaskClassifications(int32_t elementKey) {
    namespace tv = records::element_task_values_record;
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(tv::table.number, tv::element_index, elementKey, found) || found.empty()) return {};
    std::vector<int32_t> keys;
    for (uint32_t n = 0; n < 5; ++n) keys.push_back(bytes::load_i32(found.front().data(), tv::classification(n).offset));
    return keys;
}

// ---- Lists ----

void AddReplaceEntry(HWND dialog, int id, const std::string& text, int32_t data, bool skipPrefixed) {
    // With the check on, a text that an entry already begins with is not added. After "Check", a
    // second "Check" is left out, while "Check order" is still added because no entry begins with
    // it.
    if (skipPrefixed && SendDlgItemMessageA(dialog, id, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(text.c_str())) >= 0)
        return;
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendDlgItemMessageA(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// A classification value listed under its standard name when its stored name begins with one.
std::string CanonicalClassificationName(const std::string& name) {
    static const char* const kStandardNames[] = {"Real Value Added", "Business Value Added", "No Value Added",
                                                 "Quality Control",  "Not Quality Control",  "Potential Workflow",
                                                 "Not Workflow",     "Current Workflow"};
    for (const char* standard : kStandardNames)
        if (name.rfind(standard, 0) == 0) return standard;
    return name;
}

// The records of an organisation table in the order of the index, passing the filter.
template <typename Filter>
void FillRowLists(HWND dialog, int row, int32_t table, int32_t index, size_t keyAt, size_t nameAt, int width,
                  Filter&& pass, bool canonical = false, bool blankReplacement = true) {
    ReplaceRecords all;
    CopyRecordsInIndexOrder(table, index, all);
    // The blank find entry has key 0 and lets the user search for objects without a value. The
    // same entry among the replacements writes 0, so lists that must not offer this pass
    // blankReplacement as false.
    AddReplaceEntry(dialog, ReplaceRowFind(row), "", 0, false);
    if (blankReplacement) AddReplaceEntry(dialog, ReplaceRowNew(row), "", 0, false);
    for (const auto& r : all) {
        // The size is tested before the filter runs, and the record must reach to the end of the
        // name field.
        if (r.size() < nameAt + static_cast<size_t>(width) || !pass(r.data())) continue;
        std::string name = ReplaceFieldText(r.data(), nameAt, width);
        if (canonical) name = CanonicalClassificationName(name);
        // The key travels as item data, so two records with the same shown name remain separate
        // entries.
        const int32_t key = bytes::load_i32(r.data(), keyAt);
        AddReplaceEntry(dialog, ReplaceRowFind(row), name, key, false);
        AddReplaceEntry(dialog, ReplaceRowNew(row), name, key, false);
    }
}

void FillOrgUnitRow(HWND dialog, int row, uint8_t unitKind) {
    namespace ou = records::org_unit_table;
    FillRowLists(dialog, row, ou::table.number, ou::name_index, ou::key.offset, ou::name.offset, 35,
                 [unitKind](const uint8_t* r) { return r[ou::kind.offset] == unitKind; });
}

void FillClassificationRow(HWND dialog, int row, uint8_t category, int32_t group, bool canonical, bool blank) {
    namespace cr = records::classification_record;
    FillRowLists(dialog, row, cr::table.number, cr::name_index, cr::key.offset, cr::name.offset, 35,
                 [category, group](const uint8_t* r) {
                     // A negative group accepts every group of the category; the connector's media
                     // list uses this.
                     return r[cr::kind.offset] == category && (group < 0 || bytes::load_i32(r, cr::group.offset) == group);
                 },
                 canonical, blank);
}

void FillReplaceTypeLists(HWND dialog, int32_t type) {
    // The blank entry lets the user clear the name. An empty name is no criterion, even with its
    // box ticked.
    AddReplaceEntry(dialog, kNameCombo, "", 0, false);
    if (IsElementType(type) || type == rk::Stop) {
        for (const auto& r : ElementRecordsOfKind(type)) {
            const int32_t key = bytes::load_i32(r.data(), er::key.offset);
            // The entry carries the id of the shape, so choosing a name can show that object's
            // values directly. Phi and connector entries carry 0 instead.
            AddReplaceEntry(dialog, kNameCombo, ElementRecordName(r.data(), type), ShapeOfRecord(key, type), true);
        }
    } else if (type == rk::Phi) {
        namespace pu = records::phi_use_record;
        for (const auto& r : ReplacePhiUseRecords())
            if (r.size() >= pu::size.bytes) AddReplaceEntry(dialog, kNameCombo, ReplaceFieldText(r.data(), pu::name.offset, 35), 0, true);
        namespace pt = records::phi_type_table;
        // Only row 0 is filled for a phi. The state lists in row 1 depend on the single phi and
        // are built in ShowObjectValues.
        FillRowLists(dialog, 0, pt::table.number, pt::name_index, pt::key.offset, pt::name.offset, 35,
                     [](const uint8_t*) { return true; });
    } else if (type == rk::Connector) {
        for (const auto& r : ReplaceLinkRecords()) AddReplaceEntry(dialog, kNameCombo, ConnectorLinkText(r.data()), 0, true);
        FillClassificationRow(dialog, 0, 3, -1, false, true);
        namespace ct = records::calendar_table;
        FillRowLists(dialog, 1, ct::table.number, ct::key_index, ct::key.offset, ct::name.offset, 35,
                     [](const uint8_t*) { return true; });
    }
    if (type == rk::Task || type == rk::Process) {
        FillOrgUnitRow(dialog, 0, 0);
        FillOrgUnitRow(dialog, 1, 2);
        namespace rt = records::resource_table;
        FillRowLists(dialog, 2, rt::table.number, rt::name_index, rt::key.offset, rt::name.offset, 35,
                     [](const uint8_t* r) { return r[rt::kind.offset] == 2; });
    }
    if (type == rk::Task)
        for (int r = 3; r < kAttributeRows; ++r) FillClassificationRow(dialog, r, 2, r - 2, r <= 5, r > 5);
    if (type == rk::ExternalProcess) FillOrgUnitRow(dialog, 0, 1);
}

void FillReplaceUnitCombos(HWND dialog) {
    static const char* const kUnits[] = {"Weeks", "Days", "Hours", "Minutes", "Seconds"};
    for (int id : {kElapsedFromUnit, kElapsedToUnit, kElapsedNewUnit, kWorkingFromUnit, kWorkingToUnit, kWorkingNewUnit,
                   kElapsedCurrentUnit, kWorkingCurrentUnit}) {
        SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
        AddReplaceEntry(dialog, id, "", -1, false);
        // The item data is the unit code stored in a duration, 0 for weeks up to 4 for seconds. It
        // is one less than the list position because of the blank entry.
        for (int u = 0; u < 5; ++u) AddReplaceEntry(dialog, id, kUnits[u], u, false);
    }
    EnableWindow(GetDlgItem(dialog, kElapsedCurrentUnit), FALSE);
    EnableWindow(GetDlgItem(dialog, kWorkingCurrentUnit), FALSE);
}

// ---- Layout by type ----

void ShowReplaceControl(HWND dialog, int id, bool shown) { ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }

// Unticks and empties whatever belonged to the previous type before showing the controls of the
// new one, so that no hidden control can act as a criterion. The lists stay empty until
// FillReplaceTypeLists runs, so the two are called in this order.
void LayoutReplaceForType(HWND dialog, int32_t type) {
    FindReplaceState& s = FindReplace();
    // The earlier value is put back at the end rather than set to false, because callers may
    // already be filling the dialog.
    const bool wasFilling = s.filling;
    s.filling = true;
    for (int id : {kNameCheck, kElapsedCheck, kWorkingCheck}) CheckDlgButton(dialog, id, BST_UNCHECKED);
    for (int r = 0; r < kAttributeRows; ++r) {
        CheckDlgButton(dialog, ReplaceRowCheck(r), BST_UNCHECKED);
        SendDlgItemMessageA(dialog, ReplaceRowFind(r), CB_RESETCONTENT, 0, 0);
        SendDlgItemMessageA(dialog, ReplaceRowNew(r), CB_RESETCONTENT, 0, 0);
    }
    SendDlgItemMessageA(dialog, kNameCombo, CB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(dialog, kElapsedNew, "");
    SetDlgItemTextA(dialog, kWorkingNew, "");
    const bool named = type > 0 && type != rk::Stop;
    const bool elapsed = type == rk::Task || type == rk::Process || type == rk::ExternalProcess ||
                         type == rk::Connector || type == rk::Choice;
    const bool working = type == rk::Task || type == rk::Process;
    int rows = 0;  // attribute rows shown
    if (type == rk::Task) rows = 8;
    else if (type == rk::Process) rows = 3;
    else if (type == rk::Phi || type == rk::Connector) rows = 2;
    else if (type == rk::ExternalProcess) rows = 1;
    ShowReplaceControl(dialog, kNameCheck, named);
    ShowReplaceControl(dialog, kNameCombo, named);
    for (int id : {kElapsedCheck, kElapsedLabel, kElapsedFromLabel, kElapsedFrom, kElapsedToLabel, kElapsedTo, kElapsedArrow,
                   kElapsedNew})
        ShowReplaceControl(dialog, id, elapsed);
    // A Choice shows the elapsed edits as a percentage, so its unit combos stay hidden.
    const bool units = elapsed && type != rk::Choice;
    for (int id : {kElapsedFromUnit, kElapsedToUnit, kElapsedNewUnit}) ShowReplaceControl(dialog, id, units);
    ShowReplaceControl(dialog, kElapsedCurrentLabel, elapsed);
    ShowReplaceControl(dialog, kElapsedCurrentEdit, elapsed);
    ShowReplaceControl(dialog, kElapsedCurrentUnit, units);
    for (int id : {kWorkingCheck, kWorkingLabel, kWorkingCurrentLabel, kWorkingCurrentEdit, kWorkingCurrentUnit,
                   kWorkingFromLabel, kWorkingFrom, kWorkingFromUnit, kWorkingToLabel, kWorkingTo, kWorkingToUnit,
                   kWorkingArrow, kWorkingNew, kWorkingNewUnit})
        ShowReplaceControl(dialog, id, working);
    for (int r = 0; r < kAttributeRows; ++r) {
        const bool shown = r < rows;
        // Phi row 1 has lists but no check box, since a state can be written but not searched for.
        ShowReplaceControl(dialog, ReplaceRowCheck(r), shown && !(type == rk::Phi && r == 1));
        ShowReplaceControl(dialog, ReplaceRowFind(r), shown);
        ShowReplaceControl(dialog, ReplaceRowNew(r), shown);
        ShowReplaceControl(dialog, kFirstRowLabel + r, shown);
    }
    const char* elapsedText = type == rk::Connector ? "Trns. Med. Dur.:" : type == rk::Choice ? "Percentage:" : "Elapsed Duration:";
    SetDlgItemTextA(dialog, kElapsedLabel, elapsedText);
    const char* row0 = type == rk::ExternalProcess ? "External Entity:" : type == rk::Phi ? "Phi Type:"
                       : type == rk::Connector        ? "Media:" : "Organization Unit:";
    const char* row1 = type == rk::Phi ? "Phi State:" : type == rk::Connector ? "Calendar:" : "Function:";
    SetDlgItemTextA(dialog, kFirstRowLabel, row0);
    SetDlgItemTextA(dialog, kFirstRowLabel + 1, row1);
    s.filling = wasFilling;
}

// The marker whose bottom edge ends the dialog for the type; 0 the whole dialog or the upper part.
int ReplaceMarkerOfType(int32_t type) {
    switch (type) {
    case rk::Process:
    case rk::Phi:
    case rk::Connector: return kMarkerProcess;
    case rk::ExternalProcess: return kMarkerExternalProcess;
    case rk::ExternalEntity:
    case rk::Decision:
    case rk::GoTo: return kMarkerNameOnly;
    case rk::Choice: return kMarkerChoice;
    default: return 0;
    }
}

RECT ReplaceChildRect(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return r;
}

// The bottom is a screen coordinate and the top edge stays where it is. If the bottom lies above
// the top, as for a frame below the visible part of a type that has just a name, the height
// becomes 0 instead of negative.
void StretchReplaceControl(HWND dialog, int id, int bottom) {
    RECT r = ReplaceChildRect(dialog, id);
    POINT topLeft{r.left, r.top};
    ScreenToClient(dialog, &topLeft);
    POINT end{0, bottom};
    ScreenToClient(dialog, &end);
    MoveWindow(GetDlgItem(dialog, id), topLeft.x, topLeft.y, r.right - r.left, std::max(0, static_cast<int>(end.y - topLeft.y)), TRUE);
}

// The size that shows the upper part only (the attribute rows hidden).
void SizeToUpperPart(HWND dialog) {
    RECT window{};
    GetWindowRect(dialog, &window);
    RECT upper{};
    GetClientRect(GetDlgItem(dialog, kUpperFrame), &upper);
    RECT full = FindReplace().full;
    const int width = full.right - full.left;
    const int height = upper.bottom + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYBORDER) + 20;
    MoveWindow(dialog, window.left, window.top, width, height, TRUE);
}

void SizeReplaceForType(HWND dialog, int32_t type) {
    FindReplaceState& s = FindReplace();
    // While the rows are hidden the dialog keeps its small size, whatever type is chosen.
    // ToggleAttributeRows calls this again when they are shown.
    if (!s.attributesShown) return;
    RECT window{};
    GetWindowRect(dialog, &window);
    const int width = s.full.right - s.full.left;
    if (type == rk::Task) {
        MoveWindow(dialog, window.left, window.top, width, s.full.bottom - s.full.top, TRUE);
        StretchReplaceControl(dialog, kAttributeFrame, window.top + (s.full.bottom - s.full.top) - 12);
        StretchReplaceControl(dialog, kColumnLine, window.top + (s.full.bottom - s.full.top) - 12);
    } else if (const int marker = ReplaceMarkerOfType(type); marker != 0) {
        // The marker is measured in screen pixels before the window is resized. The top edge does
        // not move, so the value is still right for the two controls stretched afterwards.
        const int bottom = ReplaceChildRect(dialog, marker).bottom;
        MoveWindow(dialog, window.left, window.top, width, bottom + 30 - window.top, TRUE);
        StretchReplaceControl(dialog, kAttributeFrame, bottom);
        StretchReplaceControl(dialog, kColumnLine, bottom);
    } else {
        SizeToUpperPart(dialog);
    }
}

// ---- Search ----

bool ReplaceDurationAtLeast(const uint8_t* value, const CriterionDuration& bound, int32_t calendar, bool plain) {
    if (plain) return bytes::load_f32(value, 0) - bound.amount >= 0.0f;
    uint8_t left[kDurationBytes] = {}, right[kDurationBytes] = {}, out[kDurationBytes] = {};
    // The first five bytes are the amount and its unit, and the calendar key follows at offset 5.
    // Both sides get the calendar of the record, so that units are converted by the same working
    // time.
    std::memcpy(left, value, 5);
    bytes::store_i32(left, 5, calendar);
    bytes::store_f32(right, 0, bound.amount);
    right[4] = bound.unit;
    bytes::store_i32(right, 5, calendar);
    OperateDurationDuration(typed_operator::Subtract, left, right, out);
    return bytes::load_f32(out, 0) >= 0.0f;
}

// The same test with the sides exchanged: the value is subtracted from the bound, which makes the
// upper end of the range inclusive too.
bool ReplaceDurationAtMost(const uint8_t* value, const CriterionDuration& bound, int32_t calendar, bool plain) {
    if (plain) return bound.amount - bytes::load_f32(value, 0) >= 0.0f;
    uint8_t left[kDurationBytes] = {}, right[kDurationBytes] = {}, out[kDurationBytes] = {};
    bytes::store_f32(left, 0, bound.amount);
    left[4] = bound.unit;
    bytes::store_i32(left, 5, calendar);
    std::memcpy(right, value, 5);
    bytes::store_i32(right, 5, calendar);
    OperateDurationDuration(typed_operator::Subtract, left, right, out);
    return bytes::load_f32(out, 0) >= 0.0f;
}

// Tallies the criteria of one record: a hit needs one given criterion and no failing one.
struct ReplaceCriteriaTally {
    bool given = false;
    bool failed = false;
    // A criterion that is not given has no influence. With a matching name and a wrong unit the
    // record fails; with nothing given it is no hit either, so choosing just a type finds nothing,
    // except for Stop.
    void test(bool isGiven, bool holds) {
        if (!isGiven) return;
        given = true;
        if (!holds) failed = true;
    }
    bool hit() const { return given && !failed; }
};

// The comparison respects upper and lower case and is made from the start of the text. "Check"
// finds "Check order" but not "Recheck".
bool NameBegins(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

void SearchElementRecords(const FindReplaceCriteria& c, std::vector<int32_t>& hits) {
    const bool plain = c.type == rk::Choice;
    static const size_t kRowFields[] = {er::unit.offset, er::function.offset, er::role.offset};
    for (const auto& r : ElementRecordsOfKind(c.type)) {
        const uint8_t* e = r.data();
        const int32_t calendar = bytes::load_i32(e, er::calendar.offset);
        ReplaceCriteriaTally t;
        t.test(!c.name.empty(), NameBegins(ElementRecordName(e, c.type), c.name));
        // Both bounds are read under the same check box, so testing the lower one is enough to
        // know that both are there.
        if (c.elapsedFrom.given) {
            t.test(true, ReplaceDurationAtLeast(e + er::elapsed_duration.offset, c.elapsedFrom, calendar, plain) &&
                             ReplaceDurationAtMost(e + er::elapsed_duration.offset, c.elapsedTo, calendar, plain));
        }
        if (c.workingFrom.given) {
            t.test(true, ReplaceDurationAtLeast(e + er::working_duration.offset, c.workingFrom, calendar, false) &&
                             ReplaceDurationAtMost(e + er::working_duration.offset, c.workingTo, calendar, false));
        }
        // The three fields stand in the order of the first three attribute rows. Rows that the
        // type does not show were unticked by the layout and arrive as -1.
        for (int row = 0; row < 3; ++row) t.test(c.findKey[row] != -1, bytes::load_i32(e, kRowFields[row]) == c.findKey[row]);
        const int32_t key = bytes::load_i32(e, er::key.offset);
        if (c.type == rk::Task) {
            const std::vector<int32_t> values = ReplaceTaskClassifications(key);
            if (!values.empty())
                for (int row = 3; row < kAttributeRows; ++row)
                    t.test(c.findKey[row] != -1, values[static_cast<size_t>(row - 3)] == c.findKey[row]);
        }
        // A record without a matching shape still counts as a hit, with id 0. FindNextObject does
        // not ask the diagram to scroll to such a hit.
        if (t.hit()) hits.push_back(ShapeOfRecord(key, c.type));
    }
}

void SearchPhiUses(const FindReplaceCriteria& c, std::vector<int32_t>& hits) {
    namespace pu = records::phi_use_record;
    for (const auto& r : ReplacePhiUseRecords()) {
        if (r.size() < pu::size.bytes) continue;
        ReplaceCriteriaTally t;
        t.test(!c.name.empty(), NameBegins(ReplaceFieldText(r.data(), pu::name.offset, 35), c.name));
        t.test(c.findKey[0] != -1, bytes::load_i32(r.data(), pu::phi_type.offset) == c.findKey[0]);
        if (!t.hit()) continue;
        const int32_t key = bytes::load_i32(r.data(), pu::key.offset);
        ElementArray array;
        // Unlike the element search, this adds every shape that shows the phi use. One record
        // drawn three times gives three hits, and one without a shape gives none.
        for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (e[de::kKind] == de::kPhiKind && !IsElementDeleted(e) && ElementObjectId(e) == (key & 0xFFFF))
                hits.push_back(ElementInt(e, de::kElementId));
        }
    }
}

int32_t ReplaceConnectorOfLink(int32_t key) {
    ElementArray array;
    // Connectors occupy the slots up to the last connector, so the search ends there and no shape
    // with the same object reference can be returned.
    for (int32_t i = de::kFirstElement; array.ok() && i <= array.lastConnector() && i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if (!IsElementDeleted(e) && ElementObjectId(e) == (key & 0xFFFF)) return ElementInt(e, de::kElementId);
    }
    return 0;
}

void SearchConnectorLinks(const FindReplaceCriteria& c, std::vector<int32_t>& hits) {
    namespace cl = records::connector_link_table;
    for (const auto& r : ReplaceLinkRecords()) {
        if (r.size() < cl::size.bytes) continue;
        const int32_t calendar = bytes::load_i32(r.data(), cl::calendar.offset);
        ReplaceCriteriaTally t;
        t.test(!c.name.empty(), NameBegins(ConnectorLinkText(r.data()), c.name));
        if (c.elapsedFrom.given)
            t.test(true, ReplaceDurationAtLeast(r.data() + cl::lag_value.offset, c.elapsedFrom, calendar, false) &&
                             ReplaceDurationAtMost(r.data() + cl::lag_value.offset, c.elapsedTo, calendar, false));
        t.test(c.findKey[0] != -1, bytes::load_i32(r.data(), cl::lag_setting.offset) == c.findKey[0]);
        t.test(c.findKey[1] != -1, calendar == c.findKey[1]);
        if (t.hit()) hits.push_back(ReplaceConnectorOfLink(bytes::load_i32(r.data(), cl::key.offset)));
    }
}

// A Stop has no criteria in this dialog, so every stop of the diagram that is not deleted is a
// hit.
void SearchStops(std::vector<int32_t>& hits) {
    ElementArray array;
    for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if (e[de::kKind] == rk::Stop && !IsElementDeleted(e)) hits.push_back(ElementInt(e, de::kElementId));
    }
}

void ShowReplaceHitCount(HWND dialog, int32_t count) {
    char text[64] = {};
    FormatNumberText(count, 0, text);
    SetDlgItemTextA(dialog, kHitCountEdit, text);
}

void RunReplaceSearch() {
    FindReplaceState& s = FindReplace();
    // The hits are cleared before the test for the dialog, so a search with the dialog closed
    // leaves an empty list. The position is not touched here: a changed criterion sets it to -1,
    // while FindNextObject needs the old value to move on.
    s.hits.clear();
    if (!s.dialog) return;
    const FindReplaceCriteria c = ReadCriteria(s.dialog);
    // Durations in different units compare in working time of their calendars.
    const RepoTableLock calendars(records::calendar_table::table.number, records::calendar_table::key_index);
    if (c.type > 0) {
        if (IsElementType(c.type)) SearchElementRecords(c, s.hits);
        else if (c.type == rk::Phi) SearchPhiUses(c, s.hits);
        else if (c.type == rk::Connector) SearchConnectorLinks(c, s.hits);
        else if (c.type == rk::Stop) SearchStops(s.hits);
    }
    ShowReplaceHitCount(s.dialog, static_cast<int32_t>(s.hits.size()));
}

// ---- Showing and replacing one object ----

void SelectReplaceEntryByData(HWND dialog, int id, int32_t data) {
    const LRESULT n = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void SelectReplaceEntryByPrefix(HWND dialog, int id, const std::string& text) {
    if (text.empty()) return;
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void ShowReplaceDuration(HWND dialog, int edit, int unitCombo, const uint8_t* duration) {
    char text[64] = {};
    FormatNumberText(bytes::load_f32(duration, 0), 2, text);
    SetDlgItemTextA(dialog, edit, text);
    if (unitCombo != 0) SelectReplaceEntryByData(dialog, unitCombo, duration[4]);
}

// Shows the values of one object. The filling flag on entry decides about the From and To bounds:
// when it is set, the bounds are search criteria and stay; when it is clear, as after choosing a
// name, they take the object's own values.
void ShowObjectValues(HWND dialog, int32_t elementId) {
    FindReplaceState& s = FindReplace();
    for (int r = 0; r < kAttributeRows; ++r) SendDlgItemMessageA(dialog, ReplaceRowFind(r), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    for (int id : {kElapsedCurrentEdit, kWorkingCurrentEdit}) SetDlgItemTextA(dialog, id, "");
    for (int id : {kElapsedCurrentUnit, kWorkingCurrentUnit}) SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (!s.filling) {
        for (int id : {kElapsedFrom, kElapsedTo, kWorkingFrom, kWorkingTo}) SetDlgItemTextA(dialog, id, "");
        for (int id : {kElapsedFromUnit, kElapsedToUnit, kWorkingFromUnit, kWorkingToUnit})
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    const int32_t index = FindElementById(elementId);
    uint8_t shapeKind = 0;
    int32_t objectId = 0, textKey = 0;
    {
        // The needed values are copied out so that the array is not held while records are read
        // and controls are written.
        ElementArray array;
        if (!array.isElement(index)) return;
        shapeKind = array.at(index)[de::kKind];
        objectId = ElementObjectId(array.at(index));
        textKey = ElementInt(array.at(index), de::kTextKey);
    }
    const int32_t type = ReplaceItemData(dialog, kTypeCombo);
    // The flag is raised for the writes below, while the saved copy still tells whether the bounds
    // may be overwritten.
    const bool filling = s.filling;
    s.filling = true;
    if (shapeKind == rk::Connector) {
        namespace cl = records::connector_link_table;
        std::vector<uint8_t> link;
        if (ReadReplaceRecord(cl::table.number, cl::key_index, objectId, link) && link.size() >= cl::size.bytes) {
            ShowReplaceDuration(dialog, kElapsedCurrentEdit, kElapsedCurrentUnit, link.data() + cl::lag_value.offset);
            if (!filling) {
                ShowReplaceDuration(dialog, kElapsedFrom, kElapsedFromUnit, link.data() + cl::lag_value.offset);
                ShowReplaceDuration(dialog, kElapsedTo, kElapsedToUnit, link.data() + cl::lag_value.offset);
            }
            SelectReplaceEntryByData(dialog, ReplaceRowFind(0), bytes::load_i32(link.data(), cl::lag_setting.offset));
            SelectReplaceEntryByData(dialog, ReplaceRowFind(1), bytes::load_i32(link.data(), cl::calendar.offset));
            SelectReplaceEntryByPrefix(dialog, kNameCombo, ConnectorLinkText(link.data()));
        }
    } else if (shapeKind == de::kPhiKind) {
        namespace pu = records::phi_use_record;
        std::vector<uint8_t> use;
        if (ReadReplaceRecord(pu::table.number, pu::key_index, objectId, use) && use.size() >= pu::size.bytes) {
            SelectReplaceEntryByData(dialog, ReplaceRowFind(0), bytes::load_i32(use.data(), pu::phi_type.offset));
            SelectReplaceEntryByPrefix(dialog, kNameCombo, ReplaceFieldText(use.data(), pu::name.offset, 35));
            // The state lists hold the choices of the phi's state decision.
            const int32_t phi = bytes::load_i32(use.data(), pu::phi.offset);
            // The choices belong to one phi, so both state lists are rebuilt each time a phi is
            // shown. The path goes from the phi to its first decision and from there to the
            // choices. A phi without a decision gets just the blank entry.
            for (int id : {ReplaceRowFind(1), ReplaceRowNew(1)}) {
                SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
                AddReplaceEntry(dialog, id, "", 0, false);
            }
            namespace dt = records::decision_table;
            namespace ch = records::choice_table;
            ReplaceRecords decisions, choices;
            if (phi != 0) FindRecordsLocked(dt::table.number, dt::phi_index, phi, decisions);
            if (!decisions.empty()) {
                const int32_t decision = bytes::load_i32(decisions.front().data(), dt::key.offset);
                FindRecordsLocked(ch::table.number, ch::decision_index, decision, choices);
            }
            for (const auto& choice : choices) {
                const std::string name = ReplaceFieldText(choice.data(), ch::name.offset, 35);
                const int32_t key = bytes::load_i32(choice.data(), ch::key.offset);
                AddReplaceEntry(dialog, ReplaceRowFind(1), name, key, true);
                AddReplaceEntry(dialog, ReplaceRowNew(1), name, key, true);
            }
            // The current state comes from the shape and not from the record, so two shapes of one
            // phi can show different states.
            SelectReplaceEntryByData(dialog, ReplaceRowFind(1), textKey);
        }
    } else if (shapeKind == rk::Task || shapeKind == rk::ExternalProcess || shapeKind == rk::Process ||
               shapeKind == rk::ExternalEntity || shapeKind == rk::Choice) {
        std::vector<uint8_t> r;
        if (ReadReplaceRecord(er::table.number, er::key_index, objectId, r) && r.size() >= er::size.bytes) {
            const uint8_t* e = r.data();
            SelectReplaceEntryByData(dialog, ReplaceRowFind(0), bytes::load_i32(e, er::unit.offset));
            SelectReplaceEntryByData(dialog, ReplaceRowFind(1), bytes::load_i32(e, er::function.offset));
            SelectReplaceEntryByData(dialog, ReplaceRowFind(2), bytes::load_i32(e, er::role.offset));
            // The type chosen in the dialog decides whether the amount is a percentage; a 0 for
            // the unit combo leaves the unit alone.
            const bool percent = type == rk::Choice;
            ShowReplaceDuration(dialog, kElapsedCurrentEdit, percent ? 0 : kElapsedCurrentUnit, e + er::elapsed_duration.offset);
            ShowReplaceDuration(dialog, kWorkingCurrentEdit, kWorkingCurrentUnit, e + er::working_duration.offset);
            if (!filling) {
                ShowReplaceDuration(dialog, kElapsedFrom, percent ? 0 : kElapsedFromUnit, e + er::elapsed_duration.offset);
                ShowReplaceDuration(dialog, kElapsedTo, percent ? 0 : kElapsedToUnit, e + er::elapsed_duration.offset);
                ShowReplaceDuration(dialog, kWorkingFrom, kWorkingFromUnit, e + er::working_duration.offset);
                ShowReplaceDuration(dialog, kWorkingTo, kWorkingToUnit, e + er::working_duration.offset);
            }
            if (shapeKind == rk::Task) {
                const std::vector<int32_t> values = ReplaceTaskClassifications(bytes::load_i32(e, er::key.offset));
                for (size_t n = 0; n < values.size(); ++n) SelectReplaceEntryByData(dialog, ReplaceRowFind(3 + static_cast<int>(n)), values[n]);
            }
            SelectReplaceEntryByPrefix(dialog, kNameCombo, ElementRecordName(e, e[er::kind.offset]));
        }
    }
    s.filling = filling;
}

void RepaintReplacedShape(int32_t elementId) {
    const int32_t index = FindElementById(elementId);
    if (index >= de::kFirstElement) InvalidateGridCell(index);
}

void WarnNotReplaced(HWND dialog, const char* text) { ShowErrorBox(dialog, text, 0, MB_OK | MB_ICONINFORMATION); }

// Builds a record image with just the new values, hands it to the writer for the type and marks
// the diagram as changed when the write succeeds. It relies on the position and the hits set by
// FindNextObject or ReplaceAllObjects and returns quietly when no hit is current.
void ReplaceCurrentObject(HWND dialog) {
    FindReplaceState& s = FindReplace();
    const FindReplaceCriteria c = ReadCriteria(dialog);
    if (c.type <= 0 || s.position < 0 || s.position >= static_cast<int32_t>(s.hits.size())) return;
    const int32_t elementId = s.hits[static_cast<size_t>(s.position)];
    // The id is turned into an index only now, because elements may have moved since the search.
    const int32_t index = FindElementById(elementId);
    int32_t objectId = 0;
    {
        ElementArray array;
        if (!array.isElement(index)) return;
        objectId = ElementObjectId(array.at(index));
    }
    const ObjectDialogServices services = ReplaceServices();
    HWND view = CurrentDiagramWindow();
    const RepoTableLock calendars(records::calendar_table::table.number, records::calendar_table::key_index);
    if (IsElementType(c.type)) {
        // Filling with 0xFF makes every integer key that is not set read as -1, the same value an
        // unselected replacement gives. The amounts need an explicit -1, since four such bytes
        // read as a float are not a number.
        std::vector<uint8_t> values(er::size.bytes, 0xFF);
        bytes::store_i32(values.data(), er::key.offset, objectId);
        values[er::kind.offset] = static_cast<uint8_t>(c.type);
        bytes::store_f32(values.data(), er::elapsed_duration.offset, c.elapsedNew.given ? c.elapsedNew.amount : -1.0f);
        values[er::elapsed_unit.offset] = c.elapsedNew.unit;
        bytes::store_f32(values.data(), er::working_duration.offset, c.workingNew.given ? c.workingNew.amount : -1.0f);
        values[er::working_unit.offset] = c.workingNew.unit;
        bytes::store_i32(values.data(), er::unit.offset, c.replaceKey[0]);
        bytes::store_i32(values.data(), er::function.offset, c.replaceKey[1]);
        bytes::store_i32(values.data(), er::role.offset, c.replaceKey[2]);
        ApplyDesignRecordLimits(index, values.data());
        // The writers come from the installed services. A missing one counts as a failure and
        // leads to the warning instead of a silent success.
        const int32_t status = services.updateElementValues ? services.updateElementValues(values.data()) : 1;
        if (status == kRecordMissing) return;
        if (status != 0) {
            WarnNotReplaced(dialog, kNotReplacedText);
            return;
        }
        SetDialogChanged(view);
        if (c.type == rk::Task) {
            // The five classification keys are rows 3 to 7 and go through a second writer, after
            // the element record has been accepted.
            const int32_t keys[5] = {c.replaceKey[3], c.replaceKey[4], c.replaceKey[5], c.replaceKey[6], c.replaceKey[7]};
            if (services.updateTaskValues) services.updateTaskValues(objectId, keys);
        }
        RepaintReplacedShape(elementId);
    } else if (c.type == rk::Phi) {
        namespace pu = records::phi_use_record;
        std::vector<uint8_t> values(pu::size.bytes, 0xFF);
        bytes::store_i32(values.data(), pu::key.offset, objectId);
        bytes::store_i32(values.data(), pu::phi_type.offset, c.replaceKey[0]);
        // A new phi type and a new state are independent: without a type the record is not
        // written, but a chosen state is still set.
        if (c.replaceKey[0] != -1) {
            const int32_t status = services.updatePhiUse ? services.updatePhiUse(values.data()) : 1;
            if (status == kRecordMissing) return;
            if (status != 0) {
                WarnNotReplaced(dialog, kNotReplacedText);
                return;
            }
        }
        // The state is kept in the shape itself, so only this shape changes and not the other
        // shapes of the same phi.
        if (c.replaceKey[1] != -1) SetElementTextKey(index, c.replaceKey[1]);
        RepaintReplacedShape(elementId);
        SetDialogChanged(view);
    } else if (c.type == rk::Connector) {
        namespace cl = records::connector_link_table;
        std::vector<uint8_t> values(cl::size.bytes, 0xFF);
        bytes::store_i32(values.data(), cl::key.offset, objectId);
        bytes::store_f32(values.data(), cl::lag_value.offset, c.elapsedNew.given ? c.elapsedNew.amount : -1.0f);
        values[cl::lag_unit.offset] = c.elapsedNew.unit;
        bytes::store_i32(values.data(), cl::lag_setting.offset, c.replaceKey[0]);
        bytes::store_i32(values.data(), cl::calendar.offset, c.replaceKey[1]);
        const int32_t status = services.updateConnectorLink ? services.updateConnectorLink(values.data()) : 1;
        if (status == kRecordMissing) return;
        if (status != 0) {
            WarnNotReplaced(dialog, kNotReplacedText);
            return;
        }
        SetDialogChanged(view);
    }
}

void FindNextObject(HWND dialog) {
    FindReplaceState& s = FindReplace();
    // The search runs again first because a replacement may have changed which objects match. The
    // position is then tested against the new list.
    RunReplaceSearch();
    if (s.hits.empty()) return;
    // Wraps at the end: with three hits, position 2 goes to 0. A position of -1 also becomes 0, so
    // the first press shows the first hit.
    s.position = s.position + 1 >= static_cast<int32_t>(s.hits.size()) ? 0 : s.position + 1;
    const int32_t elementId = s.hits[static_cast<size_t>(s.position)];
    const bool filling = s.filling;
    // With the flag set, ShowObjectValues leaves the From and To bounds alone. Otherwise stepping
    // to a hit would narrow the range to that hit's own values.
    s.filling = true;
    ShowObjectValues(dialog, elementId);
    s.filling = filling;
    if (elementId == 0) return;
    if (HWND view = CurrentDiagramWindow()) SendMessageA(view, diagram_window_msg::ShowElement, static_cast<WPARAM>(elementId), 0);
}

void ReplaceAllObjects(HWND dialog) {
    FindReplaceState& s = FindReplace();
    // Works on a copy, since a search started along the way would replace the list in the state.
    const std::vector<int32_t> hits = s.hits;
    for (size_t n = 0; n < hits.size(); ++n) {
        s.position = static_cast<int32_t>(n);
        const bool filling = s.filling;
        s.filling = true;
        ShowObjectValues(dialog, hits[n]);
        s.filling = filling;
        // The list may shrink as objects stop matching; the hit replaced is always the one shown.
        s.hits = hits;
        ReplaceCurrentObject(dialog);
    }
    // Searches again, so that the count and the object shown afterwards reflect the values just
    // written.
    FindNextObject(dialog);
}

// ---- Type changes, reset, attribute rows ----

void ApplyReplaceType(HWND dialog) {
    FindReplaceState& s = FindReplace();
    const int32_t type = ReplaceItemData(dialog, kTypeCombo);
    // Any step position belongs to the previous type's hits. The order then matters: the layout
    // empties the lists, the sizing uses the new type, the lists are filled, and the flag is
    // cleared before the search.
    s.position = -1;
    s.filling = true;
    LayoutReplaceForType(dialog, type);
    SizeReplaceForType(dialog, type);
    FillReplaceTypeLists(dialog, type);
    s.filling = false;
    ShowReplaceHitCount(dialog, 0);
    RunReplaceSearch();
}

void FillReplaceTypeCombo(HWND dialog) {
    const int32_t process = CurrentProcessId();
    // Standard processes and design flows have the flow's own object types.
    const int32_t diagramType = process != 0 ? GetProcessDiagramType(process) : 0;
    // For other diagrams the entries marked standardOnly are left out of the list.
    const bool standard = diagramType == 3 || diagramType == 4;
    for (const ReplaceTypeEntry& t : kReplaceTypes) {
        if (t.standardOnly && !standard) continue;
        AddReplaceEntry(dialog, kTypeCombo, t.text, t.kind, false);
    }
}

void ToggleAttributeRows(HWND dialog) {
    FindReplaceState& s = FindReplace();
    if (s.attributesShown) {
        s.attributesShown = false;
        SizeToUpperPart(dialog);
        SetDlgItemTextA(dialog, kAttributesButton, "Show Attrib.");
    } else {
        SetDlgItemTextA(dialog, kAttributesButton, "Hide Attrib.");
        // Must be set before the sizing, because SizeReplaceForType does nothing while the rows
        // count as hidden.
        s.attributesShown = true;
        SizeReplaceForType(dialog, ReplaceItemData(dialog, kTypeCombo));
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

// ---- Keyboard ----

int LastControlOfType(int32_t type) {
    switch (type) {
    case rk::Task: return kLastRowControl;
    case rk::ExternalProcess: return ReplaceRowNew(0);
    case rk::Process: return ReplaceRowNew(2);
    case rk::ExternalEntity:
    case rk::Decision:
    case rk::GoTo: return kNameCombo;
    case rk::Phi:
    case rk::Connector: return ReplaceRowNew(1);
    case rk::Choice: return kElapsedNew;
    default: return kCloseButton;
    }
}

// The control that Tab (or Shift+Tab) moves to from the one with the id.
int NextTabControl(int32_t type, int id, bool back, bool attributesShown) {
    if (id == kCloseButton && !attributesShown) return kTypeCombo;
    if (!back && id == LastControlOfType(type)) return kTypeCombo;
    if (back && id == kTypeCombo) return LastControlOfType(type);
    // These types have no working duration, so Tab goes from 415 straight to 423 and passes over
    // 416 to 422.
    if (type == rk::ExternalProcess || type == rk::Connector) {
        if (!back && id == kElapsedNewUnit) return kFirstRowCheck;
        if (back && id == kFirstRowCheck) return kElapsedNewUnit;
    }
    // A phi has no durations, so Tab goes from the name at 408 to 423. Its second row has no check
    // box, so 425 leads to 427 and not to 426.
    if (type == rk::Phi) {
        if (!back && id == kNameCombo) return kFirstRowCheck;
        if (!back && id == ReplaceRowNew(0)) return ReplaceRowFind(1);
        if (back && id == kFirstRowCheck) return kNameCombo;
        if (back && id == ReplaceRowFind(1)) return ReplaceRowNew(0);
    }
    // A percentage has no unit, so Tab goes from 410 to 412 and then to 414, passing over the unit
    // combos.
    if (type == rk::Choice) {
        if (!back && id == kElapsedFrom) return kElapsedTo;
        if (!back && id == kElapsedTo) return kElapsedNew;
        if (back && id == kElapsedTo) return kElapsedFrom;
        if (back && id == kElapsedNew) return kElapsedTo;
    }
    return back ? id - 1 : id + 1;
}

// Moves on from the id in the direction until a visible, enabled control of the dialog.
void MoveFocusFrom(HWND dialog, int id, bool back) {
    const FindReplaceState& s = FindReplace();
    const int32_t type = ReplaceItemData(dialog, kTypeCombo);
    int next = id;
    // The number of steps is limited so that the loop ends even when no control can take the
    // focus; the focus then stays where it is.
    for (int guard = 0; guard < 700; ++guard) {
        next = NextTabControl(type, next, back, s.attributesShown);
        HWND control = GetDlgItem(dialog, next);
        if (control && IsWindowVisible(control) && IsWindowEnabled(control) && next >= kTypeCombo) {
            SetFocus(control);
            return;
        }
        // Leaving the range of ids wraps to the other end. Going forward the id becomes 400, so
        // that the next step tries 401; going back it becomes 447, so that the next step tries
        // 446.
        if (next < kTypeCombo || next > kLastRowControl) next = back ? kLastRowControl + 1 : kTypeCombo - 1;
    }
}

// Handles Tab, Shift and Esc for the dialog before the message loop passes them on. Returning 1
// swallows the key; all other keys go to the next hook.
LRESULT CALLBACK FindReplaceKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    FindReplaceState& s = FindReplace();
    HWND focus = GetFocus();
    // The focus may lie in the dialog, in one of its controls or in a child of a control, such as
    // a part of a combo. Keys for other windows of the thread pass through untouched.
    const bool inDialog = s.dialog && focus && (focus == s.dialog || GetParent(focus) == s.dialog ||
                                                (GetParent(focus) && GetParent(GetParent(focus)) == s.dialog));
    if (code < 0 || !inDialog) return CallNextHookEx(s.hook, code, wParam, lParam);
    // In the hook's lParam bit 31 is set when the key is released and bit 29 while Alt is held.
    const bool released = (static_cast<uint32_t>(lParam) & 0x80000000u) != 0;
    const bool alt = (static_cast<uint32_t>(lParam) & 0x20000000u) != 0;
    if (wParam == VK_SHIFT) {
        // Shift is swallowed here, so its state is remembered for the Tab key that may follow.
        s.shift = !released;
        return 1;
    }
    // Alt+Tab is left to the system. Releasing Tab is swallowed without moving, so that one press
    // moves the focus once.
    if (wParam == VK_TAB && !alt) {
        if (released) return 1;
        HWND control = focus;
        while (control && GetParent(control) != s.dialog) control = GetParent(control);
        // The focus may be in a child of a combo, so the code climbs to the direct child of the
        // dialog, whose id takes part in the tab order. With the focus on the dialog itself it
        // starts from the type combo.
        const int id = control ? GetDlgCtrlID(control) : kTypeCombo;
        MoveFocusFrom(s.dialog, id, s.shift);
        return 1;
    }
    if (wParam == VK_ESCAPE && !released) {
        // Posted and not sent, because closing removes this hook; the message is handled after the
        // hook procedure has returned.
        PostMessageA(s.dialog, WM_COMMAND, kCloseButton, 0);
        return 1;
    }
    return CallNextHookEx(s.hook, code, wParam, lParam);
}

void InstallFindReplaceHook() {
    FindReplaceState& s = FindReplace();
    // The test keeps a second hook from being installed when the dialog is activated again. The
    // hook covers just the thread that runs the dialog.
    if (!s.hook) s.hook = SetWindowsHookExA(WH_KEYBOARD, FindReplaceKeyboardHook, 0, GetCurrentThreadId());
}

void RemoveFindReplaceHook() {
    FindReplaceState& s = FindReplace();
    if (s.hook) UnhookWindowsHookEx(s.hook);
    s.hook = 0;
}

// ---- The procedure ----

BOOL InitReplaceDialog(HWND dialog) {
    FindReplaceState& s = FindReplace();
    s.dialog = dialog;
    s.filling = true;
    SetDlgItemTextA(dialog, kAttributesButton, "Hide Attrib.");
    s.attributesShown = true;
    LayoutReplaceForType(dialog, rk::None);
    FillReplaceTypeCombo(dialog);
    FillReplaceUnitCombos(dialog);
    s.hits.clear();
    // Taken before the first resizing: this is the size that shows all the rows, and later sizes
    // are derived from it.
    GetWindowRect(dialog, &s.full);
    SizeReplaceForType(dialog, rk::None);
    s.filling = false;
    InstallFindReplaceHook();
    return TRUE;
}

// Back to -1, so that the next Find Next starts with the first hit of the new criteria.
void OnReplaceCriterionChanged() {
    FindReplaceState& s = FindReplace();
    s.position = -1;
    RunReplaceSearch();
}

void OnReplaceCommand(HWND dialog, int id, int notification) {
    FindReplaceState& s = FindReplace();
    if (s.filling) return;
    switch (id) {
    case kTypeCombo:
        if (notification == CBN_SELCHANGE || notification == CBN_EDITCHANGE) ApplyReplaceType(dialog);
        return;
    case kAttributesButton: ToggleAttributeRows(dialog); return;
    case kReplaceButton:
        if (ValidateFindReplace(dialog) != 0) {
            WarnNotReplaced(dialog, kNotReplacedText);
            return;
        }
        ReplaceCurrentObject(dialog);
        // Moves on after the replacement, so that repeated presses work through the hits.
        FindNextObject(dialog);
        return;
    case kFindNextButton:
        if (ValidateFindReplace(dialog) == 0) FindNextObject(dialog);
        return;
    case IDOK:
    // Validates, shows the first hit and validates again, because showing an object writes to the
    // controls. The replacement starts only when both checks pass.
    case kReplaceAllButton:
        if (ValidateFindReplace(dialog) != 0) return;
        FindNextObject(dialog);
        if (ValidateFindReplace(dialog) != 0) {
            WarnNotReplaced(dialog, kSomeNotReplacedText);
            return;
        }
        ReplaceAllObjects(dialog);
        return;
    case IDCANCEL:
    case kCloseButton: DestroyWindow(dialog); return;
    case kNameCombo:
        if (notification == CBN_SELCHANGE) {
            // The search runs before the values are shown. With the filling flag clear, the chosen
            // object's durations then become the From and To bounds.
            OnReplaceCriterionChanged();
            const LRESULT at = SendDlgItemMessageA(dialog, kNameCombo, CB_GETCURSEL, 0, 0);
            if (at >= 0)
                ShowObjectValues(dialog, static_cast<int32_t>(SendDlgItemMessageA(dialog, kNameCombo, CB_GETITEMDATA,
                                                                                   static_cast<WPARAM>(at), 0)));
        }
        return;
    case kElapsedFrom:
    case kElapsedTo:
    case kWorkingFrom:
    case kWorkingTo:
        if (notification == EN_CHANGE) OnReplaceCriterionChanged();
        return;
    case kElapsedFromUnit:
    case kElapsedToUnit:
    case kWorkingFromUnit:
    case kWorkingToUnit:
        if (notification == CBN_SELCHANGE) OnReplaceCriterionChanged();
        return;
    default: break;
    }
    if (id == kNameCheck || id == kElapsedCheck || id == kWorkingCheck) {
        OnReplaceCriterionChanged();
        return;
    }
    for (int r = 0; r < kAttributeRows; ++r) {
        if (id == ReplaceRowCheck(r)) OnReplaceCriterionChanged();
        // Only the find lists start a search; a new choice in a replacement list is read when a
        // replace button is pressed.
        if (id == ReplaceRowFind(r) && notification == CBN_SELCHANGE) OnReplaceCriterionChanged();
    }
}

// Alt with a lower-case letter: the button of that letter.
LRESULT OnMenuCharacter(HWND dialog, WPARAM wParam) {
    static const struct {
        char letter;
        int command;
    } kLetters[] = {{'a', kReplaceAllButton}, {'c', kCloseButton}, {'f', kFindNextButton}, {'r', kReplaceButton}, {'s', kAttributesButton}};
    for (const auto& l : kLetters) {
        // The comparison takes the character as delivered, so a capital letter does not match and
        // gives 0.
        if (static_cast<char>(LOWORD(wParam)) == l.letter) {
            SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(l.command), 0);
            // The high word 1 tells Windows to close the active menu, which marks the key as
            // handled. A result of 0 leaves it unhandled.
            return MAKELONG(0, 1);
        }
    }
    return 0;
}

// Puts the state back to closed. Clearing the handle is what lets OpenFindReplaceDialog create the
// dialog again.
void OnReplaceDestroyed() {
    FindReplaceState& s = FindReplace();
    RemoveFindReplaceHook();
    s.hits.clear();
    s.position = -1;
    s.dialog = 0;
}

}  // namespace

INT_PTR CALLBACK ReplaceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return InitReplaceDialog(dialog);
    case WM_COMMAND: OnReplaceCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_MENUCHAR:
        // A dialog procedure returns just whether it handled the message. The real result of this
        // one has to be stored in DWLP_MSGRESULT before returning TRUE.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, OnMenuCharacter(dialog, wParam));
        return TRUE;
    case kAttributesFlagQuery:
        // The sender passes the address of a 32-bit integer in lParam and reads the answer there;
        // a null pointer is accepted and ignored.
        if (lParam) *reinterpret_cast<int32_t*>(lParam) = FindReplace().attributesShown ? 1 : 0;
        return TRUE;
    case WM_ACTIVATE: {
        const int state = LOWORD(wParam);
        if (state == WA_ACTIVE) InstallFindReplaceHook();
        else if (state == WA_INACTIVE) {
            if (FindReplace().hook) RemoveFindReplaceHook();
            else InstallFindReplaceHook();
        }
        return FALSE;
    }
    case WM_PAINT: {
        SetComboDropWidth(dialog, kNameCombo);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        static const int32_t kReplaceFramed[] = {kUpperFrame, kAttributeFrame};
        DrawDialogControlFrames(dc, dialog, kReplaceFramed, 0, 1, 1);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_DESTROY: OnReplaceDestroyed(); return FALSE;
    default: return FALSE;
    }
}

void OpenFindReplaceDialog(HWND owner) {
    // Just one dialog may exist, because its state is shared. A second call changes nothing and
    // does not bring the open dialog to the front.
    if (FindReplace().dialog) return;
    // The initialiser of a local static runs once, so the template is registered on the first
    // opening and not again.
    static const bool registered = (RegisterReplaceTemplate(), true);
    (void)registered;
    FindReplaceState& s = FindReplace();
    // The state is cleared before the window exists. InitReplaceDialog runs inside the creation
    // call and stores the handle, so clearing it afterwards would lose the dialog.
    s = FindReplaceState{};
    CreateDialogParamA(GetModuleHandle(nullptr), kReplaceTemplateName, owner, ReplaceDlgProc, 0);
}

void ResetFindReplaceDialog() {
    FindReplaceState& s = FindReplace();
    if (!s.dialog) return;
    // Keeps the chosen type but rebuilds its lists and hits from the diagram that is current now.
    ApplyReplaceType(s.dialog);
}

HWND FindReplaceDialog() { return FindReplace().dialog; }

const std::vector<int32_t>& SearchFindReplaceObjects() {
    // The returned reference is to the shared list, which the next search or closing the dialog
    // changes. A caller that wants to keep the hits must copy them.
    RunReplaceSearch();
    return FindReplace().hits;
}

int32_t FindReplacePosition() { return FindReplace().position; }

void ResetFindReplaceForTests() {
    FindReplaceState& s = FindReplace();
    // Destroying the window already removes the hook and clears the hits through WM_DESTROY. The
    // lines after it cover the case that the window is gone but the state is not.
    if (s.dialog && IsWindow(s.dialog)) DestroyWindow(s.dialog);
    RemoveFindReplaceHook();
    s = FindReplaceState{};
}
