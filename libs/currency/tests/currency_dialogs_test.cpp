// The currency dialogs over a small currency file: "Available Currencies" lists the locale
// currencies the organisation lacks (a euro locale twice), in English or native names, and hands
// out the chosen one; "Currency Mapping" maps every existing currency to a locale currency, names
// it after it, restores it on unmap, and allows OK only when all are mapped.
#include "libs/currency/currency.h"
#include "libs/currency/currency_file.h"

#include "libs/tests/recording_host.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs both currency dialogs against a currency file built in memory from these rows and written
// to a temporary folder, and against a scripted host that serves the organisation's records. The
// fixture sets up folder and host; a test fills orgCurrencies_ or status_, registers a handler
// that plays the user, and then opens the dialog, which runs that handler. List contents are read
// back as joined text rows, and results are checked in the caller's buffer at fixed byte offsets.
// Handlers and host data must be in place before the dialog call.
struct DialogFileRow {
    uint32_t locale;
    const char* english;
    const char* native;
    const char* symbol;
    int32_t listed, euro;
    const char* language;
    const char* country;
};

std::string DialogFileRecord(const DialogFileRow& r) {
    std::string b(130, '\0');
    bytes::store_u32(b.data(), 0, r.locale);
    std::memcpy(b.data() + 4, r.english, std::strlen(r.english));
    // The native name is stored in two-byte units whose high byte stays zero, so the rows may use
    // plain ASCII only. The 34th character lands at 105, leaving 107 and 108 as the terminator in
    // front of the symbol at 109.
    for (size_t i = 0; r.native[i] && i < 34; ++i) b[39 + 2 * i] = r.native[i];
    std::memcpy(b.data() + 109, r.symbol, std::strlen(r.symbol));
    bytes::store_i32(b.data(), 116, r.listed);
    bytes::store_i32(b.data(), 120, r.euro);
    // Two letters without a copied terminator; the zero fill at 126 and 129 ends them.
    std::memcpy(b.data() + 124, r.language, 2);
    std::memcpy(b.data() + 127, r.country, 2);
    return b;
}

std::string DialogCurrencyFile(const std::vector<DialogFileRow>& rows) {
    // Eight bytes of numbers and a text area of 100 make 108, the offset stored at 4 and the place
    // where the first record begins. Five rows give a file of 108 + 5 * 130 = 758 bytes.
    std::string f(8 + 100, '\0');
    bytes::store_i32(f.data(), 0, static_cast<int32_t>(rows.size()));
    bytes::store_i32(f.data(), 4, 108);
    std::memcpy(f.data() + 8, "*****", 5);
    for (const DialogFileRow& r : rows) f += DialogFileRecord(r);
    return f;
}

// The German row has its euro field set and shows up twice in the dialogs, as mark and as euro.
// The yen row has listed at 0 and is expected in neither dialog, so five entries result.
const std::vector<DialogFileRow> kDialogRows = {
    {0x0409, "US Dollar", "US-Dollar", "$", 1, 0, "en", "US"},
    {0x0407, "German Mark", "Deutsche Mark", "DEM", 1, 1, "de", "DE"},
    {0x040C, "French Franc", "Franc francais", "FRF", 1, 0, "fr", "FR"},
    {0x0411, "Japanese Yen", "Yen", "JPY", 0, 0, "ja", "JP"},
    {0x0804, "PRC Renminbi", "Renminbi", "CNY", 1, 0, "zh", "CN"},
};

// Organisation currencies (table 5, 69 bytes): id, name blank-padded to 35, sign padded to 4,
// exchange value, locale.
std::vector<uint8_t> OrgCurrency(int32_t id, const char* name, const char* sign, int32_t locale) {
    std::vector<uint8_t> r(69, 0);
    bytes::store_i32(r.data(), 0, id);
    // The widths include the terminator: 36 bytes from 4 end at 39, and 5 bytes from 40 end at 44.
    // The number fields after them are unaligned, hence the byte helpers.
    bytes::store_padded(r.data(), 4, 36, name);
    bytes::store_padded(r.data(), 40, 5, sign);
    bytes::store_f32(r.data(), 45, 1);
    bytes::store_i32(r.data(), 49, locale);
    return r;
}

std::string CellText(HWND list, int row, int column) {
    char text[128] = {};
    LVITEM item;
    // The message takes the row from its first parameter, and the column, buffer and buffer size
    // from the structure.
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<std::string> Rows(HWND list) {
    std::vector<std::string> rows;
    const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::string row = CellText(list, i, 0);
        for (int c = 1; c < 3; ++c) {
            const std::string cell = CellText(list, i, c);
            // Empty cells add no separator, so the same helper reads the lists of both dialogs
            // whatever number of columns they fill.
            if (!cell.empty()) row += " | " + cell;
        }
        rows.push_back(row);
    }
    return rows;
}

void SelectRow(HWND dialog, int list, int row) {
    LVITEM item;
    // The mask names the bits to change; without it the state would be ignored. A list view
    // reports the change to its parent by itself, so no notification has to be sent here.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageA(dialog, list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::string ControlText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Gives every test a fresh file folder, host and dialog state. Tests change the members below to
// shape the host's replies.
class CurrencyDialogsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ResetCurrencyFilesForTests();
        // The dialogs remember the choice of native names from one opening to the next, so that
        // state is cleared before and after a test.
        ResetCurrencyDialogsForTests();
        SetCurrencyFilesFolderForTests(folder_.path());
        folder_.write("Currencies.dat", DialogCurrencyFile(kDialogRows));
        host_ = std::make_unique<RecordingHost>();
        // The reply is built when a request arrives, so a test can still change orgCurrencies_ and
        // status_ after this point. Requests other than operation 311 on table 5 are answered with
        // 99.
        host_->answer = [this](const RecordedRequest& r) -> ScriptedReply {
            if (r.operation != 311 || r.table != 5) return {99};
            return {status_, static_cast<int32_t>(orgCurrencies_.size()), 69, publish(), status_ == 0 ? publishOrder() : 0};
        };
    }
    void TearDown() override {
        // The library lets go of the window before the host behind it is destroyed; the blocks are
        // freed last, when no host can hand them out any more.
        SetHWnd(0);
        host_.reset();
        for (HGLOBAL b : blocks_) GlobalFree(b);
        ResetCurrencyDialogsForTests();
        ResetCurrencyFilesForTests();
        PlatformTest::TearDown();
    }
    HGLOBAL publish() {
        // The extra byte keeps the size above zero when there are no currencies: a movable block
        // of zero bytes would be created discarded and could not be locked.
        HGLOBAL block = GlobalAlloc(GHND, orgCurrencies_.size() * 69 + 1);
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        for (size_t i = 0; i < orgCurrencies_.size(); ++i) std::memcpy(p + i * 69, orgCurrencies_[i].data(), 69);
        GlobalUnlock(block);
        blocks_.push_back(block);
        return block;
    }
    // The server's sorted array: every record in slot order.
    HGLOBAL publishOrder() {
        // Four bytes per record hold its index, and four more keep the block from being empty.
        HGLOBAL block = GlobalAlloc(GHND, orgCurrencies_.size() * 4 + 4);
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        for (size_t i = 0; i < orgCurrencies_.size(); ++i) bytes::store_i32(p, i * 4, static_cast<int32_t>(i));
        GlobalUnlock(block);
        blocks_.push_back(block);
        return block;
    }
    TempFolder folder_;
    std::unique_ptr<RecordingHost> host_;
    std::vector<std::vector<uint8_t>> orgCurrencies_;
    // Status of the scripted reply; anything but 0 also withholds the order block.
    int32_t status_ = 0;
    // Collects the handles of both publishing methods, which stay allocated until TearDown frees
    // them.
    std::vector<HGLOBAL> blocks_;
};

// The rows of list 1003 in display order, which differs from the order in the file: France comes
// first here and third there. The tests rely on these positions when they select a row or leave
// one out.
const std::vector<std::string> kAllAvailable = {
    "France - French | French Franc | FRF",
    "Germany - German | German Mark | DEM",
    "Germany - German | Euro | EUR",
    "People's Republic of China - Chinese | PRC Renminbi | CNY",
    "United States - English | US Dollar | $",
};

// The euro and the mark share locale 0x0407, yet owning one removes just that row. The dollar has
// a name and the mark a sign that the file does not contain, and still their rows disappear.
TEST_F(CurrencyDialogsTest, Available_EuroLocaleListedTwice_OrganisationsCurrenciesLeftOut) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> org;
        std::vector<std::string> rows;
    } cases[] = {
        {"none", {}, kAllAvailable},
        {"euro of Germany", {OrgCurrency(1, "Euro", "EUR", 0x0407)},
         {kAllAvailable[0], kAllAvailable[1], kAllAvailable[3], kAllAvailable[4]}},
        {"mark", {OrgCurrency(1, "Deutsche Mark", "DM", 0x0407), OrgCurrency(2, "Dollar", "$", 0x0409)},
         {kAllAvailable[0], kAllAvailable[2], kAllAvailable[3]}},
        {"record id 0 does not count", {OrgCurrency(0, "Dollar", "$", 0x0409)}, kAllAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orgCurrencies_ = c.org;
        std::vector<std::string> shown;
        presenter_->onDialog("#101", [&](HWND dialog) {
            shown = Rows(GetDlgItem(dialog, 1003));
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        uint8_t chosen[363] = {};
        // Leaving by Cancel answers -1, apart from the 0 and 1 that Add returns.
        EXPECT_EQ(ShowCurrenciesDlg(0, host_->window(), chosen), -1);
        EXPECT_EQ(shown, c.rows);
        // The test never calls SetHWnd, so the window must have been stored by ShowCurrenciesDlg
        // from its second argument.
        EXPECT_EQ(CurrixHostWindow(), host_->window());
    }
}

TEST_F(CurrencyDialogsTest, Available_NativeNamesRefillTheList_AndKeepExcludedRowsOut) {
    orgCurrencies_ = {OrgCurrency(1, "Euro", "EUR", 0x0407)};
    std::vector<std::string> native, english;
    presenter_->onDialog("#101", [&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, 1009, 0);
        native = Rows(GetDlgItem(dialog, 1003));
        // The second click goes back to English names, and the refilled list must still lack the
        // euro row.
        SendMessageA(dialog, WM_COMMAND, 1009, 0);
        english = Rows(GetDlgItem(dialog, 1003));
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    uint8_t chosen[363] = {};
    EXPECT_EQ(ShowCurrenciesDlg(0, host_->window(), chosen), -1);
    char country[64] = {}, language[64] = {};
    // The expected country and language are asked from the platform, because their native wording
    // depends on its locale data.
    GetLocaleInfoA(0x0407, LOCALE_SCOUNTRY, country, sizeof country);
    GetLocaleInfoA(0x0407, LOCALE_SNATIVELANGNAME, language, sizeof language);
    ASSERT_EQ(native.size(), 4u);
    EXPECT_EQ(native[1], std::string(country) + " - " + language + " | Deutsche Mark | DEM");
    EXPECT_EQ(english, (std::vector<std::string>{kAllAvailable[0], kAllAvailable[1], kAllAvailable[3], kAllAvailable[4]}));

    // Left with Add, the native names stay chosen for the next dialog; Cancel clears them.
    std::vector<UINT> boxStates;
    for (int round = 0; round < 3; ++round) {
        presenter_->onDialog("#101", [&, round](HWND dialog) {
            // Recorded before the handler acts, so an entry shows what the round before left
            // behind: round 0 ticks the box and adds, round 1 finds it ticked and cancels, round 2
            // finds it clear.
            boxStates.push_back(IsDlgButtonChecked(dialog, 1009));
            if (round == 0) {
                SendMessageA(dialog, WM_COMMAND, 1009, 0);
                SelectRow(dialog, 1003, 0);
                SendMessageA(dialog, WM_COMMAND, 1014, 0);
            } else {
                SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }
        });
        ShowCurrenciesDlg(0, host_->window(), chosen);
    }
    EXPECT_EQ(boxStates, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}));
}

TEST_F(CurrencyDialogsTest, Available_AddHandsOutTheSelectedEntryAndTheReferenceBox) {
    // Rows 2 and 1 are the euro and the mark of the same locale, told apart by euroEntry alone.
    // The answer is 1 when the reference box was ticked and 0 otherwise.
    struct Case {
        int row;
        bool reference, doubleClick;
        int32_t locale, euroEntry, answer;
    } cases[] = {
        {2, true, false, 0x0407, 1, 1},
        {1, false, false, 0x0407, 0, 0},
        {4, false, true, 0x0409, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        presenter_->onDialog("#101", [&](HWND dialog) {
            SendMessageA(dialog, WM_COMMAND, 1014, 0);  // nothing selected: the dialog stays
            EXPECT_TRUE(IsWindow(dialog));
            SelectRow(dialog, 1003, c.row);
            if (c.reference) SendMessageA(dialog, WM_COMMAND, 1004, 0);
            if (c.doubleClick) {
                // A double click on the row takes the place of the Add button, delivered as the
                // notification that the list would send.
                NMHDR click;
                click.hwndFrom = GetDlgItem(dialog, 1003);
                click.idFrom = 1003;
                click.code = NM_DBLCLK;
                SendMessageA(dialog, WM_NOTIFY, 1003, reinterpret_cast<LPARAM>(&click));
            } else {
                SendMessageA(dialog, WM_COMMAND, 1014, 0);
            }
        });
        uint8_t chosen[363] = {};
        EXPECT_EQ(ShowCurrenciesDlg(0, host_->window(), chosen), c.answer);
        // In the chosen record the locale is at 0, the list row at 4 and the euro mark at 353. No
        // organisation currencies are set, so nothing is left out and the rows match
        // kAllAvailable.
        EXPECT_EQ(bytes::load_i32(chosen, 0), c.locale);
        EXPECT_EQ(bytes::load_i32(chosen, 353), c.euroEntry);
        EXPECT_EQ(bytes::load_i32(chosen, 4), c.row);
    }
}

TEST_F(CurrencyDialogsTest, Available_CaptionFromTheOwnersParent_FailedReadLeavesTheListEmpty) {
    HWND parent = CreateWindowA("Static", "Sales Org: Currencies", WS_OVERLAPPED, 0, 0, 300, 200, 0, 0, 0, nullptr);
    // The owner is a child window, so the caption and the dialog's parent are expected from the
    // window above it.
    HWND owner = CreateWindowA("Static", "list", WS_CHILD, 0, 0, 100, 100, parent, 0, 0, nullptr);
    status_ = 99;
    std::string caption;
    // Starts at a value the list cannot give here, so the later zero must come from the handler.
    size_t rows = 99;
    presenter_->onDialog("#101", [&](HWND dialog) {
        char text[128] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        rows = Rows(GetDlgItem(dialog, 1003)).size();
        EXPECT_EQ(GetParent(dialog), parent);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    uint8_t chosen[363] = {};
    EXPECT_EQ(ShowCurrenciesDlg(owner, host_->window(), chosen), -1);
    // The parent's title up to the colon, followed directly by the dialog's own caption.
    EXPECT_EQ(caption, "Sales OrgAvailable Currencies");
    EXPECT_EQ(rows, 0u);
    // Destroying the parent takes the child owner with it.
    DestroyWindow(parent);
}

// Joins two records into the contiguous layout that CallConversionDlg expects; their locale 0x7777
// is overwritten as soon as the dialog opens.
std::vector<uint8_t> ExistingCurrencies() {
    std::vector<uint8_t> records;
    for (const auto& r : {OrgCurrency(1, "Old Franc", "F", 0x7777), OrgCurrency(2, "Old Yuan", "Y", 0x7777)})
        records.insert(records.end(), r.begin(), r.end());
    return records;
}

// Compared character for character, so a change to the dialog's wording or spelling has to be
// repeated here.
const char* const kStartInstructions =
    "Mapping existing to locale defined currencies\n- Select an existing currency from (Existing Currencies List)\n"
    "- Select an installed curreny from (Installed Locale Currenies)\n- Press Cancel to abort";

TEST_F(CurrencyDialogsTest, Mapping_OkOnlyWhenEveryCurrencyIsMapped_NamesFollowTheLocale) {
    // CallConversionDlg takes no host window, so it is set beforehand; the padding requests
    // counted at the end travel through it.
    SetHWnd(host_->window());
    std::vector<uint8_t> records = ExistingCurrencies();
    std::vector<std::string> installedAtStart, existingAfter;
    std::string instructions, afterSelect;
    presenter_->onDialog("#104", [&](HWND dialog) {
        instructions = ControlText(dialog, 1010);
        installedAtStart = Rows(GetDlgItem(dialog, 1006));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1007)));
        SelectRow(dialog, 1005, 0);
        SelectRow(dialog, 1006, 0);  // France
        afterSelect = ControlText(dialog, 1010);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1007)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1008)));
        // With a row selected in both lists, Map also becomes the default button, whose id is in
        // the low word of the answer.
        EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), 1007);
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_EQ(Rows(GetDlgItem(dialog, 1006)).size(), 4u) << "the mapped locale leaves the list";
        SelectRow(dialog, 1005, 1);
        // France has left the list, so the remaining rows are mark 0, euro 1 and China 2.
        SelectRow(dialog, 1006, 2);  // People's Republic of China
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        existingAfter = Rows(GetDlgItem(dialog, 1005));
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallConversionDlg(0, records.data(), 2), 1);
    EXPECT_EQ(instructions, kStartInstructions);
    EXPECT_EQ(afterSelect,
              "Mapping existing to locale defined currencies\n- Select an existing currency from (Existing Currencies List)\n"
              "- Press Map (<) button to associate locale to the selected currency\n- Press Cancel to abort");
    EXPECT_EQ(installedAtStart, (std::vector<std::string>{"France(French) - French Franc", "Germany(German) - German Mark",
                                                          "Germany(German) - Euro",
                                                          "People's Republic of China(Chinese) - PRC Renminbi",
                                                          "United States(English) - US Dollar"}));
    EXPECT_EQ(bytes::load_i32(records.data(), 49), 0x040C);
    EXPECT_EQ(bytes::load_i32(records.data() + 69, 49), 0x0804);
    // The name has 29 characters and is filled with six blanks to 35; the zero at offset 39 ends
    // the text read here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records.data() + 4)), "French Franc(France) - French      ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records.data() + 40)), "FRF ");
    // Cut to 34 characters, then padded to 35.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records.data() + 69 + 4)), "PRC Renminbi(People's Republic of  ");
    // The list keeps the old name in its first column and shows the new one beside it, although
    // the record itself is already renamed.
    EXPECT_EQ(existingAfter[0], "Old Franc | French Franc(France) - French");
    int padRequests = 0;
    for (const RecordedService& s : host_->services) padRequests += s.message == 2049 ? 1 : 0;
    // Two mappings with two padded fields give four requests.
    EXPECT_EQ(padRequests, 4) << "name and sign of each mapping through the host";
}

TEST_F(CurrencyDialogsTest, Mapping_MapThenUnmapRestoresTheRecordExactly) {
    std::vector<uint8_t> records = ExistingCurrencies();
    // Copied before the call as the yardstick for a byte-for-byte comparison, with the two locale
    // fields set to the zero that opening the dialog leaves.
    std::vector<uint8_t> original = records;
    bytes::store_i32(original.data(), 49, 0);  // cleared when the dialog opens
    bytes::store_i32(original.data() + 69, 49, 0);
    std::string afterExistingMapped;
    presenter_->onDialog("#104", [&](HWND dialog) {
        SelectRow(dialog, 1005, 0);
        SelectRow(dialog, 1006, 2);
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        // Selecting the record again, now that it is mapped, turns the buttons round: Unmap
        // becomes available and Map does not.
        SelectRow(dialog, 1005, 0);
        afterExistingMapped = ControlText(dialog, 1010);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1008)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1007)));
        SendMessageA(dialog, WM_COMMAND, 1008, 0);
        // The unmapped locale is back, so the list has its five rows again.
        EXPECT_EQ(Rows(GetDlgItem(dialog, 1006)).size(), 5u);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CallConversionDlg(0, records.data(), 2), 0);
    EXPECT_EQ(records, original);
    EXPECT_EQ(afterExistingMapped,
              "Mapping existing to locale defined currencies\n- Select an installed curreny from (Installed Locale Currenies)\n"
              "- Press Unmap (>) button to cancel association of the mapped currency\n- Press Cancel to abort");
}

TEST_F(CurrencyDialogsTest, Mapping_CancelOrCloseKeepTheMappingsMade_NoCurrenciesOrNoFileNeverOk) {
    // The end field says how the dialog is left: WM_CLOSE for the close box, otherwise the Cancel
    // command. Both must answer 0.
    struct Case {
        const char* name;
        int32_t count;
        bool withFile;
        UINT end;
    } cases[] = {
        {"cancel after one mapping", 2, true, WM_COMMAND},
        {"close box after one mapping", 2, true, WM_CLOSE},
        {"no existing currencies", 0, true, WM_COMMAND},
        {"no currency file", 2, false, WM_COMMAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCurrencyFilesForTests();
        // Nothing is ever written to the "none" subfolder, so that case runs without a currency
        // file and its installed list stays empty.
        SetCurrencyFilesFolderForTests(c.withFile ? folder_.path() : folder_.path() + "/none");
        std::vector<uint8_t> records = ExistingCurrencies();
        size_t installed = 0;
        presenter_->onDialog("#104", [&](HWND dialog) {
            installed = Rows(GetDlgItem(dialog, 1006)).size();
            // A mapping needs a row on both sides; without one the handler goes straight to the
            // disabled OK.
            if (c.count > 0 && installed > 0) {
                SelectRow(dialog, 1005, 1);
                SelectRow(dialog, 1006, 0);
                SendMessageA(dialog, WM_COMMAND, 1007, 0);
            }
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);  // disabled: nothing happens
            EXPECT_TRUE(IsWindow(dialog));
            if (c.end == WM_CLOSE) SendMessageA(dialog, WM_CLOSE, 0, 0);
            else SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        // The count decides how many records the dialog sees: the third case passes 0 although the
        // buffer holds two.
        EXPECT_EQ(CallConversionDlg(0, records.data(), c.count), 0);
        EXPECT_EQ(installed, c.withFile ? 5u : 0u);
        if (c.count > 0) {
            // The first record is never mapped, and its locale is cleared even when there is no
            // currency file.
            EXPECT_EQ(bytes::load_i32(records.data(), 49), 0);
        }
        if (c.count > 0 && c.withFile) {
            // Row 0 was France, and this mapping survives both Cancel and the close box.
            EXPECT_EQ(bytes::load_i32(records.data() + 69, 49), 0x040C);
        }
    }
    EXPECT_EQ(CallConversionDlg(0, nullptr, 0), 0);
}

}  // namespace
