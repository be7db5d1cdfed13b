// The sheets of decisions, synchronization bars and object instances: the stereotype choices
// (letter case ignored, however many), the question when a changed General page is left, OK on the
// Transitions page, the object's incoming and outgoing flows, and the object flow's dialog.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/prsht.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace {

constexpr int kName = 1022;
constexpr int kStereotype = 1013;
constexpr int kSwimlane = 1017;

class ActivitySheetsTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        stateModel = app().m_pModel->CreateStateModel(NamedClass(app().m_pModel->getRootCategory(), "Order"));
        CString name = "Check";
        decision = stateModel->CreateDecision(&name);
    }
    static std::vector<std::string> Entries(HWND combo) {
        std::vector<std::string> entries;
        const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    CMStateModel* stateModel = nullptr;
    CMDecision* decision = nullptr;
};

TEST_F(ActivitySheetsTest, DecisionStereotypes_OneEntryPerLetterCase_InTheFormMetFirst_NoSwimlane) {
    decision->setStereoType("Foo");
    CString other = "Other";
    stateModel->CreateDecision(&other)->setStereoType("foo");
    std::vector<std::string> entries;
    std::string lane = "x";
    presenter_->onDialog("Decision Properties", [&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        entries = Entries(GetDlgItem(page, kStereotype));
        char text[64] = {};
        GetDlgItemTextA(page, kSwimlane, text, sizeof text);
        lane = text;
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    app().ShowStateElementProperties(decision);
    EXPECT_EQ(entries, std::vector<std::string>{"Foo"});
    EXPECT_EQ(lane, "");
}

TEST_F(ActivitySheetsTest, SynchronizationStereotypes_250DistinctAreAllListed) {
    CString barName = "Bar";
    CMSynchronization* bar = stateModel->CreateSynchronization(&barName, 1);
    for (int i = 0; i < 250; ++i) {
        CString name, stereotype;
        name.Format("B%d", i);
        stereotype.Format("kind %d", i);
        stateModel->CreateSynchronization(&name, 1)->setStereoType(stereotype);
    }
    LRESULT count = 0;
    presenter_->onDialog("Synchronization Properties", [&](HWND sheet) {
        count = SendMessageA(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), kStereotype), CB_GETCOUNT, 0, 0);
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    app().ShowStateElementProperties(bar);
    EXPECT_EQ(count, 250);
}

TEST_F(ActivitySheetsTest, LeavingAChangedGeneralPage_AsksSaveChanges_OkOnTransitionsDoesNotApplyAgain) {
    presenter_->answer(IDCANCEL);  // "SaveChanges?" answered Cancel: the change is dropped
    presenter_->onDialog("Decision Properties", [&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        SetDlgItemTextA(page, kName, "Renamed");
        PropSheet_SetCurSel(sheet, 0, 1);
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
    app().ShowStateElementProperties(decision);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"SaveChanges?"});
    EXPECT_EQ(std::string(decision->getName()), "Check");

    presenter_->clear();
    presenter_->answer(IDOK);
    app().ShowStateElementProperties(decision);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"SaveChanges?"});
    EXPECT_EQ(std::string(decision->getName()), "Renamed");
}

}  // namespace

namespace {

TEST_F(ActivitySheetsTest, ObjectInstance_Persistence1ShowsPersistent_NoneClearsTheClass) {
    CString objectName = "Slip";
    CMObjectInst* slip = stateModel->CreateObjectInst(&objectName);
    CMClass* order = app().m_pModel->getRootCategory()->findClassAll(CString("Order"));
    ASSERT_NE(order, nullptr);
    slip->SetPersistence(1);
    slip->SetClass(order);
    bool persistent = false, isStatic = true, transient = true;
    presenter_->onDialog("Object Instance Specification", [&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        persistent = IsDlgButtonChecked(page, 1015) == BST_CHECKED;
        isStatic = IsDlgButtonChecked(page, 1068) == BST_CHECKED;
        transient = IsDlgButtonChecked(page, 1012) == BST_CHECKED;
        HWND classes = GetDlgItem(page, 1013);
        const LRESULT none = SendMessageA(classes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("<None>"));
        SendMessageA(classes, CB_SETCURSEL, static_cast<WPARAM>(none), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), static_cast<LPARAM>(classes));
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
    app().ShowStateElementProperties(slip);
    EXPECT_TRUE(persistent);
    EXPECT_FALSE(isStatic);
    EXPECT_FALSE(transient);
    EXPECT_EQ(slip->GetClass(), nullptr);
    EXPECT_EQ(slip->GetPersistence(), 1);
}

}  // namespace

// The object instance sheet's flow lists and the object flow dialog.
namespace {

constexpr int kFlowList = 1114;
constexpr int kFlowClass = 1040;
constexpr int kDocumentation = 1018;

std::string FlowRowText(HWND list, int row) {
    char text[256] = {};
    LVITEMA item;
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<std::string> FlowRows(HWND list) {
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) rows.push_back(FlowRowText(list, i));
    return rows;
}

std::string FlowField(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The sheet's page `index` made current; its list of flows.
HWND FlowPage(HWND sheet, int index) {
    PropSheet_SetCurSel(sheet, 0, index);
    return GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), kFlowList);
}

class ObjectFlowSheetsTest : public ActivitySheetsTest {
protected:
    void SetUp() override {
        ActivitySheetsTest::SetUp();
        CString slipName = "Slip", otherName = "Other", takeName = "Take", shipName = "Ship";
        slip = stateModel->CreateObjectInst(&slipName);
        other = stateModel->CreateObjectInst(&otherName);
        take = stateModel->CreateActivity(&takeName);
        ship = stateModel->CreateActivity(&shipName);
        produces = Flow(take, slip, "produces");
        Flow(take, other, "elsewhere");
        consumes = Flow(slip, ship, "consumes");
    }
    CMObjectFlow* Flow(CMModelElement* from, CMModelElement* to, const char* name) {
        CMObjectFlow* flow = stateModel->CreateObjectFlow(from, to);
        flow->setName(name);
        return flow;
    }
    CMObjectInst* slip = nullptr;
    CMObjectInst* other = nullptr;
    CMActivity* take = nullptr;
    CMActivity* ship = nullptr;
    CMObjectFlow* produces = nullptr;
    CMObjectFlow* consumes = nullptr;
};

TEST_F(ObjectFlowSheetsTest, TheSheetsFlowPages_ListTheFlowsEndingAndStartingAtTheObject_InOneLeftColumnAcrossThePage) {
    Flow(ship, slip, "returned");
    std::vector<std::string> tabs;
    std::vector<std::string> incoming, outgoing;
    std::string heading;
    int format = -1, width = 0, listWidth = 1;
    double listSpan = 0;
    presenter_->onDialog("Object Instance Specification", [&](HWND sheet) {
        HWND tab = PropSheet_GetTabControl(sheet);
        for (int i = 0; i < static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)); ++i) {
            char text[64] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            tabs.emplace_back(text);
        }
        HWND list = FlowPage(sheet, 1);
        incoming = FlowRows(list);
        char text[64] = {};
        LVCOLUMNA column;
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        heading = text;
        format = column.fmt;
        width = column.cx;
        RECT client{0, 0, 0, 0};
        GetClientRect(list, &client);
        listWidth = client.right - client.left;
        RECT page{0, 0, 0, 0}, box{0, 0, 0, 0};
        GetWindowRect(PropSheet_GetCurrentPageHwnd(sheet), &page);
        GetWindowRect(list, &box);
        listSpan = static_cast<double>(box.right - box.left) / (page.right - page.left);
        EXPECT_FALSE(SendMessageA(list, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)));
        outgoing = FlowRows(FlowPage(sheet, 2));
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    app().ShowStateElementProperties(slip);
    EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Incoming Objects Flows", "Outgoing Object Flows"}));
    EXPECT_EQ(incoming, (std::vector<std::string>{"produces", "returned"}));
    EXPECT_EQ(outgoing, std::vector<std::string>{"consumes"});
    EXPECT_EQ(heading, "Name");
    EXPECT_EQ(format, 0);
    EXPECT_EQ(width, listWidth);  // no horizontal scroll bar
    EXPECT_GT(listSpan, 0.9);
}

TEST_F(ObjectFlowSheetsTest, DoubleClickingARow_EditsItsFlow_TheRowShowsTheNewNameAtOnce) {
    struct Case {
        int page;
        std::string className;  // the flow's source when that is an activity
    };
    for (const Case& c : {Case{1, "Take"}, Case{2, ""}}) {
        SCOPED_TRACE(c.page);
        CMObjectFlow* flow = c.page == 1 ? produces : consumes;
        const std::string renamed = c.page == 1 ? "makes" : "uses";
        std::string name, shownClass, rowAfter;
        presenter_->onDialog("#213", [&](HWND dialog) {
            name = FlowField(dialog, kName);
            shownClass = FlowField(dialog, kFlowClass);
            SetDlgItemTextA(dialog, kName, renamed.c_str());
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        presenter_->onDialog("Object Instance Specification", [&](HWND sheet) {
            HWND list = FlowPage(sheet, c.page);
            RECT r;
            r.left = LVIR_LABEL;
            ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
            const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageA(list, WM_LBUTTONUP, 0, at);
            SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            rowAfter = FlowRowText(list, 0);
            SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
        });
        app().ShowStateElementProperties(slip);
        EXPECT_EQ(name, c.page == 1 ? "produces" : "consumes");
        EXPECT_EQ(shownClass, c.className);
        EXPECT_EQ(rowAfter, renamed);
        EXPECT_EQ(std::string(flow->getName()), renamed);
    }
}

TEST_F(ObjectFlowSheetsTest, MoreThan200Flows_AllListed_TheLastRowEditsItsOwnFlow) {
    CMObjectFlow* last = nullptr;
    for (int i = 0; i < 250; ++i) {
        CString name;
        name.Format("Step %d", i);
        CString flowName;
        flowName.Format("flow %d", i);
        last = Flow(stateModel->CreateActivity(&name), slip, flowName);
    }
    LRESULT rows = 0;
    std::string opened;
    presenter_->onDialog("#213", [&](HWND dialog) {
        opened = FlowField(dialog, kName);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    presenter_->onDialog("Object Instance Specification", [&](HWND sheet) {
        HWND list = FlowPage(sheet, 1);
        rows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        LVITEMA state;
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(rows - 1), reinterpret_cast<LPARAM>(&state));
        NMHDR header;
        header.hwndFrom = list;
        header.idFrom = kFlowList;
        header.code = NM_DBLCLK;
        EXPECT_EQ(SendMessageA(GetParent(list), WM_NOTIFY, kFlowList, reinterpret_cast<LPARAM>(&header)), 0);
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    app().ShowStateElementProperties(slip);
    EXPECT_EQ(rows, 251);  // "produces" and the 250
    EXPECT_EQ(opened, std::string(last->getName()));
}

TEST_F(ObjectFlowSheetsTest, FlowDialog_StereotypesOncePerLetterCase_CancelKeepsAll_OkWritesNameStereotypeDocumentation) {
    produces->setStereoType("Paper");
    consumes->setStereoType("paper");
    consumes->setDocumentation("old notes");
    struct Case {
        int button;
        std::string name, stereotype, documentation;
    };
    for (const Case& c : {Case{IDCANCEL, "consumes", "paper", "old notes"}, Case{IDOK, "ships", "Parcel", "new notes"}}) {
        SCOPED_TRACE(c.button);
        std::vector<std::string> entries;
        std::string shownStereotype, shownDocumentation;
        presenter_->onDialog("#213", [&](HWND dialog) {
            entries = Entries(GetDlgItem(dialog, kStereotype));
            shownStereotype = FlowField(dialog, kStereotype);
            shownDocumentation = FlowField(dialog, kDocumentation);
            SetDlgItemTextA(dialog, kName, "ships");
            SetDlgItemTextA(dialog, kStereotype, " Parcel ");
            SetDlgItemTextA(dialog, kDocumentation, "new notes");
            SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        });
        app().ShowStateElementProperties(consumes);
        EXPECT_EQ(entries, std::vector<std::string>{"Paper"});
        if (c.button == IDCANCEL) {
            EXPECT_EQ(shownStereotype, "paper");
            EXPECT_EQ(shownDocumentation, "old notes");
        }
        EXPECT_EQ(std::string(consumes->getName()), c.name);
        EXPECT_EQ(std::string(consumes->getStereoType()), c.stereotype);
        EXPECT_EQ(std::string(consumes->getDocumentation()), c.documentation);
    }
}

}  // namespace
