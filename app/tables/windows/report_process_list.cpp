// The report dialogs' process list from the open processes and table 45.
#include "app/tables/windows/report_process_list.h"

#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <algorithm>

namespace {

// Gathers the processes of kind 3 or 4 for a report dialog, open ones first and then stored ones
// whose id is not already listed as open, and sorts the whole by name. The filled control carries
// the low 16 bits of an id as item data, and FindReportProcess maps that number back to its entry.
// Nothing is kept between calls, so the caller holds the vector for as long as the control refers
// to it.
ReportProcessEntry EntryOf(const uint8_t* record, bool open) {
    namespace pr = records::process_record;
    ReportProcessEntry e;
    e.id = bytes::load_i32(record, pr::id.offset);
    e.name = bytes::load_trimmed(record, pr::name.offset, pr::name.width - 1);
    e.open = open;
    e.fileName = bytes::load_trimmed(record, pr::file_name.offset, pr::file_name.width);
    return e;
}

}  // namespace

int32_t IsReportProcessKind(int32_t kind) { return kind == 3 || kind == 4 ? 1 : 0; }

std::vector<ReportProcessEntry> ListReportProcesses() {
    namespace pr = records::process_record;
    std::vector<ReportProcessEntry> out;
    HGLOBAL ids = 0;
    const int32_t count = ListOpenProcessIds(&ids);
    if (ids != 0) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(ids));
        // A failed lock skips the loop, yet the handle is still freed below, as this function owns
        // it.
        for (int32_t i = 0; p && i < count; ++i) {
            uint8_t record[kProcessRecordSize] = {};
            const int32_t id = bytes::load_i32(p, static_cast<size_t>(i) * 4);
            if (ReadOpenProcessRecord(id, record) == 0 && IsReportProcessKind(record[pr::process_kind.offset]))
                out.push_back(EntryOf(record, true));
        }
        GlobalUnlock(ids);
        GlobalFree(ids);
    }
    std::vector<ProcessRecordImage> all;
    ReadAllProcessRecords(all);
    for (const ProcessRecordImage& r : all) {
        // The size test comes first because the kind byte is read straight from the record.
        if (r.size() < kProcessRecordSize || !IsReportProcessKind(r[pr::process_kind.offset])) continue;
        const int32_t id = bytes::load_i32(r.data(), pr::id.offset);
        if (std::any_of(out.begin(), out.end(), [&](const ReportProcessEntry& e) { return e.id == id && e.open; })) continue;
        out.push_back(EntryOf(r.data(), false));
    }
    // Stability keeps an open process ahead of a stored one of the same name. The comparison is
    // bytewise, so "Zeta" sorts before "alpha".
    std::stable_sort(out.begin(), out.end(), [](const ReportProcessEntry& a, const ReportProcessEntry& b) { return a.name < b.name; });
    return out;
}

void FillReportProcessControl(HWND control, bool combo, const std::vector<ReportProcessEntry>& entries) {
    SendMessageA(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const ReportProcessEntry& e : entries) {
        const LRESULT at = SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        // Uses the index the control returned, since a sorting control may not append. Id 70000 is
        // stored as 4464.
        if (at >= 0) SendMessageA(control, combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(at), e.id & 0xFFFF);
    }
}

// Both sides are masked, so a full id and item data both work. The pointer aims into the caller's
// vector and dies when that changes.
const ReportProcessEntry* FindReportProcess(const std::vector<ReportProcessEntry>& entries, int32_t id) {
    for (const ReportProcessEntry& e : entries)
        if ((e.id & 0xFFFF) == (id & 0xFFFF)) return &e;
    return nullptr;
}
