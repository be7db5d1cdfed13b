// The data import wizard run headless: the table types offered, Cancel and Previous at each step,
// the checks of Finish in the mapping dialog, a delimited file of three tasks imported with
// exactly one message 1874 to the host, dBase and Paradox tables with every column type imported
// into the destinations their values fit, windows that cannot be made, and the frame and caption
// each dialog paints itself, as printed and as shown on screen, where they move and close it.
#include "libs/dataimport/dataimport.h"
#include "libs/dataimport/dec_list.h"
#include "libs/dataimport/field_map_dialog.h"
#include "libs/dataimport/import_wizard.h"
#include "libs/dataimport/text_source.h"
#include "libs/dataimport/tests/table_files.h"

#include "libs/tests/host_window_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"
#include "libs/typedvalues/typedvalues.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/test_input.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

std::vector<UINT>& Forwarded() {
    static std::vector<UINT> messages;
    return messages;
}
HWND& RealHost() {
    static HWND host = 0;
    return host;
}

// Stands between the library and the host window: notes 1874 and hands every message on.
LRESULT CALLBACK RelayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1874) Forwarded().push_back(message);
    if (message >= 1024 && RealHost()) return SendMessageA(RealHost(), message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> ListTexts(HWND list, UINT countMessage, UINT textMessage) {
    std::vector<std::string> texts;
    const auto n = static_cast<int>(SendMessageA(list, countMessage, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[128] = "";
        SendMessageA(list, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

void Command(HWND control, WORD id, WORD code) {
    SendMessageA(GetParent(control), WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(code) << 16),
                 static_cast<LPARAM>(control));
}

void ChooseInCombo(HWND combo, WORD id, const std::string& text) {
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(at, 0) << text;
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    Command(combo, id, CBN_SELCHANGE);
}

// Picks a row of a pick list and chooses the item named in its drop-down list.
void Pick(DecList* list, int row, const std::string& item) {
    ASSERT_NE(list, nullptr);
    SendMessageA(list->List(), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Command(list->List(), 1, LBN_SELCHANGE);
    ChooseInCombo(list->Combo(), 2, item);
}

// The pick list's keys in its floating combo box: Enter takes the entry and goes to the next row,
// Up, Down, Page Up and Page Down move between rows while the drop-down is closed, Escape closes an
// open drop-down and stays on the row; an item chosen in one row is offered in no other.
class DecListTest : public HostWindowFixture {};

TEST_F(DecListTest, TheComboBoxsKeysMoveBetweenRows) {
    HWND owner = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
    const RECT place{0, 0, 200, 200};
    DecList list(owner, place, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    ASSERT_TRUE(list.Created());
    auto key = [&](int vk) { SendMessageA(list.Combo(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0); };
    auto row = [&] { return static_cast<int>(SendMessageA(list.List(), LB_GETCURSEL, 0, 0)); };
    auto offered = [&] {
        std::vector<std::string> texts;
        const LRESULT count = SendMessageA(list.Combo(), CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[16] = "";
            SendMessageA(list.Combo(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    };
    Pick(&list, 0, "B");
    key(VK_RETURN);
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(offered(), (std::vector<std::string>{"   ", "A", "C", "D"})) << "B stands in row 0";
    key(VK_DOWN);
    EXPECT_EQ(row(), 2);
    key(VK_UP);
    EXPECT_EQ(row(), 1);
    key(VK_NEXT);
    EXPECT_EQ(row(), 3);
    key(VK_PRIOR);
    EXPECT_EQ(row(), 0);
    EXPECT_EQ(list.GetRowValues(), (std::vector<int32_t>{2, -1, -1, -1}));
    SendMessageA(list.Combo(), CB_SHOWDROPDOWN, TRUE, 0);
    key(VK_DOWN);  // moves inside the open drop-down, not between rows
    EXPECT_EQ(row(), 0);
    key(VK_ESCAPE);
    EXPECT_EQ(SendMessageA(list.Combo(), CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(row(), 0);
    DestroyWindow(owner);
}

// The text-format options stay below the dialog's edge until "O&ptions >>" grows the dialog to show
// them; the button is then disabled.
// Every row of a pick list, chosen or blank, has a dotted grey line under it and none across it.
TEST_F(DecListTest, EveryRowHasADottedGreyLineUnderIt) {
    EnsureGuiForTests();
    HWND owner = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
    const RECT place{0, 0, 200, 120};
    DecList list(owner, place, {{"A", 1}, {"B", 2}, {"C", 3}});
    Pick(&list, 0, "B");
    ShowWindow(list.Combo(), SW_HIDE);
    ShowWindow(owner, SW_SHOW);
    InvalidateRect(list.List(), nullptr, TRUE);
    const RenderedImage image = GrabWindowToImage(list.List());
    ASSERT_FALSE(image.empty());
    // Rows of the grab (which holds the list's frame) with a grey line: one under each list row.
    std::vector<int> lines;
    for (int y = 0; y < image.height(); ++y) {
        const int grey = image.count(RECT{0, y, image.width(), y + 1}, RGB(128, 128, 128));
        if (grey > 40) {
            lines.push_back(y);
            EXPECT_LT(grey, 150) << "dotted, not solid, at " << y;
        }
    }
    const int rowHeight = static_cast<int>(SendMessageA(list.List(), LB_GETITEMHEIGHT, 0, 0));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1] - lines[0], rowHeight);
    EXPECT_EQ(lines[2] - lines[1], rowHeight);
    DestroyWindow(owner);
}

class TextFormatDialogTest : public HostWindowFixture {};

TEST_F(TextFormatDialogTest, TheOptionsShowOnlyWhenAskedFor) {
    CTextSource source;
    bool shown = false;
    presenter_->onDialog("#1536", [&](HWND d) {
        auto inside = [d](int control) {
            RECT client{}, item{};
            GetClientRect(d, &client);
            GetWindowRect(GetDlgItem(d, control), &item);
            POINT bottom{item.right, item.bottom};
            ScreenToClient(d, &bottom);
            return bottom.y <= client.bottom;
        };
        char caption[32] = "";
        GetDlgItemTextA(d, 4000, caption, sizeof caption);
        EXPECT_STREQ(caption, "O&ptions >>");
        EXPECT_TRUE(inside(IDOK));
        for (int control : {149, 103, 148}) EXPECT_FALSE(inside(control)) << control;
        SendMessageA(d, WM_COMMAND, 4000, 0);
        for (int control : {131, 149, 103, 148}) EXPECT_TRUE(inside(control)) << control;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 4000)));
        shown = true;
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    const std::string path = orgFile("format.csv");
    std::ofstream(path, std::ios::binary) << "a\tb\n1\t2\n";
    presenter_->answerFile(path);
    EXPECT_EQ(source.Open(), 1);
    EXPECT_TRUE(shown);
    source.Close();
}

// Grown by "O&ptions >>", the dialog draws its inner frame along its new edge, and none of the old
// frame's bottom line stays across it.
TEST_F(TextFormatDialogTest, GrownForTheOptions_TheInnerFrameFollowsTheNewEdge) {
    EnsureGuiForTests();
    CTextSource source;
    bool shown = false;
    presenter_->onDialog("#1536", [&](HWND d) {
        RECT before{};
        GetClientRect(d, &before);
        ASSERT_FALSE(RenderWindowToImage(d).empty());
        SendMessageA(d, WM_COMMAND, 4000, 0);
        RECT after{};
        GetClientRect(d, &after);
        ASSERT_GT(after.bottom, before.bottom);
        const RenderedImage image = RenderWindowToImage(d);
        ASSERT_FALSE(image.empty());
        // The frame lies on the client area less 3 pixels, its black outline one pixel outside that.
        const RECT oldLine{4, before.bottom - 3, after.right - 4, before.bottom - 2};
        const RECT newLine{4, after.bottom - 3, after.right - 4, after.bottom - 2};
        EXPECT_LT(image.count(oldLine, RGB(0, 0, 0)), (after.right - 8) / 2) << "the old frame's bottom line stayed";
        EXPECT_EQ(image.count(newLine, RGB(0, 0, 0)), after.right - 8) << "the frame's bottom line at the new edge";
        shown = true;
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    const std::string path = orgFile("grown.csv");
    std::ofstream(path, std::ios::binary) << "a\tb\n1\t2\n";
    presenter_->answerFile(path);
    EXPECT_EQ(source.Open(), 1);
    EXPECT_TRUE(shown);
    source.Close();
}

class ImportWizardTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        SETCOMMWIN(host_);
        SetCommWndIngestor(host_);
        WNDCLASSA wc{};
        wc.lpfnWndProc = RelayProc;
        wc.cbWndExtra = 8;
        wc.lpszClassName = "ImportRelay";
        RegisterClassA(&wc);
        relay_ = CreateWindowExA(0, "ImportRelay", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        // The request block is the host's own, so requests written into the relay reach it.
        SetWindowLongA(relay_, 0, GetWindowLongA(host_, 0));
        RealHost() = host_;
        Forwarded().clear();
    }
    void TearDown() override {
        RealHost() = 0;
        if (relay_) DestroyWindow(relay_);
        HostWindowFixture::TearDown();
    }
    void Run() {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDataImportSettingsBytes);
        IVeskD(frame_, relay_, block);
    }
    // Drives dialog 300 to the table type named.
    void ChooseType(const std::string& type) {
        presenter_->onDialog("#300", [this, type](HWND d) {
            HWND list = GetDlgItem(d, 131);
            types_ = ListTexts(list, LB_GETCOUNT, LB_GETTEXT);
            const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(type.c_str()));
            if (at < 0) {
                SendMessageA(d, WM_COMMAND, IDCANCEL, 0);  // no such type: leave
                return;
            }
            SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
    }
    // Drives the text format dialog: the double quote as qualifier, the header row on.
    void QuotedTexts() {
        presenter_->onDialog("#1536", [](HWND d) {
            SendDlgItemMessageA(d, 103, CB_SETCURSEL, 0, 0);
            CheckDlgButton(d, 149, BST_CHECKED);
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
    }
    std::string Csv(const std::string& content) {
        const std::string path = orgFile("tasks.csv");
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::vector<std::string> TaskNames() {
        std::vector<std::string> names;
        File tasks(10);
        if (!tasks.Open()) return names;
        tasks.SetCurrIndex(0);
        for (int32_t ok = tasks.FirstRecord(); ok; ok = tasks.NextRecord()) {
            char* name = tasks.GetFieldAsString(2);
            std::string text = name ? name : "";
            while (!text.empty() && text.back() == ' ') text.pop_back();
            names.push_back(text);
            ReleaseTypedOutput(name);
        }
        tasks.Close();
        return names;
    }
    // One column of every record of a table by the record's name (trailing blanks removed): `width`
    // raw bytes, or the text without its trailing blanks when `width` is 0.
    static std::map<std::string, std::string> ColumnByName(int32_t table, int32_t nameColumn, int32_t column,
                                                           size_t width) {
        std::map<std::string, std::string> values;
        File file(table);
        if (!file.Open()) return values;
        file.OpenIndex(0);
        file.SetCurrIndex(0);
        for (int32_t ok = file.FirstRecord(); ok; ok = file.NextRecord()) {
            char* name = file.GetFieldAsString(nameColumn);
            char* value = file.GetFieldAsString(column);
            std::string text = width ? std::string(value ? value : "", value ? width : 0) : (value ? value : "");
            if (!width)
                while (!text.empty() && text.back() == ' ') text.pop_back();
            std::string key = name ? name : "";
            while (!key.empty() && key.back() == ' ') key.pop_back();
            values[key] = text;
            ReleaseTypedOutput(name);
            ReleaseTypedOutput(value);
        }
        file.Close();
        return values;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : presenter_->boxes()) texts.push_back(b.text);
        return texts;
    }

    HWND relay_ = 0;
    std::vector<std::string> types_;
};

TEST_F(ImportWizardTest, CancelInTheTableTypeDialogEndsWithoutTellingTheHost) {
    Run();
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"#300"}));
    EXPECT_TRUE(Forwarded().empty());
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ImportWizardTest, DatabaseTypesAreOfferedUnlessTheSettingSwitchesThemOff) {
    ChooseType("none");
    Run();
    EXPECT_EQ(types_, (std::vector<std::string>{"DBase Files", "Delimited Text Files", "Paradox Files"}));
    WriteProfileStringA("Data Import", "DatabaseTables", "0");
    Run();
    EXPECT_EQ(types_, (std::vector<std::string>{"Delimited Text Files"}));
    WriteProfileStringA("Data Import", "DatabaseTables", nullptr);
}

TEST_F(ImportWizardTest, NextWithoutATypeAsksForOne) {
    presenter_->onDialog("#300", [](HWND d) {
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    Run();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You must select a table type"}));
}

TEST_F(ImportWizardTest, ThreeTasksFromACsvFileThroughEveryStep) {
    ChooseType("Delimited Text Files");
    QuotedTexts();
    const std::string path = Csv("Name,Hours\n\"Receive order\",2.5\n\"Check stock\",1.5\n\"Ship, then bill\",3\n");
    presenter_->answerFile(path, 1);
    presenter_->answerFile(path, 1);  // again after Previous
    int mappings = 0;
    std::vector<std::string> destinations;
    presenter_->onDialog("IDD_IMPORTDATADLG", [&](HWND d) {
        auto* map = reinterpret_cast<CFieldMapDialog*>(GetWindowLongPtrA(d, DWLP_USER));
        if (++mappings == 1) {
            SendMessageA(d, WM_COMMAND, 102, 0);  // Previous: the file is chosen again
            return;
        }
        char source[64] = "";
        GetDlgItemTextA(d, 108, source, sizeof source);
        EXPECT_STREQ(source, "tasks.csv");
        destinations = ListTexts(GetDlgItem(d, 101), CB_GETCOUNT, CB_GETLBTEXT);
        ChooseInCombo(GetDlgItem(d, 101), 101, "Tasks");
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // "Name" is not mapped yet
        // A decimal column on a text field is refused.
        Pick(map->SourceList(), 0, "Hours");
        Pick(map->DestinationList(), 0, "Name");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        Pick(map->SourceList(), 0, "Name");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    Run();
    EXPECT_EQ(mappings, 2);
    EXPECT_EQ(std::count(destinations.begin(), destinations.end(), "Variables"), 0);
    EXPECT_EQ(destinations.size(), 19u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"There Are Fields that Must be Exported", "Name type missmatch"}));
    const auto names = TaskNames();
    for (const char* task : {"Receive order", "Check stock", "Ship, then bill"})
        EXPECT_EQ(std::count(names.begin(), names.end(), task), 1) << task;
    EXPECT_EQ(Forwarded(), (std::vector<UINT>{1874}));
}

TEST_F(ImportWizardTest, CancelInTheMappingDialogWritesNothingAndTellsNoOne) {
    ChooseType("Delimited Text Files");
    QuotedTexts();
    presenter_->answerFile(Csv("Name\n\"Solo task\"\n"), 1);
    presenter_->onDialog("IDD_IMPORTDATADLG", [](HWND d) {
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    Run();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No Destination Selected"}));
    const auto names = TaskNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Solo task"), 0);
    EXPECT_TRUE(Forwarded().empty());
}

TEST_F(ImportWizardTest, ASourceErrorIsShownAndTheTableTypeAskedAgain) {
    int types = 0;
    presenter_->onDialog("#300", [&](HWND d) {
        if (++types == 2) {
            SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        HWND list = GetDlgItem(d, 131);
        SendMessageA(list, LB_SETCURSEL,
                     static_cast<WPARAM>(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>("Delimited Text Files"))),
                     0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    QuotedTexts();
    presenter_->answerFile(Csv("Name\nbell\x07\n"), 1);
    Run();
    EXPECT_EQ(types, 2);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Could not open binary file"}));
    EXPECT_TRUE(Forwarded().empty());
}

TEST_F(ImportWizardTest, DuplicateNamesAskInTheSkipDialogAndYesToAllSkipsTheRest) {
    ChooseType("Delimited Text Files");
    QuotedTexts();
    presenter_->answerFile(Csv("Name\n\"Depot\"\n\"Store\"\n\"Depot\"\n\"Depot\"\n\"Yard\"\n"), 1);
    presenter_->onDialog("IDD_IMPORTDATADLG", [](HWND d) {
        auto* map = reinterpret_cast<CFieldMapDialog*>(GetWindowLongPtrA(d, DWLP_USER));
        ChooseInCombo(GetDlgItem(d, 101), 101, "Locations");
        Pick(map->SourceList(), 0, "Name");
        Pick(map->DestinationList(), 0, "Name");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    std::vector<std::string> questions;
    presenter_->onDialog("#120", [&](HWND d) {
        char text[128] = "";
        GetDlgItemTextA(d, 106, text, sizeof text);
        questions.push_back(text);
        SendMessageA(d, WM_COMMAND, 105, 0);  // "Yes to &All"
    });
    Run();
    EXPECT_EQ(questions, (std::vector<std::string>{"Field Name Depot duplicated. Skip record?"}));
    const auto cities = ColumnByName(30, 1, 1, 0);
    std::vector<std::string> names;
    for (const auto& [name, value] : cities) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Depot", "Store", "Yard"}));
    EXPECT_EQ(Forwarded(), (std::vector<UINT>{1874}));
}

// Rows of the tables below: a full row, a row of blanks but for the names, and (dBase only) a
// deleted row, which is never imported.
std::string Left(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }
std::string Right(const std::string& text, size_t width) { return std::string(width - text.size(), ' ') + text; }

std::string DbfTable() {
    using table_files::DbfBytes;
    using table_files::Int32Bytes;
    const std::vector<table_files::DbfColumn> columns = {
        {"NAME", 'C', 10},  {"KIND", 'C', 6},  {"ALIAS", 'C', 6}, {"ACCESS", 'C', 8}, {"COPIES", 'N', 5}, {"COUNT", 'I', 4},
        {"COST", 'N', 7},   {"RATE", 'F', 5},  {"ACTIVE", 'L', 1}, {"DUE", 'D', 8},   {"NOTE", 'M', 10}};
    const std::string full = " " + Left("Order no", 10) + Left("Int", 6) + Left("ord", 6) + Left("Single", 8) +
                             Right("2.9", 5) + Int32Bytes(7) + Right("12.50", 7) + Right("0.75", 5) + "T" + "20240131" +
                             Right("12", 10);
    const std::string deleted = "*" + Left("Gone", 10) + Left("Int", 6) + Left("gone", 6) + Left("Single", 8) +
                                Right("1", 5) + Int32Bytes(1) + Right("1", 7) + Right("1", 5) + "T" + "20240101" +
                                Right("", 10);
    const std::string blanks = " " + Left("Due date", 10) + Left("Char", 6) + Left("", 6) + Left("Multiple", 8) +
                               Right("", 5) + Int32Bytes(0) + Right("", 7) + Right("", 5) + " " + Left("", 8) +
                               Right("", 10);
    return DbfBytes(columns, {full, deleted, blanks});
}

// The memo of the full row: its first 4 bytes in the table, the whole of it (16 bytes) as entry 0
// of the shared block 1 of the blob file, at 0x150.
std::string ParadoxMemoField() {
    std::string field = table_files::Alpha("Call", 4) + std::string(10, '\0');
    bytes::store_u32(field.data(), 4, 0x1000);
    bytes::store_u32(field.data(), 8, 16);
    return field;
}
std::string ParadoxBlobFile() {
    std::string mb(0x2000, '\0');
    mb[0x1000] = 3;
    mb[0x1000 + 12] = 0x15;
    mb[0x1000 + 13] = 1;
    mb.replace(0x1150, 16, "Call before noon");
    return mb;
}

std::string ParadoxTable() {
    using table_files::Alpha;
    using table_files::PxDouble;
    using table_files::PxInt;
    const std::vector<table_files::PxColumn> columns = {
        {"NAME", 0x01, 10},  {"KIND", 0x01, 6}, {"ALIAS", 0x01, 6}, {"ACCESS", 0x01, 8}, {"COPIES", 0x06, 8},
        {"COUNT", 0x04, 4},  {"COST", 0x05, 8}, {"RATE", 0x06, 8},  {"ACTIVE", 0x09, 1}, {"DUE", 0x02, 4},
        {"NOTE", 0x0C, 14},  {"SMALL", 0x03, 2}, {"AT", 0x14, 4},   {"STAMP", 0x15, 8}};
    // 2024-01-31 is day 738916 counted from 1 January of year 1 as day 1.
    const std::string full = Alpha("Order no", 10) + Alpha("Int", 6) + Alpha("ord", 6) + Alpha("Single", 8) +
                             PxDouble(2.9) + PxInt(7, 4) + PxDouble(12.5) + PxDouble(0.75) + "\x81" + PxInt(738916, 4) +
                             ParadoxMemoField() + PxInt(-3, 2) + PxInt(3723000, 4) +
                             PxDouble(738916.0 * 86400000 + 3723000);
    const std::string blanks = Alpha("Due date", 10) + Alpha("Char", 6) + Alpha("", 6) + Alpha("Multiple", 8) +
                               std::string(8 + 4 + 8 + 8 + 1 + 4 + 14 + 2 + 4 + 8, '\0');
    // Two blocks, the second first in the chain.
    return table_files::PxBytes(columns, {{blanks}, {full}}, 12, {2, 1});
}

float FloatIn(const std::string& raw) { return raw.size() >= 4 ? bytes::load_f32(raw.data(), 0) : -1.0f; }
int32_t IntegerIn(const std::string& raw) { return raw.size() >= 4 ? bytes::load_i32(raw.data(), 0) : -1; }
int ByteIn(const std::string& raw) { return raw.empty() ? -1 : static_cast<unsigned char>(raw[0]); }

// Row i of a mapping: source field, destination field.
using MappingRows = std::vector<std::pair<std::string, std::string>>;

class TableImportTest : public ImportWizardTest {
protected:
    // Imports the table once per destination through every step of the wizard. In the Employees
    // run the columns no destination field takes are first tried on "Person ID" and refused.
    void ImportEverywhere(const std::string& type, const std::string& fileName, const std::string& content,
                          const std::vector<std::string>& refused, const MappingRows& employeeRows) {
        const std::string path = orgFile(fileName);
        std::ofstream(path, std::ios::binary) << content;
        const std::vector<std::pair<std::string, MappingRows>> runs = {
            {"Data Field", {{"NAME", "Name"}, {"KIND", "Type"}, {"ALIAS", "Alias"}, {"COPIES", "Array"}}},
            {"Resources", {{"NAME", "Name"}, {"COST", "Standard Cost"}, {"RATE", "Overtime Cost"}}},
            {"Phis",
             {{"NAME", "Name"}, {"ACCESS", "Single Access"}, {"COUNT", "Max Number of Copies"}, {"KIND", "Phi Type"}}},
            {"Employees", employeeRows},
        };
        ChooseType(type);
        size_t run = 0;
        presenter_->onDialog("IDD_IMPORTDATADLG", [&](HWND d) {
            auto* map = reinterpret_cast<CFieldMapDialog*>(GetWindowLongPtrA(d, DWLP_USER));
            char source[64] = "";
            GetDlgItemTextA(d, 108, source, sizeof source);
            EXPECT_EQ(source, fileName);
            const auto& [destination, rows] = runs[run++];
            ChooseInCombo(GetDlgItem(d, 101), 101, destination);
            for (size_t i = 0; i < rows.size(); ++i) {
                Pick(map->SourceList(), static_cast<int>(i), rows[i].first);
                Pick(map->DestinationList(), static_cast<int>(i), rows[i].second);
            }
            if (destination == "Employees") {
                for (const std::string& column : refused) {
                    Pick(map->SourceList(), 1, column);
                    Pick(map->DestinationList(), 1, "Person ID");
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                }
                Pick(map->SourceList(), 1, rows[1].first);
                Pick(map->DestinationList(), 1, rows[1].second);
            }
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
        for (size_t i = 0; i < runs.size(); ++i) {
            presenter_->answerFile(path);
            Run();
        }
        EXPECT_EQ(run, runs.size());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>(refused.size(), "Person ID type missmatch"));
        EXPECT_EQ(Forwarded(), std::vector<UINT>(runs.size(), 1874));
    }

    // What the runs above wrote, the same for either table type.
    void ExpectEveryValueWritten() {
        // Data Field (table 58): type byte from the list "Char", "Int"...; alias; array cut to 2.
        const auto types = ColumnByName(58, 1, 2, 1);
        const auto aliases = ColumnByName(58, 1, 3, 0);
        const auto arrays = ColumnByName(58, 1, 5, 4);
        EXPECT_EQ(types.count("Gone"), 0u);  // the deleted row
        ASSERT_EQ(types.count("Order no"), 1u);
        ASSERT_EQ(types.count("Due date"), 1u);
        EXPECT_EQ(ByteIn(types.at("Order no")), 1);
        EXPECT_EQ(ByteIn(types.at("Due date")), 0);
        EXPECT_EQ(aliases.at("Order no"), "ord");
        EXPECT_EQ(aliases.at("Due date"), "");
        EXPECT_EQ(IntegerIn(arrays.at("Order no")), 2);
        EXPECT_EQ(IntegerIn(arrays.at("Due date")), 0);
        // Resources (table 3): the two costs, blanks as the default 0.0.
        const auto standard = ColumnByName(3, 1, 3, 4);
        const auto overtime = ColumnByName(3, 1, 5, 4);
        ASSERT_EQ(standard.count("Order no"), 1u);
        ASSERT_EQ(standard.count("Due date"), 1u);
        EXPECT_FLOAT_EQ(FloatIn(standard.at("Order no")), 12.5f);
        EXPECT_FLOAT_EQ(FloatIn(overtime.at("Order no")), 0.75f);
        EXPECT_FLOAT_EQ(FloatIn(standard.at("Due date")), 0.0f);
        EXPECT_FLOAT_EQ(FloatIn(overtime.at("Due date")), 0.0f);
        // Phis (table 12): access "Single" 0 / "Multiple" 1, copies from the 32-bit column, the phi
        // type created by its name in table 11.
        const auto access = ColumnByName(12, 1, 3, 1);
        const auto copies = ColumnByName(12, 1, 4, 4);
        const auto phiTypes = ColumnByName(12, 1, 6, 4);
        const auto phiTypeKeys = ColumnByName(11, 1, 0, 4);
        ASSERT_EQ(access.count("Order no"), 1u);
        ASSERT_EQ(access.count("Due date"), 1u);
        EXPECT_EQ(ByteIn(access.at("Order no")), 0);
        EXPECT_EQ(ByteIn(access.at("Due date")), 1);
        EXPECT_EQ(IntegerIn(copies.at("Order no")), 7);
        EXPECT_EQ(IntegerIn(copies.at("Due date")), 0);
        ASSERT_EQ(phiTypeKeys.count("Int"), 1u);
        EXPECT_EQ(IntegerIn(phiTypes.at("Order no")), IntegerIn(phiTypeKeys.at("Int")));
        // Employees (table 26, user id in column 5): the absent flag from the yes/no column.
        const auto absent = ColumnByName(26, 5, 14, 1);
        ASSERT_EQ(absent.count("Order no"), 1u);
        ASSERT_EQ(absent.count("Due date"), 1u);
        EXPECT_EQ(ByteIn(absent.at("Order no")), 1);
        EXPECT_EQ(ByteIn(absent.at("Due date")), 0);
    }
};

// Dates, times and time stamps go onto text fields as their texts; blanks stay blank.
// The memo of the full row is block 12 of the memo file beside the table.
TEST_F(TableImportTest, DBaseTableWithEveryColumnTypeThroughTheWizard) {
    std::ofstream(orgFile("staff.dbt"), std::ios::binary) << std::string(12 * 512, '\0') + "Call before noon\x1A\x1A";
    ImportEverywhere("DBase Files", "staff.dbf", DbfTable(), {"COUNT"},
                     {{"NAME", "User ID"}, {"ACTIVE", "Absent Flag"}, {"DUE", "First Name"}, {"NOTE", "E-Mail"}});
    ExpectEveryValueWritten();
    const auto due = ColumnByName(26, 5, 7, 0);
    EXPECT_EQ(due.at("Order no"), "20240131");
    EXPECT_EQ(due.at("Due date"), "");
    const auto notes = ColumnByName(26, 5, 11, 0);
    EXPECT_EQ(notes.at("Order no"), "Call before noon");
    EXPECT_EQ(notes.at("Due date"), "");
}

// The memo of the full row is in the blob file beside the table.
TEST_F(TableImportTest, ParadoxTableWithEveryColumnTypeThroughTheWizard) {
    std::ofstream(orgFile("staff.mb"), std::ios::binary) << ParadoxBlobFile();
    ImportEverywhere("Paradox Files", "staff.db", ParadoxTable(), {"COUNT"},
                     {{"NAME", "User ID"},
                      {"ACTIVE", "Absent Flag"},
                      {"SMALL", "Phone"},
                      {"DUE", "First Name"},
                      {"AT", "Middle Name"},
                      {"STAMP", "Last Name"},
                      {"NOTE", "E-Mail"}});
    ExpectEveryValueWritten();
    const auto notes = ColumnByName(26, 5, 11, 0);
    EXPECT_EQ(notes.at("Order no"), "Call before noon");
    EXPECT_EQ(notes.at("Due date"), "");
    // A short integer onto a text field is read as its text.
    const auto phones = ColumnByName(26, 5, 10, 0);
    EXPECT_EQ(phones.at("Order no"), "-3");
    EXPECT_EQ(phones.at("Due date"), "");
    const std::pair<int32_t, const char*> texts[] = {{7, "20240131"}, {8, "01:02:03"}, {9, "20240131 01:02:03"}};
    for (const auto& [column, text] : texts) {
        const auto values = ColumnByName(26, 5, column, 0);
        EXPECT_EQ(values.at("Order no"), text) << column;
        EXPECT_EQ(values.at("Due date"), "") << column;
    }
}

// What a wizard dialog's own frame shows: drawn through WM_PRINT into a bitmap of the window's
// size (the ring, the border lines, the caption in the caption colours with its title, the close
// box), its hit test by the parts painted, a title change drawn after it, and in the client area
// the sunken frame on the client area less 3 pixels and the border around each control of its list.
void CheckWizardLook(HWND d, const std::vector<int>& framed, COLORREF ring) {
    RECT client{};
    GetClientRect(d, &client);
    const int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION), button = GetSystemMetrics(SM_CXSIZE);
    const int right = 2 * fx + client.right + 1, bottom = client.bottom + 2 * fy + caption;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, right + 4, bottom + 4);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF unpainted = RGB(1, 2, 3);
    HBRUSH fill = CreateSolidBrush(unpainted);
    RECT all{0, 0, right + 4, bottom + 4};
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    SendMessageA(d, WM_PRINT, static_cast<WPARAM>(dc), PRF_NONCLIENT);

    const int y = bottom / 2, x = right / 2;
    struct Pixel {
        const char* what;
        int x, y;
        COLORREF colour;
    };
    const Pixel pixels[] = {
        {"outer left edge", 0, y, RGB(128, 128, 128)},  {"left highlight", 1, y, RGB(255, 255, 255)},
        {"ring, left", 2, y, ring},                     {"outer right edge", right - 1, y, RGB(0, 0, 0)},
        {"right inner line", right - 2, y, RGB(128, 128, 128)}, {"ring, right", right - 3, y, ring},
        {"outer top edge", x, 0, RGB(128, 128, 128)},  {"top highlight", x, 1, RGB(255, 255, 255)},
        {"outer bottom edge", x, bottom - 1, RGB(0, 0, 0)}, {"bottom inner line", x, bottom - 2, RGB(128, 128, 128)},
        {"ring, bottom", x, bottom - 3, ring},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.what;

    const bool active = GetActiveWindow() == d;
    const RECT bar{fx + button + 2, fy + 1, fx + client.right - 1, fy + caption};
    const int barArea = (bar.right - bar.left) * (bar.bottom - bar.top);
    int barColour = 0, titleColour = 0, closeFace = 0, closeDark = 0;
    for (int py = bar.top; py < bar.bottom; ++py)
        for (int px = bar.left; px < bar.right; ++px) {
            const COLORREF c = GetPixel(dc, px, py);
            if (c == GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)) ++barColour;
            if (c == GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT)) ++titleColour;
        }
    for (int py = fy + 1; py < fy + caption; ++py)
        for (int px = fx; px < fx + button; ++px) {
            const COLORREF c = GetPixel(dc, px, py);
            if (c == RGB(192, 192, 192)) ++closeFace;
            if (c == RGB(0, 0, 0)) ++closeDark;
        }
    EXPECT_GT(barColour, barArea / 2) << "the caption bar in the " << (active ? "active" : "inactive") << " colour";
    EXPECT_GT(titleColour, 10) << "the title in the caption text colour";
    EXPECT_GT(closeFace, button * 4) << "the close box's face";
    EXPECT_GT(closeDark, 8) << "the close box's cross";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    RECT window{};
    GetWindowRect(d, &window);
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(d, &centre);
    struct Hit {
        const char* what;
        int x, y;
        LRESULT part;
    };
    const Hit hits[] = {
        {"client area", centre.x, centre.y, HTCLIENT},
        {"caption", window.left + right / 2, window.top + fy + caption / 2, HTCAPTION},
        {"close box", window.left + fx + button / 2, window.top + fy + caption / 2, HTCLOSE},
        {"frame", window.left + 1, window.top + bottom / 2, HTBORDER},
        {"outside", window.left - 5, window.top - 5, HTNOWHERE},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(SendMessageA(d, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(h.x), static_cast<WORD>(h.y))), h.part)
            << h.what;

    MSG pending;
    while (PeekMessageA(&pending, d, WM_NCPAINT, WM_NCPAINT, PM_REMOVE)) {
    }
    char title[128] = "";
    GetWindowTextA(d, title, sizeof title);
    SetWindowTextA(d, title);
    EXPECT_TRUE(PeekMessageA(&pending, d, WM_NCPAINT, WM_NCPAINT, PM_REMOVE)) << "a new title is drawn after the change";

    InvalidateRect(d, nullptr, TRUE);
    const RenderedImage inside = RenderWindowToImage(d);
    ASSERT_FALSE(inside.empty());
    const int my = client.bottom / 2;
    // The sunken frame on the client area less 3 pixels: its black outline one pixel outside that,
    // two bevels inside, white on the left and grey on the right.
    EXPECT_EQ(inside.pixel(2, my), RGB(0, 0, 0)) << "the client frame's black line";
    EXPECT_EQ(inside.pixel(3, my), RGB(255, 255, 255)) << "the client frame's outer white line";
    EXPECT_EQ(inside.pixel(4, my), RGB(255, 255, 255)) << "the client frame's inner white line";
    EXPECT_EQ(inside.pixel(client.right - 3, my), RGB(0, 0, 0)) << "the client frame's right black line";
    EXPECT_EQ(inside.pixel(client.right - 4, my), RGB(128, 128, 128)) << "the client frame's outer grey line";
    EXPECT_EQ(inside.pixel(client.right - 5, my), RGB(128, 128, 128)) << "the client frame's inner grey line";
    for (int id : framed) {
        RECT r{};
        GetWindowRect(GetDlgItem(d, id), &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(d, &a);
        ScreenToClient(d, &b);
        const int cy = (a.y + b.y) / 2;
        EXPECT_EQ(inside.pixel(a.x - 1, cy), RGB(128, 128, 128)) << "grey left of control " << id;
        EXPECT_EQ(inside.pixel(b.x, cy), RGB(255, 255, 255)) << "white right of control " << id;
    }
    // The frame painted on activation leaves the client area as it was.
    SendMessageA(d, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(d, WM_NCACTIVATE, TRUE, 0);
    const RenderedImage after = RenderWindowToImage(d);
    int changed = 0;
    for (int py = 0; py < inside.height(); ++py)
        for (int px = 0; px < inside.width(); ++px)
            if (after.pixel(px, py) != inside.pixel(px, py)) ++changed;
    EXPECT_EQ(changed, 0) << "client pixels drawn over by the frame";
}

TEST_F(ImportWizardTest, EachDialogPaintsItsOwnFrameAndCaption_AnswersItsHitTest_AndFramesItsControls) {
    EnsureGuiForTests();
    const COLORREF ring = RGB(0, 128, 64);
    HBRUSH dialogBrush = CreateSolidBrush(ring);
    const std::string path = orgFile("look.dbf");
    std::ofstream(path, std::ios::binary) << table_files::DbfBytes({{"NAME", 'C', 4}}, {" Solo"});
    presenter_->answerFile(path);
    std::vector<std::string> checked;
    presenter_->onDialog("#300", [&](HWND d) {
        checked.push_back("#300");
        CheckWizardLook(d, {131}, ring);
        HWND list = GetDlgItem(d, 131);
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                                            reinterpret_cast<LPARAM>("DBase Files"))), 0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    presenter_->onDialog("IDD_IMPORTDATADLG", [&](HWND d) {
        checked.push_back("IDD_IMPORTDATADLG");
        CheckWizardLook(d, {map_id::Destinations, map_id::SourcePlace, map_id::DestinationPlace}, ring);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDataImportSettingsBytes);
    bytes::store_u32(GlobalLock(block), 0, dialogBrush);
    GlobalUnlock(block);
    IVeskD(frame_, relay_, block);
    EXPECT_EQ(checked, (std::vector<std::string>{"#300", "IDD_IMPORTDATADLG"}));
    DeleteObject(dialogBrush);
}

WNDPROC& TableTypeDialogProc() {
    static WNDPROC proc = nullptr;
    return proc;
}
int& CloseRequests() {
    static int count = 0;
    return count;
}
// Stands before the dialog's procedure and counts the requests to close it.
LRESULT CALLBACK CountingCloseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) ++CloseRequests();
    return CallWindowProcA(TableTypeDialogProc(), dialog, message, wParam, lParam);
}

// The table type dialog as the screen shows it (the toolkit's widgets, not WM_PRINT): one surface
// of the whole window, with the ring, border lines, caption and close box the dialog painted on it;
// a drag on the caption moves the dialog and a click on the close box closes it.
TEST_F(ImportWizardTest, TheTableTypeDialogShowsItsOwnFrameOnScreen_ItsCaptionMovesItAndItsCloseBoxClosesIt) {
    EnsureGuiForTests();
    const COLORREF ring = RGB(0, 128, 64);
    HBRUSH dialogBrush = CreateSolidBrush(ring);
    CloseRequests() = 0;
    presenter_->onDialog("#300", [&](HWND d) {
        RECT window{}, client{};
        GetWindowRect(d, &window);
        GetClientRect(d, &client);
        const int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
        const int caption = GetSystemMetrics(SM_CYCAPTION), button = GetSystemMetrics(SM_CXSIZE);
        const int right = 2 * fx + client.right + 1, bottom = client.bottom + 2 * fy + caption;
        const RenderedImage shown = GrabWindowToImage(d);
        EXPECT_EQ(shown.width(), window.right - window.left) << "the surface shows the whole window";
        EXPECT_EQ(shown.height(), window.bottom - window.top) << "the surface shows the whole window";
        const int y = bottom / 2, x = right / 2;
        struct Pixel {
            const char* what;
            int x, y;
            COLORREF colour;
        };
        const Pixel pixels[] = {
            {"outer left edge", 0, y, RGB(128, 128, 128)}, {"left highlight", 1, y, RGB(255, 255, 255)},
            {"ring, left", 2, y, ring},                    {"outer top edge", x, 0, RGB(128, 128, 128)},
            {"top highlight", x, 1, RGB(255, 255, 255)},   {"ring, bottom", x, bottom - 3, ring},
            {"outer bottom edge", x, bottom - 1, RGB(0, 0, 0)},
        };
        for (const Pixel& p : pixels) EXPECT_EQ(shown.pixel(p.x, p.y), p.colour) << p.what;
        const bool active = GetActiveWindow() == d;
        const RECT bar{fx + button + 2, fy + 1, fx + client.right - 1, fy + caption};
        const RECT box{fx, fy + 1, fx + button, fy + caption};
        EXPECT_GT(shown.count(bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)),
                  (bar.right - bar.left) * (bar.bottom - bar.top) / 2)
            << "the caption bar in the " << (active ? "active" : "inactive") << " colour";
        EXPECT_GT(shown.count(bar, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT)), 10)
            << "the title in the caption text colour";
        EXPECT_GT(shown.count(box, RGB(192, 192, 192)), button * 4) << "the close box's face";
        EXPECT_GT(shown.count(box, RGB(0, 0, 0)), 8) << "the close box's cross";

        const POINT grip{x, fy + caption / 2};
        EXPECT_TRUE(SendLeftButtonForTests(d, WM_LBUTTONDOWN, grip.x, grip.y)) << "the caption takes the mouse";
        SendLeftButtonForTests(d, WM_MOUSEMOVE, grip.x + 30, grip.y + 20);
        SendLeftButtonForTests(d, WM_LBUTTONUP, grip.x, grip.y);
        RECT moved{};
        GetWindowRect(d, &moved);
        EXPECT_EQ(moved.left - window.left, 30) << "dragged by its caption";
        EXPECT_EQ(moved.top - window.top, 20) << "dragged by its caption";

        TableTypeDialogProc() = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(d, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingCloseProc)));
        const POINT close{fx + button / 2, fy + caption / 2};
        EXPECT_TRUE(SendLeftButtonForTests(d, WM_LBUTTONDOWN, close.x, close.y)) << "the close box takes the mouse";
        SendLeftButtonForTests(d, WM_LBUTTONUP, close.x, close.y);
        EXPECT_EQ(CloseRequests(), 1) << "a click on the close box asks the dialog to close";
        if (CloseRequests() == 0) EndDialog(d, IDCANCEL);  // not to wait for input that never comes
    });
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDataImportSettingsBytes);
    bytes::store_u32(GlobalLock(block), 0, dialogBrush);
    GlobalUnlock(block);
    IVeskD(frame_, relay_, block);
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"#300"})) << "closed, the wizard ends";
    EXPECT_TRUE(Forwarded().empty());
    DeleteObject(dialogBrush);
}

// A window procedure that refuses to make its window.
LRESULT CALLBACK RefusingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) return FALSE;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ImportWizardTest, AWindowThatCannotBeMadeShowsABoxAndReturnsToTheHost) {
    struct Case {
        const char* className;  // taken over by a class whose windows cannot be made
        bool tableChosen;       // the table type and the table are chosen before it
        const char* box;
    };
    const Case cases[] = {
        {"ListBox", false, "The table type window could not be opened."},
        {"ComboBox", true, "The field mapping window could not be opened."},
        {"DecList Parent", true, "The pick lists could not be made."},
    };
    const std::string path = orgFile("one.dbf");
    std::ofstream(path, std::ios::binary) << table_files::DbfBytes({{"NAME", 'C', 4}}, {" Solo"});
    ChooseType("DBase Files");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        presenter_->clear();
        Forwarded().clear();
        if (c.tableChosen) presenter_->answerFile(path);
        WNDCLASSA own{};
        const bool hadClass = GetClassInfoA(0, c.className, &own) != 0;
        if (hadClass) {
            ASSERT_TRUE(UnregisterClassA(c.className, 0));
        }
        WNDCLASSA refusing{};
        refusing.lpfnWndProc = RefusingWindowProc;
        refusing.cbWndExtra = 8;
        refusing.lpszClassName = c.className;
        ASSERT_NE(RegisterClassA(&refusing), 0);
        Run();  // returns here: the host goes on
        UnregisterClassA(c.className, 0);
        if (hadClass) {
            own.lpszClassName = c.className;
            ASSERT_NE(RegisterClassA(&own), 0);
        }
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.box}));
        EXPECT_TRUE(Forwarded().empty());
        EXPECT_TRUE(IsWindowEnabled(frame_));
    }
}

}  // namespace
