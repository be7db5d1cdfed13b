// Export Design Flow: the current design-flow process as a grid of shapes, the lines between them
// and the long texts of some shapes (multi-shapes), in the ".adf" file that an outside design-flow
// tool reads. Shapes the file has no type for (phis, choices, decisions that are not binary) are
// bypassed: the connectors into them are joined to the connectors out of them.
#include "app/wfvalidation/design_flow.h"
#include "app/wfvalidation/design_flow_file.h"
#include "app/wfvalidation/wfvalidation_services.h"

#include "app/base/message_boxes.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/printing/rtf_writer.h"
#include "app/store/repository.h"
#include "app/wfvalidation/check_support.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace de = diagram_element;
namespace df = design_flow;
namespace adf = design_flow_file;

namespace {

// Writes the current process as a design-flow file. ExportDesignFlow first runs the design-flow
// check, which fills the marks in DesignFlowWork, and DesignFlowExport then reads those marks to
// decide how a task is drawn and which elements to skip. Shapes, lines and multi-shape texts go to
// three work files, because the header at the front of the result holds their counts, known only
// once everything is written. Lines come last, since exporting or bypassing an element may still
// change its connectors. Finally the header and the three work files are joined into the file the
// user chose.
constexpr uint8_t kAdfTaskKind = 1, kAdfProcessKind = 4, kAdfPhiKind = 6, kAdfDecisionKind = 8, kAdfGoToKind = 10, kAdfStopKind = 11,
                  kAdfAnnotationKind = 13, kAdfRoleKind = 14, kAdfGroupKind = 15, kAdfMultiInstanceKind = 16;
constexpr int32_t kWhite = 16777215;
// Longer texts are cut to this many bytes; the rest of the text field stays zero.
constexpr size_t kMultiTextFilled = 2960;
constexpr size_t kTargetNameLimit = 35;

// The abbreviation of the role a Role row assigns (row type 1, its owner a resource of table 3);
// other rows have none.
std::string RoleAbbreviation(const std::vector<uint8_t>& row) {
    namespace er = records::element_record;
    constexpr size_t kResourceAbbreviationAt = 130;
    constexpr uint8_t kRoleRow = 1;
    // The size is tested first because both the kind and the owner are read from inside the
    // record.
    if (row.size() < er::size.bytes || row[er::owner_kind.offset] != kRoleRow) return {};
    RecordCopies found;
    if (!RecordsWithKey(3, 0, bytes::load_i32(row.data(), er::owner.offset), found) || found.empty()) return {};
    return FixedText(found.front(), kResourceAbbreviationAt, 10);
}

// A working copy of one connector. Bypassing and go-tos change these entries and leave the diagram
// itself alone. A point of -1 means not set, and writeLine then puts in a default.
struct ConnectorEntry {
    int32_t connector = 0;
    int32_t source = 0, destination = 0;
    int16_t sourceSide = 2, destinationSide = 1;
    int16_t sourcePoint = -1, destinationPoint = -1;
    bool removed = false;
};

// One fixed-size shape record, built in memory and written in one piece. It starts as all zeros,
// so fields and slots that are not set stay blank; the multi-shape index starts at -1 because 0 is
// the number of the first multi-shape.
class ShapeRecord {
public:
    ShapeRecord(int16_t type, int32_t index) {
        put(adf::shape::kType, type);
        put(adf::shape::kId, static_cast<int16_t>(index));
        put(adf::shape::kMultiIndex, -1);
    }
    void put(size_t at, int16_t v) { bytes::store_u16(b_.data(), at, static_cast<uint16_t>(v)); }
    void putInt(size_t at, int32_t v) { bytes::store_i32(b_.data(), at, v); }
    int16_t type() const { return static_cast<int16_t>(bytes::load_u16(b_.data(), adf::shape::kType)); }
    // A slot is a 16-bit code followed by a zero-padded text. Text that is too long is cut to
    // leave room for one zero, and trailing spaces go after the cut, so a space that the cut
    // exposes is dropped too.
    void slot(int n, int16_t code, std::string text) {
        const size_t at = adf::shape::kSlots + static_cast<size_t>(n) * adf::shape::kSlotBytes;
        put(at, code);
        if (text.size() > adf::kTextBytes - 1) text.resize(adf::kTextBytes - 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // Clears the whole field first, so that a shorter text leaves nothing behind from an
        // earlier call on the same slot.
        std::memset(b_.data() + at + 2, 0, adf::kTextBytes);
        std::memcpy(b_.data() + at + 2, text.data(), text.size());
    }
    const uint8_t* data() const { return b_.data(); }

private:
    std::array<uint8_t, adf::kShapeBytes> b_{};
};

// The work files, written in the temp folder and copied into the design-flow file at the end.
struct WorkFiles {
    std::string folder;
    FILE* shapes = nullptr;
    FILE* lines = nullptr;
    FILE* multi = nullptr;
    // Raised only after a record has been written, since these numbers go into the header and a
    // reader compares them with the file size.
    int16_t shapeCount = 0, lineCount = 0, multiCount = 0;

    std::string path(const char* name) const { return folder + name; }
    // Returns false as soon as the temp folder is unknown, or when one of the three streams is
    // missing. Streams that did open stay open then, so the caller must follow a failure with
    // removeAll.
    bool open() {
        char temp[MAX_PATH + 1] = {};
        if (GetTempPathA(MAX_PATH, temp) == 0) return false;
        folder = MapWindowsPath(temp);
        if (!folder.empty() && folder.back() != '/') folder += '/';
        for (const char* n : {adf::kShapeWorkFile, adf::kLineWorkFile, adf::kMultiWorkFile}) std::remove(path(n).c_str());
        // The temp folder is shared: a link planted at a work file's name between the removal and
        // the creation is refused, never written through, and the work files are the user's alone.
        shapes = CreatePlainFileStream(path(adf::kShapeWorkFile).c_str(), "w+b", NewFileAccess::OwnerOnly);
        lines = CreatePlainFileStream(path(adf::kLineWorkFile).c_str(), "w+b", NewFileAccess::OwnerOnly);
        multi = CreatePlainFileStream(path(adf::kMultiWorkFile).c_str(), "w+b", NewFileAccess::OwnerOnly);
        return shapes && lines && multi;
    }
    // Writes out buffered data and clears the pointers, which lets removeAll call it again. It has
    // to run before CopyInto, which reopens the work files by name.
    void close() {
        for (FILE** f : {&shapes, &lines, &multi})
            if (*f) {
                std::fclose(*f);
                *f = nullptr;
            }
    }
    void removeAll() {
        close();
        for (const char* n : {adf::kShapeWorkFile, adf::kLineWorkFile, adf::kMultiWorkFile}) std::remove(path(n).c_str());
    }
};

class DesignFlowExport {
public:
    DesignFlowExport(DesignFlowWork& work, WorkFiles& files) : work_(work), files_(files) {}

    // Runs once per object: it loads the shared values, lists the connectors, writes shapes and
    // multi-shapes, and writes the lines at the end.
    void run() {
        {
            // The inner block ends this array's life before the helpers below create their own.
            ElementArray array;
            if (!array.ok()) return;
            count_ = array.count();
            lastConnector_ = array.lastConnector();
            // Rows and columns are found by dividing by this value, so it is kept at 1 or more.
            cell_ = std::max(1, ElementInt(array.at(0), de::kGridStep));
            // The records before the first element supply the colours; shape() later picks one by
            // record number, such as 5 for a task or 21 for a go-to.
            for (int32_t i = 0; i < de::kFirstElement && i < count_; ++i) colours_[i] = ElementInt(array.at(i), 35);
            pen_ = static_cast<int16_t>(bytes::load_u16(array.at(2), 4));
        }
        // The marks are indexed directly by element number from here on, so there must be one for
        // every element, including those the check did not touch.
        work_.marks.resize(static_cast<size_t>(count_));
        for (int32_t c = de::kFirstElement; c <= lastConnector_; ++c) {
            ConnectorEntry e;
            e.connector = c;
            e.source = FindConnectorSource(c);
            e.destination = FindConnectorTarget(c);
            // A connector leaving a decision at its bottom edge gets side 4 instead of the default
            // 2; writeLine may still turn it into 3.
            if (df::KindAt(e.source) == kAdfDecisionKind && leavesAtBottom(c, e.source)) e.sourceSide = 4;
            connectors_.push_back(e);
        }
        for (int32_t i = lastConnector_ + 1; i < count_; ++i) {
            if (i < de::kFirstElement) continue;
            const DesignElementMark& m = work_.marks[static_cast<size_t>(i)];
            // Elements already handled are passed over, and a decision marked as folded gets
            // neither a shape nor a bypass here.
            if (m.done || (m.flag && m.code == design_mark::kFoldedDecision)) continue;
            // False means that no shape stands for the element, so its connectors have to be
            // joined past it.
            if (!exportElement(i)) bypass(i);
        }
        for (int32_t i = std::max(lastConnector_ + 1, de::kFirstElement); i < count_; ++i)
            if (df::KindAt(i) == kAdfPhiKind && !work_.marks[static_cast<size_t>(i)].done) bypass(i);
        // Entries without a real element at both ends are left out, as are those that a bypass has
        // replaced.
        for (const ConnectorEntry& e : connectors_)
            if (!e.removed && e.source > 0 && e.destination > 0) writeLine(e);
    }

private:
    bool leavesAtBottom(int32_t connector, int32_t decision) {
        ElementArray array;
        if (!array.isElement(connector) || !array.isElement(decision)) return false;
        // Allows a gap of 2 units: with the decision's bottom at 120, a connector top of 121
        // counts as touching and one of 124 does not.
        return std::abs(ElementInt(array.at(connector), de::kTop) - ElementInt(array.at(decision), de::kBottom)) <= 2;
    }

    // Gives 0 for an index that is not an element, so row() and column() then give 0 as well.
    int32_t elementInt(int32_t index, int32_t at) {
        ElementArray array;
        return array.isElement(index) ? ElementInt(array.at(index), at) : 0;
    }
    // Whole-number division gives the grid cell: a top of 130 with cells of 40 lies in row 3.
    int16_t row(int32_t index) { return static_cast<int16_t>(elementInt(index, de::kTop) / cell_); }
    int16_t column(int32_t index) { return static_cast<int16_t>(elementInt(index, de::kLeft) / cell_); }

    // Starts a record with its place on the grid. A negative colour record leaves the colour at
    // zero, for callers that set their own.
    ShapeRecord shape(int16_t type, int32_t index, int32_t colourRecord) {
        ShapeRecord s(type, index);
        s.put(adf::shape::kRow, row(index));
        s.put(adf::shape::kColumn, column(index));
        if (colourRecord >= 0) s.putInt(adf::shape::kColour, colours_[colourRecord]);
        return s;
    }

    static std::string Abbreviation(const std::vector<uint8_t>& r) { return FixedText(r, df::kAbbreviationAt, 4); }
    // Returns the mark's text and tells through shown whether there is a mark at all; callers pass
    // limit 1 for joins and 0 for splits.
    static std::string JoinOrSplit(int32_t value, bool* shown, int32_t limit) {
        char text[12] = {};
        *shown = FormatMarkValue(value, text, limit) != 0;
        return text;
    }

    // Picks the writer by element kind. True means the element is dealt with; false makes run()
    // bypass it, which also happens when its record cannot be read.
    bool exportElement(int32_t index) {
        std::vector<uint8_t> r;
        const uint8_t kind = df::KindAt(index);
        if (!df::ElementRecordAt(index, r)) return false;
        const DesignElementMark& m = work_.marks[static_cast<size_t>(index)];
        switch (kind) {
        case kAdfTaskKind:
            // The same kind of element becomes a routing shape or a plain task, depending on the
            // mark the check left on it.
            if (m.flag && (m.code == design_mark::kSplitsItself || m.code == design_mark::kChooses ||
                           m.code == design_mark::kSplitsThroughDecision))
                return routingTask(index, r, m.code);
            return task(index, r);
        case kAdfProcessKind: return processElement(index, r);
        case kAdfDecisionKind: return binaryDecision(index, r);
        case kAdfGoToKind: return goTo(index, r);
        case kAdfStopKind:
            // A stop with a nonzero value here gets no "End" shape and is bypassed.
            if (bytes::load_i32(r.data(), df::kStopAt) != 0) return false;
            return emit(index, [&] {
                ShapeRecord s = shape(15, index, 23);
                s.slot(0, 5, "End");
                return s;
            }());
        case kAdfAnnotationKind: return annotation(index, r);
        case kAdfRoleKind: return role(index, r);
        case kAdfGroupKind: return activityGroup(index, r);
        case kAdfMultiInstanceKind: return multiInstance(index, r);
        default: return false;
        }
    }

    // The common last step for shapes. It marks the element as done, so later passes skip it, and
    // returns true so that callers can pass the result straight on.
    bool emit(int32_t index, const ShapeRecord& s) {
        if (std::fwrite(s.data(), adf::kShapeBytes, 1, files_.shapes) == 1) ++files_.shapeCount;
        work_.marks[static_cast<size_t>(index)].done = 1;
        return true;
    }

    // A multi-shape record for the shape; its number, -1 when it could not be written.
    int16_t multiShape(int16_t type, const std::string& text) {
        std::array<uint8_t, adf::kMultiBytes> m{};
        bytes::store_u16(m.data(), adf::multi::kType, static_cast<uint16_t>(type));
        bytes::store_u16(m.data(), adf::multi::kId, static_cast<uint16_t>(files_.multiCount));
        // -1 says that no further record continues this text.
        bytes::store_u16(m.data(), adf::multi::kNext, static_cast<uint16_t>(-1));
        std::memcpy(m.data() + adf::multi::kText, text.data(), std::min(text.size(), kMultiTextFilled));
        if (std::fwrite(m.data(), m.size(), 1, files_.multi) != 1) return -1;
        // The number handed out is the record's position in the multi-shape file: the first is 0,
        // matching the id stored above.
        return files_.multiCount++;
    }

    bool task(int32_t index, const std::vector<uint8_t>& r) {
        bool join = false, split = false;
        const std::string joinText = JoinOrSplit(bytes::load_i32(r.data(), df::kJoinAt), &join, 1);
        const std::string splitText = JoinOrSplit(bytes::load_i32(r.data(), df::kSplitAt), &split, 0);
        // The type tells which marks the task carries: 1 for none, 2 for a join, 3 for a split, 4
        // for both.
        ShapeRecord s = shape(static_cast<int16_t>(join && split ? 4 : split ? 3 : join ? 2 : 1), index, 5);
        s.slot(0, 5, df::RecordName(r, 39));
        if (join) s.slot(1, 10, joinText);
        if (split) s.slot(2, 11, splitText);
        s.slot(3, 7, Abbreviation(r));
        if (r[df::kAutomaticAt]) s.slot(4, 6, "Automatic");
        // Looks through the outgoing connectors for a phi with a division text and uses the first
        // one found; blank texts do not count.
        for (int32_t c : df::OutgoingOf(index)) {
            const int32_t t = FindConnectorTarget(c);
            if (df::KindAt(t) != kAdfPhiKind) continue;
            const std::string division = GetPhiDivisionText(t);
            if (division.empty() || division == " ") continue;
            s.slot(5, 3, division);
            s.put(adf::shape::kDivision, 1);
            break;
        }
        return emit(index, s);
    }

    std::string routingText(int32_t decisionCount, bool choose) {
        return choose ? "Choose " + std::to_string(decisionCount) : std::string("Multi-thread");
    }

    // Builds one line per target, ordered by branch number and, for equal branches, by element
    // index. Targets 52 on branch 2 and 47 on branch 1 give the name of 47 first. A target whose
    // record cannot be read still adds an empty line.
    std::string targetNames(const std::vector<int32_t>& targets) {
        std::vector<std::pair<int32_t, int32_t>> byBranch;
        for (int32_t t : targets) byBranch.push_back({work_.marks[static_cast<size_t>(t)].branch, t});
        std::stable_sort(byBranch.begin(), byBranch.end());
        std::string text;
        for (const auto& [branch, t] : byBranch) {
            std::vector<uint8_t> r;
            text += "\r\n" + (df::ElementRecordAt(t, r) ? df::RecordName(r, kTargetNameLimit) : std::string());
        }
        return text;
    }

    bool routingTask(int32_t index, const std::vector<uint8_t>& r, uint8_t code) {
        const bool throughDecision = code != design_mark::kSplitsItself;
        int32_t from = index;
        if (throughDecision) {
            // When the task routes through a decision, the branches start at that decision, so it
            // is found over the task's first outgoing connector. Without one, the task itself
            // stays the starting point.
            const std::vector<int32_t> out = df::OutgoingOf(index);
            if (!out.empty()) from = FindConnectorTarget(out[0]);
        }
        std::vector<int32_t> targets = df::TargetsByBottom(from);
        std::vector<uint8_t> decision;
        int32_t choices = static_cast<int32_t>(targets.size());
        if (throughDecision && df::ElementRecordAt(from, decision)) choices = static_cast<int32_t>(targets.size());
        const std::string head = routingText(choices, code == design_mark::kChooses);
        ShapeRecord s = shape(static_cast<int16_t>(throughDecision ? 5 : 6), index, 5);
        s.slot(0, 7, head);
        s.slot(1, 6, df::RecordName(r, 39));
        s.slot(2, 7, Abbreviation(r));
        s.put(adf::shape::kEntries, static_cast<int16_t>(df::OutgoingOf(from).size()));
        // The multi-shape repeats the heading and adds the target names, which are too many for
        // the shape's own slots.
        s.put(adf::shape::kMultiIndex, multiShape(s.type(), head + targetNames(targets)));
        return emit(index, s);
    }

    bool processElement(int32_t index, const std::vector<uint8_t>& r) {
        const uint8_t routing = r[df::kProcessRoutingAt];
        bool join = false;
        const std::string joinText = JoinOrSplit(bytes::load_i32(r.data(), df::kJoinAt), &join, 1);
        // Routing 1 gives type 5. Routing 2 gives type 6, or 24 when there is a join, and only
        // type 24 fills the slot with the join text.
        const int16_t type = routing == 1 ? 5 : routing == 2 ? (join ? 24 : 6) : -1;
        const std::string head = routing == 1 ? "Choose " + std::to_string(bytes::load_i32(r.data(), df::kCountAt))
                                              : std::string("Multi-thread");
        ShapeRecord s = shape(type, index, 13);
        s.slot(0, 7, head);
        s.slot(1, 6, df::RecordName(r, 39));
        std::vector<uint8_t> process;
        // The field takes 11 bytes from offset 565, so the record must hold at least 576 bytes
        // before it is read.
        if (RecordByKey(45, 0, bytes::load_i32(r.data(), df::kProcessAt), process) && process.size() >= 576)
            s.slot(2, 7, FixedText(process, 565, 11));
        if (type == 24) s.slot(3, 13, joinText);
        SubprocessLists lists;
        std::string text = head;
        // The names of the subprocess's tasks are added only when its structure check returns 0;
        // otherwise the text is just the heading.
        if (CheckSubprocessStructure(bytes::load_i32(r.data(), df::kProcessAt), routing, 0, lists) == 0)
            for (const SubprocessEntry& t : lists.tasks) text += "\r\n" + t.name;
        s.put(adf::shape::kEntries, static_cast<int16_t>(lists.tasks.size() + 1));
        s.put(adf::shape::kMultiIndex, multiShape(type, text));
        return emit(index, s);
    }

    bool binaryDecision(int32_t index, const std::vector<uint8_t>& r) {
        std::vector<uint8_t> definition;
        // Byte 48 of the definition must be 2 for a decision to get a shape. One with another
        // value, or without a readable definition, returns false and is bypassed.
        if (!RecordByKey(39, 0, bytes::load_i32(r.data(), df::kDefinitionAt), definition) || definition.size() <= 48 ||
            definition[48] != 2)
            return false;
        ShapeRecord s = shape(10, index, 3);
        s.slot(0, 5, df::RecordName(r, 39));
        s.slot(1, 4, "No");
        s.slot(2, 3, "Yes");
        s.slot(3, 2, "No");
        return emit(index, s);
    }

    bool goTo(int32_t index, const std::vector<uint8_t>& r) {
        const bool in = !df::IncomingOf(index).empty(), out = !df::OutgoingOf(index).empty();
        // Incoming connectors decide before outgoing ones. With byte 351 set the type is 13 for
        // incoming, 14 for outgoing only; without it, 11 and 12. A go-to with no connectors is 11
        // either way.
        int16_t type = 11;
        if (r[351]) type = in ? 13 : out ? 14 : 11;
        else type = in ? 11 : out ? 12 : 11;
        ShapeRecord s = shape(type, index, 21);
        s.slot(0, 5, FixedText(r, df::kAbbreviationAt, 4));
        s.slot(1, static_cast<int16_t>(type == 14 ? 2 : 4), df::RecordName(r, 39));
        // Types 13 and 14 attach their lines at other sides than the defaults. Changing the
        // entries here works because the lines are written after all shapes.
        for (ConnectorEntry& e : connectors_) {
            if (type == 13 && e.destination == index) e.destinationSide = 2;
            if (type == 14 && e.source == index) e.sourceSide = 4;
        }
        return emit(index, s);
    }

    bool annotation(int32_t index, const std::vector<uint8_t>& r) {
        ShapeRecord s = shape(16, index, -1);
        s.putInt(adf::shape::kColour, kWhite);
        s.slot(0, 5, df::RecordName(r, 39));
        std::string text;
        int32_t length = 0;
        if (HGLOBAL block = ReadLongText(elementInt(index, de::kAux1), &length, 1)) {
            if (const auto* t = static_cast<const char*>(GlobalLock(block))) {
                // Copies up to the first zero, but no more than the reported length, and treats a
                // negative length as empty.
                text.assign(t, strnlen(t, static_cast<size_t>(std::max(0, length))));
                GlobalUnlock(block);
            }
            // The block belongs to this method once ReadLongText has returned it, so it is freed
            // even when locking fails.
            GlobalFree(block);
        }
        s.put(adf::shape::kMultiIndex, multiShape(16, text));
        return emit(index, s);
    }

    bool role(int32_t index, const std::vector<uint8_t>& r) {
        ShapeRecord s = shape(17, index, 23);
        s.slot(0, 5, df::RecordName(r, 39));
        s.slot(1, 2, RoleAbbreviation(r));
        int32_t maxX = 0, maxY = 0;
        GetDiagramExtent(&maxX, &maxY);
        // A role reaches down to the row before the next role, or to the end of the diagram when
        // none follows. With this role in row 2, another in row 6 and the diagram ending at row
        // 10, bottom becomes 5 and the entries 4.
        int32_t bottom = maxY / cell_;
        const int32_t top = row(index);
        for (int32_t i = de::kFirstElement; i < count_; ++i) {
            if (i == index || df::KindAt(i) != kAdfRoleKind) continue;
            const int32_t other = row(i);
            if (other > top && other - 1 < bottom) bottom = other - 1;
        }
        s.put(adf::shape::kEntries, static_cast<int16_t>(bottom - top + 1));
        return emit(index, s);
    }

    // Top and left edges round up past 0.3 of a cell, bottom and right come down one below 0.7.
    static int32_t GridEdge(int32_t coordinate, int32_t offset, int32_t cell, bool startEdge) {
        // With an offset of 10 and cells of 40, coordinate 150 gives 3.5: as a start edge it
        // becomes 4, as an end edge 2. A group thus keeps just the cells it mostly covers.
        const double v = static_cast<double>(coordinate - offset) / cell;
        double whole = std::floor(v);
        const double fraction = v - whole;
        if (startEdge && fraction > 0.3) whole += 1;
        if (!startEdge && fraction < 0.7) whole -= 1;
        return std::max(0, static_cast<int32_t>(whole));
    }

    bool activityGroup(int32_t index, const std::vector<uint8_t>& r) {
        int32_t offsetTop = 0, offsetLeft = 0;
        GetToolboxOffset(&offsetTop, &offsetLeft);
        const int32_t top = GridEdge(elementInt(index, de::kTop), offsetTop, cell_, true);
        const int32_t left = GridEdge(elementInt(index, de::kLeft), offsetLeft, cell_, true);
        const int32_t bottom = GridEdge(elementInt(index, de::kBottom), offsetTop, cell_, false);
        const int32_t right = GridEdge(elementInt(index, de::kRight), offsetLeft, cell_, false);
        // Set before the size test, so that a group too small to cover a cell is dropped without
        // being bypassed.
        work_.marks[static_cast<size_t>(index)].done = 1;
        if (bottom < top || right < left) return true;
        // Built directly rather than through shape(), because the row and column here come from
        // the rounded edges.
        ShapeRecord s(23, index);
        s.put(adf::shape::kRow, static_cast<int16_t>(top));
        s.put(adf::shape::kColumn, static_cast<int16_t>(left));
        s.put(adf::shape::kEndRow, static_cast<int16_t>(bottom));
        s.put(adf::shape::kEndColumn, static_cast<int16_t>(right));
        s.put(adf::shape::kGroup, 1);
        s.slot(0, 6, df::RecordName(r, 39));
        if (r[df::kAutomaticAt]) s.slot(1, 7, "Automatic");
        return emit(index, s);
    }

    bool multiInstance(int32_t index, const std::vector<uint8_t>& r) {
        // A nonzero value marks the waiting form, which changes the type, the slot code and the
        // wording of the text.
        const bool waiting = elementInt(index, 39) != 0;
        const std::string name = df::RecordName(r, 39) + " " + FixedText(r, df::kAbbreviationAt, 4);
        ShapeRecord s = shape(static_cast<int16_t>(waiting ? 19 : 18), index, 31);
        s.slot(0, static_cast<int16_t>(waiting ? 2 : 7), name);
        const std::string text = std::string(waiting ? "Wait: Multi-instance" : "Create: multi-instance") +
                                 "\r\nName: " + name + "\r\nNumber: " +
                                 std::to_string(bytes::load_i32(r.data(), df::kInstancesAt));
        s.put(adf::shape::kMultiIndex, multiShape(s.type(), text));
        return emit(index, s);
    }

    // Joins every incoming connector to every outgoing one: 2 in and 3 out make 6 new entries.
    // With nothing going out, the incoming ones simply disappear. New entries join the same list,
    // so a chain of bypassed elements is resolved step by step.
    void bypass(int32_t index) {
        std::vector<size_t> incoming, outgoing;
        for (size_t i = 0; i < connectors_.size(); ++i) {
            if (connectors_[i].removed) continue;
            if (connectors_[i].destination == index) incoming.push_back(i);
            if (connectors_[i].source == index) outgoing.push_back(i);
        }
        for (size_t i : incoming) connectors_[i].removed = true;
        std::vector<ConnectorEntry> copies;
        for (size_t o : outgoing) {
            connectors_[o].removed = true;
            for (size_t i : incoming) {
                // The copy keeps the outgoing connector's number and destination and takes its
                // source, side and point from the incoming one.
                ConnectorEntry e = connectors_[o];
                e.removed = false;
                e.source = connectors_[i].source;
                e.sourceSide = connectors_[i].sourceSide;
                e.sourcePoint = connectors_[i].sourcePoint;
                copies.push_back(e);
            }
        }
        connectors_.insert(connectors_.end(), copies.begin(), copies.end());
        if (index >= 0 && static_cast<size_t>(index) < work_.marks.size()) work_.marks[static_cast<size_t>(index)].done = 1;
    }

    // Expects both ends to be valid element numbers, as run() ensures for zero and below, because
    // the branch lookup indexes the marks with the destination.
    void writeLine(const ConnectorEntry& e) {
        std::array<uint8_t, adf::kLineBytes> l{};
        auto put = [&](size_t at, int32_t v) { bytes::store_u16(l.data(), at, static_cast<uint16_t>(static_cast<int16_t>(v))); };
        int16_t sourceSide = e.sourceSide;
        // A line from the bottom of a decision to an element in a higher row is given side 3
        // instead of 4.
        if (sourceSide == 4 && df::KindAt(e.source) == kAdfDecisionKind && row(e.destination) < row(e.source)) sourceSide = 3;
        int16_t destinationSide = e.destinationSide;
        const int32_t lineType = GetLinkLineType(df::ObjectIdAt(e.connector));
        if (lineType == 1 || lineType == 3) {
            std::vector<uint8_t> r;
            if (df::KindAt(e.source) == kAdfTaskKind && df::ElementRecordAt(e.source, r) && bytes::load_i32(r.data(), df::kSplitAt) != 0)
                sourceSide = 8;
            if (df::KindAt(e.destination) == kAdfTaskKind && df::ElementRecordAt(e.destination, r) &&
                bytes::load_i32(r.data(), df::kSplitAt) != 0)
                destinationSide = 8;
        }
        const auto branchOf = [&](int32_t element) {
            const DesignElementMark& m = work_.marks[static_cast<size_t>(element)];
            return m.flag && m.code == design_mark::kBranch ? m.branch : 0;
        };
        put(adf::line::kType, 9);
        put(adf::line::kId, e.connector);
        put(adf::line::kSource, e.source);
        put(adf::line::kDestination, e.destination);
        put(adf::line::kSourceSide, sourceSide);
        put(adf::line::kSourcePoint, e.sourcePoint >= 0 ? e.sourcePoint : 0);
        put(adf::line::kDestinationSide, destinationSide);
        // Without a set point, the destination's branch number is used, or 0 when the check did
        // not mark it as a branch.
        put(adf::line::kDestinationPoint, e.destinationPoint >= 0 ? e.destinationPoint : branchOf(e.destination));
        put(adf::line::kPen, pen_);
        bytes::store_i32(l.data(), adf::line::kColour, colours_[0]);
        if (std::fwrite(l.data(), l.size(), 1, files_.lines) == 1) ++files_.lineCount;
    }

    DesignFlowWork& work_;
    WorkFiles& files_;
    // Bypassed entries are flagged and not erased, because bypass() works with positions in this
    // list.
    std::vector<ConnectorEntry> connectors_;
    int32_t count_ = 0, lastConnector_ = 34, cell_ = 1;
    int32_t colours_[35] = {};
    int16_t pen_ = 0;
};

// Appends a work file to the target and then deletes it, even if writing failed. A work file that
// cannot be opened also counts as a failure.
bool CopyInto(FILE* target, const std::string& path) {
    FILE* from = std::fopen(path.c_str(), "rb");
    if (!from) return false;
    char buffer[4096];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        if (std::fwrite(buffer, 1, n, target) != n) ok = false;
    std::fclose(from);
    std::remove(path.c_str());
    return ok;
}

}  // namespace

// Returns 0 when a name was chosen. The filter is a list of label and pattern, separated by zeros
// and closed by an additional zero.
int32_t AskAdfFileName(HWND owner, std::string* path, bool save) {
    return AskOrgFolderFileName(owner, "ADF File\0*.adf\0\0", ".ADF", save, path);
}

// Returns -30 when the process cannot be opened and otherwise the result of the check, also when
// the user cancels or the file cannot be written; those failures do not show in the return value.
int32_t ExportDesignFlow(int32_t processId) {
    DesignFlowScope scope(processId);
    if (!scope.ok()) return -30;
    DesignFlowWork work;
    work.collect = true;
    // Must come before the export, which takes its marks from this work object.
    const int32_t result = RunDesignFlowCheck(processId, work);
    WorkFiles files;
    if (!files.open()) {
        files.removeAll();
        return result;
    }
    DesignFlowExport(work, files).run();
    // Closing brings the buffered records to disk before CopyInto reads the files by name.
    files.close();
    std::string target;
    if (AskAdfFileName(0, &target, true) != 0) {
        files.removeAll();
        return result;
    }
    const std::string path = MapWindowsPath(target);
    std::remove(path.c_str());
    FILE* out = CreatePlainFileStream(target.c_str(), "wb");
    if (!out) {
        files.removeAll();
        return result;
    }
    std::array<uint8_t, adf::kHeaderBytes> header{};
    const int16_t values[7] = {adf::kHeaderBytes, files.shapeCount, files.lineCount, files.multiCount,
                               adf::kShapeBytes,  adf::kLineBytes,  adf::kMultiBytes};
    // The seven values are the same ones, in the same order, that WriteDesignFlowDump tests
    // against the file size.
    for (size_t i = 0; i < 7; ++i) bytes::store_u16(header.data(), 2 * i, static_cast<uint16_t>(values[i]));
    bool ok = std::fwrite(header.data(), header.size(), 1, out) == 1;
    // The order shapes, lines, multi-shapes is fixed by the format. CopyInto stands before ok in
    // the expression, so the remaining work files are still copied and deleted after an earlier
    // failure.
    for (const char* n : {adf::kShapeWorkFile, adf::kLineWorkFile, adf::kMultiWorkFile})
        ok = CopyInto(out, files.path(n)) && ok;
    // Closing may be the first moment a full disk shows up, so its result counts too; on failure
    // the partial file is deleted.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        ShowErrorBox(0, ("The design flow file " + target + " could not be written.").c_str(), 0, MB_OK | MB_ICONSTOP);
        return result;
    }
    ShowInfoBox(0, "Export to design flow completed", 0, MB_OK | MB_ICONINFORMATION);
    return result;
}
