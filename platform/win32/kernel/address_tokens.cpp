// Address tokens: fixed-layout blocks keep 32-bit address fields, so a native address is
// registered and stands there as a token from the handle table. Tokens are counted: each
// MakeAddressToken of an address needs its own ReleaseAddressToken before the token ends, so two
// users of one address never end each other's token.
#include "platform/win32/memory.h"

#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"

#include <unordered_map>

namespace {

struct Address {
    const void* pointer;
    size_t uses;
};

struct TokenState {
    win32::HandleTable<Address> tokens{win32::HandleKind::Token};
    std::unordered_map<const void*, DWORD> byAddress;
    // What the last ended token left behind, reused by the next one: most tokens live for one call,
    // and each call would otherwise allocate and free both.
    std::unique_ptr<Address> spareAddress;
    std::unordered_map<const void*, DWORD>::node_type spareEntry;
};

TokenState& tokenState() {
    static TokenState s;
    return s;
}

const win32::ResetRegistration kResetAddressTokens([] { tokenState() = TokenState{}; }, win32::ResetOrder::Memory);

}  // namespace

DWORD MakeAddressToken(const void* address) {
    if (!address) return 0;
    auto& s = tokenState();
    auto it = s.byAddress.find(address);
    if (it != s.byAddress.end()) {
        ++s.tokens.get(it->second)->uses;
        return it->second;
    }
    std::unique_ptr<Address> entry = s.spareAddress ? std::move(s.spareAddress) : std::make_unique<Address>();
    *entry = Address{address, 1};
    DWORD token = s.tokens.add(std::move(entry));
    if (!token) return 0;
    if (s.spareEntry) {
        s.spareEntry.key() = address;
        s.spareEntry.mapped() = token;
        s.byAddress.insert(std::move(s.spareEntry));
        s.spareEntry = {};
    } else {
        s.byAddress[address] = token;
    }
    return token;
}

void* ResolveAddressToken(DWORD token) {
    Address* a = tokenState().tokens.get(token);
    return a ? const_cast<void*>(a->pointer) : nullptr;
}

void ReleaseAddressToken(DWORD token) {
    auto& s = tokenState();
    Address* a = s.tokens.get(token);
    if (!a || --a->uses > 0) return;
    s.spareEntry = s.byAddress.extract(a->pointer);
    s.spareAddress = s.tokens.remove(token);
}
