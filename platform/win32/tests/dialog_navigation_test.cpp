// The dialog manager's keyboard through IsDialogMessage: Tab order, arrow keys within a radio group,
// Enter and Escape, mnemonics, keys a control keeps; and the automatic layout of templates.
#include "dialog_test_support.h"

#include "user/window_internal.h"

namespace {

// Items are created in this order, and Tab follows it rather than the ids: 6 comes before 3 and
// 10. No WS_TABSTOP or WS_GROUP is given, so the tests also rely on the dialog code to supply
// stops and the radio group. IDOK is 1 in Windows, the same id as the first edit;
// GetDlgItem(dialog_, 1) has to find the edit because it is listed first.
const DialogItem kFormItems[] = {
    {IDC_STATIC, "Static", "&Name:"},
    {1, "Edit", ""},
    {6, "Button", "&Urgent", BS_AUTOCHECKBOX},
    {3, "Edit", "", WS_DISABLED},
    {10, "Button", "&Red", BS_AUTORADIOBUTTON},
    {11, "Button", "&Green", BS_AUTORADIOBUTTON},
    {12, "Button", "&Blue", BS_AUTORADIOBUTTON},
    {4, "Edit", "", 0, -1, -1, 0, 0, 0, true},  // hidden
    {5, "Edit", "", ES_MULTILINE | ES_WANTRETURN},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel"},
};

class DialogKeys : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // TRUE for WM_INITDIALOG lets the dialog manager place the initial focus. The handler acts
        // on no command, so IDOK and IDCANCEL are recorded while the dialog stays open.
        probe().handler = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG ? TRUE : -2; };
        DialogTemplate t = dialogOf("Form", kFormItems, WS_POPUP | WS_CAPTION | WS_VISIBLE);
        dialog_ = CreateDialogIndirectParamA(0, &t, 0, DialogProbe::proc, 0);
        ASSERT_NE(dialog_, 0u);
        // Creation already produces calls, such as WM_INITDIALOG, and they would mix with those a
        // test causes.
        probe().calls.clear();
    }

    // The message goes straight to IsDialogMessageA without passing through the queue, so
    // navigation is finished when this returns. With no focus the dialog itself is the target.
    // Pass WM_SYSCHAR for Alt plus a letter and WM_CHAR for a plain letter.
    BOOL key(int vk, UINT message = WM_KEYDOWN) {
        MSG msg;
        msg.hwnd = GetFocus() ? GetFocus() : dialog_;
        msg.message = message;
        msg.wParam = static_cast<WPARAM>(vk);
        return IsDialogMessageA(dialog_, &msg);
    }
    int focusedId() { return GetDlgCtrlID(GetFocus()); }

    HWND dialog_ = 0;
};

TEST_F(DialogKeys, TabVisitsEnabledVisibleTabStopsInOrderAndShiftTabGoesBack) {
    EXPECT_EQ(focusedId(), 1);
    std::vector<int> forward;
    // There are six stops (edit 1, check box 6, group 10, edit 5, OK, Cancel), so the sixth Tab
    // also proves the wrap to the start.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(key(VK_TAB));
        forward.push_back(focusedId());
    }
    // The disabled and the hidden edits are passed over; the radio group is one stop.
    EXPECT_EQ(forward, (std::vector<int>{6, 10, 5, IDOK, IDCANCEL, 1}));
    // A key message carries no Shift state, so the dialog manager must take it from the simulated
    // keyboard. It has to be released again or later Tabs would go backwards.
    win32::SetKeyDown(VK_SHIFT, true);
    key(VK_TAB);
    EXPECT_EQ(focusedId(), IDCANCEL);
    win32::SetKeyDown(VK_SHIFT, false);
    // The direct calls take the direction as an argument: forward from Cancel wraps to the first
    // edit, and going back with no starting control gives the last stop.
    EXPECT_EQ(GetNextDlgTabItem(dialog_, GetDlgItem(dialog_, IDCANCEL), FALSE), GetDlgItem(dialog_, 1));
    EXPECT_EQ(GetNextDlgTabItem(dialog_, 0, TRUE), GetDlgItem(dialog_, IDCANCEL));
}

TEST_F(DialogKeys, TabIntoAnEditSelectsItsText) {
    SetDlgItemTextA(dialog_, 5, "some text");
    // Control 5 is the next stop after 10, past the rest of the radio group and the hidden edit 4.
    // EM_GETSEL packs start and end into one value, and "some text" has 9 characters, hence 0 and
    // 9.
    SetFocus(GetDlgItem(dialog_, 10));
    key(VK_TAB);
    ASSERT_EQ(focusedId(), 5);
    EXPECT_EQ(SendDlgItemMessageA(dialog_, 5, EM_GETSEL, 0, 0), MAKELRESULT(0, 9));
}

TEST_F(DialogKeys, ArrowsMoveWithinTheRadioGroupCheckingAsTheyGo) {
    SetFocus(GetDlgItem(dialog_, 10));
    key(VK_DOWN);
    EXPECT_EQ(focusedId(), 11);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 11), BST_CHECKED);
    key(VK_DOWN);
    key(VK_DOWN);  // wraps within the group
    EXPECT_EQ(focusedId(), 10);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 10), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 12), BST_UNCHECKED);
    key(VK_UP);
    EXPECT_EQ(focusedId(), 12);
    // Moving the focus off the edit also sends a WM_COMMAND, so only clicks are kept. The list
    // starts with 11, not 10: SetFocus alone does not click a radio button, while each arrow key
    // does.
    std::vector<std::pair<int, int>> clicks;
    for (auto c : probe().commands())
        if (c.second == BN_CLICKED) clicks.push_back(c);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{11, BN_CLICKED}, {12, BN_CLICKED}, {10, BN_CLICKED}, {12, BN_CLICKED}}));
    EXPECT_EQ(GetNextDlgGroupItem(dialog_, GetDlgItem(dialog_, 12), FALSE), GetDlgItem(dialog_, 10));
    EXPECT_EQ(GetNextDlgGroupItem(dialog_, GetDlgItem(dialog_, 10), TRUE), GetDlgItem(dialog_, 12));
}

TEST_F(DialogKeys, EnterPressesTheDefaultOrFocusedButtonAndEscapeCancels) {
    // Enter on a push button presses that button, as with Cancel here. A check box is a button too
    // but does not take Enter, so from 6 the default button OK is pressed.
    struct Case {
        int focus;
        int vk;
        int command;
    } cases[] = {{1, VK_RETURN, IDOK}, {IDCANCEL, VK_RETURN, IDCANCEL}, {6, VK_RETURN, IDOK}, {1, VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        // The log is cleared before the focus moves, so it may begin with focus notifications from
        // an edit. That is why the check looks at the last command instead of the whole list.
        probe().calls.clear();
        SetFocus(GetDlgItem(dialog_, c.focus));
        key(c.vk);
        auto commands = probe().commands();
        ASSERT_FALSE(commands.empty()) << c.focus;
        EXPECT_EQ(commands.back(), std::make_pair(c.command, static_cast<int>(BN_CLICKED))) << c.focus << " " << c.vk;
    }
    // A new default button takes Enter; a disabled one refuses it.
    SendMessageA(dialog_, DM_SETDEFID, IDCANCEL, 0);
    // The focus must be on something other than a push button, or Enter would press the focused
    // button and say nothing about the default id.
    SetFocus(GetDlgItem(dialog_, 1));
    probe().calls.clear();
    key(VK_RETURN);
    EXPECT_EQ(probe().commands().back().first, IDCANCEL);
    // A disabled default does not make Enter fall back to IDOK. That fallback belongs to dialogs
    // that have no default button, as the next test shows.
    EnableWindow(GetDlgItem(dialog_, IDCANCEL), FALSE);
    SetFocus(GetDlgItem(dialog_, 1));
    probe().calls.clear();
    key(VK_RETURN);
    EXPECT_TRUE(probe().commands().empty());
}

TEST_F(DialogKeys, WithoutADefaultButtonEnterMeansIdOk) {
    const DialogItem items[] = {{1, "Edit", ""}, {7, "Button", "Go"}};
    DialogTemplate t = dialogOf("Plain", items);
    HWND d = CreateDialogIndirectParamA(0, &t, 0, DialogProbe::proc, 0);
    SetFocus(GetDlgItem(d, 1));
    // Cleared after SetFocus, since the edit's focus notification would otherwise appear in the
    // list, which is compared as a whole. IDOK is reported although the dialog has no OK button.
    probe().calls.clear();
    MSG msg;
    msg.hwnd = GetDlgItem(d, 1);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    EXPECT_TRUE(IsDialogMessageA(d, &msg));
    EXPECT_EQ(probe().commands(), (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}}));
}

TEST_F(DialogKeys, AMultiLineEditWithWantReturnKeepsEnter) {
    SetFocus(GetDlgItem(dialog_, 5));
    probe().calls.clear();
    key(VK_RETURN);
    // Win32 turns a key press into a character by posting WM_CHAR, so the queue has to be drained
    // before the edit holds the line break.
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) IsDialogMessageA(dialog_, &msg);
    char text[8];
    GetDlgItemTextA(dialog_, 5, text, sizeof text);
    EXPECT_STREQ(text, "\r\n");
    // The edit may report its own change through WM_COMMAND. What must not appear is a click,
    // which would mean that Enter had reached the default button.
    EXPECT_TRUE(probe().commands().empty() || probe().commands().back().second != BN_CLICKED);
}

TEST_F(DialogKeys, MnemonicsClickButtonsAndLabelsLeadToTheirFields) {
    SetFocus(GetDlgItem(dialog_, 5));
    // The focus starts in a multi-line edit to show that Alt plus a letter works from a control
    // that keeps Enter. Lower-case 'u' matches "&Urgent", so case does not matter.
    key('u', WM_SYSCHAR);
    EXPECT_EQ(focusedId(), 6);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 6), BST_CHECKED);
    key('N', WM_SYSCHAR);
    EXPECT_EQ(focusedId(), 1) << "the label hands the focus to the next tab stop";
    key('b', WM_SYSCHAR);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 12), BST_CHECKED);
    // A control that types characters keeps plain letters; a check box lets them act as mnemonics.
    SetFocus(GetDlgItem(dialog_, 1));
    // Button 12 is checked at this point, so a stray mnemonic would show up as 11 becoming
    // checked.
    key('g', WM_CHAR);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 11), BST_UNCHECKED);
    SetFocus(GetDlgItem(dialog_, 6));
    key('g', WM_CHAR);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 11), BST_CHECKED);
    // "&&" shows one '&' and marks nothing; a lone '&' after it still does.
    const struct {
        const char* caption;
        UINT checked;
    } doubled[] = {{"R&&D", BST_UNCHECKED}, {"R&&&D", BST_CHECKED}};
    for (const auto& c : doubled) {
        // The box toggles on each click and was checked earlier by Alt+U, so each round needs a
        // known start. In "R&&&D" the first two characters after R form a literal '&' and the
        // third marks D.
        CheckDlgButton(dialog_, 6, BST_UNCHECKED);
        SetDlgItemTextA(dialog_, 6, c.caption);
        SetFocus(GetDlgItem(dialog_, 5));
        key('d', WM_SYSCHAR);
        EXPECT_EQ(IsDlgButtonChecked(dialog_, 6), c.checked) << c.caption;
    }
}

// FALSE tells the caller's message loop to translate and dispatch the message itself. Tab is used
// because the dialog would act on it if it took the message for its own.
TEST_F(DialogKeys, MessagesOfOtherWindowsAreNotTheDialogs) {
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Elsewhere";
    RegisterClassA(&wc);
    HWND other = CreateWindowA("Elsewhere", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr);
    MSG msg;
    msg.hwnd = other;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    EXPECT_FALSE(IsDialogMessageA(dialog_, &msg));
    EXPECT_FALSE(IsDialogMessageA(dialog_, nullptr));
}

// A tabbed dialog: a tab strip that is no tab stop and two pages, child dialogs of their own
// (DS_CONTROL), of which the second is hidden. The pages' controls are the dialog's: Tab and the
// arrows walk them in order inside the page that is shown, and never leave the field unmoved.
const DialogItem kTabbedItems[] = {
    {109, "Static", "General  Notes"},
    {80, "Button", "&O", BS_DEFPUSHBUTTON, -1, -1, 0, 0, 0, true},  // hidden mnemonic button
};
// The stops here are 450, 451, the group at 10, and 407. The disabled 452 stands between the group
// and the button, so walks in both directions have to step over it.
const DialogItem kShownPageItems[] = {
    {IDC_STATIC, "Static", "Name"},
    {450, "Edit", ""},
    {451, "Edit", ""},
    {10, "Button", "&Red", BS_AUTORADIOBUTTON},
    {11, "Button", "&Green", BS_AUTORADIOBUTTON},
    {452, "Edit", "", WS_DISABLED},
    {407, "Button", "OK"},
};
const DialogItem kHiddenPageItems[] = {{460, "Edit", ""}, {461, "Button", "Hidden"}};

class TabbedDialogKeys : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        probe().handler = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG ? TRUE : -2; };
        DialogTemplate t = dialogOf("Roles", kTabbedItems, WS_POPUP | WS_CAPTION | WS_VISIBLE);
        dialog_ = CreateDialogIndirectParamA(0, &t, 0, DialogProbe::proc, 0);
        ASSERT_NE(dialog_, 0u);
        DialogTemplate shown = dialogOf(nullptr, kShownPageItems, WS_CHILD | WS_VISIBLE | DS_CONTROL);
        // Without WS_VISIBLE the page is hidden, although its controls carry no hidden flag. The
        // Tab walk therefore has to consider the page's visibility and not just each control's
        // own.
        DialogTemplate hidden = dialogOf(nullptr, kHiddenPageItems, WS_CHILD | DS_CONTROL);
        page_ = CreateDialogIndirectParamA(0, &shown, dialog_, DialogProbe::proc, 0);
        hiddenPage_ = CreateDialogIndirectParamA(0, &hidden, dialog_, DialogProbe::proc, 0);
        ASSERT_NE(page_, 0u);
        ASSERT_NE(hiddenPage_, 0u);
    }
    // A key as the modal loop hands it over: to the focused control, through the dialog manager.
    void key(int vk, UINT message = WM_KEYDOWN) {
        MSG msg{};
        // The focused control is a grandchild of dialog_, yet the outer dialog is the one passed
        // on, so IsDialogMessageA has to accept controls nested inside a page.
        msg.hwnd = GetFocus();
        msg.message = message;
        msg.wParam = static_cast<WPARAM>(vk);
        IsDialogMessageA(dialog_, &msg);
    }
    int focusedId() { return GetDlgCtrlID(GetFocus()); }
    std::string text(int id) {
        char buffer[64] = {};
        GetDlgItemTextA(page_, id, buffer, sizeof buffer);
        return buffer;
    }

    HWND dialog_ = 0, page_ = 0, hiddenPage_ = 0;
};

TEST_F(TabbedDialogKeys, TabLeavesTheFieldForTheNextOneOfThePageAndWhatIsTypedStays) {
    SetFocus(GetDlgItem(page_, 450));
    // The letter 'r' occurs twice in this word and is also the mnemonic of "&Red", so the edit
    // must keep its letters.
    for (char c : std::string("Livreur")) key(c, WM_CHAR);
    key(VK_TAB);
    EXPECT_EQ(focusedId(), 451);
    key('Q', WM_CHAR);
    EXPECT_EQ(text(450), "Livreur");
    EXPECT_EQ(text(451), "Q");
}

TEST_F(TabbedDialogKeys, TabAndShiftTabWalkThePageInOrderAndWrapInsideIt) {
    SetFocus(GetDlgItem(page_, 450));
    std::vector<int> forward;
    // Four stops and five Tabs: the walk passes the end of the page and comes back to where it
    // began.
    for (int i = 0; i < 5; ++i) {
        key(VK_TAB);
        forward.push_back(focusedId());
    }
    // The radio group is one stop, the disabled edit and the hidden page are passed over.
    EXPECT_EQ(forward, (std::vector<int>{451, 10, 407, 450, 451}));
    std::vector<int> backward;
    win32::SetKeyDown(VK_SHIFT, true);
    for (int i = 0; i < 5; ++i) {
        key(VK_TAB);
        backward.push_back(focusedId());
    }
    win32::SetKeyDown(VK_SHIFT, false);
    // Starting from 451. Going back from 407 lands on 10 rather than on 11, the group member
    // nearest to it.
    EXPECT_EQ(backward, (std::vector<int>{450, 407, 10, 451, 450}));
    EXPECT_EQ(GetNextDlgTabItem(dialog_, 0, FALSE), GetDlgItem(page_, 450));
    EXPECT_EQ(GetNextDlgTabItem(dialog_, 0, TRUE), GetDlgItem(page_, 407));
}

TEST_F(TabbedDialogKeys, ArrowsMoveWithinARadioGroupOfThePage) {
    SetFocus(GetDlgItem(page_, 10));
    key(VK_DOWN);
    EXPECT_EQ(focusedId(), 11);
    EXPECT_EQ(IsDlgButtonChecked(page_, 11), BST_CHECKED);
    key(VK_DOWN);
    EXPECT_EQ(focusedId(), 10) << "wraps within the group";
}

TEST_F(TabbedDialogKeys, ShowingTheOtherPageMakesItsControlsTheTabOrder) {
    ShowWindow(page_, SW_HIDE);
    ShowWindow(hiddenPage_, SW_SHOW);
    SetFocus(GetDlgItem(hiddenPage_, 460));
    key(VK_TAB);
    // Compared by handle, which also proves that the control belongs to the second page.
    EXPECT_EQ(GetFocus(), GetDlgItem(hiddenPage_, 461));
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(hiddenPage_, 460));
}

// ---- Layout -----------------------------------------------------------------------------------------

class DialogLayouts : public DialogTest {
protected:
    // Entry 0 is the dialog and the controls follow from 1 in template order. The buffer has room
    // for every item; the final size is the count returned, which is smaller when the template
    // contains group ends.
    std::vector<RECT> layout(const DialogTemplate& t) {
        std::vector<RECT> r(t.count + 1);
        r.resize(LayoutDialogTemplate(t, r.data(), r.size()));
        return r;
    }
    static bool inside(const RECT& outer, const RECT& inner) {
        return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
               inner.bottom <= outer.bottom;
    }
};

TEST_F(DialogLayouts, LabelsSitLeftOfTheirFieldsInOneColumn) {
    const DialogItem items[] = {{IDC_STATIC, "Static", "X="}, {1001, "Edit", ""},
                                {IDC_STATIC, "Static", "Longer label:"}, {1002, "ComboBox", "", CBS_DROPDOWNLIST}};
    auto r = layout(dialogOf("Go To Cell Number", items));
    ASSERT_EQ(r.size(), 5u);
    // 1 and 3 are the labels' indexes; each label's field is the next entry.
    for (int row : {1, 3}) {
        EXPECT_LE(r[row].right, r[row + 1].left) << "label before its field";
        EXPECT_GE(r[row].top, r[row + 1].top);
        EXPECT_LE(r[row].bottom, r[row + 1].bottom) << "label within the field's height";
    }
    EXPECT_EQ(r[2].left, r[4].left) << "fields start in one column";
    EXPECT_GT(r[3].top, r[1].bottom) << "rows go down";
    EXPECT_EQ(r[2].right, r[0].right - 7) << "the field fills the row up to the margin";
}

TEST_F(DialogLayouts, ButtonsFormARowAtTheBottomRight) {
    const DialogItem items[] = {{1, "Button", "&OK", BS_DEFPUSHBUTTON}, {IDC_STATIC, "Static", "Press a button"},
                                {2, "Button", "&Cancel"}};
    DialogTemplate t = dialogOf("Buttons", items);
    // A fixed size makes the expected corner exact: with a margin of 7 units the last button ends
    // at 204 and 67. The text listed between the buttons must not split their row.
    t.cx = 211;
    t.cy = 74;
    auto r = layout(t);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].right, 211);
    EXPECT_EQ(r[0].bottom, 74);
    EXPECT_EQ(r[3].right, 211 - 7) << "the last button ends at the right margin";
    EXPECT_EQ(r[3].bottom, 74 - 7) << "the row sits at the bottom";
    EXPECT_EQ(r[1].top, r[3].top);
    EXPECT_LT(r[1].right, r[3].left) << "in the order listed";
    EXPECT_LT(r[2].bottom, r[1].top) << "the text stays above the buttons";
}

TEST_F(DialogLayouts, GroupBoxEnclosesWhatFollowsUntilItsEnd) {
    const DialogItem items[] = {
        {100, "Button", "Kind", BS_GROUPBOX},
        {1038, "Button", "Process (P)", BS_AUTORADIOBUTTON},
        {1037, "Button", "Generated Case (GC)", BS_AUTORADIOBUTTON},
        {0, nullptr},  // end of the group
        {4001, "ListBox", ""},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    };
    auto r = layout(dialogOf("Open Process", items));
    ASSERT_EQ(r.size(), 6u);  // the group end makes no control
    EXPECT_TRUE(inside(r[1], r[2]));
    EXPECT_TRUE(inside(r[1], r[3]));
    EXPECT_GT(r[2].left, r[1].left) << "contents are indented";
    EXPECT_GT(r[2].top, r[1].top + 8) << "below the group's title";
    // The end marker takes no index, so entry 4 is the list box that follows it.
    EXPECT_FALSE(inside(r[1], r[4]));
    EXPECT_GT(r[4].top, r[1].bottom);
}

TEST_F(DialogLayouts, BoxesWithoutCaption_TakeTheRowForTheTextSetLater) {
    const DialogItem items[] = {{1038, "Button", "Process (P)", BS_AUTORADIOBUTTON},
                                {1037, "Button", nullptr, BS_AUTORADIOBUTTON},
                                {1040, "Button", "", BS_AUTOCHECKBOX}};
    auto r = layout(dialogOf("Kinds", items));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_LT(r[1].right, r[0].right - 7) << "a captioned box is as wide as its caption";
    EXPECT_EQ(r[2].right, r[0].right - 7);
    EXPECT_EQ(r[3].right, r[0].right - 7);
}

TEST_F(DialogLayouts, ExplicitPositionsHoldAndTheDialogGrowsToShowThem) {
    const DialogItem items[] = {{1, "Edit", "", 0, 10, 200, 50, 12}, {2, "Edit", ""}};
    // The first item gives x, y, width and height, so it spans 10 to 60 and 200 to 212, and the
    // dialog must reach at least 219. The second is placed automatically at the top margin, as if
    // the first took no row.
    auto r = layout(dialogOf("Mixed", items));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].left, 10);
    EXPECT_EQ(r[1].top, 200);
    EXPECT_EQ(r[1].right, 60);
    EXPECT_EQ(r[1].bottom, 212);
    EXPECT_GE(r[0].bottom, 212 + 7);
    EXPECT_EQ(r[2].top, 7);
}

TEST_F(DialogLayouts, CreatedControlsTakeTheLayoutInPixels) {
    const DialogItem items[] = {{IDC_STATIC, "Static", "X="}, {1001, "Edit", ""}};
    DialogTemplate t = dialogOf("Cell", items);
    auto r = layout(t);
    HWND d = CreateDialogIndirectParamA(0, &t, 0, DialogProbe::proc, 0);
    RECT client, field;
    GetClientRect(d, &client);
    // The layout is in dialog units and the windows are in pixels. MapDialogRect converts with
    // this dialog's own units, so the test does not depend on a particular font size.
    RECT want = r[0];
    MapDialogRect(d, &want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    GetWindowRect(GetDlgItem(d, 1001), &field);
    // GetWindowRect answers in screen coordinates, so the client area's origin is subtracted
    // before comparing.
    POINT origin{0, 0};
    ClientToScreen(d, &origin);
    RECT wantField = r[2];
    MapDialogRect(d, &wantField);
    EXPECT_EQ(field.left - origin.x, wantField.left);
    EXPECT_EQ(field.top - origin.y, wantField.top);
}

}  // namespace
