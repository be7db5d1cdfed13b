// The automated model validation of Reportane: the program's model checks over the current process,
// their findings on the report sheet, and the answers without a process or without findings.
#include "outside/reportane/report_sheet.h"
#include "outside/reportane/reportane.h"
#include "outside/reportane/tests/reportane_fixture.h"

#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

namespace de = records::diagram_element_array;

class ModelValidationTest : public ReportaneFixture {
protected:
    // Reads the sheet while it is shown and closes it.
    void readSheet() {
        presenter_->onDialog("REPORTANE", [&](HWND sheet) {
            title_ = ReportaneTitle();
            rows_.clear();
            for (int32_t i = 0; i < ReportaneRowCount(); ++i) rows_.push_back(ReportaneCell(i, 0));
            SendMessageA(sheet, WM_COMMAND, IDOK, 0);
        });
    }
    // The task shape of the element record with the key, with the element id, alone in the diagram
    // (after the 35 records of the drawing's header when `header`); its right edge at `right`.
    static void drawShape(int32_t key, int32_t elementId, bool header = false, int32_t right = 60) {
        int32_t count = 0;
        if (header) {
            const records::RecordBuffer blank(de::size);
            for (; count < 35; ++count) ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, blank.data()).status, 0);
        }
        records::RecordBuffer shape(de::size);
        shape.set(de::x1, 10);
        shape.set(de::y1, 10);
        shape.set(de::x2, right);
        shape.set(de::y2, 50);
        shape.set(de::element_kind, 1);
        shape.set(de::element_id, elementId);
        shape.set(de::object_ref, key);
        ProcessSlots().currentDiagram.lastConnector = count - 1;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, shape.data()).status, 0);
        ProcessSlots().currentDiagram.elementCount = count + 1;
    }
    std::string title_;
    std::vector<std::string> rows_;
};

TEST_F(ModelValidationTest, NoProcess_SaysSo) {
    EXPECT_EQ(CallValidateAP(0, host_), 1);
    EXPECT_THAT(boxTexts(), testing::ElementsAre("There is no open process to validate."));
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}

TEST_F(ModelValidationTest, ProcessWithoutFindings_AnswersZero) {
    ASSERT_NE(newProcess("Order Handling"), 0);
    EXPECT_EQ(CallValidateAP(0, host_), 0);
    EXPECT_THAT(boxTexts(), testing::ElementsAre("There are no errors in the process model of Order Handling."));
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}

// A task standing alone without a definition: the window's findings, each naming the task, on the
// sheet; their number is the answer.
TEST_F(ModelValidationTest, Findings_ShownOnTheSheetWithTheElementsName) {
    ASSERT_NE(newProcess("Order Handling"), 0);
    addProcessRecord(15, 1, element(1, "Approve Order", 1));
    drawShape(1, 7);
    readSheet();
    const int32_t count = CallValidateAP(0, host_);
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre("REPORTANE"));
    EXPECT_EQ(title_, "Automated Model Validation of the process Order Handling");
    ASSERT_FALSE(rows_.empty());
    EXPECT_EQ(count, static_cast<int32_t>(rows_.size()));
    EXPECT_THAT(rows_, testing::Contains("Error: Stand alone item. Approve Order"));
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
}

// A shape whose right edge lies left of its left edge: the drawing check's finding comes first.
TEST_F(ModelValidationTest, DrawingFindings_BeforeTheModelsFindings) {
    ASSERT_NE(newProcess("Order Handling"), 0);
    addProcessRecord(15, 1, element(1, "Approve Order", 1));
    drawShape(1, 7, true, 5);
    readSheet();
    const int32_t count = CallValidateAP(0, host_);
    ASSERT_GE(rows_.size(), 2u);
    EXPECT_EQ(count, static_cast<int32_t>(rows_.size()));
    EXPECT_EQ(rows_[0], "Error in Drawing");
    EXPECT_THAT(rows_, testing::Contains("Error: Stand alone item. Approve Order"));
}

}  // namespace
