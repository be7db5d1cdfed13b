// Timers. A timer never queues messages: when the queue is otherwise empty, the loop asks for the
// earliest due timer and turns it into one WM_TIMER, so a slow receiver gets one message, not a pile.
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "user/window_internal.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps the running timers in one list, each identified by its window and id, with the tick at
// which it is next due. SetTimer adds or replaces an entry and wakes the message loop;
// MillisecondsToNextTimer says how long the loop may sleep, and TakeDueTimer builds a WM_TIMER
// from the timer that has been due longest. Nothing is queued, so removing an entry is enough to
// stop its messages.
struct Timer {
    HWND hwnd = 0;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    DWORD due = 0;
};

struct TimerState {
    std::vector<Timer> timers;
    // Starts at 1 because SetTimer returns 0 for failure.
    UINT_PTR nextThreadTimerId = 1;
};

TimerState& timerState() {
    static TimerState s;
    return s;
}

const win32::ResetRegistration kResetTimers([] { timerState() = TimerState{}; }, win32::ResetOrder::Windows);

// Tick counts wrap; a signed difference orders them correctly within 24 days.
bool isDue(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

}  // namespace

namespace win32 {

void ForgetWindowTimers(HWND hwnd) {
    std::erase_if(timerState().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

bool TakeDueTimer(MSG* msg, HWND filter, UINT min, UINT max, DWORD now, bool remove) {
    // Zero for both limits means no message filter; otherwise the range must include WM_TIMER.
    if (!(min == 0 && max == 0) && (WM_TIMER < min || WM_TIMER > max)) return false;
    Timer* best = nullptr;
    for (Timer& t : timerState().timers) {
        if (!isDue(t.due, now)) continue;
        MSG probe;
        probe.hwnd = t.hwnd;
        probe.message = WM_TIMER;
        // The message range was checked above, so 0, 0 leaves just the window filter to apply.
        if (!MessageMatchesFilter(probe, filter, 0, 0)) continue;
        if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return false;
    *msg = MSG{};
    msg->hwnd = best->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = best->id;
    msg->lParam = reinterpret_cast<LPARAM>(best->proc);
    msg->time = now;
    // Counts from now, not from the missed tick: a 10 ms timer due at 100 and taken at 145 is next
    // due at 155, and the ticks between are dropped. Without remove the timer stays due and is
    // found again.
    if (remove) best->due = now + best->elapse;
    return true;
}

int MillisecondsToNextTimer(DWORD now) {
    // -1 says that there are no timers, as distinct from 0 for one already due.
    int best = -1;
    for (const Timer& t : timerState().timers) {
        int wait = isDue(t.due, now) ? 0 : static_cast<int>(t.due - now);
        if (best < 0 || wait < best) best = wait;
    }
    return best;
}

// All three must match, so a timer that was killed, or set again with another procedure, no longer
// counts.
bool IsTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    for (const Timer& t : timerState().timers)
        if (t.hwnd == hwnd && t.id == id && t.proc == proc) return true;
    return false;
}

}  // namespace win32

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The upper limit keeps the signed comparison in isDue valid: an elapse of 0x90000000 would
    // count as due at once.
    elapse = std::clamp<UINT>(elapse, 10u, 0x7FFFFFFFu);
    auto& s = timerState();
    auto existing = std::find_if(s.timers.begin(), s.timers.end(),
                                 [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A thread timer whose id matches a running one is replaced; otherwise the id passed in is
    // ignored.
    if (existing == s.timers.end() && !hwnd) {
        // Without a window the system picks a fresh id.
        do {
            id = s.nextThreadTimerId++;
        } while (std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }));
    }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.elapse = elapse;
    t.proc = proc;
    t.due = GetTickCount() + elapse;
    if (existing != s.timers.end())
        *existing = t;
    else
        s.timers.push_back(t);
    // The loop may be asleep for a wait worked out before this timer existed.
    win32::WakeMessageLoop();
    // A window timer with id 0 returns 1, since 0 would mean failure, but it is still stored,
    // reported and killed under 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = timerState().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}
