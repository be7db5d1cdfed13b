// The organisation chart window: one chart window is kept and rebuilt on every call.
#include "app/repository/org_chart_window.h"

#include "app/base/message_boxes.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/hierarchy_lookups.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <vector>

namespace {

constexpr int32_t kNoUnitsMessage = 605;

// The open chart window, 0 when none.
HWND FindChartWindow() {
    for (int32_t i = 0; i < OpenViewCount(); ++i) {
        HWND view = OpenViewAt(i);
        HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(view, 0));
        const auto* r = record ? static_cast<const uint8_t*>(GlobalLock(record)) : nullptr;
        if (!r) continue;
        const bool chart = r[view_window_record::kKind] == kOrgChartViewKind;
        GlobalUnlock(record);
        if (chart) return view;
    }
    return 0;
}

void StoreDisplay(HWND window, HWND display) {
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    if (auto* r = record ? static_cast<uint8_t*>(GlobalLock(record)) : nullptr) {
        bytes::store_u32(r, view_window_record::kFirstChild, static_cast<uint32_t>(display));
        GlobalUnlock(record);
    }
}

}  // namespace

int32_t OpenOrgChartWindow(HWND mdiClient) {
    std::vector<uint8_t> links;
    const int32_t status = BuildOrgChartLinks(links);
    if (status != repo_status::Ok || links.empty()) {
        ShowCatalogError(0, kNoUnitsMessage, 0);
        return 0;
    }
    HWND window = IsViewKindOpen(kOrgChartViewKind) ? FindChartWindow() : 0;
    if (!window) window = CreateGeneralPurposeChild(mdiClient, kOrgChartViewKind);
    if (!window) return 0;
    const int32_t count = static_cast<int32_t>(links.size() / hierarchy_link::kBytes);
    StoreDisplay(window, BuildOrgChartTree(window, links.data(), count));
    return 0;
}
