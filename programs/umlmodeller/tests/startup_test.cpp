// Start-up: the default model, a model file named on the command line, a missing file.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/main_frame.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/mfc/ui/startup_splash.h"
#include "platform/testing/render_window.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using StartupTest = ClassoraTest;

TEST_F(StartupTest, WithoutArgument_TheDefaultModelWithMainAndCMain_CMainActive_NoFileName) {
    CKorApp& a = Start();
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
    EXPECT_EQ(a.m_nClassDocs, 1);
    EXPECT_EQ(a.m_nComponentDocs, 1);
    EXPECT_EQ(a.m_nUseCaseDocs + a.m_nCollaborationDocs + a.m_nSequenceDocs + a.m_nStateActivityDocs, 0);
    EXPECT_EQ(ActiveTitle(), "CMain");
    EXPECT_TRUE(a.m_strModelFile.IsEmpty());
    ASSERT_NE(a.m_pModel, nullptr);
    EXPECT_NE(a.m_pModel->getRootCategory()->findClassDiagramAll("Main"), nullptr);
    EXPECT_NE(a.m_pModel->getRootComCat()->findComDiagramAll("CMain"), nullptr);
    EXPECT_EQ(Documents(kClassDocs)[0]->GetDiagram(), a.m_pModel->getRootCategory()->findClassDiagramAll("Main"));
    EXPECT_TRUE(BoxTexts().empty());
}

// The frame keeps its own title and shows the maximized diagram's beside it, at start and after a
// model is opened again.
TEST_F(StartupTest, FrameTitle_IsTheProgramsWithTheMaximizedDiagramsInBrackets) {
    CKorApp& a = Start();
    auto frameTitle = [&a] {
        char text[256] = {};
        GetWindowTextA(a.m_pMainWnd->GetSafeHwnd(), text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(frameTitle(), "Norvik Velmora Kestrelle - Classora - [CMain]");
    const std::string path = file("titled.kmd");
    SaveAs("titled.kmd");
    ASSERT_EQ(Open(path), 1);
    ASSERT_FALSE(ActiveTitle().empty());
    EXPECT_EQ(frameTitle(), "Norvik Velmora Kestrelle - Classora - [" + ActiveTitle() + "]");
}

TEST_F(StartupTest, QuotedModelFileOnTheCommandLine_IsOpened) {
    Start();
    DrawClassesAndNote();
    const std::string path = file("m.kmd");
    SaveAs("m.kmd");
    Restart();
    CKorApp& a = Start("\"" + path + "\"");
    EXPECT_EQ(std::string(a.m_strModelFile), path);
    EXPECT_NE(a.m_pModel->getRootCategory()->findClassAll(CString("Order")), nullptr);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(NodeCount(Documents(kClassDocs)[0]), 4);
    EXPECT_EQ(a.m_nClassDocs, 1);
    EXPECT_EQ(a.m_nComponentDocs, 1);
}

TEST_F(StartupTest, MissingModelFile_GivesTheDefaultModelKeepingThePath) {
    const std::string path = file("missing/m.kmd");
    CKorApp& a = Start("\"" + path + "\"");
    EXPECT_EQ(std::string(a.m_strModelFile), path);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
    EXPECT_EQ(a.m_nClassDocs, 1);
    EXPECT_EQ(a.m_nComponentDocs, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartupTest, OtherExtension_IsIgnored) {
    folder_.write("m.txt", "x");
    CKorApp& a = Start(file("m.txt"));
    EXPECT_TRUE(a.m_strModelFile.IsEmpty());
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
}

}  // namespace

namespace {

TEST_F(StartupTest, ClosingTheFrame_CancelKeepsTheProgramAndTheModel_NoEndsIt) {
    Start();
    DrawClassesAndNote();
    presenter_->answer(IDCANCEL);
    app().m_pMainWnd->SendMessage(WM_CLOSE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save changes"});
    ASSERT_NE(app().m_pMainWnd, nullptr);
    EXPECT_TRUE(IsWindow(app().m_pMainWnd->GetSafeHwnd()));
    EXPECT_NE(app().m_pModel->getRootCategory()->findClassAll(CString("Order")), nullptr);
    EXPECT_EQ(app().m_nClassDocs, 1);
}

TEST_F(StartupTest, UpdateModes_BindNewObjects) {
    Start();
    CDiagramDoc* main = Documents(kClassDocs)[0];
    // Placing an element: the new object shows it; -1 has the control discard the object.
    EXPECT_NE(Place(main, shape_kind::kClass, 100, 100, 501), nullptr);
    EXPECT_EQ(Place(main, shape_kind::kClass, 300, 100, -1), nullptr);
    EXPECT_EQ(NodeCount(main), 1);
    // While documents are rebuilt the handler leaves the object alone: it stays unbound.
    app().m_nUpdateMode = 1;
    app().m_nPendingOID = 502;
    ShapeKindFlags kind = shape_kind::kClass;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(main->FirstView()->Control(), flow_dispid::CreateNewNode, DISPATCH_METHOD, &result,
                 VTS_I4 VTS_I4 VTS_PI2, 500, 100, &kind);
    app().m_nUpdateMode = 0;
    EXPECT_EQ(NodeCount(main), 2);
    VARIANT found;
    VariantInit(&found);
    InvokeHelper(main->FirstView()->Control(), flow_dispid::GetNode, DISPATCH_METHOD, &found, VTS_I4, 502);
    EXPECT_EQ(found.lVal, 0);
}

// The splash window stands centred without a caption over the starting frame; the first key or
// click goes to it and takes it away, as does its timer; a program started for automation shows none.
TEST_F(StartupTest, SplashWindow_GoesAtTheFirstPressOrItsTimer_AndNotForAutomation) {
    CStartupSplash::EnableSplashScreen(TRUE);
    Start();
    CStartupSplash* splash = CStartupSplash::Current();
    ASSERT_NE(splash, nullptr);
    HWND window = splash->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
    MSG move{app().m_pMainWnd->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(app().PreTranslateMessage(&move)) << "a move passes";
    EXPECT_EQ(CStartupSplash::Current(), splash);
    MSG click{app().m_pMainWnd->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0, 0, {0, 0}};
    EXPECT_TRUE(app().PreTranslateMessage(&click)) << "the click is swallowed";
    EXPECT_EQ(CStartupSplash::Current(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    MSG again = click;
    EXPECT_FALSE(app().PreTranslateMessage(&again)) << "the next click goes through";

    Restart();
    CStartupSplash::EnableSplashScreen(TRUE);
    Start();
    ASSERT_NE(CStartupSplash::Current(), nullptr);
    SendMessageA(CStartupSplash::Current()->GetSafeHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(CStartupSplash::Current(), nullptr) << "the timer took it away";

    Restart();
    CStartupSplash::EnableSplashScreen(TRUE);
    Start("/Automation");
    EXPECT_EQ(CStartupSplash::Current(), nullptr);

    // Only the switch itself starts a server: a model in a folder of such a name is a user's start.
    for (const char* folder : {"automation", "Embedding Tests"}) {
        SCOPED_TRACE(folder);
        Restart();
        CStartupSplash::EnableSplashScreen(TRUE);
        Start("\"" + file(std::string(folder) + "/m.kmd") + "\"");
        EXPECT_NE(CStartupSplash::Current(), nullptr);
    }
    CStartupSplash::EnableSplashScreen(FALSE);
}

// The modeller's splash window: 360 by 200, "Classora" over the maker's name, both centred in white
// on a blue band, and 1750 ms once the start-up is over.
TEST_F(StartupTest, SplashWindow_ShowsClassoraAndItsMakerOnABlueBand_For1750ms) {
    EnsureGuiForTests();
    CStartupSplash::EnableSplashScreen(TRUE);
    Start();
    ASSERT_NE(CStartupSplash::Current(), nullptr);
    EXPECT_EQ(1750u, CStartupSplash::Look().milliseconds);
    const HWND window = CStartupSplash::Current()->GetSafeHwnd();
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 200);
    const RenderedImage image = RenderWindowToImage(window);
    ASSERT_EQ(image.width(), 360);
    ASSERT_EQ(image.height(), 200);
    const COLORREF band = RGB(40, 70, 130);
    const COLORREF white = RGB(255, 255, 255);
    for (POINT p : {POINT{0, 0}, POINT{359, 0}, POINT{0, 199}, POINT{359, 199}, POINT{180, 30}, POINT{180, 170}})
        EXPECT_EQ(image.pixel(p.x, p.y), band) << p.x << "," << p.y;
    // The white text's columns on each line: some, and centred.
    auto whiteColumns = [&](int top, int bottom) {
        int left = 360, right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 360; ++x)
                if (image.pixel(x, y) == white) left = std::min(left, x), right = std::max(right, x);
        return std::pair{left, right};
    };
    const auto [titleLeft, titleRight] = whiteColumns(60, 100);
    const auto [makerLeft, makerRight] = whiteColumns(110, 140);
    ASSERT_LE(titleLeft, titleRight) << "no title";
    ASSERT_LE(makerLeft, makerRight) << "no maker line";
    EXPECT_NEAR(titleLeft + titleRight, 359, 4);
    EXPECT_NEAR(makerLeft + makerRight, 359, 4);
    EXPECT_LT(titleRight - titleLeft, makerRight - makerLeft) << "\"Classora\" is the shorter line";
    for (auto [top, bottom] : {std::pair{0, 60}, std::pair{100, 110}, std::pair{140, 200}})
        EXPECT_EQ(image.count(RECT{0, top, 360, bottom}, white), 0) << "rows " << top << " to " << bottom;
    CStartupSplash::EnableSplashScreen(FALSE);
}

// Every press takes the splash window away: keys, system keys, and the three buttons in the client
// area and in the frame (0x0201, 0x0204, 0x0207, 0x00A1, 0x00A4, 0x00A7).
TEST_F(StartupTest, SplashWindow_GoesAtEachKindOfPress) {
    Start();
    const UINT presses[] = {0x0100, 0x0104, 0x0201, 0x0204, 0x0207, 0x00A1, 0x00A4, 0x00A7};
    for (UINT press : presses) {
        SCOPED_TRACE(press);
        CStartupSplash::EnableSplashScreen(TRUE);
        CStartupSplash::ShowSplashScreen(app().m_pMainWnd);
        ASSERT_NE(CStartupSplash::Current(), nullptr);
        MSG msg{app().m_pMainWnd->GetSafeHwnd(), press, 0, 0, 0, {0, 0}};
        EXPECT_TRUE(app().PreTranslateMessage(&msg)) << "the press is swallowed";
        EXPECT_EQ(CStartupSplash::Current(), nullptr);
    }
    CStartupSplash::EnableSplashScreen(FALSE);
}

// The splash window's time runs from the end of the start-up, not from its creation: a start-up
// longer than that time would otherwise take it away before anything reached the screen.
TEST_F(StartupTest, SplashWindow_CountsItsTimeFromTheEndOfTheStartUp) {
    Start();
    ASSERT_EQ(CStartupSplash::Current(), nullptr);
    CStartupSplash::EnableSplashScreen(TRUE);
    CStartupSplash::ShowSplashScreen(app().m_pMainWnd);
    ASSERT_NE(CStartupSplash::Current(), nullptr);
    const HWND window = CStartupSplash::Current()->GetSafeHwnd();
    EXPECT_FALSE(KillTimer(window, 1)) << "no time runs while the program starts";
    CStartupSplash::StartCountdown();
    EXPECT_TRUE(KillTimer(window, 1)) << "the time runs once the start-up is over";
    SendMessageA(window, WM_TIMER, 1, 0);
    EXPECT_EQ(CStartupSplash::Current(), nullptr);

    // Through the whole start-up: the splash window is there when it ends, its time running.
    Restart();
    CStartupSplash::EnableSplashScreen(TRUE);
    Start();
    ASSERT_NE(CStartupSplash::Current(), nullptr);
    EXPECT_TRUE(KillTimer(CStartupSplash::Current()->GetSafeHwnd(), 1));
    CStartupSplash::EnableSplashScreen(FALSE);
}

// Every button of the main tool bar shows a picture: each button's rectangle holds dark pixels, and
// no two buttons look alike.
TEST_F(StartupTest, MainToolBar_EveryButtonShowsItsOwnPicture) {
    EnsureGuiForTests();
    Start();
    EXPECT_EQ("", ToolBarPicturesFault(app().MainFrame()->m_wndToolBar.GetSafeHwnd(), 9));
}

// The menu texts read as words: "Save Model&As..." showed as "Save ModelAs...", an access key
// joining two words.
TEST_F(StartupTest, MenuTexts_NoAccessKeyJoinsTwoWords) {
    CKorApp& a = Start();
    HMENU bar = GetMenu(a.m_pMainWnd->GetSafeHwnd());
    ASSERT_NE(bar, static_cast<HMENU>(0));
    char text[128] = {};
    // Looked up by its command through the whole bar: the first popup is not File in every state
    // the cases before leave.
    GetMenuStringA(bar, 57604, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Save Model &As...");
    std::vector<HMENU> menus{bar};
    int items = 0;
    for (size_t m = 0; m < menus.size(); ++m) {
        const int count = GetMenuItemCount(menus[m]);
        for (int i = 0; i < count; ++i) {
            if (HMENU sub = GetSubMenu(menus[m], i)) menus.push_back(sub);
            const std::string item(text, static_cast<size_t>(std::max(
                                             0, GetMenuStringA(menus[m], static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION))));
            ++items;
            for (size_t at = item.find('&'); at != std::string::npos; at = item.find('&', at + 1))
                if (at > 0 && at + 1 < item.size()) {
                    EXPECT_FALSE(std::islower(static_cast<unsigned char>(item[at - 1])) &&
                                 std::isupper(static_cast<unsigned char>(item[at + 1])))
                        << item;
                }
        }
    }
    EXPECT_GT(items, 20);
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

// The modeller makes itself known to the desktop as it starts: an entry that starts it with a model
// to open, and the model file's type for "*.kmd" files, in the user's data folder. The diagram
// documents name no extension, so they give no type of their own.
TEST_F(StartupTest, Start_RegistersTheProgramAndItsModelFileTypeWithTheDesktop) {
    Start();
    const std::string data = getenv("XDG_DATA_HOME");
    const std::string entry = ReadFile(data + "/applications/" + OwnProgramName() + ".desktop");
    EXPECT_NE(entry.find("Name=Classora\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-classora-model;\n"), std::string::npos) << entry;
    const std::string package = ReadFile(data + "/mime/packages/" + OwnProgramName() + ".xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-classora-model\">"), std::string::npos) << package;
    EXPECT_NE(package.find("<comment>Classora Model</comment>"), std::string::npos) << package;
    EXPECT_NE(package.find("<glob pattern=\"*.kmd\"/>"), std::string::npos) << package;
    EXPECT_EQ(package.find("Class.Document"), std::string::npos) << package;
}

// A model file dropped on the modeller from a file manager opens as Open Model opens it; a file of
// another kind is refused as Open Model refuses it, and the model stays.
TEST_F(StartupTest, AModelFileDroppedOnTheFrame_OpensAsOpenModelDoes) {
    Start();
    DrawClassesAndNote();
    const std::string path = file("dropped.kmd");
    SaveAs("dropped.kmd");
    Restart();
    CKorApp& a = Start();
    const HWND frame = a.m_pMainWnd->GetSafeHwnd();
    EXPECT_TRUE(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    auto drop = [&](const std::string& dropped) {
        POSITION at = Documents(kClassDocs)[0]->GetFirstViewPosition();
        const HWND view = at ? Documents(kClassDocs)[0]->GetNextView(at)->GetSafeHwnd() : frame;
        EXPECT_EQ(DropFilesOnWindow(view, {dropped}, POINT{10, 10}), frame);
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    folder_.write("notes.txt", "x");
    drop(file("notes.txt"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalide file Extension"});
    EXPECT_TRUE(a.m_strModelFile.IsEmpty());
    drop(path);
    EXPECT_EQ(std::string(a.m_strModelFile), path);
    EXPECT_NE(a.m_pModel->getRootCategory()->findClassAll(CString("Order")), nullptr);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(NodeCount(Documents(kClassDocs)[0]), 4);
    EXPECT_EQ(a.m_nClassDocs, 1);
    EXPECT_EQ(a.m_nComponentDocs, 1);
}

}  // namespace
