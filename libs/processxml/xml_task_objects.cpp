// Task, external-process and sub-process shapes of a process diagram in the process XML: their
// import (the definitions, applications, units, roles and processes they name, found or made up),
// the records they store in the new process file (the element, its table-18 record and the
// assignments of its application and role), and their export.
#include "libs/processxml/xml_diagram_objects.h"

#include "libs/processxml/xml_conditions.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "libs/processxml/xml_sections.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Carries the shapes of a diagram between their XML elements and fixed-layout byte records. On
// import a shape gets its parent and kind first, then default values, then what its element says,
// and storing it writes the record plus, for tasks, the assignment rows that hang on it. On export
// the collectors copy the host's records into new shapes and resolve ids to names and texts while
// the process is open; ExportContent later writes from those. Definitions, units, roles and
// processes are shared through the organisation root, so importing a shape may add entries there.
IMPLEMENT_DYNAMIC(XMLPTask, XMLPElement)
IMPLEMENT_DYNAMIC(XMLPProcess, XMLPElement)

namespace {

// Byte offsets into the shape's record. The fields are packed without alignment (the unit id sits
// at 251), which is why numbers go through the bytes helpers. The name takes bytes 12 to 246 and
// the number 248 to 250, so a wider number would run into the unit id.
constexpr size_t kTkIdAt = 4, kTkDefinitionAt = 8, kTkNameAt = 12, kTkNameWidth = 235, kTkNumberAt = 248, kTkNumberWidth = 3;
constexpr size_t kTkUnitAt = 251, kTkRoleAt = 255, kTkFunctionAt = 259, kTkElapsedAt = 263, kTkElapsedUnitAt = 267, kTkValue268At = 268;
constexpr size_t kTkProcessAt = 273, kTkKindAt = 350, kTkWorkingAt = 360, kTkWorkingUnitAt = 364, kTkInputAt = 379, kTkOutputAt = 404;
constexpr size_t kTkApplicationAt = 412, kTkNotesAt = 454, kTkIdentifierAt = 515, kTkIdentifierWidth = 35, kTkValue624At = 624;
constexpr size_t kTkExpirationKindAt = 635, kTkExpirationFieldAt = 636, kTkExpirationValueAt = 640, kTkExpirationUnitAt = 644;
constexpr size_t kTkStartAt = 416, kTkEndAt = 417, kTkEndConditionAt = 400, kTkStartConditionAt = 567;
constexpr uint8_t kTkHourUnit = 2;
constexpr int kTkTaskList = 21, kTkExternalList = 22, kTkProcessObjectList = 30;

// The index in this array is the unit byte kept in the records, so the order is part of the stored
// format: 2 is "Hour", the value of kTkHourUnit.
const char* const kTkUnits[] = {"Week", "Day", "Hour", "Minute", "Second"};

// The object of that name in the root's list, or a new one from `create`; its id.
template <class Create>
int32_t NamedId(XMLOrg& root, int list, const std::string& name, Create create) {
    // The creator runs only when the lookup fails, so a name that is already known adds nothing to
    // the organisation.
    const XMLObj* found = root.FindChildByName(list, name);
    return found ? found->GetId() : create();
}

int DefaultContainer(XMLObj& object) {
    // Without an organisation above the object the container id is 0.
    XMLOrg* root = XMLObj::FindOrg(&object);
    return root ? root->DefaultDataStructureId() : 0;
}

// Value and unit of a Duration element; false when either is missing or not readable.
bool ReadDurationElement(const IXMLDOMElement& duration, float& value, int& unit) {
    std::string valueText, unitText;
    if (!duration || !XMLObj::GetAttribute(duration, valueText, "Value") || !XMLObj::GetAttribute(duration, unitText, "Unit")) return false;
    char* end = nullptr;
    const double number = std::strtod(valueText.c_str(), &end);
    unit = DurationUnitOf(unitText);
    // The whole text must be a number: "1.5" passes, "1.5h" and an empty text do not. The negated
    // comparison also turns away NaN, and the upper bound turns away infinity and keeps the cast
    // to float in range. On failure value is untouched but unit may already be -1, so callers must
    // use neither unless the result is true.
    if (end == valueText.c_str() || *end != 0 || unit < 0 || !(number >= 0) || number > 1e30) return false;
    value = static_cast<float>(number);
    return true;
}

// The same of the Duration inside the element of that name.
bool ReadDuration(const IXMLDOMNode& node, const char* name, float& value, int& unit) {
    // A missing outer element is passed on as an empty one, which ReadDurationElement answers with
    // false.
    const IXMLDOMElement outer = XMLObj::FindChildElement(node, name);
    return ReadDurationElement(outer ? XMLObj::FindChildElement(outer, "Duration") : IXMLDOMElement(), value, unit);
}

// The start and end execution, the start condition and the end condition's text of a shape's
// automation element, as the export writes them; what is missing or unknown stays as it is.
void ReadAutomation(const IXMLDOMNode& node, const char* tag, std::vector<uint8_t>& record, std::string& endCondition) {
    const IXMLDOMElement automation = XMLObj::FindChildElement(node, tag);
    if (!automation) return;
    std::string text;
    // Both executions share one rule: "Automatic" stores 1, "Manual" stores 0, and another word
    // leaves the byte alone.
    for (const auto& [name, at] : {std::pair<const char*, size_t>{"StartExecution", kTkStartAt}, {"EndExecution", kTkEndAt}}) {
        const IXMLDOMElement execution = XMLObj::FindChildElement(automation, name);
        if (execution && XMLObj::GetAttribute(execution, text, "Type") && (text == "Automatic" || text == "Manual"))
            record[at] = text == "Automatic" ? 1 : 0;
    }
    // Stored as 1 for one input and 2 for all inputs. ExportAutomation writes the element for
    // these two values alone, so a record with 0 yields none.
    const IXMLDOMElement start = XMLObj::FindChildElement(automation, "StartCondition");
    if (start && XMLObj::GetAttribute(start, text, "Type") && (text == "WaitOneInput" || text == "WaitAllInputs"))
        record[kTkStartConditionAt] = text == "WaitOneInput" ? 1 : 2;
    // The condition is kept as text here; StoreRecord turns it into the id the record holds.
    if (const IXMLDOMElement end = XMLObj::FindChildElement(automation, "EndConditionExpression"))
        XMLObj::GetAttribute(end, endCondition, "Text");
}

// The host derives the identifier from name and number, with "00" standing in for an empty number.
// It therefore has to be made again whenever either of them changes.
void StoreIdentifier(std::vector<uint8_t>& record, const std::string& name, const std::string& number) {
    char identifier[101] = "";
    const std::string suffix = number.empty() ? "00" : number;
    LibraryHost().RequestDefaultIdentifierFrom(name.c_str(), suffix.c_str(), identifier);
    bytes::store_text(record.data(), kTkIdentifierAt, kTkIdentifierWidth, XMLObj::Trimmed(bytes::load_text(identifier, 0, 100)));
}

// Appends a record to a table of the process file, as wide as the table's records; 0 or 1.
int AppendToProcessTable(XMLObj& object, uint32_t table, const std::vector<uint8_t>& image) {
    const XMLObj* process = XMLObj::FindProcess(&object);
    const ProcessTableFile* file = process ? process->GetProcessTables() : nullptr;
    TableFileDesc* desc = file ? file->FindTable(table) : nullptr;
    // A missing process file or table counts as nothing to do, not as a failure.
    if (!desc) return 0;
    // The image is fitted to the table's own width: 58 bytes going into 64-byte records end in six
    // zeros, and into 50-byte records they lose the last eight.
    std::vector<uint8_t> record(static_cast<size_t>(std::max(desc->recordSize(), 0)), 0);
    std::copy_n(image.begin(), std::min(record.size(), image.size()), record.begin());
    return desc->AppendRecord(record.data()) == 0 ? 0 : 1;
}

}  // namespace

// An unknown unit gives an empty text, and the callers differ in what they make of it:
// ExportDuration writes the number, the expiration export leaves its element out.
std::string DurationUnitText(int unit) { return unit >= 0 && unit < 5 ? kTkUnits[unit] : std::string(); }

// The match is exact, case included: "Hour" gives 2, "hour" gives -1.
int DurationUnitOf(const std::string& text) {
    for (int i = 0; i < 5; ++i)
        if (text == kTkUnits[i]) return i;
    return -1;
}

// ---- Task and external-process shapes ------------------------------------------------------------

XMLPTask::XMLPTask() {
    SetTag("TaskObject");
    // Both durations start in hours. FillRecord later sets their values to 1 and leaves the unit
    // bytes alone, so a task whose document gives no duration takes one hour.
    record_[kTkElapsedUnitAt] = kTkHourUnit;
    record_[kTkWorkingUnitAt] = kTkHourUnit;
    record_[kTkValue624At] = 1;
}

// Call this before the shape is imported or registered: it sets the tag and the kind byte
// together, and the later steps choose their lists and fields by whether the shape is external.
void XMLPTask::SetTaskKind(int listKind) {
    const bool external = listKind == kTkExternalList;
    SetTag(external ? "ExternalProcessObject" : "TaskObject");
    record_[kTkKindAt] = external ? 3 : 1;
    if (external) SetNotesKind(0);
}

int XMLPTask::DefinitionId(XMLOrg& root, int notesNumber) {
    // A nameless shape gets 0, so that no definition without a name is made.
    if (GetName().empty()) return 0;
    const int list = IsExternal() ? 14 : 13;
    // Looks among the external process definitions (14) or the tasks (13) and makes the definition
    // when the name is new there.
    return NamedId(root, list, GetName(), [&] { return XMLTask::CreateByName(root, GetName(), list, notesNumber); });
}

void XMLPTask::FillRecord(int) {
    SetTable(15);
    SetProcessLevel(1);
    record_[kTkKindAt] = IsExternal() ? 3 : 1;
    bytes::store_i32(record_.data(), kTkIdAt, GetId());
    bytes::store_padded(record_.data(), kTkNameAt, kTkNameWidth, GetName());
    bytes::store_i32(record_.data(), kTkNotesAt, GetNotesNumber());
    // The references are cleared here and the containers and durations reset below, so this must
    // run before ImportContent; run afterwards, it would wipe what the document said.
    for (size_t at : {kTkApplicationAt, kTkUnitAt, kTkRoleAt}) bytes::store_i32(record_.data(), at, 0);
    bytes::store_i32(record_.data(), kTkValue268At, 1);
    bytes::store_f32(record_.data(), kTkElapsedAt, 1.0f);
    bytes::store_f32(record_.data(), kTkWorkingAt, 1.0f);
    // Input and output both start at the organisation's default structure, and ImportContent
    // replaces either one when the document names another.
    const int container = DefaultContainer(*this);
    bytes::store_i32(record_.data(), kTkOutputAt, container);
    bytes::store_i32(record_.data(), kTkInputAt, container);
    XMLOrg* root = FindOrg(this);
    // This may create the definition, so filling a record can add to the organisation. The name
    // must be set by now.
    bytes::store_i32(record_.data(), kTkDefinitionAt, root ? DefinitionId(*root, GetNotesNumber()) : 0);
}

void XMLPTask::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    // The number's element name depends on the kind, which is another reason for the kind to be
    // set before the import.
    SetRecordNumber(ReadRecordNumber(node, IsExternal() ? "ExternalProcessRN" : "TaskRN"));
    bytes::store_text(record_.data(), kTkNumberAt, kTkNumberWidth, GetRecordNumber());
    std::string text;
    // The shape's own references are its direct children.
    auto named = [&](const char* element) {
        const IXMLDOMElement found = FindChildElement(node, element);
        return found && GetAttribute(found, text, "Name");
    };
    if (!IsExternal()) {
        bytes::store_i32(record_.data(), kTkDefinitionAt, DefinitionId(*root, GetNotesNumber()));
        // The list searched and the type created are numbered differently: applications are list 5
        // but type 3, and roles below are list 4 but type 2.
        if (named("ApplicationName"))
            bytes::store_i32(record_.data(), kTkApplicationAt, NamedId(*root, 5, text, [&] { return XMLResource::CreateByName(*root, text, 3); }));
        if (named("OrganizationUnitName"))
            bytes::store_i32(record_.data(), kTkUnitAt, NamedId(*root, 1, text, [&] { return XMLOrgUnit::CreateByName(*root, text, 1); }));
        if (named("RoleName"))
            bytes::store_i32(record_.data(), kTkRoleAt, NamedId(*root, 4, text, [&] { return XMLResource::CreateByName(*root, text, 2); }));
    } else {
        // An external shape takes the notes number of the definition it finds; with a definition
        // made on the spot it gets 0.
        if (const XMLObj* definition = root->FindChildByName(14, GetName())) {
            bytes::store_i32(record_.data(), kTkDefinitionAt, definition->GetId());
            bytes::store_i32(record_.data(), kTkNotesAt, definition->GetNotesNumber());
        } else {
            bytes::store_i32(record_.data(), kTkDefinitionAt, XMLTask::CreateByName(*root, GetName(), 14, GetNotesNumber()));
            bytes::store_i32(record_.data(), kTkNotesAt, 0);
        }
        // The external entity shares the field that holds a task's unit, so the id there belongs
        // to list 2 for an external shape and to list 1 for a task.
        if (named("ExternalEntityName"))
            bytes::store_i32(record_.data(), kTkUnitAt, NamedId(*root, 2, text, [&] { return XMLOrgUnit::CreateByName(*root, text, 2); }));
    }
    // The durations, containers, automation and expiration the export writes come back, so that a
    // document imported and exported again says the same.
    float value = 0;
    int unit = 0;
    // Value and unit are stored together or not at all, which keeps an unreadable duration from
    // pairing a new number with an old unit.
    if (ReadDuration(node, "ElapsedDuration", value, unit)) {
        bytes::store_f32(record_.data(), kTkElapsedAt, value);
        record_[kTkElapsedUnitAt] = static_cast<uint8_t>(unit);
    }
    // External shapes end here, matching ExportContent, which writes no more than the entity and
    // the elapsed duration for them.
    if (IsExternal()) return;
    if (ReadDuration(node, "WorkingDuration", value, unit)) {
        bytes::store_f32(record_.data(), kTkWorkingAt, value);
        record_[kTkWorkingUnitAt] = static_cast<uint8_t>(unit);
    }
    // An id of 0 means the container names no usable field, and the default container from
    // FillRecord then stays.
    for (const auto& [tag, at] : {std::pair<const char*, size_t>{"TaskInputContainer", kTkInputAt}, {"TaskOutputContainer", kTkOutputAt}})
        if (const IXMLDOMElement container = FindChildElement(node, tag))
            if (const int32_t field = root->NamedDataFieldId(container)) bytes::store_i32(record_.data(), at, field);
    ReadAutomation(node, "TaskAutomation", record_, conditionText_);
    ReadExpiration(*root, node);
    ReadInitialValues(node);
}

// Kind 2 stores a duration and kind 1 a field to read the time from. The kind byte is set after
// the checks have passed, so an expiration that cannot be read leaves the record as it was.
void XMLPTask::ReadExpiration(XMLOrg& root, const IXMLDOMNode& node) {
    const IXMLDOMElement expiration = FindChildElement(node, "Expiration");
    std::string type;
    if (!expiration || !GetAttribute(expiration, type, "Type")) return;
    if (type == "Duration") {
        float value = 0;
        int unit = 0;
        if (!ReadDurationElement(FindChildElement(expiration, "Duration"), value, unit)) return;
        record_[kTkExpirationKindAt] = 2;
        bytes::store_f32(record_.data(), kTkExpirationValueAt, value);
        record_[kTkExpirationUnitAt] = static_cast<uint8_t>(unit);
        return;
    }
    // The path runs from the input container through nested structures to the field; its last name
    // is the field.
    const IXMLDOMElement taken = FindChildElement(expiration, "TakenFromInputContainer");
    std::string path;
    if (type != "TakenFromInputContainer" || !taken || !GetAttribute(taken, path, "QualifiedName")) return;
    // A path needs a container and a field: "Order.Due" looks up "Due", while plain "Due" has no
    // dot and is ignored. The names before the last dot are not checked; the export works the path
    // out again from the structures.
    const size_t dot = path.rfind('.');
    const XMLObj* field = dot == std::string::npos ? nullptr : root.FindChildByName(8, Trimmed(path.substr(dot + 1)));
    if (!field) return;
    record_[kTkExpirationKindAt] = 1;
    bytes::store_i32(record_.data(), kTkExpirationFieldAt, field->GetId());
}

void XMLPTask::FinishImport() {
    // An empty number is stored as "00". This comes after ImportContent because the identifier is
    // built from the final name and number.
    bytes::store_text(record_.data(), kTkNumberAt, kTkNumberWidth, GetRecordNumber().empty() ? "00" : GetRecordNumber());
    StoreIdentifier(record_, GetName(), GetRecordNumber());
}

int XMLPTask::StoreRecord() {
    // Of several shapes with the same name and number the first in the parent's list is stored.
    // For two named "Check" with number "00", the second returns 0, which reports success without
    // writing. A shape without a parent counts as the first.
    const XMLObj* first = GetParent() ? GetParent()->FindChildByNameAndNumber(IsExternal() ? kTkExternalList : kTkTaskList, GetName(), GetRecordNumber()) : this;
    if (first != this) return 0;
    // The notes number served the import; the stored record goes out with 0, and
    // CollectTaskObjects takes the number from the definition instead.
    bytes::store_i32(record_.data(), kTkNotesAt, 0);
    // This has to precede the base class's StoreRecord, which writes the record bytes out, or the
    // condition's id would miss the file.
    if (!conditionText_.empty()) bytes::store_i32(record_.data(), kTkEndConditionAt, StoreDocumentCondition(*this, conditionText_));
    if (const int failed = XMLRecordObj::StoreRecord()) return failed;
    XMLOrg* root = FindOrg(this);
    // The assignment ids are counted by the organisation, so without one the shape's own record is
    // all that is stored.
    if (!root) return 0;
    std::vector<uint8_t> assignment(58, 0);
    // The id is the highest so far plus one and is recorded at once: after 7 comes 8, and the next
    // shape gets 9. A failed append leaves a gap, not a repeated id.
    const int assignmentId = root->GetMaxId(18) + 1;
    root->SetMaxId(18, assignmentId);
    bytes::store_i32(assignment.data(), 0, assignmentId);
    bytes::store_i32(assignment.data(), 4, ElementId());
    bytes::store_i32(assignment.data(), 16, 1);
    bytes::store_i32(assignment.data(), 20, 4);
    bytes::store_i32(assignment.data(), 24, 6);
    if (AppendToProcessTable(*this, 18, assignment) != 0) return 1;
    struct Resource {
        size_t at;
        uint8_t kind;
    };
    // Each reference that is set becomes one row of table 21, tied to the shape and to the
    // table-18 row above by their ids. A task with an application and a role thus adds one row to
    // table 18 and two to table 21; an external shape has neither and adds none to table 21.
    for (const Resource r : {Resource{kTkApplicationAt, 3}, Resource{kTkRoleAt, 2}}) {
        const int32_t resource = bytes::load_i32(record_.data(), r.at);
        if (resource == 0) continue;
        std::vector<uint8_t> row(47, 0);
        const int id = root->GetMaxId(21) + 1;
        root->SetMaxId(21, id);
        bytes::store_i32(row.data(), 0, id);
        bytes::store_i32(row.data(), 4, ElementId());
        bytes::store_i32(row.data(), 8, assignmentId);
        bytes::store_i32(row.data(), 12, resource);
        row[16] = r.kind;
        bytes::store_f32(row.data(), 17, 1.0f);
        row[27] = 1;
        if (AppendToProcessTable(*this, 21, row) != 0) return 1;
    }
    return 0;
}

// Makes a shape for a name alone. The parent must be set beforehand. A result of 0 means the
// process has no such list and the object stays the caller's; otherwise the list holds it.
int XMLPTask::RegisterByName(const std::string& name, int listKind) {
    SetTaskKind(listKind);
    XMLObj* process = GetParent();
    XMLObjList* list = process ? process->FindList(listKind) : nullptr;
    if (!list) return 0;
    SetTable(15);
    const int id = process->GetLastId(listKind) + 1;
    SetId(id);
    process->SetLastId(listKind, id);
    SetPlaceholder(1);
    SetName(name);
    SetNotesNumberOnly(0);
    // Id, name and notes number must be in place by now, because FillRecord copies them into the
    // record and looks up the definition by the name.
    FillRecord(0);
    FinishImport();
    list->Elements().push_back(this);
    return id;
}

void ImportTaskObjectElement(XMLProcess& process, const IXMLDOMNode& node) {
    auto* task = new XMLPTask;
    // The parent comes first because the import finds the organisation through it; without one,
    // ImportContent returns at once.
    task->SetParent(&process);
    const std::string tag = node.nodeName();
    const bool external = tag == "ExternalProcessObject";
    task->SetTaskKind(external ? kTkExternalList : kTkTaskList);
    // The shape shows its definition's notes: its own element's are read only for a definition the
    // document lacks, which the shape's import makes with them.
    std::string name;
    const IXMLDOMElement nameElement = XMLObj::FindElement(node, external ? "ExternalProcessName" : "TaskName");
    XMLOrg* root = XMLObj::FindOrg(&process);
    const bool defined = root && nameElement && XMLObj::GetAttribute(nameElement, name, "Name") &&
                         root->FindChildByName(external ? 14 : 13, name) != nullptr;
    // A nonzero result means the shape was not taken into the process, so it is deleted here;
    // after 0 it must not be touched.
    if (task->ImportElement(node, defined ? 0 : 1) != 0) delete task;
}

// ---- Sub-process shapes ------------------------------------------------------------------------

XMLPProcess::XMLPProcess() {
    SetTag("ProcessObject");
    SetTable(15);
    SetProcessLevel(1);
    // Kind 4 marks a sub-process, and CollectProcessObjects asks the host for the same value.
    record_[kTkKindAt] = 4;
}

void XMLPProcess::FillRecord(int) {
    SetTable(15);
    SetProcessLevel(1);
    bytes::store_i32(record_.data(), kTkIdAt, GetId());
    bytes::store_padded(record_.data(), kTkNameAt, kTkNameWidth, GetName());
    // A sub-process has no task definition: the process it stands for is kept in a field of its
    // own, which LinkProcess fills and this method leaves alone.
    for (size_t at : {kTkNotesAt, kTkApplicationAt, kTkUnitAt, kTkRoleAt, kTkDefinitionAt}) bytes::store_i32(record_.data(), at, 0);
    record_[kTkKindAt] = 4;
    const std::string number = GetRecordNumber().empty() ? "00" : GetRecordNumber();
    bytes::store_text(record_.data(), kTkNumberAt, kTkNumberWidth, number);
    StoreIdentifier(record_, GetName(), number);
    const int container = DefaultContainer(*this);
    bytes::store_i32(record_.data(), kTkOutputAt, container);
    bytes::store_i32(record_.data(), kTkInputAt, container);
}

void XMLPProcess::ImportContent(const IXMLDOMNode& node) {
    SetRecordNumber(ReadRecordNumber(node, "ProcessRN"));
    bytes::store_text(record_.data(), kTkNumberAt, kTkNumberWidth, GetRecordNumber());
    // The identifier from FillRecord was made before the document's number was read, so it is
    // built again with that number.
    StoreIdentifier(record_, GetName(), GetRecordNumber());
    ReadAutomation(node, "ProcessAutomation", record_, conditionText_);
    LinkProcess();
}

void XMLPProcess::LinkProcess() {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    int32_t id = 0;
    // A process already known by name is linked as it is. The class check keeps an entry of
    // another type in that list from being taken for one.
    if (const XMLObj* process = root->FindChildByName(20, GetName()); process && process->IsRuntimeClass("XMLProcess")) {
        id = process->GetId();
    } else {
        auto* created = new XMLProcess;
        created->SetParent(root);
        id = created->CreateByName(GetName());
        // Without an id the new process was not registered and is freed here, and the shape is
        // stored with link 0.
        if (id == 0) delete created;
    }
    bytes::store_i32(record_.data(), kTkProcessAt, id);
    bytes::store_i32(record_.data(), kTkDefinitionAt, 0);
}

int XMLPProcess::StoreRecord() {
    // The rule for repeated shapes is the one of XMLPTask::StoreRecord, but no assignment rows
    // follow, since a sub-process has no application or role of its own.
    const XMLObj* first = GetParent() ? GetParent()->FindChildByNameAndNumber(kTkProcessObjectList, GetName(), GetRecordNumber()) : this;
    if (first != this) return 0;
    if (!conditionText_.empty()) bytes::store_i32(record_.data(), kTkEndConditionAt, StoreDocumentCondition(*this, conditionText_));
    return XMLRecordObj::StoreRecord();
}

int XMLPProcess::RegisterByName(const std::string& name) {
    XMLObj* process = GetParent();
    XMLObjList* list = process ? process->FindList(kTkProcessObjectList) : nullptr;
    if (!list) return 0;
    const int id = process->GetLastId(kTkProcessObjectList) + 1;
    SetId(id);
    process->SetLastId(kTkProcessObjectList, id);
    SetPlaceholder(1);
    SetName(name);
    SetNotesNumberOnly(0);
    // FillRecord already stores the number and the identifier for this class, so no FinishImport
    // call is needed as for tasks.
    FillRecord(0);
    // A shape a connector names stands for a process as much as one the document describes.
    LinkProcess();
    list->Elements().push_back(this);
    return id;
}

void ImportProcessObjectElement(XMLProcess& process, const IXMLDOMNode& node) {
    auto* shape = new XMLPProcess;
    shape->SetParent(&process);
    // As with tasks, a nonzero result leaves the shape with this function, which frees it.
    if (shape->ImportElement(node, 1) != 0) delete shape;
}

// ---- Export ------------------------------------------------------------------------------------

namespace {

constexpr size_t kTkDefinitionNotesAt = 284;

// The current process's element records of one kind, in the order of its index on the kind.
FoundHostRecords ShapesOfKind(uint8_t kind) {
    // The lock spans the query and is released on return, so callers go through the result without
    // holding it.
    const HostTableLock lock(LibraryHost(), 15, 20);
    return FindHostRecords(15, 20, &kind, 1);
}

std::string NameInList(XMLObj& object, int list, int32_t id) {
    XMLOrg* root = XMLObj::FindOrg(&object);
    // An id of 0 means no reference and skips the search; an id that is not in the list gives an
    // empty name as well.
    const XMLObj* found = root && id != 0 ? root->FindChildById(list, id) : nullptr;
    return found ? found->GetName() : std::string();
}

void ExportDuration(const IXMLDOMElement& parent, const char* tag, float value, uint8_t unit) {
    // The Duration sits inside the named element, the nesting that ReadDuration looks for on
    // import.
    const IXMLDOMElement duration = XMLObj::CreateChildElement(XMLObj::CreateChildElement(parent, tag), "Duration");
    XMLObj::SetAttribute(duration, "Value", XMLObj::DecimalText(value));
    // A unit byte outside the five units is written as the number it is.
    const std::string text = DurationUnitText(unit);
    XMLObj::SetAttribute(duration, "Unit", text.empty() ? std::to_string(unit) : text);
}

// StartExecution, EndExecution and StartCondition of a shape's record, and EndConditionExpression
// with the end condition's text as the collection read it.
void ExportAutomation(const IXMLDOMElement& own, const char* tag, const std::vector<uint8_t>& record, const std::string& endCondition) {
    const IXMLDOMElement automation = XMLObj::CreateChildElement(own, tag);
    XMLObj::SetAttribute(XMLObj::CreateChildElement(automation, "StartExecution"), "Type", record[kTkStartAt] != 0 ? "Automatic" : "Manual");
    XMLObj::SetAttribute(XMLObj::CreateChildElement(automation, "EndExecution"), "Type", record[kTkEndAt] != 0 ? "Automatic" : "Manual");
    const uint8_t start = record[kTkStartConditionAt];
    if (start == 1 || start == 2)
        XMLObj::SetAttribute(XMLObj::CreateChildElement(automation, "StartCondition"), "Type", start == 1 ? "WaitOneInput" : "WaitAllInputs");
    if (!endCondition.empty()) XMLObj::SetAttribute(XMLObj::CreateChildElement(automation, "EndConditionExpression"), "Text", endCondition);
}

// The text of the end condition of a shape's record, read while its process is the open one (the
// expressions are the process's own): empty when it has none.
std::string EndConditionText(const std::vector<uint8_t>& record) {
    const int32_t expression = bytes::load_i32(record.data(), kTkEndConditionAt);
    if (expression == 0) return {};
    std::vector<char> text(1500, 0);
    // The last byte is forced to zero afterwards, so a text that fills the whole buffer still ends
    // within it, at 1499 characters.
    LibraryHost().RequestExpressionToText(expression, text.data(), nullptr, 0);
    text.back() = 0;
    return text.data();
}

// The dotted path to a field inside a structure (and the structures nested in it); empty when the
// field is not found.
std::string QualifiedFieldPath(XMLOrg& root, const XMLObj& structure, int32_t fieldId, const std::string& prefix, int depth = 0) {
    const XMLObj* field = root.FindChildById(8, fieldId);
    // The depth limit ends the search when structures contain each other in a circle.
    if (!field || depth > 16) return {};
    // A direct element wins over a nested one. For "Zip" in "Order", when "Order" has no "Zip" but
    // has an element "Address" that is also the name of a structure holding "Zip", the result is
    // "Order.Address.Zip".
    if (structure.FindChildByName(10, field->GetName())) return prefix + "." + field->GetName();
    const std::vector<XMLObj*>* elements = structure.FindChildList(10);
    if (!elements) return {};
    for (const XMLObj* element : *elements)
        if (const XMLObj* nested = root.FindChildByName(9, element->GetName())) {
            std::string path = QualifiedFieldPath(root, *nested, fieldId, prefix + "." + element->GetName(), depth + 1);
            if (!path.empty()) return path;
        }
    return {};
}

}  // namespace

int CollectTaskObjects(XMLProcess& process) {
    for (uint8_t kind : {uint8_t{1}, uint8_t{3}}) {
        const int listKind = kind == 1 ? kTkTaskList : kTkExternalList;
        XMLObjList* list = process.FindList(listKind);
        if (!list) continue;
        // A request that finds no shape of the kind leaves the list empty.
        const FoundHostRecords found = ShapesOfKind(kind);
        for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
            auto* task = new XMLPTask;
            // The kind is set before the copy, so the bytes loaded from the host have the last
            // word over the defaults.
            task->SetTaskKind(listKind);
            task->CopyRecord(found.record(i), found.recordSize);
            // The name lookups and the layout below reach the organisation and the diagram through
            // the parent, so it must be set before them.
            task->SetParent(&process);
            const std::vector<uint8_t>& r = task->Record();
            task->SetId(bytes::load_i32(r.data(), kTkIdAt));
            task->SetName(bytes::load_text(r.data(), kTkNameAt, kTkNameWidth));
            // The notes number comes from the definition's record in table 10. It is a 4-byte
            // field at 284, so a record shorter than 288 bytes, like a missing definition, gives
            // 0.
            const FoundHostRecords definition = FindHostRecordsByKey(10, 0, bytes::load_i32(r.data(), kTkDefinitionAt));
            task->SetNotesNumber(definition.status == 0 && definition.count() > 0 && definition.recordSize >= kTkDefinitionNotesAt + 4
                                     ? bytes::load_i32(definition.record(0), kTkDefinitionNotesAt)
                                     : 0);
            task->SetRecordNumber(bytes::load_text(r.data(), kTkNumberAt, kTkNumberWidth));
            task->SetTable(15);
            task->SetProcessLevel(1);
            if (kind == 1) {
                // Ids become names here, during collection, and ExportContent writes these names
                // without looking them up again.
                task->applicationName = NameInList(*task, 5, bytes::load_i32(r.data(), kTkApplicationAt));
                task->unitName = NameInList(*task, 1, bytes::load_i32(r.data(), kTkUnitAt));
                task->roleName = NameInList(*task, 4, bytes::load_i32(r.data(), kTkRoleAt));
            } else {
                task->entityName = NameInList(*task, 2, bytes::load_i32(r.data(), kTkUnitAt));
            }
            task->ComputeLayout();
            // Initial values and an end condition are read for tasks alone, as ExportContent
            // returns before writing either for an external shape.
            if (kind == 1) {
                task->BuildInitialValues();
                task->SetConditionText(EndConditionText(r));
            }
            list->Elements().push_back(task);
        }
    }
    return 0;
}

void XMLPTask::ComputeLayout() {
    const XMLObj* process = GetParent();
    // Without a diagram context there is no position or colour to work out, and the shape keeps
    // what it has.
    if (!process || !process->GetDiagramContext()) return;
    XMLObj::ComputeLayout();
    if (IsExternal()) {
        // An external shape takes its entity's colour, from list 2, when the mode is 1; in other
        // modes the colour from the base layout stays.
        if (DiagramColourMode(15) == 1) TakeOrganisationColour(2, bytes::load_i32(record_.data(), kTkUnitAt));
        return;
    }
    TakeUnitOrFunctionColour(DiagramColourMode(5));
}

void XMLPTask::ExportContent() {
    const IXMLDOMElement own = GetOwnElement();
    SetListParentElement(own);
    if (IsExternal()) {
        // The id in the record decides whether the element appears; the name was resolved during
        // collection.
        if (bytes::load_i32(record_.data(), kTkUnitAt) != 0) SetAttribute(CreateChildElement(own, "ExternalEntityName"), "Name", entityName);
        ExportDuration(own, "ElapsedDuration", bytes::load_f32(record_.data(), kTkElapsedAt), record_[kTkElapsedUnitAt]);
        return;
    }
    if (bytes::load_i32(record_.data(), kTkApplicationAt) != 0) SetAttribute(CreateChildElement(own, "ApplicationName"), "Name", applicationName);
    if (bytes::load_i32(record_.data(), kTkUnitAt) != 0) SetAttribute(CreateChildElement(own, "OrganizationUnitName"), "Name", unitName);
    if (bytes::load_i32(record_.data(), kTkRoleAt) != 0) SetAttribute(CreateChildElement(own, "RoleName"), "Name", roleName);
    ExportDuration(own, "ElapsedDuration", bytes::load_f32(record_.data(), kTkElapsedAt), record_[kTkElapsedUnitAt]);
    ExportDuration(own, "WorkingDuration", bytes::load_f32(record_.data(), kTkWorkingAt), record_[kTkWorkingUnitAt]);
    XMLOrg* root = FindOrg(this);
    struct Container {
        const char* tag;
        size_t at;
        uint8_t side;
    };
    // The container elements are written even when their field is not found, because the initial
    // values of that side (1 input, 0 output) go inside them.
    for (const Container& c : {Container{"TaskInputContainer", kTkInputAt, 1}, Container{"TaskOutputContainer", kTkOutputAt, 0}}) {
        const IXMLDOMElement container = CreateChildElement(own, c.tag);
        if (XMLObj* field = root ? root->FindChildById(8, bytes::load_i32(record_.data(), c.at)) : nullptr) field->CreateNameElement(container);
        ExportInitialValues(c.side, container);
    }
    ExportAutomation(own, "TaskAutomation", record_, conditionText_);
    const uint8_t expiration = record_[kTkExpirationKindAt];
    if (expiration == 1 && root) {
        // The input id is looked up among the structures (9) here and among the data fields (8)
        // above, so the path relies on both lists using the same id for the container.
        const XMLObj* structure = root->FindChildById(9, bytes::load_i32(record_.data(), kTkInputAt));
        const std::string path =
            structure ? QualifiedFieldPath(*root, *structure, bytes::load_i32(record_.data(), kTkExpirationFieldAt), structure->GetName()) : std::string();
        // A field that cannot be reached from the input structure has no path, and the whole
        // Expiration element is then left out.
        if (!path.empty()) {
            const IXMLDOMElement element = CreateChildElement(own, "Expiration");
            SetAttribute(element, "Type", "TakenFromInputContainer");
            SetAttribute(CreateChildElement(element, "TakenFromInputContainer"), "QualifiedName", path);
        }
    } else if (expiration == 2) {
        // The unit is checked before anything is created, so a byte outside the known units leaves
        // no half-written element behind.
        const std::string unit = DurationUnitText(record_[kTkExpirationUnitAt]);
        if (!unit.empty()) {
            const IXMLDOMElement element = CreateChildElement(own, "Expiration");
            SetAttribute(element, "Type", "Duration");
            const IXMLDOMElement duration = CreateChildElement(element, "Duration");
            SetAttribute(duration, "Value", XMLObj::DecimalText(bytes::load_f32(record_.data(), kTkExpirationValueAt)));
            SetAttribute(duration, "Unit", unit);
        }
    }
}

int CollectProcessObjects(XMLProcess& process) {
    XMLObjList* list = process.FindList(kTkProcessObjectList);
    if (!list) return 0;
    const FoundHostRecords found = ShapesOfKind(4);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        auto* shape = new XMLPProcess;
        shape->CopyRecord(found.record(i), found.recordSize);
        shape->SetParent(&process);
        shape->SetId(bytes::load_i32(found.record(i), kTkIdAt));
        shape->SetName(bytes::load_text(found.record(i), kTkNameAt, kTkNameWidth));
        shape->SetNotesNumber(0);
        shape->SetRecordNumber(bytes::load_text(found.record(i), kTkNumberAt, kTkNumberWidth));
        // The condition's text has to be fetched now, while this process is the open one;
        // ExportContent has just the stored text to work with.
        shape->SetConditionText(EndConditionText(shape->Record()));
        shape->ComputeLayout();
        list->Elements().push_back(shape);
    }
    return 0;
}

void XMLPProcess::ReadFunctionColour(int& colour, int32_t functionId) {
    FoundHostRecords found;
    {
        const HostTableLock lock(LibraryHost(), 2, 0);
        found = FindHostRecordsByKey(2, 0, functionId);
    }
    // The colour is a 4-byte value at 57, hence the minimum of 61 bytes. When the function is
    // missing or its record is shorter, colour keeps the caller's value.
    if (found.status == 0 && found.count() > 0 && found.recordSize >= 61) colour = bytes::load_i32(found.record(0), 57);
}

void XMLPProcess::ComputeLayout() {
    const XMLObj* process = GetParent();
    if (!process || !process->GetDiagramContext()) return;
    XMLObj::ComputeLayout();
    TakeUnitOrFunctionColour(DiagramColourMode(13));
}

void XMLPProcess::ExportContent() {
    SetListParentElement(GetOwnElement());
    // Uses the element name that ImportContent hands to ReadAutomation; the two must change
    // together or an exported condition would not be read back.
    ExportAutomation(GetOwnElement(), "ProcessAutomation", record_, conditionText_);
}
