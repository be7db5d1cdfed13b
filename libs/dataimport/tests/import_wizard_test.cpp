// The data import wizard run headless: the table types offered, Cancel and Previous at each step,
// the checks of Finish in the mapping dialog, and a delimited file of three tasks imported with
// exactly one message 1874 to the host.
#include "libs/dataimport/dataimport.h"
#include "libs/dataimport/field_map_dialog.h"
#include "libs/dataimport/import_wizard.h"

#include "libs/tests/host_window_fixture.h"
#include "libs/typedvalues/typedvalues.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <fstream>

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
        SetWindowLongPtrA(relay_, 0, GetWindowLongPtrA(host_, 0));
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

}  // namespace
