// Thread hooks. Each hook type keeps a chain, newest first; a hook procedure passes the call on with
// CallNextHookEx. A hook removed while its chain runs is skipped from then on (and a call of
// CallNextHookEx with the removed handle ends the chain).
#include "platform/win32/test_reset.h"
#include "user/window_internal.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps the installed message hooks and passes a call along them. SetWindowsHookExA stores a
// record in a handle table and puts its handle at the front of the chain for its type;
// UnhookWindowsHookEx takes both away. CallHookChain starts at the newest hook, and the older ones
// run only if each procedure calls CallNextHookEx, which finds its place by the order number in
// the record. All of it shares one state object, replaced as a whole on reset.
struct Hook {
    int type = 0;
    HOOKPROC proc = nullptr;
    uint64_t order = 0;
};

struct HookState {
    win32::HandleTable<Hook> hooks{win32::HandleKind::Hook};
    // Per type, newest first.
    std::vector<std::pair<int, std::vector<HHOOK>>> chains;
    // Starts at 1 because nextHook reads 0 as "from the start of the chain".
    uint64_t nextOrder = 1;
};

HookState& hookState() {
    static HookState s;
    return s;
}

const win32::ResetRegistration kResetHooks([] { hookState() = HookState{}; }, win32::ResetOrder::Windows);

// The pointer is good only until a chain for a new type is added, since that can move the vector's
// elements.
std::vector<HHOOK>* chainOf(int type) {
    for (auto& c : hookState().chains)
        if (c.first == type) return &c.second;
    return nullptr;
}

bool validType(int type) {
    switch (type) {
    case WH_MSGFILTER:
    case WH_KEYBOARD:
    case WH_GETMESSAGE:
    case WH_CALLWNDPROC:
    case WH_CBT:
    case WH_SYSMSGFILTER:
    case WH_MOUSE:
    case WH_CALLWNDPROCRET: return true;
    default: return false;
    }
}

// The first live hook of the chain that comes after `order` (0: from the start).
HHOOK nextHook(int type, uint64_t afterOrder) {
    std::vector<HHOOK>* chain = chainOf(type);
    if (!chain) return 0;
    // Orders fall along the chain, so a smaller number means an older hook: with orders 3, 2, 1
    // and afterOrder 2, the hook with order 1 is returned. Handles that no longer resolve are
    // passed over.
    for (HHOOK h : *chain) {
        Hook* hook = hookState().hooks.get(h);
        if (hook && (afterOrder == 0 || hook->order < afterOrder)) return h;
    }
    return 0;
}

LRESULT callHook(HHOOK h, int code, WPARAM wParam, LPARAM lParam) {
    Hook* hook = hookState().hooks.get(h);
    if (!hook || !hook->proc) return 0;
    // The procedure may unhook itself, so nothing reads the record after this call.
    return hook->proc(code, wParam, lParam);
}

}  // namespace

namespace win32 {

bool HasHooks(int idHook) { return nextHook(idHook, 0) != 0; }

LRESULT CallHookChain(int idHook, int code, WPARAM wParam, LPARAM lParam) {
    HHOOK first = nextHook(idHook, 0);
    return first ? callHook(first, code, wParam, lParam) : 0;
}

}  // namespace win32

// The module and thread arguments are ignored; a hook is filed by its type alone.
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (!validType(idHook) || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& s = hookState();
    auto hook = std::make_unique<Hook>();
    hook->type = idHook;
    hook->proc = proc;
    hook->order = s.nextOrder++;
    HHOOK h = s.hooks.add(std::move(hook));
    if (!h) return 0;
    std::vector<HHOOK>* chain = chainOf(idHook);
    if (!chain) {
        s.chains.emplace_back(idHook, std::vector<HHOOK>{});
        chain = &s.chains.back().second;
    }
    chain->insert(chain->begin(), h);
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& s = hookState();
    Hook* record = s.hooks.get(hook);
    if (!record) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    // The chain entry goes first, because finding the chain needs the type from the record that
    // the table removal takes away.
    if (std::vector<HHOOK>* chain = chainOf(record->type))
        chain->erase(std::remove(chain->begin(), chain->end(), hook), chain->end());
    s.hooks.remove(hook);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    Hook* record = hookState().hooks.get(hook);
    if (!record) return 0;
    HHOOK next = nextHook(record->type, record->order);
    return next ? callHook(next, code, wParam, lParam) : 0;
}

BOOL CallMsgFilterA(MSG* msg, int code) {
    if (!msg) return FALSE;
    // System filter hooks come first; a nonzero answer from them ends the matter and the
    // WH_MSGFILTER chain is not asked.
    if (win32::HasHooks(WH_SYSMSGFILTER) &&
        win32::CallHookChain(WH_SYSMSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)))
        return TRUE;
    return win32::CallHookChain(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}
