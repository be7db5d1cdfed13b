// The library's dialogs: the notes options dialog in both modes, "Import From UML", the export
// options tree with its tick states and what OK writes, and the file dialogs' checks of names.
#include "libs/processxml/export_options_dialog.h"
#include "libs/processxml/xml_dialogs.h"

#include "libs/processxml/tests/element_stand_ins.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

// Reads at most 299 characters, enough for the introduction of the notes dialog, the longest text
// compared here. The buffer starts as an empty string, so a control without text compares as
// empty.
std::string ItemText(HWND dialog, int id) {
    char text[300] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// GetWindowRect gives screen coordinates; mapping the rectangle as two points makes them relative
// to the dialog's client area, so controls of one dialog can be compared wherever it stands. A
// hidden control still has a rectangle, which the tests use.
RECT ItemRect(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

using XmlDialogsTest = PlatformTest;

// Opens the dialog once in each mode and compares every text that depends on the mode. It is left
// by cancelling, so the same run also shows that the caller's value stays as it was.
TEST_F(XmlDialogsTest, NotesOptions_TextsOfEachMode_ImportHasNoCancel) {
    struct Mode {
        int mode;
        const char* caption;
        const char* word;  // of the radio buttons and the introduction
        bool cancelShown;
    } modes[] = {{0, "Export Notes Options", "export", true}, {1, "Import Notes Options", "import", false}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.caption);
        // The handler must be registered before the dialog is run: the call further down is modal
        // and returns only once the handler has ended the dialog. The name is the template's
        // number, 102, after a hash sign.
        presenter_->onDialog("#102", [&](HWND d) {
            std::string word = m.word;
            std::string Word = word;
            // Makes the first letter a capital, export to Export, by the distance between the two
            // ASCII alphabets. It holds for a lower-case first letter only.
            Word[0] = static_cast<char>(Word[0] - 'a' + 'A');
            char caption[64] = "";
            GetWindowTextA(d, caption, sizeof caption);
            EXPECT_STREQ(caption, m.caption);
            EXPECT_EQ(ItemText(d, 1031), Word + " Basic Description notes");
            EXPECT_EQ(ItemText(d, 1033), Word + " Drenn Workflow Description notes");
            EXPECT_EQ(ItemText(d, 1035), "Some of organization data have Drenn Workflow Description notes, in addition to "
                                         "Basic Description notes. Choose the type of the " + word + "ed notes:");
            // The basic notes are preset in both modes, because the dialog is opened with choice 0
            // whatever the caller's variable holds.
            EXPECT_EQ(IsDlgButtonChecked(d, 1031), static_cast<UINT>(BST_CHECKED));
            EXPECT_EQ(IsWindowVisible(GetDlgItem(d, 1034)) != FALSE, m.cancelShown);
            // Cancel is hidden but not moved in import mode, so its rectangle still tells where OK
            // must now stand.
            if (!m.cancelShown) {
                // OK stands where Cancel stood.
                EXPECT_EQ(ItemRect(d, 1032).left, ItemRect(d, 1034).left);
                EXPECT_EQ(ItemRect(d, 1032).top, ItemRect(d, 1034).top);
            }
            // The dialog procedure takes this id like its own Cancel button 1034, so import mode
            // can be cancelled although that button is hidden.
            SendMessageA(d, WM_COMMAND, IDCANCEL, 0);  // what Escape sends
        });
        // A value the dialog never gives, as its choices are 0 and 1, so any write to it shows.
        int choice = -1;
        EXPECT_EQ(RunNotesOptionsDialog(0, m.mode, &choice), IDCANCEL);
        EXPECT_EQ(choice, -1);
    }
}

// Without a click the preset gives 0; clicking 1033 gives 1; clicking 1031, already set, keeps 0.
// In the last case 1033 is clicked and then Cancel: the result is IDCANCEL and the variable keeps
// its -1, although the radio button had changed.
TEST_F(XmlDialogsTest, NotesOptions_ChoiceOnOk_NoneOnCancel) {
    struct Case {
        int pick;    // radio clicked, 0 none
        int button;  // OK or Cancel
        INT_PTR result;
        int choice;
    } cases[] = {{0, 1032, IDOK, 0}, {1033, 1032, IDOK, 1}, {1031, 1032, IDOK, 0}, {1033, 1034, IDCANCEL, -1}};
    for (const Case& c : cases) {
        presenter_->onDialog("#102", [&](HWND d) {
            // BM_CLICK goes through the button's own handling, so the radio buttons clear each
            // other and the dialog gets the same WM_COMMAND as from a mouse click.
            if (c.pick) SendMessageA(GetDlgItem(d, c.pick), BM_CLICK, 0, 0);
            SendMessageA(GetDlgItem(d, c.button), BM_CLICK, 0, 0);
        });
        int choice = -1;
        EXPECT_EQ(RunNotesOptionsDialog(0, 0, &choice), c.result) << c.pick;
        EXPECT_EQ(choice, c.choice) << c.pick;
    }
}

// The values run against the order of the ids: the preset button 1024 gives 1 and button 1025
// gives 0.
TEST_F(XmlDialogsTest, ImportFromUml_ActivityDiagramPreset_UseCaseGivesZero) {
    struct Case {
        int pick;
        int choice;
    } cases[] = {{0, 1}, {1025, 0}};
    for (const Case& c : cases) {
        presenter_->onDialog("#1001", [&](HWND d) {
            EXPECT_EQ(IsDlgButtonChecked(d, 1024), static_cast<UINT>(BST_CHECKED));
            // The blank at the end belongs to the caption and is compared with it.
            EXPECT_EQ(ItemText(d, 1024), "UML Activity Diagram to Zelt Process ");
            if (c.pick) SendMessageA(GetDlgItem(d, c.pick), BM_CLICK, 0, 0);
            SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
        });
        int choice = -1;
        EXPECT_EQ(RunImportFromUmlDialog(0, &choice), IDOK);
        EXPECT_EQ(choice, c.choice);
    }
}

// ---- Export options ----

class ExportOptionsTest : public PlatformTest {
protected:
    // Three tasks (kind 13) and one process (kind 20) give the tree one parent that can be partly
    // ticked and one whose single child decides its state. The base class's SetUp is called by
    // hand, since this override replaces it.
    void SetUp() override {
        PlatformTest::SetUp();
        root_ = std::make_unique<XMLOrg>();
        root_->CreateLists();
        for (const char* name : {"Check", "Pay", "Ship"}) File(*root_, 13, new TestElement("Task", 13))->SetName(name);
        File(*root_, 20, new TestElement("Process", 20))->SetName("Order Handling");
    }

    // Gives the item in the TVGN_ relation asked for, 0 when there is none; the walk in Find ends
    // on that 0.
    static HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
        return static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, static_cast<LPARAM>(item)));
    }
    // The item of that text anywhere in the tree.
    static HTREEITEM Find(HWND tree, const std::string& text, HTREEITEM from = 0) {
        // Walks depth first: an item is compared before its children, and its children before its
        // next sibling. The first whole-text match wins, so a label must be unique for the tests
        // to address it; Processes does not match External Processes.
        for (HTREEITEM i = from ? Next(tree, from, TVGN_CHILD) : Next(tree, 0, TVGN_ROOT); i; i = Next(tree, i, TVGN_NEXT)) {
            char buffer[100] = "";
            TVITEMA tv;
            tv.mask = TVIF_TEXT;
            tv.hItem = i;
            tv.pszText = buffer;
            tv.cchTextMax = sizeof buffer;
            SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
            if (text == buffer) return i;
            if (HTREEITEM found = Find(tree, text, i)) return found;
        }
        return 0;
    }
    // The tick is kept as the item's image: 0 for cleared, 1 for ticked and 2 for partly ticked.
    static int State(HWND tree, const std::string& text) {
        TVITEMA tv;
        tv.mask = TVIF_IMAGE;
        tv.hItem = Find(tree, text);
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        return tv.iImage;
    }
    // A click `dx` pixels from the left of the item's label (negative: on its image).
    static void Click(HWND tree, const std::string& text, int dx = -8) {
        const HTREEITEM item = Find(tree, text);
        // TVM_GETITEMRECT below gives a rectangle only for a visible item, so closed parents are
        // opened and the item is scrolled into view first.
        SendMessageA(tree, TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(item));
        RECT r;
        // The message takes the item's handle in the first field of the very rectangle it then
        // fills.
        r.left = static_cast<LONG>(item);
        // TRUE asks for the label's rectangle instead of the whole row, which makes `dx` count
        // from the label. A failure here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) << text;
        POINT p{r.left + dx, (r.top + r.bottom) / 2};
        POINT screen = p;
        ClientToScreen(tree, &screen);
        // The cursor is put on the same point, in screen coordinates, as the mouse messages carry
        // in client coordinates, so code that asks for either finds the same item.
        SetCursorPos(screen.x, screen.y);
        SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        SendMessageA(tree, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    // The states of the listed items, in order.
    static std::vector<int> States(HWND tree, const std::vector<std::string>& items) {
        std::vector<int> states;
        for (const std::string& item : items) states.push_back(State(tree, item));
        return states;
    }

    // Runs the dialog on the test's organisation and hands `drive` the dialog and its tree,
    // control 1023. `drive` has to end the dialog, as the call is modal. It is captured by value,
    // so the registered handler keeps a copy of its own.
    INT_PTR Run(std::function<void(HWND dialog, HWND tree)> drive) {
        presenter_->onDialog("#1000", [drive](HWND d) { drive(d, GetDlgItem(d, 1023)); });
        return RunExportOptionsDialog(*root_, 0);
    }

    // Outlives each run of the dialog, so a test can read what OK stored in it, or open the dialog
    // on it again.
    std::unique_ptr<XMLOrg> root_;
};

TEST_F(ExportOptionsTest, Tree_FixedItemsThenTasksAndProcesses_AllTicked_UmlOptionsHidden) {
    Run([](HWND d, HWND tree) {
        const std::vector<std::string> items = {"Repository Data", "Organization Data", "Organization Units", "External Entities",
                                                "Resources", "Employees", "Roles", "Applications", "Process Data", "Tasks",
                                                "Check", "Pay", "Ship", "External Processes", "Phis", "PhiTypes", "Decisions",
                                                "Data Structures", "Data Fields", "Processes", "Order Handling"};
        EXPECT_EQ(States(tree, items), std::vector<int>(items.size(), 1));
        // The states above cover the listed items only; the count, 21, shows that the tree holds
        // no others.
        EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), static_cast<LRESULT>(items.size()));
        EXPECT_EQ(Next(tree, Find(tree, "Tasks"), TVGN_PARENT), Find(tree, "Process Data"));
        // No parent: Processes is a root of its own, beside Repository Data, so clicks on one
        // leave the other alone.
        EXPECT_EQ(Next(tree, Find(tree, "Processes"), TVGN_PARENT), 0u);
        for (int hidden : {1024, 1025, 1026, 1027}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, hidden))) << hidden;
        // With the options hidden, the tree reaches down to the lower edge of the hidden control
        // 1027 and starts at its left edge.
        const RECT place = ItemRect(d, 1027);
        const RECT t = ItemRect(d, 1023);
        EXPECT_EQ(t.left, place.left);
        EXPECT_EQ(t.bottom, place.bottom);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
}

// A click on an image toggles the item with everything below it, after which each ancestor is set
// from its children: all ticked gives 1, none gives 0, a mixture gives 2. The states listed follow
// the order of `watched`.
TEST_F(ExportOptionsTest, Clicks_SubtreeFollows_AncestorsPartlyTicked_OnlyTheImageCounts) {
    Run([](HWND d, HWND tree) {
        const std::vector<std::string> watched = {"Repository Data", "Process Data", "Tasks", "Check", "Pay", "Organization Units"};
        Click(tree, "Repository Data");
        EXPECT_EQ(States(tree, watched), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        Click(tree, "Check");
        // Check alone is ticked among the three tasks, so Tasks becomes 2, and that passes up
        // through Process Data to Repository Data.
        EXPECT_EQ(States(tree, watched), (std::vector<int>{2, 2, 2, 1, 0, 0}));
        Click(tree, "Pay", 5);    // on the label
        Click(tree, "Pay", 300);  // right of it
        EXPECT_EQ(State(tree, "Pay"), 0);
        Click(tree, "Pay");
        Click(tree, "Ship");
        // With Pay and Ship ticked as well, Tasks is full and turns 1. Process Data stays at 2,
        // because its other children are still cleared.
        EXPECT_EQ(States(tree, watched), (std::vector<int>{2, 2, 1, 1, 1, 0}));
        Click(tree, "Tasks");
        // Clearing Tasks removes the last ticks under Repository Data, so its ancestors fall from
        // 2 back to 0 too.
        EXPECT_EQ(States(tree, watched), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        // The single process: clearing and ticking it again ticks "Processes" again.
        Click(tree, "Order Handling");
        EXPECT_EQ(State(tree, "Processes"), 0);
        Click(tree, "Order Handling");
        EXPECT_EQ(State(tree, "Processes"), 1);
        // The space bar toggles the selected item.
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(Find(tree, "Phis")));
        // The key acts on the selected item, hence the selection before it. Phis was cleared with
        // the rest, so it becomes 1 and both its ancestors become 2.
        SendMessageA(tree, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(States(tree, {"Phis", "Process Data", "Repository Data"}), (std::vector<int>{1, 2, 2}));
        SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    });
    SectionChoices& c = root_->Choices();
    struct Chosen {
        int kind, chosen;
    } expected[] = {{1, 0}, {2, 0}, {6, 0}, {7, 0}, {4, 0}, {5, 0}, {13, 0}, {14, 0}, {15, 1}, {16, 0}, {18, 0}, {9, 0},
                    {8, 0}, {20, 1}, {11, 1}, {12, 1}, {30, 1}};
    // Kinds 11, 12 and 30 count as chosen too, although all of Repository Data except Phis was
    // cleared.
    for (const Chosen& e : expected) EXPECT_EQ(c.IsChosen(e.kind), e.chosen) << e.kind;
    for (XMLObj* task : *root_->FindChildList(13)) EXPECT_EQ(task->GetSelected(), 0) << task->GetName();
    EXPECT_EQ(root_->FindChildByName(20, "Order Handling")->GetSelected(), 1);
}

// Clearing one of three tasks leaves the kind chosen as a whole, while each task keeps its own
// state, so both levels have to be read to know what is exported.
TEST_F(ExportOptionsTest, Ok_PartlyTickedTasks_StoresEachTasksState_CancelChangesNothing) {
    Run([](HWND d, HWND tree) {
        Click(tree, "Pay");
        SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(root_->Choices().IsChosen(13), 1);  // partly ticked counts as chosen
    EXPECT_EQ(root_->FindChildByName(13, "Check")->GetSelected(), 1);
    EXPECT_EQ(root_->FindChildByName(13, "Pay")->GetSelected(), 0);

    // The second run clicks in both trees and then cancels; the checks after it must find what the
    // first run's OK stored, which shows that ticks reach the organisation only through OK.
    Run([](HWND d, HWND tree) {
        Click(tree, "Repository Data");
        Click(tree, "Processes");
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(root_->Choices().IsChosen(13), 1);
    EXPECT_EQ(root_->FindChildByName(13, "Check")->GetSelected(), 1);
    EXPECT_EQ(root_->FindChildByName(20, "Order Handling")->GetSelected(), 1);
}

TEST_F(ExportOptionsTest, UmlMode_OptionsShown_AProcessIsRequired_KindFromTheRadios) {
    // Replaces the organisation from SetUp with one made for UML, holding a single process and no
    // tasks.
    root_ = std::make_unique<XMLOrg>(1);
    root_->CreateLists();
    File(*root_, 20, new TestElement("Process", 20))->SetName("Order Handling");
    // Set inside the handler, while the dialog is still open, and checked after it has closed.
    bool refusedOnce = false;
    EXPECT_EQ(Run([&](HWND d, HWND tree) {
                  EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1026)));
                  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1027)));
                  EXPECT_EQ(IsDlgButtonChecked(d, 1024), static_cast<UINT>(BST_CHECKED));
                  Click(tree, "Processes");
                  SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
                  // The refused OK must leave the dialog open and show exactly one message.
                  refusedOnce = IsWindow(d) && presenter_->boxes().size() == 1;
                  Click(tree, "Order Handling");
                  SendMessageA(GetDlgItem(d, 1025), BM_CLICK, 0, 0);
                  SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
              }),
              IDOK);
    EXPECT_TRUE(refusedOnce);
    // Still one box at the end: the second OK, with the process ticked again, raised no further
    // complaint.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "At least one process should be selected.");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    // Button 1025 stands for 0 here, as it does in the import dialog.
    EXPECT_EQ(root_->GetUmlKind(), 0);
}

// ---- File dialogs ----

class XmlFileDialogsTest : public PlatformTest {
protected:
    // Gives the answered paths a real folder to lie in.
    TempFolder folder_;
};

// The queued answers are taken one per request, and each refused name makes the dialog ask again.
// X.ORG fails for its capitals and the 81 characters for their length, each with a message;
// Sales.txt is passed over silently; the 80 characters are accepted. That makes four requests and
// two messages.
TEST_F(XmlFileDialogsTest, SaveOrganization_LowerCaseOrgAndAtMost80Characters) {
    const std::string name80(80, 'n');
    const std::string name81(81, 'n');
    presenter_->answerFile(folder_.file("X.ORG"));
    presenter_->answerFile(folder_.file(name81 + ".org"));
    presenter_->answerFile(folder_.file("Sales.txt"));  // another extension: asked again without a word
    presenter_->answerFile(folder_.file(name80 + ".org"));
    std::string path;
    ASSERT_EQ(ShowSaveOrganizationFileDialog(0, 0, path), 1);
    // The folder's path varies, so only the end is compared: 80 characters of name and 4 of
    // extension make 84.
    EXPECT_EQ(path.substr(path.size() - 84), name80 + ".org");
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    for (const MessageBoxRequest& box : presenter_->boxes()) {
        EXPECT_EQ(box.text, "Long names are not allowed");
        EXPECT_EQ(box.caption, "Norvik Velmora Kestrelle Error");
        // The style also holds the buttons; the mask keeps only the bits of the icon.
        EXPECT_EQ(box.style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
    ASSERT_EQ(presenter_->fileRequests().size(), 4u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Save As");
    EXPECT_EQ(presenter_->fileRequests()[0].fileName, "*.org");
    EXPECT_EQ(presenter_->fileRequests()[0].defaultExtension, "org");
}

// The wrong extension leads to a second request without a message, after which the right one is
// accepted. Cancelling in a later call gives 0, also without a message.
TEST_F(XmlFileDialogsTest, SaveXml_OnlyTheXmlExtension_CancelGivesNothing) {
    presenter_->answerFile(folder_.file("Export.txt"));
    presenter_->answerFile(folder_.file("Export.xml"));
    std::string path;
    ASSERT_EQ(ShowSaveXmlFileDialog(0, 0, path), 1);
    EXPECT_EQ(path.substr(path.size() - 10), "Export.xml");
    EXPECT_TRUE(presenter_->boxes().empty());
    ASSERT_EQ(presenter_->fileRequests().size(), 2u);
    EXPECT_EQ(presenter_->fileRequests()[0].fileName, "*.XML");
    EXPECT_EQ(presenter_->fileRequests()[0].filters[0].description, "XMLFiles (*.XML)");
    presenter_->cancelFile();
    EXPECT_EQ(ShowSaveXmlFileDialog(0, 0, path), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(XmlFileDialogsTest, OpenXml_TheFileMustExist) {
    // Written first, so that the path answered next names a file that exists.
    folder_.write("In.xml", "<BRVL/>");
    presenter_->answerFile(folder_.file("In.xml"));
    std::string path;
    ASSERT_EQ(ShowOpenXmlFileDialog(0, 0, path), 1);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Open XML File");
    // The pattern is in lower case here, unlike the *.XML of the save dialog.
    EXPECT_EQ(presenter_->fileRequests()[0].filters[0].description, "XMLFiles (*.xml)");
}

}  // namespace
