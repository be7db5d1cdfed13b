// The form document window: its popup menu, the file commands with their dialogs and per-window
// names, the printer check, the "Show" dialog, and the offer to save a changed sheet.
#include "libs/documents/tests/documents_test_support.h"
#include "libs/documents/form_document.h"

#include "platform/formgrid/formgrid.h"
#include "shared/grid/form_grid.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class FormDocumentTest : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        ReportFixture report("Order");
        writeInputs(report, ReportFixture::notes({"n"}));
        WriteProfileStringA("WINDOWS", "device", "Office Printer,lp,usb0");
    }
    HWND grid(HWND document) { return static_cast<HWND>(GetWindowLongA(document, 4)); }
    std::string title(HWND document) {
        char text[600] = {};
        GetWindowTextA(document, text, sizeof text);
        return text;
    }
    void command(HWND document, UINT id, LPARAM lParam = 0) { SendMessageA(document, WM_COMMAND, id, lParam); }
};

TEST_F(FormDocumentTest, TheRightButtonShowsTheCommandsInTheirOrder) {
    const HWND document = openForm();
    ASSERT_NE(document, 0u);
    char name[32] = {};
    GetClassNameA(document, name, sizeof name);
    EXPECT_STREQ(name, "DocWClass");
    int patternDialogs = 0;
    presenter_->onDialog("GRIDPATTERN", [&](HWND dialog) {
        ++patternDialogs;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    presenter_->choosePopupCommand(107);
    SendMessageA(document, WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    // The chosen command ran: the pattern dialog opened; cancelled, it says nothing.
    EXPECT_EQ(patternDialogs, 1);
    EXPECT_TRUE(presenter_->boxes().empty());
    ASSERT_EQ(presenter_->popupMenus().size(), 1u);
    const HMENU menu = presenter_->popupMenus()[0].menu;
    const std::vector<std::pair<UINT, std::string>> expected = {
        {24, "FORMATCUSTOM_NUMBER"}, {13, "SHOW"}, {14, "ALLOW"}, {25, "COLUMN_WIDTH"}, {26, "ROW_HEIGHT"},
        {105, "FONT"}, {106, "BORDER"}, {107, "PATTERN"}, {27, "COLOR PALETTE"}, {104, "ALIGN"}, {12, "SORT"},
        {24323, "COPY"}, {24322, "CUT"}, {5, "DELETE"}, {24324, "PASTE"}, {24334, "SAVE AS"},
        {24336, "PAGE SETUP"}, {24335, "FILE PRINT"}, {24337, "PRINTER SETUP"}, {2, "PRINT AREA"},
        {4, "PAGE BREAK"}};
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
    for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
        char text[40] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_EQ(GetMenuItemID(menu, i), expected[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(text, expected[static_cast<size_t>(i)].second) << i;
    }
    // A right click on the sheet itself shows the same menu.
    presenter_->choosePopupCommand(24346);
    SendMessageA(grid(document), WM_RBUTTONUP, 0, MAKELPARAM(50, 60));
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    ASSERT_EQ(presenter_->popupMenus().size(), 2u);
    EXPECT_EQ(presenter_->popupMenus()[1].menu, menu);
}

TEST_F(FormDocumentTest, FileNamesBelongToEachWindowAndAreSetOnlyBySuccess) {
    const HWND first = openForm();
    const HWND second = openForm();
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // Saving a never-saved sheet asks for a file titled "Export"; cancelling shows nothing.
    presenter_->cancelFile();
    command(first, 24333);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Export");
    EXPECT_TRUE(presenter_->boxes().empty());
    // Save As, cancelled: the name stays.
    presenter_->cancelFile();
    command(first, 24334);
    EXPECT_EQ(presenter_->fileRequests().back().title, "Save As");
    EXPECT_EQ(title(first), "Document - (Untitled)");
    // Save As to a workbook: only that window takes the name.
    const std::string saved = folder_.file("first.xlsx");
    presenter_->answerFile(saved, 1);
    command(first, 24334);
    const std::string firstName = FormDocumentFileName(first);
    EXPECT_NE(firstName.find("first.xlsx"), std::string::npos);
    EXPECT_EQ(title(first), "Document - " + firstName);
    EXPECT_EQ(title(second), "Document - (Untitled)");
    EXPECT_EQ(FormDocumentFileName(second), "");
    EXPECT_FALSE(folder_.read("first.xlsx").empty());
    // Opening a file that cannot be read keeps the window's name and shows why.
    folder_.write("broken.xlsx", "not a workbook");
    presenter_->answerFile(folder_.file("broken.xlsx"));
    command(second, 24332);
    EXPECT_EQ(FormDocumentFileName(second), "");
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_NE(presenter_->boxes().back().text.find("broken.xlsx"), std::string::npos);
    EXPECT_EQ(presenter_->boxes().back().style & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
    // Opening the first window's file in the second reads it and names the second.
    presenter_->answerFile(saved);
    command(second, 24332);
    EXPECT_EQ(FormDocumentFileName(second), firstName);
    char text[64] = {};
    GridGetCellText(grid(second), 1, 2, text, sizeof text);
    EXPECT_STREQ(text, "Process Documentation Report");
    // A path handed with command 24347 is written without a dialog and names nothing.
    const size_t asked = presenter_->fileRequests().size();
    const std::string copy = folder_.file("copy.xlsx");
    command(first, 24347, reinterpret_cast<LPARAM>(copy.c_str()));
    EXPECT_EQ(presenter_->fileRequests().size(), asked);
    EXPECT_EQ(folder_.read("copy.xlsx").substr(0, 2), "PK");  // the window's type: a workbook
    EXPECT_EQ(FormDocumentFileName(first), firstName);
}

TEST_F(FormDocumentTest, NewOpenAndCloseOfferToSaveAChangedSheet) {
    const HWND document = openForm();
    ASSERT_NE(document, 0u);
    command(document, 24331);  // unchanged: no question
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(title(document), "Document - (Untitled)");
    GridSetCellText(grid(document), 1, 1, "typed");
    GridSelectRange(grid(document), 1, 1, 1, 1);
    command(document, 101);  // clear: the sheet changed
    EXPECT_TRUE(FormDocumentModified(document));
    presenter_->answer(IDCANCEL);
    GridSetCellText(grid(document), 2, 1, "kept");
    command(document, 24331);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Save changes to (Untitled)?");
    char text[16] = {};
    GridGetCellText(grid(document), 2, 1, text, sizeof text);
    EXPECT_STREQ(text, "kept");  // cancelled: nothing replaced
    // Yes saves first (asking for a name), then closes.
    const std::string path = folder_.file("changed.xlsx");
    presenter_->answer(IDYES);
    presenter_->answerFile(path, 1);
    command(document, 24338);
    EXPECT_FALSE(folder_.read("changed.xlsx").empty());
    EXPECT_FALSE(FormDocumentModified(document));
}

TEST_F(FormDocumentTest, PrintCommandsPrintTheSheetAndTheirDialogsMayBeCancelledQuietly) {
    // This system always has a printer (the built-in PDF one), so the printer check passes.
    const HWND document = openForm();
    WriteProfileStringA("procyra", "PrintFolder", folder_.path().c_str());
    presenter_->clear();
    GridSelectRange(grid(document), 1, 1, 2, 2);
    command(document, 2);  // the print area: the selection, without a word
    EXPECT_TRUE(presenter_->boxes().empty());
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    FormGridGetPrintArea(grid(document), &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{1, 1, 2, 2}));
    // Cancelled setups (status 23) show nothing.
    presenter_->clear();
    command(document, 24336);
    command(document, 24337);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->pageSetupRequests().size(), 1u);
    EXPECT_EQ(presenter_->printRequests().size(), 1u);
    // Print puts the sheet on the default printer ("Office Printer", a PDF file) without a dialog.
    command(document, 24335);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->printRequests().size(), 1u);
    bool printed = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        printed = printed || entry.path().extension() == ".pdf";
    EXPECT_TRUE(printed);
    presenter_->clear();
    command(document, 3);  // a document command without a visible effect
    command(document, 24346);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Brevalto");
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(FormDocumentTest, TheShowDialogSetsWhatTheSheetShows) {
    const HWND document = openForm();
    presenter_->onDialog("SHOW", [](HWND dialog) {
        char rows[8] = {};
        GetDlgItemTextA(dialog, 1006, rows, sizeof rows);
        EXPECT_STREQ(rows, "27");
        CheckDlgButton(dialog, 1001, BST_CHECKED);
        SetDlgItemTextA(dialog, 1006, "0");
        SetDlgItemTextA(dialog, 1005, "3");
        SendDlgItemMessageA(dialog, 1007, CB_SETCURSEL, 2, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    command(document, 13);
    int32_t rows = 0, columns = 0, lines = 0, vertical = 0;
    GridGetMaxRow(grid(document), &rows);
    GridGetMaxCol(grid(document), &columns);
    GridGetShowGridlines(grid(document), &lines);
    GridGetVScrollBar(grid(document), &vertical);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(vertical, 2);
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace

namespace {

// The formatting commands open the sheet's own dialogs; what they change the sheet keeps, a Cancel
// shows no warning, and print area and page break are taken from the selection.
TEST_F(FormDocumentTest, FormattingCommandsOpenTheSheetsDialogs_PrintAreaAndPageBreakTakeTheSelection) {
    const HWND document = openForm();
    const HWND sheet = grid(document);
    GridSelectRange(sheet, 2, 1, 3, 2);
    presenter_->onDialog("GRIDBORDER", [](HWND dialog) {
        CheckDlgButton(dialog, 1101, BST_CHECKED);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    command(document, 106);
    int32_t borders = 0;
    GridGetBorderCount(sheet, &borders);
    EXPECT_GE(borders, 1);
    const int32_t before = borders;
    for (const char* name : {"GRIDFORMAT", "GRIDSORT", "GRIDBORDER"})
        presenter_->onDialog(name, [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    command(document, 24);
    command(document, 12);
    command(document, 106);
    presenter_->cancelFont();
    command(document, 105);
    GridGetBorderCount(sheet, &borders);
    EXPECT_EQ(borders, before);
    EXPECT_EQ(presenter_->fontRequests().size(), 1u);
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;

    GridSelectRange(sheet, 4, 2, 6, 3);
    command(document, 2);
    command(document, 4);
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    FormGridGetPrintArea(sheet, &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{4, 2, 6, 3}));
    EXPECT_TRUE(FormGridRowBreakBefore(sheet, 4));
    EXPECT_TRUE(FormGridColumnBreakBefore(sheet, 2));
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace
