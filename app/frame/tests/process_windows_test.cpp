// The process windows: made in the frame's MDI client with the inner frame, diagram frame and view
// inside, titled after the process, registered in the process's slot and the window list, closed
// with the process's save question, following the activation and the keys of MDI windows, and the
// first save of the untitled process a new organisation opens with.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/connector_rules.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/model_validation.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/frame/active_views.h"
#include "app/frame/command_windows.h"
#include "app/frame/menu_sets.h"
#include "app/frame/menu_state.h"
#include "app/frame/frame_resources.h"
#include "app/frame/startup.h"
#include "app/printing/page_settings.h"
#include "app/repository/process_windows.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

namespace {

std::vector<std::pair<int32_t, int32_t>> g_listCalls;
int32_t RecordListCall(int32_t code, int32_t id) {
    g_listCalls.emplace_back(code, id);
    return 1;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassName(window, name, sizeof name);
    return name;
}

class ProcessWindowTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        g_listCalls.clear();
        SetProcessWindowListUpdater(RecordListCall);
    }

    // The window and view of an open process, made as every caller makes them.
    HWND showProcess(int32_t id) {
        SetWindowProcessId(id);
        HWND window = CreateProcessWindow("");
        EXPECT_TRUE(window);
        EXPECT_EQ(CreateProcessView(), 1);
        return window;
    }
    // A new process of the organisation made in the fixture's folder, shown.
    HWND newProcessWindow(const std::string& name, uint8_t kind = 3) {
        if (!Organisation().open) createOrganisation();
        const int32_t id = newProcess(name, kind);
        EXPECT_GT(id, 0);
        return showProcess(id);
    }
    // The view of the untitled process that the start-up's "Create A New Organization" opens.
    HWND startWithANewOrganisation() {
        Frame().commandLine = pathIn("Start.ORG");
        command(101, 1);
        return Organisation().open ? GetProcessViewWindow(CurrentProcessId()) : HWND{};
    }
    static int32_t idOf(HWND window) { return GetWindowLong(window, process_window_long::ProcessId); }
    static void markChanged(HWND window) { SetDialogChanged(GetProcessViewWindow(idOf(window))); }
    static HWND activeChild() { return static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDIGETACTIVE, 0, 0)); }
};

TEST_F(ProcessWindowTest, CreateProcessWindow_BuildsTheWindowsInsideEachOther) {
    HWND window = newProcessWindow("Order handling");
    const int32_t id = idOf(window);
    EXPECT_EQ(ClassOf(window), "PatWClass");
    EXPECT_EQ(GetParent(window), MdiClientWindow());
    EXPECT_EQ(GetProcessWindow(id), window);
    EXPECT_EQ(WindowText(window), "Standard Process : Order handling");
    RECT client, area;
    GetClientRect(MdiClientWindow(), &client);
    GetWindowRect(window, &area);
    EXPECT_EQ(area.right - area.left, client.right) << "the window fills the MDI client";
    EXPECT_EQ(area.bottom - area.top, client.bottom);

    HWND inner = static_cast<HWND>(GetWindowLong(window, process_window_long::InnerFrame));
    EXPECT_EQ(ClassOf(inner), "PatWClass2");
    EXPECT_EQ(GetParent(inner), window);
    HWND innerClient = static_cast<HWND>(GetWindowLong(inner, 0));
    EXPECT_EQ(GetParent(innerClient), inner);
    EXPECT_EQ(GetDlgCtrlID(innerClient), 1);

    HWND view = GetProcessViewWindow(id);
    EXPECT_EQ(ClassOf(view), "draw_Class");
    EXPECT_EQ(GetWindowLong(view, 0), id);
    HWND diagramFrame = GetParent(view);
    EXPECT_EQ(GetParent(diagramFrame), innerClient);
    EXPECT_EQ(WindowText(diagramFrame), " Process Flow Diagram");
    EXPECT_TRUE(IsOpenView(diagramFrame));
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLong(diagramFrame, 0));
    const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
    ASSERT_TRUE(r);
    EXPECT_EQ(static_cast<HWND>(bytes::load_i32(r, view_window_record::kFirstChild)), view);
    GlobalUnlock(record);
    EXPECT_EQ(CountProcessActions(id), 0) << "the process has its undo log";
    EXPECT_EQ(CurrentProcessId(), id);
    EXPECT_THAT(g_listCalls, testing::ElementsAre(std::make_pair(window_list::Add, id)));
}

TEST_F(ProcessWindowTest, Title_FollowsTheProcessKind) {
    struct Case {
        uint8_t kind;
        const char* title;
    } cases[] = {
        {2, "Generated Case : Orders"},
        {3, "Standard Process : Orders"},
        {4, "Line of Visibility  Process : Orders"},
        {5, "Scenario Process : Orders"},
        {1, " : Orders"},
    };
    for (const Case& c : cases) {
        HWND window = newProcessWindow("Orders", c.kind);
        EXPECT_EQ(WindowText(window), c.title) << int(c.kind);
    }
}

TEST_F(ProcessWindowTest, Title_LongNameOnARightToLeftSystem_IsCutWithTheMark) {
    const std::string name(140, 'a');
    struct Case {
        LCID locale;
        std::string shown;
    } cases[] = {
        {0x040D, std::string(127, 'a') + "...\xFE"},   // Hebrew
        {0x0401, std::string(127, 'a') + "...\xFE"},   // Arabic
        {0x0409, name},
    };
    for (const Case& c : cases) {
        SetSystemLocaleForTests(c.locale);
        HWND window = newProcessWindow(name);
        EXPECT_EQ(WindowText(window), "Standard Process : " + c.shown) << c.locale;
    }
    SetSystemLocaleForTests(0);
}

// ---- Closing ----

struct CloseCase {
    const char* label;
    bool changed;          // the diagram view holds unsaved changes
    int answer;            // the button the user chooses (0: no question expected)
    bool windowStays;
    bool saved;            // the process is in the organisation's process list afterwards
};

// Test lists show the case's name rather than a byte dump.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.label; }

class ProcessCloseTest : public ProcessWindowTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(ProcessCloseTest, WmClose_WritableOrganisation_AsksOnlyAboutChanges) {
    const CloseCase& c = GetParam();
    HWND window = newProcessWindow("Order handling");
    const int32_t id = idOf(window);
    if (c.changed) markChanged(window);
    if (c.answer) presenter_->answer(c.answer);
    FrameMessageRecorder recorder;
    SendMessage(window, WM_CLOSE, 0, 0);

    if (c.answer) {
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        const MessageBoxRequest& box = presenter_->boxes()[0];
        EXPECT_EQ(box.text, "Save Standard Process : Order handling ?");
        EXPECT_EQ(box.caption, kProduct);
        EXPECT_EQ(box.style & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_GT(recorder.count(frame_msg::HoldAutosave), 0) << "autosave waits while the box is up";
        EXPECT_GT(recorder.count(frame_msg::ReleaseAutosave), 0);
    } else {
        EXPECT_TRUE(presenter_->boxes().empty());
    }
    EXPECT_EQ(IsWindow(window) != FALSE, c.windowStays);
    EXPECT_EQ(FindProcessSlot(id) >= 0, c.windowStays) << "the process is open exactly as long as its window";
    std::vector<uint8_t> record(734, 0);
    EXPECT_EQ(ReadProcessRecord(id, record.data()) == 0, c.saved);
    if (!c.windowStays) {
        EXPECT_THAT(g_listCalls, testing::Contains(std::make_pair(window_list::Remove, id)));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ProcessCloseTest,
                         testing::Values(CloseCase{"Unchanged", false, 0, false, false},
                                         CloseCase{"ChangedNo", true, IDNO, false, false},
                                         CloseCase{"ChangedCancel", true, IDCANCEL, true, false},
                                         CloseCase{"ChangedYes", true, IDYES, false, true}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.label); });

TEST_F(ProcessWindowTest, WmClose_ReadOnlyOrganisation_SaysItCannotSave) {
    const SmallOrganisation small = createSmallOrganisation();
    CloseOrganization();
    ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, false), 0);
    presenter_->clear();
    const int32_t id = small.processes[0].id;
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    HWND window = showProcess(id);
    for (int answer : {IDCANCEL, IDOK}) {
        presenter_->clear();
        presenter_->answer(answer);
        SendMessage(window, WM_CLOSE, 0, 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        const MessageBoxRequest& box = presenter_->boxes()[0];
        EXPECT_EQ(box.text, "Cannot Save Standard Process : Order Handling !!");
        EXPECT_EQ(box.caption, "Norvik Velmora Kestrelle Error ");
        EXPECT_EQ(box.style & 0xF, static_cast<UINT>(MB_OKCANCEL));
        EXPECT_EQ(IsWindow(window) != FALSE, answer == IDCANCEL);
    }
}

TEST_F(ProcessWindowTest, WmClose_ProcessOpenReadOnly_ClosesWithoutQuestion) {
    const SmallOrganisation small = createSmallOrganisation();
    const int32_t id = small.processes[0].id;
    ASSERT_EQ(OpenProcess(id, nullptr, false, false), 0);
    HWND window = showProcess(id);
    markChanged(window);
    presenter_->clear();
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_LT(FindProcessSlot(id), 0);
}

TEST_F(ProcessWindowTest, CloseQuery_CancelRefuses_NoDestroysWithTheViewsInside) {
    HWND window = newProcessWindow("Order handling");
    markChanged(window);
    HWND diagramFrame = GetParent(GetProcessViewWindow(idOf(window)));

    presenter_->answer(IDCANCEL);
    EXPECT_NE(SendMessage(window, process_window_msg::CloseQuery, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));

    presenter_->answer(IDNO);
    EXPECT_EQ(SendMessage(window, process_window_msg::CloseQuery, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsOpenView(diagramFrame));
}

// A save that does not complete keeps the changes in their window, and the organisation stays open.
TEST_F(ProcessWindowTest, CloseQuery_SaveNotCompleted_KeepsTheWindowAndRefusesTheClose) {
    SetProcessNameEditor([](HWND, char* name, int32_t* result, int32_t) {
        name[0] = '\0';   // the user cancels the name dialog
        *result = 1;
    });
    HWND window = newProcessWindow("Order handling");
    markChanged(window);
    presenter_->answer(IDYES);
    command(101);   // New Organization closes the open organisation first
    SetProcessNameEditor(nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(Organisation().open);
    EXPECT_TRUE(presenter_->fileRequests().empty()) << "the refused close ends the command";
}

TEST_F(ProcessWindowTest, OrganisationClose_UnchangedWindows_CloseWithoutQuestions) {
    HWND first = newProcessWindow("First");
    HWND second = newProcessWindow("Second");
    command(102);   // Open Organization: closes the open one first, then the dialog is cancelled
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_FALSE(Organisation().open);
}

// ---- Saving ----

int32_t ViewChangedMark(HWND window) {
    return GetWindowLong(GetProcessViewWindow(GetWindowLong(window, process_window_long::ProcessId)), 8);
}

TEST_F(ProcessWindowTest, SaveWithDialogs_MarksTheViewUnchanged_SoClosingAsksNothing) {
    const SmallOrganisation small = createSmallOrganisation();
    const int32_t id = small.processes[0].id;
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    HWND window = showProcess(id);
    presenter_->clear();

    // Without dialogs (autosave, the walks over every process) the mark stays as it was.
    markChanged(window);
    ASSERT_EQ(SaveProcess(id, true), 0);
    EXPECT_EQ(ViewChangedMark(window), 1);

    ASSERT_EQ(SaveProcess(id, false), 0);
    EXPECT_EQ(ViewChangedMark(window), 0);
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(presenter_->boxes().empty()) << "nothing is left to save";
    EXPECT_FALSE(IsWindow(window));
}

// The drawing is examined before every save: a shape whose left edge lies beyond its right edge
// is summed up as an inconsistency for the user, and the save goes on.
TEST_F(ProcessWindowTest, Save_ExaminesTheDrawingFirst) {
    const SmallOrganisation small = createSmallOrganisation();
    const int32_t id = small.processes[0].id;
    using Save = std::function<int32_t()>;
    const std::pair<const char*, Save> saves[] = {
        {"save with dialogs", [&] { return SaveProcess(id, false); }},
        {"save without dialogs", [&] { return SaveProcess(id, true); }},
        {"save as", [&] { return SaveProcessAs("CHECKED.BPD", "Checked"); }},
    };
    for (const auto& [label, save] : saves) {
        SCOPED_TRACE(label);
        ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
        {
            ElementArray array;
            ASSERT_TRUE(array.ok());
            ASSERT_GT(array.count(), 35);
            uint8_t* shape = array.at(35);
            bytes::store_i32(shape, 0, 500);  // left
            bytes::store_i32(shape, 8, 100);  // right
        }
        presenter_->clear();
        EXPECT_EQ(save(), 0);
        ASSERT_GE(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text,
                  "Some inconsistency is found , you can run Zelt Server Validation to correct it");
        ASSERT_EQ(CloseProcess(CurrentProcessId()), 0);
    }
}

// ---- The first save of a new process ----

// The key of the first data field (table 58) whose byte `offset` is (or, with `equal` false, is not)
// `value`; 0 when there is none.
int32_t FirstDataField(size_t offset, uint8_t value, bool equal = true) {
    int32_t key = 0;
    WalkTableInIndexOrder(58, 0, [&](const uint8_t* r) {
        if (key == 0 && (r[offset] == value) == equal) key = bytes::load_i32(r, 0);
    });
    return key;
}

struct FirstSaveCase {
    const char* label;
    int32_t damagedOffset;  // 0: none; 448/452 of the open process record; 379/404 of the task element
    bool plainField;        // the damaged key names a data field that is no structure; else 0
    bool repaired;          // the save sums up the repair in its box
};

void PrintTo(const FirstSaveCase& c, std::ostream* os) { *os << c.label; }

class FirstSaveTest : public ProcessWindowTest, public testing::WithParamInterface<FirstSaveCase> {};

// A new organisation opens an untitled process; a task drawn with the tool box and named in its
// dialog, and the process saved under a name: as made, both carry the organisation's default
// structure and the save says nothing. Data damaged afterwards is still repaired and told.
TEST_P(FirstSaveTest, NewOrganisationsUntitledProcessWithADrawnTask_BoxOnlyForDamagedStructures) {
    const FirstSaveCase& c = GetParam();
    Frame().commandLine = pathIn("Start.ORG");
    command(101, 1);  // the start-up's "Create A New Organization"
    ASSERT_TRUE(Organisation().open);
    const int32_t id = CurrentProcessId();
    ASSERT_GT(id, 0);
    HWND view = GetProcessViewWindow(id);
    ASSERT_TRUE(view);
    const int32_t defaultStructure = FirstDataField(121, 2);
    const int32_t plainField = FirstDataField(40, 4, false);
    ASSERT_NE(defaultStructure, 0);
    ASSERT_NE(plainField, 0);

    CurrentDiagram().tool = 1;  // the task tool
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(200, 150));
    CurrentDiagram().tool = 0;
    POINT centre{};
    {
        ElementArray array;
        ASSERT_EQ(array.count(), 36);
        const uint8_t* task = array.at(35);
        ASSERT_EQ(task[20], 1);
        centre = {(bytes::load_i32(task, 0) + bytes::load_i32(task, 8)) / 2,
                  (bytes::load_i32(task, 4) + bytes::load_i32(task, 12)) / 2};
    }
    presenter_->onDialog("SAMPLES", [](HWND host) {
        HWND general = 0;
        EnumChildWindows(
            host,
            [](HWND child, LPARAM out) -> BOOL {
                if (!GetDlgItem(child, 1013)) return TRUE;
                *reinterpret_cast<HWND*>(out) = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&general));
        ASSERT_TRUE(general);
        SetDlgItemTextA(general, 1013, "Check Order");
        SendMessageA(host, WM_COMMAND, IDOK, 0);
    });
    SendMessage(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    std::vector<std::vector<uint8_t>> tasks;
    ASSERT_TRUE(FindRecordsLocked(15, 20, 1, tasks));
    ASSERT_EQ(tasks.size(), 1u);

    const int32_t damage = c.plainField ? plainField : 0;
    if (c.damagedOffset == 448 || c.damagedOffset == 452) {
        std::vector<uint8_t> process(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(id, process.data()), 0);
        bytes::store_i32(process.data(), static_cast<size_t>(c.damagedOffset), damage);
        ASSERT_EQ(WriteOpenProcessRecord(id, process.data()), 0);
    } else if (c.damagedOffset != 0) {
        bytes::store_i32(tasks[0].data(), static_cast<size_t>(c.damagedOffset), damage);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, tasks[0].data()), 0);
    }

    SetProcessNameEditor([](HWND, char* name, int32_t* result, int32_t) {
        std::strcpy(name, "Order Handling");
        *result = 0;
    });
    presenter_->clear();
    EXPECT_EQ(SaveProcess(id, false), 0);
    SetProcessNameEditor(nullptr);
    std::vector<std::string> expected;
    if (c.repaired) expected.push_back("Some inconsistency is found, it will be adjusted automatically, During this save");
    EXPECT_EQ(boxTexts(), expected);

    // What is stored names the default structure on both sides, repaired or as made.
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadProcessRecord(id, record.data()), 0);
    EXPECT_EQ(bytes::load_i32(record.data(), 448), defaultStructure);
    EXPECT_EQ(bytes::load_i32(record.data(), 452), defaultStructure);
    tasks.clear();
    ASSERT_TRUE(FindRecordsLocked(15, 20, 1, tasks));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(bytes::load_i32(tasks[0].data(), 379), defaultStructure);
    EXPECT_EQ(bytes::load_i32(tasks[0].data(), 404), defaultStructure);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, FirstSaveTest,
    testing::Values(FirstSaveCase{"AsMade", 0, false, false},
                    FirstSaveCase{"ProcessInputMissing", 448, false, true},
                    FirstSaveCase{"ProcessOutputNamesAPlainField", 452, true, true},
                    FirstSaveCase{"TaskInputMissing", 379, false, true},
                    FirstSaveCase{"TaskOutputNamesAPlainField", 404, true, true}),
    [](const testing::TestParamInfo<FirstSaveCase>& info) { return std::string(info.param.label); });

// A task drawn and never named has its element record from the drawing on: the process saves it
// without a word, the record naming the organisation's default structure on both sides as a
// task named in its dialog does.
TEST_F(ProcessWindowTest, ATaskDrawnAndNeverNamed_IsSavedWithoutAMessage) {
    HWND view = startWithANewOrganisation();
    ASSERT_TRUE(view);
    const int32_t id = CurrentProcessId();
    const int32_t defaultStructure = FirstDataField(121, 2);
    ASSERT_NE(defaultStructure, 0);
    CurrentDiagram().tool = 1;
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(200, 150));
    CurrentDiagram().tool = 0;
    std::vector<std::vector<uint8_t>> tasks;
    ASSERT_TRUE(FindRecordsLocked(15, 20, 1, tasks));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(bytes::load_i32(tasks[0].data(), 379), defaultStructure);
    EXPECT_EQ(bytes::load_i32(tasks[0].data(), 404), defaultStructure);
    SetProcessNameEditor([](HWND, char* name, int32_t* result, int32_t) {
        std::strcpy(name, "Order Handling");
        *result = 0;
    });
    presenter_->clear();
    EXPECT_EQ(SaveProcess(id, false), 0);
    SetProcessNameEditor(nullptr);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
}

// ---- A new user's first process: tasks, a binary decision and its exits, drawn with the mouse ----

class DrawnDecisionTest : public ProcessWindowTest {
protected:
    // A shape of the tool's kind at the client point, then back to the pointer.
    void drawShape(HWND view, uint8_t tool, int x, int y) {
        CurrentDiagram().tool = tool;
        SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        CurrentDiagram().tool = 0;
    }
    void drawConnector(HWND view, POINT from, POINT to) {
        CurrentDiagram().tool = 7;
        SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        CurrentDiagram().tool = 0;
    }
    // The centre of the last shape of the kind, in client points.
    POINT centreOf(uint8_t kind, int nth = 0) {
        ElementArray array;
        for (int32_t i = array.count() - 1; i >= 35; --i) {
            const uint8_t* e = array.at(i);
            if (e[20] != kind || nth-- > 0) continue;
            return {(bytes::load_i32(e, 0) + bytes::load_i32(e, 8)) / 2, (bytes::load_i32(e, 4) + bytes::load_i32(e, 12)) / 2};
        }
        return {-1, -1};
    }
    void nameTask(HWND view, POINT at, const char* name) {
        presenter_->onDialog("SAMPLES", [name](HWND host) {
            HWND general = 0;
            EnumChildWindows(
                host,
                [](HWND child, LPARAM out) -> BOOL {
                    if (!GetDlgItem(child, 1013)) return TRUE;
                    *reinterpret_cast<HWND*>(out) = child;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&general));
            ASSERT_TRUE(general);
            SetDlgItemTextA(general, 1013, name);
            SendMessageA(host, WM_COMMAND, IDOK, 0);
        });
        SendMessage(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    void nameDecision(HWND view, POINT at) {
        presenter_->onDialog("DECISION", [](HWND d) {
            SetDlgItemTextA(d, 739, "Credit Ok");
            SetDlgItemTextA(d, 223, "70");
            SetDlgItemTextA(d, 224, "30");
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
        SendMessage(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
};

// Drawn first and named afterwards, as a new user does: the decision gets its Yes and No choices,
// its two exits carry them, the model validation finds nothing and the first save says nothing.
TEST_F(DrawnDecisionTest, DecisionDrawnThenNamed_ValidatesCleanAndTheFirstSaveIsSilent) {
    HWND view = startWithANewOrganisation();
    ASSERT_TRUE(view);
    const int32_t id = CurrentProcessId();
    drawShape(view, 1, 200, 300);
    drawShape(view, 8, 340, 300);
    drawShape(view, 1, 480, 170);
    drawShape(view, 1, 480, 440);
    const POINT first = centreOf(1, 2), decision = centreOf(8), upper = centreOf(1, 1), lower = centreOf(1, 0);
    drawConnector(view, {first.x + 5, first.y}, {decision.x, decision.y});
    drawConnector(view, {decision.x + 5, decision.y - 5}, {upper.x - 5, upper.y});
    drawConnector(view, {decision.x, decision.y + 20}, {lower.x - 5, lower.y});
    {
        ElementArray array;
        int connectors = 0;
        for (int32_t i = 35; i < array.count(); ++i) connectors += array.at(i)[20] == 7;
        ASSERT_EQ(connectors, 3);
    }
    nameDecision(view, decision);
    nameTask(view, first, "Receive Order");
    nameTask(view, upper, "Ship Goods");
    nameTask(view, lower, "Reject Order");
    presenter_->clear();

    int32_t count = -2;
    HGLOBAL findings = RunModelChecks("YYYYYYYYY", &count);
    std::vector<int32_t> kinds;
    if (findings) {
        const auto* f = static_cast<const uint8_t*>(GlobalLock(findings));
        for (int32_t i = 0; i < count; ++i) kinds.push_back(bytes::load_i32(f, static_cast<size_t>(i * 7)));
        GlobalUnlock(findings);
        GlobalFree(findings);
    }
    EXPECT_EQ(kinds, std::vector<int32_t>{}) << "13: no or invalid repository";

    SetProcessNameEditor([](HWND, char* name, int32_t* result, int32_t) {
        std::strcpy(name, "Order Handling");
        *result = 0;
    });
    EXPECT_EQ(SaveProcess(id, false), 0);
    SetProcessNameEditor(nullptr);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
}

// The branch each connector leaving the decision carries in its link, from the top target down:
// the text of the decision's branch record whose key the link names.
std::vector<std::string> BranchesLeavingDecision(POINT decisionCentre) {
    std::vector<std::pair<int32_t, int32_t>> keys;  // end y, link key
    int32_t decisionObject = 0;
    {
        ElementArray array;
        for (int32_t i = 35; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            const int32_t x1 = bytes::load_i32(e, 0), y1 = bytes::load_i32(e, 4);
            const int32_t x2 = bytes::load_i32(e, 8), y2 = bytes::load_i32(e, 12);
            if (e[20] == 8 && x1 <= decisionCentre.x && decisionCentre.x < x2 && y1 <= decisionCentre.y && decisionCentre.y < y2)
                decisionObject = bytes::load_i32(e, 31) & 0xFFFF;
            if (e[20] == 7 && std::abs(x1 - decisionCentre.x) <= 40 && std::abs(y1 - decisionCentre.y) <= 40)
                keys.emplace_back(y2, bytes::load_i32(e, 31) & 0xFFFF);
        }
    }
    std::sort(keys.begin(), keys.end());
    char right[40] = {}, lower[40] = {};
    int32_t rightKey = 0, lowerKey = 0;
    if (ReadDecisionBranches(decisionObject, right, &rightKey, lower, &lowerKey) != 2) return {"no branches"};
    std::vector<std::string> names;
    for (const auto& [y, key] : keys) {
        std::vector<std::vector<uint8_t>> link;
        std::string name = "no link";
        if (FindRecordsLocked(17, 0, key, link) && !link.empty()) {
            const int32_t branch = bytes::load_i32(link[0].data(), 64);
            name = branch == rightKey ? right : branch == lowerKey ? lower : "no branch";
        }
        names.push_back(name);
    }
    return names;
}

// Named first and its two connectors both drawn from the diamond's middle, as a new user draws
// them: the second leaves by the free bottom vertex, so the upper target's connector carries Yes
// and the lower one's No, the branches whose labels stand at those exits.
TEST_F(DrawnDecisionTest, BothConnectorsDrawnFromTheDecisionsMiddle_CarryYesAndNo) {
    HWND view = startWithANewOrganisation();
    ASSERT_TRUE(view);
    drawShape(view, 1, 200, 300);
    drawShape(view, 1, 340, 300);
    drawShape(view, 8, 480, 300);
    drawShape(view, 11, 620, 300);
    drawShape(view, 11, 620, 440);
    const POINT receive = centreOf(1, 1), check = centreOf(1, 0), decision = centreOf(8);
    const POINT upper = centreOf(11, 1), lower = centreOf(11, 0);
    nameDecision(view, decision);
    nameTask(view, receive, "Receive");
    nameTask(view, check, "Check");
    drawConnector(view, {receive.x + 5, receive.y}, {check.x - 5, check.y});
    drawConnector(view, {check.x + 5, check.y}, {decision.x, decision.y});
    drawConnector(view, decision, {upper.x - 5, upper.y});
    drawConnector(view, decision, {lower.x - 5, lower.y});
    presenter_->clear();
    EXPECT_EQ(BranchesLeavingDecision(decision), (std::vector<std::string>{"Yes", "No"}));
    ElementArray array;
    std::vector<POINT> starts;
    for (int32_t i = 35; i < array.count(); ++i)
        if (array.at(i)[20] == 7 && std::abs(bytes::load_i32(array.at(i), 0) - decision.x) <= 40)
            starts.push_back({bytes::load_i32(array.at(i), 0), bytes::load_i32(array.at(i), 4)});
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_GT(starts[0].x, decision.x) << "the first leaves by the right vertex";
    EXPECT_EQ(starts[1].x, decision.x) << "the second by the bottom vertex";
    EXPECT_GT(starts[1].y, decision.y);
}

// ---- Copy and paste as a new user does them: through the frame's Edit commands and the mouse ----

class DiagramPasteTest : public DrawnDecisionTest {
protected:
    struct Shape {
        RECT at;
        uint32_t objectRef;
    };
    static std::vector<Shape> tasks() {
        std::vector<Shape> found;
        ElementArray array;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (e[20] != 1) continue;
            found.push_back({{bytes::load_i32(e, 0), bytes::load_i32(e, 4), bytes::load_i32(e, 8), bytes::load_i32(e, 12)},
                             static_cast<uint32_t>(bytes::load_i32(e, 31))});
        }
        return found;
    }
    static void click(HWND view, POINT at) {
        SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // Whether the diagram as painted now draws anything dark inside the cell (client points).
    static bool drawnInside(HWND view, RECT cell) {
        const RenderedImage image = RenderWindowToImage(view);
        return image.countDark({cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2}) > 0;
    }
};

// A named task clicked and Edit > Copy: Paste and Paste Special are offered in the Edit menu. A
// click on an empty cell, then Paste (or Paste Special): the paste cursor shows at once that the
// copy waits for its place, and a click on the task's own cell says there is no room and leaves
// the paste waiting. A click on the empty cell places the copy there, drawn. Paste gives a shape
// without a record; Paste Special a new element record under a new key with the copied name and
// the next number.
TEST_F(DiagramPasteTest, OneTaskCopiedThroughTheEditMenu_PasteAndPasteSpecialPlaceItAtTheClickedEmptyCell) {
    HWND view = startWithANewOrganisation();
    ASSERT_TRUE(view);
    drawShape(view, 1, 200, 150);
    const POINT task = centreOf(1);
    nameTask(view, task, "Pick Goods");
    presenter_->clear();
    const RECT original = tasks().at(0).at;
    const int32_t originalKey = static_cast<int32_t>(tasks().at(0).objectRef & 0xFFFF);
    ASSERT_NE(originalKey, 0);
    int32_t grid = 0;
    {
        ElementArray array;
        grid = bytes::load_i32(array.at(0), 16);  // gridStep of header record 0
    }
    ASSERT_GT(grid, 0);
    HCURSOR pasteCursor = LoadedDiagramCursor("PasteCursor");
    ASSERT_TRUE(pasteCursor);

    click(view, task);
    command(8998);
    ASSERT_NE(ClipboardProcessId(), 0) << "Copy made the hidden process";
    HMENU edit = GetSubMenu(GetMenu(frame_), 1);
    ASSERT_TRUE(edit);
    SendMessage(frame_, WM_INITMENUPOPUP, static_cast<WPARAM>(edit), 1);
    EXPECT_EQ(GetMenuState(edit, 202, MF_BYCOMMAND) & MF_GRAYED, 0u) << "Paste is offered";
    EXPECT_EQ(GetMenuState(edit, 203, MF_BYCOMMAND) & MF_GRAYED, 0u) << "Paste Special is offered";

    const struct {
        WORD command;
        const char* name;
        POINT empty;
        bool record;
    } cases[] = {{202, "Paste", {420, 330}, false}, {203, "Paste Special", {420, 490}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = tasks().size();
        const RECT cell{c.empty.x - 20, c.empty.y - 20, c.empty.x + 60, c.empty.y + 40};
        EXPECT_FALSE(drawnInside(view, cell));
        click(view, c.empty);
        SetCursor(LoadCursor(0, IDC_ARROW));
        command(c.command);
        EXPECT_EQ(GetCursor(), pasteCursor) << "the copy waits for its place";
        ASSERT_EQ(tasks().size(), before);
        presenter_->clear();
        click(view, task);
        EXPECT_EQ(presenter_->boxes().size(), 1u) << "no room on the task";
        ASSERT_EQ(tasks().size(), before);
        presenter_->clear();
        click(view, c.empty);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        EXPECT_NE(GetCursor(), pasteCursor);
        const std::vector<Shape> after = tasks();
        ASSERT_EQ(after.size(), before + 1);
        const Shape pasted = after.back();
        // In the grid cell clicked, at the offset the task had in its own cell.
        EXPECT_EQ(pasted.at.left - grid * (c.empty.x / grid), original.left - grid * (original.left / grid));
        EXPECT_EQ(pasted.at.top - grid * (c.empty.y / grid), original.top - grid * (original.top / grid));
        EXPECT_EQ(pasted.at.right - pasted.at.left, original.right - original.left);
        EXPECT_TRUE(drawnInside(view, {pasted.at.left, pasted.at.top, pasted.at.right, pasted.at.bottom}));
        const int32_t key = static_cast<int32_t>(pasted.objectRef & 0xFFFF);
        if (!c.record) {
            EXPECT_EQ(key, 0) << "Paste puts the drawing only";
            continue;
        }
        ASSERT_NE(key, 0);
        EXPECT_NE(key, originalKey);
        std::vector<std::vector<uint8_t>> records;
        ASSERT_TRUE(FindRecordsLocked(15, 1, key, records));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].data() + 12), 10), "Pick Goods");
        EXPECT_EQ(records[0][350], 1);
        // The task's number "00" is taken: the copy gets the next one.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].data() + 248), 3), std::string("01\0", 3));
    }
    ReleaseClipboardProcess();
}

// ---- Activation and keys ----

int g_namesAsked = 0;

// Ctrl+S pressed while the diagram has the focus goes through the program's message loop to the
// frame's accelerators: the untitled process asks for its name and is saved under it.
TEST_F(ProcessWindowTest, CtrlS_PressedInTheDiagram_SavesTheProcessThroughTheMessageLoop) {
    HWND view = startWithANewOrganisation();
    ASSERT_TRUE(view);
    const int32_t id = CurrentProcessId();
    SetFocus(view);
    ASSERT_EQ(GetFocus(), view);
    g_namesAsked = 0;
    SetProcessNameEditor([](HWND, char* name, int32_t* result, int32_t) {
        ++g_namesAsked;
        std::strcpy(name, "Order Handling");
        *result = 0;
    });
    presenter_->clear();
    const std::pair<UINT, int> keys[] = {
        {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'S'}, {WM_KEYUP, 'S'}, {WM_KEYUP, VK_CONTROL}};
    for (auto [message, key] : keys) PostMessage(view, message, static_cast<WPARAM>(key), 1);
    PostQuitMessage(7);
    EXPECT_EQ(RunFrameMessageLoop(LoadAccelerators(instance(), kAcceleratorsName)), 7);
    SetProcessNameEditor(nullptr);
    EXPECT_EQ(g_namesAsked, 1);
    EXPECT_TRUE(presenter_->boxes().empty());
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadProcessRecord(id, record.data()), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 141), 14), "Order Handling");
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "the key's release was taken too";
}

TEST_F(ProcessWindowTest, Activation_MakesTheWindowsProcessCurrent) {
    HWND first = newProcessWindow("First");
    HWND second = newProcessWindow("Second");
    EXPECT_EQ(ProcessWindows().activeWindow, second);
    EXPECT_EQ(CurrentProcessId(), idOf(second));

    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, first, 0);
    EXPECT_EQ(ProcessWindows().activeWindow, first);
    EXPECT_EQ(ProcessWindows().activeId, idOf(first));
    EXPECT_EQ(CurrentProcessId(), idOf(first));

    const int32_t gone = idOf(first);
    SendMessage(first, WM_CLOSE, 0, 0);
    EXPECT_LT(FindProcessSlot(gone), 0);
    EXPECT_EQ(CurrentProcessId(), idOf(second)) << "the window left active gives the current process";
    EXPECT_EQ(ProcessWindows().activeWindow, second);
}

// The process menus follow the active process window, not the processes open: a window of the
// frame's own (a documentation sheet, a chart) made active greys Edit and the View items with the
// process still open; the process window active again gives them back.
TEST_F(ProcessWindowTest, Activation_TheProcessMenusFollowTheActiveProcessWindow) {
    InstallMenuStateUpdater();
    ASSERT_EQ(UpdateMenuState(menu_code::Startup), 0);
    UpdateMenuState(menu_code::OrganisationOpened);
    HWND window = newProcessWindow("Order handling");
    auto editGreyed = [] {
        return (GetMenuState(Frame().mainMenu, menu_popup::Edit, MF_BYPOSITION) & MF_GRAYED) != 0;
    };
    auto viewGreyed = [] {
        EXPECT_EQ(UpdateMenuState(menu_code::FirstPopup + menu_popup::View), 0);
        return (GetMenuState(TopLevelPopup(menu_popup::View), 1322, MF_BYCOMMAND) & MF_GRAYED) != 0;  // Gantt Chart
    };
    ASSERT_EQ(activeChild(), window);
    EXPECT_FALSE(editGreyed());
    EXPECT_FALSE(viewGreyed());
    HWND sheet = CreateGeneralPurposeChild(MdiClientWindow(), 1);
    ASSERT_TRUE(sheet);
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, sheet, 0);
    EXPECT_EQ(FindProcessSlot(idOf(window)) >= 0, true) << "the process stays open";
    EXPECT_TRUE(editGreyed());
    EXPECT_TRUE(viewGreyed());
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, window, 0);
    EXPECT_FALSE(editGreyed());
    EXPECT_FALSE(viewGreyed());
    DestroyWindow(sheet);
}

// A shown diagram is not a child of the frame's client but of the process window's own inner client;
// it is still the active view the printing and the File popup see.
TEST_F(ProcessWindowTest, ShownDiagram_InsideTheProcessWindowsOwnClient_IsTheActiveViewAndPrintWindow) {
    InstallMenuStateUpdater();
    ASSERT_EQ(UpdateMenuState(menu_code::Startup), 0);
    HWND other = newProcessWindow("Other");
    HWND window = newProcessWindow("Order handling");
    HWND diagramFrame = GetParent(GetProcessViewWindow(idOf(window)));
    ASSERT_EQ(activeChild(), window);
    ASSERT_NE(GetParent(diagramFrame), MdiClientWindow());
    ASSERT_TRUE(IsOpenView(diagramFrame));

    EXPECT_EQ(ActiveViewWindow(), diagramFrame);
    const ActivePrintWindow active = ReadActivePrintWindow();
    EXPECT_EQ(active.window, diagramFrame);
    EXPECT_EQ(active.kind, 1) << "a process flow diagram";
    EXPECT_EQ(ActivePageSetNumber(), 999);

    ASSERT_EQ(UpdateMenuState(menu_code::FirstPopup + 0), 0);
    HMENU file = TopLevelPopup(0);
    ASSERT_TRUE(file);
    for (UINT id : {106u, 107u}) {  // Print Preview, Print
        const UINT state = GetMenuState(file, id, MF_BYCOMMAND);
        ASSERT_NE(state, static_cast<UINT>(-1)) << id;
        EXPECT_FALSE(state & MF_GRAYED) << id;
    }

    // Activation moves to the other process window: its own diagram is the one seen.
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, other, 0);
    HWND otherDiagram = GetParent(GetProcessViewWindow(idOf(other)));
    EXPECT_EQ(ActiveViewWindow(), otherDiagram);
    EXPECT_EQ(ReadActivePrintWindow().window, otherDiagram);
}

// The model validation window checks the process of each process window that becomes active, and
// goes when the last process window closes.
TEST_F(ProcessWindowTest, ModelValidationWindow_FollowsTheActiveProcessAndGoesWithTheLast) {
    HWND first = newProcessWindow("First");
    ASSERT_EQ(addElement(1, "Orphan", 1), 0);  // a task without definition, standing alone
    {
        ElementArray array;
        ASSERT_TRUE(array.ok());
        SetElementInt(array.at(array.count() - 1), 27, 1);
    }
    OpenModelValidationWindow();
    HWND validation = ModelValidationWindow();
    ASSERT_TRUE(validation);
    auto findings = [validation] { return SendMessage(GetDlgItem(validation, 101), LB_GETCOUNT, 0, 0); };
    EXPECT_EQ(findings(), 2);

    HWND second = newProcessWindow("Second");
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, second, 0);
    EXPECT_EQ(ModelValidationWindow(), validation);
    EXPECT_EQ(findings(), 0);
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, first, 0);
    EXPECT_EQ(findings(), 2);

    SendMessage(first, WM_CLOSE, 0, 0);
    EXPECT_EQ(ModelValidationWindow(), validation);
    SendMessage(second, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(ModelValidationWindow(), 0u);
    EXPECT_FALSE(IsWindow(validation));
}

// The caption state each window was last told (WM_NCACTIVATE), as the frame draws it.
std::map<HWND, WPARAM> g_captions;
HHOOK g_captionHook = 0;
LRESULT RecordCaption(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_NCACTIVATE) g_captions[call->hwnd] = call->wParam;
    return CallNextHookEx(g_captionHook, code, wParam, lParam);
}

TEST_F(ProcessWindowTest, Activation_OnlyTheActiveProcessShowsItsDiagramCaptionActive) {
    g_captions.clear();
    g_captionHook = SetWindowsHookEx(WH_CALLWNDPROC, RecordCaption, 0, GetCurrentThreadId());
    HWND first = newProcessWindow("First");
    HWND firstDiagram = GetWindow(InnerMdiClientOf(first), GW_CHILD);
    HWND second = newProcessWindow("Second");
    HWND secondDiagram = GetWindow(InnerMdiClientOf(second), GW_CHILD);
    EXPECT_EQ(g_captions[firstDiagram], 0u) << "the first process went behind the new one";
    EXPECT_EQ(g_captions[secondDiagram], 1u);

    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, first, 0);
    EXPECT_EQ(g_captions[firstDiagram], 1u);
    EXPECT_EQ(g_captions[secondDiagram], 0u);
    SendMessage(frame_, WM_COMMAND, 801, 0);  // Tile All
    EXPECT_EQ(g_captions[firstDiagram], 1u);
    EXPECT_EQ(g_captions[secondDiagram], 0u);
    UnhookWindowsHookEx(g_captionHook);
}

TEST_F(ProcessWindowTest, Resize_TheDiagramFrameKeepsFillingTheProcessWindow) {
    HWND window = newProcessWindow("Order handling");
    HWND client = InnerMdiClientOf(window);
    HWND diagram = GetWindow(client, GW_CHILD);
    ASSERT_TRUE(diagram);
    auto fills = [&](HWND child) {
        RECT area{}, place{};
        GetClientRect(client, &area);
        GetWindowRect(child, &place);
        POINT corner{place.left, place.top};
        ScreenToClient(client, &corner);
        return corner.x == 0 && corner.y == 0 && place.right - place.left == area.right &&
               place.bottom - place.top == area.bottom;
    };
    ASSERT_TRUE(fills(diagram));
    for (SIZE size : {SIZE{420, 300}, SIZE{700, 520}, SIZE{260, 180}}) {
        MoveWindow(window, 10, 10, size.cx, size.cy, TRUE);
        EXPECT_TRUE(fills(diagram)) << size.cx << "x" << size.cy;
    }
    // A child the user moved keeps its place.
    MoveWindow(diagram, 20, 15, 100, 80, TRUE);
    MoveWindow(window, 10, 10, 500, 400, TRUE);
    RECT place{};
    GetWindowRect(diagram, &place);
    EXPECT_EQ(place.right - place.left, 100);
    EXPECT_EQ(place.bottom - place.top, 80);
}

TEST_F(ProcessWindowTest, CascadeAndTileAll_EveryProcessWindowInsideTheClientWithItsDiagramWhole) {
    HWND windows[] = {newProcessWindow("First"), newProcessWindow("Second"), newProcessWindow("Third")};
    RECT client{};
    GetClientRect(MdiClientWindow(), &client);
    for (WORD arrange : {802, 801}) {
        SendMessage(frame_, WM_COMMAND, arrange, 0);
        for (HWND window : windows) {
            RECT place{};
            GetWindowRect(window, &place);
            POINT a{place.left, place.top}, b{place.right, place.bottom};
            ScreenToClient(MdiClientWindow(), &a);
            ScreenToClient(MdiClientWindow(), &b);
            EXPECT_GE(a.x, 0) << arrange;
            EXPECT_GE(a.y, 0) << arrange;
            EXPECT_LE(b.x, client.right) << arrange;
            EXPECT_LE(b.y, client.bottom) << arrange;
            HWND inner = InnerMdiClientOf(window);
            RECT innerArea{}, diagram{};
            GetClientRect(inner, &innerArea);
            GetWindowRect(GetWindow(inner, GW_CHILD), &diagram);
            EXPECT_EQ(diagram.right - diagram.left, innerArea.right) << arrange;
            EXPECT_EQ(diagram.bottom - diagram.top, innerArea.bottom) << arrange;
            // The diagram view with its scroll bars fills the diagram frame.
            RECT frameArea{}, view{};
            GetClientRect(GetWindow(inner, GW_CHILD), &frameArea);
            GetWindowRect(GetProcessViewWindow(idOf(window)), &view);
            EXPECT_EQ(view.right - view.left, frameArea.right) << arrange;
            EXPECT_EQ(view.bottom - view.top, frameArea.bottom) << arrange;
        }
    }
}

TEST_F(ProcessWindowTest, Keys_CtrlF4Closes_CtrlF6MovesOn_F4AloneDoesNothing) {
    HWND first = newProcessWindow("First");
    HWND second = newProcessWindow("Second");
    HWND third = newProcessWindow("Third");
    ASSERT_EQ(activeChild(), third);

    SendMessage(third, WM_KEYDOWN, VK_F4, 0);
    EXPECT_TRUE(IsWindow(third));

    SendMessage(third, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessage(third, WM_KEYDOWN, VK_F6, 0);
    EXPECT_NE(activeChild(), third);
    EXPECT_TRUE(IsWindow(third));

    HWND active = activeChild();
    SendMessage(active, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessage(active, WM_KEYUP, VK_CONTROL, 0);
    SendMessage(active, WM_KEYDOWN, VK_F4, 0);
    EXPECT_TRUE(IsWindow(active)) << "releasing Ctrl ends the combination";

    SendMessage(active, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessage(active, WM_KEYDOWN, VK_F4, 0);
    EXPECT_FALSE(IsWindow(active));
    EXPECT_TRUE(IsWindow(first) || IsWindow(second));
}

}  // namespace

