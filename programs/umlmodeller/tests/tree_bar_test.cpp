// The model tree: what it shows, its shortcut menu, deleting through it (found by OID, asked first,
// the root kept), and what it lets the user drag.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/main_frame.h"
#include "programs/umlmodeller/view_kinds.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/menu.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class TreeBarTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        tree = &app().MainFrame()->m_wndWorkspace;
        root = app().m_pModel->getRootCategory();
    }
    CTreeCtrl* Tree() { return tree->Tree(); }
    void Walk(HTREEITEM item, const std::function<void(HTREEITEM)>& visit) {
        for (; item; item = Tree()->GetNextSiblingItem(item)) {
            visit(item);
            Walk(Tree()->GetChildItem(item), visit);
        }
    }
    // The first item with the OID (0: the top item), or 0.
    HTREEITEM ItemOf(LONG oid) {
        HTREEITEM found = 0;
        Walk(Tree()->GetRootItem(), [&](HTREEITEM item) {
            if (!found && static_cast<LONG>(Tree()->GetItemData(item)) == oid) found = item;
        });
        return found;
    }
    std::string ParentText(HTREEITEM item) {
        const HTREEITEM parent = Tree()->GetParentItem(item);
        return parent ? std::string(Tree()->GetItemText(parent)) : "";
    }
    void Select(LONG oid) {
        const HTREEITEM item = ItemOf(oid);
        ASSERT_NE(item, 0u) << oid;
        Tree()->SelectItem(item);
    }
    Cws* tree = nullptr;
    CMCategory* root = nullptr;
};

TEST_F(TreeBarTest, TheTopItemIsTheFileNameOrUntitled_AUseCasesDiagramsStandOnlyUnderIt) {
    CMUseCase* order = root->addUseCase(nullptr);
    order->setName("Order");
    CMClassDiagram* own = order->addClassDiagram("Steps");
    app().RefreshModelViews();
    EXPECT_EQ(std::string(Tree()->GetItemText(Tree()->GetRootItem())), "Untitled model");
    int shown = 0;
    Walk(Tree()->GetRootItem(), [&](HTREEITEM item) {
        if (static_cast<LONG>(Tree()->GetItemData(item)) != own->getOID()) return;
        ++shown;
        EXPECT_EQ(Tree()->GetParentItem(item), ItemOf(order->getOID()));
    });
    EXPECT_EQ(shown, 1);
    const std::string longName = "/tmp/" + std::string(300, 'm') + ".kmd";
    app().m_strModelFile = longName.c_str();
    tree->RebuildModelTree();
    EXPECT_EQ(std::string(Tree()->GetItemText(Tree()->GetRootItem())), longName);
}

TEST_F(TreeBarTest, ShortcutMenu_NewGreyedForAClass_NoneForTheTopItemOrAStateModel) {
    CMClass* cls = NamedClass(root, "Order");
    CMStateModel* stateModel = cls->GetStateModel();
    app().RefreshModelViews();
    struct Case {
        HTREEITEM item;
        bool menu;
        bool newGreyed;
    } cases[] = {
        {ItemOf(cls->getOID()), true, true},
        {Tree()->GetRootItem(), false, false},
        {ItemOf(stateModel->getOID()), false, false},
        {ItemOf(root->getOID()), true, false},
    };
    for (const Case& k : cases) {
        ASSERT_NE(k.item, 0u);
        Tree()->SelectItem(k.item);
        const HMENU menu = tree->BuildContextMenu();
        ASSERT_EQ(menu != 0, k.menu) << Tree()->GetItemText(k.item);
        if (!menu) continue;
        EXPECT_EQ((GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED) != 0, k.newGreyed) << Tree()->GetItemText(k.item);
        DestroyMenu(menu);
    }
    // A class's menu is tracked; the top item's is not.
    presenter_->clear();
    const size_t before = presenter_->popupMenus().size();
    Tree()->SelectItem(Tree()->GetRootItem());
    tree->ShowContextMenu(POINT{10, 10});
    EXPECT_EQ(presenter_->popupMenus().size(), before);
    Select(cls->getOID());
    tree->ShowContextMenu(POINT{10, 10});
    EXPECT_EQ(presenter_->popupMenus().size(), before + 1);
}

TEST_F(TreeBarTest, DeletingTheRootPackage_IsRefused_NothingGoes) {
    NamedClass(root, "Order");
    app().RefreshModelViews();
    const UINT count = Tree()->GetCount();
    Select(root->getOID());
    tree->OnDelete();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You can not delete the root category"});
    EXPECT_EQ(app().m_pModel->getRootCategory(), root);
    EXPECT_NE(root->findClassAll(CString("Order")), nullptr);
    EXPECT_EQ(Tree()->GetCount(), count);
}

TEST_F(TreeBarTest, DeletingOneOfTwoClassDiagramsNamedMain_KeepsTheOtherAndItsWindow) {
    CMCategory* sales = NamedPackage(root, "Sales");
    CMClassDiagram* second = sales->addClassDiagram("Main");
    CDiagramDoc* secondDocument = app().OpenDiagramDocument(kClassDocs, "Main", TRUE);
    secondDocument->AttachDiagram(second);
    CMClassDiagram* first = root->findClassDiagram("Main");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    app().RefreshModelViews();
    presenter_->answer(IDYES);
    Select(second->getOID());
    tree->OnDelete();
    EXPECT_EQ(root->findClassDiagram("Main"), first);
    EXPECT_EQ(sales->findClassDiagram("Main"), nullptr);
    ASSERT_EQ(Documents(kClassDocs).size(), 1u);
    EXPECT_EQ(Documents(kClassDocs)[0]->GetDiagram(), first);
    EXPECT_NE(ItemOf(first->getOID()), 0u);
}

TEST_F(TreeBarTest, AComponentInTwoOpenDiagrams_BothShapesGo_DeletedOnce) {
    CMComCat* comRoot = app().m_pModel->getRootComCat();
    CString name = "Engine";
    CMComElement* engine = comRoot->addComElement(&name, 0);
    std::vector<CDiagramDoc*> documents;
    for (const char* title : {"Parts", "More"}) {
        CMComDiagram* diagram = comRoot->addComDiagram(title);
        diagram->insertComElement(engine);
        CDiagramDoc* document = app().OpenDiagramDocument(kComponentDocs, title, TRUE);
        document->AttachDiagram(diagram);
        ASSERT_NE(Place(document, ComponentKindOfType(0), 200, 200, engine->getOID()), nullptr);
        documents.push_back(document);
    }
    app().RefreshModelViews();
    const LONG oid = engine->getOID();
    Select(oid);
    tree->OnDelete();
    EXPECT_EQ(comRoot->findComElementAll(oid), nullptr);
    for (CDiagramDoc* document : documents) {
        EXPECT_EQ(document->FirstView()->FindNodeByOid(oid), nullptr) << document->GetTitle();
        EXPECT_EQ(static_cast<CMComDiagram*>(document->GetDiagram())->getComElementsCount(), 0);
    }
    EXPECT_EQ(ItemOf(oid), 0u);
}

TEST_F(TreeBarTest, DeletingAnActivityDiagram_AsksFirst_KeepsWhatAnotherDiagramShows) {
    CMClass* cls = NamedClass(root, "Order");
    CMStateModel* stateModel = cls->GetStateModel();
    CString flowName = "Flow", otherName = "Other";
    CMStateActivityDiagram* flow = stateModel->CreateStateActivityDiagram(&flowName, 1);
    CMStateActivityDiagram* other = stateModel->CreateStateActivityDiagram(&otherName, 1);
    CMActivity* shared = flow->CreateInsertActivity();
    other->InsertActivity(shared);
    CMActivity* alone = flow->CreateInsertActivity();
    const LONG aloneOid = alone->getOID();
    app().RefreshModelViews();
    presenter_->answer(IDNO);
    Select(flow->getOID());
    tree->OnDelete();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(stateModel->FindStateActivityDiagram(flow->getOID()), flow) << "No keeps the diagram";
    presenter_->answer(IDYES);
    const LONG flowOid = flow->getOID();
    Select(flowOid);
    tree->OnDelete();
    EXPECT_EQ(stateModel->FindStateActivityDiagram(flowOid), nullptr);
    EXPECT_EQ(stateModel->FindActivity(shared->getOID()), shared);
    EXPECT_EQ(other->FindActivity(shared->getOID()), shared);
    EXPECT_EQ(stateModel->FindActivity(aloneOid), nullptr);
}

TEST_F(TreeBarTest, ANoticeOfADeletedClass_RebuildsTheTree_TheRootPackageStays) {
    CMClass* cls = NamedClass(root, "Root");  // named like the root package
    app().RefreshModelViews();
    root->deleteClass(cls);
    EXPECT_NE(ItemOf(root->getOID()), 0u);
    int named = 0;
    Walk(Tree()->GetRootItem(), [&](HTREEITEM item) {
        if (std::string(Tree()->GetItemText(item)) == "Root") ++named;
    });
    EXPECT_EQ(named, 1);
}

TEST_F(TreeBarTest, Dragging_AClassCarriesItsOid_ADiagramOrTheTopItemNothing) {
    CMClass* cls = NamedClass(root, "Order");
    app().RefreshModelViews();
    DropData data;
    Select(cls->getOID());
    ASSERT_TRUE(tree->BuildDragData(&data));
    const UINT classFormat = static_cast<UINT>(app().m_cfClass);
    const std::string bytes = data.GetBytes(classFormat);
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(static_cast<LONG>(bytes::load_u32(bytes.data(), 0)), cls->getOID());
    for (HTREEITEM item : {ItemOf(root->findClassDiagram("Main")->getOID()), Tree()->GetRootItem()}) {
        DropData none;
        Tree()->SelectItem(item);
        EXPECT_FALSE(tree->BuildDragData(&none)) << Tree()->GetItemText(item);
        EXPECT_TRUE(none.Formats().empty());
    }
}

// A package drawn in the class view stands in the tree at once, and the tree hears of what happens
// in it: a class deleted there is gone from the tree too.
TEST_F(TreeBarTest, APackageDrawnInTheClassView_StandsInTheTree_AndHearsOfItsClasses) {
    CDiagramDoc* main = app().DocumentsOfKind(kClassDocs).at(0);
    ShapeKindFlags kind = view_kind::kPackage;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(main->FirstView()->Control(), flow_dispid::CreateNewNode, DISPATCH_METHOD, &result, VTS_I4 VTS_I4 VTS_PI2,
                 300, 200, &kind);
    ASSERT_GT(result.iVal, 0);
    ASSERT_EQ(root->getCategoriesCount(), 1);
    CMCategory* package = root->getCategoryAt(0);
    EXPECT_NE(ItemOf(package->getOID()), 0u) << "the new package";
    CMClass* cls = NamedClass(package, "Invoice");
    app().RefreshModelViews();
    const LONG oid = cls->getOID();
    ASSERT_NE(ItemOf(oid), 0u);
    package->deleteClass(cls);
    EXPECT_EQ(ItemOf(oid), 0u) << "the deleted class";
}

// The sash at the bar's right edge: a press there and a release further right make the bar as wide
// as the release point, and the tree in it follows; a release far left keeps the bar 40 wide.
TEST_F(TreeBarTest, DraggingTheSash_WidensTheBar_AndTheTreeInIt) {
    auto width = [](CWnd* window) {
        CRect r;
        window->GetWindowRect(&r);
        return static_cast<int>(r.Width());
    };
    const int barBefore = width(tree), treeBefore = width(Tree());
    CRect client;
    tree->GetClientRect(&client);
    const int y = client.Height() / 2;
    auto drag = [&](int from, int to) {
        tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
        tree->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
        tree->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to, y));
    };
    drag(client.right - 2, barBefore + 120);
    EXPECT_EQ(width(tree), barBefore + 120);
    EXPECT_EQ(width(Tree()), treeBefore + 120) << "the tree follows the bar";
    tree->GetClientRect(&client);
    drag(client.right - 1, 3);
    EXPECT_EQ(width(tree), 40);
}

}  // namespace
