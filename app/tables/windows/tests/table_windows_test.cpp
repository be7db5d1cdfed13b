// View frames with their table pane, driven by messages offscreen: opening views, the pane's sizing
// rules and keys, change notices, the sort dialog's keys and the chart data of a table.
#include "app/tables/windows/table_windows.h"
#include "app/tables/windows/gantt_chart.h"
#include "app/tables/windows/grid_lines_dialog.h"
#include "app/tables/windows/table_pane.h"

#include "app/printing/gantt_printing.h"
#include "app/printing/page_settings.h"
#include "app/printing/page_texts.h"
#include "app/printing/table_pages.h"
#include "app/tables/print_range.h"
#include "app/base/frame_state.h"
#include "app/base/menu_state_hook.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"

#include "app/documents/process_slots.h"
#include "app/documents/process_record_reads.h"
#include "app/tables/chart_data.h"
#include "app/tables/windows/chart_window.h"
#include "shared/records/record_fields.h"
#include "shared/records/process_records.h"
#include "shared/records/org_structure_records.h"
#include "app/store/repository.h"
#include "app/documents/predefined_views.h"
#include "app/tables/table_query.h"
#include "app/tables/tests/view_catalogue_fixture.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "app/base/org_values.h"
#include "platform/win32/locale.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

LRESULT TestFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class TableWindowsTest : public ViewCatalogueFixture {
protected:
    void SetUp() override {
        ViewCatalogueFixture::SetUp();
        EnsureGuiForTests();
        WNDCLASSA frame{};
        frame.lpfnWndProc = TestFrameProc;
        frame.lpszClassName = "TableTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA view{};
        view.lpfnWndProc = ViewFrameWndProc;
        view.cbWndExtra = 4;
        view.lpszClassName = kViewFrameClassName;
        RegisterClassA(&view);
        WNDCLASSA table{};
        table.lpfnWndProc = TableWndProc;
        table.cbWndExtra = 8;
        table.lpszClassName = kTableWindowClassName;
        RegisterClassA(&table);
        frame_ = CreateWindowExA(0, "TableTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
        InstallTableWindows();
    }
    void TearDown() override {
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        ViewCatalogueFixture::TearDown();
    }
    HWND openView() {
        EXPECT_EQ(DispatchViewCommand(21010), 0);
        return OpenViewAt(OpenViewCount() - 1);
    }
    // A new process made current, with its window and the inner MDI client its views open in.
    void openProcessWindow(const char* name) {
        processId_ = newProcess(name);
        ASSERT_NE(processId_, 0);
        process_ = CreateWindowExA(0, "TableTestFrame", "process", WS_OVERLAPPEDWINDOW, 0, 0, 800, 500, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        processClient_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 500, process_, 0, 0, &ccs);
        ProcessSlots().slots[static_cast<size_t>(FindProcessSlot(processId_))].window = process_;
        SetInnerMdiClient(processClient_);
        ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    }
    static HWND paneOf(HWND frame) { return FindWindowExA(frame, 0, kTableWindowClassName, nullptr); }
    // Prints the open schedule to the PDF printer, landscape, answering its range dialog with the
    // two dates (hours "24:0": the end of the day before); returns how often the range was asked.
    int printScheduleToPdf(const ChartDate& start, const ChartDate& end, int32_t* status) {
        int ranges = 0;
        presenter_->onDialog("RANGE", [&ranges, start, end](HWND d) {
            ++ranges;
            SetDlgItemTextA(d, 101, FormatRangeDate(start).c_str());
            SetDlgItemTextA(d, 102, "24:0");
            SetDlgItemTextA(d, 103, FormatRangeDate(end).c_str());
            SetDlgItemTextA(d, 104, "24:0");
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
        PrintDialogAnswer a;
        a.choice.printer = "PDF";
        a.choice.orientation = 2;
        a.range = PD_ALLPAGES;
        presenter_->answerPrint(a);
        *status = PrintGanttWindow(0, nullptr, false);
        return ranges;
    }
    static std::vector<int32_t> keysOf(HWND frame) {
        const TableQuery* q = ViewFrameQuery(frame);
        std::vector<int32_t> out;
        const auto* p = static_cast<const uint8_t*>(GlobalLock(q->rowKeys));
        for (int32_t i = 0; i < q->rowCount; ++i) out.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(q->rowKeys);
        return out;
    }
    HWND frame_ = 0;
    HWND client_ = 0;
    int32_t processId_ = 0;
    HWND process_ = 0;
    HWND processClient_ = 0;
};

TEST_F(TableWindowsTest, ViewOpenedTwice_GivesTwoFramesEachWithItsTableAndListEntry) {
    standardView();
    account(1, "One", 1, 1);
    HWND first = openView();
    HWND second = openView();
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(OpenViewCount(), 2);
    EXPECT_NE(paneOf(first), 0u);
    EXPECT_NE(paneOf(second), 0u);
    EXPECT_NE(ViewFrameQuery(first), ViewFrameQuery(second));
    EXPECT_EQ(IsViewKindOpen(84), 1) << "a frame with its table is kind 'T'";
    EXPECT_EQ(IsViewKindOpen('C'), 0);
    char title[64] = {};
    GetWindowTextA(first, title, sizeof title);
    EXPECT_STREQ(title, "Accounts Layout");
    EXPECT_EQ(DispatchViewCommand(21011), 1) << "a view without definition opens nothing";
    EXPECT_EQ(OpenViewCount(), 2);
}

// A table starts with rows 50 pixels high and draws in the tables' font: Times New Roman 18 by 6
// on an English system, else the system font 18 high.
TEST_F(TableWindowsTest, NewTable_Rows50PixelsHigh_InTheTablesFont) {
    standardView();
    account(1, "One", 1, 1);
    HWND frame = openView();
    HWND pane = paneOf(frame);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(TablePaneRowHeight(pane), 50);
    LOGFONTA font{};
    ASSERT_NE(GetObjectA(TableCellFont(), sizeof font, &font), 0);
    EXPECT_EQ(font.lfHeight, 18);
    EXPECT_EQ(font.lfWeight, 400);
    if ((GetSystemDefaultLCID() & 0xFF) == 9) {
        EXPECT_STREQ(font.lfFaceName, "Times New Roman");
        EXPECT_EQ(font.lfWidth, 6);
    } else {
        EXPECT_EQ(font.lfWidth, 0);
    }
}

// The preference "16.Filter": Single filters the whole table, Multiple narrows the rows shown.
TEST_F(TableWindowsTest, SecondFilter_NarrowsTheShownRowsOnlyWithMultipleFilters) {
    standardView();
    account(1, "One", 1, 1);
    account(2, "Two", 1, 2);
    account(3, "Three", 1, 3);
    criteriaSet("010", "001", 0, {{"003", 4, I32(3), {}, 0}});  // whole < 3: 1, 2
    criteriaSet("010", "002", 0, {{"003", 2, I32(1), {}, 0}});  // whole > 1: 2, 3
    const struct {
        uint8_t mode;
        std::vector<int32_t> keys;
    } cases[] = {{0, {2, 3}}, {1, {2}}};
    for (const auto& c : cases) {
        OrgValues().filterMode = c.mode;
        HWND frame = openView();
        ASSERT_EQ(ViewFrameOperation(3, frame, 1), 0);
        EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{1, 2}));
        ASSERT_EQ(ViewFrameOperation(3, frame, 2), 0);
        EXPECT_EQ(keysOf(frame), c.keys) << "filter mode " << int{c.mode};
        DestroyWindow(frame);
    }
    OrgValues().filterMode = 0;
}

TEST_F(TableWindowsTest, ColumnOfTwoPixelsOrLess_IsNotDrawnAndItsNeighbourClosesUp) {
    standardView();
    account(1, "One", 1, 1);
    HWND pane = paneOf(openView());
    ASSERT_NE(pane, 0u);
    const int32_t left0 = TablePaneDrawnColumnLeft(pane, 0);
    const int32_t width0 = TablePaneColumnWidth(pane, 0);
    const int32_t border = left0 + width0;
    SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(border, 5));
    SendMessageA(pane, WM_LBUTTONUP, 0, At(border - width0 + 2, 5));
    EXPECT_EQ(TablePaneColumnWidth(pane, 0), 2);
    EXPECT_EQ(TablePaneDrawnColumnLeft(pane, 0), -1);
    EXPECT_EQ(TablePaneDrawnColumnLeft(pane, 1), left0);
    SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(left0 + TablePaneColumnWidth(pane, 1), 5));
    SendMessageA(pane, WM_LBUTTONUP, 0, At(left0 - 500, 5));
    EXPECT_EQ(TablePaneColumnWidth(pane, 1), 1) << "a column keeps at least one pixel";
}

// The data export takes a table window's texts as the pane shows them: its headings and each row's
// cells formatted for output, a column dragged shut left out; another window gives none.
TEST_F(TableWindowsTest, WindowText_HeadingsAndRowsAsShown_AColumnDraggedShutLeftOut) {
    standardView();
    account(1, "One", 1.5f, 10);
    account(2, "Two", 2.25f, 20);
    HWND frame = openView();
    ASSERT_NE(frame, 0u);
    TableWindowText text;
    ASSERT_TRUE(ReadTableWindowText(frame, &text));
    // The fixture's layout titles its columns with their codes.
    EXPECT_EQ(text.headings, (std::vector<std::string>{"005", "001", "002", "003"}));
    EXPECT_EQ(text.rows, (std::vector<std::vector<std::string>>{{"1", "One", "1.50", "10"}, {"2", "Two", "2.25", "20"}}));

    HWND pane = paneOf(frame);
    const int32_t border = TablePaneDrawnColumnLeft(pane, 1) + TablePaneColumnWidth(pane, 1);
    SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(border, 5));
    SendMessageA(pane, WM_LBUTTONUP, 0, At(border - TablePaneColumnWidth(pane, 1) + 2, 5));
    ASSERT_TRUE(ReadTableWindowText(frame, &text));
    EXPECT_EQ(text.headings, (std::vector<std::string>{"005", "002", "003"}));
    EXPECT_EQ(text.rows[1], (std::vector<std::string>{"2", "2.25", "20"}));

    EXPECT_FALSE(ReadTableWindowText(frame_, &text));
    EXPECT_FALSE(ReadTableWindowText(0, &text));
}

TEST_F(TableWindowsTest, RowDraggedSmall_StopsAtEightPixels) {
    standardView();
    account(1, "One", 1, 1);
    account(2, "Two", 2, 2);
    HWND pane = paneOf(openView());
    RenderWindowToImage(frame_);
    const int32_t height = TablePaneRowHeight(pane);
    // The boundary under the first row, in the row-number strip.
    const int32_t header = 50;  // beyond the header whatever its font
    SendMessageA(pane, view_message::TableHeader, header, 0);
    SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(3, header + height + 1));
    SendMessageA(pane, WM_LBUTTONUP, 0, At(3, header + height + 1 - 2));
    EXPECT_EQ(TablePaneRowHeight(pane), height) << "a move under 4 pixels changes nothing";
    SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(3, header + height + 1));
    SendMessageA(pane, WM_LBUTTONUP, 0, At(3, header + 1));
    EXPECT_EQ(TablePaneRowHeight(pane), 8);
}

TEST_F(TableWindowsTest, CellOf130Characters_WrapsIntoThreeLinesAndGrowsItsRow) {
    standardView();
    // Field 030: four names (35 characters without their terminator) laid end to end, cut to 130.
    catalogueField("007", "006", 20, 35, 0);
    viewField("010", "006", "000", "006", 0, 35, "Bare name");
    viewField("010", "030", "98", "030", 0, 130, "Long");
    for (const char* number : {"00", "01"}) {
        std::vector<uint8_t> step(88, 0);
        bytes::store_text(step.data(), 0, 4, "010");
        bytes::store_text(step.data(), 4, 4, "030");
        std::memcpy(step.data() + 8, number, 2);
        step[12] = '1';
        bytes::store_text(step.data(), 14, 4, "006");
        step[50] = '1';
        bytes::store_text(step.data(), 52, 4, "006");
        add(42, step);
    }
    layout("020", "010", "Long Layout", {"030"});
    account(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi", 1, 1);
    HWND frame = openView();
    ASSERT_EQ(ViewFrameOperation(2, frame, 20), 0);
    HWND pane = paneOf(frame);
    ASSERT_NE(pane, 0u);
    const TableQuery* q = ViewFrameQuery(frame);
    const auto* rows = static_cast<const uint8_t*>(GlobalLock(q->rows));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(rows)), 130u);
    GlobalUnlock(q->rows);
    const int32_t before = TablePaneRowHeight(pane);
    RenderWindowToImage(frame);
    RenderWindowToImage(frame);
    const int32_t after = TablePaneRowHeight(pane);
    EXPECT_GT(after, before);
    // Three lines of the pane's font and the 5-pixel margin.
    HDC dc = GetDC(pane);
    SelectObject(dc, TableCellFont());
    SIZE line{};
    GetTextExtentPoint32A(dc, "A", 1, &line);
    ReleaseDC(pane, dc);
    EXPECT_EQ(after, 3 * line.cy + 5);
}

TEST_F(TableWindowsTest, CtrlF4_ClosesTheFrame_F4AloneDoesNothing) {
    standardView();
    account(1, "One", 1, 1);
    HWND frame = openView();
    SendMessageA(frame, WM_KEYDOWN, VK_F4, 0);
    Pump();
    EXPECT_TRUE(IsWindow(frame));
    SendMessageA(frame, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(frame, WM_KEYDOWN, VK_F4, 0);
    Pump();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(OpenViewCount(), 0);
}

TEST_F(TableWindowsTest, ChangeNotice_RefreshesOnlyWhileAChangeIsPending) {
    standardView();
    account(1, "One", 1, 1);
    HWND frame = openView();
    account(2, "Two", 2, 2);
    EXPECT_EQ(BroadcastChangeNotice('O'), 1);
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{1}));
    SetViewChangesPending(true);
    EXPECT_EQ(BroadcastChangeNotice('O'), 0);
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{1, 2}));
}

TEST_F(TableWindowsTest, ChangeNoticeO_RefreshesTheViewsOfEveryOpenProcessAndKeepsTheCurrentOne) {
    standardView("", {}, 2);
    account(1, "One", 1, 1);
    const int32_t ids[2] = {newProcess("Orders"), newProcess("Invoices")};
    HWND clients[2] = {};
    HWND frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(ids[i], 0);
        HWND process = CreateWindowExA(0, "TableTestFrame", "process", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        clients[i] = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, process, 0, 0, &ccs);
        ProcessSlots().slots[static_cast<size_t>(FindProcessSlot(ids[i]))].window = process;
        ASSERT_EQ(SelectCurrentProcess(ids[i]), 0);
        frames[i] = openView();
        EXPECT_EQ(GetParent(frames[i]), clients[i]) << "a view of level 2 opens inside the current process";
    }
    ASSERT_EQ(SelectCurrentProcess(ids[0]), 0);
    account(2, "Two", 2, 2);
    SetViewChangesPending(true);
    EXPECT_EQ(BroadcastChangeNotice('O'), 0);
    for (HWND frame : frames) EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(CurrentProcessId(), ids[0]);
    for (HWND client : clients) DestroyWindow(GetParent(client));
}

TEST_F(TableWindowsTest, SortDialog_EmptyKeyEndsTheKeysAndTheViewKeepsThem) {
    standardView();
    account(1, "Bravo", 1, 2);
    account(2, "Alpha", 2, 2);
    account(3, "Charlie", 3, 1);
    HWND frame = openView();
    const SortChoice byName[3] = {{"001", false}, {"", false}, {"003", true}};
    ASSERT_EQ(ApplySortDialog(frame, byName), 0);
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{2, 1, 3}));
    uint8_t definition[261] = {};
    ASSERT_EQ(ReadViewDefinition("010", definition), 0);
    EXPECT_EQ(bytes::load_text(definition, 53, 4), "001");
    EXPECT_EQ(definition[58], 0) << "key 3 after an empty key 2 is ignored";

    const SortChoice none[3] = {{"", false}, {"002", false}, {"003", false}};
    ASSERT_EQ(ApplySortDialog(frame, none), 0);
    ASSERT_EQ(ReadViewDefinition("010", definition), 0);
    for (int i = 53; i < 68; ++i) EXPECT_EQ(definition[i], 0) << i;
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{2, 1, 3})) << "no keys leave the rows as they are";
}

TEST_F(TableWindowsTest, SortDialog_ChosenKeysAreStoredShownAgainAndCancelChangesNothing) {
    standardView();
    account(1, "Bravo", 1, 2);
    account(2, "Alpha", 2, 2);
    account(3, "Charlie", 3, 1);
    HWND frame = openView();
    std::vector<std::string> items;
    presenter_->onDialog("Sort_Dlg", [&](HWND dialog) {
        RenderWindowToImage(dialog);  // the key combos' frames are painted
        HWND key1 = GetDlgItem(dialog, 110);
        const LRESULT count = SendMessageA(key1, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[64] = {};
            SendMessageA(key1, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        EXPECT_EQ(SendMessageA(key1, CB_GETCURSEL, 0, 0), 0) << "a view without keys shows the empty entry";
        SendMessageA(key1, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(key1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Name"))), 0);
        SendMessageA(GetDlgItem(dialog, 104), BM_CLICK, 0, 0);
        HWND key2 = GetDlgItem(dialog, 111);
        SendMessageA(key2, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(key2, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Whole"))), 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(frame), 0);
    OpenSortDialog();
    EXPECT_EQ(items, (std::vector<std::string>{"", "Amount", "Code", "Key", "Name", "Whole"}));
    uint8_t definition[261] = {};
    ASSERT_EQ(ReadViewDefinition("010", definition), 0);
    EXPECT_EQ(bytes::load_text(definition, 53, 4), "001");
    EXPECT_EQ(definition[57], 1);
    EXPECT_EQ(bytes::load_text(definition, 58, 4), "003");
    EXPECT_EQ(definition[62], 0);
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{3, 1, 2}));

    int shownKey = -1;
    bool shownDescending = false;
    presenter_->onDialog("Sort_Dlg", [&](HWND dialog) {
        RenderWindowToImage(dialog);
        shownKey = static_cast<int>(SendDlgItemMessageA(dialog, 110, CB_GETCURSEL, 0, 0));
        shownDescending = IsDlgButtonChecked(dialog, 104) == BST_CHECKED;
        SendMessageA(GetDlgItem(dialog, 110), CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenSortDialog();
    EXPECT_EQ(shownKey, 4) << "the stored key 1 is shown again";
    EXPECT_TRUE(shownDescending);
    ASSERT_EQ(ReadViewDefinition("010", definition), 0);
    EXPECT_EQ(bytes::load_text(definition, 53, 4), "001") << "Cancel stores nothing";
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(TableWindowsTest, LayoutNotices_ReapplyAndCloseOnlyTheFramesShowingThatLayoutOfThatView) {
    standardView();
    layout("020", "010", "Short Layout", {"001"});
    account(1, "One", 1, 1);
    HWND a = openView();
    HWND b = openView();
    HWND c = openView();
    ASSERT_EQ(ViewFrameOperation(2, b, 20), 0);
    SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(c), 0);
    ASSERT_EQ(ActiveViewFrame(), c);
    const HWND panes[3] = {paneOf(a), paneOf(b), paneOf(c)};
    for (HWND pane : panes) ASSERT_NE(pane, 0u);

    RefreshLayoutViews("011", "010");
    RefreshLayoutViews("010", "030");
    EXPECT_EQ(paneOf(a), panes[0]) << "another view or layout touches nothing";
    EXPECT_EQ(paneOf(c), panes[2]);
    RefreshLayoutViews("010", "010");
    EXPECT_NE(paneOf(a), panes[0]) << "the layout is applied again: a new table";
    EXPECT_EQ(paneOf(b), panes[1]) << "a frame showing another layout keeps its table";
    EXPECT_NE(paneOf(c), panes[2]);
    EXPECT_EQ(TablePaneColumnCount(paneOf(a)), 4);
    EXPECT_EQ(TablePaneColumnCount(paneOf(b)), 1);

    CloseLayoutViews("011", "020");
    EXPECT_EQ(OpenViewCount(), 3);
    CloseLayoutViews("010", "020");
    Pump();
    EXPECT_FALSE(IsWindow(b));
    EXPECT_TRUE(IsWindow(a));
    EXPECT_EQ(OpenViewCount(), 2);
    CloseLayoutViews("010", "010");
    Pump();
    EXPECT_EQ(OpenViewCount(), 0);
}

RepoServerEntryFn g_realServer = nullptr;
void FailingUpdates(const RepoRequest& request, RepoReply& reply) {
    if (request.operation == repo_op::Update && request.table == 33) {
        reply.status = repo_status::NoRecord;
        return;
    }
    g_realServer(request, reply);
}

TEST_F(TableWindowsTest, SortDialog_FailedStore_IsReportedAndTheOldKeysStay) {
    standardView("", {{"003", 0}});
    account(1, "Bravo", 1, 2);
    account(2, "Alpha", 2, 1);
    HWND frame = openView();
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{2, 1}));
    g_realServer = SetRepoServerEntry(FailingUpdates);
    const SortChoice byNameDown[3] = {{"001", true}, {"", false}, {"", false}};
    EXPECT_NE(ApplySortDialog(frame, byNameDown), 0);
    SetRepoServerEntry(g_realServer);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("sort keys could not be stored"), std::string::npos);
    uint8_t definition[261] = {};
    ASSERT_EQ(ReadViewDefinition("010", definition), 0);
    EXPECT_EQ(bytes::load_text(definition, 53, 4), "003");
    EXPECT_EQ(keysOf(frame), (std::vector<int32_t>{2, 1}));
}

float EntryValue(HGLOBAL data, int32_t i) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
    const float v = bytes::load_f32(p, static_cast<size_t>(i) * chart_entry::kBytes);
    GlobalUnlock(data);
    return v;
}

std::string EntryLabel(HGLOBAL data, int32_t i) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
    const std::string label = bytes::load_text(p, static_cast<size_t>(i) * chart_entry::kBytes + 4, 236);
    GlobalUnlock(data);
    return label;
}

// Rows without a category (a task with no resource, no unit) are one entry named "(None)": the
// legend listed them with no name.
TEST_F(TableWindowsTest, ChartData_TrailingBlanksMerge_CaseSplits_CountsAndWholeNumbersAsFloats) {
    BeginChartAggregation(1, nullptr);
    uint8_t value[4];
    for (auto [text, n] : std::vector<std::pair<const char*, int32_t>>{
             {"Alpha", 1}, {"Alpha   ", 2}, {"ALPHA", 4}, {"", 8}, {"     ", 16}}) {
        bytes::store_i32(value, 0, n);
        char category[10] = {};
        std::memcpy(category, text, std::strlen(text));
        AddChartRow(reinterpret_cast<const uint8_t*>(category), 10, 1, value, 4);
    }
    int32_t count = 0;
    HGLOBAL data = TakeChartData(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(EntryLabel(data, 0), "Alpha");
    EXPECT_FLOAT_EQ(EntryValue(data, 0), 3.0f);
    EXPECT_FLOAT_EQ(EntryValue(data, 1), 4.0f);
    EXPECT_EQ(EntryLabel(data, 2), "(None)");
    EXPECT_FLOAT_EQ(EntryValue(data, 2), 24.0f);
    GlobalFree(data);

    standardView();
    account(1, "Same", 1.5f, 7);
    account(2, "Same", 2.0f, 8);
    account(3, "Other", 4.0f, -3);
    HWND frame = openView();
    char unit[37] = "x";
    // Columns: 0 key, 1 name, 2 amount, 3 whole.
    data = BuildTableChartData(frame, 1, -1, unit, &count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(unit, "");
    EXPECT_FLOAT_EQ(EntryValue(data, 0), 2.0f) << "Per Count Of counts the rows";
    EXPECT_FLOAT_EQ(EntryValue(data, 1), 1.0f);
    GlobalFree(data);
    data = BuildTableChartData(frame, 1, 3, unit, &count);
    EXPECT_FLOAT_EQ(EntryValue(data, 0), 15.0f);
    EXPECT_FLOAT_EQ(EntryValue(data, 1), -3.0f) << "negative totals stay signed";
    GlobalFree(data);
}

struct OpenedQuickChart {
    std::string unit;
    std::vector<std::pair<std::string, float>> entries;
};
OpenedQuickChart& LastQuickChart() {
    static OpenedQuickChart chart;
    return chart;
}
void KeepQuickChart(const uint8_t*, const char* unit, int32_t count, HGLOBAL data) {
    LastQuickChart() = OpenedQuickChart{unit ? unit : "", {}};
    for (int32_t i = 0; i < count; ++i) LastQuickChart().entries.push_back({EntryLabel(data, i), EntryValue(data, i)});
    GlobalFree(data);
}

// "Activity Costs" charts each activity's work cost as the calculation computes it (working time
// at the resource's standard cost, plus its cost per use, times the assignment's share), in the
// currency, not its elapsed duration.
TEST_F(TableWindowsTest, QuickChart_WorkCost_ChartsTheCostsTheCalculationComputes) {
    namespace el = records::element_record;
    namespace rs = records::resource_table;
    namespace ra = records::role_assignment_table;
    const int32_t process = newProcess("Orders", 3);
    ASSERT_NE(process, 0);
    ASSERT_EQ(SelectCurrentProcess(process), 0);
    records::RecordBuffer clerk(rs::size);
    clerk.set(rs::key, 7);
    clerk.set(rs::name, "Clerk");
    clerk.set(rs::standard_cost, 10.0f);
    clerk.set(rs::standard_cost_unit, uint8_t{2});
    clerk.set(rs::unit_cost, 1.0f);
    ASSERT_EQ(addOrgRecord(rs::table.number, std::vector<uint8_t>(clerk.data(), clerk.data() + rs::size.bytes)), 0);
    const struct {
        int32_t key;
        const char* name;
        float elapsed, working, share;
    } tasks[] = {{1, "Pack", 99, 2, 1.0f}, {2, "Ship", 5, 4, 0.5f}};
    for (const auto& t : tasks) {
        records::RecordBuffer element(el::size);
        element.set(el::key, t.key);
        element.set(el::name, t.name);
        element.set(el::kind, uint8_t{1});
        element.set(el::role, 7);
        element.set(el::elapsed_duration, t.elapsed);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, el::table.number, 1, 1, element.data()).status, 0);
        records::RecordBuffer assignment(ra::size);
        assignment.set(ra::key, t.key);
        assignment.set(ra::element, t.key);
        assignment.set(ra::role, 7);
        assignment.set(ra::share, t.share);
        assignment.set(ra::working_duration, t.working);
        assignment.set(ra::working_unit, uint8_t{2});
        ASSERT_EQ(RunRepoRequest(repo_op::Add, ra::table.number, 1, 1, assignment.data()).status, 0);
    }
    BuildPredefinedViewList();
    uint8_t definition[123] = {};
    ASSERT_TRUE(ReadPredefinedView(0, definition));
    ASSERT_EQ(PredefinedViewTitle(0), "Activity Costs");
    SetChartWindowOpener(KeepQuickChart);
    LastQuickChart() = {};
    BuildQuickChartData(definition);
    EXPECT_TRUE(presenter_->boxes().empty());
    const std::vector<std::pair<std::string, float>> expected = {{"Pack", 21.0f}, {"Ship", 20.5f}};
    EXPECT_EQ(LastQuickChart().entries, expected);
    EXPECT_FALSE(LastQuickChart().unit.empty()) << "the currency's name";
    SetChartWindowOpener(nullptr);
    FreePredefinedViewList();
}

// The time a task requires is a duration: the chart adds the tasks' times in the organisation's
// unit and its legend names that unit ("In Days"), not "In Unit". A decision keeps its two branch
// percentages where a task keeps its durations: the chart leaves it out (its 70/30 split came out
// as "Approved?" 150 days, the 30 read as weeks). A stop takes no time: no "Done" bar at 0; nor
// does a note on the diagram: no "Annotation" bar.
TEST_F(TableWindowsTest, QuickChart_ActivityTime_ChartsDurationsInTheOrganisationsUnit) {
    namespace el = records::element_record;
    const int32_t process = newProcess("Orders", 3);
    ASSERT_NE(process, 0);
    ASSERT_EQ(SelectCurrentProcess(process), 0);
    const struct {
        int32_t key;
        const char* name;
        uint8_t kind;
        float working, elapsed;  // a decision's: its two percentages
        uint8_t unit;            // 1 days
    } tasks[] = {{1, "Pack", 1, 2.0f, 2.0f, 1},
                 {3, "Approved?", 8, 30.0f, 70.0f, 0},
                 {2, "Ship", 1, 3.0f, 3.0f, 1},
                 {4, "Done", 11, 0.0f, 0.0f, 1},
                 {5, "Annotation", 13, 0.0f, 0.0f, 0}};
    for (const auto& t : tasks) {
        records::RecordBuffer element(el::size);
        element.set(el::key, t.key);
        element.set(el::name, t.name);
        element.set(el::kind, t.kind);
        element.set(el::working_duration, t.working);
        element.set(el::working_unit, t.unit);
        element.set(el::elapsed_duration, t.elapsed);
        element.set(el::elapsed_unit, t.unit);
        element.set(el::calendar, 1);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, el::table.number, 1, 1, element.data()).status, 0);
    }
    BuildPredefinedViewList();
    uint8_t definition[123] = {};
    ASSERT_TRUE(ReadPredefinedView(1, definition));
    ASSERT_EQ(PredefinedViewTitle(1), "Activity Time");
    SetChartWindowOpener(KeepQuickChart);
    LastQuickChart() = {};
    BuildQuickChartData(definition);
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
    const std::vector<std::pair<std::string, float>> expected = {{"Pack", 2.0f}, {"Ship", 3.0f}};
    EXPECT_EQ(LastQuickChart().entries, expected);
    EXPECT_EQ(LastQuickChart().unit, "Days");
    SetChartWindowOpener(nullptr);
    FreePredefinedViewList();
}

TEST_F(TableWindowsTest, QuickChart_WithoutRowsShowsMessage400_WithRowsReachesTheChartOpener) {
    standardView();
    uint8_t definition[123] = {};
    bytes::store_text(definition, 0, 36, "Test Chart");
    bytes::store_text(definition, 36, 4, "010");
    bytes::store_text(definition, 40, 4, "001");
    bytes::store_text(definition, 44, 4, "002");
    BuildQuickChartData(definition);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(400));
    EXPECT_EQ(OpenViewCount(), 0);

    WNDCLASSA child{};
    child.lpfnWndProc = GeneralPurposeWndProc;
    child.cbWndExtra = 4;
    child.lpszClassName = kGeneralPurposeClassName;
    RegisterClassA(&child);
    account(1, "One", 2.5f, 1);
    presenter_->clear();
    BuildQuickChartData(definition);
    EXPECT_TRUE(presenter_->boxes().empty());
    ASSERT_EQ(OpenViewCount(), 1);
    HWND chart = FindWindowExA(OpenViewAt(0), 0, "pieWClass", nullptr);
    ASSERT_NE(chart, 0u);
    DestroyWindow(OpenViewAt(0));

    bytes::store_text(definition, 44, 4, "077");
    presenter_->clear();
    BuildQuickChartData(definition);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "View File Error");
}

// A general-purpose child activated in a process window ends the turn of the view frame active in
// the frame's client: the menus leave the table commands (203) before they hear of the child (104).
// Closing a view frame that is not the active one leaves the active frame its turn (and the menus
// their table commands); closing the active one ends its turn.
TEST_F(TableWindowsTest, ClosingAFrame_EndsTheTurnOnlyOfTheActiveOne) {
    standardView();
    account(1, "One", 1, 1);
    HWND first = openView();
    HWND second = openView();
    SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(second), 0);
    ASSERT_EQ(ActiveViewFrame(), second);
    static std::vector<int32_t> states;
    states.clear();
    const MenuStateUpdater previous = SetMenuStateUpdater([](int32_t state) { states.push_back(state); });
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(first), 0);
    EXPECT_EQ(ActiveViewFrame(), second);
    EXPECT_TRUE(states.empty());
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(second), 0);
    SetMenuStateUpdater(previous);
    EXPECT_EQ(ActiveViewFrame(), 0u);
    EXPECT_EQ(states, (std::vector<int32_t>{203}));
}

TEST_F(TableWindowsTest, GeneralPurposeChildActivatedElsewhere_EndsTheActiveFramesTurn) {
    standardView();
    account(1, "One", 1, 1);
    WNDCLASSA child{};
    child.lpfnWndProc = GeneralPurposeWndProc;
    child.cbWndExtra = 4;
    child.lpszClassName = kGeneralPurposeClassName;
    RegisterClassA(&child);
    HWND frame = openView();
    SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(frame), 0);
    ASSERT_EQ(ActiveViewFrame(), frame);
    ASSERT_NO_FATAL_FAILURE(openProcessWindow("Orders"));
    static std::vector<int32_t> states;
    states.clear();
    const MenuStateUpdater previous = SetMenuStateUpdater([](int32_t state) { states.push_back(state); });
    HWND general = CreateGeneralPurposeChild(processClient_, 11);
    SetMenuStateUpdater(previous);
    ASSERT_NE(general, 0u);
    EXPECT_EQ(ActiveViewFrame(), 0u);
    EXPECT_EQ(states, (std::vector<int32_t>{203, 104}));
}

// "GRIDLINES": each entry shows its own style and colour, a choice counts at once, OK draws every
// table with the new lines, Cancel puts back what the dialog found.
TEST_F(TableWindowsTest, GridLinesDialog_ChoicesReachEveryTable_CancelPutsThemBack) {
    standardView();
    account(1, "One", 1, 1);
    account(2, "Two", 2, 2);
    HWND pane = paneOf(openView());
    ASSERT_NE(pane, 0u);
    const RECT all{0, 0, 2000, 2000};
    EXPECT_EQ(RenderWindowToImage(pane).count(all, RGB(255, 0, 0)), 0) << "no row lines at first";
    auto choose = [](HWND dialog, int control, int index) {
        const bool list = control == 101;
        SendDlgItemMessageA(dialog, control, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, list ? LBN_SELCHANGE : CBN_SELCHANGE),
                     static_cast<LPARAM>(GetDlgItem(dialog, control)));
    };
    std::vector<std::string> entries;
    std::vector<LRESULT> shown;
    presenter_->onDialog("GRIDLINES", [&](HWND dialog) {
        RenderWindowToImage(dialog);  // the owner-drawn items are painted
        for (int i = 0; i < 2; ++i) {
            char text[32] = {};
            SendDlgItemMessageA(dialog, 101, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        EXPECT_EQ(SendDlgItemMessageA(dialog, 102, CB_GETCOUNT, 0, 0), 5);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 103, CB_GETCOUNT, 0, 0), 13);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 101, LB_GETCURSEL, 0, 0), 0) << "Table Rows first";
        choose(dialog, 102, 1);
        choose(dialog, 103, 5);
        choose(dialog, 101, 1);
        shown = {SendDlgItemMessageA(dialog, 102, CB_GETCURSEL, 0, 0), SendDlgItemMessageA(dialog, 103, CB_GETCURSEL, 0, 0)};
        choose(dialog, 102, 2);
        choose(dialog, 103, 3);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowGridLinesDialog(frame_), IDOK);
    EXPECT_EQ(entries, (std::vector<std::string>{"Table Rows", "Table Columns"}));
    EXPECT_EQ(shown, (std::vector<LRESULT>{0, 1})) << "the columns' own style and colour";
    const TableGridLines& g = TableGridLineSettings();
    EXPECT_EQ(std::vector<int32_t>({g.rowStyle, g.rowColour, g.columnStyle, g.columnColour}), (std::vector<int32_t>{1, 5, 2, 3}));
    EXPECT_GT(RenderWindowToImage(pane).count(all, RGB(255, 0, 0)), 100) << "the row line between the two rows in red";
    // OK made the pens again from the choices: the row pen solid red, the column pen dashed blue.
    LOGPEN rowPen{}, columnPen{};
    ASSERT_NE(GetObjectA(TableRowPen(), sizeof rowPen, &rowPen), 0);
    ASSERT_NE(GetObjectA(TableColumnPen(), sizeof columnPen, &columnPen), 0);
    EXPECT_EQ(std::vector<uint32_t>({rowPen.lopnStyle, rowPen.lopnColor, columnPen.lopnStyle, columnPen.lopnColor}),
              (std::vector<uint32_t>{0, RGB(255, 0, 0), 1, RGB(0, 0, 255)}));

    presenter_->onDialog("GRIDLINES", [&](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, 103, CB_GETCURSEL, 0, 0), 5);
        choose(dialog, 103, 7);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowGridLinesDialog(frame_), IDCANCEL);
    EXPECT_EQ(TableGridLineSettings().rowColour, 5);
}

// A click on a row selects the row's object in the diagram: the view's primary table (7 here) and
// the row's key reach the installed selection; a click on the header or below the last row does not.
std::vector<std::pair<int32_t, int32_t>>& SelectedRows() {
    static std::vector<std::pair<int32_t, int32_t>> rows;
    return rows;
}

TEST_F(TableWindowsTest, RowClick_SelectsTheRowsObjectThroughTheInstalledSelection) {
    standardView();
    account(4, "One", 1, 1);
    account(9, "Two", 2, 2);
    HWND frame = openView();
    HWND pane = paneOf(frame);
    RenderWindowToImage(frame_);
    SelectedRows().clear();
    SetTableRowSelector([](int32_t table, int32_t key) { SelectedRows().push_back({table, key}); });
    const int32_t header = 50;
    SendMessageA(pane, view_message::TableHeader, header, 0);
    const int32_t height = TablePaneRowHeight(pane);
    const std::vector<int32_t> keys = keysOf(frame);
    ASSERT_EQ(keys.size(), 2u);
    for (int32_t y : {header + height + height / 2, 10, header + 5 * height}) {
        SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(200, y));
        SendMessageA(pane, WM_LBUTTONUP, 0, At(200, y));
    }
    EXPECT_EQ(SelectedRows(), (std::vector<std::pair<int32_t, int32_t>>{{7, keys[1]}}));
}

// The Activity Schedule (view 5, command 21005) opens in the current process with its Gantt pane
// beside the table; the pane's rows are the table's element rows.
TEST_F(TableWindowsTest, ActivitySchedule_OpensWithAGanttPaneOverTheTablesRows) {
    ASSERT_NO_FATAL_FAILURE(openProcessWindow("Orders"));
    HWND process = process_, client = processClient_;
    ASSERT_EQ(addElement(1, "Take order", 1), 0);
    ASSERT_EQ(addElement(2, "Ship goods", 1), 0);
    ASSERT_EQ(DispatchViewCommand(21005), 0);
    HWND frame = OpenViewAt(OpenViewCount() - 1);
    EXPECT_EQ(GetParent(frame), client);
    EXPECT_EQ(ViewFrameKind(frame), 'B') << "table and chart";
    HWND chart = ViewFrameChartPane(frame);
    ASSERT_NE(chart, 0u);
    char name[32] = {};
    GetClassNameA(chart, name, sizeof name);
    EXPECT_STREQ(name, "ChartWClass");
    const TimeChartState* s = TimeChartStateOf(chart);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 1);
    EXPECT_EQ(s->rows, keysOf(frame));
    EXPECT_EQ(s->rows.size(), 2u);
    // Its rows stand beside the table's: both start 50 pixels high.
    EXPECT_EQ(s->rowHeight, 50);
    EXPECT_EQ(TablePaneRowHeight(paneOf(frame)), 50);
    EXPECT_EQ(ActiveTimeChart(), chart);
    RECT table{}, pane{};
    GetWindowRect(paneOf(frame), &table);
    GetWindowRect(chart, &pane);
    EXPECT_LE(table.right, pane.left) << "the chart stands right of the table";
    SetInnerMdiClient(0);
    DestroyWindow(process);
    EXPECT_EQ(ActiveTimeChart(), 0u);
}

// The Activity Schedule of a process made today, with three tasks of 2, 3 and 1 elapsed days and
// no calculation run yet, draws a bar for each task, from the day the process was made on.
TEST_F(TableWindowsTest, ActivitySchedule_OfANewProcess_DrawsABarForEachTask) {
    ASSERT_NO_FATAL_FAILURE(openProcessWindow("Order handling"));
    const int32_t id = processId_;
    HWND process = process_;
    namespace el = records::element_record;
    const struct { int32_t key; const char* name; float days; } tasks[] = {
        {1, "Collect orders", 2.0f}, {2, "Check stock", 3.0f}, {3, "Ship goods", 1.0f}};
    for (const auto& t : tasks) {
        records::RecordBuffer element(el::size);
        element.set(el::key, t.key);
        element.set(el::name, t.name);
        element.set(el::kind, uint8_t{1});
        element.set(el::elapsed_duration, t.days);
        element.set(el::elapsed_unit, uint8_t{1});  // days
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, element.data()).status, 0);
        ASSERT_EQ(drawElementShape(t.key, 1), 0);
    }
    ASSERT_EQ(DispatchViewCommand(21005), 0);
    HWND chart = ViewFrameChartPane(OpenViewAt(OpenViewCount() - 1));
    ASSERT_NE(chart, 0u);
    const TimeChartState* s = TimeChartStateOf(chart);
    const GanttBarOptions* o = GanttBarOptionsOf(chart);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(s->rows.size(), 3u);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[64] = {};
    std::snprintf(today, sizeof today, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    RECT area{};
    GetClientRect(chart, &area);
    for (int32_t key : s->rows) {
        SCOPED_TRACE(key);
        uint8_t element[667] = {};
        ASSERT_EQ(ReadElementRecordOfProcess(id, key, element), 0);
        EXPECT_EQ(bytes::load_text(element, 286, 8), today) << "scheduled from the day the process was made";
        const GanttBarPlan plan = PlanGanttBar(*s, *o, element, area.right);
        EXPECT_TRUE(plan.drawn);
        EXPECT_GE(plan.left, 0) << "the bar lies on the chart as it opens";
        EXPECT_LT(plan.left, area.right);
    }
    SetInnerMdiClient(0);
    DestroyWindow(process);
}

// The Activity Schedule prints its table and its Gantt pane over the range chosen in "RANGE": the
// table's rows on the first page, the chart's slices after the table's column pages, each with
// both bands of its scale.
TEST_F(TableWindowsTest, ActivitySchedule_PrintsTheTableAndTheChartSlicesOfTheChosenRange) {
    ASSERT_NO_FATAL_FAILURE(openProcessWindow("Orders"));
    HWND process = process_, client = processClient_;
    ASSERT_EQ(addElement(1, "Take order", 1), 0);
    ASSERT_EQ(addElement(2, "Ship goods", 1), 0);
    ASSERT_EQ(DispatchViewCommand(21005), 0);
    HWND chart = ViewFrameChartPane(OpenViewAt(OpenViewCount() - 1));
    ASSERT_NE(chart, 0u);
    // The scale this test slices: 20-pixel days under months, whatever options the organisation holds.
    TimeChartStateOf(chart)->lowerUnit = scale_unit::Day;
    TimeChartStateOf(chart)->upperUnit = scale_unit::Month;
    TimeChartStateOf(chart)->unitWidth = 20;
    TimeChartStateOf(chart)->upperStyle = 1;  // full month names
    const int32_t base = TimeChartStateOf(chart)->baseYear;
    TempFolder output;
    WriteProfileStringA("procyra", "PrintFolder", output.path().c_str());
    const HWND frameClient = Frame().mdiClient;
    Frame().mdiClient = client;  // the view is the active window of the printing
    ResetPageSettings(0);
    PageSettings& c = PageSettingsOf(2);
    c.leftMargin = c.topMargin = c.rightMargin = c.bottomMargin = 0.5f;
    c.legendOn = c.headerOn = 0;

    ChartDate start, end;
    start.year = end.year = base;
    end.month = 12;
    end.day = 31;
    int32_t status = -1;
    EXPECT_EQ(printScheduleToPdf(start, end, &status), 1);
    EXPECT_EQ(status, 0);
    std::string text;
    if (FILE* pipe = popen(("pdftotext -layout '" + output.file("Table.pdf") + "' - 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    std::vector<std::string> pages;
    for (size_t from = 0, at = text.find('\f'); at != std::string::npos; from = at + 1, at = text.find('\f', from))
        pages.push_back(text.substr(from, at - from));
    // A year of 20-unit days is far wider than a page: the chart goes on over several slices.
    ASSERT_GE(pages.size(), 3u) << text;
    EXPECT_NE(pages[0].find("Take"), std::string::npos) << pages[0];  // the narrow Activity column cuts the names
    EXPECT_NE(pages[0].find("Ship"), std::string::npos);
    EXPECT_EQ(pages.back().find("Take"), std::string::npos) << "the last slice is chart only";
    // The first slice runs from January into April: its upper band names the months over their days.
    EXPECT_NE(pages[1].find("February"), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find("March"), std::string::npos) << pages[1];
    Frame().mdiClient = frameClient;
    SetInnerMdiClient(0);
    DestroyWindow(process);
}

// A page of a PDF rendered by pdftoppm in grey, without smoothing (thin lines stay whole).
struct GreyPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool dark(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] < 128; }
};
GreyPage ReadGreyPage(const std::string& pgm) {
    GreyPage page;
    FILE* f = std::fopen(pgm.c_str(), "rb");
    if (!f) return page;
    int w = 0, h = 0, max = 0;
    if (std::fscanf(f, "P5 %d %d %d", &w, &h, &max) == 3 && w > 0 && h > 0 && max == 255) {
        std::fgetc(f);
        page.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        if (std::fread(page.pixels.data(), 1, page.pixels.size(), f) == page.pixels.size()) {
            page.width = w;
            page.height = h;
        }
    }
    std::fclose(f);
    return page;
}

// Each printed chart slice ends with its last whole cell: the band whose cell begins just past the
// cut shows nothing of its label at the slice's right edge. Months under quarters, 70 units a month
// and 14 months a slice, so that over four years the cut falls before a quarter's first month.
TEST_F(TableWindowsTest, ActivitySchedule_PrintedSlicesShowNoLabelOfTheBandPastTheirRightEdge) {
    ASSERT_NO_FATAL_FAILURE(openProcessWindow("Orders"));
    HWND process = process_, client = processClient_;
    ASSERT_EQ(addElement(1, "Take order", 1), 0);
    ASSERT_EQ(DispatchViewCommand(21005), 0);
    HWND chart = ViewFrameChartPane(OpenViewAt(OpenViewCount() - 1));
    ASSERT_NE(chart, 0u);
    TimeChartState& s = *TimeChartStateOf(chart);
    s.lowerUnit = scale_unit::Month;
    s.upperUnit = scale_unit::Quarter;
    s.unitWidth = 70;
    s.upperAlignment = 6;  // centred
    const int32_t base = s.baseYear;
    TempFolder output;
    WriteProfileStringA("procyra", "PrintFolder", output.path().c_str());
    const HWND frameClient = Frame().mdiClient;
    Frame().mdiClient = client;
    ResetPageSettings(0);
    PageSettings& c = PageSettingsOf(2);
    c.leftMargin = c.topMargin = c.rightMargin = c.bottomMargin = 0.5f;
    c.legendOn = c.headerOn = c.footerOn = c.border = 0;
    ChartDate start, end;
    start.year = base;
    end.year = base + 3;
    end.month = 12;
    end.day = 31;
    int32_t status = -1;
    printScheduleToPdf(start, end, &status);
    ASSERT_EQ(status, 0);
    const std::string base_name = output.file("slice");
    ASSERT_EQ(std::system(("pdftoppm -r 300 -gray -aa no -aaVector no '" + output.file("Table.pdf") + "' '" + base_name + "' 2>/dev/null").c_str()), 0);
    int32_t slices = 0;
    // Page 1 holds the table and the narrow first piece; the pages after it are whole slices.
    for (int32_t n = 2; n < 20; ++n) {
        GreyPage page = ReadGreyPage(base_name + "-" + std::to_string(n) + ".pgm");
        if (page.width == 0) page = ReadGreyPage(base_name + (n < 10 ? "-0" : "-") + std::to_string(n) + ".pgm");
        if (page.width == 0) break;
        SCOPED_TRACE("page " + std::to_string(n));
        // The chart's lines across: rows inked over a third of the page (the scale's cell lines cross
        // them). The first is the chart's top, its last inked pixel the slice's edge; the next the
        // line under the upper band.
        int32_t top = -1, edge = -1, lower = -1;
        for (int32_t y = 0; y < page.height && lower < 0; ++y) {
            int32_t inked = 0, last = -1;
            for (int32_t x = 0; x < page.width; ++x)
                if (page.dark(x, y)) {
                    ++inked;
                    last = x;
                }
            const bool line = inked > page.width / 3;
            if (line && top < 0) {
                top = y;
                edge = last;
            } else if (line && y > top + 3) {
                lower = y;
            }
        }
        ASSERT_GT(top, 0) << "the chart's top line";
        ASSERT_GT(lower, top + 8) << "the line under the upper band";
        // Across the upper band, the columns about the edge hold lines from top to foot or nothing:
        // a column inked only in part is a glyph's piece.
        for (int32_t x = std::max(0, edge - 4); x <= std::min(page.width - 1, edge + 4); ++x) {
            int32_t inked = 0, rows = 0;
            for (int32_t y = top + 3; y <= lower - 3; ++y, ++rows) inked += page.dark(x, y) ? 1 : 0;
            EXPECT_TRUE(inked == 0 || inked == rows) << "a label's piece at x " << x << " beside the edge at " << edge
                                                     << ": " << inked << " of " << rows << " rows inked";
        }
        ++slices;
    }
    EXPECT_GE(slices, 3) << "four years of 14-month slices";
    Frame().mdiClient = frameClient;
    SetInnerMdiClient(0);
    DestroyWindow(process);
}

// The Activity Schedule of a process without tasks: its chart shows the time scale over no rows, and
// printing it asks for no range and no printer but says there is nothing to print.
TEST_F(TableWindowsTest, ActivitySchedule_WithoutRows_ShowsItsScaleAndPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(openProcessWindow("Empty"));
    HWND process = process_, client = processClient_;
    ASSERT_EQ(DispatchViewCommand(21005), 0);
    HWND chart = ViewFrameChartPane(OpenViewAt(OpenViewCount() - 1));
    ASSERT_NE(chart, 0u);
    EXPECT_EQ(TimeChartRowCount(*TimeChartStateOf(chart)), 0);
    const RenderedImage image = RenderWindowToImage(chart);
    ASSERT_FALSE(image.empty());
    const TimeChartState& s = *TimeChartStateOf(chart);
    EXPECT_GT(image.countDark(RECT{0, 0, image.width(), s.upperHeight + s.lowerHeight}), 20) << "the scale's labels";
    TempFolder output;
    WriteProfileStringA("procyra", "PrintFolder", output.path().c_str());
    const HWND frameClient = Frame().mdiClient;
    Frame().mdiClient = client;
    int ranges = 0;
    presenter_->onDialog("RANGE", [&](HWND d) {
        ++ranges;
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    presenter_->clear();
    EXPECT_EQ(PrintGanttWindow(0, nullptr, false), 0);
    EXPECT_EQ(ranges, 0);
    EXPECT_TRUE(presenter_->printRequests().empty());
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(121));
    EXPECT_FALSE(std::filesystem::exists(output.file("Table.pdf")));
    Frame().mdiClient = frameClient;
    SetInnerMdiClient(0);
    DestroyWindow(process);
}

// The pane hands the printing its columns, rows and fonts; a pane without rows hands over none.
TEST_F(TableWindowsTest, PrintLayout_HoldsThePanesColumnsAndRows_AndAnEmptyPaneNone) {
    standardView();
    HWND empty = paneOf(openView());
    if (empty) {
        TableLayout layout;
        ASSERT_TRUE(ReadTablePaneForPrint(empty, &layout));
        EXPECT_EQ(layout.rowCount, 0);
        EXPECT_TRUE(layout.rows.empty());
        EXPECT_FALSE(layout.columns.empty());
    }
    account(1, "One", 1, 1);
    HWND pane = paneOf(openView());
    ASSERT_NE(pane, 0u);
    TableLayout layout;
    ASSERT_TRUE(ReadTablePaneForPrint(pane, &layout));
    ASSERT_EQ(layout.rowCount, 1);
    ASSERT_EQ(static_cast<int32_t>(layout.columns.size()), TablePaneColumnCount(pane));
    EXPECT_EQ(layout.rowHeight, TablePaneRowHeight(pane));
    bool named = false;
    for (int32_t c = 0; c < static_cast<int32_t>(layout.columns.size()); ++c)
        named = named || TableCellText(layout.columns[c].kind, layout.value(0, c), layout.columns[c].size) == "One";
    EXPECT_TRUE(named);
    EXPECT_FALSE(ReadTablePaneForPrint(frame_, &layout));
}

// The left edge and width of a child in its parent's client coordinates.
static RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(GetParent(child), &corner);
    return RECT{corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
}

TEST_F(TableWindowsTest, ChartPane_BesideTheTable_SplitterAndSizeMoveTheBorder_LayoutKeepsIt) {
    standardView("", {}, 0, 0);  // chart kind 0: the Gantt chart
    account(2, "Two", 2, 2);
    account(1, "One", 1, 1);
    HWND frame = openView();
    ASSERT_NE(frame, 0u);
    HWND pane = paneOf(frame);
    HWND chart = FindWindowExA(frame, 0, "ChartWClass", nullptr);
    ASSERT_NE(pane, 0u);
    ASSERT_NE(chart, 0u);
    EXPECT_EQ(ViewFrameKind(frame), 'B');
    EXPECT_EQ(IsViewKindOpen('B'), 1);
    // The record keeps the table pane at byte 5 and the chart at byte 9.
    const auto* record = static_cast<const uint8_t*>(GlobalLock(static_cast<HGLOBAL>(GetWindowLongA(frame, 0))));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], 'B');
    EXPECT_EQ(static_cast<HWND>(bytes::load_u32(record, 5)), pane);
    EXPECT_EQ(static_cast<HWND>(bytes::load_u32(record, 9)), chart);
    GlobalUnlock(static_cast<HGLOBAL>(GetWindowLongA(frame, 0)));
    EXPECT_EQ(TablePaneChart(pane), chart);
    EXPECT_EQ(TimeChartStateOf(chart)->rows, (std::vector<int32_t>{1, 2})) << "the chart shows the query's rows";

    RECT client{};
    GetClientRect(frame, &client);
    const int half = client.right / 2;
    EXPECT_EQ(ChildRect(pane).left, 0);
    EXPECT_EQ(ChildRect(pane).right, half);
    EXPECT_EQ(ChildRect(chart).left, half);
    EXPECT_EQ(ChildRect(chart).right, client.right);

    // The splitter: pressed at the table's right edge, the frame takes the mouse; released at 120.
    RECT table{};
    GetClientRect(pane, &table);
    SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(table.right - 1, 60));
    EXPECT_EQ(TableDragState(), 'W');
    EXPECT_EQ(GetCapture(), frame);
    SendMessageA(frame, WM_MOUSEMOVE, MK_LBUTTON, At(150, 60));
    SendMessageA(frame, WM_LBUTTONUP, 0, At(120, 60));
    EXPECT_EQ(TableDragState(), ' ');
    EXPECT_NE(GetCapture(), frame);
    EXPECT_EQ(ChildRect(pane).right, 120);
    EXPECT_EQ(ChildRect(chart).left, 120);
    EXPECT_EQ(ChildRect(chart).right, client.right);
    // Pressing inside the table is no splitter.
    SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 60));
    SendMessageA(pane, WM_LBUTTONUP, 0, At(60, 60));
    EXPECT_EQ(TableDragState(), ' ');

    // A frame 100 pixels wider gives each pane half of them.
    RECT outer = ChildRect(frame);
    MoveWindow(frame, outer.left, outer.top, outer.right - outer.left + 100, outer.bottom - outer.top, TRUE);
    GetClientRect(frame, &client);
    EXPECT_EQ(ChildRect(pane).right, 170);
    EXPECT_EQ(ChildRect(chart).left, 170);
    EXPECT_EQ(ChildRect(chart).right, client.right);

    // A new layout rebuilds the table in the left half, beside the same chart.
    ASSERT_EQ(ViewFrameOperation(2, frame, 10), 0);
    pane = paneOf(frame);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(ViewFrameKind(frame), 'B');
    EXPECT_EQ(FindWindowExA(frame, 0, "ChartWClass", nullptr), chart);
    EXPECT_EQ(ChildRect(pane).right, client.right / 2);
    EXPECT_EQ(ChildRect(chart).left, client.right / 2);
    EXPECT_EQ(TablePaneChart(pane), chart);

    // A second frame activated, then the first again: its chart is the active chart.
    HWND second = openView();
    ASSERT_NE(second, 0u);
    SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(frame), 0);
    EXPECT_EQ(ActiveTimeChart(), chart);

    // A layout without its record leaves no table: the chart fills the frame ('C').
    ASSERT_EQ(ViewFrameOperation(2, frame, 77), 0);
    EXPECT_EQ(paneOf(frame), 0u);
    EXPECT_EQ(ViewFrameKind(frame), 'C');
    EXPECT_EQ(ChildRect(chart).left, 0);
    EXPECT_EQ(ChildRect(chart).right, client.right);

    // Keys reach both panes; Ctrl+F4 closes the frame once.
    SendMessageA(second, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(second, WM_KEYDOWN, VK_F4, 0);
    Pump();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(OpenViewCount(), 1);
}

TEST_F(TableWindowsTest, Maximise_FillsTheClientAreaAsAnOrdinaryFrame) {
    standardView();
    account(1, "One", 1, 1);
    HWND frame = openView();
    ASSERT_NE(frame, 0u);
    SendMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT area{};
    GetClientRect(client_, &area);
    const RECT r = ChildRect(frame);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, area.right);
    EXPECT_EQ(r.bottom, area.bottom);
    EXPECT_FALSE(IsZoomed(frame));
}

TEST_F(TableWindowsTest, SizingCursors_RowAndColumnAreTheTablesOwnDrawnCursors) {
    standardView();
    account(1, "One", 1, 1);
    account(2, "Two", 2, 2);
    HWND pane = paneOf(openView());
    ASSERT_NE(pane, 0u);
    const HCURSOR row = TableSizingCursor('R');
    const HCURSOR column = TableSizingCursor('C');
    ASSERT_NE(row, 0u);
    ASSERT_NE(column, 0u);
    EXPECT_NE(row, column);
    EXPECT_NE(row, LoadCursorA(0, IDC_SIZENS)) << "drawn, not the stock cursor";
    EXPECT_NE(column, LoadCursorA(0, IDC_SIZEWE));
    EXPECT_EQ(TableSizingCursor('R'), row) << "loaded once";
    HCURSOR drawn = LoadCursorA(GetModuleHandleA(nullptr), "COLUM");
    EXPECT_NE(drawn, 0u) << "registered under its name";
    DestroyCursor(drawn);

    const int32_t header = 50;
    SendMessageA(pane, view_message::TableHeader, header, 0);
    const int32_t height = TablePaneRowHeight(pane);
    SendMessageA(pane, WM_MOUSEMOVE, 0, At(3, header + height + 1));
    EXPECT_EQ(GetCursor(), row);
    const int32_t border = TablePaneDrawnColumnLeft(pane, 0) + TablePaneColumnWidth(pane, 0);
    SendMessageA(pane, WM_MOUSEMOVE, 0, At(border, 5));
    EXPECT_EQ(GetCursor(), column);
    SendMessageA(pane, WM_MOUSEMOVE, 0, At(border + 20, header + height / 2));
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
}

// A chart made while a table view is active takes that view's layout name (the table-35 record of
// the pane's layout number, from byte 8), not bytes from inside the view definition's name.
TEST_F(TableWindowsTest, ChartTitle_IsTheActiveTablesLayoutName_ElseChart) {
    EXPECT_EQ(ActiveTableChartTitle(), "Chart");  // no table view active
    standardView();
    account(1, "One", 1, 1);
    HWND frame = openView();
    ASSERT_EQ(ViewFrameKind(frame), 'T');
    ASSERT_EQ(ActiveViewFrame(), frame);
    EXPECT_EQ(ActiveTableChartTitle(), "Accounts Layout");
    layout("020", "010", "A layout name of exactly thirty-five", {"001"});
    ASSERT_EQ(ViewFrameOperation(2, frame, 20), 0);
    EXPECT_EQ(ActiveTableChartTitle(), "A layout name of exactly thirty-fiv");
}

// "&T" of a page text is the layout name of the active table window; a blank without one.
TEST_F(TableWindowsTest, PageFieldT_IsTheActiveTablesLayoutName) {
    char none[200] = "[&T]";
    ExpandPageFields(none, 1, 200);
    EXPECT_STREQ(none, "[ ]");
    standardView();
    account(1, "One", 1, 1);
    HWND frame = openView();
    ASSERT_EQ(ViewFrameKind(frame), 'T');
    const HWND frameClient = Frame().mdiClient;
    Frame().mdiClient = client_;  // the view is the active window of the printing
    char text[200] = "[&T]";
    ExpandPageFields(text, 1, 200);
    EXPECT_STREQ(text, "[Accounts Layout]");
    Frame().mdiClient = frameClient;
}

}  // namespace
