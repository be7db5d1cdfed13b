// The phi dialog driven as the diagram opens it: phi uses shared by shapes of the same phi,
// reference number and copy, split and merged when a shape changes; the general page's checks; the
// Data Flow tab before Apply; the state page's new states; the data fields page's list. Numbers and
// texts are stated as literals.
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

class PhiPagesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        process_ = newProcess("Phi Pages");
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        order_ = addPhi("Order", 2);
        invoice_ = addPhi("Invoice", 0);
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }

    static int32_t addPhi(const char* name, int32_t copies) {
        std::vector<uint8_t> r(122, 0);
        bytes::store_padded(r.data(), 4, 36, name);
        EXPECT_EQ(AddNamedRecordTable12(r.data()), 0);
        bytes::store_i32(r.data(), 50, copies);
        bytes::store_i32(r.data(), 54, 0x0000FF);  // copy 1 red
        bytes::store_i32(r.data(), 58, 0x00FF00);  // copy 2 green
        EXPECT_EQ(addOrgRecord(12, r), 0);
        return bytes::load_i32(r.data(), 0);
    }
    static int32_t addDataField(int32_t key, const char* name, uint8_t type) {
        std::vector<uint8_t> r(348, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = type;
        EXPECT_EQ(addOrgRecord(58, r), 0);
        return key;
    }
    static void addUse(int32_t key, int32_t phi, const char* name, const char* number, char copy, int32_t count) {
        std::vector<uint8_t> r(126, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, phi);
        bytes::store_padded(r.data(), 8, 36, name);
        bytes::store_text(r.data(), 44, 3, number);
        r[47] = static_cast<uint8_t>(copy);
        bytes::store_i32(r.data(), 66, count);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 16, r.data()), 0);
    }
    static void addUseField(int32_t key, int32_t use, int32_t field, int32_t position) {
        std::vector<uint8_t> r(44, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, use);
        bytes::store_i32(r.data(), 8, field);
        bytes::store_i32(r.data(), 12, position);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 62, r.data()), 0);
    }
    static std::vector<uint8_t> use(int32_t key) {
        std::vector<std::vector<uint8_t>> found;
        if (!FindRecordsLocked(16, 0, key, found) || found.empty()) return {};
        return found.front();
    }
    static int32_t useCount(int32_t key) {
        const std::vector<uint8_t> u = use(key);
        return u.empty() ? -1 : bytes::load_i32(u.data(), 66);
    }
    static std::vector<int32_t> fieldsOf(int32_t useKey) {
        std::vector<std::vector<uint8_t>> found;
        std::vector<int32_t> fields;
        if (FindRecordsLocked(62, 1, useKey, found)) {
            for (const auto& f : found) fields.push_back(bytes::load_i32(f.data(), 8));
        }
        return fields;
    }

    static HWND pageOf(const char* name) {
        const std::vector<HWND> pages = ObjectDialogPages();
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (names[i] == name) return pages[i];
        }
        return 0;
    }
    static int positionOf(const char* name) {
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
    static void showTab(HWND host, const char* name) {
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(positionOf(name)), 0);
    }
    static int currentTab(HWND host) { return static_cast<int>(SendMessageA(GetDlgItem(host, 109), TCM_GETCURSEL, 0, 0)); }

    // Opens the phi dialog on the use key as the diagram does for a phi shape; `drive` gets the host
    // and the general page; the dialog then ends with `command` (OK 1, Cancel 2). The shape's use
    // key afterwards.
    int32_t run(int32_t key, const std::function<void(HWND host, HWND general)>& drive, int command = 1) {
        presenter_->onDialog("SAMPLESPHI", [&](HWND host) {
            HWND general = pageOf("PHI");
            ASSERT_NE(general, 0u);
            drive(host, general);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        ObjectDialogWorkingData().elementIndex = -1;
        int32_t k = key;
        OpenPhiObjectDialog(0, 1, &k, 6);
        return k;
    }
    static void pick(HWND general, int32_t phi) {
        HWND combo = GetDlgItem(general, 1013);
        const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == phi) {
                SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageA(general, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), static_cast<LPARAM>(combo));
                return;
            }
        }
        ADD_FAILURE() << "phi " << phi << " not listed";
    }
    static void chooseAccess(HWND general, int access) { SendDlgItemMessageA(general, 704, CB_SETCURSEL, static_cast<WPARAM>(access), 0); }
    // A new shape of the phi with the reference number; its use key.
    int32_t newShape(int32_t phi, const char* number) {
        return run(0, [&](HWND, HWND general) {
            pick(general, phi);
            chooseAccess(general, 0);
            SetDlgItemTextA(general, 1002, number);
        });
    }
    int32_t changeNumber(int32_t key, const char* number) {
        return run(key, [&](HWND, HWND general) { SetDlgItemTextA(general, 1002, number); });
    }

    int32_t process_ = 0;
    int32_t order_ = 0;
    int32_t invoice_ = 0;
};

TEST_F(PhiPagesTest, ShapesOfOneIdentityShareAUseThatSplitsAndMerges) {
    const int32_t first = newShape(order_, "5");
    ASSERT_NE(first, 0);
    const std::vector<uint8_t> u = use(first);
    ASSERT_FALSE(u.empty());
    EXPECT_EQ(bytes::load_i32(u.data(), 4), order_);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.data() + 8), 36), std::string("Order") + std::string(30, ' ') + '\0');
    EXPECT_EQ(bytes::load_text(u.data(), 44, 3), "05");
    EXPECT_EQ(u[47], '0');
    EXPECT_EQ(useCount(first), 1);

    EXPECT_EQ(newShape(order_, "05"), first);
    EXPECT_EQ(useCount(first), 2);

    // One of the two shapes changes its reference number: the other keeps the record alone.
    const int32_t moved = changeNumber(first, "6");
    EXPECT_NE(moved, first);
    EXPECT_EQ(useCount(first), 1);
    EXPECT_EQ(useCount(moved), 1);
    EXPECT_EQ(bytes::load_text(use(moved).data(), 44, 3), "06");

    // The last shape of that use moves back: the two merge, the emptied use goes with its fields.
    addDataField(301, "Amount", 1);
    addDataField(302, "Customer", 0);
    addUseField(801, moved, 301, 0);
    addUseField(802, first, 302, 0);
    presenter_->clear();
    EXPECT_EQ(changeNumber(moved, "05"), first);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(useCount(first), 2);
    EXPECT_TRUE(use(moved).empty());
    EXPECT_TRUE(fieldsOf(moved).empty());
    EXPECT_EQ(fieldsOf(first), std::vector<int32_t>({302}));
}

TEST_F(PhiPagesTest, AShapeOfASharedUseJoinsAnExistingUseOfItsNewIdentity) {
    addUse(40, order_, "Order", "05", '0', 2);
    addUse(41, order_, "Order", "07", '0', 1);
    EXPECT_EQ(changeNumber(40, "7"), 41);
    EXPECT_EQ(useCount(40), 1);
    EXPECT_EQ(useCount(41), 2);
}

TEST_F(PhiPagesTest, GeneralPageChecks) {
    struct Case {
        const char* name;
        bool makeCopy;
        const char* copyNumber;
        const char* abbreviation;
        int refused;
        const char* box;
    } const cases[] = {
        {"copy number 0", true, "0", "", 1, "Please give a copy number from 1 to 9."},
        {"copy number 10", true, "10", "", 1, "Please give a copy number from 1 to 9."},
        {"no copy number", true, "", "", 1, "Please give a copy number from 1 to 9."},
        {"9 characters", false, "", "ABCDEFGHI", 1, "Too long: an abbreviation has at most 8 bytes, an identifier at most 10."},
        {"3 characters", false, "", "ABC", 0, nullptr},
        {"copy 2 of 2", true, "2", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        int refuse = -1;
        std::vector<uint8_t> edited;
        run(0, [&](HWND, HWND general) {
            pick(general, order_);
            chooseAccess(general, 1);
            if (c.makeCopy) {
                CheckDlgButton(general, 1033, BST_CHECKED);
                SendMessageA(general, WM_COMMAND, MAKEWPARAM(1033, BN_CLICKED), 0);
                SetDlgItemTextA(general, 1020, c.copyNumber);
            }
            SetDlgItemTextA(general, 451, c.abbreviation);
            refuse = 0;
            SendMessageA(general, 1174, 0, reinterpret_cast<LPARAM>(&refuse));
            edited.assign(ObjectDialogWorkingData().phiUse, ObjectDialogWorkingData().phiUse + 126);
        }, 2);
        EXPECT_EQ(refuse, c.refused);
        if (c.box) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text, c.box);
            continue;
        }
        EXPECT_TRUE(presenter_->boxes().empty());
        if (c.makeCopy) {
            EXPECT_EQ(edited[47], '2');
            EXPECT_EQ(bytes::load_u32(edited.data(), 62), 0x00FF00u);
        } else {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(edited.data() + 49), 9), std::string("ABC     \0", 9));
        }
        EXPECT_EQ(edited[48], 1);
    }
}

// I&mage (990) opens the document the phi's attachment (byte 98, table 44) names; a phi without one
// says so. The attached image is gone from the disk here, so the opener asks for a program instead.
TEST_F(PhiPagesTest, ImageButton_OpensThePhisAttachedImageOrSaysThereIsNone) {
    std::vector<uint8_t> attachment(369, 0);
    bytes::store_i32(attachment.data(), 0, 7);
    bytes::store_text(attachment.data(), 4, 256, "/nonexistent-procyra/order.bmp");
    ASSERT_EQ(addOrgRecord(44, attachment), 0);
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(12, 0, order_, found));
    ASSERT_EQ(found.size(), 1u);
    bytes::store_i32(found[0].data(), 98, 7);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 12, found[0].data()), 0);

    run(0, [&](HWND, HWND general) {
        pick(general, invoice_);
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(990, BN_CLICKED), 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, "This object has no document to open.");
        EXPECT_TRUE(presenter_->fileRequests().empty());
        pick(general, order_);
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(990, BN_CLICKED), 0);
        EXPECT_EQ(presenter_->boxes().size(), 1u);
        ASSERT_EQ(presenter_->fileRequests().size(), 1u);
        ASSERT_FALSE(presenter_->fileRequests()[0].filters.empty());
        EXPECT_EQ(presenter_->fileRequests()[0].filters[0].description, "Text editor (*.exe)");
    }, 2);
}

// 4471 is 70007's low 16 bits: another use, never a stand-in for the one chosen.
TEST_F(PhiPagesTest, AUseKeyAbove16BitsIsTheUseTaken) {
    addUse(4471, invoice_, "Invoice", "03", '0', 1);
    addUse(70007, order_, "Order", "09", '0', 1);
    std::vector<uint8_t> edited;
    int refuse = -1;
    run(0, [&](HWND, HWND general) {
        CheckRadioButton(general, 642, 6421, 6421);
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(6421, BN_CLICKED), 0);
        HWND combo = GetDlgItem(general, 285);
        const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Order 09"));
        ASSERT_GE(at, 0);
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(285, CBN_SELCHANGE), static_cast<LPARAM>(combo));
        chooseAccess(general, 1);
        refuse = 0;
        SendMessageA(general, 1174, 0, reinterpret_cast<LPARAM>(&refuse));
        edited.assign(ObjectDialogWorkingData().phiUse, ObjectDialogWorkingData().phiUse + 126);
    }, 2);
    EXPECT_EQ(refuse, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    ASSERT_EQ(edited.size(), 126u);
    EXPECT_EQ(bytes::load_i32(edited.data(), 4), order_);
    EXPECT_EQ(bytes::load_text(edited.data(), 44, 3), "09");
}

TEST_F(PhiPagesTest, ACopyNumberAboveThePhisCopiesRaisesThemAfterTheQuestion) {
    presenter_->answer(IDOK);
    const int32_t key = run(0, [&](HWND, HWND general) {
        pick(general, invoice_);
        chooseAccess(general, 0);
        CheckDlgButton(general, 1033, BST_CHECKED);
        SetDlgItemTextA(general, 1020, "3");
    });
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The phi has fewer copies than this copy number. Raise its number of copies?");
    EXPECT_EQ(use(key)[47], '3');
    std::vector<std::vector<uint8_t>> phi;
    ASSERT_TRUE(FindRecordsLocked(12, 0, invoice_, phi));
    ASSERT_EQ(phi.size(), 1u);
    EXPECT_EQ(bytes::load_i32(phi[0].data(), 50), 3);
}

TEST_F(PhiPagesTest, TheDataFlowTabOfANewShapeWaitsForApply) {
    bool refusedBeforeApply = false, allowedAfterApply = false;
    std::string box;
    run(0, [&](HWND host, HWND general) {
        pick(general, order_);
        chooseAccess(general, 0);
        ASSERT_GE(positionOf("MAPPHNorvik"), 0);
        showTab(host, "MAPPHNorvik");
        refusedBeforeApply = currentTab(host) == 0;
        if (!presenter_->boxes().empty()) box = presenter_->boxes().back().text;
        SendMessageA(host, WM_COMMAND, 402, 0);
        showTab(host, "MAPPHNorvik");
        allowedAfterApply = currentTab(host) == positionOf("MAPPHNorvik");
    });
    EXPECT_TRUE(refusedBeforeApply);
    EXPECT_EQ(box, "The general page has changes that are not applied yet. Please press Apply before editing the data mapping.");
    EXPECT_TRUE(allowedAfterApply);
}

TEST_F(PhiPagesTest, ATypedStateBecomesAChoiceOfThePhisStateDecision) {
    const auto typeState = [&](int32_t key, const char* state) {
        return run(key, [&](HWND host, HWND general) {
            if (key == 0) {
                pick(general, order_);
                chooseAccess(general, 0);
            }
            showTab(host, "STATEPHI");
            HWND page = pageOf("STATEPHI");
            ASSERT_EQ(currentTab(host), positionOf("STATEPHI"));
            SetDlgItemTextA(page, 1013, state);
        });
    };
    const int32_t key = typeState(0, "Open");
    ASSERT_NE(key, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    std::vector<std::vector<uint8_t>> decisions, choices;
    ASSERT_TRUE(FindRecordsLocked(39, 3, order_, decisions));
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(bytes::load_trimmed(decisions[0].data(), 4, 36), "Phi State");
    EXPECT_EQ(decisions[0][48], 1);
    const int32_t decision = bytes::load_i32(decisions[0].data(), 0);
    ASSERT_TRUE(FindRecordsLocked(47, 2, decision, choices));
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(bytes::load_trimmed(choices[0].data(), 4, 36), "Open");

    // The same name again takes the existing state.
    typeState(key, "Open");
    decisions.clear();
    choices.clear();
    ASSERT_TRUE(FindRecordsLocked(39, 3, order_, decisions));
    ASSERT_TRUE(FindRecordsLocked(47, 2, decision, choices));
    EXPECT_EQ(decisions.size(), 1u);
    EXPECT_EQ(choices.size(), 1u);
}

TEST_F(PhiPagesTest, ANewUseStartsWithThePhisDefaultFields) {
    addDataField(301, "Amount", 1);
    addDataField(302, "Customer", 0);
    for (const auto& [key, field, position] : {std::tuple{1, 302, 1}, std::tuple{2, 301, 0}}) {
        std::vector<uint8_t> r(24, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, order_);
        bytes::store_i32(r.data(), 8, field);
        bytes::store_i32(r.data(), 12, position);
        ASSERT_EQ(addOrgRecord(65, r), 0);
    }
    const int32_t key = newShape(order_, "");
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(62, 1, key, found));
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return bytes::load_i32(a.data(), 12) < bytes::load_i32(b.data(), 12); });
    EXPECT_EQ(bytes::load_i32(found[0].data(), 8), 301);
    EXPECT_EQ(bytes::load_i32(found[1].data(), 8), 302);
    for (const auto& f : found) EXPECT_EQ(std::vector<uint8_t>(f.begin() + 16, f.begin() + 19), std::vector<uint8_t>(3, 0));
}

TEST_F(PhiPagesTest, DataFieldsPageRefusesGapsAndTwins) {
    addDataField(301, "Amount", 1);
    addDataField(302, "Customer", 0);
    const std::map<int32_t, std::string> names = {{301, "Amount"}, {302, "Customer"}};
    struct Case {
        const char* name;
        std::vector<int32_t> fields;
        int insertAt;  // an empty row inserted there afterwards; -1 none
        const char* box;
        std::vector<int32_t> stored;
    } const cases[] = {
        {"two fields", {302, 301}, -1, nullptr, {302, 301}},
        {"a gap", {302, 301}, 1, "The list has an empty row between its entries, or an entry that can no longer be chosen. Please correct it.", {}},
        {"twice", {302, 302}, -1, "This entry is listed twice. Please remove one of them.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        int refuse = -1;
        const int32_t key = run(0, [&](HWND host, HWND general) {
            pick(general, order_);
            chooseAccess(general, 0);
            showTab(host, "FIELDPHI");
            HWND page = pageOf("FIELDPHI");
            HWND grid = GetDlgItem(page, 9004);
            ASSERT_NE(FindPageGrid(grid), nullptr);
            const FieldsGridUser user{grid, FindPageGrid(grid)};
            EXPECT_EQ(bytes::load_i32(user.g->definition, 4), 3);  // #, Data field, type
            for (size_t row = 0; row < c.fields.size(); ++row)
                EXPECT_TRUE(user.choose(static_cast<int32_t>(row), 1, names.at(c.fields[row])));
            if (c.insertAt >= 0) {
                user.click(c.insertAt, 1);
                SendMessageA(page, WM_COMMAND, MAKEWPARAM(141, BN_CLICKED), 0);
            }
            refuse = 0;
            SendMessageA(page, 1174, 0, reinterpret_cast<LPARAM>(&refuse));
        }, c.box ? 2 : 1);
        if (c.box) {
            EXPECT_EQ(refuse, 1);
            ASSERT_FALSE(presenter_->boxes().empty());
            EXPECT_EQ(presenter_->boxes()[0].text, c.box);
            continue;
        }
        EXPECT_EQ(refuse, 0);
        std::vector<std::vector<uint8_t>> found;
        ASSERT_TRUE(FindRecordsLocked(62, 1, key, found));
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return bytes::load_i32(a.data(), 12) < bytes::load_i32(b.data(), 12); });
        std::vector<int32_t> stored;
        for (const auto& f : found) stored.push_back(bytes::load_i32(f.data(), 8));
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(PhiPagesTest, TheDiagramOpensThePhiSetWithItsFivePages) {
    std::vector<std::string> pages;
    presenter_->onDialog("SAMPLESPHI", [&](HWND host) {
        pages = ObjectDialogPageTemplates();
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    int32_t state = 1, key = 0, high = 0;
    OpenObjectPropertyDialog(0, 6, &state, &key, &high, -1);
    EXPECT_EQ(pages, std::vector<std::string>({"PHI", "STATEPHI", "FIELDPHI", "MAPPHNorvik", "NOTESPHI"}));
    EXPECT_EQ(key, 0);
    // A shape marked deleted (state 0), or a caller without a state value, opens nothing.
    pages.clear();
    state = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 6, &state, &key, &high, -1), 0);
    EXPECT_EQ(OpenObjectPropertyDialog(0, 6, nullptr, &key, &high, -1), 0);
    EXPECT_TRUE(pages.empty());
}

TEST(PhiUseNames, DisplayNameAndCopySuffix) {
    struct Case {
        const char* number;
        char copy;
        const char* shown;
    } const cases[] = {{"00", '0', "Order"}, {"05", '0', "Order 05"}, {"00", '3', "Order C3"}, {"12", '9', "Order 12 C9"}};
    for (const Case& c : cases) {
        uint8_t use[126] = {};
        bytes::store_padded(use, 8, 36, "Order");
        bytes::store_text(use, 44, 3, c.number);
        use[47] = static_cast<uint8_t>(c.copy);
        EXPECT_EQ(FormatPhiUseName(use), c.shown);
    }
    EXPECT_EQ(DigitCharToIndex('1'), 0);
    EXPECT_EQ(DigitCharToIndex('9'), 8);
}

std::string PhiNoteStored(int32_t phi) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(12, 0, phi, found) || found.empty()) return "<no phi>";
    const int32_t key = bytes::load_i32(found.front().data(), 102);
    char text[512] = {};
    ReadNoteTextInto(key, text, sizeof text);
    return text;
}

TEST_F(PhiPagesTest, TheNotesTabEditsThePhisGeneralNoteAndKeepsItsOtherSections) {
    // The phi's stored notes: a general section and a second one.
    const int32_t textKey = StoreNewNoteText("<Notes><Note-1>old</Note-1><Note1>kept</Note1></Notes>");
    ASSERT_NE(textKey, 0);
    {
        std::vector<std::vector<uint8_t>> found;
        ASSERT_TRUE(FindRecordsLocked(12, 0, order_, found));
        std::vector<uint8_t> phi = found.front();
        bytes::store_i32(phi.data(), 102, textKey);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 12, phi.data()), 0);
    }
    std::string shown;
    const int32_t key = run(0, [&](HWND host, HWND general) {
        pick(general, order_);
        chooseAccess(general, 0);
        showTab(host, "NOTESPHI");
        HWND notes = pageOf("NOTESPHI");
        char text[128] = {};
        GetDlgItemTextA(notes, 702, text, sizeof text);
        shown = text;
        SetDlgItemTextA(notes, 702, "new");
    });
    ASSERT_NE(key, 0);
    EXPECT_EQ(shown, "old");
    EXPECT_EQ(PhiNoteStored(order_), "<Notes><Note-1>new</Note-1><Note1>kept</Note1></Notes>");

    // Reopened, the Notes tab shows the stored text; an OK there (the general page unchecked) keeps
    // the phi's key on the phi.
    run(key, [&](HWND host, HWND) {
        showTab(host, "NOTESPHI");
        HWND notes = pageOf("NOTESPHI");
        char text[128] = {};
        GetDlgItemTextA(notes, 702, text, sizeof text);
        shown = text;
        SetDlgItemTextA(notes, 702, "newer");
    });
    EXPECT_EQ(shown, "new");
    EXPECT_EQ(PhiNoteStored(order_), "<Notes><Note-1>newer</Note-1><Note1>kept</Note1></Notes>");

    // A phi typed as a new name does not take the notes of the phi picked before; the question names
    // both.
    std::string question;
    const int32_t other = run(0, [&](HWND host, HWND general) {
        pick(general, order_);
        chooseAccess(general, 0);
        SetDlgItemTextA(general, 1013, "Receipt");
        presenter_->onDialog("MESS1", [&question](HWND dialog) {
            char text[400] = {};
            GetDlgItemTextA(dialog, 286, text, sizeof text);
            question = text;
            EndDialog(dialog, mess_button::Add);
        });
        showTab(host, "NOTESPHI");
        HWND notes = pageOf("NOTESPHI");
        char text[128] = {};
        GetDlgItemTextA(notes, 702, text, sizeof text);
        shown = text;
        SetDlgItemTextA(notes, 702, "for receipts");
    });
    ASSERT_NE(other, 0);
    EXPECT_EQ(question, "The name \"Receipt\" differs from the phi \"Order\" chosen before. Update renames \"Order\"; "
                        "Add makes or takes a phi named \"Receipt\".");
    EXPECT_EQ(shown, "");
    EXPECT_EQ(PhiNoteStored(bytes::load_i32(use(other).data(), 4)), "<Notes><Note-1>for receipts</Note-1></Notes>");
    EXPECT_EQ(PhiNoteStored(order_), "<Notes><Note-1>newer</Note-1><Note1>kept</Note1></Notes>");
}

}  // namespace
