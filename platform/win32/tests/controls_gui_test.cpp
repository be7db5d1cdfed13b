// Standard controls and dialogs with the GUI started (offscreen): the native widgets show the
// controls' state, and what the user does in them comes back as the controls' notifications; a modal
// dialog driven through its widgets; owner drawing and WM_CTLCOLOR colours reach the screen.
#include "dialog_test_support.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_render.h"
#include "present_fixture.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFont>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QToolTip>

#include <cstring>

namespace {

class NativeControls : public PresentTest {
protected:
    HWND top_ = 0;
    void SetUp() override {
        PresentTest::SetUp();
        top_ = Shown("Host");
    }
    HWND make(const char* cls, const char* text, DWORD style, int id, int w = 150, int h = 24) {
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, top_,
                                 static_cast<HMENU>(id), 0, nullptr);
        Pump();
        rec().clear();
        return c;
    }
    template <class W>
    W* widget(HWND control) {
        return dynamic_cast<W*>(win32::NativeControlWidget(control));
    }
    std::vector<std::pair<int, int>> notes() {
        std::vector<std::pair<int, int>> out;
        for (const RecordedMessage& m : rec().seen({WM_COMMAND}))
            if (m.hwnd == top_) out.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
        return out;
    }
    void type(QWidget* w, const QString& text) {
        for (QChar c : text) {
            Key(w, QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            Key(w, QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        }
    }
};

TEST_F(NativeControls, EditShowsItsTextAndTypingNotifies) {
    HWND e = make("Edit", "", ES_UPPERCASE, 101);
    auto* line = widget<QLineEdit>(e);
    ASSERT_NE(line, nullptr) << "the presentation made the control's native widget";
    EXPECT_EQ(win32::WidgetOf(e), line);
    SetWindowTextA(e, "caf\xe9");  // code page 1252
    EXPECT_EQ(line->text(), QString::fromUtf8("CAF\xc3\x89"));
    SendMessageA(e, EM_SETSEL, 1, 3);
    EXPECT_EQ(line->selectionStart(), 1);
    EXPECT_EQ(line->selectedText().size(), 2);
    rec().clear();
    line->setCursorPosition(4);
    type(line, "xy");
    char text[16];
    GetWindowTextA(e, text, sizeof text);
    EXPECT_STREQ(text, "CAF\xc9XY") << "the control's case style applies to typing";
    EXPECT_EQ(line->text(), QString::fromUtf8("CAF\xc3\x89XY"));
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{101, EN_UPDATE}, {101, EN_CHANGE}, {101, EN_UPDATE},
                                                         {101, EN_CHANGE}}));
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    DWORD start = 0, end = 0;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 6u) << "the widget's caret reaches the control";
    SendMessageA(e, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(line->isReadOnly());
    SendMessageA(e, EM_SETPASSWORDCHAR, '*', 0);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    HFONT font = CreateFontA(-20, 0, 0, 0, 700, TRUE, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SendMessageA(e, WM_SETFONT, font, TRUE);
    EXPECT_EQ(SendMessageA(e, WM_GETFONT, 0, 0), static_cast<LRESULT>(font));
    EXPECT_EQ(line->font().pixelSize(), 20);
    EXPECT_TRUE(line->font().italic());
    EXPECT_EQ(line->font().weight(), QFont::Bold);
    SendMessageA(e, WM_SETFONT, 0, TRUE);
    EXPECT_FALSE(line->font().italic());
    DeleteObject(font);
}

// A letter the code page (1252 here) cannot hold is refused where it is given, with a notice at the
// field that names the code page and the letter, instead of reaching the control as "?". Typed key
// by key, the letters before it stay; pasted, the whole paste is refused.
TEST_F(NativeControls, LettersOutsideTheCodePageAreRefusedWithANotice) {
    const QString given = QString::fromUtf8("Caf\xc3\xa9 \xd0\x91\xd1\x83");  // "Café Бу"
    struct Case {
        const char* cls;
        DWORD style;
        const char* kept;
        const char* named;
    };
    const Case cases[] = {
        {"Edit", 0, "Caf\xe9 ", "\xd1\x83"},
        {"ComboBox", CBS_DROPDOWN, "Caf\xe9 ", "\xd1\x83"},
        {"Edit", ES_MULTILINE, "", "\xd0\x91"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.style));
        HWND control = make(c.cls, "", c.style, 102, 150, c.style == CBS_DROPDOWN ? 120 : 24);
        QWidget* shown = widget<QWidget>(control);
        ASSERT_NE(shown, nullptr);
        if (auto* combo = dynamic_cast<QComboBox*>(shown))
            type(combo->lineEdit(), given);
        else if (auto* lines = dynamic_cast<QPlainTextEdit*>(shown))
            lines->insertPlainText(given);
        else
            type(shown, given);
        Pump();
        char text[32] = {};
        GetWindowTextA(control, text, sizeof text);
        EXPECT_STREQ(text, c.kept);
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Code page 1252 has no \"%1\": it is not taken.").arg(QString::fromUtf8(c.named)));
        QToolTip::hideText();
        DestroyWindow(control);
    }
}

TEST_F(NativeControls, MultiLineEditConvertsLineBreaks) {
    HWND e = make("Edit", "", ES_MULTILINE | ES_WANTRETURN, 102, 150, 80);
    auto* text = widget<QPlainTextEdit>(e);
    ASSERT_NE(text, nullptr);
    SetWindowTextA(e, "one\r\ntwo");
    EXPECT_EQ(text->toPlainText(), "one\ntwo");
    text->moveCursor(QTextCursor::End);
    Key(text, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    type(text, "3");
    char buffer[32];
    GetWindowTextA(e, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "one\r\ntwo\r\n3");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
}

TEST_F(NativeControls, ABorderlessMultiLineEdit_ShowsNoFrameOrScrollBars_AndASuperclassShowsAsAnEdit) {
    WNDCLASSA edit;
    ASSERT_TRUE(GetClassInfoA(0, "Edit", &edit));
    edit.lpszClassName = "RenamedEdit";
    ASSERT_NE(RegisterClassA(&edit), 0);
    HWND e = make("RenamedEdit", "one", ES_MULTILINE, 103, 150, 40);
    auto* text = widget<QPlainTextEdit>(e);
    ASSERT_NE(text, nullptr) << "the edit's own widget";
    EXPECT_EQ(text->toPlainText(), "one");
    EXPECT_EQ(text->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    HWND framed = make("Edit", "", ES_MULTILINE | WS_BORDER | WS_VSCROLL, 104, 150, 40);
    auto* other = widget<QPlainTextEdit>(framed);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(other->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(NativeControls, CheckBoxFollowsTheControlAndClicksGoThroughIt) {
    HWND b = make("Button", "&Urgent", BS_AUTOCHECKBOX, 102);
    auto* box = widget<QCheckBox>(b);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "&Urgent");
    SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(box->isChecked());
    HWND manual = make("Button", "Manual", BS_CHECKBOX, 103);
    auto* manualBox = widget<QCheckBox>(manual);
    manualBox->click();
    EXPECT_FALSE(manualBox->isChecked()) << "a plain check box waits for its owner";
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{103, BN_CLICKED}}));
    EnableWindow(b, FALSE);
    EXPECT_FALSE(box->isEnabled());
}

// On the button face of a dialog a disabled caption or label is drawn in the system's grey text
// (128, 128, 128), not in the style's near-face grey that made it disappear, whether the parent
// answers the colour messages with its colours or, as the pages do, with 0.
TEST_F(NativeControls, DisabledCaptionsAndLabelsUseTheGreyTextColour) {
    const struct {
        const char* cls;
        DWORD style;
        int id;
    } cases[] = {
        {"Button", BS_AUTOCHECKBOX, 120},
        {"Button", BS_AUTORADIOBUTTON, 121},
        {"Static", SS_LEFT, 122},
        {"Button", BS_PUSHBUTTON, 123},
    };
    for (const bool parentColours : {true, false}) {
        rec().handler = [parentColours](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
            const bool colour = message == WM_CTLCOLORBTN || message == WM_CTLCOLORSTATIC;
            return colour && !parentColours ? 0 : -2;
        };
        for (const auto& c : cases) {
            HWND control = make(c.cls, "Staff", c.style, c.id);
            EnableWindow(control, FALSE);
            Pump();
            QWidget* w = win32::NativeControlWidget(control);
            ASSERT_NE(w, nullptr) << c.id;
            ASSERT_FALSE(w->isEnabled()) << c.id;
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
                EXPECT_EQ(w->palette().color(QPalette::Disabled, role), QColor(128, 128, 128))
                    << c.id << " role " << role << (parentColours ? " with" : " without") << " parent colours";
            DestroyWindow(control);
        }
    }
    rec().handler = nullptr;
}

TEST_F(NativeControls, PushButtonsAndGroupBoxes) {
    HWND ok = make("Button", "OK", BS_DEFPUSHBUTTON, IDOK);
    auto* push = widget<QPushButton>(ok);
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->isDefault());
    rec().clear();
    Mouse(push, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(push, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}}));
    HWND group = make("Button", "Kind", BS_GROUPBOX, 100, 150, 60);
    auto* box = widget<QGroupBox>(group);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "Kind");
    SetWindowTextA(group, "Type");
    EXPECT_EQ(box->title(), "Type");
}

// The mouse entering a button asks for the cursor as over any window: the parent hears the button
// under the mouse (the frame's hover tips look the button up this way).
TEST_F(NativeControls, MouseEnteringAButton_AsksTheParentForTheCursorNamingTheButton) {
    for (DWORD style : {DWORD{BS_PUSHBUTTON}, DWORD{BS_OWNERDRAW}}) {
        SCOPED_TRACE(style);
        HWND button = make("Button", "Tool", style, 300);
        QWidget* w = win32::NativeControlWidget(button);
        ASSERT_NE(w, nullptr);
        rec().clear();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
        QCoreApplication::sendEvent(w, &enter);
        const auto asked = rec().seen({WM_SETCURSOR});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].hwnd, top_);
        EXPECT_EQ(asked[0].wParam, static_cast<WPARAM>(button));
        EXPECT_EQ(LOWORD(asked[0].lParam), HTCLIENT);
        EXPECT_EQ(HIWORD(asked[0].lParam), WM_MOUSEMOVE);
        DestroyWindow(button);
    }
}

TEST_F(NativeControls, ListBoxShowsItemsAndUserSelectionNotifies) {
    HWND lb = make("ListBox", "", LBS_SORT | LBS_NOTIFY, 401, 150, 100);
    for (const char* t : {"gamma", "alpha", "beta"}) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    auto* list = widget<QListWidget>(lb);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "alpha");
    SendMessageA(lb, LB_SETCURSEL, 2, 0);
    EXPECT_TRUE(list->item(2)->isSelected());
    rec().clear();
    list->setCurrentRow(1);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{401, LBN_SELCHANGE}, {401, LBN_DBLCLK}}));
    SendMessageA(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(list->count(), 2);
}

// Each change of a list's or a combo box's items reaches its widget as that change alone: the rows
// the widget inserts and removes are those the message added or deleted, the rows around them stay,
// and the widget shows the control's items in order (filling a long list no longer rebuilds it on
// every item).
TEST_F(NativeControls, ItemChangesReachTheWidgetRowByRow) {
    enum Kind { Add, Insert, Delete, Reset };
    struct Step {
        Kind kind;
        int index;
        const char* text;
        std::vector<QString> items;
        int inserted;
        int removed;
    };
    const Step steps[] = {
        {Add, 0, "b", {"b"}, 1, 0},
        {Add, 0, "c", {"b", "c"}, 1, 0},
        {Insert, 0, "a", {"a", "b", "c"}, 1, 0},
        {Insert, 2, "b", {"a", "b", "b", "c"}, 1, 0},
        {Insert, -1, "d", {"a", "b", "b", "c", "d"}, 1, 0},
        {Delete, 1, nullptr, {"a", "b", "c", "d"}, 0, 1},
        {Delete, 3, nullptr, {"a", "b", "c"}, 0, 1},
        {Delete, 0, nullptr, {"b", "c"}, 0, 1},
        {Reset, 0, nullptr, {}, 0, 2},
        {Add, 0, "e", {"e"}, 1, 0},
    };
    struct Control {
        const char* cls;
        DWORD style;
        UINT add, insert, remove, reset;
    };
    for (const Control& c : {Control{"ComboBox", CBS_DROPDOWNLIST, CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT},
                             Control{"ListBox", 0, LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT}}) {
        SCOPED_TRACE(c.cls);
        HWND control = make(c.cls, "", c.style, 230, 150, 100);
        QWidget* shown = win32::NativeControlWidget(control);
        QAbstractItemModel* model = nullptr;
        if (auto* combo = dynamic_cast<QComboBox*>(shown)) model = combo->model();
        if (auto* list = dynamic_cast<QListWidget*>(shown)) model = list->model();
        ASSERT_NE(model, nullptr);
        int inserted = 0, removed = 0;
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
        for (const Step& step : steps) {
            inserted = removed = 0;
            const UINT message = step.kind == Add ? c.add : step.kind == Insert ? c.insert : step.kind == Delete ? c.remove : c.reset;
            SendMessageA(control, message, static_cast<WPARAM>(step.index), reinterpret_cast<LPARAM>(step.text));
            std::vector<QString> items;
            for (int row = 0; row < model->rowCount(); ++row) items.push_back(model->index(row, 0).data().toString());
            EXPECT_EQ(items, step.items) << step.kind << " " << step.index;
            EXPECT_EQ(inserted, step.inserted) << step.kind << " " << step.index;
            EXPECT_EQ(removed, step.removed) << step.kind << " " << step.index;
        }
        DestroyWindow(control);
    }
}

// Keys the toolkit still delivers to a control of a window that was just hidden, as a dialog ended
// by a double click is while the keys typed right after it are still coming in, are type-ahead: they
// reach the window that has the focus when they are taken, not the hidden control.
TEST_F(NativeControls, KeysTypedAtAWindowJustHidden_ReachTheNextFocusWindow) {
    HWND lb = make("ListBox", "", LBS_NOTIFY, 402, 150, 100);
    for (const char* t : {"Create New Class", "Commande", "Client"}) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessageA(lb, LB_SETCURSEL, 0, 0);
    SetFocus(lb);
    Pump();
    HWND next = Shown("Next");
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, next, static_cast<HMENU>(403), 0, nullptr);
    Pump();
    ShowWindow(top_, SW_HIDE);
    type(widget<QListWidget>(lb), "Cli");
    SetFocus(edit);
    Pump();
    char text[32] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "Cli");
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
    DestroyWindow(next);
}

// Keys typed ahead whose focus window, when they are taken, lies in a window that is disabled (as
// an owner is while its modal box is up) are dropped: they reach neither that window nor another.
TEST_F(NativeControls, KeysTypedAheadIntoADisabledWindow_AreDropped) {
    HWND lb = make("ListBox", "", LBS_NOTIFY, 402, 150, 100);
    SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Create New Class"));
    SetFocus(lb);
    Pump();
    HWND next = Shown("Next");
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, next, static_cast<HMENU>(403), 0, nullptr);
    Pump();
    ShowWindow(top_, SW_HIDE);
    type(widget<QListWidget>(lb), "Cli");
    EnableWindow(next, FALSE);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    Pump();
    EnableWindow(next, TRUE);
    Pump();
    char text[32] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    DestroyWindow(next);
}

// The toolkit hands the later keys straight to the control that has the keyboard now while the
// earlier ones still wait in the queue: the control takes them after the earlier ones, in the order
// they were typed.
TEST_F(NativeControls, KeysHandedToAControlWhileEarlierKeysWait_FollowThem) {
    HWND lb = make("ListBox", "", LBS_NOTIFY, 402, 150, 100);
    SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Create New Class"));
    SetFocus(lb);
    Pump();
    HWND next = Shown("Next");
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, next, static_cast<HMENU>(403), 0, nullptr);
    Pump();
    ShowWindow(top_, SW_HIDE);
    type(widget<QListWidget>(lb), "Cli");
    SetFocus(edit);
    type(widget<QLineEdit>(edit), "ent");
    Pump();
    char text[32] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "Client");
    type(widget<QLineEdit>(edit), "s");
    Pump();
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "Clients") << "with nothing waiting, the control takes its keys itself";
    DestroyWindow(next);
}

// A control shows its text in the font a device context draws the control's font with, so that
// what a window measures on its DC (an in-place editor that sizes itself to its text) is what the
// control shows, whatever face the font names or leaves to its pitch and family.
TEST_F(NativeControls, ControlsShowTheirTextInTheFontADcDrawsItWith) {
    struct Case {
        const char* name;
        const char* face;
        BYTE pitchAndFamily;
    } cases[] = {
        {"no face, fixed pitch", "", FIXED_PITCH | FF_MODERN},
        {"no face, roman", "", VARIABLE_PITCH | FF_ROMAN},
        {"no face, swiss", "", VARIABLE_PITCH | FF_SWISS},
        {"Arial", "Arial", VARIABLE_PITCH | FF_SWISS},
        {"Courier New", "Courier New", FIXED_PITCH | FF_MODERN},
        {"Times New Roman", "Times New Roman", VARIABLE_PITCH | FF_ROMAN},
        {"MS Sans Serif", "MS Sans Serif", VARIABLE_PITCH | FF_SWISS},
    };
    HWND edit = make("Edit", "", ES_MULTILINE, 404, 400, 24);
    for (const Case& c : cases) {
        HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, c.pitchAndFamily, c.face);
        SendMessageA(edit, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        for (const char* text : {"Gestion des commandes du magasin", "Liste illimitee des lignes de commande"}) {
            SetWindowTextA(edit, text);
            HDC dc = GetDC(edit);
            HGDIOBJ old = SelectObject(dc, font);
            RECT drawn{0, 0, 0, 0};
            DrawTextA(dc, text, -1, &drawn, DT_CALCRECT | DT_SINGLELINE);
            SelectObject(dc, old);
            ReleaseDC(edit, dc);
            SIZE shown{0, 0};
            ASSERT_TRUE(MeasureControlTextForTests(edit, 0, &shown)) << c.name;
            // The DC takes each character's advance to whole pixels.
            EXPECT_NEAR(shown.cx, drawn.right, 2 + std::strlen(text) / 2) << c.name << ": " << text;
        }
        SendMessageA(edit, WM_SETFONT, 0, FALSE);
        DeleteObject(font);
    }
}

TEST_F(NativeControls, ListViewShowsItsDropTargetInTheSelectionsColours) {
    HWND lv = make("SysListView32", "", LVS_REPORT, 402, 200, 100);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 120;
    column.pszText = const_cast<LPSTR>("Name");
    SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 2; ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPSTR>(i == 0 ? "Sales" : "Support");
        SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    auto setDropTarget = [&](int index, bool on) {
        LVITEMA state{};
        state.stateMask = LVIS_DROPHILITED;
        state.state = on ? LVIS_DROPHILITED : 0;
        SendMessageA(lv, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
        Pump();
    };
    auto* tree = widget<QTreeWidget>(lv);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    setDropTarget(1, true);
    EXPECT_EQ(tree->topLevelItem(1)->background(0).color(), tree->palette().color(QPalette::Highlight));
    EXPECT_EQ(tree->topLevelItem(0)->background(0).style(), Qt::NoBrush);
    setDropTarget(1, false);
    EXPECT_EQ(tree->topLevelItem(1)->background(0).style(), Qt::NoBrush);
}

TEST_F(NativeControls, ComboBoxShowsTheSelectionAndKeyboardChoicesNotify) {
    HWND cb = make("ComboBox", "", CBS_DROPDOWNLIST, 221);
    for (const char* t : {"Task ", "Decision", "Stop"}) SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    auto* combo = widget<QComboBox>(cb);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), -1);
    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(combo->currentIndex(), 1);
    rec().clear();
    Key(combo, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString());
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{221, CBN_SELCHANGE}}));
    HWND editable = make("ComboBox", "", CBS_DROPDOWN, 222);
    auto* field = widget<QComboBox>(editable);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->lineEdit(), nullptr);
    type(field->lineEdit(), "ab");
    char text[8];
    GetWindowTextA(editable, text, sizeof text);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(notes().back(), std::make_pair(222, static_cast<int>(CBN_EDITCHANGE)));
}

// Drop-down lists as narrow as the diagram bars' zoom (43) and size (37) lists show their whole
// choice in the bars' small font: the text leaves as many dark pixels as in a wide list. The list
// draws "Arial" in the family the window's own painting takes, whatever the machine's font
// configuration makes of the name (here: the fixed-pitch family, as another machine's may).
TEST_F(NativeControls, NarrowDropDownList_ShowsItsWholeChoice) {
    QFont::insertSubstitution("Arial", "DejaVu Sans Mono");
    HFONT font = CreateFontA(-11, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
    {
        HWND cb = make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 230, 43, 22);
        SendMessageA(cb, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        Pump();
        EXPECT_EQ(QFontInfo(widget<QComboBox>(cb)->font()).family().toStdString(), "DejaVu Sans");
        DestroyWindow(cb);
    }
    auto textPixels = [&](int width, const char* text) {
        HWND cb = make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 230, width, 22);
        SendMessageA(cb, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
        auto dark = [&](int choice) {
            SendMessageA(cb, CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
            Pump();
            const QImage image = widget<QComboBox>(cb)->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
            return count;
        };
        const int shown = dark(0) - dark(1);
        DestroyWindow(cb);
        return shown;
    };
    for (const auto& [width, text] : {std::pair{43, "100"}, std::pair{43, "450"}, std::pair{37, "10"}, std::pair{37, "72"}}) {
        const int whole = textPixels(200, text);
        EXPECT_GT(whole, 0) << text;
        EXPECT_EQ(textPixels(width, text), whole) << "\"" << text << "\" in a list " << width << " wide";
    }
    DeleteObject(font);
    QFont::removeSubstitutions("Arial");
}

TEST_F(NativeControls, ComboBoxPopupChoicesAndCancelsNotifyInOrder) {
    HWND cb = make("ComboBox", "", CBS_DROPDOWNLIST, 223);
    for (const char* t : {"a", "b", "c"}) SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    auto* combo = widget<QComboBox>(cb);
    ASSERT_NE(combo, nullptr);
    rec().clear();
    combo->showPopup();
    EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    // A click on an item: the toolkit hides the list, then reports the choice.
    combo->hidePopup();
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    Pump();
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{223, CBN_DROPDOWN}, {223, CBN_SELCHANGE},
                                                         {223, CBN_SELENDOK}, {223, CBN_CLOSEUP}}));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    rec().clear();
    combo->showPopup();
    combo->hidePopup();  // closed without a choice
    Pump();
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{223, CBN_DROPDOWN}, {223, CBN_SELENDCANCEL}, {223, CBN_CLOSEUP}}));
    EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    // The program opens and closes the list too.
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(combo->view()->isVisible());
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(combo->view()->isVisible());
}

// The list of a drop-down list opens below its field, leaving the field and its choice in sight, and
// at the same place whatever was chosen the time before (the roles' unit lists, opened again after
// a choice, stood over the field with their last item upon it).
TEST_F(NativeControls, DropDownListOpensBelowItsFieldEachTime) {
    HWND cb = make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 224, 120, 24);
    for (const char* t : {"Year", "Month", "Week", "Day", "Hour", "Minute"}) SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    auto* combo = widget<QComboBox>(cb);
    ASSERT_NE(combo, nullptr);
    const QRect field(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    auto opened = [&](const char* when) {
        SCOPED_TRACE(when);
        combo->showPopup();
        Pump();
        QWidget* list = combo->view()->window();
        EXPECT_TRUE(list->isVisible());
        const QRect at = list->geometry();
        EXPECT_GE(at.top(), field.bottom()) << "the list covers the field: list at " << at.top() << ", field "
                                            << field.top() << " to " << field.bottom();
        EXPECT_LE(at.top(), field.bottom() + 2);
        EXPECT_EQ(at.left(), field.left());
        combo->hidePopup();
        Pump();
        return at.topLeft();
    };
    const QPoint first = opened("nothing chosen");
    SendMessageA(cb, CB_SETCURSEL, 5, 0);  // the last item, as a user's choice leaves it
    Pump();
    const QPoint second = opened("the last item chosen");
    EXPECT_EQ(second, first);
    SendMessageA(cb, CB_SETCURSEL, 2, 0);
    Pump();
    EXPECT_EQ(opened("an item in the middle chosen"), first);
}

// The list of a drop-down list is as wide as its control, or as the width its owner set, whatever
// its items' lengths: a text padded with blanks to carry a number far to its right (the chart
// dialog's column lists) keeps that number out of sight, as the field does.
TEST_F(NativeControls, DropDownListIsAsWideAsItsControl) {
    HWND cb = make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 225, 120, 24);
    const std::string padded = "Standard Cost" + std::string(71, ' ') + "     3";
    SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(padded.c_str()));
    SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Unit Cost"));
    auto* combo = widget<QComboBox>(cb);
    ASSERT_NE(combo, nullptr);
    auto listWidth = [&] {
        combo->showPopup();
        Pump();
        const int width = combo->view()->window()->width();
        combo->hidePopup();
        Pump();
        return width;
    };
    EXPECT_EQ(listWidth(), 120);
    // The padded item is cut at the list's edge, not shortened in its middle to bring the number in.
    combo->showPopup();
    Pump();
    QAbstractItemView* view = combo->view();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    const QImage shown = view->viewport()->grab().toImage();
    const QColor background = QColor(shown.pixel(row.right() - 2, row.top() + 1));
    int inked = 0;
    for (int x = row.left() + row.width() / 2; x < row.right() - 2; ++x)
        for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
            if (QColor(shown.pixel(x, y)) != background) ++inked;
    EXPECT_EQ(inked, 0) << "text drawn in the right half of the padded item's row";
    combo->hidePopup();
    Pump();
    SendMessageA(cb, CB_SETDROPPEDWIDTH, 200, 0);
    Pump();
    EXPECT_EQ(listWidth(), 200);
}

TEST_F(NativeControls, ScrollBarActionsReachTheParentWhichPlacesTheThumb) {
    HWND sb = make("ScrollBar", "", SBS_HORZ, 301, 150, 16);
    SendMessageA(sb, SBM_SETRANGE, 0, 10);
    auto* bar = widget<QScrollBar>(sb);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 10);
    SendMessageA(sb, SBM_SETPOS, 4, TRUE);
    EXPECT_EQ(bar->value(), 4);
    bool answer = false;
    std::vector<int> codes;
    rec().handler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_HSCROLL && static_cast<HWND>(l) == sb) {
            codes.push_back(LOWORD(w));
            if (answer && LOWORD(w) == SB_LINERIGHT) SetScrollPos(sb, SB_CTL, GetScrollPos(sb, SB_CTL) + 1, TRUE);
        }
        return -2;
    };
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 4) << "nobody moved the position";
    answer = true;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 5);
    rec().handler = nullptr;
    EXPECT_EQ(codes, (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL}));
}

// A modal dialog driven through its widgets while the GUI runs.
const DialogItem kNameItems[] = {
    {IDC_STATIC, "Static", "&Name:"},
    {450, "Edit", ""},
    {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "&Cancel"},
};

class NativeDialogs : public PresentTest {
protected:
    void SetUp() override {
        PresentTest::SetUp();
        probe_ = std::make_unique<DialogProbe>();
        DialogTemplate t;
        t.caption = "Process Name";
        t.items = kNameItems;
        t.count = std::size(kNameItems);
        RegisterDialogTemplate(0, "PATDESC", t);
    }
    void TearDown() override {
        probe_.reset();
        PresentTest::TearDown();
    }
    std::unique_ptr<DialogProbe> probe_;
};

TEST_F(NativeDialogs, ModalDialogTypedIntoAndConfirmedThroughItsWidgets) {
    probe_->handler = [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) return TRUE;
        if (m == WM_COMMAND && LOWORD(w) == IDOK) {
            EndDialog(d, static_cast<INT_PTR>(GetWindowTextLengthA(GetDlgItem(d, 450))));
            return TRUE;
        }
        return -2;
    };
    bool sawWidgets = false;
    presenter_->onDialog("PATDESC", [&](HWND d) {
        QWidget* frame = win32::WidgetOf(d);
        auto* edit = dynamic_cast<QLineEdit*>(win32::NativeControlWidget(GetDlgItem(d, 450)));
        auto* ok = dynamic_cast<QPushButton*>(win32::NativeControlWidget(GetDlgItem(d, IDOK)));
        auto* label = dynamic_cast<QLabel*>(win32::NativeControlWidget(GetDlgItem(d, IDC_STATIC)));
        sawWidgets = frame && frame->isVisible() && edit && ok && label;
        if (!sawWidgets) {
            EndDialog(d, -5);
            return;
        }
        EXPECT_EQ(label->text(), "Name:");
        EXPECT_TRUE(edit->isVisible());
        for (QChar c : QString("Sales")) Key(edit, QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        ok->click();
    });
    EXPECT_EQ(DialogBoxParamA(0, "PATDESC", 0, DialogProbe::proc, 0), 5);
    EXPECT_TRUE(sawWidgets);
}

TEST_F(NativeDialogs, ModalDialogOfAShownOwnerKeepsItsWidgetsEnabled) {
    HWND owner = Shown("Owner");
    probe_->handler = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG ? TRUE : -2; };
    bool ownerDisabled = false, editEnabled = false;
    presenter_->onDialog("PATDESC", [&](HWND d) {
        ownerDisabled = !IsWindowEnabled(owner);
        QWidget* edit = win32::NativeControlWidget(GetDlgItem(d, 450));
        editEnabled = edit && edit->isEnabled();
        EndDialog(d, 7);
    });
    EXPECT_EQ(DialogBoxParamA(0, "PATDESC", owner, DialogProbe::proc, 0), 7);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(editEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(NativeDialogs, TabInAWidgetMovesTheFocusThroughTheDialogManager) {
    probe_->handler = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG ? TRUE : -2; };
    DialogTemplate t;
    t.caption = "Name";
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.items = kNameItems;
    t.count = std::size(kNameItems);
    HWND d = CreateDialogIndirectParamA(0, &t, 0, DialogProbe::proc, 0);
    Pump();
    ASSERT_EQ(GetFocus(), GetDlgItem(d, 450));
    QWidget* edit = win32::NativeControlWidget(GetDlgItem(d, 450));
    ASSERT_NE(edit, nullptr);
    Key(edit, QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(d, &msg)) DispatchMessageA(&msg);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
}

// Alt and a button's underlined letter, typed in a field, press that button: the letter is not typed
// into the field. Single-line and multi-line fields alike.
TEST_F(NativeDialogs, AltAndAnUnderlinedLetterInAField_PressesItsButtonAndTypesNothing) {
    static const DialogItem kMultiLineItems[] = {
        {IDC_STATIC, "Static", "&Name:"},
        {450, "Edit", "", ES_MULTILINE | ES_WANTRETURN | WS_BORDER},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel"},
    };
    struct Case {
        const char* name;
        const DialogItem* items;
        size_t count;
        int key;
        const char* text;
        int pressed;
    } cases[] = {
        {"field, Alt+O", kNameItems, std::size(kNameItems), Qt::Key_O, "o", IDOK},
        {"field, Alt+C", kNameItems, std::size(kNameItems), Qt::Key_C, "c", IDCANCEL},
        {"multi-line field, Alt+C", kMultiLineItems, std::size(kMultiLineItems), Qt::Key_C, "c", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static int pressed;
        pressed = 0;
        probe_->handler = [](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) pressed = LOWORD(w);
            return m == WM_INITDIALOG ? TRUE : -2;
        };
        DialogTemplate t;
        t.caption = "Name";
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.items = c.items;
        t.count = c.count;
        HWND d = CreateDialogIndirectParamA(0, &t, 0, DialogProbe::proc, 0);
        Pump();
        ASSERT_EQ(GetFocus(), GetDlgItem(d, 450));
        QWidget* edit = win32::NativeControlWidget(GetDlgItem(d, 450));
        ASSERT_NE(edit, nullptr);
        SetWindowTextA(GetDlgItem(d, 450), "800");
        Key(edit, QEvent::KeyPress, c.key, Qt::AltModifier, c.text);
        Key(edit, QEvent::KeyRelease, c.key, Qt::AltModifier, c.text);
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(d, &msg)) DispatchMessageA(&msg);
        EXPECT_EQ(pressed, c.pressed);
        char text[16] = {};
        GetWindowTextA(GetDlgItem(d, 450), text, sizeof text);
        EXPECT_STREQ(text, "800");
        DestroyWindow(d);
        Pump();
    }
}

// The owner's static background brush, made by the test that uses it: every test starts on a reset
// platform, where a brush of an earlier test is no longer an object.
HBRUSH g_ownerStaticBrush = 0;

LRESULT CALLBACK paintingOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dis->hDC, &dis->rcItem, red);
        DeleteObject(red);
        return TRUE;
    }
    if (message == WM_CTLCOLORSTATIC) {
        SetTextColor(static_cast<HDC>(wParam), RGB(255, 255, 0));
        return static_cast<LRESULT>(g_ownerStaticBrush);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(NativeControls, OwnerDrawingAndParentColoursReachTheWidgets) {
    g_ownerStaticBrush = CreateSolidBrush(RGB(0, 0, 255));
    WNDCLASSA wc;
    wc.lpfnWndProc = paintingOwner;
    wc.lpszClassName = "PaintingOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowA("PaintingOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    HWND button = CreateWindowA("Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 5, 5, 40, 20, owner,
                                static_cast<HMENU>(7), 0, nullptr);
    HWND label = CreateWindowA("Static", "Text", WS_CHILD | WS_VISIBLE, 5, 40, 60, 20, owner, static_cast<HMENU>(8), 0,
                               nullptr);
    Pump();
    QWidget* b = win32::NativeControlWidget(button);
    ASSERT_NE(b, nullptr);
    QImage drawn = b->grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(20, 10)), QColor(255, 0, 0)) << "painted by the owner's WM_DRAWITEM";
    HWND list = CreateWindowA("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 80, 5, 60, 60, owner,
                              static_cast<HMENU>(9), 0, nullptr);
    SendMessageA(list, LB_ADDSTRING, 0, 77);
    Pump();
    auto* items = dynamic_cast<QListWidget*>(win32::NativeControlWidget(list));
    ASSERT_NE(items, nullptr);
    QRect first = items->visualItemRect(items->item(0));
    QImage listImage = items->viewport()->grab().toImage();
    EXPECT_EQ(QColor(listImage.pixel(first.center())), QColor(255, 0, 0)) << "items painted by WM_DRAWITEM";
    QWidget* l = win32::NativeControlWidget(label);
    ASSERT_NE(l, nullptr);
    (void)l->grab();
    EXPECT_EQ(l->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    DestroyWindow(owner);
    DeleteObject(g_ownerStaticBrush);
    g_ownerStaticBrush = 0;
}

}  // namespace
