// The filter values dialog: a first value that does not parse as its kind is refused with the
// kind's text and the dialog stays; an accepted one is left in its stored form, the second value as
// typed; Cancel and a count of 0.
#include "app/orgdialogs/filter_values.h"

#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void PressFilterButton(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST(FilterValuesDialogTest, InvalidFirstValueShownByKindAndTheDialogStays) {
    EnsureGuiForTests();
    const struct {
        int32_t kind;
        const char* typed;
        const char* text;
    } cases[] = {
        {4, "no date", "Invalid Date"},
        {1, "abc", "Invalid Number"},
        {7, "3hx", "Invalid Duration"},
        {8, "12/q", "Invalid Cost"},
    };
    for (const auto& c : cases) {
        ScriptedPresenter presenter;
        char first[36] = {}, second[36] = {};
        FilterValuePrompt prompts[2] = {{c.kind, 0, "From", first}, {c.kind, 0, "To", second}};
        bool stayed = false;
        presenter.onDialog("ACCFLTRS", [&](HWND d) {
            SetDlgItemTextA(d, 101, c.typed);
            SetDlgItemTextA(d, 102, "never checked");
            PressFilterButton(d, 1);
            stayed = IsWindow(d) != FALSE;
            PressFilterButton(d, 2);
        });
        EXPECT_EQ(ShowFilterValuesDialog(0, 2, prompts), 1) << c.text;
        EXPECT_TRUE(stayed) << c.text;
        ASSERT_EQ(presenter.boxes().size(), 1u) << c.text << ": the second value is not checked";
        EXPECT_EQ(presenter.boxes()[0].text, c.text);
    }
}

TEST(FilterValuesDialogTest, AcceptedValueStoredSecondAsTypedOneHidesTheSecondRow) {
    EnsureGuiForTests();
    ScriptedPresenter presenter;
    char first[36] = {}, second[36] = {};
    FilterValuePrompt prompts[2] = {{1, 0, "At least", first}, {1, 0, "At most", second}};
    std::string label;
    presenter.onDialog("ACCFLTRS", [&](HWND d) {
        char text[64] = "";
        GetDlgItemTextA(d, 201, text, sizeof text);
        label = text;
        SetDlgItemTextA(d, 101, "42");
        SetDlgItemTextA(d, 102, "not a number");
        PressFilterButton(d, 1);
    });
    EXPECT_EQ(ShowFilterValuesDialog(0, 2, prompts), 0);
    EXPECT_TRUE(presenter.boxes().empty());
    EXPECT_EQ(label, "At least");
    EXPECT_EQ(bytes::load_i32(reinterpret_cast<uint8_t*>(first), 0), 42);
    EXPECT_STREQ(second, "not a number");

    bool secondShown = true, comboShown = true;
    presenter.onDialog("ACCFLTRS", [&](HWND d) {
        secondShown = IsWindowVisible(GetDlgItem(d, 102)) || IsWindowVisible(GetDlgItem(d, 202));
        comboShown = IsWindowVisible(GetDlgItem(d, 301));
        PressFilterButton(d, 2);
    });
    EXPECT_EQ(ShowFilterValuesDialog(0, 1, prompts), 1);
    EXPECT_FALSE(secondShown);
    EXPECT_FALSE(comboShown);
    EXPECT_EQ(ShowFilterValuesDialog(0, 0, prompts), 0) << "nothing to ask";
}

}  // namespace
