// The window tree: creation messages, destruction order, window longs and extra bytes, properties,
// text, lookups and geometry.
#include "platform/testing/platform_test.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "window_recorder.h"

namespace {

class Windows : public RecorderTest {};

std::vector<UINT> numbers(const std::vector<RecordedMessage>& list) {
    std::vector<UINT> out;
    for (const auto& m : list) out.push_back(m.message);
    return out;
}

TEST_F(Windows, CreationSendsNcCreateCreateSizeMoveInOrder) {
    HWND h = rec().create("Main");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(numbers(rec().seen()), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    char title[16];
    EXPECT_EQ(GetWindowTextA(h, title, sizeof title), 4);
    EXPECT_STREQ(title, "Main");
}

TEST_F(Windows, CreateFailsWhenCreateAnswersMinusOne) {
    rec().handler = [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m == WM_CREATE ? -1 : -2; };
    EXPECT_EQ(rec().create("x"), 0u);
    auto msgs = numbers(rec().seen({WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Windows, UnknownClassIsRefused) {
    EXPECT_EQ(CreateWindowA("NoSuchClass", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(Windows, DestroyGoesParentThenChildrenAndNcDestroyChildrenFirst) {
    HWND parent = rec().create("P");
    HWND a = rec().create("A", WS_CHILD, parent, 1);
    HWND a1 = rec().create("A1", WS_CHILD, a, 11);
    HWND b = rec().create("B", WS_CHILD, parent, 2);
    rec().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    auto order = rec().seen({WM_DESTROY, WM_NCDESTROY});
    std::vector<std::pair<HWND, UINT>> got;
    for (const auto& m : order) got.emplace_back(m.hwnd, m.message);
    std::vector<std::pair<HWND, UINT>> want = {
        {parent, WM_DESTROY}, {a, WM_DESTROY},     {a1, WM_DESTROY},     {b, WM_DESTROY},
        {a1, WM_NCDESTROY},   {a, WM_NCDESTROY},   {b, WM_NCDESTROY},    {parent, WM_NCDESTROY}};
    EXPECT_EQ(got, want);
    for (HWND h : {parent, a, a1, b}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, OwnedWindowsAreDestroyedBeforeTheirOwner) {
    HWND owner = rec().create("Owner");
    HWND popup = rec().create("Popup", WS_POPUP, owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    rec().clear();
    DestroyWindow(owner);
    auto order = rec().seen({WM_DESTROY});
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].hwnd, popup);
    EXPECT_EQ(order[1].hwnd, owner);
}

TEST_F(Windows, WindowStaysValidDuringItsDestroyMessage) {
    HWND seenValid = 0;
    rec().handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_DESTROY && IsWindow(h)) seenValid = h;
        return -2;
    };
    HWND h = rec().create("x");
    DestroyWindow(h);
    EXPECT_EQ(seenValid, h);
}

TEST_F(Windows, MessagesToDestroyedWindowAreRefused) {
    HWND h = rec().create("x");
    DestroyWindow(h);
    rec().clear();
    EXPECT_EQ(SendMessageA(h, WM_USER, 1, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageA(h, WM_USER, 1, 2));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(SetWindowTextA(h, "y"));
    EXPECT_TRUE(rec().seen().empty());
}

TEST_F(Windows, WindowLongsStayWithinExtraBytes) {
    HWND h = rec().create("x");  // 8 extra bytes
    struct Case {
        int index;
        bool fits32;
        bool fits64;
    } cases[] = {{0, true, true}, {4, true, false}, {5, false, false}, {8, false, false}, {1000, false, false}};
    for (const Case& c : cases) {
        SetLastError(0);
        SetWindowLongA(h, c.index, 0x11223344);
        EXPECT_EQ(GetWindowLongA(h, c.index), c.fits32 ? 0x11223344 : 0) << c.index;
        EXPECT_EQ(GetLastError(), c.fits32 ? 0u : ERROR_INVALID_INDEX) << c.index;
        SetLastError(0);
        SetWindowLongPtrA(h, c.index, 0x0102030405060708LL);
        EXPECT_EQ(GetWindowLongPtrA(h, c.index), c.fits64 ? 0x0102030405060708LL : 0) << c.index;
        EXPECT_EQ(GetLastError(), c.fits64 ? 0u : ERROR_INVALID_INDEX) << c.index;
    }
    // A handle stored in window long 0 keeps its 32 bits.
    HGLOBAL block = GlobalAlloc(GHND, 200);
    SetWindowLongA(h, 0, static_cast<LONG>(block));
    EXPECT_EQ(static_cast<HGLOBAL>(GetWindowLongA(h, 0)), block);
    GlobalFree(block);
}

TEST_F(Windows, SystemLongsReadAndWrite) {
    HWND parent = rec().create("P");
    HWND child = rec().create("C", WS_CHILD | WS_VISIBLE, parent, 77);
    EXPECT_EQ(GetWindowLongA(child, GWL_ID), 77);
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    EXPECT_EQ(GetDlgItem(parent, 77), child);
    EXPECT_EQ(GetDlgItem(parent, 78), 0u);
    EXPECT_EQ(static_cast<HWND>(GetWindowLongA(child, GWL_HWNDPARENT)), parent);
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_CHILD);
    SetWindowLongPtrA(child, GWL_USERDATA, 4242);
    EXPECT_EQ(GetWindowLongPtrA(child, GWL_USERDATA), 4242);
    EXPECT_EQ(GetWindowLongA(child, -99), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

LRESULT CALLBACK SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l);
LONG g_previous = 0;
LRESULT CALLBACK SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 5) return 555;
    return CallWindowProcA(reinterpret_cast<WNDPROC>(ResolveAddressToken(static_cast<DWORD>(g_previous))), h, m, w,
                           l);
}

TEST_F(Windows, SubclassingThroughWndProcLong) {
    HWND h = rec().create("x");
    g_previous = SetWindowLongA(h, GWL_WNDPROC, static_cast<LONG>(MakeAddressToken(reinterpret_cast<void*>(SubclassProc))));
    ASSERT_NE(g_previous, 0);
    rec().clear();
    EXPECT_EQ(SendMessageA(h, WM_USER + 5, 0, 0), 555);
    EXPECT_TRUE(rec().seen().empty());
    SendMessageA(h, WM_USER + 6, 0, 0);
    EXPECT_EQ(rec().seen().size(), 1u);  // passed on to the original procedure
    // The pointer-width call gives the procedure itself.
    EXPECT_EQ(GetWindowLongPtrA(h, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
    // A made-up token is refused and leaves the procedure as it was.
    EXPECT_EQ(SetWindowLongA(h, GWL_WNDPROC, 0x7654321), 0);
    EXPECT_EQ(SendMessageA(h, WM_USER + 5, 0, 0), 555);
}

TEST_F(Windows, PropertiesByNameIgnoringCase) {
    HWND h = rec().create("x");
    EXPECT_TRUE(SetPropA(h, "Slot", 17));
    EXPECT_EQ(GetPropA(h, "SLOT"), 17u);
    EXPECT_EQ(GetPropA(h, "other"), 0u);
    EXPECT_EQ(RemovePropA(h, "slot"), 17u);
    EXPECT_EQ(GetPropA(h, "Slot"), 0u);
}

TEST_F(Windows, FindWindowByClassAndTitle) {
    HWND a = rec().create("Alpha");
    HWND b = rec().create("Beta");
    EXPECT_EQ(FindWindowA("recorder", "beta"), b);
    EXPECT_EQ(FindWindowA(nullptr, "Alpha"), a);
    EXPECT_EQ(FindWindowA("Recorder", "Gamma"), 0u);
    EXPECT_EQ(FindWindowA("OruWClass", nullptr), 0u);
}

TEST_F(Windows, EnumChildWindowsVisitsDescendantsInOrder) {
    HWND p = rec().create("P");
    HWND a = rec().create("A", WS_CHILD, p, 1);
    HWND a1 = rec().create("A1", WS_CHILD, a, 2);
    HWND b = rec().create("B", WS_CHILD, p, 3);
    std::vector<HWND> seen;
    EnumChildWindows(
        p, [](HWND h, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(p, GW_CHILD), a);
    EXPECT_TRUE(IsChild(p, a1));
    EXPECT_FALSE(IsChild(a, b));
}

TEST_F(Windows, GeometryOfChildrenAndClientArea) {
    HWND top = CreateWindowExA(0, "Recorder", "T", WS_POPUP, 100, 50, 400, 300, 0, 0, 0, nullptr);
    HWND child = CreateWindowExA(0, "Recorder", "C", WS_CHILD, 10, 20, 50, 40, top, static_cast<HMENU>(1), 0, nullptr);
    RECT r;
    GetClientRect(top, &r);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 300);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    POINT p{5, 5};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 75);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 25);
    rec().clear();
    MoveWindow(child, 0, 0, 70, 30, TRUE);
    auto sizes = rec().seen({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(sizes[0].lParam)), 70);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(sizes[0].lParam)), 30);
}

TEST_F(Windows, ShowEnableFocusAndActivation) {
    HWND a = rec().create("A");
    HWND b = rec().create("B");
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    rec().clear();
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), b);
    auto act = rec().seen({WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_GE(act.size(), 3u);
    EXPECT_EQ(act[0].hwnd, a);
    EXPECT_EQ(LOWORD(act[0].wParam), WA_INACTIVE);
    EXPECT_EQ(act[1].hwnd, b);
    EXPECT_EQ(LOWORD(act[1].wParam), WA_ACTIVE);

    EXPECT_FALSE(EnableWindow(b, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_TRUE(EnableWindow(b, TRUE));  // was disabled
    EXPECT_EQ(GetFocus() == b || GetFocus() == 0, true);
}

TEST_F(Windows, CloseDestroysThroughDefWindowProc) {
    HWND h = rec().create("x");
    SendMessageA(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    HWND q = rec().create("q");
    EXPECT_EQ(SendMessageA(q, WM_QUERYENDSESSION, 0, 0), TRUE);
}

TEST_F(Windows, ClassRegistrationRules) {
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "RECORDER";  // same name, other case
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND h = rec().create("x");
    EXPECT_FALSE(UnregisterClassA("Recorder", 0));
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassA("Recorder", 0));
    char name[32];
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 0);
}

// Two libraries that name their windows alike each get a window of their own class, whichever
// registered first; one library registering its name twice keeps its first class.
LRESULT CALLBACK FirstModuleProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return m == WM_USER + 1 ? 1 : DefWindowProcA(w, m, wp, lp);
}
LRESULT CALLBACK SecondModuleProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return m == WM_USER + 1 ? 2 : DefWindowProcA(w, m, wp, lp);
}

TEST_F(Windows, ClassesOfOneNameFromTwoModules) {
    const HINSTANCE first = GetModuleHandleA("FirstLibrary");
    const HINSTANCE second = GetModuleHandleA("SecondLibrary");
    WNDCLASSA wc{};
    wc.lpszClassName = "SHARED_NAME";
    wc.lpfnWndProc = FirstModuleProc;
    wc.hInstance = first;
    ASSERT_NE(RegisterClassA(&wc), 0);
    wc.lpfnWndProc = SecondModuleProc;
    wc.hInstance = second;
    ASSERT_NE(RegisterClassA(&wc), 0);
    wc.lpfnWndProc = DefWindowProcA;
    EXPECT_EQ(RegisterClassA(&wc), 0);  // the second library again
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    HWND a = CreateWindowExA(0, "SHARED_NAME", "a", 0, 0, 0, 10, 10, 0, 0, first, nullptr);
    HWND b = CreateWindowExA(0, "shared_name", "b", 0, 0, 0, 10, 10, 0, 0, second, nullptr);
    HWND c = CreateWindowExA(0, "SHARED_NAME", "c", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_EQ(SendMessageA(a, WM_USER + 1, 0, 0), 1);
    EXPECT_EQ(SendMessageA(b, WM_USER + 1, 0, 0), 2);
    EXPECT_EQ(SendMessageA(c, WM_USER + 1, 0, 0), 1);  // no module named: the first class
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(second, "SHARED_NAME", &info));
    EXPECT_EQ(info.lpfnWndProc, SecondModuleProc);
    EXPECT_FALSE(UnregisterClassA("SHARED_NAME", second));  // b still open
    DestroyWindow(b);
    EXPECT_TRUE(UnregisterClassA("SHARED_NAME", second));
    HWND d = CreateWindowExA(0, "SHARED_NAME", "d", 0, 0, 0, 10, 10, 0, 0, second, nullptr);
    EXPECT_EQ(SendMessageA(d, WM_USER + 1, 0, 0), 1);  // its own class gone: the first one
    for (HWND w : {a, c, d}) DestroyWindow(w);
}

}  // namespace
