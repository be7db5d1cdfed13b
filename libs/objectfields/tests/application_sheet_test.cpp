// The application sheet (code 17): tabs and list by editing mode, the General page's checks (names,
// amounts, node addresses), a new application's defaults, the bitmap file kept as an attachment, and
// delete with the application's parameter records.
#include "libs/objectfields/application_sheet.h"
#include "libs/objectfields/library_files.h"
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/base/org_values.h"
#include "app/store/record_walks.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace application_sheet_test {

constexpr int kName = 450, kList = 401, kListLabel = 85, kStandard = 225, kStandardUnit = 227, kOvertime = 226,
              kPerUnit = 224, kCurrency = 631, kCalendar = 1010, kTcpIp = 222, kAppc = 223, kPlatform = 287,
              kBitmap = 221, kNext = 402, kDelete = 404, kCancel = 2, kTab = 109, kGrid = 9002,
              kInsertRow = 141, kEditor = 100, kCellList = 111, kListButton = 900, kInput = 737, kOutput = 738;

// One table-60 record: application, data field, order, I/O, action, parameter flag.
struct Parameter {
    int32_t application, field, order;
    int io, action, isParameter;
    bool operator==(const Parameter&) const = default;
};
void PrintTo(const Parameter& p, std::ostream* os) {
    *os << "{" << p.application << ", " << p.field << ", " << p.order << ", " << p.io << ", " << p.action << ", " << p.isParameter << "}";
}

std::string RightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class ApplicationSheetTest : public FieldsFixture {
protected:
    void TearDown() override {
        OrgValues().editingMode = 0;
        FieldsFixture::TearDown();
    }

    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("RESSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            if (IsWindow(sheet) && IsWindow(general())) ClickItem(sheet, kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        callFields(17, 0);
    }
    HWND general() const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, kList)) return w;
        return 0;
    }
    std::vector<std::string> tabTexts() const {
        std::vector<std::string> out;
        HWND tab = GetDlgItem(sheet_, kTab);
        const int n = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        const LRESULT n = SendDlgItemMessageA(general(), kList, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(general(), kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(RightTrimmed(text));
        }
        return out;
    }
    void chooseCurrencyAndCalendar() {
        ChooseComboEntry(general(), kCurrency, 0);
        ChooseComboEntry(general(), kCalendar, 0);
    }

    void addResource(int32_t key, const std::string& name, uint8_t kind, int32_t bitmap = 0) {
        std::vector<uint8_t> r(218, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        bytes::store_i32(r.data(), 55, 1);
        bytes::store_i32(r.data(), 72, bitmap);
        bytes::store_i32(r.data(), 76, 1);
        ASSERT_EQ(addOrgRecord(3, r), 0);
    }
    void addParameter(int32_t key, int32_t application) {
        std::vector<uint8_t> r(27, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, application);
        ASSERT_EQ(addOrgRecord(60, r), 0);
    }
    void addAttachment(int32_t key, const std::string& path) {
        std::vector<uint8_t> r(369, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 256, path);
        ASSERT_EQ(addOrgRecord(44, r), 0);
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
    const std::vector<uint8_t>* applicationNamed(const std::string& name) {
        stored_ = records(3);
        for (auto& r : stored_)
            if ((r[40] == 3 || r[40] == 9) && bytes::load_trimmed(r.data(), 4, 36) == name) return &r;
        return nullptr;
    }
    std::vector<std::pair<int32_t, std::string>> attachments() {
        std::vector<std::pair<int32_t, std::string>> out;
        for (auto& r : records(44)) out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_trimmed(r.data(), 4, 256));
        return out;
    }

    // The Parameters page and its grid.
    HWND parameters() const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, kGrid) && GetDlgItem(w, kInsertRow)) return w;
        return 0;
    }
    HWND grid() const { return GetDlgItem(parameters(), kGrid); }
    void selectTab(int index) { SendMessageA(GetDlgItem(sheet_, kTab), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    // A click on the cell (row, column): columns weighted 4, 25, 7, 8 and 10 over the width less the
    // scroll bar, rows at the height of control 450 below the title row.
    void goTo(int row, int column) {
        RECT place{}, reference{};
        GetWindowRect(grid(), &place);
        GetWindowRect(GetDlgItem(parameters(), kName), &reference);
        const int rowHeight = reference.bottom - reference.top;
        const double factor = (place.right - place.left - 20) / 54.0;
        const int weights[] = {4, 25, 7, 8, 10};
        int left = 0;
        for (int c = 0; c < column; ++c) left += static_cast<int>(factor * weights[c]);
        const int x = left + static_cast<int>(factor * weights[column]) / 2;
        const int y = rowHeight + row * rowHeight + rowHeight / 2;
        SendMessageA(grid(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        SendMessageA(grid(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // Opens the current cell's list and chooses the entry of the text.
    void chooseInCell(int row, int column, const std::string& text) {
        goTo(row, column);
        SendMessageA(grid(), WM_COMMAND, MAKEWPARAM(kListButton, BN_CLICKED), 0);
        HWND list = GetDlgItem(grid(), kCellList);
        ASSERT_NE(list, HWND{0});
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_GE(at, 0) << text;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid(), WM_COMMAND, MAKEWPARAM(kCellList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    void addField(int32_t key, const std::string& name, uint8_t type) {
        namespace field = records::data_field_record;
        records::RecordBuffer r(field::size);
        r.set(field::key, key);
        r.set(field::name, name);
        r.set(field::data_type, type);
        addRecord(58, r);
    }
    std::vector<Parameter> parametersStored() {
        std::vector<Parameter> out;
        for (auto& r : records(60))
            out.push_back({bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8), bytes::load_i32(r.data(), 12), r[16], r[17], r[18]});
        return out;
    }

    HWND sheet_ = 0;
    std::vector<std::vector<uint8_t>> stored_;
};


TEST_F(ApplicationSheetTest, Open_TabsAndListByEditingMode) {
    addResource(7, "Invoice check", 9);
    const struct {
        int32_t mode;
        std::vector<std::string> tabs;
        std::string label;
        std::vector<std::string> listed;
    } cases[] = {
        {0,
         {"General", "Details", "Parameters", "Docs/B.Rules", "Mainvault", "Windows", "Orvios", "Quenix", "HP_UX",
          "Windows NT", "Solaris", "Notes"},
         "Applications lis&t",
         {"Mail"}},
        {1, {"General", "Parameters", "Windows", "Orvios", "Quenix", "HP_UX", "Windows NT", "Notes"}, "Applications lis&t", {"Mail"}},
        {2, {"General", "Parameters", "Notes"}, "Operations lis&t", {"Invoice check"}},
        {5, {"General", "Parameters", "Docs/B.Rules", "Windows", "Notes"}, "Applications lis&t", {"Mail"}},
        {6,
         {"General", "Parameters", "Mainvault", "Windows", "Orvios", "Quenix", "HP_UX", "Windows NT", "Solaris", "Notes"},
         "Applications lis&t",
         {"Mail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        OrgValues().editingMode = c.mode;
        std::vector<std::string> tabs, shown;
        std::string label;
        run([&](HWND) {
            tabs = tabTexts();
            shown = listed();
            label = ItemTextOf(general(), kListLabel);
        });
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(shown, c.listed);
        EXPECT_TRUE(boxTexts().empty());
    }
}

TEST_F(ApplicationSheetTest, GeneralChecks_AsTable) {
    const struct {
        std::string name, standard, tcpip, appc;
        int32_t message;
    } cases[] = {
        {"", "", "", "", 2},
        {std::string(36, 'a'), "", "", "", 3},
        {"Mail", "", "", "", 4},
        {"Ledger", "abc", "", "", 69},
        {"Ledger", "", "10.0.0.256", "", 118},
        {"Ledger", "", "10.a.0.1", "", 118},
        {"Ledger", "", "", "net1.LU2", 118},
        {"Ledger", "", "", "ABCDEFGHI.X", 118},
        {"Ledger", "0", "10.0.0.1", "NET1.LU2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 8) + "/" + c.standard + "/" + c.tcpip + "/" + c.appc);
        presenter_->clear();
        run([&](HWND) {
            TypeInto(general(), kName, c.name);
            TypeInto(general(), kStandard, c.standard);
            TypeInto(general(), kTcpIp, c.tcpip);
            TypeInto(general(), kAppc, c.appc);
            chooseCurrencyAndCalendar();
            ClickItem(general(), kNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_EQ(applicationNamed("Ledger"), nullptr);
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        const auto* app = applicationNamed("Ledger");
        ASSERT_NE(app, nullptr);
        const uint8_t* r = app->data();
        EXPECT_EQ(r[40], 3);
        EXPECT_EQ(r[45], 32);  // a zero cost keeps the blank unit
        EXPECT_EQ(bytes::load_text(r, 89, 18), "10.0.0.1");
        EXPECT_EQ(bytes::load_text(r, 107, 18), "NET1.LU2");
        EXPECT_EQ(bytes::load_i32(r, 76), 1);  // "Windows", the first platform
        EXPECT_EQ(r[84], 1);
        EXPECT_EQ(r[194], 1);
        EXPECT_EQ(r[195], 1);
        EXPECT_NE(bytes::load_i32(r, 0), 0);
        // A new application gets its input and output structures.
        const auto stored = parametersStored();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(std::make_tuple(stored[0].application, stored[0].order, stored[0].io, stored[0].isParameter),
                  std::make_tuple(bytes::load_i32(r, 0), 1, 0, 0));
        EXPECT_EQ(std::make_tuple(stored[1].application, stored[1].order, stored[1].io, stored[1].isParameter),
                  std::make_tuple(bytes::load_i32(r, 0), 2, 1, 0));
    }
}

TEST_F(ApplicationSheetTest, Costs_StoredWithUnitCodes_OperationsOfMode2) {
    OrgValues().editingMode = 2;
    run([&](HWND) {
        TypeInto(general(), kName, "Approve");
        TypeInto(general(), kBitmap, "C:\\pics\\approve.bmp");
        chooseCurrencyAndCalendar();
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto* op = applicationNamed("Approve");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ((*op)[40], 9);
    const int32_t bitmap = bytes::load_i32(op->data(), 72);
    EXPECT_NE(bitmap, 0);
    EXPECT_EQ(attachments(), (std::vector<std::pair<int32_t, std::string>>{{bitmap, "C:\\pics\\approve.bmp"}}));

    OrgValues().editingMode = 0;
    run([&](HWND) {
        TypeInto(general(), kName, "Billing");
        TypeInto(general(), kStandard, "12");
        // The units are listed Year, Month, Week, Day, Hour, Minute: Hour has code 2.
        ChooseComboEntry(general(), kStandardUnit, 4);
        TypeInto(general(), kOvertime, "3");
        TypeInto(general(), kPerUnit, "1.5");
        ChooseComboEntry(general(), kPlatform, 4);
        chooseCurrencyAndCalendar();
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto* app = applicationNamed("Billing");
    ASSERT_NE(app, nullptr);
    EXPECT_FLOAT_EQ(bytes::load_f32(app->data(), 41), 12.0f);
    EXPECT_EQ((*app)[45], 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(app->data(), 46), 3.0f);
    EXPECT_NE((*app)[50], 32);
    EXPECT_FLOAT_EQ(bytes::load_f32(app->data(), 51), 1.5f);
    EXPECT_EQ(bytes::load_i32(app->data(), 76), 5);  // "Windows NT"
}

TEST_F(ApplicationSheetTest, Update_ReplacesTheBitmap_ShowsTheStoredValues) {
    OrgValues().editingMode = 2;
    addAttachment(40, "C:\\old.bmp");
    addResource(8, "Review", 9, 40);
    std::string shownBitmap;
    run([&](HWND) {
        SelectListEntry(general(), "Review");
        shownBitmap = RightTrimmed(ItemTextOf(general(), kBitmap));
        TypeInto(general(), kBitmap, "C:\\new.bmp");
        chooseCurrencyAndCalendar();
        ClickItem(general(), kNext);
    });
    EXPECT_EQ(shownBitmap, "C:\\old.bmp");
    EXPECT_TRUE(boxTexts().empty());
    const auto* op = applicationNamed("Review");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(bytes::load_i32(op->data(), 72), 40);
    EXPECT_EQ(attachments(), (std::vector<std::pair<int32_t, std::string>>{{40, "C:\\new.bmp"}}));
}

TEST_F(ApplicationSheetTest, Delete_TakesParametersAndBitmap_NoneLoadedIs20) {
    run([&](HWND) { ClickItem(general(), kDelete); });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(20)}));

    addAttachment(41, "C:\\bill.bmp");
    addResource(9, "Billing", 3, 41);
    addParameter(50, 9);
    addParameter(51, 9);
    addParameter(52, 2);  // the Mail application's
    presenter_->clear();
    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "Billing");
        ClickItem(general(), kDelete);
    });
    EXPECT_EQ(applicationNamed("Billing"), nullptr);
    ASSERT_EQ(records(60).size(), 1u);
    EXPECT_EQ(bytes::load_i32(records(60)[0].data(), 0), 52);
    EXPECT_TRUE(attachments().empty());
    EXPECT_NE(applicationNamed("Mail"), nullptr);
}

// A data field chosen in an empty row is an input that is created; the structures chosen and the
// parameters are stored for the new application in row order.
TEST_F(ApplicationSheetTest, Parameters_ChosenFieldIsInCreate_StoredInRowOrder) {
    addField(31, "Amount", 2);
    addField(32, "Order", 4);
    addField(33, "Customer", 0);
    std::string io, action;
    run([&](HWND) {
        TypeInto(general(), kName, "Billing");
        chooseCurrencyAndCalendar();
        selectTab(2);
        ASSERT_NE(parameters(), HWND{0});
        chooseInCell(0, 1, "Amount");
        goTo(0, 3);
        io = ItemTextOf(grid(), kEditor);
        goTo(0, 4);
        action = ItemTextOf(grid(), kEditor);
        chooseInCell(1, 1, "Customer");
        chooseInCell(1, 3, "In/Out");
        chooseInCell(1, 4, "Update ");
        ChooseComboEntry(parameters(), kOutput, 0);
        ClickItem(parameters(), kNext);
    });
    EXPECT_EQ(io, "In ");
    EXPECT_EQ(action, "Create ");
    EXPECT_TRUE(boxTexts().empty());
    const auto* app = applicationNamed("Billing");
    ASSERT_NE(app, nullptr);
    const int32_t key = bytes::load_i32(app->data(), 0);
    EXPECT_EQ(parametersStored(), (std::vector<Parameter>{{key, 32, 2, 1, 0, 0}, {key, 31, 1, 0, 1, 1}, {key, 33, 2, 2, 2, 1}}));
}

// The bytes of a stored parameter or structure record that the page does not edit (19 to 26) stay
// as they were when the application is saved from its Parameters tab.
TEST_F(ApplicationSheetTest, Parameters_SavedAgain_KeepTheBytesThePageDoesNotEdit) {
    addField(31, "Amount", 2);
    addField(32, "Order", 4);
    addResource(8, "Billing", 3);
    const struct {
        int32_t key, field, order;
        uint8_t io, action, isParameter, carried;
    } stored[] = {{50, 32, 1, 0, 0, 0, 0x41}, {51, 31, 1, 0, 1, 1, 0x42}};
    for (const auto& p : stored) {
        std::vector<uint8_t> r(27, 0);
        bytes::store_i32(r.data(), 0, p.key);
        bytes::store_i32(r.data(), 4, 8);
        bytes::store_i32(r.data(), 8, p.field);
        bytes::store_i32(r.data(), 12, p.order);
        r[16] = p.io;
        r[17] = p.action;
        r[18] = p.isParameter;
        for (size_t at = 19; at < 27; ++at) r[at] = p.carried;
        ASSERT_EQ(addOrgRecord(60, r), 0);
    }
    run([&](HWND) {
        SelectListEntry(general(), "Billing");
        chooseCurrencyAndCalendar();
        selectTab(2);
        ASSERT_NE(parameters(), HWND{0});
        ClickItem(parameters(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const auto saved = records(60);
    ASSERT_EQ(saved.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes::load_i32(saved[i].data(), 0), stored[i].key);
        EXPECT_EQ(bytes::load_i32(saved[i].data(), 8), stored[i].field);
        EXPECT_EQ(std::vector<uint8_t>(saved[i].begin() + 19, saved[i].end()), std::vector<uint8_t>(8, stored[i].carried));
    }
}

// 4471 is 70007's low 16 bits: the parameter names the data field chosen, never the one keyed 4471.
TEST_F(ApplicationSheetTest, Parameters_FieldKeyAbove16Bits_StoredWhole) {
    addField(70007, "Wide", 0);
    addField(4471, "Narrow", 0);
    run([&](HWND) {
        TypeInto(general(), kName, "Billing");
        chooseCurrencyAndCalendar();
        selectTab(2);
        ASSERT_NE(parameters(), HWND{0});
        chooseInCell(0, 1, "Wide");
        ClickItem(parameters(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto* app = applicationNamed("Billing");
    ASSERT_NE(app, nullptr);
    const int32_t key = bytes::load_i32(app->data(), 0);
    EXPECT_EQ(parametersStored(), (std::vector<Parameter>{{key, 70007, 1, 0, 1, 1}}));
}

TEST_F(ApplicationSheetTest, Parameters_SameFieldTwiceIs60_GapIs117) {
    addField(31, "Amount", 2);
    addField(33, "Customer", 0);
    const struct {
        std::vector<std::pair<int, std::string>> rows;  // row, data field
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
            TypeInto(general(), kName, "Billing " + std::to_string(c.message) + std::to_string(c.rows.size()));
            chooseCurrencyAndCalendar();
            selectTab(2);
            for (const auto& [row, field] : c.rows) chooseInCell(row, 1, field);
            ClickItem(parameters(), kNext);
        });
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
    }
}


// ---- Program details and the mainframe program ----

constexpr int kType = 704, kPath = 450, kEntry = 456, kDirectory = 733, kCommandLine = 451, kEnvironment = 260,
              kService = 450, kInvocation = 451, kExecutable = 456, kServiceType = 733, kExecutableType = 734,
              kMappingNo = 1059, kMappingType = 735, kForwardParameters = 738;

class ApplicationPagesTest : public ApplicationSheetTest {
protected:
    // The page shown now that has control `id`.
    HWND shownPage(int id) const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (IsWindowVisible(w) && GetDlgItem(w, id)) return w;
        return 0;
    }
    HWND program() const { return shownPage(kType); }
    HWND mainframe() const { return shownPage(kExecutableType); }
    void newApplication(const std::string& name) {
        TypeInto(general(), kName, name);
        chooseCurrencyAndCalendar();
    }
    std::vector<std::string> boxCaptionsAndTexts() const {
        std::vector<std::string> out;
        for (const auto& box : presenter_->boxes()) out.push_back(box.caption + ": " + box.text);
        return out;
    }
    // Table-44 records by kind byte 260: {kind, path, owner}.
    std::vector<std::tuple<int, std::string, int32_t>> attachmentsByKind() {
        std::vector<std::tuple<int, std::string, int32_t>> out;
        for (auto& r : records(44))
            out.emplace_back(r[260], bytes::load_trimmed(r.data(), 4, 256), bytes::load_i32(r.data(), 356));
        return out;
    }
    void typeChars(HWND edit, const std::string& text) {
        for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
};

TEST_F(ApplicationPagesTest, ProgramDetails_ChecksAsTable) {
    const struct {
        int type;  // EXE 0, DLL 1, BAT 4
        std::string path, entry, directory;
        std::string box;        // a library box (caption: text), or
        int32_t message;        // a catalogue message
    } cases[] = {
        {1, "X.DLL", "", "", "", 357},
        {1, "X.DLL", "   ", "", "", 2},
        {1, "X.DLL", std::string(33, 'E'), "", "Norvik Velmora Kestrelle Error: The Entry Point name should not exceed 32 bytes.", 0},
        {0, "x.bat", "", "", "Norvik Velmora Kestrelle Error: The file extension is not like the type choosen", 0},
        {4, "RUN.EXE", "", "", "Norvik Velmora Kestrelle Error: The file extension is not like the type choosen", 0},
        {0, "X.EXE", "", "C:\\dir\\", "Norvik Velmora Kestrelle Error: file name missing in working directory", 0},
        {0, "   ", "", "", "Norvik Velmora Kestrelle Error: Invalid path.", 0},
        {4, "   ", "", "", "", 470},
        {0, "c:\\bin\\x.exe", "", "C:\\dir\\work", "", 0},
        {1, "C:\\LIB\\X.dll", "Start", "", "", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + "/" + c.entry.substr(0, 5) + "/" + c.directory);
        presenter_->clear();
        const std::string name = "Prog " + std::to_string(++n);
        run([&](HWND) {
            newApplication(name);
            selectTab(5);
            ASSERT_NE(program(), HWND{0});
            ChooseComboEntry(program(), kType, c.type);
            TypeInto(program(), kPath, c.path);
            TypeInto(program(), kEntry, c.entry);
            TypeInto(program(), kDirectory, c.directory);
            ClickItem(program(), kNext);
        });
        std::vector<std::string> expected;
        if (!c.box.empty()) expected.push_back(c.box);
        if (c.message != 0) expected.push_back(catalogueText(c.message));
        if (c.box.empty() && c.message == 0) {
            EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
        } else if (c.message != 0) {
            EXPECT_EQ(boxTexts(), expected);
        } else {
            EXPECT_EQ(boxCaptionsAndTexts(), expected);
        }
    }
    // The two that passed: a Windows EXE with its working directory, a DLL with its padded entry point.
    std::vector<std::vector<uint8_t>> programs;
    for (auto& r : records(44))
        if (r[260] == 1) programs.push_back(r);
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(bytes::load_text(programs[0].data(), 4, 256), "c:\\bin\\x.exe");
    EXPECT_EQ(programs[0][261], 0);
    const int32_t directory = bytes::load_i32(programs[0].data(), 352);
    ASSERT_NE(directory, 0);
    EXPECT_EQ(bytes::load_i32(programs[0].data(), 356), bytes::load_i32(applicationNamed("Prog 9")->data(), 0));
    EXPECT_EQ(programs[1][261], 1);
    EXPECT_EQ(bytes::load_text(programs[1].data(), 262, 33), "Start" + std::string(27, ' '));
    bool found = false;
    for (auto& r : records(44))
        if (bytes::load_i32(r.data(), 0) == directory) {
            found = true;
            EXPECT_EQ(r[260], 9);
            EXPECT_EQ(bytes::load_trimmed(r.data(), 4, 256), "C:\\dir\\work");
        }
    EXPECT_TRUE(found);
}

// Programs here carry no suffix: a file name without any extension is a program ("EXE"); a name
// that has one must still end with the type.
TEST_F(ApplicationPagesTest, ProgramDetails_NameWithoutExtensionIsAProgram_OtherEndingsStillChecked) {
    const struct {
        int type;  // EXE 0, BAT 4
        std::string path;
        bool passes;
    } cases[] = {
        {0, "/usr/bin/gedit", true},
        {0, "C:\\Tools\\ledger", true},
        {0, "/opt/run.d/start", true},
        {0, "/usr/bin/backup.bat", false},
        {4, "/usr/bin/backup", false},
        {0, "/usr/bin/", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        presenter_->clear();
        run([&](HWND) {
            newApplication("Plain " + std::to_string(++n));
            selectTab(5);
            ASSERT_NE(program(), HWND{0});
            ChooseComboEntry(program(), kType, c.type);
            TypeInto(program(), kPath, c.path);
            ClickItem(program(), kNext);
        });
        if (c.passes)
            EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
        else
            EXPECT_EQ(boxCaptionsAndTexts(), (std::vector<std::string>{
                                                  "Norvik Velmora Kestrelle Error: The file extension is not like the type choosen"}));
    }
    std::vector<std::string> stored;
    for (auto& r : records(44))
        if (r[260] == 1) stored.push_back(bytes::load_text(r.data(), 4, 256));
    EXPECT_EQ(stored, (std::vector<std::string>{"/usr/bin/gedit", "C:\\Tools\\ledger", "/opt/run.d/start"}));
}

// Button 402 reads "&Add" while a page shows a new application and "&Update" once a stored one is
// selected; the mainframe page never leaves Add mode.
TEST_F(ApplicationPagesTest, AddUpdateButton_FollowsTheModeOnEveryPage) {
    addResource(8, "Ledger", 3);
    std::vector<std::string> before, after;
    run([&](HWND) {
        auto labels = [&](std::vector<std::string>& out) {
            // Each page by a control of its own: list, databases grid, documents grid, executable
            // type, program type.
            const std::pair<int, int> pages[] = {{0, kList}, {1, 9003}, {3, 9002}, {4, kExecutableType}, {5, kType}};
            for (const auto& [tab, id] : pages) {
                selectTab(tab);
                HWND page = shownPage(id);
                out.push_back(page ? ItemTextOf(page, kNext) : "no page");
            }
            selectTab(0);
        };
        newApplication("Fresh");
        labels(before);
        SelectListEntry(general(), "Ledger");
        chooseCurrencyAndCalendar();
        labels(after);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(before, (std::vector<std::string>{"&Add", "&Add", "&Add", "&Add", "&Add"}));
    EXPECT_EQ(after, (std::vector<std::string>{"&Update", "&Update", "&Update", "&Add", "&Update"}));
}

// Every program page shows its texts whole, the check boxes' captions among them.
TEST_F(ApplicationPagesTest, ProgramDetails_TextsShownWhole) {
    EnsureGuiForTests();  // the captions are measured in the fonts they are drawn in
    std::vector<std::string> faults;
    run([&](HWND) {
        newApplication("Wide");
        for (int tab : {5, 6, 7}) {
            selectTab(tab);
            ASSERT_NE(program(), HWND{0});
            for (const std::string& fault : DialogLayoutFaults(program())) faults.push_back(std::to_string(tab) + ": " + fault);
        }
    });
    EXPECT_EQ(faults, std::vector<std::string>{});
}

TEST_F(ApplicationPagesTest, ProgramDetails_XwinStored_TextsKept_KeysReused_EmptyPathDeletes) {
    // Quenix (tab 7) offers "XWIN", whose programs have no extension.
    run([&](HWND) {
        newApplication("Viewer");
        selectTab(7);
        ASSERT_NE(program(), HWND{0});
        ChooseComboEntry(program(), kType, 6);
        TypeInto(program(), kPath, "/usr/bin/xclock");
        TypeInto(program(), kCommandLine, "-digital -update 1");
        TypeInto(program(), kEnvironment, "DISPLAY=:0");
        TypeInto(program(), kDirectory, "/tmp/run");
        ClickItem(program(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    auto quenix = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : records(44))
            if (r[260] == 3) out.push_back(r);
        return out;
    };
    ASSERT_EQ(quenix().size(), 1u);
    const std::vector<uint8_t> first = quenix()[0];
    EXPECT_EQ(first[261], 6);
    EXPECT_NE(bytes::load_i32(first.data(), 344), 0);
    EXPECT_NE(bytes::load_i32(first.data(), 348), 0);

    // Shown again from the store, and saved again: every key is kept.
    std::string commandLine, environment, directory;
    run([&](HWND) {
        SelectListEntry(general(), "Viewer");
        selectTab(7);
        commandLine = ItemTextOf(program(), kCommandLine);
        environment = ItemTextOf(program(), kEnvironment);
        directory = ItemTextOf(program(), kDirectory);
        ClickItem(program(), kNext);
    });
    EXPECT_EQ(commandLine, "-digital -update 1");
    EXPECT_EQ(environment, "DISPLAY=:0");
    EXPECT_EQ(directory, "/tmp/run");
    ASSERT_EQ(quenix().size(), 1u);
    for (size_t offset : {0u, 344u, 348u, 352u}) EXPECT_EQ(bytes::load_i32(quenix()[0].data(), offset), bytes::load_i32(first.data(), offset)) << offset;

    // A page left with an empty path stores no program: the former record and its directory go.
    run([&](HWND) {
        SelectListEntry(general(), "Viewer");
        selectTab(7);
        TypeInto(program(), kPath, "");
        ClickItem(program(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(records(44).empty());
}

TEST_F(ApplicationPagesTest, Mainframe_TypedInCapitals_ChecksAndMappingTexts) {
    std::string shown;
    std::vector<std::string> refused;
    run([&](HWND) {
        newApplication("Ledger");
        selectTab(4);
        ASSERT_NE(mainframe(), HWND{0});
        HWND service = GetDlgItem(mainframe(), kService);
        typeChars(service, "ab-c");
        shown = ItemTextOf(mainframe(), kService);
        refused = boxCaptionsAndTexts();
        presenter_->clear();
        // A double-byte character composed by an input method is refused when the composition ends.
        SendMessageA(service, WM_IME_STARTCOMPOSITION, 0, 0);
        SendMessageA(service, WM_IME_CHAR, 0x93FA, 1);
        SendMessageA(service, WM_IME_ENDCOMPOSITION, 0, 0);
        SendMessageA(service, WM_IME_CHAR, 'd', 1);
        refused.push_back(ItemTextOf(mainframe(), kService));
        for (const auto& box : boxCaptionsAndTexts()) refused.push_back(box);
    });
    EXPECT_EQ(shown, "ABC");
    EXPECT_EQ(refused, (std::vector<std::string>{"Error: You must enter english alphanumeric characters and @#$ only", "ABCD",
                                                 "Error: You must enter english alphanumeric characters and @#$ only, No DBCS Characters Accepted"}));

    const struct {
        std::string service, invocation, executable, executableType, mappingType, parameters;
        int32_t message;
    } cases[] = {
        {"1ABC", "INV", "EXE1", "LOAD", "", "", 2},
        {"SRV", "", "EXE1", "LOAD", "", "", 2},
        {"SRV", "INV", "EXE1", "", "", "", 2},
        {"SRV", "INV", "EXE1", "LOAD", std::string(33, 'M'), "", 2},
        {"SRV", "INV", "EXE1", "LOAD", "XML", std::string(200, 'p'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service + "/" + c.invocation + "/" + c.executableType + "/" + c.mappingType.substr(0, 5));
        presenter_->clear();
        run([&](HWND) {
            if (applicationNamed("Ledger")) SelectListEntry(general(), "Ledger");
            else newApplication("Ledger");
            selectTab(4);
            TypeInto(mainframe(), kService, c.service);
            TypeInto(mainframe(), kInvocation, c.invocation);
            TypeInto(mainframe(), kExecutable, c.executable);
            TypeInto(mainframe(), kExecutableType, c.executableType);
            TypeInto(mainframe(), kMappingType, c.mappingType);
            TypeInto(mainframe(), kForwardParameters, c.parameters);
            ClickItem(mainframe(), kNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_TRUE(records(93).empty());
        }
    }
    EXPECT_TRUE(boxTexts().empty());
    ASSERT_EQ(records(93).size(), 1u);
    const std::vector<uint8_t> program = records(93)[0];
    EXPECT_EQ(bytes::load_text(program.data(), 8, 10), "SRV");
    EXPECT_EQ(bytes::load_text(program.data(), 74, 36), "LOAD");
    EXPECT_EQ(program[112], 1);
    const int32_t typeKey = bytes::load_i32(program.data(), 113), parametersKey = bytes::load_i32(program.data(), 125);
    EXPECT_NE(typeKey, 0);
    EXPECT_NE(parametersKey, 0);
    EXPECT_EQ(bytes::load_i32(program.data(), 117), 0);
    auto texts = attachmentsByKind();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(std::get<0>(texts[0]), 9);

    // Mapping "No": the stored mapping texts are deleted, the program kept.
    presenter_->clear();
    run([&](HWND) {
        SelectListEntry(general(), "Ledger");
        selectTab(4);
        EXPECT_EQ(ItemTextOf(mainframe(), kMappingType), "XML");
        CheckRadioButton(mainframe(), 1058, kMappingNo, kMappingNo);
        ClickItem(mainframe(), kMappingNo, BN_CLICKED);
        ClickItem(mainframe(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    ASSERT_EQ(records(93).size(), 1u);
    EXPECT_EQ(records(93)[0][112], 0);
    EXPECT_EQ(bytes::load_i32(records(93)[0].data(), 113), 0);
    EXPECT_TRUE(records(44).empty());

    // An empty service: the application has no mainframe program any more.
    run([&](HWND) {
        SelectListEntry(general(), "Ledger");
        selectTab(4);
        TypeInto(mainframe(), kService, "");
        ClickItem(mainframe(), kNext);
    });
    EXPECT_TRUE(records(93).empty());
}

TEST_F(ApplicationPagesTest, Delete_TakesProgramsDirectoriesAndMainframeProgram) {
    run([&](HWND) {
        newApplication("Billing");
        selectTab(4);
        TypeInto(mainframe(), kService, "SRV");
        TypeInto(mainframe(), kInvocation, "INV");
        TypeInto(mainframe(), kExecutable, "EXE1");
        TypeInto(mainframe(), kExecutableType, "LOAD");
        TypeInto(mainframe(), kMappingType, "XML");
        selectTab(5);
        TypeInto(program(), kPath, "BILL.EXE");
        TypeInto(program(), kDirectory, "C:\\work\\bill");
        ClickItem(program(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(records(93).size(), 1u);
    EXPECT_EQ(records(44).size(), 3u);  // the program, its directory, the mapping type
    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "Billing");
        ClickItem(general(), kDelete);
    });
    EXPECT_EQ(applicationNamed("Billing"), nullptr);
    EXPECT_TRUE(records(93).empty());
    EXPECT_TRUE(records(44).empty());
}

// ---- Documents and business rules ----

using AppHostHook = std::function<bool(UINT message, uint8_t* block)>;
struct AppHookState {
    WNDPROC previous = nullptr;
    AppHostHook hook;
};
AppHookState& AppHook() {
    static AppHookState state;
    return state;
}
LRESULT AppHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = AppHook();
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class ApplicationDocumentsTest : public ApplicationPagesTest {
protected:
    void TearDown() override {
        if (AppHook().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AppHook().previous));
            AppHook() = AppHookState{};
        }
        ApplicationPagesTest::TearDown();
    }
    void hookHost(AppHostHook hook) {
        AppHook().hook = std::move(hook);
        AppHook().previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AppHookedHostProc)));
    }
    HWND documents() const { return shownPage(1330); }
    HWND docGrid() const { return GetDlgItem(documents(), kGrid); }
    // A click on row `row` of the "Document" column (weights 4 and 256), then the text typed there.
    void typeDocument(int row, const std::string& text) {
        RECT place{}, reference{};
        GetWindowRect(docGrid(), &place);
        GetWindowRect(GetDlgItem(documents(), kName), &reference);
        const int rowHeight = reference.bottom - reference.top;
        const double factor = (place.right - place.left - 20) / 260.0;
        const int x = static_cast<int>(factor * 4) + static_cast<int>(factor * 256) / 2;
        const int y = rowHeight + row * rowHeight + rowHeight / 2;
        SendMessageA(docGrid(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        SendMessageA(docGrid(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        SetWindowTextA(GetDlgItem(docGrid(), kEditor), text.c_str());
    }
    void addDocument(int32_t key, int32_t owner, int32_t order, const std::string& path) {
        std::vector<uint8_t> r(369, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 256, path);
        r[260] = 8;
        bytes::store_i32(r.data(), 298, order);
        bytes::store_i32(r.data(), 356, owner);
        ASSERT_EQ(addOrgRecord(44, r), 0);
    }
    void addRule(int32_t key, const std::string& name) {
        std::vector<uint8_t> r(102, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = 1;
        ASSERT_EQ(addOrgRecord(78, r), 0);
    }
    void addRuleLink(int32_t key, int32_t application, int32_t rule) {
        std::vector<uint8_t> r(38, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, application);
        bytes::store_i32(r.data(), 8, rule);
        r[16] = 1;
        ASSERT_EQ(addOrgRecord(82, r), 0);
    }
    // Stored documents in order: {key, order, path}.
    std::vector<std::tuple<int32_t, int32_t, std::string>> documentsStored() {
        std::vector<std::tuple<int32_t, int32_t, std::string>> out;
        for (auto& r : records(44))
            if (r[260] == 8) out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 298), bytes::load_trimmed(r.data(), 4, 256));
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
        return out;
    }
    // Stored rule links: {key, application, rule}.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> ruleLinks() {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
        for (auto& r : records(82)) out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8));
        return out;
    }
};

TEST_F(ApplicationDocumentsTest, Documents_GapIs117_TwiceIs60_TypedPathPadded) {
    const struct {
        std::vector<std::pair<int, std::string>> rows;
        int32_t message;
    } cases[] = {
        {{{0, "a.doc"}, {2, "c.doc"}}, 117},
        {{{0, "a.doc"}, {1, "b.doc"}, {2, "a.doc"}}, 60},
        {{{0, "a.doc"}, {1, "A.doc"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        presenter_->clear();
        run([&](HWND) {
            newApplication("Docs " + std::to_string(c.message));
            selectTab(3);
            ASSERT_NE(documents(), HWND{0});
            for (const auto& [row, path] : c.rows) typeDocument(row, path);
            // "&Run" on a row without a path opens nothing.
            typeDocument(3, "");
            ClickItem(documents(), 1330);
            ClickItem(documents(), kNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        const auto stored = documentsStored();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(std::get<1>(stored[0]), 1);
        EXPECT_EQ(std::get<2>(stored[0]), "a.doc");
        EXPECT_EQ(std::get<1>(stored[1]), 2);
        EXPECT_EQ(std::get<2>(stored[1]), "A.doc");
        for (auto& r : records(44))
            if (r[260] == 8) {
                EXPECT_EQ(bytes::load_text(r.data(), 4, 256), bytes::load_trimmed(r.data(), 4, 256) + std::string(250, ' '));
            }
    }
}

// "&Run" on a stored document whose file is gone, from a folder that is still there or with its
// folder, says so, once for each row run; the rows are kept.
TEST_F(ApplicationDocumentsTest, Run_OfADocumentWhoseFileIsGone_SaysItCannotBeFound) {
    const std::vector<std::string> paths = {orgFolder() + "missing.doc", orgFolder() + "gone/missing.doc"};
    addResource(9, "Archive", 3);
    addDocument(100, 9, 1, paths[0]);
    addDocument(101, 9, 2, paths[1]);
    run([&](HWND) {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        selectTab(3);
        ASSERT_NE(documents(), HWND{0});
        for (int row : {0, 1}) {
            typeDocument(row, paths[static_cast<size_t>(row)]);
            ClickItem(documents(), 1330);
        }
        ClickItem(documents(), kNext);
    });
    const std::string text = "This document cannot be found. Check its path, or choose the file with Browse.";
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{text, text}));
    const auto stored = documentsStored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(std::get<2>(stored[0]), paths[0]);
    EXPECT_EQ(std::get<2>(stored[1]), paths[1]);
}

// A path typed in the documents grid and left for a button belongs to its row before the button
// acts: "&Run" runs the typed path, "&Insert row" moves it down with its row, and "Bro&wse" puts the
// chosen path into the row in its place (stored as chosen, not padded).
TEST_F(ApplicationDocumentsTest, APathTypedThenLeftForAButton_TheButtonActsOnTheTypedPath) {
    const std::string missing = orgFolder() + "typed-missing.doc";
    const std::string chosen = orgFolder() + "chosen.doc";
    hookHost([&](UINT message, uint8_t* block) {
        if (message != 2094) return false;
        std::strcpy(static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 5))), chosen.c_str());
        bytes::store_i32(block, 13, 1);
        return true;
    });
    const auto press = [&](int id) {
        SetFocus(GetDlgItem(documents(), id));
        ClickItem(documents(), id);
    };
    struct Case {
        const char* name;
        std::function<void()> drive;
        std::vector<std::string> boxes;
        std::vector<std::string> stored;
        bool padded;
    } const cases[] = {
        {"Run", [&] { typeDocument(0, missing); press(1330); },
         {"This document cannot be found. Check its path, or choose the file with Browse."}, {missing}, true},
        {"Insert row", [&] { typeDocument(0, "b.doc"); press(141); typeDocument(0, "a.doc"); }, {}, {"a.doc", "b.doc"}, true},
        {"Browse", [&] { typeDocument(0, "typed.doc"); press(1990); }, {}, {chosen}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        std::vector<int32_t> before;
        for (const auto& d : documentsStored()) before.push_back(std::get<0>(d));
        run([&](HWND) {
            newApplication("Typed " + std::to_string(++n));
            selectTab(3);
            ASSERT_NE(documents(), HWND{0});
            c.drive();
            ClickItem(documents(), kNext);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        // The documents of this case's application, in order.
        std::vector<std::string> paths;
        for (const auto& d : documentsStored())
            if (std::find(before.begin(), before.end(), std::get<0>(d)) == before.end()) paths.push_back(std::get<2>(d));
        EXPECT_EQ(paths, c.stored);
        for (auto& r : records(44)) {
            if (r[260] != 8 || bytes::load_trimmed(r.data(), 4, 256) != c.stored.front()) continue;
            EXPECT_EQ(bytes::load_text(r.data(), 4, 256).size(), c.padded ? 255u : c.stored.front().size());
        }
    }
}

// "&Run" on a stored path that names a program does not run it: the path goes to the host's opener of
// attached documents (2119, the path and the sheet as owner), which refuses programs.
TEST_F(ApplicationDocumentsTest, Run_OfAStoredProgram_GoesToTheAttachmentOpenerAndRunsNothing) {
    const std::string program = orgFolder() + "sh";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\n: > '" << orgFolder() << "ran'\n";
    }
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    addResource(9, "Tools", 3);
    addDocument(100, 9, 1, program);
    std::vector<std::string> opened;
    hookHost([&](UINT message, uint8_t* block) {
        if (message != 2119) return false;
        opened.push_back(static_cast<const char*>(ResolveAddressToken(bytes::load_u32(block, 0))));
        return true;
    });
    run([&](HWND) {
        SelectListEntry(general(), "Tools");
        chooseCurrencyAndCalendar();
        selectTab(3);
        ASSERT_NE(documents(), HWND{0});
        typeDocument(0, program);
        ClickItem(documents(), 1330);
        ClickItem(documents(), kNext);
    });
    EXPECT_EQ(opened, std::vector<std::string>{program});
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(std::filesystem::exists(orgFolder() + "ran"));
}

// "&Run" on a relative document looks for it where the host's opener takes it from, in the
// organisation's folder, whatever the current folder holds: one there goes to the opener as stored,
// one that only the current folder holds is said to be missing.
TEST_F(ApplicationDocumentsTest, Run_OfARelativeDocument_LooksInTheOrganisationsFolderAsTheOpenerDoes) {
    std::ofstream(orgFolder() + "in-org.doc") << "kept beside the organisation";
    const std::string elsewhere = orgFolder() + "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::ofstream(elsewhere + "/in-current.doc") << "kept in the current folder";
    addResource(9, "Archive", 3);
    addDocument(100, 9, 1, "in-org.doc");
    addDocument(101, 9, 2, "in-current.doc");
    std::vector<std::string> opened;
    hookHost([&](UINT message, uint8_t* block) {
        if (message != 2119) return false;
        opened.push_back(static_cast<const char*>(ResolveAddressToken(bytes::load_u32(block, 0))));
        return true;
    });
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere);
    run([&](HWND) {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        selectTab(3);
        ASSERT_NE(documents(), HWND{0});
        typeDocument(0, "in-org.doc");
        ClickItem(documents(), 1330);
        typeDocument(1, "in-current.doc");
        ClickItem(documents(), 1330);
        ClickItem(documents(), kNext);
    });
    std::filesystem::current_path(kept);
    EXPECT_EQ(opened, std::vector<std::string>{"in-org.doc"});
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"This document cannot be found. Check its path, or choose the file with Browse."});
}

// More documents than the sheet's first buffer held (14) load and save with their keys; removing
// the first renumbers the others.
TEST_F(ApplicationDocumentsTest, FifteenDocuments_KeptWithTheirKeys_FirstRemovedRenumbers) {
    addResource(9, "Archive", 3);
    for (int i = 0; i < 15; ++i) addDocument(100 + i, 9, 15 - i, "doc" + std::to_string(15 - i) + ".txt");
    const auto before = documentsStored();
    ASSERT_EQ(before.size(), 15u);
    run([&](HWND) {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        selectTab(3);
        ClickItem(documents(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(documentsStored(), before);

    run([&](HWND) {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        selectTab(3);
        typeDocument(0, "");
        ClickItem(documents(), 142);  // delete row
        ClickItem(documents(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto after = documentsStored();
    ASSERT_EQ(after.size(), 14u);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(std::get<1>(after[i]), static_cast<int32_t>(i + 1));
        EXPECT_EQ(std::get<2>(after[i]), std::get<2>(before[i + 1]));
        EXPECT_EQ(std::get<0>(after[i]), std::get<0>(before[i + 1]));
    }
}

TEST_F(ApplicationDocumentsTest, RuleLinks_RewrittenWithTheirKeys_KeptWithoutAVisit_RestoredOnFailure) {
    addResource(9, "Archive", 3);
    addRule(61, "Approval rule");
    addRule(62, "Credit rule");
    addRule(63, "Retention rule");
    addRuleLink(5, 9, 61);
    addRuleLink(6, 9, 62);
    // Saved from the General page: the links stay.
    run([&](HWND) {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        ClickItem(general(), kNext);
    });
    // Rewritten at every save, the last key taken first.
    EXPECT_EQ(ruleLinks(), (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{5, 9, 62}, {6, 9, 61}}));

    // A third rule chosen: the two keys are reused, the new link takes the next key.
    std::string available;
    run([&](HWND) {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        selectTab(3);
        char first[64] = {};
        SendDlgItemMessageA(documents(), 401, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
        available = RightTrimmed(first) + std::string("/") + std::to_string(SendDlgItemMessageA(documents(), 401, LB_GETCOUNT, 0, 0));
        SendDlgItemMessageA(documents(), 401, LB_SETCURSEL, 0, 0);
        ClickItem(documents(), 555);
        ClickItem(documents(), kNext);
    });
    EXPECT_EQ(available, "Retention rule/1");
    auto links = ruleLinks();
    std::sort(links.begin(), links.end());
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(std::get<0>(links[0]), 5);
    EXPECT_EQ(std::get<0>(links[1]), 6);
    EXPECT_EQ(std::get<0>(links[2]), 7);

    // The second add fails: the links are put back as they were.
    const auto stored = ruleLinks();
    int adds = 0;
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 82 && ++adds == 2) {
            bytes::store_i32(block, 8, 7);
            return true;
        }
        return false;
    });
    presenter_->clear();
    run([&](HWND) {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        selectTab(3);
        ClickItem(documents(), kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 7)}));
    auto restored = ruleLinks();
    auto expected = stored;
    std::sort(restored.begin(), restored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(restored, expected);
}

// ---- Details: version, availability, databases, model ----

class ApplicationDetailsTest : public ApplicationDocumentsTest {
protected:
    HWND details() const { return shownPage(9876); }
    HWND dbGrid() const { return GetDlgItem(details(), 9003); }
    void chooseDatabase(int row, const std::string& name) {
        RECT place{}, reference{};
        GetWindowRect(dbGrid(), &place);
        GetWindowRect(GetDlgItem(details(), 457), &reference);
        const int rowHeight = reference.bottom - reference.top;
        const int x = (place.right - place.left - 20) / 2;
        const int y = row * rowHeight + rowHeight / 2;  // no title row
        SendMessageA(dbGrid(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        SendMessageA(dbGrid(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        SendMessageA(dbGrid(), WM_COMMAND, MAKEWPARAM(kListButton, BN_CLICKED), 0);
        HWND list = GetDlgItem(dbGrid(), kCellList);
        ASSERT_NE(list, HWND{0});
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(dbGrid(), WM_COMMAND, MAKEWPARAM(kCellList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    void addDatabase(int32_t key, const std::string& name) {
        std::vector<uint8_t> r(69, 0);
        r[0] = 1;
        bytes::store_i32(r.data(), 1, key);
        bytes::store_padded(r.data(), 5, 36, name);
        ASSERT_EQ(addOrgRecord(6, r), 0);
    }
    void addModel(int32_t key, const std::string& name, int32_t owner) {
        std::vector<uint8_t> r(300, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 260, owner);
        bytes::store_padded(r.data(), 272, 21, name);
        ASSERT_EQ(addOrgRecord(95, r), 0);
    }
    void addLink(int32_t key, int32_t application, int32_t target, uint8_t kind) {
        std::vector<uint8_t> r(26, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, application);
        bytes::store_i32(r.data(), 8, target);
        r[12] = kind;
        ASSERT_EQ(addOrgRecord(73, r), 0);
    }
    // Stored links: {key, application, target, kind}.
    std::vector<std::tuple<int32_t, int32_t, int32_t, int>> links() {
        std::vector<std::tuple<int32_t, int32_t, int32_t, int>> out;
        for (auto& r : records(73)) out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8), r[12]);
        std::sort(out.begin(), out.end());
        return out;
    }
    int32_t modelOwner(int32_t key) {
        for (auto& r : records(95))
            if (bytes::load_i32(r.data(), 0) == key) return bytes::load_i32(r.data(), 260);
        return -1;
    }
    void openArchive() {
        SelectListEntry(general(), "Archive");
        chooseCurrencyAndCalendar();
        selectTab(1);
        ASSERT_NE(details(), HWND{0});
    }
};

TEST_F(ApplicationDetailsTest, VersionAndAvailability_ChecksAndKeptWhenCleared) {
    addResource(9, "Archive", 3);
    {
        // A stored version and availability.
        stored_ = records(3);
        for (auto& r : stored_)
            if (bytes::load_i32(r.data(), 0) == 9) {
                bytes::store_padded(r.data(), 156, 17, "1.0");
                bytes::store_text(r.data(), 173, 15, "20260315143000");
                HostServiceClient host;
                host.setHostWindow(host_);
                const int32_t code = host.RequestLockRepoTable(3, 0);
                ASSERT_EQ(host.RequestWriteRepoRecord(2, 3, r.data()), 0);
                host.RequestReleaseRepoTable(code, 3, 0);
            }
    }
    std::string shownDate, shownVersion;
    run([&](HWND) {
        openArchive();
        shownDate = ItemTextOf(details(), 453);
        shownVersion = ItemTextOf(details(), 457);
        // Cleared fields keep what is stored.
        TypeInto(details(), 453, "");
        TypeInto(details(), 457, "");
        ChooseComboEntry(details(), 287, 2);
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(shownDate.empty());
    EXPECT_EQ(shownVersion, "1.0");
    const auto* app = applicationNamed("Archive");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(bytes::load_text(app->data(), 173, 15), "20260315143000");
    EXPECT_EQ(bytes::load_text(app->data(), 156, 17), "1.0" + std::string(13, ' '));
    EXPECT_EQ((*app)[155], 2);  // "Remote"

    const struct {
        std::string version, date;
        int32_t message;
    } cases[] = {
        {std::string(17, '9'), "", 1137},
        {"", "not a date", 702},
        {"", std::string(41, '1'), 702},
        {"2.1", shownDate, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + "/" + c.date);
        presenter_->clear();
        run([&](HWND) {
            openArchive();
            TypeInto(details(), 457, c.version);
            TypeInto(details(), 453, c.date);
            ClickItem(details(), kNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        } else {
            EXPECT_TRUE(boxTexts().empty());
        }
    }
    app = applicationNamed("Archive");
    EXPECT_EQ(bytes::load_text(app->data(), 156, 17), "2.1" + std::string(13, ' '));
    EXPECT_EQ(bytes::load_text(app->data(), 173, 15), "20260315143000");
}

TEST_F(ApplicationDetailsTest, Databases_GapEndsTheList_TwiceIs60_OtherLinksKept_FailedSaveRestores) {
    addResource(9, "Archive", 3);
    addDatabase(21, "Sales DB");
    addDatabase(22, "Stock DB");
    addLink(3, 9, 21, 0);
    addLink(4, 9, 77, 5);  // a link of another kind
    // Rows 1 and 3 with row 2 empty: only row 1 is kept, under its link key.
    run([&](HWND) {
        openArchive();
        chooseDatabase(2, "Stock DB");
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(links(), (std::vector<std::tuple<int32_t, int32_t, int32_t, int>>{{3, 9, 21, 0}, {4, 9, 77, 5}}));

    run([&](HWND) {
        openArchive();
        chooseDatabase(1, "Sales DB");
        ClickItem(details(), kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(60)}));

    presenter_->clear();
    run([&](HWND) {
        openArchive();
        chooseDatabase(0, "Stock DB");
        chooseDatabase(1, "Sales DB");
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    auto stored = links();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], std::make_tuple(3, 9, 22, 0));  // row 1 kept its link key
    EXPECT_EQ(std::get<2>(stored[2]), 21);

    // Row 1 removed, a new database added and its add fails: the deleted link comes back.
    addDatabase(23, "Order DB");
    const auto before = links();
    int failures = 1;
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 73 && failures-- > 0) {
            bytes::store_i32(block, 8, 7);
            return true;
        }
        return false;
    });
    presenter_->clear();
    run([&](HWND) {
        openArchive();
        chooseDatabase(0, "Stock DB");
        ClickItem(details(), 142);  // delete row
        chooseDatabase(1, "Order DB");
        ClickItem(details(), kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 7)}));
    AppHook().hook = nullptr;
    EXPECT_EQ(links(), before);
}

TEST_F(ApplicationDetailsTest, Model_LinkMovesToThisApplication_BlankUnlinks) {
    addResource(9, "Archive", 3);
    addModel(31, "Orders model", 2);  // the Mail application's
    run([&](HWND) {
        openArchive();
        const LRESULT at = SendDlgItemMessageA(details(), 288, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>("Orders model"));
        ASSERT_GE(at, 0);
        ChooseComboEntry(details(), 288, static_cast<int>(at));
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(modelOwner(31), 9);
    run([&](HWND) {
        openArchive();
        ChooseComboEntry(details(), 288, 0);
        ClickItem(details(), kNext);
    });
    EXPECT_EQ(modelOwner(31), 0);
}

// A model's owner update that the repository refuses is shown as the page's link writes are, and
// the model keeps its owner: both the model taken over and the model given up.
TEST_F(ApplicationDetailsTest, Model_FailingOwnerUpdateIsShownAndKeepsTheOwner) {
    addResource(9, "Archive", 3);
    addModel(31, "Orders model", 2);  // the Mail application's
    addModel(32, "Stock model", 9);   // the Archive's
    struct Case {
        const char* label;
        const char* choose;  // the entry chosen; "" the blank one
        int32_t model;
        int32_t owner;
    } cases[] = {{"taken over", "Orders model", 31, 2}, {"given up", "", 32, 9}};
    int updates = 0;
    hookHost([&](UINT message, uint8_t* block) {
        if (message != 2077 || bytes::load_i32(block, 0) != 2 || bytes::load_i32(block, 4) != 95) return false;
        ++updates;
        bytes::store_i32(block, 8, 7);
        return true;
    });
    const AppHostHook failing = AppHook().hook;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        updates = 0;
        AppHook().hook = failing;
        presenter_->clear();
        run([&](HWND) {
            openArchive();
            int at = 0;
            if (*c.choose)
                at = static_cast<int>(SendDlgItemMessageA(details(), 288, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(c.choose)));
            ASSERT_GE(at, 0);
            ChooseComboEntry(details(), 288, at);
            ClickItem(details(), kNext);
        });
        AppHook().hook = nullptr;
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 7)}));
        EXPECT_EQ(modelOwner(c.model), c.owner);
    }
}

TEST_F(ApplicationDetailsTest, UmlModelsButton_RunsTheModelDialog_RefillsAndKeepsTheChoice) {
    addResource(9, "Archive", 3);
    addModel(31, "Orders model", 0);
    addModel(32, "Stock model", 0);
    auto comboTexts = [&] {
        std::vector<std::string> out;
        const LRESULT n = SendDlgItemMessageA(details(), 288, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(details(), 288, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(RightTrimmed(text));
        }
        return out;
    };
    auto chosenText = [&]() -> std::string {
        const LRESULT at = SendDlgItemMessageA(details(), 288, CB_GETCURSEL, 0, 0);
        if (at < 0) return "(none)";
        char text[64] = {};
        SendDlgItemMessageA(details(), 288, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return RightTrimmed(text);
    };
    auto chooseModel = [&](const std::string& name) {
        const auto texts = comboTexts();
        const auto at = std::find(texts.begin(), texts.end(), name);
        ASSERT_NE(at, texts.end()) << name;
        ChooseComboEntry(details(), 288, static_cast<int>(at - texts.begin()));
    };

    // A model added in the dialog is offered at once; the model chosen before stays chosen and is
    // linked by the save.
    std::vector<std::string> listedAfter;
    std::string chosenAfter;
    presenter_->onDialog("MODELDLG", [&](HWND d) {
        TypeInto(d, 450, "Billing model");
        TypeInto(d, 451, "models\\billing.xml");
        ClickItem(d, 402);
        ClickItem(d, 2);
    });
    run([&](HWND) {
        openArchive();
        chooseModel("Stock model");
        ClickItem(details(), 9876);
        listedAfter = comboTexts();
        chosenAfter = chosenText();
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    EXPECT_EQ(std::count(presenter_->dialogsShown().begin(), presenter_->dialogsShown().end(), "MODELDLG"), 1);
    EXPECT_NE(std::find(listedAfter.begin(), listedAfter.end(), "Billing model"), listedAfter.end());
    EXPECT_EQ(listedAfter.size(), 4u);  // the blank entry and three models
    EXPECT_EQ(chosenAfter, "Stock model");
    EXPECT_EQ(modelOwner(32), 9);
    EXPECT_EQ(modelOwner(31), 0);
    bool billingStored = false;
    for (auto& r : records(95))
        if (bytes::load_text(r.data(), 272, 21) == "Billing model       ") {
            billingStored = true;
            EXPECT_EQ(bytes::load_text(r.data(), 4, 256), orgFolder() + "models\\billing.kmd");
            EXPECT_EQ(bytes::load_i32(r.data(), 260), 0);
        }
    EXPECT_TRUE(billingStored);

    // The chosen model deleted in the dialog: it is gone from the combo, and nothing is chosen.
    presenter_->clear();
    presenter_->answer(IDOK);
    presenter_->onDialog("MODELDLG", [&](HWND d) {
        SelectListEntry(d, "Orders model");
        ClickItem(d, 404);
        ClickItem(d, 2);
    });
    run([&](HWND) {
        openArchive();
        chooseModel("Orders model");
        ClickItem(details(), 9876);
        listedAfter = comboTexts();
        chosenAfter = chosenText();
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_EQ(std::find(listedAfter.begin(), listedAfter.end(), "Orders model"), listedAfter.end());
    EXPECT_EQ(listedAfter.size(), 3u);
    EXPECT_EQ(chosenAfter, "(none)");
    EXPECT_EQ(modelOwner(31), -1);
}

TEST(WindowsPathTest, SplitAndJoin) {
    const struct {
        std::string path, folder, file;
    } cases[] = {
        {"C:\\dir\\", "C:\\dir\\", ""}, {"C:\\dir\\run", "C:\\dir\\", "run"}, {"run", "", "run"},
        {"C:run", "C:", "run"},         {"/tmp/run", "/tmp/", "run"},         {"", "", ""},
    };
    for (const auto& c : cases) {
        const WindowsPathParts parts = SplitWindowsPath(c.path);
        EXPECT_EQ(std::make_pair(parts.drive + parts.folder, parts.name + parts.extension), std::make_pair(c.folder, c.file)) << c.path;
        EXPECT_EQ(HasWindowsFileName(parts), !c.file.empty()) << c.path;
        EXPECT_EQ(JoinWindowsPath(parts), c.path) << c.path;
    }
    EXPECT_EQ(JoinWindowsPath({"C:", "\\dir", "run", ".exe"}), "C:\\dir\\run.exe");
    EXPECT_TRUE(HasWindowsFileName(SplitWindowsPath("C:\\dir\\.profile")));
    EXPECT_TRUE(IsValidShortIdentifier("#A1@$"));
    EXPECT_FALSE(IsValidShortIdentifier("1ABC"));
    EXPECT_FALSE(IsValidShortIdentifier("ABCDEFGHI"));
    EXPECT_FALSE(IsValidShortIdentifier("AbC"));
    EXPECT_FALSE(IsValidShortIdentifier(""));
}

}  // namespace application_sheet_test
