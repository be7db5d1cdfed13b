// The properties dialog of a connector: what its link record (table 17) says about the flow, and,
// for a real transfer between activities, its medium, transfer duration, dependency type and
// calendar. The template is chosen by the shapes at the connector's two ends; two of them only
// display. OK writes the link and the links of every twin connector of the same flow.
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/typed_value_text.h"
#include "app/documents/item_names.h"
#include "app/documents/record_getters.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace de = diagram_element;
namespace cl = records::connector_link_table;

namespace {

// Each id means the same control in every template, so the handlers needn't know which template is
// open. Where presence matters, they test GetDlgItem for null.
enum ConnectorDialogControl {
    kPhiName = 1513,
    kSourceName = 1511,
    kTargetName = 1512,
    kDependencyCombo = 1602,
    kMediumCombo = 611,
    kMediumButton = 610,
    kDurationEdit = 1503,
    kDurationUnitCombo = 1504,
    kCalendarCombo = 1010,
    kNamesFrame = 130,
    kValuesFrame = 131,
};

constexpr int32_t kMediaTable = 6;
constexpr int32_t kMediaListKind = 3;
constexpr int32_t kCalendarTable = 8;
// Compared both with the kind byte of a diagram element and with the result of GetElementKind for
// a link's target.
constexpr uint8_t kDecisionKind = 8;
constexpr uint8_t kPhiShapeKind = 6;
// Byte offsets into a medium record: the name takes 35 bytes from 5, the duration is a 4-byte
// float at 45 to 48, and the unit is the single byte at 49. ReadMediumRecord keeps just these
// first 50 bytes, so a field added further on needs a larger copy there.
constexpr int32_t kMediumNameAt = 5;
constexpr int32_t kMediumDurationAt = 45;
constexpr int32_t kMediumUnitAt = 49;
constexpr int32_t kDurationDigits = 9;

// Which fields a template carries.
struct ConnectorTemplateShape {
    const char* name;
    // The source name has no flag because each template shows it. The values flag also brings the
    // OK and Medium buttons, so a template without it can only be cancelled; dependency has an
    // effect only together with values.
    bool phi, target, dependency, values;
};
// The names must match the strings that ChooseConnectorTemplate returns, since the dialog is
// opened by name.
constexpr ConnectorTemplateShape kConnectorTemplates[] = {
    {"NEXNOPHI", false, true, true, true},  {"NEXSRCPHI", true, true, true, true},
    {"NEXNOTRGT", true, false, false, true}, {"NEXNOMED", true, true, false, false},
    {"NEXNOMED2", true, false, false, false},
};

// The function-local static is built on first use, so the services can be set during start-up
// whatever the order of static initialization.
ConnectorDialogServices& ConnectorDialogHooks() {
    static ConnectorDialogServices services;
    return services;
}

// Lays the controls out top to bottom with y as the running row. A row that is left out still
// advances y, so the others keep their places: Source is at 26 with or without the Phi row at 12,
// and Medium is at 82 with or without the S/F Flag row at 67.
std::vector<DialogItem> ConnectorTemplateItems(const ConnectorTemplateShape& t) {
    const DWORD readOnly = ES_READONLY | ES_AUTOHSCROLL;
    // Sorting is allowed for media and calendars because they are found again by name or item
    // data. The unit and dependency lists must stay unsorted, because their list index is the
    // value stored in the link.
    const DWORD sortedList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL;
    const DWORD plainList = CBS_DROPDOWNLIST | WS_VSCROLL;
    std::vector<DialogItem> items;
    auto label = [&](const char* text, int y) {
        // Labels share the id -1 since no code addresses them. The offset of 2 centres an 8-high
        // label beside a 12-high field.
        items.push_back({.id = -1, .kind = "Static", .caption = text, .x = 12, .y = y + 2, .cx = 62, .cy = 8});
    };
    items.push_back({.id = kNamesFrame, .kind = "Static", .style = SS_SUNKEN, .x = 7, .y = 7, .cx = 216, .cy = 50});
    int y = 12;
    if (t.phi) {
        label("Phi", y);
        items.push_back({.id = kPhiName, .kind = "Edit", .style = readOnly, .x = 78, .y = y, .cx = 140, .cy = 12});
    }
    y += 14;
    label("Source", y);
    items.push_back({.id = kSourceName, .kind = "Edit", .style = readOnly, .x = 78, .y = y, .cx = 140, .cy = 12});
    y += 14;
    if (t.target) {
        label("Target", y);
        items.push_back({.id = kTargetName, .kind = "Edit", .style = readOnly, .x = 78, .y = y, .cx = 140, .cy = 12});
    }
    if (t.values) {
        items.push_back({.id = kValuesFrame, .kind = "Static", .style = SS_SUNKEN, .x = 7, .y = 62, .cx = 216, .cy = 70});
        y = 67;
        if (t.dependency) {
            label("S/F Flag", y);
            items.push_back({.id = kDependencyCombo, .kind = "ComboBox", .style = plainList, .x = 78, .y = y, .cx = 60, .cy = 60});
        }
        y += 15;
        label("Medium", y);
        items.push_back({.id = kMediumCombo, .kind = "ComboBox", .style = sortedList, .x = 78, .y = y, .cx = 140, .cy = 80});
        y += 15;
        label("Transfer Duration", y);
        items.push_back({.id = kDurationEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .x = 78, .y = y, .cx = 60, .cy = 12});
        items.push_back({.id = kDurationUnitCombo, .kind = "ComboBox", .style = plainList, .x = 142, .y = y, .cx = 76, .cy = 80});
        y += 15;
        label("Calendar", y);
        items.push_back({.id = kCalendarCombo, .kind = "ComboBox", .style = sortedList, .x = 78, .y = y, .cx = 140, .cy = 80});
        items.push_back({.id = kMediumButton, .kind = "Button", .caption = "&Medium", .style = BS_PUSHBUTTON, .x = 230, .y = 44, .cx = 50, .cy = 14});
        items.push_back({.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 230, .y = 7, .cx = 50, .cy = 14});
    } else {
        // The frame id exists in the display-only templates too, but hidden and only 4 units high.
        items.push_back({.id = kValuesFrame, .kind = "Static", .style = SS_SUNKEN, .x = 7, .y = 62, .cx = 216, .cy = 4, .hidden = true});
    }
    items.push_back({.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 230, .y = 25, .cx = 50, .cy = 14});
    return items;
}

void RegisterConnectorDialogTemplates() {
    for (const ConnectorTemplateShape& t : kConnectorTemplates) {
        const std::vector<DialogItem> items = ConnectorTemplateItems(t);
        DialogTemplate dialog;
        dialog.caption = "Connector Object";
        dialog.items = items.data();
        dialog.count = items.size();
        RegisterDialogTemplate(GetModuleHandle(nullptr), t.name, dialog);
    }
}

// The dialog's working state, from WM_INITDIALOG until it closes (one at a time: it is modal).
struct ConnectorDialogState {
    // The record that OK writes back. For a flow into a Decision it may be a twin's record instead
    // of the one the dialog was opened for.
    records::RecordBuffer link{cl::size};
    bool linkRead = false;
    // Failed doubles as "no lock held", which lets ReleaseMediaLock be called at any time.
    int32_t lockCode = repo_lock::Failed;
    // Set from the presence of the combo; when false, OK leaves the dependency type of the main
    // link and of its twins as stored.
    bool dependencyShown = false;
};

// The single shared state. InitConnectorDialog resets it on opening, so nothing carries over from
// an earlier dialog.
ConnectorDialogState& ConnectorDialog() {
    static ConnectorDialogState state;
    return state;
}

// The medium record of table 6 with the key (list kind 3); false when there is none.
bool ReadMediumRecord(int32_t key, std::vector<uint8_t>& out) {
    RepoReply found = RunRepoRequest(repo_op::FindAll, kMediaTable, 0, 1, &key);
    bool ok = false;
    if (found.status == 0 && found.block) {
        const SIZE_T size = GlobalSize(found.block);
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            if (size >= static_cast<SIZE_T>(kMediumUnitAt + 1) && p[0] == kMediaListKind) {
                out.assign(p, p + kMediumUnitAt + 1);
                ok = true;
            }
            GlobalUnlock(found.block);
        }
    }
    if (found.block) GlobalFree(found.block);
    return ok;
}

// Key 0 shows "(None)". For other keys the buffer is emptied first, so a lookup that writes
// nothing shows a blank field and not "(None)". Trailing blanks are cut: "Send   " becomes "Send".
void ShowItemName(HWND dialog, int controlId, int32_t table, int32_t key) {
    char name[300] = "(None)";
    if (key != 0) {
        name[0] = 0;
        GetRepoItemName(table, key, name, 0);
        for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = 0;
    }
    SetDlgItemTextA(dialog, controlId, name);
}

// Clears both controls before anything else, so an amount of 0 leaves the text empty and no unit
// selected. OnMediumChosen uses this to wipe the old duration.
void ShowDuration(HWND dialog, float amount, uint8_t unit) {
    SetDlgItemTextA(dialog, kDurationEdit, "");
    SendDlgItemMessageA(dialog, kDurationUnitCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (amount == 0.0f) return;
    char text[100] = {};
    FormatTypedValue(2, &amount, text, 0);
    SetDlgItemTextA(dialog, kDurationEdit, text);
    // The unit is used directly as a list index: unit 2 selects the third entry, which
    // FillFixedLists loaded from string 541.
    SendDlgItemMessageA(dialog, kDurationUnitCombo, CB_SETCURSEL, unit, 0);
}

// Selects the entry whose whole text matches, and leaves the selection alone for an empty name or
// no match. CB_SETCURSEL sends no CBN_SELCHANGE, so selecting a medium here does not run
// OnMediumChosen and the duration on display survives.
void SelectByName(HWND dialog, int controlId, const char* name) {
    if (!name[0]) return;
    const LRESULT at = SendDlgItemMessageA(dialog, controlId, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(name));
    if (at >= 0) SendDlgItemMessageA(dialog, controlId, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Goes from key to record to name, because the combo is searched by text. The list must therefore
// be filled before this is called.
void SelectMedium(HWND dialog, int32_t key) {
    std::vector<uint8_t> medium;
    if (key <= 0 || !ReadMediumRecord(key, medium)) return;
    const std::string name = bytes::load_text(medium.data(), kMediumNameAt, 35);
    SelectByName(dialog, kMediumCombo, name.c_str());
}

void SelectCalendar(HWND dialog, int32_t key) {
    char name[100] = {};
    if (key > 0) GetRepoItemName(kCalendarTable, key, name, 0);
    SelectByName(dialog, kCalendarCombo, name);
}

// The order of the strings is part of the data format: 539 to 543 become unit indexes 0 to 4, and
// 400 to 403 become dependency types 0 to 3. Inserting a string in the middle would change the
// meaning of stored links.
void FillFixedLists(HWND dialog) {
    char text[64];
    for (UINT id = 539; id <= 543; ++id) {
        text[0] = 0;
        LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
        SendDlgItemMessageA(dialog, kDurationUnitCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    for (UINT id = 400; id <= 403; ++id) {
        text[0] = 0;
        LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
        SendDlgItemMessageA(dialog, kDependencyCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    const ConnectorDialogServices& hooks = ConnectorDialogHooks();
    // Display-only templates have no such combos, and the services may not be set; in either case
    // the list is skipped.
    if (GetDlgItem(dialog, kMediumCombo) && hooks.loadMedia) hooks.loadMedia(dialog, kMediaListKind, kMediumCombo, 1);
    if (GetDlgItem(dialog, kCalendarCombo) && hooks.loadCalendars) hooks.loadCalendars(dialog, kCalendarCombo);
}

// For a link into a Decision: the link of a top-level twin of the same flow that leads to an element
// that is not a Decision; false when there is none.
bool FindNonDecisionTwinLink(int32_t linkKey, records::RecordBuffer& out) {
    std::vector<int32_t> elementIds;
    std::vector<int32_t> twinKeys;
    {
        ElementArray array;
        if (!array.ok()) return false;
        for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
            const uint8_t* c = array.at(i);
            if (ElementInt(c, de::kLevelId) == 0 && ElementObjectId(c) == linkKey)
                elementIds.push_back(ElementInt(c, de::kElementId));
        }
        for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
            const uint8_t* c = array.at(i);
            if (ElementInt(c, de::kLevelId) != 0 || ElementObjectId(c) == 0 || ElementObjectId(c) == linkKey) continue;
            for (int32_t id : elementIds)
                if (ElementInt(c, de::kElementId) == id) twinKeys.push_back(ElementObjectId(c));
        }
    }
    // Candidates are tried in array order and the first readable one with a non-Decision target
    // wins, so a duplicate key does no harm. The output is assigned only on success.
    for (int32_t key : twinKeys) {
        records::RecordBuffer twin(cl::size);
        if (!ReadLinkRecord(key, twin)) continue;
        if (GetElementKind(twin.get(cl::target)) == kDecisionKind) continue;
        out = twin;
        return true;
    }
    return false;
}

// A flow into a Decision with no other link to show: the dialog keeps only its names.
void FitToNamesFrame(HWND dialog) {
    HWND names = GetDlgItem(dialog, kNamesFrame);
    if (!names) return;
    RECT box{};
    GetWindowRect(names, &box);
    RECT window{};
    GetWindowRect(dialog, &window);
    MoveWindow(dialog, window.left, window.top, window.right - window.left, box.bottom - window.top + 10, TRUE);
}

// Expects filled lists, since each value is shown by selecting an entry. The duration comes from
// the link itself and not from the medium, so a duration changed by the user is shown again.
void ShowLinkValues(HWND dialog, const records::RecordBuffer& link) {
    ShowDuration(dialog, link.get(cl::lag_value), link.get(cl::lag_unit));
    SelectMedium(dialog, link.get(cl::lag_setting));
    SelectCalendar(dialog, link.get(cl::calendar));
    SendDlgItemMessageA(dialog, kDependencyCombo, CB_SETCURSEL, link.get(cl::dependency_type), 0);
}

BOOL InitConnectorDialog(HWND dialog) {
    ConnectorDialogState& s = ConnectorDialog();
    s = ConnectorDialogState{};
    s.dependencyShown = GetDlgItem(dialog, kDependencyCombo) != 0;
    // Only the low 16 bits are the link key: 0x00020015 gives 0x15, that is 21.
    const int32_t key = SetCurrentElementObjectId(0) & 0xFFFF;
    // Without a link record OK would write an empty record over nothing: only Cancel is offered.
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    if (key == 0) return TRUE;
    // The media table stays locked while the dialog is open. Both ways of closing it, OK and
    // Cancel, go through ReleaseMediaLock.
    s.lockCode = LockRepoTable(kMediaTable, 1);
    if (s.lockCode == repo_lock::Failed) {
        ShowCatalogError(dialog, 0, 1);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    char caption[200] = {};
    LoadStringA(GetModuleHandleA(nullptr), 891, caption, sizeof caption);
    char title[100] = {};
    GetWindowTextA(dialog, title, sizeof title);
    // String 891 is put in front of the title that the template already has.
    SetWindowTextA(dialog, (std::string(caption) + title).c_str());
    FillFixedLists(dialog);
    // From here the lists are filled but OK is still disabled; linkRead stays false, which also
    // stops OnConnectorDialogOk.
    if (!ReadLinkRecord(key, s.link)) return TRUE;
    s.linkRead = true;
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    ShowItemName(dialog, kPhiName, 16, s.link.get(cl::passes_through));
    ShowItemName(dialog, kSourceName, 15, s.link.get(cl::source));
    ShowItemName(dialog, kTargetName, 15, s.link.get(cl::target));
    if (GetElementKind(s.link.get(cl::target)) == kDecisionKind) {
        records::RecordBuffer twin(cl::size);
        if (FindNonDecisionTwinLink(key, twin)) {
            // From now on OK edits the twin's record, and WriteTwinLinks starts from the twin's
            // key. The names shown above remain those of the link the dialog was opened for.
            s.link = twin;
            ShowLinkValues(dialog, s.link);
        } else {
            FitToNamesFrame(dialog);
        }
    } else {
        ShowLinkValues(dialog, s.link);
    }
    SelectCalendar(dialog, s.link.get(cl::calendar));
    return TRUE;
}

// Replaces the duration with the chosen medium's own. The fields are cleared first, so a medium
// that can't be read leaves them empty and not with the previous medium's values.
void OnMediumChosen(HWND dialog) {
    ShowDuration(dialog, 0.0f, 0);
    std::vector<uint8_t> medium;
    const int32_t key = GetComboSelData(dialog, kMediumCombo);
    if (key <= 0 || !ReadMediumRecord(key, medium)) return;
    ShowDuration(dialog, bytes::load_f32(medium.data(), kMediumDurationAt), medium[kMediumUnitAt]);
}

// The choice is remembered as text because reloading the list can move entries to other indexes.
// Selecting it again by name sends no change notice, so a duration already typed is kept.
void OnMediaList(HWND dialog) {
    char chosen[100] = {};
    GetDlgItemTextA(dialog, kMediumCombo, chosen, sizeof chosen);
    const ConnectorDialogServices& hooks = ConnectorDialogHooks();
    if (hooks.showMediaList) hooks.showMediaList(kMediaListKind, dialog, 0);
    if (hooks.loadMedia) hooks.loadMedia(dialog, kMediaListKind, kMediumCombo, 1);
    SelectByName(dialog, kMediumCombo, chosen);
}

void ReleaseMediaLock(ConnectorDialogState& s) {
    if (s.lockCode != repo_lock::Failed) ReleaseRepoTable(s.lockCode, kMediaTable, 1);
    // Marks the lock as given back, so a second call does nothing.
    s.lockCode = repo_lock::Failed;
}

// The twins of the flow (same element id, another object) whose link leads to an element that is
// not a Decision take the dialog's values, the duration exactly as it was stored in the main link.
void WriteTwinLinks(const ConnectorDialogState& s) {
    const int32_t key = s.link.get(cl::key);
    std::vector<int32_t> elementIds;
    std::vector<int32_t> connectors;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
            const uint8_t* c = array.at(i);
            if (ElementInt(c, de::kLevelId) == 0 && ElementObjectId(c) == key) {
                elementIds.push_back(ElementInt(c, de::kElementId));
                // The array positions are kept so that these connectors can be redrawn at the end.
                connectors.push_back(i);
            }
        }
    }
    // A set, because several connectors can carry the same link and each twin record should be
    // written once. Unlike the first pass, this one doesn't test the level, so connectors of every
    // level count.
    std::set<int32_t> twinKeys;
    {
        ElementArray array;
        for (int32_t i = de::kFirstElement; array.ok() && i <= array.lastConnector() && i < array.count(); ++i) {
            const uint8_t* c = array.at(i);
            const int32_t other = ElementObjectId(c);
            if (other == 0 || other == key) continue;
            for (int32_t id : elementIds)
                if (ElementInt(c, de::kElementId) == id) twinKeys.insert(other);
        }
    }
    for (int32_t twinKey : twinKeys) {
        records::RecordBuffer twin(cl::size);
        if (!ReadLinkRecord(twinKey, twin)) continue;
        // Links into a Decision keep their own values.
        if (GetElementKind(twin.get(cl::target)) == kDecisionKind) continue;
        twin.set(cl::lag_value, s.link.get(cl::lag_value));
        twin.set(cl::lag_unit, s.link.get(cl::lag_unit));
        twin.set(cl::second_amount, 0.0f);
        twin.set(cl::second_amount_unit, uint8_t{0});
        twin.set(cl::lag_setting, s.link.get(cl::lag_setting));
        twin.set(cl::link_code, 0);
        if (s.dependencyShown) twin.set(cl::dependency_type, s.link.get(cl::dependency_type));
        // A failed write ends the loop: twins already written stay changed, the rest are left as
        // they were, and the connectors are still redrawn.
        if (UpdateConnectorLink(twin.data()) != 0) break;
    }
    for (int32_t c : connectors) InvalidateConnector(c);
}

// Moves the controls into s.link, writes it, then the twins, and closes last. An error before or
// during the main write returns with the dialog open and the lock still held, so the user can
// correct the input and press OK again.
void OnConnectorDialogOk(HWND dialog) {
    ConnectorDialogState& s = ConnectorDialog();
    if (!s.linkRead) return;
    records::RecordBuffer& link = s.link;
    // Cleared up front, so a link without a medium is stored without a duration: 2.5 typed with no
    // medium chosen is saved as 0.
    link.set(cl::lag_value, 0.0f);
    link.set(cl::lag_unit, uint8_t{0});
    link.set(cl::second_amount, 0.0f);
    link.set(cl::second_amount_unit, uint8_t{0});
    const int32_t medium = GetComboSelData(dialog, kMediumCombo);
    link.set(cl::lag_setting, medium > 0 ? medium : 0);
    link.set(cl::link_code, 0);
    const int32_t calendar = GetComboSelData(dialog, kCalendarCombo);
    link.set(cl::calendar, calendar);
    // Both calendar fields of the link take the one calendar the dialog offers.
    link.set(cl::second_calendar, calendar);
    if (medium > 0) {
        // Filled by ReadDurationControls: bytes 0 to 3 are the float amount and byte 4 is the
        // unit.
        uint8_t duration[5] = {};
        if (const int32_t error = ReadDurationControls(dialog, kDurationEdit, kDurationUnitCombo, duration); error != 0) {
            ShowCatalogError(dialog, error, 0);
            // The link has been altered only in memory here; the next OK sets these fields afresh
            // from the controls.
            return;
        }
        link.set(cl::lag_value, bytes::load_f32(duration, 0));
        link.set(cl::lag_unit, duration[4]);
    }
    if (s.dependencyShown) {
        const LRESULT at = SendDlgItemMessageA(dialog, kDependencyCombo, CB_GETCURSEL, 0, 0);
        // With no selection CB_GETCURSEL returns -1, and the stored type is kept.
        if (at >= 0 && at != link.get(cl::dependency_type)) link.set(cl::dependency_type, static_cast<uint8_t>(at));
    }
    if (UpdateConnectorLink(link.data()) != 0) return;
    WriteTwinLinks(s);
    SetDialogChanged(CurrentDiagramWindow());
    ReleaseMediaLock(s);
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ConnectorDlgProcImpl(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return InitConnectorDialog(dialog);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        static const int32_t kFramed[] = {kPhiName, kSourceName, kTargetName, kDependencyCombo,
                                          kMediumCombo, kDurationEdit, kDurationUnitCombo, kCalendarCombo};
        // The two numbers are the first and last index into kFramed, here 0 and 7, so an added id
        // is included by itself.
        DrawDialogControlFrames(dc, dialog, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        // Zero leaves the colours to the default dialog handling.
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kMediumCombo:
            // Other notices from the combo, such as focus or drop-down changes, must not reset the
            // duration.
            if (HIWORD(wParam) == CBN_SELCHANGE) OnMediumChosen(dialog);
            return TRUE;
        case kMediumButton: OnMediaList(dialog); return TRUE;
        case IDOK: OnConnectorDialogOk(dialog); return TRUE;
        case IDCANCEL:
            ReleaseMediaLock(ConnectorDialog());
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// The shapes at the connector's two ends pick the template.
const char* ChooseConnectorTemplate(int32_t connector) {
    const int32_t start = FindConnectorSource(connector);
    const int32_t end = FindConnectorTarget(connector);
    uint8_t startKind = 0, endKind = 0;
    {
        ElementArray array;
        if (array.isElement(start)) startKind = array.at(start)[de::kKind];
        if (array.isElement(end)) endKind = array.at(end)[de::kKind];
    }
    if (startKind == kPhiShapeKind) return endKind == kDecisionKind ? "NEXNOMED" : "NEXSRCPHI";
    if (endKind == kPhiShapeKind) return LeadsOnlyToDecisions(connector) ? "NEXNOMED2" : "NEXNOTRGT";
    if (endKind == kDecisionKind) return "NEXNOMED";
    return "NEXNOPHI";
}

}  // namespace

// Returns the services that were set before, so a caller can put them back later.
ConnectorDialogServices SetConnectorDialogServices(const ConnectorDialogServices& services) {
    const ConnectorDialogServices before = ConnectorDialogHooks();
    ConnectorDialogHooks() = services;
    return before;
}

INT_PTR CALLBACK ConnectorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return ConnectorDlgProcImpl(dialog, message, wParam, lParam);
}

const char* ConnectorDialogTemplateFor(int32_t connector) { return ChooseConnectorTemplate(connector); }

// Settles which connector is meant and stores it in the diagram state before opening the dialog,
// then blocks until the dialog closes. Without a selected element, or with one beyond the last
// connector, it does nothing.
void ShowConnectorDialog(HWND owner) {
    DiagramState& d = CurrentDiagram();
    int32_t selected = d.selectedIndex;
    uint32_t ref = 0;
    {
        ElementArray array;
        if (!array.isElement(selected) || selected > array.lastConnector()) return;
        ref = static_cast<uint32_t>(ElementInt(array.at(selected), de::kObjectId));
        // On the top level a connector standing for an outer flow is edited through its top-level twin.
        if (d.level.levelDepth == 1 && (ref >> 16) != 0) {
            const int32_t elementId = ElementInt(array.at(selected), de::kElementId);
            for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
                const uint8_t* c = array.at(i);
                const auto other = static_cast<uint32_t>(ElementInt(c, de::kObjectId));
                // The twin has the same element id, lies on level 0 and has a zero high half. The
                // loop doesn't stop at a match, so the last one counts; with none, the selected
                // connector itself is used.
                if (ElementInt(c, de::kLevelId) == 0 && ElementInt(c, de::kElementId) == elementId && (other >> 16) == 0) {
                    selected = i;
                    ref = other;
                }
            }
        }
    }
    // The twin becomes the selection for good: nothing here restores the earlier one, even after
    // Cancel.
    d.selectedIndex = selected;
    d.level.editIndex = selected;
    d.level.editObjectRef = ref;
    RegisterConnectorDialogTemplates();
    DialogBoxParamA(GetModuleHandle(nullptr), ChooseConnectorTemplate(selected), owner, ConnectorDlgProc, 0);
}
