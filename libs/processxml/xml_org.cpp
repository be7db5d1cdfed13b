// The document root: its section lists, the root and grouping elements, export preparation, the
// id counters, the object kind names, the phi types' bitmap files, and the write-back of an import.
#include "libs/processxml/xml_org.h"

#include "libs/processxml/export_options_dialog.h"
#include "libs/processxml/xml_dialogs.h"
#include "libs/processxml/xml_files.h"
#include "libs/processxml/xml_notes.h"
#include "libs/processxml/xml_run.h"
#include "libs/processxml/xml_sections.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Builds and drives the root of the document's object tree. For an export, PrepareExport makes the
// section lists, lets the collectors fill them and sets their export flags; ExportRoot then builds
// the grouping elements and writes the lists under them. For an import, CreateTableFile sets up
// the new organisation's tables and WriteOrganisation writes the objects back to them. The id
// counters in highestIds_ are shared by the code that files new objects, including
// XMLGoToEntry::Register, which adds a go-to label as an entry of the process list.
IMPLEMENT_DYNAMIC(XMLOrg, XMLObj)

using namespace xml_files;

namespace {

struct ListRow {
    int kind;
    const char* name;
};
// Created in this order, which is the order they are written in.
constexpr ListRow kSectionLists[] = {
    {12, "OrganizationInfo"}, {1, "OrganizationUnits"}, {2, "ExternalEntities"}, {4, "Roles"},
    {5, "Applications"},      {6, "Resources"},         {7, "Employees"},        {11, "Currencies"},
    {0, "Notes"},             {14, "ExternalProcesses"}, {13, "Tasks"},           {15, "Phis"},
    {16, "PhiTypes"},         {18, "Decisions"},        {8, "DataFields"},       {9, "DataStructures"},
    {20, "Processes"},
};

constexpr int kProcessDataKinds[] = {8, 9, 13, 14, 15, 16, 18};
constexpr int kProcessList = 20;
constexpr int kPhiTypeList = 16;

struct ObjectKindRow {
    int value;
    const char* name;
};
constexpr ObjectKindRow kObjectKinds[] = {
    {1, "TaskObject"},  {3, "ExternalProcessObject"}, {4, "ProcessObject"}, {5, "ExternalEntityObject"},
    {8, "DecisionObject"}, {10, "GoToObject"},       {11, "Stop"},          {12, "ChoiceObject"},
    {13, "AnnotationObject"}, {14, "Role"},          {15, "ActivityGroup"}, {16, "PhiObject"},
    {17, "Employee"},   {18, "OrganizationInfo"},    {19, "Currency"},
};

// The position of a table number here is its slot in highestIds_, which has ten places, so the two
// must change together. Table 10 is at position 3, so its counter is highestIds_[3].
constexpr int kIdTables[] = {2, 3, 5, 10, 15, 18, 21, 41, 47, 59};

int IdSlot(int table) {
    for (size_t i = 0; i < std::size(kIdTables); ++i)
        if (kIdTables[i] == table) return static_cast<int>(i);
    return -1;
}

// One collecting object of each element class, in the order they fill the root's lists: organisation
// units and external entities, resources, roles and applications, employees, the organisation
// information, currencies, tasks and external processes, phis, phi types, decisions, data fields,
// data structures, processes.
std::vector<std::unique_ptr<XMLObj>> Collectors() { return SectionCollectors(); }

constexpr int kGoToTable = 10;
constexpr uint8_t kGoToRecordKind = 10;
constexpr size_t kGoToRecordBytes = 384;
constexpr size_t kGoToNameAt = 5;
constexpr size_t kGoToNameWidth = 36;  // 35 characters and a terminator
constexpr size_t kGoToLabelAt = 262;
constexpr size_t kGoToLabelWidth = 4;
constexpr size_t kShortStringBuffer = 64;  // the host copies up to 32 bytes
constexpr char kImportAborted[] =
    "There is not enough memory to build the new organization. The import is aborted; nothing was written.";

}  // namespace

XMLOrg::XMLOrg(int umlMode) : umlMode_(umlMode) {
    SetTag("BRVL");
    for (const ObjectKindRow& r : kObjectKinds) objectKinds_.push_back(std::make_unique<XMLEnumEntry>(r.value, r.name));
}

XMLOrg::~XMLOrg() = default;

void XMLOrg::CreateLists() {
    for (const ListRow& r : kSectionLists) AddList(r.kind, r.name);
}

void XMLOrg::SelectListParent(int kind) {
    if (kind == kProcessList)
        SetListParentElement(GetOwnElement());
    else if (std::find(std::begin(kProcessDataKinds), std::end(kProcessDataKinds), kind) != std::end(kProcessDataKinds))
        SetListParentElement(processData_);
    else
        SetListParentElement(organizationData_);
}

int XMLOrg::PrepareExport(HWND owner) {
    // The choice between the basic and the workflow description notes is asked only of an
    // organisation that has notes of the workflow kind: the others have nothing to choose.
    int notesChoice = 0;
    // The dialog runs only when the first test holds; otherwise the choice stays 0. A cancel
    // returns before a list or object is made.
    if (OrganisationHasWorkflowNotes() && RunNotesOptionsDialog(owner, kNotesExportMode, &notesChoice) != IDOK)
        return 1;
    SetDescriptionNotesChoice(notesChoice);
    // The lists come before the collectors, since the organisation collectors delete a record's
    // object when its list is missing. The options dialog then runs on the filled lists, and the
    // flags are set after it from the choices.
    CreateLists();
    for (const std::unique_ptr<XMLObj>& collector : Collectors()) collector->Collect(*this);
    if (RunExportOptionsDialog(*this, owner) != IDOK) return 1;
    // Kind 0, the notes, has no node in the choices, and IsChosen would answer 1 for it; its flag
    // is therefore set to 0 here.
    for (const auto& list : Lists()) list->SetExportFlag(list->GetKind() != 0 ? choices_.IsChosen(list->GetKind()) : 0);
    return 0;
}

void XMLOrg::ExportRoot(IXMLDOMDocument& document) {
    const IXMLDOMElement root = CheckDom(document.createElement(GetTag().c_str()));
    CheckDom(document.putref_documentElement(root));
    // The root must know its element before ExportLists, because SelectListParent hangs the
    // process list on it.
    SetOwnElement(root);
    const IXMLDOMElement repository = CreateChildElement(root, "RepositoryData");
    organizationData_ = CreateChildElement(repository, "OrganizationData");
    processData_ = CreateChildElement(repository, "ProcessData");
    ExportLists();
}

int XMLOrg::GetMaxId(int table) const {
    const int slot = IdSlot(table);
    // Counters start at 0, so a caller that adds 1 to the answer gives 1 as the first id.
    return slot < 0 ? -1 : highestIds_[static_cast<size_t>(slot)];
}

void XMLOrg::SetMaxId(int table, int id) {
    const int slot = IdSlot(table);
    if (slot >= 0) highestIds_[static_cast<size_t>(slot)] = id;
}

std::string XMLOrg::GetObjectKindName(int value) const {
    for (const auto& e : objectKinds_)
        if (e->value == value) return e->name;
    return {};
}

int XMLOrg::GetObjectKindValue(const std::string& name) const {
    // Unlike XMLObjList::GetEnumValue this compares with case: "role" gives -1 where "Role" gives
    // 14.
    for (const auto& e : objectKinds_)
        if (e->name == name) return e->value;
    return -1;
}

bool XMLOrg::IsShapeKind(int kind) {
    switch (kind) {
    // A stop (11) too: the connectors that start and end the flow are written.
    case 1: case 3: case 4: case 5: case 6: case 8: case 10: case 11: case 12: case 13: return true;
    default: return false;
    }
}

void XMLOrg::MoveBitmapFiles(const std::string& folder) {
    const auto* phiTypes = FindChildList(kPhiTypeList);
    if (!phiTypes) return;
    for (const XMLObj* phiType : *phiTypes) {
        const std::string file = phiType->GetBitmapFileName();
        const std::string temp = phiType->GetBitmapTempPath();
        if (!file.empty()) {
            // The folder and the file name are joined as they are, so the folder has to end in its
            // separator.
            MoveFileReplacing(temp, folder + file);
        } else if (!temp.empty()) {
            DeleteFileIfExists(temp);
        }
    }
}

void XMLOrg::DeleteBitmapFiles() {
    const auto* phiTypes = FindChildList(kPhiTypeList);
    if (!phiTypes) return;
    for (const XMLObj* phiType : *phiTypes)
        if (!phiType->GetBitmapTempPath().empty()) DeleteFileIfExists(phiType->GetBitmapTempPath());
}

void XMLOrg::CreateTableFile(int32_t codePage) {
    TableFileOptions options;
    options.owner = XmlRun().host;
    if (!XmlRun().systemFolder.empty()) options.sysFilesPath = XmlRun().systemFolder + "sysfiles.dat";
    options.loadString = [](int id) {
        char text[kShortStringBuffer] = "";
        LibraryHost().RequestLoadShortString(id, text);
        return std::string(text);
    };
    tableFile_ = std::make_unique<CTableFile>(codePage, std::move(options));
}

int XMLOrg::WriteOrganisation(HWND owner) {
    if (!tableFile_ || !tableFile_->loaded()) return 1;
    if (const int failed = WriteBackLists()) {
        // kWriteBackToldUser suppresses the box, so the user is not told twice. Either way the
        // organisation file is left unwritten.
        if (failed != kWriteBackToldUser) ShowXmlErrorBox(owner, kImportAborted, nullptr, MB_OK | MB_ICONERROR);
        return 1;
    }
    return tableFile_->WriteOrganizationFile();
}

int XMLGoToEntry::Register(XMLOrg& root, const std::string& label) {
    // Looked up before anything is changed: without the list the entry is not filed, no id is used
    // up, and the object stays with the caller.
    XMLObjList* processes = root.FindList(kProcessList);
    if (!processes) return 0;
    SetParent(&root);
    SetTag("GoTo");
    // With a highest id of 4 the entry gets 5 and the counter moves to 5, so the next entry cannot
    // get the same id.
    const int id = root.GetMaxId(kGoToTable) + 1;
    root.SetMaxId(kGoToTable, id);
    SetId(id);
    SetPlaceholder(1);
    SetName(label);
    FillRecord(kGoToTable);
    // The list keeps a pointer to this very object, so it must live as long as the list; an entry
    // on the stack would leave a dangling pointer.
    processes->Elements().push_back(this);
    return id;
}

void XMLGoToEntry::FillRecord(int) {
    SetTable(kGoToTable);
    // The id takes bytes 0 to 3, the kind byte 4, the name bytes 5 to 40 and the label bytes 262
    // to 265; the rest stays 0.
    record_.assign(kGoToRecordBytes, 0);
    bytes::store_i32(record_.data(), 0, GetId());
    record_[4] = kGoToRecordKind;
    // The entry carries no name of its own: its label is its name.
    bytes::store_padded(record_.data(), kGoToNameAt, kGoToNameWidth, "");
    bytes::store_padded(record_.data(), kGoToLabelAt, kGoToLabelWidth, GetName());
}

int XMLGoToEntry::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table || record_.empty()) return 0;
    // The table's own record size decides what is appended: a shorter one cuts the 384 bytes, a
    // longer one is filled up with zeros. A negative size is raised to 0 before it becomes a
    // size_t.
    std::vector<uint8_t> record(static_cast<size_t>(std::max(table->recordSize(), 0)), 0);
    std::memcpy(record.data(), record_.data(), std::min(record.size(), record_.size()));
    return table->AppendRecord(record.data());
}
