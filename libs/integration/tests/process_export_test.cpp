// The process export: the collaborations of a process's server tasks (two tasks of one collaboration
// give in1, out1, in2, out2), the project's own collaboration sent in place of the built one, the
// binding outcome told at the end, and a sub-process opened for the walk and closed again.
#include "libs/integration/integration.h"
#include "libs/integration/jy_tools_exchange.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/process_export.h"

#include "fake_repository_host.h"
#include "standin_fixture.h"
#include "structure_fixture.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace fixture;

// Builds one process element as raw bytes. In these tests kind 1 is a server task, which uses the
// application and connector, and kind 4 stands for another process, whose key goes to offset 273.
// The structures at 379 (input) and 404 (output) default to Order and Line; a test that needs
// others overwrites those offsets.
std::vector<uint8_t> Element(int32_t key, uint8_t kind, int32_t application, int32_t connector, int32_t process = 0) {
    std::vector<uint8_t> element = MakeRecord(667);
    PutInt(element, 4, key);
    element[350] = kind;
    element[650] = kind == 1 ? 1 : 0;
    PutInt(element, 412, application);
    PutInt(element, 379, kOrder);
    PutInt(element, 404, kLine);
    PutInt(element, 444, connector);
    PutInt(element, 273, process);
    return element;
}

// The key is what an element refers to at its offset 444; here port and owner are stored as text
// in the connector's record.
void PutConnector(int32_t key, const std::string& port, const std::string& owner) {
    std::vector<uint8_t> connector = MakeRecord(280);
    PutInt(connector, 0, key);
    PutText(connector, 150, port);
    PutText(connector, 200, owner);
    Repository().tables[91].push_back(connector);
}

// Adds an application together with the attachment that leads to its note. The application's key
// is written to offset 356 of the attachment and the note's key to 344. Each application needs a
// note key of its own, because a second text under the same key would replace the first.
void PutServerApplication(int32_t key, int32_t note, const std::string& text) {
    std::vector<uint8_t> application = MakeRecord(218);
    PutInt(application, 0, key);
    application[40] = 3;
    Repository().tables[3].push_back(application);
    std::vector<uint8_t> attachment = MakeRecord(369);
    PutInt(attachment, 0, key);
    attachment[260] = 5;
    PutInt(attachment, 344, note);
    PutInt(attachment, 356, key);
    Repository().tables[44].push_back(attachment);
    Repository().longTexts[note] = text;
}

class ProcessExportTest : public StandInTest {
protected:
    void SetUp() override {
        // The base comes first because it sets the settings folder and creates the tools folder,
        // on which the profile entry and the dialogs below depend.
        StandInTest::SetUp();
        host_ = MakeFakeRepositoryHost();
        SetObjaraHostWindow(host_);
        WritePrivateProfileStringA("System Manager", "SchemaFolder", (work_.path() + "/xsd").c_str(), "norrow.ini");
        PutStructureFixture();
        PutServerApplication(5, 600, "verb=V;collab=C");
        PutServerApplication(6, 601, "verb=W;collab=D");
        for (int32_t key : {40, 41, 42}) PutConnector(key, "p" + std::to_string(key), "o");
        // Main: two tasks of C and a process element for Sub, which has a task of D.
        Repository().processNames[1] = "Main";
        // Elements 11 and 12 share application 5 and so collaboration C; they differ in their
        // connectors. Element 13 points to process 2, whose one task uses application 6 and so D.
        Repository().processElements[1] = {Element(11, 1, 5, 40), Element(12, 1, 5, 41), Element(13, 4, 0, 0, 2)};
        Repository().processElements[2] = {Element(21, 1, 6, 42)};
        Repository().currentProcess = 1;
        Repository().openProcesses = {1};
    }
    // Runs the dialog: the project chosen, the lists read, Export pressed.
    void exportTo(std::vector<std::string>* existing, std::vector<std::string>* fresh) {
        // The results are appended, so callers pass empty vectors. Both lists are read before
        // Export is pressed, so they show what the dialog offered beforehand: 1036 the
        // collaborations the project already has, 1037 the new ones.
        presenter_->onDialog("#1005", [&](HWND dialog) {
            char name[64] = "";
            GetDlgItemTextA(dialog, 1038, name, sizeof name);
            EXPECT_STREQ(name, "Main");
            SendDlgItemMessageA(dialog, 1000, CB_SETCURSEL, 0, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), 0);
            for (auto [list, out] : {std::pair{1036, existing}, std::pair{1037, fresh}}) {
                const LRESULT count = SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    char text[64] = "";
                    SendDlgItemMessageA(dialog, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    out->push_back(text);
                }
            }
            SendMessageA(dialog, WM_COMMAND, 1006, 0);
            // Closes the dialog after the export, since CallExportProcessDlg returns only when the
            // dialog has ended.
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        HWND owner = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
        CallExportProcessDlg(0, owner, host_);
        DestroyWindow(owner);
    }
    // Finds a collaboration of the first project by its exact name, case included, and gives null
    // if there is none. The result points into the list returned through projects, so the caller
    // frees that list with DeleteComponentList, and only after its last look at the collaboration.
    CJyCollaboration* savedCollaboration(CJyComponentList*& projects, const std::string& name) {
        CJyToolsExchange exchange;
        EXPECT_EQ(exchange.GetProjects(&projects), 0);
        CJyComponentList& list = projects->At<CJyProject>(0)->GetCollaborationList();
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i)->Name == name) return list.At<CJyCollaboration>(i);
        return nullptr;
    }
    HWND host_ = 0;
};

// The dialog names the process as its header does, a long name whole.
TEST_F(ProcessExportTest, TheProcessNameIsShownWhole) {
    const std::string name = "Order handling for the northern region and the islands";
    Repository().processNames[1] = name;
    std::string shown;
    presenter_->onDialog("#1005", [&](HWND dialog) {
        // Larger than the 54 characters of the name, so a shortened text could come only from the
        // dialog and not from this read.
        char text[300] = "";
        GetDlgItemTextA(dialog, 1038, text, sizeof text);
        shown = text;
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    CallExportProcessDlg(0, 0, host_);
    EXPECT_EQ(shown, name);
}

TEST_F(ProcessExportTest, TwoTasksOfOneCollaboration_PortsIn1Out1In2Out2_SubProcessClosedAgain) {
    CJyComponentList collaborations;
    std::vector<int32_t> keys;
    CollectProcessCollaborations(collaborations, keys);
    ASSERT_EQ(collaborations.GetCount(), 2);
    auto* c = collaborations.At<CJyCollaboration>(0);
    EXPECT_EQ(c->Name, "C");
    std::vector<std::string> ports;
    for (int32_t i = 0; i < c->Ports.GetCount(); ++i) ports.push_back(c->Ports.GetAt(i)->Name);
    // The second task of C adds another numbered pair to the same collaboration instead of making
    // a second one.
    EXPECT_EQ(ports, (std::vector<std::string>{"in1", "out1", "in2", "out2"}));
    EXPECT_EQ(c->Ports.At<CJyPort>(0)->PortType, "OrderBO");
    EXPECT_EQ(c->Ports.At<CJyPort>(1)->PortType, "LineBO");
    EXPECT_EQ(collaborations.GetAt(1)->Name, "D");
    // Three tasks name Order as input and Line as output, yet each structure key is collected
    // once.
    EXPECT_EQ(keys, (std::vector<int32_t>{kOrder, kLine}));
    EXPECT_EQ(Repository().processLog, (std::vector<std::string>{"open 2", "close 2"}));
    // The walk opens process 2 to read its elements, so it has to make the caller's process
    // current again as well as close the other.
    EXPECT_EQ(Repository().currentProcess, 1);
    collaborations.DeleteAll();

    std::vector<std::string> existing, fresh;
    exportTo(&existing, &fresh);
    EXPECT_TRUE(existing.empty());
    EXPECT_EQ(fresh, (std::vector<std::string>{"C", "D"}));
    ASSERT_FALSE(presenter_->boxes().empty());
    // The outcome is the last thing told, so the last box is checked and not the number of boxes.
    EXPECT_EQ(presenter_->boxes().back().text, "Export Successfully");
    CJyComponentList* projects = nullptr;
    CJyCollaboration* saved = savedCollaboration(projects, "C");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Ports.GetCount(), 4);
    DeleteComponentList(projects);
    EXPECT_TRUE(Repository().openProcesses.count(2) == 0);
}

// A process of collaborations (kind byte 628 = 3): every server task makes a collaboration, one
// without a collaboration name too; only the last task's input structure is offered; the process
// element is not followed. On export the connector link from the task of C to the task of D binds
// C's out port to D's in port through D's input structure and verb.
TEST_F(ProcessExportTest, AProcessOfCollaborations_ItsTasksMakeCollaborationsAndItsLinksBindThem) {
    Repository().processKinds[1] = 3;
    // The structures of D's task are swapped, so that its input is Line, the very structure that
    // C's task puts out. The link can then be bound through it.
    std::vector<uint8_t> target = Element(12, 1, 6, 0);
    PutInt(target, 379, kLine);
    PutInt(target, 404, kOrder);
    // Application 9 does not exist, so element 14 yields the collaboration with an empty name.
    Repository().processElements[1] = {Element(11, 1, 5, 0), target, Element(13, 4, 0, 0, 2), Element(14, 1, 9, 0)};
    CJyComponentList collaborations;
    std::vector<int32_t> keys;
    CollectKind3Collaborations(collaborations, keys);
    std::vector<std::string> names;
    for (int32_t i = 0; i < collaborations.GetCount(); ++i) names.push_back(collaborations.GetAt(i)->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "D", ""}));
    // Element 14 comes last and has the default input Order. The input of D's task, Line, would be
    // in the list if earlier tasks counted.
    EXPECT_EQ(keys, std::vector<int32_t>{kOrder}) << "the input of the last task only";
    EXPECT_TRUE(Repository().processLog.empty()) << "process elements are not followed";
    collaborations.DeleteAll();

    // Takes away element 14, so that the export deals with the two named collaborations only. The
    // process element 13 stays, and the empty log below shows that the export does not follow it
    // either.
    Repository().processElements[1].pop_back();
    std::vector<uint8_t> link = MakeRecord(348);
    // The link names its two ends by element key: 11, the task of C, at offset 12 and 12, the task
    // of D, at offset 20.
    PutInt(link, 12, 11);
    PutInt(link, 20, 12);
    Repository().tables[17].push_back(link);
    std::vector<std::string> existing, fresh;
    exportTo(&existing, &fresh);
    EXPECT_EQ(fresh, (std::vector<std::string>{"C", "D"}));
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text, "Export Successfully");
    EXPECT_TRUE(Repository().processLog.empty());
    // The server keeps the bindings as it was sent them.
    std::ifstream in(home_.path() + "/procyra/tavicord/projects.xml");
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One link gives two bindings, one seen from each side: out1 leads to D:in1, and in1 leads
    // back to C:out1.
    EXPECT_NE(kept.find("<Binding Name=\"out1\" Address=\"D:in1\" ComponentType=\"Collaboration\"/>"),
              std::string::npos)
        << kept;
    EXPECT_NE(kept.find("<Binding Name=\"in1\" Address=\"C:out1\" ComponentType=\"Collaboration\"/>"),
              std::string::npos)
        << kept;
}

TEST_F(ProcessExportTest, TheProjectsOwnCollaborationIsSentInPlaceOfTheBuiltOne_ABindingFailureIsTold) {
    // The project's own "c" has a single in port and a single out port, while the process has two
    // tasks of C. That is enough for one task and one pair short for the other.
    putProjects("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Projects><Project Name=\"Sales\"><Components>"
                "<Component Type=\"Collaboration\" Name=\"c\"><Path>c/C</Path><Interface><Implements>"
                "<Port Name=\"own\" portType=\"OrderBO\" Operation=\"V\" Direction=\"in\"/></Implements><Requires>"
                "<Port Name=\"back\" portType=\"LineBO\" Operation=\"V\" Direction=\"out\"/></Requires></Interface>"
                "</Component></Components><Path>Sales</Path></Project></Projects>");
    std::vector<std::string> existing, fresh;
    exportTo(&existing, &fresh);
    // The list shows the name from the process, "C", although the project spells it "c"; the two
    // are matched without regard to case.
    EXPECT_EQ(existing, std::vector<std::string>{"C"});
    EXPECT_EQ(fresh, std::vector<std::string>{"D"});
    // The project's "c" binds the first task; the second finds no free port.
    ASSERT_FALSE(presenter_->boxes().empty());
    // The two spaces at the end belong to the message and are part of the comparison.
    EXPECT_EQ(presenter_->boxes().back().text, "Collaborations not binded : c  ");
    CJyComponentList* projects = nullptr;
    // The lower-case name is looked for exactly, so finding it shows that the project's spelling
    // survived the export.
    CJyCollaboration* saved = savedCollaboration(projects, "c");
    ASSERT_NE(saved, nullptr);
    std::vector<std::string> ports;
    for (int32_t i = 0; i < saved->Ports.GetCount(); ++i) ports.push_back(saved->Ports.GetAt(i)->Name);
    EXPECT_EQ(ports, (std::vector<std::string>{"own", "back"}));  // not the built in1 .. out2
    DeleteComponentList(projects);
    EXPECT_EQ(CollaborationsNotBoundMessage({}), "");
}

}  // namespace
