// XMLProcess: the collection of the organisation's processes for an export (open or select each one,
// build its diagram lists, close what was opened, make the earlier current process current again),
// the ids its diagram objects draw, and the process's own child elements.
#include "libs/processxml/xml_process.h"

#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <cstring>

// Turns rows of a host table into process objects and writes each one out as XML. Collect drives
// the first half: it copies the rows, opens a process in the host, fills its lists while that
// process is current, then closes it and hands the object to the root's list. ExportContent does
// the second half later from what was kept: the raw record, the header filled on opening, and the
// members set from the record. The host's current process is shared state, so opening, building
// and closing must stay in that order.
IMPLEMENT_DYNAMIC(XMLProcess, XMLObj)

namespace {

constexpr int kProcProcessTable = 45;
constexpr size_t kProcFileNameAt = 4;
constexpr size_t kProcKindAt = 132;
constexpr size_t kProcNameAt = 141;
constexpr size_t kProcNameWidth = 235;
constexpr size_t kProcUnitAt = 456;
constexpr size_t kProcRoleAt = 460;
constexpr size_t kProcNotesAt = 542;
constexpr size_t kProcExportTypeAt = 628;
// Offset into header_, not record_: in the record, byte 292 falls inside the name field, which
// runs from 141 to 375.
constexpr size_t kProcValidFromAt = 292;
constexpr size_t kProcValidFromChars = 14;

constexpr int32_t kProcAlreadyOpen = 10;
constexpr int kProcElementTable = 15;

struct DiagramListRow {
    int kind;
    const char* name;
};
// Kinds 23, 28 and 0 have lists here but are not counted as elements, while 29 and 35 are counted
// without having a list here.
constexpr DiagramListRow kProcDiagramLists[] = {
    {21, "TaskObjects"},    {23, "PhiObjects"},    {22, "ExternalProcessObjects"}, {30, "ProcessObjects"},
    {26, "DecisionObjects"}, {31, "ExternalEntityObjects"}, {34, "GoToObjects"}, {28, "Connectors"},
    {32, "AnnotationObjects"}, {0, "NotesObjects"},
};

// The diagram objects of one process draw their ids from the root's element counter.
bool CountsAsElement(int kind) {
    switch (kind) {
    case 21: case 22: case 26: case 29: case 30: case 31: case 32: case 34: case 35: return true;
    default: return false;
    }
}

}  // namespace

// One list for the whole program, emptied at the start of each Collect, so read it before the next
// run.
std::vector<std::string>& FailedProcessNames() {
    static std::vector<std::string> names;
    return names;
}

XMLProcess::XMLProcess() : record_(kRecordBytes, 0), header_(kHeaderBytes, 0) {
    SetTag("Process");
    SetTable(kProcProcessTable);
}

// Copies the raw bytes only, and the source must hold kRecordBytes of them. Kind, role and unit
// members are not taken from it; Collect sets them afterwards.
XMLProcess::XMLProcess(const uint8_t* record) : XMLProcess() { std::memcpy(record_.data(), record, kRecordBytes); }

XMLProcess::~XMLProcess() = default;

// Member and record byte are written together, as in the two setters below, so the raw record
// never disagrees with the member.
void XMLProcess::SetKind(uint8_t kind) {
    kind_ = kind;
    record_[kProcKindAt] = kind;
}

void XMLProcess::SetRole(int32_t role) {
    role_ = role;
    bytes::store_i32(record_.data(), kProcRoleAt, role);
}

void XMLProcess::SetOrgUnit(int32_t unit) {
    orgUnit_ = unit;
    bytes::store_i32(record_.data(), kProcUnitAt, unit);
}

// Kinds 21 and 30 share one number sequence across all processes under the root, whereas 23 and 28
// go to the base class. Without a root, an element kind reads 0 and SetLastId drops the value.
int XMLProcess::GetLastId(int kind) {
    if (!CountsAsElement(kind)) return XMLObj::GetLastId(kind);
    XMLOrg* root = FindOrg(this);
    return root ? root->GetMaxId(kProcElementTable) : 0;
}

void XMLProcess::SetLastId(int kind, int id) {
    if (!CountsAsElement(kind)) return XMLObj::SetLastId(kind, id);
    if (XMLOrg* root = FindOrg(this)) root->SetMaxId(kProcElementTable, id);
}

int XMLProcess::Collect(XMLOrg& root) {
    FailedProcessNames().clear();
    HostServiceClient& host = LibraryHost();
    // Rows are copied first so that the table lock is released before the loop opens and closes
    // processes.
    std::vector<std::vector<uint8_t>> records;
    int32_t status = 0;
    {
        const HostTableLock lock(host, kProcProcessTable, 0);
        status = WalkHostTable(host, kProcProcessTable, 0, static_cast<int32_t>(kRecordBytes),
                               [&](const uint8_t* r) { records.emplace_back(r, r + kRecordBytes); });
    }
    if (status != 0) return status;
    // Taken before the first open, because opening may change the current process; the early
    // return above has changed nothing yet.
    const int32_t remembered = host.RequestCurrentProcessId();
    for (const std::vector<uint8_t>& r : records) {
        if (r[kProcFileNameAt] == 0) continue;
        auto* process = new XMLProcess(r.data());
        process->SetParent(&root);
        process->SetId(bytes::load_i32(r.data(), 0));
        process->SetName(bytes::load_text(r.data(), kProcNameAt, kProcNameWidth));
        process->SetKind(r[kProcKindAt]);
        process->SetRole(bytes::load_i32(r.data(), kProcRoleAt));
        process->SetOrgUnit(bytes::load_i32(r.data(), kProcUnitAt));
        // The return value does not tell whether the open worked; the host's answer is read
        // through GetOpenResult.
        process->OpenForExport();
        // A process that could not be opened is left out: its lists would be read from whichever
        // process is current.
        if (process->GetId() != 0 && process->GetOpenResult() != 0 && process->GetOpenResult() != kProcAlreadyOpen) {
            FailedProcessNames().push_back(process->GetName());
            delete process;
            continue;
        }
        process->SetNotesNumber(bytes::load_i32(r.data(), kProcNotesAt));
        process->BuildDiagramLists();
        process->BuildInitialValues();
        process->BuildDataMappings();
        process->CloseAfterExport();
        // The list receives the raw pointer; if the root has no such list, nobody else holds the
        // object and it is deleted here.
        if (XMLObjList* list = root.FindList(20))
            list->Elements().push_back(process);
        else
            delete process;
    }
    host.RequestSelectCurrentProcess(remembered);
    return 0;
}

int XMLProcess::OpenForExport() {
    if (GetId() == 0) return 0;
    HostServiceClient& host = LibraryHost();
    openResult_ = host.RequestOpenProcess(GetId(), header_.data(), 1, 0);
    // A process that was already open needs its header read and its selection made by separate
    // requests, since the list building reads from the current process.
    if (openResult_ == kProcAlreadyOpen) {
        host.RequestReadProcessHeader(GetId(), header_.data());
        host.RequestSelectCurrentProcess(GetId());
    }
    return 1;
}

// Closes only after a result of 0, meaning this object did the opening. With 10 the process was
// open beforehand and stays open.
int XMLProcess::CloseAfterExport() {
    if (GetId() == 0) return 0;
    if (openResult_ == 0) LibraryHost().RequestCloseProcess(GetId());
    return 1;
}

// Adds only the missing lists, so a repeated call creates no duplicates.
void XMLProcess::CreateDiagramLists() {
    for (const DiagramListRow& r : kProcDiagramLists)
        if (!FindList(r.kind)) AddList(r.kind, r.name);
}

// Keeps a borrowed pointer, valid only while the caller holds the memory locked. A null array
// forces the count to 0.
void XMLProcess::SetDiagram(const uint8_t* elements, int32_t lastConnector, int32_t elementCount) {
    diagram_.elements = elements;
    diagram_.lastConnector = lastConnector;
    diagram_.elementCount = elements ? elementCount : 0;
}

void XMLProcess::BuildDiagramLists() {
    CreateDiagramLists();
    SetListsExport(1);
    // Must follow SetListsExport(1), which would otherwise switch the notes list back on.
    if (XMLObjList* notes = FindList(0)) notes->SetExportFlag(0);
    HostServiceClient& host = LibraryHost();
    const int32_t lastConnector = host.RequestGetHostValue(10);
    const int32_t count = host.RequestGetHostValue(11);
    const HGLOBAL array = static_cast<HGLOBAL>(host.RequestGetHostValue(12));
    const uint8_t* elements = array != 0 && count > 0 ? static_cast<const uint8_t*>(GlobalLock(array)) : nullptr;
    // The array never reaches past its block, whatever count the host gives.
    const int32_t room = elements ? static_cast<int32_t>(GlobalSize(array) / 53) : 0;
    SetDiagram(elements, lastConnector, std::min(count, room));
    // Layout and collectors must run between the two SetDiagram calls, while the array is locked.
    ComputeLayout();
    CollectPhiObjects(*this);
    CollectTaskObjects(*this);
    CollectDecisionObjects(*this);
    CollectExternalEntityObjects(*this);
    CollectGoToObjects(*this);
    CollectConnectors(*this);
    CollectProcessObjects(*this);
    CollectAnnotationObjects(*this);
    if (elements) GlobalUnlock(array);
    // Drops the pointer so that nothing later reads the unlocked block.
    SetDiagram(nullptr, 0, 0);
}

namespace {

// Fourteen digits of a calendar date and a time of day: year from 1, month 1-12, day 1-31, hour
// 0-23, minute and second 0-59.
bool IsValidFromStamp(const std::string& text) {
    // Checked first so that every substr below is in range and stoi sees digits only.
    // "20240315093000" splits into 2024, 3, 15, 9, 30, 0 and passes; fourteen zeros fail on the
    // year.
    if (text.size() != kProcValidFromChars || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const auto part = [&text](size_t at, size_t width) { return std::stoi(text.substr(at, width)); };
    return part(0, 4) >= 1 && part(4, 2) >= 1 && part(4, 2) <= 12 && part(6, 2) >= 1 && part(6, 2) <= 31 && part(8, 2) <= 23 &&
           part(10, 2) <= 59 && part(12, 2) <= 59;
}

}  // namespace

void XMLProcess::ExportContent() {
    const IXMLDOMElement own = GetOwnElement();
    SetListParentElement(own);
    XMLOrg* root = FindOrg(this);
    SetAttribute(CreateChildElement(own, "ProcessType"), "Type", root ? root->GetEnumName(20, kind_) : std::string());
    static const char* const kExportTypes[] = {"Process", "Block", "Activity"};
    const uint8_t exportType = record_[kProcExportTypeAt];
    // Values 0 to 2 index the table, so 2 gives "Activity"; from 3 upwards "Process" is written.
    SetAttribute(CreateChildElement(own, "ExportType"), "Type", exportType < 3 ? kExportTypes[exportType] : "Process");
    const std::string validFrom = bytes::load_text(header_.data(), kProcValidFromAt, kProcValidFromChars);
    // Only a date and time the schema takes are written: a header whose digits are none (empty,
    // zeros, cut short) has no valid-from to give, and the import files its own day anyway.
    if (IsValidFromStamp(validFrom)) {
        const std::string& text = validFrom;
        const IXMLDOMElement dateTime = CreateChildElement(CreateChildElement(own, "ValidFrom"), "DateTime");
        const IXMLDOMElement date = CreateChildElement(dateTime, "Date");
        // The parts are written as text, so leading zeros stay: month "03", not "3".
        SetAttribute(date, "Year", text.substr(0, 4));
        SetAttribute(date, "Month", text.substr(4, 2));
        SetAttribute(date, "Day", text.substr(6, 2));
        const IXMLDOMElement time = CreateChildElement(dateTime, "Time");
        SetAttribute(time, "Hour", text.substr(8, 2));
        SetAttribute(time, "Minute", text.substr(10, 2));
        SetAttribute(time, "Second", text.substr(12, 2));
    }
    // An id of 0, or one the root cannot find, writes no name element; the same holds for the
    // unit.
    if (XMLObj* role = root && role_ != 0 ? root->FindChildById(4, role_) : nullptr) role->CreateNameElement(own);
    if (XMLObj* unit = root && orgUnit_ != 0 ? root->FindChildById(1, orgUnit_) : nullptr) unit->CreateNameElement(own);
    ExportDataFlow();
    ExportViewOptions();
}
