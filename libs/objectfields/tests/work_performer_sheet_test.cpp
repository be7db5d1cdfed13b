// The work performer sheet (code 36): a new class with its derived class and file texts, the name
// checks (the predefined base class's name is refused), the parameters grid (a chosen field, a field
// twice, a gap), operations, and delete with the applications that referred to the class.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"

#include <functional>
#include <string>
#include <vector>

namespace work_performer_sheet_test {

constexpr int kName = 450, kList = 401, kDerived = 470, kBitmap = 222, kLog = 223, kScript = 224, kNext = 402,
              kDelete = 404, kCancel = 2, kTab = 109, kGrid = 9002, kInsertRow = 141, kCellList = 111,
              kListButton = 900, kSelected = 410, kAdd = 555, kEditor = 100;

class WorkPerformerSheetTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        // The predefined base class, which the list does not show.
        addClass(1, "WorkPerformerObject", 1);
    }
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("WORKPERFSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            if (IsWindow(sheet) && IsWindow(general())) ClickItem(general(), kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        callFields(36, 0);
    }
    HWND pageWith(int id, int other) const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, id) && (other == 0 || GetDlgItem(w, other))) return w;
        return 0;
    }
    HWND general() const { return pageWith(kList, kDerived); }
    HWND operations() const { return pageWith(kSelected, 0); }
    HWND parameters() const { return pageWith(kGrid, kInsertRow); }
    HWND grid() const { return GetDlgItem(parameters(), kGrid); }
    void selectTab(int index) { SendMessageA(GetDlgItem(sheet_, kTab), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    // A click on the cell: columns weighted 4, 25, 7 and 20 over the width less the scroll bar.
    void goTo(int row, int column) {
        RECT place{}, reference{};
        GetWindowRect(grid(), &place);
        GetWindowRect(GetDlgItem(parameters(), kName), &reference);
        const int rowHeight = reference.bottom - reference.top;
        const double factor = (place.right - place.left - 20) / 56.0;
        const int weights[] = {4, 25, 7, 20};
        int left = 0;
        for (int c = 0; c < column; ++c) left += static_cast<int>(factor * weights[c]);
        const int x = left + static_cast<int>(factor * weights[column]) / 2;
        const int y = rowHeight + row * rowHeight + rowHeight / 2;
        SendMessageA(grid(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        SendMessageA(grid(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    void chooseField(int row, const std::string& text) {
        goTo(row, 1);
        SendMessageA(grid(), WM_COMMAND, MAKEWPARAM(kListButton, BN_CLICKED), 0);
        HWND list = GetDlgItem(grid(), kCellList);
        ASSERT_NE(list, HWND{0});
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_GE(at, 0) << text;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid(), WM_COMMAND, MAKEWPARAM(kCellList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    void addClass(int32_t key, const std::string& name, uint8_t predefined = 0, int32_t bitmap = 0) {
        std::vector<uint8_t> r(112, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        bytes::store_i32(r.data(), 40, predefined ? 0 : 1);  // derived from the base class
        bytes::store_i32(r.data(), 44, bitmap);
        r[62] = predefined;
        ASSERT_EQ(addOrgRecord(88, r), 0);
    }
    void addField(int32_t key, const std::string& name, uint8_t type) {
        namespace field = records::data_field_record;
        records::RecordBuffer r(field::size);
        r.set(field::key, key);
        r.set(field::name, name);
        r.set(field::data_type, type);
        addRecord(58, r);
    }
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    const std::vector<uint8_t>* classNamed(const std::string& name) {
        stored_ = records(88);
        for (auto& r : stored_)
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return &r;
        return nullptr;
    }
    std::string attachmentText(int32_t key) {
        for (auto& r : records(44))
            if (bytes::load_i32(r.data(), 0) == key) return bytes::load_trimmed(r.data(), 4, 256);
        return "(none)";
    }

    HWND sheet_ = 0;
    std::vector<std::vector<uint8_t>> stored_;
};

TEST_F(WorkPerformerSheetTest, NewClass_DerivedFromTheBaseClass_TextsStoredAsAttachments) {
    std::string derivedShown;
    run([&](HWND) {
        char text[64] = {};
        GetDlgItemTextA(general(), kDerived, text, sizeof text);
        derivedShown = text;
        TypeInto(general(), kName, "Scanner");
        TypeInto(general(), kBitmap, "scan.bmp");
        TypeInto(general(), kScript, "scan.js");
        ClickItem(general(), kNext);
    });
    EXPECT_EQ(bytes::load_trimmed(derivedShown.data(), 0, derivedShown.size()), "WorkPerformerObject");
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto* scanner = classNamed("Scanner");
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(bytes::load_i32(scanner->data(), 40), 1);
    EXPECT_EQ(attachmentText(bytes::load_i32(scanner->data(), 44)), "scan.bmp");
    EXPECT_EQ(bytes::load_i32(scanner->data(), 48), 0);
    EXPECT_EQ(attachmentText(bytes::load_i32(scanner->data(), 52)), "scan.js");
    EXPECT_EQ((*scanner)[62], 0);
}

// Emptying a stored text deletes its attachment; the class forgets its key, so that the next save
// and the delete do not trip over the record that is gone.
TEST_F(WorkPerformerSheetTest, EmptiedText_KeyCleared_SavingAgainAndDeleteSucceed) {
    const size_t attachments = records(44).size();
    run([&](HWND) {
        TypeInto(general(), kName, "Scanner");
        TypeInto(general(), kBitmap, "scan.bmp");
        TypeInto(general(), kLog, "scan.log");
        ClickItem(general(), kNext);
    });
    const auto* scanner = classNamed("Scanner");
    ASSERT_NE(scanner, nullptr);
    const int32_t logKey = bytes::load_i32(scanner->data(), 48);
    ASSERT_EQ(attachmentText(logKey), "scan.log");

    run([&](HWND) {
        SelectListEntry(general(), "Scanner");
        TypeInto(general(), kLog, "");
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    scanner = classNamed("Scanner");
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(bytes::load_i32(scanner->data(), 48), 0);
    EXPECT_EQ(attachmentText(logKey), "(none)");
    EXPECT_EQ(attachmentText(bytes::load_i32(scanner->data(), 44)), "scan.bmp");

    run([&](HWND) {
        SelectListEntry(general(), "Scanner");
        TypeInto(general(), kScript, "scan.js");
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    scanner = classNamed("Scanner");
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(attachmentText(bytes::load_i32(scanner->data(), 52)), "scan.js");

    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "Scanner");
        ClickItem(general(), kDelete);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(173)});
    EXPECT_EQ(classNamed("Scanner"), nullptr);
    EXPECT_EQ(records(44).size(), attachments);
}

TEST_F(WorkPerformerSheetTest, Names_BaseClassNameIs703) {
    addClass(2, "Printer");
    const struct {
        std::string name;
        int32_t message;
    } cases[] = {
        {"WorkPerformerObject", 703}, {"", 2}, {std::string(36, 'w'), 3}, {"Printer", 4}, {"Folder", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        run([&](HWND) {
            TypeInto(general(), kName, c.name);
            ClickItem(general(), kNext);
        });
        if (c.message == 0) {
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_NE(classNamed(c.name), nullptr);
        } else {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(c.message)});
        }
    }
    EXPECT_EQ(records(88).size(), 3u);
}

TEST_F(WorkPerformerSheetTest, Parameters_ChosenFieldStoredInRowOrder_TwiceIs60_GapIs117) {
    addField(31, "Amount", 1);
    addField(33, "Customer", 0);
    run([&](HWND) {
        TypeInto(general(), kName, "Scanner");
        selectTab(2);
        ASSERT_NE(parameters(), HWND{0});
        chooseField(0, "Customer");
        chooseField(1, "Amount");
        ClickItem(parameters(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto* scanner = classNamed("Scanner");
    ASSERT_NE(scanner, nullptr);
    const int32_t key = bytes::load_i32(scanner->data(), 0);
    std::vector<std::vector<int32_t>> stored;
    for (auto& p : records(89))
        stored.push_back({bytes::load_i32(p.data(), 4), bytes::load_i32(p.data(), 8), bytes::load_i32(p.data(), 12), p[16], p[19]});
    // owner, data field, order, first flag (0 once a field was chosen), owner kind
    EXPECT_EQ(stored, (std::vector<std::vector<int32_t>>{{key, 33, 1, 0, 1}, {key, 31, 2, 0, 1}}));

    const struct {
        std::vector<std::pair<int, std::string>> rows;
        int32_t message;
    } cases[] = {
        {{{0, "Amount"}, {1, "Amount"}}, 60},
        {{{0, "Amount"}, {1, "Customer"}, {2, "Amount"}}, 60},
        {{{0, "Amount"}, {2, "Customer"}}, 117},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        presenter_->clear();
        run([&](HWND) {
            TypeInto(general(), kName, "Folder " + std::to_string(c.message) + std::to_string(c.rows.size()));
            selectTab(2);
            for (const auto& [row, field] : c.rows) chooseField(row, field);
            ClickItem(parameters(), kNext);
        });
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
    }
}

// A value is checked against its data field's type when the cell is left.
TEST_F(WorkPerformerSheetTest, Parameters_ValueMustFitTheFieldsType) {
    addField(31, "Amount", 1);  // Int
    const struct {
        const char* value;
        int32_t message;
    } cases[] = {{"abc", 59}, {"12", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        presenter_->clear();
        run([&](HWND) {
            TypeInto(general(), kName, std::string("Reader ") + c.value);
            selectTab(2);
            chooseField(0, "Amount");
            goTo(0, 3);
            SetWindowTextA(GetDlgItem(grid(), kEditor), c.value);
            ClickItem(parameters(), kNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(c.message)});
            EXPECT_EQ(classNamed(std::string("Reader ") + c.value), nullptr);
        } else {
            EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
            const auto stored = records(89);
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(bytes::load_text(stored[0].data(), 20, 36), "12");
        }
    }
}

// Bytes 18 and 56 to 66 of a stored parameter, which the page does not edit, stay as they were when
// the class is saved from its Fields tab.
TEST_F(WorkPerformerSheetTest, Parameters_SavedAgain_KeepTheBytesThePageDoesNotEdit) {
    addField(31, "Amount", 1);
    addClass(2, "Printer");
    std::vector<uint8_t> r(67, 0);
    bytes::store_i32(r.data(), 0, 70);
    bytes::store_i32(r.data(), 4, 2);
    bytes::store_i32(r.data(), 8, 31);
    bytes::store_i32(r.data(), 12, 1);
    r[16] = 0;
    r[17] = ' ';
    r[18] = 0x33;
    r[19] = 1;
    bytes::store_text(r.data(), 20, 36, "12");
    for (size_t at = 56; at < 67; ++at) r[at] = 0x5A;
    ASSERT_EQ(addOrgRecord(89, r), 0);
    run([&](HWND) {
        SelectListEntry(general(), "Printer");
        selectTab(2);
        ASSERT_NE(parameters(), HWND{0});
        ClickItem(parameters(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto saved = records(89);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(bytes::load_i32(saved[0].data(), 0), 70);
    EXPECT_EQ(bytes::load_text(saved[0].data(), 20, 36), "12");
    EXPECT_EQ(saved[0][18], 0x33);
    EXPECT_EQ(std::vector<uint8_t>(saved[0].begin() + 56, saved[0].end()), std::vector<uint8_t>(11, 0x5A));
}

// 4471 is 70007's low 16 bits: a data field and an application keyed 70007 are stored and shown by
// their whole keys, never as the records keyed 4471.
TEST_F(WorkPerformerSheetTest, KeysAbove16Bits_ParameterFieldAndOperationStoredWhole) {
    addField(70007, "Wide field", 0);
    addField(4471, "Narrow field", 0);
    std::vector<uint8_t> app;
    for (auto& r : records(3))
        if (bytes::load_i32(r.data(), 0) == small_org::mail) app = r;
    ASSERT_EQ(app.size(), 218u);
    for (const auto& [key, name] : {std::pair<int32_t, const char*>{70007, "Wide app"}, {4471, "Narrow app"}}) {
        bytes::store_i32(app.data(), 0, key);
        bytes::store_padded(app.data(), 4, 36, name);
        ASSERT_EQ(addOrgRecord(3, app), 0);
    }
    run([&](HWND) {
        TypeInto(general(), kName, "Scanner");
        selectTab(2);
        ASSERT_NE(parameters(), HWND{0});
        chooseField(0, "Wide field");
        ClickItem(parameters(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto parameters = records(89);
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(bytes::load_i32(parameters[0].data(), 8), 70007);

    std::vector<std::string> shown;
    auto selectedTexts = [&] {
        shown.clear();
        const LRESULT n = SendDlgItemMessageA(operations(), kSelected, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[240] = {};
            SendDlgItemMessageA(operations(), kSelected, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            shown.push_back(bytes::load_trimmed(reinterpret_cast<const uint8_t*>(text), 0, sizeof text));
        }
    };
    run([&](HWND) {
        SelectListEntry(general(), "Scanner");
        selectTab(1);
        ASSERT_NE(operations(), HWND{0});
        const LRESULT at = SendDlgItemMessageA(operations(), kList, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>("Wide app"));
        ASSERT_GE(at, 0);
        SendDlgItemMessageA(operations(), kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        ClickItem(operations(), kAdd);
        ClickItem(operations(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto links = records(73);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(bytes::load_i32(links[0].data(), 4), 70007);

    run([&](HWND) {
        SelectListEntry(general(), "Scanner");
        selectTab(1);
        selectedTexts();
        ClickItem(operations(), kNext);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Wide app"}));
    const auto relinked = records(73);
    ASSERT_EQ(relinked.size(), 1u);
    EXPECT_EQ(bytes::load_i32(relinked[0].data(), 4), 70007);
}

TEST_F(WorkPerformerSheetTest, Operations_LinkedApplication_DeleteClearsTheApplicationsReference) {
    addClass(2, "Printer");
    std::string available, selected;
    run([&](HWND) {
        SelectListEntry(general(), "Printer");
        selectTab(1);
        ASSERT_NE(operations(), HWND{0});
        available = std::to_string(SendDlgItemMessageA(operations(), kList, LB_GETCOUNT, 0, 0));
        SendDlgItemMessageA(operations(), kList, LB_SETCURSEL, 0, 0);
        ClickItem(operations(), kAdd);
        selected = std::to_string(SendDlgItemMessageA(operations(), kSelected, LB_GETCOUNT, 0, 0));
        ClickItem(operations(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    EXPECT_EQ(available + selected, "11");
    const auto links = records(73);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(bytes::load_i32(links[0].data(), 4), small_org::mail);
    EXPECT_EQ(bytes::load_i32(links[0].data(), 8), 2);
    EXPECT_EQ(links[0][12], 1);

    // The application Mail is served by the class; deleting the class clears that.
    std::vector<uint8_t> mail;
    for (auto& r : records(3))
        if (bytes::load_i32(r.data(), 0) == small_org::mail) mail = r;
    ASSERT_EQ(mail.size(), 218u);
    bytes::store_i32(mail.data(), 190, 2);
    {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(3, 0);
        EXPECT_EQ(host.RequestWriteRepoRecord(2, 3, mail.data()), 0);
        host.RequestReleaseRepoTable(code, 3, 0);
    }
    presenter_->clear();
    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "Printer");
        selectTab(1);
        selected = std::to_string(SendDlgItemMessageA(operations(), kSelected, LB_GETCOUNT, 0, 0));
        available = std::to_string(SendDlgItemMessageA(operations(), kList, LB_GETCOUNT, 0, 0));
        selectTab(0);
        ClickItem(general(), kDelete);
    });
    EXPECT_EQ(selected, "1");
    EXPECT_EQ(available, "0");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(173)});
    EXPECT_EQ(classNamed("Printer"), nullptr);
    for (auto& r : records(3))
        if (bytes::load_i32(r.data(), 0) == small_org::mail) { EXPECT_EQ(bytes::load_i32(r.data(), 190), 0); }
}

}  // namespace work_performer_sheet_test
