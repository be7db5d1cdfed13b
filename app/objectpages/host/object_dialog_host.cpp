// The tabbed object dialog host: page sets by editing mode, tabs, the page protocol, saving in each
// set's order, closing, mnemonics and the focus routing that keeps Tab inside the current page.
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/host/table_sets.h"
#include "app/objectpages/phi/data_mapping_page.h"
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/frame_drawing.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/calc/process_calculation.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/process/process_cost_pages.h"
#include "app/objectpages/process/global_container_page.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/process/process_variables_page.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/element_details_page.h"
#include "app/objectpages/task/field_mapping_page.h"
#include "app/objectpages/task/method_binding_page.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_classification_page.h"
#include "app/objectpages/task/object_notes_pages.h"
#include "app/objectpages/task/partner_interaction_pages.h"
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/staff_page.h"
#include "app/objectpages/task/task_pages.h"
#include "app/objectpages/task/task_procedure_page.h"
#include "app/objectpages/task/task_resources_page.h"
#include "app/objectpages/task/task_transactions_page.h"
#include "app/objectpages/task/workflow_settings.h"
#include "app/objectpages/process/process_structures.h"
#include "app/orgdialogs/org_services.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/commctrl_bars.h"
#include "app/base/page_answer.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/pagefocus/page_focus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace opm = object_page_message;

namespace {

// The capacity of the page, template and focus arrays. BuildPlannedSet refuses a longer plan
// before it writes to them; the longest one here, the task set's in mode 0, takes 13 places.
constexpr int kMaxPages = 14;
constexpr int kTabControl = 109;
// The procedure page's role: always the last page of the task set, so its tab is the last one.
constexpr int kProcedureEntry = 13;
// SetTabCaption ignores this position and PageAt turns it into a null window, so a role that the
// editing mode leaves out can be passed along without a test at each call.
constexpr int kAbsent = -1;

// What the registry keeps for a template name. The preparation may be null; when there is one it
// runs before the page window is created, and a nonzero code from it stops the build.
struct RegisteredPage {
    DLGPROC procedure = nullptr;
    PagePreparation prepare = nullptr;
};

// One page to create: its template, caption-table entry, creation parameter.
struct PagePlan {
    std::string templateName;
    // The page's role, which stays the same in every editing mode while its position does not: the
    // task set's notes page is entry 12 and sits at position 11 in mode 0 but at position 6 in
    // mode 2.
    int32_t entry = 0;
    LPARAM parameter = 0;
};

// The state of the dialog that is open. There is one instance, replaced whole by
// RunObjectDialogHost before the dialog starts, so the code relies on one object dialog at a time.
struct ObjectPageSetState {
    int32_t setCode = 0;
    // Taken from the plan before any window is made, so while the set is being built, or after a
    // build that stopped, positions below it can still hold a null window. Loops over the pages
    // have to test for that.
    int32_t count = 0;
    std::array<HWND, kMaxPages> pages{};
    std::array<std::string, kMaxPages> templates{};
    HWND host = 0;
    HWND tab = 0;
    // The tab being left: noted at TCN_SELCHANGING, used at TCN_SELCHANGE to validate that page
    // and to return to it when the switch is refused, then set back to -1.
    int32_t previousTab = -1;
    std::map<int32_t, int32_t> positionOfEntry;  // caption-table entry (the page's role) -> position
    std::vector<PageFocusList> focus = std::vector<PageFocusList>(kMaxPages);
    // The tab control's own window procedure, which PageTabSubclassProc calls for every message
    // after its focus handling.
    WNDPROC tabPreviousProc = nullptr;
    // Movable blocks in the order of the sizes given to BuildPlannedSet. ObjectDialogBlock hands
    // them out by that index, so reordering the sizes changes which block a page receives.
    std::vector<HGLOBAL> blocks;
    // The method binding page's grid blocks, locked while the set is open.
    std::array<HGLOBAL, 3> gridBlocks{};
    // Pointers into the locked grid blocks. They are valid until FreeMethodBindingGrid frees the
    // blocks, and it clears them together with the handles.
    MethodBindingGridBlocks grid;
    // Set once PreparePageSetTables has been called, even if that failed, and cleared before the
    // release, so that the tables are released once per dialog whichever way it ends.
    bool tablesOpen = false;
};

// The three parts live for different times: the registry lasts from one dialog to the next, the
// set is renewed for each dialog, and the data is filled through ObjectDialogWorkingData and is
// not reset when a dialog starts.
struct ObjectDialogHostState {
    std::map<std::string, RegisteredPage> registry;
    ObjectPageSetState set;
    ObjectDialogData data;
};
// The state is built on the first call, so a page can be registered at any time, even during
// static initialisation in another source file.
ObjectDialogHostState& HostState() {
    static ObjectDialogHostState state;
    return state;
}
ObjectPageSetState& PageSet() { return HostState().set; }

// Translates a role into its place in the current plan. In task mode 5 the plan is 0, 2, 3, 12,
// 13, so entry 3 gives position 2 and entry 5, which is missing there, gives kAbsent.
int32_t PositionOf(int32_t entry) {
    const auto& m = PageSet().positionOfEntry;
    const auto it = m.find(entry);
    return it == m.end() ? kAbsent : it->second;
}
// Null for kAbsent and for positions at or past the count, as well as for a page that has not been
// created yet.
HWND PageAt(int32_t position) {
    const auto& s = PageSet();
    return position >= 0 && position < s.count ? s.pages[position] : 0;
}

// The tab captions of each set by caption-table entry.
const char* const kTaskCaptions[] = {"General",      "Details",  "Classification", "Resource Requirements",
                                     "Financial Transaction", "Staff Assignment", "Automation", "Notification",
                                     "Data",         "Settings", "Mapping",        "Application Design",
                                     "Notes",        "Worksteps"};
// Shared by the phi and the partner interaction set, whose plans therefore use the same entry
// numbers; the latter renames entry 1 after its tabs are made.
const char* const kPhiCaptions[] = {"General", "State", "Fields", "Data Flow", "Notes"};
const char* const kProcessElementCaptions[] = {"General", "Details", "Expression", "Data",
                                               "Staff Assignment", "Notification", "Settings", "Notes"};
const char* const kProcessCaptions[] = {"General", "Details", "Process Set.", "Activity Set.", "Global Container",
                                        "Notes"};

// ---- Page registry and stand-in pages ----

constexpr int kStandInText = 100;
const DialogItem kStandInPageItems[] = {
    {.id = kStandInText, .kind = "Static", .caption = "This page is not available yet.", .cx = 200, .cy = 10},
};

// A page nobody registered: it shows that it is not there, refuses nothing and stores nothing.
INT_PTR StandInPageProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

void EnsurePageTemplate(const std::string& name) {
    for (const std::string& known : RegisteredDialogTemplateNames()) {
        if (known == name) return;
    }
    RegisterObjectPageTemplate(GetModuleHandle(nullptr), name.c_str(), kStandInPageItems, std::size(kStandInPageItems), 220);
}

// ---- Page plans by set and editing mode ----

std::vector<PagePlan> TaskPagePlan(int32_t mode, uint8_t flavour, bool* ok) {
    *ok = true;
    std::string general = "TASK";
    // Modes 6 and 7 have one general page per flavour. The flavour is a byte out of the element
    // record, so a value above 2 fails the plan instead of indexing past the three names.
    if (mode == 6 || mode == 7) {
        static const char* const kFlavoured[] = {"TASKNorvik3_1", "TASKNorvik3_1_Jy", "TASKNorvik3_1_Krovi"};
        if (flavour > 2) {
            *ok = false;
            return {};
        }
        general = kFlavoured[flavour];
    }
    // Turns a role into its plan. Two things vary: the general template chosen above, and the
    // staff and notification templates, which have their own variants in mode 1.
    const auto page = [&](int32_t entry) -> PagePlan {
        switch (entry) {
        case 0: return {general, 0, 0};
        case 1: return {"TASKDET3_0", 1, 0};
        case 2: return {"CLASSFCATION", 2, 0};
        case 3: return {"RESOURCEALLOC", 3, 0};
        case 4: return {"TRX", 4, 0};
        case 5: return {mode == 1 ? "STAFF_31" : "STAFF", 5, 0};
        case 6: return {"AUTOMATE", 6, 0};
        case 7: return {mode == 1 ? "NOTIFY_31" : "NOTIFY", 7, 0};
        // The parameter reaches the page procedure as the lParam of WM_INITDIALOG. The data
        // mapping templates are registered with one common procedure, and the value differs by
        // set: 0x10000 here, 0x40000 for process elements, 0x60000 for phis.
        case 8: return {"MAPTSKNorvik", 8, 0x10000};
        case 9: return {"ACTSET", 9, 0};
        case 10: return {"MAPFIELD", 10, 0};
        case 11: return {"TASKATTRIBUTE2", 11, 0};
        case 12: return {"NOTESNEW", 12, 0};
        default: return {"PROCED", kProcedureEntry, 0};
        }
    };
    // The order of a list is the order of the tabs. Each list has to begin with 0 and end with 13,
    // because SavePages saves those two first and then the positions between them.
    std::vector<int32_t> entries;
    switch (mode) {
    case 0: entries = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 9, 12, 13}; break;
    case 2: entries = {0, 1, 2, 3, 4, 10, 12, 13}; break;
    case 1: entries = {0, 3, 5, 7, 6, 8, 11, 12, 13}; break;
    case 5: entries = {0, 2, 3, 12, 13}; break;
    case 6:
    case 7: entries = {0, 3, 5, 7, 6, 8, 11, 9, 12, 13}; break;
    default: entries = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}; break;
    }
    std::vector<PagePlan> plan;
    for (int32_t e : entries) plan.push_back(page(e));
    return plan;
}

// The fields and data flow pages drop out independently of each other, so the notes page moves: it
// is at position 4 when both are there, at 3 in mode 0 with export type 3, and at 2 in mode 5.
std::vector<PagePlan> PhiPagePlan(int32_t mode, uint8_t exportType) {
    std::vector<PagePlan> plan = {{"PHI", 0, 0}, {"STATEPHI", 1, 0}};
    if (mode != 1 && mode != 5 && mode != 6) plan.push_back({"FIELDPHI", 2, 0});
    if (mode != 2 && mode != 5 && exportType != 3) plan.push_back({"MAPPHNorvik", 3, 0x60000});
    plan.push_back({"NOTESPHI", 4, 0});
    return plan;
}

// Entry 3 is not used in this set. The other numbers match the phi set so that both can share the
// caption table and the saving order, which puts entry 2 first.
std::vector<PagePlan> PartnerInteractionPagePlan(int32_t mode) {
    if (mode == 1 || mode == 5 || mode == 6) return {{"BUNDLEGEN", 0, 0}, {"BUNDLENOTES", 4, 0}};
    return {{"BUNDLEGEN", 0, 0}, {"BUNDLEATTR", 1, 0}, {"BUNDLEFIELD", 2, 0}, {"BUNDLENOTES", 4, 0}};
}

// Positions shift with the mode here too. Mode 1 gives entries 0, 2, 3, 4, 5, 7, which puts the
// expression page at position 1, while mode 5 keeps only 0, 1 and 7.
std::vector<PagePlan> ProcessElementPagePlan(int32_t mode) {
    std::vector<PagePlan> plan = {{"PROCESS", 0, 0}};
    if (mode != 1 && mode != 6) plan.push_back({"PROCESSDET", 1, 0});
    if (mode != 5) plan.push_back({"PROCESSEXP", 2, 0});
    if (mode != 2 && mode != 5) {
        plan.push_back({"MAPPRCNorvik", 3, 0x40000});
        plan.push_back({mode == 1 ? "PROCESSTAFF_31" : "PROCESSTAFF", 4, 0});
        plan.push_back({mode == 1 ? "PROCNOTIFY_31" : "PROCNOTIFY", 5, 0});
    }
    if (mode != 1 && mode != 2 && mode != 5) plan.push_back({"PROCACTSET", 6, 0});
    plan.push_back({"TABPATNOTE", 7, 0});
    return plan;
}

// Process pages by process caption entry: 0 General, 1 Details, 2 Cost, 3 Schedule, 4 Fields,
// 5 Process Set., 6 Activity Set., 7 Global Container, 8 Notes.
std::vector<PagePlan> ProcessPagePlan(int32_t mode, uint8_t headerKind, HWND host) {
    const bool generatedCase = headerKind == 2;
    // These pages get the host's window handle as their creation parameter.
    const LPARAM hostParameter = static_cast<LPARAM>(host);
    std::vector<PagePlan> plan = {{"TABPATINFO", 0, 0}};
    if (mode != 1 && mode != 6) {
        plan.push_back({"TABPATDET", 1, 0});
        plan.push_back({"TABPATCOST", 2, hostParameter});
    }
    // The schedule page holds the start date the calculation starts from: a generated case has it,
    // and so does every process in the advanced mode, where an imported process had no page to be
    // given one.
    if (generatedCase || mode == 0) plan.push_back({"TABPATSCHED", 3, 0});
    // One role with two templates: the tree page in modes 1 and 6, the plain field page in the
    // others. Mode 5 has neither, so PositionOf(4) is kAbsent there.
    if (mode == 1 || mode == 6) plan.push_back({"TABPATFIELDTREE", 4, hostParameter});
    else if (mode != 5) plan.push_back({"TABPATFIELD", 4, hostParameter});
    // In mode 6 a header kind other than 2 gives entries 0, 4, 5, 6, 7, 8, whereas kind 2 gives 0,
    // 3, 4, 8: the schedule page comes in and the settings and container pages go.
    if (mode == 6 && !generatedCase) {
        plan.push_back({"TABPATPROCTIME", 5, 0});
        plan.push_back({"TABPATACT", 6, 0});
        plan.push_back({"TABPATGC", 7, hostParameter});
    }
    plan.push_back({"TABPATNOTE", 8, 0});
    return plan;
}

// Looks up by entry, not by position. An entry outside its table or an unknown set gives an empty
// text, which InsertPageTabs replaces by a numbered caption.
std::string CaptionOf(int32_t setCode, int32_t entry) {
    switch (setCode) {
    case page_set_code::Task: return entry >= 0 && entry < 14 ? kTaskCaptions[entry] : "";
    case page_set_code::Phi:
    case page_set_code::PartnerInteraction: return entry >= 0 && entry < 5 ? kPhiCaptions[entry] : "";
    case page_set_code::ProcessElement: return entry >= 0 && entry < 8 ? kProcessElementCaptions[entry] : "";
    case page_set_code::Process: {
        static const char* const kAll[] = {"General", "Details", "Cost", "Schedule", "Fields",
                                           "Process Set.", "Activity Set.", "Global Container", "Notes"};
        return entry >= 0 && entry < 9 ? kAll[entry] : "";
    }
    default: return "";
    }
}

// The limit counts characters without the terminator, hence the one added for LoadStringA; it must
// stay below 32, the size of the buffer. A missing string gives an empty caption.
std::string LoadCaption(UINT id, int limit) {
    char text[32] = {};
    LoadStringA(GetModuleHandle(nullptr), id, text, limit + 1);
    return text;
}

// Works on a copy of the caption because the tab item takes a pointer to writable text. A negative
// position, meaning a page this mode does not have, is ignored.
void SetTabCaption(int32_t position, const std::string& caption) {
    if (position < 0) return;
    TCITEMA item;
    item.mask = TCIF_TEXT;
    std::string text = caption;
    item.pszText = text.data();
    SendMessageA(PageSet().tab, TCM_SETITEMA, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item));
}

// Each tab is inserted at the index of its plan entry, so a tab index is also a page position. The
// rest of the host relies on this when it uses the current selection to find a page.
void InsertPageTabs(const std::vector<PagePlan>& plan, int32_t setCode) {
    for (size_t i = 0; i < plan.size(); ++i) {
        std::string caption = CaptionOf(setCode, plan[i].entry);
        if (caption.empty()) caption = i == 0 ? "General" : "Tab " + std::to_string(i);
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageA(PageSet().tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
}

// When memory runs out, the blocks made so far stay in the set and are freed later by
// FreeSetBlocks. A set can therefore hold fewer blocks than were asked for.
bool AllocateBlocks(std::initializer_list<SIZE_T> sizes) {
    for (SIZE_T size : sizes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (!block) return false;
        PageSet().blocks.push_back(block);
    }
    return true;
}

// The memory blocks held by the first `count` 16-byte entries of a list block (fourth word).
void FreeListEntryBlocks(HGLOBAL list, int32_t count) {
    if (!list) return;
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    if (!entries) return;
    // A list grown past its first ten entries holds blocks beyond the tenth too.
    const int32_t room = static_cast<int32_t>(GlobalSize(list) / 16);
    for (int32_t i = 0; i < count && i < room; ++i) {
        // The handle is at offset 12 of its 16-byte entry, so entry 2 has it at byte 44. An entry
        // without a block holds 0 and is passed over.
        const HGLOBAL held = static_cast<HGLOBAL>(bytes::load_u32(entries, i * 16 + 12));
        if (held) {
            while (GlobalFlags(held) & GMEM_LOCKCOUNT) GlobalUnlock(held);
            GlobalFree(held);
        }
        // The handle is wiped in the list so that going over the same list again cannot free the
        // block twice.
        bytes::store_u32(entries, i * 16 + 12, 0);
    }
    GlobalUnlock(list);
}

// Can be called at any stage: handles that are 0 are skipped and freed ones are set to 0. The
// preparation uses this both to drop an earlier grid and to undo a partial allocation.
void FreeMethodBindingGrid() {
    auto& s = PageSet();
    for (HGLOBAL& block : s.gridBlocks) {
        if (!block) continue;
        while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
        GlobalFree(block);
        block = 0;
    }
    s.grid = MethodBindingGridBlocks{};
}

// The grid blocks of the method binding page, the page's own preparation (its columns and
// bindings), then every row {0, 0, 255} and the grid at its first cell. 0, 1 when memory runs out,
// or the page's code.
int32_t PrepareMethodBindingGrid(HWND host, PagePreparation pagePart) {
    // A row is two 32-bit values and one byte, 9 bytes without padding, so 200 rows need 1800
    // bytes and row 3 starts at byte 27.
    constexpr SIZE_T kRowBytes = 9, kRows = 200, kStateBytes = 93, kColumnBytes = 81;
    auto& s = PageSet();
    FreeMethodBindingGrid();
    const SIZE_T sizes[3] = {kRows * kRowBytes, kStateBytes, kColumnBytes * kMethodBindingColumns};
    uint8_t* locked[3] = {};
    for (int i = 0; i < 3; ++i) {
        s.gridBlocks[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizes[i]);
        locked[i] = s.gridBlocks[i] ? static_cast<uint8_t*>(GlobalLock(s.gridBlocks[i])) : nullptr;
        if (!locked[i]) {
            FreeMethodBindingGrid();
            return 1;
        }
    }
    // Set before the page's own preparation runs, so that it can already reach the blocks through
    // MethodBindingGrid.
    s.grid = MethodBindingGridBlocks{locked[0], locked[1], locked[2], kMethodBindingColumns};
    if (pagePart) {
        const int32_t code = pagePart(host);
        // The blocks stay allocated on this path; they go with the rest of the set in
        // FreeSetBlocks.
        if (code != 0) return code;
    }
    // The rows are reset after the page's part has run, so row values written by that part do not
    // survive.
    for (SIZE_T row = 0; row < kRows; ++row) {
        bytes::store_i32(s.grid.rows, row * kRowBytes, 0);
        bytes::store_i32(s.grid.rows, row * kRowBytes + 4, 0);
        s.grid.rows[row * kRowBytes + 8] = 255;
    }
    for (size_t position : {32u, 44u, 48u}) bytes::store_i32(s.grid.state, position, 0);
    return 0;
}

void FreeSetBlocks() {
    auto& s = PageSet();
    FreeMethodBindingGrid();
    // Blocks 4 and 6 are the two 160-byte lists, whose entries own further blocks; those have to
    // go while the lists can still be read. With fewer than seven blocks the allocation stopped
    // early, before any page existed that could have filled the lists.
    if (s.setCode == page_set_code::Task && s.blocks.size() == 7) {
        auto& counts = HostState().data.taskListCounts;
        FreeListEntryBlocks(s.blocks[4], counts[0]);
        FreeListEntryBlocks(s.blocks[6], counts[1]);
        counts[0] = counts[1] = 0;
    }
    for (HGLOBAL block : s.blocks) {
        while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
        GlobalFree(block);
    }
    s.blocks.clear();
}

// Creates the pages of the plan in position order; 0 or the failing preparation's code (1 when a
// page cannot be created).
int32_t CreatePlannedPages(const std::vector<PagePlan>& plan) {
    auto& s = PageSet();
    // On a failure the pages already created stay in the set, where ClosePages finds and destroys
    // them.
    for (size_t i = 0; i < plan.size(); ++i) {
        const auto it = HostState().registry.find(plan[i].templateName);
        // A name that nobody registered still gets a window, so the tabs and the positions stay in
        // step.
        RegisteredPage page = it != HostState().registry.end() ? it->second : RegisteredPage{StandInPageProc, nullptr};
        // This page's preparation needs the grid blocks in place first, so it is run by
        // PrepareMethodBindingGrid instead of being called directly.
        if (plan[i].templateName == "TASKATTRIBUTE2") {
            const int32_t code = PrepareMethodBindingGrid(s.host, page.prepare);
            if (code != 0) return code;
        } else if (page.prepare) {
            const int32_t code = page.prepare(s.host);
            if (code != 0) return code;
        }
        EnsurePageTemplate(plan[i].templateName);
        // The page handles WM_INITDIALOG inside this call, while its own place in the array is
        // still null. During its initialisation a page can find only the pages at lower positions.
        HWND window = CreateDialogParamA(GetModuleHandle(nullptr), plan[i].templateName.c_str(), s.host,
                                         page.procedure, plan[i].parameter);
        if (!window) return 1;
        s.pages[i] = window;
    }
    return 0;
}

// The order matters: positions and captions first, then the blocks, and the windows last, because
// pages may ask for both while they initialise.
int32_t BuildPlannedSet(const std::vector<PagePlan>& plan, std::initializer_list<SIZE_T> blocks) {
    auto& s = PageSet();
    if (plan.size() > kMaxPages) return 1;
    s.count = static_cast<int32_t>(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        s.templates[i] = plan[i].templateName;
        s.positionOfEntry[plan[i].entry] = static_cast<int32_t>(i);
    }
    InsertPageTabs(plan, s.setCode);
    // The class must be registered before the pages are created, since a dialog whose template
    // names an unknown control class cannot be created.
    if (s.setCode != page_set_code::PartnerInteraction) RegisterFieldTreeHostClass(GetModuleHandle(nullptr), "FieldTree");
    if (!AllocateBlocks(blocks)) return 1;
    return CreatePlannedPages(plan);
}

int32_t BuildPageSetForCode() {
    auto& s = PageSet();
    const ObjectDialogData& d = HostState().data;
    const int32_t mode = OrgValues().editingMode;
    switch (s.setCode) {
    case page_set_code::Task: {
        bool ok = true;
        const std::vector<PagePlan> plan = TaskPagePlan(mode, d.element[650], &ok);
        if (!ok) return 1;
        // The counts start at 0 before the pages are made: the general page fills the lists.
        HostState().data.taskListCounts[0] = HostState().data.taskListCounts[1] = 0;
        const int32_t status = BuildPlannedSet(plan, {280, 280, 260, 580, 160, 810, 160});
        if (status != 0) return status;
        // Mode 5 shows entries 0, 2, 3, 12, 13, so positions 1 and 2 are the classification and
        // resource pages, which get their own captions in this mode.
        if (mode == 5) {
            SetTabCaption(1, LoadCaption(1802, 20));
            SetTabCaption(2, LoadCaption(1803, 24));
        }
        SetTabCaption(PositionOf(0), LoadCaption(1800, 20));
        SetTabCaption(PositionOf(12), LoadCaption(1810, 20));
        return 0;
    }
    case page_set_code::Phi:
        BuildPlannedSet(PhiPagePlan(mode, d.exportType), {8800});
        SetTabCaption(PositionOf(3), LoadCaption(1805, 20));
        return 0;
    case page_set_code::PartnerInteraction:
        BuildPlannedSet(PartnerInteractionPagePlan(mode), {8800});
        // The caption table shared with the phi set says State for this entry. In modes without
        // the page the position is kAbsent and nothing happens.
        SetTabCaption(PositionOf(1), "Attributes");
        return 0;
    case page_set_code::ProcessElement:
        BuildPlannedSet(ProcessElementPagePlan(mode), {5200, 5600});
        SetTabCaption(PositionOf(1), LoadCaption(1801, 20));
        SetTabCaption(PositionOf(2), LoadCaption(1806, 20));
        SetTabCaption(PositionOf(3), LoadCaption(1807, 20));
        SetTabCaption(PositionOf(4), LoadCaption(1808, 20));
        return 0;
    case page_set_code::Process: {
        // The pages share the builder's copies of the process's header, process record and
        // settings; the cost and count figures they show are calculated afresh.
        ObjectDialogData& w = HostState().data;
        const int32_t process = CurrentProcessId();
        if (ReadProcessHeader(process, w.processHeader) != 0 || ReadOpenProcessRecord(process, w.processRecord) != 0)
            return 1;
        // This byte of the header decides which pages the plan below contains, so the header has
        // to be read before the plan is made.
        w.headerKind = w.processHeader[240];
        ReadOrNewWorkflowSettings(bytes::load_i32(w.processRecord, 643), 0, w.settings);
        // The copy is taken again after the calculation, which stores its figures in the open
        // process's record: an earlier copy would show, and on save write back, stale figures.
        CalculateProcess(1);
        ReadOpenProcessRecord(process, w.processRecord);
        BuildPlannedSet(ProcessPagePlan(mode, w.headerKind, s.host), {10800, 11200});
        return 0;
    }
    default: return 1;
    }
}

// ---- Focus routing ----

void BuildPageFocusLists() {
    auto& s = PageSet();
    for (int32_t i = 0; i < s.count; ++i) s.focus[i] = BuildPageFocusList(s.pages[i]);
}

void FreePageFocusLists() { ::FreePageFocusLists(PageSet().focus); }

// When the tab control receives the focus, it is handed to the page of the current tab. The
// message still goes on to the control's own procedure, which needs it for its own state.
LRESULT PageTabSubclassProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = PageSet();
    if (message == WM_SETFOCUS) {
        // The high bit of GetKeyState means that the key is down, so arriving with Shift+Tab
        // counts as moving backward. The wParam of WM_SETFOCUS is the window that lost the focus.
        const bool backward = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const int32_t current = static_cast<int32_t>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
        if (current >= 0 && current < kMaxPages)
            FocusIntoPage(s.focus[current], static_cast<HWND>(wParam), backward, false);
    }
    return CallWindowProcA(s.tabPreviousProc, tab, message, wParam, lParam);
}

// ---- The page protocol ----

int32_t ValidateCurrentPage(int32_t leaving, int32_t index) {
    // The leaving argument is 1 when a tab is being left and 0 for OK or Apply, and the page
    // receives it as its wParam. The result is 0 to go on and -1 to stay.
    auto& s = PageSet();
    if (index < 0) return -1;
    // A Block process's element has no staff, notification or settings: the tab being selected
    // is refused.
    if (s.setCode == page_set_code::ProcessElement && HostState().data.exportType == 1) {
        // During a tab change the control has already moved its selection, so this is the tab
        // being entered while index is the one being left. For OK and Apply the two are the same.
        const int32_t selected = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0));
        if (selected == PositionOf(4) || selected == PositionOf(5) || selected == PositionOf(6)) {
            ShowCatalogError(s.host, 621, 0);
            return -1;
        }
    }
    // On OK or Apply the task's general page is checked even when another page is in front. It is
    // left out when it is the current page, which is checked below anyway, and when the staff page
    // is current.
    if (s.setCode == page_set_code::Task && leaving == 0 && index != PositionOf(0) && index != PositionOf(5)) {
        if (PageRefused(PageAt(PositionOf(0)), opm::PageValidate, 0)) return -1;
    }
    if (index < s.count && PageRefused(PageAt(index), opm::PageValidate, static_cast<WPARAM>(leaving))) return -1;
    return 0;
}

int32_t ShowSelectedPage(int32_t previous, bool noValidation) {
    auto& s = PageSet();
    // With validation on, a negative previous tab counts as a refusal; the first display therefore
    // passes true, as there is no page to leave yet.
    if (!noValidation && ValidateCurrentPage(1, previous) != 0) return -1;
    const int32_t index = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0));
    if (index < 0 || index > s.count) return 0;
    HWND page = PageAt(index);
    // Some pages depend on values edited elsewhere. The schedule and field pages are refreshed and
    // their answer is ignored. Before a data mapping page is shown, the general page (task, phi)
    // or the mapping page itself (process element) is asked, and a refusal cancels the switch.
    switch (s.setCode) {
    case page_set_code::Process:
        if (index == PositionOf(3)) PageRefused(page, opm::PageRefresh, 0);
        break;
    case page_set_code::Phi:
        if (index == PositionOf(2)) PageRefused(page, opm::PageRefresh, 0);
        if (index == PositionOf(3) && PageRefused(PageAt(0), opm::PageRefresh, 0)) return -1;
        break;
    case page_set_code::PartnerInteraction:
        if (index == PositionOf(2)) PageRefused(page, opm::PageRefresh, 0);
        break;
    case page_set_code::Task:
        if (index == PositionOf(8) && PageRefused(PageAt(PositionOf(0)), opm::PageRefresh, 0)) return -1;
        break;
    case page_set_code::ProcessElement:
        if (index == PositionOf(3) && PageRefused(page, opm::PageEnterCheck, 0)) return -1;
        break;
    default: break;
    }
    // Nothing is hidden until the checks above have passed, so a cancelled switch leaves the
    // previous page on the screen.
    for (int32_t i = 0; i < s.count; ++i) {
        if (s.pages[i]) ShowWindow(s.pages[i], SW_HIDE);
    }
    if (index < s.count && page) {
        ShowWindow(page, SW_SHOW);
        SendMessageA(page, opm::PageActivated, 0, 0);
    }
    return 0;
}

// A negative result means the switch was refused and the caller puts the old tab back.
// Notifications from other control ids count as accepted and change nothing.
int32_t SwitchPageOnTabChange(int32_t controlId, int32_t previous) {
    if (controlId != 106 && controlId != 107 && controlId != kTabControl) return 0;
    if (previous < 0) return previous;
    return ShowSelectedPage(previous, false);
}

// Asks the pages one after another to save and stops at the first refusal with -1. Pages saved
// before that are not undone. The command id goes along, so a page can tell Apply from OK.
int32_t SavePages(WPARAM command) {
    auto& s = PageSet();
    const auto save = [&](int32_t position) { return PageRefused(PageAt(position), opm::PageSave, command); };
    switch (s.setCode) {
    case page_set_code::Task: {
        const int32_t general = PositionOf(0);
        const int32_t proced = PositionOf(kProcedureEntry);
        // The general and the procedure page are saved before the others. They are the first and
        // the last tab in every task plan, so the loop over the positions between them covers all
        // the rest.
        if (save(general) || save(proced)) return -1;
        for (int32_t i = general + 1; i < proced; ++i) {
            if (save(i)) return -1;
        }
        return 0;
    }
    case page_set_code::Phi:
    case page_set_code::PartnerInteraction: {
        // The fields page is saved ahead of the others, which then follow in tab order without it.
        // In modes that lack it the position is -1 and the loop leaves nothing out.
        const int32_t fields = PositionOf(2);
        if (save(fields)) return -1;
        for (int32_t i = 0; i < s.count; ++i) {
            if (i != fields && save(i)) return -1;
        }
        return 0;
    }
    case page_set_code::Process: {
        // The schedule page saves nothing of its own: its values went into the working record
        // when it was validated, and the information page, saved last, stores that record.
        for (int32_t i = 1; i < s.count; ++i) {
            if (i == PositionOf(3)) continue;
            if (save(i)) return -1;
        }
        save(0);
        return 0;
    }
    default:
        for (int32_t i = 0; i < s.count; ++i) {
            if (save(i)) return -1;
        }
        return 0;
    }
}

// Tells the pages the dialog ended and destroys them all: a page that refuses stops the telling,
// but its own and the later pages still go, and the set's blocks are freed.
void ClosePages() {
    auto& s = PageSet();
    bool told = true;
    // Goes over the whole array and clears each handle, so it also works after a build that
    // stopped halfway, and a second call finds nothing to do.
    for (int32_t i = 0; i < kMaxPages; ++i) {
        if (!s.pages[i]) continue;
        if (told && PageRefused(s.pages[i], opm::PageClosing, 0)) told = false;
        DestroyWindow(s.pages[i]);
        s.pages[i] = 0;
    }
    // The blocks go last, because a page may still use them until its window has been destroyed.
    FreeSetBlocks();
}

// The flag is cleared before the release, so a release that fails is reported once and not tried
// again.
void ReleaseTablesOfSet(HWND host) {
    auto& s = PageSet();
    if (!s.tablesOpen) return;
    s.tablesOpen = false;
    const int32_t status = ReleasePageSetTables(s.setCode);
    if (status != 0) ShowCatalogError(host, 0, status);
}

// EndDialog only marks the host for closing; its window lives until the dialog procedure returns,
// so the pages can still be told and destroyed here. By then the set's tables are released, so a
// page must not count on them when it handles PageClosing.
void ClosePath(HWND host) {
    ReleaseTablesOfSet(host);
    EndDialog(host, 0);
    ClosePages();
    FreePageFocusLists();
}

// Checks the current page, saves all pages, and only then marks the diagram as changed and sends
// the notice. A refusal in either step leaves the dialog open with nothing announced.
void OnOkOrApply(HWND host, WPARAM command) {
    auto& s = PageSet();
    const int32_t current = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0));
    if (ValidateCurrentPage(0, current) != 0) return;
    if (SavePages(command) != 0) return;
    SetDialogChanged(CurrentDiagramWindow());
    SetViewChangesPending(true);
    BroadcastChangeNotice('O');
    // Command 402 keeps the dialog open and brings the diagram and the data mapping page up to
    // date. For the process set it closes the dialog just as OK does.
    if (command == 402 && s.setCode != page_set_code::Process) {
        const ObjectDialogData& d = HostState().data;
        const uint32_t owner = bytes::load_u32(d.element, 0);
        const uint32_t key = bytes::load_u32(d.element, 4);
        switch (s.setCode) {
        case page_set_code::Task:
            // The diagram window gets owner and key packed into one value, the owner in the upper
            // 16 bits: owner 3 and key 5 give 0x30005.
            SendMessageA(CurrentDiagramWindow(), opm::SetElementObjectId, 0,
                         static_cast<LPARAM>((owner << 16) | (key & 0xFFFF)));
            SendMessageA(PageAt(PositionOf(8)), opm::PageRefresh, 0, 0);
            break;
        case page_set_code::ProcessElement: SendMessageA(PageAt(PositionOf(3)), opm::PageRefresh, 0, 0); break;
        // Phi and partner interaction sets identify themselves by the first word of the phi use
        // record; only the phi set has a data flow page to refresh.
        default:
            SendMessageA(CurrentDiagramWindow(), opm::SetElementObjectId, 0,
                         static_cast<LPARAM>(bytes::load_u32(d.phiUse, 0) & 0xFFFF));
            if (s.setCode == page_set_code::Phi) SendMessageA(PageAt(PositionOf(3)), opm::PageRefresh, 0, 0);
            break;
        }
        return;
    }
    ClosePath(host);
}

// The object dialog has no Add mode: 83 does nothing and 86 is always apply.
void ForwardMnemonicToPage(int32_t id) {
    auto& s = PageSet();
    ForwardShortcutToPage(PageAt(static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURSEL, 0, 0))), id, 0);
}

// All pages get the address of the same integer, 0 at the start, so one page can leave a value for
// those after it. The address is valid only during the broadcast.
void BroadcastToPages(WPARAM wParam) {
    auto& s = PageSet();
    int shared = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        if (s.pages[i]) SendMessageA(s.pages[i], opm::PageBroadcast, wParam, reinterpret_cast<LPARAM>(&shared));
    }
}

// The tab area takes the size of the set's largest page, and the dialog grows with it, so that no
// page is cut off; the grown dialog keeps its centre and stays inside the work area.
void FitTabAreaToPages(HWND host) {
    auto& s = PageSet();
    if (!s.tab) return;
    // Four dialog units, converted to pixels for the host's font, are kept free to the right of
    // and below the largest page.
    RECT margin{0, 0, 4, 4};
    MapDialogRect(host, &margin);
    RECT tab{};
    GetWindowRect(s.tab, &tab);
    MapScreenRectToClient(host, &tab);
    // Starting from the tab control's present edges means that it can grow but never shrink.
    LONG right = tab.right, bottom = tab.bottom;
    for (int32_t i = 0; i < s.count; ++i) {
        if (!s.pages[i]) continue;
        RECT r{};
        GetWindowRect(s.pages[i], &r);
        MapScreenRectToClient(host, &r);
        right = std::max(right, r.right + margin.right);
        bottom = std::max(bottom, r.bottom + margin.bottom);
    }
    // With the tab's right edge at 600, a page reaching to 640 and a margin of 6, the new edge is
    // 646. The dialog becomes 46 pixels wider and moves 23 to the left.
    const LONG wider = right - tab.right, taller = bottom - tab.bottom;
    if (wider <= 0 && taller <= 0) return;
    SetWindowPos(s.tab, 0, 0, 0, right - tab.left, bottom - tab.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT frame{};
    GetWindowRect(host, &frame);
    const LONG width = frame.right - frame.left + wider, height = frame.bottom - frame.top + taller;
    LONG x = frame.left - wider / 2, y = frame.top - taller / 2;
    RECT work{};
    if (!(GetWindowLongA(host, GWL_STYLE) & WS_CHILD) && SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        // The upper limit is applied first and the lower one last, so a dialog larger than the
        // work area keeps its left and top edges visible and runs over at the right and bottom.
        x = std::max(work.left, std::min(x, work.right - width));
        y = std::max(work.top, std::min(y, work.bottom - height));
    }
    SetWindowPos(host, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int32_t BuildObjectPageSet(HWND host) {
    auto& s = PageSet();
    s.host = host;
    s.tab = GetDlgItem(host, kTabControl);
    const int32_t status = BuildPageSetForCode();
    if (status != 0 && s.setCode == page_set_code::Task) return status;
    // In these sets the general page is first and the notes page last, so both captions can be set
    // by position. The task set ends with its procedure page and has named its tabs by role
    // already.
    if (s.setCode != page_set_code::Task && s.count > 0) {
        SetTabCaption(0, LoadCaption(1800, 20));
        SetTabCaption(s.count - 1, LoadCaption(1810, 20));
    }
    // The pages are placed in host coordinates and all made visible here; ShowSelectedPage at the
    // end hides every one except the selected.
    for (int32_t i = 0; i < s.count; ++i) {
        if (!s.pages[i]) continue;
        RECT r{};
        GetWindowRect(s.pages[i], &r);
        MapScreenRectToClient(host, &r);
        SetWindowPos(s.pages[i], 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    FitTabAreaToPages(host);
    s.tabPreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(s.tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PageTabSubclassProc)));
    BuildPageFocusLists();
    ShowSelectedPage(-1, true);
    return 0;
}

// A failed preparation or build undoes what was done so far before the dialog ends.
void AbandonHost(HWND host, int32_t number, int32_t argument) {
    // The message is shown while the host and its pages still exist, and they are taken down
    // afterwards.
    ShowCatalogError(host, number, argument);
    ReleaseTablesOfSet(host);
    ClosePages();
    FreePageFocusLists();
    EndDialog(host, 0);
}

// ---- Host templates ----

#define OBJECT_HOST_BUTTON(id_, text_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = 0, .y = 0, .cx = 1, .cy = 1, .hidden = true}

// Only the tab control is visible. The buttons are there for their ids and mnemonics: none of them
// is IDOK, IDCANCEL, 402 or 407, so ObjectDialogProc passes their commands on to the current page.
const DialogItem kCommonHostItems[] = {
    {.id = kTabControl, .kind = "SysTabControl32", .x = 0, .y = 0, .cx = 400, .cy = 260},
    {.id = 80, .kind = "Button", .caption = "&O", .style = BS_DEFPUSHBUTTON, .x = 0, .y = 0, .cx = 1, .cy = 1, .hidden = true},
    OBJECT_HOST_BUTTON(81, "&C"),
    OBJECT_HOST_BUTTON(89, "&a"),
    OBJECT_HOST_BUTTON(141, "&I"),
    OBJECT_HOST_BUTTON(142, "De&l"),
};

#undef OBJECT_HOST_BUTTON

// A host consists of the common items followed by one hidden button for each extra id. Those
// buttons have no caption and so no mnemonic of their own.
void RegisterHostTemplate(HINSTANCE instance, const char* name, const char* caption, std::initializer_list<int> extra) {
    std::vector<DialogItem> items(std::begin(kCommonHostItems), std::end(kCommonHostItems));
    for (int id : extra) {
        DialogItem button;
        button.id = id;
        button.kind = "Button";
        button.caption = "";
        button.style = BS_PUSHBUTTON;
        button.x = button.y = 0;
        button.cx = button.cy = 1;
        button.hidden = true;
        items.push_back(button);
    }
    DialogTemplate dialog;
    dialog.caption = caption;
    dialog.cx = 400;
    dialog.cy = 260;
    dialog.items = items.data();
    dialog.count = items.size();
    RegisterDialogTemplate(instance, name, dialog);
}

// The names must match those in RegisterObjectDialogTemplates. Process elements and processes
// share one host; an unknown code gives null, which RunObjectDialogHost answers with -1.
const char* HostTemplateOf(int32_t setCode) {
    switch (setCode) {
    case page_set_code::Task: return "SAMPLES";
    case page_set_code::ProcessElement:
    case page_set_code::Process: return "SAMPLESpat";
    case page_set_code::Phi: return "SAMPLESPHI";
    case page_set_code::PartnerInteraction: return "SAMPLESRI";
    default: return nullptr;
    }
}

}  // namespace

// Pages share position and width and differ only in height; all the values are dialog units, and y
// leaves room for the row of tabs. DS_CONTROL makes the page behave as part of the host for
// keyboard movement between controls.
void RegisterObjectPageTemplate(HINSTANCE instance, const char* name, const DialogItem* items, size_t count, int height) {
    DialogTemplate page;
    page.style = WS_CHILD | DS_CONTROL;
    page.x = 4;
    page.y = 16;
    page.cx = 380;
    page.cy = height;
    page.items = items;
    page.count = count;
    RegisterDialogTemplate(instance, name, page);
}

// A later registration under the same name replaces the earlier one. The registering functions
// below therefore look for an entry first, so that a page put there beforehand is kept.
void RegisterObjectPage(const char* templateName, DLGPROC procedure, PagePreparation prepare) {
    HostState().registry[templateName] = RegisteredPage{procedure, prepare};
}

bool IsObjectPageRegistered(const char* templateName) {
    return HostState().registry.find(templateName) != HostState().registry.end();
}

// The caller fills this, the set code above all, before RunObjectDialogHost; the pages then work
// on the same copy by reference.
ObjectDialogData& ObjectDialogWorkingData() { return HostState().data; }

// Status 13 is shown as message 80 without an argument, the same message as for a failed build.
// Any other nonzero status goes into message 0 as its argument, and 0 shows nothing.
void ShowPageWriteFailure(HWND owner, int32_t status) {
    if (status != 0) ShowCatalogError(owner, status == 13 ? 80 : 0, status == 13 ? 0 : status);
}

void FreeDialogNotesBlock(HGLOBAL& notes) {
    if (!notes) return;
    if (ObjectDialogWorkingData().notesBlock == notes) ObjectDialogWorkingData().notesBlock = 0;
    // What the block refers to has to be released while the block itself can still be read, so
    // this comes before GlobalFree.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(notes))) {
        FreeObjectNotes(block);
        GlobalUnlock(notes);
    }
    GlobalFree(notes);
    notes = 0;
}

const MethodBindingGridBlocks& MethodBindingGrid() { return PageSet().grid; }

// The windows are in tab order. While the set is being built, entries not created yet are null.
std::vector<HWND> ObjectDialogPages() {
    const auto& s = PageSet();
    return std::vector<HWND>(s.pages.begin(), s.pages.begin() + s.count);
}
std::vector<std::string> ObjectDialogPageTemplates() {
    const auto& s = PageSet();
    return std::vector<std::string>(s.templates.begin(), s.templates.begin() + s.count);
}
// The index follows the order of the sizes in BuildPageSetForCode; an index outside the set's
// blocks gives 0.
HGLOBAL ObjectDialogBlock(int32_t index) {
    const auto& b = PageSet().blocks;
    return index >= 0 && index < static_cast<int32_t>(b.size()) ? b[index] : 0;
}

LRESULT StubReturnZero(...) { return 0; }
void StubNoAction() {}

INT_PTR ObjectDialogProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = PageSet();
    switch (message) {
    case WM_INITDIALOG: {
        const int32_t status = PreparePageSetTables(s.setCode);
        // Set before the status is looked at, so that a preparation that failed partway is
        // released as well.
        s.tablesOpen = true;
        if (status != 0) {
            AbandonHost(host, 0, status);
            return TRUE;
        }
        if (BuildObjectPageSet(host) != 0) {
            // A build failure is memory running out: the catalogue's message 80.
            AbandonHost(host, 80, 0);
            return TRUE;
        }
        // Comes after the build, so that changes marked while the pages filled themselves do not
        // count as pending.
        SetViewChangesPending(false);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != s.tab) return FALSE;
        if (header->code == TCN_SELCHANGING) {
            // Noted before the selection moves. The change is not blocked here: the answer FALSE
            // lets it happen, and a refusal is dealt with afterwards by going back.
            s.previousTab = static_cast<int32_t>(SendMessageA(s.tab, TCM_GETCURFOCUS, 0, 0));
        } else if (header->code == TCN_SELCHANGE) {
            if (SwitchPageOnTabChange(static_cast<int32_t>(header->idFrom), s.previousTab) < 0) {
                // TCM_SETCURSEL sends no change notification, so going back does not start another
                // switch. It comes before TCM_SETCURFOCUS, which then finds the tab already
                // selected.
                SendMessageA(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(s.previousTab), 0);
                SendMessageA(s.tab, TCM_SETCURFOCUS, static_cast<WPARAM>(s.previousTab), 0);
                SendMessageA(PageAt(0), opm::PageSwitchRefused, 0, 0);
            } else {
                // The tab's subclass procedure passes this focus on into the page that has just
                // been shown.
                SetFocus(s.tab);
            }
            s.previousTab = -1;
        }
        return FALSE;
    }
    case WM_COMMAND: {
        const int32_t id = LOWORD(wParam);
        // Id 407 takes the same path as IDOK, since OnOkOrApply treats only 402 differently.
        if (id == IDOK || id == 407 || id == 402) OnOkOrApply(host, static_cast<WPARAM>(id));
        else if (id == IDCANCEL) ClosePath(host);
        else ForwardMnemonicToPage(id);
        return TRUE;
    }
    case opm::PageBroadcast: BroadcastToPages(wParam); return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // Zero as the answer to these messages leaves the controls with their default colours.
    case WM_CTLCOLORSTATIC: return static_cast<INT_PTR>(StubReturnZero());
    default: return FALSE;
    }
}

void RegisterObjectDialogTemplates(HINSTANCE instance) {
    RegisterHostTemplate(instance, "SAMPLES", "Task Object",
                         {824, 825, 826, 990, 1030, 1321, 1330, 1332, 610, 630, 8252, 10302});
    RegisterHostTemplate(instance, "SAMPLESPHI", "Phi Object", {10301, 710, 990, 824});
    RegisterHostTemplate(instance, "SAMPLESRI", "Partner Interaction Object", {10301, 710, 990, 824});
    RegisterHostTemplate(instance, "SAMPLESpat", "Info",
                         {824, 825, 1030, 1332, 10301, 1330, 610, 630, 991, 990, 8252, 10302, 10304});
}

// The pages that the organisation dialogs provide, unless a page of that template is registered.
static void RegisterOrganisationPages() {
    // The current services are read first and only the element record is replaced, so whatever
    // else was set stays. The function reads the working data when it is called, not now.
    NotificationPageServices services = CurrentNotificationPageServices();
    services.elementRecord = [] { return ObjectDialogWorkingData().element; };
    SetNotificationPageServices(services);
    RegisterNotificationPageTemplates(GetModuleHandle(nullptr));
    for (const char* name : {"NOTIFY", "NOTIFY_31", "PROCNOTIFY", "PROCNOTIFY_31"}) {
        if (HostState().registry.find(name) == HostState().registry.end()) RegisterObjectPage(name, NotificationPageProc);
    }
    InstallActivitySettingsPageServices();
    // These two pages are registered together or not at all: if either name is taken, neither is
    // added. The notification pages above are decided one by one.
    if (HostState().registry.find("ACTSET") == HostState().registry.end() &&
        HostState().registry.find("PROCACTSET") == HostState().registry.end()) {
        RegisterActivitySettingsPageTemplates(GetModuleHandle(nullptr));
        for (const char* name : {"ACTSET", "PROCACTSET"}) RegisterObjectPage(name, ActivitySettingsPageProc);
    }
}

// The process pages of this subsystem, unless a page of that template is registered.
static void RegisterProcessPages() {
    // These calls come first; the checks further down then leave alone whatever they registered.
    RegisterProcessInfoPages(GetModuleHandle(nullptr));
    RegisterProcessElementPages(GetModuleHandle(nullptr));
    if (!IsObjectPageRegistered("TABPATGC")) RegisterGlobalContainerPage(GetModuleHandle(nullptr));
    if (!IsObjectPageRegistered("TABPATFIELD")) RegisterProcessVariablesPage(GetModuleHandle(nullptr));
    const std::pair<const char*, DLGPROC> pages[] = {
        {"TABPATINFO", TabPatInfoDlgProc}, {"TABPATSCHED", TabPatInfoDlgProc}, {"PROCESS", ProcessDlgProc}, {"PROCESSEXP", ProcessExpDlgProc}};
    for (const auto& [name, procedure] : pages) {
        if (HostState().registry.find(name) == HostState().registry.end()) RegisterObjectPage(name, procedure);
    }
    // The task pages bring their templates only where no page of that name is registered.
    struct TaskPage {
        const char* name;
        DLGPROC procedure;
        // May register several templates in one call: the three data mapping pages name the same
        // function, for example.
        void (*registerTemplate)(HINSTANCE);
        PagePreparation prepare = nullptr;
    };
    const TaskPage taskPages[] = {{"TASK", TaskDlgProc, RegisterTaskGeneralTemplate},
                                  {"CLASSFCATION", ClassificationDlgProc, RegisterTaskClassificationTemplate},
                                  {"MAPFIELD", FieldMappingDlgProc, RegisterFieldMappingTemplate, PrepareFieldMappingGrid},
                                  {"MAPTSKNorvik", DataMappingPageDlgProc, RegisterDataMappingTemplates, PrepareDataMappingGrid},
                                  {"MAPPRCNorvik", DataMappingPageDlgProc, RegisterDataMappingTemplates, PrepareDataMappingGrid},
                                  {"MAPPHNorvik", DataMappingPageDlgProc, RegisterDataMappingTemplates, PrepareDataMappingGrid},
                                  {"AUTOMATE", AutomateDlgProc, RegisterTaskExecutionTemplate},
                                  {"TASKDET3_0", TaskDet30DlgProc, RegisterTaskDetailsTemplate},
                                  {"RESOURCEALLOC", ResourceAllocDlgProc, RegisterTaskResourcesTemplate},
                                  {"TRX", TrxDlgProc, RegisterTaskTransactionsTemplate},
                                  {"PROCED", ProcedDlgProc, RegisterTaskProcedureTemplate, InitProcedPage},
                                  {"PROCESSDET", ProcessDetDlgProc, RegisterElementDetailsTemplate, PrepareProcessDetailsGrid},
                                  {"BUNDLEGEN", PartnerInteractionGeneralDlgProc, RegisterPartnerInteractionTemplates},
                                  {"BUNDLEATTR", PartnerInteractionAttributesDlgProc, RegisterPartnerInteractionTemplates},
                                  {"TABPATDET", TabPatDetDlgProc, RegisterProcessDetailsPageTemplate},
                                  {"TABPATCOST", TabPatCostDlgProc, RegisterProcessCostPageTemplate},
                                  {"TABPATPROCTIME", ProcessSettingsPageDlgProc, RegisterWorkflowSettingsTemplates},
                                  {"TABPATACT", ActivitySettingsPageDlgProc, RegisterWorkflowSettingsTemplates},
                                  {"TABPATFIELDTREE", ProcessStructuresPageDlgProc, RegisterProcessStructuresTemplate,
                                   PrepareProcessStructuresPage},
                                  {"TASKATTRIBUTE2", TaskAttribute2DlgProc, RegisterMethodBindingTemplate, PrepareMethodBindingPage}};
    // This runs before every dialog. From the second one on the names are found in the registry,
    // so neither templates nor procedures are registered again.
    for (const TaskPage& page : taskPages) {
        if (HostState().registry.find(page.name) != HostState().registry.end()) continue;
        page.registerTemplate(GetModuleHandle(nullptr));
        RegisterObjectPage(page.name, page.procedure, page.prepare);
    }
    for (const char* name : {"TASKNorvik3_1", "TASKNorvik3_1_Jy", "TASKNorvik3_1_Krovi"}) {
        if (HostState().registry.find(name) != HostState().registry.end()) continue;
        RegisterTaskFlavouredTemplates(GetModuleHandle(nullptr));
        RegisterObjectPage(name, TaskDlgProc);
    }
    for (const char* name : {"NOTESNEW", "BUNDLENOTES", "TABPATNOTE", "NOTESPHI"}) {
        if (HostState().registry.find(name) != HostState().registry.end()) continue;
        RegisterObjectNotesTemplate(GetModuleHandle(nullptr), name);
        // The phi notes page has its own procedure, while the three other notes pages share one.
        RegisterObjectPage(name, std::strcmp(name, "NOTESPHI") == 0 ? PhiNotesPageDlgProc : NotesPageDlgProc);
    }
    for (const char* name : {"STAFF", "STAFF_31", "PROCESSTAFF", "PROCESSTAFF_31"}) {
        if (HostState().registry.find(name) != HostState().registry.end()) continue;
        RegisterStaffTemplates(GetModuleHandle(nullptr));
        // InitStaffPage takes no window, so the lambda gives it the signature of a page
        // preparation.
        RegisterObjectPage(name, StaffDlgProc, [](HWND) { return InitStaffPage(); });
    }
}

// Has to be complete before the host is created, because its WM_INITDIALOG already creates the
// pages by template name and needs their procedures and control classes.
void RegisterObjectPagesOfTheProgram() {
    RegisterObjectDialogTemplates(GetModuleHandle(nullptr));
    RegisterOrganisationPages();
    RegisterProcessPages();
    EnsurePageGridClass();
    RegisterPhiPages(GetModuleHandle(nullptr));
}

// Returns -1 for an unknown set code or when the dialog cannot be created. Every way of closing
// ends the dialog with 0, so the result does not tell OK from Cancel or from a failed build.
INT_PTR RunObjectDialogHost(HWND owner) {
    const char* name = HostTemplateOf(HostState().data.setCode);
    if (!name) return -1;
    RegisterObjectPagesOfTheProgram();
    auto& s = PageSet();
    // Drops the state of the previous dialog, whose windows and blocks ClosePages has already
    // released. The set code is copied afterwards because WM_INITDIALOG reads it from the set.
    s = ObjectPageSetState{};
    s.setCode = HostState().data.setCode;
    return DialogBoxParamA(GetModuleHandle(nullptr), name, owner, ObjectDialogProc, 0);
}

// Only forgets the state: no window is destroyed and no block is freed, so it must not be called
// while a dialog is open.
void ResetObjectDialogHostForTest() {
    HostState().registry.clear();
    HostState().set = ObjectPageSetState{};
    HostState().data = ObjectDialogData{};
}
