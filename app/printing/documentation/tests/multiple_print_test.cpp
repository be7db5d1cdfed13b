// Multiple print over the small organisation: the list of processes, cancel, OK with nothing
// chosen, a batch of a closed and an open process, and a process that cannot be shown.
#include "app/printing/documentation/multiple_print.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/printing/diagram_print.h"
#include "app/testing/organisation_fixture.h"
#include "app/wfvalidation/validation_progress.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the fakes saw: the process current at each printed page, the processes shown and closed,
// whether the progress dialog was open while printing.
struct BatchRecord {
    std::vector<int32_t> printed;
    std::vector<int32_t> shown;
    std::vector<int32_t> closed;
    bool progressOpen = false;
    bool showFails = false;
};
BatchRecord g_batch;

void BatchExtent(int32_t* x, int32_t* y) { *x = *y = 10; }
void BatchPaint(HDC, int32_t) {
    g_batch.printed.push_back(CurrentProcessId());
    g_batch.progressOpen = ValidationProgressDialog() != 0;
}
bool BatchShow(int32_t id, const char*) {
    g_batch.shown.push_back(id);
    if (g_batch.showFails) CloseProcess(id);
    return !g_batch.showFails;
}
void BatchClose() {
    g_batch.closed.push_back(CurrentProcessId());
    CloseProcess(CurrentProcessId());
}

class MultiplePrintTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        org_ = createSmallOrganisation();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        g_batch = BatchRecord{};
        SetDiagramPrintServices({BatchExtent, BatchPaint});
        SetBatchProcessWindows({BatchShow, BatchClose});
    }
    // Drives "Print Batch": records the listed names, selects the rows and presses the button.
    void answerBatch(std::vector<int> rows, int button) {
        presenter_->onDialog("#144", [this, rows, button](HWND d) {
            HWND list = GetDlgItem(d, print_batch::kProcessList);
            listed_.clear();
            const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char name[240] = {};
                SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
                listed_.push_back(name);
                keys_.push_back(static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
            }
            for (int row : rows) SendMessageA(list, LB_SETSEL, TRUE, row);
            SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(button), 0);
        });
    }
    SmallOrganisation org_;
    TempFolder output_;
    std::vector<std::string> listed_;
    std::vector<int32_t> keys_;
};

TEST_F(MultiplePrintTest, Cancel_PrintsNothingAndLeavesNoList) {
    answerBatch({0, 1}, IDCANCEL);
    EXPECT_EQ(PrintMultipleProcesses(), 0);
    EXPECT_EQ(listed_, (std::vector<std::string>{org_.processes[0].name, org_.processes[1].name}));
    EXPECT_EQ(keys_, (std::vector<int32_t>{org_.processes[0].id, org_.processes[1].id}));
    EXPECT_TRUE(PrintBatchList().empty());
    EXPECT_TRUE(g_batch.printed.empty());
    EXPECT_TRUE(g_batch.shown.empty());
}

TEST_F(MultiplePrintTest, OkWithNothingChosen_AnswersMinusOneWithoutProgressDialog) {
    answerBatch({}, IDOK);
    EXPECT_EQ(PrintMultipleProcesses(), -1);
    EXPECT_TRUE(g_batch.printed.empty());
    EXPECT_TRUE(g_batch.shown.empty());
    EXPECT_EQ(ValidationProgressDialog(), 0u);
}

// The second process is open and current already; the first is opened, printed and closed again.
TEST_F(MultiplePrintTest, Batch_OpensPrintsAndClosesWhatItOpened_AnOpenProcessStaysOpen) {
    const int32_t first = org_.processes[0].id, second = org_.processes[1].id;
    ASSERT_EQ(OpenProcess(second, nullptr, true, false), 0);
    ASSERT_EQ(CurrentProcessId(), second);
    answerBatch({0, 1}, IDOK);
    EXPECT_EQ(PrintMultipleProcesses(), 0);
    EXPECT_EQ(g_batch.printed, (std::vector<int32_t>{first, second}));
    EXPECT_TRUE(g_batch.progressOpen);
    EXPECT_EQ(g_batch.shown, std::vector<int32_t>{first});
    EXPECT_EQ(g_batch.closed, std::vector<int32_t>{first});
    EXPECT_EQ(CurrentProcessId(), second);
    uint8_t record[1024];
    EXPECT_EQ(ReadOpenProcessRecord(second, record), 0);  // still open
    EXPECT_NE(ReadOpenProcessRecord(first, record), 0);   // closed again
    EXPECT_TRUE(PrintBatchList().empty());
    EXPECT_EQ(ValidationProgressDialog(), 0u);
    EXPECT_TRUE(std::filesystem::exists(output_.file("Block Diagram.pdf")));
    EXPECT_TRUE(presenter_->printRequests().empty());  // straight to the printer, no print dialog
}

TEST_F(MultiplePrintTest, ProcessWithoutWindow_IsSkippedAndTheNextOneStillPrints) {
    g_batch.showFails = true;
    answerBatch({0, 1}, IDOK);
    EXPECT_EQ(PrintMultipleProcesses(), 0);
    EXPECT_EQ(g_batch.shown.size(), 2u);
    EXPECT_TRUE(g_batch.printed.empty());
    EXPECT_EQ(CurrentProcessId(), 0);
}

}  // namespace
