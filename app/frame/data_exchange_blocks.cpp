// The data export and import blocks, written field by field at their offsets. The calendar,
// currency and duration unit of the import block are the organisation's working values, which the
// preferences load took from the settings record (offsets 3 and 11) when the organisation opened.
#include "app/frame/data_exchange_blocks.h"

#include "app/frame/shared_brushes.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

namespace {

// The three fields both blocks start with.
void StoreCommonFields(uint8_t* b) {
    bytes::store_u32(b, data_export_block::kPatternBrush, static_cast<uint32_t>(GetGreyPatternBrush()));
    bytes::store_u32(b, data_export_block::kSolidBrush, static_cast<uint32_t>(GetGreySolidBrush()));
    bytes::store_u32(b, data_export_block::kLightGrey, kLightGreyColour);
    bytes::store_i32(b, data_export_block::kReserved, 0);
}

template <typename Fill>
HGLOBAL NewBlock(size_t size, Fill fill) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return 0;
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    if (!b) {
        GlobalFree(block);
        return 0;
    }
    StoreCommonFields(b);
    fill(b);
    GlobalUnlock(block);
    return block;
}

}  // namespace

HGLOBAL BuildDataExportBlock(HWND tableWindow) {
    namespace e = data_export_block;
    return NewBlock(e::kBytes, [&](uint8_t* b) {
        bytes::store_u32(b, e::kTableWindow, static_cast<uint32_t>(tableWindow));
        bytes::store_u8(b, e::kMarker, 1);
    });
}

HGLOBAL BuildDataImportBlock() {
    namespace i = data_import_block;
    const OrgWorkingValues& v = OrgValues();
    return NewBlock(i::kBytes, [&](uint8_t* b) {
        bytes::store_i32(b, i::kCalendar, v.currentCalendar);
        bytes::store_i32(b, i::kCurrency, v.currentCurrency);
        bytes::store_u8(b, i::kDurationUnit, static_cast<uint8_t>(v.durationUnit));
        bytes::store_u8(b, i::kMarker, 1);
    });
}
