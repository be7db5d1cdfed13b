// The "PREFERENCE" dialog driven as a user would: each item's editor, opened on its row, learning the
// row from the dialog and showing that row's caption and value; what each editor stores or refuses;
// how stored sets show; the name checks; adding and updating sets; Delete, Apply, OK and Cancel with
// their refusals and failures.
#include "app/orgdialogs/option_dialogs.h"
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/documents/view_tables.h"
#include "app/store/record_walks.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "app/orgdialogs/tests/list_box_texts.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The repository with the chosen operation on table 53 failing with status 13.
int32_t g_failingPreferenceOperation = 0;
void FailingPreferenceStore(const RepoRequest& request, RepoReply& reply) {
    if (g_failingPreferenceOperation != 0 && request.operation == g_failingPreferenceOperation && request.table == 53) {
        reply = RepoReply{};
        reply.status = 13;
        return;
    }
    DispatchRepoRequest(request, reply);
}

void PrefClick(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void PrefOpenRow(HWND dialog, int row) {
    SendDlgItemMessageA(dialog, 140, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(140, LBN_DBLCLK), static_cast<LPARAM>(GetDlgItem(dialog, 140)));
}

// The value part of a row (after the tab).
std::string PrefRowValue(HWND dialog, int row) {
    char text[256] = "";
    SendDlgItemMessageA(dialog, 140, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    const std::string all = text;
    const size_t tab = all.find('\t');
    return tab == std::string::npos ? all : all.substr(tab + 1);
}

std::string PrefText(HWND window, int id = 0) {
    char text[256] = "";
    if (id) GetDlgItemTextA(window, id, text, sizeof text);
    else GetWindowTextA(window, text, sizeof text);
    return text;
}

void PrefChooseSet(HWND dialog, const std::string& name) {
    const LRESULT count = SendDlgItemMessageA(dialog, 401, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = "";
        SendDlgItemMessageA(dialog, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (name == text) {
            SendDlgItemMessageA(dialog, 401, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(dialog, 401)));
            return;
        }
    }
    ADD_FAILURE() << "no set " << name;
}

// The preference sets stored in table 53 (kind 1): id, set number, name and the record.
struct StoredSet {
    int32_t id;
    int32_t number;
    std::string name;
    std::vector<uint8_t> record;
};
std::vector<StoredSet> StoredPreferenceSets() {
    std::vector<StoredSet> sets;
    const uint8_t kind = 1;
    RepoTableLock lock(53, 1);
    RepoReply reply = RunRepoRequest(repo_op::FindAll, 53, 0, 1, &kind);
    if (reply.status != 0 || !reply.block) return sets;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block));
    for (int32_t i = 0; i < reply.count; ++i) {
        const uint8_t* r = p + static_cast<size_t>(i) * 109;
        std::string name(reinterpret_cast<const char*>(r + 9), 35);
        name.erase(name.find_last_not_of(' ') + 1);
        sets.push_back({bytes::load_i32(r, 0), bytes::load_u16(r, 5), name, std::vector<uint8_t>(r, r + 109)});
    }
    GlobalUnlock(reply.block);
    GlobalFree(reply.block);
    return sets;
}

class PreferenceDialogTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        SetSystemLocaleForTests(0x0409);
        createOrganisation();
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
        previous_ = SetRepoServerEntry(FailingPreferenceStore);
        g_failingPreferenceOperation = 0;
    }
    void TearDown() override {
        g_failingPreferenceOperation = 0;
        SetRepoServerEntry(previous_);
        CloseViewTables();
        SetViewFilePath("");
        OrganisationFixture::TearDown();
    }
    // A stored preference set: its id, number and name, the items of a new set otherwise, and the
    // bytes the test gives (offset, value).
    static void AddPreferenceSet(int32_t id, uint16_t number, const char* name, const std::vector<std::pair<int, int32_t>>& bytesAt = {}) {
        std::vector<uint8_t> r(109, 0);
        bytes::store_i32(r.data(), 0, id);
        r[4] = 1;
        bytes::store_u16(r.data(), 5, number);
        std::memset(r.data() + 9, ' ', 35);
        std::memcpy(r.data() + 9, name, std::strlen(name));
        const std::pair<int, int32_t> defaults[] = {{45, 1}, {46, '/'}, {48, 1}, {50, 1}, {51, 1}, {64, 6}, {68, 4}, {72, 1}, {89, 5}, {93, 8}};
        for (const auto& [at, value] : defaults) r[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
        bytes::store_i32(r.data(), 64, 6);
        bytes::store_i32(r.data(), 68, 4);
        bytes::store_i32(r.data(), 89, 5);
        for (const auto& [at, value] : bytesAt) {
            if (at == 64 || at == 68 || at == 76 || at == 85 || at == 89) bytes::store_i32(r.data(), static_cast<size_t>(at), value);
            else r[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
        }
        ASSERT_EQ(addOrgRecord(53, r), 0);
    }
    static void SetCurrentPreferenceSet(int32_t number) {
        uint8_t settings[kOrgSettingsBytes];
        ASSERT_EQ(ReadOrgSettings(settings), 0);
        bytes::store_i32(settings, 394, number);
        ASSERT_EQ(WriteOrgSettings(settings), 0);
    }
    RepoServerEntryFn previous_ = nullptr;
};

// Each row with an editor opens it; the editor asks the dialog for its row and shows that row's
// caption and value: the radio buttons of the row's choices with the current one checked, the combo
// box of its pictures or separators with the current one selected, or the number with its hint.
// Rows 6, 7, 10, 11 and 12 have no editor.
TEST_F(PreferenceDialogTest, EachEditorLearnsItsRowFromTheDialogAndShowsIt) {
    struct Case {
        int row;
        const char* editor;  // the template, "" none
        const char* caption;
        std::vector<std::string> choices;  // radio buttons shown, combo entries; empty: not looked at
        const char* current;               // checked, selected or typed; null: the row's value
        const char* hint;
    };
    const Case cases[] = {
        {0, "RADIODLG35", "Calendar Type", {}, nullptr, ""},
        {7, "RADIODLG35", "Duration Unit", {"Weeks", "Days", "Hours", "Minutes"}, "Days", ""},
        {8, "RADIODLG35", "Units Of Output", {"Unify", "As Inputs"}, "Unify", ""},
        {14, "RADIODLG35", "Helpbar", {"No Helpbar", "Helpbar"}, "Helpbar", ""},
        {15, "RADIODLG35", "Filter", {"Single", "Multiple"}, "Single", ""},
        {17, "RADIODLG35", "Startup Editing",
         {"Basic Mode", "Component Assembly Mode", "Integration Mode", "E-Commerce Mode", "Line of Visibility Mode", "Advanced Mode"},
         "Basic Mode", ""},
        {1, "COMBODLG", "Display Date Format", {}, nullptr, ""},
        {2, "COMBODLG", "Input Date Format", {}, nullptr, ""},
        {3, "COMBODLG", "Date Separator", {"-", "/", "."}, "/", ""},
        {4, "COMBODLG", "Time Format", {}, nullptr, ""},
        {12, "EDITDLG", "Main Account", {}, "6", ""},
        {13, "EDITDLG", "Sub Account", {}, "4", ""},
        {16, "EDITDLG", "Autosave(mm)", {}, "0", "(0=no)"},
        {18, "EDITDLG", "Default Scale", {}, "8", ""},
        {5, "", "", {}, nullptr, ""},
        {6, "", "", {}, nullptr, ""},
        {9, "", "", {}, nullptr, ""},
        {10, "", "", {}, nullptr, ""},
        {11, "", "", {}, nullptr, ""},
    };
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            const std::string rowValue = PrefRowValue(d, c.row);
            std::string shownEditor, caption, current, hint;
            std::vector<std::string> choices;
            presenter_->onDialog("RADIODLG35", [&](HWND e) {
                shownEditor = "RADIODLG35";
                caption = PrefText(e);
                for (int id = 101; id <= 108; ++id) {
                    if (!IsWindowVisible(GetDlgItem(e, id))) continue;
                    choices.push_back(PrefText(e, id));
                    if (IsDlgButtonChecked(e, id) == BST_CHECKED) current = PrefText(e, id);
                }
                PrefClick(e, IDCANCEL);
            });
            presenter_->onDialog("COMBODLG", [&](HWND e) {
                shownEditor = "COMBODLG";
                caption = PrefText(e);
                const LRESULT count = SendDlgItemMessageA(e, 95, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    char text[80] = "";
                    SendDlgItemMessageA(e, 95, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    choices.push_back(text);
                }
                const LRESULT at = SendDlgItemMessageA(e, 95, CB_GETCURSEL, 0, 0);
                if (at >= 0) current = choices[static_cast<size_t>(at)];
                PrefClick(e, IDCANCEL);
            });
            presenter_->onDialog("EDITDLG", [&](HWND e) {
                shownEditor = "EDITDLG";
                caption = PrefText(e);
                current = PrefText(e, 450);
                hint = PrefText(e, 286);
                PrefClick(e, IDCANCEL);
            });
            PrefOpenRow(d, c.row);
            EXPECT_EQ(c.editor, shownEditor);
            EXPECT_EQ(c.caption, caption);
            if (!c.choices.empty()) {
                EXPECT_EQ(c.choices, choices);
            }
            if (std::string(c.editor).empty()) continue;
            EXPECT_FALSE(choices.empty() && std::string(c.editor) != "EDITDLG");
            EXPECT_EQ(c.current ? std::string(c.current) : rowValue, current);
            EXPECT_EQ(c.hint, hint);
            EXPECT_EQ(rowValue, PrefRowValue(d, c.row)) << "Cancel keeps the value";
        }
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// What each editor stores on OK: the button's or entry's value into its row (a new separator shows
// in the date pictures at once); numbers out of their range are refused with 1139 and keep the row;
// the set added then holds every value at its place.
TEST_F(PreferenceDialogTest, EachEditorStoresItsChoice_AndTheAddedSetHoldsThem) {
    const auto radio = [this](int button) {
        presenter_->onDialog("RADIODLG35", [button](HWND e) {
            CheckRadioButton(e, 101, 108, 101 + button);
            PrefClick(e, IDOK);
        });
    };
    const auto combo = [this](int entry) {
        presenter_->onDialog("COMBODLG", [entry](HWND e) {
            SendDlgItemMessageA(e, 95, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
            PrefClick(e, IDOK);
        });
    };
    const auto number = [this](const char* text) {
        presenter_->onDialog("EDITDLG", [this, text](HWND e) {
            SetDlgItemTextA(e, 450, text);
            const size_t before = presenter_->boxes().size();
            PrefClick(e, IDOK);
            if (presenter_->boxes().size() > before) PrefClick(e, IDCANCEL);  // refused: given up
        });
    };
    struct Step {
        int row;
        std::function<void()> answer;
        const char* shown;  // the row's value afterwards
        bool refused;
    };
    const Step steps[] = {
        {7, [&] { radio(2); }, "Hours", false},
        {8, [&] { radio(1); }, "As Inputs", false},
        {14, [&] { radio(0); }, "No Helpbar", false},
        {15, [&] { radio(1); }, "Multiple", false},
        {17, [&] { radio(1); }, "Component Assembly Mode", false},
        {3, [&] { combo(2); }, ".", false},
        {16, [&] { number("15"); }, "15", false},
        {13, [&] { number("5"); }, "5", false},
        {12, [&] { number("11"); }, "6", true},  // 11 + 5 is more than 15
        {12, [&] { number("0"); }, "6", true},
        {18, [&] { number("13"); }, "8", true},
        {18, [&] { number("abc"); }, "8", true},
        {18, [&] { number(""); }, "8", true},
        {18, [&] { number("12"); }, "12", false},
    };
    std::string inputPicture;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.row);
            const size_t before = presenter_->boxes().size();
            s.answer();
            PrefOpenRow(d, s.row);
            EXPECT_EQ(s.shown, PrefRowValue(d, s.row));
            EXPECT_EQ(before + (s.refused ? 1 : 0), presenter_->boxes().size());
            if (s.refused && !presenter_->boxes().empty()) {
                EXPECT_EQ(FormatCatalogMessage(1139, 0), presenter_->boxes().back().text);
            }
        }
        inputPicture = PrefRowValue(d, 2);
        SetDlgItemTextA(d, 450, "Mine");
        PrefClick(d, 402);
        EXPECT_EQ((std::vector<std::string>{"Mine"}), ListBoxTexts(d, 401));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_NE(std::string::npos, inputPicture.find('.')) << inputPicture;
    const std::vector<StoredSet> sets = StoredPreferenceSets();
    ASSERT_EQ(1u, sets.size());
    const std::vector<uint8_t>& r = sets[0].record;
    EXPECT_EQ("Mine", sets[0].name);
    EXPECT_EQ(1, sets[0].number);
    EXPECT_EQ(1, r[4]);
    EXPECT_EQ(0, r[44]) << "the name's closing zero";
    EXPECT_EQ(2, r[72]);
    EXPECT_EQ(1, r[80]);
    EXPECT_EQ(0, r[51]);
    EXPECT_EQ(1, r[63]);
    EXPECT_EQ(7, bytes::load_i32(r.data(), 89));
    EXPECT_EQ('.', r[46]);
    EXPECT_EQ(15, bytes::load_i32(r.data(), 85));
    EXPECT_EQ(5, bytes::load_i32(r.data(), 68));
    EXPECT_EQ(6, bytes::load_i32(r.data(), 64));
    EXPECT_EQ(12, r[93]);
    EXPECT_EQ(1, bytes::load_i32(r.data(), 52));
    EXPECT_EQ(1, bytes::load_i32(r.data(), 56));
    EXPECT_EQ(1, r[73]);
    EXPECT_EQ(1, r[74]);
}

// A stored set shows its values as the rows say them; a calendar the system does not list shows as
// calendar 1; values outside their lists show nothing.
TEST_F(PreferenceDialogTest, AStoredSetShowsItsValues) {
    AddPreferenceSet(7, 2, "Odd", {{45, 99}, {72, 4}, {80, 2}, {51, 0}, {63, 1}, {89, 3}, {62, 0}, {93, 3}});
    AddPreferenceSet(8, 3, "Out", {{72, 7}, {80, 5}, {89, 9}});
    std::vector<std::string> odd, out, first;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        first = {PrefRowValue(d, 0)};
        PrefChooseSet(d, "Odd");
        for (int row : {0, 7, 8, 14, 15, 17, 18}) odd.push_back(PrefRowValue(d, row));
        PrefChooseSet(d, "Out");
        for (int row : {7, 8, 17}) out.push_back(PrefRowValue(d, row));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_EQ((std::vector<std::string>{first[0], "Seconds", "None", "No Helpbar", "Multiple", "Line of Visibility Mode", "3"}), odd);
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), out);
}

// The name: empty (2), 36 characters or more (3) and another set's (4) are refused;
// Add gives the set the highest record id of table 53 + 1 and the smallest number no set uses;
// Update keeps both; saving the organisation's current set puts it into effect at once.
TEST_F(PreferenceDialogTest, NamesAreCheckedAndSetsNumberedAsTheyAreStored) {
    AddPreferenceSet(40, 1, "Standard");
    AddPreferenceSet(41, 3, "Third");
    SetCurrentPreferenceSet(3);
    int32_t highest = 0;
    {
        RepoTableLock lock(53, 0);
        WalkTableInIndexOrder(53, 0, [&](const uint8_t* r) { highest = std::max(highest, bytes::load_i32(r, 0)); });
    }
    ASSERT_GE(highest, 41);
    struct Step {
        const char* select;  // "" none: New, then Add
        std::string name;
        int message;  // 0: stored
    };
    const Step steps[] = {
        {"", "", 2},
        {"", "   ", 2},
        {"", std::string(36, 'x'), 3},
        {"", "Standard", 4},
        {"Third", "Standard", 4},
        {"", "Second", 0},
        {"", std::string(35, 'y'), 0},
    };
    std::vector<std::string> listed;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            presenter_->clear();
            if (*s.select) PrefChooseSet(d, s.select);
            else PrefClick(d, 1);
            SetDlgItemTextA(d, 450, s.name.c_str());
            PrefClick(d, 402);
            if (s.message) {
                EXPECT_EQ(1u, presenter_->boxes().size());
                if (!presenter_->boxes().empty()) {
                    EXPECT_EQ(FormatCatalogMessage(s.message, 0), presenter_->boxes()[0].text);
                }
            } else {
                EXPECT_TRUE(presenter_->boxes().empty());
            }
        }
        // Update of the current set: its new values are in effect at once.
        PrefChooseSet(d, "Third");
        presenter_->onDialog("EDITDLG", [](HWND e) {
            SetDlgItemTextA(e, 450, "25");
            PrefClick(e, IDOK);
        });
        PrefOpenRow(d, 16);
        PrefClick(d, 402);
        listed = ListBoxTexts(d, 401);
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_EQ(25, OrgValues().autosaveMinutes);
    EXPECT_EQ((std::vector<std::string>{"Second", "Standard", "Third", std::string(35, 'y')}), listed);
    std::vector<std::vector<int32_t>> stored;
    for (const StoredSet& s : StoredPreferenceSets()) stored.push_back({s.id, s.number});
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{40, 1}, {41, 3}, {highest + 1, 2}, {highest + 2, 4}}), stored);
}

// Delete: nothing loaded (20); set 1 and the current set are kept (156); the question cancelled
// keeps the set; confirmed, the set goes and the dialog starts a new one; a failed delete says why.
// Apply without a loaded set is refused (20).
TEST_F(PreferenceDialogTest, DeleteAndApplyAreRefusedWhereTheyMustBe) {
    AddPreferenceSet(40, 1, "Standard");
    AddPreferenceSet(41, 2, "Current");
    AddPreferenceSet(42, 3, "Spare");
    SetCurrentPreferenceSet(2);
    struct Step {
        const char* select;
        int button;
        int answer;
        int failing;  // operation that fails, 0 none
        std::vector<std::string> listed;
        std::string said;
    };
    const Step steps[] = {
        {"", 404, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(20, 0)},
        {"", 406, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(20, 0)},
        {"Standard", 404, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(156, 0)},
        {"Current", 404, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(156, 0)},
        {"Spare", 404, IDCANCEL, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(173, 0)},
        {"Spare", 404, IDOK, repo_op::Delete, {"Current", "Spare", "Standard"}, FormatCatalogMessage(0, 13)},
        {"Spare", 404, IDOK, 0, {"Current", "Standard"}, FormatCatalogMessage(173, 0)},
    };
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.select) + " " + std::to_string(s.button));
            presenter_->clear();
            if (*s.select) PrefChooseSet(d, s.select);
            if (s.answer) presenter_->answer(s.answer);
            g_failingPreferenceOperation = s.failing;
            PrefClick(d, s.button);
            g_failingPreferenceOperation = 0;
            EXPECT_EQ(s.listed, ListBoxTexts(d, 401));
            EXPECT_FALSE(presenter_->boxes().empty());
            if (!presenter_->boxes().empty()) {
                EXPECT_EQ(s.said, presenter_->boxes().back().text);
            }
        }
        EXPECT_EQ("", PrefText(d, 450)) << "after the delete a new set";
        EXPECT_EQ("&Add", PrefText(d, 402));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 406)));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
}

// OK stores and closes; a store that fails says why and keeps the dialog open. Cancel writes table
// 53 back; when that fails the dialog says why and stays. Without an organisation the dialog says
// why it cannot open.
TEST_F(PreferenceDialogTest, OkAndCancelCloseOnlyWhatWasStored) {
    bool openAfterFailedOk = false, openAfterFailedCancel = false;
    std::vector<std::string> said;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        SetDlgItemTextA(d, 450, "Kept");
        g_failingPreferenceOperation = repo_op::Add;
        PrefClick(d, 407);
        g_failingPreferenceOperation = 0;
        openAfterFailedOk = IsWindowVisible(d) != FALSE;
        g_failingPreferenceOperation = repo_op::WriteBack;
        PrefClick(d, 2);
        g_failingPreferenceOperation = 0;
        openAfterFailedCancel = IsWindowVisible(d) != FALSE;
        for (const MessageBoxRequest& box : presenter_->boxes()) said.push_back(box.text);
        PrefClick(d, 407);
    });
    EXPECT_EQ(IDCANCEL, ShowPreferenceDialog(0));
    EXPECT_TRUE(openAfterFailedOk);
    EXPECT_TRUE(openAfterFailedCancel);
    ASSERT_EQ(2u, said.size());
    for (const std::string& text : said) EXPECT_EQ(FormatCatalogMessage(0, 13), text);
    ASSERT_EQ(1u, StoredPreferenceSets().size());
    EXPECT_EQ("Kept", StoredPreferenceSets()[0].name);

    presenter_->clear();
    CloseViewTables();
    ASSERT_EQ(CloseOrganization(), 0);
    EXPECT_EQ(IDCANCEL, ShowPreferenceDialog(0));
    EXPECT_EQ(1u, presenter_->boxes().size());
}

// Typing a name selects the first row when none is selected, so that a double click has a row.
TEST_F(PreferenceDialogTest, TypingANameSelectsTheFirstRow) {
    LRESULT before = 0, after = -2;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        before = SendDlgItemMessageA(d, 140, LB_GETCURSEL, 0, 0);
        SetDlgItemTextA(d, 450, "N");
        after = SendDlgItemMessageA(d, 140, LB_GETCURSEL, 0, 0);
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_EQ(LB_ERR, before);
    EXPECT_EQ(0, after);
}

}  // namespace
