// Tests start every case from a clean program: each module that keeps state registers a reset at
// load time, and PlatformResetForTests runs them all, lowest order first (windows go before the
// menus and memory blocks they may free), bringing the platform layer and every registered module
// back to its starting state (windows destroyed, classes, timers, hooks, queues, menus and blocks
// dropped, settings folder restored).
#pragma once

namespace win32 {

using ResetFunction = void (*)();
enum class ResetOrder { Windows = 0, Resources = 50, Memory = 100 };
struct ResetRegistration {
    ResetRegistration(ResetFunction f, ResetOrder order = ResetOrder::Resources);
};

}  // namespace win32

void PlatformResetForTests();
