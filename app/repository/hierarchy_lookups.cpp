// The chart list: one 9-byte link {upper unit (int32 at 40), key} per unit of kind 0, in key
// order; the tree check itself belongs to the organisation dialogs (CanLinkOrgUnits).
#include "app/repository/hierarchy_lookups.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/process_windows.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <array>
#include <string>
#include <vector>

int32_t ShowOrgUnitTree(int32_t upper, int32_t lower) {
    std::vector<uint8_t> links;
    int32_t status = WalkIndex(2, 0, [&](const uint8_t* unit) {
        if (unit[56] != 0) return;
        size_t at = links.size();
        links.resize(at + hierarchy_link::kBytes);
        bytes::store_i32(links.data(), at + hierarchy_link::kUpper, bytes::load_i32(unit, 40));
        bytes::store_i32(links.data(), at + hierarchy_link::kLower, bytes::load_i32(unit, 0));
        bytes::store_u8(links.data(), at + hierarchy_link::kFlag, 0);
    });
    if (status != repo_status::Ok || links.empty()) return 0;
    int32_t count = static_cast<int32_t>(links.size() / hierarchy_link::kBytes);
    return CanLinkOrgUnits(links.data(), count, upper, lower) == 0 ? 1 : 0;
}

void OpenProcessList(HWND frame, HGLOBAL ids, int32_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(ids));
    if (p == nullptr) return;
    size_t room = GlobalSize(ids) / 4;
    std::vector<int32_t> list;
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < room; ++i) list.push_back(bytes::load_i32(p, i * 4u));
    GlobalUnlock(ids);
    for (int32_t id : list) {
        std::array<uint8_t, kProcessHeaderSize> header{};
        if (OpenProcess(id, header.data(), true, false) != 0) {
            // An open process's window comes forward; for one that did not open there is none.
            SendMessage(frame, WM_COMMAND, LOWORD(10000 + id), 0);
            continue;
        }
        const std::string name = bytes::load_trimmed(header.data(), records::process_header::name.offset,
                                                     records::process_header::name.width);
        ShowProcessInWindow(id, name.c_str());
    }
}
