// Mouse and keyboard events reaching shown windows as messages: order, wParam and lParam encodings,
// double clicks by class style, capture, the wheel, activation of MDI children by a click, and keys
// with their characters (an accented letter through code page 1252 included), and drags dropped on a
// window's drop target.
#include "platform/win32/caret.h"
#include "platform/win32/cursor.h"
#include "platform/win32/mdi.h"
#include "platform/win32/strings.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "present_fixture.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstring>

namespace {

class MouseInput : public PresentTest {};
class KeyInput : public PresentTest {};

std::vector<UINT> Numbers(const std::vector<RecordedMessage>& list) {
    std::vector<UINT> out;
    for (const auto& m : list) out.push_back(m.message);
    return out;
}

TEST_F(MouseInput, Press_HitTestAndCursorFirst_ThenPostedButtonDownWithFlagsAndClientPoint) {
    HWND h = Shown("m");
    QWidget* client = win32::ClientWidgetOf(h);
    ASSERT_NE(client, nullptr);
    rec().clear();
    Mouse(client, QEvent::MouseButtonPress, QPoint(15, 25), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Numbers(rec().seen({WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN})),
              (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR})) << "the button message is posted, not sent";
    auto cursor = rec().seen({WM_SETCURSOR})[0];
    EXPECT_EQ(cursor.wParam, h);
    EXPECT_EQ(cursor.lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    Pump();
    auto down = rec().seen({WM_LBUTTONDOWN});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 15);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 25);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0) << "the button is down once its message was taken";
}

// A window that comes up under a resting mouse (a dialog opened while the busy pointer shows) asks
// for its cursor as a move over it would: the pointer becomes its class cursor at once. It took the
// busy pointer over until the mouse moved.
TEST_F(MouseInput, WindowComingUnderTheMouse_AsksForItsCursor_TheBusyPointerGoes) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hCursor = LoadCursorA(0, IDC_ARROW);
    cls.lpszClassName = "ArrowUnderMouse";
    ASSERT_NE(RegisterClassA(&cls), 0);
    HWND h = CreateWindowA("ArrowUnderMouse", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 150, 0, 0, 0, nullptr);
    Pump();
    QWidget* client = win32::ClientWidgetOf(h);
    ASSERT_NE(client, nullptr);
    SetCursor(LoadCursorA(0, IDC_WAIT));
    QEnterEvent enter(QPointF(30, 30), QPointF(30, 30), QPointF(client->mapToGlobal(QPoint(30, 30))));
    QCoreApplication::sendEvent(client, &enter);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
    EXPECT_EQ(client->cursor().shape(), Qt::ArrowCursor);
    DestroyWindow(h);
    UnregisterClassA("ArrowUnderMouse", 0);
}

// Entered together with a child under the mouse, a window leaves the asking to the child: asking
// after it would name the wrong window to the frame, which then drops the child's hover tip.
TEST_F(MouseInput, AncestorEnteredWithAChild_LeavesTheCursorQuestionToTheChild) {
    static std::vector<WPARAM> asked;
    asked.clear();
    WNDCLASSA cls{};
    cls.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_SETCURSOR && GetParent(w) == 0) asked.push_back(wp);
        return DefWindowProcA(w, m, wp, lp);
    };
    cls.hCursor = LoadCursorA(0, IDC_ARROW);
    cls.lpszClassName = "AskingParent";
    ASSERT_NE(RegisterClassA(&cls), 0);
    HWND top = CreateWindowA("AskingParent", "p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 150, 0, 0, 0, nullptr);
    HWND child = CreateWindowA("AskingParent", "c", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, top, 0, 0, nullptr);
    Pump();
    QWidget* client = win32::ClientWidgetOf(top);
    QWidget* inner = win32::ClientWidgetOf(child);
    ASSERT_NE(client, nullptr);
    ASSERT_NE(inner, nullptr);
    asked.clear();
    const QPoint overChild = client->mapToGlobal(QPoint(30, 30));
    QEnterEvent intoChild(QPointF(10, 10), QPointF(10, 10), QPointF(overChild));
    QCoreApplication::sendEvent(inner, &intoChild);
    QEnterEvent intoTop(QPointF(30, 30), QPointF(30, 30), QPointF(overChild));
    QCoreApplication::sendEvent(client, &intoTop);
    EXPECT_EQ(asked, (std::vector<WPARAM>{static_cast<WPARAM>(child)}));
    DestroyWindow(top);
    UnregisterClassA("AskingParent", 0);
}

TEST_F(MouseInput, DoubleClick_OrderDependsOnTheClassDoubleClickStyle) {
    struct Case {
        bool doubleClicks;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {false, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        HWND h = Shown("d");
        SetClassLongA(h, GCL_STYLE, c.doubleClicks ? CS_DBLCLKS : 0);
        QWidget* client = win32::ClientWidgetOf(h);
        rec().clear();
        QPoint at(30, 30);
        Mouse(client, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(client, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        Mouse(client, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(client, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        Pump();
        EXPECT_EQ(Numbers(rec().seen({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK})), c.expected)
            << "CS_DBLCLKS " << c.doubleClicks;
        auto ups = rec().seen({WM_LBUTTONUP});
        ASSERT_FALSE(ups.empty());
        EXPECT_EQ(ups[0].wParam, 0u) << "released: no button flag";
        DestroyWindow(h);
    }
}

TEST_F(MouseInput, RightAndMiddleButtonsAndMoves_CarryEveryHeldButton) {
    HWND h = Shown("b");
    QWidget* client = win32::ClientWidgetOf(h);
    rec().clear();
    Mouse(client, QEvent::MouseButtonPress, QPoint(5, 6), Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
    Mouse(client, QEvent::MouseMove, QPoint(7, 8), Qt::NoButton, Qt::RightButton | Qt::MiddleButton);
    Mouse(client, QEvent::MouseButtonRelease, QPoint(7, 8), Qt::RightButton, Qt::NoButton);
    Mouse(client, QEvent::MouseButtonPress, QPoint(9, 9), Qt::MiddleButton, Qt::MiddleButton);
    Pump();
    auto got = rec().seen({WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONUP, WM_MBUTTONDOWN});
    ASSERT_EQ(Numbers(got), (std::vector<UINT>{WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONUP, WM_MBUTTONDOWN}));
    EXPECT_EQ(got[0].wParam, MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(got[1].wParam, MK_RBUTTON | MK_MBUTTON);
    EXPECT_EQ(got[3].wParam, MK_MBUTTON);
    auto menus = rec().seen({WM_CONTEXTMENU});
    ASSERT_EQ(menus.size(), 1u) << "the default procedure turns the right button's release into WM_CONTEXTMENU";
    POINT screen{7, 8};
    ClientToScreen(h, &screen);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), screen.x);
}

TEST_F(MouseInput, Capture_SendsEveryMouseMessageToTheCaptureWindowRelativeToIt) {
    HWND a = Shown("a");
    HWND b = rec().create("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MoveWindow(b, 400, 20, 200, 200, TRUE);
    Pump();
    SetCapture(b);
    rec().clear();
    QWidget* clientA = win32::ClientWidgetOf(a);
    Mouse(clientA, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    Mouse(clientA, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
    Pump();
    auto got = rec().seen({WM_MOUSEMOVE, WM_LBUTTONUP, WM_SETCURSOR});
    ASSERT_EQ(Numbers(got), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP})) << "no WM_SETCURSOR under capture";
    POINT expected{20, 20};
    MapWindowPoints(a, b, &expected, 1);
    for (const auto& m : got) {
        EXPECT_EQ(m.hwnd, b);
        EXPECT_EQ(GET_X_LPARAM(m.lParam), expected.x);
        EXPECT_LT(GET_X_LPARAM(m.lParam), 0) << "left of the capture window: negative";
        EXPECT_EQ(GET_Y_LPARAM(m.lParam), expected.y);
    }
    ReleaseCapture();
    rec().clear();
    Mouse(clientA, QEvent::MouseMove, QPoint(21, 21), Qt::NoButton, Qt::NoButton);
    Pump();
    ASSERT_EQ(rec().seen({WM_MOUSEMOVE}).size(), 1u);
    EXPECT_EQ(rec().seen({WM_MOUSEMOVE})[0].hwnd, a);
}

TEST_F(MouseInput, Wheel_GoesToTheFocusWindowWithDeltaAndScreenPoint) {
    HWND h = Shown("w");
    HWND child = rec().create("c", WS_CHILD | WS_VISIBLE, h, 4);
    Pump();
    SetFocus(child);
    rec().clear();
    QWidget* client = win32::ClientWidgetOf(h);
    QPoint at(50, 60);
    QWheelEvent e(QPointF(at), QPointF(client->mapToGlobal(at)), QPoint(), QPoint(0, -240), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &e);
    Pump();
    auto wheel = rec().seen({WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 2u) << "the child leaves it to its parent";
    EXPECT_EQ(wheel[0].hwnd, child);
    EXPECT_EQ(wheel[1].hwnd, h);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel[0].wParam), MK_CONTROL);
    POINT screen{50, 60};
    ClientToScreen(h, &screen);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), screen.y);
}

TEST_F(MouseInput, ClickInAnInactiveMdiChild_ActivatesIt_AndParentsHearOfThePress) {
    HWND frame = Shown("frame");
    CLIENTCREATESTRUCT ccs{0, 50};
    HWND client = CreateWindowA("MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 280, 160, frame, 0, 0, &ccs);
    MDICREATESTRUCTA m;
    m.szClass = "Recorder";
    m.szTitle = "one";
    m.x = m.y = m.cx = m.cy = CW_USEDEFAULT;
    HWND one = static_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&m)));
    m.szTitle = "two";
    HWND two = static_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&m)));
    HWND inner = rec().create("inner", WS_CHILD | WS_VISIBLE, one, 9);
    MoveWindow(inner, 0, 0, 30, 30, TRUE);
    Pump();
    ASSERT_EQ(static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), two);
    QWidget* innerWidget = win32::ClientWidgetOf(inner);
    ASSERT_NE(innerWidget, nullptr);
    rec().clear();
    Mouse(innerWidget, QEvent::MouseButtonPress, QPoint(3, 4), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), one);
    auto notes = rec().seen({WM_PARENTNOTIFY});
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].hwnd, one);
    EXPECT_EQ(LOWORD(notes[0].wParam), WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(notes[0].lParam), 3) << "in the parent's client coordinates";
}

TEST_F(MouseInput, EventsForADestroyedWindowsWidget_AreDropped) {
    HWND h = Shown("gone");
    QPointer<QWidget> client = win32::ClientWidgetOf(h);
    ASSERT_TRUE(client);
    DestroyWindow(h);
    rec().clear();
    if (client) {  // deleted later by the toolkit; until then its events go nowhere
        Mouse(client, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        Key(client, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    }
    Pump();
    EXPECT_TRUE(rec().seen().empty());
    EXPECT_FALSE(client) << "the widget goes with its window";
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
}

// The program's own posts come before the input and paint the toolkit has waiting, by either way of
// taking messages; WM_PAINT comes when nothing else is left.
TEST_F(MouseInput, PostedMessagesComeBeforeWaitingToolkitInput_AndPaintLast) {
    const UINT kPosted = WM_USER + 7;
    for (bool peek : {true, false}) {
        HWND h = Shown(peek ? "peek" : "get");
        QWidget* client = win32::ClientWidgetOf(h);
        ASSERT_NE(client, nullptr);
        rec().clear();
        PostMessageA(h, kPosted, 0, 0);
        QCoreApplication::postEvent(client, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                            QPointF(client->mapToGlobal(QPoint(5, 5))),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        InvalidateRect(h, nullptr, FALSE);
        MSG msg;
        for (int taken = 0; taken < 20; ++taken) {
            if (peek ? !PeekMessageA(&msg, 0, 0, 0, PM_REMOVE) : GetMessageA(&msg, 0, 0, 0) <= 0) break;
            DispatchMessageA(&msg);
            if (msg.message == WM_PAINT) break;  // the last there is
        }
        EXPECT_EQ(Numbers(rec().seen({kPosted, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_PAINT})),
                  (std::vector<UINT>{kPosted, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_PAINT}))
            << (peek ? "PeekMessage" : "GetMessage");
        DestroyWindow(h);
    }
}

struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    const char* text;  // UTF-8
    UINT down;         // WM_KEYDOWN or WM_SYSKEYDOWN
    WPARAM vk;
    int scan;
    int character;     // -1: no character message
};

TEST_F(KeyInput, KeysBecomeKeyMessagesWithTheirCharacters) {
    SetActiveCodePage(1252);
    const KeyCase cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", WM_KEYDOWN, 'A', 0x1E, 'a'},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", WM_KEYDOWN, 'A', 0x1E, 'A'},
        {"accented letter (1252)", Qt::Key_Eacute, Qt::NoModifier, "\xC3\xA9", WM_KEYDOWN, 0xE7, 0, 0xE9},
        {"euro sign (1252)", Qt::Key_unknown, Qt::NoModifier, "\xE2\x82\xAC", WM_KEYDOWN, 0xE7, 0, 0x80},
        {"shifted digit", Qt::Key_Exclam, Qt::ShiftModifier, "!", WM_KEYDOWN, '1', 0x02, '!'},
        {"ctrl letter", Qt::Key_A, Qt::ControlModifier, "\x01", WM_KEYDOWN, 'A', 0x1E, 0x01},
        {"ctrl digit", Qt::Key_1, Qt::ControlModifier, "1", WM_KEYDOWN, '1', 0x02, -1},
        {"alt letter", Qt::Key_F, Qt::AltModifier, "f", WM_SYSKEYDOWN, 'F', 0x21, 'f'},
        {"return", Qt::Key_Return, Qt::NoModifier, "\r", WM_KEYDOWN, VK_RETURN, 0x1C, '\r'},
        {"delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", WM_KEYDOWN, VK_DELETE, 0x53, -1},
        {"arrow", Qt::Key_Left, Qt::NoModifier, "", WM_KEYDOWN, VK_LEFT, 0x4B, -1},
        {"keypad digit", Qt::Key_7, Qt::KeypadModifier, "7", WM_KEYDOWN, VK_NUMPAD0 + 7, 0x47, '7'},
        {"f10", Qt::Key_F10, Qt::NoModifier, "", WM_SYSKEYDOWN, VK_F10, 0x44, -1},
    };
    HWND h = Shown("k");
    SetFocus(h);
    QWidget* client = win32::ClientWidgetOf(h);
    for (const KeyCase& c : cases) {
        rec().clear();
        QString text = QString::fromUtf8(c.text);
        Key(client, QEvent::KeyPress, c.qtKey, c.mods, text);
        Key(client, QEvent::KeyRelease, c.qtKey, c.mods, text);
        Pump();
        auto down = rec().seen({c.down});
        ASSERT_EQ(down.size(), 1u) << c.name;
        EXPECT_EQ(down[0].wParam, c.vk) << c.name;
        LPARAM lp = down[0].lParam;
        EXPECT_EQ(lp & 0xFFFF, 1) << c.name << ": repeat count";
        EXPECT_EQ((lp >> 16) & 0xFF, c.scan) << c.name;
        EXPECT_EQ((lp >> 29) & 1, (c.mods & Qt::AltModifier) ? 1 : 0) << c.name << ": Alt bit";
        EXPECT_EQ((lp >> 30) & 3, 0) << c.name;
        auto chars = rec().seen({WM_CHAR, WM_SYSCHAR});
        if (c.character < 0) {
            EXPECT_TRUE(chars.empty()) << c.name;
        } else {
            ASSERT_EQ(chars.size(), 1u) << c.name;
            EXPECT_EQ(chars[0].message, c.down == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR) << c.name;
            EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(c.character)) << c.name;
        }
        auto up = rec().seen({c.down + 1});
        ASSERT_EQ(up.size(), 1u) << c.name;
        EXPECT_EQ((up[0].lParam >> 30) & 3, 3) << c.name << ": previous state and transition";
        EXPECT_EQ(up[0].lParam & 0xFFFFFFFF, up[0].lParam) << c.name << ": 32 bits of data";
    }
}

TEST_F(KeyInput, AutoRepeat_SetsThePreviousStateBit_ArrowsAreExtended) {
    HWND h = Shown("r");
    SetFocus(h);
    rec().clear();
    Key(win32::ClientWidgetOf(h), QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, "", true);
    Pump();
    auto down = rec().seen({WM_KEYDOWN});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ((down[0].lParam >> 30) & 1, 1);
    EXPECT_EQ((down[0].lParam >> 24) & 1, 1);
}

TEST_F(KeyInput, KeysGoToTheFocusWindow_OrAsSystemKeysToTheActiveWindowWithoutFocus) {
    HWND h = Shown("f");
    HWND child = rec().create("child", WS_CHILD | WS_VISIBLE, h, 2);
    Pump();
    SetFocus(child);
    EXPECT_TRUE(win32::ClientWidgetOf(child)->hasFocus() || !QApplication::activeWindow())
        << "the toolkit focus follows SetFocus";
    rec().clear();
    Key(win32::ClientWidgetOf(h), QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    Pump();
    auto down = rec().seen({WM_KEYDOWN});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, child);

    SetFocus(0);
    rec().clear();
    Key(win32::ClientWidgetOf(h), QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    Pump();
    auto sys = rec().seen({WM_SYSKEYDOWN});
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].hwnd, h);
    EXPECT_EQ((sys[0].lParam >> 29) & 1, 0) << "no Alt: the window has no focus";
}

// The toolkit hands keys over when it reads them, which may be after the program has moved the
// keyboard (a dialog ended, an editor opened) or ended the window they reached: they go where the
// focus is when the program takes them, as typed keys wait in the system's queue.
TEST_F(KeyInput, KeysTakenLate_GoWhereTheFocusIsWhenTaken) {
    HWND h = Shown("late");
    HWND first = rec().create("first", WS_CHILD | WS_VISIBLE, h, 2);
    HWND second = rec().create("second", WS_CHILD | WS_VISIBLE, h, 3);
    Pump();
    struct Case {
        const char* name;
        HWND focusWhenTyped;
        bool reachedGone;  // the key reaches the widget of a window destroyed just before
        HWND focusWhenTaken;
        UINT down;
        HWND to;
        int character;  // -1: none
    } cases[] = {
        {"focus moved on", first, false, second, WM_KEYDOWN, second, 'b'},
        {"focus given", 0, false, second, WM_KEYDOWN, second, 'b'},
        {"focus taken away", first, false, 0, WM_SYSKEYDOWN, h, -1},
        {"the window reached is gone", first, true, second, WM_KEYDOWN, second, 'b'},
    };
    for (const Case& c : cases) {
        SetFocus(c.focusWhenTyped);
        QWidget* reached = win32::ClientWidgetOf(c.focusWhenTyped ? c.focusWhenTyped : h);
        if (c.reachedGone) {
            HWND gone = rec().create("gone", WS_CHILD | WS_VISIBLE, h, 4);
            Pump();
            reached = win32::ClientWidgetOf(gone);
            DestroyWindow(gone);
        }
        rec().clear();
        Key(reached, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
        Key(reached, QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b");
        SetFocus(c.focusWhenTaken);
        Pump();
        auto down = rec().seen({WM_KEYDOWN, WM_SYSKEYDOWN});
        ASSERT_EQ(down.size(), 1u) << c.name;
        EXPECT_EQ(down[0].message, c.down) << c.name;
        EXPECT_EQ(down[0].hwnd, c.to) << c.name;
        auto up = rec().seen({WM_KEYUP, WM_SYSKEYUP});
        ASSERT_EQ(up.size(), 1u) << c.name;
        EXPECT_EQ(up[0].hwnd, c.to) << c.name;
        auto chars = rec().seen({WM_CHAR});
        if (c.character < 0) {
            EXPECT_TRUE(chars.empty()) << c.name;
        } else {
            ASSERT_EQ(chars.size(), 1u) << c.name;
            EXPECT_EQ(chars[0].hwnd, c.to) << c.name;
        }
    }
}

// A modifier held with a key counts when the program takes that key, also when the toolkit handed
// the modifier's release (and the key's) over before: Ctrl+N typed while the program was busy
// reached the accelerators without Ctrl and did nothing.
TEST_F(KeyInput, ModifiersHeldWithAKey_CountWhenTheKeyIsTakenLate) {
    HWND h = Shown("held");
    Pump();
    SetFocus(h);
    const ACCEL entries[] = {{FCONTROL | FVIRTKEY, 'N', 100}, {FSHIFT | FVIRTKEY, VK_F4, 101}};
    HACCEL table = CreateAcceleratorTableA(entries, 2);
    QWidget* reached = win32::ClientWidgetOf(h);
    const struct {
        const char* name;
        int modifierKey;
        Qt::KeyboardModifier modifier;
        int key, vk;
        const char* text;
        WORD command;
    } cases[] = {{"Ctrl+N", Qt::Key_Control, Qt::ControlModifier, Qt::Key_N, 'N', "\x0e", 100},
                 {"Shift+F4", Qt::Key_Shift, Qt::ShiftModifier, Qt::Key_F4, VK_F4, "", 101}};
    for (const auto& c : cases) {
        rec().clear();
        Key(reached, QEvent::KeyPress, c.modifierKey, c.modifier, "");
        Pump();  // the program has taken the modifier's press; the rest comes while it is busy
        Key(reached, QEvent::KeyPress, c.key, c.modifier, c.text);
        Key(reached, QEvent::KeyRelease, c.modifierKey, Qt::NoModifier, "");
        Key(reached, QEvent::KeyRelease, c.key, Qt::NoModifier, c.text);
        std::vector<WORD> commands;
        bool heldWhenTaken = false;
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(c.vk)) {
                heldWhenTaken = (GetKeyState(c.modifierKey == Qt::Key_Control ? VK_CONTROL : VK_SHIFT) & 0x8000) != 0;
                if (TranslateAcceleratorA(h, table, &msg)) continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        for (const auto& m : rec().seen({WM_COMMAND})) commands.push_back(LOWORD(m.wParam));
        EXPECT_TRUE(heldWhenTaken) << c.name;
        EXPECT_EQ(commands, std::vector<WORD>{c.command}) << c.name;
        EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000) << c.name << ": released once the releases are taken";
        EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000) << c.name;
    }
    DestroyAcceleratorTable(table);
}

TEST_F(KeyInput, CharacterOutsideTheCodePage_ArrivesAsQuestionMark) {
    SetActiveCodePage(1252);
    HWND h = Shown("q");
    SetFocus(h);
    rec().clear();
    Key(win32::ClientWidgetOf(h), QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xD0\x96"));
    Pump();
    auto chars = rec().seen({WM_CHAR});
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('?'));
}

}  // namespace

// ---- Drag and drop -------------------------------------------------------------------------------

namespace {

class DragDrop : public PresentTest {};

// Answers every step with `effect` and keeps what it was told.
class RecordingTarget : public DropTarget {
public:
    DWORD OnDragEnter(HWND, DropData* data, DWORD, POINT client) override {
        steps.push_back("enter");
        seen(data, client);
        return effect;
    }
    DWORD OnDragOver(HWND, DropData* data, DWORD, POINT client) override {
        steps.push_back("over");
        seen(data, client);
        return effect;
    }
    void OnDragLeave(HWND) override { steps.push_back("leave"); }
    BOOL OnDrop(HWND, DropData* data, DWORD, POINT client) override {
        steps.push_back("drop");
        seen(data, client);
        return TRUE;
    }
    void seen(DropData* data, POINT client) {
        at = client;
        bytes = data->GetBytes(format);
        text = data->GetBytes(CF_TEXT);
    }
    DWORD effect = DROPEFFECT_COPY;
    UINT format = 0;
    std::vector<std::string> steps;
    POINT at{0, 0};
    std::string bytes;
    std::string text;
};

TEST_F(DragDrop, AToolkitDrag_ReachesTheTarget_WithItsFormatsByName_AndARefusalDropsNothing) {
    HWND h = Shown("Target");
    QWidget* client = win32::ClientWidgetOf(h);
    ASSERT_NE(client, nullptr);
    RecordingTarget target;
    target.format = RegisterClipboardFormatA("Class Object");
    ASSERT_TRUE(SetClipboardFormatMimeType(RegisterClipboardFormatA("Node Object"), "application/x-node-object"));
    EXPECT_FALSE(SetClipboardFormatMimeType(CF_TEXT, "text/x-other")) << "only registered formats";
    ASSERT_TRUE(RegisterDragDrop(h, &target));
    EXPECT_FALSE(RegisterDragDrop(h, &target)) << "one target a window";

    QMimeData mime;
    mime.setData("application/x-procyra-Class Object", QByteArray("\x2A\x00\x00\x00", 4));
    mime.setText("Order");
    QDragEnterEvent enter(QPoint(10, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(target.bytes, std::string("\x2A\x00\x00\x00", 4));
    EXPECT_EQ(target.text, std::string("Order\0", 6));
    EXPECT_EQ(target.at.x, 10);
    EXPECT_EQ(target.at.y, 20);
    QDropEvent drop(QPointF(30, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(target.steps, (std::vector<std::string>{"enter", "over", "drop"}));
    EXPECT_EQ(target.at.x, 30);

    // A target that answers no: the toolkit is refused and no drop arrives.
    target.steps.clear();
    target.effect = DROPEFFECT_NONE;
    QDragEnterEvent refused(QPoint(10, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &refused);
    EXPECT_FALSE(refused.isAccepted());
    DropData empty;
    EXPECT_EQ(DropOnWindow(h, &empty, 0, POINT{1, 1}), DROPEFFECT_NONE);
    EXPECT_EQ(target.steps, (std::vector<std::string>{"enter", "over", "leave"}));

    EXPECT_TRUE(RevokeDragDrop(h));
    EXPECT_FALSE(RevokeDragDrop(h));
    EXPECT_EQ(DropTargetOf(h), nullptr);
}

// Files dragged from a file manager: a window that accepts files, or whose parent does, takes them
// as a copy; the drop is posted as WM_DROPFILES to the window that accepts them, with the point in its
// client area, and the handle gives the paths. Addresses that are no local files, windows that take
// no files and windows with a drop target of their own are left to what they do otherwise.
TEST_F(DragDrop, LocalFilesOnAWindowThatAcceptsThem_ArePostedAsDroppedFiles_ToItOrItsParent) {
    HWND frame = Shown("Frame");
    HWND child = rec().create("Pane", WS_CHILD | WS_VISIBLE, frame, 7);
    SetWindowPos(child, 0, 5, 6, 100, 80, SWP_NOZORDER);
    Pump();
    QWidget* client = win32::ClientWidgetOf(child);
    ASSERT_NE(client, nullptr);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/Orders/a form.pnq"), QUrl("https://example.org/b.pnq"),
                   QUrl::fromLocalFile("/tmp/b.pnq")});
    QMimeData web;
    web.setUrls({QUrl("https://example.org/b.pnq")});
    auto enterAccepted = [&](QMimeData& mime) {
        QDragEnterEvent enter(QPoint(10, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &enter);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    };
    EXPECT_FALSE(enterAccepted(files)) << "no window takes files yet";

    DragAcceptFiles(frame, TRUE);
    EXPECT_TRUE(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_EQ(FileDropReceiver(child), frame);
    EXPECT_TRUE(enterAccepted(files));
    EXPECT_FALSE(enterAccepted(web)) << "no local file";
    rec().clear();
    QDropEvent drop(QPointF(10, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &drop);
    EXPECT_TRUE(drop.isAccepted());
    Pump();
    const auto dropped = rec().seen({WM_DROPFILES});
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].hwnd, frame);
    const HDROP handle = static_cast<HDROP>(dropped[0].wParam);
    ASSERT_EQ(DragQueryFileA(handle, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileA(handle, 0, nullptr, 0), 22u);
    char path[64] = {};
    EXPECT_EQ(DragQueryFileA(handle, 0, path, sizeof path), 22u);
    EXPECT_STREQ(path, "/tmp/Orders/a form.pnq");
    char cut[5] = {};
    EXPECT_EQ(DragQueryFileA(handle, 1, cut, sizeof cut), 4u);
    EXPECT_STREQ(cut, "/tmp");
    EXPECT_EQ(DragQueryFileA(handle, 2, path, sizeof path), 0u);
    POINT at{};
    EXPECT_TRUE(DragQueryPoint(handle, &at));
    EXPECT_EQ(at.x, 15);
    EXPECT_EQ(at.y, 26);
    DragFinish(handle);

    // A drop target of the window's own comes first.
    RecordingTarget target;
    ASSERT_TRUE(RegisterDragDrop(child, &target));
    EXPECT_EQ(FileDropReceiver(child), 0u);
    EXPECT_EQ(DropFilesOnWindow(child, {"/tmp/b.pnq"}, POINT{1, 1}), 0u);
    EXPECT_TRUE(RevokeDragDrop(child));

    DragAcceptFiles(frame, FALSE);
    EXPECT_EQ(DropFilesOnWindow(child, {"/tmp/b.pnq"}, POINT{1, 1}), 0u);
    Pump();
    EXPECT_EQ(rec().seen({WM_DROPFILES}).size(), 1u);
}

TEST_F(DragDrop, ARegisteredFormatWithAMimeTypeOfItsOwn_TravelsUnderIt) {
    const UINT node = RegisterClipboardFormatA("Node Object");
    ASSERT_TRUE(SetClipboardFormatMimeType(node, "application/x-node-object"));
    HWND h = Shown("Source");
    ASSERT_TRUE(OpenClipboard(h));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "\x01\x00\x00\x00", 4);
    GlobalUnlock(block);
    SetClipboardData(node, block);
    CloseClipboard();
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->data("application/x-node-object").size(), 4);
}

}  // namespace
