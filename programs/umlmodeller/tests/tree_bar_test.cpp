// The model tree: what it shows, its shortcut menu, deleting through it (found by OID, asked first,
// the root kept), what it lets the user drag, and the bar itself: docked left, at the bottom or
// floating, its children laid out and its bands and lines painted as it lies.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/main_frame.h"
#include "programs/umlmodeller/view_kinds.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/gdi.h"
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

// A right click is for the item under the pointer, whichever was selected before: a package's menu
// with "New" open, not the class's selected before with "New" greyed.
TEST_F(TreeBarTest, ARightClick_SelectsTheItemUnderThePointer_AndShowsItsMenu) {
    CMClass* cls = NamedClass(root, "Order");
    app().RefreshModelViews();
    Select(cls->getOID());
    const HTREEITEM package = ItemOf(root->getOID());
    ASSERT_NE(package, 0u);
    RECT label{};
    label.left = static_cast<LONG>(package);
    ASSERT_TRUE(Tree()->SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    ::ClientToScreen(Tree()->m_hWnd, &at);
    ASSERT_TRUE(SetCursorPos(at.x, at.y));
    presenter_->clear();
    NMHDR header{Tree()->m_hWnd, 320, static_cast<UINT>(NM_RCLICK)};
    tree->SendMessage(WM_NOTIFY, 320, reinterpret_cast<LPARAM>(&header));  // no command chosen
    EXPECT_EQ(Tree()->GetSelectedItem(), package);
    ASSERT_EQ(presenter_->popupMenus().size(), 1u);
    presenter_->clear();
    presenter_->choosePopupCommand(32797);  // New > Class
    tree->SendMessage(WM_NOTIFY, 320, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(presenter_->popupMenus().size(), 2u);
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(root->getClassesCount(), 2) << "the package's New > Class";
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

// Where each child stands in the bar (client coordinates of the bar).
CRect PlacedIn(CWnd* bar, CWnd* child) {
    CRect r;
    child->GetWindowRect(&r);
    bar->ScreenToClient(&r);
    return r;
}

TEST_F(TreeBarTest, TheBar_FloatsByDoubleClick_DocksAtTheBottomByDrag_SizedAndLaidOutAsItLies) {
    CWnd* frame = app().MainFrame();
    CRect frameClient;
    frame->GetClientRect(&frameClient);
    CWnd* hide = tree->GetDlgItem(200);
    CWnd* documentation = tree->GetDlgItem(210);
    ASSERT_NE(hide, nullptr);
    ASSERT_NE(documentation, nullptr);
    struct Expect {
        int treeLeft, treeTop, right;  // margins
        bool buttonShown;
        POINT button;  // -1: the client width less 23
    };
    auto check = [&](const Expect& e, const char* where) {
        CRect client;
        tree->GetClientRect(&client);
        const int w = client.Width(), h = client.Height(), d = h / 5;
        EXPECT_EQ(PlacedIn(tree, Tree()), CRect(e.treeLeft, e.treeTop, w - e.right - 3, h - 5 - d - 2)) << where;
        EXPECT_EQ(PlacedIn(tree, documentation), CRect(e.treeLeft, h - 5 - d + 2, w - e.right - 3, h - 5)) << where;
        EXPECT_EQ(bool(hide->GetStyle() & WS_VISIBLE), e.buttonShown) << where;
        if (!e.buttonShown) return;
        const int x = e.button.x < 0 ? w - 23 : e.button.x;
        EXPECT_EQ(PlacedIn(tree, hide), CRect(x, e.button.y, x + 12, e.button.y + 12)) << where;
    };
    CRect bar;
    tree->GetWindowRect(&bar);
    EXPECT_EQ(tree->DockPosition(), Cws::Dock::Left);
    EXPECT_EQ(bar.Width(), 150) << "no width remembered yet";
    check({4, 20, 5, true, {-1, 5}}, "docked left");

    tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 10));
    ASSERT_TRUE(tree->IsFloating());
    EXPECT_EQ(tree->DockPosition(), Cws::Dock::Floating);
    CWnd* holder = tree->GetFloatingFrame();
    CString caption;
    holder->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Model Tree");
    CRect outer, inner;
    holder->GetWindowRect(&outer);
    holder->GetClientRect(&inner);
    EXPECT_EQ(PlacedIn(holder, tree), inner) << "the bar fills its floating window";
    check({5, 5, 8, false, {}}, "floating");
    // The floating window made 300 x 400 inside: the bar takes that size.
    holder->MoveWindow(outer.left, outer.top, 300 + outer.Width() - inner.Width(), 400 + outer.Height() - inner.Height());
    EXPECT_EQ(PlacedIn(holder, tree), CRect(0, 0, 300, 400));
    EXPECT_EQ(PlacedIn(tree, Tree()), CRect(5, 5, 289, 313));
    EXPECT_EQ(PlacedIn(tree, documentation), CRect(5, 317, 289, 395));

    tree->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 10));
    ASSERT_FALSE(tree->IsFloating());
    tree->GetWindowRect(&bar);
    EXPECT_EQ(bar.Width(), 150);
    EXPECT_EQ(tree->DockPosition(), Cws::Dock::Left);

    // Dragged down into the frame's bottom edge: docked at the bottom, 150 high, across the frame.
    POINT to{frameClient.Width() / 2, frameClient.bottom - 4};
    ::ClientToScreen(frame->m_hWnd, &to);
    ::ScreenToClient(tree->m_hWnd, &to);
    tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 100));
    tree->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    ASSERT_FALSE(tree->IsFloating());
    EXPECT_EQ(tree->DockPosition(), Cws::Dock::Bottom);
    tree->GetWindowRect(&bar);
    EXPECT_EQ(bar.Width(), frameClient.Width());
    EXPECT_EQ(bar.Height(), 150);
    check({18, 8, 0, true, {3, 8}}, "docked at the bottom");
    // Its sash is the top edge: let go 50 above the bar, it is 50 taller.
    tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 2));
    tree->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, -50));
    tree->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, -50));
    tree->GetWindowRect(&bar);
    EXPECT_EQ(bar.Height(), 200);
}

// The bands are the button face; the lines are highlight, face and shadow side by side (and black
// beyond for the bottom's sash): a gripper of two lines and the sash at the inner edge.
TEST_F(TreeBarTest, TheBarsBandsAndLines_ArePaintedForTheSideItLiesOn) {
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE),
                   shadow = GetSysColor(COLOR_BTNSHADOW), black = RGB(0, 0, 0);
    struct Pixel {
        int x, y;  // negative: from the right or bottom edge
        COLORREF colour;
        const char* what;
    };
    auto at = [](const RenderedImage& image, const Pixel& p) {
        return image.pixel(p.x < 0 ? image.width() + p.x : p.x, p.y < 0 ? image.height() + p.y : p.y);
    };
    auto render = [&] {
        ::InvalidateRect(tree->m_hWnd, nullptr, FALSE);
        return RenderWindowToImage(tree->m_hWnd);
    };
    EnsureGuiForTests();
    // Docked left, 150 wide: gripper lines at y 8 and 12 from x 6 to 120, the sash at x 145.
    RenderedImage image = render();
    ASSERT_EQ(image.width(), 150);
    const int mid = image.height() / 2;
    const Pixel left[] = {{2, 2, face, "top band"},          {20, 7, light, "gripper 1"}, {20, 8, face, "gripper 1"},
                          {20, 9, shadow, "gripper 1"},      {20, 10, face, "between"},   {20, 11, light, "gripper 2"},
                          {20, 12, face, "gripper 2"},       {20, 13, shadow, "gripper 2"}, {124, 9, face, "past the gripper"},
                          {144, mid, light, "sash"},         {145, mid, face, "sash"},    {146, mid, shadow, "sash"},
                          {147, mid, face, "no black line"}, {2, mid, face, "left band"}, {2, -3, face, "bottom band"}};
    for (const Pixel& p : left) EXPECT_EQ(at(image, p), p.colour) << "docked left: " << p.what << " " << p.x << "," << p.y;

    // At the bottom: the sash along the top with the black line, gripper lines at x 6 and 10 from y 24.
    CWnd* frame = app().MainFrame();
    app().MainFrame()->DockControlBar(tree, CBRS_ALIGN_BOTTOM);
    ASSERT_EQ(tree->DockPosition(), Cws::Dock::Bottom);
    image = render();
    ASSERT_EQ(image.height(), 150);
    const int x = image.width() / 2;
    const Pixel bottom[] = {{x, 0, light, "sash"},      {x, 1, face, "sash"},       {x, 2, shadow, "sash"},
                            {x, 3, black, "sash"},      {5, 60, light, "gripper 1"}, {6, 60, face, "gripper 1"},
                            {7, 60, shadow, "gripper 1"}, {8, 60, face, "between"}, {9, 60, light, "gripper 2"},
                            {10, 60, face, "gripper 2"}, {11, 60, shadow, "gripper 2"}, {5, 22, face, "above the gripper"},
                            {-3, 60, face, "right band"}};
    for (const Pixel& p : bottom) EXPECT_EQ(at(image, p), p.colour) << "docked at the bottom: " << p.what << " " << p.x << "," << p.y;

    // Floating: bands only.
    CRect placed;
    tree->GetWindowRect(&placed);
    frame->SendMessage(WM_NULL, 0, 0);
    app().MainFrame()->FloatControlBar(tree, CPoint(placed.left, placed.top));
    ASSERT_EQ(tree->DockPosition(), Cws::Dock::Floating);
    image = render();
    const int w = image.width(), h = image.height();
    EXPECT_EQ(image.count(RECT{0, 0, w, 5}, face), w * 5) << "the top edge";
    EXPECT_EQ(image.count(RECT{0, 0, 5, h}, face), 5 * h) << "the left edge";
    EXPECT_EQ(image.count(RECT{w - 10, 0, w, h}, face), 10 * h) << "the right band";
    EXPECT_EQ(image.count(RECT{0, h - 4, w, h}, face), w * 4) << "the bottom band";
}

// Whenever the tree paints, the item under the pointer is selected and its element's documentation
// shown, whatever kind it is (found by OID in the packages, the component packages and the state
// models, a component diagram by its name); over the top item only the selection moves, and an
// item of nothing documented (a state model) shows seven tabs.
TEST_F(TreeBarTest, TheDocumentationBox_FollowsTheItemUnderThePointer_AsTheTreePaints) {
    EnsureGuiForTests();
    CMClass* cls = NamedClass(root, "Order");
    cls->setDocumentation("Takes the orders");
    CMUseCase* pay = root->addUseCase(nullptr);
    pay->setDocumentation("Pays an order");
    CMComCat* comRoot = app().m_pModel->getRootComCat();
    CString engineName = "Engine";
    CMComElement* engine = comRoot->addComElement(&engineName, 0);
    engine->setDocumentation("Runs the parts");
    CMComDiagram* parts = comRoot->addComDiagram("Parts");
    parts->setDocumentation("The parts drawn");
    CMStateModel* stateModel = cls->GetStateModel();
    CString stepName = "Check";
    CMActivity* step = stateModel->CreateActivity(&stepName);
    step->setDocumentation("Checks the order");
    app().RefreshModelViews();
    HWND box = ::GetDlgItem(tree->m_hWnd, 210);
    auto documentation = [&] {
        char text[256] = {};
        ::GetWindowTextA(box, text, sizeof text);
        return std::string(text);
    };
    auto pointAt = [&](HTREEITEM item) {
        RECT label{};
        label.left = static_cast<LONG>(item);
        EXPECT_TRUE(Tree()->SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        // Near the label's start: a deep item's long label runs past the narrow tree's edge.
        POINT at{label.left + 5, (label.top + label.bottom) / 2};
        ::ClientToScreen(Tree()->m_hWnd, &at);
        SetCursorPos(at.x, at.y);
    };
    struct Case {
        HTREEITEM item;
        std::string shown;
    } cases[] = {
        {ItemOf(cls->getOID()), "Takes the orders"},       {ItemOf(pay->getOID()), "Pays an order"},
        {ItemOf(engine->getOID()), "Runs the parts"},      {ItemOf(parts->getOID()), "The parts drawn"},
        {ItemOf(step->getOID()), "Checks the order"},      {ItemOf(stateModel->getOID()), "\t\t\t\t\t\t\t"},
        {Tree()->GetRootItem(), "\t\t\t\t\t\t\t"},  // the top item: unchanged from the state model's
        {ItemOf(cls->getOID()), "Takes the orders"},
    };
    for (const Case& k : cases) {
        ASSERT_NE(k.item, 0u);
        SCOPED_TRACE(std::string(Tree()->GetItemText(k.item)));
        pointAt(k.item);
        ASSERT_FALSE(GrabWindowToImage(Tree()->m_hWnd).empty());  // the tree paints
        EXPECT_EQ(Tree()->GetSelectedItem(), k.item);
        EXPECT_EQ(documentation(), k.shown);
    }
    // A paint with the pointer off the items changes nothing.
    SetCursorPos(-500, -500);
    GrabWindowToImage(Tree()->m_hWnd);
    EXPECT_EQ(Tree()->GetSelectedItem(), ItemOf(cls->getOID()));
    EXPECT_EQ(documentation(), "Takes the orders");
}

// A move made with the arrow keys stays while the pointer rests over the tree, however often the
// tree paints; the pointer moved onto another item takes that one.
TEST_F(TreeBarTest, AnArrowKeyMove_StaysWhileThePointerRests_ThePointerMovedTakesItsItem) {
    EnsureGuiForTests();
    CMClass* order = NamedClass(root, "Order");
    CMClass* line = NamedClass(root, "Line");
    CMClass* stock = NamedClass(root, "Stock");
    app().RefreshModelViews();
    auto pointAt = [&](HTREEITEM item) {
        RECT label{};
        label.left = static_cast<LONG>(item);
        ASSERT_TRUE(Tree()->SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        POINT at{label.left + 5, (label.top + label.bottom) / 2};
        ::ClientToScreen(Tree()->m_hWnd, &at);
        SetCursorPos(at.x, at.y);
    };
    const HTREEITEM first = ItemOf(order->getOID());
    ASSERT_NE(first, 0u);
    pointAt(first);
    GrabWindowToImage(Tree()->m_hWnd);
    ASSERT_EQ(Tree()->GetSelectedItem(), first);
    Tree()->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    const HTREEITEM moved = Tree()->GetSelectedItem();
    ASSERT_NE(moved, first) << "the arrow key moves the selection";
    for (int paint = 0; paint < 3; ++paint) {
        GrabWindowToImage(Tree()->m_hWnd);
        EXPECT_EQ(Tree()->GetSelectedItem(), moved) << "paint " << paint;
    }
    // An item that is neither the one the pointer was over nor the one the keys moved to.
    const HTREEITEM other = ItemOf(line->getOID()) == moved ? ItemOf(stock->getOID()) : ItemOf(line->getOID());
    pointAt(other);
    GrabWindowToImage(Tree()->m_hWnd);
    EXPECT_EQ(Tree()->GetSelectedItem(), other);
}

// A command chosen in the shortcut menu acts on the item right-clicked, even when the tree paints
// with the pointer over another item before the command is handled (the menu closing uncovers the
// tree under the pointer, and the paint selects what lies there).
TEST_F(TreeBarTest, TheShortcutMenusCommand_ActsOnTheItemRightClicked_ThoughTheTreePaintsUnderAnotherFirst) {
    EnsureGuiForTests();
    app().RefreshModelViews();
    auto pointAt = [&](HTREEITEM item) {
        RECT label{};
        label.left = static_cast<LONG>(item);
        ASSERT_TRUE(Tree()->SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        POINT at{label.left + 5, (label.top + label.bottom) / 2};
        ::ClientToScreen(Tree()->m_hWnd, &at);
        SetCursorPos(at.x, at.y);
    };
    const HTREEITEM package = ItemOf(root->getOID());
    const LONG components = app().m_pModel->getRootComCat()->getOID();
    ASSERT_NE(package, 0u);
    const int classes = root->getClassesCount();
    pointAt(package);
    presenter_->clear();
    presenter_->choosePopupCommand(32797);  // New > Class
    NMHDR header{Tree()->m_hWnd, 320, static_cast<UINT>(NM_RCLICK)};
    tree->SendMessage(WM_NOTIFY, 320, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(presenter_->popupMenus().size(), 1u);
    ASSERT_NE(ItemOf(components), 0u);
    pointAt(ItemOf(components));
    GrabWindowToImage(Tree()->m_hWnd);  // the tree paints under the pointer
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(root->getClassesCount(), classes + 1) << "New > Class of the package right-clicked";
}

// While the sash is dragged an inverted line runs across the frame at the pointer, over the tree's
// neighbours (the diagrams' windows) as well; each move takes the last line away, and the release
// leaves none behind.
TEST_F(TreeBarTest, DraggingTheSash_DrawsAnInvertedLineAcrossTheFrameAndItsChildren_NoneLeftAfterRelease) {
    EnsureGuiForTests();
    CWnd* frame = app().MainFrame();
    CRect frameClient, barClient;
    frame->GetClientRect(&frameClient);
    tree->GetClientRect(&barClient);
    const int y = barClient.Height() / 2;
    // A column of the frame's client area in the frame's image (its menu bar above the client area).
    auto column = [&](const RenderedImage& image, int barX) {
        POINT at{barX, 0};
        ::ClientToScreen(tree->m_hWnd, &at);
        ::ScreenToClient(frame->m_hWnd, &at);
        const int top = image.height() - frameClient.Height();
        std::vector<COLORREF> pixels;
        for (int row = 0; row < frameClient.Height(); ++row) pixels.push_back(image.pixel(at.x, top + row));
        return pixels;
    };
    auto inverted = [](std::vector<COLORREF> pixels) {
        for (COLORREF& c : pixels) c = RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
        return pixels;
    };
    const RenderedImage before = GrabWindowToImage(frame->m_hWnd);
    ASSERT_FALSE(before.empty());
    ASSERT_GT(before.height(), frameClient.Height());
    const int start = barClient.right - 2, far = barClient.right + 200, near = barClient.right + 60;
    tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start, y));
    tree->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(far, y));
    RenderedImage dragging = GrabWindowToImage(frame->m_hWnd);
    EXPECT_EQ(column(dragging, far), inverted(column(before, far))) << "the line at the pointer, down the whole frame";
    EXPECT_EQ(column(dragging, far - 3), column(before, far - 3)) << "beside it";
    tree->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(near, y));
    dragging = GrabWindowToImage(frame->m_hWnd);
    EXPECT_EQ(column(dragging, far), column(before, far)) << "the last line taken away";
    EXPECT_EQ(column(dragging, near), inverted(column(before, near)));
    // Let go where the sash was: the bar keeps its width and the frame looks as before.
    tree->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barClient.right, y));
    tree->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(barClient.right, y));
    CRect after;
    tree->GetClientRect(&after);
    ASSERT_EQ(after.Width(), barClient.Width());
    const RenderedImage released = GrabWindowToImage(frame->m_hWnd);
    for (int x : {near, far, static_cast<int>(barClient.right)}) EXPECT_EQ(column(released, x), column(before, x)) << x;
}

// The documentation box shows its text in red on white, read-only as it is.
TEST_F(TreeBarTest, TheDocumentationBox_IsRedTextOnWhite) {
    EnsureGuiForTests();
    HWND box = ::GetDlgItem(tree->m_hWnd, 210);
    ASSERT_TRUE(::IsWindow(box));
    ::SetWindowTextA(box, "MMMMMMMM WWWWWWWW");
    const RenderedImage image = GrabWindowToImage(box);
    ASSERT_FALSE(image.empty());
    int red = 0, white = 0, other = 0;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) {
            const COLORREF c = image.pixel(x, y);
            if (c == RGB(255, 255, 255)) ++white;
            else if (GetRValue(c) >= 200 && GetGValue(c) == GetBValue(c)) ++red;  // red, or red blended into white
            else ++other;
        }
    EXPECT_GT(red, 20) << "red text";
    EXPECT_EQ(other, 0) << "nothing but red on white";
    EXPECT_GT(white, red) << "a white ground";
}

}  // namespace
