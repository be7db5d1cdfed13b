// The integration-server dialogs driven as a user would, against the stand-in tools program and a
// fixture organisation in the fake host: saving and opening the organisation as a business model,
// the process designer's launch, and the export of structures as business objects.
#include "libs/integration/bo_export.h"
#include "libs/integration/integration.h"
#include "libs/integration/jy_tools_exchange.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/org_dialogs.h"

#include "fake_repository_host.h"
#include "standin_fixture.h"
#include "structure_fixture.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frees a component list through DeleteComponentList, so a list filled by GetProjects is released
// at scope end even when an ASSERT returns early. unique_ptr does not call the deleter for a null
// pointer.
struct DialogListDeleter {
    void operator()(CJyComponentList* list) const { DeleteComponentList(list); }
};
using DialogOwnedList = std::unique_ptr<CJyComponentList, DialogListDeleter>;

// Wraps component elements in a single project named Sales, which is why the tests choose index 0
// in the project box. The argument is pasted in unescaped and must already be well-formed XML.
std::string ProjectsXml(const std::string& components) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Projects><Project Name=\"Sales\"><Components>" + components +
           "</Components><Path>Sales</Path></Project></Projects>";
}

// Helpers that act on an open dialog by sending it the messages a user's action would cause. A
// test registers a handler with onDialog, then calls a library entry; the handler works the
// controls while that call is in progress, and the test checks the message boxes and the stored
// projects afterwards.
class ObjaraDialogsTest : public StandInDialogTest {
protected:
    // Copies the box texts in the order they were shown, so a test can compare the whole sequence
    // and thereby also prove that no further box appeared.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    // CB_SETCURSEL does not raise CBN_SELCHANGE by itself, so the notification is sent by hand.
    // Without it the dialog would not learn of the choice and its buttons would keep their earlier
    // state.
    static void ChooseProject(HWND dialog, int control, int index) {
        SendDlgItemMessageA(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), 0);
    }
    static bool Enabled(HWND dialog, int control) { return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE; }
    // Reads at most 255 characters; GetDlgItemTextA cuts a longer text to fit the buffer and still
    // terminates it.
    static std::string Text(HWND dialog, int control) {
        char text[256] = "";
        GetDlgItemTextA(dialog, control, text, sizeof text);
        return text;
    }
    // Only the bits named in stateMask are changed, so the row gains selection and focus while its
    // other state bits stay as they were.
    static void SelectRow(HWND dialog, int control, int row) {
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendDlgItemMessageA(dialog, control, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }
    // A click (or double click) on a row of a list view at the left edge of a column.
    static void ClickRow(HWND dialog, int control, int row, int column, UINT code = NM_CLICK) {
        HWND list = GetDlgItem(dialog, control);
        int x = 2;
        // Adds up the widths of the columns before the wanted one and lands two pixels inside it:
        // with widths 100 and 80, column 2 gives x = 182, and column 0 gives 2.
        for (int i = 0; i < column; ++i) x += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = static_cast<UINT_PTR>(control);
        click.hdr.code = code;
        // The row travels in iItem, so the fixed y of 2 in ptAction need not lie within that row.
        click.iItem = row;
        click.ptAction = {x, 2};
        // The notification goes straight to the dialog and the list view itself gets no mouse
        // message. A test that depends on the list's selection therefore calls SelectRow before
        // this.
        SendMessageA(dialog, WM_NOTIFY, static_cast<WPARAM>(control), reinterpret_cast<LPARAM>(&click));
    }
    // Delivers the list view's key notification without a real key press, so the list does not
    // need the keyboard focus.
    static void PressKey(HWND dialog, int control, WORD key) {
        NMLVKEYDOWN press{};
        press.hdr.hwndFrom = GetDlgItem(dialog, control);
        press.hdr.idFrom = static_cast<UINT_PTR>(control);
        press.hdr.code = LVN_KEYDOWN;
        press.wVKey = key;
        SendMessageA(dialog, WM_NOTIFY, static_cast<WPARAM>(control), reinterpret_cast<LPARAM>(&press));
    }
    // Reads the projects back through a fresh exchange, so the checks see what the tools program
    // stored and not what a dialog held in memory. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value. Projects and components taken from the result belong to it
    // and must not outlive it.
    DialogOwnedList projects() {
        CJyToolsExchange exchange;
        CJyComponentList* list = nullptr;
        EXPECT_EQ(exchange.GetProjects(&list), 0);
        return DialogOwnedList(list);
    }

};

TEST_F(ObjaraDialogsTest, SaveOrganisation_BecomesABusinessModelNamedAfterTheFileInItsFolder) {
    Repository().orgPath = "/orgs/Sales.org";
    // Starts as true so that the later EXPECT_FALSE also fails if the handler never ran.
    bool okBeforeChoice = true;
    std::string shown;
    presenter_->onDialog("#1003", [&](HWND dialog) {
        okBeforeChoice = Enabled(dialog, IDOK);
        shown = Text(dialog, 1031);
        ChooseProject(dialog, 1000, 0);
        EXPECT_TRUE(Enabled(dialog, IDOK));
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallExportOrgs(0, owner_, host_), 0);
    EXPECT_FALSE(okBeforeChoice);
    EXPECT_EQ(shown, "Sales");
    // The streamed text is evaluated only when the expectation fails, that is when there is at
    // least one box, so index 0 is valid there.
    EXPECT_TRUE(presenter_->boxes().empty()) << boxTexts()[0];
    DialogOwnedList list = projects();
    CJyComponentList& models = list->At<CJyProject>(0)->GetBusinessModelList();
    ASSERT_EQ(models.GetCount(), 1);
    EXPECT_EQ(models.GetAt(0)->Name, "Sales");
    // The organisation path is split into a name without its extension and a folder that keeps its
    // final separator: "/orgs/Sales.org" becomes "Sales" and "/orgs/". Opening the model later
    // joins the two again, so the separator matters.
    EXPECT_EQ(models.GetAt(0)->Path, "/orgs/");

    std::string name, folder;
    // A backslash counts as a separator as well, and it too stays at the end of the folder.
    SplitOrganisationPath("C:\\Orgs\\Sales.org", &name, &folder);
    EXPECT_EQ(name, "Sales");
    EXPECT_EQ(folder, "C:\\Orgs\\");
}

TEST_F(ObjaraDialogsTest, SaveOrganisation_AFailedSaveTellsError4AndTheServersReason_AndStillCloses) {
    Repository().orgPath = "/orgs/Sales.org";
    presenter_->onDialog("#1003", [&](HWND dialog) {
        ChooseProject(dialog, 1000, 0);
        // The error mode is switched on only after the dialog has opened and the project is
        // chosen, so that the failure falls on the save and not on reading the projects.
        behave("errors");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    // The entry returns 0 after a failed save just as after a good one; only the boxes tell the
    // two apart.
    EXPECT_EQ(CallExportOrgs(0, owner_, host_), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Failed to connect to System Manager", "The server is not running.\n"}));
    EXPECT_EQ(presenter_->boxes()[1].caption, "Norvik Velmora Kestrelle");
}

// Row 0 is a model with a folder and row 1 one without. The handler tries the row without a path
// by click and by double click before it opens the other with Enter, so each refusal is checked
// while the dialog is still up.
TEST_F(ObjaraDialogsTest, OpenOrganisation_AModelWithoutPathCannotBeOpened_EnterOpensOneWithAPath) {
    putProjects(ProjectsXml("<Component Type=\"BusinessModel\" Name=\"Sales\"><Path>/orgs/</Path></Component>"
                            "<Component Type=\"BusinessModel\" Name=\"Loose\"/>"));
    presenter_->onDialog("#1006", [&](HWND dialog) {
        ChooseProject(dialog, 1000, 0);
        // An ASSERT inside the handler leaves only the lambda; the test body after CallImportOrgs
        // still runs.
        ASSERT_EQ(SendDlgItemMessageA(dialog, 1033, LVM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_FALSE(Enabled(dialog, IDOK));
        SelectRow(dialog, 1033, 1);
        ClickRow(dialog, 1033, 1, 0);
        EXPECT_FALSE(Enabled(dialog, IDOK));
        // A double click is a second way to open a model, so it has to respect the missing path as
        // the disabled OK button does: the dialog stays and nothing is reopened.
        ClickRow(dialog, 1033, 1, 0, NM_DBLCLK);
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(Repository().reopened.empty());
        SelectRow(dialog, 1033, 0);
        ClickRow(dialog, 1033, 0, 0);
        EXPECT_TRUE(Enabled(dialog, IDOK));
        PressKey(dialog, 1033, VK_RETURN);
    });
    EXPECT_EQ(CallImportOrgs(0, owner_, host_), 0);
    // The path is put together from the model's folder, its name and the extension: "/orgs/" +
    // "Sales" + ".org".
    EXPECT_EQ(Repository().reopened, (std::vector<std::string>{"/orgs/Sales.org"}));
}

TEST_F(ObjaraDialogsTest, UnreachableServer_EndsEachDialogWithError4) {
    // Removes the variable that SetUp pointed at the tools folder, and the fallback folder with
    // it, so that no tools program can be found.
    ClearToolsVariables();
    for (auto entry : {CallExportOrgs, CallImportOrgs, CallExportBOs}) {
        // Boxes from the previous entry are dropped first, so that each entry has to show exactly
        // one box of its own.
        presenter_->clear();
        EXPECT_EQ(entry(0, owner_, host_), 0);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Failed to connect to System Manager"});
        EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    }
}

// Application 5 is a server application with collaboration C and verb V, application 6 is none.
void PutApplications(const std::string& note) {
    auto& tables = Repository().tables;
    for (int32_t key : {5, 6}) {
        std::vector<uint8_t> application = MakeRecord(218);
        PutInt(application, 0, key);
        PutText(application, 4, "App" + std::to_string(key));
        // Both applications get the same byte here. What separates them is the attachment below,
        // which is made for application 5 alone.
        application[40] = 3;
        tables[3].push_back(application);
    }
    std::vector<uint8_t> attachment = MakeRecord(369);
    PutInt(attachment, 0, 1);
    PutText(attachment, 4, "a.exe");
    attachment[260] = 5;
    // Offset 344 holds the key of the long text with the note, and offset 356 below the key of the
    // application it belongs to. The 600 must match the longTexts index, or the note would not be
    // found.
    PutInt(attachment, 344, 600);
    PutInt(attachment, 356, 5);
    tables[44].push_back(attachment);
    Repository().longTexts[600] = note;
}

TEST_F(ObjaraDialogsTest, ProcessDesigner_ModeKeyAndVerbChecks) {
    PutApplications("verb=;collab=C");
    // The same call at value 6 further down complains of the empty verb, so the silence and the 0
    // here come from this host value and not from the application.
    Repository().hostValues[4] = 2;
    EXPECT_EQ(DisplayJyProcessDesigner(5, 1, host_), 0);
    EXPECT_TRUE(presenter_->boxes().empty());

    Repository().hostValues[4] = 6;
    // Key 0 with second argument 1 is the one case here that returns -1. With second argument 0
    // the same key gives 0 and another text, as the last call shows.
    EXPECT_EQ(DisplayJyProcessDesigner(0, 1, host_), -1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No System Manager Application is defined for this task !"});
    presenter_->clear();
    EXPECT_EQ(DisplayJyProcessDesigner(6, 1, host_), 0);  // not a server application
    EXPECT_EQ(DisplayJyProcessDesigner(5, 1, host_), 0);  // no verb
    // Application 6 has no note at all and the note of application 5 has an empty verb; both end
    // in the same message, one box for each call.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Verb Name is empty !", "Verb Name is empty !"}));
    presenter_->clear();
    EXPECT_EQ(DisplayJyProcessDesigner(0, 0, host_), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Activity not defined"});
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}

TEST_F(ObjaraDialogsTest, ProcessDesigner_MakesTheCollaborationOnceThenOpensTheProjectsOwn) {
    PutApplications("verb=V;collab=C");
    Repository().hostValues[4] = 6;
    // Counts the dialogs shown, so that one handler can serve both launches and expect the name
    // from the note in force at each.
    int runs = 0;
    presenter_->onDialog("#1004", [&](HWND dialog) {
        ++runs;
        EXPECT_EQ(Text(dialog, 1035), runs == 1 ? "C" : "c");
        EXPECT_FALSE(Enabled(dialog, IDOK));
        ChooseProject(dialog, 1000, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(DisplayJyProcessDesigner(5, 1, host_), 1);
    EXPECT_TRUE(presenter_->boxes().empty()) << boxTexts()[0];
    DialogOwnedList list = projects();
    CJyComponentList& collaborations = list->At<CJyProject>(0)->GetCollaborationList();
    ASSERT_EQ(collaborations.GetCount(), 1);
    auto* made = collaborations.At<CJyCollaboration>(0);
    EXPECT_EQ(made->Name, "C");
    ASSERT_EQ(made->Ports.GetCount(), 2);
    EXPECT_EQ(made->Ports.At<CJyPort>(0)->Name, "in");
    // The operation of the port is the verb from the application's note, "verb=V".
    EXPECT_EQ(made->Ports.At<CJyPort>(0)->Operation, "V");
    EXPECT_EQ(made->Ports.At<CJyPort>(1)->Direction, "out");
    ASSERT_TRUE(std::filesystem::exists(home_.path() + "/procyra/tavicord/edited.xml"));

    // The second time the project's own "C" is opened; saving it again would be refused by the server.
    Repository().longTexts[600] = "verb=V;collab=c";
    // The note now says "c" while the project holds "C", so this run also shows that the two are
    // matched without regard to case. Only the long text was replaced; the application and
    // attachment records are those of the first run.
    EXPECT_EQ(DisplayJyProcessDesigner(5, 1, host_), 1);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(presenter_->boxes().empty()) << boxTexts()[0];
}

TEST_F(ObjaraDialogsTest, ExportBos_OneComponentPerStructure_SharedStructureOnce) {
    PutStructureFixture();
    int32_t exported = -1;
    presenter_->onDialog("#1000", [&](HWND dialog) {
        EXPECT_FALSE(Enabled(dialog, 1001));
        ChooseProject(dialog, 1000, 0);
        // Rows after the sort: EmptyBO, InvoiceBO, OrderBO (nested rows folded).
        ClickRow(dialog, 19011, 1, 0);
        // Invoice and Order both contain Line, so two chosen rows yield three structures: Line,
        // Invoice and Order. Line is exported once although it is reached twice.
        ClickRow(dialog, 19011, 2, 0);
        EXPECT_TRUE(Enabled(dialog, 1001));
        SendMessageA(dialog, WM_COMMAND, 1001, 0);
        // Counted while the dialog is still open, which shows that the result is told on the
        // export itself and not on closing.
        exported = static_cast<int32_t>(presenter_->boxes().size());
        EXPECT_FALSE(Enabled(dialog, 1001));  // the project box is refilled without a choice
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallExportBOs(0, owner_, host_), 0);
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"3 Business Objects Exported"});
    DialogOwnedList list = projects();
    CJyComponentList& objects = list->At<CJyProject>(0)->GetBusinessObjectList();
    ASSERT_EQ(objects.GetCount(), 3);
    // The nested structure comes first in the project, ahead of those that use it.
    EXPECT_EQ(objects.GetAt(0)->Name, "LineBO");
    EXPECT_EQ(objects.GetAt(0)->Path, xsd_ + "/LineBO.xsd");
    EXPECT_TRUE(std::filesystem::exists(xsd_ + "/LineBO.xsd"));
    EXPECT_TRUE(std::filesystem::exists(xsd_ + "/InvoiceBO.xsd"));
    EXPECT_TRUE(std::filesystem::exists(xsd_ + "/OrderBO.xsd"));
}

TEST_F(ObjaraDialogsTest, ExportBos_CountsOnlyTheBusinessObjectsTheServerAccepted) {
    PutStructureFixture();
    presenter_->onDialog("#1000", [&](HWND dialog) {
        ChooseProject(dialog, 1000, 0);
        ClickRow(dialog, 19011, 1, 0);
        // Set after the rows are chosen, so that the dialog fills normally and the export is the
        // first request to fail.
        behave("errors");
        SendMessageA(dialog, WM_COMMAND, 1001, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    CallExportBOs(0, owner_, host_);
    // The failed save, the server's reason; no count, and the refresh that follows cannot connect.
    ASSERT_GE(presenter_->boxes().size(), 2u);
    EXPECT_EQ(boxTexts()[0], "Failed to connect to System Manager");
    EXPECT_EQ(boxTexts()[1], "The server is not running.\n");
    for (const std::string& text : boxTexts()) EXPECT_EQ(text.find("Exported"), std::string::npos);
}

// The library's nine entries are plain functions that callers find by their own names.
TEST(ObjaraExportsTest, EveryEntryIsFoundByItsName) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the test looks
    // at the copy the test program runs with and does not load another from disk.
    void* library = dlopen("libobjara.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    for (const char* name : {"CallImportBOs", "CallExportBOs", "CallExportStructuresXSD", "CallExportOrgs", "CallImportOrgs",
                             "CallJyApplicationsDlg", "CallExportProcessDlg", "DisplayJyProcessDesigner", "ExportStructToJy"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

TEST_F(ObjaraDialogsTest, ExportStructToJy_WithoutProjectContactsNothing) {
    PutStructureFixture();
    ClearToolsVariables();  // any contact would show error 4
    ExportStructToJy(fixture::kOrder, 2, nullptr, host_);
    EXPECT_TRUE(presenter_->boxes().empty());
    // A null project stops the export before any schema is written: not even the schema folder
    // comes into being.
    EXPECT_FALSE(std::filesystem::exists(xsd_));
}

// After its save the export asks the tools for the projects once more, so the trace of the last
// run is the whole project store (Order, saved before, beside Line) rather than the save's request
// of Line alone.
TEST_F(ObjaraDialogsTest, ExportStructToJy_AsksForTheProjectsAgainAfterTheSave) {
    PutStructureFixture();
    CJyToolsExchange exchange;
    CJyComponentList* projects = nullptr;
    ASSERT_EQ(exchange.GetProjects(&projects), 0);
    ExportStructToJy(fixture::kOrder, 2, projects->At<CJyProject>(0), host_);
    // Drops the trace of the first export, so that what is read below was written by the second
    // one.
    std::filesystem::remove(work_.file("log.xml"));
    ExportStructToJy(fixture::kLine, 2, projects->At<CJyProject>(0), host_);
    // The project handed to both exports lives inside this list, so the list may be freed only
    // after the second call.
    DeleteComponentList(projects);
    EXPECT_TRUE(presenter_->boxes().empty());
    const std::string trace = work_.read("log.xml");
    EXPECT_NE(trace.find("LineBO"), std::string::npos) << trace;
    EXPECT_NE(trace.find("OrderBO"), std::string::npos) << trace;
}

}  // namespace

namespace {

TEST_F(ObjaraDialogsTest, StructureSchemaExport_WritesOneMessageSchemaPerChosenStructure) {
    PutStructureFixture();
    const std::string out = work_.path() + "/messages";
    std::filesystem::create_directories(out);
    int round = 0;
    presenter_->onDialog("#1007", [&](HWND dialog) {
        EXPECT_FALSE(Enabled(dialog, 1001));
        // Rows by message name: Empty, Invoice, Order (nested rows folded).
        ClickRow(dialog, 19011, 0, 0);
        EXPECT_FALSE(Enabled(dialog, 1001));  // a structure without members is never chosen
        // Order contains Line, so this single choice exports two schemas. Invoice also uses Line
        // but is not chosen, and so gets no file.
        ClickRow(dialog, 19011, 2, 0);
        ASSERT_TRUE(Enabled(dialog, 1001));
        // A cancelled folder choice must end the export without a message and leave the dialog and
        // its chosen rows as they were, since the loop below exports the same choice.
        presenter_->cancelFolder();
        SendMessageA(dialog, WM_COMMAND, 1001, 0);
        EXPECT_TRUE(presenter_->boxes().empty());
        // The second round writes into a folder that already holds the schemas; it must replace
        // them and report the same count.
        for (round = 1; round <= 2; ++round) {
            presenter_->answerFolder(out);
            SendMessageA(dialog, WM_COMMAND, 1001, 0);
        }
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallExportStructuresXSD(0, owner_, host_), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"2 Structures Exported", "2 Structures Exported"}));
    EXPECT_TRUE(std::filesystem::exists(out + "/Order.xsd"));
    EXPECT_TRUE(std::filesystem::exists(out + "/Line.xsd"));
    EXPECT_FALSE(std::filesystem::exists(out + "/Invoice.xsd"));
}

}  // namespace
