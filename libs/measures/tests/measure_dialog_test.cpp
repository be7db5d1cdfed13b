// The "Business Measures" dialog driven through its controls: the name rule, what a save stores
// (master and derived commands, operand-backed equations, typed conditions and locations, the
// metric of "Use As Metric"), and a measure moved to no location.
#include "libs/measures/equation_store.h"
#include "measure_dialog_fixture.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

namespace measure_dialog_test {

// These are control ids. That 105 and 106 are also table numbers passed to Records is a
// coincidence.
constexpr int kName = 450, kByExpression = 1027, kExpressions = 105, kOperands = 108, kCondition = 103, kLocation = 106,
              kUseAsMetric = 1028, kList = 401, kAddUpdate = 402;

class MeasureDialog : public MeasureDialogFixture {
protected:
    // Each call opens the dialog anew, so a second Run in the same test sees what the first one
    // stored. Cancel is skipped if the drive has already closed the window.
    void Run(const std::function<void(HWND)>& drive) {
        presenter().onDialog("BUSMEASURE", [&](HWND d) {
            drive(d);
            if (IsWindow(d)) Click(d, IDCANCEL);
        });
        _Variable(0, host_, frame_);
    }
    // A new measure with a name and an operand, saved with Add.
    void AddWithOperand(HWND d, const std::string& name, const std::string& operand) {
        SetDlgItemTextA(d, kName, name.c_str());
        SelectComboText(d, kOperands, operand);
        Click(d, kAddUpdate);
    }
    // Names are padded with spaces in their 36-byte field; stripping them allows comparison with
    // plain text.
    static std::string Name(const TableRecord& r, size_t at) {
        std::string s = bytes::load_text(r.data(), at, 36);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

TEST_F(MeasureDialog, ReservedWordsAreRefusedOnlyInCapitals) {
    Run([&](HWND d) {
        AddWithOperand(d, "OR", "PROC_COST");
        ASSERT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(presenter().boxes()[0].text, Catalogue(1115));
        // The refused save leaves the dialog open, so the second name simply overwrites the first.
        // The box count staying at 1 shows that lower case raised no message.
        AddWithOperand(d, "or", "PROC_COST");
        EXPECT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, LB_GETCOUNT, 0, 0), 1);
    });
    ASSERT_EQ(Records(104).size(), 1u);
    EXPECT_EQ(Name(Records(104)[0], 4), "or");
}

// Of the words of the expression language only AND and OR are closed to measure names; the others
// are refused only where the name becomes a metric's, which expressions read.
TEST_F(MeasureDialog, OtherLanguageWordsAreRefusedOnlyAsMetricNames) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "MOD");
        SelectComboText(d, kOperands, "PROC_COST");
        Check(d, kUseAsMetric);
        Click(d, kAddUpdate);
        ASSERT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(presenter().boxes()[0].text, Catalogue(1078));
        // The name stays MOD and only the metric box changes, so the box alone decides whether the
        // word is refused.
        Check(d, kUseAsMetric, false);
        Click(d, kAddUpdate);
        EXPECT_EQ(presenter().boxes().size(), 1u);
    });
    ASSERT_EQ(Records(104).size(), 1u);
    EXPECT_EQ(Name(Records(104)[0], 4), "MOD");
    EXPECT_TRUE(Records(100).empty());
}

TEST_F(MeasureDialog, ANameAndAnOperandGiveAMasterCommandAndAHiddenEquation) {
    Run([&](HWND d) {
        AddWithOperand(d, "Cost", "PROC_COST");
        AddWithOperand(d, "Cost2", "PROC_COST");
    });
    EXPECT_TRUE(presenter().boxes().empty());
    const auto measures = Records(104);
    ASSERT_EQ(measures.size(), 2u);
    EXPECT_EQ(measures[0][40], 8);  // COST
    const auto equations = Records(102);
    ASSERT_EQ(equations.size(), 1u);  // the second measure reuses the operand's equation
    EXPECT_EQ(Name(equations[0], 4), "PROC_COST");
    EXPECT_EQ(equations[0][84], 2);
    const int32_t equation = bytes::load_i32(equations[0].data(), 0);
    const auto commands = Records(106);
    ASSERT_EQ(commands.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const int32_t key = bytes::load_i32(commands[i].data(), 0);
        // The command's name is built from its own key and read back without padding, so command 1
        // would be called "COMMAND 1".
        EXPECT_EQ(bytes::load_text(commands[i].data(), 8, 36), "COMMAND " + std::to_string(key));
        EXPECT_EQ(bytes::load_i32(commands[i].data(), 53), bytes::load_i32(measures[i].data(), 0));
        EXPECT_EQ(bytes::load_i32(commands[i].data(), 57), equation);
        EXPECT_EQ(bytes::load_i32(commands[i].data(), 65), 0);
        // Offset 45 holds the key of the condition; -1 stands for none, as no condition was
        // entered here.
        EXPECT_EQ(bytes::load_i32(commands[i].data(), 45), -1);
    }
}

TEST_F(MeasureDialog, ATypedConditionAndLocationAreCreatedOnSave) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Late");
        SelectComboText(d, kOperands, "PROC_CYCLE_TIME");
        SetDlgItemTextA(d, kCondition, "Always");
        SetDlgItemTextA(d, kLocation, "Gate");
        Click(d, kAddUpdate);
    });
    EXPECT_TRUE(presenter().boxes().empty()) << Texts()[0];
    // Table 102 also receives the equation behind the chosen operand, so the condition is looked
    // up by name and not by position.
    int32_t condition = 0;
    for (const auto& e : Records(102))
        if (Name(e, 4) == "Always") {
            condition = bytes::load_i32(e.data(), 0);
            // A typed condition has 0 here, whereas an equation made from an operand has 2, as the
            // test above shows.
            EXPECT_EQ(e[84], 0);
            EXPECT_EQ(bytes::load_i32(e.data(), 40), 3);
        }
    ASSERT_GT(condition, 0);
    char text[500] = {};
    ASSERT_EQ(measures::BuildEquationText(condition, text), 1);
    // A condition created from nothing but a name gets an expression that is true in every case.
    EXPECT_EQ(std::string(text), " 1 = 1 ");
    const auto locations = Records(105);
    // The typed location is stored as a header with no details. Derived commands go with details,
    // so only the master command is expected below.
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(Name(locations[0], 4), "Gate");
    const auto commands = Records(106);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(bytes::load_i32(commands[0].data(), 45), condition);
    EXPECT_EQ(bytes::load_i32(commands[0].data(), 4), bytes::load_i32(locations[0].data(), 0));
}

TEST_F(MeasureDialog, UseAsMetricAppendsAnUnderscoreWhenAnotherMeasuresMetricHasTheName) {
    AddMeasure(7, "Other", 8);
    TableRecord metric(128, 0);
    bytes::store_i32(metric.data(), 0, 1);
    bytes::store_padded(metric.data(), 17, 36, "Spend");
    metric[54] = 6;
    metric[55] = 8;
    // Offset 57 holds the key of the measure that owns the metric. Owner 7 makes the name "Spend"
    // taken by another measure, so the new metric has to become "Spend_".
    bytes::store_i32(metric.data(), 57, 7);
    ASSERT_EQ(Add(100, metric), 0);
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Spend");
        SelectComboText(d, kOperands, "PROC_COST");
        Check(d, kUseAsMetric);
        Click(d, kAddUpdate);
    });
    EXPECT_TRUE(presenter().boxes().empty()) << Texts()[0];
    const auto metrics = Records(100);
    ASSERT_EQ(metrics.size(), 2u);
    EXPECT_EQ(Name(metrics[1], 17), "Spend_");
    EXPECT_EQ(metrics[1][54], 6);
    EXPECT_EQ(metrics[1][55], 8);
    // The new measure comes after measure 7 in key order, so index 1 is the one just saved, and
    // its metric must point to it.
    EXPECT_EQ(bytes::load_i32(metrics[1].data(), 57), bytes::load_i32(Records(104)[1].data(), 0));
}

TEST_F(MeasureDialog, MovingAMeasureToNoLocationDropsTheLocationAndItsDerivedCommands) {
    AddLocation(1, "Gate", {0, 1});
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Lead");
        SelectComboText(d, kOperands, "PROC_WORK_DUR");
        SelectComboText(d, kLocation, "Gate");
        Click(d, kAddUpdate);
    });
    ASSERT_EQ(Records(106).size(), 3u);  // the master and one derived command per detail
    Run([&](HWND d) {
        SelectListText(d, kList, "Lead");
        EXPECT_EQ(Text(d, kLocation), "Gate");
        // No CBN_SELCHANGE is sent here, so the dialog has to pick up the blank selection by
        // itself when Add is clicked.
        SendDlgItemMessageA(d, kLocation, CB_SETCURSEL, 0, 0);  // the blank entry
        Click(d, kAddUpdate);
    });
    EXPECT_TRUE(presenter().boxes().empty()) << Texts()[0];
    const auto commands = Records(106);
    ASSERT_EQ(commands.size(), 1u);
    // Of the three commands only the master is left, with -1 at offset 4 for no location.
    EXPECT_EQ(bytes::load_i32(commands[0].data(), 4), -1);
}

TEST_F(MeasureDialog, ValidationMessagesOfTheForm) {
    struct Case {
        const char* name;
        const char* operand;
        bool notification;
        int32_t message;
    };
    // Each case breaks one rule: empty name, leading digit, blank inside the name, no operand
    // chosen, and the box with id 1024 checked with nothing else filled in for it.
    const Case cases[] = {{"", "PROC_COST", false, 2},         {"9lives", "PROC_COST", false, 1113},
                          {"two words", "PROC_COST", false, 1114}, {"NoOperand", nullptr, false, 20},
                          {"Notify", "PROC_COST", true, 1072}};
    for (const Case& c : cases) {
        // Clearing the boxes before each case keeps the expected count at one, whatever earlier
        // cases showed.
        presenter().clear();
        Run([&](HWND d) {
            SetDlgItemTextA(d, kName, c.name);
            if (c.operand) SelectComboText(d, kOperands, c.operand);
            if (c.notification) Check(d, 1024);
            Click(d, kAddUpdate);
        });
        ASSERT_EQ(presenter().boxes().size(), 1u) << c.name;
        EXPECT_EQ(presenter().boxes()[0].text, Catalogue(c.message)) << c.name;
    }
    EXPECT_TRUE(Records(104).empty());
}

}  // namespace measure_dialog_test
