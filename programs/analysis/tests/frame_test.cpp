// The analysis program's frame, document and view, headless: the start shows the summary workbook
// of the parameter file in the view with the document menu and tells the host; Save As refuses the
// old file types; Ctrl+S saves as RTF; Insert Row and Delete Row at the active cell; the document
// title and the recent files below the registry key.
#include "analysis_fixture.h"

#include "programs/analysis/gaugeon_app.h"
#include "programs/analysis/gaugeon_ids.h"

#include "platform/formgrid/formgrid.h"
#include "platform/testing/render_window.h"
#include "platform/testing/window_rule.h"
#include "platform/win32/files.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

class GaugeonFrameTest : public AnalysisTest {
protected:
    void SetUp() override {
        AnalysisTest::SetUp();
        Workbook summary;
        summary.setEntry(1, 1, "Summary");
        for (int32_t row = 2; row <= 8; ++row) summary.setEntry(row, 1, "row " + std::to_string(row));
        summary.setEntry(5, 2, "five");
        summary.setEntry(4, 7, "46372.83125");  // the overview's start, a date as the summary keeps it
        summary.setFormat(4, 7, "mm/dd/yyyy hh:mm");
        std::filesystem::create_directories(folder_.path() + "/out");
        path_ = folder_.path() + "/out/s.xlsx";
        ASSERT_EQ(summary.write(path_), 0);
        writeParams("2\r\n4711\r\n1033\r\n\"" + folder_.path() + "/rep/\"\r\n\"" + path_ + "\"\r\n\r\n");
        app_ = std::make_unique<CGaugeonApp>();
        app_->m_nCmdShow = SW_SHOW;
        ASSERT_TRUE(app_->InitInstance());
        frame_ = app_->m_pMainWnd->GetSafeHwnd();
    }
    void TearDown() override {
        if (app_ && app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
        if (app_) app_->m_pMainWnd = nullptr;
        app_.reset();
        AnalysisTest::TearDown();
    }
    CGaugeonView* view() const {
        CFrameWnd* active = static_cast<CFrameWnd*>(app_->m_pMainWnd)->GetActiveFrame();
        return active ? dynamic_cast<CGaugeonView*>(active->GetActiveView()) : nullptr;
    }
    std::string gridText(int32_t row, int32_t column) const {
        char text[256] = "";
        GridGetCellText(view()->Grid(), row, column, text, sizeof text);
        return text;
    }
    void command(UINT id) { ::SendMessageA(frame_, WM_COMMAND, id, 0); }
    void feed(UINT message, int key) {
        PostMessageA(view()->Grid(), message, static_cast<WPARAM>(key), 0);
        MSG m;
        for (int i = 0; i < 200 && PeekMessageA(&m, 0, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&m);
    }

    std::unique_ptr<CGaugeonApp> app_;
    HWND frame_ = 0;
    std::string path_;
};

TEST_F(GaugeonFrameTest, Start_ShowsTheSummary_WithTheDocumentMenu_AndTells1194WithTheFrame) {
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(gridText(5, 2), "five");
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1194, frame_, ""}}));
    EXPECT_STREQ(view()->GetDocument()->GetTitle(), "Process Summary Report");
    const HMENU menu = ::GetMenu(frame_);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    char text[64] = "";
    GetMenuStringA(GetSubMenu(menu, 0), gaugeon_id::SaveAs, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Save &As\tCtrl+S");
    GetMenuStringA(GetSubMenu(menu, 1), gaugeon_id::InsertRow, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Insert Row");
    // The view's control fills its client area.
    RECT client{}, grid{};
    ::GetClientRect(view()->GetSafeHwnd(), &client);
    ::GetClientRect(view()->Grid(), &grid);
    EXPECT_EQ(grid.right, client.right);
    EXPECT_EQ(grid.bottom, client.bottom);
}

// A number in a date format is shown as its date (the day count before), and stays that number
// in the date format when the workbook is saved again.
TEST_F(GaugeonFrameTest, ADateIsShownAsADate_AndSavedAsTheSameNumber) {
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(gridText(4, 7), "12/16/2026 19:57");
    const std::string target = folder_.file("dates.xlsx");
    presenter_->answerFile(target, 1);
    command(gaugeon_id::SaveAs);
    Workbook written;
    ASSERT_EQ(written.read(target), 0);
    EXPECT_DOUBLE_EQ(written.number(4, 7), 46372.83125);
    EXPECT_EQ(written.format(4, 7), "mm/dd/yyyy hh:mm");
}

TEST_F(GaugeonFrameTest, SaveAs_OldTypesRefusedWithTheMessage_TheWorkbookTypeWrites) {
    const std::string target = folder_.file("copy.xlsx");
    presenter_->answerFile(target, 0);  // the text filter: the old type 1
    command(gaugeon_id::SaveAs);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "WorkBook is not supported by Excel 4.0 and Formula One Ver 2.0");
    EXPECT_FALSE(std::filesystem::exists(target));

    presenter_->answerFile(target, 1);
    command(gaugeon_id::SaveAs);
    EXPECT_EQ(presenter_->boxes().size(), 1u);
    Workbook written;
    ASSERT_EQ(written.read(target), 0);
    EXPECT_EQ(written.entry(5, 2), "five");
}

TEST_F(GaugeonFrameTest, CtrlS_SavesAsRtfBesideTheWorkbook) {
    feed(WM_KEYDOWN, VK_CONTROL);
    MSG m{};
    m.hwnd = view()->Grid();
    m.message = WM_KEYDOWN;
    m.wParam = 'S';
    EXPECT_TRUE(app_->PreTranslateMessage(&m));
    feed(WM_KEYUP, VK_CONTROL);
    const std::string rtf = folder_.path() + "/out/PSReport.rtf";
    ASSERT_TRUE(std::filesystem::exists(rtf));
    EXPECT_EQ(opened(), (std::vector<std::string>{rtf}));
    EXPECT_NE(folder_.read("out/PSReport.rtf").find(" five\\cell"), std::string::npos);
}

TEST_F(GaugeonFrameTest, InsertAndDeleteRow_AtTheActiveCellsRow) {
    GridSetActiveCell(view()->Grid(), 5, 2);
    command(gaugeon_id::InsertRow);
    EXPECT_EQ(view()->Book().Entry(5, 2), "");
    EXPECT_EQ(view()->Book().Entry(6, 2), "five");
    EXPECT_EQ(view()->Book().Entry(6, 1), "row 5");
    EXPECT_EQ(gridText(6, 2), "five");
    GridSetActiveCell(view()->Grid(), 5, 1);
    command(gaugeon_id::DeleteRow);
    command(gaugeon_id::DeleteRow);
    EXPECT_EQ(view()->Book().Entry(5, 1), "row 6");
    EXPECT_EQ(gridText(5, 1), "row 6");
}

TEST_F(GaugeonFrameTest, TypedCells_ReachTheRtfAndCopyPasteMovesThem) {
    GridSetCellText(view()->Grid(), 2, 3, "typed");
    GridSelectRange(view()->Grid(), 2, 3, 2, 3);
    command(gaugeon_id::Copy);
    GridSelectRange(view()->Grid(), 9, 1, 9, 1);
    command(gaugeon_id::Paste);
    EXPECT_EQ(view()->Book().Entry(9, 1), "typed");
    command(gaugeon_id::SaveAsRtf);
    EXPECT_NE(folder_.read("out/PSReport.rtf").find(" typed\\cell"), std::string::npos);
}

// Close ends the document window and brings back the menu without a document; New runs the report
// of the parameter file again in a new view.
TEST_F(GaugeonFrameTest, CloseThenNew_TheMenusFollow_AndTheReportRunsAgain) {
    command(gaugeon_id::FileClose);
    EXPECT_EQ(view(), nullptr);
    EXPECT_EQ(GetMenuItemCount(::GetMenu(frame_)), 2);
    command(gaugeon_id::FileNew);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(gridText(5, 2), "five");
    EXPECT_EQ(GetMenuItemCount(::GetMenu(frame_)), 4);
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1194, frame_, ""}, {4711, 1194, frame_, ""}}));
}

TEST_F(GaugeonFrameTest, OpenThroughTheView_RemembersTheFileBelowTheRegistryKey) {
    Workbook other;
    other.setEntry(1, 1, "other");
    ASSERT_EQ(other.write(folder_.file("other.xlsx")), 0);
    presenter_->answerFile(folder_.file("other.xlsx"));
    command(gaugeon_id::FileOpen);
    EXPECT_EQ(gridText(1, 1), "other");
    EXPECT_EQ(MapWindowsPath(view()->Run().exportName), folder_.file("other.xlsx"));
    CRecentFiles again;
    again.Load("Gaugeon Reports", "Process Cases Report");
    ASSERT_EQ(again.Paths().size(), 1u);
    EXPECT_EQ(MapWindowsPath(again.Paths()[0]), folder_.file("other.xlsx"));
    for (int i = 0; i < 5; ++i) again.Add("/f" + std::to_string(i));
    CRecentFiles loaded;
    loaded.Load("Gaugeon Reports", "Process Cases Report");
    EXPECT_EQ(loaded.Paths(), (std::vector<std::string>{"/f4", "/f3", "/f2", "/f1"}));
}

// The document window is titled by the workbook it shows: the one opened through the view, then
// the one it was saved as (it kept the report's title before).
TEST_F(GaugeonFrameTest, TheTitleFollowsTheWorkbookOpenedAndSaved) {
    auto childTitle = [&] {
        char text[256] = "";
        ::GetWindowTextA(view()->GetParentFrame()->GetSafeHwnd(), text, sizeof text);
        return std::string(text);
    };
    Workbook other;
    other.setEntry(1, 1, "other");
    ASSERT_EQ(other.write(folder_.file("other.xlsx")), 0);
    presenter_->answerFile(folder_.file("other.xlsx"));
    command(gaugeon_id::FileOpen);
    EXPECT_STREQ(view()->GetDocument()->GetTitle(), "other.xlsx");
    EXPECT_EQ(childTitle(), "other.xlsx");
    presenter_->answerFile(folder_.file("kept.xlsx"), 1);
    command(gaugeon_id::SaveAs);
    EXPECT_STREQ(view()->GetDocument()->GetTitle(), "kept.xlsx");
    EXPECT_EQ(childTitle(), "kept.xlsx");
}

// The Window menu's commands are enabled while a document is shown (always greyed before), and
// New Window opens a second window on the document.
TEST_F(GaugeonFrameTest, TheWindowMenusCommandsAreEnabled) {
    const HMENU window = GetSubMenu(::GetMenu(frame_), 2);
    ASSERT_NE(window, static_cast<HMENU>(0));
    ::SendMessageA(frame_, WM_INITMENUPOPUP, static_cast<WPARAM>(window), 2);
    for (UINT id : {57648u, 57650u, 57651u, 57649u})
        EXPECT_EQ(GetMenuState(window, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u) << id;
    CDocument* document = view()->GetDocument();
    command(57648);
    int views = 0;
    for (POSITION pos = document->GetFirstViewPosition(); pos != nullptr; document->GetNextView(pos)) ++views;
    EXPECT_EQ(views, 2);
}

// Print: the current sheet goes to the printer chosen (here the PDF printer) as a page that holds
// the sheet's texts.
TEST_F(GaugeonFrameTest, Print_APageHoldingTheSheetsTexts) {
    EnsureGuiForTests();  // texts are drawn with the GUI's fonts
    TempFolder printed;
    WriteProfileStringA("procyra", "PrintFolder", printed.path().c_str());
    PrintDialogAnswer pdf;
    pdf.choice.printer = "PDF";
    pdf.range = PD_ALLPAGES;
    presenter_->answerPrint(pdf);
    command(gaugeon_id::Print);
    WriteProfileStringA("procyra", "PrintFolder", nullptr);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(printed.path()))
        if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    std::string text;
    if (FILE* pipe = popen(("pdftotext -layout '" + files[0] + "' - 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
    for (const char* cell : {"Summary", "row 2", "row 8", "five"}) EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
}

}  // namespace
