// The dispatcher of the numbered host services: one sorted table built from the service groups on
// first use, looked up by number. A service that needs an argument block and gets none answers
// kHostBadArguments without running, so a library's mistake never reaches a routine.
#include "app/frame/host_service_dispatch.h"

#include "app/frame/host_services.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <vector>

namespace {

const std::vector<HostServiceEntry>& ServiceTable() {
    static const std::vector<HostServiceEntry> table = [] {
        std::vector<HostServiceEntry> all;
        for (auto group : {ProcessHostServices(), TextHostServices(), RecordHostServices(), DialogHostServices(),
                           DrawingHostServices(), DiagramHostServices(), SettingHostServices()}) {
            all.insert(all.end(), group.begin(), group.end());
        }
        std::sort(all.begin(), all.end(),
                  [](const HostServiceEntry& a, const HostServiceEntry& b) { return a.number < b.number; });
        return all;
    }();
    return table;
}

const HostServiceEntry* FindService(UINT number) {
    const auto& table = ServiceTable();
    auto it = std::lower_bound(table.begin(), table.end(), number,
                               [](const HostServiceEntry& e, UINT n) { return e.number < n; });
    if (it == table.end() || it->number != number) return nullptr;
    return &*it;
}

}  // namespace

bool IsServedHostMessage(UINT message) {
    return message == WM_CREATE || message == WM_DESTROY || message == host_msg::RepoRequest ||
           FindService(message) != nullptr;
}

bool DispatchHostService(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const HostServiceEntry* entry = FindService(message);
    if (entry == nullptr) return false;
    void* address = LParamAddress(lParam);
    bool needsBlock = entry->args == HostArgs::ValuesBlock || entry->args == HostArgs::Block;
    if (needsBlock && address == nullptr) {
        *result = kHostBadArguments;
        return true;
    }
    HostCall call{window, message, wParam, lParam, HostBlock(address, entry->size)};
    LRESULT value = entry->run(call);
    if (entry->args == HostArgs::Block || entry->args == HostArgs::NoBlock) {
        value = DefWindowProc(window, message, wParam, lParam);
    }
    *result = value;
    return true;
}
