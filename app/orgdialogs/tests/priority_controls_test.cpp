// The staff-assignment priority read from a page: the number, the input container's data field
// (editing mode 6 only) or the predefined members, and nothing while the number's edit is hidden.
#include "app/base/org_values.h"
#include "app/orgdialogs/org_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a small dialog page with the priority controls and checks what ReadPriorityControls makes
// of them. The fixture adds a data field to table 58, creates the page under a plain owner window
// and fills the combo box. The tests then set the controls and the shared editing mode, call the
// reader and inspect its return code, the keyboard focus and the bytes of the element buffer. In
// that buffer, offset 442 holds the source, 408 the number and 607 the key of the data field.
const DialogItem kPriorityPageItems[] = {
    {286, "Static", "Priority"},
    {733, "Edit", ""},
    {1004, "Button", "From Input Container", BS_AUTOCHECKBOX},
    {1036, "Button", "From Predefined Members", BS_AUTOCHECKBOX},
    {1060, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 0, 80},
};

// The page has no logic of its own, so results come from calling the reader directly. TRUE for
// WM_INITDIALOG lets the dialog manager set the first focus.
INT_PTR CALLBACK PlainPriorityPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class PriorityControlsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        // A data field with key 301 at offset 0 and its name, padded with spaces to 35 characters,
        // from offset 4. The reader has to find it by the unpadded combo text.
        std::vector<uint8_t> field(348, 0);
        bytes::store_i32(field.data(), 0, 301);
        std::memcpy(field.data() + 4, "Urgency                            ", 35);
        ASSERT_EQ(addOrgRecord(58, field), 0);
        DialogTemplate t;
        t.style = WS_CHILD | DS_CONTROL;
        t.items = kPriorityPageItems;
        t.count = std::size(kPriorityPageItems);
        RegisterDialogTemplate(GetModuleHandle(nullptr), "PRIORITYTEST", t);
        owner_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "PRIORITYTEST", owner_, PlainPriorityPage, 0);
        ASSERT_NE(page_, 0u);
        // One entry with its key, one filled by name only.
        LRESULT at = SendDlgItemMessageA(page_, 1060, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Amount"));
        // Key 77 is stored with the entry itself, so choosing \"Amount\" needs no record of that
        // name.
        SendDlgItemMessageA(page_, 1060, CB_SETITEMDATA, static_cast<WPARAM>(at), 77);
        SendDlgItemMessageA(page_, 1060, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Urgency"));
    }
    void TearDown() override {
        // The page goes first, since destroying the owner would destroy its child and leave page_
        // a dead handle.
        DestroyWindow(page_);
        DestroyWindow(owner_);
        // The working values outlive the fixture, so a mode 6 left here would reach later tests.
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    HWND owner_ = 0;
    HWND page_ = 0;
};

TEST_F(PriorityControlsTest, NumberFieldOrPredefinedMembersGoIntoTheElement) {
    // Source 0 is the typed number, 1 the input container and 2 the predefined members. Code 181
    // refuses text that is no whole number from 0 to 2147483647, and code 20 reports that no field
    // is chosen in mode 6. An empty edit counts as 0.
    struct Case {
        int32_t mode;
        const char* typed;
        bool fromContainer, predefined;
        const char* field;  // chosen in 1060, null for none
        int32_t code;
        uint8_t source;
        int32_t number, fieldKey;
    } const cases[] = {
        {0, "12", false, false, nullptr, 0, 0, 12, -1},
        {0, "", false, false, nullptr, 0, 0, 0, -1},
        {0, "2147483647", false, false, nullptr, 0, 0, 2147483647, -1},
        {0, "2147483648", false, false, nullptr, 181, 0, 0, -1},
        {0, "1.5", false, false, nullptr, 181, 0, 0, -1},
        {0, "-3", false, false, nullptr, 181, 0, 0, -1},
        {0, "abc", false, false, nullptr, 181, 0, 0, -1},
        {0, "abc", false, true, nullptr, 0, 2, 0, -1},      // the members win over the typed text
        {0, "abc", true, false, nullptr, 0, 1, 0, -1},      // the field is read in mode 6 only
        {6, "", true, false, nullptr, 20, 1, 0, -1},
        {6, "", true, false, "Amount", 0, 1, 0, 77},
        {6, "", true, false, "Urgency", 0, 1, 0, 301},      // found by its name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " mode " + std::to_string(c.mode));
        OrgValues().editingMode = c.mode;
        SetDlgItemTextA(page_, 733, c.typed);
        CheckDlgButton(page_, 1004, c.fromContainer ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page_, 1036, c.predefined ? BST_CHECKED : BST_UNCHECKED);
        // The search starts at the top of the list. The text \"\\x01\" matches no entry, and a
        // failed search leaves the selection as it was, which is why the next line clears it.
        SendDlgItemMessageA(page_, 1060, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.field ? c.field : "\x01"));
        if (!c.field) SendDlgItemMessageA(page_, 1060, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        uint8_t element[667];
        // The filler makes the zeros expected below prove that the reader wrote them, even when it
        // returns 181.
        std::memset(element, 0xEE, sizeof element);
        // With -1 preset, the key must read -1 unless mode 6 supplies one, such as 77 or 301.
        bytes::store_i32(element, 607, -1);
        EXPECT_EQ(ReadPriorityControls(page_, element), c.code);
        // After a refusal the focus must be on the control the user has to correct: the edit for
        // 181, the combo box for 20.
        if (c.code == 181) {
            EXPECT_EQ(GetFocus(), GetDlgItem(page_, 733));
        }
        if (c.code == 20) {
            EXPECT_EQ(GetFocus(), GetDlgItem(page_, 1060));
        }
        EXPECT_EQ(element[442], c.source);
        EXPECT_EQ(bytes::load_i32(element, 408), c.number);
        EXPECT_EQ(bytes::load_i32(element, 607), c.fieldKey);
    }
}

TEST_F(PriorityControlsTest, AHiddenOrMissingNumberEditReadsNothing) {
    // This text would give 181 if it were read, so the 0 below shows that the hidden edit is
    // skipped.
    SetDlgItemTextA(page_, 733, "abc");
    ShowWindow(GetDlgItem(page_, 733), SW_HIDE);
    uint8_t element[667];
    std::memset(element, 0xEE, sizeof element);
    EXPECT_EQ(ReadPriorityControls(page_, element), 0);
    EXPECT_EQ(element[442], 0xEE);
    EXPECT_EQ(element[408], 0xEE);
    EXPECT_EQ(ReadPriorityControls(owner_, element), 0);  // a window without the controls
    EXPECT_EQ(element[442], 0xEE);
}

}  // namespace
