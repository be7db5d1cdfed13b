// The form editor's commands as the designer's menus give them: Edit (undo, redo, the clipboard),
// Layout (align, space evenly, centre, same size), Draw (order, zoom, groups), the selection with
// Shift and with groups, and the Toolbar and Status Bar items.
#include "programs/formdesigner/tests/panelcraft_fixture.h"

#include "platform/formkit/form_frame.h"
#include "platform/formkit/form_view.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/print.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class EditingTest : public PanelcraftTest {
protected:
    // The designer with an untitled form holding three buttons.
    void SetUp() override {
        PanelcraftTest::SetUp();
        ASSERT_TRUE(Start());
        view_ = ViewOf(ActiveDocument());
        ASSERT_NE(nullptr, view_);
        a_ = view_->CreateFormObject(60454, RECT{10, 10, 90, 34});
        b_ = view_->CreateFormObject(60454, RECT{40, 60, 100, 80});
        c_ = view_->CreateFormObject(60454, RECT{200, 100, 300, 150});
        ASSERT_TRUE(a_ && b_ && c_);
    }
    void Command(UINT id) { app().MainFrame()->SendMessage(WM_COMMAND, id, 0); }
    void SelectAll() {
        view_->Select(a_);
        view_->ToggleSelect(b_);
        view_->ToggleSelect(c_);
    }
    static RECT R(CHyperOb* o) { return o->GetRect(); }
    std::vector<std::string> Codes() const {
        std::vector<std::string> out;
        for (CHyperOb* o : view_->Objects()) out.emplace_back(static_cast<const char*>(o->GetCode()));
        return out;
    }
    CPanelcraftView* view_ = nullptr;
    CHyperOb* a_ = nullptr;
    CHyperOb* b_ = nullptr;
    CHyperOb* c_ = nullptr;
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(EditingTest, AlignAndSizeFollowTheFirstSelectedObject) {
    struct Case {
        UINT command;
        RECT b, c;  // where the second and third buttons end up; the first stays at 10, 10, 90, 34
    };
    const Case cases[] = {
        {60417, {10, 60, 70, 80}, {10, 100, 110, 150}},    // Left
        {60418, {30, 60, 90, 80}, {-10, 100, 90, 150}},    // Right
        {60419, {40, 10, 100, 30}, {200, 10, 300, 60}},    // Top
        {60420, {40, 14, 100, 34}, {200, -16, 300, 34}},   // Bottom
        {60425, {40, 12, 100, 32}, {200, -3, 300, 47}},    // Vertical Center: middles at y 22
        {60426, {20, 60, 80, 80}, {0, 100, 100, 150}},     // Horizontal Center: middles at x 50
        {60427, {40, 60, 120, 80}, {200, 100, 280, 150}},  // Same width (80)
        {60428, {40, 60, 100, 84}, {200, 100, 300, 124}},  // Same height (24)
        {60429, {40, 60, 120, 84}, {200, 100, 280, 124}},  // Both
    };
    for (const Case& c : cases) {
        SelectAll();
        EXPECT_TRUE(Enabled(c.command)) << c.command;
        Command(c.command);
        EXPECT_TRUE(Same(R(a_), RECT{10, 10, 90, 34})) << c.command;
        EXPECT_TRUE(Same(R(b_), c.b)) << c.command << ": " << R(b_).left << "," << R(b_).top << "," << R(b_).right << "," << R(b_).bottom;
        EXPECT_TRUE(Same(R(c_), c.c)) << c.command << ": " << R(c_).left << "," << R(c_).top << "," << R(c_).right << "," << R(c_).bottom;
        Command(57643);  // Undo puts them back
        a_ = view_->FindByCode("Button1");
        b_ = view_->FindByCode("Button2");
        c_ = view_->FindByCode("Button3");
        ASSERT_TRUE(a_ && b_ && c_);
        EXPECT_TRUE(Same(R(b_), RECT{40, 60, 100, 80})) << c.command;
        EXPECT_TRUE(Same(R(c_), RECT{200, 100, 300, 150})) << c.command;
    }
    // With one object selected there is nothing to align to.
    view_->Select(a_);
    EXPECT_FALSE(Enabled(60417));
    EXPECT_FALSE(Enabled(60429));
    EXPECT_TRUE(Enabled(60423));
}

TEST_F(EditingTest, SpaceEvenlyKeepsTheEndsAndCentreMovesIntoTheForm) {
    SelectAll();
    EXPECT_TRUE(Enabled(60421));
    Command(60421);  // Across: 10..90, then 60 wide, then 100 wide up to 300: gaps of (290 - 240) / 2
    EXPECT_EQ(10, R(a_).left);
    EXPECT_EQ(115, R(b_).left);
    EXPECT_EQ(200, R(c_).left);
    Command(60422);  // Down: 10..34, 20 high, 50 high down to 150: gaps of (140 - 94) / 2
    EXPECT_EQ(10, R(a_).top);
    EXPECT_EQ(57, R(b_).top);
    EXPECT_EQ(100, R(c_).top);
    view_->Select(a_);
    view_->ToggleSelect(b_);
    EXPECT_FALSE(Enabled(60421));  // three objects at least
    // Centre in a form 400 wide and 300 high.
    view_->GetViewOb()->m_settings[1] = 300;
    view_->GetViewOb()->m_settings[2] = 400;
    view_->Select(c_);
    Command(60424);  // Horizontal
    EXPECT_EQ(150, R(c_).left);
    Command(60423);  // Vertical
    EXPECT_EQ(125, R(c_).top);
    EXPECT_EQ(250, R(c_).right);
}

TEST_F(EditingTest, OrderMovesTheSelectionToTheFrontOrBack) {
    view_->Select(c_);
    Command(60439);  // Bring to Front: earlier objects lie in front
    EXPECT_EQ((std::vector<std::string>{"Button3", "Button1", "Button2"}), Codes());
    Command(60602);  // Send Backward
    EXPECT_EQ((std::vector<std::string>{"Button1", "Button3", "Button2"}), Codes());
    Command(60440);  // Send to Back
    EXPECT_EQ((std::vector<std::string>{"Button1", "Button2", "Button3"}), Codes());
    Command(60601);  // Bring Forward
    EXPECT_EQ((std::vector<std::string>{"Button1", "Button3", "Button2"}), Codes());
    view_->Select(nullptr);
    EXPECT_FALSE(Enabled(60439));
}

TEST_F(EditingTest, GroupsAreSelectedAndMovedTogether_UngroupAndRegroup) {
    view_->Select(a_);
    view_->ToggleSelect(b_);
    EXPECT_FALSE(Enabled(60566));
    Command(60565);  // Group
    EXPECT_NE(0, a_->GroupInfo()->group);
    EXPECT_EQ(a_->GroupInfo()->group, b_->GroupInfo()->group);
    EXPECT_EQ(0, c_->GroupInfo()->group);
    view_->Select(b_);
    EXPECT_EQ(2u, view_->Selection().size());  // a click on one member takes the group
    // Dragging one member moves both.
    view_->OnButtonDown(POINT{50, 70});
    view_->OnMouseMoveTo(POINT{60, 75});
    view_->OnButtonUp(POINT{60, 75});
    EXPECT_EQ(20, R(a_).left);
    EXPECT_EQ(50, R(b_).left);
    EXPECT_EQ(15, R(a_).top);
    Command(60566);  // Ungroup
    EXPECT_EQ(0, a_->GroupInfo()->group);
    EXPECT_EQ(0, b_->GroupInfo()->group);
    view_->Select(b_);
    EXPECT_EQ(1u, view_->Selection().size());
    EXPECT_TRUE(Enabled(60567));
    Command(60567);  // Regroup
    EXPECT_NE(0, a_->GroupInfo()->group);
    EXPECT_EQ(a_->GroupInfo()->group, b_->GroupInfo()->group);
    // Shift and a click take an object out of the selection and put it back.
    view_->Select(c_);
    view_->OnButtonDown(POINT{20, 20}, TRUE);
    EXPECT_EQ(3u, view_->Selection().size());
    view_->OnButtonDown(POINT{20, 20}, TRUE);
    EXPECT_EQ(1u, view_->Selection().size());
}

TEST_F(EditingTest, UndoAndRedoCoverDrawingMovingDeletingAndProperties) {
    EXPECT_FALSE(Enabled(57644));
    // Draw a fourth object with the mouse.
    view_->SetCurrentTool(60454);
    view_->OnButtonDown(POINT{300, 200});
    view_->OnButtonUp(POINT{360, 230});
    ASSERT_EQ(4u, view_->Objects().size());
    // Move it.
    view_->OnButtonDown(POINT{330, 215});
    view_->OnMouseMoveTo(POINT{340, 215});
    view_->OnButtonUp(POINT{340, 215});
    EXPECT_EQ(310, view_->FindByCode("Button4")->GetRect().left);
    // Delete it.
    Command(57632);
    EXPECT_EQ(3u, view_->Objects().size());
    EXPECT_TRUE(Enabled(57643));
    Command(57643);
    ASSERT_NE(nullptr, view_->FindByCode("Button4"));
    EXPECT_EQ(310, view_->FindByCode("Button4")->GetRect().left);
    Command(57643);
    EXPECT_EQ(300, view_->FindByCode("Button4")->GetRect().left);
    Command(57643);
    EXPECT_EQ(nullptr, view_->FindByCode("Button4"));
    EXPECT_TRUE(Enabled(57644));
    Command(57644);  // Redo draws it again
    ASSERT_NE(nullptr, view_->FindByCode("Button4"));
    EXPECT_EQ(300, view_->FindByCode("Button4")->GetRect().left);
    // A new change forgets what could be redone.
    view_->Select(view_->FindByCode("Button4"));
    Command(60439);
    EXPECT_FALSE(Enabled(57644));
    // No undo in run mode.
    Command(60415);
    EXPECT_FALSE(Enabled(57643));
    Command(60415);
    EXPECT_TRUE(Enabled(57643));
}

TEST_F(EditingTest, CutCopyAndPasteRenameTheCopiesAndPlaceThemLowerRight) {
    view_->Select(a_);
    Command(57634);  // Copy
    EXPECT_TRUE(Enabled(57637));
    Command(57637);  // Paste
    ASSERT_EQ(4u, view_->Objects().size());
    CHyperOb* copy = view_->Objects().back();
    EXPECT_EQ(CString("Button4"), copy->GetCode());
    EXPECT_TRUE(Same(R(copy), RECT{20, 20, 100, 44}));
    EXPECT_EQ(copy, view_->Selected());
    EXPECT_EQ(a_->m_text, copy->m_text);
    // Cut removes; pasting it back keeps its code, which is free again.
    view_->Select(c_);
    Command(57635);  // Cut
    EXPECT_EQ(nullptr, view_->FindByCode("Button3"));
    Command(57637);
    ASSERT_NE(nullptr, view_->FindByCode("Button3"));
    EXPECT_EQ(210, view_->FindByCode("Button3")->GetRect().left);
    // Undo takes the paste away.
    Command(57643);
    EXPECT_EQ(nullptr, view_->FindByCode("Button3"));
    // Nothing selected: nothing to copy or cut.
    view_->Select(nullptr);
    EXPECT_FALSE(Enabled(57634));
    EXPECT_FALSE(Enabled(57635));
}

TEST_F(EditingTest, ZoomScalesTheFormAndTheMouse) {
    EXPECT_EQ(100, view_->Zoom());
    Command(60561);  // Zoom In
    EXPECT_EQ(150, view_->Zoom());
    Command(60561);
    EXPECT_EQ(200, view_->Zoom());
    // At 200% a click at (40, 40) on the screen is (20, 20) on the form: the first button.
    view_->Select(nullptr);
    view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    EXPECT_EQ(a_, view_->Selected());
    // The first button is drawn at twice its size: its right edge near x 180.
    view_->Select(nullptr);
    const RenderedImage image = RenderWindowToImage(view_->GetSafeHwnd());
    ASSERT_FALSE(image.empty());
    EXPECT_GT(image.countDark(RECT{170, 20, 185, 68}), 0);
    for (int i = 0; i < 6; ++i) Command(60562);  // Zoom Out to the least
    EXPECT_EQ(25, view_->Zoom());
    EXPECT_FALSE(Enabled(60562));
    Command(60564);
    EXPECT_EQ(100, view_->Zoom());
}

TEST_F(EditingTest, TheWindowMenuCascadesAndTilesTheForms) {
    Command(57600);  // a second form
    ASSERT_EQ(2u, Documents().size());
    for (UINT command : {57650u, 57651u, 57649u}) EXPECT_TRUE(Enabled(command)) << command;
    Command(57651);  // Tile: the two frames side by side or one above the other, not overlapping
    std::vector<RECT> frames;
    for (CDocument* document : Documents()) {
        RECT r{};
        ::GetWindowRect(ViewOf(document)->GetParentFrame()->GetSafeHwnd(), &r);
        frames.push_back(r);
    }
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &frames[0], &frames[1]));
    Command(57650);  // Cascade: overlapping again
    frames.clear();
    for (CDocument* document : Documents()) {
        RECT r{};
        ::GetWindowRect(ViewOf(document)->GetParentFrame()->GetSafeHwnd(), &r);
        frames.push_back(r);
    }
    EXPECT_TRUE(IntersectRect(&overlap, &frames[0], &frames[1]));
}

TEST_F(EditingTest, ToolbarAndStatusBarItemsShowAndHideTheirBars) {
    auto* frame = app().MainFrame();
    EXPECT_TRUE(Enabled(59392));
    EXPECT_TRUE(Enabled(59393));
    EXPECT_TRUE(frame->m_wndToolBar.IsVisible());
    Command(59392);
    EXPECT_FALSE(frame->m_wndToolBar.IsVisible());
    Command(59392);
    EXPECT_TRUE(frame->m_wndToolBar.IsVisible());
    EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
    Command(59393);
    EXPECT_FALSE(frame->m_wndStatusBar.IsVisible());
    Command(59393);
    EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
    Command(60430);  // Layout Bar
    EXPECT_FALSE(frame->m_wndLayoutBar.IsVisible());
    Command(60430);
    EXPECT_TRUE(frame->m_wndLayoutBar.IsVisible());
    // Object Bar: the form frame's tool bar.
    auto* child = static_cast<CHyperFrame*>(view_->GetParentFrame());
    ASSERT_NE(nullptr, child->GetObjectBar());
    EXPECT_TRUE(Enabled(60431));
    EXPECT_TRUE(child->GetObjectBar()->IsVisible());
    Command(60431);
    EXPECT_FALSE(child->GetObjectBar()->IsVisible());
    Command(60431);
    EXPECT_TRUE(child->GetObjectBar()->IsVisible());
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST_F(EditingTest, PrintWritesTheFormOnOnePage_PreviewShowsIt) {
    TempFolder output;
    WriteProfileStringA("procyra", "PrintFolder", output.path().c_str());
    PrintDialogAnswer answer;
    answer.choice.printer = "PDF";
    presenter_->answerPrint(answer);
    EXPECT_TRUE(Enabled(57607));
    Command(57607);
    ASSERT_EQ(1u, presenter_->printRequests().size());
    const std::string pdf = output.file("Panelcraft1.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    int pages = -1;
    if (const size_t at = info.find("Pages:"); at != std::string::npos) std::sscanf(info.c_str() + at, "Pages: %d", &pages);
    EXPECT_EQ(1, pages);
    const std::string text = Shell("pdftotext '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(std::string::npos, text.find("Button1"));
    EXPECT_NE(std::string::npos, text.find("Button3"));
    // Cancelled: nothing more is printed.
    presenter_->cancelPrint();
    Command(57607);
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(output.path()), std::filesystem::directory_iterator()));
    // Print Setup makes the printer chosen the current one, which the next Print starts from.
    PrintDialogAnswer landscape;
    landscape.choice.printer = "PDF";
    landscape.choice.orientation = 2;
    presenter_->answerPrint(landscape);
    EXPECT_TRUE(Enabled(57606));
    Command(57606);
    ASSERT_EQ(3u, presenter_->printRequests().size());
    EXPECT_TRUE(presenter_->printRequests()[2].flags & PD_PRINTSETUP);
    ASSERT_NE(0u, app().m_hDevMode);
    presenter_->cancelPrint();
    Command(57607);
    ASSERT_EQ(4u, presenter_->printRequests().size());
    EXPECT_EQ(2, presenter_->printRequests()[3].initial.orientation);
    // The preview opens its window on the one page.
    Command(57609);
    HWND preview = PrintPreviewWindow();
    ASSERT_NE(0u, preview);
    char caption[64] = {};
    GetWindowTextA(preview, caption, sizeof caption);
    EXPECT_STREQ("Print Preview - Page 1 of 1", caption);
    DestroyWindow(preview);
}

}  // namespace

namespace {

// Rotate Left and Right turn the selection a quarter about each object's centre, Flip mirrors it;
// a line turns its end points. Each can be undone.
TEST_F(EditingTest, RotateAndFlipTurnTheSelectionAboutItsCentre) {
    EXPECT_FALSE(Enabled(60557));
    CHyperOb* line = view_->CreateFormObject(60450, RECT{10, 200, 50, 220});
    view_->Select(c_);
    EXPECT_TRUE(Enabled(60555));
    EXPECT_TRUE(Enabled(60557));
    EXPECT_TRUE(Enabled(60558));
    Command(60557);
    const RECT turned = c_->GetRect();
    EXPECT_EQ((std::vector<LONG>{225, 75, 275, 175}), (std::vector<LONG>{turned.left, turned.top, turned.right, turned.bottom}));
    Command(60555);
    EXPECT_EQ(200, c_->GetRect().left);
    EXPECT_EQ(150, c_->GetRect().bottom);
    view_->Select(line);
    Command(60557);  // (10, 200) to (50, 220) about (30, 210)
    RECT r = line->GetRect();
    EXPECT_EQ((std::vector<LONG>{40, 190, 20, 230}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
    Command(60558);
    r = line->GetRect();
    EXPECT_EQ((std::vector<LONG>{20, 190, 40, 230}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
    const CString code = line->GetCode();
    Command(57643);
    Command(57643);
    line = view_->FindByCode(code);  // undo brings the objects back as they were
    ASSERT_NE(nullptr, line);
    r = line->GetRect();
    EXPECT_EQ((std::vector<LONG>{10, 200, 50, 220}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
}

// Edit Contour gives a polyline's points handles that the mouse drags; Close Contour joins its end
// to its start.
TEST_F(EditingTest, AContoursPointsAreDraggedAndTheContourCloses) {
    const std::vector<POINT> points{{10, 300}, {60, 300}, {60, 350}};
    CHyperOb* polyline = view_->CreateFormObject(60472, RECT{10, 300, 60, 350}, &points);
    ASSERT_NE(nullptr, polyline);
    view_->Select(a_);
    EXPECT_FALSE(Enabled(60597)) << "only for a polyline";
    view_->Select(polyline);
    ASSERT_TRUE(Enabled(60597));
    Command(60597);
    ASSERT_EQ(polyline, view_->ContourObject());
    view_->OnButtonDown(POINT{60, 300});
    view_->OnMouseMoveTo(POINT{70, 310});
    view_->OnButtonUp(POINT{80, 290});
    ASSERT_EQ(3u, polyline->m_points.size());
    EXPECT_EQ(80, polyline->m_points[1].x);
    EXPECT_EQ(290, polyline->m_points[1].y);
    EXPECT_EQ(80, polyline->GetRect().right);
    EXPECT_EQ(290, polyline->GetRect().top);
    const CString code = polyline->GetCode();
    Command(60598);
    ASSERT_EQ(4u, polyline->m_points.size());
    EXPECT_EQ(10, polyline->m_points.back().x);
    EXPECT_EQ(300, polyline->m_points.back().y);
    EXPECT_EQ(nullptr, view_->ContourObject());
    Command(57643);
    polyline = view_->FindByCode(code);
    ASSERT_NE(nullptr, polyline);
    EXPECT_EQ(3u, polyline->m_points.size());
}

// Layers hide their objects from drawing and the mouse; the zoom and layers bar shows them again;
// the grid's spacing and snapping come from Grid Settings; Objects selects an object by its code.
TEST_F(EditingTest, LayersGridAndObjectListDialogs) {
    view_->Select(a_);
    presenter_->onDialog("", [](HWND d) {
        SetDlgItemTextA(d, 300, "3");  // the selection's layer
        SetDlgItemTextA(d, 301, "3");  // hidden layers
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    Command(60441);
    EXPECT_EQ(3, a_->GroupInfo()->layer);
    EXPECT_TRUE(view_->IsLayerHidden(3));
    EXPECT_FALSE(view_->IsShown(a_));
    view_->OnButtonDown(POINT{50, 20});
    view_->OnButtonUp(POINT{50, 20});
    EXPECT_EQ(nullptr, view_->Selected()) << "a hidden object is not found by the mouse";
    // The bar's box of layer 3 shows it again.
    Command(60591);
    ASSERT_TRUE(view_->m_showZoomBar);
    bool clicked = false;
    for (const auto& [box, layer] : view_->ZoomBarBoxes())
        if (layer == 3) {
            view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 2, box.top + 2));
            clicked = true;
        }
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(view_->IsShown(a_));
    // Grid Settings: a spacing out of range is refused, then 10 by 10 with snapping.
    presenter_->onDialog("", [](HWND d) {
        SetDlgItemTextA(d, 300, "1");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    Command(60433);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ("The grid's spacing is a number of pixels from 2 to 200.", BoxTexts().back());
    EXPECT_EQ(8, view_->GridX());
    presenter_->onDialog("", [](HWND d) {
        SetDlgItemTextA(d, 300, "10");
        SetDlgItemTextA(d, 301, "10");
        CheckDlgButton(d, 302, BST_CHECKED);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    Command(60433);
    EXPECT_EQ(10, view_->GridX());
    EXPECT_TRUE(view_->m_snapToGrid);
    view_->SetCurrentTool(60454);
    view_->OnButtonDown(POINT{33, 407});
    view_->OnButtonUp(POINT{97, 438});
    CHyperOb* made = view_->Selected();
    ASSERT_NE(nullptr, made);
    RECT r = made->GetRect();
    EXPECT_EQ((std::vector<LONG>{30, 410, 100, 440}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
    Command(60434);  // Ctrl+G: snapping off
    EXPECT_FALSE(view_->m_snapToGrid);
    // Objects..: the one chosen by its code is selected.
    presenter_->onDialog("", [](HWND d) {
        const LRESULT at = SendDlgItemMessageA(d, 299, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Button3"));
        SendDlgItemMessageA(d, 299, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    Command(60442);
    EXPECT_EQ(c_, view_->Selected());
    Command(60445);  // Escape: nothing selected, the Select tool
    EXPECT_EQ(nullptr, view_->Selected());
}

// Rulers along the top and left, and the grid's points, are painted while they are switched on.
TEST_F(EditingTest, RulersAndSnapPointsArePaintedWhenSwitchedOn) {
    HWND window = view_->GetSafeHwnd();
    RenderedImage image = RenderWindowToImage(window);
    const COLORREF face = RGB(212, 208, 200);
    EXPECT_NE(face, image.pixel(5, 250));
    EXPECT_NE(RGB(0, 0, 0), image.pixel(80, 248));
    Command(60576);
    Command(60443);
    image = RenderWindowToImage(window);
    EXPECT_EQ(face, image.pixel(5, 250)) << "the left ruler";
    EXPECT_EQ(face, image.pixel(250, 5)) << "the top ruler";
    EXPECT_EQ(RGB(0, 0, 0), image.pixel(80, 248)) << "a snap point";
    EXPECT_NE(RGB(0, 0, 0), image.pixel(81, 248));
}

// The zoom and layers bar (View > Toolbars > Zoom / Layers) along the view's bottom: its boxes zoom
// out, in and back to 100%; it takes the clicks on it, so an object under it is not selected; run
// mode and the item switched off again leave the form its whole view.
TEST_F(EditingTest, TheZoomBarZoomsByItsBoxesAndTakesTheClicksOnIt) {
    HWND window = view_->GetSafeHwnd();
    RECT client{};
    ::GetClientRect(window, &client);
    ASSERT_GT(client.bottom, 60);
    CHyperOb* under = view_->CreateFormObject(60454, RECT{60, client.bottom - 30, 190, client.bottom});
    ASSERT_NE(nullptr, under);
    view_->Select(nullptr);
    const COLORREF face = RGB(212, 208, 200);
    const POINT plain{200, client.bottom - 2};  // on the bar between its boxes, beside the object
    EXPECT_NE(face, RenderWindowToImage(window).pixel(plain.x, plain.y));
    Command(60591);
    ASSERT_TRUE(view_->m_showZoomBar);
    EXPECT_EQ(face, RenderWindowToImage(window).pixel(plain.x, plain.y)) << "the bar is painted";
    struct Click {
        size_t box;
        int zoom;
    };
    const Click clicks[] = {{0, 75}, {1, 100}, {1, 150}, {2, 100}, {0, 75}, {0, 50}};
    for (const Click& c : clicks) {
        const RECT box = view_->ZoomBarBoxes().at(c.box).first;
        view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 2, box.top + 2));
        view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(box.left + 2, box.top + 2));
        EXPECT_EQ(c.zoom, view_->Zoom()) << "box " << c.box;
        EXPECT_EQ(nullptr, view_->Selected()) << "box " << c.box << ": the object under the bar";
    }
    Command(60564);
    // Run mode shows the form alone.
    Command(60415);
    ASSERT_TRUE(view_->IsRunMode());
    EXPECT_NE(face, RenderWindowToImage(window).pixel(plain.x, plain.y)) << "no bar in run mode";
    Command(60415);
    EXPECT_EQ(face, RenderWindowToImage(window).pixel(plain.x, plain.y)) << "the bar back after run mode";
    // Switched off, a click there reaches the object.
    Command(60591);
    EXPECT_FALSE(view_->m_showZoomBar);
    EXPECT_NE(face, RenderWindowToImage(window).pixel(plain.x, plain.y));
    view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, plain.y - 4));
    view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, plain.y - 4));
    EXPECT_EQ(under, view_->Selected());
}

// The bar's texts ("Zoom 25%" to "Zoom 400%", "100%", "Layers" and the layer numbers) stay whole
// beside and inside their boxes at every zoom: no text runs into a box's frame.
TEST_F(EditingTest, TheZoomBarsTextsFitBesideAndInsideTheirBoxes) {
    HWND window = view_->GetSafeHwnd();
    a_->GroupInfo()->layer = 12;
    Command(60591);
    ASSERT_TRUE(view_->m_showZoomBar);
    RECT client{};
    ::GetClientRect(window, &client);
    for (const int zoom : {25, 100, 400}) {
        view_->SetZoom(zoom);
        const RenderedImage image = RenderWindowToImage(window);
        ASSERT_FALSE(image.empty());
        const std::vector<std::pair<RECT, LONG>> boxes = view_->ZoomBarBoxes();
        ASSERT_GE(boxes.size(), 5u);
        const LONG top = client.bottom - 22 + 1, bottom = client.bottom - 1;
        // Two pixels left of each box's frame and one right of it over the bar's height, and three
        // inside its right frame between its top and bottom lines: no text pixel.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const RECT& b = boxes[i].first;
            for (const LONG x : {b.left - 2, b.right + 1})
                EXPECT_EQ(image.countDark(RECT{x, top, x + 1, bottom}), 0) << "zoom " << zoom << ", box " << i << ", x " << x;
            EXPECT_EQ(image.countDark(RECT{b.right - 3, b.top + 1, b.right - 2, b.bottom - 1}), 0)
                << "zoom " << zoom << ", box " << i << ", inside its right edge";
        }
    }
}

}  // namespace
