// Clock, sleep and identity calls over the POSIX clocks. The tick count is the monotonic clock in
// milliseconds cut to 32 bits, so it wraps after about 49.7 days as callers of a tick count expect;
// the calendar calls read the real-time clock once, so the date and the milliseconds agree.
#include "platform/win32/process.h"

#include <cerrno>
#include <ctime>

#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

void fillSystemTime(const std::tm& tm, long nanoseconds, SYSTEMTIME* out) {
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);  // 0 is Sunday in both
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    // A leap second (tm_sec 60) is folded into the last second of the minute.
    out->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

void readCalendar(SYSTEMTIME* out, bool local) {
    if (!out) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    bool ok = local ? localtime_r(&now.tv_sec, &tm) != nullptr : gmtime_r(&now.tv_sec, &tm) != nullptr;
    if (!ok) {
        *out = SYSTEMTIME{};
        return;
    }
    fillSystemTime(tm, now.tv_nsec, out);
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) { readCalendar(time, true); }

void GetSystemTime(SYSTEMTIME* time) { readCalendar(time, false); }

DWORD GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);  // wraps at 2^32 by design
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();  // gives up the rest of the time slice, as a zero sleep does
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) pause();
    }
    timespec want{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec left{};
    // A signal handler interrupting the sleep must not shorten it.
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
