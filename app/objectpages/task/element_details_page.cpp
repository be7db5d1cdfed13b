// The process element's details page. Its link grid works on a list of its own, loaded when the
// page is prepared and written by the page's save; the durations reach the element only through
// this page's validation.
#include "app/objectpages/task/element_details_page.h"
#include "app/objectpages/task/task_sheets.h"

#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_operations.h"
#include "app/base/typed_value_text.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/general_fields.h"
#include "app/objectpages/task/task_details.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace element_details_impl {
using namespace process_page_controls;

// Drives a details page that edits two durations and a grid of links on the object dialog's
// working element. Preparing the page allocates and loads the link list; WM_INITDIALOG then fills
// the controls and sets up the grid. While the user types, the wait duration is recalculated on
// screen, and validation later reads the controls, writes the durations into the working element
// and commits the grid rows. Saving stores the links and closing frees the list, so preparation
// has to come before the dialog's messages. The grid lives in one static state, which serves a
// single open page at a time.
constexpr size_t kEdElapsed = 263;
constexpr size_t kEdElapsedUnit = 267;
constexpr size_t kEdCalendar = 268;
constexpr size_t kEdWorking = 360;
constexpr size_t kEdWorkingUnit = 364;
constexpr size_t kEdDeadlineKind = 432;
constexpr size_t kEdDeadline = 437;
constexpr size_t kEdDeadlineUnit = 441;
constexpr int32_t kEdListBytes = 260;

enum Control : int {
    kEdName = 1005, kEdNumber = 1014, kEdElapsedEdit = 1008, kEdElapsedUnitCombo = 1009, kEdWorkingEdit = 1018,
    kEdWorkingUnitCombo = 1019, kEdWaitEdit = 1028, kEdWaitUnit = 726, kEdKind = 94, kEdGrid = 9002, kEdGridFrame = 133,
    kEdDeleteRow = 142, kEdInsertRow = 141, kEdRules = 10302, kEdProcedures = 10303, kEdEmployee = 1030, kEdCalendarCombo = 1010, kEdRowHeight = 450,
};

struct ElementDetailsState {
    ProcedureLinkGrid links;
    bool updatingWait = false;
};
ElementDetailsState& ElementDetails() {
    static ElementDetailsState state;
    return state;
}
const win32::ResetRegistration kResetElementDetails([] { ElementDetails() = ElementDetailsState{}; });

uint8_t* DetailsElement() { return ObjectDialogWorkingData().element; }
int32_t DetailsMode() { return OrgValues().editingMode; }

void FreeElementLinks() {
    auto& grid = ElementDetails().links;
    ReleasePageGrid(grid);
    // The low byte of GlobalFlags is the lock count, so a block locked twice is unlocked twice
    // before it is freed.
    if (grid.list) {
        while (GlobalFlags(grid.list) & GMEM_LOCKCOUNT) GlobalUnlock(grid.list);
        GlobalFree(grid.list);
    }
    // The emptied state has no list handle, so a second call, such as preparing after closing,
    // frees nothing twice.
    grid = ProcedureLinkGrid{};
}

// A duration of the element as a 9-byte typed duration on the element's calendar.
void ElementDuration(size_t amount, size_t unit, uint8_t* duration) {
    const uint8_t* e = DetailsElement();
    // Layout: amount as a float in bytes 0 to 3, unit in byte 4, calendar key in bytes 5 to 8.
    bytes::store_f32(duration, 0, bytes::load_f32(e, amount));
    duration[4] = e[unit];
    bytes::store_i32(duration, 5, bytes::load_i32(e, kEdCalendar));
}

// The counts of the referenced process, whole numbers, once when the page is made.
void ShowProcessCounts(HWND page) {
    // Pairs of control id and record offset, which do not run in step: 791 (Tasks) reads offset
    // 420 while 793 (Organization Units) reads 416. Each id has to match a read-only edit in
    // kElementDetailsItems.
    static const std::pair<int, size_t> kCounts[] = {{791, 420}, {792, 424}, {793, 416}, {794, 436}, {795, 440}, {796, 444}, {797, 428}};
    const uint8_t* record = ObjectDialogWorkingData().processRecord;
    for (const auto& [id, offset] : kCounts) {
        const int32_t value = bytes::load_i32(record, offset);
        char text[128] = {};
        FormatTypedValue(1, &value, text, sizeof text);
        SetItemText(page, id, text);
    }
}

void ShowProcessDetails(HWND page) {
    ShowProcessKindLabels(page);
    ShowProcessStaffAndCounts(page);
    ShowProcessCounts(page);
    // In mode 5 the link controls are hidden but still exist, so the later set-up of the grid
    // finds its control.
    if (DetailsMode() == 5)
        for (int id : {kEdGridFrame, kEdGrid, kEdDeleteRow, kEdKind, kEdRules}) ShowItem(page, id, false);
}

void ShowDetailDurations(HWND page) {
    FillDurationUnitCombo(page, kEdElapsedUnitCombo);
    FillDurationUnitCombo(page, kEdWorkingUnitCombo);
    uint8_t* e = DetailsElement();
    // Changes the working element and not just the display: an amount of 0 becomes 1 in the
    // organization's duration unit, whatever unit was stored, while 0.5 stays as it is. With both
    // amounts at 0 the page opens with 1 and 1 in the same unit.
    const auto preferOne = [e](size_t amount, size_t unit) {
        if (bytes::load_f32(e, amount) != 0.0f) return;
        bytes::store_f32(e, amount, 1.0f);
        e[unit] = static_cast<uint8_t>(OrgValues().durationUnit);
    };
    preferOne(kEdElapsed, kEdElapsedUnit);
    preferOne(kEdWorking, kEdWorkingUnit);
    ShowElementDurations(page, e);
}

// The control calls back without context: these name the element page's grid.
std::string ElementLinkText(int32_t row, int32_t) { return ProcedureLinkText(ElementDetails().links, row); }
void PickElementLink(int32_t row, int32_t, int32_t key) { PickProcedureLink(ElementDetails().links, row, key); }

void InitElementDetailsPage(HWND page) {
    if (DetailsMode() == 5) ShowItem(page, kEdEmployee, false);
    ShowProcessDetails(page);
    ShowDetailDurations(page);
    AddKeyed(page, kEdKind, "Business Rules", 1);
    AddKeyed(page, kEdKind, "Procedures", 3);
    // Setting the selection from code sends no CBN_SELCHANGE, so the grid's kind is set by hand
    // below to match entry 0, whose key is 1.
    SendDlgItemMessageA(page, kEdKind, CB_SETCURSEL, 0, 0);
    auto& grid = ElementDetails().links;
    grid.kind = 1;
    if (GetProcessMultiProcedure(CurrentProcessId()) == 0) {
        EnableItem(page, kEdKind, false);
        ShowItem(page, kEdProcedures, false);
    }
    // Delete row waits until the grid's editor has the focus.
    EnableItem(page, kEdDeleteRow, false);
    SetUpProcedureLinkGrid(grid, page, ElementLinkText, PickElementLink);
}

int32_t SelectedKind(HWND page) {
    // CB_GETCURSEL gives -1 without a selection; kind 1 is then taken, the same one the page
    // starts with.
    const LRESULT at = SendDlgItemMessageA(page, kEdKind, CB_GETCURSEL, 0, 0);
    return at < 0 ? 1 : static_cast<int32_t>(SendDlgItemMessageA(page, kEdKind, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

int32_t ValidateElementDetails(HWND page) {
    // The first code other than 0 ends the validation, so one message is shown at a time and the
    // steps after it do not run. The grid rows come last, and their commit takes the kind the grid
    // currently shows.
    if (const int32_t code = ReadDetailDurations(page)) return code;
    if (const int32_t code = ReadPriorityControls(page, DetailsElement())) return code;
    if (const int32_t code = StoreInputsAndInstanceCount(page)) return code;
    return CommitProcedureRows(ElementDetails().links, ElementDetails().links.kind);
}

}  // namespace element_details_impl

ProcedureLinkGrid& ProcessDetailsLinks() { return element_details_impl::ElementDetails().links; }

int32_t PrepareProcessDetailsGrid(HWND) {
    using namespace element_details_impl;
    // Frees the list of an earlier preparation that was not closed, before its handle would be
    // overwritten.
    FreeElementLinks();
    auto& grid = ElementDetails().links;
    grid.list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kEdListBytes);
    if (!grid.list) return 1;
    grid.count = LoadTaskProcedureLinks(grid.list);
    return 0;
}

int32_t ReadDetailDurations(HWND page) {
    using namespace element_details_impl;
    if (!ShownControl(page, kEdElapsedEdit)) return 0;
    uint8_t elapsed[kDurationBytes] = {}, working[kDurationBytes] = {}, wait[kDurationBytes] = {};
    if (const int32_t code = ReadDurationControls(page, kEdElapsedEdit, kEdElapsedUnitCombo, elapsed)) return code;
    if (const int32_t code = ReadDurationControls(page, kEdWorkingEdit, kEdWorkingUnitCombo, working)) return code;
    uint8_t* e = DetailsElement();
    for (uint8_t* duration : {elapsed, working}) bytes::store_i32(duration, 5, bytes::load_i32(e, kEdCalendar));
    SubtractForWait(elapsed, working, wait);
    // Elapsed 2 and working 3 in the same unit give -1 and code 171, while equal durations give 0
    // and pass. The element's durations are written after this test, so a refused pair leaves them
    // alone.
    if (bytes::load_f32(wait, 0) < 0.0f) return 171;
    bytes::store_f32(e, kEdElapsed, bytes::load_f32(elapsed, 0));
    e[kEdElapsedUnit] = elapsed[4];
    bytes::store_f32(e, kEdWorking, bytes::load_f32(working, 0));
    e[kEdWorkingUnit] = working[4];
    if (e[kEdDeadlineKind] != 0 && e[kEdDeadlineKind] != 5) {
        uint8_t deadline[kDurationBytes] = {}, slack[kDurationBytes] = {};
        ElementDuration(kEdDeadline, kEdDeadlineUnit, deadline);
        // The slack is the deadline minus the elapsed duration: 5 minus 8 in one unit gives -3 and
        // code 737, and a deadline equal to the elapsed duration passes.
        OperateDurationDuration(typed_operator::Subtract, deadline, elapsed, slack);
        if (bytes::load_f32(slack, 0) < 0.0f) return 737;
    }
    // Without a calendar combo the element keeps its calendar.
    if (Item(page, kEdCalendarCombo)) {
        int32_t calendar = 0;
        ReadCalendarComboKey(page, &calendar);
        bytes::store_i32(e, kEdCalendar, calendar);
    }
    return 0;
}

void UpdateWaitDuration(HWND page) {
    using namespace element_details_impl;
    auto& s = ElementDetails();
    // Setting text or reading controls below can send notifications that lead back here; the flag
    // makes such a nested call return at once. There is no return between setting and clearing it,
    // and it must stay so, or the wait would stop updating.
    if (s.updatingWait) return;
    s.updatingWait = true;
    uint8_t elapsed[kDurationBytes] = {}, working[kDurationBytes] = {}, wait[kDurationBytes] = {};
    // Reading must not move the focus while the user types: the readers only set it on failure.
    HWND focus = GetFocus();
    // The second pair is read only when the first one reads. While a number is half typed and does
    // not read, the wait keeps its former text.
    const bool read = ReadDurationControls(page, kEdElapsedEdit, kEdElapsedUnitCombo, elapsed) == 0 &&
                      ReadDurationControls(page, kEdWorkingEdit, kEdWorkingUnitCombo, working) == 0;
    if (GetFocus() != focus && focus) SetFocus(focus);
    if (read) {
        for (uint8_t* duration : {elapsed, working}) bytes::store_i32(duration, 5, bytes::load_i32(DetailsElement(), kEdCalendar));
        SubtractForWait(elapsed, working, wait);
        // A negative wait empties both the amount and the unit; validation is what reports it,
        // with code 171.
        const bool shown = bytes::load_f32(wait, 0) >= 0.0f;
        char text[128] = {};
        if (shown) FormatTypedValue(2, wait, text, sizeof text);
        SetItemText(page, kEdWaitEdit, shown ? text : "");
        char unit[32] = {};
        // The unit names are the strings 539 to 543 of the program: unit 2 loads 541. With a unit
        // of 5 or more the text stays empty.
        if (shown && wait[4] < 5) LoadStringA(GetModuleHandle(nullptr), 539 + wait[4], unit, sizeof unit);
        SetItemText(page, kEdWaitUnit, unit);
    }
    s.updatingWait = false;
}

INT_PTR ProcessDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace element_details_impl;
    namespace opm = object_page_message;
    auto& s = ElementDetails();
    switch (message) {
    // Returning 0 lets the dialog manager use its default colours.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG: InitElementDetailsPage(page); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        // The OK and Cancel buttons sit on the page, but closing is the host's business, so the
        // command goes on to the parent window.
        case IDOK:
        case IDCANCEL:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        case kEdKind:
            if (code != CBN_SELCHANGE) return FALSE;
            SwitchProcedureLinkKind(s.links, page, SelectedKind(page));
            return TRUE;
        case kEdInsertRow:
        case kEdDeleteRow: ForwardToPageGrid(page, s.links, id); return TRUE;
        case kEdElapsedEdit:
        case kEdWorkingEdit:
            if (code != EN_UPDATE) return FALSE;
            UpdateWaitDuration(page);
            return TRUE;
        case kEdElapsedUnitCombo:
        case kEdWorkingUnitCombo:
            if (code != CBN_SELCHANGE) return FALSE;
            UpdateWaitDuration(page);
            return TRUE;
        case kEdEmployee:
        case kEdRules:
        case kEdProcedures:
            if (code != BN_CLICKED) return FALSE;
            OpenTaskPageSheet(GetParent(page), id == kEdProcedures ? TaskSheet::Procedures : TaskSheet::BusinessRules);
            // The sheet can change the rules and procedures on offer, so the grid's choices are
            // loaded again afterwards.
            LoadProcedurePicks(s.links);
            return TRUE;
        default: return FALSE;
        }
    }
    case opm::PageActivated: ShowProcessKindLabels(page); return TRUE;
    case opm::PageValidate: {
        const int32_t code = ValidateElementDetails(page);
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        // The return value TRUE just says that the message was handled; the verdict reaches the
        // host through lParam, 1 to refuse and 0 to go on.
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        // Writes the links alone; the durations went into the working element during validation. A
        // failure is passed as the third argument of ShowCatalogError, where validation passes its
        // code as the second.
        const int32_t status = StoreProcedureLinks(s.links);
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        FreeElementLinks();
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace element_details_impl {

// Without CBS_SORT the entries keep the order in which they are added, which is what makes entry 0
// of kEdKind the business rules.
constexpr DWORD kEdList = CBS_DROPDOWNLIST | WS_VSCROLL;

const DialogItem kElementDetailsItems[] = {
    {IDC_STATIC, "Static", "Process", 0, 7, 6, 40, 10},
    {kEdName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 50, 4, 200, 12},
    {IDC_STATIC, "Static", "RN", 0, 258, 6, 14, 10},
    {kEdNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 275, 4, 24, 12},
    {IDC_STATIC, "Static", "Tasks", 0, 7, 24, 60, 10},
    {791, "Edit", "", ES_READONLY, 70, 22, 30, 12},
    {IDC_STATIC, "Static", "Decisions", 0, 110, 24, 60, 10},
    {792, "Edit", "", ES_READONLY, 175, 22, 30, 12},
    {IDC_STATIC, "Static", "Organization Units", 0, 215, 24, 70, 10},
    {793, "Edit", "", ES_READONLY, 290, 22, 30, 12},
    {IDC_STATIC, "Static", "Processes", 0, 7, 40, 60, 10},
    {794, "Edit", "", ES_READONLY, 70, 38, 30, 12},
    {IDC_STATIC, "Static", "Phis ", 0, 110, 40, 60, 10},
    {795, "Edit", "", ES_READONLY, 175, 38, 30, 12},
    {IDC_STATIC, "Static", "Resources", 0, 215, 40, 70, 10},
    {796, "Edit", "", ES_READONLY, 290, 38, 30, 12},
    {IDC_STATIC, "Static", "Ext. Processes", 0, 7, 56, 60, 10},
    {797, "Edit", "", ES_READONLY, 70, 54, 30, 12},
    {IDC_STATIC, "Static", "Elapsed Duration", 0, 7, 76, 70, 10},
    {kEdElapsedEdit, "Edit", "", ES_AUTOHSCROLL, 80, 74, 50, 12},
    {kEdElapsedUnitCombo, "ComboBox", "", kEdList, 135, 74, 70, 80},
    {IDC_STATIC, "Static", "Working Duration", 0, 7, 92, 70, 10},
    {kEdWorkingEdit, "Edit", "", ES_AUTOHSCROLL, 80, 90, 50, 12},
    {kEdWorkingUnitCombo, "ComboBox", "", kEdList, 135, 90, 70, 80},
    {IDC_STATIC, "Static", "Wait Duration", 0, 7, 108, 70, 10},
    {kEdWaitEdit, "Edit", "", ES_READONLY, 80, 106, 50, 12},
    {kEdWaitUnit, "Static", "", 0, 135, 108, 70, 10},
    {kEdGridFrame, "Static", "", SS_BLACKFRAME, 7, 124, 366, 56},
    {kEdRowHeight, "Edit", "", ES_AUTOHSCROLL, 0, 0, 10, 11, 0, true},
    {kEdGrid, "FormClass", "", WS_TABSTOP, 9, 126, 362, 52},
    {IDC_STATIC, "Static", "Links", 0, 7, 186, 30, 10},
    {kEdKind, "ComboBox", "", kEdList, 40, 184, 90, 60},
    {kEdDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 135, 183, 55, 14},
    {kEdRules, "Button", "&Bus.Rules", BS_PUSHBUTTON, 194, 183, 55, 14},
    {kEdProcedures, "Button", "&Procedure", BS_PUSHBUTTON, 253, 183, 55, 14},
    {kEdEmployee, "Button", "&Employee", BS_PUSHBUTTON, 312, 183, 55, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
};

}  // namespace element_details_impl

void RegisterElementDetailsTemplate(HINSTANCE instance) {
    using namespace element_details_impl;
    RegisterObjectPageTemplate(instance, "PROCESSDET", kElementDetailsItems, std::size(kElementDetailsItems));
}
