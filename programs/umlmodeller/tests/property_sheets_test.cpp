// The property sheets: names and their limit, the top-level package, new attributes, deletions
// that reach every diagram and close the documents of deleted diagrams, and component stereotypes
// that pick the shape.
#include "programs/umlmodeller/classora_dialogs.h"
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/property_sheets.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/prsht.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>

namespace {

std::string ItemText(HWND window, int id) {
    char text[1024] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

void Click(HWND page, int id) { SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(page, id))); }

// Selects the row of the list view with that text.
void SelectRow(HWND page, int id, const char* text) {
    HWND list = GetDlgItem(page, id);
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        char buffer[260] = {};
        LVITEMA item;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        if (std::string(buffer) != text) continue;
        LVITEMA state;
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }
}

class PropertySheetsTest : public ClassoraTest {
protected:
    CMCategory* Root() { return app().m_pModel->getRootCategory(); }
    HWND Page(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }
    // Each kind's count equals its open documents.
    void ExpectCountsMatchDocuments() {
        for (int kind = 0; kind < 6; ++kind) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(Counts(kind), static_cast<int>(Documents(kind).size()));
        }
    }
};

TEST_F(PropertySheetsTest, PackageName_Of236Bytes_IsRefused_AndOkWorksAgainAfterTheNextEdit) {
    Start();
    CMCategory* sales = NamedPackage(Root(), "Sales");
    const std::string fits(235, 'n');
    const std::string tooLong(236, 'n');
    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        HWND page = Page(sheet);
        EXPECT_EQ(ItemText(page, 1022), "Sales");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1022)));
        SetDlgItemTextA(page, 1022, tooLong.c_str());
        Click(page, 1046);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Sorry,can not accept more than 35 bytes"});
        EXPECT_STREQ(sales->getName(), "Sales");
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
        EXPECT_NE(Page(sheet), 0u) << "OK is refused while the name is refused";
        SetDlgItemTextA(page, 1022, fits.c_str());
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
        if (Page(sheet)) PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CCatSheet sheet("Package Properties", CCatSheet::PackageMode);
    sheet.m_pPackage = sales;
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(std::string(sales->getName()), fits);
    EXPECT_EQ(sheet.m_pPackage, sales);
}

TEST_F(PropertySheetsTest, TopLevelPackage_KeepsItsName_ButStoresItsStereotypeAndDocumentation) {
    Start();
    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        HWND page = Page(sheet);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1022)));
        EXPECT_EQ(ItemText(page, 1072), "");
        SetDlgItemTextA(page, 1013, "System");
        SetDlgItemTextA(page, 1018, "Everything");
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
    CMCategory* root = Root();
    app().ShowPackageProperties(&root);
    EXPECT_STREQ(Root()->getStereoType(), "System");
    EXPECT_STREQ(Root()->getDocumentation(), "Everything");
    EXPECT_STREQ(Root()->getName(), "Root");
}

TEST_F(PropertySheetsTest, NewAttribute_IsNamedByItsNumber_PublicOfTypeInt) {
    Start();
    CMClass* order = NamedClass(Root(), "Order");
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = Page(sheet);
        EXPECT_EQ(ItemText(page, 1043), "int") << "no attribute selected";
        Click(page, 1042);
        EXPECT_EQ(ItemText(page, 1022), "Attrib_1");
        EXPECT_EQ(IsDlgButtonChecked(page, 1036), static_cast<UINT>(BST_CHECKED));
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMClass* shown = order;
    app().ShowClassProperties(&shown);
    ASSERT_EQ(order->getAttributesCount(), 1);
    EXPECT_STREQ(order->getAttributeAt(0)->getName(), "Attrib_1");
    EXPECT_STREQ(order->getAttributeAt(0)->getType(), "int");
    EXPECT_EQ(order->getAttributeAt(0)->getScope(), 1);
    EXPECT_EQ(shown, order);
}

TEST_F(PropertySheetsTest, OperationPages_StoreDocumentationBeforeRefusingAName_AndPickTheLastOfANameForArguments) {
    Start();
    CMClass* order = NamedClass(Root(), "Order");
    CMOperation* first = order->addOperation("run");
    CMOperation* second = order->addOperation("run");
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
        HWND operations = Page(sheet);
        SendDlgItemMessageA(operations, 1039, CB_SETCURSEL, 0, 0);
        SendMessageA(operations, WM_COMMAND, MAKEWPARAM(1039, CBN_SELCHANGE), 0);
        SetDlgItemTextA(operations, 1018, "starts it");
        SetDlgItemTextA(operations, 1022, "");
        Click(operations, 1046);
        SendMessageA(sheet, PSM_SETCURSEL, 3, 0);
        HWND arguments = Page(sheet);
        SendDlgItemMessageA(arguments, 1039, CB_SETCURSEL, 0, 0);
        SendMessageA(arguments, WM_COMMAND, MAKEWPARAM(1039, CBN_SELCHANGE), 0);
        Click(arguments, 1048);
        EXPECT_EQ(ItemText(arguments, 1022), "Arg_1");
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMClass* shown = order;
    presenter_->answer(IDCANCEL);  // leaving the changed operations page: not saved again
    app().ShowClassProperties(&shown);
    EXPECT_EQ(BoxTexts().at(0), "Name is not valid");
    EXPECT_STREQ(first->getDocumentation(), "starts it");
    EXPECT_STREQ(first->getName(), "run");
    EXPECT_EQ(first->getParametersCount(), 0);
    ASSERT_EQ(second->getParametersCount(), 1);
    EXPECT_STREQ(second->getParameterAt(0)->getType(), "int");
}

TEST_F(PropertySheetsTest, InstancesAndSubDiagrams_ListWhereAnElementIsShown_AndItsOwnDiagrams) {
    Start();
    OpenOneOfEachKind();  // the class "Order" with its state diagram "Life", the sequence diagram "Steps"
    CMClass* order = Root()->findClass(CString("Order"));
    ASSERT_NE(order, nullptr);
    CMScenarioDiagram* steps = Root()->findScenarioDiagram("Steps");
    ASSERT_NE(steps, nullptr);
    CString objectName = "first";
    ASSERT_NE(steps->addScenarioObject(order, &objectName), nullptr);
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 4, 0);
        HWND instances = Page(sheet);
        EXPECT_EQ(ItemText(instances, 1043), "Class");
        EXPECT_EQ(ItemText(instances, 1004), "Root");
        EXPECT_EQ(SendDlgItemMessageA(instances, 1103, LVM_GETITEMCOUNT, 0, 0), 1) << "the sequence diagram";
        SendMessageA(sheet, PSM_SETCURSEL, 5, 0);
        HWND sub = Page(sheet);
        EXPECT_EQ(ItemText(sub, 1022), "Class Name");
        EXPECT_EQ(SendDlgItemMessageA(sub, 1103, LVM_GETITEMCOUNT, 0, 0), 1) << "the state diagram";
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMClass* shown = order;
    app().ShowClassProperties(&shown);
    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
        EXPECT_EQ(ItemText(Page(sheet), 1004), "None");
        SendMessageA(sheet, PSM_SETCURSEL, 3, 0);
        EXPECT_EQ(ItemText(Page(sheet), 1072), "Main");
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMCategory* root = Root();
    app().ShowPackageProperties(&root);
}

// The package list of a package's Diagrams page and the element list of a class's Sub Diagrams
// page drop as wide as their longest entry once painted; a short list drops as wide as the box.
TEST_F(PropertySheetsTest, DiagramsAndSubDiagramsPages_ListsDropAsWideAsTheirLongestEntry) {
    Start();
    OpenOneOfEachKind();
    CMClass* order = Root()->findClass(CString("Order"));
    ASSERT_NE(order, nullptr);
    auto dropped = [](HWND page, int combo) {
        InvalidateRect(page, nullptr, TRUE);
        UpdateWindow(page);
        RECT box;
        GetWindowRect(GetDlgItem(page, combo), &box);
        return std::pair{static_cast<int>(SendDlgItemMessageA(page, combo, CB_GETDROPPEDWIDTH, 0, 0)),
                         static_cast<int>(box.right - box.left)};
    };
    std::pair<int, int> shortList, longList, subDiagrams;
    CMCategory* root = Root();
    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        shortList = dropped(Page(sheet), 1104);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    app().ShowPackageProperties(&root);
    CString longName = "Packages of the orders taken at the counter and on the telephone line";
    ASSERT_NE(root->addNewCategory(&longName), nullptr);
    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        longList = dropped(Page(sheet), 1104);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    app().ShowPackageProperties(&root);
    EXPECT_EQ(shortList.first, shortList.second) << "no entry wider than the box";
    EXPECT_GT(longList.first, longList.second) << "the long package name";

    order->setName("Orders taken at the counter and on the telephone line of the shop");
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 5, 0);
        subDiagrams = dropped(Page(sheet), 1113);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMClass* shown = order;
    app().ShowClassProperties(&shown);
    EXPECT_GT(subDiagrams.first, subDiagrams.second) << "the class's long name";
}

TEST_F(PropertySheetsTest, DiagramProperty_KeepsTheNameOfMain_ButStoresItsDocumentation) {
    Start();
    CMClassDiagram* main = Root()->findClassDiagram("Main");
    presenter_->onDialog("#190", [](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1022)));
        EXPECT_EQ(ItemText(dialog, 1043), "CLASS DIAGRAM");
        EXPECT_EQ(GetDlgItem(dialog, 1019), 0u) << "not a use case's diagram";
        SetDlgItemTextA(dialog, 1018, "The overview");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    app().ShowDiagramProperties(main);
    EXPECT_STREQ(main->getDocumentation(), "The overview");
    EXPECT_STREQ(main->getName(), "Main");
}

// The parent field names the diagram's package for every kind, a sequence diagram's too.
TEST_F(PropertySheetsTest, DiagramProperty_ShowsThePackageOfEveryKindOfDiagram) {
    Start();
    CMCategory* sales = NamedPackage(Root(), "Sales");
    CMModelElement* diagrams[] = {sales->addClassDiagram("Sales classes"), sales->addUseCaseDiagram("Sales cases"),
                                  sales->addScenarioDiagram("Sales talk", 2)};
    for (CMModelElement* diagram : diagrams) {
        SCOPED_TRACE(static_cast<const char*>(diagram->getName()));
        std::string parent;
        presenter_->onDialog("#190", [&](HWND dialog) {
            parent = ItemText(dialog, 1004);
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        app().ShowDiagramProperties(diagram);
        EXPECT_EQ(parent, "Sales");
    }
}

TEST_F(PropertySheetsTest, DeletingAClassInItsSheet_RemovesItsBoxesFromEveryDiagram) {
    Start();
    OpenOneOfEachKind();
    CMClass* order = NamedClass(Root(), "Order");
    CDiagramDoc* main = Documents(kClassDocs).at(0);
    CDiagramDoc* cases = Documents(kUseCaseDocs).at(0);
    for (CDiagramDoc* document : {main, cases}) {
        Place(document, 0x0000000002000000ull, 200, 200, order->getOID());
        static_cast<CMClassDiagram*>(document->GetDiagram())->insertClass(order);
    }
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        presenter_->answer(IDOK);
        Click(Page(sheet), 1053);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMClass* shown = order;
    app().ShowClassProperties(&shown);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This will Delete the class From model. Are you sure !"});
    EXPECT_EQ(Root()->getClassesCount(), 0);
    for (CDiagramDoc* document : {main, cases}) {
        EXPECT_EQ(static_cast<CMClassDiagram*>(document->GetDiagram())->getClassesCount(), 0);
        EXPECT_EQ(NodeCount(document), 0);
        // Nothing to undo: an undo would bring back a box of a class that is gone.
        InvokeHelper(document->FirstView()->Control(), flow_dispid::Undo, DISPATCH_METHOD, nullptr, VTS_NONE);
        EXPECT_EQ(NodeCount(document), 0);
    }
}

TEST_F(PropertySheetsTest, DeletingAPackage_ClosesTheDocumentsOfItsDiagrams_NestedPackagesToo) {
    Start();
    CMCategory* sales = NamedPackage(Root(), "Sales");
    CMCategory* orders = NamedPackage(sales, "Orders");
    CMClass* invoice = NamedClass(orders, "Invoice");
    app().CreatePackageDiagram("Sales", sales, nullptr);
    app().CreatePackageDiagram("Orders", orders, nullptr);
    CString life = "Life";
    ASSERT_NE(app().NewStateActivityDiagram(invoice, &life, 0), nullptr);
    ExpectCountsMatchDocuments();
    ASSERT_EQ(Counts(kClassDocs), 3);
    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        presenter_->answer(IDOK);
        Click(Page(sheet), 1053);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMCategory* shown = sales;
    app().ShowPackageProperties(&shown);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Are you sure ? \nThis will remove all components related to this Package."});
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_TRUE(Titles(kStateActivityDocs).empty());
    ExpectCountsMatchDocuments();
    EXPECT_EQ(Root()->findCategory(CString("Orders")), nullptr);
}

TEST_F(PropertySheetsTest, DiagramsPage_DeletesADiagram_AndClosesItsDocumentOnce) {
    Start();
    CMCategory* sales = NamedPackage(Root(), "Sales");
    app().CreatePackageDiagram("Sales", sales, nullptr);
    CMComCat* components = app().m_pModel->getRootComCat();
    app().OpenComponentDiagramDocuments(components, nullptr, FALSE, "");
    CDiagramDoc* parts = app().OpenDiagramDocument(kComponentDocs, "Parts", FALSE);
    parts->AttachDiagram(components->addComDiagram("Parts"));
    ExpectCountsMatchDocuments();

    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = Page(sheet);
        EXPECT_EQ(SendDlgItemMessageA(page, 1103, LVM_GETITEMCOUNT, 0, 0), 1);
        SelectRow(page, 1103, "Sales");
        presenter_->answer(IDOK);
        Click(page, 1053);
        EXPECT_EQ(SendDlgItemMessageA(page, 1103, LVM_GETITEMCOUNT, 0, 0), 0);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMCategory* shown = sales;
    app().ShowPackageProperties(&shown);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(sales->getClassDiagramsCount(), 0);
    ExpectCountsMatchDocuments();

    presenter_->onDialog("Component Package Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = Page(sheet);
        SelectRow(page, 1103, "Parts");
        Click(page, 1053);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMComCat* shownComponents = components;
    app().ShowComPackageProperties(&shownComponents);
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
    EXPECT_EQ(Counts(kComponentDocs), 1);
    ExpectCountsMatchDocuments();
}

// Add on the Diagrams page of a component package asks the new diagram's name and makes the diagram
// in that package with its document.
TEST_F(PropertySheetsTest, ComponentPackageDiagramsPage_AddMakesAComponentDiagram) {
    Start();
    CMComCat* components = app().m_pModel->getRootComCat();
    CString partsName("Parts");
    CMComCat* parts = components->addNewComCat(&partsName);
    ASSERT_NE(parts, nullptr);
    int rows = -1;
    presenter_->onDialog("Component Package Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = Page(sheet);
        presenter_->onDialog("#224", [](HWND dialog) {
            SetDlgItemTextA(dialog, 1003, "Wiring");
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        Click(page, 1101);
        rows = static_cast<int>(SendDlgItemMessageA(page, 1103, LVM_GETITEMCOUNT, 0, 0));
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMComCat* shown = parts;
    app().ShowComPackageProperties(&shown);
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(parts->getComDiagramsCount(), 1);
    EXPECT_STREQ(parts->getComDiagramAt(0)->getName(), "Wiring");
    EXPECT_EQ(Titles(kComponentDocs), (std::vector<std::string>{"CMain", "Wiring"}));
    ExpectCountsMatchDocuments();
}

// Clicking a row of the Sub Diagrams page shows that diagram's documentation.
TEST_F(PropertySheetsTest, SubDiagramsPage_ClickingARowShowsItsDocumentation) {
    Start();
    CMClass* order = NamedClass(Root(), "Order");
    CString lifeName("Life"), flowName("Flow");
    order->GetStateModel()->CreateStateActivityDiagram(&lifeName, 0)->setDocumentation("How an order lives");
    order->GetStateModel()->CreateStateActivityDiagram(&flowName, 1)->setDocumentation("How an order flows");
    std::string shown;
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 5, 0);
        HWND page = Page(sheet);
        HWND list = GetDlgItem(page, 1103);
        SelectRow(page, 1103, "Flow");
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = 1103;
        click.hdr.code = NM_CLICK;
        click.iItem = 1;
        SendMessageA(page, WM_NOTIFY, 1103, reinterpret_cast<LPARAM>(&click));
        shown = ItemText(page, 1018);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMClass* opened = order;
    app().ShowClassProperties(&opened);
    EXPECT_EQ(shown, "How an order flows");
}

// View on the Sub Diagrams page brings the selected diagram's window to the front.
TEST_F(PropertySheetsTest, SubDiagramsPage_ViewBringsTheSelectedDiagramToTheFront) {
    Start();
    OpenOneOfEachKind();  // the class "Order" with its state diagram "Life"; "Parts" opened last
    CMClass* order = Root()->findClass(CString("Order"));
    ASSERT_NE(order, nullptr);
    ASSERT_NE(ActiveTitle(), "Life");
    std::string before, after;
    presenter_->onDialog("Class Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 5, 0);
        HWND page = Page(sheet);
        SelectRow(page, 1103, "Life");
        before = ActiveTitle();
        Click(page, 1109);
        after = ActiveTitle();
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMClass* shown = order;
    app().ShowClassProperties(&shown);
    EXPECT_NE(before, "Life");
    EXPECT_EQ(after, "Life");
}

TEST_F(PropertySheetsTest, NewDiagram_WithANameAndNoKind_AsksForBoth) {
    Start();
    CAddViewDlg dialog;
    presenter_->onDialog("#108", [](HWND window) {
        SetDlgItemTextA(window, 1003, "Flows");
        SendMessageA(window, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(window));
        SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must specify name and type"});
}

// The association sheet's tabs: the association page's own caption, then the two roles.
TEST_F(PropertySheetsTest, AssociationSheet_TabsReadAssociationSpecificationsRoleARoleB) {
    Start();
    CMAssociation* association = Root()->addAssociation(NamedClass(Root(), "Order"), NamedClass(Root(), "Line"), 0);
    std::vector<std::string> tabs;
    presenter_->onDialog("Association Properties", [&](HWND sheet) {
        HWND tab = PropSheet_GetTabControl(sheet);
        for (int i = 0; i < static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)); ++i) {
            char text[64] = {};
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            tabs.emplace_back(text);
        }
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    app().ShowAssociationProperties(association);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Association Specifications", "Role A", "Role B"}));
}

TEST_F(PropertySheetsTest, AssociationSheet_StoresEveryPageShown_OnOk) {
    Start();
    CMClass* order = NamedClass(Root(), "Order");
    CMClass* line = NamedClass(Root(), "Line");
    CMAssociation* association = Root()->addAssociation(order, line, 0);
    association->getRoleB()->setAggregate(true);
    presenter_->onDialog("Association Properties", [&](HWND sheet) {
        HWND page = Page(sheet);
        EXPECT_EQ(ItemText(page, 1054), "Order");
        EXPECT_EQ(ItemText(page, 1056), "Line");
        SetDlgItemTextA(page, 1022, "holds");
        SetDlgItemTextA(page, 1026, "");
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND roleA = Page(sheet);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(roleA, 1061))) << "role B is the aggregate already";
        SetDlgItemTextA(roleA, 1066, "2..7");
        SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
        HWND roleB = Page(sheet);
        EXPECT_EQ(ItemText(roleB, 1040), "Line");
        SendMessageA(roleB, WM_COMMAND, MAKEWPARAM(1064, BN_CLICKED), 0);
        CheckRadioButton(roleB, 1063, 1065, 1064);
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
    app().ShowAssociationProperties(association);
    EXPECT_STREQ(association->getName(), "holds");
    EXPECT_STREQ(association->getRoleA()->getName(), "");
    EXPECT_STREQ(association->getRoleA()->getCardinality(), "2..7");
    EXPECT_EQ(association->getRoleB()->getContainment(), 1);
    EXPECT_TRUE(association->getRoleB()->getAggregate());
}

TEST_F(PropertySheetsTest, ImplementsPage_ClassesDialogTogglesARealisationPerClick) {
    Start();
    NamedClass(Root(), "Order");
    CMClass* line = NamedClass(Root(), "Line");
    CString name = "Billing";
    CMComElement* billing = app().m_pModel->getRootComCat()->addComElement(&name, 0);
    auto click = [](HWND dialog, int row) {
        NMITEMACTIVATE note;
        note.hdr.hwndFrom = GetDlgItem(dialog, 1103);
        note.hdr.idFrom = 1103;
        note.hdr.code = NM_CLICK;
        note.iItem = row;
        SendMessageA(dialog, WM_NOTIFY, 1103, reinterpret_cast<LPARAM>(&note));
    };
    presenter_->onDialog("#227", [&](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1103, LVM_GETITEMCOUNT, 0, 0), 2);
        click(dialog, 1);
        click(dialog, 0);
        click(dialog, 0);  // the same row twice: as it was
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    presenter_->onDialog("Component Properties", [&](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = Page(sheet);
        Click(page, 1101);
        EXPECT_EQ(SendDlgItemMessageA(page, 1103, LVM_GETITEMCOUNT, 0, 0), 1);
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMComElement* shown = billing;
    app().ShowComElementProperties(&shown);
    ASSERT_EQ(billing->getClassesCount(), 1);
    EXPECT_EQ(billing->getClassAt(0), line);
}

TEST_F(PropertySheetsTest, ComponentStereotype_PicksTheShapeOfItsKind) {
    Start();
    CDiagramDoc* cmain = Documents(kComponentDocs).at(0);
    CDiagramView* view = cmain->FirstView();
    const uint16_t id = view->CreateNewNode(200, 200, 0x0000020000000000ull);
    ASSERT_NE(id, 0);
    CNode* node = view->FindNodeById(id);
    auto* diagram = static_cast<CMComDiagram*>(cmain->GetDiagram());
    CMComElement* element = diagram->getComElement(node->m_modelOid);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->getStereoType(), "Component");
    struct Case {
        const char* stereotype;
        uint64_t kind;
        int type;
    } cases[] = {{"Data base", 0x0000200000000000ull, 4}, {"Warehouse", 0x0000020000000000ull, 0}, {"Task", 0x0000100000000000ull, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stereotype);
        presenter_->onDialog(std::string(element->getComCat()->GetComElementStereoTypeString(element->getType())) + " Properties",
                             [&](HWND sheet) {
                                 SetDlgItemTextA(Page(sheet), 1013, c.stereotype);
                                 SendMessageA(sheet, WM_COMMAND, IDOK, 0);
                             });
        view->OnGetNodeProperty(view->FindNodeById(id));
        EXPECT_EQ(view->FindNodeById(id)->m_kind, c.kind);
        EXPECT_EQ(element->getType(), c.type);
    }
}

// Every page of the package sheet shows its texts whole: the Sub Diagrams page's "Add Activity
// Diagram" was cut off at both ends.
TEST_F(PropertySheetsTest, PackageSheetPages_ShowEveryTextWhole) {
    EnsureGuiForTests();  // the texts are measured in the toolkit's fonts
    Start();
    presenter_->onDialog("Package Properties", [&](HWND sheet) {
        const char* names[] = {"General", "Diagrams", "Instances", "Sub Diagrams"};
        for (int page = 0; page < 4; ++page) {
            SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
            EXPECT_THAT(DialogLayoutFaults(Page(sheet)), testing::IsEmpty()) << names[page];
        }
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    CMCategory* root = Root();
    app().ShowPackageProperties(&root);
}

}  // namespace
