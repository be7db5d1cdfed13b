// The Page Setup dialog on a fresh organisation: the stored sets it creates to show them and keeps
// only when saved, a Cancel that changes nothing, margins refused with messages 426 and 427 without
// saving, the layout saved on OK, and a header of two lines in two fonts written to the option
// chunks and the font records.
#include "app/printing/page_settings.h"
#include "app/printing/print_commands.h"
#include "app/printing/window_printing.h"

#include "app/documents/organisation_files.h"
#include "app/documents/view_tables.h"
#include "app/printing/page_sets.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Record = std::vector<uint8_t>;

constexpr const char* kMessage426 =
    "The left and right margins leave no room on the page. Enter margins of at most 1 inch that fit the page.";
constexpr const char* kMessage427 =
    "The top and bottom margins leave no room on the page. Enter margins of at most 1 inch that fit the page.";

// The records of table 53 with kind '5' and the set number, in chunk order.
std::vector<Record> SetRecords(int32_t set) {
    std::vector<Record> found;
    WalkLiveRecords(53, [&](const uint8_t* record) {
        if (record[4] == '5' && bytes::load_u16(record, 5) == static_cast<uint16_t>(set)) found.emplace_back(record, record + 109);
    });
    std::sort(found.begin(), found.end(), [](const Record& a, const Record& b) { return a[7] < b[7]; });
    return found;
}

// All records of a loaded table, in slot order.
std::vector<Record> TableRecords(int32_t table, size_t size) {
    std::vector<Record> records;
    WalkLiveRecords(table, [&](const uint8_t* r) { records.emplace_back(r, r + size); });
    return records;
}

void Click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class PageSetupTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        // The views (table 33) and the font records (table 43) live in a copy of the view file.
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
    }
    void TearDown() override {
        CloseViewTables();
        SetViewFilePath("");
        OrganisationFixture::TearDown();
    }
    // Types the four margins (top, left, bottom, right) and presses OK.
    void enterMargins(const char* top, const char* left, const char* bottom, const char* right, bool refused = true) {
        presenter_->onDialog("PAGESETUP", [=](HWND d) {
            SetDlgItemTextA(d, 201, top);
            SetDlgItemTextA(d, 203, left);
            SetDlgItemTextA(d, 202, bottom);
            SetDlgItemTextA(d, 204, right);
            for (int id : {201, 202, 203, 204}) SendDlgItemMessageA(d, id, EM_SETMODIFY, TRUE, 0);
            Click(d, IDOK);
            if (refused) Click(d, IDCANCEL);
        });
    }
    // The numbers of the views of table 33.
    static std::vector<int32_t> viewNumbers() {
        std::vector<int32_t> numbers;
        WalkLiveRecords(33, [&](const uint8_t* r) { numbers.push_back(std::atoi(reinterpret_cast<const char*>(r))); });
        return numbers;
    }
    static float leftMarginOf(int32_t set) {
        const std::vector<Record> r = SetRecords(set);
        return r.empty() ? -1.0f : bytes::load_f32(r[0].data(), 9);
    }
};

TEST_F(PageSetupTest, FreshOrganisation_OpeningCreatesTheFixedSetsWithHalfInchMargins) {
    // One view of the organisation: number "012" at byte 0, its name at byte 4.
    std::vector<uint8_t> view(261, 0);
    std::memcpy(view.data(), "012", 3);
    std::memcpy(view.data() + 4, "Orders Table", 12);
    ASSERT_EQ(addOrgRecord(33, view), 0);
    std::vector<std::string> offered;
    std::vector<int32_t> sets{999, 998, 997, 996, 995, 994, 993};
    for (int32_t view : viewNumbers()) sets.push_back(view);
    const auto checkSets = [&] {
        for (int32_t set : sets) {
            const std::vector<Record> records = SetRecords(set);
            ASSERT_EQ(records.size(), 5u) << set;
            for (size_t chunk = 0; chunk < 5; ++chunk) {
                EXPECT_EQ(records[chunk][4], '5');
                EXPECT_EQ(records[chunk][5], set & 0xFF);
                EXPECT_EQ(records[chunk][6], set >> 8);
                EXPECT_EQ(records[chunk][7], '0' + chunk);
                EXPECT_EQ(records[chunk][8], 0);
            }
            const uint8_t* d = records[0].data() + 9;
            for (int m = 0; m < 4; ++m) EXPECT_EQ(bytes::load_f32(d, 4 * m), 0.5f) << set;
            EXPECT_EQ(bytes::load_i32(d, 16), 2);
            EXPECT_EQ(d[21], 3);
            EXPECT_EQ(bytes::load_i32(d, 22), 1);
            EXPECT_EQ(records[1][9], 0);  // empty header and legend, a footer that numbers the pages
            EXPECT_EQ(records[3][9], 0);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[4].data() + 9)), "Page No &P") << set;
        }
    };
    presenter_->onDialog("PAGESETUP", [&](HWND d) {
        // While the dialog is open every set it offers is there to be shown.
        checkSets();
        const int count = static_cast<int>(SendDlgItemMessageA(d, 200, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(d, 200, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            offered.push_back(text);
        }
        // No active window: set 997 ("Diagrams", third of the fixed sets) is shown, Preview and Print
        // are disabled.
        EXPECT_EQ(SendDlgItemMessageA(d, 200, CB_GETCURSEL, 0, 0), count - 3);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 110)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 111)));
        char margin[32] = {};
        GetDlgItemTextA(d, 203, margin, sizeof margin);
        EXPECT_STREQ(margin, "0.50");
        char firstPage[32] = {};
        GetDlgItemTextA(d, 121, firstPage, sizeof firstPage);
        EXPECT_STREQ(firstPage, "1");
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(ShowPageSetupDialog(0), 0);
    ASSERT_GT(offered.size(), 5u);  // the views first
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Orders Table"), offered.end());
    EXPECT_EQ(std::vector<std::string>(offered.end() - 5, offered.end()),
              (std::vector<std::string>{"Chart Diagram", "Activity Flow Diagram", "Diagrams", "Qoris Panorel",
                                        "Expanded Process"}));
    ASSERT_EQ(sets.size(), offered.size() + 2);
    EXPECT_NE(std::find(sets.begin(), sets.end(), 12), sets.end());
    // Cancelled, the dialog keeps none of them.
    for (int32_t set : sets) EXPECT_TRUE(SetRecords(set).empty()) << set;
    // OK keeps the set shown; a second opening finds it and adds nothing to it.
    presenter_->onDialog("PAGESETUP", [](HWND d) { Click(d, IDOK); });
    EXPECT_EQ(ShowPageSetupDialog(0), IDOK);
    EXPECT_TRUE(SetRecords(999).empty());
    presenter_->onDialog("PAGESETUP", [&](HWND d) {
        checkSets();
        Click(d, IDOK);
    });
    ShowPageSetupDialog(0);
    EXPECT_EQ(SetRecords(997).size(), 5u);
}

// Cancel changes nothing, whatever was done on the pages of "Page For" before it: another entry
// chosen and its margins changed, a header rewritten in its own dialog. No set stays, also after
// another dialog writes the option chunks back and the organisation is opened again; a diagram then
// still prints with its own defaults: the process's name as header, "Done By :" and "Date :" as
// legend, margins of 50 pixels. Update keeps its set.
TEST_F(PageSetupTest, Cancel_ChangesNothingOnAnyPage_AlsoAfterTheOrganisationIsOpenedAgain) {
    const std::vector<Record> fonts = TableRecords(43, 68);
    const auto choose = [](HWND d, int fromEnd) {
        const auto count = SendDlgItemMessageA(d, 200, CB_GETCOUNT, 0, 0);
        SendDlgItemMessageA(d, 200, CB_SETCURSEL, static_cast<WPARAM>(count - fromEnd), 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(200, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(d, 200)));
    };
    presenter_->onDialog("HEADER", [](HWND d) {
        SetDlgItemTextA(d, 101, "Changed");
        Click(d, IDOK);
    });
    presenter_->onDialog("PAGESETUP", [&](HWND d) {
        choose(d, 4);  // "Activity Flow Diagram"
        SetDlgItemTextA(d, 203, "0.9");
        SendDlgItemMessageA(d, 203, EM_SETMODIFY, TRUE, 0);
        Click(d, 116);
        choose(d, 3);  // "Diagrams"
        Click(d, 117);
        Click(d, IDCANCEL);
    });
    presenter_->onDialog("LEGEND", [](HWND d) { Click(d, IDCANCEL); });
    EXPECT_EQ(ShowPageSetupDialog(0), 0);
    for (int32_t set : {999, 998, 997, 996, 995, 994, 993}) EXPECT_TRUE(SetRecords(set).empty()) << set;
    EXPECT_EQ(TableRecords(43, 68), fonts);

    ASSERT_EQ(WriteBackOptionTable(), 0);
    CloseViewTables();
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
    ASSERT_EQ(LoadViewTables(), 0);
    ASSERT_EQ(LoadOrganisationViewTables(), 0);
    PageSettings stored;
    EXPECT_EQ(LoadPageSettings(999, &stored), 16);
    EXPECT_EQ(LoadPageSettings(997, &stored), 16);
    const int32_t process = newProcess("Traitement commande");
    ASSERT_NE(process, 0);
    ResetPageSettings(0);
    ApplyWindowPageSetup();
    const PageSettings& diagram = PageSettingsOf(1);
    EXPECT_STREQ(diagram.header, "Traitement commande");
    EXPECT_STREQ(diagram.legend, "Done By :\r\nDate :");
    EXPECT_EQ(diagram.leftMargin, 50.0f);
    EXPECT_EQ(diagram.topMargin, 50.0f);

    // Update keeps its set through Cancel; the others still go.
    presenter_->onDialog("PAGESETUP", [&](HWND d) {
        SetDlgItemTextA(d, 203, "0.75");
        SendDlgItemMessageA(d, 203, EM_SETMODIFY, TRUE, 0);
        Click(d, 104);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(ShowPageSetupDialog(0), IDOK);
    EXPECT_EQ(leftMarginOf(997), 0.75f);
    EXPECT_TRUE(SetRecords(999).empty());
}

TEST_F(PageSetupTest, Margins_RefusedWith426Or427_AndNothingSaved) {
    struct Case { const char* top; const char* left; const char* right; const char* message; };
    const Case cases[] = {
        {"0.5", "1.01", "0.5", kMessage426},
        {"1.01", "0.5", "0.5", kMessage427},
    };
    for (const Case& c : cases) {
        presenter_->clear();
        enterMargins(c.top, c.left, "0.5", c.right);
        EXPECT_EQ(ShowPageSetupDialog(0), 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u) << c.message;
        EXPECT_EQ(presenter_->boxes()[0].text, c.message);
        EXPECT_TRUE(SetRecords(997).empty());
    }
    // 1.0 fits a wide page and is saved.
    presenter_->clear();
    enterMargins("1.0", "1.0", "0.5", "0.5", false);
    EXPECT_EQ(ShowPageSetupDialog(0), IDOK);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(leftMarginOf(997), 1.0f);
}

TEST_F(PageSetupTest, Margins_LeftAndRightHalfAnInchOnAnInchWidePage_AreRefusedWith426) {
    // The printer's own paper: one inch square.
    HANDLE printer = 0;
    ASSERT_TRUE(OpenPrinterA("PDF", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterA(printer, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    info->pDevMode->dmPaperSize = DMPAPER_USER;
    info->pDevMode->dmPaperWidth = 254;
    info->pDevMode->dmPaperLength = 254;
    info->pDevMode->dmOrientation = DMORIENT_PORTRAIT;
    info->pDevMode->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
    ASSERT_TRUE(SetPrinterA(printer, 2, buffer.data(), 0));
    ClosePrinter(printer);

    enterMargins("0.1", "0.5", "0.1", "0.5");
    EXPECT_EQ(ShowPageSetupDialog(0), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, kMessage426);
    EXPECT_TRUE(SetRecords(997).empty());
}

TEST_F(PageSetupTest, Header_TwoLinesInTwoFonts_StoredInTheSetAndTheFontRecords) {
    FontChoice bold;
    bold.face = "DejaVu Serif";
    bold.pointSizeTenths = 160;
    bold.weight = 700;
    bold.color = RGB(200, 0, 0);
    presenter_->answerFont(bold);
    presenter_->onDialog("HEADER", [](HWND d) {
        SetDlgItemTextA(d, 101, "Quarterly ");
        SendDlgItemMessageA(d, 101, EM_SETSEL, 10, 10);
        Click(d, 111);  // Page No.
        char text[64] = {};
        GetDlgItemTextA(d, 101, text, sizeof text);
        EXPECT_STREQ(text, "Quarterly &P");
        SetDlgItemTextA(d, 101, "Orders\r\nPage &P");
        SendDlgItemMessageA(d, 103, CB_SETCURSEL, 1, 0);  // the middle line
        Click(d, 102);
        Click(d, IDOK);
    });
    presenter_->onDialog("PAGESETUP", [](HWND d) {
        Click(d, 116);
        Click(d, IDOK);
    });
    ShowPageSetupDialog(0);
    ASSERT_EQ(presenter_->fontRequests().size(), 1u);
    EXPECT_NE(presenter_->fontRequests()[0].flags & 0x100, 0u);  // colour and effects offered

    PageSettings stored;
    ASSERT_EQ(LoadPageSettings(997, &stored), 0);
    EXPECT_STREQ(stored.header, "Orders\r\nPage &P");
    ASSERT_NE(stored.headerFonts[0], 0);
    ASSERT_NE(stored.headerFonts[1], 0);
    EXPECT_NE(stored.headerFonts[0], stored.headerFonts[1]);
    LOGFONTA first{}, second{};
    COLORREF firstColour = 1, secondColour = 0;
    ASSERT_TRUE(ReadFontRecord(stored.headerFonts[0], &first, &firstColour));
    ASSERT_TRUE(ReadFontRecord(stored.headerFonts[1], &second, &secondColour));
    EXPECT_STREQ(second.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(second.lfWeight, 700);
    EXPECT_EQ(secondColour, RGB(200, 0, 0));
    EXPECT_STRNE(first.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(firstColour, 0u);
}

// A header longer than a chunk of the set (100 bytes at 9): the first chunk holds its first 100
// characters with no terminator, the next the rest, zero-filled; the set reads back the whole header.
TEST_F(PageSetupTest, Header_LongerThanAChunk_FillsTheFirstAndGoesOnInTheNext) {
    std::string header;
    for (int i = 0; i < 150; ++i) header += static_cast<char>('A' + i % 26);
    presenter_->onDialog("HEADER", [&](HWND d) {
        SetDlgItemTextA(d, 101, header.c_str());
        Click(d, IDOK);
    });
    presenter_->onDialog("PAGESETUP", [](HWND d) {
        Click(d, 116);
        Click(d, IDOK);
    });
    ShowPageSetupDialog(0);

    const std::vector<Record> r = SetRecords(997);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(std::string(r[1].begin() + 9, r[1].begin() + 109), header.substr(0, 100));
    EXPECT_EQ(std::string(r[2].begin() + 9, r[2].begin() + 59), header.substr(100));
    EXPECT_EQ(Record(r[2].begin() + 59, r[2].end()), Record(50, 0));
    PageSettings stored;
    ASSERT_EQ(LoadPageSettings(997, &stored), 0);
    EXPECT_EQ(std::string(stored.header), header);
}

TEST_F(PageSetupTest, FontIds_ANewRecordPassesTheRecordsBehindADeletedSlot) {
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    const int32_t a = AddFontRecord(font, 1);
    ASSERT_NE(a, 0);
    ASSERT_EQ(AddFontRecord(font, 2), a + 1);
    const int32_t c = AddFontRecord(font, 3);
    ASSERT_EQ(c, a + 2);
    // The record of the first slot goes; its slot stays in the block, first on the free list, and
    // the live count is one less than the slots holding records.
    std::vector<uint8_t> first;
    WalkLiveRecords(43, [&](const uint8_t* r) {
        if (first.empty()) first.assign(r, r + 68);
    });
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(RunRepoRequest(repo_op::Delete, 43, 0, 0, first.data()).status, 0);
    EXPECT_EQ(AddFontRecord(font, 4), c + 1);
    std::vector<int32_t> ids;
    WalkLiveRecords(43, [&](const uint8_t* r) { ids.push_back(bytes::load_i32(r, 0)); });
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two font records share an id";
}

TEST_F(PageSetupTest, EnginePageSetup_CancelAnswersZero_OkLaysTheJobOutAgain) {
    presenter_->onDialog("PAGESETUP", [](HWND d) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 110)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 111)));
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(EnginePageSetupCallback(0, RECT{}), (std::array<int32_t, 4>{0, 0, 0, 0}));
    presenter_->onDialog("PAGESETUP", [](HWND d) { Click(d, IDOK); });
    EXPECT_GT(EnginePageSetupCallback(0, RECT{})[0], 0);
}

TEST_F(PageSetupTest, Footer_FontButtonEditsTheSingleLine) {
    FontChoice mono;
    mono.face = "DejaVu Sans Mono";
    mono.pointSizeTenths = 90;
    presenter_->answerFont(mono);
    presenter_->onDialog("FOOTER", [](HWND d) {
        char line[32] = {};
        GetDlgItemTextA(d, 103, line, sizeof line);
        EXPECT_STREQ(line, "Single Line");
        SetDlgItemTextA(d, 101, "Page &P of the plan");
        Click(d, 102);
        Click(d, IDOK);
    });
    presenter_->onDialog("PAGESETUP", [](HWND d) {
        Click(d, 118);
        Click(d, IDOK);
    });
    ShowPageSetupDialog(0);
    PageSettings stored;
    ASSERT_EQ(LoadPageSettings(997, &stored), 0);
    EXPECT_STREQ(stored.footer, "Page &P of the plan");
    LOGFONTA font{};
    ASSERT_TRUE(ReadFontRecord(stored.footerFont, &font));
    EXPECT_STREQ(font.lfFaceName, "DejaVu Sans Mono");
}

// Page sets can be changed only while the organisation is open for writing: otherwise Page Setup
// has no Update and the header, legend and footer dialogs no OK, and an OK sent to a text dialog
// anyway (the Enter key) changes nothing.
TEST_F(PageSetupTest, AnOrganisationOpenForReadingOnly_HidesUpdateAndTheTextDialogsOk) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "open for writing" : "open for reading only");
        Organisation().writable = writable;
        Organisation().readOnly = !writable;
        bool updateShown = !writable, okShown = !writable;
        presenter_->onDialog("FOOTER", [&](HWND d) {
            okShown = IsWindowVisible(GetDlgItem(d, IDOK)) != FALSE;
            SetDlgItemTextA(d, 101, "Changed");
            SendMessageA(d, WM_COMMAND, IDOK, 0);
            if (!writable) Click(d, IDCANCEL);
        });
        presenter_->onDialog("PAGESETUP", [&](HWND d) {
            updateShown = IsWindowVisible(GetDlgItem(d, 104)) != FALSE;
            Click(d, 118);

            Click(d, writable ? IDOK : IDCANCEL);
        });
        ShowPageSetupDialog(0);
        EXPECT_EQ(updateShown, writable);
        EXPECT_EQ(okShown, writable);
        PageSettings stored;
        ASSERT_EQ(LoadPageSettings(997, &stored), 0);
        EXPECT_EQ(std::string(stored.footer) == "Changed", writable);
        // The next round starts from a footer that is not "Changed".
        if (writable) {
            presenter_->onDialog("FOOTER", [](HWND d) {
                SetDlgItemTextA(d, 101, "Page &P");
                Click(d, IDOK);
            });
            presenter_->onDialog("PAGESETUP", [](HWND d) {
                Click(d, 118);
                Click(d, IDOK);
            });
            ShowPageSetupDialog(0);
        }
    }
    Organisation().writable = true;
    Organisation().readOnly = false;
}

// The Header, Legend and Footer dialogs over Page Setup: each is a window of its own, painted in the
// dialog colour from edge to edge, its controls inside it and not over one another.
TEST_F(PageSetupTest, TextDialogs_PaintTheirWholeAreaAndHoldTheirControls) {
    struct Case {
        const char* name;
        int button;
    } const cases[] = {{"HEADER", 116}, {"LEGEND", 117}, {"FOOTER", 118}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderedImage image;
        RECT client{}, below{};
        std::vector<std::string> faults;
        presenter_->onDialog(c.name, [&](HWND d) {
            GetClientRect(d, &client);
            // Everything the dialog holds lies inside it.
            for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                RECT r{};
                GetWindowRect(child, &r);
                MapWindowPoints(0, d, reinterpret_cast<POINT*>(&r), 2);
                below.bottom = std::max(below.bottom, r.bottom);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << GetDlgCtrlID(child) << " at " << r.left << "," << r.top << "," << r.right << "," << r.bottom
                    << " in " << client.right << "x" << client.bottom;
            }
            faults = DialogLayoutFaults(d);
            image = RenderWindowToImage(d);
            if (const char* folder = std::getenv("PROCYRA_DIALOG_IMAGES")) image.savePng(std::string(folder) + "/" + c.name + ".png");
            Click(d, IDCANCEL);
        });
        presenter_->onDialog("PAGESETUP", [&](HWND d) {
            Click(d, c.button);
            Click(d, IDCANCEL);
        });
        ShowPageSetupDialog(0);
        ASSERT_FALSE(image.empty());
        EXPECT_GT(client.right, 100);
        EXPECT_GT(client.bottom, 50);
        EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
        // The margin round the controls shows the dialog's own colour.
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(image.count(RECT{0, 0, client.right, 2}, face), 2 * client.right);
        EXPECT_EQ(image.count(RECT{0, client.bottom - 2, client.right, client.bottom}, face), 2 * client.right);
    }
}

// A set stored before the dialog opened and changed in it (a header rewritten in its own dialog,
// which stores it at once) reads as before after Cancel, chunk by chunk; the sets the dialog made
// only to show them still go.
TEST_F(PageSetupTest, Cancel_PutsBackAStoredSetChangedInTheTextDialog) {
    presenter_->onDialog("PAGESETUP", [](HWND d) { Click(d, IDOK); });
    ASSERT_EQ(ShowPageSetupDialog(0), IDOK);
    const std::vector<Record> before = SetRecords(997);
    ASSERT_EQ(before.size(), 5u);
    const std::vector<Record> fonts = TableRecords(43, 68);

    presenter_->onDialog("HEADER", [](HWND d) {
        SetDlgItemTextA(d, 101, "Changed and cancelled");
        Click(d, IDOK);
    });
    presenter_->onDialog("PAGESETUP", [](HWND d) {
        Click(d, 116);
        Click(d, IDCANCEL);
    });
    ShowPageSetupDialog(0);
    EXPECT_EQ(SetRecords(997), before);
    PageSettings stored;
    ASSERT_EQ(LoadPageSettings(997, &stored), 0);
    EXPECT_STREQ(stored.header, "");
    EXPECT_EQ(stored.leftMargin, 0.5f);
    EXPECT_EQ(TableRecords(43, 68), fonts);
    for (int32_t set : {999, 998, 996, 995, 994, 993}) EXPECT_TRUE(SetRecords(set).empty()) << set;
}

}  // namespace
