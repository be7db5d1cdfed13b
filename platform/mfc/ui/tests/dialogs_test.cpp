// Dialog objects: members reach the controls and come back through the data exchange, OK and Cancel
// end the dialog, a refused value keeps it open with the reason shown, button and owner-draw
// notifications reach their handlers, and property sheets run their pages' activation, apply and
// reset in order.
#include "platform/mfc/ui/dialogs.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/prsht.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const DialogItem kSettingsItems[] = {
    {101, "Edit", ""},
    {102, "Button", "Bold", BS_AUTOCHECKBOX},
    {103, "Button", "Left", BS_AUTORADIOBUTTON},
    {104, "Button", "Right", BS_AUTORADIOBUTTON},
    {105, "Edit", ""},
    {106, "ComboBox", "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED},
    {110, "Button", "Count", BS_PUSHBUTTON},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
};
const DialogItem kPageItems[] = {{201, "Edit", ""}};

const bool kTemplatesFiled = [] {
    HINSTANCE self = GetModuleHandleA(nullptr);
    RegisterDialogTemplate(self, MAKEINTRESOURCE(300), {"Settings", 0, 0, 0, kSettingsItems, std::size(kSettingsItems)});
    RegisterDialogTemplate(self, MAKEINTRESOURCE(310), {"General", WS_CHILD, 0, 0, kPageItems, std::size(kPageItems)});
    RegisterDialogTemplate(self, MAKEINTRESOURCE(311), {"Details", WS_CHILD, 0, 0, kPageItems, std::size(kPageItems)});
    return true;
}();

std::string ItemText(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

class SwatchCombo : public CComboBox {
public:
    void MeasureItem(MEASUREITEMSTRUCT* item) override { item->itemHeight = 21; }
};

class SettingsDialog : public CDialog {
public:
    SettingsDialog() : CDialog(300) {
        MapCommand(110, [this] { ++counted; });
    }
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 101, name);
        DDV_MaxChars(dx, name, 8);
        DDX_Check(dx, 102, bold);
        DDX_Radio(dx, 103, side);
        DDX_Text(dx, 105, width);
        DDX_Control(dx, 106, swatches);
    }
    CString name = "Memo";
    int bold = 1;
    int side = 1;
    int width = 12;
    int counted = 0;
    SwatchCombo swatches;
};

class DialogsTest : public PlatformTest {};

void Click(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(DialogsTest, MembersReachTheControls_AndOkBringsTheEditsBack) {
    SettingsDialog dialog;
    presenter_->onDialog("#300", [&](HWND hwnd) {
        EXPECT_EQ(ItemText(hwnd, 101), "Memo");
        EXPECT_EQ(IsDlgButtonChecked(hwnd, 102), 1u);
        EXPECT_EQ(IsDlgButtonChecked(hwnd, 103), 0u);
        EXPECT_EQ(IsDlgButtonChecked(hwnd, 104), 1u);
        EXPECT_EQ(ItemText(hwnd, 105), "12");
        EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &dialog);
        EXPECT_EQ(dialog.swatches.m_hWnd, GetDlgItem(hwnd, 106)) << "bound by the exchange";

        Click(hwnd, 110);
        Click(hwnd, 110);
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_COMBOBOX;
        measure.CtlID = 106;
        SendMessageA(hwnd, WM_MEASUREITEM, 106, reinterpret_cast<LPARAM>(&measure));
        EXPECT_EQ(measure.itemHeight, 21u) << "the parent's owner-draw question reaches the combo box object";

        SetDlgItemTextA(hwnd, 101, "Letter");
        CheckDlgButton(hwnd, 102, 0);
        CheckRadioButton(hwnd, 103, 104, 103);
        SetDlgItemTextA(hwnd, 105, " -40 ");
        Click(hwnd, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.name, "Letter");
    EXPECT_EQ(dialog.bold, 0);
    EXPECT_EQ(dialog.side, 0);
    EXPECT_EQ(dialog.width, -40);
    EXPECT_EQ(dialog.counted, 2);
    EXPECT_EQ(dialog.m_hWnd, 0u);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(DialogsTest, RefusedValue_KeepsTheDialogOpenWithTheReason) {
    struct Case {
        const char* name;
        const char* width;
        const char* reason;
    } cases[] = {
        {"Memo", "12x", "Enter a whole number."},
        {"Memo", "99999999999", "Enter a whole number."},
        {"Memorandum", "3", "Enter no more than 8 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        presenter_->clear();
        SettingsDialog dialog;
        bool stillOpen = false;
        presenter_->onDialog("#300", [&](HWND hwnd) {
            SetDlgItemTextA(hwnd, 101, c.name);
            SetDlgItemTextA(hwnd, 105, c.width);
            Click(hwnd, IDOK);
            stillOpen = IsWindow(hwnd) && IsWindowVisible(hwnd);
            Click(hwnd, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.reason);
        EXPECT_EQ(dialog.width, 12) << "nothing was taken from the refused dialog";
    }
}

TEST_F(DialogsTest, UnknownTemplate_GivesMinusOne) {
    CDialog dialog(399);
    EXPECT_EQ(dialog.DoModal(), -1);
}

// ---- Property sheets ----

std::vector<std::string> g_pageLog;

class NamePage : public CPropertyPage {
public:
    NamePage(UINT templateId, const char* tag, const char* start) : CPropertyPage(templateId), tag_(tag), value(start) {}
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 201, value); }
    BOOL OnSetActive() override {
        g_pageLog.push_back(tag_ + " active");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        g_pageLog.push_back(tag_ + " leave");
        if (value == "stay") return FALSE;
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override {
        g_pageLog.push_back(tag_ + " apply");
        return CPropertyPage::OnApply();
    }
    void OnReset() override { g_pageLog.push_back(tag_ + " reset"); }
    std::string tag_;
    CString value;
};

TEST_F(DialogsTest, PropertySheet_RunsItsPagesInOrder_AndReportsHowItClosed) {
    struct Case {
        WPARAM button;
        INT_PTR result;
        std::vector<std::string> log;
        const char* general;
        const char* details;
    } cases[] = {
        {PSBTN_OK, IDOK,
         {"general active", "general leave", "details active", "details leave", "general apply", "details apply"},
         "Alpha", "Beta"},
        {PSBTN_CANCEL, IDCANCEL, {"general active", "general leave", "details active", "general reset", "details reset"},
         "Alpha", "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        g_pageLog.clear();
        NamePage general(310, "general", "one");
        NamePage details(311, "details", "two");
        CPropertySheet sheet("Options");
        sheet.AddPage(&general);
        sheet.AddPage(&details);
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        presenter_->onDialog("Options", [&](HWND hwnd) {
            EXPECT_EQ(sheet.m_hWnd, hwnd);
            EXPECT_EQ(sheet.GetActivePage(), &general);
            EXPECT_EQ(ItemText(general.m_hWnd, 201), "one");
            SetDlgItemTextA(general.m_hWnd, 201, "Alpha");
            sheet.SetActivePage(1);
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_STREQ(general.value, "Alpha") << "leaving a page takes its values";
            SetDlgItemTextA(details.m_hWnd, 201, "Beta");
            PropSheet_PressButton(hwnd, c.button);
        });
        EXPECT_EQ(sheet.DoModal(), c.result);
        EXPECT_EQ(g_pageLog, c.log);
        EXPECT_STREQ(general.value, c.general);
        EXPECT_STREQ(details.value, c.details);
        EXPECT_EQ(sheet.m_hWnd, 0u);
    }
}

TEST_F(DialogsTest, PropertySheet_PageThatRefusesToBeLeft_KeepsTheSheetOnIt) {
    g_pageLog.clear();
    NamePage general(310, "general", "stay");
    NamePage details(311, "details", "two");
    CPropertySheet sheet("Options");
    sheet.AddPage(&general);
    sheet.AddPage(&details);
    presenter_->onDialog("Options", [&](HWND hwnd) {
        sheet.SetActivePage(1);
        EXPECT_EQ(sheet.GetActivePage(), &general);
        PropSheet_PressButton(hwnd, PSBTN_OK);  // refused as well: the page will not be left
        EXPECT_TRUE(IsWindow(hwnd));
        PropSheet_PressButton(hwnd, PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(g_pageLog, (std::vector<std::string>{"general active", "general leave", "general leave", "general reset"}));
}

TEST_F(DialogsTest, PropertySheet_PageDestroyedBeforeTheSheet_LeavesIt) {
    // Pages that are members of a derived sheet, or deleted by their owner, go before the sheet.
    CPropertySheet sheet("Options");
    auto* general = new NamePage(310, "general", "one");
    NamePage details(311, "details", "two");
    sheet.AddPage(general);
    sheet.AddPage(&details);
    delete general;
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetPage(0), &details);
    EXPECT_EQ(details.GetSheet(), &sheet);
}

TEST_F(DialogsTest, PropertySheet_WithoutPages_Fails) {
    CPropertySheet sheet("Empty");
    EXPECT_EQ(sheet.DoModal(), -1);
}

}  // namespace
