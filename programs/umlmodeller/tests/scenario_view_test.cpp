// The collaboration and sequence views and their dialogs: names of new objects and messages, the
// operation and condition lists, an object given a class, and pasting.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/scenario_dialogs.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdlib>

namespace {

constexpr ShapeKindFlags kCollaborationObject = 0x0000000000000100ull;
constexpr ShapeKindFlags kSequenceObject = 0x0000000008000000ull;
constexpr ShapeKindFlags kSynchronousMessage = 0x0800000000000000ull;

std::string Text(const CNode* node, int field = 0) { return std::string(node->m_texts[field].text); }

class ScenarioViewTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        root = app().m_pModel->getRootCategory();
    }
    CDiagramDoc* Open(int kind, const char* name, char type) {
        CDiagramDoc* document = app().OpenDiagramDocument(kind, name, TRUE);
        document->AttachDiagram(root->addScenarioDiagram(name, type));
        return document;
    }
    CNode* Draw(CDiagramDoc* document, ShapeKindFlags kind, int x, int y) {
        CDiagramView* view = document->FirstView();
        const uint16_t id = view->CreateNewNode(x, y, kind);
        return id ? view->FindNodeById(id) : nullptr;
    }
    static CMScenarioDiagram* Diagram(CDiagramDoc* document) { return static_cast<CMScenarioDiagram*>(document->GetDiagram()); }
    CMClass* ClassWithOperations(const char* name, int count) {
        CMClass* cls = NamedClass(root, name);
        for (int i = 1; i <= count; ++i) {
            CString op;
            op.Format("op%d", i);
            cls->addOperation(op);
        }
        return cls;
    }
    CMCategory* root = nullptr;
};

TEST_F(ScenarioViewTest, NewObjectsAreNamedByTheirPlaceInTheDiagram) {
    CDiagramDoc* talk = Open(kCollaborationDocs, "Talk", 0);
    CNode* first = Draw(talk, kCollaborationObject, 100, 100);
    CNode* second = Draw(talk, kCollaborationObject, 300, 100);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Text(first), ":Object 1");
    EXPECT_EQ(Text(second), ":Object 2");
    EXPECT_EQ(std::string(Diagram(talk)->findScenarioObject(first->m_modelOid)->getName()), ":Object 1");
}

TEST_F(ScenarioViewTest, MessagesOfTwoSequenceDiagramsAreNumberedOnFromOneCounter) {
    CDiagramDoc* one = Open(kSequenceDocs, "One", 2);
    CDiagramDoc* two = Open(kSequenceDocs, "Two", 2);
    CNode* a = Draw(one, kSequenceObject, 100, 100);
    CNode* b = Draw(one, kSequenceObject, 300, 100);
    CNode* c = Draw(two, kSequenceObject, 100, 100);
    CNode* d = Draw(two, kSequenceObject, 300, 100);
    CNode* first = Connect(one, a, b, kSynchronousMessage);
    CNode* second = Connect(two, c, d, kSynchronousMessage);
    ASSERT_TRUE(first && second);
    // "Message " and the number, with a blank between.
    const std::string prefix = "Message  ";
    ASSERT_EQ(Text(first).rfind(prefix, 0), 0u) << Text(first);
    const int n = std::atoi(Text(first).c_str() + prefix.size());
    EXPECT_EQ(Text(second), prefix + std::to_string(n + 1));
    const CMMessage* message = Diagram(two)->findMessage(second->m_modelOid);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message->getName()), Text(second));
}

// What an undo brings back is bound to new model elements; they take the names the objects and
// messages show, not the next default ones.
TEST_F(ScenarioViewTest, AnObjectOrMessageAnUndoBringsBack_KeepsItsName) {
    CDiagramDoc* talk = Open(kSequenceDocs, "Talk", 2);
    CDiagramView* view = talk->FirstView();
    CNode* a = Draw(talk, kSequenceObject, 100, 100);
    CNode* b = Draw(talk, kSequenceObject, 300, 100);
    ASSERT_TRUE(a && b);
    CNode* message = Connect(talk, a, b, kSynchronousMessage);
    ASSERT_NE(message, nullptr);
    const std::pair<CNode*, const char*> named[] = {{a, ":Clerk"}, {message, "Message  41"}};
    for (auto [node, name] : named) {
        CMModelElement* element = node->IsLink() ? static_cast<CMModelElement*>(Diagram(talk)->findMessage(node->m_modelOid))
                                                 : Diagram(talk)->findScenarioObject(node->m_modelOid);
        ASSERT_NE(element, nullptr) << name;
        element->setName(name);
        node->m_texts[0].text = name;
    }
    const uint16_t objectId = a->m_id, messageId = message->m_id;
    IDispatch* control = view->Control();
    auto undo = [control] {
        VARIANT result;
        VariantInit(&result);
        InvokeHelper(control, flow_dispid::Undo, DISPATCH_METHOD, &result, VTS_NONE);
        return result.boolVal != 0;
    };
    for (uint16_t deleted : {messageId, objectId}) {
        view->DeleteNode(deleted, FALSE, TRUE);
        ASSERT_EQ(view->FindNodeById(deleted), nullptr);
        ASSERT_TRUE(undo());
        const CNode* object = view->FindNodeById(objectId);
        const CNode* link = view->FindNodeById(messageId);
        ASSERT_TRUE(object && link) << deleted;
        const CMScenarioObject* element = Diagram(talk)->findScenarioObject(object->m_modelOid);
        const CMMessage* sent = Diagram(talk)->findMessage(link->m_modelOid);
        ASSERT_TRUE(element && sent) << deleted;
        EXPECT_EQ(std::string(element->getName()), ":Clerk") << deleted;
        EXPECT_EQ(std::string(sent->getName()), "Message  41") << deleted;
        EXPECT_EQ(Text(object), ":Clerk") << deleted;
        EXPECT_EQ(Text(link), "Message  41") << deleted;
    }
}

TEST_F(ScenarioViewTest, CreateOperation_OnAClassWithThree_AddsOper4_AndTheMessageSendsIt) {
    CMClass* cls = ClassWithOperations("Shop", 3);
    CMScenarioDiagram* diagram = root->addScenarioDiagram("Buy", 2);
    CString sender = "s", receiver = "r";
    CMScenarioObject* from = diagram->addScenarioObject(cls, &sender);
    CMScenarioObject* to = diagram->addScenarioObject(nullptr, &receiver);
    CMMessage* message = diagram->addMessage(from, to);
    std::string selected;
    presenter_->onDialog("#171", [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1013);
        SendMessageA(list, CB_SETCURSEL, 1, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), static_cast<LPARAM>(list));
        char text[64] = {};
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageA(list, CB_GETCURSEL, 0, 0)), reinterpret_cast<LPARAM>(text));
        selected = text;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    CMessageDlg dialog(message);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(selected, "Oper 4");
    ASSERT_EQ(cls->getOperationsCount(), 4);
    EXPECT_EQ(std::string(cls->getOperationAt(3)->getName()), "Oper 4");
    EXPECT_EQ(message->getSenderOperation(), cls->getOperationAt(3));
}

TEST_F(ScenarioViewTest, ConditionDialog_OkWithNone_StaysOpenAndSaysWhy) {
    CMClass* cls = ClassWithOperations("Shop", 2);
    bool stillOpen = false;
    presenter_->onDialog("#114", [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1055);
        SendMessageA(list, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    COprationList dialog(cls, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please Select Operation Condition"}));
    EXPECT_EQ(dialog.m_operation, nullptr);
}

// The refusals of the scenario views and of the condition dialog pass no caption: the box shows the
// system's own ("Error"), not the program's name.
TEST_F(ScenarioViewTest, Refusals_ShowTheSystemsDefaultCaption) {
    CDiagramDoc* talk = Open(kCollaborationDocs, "Talk", 1);
    CNode* object = Draw(talk, kCollaborationObject, 100, 100);
    CNode* condition = Draw(talk, 0x0000000000000010ull, 400, 100);
    ASSERT_TRUE(object && condition);
    EXPECT_EQ(Connect(talk, object, condition, 0x0080000000000000ull), nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"First Assign a Class to the Scenario Object before Connecting it to Condition"}));
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().caption, "Error");

    CMClass* cls = ClassWithOperations("Shop", 1);
    presenter_->onDialog("#114", [&](HWND dialog) {
        SendMessageA(GetDlgItem(dialog, 1055), CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    COprationList dialog(cls, nullptr);
    dialog.DoModal();
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text, "Please Select Operation Condition");
    EXPECT_EQ(presenter_->boxes().back().caption, "Error");
}

TEST_F(ScenarioViewTest, GivingAnObjectAClass_KeepsOneCopyOfEachMessage_AndTheArrowsShowThem) {
    CDiagramDoc* talk = Open(kCollaborationDocs, "Talk", 0);
    CNode* a = Draw(talk, kCollaborationObject, 100, 100);
    CNode* b = Draw(talk, kCollaborationObject, 400, 100);
    CNode* out = Connect(talk, a, b, kSynchronousMessage);
    CNode* back = Connect(talk, b, a, kSynchronousMessage);
    ASSERT_TRUE(out && back);
    CMScenarioDiagram* diagram = Diagram(talk);
    CMScenarioObject* old = diagram->findScenarioObject(a->m_modelOid);
    old->setDocumentation("kept");
    const std::string outName = Text(out);
    CMClass* cls = NamedClass(root, "Clerk");
    CMScenarioObject* made = RebuildScenarioObject(diagram, old, cls, talk->FirstView());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(diagram->getMessagesCount(), 2);
    EXPECT_EQ(diagram->getScenarioObjectsCount(), 2);
    EXPECT_EQ(made->getClass(), cls);
    EXPECT_EQ(std::string(made->getName()), ":Object 1");
    EXPECT_EQ(std::string(made->getDocumentation()), "kept");
    EXPECT_EQ(made->getSndMsgsCount(), 1);
    EXPECT_EQ(made->getRcvMsgsCount(), 1);
    EXPECT_EQ(a->m_modelOid, made->getOID());
    const CMMessage* shown = diagram->findMessage(out->m_modelOid);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getSender(), made);
    EXPECT_EQ(std::string(shown->getName()), outName);
    EXPECT_NE(diagram->findMessage(back->m_modelOid), nullptr);
}

TEST_F(ScenarioViewTest, APastedObjectShowsTheNewScenarioObject) {
    CDiagramDoc* talk = Open(kCollaborationDocs, "Talk", 0);
    CNode* a = Draw(talk, kCollaborationObject, 100, 100);
    CNode pasted;
    pasted.m_kind = kCollaborationObject;
    pasted.m_modelOid = a->m_modelOid;
    BOOL reply = FALSE;
    talk->FirstView()->OnAskToPasteNode(&pasted, &reply);
    EXPECT_TRUE(reply);
    EXPECT_NE(pasted.m_modelOid, a->m_modelOid);
    const CMScenarioObject* copy = Diagram(talk)->findScenarioObject(pasted.m_modelOid);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->getName()), ":Object 1");
}

}  // namespace
