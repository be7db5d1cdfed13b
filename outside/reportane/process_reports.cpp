// The documentation reports of Reportane over the current process: its tasks, its phis, the
// business rules (those its elements use, or the organisation's without a process) and its external
// entities and external processes. Each is read through the host, written as an RTF document into
// the file the user names, and shown; with nothing to report the user is told so and no file is
// asked for.
#include "outside/reportane/report_host.h"
#include "outside/reportane/reportane.h"

#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

namespace el = records::element_record;
namespace pu = records::phi_use_record;
namespace ou = records::org_unit_table;
namespace rs = records::resource_table;
namespace pt = records::procedure_table;
namespace ptt = records::phi_type_table;
namespace t83 = records::table_83;

// Turns host records into report tables. Each entry first puts its host window in force, since the
// reads go through it; three of them then share one runner that checks for an open process, builds
// the table and either gives a notice or writes the document. The business rules entry takes its
// own path because it also works without a process. The builders filter records by kind and
// resolve keys to names with further reads, and the cells of a row must follow the order of the
// heads.
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kExternalProcessKind = 3;
constexpr uint8_t kExternalEntityKind = 5;
constexpr uint8_t kProcessReferenceKind = 19;
constexpr uint8_t kBusinessRuleKind = 1;  // of a procedure record, and of an element's link to one
constexpr char kNoProcess[] = "There is no open process to report on.";

HWND Frame(HWND host) { return host ? GetParent(host) : 0; }

// Reads one typed field out of a raw record; the return type follows the field's descriptor. The
// record must have been fetched with the table's full size, so that the field lies inside it.
template <class Field>
auto Value(const ReportRecord& r, Field f) {
    return records::RecordView(r.data(), r.size()).get(f);
}

// A duration with its unit's name; units beyond seconds are shown as hours.
std::string Duration(float value, uint8_t unit) {
    static const char* const kUnits[] = {"Weeks", "Days", "Hours", "Minutes", "Seconds"};
    char text[64];
    // A value of 1.5 with unit 3 gives "1.50 Minutes"; a unit of 7 falls back to index 2, so the
    // five names are not overrun.
    std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(value), kUnits[unit < 5 ? unit : 2]);
    return text;
}

// The role's standard cost per unit of time, empty without a role.
std::string RoleCost(int32_t role) {
    // Key 0 finds no record, so an element without a role gets an empty cell instead of a zero
    // cost.
    const ReportRecord r = ReportRecordByKey(rs::table.number, role, rs::size.bytes);
    if (r.empty()) return {};
    static const char* const kPer[] = {"Week", "Day", "Hour", "Minute", "Second"};
    const uint8_t unit = Value(r, rs::standard_cost_unit);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f per %s", static_cast<double>(Value(r, rs::standard_cost)), kPer[unit < 5 ? unit : 2]);
    return text;
}

std::string UnitName(int32_t key) { return ReportRecordName(ou::table.number, key, ou::name.offset, ou::name.width); }
std::string ResourceName(int32_t key) { return ReportRecordName(rs::table.number, key, rs::name.offset, rs::name.width); }

std::vector<ReportRecord> ProcessElements() { return ReportRecords(el::table.number, el::key_index, el::size.bytes); }

// Runs one report of the current process: none open, nothing to report, or the document.
template <class Build>
int32_t ProcessReport(HWND owner, const char* caption, const char* nothing, Build build) {
    const int32_t process = ReportProcessId();
    if (process == 0) return ReportNotice(owner, caption, kNoProcess);
    // The table is built before any file is asked for, so an empty result ends in a notice and
    // leaves no file behind.
    ReportTable report = build(ReportProcessName(process));
    if (report.rows.empty()) return ReportNotice(owner, caption, nothing);
    return WriteReportDocument(owner, report);
}

ReportTable TaskReport(const std::string& process) {
    ReportTable report{"Tasks of the process " + process,
                       {"Task", "Role", "Organization Unit", "Elapsed Duration", "Working Duration", "Role Cost"},
                       {}};
    for (const ReportRecord& e : ProcessElements()) {
        if (Value(e, el::kind) != kTaskKind) continue;
        const int32_t role = Value(e, el::role);
        // Role and unit are stored as keys; ones that find no record leave their cells empty and
        // the task keeps its row.
        report.rows.push_back({Value(e, el::name), ResourceName(role), UnitName(Value(e, el::unit)),
                               Duration(Value(e, el::elapsed_duration), Value(e, el::elapsed_unit)),
                               Duration(Value(e, el::working_duration), Value(e, el::working_unit)), RoleCost(role)});
    }
    return report;
}

ReportTable PhisReport(const std::string& process) {
    ReportTable report{"Phis of the process " + process, {"Phi", "Number", "Phi Type", "State", "Uses"}, {}};
    for (const ReportRecord& u : ReportRecords(pu::table.number, pu::key_index, pu::size.bytes)) {
        const uint8_t kind = Value(u, pu::kind);
        if (kind != 0 && kind != 6) continue;  // PIPs and partner interactions are not phis
        // The state is a character, not a number: '3' is shown as "3", and anything outside '1' to
        // '9' leaves the cell empty.
        const uint8_t state = Value(u, pu::state);
        report.rows.push_back({Value(u, pu::name), Value(u, pu::number_text),
                               ReportRecordName(ptt::table.number, Value(u, pu::phi_type), ptt::name.offset, ptt::name.width),
                               state >= '1' && state <= '9' ? std::string(1, static_cast<char>(state)) : std::string(),
                               std::to_string(Value(u, pu::use_count))});
    }
    return report;
}

ReportTable ExternalReport(const std::string& process) {
    ReportTable report{"External entities and external processes of the process " + process,
                       {"Name", "Kind", "External Entity", "Elapsed Duration", "Working Duration"},
                       {}};
    for (const ReportRecord& e : ProcessElements()) {
        const uint8_t kind = Value(e, el::kind);
        const bool entity = kind == kExternalEntityKind;
        // Three kinds pass: 5 as an entity, 3 and 19 both as external processes.
        if (!entity && kind != kExternalProcessKind && kind != kProcessReferenceKind) continue;
        report.rows.push_back({Value(e, el::name), entity ? "External Entity" : "External Process",
                               UnitName(Value(e, el::unit)),
                               entity ? "" : Duration(Value(e, el::elapsed_duration), Value(e, el::elapsed_unit)),
                               entity ? "" : Duration(Value(e, el::working_duration), Value(e, el::working_unit))});
    }
    return report;
}

// The rules with their number, name and version; with a process only those its elements use, each
// with the elements that use it.
ReportTable BusinessRulesReport(int32_t process, const std::string& name) {
    ReportTable report;
    report.heads = {"Number", "Business Rule", "Version"};
    // Maps a rule's key to the names of the elements linked to it, one entry a link, so an element
    // linked twice is named twice.
    std::map<int32_t, std::vector<std::string>> users;
    if (process != 0) {
        report.title = "Business rules of the process " + name;
        report.heads.push_back("Used By");
        std::map<int32_t, std::string> elements;
        // The element names are loaded once, so each link is resolved by a lookup in memory rather
        // than by another host read.
        for (const ReportRecord& e : ProcessElements()) elements[Value(e, el::key)] = Value(e, el::name);
        for (const ReportRecord& link : ReportRecords(t83::table.number, t83::key_index, t83::size.bytes)) {
            // Links to other kinds are skipped, which keeps their key from counting as the use of
            // a rule.
            if (bytes::load_u8(link.data(), t83::linked_kind.offset) != kBusinessRuleKind) continue;
            const auto user = elements.find(Value(link, t83::element));
            // A link whose element is not found still marks the rule as used, with an empty name,
            // so the rule keeps its row.
            users[Value(link, t83::procedure)].push_back(user != elements.end() ? user->second : std::string());
        }
    } else {
        report.title = "Business rules of the organization";
    }
    for (const ReportRecord& r : ReportRecords(pt::table.number, pt::key_index, pt::size.bytes)) {
        if (Value(r, pt::kind) != kBusinessRuleKind) continue;
        std::vector<std::string> row = {Value(r, pt::number), Value(r, pt::name), Value(r, pt::version)};
        if (process != 0) {
            const auto used = users.find(Value(r, pt::key));
            // With a process open, a rule that no link names is left out; without one, every
            // business rule is listed in three columns.
            if (used == users.end()) continue;
            std::string by;
            // The newline goes in only once there is text before it: "A" and "B" give "A\nB" in a
            // single cell.
            for (const std::string& user : used->second) by += (by.empty() ? "" : "\n") + user;
            row.push_back(by);
        }
        report.rows.push_back(row);
    }
    return report;
}

}  // namespace

extern "C" int32_t CallTaskReport(HINSTANCE, HWND host) {
    // Declared first and kept to the end of the call: its constructor sets the host window that
    // the reads below use, and its destructor restores the previous one.
    const ReportCallHost call(host);
    // This entry gets no owner window, so the parent of the host window serves as one; a null host
    // gives no owner.
    return ProcessReport(Frame(host), "Tasks Report", "There are no tasks in this process.", TaskReport);
}

extern "C" int32_t CallPhisReport(HINSTANCE, HWND owner, HWND host) {
    const ReportCallHost call(host);
    return ProcessReport(owner, "Phis Report", "There are no phis in this process.", PhisReport);
}

extern "C" int32_t CallExternalReport(HINSTANCE, HWND owner, HWND host) {
    const ReportCallHost call(host);
    return ProcessReport(owner, "External Entities/Processes Report",
                         "There are no external entities or external processes in this process.", ExternalReport);
}

extern "C" int32_t CallBusRulesReport(HINSTANCE, HWND owner, HWND host) {
    const ReportCallHost call(host);
    const int32_t process = ReportProcessId();
    constexpr char kCaption[] = "Business Rules Report";
    // An open organisation is required even when a process is open; process 0 is allowed and
    // selects the organisation-wide list.
    if (!ReportOrganisationOpen()) return ReportNotice(owner, kCaption, "No organization is open.");
    const ReportTable report = BusinessRulesReport(process, process != 0 ? ReportProcessName(process) : std::string());
    if (report.rows.empty())
        return ReportNotice(owner, kCaption,
                            process != 0 ? "No business rules are used in this process."
                                         : "There are no business rules in this organization.");
    return WriteReportDocument(owner, report);
}
