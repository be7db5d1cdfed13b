// The document services: new diagrams and their names, state diagram names made unique, retitling,
// closing by name, hiding a frame.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdlib>

namespace {

class DocumentServicesTest : public ClassoraTest {
protected:
    // The New Diagram dialog answered with a name and the kind button's id.
    void AnswerNewDiagram(const std::string& name, int kindButton) {
        presenter_->onDialog("#108", [name, kindButton](HWND dialog) {
            SetDlgItemTextA(dialog, 1003, name.c_str());
            SendMessageA(GetDlgItem(dialog, kindButton), BM_CLICK, 0, 0);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
    }
};

TEST_F(DocumentServicesTest, NewDiagram_WithTheTitleOfAnyOpenDocument_IsRefused) {
    Start();
    OpenOneOfEachKind();
    struct Case {
        const char* name;
        int button;
    };
    for (const Case& c : {Case{"Main", 1006}, Case{"CMain", 1006}, Case{"Life", 1009}, Case{"Talk", 1008},
                          Case{"Parts", 1007}}) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        AnswerNewDiagram(c.name, c.button);
        app().OnNewDiagram();
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Name already exist !"});
        EXPECT_EQ(presenter_->boxes().back().style & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
        const int counts[] = {1, 1, 1, 1, 1, 2};
        for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(Counts(kind), counts[kind]);
    }
}

TEST_F(DocumentServicesTest, NewDiagram_OfEachKind_OpensItsDocument) {
    Start();
    struct Case {
        const char* name;
        int button;
        int kind;
    };
    for (const Case& c : {Case{"Classes", 1006, kClassDocs}, Case{"Cases", 1009, kUseCaseDocs},
                          Case{"Talk", 1007, kCollaborationDocs}, Case{"Steps", 1008, kSequenceDocs}}) {
        SCOPED_TRACE(c.name);
        AnswerNewDiagram(c.name, c.button);
        app().OnNewDiagram();
        EXPECT_EQ(Titles(c.kind).back(), c.name);
        EXPECT_EQ(ActiveTitle(), c.name);
        EXPECT_NE(Documents(c.kind).back()->GetDiagram(), nullptr);
    }
    EXPECT_EQ(Documents(kCollaborationDocs)[0]->FirstView()->DiagramType(), 2) << "Enhanced is ticked at first";
    EXPECT_EQ(Documents(kSequenceDocs)[0]->FirstView()->DiagramType(), 3);
    EXPECT_EQ(Counts(kClassDocs), 2);
}

TEST_F(DocumentServicesTest, NewDiagram_WithoutAKind_AsksForNameAndType) {
    Start();
    presenter_->onDialog("#108", [](HWND dialog) {
        SetDlgItemTextA(dialog, 1003, "Only a name");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(dialog));
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    app().OnNewDiagram();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must specify name and type"});
    EXPECT_EQ(Counts(kClassDocs), 1);
}

TEST_F(DocumentServicesTest, UnnamedStateDiagrams_GetDistinctTitles_TheModelsNameWithDigitsAppended) {
    Start();
    CMCategory* root = app().m_pModel->getRootCategory();
    CMClass* order = NamedClass(root, "Order");
    CMClass* line = NamedClass(root, "Line");
    // The model numbers the diagrams of one state model itself; those of two classes start alike.
    CDiagramDoc* first = app().NewStateActivityDiagram(order, nullptr, 0);
    CDiagramDoc* second = app().NewStateActivityDiagram(line, nullptr, 0);
    CDiagramDoc* third = app().NewStateActivityDiagram(order, nullptr, 0);
    ASSERT_TRUE(first && second && third);
    const std::string name = static_cast<const char*>(first->GetTitle());
    EXPECT_EQ(name, "State Diagram 1");
    EXPECT_EQ(std::string(second->GetTitle()), name + "1");
    EXPECT_EQ(std::string(second->GetDiagram()->getName()), name + "1");
    EXPECT_NE(std::string(third->GetTitle()), name);
    EXPECT_NE(std::string(third->GetTitle()), name + "1");
    EXPECT_EQ(app().m_nStateActivityDocs, 3);
    EXPECT_EQ(first->FirstView()->DiagramType(), 7);
    CString named = "Flow";
    EXPECT_EQ(app().NewStateActivityDiagram(line, &named, 1)->FirstView()->DiagramType(), 8);
    EXPECT_EQ(app().NewStateActivityDiagram(app().m_pModel->getRootComCat(), nullptr, 0), nullptr) << "no owner kind";
}

TEST_F(DocumentServicesTest, RetitleCloseAndHide) {
    Start();
    OpenOneOfEachKind();
    app().RetitleDiagramDocument("Nobody", "X");
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    app().RetitleDiagramDocument("Steps", "Walk");
    EXPECT_EQ(Titles(kSequenceDocs), std::vector<std::string>{"Walk"});
    EXPECT_EQ(app().CountDocumentsNamed("Walk"), 1);
    app().CloseDiagramDocument("Walk");
    EXPECT_TRUE(Titles(kSequenceDocs).empty());
    EXPECT_EQ(app().m_nSequenceDocs, 0);

    // The close box hides: the document and its objects stay.
    CDiagramDoc* main = Documents(kClassDocs)[0];
    CFrameWnd* frame = main->Frame();
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(Documents(kClassDocs).size(), 1u);
    EXPECT_EQ(app().m_nClassDocs, 1);
    app().ShowClassDiagramByName("Main");
    EXPECT_TRUE(frame->IsWindowVisible());
}

// The menu's view items reach the control of the diagram in front: Options opens the templates
// dialog, the four tool bar items show and hide the control's bars (the activity and state view keeps
// its Diagram View bar), and About shows the about box.
TEST_F(DocumentServicesTest, MenuCommands_OptionsToolBarsAndAbout) {
    Start();
    OpenOneOfEachKind();
    CWnd* frame = app().m_pMainWnd;
    ASSERT_NE(frame, nullptr);
    auto barShown = [](CDiagramDoc* document, int bar) {
        VARIANT result;
        VariantInit(&result);
        InvokeHelper(document->FirstView()->Control(), flow_dispid::ToolBarStatus, DISPATCH_PROPERTYGET, &result, VTS_I2, bar);
        return result.boolVal != VARIANT_FALSE;
    };
    for (int kind : {kClassDocs, kStateActivityDocs}) {
        CDiagramDoc* document = Documents(kind).at(0);
        app().ShowDocument(document, FALSE);
        const size_t shown = presenter_->dialogsShown().size();
        frame->SendMessage(WM_COMMAND, 32820, 0);
        ASSERT_EQ(presenter_->dialogsShown().size(), shown + 1) << kind;
        EXPECT_EQ(presenter_->dialogsShown().back(), "#261") << kind << ": the templates dialog";
        struct Bar {
            UINT command;
            int bar;
        };
        for (const Bar& b : {Bar{32795, 1}, Bar{32791, 2}, Bar{32793, 3}, Bar{32794, 4}}) {
            const bool before = barShown(document, b.bar);
            frame->SendMessage(WM_COMMAND, b.command, 0);
            const bool toggles = !(kind == kStateActivityDocs && b.bar == 4);
            EXPECT_EQ(barShown(document, b.bar), toggles ? !before : before) << kind << " bar " << b.bar;
            frame->SendMessage(WM_COMMAND, b.command, 0);
            EXPECT_EQ(barShown(document, b.bar), before) << kind << " bar " << b.bar;
        }
    }
    std::string caption;
    presenter_->clear();
    presenter_->onDialog("#100", [&](HWND dialog) {
        char text[64] = "";
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    frame->SendMessage(WM_COMMAND, 57664, 0);
    EXPECT_EQ(caption, "About Classora");
}

// A control's broadcast reaches every view of the raising view's kind: UpdateViews brings each of
// their diagrams back to zoom 100 and UpdateTemplate leaves them as they are drawn; the component
// view ignores both.
TEST_F(DocumentServicesTest, UpdateViewsBroadcast_RefreshesTheViewsOfItsKind_ButNotOthers) {
    Start();
    OpenOneOfEachKind();
    CDiagramDoc* second = app().OpenDiagramDocument(kClassDocs, "Second", TRUE);
    ASSERT_NE(second, nullptr);
    second->AttachDiagram(app().m_pModel->getRootCategory()->addClassDiagram("Second"));
    CDiagramDoc* main = Documents(kClassDocs).at(0);
    CDiagramDoc* parts = Documents(kComponentDocs).at(1);
    ASSERT_EQ(parts->GetTitle(), "Parts");
    auto control = [](CDiagramDoc* document) { return document->FirstView()->Control(); };
    auto enlarge = [&](CDiagramDoc* document) {
        LONG frame = 0;
        InvokeHelper(control(document), flow_dispid::GetMainWindow, DISPATCH_METHOD, nullptr, VTS_PI4, &frame);
        SendMessageA(static_cast<HWND>(frame), WM_COMMAND, 32806, 0);
    };
    auto zoom = [&](CDiagramDoc* document) {
        VARIANT result;
        VariantInit(&result);
        InvokeHelper(control(document), flow_dispid::GetGridWidth, DISPATCH_METHOD, &result, VTS_NONE);
        return std::abs(static_cast<int>(result.lVal));  // negative while the grid does not snap
    };
    for (CDiagramDoc* document : {main, second, parts}) {
        enlarge(document);
        ASSERT_GT(zoom(document), 100) << document->GetTitle();
    }
    const int partsZoom = zoom(parts);
    main->FirstView()->OnUpdateTemplate();
    EXPECT_GT(zoom(second), 100);
    parts->FirstView()->OnUpdateViews();
    EXPECT_EQ(zoom(parts), partsZoom) << "ignored by the component view";
    EXPECT_GT(zoom(main), 100);
    main->FirstView()->OnUpdateViews();
    EXPECT_EQ(zoom(main), 100);
    EXPECT_EQ(zoom(second), 100) << "the other class diagram";
    EXPECT_EQ(zoom(parts), partsZoom) << "another kind";
}

}  // namespace
