// The list-print job on the PDF printer: what reaches the pages (rows, headings, page numbers,
// empty ruled rows), flat mode, the fonts by the system locale and the column layout.
#include "shared/listprint/list_print_job.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/treelist/tree_list.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string RunText(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) text += line;
    pclose(pipe);
    return text;
}

class ListPrintTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        list_.InsertColumn(0, "Found Objects", 300);
        list_.InsertColumn(1, "Description", 100);
    }
    void addFlat(int count) {
        for (int i = 1; i <= count; ++i) {
            HTLITEM item = list_.InsertItem(TLI_ROOT, TLI_LAST, "Item " + std::to_string(i));
            list_.SetText(item, 1, "Kind " + std::to_string(i));
        }
    }
    void answerPdf() {
        PrintDialogAnswer toPdf;
        toPdf.choice.printer = "PDF";
        presenter_->answerPrint(toPdf);
    }
    std::string pdf() const { return output_.file("Tree Contents.pdf"); }
    int pdfPages() const {
        const std::string info = RunText("pdfinfo '" + pdf() + "' 2>/dev/null");
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
    }
    std::string pageText(int page) const {
        return RunText("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf() + "' - 2>/dev/null");
    }
    // Prepares the job without the print dialog and lays it out for the PDF printer; the calls of
    // page `page` drawn on that printer.
    std::vector<DrawCall> drawPage(CListPrintJob& job, int page, int* rowsPerPage = nullptr) {
        HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
        EXPECT_NE(dc, 0u);
        ListPrintInfo info;
        EXPECT_TRUE(job.OnPreparePrinting(info, true));
        info.drawRect = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        job.OnBeginPrinting(dc, info);
        if (rowsPerPage) *rowsPerPage = job.RowsPerPage();
        DOCINFOA doc;
        doc.lpszDocName = "probe";
        StartDocA(dc, &doc);
        StartPage(dc);
        StartDrawingLog(dc);
        info.currentPage = page;
        job.OnPrint(dc, info);
        std::vector<DrawCall> calls = StopDrawingLog(dc);
        AbortDoc(dc);
        DeleteDC(dc);
        return calls;
    }
    static const DrawCall* textCall(const std::vector<DrawCall>& calls, const std::string& text) {
        for (const DrawCall& call : calls)
            if (call.name == "DrawText" && call.text == text) return &call;
        return nullptr;
    }

    TempFolder output_;
    TreeListCtrl list_;
};

TEST_F(ListPrintTest, NoItems_NoDialogAndNoOutput) {
    answerPdf();
    CListPrintJob job;
    job.SetList(&list_);
    job.SetPageFormat("Page %d of %d");
    job.Print();
    EXPECT_TRUE(presenter_->printRequests().empty());
    EXPECT_FALSE(std::filesystem::exists(pdf()));
}

TEST_F(ListPrintTest, ExactlyOnePageOfRows_PrintsASecondPageOfEmptyRuledRows) {
    int rowsPerPage = 0;
    {
        addFlat(1);
        CListPrintJob probe;
        probe.SetList(&list_);
        probe.SetHeaderText("Header");
        probe.SetFooterText("Footer");
        probe.SetPageFormat("Page %d of %d");
        drawPage(probe, 1, &rowsPerPage);
        ASSERT_GT(rowsPerPage, 1);
        list_.DeleteItem(TLI_ROOT);
    }
    addFlat(rowsPerPage);
    answerPdf();
    CListPrintJob job;
    job.SetList(&list_);
    job.SetHeaderText("Header");
    job.SetFooterText("Footer");
    job.SetPageFormat("Page %d of %d");
    job.Print();
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(pdf()));
    EXPECT_EQ(pdfPages(), 2);
    const std::string first = pageText(1);
    const std::string second = pageText(2);
    EXPECT_NE(first.find("Page 1 of 2"), std::string::npos) << first;
    EXPECT_NE(first.find("Item " + std::to_string(rowsPerPage)), std::string::npos);
    EXPECT_NE(second.find("Page 2 of 2"), std::string::npos) << second;
    EXPECT_NE(second.find("Found Objects"), std::string::npos) << "headings on every page";
    EXPECT_NE(second.find("Footer"), std::string::npos);
    EXPECT_EQ(second.find("Item"), std::string::npos) << "only empty rows on the last page";
}

TEST_F(ListPrintTest, FlatWithLimit_TenRowsWithoutBlanksOrTreeLines) {
    addFlat(25);
    CListPrintJob job;
    job.SetList(&list_);
    job.SetFlat(true, 10);
    const std::vector<DrawCall> calls = drawPage(job, 1);
    EXPECT_EQ(job.Rows().size(), 10u);
    EXPECT_NE(textCall(calls, "Item 1"), nullptr);
    EXPECT_NE(textCall(calls, "Item 10"), nullptr);
    EXPECT_EQ(textCall(calls, "Item 11"), nullptr);
    for (const DrawCall& call : calls) {
        EXPECT_NE(call.penWidth, 5) << call.name << " drew with the tree pen";
        if (call.name == "DrawText") {
            EXPECT_NE(call.text.rfind(' ', 0), 0u) << "'" << call.text << "'";
        }
    }
}

TEST_F(ListPrintTest, Tree_IndentsByLevelAndDrawsLinesAndBoxes) {
    HTLITEM top = list_.InsertItem(TLI_ROOT, TLI_LAST, "Top");
    HTLITEM child = list_.InsertItem(top, TLI_LAST, "Child");
    list_.InsertItem(child, TLI_LAST, "Grandchild");
    list_.InsertItem(TLI_ROOT, TLI_LAST, "Second");
    CListPrintJob job;
    job.SetList(&list_);
    const std::vector<DrawCall> calls = drawPage(job, 1);
    std::vector<std::string> levels;
    for (const ListPrintRow& row : job.Rows()) levels.push_back(std::to_string(row.level) + row.text);
    EXPECT_EQ(levels, (std::vector<std::string>{"0Top", "1Child", "2Grandchild", "0Second"}));
    EXPECT_NE(textCall(calls, std::string(8, ' ') + "Top"), nullptr);
    EXPECT_NE(textCall(calls, std::string(8 + 12, ' ') + "Grandchild"), nullptr);
    int treeLines = 0;
    for (const DrawCall& call : calls) treeLines += call.penWidth == 5 ? 1 : 0;
    EXPECT_GT(treeLines, 8) << "stubs, vertical lines and boxes";
}

TEST_F(ListPrintTest, Locale1033_ArialHeaderAndRowsTimesFooter) {
    addFlat(2);
    CListPrintJob job;
    job.SetList(&list_);
    job.SetHeaderText("Head");
    job.SetFooterText("Foot");
    job.SetPageFormat("Page %d of %d");
    const std::vector<DrawCall> calls = drawPage(job, 1);
    // 600 dots per inch: a point is 600/72 device units.
    struct Case {
        std::string text;
        const char* face;
        int height;
        int weight;
    };
    for (const Case& c : {Case{"Head", "Arial", -100, 400}, Case{"Page 1 of 1", "Arial", -100, 400},
                          Case{"        Item 1", "Arial", -83, 400}, Case{"Found Objects", "Arial", -83, 700},
                          Case{"Foot", "Times New Roman", -50, 400}}) {
        const DrawCall* call = textCall(calls, c.text);
        ASSERT_NE(call, nullptr) << c.text;
        EXPECT_EQ(call->fontFace, c.face) << c.text;
        EXPECT_EQ(call->fontHeight, c.height) << c.text;
        EXPECT_EQ(call->fontWeight, c.weight) << c.text;
    }
}

TEST_F(ListPrintTest, OtherLocale_EveryFontTakesTheSystemFontsFace) {
    WriteProfileStringA("intl", "LCID", "0407");
    LOGFONTA system{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    CListPrintJob job;
    EXPECT_EQ(job.HeaderFace(), system.lfFaceName);
    EXPECT_EQ(job.FooterFace(), system.lfFaceName);
    EXPECT_EQ(job.ContentFace(), system.lfFaceName);
}

TEST_F(ListPrintTest, ColumnsOfNoWidth_ShareTheTableEqually) {
    TreeListCtrl bare;
    bare.InsertColumn(0, "A", 0);
    bare.InsertColumn(1, "B", 0);
    bare.InsertItem(TLI_ROOT, TLI_LAST, "row");
    CListPrintJob job;
    job.SetList(&bare);
    const std::vector<DrawCall> calls = drawPage(job, 1);
    const DrawCall* a = textCall(calls, "A");
    const DrawCall* b = textCall(calls, "B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->args.size(), 4u);
    EXPECT_GT(a->args[2] - a->args[0], 100);
    EXPECT_NEAR(a->args[2] - a->args[0], b->args[2] - b->args[0], 1);
}

TEST_F(ListPrintTest, ColumnsKeepTheirRelativeWidthsAcrossTheMargins) {
    addFlat(1);
    CListPrintJob job;
    job.SetList(&list_);
    const std::vector<DrawCall> calls = drawPage(job, 1);
    const DrawCall* first = textCall(calls, "Found Objects");
    const DrawCall* second = textCall(calls, "Description");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int margin = 10 * 100 * 600 / 2540;  // 10 mm at 600 dots per inch
    EXPECT_EQ(first->args[0], margin);
    EXPECT_EQ(first->args[2], second->args[0]);
    EXPECT_NEAR(first->args[2] - first->args[0], 3 * (second->args[2] - second->args[0]), 2);
}

}  // namespace
