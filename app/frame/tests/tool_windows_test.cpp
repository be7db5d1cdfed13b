// The frame's small tool windows: the Find window finds the shapes of an object by type and name
// and is a single instance; Go To Cell sends the typed grid position to the diagram view; the help
// bar shows the catalogue's menu help texts while the user moves through the menus.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/base/common_dialog_hooks.h"
#include "app/base/help_bar.h"
#include "app/base/org_values.h"
#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/frame/bitmap_button.h"
#include "app/frame/find_window.h"
#include "app/frame/go_to_cell_window.h"
#include "app/repository/process_commands.h"
#include "app/repository/process_windows.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/menu.h"
#include "platform/win32/process.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace el = records::element_record;
namespace dea = records::diagram_element_array;

// Records the messages sent to one window through a call-window-procedure hook.
class ViewRecorder {
public:
    struct Sent {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    explicit ViewRecorder(HWND window) : window_(window) {
        active_ = this;
        hook_ = SetWindowsHookEx(WH_CALLWNDPROC, Hook, 0, GetCurrentThreadId());
    }
    ~ViewRecorder() {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    std::vector<Sent> of(UINT message) const {
        std::vector<Sent> out;
        for (const Sent& s : sent_)
            if (s.message == message) out.push_back(s);
        return out;
    }

private:
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (active_ && code == 0 && call && call->hwnd == active_->window_)
            active_->sent_.push_back({call->message, call->wParam, call->lParam});
        return CallNextHookEx(active_ ? active_->hook_ : 0, code, wParam, lParam);
    }
    static ViewRecorder* active_;
    HWND window_;
    HHOOK hook_ = 0;
    std::vector<Sent> sent_;
};
ViewRecorder* ViewRecorder::active_ = nullptr;

class ToolWindowsTest : public OrganisationCommandFixture {
protected:
    // A process shown in its window, with the diagram view current.
    HWND showNewProcess(const std::string& name) {
        if (!Organisation().open) createOrganisation();
        const int32_t id = newProcess(name);
        EXPECT_GT(id, 0);
        SetWindowProcessId(id);
        HWND window = CreateProcessWindow("");
        EXPECT_TRUE(window);
        EXPECT_EQ(CreateProcessView(), 1);
        return window;
    }
    // An element record of the current process.
    static void addRecord(int32_t key, const std::string& name, uint8_t kind, int32_t definition) {
        records::RecordBuffer element(el::size);
        element.set(el::key, key);
        element.set(el::definition, definition);
        element.set(el::name, name);
        element.set(el::kind, kind);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, element.data()).status, 0);
    }
    // A shape of the current diagram showing the element `objectId`.
    static void addShape(int32_t elementId, int32_t objectId, uint8_t kind, int32_t left) {
        records::RecordBuffer shape(dea::size);
        shape.set(dea::x1, left);
        shape.set(dea::y1, 20);
        shape.set(dea::x2, left + 60);
        shape.set(dea::y2, 60);
        shape.set(dea::element_kind, kind);
        shape.set(dea::element_id, elementId);
        shape.set(dea::object_id, static_cast<int16_t>(objectId));
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, shape.data()).status, 0);
    }
    static std::vector<std::string> listTexts(HWND list) {
        std::vector<std::string> out;
        const LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[300] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    static void chooseType(HWND find, const char* text) {
        HWND combo = GetDlgItem(find, find_control::TypeCombo);
        const LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_GE(at, 0) << text;
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(find, WM_COMMAND, MAKEWPARAM(find_control::TypeCombo, CBN_SELCHANGE), static_cast<LPARAM>(combo));
    }
    static void chooseObject(HWND find, const std::string& prefix) {
        HWND list = GetDlgItem(find, find_control::ObjectList);
        const LRESULT at = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix.c_str()));
        ASSERT_GE(at, 0) << prefix;
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(find, WM_COMMAND, MAKEWPARAM(find_control::ObjectList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    static std::vector<WPARAM> shown(const ViewRecorder& r) {
        std::vector<WPARAM> ids;
        for (const auto& s : r.of(1224)) ids.push_back(s.wParam);
        return ids;
    }
};

TEST_F(ToolWindowsTest, Find_ByTypeAndName_StepsThroughTheShapesLeftToRight) {
    showNewProcess("Orders");
    addRecord(1, "Approve", 1, 7);
    addRecord(2, "Approve", 1, 8);   // the same name: listed once
    addRecord(3, "Ship", 1, 9);
    addRecord(4, "Approve", 8, 7);   // a decision of the same definition: not a task
    addShape(101, 1, 1, 300);
    addShape(102, 1, 1, 100);
    addShape(103, 3, 1, 200);
    addShape(104, 4, 8, 50);
    ViewRecorder view(CurrentDiagramWindow());

    OpenFindWindow();
    HWND find = FindWindowHandle();
    ASSERT_TRUE(find);
    char className[32] = {};
    GetClassName(find, className, sizeof className);
    EXPECT_STREQ(className, "FindClass");
    EXPECT_EQ(WindowText(find), "Find");
    HWND combo = GetDlgItem(find, 221);
    char selected[64] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(SendMessage(combo, CB_GETCURSEL, 0, 0)), reinterpret_cast<LPARAM>(selected));
    EXPECT_STREQ(selected, "Task ") << "the second type is chosen at the start";

    const std::vector<std::string> names = listTexts(GetDlgItem(find, 401));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].substr(0, 8), "Approve ");
    EXPECT_EQ(names[1].substr(0, 5), "Ship ");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(find, 1)));

    chooseObject(find, "Approve");
    EXPECT_EQ(FoundElements(), (std::vector<int32_t>{102, 101})) << "sorted by their left edge";
    EXPECT_EQ(shown(view), (std::vector<WPARAM>{102}));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(find, 1)));

    // The Find command while the window is open is Find Next; no second window comes.
    OpenFindWindow();
    EXPECT_EQ(FindWindowHandle(), find);
    EXPECT_EQ(shown(view), (std::vector<WPARAM>{102, 101}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(find, 1))) << "after the last match";

    // A new selection starts again from the first match.
    chooseObject(find, "Approve");
    EXPECT_EQ(shown(view), (std::vector<WPARAM>{102, 101, 102}));

    chooseType(find, "Decision");
    chooseObject(find, "Approve");
    EXPECT_EQ(shown(view).back(), 104u);

    SendMessage(find, WM_COMMAND, 2, 0);
    EXPECT_FALSE(FindWindowHandle());
}

// 4471 is 70007's low 16 bits: the tasks of definition 4471 are not shapes of definition 70007.
TEST_F(ToolWindowsTest, Find_DefinitionKeyAbove16Bits_FindsOnlyItsShapes) {
    showNewProcess("Wide keys");
    addRecord(1, "Wide", 1, 70007);
    addRecord(2, "Short", 1, 4471);
    addShape(101, 1, 1, 100);
    addShape(102, 2, 1, 200);
    OpenFindWindow();
    HWND find = FindWindowHandle();
    ASSERT_TRUE(find);
    chooseObject(find, "Wide");
    EXPECT_EQ(FoundElements(), (std::vector<int32_t>{101}));
    chooseObject(find, "Short");
    EXPECT_EQ(FoundElements(), (std::vector<int32_t>{102}));
    SendMessage(find, WM_COMMAND, 2, 0);
}

TEST_F(ToolWindowsTest, Find_AnnotationWithoutText_ListedAsEmpty) {
    showNewProcess("Notes");
    addRecord(5, "", 13, 0);
    addShape(105, 5, 13, 40);
    ViewRecorder view(CurrentDiagramWindow());
    OpenFindWindow();
    HWND find = FindWindowHandle();
    chooseType(find, "Annotation");
    EXPECT_EQ(listTexts(GetDlgItem(find, 401)), (std::vector<std::string>{"EMPTY"}));
    chooseObject(find, "EMPTY");
    EXPECT_EQ(shown(view), (std::vector<WPARAM>{105})) << "an annotation is found by its own key";
}

TEST_F(ToolWindowsTest, GoToCell_SendsThePositionToTheDiagramView) {
    showNewProcess("Orders");
    ViewRecorder view(CurrentDiagramWindow());
    OpenGoToCellWindow();
    HWND cell = GoToCellWindowHandle();
    ASSERT_TRUE(cell);
    EXPECT_EQ(WindowText(cell), "Go To Cell Number");

    struct Case {
        const char* x;
        const char* y;
        bool sent;
    };
    const Case cases[] = {{"", "7", false}, {"-1", "7", false}, {"a", "7", false}, {"12", "7", true}};
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + "," + c.y);
        SetDlgItemText(cell, 1001, c.x);
        SetDlgItemText(cell, 1002, c.y);
        SendMessage(cell, WM_COMMAND, 1, 0);
        if (c.sent) ++expected;
        ASSERT_EQ(view.of(2025).size(), expected);
    }
    const auto sent = view.of(2025);
    EXPECT_EQ(sent[0].wParam, 0u);
    EXPECT_EQ(LOWORD(sent[0].lParam), 12);
    EXPECT_EQ(HIWORD(sent[0].lParam), 7);

    // The command while the window is open is Go; one window only.
    OpenGoToCellWindow();
    EXPECT_EQ(GoToCellWindowHandle(), cell);
    EXPECT_EQ(view.of(2025).size(), 2u);
    SendMessage(cell, WM_COMMAND, 2, 0);
    EXPECT_FALSE(GoToCellWindowHandle());
}

TEST_F(ToolWindowsTest, HelpBar_MenuSelection_ShowsTheCataloguesMenuHelpText) {
    CreateHelpBar(frame_);
    ASSERT_TRUE(HelpBarWindow());
    HMENU menu = GetMenu(frame_);
    ASSERT_TRUE(menu);
    struct Case {
        const char* name;
        WORD item;
        WORD flags;
        HMENU menu;
        std::string text;
    };
    const Case cases[] = {
        {"a command", 204, 0, GetSubMenu(menu, 1), "Find the diagram elements that show an object"},
        {"a command of a shared range", 4030, 0, GetSubMenu(menu, 5), "Show a report of the last simulation run"},
        {"a top-level menu", 1, MF_POPUP, menu, "Undo, copy, paste, find, select and delete diagram elements"},
        {"a second-level menu", 0, MF_POPUP, GetSubMenu(menu, 5), "Reports of the last simulation run"},
        {"a command without text", 4080, 0, GetSubMenu(menu, 5), "Advanced Mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(frame_, WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), static_cast<LPARAM>(c.menu));
        EXPECT_EQ(HelpBarText(), c.text);
    }
}

TEST_F(ToolWindowsTest, BitmapButton_DraggedOutside_ShowsReleasedAndStillSendsItsCommand) {
    HWND parent = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, frame_, 0, instance(), nullptr);
    HWND button = CreateWindow("BitMapPuttonClass", "&V", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent,
                               static_cast<HMENU>(900u), instance(), nullptr);
    ASSERT_TRUE(button);
    EXPECT_EQ(BitmapButtonState(button), 0);
    ViewRecorder commands(parent);
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(BitmapButtonState(button), 1);
    SendMessage(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 5));
    EXPECT_EQ(BitmapButtonState(button), 0) << "released as soon as the cursor leaves";
    EXPECT_TRUE(commands.of(WM_COMMAND).empty());
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-5), 5));
    const auto sent = commands.of(WM_COMMAND);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 900u);
    EXPECT_EQ(sent[0].lParam, 0);
    DestroyWindow(parent);
}

// The chart window's Print (400), Preview (300) and Options (500) buttons each show a picture of
// their own, released and pressed.
TEST_F(ToolWindowsTest, BitmapButtons_OfTheChartWindow_ShowPicturesOfTheirOwn) {
    HWND parent = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, frame_, 0, instance(), nullptr);
    const int ids[] = {400, 300, 500};
    HWND buttons[3] = {};
    for (int i = 0; i < 3; ++i)
        buttons[i] = CreateWindow("BitMapPuttonClass", "", WS_CHILD | WS_VISIBLE, i * 30, 0, 30, 30, parent,
                                  static_cast<HMENU>(ids[i]), instance(), nullptr);
    auto pictures = [&](int state) {
        for (HWND b : buttons) SendMessage(b, state ? WM_LBUTTONDOWN : WM_LBUTTONUP, state ? MK_LBUTTON : 0, MAKELPARAM(5, 5));
        const RenderedImage image = RenderWindowToImage(parent);
        std::vector<std::vector<COLORREF>> out;
        for (int i = 0; i < 3; ++i) {
            std::vector<COLORREF>& pixels = out.emplace_back();
            for (int y = 0; y < 30; ++y)
                for (int x = i * 30; x < i * 30 + 30; ++x) pixels.push_back(image.pixel(x, y));
            EXPECT_GT(image.countDark(RECT{i * 30, 0, i * 30 + 30, 30}), 5) << ids[i];
        }
        return out;
    };
    for (int state : {1, 0}) {
        const auto shown = pictures(state);
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) EXPECT_TRUE(shown[static_cast<size_t>(i)] != shown[static_cast<size_t>(j)])
                    << ids[i] << " and " << ids[j] << " look alike, state " << state;
    }
    DestroyWindow(parent);
}

TEST_F(ToolWindowsTest, MemoryStatus_TwoBoxes_OrOneWhenTheMemoryCannotBeHad) {
    ShowMemoryStatus();
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Display Memory");
    EXPECT_EQ(presenter_->boxes()[0].text.rfind("Memory 64M  allocated\nPercent of memory in use= ", 0), 0u);
    EXPECT_NE(presenter_->boxes()[0].text.find("Free Virtual mem = "), std::string::npos);
    EXPECT_EQ(presenter_->boxes()[1].text.rfind("Memory 64M is allocated & freed \n", 0), 0u);
    presenter_->clear();
    FailNextGlobalAllocationsForTests(1);
    ShowMemoryStatus();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text.rfind("Cannot allocate 64M \n", 0), 0u);
}

TEST_F(ToolWindowsTest, NameLookups_UnitsAndProcesses_TrimmedOrEmpty) {
    HWND window = showNewProcess("Order Handling");
    const int32_t id = GetWindowLong(window, process_window_long::ProcessId);
    char name[300] = "unchanged";
    ASSERT_EQ(GetProcessNameTrimmed(name, id), 0);
    EXPECT_STREQ(name, "Order Handling");
    std::strcpy(name, "unchanged");
    EXPECT_EQ(GetProcessNameTrimmed(name, 9999), 1);
    EXPECT_STREQ(name, "unchanged");

    records::RecordBuffer unit(records::org_unit_table::size);
    unit.set(records::org_unit_table::key, 3);
    unit.set(records::org_unit_table::name, "Sales");
    bytes::store_i32(unit.data(), 57, 0x01020304);
    ASSERT_EQ(addOrgRecord(2, unit.bytes()), 0);
    GetOrgUnitName(name, 3);
    EXPECT_STREQ(name, "Sales");
    EXPECT_EQ(GetOrgUnitColour(3), 0x01020304);
    GetOrgUnitName(name, 4);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(GetOrgUnitColour(4), 0);
}

// The help text by number the bar shows while the file dialog is open, as the hook left it when the
// dialog started (the shown bar paints it at once, so its text is read back by number).
int32_t g_fileDialogHelp = -1;
UINT_PTR RecordingFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT_PTR result = FileDialogHook(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) g_fileDialogHelp = HelpBarTextId();
    return result;
}

TEST_F(ToolWindowsTest, FileDialogHook_OpenShowsItsHelpAndRelabelsTheTypeBox_SaveKeepsTheLabel) {
    CreateHelpBar(frame_);
    struct Case {
        const char* title;
        bool save;
        int32_t help;
        bool relabelled;
    };
    const Case cases[] = {
        {"Open", false, 511, true},
        {"open organization", false, 511, true},
        {"Save Process As", true, 510, false},
        {"Export and save", true, 510, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const size_t before = presenter_->fileRequests().size();
        presenter_->cancelFile();
        g_fileDialogHelp = -1;
        char file[260] = {};
        OPENFILENAMEA ofn;
        ofn.hwndOwner = frame_;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = c.title;
        ofn.Flags = OFN_ENABLEHOOK;
        ofn.lpfnHook = RecordingFileDialogHook;
        EXPECT_FALSE(c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn));
        ASSERT_EQ(presenter_->fileRequests().size(), before + 1);
        EXPECT_EQ(g_fileDialogHelp, c.help) << "while the dialog is open";
        EXPECT_EQ(HelpBarTextId(), 0) << "the text goes with the dialog";
        EXPECT_EQ(HelpBarText(), "Advanced Mode");
        const std::string label = presenter_->fileRequests().back().typeLabel;
        if (c.relabelled) EXPECT_EQ(label, "List Files Of &Type:");
        else EXPECT_NE(label, "List Files Of &Type:");
    }
}

TEST_F(ToolWindowsTest, DialogCaption_ActiveByTheMessageOrTheActiveWindow_TitleChangeRedrawsLater) {
    HWND dialog = CreateWindow("Static", "Font", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 120, frame_, 0,
                               instance(), nullptr);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(FontDialogHook(dialog, WM_ACTIVATE, WA_ACTIVE, 0), 1u) << "the system draws no caption";
    EXPECT_TRUE(LastCaptionWasActive());
    EXPECT_EQ(FontDialogHook(dialog, WM_NCACTIVATE, 0, 0), 0u);
    EXPECT_EQ(ColorDialogHook(dialog, WM_ACTIVATE, WA_INACTIVE, 0), 1u);
    EXPECT_FALSE(LastCaptionWasActive());

    MSG pending;
    while (PeekMessage(&pending, dialog, WM_NCPAINT, WM_NCPAINT, PM_REMOVE)) {
    }
    EXPECT_EQ(ColorDialogHook(dialog, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("New title")), 0u);
    EXPECT_TRUE(PeekMessage(&pending, dialog, WM_NCPAINT, WM_NCPAINT, PM_REMOVE)) << "the caption is drawn after the change";
    EXPECT_EQ(ColorDialogHook(dialog, 1034, 0, 0), 1u);
    DestroyWindow(dialog);
}

TEST_F(ToolWindowsTest, HelpBarPreferenceOff_NoBarAndNoTip_OnAgain_TheBarComesBack) {
    CreateHelpBar(frame_);
    ASSERT_TRUE(HelpBarWindow());
    OrgValues().helpBar = 0;
    ToggleHelpBar();
    EXPECT_FALSE(HelpBarWindow());
    EXPECT_FALSE(HoverTipWindow()) << "the tip box goes with the bar";
    ShowHoverTip(MdiClientWindow(), 512);
    EXPECT_FALSE(HoverTipWindow());
    OrgValues().helpBar = 1;
    ToggleHelpBar();
    EXPECT_TRUE(HelpBarWindow());
    EXPECT_TRUE(HoverTipWindow());
}

TEST_F(ToolWindowsTest, FindKeys_TabSkipsTheDisabledFindNext_EscapeCloses) {
    showNewProcess("Orders");
    OpenFindWindow();
    HWND find = FindWindowHandle();
    ASSERT_TRUE(find);
    ASSERT_FALSE(IsWindowEnabled(GetDlgItem(find, 1)));
    SetFocus(GetDlgItem(find, 401));
    FindKeyboardHook(0, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(find, 2)) << "from the list to Cancel while Find Next is disabled";
    EXPECT_EQ(FindKeyboardHook(0, VK_TAB, static_cast<LPARAM>(0xC0000000u)), 1) << "a Tab release is swallowed";
    FindKeyboardHook(0, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(find, 221));
    EXPECT_EQ(FindKeyboardHook(0, VK_SHIFT, 0), 1);
    FindKeyboardHook(0, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(find, 2)) << "with Shift: backwards";
    FindKeyboardHook(0, VK_SHIFT, static_cast<LPARAM>(0xC0000000u));
    FindKeyboardHook(0, VK_ESCAPE, 0);
    EXPECT_FALSE(FindWindowHandle());
}

TEST_F(ToolWindowsTest, GoToCellKeys_EnterGoesAndEscapeCloses) {
    showNewProcess("Orders");
    ViewRecorder view(CurrentDiagramWindow());
    OpenGoToCellWindow();
    HWND cell = GoToCellWindowHandle();
    ASSERT_TRUE(cell);
    SetDlgItemText(cell, 1001, "3");
    SetDlgItemText(cell, 1002, "4");
    SetFocus(GetDlgItem(cell, 1001));
    GoToCellKeyboardHook(0, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(cell, 1002));
    GoToCellKeyboardHook(0, VK_RETURN, 0);
    ASSERT_EQ(view.of(2025).size(), 1u);
    EXPECT_EQ(view.of(2025)[0].lParam, MAKELPARAM(3, 4));
    GoToCellKeyboardHook(0, VK_ESCAPE, 0);
    EXPECT_FALSE(GoToCellWindowHandle());
}

}  // namespace
