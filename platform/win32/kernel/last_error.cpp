// The calling thread's last-error code, and the registry of per-module test resets.
#include "platform/win32/test_reset.h"

#include "platform/win32/types.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
thread_local DWORD t_lastError = 0;

// The list is a function-local static, built on first use, so registrations made during static
// initialization work in whatever order the source files are initialized.
std::vector<std::pair<win32::ResetOrder, win32::ResetFunction>>& resets() {
    static std::vector<std::pair<win32::ResetOrder, win32::ResetFunction>> list;
    return list;
}
}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

win32::ResetRegistration::ResetRegistration(ResetFunction f, ResetOrder order) { resets().emplace_back(order, f); }

void PlatformResetForTests() {
    // Stable, so that resets of equal order run in the order they registered.
    std::stable_sort(resets().begin(), resets().end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& r : resets()) r.second();
    // Done last, so a code set by a reset function does not survive.
    SetLastError(0);
}
