// The Diagram Property dialog of state, activity and component diagrams and the New Component
// Diagram dialog: name lengths, empty names, "Main", names of other open diagrams.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace {

constexpr int kNameItem = 1022;
constexpr int kDocumentationItem = 1018;
constexpr int kVisibleItem = 1027;
constexpr int kTypeItem = 1043;
constexpr int kNewComponentName = 1003;

class DiagramDialogsTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        root = app().m_pModel->getRootCategory();
        CString name = "Flow";
        document = app().NewStateActivityDiagram(NamedClass(root, "Order"), &name, 1);
        ASSERT_NE(document, nullptr);
        diagram = static_cast<CMStateActivityDiagram*>(document->GetDiagram());
    }
    // The dialog answered: the name typed, OK pressed; when OK leaves it open, Cancel ends it.
    void AnswerProperties(const std::string& name, const char* documentation = "notes", bool visible = true) {
        presenter_->onDialog("#216", [=, this](HWND dialog) {
            SetDlgItemTextA(dialog, kNameItem, name.c_str());
            SetDlgItemTextA(dialog, kDocumentationItem, documentation);
            CheckDlgButton(dialog, kVisibleItem, visible ? BST_CHECKED : BST_UNCHECKED);
            const size_t before = presenter_->boxes().size();
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            // A refused name leaves the dialog open after its message.
            if (presenter_->boxes().size() > before) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    CMCategory* root = nullptr;
    CDiagramDoc* document = nullptr;
    CMStateActivityDiagram* diagram = nullptr;
};

TEST_F(DiagramDialogsTest, DiagramProperty_NameLengthsEmptyAndOtherTitles) {
    struct Case {
        std::string typed;
        std::string nameAfter;
        std::vector<std::string> boxes;
    } cases[] = {
        {std::string(235, 'a'), std::string(235, 'a'), {}},
        {std::string(236, 'b'), "", {"Sorry,can not accept more than 235 bytes"}},
        {"", "", {}},                          // an emptied name keeps the old one
        {"CMain", "", {"Name already exist !"}},  // another open diagram's title
        {"", "", {}},
    };
    for (Case& k : cases) {
        presenter_->clear();
        const std::string before = static_cast<const char*>(diagram->getName());
        AnswerProperties(k.typed);
        app().ShowStateElementProperties(diagram);
        const std::string expected = k.nameAfter.empty() ? before : k.nameAfter;
        EXPECT_EQ(std::string(diagram->getName()), expected) << k.typed.size();
        EXPECT_EQ(BoxTexts(), k.boxes) << k.typed.size();
        if (!k.boxes.empty() && k.boxes[0][0] == 'S') { EXPECT_EQ(presenter_->boxes().back().caption, "Error"); }
    }
    EXPECT_EQ(Titles(kStateActivityDocs), std::vector<std::string>{std::string(235, 'a')});
    // Its own current name is accepted though a window carries it.
    presenter_->clear();
    AnswerProperties(std::string(235, 'a'), "own");
    app().ShowStateElementProperties(diagram);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(std::string(diagram->getDocumentation()), "own");
}

TEST_F(DiagramDialogsTest, ADiagramNamedMain_KeepsItsName_TheOtherFieldsChange) {
    CString main = "Main";
    CDiagramDoc* mainDocument = app().NewStateActivityDiagram(NamedClass(root, "Line"), &main, 0);
    ASSERT_NE(mainDocument, nullptr);
    auto* stateDiagram = static_cast<CMStateActivityDiagram*>(mainDocument->GetDiagram());
    stateDiagram->SetVisible(1);
    std::string type;
    presenter_->onDialog("#216", [&](HWND dialog) {
        char text[64] = {};
        GetDlgItemTextA(dialog, kTypeItem, text, sizeof text);
        type = text;
        SetDlgItemTextA(dialog, kNameItem, "Renamed");
        SetDlgItemTextA(dialog, kDocumentationItem, "kept");
        CheckDlgButton(dialog, kVisibleItem, BST_UNCHECKED);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    app().ShowStateElementProperties(stateDiagram);
    EXPECT_EQ(type, "STATE DIAGRAM");
    EXPECT_EQ(std::string(stateDiagram->getName()), "Main");
    EXPECT_EQ(std::string(stateDiagram->getDocumentation()), "kept");
    EXPECT_EQ(stateDiagram->GetVisible(), 0);
}

TEST_F(DiagramDialogsTest, ComponentDiagram_NoVisibleBox_RenamedWithItsWindow) {
    CMComDiagram* parts = app().m_pModel->getRootComCat()->addComDiagram("Parts");
    CDiagramDoc* partsDocument = app().OpenDiagramDocument(kComponentDocs, "Parts", TRUE);
    partsDocument->AttachDiagram(parts);
    bool visibleBox = true;
    std::string type;
    presenter_->onDialog("#216", [&](HWND dialog) {
        visibleBox = GetDlgItem(dialog, kVisibleItem) != 0;
        char text[64] = {};
        GetDlgItemTextA(dialog, kTypeItem, text, sizeof text);
        type = text;
        SetDlgItemTextA(dialog, kNameItem, "Pieces");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    app().ShowDiagramDialog(parts);
    EXPECT_FALSE(visibleBox);
    EXPECT_EQ(type, "COMPONENT DIAGRAM");
    EXPECT_EQ(std::string(parts->getName()), "Pieces");
    EXPECT_EQ(std::string(partsDocument->GetTitle()), "Pieces");
}

TEST_F(DiagramDialogsTest, NewComponentDiagram_Limits_EmptyName_TakenName) {
    struct Case {
        std::string typed;
        bool made;
        std::vector<std::string> boxes;
    } cases[] = {
        {std::string(236, 'c'), false, {"Sorry,can not accept more than 35 bytes"}},
        {"", false, {"You must specify name "}},
        {"Main", false, {"Name already exist !"}},
        {std::string(235, 'c'), true, {}},
    };
    for (const Case& k : cases) {
        presenter_->clear();
        const int before = Counts(kComponentDocs);
        presenter_->onDialog("#224", [&](HWND dialog) {
            SetDlgItemTextA(dialog, kNewComponentName, k.typed.c_str());
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            // A refused name leaves the dialog open after its message.
            if (!presenter_->boxes().empty()) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        CDiagramDoc* made = app().NewComponentDiagram(app().m_pModel->getRootComCat());
        EXPECT_EQ(made != nullptr, k.made) << k.typed.size();
        EXPECT_EQ(Counts(kComponentDocs), before + (k.made ? 1 : 0)) << k.typed.size();
        EXPECT_EQ(BoxTexts(), k.boxes) << k.typed.size();
    }
    EXPECT_EQ(ActiveTitle(), std::string(235, 'c'));
}

}  // namespace
