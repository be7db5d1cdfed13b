// The filter values dialog: a value that does not parse as its kind is refused with the kind's text
// and the dialog stays for it to be corrected; accepted ones are left in their stored form; Cancel
// and a count of 0.
#include "app/orgdialogs/filter_values.h"

#include "app/base/value_parsing.h"
#include "app/documents/view_tables.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"

#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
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
        FilterValuePrompt prompts[2] = {{c.kind, "", "From", first}, {c.kind, "", "To", second}};
        bool stayed = false;
        presenter.onDialog("ACCFLTRS", [&](HWND d) {
            SetDlgItemTextA(d, 101, c.typed);
            SetDlgItemTextA(d, 102, "not checked first");
            PressFilterButton(d, 1);
            stayed = IsWindow(d) != FALSE;
            PressFilterButton(d, 2);
        });
        EXPECT_EQ(ShowFilterValuesDialog(0, 2, prompts), 1) << c.text;
        EXPECT_TRUE(stayed) << c.text;
        ASSERT_EQ(presenter.boxes().size(), 1u) << c.text << ": one box, the first value's";
        EXPECT_EQ(presenter.boxes()[0].text, c.text);
    }
}

TEST(FilterValuesDialogTest, AcceptedValuesStoredOneHidesTheSecondRow) {
    EnsureGuiForTests();
    ScriptedPresenter presenter;
    char first[36] = {}, second[36] = {};
    FilterValuePrompt prompts[2] = {{1, "", "At least", first}, {1, "", "At most", second}};
    std::string label;
    COLORREF bevel = 1;
    presenter.onDialog("ACCFLTRS", [&](HWND d) {
        char text[64] = "";
        GetDlgItemTextA(d, 201, text, sizeof text);
        label = text;
        // The first value field's 3-D border: grey one pixel left of it.
        RECT field{};
        GetWindowRect(GetDlgItem(d, 101), &field);
        POINT corner{field.left, (field.top + field.bottom) / 2};
        ScreenToClient(d, &corner);
        bevel = RenderWindowToImage(d).pixel(corner.x - 1, corner.y);
        SetDlgItemTextA(d, 101, "42");
        SetDlgItemTextA(d, 102, " 7 ");
        PressFilterButton(d, 1);
    });
    EXPECT_EQ(ShowFilterValuesDialog(0, 2, prompts), 0);
    EXPECT_TRUE(presenter.boxes().empty());
    EXPECT_EQ(label, "At least");
    EXPECT_EQ(bevel, RGB(128, 128, 128));
    EXPECT_EQ(bytes::load_i32(reinterpret_cast<uint8_t*>(first), 0), 42);
    EXPECT_EQ(bytes::load_i32(reinterpret_cast<uint8_t*>(second), 0), 7);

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

// A second value that does not parse is refused while the dialog is open: its kind's text, the focus
// on it, and the corrected value goes on with the query.
TEST(FilterValuesDialogTest, InvalidSecondValueIsCorrectedInTheOpenDialog) {
    EnsureGuiForTests();
    ScriptedPresenter presenter;
    char first[36] = {}, second[36] = {};
    FilterValuePrompt prompts[2] = {{4, "", "From", first}, {4, "", "To", second}};
    bool stayed = false, focused = false;
    presenter.onDialog("ACCFLTRS", [&](HWND d) {
        SetDlgItemTextA(d, 101, "1/2/2024");
        SetDlgItemTextA(d, 102, "2/30/2024");
        PressFilterButton(d, 1);
        stayed = IsWindow(d) != FALSE;
        focused = GetFocus() == GetDlgItem(d, 102);
        SetDlgItemTextA(d, 102, "2/3/2024");
        PressFilterButton(d, 1);
        if (presenter.boxes().size() > 1) PressFilterButton(d, 2);  // still refused: end rather than wait
    });
    EXPECT_EQ(ShowFilterValuesDialog(0, 2, prompts), 0);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    ASSERT_EQ(presenter.boxes().size(), 1u);
    EXPECT_EQ(presenter.boxes()[0].text, "Invalid Date");
    char typedFirst[36] = "1/2/2024", typedSecond[36] = "2/3/2024";
    ASSERT_EQ(ParseValueByType(4, typedFirst, nullptr, 0), 0);
    ASSERT_EQ(ParseValueByType(4, typedSecond, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(first, typedFirst, sizeof first), 0);
    EXPECT_EQ(std::memcmp(second, typedSecond, sizeof second), 0) << "the second value in its stored form";
}

// A coded field's value is picked from its code list (table 37 records of the prompt's list key):
// the combo shows that list's texts only, and the chosen text is stored as its code byte.
class FilterValuesChoiceTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        const std::string copy = orgFile("viewfils.dat");
        ASSERT_TRUE(CopyFileA(BesideTestProgram("viewfils.dat").c_str(), copy.c_str(), FALSE));
        SetViewFilePath(copy);
        ASSERT_EQ(LoadViewTables(), 0);
        code("001", 1, "Asset");
        code("002", 7, "Equity");
        code("001", 2, "Liability");
    }
    void TearDown() override {
        CloseViewTables();
        OrganisationFixture::TearDown();
    }
    static void code(const char* list, uint8_t value, const char* text) {
        std::vector<uint8_t> r(32, 0);
        std::memcpy(r.data(), list, 3);
        r[4] = value;
        std::memcpy(r.data() + 5, text, std::strlen(text));
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 37, 1, 0, r.data()).status, 0);
    }
};

TEST_F(FilterValuesChoiceTest, TheListsTextsAreOfferedAndTheChosenOneIsStoredAsItsCode) {
    EnsureGuiForTests();
    ScriptedPresenter presenter;
    char first[36] = {};
    FilterValuePrompt prompts[1] = {{99, "001", "Kind", first}};
    std::vector<std::string> offered;
    bool editShown = true;
    presenter.onDialog("ACCFLTRS", [&](HWND d) {
        HWND combo = GetDlgItem(d, 301);
        const auto count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            offered.push_back(text);
        }
        editShown = IsWindowVisible(GetDlgItem(d, 101)) != FALSE;
        SendMessageA(combo, CB_SETCURSEL, 1, 0);
        PressFilterButton(d, 1);
        if (!presenter.boxes().empty()) PressFilterButton(d, 2);  // refused: end rather than wait
    });
    EXPECT_EQ(ShowFilterValuesDialog(0, 1, prompts), 0);
    EXPECT_EQ(offered, (std::vector<std::string>{"Asset", "Liability"}));
    EXPECT_FALSE(editShown);
    EXPECT_TRUE(presenter.boxes().empty());
    EXPECT_EQ(static_cast<uint8_t>(first[0]), 2) << "the code byte of Liability";
    EXPECT_EQ(first[1], 0);
}

TEST_F(FilterValuesChoiceTest, AnEmptyListIsRefusedAndTheDialogStays) {
    EnsureGuiForTests();
    ScriptedPresenter presenter;
    char first[36] = {};
    FilterValuePrompt prompts[1] = {{99, "005", "Kind", first}};
    bool stayed = false;
    presenter.onDialog("ACCFLTRS", [&](HWND d) {
        PressFilterButton(d, 1);
        stayed = IsWindow(d) != FALSE;
        PressFilterButton(d, 2);
    });
    EXPECT_EQ(ShowFilterValuesDialog(0, 1, prompts), 1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(presenter.boxes().size(), 1u);
}

}  // namespace
