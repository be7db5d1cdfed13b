// The condition store, condition texts and the CONTROL statement.
#include "libs/wfexport/kvl_conditions.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_graph.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_process_writers.h"
#include "libs/wfexport/kvl_text.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// The window message that ConvertCondition sends to the host; its lParam is the address of a
// 28-byte parameter block.
constexpr UINT kConvertCondition = 1337;
constexpr int32_t kConditionRowTable = 69;
// Must equal the array size used for a row in LoadConditionRecords: that method tests the host's
// record size against this number and then copies a whole array.
constexpr size_t kRowBytes = 94;
// One byte of the slot size is left for the terminating zero, so a text holds at most 1499 bytes.
constexpr size_t kKeptBytes = kKvlConditionSlotBytes - 1;

std::string Kept(std::string text) {
    CutAtCharacter(text, kKeptBytes);
    return text;
}

// The text doubled into a buffer of twice its size, cut at a character within 1499 bytes.
std::string Doubled(const std::string& text) {
    // The zero fill ends the text after the copy below, which brings at most 1499 bytes and no
    // terminator. The result is read back up to the first zero byte.
    std::vector<char> buffer(2 * kKvlConditionSlotBytes + 1, 0);
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), kKeptBytes));
    DoubleConditionQuotes(buffer.data(), static_cast<int32_t>(kKvlConditionSlotBytes));
    return std::string(buffer.data());
}

// The comparison is exact: these two spellings, with and without one leading blank, turn a
// connector into an OTHERWISE line. Any other text is treated as a condition.
bool IsOtherwise(const std::string& text) { return text == "OTHERWISE" || text == " OTHERWISE"; }

}  // namespace

// The lock lasts until the method returns, so the rows are copied while the table is held. On a
// failed search or a record shorter than 94 bytes the result is 0 and `first` stays as the caller
// set it.
int32_t LoadConditionRecords(CKvlExportView* view, int32_t key, int32_t* first) {
    const HostTableLock held(view->hostClient(), kConditionRowTable, 0);
    FoundHostRecords rows = FindHostRecordsByKey(view->hostClient(), kConditionRowTable, 0, key);
    if (rows.status != 0 || rows.recordSize < kRowBytes) return 0;
    KvlGraphState& state = *view->graph;
    // Taken before the rows are appended. With 12 records already in the store and 3 found,
    // `first` becomes 12 and the result 3: the pair that ConvertCondition takes as firstRow and
    // rowCount.
    if (first != nullptr) *first = static_cast<int32_t>(state.conditionRecords.size());
    for (size_t i = 0; i < rows.count(); ++i) {
        std::array<uint8_t, 94> row{};
        // A host record may be longer than 94 bytes; only its first 94 are kept.
        std::memcpy(row.data(), rows.record(i), row.size());
        state.conditionRecords.push_back(row);
    }
    return static_cast<int32_t>(rows.count());
}

// Both vectors grow by one in each call, so one number finds both forms of a condition.
// CopyConditionSlot checks its number against `slots` only and relies on this. Equal texts are not
// merged; each call makes a new slot.
int32_t StoreConditionText(CKvlExportView* view, const std::string& text, const std::string* mainframe) {
    KvlGraphState& state = *view->graph;
    state.slots.push_back(Kept(text));
    state.mainframeSlots.push_back(Kept(mainframe != nullptr ? *mainframe : text));
    return static_cast<int32_t>(state.slots.size()) - 1;
}

std::string CopyConditionSlot(const CKvlExportView* view, int32_t slot) {
    const KvlGraphState& state = *view->graph;
    if (slot < 0 || static_cast<size_t>(slot) >= state.slots.size()) return {};
    return view->mainframe != 0 ? state.mainframeSlots[static_cast<size_t>(slot)] : state.slots[static_cast<size_t>(slot)];
}

// Both texts come out empty when there is no host window, because the zeroed buffers are then read
// back untouched. Either output pointer may be null.
void ConvertCondition(CKvlExportView* view, int32_t conditionId, int32_t structureId, int32_t firstRow, int32_t rowCount,
                      int32_t numberFlag, std::string* text, std::string* mainframe) {
    std::vector<char> standard(kKvlConditionSlotBytes, 0), second(kKvlConditionSlotBytes, 0);
    const HWND host = view->hostClient().hostWindow();
    KvlGraphState& state = *view->graph;
    if (host != 0) {
        std::vector<uint8_t> rows;
        // The rows are packed one after another into a single buffer, since the host gets one
        // address for all of them.
        for (int32_t i = 0; i < rowCount; ++i) {
            const size_t at = static_cast<size_t>(firstRow + i);
            if (at < state.conditionRecords.size())
                rows.insert(rows.end(), state.conditionRecords[at].begin(), state.conditionRecords[at].end());
        }
        // Keeps at least one zeroed row in the buffer, so there is a real address to pass even
        // when the condition has no rows.
        rows.resize(std::max<size_t>(rows.size(), kRowBytes));
        // Seven fields of four bytes. Addresses travel as 32-bit tokens because a pointer may be
        // wider than its field. The order and offsets are the agreement with the host and must not
        // shift.
        std::array<uint8_t, 28> block{};
        const DWORD textToken = MakeAddressToken(standard.data());
        const DWORD rowsToken = MakeAddressToken(rows.data());
        const DWORD secondToken = MakeAddressToken(second.data());
        bytes::store_i32(block.data(), 0, conditionId);
        bytes::store_i32(block.data(), 4, structureId);
        bytes::store_u32(block.data(), 8, textToken);
        bytes::store_u32(block.data(), 12, rowsToken);
        bytes::store_i32(block.data(), 16, rowCount);
        bytes::store_i32(block.data(), 20, numberFlag);
        bytes::store_u32(block.data(), 24, secondToken);
        // SendMessage returns only after the window has handled the message, so the local buffers
        // outlive the host's use of them and the tokens can be released straight afterwards.
        SendMessageA(host, kConvertCondition, 0, reinterpret_cast<LPARAM>(block.data()));
        ReleaseAddressToken(secondToken);
        ReleaseAddressToken(rowsToken);
        ReleaseAddressToken(textToken);
    }
    // Whatever the host wrote, only what lies within the buffers counts.
    standard.back() = 0;
    second.back() = 0;
    if (text != nullptr) *text = Kept(standard.data());
    if (mainframe != nullptr) *mainframe = Kept(second.data());
}

// The slot number in `ref` steers the work: 0 or more reads the store, -1 gives an empty text, and
// -2 asks the host. A caller that wants a fresh conversion must therefore set -2 first.
std::string ConditionText(CKvlExportView* view, KvlConditionRef& ref, std::string* second, const KvlStructure* structure) {
    if (ref.slot >= 0) {
        // `second` gets the mainframe form whatever the view's option says; only the returned text
        // follows the option.
        if (second != nullptr) *second = view->graph->mainframeSlots[static_cast<size_t>(ref.slot)];
        return CopyConditionSlot(view, ref.slot);
    }
    // Without a decision, or with a branch number outside its branches, there is nothing to
    // convert; `second` is left unchanged.
    if (ref.slot == -1 || ref.decision == nullptr || ref.branch < 0 ||
        static_cast<size_t>(ref.branch) >= ref.decision->branches.size())
        return {};
    const KvlBranch& branch = ref.decision->branches[static_cast<size_t>(ref.branch)];
    std::string text, mainframe;
    ConvertCondition(view, branch.conditionId, structure != nullptr ? structure->id : 0, branch.firstRow, branch.rowCount, 0, &text,
                     &mainframe);
    if (second != nullptr) *second = mainframe;
    // The converted text is not stored here. Until the caller sets a slot or resets to -2, another
    // call with the same reference returns an empty text.
    ref.slot = -1;
    return view->mainframe != 0 ? mainframe : text;
}

std::string ControlConditionText(KvlControlConnector* connector, size_t limit) {
    if (!connector->hasConditions) return "NULL";
    CKvlExportView* view = connector->view;
    // -2 means that the joined text has not been built yet. The first call stores it, and later
    // calls read it from the slot, whatever limit they pass.
    if (connector->joinedSlot != -2) return CopyConditionSlot(view, connector->joinedSlot);
    std::string joined;
    bool any = false;
    for (KvlConditionRef& ref : connector->conditions) {
        // Forces a new conversion against the output structure of the connector's starting
        // activity, even if the reference already had a slot.
        ref.slot = -2;
        std::string second;
        const std::string text = ConditionText(view, ref, &second, connector->from != nullptr ? connector->from->output : nullptr);
        if (text.empty()) continue;
        ref.slot = StoreConditionText(view, text, &second);
        // The 5 is the length of " AND ". With a limit of 1500 and 1000 bytes joined, a text of
        // 495 still fits (1000 + 495 + 5 = 1500), while 496 ends the loop. The joined text thus
        // stops at a whole condition.
        if (limit < joined.size() + text.size() + 5) break;
        joined += any ? " AND " + text : text;
        any = true;
    }
    connector->joinedSlot = StoreConditionText(view, joined);
    return connector->conditions.empty() ? "NULL" : joined;
}

namespace {
void WriteControlLines(KvlControlConnector* connector, CKitGrid* grid, HFILE file);
}  // namespace

// Without the control flag only the CONTROL lines are left out; the data connectors of the pair
// are still written.
void WriteControlStatement(KvlControlConnector* connector, CKitGrid* grid, HFILE file) {
    CKvlActivity* from = connector->from;
    CKvlActivity* to = connector->to;
    if (from == nullptr || to == nullptr) return;
    const bool pseudo = from->kind == CKvlActivity::Source || from->kind == CKvlActivity::Sink ||
                        to->kind == CKvlActivity::Source || to->kind == CKvlActivity::Sink;
    if (pseudo) return;  // SOURCE's and SINK's data connectors follow the activity's statement
    if (connector->control != 0) WriteControlLines(connector, grid, file);
    WriteDataConnectors(file, from, to, 0);
}

namespace {

// Both activities must be non-null, which WriteControlStatement has checked. The conditions are
// gone through twice: once to look for OTHERWISE, then to write them.
void WriteControlLines(KvlControlConnector* connector, CKitGrid* grid, HFILE file) {
    CKvlActivity* from = connector->from;
    CKvlActivity* to = connector->to;
    CKvlExportView* view = connector->view;
    WriteKvlLine(file, "CONTROL FROM " + from->kvlName + " TO " + to->kvlName);
    bool otherwise = false;
    for (KvlConditionRef& ref : connector->conditions) {
        // A copy is used because ConditionText changes the slot. Turning -1 back into -2 makes a
        // condition that was converted before come out again instead of empty.
        KvlConditionRef copy = ref;
        if (copy.slot < 0) copy.slot = -2;
        const std::string text = ConditionText(view, copy, nullptr, from->output);
        if (!text.empty() && IsOtherwise(text)) {
            otherwise = true;
            break;
        }
    }
    // One OTHERWISE among the conditions replaces all the others.
    if (otherwise) {
        WriteKvlLine(file, "\t  OTHERWISE");
    } else {
        bool written = false;
        for (size_t i = 0; i < connector->conditions.size(); ++i) {
            KvlConditionRef copy = connector->conditions[i];
            if (copy.slot < 0) copy.slot = -2;
            const std::string text = Doubled(ConditionText(view, copy, nullptr, from->output));
            const bool last = i + 1 == connector->conditions.size();
            if (text.empty()) {
                // The quote opened on the WHEN line has to be closed even if the last condition is
                // empty, so it gets a line of its own. If no condition has text, there is no WHEN
                // line and no quote.
                if (last && written) WriteKvlLine(file, "\t \"");
                continue;
            }
            // The opening quote belongs to the first line written and the closing one to the last
            // condition. For A=1 and B=2 the lines are WHEN "(A=1) and AND (B=2)".
            if (!written) WriteKvlLine(file, last ? "\t WHEN \"(" + text + ")\"" : "\t WHEN \"(" + text + ")");
            else WriteKvlLine(file, last ? "\t  AND      (" + text + ")\"" : "\t  AND      (" + text + ")");
            written = true;
        }
    }
    CKitLink* route = nullptr;
    if (grid != nullptr) route = grid->FindLinkByElements(from, to);
    int32_t x1 = 0, y2 = 0, x2 = 0, y1 = 0;
    // The arguments go in the order x1, y2, x2, y1, not point by point; the pairs are put together
    // below.
    ConnectorBendPoints(route, &x1, &y2, &x2, &y1);
    const bool earlier = view->releaseCode <= kvl_view::FirstMessagingRelease;
    struct Point {
        int32_t x, y;
    };
    // Releases up to FirstMessagingRelease get the second point first, later ones the first point
    // first.
    const Point first = earlier ? Point{x2, y2} : Point{x1, y1};
    const Point second = earlier ? Point{x1, y1} : Point{x2, y2};
    const auto format = [earlier](const Point& p, bool firstFormat) {
        if (earlier)
            return (firstFormat ? "\tLAYOUT BEND_AT  XPOS=" : "\t       BEND_AT  XPOS=") + std::to_string(p.x) +
                   "   YPOS=" + std::to_string(p.y);
        return (firstFormat ? std::string("\tLAYOUT  XPOS ") : std::string("\t        XPOS ")) + std::to_string(p.x) +
               "   YPOS " + std::to_string(p.y);
    };
    bool firstWritten = false;
    // A zero coordinate means no bend here. If the first point is left out, the second one carries
    // the LAYOUT keyword: (0, 0) and (300, 200) give a single LAYOUT line for 300 and 200.
    if (first.x != 0 && first.y != 0) {
        WriteKvlLine(file, format(first, true));
        firstWritten = true;
    }
    if (second.x != 0 && second.y != 0) WriteKvlLine(file, format(second, !firstWritten));
}

}  // namespace
