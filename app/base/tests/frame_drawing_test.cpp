// The list box's horizontal extent and the combo box's dropped width follow the widest item, as its
// text is measured: the list without its outer blanks, the combo as a trimmed name.
#include "app/base/frame_drawing.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets up a real dialog window with a list box (id 30) and a combo box (id 40) before each test
// and destroys it afterwards. The tests fill the controls by window messages, call
// SetListBoxExtent and SetComboDropWidth with the dialog and the control's id, and read the
// resulting width back from the control. The expected width comes from widthOf, which measures a
// text in the control's own font, so the tests don't depend on pixel numbers.
class ItemWidthTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ItemWidthTestDialog";
        RegisterClass(&wc);
        dialog_ = CreateWindow("ItemWidthTestDialog", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
        list_ = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 60, dialog_, static_cast<HMENU>(30), 0, nullptr);
        combo_ = CreateWindow("combobox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 5, 70, 100, 100, dialog_,
                              static_cast<HMENU>(40), 0, nullptr);
    }
    void TearDown() override {
        // Destroying the dialog destroys its child controls too. The class can be unregistered
        // only once no window of it is left, hence this order.
        DestroyWindow(dialog_);
        UnregisterClass("ItemWidthTestDialog", 0);
    }
    // The width of `text` in the control's font.
    int widthOf(HWND control, const std::string& text) {
        HDC dc = GetDC(dialog_);
        // The device context is the dialog's, so the control's font has to be selected before
        // measuring; otherwise the default font would set the width.
        HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(control, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        if (old) SelectObject(dc, old);
        ReleaseDC(dialog_, dc);
        return size.cx;
    }

    HWND dialog_ = 0;
    HWND list_ = 0;
    HWND combo_ = 0;
};

TEST_F(ItemWidthTest, TheWidestItemWithoutItsBlanksSetsTheWidth) {
    // The middle entry has five blanks on either side. Measured with them it would be wider than
    // the 19 characters expected below.
    const std::vector<std::string> items = {"ab", "     a much longer entry     ", "middle one"};
    for (const std::string& item : items) {
        SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    const std::string widest = "a much longer entry";
    SetListBoxExtent(dialog_, 30);
    SetComboDropWidth(dialog_, 40);
    EXPECT_EQ(SendMessage(list_, LB_GETHORIZONTALEXTENT, 0, 0), widthOf(list_, widest));
    EXPECT_EQ(SendMessage(combo_, CB_GETDROPPEDWIDTH, 0, 0), widthOf(combo_, widest));
    // Makes sure the expected width really belongs to the long entry and not to another item.
    EXPECT_GT(widthOf(list_, widest), widthOf(list_, "middle one"));
}

TEST_F(ItemWidthTest, ItemsTooLongToReadAreLeftOut) {
    const std::string tooLongForTheList(600, 'x');  // the list reads items of up to 511 characters
    SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tooLongForTheList.c_str()));
    SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
    SetListBoxExtent(dialog_, 30);
    // 600 characters exceed the list's limit of 511, so "short" is the widest item left.
    EXPECT_EQ(SendMessage(list_, LB_GETHORIZONTALEXTENT, 0, 0), widthOf(list_, "short"));
    const std::string readByTheCombo(600, 'y');  // the combo reads up to 799
    SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(readByTheCombo.c_str()));
    SetComboDropWidth(dialog_, 40);
    // The same length is below the combo's limit of 799, so here the long item counts.
    EXPECT_EQ(SendMessage(combo_, CB_GETDROPPEDWIDTH, 0, 0), widthOf(combo_, readByTheCombo));
}

}  // namespace
