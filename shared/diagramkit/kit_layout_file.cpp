// Writing a kit grid into the layout exchange file and building a grid from the rewritten file.
#include "shared/diagramkit/kit_layout_file.h"

#include "platform/win32/bytes.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/slot_pool.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

namespace layout_header {
// Records are assembled in byte arrays at these offsets and not copied from structs, so padding
// can't shift a field in the file.
constexpr size_t size = 12;
constexpr size_t node_count = 0;
constexpr size_t link_count = 4;
constexpr size_t notify = 8;
}  // namespace layout_header

namespace layout_node {
// The column comes before the row in a node record, while the code below handles the row first. Go
// by the offsets, not by the order of the calls.
constexpr size_t size = 16;
constexpr size_t element = 0;
constexpr size_t column = 4;
constexpr size_t row = 8;
constexpr size_t kind = 12;
}  // namespace layout_node

namespace layout_link {
constexpr size_t size = 20;
constexpr size_t from = 0;
constexpr size_t to = 4;
constexpr size_t connector = 8;
constexpr size_t bend = 12;
constexpr size_t type = 16;
}  // namespace layout_link

constexpr int32_t kProgressLoading = 2;
constexpr int32_t kProgressSaving = 3;
// The reader picks one of these by link type. The bend that the writer stores in the file is not
// read back.
constexpr float kBendNextToSource = 0;
constexpr float kBendNextToTarget = 1000;

// _lwrite returns the number of bytes written, or HFILE_ERROR, so one comparison catches both a
// failed and a short write.
bool WriteAll(HFILE file, const void* data, size_t size) {
    return _lwrite(file, data, static_cast<UINT>(size)) == static_cast<UINT>(size);
}

// Seeks to the start itself, so it can be called again once the records are out. It leaves the
// position at byte 12, where the first node record belongs.
bool WriteLayoutHeader(HFILE file, int32_t nodes, int32_t links, HWND notify) {
    std::array<uint8_t, layout_header::size> header{};
    bytes::store_i32(header.data(), layout_header::node_count, nodes);
    bytes::store_i32(header.data(), layout_header::link_count, links);
    bytes::store_u32(header.data(), layout_header::notify, static_cast<uint32_t>(notify));
    return _llseek(file, 0, 0) == 0 && WriteAll(file, header.data(), header.size());
}

// A grid without an owner simply gets no progress steps.
void ReportProgress(CKitGrid* grid, int32_t kind) {
    if (grid->owner() != nullptr) grid->owner()->KitProgressStep(kind);
}

// A cell without an element gives 0, and a decision gives 99 whatever its type id. Other ids are
// cut to their signed low byte. An id of 0 brings up a modal message box, and writing goes on with
// 0 once it is closed.
int32_t LayoutKind(CKitElement* element) {
    if (element == nullptr) return 0;
    if (element->IsDecision()) return kKitLayoutDecisionKind;
    const int32_t type = element->TypeId();
    if (type == 0) MessageBoxA(GetFocus(), "Zero type", element->Name(), MB_OK);
    return static_cast<int8_t>(type);
}

// A linear search by address, run twice for each link. The result is also the node's record number
// in the file, because the writer puts out one record for every list position without skipping.
int32_t NodeIndex(const CSlotList* nodes, const CKitCell* node) {
    for (int32_t i = 0; i < nodes->count(); ++i)
        if (nodes->SlotListGetAt(i) == node) return i;
    return -1;
}

}  // namespace

// The dot survives because only three characters are cut: "plan.abc" with "lYT" becomes
// "plan.lYT", and "ab" becomes just "lYT".
std::string KitWorkFileSibling(const std::string& workPath, const char* extension) {
    if (workPath.empty()) return workPath;
    std::string path = workPath;
    path.replace(path.size() >= 3 ? path.size() - 3 : 0, std::string::npos, extension);
    return path;
}

int32_t WriteLayoutFile(CKitGrid* grid, HFILE file, HWND notify) {
    if (grid == nullptr || file == HFILE_ERROR) return -1;
    const CSlotList* nodes = grid->nodes();
    const CSlotList* links = grid->links();
    // This first header reserves the 12 bytes and holds the full link count. The links that get
    // skipped are known only after the loop below.
    bool ok = WriteLayoutHeader(file, nodes->count(), links->count(), notify);
    for (int32_t i = 0; i < nodes->count(); ++i) {
        auto* node = nodes->at<CKitCell>(i);
        std::array<uint8_t, layout_node::size> record{};
        // Counted from one so that 0 stays free to mean "not placed": the first node is written as
        // 1.
        bytes::store_i32(record.data(), layout_node::element, i + 1);
        bytes::store_i32(record.data(), layout_node::row, node->row);
        bytes::store_i32(record.data(), layout_node::column, node->column);
        bytes::store_i32(record.data(), layout_node::kind, LayoutKind(node->element));
        // The write stands before "&& ok" so that it still runs after an earlier failure. A failed
        // write is remembered, but the loop goes on.
        ok = WriteAll(file, record.data(), record.size()) && ok;
        ReportProgress(grid, kProgressSaving);
    }
    int32_t written = 0;
    for (int32_t i = 0; i < links->count(); ++i) {
        auto* link = links->at<CKitLink>(i);
        const int32_t from = NodeIndex(nodes, link->from);
        const int32_t to = NodeIndex(nodes, link->to);
        // Skips a link with an end outside this grid, a link from a node to itself, and one
        // without an element.
        if (from < 0 || to < 0 || from == to || link->element == nullptr) continue;
        std::array<uint8_t, layout_link::size> record{};
        bytes::store_i32(record.data(), layout_link::from, from);
        bytes::store_i32(record.data(), layout_link::to, to);
        // This is the position in the grid's list, not among the written records. If the second of
        // three links is skipped, the file holds connectors 1 and 3 with a count of 2.
        bytes::store_i32(record.data(), layout_link::connector, i + 1);
        bytes::store_f32(record.data(), layout_link::bend, link->bendColumn);
        bytes::store_i32(record.data(), layout_link::type, link->element->LinkType());
        ok = WriteAll(file, record.data(), record.size()) && ok;
        ++written;
    }
    ok = WriteLayoutHeader(file, nodes->count(), written, notify) && ok;
    return ok ? 0 : -1;
}

// Works in two passes: the cells come from the file, the links from the old grid. All nodes must
// exist before the first link is joined, since a link's ends are looked up by element in the new
// grid. The link records in the file are not read.
int32_t ReadLayoutFile(CKitGrid* newGrid, HFILE file, CKitGrid* oldGrid) {
    if (newGrid == nullptr || oldGrid == nullptr || file == HFILE_ERROR) return 0;
    std::array<uint8_t, layout_header::size> header{};
    if (_llseek(file, 0, 0) != 0 || _lread(file, header.data(), static_cast<UINT>(header.size())) != header.size())
        return 0;
    const int32_t count = bytes::load_i32(header.data(), layout_header::node_count);
    const CSlotList* oldNodes = oldGrid->nodes();
    std::vector<CKitCell*> placed;
    for (int32_t i = 0; i < count; ++i) {
        std::array<uint8_t, layout_node::size> record{};
        // A short read ends the node pass, but the nodes placed so far stay and the links between
        // them are still joined.
        if (_lread(file, record.data(), static_cast<UINT>(record.size())) != record.size()) break;
        const int32_t value = bytes::load_i32(record.data(), layout_node::element);
        // Bounds the value before it is used as an index: with 5 old nodes, 1 to 5 give list
        // positions 0 to 4, while 0, 6 or a negative value gives no node.
        auto* old = value >= 1 && value <= oldNodes->count() ? oldNodes->at<CKitCell>(value - 1) : nullptr;
        // An element gets one cell at most, so of two records naming the same element the first
        // that was placed counts.
        if (old == nullptr || old->element == nullptr || newGrid->FindCellByElement(old->element) != nullptr) continue;
        CKitCell* node = newGrid->AddCell(bytes::load_i32(record.data(), layout_node::row),
                                          bytes::load_i32(record.data(), layout_node::column), old->element);
        if (node == nullptr) continue;
        // Marks the node as not yet reset for the link pass below.
        node->linksReset = 0;
        ReportProgress(newGrid, kProgressLoading);
    }
    const CSlotList* oldLinks = oldGrid->links();
    for (int32_t i = 0; i < oldLinks->count(); ++i) {
        auto* link = oldLinks->at<CKitLink>(i);
        CKitElement* source = link->from != nullptr ? link->from->element : nullptr;
        CKitElement* target = link->to != nullptr ? link->to->element : nullptr;
        CKitCell* from = newGrid->FindCellByElement(source);
        CKitCell* to = newGrid->FindCellByElement(target);
        if (from == nullptr || to == nullptr || link->element == nullptr) continue;
        // Each end gets the kind 2 call once, before its first link is marked. Repeating it for
        // every link would put a reset between the marks of a node that has several links.
        for (CKitCell* end : {from, to}) {
            if (end->linksReset != 0) continue;
            end->element->MarkLinkExpansion(link->element, nullptr, 2);
            end->linksReset = 1;
        }
        CKitLink* joined = newGrid->AddLink(link->element, from, to);
        if (joined == nullptr) continue;
        // Both grids show the same elements, so from here on they are told of the new grid's
        // links. RelinkElements on the old grid tells them of the old links again.
        source->MarkLinkExpansion(link->element, joined, 1);
        target->MarkLinkExpansion(link->element, joined, 0);
        joined->bendColumn = link->element->LinkType() == 2 ? kBendNextToSource : kBendNextToTarget;
        ReportProgress(newGrid, kProgressLoading);
    }
    return 0;
}

// Clears the flag on every node first, then walks the links in the same order of calls as
// ReadLayoutFile: kind 2 once per end, then 1 for the source and 0 for the target. Clearing a flag
// during the link walk would reset a node whose links were already marked. A node without links
// gets no call.
void RelinkElements(CKitGrid* grid) {
    if (grid == nullptr) return;
    const CSlotList* nodes = grid->nodes();
    for (int32_t i = 0; i < nodes->count(); ++i)
        if (auto* node = nodes->at<CKitCell>(i)) node->linksReset = 0;
    const CSlotList* links = grid->links();
    for (int32_t i = 0; i < links->count(); ++i) {
        auto* link = links->at<CKitLink>(i);
        if (link == nullptr || link->element == nullptr || link->from == nullptr || link->to == nullptr) continue;
        CKitElement* source = link->from->element;
        CKitElement* target = link->to->element;
        if (source == nullptr || target == nullptr) continue;
        for (CKitCell* end : {link->from, link->to}) {
            if (end->linksReset != 0) continue;
            end->element->MarkLinkExpansion(link->element, nullptr, 2);
            end->linksReset = 1;
        }
        source->MarkLinkExpansion(link->element, link, 1);
        target->MarkLinkExpansion(link->element, link, 0);
    }
}

namespace {

// A started program that a window waits on: until its answer, its exit without one, or the limit.
struct ArrangeWatch {
    HWND notify = 0;
    // Owned by the watch. It is 0 once closed, which also happens when the program exits as done
    // while the wait goes on.
    HANDLE program = 0;
    DWORD started = 0;
    bool exitedDone = false;  // ended as done: its answer is on its way
};

constexpr UINT kArrangeWatchPeriod = 100;
constexpr DWORD kArrangeDoneExit = 0;  // the program's exit code when it arranged and told

// The watches and their one timer are shared without a lock, so these functions belong on the
// thread whose message loop runs the timer.
std::vector<ArrangeWatch>& ArrangeWatches() {
    static std::vector<ArrangeWatch> watches;
    return watches;
}
UINT_PTR& ArrangeWatchTimer() {
    static UINT_PTR timer = 0;
    return timer;
}
DWORD& ArrangeTimeLimitForTests() {
    static DWORD limit = 0;
    return limit;
}

// Can be called twice, since the handle is zeroed after closing. ArrangeWatch has no destructor,
// so this must run before a watch is erased or the handle leaks.
void CloseArrangeWatch(ArrangeWatch& watch, bool stop) {
    if (watch.program == 0) return;
    if (stop) TerminateProcess(watch.program, 1);
    CloseHandle(watch.program);
    watch.program = 0;
}

// One timer serves all watches, so it is stopped only when the last one has gone. Zeroing the id
// lets the next watch start a new timer.
void StopArrangeTimerWhenIdle() {
    if (ArrangeWatches().empty() && ArrangeWatchTimer() != 0) {
        KillTimer(0, ArrangeWatchTimer());
        ArrangeWatchTimer() = 0;
    }
}

// Runs on each timer tick. A watch ends when its window is gone, when its program exits with a
// code other than 0, or at the limit. After exit code 0 it stays on without a process handle, so a
// missing answer still leads to the time-out notice.
void CheckArrangeWatches(HWND, UINT, UINT_PTR, DWORD) {
    const DWORD limit = ArrangeTimeLimitForTests() != 0 ? ArrangeTimeLimitForTests() : kKitArrangeTimeLimit;
    // Gathered here and sent after the loop, when the watch list is no longer being changed.
    std::vector<std::pair<HWND, std::pair<WPARAM, LPARAM>>> notices;
    auto& watches = ArrangeWatches();
    for (auto it = watches.begin(); it != watches.end();) {
        ArrangeWatch& w = *it;
        // With the window gone there is nobody to tell: the handle is closed, no notice is posted
        // and the program is left running.
        bool ended = !IsWindow(w.notify);
        if (!ended && w.program != 0 && WaitForSingleObject(w.program, 0) == WAIT_OBJECT_0) {
            // Starts at 1 so that a failed query counts as an exit without an answer, not as done.
            DWORD code = 1;
            GetExitCodeProcess(w.program, &code);
            CloseArrangeWatch(w, false);
            if (code == kArrangeDoneExit) {
                w.exitedDone = true;
            } else {
                notices.push_back({w.notify, {kKitArrangeEnded, static_cast<LPARAM>(code)}});
                ended = true;
            }
        }
        // The unsigned difference stays right when the tick count wraps: started at 0xFFFFFF00 and
        // read at 0x100, it gives 0x200, or 512 ms.
        if (!ended && GetTickCount() - w.started >= limit) {
            CloseArrangeWatch(w, true);
            notices.push_back({w.notify, {kKitArrangeTimedOut, 0}});
            ended = true;
        }
        if (ended) {
            CloseArrangeWatch(w, false);
            it = watches.erase(it);
        } else {
            ++it;
        }
    }
    StopArrangeTimerWhenIdle();
    // The window stops taking posts from a program it no longer waits for.
    for (const auto& [notify, notice] : notices) {
        TakeCrossPostsOnlyFrom(notify, 0);
        PostMessageA(notify, kKitLayoutNotArranged, notice.first, notice.second);
    }
}

}  // namespace

// The seconds come from the normal limit (120000 / 1000 = 120), even while a test limit is in
// force.
std::string KitArrangeFailureReason(WPARAM why, LPARAM exitCode, const char* what) {
    if (why == kKitArrangeTimedOut)
        return "the auto-arrange program gave no answer within " + std::to_string(kKitArrangeTimeLimit / 1000) + " seconds";
    return std::string("the auto-arrange program ended without arranging ") + what + " (exit code " + std::to_string(exitCode) + ")";
}

// Ends an earlier wait of the same window first, so a window has one watch at most. The earlier
// program is not stopped, only its handle is closed. If SetTimer fails the id stays 0, and the
// next call tries again.
void WatchAutoArrangeProgram(HANDLE program, HWND notify) {
    EndAutoArrangeWait(notify);
    ArrangeWatches().push_back({notify, program, GetTickCount(), false});
    if (ArrangeWatchTimer() == 0) ArrangeWatchTimer() = SetTimer(0, 0, kArrangeWatchPeriod, CheckArrangeWatches);
}

void EndAutoArrangeWait(HWND notify) {
    auto& watches = ArrangeWatches();
    for (auto it = watches.begin(); it != watches.end();) {
        if (it->notify == notify) {
            CloseArrangeWatch(*it, false);
            it = watches.erase(it);
        } else {
            ++it;
        }
    }
    StopArrangeTimerWhenIdle();
}

bool AwaitingAutoArrange(HWND notify) {
    for (const ArrangeWatch& w : ArrangeWatches())
        if (w.notify == notify) return true;
    return false;
}

void SetKitArrangeTimeLimitForTests(DWORD milliseconds) { ArrangeTimeLimitForTests() = milliseconds; }

// The process handle passes to the watch, which closes it, so it must not be closed here.
bool StartAutoArrangeProgram(const std::string& layoutFile, HWND notify) {
    // The answer comes back as a post between programs, which this program must take.
    if (!ListenForCrossPosts()) return false;
    HANDLE program = SpawnProcess({ProgramFolder() + "tidyform", layoutFile});
    if (program == 0) return false;
    TakeCrossPostsOnlyFrom(notify, GetProcessId(program), {kKitLayoutArranged});
    WatchAutoArrangeProgram(program, notify);
    return true;
}
