// The in-place editor (its class, colours, font size, its width that follows the text, the end of an
// edit with the host's say and the undo step), the painting of the grid when scrolled, the blinking
// selection frame, and the bird's-eye window.
#include "flow_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/win32/test_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class EditorTest : public ClassDiagramTest {
protected:
    void SetUp() override {
        ClassDiagramTest::SetUp();
        node = Place(kClassTool, 250, 250);
        ASSERT_NE(node, nullptr);
        node->m_texts[0].text = "Invoice";
        events.clear();
    }
    EditBox* Open(int field = 0) {
        Call(flow_dispid::ActivateEditField, VTS_I2 VTS_I2, node->m_id, field);
        return View()->m_editor;
    }
    CNode* node = nullptr;
};

TEST_F(EditorTest, ActivateEditField_OpensAnMYeditOverTheText_ClearedWhileOpen) {
    EditBox* editor = Open();
    ASSERT_NE(editor, nullptr);
    char name[32] = {};
    GetClassNameA(editor->m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "MYedit");
    EXPECT_EQ(GetDlgCtrlID(editor->m_hWnd), 312);
    EXPECT_EQ(GetParent(editor->m_hWnd), View()->m_hWnd);
    EXPECT_TRUE(GetWindowLongA(editor->m_hWnd, GWL_STYLE) & ES_MULTILINE);
    CString text;
    editor->GetWindowText(text);
    EXPECT_EQ(text, "Invoice");
    EXPECT_EQ(node->m_texts[0].text, "") << "cleared under the editor";
    EXPECT_EQ(View()->GetSelectedId(), node->m_id);
    EXPECT_EQ(Frame()->m_formattingBar.m_sizeList.GetCurSel(), 4) << "the editor's 12 points";
    EXPECT_EQ(Frame()->m_shapeStyleBar.m_shapeColour.GetCurSel(), -1) << "no shape style while editing";
    Call(flow_dispid::ActivateEditField, VTS_I2 VTS_I2, node->m_id, 7);  // past the text count: nothing
    EXPECT_EQ(View()->m_editor, editor);
    // A second editor in the process reuses the class.
    editor->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_NE(Open(1), nullptr);
    GetClassNameA(View()->m_editor->m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "MYedit");
}

// The host opens the editor on a new class's name from the first click of a double click made in
// its class chooser; the second click reaches the window as a double click. The editor keeps the
// focus, and what is typed next becomes the name.
TEST_F(EditorTest, DoubleClickWhileTheEditorIsOpen_LeavesItTheFocusAndTheTypedText) {
    EditBox* editor = Open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(GetFocus(), editor->m_hWnd);
    View()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(400, 420));
    ASSERT_EQ(View()->m_editor, editor);
    EXPECT_EQ(GetFocus(), editor->m_hWnd);
    editor->SendMessage(EM_SETSEL, 0, -1);
    for (char c : std::string("Client")) SendMessageA(GetFocus(), WM_CHAR, static_cast<WPARAM>(c), 1);
    editor->DestroyWindow();
    EXPECT_EQ(node->m_texts[0].text, "Client");
}

TEST_F(EditorTest, Colours_Size_AndWidth) {
    EditBox* editor = Open();
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 17; ++i) Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32778, BN_CLICKED), 0);
    EXPECT_EQ(editor->m_colour, 0x000080u) << "dark red: red 80, green 0, blue 0";
    // The steps start at the first colour whatever the text's own colour: a red text steps to dark red.
    editor->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    node->m_texts[0].color = 0x0000FF;
    editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_colour, 0x0000FFu) << "the text's red";
    EXPECT_EQ(editor->m_colourIndex, 0);
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32778, BN_CLICKED), 0);
    EXPECT_EQ(editor->m_colour, 0x000080u) << "dark red, the table's second colour";
    editor->m_font.lfWidth = 7;
    editor->SetEditSize(12);
    EXPECT_EQ(editor->m_font.lfHeight, -12);
    EXPECT_EQ(editor->m_font.lfWidth, 0);
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32785, BN_CLICKED), 0);
    EXPECT_EQ(editor->m_font.lfWeight, 700) << "bold";
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32785, BN_CLICKED), 0);
    EXPECT_EQ(editor->m_font.lfWeight, 400);

    // Empty, the editor is as wide as one "W" and 44 more.
    editor->SetWindowText("");
    editor->FitToText();
    HDC dc = GetDC(editor->m_hWnd);
    HGDIOBJ old = SelectObject(dc, editor->m_hFont);
    SIZE w{0, 0};
    GetTextExtentPoint32A(dc, "W", 1, &w);
    SelectObject(dc, old);
    ReleaseDC(editor->m_hWnd, dc);
    RECT r;
    editor->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, w.cx + 44);
    editor->SetWindowText("A much longer invoice title");
    editor->FitToText();
    RECT wider;
    editor->GetWindowRect(&wider);
    EXPECT_GT(wider.right - wider.left, r.right - r.left);
    const LONG height = wider.bottom - wider.top;
    editor->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    editor->GetWindowRect(&wider);
    EXPECT_EQ(wider.bottom - wider.top, height + w.cy + 1) << "Enter makes it a line taller";
}

// The editor shows the text as typed, whole, with room to type on: it measures the text in the font
// it shows it in, so it is the shown text's width, one "W" and 44 wide (less the half pixel a device
// context rounds each character's advance by), whatever the text's font names.
TEST_F(EditorTest, TheEditorShowsTheWholeText_WithRoomToTypeOn) {
    struct Case {
        const char* name;
        const char* face;  // null: the class name's own font
        BYTE pitchAndFamily;
    } cases[] = {
        {"the class name's font", nullptr, 0},
        {"Arial", "Arial", VARIABLE_PITCH | FF_SWISS},
        {"Courier New", "Courier New", FIXED_PITCH | FF_MODERN},
        {"Times New Roman", "Times New Roman", VARIABLE_PITCH | FF_ROMAN},
    };
    const LOGFONTA own = node->m_texts[0].font;
    for (const Case& c : cases) {
        LOGFONTA font = own;
        if (c.face) {
            std::strcpy(font.lfFaceName, c.face);
            font.lfPitchAndFamily = c.pitchAndFamily;
        }
        for (const char* name : {"MAIN WAREHOUSE MOVEMENT MONITOR", "HMMWVMaintenanceWorkflowManager"}) {
            node->m_texts[0].font = font;
            node->m_texts[0].text = name;
            EditBox* editor = Open();
            ASSERT_NE(editor, nullptr) << c.name;
            SIZE shown{0, 0};
            ASSERT_TRUE(MeasureControlTextForTests(editor->m_hWnd, 0, &shown)) << c.name;
            RECT client;
            editor->GetClientRect(&client);
            EXPECT_GE(client.right - shown.cx, 44 - static_cast<LONG>(std::strlen(name) / 2))
                << c.name << ": " << name << " shown " << shown.cx << " wide in an editor " << client.right << " wide";
            editor->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        }
    }
}

TEST_F(EditorTest, EndOfAnEdit_TheHostMayChangeOrRefuseTheText_AndItIsOneUndoStep) {
    EditBox* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText("Bill");
    editor->NextColour();
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event != flow_event::NodeTextBeingChange) return;
        EXPECT_EQ(args.I2(1), 0);
        *args.Ref<CString>(2) += " of lading";
    };
    editor->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(View()->m_editor, nullptr);
    EXPECT_EQ(node->m_texts[0].text, "Bill of lading") << "as the host left it";
    EXPECT_EQ(node->m_texts[0].color, 0x000080u);
    EXPECT_EQ(CountEvents(flow_event::NodeTextBeingChange), 1);
    EXPECT_TRUE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal);

    // Refused: the text before the edit stays (it is not lost with the editor).
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::NodeTextBeingChange) *args.Ref<BOOL>(3) = FALSE;
    };
    editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText("Receipt");
    editor->DestroyWindow();
    EXPECT_EQ(node->m_texts[0].text, "Bill of lading");

    onEvent = nullptr;
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    EXPECT_TRUE(Call(flow_dispid::Undo, VTS_NONE).boolVal);
    EXPECT_EQ(node->m_texts[0].text, "Invoice");
    EXPECT_TRUE(Call(flow_dispid::Redo, VTS_NONE).boolVal);
    EXPECT_EQ(node->m_texts[0].text, "Bill of lading");
}

TEST_F(EditorTest, AZoomChange_EndsTheEdit_WhoseTextThenGoesWithItsObject) {
    for (UINT command : {32807u, 32806u}) {  // Reduce, Enlarge
        EditBox* editor = Open();
        ASSERT_NE(editor, nullptr);
        editor->SetWindowText("Bill");
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        EXPECT_EQ(View()->m_editor, nullptr) << "no editor left at the old size and place";
        EXPECT_EQ(node->m_texts[0].text, "Bill");
        EXPECT_NE(View()->m_gridWidth, 100) << command;
        RECT common;
        EXPECT_TRUE(IntersectRect(&common, &node->m_texts[0].rect, &node->m_rect)) << "the text stays on its object";
        View()->SetZoom(100, FALSE);
    }
}

TEST_F(EditorTest, AClickOnTheEmptyDiagram_EndsTheEdit_AndMakesNothing) {
    EditBox* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText("Bill");
    const int before = control->m_nodes.GetCount();
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 500));
    View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(600, 500));
    EXPECT_EQ(View()->m_editor, nullptr);
    EXPECT_EQ(node->m_texts[0].text, "Bill");
    EXPECT_EQ(control->m_nodes.GetCount(), before);
}

TEST_F(EditorTest, ChoosingATool_EndsTheEdit_SoTheFirstClickWithItMakesAnObject) {
    EditBox* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText("Bill");
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(kClassTool, BN_CLICKED), 0);
    EXPECT_EQ(View()->m_editor, nullptr);
    EXPECT_EQ(node->m_texts[0].text, "Bill");
    const int before = control->m_nodes.GetCount();
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 500));
    View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(600, 500));
    EXPECT_EQ(control->m_nodes.GetCount(), before + 1) << "the first click with the tool makes a class";
}

TEST_F(EditorTest, Painting_TheFirstGridLinesWhenScrolled) {
    Call(flow_dispid::EnableGrid, VTS_BOOL, TRUE);
    View()->m_selectedId = 0;
    View()->m_selectedNode = nullptr;
    View()->m_scrollX = 250;
    View()->m_scrollY = 130;
    Frame()->MoveWindow(0, 0, 700, 500, FALSE);
    View()->Invalidate(TRUE);
    const RenderedImage image = RenderWindowToImage(View()->m_hWnd);
    ASSERT_FALSE(image.empty());
    // Lines at every 100 from y 100 and x 200 on: y 200 is client row 70, x 300 client column 50.
    EXPECT_EQ(image.pixel(20, 70), 0xC0C0C0u);
    EXPECT_EQ(image.pixel(50, 20), 0xC0C0C0u);
    EXPECT_EQ(image.pixel(20, 69), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(49, 20), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(20, 170), 0xC0C0C0u);
}

TEST_F(EditorTest, TheSelectionFrameBlinks_EveryTimerTickInvertsIt) {
    View()->SelectNode(node->m_id);
    Frame()->MoveWindow(0, 0, 700, 500, FALSE);
    const RenderedImage plain = RenderWindowToImage(View()->m_hWnd);
    EXPECT_EQ(View()->m_focusToggle, 1) << "painted plainly; the next tick inverts";
    const RECT& r = node->m_rect;
    // The dotted outline one pixel outside the class.
    EXPECT_GT(plain.countDark(RECT{r.left - 1, r.top - 1, r.right + 1, r.top}), 0);
    View()->SendMessage(WM_TIMER, kBlinkTimer, 0);
    EXPECT_EQ(View()->m_focusToggle, 0);
    View()->SendMessage(WM_TIMER, kBlinkTimer, 0);
    EXPECT_EQ(View()->m_focusToggle, 1);
}

TEST_F(EditorTest, BirdsEye_TheButtonOpensAndClosesIt) {
    auto press = [&] { Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(32805, BN_CLICKED), 0); };
    press();
    ASSERT_NE(Frame()->m_birdsEye, nullptr);
    HWND window = Frame()->m_birdsEye->m_hWnd;
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Bird's Eye View");
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_TRUE(IsWindowVisible(window));
    press();
    EXPECT_EQ(Frame()->m_birdsEye, nullptr);
    EXPECT_FALSE(IsWindow(window));
    press();
    ASSERT_NE(Frame()->m_birdsEye, nullptr) << "a third press opens it again";
    // Its own close box closes it; the button then opens a new one.
    Frame()->m_birdsEye->SendMessage(WM_CLOSE);
    EXPECT_EQ(Frame()->m_birdsEye, nullptr);
    press();
    EXPECT_NE(Frame()->m_birdsEye, nullptr);
}

// Enter keeps the editor open (a line taller, with its blinking outline); when the edit ends, nothing
// of the editor or its outline stays on the diagram: the view looks as a whole repaint draws it.
TEST_F(EditorTest, AfterEnter_TheEndOfTheEditLeavesNoOutlineOfTheEditor) {
    Frame()->MoveWindow(0, 0, 700, 500, FALSE);
    EditBox* editor = Open();
    ASSERT_NE(editor, nullptr);
    RenderWindowToImage(View()->m_hWnd);
    View()->SendMessage(WM_TIMER, kBlinkTimer, 0);
    editor->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    editor->SendMessage(WM_CHAR, '\r', 0);
    EXPECT_EQ(View()->m_editor, editor) << "Enter does not end the edit";
    for (int tick = 0; tick < 3; ++tick) View()->SendMessage(WM_TIMER, kBlinkTimer, 0);
    RenderWindowToImage(View()->m_hWnd);
    editor->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(View()->m_editor, nullptr);
    const RenderedImage ended = RenderWindowToImage(View()->m_hWnd);
    View()->Invalidate(TRUE);
    const RenderedImage whole = RenderWindowToImage(View()->m_hWnd);
    ASSERT_FALSE(ended.empty());
    ASSERT_EQ(ended.width(), whole.width());
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) differing += ended.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels left over from the editor";
}

}  // namespace
