// The notification page of the task and process dialogs ("NOTIFY", "PROCNOTIFY"; "NOTIFY_31" and
// "PROCNOTIFY_31" in editing mode 1, which have no "2nd Notification" box): who is notified when an
// element is not handled in time, after how long, and whether a second notification follows. It
// edits the host's working copy of the element record.
#include "app/orgdialogs/org_services.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_text.h"
#include "app/documents/item_names.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// The page is driven by its host through numbered messages: 1177 loads the element record into the
// controls, 1174 packs the controls back and answers with 0 or an error code, and 1175 and 1176
// are just answered with 0. The record pointer, the list loaders and the pick sheets come from the
// shared NotificationPageServices, which have to be set before the page is created because
// WM_INITDIALOG already fills the lists. Which controls are enabled is worked out afresh from the
// notification kind and the check boxes by EnableNotificationControls, so it has to run after any
// change to them.
constexpr int kKindCombo = 93;
constexpr int kEmployeeCombo = 811;
constexpr int kSecondFieldCombo = 812;
constexpr int kDurationFieldCombo = 813;
constexpr int kKindFiveFieldCombo = 814;
constexpr int kDurationEdit = 1008;
constexpr int kDurationUnitCombo = 1009;
constexpr int kDecisionEdit = 1018;
constexpr int kDecisionUnitCombo = 1019;
constexpr int kDurationFromField = 1035;
constexpr int kSecondFromField = 1036;
constexpr int kSecondNotification = 1037;
constexpr int kEmployeeButton = 1030;
constexpr int kEmployeeLabel = 219;
constexpr int kFieldsButton = 824;
// First of a run of consecutive strings: kind 0 is 10400, kind 6 is 10406.
constexpr UINT kFirstNotificationKindString = 10400;
constexpr int32_t kEmployeeTable = 26;
constexpr int32_t kDataFieldTable = 58;

struct NotificationPageState {
    NotificationPageServices services;
};

NotificationPageState& NotificationPages() {
    static NotificationPageState state;
    return state;
}

// Replaces the services by empty ones. The page copes with that: lists stay empty, and loading or
// packing does nothing for want of a record.
const win32::ResetRegistration kResetNotificationPages([] { NotificationPages() = NotificationPageState{}; });

// Asks the host at each use and keeps no pointer, so the host may change the element between two
// messages. Null without a service or an element; callers then leave page and record alone.
uint8_t* NotifiedElement() {
    const NotificationPageServices& s = NotificationPages().services;
    return s.elementRecord ? s.elementRecord() : nullptr;
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
// In the "_31" templates the second notification box does not exist; its handle is null and the
// call changes nothing.
void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }
// The control's own visibility, whether or not the page is on show yet; false when it is absent.
bool Visible(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    // Reads the style bit because IsWindowVisible also looks at the parents: on a hidden page it
    // would make the second notification box look absent, and its setting would be packed wrongly.
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The selected entry's key, or -1 when nothing (or the blank entry) is selected.
int32_t SelectedKey(HWND page, int id) {
    const LRESULT index = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return -1;
    const auto key = static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    // Both item data 0 and the failure value -1 of CB_GETITEMDATA end up as -1, so callers need a
    // single test for a missing choice.
    return key > 0 ? key : -1;
}

std::string SelectedText(HWND page, int id) {
    const LRESULT index = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    char text[400] = {};
    // The length excludes the final zero: 399 characters fit, 400 are refused and count as no
    // text.
    if (SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof(text)))
        return {};
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Selects the entry whose text, blanks trimmed, is the name; nothing for an empty name.
void SelectNamed(HWND page, int id, const std::string& name) {
    // Clearing first means that a name not found leaves the combo without a selection rather than
    // with the old one.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const std::string wanted = TrimmedText(name);
    if (wanted.empty()) return;
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[400] = {};
        if (SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof(text))) continue;
        SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        // Both sides are trimmed because stored names can be padded with blanks. Among entries of
        // equal name the first one wins.
        if (TrimmedText(text) == wanted) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// Finds the entry by the name behind the key, not by its item data. A key of 0, or a name that
// cannot be read, leaves the combo without a selection; packing then answers 20 if that field is
// needed.
void SelectItemOfKey(HWND page, int id, int32_t table, int32_t key) {
    char name[300] = {};
    if (key > 0 && GetRepoItemName(table, key, name, 0) != 0) name[0] = 0;
    SelectNamed(page, id, key > 0 ? name : "");
}

void FillUnitCombo(HWND page, int id) {
    FillDurationUnitCombo(page, id);
    // Item data equals the index, 0 to 4, so a unit byte from the record can serve directly as the
    // position in SelectUnit.
    for (WPARAM unit = 0; unit < 5; ++unit) SendDlgItemMessageA(page, id, CB_SETITEMDATA, unit, static_cast<LPARAM>(unit));
}

void SelectUnit(HWND page, int id, uint8_t unit) {
    // A unit of 5 or more has no entry and clears the selection.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, unit < 5 ? unit : static_cast<WPARAM>(-1), 0);
}

// Empties the four lists before loading, so a refill does not add to the old entries. The three
// data field combos get the same list; a missing service leaves its lists empty.
void FillPickCombos(HWND page) {
    const NotificationPageServices& s = NotificationPages().services;
    for (int id : {kEmployeeCombo, kDurationFieldCombo, kSecondFieldCombo, kKindFiveFieldCombo})
        SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    if (s.loadEmployeeCombo) s.loadEmployeeCombo(page, kEmployeeCombo);
    if (s.loadDataFieldCombo) {
        for (int id : {kDurationFieldCombo, kSecondFieldCombo, kKindFiveFieldCombo}) s.loadDataFieldCombo(page, id);
    }
}

void FillNotificationCombos(HWND page) {
    // Editing mode 1 has no kind 6. The kinds are added in order to a combo without CBS_SORT, so
    // index and kind agree, which ShowNotificationSettings relies on when it selects by kind.
    const int32_t kinds = OrgValues().editingMode == 1 ? 6 : 7;
    for (int32_t kind = 0; kind < kinds; ++kind) {
        char text[64] = {};
        LoadStringA(GetModuleHandle(nullptr), kFirstNotificationKindString + static_cast<UINT>(kind), text, sizeof text);
        const LRESULT at = SendDlgItemMessageA(page, kKindCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageA(page, kKindCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), kind);
    }
    SendDlgItemMessageA(page, kKindCombo, CB_SETCURSEL, 0, 0);
    FillUnitCombo(page, kDurationUnitCombo);
    FillUnitCombo(page, kDecisionUnitCombo);
    FillPickCombos(page);
}

int32_t SelectedKind(HWND page) {
    const LRESULT index = SendDlgItemMessageA(page, kKindCombo, CB_GETCURSEL, 0, 0);
    // No selection counts as kind 0, the kind without settings.
    return index < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, kKindCombo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Starts with the listed inputs disabled and switches on what the current choices need, so nothing
// stays enabled from an earlier kind.
void EnableNotificationControls(HWND page) {
    ShowWindow(GetDlgItem(page, kEmployeeLabel), SW_HIDE);
    for (int id : {kEmployeeCombo, kDurationEdit, kDurationUnitCombo, kDecisionEdit, kDecisionUnitCombo, kKindFiveFieldCombo,
                   kDurationFieldCombo, kSecondFieldCombo, kSecondNotification, kDurationFromField, kSecondFromField})
        Enable(page, id, false);
    const int32_t kind = SelectedKind(page);
    // Kinds 0 and 6 take neither a duration nor a second notification.
    if (kind < 1 || kind > 5) return;
    Enable(page, kDurationFromField, true);
    if (Checked(page, kDurationFromField)) {
        Enable(page, kDurationFieldCombo, true);
    } else {
        Enable(page, kDurationEdit, true);
        Enable(page, kDurationUnitCombo, true);
    }
    Enable(page, kSecondNotification, true);
    // The second group is open when the box is checked, and also when the page has no such box.
    // Only a visible, unchecked box keeps it closed.
    if (!(Visible(page, kSecondNotification) && !Checked(page, kSecondNotification))) {
        Enable(page, kSecondFromField, true);
        if (Checked(page, kSecondFromField)) {
            Enable(page, kSecondFieldCombo, true);
        } else {
            Enable(page, kDecisionEdit, true);
            Enable(page, kDecisionUnitCombo, true);
        }
    }
    if (kind == 4) {
        Enable(page, kEmployeeCombo, true);
        ShowWindow(GetDlgItem(page, kEmployeeButton), SW_SHOW);
        ShowWindow(GetDlgItem(page, kEmployeeLabel), SW_SHOW);
    }
    if (kind == 5) Enable(page, kKindFiveFieldCombo, true);
}

// A duration takes five bytes: a float at 0 and the unit at 4. ClearDuration writes the same
// layout.
void ShowDuration(HWND page, int editId, int unitId, const uint8_t* duration) {
    char text[100] = {};
    FormatTypedValue(2, duration, text, sizeof text);
    SetDlgItemTextA(page, editId, text);
    SelectUnit(page, unitId, duration[4]);
}

// Sets values only; EnableNotificationControls has to follow, since it reads the kind and the
// boxes set here.
void ShowNotificationSettings(HWND page) {
    const uint8_t* e = NotifiedElement();
    if (!e) return;
    const uint8_t kind = e[432];
    SendDlgItemMessageA(page, kKindCombo, CB_SETCURSEL, kind, 0);
    CheckDlgButton(page, kDurationFromField, BST_UNCHECKED);
    CheckDlgButton(page, kSecondFromField, BST_UNCHECKED);
    if (kind != 0) {
        // Byte 596 tells where the first duration comes from: 1 means the data field whose key is
        // at 597, otherwise the value stored at 437.
        if (e[596] == 1) {
            CheckDlgButton(page, kDurationFromField, BST_CHECKED);
            SelectItemOfKey(page, kDurationFieldCombo, kDataFieldTable, bytes::load_i32(e, 597));
        } else {
            ShowDuration(page, kDurationEdit, kDurationUnitCombo, e + 437);
        }
        // Byte 601 holds three states: 2 is no second notification, 1 takes its time from the data
        // field at 602, 0 takes it from the duration at 482. Both 0 and 1 therefore check the box.
        CheckDlgButton(page, kSecondNotification, e[601] == 2 ? BST_UNCHECKED : BST_CHECKED);
        if (e[601] == 1) {
            CheckDlgButton(page, kSecondFromField, BST_CHECKED);
            SelectItemOfKey(page, kSecondFieldCombo, kDataFieldTable, bytes::load_i32(e, 602));
        } else if (e[601] == 0) {
            ShowDuration(page, kDecisionEdit, kDecisionUnitCombo, e + 482);
        }
        if (kind == 4) SelectItemOfKey(page, kEmployeeCombo, kEmployeeTable, bytes::load_i32(e, 433));
        if (kind == 5) SelectItemOfKey(page, kKindFiveFieldCombo, kDataFieldTable, bytes::load_i32(e, 592));
    }
}

// Refills the pick lists (their records may have changed meanwhile) and keeps the selections.
void RefreshNotificationCombos(HWND page) {
    const int ids[] = {kEmployeeCombo, kDurationFieldCombo, kSecondFieldCombo, kKindFiveFieldCombo};
    std::string selected[std::size(ids)];
    // All the texts must be taken before the refill, which empties the four combos.
    for (size_t i = 0; i < std::size(ids); ++i) selected[i] = SelectedText(page, ids[i]);
    FillPickCombos(page);
    for (size_t i = 0; i < std::size(ids); ++i) SelectNamed(page, ids[i], selected[i]);
}

void ClearDuration(uint8_t* duration) {
    bytes::store_f32(duration, 0, 0.0f);
    duration[4] = 0;
}

// Packs the controls into the element; 0, or the code to show (the focus is then on the control).
int32_t ReadNotificationSettings(HWND page) {
    uint8_t* e = NotifiedElement();
    if (!e) return 0;
    // Cleared up front, so that a branch not taken leaves no old key or duration behind: switching
    // from a data field to a typed duration must leave 596 and 597 at 0. On an error return the
    // element keeps what was packed up to that point.
    e[432] = 0;
    ClearDuration(e + 437);
    ClearDuration(e + 482);
    bytes::store_i32(e, 592, 0);
    e[596] = 0;
    bytes::store_i32(e, 597, 0);
    e[601] = 0;
    bytes::store_i32(e, 602, 0);
    const int32_t kind = SelectedKind(page);
    e[432] = static_cast<uint8_t>(kind);
    if (kind < 1 || kind > 5) return 0;
    if (Checked(page, kDurationFromField)) {
        e[596] = 1;
        const int32_t field = SelectedKey(page, kDurationFieldCombo);
        // The comma expression moves the focus to the combo and still returns 20, the code for a
        // missing choice in all the lists of this page.
        if (field < 0) return SetFocus(GetDlgItem(page, kDurationFieldCombo)), 20;
        bytes::store_i32(e, 597, field);
    } else if (const int32_t code = ReadDurationControlsBelowLimit(page, kDurationEdit, kDurationUnitCombo, e + 437)) {
        return code;
    }
    // A page without the second notification box always reads the decision time and leaves byte
    // 601 at 0, the same state as a checked box with a typed duration.
    bool readDecision = !Visible(page, kSecondNotification);
    if (!readDecision) {
        if (!Checked(page, kSecondNotification)) {
            // With the box unchecked nothing more is read for the second notification, so leftover
            // text in the disabled decision edit cannot cause an error.
            e[601] = 2;
        } else if (Checked(page, kSecondFromField)) {
            e[601] = 1;
            const int32_t field = SelectedKey(page, kSecondFieldCombo);
            if (field < 0) return SetFocus(GetDlgItem(page, kSecondFieldCombo)), 20;
            bytes::store_i32(e, 602, field);
        } else {
            readDecision = true;
        }
    }
    if (readDecision) {
        if (const int32_t code = ReadDurationControlsBelowLimit(page, kDecisionEdit, kDecisionUnitCombo, e + 482)) return code;
    }
    // Only kind 4 needs an employee and only kind 5 a data field of its own; for the other kinds
    // those combos are disabled and their selection is ignored.
    if (kind == 4) {
        const int32_t employee = SelectedKey(page, kEmployeeCombo);
        if (employee < 0) return SetFocus(GetDlgItem(page, kEmployeeCombo)), 20;
        bytes::store_i32(e, 433, employee);
    }
    if (kind == 5) {
        const int32_t field = SelectedKey(page, kKindFiveFieldCombo);
        if (field < 0) return SetFocus(GetDlgItem(page, kKindFiveFieldCombo)), 20;
        bytes::store_i32(e, 592, field);
    }
    return 0;
}

void ShowOwnerTexts(HWND page) {
    const uint8_t* e = NotifiedElement();
    if (!e) return;
    // These fields have fixed widths and need not end in a zero, so each is copied with its
    // length: 235 bytes from 12, 29 from 248, 3 from 277. Trimming then removes the padding.
    SetDlgItemTextA(page, 1005, TrimmedText(std::string(reinterpret_cast<const char*>(e + 12), 235)).c_str());
    SetDlgItemTextA(page, 1014, TrimmedText(std::string(reinterpret_cast<const char*>(e + 248), 29)).c_str());
    SetDlgItemTextA(page, 1012, TrimmedText(std::string(reinterpret_cast<const char*>(e + 277), 3)).c_str());
}

// Every control has its place and its label; OK, Cancel and Apply stand where the other pages of
// the object dialog have them.
const DialogItem kNotifyItems[] = {
    {.id = -1, .kind = "Static", .caption = "Name:", .x = 7, .y = 6, .cx = 40, .cy = 10},
    {.id = 1005, .kind = "Static", .x = 50, .y = 6, .cx = 180, .cy = 10},
    {.id = -1, .kind = "Static", .caption = "RN:", .x = 236, .y = 6, .cx = 16, .cy = 10},
    {.id = 1012, .kind = "Static", .x = 254, .y = 6, .cx = 20, .cy = 10},
    {.id = 1014, .kind = "Static", .x = 280, .y = 6, .cx = 90, .cy = 10},
    {.id = -1, .kind = "Static", .caption = "Notify", .x = 7, .y = 26, .cx = 70, .cy = 10},
    {.id = kKindCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 80, .y = 24,
     .cx = 160, .cy = 100},
    {.id = kEmployeeLabel, .kind = "Static", .caption = "Employee", .x = 7, .y = 44, .cx = 70, .cy = 10, .hidden = true},
    {.id = kEmployeeCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 80, .y = 42,
     .cx = 160, .cy = 100},
    {.id = kEmployeeButton, .kind = "Button", .caption = "&Employee", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 246,
     .y = 41, .cx = 52, .cy = 14},
    {.id = -1, .kind = "Static", .caption = "Data field", .x = 7, .y = 62, .cx = 70, .cy = 10},
    {.id = kKindFiveFieldCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 80,
     .y = 60, .cx = 160, .cy = 100},
    {.id = -1, .kind = "Static", .caption = "Notification after", .x = 7, .y = 82, .cx = 70, .cy = 10},
    {.id = kDurationFromField, .kind = "Button", .caption = "From Input Container", .style = BS_AUTOCHECKBOX | WS_TABSTOP,
     .x = 80, .y = 80, .cx = 100, .cy = 12},
    {.id = kDurationFieldCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 185,
     .y = 80, .cx = 160, .cy = 100},
    {.id = -1, .kind = "Static", .caption = "Duration", .x = 7, .y = 100, .cx = 70, .cy = 10},
    {.id = kDurationEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 80, .y = 98, .cx = 60,
     .cy = 12},
    {.id = kDurationUnitCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_TABSTOP, .x = 145, .y = 98, .cx = 80,
     .cy = 80},
    {.id = kSecondNotification, .kind = "Button", .caption = "2nd Notification", .style = BS_AUTOCHECKBOX | WS_TABSTOP,
     .x = 7, .y = 120, .cx = 70, .cy = 12},
    {.id = kSecondFromField, .kind = "Button", .caption = "From Input Container", .style = BS_AUTOCHECKBOX | WS_TABSTOP,
     .x = 80, .y = 120, .cx = 100, .cy = 12},
    {.id = kSecondFieldCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 185, .y = 120,
     .cx = 160, .cy = 100},
    {.id = -1, .kind = "Static", .caption = "Decision after", .x = 7, .y = 140, .cx = 70, .cy = 10},
    {.id = kDecisionEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 80, .y = 138, .cx = 60,
     .cy = 12},
    {.id = kDecisionUnitCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_TABSTOP, .x = 145, .y = 138, .cx = 80,
     .cy = 80},
    {.id = kFieldsButton, .kind = "Button", .caption = "Fiel&ds", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 7, .y = 200,
     .cx = 52, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 205, .y = 200, .cx = 52,
     .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 261, .y = 200,
     .cx = 52, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "&Apply", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 317, .y = 200, .cx = 52,
     .cy = 14},
};

void RegisterNotifyTemplate(HINSTANCE instance, const char* name, bool withSecondBox) {
    // Registering twice is harmless: a name already known keeps its template, so the page can be
    // registered again for another dialog.
    for (const std::string& known : RegisteredDialogTemplateNames()) {
        if (known == name) return;
    }
    // Static, because the registered template points to these items after the return. One of the
    // 28 items is left out, which gives 27; later calls write the same content again.
    static DialogItem withoutSecond[std::size(kNotifyItems) - 1];
    size_t n = 0;
    for (const DialogItem& item : kNotifyItems) {
        if (item.id != kSecondNotification) withoutSecond[n++] = item;
    }
    DialogTemplate page;
    // A child with DS_CONTROL, so that the page sits inside the host's dialog and the Tab key
    // moves through the controls of both.
    page.style = WS_CHILD | DS_CONTROL;
    page.items = withSecondBox ? kNotifyItems : withoutSecond;
    page.count = withSecondBox ? std::size(kNotifyItems) : n;
    page.x = 4;
    page.y = 16;
    page.cx = 380;
    page.cy = 220;
    RegisterDialogTemplate(instance, name, page);
}

}  // namespace

// Takes a copy of the services. A page that is already open uses the new ones from its next
// message on, but its lists change only at the next refill.
void SetNotificationPageServices(const NotificationPageServices& services) { NotificationPages().services = services; }
const NotificationPageServices& CurrentNotificationPageServices() { return NotificationPages().services; }

void RegisterNotificationPageTemplates(HINSTANCE instance) {
    RegisterNotifyTemplate(instance, "NOTIFY", true);
    RegisterNotifyTemplate(instance, "PROCNOTIFY", true);
    RegisterNotifyTemplate(instance, "NOTIFY_31", false);
    RegisterNotifyTemplate(instance, "PROCNOTIFY_31", false);
}

INT_PTR NotificationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillNotificationCombos(page);
        // Kind 0 has just been selected, so the page opens with its inputs disabled until 1177
        // brings an element.
        EnableNotificationControls(page);
        return TRUE;
    // The page shows the error itself, then hands the code to the host, which can tell from a
    // value other than 0 that packing stopped. ReadNotificationSettings has already put the focus
    // on the control concerned.
    case 1174: {
        const int32_t code = ReadNotificationSettings(page);
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code);
        return TRUE;
    }
    case 1175:
    case 1176: AnswerPageHost(lParam, 0); return TRUE;
    case WM_PAINT: {
        static const int32_t framed[] = {1012, 287, 1005, 1014, 1004, 93, 811, 1009, 1008};
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(page, &paint);
        DrawPageControlFrames(dc, page, framed, 0, static_cast<int32_t>(std::size(framed)) - 1, 0);
        EndPaint(page, &paint);
        return TRUE;
    }
    case 1177:
        ShowOwnerTexts(page);
        ShowNotificationSettings(page);
        RefreshNotificationCombos(page);
        // Last of the steps, because it depends on the kind and the boxes that
        // ShowNotificationSettings has set.
        EnableNotificationControls(page);
        AnswerPageHost(lParam, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // These buttons stand on the page but belong to the host: the command is passed on
        // unchanged and nothing is packed here.
        if (id == IDCANCEL || id == 402 || id == 407) {
            SendMessageA(GetParent(page), WM_COMMAND, wParam, lParam);
            return TRUE;
        }
        // The boxes are BS_AUTOCHECKBOX, so their state has already changed when the command
        // arrives and can be read at once. The kind combo sends other notifications too, such as
        // opening its list, and only a new selection matters.
        if (id == kDurationFromField || id == kSecondFromField || id == kSecondNotification ||
            (id == kKindCombo && HIWORD(wParam) == CBN_SELCHANGE)) {
            EnableNotificationControls(page);
            return TRUE;
        }
        const NotificationPageServices& s = NotificationPages().services;
        if (id == kFieldsButton || id == kEmployeeButton) {
            // Without a pick sheet service the user gets a message and the lists stay as they are.
            if (!s.openPickSheet) {
                ShowNotAvailable(GetParent(page), id == kFieldsButton ? "The data fields list" : "The employee sheet");
                return TRUE;
            }
            s.openPickSheet(GetParent(page), id == kFieldsButton ? 1 : 6);
            // Records may have been added or renamed in the sheet, so the lists are read again
            // once it returns.
            RefreshNotificationCombos(page);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}
