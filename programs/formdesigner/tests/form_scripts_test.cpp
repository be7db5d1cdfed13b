// The scripts a form holds, run while the form runs: its controls are live windows, the script runs
// when run mode begins and answers its objects' events, a fault is shown with its line, and leaving
// run mode ends the windows and what the script changed.
#include "programs/formdesigner/tests/panelcraft_fixture.h"

#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <string>

namespace {

using FormScriptsTest = PanelcraftTest;

std::string WindowText(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(FormScriptsTest, TheScriptRunsWithTheFormAndAnswersTheEventsOfItsLiveControls) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CHyperOb* button = view->CreateFormObject(60454, RECT{10, 10, 90, 34});
    CHyperOb* edit = view->CreateFormObject(60453, RECT{10, 40, 150, 60});
    CHyperOb* check = view->CreateFormObject(60466, RECT{10, 70, 150, 90});
    CHyperOb* text = view->CreateFormObject(60448, RECT{10, 100, 150, 120});
    ASSERT_EQ(CString("Button1"), button->GetCode());
    ASSERT_EQ(CString("EditBox1"), edit->GetCode());
    ASSERT_EQ(CString("CheckButton1"), check->GetCode());
    ASSERT_EQ(CString("Text1"), text->GetCode());
    view->GetViewOb()->m_script =
        "changes = 0\n"
        "EditBox1.Text = \"ready\"\n"
        "Sub Button1_Click()\n"
        "  EditBox1.Text = EditBox1.Text & \"!\"\n"
        "  If CheckButton1.Value = 1 Then Text1.Text = \"checked\"\n"
        "End Sub\n"
        "Sub Text1_Click()\n"
        "  MsgBox \"text \" & EditBox1.Text & \" \" & changes\n"
        "End Sub\n"
        "Sub EditBox1_Change()\n"
        "  changes = changes + 1\n"
        "End Sub\n";
    const CString designText = edit->m_text;
    view->DoSetupMode(1);
    ASSERT_NE(0u, edit->LiveWindow());
    ASSERT_NE(0u, button->LiveWindow());
    EXPECT_EQ(0u, text->LiveWindow()) << "a text stays drawn";
    EXPECT_EQ("ready", WindowText(edit->LiveWindow()));
    SendMessageA(check->LiveWindow(), BM_CLICK, 0, 0);
    EXPECT_EQ(BST_CHECKED, static_cast<WPARAM>(SendMessageA(check->LiveWindow(), BM_GETCHECK, 0, 0)));
    SendMessageA(button->LiveWindow(), BM_CLICK, 0, 0);
    EXPECT_EQ("ready!", WindowText(edit->LiveWindow()));
    EXPECT_EQ(CString("checked"), text->m_text);
    // A click on the drawn text runs its Click; the edit field's changes were counted.
    view->OnButtonDown(POINT{20, 110});
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ("text ready! 2", BoxTexts()[0]);
    EXPECT_EQ(0, view->LastScriptFault().line);
    // Back in edit mode the windows are gone and the objects look as they were drawn.
    const HWND live = edit->LiveWindow();
    view->DoSetupMode(0);
    EXPECT_EQ(0u, edit->LiveWindow());
    EXPECT_FALSE(IsWindow(live));
    EXPECT_EQ(designText, edit->m_text);
    EXPECT_NE(CString("checked"), text->m_text);
    EXPECT_EQ(kVbsNoForm, vbsRun(view->GetSafeHwnd()));
}

TEST_F(FormScriptsTest, AFaultyScriptIsShownWithItsLineAndTheFormRunsOn) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CHyperOb* button = view->CreateFormObject(60454, RECT{10, 10, 90, 34});
    struct Case {
        const char* script;
        bool onClick;
        const char* shown;
    };
    const Case cases[] = {
        {"x = 1\ny = (2\n", false, "The form's script stopped.\nLine 2: Expected ')' at the end of the statement"},
        {"Sub Button1_Click()\n  x = 1 / 0\nEnd Sub\n", true, "The form's script stopped.\nLine 2: Division by zero"},
        {"Button1.Colour = 3\n", false, "The form's script stopped.\nLine 1: Object doesn't support the property 'Colour'"},
    };
    for (const Case& c : cases) {
        const size_t before = BoxTexts().size();
        view->GetViewOb()->m_script = c.script;
        view->DoSetupMode(1);
        ASSERT_NE(0u, button->LiveWindow()) << c.script;
        if (c.onClick) SendMessageA(button->LiveWindow(), BM_CLICK, 0, 0);
        ASSERT_EQ(before + 1, BoxTexts().size()) << c.script;
        EXPECT_EQ(c.shown, BoxTexts().back());
        EXPECT_EQ("Script Error", presenter_->boxes().back().caption);
        view->DoSetupMode(0);
    }
}

TEST_F(FormScriptsTest, ScriptsReachAHoldersObjectsAndOpenAndCloseIt) {
    const std::string inner = SavedForm("inner.pnq");  // Button1 and Text1
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    auto* holder = static_cast<CXViewContOb*>(view->CreateFormObject(32779, RECT{200, 100, 400, 300}));
    holder->m_path = inner.c_str();
    CHyperOb* button = view->CreateFormObject(60454, RECT{10, 10, 90, 34});
    view->GetViewOb()->m_script =
        "ViewHolder1.GetObByCode(\"Button1\").Text = \"inside\"\n"
        "MsgBox ViewHolder1.GetObByCode(\"Text1\").Code & \" \" & (ViewHolder1.ViewTag <> \"\")\n"
        "Sub Button1_Click()\n"
        "  ViewHolder1.Close\n"
        "End Sub\n";
    view->DoSetupMode(1);
    CHyperOb* innerButton = view->FindByCode("VC00Button1");
    ASSERT_NE(nullptr, innerButton);
    ASSERT_NE(0u, innerButton->LiveWindow()) << "a holder's controls are live too";
    EXPECT_EQ("inside", WindowText(innerButton->LiveWindow()));
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ("VC00Text1 True", BoxTexts()[0]);
    SendMessageA(button->LiveWindow(), BM_CLICK, 0, 0);
    EXPECT_EQ(-1, holder->m_slot);
    view->SendMessage(kMsgReloadHolder, 0, 0);  // what the posted message does
    EXPECT_EQ(nullptr, view->FindByCode("VC00Button1"));
    view->DoSetupMode(0);
}

// A script that loops for ever runs until its user ends run mode: the program's messages go on
// being handled while it loops (here the Edit Mode command that was waiting in the queue), the
// script stops at its next poll without a box, and the form is in edit mode again. A close of the
// form while it loops stops the script and leaves the form open.
TEST_F(FormScriptsTest, ALoopingScriptIsStoppedByItsUser_TheFormStaysResponsiveAndRunModeEnds) {
    ASSERT_TRUE(Start());
    CPanelcraftDoc* document = ActiveDocument();
    CPanelcraftView* view = ViewOf(document);
    CHyperOb* button = view->CreateFormObject(60454, RECT{10, 10, 90, 34});
    CHyperOb* text = view->CreateFormObject(60448, RECT{10, 40, 150, 60});
    const HWND frame = document->GetFormFrame()->GetSafeHwnd();
    view->GetViewOb()->m_script =
        "Sub Button1_Click()\n"
        "  Text1.Text = \"looping\"\n"
        "  Do\n"
        "    n = n + 1\n"
        "  Loop\n"
        "End Sub\n";
    view->DoSetupMode(1);
    ASSERT_NE(0u, button->LiveWindow());
    PostMessageA(frame, WM_COMMAND, 60415, 0);  // Edit Mode, chosen while the script loops
    SendMessageA(button->LiveWindow(), BM_CLICK, 0, 0);
    EXPECT_FALSE(view->IsRunMode());
    EXPECT_EQ(0u, button->LiveWindow());
    EXPECT_EQ("The script was stopped by the user", view->LastScriptFault().message);
    EXPECT_TRUE(view->LastScriptFault().line == 3 || view->LastScriptFault().line == 4) << view->LastScriptFault().line;
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(CString("Text1"), text->m_text) << "the form looks as drawn again";

    // The same for a loop at the top, run as the form enters run mode; then the form runs again.
    view->GetViewOb()->m_script = "Text1.Text = \"top\"\nDo\nLoop\n";
    PostMessageA(frame, WM_COMMAND, 60415, 0);
    view->DoSetupMode(1);
    EXPECT_FALSE(view->IsRunMode());
    EXPECT_EQ("The script was stopped by the user", view->LastScriptFault().message);
    view->GetViewOb()->m_script = "Text1.Text = \"again\"\n";
    view->DoSetupMode(1);
    EXPECT_TRUE(view->IsRunMode());
    EXPECT_EQ(CString("again"), text->m_text);
    view->DoSetupMode(0);

    // Closing the form while the script loops stops the script; the form stays open and running.
    view->GetViewOb()->m_script = "Sub Button1_Click()\n  Do\n  Loop\nEnd Sub\n";
    view->DoSetupMode(1);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    SendMessageA(button->LiveWindow(), BM_CLICK, 0, 0);
    ASSERT_EQ(1u, Documents().size());
    EXPECT_TRUE(view->IsRunMode());
    EXPECT_EQ("The script was stopped by the user", view->LastScriptFault().message);
    EXPECT_TRUE(BoxTexts().empty());
    view->DoSetupMode(0);
}

// MsgBox and InputBox are the program's own boxes: the buttons and title the script asks for, the
// answer it gets; an input box cancelled gives an empty text.
TEST_F(FormScriptsTest, MsgBoxAndInputBoxAreTheProgramsOwnDialogs) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CHyperOb* text = view->CreateFormObject(60448, RECT{10, 40, 250, 60});
    view->GetViewOb()->m_script =
        "If MsgBox(\"Save the order?\", vbYesNo + vbQuestion, \"Orders\") = vbYes Then Text1.Text = \"saved\"\n"
        "n = InputBox(\"Your name?\", \"Orders\", \"kim\")\n"
        "c = InputBox(\"Again?\")\n"
        "Text1.Text = Text1.Text & \" by \" & n & \"/\" & c & \"/\" & IsEmpty(c)\n";
    presenter_->answer(IDYES);
    std::vector<std::string> seen;
    presenter_->onDialog("FORMINPUTBOX", [&](HWND dialog) {
        char caption[64] = "", prompt[64] = "", suggestion[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        GetDlgItemTextA(dialog, 100, prompt, sizeof prompt);
        GetDlgItemTextA(dialog, 101, suggestion, sizeof suggestion);
        seen.push_back(std::string(caption) + "|" + prompt + "|" + suggestion);
        if (seen.size() == 1) {
            SetDlgItemTextA(dialog, 101, "sam");
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else {
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    view->DoSetupMode(1);
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ("Save the order?", BoxTexts()[0]);
    EXPECT_EQ("Orders", presenter_->boxes()[0].caption);
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("Orders|Your name?|kim", seen[0]);
    EXPECT_EQ("Form|Again?|", seen[1]);
    EXPECT_EQ(CString("saved by sam//True"), text->m_text);
    EXPECT_EQ(0, view->LastScriptFault().line);
    view->DoSetupMode(0);
}

// A Change handler that changes its own field raises its own event again: the nesting ends, and the
// form runs on.
TEST_F(FormScriptsTest, AnEventThatRaisesItselfEnds) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CHyperOb* edit = view->CreateFormObject(60453, RECT{10, 40, 150, 60});
    view->GetViewOb()->m_script =
        "EditBox1.Text = \"a\"\n"
        "Sub EditBox1_Change()\n"
        "  EditBox1.Text = EditBox1.Text & \"x\"\n"
        "End Sub\n";
    view->DoSetupMode(1);
    ASSERT_NE(0u, edit->LiveWindow());
    const std::string text = WindowText(edit->LiveWindow());
    EXPECT_EQ('a', text.front());
    EXPECT_LE(text.size(), 20u);
    EXPECT_TRUE(BoxTexts().empty());
    view->DoSetupMode(0);
}

// Sliders and spinners are live too: their Value is their position (0 to 100), and a move raises
// their Change.
TEST_F(FormScriptsTest, SlidersAndSpinnersTakeAndGiveTheirPosition) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CHyperOb* slider = view->CreateFormObject(60464, RECT{10, 10, 200, 40});
    CHyperOb* spinner = view->CreateFormObject(60465, RECT{10, 50, 30, 80});
    CHyperOb* text = view->CreateFormObject(60448, RECT{10, 90, 200, 110});
    ASSERT_EQ(CString("Slider1"), slider->GetCode());
    ASSERT_EQ(CString("Spinner1"), spinner->GetCode());
    view->GetViewOb()->m_script =
        "Slider1.Value = 40 : Spinner1.Value = 250\n"
        "Text1.Text = Slider1.Value & \" \" & Spinner1.Value\n"
        "Sub Slider1_Change()\n"
        "  Text1.Text = \"moved to \" & Slider1.Value\n"
        "End Sub\n";
    view->DoSetupMode(1);
    ASSERT_NE(0u, slider->LiveWindow());
    ASSERT_NE(0u, spinner->LiveWindow());
    EXPECT_EQ(CString("40 100"), text->m_text) << "a spinner's position stops at 100";
    SendMessageA(slider->LiveWindow(), TBM_SETPOS, TRUE, 55);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 55), static_cast<LPARAM>(slider->LiveWindow()));
    EXPECT_EQ(CString("moved to 55"), text->m_text);
    view->DoSetupMode(0);
    EXPECT_EQ(0u, slider->LiveWindow());
}

}  // namespace
