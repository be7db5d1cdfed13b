// The end of an in-place edit (the host asked even for an unchanged text, a refusal keeping the
// string but not the style, a class renamed by its first text, the zoom set to 100 by a double
// click), the format commands of the bars, and the right button's context menu.
#include "flow_fixture.h"

#include "platform/win32/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

class CommandTest : public ClassDiagramTest {
protected:
    void SetUp() override {
        ClassDiagramTest::SetUp();
        node = Place(kClassTool, 250, 250);
        ASSERT_NE(node, nullptr);
        node->m_texts[0].text = "Invoice";
        events.clear();
    }
    void command(UINT id) { Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // A double click at the centre of a text, in client coordinates.
    void doubleClickText(int index) {
        const RECT& r = node->m_texts[index].rect;
        const int x = (r.left + r.right) / 2 - View()->m_scrollX, y = (r.top + r.bottom) / 2 - View()->m_scrollY;
        View()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    }
    CNode* node = nullptr;
};

TEST_F(CommandTest, Edit_AnUnchangedCommitStillAsksTheHost_AndIsAnUndoStep) {
    ASSERT_FALSE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal);
    doubleClickText(0);
    ASSERT_NE(View()->m_editor, nullptr);
    View()->m_editor->DestroyWindow();
    EXPECT_EQ(CountEvents(flow_event::NodeTextBeingChange), 1);
    EXPECT_EQ(node->m_texts[0].text, "Invoice");
    EXPECT_TRUE(Call(flow_dispid::CanUndo, VTS_NONE).boolVal);
}

TEST_F(CommandTest, Edit_ARefusalKeepsTheOldStringAndTakesTheNewFont) {
    doubleClickText(0);
    EditBox* editor = View()->m_editor;
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText("Receipt");
    command(32785);  // bold, on the editor
    onEvent = [](LONG event, const DispatchArgs& args) {
        if (event == flow_event::NodeTextBeingChange) *args.Ref<BOOL>(3) = FALSE;
    };
    editor->DestroyWindow();
    EXPECT_EQ(node->m_texts[0].text, "Invoice");
    EXPECT_EQ(node->m_texts[0].font.lfWeight, 700);
    EXPECT_EQ(node->m_name, "Invoice");
}

TEST_F(CommandTest, Edit_RefusedByAHostThatWroteTheText_KeepsTheHostsText) {
    doubleClickText(0);
    EditBox* editor = View()->m_editor;
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText("  Receipt ");
    onEvent = [this](LONG event, const DispatchArgs& args) {
        if (event != flow_event::NodeTextBeingChange) return;
        node->m_texts[0].text = "Receipt";  // the host's own form of the name
        *args.Ref<BOOL>(3) = FALSE;
    };
    editor->DestroyWindow();
    EXPECT_EQ(node->m_texts[0].text, "Receipt");
    EXPECT_EQ(node->m_name, "Receipt");
}

TEST_F(CommandTest, Edit_Text0OfAClassRenamesIt_AndAStartAtZoom150SetsZoom100First) {
    View()->SetZoom(150, FALSE);
    ASSERT_EQ(View()->m_gridWidth, 150);
    doubleClickText(0);
    EXPECT_EQ(View()->m_gridWidth, 100);
    ASSERT_NE(View()->m_editor, nullptr);
    EXPECT_EQ(View()->m_editedText, 0);
    EXPECT_EQ(Frame()->m_diagramViewBar.m_zoomList.GetCurSel(), 7) << "100 in the zoom list";
    View()->m_editor->SetWindowText("Order");
    View()->m_editor->DestroyWindow();
    EXPECT_EQ(node->m_texts[0].text, "Order");
    EXPECT_EQ(node->m_name, "Order");
}

TEST_F(CommandTest, LineColour_StepsThroughThePalette_AnUnknownColourBecomesBlack) {
    View()->SelectNode(node->m_id);
    const struct {
        COLORREF before, after;
    } cases[] = {{0x123456, 0x000000}, {0x000000, 0x000080}, {0xFF00FF, 0xFFFFFF}, {0xFFFFFF, 0x000000}};
    for (const auto& c : cases) {
        node->m_lineColor = c.before;
        command(32794);
        EXPECT_EQ(node->m_lineColor, c.after) << std::hex << c.before;
    }
}

TEST_F(CommandTest, Bold_TogglesEachTextsWeight_AndEmptiesTheFaceNames) {
    View()->SelectNode(node->m_id);
    node->m_textCount = 2;
    for (int i = 0; i < 2; ++i) {
        node->m_texts[i].font.lfWeight = 400;
        std::strcpy(node->m_texts[i].font.lfFaceName, "Arial");
    }
    command(32785);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(node->m_texts[i].font.lfWeight, 700) << i;
        EXPECT_STREQ(node->m_texts[i].font.lfFaceName, "") << i;
    }
    node->m_texts[1].font.lfWeight = 400;
    command(32785);
    EXPECT_EQ(node->m_texts[0].font.lfWeight, 400);
    EXPECT_EQ(node->m_texts[1].font.lfWeight, 700) << "each text is turned on its own";
}

TEST_F(CommandTest, Zoom_EnlargeAtTheLastStepDoesNothing_ReduceGoesBack) {
    View()->SetZoom(450, FALSE);
    command(32806);
    EXPECT_EQ(View()->m_gridWidth, 450);
    command(32807);
    EXPECT_EQ(View()->m_gridWidth, 425);
    command(32806);
    EXPECT_EQ(View()->m_gridWidth, 450);
}

TEST_F(CommandTest, AlignmentCommands_DoNothingWithoutAnEditor_AndReopenItWhileEditing) {
    View()->SelectNode(node->m_id);
    node->m_texts[0].align = 0;
    command(32782);
    EXPECT_EQ(node->m_texts[0].align, 0);
    doubleClickText(0);
    ASSERT_NE(View()->m_editor, nullptr);
    command(32782);
    ASSERT_NE(View()->m_editor, nullptr) << "open again";
    EXPECT_EQ(node->m_texts[0].align, 1);
    EXPECT_EQ(View()->m_editor->m_alignment, 1);
}

// Records the enabled state of the context menu's items when it comes up.
class MenuWatch : public ScriptedPresenter {
public:
    int trackPopupMenu(HMENU menu, int x, int y) override {
        for (UINT item : {32787u, 32788u, 32773u, 32775u, 32776u, 32777u, 32772u})
            enabled[item] = (GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED) == 0;
        ++shown;
        return ScriptedPresenter::trackPopupMenu(menu, x, y);
    }
    std::map<UINT, bool> enabled;
    int shown = 0;
};

TEST_F(CommandTest, ContextMenu_WhatIsEnabled_ByTheSelectionAndTheDiagramKind) {
    MenuWatch watch;
    const RECT r = node->m_rect;
    auto rightClick = [this](int x, int y) {
        View()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        View()->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    };
    rightClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_EQ(watch.shown, 1);
    EXPECT_EQ(View()->GetSelectedId(), node->m_id);
    for (UINT item : {32787u, 32788u, 32773u, 32775u, 32776u, 32777u, 32772u}) EXPECT_TRUE(watch.enabled[item]) << item;

    rightClick(750, 550);  // nothing there
    EXPECT_FALSE(watch.enabled[32773]);
    EXPECT_FALSE(watch.enabled[32777]);
    EXPECT_FALSE(watch.enabled[32772]);
    EXPECT_TRUE(watch.enabled[32787]);

    // A state diagram offers no copy, cut or paste, whatever is selected.
    Call(flow_dispid::DiagramInit, VTS_I2, 7);
    CNode* state = CreateKind(shape_kind::kState, 250, 450);
    ASSERT_NE(state, nullptr);
    rightClick((state->m_rect.left + state->m_rect.right) / 2, (state->m_rect.top + state->m_rect.bottom) / 2);
    ASSERT_EQ(watch.shown, 3);
    EXPECT_FALSE(watch.enabled[32773]);
    EXPECT_FALSE(watch.enabled[32775]);
    EXPECT_FALSE(watch.enabled[32776]);
    EXPECT_TRUE(watch.enabled[32777]);

    // With a shape tool the right button only takes the pointer again.
    View()->SendMessage(WM_COMMAND, kClassTool, 0);
    rightClick(750, 550);
    EXPECT_EQ(watch.shown, 3);
    EXPECT_EQ(View()->m_currentTool, 600);
}

}  // namespace
