// The frame's bars: their buttons, widths, lists and tips; the arrangement of the shown bars along
// the top; the lists kept in step (zoom, colours, font and size); the band-title divider.
#include "flow_fixture.h"

#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/commctrl.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Each test starts with an in-place control and its frame. The helpers read the bars from outside,
// through messages and window rectangles, so the tests check what a user would meet and not just
// the fields.
class FrameTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        MakeControl();
        frame = Frame();
        ASSERT_NE(frame, nullptr);
    }
    static int itemWidth(CToolBar& bar, int index) {
        CRect r;
        bar.GetItemRect(index, &r);
        return r.Width();
    }
    static std::string listText(CComboBox& list, int index) {
        CString text;
        list.GetLBText(index, text);
        return text.str();
    }
    // Sends the frame the same request a tooltip control sends when it needs a text, with the
    // command as the id, and reads the pointer the frame left. A null pointer counts as an empty
    // tip.
    std::string tipOf(UINT command) {
        NMTTDISPINFOA info;
        info.hdr.code = TTN_GETDISPINFOA;
        info.hdr.idFrom = command;
        frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return info.lpszText ? info.lpszText : "";
    }
    // GetWindowRect answers in screen coordinates; converting them to the frame's client area
    // makes 0 its top or left edge, wherever the host window stands.
    CRect placed(CWnd& bar) {
        CRect r;
        bar.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }
    CFrame* frame = nullptr;
};

TEST_F(FrameTest, Bars_HaveTheirButtonsWidthsAndTips) {
    struct Button {
        int index;
        UINT id;  // ID_SEPARATOR for a separator or a list's room
        int width;  // 0: not checked
    };
    // The count covers the whole bar, but only the listed positions are looked at: 5 in the
    // Formatting bar, for one, is left out of its row.
    struct Case {
        CToolBar* bar;
        int count;
        std::vector<Button> buttons;
    };
    const Case cases[] = {
        {&frame->m_formattingBar, 12,
         {{0, ID_SEPARATOR, 190}, {1, ID_SEPARATOR, 11}, {2, ID_SEPARATOR, 37}, {3, ID_SEPARATOR, 11}, {4, 32778, 0},
          {6, 32779, 0}, {7, 32782, 0}, {8, 32784, 0}, {9, 32785, 0}, {10, 32786, 0}, {11, 32790, 0}}},
        {&frame->m_shapeStyleBar, 8,
         {{0, ID_SEPARATOR, 57}, {1, ID_SEPARATOR, 57}, {2, ID_SEPARATOR, 57}, {4, ID_SEPARATOR, 57}, {5, 32794, 0},
          {7, 32791, 0}}},
        {&frame->m_diagramViewBar, 8,
         {{0, 32774, 0}, {2, 32805, 0}, {3, 32802, 0}, {4, 32806, 0}, {5, 32807, 0}, {7, ID_SEPARATOR, 43}}},
    };
    for (const Case& c : cases) {
        // Asserted, not expected, so that a shorter bar ends the test before positions it does not
        // have are asked for.
        ASSERT_EQ(c.bar->GetCount(), c.count);
        for (const Button& b : c.buttons) {
            EXPECT_EQ(c.bar->GetItemID(b.index), b.id) << b.index;
            if (b.width) {
                EXPECT_EQ(itemWidth(*c.bar, b.index), b.width) << b.index;
            }
        }
    }
    // Images in order: the Formatting bar's text colour is image 0, its underline image 6.
    TBBUTTON button;
    // Position 11 is the seventh command button listed for this bar (4, then 6 to 11), so with one
    // image per button counted from 0 it shows image 6.
    frame->m_formattingBar.SendMessage(TB_GETBUTTON, 11, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(button.iBitmap, 6);

    EXPECT_EQ(tipOf(32785), "Bold");
    EXPECT_EQ(tipOf(32792), "Change Font");
    EXPECT_EQ(tipOf(32774), "Proprties");
    EXPECT_EQ(tipOf(32802), "Toggel Grid");
    EXPECT_EQ(tipOf(32805), "Toggle Bird's Eye View");
    EXPECT_EQ(tipOf(32778), "") << "the text colour button has no tip";
    EXPECT_STREQ(CommandTextOf(32798), "Change Pattern Back Color\nPattern Back Color");
    // Command 526 belongs to the class set, so the diagram is made a class diagram before its tip
    // is asked for.
    Call(flow_dispid::DiagramInit, VTS_I2, 1);
    EXPECT_EQ(tipOf(526), "Class") << "a shape's button tells its shape";
}

TEST_F(FrameTest, Lists_HoldTheSizesZoomsColoursPatternsAndLineStyles) {
    CComboBox& sizes = frame->m_formattingBar.m_sizeList;
    ASSERT_EQ(sizes.GetCount(), 16);
    EXPECT_EQ(listText(sizes, 0), "8");
    EXPECT_EQ(listText(sizes, 13), "36");
    EXPECT_EQ(listText(sizes, 15), "72");
    CComboBox& zooms = frame->m_diagramViewBar.m_zoomList;
    ASSERT_EQ(zooms.GetCount(), 20);
    EXPECT_EQ(listText(zooms, 0), "30");
    // The ShowZoom test relies on this position: 125 must select entry 8.
    EXPECT_EQ(listText(zooms, 8), "125");
    EXPECT_EQ(listText(zooms, 19), "450");
    EXPECT_EQ(GetDlgCtrlID(zooms.m_hWnd), 32801);
    CShapeBar& shapes = frame->m_shapeStyleBar;
    ASSERT_EQ(shapes.m_shapeColour.GetCount(), 252);
    EXPECT_EQ(shapes.m_patternBackColour.GetCount(), 252);
    // A COLORREF keeps red in its low byte, so this is pure red. ShowShapeStyle is expected to
    // select the same place, 9, for it.
    EXPECT_EQ(shapes.m_shapeColour.GetItemData(9), 0x0000FFu);
    EXPECT_EQ(shapes.m_pattern.GetCount(), 32);
    EXPECT_EQ(shapes.m_pattern.GetItemData(31), 31u);
    EXPECT_EQ(shapes.m_lineStyle.GetCount(), 7);
    // The font list: one entry per TrueType font writing ANSI text, "face width".
    CComboBox& fonts = frame->m_formattingBar.m_fontList;
    // The fonts differ from machine to machine, so only the form of an entry is checked: some
    // text, a space, and a digit at the end.
    ASSERT_GT(fonts.GetCount(), 0);
    const std::string first = listText(fonts, 0);
    ASSERT_NE(first.rfind(' '), std::string::npos);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(first.back())));
}

TEST_F(FrameTest, ShowZoom_SelectsTheValuesPosition_OrNothingForAnotherValue) {
    frame->ShowZoom(125);
    EXPECT_EQ(frame->m_diagramViewBar.m_zoomList.GetCurSel(), 8);
    int zoom = 0;
    ASSERT_TRUE(frame->GetChosenZoom(&zoom));
    EXPECT_EQ(zoom, 125);
    // 110 is not in the list, so the selection must be cleared and not stay on 125. With nothing
    // selected GetChosenZoom fails, and `zoom` still holds the 125 of the earlier call because a
    // failure does not write to it.
    frame->ShowZoom(110);
    EXPECT_EQ(frame->m_diagramViewBar.m_zoomList.GetCurSel(), -1);
    EXPECT_FALSE(frame->GetChosenZoom(&zoom));
    EXPECT_EQ(zoom, 125) << "left as it was";
    frame->ShowZoom(100);
    EXPECT_EQ(frame->m_diagramViewBar.m_zoomList.GetCurSel(), 7) << "a new control shows its zoom";
}

TEST_F(FrameTest, ShowTextStyle_NeedsTheFaceLetterForLetter_AndTheHeightAmongTheSizes) {
    LOGFONTA chosen;
    // Takes whatever font comes first, so the face is sure to be in the list on any machine.
    frame->m_formattingBar.m_fontList.SetCurSel(0);
    ASSERT_TRUE(frame->GetChosenFont(&chosen));
    const int face = frame->m_formattingBar.m_fontList.GetCurSel();
    LOGFONTA font = chosen;
    // In Win32 a negative height gives the character height. The size list is matched without the
    // sign: -12 selects entry 4, which reads back as 12.
    font.lfHeight = -12;
    frame->ShowTextStyle(&font);
    EXPECT_EQ(frame->m_formattingBar.m_fontList.GetCurSel(), face);
    EXPECT_EQ(frame->m_formattingBar.m_sizeList.GetCurSel(), 4);
    int size = 0;
    ASSERT_TRUE(frame->GetChosenSize(&size));
    EXPECT_EQ(size, 12);
    // The same face in other letters matches no font; a height not in the list no size.
    for (char* c = font.lfFaceName; *c; ++c)
        *c = std::isupper(static_cast<unsigned char>(*c)) ? static_cast<char>(std::tolower(*c)) : static_cast<char>(std::toupper(*c));
    font.lfHeight = 13;
    frame->ShowTextStyle(&font);
    EXPECT_EQ(frame->m_formattingBar.m_fontList.GetCurSel(), -1);
    EXPECT_EQ(frame->m_formattingBar.m_sizeList.GetCurSel(), -1);
    EXPECT_FALSE(frame->GetChosenFont(&chosen));
    EXPECT_FALSE(frame->GetChosenSize(&size));
}

TEST_F(FrameTest, ShowShapeStyle_SelectsTheColoursPlacesInTheTable) {
    // The arguments are shape colour, pattern back colour, pattern and line style, in that order.
    // Colours are looked up in the table, while the last two are positions already: 3 and 5 come
    // out unchanged.
    frame->ShowShapeStyle(0x0000FF, 0xFFFFFF, 3, 5);
    CShapeBar& bar = frame->m_shapeStyleBar;
    EXPECT_EQ(bar.m_shapeColour.GetCurSel(), 9);
    EXPECT_EQ(bar.m_patternBackColour.GetCurSel(), 15);
    EXPECT_EQ(bar.m_pattern.GetCurSel(), 3);
    EXPECT_EQ(bar.m_lineStyle.GetCurSel(), 5);
    // 0xFFFFFFFF lies outside the 24-bit colours, and -1 stands for no pattern or line style. All
    // four lists held a selection from the first call, so this also shows that it is cleared.
    frame->ShowShapeStyle(0xFFFFFFFF, 0x123457, -1, -1);
    EXPECT_EQ(bar.m_shapeColour.GetCurSel(), -1);
    EXPECT_EQ(bar.m_patternBackColour.GetCurSel(), -1) << "not in the table";
    EXPECT_EQ(bar.m_pattern.GetCurSel(), -1);
    EXPECT_EQ(bar.m_lineStyle.GetCurSel(), -1);
}

TEST_F(FrameTest, ArrangeBars_PutsTheShownBarsInTheirOrderAlongTheTop) {
    struct Case {
        bool shapeStyle, diagramView, formatting;
        std::vector<int> order;  // bar numbers from the left
    };
    // The eight rows are all the combinations of three bars. The order from the left is 2, 4, 3
    // and not that of the numbers; a hidden bar leaves no gap.
    const Case cases[] = {
        {true, true, true, {2, 4, 3}}, {true, true, false, {2, 4}}, {true, false, true, {2, 3}},
        {true, false, false, {2}},     {false, true, true, {3, 4}}, {false, true, false, {4}},
        {false, false, true, {3}},     {false, false, false, {}},
    };
    // The casts give the branches the common type CToolBar&, so the result refers to the frame's
    // own bar.
    auto barOf = [&](int number) -> CToolBar& {
        return number == 2 ? static_cast<CToolBar&>(frame->m_shapeStyleBar)
                           : number == 3 ? static_cast<CToolBar&>(frame->m_formattingBar) : frame->m_diagramViewBar;
    };
    // The rows share one frame and the bars keep their state from row to row, so each row sets all
    // three.
    for (const Case& c : cases) {
        frame->ShowBar(2, c.shapeStyle);
        frame->ShowBar(4, c.diagramView);
        frame->ShowBar(3, c.formatting);
        for (size_t i = 0; i < c.order.size(); ++i) {
            const CRect r = placed(barOf(c.order[i]));
            EXPECT_EQ(r.top, 0) << c.order[i];
            // The first bar starts at 0 and each later one exactly where its left neighbour ends.
            const int left = i == 0 ? 0 : placed(barOf(c.order[i - 1])).right;
            EXPECT_EQ(r.left, left) << c.order[i];
        }
        CRect view = placed(*View());
        EXPECT_EQ(view.top, c.order.empty() ? 0 : placed(barOf(c.order[0])).bottom);
    }
}

TEST_F(FrameTest, Divider_DraggedToTenOrMore_SetsTheBandColumnWidth) {
    // A span over the control's own template, not a copy: the width that a drag sets is read back
    // through it below.
    records::RecordSpan bands = control->m_template.Bands();
    bands.set(band_settings::enabled, 1);
    bands.set(band_settings::count, 2);
    bands.set(band_settings::EntryRows(0), 1);
    bands.set(band_settings::EntryName(0), "Sales");
    bands.set(band_settings::EntryRows(1), 2);
    // The records were written behind the frame's back, so the layout is asked for here. The
    // view's left edge is then measured with the 10 wide column in place.
    frame->RecalcLayout(TRUE);
    const int viewLeft = placed(*View()).left;
    auto drag = [&](int from, int to) {
        frame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 60));
        frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + to) / 2, 60));
        frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 60));
        frame->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to, 60));
    };
    EXPECT_EQ(frame->BandColumnWidth(), 10);
    drag(10, 9);
    EXPECT_EQ(frame->BandColumnWidth(), 10) << "below 10: unchanged";
    // A refused drag still ends properly, so the next press starts from the idle state.
    EXPECT_EQ(frame->m_dividerState, 0);
    // Pressing at 12, 2 beside the divider at 10, still takes hold of it. The new width is the x
    // of the release, 60, and not the old width plus the distance moved, which would be 58.
    drag(12, 60);
    EXPECT_EQ(frame->BandColumnWidth(), 60);
    EXPECT_EQ(bands.get(band_settings::titleWidth), 60);
    // The column grew from 10 to 60, hence 50.
    EXPECT_EQ(placed(*View()).left, viewLeft + 50) << "the view moves over";
    drag(30, 90);
    EXPECT_EQ(frame->BandColumnWidth(), 60) << "pressed away from the divider";
    // Painting the column writes the system font's character set into the band font.
    RenderWindowToImage(frame->m_hWnd);
    EXPECT_EQ(LoadFont(bands, band_settings::font).lfFaceName[0], '\0');

    // Switching the bands off makes the column 0 wide but keeps the stored title width, so the
    // drag that follows must leave the 60 alone.
    bands.set(band_settings::enabled, 0);
    EXPECT_EQ(frame->BandColumnWidth(), 0);
    drag(60, 80);
    EXPECT_EQ(bands.get(band_settings::titleWidth), 60) << "no bands, no divider";
}

}  // namespace
