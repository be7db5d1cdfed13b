// The sheets of decisions and synchronization bars: the stereotype choices (letter case ignored,
// however many), the question when a changed General page is left, and OK on the Transitions page.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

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
