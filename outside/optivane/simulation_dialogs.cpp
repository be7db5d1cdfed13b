// The simulation options and output dialogs.
#include "outside/optivane/optivane.h"

#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {
using namespace optivane;

// Offsets of the settings block that the dialog edits.
constexpr uint32_t kConfirmed = 0, kStreamAt = 4, kKeepAt = 41, kWorkingAt = 45, kJobsAt = 49, kIntervalAt = 53,
                   kExponentialAt = 62, kGroupsAt = 81, kGroupCountAt = 85, kAnimationAt = 109;
// The resource-group table: 52-byte groups (key, name, their element entries' handle and count),
// 260-byte element entries (name at 8, concurrency limit, their resource entries' handle and count)
// and 62-byte resource entries (name at 8, capacity, units, duration, its unit, distribution,
// deviation).
constexpr size_t kGroupBytes = 52, kGroupName = 4, kGroupNameBytes = 36, kGroupElements = 40, kGroupElementCount = 44;
// The element entry's fields lie without gaps: the name runs from 8 to 244, the limit from 244 to
// 248, then the handle and the count, which ends at 256 of the 260 bytes.
constexpr size_t kElementBytes = 260, kElementName = 8, kElementNameBytes = 236, kElementLimit = 244,
                 kElementResources = 248, kElementResourceCount = 252;
// The unit and the distribution take one byte each, so the deviation starts at 58, off a four-byte
// boundary, and ends at 62. That is why the fields go through the bytes:: helpers and not through
// a float pointer or a plain struct.
constexpr size_t kResourceBytes = 62, kResourceName = 8, kResourceNameBytes = 36, kResourceCapacity = 44,
                 kResourceUnits = 48, kResourceDuration = 52, kResourceUnit = 56, kResourceDistribution = 57,
                 kResourceDeviation = 58;
// A name's position is the code kept in the resource entry, so unit code 2 is "Hours". Reordering
// the names would change the meaning of stored settings, and a new name also needs the bound 5 in
// TakeFields and ShowLine raised.
constexpr const char* kDurationUnits[] = {"Weeks", "Days", "Hours", "Minutes", "Seconds"};
// As with the units, the position is the stored code; the bound that goes with it is 3.
constexpr const char* kDistributions[] = {"Fixed", "Normal", "Lognormal"};

// One line of the resource-group list: a group, an element entry or a resource entry, with the
// values the dialog edits kept apart until OK.
struct GroupLine {
    enum Kind { Group, Element, Resource } kind = Group;
    // Points into a locked table block, so it may be used only while the OptionsState that read it
    // is alive.
    uint8_t* entry = nullptr;
    // An index and not a pointer, because the vector of lines may move its contents while read()
    // is still adding to it.
    int element = -1;  // the line of the element entry a resource line belongs to
    // Counts only on an element line; a resource line leaves it at 0 and edits its element's value
    // instead.
    int32_t limit = 0;
    float capacity = 0, units = 0, duration = 0, deviation = 0;
    // Kept as stored, even when the code is beyond the names the dialog offers.
    uint8_t unit = 0, distribution = 0;
};

// What the options dialog works on: the block, the lines of its resource-group table (whose blocks
// stay locked while the dialog is open) and the line whose values the fields show.
struct OptionsState {
    // Locked and unlocked by _Call_simopt; the destructor here releases the tables only.
    uint8_t* block = nullptr;
    // The order is also the order of the list box items, so a selected index is used directly as
    // an index here.
    std::vector<GroupLine> lines;
    // One entry for each successful lock, so that every GlobalLock made here is matched by one
    // GlobalUnlock.
    std::vector<HGLOBAL> locked;
    // -1 while no line is shown; TakeFields then leaves the fields alone.
    int shown = -1;

    // The entries of a table kept as a handle and a count in its owner; none when the block is
    // smaller than the count says.
    uint8_t* lockTable(const uint8_t* owner, size_t handleAt, size_t countAt, size_t entryBytes, int32_t* count) {
        *count = 0;
        const auto handle = static_cast<HGLOBAL>(bytes::load_u32(owner, handleAt));
        const int32_t n = bytes::load_i32(owner, countAt);
        // An owner without a table is an ordinary case: the count stays 0 and the caller's loop
        // does not run.
        if (handle == 0 || n <= 0) return nullptr;
        auto* entries = static_cast<uint8_t*>(GlobalLock(handle));
        if (entries == nullptr) return nullptr;
        // Recorded before the size check, so a block that turns out too small is still unlocked by
        // the destructor.
        locked.push_back(handle);
        // Three groups need 3 * 52 = 156 bytes; with a block of 104 bytes the count stays 0 and
        // none of them is shown, not even the two that would fit.
        if (GlobalSize(handle) < static_cast<size_t>(n) * entryBytes) return nullptr;
        *count = n;
        return entries;
    }
    // Flattens the three nested tables depth first. One group with two element entries of one
    // resource each gives group 0, element 1, resource 2, element 3, resource 4, and resource 4
    // has 3 as its element.
    void read() {
        int32_t groups = 0;
        uint8_t* group = lockTable(block, kGroupsAt, kGroupCountAt, kGroupBytes, &groups);
        for (int32_t g = 0; g < groups; ++g, group += kGroupBytes) {
            lines.push_back(GroupLine{GroupLine::Group, group});
            int32_t elements = 0;
            uint8_t* element = lockTable(group, kGroupElements, kGroupElementCount, kElementBytes, &elements);
            for (int32_t e = 0; e < elements; ++e, element += kElementBytes) {
                GroupLine line{GroupLine::Element, element};
                line.limit = bytes::load_i32(element, kElementLimit);
                // Taken before the push, so it is the position this element line is about to get;
                // the resource lines below refer to it.
                const int elementLine = static_cast<int>(lines.size());
                lines.push_back(line);
                int32_t resources = 0;
                uint8_t* r = lockTable(element, kElementResources, kElementResourceCount, kResourceBytes, &resources);
                for (int32_t k = 0; k < resources; ++k, r += kResourceBytes) {
                    GroupLine res{GroupLine::Resource, r, elementLine};
                    res.capacity = bytes::load_f32(r, kResourceCapacity);
                    res.units = bytes::load_f32(r, kResourceUnits);
                    res.duration = bytes::load_f32(r, kResourceDuration);
                    res.unit = r[kResourceUnit];
                    res.distribution = r[kResourceDistribution];
                    res.deviation = bytes::load_f32(r, kResourceDeviation);
                    lines.push_back(res);
                }
            }
        }
    }
    // Copies the edited values back into the locked tables. Lines the user never selected write
    // back what read() took from them, and group lines have nothing to write.
    void write() const {
        for (const GroupLine& line : lines) {
            // The limit comes from the element line alone, since TakeFields has already moved a
            // resource line's limit there.
            if (line.kind == GroupLine::Element) bytes::store_i32(line.entry, kElementLimit, line.limit);
            if (line.kind != GroupLine::Resource) continue;
            bytes::store_f32(line.entry, kResourceCapacity, line.capacity);
            bytes::store_f32(line.entry, kResourceUnits, line.units);
            bytes::store_f32(line.entry, kResourceDuration, line.duration);
            line.entry[kResourceUnit] = line.unit;
            line.entry[kResourceDistribution] = line.distribution;
            bytes::store_f32(line.entry, kResourceDeviation, line.deviation);
        }
    }
    // Runs after the dialog has closed, because write() still needs the entries in place when OK
    // is pressed.
    ~OptionsState() {
        for (HGLOBAL h : locked) GlobalUnlock(h);
    }
};

void RegisterTemplates() {
    // Both dialog entry points call this function, and the flag keeps the second call from
    // registering the templates again.
    static bool registered = false;
    if (registered) return;
    // Static, as is the output array, so the pointers put into the templates stay valid after this
    // function returns. Items with the id 0 are captions and frames that no code here addresses.
    static const DialogItem options[] = {
        {0, "Static", "Number of jobs:"},
        {kJobs, "Edit", ""},
        {0, "Static", "Arrival interval:"},
        {kInterval, "Edit", ""},
        {0, "Static", "Random stream:"},
        {kStream, "Edit", ""},
        {kExponential, "Button", "Exponential arrivals", BS_AUTOCHECKBOX},
        {kWorkingHoursOnly, "Button", "Jobs During Working Hours Only", BS_AUTOCHECKBOX},
        {kKeepJobs, "Button", "Keep job records", BS_AUTOCHECKBOX},
        {kAnimation, "Button", "Animation", BS_AUTOCHECKBOX},
        {0, "Button", "Resource groups", BS_GROUPBOX},
        {kResourceList, "ListBox", "", 0, -1, -1, 0, 64},
        {0, "Static", "Capacity:"},
        {kCapacity, "Edit", ""},
        {0, "Static", "Units:"},
        {kUnits, "Edit", ""},
        {0, "Static", "Duration:"},
        {kDuration, "Edit", ""},
        {0, "Static", "Duration unit:"},
        {kDurationUnit, "ComboBox", "", CBS_DROPDOWNLIST},
        {0, "Static", "Distribution:"},
        {kDistribution, "ComboBox", "", CBS_DROPDOWNLIST},
        {0, "Static", "Deviation (s):"},
        {kDeviation, "Edit", ""},
        {0, "Static", "Concurrency limit:"},
        {kConcurrencyLimit, "Edit", ""},
        {},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
    };
    // Each time says which it is: a job's span by the clock, or working seconds of the run's
    // calendar (the span and everything the engine times within it).
    static const char* const labels[12] = {"Average elapsed time (s):", "Average working time (s):",
                                           "Average processing time (working s):", "Average wait time (working s):",
                                           "Average resource wait time (working s):", "Average total wait (working s):",
                                           "Average transfer time (working s):", "Average external time (working s):",
                                           "Total resource cost:", "Reserved:", "Jobs:", "Working hours:"};
    // Twelve captions, twelve value fields and the OK button make 25 items.
    static DialogItem output[25];
    // Caption and field alternate: i = 3 fills items 6 and 7, and its field gets the id
    // kFirstValue + 3. OutputProc counts on this numbering, so a new label has to go in at the
    // same place there.
    for (int i = 0; i < 12; ++i) {
        output[2 * i] = DialogItem{0, "Static", labels[i]};
        output[2 * i + 1] = DialogItem{kFirstValue + i, "Edit", "", ES_READONLY};
    }
    output[24] = DialogItem{IDOK, "Button", "OK", BS_DEFPUSHBUTTON};
    DialogTemplate a;
    a.caption = "Simulation Options";
    a.items = options;
    a.count = std::size(options);
    RegisterDialogTemplate(0, "SIMOPTIONS", a);
    DialogTemplate b;
    b.caption = "Simulation Output";
    b.items = output;
    b.count = std::size(output);
    RegisterDialogTemplate(0, "SIMOUTPUT", b);
    registered = true;
}

// Shows up to six significant digits without trailing zeros: 2.5 gives "2.5" and 1000000 gives
// "1e+06", a form that Number and FieldOr both read back.
void SetNumber(HWND dialog, int id, double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6g", value);
    SetDlgItemTextA(dialog, id, text);
}
// Text that does not begin with a number gives 0, and anything after a number is ignored, so "12x"
// gives 12. The OK branch applies the ranges itself.
double Number(HWND dialog, int id) {
    char text[48] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::atof(text);
}

// A field's number, or `kept` when the text is no number from 0 to below 1e9.
double FieldOr(HWND dialog, int id, double kept) {
    char text[48] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    while (end != nullptr && *end == ' ') ++end;
    // The whole text must be the number, apart from trailing spaces: "12 " gives 12, while "",
    // "12x", "-1" and "inf" give `kept`. The upper bound also keeps the result inside an int32_t,
    // which the concurrency limit is cast to.
    if (end == text || (end != nullptr && *end != 0) || !std::isfinite(v) || v < 0 || v >= 1e9) return kept;
    return v;
}
int32_t ChosenItem(HWND dialog, int id, int32_t kept, int32_t count) {
    const LRESULT i = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // Without a selection the message answers -1 and `kept` stands, so a stored code the box
    // cannot show survives OK.
    return i >= 0 && i < count ? static_cast<int32_t>(i) : kept;
}

// The concurrency limit is left out because it is also enabled for element lines; ShowLine treats
// it separately.
const int kResourceFields[] = {kCapacity, kUnits, kDuration, kDurationUnit, kDistribution, kDeviation};

// The fields of the shown line go into its values (a resource line's limit into its element's).
void TakeFields(HWND dialog, OptionsState& state) {
    // Has to run while `shown` still names the line whose values are on screen, that is before
    // ShowLine and before write().
    if (state.shown < 0) return;
    GroupLine& line = state.lines[static_cast<size_t>(state.shown)];
    if (line.kind == GroupLine::Group) return;
    // All resource lines of one element share its limit: a change made on one of them appears when
    // a sibling is selected.
    GroupLine& element = line.kind == GroupLine::Element ? line : state.lines[static_cast<size_t>(line.element)];
    // The fraction is cut off, so 2.7 is kept as 2.
    element.limit = static_cast<int32_t>(FieldOr(dialog, kConcurrencyLimit, element.limit));
    if (line.kind != GroupLine::Resource) return;
    line.capacity = static_cast<float>(FieldOr(dialog, kCapacity, line.capacity));
    line.units = static_cast<float>(FieldOr(dialog, kUnits, line.units));
    line.duration = static_cast<float>(FieldOr(dialog, kDuration, line.duration));
    line.deviation = static_cast<float>(FieldOr(dialog, kDeviation, line.deviation));
    line.unit = static_cast<uint8_t>(ChosenItem(dialog, kDurationUnit, line.unit, 5));
    line.distribution = static_cast<uint8_t>(ChosenItem(dialog, kDistribution, line.distribution, 3));
}

// The fields show the line's values; those the line has not are empty and disabled.
void ShowLine(HWND dialog, OptionsState& state, int index) {
    // The list box answers -1 when nothing is selected; that, like an index past the end, means no
    // line is shown.
    state.shown = index >= 0 && static_cast<size_t>(index) < state.lines.size() ? index : -1;
    const GroupLine* line = state.shown >= 0 ? &state.lines[static_cast<size_t>(state.shown)] : nullptr;
    const bool resource = line != nullptr && line->kind == GroupLine::Resource;
    // The line that holds the limit: the element line itself, or the one a resource line belongs
    // to. For a group line or no line it is null, and the limit field is emptied.
    const GroupLine* element = line == nullptr || line->kind == GroupLine::Group ? nullptr
                               : line->kind == GroupLine::Element ? line
                                                                  : &state.lines[static_cast<size_t>(line->element)];
    for (int id : kResourceFields) EnableWindow(GetDlgItem(dialog, id), resource ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, kConcurrencyLimit), element != nullptr ? TRUE : FALSE);
    if (element != nullptr) {
        SetNumber(dialog, kConcurrencyLimit, element->limit);
    } else {
        SetDlgItemTextA(dialog, kConcurrencyLimit, "");
    }
    if (!resource) {
        for (int id : {kCapacity, kUnits, kDuration, kDeviation}) SetDlgItemTextA(dialog, id, "");
        // An index of -1 takes the selection out of a combo box, so no unit or distribution of an
        // earlier line stays visible.
        SendDlgItemMessageA(dialog, kDurationUnit, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendDlgItemMessageA(dialog, kDistribution, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SetNumber(dialog, kCapacity, line->capacity);
    SetNumber(dialog, kUnits, line->units);
    SetNumber(dialog, kDuration, line->duration);
    SetNumber(dialog, kDeviation, line->deviation);
    // A code of 5 or more shows no selection; ChosenItem then returns the old code and OK leaves
    // it unchanged.
    SendDlgItemMessageA(dialog, kDurationUnit, CB_SETCURSEL, line->unit < 5 ? line->unit : static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(dialog, kDistribution, CB_SETCURSEL, line->distribution < 3 ? line->distribution : static_cast<WPARAM>(-1), 0);
}

void FillResourceGroups(HWND dialog, OptionsState& state) {
    // Added in table order, so the combo box index equals the stored code.
    for (const char* unit : kDurationUnits) SendDlgItemMessageA(dialog, kDurationUnit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
    for (const char* kind : kDistributions) SendDlgItemMessageA(dialog, kDistribution, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    for (const GroupLine& line : state.lines) {
        // The indentation shows the level: none for a group, four spaces for an element, eight for
        // a resource. A line is added for each entry, because a skipped one would shift the
        // indexes against state.lines.
        std::string text;
        if (line.kind == GroupLine::Group) text = bytes::load_text(line.entry, kGroupName, kGroupNameBytes);
        if (line.kind == GroupLine::Element) text = "    " + bytes::load_text(line.entry, kElementName, kElementNameBytes);
        if (line.kind == GroupLine::Resource) text = "        " + bytes::load_text(line.entry, kResourceName, kResourceNameBytes);
        SendDlgItemMessageA(dialog, kResourceList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The first resource entry is shown at once.
    int first = -1;
    // Stays -1 when there is no resource entry; then nothing is selected and the fields are empty
    // and disabled.
    for (size_t i = 0; i < state.lines.size() && first < 0; ++i)
        if (state.lines[i].kind == GroupLine::Resource) first = static_cast<int>(i);
    SendDlgItemMessageA(dialog, kResourceList, LB_SETCURSEL, static_cast<WPARAM>(first), 0);
    ShowLine(dialog, state, first);
}

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, which is why the command branch checks it:
    // a dialog gets other messages before that one.
    auto* state = reinterpret_cast<OptionsState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<OptionsState*>(lParam);
        const uint8_t* block = state->block;
        SetNumber(dialog, kJobs, bytes::load_i32(block, kJobsAt));
        SetNumber(dialog, kInterval, bytes::load_f32(block, kIntervalAt));
        SetNumber(dialog, kStream, bytes::load_i32(block, kStreamAt));
        CheckDlgButton(dialog, kExponential, block[kExponentialAt] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kWorkingHoursOnly, bytes::load_i32(block, kWorkingAt) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kKeepJobs, bytes::load_i32(block, kKeepAt) ? BST_CHECKED : BST_UNCHECKED);
        // A stored value of 0 or more means the animation is on, a negative one that it is off.
        CheckDlgButton(dialog, kAnimation, bytes::load_i32(block, kAnimationAt) >= 0 ? BST_CHECKED : BST_UNCHECKED);
        FillResourceGroups(dialog, *state);
        return TRUE;
    }
    if (message != WM_COMMAND || !state) return FALSE;
    if (LOWORD(wParam) == kResourceList && HIWORD(wParam) == LBN_SELCHANGE) {
        // The old line's fields are taken first, since ShowLine overwrites them with the new
        // line's values.
        TakeFields(dialog, *state);
        ShowLine(dialog, *state, static_cast<int>(SendDlgItemMessageA(dialog, kResourceList, LB_GETCURSEL, 0, 0)));
        return TRUE;
    }
    // The settings block and the tables are written only here, so Cancel leaves both as they were.
    if (LOWORD(wParam) == IDOK) {
        uint8_t* block = state->block;
        const double jobs = Number(dialog, kJobs);
        const double interval = Number(dialog, kInterval);
        const double stream = Number(dialog, kStream);
        // An entry outside the range becomes 0. The bound 2e9 lies below the int32_t maximum of
        // 2147483647, so the cast cannot overflow.
        bytes::store_i32(block, kJobsAt, jobs > 0 && jobs < 2e9 ? static_cast<int32_t>(jobs) : 0);
        bytes::store_f32(block, kIntervalAt, interval > 0 && interval < 1e9 ? static_cast<float>(interval) : 0.0f);
        // Streams 0 to 99 are accepted and a fraction is dropped; anything else becomes stream 0.
        bytes::store_i32(block, kStreamAt, stream >= 0 && stream < 100 ? static_cast<int32_t>(stream) : 0);
        block[kExponentialAt] = IsDlgButtonChecked(dialog, kExponential) == BST_CHECKED ? 1 : 0;
        bytes::store_i32(block, kWorkingAt, IsDlgButtonChecked(dialog, kWorkingHoursOnly) == BST_CHECKED ? 1 : 0);
        bytes::store_i32(block, kKeepAt, IsDlgButtonChecked(dialog, kKeepJobs) == BST_CHECKED ? 1 : 0);
        const bool animate = IsDlgButtonChecked(dialog, kAnimation) == BST_CHECKED;
        // Written only when the box was changed, so a stored value such as 12 survives while the
        // animation stays on. Switching it off stores -1, switching it on again stores 5.
        if (animate != (bytes::load_i32(block, kAnimationAt) >= 0)) bytes::store_i32(block, kAnimationAt, animate ? 5 : -1);
        // The line on screen has not been taken over yet, since that otherwise happens on a change
        // of selection; without this call its last edits would be lost.
        TakeFields(dialog, *state);
        state->write();
        bytes::store_i32(block, kConfirmed, 1);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    // Escape and the close box of a dialog arrive as IDCANCEL too.
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK OutputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Points to the parameter of _Call_simout, which stays alive until the modal dialog ends.
        const auto* v = reinterpret_cast<const SimOutputValues*>(lParam);
        // Ten plain numbers fill the first ten fields; the last two fields are put together as
        // text below.
        for (int i = 0; i < 10; ++i) SetNumber(dialog, kFirstValue + i, v->values[i]);
        char text[48];
        // The second number comes first: jobs of {10, 8} read "8 of 10".
        std::snprintf(text, sizeof text, "%d of %d", v->jobs[1], v->jobs[0]);
        SetDlgItemTextA(dialog, kFirstValue + 10, text);
        std::snprintf(text, sizeof text, "%d a day, %d a week", v->hours[0], v->hours[1]);
        SetDlgItemTextA(dialog, kFirstValue + 11, text);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
}  // namespace

extern "C" int32_t _Call_simopt(HWND window, HGLOBAL settings, int32_t) {
    RegisterTemplates();
    auto* block = static_cast<uint8_t*>(GlobalLock(settings));
    // The furthest field used here is the four-byte animation value at 109, which ends at 113. A
    // smaller block is refused before anything in it is read.
    if (!block || GlobalSize(settings) < 114) {
        if (block) GlobalUnlock(settings);
        return IDCANCEL;
    }
    INT_PTR answer = IDCANCEL;
    {
        // The inner scope makes the state release its table locks before the settings block that
        // refers to those tables is unlocked.
        OptionsState state;
        state.block = block;
        state.read();
        // Returns only after EndDialog, so handing the dialog the address of a local is enough.
        answer = DialogBoxParamA(0, "SIMOPTIONS", window, OptionsProc, reinterpret_cast<LPARAM>(&state));
    }
    GlobalUnlock(settings);
    // DialogBoxParamA answers -1 when the dialog cannot be made; that counts as Cancel.
    return answer == IDOK ? IDOK : IDCANCEL;
}

extern "C" void _Call_simout(HWND window, SimOutputValues values, int32_t) {
    RegisterTemplates();
    // The values are this call's own copy, and nothing is reported back, so the dialog's answer is
    // not looked at.
    DialogBoxParamA(0, "SIMOUTPUT", window, OutputProc, reinterpret_cast<LPARAM>(&values));
}
