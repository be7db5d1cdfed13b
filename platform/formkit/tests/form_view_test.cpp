// The form view as its user drives it: events that a script's own changes raise nest only so deep,
// the script's message boxes, a script holding an object that left the form, a script that fills
// memory, a long script nobody stops, the property dialog, resizing by the handles, the handles
// drawn, the keys and double clicks of the view, and the tools it takes.
#include "platform/formkit/form_view.h"

#include "platform/mfc/file.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace {

// Kit classes as a program registers them: creatable by their class, so that undo can make them again.
class CViewTestEdit : public CEditCtrlL0 {
    DECLARE_SERIAL(CViewTestEdit)
};
IMPLEMENT_SERIAL(CViewTestEdit, CEditCtrlL0, 0)
class CViewTestButton : public CBtnRteOb {
    DECLARE_SERIAL(CViewTestButton)
};
IMPLEMENT_SERIAL(CViewTestButton, CBtnRteOb, 0)
class CViewTestText : public CTextOb {
    DECLARE_SERIAL(CViewTestText)
};
IMPLEMENT_SERIAL(CViewTestText, CTextOb, 0)
class CViewTestPolyline : public CPolyLineOb {
    DECLARE_SERIAL(CViewTestPolyline)
};
IMPLEMENT_SERIAL(CViewTestPolyline, CPolyLineOb, 0)

constexpr UINT kEditTool = 0x7101;
constexpr UINT kButtonTool = 0x7102;
constexpr UINT kTextTool = 0x7103;

class FormViewTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        // The view deletes itself with its window, as a frame's view does.
        view_ = new CHyperRunView;
        view_->RegisterObject(kEditTool, RUNTIME_CLASS(CViewTestEdit));
        view_->RegisterObject(kButtonTool, RUNTIME_CLASS(CViewTestButton));
        view_->RegisterObject(kTextTool, RUNTIME_CLASS(CViewTestText));
        ASSERT_TRUE(view_->CreateEx(0, nullptr, "form", WS_OVERLAPPEDWINDOW, 0, 0, 420, 320, 0, 0));
        view_->CreateViewObject();
    }
    void TearDown() override {
        if (view_->IsRunMode()) view_->DoSetupMode(0);
        view_->DestroyWindow();
        PlatformTest::TearDown();
    }
    CHyperOb* Make(UINT tool, RECT rect) {
        CHyperOb* object = view_->CreateFormObject(tool, rect);
        EXPECT_NE(nullptr, object);
        return object;
    }
    // A polyline (50, 50) - (150, 50) - (150, 120), selected, its contour edited.
    CHyperOb* EditedContour() {
        auto* polyline = new CViewTestPolyline;
        polyline->m_points = {{50, 50}, {150, 50}, {150, 120}};
        polyline->SetRect(RECT{50, 50, 150, 120});
        polyline->SetCode("Polyline1");
        view_->Objects().push_back(polyline);
        view_->RegisterCode(polyline);
        view_->Select(polyline);
        view_->EditContour();
        return polyline;
    }
    CHyperRunView* view_ = nullptr;
};

std::string FieldText(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A Change handler that sets the next field raises that field's Change inside its own: such events
// nest 16 deep. A chain of 16 fields runs every handler; in a chain of 17 the last one is dropped,
// the script goes on, and a later event runs again from the top.
TEST_F(FormViewTest, EventsRaisedByAHandlerNestSixteenDeep_TheSeventeenthIsDropped) {
    const struct {
        int fields;
        const char* shown;
    } cases[] = {{15, "15 ran, the last 15"}, {16, "16 ran, the last 16"}, {17, "16 ran, the last 16"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        presenter_->clear();
        view_->ResetContents();
        std::string script = "ran = 0 : last = 0\n";
        for (int i = 1; i <= c.fields; ++i) {
            Make(kEditTool, RECT{10, 10 + 16 * i, 110, 24 + 16 * i});
            script += "Sub EditBox" + std::to_string(i) + "_Change()\n  ran = ran + 1\n  last = " + std::to_string(i) + "\n";
            if (i < c.fields) script += "  EditBox" + std::to_string(i + 1) + ".Text = \"go\"\n";
            script += "End Sub\n";
        }
        Make(kButtonTool, RECT{200, 10, 280, 34});
        script += "Sub Button1_Click()\n  MsgBox \"clicked \" & ran\nEnd Sub\n"
                  "EditBox1.Text = \"go\"\n"
                  "MsgBox ran & \" ran, the last \" & last\n";
        view_->GetViewOb()->m_script = script.c_str();
        view_->DoSetupMode(1);
        ASSERT_EQ(1u, presenter_->boxes().size());
        EXPECT_EQ(c.shown, presenter_->boxes()[0].text);
        EXPECT_EQ(0, view_->LastScriptFault().line);
        CHyperOb* button = view_->FindByCode("Button1");
        ASSERT_NE(nullptr, button);
        ASSERT_NE(0u, button->LiveWindow());
        SendMessageA(button->LiveWindow(), BM_CLICK, 0, 0);
        ASSERT_EQ(2u, presenter_->boxes().size());
        EXPECT_EQ("clicked " + std::string(c.shown).substr(0, 2), presenter_->boxes()[1].text);
        view_->DoSetupMode(0);
    }
}

// MsgBox shows OK, OK and Cancel, or Yes and No by its buttons, under its title or "Form", and
// answers the button chosen; an object of the form is itself, by its code in any case.
TEST_F(FormViewTest, TheScriptsMessageBoxesTakeTheirButtonsAndTitle) {
    Make(kTextTool, RECT{10, 10, 110, 30});
    Make(kTextTool, RECT{10, 40, 110, 60});
    presenter_->answer(IDOK);
    presenter_->answer(IDCANCEL);
    presenter_->answer(IDNO);
    view_->GetViewOb()->m_script =
        "a = MsgBox(\"plain\")\n"
        "b = MsgBox(\"sure?\", 1, \"Order\")\n"
        "c = MsgBox(\"again?\", 4 + 32)\n"
        "MsgBox a & b & c, 0, \"Answers\"\n"
        "Set t = TEXT1\n"
        "MsgBox (t Is Text1) & (t Is Text2)\n";
    view_->DoSetupMode(1);
    const auto& boxes = presenter_->boxes();
    ASSERT_EQ(5u, boxes.size());
    const struct {
        const char* text;
        const char* caption;
        UINT buttons;
    } expected[] = {{"plain", "Form", MB_OK}, {"sure?", "Order", MB_OKCANCEL}, {"again?", "Form", MB_YESNO}, {"127", "Answers", MB_OK},
                    {"TrueFalse", "Form", MB_OK}};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(expected[i].text, boxes[i].text) << i;
        EXPECT_EQ(expected[i].caption, boxes[i].caption) << i;
        EXPECT_EQ(expected[i].buttons, boxes[i].style & 0xF) << i;
    }
    view_->GetViewOb()->m_script = "MsgBox \"again\"";
    EXPECT_EQ(0, vbsRun(view_->GetSafeHwnd()));
    ASSERT_EQ(6u, presenter_->boxes().size()) << "vbsRun runs the form's script from its start";
    EXPECT_EQ("again", presenter_->boxes().back().text);
    view_->GetViewOb()->m_script = "x = 1 / 0";
    EXPECT_EQ(kVbsScriptFault, vbsRun(view_->GetSafeHwnd()));
    EXPECT_EQ("Script Error", presenter_->boxes().back().caption);
    view_->DoSetupMode(0);
    EXPECT_EQ(kVbsNoForm, vbsRun(view_->GetSafeHwnd()));
    EXPECT_EQ(kVbsNoForm, view_->RunFormScript());
}

// A script that keeps an object of the form finds it gone once it left the form: reading, setting
// and calling it stop the script with a message naming it; the form runs on.
TEST_F(FormViewTest, AnObjectThatLeftTheFormStopsTheScriptThatUsesIt) {
    Make(kEditTool, RECT{10, 10, 110, 30});
    Make(kButtonTool, RECT{10, 40, 90, 64});
    Make(kTextTool, RECT{10, 70, 150, 90});
    view_->GetViewOb()->m_script =
        "Set kept = EditBox1\n"
        "Sub Button1_Click()\n  kept.Text = \"late\"\nEnd Sub\n"
        "Sub Text1_Click()\n  MsgBox kept.Text\nEnd Sub\n";
    view_->DoSetupMode(1);
    ASSERT_TRUE(presenter_->boxes().empty());
    CHyperOb* edit = view_->FindByCode("EditBox1");
    ASSERT_NE(nullptr, edit);
    view_->UnregisterCode("EditBox1");
    auto& objects = view_->Objects();
    objects.erase(objects.begin() + view_->IndexOf(edit));
    delete edit;
    SendMessageA(view_->FindByCode("Button1")->LiveWindow(), BM_CLICK, 0, 0);
    view_->OnButtonDown(POINT{20, 80});
    ASSERT_EQ(2u, presenter_->boxes().size());
    EXPECT_EQ("The form's script stopped.\nLine 3: The object 'EditBox1' is no longer on the form", presenter_->boxes()[0].text);
    EXPECT_EQ("The form's script stopped.\nLine 6: The object 'EditBox1' is no longer on the form", presenter_->boxes()[1].text);
}

// A script that fills memory with copies of one long text stops with "Out of memory" on the line
// that passed the bound; the form stays in run mode, its controls live, its events handled.
TEST_F(FormViewTest, AScriptThatFillsMemoryStops_TheFormRunsOn) {
    Make(kButtonTool, RECT{10, 10, 90, 34});
    view_->GetViewOb()->m_script =
        "Dim a(400)\ns = Space(16000000)\nFor i = 0 To 400\n  a(i) = s\nNext\n"
        "Sub Button1_Click()\n  MsgBox \"still here\"\nEnd Sub\n";
    view_->DoSetupMode(1);
    ASSERT_EQ(1u, presenter_->boxes().size());
    EXPECT_EQ("The form's script stopped.\nLine 4: Out of memory: the script's values hold more than 536,870,912 bytes",
              presenter_->boxes()[0].text);
    EXPECT_EQ(7, view_->LastScriptFault().number);
    ASSERT_TRUE(view_->IsRunMode());
    ASSERT_TRUE(IsWindow(view_->GetSafeHwnd()));
    CHyperOb* button = view_->FindByCode("Button1");
    ASSERT_NE(nullptr, button);
    ASSERT_NE(0u, button->LiveWindow());
    SendMessageA(button->LiveWindow(), BM_CLICK, 0, 0);
    ASSERT_EQ(2u, presenter_->boxes().size());
    EXPECT_EQ("still here", presenter_->boxes()[1].text);
}

// A script that runs for a second with nobody stopping it passes many pump intervals (the
// program's messages are handled every 20 ms while it runs) and ends as any script does: its last
// statement runs, no fault is kept and the form goes on running. The message posted before it was
// handled while it ran.
TEST_F(FormViewTest, AScriptRunningPastThePumpIntervalUnstoppedEndsNormally) {
    Make(kTextTool, RECT{10, 10, 110, 30});
    view_->GetViewOb()->m_script =
        "t = Now\nDo While Now = t\nLoop\n"  // to the start of the next second
        "t = Now\nDo While Now = t\nLoop\n"  // and through one whole second
        "Text1.Text = \"done\"\nMsgBox \"done\"\n";
    HWND other = CreateWindowExA(0, "Static", "before", WS_CHILD, 0, 0, 10, 10, view_->GetSafeHwnd(), 0, 0, nullptr);
    static char after[] = "after";
    PostMessageA(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(after));
    view_->DoSetupMode(1);
    EXPECT_TRUE(view_->IsRunMode());
    ASSERT_EQ(1u, presenter_->boxes().size());
    EXPECT_EQ("done", presenter_->boxes()[0].text);
    EXPECT_EQ(0, view_->LastScriptFault().line);
    EXPECT_EQ("", view_->LastScriptFault().message);
    EXPECT_FALSE(view_->IsScriptStopping());
    char text[16] = "";
    GetWindowTextA(other, text, sizeof text);
    EXPECT_STREQ("after", text) << "the messages waiting were handled while the script ran";
    view_->DoSetupMode(0);
}

// The property dialog shows the selected object's code and text; OK stores what was typed (a new
// code finds the object under it, the old one no longer) as one undoable change; Cancel keeps all.
// Without a selection the form's view object has no properties to show; while the form runs there
// is no dialog.
TEST_F(FormViewTest, ThePropertyDialogStoresWhatWasTyped_CancelKeepsAll) {
    CHyperOb* button = Make(kButtonTool, RECT{10, 10, 90, 34});
    struct Case {
        const char* code;
        const char* text;
        int answer;
        BOOL stored;
        const char* codeAfter;
        const char* textAfter;
    };
    const Case cases[] = {
        {"Ok2", "Fine", IDCANCEL, FALSE, "Button1", "Button1"},
        {"Button1", "Go", IDOK, TRUE, "Button1", "Go"},
        {"Send", "Send now", IDOK, TRUE, "Send", "Send now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string shownCode, shownText;
        presenter_->onDialog("", [&](HWND d) {
            shownCode = FieldText(d, 1000);
            shownText = FieldText(d, 1001);
            SetDlgItemTextA(d, 1000, c.code);
            SetDlgItemTextA(d, 1001, c.text);
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), 0);
        });
        const CString codeBefore = button->GetCode();
        const CString textBefore = button->m_text;
        const bool couldUndo = view_->CanUndo();
        view_->Select(button);
        EXPECT_EQ(c.stored, view_->EditProperties());
        EXPECT_EQ(std::string(static_cast<const char*>(codeBefore)), shownCode);
        EXPECT_EQ(std::string(static_cast<const char*>(textBefore)), shownText);
        EXPECT_EQ(CString(c.codeAfter), button->GetCode());
        EXPECT_EQ(CString(c.textAfter), button->m_text);
        EXPECT_EQ(button, view_->FindByCode(c.codeAfter));
        if (std::string(c.codeAfter) != static_cast<const char*>(codeBefore)) {
            EXPECT_EQ(nullptr, view_->FindByCode(codeBefore));
        }
        EXPECT_EQ(c.stored || couldUndo, view_->CanUndo() != FALSE);
    }
    view_->Undo();
    ASSERT_EQ(1u, view_->Objects().size());
    EXPECT_EQ(CString("Button1"), view_->Objects()[0]->GetCode());
    EXPECT_EQ(CString("Go"), view_->Objects()[0]->m_text);
    const size_t shown = presenter_->dialogsShown().size();
    view_->Select(nullptr);
    EXPECT_FALSE(view_->EditProperties());
    view_->Select(view_->Objects()[0]);
    view_->DoSetupMode(1);
    EXPECT_FALSE(view_->EditProperties());
    EXPECT_EQ(shown, presenter_->dialogsShown().size());
}

// Each corner handle of the selected object drags its own corner; a drag past the opposite edge
// turns the rectangle the right way round; a drag that changed the object is one undo step, even
// when the button came up where it went down (the handle was grabbed off its corner), and one that
// changed nothing is none.
TEST_F(FormViewTest, EachHandleResizesByItsCorner_AndEveryChangeIsUndoable) {
    struct Case {
        POINT handle, to;
        RECT after;
    };
    const Case cases[] = {
        {{100, 50}, {80, 40}, {80, 40, 200, 90}},
        {{200, 50}, {230, 30}, {100, 30, 230, 90}},
        {{200, 90}, {210, 120}, {100, 50, 210, 120}},
        {{100, 90}, {90, 95}, {90, 50, 200, 95}},
        {{100, 50}, {250, 100}, {200, 90, 250, 100}},
        {{201, 91}, {201, 91}, {100, 50, 201, 91}},
        {{200, 90}, {200, 90}, {100, 50, 200, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handle.x << "," << c.handle.y << " to " << c.to.x << "," << c.to.y);
        view_->ResetContents();
        CHyperOb* text = Make(kTextTool, RECT{100, 50, 200, 90});
        view_->Select(text);
        const bool changed = c.after.left != 100 || c.after.top != 50 || c.after.right != 200 || c.after.bottom != 90;
        ASSERT_FALSE(view_->CanUndo());
        view_->OnButtonDown(c.handle);
        view_->OnMouseMoveTo(c.to);
        view_->OnButtonUp(c.to);
        const RECT r = text->GetRect();
        EXPECT_EQ(c.after.left, r.left);
        EXPECT_EQ(c.after.top, r.top);
        EXPECT_EQ(c.after.right, r.right);
        EXPECT_EQ(c.after.bottom, r.bottom);
        EXPECT_EQ(changed, view_->CanUndo() != FALSE);
        view_->Undo();
        ASSERT_EQ(1u, view_->Objects().size());
        EXPECT_EQ(100, view_->Objects()[0]->GetRect().left);
        EXPECT_EQ(90, view_->Objects()[0]->GetRect().bottom);
    }
}

// While a polyline's contour is edited each of its points is a white handle that the mouse drags;
// a drag that moved a point is one undo step (also when the button came up where it went down, the
// point grabbed off its centre), one that moved none is none; such drags count against the undo
// stack's 50 entries as every other change does.
TEST_F(FormViewTest, AContourPointDragIsOneUndoStep) {
    view_->GetViewOb()->m_settings[3] = RGB(255, 255, 255);
    CHyperOb* polyline = EditedContour();
    ASSERT_EQ(polyline, view_->ContourObject());
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 420, 320);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    view_->DrawForm(dc, TRUE);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 147, 117)) << "the handle's frame";
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 148, 118)) << "the handle's inside";
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);

    struct Drag {
        POINT down, to;
        POINT point;  // where the dragged point ends
        bool undoable;
    };
    const Drag drags[] = {
        {{150, 120}, {150, 120}, {150, 120}, false},
        {{151, 121}, {151, 121}, {151, 121}, true},
        {{151, 121}, {170, 140}, {170, 140}, true},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(testing::Message() << d.down.x << "," << d.down.y << " to " << d.to.x << "," << d.to.y);
        CHyperOb* contour = view_->ContourObject();
        ASSERT_NE(nullptr, contour);
        while (view_->CanUndo()) view_->Undo();
        ASSERT_EQ(contour, view_->ContourObject());
        const POINT start = contour->m_points[2];
        view_->OnButtonDown(d.down);
        view_->OnMouseMoveTo(d.to);
        view_->OnButtonUp(d.to);
        EXPECT_EQ(d.point.x, contour->m_points[2].x);
        EXPECT_EQ(d.point.y, contour->m_points[2].y);
        EXPECT_EQ(d.undoable, view_->CanUndo() != FALSE);
        if (d.undoable) {
            view_->Undo();
            ASSERT_EQ(1u, view_->Objects().size());
            EXPECT_EQ(start.x, view_->Objects()[0]->m_points[2].x);
            view_->Select(view_->Objects()[0]);
            view_->EditContour();
        }
    }
}

TEST_F(FormViewTest, ContourDragsCountAgainstTheFiftyUndoEntries) {
    CHyperOb* contour = EditedContour();
    for (int i = 0; i < 60; ++i) {
        const POINT p = contour->m_points[0];
        view_->OnButtonDown(p);
        view_->OnMouseMoveTo(POINT{p.x + 1, p.y});
        view_->OnButtonUp(POINT{p.x + 1, p.y});
    }
    EXPECT_EQ(110, contour->m_points[0].x);
    int undone = 0;
    for (; view_->CanUndo() && undone < 100; ++undone) view_->Undo();
    EXPECT_EQ(50, undone);
}

// The first selected object's corner handles are black, the other selected objects' grey; while
// an object is drawn with a tool its outline follows the mouse; nothing of this while the form runs.
TEST_F(FormViewTest, HandlesAndTheNewObjectsOutlineAreDrawnWhileEditing) {
    view_->GetViewOb()->m_settings[3] = RGB(255, 255, 255);
    CHyperOb* first = Make(kTextTool, RECT{40, 40, 120, 80});
    CHyperOb* second = Make(kTextTool, RECT{200, 40, 280, 80});
    first->m_text = second->m_text = "";
    first->SetCode("");
    second->SetCode("");
    view_->Select(first);
    view_->OnButtonDown(POINT{210, 50}, TRUE);
    ASSERT_EQ(2u, view_->Selection().size());
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 420, 320);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    view_->DrawForm(dc, TRUE);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 41, 41));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 119, 79));
    EXPECT_EQ(RGB(128, 128, 128), GetPixel(dc, 201, 41));
    EXPECT_EQ(RGB(128, 128, 128), GetPixel(dc, 279, 79));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 80, 60));
    // Drawing a new object: its outline from where the button went down to the mouse.
    view_->SetCurrentTool(kButtonTool);
    view_->OnButtonDown(POINT{60, 150});
    view_->OnMouseMoveTo(POINT{160, 200});
    view_->DrawForm(dc, TRUE);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 110, 150));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 60, 175));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 110, 175));
    view_->OnButtonUp(POINT{160, 200});
    ASSERT_EQ(3u, view_->Objects().size());
    EXPECT_EQ(160, view_->Objects()[2]->GetRect().right);
    view_->DoSetupMode(1);
    view_->DrawForm(dc, TRUE);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 41, 41));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 201, 41));
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

// Shift and a click add an object to the selection or take it out; Delete removes the selection,
// undoably; a double click on a control while editing opens the script editor, on a drawn object or
// while the form runs it does not.
TEST_F(FormViewTest, TheKeysAndClicksOfTheView) {
    CHyperOb* edit = Make(kEditTool, RECT{10, 10, 110, 30});
    CHyperOb* text = Make(kTextTool, RECT{10, 50, 110, 70});
    const HWND view = view_->GetSafeHwnd();
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(20, 60));
    EXPECT_EQ((std::vector<CHyperOb*>{edit, text}), view_->Selection());
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(20, 20));
    EXPECT_EQ((std::vector<CHyperOb*>{text}), view_->Selection());
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(300, 200));
    EXPECT_EQ((std::vector<CHyperOb*>{text}), view_->Selection()) << "a shifted click on nothing keeps the selection";
    SendMessageA(view, WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_EQ(1u, view_->Objects().size());
    EXPECT_EQ(nullptr, view_->FindByCode("Text1"));
    view_->Undo();
    ASSERT_EQ(2u, view_->Objects().size());
    EXPECT_NE(nullptr, view_->FindByCode("Text1"));
    // A drag with the mouse moves the object it began on.
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(60, 40));
    EXPECT_EQ(50, view_->FindByCode("EditBox1")->GetRect().left);
    EXPECT_EQ(30, view_->FindByCode("EditBox1")->GetRect().top);
    view_->Undo();
    EXPECT_EQ(10, view_->FindByCode("EditBox1")->GetRect().left);

    const auto editors = [] {
        int n = 0;
        for (HWND w = FindWindowExA(0, 0, nullptr, "VBS Mini-Editor"); w; w = FindWindowExA(0, w, nullptr, "VBS Mini-Editor")) ++n;
        return n;
    };
    const int before = editors();
    SendMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 60));
    EXPECT_EQ(before, editors()) << "a text has no script of its own";
    SendMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(before + 1, editors());
    view_->DoSetupMode(1);
    SendMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 60));
    EXPECT_EQ(before + 1, editors());
    SendMessageA(view, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(2u, view_->Objects().size()) << "nothing is deleted while the form runs";
    for (HWND w; (w = FindWindowExA(0, 0, nullptr, "VBS Mini-Editor")) != 0;) DestroyWindow(w);
}

// The mini editor keeps its caption; the script is the text of the edit control that fills it.
TEST_F(FormViewTest, TheMiniEditorShowsTheScriptUnderItsOwnCaption) {
    const char* script = "Sub Main\r\n  MsgBox \"Hi\"\r\nEnd Sub";
    HWND editor = OpenMiniEditor(view_->GetSafeHwnd(), script);
    ASSERT_NE(0u, editor);
    char caption[64] = {};
    GetWindowTextA(editor, caption, sizeof caption);
    EXPECT_STREQ("VBS Mini-Editor", caption);
    EXPECT_EQ(editor, FindWindowA(nullptr, "VBS Mini-Editor"));
    HWND text = FindWindowExA(editor, 0, "Edit", nullptr);
    ASSERT_NE(0u, text);
    char shown[128] = {};
    GetWindowTextA(text, shown, sizeof shown);
    EXPECT_STREQ(script, shown);
    EXPECT_NE(0, GetWindowLongA(text, GWL_STYLE) & ES_MULTILINE);
    MoveWindow(editor, 40, 40, 300, 200, TRUE);
    RECT client{}, inner{};
    GetClientRect(editor, &client);
    GetWindowRect(text, &inner);
    EXPECT_EQ(client.right, inner.right - inner.left);
    EXPECT_EQ(client.bottom, inner.bottom - inner.top);
    DestroyWindow(editor);
}

// The object bar's tools: the view takes a registered tool, the Select tool or the polyline while
// the form is edited, and keeps its tool while the form runs; other commands are not the view's.
TEST_F(FormViewTest, TheViewTakesTheToolsOfItsObjectBar) {
    EXPECT_TRUE(view_->OnCmdMsg(kEditTool, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(kEditTool, view_->CurrentTool());
    EXPECT_TRUE(view_->OnCmdMsg(formkit_id::Polyline, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(formkit_id::Polyline, view_->CurrentTool());
    EXPECT_TRUE(view_->OnCmdMsg(formkit_id::Select, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(formkit_id::Select, view_->CurrentTool());
    EXPECT_FALSE(view_->OnCmdMsg(0x7199, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(formkit_id::Select, view_->CurrentTool());
    view_->DoSetupMode(1);
    EXPECT_TRUE(view_->OnCmdMsg(kButtonTool, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(formkit_id::Select, view_->CurrentTool());
    view_->DoSetupMode(0);
    // A tool registered again makes objects of its new class.
    view_->RegisterObject(kEditTool, RUNTIME_CLASS(CViewTestText));
    CHyperOb* made = Make(kEditTool, RECT{10, 10, 60, 30});
    EXPECT_EQ(ObShape::text, made->Shape());
    EXPECT_EQ(CString("Text1"), made->GetCode());
}

// A view section as the kit writes it: the version mark (or none), the settings, the object count,
// each object after its marker, then the view object (or none).
std::vector<BYTE> ViewSection(bool marked, WORD count, const std::vector<CObject*>& objects, CObject* viewObject) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (marked) CVersionInfo::Mark(ar, 1);
        ar << CString("") << 7 << WORD{0} << 9;
        const BYTE raw[16] = {};
        ar.Write(raw, sizeof raw);
        for (int i = 0; i < 16; ++i) ar << i;
        ar << count;
        for (CObject* object : objects) ar << 1 << object;
        ar << 2 << viewObject;
        ar.Close();
    }
    const UINT size = static_cast<UINT>(file.GetLength());
    BYTE* block = file.Detach();
    std::vector<BYTE> bytes(block, block + size);
    std::free(block);
    return bytes;
}

// The view reads its section: the objects and the view object replace the form's; a section
// without its mark, naming one object twice, without a view object or with a count the file cannot
// hold is refused and the form keeps what it had.
TEST_F(FormViewTest, AStoredViewSectionIsReadOrRefusedWhole) {
    CViewTestText text;
    text.SetCode("Text7");
    CViewTestButton button;
    button.SetCode("Button7");
    CHyperViewOb viewObject;
    viewObject.m_script = "MsgBox 7";
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool read;
    };
    const Case cases[] = {
        {"no version mark", ViewSection(false, 2, {&text, &button}, &viewObject), false},
        {"one object twice", ViewSection(true, 2, {&text, &text}, &viewObject), false},
        {"no view object", ViewSection(true, 2, {&text, &button}, nullptr), false},
        {"a count past the end", ViewSection(true, 900, {&text, &button}, &viewObject), false},
        {"whole", ViewSection(true, 2, {&text, &button}, &viewObject), true},
    };
    Make(kEditTool, RECT{10, 10, 110, 30});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = c.bytes;
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(c.read, view_->ReadViewSection(ar) != FALSE);
        EXPECT_EQ(c.read, ar.GetError() == 0);
        std::vector<std::string> codes;
        for (CHyperOb* object : view_->Objects()) codes.push_back(static_cast<const char*>(object->GetCode()));
        const std::vector<std::string> expected = c.read ? std::vector<std::string>{"Text7", "Button7"} : std::vector<std::string>{"EditBox1"};
        EXPECT_EQ(expected, codes);
        EXPECT_EQ(c.read ? CString("MsgBox 7") : CString(""), view_->GetViewOb()->m_script);
        if (c.read) {
            EXPECT_NE(nullptr, view_->FindByCode("Button7"));
            EXPECT_EQ(nullptr, view_->FindByCode("EditBox1"));
            EXPECT_EQ(7, view_->m_viewSettingA);
            EXPECT_EQ(15, view_->m_viewSettings[15]);
        }
    }
}

}  // namespace
