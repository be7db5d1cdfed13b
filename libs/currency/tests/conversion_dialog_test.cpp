// The currency mapping dialog: every record must be mapped to an installed locale before OK, and
// a mapping writes the locale into the caller's record.
#include "libs/currency/currency.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>
#include <vector>

namespace {

// Drives the mapping dialog through CallConversionDlg over made-up records of 69 bytes laid end to
// end, with the id at offset 0, the name at 4 and the locale at 49. A handler registered for
// "#104" plays the user while the call runs, so it has to be registered first. The outcome is then
// read from the same buffer, which the dialog changes in place.
std::vector<uint8_t> Records(int count) {
    std::vector<uint8_t> r(static_cast<size_t>(count) * 69, 0);
    for (int i = 0; i < count; ++i) {
        bytes::store_i32(r.data() + i * 69, 0, i + 1);
        std::memcpy(r.data() + i * 69 + 4, "Old Money", 9);
        bytes::store_i32(r.data() + i * 69, 49, 0x7777);
    }
    return r;
}

void Select(HWND dialog, int list, int row) {
    // Setting a list box selection by message raises no notification, so the dialog is told of the
    // change separately.
    SendDlgItemMessageA(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), 0);
}

}  // namespace

using ConversionDialogTest = PlatformTest;

TEST_F(ConversionDialogTest, CallConversionDlg_OkOnlyWhenEveryCurrencyIsMapped) {
    std::vector<uint8_t> records = Records(2);
    presenter_->onDialog("#104", [](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        Select(dialog, 1005, 0);
        Select(dialog, 1006, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1007)));
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        Select(dialog, 1005, 1);
        // Row 0 again, yet another locale: the one mapped before has left the list.
        Select(dialog, 1006, 0);
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallConversionDlg(0, records.data(), 2), 1);
    const int32_t first = bytes::load_i32(records.data(), 49);
    const int32_t second = bytes::load_i32(records.data() + 69, 49);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);  // a locale maps one currency only
}

TEST_F(ConversionDialogTest, CallConversionDlg_CancelAfterOneMapping_KeepsIt) {
    std::vector<uint8_t> records = Records(2);
    presenter_->onDialog("#104", [](HWND dialog) {
        // The second record is mapped so that the first can show what an unmapped one looks like
        // afterwards.
        Select(dialog, 1005, 1);
        Select(dialog, 1006, 0);
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CallConversionDlg(0, records.data(), 2), 0);
    EXPECT_EQ(bytes::load_i32(records.data(), 49), 0);  // cleared at the start, not mapped
    EXPECT_NE(bytes::load_i32(records.data() + 69, 49), 0);
}

TEST_F(ConversionDialogTest, CallConversionDlg_NoRecords_AnswersZero) {
    EXPECT_EQ(CallConversionDlg(0, nullptr, 0), 0);
    // The zero must come without any dialog having been opened.
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}
