// New, Open and Delete process from the File menu (commands 1100, 1101 and 1106), the removal of a
// process with everything the organisation keeps for it, and the organisation commands that go on
// with a new process or the open dialog.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/view_tables.h"
#include "app/documents/tests/file_bytes.h"
#include "app/frame/close_organisation.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/editing_mode.h"
#include "app/repository/process_commands.h"
#include "app/repository/process_list_dialogs.h"
#include "app/repository/process_removal.h"
#include "app/repository/process_windows.h"
#include "app/repository/startup_choice.h"
#include "app/store/record_walks.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/controls.h"
#include "platform/win32/app.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace pr = records::process_record;
namespace el = records::element_record;
namespace plc = process_list_control;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

constexpr WORD kNewProcess = 1100;
constexpr WORD kOpenProcess = 1101;
constexpr WORD kDeleteFiles = 1106;

std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The trimmed texts of list 4001.
std::vector<std::string> ListLines(HWND dialog) {
    std::vector<std::string> lines;
    const LRESULT count = SendDlgItemMessage(dialog, plc::List, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[300] = {};
        SendDlgItemMessage(dialog, plc::List, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        lines.push_back(Trimmed(text));
    }
    return lines;
}

void SelectLine(HWND dialog, const std::string& name, bool several) {
    const std::vector<std::string> lines = ListLines(dialog);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != name) continue;
        if (several)
            SendDlgItemMessage(dialog, plc::List, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
        else
            SendDlgItemMessage(dialog, plc::List, LB_SETCURSEL, i, 0);
        return;
    }
    ADD_FAILURE() << "no line " << name;
}

void Click(HWND dialog, int control) {
    CheckRadioButton(dialog, plc::FirstRadio, plc::LastRadio, control);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), 0);
}

class ProcessCommandTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        OrgValues().editingMode = editing_modes::Basic;
    }
    // The small organisation and a third saved process "Shipping"; all closed.
    void smallOrganisation() {
        small_ = createSmallOrganisation();
        shipping_ = savedProcess("Shipping");
        presenter_->clear();
    }
    int32_t savedProcess(const std::string& name, uint8_t kind = 3) {
        const int32_t id = newProcess(name, kind);
        EXPECT_GT(id, 0);
        EXPECT_EQ(SaveProcess(id, true), 0);
        EXPECT_EQ(CloseProcess(id), 0);
        return id;
    }
    int32_t idOf(const std::string& name) const {
        for (const SmallProcess& p : small_.processes)
            if (p.name == name) return p.id;
        return name == "Shipping" ? shipping_ : 0;
    }
    // The process is opened and shown in its window, as Open Process does.
    HWND showOpen(int32_t id) {
        EXPECT_EQ(OpenProcess(id, nullptr, true, false), 0);
        SetWindowProcessId(id);
        HWND window = CreateProcessWindow("");
        EXPECT_TRUE(window);
        EXPECT_EQ(CreateProcessView(), 1);
        return window;
    }
    static std::vector<std::string> processWindowTitles() {
        std::vector<std::string> titles;
        for (HWND c = GetWindow(MdiClientWindow(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char name[32] = {};
            GetClassName(c, name, sizeof name);
            if (std::string(name) == kProcessWindowClass) titles.push_back(WindowText(c));
        }
        return titles;
    }
    static bool Listed(int32_t id) {
        std::vector<uint8_t> record(pr::size.bytes);
        return ReadProcessRecord(id, record.data()) == 0;
    }
    std::string fileOf(int32_t id) const {
        std::string name;
        EXPECT_EQ(GetProcessFileName(name, id), 0);
        return name;
    }

    SmallOrganisation small_;
    int32_t shipping_ = 0;
};

// ---- New Process ----

TEST_F(ProcessCommandTest, NewProcess_FirstFreeUntitledNameAsAStandardProcess) {
    struct Case {
        const char* label;
        std::vector<std::string> saved;
        int news;
        std::vector<std::string> titles;
    } cases[] = {
        {"one", {}, 1, {"Standard Process : Untitled"}},
        {"two in a row", {}, 2, {"Standard Process : Untitled", "Standard Process : Untitled 1"}},
        {"beside a saved Untitled", {"Untitled"}, 1, {"Standard Process : Untitled 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        ASSERT_EQ(CreateOrganization(folder.path() + "/", "N.ORG"), 0);
        for (const std::string& name : c.saved) savedProcess(name);
        for (int i = 0; i < c.news; ++i) command(kNewProcess);
        EXPECT_THAT(processWindowTitles(), testing::UnorderedElementsAreArray(c.titles));
        EXPECT_TRUE(presenter_->boxes().empty());
        EXPECT_TRUE(presenter_->dialogsShown().empty()) << "no kind is asked in this mode";
        const int32_t id = CurrentProcessId();
        ASSERT_GT(id, 0);
        EXPECT_EQ(GetProcessSlotState(id), slot_state::New);
        std::vector<uint8_t> record(pr::size.bytes);
        ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
        EXPECT_EQ(records::RecordView(record.data(), pr::size).get(pr::process_kind), 3);
        ASSERT_EQ(CloseOrganisation(), 1);
    }
}

// Line of visibility and e-commerce ask for the kind first.
TEST_F(ProcessCommandTest, NewProcess_KindAskedInTheModesThatHaveOne) {
    struct Case {
        int32_t mode;
        int button;  // 0: Cancel
        std::vector<std::string> titles;
    } cases[] = {
        {editing_modes::LineOfVisibility, kNewStandardProcessButton, {"Standard Process : Untitled"}},
        {editing_modes::LineOfVisibility, kNewLineOfVisibilityButton, {"Line of Visibility  Process : Untitled"}},
        {editing_modes::LineOfVisibility, 0, {}},
        {editing_modes::ECommerce, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.button));
        TempFolder folder;
        ASSERT_EQ(CreateOrganization(folder.path() + "/", "K.ORG"), 0);
        OrgValues().editingMode = c.mode;
        presenter_->onDialog(kNewProcessKindTemplate, [&](HWND dialog) {
            if (c.button == 0) {
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            CheckRadioButton(dialog, kNewDesignFlowButton, kNewLineOfVisibilityButton, c.button);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        command(kNewProcess);
        EXPECT_EQ(processWindowTitles(), c.titles);
        EXPECT_EQ(ProcessSlots().openCount, static_cast<int32_t>(c.titles.size()));
        ASSERT_EQ(CloseOrganisation(), 1);
    }
}

TEST_F(ProcessCommandTest, ProcessCommands_WithoutAnOrganisation_DoNothing) {
    for (int32_t request : {process_request::New, process_request::Open, process_request::Delete})
        EXPECT_EQ(ProcessFileCommand(frame_, request, 0), 0) << request;
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}

// ---- Open Process ----

TEST_F(ProcessCommandTest, OpenProcess_ThreeChosenOneOpen_OpensTwoAndBringsTheOpenOneForward) {
    smallOrganisation();
    HWND open = showOpen(idOf("Invoice Run"));
    presenter_->onDialog(kOpenProcessTemplate, [](HWND dialog) {
        for (const char* name : {"Order Handling", "Invoice Run", "Shipping"}) SelectLine(dialog, name, true);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    FrameMessageRecorder recorder;
    command(kOpenProcess);
    EXPECT_THAT(processWindowTitles(),
                UnorderedElementsAre("Standard Process : Order Handling", "Standard Process : Invoice Run",
                                     "Standard Process : Shipping"));
    EXPECT_EQ(GetProcessWindow(idOf("Invoice Run")), open) << "no second window";
    EXPECT_THAT(recorder.parameters(WM_COMMAND), testing::Contains(MAKEWPARAM(10000 + idOf("Invoice Run"), 0)));
    EXPECT_TRUE(presenter_->boxes().empty());
}

std::string HandleCountsText(const LiveHandleCounts& c) {
    return "windows " + std::to_string(c.windows) + ", menus " + std::to_string(c.menus) + ", GDI objects " +
           std::to_string(c.gdiObjects) + ", DCs " + std::to_string(c.deviceContexts) + ", global blocks " +
           std::to_string(c.globalBlocks) + ", address tokens " + std::to_string(c.addressTokens) + ", icons " +
           std::to_string(c.icons) + ", image lists " + std::to_string(c.imageLists) + ", others " +
           std::to_string(c.others);
}

// The message loop runs until nothing is waiting, as it does between two commands of the user.
void RunMessageLoopUntilIdle() {
    MSG message;
    while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

// Opening and closing the same process again and again ends everything each round made: handles,
// windows and the widgets that showed them.
TEST_F(ProcessCommandTest, OpenAndCloseOneProcessManyTimes_EveryHandleIsEndedAgain) {
    smallOrganisation();
    const int32_t id = idOf("Order Handling");
    auto openAndClose = [&] {
        presenter_->onDialog(kOpenProcessTemplate, [](HWND dialog) {
            SelectLine(dialog, "Order Handling", true);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        command(kOpenProcess);
        HWND window = GetProcessWindow(id);
        ASSERT_TRUE(window);
        SendMessage(window, WM_CLOSE, 0, 0);
        ASSERT_FALSE(IsWindow(window));
        ASSERT_LT(FindProcessSlot(id), 0);
    };
    openAndClose();  // the first round may make what the program keeps for later ones
    RunMessageLoopUntilIdle();
    const LiveHandleCounts before = CountLiveHandles();
    const size_t widgetsBefore = PlatformWidgetCount();
    ASSERT_GT(widgetsBefore, 0u);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        openAndClose();
        if (HasFailure()) return;
    }
    RunMessageLoopUntilIdle();
    EXPECT_EQ(HandleCountsText(CountLiveHandles()), HandleCountsText(before));
    EXPECT_EQ(PlatformWidgetCount(), widgetsBefore);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ProcessCommandTest, OpenProcess_CancelledOrNothingChosen_OpensNothing) {
    smallOrganisation();
    struct Case {
        const char* label;
        bool pressOk;
        std::vector<std::string> boxes;
    } cases[] = {{"cancel", false, {}}, {"OK without a line", true, {catalogueText(30)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        bool stayed = false;
        presenter_->onDialog(kOpenProcessTemplate, [&](HWND dialog) {
            if (c.pressOk) SendMessage(dialog, WM_COMMAND, IDOK, 0);
            stayed = IsWindow(dialog);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        command(kOpenProcess);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(ProcessSlots().openCount, 0);
    }
}

TEST_F(ProcessCommandTest, OpenDialog_IdAbove16Bits_IsChosenWhole) {
    smallOrganisation();
    records::RecordBuffer wide(pr::size);
    wide.set(pr::id, 70007);
    wide.set(pr::process_kind, 3);
    wide.set(pr::name, "Wide");
    ASSERT_EQ(call(repo_op::Add, 45, pr::id_index, wide.data(), 1).status, 0);
    presenter_->onDialog(kOpenProcessTemplate, [](HWND dialog) {
        SelectLine(dialog, "Wide", true);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ProcessListDialog() = ProcessListDialogState{};
    ProcessListDialog().request = process_request::Open;
    std::vector<int32_t> ids;
    EXPECT_EQ(RunOpenProcessDialog(frame_, ids), IDOK);
    EXPECT_THAT(ids, ElementsAre(70007));
}

TEST_F(ProcessCommandTest, OpenDialog_ListsTheChosenKindUnderItsTexts) {
    smallOrganisation();
    savedProcess("Case One", 2);
    std::vector<std::string> standard, generated, captions;
    std::string title, label;
    presenter_->onDialog(kOpenProcessTemplate, [&](HWND dialog) {
        title = WindowText(dialog);
        label = WindowText(GetDlgItem(dialog, plc::ListLabel));
        for (int id : {plc::Process, plc::GeneratedCase}) captions.push_back(WindowText(GetDlgItem(dialog, id)));
        standard = ListLines(dialog);
        Click(dialog, plc::GeneratedCase);
        generated = ListLines(dialog);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(kOpenProcess);
    EXPECT_EQ(title, "Open Process");
    EXPECT_EQ(label, "Processes list");
    EXPECT_THAT(captions, ElementsAre("Process (P)", "Generated Case (GC)"));
    EXPECT_THAT(standard, UnorderedElementsAre("Order Handling", "Invoice Run", "Shipping"));
    EXPECT_THAT(generated, ElementsAre("Case One"));
}

// A line-of-visibility process, as an import makes one, can be listed and opened in every editing
// mode, not only in the one that creates such processes.
TEST_F(ProcessCommandTest, OpenDialog_LineOfVisibilityProcess_ListedAndOpenedInTheBasicMode) {
    smallOrganisation();
    const int32_t lanes = savedProcess("Lanes", 4);
    bool shown = false;
    std::vector<std::string> listed;
    presenter_->onDialog(kOpenProcessTemplate, [&](HWND dialog) {
        HWND radio = GetDlgItem(dialog, plc::LineOfVisibility);
        shown = radio && (GetWindowLongA(radio, GWL_STYLE) & WS_VISIBLE) != 0;
        Click(dialog, plc::LineOfVisibility);
        listed = ListLines(dialog);
        SelectLine(dialog, "Lanes", true);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(kOpenProcess);
    EXPECT_TRUE(shown);
    EXPECT_THAT(listed, ElementsAre("Lanes"));
    EXPECT_TRUE(GetProcessWindow(lanes));
}

// ---- Delete ----

class DeleteProcessTest : public ProcessCommandTest {
protected:
    void SetUp() override {
        ProcessCommandTest::SetUp();
        smallOrganisation();
    }
    // Runs the Delete dialog: selects the line (unless empty), presses Delete, records the list
    // afterwards and whether the dialog stayed, then closes it.
    void deleteLine(const std::string& name, int radio = plc::Process) {
        presenter_->onDialog(kDeleteFilesTemplate, [this, name, radio](HWND dialog) {
            if (radio != plc::Process) Click(dialog, radio);
            if (!name.empty()) SelectLine(dialog, name, false);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            linesAfter_ = ListLines(dialog);
            stayed_ = IsWindow(dialog);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        command(kDeleteFiles);
    }
    // `user` refers to `used` as a sub-process through an element.
    void useAsSubProcess(int32_t user, int32_t used) {
        ASSERT_EQ(OpenProcess(user, nullptr, true, false), 0);
        records::RecordBuffer element(el::size);
        element.set(el::key, 9);
        element.set(el::name, "Calls it");
        element.set(el::kind, 4);
        element.set(el::process, used);
        ASSERT_EQ(call(repo_op::Add, 15, el::key_index, element.data(), 1).status, 0);
        ASSERT_EQ(drawElementShape(9, 4), 0);
        ASSERT_EQ(SaveProcess(user, true), 0);
        ASSERT_EQ(CloseProcess(user), 0);
        presenter_->clear();
    }
    // Everything the organisation keeps for the process, as names of what exists.
    struct Kept {
        bool file, record, notes;
    };
    Kept kept(int32_t id, const std::string& file, int32_t notesKey) {
        std::vector<std::vector<uint8_t>> pieces;
        FindRecords(57, 0, &notesKey, pieces);
        return Kept{Exists(orgFile(file)), Listed(id), !pieces.empty()};
    }
    int32_t notesKeyOf(int32_t id) {
        std::vector<uint8_t> record(pr::size.bytes);
        EXPECT_EQ(ReadProcessRecord(id, record.data()), 0);
        return records::RecordView(record.data(), pr::size).get(pr::notes);
    }

    std::vector<std::string> linesAfter_;
    bool stayed_ = false;
};

TEST_F(DeleteProcessTest, Confirmed_RemovesFileRecordAndNotes_TheDialogStaysWithoutIt) {
    const int32_t id = idOf("Order Handling");
    const std::string file = fileOf(id);
    const int32_t notes = notesKeyOf(id);
    ASSERT_NE(notes, 0);
    presenter_->answer(IDOK);
    deleteLine("Order Handling");
    EXPECT_THAT(boxTexts(), ElementsAre(catalogueText(185, id)));
    const Kept k = kept(id, file, notes);
    EXPECT_FALSE(k.file);
    EXPECT_FALSE(k.record);
    EXPECT_FALSE(k.notes);
    EXPECT_TRUE(stayed_);
    EXPECT_THAT(linesAfter_, UnorderedElementsAre("Invoice Run", "Shipping"));
    EXPECT_TRUE(Exists(orgFile(fileOf(idOf("Invoice Run"))))) << "the others stay";
}

TEST_F(DeleteProcessTest, Refused_NothingChanges) {
    const int32_t id = idOf("Order Handling");
    const int32_t user = idOf("Shipping");
    struct Case {
        const char* label;
        bool usedElsewhere;
        bool open;
        int answer;
        std::string selected;
        std::vector<std::string> boxes;
    } cases[] = {
        {"question cancelled", false, false, IDCANCEL, "Order Handling", {catalogueText(185, id)}},
        {"open in a window", false, true, IDOK, "Order Handling", {catalogueText(185, id), catalogueText(493)}},
        {"nothing selected", false, false, IDOK, "", {catalogueText(30)}},
        {"used as a sub-process", true, false, IDOK, "Order Handling", {catalogueText(189, user)}},
    };
    const std::string file = fileOf(id);
    const int32_t notes = notesKeyOf(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.usedElsewhere) useAsSubProcess(user, id);
        HWND window = c.open ? showOpen(id) : 0;
        presenter_->clear();
        presenter_->answer(c.answer);
        deleteLine(c.selected);
        EXPECT_EQ(boxTexts(), c.boxes);
        const Kept k = kept(id, file, notes);
        EXPECT_TRUE(k.file && k.record && k.notes);
        EXPECT_TRUE(stayed_);
        if (window) SendMessage(window, WM_CLOSE, 0, 0);
    }
}

TEST_F(DeleteProcessTest, IdAbove16Bits_IsTheOneDeleted) {
    records::RecordBuffer wide(pr::size);
    wide.set(pr::id, 70007);
    wide.set(pr::process_kind, 3);
    wide.set(pr::name, "Wide");
    const std::string file = fileOf(idOf("Shipping")).substr(0, 2) + "70007.prc";
    wide.set(pr::file_name, file);
    std::ofstream(orgFile(file), std::ios::binary) << std::ifstream(orgFile(fileOf(idOf("Shipping"))), std::ios::binary).rdbuf();
    ASSERT_EQ(call(repo_op::Add, 45, pr::id_index, wide.data(), 1).status, 0);
    presenter_->answer(IDOK);
    deleteLine("Wide");
    EXPECT_THAT(boxTexts(), ElementsAre(catalogueText(185, 70007)));
    EXPECT_FALSE(Listed(70007));
    EXPECT_FALSE(Exists(orgFile(file)));
    EXPECT_THAT(linesAfter_, UnorderedElementsAre("Order Handling", "Invoice Run", "Shipping"));
}

TEST_F(DeleteProcessTest, Reports_DeletesOnlyTheReportFileOfTheProcess) {
    const int32_t id = idOf("Invoice Run");
    const std::string file = fileOf(id);
    const std::string report = "REP" + file.substr(3);
    std::ofstream(orgFile(report)) << "report";
    std::vector<std::string> listed;
    presenter_->onDialog(kDeleteFilesTemplate, [&](HWND dialog) {
        Click(dialog, plc::Reports);
        listed = ListLines(dialog);
        SelectLine(dialog, "Invoice Run", false);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        linesAfter_ = ListLines(dialog);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(kDeleteFiles);
    EXPECT_THAT(listed, ElementsAre("Invoice Run")) << "only processes with a report are listed";
    EXPECT_FALSE(Exists(orgFile(report)));
    EXPECT_TRUE(Exists(orgFile(file)));
    EXPECT_TRUE(Listed(id));
    EXPECT_TRUE(linesAfter_.empty());
    EXPECT_TRUE(presenter_->boxes().empty()) << "no question for derived files";
}

TEST_F(DeleteProcessTest, Dialog_TitledDeleteFiles_ItsButtonHiddenInAReadOnlyOrganisation) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        if (readOnly) {
            ASSERT_EQ(CloseOrganization(), 0);
            ASSERT_EQ(OpenOrganization(orgFolder(), small_.fileName, false), 0);
        }
        std::string title, button;
        bool shown = false;
        presenter_->onDialog(kDeleteFilesTemplate, [&](HWND dialog) {
            title = WindowText(dialog);
            button = WindowText(GetDlgItem(dialog, IDOK));
            shown = IsWindowVisible(GetDlgItem(dialog, IDOK));
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        command(kDeleteFiles);
        EXPECT_EQ(title, "Delete Files");
        EXPECT_EQ(button, "Delete");
        EXPECT_EQ(shown, !readOnly);
    }
}

// ---- Removing a process: every refusal before anything is deleted ----

TEST_F(DeleteProcessTest, Remove_RefusedCases_DeleteNothing) {
    const std::string kNotDeleted =
        "The process was not deleted; its file name is not a plain file name in the organization's folder:";
    const int32_t id = idOf("Order Handling");
    const std::string file = fileOf(id);
    const int32_t notes = notesKeyOf(id);
    std::filesystem::create_directories(orgFile("sub"));
    std::ofstream(orgFile("sub/victim.bpd")) << "not ours";
    auto setRecord = [&](const std::string& fileName, uint8_t kind) {
        std::vector<uint8_t> record(pr::size.bytes);
        ASSERT_EQ(ReadProcessRecord(id, record.data()), 0);
        records::RecordSpan r(record.data(), pr::size);
        r.set(pr::file_name, fileName);
        r.set(pr::process_kind, kind);
        ASSERT_EQ(UpdateProcessRecord(record.data()), 0);
    };
    struct Case {
        const char* label;
        std::string recordFile;
        uint8_t kind;
        bool generatedFrom;
        int32_t result;
        std::vector<std::string> boxes;
    } cases[] = {
        // A name that is not a plain file name of the folder is refused with its own answer and message.
        {"a file name with a folder", "sub\\victim.bpd", 3, false, 2,
         {kNotDeleted + "\nthe process \"Order Handling\": \"sub\\victim.bpd\""}},
        {"a file name going up", "..\\" + file, 3, false, 2,
         {kNotDeleted + "\nthe process \"Order Handling\": \"..\\" + file + "\""}},
        {"another process was generated from it", file, 0, true, 1, {catalogueText(494)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        setRecord(c.recordFile, c.kind);
        if (c.generatedFrom) {
            std::vector<uint8_t> other(pr::size.bytes);
            ASSERT_EQ(ReadProcessRecord(idOf("Shipping"), other.data()), 0);
            records::RecordSpan(other.data(), pr::size).set(pr::generated_from, id);
            ASSERT_EQ(UpdateProcessRecord(other.data()), 0);
        }
        EXPECT_EQ(RemoveProcessFromOrganization(id), c.result);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_TRUE(Listed(id));
        EXPECT_TRUE(Exists(orgFile(file)));
        EXPECT_TRUE(Exists(orgFile("sub/victim.bpd")));
        std::vector<std::vector<uint8_t>> pieces;
        FindRecords(57, 0, &notes, pieces);
        EXPECT_FALSE(pieces.empty()) << "the notes stay";
    }
}

TEST_F(DeleteProcessTest, Remove_OpenProcess_Refused) {
    const int32_t id = idOf("Invoice Run");
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    EXPECT_EQ(RemoveProcessFromOrganization(id), 1);
    EXPECT_TRUE(Listed(id));
}

// ---- The process a diagram element refers to ----

TEST_F(ProcessCommandTest, OpenSubProcessOfElement_OpensOrBringsForwardTheReferredProcess) {
    namespace de = records::diagram_element_array;
    smallOrganisation();
    const int32_t sub = idOf("Shipping");
    struct Case {
        const char* label;
        uint8_t kind;
        bool subOpen;
        bool opened;     // a window is made for the referred process
        bool forwarded;  // its window-list command is sent
    } cases[] = {
        {"a sub-process element", 4, false, true, false},
        {"a process element", 1, false, true, false},
        {"the referred process is open", 4, true, false, true},
        {"a task element refers to no process", 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int32_t caller = newProcess("Caller");
        ASSERT_GT(caller, 0);
        records::RecordBuffer element(el::size);
        element.set(el::key, 7);
        element.set(el::kind, c.kind);
        element.set(el::process, sub);
        ASSERT_EQ(call(repo_op::Add, 15, el::key_index, element.data(), 1).status, 0);
        records::RecordBuffer shape(de::size);
        shape.set(de::element_kind, c.kind);
        shape.set(de::object_id, static_cast<int16_t>(7));
        ASSERT_EQ(call(repo_op::Add, 14, 0, shape.data(), 1).status, 0);
        HWND subWindow = c.subOpen ? showOpen(sub) : 0;
        ASSERT_EQ(SelectCurrentProcess(caller), 0);
        CaptureCurrentDiagram();
        SetSelectedElementIndex(35);
        SetCurrentElementObjectId(7);

        FrameMessageRecorder recorder;
        OpenSubProcessOfElement();
        const bool forwarded =
            testing::Value(recorder.parameters(WM_COMMAND), testing::Contains(MAKEWPARAM(10000 + sub, 0)));
        EXPECT_EQ(forwarded, c.forwarded);
        HWND window = GetProcessWindow(sub);
        EXPECT_EQ(window != 0 && window != subWindow, c.opened);
        if (window) SendMessage(window, WM_CLOSE, 0, 0);
        SetSelectedElementIndex(-1);
        ASSERT_EQ(CloseProcess(caller), 0);
    }
}

// A sub-process opened from its element and closed untouched asks nothing about saving.
TEST_F(ProcessCommandTest, SubProcessOpenedFromItsElement_IsNotChanged) {
    namespace de = records::diagram_element_array;
    smallOrganisation();
    const int32_t sub = idOf("Shipping");
    const int32_t caller = newProcess("Caller");
    ASSERT_GT(caller, 0);
    records::RecordBuffer element(el::size);
    element.set(el::key, 7);
    element.set(el::kind, uint8_t{4});
    element.set(el::process, sub);
    ASSERT_EQ(call(repo_op::Add, 15, el::key_index, element.data(), 1).status, 0);
    records::RecordBuffer shape(de::size);
    shape.set(de::element_kind, uint8_t{4});
    shape.set(de::object_id, static_cast<int16_t>(7));
    ASSERT_EQ(call(repo_op::Add, 14, 0, shape.data(), 1).status, 0);
    ASSERT_EQ(SelectCurrentProcess(caller), 0);
    CaptureCurrentDiagram();
    SetSelectedElementIndex(35);
    SetCurrentElementObjectId(7);
    OpenSubProcessOfElement();
    HWND window = GetProcessWindow(sub);
    ASSERT_NE(window, HWND{0});
    RunMessageLoopUntilIdle();
    EXPECT_EQ(GetWindowLongA(GetProcessViewWindow(sub), kViewChangedLong), 0);
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(GetProcessWindow(sub), HWND{0}) << "closed without a question";
    SetSelectedElementIndex(-1);
    ASSERT_EQ(CloseProcess(caller), 0);
}

// ---- The organisation commands go on with the process commands ----

TEST_F(ProcessCommandTest, NewOrganisation_GoesOnWithANewProcess) {
    presenter_->answerFile(pathIn("Sales.org"));
    command(101);
    ASSERT_TRUE(Organisation().open);
    EXPECT_THAT(processWindowTitles(), ElementsAre("Standard Process : Untitled"));
}

TEST_F(ProcessCommandTest, OpenOrganisation_GoesOnWithTheOpenProcessDialog) {
    smallOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    presenter_->onDialog(kOpenProcessTemplate, [](HWND dialog) {
        SelectLine(dialog, "Shipping", true);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    presenter_->answerFile(orgFile(small_.fileName));
    command(102);
    ASSERT_TRUE(Organisation().open);
    EXPECT_THAT(presenter_->dialogsShown(), testing::Contains(std::string(kOpenProcessTemplate)));
    EXPECT_THAT(processWindowTitles(), ElementsAre("Standard Process : Shipping"));
}

// A process saved in one session and opened after its organisation was closed and opened again:
// the group fonts its texts are drawn with are fonts of this session, not the numbers it was saved
// with (those name nothing, and the texts came out in the device's own font). With the view tables
// loaded, as at the program's start, the option set the process names went with the closed
// organisation unless it was written back; without them no set is read at all.
TEST_F(ProcessCommandTest, AProcessOfAReopenedOrganisation_DrawsItsTextsInFontsOfThisSession) {
    for (bool viewTables : {false, true}) {
        SCOPED_TRACE(viewTables ? "view tables loaded" : "no view tables");
        if (viewTables) {
            const std::string views = pathIn("views.dat");
            std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views, std::filesystem::copy_options::overwrite_existing);
            SetViewFilePath(views);
            ASSERT_EQ(LoadViewTables(), 0);
            ASSERT_EQ(CloseOrganization(), 0);
        }
        smallOrganisation();
        ASSERT_EQ(CloseOrganization(), 0);
        presenter_->onDialog(kOpenProcessTemplate, [](HWND dialog) {
            SelectLine(dialog, "Shipping", true);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        presenter_->answerFile(orgFile(small_.fileName));
        command(102);
        ASSERT_TRUE(GetProcessWindow(shipping_));
        ASSERT_EQ(CurrentProcessId(), shipping_);
        const RepoTableEntry* diagram = FindRepoTable(kDiagramTable);
        ASSERT_TRUE(diagram && diagram->records);
        const auto* header = static_cast<const uint8_t*>(GlobalLock(diagram->records));
        ASSERT_TRUE(header);
        // Task (group 1) upper and lower, annotation (group 12) upper.
        for (size_t slot : {159 + 106 * 1 + 23, 159 + 106 * 1 + 27, 159 + 106 * 12 + 23}) {
            SCOPED_TRACE(slot);
            LOGFONTA font{};
            EXPECT_EQ(GetObjectA(static_cast<HFONT>(bytes::load_u32(header, slot)), sizeof font, &font), static_cast<int>(sizeof font));
        }
        GlobalUnlock(diagram->records);
        SendMessage(GetProcessWindow(shipping_), WM_CLOSE, 0, 0);
        ASSERT_EQ(CloseOrganization(), 0);
    }
    CloseViewTables();
    SetViewFilePath("");
}

}  // namespace
