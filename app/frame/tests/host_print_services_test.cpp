// Printing for a library through the host services: 1827 prints and 9057 previews the library's
// pages, the host filling in the page size and counts of its 30-byte block and the print engine
// calling the library's painter for each page; without a printer the block stays as it was.
#include "app/frame/tests/host_services_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

void LibraryPagePainter(void* context, HDC, int32_t page, int32_t acrossFirst) {
    static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->emplace_back(page, acrossFirst);
}

class HostPrintTest : public HostServicesTest {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        HostServicesTest::SetUp();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        painter_.paint = LibraryPagePainter;
        painter_.context = &pages_;
        token_ = MakeAddressToken(&painter_);
    }
    void TearDown() override {
        ReleaseAddressToken(token_);
        HostServicesTest::TearDown();
    }
    std::vector<uint8_t> request(int32_t width, int32_t height) const {
        std::vector<uint8_t> r = block(30u);
        bytes::store_i32(r.data(), 2, width);
        bytes::store_i32(r.data(), 6, height);
        bytes::store_u32(r.data(), 26, token_);
        return r;
    }
    static int32_t at(const std::vector<uint8_t>& r, size_t offset) { return bytes::load_i32(r.data(), offset); }
    std::vector<std::string> outputFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(output_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder output_;
    std::vector<std::pair<int32_t, int32_t>> pages_;
    PrintContentsPainter painter_;
    DWORD token_ = 0;
};

// One page of the PDF printer's landscape A4 holds 1122 x 793 screen pixels of contents.
TEST_F(HostPrintTest, Print1827_FillsTheBlockAndPaintsEveryPage) {
    PrintDialogAnswer pdf;  // the print manager asks for the printer
    pdf.choice.printer = "PDF";
    pdf.choice.orientation = 2;
    presenter_->answerPrint(pdf);
    std::vector<uint8_t> r = request(2000, 1000);
    EXPECT_EQ(send(1827, r, 1), 0);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(at(r, 10), 1122);
    EXPECT_EQ(at(r, 14), 793);
    EXPECT_EQ(at(r, 18), 2);  // down
    EXPECT_EQ(at(r, 22), 2);  // across
    EXPECT_EQ(pages_, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(outputFiles(), std::vector<std::string>{"Procyra.pdf"});
    EXPECT_EQ(PrintPreviewWindow(), 0u);
}

TEST_F(HostPrintTest, Preview9057_OpensThePreviewOfThePages) {
    std::vector<uint8_t> r = request(500, 2000);
    EXPECT_EQ(send(9057, r, 0), 0);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(at(r, 18), 3);
    EXPECT_EQ(at(r, 22), 1);
    EXPECT_EQ(pages_.size(), 3u);
    EXPECT_TRUE(outputFiles().empty());
    HWND preview = PrintPreviewWindow();
    ASSERT_NE(preview, 0u);
    char title[80] = "";
    GetWindowTextA(preview, title, sizeof title);
    EXPECT_STREQ(title, "Print Preview - Page 1 of 3");
}

// The print engine tells it in the program's own error box (string 11893 as its caption).
TEST_F(HostPrintTest, NoPrinter_LeavesTheBlockAndPrintsNothing) {
    WriteProfileStringA("windows", "device", "Office,winspool");
    std::vector<uint8_t> r = request(2000, 1000);
    EXPECT_EQ(send(1827, r, 1), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error ");
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(at(r, 10), 0);
    EXPECT_EQ(at(r, 18), 0);
    EXPECT_TRUE(pages_.empty());
    EXPECT_TRUE(outputFiles().empty());
}

}  // namespace
