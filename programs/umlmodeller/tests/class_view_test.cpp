// The class and use-case views: objects written from classes and associations, links checked by
// the model, deletions and their undo, typing into boxes, drops from the model tree, and the
// stereotype lists of the sheets.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/compartments.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/prsht.h"
#include "platform/win32/test_input.h"
#include "platform/win32/window.h"

namespace {

constexpr ShapeKindFlags kClassBox = 0x0000000002000000ull;
constexpr ShapeKindFlags kActorFigure = 0x0000000010000000ull;
constexpr ShapeKindFlags kUseCaseShape = 0x0000000000000002ull;
constexpr ShapeKindFlags kPackageFolder = 0x0000000000001000ull;
constexpr ShapeKindFlags kGeneralizationLink = 0x0020000000000000ull;
constexpr ShapeKindFlags kAssociation1 = 0x0040000000000000ull;
constexpr ShapeKindFlags kAssociation2 = 0x0080000000000000ull;

class ClassViewTest : public ClassoraTest {
protected:
    CDiagramDoc* Main() { return Documents(kClassDocs).at(0); }
    CMCategory* Root() { return app().m_pModel->getRootCategory(); }
    CMClassDiagram* DiagramOf(CDiagramDoc* document) { return static_cast<CMClassDiagram*>(document->GetDiagram()); }

    // A box for the class, drawn and bound as a placement from the model tree does.
    CNode* Box(CDiagramDoc* document, CMClass* cls, int x, int y) {
        CNode* node = Place(document, IsActor(cls) ? kActorFigure : kClassBox, x, y, cls->getOID());
        DiagramOf(document)->insertClass(cls);
        return node;
    }
    CMUseCase* UseCase(const char* name) {
        CString text = name;
        return Root()->addUseCase(&text);
    }
    static bool IsActor(const CMClass* cls) { return cls->getStereoType().CompareNoCase("actor") == 0; }

    // A link drawn between two objects as the user draws one; its id, 0 when refused.
    int Link(CDiagramDoc* document, const CNode* from, const CNode* to, ShapeKindFlags kind) {
        VARIANT result;
        VariantInit(&result);
        InvokeHelper(document->FirstView()->Control(), flow_dispid::ConnectTwoNode, DISPATCH_METHOD, &result,
                     VTS_I2 VTS_I2 VTS_PI2, static_cast<int>(from->m_id), static_cast<int>(to->m_id), &kind);
        return result.iVal;
    }
    // The object selected and the Delete key pressed in the diagram window.
    void PressDelete(CDiagramDoc* document, uint16_t id) {
        IDispatch* control = document->FirstView()->Control();
        InvokeHelper(control, flow_dispid::SelectedNode, DISPATCH_PROPERTYPUT, nullptr, VTS_I2, static_cast<int>(id));
        LONG frame = 0;
        InvokeHelper(control, flow_dispid::GetMainWindow, DISPATCH_METHOD, nullptr, VTS_PI4, &frame);
        SendMessageA(GetDlgItem(static_cast<HWND>(frame), 400), WM_KEYDOWN, VK_DELETE, 0);
    }
    void Call(CDiagramDoc* document, LONG dispid) {
        InvokeHelper(document->FirstView()->Control(), dispid, DISPATCH_METHOD, nullptr, VTS_NONE);
    }
    // Typing into text `field` of the object: the view's answer, and the control's part (the typed
    // text stands only when the view lets it).
    BOOL Type(CDiagramDoc* document, CNode* node, int field, const char* text) {
        CString typed = text;
        BOOL reply = TRUE;
        document->FirstView()->OnNodeTextBeingChange(node, field, &typed, &reply);
        if (reply) node->m_texts[field].text = typed;
        return reply;
    }
    // The class chooser answered with its first entry, "Create New Class ".
    void ChooseNewClass() {
        presenter_->onDialog("#182", [](HWND dialog) {
            HWND list = GetDlgItem(dialog, 1073);
            SendMessageA(list, LB_SETCURSEL, 0, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1073, LBN_SELCHANGE), static_cast<LPARAM>(list));
        });
    }
};

TEST_F(ClassViewTest, FillClassObject_ListsUpToTwentyMembers_AndDrawsActorsAsFigures) {
    Start();
    struct Case {
        const char* name;
        int attributes;
        int operations;
        const char* stereotype;
        ShapeKindFlags kind;
        int textCount;
        int lines;  // of the attribute compartment, when listed
    } cases[] = {
        {"Wide", 21, 0, "", 0x0000000002000000ull, 1, 0},
        {"Full", 20, 20, "", 0x0000000002000000ull, 3, 20},
        {"Player", 2, 1, "ACTOR", 0x0000000010000000ull, 1, 0},
    };
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMClass* cls = NamedClass(Root(), c.name);
        for (int i = 0; i < c.attributes; ++i) cls->addAttribute(CString("a") + std::to_string(i).c_str())->setType("int");
        for (int i = 0; i < c.operations; ++i) cls->addOperation(CString("o") + std::to_string(i).c_str());
        cls->setStereoType(c.stereotype);
        CNode* node = Place(Main(), kClassBox, x, 200, cls->getOID());
        x += 300;
        ASSERT_NE(node, nullptr);
        Main()->FirstView()->FillClassObject(cls, node);
        EXPECT_EQ(node->m_kind, c.kind);
        EXPECT_EQ(node->m_textCount, c.textCount);
        EXPECT_STREQ(node->m_texts[0].text, c.name);
        EXPECT_EQ(node->m_modelOid, cls->getOID());
        if (c.kind == 0x0000000010000000ull) { EXPECT_EQ(node->m_texts[0].placement, 4); }
        if (c.lines) {
            const std::string shown = static_cast<const char*>(node->m_texts[1].text);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), c.lines - 1);
            EXPECT_EQ(shown.substr(0, 8), "int : a0");
            EXPECT_EQ(std::string(static_cast<const char*>(node->m_texts[2].text)).substr(0, 4), " o0\r");
        }
    }
}

// A double click on a class box opens the class's property sheet, unless it falls on one of the
// box's texts, which it then edits in place (the name, the attributes, the operations).
TEST_F(ClassViewTest, ADoubleClick_OnTheBoxOpensTheClassSheet_OnATextEditsIt) {
    Start();
    CMClass* order = NamedClass(Root(), "Order");
    order->addAttribute(CString("due"))->setType("int");
    order->addOperation(CString("ship"));
    CNode* node = Box(Main(), order, 300, 200);
    ASSERT_NE(node, nullptr);
    Main()->FirstView()->FillClassObject(order, node);
    ASSERT_EQ(node->m_textCount, 3);
    int sheets = 0;
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        ++sheets;
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    LONG frame = 0;
    InvokeHelper(Main()->FirstView()->Control(), flow_dispid::GetMainWindow, DISPATCH_METHOD, nullptr, VTS_PI4, &frame);
    HWND window = GetDlgItem(static_cast<HWND>(frame), 400);
    ASSERT_TRUE(window);
    auto inText = [&](POINT at) {
        for (int i = 0; i < node->m_textCount; ++i)
            if (PtInRect(&node->m_texts[i].rect, at)) return true;
        return false;
    };
    // A place of the box under none of its texts.
    POINT free{-1, -1};
    for (LONG y = node->m_rect.top + 1; y < node->m_rect.bottom - 1 && free.x < 0; ++y)
        for (LONG x = node->m_rect.left + 1; x < node->m_rect.right - 1 && free.x < 0; ++x)
            if (!inText(POINT{x, y})) free = POINT{x, y};
    ASSERT_GE(free.x, 0) << "the texts cover the whole box: no double click can open the sheet";
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(free.x, free.y));
    EXPECT_EQ(sheets, 1);
    EXPECT_FALSE(GetWindow(window, GW_CHILD)) << "no text is edited";

    for (int i = 0; i < node->m_textCount; ++i) {
        SCOPED_TRACE(i);
        const RECT& r = node->m_texts[i].rect;
        SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_EQ(sheets, 1) << "no sheet over a text";
        EXPECT_TRUE(GetWindow(window, GW_CHILD)) << "the text is edited in place";
        SendMessageA(window, WM_RBUTTONDBLCLK, MK_RBUTTON, 0);
        EXPECT_FALSE(GetWindow(window, GW_CHILD));
    }
}

TEST_F(ClassViewTest, Links_TheModelRefuses_AreNotDrawn_AndAssociationsShowTheirRoles) {
    Start();
    CMClass* a = NamedClass(Root(), "A");
    CMClass* b = NamedClass(Root(), "B");
    CNode* boxA = Box(Main(), a, 100, 100);
    CNode* boxB = Box(Main(), b, 500, 100);
    // B derives from A.
    ASSERT_NE(Link(Main(), boxB, boxA, kGeneralizationLink), 0);
    ASSERT_EQ(b->getGeneralizationsCount(), 1);
    const int objects = NodeCount(Main());
    EXPECT_EQ(Link(Main(), boxA, boxB, kGeneralizationLink), 0) << "A cannot derive from its own subclass";
    EXPECT_EQ(NodeCount(Main()), objects);
    EXPECT_EQ(a->getGeneralizationsCount(), 0);

    const int linkId = Link(Main(), boxA, boxB, kAssociation1);
    ASSERT_NE(linkId, 0);
    ASSERT_EQ(Root()->getAssociationsCount(), 1);
    CMAssociation* association = Root()->getAssociationAt(0);
    CMRole* roleA = association->getRoleA();
    EXPECT_EQ(roleA->getClass(), a);
    EXPECT_TRUE(roleA->getAggregate());
    CNode* link = Main()->FirstView()->FindNodeByOid(association->getOID());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_id, linkId);
    struct Case {
        bool navigable;
        char containment;
        uint16_t head;
        COLORREF fill;
    } cases[] = {{false, 0, 3, 0xFFFFFF}, {true, 0, 6, 0xFFFFFF}, {false, 1, 3, 0x000000}, {true, 2, 6, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head + 10 * c.containment);
        roleA->setNavigable(c.navigable);
        roleA->setContainment(c.containment);
        Main()->FirstView()->FillAssociationObject(association, link);
        EXPECT_EQ(link->m_startHead, c.head);
        EXPECT_EQ(link->m_fillBackColor, c.fill);
        EXPECT_EQ(link->m_textCount, 3);
        EXPECT_EQ(link->m_texts[1].placement, 5);
    }
}

TEST_F(ClassViewTest, DeletingABox_KeepsTheClass_DeletingALink_DeletesTheAssociation_AndUndoBindsANewOne) {
    Start();
    CMClass* a = NamedClass(Root(), "A");
    CMClass* b = NamedClass(Root(), "B");
    CMClass* c = NamedClass(Root(), "C");
    CNode* boxA = Box(Main(), a, 100, 100);
    CNode* boxB = Box(Main(), b, 500, 100);
    CNode* boxC = Box(Main(), c, 100, 500);
    ASSERT_NE(Link(Main(), boxA, boxB, kAssociation2), 0);
    CMAssociation* first = Root()->getAssociationAt(0);
    const LONG firstOid = first->getOID();
    CDiagramView* view = Main()->FirstView();

    PressDelete(Main(), view->FindNodeByOid(firstOid)->m_id);
    EXPECT_EQ(Root()->getAssociationsCount(), 0);
    EXPECT_EQ(DiagramOf(Main())->getAssociationsCount(), 0);

    Call(Main(), flow_dispid::Undo);
    ASSERT_EQ(Root()->getAssociationsCount(), 1);
    CMAssociation* again = Root()->getAssociationAt(0);
    EXPECT_NE(again->getOID(), firstOid);
    EXPECT_EQ(again->getRoleA()->getClass(), a);
    EXPECT_EQ(again->getRoleB()->getClass(), b);
    EXPECT_EQ(DiagramOf(Main())->findAssociation(again), 0);
    CNode* link = view->FindNodeByOid(again->getOID());
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsLink());

    // A box goes from the diagram; its class stays in the model.
    view->DeleteNode(boxC->m_id, FALSE, TRUE);
    EXPECT_EQ(view->FindNodeByOid(c->getOID()), nullptr);
    EXPECT_EQ(DiagramOf(Main())->getClass(c->getOID()), nullptr);
    EXPECT_EQ(Root()->findClass(CString("C")), c);
    Call(Main(), flow_dispid::Undo);
    EXPECT_NE(view->FindNodeByOid(c->getOID()), nullptr);
    EXPECT_EQ(DiagramOf(Main())->getClass(c->getOID()), c);
}

// The association an undo binds anew is the one the link shows: its name and multiplicities come
// back with the link, not the model's next default name.
TEST_F(ClassViewTest, AnAssociationAnUndoBindsAnew_TakesTheNameAndMultiplicitiesItsLinkShows) {
    Start();
    CNode* boxA = Box(Main(), NamedClass(Root(), "A"), 100, 100);
    CNode* boxB = Box(Main(), NamedClass(Root(), "B"), 500, 100);
    ASSERT_NE(Link(Main(), boxA, boxB, kAssociation2), 0);
    CMAssociation* first = Root()->getAssociationAt(0);
    first->setName("owns");
    first->getRoleA()->setCardinality("1");
    first->getRoleB()->setCardinality("0..*");
    CDiagramView* view = Main()->FirstView();
    CNode* shown = view->FindNodeByOid(first->getOID());
    ASSERT_NE(shown, nullptr);
    view->FillAssociationObject(first, shown);

    PressDelete(Main(), shown->m_id);
    ASSERT_EQ(Root()->getAssociationsCount(), 0);
    Call(Main(), flow_dispid::Undo);
    ASSERT_EQ(Root()->getAssociationsCount(), 1);
    CMAssociation* again = Root()->getAssociationAt(0);
    EXPECT_STREQ(again->getName(), "owns");
    EXPECT_STREQ(again->getRoleA()->getCardinality(), "1");
    EXPECT_STREQ(again->getRoleB()->getCardinality(), "0..*");
    CNode* link = view->FindNodeByOid(again->getOID());
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->m_texts[1].text, "owns");
}

// The rest of what a link's element carries comes back with the undo too: the association's
// stereotype, documentation and both roles; a generalization's name (given in its sheet),
// stereotype, documentation and visibility.
TEST_F(ClassViewTest, ALinkAnUndoBringsBack_KeepsItsStereotypeDocumentationRolesAndVisibility) {
    Start();
    CNode* boxA = Box(Main(), NamedClass(Root(), "A"), 100, 100);
    CNode* boxB = Box(Main(), NamedClass(Root(), "B"), 500, 100);
    CDiagramView* view = Main()->FirstView();
    ASSERT_NE(Link(Main(), boxA, boxB, kAssociation2), 0);
    ASSERT_NE(Link(Main(), boxB, boxA, kGeneralizationLink), 0);
    ASSERT_EQ(Root()->getAssociationsCount(), 1);
    ASSERT_EQ(Root()->getGeneralizationsCount(), 1);
    CMAssociation* association = Root()->getAssociationAt(0);
    association->setStereoType("Ownership");
    association->setDocumentation("Who owns what.");
    CMRole* roleA = association->getRoleA();
    roleA->setName("owner");
    roleA->setStereoType("Keeper");
    roleA->setDocumentation("The one who owns.");
    roleA->setNavigable(false);
    roleA->setAggregate(true);
    roleA->setContainment(2);
    association->getRoleB()->setName("owned");
    CMGeneralization* generalization = Root()->getGeneralizationAt(0);
    generalization->setName("is a");
    generalization->setStereoType("Kind");
    generalization->setDocumentation("B is a kind of A.");
    generalization->setVisibilty(2);
    CNode* generalizationLink = view->FindNodeByOid(generalization->getOID());
    ASSERT_NE(generalizationLink, nullptr);
    generalizationLink->m_texts[0].text = "is a";

    struct Case {
        const char* what;
        LONG oid;
    } cases[] = {{"association", association->getOID()}, {"generalization", generalization->getOID()}};
    for (const Case& c : cases) {
        const CNode* shown = view->FindNodeByOid(c.oid);
        ASSERT_NE(shown, nullptr) << c.what;
        PressDelete(Main(), shown->m_id);
        Call(Main(), flow_dispid::Undo);
    }
    ASSERT_EQ(Root()->getAssociationsCount(), 1);
    ASSERT_EQ(Root()->getGeneralizationsCount(), 1);
    const CMAssociation* again = Root()->getAssociationAt(0);
    EXPECT_STREQ(again->getStereoType(), "Ownership");
    EXPECT_STREQ(again->getDocumentation(), "Who owns what.");
    EXPECT_STREQ(again->getRoleA()->getName(), "owner");
    EXPECT_STREQ(again->getRoleA()->getStereoType(), "Keeper");
    EXPECT_STREQ(again->getRoleA()->getDocumentation(), "The one who owns.");
    EXPECT_FALSE(again->getRoleA()->getNavigable());
    EXPECT_TRUE(again->getRoleA()->getAggregate());
    EXPECT_EQ(again->getRoleA()->getContainment(), 2);
    EXPECT_STREQ(again->getRoleB()->getName(), "owned");
    const CMGeneralization* back = Root()->getGeneralizationAt(0);
    EXPECT_STREQ(back->getName(), "is a");
    EXPECT_STREQ(back->getStereoType(), "Kind");
    EXPECT_STREQ(back->getDocumentation(), "B is a kind of A.");
    EXPECT_EQ(back->getVisibilty(), 2);
}

// The links that went with a class box deleted come back with its undo carrying all they carried,
// not only the texts their lines show.
TEST_F(ClassViewTest, LinksDeletedWithTheirClass_ComeBackWithItsUndoCarryingAllTheyCarried) {
    Start();
    CNode* boxA = Box(Main(), NamedClass(Root(), "A"), 100, 100);
    CNode* boxB = Box(Main(), NamedClass(Root(), "B"), 500, 100);
    ASSERT_NE(Link(Main(), boxA, boxB, kAssociation2), 0);
    ASSERT_NE(Link(Main(), boxB, boxA, kGeneralizationLink), 0);
    CMAssociation* association = Root()->getAssociationAt(0);
    association->setStereoType("Ownership");
    association->setDocumentation("Who owns what.");
    association->getRoleA()->setDocumentation("The one who owns.");
    association->getRoleA()->setContainment(2);
    CMGeneralization* generalization = Root()->getGeneralizationAt(0);
    generalization->setDocumentation("B is a kind of A.");
    generalization->setVisibilty(2);
    const uint16_t classBox = boxB->m_id;
    PressDelete(Main(), classBox);
    ASSERT_EQ(Main()->FirstView()->FindNodeById(classBox), nullptr);
    Call(Main(), flow_dispid::Undo);
    ASSERT_NE(Main()->FirstView()->FindNodeById(classBox), nullptr);
    ASSERT_EQ(Root()->getAssociationsCount(), 1);
    ASSERT_EQ(Root()->getGeneralizationsCount(), 1);
    const CMAssociation* again = Root()->getAssociationAt(0);
    EXPECT_STREQ(again->getStereoType(), "Ownership");
    EXPECT_STREQ(again->getDocumentation(), "Who owns what.");
    EXPECT_STREQ(again->getRoleA()->getDocumentation(), "The one who owns.");
    EXPECT_EQ(again->getRoleA()->getContainment(), 2);
    const CMGeneralization* back = Root()->getGeneralizationAt(0);
    EXPECT_STREQ(back->getDocumentation(), "B is a kind of A.");
    EXPECT_EQ(back->getVisibilty(), 2);
}

// A component's box leaves the diagram while the component stays in the model: the undo shows that
// component again, not a new one under the next default name.
TEST_F(ClassViewTest, AComponentBoxAnUndoBringsBack_ShowsTheComponentItShowedBefore) {
    Start();
    CDiagramDoc* parts = Documents(kComponentDocs).at(0);
    CDiagramView* view = parts->FirstView();
    const uint16_t id = view->CreateNewNode(200, 200, 0x0000020000000000ull);
    ASSERT_NE(id, 0);
    CNode* box = view->FindNodeById(id);
    CMComCat* root = app().m_pModel->getRootComCat();
    CMComElement* component = root->findComElementAll(box->m_modelOid);
    ASSERT_NE(component, nullptr);
    component->setName("Ledger");
    box->m_texts[0].text = "Ledger";
    const int components = root->getAllComElementCount();
    const LONG oid = component->getOID();

    view->DeleteNode(id, FALSE, TRUE);
    ASSERT_EQ(view->FindNodeById(id), nullptr);
    EXPECT_EQ(root->findComElementAll(oid), component) << "the component stays in the model";
    Call(parts, flow_dispid::Undo);
    const CNode* back = view->FindNodeById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_modelOid, oid);
    EXPECT_EQ(root->getAllComElementCount(), components) << "no new component";
    EXPECT_STREQ(back->m_texts[0].text, "Ledger");
    EXPECT_GE(static_cast<CMComDiagram*>(parts->GetDiagram())->findComElement(component), 0);
}

// A dependency between two components an undo brings back keeps its name, stereotype and
// documentation.
TEST_F(ClassViewTest, ADependencyAnUndoBringsBack_KeepsItsNameStereotypeAndDocumentation) {
    Start();
    CDiagramDoc* parts = Documents(kComponentDocs).at(0);
    CDiagramView* view = parts->FirstView();
    const uint16_t first = view->CreateNewNode(200, 200, 0x0000020000000000ull);
    const uint16_t second = view->CreateNewNode(500, 200, 0x0000020000000000ull);
    ASSERT_TRUE(first && second);
    CNode* link = view->ConnectTwoNodes(view->FindNodeById(first), view->FindNodeById(second), 0x0200000000000000ull);
    ASSERT_NE(link, nullptr);
    auto* diagram = static_cast<CMComDiagram*>(parts->GetDiagram());
    CMComDependency* dependency = diagram->findComDependency(link->m_modelOid);
    ASSERT_NE(dependency, nullptr);
    dependency->setName("uses");
    dependency->setStereoType("Import");
    dependency->setDocumentation("Reads the ledger.");
    const uint16_t id = link->m_id;
    Call(parts, flow_dispid::ClearActionStack);
    view->DeleteNode(id, FALSE, TRUE);
    ASSERT_EQ(view->FindNodeById(id), nullptr);
    Call(parts, flow_dispid::Undo);
    const CNode* back = view->FindNodeById(id);
    ASSERT_NE(back, nullptr);
    const CMComDependency* again = diagram->findComDependency(back->m_modelOid);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->getName(), "uses");
    EXPECT_STREQ(again->getStereoType(), "Import");
    EXPECT_STREQ(again->getDocumentation(), "Reads the ledger.");
}

TEST_F(ClassViewTest, DeleteCommand_InTheClassView_TakesTheClassOutOfTheDiagram) {
    Start();
    CMClass* order = NamedClass(Root(), "Order");
    CNode* box = Box(Main(), order, 200, 200);
    CDiagramView* view = Main()->FirstView();
    InvokeHelper(view->Control(), flow_dispid::SelectedNode, DISPATCH_PROPERTYPUT, nullptr, VTS_I2, static_cast<int>(box->m_id));
    ASSERT_EQ(view->SelectedNode(), box->m_id);
    view->SendMessage(WM_COMMAND, 32787, 0);
    EXPECT_EQ(view->FindNodeByOid(order->getOID()), nullptr);
    EXPECT_EQ(DiagramOf(Main())->getClassesCount(), 0);
    EXPECT_EQ(Root()->getClassesCount(), 1);
}

TEST_F(ClassViewTest, DrawingAClass_CreatesANewOneOrNothing_AsTheChooserAnswers) {
    Start();
    CDiagramView* view = Main()->FirstView();
    const int before = NodeCount(Main());
    presenter_->onDialog("#182", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(view->CreateNewNode(200, 200, kClassBox), 0);
    EXPECT_EQ(NodeCount(Main()), before);
    EXPECT_EQ(Root()->getClassesCount(), 0);

    ChooseNewClass();
    const uint16_t id = view->CreateNewNode(200, 200, kClassBox);
    ASSERT_NE(id, 0);
    ASSERT_EQ(Root()->getClassesCount(), 1);
    CMClass* cls = Root()->getClassAt(0);
    EXPECT_STREQ(cls->getName(), "Class 1");
    EXPECT_EQ(DiagramOf(Main())->getClass(cls->getOID()), cls);
    EXPECT_EQ(view->FindNodeById(id)->m_modelOid, cls->getOID());
}

// The name typed right after "Create New Class" is the new class's, however late the program gets to
// the keys: here the toolkit hands them over while the chooser is still closing, before the name's
// editor is open, to the window that has the focus then.
TEST_F(ClassViewTest, NameTypedWhileTheChooserCloses_NamesTheNewClass) {
    EnsureGuiForTests();
    Start();
    CDiagramView* view = Main()->FirstView();
    presenter_->onDialog("#182", [](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1073);
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1073, LBN_SELCHANGE), static_cast<LPARAM>(list));
        ASSERT_FALSE(IsWindowVisible(dialog));
        ASSERT_TRUE(SendKeysForTests(GetFocus(), "Client"));
    });
    ASSERT_NE(view->CreateNewNode(200, 200, kClassBox), 0);
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    HWND editor = GetFocus();
    char name[32] = {};
    GetClassNameA(editor, name, sizeof name);
    ASSERT_STREQ(name, "MYedit");
    char typed[32] = {};
    GetWindowTextA(editor, typed, sizeof typed);
    EXPECT_STREQ(typed, "Client");
    SendMessageA(editor, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(Root()->getClassesCount(), 1);
    EXPECT_STREQ(Root()->getClassAt(0)->getName(), "Client");
}

TEST_F(ClassViewTest, TypingIntoABox_RenamesTheClass_AndRewritesItsMembers) {
    Start();
    CMClass* order = NamedClass(Root(), "Order");
    CMClass* other = NamedClass(Root(), "Other");
    CNode* box = Box(Main(), order, 200, 200);
    EXPECT_FALSE(Type(Main(), box, 1, "float : y"));
    ASSERT_EQ(order->getAttributesCount(), 1);
    EXPECT_STREQ(order->getAttributeAt(0)->getType(), "float");
    EXPECT_STREQ(box->m_texts[1].text, "float : y");
    EXPECT_FALSE(Type(Main(), box, 2, "run"));
    EXPECT_STREQ(order->getOperationAt(0)->getName(), "run( )");
    EXPECT_FALSE(Type(Main(), box, 0, ""));
    EXPECT_STREQ(order->getName(), "Order");
    EXPECT_FALSE(Type(Main(), box, 0, "Invoice"));
    EXPECT_STREQ(order->getName(), "Invoice");
    EXPECT_STREQ(box->m_texts[0].text, "Invoice");
    // The name of another class points the box to that class; the first keeps its name.
    Type(Main(), box, 0, "Other");
    EXPECT_EQ(box->m_modelOid, other->getOID());
    EXPECT_STREQ(order->getName(), "Invoice");
    EXPECT_EQ(DiagramOf(Main())->getClass(other->getOID()), other);
}

TEST_F(ClassViewTest, UseCaseView_LetsTheTypedCompartmentStand_AndAsksBeforeRemovingAPackage) {
    Start();
    OpenOneOfEachKind();
    CDiagramDoc* cases = Documents(kUseCaseDocs).at(0);
    CMClass* order = NamedClass(Root(), "Order");
    CNode* box = Box(cases, order, 200, 200);
    EXPECT_TRUE(Type(cases, box, 1, "float : y"));
    EXPECT_STREQ(order->getAttributeAt(0)->getName(), "y");

    CMCategory* sales = NamedPackage(Root(), "Sales");
    CNode* folder = Place(cases, kPackageFolder, 500, 200, sales->getOID());
    DiagramOf(cases)->insertCategory(sales);
    presenter_->answer(IDCANCEL);
    cases->FirstView()->DeleteNode(folder->m_id, FALSE, TRUE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Are you sure ? \nThis will remove all components related to this Package."});
    EXPECT_NE(cases->FirstView()->FindNodeByOid(sales->getOID()), nullptr);
    presenter_->answer(IDOK);
    cases->FirstView()->DeleteNode(folder->m_id, FALSE, TRUE);
    EXPECT_EQ(cases->FirstView()->FindNodeByOid(sales->getOID()), nullptr);
    EXPECT_EQ(DiagramOf(cases)->getCategory(sales->getOID()), nullptr);
    EXPECT_EQ(Root()->findCategory(CString("Sales")), sales) << "the package stays in the model";
}

TEST_F(ClassViewTest, Drops_FromTheModelTree_SizeClassesAndActors) {
    Start();
    OpenOneOfEachKind();
    CDiagramDoc* cases = Documents(kUseCaseDocs).at(0);
    CMClass* order = NamedClass(Root(), "Order");
    CMClass* clerk = NamedClass(Root(), "Clerk");
    clerk->setStereoType("Actor");
    CMUseCase* sell = UseCase("Sell");
    struct Case {
        CMModelElement* element;
        int format;
        ShapeKindFlags kind;
        int width;
        int height;
    } cases_[] = {
        {order, app().m_cfClass, kClassBox, 0, 0},
        {clerk, app().m_cfClass, kActorFigure, 60, 70},
        {sell, app().m_cfUseCase, kUseCaseShape, 0, 0},
    };
    int x = 200;
    for (const Case& c : cases_) {
        SCOPED_TRACE(std::string(c.element->getName()));
        DropData data;
        const int32_t oid = c.element->getOID();
        data.SetData(static_cast<UINT>(c.format), &oid, 4);
        BOOL accepted = FALSE;
        cases->FirstView()->OnEnterDrag(&data, &accepted);
        EXPECT_TRUE(accepted);
        cases->FirstView()->OnObjectDroped(&data, x, 300);
        x += 300;
        CNode* node = cases->FirstView()->FindNodeByOid(oid);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_kind, c.kind);
        // Class boxes take the size of their compartments; figures keep theirs.
        EXPECT_EQ(node->Centre().x, x - 300);
        if (c.width) {
            EXPECT_EQ(node->m_rect.right - node->m_rect.left, c.width);
            EXPECT_EQ(node->m_rect.bottom - node->m_rect.top, c.height);
        }
        EXPECT_EQ(app().m_nUpdateMode, 0);
    }
    EXPECT_EQ(DiagramOf(cases)->getUseCase(sell->getOID()), sell);
    EXPECT_EQ(DiagramOf(cases)->getClass(clerk->getOID()), clerk);
    // A use case is not taken by a class diagram.
    DropData data;
    const int32_t oid = sell->getOID();
    data.SetData(static_cast<UINT>(app().m_cfUseCase), &oid, 4);
    BOOL accepted = TRUE;
    Main()->FirstView()->OnEnterDrag(&data, &accepted);
    EXPECT_FALSE(accepted);
}

TEST_F(ClassViewTest, DrawnClassesAndLink_SavedAndOpenedAgain_AreBack) {
    Start();
    CDiagramView* view = Main()->FirstView();
    ChooseNewClass();
    const uint16_t first = view->CreateNewNode(200, 200, kClassBox);
    ChooseNewClass();
    const uint16_t second = view->CreateNewNode(600, 200, kClassBox);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    Type(Main(), view->FindNodeById(first), 0, "Order");
    Type(Main(), view->FindNodeById(first), 1, "float : price");
    Type(Main(), view->FindNodeById(second), 0, "Line");
    ASSERT_NE(Link(Main(), view->FindNodeById(first), view->FindNodeById(second), kAssociation2), 0);
    SaveAs("orders.kmd");
    Restart();
    Start(file("orders.kmd"));
    ASSERT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(NodeCount(Main()), 3);
    CMClass* order = Root()->findClass(CString("Order"));
    ASSERT_NE(order, nullptr);
    CNode* box = Main()->FirstView()->FindNodeByOid(order->getOID());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->m_texts[1].text, "float : price");
    EXPECT_EQ(DiagramOf(Main())->getClassesCount(), 2);
    EXPECT_EQ(DiagramOf(Main())->getAssociationsCount(), 1);
}

TEST_F(ClassViewTest, StereotypeLists_HoldEachStereotypeOnce_WhateverItsCase) {
    Start();
    NamedClass(Root(), "A")->setStereoType("Entity");
    NamedClass(Root(), "B")->setStereoType("entity");
    NamedClass(Root(), "C")->setStereoType("Control");
    std::vector<CString> classes;
    app().CollectClassStereotypes(classes);
    EXPECT_EQ(classes, (std::vector<CString>{"Entity", "Control"}));
    UseCase("Sell")->setStereoType("task");
    UseCase("Buy")->setStereoType("Audit");
    std::vector<CString> useCases;
    app().CollectUseCaseStereotypes(useCases);
    EXPECT_EQ(useCases, (std::vector<CString>{"Task", "External Process", "Audit"}));
}

}  // namespace
