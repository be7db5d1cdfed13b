// The expression editor run offscreen: the dialog is driven with messages, its boxes answered by
// the scripted presenter; texts, message numbers and control ids are literals.
#include "app/calc/tests/expression_fixture.h"

#include "app/calc/expressions/expression_editor.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/testing/field_tree_driver.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shares one set of rows between the test and the editor. rows_ and count_ are passed by address,
// so a second run() in the same test opens on what the first one handed back.
class ExpressionEditorTest : public ExpressionFixture {
protected:
    void SetUp() override {
        ExpressionFixture::SetUp();
        // Created after the base set-up and dropped before the base tear-down, so the presenter
        // exists only while the fixture's store does.
        presenter_ = std::make_unique<ScriptedPresenter>();
    }
    void TearDown() override {
        presenter_.reset();
        // Undoes the locale a test may have forced, so that the next test does not inherit it.
        SetSystemLocaleForTests(0);
        ExpressionFixture::TearDown();
    }
    // Runs the editor on the rows (or id) with `drive` working the dialog; the rows handed back.
    void run(const std::function<void(HWND)>& drive, int32_t id = 0) {
        // The driver has to be registered before the editor is started: it works the dialog while
        // RunExpressionEditor is still running, and a driver ends by pressing OK (1) or Cancel
        // (2).
        presenter_->onDialog("EXPNET", drive);
        ExpressionEditorRequest request;
        request.rows = &rows_;
        request.rowCount = &count_;
        request.expressionId = id;
        RunExpressionEditor(request);
    }
    // Reads any control by id; the default, 102, is the expression text.
    static std::string text(HWND dialog, int id = 102) {
        char buffer[1600] = {};
        GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    static void setText(HWND dialog, const std::string& t) { SetDlgItemTextA(dialog, 102, t.c_str()); }
    // SendMessageA returns only after the dialog has handled the command, so a test can read the
    // result on the next line. A list double-click goes the same way, with LBN_DBLCLK as the
    // notification.
    static void press(HWND dialog, int id, int notification = 0) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), 0);
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : presenter_->boxes()) texts.push_back(b.text);
        return texts;
    }

    std::unique_ptr<ScriptedPresenter> presenter_;
    HGLOBAL rows_ = 0;
    // Starts at a value no row count can have, which tells "nothing was handed back" from "handed
    // back with no rows".
    int32_t count_ = -1;
};

TEST_F(ExpressionEditorTest, OkOnAnEmptyTextHandsBackNoRows) {
    run([](HWND dialog) {
        setText(dialog, "");
        press(dialog, 1);
    });
    EXPECT_EQ(count_, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    // An empty expression may come back with or without a block; only the count is fixed.
    if (rows_ != 0) GlobalFree(rows_);
}

// The second run starts from the rows of the first, so the text it shows, "A> 5 ", is rendered
// from those rows and is not the typed "A > 5". After Cancel the handle and the count must be the
// ones given, although a valid new text was typed and checked.
TEST_F(ExpressionEditorTest, OkHandsBackTheRowsAndCancelKeepsTheCallers) {
    run([](HWND dialog) {
        setText(dialog, "A > 5");
        press(dialog, 1);
    });
    ASSERT_EQ(count_, 1);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(rows_));
    // Byte 7 of a row holds the operator; 6 stands for ">".
    EXPECT_EQ(p[7], 6);
    GlobalUnlock(rows_);
    const HGLOBAL given = rows_;
    std::string shown;
    run([&](HWND dialog) {
        shown = text(dialog);
        setText(dialog, "B < 2");
        press(dialog, 105);  // Check
        press(dialog, 2);
    });
    EXPECT_EQ(shown, "A> 5 ");
    EXPECT_EQ(rows_, given);
    EXPECT_EQ(count_, 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(408)});
    // The rows handed back belong to the caller, so the test frees them.
    GlobalFree(rows_);
}

// Three checks in one session: an empty text, a negative number after the operator and a valid
// comparison. Each shows one box, in that order, with catalogue texts 1037, 1004 and 408.
TEST_F(ExpressionEditorTest, CheckReportsAndKeepsTheDialogOpen) {
    bool stillOpen = false;
    run([&](HWND dialog) {
        setText(dialog, "");
        press(dialog, 105);
        setText(dialog, "A > -1");
        press(dialog, 105);
        setText(dialog, "A > 5");
        press(dialog, 105);
        // Has to be asked inside the driver, before Cancel, because the dialog is gone once run()
        // returns.
        stillOpen = IsWindow(dialog) != 0;
        press(dialog, 2);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(1037), catalogueText(1004), catalogueText(408)}));
    // Cancel after a successful check still hands back nothing: both variables keep their initial
    // values.
    EXPECT_EQ(count_, -1);
    EXPECT_EQ(rows_, 0u);
}

TEST_F(ExpressionEditorTest, ListsFunctionsAndButtonsInsertAtTheCaret) {
    addElement(12, "Check", 1);
    std::vector<std::string> texts;
    run([&](HWND dialog) {
        setText(dialog, "");
        HWND activities = GetDlgItem(dialog, 107);
        // LB_SETCURSEL and CB_SETCURSEL send the dialog no notification, so the double-click or
        // the insert button (109) must be sent by hand afterwards.
        SendMessageA(activities, LB_SETCURSEL, 0, 0);
        press(dialog, 107, LBN_DBLCLK);
        texts.push_back(text(dialog));
        setText(dialog, "");
        HWND functions = GetDlgItem(dialog, 103);
        SendMessageA(functions, CB_SETCURSEL, 0, 0);  // OTHERWISE
        press(dialog, 109);
        texts.push_back(text(dialog));
        setText(dialog, "");
        // The text grows step by step: UPPER with its opening bracket, then 5 from button 325, the
        // closing bracket from 313 and AND from 342.
        SendMessageA(functions, CB_SETCURSEL, 4, 0);  // UPPER
        press(dialog, 109);
        press(dialog, 325);
        press(dialog, 313);
        press(dialog, 342);
        texts.push_back(text(dialog));
        // Button 318 takes off the last character, here the blank after AND.
        press(dialog, 318);
        texts.push_back(text(dialog));
        // The field list: the bare name before the tab.
        HWND fields = GetDlgItem(dialog, 101);
        SendMessageA(fields, LB_SETCURSEL, 0, 0);
        setText(dialog, "");
        press(dialog, 101, LBN_DBLCLK);
        texts.push_back(text(dialog));
        texts.push_back(std::to_string(SendMessageA(functions, CB_GETCOUNT, 0, 0)));
        texts.push_back(std::to_string(SendMessageA(activities, LB_GETCOUNT, 0, 0)));
        press(dialog, 2);
    });
    EXPECT_EQ(texts, (std::vector<std::string>{" _BLOCK:", "OTHERWISE", "UPPER(5)  AND ", "UPPER(5)  AND", "A", "6", "2"}));
}

// Slot gets a group row and one row for each copy, while Total occurs once and gets a single row.
// Hence a chosen copy is inserted with its index, "Slot[2]", and Total without one.
TEST_F(ExpressionEditorTest, AFieldClickedInTheTreeIsInsertedWithItsCopy) {
    // Order's second member "Slot" occurs three times: a group with its copies [0] to [2].
    addField(213, "Slot", 1);
    addMember(2, kFieldOrder, 213, 3);
    std::vector<std::string> rows;
    std::vector<std::string> texts;
    run([&](HWND dialog) {
        ASSERT_NE(GetDlgItem(dialog, 9003), 0u);
        field_tree_driver::OpenAll(tree_kind::Expression);
        rows = field_tree_driver::Lines(tree_kind::Expression);
        ASSERT_FALSE(rows.empty()) << "the expression tree shows no rows";
        // The user clicks a row: its name goes in at the caret, a copy's with its occurrence.
        setText(dialog, "");
        // Lines are matched with their indent, four blanks a level, so a copy needs eight.
        EXPECT_TRUE(field_tree_driver::ChooseLine(tree_kind::Expression, "        Slot[2]"));
        texts.push_back(text(dialog));
        setText(dialog, "");
        EXPECT_TRUE(field_tree_driver::ChooseLine(tree_kind::Expression, "    Total"));
        texts.push_back(text(dialog));
        press(dialog, 2);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"Order", "    Total", "    Slot []", "        Slot[0]", "        Slot[1]", "        Slot[2]"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Slot[2]", "Total"}));
}

// Stands outside the test because the hook is a lambda without captures and could not reach a
// local list.
std::vector<std::pair<int32_t, int32_t>> g_fieldsDialogCalls;

TEST_F(ExpressionEditorTest, FieldsButtonRunsTheDataFieldsListAndRefills) {
    g_fieldsDialogCalls.clear();
    SetExpressionFieldsDialogHook([](HWND, int32_t kind, int32_t objectId) -> int32_t {
        g_fieldsDialogCalls.push_back({kind, objectId});
        addField(212, "Zone", 0);
        return 0;
    });
    LRESULT before = 0, after = 0;
    run([&](HWND dialog) {
        before = SendDlgItemMessageA(dialog, 101, LB_GETCOUNT, 0, 0);
        press(dialog, 106);
        after = SendDlgItemMessageA(dialog, 101, LB_GETCOUNT, 0, 0);
        press(dialog, 2);
    });
    // The hook is not part of the fixture, so it is taken out here before another test can run
    // into it.
    SetExpressionFieldsDialogHook(nullptr);
    EXPECT_EQ(g_fieldsDialogCalls, (std::vector<std::pair<int32_t, int32_t>>{{1, -1}}));
    EXPECT_EQ(after, before + 1);
}

// The first eight captions are read under Hebrew, where the brackets and comparison signs are
// mirrored: button 303 shows ")" there and "(" under 0x0409. The ids are read in the same order
// both times, so entry n and entry n + 8 belong to one button.
TEST_F(ExpressionEditorTest, ButtonCaptionsFollowTheInputDirection) {
    std::vector<std::string> captions;
    SetSystemLocaleForTests(0x040D);  // Hebrew
    run([&](HWND dialog) {
        for (int id : {303, 313, 333, 331, 334, 332, 344, 345}) captions.push_back(text(dialog, id));
        SetSystemLocaleForTests(0x0409);
        // Changing the locale alone is not what this test relies on: the edit control is also sent
        // the language change, and the captions are read again after that.
        SendMessageA(GetDlgItem(dialog, 102), WM_INPUTLANGCHANGEREQUEST, 0, 0x0409);
        for (int id : {303, 313, 333, 331, 334, 332, 344, 345}) captions.push_back(text(dialog, id));
        press(dialog, 2);
    });
    EXPECT_EQ(captions, (std::vector<std::string>{")", "(", ">", "<", "=>", "=<", "]", "[", "(", ")", "<", ">", "<= ", ">=",
                                                   "[", "]"}));
}

}  // namespace
