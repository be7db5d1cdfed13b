// Dialogs without a display: modal dialogs driven through the presenter's hook, failures that leave
// nothing behind, EndDialog's refusals, WM_INITDIALOG and focus, message results, default buttons,
// the loop that runs posted messages, modeless dialogs and the dialog item helpers.
#include "dialog_test_support.h"

#include "user/dialog_internal.h"
#include "user/window_internal.h"

#include <cstring>

namespace {

// Edit 101 is the first control that takes Tab, which the focus and WM_INITDIALOG tests depend on.
// The two labels share IDC_STATIC because no test looks them up.
const DialogItem kOrderItems[] = {
    {IDC_STATIC, "Static", "&Name:"},
    {101, "Edit", ""},
    {102, "Button", "&Urgent", BS_AUTOCHECKBOX},
    {IDC_STATIC, "Static", "Items:"},
    {103, "ListBox", ""},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel"},
};

class Dialogs : public DialogTest {
protected:
    // The template is registered under a name so that tests can open it by "ORDER". The owner is a
    // real visible window, which lets them observe it being disabled, enabled and active.
    void SetUp() override {
        DialogTest::SetUp();
        RegisterDialogTemplate(0, "ORDER", dialogOf("Order", kOrderItems));
        WNDCLASSA wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Owner";
        RegisterClassA(&wc);
        owner_ = CreateWindowA("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
    }

    size_t topLevelWindows() {
        size_t n = 0;
        // EnumWindows takes a plain function pointer, so the lambda cannot capture and the counter
        // travels through the LPARAM. Returning TRUE continues the enumeration; FALSE would stop
        // it at the first window.
        EnumWindows([](HWND, LPARAM l) -> BOOL { ++*reinterpret_cast<size_t*>(l); return TRUE; },
                    reinterpret_cast<LPARAM>(&n));
        return n;
    }

    // The order dialog's procedure: fills the list, and OK ends with a code made of what was entered.
    void answerOrders() {
        probe().handler = [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) {
                for (const char* t : {"alpha", "beta", "gamma"}) SendDlgItemMessageA(d, 103, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
                return TRUE;
            }
            if (m == WM_COMMAND && LOWORD(w) == IDOK) {
                char name[32];
                GetDlgItemTextA(d, 101, name, sizeof name);
                // The three inputs occupy separate decimal places: a checked box adds 1000, the
                // list index adds hundreds and the name's length the rest. Checked, index 2 and
                // "abcd" give 1000 + 200 + 4 = 1204, so one number shows which input went wrong.
                INT_PTR code = 1000 * static_cast<INT_PTR>(IsDlgButtonChecked(d, 102)) +
                               100 * SendDlgItemMessageA(d, 103, LB_GETCURSEL, 0, 0) + static_cast<INT_PTR>(std::strlen(name));
                EndDialog(d, code);
                return TRUE;
            }
            if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
                EndDialog(d, IDCANCEL);
                return TRUE;
            }
            return -2;
        };
    }

    HWND owner_ = 0;
};

TEST_F(Dialogs, ModalDialogReturnsWhatEndDialogPassedAfterTheTestDrivesIt) {
    answerOrders();
    bool ownerEnabledMeanwhile = true;
    HWND seenDialog = 0, firstField = 0;
    // The hook runs inside DialogBoxParamA, once the dialog is visible, so capturing locals by
    // reference is sound. Clicking OK ends the dialog; its handle is kept to check afterwards that
    // the window is gone.
    presenter_->onDialog("ORDER", [&](HWND d) {
        seenDialog = d;
        firstField = GetDlgItem(d, 101);
        ownerEnabledMeanwhile = IsWindowEnabled(owner_);
        EXPECT_TRUE(IsWindowVisible(d));
        SetDlgItemTextA(d, 101, "abcd");
        SendDlgItemMessageA(d, 102, BM_CLICK, 0, 0);
        SendDlgItemMessageA(d, 103, LB_SETCURSEL, 2, 0);
        SendDlgItemMessageA(d, IDOK, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(DialogBoxParamA(0, "ORDER", owner_, DialogProbe::proc, 77), 1204);
    EXPECT_FALSE(ownerEnabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(seenDialog)) << "the dialog is gone when DialogBox returns";
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"ORDER"}));
    ASSERT_FALSE(probe().calls.empty());
    auto init = std::find_if(probe().calls.begin(), probe().calls.end(),
                             [](const DialogCall& c) { return c.message == WM_INITDIALOG; });
    ASSERT_NE(init, probe().calls.end());
    // The last argument of DialogBoxParamA reaches the procedure as the lParam of WM_INITDIALOG.
    EXPECT_EQ(init->lParam, 77);
    EXPECT_EQ(static_cast<HWND>(init->wParam), firstField) << "wParam: the first control that takes Tab";
    // Showing the dialog focuses the edit; setting its text sends EN_UPDATE and then EN_CHANGE;
    // clicking the check box takes the focus away before the click is reported. LB_SETCURSEL adds
    // no entry, since a selection made by the program sends no notification.
    std::vector<std::pair<int, int>> want = {{101, EN_SETFOCUS}, {101, EN_UPDATE},   {101, EN_CHANGE},
                                             {101, EN_KILLFOCUS}, {102, BN_CLICKED}, {IDOK, BN_CLICKED}};
    EXPECT_EQ(probe().commands(), want);
}

TEST_F(Dialogs, WithoutADriverTheScriptedPresenterCancels) {
    // Without this handler no IDCANCEL branch would be there to call EndDialog.
    answerOrders();
    EXPECT_EQ(DialogBoxParamA(0, "ORDER", owner_, DialogProbe::proc, 0), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(Dialogs, UnknownTemplatesAndKindsFailWithMinusOneLeavingNothing) {
    // Counted before the failures and including the owner, so that any dialog window left behind
    // shows up as a difference.
    size_t before = topLevelWindows();
    EXPECT_EQ(DialogBoxParamA(0, "NOSUCH", owner_, DialogProbe::proc, 0), -1);
    // The error is read right after the failing call, before another call can replace it.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The unknown class comes between two valid controls, so creation fails partway and has to
    // undo what it has already made. A modal call reports this as -1, a modeless one as 0.
    const DialogItem bad[] = {{1, "Edit", ""}, {2, "NoSuchControl", "x"}, {IDOK, "Button", "OK"}};
    RegisterDialogTemplate(0, "BROKEN", dialogOf("Broken", bad));
    EXPECT_EQ(DialogBoxParamA(0, "BROKEN", owner_, DialogProbe::proc, 0), -1);
    EXPECT_EQ(CreateDialogParamA(0, "BROKEN", owner_, DialogProbe::proc, 0), 0u);
    EXPECT_EQ(topLevelWindows(), before);
    EXPECT_TRUE(probe().calls.empty()) << "the procedure never runs";
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    EXPECT_EQ(DialogBoxIndirectParamA(0, nullptr, owner_, DialogProbe::proc, 0), -1);
}

TEST_F(Dialogs, EndDialogRefusesWhatIsNotARunningModalDialog) {
    // A modeless dialog is ended with DestroyWindow. EndDialog must refuse it and leave the window
    // alone, and must likewise refuse an ordinary window, a destroyed handle and 0.
    HWND modeless = CreateDialogParamA(0, "ORDER", owner_, DialogProbe::proc, 0);
    ASSERT_NE(modeless, 0u);
    EXPECT_FALSE(EndDialog(modeless, 5));
    EXPECT_TRUE(IsWindow(modeless));
    EXPECT_FALSE(EndDialog(owner_, 5));
    DestroyWindow(modeless);
    EXPECT_FALSE(EndDialog(modeless, 5));
    EXPECT_FALSE(EndDialog(0, 5));
}

TEST_F(Dialogs, EndDialogDuringInitDialogNeverShowsTheDialog) {
    probe().handler = [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
        // EndDialog returns to the procedure, which still finishes the message. The result is
        // kept, and DialogBoxParamA returns 42 without the presenter ever being given the dialog.
        if (m == WM_INITDIALOG) EndDialog(d, 42);
        return -2;
    };
    EXPECT_EQ(DialogBoxParamA(0, "ORDER", owner_, DialogProbe::proc, 0), 42);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(Dialogs, InitDialogTrueFocusesTheFirstTabStopAndFalseKeepsTheProceduresChoice) {
    probe().handler = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG ? TRUE : -2; };
    HWND d = CreateDialogParamA(0, "ORDER", owner_, DialogProbe::proc, 0);
    // TRUE from WM_INITDIALOG asks for the default focus, but the dialog is still hidden. The
    // request has to be remembered until ShowWindow, and until then the owner stays active.
    EXPECT_FALSE(IsChild(d, GetFocus())) << "a hidden modeless dialog does not take the focus yet";
    EXPECT_EQ(GetActiveWindow(), owner_);
    ShowWindow(d, SW_SHOW);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 101)) << "it does when shown";
    DestroyWindow(d);
    probe().handler = [](HWND dlg, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            // wParam names the control that would get the focus by default. The procedure picks
            // the list instead and returns FALSE; returning TRUE would let the dialog manager move
            // the focus to the edit.
            EXPECT_EQ(static_cast<HWND>(w), GetDlgItem(dlg, 101));
            SetFocus(GetDlgItem(dlg, 103));
            return FALSE;
        }
        return -2;
    };
    d = CreateDialogParamA(0, "ORDER", owner_, DialogProbe::proc, 0);
    // An explicit SetFocus takes effect at once, even though this dialog has not been shown.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 103));
}

TEST_F(Dialogs, MessageResultsComeFromDwlpMsgResultExceptDirectAnswers) {
    // For most messages the return value just says whether the message was handled, and the result
    // is read from DWLP_MSGRESULT. Colour messages and WM_COMPAREITEM are exceptions: their return
    // value is the result.
    probe().handler = [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
        switch (m) {
        case WM_USER + 5: SetWindowLongPtrA(d, DWLP_MSGRESULT, 1234); return TRUE;
        case WM_USER + 6: SetWindowLongA(d, DWL_MSGRESULT, -1); return TRUE;
        case WM_USER + 7: return TRUE;  // handled without a result
        case WM_CTLCOLOREDIT: return 0x5123;
        case WM_COMPAREITEM: return -1;
        default: return -2;
        }
    };
    HWND d = CreateDialogParamA(0, "ORDER", owner_, DialogProbe::proc, 0);
    EXPECT_EQ(SendMessageA(d, WM_USER + 5, 0, 0), 1234);
    // The value written through the 32-bit call has to come back as a full -1, sign included.
    EXPECT_EQ(SendMessageA(d, WM_USER + 6, 0, 0), -1);
    // Sent after two messages that stored results, so a leftover 1234 or -1 would be seen here.
    EXPECT_EQ(SendMessageA(d, WM_USER + 7, 0, 0), 0) << "the result is cleared before each call";
    EXPECT_EQ(SendMessageA(d, WM_CTLCOLOREDIT, 0, 0), 0x5123) << "a brush is the answer itself";
    // The handler gives -2 for this message. It must not come out as a brush, which shows that the
    // probe does not pass -2 on as an answer.
    EXPECT_EQ(SendMessageA(d, WM_CTLCOLORSTATIC, 0, 0), 0);
    EXPECT_EQ(SendMessageA(d, WM_COMPAREITEM, 0, 0), -1);
}

TEST_F(Dialogs, DefaultButtonIdFollowsTheTemplateAndDmSetDefId) {
    HWND d = CreateDialogParamA(0, "ORDER", owner_, DialogProbe::proc, 0);
    // The low word is the id and the high word the DC_HASDEFID flag. A dialog without a default
    // button answers plain 0, as the last check shows.
    EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_TRUE(SendMessageA(d, DM_SETDEFID, IDCANCEL, 0));
    EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
    // Changing the default has to swap the styles of both buttons, or two of them would be drawn
    // as default. The mask isolates the button type from the other style bits.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
    EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_DEFPUSHBUTTON));
    const DialogItem plain[] = {{1, "Edit", ""}};
    DialogTemplate t = dialogOf("Plain", plain);
    HWND p = CreateDialogIndirectParamA(0, &t, owner_, DialogProbe::proc, 0);
    EXPECT_EQ(SendMessageA(p, DM_GETDEFID, 0, 0), 0);
}

TEST_F(Dialogs, TheModalLoopRunsPostedMessagesUntilTheDialogEnds) {
    answerOrders();
    presenter_->onDialog("ORDER", [](HWND d) {
        // Close acts as Cancel, through the queue.
        PostMessageA(d, WM_CLOSE, 0, 0);
    });
    // The hook returns with the dialog still open, so the posted WM_CLOSE is handled by the modal
    // loop. It becomes an IDCANCEL command, and the handler's branch for that ends the dialog.
    EXPECT_EQ(DialogBoxParamA(0, "ORDER", owner_, DialogProbe::proc, 0), IDCANCEL);
    auto commands = probe().commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), std::make_pair(IDCANCEL, static_cast<int>(BN_CLICKED))),
              commands.end());
}

TEST_F(Dialogs, NestedModalDialogsReturnInTurn) {
    const DialogItem inner[] = {{IDOK, "Button", "OK", BS_DEFPUSHBUTTON}};
    RegisterDialogTemplate(0, "INNER", dialogOf("Inner", inner));
    // Both dialogs share this handler. For INNER, which has no control 103, the list messages find
    // no target and answer 0.
    answerOrders();
    INT_PTR innerResult = 0;
    presenter_->onDialog("INNER", [](HWND d) { EndDialog(d, 9); });
    presenter_->onDialog("ORDER", [&](HWND d) {
        // Runs a second modal loop inside the hook of the first, with the outer dialog as its
        // owner. The results 9 and 3 differ so that a mix-up between the two dialogs would show.
        innerResult = DialogBoxParamA(0, "INNER", d, DialogProbe::proc, 0);
        EXPECT_TRUE(IsWindowEnabled(d)) << "the inner dialog gives its owner back";
        EndDialog(d, 3);
    });
    EXPECT_EQ(DialogBoxParamA(0, "ORDER", owner_, DialogProbe::proc, 0), 3);
    EXPECT_EQ(innerResult, 9);
}

TEST_F(Dialogs, ModelessDialogIsShownWhenItsTemplateSaysVisible) {
    const DialogItem items[] = {{221, "ComboBox", "", CBS_DROPDOWNLIST}, {401, "ListBox", "", LBS_SORT}};
    DialogTemplate t = dialogOf("Find", items, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    RegisterDialogTemplate(0, "FIND", t);
    HWND d = CreateDialogParamA(0, "FIND", owner_, DialogProbe::proc, 0);
    ASSERT_NE(d, 0u);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_TRUE(IsWindowEnabled(owner_));
    char cls[16];
    GetClassNameA(d, cls, sizeof cls);
    // "#32770" is the class name Windows gives to standard dialogs, used here because the template
    // names no class.
    EXPECT_STREQ(cls, "#32770");
    GetClassNameA(GetDlgItem(d, 401), cls, sizeof cls);
    EXPECT_STREQ(cls, "ListBox");
    // For a popup window GetParent returns the owner.
    EXPECT_EQ(GetParent(d), owner_);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(d, 401), GWL_STYLE) & LBS_NOTIFY) << "list boxes notify by default";
}

TEST_F(Dialogs, DialogOfItsOwnClassUsesTheClassProcedure) {
    static int s_created = 0;
    // The initialiser of a static runs once per process, so the counter is reset in case the test
    // is repeated. It is static because a window procedure cannot capture locals.
    s_created = 0;
    WNDCLASSA wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) ++s_created;
        return DefDlgProcA(h, m, w, l);
    };
    // DefDlgProcA keeps its dialog state in the window's extra bytes, so a class of its own must
    // reserve at least DLGWINDOWEXTRA.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "FindClass";
    RegisterClassA(&wc);
    const DialogItem items[] = {{1, "Button", "Find &Next", BS_DEFPUSHBUTTON}};
    DialogTemplate t = dialogOf("Find", items);
    t.className = "FindClass";
    HWND d = CreateDialogIndirectParamA(0, &t, owner_, DialogProbe::proc, 0);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(s_created, 1);
    EXPECT_NE(GetDlgItem(d, 1), 0u);
    EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELRESULT(1, DC_HASDEFID));
}

TEST_F(Dialogs, GetDlgItemIntReadsBlanksSignsAndRefusesTheRest) {
    const DialogItem items[] = {{1, "Edit", ""}};
    DialogTemplate t = dialogOf("Numbers", items);
    HWND d = CreateDialogIndirectParamA(0, &t, owner_, DialogProbe::proc, 0);
    // Failures return 0 with the flag FALSE, so only the flag tells them from a real zero. Signed
    // values run from -2147483648 to 2147483647 and unsigned ones up to 4294967295; one step
    // beyond either upper end is refused instead of wrapping.
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    } cases[] = {
        {"12", TRUE, 12, TRUE},
        {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"-5", FALSE, 0, FALSE},
        {"abc", TRUE, 0, FALSE},
        {" 7", FALSE, 7, TRUE},
        {"7x", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"-", TRUE, 0, FALSE},
        {"2147483647", TRUE, 2147483647u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"99999999999999999999", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemTextA(d, 1, c.text);
        // 99 is neither TRUE nor FALSE, so the check fails if the call leaves the flag unwritten.
        BOOL ok = 99;
        EXPECT_EQ(GetDlgItemInt(d, 1, &ok, c.isSigned), c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
    BOOL ok = TRUE;
    EXPECT_EQ(GetDlgItemInt(d, 99, &ok, TRUE), 0u);
    EXPECT_FALSE(ok);
    SetDlgItemInt(d, 1, static_cast<UINT>(-42), TRUE);
    char text[16];
    GetDlgItemTextA(d, 1, text, sizeof text);
    EXPECT_STREQ(text, "-42");
    // The same bits read as unsigned: 4294967296 - 42 = 4294967254.
    SetDlgItemInt(d, 1, static_cast<UINT>(-42), FALSE);
    GetDlgItemTextA(d, 1, text, sizeof text);
    EXPECT_STREQ(text, "4294967254");
}

TEST_F(Dialogs, CheckRadioButtonAndItemHelpers) {
    const DialogItem items[] = {{10, "Button", "A", BS_RADIOBUTTON}, {11, "Button", "B", BS_RADIOBUTTON},
                                {12, "Button", "C", BS_RADIOBUTTON}, {20, "Button", "D", BS_AUTOCHECKBOX}};
    DialogTemplate t = dialogOf("Radios", items);
    HWND d = CreateDialogIndirectParamA(0, &t, owner_, DialogProbe::proc, 0);
    // These are plain radio buttons, which do not check themselves. The call checks 11 and clears
    // the others whose ids lie from 10 to 12.
    EXPECT_TRUE(CheckRadioButton(d, 10, 12, 11));
    EXPECT_EQ(IsDlgButtonChecked(d, 10), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 11), BST_CHECKED);
    CheckRadioButton(d, 10, 12, 12);
    EXPECT_EQ(IsDlgButtonChecked(d, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 20), BST_UNCHECKED) << "outside the id range";
    EXPECT_TRUE(CheckDlgButton(d, 20, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(d, 20), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageA(d, 77, BM_GETCHECK, 0, 0), 0) << "no such control";
    RECT r;
    // Four horizontal and eight vertical dialog units make one base unit each, so the result reads
    // off this dialog's own units, 7 by 15 pixels. GetDialogBaseUnits reports the system's 8 by 16
    // instead, and the two must not be mixed.
    SetRect(&r, 0, 0, 4, 8);
    EXPECT_TRUE(MapDialogRect(d, &r));
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.bottom, 15);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
}

TEST_F(Dialogs, MessagesToDestroyedControlsAndDialogsAnswerZero) {
    HWND d = CreateDialogParamA(0, "ORDER", owner_, DialogProbe::proc, 0);
    // The handle is kept so that messages can be sent to it after the window is destroyed.
    HWND list = GetDlgItem(d, 103);
    DestroyWindow(list);
    EXPECT_EQ(SendDlgItemMessageA(d, 103, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    DestroyWindow(d);
    EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), 0);
    EXPECT_FALSE(SetDlgItemTextA(d, 101, "x"));
}

// A dialog that registers its template on every opening keeps the copy it has while the template
// says the same (texts compared, not their addresses); a changed template replaces it.
TEST_F(Dialogs, RegisteringTheSameTemplateAgainKeepsTheStoredCopy) {
    const DialogItem items[] = {{IDC_STATIC, "Static", "Working"}, {IDCANCEL, "Button", "Cancel"}};
    RegisterDialogTemplate(0, MAKEINTRESOURCE(7101), dialogOf("Progress", items));
    // The address of the stored template is the evidence: the same pointer after registering again
    // means that the copy was kept.
    const DialogTemplate* first = win32::FindDialogTemplate(0, MAKEINTRESOURCE(7101), nullptr);
    ASSERT_NE(first, nullptr);

    // Local arrays hold the same texts at other addresses than the literals, so a comparison by
    // pointer would take this template for a changed one.
    char caption[] = "Progress";
    char cancel[] = "Cancel";
    const DialogItem sameItems[] = {{IDC_STATIC, "Static", "Working"}, {IDCANCEL, "Button", cancel}};
    EXPECT_TRUE(RegisterDialogTemplate(0, MAKEINTRESOURCE(7101), dialogOf(caption, sameItems)));
    EXPECT_EQ(win32::FindDialogTemplate(0, MAKEINTRESOURCE(7101), nullptr), first);

    // Each entry differs from the original in one respect: the dialog's caption, an item's text,
    // an item's id, or a null text in place of a string.
    const struct {
        const char* caption;
        DialogItem second;
    } changes[] = {
        {"Progress!", {IDCANCEL, "Button", "Cancel"}},
        {"Progress", {IDCANCEL, "Button", "Stop"}},
        {"Progress", {IDOK, "Button", "Cancel"}},
        {"Progress", {IDCANCEL, "Button", nullptr}},
    };
    for (const auto& change : changes) {
        // Looked up anew in each round, because restoring the original at the end of the last one
        // may have stored another copy.
        const DialogTemplate* before = win32::FindDialogTemplate(0, MAKEINTRESOURCE(7101), nullptr);
        const DialogItem changed[] = {{IDC_STATIC, "Static", "Working"}, change.second};
        EXPECT_TRUE(RegisterDialogTemplate(0, MAKEINTRESOURCE(7101), dialogOf(change.caption, changed)));
        const DialogTemplate* now = win32::FindDialogTemplate(0, MAKEINTRESOURCE(7101), nullptr);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, before) << change.caption;
        EXPECT_STREQ(now->caption, change.caption);
        EXPECT_EQ(now->items[1].id, change.second.id);
        EXPECT_STREQ(before->caption, "Progress") << "a replaced copy stays readable";
        // Puts the original back so that the next change is measured against it alone. The check
        // that the replaced caption reads "Progress" depends on this too, since the first change
        // alters the caption.
        RegisterDialogTemplate(0, MAKEINTRESOURCE(7101), dialogOf("Progress", items));
    }
}

}  // namespace
