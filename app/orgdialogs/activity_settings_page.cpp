// The Settings tab of the task and process element dialogs ("ACTSET", "PROCACTSET"): the element's
// staff-assignment and notification options, each with an "Inherited" box, its staff-assignment
// priority, and the "&Events" button of its two audit event filters. The options and the filters are
// the object dialogs' own routines over their working records, reached through the services they
// install.
#include "app/orgdialogs/org_services.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/store/padded_texts.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int kAsEvents = 4055;
constexpr size_t kAsElementKind = 350;
constexpr uint8_t kAsSubProcessKind = 4;

struct ActivitySettingsPageState {
    ActivitySettingsPageServices services;
};
ActivitySettingsPageState& ActivitySettingsPages() {
    static ActivitySettingsPageState state;
    return state;
}
const win32::ResetRegistration kResetActivitySettingsPages([] { ActivitySettingsPages() = ActivitySettingsPageState{}; });

const ActivitySettingsPageServices& AsServices() { return ActivitySettingsPages().services; }
uint8_t* AsElement() { return AsServices().elementRecord ? AsServices().elementRecord() : nullptr; }
uint8_t* AsSettings() { return AsServices().settingsRecord ? AsServices().settingsRecord() : nullptr; }

void AsUpdateGroups(HWND page) {
    const ActivitySettingsPageServices& s = AsServices();
    if (s.updateInheritedOptionGroups) s.updateInheritedOptionGroups(page);
    if (s.updatePriorityControls) s.updatePriorityControls(page);
}

void AsShowOwnerTexts(HWND page, const uint8_t* e) {
    const auto text = [&](size_t at, size_t width) {
        const auto* text = reinterpret_cast<const char*>(e + at);
        return TrimmedText(std::string(text, strnlen(text, width)));
    };
    SetDlgItemTextA(page, 1005, text(12, 235).c_str());
    SetDlgItemTextA(page, 1014, text(248, 29).c_str());
    SetDlgItemTextA(page, 1012, text(277, 3).c_str());
}

void AsShow(HWND page) {
    const ActivitySettingsPageServices& s = AsServices();
    const uint8_t* e = AsElement();
    if (e) AsShowOwnerTexts(page, e);
    if (s.showPriorityValue) s.showPriorityValue(page);
    ShowPriorityControls(page, SW_SHOW);
    // The audit event filters belong to a process exported as "Process"; a sub-process element
    // takes its own process's.
    const bool events = s.processType && s.processType() == 0 && !(e && e[kAsElementKind] == kAsSubProcessKind);
    if (s.showEventsButton) s.showEventsButton(page, events ? SW_SHOW : SW_HIDE);
    if (s.loadEventNotes && AsSettings()) s.loadEventNotes(AsSettings());
}

// The options and the filters into the working records, then the priority: 0, or the catalogue
// number shown (0 with the status for a failed filter write).
int32_t AsValidate(HWND page) {
    const ActivitySettingsPageServices& s = AsServices();
    uint8_t* settings = AsSettings();
    if (settings && s.readActivitySettings) s.readActivitySettings(page, settings);
    if (settings && s.storeEventNotes) {
        if (const int32_t status = s.storeEventNotes(settings)) {
            ShowCatalogError(GetParent(page), 0, status);
            return 1;
        }
    }
    uint8_t* e = AsElement();
    const int32_t code = e ? ReadPriorityControls(page, e) : 0;
    if (code != 0) ShowCatalogError(GetParent(page), code, 0);
    return code;
}

#define AS_ITEM(id_, kind_, caption_, style_, x_, y_, cx_, cy_) \
    {.id = id_, .kind = kind_, .caption = caption_, .style = style_, .x = x_, .y = y_, .cx = cx_, .cy = cy_}

const DialogItem kActivitySettingsPageItems[] = {
    AS_ITEM(1005, "Static", "", 0, 7, 4, 200, 10),
    AS_ITEM(1014, "Static", "", 0, 212, 4, 60, 10),
    AS_ITEM(1012, "Static", "", 0, 278, 4, 30, 10),
    AS_ITEM(1019, "Button", "Program Activity can be checked out", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 20, 220, 10),
    AS_ITEM(1236, "Button", "Inherited", BS_AUTOCHECKBOX | WS_TABSTOP, 300, 20, 60, 10),
    AS_ITEM(IDC_STATIC, "Button", "Staff assignment", BS_GROUPBOX, 4, 32, 372, 68),
    AS_ITEM(1021, "Button", "Include Process Assignment", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 44, 220, 10),
    AS_ITEM(1243, "Button", "Inherited", BS_AUTOCHECKBOX | WS_TABSTOP, 300, 44, 60, 10),
    AS_ITEM(1237, "Button", "Prefer Local Users", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 58, 220, 10),
    AS_ITEM(1239, "Button", "Inherited", BS_AUTOCHECKBOX | WS_TABSTOP, 300, 58, 60, 10),
    AS_ITEM(1238, "Button", "Prefer Not Absent Users", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 72, 220, 10),
    AS_ITEM(1248, "Button", "Inherited", BS_AUTOCHECKBOX | WS_TABSTOP, 300, 72, 60, 10),
    AS_ITEM(1020, "Button", "Assign Substitute if user is absent", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 86, 220, 10),
    AS_ITEM(1240, "Button", "Inherited", BS_AUTOCHECKBOX | WS_TABSTOP, 300, 86, 60, 10),
    AS_ITEM(IDC_STATIC, "Button", "Notification ", BS_GROUPBOX, 4, 102, 372, 40),
    AS_ITEM(1022, "Button", "Assign Substitute for notification if user is absent", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 114, 240, 10),
    AS_ITEM(1242, "Button", "Inherited", BS_AUTOCHECKBOX | WS_TABSTOP, 300, 114, 60, 10),
    AS_ITEM(1023, "Button", "Send second Notification for same User", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 128, 240, 10),
    AS_ITEM(1241, "Button", "Inherited", BS_AUTOCHECKBOX | WS_TABSTOP, 300, 128, 60, 10),
    AS_ITEM(135, "Button", "", BS_GROUPBOX, 4, 144, 372, 38),
    AS_ITEM(286, "Static", "Priority", 0, 10, 156, 30, 10),
    AS_ITEM(733, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 44, 154, 40, 12),
    AS_ITEM(1036, "Button", "From Predefined Members", BS_AUTOCHECKBOX | WS_TABSTOP, 92, 156, 110, 10),
    AS_ITEM(1004, "Button", "From Input Container", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 168, 100, 10),
    AS_ITEM(1060, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 112, 166, 140, 100),
    AS_ITEM(kAsEvents, "Button", "&Events", BS_PUSHBUTTON | WS_TABSTOP, 10, 200, 52, 14),
    // OK, Cancel and Apply, as on the other pages of the task and process dialogs.
    AS_ITEM(407, "Button", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 208, 200, 52, 14),
    AS_ITEM(IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 264, 200, 52, 14),
    AS_ITEM(402, "Button", "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 320, 200, 52, 14),
};

#undef AS_ITEM

void RegisterActivitySettingsTemplate(HINSTANCE instance, const char* name) {
    DialogTemplate page;
    page.style = WS_CHILD | DS_CONTROL;
    page.items = kActivitySettingsPageItems;
    page.count = std::size(kActivitySettingsPageItems);
    page.x = 4;
    page.y = 16;
    page.cx = 380;
    page.cy = 220;
    RegisterDialogTemplate(instance, name, page);
}

}  // namespace

void SetActivitySettingsPageServices(const ActivitySettingsPageServices& services) {
    ActivitySettingsPages().services = services;
}
const ActivitySettingsPageServices& InstalledActivitySettingsPageServices() { return AsServices(); }

void RegisterActivitySettingsPageTemplates(HINSTANCE instance) {
    RegisterActivitySettingsTemplate(instance, "ACTSET");
    RegisterActivitySettingsTemplate(instance, "PROCACTSET");
}

INT_PTR ActivitySettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    const ActivitySettingsPageServices& s = AsServices();
    switch (message) {
    case WM_INITDIALOG:
        if (s.allocEventNotes) s.allocEventNotes();
        if (s.showActivitySettings && AsSettings()) s.showActivitySettings(page, AsSettings());
        AsUpdateGroups(page);
        return TRUE;
    case WM_PAINT: {
        static const int32_t kFramed[] = {1012, 1005, 1014};
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(page, &ps);
        DrawPageControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
        EndPaint(page, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDCANCEL || id == 402 || id == 407) {
            SendMessageA(GetParent(page), WM_COMMAND, wParam, 0);
            return TRUE;
        }
        if (id == kAsEvents) {
            if (s.showEventNotesDialog) s.showEventNotesDialog(page);
            else ShowNotAvailable(GetParent(page), "The event filter dialog");
            return TRUE;
        }
        if (HIWORD(wParam) == BN_CLICKED) AsUpdateGroups(page);
        return FALSE;
    }
    case 1174: AnswerPageHost(lParam, AsValidate(page) != 0 ? 1 : 0); return TRUE;
    case 1175: AnswerPageHost(lParam, 0); return TRUE;
    case 1176:
        if (s.freeEventNotes) s.freeEventNotes();
        AnswerPageHost(lParam, 0);
        return TRUE;
    case 1177:
        AsShow(page);
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}
