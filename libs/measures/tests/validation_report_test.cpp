// The validation of a process's measures with its dialog and the deletion of duplicate locations,
// and the measures report handed to the report sheet.
#include "libs/measures/equation_store.h"
#include "measure_dialog_fixture.h"
#include "outside/reportane/report_sheet.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace validation_report_test {

constexpr int kEntries = 1035, kDuplicate = 1030, kDeleteDuplicate = 5566, kInvalid = 1029;

class MeasureValidation : public MeasureDialogFixture {
protected:
    std::vector<std::string> Listed(HWND d) {
        std::vector<std::string> out;
        for (LRESULT i = 0, n = SendDlgItemMessageA(d, kEntries, LB_GETCOUNT, 0, 0); i < n; ++i) {
            char text[80] = {};
            SendDlgItemMessageA(d, kEntries, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    std::vector<int32_t> Headers() {
        std::vector<int32_t> out;
        for (const auto& r : Records(105))
            if (r[40] == 255) out.push_back(bytes::load_i32(r.data(), 0));
        return out;
    }
};

TEST_F(MeasureValidation, AnEmptyProcessIsOk) {
    _BM_validation(0, host_, frame_);
    ASSERT_EQ(presenter().boxes().size(), 1u);
    EXPECT_EQ(presenter().boxes()[0].text, "Business Measures are Ok");
    EXPECT_EQ(presenter().boxes()[0].caption, "Norvik Velmora Kestrelle");
    EXPECT_TRUE(presenter().dialogsShown().empty());
}

TEST_F(MeasureValidation, TheSecondOfTwoLocationsNamedAlikeIsADuplicateThatDeleteRemoves) {
    struct Case {
        uint8_t secondReadOnly;
        std::vector<int32_t> left;
    };
    const Case cases[] = {{0, {1}}, {1, {2}}};
    for (const Case& c : cases) {
        for (const auto& all : Records(105)) WriteRepoRecordLocked(3, 105, all.data());
        AddLocation(1, "Gate", {0});
        AddLocation(2, "gATE  ", {1}, c.secondReadOnly);
        presenter().clear();
        presenter().onDialog("VALIDATION", [&](HWND d) {
            EXPECT_TRUE(IsDlgButtonChecked(d, kDuplicate));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kDeleteDuplicate)));
            EXPECT_EQ(Listed(d), std::vector<std::string>{"gATE"});
            SendDlgItemMessageA(d, kEntries, LB_SETCURSEL, 0, 0);
            presenter().answer(IDOK);
            Click(d, kDeleteDuplicate);
            EXPECT_TRUE(Listed(d).empty());
            Click(d, IDCANCEL);
        });
        _BM_validation(0, host_, frame_);
        ASSERT_EQ(presenter().boxes().size(), 1u);  // the question before the deletion
        EXPECT_EQ(presenter().boxes()[0].text, Catalogue(173));
        EXPECT_EQ(Headers(), c.left);
    }
}

TEST_F(MeasureValidation, ADuplicateAMeasureNamesIsNotDeleted) {
    AddLocation(1, "Gate", {0});
    AddLocation(2, "GATE", {1});
    AddCommand(10, 5, 2, -1);
    presenter().onDialog("VALIDATION", [&](HWND d) {
        SendDlgItemMessageA(d, kEntries, LB_SETCURSEL, 0, 0);
        Click(d, kDeleteDuplicate);
        Click(d, IDCANCEL);
    });
    _BM_validation(0, host_, frame_);
    ASSERT_EQ(presenter().boxes().size(), 1u);
    EXPECT_EQ(presenter().boxes()[0].text, Catalogue(1070));
    EXPECT_EQ(Headers(), (std::vector<int32_t>{1, 2}));
}

TEST_F(MeasureValidation, AnOperandBackedEquationThatNoLongerParsesIsHidden) {
    TableRecord metric(128, 0);
    bytes::store_i32(metric.data(), 0, 1);
    bytes::store_padded(metric.data(), 17, 36, "Speed");
    metric[54] = 4;
    metric[55] = 1;
    ASSERT_EQ(Add(100, metric), 0);
    uint8_t record[172] = {};
    bytes::store_padded(record, 4, 36, "Speed");
    bytes::store_i32(record, 40, -1);
    record[84] = 2;
    ASSERT_GT(measures::StoreEquationFromText(measures::kStoreAdd, record, "Speed"), 0);
    ASSERT_EQ(WriteRepoRecordLocked(3, 100, metric.data()), 0);
    std::vector<std::string> shown;
    presenter().onDialog("VALIDATION", [&](HWND d) {
        EXPECT_TRUE(IsDlgButtonChecked(d, kInvalid));
        shown = Listed(d);
        Click(d, IDCANCEL);
    });
    _BM_validation(0, host_, frame_);
    EXPECT_EQ(shown, std::vector<std::string>{"Speed-->HIDDEN"});
}

TEST_F(MeasureValidation, MeasuresWhoseExpressionChangedTypeOrWasDeleted) {
    uint8_t record[172] = {};
    bytes::store_padded(record, 4, 36, "Cost");
    bytes::store_i32(record, 40, -1);
    const int32_t cost = measures::StoreEquationFromText(measures::kStoreAdd, record, "PROC_COST");
    ASSERT_GT(cost, 0);
    AddMeasure(1, "Wrong", 1);   // INT, measured by a COST expression
    AddCommand(10, 1, -1, cost);
    AddMeasure(2, "Gone", 8);    // its expression no longer exists, and it notifies
    AddCommand(11, 2, -1, 99);
    auto commands = Records(106);
    commands[1][69] = 1;
    ASSERT_EQ(WriteRepoRecordLocked(2, 106, commands[1].data()), 0);
    std::vector<std::string> mismatch, deleted, notifying;
    presenter().onDialog("VALIDATION", [&](HWND d) {
        EXPECT_TRUE(IsDlgButtonChecked(d, 1025));
        mismatch = Listed(d);
        Check(d, 1025, false);
        Check(d, 1050);
        deleted = Listed(d);
        Check(d, 1031);
        notifying = Listed(d);  // of several checked, "Expression or metric deleted " is listed last
        Check(d, 1050, false);
        notifying = Listed(d);
        Click(d, IDCANCEL);
    });
    _BM_validation(0, host_, frame_);
    EXPECT_EQ(mismatch, std::vector<std::string>{"Wrong"});
    EXPECT_EQ(deleted, std::vector<std::string>{"Gone"});
    EXPECT_EQ(notifying, std::vector<std::string>{""});
}

class MeasureReport : public MeasureDialogFixture {};

TEST_F(MeasureReport, LocationDetailsBecomeLinesOfTheLocationCell) {
    TableRecord header(100, 0);
    bytes::store_i32(header.data(), 0, 1);
    bytes::store_padded(header.data(), 4, 36, "Gate");
    header[40] = 255;
    bytes::store_i32(header.data(), 47, 1);
    ASSERT_EQ(Add(105, header), 0);
    const struct {
        int32_t key;
        uint8_t type, state;
        int32_t element;
    } details[] = {{2, 0, 0, -1}, {3, 2, 1, -1}, {4, 3, 3, 2}};
    for (const auto& d : details) {
        TableRecord r = header;
        bytes::store_i32(r.data(), 0, d.key);
        r[40] = d.type;
        r[41] = d.state;
        r[42] = 1;
        bytes::store_i32(r.data(), 43, d.element);
        ASSERT_EQ(Add(105, r), 0);
    }
    AddMeasure(5, "Lead", 7);
    AddCommand(10, 5, 1, -1);
    std::string cell, locationName, title;
    int32_t rows = 0;
    presenter().onDialog("REPORTANE", [&](HWND d) {
        rows = ReportaneRowCount();
        cell = ReportaneCell(0, 6);
        locationName = ReportaneCell(0, 5);
        title = ReportaneTitle();
        EndDialog(d, IDOK);
    });
    const int32_t destroyed = ReportaneCalls("DestroyReportane");
    _BMReport(0, host_, 0, frame_);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(locationName, "Gate");
    EXPECT_EQ(cell, "Process Start\r\nAll Activities--->After Starting\r\nShip Goods--->After Finishing\r\n");
    EXPECT_EQ(title, "Business Measures Report Of Process : Order Handling");
    EXPECT_EQ(ReportaneCalls("DestroyReportane"), destroyed + 1);
}

TEST_F(MeasureReport, NoMeasuresShowTheNoteAndNeverTheSheet) {
    const int32_t shown = ReportaneCalls("ShowReportane");
    const int32_t destroyed = ReportaneCalls("DestroyReportane");
    _BMReport(0, host_, 0, frame_);
    ASSERT_EQ(presenter().boxes().size(), 1u);
    EXPECT_EQ(presenter().boxes()[0].text, "There are no Business Measures for this process");
    EXPECT_EQ(presenter().boxes()[0].caption, "Business Measures Report");
    EXPECT_EQ(presenter().boxes()[0].owner, frame_);
    EXPECT_EQ(ReportaneCalls("ShowReportane"), shown);
    EXPECT_EQ(ReportaneCalls("DestroyReportane"), destroyed + 1);
}

}  // namespace validation_report_test
