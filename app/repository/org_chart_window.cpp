// The organisation chart and process tree windows: one of each is kept and rebuilt on every call.
#include "app/repository/org_chart_window.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"

#include "app/base/frame_state.h"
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

// Both windows are filled in the same way: repository records become a flat list of fixed-size
// links, the window of the right view kind is found or created, a tree display is built in it from
// the links, and the display's handle is kept in the window's record. Collecting the process
// tree's links also switches the current process and may open and close processes, so it restores
// the selection at the end. An empty list ends either call before a window is touched, but only
// the chart shows a message.
constexpr int32_t kNoUnitsMessage = 605;

// The open window of the kind, 0 when none.
HWND FindHierarchyWindow(uint8_t kind) {
    // Each view window keeps the handle of its record at offset 0 of its extra window bytes, and
    // the record's kind byte identifies the view. Views with no record, or with one that cannot be
    // locked, are passed over.
    for (int32_t i = 0; i < OpenViewCount(); ++i) {
        HWND view = OpenViewAt(i);
        HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(view, 0));
        const auto* r = record ? static_cast<const uint8_t*>(GlobalLock(record)) : nullptr;
        if (!r) continue;
        const bool ofKind = r[view_window_record::kKind] == kind;
        GlobalUnlock(record);
        if (ofKind) return view;
    }
    return 0;
}

void StoreDisplay(HWND window, HWND display) {
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    if (auto* r = record ? static_cast<uint8_t*>(GlobalLock(record)) : nullptr) {
        // The display handle is stored as a 32-bit value in the record's first-child field,
        // replacing the one from the previous build.
        bytes::store_u32(r, view_window_record::kFirstChild, static_cast<uint32_t>(display));
        GlobalUnlock(record);
    }
}

constexpr int32_t kTreeProcessTable = 45;
constexpr size_t kTreeLockState = 564;
constexpr int32_t kTreeElementTable = 15, kTreeElementKindField = 20;
constexpr uint8_t kTreeSubProcessKind = 4;
constexpr size_t kTreeSubProcessId = 273;

void AppendLink(std::vector<uint8_t>& links, int32_t upper, int32_t lower, uint8_t flag) {
    // The callers get the number of links back by dividing the size by kBytes, so each call must
    // add exactly one whole entry.
    const size_t at = links.size();
    links.resize(at + hierarchy_link::kBytes);
    bytes::store_i32(links.data(), at + hierarchy_link::kUpper, upper);
    bytes::store_i32(links.data(), at + hierarchy_link::kLower, lower);
    bytes::store_u8(links.data(), at + hierarchy_link::kFlag, flag);
}

// The processes named by the current process's sub-process elements.
std::vector<int32_t> CurrentSubProcesses() {
    std::vector<int32_t> subs;
    const RepoTableLock held(kTreeElementTable, kTreeElementKindField);
    // A failed lock or search gives an empty list, so the process still shows in the tree, just
    // without sub-processes.
    if (held.failed()) return subs;
    std::vector<std::vector<uint8_t>> found;
    const uint8_t kind = kTreeSubProcessKind;
    if (FindRecords(kTreeElementTable, kTreeElementKindField, &kind, found) != repo_status::Ok) return subs;
    for (const auto& r : found)
        if (r.size() >= kTreeSubProcessId + 4) subs.push_back(bytes::load_i32(r.data(), kTreeSubProcessId));
    return subs;
}

}  // namespace

int32_t BuildProcessTreeLinks(std::vector<uint8_t>& links) {
    links.clear();
    std::vector<std::pair<int32_t, uint8_t>> processes;
    // The ids are collected before any process is opened or selected, so the walk over table 45 is
    // finished by the time the current process starts to change.
    const int32_t status = WalkTableInIndexOrder(kTreeProcessTable, 0, [&](const uint8_t* p) {
        processes.push_back({bytes::load_i32(p, 0), p[kTreeLockState]});
    });
    if (status != repo_status::Ok) return status;
    const int32_t current = CurrentProcessId();
    for (auto [id, listedLock] : processes) {
        uint8_t lock = listedLock;
        std::vector<uint8_t> record(kProcessRecordSize);
        // The record of an open process takes precedence over the lock state listed in table 45,
        // which remains the fallback when that read fails.
        if (ReadOpenProcessRecord(id, record.data()) == 0) lock = record[kTreeLockState];
        // Every process shows with its lock state, also one that calls no other.
        AppendLink(links, id, 0, lock);
        // Only a process for which OpenProcess returned 0 is closed again below. Otherwise it is
        // left as it was found, and its sub-processes are still listed if it can be selected.
        const bool openedHere = OpenProcess(id, nullptr, false, false) == 0;
        // Duplicates are kept, one link for each element. Process 7 with lock state 1 and elements
        // naming 9, 12 and 9 gives {7,0,1}, {7,9,1}, {7,12,1}, {7,9,1}.
        if (SelectCurrentProcess(id) == 0)
            for (int32_t sub : CurrentSubProcesses()) AppendLink(links, id, sub, lock);
        if (openedHere) CloseProcess(id);
    }
    if (current != 0) SelectCurrentProcess(current);
    return repo_status::Ok;
}

int32_t OpenProcessTreeWindow(HWND mdiClient) {
    std::vector<uint8_t> links;
    if (BuildProcessTreeLinks(links) != repo_status::Ok || links.empty()) return 0;
    HWND window = IsViewKindOpen(kProcessTreeViewKind) ? FindHierarchyWindow(kProcessTreeViewKind) : 0;
    if (!window) window = CreateGeneralPurposeChild(mdiClient, kProcessTreeViewKind);
    if (!window) return 0;
    const int32_t count = static_cast<int32_t>(links.size() / hierarchy_link::kBytes);
    StoreDisplay(window, BuildProcessTree(window, links.data(), count));
    return 0;
}

int32_t OpenOrgChartWindow(HWND mdiClient) {
    std::vector<uint8_t> links;
    const int32_t status = BuildOrgChartLinks(links);
    if (status != repo_status::Ok || links.empty()) {
        ShowCatalogError(0, kNoUnitsMessage, 0);
        return 0;
    }
    // The links are complete at this point, so a failed read leaves a chart that is already open
    // with its previous display.
    HWND window = IsViewKindOpen(kOrgChartViewKind) ? FindHierarchyWindow(kOrgChartViewKind) : 0;
    if (!window) window = CreateGeneralPurposeChild(mdiClient, kOrgChartViewKind);
    if (!window) return 0;
    const int32_t count = static_cast<int32_t>(links.size() / hierarchy_link::kBytes);
    StoreDisplay(window, BuildOrgChartTree(window, links.data(), count));
    return 0;
}

void InstallTreeProcessOpener() {
    // The main frame window is looked up at each launch, not when the opener is installed, so
    // installing does not depend on the frame existing yet.
    SetTreeProcessOpener([](HGLOBAL ids, int32_t count) { OpenProcessList(MainFrameWindow(), ids, count); });
}
