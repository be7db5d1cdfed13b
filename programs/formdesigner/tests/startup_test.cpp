// Start-up with and without a form, the lock on New and Open, the menus, help and the small script
// editor that never stays open.
#include "programs/formdesigner/tests/panelcraft_fixture.h"

#include "platform/formkit/form_view.h"
#include "platform/mfc/ui/startup_splash.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using StartupTest = PanelcraftTest;

TEST_F(StartupTest, WithAFormPath_TheFormOpens_NewAndOpenStayDisabled) {
    const std::string path = SavedForm("order.pnq");
    ASSERT_TRUE(Start("\"" + path + "\""));
    ASSERT_EQ(1u, Documents().size());
    EXPECT_EQ(CString(path.c_str()), Documents()[0]->GetPathName());
    EXPECT_TRUE(app().m_locked);
    EXPECT_FALSE(app().m_startingUp);
    EXPECT_FALSE(Enabled(57600));
    EXPECT_FALSE(Enabled(57601));
    EXPECT_TRUE(Enabled(57603));
    // Closing the form does not lift the lock.
    Documents()[0]->OnCloseDocument();
    EXPECT_FALSE(Enabled(57600));
    EXPECT_FALSE(Enabled(57601));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartupTest, WithoutArgument_AnUntitledForm_EveryFileItemEnabled) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(1u, Documents().size());
    EXPECT_TRUE(Documents()[0]->GetPathName().IsEmpty());
    EXPECT_EQ(CString("Panelcraft1"), Documents()[0]->GetTitle());
    EXPECT_FALSE(app().m_locked);
    for (UINT command : {57600u, 57601u, 57603u, 57604u}) EXPECT_TRUE(Enabled(command)) << command;
    // A form open: menu 129 with Save As.
    HMENU menu = GetMenu(app().MainFrame()->GetSafeHwnd());
    char text[64] = {};
    EXPECT_GT(GetMenuStringA(menu, 57604, text, sizeof text, MF_BYCOMMAND), 0);
}

// The splash window stands centred without a caption over the starting designer, 750 ms from the end
// of the start-up; the first key or press (a frame's too) goes to it and takes it away, as does its
// timer. A designer started for embedding or automation shows none.
TEST_F(StartupTest, SplashWindow_GoesAtTheFirstPressOrItsTimer_AndNotForAutomation) {
    CStartupSplash::EnableSplashScreen(TRUE);
    ASSERT_TRUE(Start());
    CStartupSplash* splash = CStartupSplash::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(750u, CStartupSplash::Look().milliseconds);
    const HWND window = splash->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
    const HWND frame = app().m_pMainWnd->GetSafeHwnd();
    MSG move{frame, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(app().PreTranslateMessage(&move)) << "a move passes";
    MSG press{frame, 0x00A4 /* a right press on the frame */, 0, 0, 0, {0, 0}};
    EXPECT_TRUE(app().PreTranslateMessage(&press)) << "the press is swallowed";
    EXPECT_EQ(CStartupSplash::Current(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(app().PreTranslateMessage(&press)) << "the next press goes through";

    Restart();
    CStartupSplash::EnableSplashScreen(TRUE);
    ASSERT_TRUE(Start());
    ASSERT_NE(CStartupSplash::Current(), nullptr);
    SendMessageA(CStartupSplash::Current()->GetSafeHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(CStartupSplash::Current(), nullptr) << "the timer took it away";

    Restart();
    CStartupSplash::EnableSplashScreen(TRUE);
    Start("/Automation");
    EXPECT_EQ(CStartupSplash::Current(), nullptr);
    CStartupSplash::EnableSplashScreen(FALSE);
}

// The recent-file list is kept in "Panelcraft.ini" inside the settings folder (for the user alone),
// and read back from there.
TEST_F(StartupTest, TheRecentFileList_IsKeptInPanelcraftIniInTheSettingsFolder) {
    const std::string path = SavedForm("order.pnq");
    ASSERT_TRUE(Start());
    app().AddToRecentFileList(path.c_str());
    EXPECT_NE(settings_.read("Panelcraft.ini").find("[Recent File List]\nFile1=" + path + "\n"), std::string::npos)
        << settings_.read("Panelcraft.ini");
    struct stat status {};
    ASSERT_EQ(stat(settings_.file("Panelcraft.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(StartupTest, AFormThatCannotBeRead_EndsTheProgram) {
    EXPECT_FALSE(Start("\"" + file("missing.pnq") + "\""));
}

TEST_F(StartupTest, TheMiniEditorClosesAtOnce) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    EXPECT_EQ(0u, OpenMiniEditor(view->GetSafeHwnd(), "Sub Main"));
    EXPECT_EQ(0u, FindWindowA(nullptr, "VBS Mini-Editor"));
    // Another caption stays.
    HWND other = CreateWindowExA(0, "Edit", "VBS Mini-Editor 2", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, 0, nullptr);
    EXPECT_TRUE(IsWindow(other));
    DestroyWindow(other);
}

TEST_F(StartupTest, HelpWithoutItsFile_SaysSo) {
    ASSERT_TRUE(Start());
    app().OpenHelpFile();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Couldn't find Panelcraft Designer help file !!"});
    EXPECT_EQ("Norvik Velmora Kestrelle Panelcraft Designer", presenter_->boxes()[0].caption);
}

TEST_F(StartupTest, RunModeAndScriptWindowItems) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    auto* frame = static_cast<CPanelcraftFrame*>(view->GetParentFrame());
    frame->SendMessage(WM_COMMAND, 60415, 0);
    EXPECT_TRUE(view->IsRunMode());
    EXPECT_FALSE(Enabled(60599));  // no script window while running
    frame->SendMessage(WM_COMMAND, 60415, 0);
    EXPECT_FALSE(view->IsRunMode());
    frame->SendMessage(WM_COMMAND, 60599, 0);
    EXPECT_TRUE(frame->IsScriptShowing());
    EXPECT_TRUE(Enabled(60599));
    frame->SendMessage(WM_COMMAND, 60599, 0);
    EXPECT_FALSE(frame->IsScriptShowing());
}

// The text of the main menu's item as the user sees it when its popup opens.
std::string ShownText(HWND mainFrame, UINT command) {
    HMENU menu = GetMenu(mainFrame);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        HMENU popup = GetSubMenu(menu, i);
        char text[64] = {};
        if (!popup || GetMenuStringA(popup, command, text, sizeof text, MF_BYCOMMAND) <= 0) continue;
        SendMessageA(mainFrame, WM_INITMENUPOPUP, static_cast<WPARAM>(popup), MAKELPARAM(i, 0));
        GetMenuStringA(popup, command, text, sizeof text, MF_BYCOMMAND);
        return text;
    }
    return "(no such item)";
}

TEST_F(StartupTest, RunModeAndScriptWindowItems_KeepTheirKeysAsTheirTextsChange) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    auto* frame = static_cast<CPanelcraftFrame*>(view->GetParentFrame());
    HWND main = app().MainFrame()->GetSafeHwnd();
    EXPECT_EQ("Run Mode\tCtrl+E", ShownText(main, 60415));
    EXPECT_EQ("Script Window\tCtrl+T", ShownText(main, 60599));
    frame->SendMessage(WM_COMMAND, 60415, 0);
    EXPECT_EQ("Edit Mode\tCtrl+E", ShownText(main, 60415));
    EXPECT_EQ("Script Window\tCtrl+T", ShownText(main, 60599));
    frame->SendMessage(WM_COMMAND, 60415, 0);
    frame->SendMessage(WM_COMMAND, 60599, 0);
    EXPECT_EQ("Run Mode\tCtrl+E", ShownText(main, 60415));
    EXPECT_EQ("Layout Window\tCtrl+T", ShownText(main, 60599));
    frame->SendMessage(WM_COMMAND, 60599, 0);
    EXPECT_EQ("Script Window\tCtrl+T", ShownText(main, 60599));
}

// Ctrl+key pressed in the form's view, through the program's own message translation.
class FormKeysTest : public StartupTest {
protected:
    void CtrlKey(HWND focus, int key) {
        Feed(WM_KEYDOWN, VK_CONTROL);
        MSG m{};
        m.hwnd = focus;
        m.message = WM_KEYDOWN;
        m.wParam = static_cast<WPARAM>(key);
        if (!app().PreTranslateMessage(&m)) DispatchMessageA(&m);
        Feed(WM_KEYUP, VK_CONTROL);
    }
    void Feed(UINT message, int key) {
        PostMessageA(app().MainFrame()->GetSafeHwnd(), message, static_cast<WPARAM>(key), 0);
        MSG m;
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
};

TEST_F(FormKeysTest, CtrlEAndCtrlTInTheFormSwitchRunModeAndTheScriptWindow) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    auto* frame = static_cast<CPanelcraftFrame*>(view->GetParentFrame());
    CtrlKey(view->GetSafeHwnd(), 'E');
    EXPECT_TRUE(view->IsRunMode()) << "Ctrl+E";
    CtrlKey(view->GetSafeHwnd(), 'E');
    EXPECT_FALSE(view->IsRunMode()) << "Ctrl+E again";
    CtrlKey(view->GetSafeHwnd(), 'T');
    EXPECT_TRUE(frame->IsScriptShowing()) << "Ctrl+T";
    CtrlKey(frame->GetSafeHwnd(), 'T');
    EXPECT_FALSE(frame->IsScriptShowing()) << "Ctrl+T again";
    // With the keyboard on the main window itself, the active form's keys still count.
    HWND main = app().MainFrame()->GetSafeHwnd();
    CtrlKey(main, 'T');
    EXPECT_TRUE(frame->IsScriptShowing()) << "Ctrl+T on the main window";
    CtrlKey(main, 'T');
    CtrlKey(main, 'E');
    EXPECT_TRUE(view->IsRunMode()) << "Ctrl+E on the main window";
    CtrlKey(main, 'N');
    EXPECT_EQ(2u, Documents().size()) << "Ctrl+N, a key of both tables";
}

// Ctrl+T shows the script editor where the form was and gives it the keyboard, so that what is typed
// next goes into the form's script; Ctrl+T again gives the keyboard back to the form.
TEST_F(FormKeysTest, TheScriptWindowTakesTheKeyboard_WhatIsTypedGoesIntoTheScript) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    auto* frame = static_cast<CPanelcraftFrame*>(view->GetParentFrame());
    view->GetViewOb()->m_script = "x = 1\r\n";
    view->SetFocus();
    RECT form{};
    ::GetWindowRect(view->GetSafeHwnd(), &form);
    CtrlKey(view->GetSafeHwnd(), 'T');
    ASSERT_TRUE(frame->IsScriptShowing());
    HWND editor = frame->ScriptEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(IsWindowVisible(editor));
    RECT shown{};
    ::GetWindowRect(editor, &shown);
    EXPECT_TRUE(EqualRect(&shown, &form)) << "the editor stands where the form was";
    EXPECT_EQ(GetFocus(), editor) << "the keyboard is in the script editor";
    SendMessageA(editor, EM_SETSEL, 7, 7);
    for (char c : std::string("y = 2")) {
        MSG m{};
        m.hwnd = GetFocus();
        m.message = WM_CHAR;
        m.wParam = static_cast<WPARAM>(static_cast<unsigned char>(c));
        if (!app().PreTranslateMessage(&m)) DispatchMessageA(&m);
    }
    CtrlKey(GetFocus(), 'T');
    EXPECT_FALSE(frame->IsScriptShowing());
    EXPECT_STREQ(static_cast<const char*>(view->GetViewOb()->m_script), "x = 1\r\ny = 2");
    EXPECT_EQ(GetFocus(), view->GetSafeHwnd()) << "the keyboard is back in the form";
}

}  // namespace

namespace {

TEST_F(StartupTest, CloseThroughTheMenu_LeavesNoFormAndMenu128) {
    ASSERT_TRUE(Start());
    app().MainFrame()->SendMessage(WM_COMMAND, 57602, 0);
    EXPECT_TRUE(Documents().empty());
    HMENU menu = GetMenu(app().MainFrame()->GetSafeHwnd());
    char text[64] = {};
    EXPECT_EQ(0, GetMenuStringA(menu, 57604, text, sizeof text, MF_BYCOMMAND));
    EXPECT_GT(GetMenuStringA(menu, 57600, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_TRUE(Enabled(57600));
}

}  // namespace

namespace {

TEST_F(StartupTest, SaveAsOffersFormFilesAndAddsTheirExtension) {
    ASSERT_TRUE(Start());
    presenter_->answerFile(file("asked.pnq"));
    app().MainFrame()->SendMessage(WM_COMMAND, 57604, 0);
    ASSERT_EQ(1u, presenter_->fileRequests().size());
    const FileDialogRequest& request = presenter_->fileRequests()[0];
    ASSERT_FALSE(request.filters.empty());
    EXPECT_EQ("Panelcraft Designer (*.pnq)", request.filters[0].description);
    EXPECT_EQ("pnq", request.defaultExtension);
    EXPECT_EQ(CString("asked.pnq"), ActiveDocument()->GetTitle());
}

}  // namespace

namespace {

// The standard bar's New, Open, Save, Cut, Copy, Paste, Print and Help each show a picture: dark
// pixels inside every button, and no two buttons alike.
TEST_F(StartupTest, StandardToolBar_EveryButtonShowsItsOwnPicture) {
    ASSERT_TRUE(Start());
    EXPECT_EQ("", ToolBarPicturesFault(app().MainFrame()->m_wndToolBar.GetSafeHwnd(), 8));
}

}  // namespace

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string OwnProgramName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

// Started alone, the designer makes itself known to the desktop: an entry that starts it with a form
// to open, and the form's type for "*.pnq" files, in the user's data folder.
TEST_F(StartupTest, Start_RegistersTheProgramAndItsFormTypeWithTheDesktop) {
    ASSERT_TRUE(Start());
    const std::string data = getenv("XDG_DATA_HOME");
    const std::string entry = ReadFile(data + "/applications/" + OwnProgramName() + ".desktop");
    EXPECT_NE(entry.find("Name=Norvik Velmora Kestrelle Panelcraft Designer\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-panelcraft-document;\n"), std::string::npos) << entry;
    const std::string package = ReadFile(data + "/mime/packages/" + OwnProgramName() + ".xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-panelcraft-document\">"), std::string::npos) << package;
    EXPECT_NE(package.find("<comment>Panelcraft Document</comment>"), std::string::npos) << package;
    EXPECT_NE(package.find("<glob pattern=\"*.pnq\"/>"), std::string::npos) << package;
    EXPECT_TRUE(BoxTexts().empty());
}

// A form file dropped on the designer from a file manager opens, wherever on the frame it lands.
TEST_F(StartupTest, AFormDroppedOnTheFrame_Opens) {
    const std::string path = SavedForm("dropped.pnq");
    ASSERT_TRUE(Start());
    const HWND frame = app().MainFrame()->GetSafeHwnd();
    EXPECT_TRUE(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const HWND view = ViewOf(ActiveDocument())->GetSafeHwnd();
    EXPECT_EQ(DropFilesOnWindow(view, {path}, POINT{20, 20}), frame);
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    ASSERT_EQ(2u, Documents().size());
    EXPECT_EQ(CString(path.c_str()), ActiveDocument()->GetPathName());
    EXPECT_TRUE(BoxTexts().empty());
}

// Started for embedding or automation, the designer says that it cannot serve here and ends; it never
// takes the switch for a form's name.
TEST_F(StartupTest, StartedForEmbeddingOrAutomation_SaysItCannotServe_AndEnds) {
    for (const char* line : {"/Embedding", "-Automation"}) {
        SCOPED_TRACE(line);
        Restart();
        EXPECT_FALSE(Start(line));
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0],
                  "Panelcraft Designer cannot be started for embedding or automation: this system offers no automation "
                  "through which other programs could use it.");
        EXPECT_TRUE(Documents().empty());
    }
}

}  // namespace
