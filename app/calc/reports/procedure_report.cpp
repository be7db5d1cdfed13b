// The Procedure Report. The step walk reads each process's diagram once, while that process is
// current, into a snapshot of its shapes and connectors; numbering, the rows and the report rows
// are then computed from the snapshots, so that the rows of sub-processes never need their process
// reopened. Every store grows as it fills, and every chain it follows (parent procedures,
// enclosing sub-processes) is bounded.
#include "app/calc/reports/procedure_report.h"

#include "app/base/typed_value_text.h"
#include "app/calc/reports/process_query.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/orgdialogs/org_services.h"
#include "app/printing/rtf_writer.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

namespace pt = records::procedure_table;
namespace pdt = records::procedure_detail_table;
namespace plt = records::procedure_link_table;
namespace prl = records::goal_rule_link_table;
namespace prc = records::process_record;
namespace cht = records::choice_table;
namespace elr = records::element_record;
namespace phu = records::phi_use_record;

// Element kinds the walk tells apart.
constexpr uint8_t kTaskStep = 1, kSubProcessStep = 4, kPhiShape = 6, kDecisionStep = 8, kGoToShape = 10,
                  kStopStep = 11, kChoiceStep = 12, kAnnotationShape = 13;

// Fields the Part's records add to the layouts shared with the other readers.
constexpr size_t kLinkKindByte = 16, kLinkLocationByte = 17;
constexpr int32_t kParentLinkSearchField = 2;  // table 79: the procedure whose parent is sought
constexpr int32_t kProcessProcedureField = records::index_of(prc::fields, prc::procedure);  // table 45
constexpr int32_t kChoiceDecisionField = 2;    // table 47
// The path length counts the procedure itself, so at most nine parents stand before it.
constexpr size_t kMaxPathProcedures = 10, kNumberPathChars = 50;
// In diagram units and compared with "less than", so a distance of 2 still counts as touching and
// 3 does not.
constexpr int32_t kBranchTolerance = 3;

// String ids.
constexpr int32_t kStateStrings = 1420, kDescriptionString = 1430, kWhenToUseString = 1431, kNeedToKnowString = 1432,
                  kUsersString = 1433, kLocationStrings = 1450, kTitleString = 1460, kReferencesString = 1461,
                  kRulesString = 1462, kStepsString = 1463, kInputsString = 1464, kOutputsString = 1465,
                  kPrimaryString = 1466, kOthersString = 1467, kVersionString = 1468, kCreatedString = 1469,
                  kRevisedString = 1470, kStateString = 1471, kResponsibleString = 1472, kProcessString = 1473,
                  kStepTypeStrings = 1600, kStopString = 1611;

constexpr RtfTextFormat kReportTitleLook{18, 1, 0, 1, RtfAlign::Centre};
constexpr RtfTextFormat kReportHeadingLook{14, 1, 0, 0};
constexpr RtfTextFormat kReportNumberLook{18, 1, 0, 0};
constexpr RtfTextFormat kReportLabelLook{10, 1, 0, 0};
constexpr RtfTextFormat kReportTextLook{10, 0, 0, 0};
constexpr RtfTextFormat kReportProcessLook{12, 1, 0, 0};
constexpr RtfTextFormat kReportProcessTextLook{12, 0, 0, 0};

// ---- Records and texts ----

using ReportRecord = std::vector<uint8_t>;

// Takes the first record found that is long enough to be read at fixed offsets. Key 0, a failed
// search and records that are too short give an empty record, which RecordI32, RecordByte and
// RecordText read as 0 or as empty text, so most callers need no test of their own.
ReportRecord FindReportRecord(int32_t table, int32_t field, int32_t key, size_t minimum) {
    std::vector<ReportRecord> found;
    if (key == 0 || !FindRecordsLocked(table, field, key, found)) return {};
    for (ReportRecord& r : found)
        if (r.size() >= minimum) return r;
    return {};
}

int32_t RecordI32(const ReportRecord& r, size_t offset) { return r.size() >= offset + 4 ? bytes::load_i32(r.data(), offset) : 0; }
uint8_t RecordByte(const ReportRecord& r, size_t offset) { return r.size() > offset ? r[offset] : 0; }

// A text field trimmed as names are shown: blanks off both ends, cut at `limit` bytes without
// splitting a double-byte character.
std::string TrimmedTo(std::string text, int limit) {
    // TrimName works in place, so the text is padded with zero bytes to at least limit + 1: "AB"
    // with a limit of 35 becomes 36 bytes long. The return statement then cuts at the first zero.
    text.resize(std::max<size_t>(text.size(), static_cast<size_t>(limit)) + 1, '\0');
    TrimName(text.data(), limit);
    return std::string(text.c_str());
}

// A field that fills its full width may have no terminating zero, so the length is limited to the
// width. A record that ends before the field does gives an empty text.
std::string RecordText(const ReportRecord& r, size_t offset, size_t bytes, int limit) {
    if (r.size() < offset + bytes) return {};
    const char* p = reinterpret_cast<const char*>(r.data() + offset);
    return TrimmedTo(std::string(p, strnlen(p, bytes)), limit);
}

std::string ReportString(int32_t id) {
    char text[300] = {};
    LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), text, static_cast<int>(sizeof text));
    return text;
}

std::string ProcessNameText(int32_t processId) {
    char name[300] = {};
    ReadProcessName(processId, name);
    return TrimmedTo(name, 235);
}

std::string RoleNameText(int32_t role) {
    char name[300] = {};
    int32_t ignored = 0;
    GetResourceNameAndKind(role, name, &ignored);
    return TrimmedTo(name, 35);
}

// Puts a carriage return between the lines and none after the last, so the lines "a", "" and "b"
// give "a", two returns and "b".
std::string JoinedForCell(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
    return text;
}

// A note's general section for a table cell: its lines as paragraphs of the cell.
std::string NoteCellText(int32_t noteKey) { return JoinedForCell(NoteLines(NoteSectionText(noteKey, 0))); }

// A note's lines as paragraph text, each line a paragraph of its own.
void WriteNoteParagraphs(const std::string& text, const RtfTextFormat& look) {
    // Starts a new paragraph before each line except the first and leaves the last one open. The
    // text therefore continues the paragraph the caller began, and the caller has to end it. A
    // note without text writes nothing.
    const std::vector<std::string> lines = NoteLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) WriteRtfParagraphs(1);
        WriteRtfText(lines[i], &look);
    }
}

// The width is a fraction, such as 4/9 for the description of a step. An underlined cell gets a
// bottom border, which the header rows use.
RtfTableCell ReportCell(std::string text, int32_t bold, float width, RtfAlign alignment = RtfAlign::Left,
                        bool underlined = false) {
    RtfTableCell c;
    c.text = std::move(text);
    c.bold = bold;
    c.width = width;
    c.alignment = alignment;
    if (underlined) {
        c.border = 2;
        c.bottom = 1;
    }
    return c;
}

void WriteReportHeading(int32_t id) {
    WriteRtfLine(ReportString(id), &kReportHeadingLook);
    WriteRtfParagraphs(1);
}

// ---- Making a process current for one query ----

// Runs `query` with the process current; false (and nothing run) for id 0 or a process that
// cannot be opened, so that a query never reads whatever process happens to be current.
template <class Query>
bool RunOnProcess(int32_t processId, Query&& query) {
    // Remembers the current process and returns to it afterwards. Calls may be nested: while
    // QuerySteps holds one process, expandSubProcess opens another, and each call goes back to the
    // process it found.
    if (processId == 0) return false;
    const int32_t previous = CurrentProcessId();
    const int32_t code = OpenProcessForQuery(processId, previous);
    if (code == process_query::NotOpened) return false;
    // The process that is current after opening is checked as well. If it is another one, the
    // opening is undone with the code it returned and the query does not run.
    if (CurrentProcessId() != processId) {
        RestoreCurrentProcess(processId, previous, code);
        return false;
    }
    query();
    RestoreCurrentProcess(processId, previous, code);
    return true;
}

// ---- The diagram as the walk sees it ----

struct WalkConnector {
    int32_t target = 0;  // shape index; 0 none
    // Where the connector begins horizontally; DecisionBranch compares it with the right edge of
    // the decision.
    int32_t startX = 0;
    // Marked links are passed over by the step walk.
    bool marked = false;
};

struct WalkShape {
    uint8_t kind = 0;
    // left puts the users in order, top the branches of a step, and right tells the two exits of a
    // decision apart.
    int32_t left = 0, top = 0, right = 0;
    int32_t objectId = 0;
    std::vector<WalkConnector> out;
    std::vector<WalkConnector> in;  // target holds the source shape
};

struct WalkProcess {
    std::map<int32_t, WalkShape> shapes;  // by diagram index, in diagram order
    std::unordered_map<int32_t, ReportRecord> elements;  // table 15 by key (the shapes' object id)
    std::vector<ReportRecord> elementList;                // table 15 in key order
    const WalkShape* shape(int32_t index) const {
        auto it = shapes.find(index);
        return it == shapes.end() ? nullptr : &it->second;
    }
    const ReportRecord* element(int32_t objectId) const {
        auto it = elements.find(objectId);
        return it == elements.end() ? nullptr : &it->second;
    }
    // Both the object id and the kind have to agree; 0 when no shape fits.
    int32_t shapeOfObject(int32_t objectId, uint8_t kind) const {
        for (const auto& [index, s] : shapes)
            if (s.objectId == objectId && s.kind == kind) return index;
        return 0;
    }
};

bool IsLinkMarked(int32_t objectId) { return objectId != 0 && GetLinkMarkByte(objectId) == 1; }

// The current process's diagram and element records.
WalkProcess ReadWalkProcess() {
    // Reads whichever process is current, so the caller has to open the right one first.
    WalkProcess p;
    std::map<int32_t, std::vector<uint8_t>> shapeRecords;
    std::unordered_map<int32_t, std::vector<uint8_t>> connectorRecords;
    {
        // The bytes needed are copied inside this block, and the array is let go before the
        // connector lookups further down.
        ElementArray array;
        // Without a diagram the snapshot stays empty, element records included, and the reports
        // find nothing to list.
        if (!array.ok()) return p;
        for (int32_t i = 35; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (IsElementDeleted(e)) continue;
            std::vector<uint8_t> copy(e, e + 53);
            // Indexes up to the last connector are connectors, those above it are shapes.
            if (i <= array.lastConnector()) connectorRecords.emplace(i, std::move(copy));
            else shapeRecords.emplace(i, std::move(copy));
        }
    }
    for (auto& [index, record] : shapeRecords) {
        WalkShape s;
        s.left = ElementInt(record.data(), 0);
        s.top = ElementInt(record.data(), 4);
        s.right = ElementInt(record.data(), 8);
        s.kind = record[20];
        s.objectId = ElementObjectId(record.data());
        for (const int32_t out : ShapeConnectors(record.data(), true, 1)) {
            auto c = connectorRecords.find(out);
            // Deleted connectors were not copied, so a shape that still names one loses the link
            // here.
            if (c == connectorRecords.end()) continue;
            s.out.push_back({FindConnectorTarget(out), ElementInt(c->second.data(), 0), IsLinkMarked(ElementObjectId(c->second.data()))});
        }
        for (const int32_t in : ShapeConnectors(record.data(), false, 1)) {
            auto c = connectorRecords.find(in);
            if (c == connectorRecords.end()) continue;
            // The same structure serves both directions: for an incoming link, target holds the
            // shape it comes from.
            s.in.push_back({FindConnectorSource(in), ElementInt(c->second.data(), 0), IsLinkMarked(ElementObjectId(c->second.data()))});
        }
        p.shapes.emplace(index, std::move(s));
    }
    CopyRecordsInIndexOrder(elr::table.number, 1, p.elementList);
    // Short records stay in elementList but do not enter the map, so users of the list have to
    // test the size again. If a key occurs twice, the first record is kept.
    for (const ReportRecord& r : p.elementList)
        if (r.size() >= elr::size.bytes) p.elements.emplace(bytes::load_i32(r.data(), 4), r);
    return p;
}

// ---- The step walk ----

struct StepLink {
    // One step and one step that follows it. branch is 0 for a plain link, 1 for the Yes exit of a
    // decision and 2 for the No exit. The suffix becomes a letter behind the number.
    int32_t fromElement = 0, fromNumber = 0, fromSuffix = 0, branch = 0, fromProcess = 0;
    // toElement 0 means that nothing follows. For a stop step the element is set but its number
    // stays 0.
    int32_t toElement = 0, toNumber = 0, toSuffix = 0, toBranch = 0, toProcess = 0;
};

struct StepEntry {
    // A step whose followers are still to be found, with the number it has already received.
    int32_t element = 0, number = 0, suffix = 0, branch = 0, process = 0;
};

struct SubProcessNumber {
    int32_t process = 0;  // the sub-process
    int32_t step = 0;     // the number of the step that stands for it
    int32_t parent = 0;   // the process holding that step (0 the report's process)
};

struct StepBuild {
    std::map<int32_t, WalkProcess> processes;  // 0 the report's process, else by id
    std::vector<SubProcessNumber> numbering;
};

bool IsStepKind(uint8_t kind) { return kind != kPhiShape && kind != kGoToShape && kind != kAnnotationShape; }

// The comparison is not symmetric. If row a has no follower, it matches a row b of the same step,
// branch and process with whatever follower: 5 to nothing matches 5 to 9, but 5 to 9 does not
// match 5 to nothing. An ending is thus dropped beside a real link. Numbers are not compared.
bool RowsMatch(const StepLink& a, const StepLink& b) {
    return a.fromElement == b.fromElement && a.branch == b.branch && a.fromProcess == b.fromProcess &&
           ((a.toElement == b.toElement && a.toProcess == b.toProcess) || a.toElement == 0);
}

bool MatchesEarlierRow(const std::vector<StepLink>& rows, const StepLink& row) {
    return std::any_of(rows.begin(), rows.end(), [&](const StepLink& earlier) { return RowsMatch(row, earlier); });
}

// The number an element got from the first row that holds it; 0 none.
int32_t ExistingNumber(const std::vector<StepLink>& rows, int32_t element, int32_t process, const StepEntry& building) {
    // Looks on both sides of the rows, since a step can appear first as a follower or as a start.
    for (const StepLink& r : rows) {
        if (r.fromElement == element && r.fromProcess == process) return r.fromNumber;
        if (r.toElement == element && r.toProcess == process) return r.toNumber;
    }
    // Before the first row exists, the step being extended is the one whose number is known.
    if (rows.empty() && building.element == element && building.process == process) return building.number;
    return 0;
}

// Tells the exits of a decision apart by where the connector leaves it. With the right edge at
// 100, a connector starting at 98 gives 1 and one starting at 60 gives 2. A link to a choice step
// gives 0, because that step gets its own letter.
int32_t DecisionBranch(const WalkShape& from, int32_t target, const WalkProcess& p) {
    if (from.kind != kDecisionStep) return 0;
    const WalkShape* t = p.shape(target);
    if (!t || t->kind == kChoiceStep) return 0;
    for (const WalkConnector& c : from.out)
        if (c.target == target) return std::abs(c.startX - from.right) < kBranchTolerance ? 1 : 2;
    return 0;
}

class StepCollector {
public:
    // The snapshot of the process has to be in the map already. p_ refers to it directly, which
    // stays valid while sub-processes are added, because a std::map does not move its entries.
    StepCollector(StepBuild& build, std::vector<StepLink>& rows, int32_t process)
        : build_(build), rows_(rows), process_(process), p_(build.processes[process]) {}

    // Walks the process in rounds: the rows added in one round supply the steps to extend in the
    // next. Loops in the diagram come to an end because a row that repeats an earlier one is
    // refused, and a round without new rows stops the walk.
    void collect() {
        std::vector<StepEntry> frontier = startSteps();
        while (!frontier.empty()) {
            const size_t before = rows_.size();
            extend(frontier);
            if (rows_.size() == before) break;
            frontier.clear();
            for (size_t i = before; i < rows_.size(); ++i) {
                const StepLink& r = rows_[i];
                const WalkShape* to = p_.shape(r.toElement);
                // Nothing is followed behind an ending or a stop step. Rows of a sub-process are
                // left out too, since its own collector has already walked them.
                if (r.toElement == 0 || r.toProcess != process_ || (to && to->kind == kStopStep)) continue;
                frontier.push_back({r.toElement, r.toNumber, r.toSuffix, r.toBranch, r.toProcess});
            }
        }
    }

private:
    std::vector<StepEntry> startSteps() const {
        // A start is a step that no other step leads to over an unmarked link, either directly or
        // across one shape in between. In A, phi shape, B the step B is no start because A lies
        // before the phi shape; a phi shape with nothing before it does not keep its follower from
        // being one.
        std::vector<StepEntry> starts;
        int32_t highest = 0;
        for (const auto& [index, s] : p_.shapes) {
            if (!IsStepKind(s.kind)) continue;
            bool start = true;
            for (const WalkConnector& in : s.in) {
                if (in.marked) continue;
                const WalkShape* from = p_.shape(in.target);
                if (!from) continue;
                if (IsStepKind(from->kind)) start = false;
                for (const WalkConnector& before : from ? from->in : std::vector<WalkConnector>{}) {
                    const WalkShape* b = p_.shape(before.target);
                    if (b && IsStepKind(b->kind)) start = false;
                }
                if (!start) break;
            }
            if (!start) continue;
            const int32_t element = index;  // clang 14 cannot capture a structured binding
            if (std::any_of(starts.begin(), starts.end(), [element](const StepEntry& e) { return e.element == element; }))
                continue;
            // Starts are numbered 1, 2, 3 in the order of the diagram.
            starts.push_back({index, ++highest, 0, 0, process_});
        }
        return starts;
    }

    void extend(const std::vector<StepEntry>& frontier) {
        // New numbers continue from the highest one in this round's steps, so the counter is set
        // before the first of them is extended.
        m_ = 0;
        for (const StepEntry& f : frontier) m_ = std::max(m_, f.number);
        for (const StepEntry& f : frontier) {
            const WalkShape* e = p_.shape(f.element);
            if (!e) continue;
            if (e->kind == kGoToShape && !e->out.empty()) continue;
            std::vector<WalkConnector> out = e->out;
            // Higher targets come first and so get the lower numbers. A missing target counts as
            // 0, and targets at equal height keep the order of the connectors. A copy is sorted
            // because the snapshot must not change.
            std::stable_sort(out.begin(), out.end(), [&](const WalkConnector& a, const WalkConnector& b) {
                const WalkShape* ta = p_.shape(a.target);
                const WalkShape* tb = p_.shape(b.target);
                return (ta ? ta->top : 0) < (tb ? tb->top : 0);
            });
            for (const WalkConnector& c : out) {
                const WalkShape* t = p_.shape(c.target);
                if (c.marked || !t) continue;
                if (t->kind != kPhiShape) {
                    addStepRow(f, *e, c.target);
                    continue;
                }
                // A phi shape is no step, so the walk looks through it to the steps behind. If
                // nothing follows it, the step ends here.
                if (t->out.empty()) addTerminalRow(f, *e, c.target);
                for (const WalkConnector& pc : t->out) {
                    const WalkShape* u = p_.shape(pc.target);
                    // Looks one phi shape deep: a second one directly behind the first is not
                    // followed.
                    if (!pc.marked && u && u->kind != kPhiShape) addStepRow(f, *e, pc.target);
                }
            }
            if (e->out.empty()) addTerminalRow(f, *e, 0);
            // Runs after the step's own links, so the rows of the sub-process come behind them in
            // the list.
            if (e->kind == kSubProcessStep) expandSubProcess(f, *e);
        }
    }

    void addStepRow(const StepEntry& f, const WalkShape& from, int32_t target) {
        const WalkShape* t = p_.shape(target);
        if (!t) return;
        StepLink r{f.element, f.number, f.suffix, DecisionBranch(from, target, p_), f.process, target, 0, 0, 0, f.process};
        bool fresh = false;
        switch (t->kind) {
        case kGoToShape: {
            // A jump is a go-to shape without an outgoing link. Its landing is a go-to element
            // with the same definition whose shape does have one, and the row leads to the step
            // behind that landing.
            if (t->objectId == 0 || !t->out.empty()) return;
            const ReportRecord* jump = p_.element(t->objectId);
            if (!jump) return;
            const int32_t definition = RecordI32(*jump, 8);
            int32_t candidate = 0, candidateNumber = 0;
            for (const ReportRecord& other : p_.elementList) {
                if (other.size() < elr::size.bytes || other[350] != kGoToShape || RecordI32(other, 8) != definition) continue;
                const WalkShape* landing = p_.shape(p_.shapeOfObject(RecordI32(other, 4), kGoToShape));
                if (!landing || landing->out.empty()) continue;
                candidate = landing->out.front().target;
                candidateNumber = ExistingNumber(rows_, candidate, f.process, f);
            }
            // The row needs the number of the step it jumps to. If that step has not been numbered
            // yet, no row is added.
            if (candidate == 0 || candidateNumber == 0) return;
            r.toElement = candidate;
            r.toNumber = candidateNumber;
            break;
        }
        // A stop step uses up no number; the report prints a text for it.
        case kStopStep: break;
        case kChoiceStep: {
            // A choice shares the number of the decision before it and takes the next free letter.
            // If the decision is number 4, its first choice gets suffix 1 and shows as 4a, the
            // second gets 2 and shows as 4b.
            const int32_t decision = t->in.empty() ? 0 : t->in.front().target;
            const int32_t n = decision ? ExistingNumber(rows_, decision, f.process, f) : 0;
            if (n != 0) {
                int32_t suffix = 0;
                for (const StepLink& earlier : rows_)
                    if (earlier.toNumber == n && earlier.toProcess == f.process) suffix = std::max(suffix, earlier.toSuffix);
                r.toNumber = n;
                r.toSuffix = suffix + 1;
            } else {
                // Without a numbered decision before it, the choice is counted like an ordinary
                // step.
                fresh = true;
            }
            break;
        }
        default:
            // A step reached a second time, over a loop or where branches meet, keeps the number
            // it already has.
            r.toNumber = ExistingNumber(rows_, target, f.process, f);
            fresh = r.toNumber == 0;
            break;
        }
        if (fresh) r.toNumber = m_ + 1;
        if (MatchesEarlierRow(rows_, r)) return;
        // The counter moves only when the row is really added. Raising it before the duplicate
        // test would leave gaps in the numbering.
        if (fresh) ++m_;
        rows_.push_back(r);
    }

    // Adds a row without a follower. RowsMatch refuses it when the step already has a row for the
    // same branch.
    void addTerminalRow(const StepEntry& f, const WalkShape& from, int32_t target) {
        StepLink r{f.element, f.number, f.suffix, target ? DecisionBranch(from, target, p_) : 0, f.process};
        r.toProcess = f.process;
        if (!MatchesEarlierRow(rows_, r)) rows_.push_back(r);
    }

    void expandSubProcess(const StepEntry& f, const WalkShape& e) {
        const ReportRecord* record = p_.element(e.objectId);
        const int32_t sub = record ? RecordI32(*record, 273) : 0;
        if (sub == 0) return;
        // A sub-process is expanded at its first use only. This also ends the recursion when
        // processes contain one another.
        if (std::any_of(build_.numbering.begin(), build_.numbering.end(), [&](const SubProcessNumber& n) { return n.process == sub; }))
            return;
        // Entered before the sub-process is walked, because the test above has to find it from
        // inside that walk.
        build_.numbering.push_back({sub, f.number, f.process});
        // The rows are gathered apart, so that numbers already given in the outer process are not
        // searched and the sub-process begins at 1 again. If it cannot be opened, the list stays
        // empty and the step remains without inner rows.
        std::vector<StepLink> subRows;
        RunOnProcess(sub, [&] {
            // The snapshot has to be taken while the sub-process is current, and before the
            // collector takes its reference to it.
            if (!build_.processes.count(sub)) build_.processes[sub] = ReadWalkProcess();
            StepCollector(build_, subRows, sub).collect();
        });
        for (const StepLink& r : subRows)
            if (!MatchesEarlierRow(rows_, r)) rows_.push_back(r);
    }

    StepBuild& build_;
    std::vector<StepLink>& rows_;
    int32_t process_;
    const WalkProcess& p_;
    int32_t m_ = 0;
};

// Compares neighbours and removes the earlier row when the one behind it covers it, such as an
// ending followed by a real link of the same step. Going backwards keeps the indexes still to be
// visited unchanged after a removal.
void RemoveDuplicateRows(std::vector<StepLink>& rows) {
    for (size_t i = rows.size(); i-- > 1;)
        if (RowsMatch(rows[i - 1], rows[i])) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i - 1));
}

// Climbs from the step's process to the report's own and sets the step number of each enclosing
// process in front. Step 3 of a sub-process that stands at step 2 gives "2.3", and with suffix 1
// "2.3a". Number 0 gives an empty text, and suffixes above 8 add no letter.
std::string StepNumber(const StepBuild& build, int32_t number, int32_t suffix, int32_t process) {
    if (number == 0) return {};
    std::vector<int32_t> chain{number};
    // Each sub-process is numbered once, so the walk up meets every entry at most once.
    for (size_t guard = 0; process != 0 && guard <= build.numbering.size(); ++guard) {
        auto it = std::find_if(build.numbering.begin(), build.numbering.end(),
                               [&](const SubProcessNumber& n) { return n.process == process; });
        if (it == build.numbering.end()) break;
        chain.push_back(it->step);
        process = it->parent;
    }
    std::string text;
    for (size_t i = chain.size(); i-- > 0;) text += std::to_string(chain[i]) + (i ? "." : "");
    if (suffix >= 1 && suffix <= 8) text += static_cast<char>('a' + suffix - 1);
    return text;
}

// Searches the choices of a decision for the one whose byte 49 equals the outcome, 1 for Yes and 0
// for No. 0 is returned when there is none.
int32_t ChoiceNoteOfDecision(int32_t decisionDefinition, uint8_t outcome) {
    std::vector<ReportRecord> choices;
    if (decisionDefinition == 0 || !FindRecordsLocked(cht::table.number, kChoiceDecisionField, decisionDefinition, choices)) return 0;
    for (const ReportRecord& c : choices)
        if (c.size() >= cht::size.bytes && c[49] == outcome) return RecordI32(c, 55);
    return 0;
}

int32_t StepNoteKey(const ReportRecord& element) {
    const int32_t definition = RecordI32(element, 8);
    switch (RecordByte(element, 350)) {
    case kChoiceStep: return GetChoiceNotesKey(definition);
    case kSubProcessStep: return GetProcessNotesKey(RecordI32(element, 273));
    // The notes of a decision hang on its two outcomes and are fetched by ChoiceNoteOfDecision.
    case kDecisionStep: return 0;
    default: return GetTaskNotesKey(definition);
    }
}

// Turns links into printed rows, one or more for each link. It also changes the rows it is given:
// a decision's branch is cleared once printed, and the test for the following branch depends on
// that.
std::vector<StepReportRow> StepReportRows(const StepBuild& build, std::vector<StepLink>& rows) {
    std::vector<StepReportRow> out;
    out.reserve(rows.size() + 10);
    auto next = [&](const StepLink& r) -> std::string {
        auto p = build.processes.find(r.toProcess);
        const WalkShape* to = p == build.processes.end() ? nullptr : p->second.shape(r.toElement);
        // A stop step shows its text. An ending has number 0 and gives an empty cell.
        if (r.toElement != 0 && to && to->kind == kStopStep) return ReportString(kStopString);
        return StepNumber(build, r.toNumber, r.toSuffix, r.toProcess);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        StepLink& r = rows[i];
        // A further link of the same step prints just its Next cell. This works on neighbouring
        // rows, so the order from the walk must be kept. Links that carry a branch are excluded
        // because they need a row of their own.
        if (i > 0 && rows[i - 1].fromElement == r.fromElement && rows[i - 1].fromProcess == r.fromProcess && r.branch == 0) {
            out.push_back({"", "", 0, 0, next(r)});
            continue;
        }
        auto p = build.processes.find(r.fromProcess);
        const WalkShape* s = p == build.processes.end() ? nullptr : p->second.shape(r.fromElement);
        const ReportRecord* element = s ? p->second.element(s->objectId) : nullptr;
        StepReportRow row;
        row.number = StepNumber(build, r.fromNumber, r.fromSuffix, r.fromProcess);
        if (element) {
            row.name = RecordText(*element, 12, 236, 235);
            row.kind = RecordByte(*element, 350);
            row.noteKey = StepNoteKey(*element);
        }
        if (row.kind != kDecisionStep) {
            row.next = next(r);
            out.push_back(row);
            continue;
        }
        // Asks whether this decision has a row without branch and suffix. If not, the decision
        // itself has not been printed, and two rows leading to its outcomes a and b are put in
        // front.
        const bool plain = std::any_of(rows.begin(), rows.end(), [&](const StepLink& q) {
            return q.fromNumber == r.fromNumber && q.fromProcess == r.fromProcess && q.branch == 0 && q.fromSuffix == 0;
        });
        if (!plain) {
            out.push_back({row.number, row.name, row.kind, 0, StepNumber(build, r.fromNumber, 1, r.fromProcess)});
            out.push_back({"", "", 0, 0, StepNumber(build, r.fromNumber, 2, r.fromProcess)});
        }
        out.push_back({row.number, row.name, row.kind, 0, ""});
        if (r.branch == 1 || r.branch == 2) {
            const bool yes = r.branch == 1;
            StepReportRow& last = out.back();
            last.number = StepNumber(build, r.fromNumber, yes ? 1 : 2, r.fromProcess);
            // The name is cut to 35 characters first, so the outcome behind it is not lost.
            last.name = TrimmedTo(row.name, 35) + (yes ? "(Yes)" : "(No)");
            last.kind = kChoiceStep;
            last.noteKey = ChoiceNoteOfDecision(element ? RecordI32(*element, 8) : 0, yes ? 1 : 0);
            // Marks the decision as printed. If decision 4 leads to 5 by Yes and to 6 by No, the
            // first link prints 4 with 4a and 4b as next steps and then 4a to 5. The cleared
            // branch makes the test above true for the second link, which adds just 4b to 6.
            r.branch = 0;
            r.fromSuffix = 0;
        }
        out.back().next = next(r);
    }
    return out;
}

// ---- Queries on a process ----

std::vector<StepReportRow> QuerySteps(int32_t processId) {
    std::vector<StepReportRow> rows;
    // If the process cannot be opened, the list stays empty and looks the same as a process
    // without steps. The two queries below behave likewise.
    RunOnProcess(processId, [&] { rows = BuildProcedureSteps(); });
    return rows;
}

std::vector<int32_t> QueryUsers(int32_t processId) {
    std::vector<int32_t> users;
    RunOnProcess(processId, [&] { users = ListProcedureUsers(); });
    return users;
}

std::vector<PhiReportRow> QueryPhis(int32_t processId, int32_t flag) {
    std::vector<PhiReportRow> phis;
    RunOnProcess(processId, [&] { phis = BuildPhiReportRows(flag); });
    return phis;
}

// ---- The sections ----

ReportRecord ProcedureDetails(int32_t procedure) {
    ReportRecord details = FindReportRecord(pdt::table.number, 0, procedure, pdt::size.bytes);
    // A procedure without details gets a record of zeros in full length, so the callers can read
    // at fixed offsets without a test.
    if (details.empty()) details.assign(pdt::size.bytes, 0);
    return details;
}

std::string ReportDate(const ReportRecord& details, size_t offset) {
    char digits[16] = {};
    // The field has eight bytes and no terminator; the zeroed buffer supplies it.
    std::memcpy(digits, details.data() + offset, 8);
    char text[300] = {};
    FormatTypedValueForOutput(4, digits, text, 0);
    return text;
}

std::string EmployeeName(int32_t employee) {
    const ReportRecord r = FindReportRecord(records::employee_table::table.number, records::employee_table::key_index, employee, 1);
    return r.empty() ? std::string() : RecordText(r, records::employee_table::name.offset, records::employee_table::name.width, 35);
}

// Returns 0 when a user list was written and -1 when there are no users. The number, the details
// and the notes are written in both cases, and the caller uses the result just for spacing.
int32_t WriteProcedureHeader(int32_t procedure, int32_t queryProcess) {
    const ReportRecord record = FindReportRecord(pt::table.number, pt::key_index, procedure, pt::size.bytes);
    WriteRtfLine(ProcedureNumberPath(procedure) + " - " + RecordText(record, 4, 36, 35), &kReportNumberLook);
    const ReportRecord details = ProcedureDetails(procedure);
    // States 0 to 3 have strings 1420 to 1423; a higher value leaves the cell empty.
    const uint8_t state = details[38];
    const std::pair<int32_t, std::string> labels[] = {
        {kVersionString, RecordText(details, 43, 6, 6)},
        {kCreatedString, ReportDate(details, 4)},
        {kRevisedString, ReportDate(details, 19)},
        {kStateString, state <= 3 ? ReportString(kStateStrings + state) : std::string()},
        {kResponsibleString, EmployeeName(RecordI32(details, 34))},
    };
    for (const auto& [label, value] : labels) {
        const RtfTableCell cells[] = {ReportCell("", 0, 0.5f, RtfAlign::Right), ReportCell(ReportString(label), 1, 0.2f),
                                      ReportCell(value, 1, 0.3f)};
        WriteRtfTableRow(cells, 3);
        WriteRtfIndentedParagraph();
    }
    WriteRtfParagraphs(2);
    const int32_t note = RecordI32(record, 60);
    // The three texts are sections 0, 1 and 2 of the same note.
    for (const auto& [label, section] : {std::pair{kDescriptionString, 0}, std::pair{kWhenToUseString, 1}, std::pair{kNeedToKnowString, 2}}) {
        WriteRtfLine(ReportString(label), &kReportLabelLook);
        WriteNoteParagraphs(NoteSectionText(note, section), kReportTextLook);
        WriteRtfParagraphs(1);
    }
    const std::vector<int32_t> users = QueryUsers(queryProcess);
    if (users.empty()) return -1;
    WriteRtfLine(ReportString(kUsersString), &kReportLabelLook);
    for (int32_t role : users) {
        // ListProcedureUsers leaves 0 for steps that add no new role.
        if (role == 0) continue;
        const RtfTableCell cell = ReportCell(RoleNameText(role), 0, 0.0f);
        WriteRtfTableRow(&cell, 1);
        WriteRtfIndentedParagraph();
    }
    return 0;
}

// Serves two sections: kind 3 lists references with their location and full number path, the other
// kind in use lists rules with their own number. Returns -1 before anything is written when there
// is nothing to list, so no header stands alone.
int32_t WriteProcedureLinkTable(int32_t procedure, uint8_t kind) {
    std::vector<ReportRecord> links;
    if (procedure == 0 || !FindRecordsLocked(plt::table.number, plt::procedure_index, procedure, links)) return -1;
    // The length is tested before the kind byte is read, and what remains is long enough for the
    // location byte as well.
    links.erase(std::remove_if(links.begin(), links.end(),
                               [&](const ReportRecord& l) { return l.size() < plt::size.bytes || l[kLinkKindByte] != kind; }),
                links.end());
    if (links.empty()) return -1;
    const bool references = kind == 3;
    std::vector<RtfTableCell> header;
    if (references) header.push_back(ReportCell("Location", 1, 0.2f, RtfAlign::Right, true));
    header.push_back(ReportCell("Number", 1, references ? 0.3f : 0.2f, references ? RtfAlign::Left : RtfAlign::Right, true));
    header.push_back(ReportCell("Name", 1, references ? 0.2f : 0.3f, RtfAlign::Left, true));
    header.push_back(ReportCell("Description", 1, references ? 0.3f : 0.2f, RtfAlign::Left, true));
    WriteRtfTableRow(header.data(), static_cast<int32_t>(header.size()));
    WriteRtfIndentedParagraph();
    for (const ReportRecord& link : links) {
        const int32_t linked = RecordI32(link, 8);
        const ReportRecord target = FindReportRecord(pt::table.number, pt::key_index, linked, pt::size.bytes);
        std::vector<RtfTableCell> row;
        if (references) {
            const uint8_t location = link[kLinkLocationByte];
            // Locations 0 to 2 have strings 1450 to 1452; others leave the cell empty.
            row.push_back(ReportCell(location <= 2 ? TrimmedTo(ReportString(kLocationStrings + location), 10) : std::string(), 0, 0.2f, RtfAlign::Right));
            row.push_back(ReportCell(ProcedureNumberPath(linked).substr(0, 15), 0, 0.3f));
        } else {
            row.push_back(ReportCell(RecordText(target, 41, 15, 15), 0, 0.2f, RtfAlign::Right));
        }
        row.push_back(ReportCell(RecordText(target, 4, 36, 35), 0, references ? 0.2f : 0.3f));
        row.push_back(ReportCell(NoteCellText(RecordI32(target, 60)), 0, references ? 0.3f : 0.2f));
        WriteRtfTableRow(row.data(), static_cast<int32_t>(row.size()));
        WriteRtfIndentedParagraph();
    }
    return 0;
}

int32_t PrimaryProcessOf(int32_t procedure) { return RecordI32(ProcedureDetails(procedure), 39); }

int32_t WritePrimaryProcess(int32_t primary) {
    // Without a primary process an empty line stands in the section.
    if (primary == 0) {
        WriteRtfLine("", &kReportProcessLook);
        return 0;
    }
    WriteRtfLine(ProcessNameText(primary), &kReportProcessLook);
    WriteNoteParagraphs(NoteSectionText(GetProcessNotesKey(primary), 0), kReportProcessTextLook);
    return 0;
}

int32_t WriteOtherProcesses(int32_t procedure, int32_t primary) {
    std::vector<ReportRecord> processes;
    if (procedure == 0 || !FindRecordsLocked(prc::table.number, kProcessProcedureField, procedure, processes)) return -1;
    int32_t n = 0;
    for (const ReportRecord& process : processes) {
        const int32_t id = RecordI32(process, 0);
        // Leaves out the primary process, which has its own section, and checks the procedure in
        // the record itself. The running number is raised further down, so skipped records leave
        // no gap in it.
        if (process.size() < prc::size.bytes || id == primary || RecordI32(process, 630) != procedure) continue;
        const RtfTableCell cells[] = {ReportCell(std::to_string(++n) + ". ", 1, 0.125f, RtfAlign::Right),
                                      ReportCell(RecordText(process, 141, 236, 235), 1, 0.375f),
                                      ReportCell(NoteCellText(RecordI32(process, 542)), 0, 0.5f)};
        WriteRtfTableRow(cells, 3);
        WriteRtfIndentedParagraph();
    }
    return n == 0 ? -1 : 0;
}

int32_t WriteStepTable(int32_t queryProcess) {
    const std::vector<StepReportRow> steps = QuerySteps(queryProcess);
    if (steps.empty()) return -1;
    constexpr RtfAlign left = RtfAlign::Left;
    const RtfTableCell header[] = {ReportCell("#", 1, 1.0f / 9, left, true), ReportCell("Step", 1, 2.0f / 9, left, true),
                                   ReportCell("Type", 1, 1.0f / 9, left, true), ReportCell("Next", 1, 1.0f / 9, left, true),
                                   ReportCell("Description", 1, 4.0f / 9, left, true)};
    WriteRtfTableRow(header, 5);
    for (const StepReportRow& s : steps) {
        std::string type;
        switch (s.kind) {
        // The listed kinds have a name at 1600 + kind, so a decision, kind 8, uses string 1608.
        // Rows that merely continue a step have kind 0 and leave the cell empty.
        case 1: case 2: case 3: case 4: case 5: case 8: case 11: case 12: case 14: case 15: case 16:
            type = TrimmedTo(ReportString(kStepTypeStrings + s.kind), 30);
            break;
        default: break;
        }
        std::string description = NoteSectionText(s.noteKey, 0);
        // Carriage returns would break the cell into paragraphs, so they are taken out and the
        // line feeds stay.
        description.erase(std::remove(description.begin(), description.end(), '\r'), description.end());
        const RtfTableCell cells[] = {ReportCell(s.number.substr(0, 9), 1, 1.0f / 9), ReportCell(TrimmedTo(s.name, 235), 0, 2.0f / 9),
                                      ReportCell(type, 0, 1.0f / 9), ReportCell(s.next.substr(0, 9), 1, 1.0f / 9),
                                      ReportCell(description, 0, 4.0f / 9)};
        WriteRtfTableRow(cells, 5);
    }
    WriteRtfIndentedParagraph();
    return static_cast<int32_t>(steps.size());
}

int32_t WritePhiList(int32_t queryProcess, int32_t flag) {
    const std::vector<PhiReportRow> phis = QueryPhis(queryProcess, flag);
    if (phis.empty()) return -1;
    for (const PhiReportRow& phi : phis) {
        // The name is written without ending the paragraph, so the first line of the note follows
        // on the same line.
        WriteRtfText(TrimmedTo(phi.name, 35) + "  ", &kReportProcessLook);
        WriteNoteParagraphs(NoteSectionText(phi.noteKey, 0), kReportProcessTextLook);
        WriteRtfParagraphs(1);
    }
    return 0;
}

}  // namespace

// Splits at runs of line breaks, so blank lines between texts disappear, while a break at the very
// end adds one empty line. The text "a", two line breaks, "b", one line break gives "a", "b" and
// "".
std::vector<std::string> NoteLines(const std::string& text) {
    if (text.empty()) return {};
    // A text made up of nothing but breaks is handed back whole as a single line.
    if (text.find_first_not_of("\r\n") == std::string::npos) return {text};
    std::vector<std::string> lines;
    size_t at = 0;
    while (true) {
        const size_t end = text.find_first_of("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = text.find_first_not_of("\r\n", end);
        if (at == std::string::npos) {
            lines.emplace_back();
            break;
        }
    }
    return lines;
}

// Climbs from parent to parent and joins the numbers with the outermost first: a procedure 3 under
// 2 under 1 gives "1.2.3". The result is cut at 50 characters.
std::string ProcedureNumberPath(int32_t procedure) {
    std::vector<int32_t> chain{procedure};
    std::set<int32_t> seen{procedure};
    for (int32_t current = procedure; current != 0 && chain.size() < kMaxPathProcedures;) {
        const ReportRecord link = FindReportRecord(prl::table.number, kParentLinkSearchField, current, prl::size.bytes);
        const int32_t parent = RecordI32(link, 4);
        // A parent already met ends the climb, so procedures that name each other as parent cannot
        // keep it running.
        if (parent == 0 || !seen.insert(parent).second) break;
        chain.push_back(parent);
        current = parent;
    }
    std::string path;
    for (size_t i = chain.size(); i-- > 0;) {
        const ReportRecord r = FindReportRecord(pt::table.number, pt::key_index, chain[i], pt::size.bytes);
        path += RecordText(r, 41, 15, 14) + (i ? "." : "");
    }
    return path.substr(0, kNumberPathChars);
}

std::vector<PhiReportRow> BuildPhiReportRows(int32_t flag) {
    std::vector<PhiReportRow> rows;
    const WalkProcess p = ReadWalkProcess();
    for (const auto& [index, s] : p.shapes) {
        if (s.kind != kPhiShape || s.objectId == 0) continue;
        // Flag 0 picks the shapes that nothing leads into, the inputs; another value picks those
        // that lead nowhere, the outputs. A shape with links on both sides appears in neither
        // list.
        if (!(flag == 0 ? s.in.empty() : s.out.empty())) continue;
        const ReportRecord use = FindReportRecord(phu::table.number, phu::key_index, s.objectId, phu::size.bytes);
        PhiReportRow row;
        row.name = RecordText(use, 8, 36, 36);
        row.noteKey = GetPhiNotesKey(RecordI32(use, 4));
        rows.push_back(row);
    }
    return rows;
}

// Lists the roles of the task and sub-process steps from left to right. A step without a role, or
// with one listed before, contributes a 0, so callers have to skip zeros. The process's own
// resource comes last if it is not yet there.
std::vector<int32_t> ListProcedureUsers() {
    const WalkProcess p = ReadWalkProcess();
    std::vector<const WalkShape*> steps;
    for (const auto& [index, s] : p.shapes)
        if ((s.kind == kTaskStep || s.kind == kSubProcessStep) && s.objectId != 0) steps.push_back(&s);
    std::stable_sort(steps.begin(), steps.end(), [](const WalkShape* a, const WalkShape* b) { return a->left < b->left; });
    std::vector<int32_t> users;
    auto listed = [&](int32_t role) { return std::find(users.begin(), users.end(), role) != users.end(); };
    for (const WalkShape* s : steps) {
        const ReportRecord* element = p.element(s->objectId);
        const int32_t role = element ? RecordI32(*element, 255) : 0;
        users.push_back(role != 0 && !listed(role) ? role : 0);
    }
    if (const int32_t own = GetProcessResource(CurrentProcessId()); own != 0 && !listed(own)) users.push_back(own);
    return users;
}

std::vector<StepReportRow> BuildProcedureSteps() {
    StepBuild build;
    // The report's process is filed under 0 and not under its id; StepNumber ends its climb on
    // reaching 0. It has to be current at this point.
    build.processes[0] = ReadWalkProcess();
    std::vector<StepLink> rows;
    StepCollector(build, rows, 0).collect();
    // Done after the walk is complete, because the walk finds its numbers in these rows, and
    // before printing, which would show the surplus endings as rows.
    RemoveDuplicateRows(rows);
    return StepReportRows(build, rows);
}

int32_t WriteProcedureReport(int32_t procedure, int32_t processId) {
    // With a process given, the primary process is that of the procedure it belongs to, and the
    // steps, users, inputs and outputs are read from the given process. Without one, the primary
    // process of the procedure serves for both.
    const int32_t primary = processId != 0 ? PrimaryProcessOf(GetProcessProcedure(processId)) : PrimaryProcessOf(procedure);
    const int32_t queryProcess = processId != 0 ? processId : primary;
    WriteRtfLine(ReportString(kTitleString), &kReportTitleLook);
    WriteRtfParagraphs(3);
    // The writers return 0 when they have written a list, and the space after a section is added
    // just then, so an empty section leaves its heading alone.
    if (WriteProcedureHeader(procedure, queryProcess) == 0) WriteRtfParagraphs(2);
    WriteReportHeading(kReferencesString);
    if (WriteProcedureLinkTable(procedure, 3) == 0) WriteRtfParagraphs(2);
    WriteReportHeading(kRulesString);
    if (WriteProcedureLinkTable(procedure, 1) == 0) WriteRtfParagraphs(2);
    WriteReportHeading(kPrimaryString);
    WritePrimaryProcess(primary);
    WriteRtfParagraphs(2);
    WriteReportHeading(kOthersString);
    if (WriteOtherProcesses(procedure, primary) == 0) WriteRtfParagraphs(2);
    WriteReportHeading(kStepsString);
    // Names the process above the steps when they do not come from the primary process shown
    // earlier.
    if (processId != 0 && processId != primary)
        WriteRtfLine(ReportString(kProcessString) + ProcessNameText(processId), &kReportHeadingLook);
    WriteStepTable(queryProcess);
    WriteRtfParagraphs(2);
    WriteReportHeading(kInputsString);
    if (WritePhiList(queryProcess, 0) == 0) WriteRtfParagraphs(2);
    WriteReportHeading(kOutputsString);
    if (WritePhiList(queryProcess, 1) == 0) WriteRtfParagraphs(2);
    return 0;
}
