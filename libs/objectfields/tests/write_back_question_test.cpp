// The question that list dialogs ask before a tree or the structure editor opens over changes not yet
// written to the organization: its text says what OK does there, OK writes and opens, Cancel leaves
// the dialog as it was.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Each case makes a change in a list dialog, saves it with Next and clicks the button that opens a
// tree or the structure editor, once answering the question with Cancel and once with OK. run()
// starts the dialog through callFields and closes it after the driver. Inside the driver the test
// collects the boxes shown and counts the dialogs before and after the click, which tells whether
// anything opened on top of the list.
constexpr int kWbName = 450, kWbAlias = 451, kWbNext = 402, kWbCancel = 2, kWbLocationTimeZone = 470;

class WriteBackQuestionTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        // The locations case picks entry 0 of the time zone list, so at least one zone must exist.
        addCentralEuropeanTimeZone();
        // The data fields case needs two fields: Amount takes the change, and Order is the one
        // selected when the editor button is clicked.
        for (const auto& [key, name, type] : {std::tuple<int32_t, const char*, uint8_t>{1, "Amount", 2}, {2, "Order", 4}}) {
            records::RecordBuffer f(records::data_field_record::size);
            f.set(records::data_field_record::key, key);
            f.set(records::data_field_record::name, name);
            f.set(records::data_field_record::data_type, type);
            addRecord(58, f);
        }
    }

    // Runs the dialog of `code` (template `tpl`) with the driver, then closes it.
    void run(const char* tpl, int32_t code, int32_t objectId, int32_t kind, const std::function<void(HWND)>& drive) {
        presenter_->onDialog(tpl, [&](HWND dialog) {
            drive(dialog);
            // Cancel gets the first chance to close the dialog. EndDialog follows only if the
            // window is still there, since callFields could not return otherwise.
            if (IsWindow(dialog)) ClickItem(dialog, kWbCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(code, objectId, kind);
    }
};

TEST_F(WriteBackQuestionTest, AsksWithItsOwnTextAndOpensOnlyOnOk) {
    const std::string tree =
        "Changes in this list are written to the organization before the tree opens. Press OK to write them.";
    const std::string editor =
        "Changes in this list are written to the organization before the structure editor opens. Press OK to write "
        "them.";
    struct Case {
        const char* what;
        const char* tpl;
        int32_t code, objectId, kind;
        std::function<void(HWND, const std::string&)> change;  // a change saved with Next
        int button;
        std::string question;
        std::vector<std::string> afterOk;  // the boxes that follow the question when OK is pressed
        size_t dialogsAfterOk;             // the dialogs opened over the list dialog
    };
    const Case cases[] = {
        {"exception causes (code lists)", "CODENEW", 11, 18, 0,
         [](HWND d, const std::string& name) {
             TypeInto(d, kWbName, name);
             ClickItem(d, kWbNext);
         },
         1024, tree, {}, 1},
        {"locations", "LOCATION", 31, 0, 0,
         [](HWND d, const std::string& name) {
             TypeInto(d, kWbName, name);
             ChooseComboEntry(d, kWbLocationTimeZone, 0);
             ClickItem(d, kWbNext);
         },
         523, tree, {}, 1},
        {"data fields", "FIELDSADD", 1, -1, 1,
         [](HWND d, const std::string& alias) {
             SelectListEntry(d, "Amount");
             TypeInto(d, kWbAlias, alias);
             ClickItem(d, kWbNext);
             SelectListEntry(d, "Order");
         },
         1030, editor, {}, 1},
    };
    for (const Case& c : cases) {
        // Both answers go through the same case, Cancel first. The two runs type different names,
        // "First" and "Second", because the change from the Cancel run has already been saved with
        // Next and the same name could be refused as taken.
        for (int answer : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(std::string(c.what) + (answer == IDOK ? " OK" : " Cancel"));
            presenter_->clear();
            std::vector<std::string> boxes;
            size_t dialogsBefore = 0, dialogsAfter = 0;
            run(c.tpl, c.code, c.objectId, c.kind, [&](HWND d) {
                c.change(d, answer == IDOK ? "Second" : "First");
                // Saving has to be silent, or a box from Next would be counted as part of the
                // question. A failed assertion leaves only this lambda; run() still closes the
                // dialog.
                ASSERT_TRUE(boxTexts().empty()) << boxTexts()[0];
                // Set after the change, so that the answer is meant for the question and not for
                // anything Next might ask.
                presenter_->answer(answer);
                // The list dialog and those of earlier steps may be in this count, so only the
                // difference across the click is compared.
                dialogsBefore = presenter_->dialogsShown().size();
                ClickItem(d, c.button);
                dialogsAfter = presenter_->dialogsShown().size();
                // Copied before run() presses Cancel, which keeps boxes shown while closing out of
                // the comparison.
                boxes = boxTexts();
            });
            std::vector<std::string> expected{c.question};
            if (answer == IDOK) expected.insert(expected.end(), c.afterOk.begin(), c.afterOk.end());
            EXPECT_EQ(boxes, expected);
            // After Cancel the difference must be 0, so nothing opened behind the question.
            EXPECT_EQ(dialogsAfter - dialogsBefore, answer == IDOK ? c.dialogsAfterOk : 0u);
        }
    }
}

}  // namespace
