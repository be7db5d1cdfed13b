// The tabbed object dialog host driven headless with recording pages: the pages and tabs of each
// set by editing mode, the page protocol on tab switches, OK and Apply, the save orders, closing,
// mnemonics and the focus lists. Message numbers, ids and captions are stated as literals.
#include "app/store/padded_texts.h"
#include "platform/win32/gdi.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/host/table_sets.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/task/object_notes_pages.h"
#include "app/objectpages/task/workflow_settings.h"
#include "app/repository/list_fillers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"

#include "app/base/org_values.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// One protocol message as a page received it. withInt records just whether lParam carried a
// pointer, because the pointer itself changes from run to run. The defaulted comparison lets a
// test compare a whole sequence of calls with a single EXPECT_EQ.
struct PageCall {
    std::string page;  // the template
    UINT message;
    WPARAM wParam;
    bool withInt;
    bool operator==(const PageCall&) const = default;
};

// What the window procedures below write and what they are told to do. The calls keep their order
// of arrival, since the tests check sequences. A refusal is keyed by template and message, so a
// page can refuse one step of the protocol and accept the others.
struct HostRecording {
    std::vector<PageCall> calls;
    std::set<std::pair<std::string, UINT>> refusals;
    std::vector<std::pair<UINT, LPARAM>> diagramMessages;
};
// The recording is one shared object because the window procedures are plain functions and cannot
// reach the fixture. SetUp replaces it with an empty one, so calls and refusals do not leak from
// one test into the next.
HostRecording& Recording() {
    static HostRecording r;
    return r;
}

// Relies on the two lists of the host running in parallel: the template at index i belongs to the
// window at index i. A window that is not in the list gives "?", which then shows up in a failed
// comparison instead of passing as a real page.
std::string TemplateOfPage(HWND page) {
    const std::vector<HWND> pages = ObjectDialogPages();
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == page) return names[i];
    }
    return "?";
}

// A page that records the protocol, refuses what the test asks it to, and hands its OK (407),
// Apply (402) and Cancel (2) buttons on to the host.
INT_PTR RecordingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // The low word is the control id; the notification code in the high word is dropped. The host
    // therefore gets a bare id with no control handle, in the same form as the commands the tests
    // send to it directly. Other ids, such as the edit's 300, are swallowed here.
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        if (id == 407 || id == 402 || id == 2) SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    }
    // Messages outside the page protocol are not recorded. WM_INITDIALOG is answered TRUE so that
    // the dialog manager sets the first focus itself; FALSE for the rest leaves them to its
    // default handling.
    if (message != 1174 && message != 1175 && message != 1176 && message != 1177 && message != 1178 &&
        message != 1185 && message != 1044)
        return message == WM_INITDIALOG ? TRUE : FALSE;
    const std::string name = TemplateOfPage(page);
    Recording().calls.push_back({name, message, wParam, lParam != 0});
    // A page refuses by writing 1 through the int pointer in lParam, not by its return value. The
    // call was recorded before this, so the refusing page is still the last one in the recorded
    // sequence. A message sent without a pointer cannot be refused, even when it is in the
    // refusals.
    if (lParam != 0 && Recording().refusals.count({name, message})) *reinterpret_cast<int*>(lParam) = 1;
    return TRUE;
}

// Keeps message 1274 with its lParam and lets the default procedure handle it as well, so the
// window behaves like an ordinary one for creation, focus and destruction.
LRESULT RecordingDiagramProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1274) Recording().diagramMessages.push_back({message, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// The names under which SetUp registers the recording page. A template that a set can open must be
// in this list for its calls to be recorded; a test for a set with a new page has to extend it.
const char* const kAllPages[] = {
    "TASK", "TASKNorvik3_1", "TASKNorvik3_1_Jy", "TASKNorvik3_1_Krovi", "TASKDET3_0", "CLASSFCATION", "RESOURCEALLOC",
    "TRX", "STAFF", "STAFF_31", "AUTOMATE", "NOTIFY", "NOTIFY_31", "MAPTSKNorvik", "TASKATTRIBUTE2", "ACTSET",
    "MAPFIELD", "NOTESNEW", "PROCED", "PHI", "STATEPHI", "FIELDPHI", "MAPPHNorvik", "NOTESPHI", "BUNDLEGEN",
    "BUNDLEATTR", "BUNDLEFIELD", "BUNDLENOTES", "PROCESS", "PROCESSDET", "PROCESSEXP", "MAPPRCNorvik",
    "PROCESSTAFF", "PROCESSTAFF_31", "PROCNOTIFY", "PROCNOTIFY_31", "PROCACTSET", "TABPATNOTE", "TABPATINFO",
    "TABPATDET", "TABPATCOST", "TABPATSCHED", "TABPATFIELDTREE", "TABPATFIELD", "TABPATPROCTIME", "TABPATACT",
    "TABPATGC"};

// Every page gets the buttons OK (407), Apply (402) and Cancel (2) and an edit.
const DialogItem kRecordingPageItems[] = {
    {.id = 300, .kind = "Edit", .x = 10, .y = 10, .cx = 60, .cy = 12},
    {.id = 407, .kind = "Button", .caption = "OK", .style = BS_PUSHBUTTON, .x = 10, .y = 30, .cx = 40, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Apply", .style = BS_PUSHBUTTON, .x = 60, .y = 30, .cx = 40, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON, .x = 110, .y = 30, .cx = 40, .cy = 14},
};

// A copy of what the open dialog showed. It has to be taken while the dialog runs, because closing
// destroys the pages. The entries of visible follow the order of pages.
struct ShownHost {
    std::vector<std::string> pages;
    std::vector<std::string> tabs;
    std::vector<bool> visible;
};

// The fixture gives each test an organisation, a current process, recording pages under the names
// of kAllPages and a diagram window that notes what it is sent. Tests open the host through open()
// and act on it in a callback while the dialog is running.
class ObjectDialogHostTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        // The organisation and a current process come first: the process set reads the current
        // process's header, and the launcher tests read and write elements and the change list of
        // that process.
        createSmallOrganisation();
        const int32_t process = newProcess("Dialog host");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        // The resets must precede the registrations further down. Tests that want the process
        // set's own pages call the same host reset again to get rid of the recording ones, so a
        // reset after the loop would undo it.
        ResetElementTablesForTest();
        ResetObjectDialogHostForTest();
        Recording() = HostRecording{};
        DialogTemplate page;
        // WS_CHILD makes the page a window inside the host, and DS_CONTROL lets keyboard
        // navigation treat its controls as part of the surrounding dialog. The size of 300 by 200
        // is in dialog units.
        page.style = WS_CHILD | DS_CONTROL;
        page.items = kRecordingPageItems;
        page.count = std::size(kRecordingPageItems);
        page.cx = 300;
        page.cy = 200;
        for (const char* name : kAllPages) {
            // The same layout goes under each name, so the pages differ by template name alone.
            // That is why the recording identifies a page by its template and not by its controls.
            RegisterDialogTemplate(GetModuleHandle(nullptr), name, page);
            RegisterObjectPage(name, RecordingPageProc);
        }
        // The class is registered in each SetUp and not unregistered in TearDown. The result is
        // not looked at, because CreateWindowExA below needs just the class name to be known.
        WNDCLASSA c{};
        c.lpfnWndProc = RecordingDiagramProc;
        c.lpszClassName = "RecordingDiagram";
        RegisterClassA(&c);
        diagram_ = CreateWindowExA(0, "RecordingDiagram", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
        // The host sends its messages to this window and the launcher gives it the focus. Without
        // it ApplyOnATask would record nothing and the focus checks of the launcher would have no
        // window to compare with.
        CurrentDiagram().viewWindow = diagram_;
    }
    void TearDown() override {
        // The shared diagram state lets go of the handle before the window is destroyed, so
        // nothing can post to a dead window during the rest of the teardown. The base fixture goes
        // last because the host and element tables were built on its data.
        CurrentDiagram().viewWindow = 0;
        DestroyWindow(diagram_);
        ResetObjectDialogHostForTest();
        ResetElementTablesForTest();
        OrganisationFixture::TearDown();
    }

    // Reads the captions back from the tab control itself instead of from the host's tables, so
    // the tests check what the user sees. The buffer takes captions of up to 39 characters and the
    // terminator.
    static ShownHost Shown(HWND host) {
        ShownHost shown;
        shown.pages = ObjectDialogPageTemplates();
        HWND tab = GetDlgItem(host, 109);
        const int n = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            shown.tabs.push_back(text);
        }
        // A page handle can be null, which counts as not visible. IsWindowVisible also needs the
        // parents to be visible, so a true entry means the page is really on show in the host.
        for (HWND p : ObjectDialogPages()) shown.visible.push_back(p && IsWindowVisible(p));
        return shown;
    }

    // Opens the set in the mode and runs `drive` on the open host; the host's result.
    INT_PTR open(int32_t setCode, int32_t mode, const std::function<void(HWND)>& drive) {
        // Mode and set code have to be in place before the host starts, since it picks its pages
        // from them while building. The callback is registered beforehand because
        // RunObjectDialogHost does not return until the dialog has closed; each callback passed in
        // here therefore ends by closing it.
        OrgValues().editingMode = mode;
        ObjectDialogWorkingData().setCode = setCode;
        // The presenter finds the callback by the dialog's template name, which depends on the
        // set: 1, 6 and 18 have names of their own, while the process sets 4 and 9 share the last
        // one.
        const char* name = setCode == 1 ? "SAMPLES" : setCode == 6 ? "SAMPLESPHI" : setCode == 18 ? "SAMPLESRI" : "SAMPLESpat";
        presenter_->onDialog(name, drive);
        return RunObjectDialogHost(0);
    }

    // A new process of the header kind becomes the current one (the process set reads its header).
    void makeProcessOfKindCurrent(uint8_t kind) {
        // Selecting the process is what counts: for set 9 the host takes the kind from the current
        // process's header and overwrites the kind in the working data. The counter keeps the
        // names distinct when one test makes several processes.
        const int32_t id = newProcess("Process " + std::to_string(++processesMade_), kind);
        ASSERT_NE(id, 0);
        ASSERT_EQ(SelectCurrentProcess(id), 0);
    }
    int processesMade_ = 0;

    static void selectTab(HWND host, int index) {
        // TCM_SETCURFOCUS makes the tab control notify its parent as a click would, so the host
        // runs its whole switch protocol. TCM_SETCURSEL would move the selection without a
        // notification and test nothing.
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0);
    }
    static int currentTab(HWND host) { return static_cast<int>(SendMessageA(GetDlgItem(host, 109), TCM_GETCURSEL, 0, 0)); }
    // Filters the calls by message and keeps their order. It looks at everything since the last
    // clear, so a test that wants the calls of a single step clears the recording just before it.
    static std::vector<PageCall> callsOf(UINT message) {
        std::vector<PageCall> out;
        for (const PageCall& c : Recording().calls) {
            if (c.message == message) out.push_back(c);
        }
        return out;
    }

    // Owned by the fixture: made in SetUp and destroyed in TearDown. It is also the window the
    // launcher is expected to leave the focus on.
    HWND diagram_ = 0;
};

// Each row gives an editing mode, the flavour byte and the pages and tabs in their expected order.
// The differences matter as much as the names: mode 5 calls the second tab "Classifications" where
// modes 0, 2 and 3 say "Classification", and mode 1 takes the _31 variants of the staff and
// notification pages.
TEST_F(ObjectDialogHostTest, TaskPagesAndTabsByEditingMode) {
    struct Case {
        int32_t mode;
        uint8_t flavour;
        std::vector<std::string> pages;
        std::vector<std::string> tabs;
    } const cases[] = {
        {5, 0, {"TASK", "CLASSFCATION", "RESOURCEALLOC", "NOTESNEW", "PROCED"},
         {"General", "Classifications", "Resource Requirements", "Notes", "Worksteps"}},
        {0, 0, {"TASK", "TASKDET3_0", "CLASSFCATION", "RESOURCEALLOC", "TRX", "STAFF", "AUTOMATE", "NOTIFY",
                "MAPTSKNorvik", "TASKATTRIBUTE2", "ACTSET", "NOTESNEW", "PROCED"},
         {"General", "Details", "Classification", "Resource Requirements", "Financial Transaction", "Staff Assignment",
          "Automation", "Notification", "Data", "Application Design", "Settings", "Notes", "Worksteps"}},
        {2, 0, {"TASK", "TASKDET3_0", "CLASSFCATION", "RESOURCEALLOC", "TRX", "MAPFIELD", "NOTESNEW", "PROCED"},
         {"General", "Details", "Classification", "Resource Requirements", "Financial Transaction", "Mapping", "Notes", "Worksteps"}},
        {3, 0, {"TASK", "TASKDET3_0", "CLASSFCATION", "RESOURCEALLOC", "TRX", "STAFF", "AUTOMATE", "NOTIFY",
                "MAPTSKNorvik", "ACTSET", "NOTESNEW", "PROCED"},
         {"General", "Details", "Classification", "Resource Requirements", "Financial Transaction", "Staff Assignment",
          "Automation", "Notification", "Data", "Settings", "Notes", "Worksteps"}},
        {1, 0, {"TASK", "RESOURCEALLOC", "STAFF_31", "NOTIFY_31", "AUTOMATE", "MAPTSKNorvik", "TASKATTRIBUTE2",
                "NOTESNEW", "PROCED"},
         {"General", "Resource Requirements", "Staff Assignment", "Notification", "Automation", "Data",
          "Application Design", "Notes", "Worksteps"}},
        {6, 2, {"TASKNorvik3_1_Krovi", "RESOURCEALLOC", "STAFF", "NOTIFY", "AUTOMATE", "MAPTSKNorvik",
                "TASKATTRIBUTE2", "ACTSET", "NOTESNEW", "PROCED"},
         {"General", "Resource Requirements", "Staff Assignment", "Notification", "Automation", "Data",
          "Application Design", "Settings", "Notes", "Worksteps"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ShownHost shown;
        // Byte 650 of the element chooses among the general pages. With flavour 2 in mode 6 the
        // first page is TASKNorvik3_1_Krovi; the rows with flavour 0 start with plain TASK.
        ObjectDialogWorkingData().element[650] = c.flavour;
        open(1, c.mode, [&](HWND host) {
            shown = Shown(host);
            SendMessageA(host, WM_COMMAND, 2, 0);
        });
        EXPECT_EQ(shown.pages, c.pages);
        EXPECT_EQ(shown.tabs, c.tabs);
        // Only the general page is visible.
        std::vector<bool> visible(c.pages.size(), false);
        // The vector was filled with false for each page, so this expects the first page on show
        // and every other one hidden.
        visible[0] = true;
        EXPECT_EQ(shown.visible, visible);
        // Closing tells every page and destroys it.
        EXPECT_EQ(callsOf(1176).size(), c.pages.size());
        // After closing, the host may either have emptied its list or kept the names with null
        // handles; both count as destroyed. Testing for an empty list first avoids reading index 0
        // of nothing.
        EXPECT_TRUE(ObjectDialogPageTemplates().empty() || ObjectDialogPages()[0] == 0);
        // The count of closing messages above covers one case at a time, so the calls must go
        // before the next row opens the dialog.
        Recording().calls.clear();
    }
}

// Beside the mode, these sets depend on the process kind and the export type. Export type 3, for
// instance, drops the data flow page from set 6, leaving four pages instead of five, and mode 3
// drops the schedule page from set 9.
TEST_F(ObjectDialogHostTest, OtherSetsPagesAndTabs) {
    struct Case {
        int32_t set, mode;
        uint8_t headerKind, exportType;
        std::vector<std::string> pages;
        std::vector<std::string> tabs;
    } const cases[] = {
        {6, 0, 0, 0, {"PHI", "STATEPHI", "FIELDPHI", "MAPPHNorvik", "NOTESPHI"},
         {"General", "State", "Fields", "Data Flow", "Notes"}},
        {6, 5, 0, 0, {"PHI", "STATEPHI", "NOTESPHI"}, {"General", "State", "Notes"}},
        {6, 0, 0, 3, {"PHI", "STATEPHI", "FIELDPHI", "NOTESPHI"}, {"General", "State", "Fields", "Notes"}},
        {18, 0, 0, 0, {"BUNDLEGEN", "BUNDLEATTR", "BUNDLEFIELD", "BUNDLENOTES"}, {"General", "Attributes", "Fields", "Notes"}},
        {18, 6, 0, 0, {"BUNDLEGEN", "BUNDLENOTES"}, {"General", "Notes"}},
        {4, 0, 1, 0, {"PROCESS", "PROCESSDET", "PROCESSEXP", "MAPPRCNorvik", "PROCESSTAFF", "PROCNOTIFY", "PROCACTSET", "TABPATNOTE"},
         {"General", "Details", "Expressions", "Data", "Staff Assignment", "Notification", "Settings", "Notes"}},
        {4, 1, 1, 0, {"PROCESS", "PROCESSEXP", "MAPPRCNorvik", "PROCESSTAFF_31", "PROCNOTIFY_31", "TABPATNOTE"},
         {"General", "Expressions", "Data", "Staff Assignment", "Notification", "Notes"}},
        {9, 0, 2, 0, {"TABPATINFO", "TABPATDET", "TABPATCOST", "TABPATSCHED", "TABPATFIELD", "TABPATNOTE"},
         {"General", "Details", "Cost", "Schedule", "Fields", "Notes"}},
        // In the advanced mode a standard process has its schedule page too, where it is given the
        // start date the calculation starts from (an imported process had none to be given).
        {9, 0, 3, 0, {"TABPATINFO", "TABPATDET", "TABPATCOST", "TABPATSCHED", "TABPATFIELD", "TABPATNOTE"},
         {"General", "Details", "Cost", "Schedule", "Fields", "Notes"}},
        {9, 3, 3, 0, {"TABPATINFO", "TABPATDET", "TABPATCOST", "TABPATFIELD", "TABPATNOTE"},
         {"General", "Details", "Cost", "Fields", "Notes"}},
        {9, 6, 3, 0, {"TABPATINFO", "TABPATFIELDTREE", "TABPATPROCTIME", "TABPATACT", "TABPATGC", "TABPATNOTE"},
         {"General", "Fields", "Process Set.", "Activity Set.", "Global Container", "Notes"}},
        {9, 5, 3, 0, {"TABPATINFO", "TABPATDET", "TABPATCOST", "TABPATNOTE"}, {"General", "Details", "Cost", "Notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " mode " << c.mode);
        ShownHost shown;
        ObjectDialogWorkingData().headerKind = c.headerKind;
        ObjectDialogWorkingData().exportType = c.exportType;
        // Set 9 reads the kind from the current process's header, so writing headerKind in the
        // working data is not enough for it. Set 4 is given its kind through the working data
        // alone.
        if (c.set == 9) makeProcessOfKindCurrent(c.headerKind);
        open(c.set, c.mode, [&](HWND host) {
            shown = Shown(host);
            SendMessageA(host, WM_COMMAND, 2, 0);
        });
        EXPECT_EQ(shown.pages, c.pages);
        EXPECT_EQ(shown.tabs, c.tabs);
    }
}

// Expects a single validation (1174) although OK checks both the general page and the current one:
// here they are the same page. The worksteps page is saved directly after the general page and the
// rest follow in tab order. The wParam of 1175 is the command that started the save, here 1.
TEST_F(ObjectDialogHostTest, OkInModeFiveSavesGeneralThenProcedThenTheRest) {
    INT_PTR result = open(1, 5, [&](HWND host) { SendMessageA(host, WM_COMMAND, 1, 0); });
    EXPECT_EQ(result, 0);
    const std::vector<PageCall> expected = {{"TASK", 1174, 0, true},          {"TASK", 1175, 1, true},
                                            {"PROCED", 1175, 1, true},        {"CLASSFCATION", 1175, 1, true},
                                            {"RESOURCEALLOC", 1175, 1, true}, {"NOTESNEW", 1175, 1, true}};
    // The closing messages and the activation of the first page are left out, so that the expected
    // list holds validation and saving alone.
    std::vector<PageCall> got;
    for (const PageCall& c : Recording().calls) {
        if (c.message == 1174 || c.message == 1175) got.push_back(c);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(ObjectDialogHostTest, OkOnAnotherTabValidatesTheGeneralPageFirstAndStopsAtARefusal) {
    // The financial transaction page will turn down its save. In mode 0 it is fifth in the tab
    // order, so the pages behind it, from the staff page to the notes, must not be asked.
    Recording().refusals.insert({"TRX", 1175});
    bool stillOpen = false;
    open(1, 0, [&](HWND host) {
        // Index 3 is RESOURCEALLOC. The switch itself validates the general page with 1174, so the
        // recording is cleared afterwards to leave just the calls that OK causes: first the
        // general page, then the current one.
        selectTab(host, 3);
        Recording().calls.clear();
        SendMessageA(host, WM_COMMAND, 407, 0);
        // Whether the dialog survived has to be read before Cancel closes it. The comparison at
        // the end also covers the Cancel, and so shows that closing after a refusal saves nothing
        // more.
        stillOpen = !ObjectDialogPages().empty() && IsWindow(ObjectDialogPages()[0]);
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_TRUE(stillOpen);
    const std::vector<PageCall> expected = {{"TASK", 1174, 0, true},          {"RESOURCEALLOC", 1174, 0, true},
                                            {"TASK", 1175, 407, true},        {"PROCED", 1175, 407, true},
                                            {"TASKDET3_0", 1175, 407, true},  {"CLASSFCATION", 1175, 407, true},
                                            {"RESOURCEALLOC", 1175, 407, true}, {"TRX", 1175, 407, true}};
    std::vector<PageCall> got;
    for (const PageCall& c : Recording().calls) {
        if (c.message == 1174 || c.message == 1175) got.push_back(c);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(ObjectDialogHostTest, RefusedSwitchReselectsTheOldTab) {
    struct Case {
        std::string refuser;
        UINT message;
        int target;
    } const cases[] = {
        {"TASK", 1174, 3},    // the general page is not valid
        {"TASK", 1178, 8},    // the Data tab asks the general page first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Replaces the whole recording, not just the calls, because the refusal of the previous
        // case would otherwise still apply and the second case would stop at 1174 before reaching
        // 1178.
        Recording() = HostRecording{};
        Recording().refusals.insert({c.refuser, c.message});
        int after = -1;
        std::vector<bool> visible;
        open(1, 0, [&](HWND host) {
            // Clears the calls but keeps the refusal, which has to be in force for the switch on
            // the next line.
            Recording().calls.clear();
            selectTab(host, c.target);
            after = currentTab(host);
            visible = Shown(host).visible;
            SendMessageA(host, WM_COMMAND, 2, 0);
        });
        EXPECT_EQ(after, 0);
        EXPECT_TRUE(visible[0]);
        EXPECT_FALSE(visible[c.target]);
        // The page that stays is told so once with 1044. The message carries no int pointer, so
        // the page cannot object to staying.
        const std::vector<PageCall> refused = callsOf(1044);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0], (PageCall{"TASK", 1044, 0, false}));
    }
    // An allowed switch shows the new page and tells it.
    Recording() = HostRecording{};
    std::vector<bool> visible;
    open(1, 0, [&](HWND host) {
        selectTab(host, 8);
        visible = Shown(host).visible;
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_FALSE(visible[0]);
    EXPECT_TRUE(visible[8]);
    // The order of an allowed switch to the Data tab: the page being left is validated with wParam
    // 1 (OK uses 0), the general page is asked with 1178, and then the new page is told with 1177.
    // The last has no int pointer, so the new page cannot refuse.
    const std::vector<PageCall> expected = {{"TASK", 1174, 1, true}, {"TASK", 1178, 0, true}, {"MAPTSKNorvik", 1177, 0, false}};
    std::vector<PageCall> got;
    for (const PageCall& c : Recording().calls) {
        if (c.message == 1174 || c.message == 1178 || c.message == 1177) got.push_back(c);
    }
    got.erase(got.begin(), got.begin() + 1);  // the general page's activation when the host opened
    EXPECT_EQ(got, expected);
}

TEST_F(ObjectDialogHostTest, ApplyOnATaskTellsTheDiagramAndRefreshesTheDataPage) {
    // The element's first two numbers, at offsets 0 and 4, are what the host packs into the
    // message for the diagram. The second is chosen above 65535 so that the cut to 16 bits shows.
    bytes::store_i32(ObjectDialogWorkingData().element, 0, 3);
    bytes::store_i32(ObjectDialogWorkingData().element, 4, 70001);
    bool stillOpen = false;
    open(1, 0, [&](HWND host) {
        Recording().calls.clear();
        SendMessageA(host, WM_COMMAND, 402, 0);
        stillOpen = IsWindow(ObjectDialogPages()[0]) != 0;
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_TRUE(stillOpen);
    // The diagram's messages are not cleared after opening, so one entry here means that opening
    // and cancelling send none and Apply sends exactly one.
    ASSERT_EQ(Recording().diagramMessages.size(), 1u);
    // The first number goes into the high word and the low 16 bits of the second into the low
    // word. 70001 is 65536 + 4465, so the low word is 4465, and with 3 << 16 = 196608 the lParam
    // is 201073.
    EXPECT_EQ(Recording().diagramMessages[0].second, static_cast<LPARAM>((3 << 16) | (70001 & 0xFFFF)));
    const std::vector<PageCall> refresh = callsOf(1178);
    ASSERT_EQ(refresh.size(), 1u);
    // After Apply the data page gets 1178 without an int pointer: it is told to refresh and cannot
    // refuse. On a tab switch the same message goes to the general page with a pointer, as a
    // question.
    EXPECT_EQ(refresh[0], (PageCall{"MAPTSKNorvik", 1178, 0, false}));
}

TEST_F(ObjectDialogHostTest, ApplyOnAProcessClosesTheDialog) {
    makeProcessOfKindCurrent(2);
    // No Cancel follows, because Apply on the process set closes the dialog by itself.
    open(9, 0, [&](HWND host) { SendMessageA(host, WM_COMMAND, 402, 0); });
    // Saved from position 1 on, skipping the schedule page, the information page last.
    std::vector<std::string> saved;
    for (const PageCall& c : callsOf(1175)) saved.push_back(c.page);
    EXPECT_EQ(saved, (std::vector<std::string>{"TABPATDET", "TABPATCOST", "TABPATFIELD", "TABPATNOTE", "TABPATINFO"}));
    // The schedule page is not asked to save but is told about the closing like the others, which
    // gives six messages against five saves.
    EXPECT_EQ(callsOf(1176).size(), 6u);
}

// The process set's own pages (not the recording ones): every page lies inside the tab control's
// display area, which lies inside the dialog's client area, however tall the page's layout is.
TEST_F(ObjectDialogHostTest, EveryProcessPageFitsInsideTheTabArea) {
    // The page count is part of each case so that a page that failed to build cannot pass as one
    // that fits. In the rows here mode 5 opens four pages and the others six.
    struct Case {
        int32_t mode;
        uint8_t kind;
        size_t pages;
    } const cases[] = {{0, 3, 6}, {0, 2, 6}, {6, 3, 6}, {5, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << int{c.kind});
        // Takes out the recording pages that SetUp registered, so the host builds the process
        // set's own. Those contain grid controls, and a dialog is not created when the class of
        // one of its controls is unknown, so the grid classes are registered before the dialog
        // opens.
        ResetObjectDialogHostForTest();
        RegisterGridWindowClasses();
        makeProcessOfKindCurrent(c.kind);
        std::vector<std::string> outside;
        size_t pages = 0;
        LONG tallest = 0;
        open(9, c.mode, [&](HWND host) {
            HWND tab = GetDlgItem(host, 109);
            RECT display{};
            // Window rectangles are in screen coordinates and the client rectangle starts at 0,0.
            // The client rectangle is therefore moved by the screen position of the host's corner
            // before the two are compared.
            GetWindowRect(tab, &display);
            RECT client{};
            GetClientRect(host, &client);
            POINT corner{0, 0};
            ClientToScreen(host, &corner);
            OffsetRect(&client, corner.x, corner.y);
            EXPECT_GE(client.right, display.right);
            EXPECT_GE(client.bottom, display.bottom);
            // TCM_ADJUSTRECT with FALSE turns the control's window rectangle into the area below
            // the tabs, in place. The comparison with the client area needs the full rectangle and
            // so has to come before this.
            SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
            const std::vector<HWND> windows = ObjectDialogPages();
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            for (size_t i = 0; i < windows.size(); ++i) {
                // Pages without a window are skipped and not counted, so they show up as a wrong
                // page count below.
                if (!windows[i]) continue;
                ++pages;
                RECT r{};
                GetWindowRect(windows[i], &r);
                tallest = std::max(tallest, r.bottom - r.top);
                if (r.left < display.left || r.top < display.top || r.right > display.right || r.bottom > display.bottom)
                    outside.push_back(names[i]);
            }
            SendMessageA(host, WM_COMMAND, 2, 0);
        });
        EXPECT_EQ(pages, c.pages);
        // The message part runs only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(outside.empty()) << outside.front();
        // The information page is taller than the dialog's own template (260 units, 487 pixels).
        EXPECT_GT(tallest, 487);
    }
}

// Each page of the process set as the user sees it: no label cut short, no controls over each other.
TEST_F(ObjectDialogHostTest, EveryProcessPage_TextsFitAndNothingOverlaps) {
    // The checks below measure texts and compare control positions, so the window system has to be
    // up before the first dialog is built.
    EnsureGuiForTests();
    for (const auto& [mode, kind] :
         {std::pair{0, uint8_t{3}}, std::pair{0, uint8_t{2}}, std::pair{0, uint8_t{4}}, std::pair{6, uint8_t{3}}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << int{kind});
        ResetObjectDialogHostForTest();
        RegisterGridWindowClasses();
        makeProcessOfKindCurrent(kind);
        open(9, mode, [&](HWND host) {
            const std::vector<HWND> windows = ObjectDialogPages();
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            for (size_t i = 0; i < windows.size(); ++i) {
                if (!windows[i]) continue;
                // The pages share one area of the dialog and are hidden unless selected. Each is
                // put on show for its check and hidden again, so that two pages do not lie over
                // each other.
                ShowWindow(windows[i], SW_SHOW);
                // As when its tab is chosen: the page fills in the texts it shows (the kind labels).
                SendMessageA(windows[i], 1177, 0, 0);
                EXPECT_THAT(DialogLayoutFaults(windows[i]), testing::IsEmpty()) << names[i];
                ShowWindow(windows[i], SW_HIDE);
            }
            SendMessageA(host, WM_COMMAND, 2, 0);
        });
    }
}

// The information page's own buttons reach the host: OK stores the process, Cancel nothing.
TEST_F(ObjectDialogHostTest, InformationPageButtonsCloseTheProcessDialog) {
    // Each row is the button's id, its caption and the answer expected from the launcher. The mode
    // and the process are set by hand because OpenProcessObjectDialog is called here instead of
    // open().
    for (const auto& [button, caption, saved] : {std::tuple{2, "&Cancel", 0}, std::tuple{407, "&OK", 1}}) {
        SCOPED_TRACE(caption);
        ResetObjectDialogHostForTest();
        RegisterGridWindowClasses();
        makeProcessOfKindCurrent(3);
        OrgValues().editingMode = 0;
        // The init captures copy button and caption into the lambda under the same names, since
        // not every C++ mode lets a lambda capture a structured binding directly. The remaining
        // names are taken by reference, which works because the dialog runs and closes before this
        // iteration ends.
        presenter_->onDialog("SAMPLESpat", [&, button = button, caption = caption](HWND) {
            HWND info = ObjectDialogPages().front();
            ASSERT_EQ(ObjectDialogPageTemplates().front(), "TABPATINFO");
            HWND control = GetDlgItem(info, button);
            ASSERT_NE(control, HWND{});
            char text[20] = {};
            GetWindowTextA(control, text, sizeof text);
            EXPECT_STREQ(text, caption);
            EXPECT_TRUE(IsWindowVisible(control));
            // BM_CLICK makes the button notify its own page, which has to hand the command on to
            // the host. A command sent straight to the host would leave out the link this test is
            // about.
            SendMessageA(control, BM_CLICK, 0, 0);
        });
        EXPECT_EQ(OpenProcessObjectDialog(0), saved);
    }
}

TEST_F(ObjectDialogHostTest, ProcessLauncherOpensTheProcessSetAndAnswersWhetherItWasSaved) {
    makeProcessOfKindCurrent(0);
    OrgValues().editingMode = 0;
    ObjectDialogWorkingData().setCode = 1;  // a task set was open before
    std::vector<std::string> pages;
    presenter_->onDialog("SAMPLESpat", [&](HWND host) {
        pages = ObjectDialogPageTemplates();
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_EQ(OpenProcessObjectDialog(0), 0);
    // The launcher sets the set code itself: it replaces the 1 left over from the earlier task set
    // with 9.
    EXPECT_EQ(ObjectDialogWorkingData().setCode, 9);
    EXPECT_EQ(pages, (std::vector<std::string>{"TABPATINFO", "TABPATDET", "TABPATCOST", "TABPATSCHED", "TABPATFIELD",
                                               "TABPATNOTE"}));
    // The recording pages here never store the information page: OK still answers 0.
    presenter_->onDialog("SAMPLESpat", [&](HWND host) { SendMessageA(host, WM_COMMAND, 1, 0); });
    EXPECT_EQ(OpenProcessObjectDialog(0), 0);
    // Shows that OK did ask the pages to save. The answer 0 above thus comes from the information
    // page storing nothing and not from a save that never ran.
    EXPECT_FALSE(callsOf(1175).empty());
}

TEST_F(ObjectDialogHostTest, ProcessSetReadsItsHeaderProcessRecordAndSettings) {
    // A generated case whose schedule page comes from its header, not from what was set before.
    makeProcessOfKindCurrent(2);
    // Set to a kind that differs from the current process's 2. The checks on headerKind and header
    // byte 240 can then hold only if the host has read the header again.
    ObjectDialogWorkingData().headerKind = 3;
    std::vector<std::string> pages;
    open(9, 0, [&](HWND host) {
        pages = ObjectDialogPageTemplates();
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_NE(std::find(pages.begin(), pages.end(), "TABPATSCHED"), pages.end());
    // A reference and not a copy, so the comparison at the end of the test sees what the second
    // opening has read into the same working data.
    const ObjectDialogData& d = ObjectDialogWorkingData();
    EXPECT_EQ(d.headerKind, 2);
    EXPECT_EQ(d.processHeader[240], 2);
    EXPECT_EQ(bytes::load_i32(d.processRecord, 0), CurrentProcessId());
    // No settings record yet: a new one, every option inherited.
    const uint8_t* settings = d.settings;
    // The new record carries the key the repository would hand out next. That this still equals
    // the next key after the dialog was cancelled shows that no settings record was stored.
    EXPECT_EQ(bytes::load_i32(settings, 0), NextRepoKey(94));
    EXPECT_EQ(settings[8], 0);
    // The value 10 marks an option as inherited. The offsets checked after this belong to other
    // fields of the new record, which start at 0.
    for (int at : {9, 10, 11, 12, 13, 19, 25, 26, 27, 28, 29, 30, 31}) EXPECT_EQ(settings[at], 10) << at;
    for (int at : {14, 18, 20, 24, 32, 36}) EXPECT_EQ(settings[at], 0) << at;

    // A process with a settings record gets that record.
    std::vector<uint8_t> stored(70, 0);
    // Key 7, plus two bytes that differ from the defaults of a new record: 3 at offset 9, where a
    // new record has 10, and 44 at offset 40. The comparison can then tell the stored record from
    // a fresh one.
    bytes::store_i32(stored.data(), 0, 7);
    stored[9] = 3;
    stored[40] = 44;
    {
        // The write is enclosed in the table's lock, and the code that the lock returned goes back
        // into the release. The inner scope keeps the pair together.
        const int32_t code = LockRepoTable(94, 0);
        ASSERT_EQ(WriteRepoRecord(1, 94, stored.data()), 0);
        ReleaseRepoTable(code, 94, 0);
    }
    // The process record is read first, changed in one field and written back, so its other fields
    // survive. The number at offset 643 is the key of the settings record that the host looks up.
    std::vector<uint8_t> process(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(CurrentProcessId(), process.data()), 0);
    bytes::store_i32(process.data(), 643, 7);
    ASSERT_EQ(WriteOpenProcessRecord(CurrentProcessId(), process.data()), 0);
    open(9, 0, [&](HWND host) { SendMessageA(host, WM_COMMAND, 2, 0); });
    // All 70 bytes are compared, so a default written over the loaded record would show as well as
    // a wrong key.
    EXPECT_EQ(std::vector<uint8_t>(d.settings, d.settings + 70), stored);
}

TEST_F(ObjectDialogHostTest, WorkflowOptionFlagsByTheirInheritedFlag) {
    // Flag 10 marks the options as inherited and 0 gives them their own defaults. The two process
    // rows touch different offsets, not different values at the same ones. The marker rows show
    // the cut to the low byte: 0x100 has low byte 0 and writes nothing, while 1 sets offset 0 to
    // 10.
    struct Case {
        const char* routine;
        int32_t flag;
        std::vector<std::pair<int, uint8_t>> bytes;  // area offset, value; every other byte stays 0xEE
    } const cases[] = {
        {"process", 10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}, {10, 10}}},
        {"process", 0, {{9, 12}, {15, 12}, {27, 0}}},
        {"task", 10, {{16, 10}, {17, 10}, {18, 10}, {19, 10}, {20, 10}, {21, 10}, {22, 10}}},
        {"task", 0, {{16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 0}, {21, 1}, {22, 0}}},
        {"marker", 0x100, {}},  // only the low byte counts
        {"marker", 1, {{0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.routine << " " << c.flag);
        // 0xEE is not among the values the routines write, so a byte they leave alone stays
        // recognisable. Comparing the whole area then checks both what was written and that
        // nothing else was.
        std::vector<uint8_t> area(61, 0xEE);
        // The two reset routines also hand back the area they were given, and that is checked
        // along with the call. The marker routine is checked by its effect alone.
        if (std::string(c.routine) == "process") EXPECT_EQ(ResetProcessOptionFlags(area.data(), c.flag), area.data());
        else if (std::string(c.routine) == "task") EXPECT_EQ(ResetTaskOptionFlags(area.data(), c.flag), area.data());
        else SetInheritedMarker(area.data(), c.flag);
        std::vector<uint8_t> expected(61, 0xEE);
        for (const auto& [at, value] : c.bytes) expected[static_cast<size_t>(at)] = value;
        EXPECT_EQ(area, expected);
    }
}

TEST_F(ObjectDialogHostTest, BlockProcessElementRefusesItsStaffTab) {
    ObjectDialogWorkingData().headerKind = 1;
    // Export type 1 is the Block process of the message below. In set 4 and mode 0 index 4 is the
    // staff assignment page, one of the three tabs this kind of process does not offer.
    ObjectDialogWorkingData().exportType = 1;
    int after = -1;
    open(4, 0, [&](HWND host) {
        // Drops what the presenter has noted while opening, so the single box counted below
        // belongs to the tab switch.
        presenter_->clear();
        selectTab(host, 4);
        after = currentTab(host);
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_EQ(after, 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text,
              "The Staff Assignment, Notification and Settings tabs are not available in a Block process.");
}

TEST_F(ObjectDialogHostTest, ClosingDestroysEveryPageAndFreesTheBlocksAfterARefusal) {
    // Refusing the closing message does not keep the dialog open. It just ends the round of
    // telling the pages: of the five, three never hear of the closing and yet have to be
    // destroyed.
    Recording().refusals.insert({"CLASSFCATION", 1176});
    std::vector<HWND> pages;
    std::vector<HGLOBAL> blocks;
    open(1, 5, [&](HWND host) {
        // Windows and blocks are noted while the dialog is open, since the host gives them up on
        // closing. The copies are then used to ask the system whether each one is gone.
        pages = ObjectDialogPages();
        for (int i = 0; i < 7; ++i) blocks.push_back(ObjectDialogBlock(i));
        // The first working list holds one entry with a block of its own.
        HGLOBAL held = GlobalAlloc(GMEM_MOVEABLE, 32);
        // The block is movable, so it must be locked for a pointer into it and unlocked again
        // before the host works with it. The handle at offset 12 is the block that belongs to the
        // entry.
        auto* list = static_cast<uint8_t*>(GlobalLock(blocks[4]));
        bytes::store_u32(list, 12, held);
        GlobalUnlock(blocks[4]);
        // The count tells the host that the list has one entry in use. Without it the closing code
        // would have no entry to go through. It is expected back at 0 afterwards.
        ObjectDialogWorkingData().taskListCounts[0] = 1;
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    ASSERT_EQ(pages.size(), 5u);
    for (HWND p : pages) EXPECT_FALSE(IsWindow(p));
    // Told up to the refusing page only.
    std::vector<std::string> told;
    for (const PageCall& c : callsOf(1176)) told.push_back(c.page);
    EXPECT_EQ(told, (std::vector<std::string>{"TASK", "CLASSFCATION"}));
    // GlobalSize gives 0 for a handle that no longer refers to a block, which is how a freed block
    // is recognised here.
    for (HGLOBAL b : blocks) EXPECT_EQ(GlobalSize(b), 0u);
    EXPECT_EQ(ObjectDialogWorkingData().taskListCounts[0], 0);
}

TEST_F(ObjectDialogHostTest, MnemonicsReachVisibleEnabledPageButtons) {
    // Alt+O (80) reaches the page's OK (407), which comes back to the host and closes it.
    std::vector<PageCall> beforeOk;
    INT_PTR result = open(1, 5, [&](HWND host) {
        // The same command is sent twice, first with the button disabled and then enabled. The
        // copy taken in between shows that the disabled button saved nothing, so the five saves
        // counted at the end come from the second command.
        EnableWindow(GetDlgItem(ObjectDialogPages()[0], 407), FALSE);
        SendMessageA(host, WM_COMMAND, 80, 0);
        beforeOk = callsOf(1175);
        EnableWindow(GetDlgItem(ObjectDialogPages()[0], 407), TRUE);
        SendMessageA(host, WM_COMMAND, 80, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(beforeOk.empty());
    EXPECT_EQ(callsOf(1175).size(), 5u);
}

// More than the fifty entries the host's focus list holds, so that the list is full and ten edits
// are left out of it.
const int kManyEdits = 60;
std::vector<DialogItem> ManyEdits() {
    std::vector<DialogItem> items;
    for (int i = 0; i < kManyEdits; ++i) {
        // Six edits to a row, with ids from 500 to 559. The step of 40 by 14 is larger than an
        // edit's 36 by 12, so none overlap. Edit 13, for example, is in column 1 of row 2: x is 4
        // + 40 = 44 and y is 4 + 28 = 32.
        items.push_back({.id = 500 + i, .kind = "Edit", .x = 4 + (i % 6) * 40, .y = 4 + (i / 6) * 14, .cx = 36, .cy = 12});
    }
    return items;
}

TEST_F(ObjectDialogHostTest, FocusFromTheTabEntersThePageAndAFullListHoldsFifty) {
    // The template below points into this vector instead of holding the items, so the vector has
    // to stay alive until the dialog has closed.
    const std::vector<DialogItem> items = ManyEdits();
    DialogTemplate page;
    page.style = WS_CHILD | DS_CONTROL;
    page.items = items.data();
    page.count = items.size();
    page.cx = 300;
    page.cy = 200;
    // Replaces the layout that SetUp registered for the general page. The page procedure stays the
    // recording one, since that is registered separately.
    RegisterDialogTemplate(GetModuleHandle(nullptr), "TASK", page);
    int forward = 0, afterLast = 0;
    open(1, 5, [&](HWND host) {
        HWND general = ObjectDialogPages()[0];
        HWND tab = GetDlgItem(host, 109);
        // Tab from the page's third control into the tab control goes on to the fourth.
        SetFocus(GetDlgItem(general, 502));
        SetFocus(tab);
        forward = GetDlgCtrlID(GetFocus());
        // From the 50th control, the last in the list, focus falls back to the first.
        SetFocus(GetDlgItem(general, 549));
        SetFocus(tab);
        afterLast = GetDlgCtrlID(GetFocus());
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_EQ(forward, 503);
    // Focus goes to 500 and not to 550, although the page has an edit with that id: the 51st
    // control is beyond the list.
    EXPECT_EQ(afterLast, 500);
}

// A preparation that answers anything but 0 stops the build of the dialog; the value 5 has no
// further meaning for the test.
int32_t RefusingPreparation(HWND) { return 5; }

TEST_F(ObjectDialogHostTest, AFailedBuildShowsEightyAndUndoesWhatWasDone) {
    // The status of this request is taken before the failed build and again after it. Equal
    // answers show that the host undid what it had set up for the tables.
    const int32_t before = RunRepoRequest(311, 18, 0, 0, nullptr).status;
    // Gives the fifth page of mode 0 a preparation that refuses. Four pages are complete by then,
    // which lets the test see that an unfinished dialog is taken down in order.
    RegisterObjectPage("TRX", RecordingPageProc, RefusingPreparation);
    presenter_->onDialog("SAMPLES", [&](HWND host) { SendMessageA(host, WM_COMMAND, 2, 0); });
    OrgValues().editingMode = 0;
    ObjectDialogWorkingData().setCode = 1;
    EXPECT_EQ(RunObjectDialogHost(0), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text,
              "There is not enough memory to complete this operation. Close some windows and try again.");
    // The four pages made before the refusal were told and destroyed; the tables are as they were.
    std::vector<std::string> told;
    for (const PageCall& c : callsOf(1176)) told.push_back(c.page);
    EXPECT_EQ(told, (std::vector<std::string>{"TASK", "TASKDET3_0", "CLASSFCATION", "RESOURCEALLOC"}));
    EXPECT_EQ(RunRepoRequest(311, 18, 0, 0, nullptr).status, before);
}

// What the method binding page's preparation saw of its grid, and its answer.
struct MethodGridSeen {
    bool blocks = false;
    int32_t columns = 0;
    // Set by the test and returned by the preparation: 0 lets the build go on, another value stops
    // it. The two fields above go the other way, from the preparation to the test.
    int32_t answer = 0;
} g_methodGridSeen;

// Runs while the host builds the page. It notes whether the grid blocks already exist, then fills
// them with recognisable bytes so that the test can tell which parts the host sets again
// afterwards.
int32_t MethodBindingPreparation(HWND) {
    const MethodBindingGridBlocks& g = MethodBindingGrid();
    g_methodGridSeen.blocks = g.rows && g.state && g.columns;
    g_methodGridSeen.columns = g.columnCount;
    // 1800 bytes are the 200 rows of 9 bytes that the test walks through later. The pointers are
    // tested first, so a missing grid shows up as a failed expectation and not as a crash.
    if (g.rows) std::memset(g.rows, 0x11, 1800);
    if (g.state) std::memset(g.state, 0x22, 93);
    return g_methodGridSeen.answer;
}

TEST_F(ObjectDialogHostTest, MethodBindingGridIsMadeAroundThePagesPreparationAndFreedWithTheSet) {
    RegisterObjectPage("TASKATTRIBUTE2", RecordingPageProc, MethodBindingPreparation);
    g_methodGridSeen = MethodGridSeen{};
    std::vector<uint8_t> rows, state;
    open(1, 0, [&](HWND host) {
        // The grid is copied while the dialog is open, because its blocks are freed with the set.
        // If a block is missing the copy stays empty and the size check below reports it.
        const MethodBindingGridBlocks& g = MethodBindingGrid();
        if (g.rows) rows.assign(g.rows, g.rows + 1800);
        if (g.state) state.assign(g.state, g.state + 93);
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_TRUE(g_methodGridSeen.blocks);
    EXPECT_EQ(g_methodGridSeen.columns, 2);
    ASSERT_EQ(rows.size(), 1800u);
    // The preparation left 0x11 in each byte, so these values must have been written after it ran.
    // A row is two numbers at offsets 0 and 4, both 0, followed by a byte of 255 at offset 8; row
    // 3, for example, starts at byte 27.
    for (size_t row = 0; row < 200; ++row) {
        ASSERT_EQ(bytes::load_i32(rows.data(), row * 9), 0) << row;
        ASSERT_EQ(bytes::load_i32(rows.data(), row * 9 + 4), 0) << row;
        ASSERT_EQ(rows[row * 9 + 8], 255) << row;
    }
    // Top row, current row and current column back at 0; the page's other settings kept.
    for (size_t at : {32u, 44u, 48u}) EXPECT_EQ(bytes::load_i32(state.data(), at), 0) << at;
    // Byte 4 still holds the preparation's filling, so the host resets single fields of the state
    // and does not clear the whole block.
    EXPECT_EQ(state[4], 0x22);
    EXPECT_EQ(MethodBindingGrid().rows, nullptr);

    // A refusing preparation stops the build.
    g_methodGridSeen.answer = 7;
    presenter_->clear();
    // The build stops before the dialog is shown, so the one box counted next is the error
    // message. The grid has to be freed on this path too.
    open(1, 0, [&](HWND host) { SendMessageA(host, WM_COMMAND, 2, 0); });
    EXPECT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(MethodBindingGrid().rows, nullptr);
}

// ---- The launcher ----

std::vector<int32_t> ChangeList() {
    // Returns a copy, so a list taken before a call stays as it was while the process's own list
    // grows. A process without a control block gives an empty list.
    ProcessControlBlock* block = ProcessBlockOf(CurrentProcessId());
    return block ? block->changes.entries : std::vector<int32_t>{};
}

// Reads an element by its key under the table's lock. When no record has the key the result stays
// empty, which the tests use to show that nothing was stored.
std::vector<uint8_t> ElementRecordOf(int32_t key) {
    std::vector<uint8_t> record;
    const int32_t code = LockRepoTable(15, 1);
    FindFirstRecord(15, 1, &key, record);
    ReleaseRepoTable(code, 15, 1);
    return record;
}

// Holds the server entry that was in force before the refusing one, in a global because the
// replacement is a plain function. It must be set before a request that is not refused comes
// through, since it is called without a check.
RepoServerEntryFn g_launcherServer = nullptr;
void RefuseElementAdds(const RepoRequest& request, RepoReply& reply) {
    // Turns down adds to the element table with status 14 and passes every other request on, so
    // the launcher can still read and lock as usual and fails at the write alone.
    if (request.operation == 201 && request.table == 15) {
        reply = RepoReply{};
        reply.status = 14;
        return;
    }
    g_launcherServer(request, reply);
}

TEST_F(ObjectDialogHostTest, LauncherDecisionsAndChoicesOnlyRefocusTheDiagram) {
    for (const int32_t kind : {8, 12, 7, 9}) {
        SCOPED_TRACE(kind);
        // The focus is taken away before each kind. Otherwise the diagram could still have it from
        // the previous round and the last check would pass without the launcher doing anything.
        SetFocus(0);
        int32_t state = 1, key = 44, high = 0;
        const std::vector<int32_t> before = ChangeList();
        EXPECT_EQ(OpenObjectPropertyDialog(0, kind, &state, &key, &high, 0), 0);
        EXPECT_EQ(key, 44);
        EXPECT_EQ(ChangeList(), before);
        EXPECT_TRUE(presenter_->boxes().empty());
        EXPECT_TRUE(presenter_->dialogsShown().empty());
        EXPECT_EQ(GetFocus(), diagram_);
    }
}

TEST_F(ObjectDialogHostTest, LauncherStoresANewAnnotationAndLeavesAnOldOne) {
    // For kind 13 the number passed in the place of the state is the key of the annotation's text,
    // which ends up at offset 454. A key of 0 asks for a new element, and the launcher hands the
    // new key back through the same variable.
    int32_t textKey = 77, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 13, &textKey, &key, &high, 0), 0);
    ASSERT_NE(key, 0);
    const std::vector<uint8_t> record = ElementRecordOf(key);
    ASSERT_EQ(record.size(), 667u);
    // Blank-padded to the name's width.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 12), 11), "Annotation ");
    EXPECT_EQ(record[350], 13);
    EXPECT_EQ(bytes::load_i32(record.data(), 454), 77);
    // An existing annotation has no dialog: nothing is written.
    int32_t existing = key;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 13, &textKey, &existing, &high, 0), 0);
    EXPECT_EQ(existing, key);
    // New elements get consecutive keys, so a second record written by mistake would be found
    // under the next one.
    EXPECT_TRUE(ElementRecordOf(key + 1).empty());
    // A failed write is shown with its status and hands back no key.
    g_launcherServer = SetRepoServerEntry(RefuseElementAdds);
    int32_t failed = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 13, &textKey, &failed, &high, 0), 0);
    SetRepoServerEntry(g_launcherServer);
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("14"), std::string::npos);
}

TEST_F(ObjectDialogHostTest, LauncherTaskRebindingEntersTheOldTaskInTheChangeList) {
    std::vector<uint8_t> element(667, 0);
    // An element with key 301 at offset 4 and its task definition 5 at offset 8. The definition is
    // what the general page changes when it binds the element to another task.
    bytes::store_i32(element.data(), 4, 301);
    bytes::store_i32(element.data(), 8, 5);
    element[350] = 2;
    {
        const int32_t code = LockRepoTable(15, 1);
        ASSERT_EQ(WriteRepoRecord(1, 15, element.data()), 0);
        ReleaseRepoTable(code, 15, 1);
    }
    // The cases build on each other through the stored record. Rebinding 5 to 5 enters nothing; 5
    // to 6 enters 2 and the old task 5; 6 to 7 enters 2 and 6, also when the element is flagged as
    // a new object.
    struct Case {
        int32_t newDefinition;
        bool newObject;
        std::vector<int32_t> added;
    } const cases[] = {{5, false, {}}, {6, false, {2, 5}}, {7, true, {2, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newDefinition);
        const std::vector<int32_t> before = ChangeList();
        int32_t state = 1, key = 301, high = 4;
        int32_t owner = -1;
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            // The launcher copies the value passed as high, here 4, into the element's first
            // number before the dialog opens. For kind 1 the same place is expected to be 0.
            owner = bytes::load_i32(ObjectDialogWorkingData().element, 0);
            // What the general page does when it binds the element to another task.
            std::vector<uint8_t> stored = ElementRecordOf(301);
            bytes::store_i32(stored.data(), 8, c.newDefinition);
            // Operation 1 above added the record; 2 rewrites the one that is there. The launcher
            // has to notice the change by comparing the stored definition before and after the
            // dialog.
            WriteRepoRecord(2, 15, stored.data());
            if (c.newObject) {
                ObjectDialogWorkingData().newObject = true;
                bytes::store_i32(ObjectDialogWorkingData().element, 4, 301);
            }
            SendMessageA(host, WM_COMMAND, 2, 0);
        });
        OrgValues().editingMode = 5;
        EXPECT_EQ(OpenObjectPropertyDialog(0, 2, &state, &key, &high, 0), 0);
        EXPECT_EQ(owner, 4);
        EXPECT_EQ(key, 301);
        const std::vector<int32_t> after = ChangeList();
        // The change list grows at its end, so what lies behind the old length is what this call
        // added.
        std::vector<int32_t> added(after.begin() + static_cast<long>(before.size()), after.end());
        EXPECT_EQ(added, c.added);
    }
    // Kind 1 opens the same host with the owner key cleared.
    int32_t state = 1, key = 301, high = 4, owner = -1;
    presenter_->onDialog("SAMPLES", [&](HWND host) {
        owner = bytes::load_i32(ObjectDialogWorkingData().element, 0);
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    EXPECT_EQ(OpenObjectPropertyDialog(0, 1, &state, &key, &high, 0), 0);
    EXPECT_EQ(owner, 0);
}

TEST_F(ObjectDialogHostTest, LauncherSubProcessMarkedDeletedOpensNothing) {
    // With state 0 kind 4 answers 0 and shows neither a dialog nor a message. Kind 11 is stored
    // with the same state in the tests below, so the state has to be judged together with the
    // kind.
    int32_t state = 0, key = 5, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 4, &state, &key, &high, 0), 0);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The combo entry whose text starts with the name, selected with the notification the dialog gets.
void PickComboEntry(HWND dialog, int combo, const char* name) {
    // CB_FINDSTRING compares the beginning of the entries, which suits lists whose texts are
    // padded or continue after the name. The start index -1 searches from the top of the list.
    const LRESULT index = SendDlgItemMessageA(dialog, combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(index, 0) << name;
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL changes the selection silently, so the notification that a user's choice would
    // cause is sent by hand. Without it the dialog would not react to the new entry.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(dialog, combo)));
}

std::string ElementNameOf(const std::vector<uint8_t>& record) {
    // The name takes up 236 bytes from offset 12 and is padded with blanks, which are trimmed off
    // so that it can be compared with a plain text.
    return bytes::load_trimmed(record.data(), 12, 236);
}

TEST_F(ObjectDialogHostTest, LauncherStoresAStopOutsideADesignFlowWithoutADialog) {
    // The current process is the ordinary one from SetUp, for which a stop needs no start task.
    // The launcher can therefore write the record at once; in a design flow the same call opens a
    // dialog.
    int32_t state = 0, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 11, &state, &key, &high, 0), 0);
    ASSERT_NE(key, 0);
    const std::vector<uint8_t> stop = ElementRecordOf(key);
    ASSERT_EQ(stop.size(), 667u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stop.data() + 12), 5), "Stop ");
    EXPECT_EQ(stop[350], 11);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    // An existing stop is left as it is.
    int32_t existing = key;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 11, &state, &existing, &high, 0), 0);
    EXPECT_EQ(existing, key);
    // Calling the launcher for a key that exists must not add another stop, which would have the
    // next key.
    EXPECT_TRUE(ElementRecordOf(key + 1).empty());
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ObjectDialogHostTest, LauncherStopInADesignFlowNamesItsStartTask) {
    // Kind 4 is the design flow, in which a stop belongs to a start task. The fillers are
    // installed because the dialog's combo takes its list of tasks from them.
    const int32_t flow = newProcess("Design flow", 4);
    ASSERT_NE(flow, 0);
    ASSERT_EQ(SelectCurrentProcess(flow), 0);
    InstallObjectDialogFillers();
    std::vector<uint8_t> task(667, 0);
    // A task with key 5, kind 1 and byte 511 set, which the dialog offers as a start task. Because
    // its key is 5, the stop stored later gets 6 and the one after it 7.
    bytes::store_i32(task.data(), 4, 5);
    std::memcpy(task.data() + 12, "Check order", 11);
    task[350] = 1;
    task[511] = 1;
    ASSERT_EQ(WriteRepoRecordLocked(1, 15, task.data()), 0);

    // Cancel stores nothing.
    int32_t state = 0, key = 0, high = 0;
    presenter_->onDialog("STOP", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(OpenObjectPropertyDialog(0, 11, &state, &key, &high, 0), 0);
    // After Cancel both the key and the table are unchanged, so key 6 is still free for the stop
    // stored next.
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(ElementRecordOf(6).empty());

    presenter_->onDialog("STOP", [](HWND dialog) {
        PickComboEntry(dialog, 1013, "Check order");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(OpenObjectPropertyDialog(0, 11, &state, &key, &high, 0), 0);
    ASSERT_EQ(key, 6);
    std::vector<uint8_t> stop = ElementRecordOf(6);
    ASSERT_EQ(stop.size(), 667u);
    // The number at offset 501 is the key of the chosen start task, which ties the stop to it.
    EXPECT_EQ(bytes::load_i32(stop.data(), 501), 5);
    EXPECT_EQ(stop[350], 11);

    // Reopened, the start task is selected; mode -1 shows no dialog.
    std::string shown;
    presenter_->onDialog("STOP", [&](HWND dialog) {
        char text[300] = {};
        GetDlgItemTextA(dialog, 1013, text, sizeof(text));
        shown = text;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenObjectPropertyDialog(0, 11, &state, &key, &high, 0), 0);
    // Only the first 11 characters are compared, because the entry goes on after the task's name.
    EXPECT_EQ(shown.substr(0, 11), "Check order");
    const size_t dialogs = presenter_->dialogsShown().size();
    int32_t none = 0;
    // With state -1 the stop is stored without asking for a start task. The number of dialogs
    // shown stays the same although a new key, 7, comes back.
    state = -1;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 11, &state, &none, &high, 0), 0);
    EXPECT_EQ(presenter_->dialogsShown().size(), dialogs);
    EXPECT_EQ(none, 7);
}

// The start-task list drops down as wide as its widest entry once the dialog is painted.
TEST_F(ObjectDialogHostTest, LauncherStopDialogWidensItsStartTaskListToTheWidestTask) {
    const int32_t flow = newProcess("Design flow", 4);
    ASSERT_NE(flow, 0);
    ASSERT_EQ(SelectCurrentProcess(flow), 0);
    InstallObjectDialogFillers();
    std::vector<uint8_t> task(667, 0);
    bytes::store_i32(task.data(), 4, 5);
    const std::string name = "Check every line of the order against the customer's contract and the price list";
    std::memcpy(task.data() + 12, name.data(), name.size());
    task[350] = 1;
    task[511] = 1;
    ASSERT_EQ(WriteRepoRecordLocked(1, 15, task.data()), 0);
    LRESULT dropped = 0;
    int widest = 0;
    presenter_->onDialog("STOP", [&](HWND dialog) {
        // The list is widened while the dialog paints, and painting normally waits for the message
        // loop. RDW_UPDATENOW makes it happen before the width is read.
        RedrawWindow(dialog, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HWND combo = GetDlgItem(dialog, 1013);
        dropped = SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0);
        char text[400] = {};
        // The process has a single task, so entry 0 is the widest one.
        SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        HDC dc = GetDC(combo);
        // The text is measured in the combo's own font; a fresh device context would use the
        // system font and give another width. The old font is put back before the context is
        // released.
        HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(combo, WM_GETFONT, 0, 0)));
        SIZE size{};
        // The padding behind the name is trimmed, so the width asked for is that of the text the
        // user reads.
        const std::string shown = TrimmedText(text);
        GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(combo, dc);
        widest = size.cx;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    int32_t state = 0, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 11, &state, &key, &high, 0), 0);
    // A measured width of 0 would make the comparison after it pass with any list, so it is ruled
    // out first.
    EXPECT_GT(widest, 0);
    EXPECT_GE(dropped, widest);
}

TEST_F(ObjectDialogHostTest, LauncherRoleDialogStoresTypeOwnerAndName) {
    InstallObjectDialogFillers();
    OrgValues().editingMode = 3;
    std::vector<std::string> types;
    // A role type without a name is refused with message 20 and the dialog stays.
    presenter_->onDialog("ROLE", [&](HWND dialog) {
        // The types are read before anything is chosen. Their positions matter too: the stored
        // type is the position in this list.
        const LRESULT count = SendDlgItemMessageA(dialog, 1011, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[100] = {};
            SendDlgItemMessageA(dialog, 1011, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            types.push_back(text);
        }
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        // Checked between the two OK commands: if the first had closed the dialog, the choices
        // after it would go to a dead window.
        EXPECT_TRUE(IsWindow(dialog));
        PickComboEntry(dialog, 1011, "Org.Unit");
        PickComboEntry(dialog, 1013, "Finance");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    int32_t state = 1, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 14, &state, &key, &high, 0), 0);
    EXPECT_EQ(types, (std::vector<std::string>{"Any", "Role", "Org.Unit", "Application", "Function", "Ext.Entity"}));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    ASSERT_NE(key, 0);
    std::vector<uint8_t> role = ElementRecordOf(key);
    ASSERT_EQ(role.size(), 667u);
    EXPECT_EQ(role[350], 14);
    // Type 2 is the position of "Org.Unit" in the list, counted from 0, and the 2 at offset 488 is
    // the key of the chosen organisation unit. The element takes the owner's name as its own.
    EXPECT_EQ(role[487], 2);
    EXPECT_EQ(bytes::load_i32(role.data(), 488), 2);
    EXPECT_EQ(ElementNameOf(role), "Finance");

    // Reopened: its type and owner are selected; "Any" has no owner and hides the name.
    std::string shownType, shownOwner;
    bool nameHidden = false;
    presenter_->onDialog("ROLE", [&](HWND dialog) {
        char text[300] = {};
        GetDlgItemTextA(dialog, 1011, text, sizeof(text));
        shownType = text;
        GetDlgItemTextA(dialog, 1013, text, sizeof(text));
        shownOwner = bytes::load_trimmed(text, 0, sizeof(text));
        // Unlike the other types, "Any" may be confirmed without a name. Type and owner are then
        // stored as 0, and the type's text becomes the element's name.
        PickComboEntry(dialog, 1011, "Any");
        nameHidden = !IsWindowVisible(GetDlgItem(dialog, 1013));
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    const int32_t first = key;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 14, &state, &key, &high, 0), 0);
    EXPECT_EQ(key, first);
    EXPECT_EQ(shownType, "Org.Unit");
    EXPECT_EQ(shownOwner, "Finance");
    EXPECT_TRUE(nameHidden);
    role = ElementRecordOf(key);
    EXPECT_EQ(role[487], 0);
    EXPECT_EQ(bytes::load_i32(role.data(), 488), 0);
    EXPECT_EQ(ElementNameOf(role), "Any");

    // Editing mode 4 offers partner roles and calls external entities partner types.
    OrgValues().editingMode = 4;
    types.clear();
    presenter_->onDialog("ROLE", [&](HWND dialog) {
        // The first four entries are skipped because the two modes differ from position 5 on:
        // "Ext.Entity" becomes "Partner Type" and "Partner Role" is added behind it.
        for (LRESULT i = 4; i < SendDlgItemMessageA(dialog, 1011, CB_GETCOUNT, 0, 0); ++i) {
            char text[100] = {};
            SendDlgItemMessageA(dialog, 1011, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            types.push_back(text);
        }
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenObjectPropertyDialog(0, 14, &state, &key, &high, 0), 0);
    EXPECT_EQ(types, (std::vector<std::string>{"Function", "Partner Type", "Partner Role"}));
}

// The sheets a Role dialog's button 1030 opened: (sheet, kind or value passed).
std::vector<std::pair<std::string, int32_t>> g_roleSheets;
// The four recorders share one list, so the test sees which sheet was opened and also in which
// order. Each notes the number that selects the sheet's contents and answers 0.
int32_t RecordRolesSheet(uint8_t kind, HWND) {
    g_roleSheets.push_back({"roles", kind});
    return 0;
}
int32_t RecordOrgObjectSheet(int32_t kind, HWND) {
    g_roleSheets.push_back({"organisation object", kind});
    return 0;
}
// This sheet has no kind, so the number passed after the window is noted instead.
int32_t RecordApplicationsSheet(HWND, int32_t a) {
    g_roleSheets.push_back({"applications", a});
    return 0;
}
int32_t RecordCodeListDialog(int32_t kind, HWND, int32_t) {
    g_roleSheets.push_back({"code list", kind});
    return 0;
}

TEST_F(ObjectDialogHostTest, LauncherRoleSheetButtonOpensTheSheetOfTheTypeAndKeepsTheOwner) {
    InstallObjectDialogFillers();
    OrgValues().editingMode = 4;
    // Sends the command the button itself would send, so the test does not depend on whether the
    // button can be clicked at that moment.
    const auto clickSheet = [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0); };
    // No sheets installed: the button says which sheet is missing.
    const ElementDialogSheets installed = SetElementDialogSheets({});
    presenter_->onDialog("ROLE", [&](HWND dialog) {
        PickComboEntry(dialog, 1011, "Role");
        clickSheet(dialog);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    int32_t state = 1, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 14, &state, &key, &high, 0), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The Role sheet is not available in this version."}));

    // The braces fill the members by position, so the recorders must stand in the order in which
    // the sheets are declared.
    SetElementDialogSheets({RecordRolesSheet, RecordOrgObjectSheet, RecordApplicationsSheet, RecordCodeListDialog});
    g_roleSheets.clear();
    presenter_->clear();
    std::string ownerAfter, caption;
    presenter_->onDialog("ROLE", [&](HWND dialog) {
        // Goes through the six types that have a sheet. Three of them lead to the same
        // organisation object sheet and differ by the kind alone: 0 for units, 2 for functions and
        // 1 for partner types. Partner roles open the code list with 15.
        for (const char* type : {"Role", "Org.Unit", "Application", "Function", "Partner Type", "Partner Role"}) {
            PickComboEntry(dialog, 1011, type);
            clickSheet(dialog);
        }
        PickComboEntry(dialog, 1011, "Org.Unit");
        PickComboEntry(dialog, 1013, "Finance");
        clickSheet(dialog);
        char text[300] = {};
        GetDlgItemTextA(dialog, 1013, text, sizeof(text));
        // Opening the sheet must not lose the owner chosen before it, so the combo is read again
        // after the click. The button's caption follows the selected type.
        ownerAfter = bytes::load_trimmed(text, 0, sizeof(text));
        GetDlgItemTextA(dialog, 1030, text, sizeof(text));
        caption = text;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenObjectPropertyDialog(0, 14, &state, &key, &high, 0), 0);
    EXPECT_EQ(g_roleSheets, (std::vector<std::pair<std::string, int32_t>>{{"roles", 2},
                                                                         {"organisation object", 0},
                                                                         {"applications", 0},
                                                                         {"organisation object", 2},
                                                                         {"organisation object", 1},
                                                                         {"code list", 15},
                                                                         {"organisation object", 0}}));
    EXPECT_EQ(ownerAfter, "Finance");
    EXPECT_EQ(caption, "&Org.Unit");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(key, 0);
    // Puts back the sheets that were installed before the test, since they are shared by the whole
    // program.
    SetElementDialogSheets(installed);
}

// The notes pages carry OK, Cancel and Apply where the other pages of the object dialog have them:
// without them the dialog could not be closed or applied from the page.
INT_PTR CALLBACK NotesTemplateProbe(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Works without the fixture because it is about the templates alone: each is registered, opened as
// a child of a plain window and asked for the three buttons by id. No host and no process are
// needed.
TEST(NotesPageTemplates, HaveOkCancelAndApply) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    // The parent is never shown. It is there because the pages are made to live inside another
    // window.
    HWND host = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    for (const char* name : {"NOTESNEW", "NOTESPHI"}) {
        SCOPED_TRACE(name);
        RegisterObjectNotesTemplate(instance, name);
        HWND page = CreateDialogParamA(instance, name, host, NotesTemplateProbe, 0);
        ASSERT_NE(page, 0u);
        for (int id : {407, IDCANCEL, 402}) EXPECT_NE(GetDlgItem(page, id), 0u) << id;
        // Each page is destroyed before the next one is made, and the parent only after both.
        DestroyWindow(page);
    }
    DestroyWindow(host);
}

}  // namespace
