// Tracing in the current process's diagram: the elements that carry a chosen classification value
// (the dialog "PHICLASS"), the uses of the selected phi with their connectors and the elements at
// both ends, and clearing the trace. The highlight byte is the one the critical path sets; the
// diagram's status box is told the trace's title.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/current_diagram_records.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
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
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <string>
#include <vector>

namespace element_trace {
namespace {

namespace dea = records::diagram_element_array;

constexpr int32_t kTraceMode = 1, kPhiMode = 0, kClearMode = 9;
constexpr int32_t kNotAPhi = 23, kNothingCarriesIt = 186, kNoConnector = 187;
constexpr UINT kStatusCaption = 1724;
// Finish applies this limit once the whole title is built. A classification title stays under it:
// the prefix takes 20 characters and the value name at most 35, so 55 in all.
constexpr size_t kTitleChars = 75;
constexpr const char* kClassTemplate = "PHICLASS";
constexpr int kClassCombo = 1013, kValueList = 401;
// Five consecutive string resources, 961 to 965, name the classifications 1 to 5.
constexpr int32_t kFirstClassName = 961;
constexpr uint8_t kTask = 1, kSubProcessElement = 2, kPhi = 6, kConnector = 7;
constexpr int32_t kElementRecordTable = 15, kPhiUseTable = 16, kLinkTable = 17, kTaskValuesTable = 18, kCodeTable = 6;

// One trace's working state, which outlives the command so that CurrentTraceTitle can still
// answer. A new trace resets it whole, while the clear command replaces the title and leaves the
// rest.
struct TraceState {
    std::string title;
    bool taskMarked = false;
    // Zero means none was met. A later sub-process element overwrites it, so it has to be used
    // before the next one if each is to count.
    int32_t remembered = 0;  // the first word of a sub-process element record met
    // Counts from 1, as the combo position plus one; 0 means nothing was chosen.
    int32_t classification = 0;
    // The key of the chosen list entry, taken when the dialog closes through TakeValue; 0 means no
    // entry was selected.
    int32_t value = 0;
};

TraceState& Trace() {
    static TraceState state;
    return state;
}

void ClearHighlights() {
    CurrentDiagramRecords().forEachElement([](records::RecordSpan e) { e.set(dea::highlight, 0); });
}

// External processes (3) and entities (5) count as one kind.
bool SameKind(uint8_t a, uint8_t b) { return a == b || ((a == 3 || a == 5) && (b == 3 || b == 5)); }

// Marks every element that fits, since one object may be drawn more than once. The ids are
// compared in 16 bits without sign, so key 65541 (0x10005) is looked for as 5. Marks add up until
// ClearHighlights runs.
void MarkDiagramElements(uint8_t kind, int32_t key) {
    CurrentDiagramRecords().forEachElement([&](records::RecordSpan e) {
        if (static_cast<uint16_t>(e.get(dea::object_id)) == (key & 0xFFFF) && SameKind(e.get(dea::element_kind), kind))
            e.set(dea::highlight, 1);
    });
}

// An element record marked with its own kind and key; a task is noted, a sub-process element's
// first word remembered.
void MarkElementRecord(int32_t key) {
    namespace er = records::element_record;
    // A key of 0, a failed search or a record too short to hold the fields read below marks
    // nothing, and the caller isn't told.
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(kElementRecordTable, er::key_index, key, found) || found.empty()) return;
    const std::vector<uint8_t>& record = found.front();
    if (record.size() < er::size.bytes) return;
    const uint8_t kind = record[er::kind.offset];
    // The callers have just a key, so the kind comes from the record itself; without it a task and
    // another object with the same number could not be told apart.
    MarkDiagramElements(kind, key);
    if (kind == kTask) Trace().taskMarked = true;
    if (kind == kSubProcessElement) Trace().remembered = bytes::load_i32(record.data(), er::container.offset);
}

// Treats the remembered word as a task's key. Repeating the call is harmless, because the
// highlight is set to the same 1 again.
void MarkRememberedTask() {
    if (Trace().remembered != 0) MarkDiagramElements(kTask, Trace().remembered);
}

// Common end of a trace and of clearing. Clearing skips the title work, because trimming would
// turn its blank title into an empty one.
void Finish(int32_t mode) {
    TraceState& t = Trace();
    if (mode != kClearMode) {
        // The remembered task is a fallback here: when the trace already met a task directly, that
        // one is enough.
        if (!t.taskMarked) MarkRememberedTask();
        // Cut first and trim second, so that blanks left at the cut go too.
        if (t.title.size() > kTitleChars) t.title.resize(kTitleChars);
        while (!t.title.empty() && t.title.back() == ' ') t.title.pop_back();
    }
    if (HWND view = GetProcessViewWindow(CurrentProcessId())) InvalidateRect(view, nullptr, TRUE);
    // SendMessageA returns after the box has handled the message, so the title's buffer stays
    // valid throughout. It changes with the next trace, so a receiver that wants the text later
    // must copy it.
    if (HWND box = ProcessSlots().currentDiagram.statusBoxWindow)
        SendMessageA(box, kStatusCaption, mode == kClearMode ? 9 : 1, reinterpret_cast<LPARAM>(t.title.c_str()));
}

// Used on the refused paths, where the view is redrawn but the status box keeps the caption it
// has.
void RepaintOnly() {
    if (HWND view = GetProcessViewWindow(CurrentProcessId())) InvalidateRect(view, nullptr, TRUE);
}

// ---- Trace Phi ----

int32_t TracePhi(HWND owner) {
    TraceState& t = Trace();
    const int32_t selected = ProcessSlots().currentDiagram.selectedIndex;
    int32_t useKey = 0;
    {
        // This view of the diagram ends with the block; MarkDiagramElements and ClearHighlights
        // each open their own later.
        CurrentDiagramRecords d;
        // isElement has to come first, since the selection may not be an element and element() is
        // read right after.
        if (!d.isElement(selected) || d.element(selected).get(dea::element_kind) != kPhi) {
            ShowCatalogError(GetFocus() ? GetFocus() : owner, kNotAPhi, 0);
            return 1;
        }
        useKey = static_cast<uint16_t>(d.element(selected).get(dea::object_id));
    }
    namespace pu = records::phi_use_record;
    namespace cl = records::connector_link_table;
    // Two searches lead from the selection to its fellows: the selected use gives its phi, and the
    // phi gives all its uses. If use 12 belongs to phi 5, the second search returns every use of
    // phi 5, with 12 among them.
    std::vector<std::vector<uint8_t>> useFound;
    FindRecordsLocked(kPhiUseTable, pu::key_index, useKey, useFound);
    if (useFound.empty() || useFound.front().size() < pu::size.bytes) {
        ShowCatalogError(owner, kNoConnector, 0);
        RepaintOnly();
        return 1;
    }
    const std::vector<uint8_t>& use = useFound.front();
    // Reset after the checks above, so a refused selection leaves the earlier trace's title and
    // highlights in place.
    t = TraceState{};
    t.title = "Phi: " + records::RecordView(use.data(), pu::size).get(pu::name);
    const int32_t phi = bytes::load_i32(use.data(), pu::phi.offset);
    std::vector<std::vector<uint8_t>> uses;
    FindRecordsLocked(kPhiUseTable, pu::phi_index, phi, uses);
    // Old marks must go before the loop sets new ones, or two traces would show together.
    ClearHighlights();
    bool anyLink = false;
    for (const std::vector<uint8_t>& u : uses) {
        const int32_t key = bytes::load_i32(u.data(), pu::key.offset);
        // The use itself is marked even when no connector passes through it.
        MarkDiagramElements(kPhi, key);
        std::vector<std::vector<uint8_t>> links;
        FindRecordsLocked(kLinkTable, cl::passes_through_index, key, links);
        for (const std::vector<uint8_t>& link : links) {
            anyLink = true;
            MarkDiagramElements(kConnector, bytes::load_i32(link.data(), cl::key.offset));
            // A link holds the keys of its two ends without their kinds, so both go through the
            // element table.
            MarkElementRecord(bytes::load_i32(link.data(), cl::source.offset));
            MarkElementRecord(bytes::load_i32(link.data(), cl::target.offset));
        }
    }
    // Tested over all uses together: one use without a connector is fine as long as another has
    // one.
    if (!anyLink) {
        ShowCatalogError(owner, kNoConnector, 0);
        RepaintOnly();
        return 1;
    }
    Finish(kPhiMode);
    return 0;
}

// ---- Trace Classifications ----

void FillValues(HWND dialog) {
    TraceState& t = Trace();
    // Runs on each change of classification, so the values of the previous one must be removed
    // first.
    SendDlgItemMessageA(dialog, kValueList, LB_RESETCONTENT, 0, 0);
    namespace cr = records::classification_record;
    WalkTableInIndexOrder(kCodeTable, cr::key_index, [&](const uint8_t* r) {
        if (r[cr::kind.offset] != 2 || bytes::load_i32(r, cr::group.offset) != t.classification) return;
        const std::string name = records::RecordView(r, cr::size).get(cr::name);
        // The list is sorted, so the new entry can land anywhere. The returned position is the
        // right one for its key, and a negative result means it was not added.
        const LRESULT at = SendDlgItemMessageA(dialog, kValueList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendDlgItemMessageA(dialog, kValueList, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(r, cr::key.offset));
    });
}

// Also closes with IDOK when nothing is selected; value then stays 0 and TraceClassification
// answers with the error.
void TakeValue(HWND dialog) {
    TraceState& t = Trace();
    const LRESULT at = SendDlgItemMessageA(dialog, kValueList, LB_GETCURSEL, 0, 0);
    if (at >= 0) {
        t.value = static_cast<int32_t>(SendDlgItemMessageA(dialog, kValueList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        // LB_GETTEXT takes no buffer size, so list names must stay under 64 characters.
        char name[64] = "";
        SendDlgItemMessageA(dialog, kValueList, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
        t.title += std::string(name).substr(0, 35);
    }
    EndDialog(dialog, IDOK);
}

// Writes the choice straight into the shared trace state, where TraceClassification reads it after
// the dialog ends.
INT_PTR CALLBACK ClassDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    TraceState& t = Trace();
    if (message == WM_INITDIALOG) {
        for (int32_t i = 0; i < 5; ++i) {
            char name[64] = "";
            LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(kFirstClassName + i), name, sizeof name);
            SendDlgItemMessageA(dialog, kClassCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case kClassCombo:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            const LRESULT chosen = SendDlgItemMessageA(dialog, kClassCombo, CB_GETCURSEL, 0, 0);
            if (chosen >= 0) {
                // The combo isn't sorted, so position 2 is the third name loaded and gives
                // classification 3.
                t.classification = static_cast<int32_t>(chosen) + 1;
                // Builds the title anew on each change, so switching from 2 to 4 leaves "4/ "
                // alone in it; TakeValue appends the value's name.
                t.title = "Classification:  " + std::to_string(t.classification) + "/ ";
                FillValues(dialog);
            }
        }
        return TRUE;
    case kValueList:
        if (HIWORD(wParam) == LBN_DBLCLK) TakeValue(dialog);
        return TRUE;
    case IDOK: TakeValue(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

void RegisterClassTemplate() {
    // LBS_NOTIFY lets a double-click reach the dialog procedure. The combo must stay without
    // CBS_SORT, because its positions become classification numbers.
    static const DialogItem items[] = {
        {0, "Static", "Classification number"},
        {kClassCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 140, 90},
        {0, "Static", "Classification lis&t"},
        {kValueList, "ListBox", nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, -1, -1, 140, 80},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Trace Classifications";
    dialog.cx = 170;
    dialog.items = items;
    dialog.count = std::size(items);
    RegisterDialogTemplate(0, kClassTemplate, dialog);
}

int32_t TraceClassification(HWND owner) {
    TraceState& t = Trace();
    // The dialog fills this state, so it is reset before opening. Cancelling therefore loses the
    // old title, though the highlights remain.
    t = TraceState{};
    RegisterClassTemplate();
    if (DialogBoxParamA(0, kClassTemplate, owner, ClassDlgProc, 0) != IDOK) return 1;
    if (t.classification == 0 || t.value == 0) {
        ShowCatalogError(owner, kNothingCarriesIt, 0);
        RepaintOnly();
        return 1;
    }
    namespace tv = records::element_task_values_record;
    // Each classification has its own field in the task values table: 1 is searched in field 4 and
    // 5 in field 8.
    const int32_t field = t.classification + 3;
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(kTaskValuesTable, field, t.value, found);
    if (found.empty()) {
        ShowCatalogError(owner, kNothingCarriesIt, 0);
        RepaintOnly();
        return 1;
    }
    // Delayed until something was found, so an unsuccessful search leaves the highlights as they
    // were.
    ClearHighlights();
    for (const std::vector<uint8_t>& r : found) {
        MarkElementRecord(bytes::load_i32(r.data(), tv::element.offset));
        // Done after each record, because the next sub-process element would overwrite the
        // remembered task. TracePhi leaves this to Finish and so uses the last one.
        MarkRememberedTask();
    }
    Finish(kTraceMode);
    return 0;
}

}  // namespace
}  // namespace element_trace

// Returns 0 when a trace was shown or cleared, and 1 without a current process, on a refusal, a
// cancelled dialog or an unknown mode.
int32_t TraceElementsCommand(HWND owner, int32_t mode) {
    namespace et = element_trace;
    if (CurrentProcessId() == 0) return 1;
    switch (mode) {
    case et::kPhiMode: return et::TracePhi(owner);
    case et::kTraceMode: return et::TraceClassification(owner);
    case et::kClearMode:
        et::ClearHighlights();
        // Twenty blanks reach the status box as its caption, and CurrentTraceTitle returns them
        // until the next trace.
        et::Trace().title = std::string(20, ' ');
        et::Finish(et::kClearMode);
        return 0;
    default: return 1;
    }
}

std::string CurrentTraceTitle() { return element_trace::Trace().title; }
