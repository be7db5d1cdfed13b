// Sent and posted messages and the message loop. SendMessage calls the procedure directly, with the
// WH_CALLWNDPROC / WH_CALLWNDPROCRET hooks around it. Posted messages wait in one queue (PostMessage
// may come from any thread); GetMessage takes them in order, and only when none is waiting lets the
// GUI toolkit deliver its input and paint events; then WM_QUIT, then WM_PAINT, then due timers, and
// otherwise waits on the toolkit's event loop when one is running.
#include "platform/win32/cursor.h"
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "user/gui_hooks.h"
#include "user/window_internal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct QueuedMessage {
    MSG msg;
    int translatedChar = -1;
    // A key typed ahead: it goes to the window that has the focus when it is taken; msg.hwnd is
    // then the top-level window the toolkit gave it to, for when no window has the focus.
    bool toFocus = false;
    int heldModifiers = win32::kHeldUnknown;  // the modifiers held with a typed key, for the key state
};

struct QueueState {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<QueuedMessage> queue;
    bool quitPending = false;
    int quitCode = 0;
    DWORD lastTime = 0;
    POINT lastPos;
    MSG lastTaken;
    int lastTakenChar = -1;
    BYTE keys[256] = {};
    win32::EventPump* pump = nullptr;
};

QueueState& queueState() {
    static QueueState s;
    return s;
}

void resetQueue() {
    auto& s = queueState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.clear();
    s.quitPending = false;
    s.quitCode = 0;
    s.lastTime = 0;
    s.lastPos = POINT{};
    s.lastTaken = MSG{};
    s.lastTakenChar = -1;
    std::fill(std::begin(s.keys), std::end(s.keys), 0);
}
const win32::ResetRegistration kResetMessageQueue(resetQueue, win32::ResetOrder::Windows);

bool isKeyboardMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

// The message a key typed ahead is now: for the focus window; with none, WM_SYSKEY* without the
// Alt bit for the active window (or the top-level window the key reached). False when it is
// dropped: no such window, or its top-level window is disabled.
bool bindTypeAhead(const QueuedMessage& q, MSG* bound) {
    *bound = q.msg;
    HWND target = GetFocus();
    if (!target) {
        target = GetActiveWindow();
        if (!target && IsWindow(q.msg.hwnd)) target = q.msg.hwnd;
        if (bound->message == WM_KEYDOWN) bound->message = WM_SYSKEYDOWN;
        if (bound->message == WM_KEYUP) bound->message = WM_SYSKEYUP;
        bound->lParam &= ~(static_cast<LPARAM>(1) << 29);
    }
    if (!target || !IsWindowEnabled(win32::TopLevelOf(target))) return false;
    bound->hwnd = target;
    return true;
}

// Takes (or peeks) the first posted message that matches.
bool takePosted(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    auto& s = queueState();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        MSG msg = it->msg;
        if (it->toFocus && !bindTypeAhead(*it, &msg)) {
            it = s.queue.erase(it);
            continue;
        }
        if (!win32::MessageMatchesFilter(msg, filter, min, max)) {
            ++it;
            continue;
        }
        *out = msg;
        int ch = it->translatedChar;
        const int held = remove ? it->heldModifiers : win32::kHeldUnknown;
        if (remove) s.queue.erase(it);
        lock.unlock();
        if (held != win32::kHeldUnknown) {
            win32::SetKeyDown(VK_SHIFT, (held & win32::kHeldShift) != 0);
            win32::SetKeyDown(VK_CONTROL, (held & win32::kHeldControl) != 0);
            win32::SetKeyDown(VK_MENU, (held & win32::kHeldAlt) != 0);
        }
        // Posts may come from other threads; the cursor is read on the GUI thread that takes them.
        GetCursorPos(&out->pt);
        s.lastTaken = *out;
        s.lastTakenChar = ch;
        return true;
    }
    return false;
}

// Takes (or peeks) the first message that matches; returns false when none is ready now.
bool takeMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    auto& s = queueState();
    if (takePosted(out, filter, min, max, remove)) return true;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.quitPending) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(s.quitCode);
            out->time = GetTickCount();
            if (remove) s.quitPending = false;
            return true;
        }
    }
    if (win32::TakePaintMessage(out, filter, min, max)) return true;
    return win32::TakeDueTimer(out, filter, min, max, GetTickCount(), remove);
}

// Runs the hooks that see a message as it leaves the queue; false when a keyboard hook ate it.
bool passRetrievalHooks(MSG* msg, bool remove) {
    if (win32::HasHooks(WH_GETMESSAGE))
        win32::CallHookChain(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg));
    if (isKeyboardMessage(msg->message) && msg->message != WM_CHAR && msg->message != WM_SYSCHAR &&
        msg->message != WM_DEADCHAR && win32::HasHooks(WH_KEYBOARD)) {
        if (win32::CallHookChain(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, msg->wParam, msg->lParam)) {
            if (!remove) takeMessage(msg, msg->hwnd, msg->message, msg->message, true);
            return false;
        }
    }
    if (remove) win32::UpdateKeyStateFromMessage(*msg);
    auto& s = queueState();
    s.lastTime = msg->time;
    s.lastPos = msg->pt;
    return true;
}

void waitForInput(int timeoutMs) {
    auto& s = queueState();
    if (s.pump) {
        s.pump->waitForEvents(timeoutMs);
        return;
    }
    std::unique_lock<std::mutex> lock(s.mutex);
    // A post from another program waits in its own inbox until the loop delivers it.
    auto ready = [&] { return !s.queue.empty() || s.quitPending || win32::HasCrossPosts(); };
    if (timeoutMs < 0)
        s.posted.wait(lock, ready);
    else
        s.posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

int characterForKey(int vk, bool shift, bool caps, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return vk - 'A' + 1;
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (control) return vk == VK_RETURN ? '\n' : -1;  // Ctrl+Enter: a line feed
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    default: return -1;
    }
}

}  // namespace

namespace win32 {

void SetEventPump(EventPump* pump) { queueState().pump = pump; }
EventPump* CurrentEventPump() { return queueState().pump; }

void WakeMessageLoop() {
    auto& s = queueState();
    // Taken and let go first: a loop that found nothing ready under it is then waiting, and does not
    // miss what was added without it (a timer, a post from another program).
    { std::lock_guard<std::mutex> lock(s.mutex); }
    s.posted.notify_all();
    if (s.pump) s.pump->wake();
}

bool HasTypeAheadInput() {
    auto& s = queueState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::any_of(s.queue.begin(), s.queue.end(),
                       [](const QueuedMessage& q) { return q.toFocus || isKeyboardMessage(q.msg.message); });
}

bool HasPostedMessages() {
    auto& s = queueState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !s.queue.empty() || s.quitPending;
}

void ForgetWindowMessages(HWND hwnd) {
    auto& s = queueState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.queue, [hwnd](const QueuedMessage& q) { return q.msg.hwnd == hwnd && !q.toFocus; });
    // Keys typed ahead stay for the next focus window.
    for (QueuedMessage& q : s.queue)
        if (q.toFocus && q.msg.hwnd == hwnd) q.msg.hwnd = 0;
}

bool MessageMatchesFilter(const MSG& msg, HWND filter, UINT min, UINT max) {
    if (filter == static_cast<HWND>(-1)) {
        if (msg.hwnd != 0) return false;
    } else if (filter && msg.hwnd != filter && !IsChild(filter, msg.hwnd)) {
        return false;
    }
    if (min == 0 && max == 0) return true;
    return msg.message >= min && msg.message <= max;
}

void SetKeyDown(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    BYTE& k = queueState().keys[vk];
    if (down && !(k & 0x80)) k ^= 0x01;
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

void UpdateKeyStateFromMessage(const MSG& msg) {
    int vk = static_cast<int>(msg.wParam & 0xFF);
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetKeyDown(vk, true);
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKeyDown(VK_SHIFT, true);
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKeyDown(VK_CONTROL, true);
        if (vk == VK_LMENU || vk == VK_RMENU) SetKeyDown(VK_MENU, true);
        if (msg.message == WM_SYSKEYDOWN && (msg.lParam & (1 << 29))) SetKeyDown(VK_MENU, true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetKeyDown(vk, false);
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKeyDown(VK_SHIFT, false);
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKeyDown(VK_CONTROL, false);
        if (vk == VK_LMENU || vk == VK_RMENU) SetKeyDown(VK_MENU, false);
        break;
    case WM_LBUTTONDOWN: SetKeyDown(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKeyDown(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetKeyDown(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKeyDown(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetKeyDown(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKeyDown(VK_MBUTTON, false); break;
    default: break;
    }
}

namespace {

void enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int translatedChar, bool toFocus,
             int heldModifiers = kHeldUnknown) {
    auto& s = queueState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        QueuedMessage q;
        q.msg.hwnd = hwnd;
        q.msg.message = message;
        q.msg.wParam = wParam;
        q.msg.lParam = lParam;
        q.msg.time = GetTickCount();
        q.translatedChar = translatedChar;
        q.toFocus = toFocus;
        q.heldModifiers = heldModifiers;
        s.queue.push_back(q);
    }
    WakeMessageLoop();
}

}  // namespace

BOOL PostKeyboardMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int translatedChar) {
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    enqueue(hwnd, message, wParam, lParam, translatedChar, false);
    return TRUE;
}

BOOL PostTypeAheadMessage(HWND reached, UINT message, WPARAM wParam, LPARAM lParam, int translatedChar,
                          int heldModifiers) {
    enqueue(reached && IsWindow(reached) ? TopLevelOf(reached) : 0, message, wParam, lParam, translatedChar, true,
            heldModifiers);
    return TRUE;
}

}  // namespace win32

using namespace win32;

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    WNDPROC proc = w->proc;
    if (HasHooks(WH_CALLWNDPROC)) {
        CWPSTRUCT cwp{lParam, wParam, message, hwnd};
        CallHookChain(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
        if (!IsWindow(hwnd)) return 0;
    }
    LRESULT result = proc ? proc(hwnd, message, wParam, lParam) : 0;
    if (HasHooks(WH_CALLWNDPROCRET)) {
        CWPRETSTRUCT ret{result, lParam, wParam, message, hwnd};
        CallHookChain(WH_CALLWNDPROCRET, HC_ACTION, 0, reinterpret_cast<LPARAM>(&ret));
    }
    return result;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops = WindowState().topLevel;
        for (HWND h : tops) PostMessageA(h, message, wParam, lParam);
        return TRUE;
    }
    return PostKeyboardMessage(hwnd, message, wParam, lParam, -1);
}

BOOL PostThreadMessageA(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostKeyboardMessage(0, message, wParam, lParam, -1);
}

void PostQuitMessage(int exitCode) {
    auto& s = queueState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.quitPending = true;
        s.quitCode = exitCode;
    }
    WakeMessageLoop();
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) return FALSE;
    bool removing = (remove & PM_REMOVE) != 0;
    DeliverCrossPosts();
    while (takePosted(msg, hwnd, filterMin, filterMax, removing)) {
        if (passRetrievalHooks(msg, removing)) return TRUE;
    }
    if (queueState().pump) queueState().pump->processPending();
    DeliverCrossPosts();
    while (takeMessage(msg, hwnd, filterMin, filterMax, removing)) {
        if (passRetrievalHooks(msg, removing)) return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    if (hwnd && hwnd != static_cast<HWND>(-1) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        // What the program posted goes before the input and paint the toolkit has waiting: a command
        // posted from a handler acts on the state that handler saw.
        DeliverCrossPosts();
        while (takePosted(msg, hwnd, filterMin, filterMax, true)) {
            if (passRetrievalHooks(msg, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (queueState().pump) queueState().pump->processPending();
        DeliverCrossPosts();
        while (takeMessage(msg, hwnd, filterMin, filterMax, true)) {
            if (passRetrievalHooks(msg, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        waitForInput(MillisecondsToNextTimer(GetTickCount()));
    }
}

BOOL WaitMessage() {
    DeliverCrossPosts();
    if (HasPostedMessages()) return TRUE;
    if (queueState().pump) queueState().pump->processPending();
    DeliverCrossPosts();
    if (HasPostedMessages()) return TRUE;
    waitForInput(MillisecondsToNextTimer(GetTickCount()));
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_KEYUP &&
        msg->message != WM_SYSKEYUP)
        return FALSE;
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) return TRUE;
    auto& s = queueState();
    int ch = -1;
    const MSG& last = s.lastTaken;
    if (last.hwnd == msg->hwnd && last.message == msg->message && last.wParam == msg->wParam &&
        last.lParam == msg->lParam)
        ch = s.lastTakenChar;
    if (ch < 0) {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
        bool control = GetKeyState(VK_CONTROL) < 0;
        ch = characterForKey(static_cast<int>(msg->wParam & 0xFF), shift, caps, control);
    }
    if (ch < 0) return TRUE;
    QueuedMessage q;
    q.msg = *msg;
    q.msg.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    q.msg.wParam = static_cast<WPARAM>(ch & 0xFF);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.queue.push_front(q);
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a timer procedure that is really registered is ever called.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!IsTimerProc(msg->hwnd, msg->wParam, proc)) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    Window* w = FindWindowRecord(msg->hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return queueState().lastTime; }

DWORD GetMessagePos() {
    POINT p = queueState().lastPos;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

BOOL InSendMessage() { return FALSE; }

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    BYTE k = queueState().keys[virtualKey];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return (queueState().keys[virtualKey] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}
