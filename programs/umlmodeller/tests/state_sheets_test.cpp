// The sheets and dialogs of state and activity diagram elements: the name limit of the General
// page, the action trigger, the trigger event made only when the transition sheet is stored, and
// the swimlane name checked by the state model.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/prsht.h"
#include "platform/win32/window.h"

namespace {

void Choose(HWND dialog, int id, int index) {
    HWND combo = GetDlgItem(dialog, id);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), static_cast<LPARAM>(combo));
}

void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class StateSheetsTest : public ClassoraTest {
protected:
    void SetUp() override {
        ClassoraTest::SetUp();
        Start();
        stateModel = app().m_pModel->CreateStateModel(NamedClass(app().m_pModel->getRootCategory(), "Order"));
        CString a = "Open", b = "Closed";
        open = stateModel->CreateState(&a, 0);
        closed = stateModel->CreateState(&b, 0);
    }
    CMStateModel* stateModel = nullptr;
    CMState* open = nullptr;
    CMState* closed = nullptr;
};

// The windows of a transition, an object instance, an object flow and a swimlane carry their own
// captions, word for word.
TEST_F(StateSheetsTest, ElementWindows_CarryTheirOwnCaptions) {
    CString laneName = "Desk", objectName = "Slip", activityName = "Take";
    CMObjectInst* slip = stateModel->CreateObjectInst(&objectName);
    CMActivity* take = stateModel->CreateActivity(&activityName);
    struct Row {
        CMModelElement* element;
        const char* window;  // the sheet's caption, or the dialog's template
        const char* caption;
    } rows[] = {
        {open->AddTransition(closed), "Transition Specification", "Transition Specification"},
        {slip, "Object Instance Specification", "Object Instance Specification"},
        {stateModel->CreateObjectFlow(take, slip), "#213", "ObjectFlow Specification"},
        {stateModel->CreateSwimLane(&laneName), "#201", "Swimlane Specification"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        ASSERT_NE(row.element, nullptr);
        std::string caption;
        presenter_->onDialog(row.window, [&caption](HWND window) {
            char text[128] = {};
            GetWindowTextA(window, text, sizeof text);
            caption = text;
            SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        app().ShowStateElementProperties(row.element);
        EXPECT_EQ(caption, row.caption);
    }
}

TEST_F(StateSheetsTest, AStateNameOf300CharactersIsStoredAsItsFirst235) {
    const std::string longName(300, 'n');
    presenter_->onDialog("State Properties", [&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        SetDlgItemTextA(page, 1022, longName.c_str());
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
    app().ShowStateElementProperties(open);
    EXPECT_EQ(std::string(open->getName()), longName.substr(0, 235));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StateSheetsTest, TheStereotypeListHoldsEveryDistinctStereotype_MoreThan200) {
    for (int i = 0; i < 250; ++i) {
        CString name, stereotype;
        name.Format("S%d", i);
        stereotype.Format("kind %d", i);
        stateModel->CreateState(&name, 0)->setStereoType(stereotype);
    }
    // One more written in other letters is the same stereotype.
    CString same = "Same";
    stateModel->CreateState(&same, 0)->setStereoType("KIND 7");
    LRESULT count = 0;
    presenter_->onDialog("State Properties", [&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        count = SendMessageA(GetDlgItem(page, 1013), CB_GETCOUNT, 0, 0);
        SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    app().ShowStateElementProperties(open);
    EXPECT_EQ(count, 250);
}

TEST_F(StateSheetsTest, EntryChosenForAnActionWithATrigger_DeletesTheTrigger) {
    CMAction* action = open->AddEventAction("ring", "bell");
    ASSERT_NE(action->GetOnEvent(), nullptr);
    presenter_->onDialog("#203", [](HWND dialog) {
        Choose(dialog, 1013, 1);  // "Entry"
        Choose(dialog, 1025, 0);  // "Action"
        Press(dialog, IDOK);
    });
    app().ShowStateElementProperties(action);
    EXPECT_EQ(action->GetActionType(), 2);
    EXPECT_EQ(action->GetOnEvent(), nullptr);
    EXPECT_EQ(std::string(action->getName()), "ring");
}

TEST_F(StateSheetsTest, SendEventAlwaysNamesTheSentEventEvent) {
    CMAction* action = open->AddDoAction("tell");
    presenter_->onDialog("#203", [](HWND dialog) {
        Choose(dialog, 1025, 1);  // "Send Event"
        SetDlgItemTextA(dialog, 1006, "arg");
        SetDlgItemTextA(dialog, 1007, "clerk");
        Press(dialog, IDOK);
    });
    app().ShowStateElementProperties(action);
    ASSERT_NE(action->GetSendEvent(), nullptr);
    EXPECT_EQ(std::string(action->GetSendEvent()->getName()), "Event");
    EXPECT_EQ(std::string(action->GetSendEvent()->GetArguments()), "arg");
    EXPECT_EQ(std::string(action->GetTarget()), "clerk");
}

TEST_F(StateSheetsTest, TypingATriggerEvent_ThenCancel_LeavesNoEvent_ThenOkMakesIt) {
    CMTransition* transition = open->AddTransition(closed);
    ASSERT_EQ(transition->GetTriggerEvent(), nullptr);
    auto typeAndPress = [&](int button) {
        presenter_->onDialog("Transition Specification", [button](HWND sheet) {
            HWND page = PropSheet_GetCurrentPageHwnd(sheet);
            SetDlgItemTextA(page, 1117, "p");
            SetDlgItemTextA(page, 1117, "paid");
            SendMessageA(sheet, WM_COMMAND, button, 0);
        });
        app().ShowStateElementProperties(transition);
    };
    typeAndPress(IDCANCEL);
    EXPECT_EQ(transition->GetTriggerEvent(), nullptr);
    typeAndPress(IDOK);
    ASSERT_NE(transition->GetTriggerEvent(), nullptr);
    EXPECT_EQ(std::string(transition->GetTriggerEvent()->getName()), "paid");
}

TEST_F(StateSheetsTest, TheDetailPageWithoutATriggerEvent_MakesOneNamedBlankHoldingTheGuard) {
    CMTransition* transition = open->AddTransition(closed);
    presenter_->onDialog("Transition Specification", [](HWND sheet) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        SetDlgItemTextA(page, 1119, "x > 1");
        SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
    app().ShowStateElementProperties(transition);
    ASSERT_NE(transition->GetTriggerEvent(), nullptr);
    EXPECT_EQ(std::string(transition->GetTriggerEvent()->getName()), " ");
    EXPECT_EQ(std::string(transition->GetTriggerEvent()->GetCondition()), "x > 1");
    ASSERT_NE(transition->GetTriggerAction(), nullptr);
    ASSERT_NE(transition->GetTriggerAction()->GetSendEvent(), nullptr);
    EXPECT_EQ(std::string(transition->GetTriggerAction()->getName()), "");
}

TEST_F(StateSheetsTest, ASwimlaneRenamedToItsSiblingsName_IsRefusedAndStaysOpen) {
    CString first = "Sales", second = "Store";
    stateModel->CreateSwimLane(&first);
    CMSwimLane* lane = stateModel->CreateSwimLane(&second);
    bool stillOpen = false;
    bool stillOpenWithBlanks = false;
    presenter_->onDialog("#201", [&](HWND dialog) {
        SetDlgItemTextA(dialog, 1022, "Sales");
        Press(dialog, IDOK);
        stillOpen = IsWindow(dialog) != FALSE;
        // The name is stored trimmed: with blanks around it, it is still the sibling's.
        SetDlgItemTextA(dialog, 1022, "  Sales ");
        Press(dialog, IDOK);
        stillOpenWithBlanks = IsWindow(dialog) != FALSE;
        SetDlgItemTextA(dialog, 1022, "Depot");
        Press(dialog, IDOK);
    });
    app().ShowStateElementProperties(lane);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(stillOpenWithBlanks);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Invalid Swinlane Name.", "Invalid Swinlane Name."}));
    EXPECT_EQ(std::string(lane->getName()), "Depot");
}

}  // namespace
