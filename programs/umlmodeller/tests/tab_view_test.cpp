// The tab strip: one tab per open document in template order, a title looked up and activated,
// the selection kept over a rebuild, which notices rebuild it, and titles of any length.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/main_frame.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/commctrl_bars.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the frame's tab strip in a started application and compares what its tab control holds
// with the documents opened. SetUp has to start the application first, because tabs and root are
// borrowed from the running frame and model. A test opens or closes documents, brings the strip up
// to date through RebuildTabs or modelChanged, and then reads it back with Texts and Images. What
// a chosen tab brought forward is read from the frame through ActiveDocument.
class TabViewTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        tabs = &app().MainFrame()->m_wndTabs;
        root = app().m_pModel->getRootCategory();
    }
    // Reads by index from 0, so a position in the vector is also the tab's index in the control.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < tabs->TabControl()->GetItemCount(); ++i)
            texts.emplace_back(tabs->TabControl()->GetItemText(i));
        return texts;
    }
    std::vector<int> Images() const {
        std::vector<int> images;
        for (int i = 0; i < tabs->TabControl()->GetItemCount(); ++i) images.push_back(tabs->TabControl()->GetItemImage(i));
        return images;
    }
    // The document gets its title separately from the diagram's own name, so callers pass one
    // string to both.
    CDiagramDoc* Open(int kind, const char* title, CMModelElement* diagram, BOOL visible = TRUE) {
        CDiagramDoc* document = app().OpenDiagramDocument(kind, title, visible);
        document->AttachDiagram(diagram);
        return document;
    }
    // The start leaves documents open, "Main" and "CMain" among them; closing them lets tab counts
    // and indices start from nothing.
    void CloseAll() {
        for (int kind = 0; kind < kDocumentKindCount; ++kind)
            for (CDiagramDoc* document : Documents(kind)) app().CloseDocument(document, kind);
    }
    // The cast is unchecked: the active window's document must be a CDiagramDoc.
    CDiagramDoc* ActiveDocument() const {
        return static_cast<CDiagramDoc*>(app_->MainFrame()->GetActiveDocument());
    }
    CTabView* tabs = nullptr;
    CMCategory* root = nullptr;
};

TEST_F(TabViewTest, NoDocumentOpen_NoTabs_AnyTitleAnswersMinusOne) {
    CloseAll();
    tabs->RebuildTabs();
    EXPECT_EQ(tabs->TabControl()->GetItemCount(), 0);
    EXPECT_EQ(tabs->SelectTabByTitle("Main"), -1);
    EXPECT_EQ(tabs->SelectTabByTitle(""), -1);
    EXPECT_EQ(tabs->MarkTab("Main"), -1);
}

TEST_F(TabViewTest, TabsFollowTemplateOrder_WithTheirKindsImages) {
    CloseAll();
    // Opened in a scrambled order, parts first and classes third, so the order expected below can
    // only come from the document kinds.
    Open(kComponentDocs, "Parts", root->getModel()->getRootComCat()->addComDiagram("Parts"));
    Open(kSequenceDocs, "Buy", root->addScenarioDiagram("Buy", 2));
    Open(kClassDocs, "Main", root->addClassDiagram("Main"));
    Open(kCollaborationDocs, "Talk", root->addScenarioDiagram("Talk", 0));
    Open(kUseCaseDocs, "Cases", root->addUseCaseDiagram("Cases"));
    tabs->RebuildTabs();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Main", "Cases", "Talk", "Buy", "Parts"}));
    // The image goes with the kind, not the position: "Cases" is tab 1 but shows image 3.
    EXPECT_EQ(Images(), (std::vector<int>{0, 3, 1, 2, 5}));
}

TEST_F(TabViewTest, TwoDocumentsOfOneTitle_TheLaterInTemplateOrderIsActivated) {
    CloseAll();
    CMCategory* sales = NamedPackage(root, "Sales");
    // The sequence diagram is opened first and the class diagram last, so being opened last can't
    // explain which one is activated.
    CDiagramDoc* sequence = Open(kSequenceDocs, "Twin", sales->addScenarioDiagram("Twin", 2));
    CDiagramDoc* cls = Open(kClassDocs, "Twin", root->addClassDiagram("Twin"));
    tabs->RebuildTabs();
    // Starts from the other package, so that the change to sales can be seen.
    app().m_pCurrentPackage = root;
    // The index returned is the first tab of that title, the class diagram's, while the document
    // activated belongs to the second.
    EXPECT_EQ(tabs->SelectTabByTitle("Twin"), 0);
    EXPECT_EQ(ActiveDocument(), sequence);
    EXPECT_NE(ActiveDocument(), cls);
    EXPECT_EQ(app().m_pCurrentPackage, sales) << "a sequence diagram makes its package the current one";
}

TEST_F(TabViewTest, ARebuild_SelectsTheSameDiagramAgain_AClosedOneActivatesNothing) {
    CDiagramDoc* buy = Open(kSequenceDocs, "Buy", root->addScenarioDiagram("Buy", 2));
    tabs->RebuildTabs();
    ASSERT_GE(tabs->SelectTabByTitle("Buy"), 0);
    ASSERT_EQ(ActiveDocument(), buy);
    // A window that comes to the front by other means than its tab: the rebuild chooses the tab
    // chosen before and brings its diagram to the front again.
    CDiagramDoc* aaa = Open(kClassDocs, "Aaa", root->addClassDiagram("Aaa"));
    app().MainFrame()->MDIActivate(aaa->Frame());
    ASSERT_EQ(ActiveDocument(), aaa);
    tabs->RebuildTabs();
    const int selected = tabs->TabControl()->GetCurSel();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(std::string(tabs->TabControl()->GetItemText(selected)), "Buy");
    EXPECT_EQ(ActiveDocument(), buy);
    // The class document open since the start comes before "Aaa", which was opened later.
    CDiagramDoc* main = Documents(kClassDocs).at(0);
    // Brought forward before "Buy" closes, so the rebuild has a known active window to leave
    // alone.
    app().MainFrame()->MDIActivate(main->Frame());
    app().CloseDocument(buy, kSequenceDocs);
    tabs->RebuildTabs();
    // The control marks its first tab as any tab control does; no document is brought forward.
    EXPECT_EQ(ActiveDocument(), main);
    // Nothing was closed at the outset, so the start's "Main" and "CMain" stand around "Aaa".
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Main", "Aaa", "CMain"}));
}

TEST_F(TabViewTest, Notices_OnlyScenarioObjectsAndClassOrScenarioDiagramsRebuild) {
    CloseAll();
    tabs->RebuildTabs();
    // One open document makes a rebuild visible: it turns an emptied strip into one tab.
    Open(kClassDocs, "Late", root->addClassDiagram("Late"));
    struct Case {
        char kind;
        char operation;
        bool rebuilds;
    } cases[] = {
        {12, 1, false}, {6, 4, false}, {6, 1, true},
    };
    // The strip is emptied before each notice, so 1 tab means rebuilt and 0 means ignored. Kind 6
    // rebuilds on operation 1 but not on 4, so the operation counts as well as the kind.
    for (const Case& k : cases) {
        tabs->TabControl()->DeleteAllItems();
        tabs->modelChanged(k.kind, k.operation, nullptr);
        EXPECT_EQ(tabs->TabControl()->GetItemCount(), k.rebuilds ? 1 : 0) << int(k.kind) << "/" << int(k.operation);
    }
    for (char kind : {5, 7}) {
        tabs->TabControl()->DeleteAllItems();
        tabs->modelChanged(kind, 3, nullptr);
        EXPECT_EQ(tabs->TabControl()->GetItemCount(), 1) << int(kind);
    }
}

TEST_F(TabViewTest, ATitleLongerThan250Characters_IsReadAndFoundWhole) {
    const std::string longTitle = std::string(300, 'x') + "end";
    // Shares its first 300 characters with longTitle, so titles cut at 250 would be equal and the
    // lookup could not tell the two apart.
    const std::string cutTwin = std::string(300, 'x') + "other";
    Open(kClassDocs, cutTwin.c_str(), root->addClassDiagram(cutTwin.c_str()));
    CDiagramDoc* wanted = Open(kClassDocs, longTitle.c_str(), root->addClassDiagram(longTitle.c_str()));
    tabs->RebuildTabs();
    const std::vector<std::string> texts = Texts();
    ASSERT_FALSE(texts.empty());
    const auto at = std::find(texts.begin(), texts.end(), longTitle);
    ASSERT_NE(at, texts.end());
    EXPECT_EQ(tabs->SelectTabByTitle(longTitle.c_str()), static_cast<int>(at - texts.begin()));
    EXPECT_EQ(ActiveDocument(), wanted);
}

}  // namespace
