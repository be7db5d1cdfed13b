// The system-design documents of a design-flow process, written as RTF: role definitions,
// application integration definitions, the narrative process description in two views, the
// activity detail matrix and the information flow tables. They read the diagram's rows and
// activity groups, the organisation's resources, codes and data fields, and the sectioned notes of
// the objects the shapes stand for.
#include "app/wfvalidation/system_design.h"

#include "app/base/typed_value_text.h"
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/upstream_walks.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/printing/rtf_writer.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/design_flow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace de = diagram_element;
namespace df = design_flow;

namespace {

// The only diagram type for which WriteSystemDesignDocument goes on to ask for a file name.
constexpr int32_t kDesignFlowType = 4;
constexpr uint8_t kSdTask = 1, kSdProcess = 4, kSdGroup = 15;
constexpr uint8_t kRoleResource = 2, kApplicationResource = 3, kWorkstationResource = 5;
// Sections of an object's notes.
constexpr int32_t kDescriptionSection = 0, kParticipantSection = 1, kSystemDesignSection = 2, kInputSection = 3,
                  kOutputSection = 4, kResponsibilitySection = 1;

const RtfTextFormat kTitle{18, 1, 0, 1, RtfAlign::Centre};
const RtfTextFormat kLabel{12, 1, 0, 0};
const RtfTextFormat kValue{10, 0, 0, 0};

// Removes blanks and zero bytes from the end in any mixture and keeps leading blanks. A text made
// only of them becomes empty.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// ---- Repository reads ----

bool ResourceOfKind(int32_t id, uint8_t kind, std::vector<uint8_t>& out) {
    RecordCopies found;
    if (id == 0 || !RecordsWithKey(3, 0, id, found)) return false;
    // The size test covers byte 155, the highest offset callers read directly from the result, so
    // they index it without a further check. On false `out` is left untouched, and callers rely on
    // the return value or on an empty vector.
    for (auto& r : found)
        if (r.size() > 155 && r[40] == kind) {
            out = std::move(r);
            return true;
        }
    return false;
}
std::string ResourceName(const std::vector<uint8_t>& r) { return FixedText(r, 4, 36); }

// The name of the code of the kind (table 6) whose code is `code`; its record in `out` when wanted.
std::string CodeName(uint8_t kind, int32_t code, std::vector<uint8_t>* out = nullptr) {
    RecordCopies found;
    if (code == 0 || !RecordsWithKey(6, 1, code, found)) return {};
    // The lookup goes by code alone and can return records of several kinds, so byte 0 picks the
    // right one. The size test also covers bytes 50 to 54, which callers read from the record
    // handed back in `out`.
    for (auto& r : found)
        if (r.size() > 54 && r[0] == kind) {
            // The name has to be taken before the record is moved out, because the move empties
            // `r`.
            std::string name = FixedText(r, 5, 36);
            if (out) *out = std::move(r);
            return name;
        }
    return {};
}

const char* LocationWord(uint8_t location) {
    switch (location) {
    case 0: return "local";
    case 1: return "server";
    case 2: return "remote";
    default: return " ";
    }
}

// The resource ids of the element's resource assignments (table 21) of the kind, without repeats.
std::vector<int32_t> AssignedResources(int32_t elementId, uint8_t kind) {
    // Ids come back in the order they are first met. Zero and negative ids are dropped, and an
    // element id of 0 gives an empty list without a lookup.
    std::vector<int32_t> ids;
    RecordCopies found;
    if (elementId == 0 || !RecordsWithKey(21, 1, elementId, found)) return ids;
    for (const auto& a : found) {
        const int32_t id = RecordInt(a, 12);
        if (a.size() > 16 && a[16] == kind && id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// The notes text key of the object that the element stands for.
int32_t NotesKeyOfElement(int32_t index) {
    // Each kind keeps its notes key in a different record: a task in its definition, a process in
    // the process record, a group in a code record of kind 12. Each failed lookup ends in 0, which
    // NotesSection turns into an empty text, so callers need no check.
    std::vector<uint8_t> r;
    const uint8_t kind = df::KindAt(index);
    if (!df::ElementRecordAt(index, r)) return 0;
    std::vector<uint8_t> object;
    switch (kind) {
    case kSdTask: return RecordByKey(10, 0, RecordInt(r, df::kDefinitionAt), object) ? RecordInt(object, 284) : 0;
    case kSdProcess: return RecordByKey(45, 0, RecordInt(r, df::kProcessAt), object) ? RecordInt(object, 542) : 0;
    case kSdGroup: {
        ElementArray array;
        const int32_t key = array.isElement(index) ? ElementInt(array.at(index), de::kTextKey) : 0;
        // Called only for the record it leaves in `object`; the returned name is not used. With
        // key 0 or no match `object` stays empty and the result is 0.
        CodeName(12, key, &object);
        return object.empty() ? 0 : RecordInt(object, 50);
    }
    default: return 0;
    }
}

std::string NotesSection(int32_t notesKey, int32_t section) {
    // The section constants count from 0 and NoteSectionText is called counting from 1, so
    // kSystemDesignSection, 2, is read as section 3.
    return notesKey ? Trimmed(NoteSectionText(notesKey, section + 1)) : std::string();
}

std::string ElementName(int32_t index) {
    std::vector<uint8_t> r;
    return df::ElementRecordAt(index, r) ? df::RecordName(r, 235) : std::string();
}

std::string ProcessName() {
    uint8_t record[kProcessRecordSize] = {};
    // ReadOpenProcessRecord reports success as 0, so any other value leads to an empty name.
    if (ReadOpenProcessRecord(CurrentProcessId(), record) != 0) return {};
    return Trimmed(records::RecordView(record, records::process_record::size).get(records::process_record::name));
}

struct DiagramShape {
    int32_t index;
    uint8_t kind;
};
std::vector<DiagramShape> ShapesOfKinds(std::initializer_list<uint8_t> kinds) {
    std::vector<DiagramShape> shapes;
    ElementArray array;
    // Starts behind the last connector but not before the first element index: with lastConnector
    // at 9 the walk begins at 10. Shapes come back in index order, which sets the order of the
    // rows in the documents.
    for (int32_t i = std::max(array.lastConnector() + 1, de::kFirstElement); i < array.count(); ++i) {
        const uint8_t kind = array.at(i)[de::kKind];
        if (!IsElementDeleted(array.at(i)) && std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            shapes.push_back({i, kind});
    }
    return shapes;
}

bool InsideAnyGroup(int32_t index, const std::vector<int32_t>& groups) {
    // With no groups the answer is false for every shape, which puts them all in the block of the
    // process itself.
    return std::any_of(groups.begin(), groups.end(), [&](int32_t g) { return IsElementInsideShape(index, g); });
}

// ---- Writing ----

RtfTableCell Cell(const std::string& text, bool bold = false) {
    RtfTableCell c;
    c.text = text;
    c.bold = bold ? 1 : 0;
    c.border = 1;
    return c;
}
void Row(const std::vector<RtfTableCell>& cells) {
    WriteRtfTableRow(cells.data(), static_cast<int32_t>(cells.size()));
}
void HeaderRow(const std::vector<std::string>& texts) {
    std::vector<RtfTableCell> cells;
    for (const std::string& t : texts) cells.push_back(Cell(t, true));
    Row(cells);
}
void LabelValue(const std::string& label, const std::string& value) {
    WriteRtfText(label, &kLabel);
    WriteRtfLine(value, &kValue);
}

// Joins texts as paragraphs of one cell.
std::string Joined(const std::vector<std::string>& parts) {
    // The separator is added only once there is text, so {"", "b"} gives "b", while {"a", ""}
    // gives "a\r" with an empty last paragraph.
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "\r") + p;
    return out;
}

// ---- Role Definitions ----

void WriteRoleBlock(const uint8_t* row) {
    // A design row carries the role's shape, its resource id and the span of grid rows it covers.
    // The shape gives the name, the resource id leads to allocations, notes and skills, and the
    // span decides which tasks and processes belong to the role.
    const int32_t roleElement = bytes::load_i32(row, design_row::kElement);
    const int32_t role = bytes::load_i32(row, design_row::kKey);
    const int32_t top = bytes::load_i32(row, design_row::kTop), bottom = bytes::load_i32(row, design_row::kBottom);
    LabelValue("Role Name: ", ElementName(roleElement));
    WriteRtfParagraphs(1);

    WriteRtfLine("Number of participants: ", &kLabel);
    HeaderRow({"Org. unit", "Allocation"});
    // The map lists the units by ascending id. A role allocated twice in unit 5 and once in unit 9
    // gives rows of 2 and 1 and a total of 3.
    std::map<int32_t, int32_t> units;  // unit -> allocations of the role
    RecordCopies allocations;
    if (RecordsInOrder(4, 0, allocations))
        for (const auto& a : allocations)
            if (role != 0 && RecordInt(a, 8) == role) ++units[RecordInt(a, 0)];
    int32_t total = 0;
    for (const auto& [unit, count] : units) {
        std::vector<uint8_t> u;
        // A unit whose record is missing still gets a row with an empty name, so the counts shown
        // add up to the total.
        Row({Cell(RecordByKey(2, 0, unit, u) ? FixedText(u, 4, 36) : std::string()), Cell(std::to_string(count))});
        total += count;
    }
    Row({Cell("Total", true), Cell(std::to_string(total), true)});
    WriteRtfIndentedParagraph();
    WriteRtfParagraphs(1);

    std::vector<uint8_t> resource;
    // When `role` is 0 or not a role resource, the notes key is 0 and the texts below come out
    // empty while their labels remain.
    const int32_t notes = ResourceOfKind(role, kRoleResource, resource) ? RecordInt(resource, 85) : 0;
    WriteRtfLine("Description", &kLabel);
    LabelValue("Description: ", NotesSection(notes, kDescriptionSection));
    // Resource notes have their own numbering: section 1 is the responsibilities here, while in
    // the notes of a task or group the same number is the participant text.
    LabelValue("Areas of Responsibility: ", NotesSection(notes, kResponsibilitySection));
    std::vector<std::string> skills;
    RecordCopies assigned;
    if (role != 0 && RecordsWithKey(72, 1, role, assigned))
        for (const auto& s : assigned)
            if (s.size() > 13 && s[8] == 0) skills.push_back(CodeName(10, RecordInt(s, 9)));
    std::string skillText;
    for (const std::string& s : skills) skillText += (skillText.empty() ? "" : ", ") + s;
    LabelValue("Skills: ", skillText);
    WriteRtfParagraphs(1);

    // The row's tasks and processes: their workstations and applications.
    std::vector<int32_t> elements;
    int32_t cell = 1;
    {
        ElementArray array;
        // Element 0 holds the grid step. Raising it to at least 1 keeps the division in the loop
        // below from dividing by zero.
        cell = std::max(1, ElementInt(array.at(0), de::kGridStep));
    }
    for (const DiagramShape& s : ShapesOfKinds({kSdTask, kSdProcess})) {
        ElementArray array;
        // Whole-number division turns a position into a grid row: a top of 250 with a step of 100
        // gives row 2. Both ends of the span belong to the role, and a tall shape counts only for
        // the row in which it starts.
        const int32_t r = ElementInt(array.at(s.index), de::kTop) / cell;
        if (r >= top && r <= bottom) elements.push_back(s.index);
    }
    WriteRtfLine("Desktop To-Be", &kLabel);
    HeaderRow({"", "Operating System", "Installed Percentage"});
    std::vector<int32_t> workstations;
    // AssignedResources removes repeats within one element only, so a workstation shared by
    // several elements has to be filtered again here.
    for (int32_t e : elements)
        for (int32_t id : AssignedResources(df::ObjectIdAt(e), kWorkstationResource))
            if (std::find(workstations.begin(), workstations.end(), id) == workstations.end()) workstations.push_back(id);
    for (int32_t id : workstations) {
        std::vector<uint8_t> w;
        if (!ResourceOfKind(id, kWorkstationResource, w)) continue;
        // Byte 150 decides whether the number at offset 151 counts; when it is 0 the percentage is
        // shown as zero. FormatTypedValue is given the address of a float, so the integer is
        // converted first.
        const float percentage = w[150] ? static_cast<float>(RecordInt(w, 151)) : 0.0f;
        char text[64] = {};
        FormatTypedValue(2, &percentage, text, sizeof text);
        Row({Cell(ResourceName(w)), Cell(CodeName(8, RecordInt(w, 146))), Cell(text)});
    }
    WriteRtfIndentedParagraph();
    WriteRtfParagraphs(1);

    WriteRtfLine("Application To-Be", &kLabel);
    HeaderRow({"Type", "Application Name", "Databases"});
    std::vector<int32_t> applications;
    for (int32_t e : elements) {
        std::vector<uint8_t> r;
        std::vector<int32_t> ids;
        // An element can name an application in its own record as well as through assignments.
        // Both sources are merged and repeats removed below; an id of 0 or less means none.
        if (df::ElementRecordAt(e, r) && RecordInt(r, 412) > 0) ids.push_back(RecordInt(r, 412));
        for (int32_t id : AssignedResources(df::ObjectIdAt(e), kApplicationResource)) ids.push_back(id);
        for (int32_t id : ids)
            if (std::find(applications.begin(), applications.end(), id) == applications.end()) applications.push_back(id);
    }
    for (int32_t id : applications) {
        std::vector<uint8_t> app;
        if (!ResourceOfKind(id, kApplicationResource, app)) continue;
        RecordCopies databases;
        RecordsWithKey(73, 1, id, databases);
        // An application without databases still gets one row, with its own location. Otherwise
        // there is one row for each database, and the Type column shows the location from the
        // database's code record instead.
        if (databases.empty()) {
            Row({Cell(LocationWord(app[155])), Cell(ResourceName(app)), Cell("")});
            continue;
        }
        for (const auto& d : databases) {
            std::vector<uint8_t> code;
            const std::string name = CodeName(1, RecordInt(d, 8), &code);
            Row({Cell(code.empty() ? " " : LocationWord(code[54])), Cell(ResourceName(app)), Cell(name)});
        }
    }
    WriteRtfIndentedParagraph();
    WriteRtfParagraphs(3);
}

void WriteRoleDefinitions() {
    WriteRtfLine("Role Definitions", &kTitle);
    WriteRtfParagraphs(3);
    HGLOBAL block = 0;
    const int32_t n = ListDesignRows(&block);
    std::vector<std::vector<uint8_t>> rows;
    if (const auto* at = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr) {
        // The rows are copied out so that the block can be unlocked and freed before any writing
        // starts. The block is freed even when locking it fails, and then no role is written.
        for (int32_t i = 0; i < n; ++i) rows.emplace_back(at + i * design_row::kBytes, at + (i + 1) * design_row::kBytes);
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
    for (const auto& row : rows)
        if (row[design_row::kType] == 1) WriteRoleBlock(row.data());
}

// ---- Application Integration Definitions ----

struct ResourceUse {
    int32_t id;
    uint8_t kind;
    // Counts the assignments found on the shapes that use the application, not the organisation's
    // allocations listed in the role definitions.
    int32_t allocations;
    std::string name;
    uint8_t location;
    // A code that CodeName resolves with kind 8 when the row is written.
    int32_t operatingSystem;
};

void WriteApplication(int32_t application, const std::vector<uint8_t>& app) {
    std::vector<ResourceUse> uses;
    for (const DiagramShape& s : ShapesOfKinds({kSdTask, kSdProcess})) {
        std::vector<uint8_t> r;
        const int32_t elementId = df::ObjectIdAt(s.index);
        const std::vector<int32_t> apps = AssignedResources(elementId, kApplicationResource);
        // A shape uses the application when its own record names it or an assignment does. The
        // record is fetched first because RecordInt reads what that call put into `r`.
        const bool counted = (df::ElementRecordAt(s.index, r) && RecordInt(r, 412) == application) ||
                             std::find(apps.begin(), apps.end(), application) != apps.end();
        if (!counted) continue;
        RecordCopies assignments;
        RecordsWithKey(21, 1, elementId, assignments);
        for (const auto& a : assignments) {
            if (a.size() <= 16 || (a[16] != kRoleResource && a[16] != kWorkstationResource)) continue;
            std::vector<uint8_t> res;
            if (!ResourceOfKind(RecordInt(a, 12), a[16], res)) continue;
            // One entry is kept for each resource id. A role assigned to three tasks that use the
            // application ends as a single entry with 3 allocations.
            auto found = std::find_if(uses.begin(), uses.end(), [&](const ResourceUse& u) { return u.id == RecordInt(a, 12); });
            if (found != uses.end()) {
                ++found->allocations;
                continue;
            }
            uses.push_back({RecordInt(a, 12), res[40], 1, ResourceName(res), res[145], RecordInt(res, 146)});
        }
    }
    LabelValue("Application Name: ", ResourceName(app));
    LabelValue("Version/Release: ", "");
    LabelValue("Availability Date: ", "");
    LabelValue("Description: ", NotesSection(RecordInt(app, 85), kDescriptionSection));
    WriteRtfLine("Databases required: ", &kLabel);
    HeaderRow({"Location", "Database Name"});
    RecordCopies databases;
    RecordsWithKey(73, 1, application, databases);
    for (const auto& d : databases) {
        std::vector<uint8_t> code;
        const std::string name = CodeName(1, RecordInt(d, 8), &code);
        Row({Cell(code.empty() ? " " : LocationWord(code[54])), Cell(name)});
    }
    WriteRtfIndentedParagraph();
    if (!uses.empty()) {
        WriteRtfLine("Number of users: ", &kLabel);
        HeaderRow({"Role Name", "Allocations"});
        // The stable sort puts roles, kind 2, before workstations, kind 5, and keeps the order of
        // discovery within a kind.
        std::stable_sort(uses.begin(), uses.end(), [](const ResourceUse& a, const ResourceUse& b) { return a.kind < b.kind; });
        int32_t total = 0;
        for (const ResourceUse& u : uses)
            if (u.kind == kRoleResource) {
                Row({Cell(u.name), Cell(std::to_string(u.allocations))});
                total += u.allocations;
            }
        // The total row is left out when no role uses the application; the header row is still
        // written.
        if (total != 0) Row({Cell("Total", true), Cell(std::to_string(total), true)});
        WriteRtfIndentedParagraph();
        std::stable_sort(uses.begin(), uses.end(), [](const ResourceUse& a, const ResourceUse& b) {
            return a.location != b.location ? a.location < b.location : a.kind < b.kind;
        });
        for (const auto& [label, location] : {std::pair<const char*, uint8_t>{"Workstation required:", 2}, {"Server required:", 1}}) {
            WriteRtfLine(label, &kLabel);
            HeaderRow({"", "Operating System"});
            // Location 2 goes under "Workstation required:" and location 1 under "Server
            // required:"; a workstation with another location appears in neither table.
            for (const ResourceUse& u : uses)
                if (u.kind == kWorkstationResource && u.location == location)
                    Row({Cell(u.name), Cell(CodeName(8, u.operatingSystem))});
            WriteRtfIndentedParagraph();
        }
    }
    LabelValue("API's available: ", "No");
    LabelValue("Defined data model for shared data: ", RecordByte(app, 84) ? "Yes" : "No");
    WriteRtfParagraphs(3);
}

void WriteApplicationIntegration() {
    WriteRtfLine("Application Integration Definitions", &kTitle);
    WriteRtfParagraphs(3);
    std::vector<int32_t> applications;
    // The applications are gathered from tasks only, while WriteApplication counts its users over
    // tasks and processes. An application that only process shapes use gets no section.
    for (const DiagramShape& s : ShapesOfKinds({kSdTask})) {
        std::vector<uint8_t> r;
        std::vector<int32_t> ids;
        if (df::ElementRecordAt(s.index, r) && RecordInt(r, 412) > 0) ids.push_back(RecordInt(r, 412));
        for (int32_t id : AssignedResources(df::ObjectIdAt(s.index), kApplicationResource)) ids.push_back(id);
        for (int32_t id : ids)
            if (std::find(applications.begin(), applications.end(), id) == applications.end()) applications.push_back(id);
    }
    for (int32_t id : applications) {
        std::vector<uint8_t> app;
        if (ResourceOfKind(id, kApplicationResource, app)) WriteApplication(id, app);
    }
}

// ---- Narrative Process Description ----

void WriteNarrative(bool participantView, bool systemDesignView) {
    WriteRtfLine("Narrative Process Description", &kTitle);
    if (participantView) WriteRtfLine("(Process Participant View)", &kLabel);
    if (systemDesignView) WriteRtfLine("(System Design View)", &kLabel);
    WriteRtfParagraphs(1);
    HeaderRow({"Activity/Group Name", "Description"});
    // Groups are listed before tasks, each in diagram order. Process shapes have no row in the
    // narrative.
    std::vector<DiagramShape> shapes = ShapesOfKinds({kSdGroup});
    for (const DiagramShape& s : ShapesOfKinds({kSdTask})) shapes.push_back(s);
    for (const DiagramShape& s : shapes) {
        const int32_t notes = NotesKeyOfElement(s.index);
        std::vector<std::string> parts;
        // With both views on, as for command 1507, the two texts share one cell as separate
        // paragraphs, the participant text first.
        if (participantView) parts.push_back(NotesSection(notes, kParticipantSection));
        if (systemDesignView) parts.push_back(NotesSection(notes, kSystemDesignSection));
        Row({Cell(ElementName(s.index)), Cell(Joined(parts))});
    }
    WriteRtfIndentedParagraph();
    WriteRtfParagraphs(3);
}

// ---- Activity Detail Matrix ----

std::vector<std::string> ApplicationNames(int32_t element) {
    std::vector<std::string> names;
    std::vector<uint8_t> r;
    std::vector<int32_t> ids;
    // The application from the element's own record comes first, followed by the assigned ones
    // that differ from it. Ids that do not resolve to an application resource are left out of the
    // names.
    if (df::ElementRecordAt(element, r) && RecordInt(r, 412) > 0) ids.push_back(RecordInt(r, 412));
    for (int32_t id : AssignedResources(df::ObjectIdAt(element), kApplicationResource))
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (int32_t id : ids) {
        std::vector<uint8_t> app;
        if (ResourceOfKind(id, kApplicationResource, app)) names.push_back(ResourceName(app));
    }
    return names;
}

void WriteMatrixBlock(const std::string& groupName, const std::vector<int32_t>& elements) {
    LabelValue("Activity Group Name: ", groupName);
    HeaderRow({"Activity", "Input Conditions", "Output Conditions", "Applications Used"});
    for (int32_t e : elements) {
        const int32_t notes = NotesKeyOfElement(e);
        Row({Cell(ElementName(e)), Cell(NotesSection(notes, kInputSection)), Cell(NotesSection(notes, kOutputSection)),
             Cell(Joined(ApplicationNames(e)))});
    }
    WriteRtfIndentedParagraph();
    WriteRtfParagraphs(3);
}

void WriteActivityMatrix() {
    WriteRtfLine("Activity Detail Matrix", &kTitle);
    WriteRtfParagraphs(1);
    const std::vector<int32_t> groups = ListActivityGroups();
    // Tasks and processes outside every group form the first block, headed by the process name;
    // the groups follow in the order ListActivityGroups gives.
    std::vector<int32_t> outside;
    for (const DiagramShape& s : ShapesOfKinds({kSdTask, kSdProcess}))
        if (!InsideAnyGroup(s.index, groups)) outside.push_back(s.index);
    WriteMatrixBlock(ProcessName(), outside);
    for (int32_t g : groups) {
        std::vector<int32_t> inside;
        for (int32_t e : ListElementsInsideShape(g)) {
            // Other shapes inside the group, such as connected groups or data, are filtered out so
            // that only tasks and processes get a row.
            const uint8_t k = df::KindAt(e);
            if (k == kSdTask || k == kSdProcess) inside.push_back(e);
        }
        WriteMatrixBlock(ElementName(g), inside);
    }
}

// ---- Information Flow ----

struct Usage {
    int32_t application;
    int32_t structure;
    // One of R, C, U or D, or a blank for a usage value above 3.
    char letter;
};

std::string FieldName(int32_t key) {
    std::vector<uint8_t> f;
    return RecordByKey(58, 0, key, f) ? Trimmed(FixedText(f, 4, 36)) : std::string();
}

std::string Padded99(std::string s) {
    // Works as a cut to 99 characters, since the added blanks are trimmed off again: 120
    // characters become 99, and 10 stay 10.
    s.resize(99, ' ');
    return Trimmed(s);
}

void WriteFlowBlock(const std::string& groupName, const std::vector<int32_t>& tasks) {
    LabelValue("Activity Group Name: ", groupName);
    // Runs parallel to `tasks`: entry t holds the applications of task t and is looked up by that
    // index in the usage table.
    std::vector<std::vector<int32_t>> taskApps;
    std::vector<Usage> usages;
    for (int32_t t : tasks) {
        taskApps.push_back(AssignedResources(df::ObjectIdAt(t), kApplicationResource));
        for (int32_t app : taskApps.back()) {
            RecordCopies structures;
            RecordsWithKey(60, 1, app, structures);
            for (const auto& s : structures) {
                const int32_t structure = RecordInt(s, 8);
                // A pair of application and structure makes one column, however many tasks share
                // the application. The first record met decides its letter.
                const bool listed = std::any_of(usages.begin(), usages.end(),
                                                [&](const Usage& u) { return u.application == app && u.structure == structure; });
                if (listed) continue;
                const uint8_t usage = RecordByte(s, 17);
                // The usage value indexes the four letters, so 0 gives R and 2 gives U.
                usages.push_back({app, structure, usage <= 3 ? "RCUD"[usage] : ' '});
            }
        }
    }
    WriteRtfLine("Information Object Definition Table", &kLabel);
    HeaderRow({"Information \rObject Name:", "Information Object Description"});
    for (size_t i = 0; i < usages.size(); ++i) {
        // Different applications can use the same structure, but it is described once, at its last
        // place in the list: structures 7, 8, 7 give the rows 8 and 7.
        const bool later = std::any_of(usages.begin() + static_cast<std::ptrdiff_t>(i) + 1, usages.end(),
                                       [&](const Usage& u) { return u.structure == usages[i].structure; });
        if (later) continue;
        std::vector<uint8_t> f;
        std::string description;
        if (RecordByKey(58, 0, usages[i].structure, f)) {
            int32_t length = 0;
            if (HGLOBAL text = ReadLongText(RecordInt(f, 117), &length, 0)) {
                if (const auto* p = static_cast<const char*>(GlobalLock(text))) {
                    // The copy ends at the first zero byte or at the reported length, whichever
                    // comes first. A negative length counts as 0.
                    description.assign(p, strnlen(p, static_cast<size_t>(std::max(0, length))));
                    GlobalUnlock(text);
                }
                GlobalFree(text);
            }
        }
        Row({Cell(FieldName(usages[i].structure)), Cell(description)});
    }
    WriteRtfIndentedParagraph();

    WriteRtfLine("Information Usage Table", &kLabel);
    std::vector<std::string> head{"Activity \\ Object Name"};
    for (const Usage& u : usages) {
        std::vector<uint8_t> app;
        const std::string appName = ResourceOfKind(u.application, kApplicationResource, app) ? ResourceName(app) : std::string();
        // Each column is headed by the application name above the object name, in the order of
        // `usages`. The rows below walk the same vector, which keeps cells and headings aligned.
        head.push_back(Padded99(appName) + "\r" + Padded99(FieldName(u.structure)));
    }
    HeaderRow(head);
    for (size_t t = 0; t < tasks.size(); ++t) {
        std::vector<RtfTableCell> cells{Cell(ElementName(tasks[t]))};
        for (const Usage& u : usages) {
            // The mark depends on the application alone: each task that has it shows the column's
            // letter.
            const bool used = std::find(taskApps[t].begin(), taskApps[t].end(), u.application) != taskApps[t].end();
            cells.push_back(Cell(used ? std::string(1, u.letter) : std::string()));
        }
        Row(cells);
    }
    WriteRtfIndentedParagraph();

    WriteRtfLine("Information Flow Table", &kLabel);
    std::vector<std::string> names{""};
    for (int32_t t : tasks) names.push_back(ElementName(t));
    HeaderRow(names);
    for (int32_t t : tasks) {
        std::vector<RtfTableCell> cells{Cell(ElementName(t))};
        for (int32_t other : tasks) {
            if (other == t) {
                cells.push_back(Cell(""));
                continue;
            }
            // R is tested first, so it wins when each task is upstream of the other, as in a loop.
            // Otherwise an R in one cell faces a G in the mirrored cell, and a blank means neither
            // is upstream.
            const char* mark = IsUpstreamElement(t, other) ? "R" : IsUpstreamElement(other, t) ? "G" : " ";
            cells.push_back(Cell(mark));
        }
        Row(cells);
    }
    WriteRtfIndentedParagraph();
    WriteRtfParagraphs(3);
}

void WriteInformationFlow() {
    WriteRtfLine("Information Flow ", &kTitle);
    WriteRtfParagraphs(3);
    const std::vector<int32_t> groups = ListActivityGroups();
    std::vector<int32_t> outside;
    // Only tasks take part in the information flow, unlike the activity matrix, which also lists
    // processes.
    for (const DiagramShape& s : ShapesOfKinds({kSdTask}))
        if (!InsideAnyGroup(s.index, groups)) outside.push_back(s.index);
    WriteFlowBlock(ProcessName(), outside);
    for (int32_t g : groups) {
        // A group whose object id is 0 gets no block of its own.
        if (df::ObjectIdAt(g) == 0) continue;
        std::vector<int32_t> inside;
        for (int32_t e : ListElementsInsideShape(g))
            if (df::KindAt(e) == kSdTask) inside.push_back(e);
        WriteFlowBlock(ElementName(g), inside);
    }
}

struct SystemDesignHooks {
    // The file dialog is reached through a pointer, so it can be replaced without changing
    // WriteSystemDesignDocument.
    int32_t (*ask)(HWND, std::string*) = AskRtfFileName;
    int32_t show = 1;
};
SystemDesignHooks& Hooks() {
    // Created on first use and kept for the rest of the run, so a changed setting applies to all
    // later documents until it is set again.
    static SystemDesignHooks hooks;
    return hooks;
}

}  // namespace

void SetSystemDesignShowForTests(int32_t show) { Hooks().show = show; }

void WriteSystemDesignDocument(int32_t commandId) {
    // Tested before the dialog opens, so another type of process never asks for a file name.
    if (GetProcessDiagramType(CurrentProcessId()) != kDesignFlowType) return;
    std::string path;
    // A result other than 0 ends the command before any file is created.
    if (Hooks().ask(0, &path) != 0) return;
    // The writing functions take no document argument and rely on the one opened here, so they
    // must run between this call and CloseRtfDocument. CreateRtfDocument returns 0 on failure, and
    // then there is nothing to close.
    if (CreateRtfDocument(path.c_str()) == 0) return;
    switch (commandId) {
    case 1501: WriteRoleDefinitions(); break;
    case 1502: WriteApplicationIntegration(); break;
    case 1503: WriteNarrative(true, false); break;
    case 1504: WriteNarrative(false, true); break;
    case 1505: WriteActivityMatrix(); break;
    case 1506: WriteInformationFlow(); break;
    case 1507:
        // The combined document has its own order, with the applications after the matrix, and not
        // that of the command ids. Page breaks stand only between the parts.
        WriteRoleDefinitions();
        WriteRtfPageBreak();
        WriteNarrative(true, true);
        WriteRtfPageBreak();
        WriteActivityMatrix();
        WriteRtfPageBreak();
        WriteApplicationIntegration();
        WriteRtfPageBreak();
        WriteInformationFlow();
        break;
    default: break;
    }
    // Reached for unknown ids as well, so the document opened above is closed on every path.
    CloseRtfDocument(Hooks().show);
}
