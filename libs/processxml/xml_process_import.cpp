// The import of a Process element: a new process record and header, its kind, unit and role, its
// diagram objects read section by section, and the write-back that stores the record, fills the new
// process file with the records of the objects, lays its diagram out and writes the file.
#include "libs/processxml/xml_process.h"

#include "libs/processxml/import_layout.h"
#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_notes.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_sections.h"
#include "outside/plotwise/plotwise.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"
#include "shared/hostclient/library_host.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Builds a new process from a Process element in two byte buffers, record_ for the library's
// process table and header_ for the process file, plus child lists of diagram objects.
// ImportProcessElement starts it, FillRecord puts in defaults, and ImportContent replaces them
// with what the document names and fills the lists, using the root for name lookups and id
// counters. WriteBack later takes the buffers and lists through a fixed chain: file name, header,
// record, objects, layout, file. The id, name and kind stand in both buffers and have to be kept
// the same in each.
constexpr size_t kImpRecordIdAt = 0, kImpFileNameAt = 4, kImpFileNameWidth = 128, kImpKindAt = 132, kImpValue377At = 377;
constexpr size_t kImpNameAt = 141, kImpNameWidth = 235, kImpInputAt = 448, kImpOutputAt = 452, kImpValue468At = 468, kImpNotesAt = 542, kImpGlobalAt = 652;
constexpr size_t kImpHeaderNameAt = 4, kImpHeaderKindAt = 240, kImpValidFromAt = 292, kImpIdentifierAt = 356, kImpIdentifierWidth = 35;
constexpr size_t kImpHeaderFlagsAt = 317;
constexpr uint8_t kImpStandardProcess = 3;
constexpr int kImpProcessList = 20;

using ObjectFactory = void (*)(XMLProcess&, const IXMLDOMNode&);
// One row drives one pass of the loop in ImportContent. Two sections share
// ImportTaskObjectElement, and the factory is handed just the process and the node, so it can tell
// them apart only by the node.
struct DiagramSection {
    const char* list;
    const char* object;
    ObjectFactory factory;
};
// The sections of a process in the order they are read: connectors after the objects they join.
const DiagramSection kImpSections[] = {
    {"TaskObjects", "TaskObject", ImportTaskObjectElement},
    {"PhiObjects", "PhiObject", ImportPhiObjectElement},
    {"ExternalProcessObjects", "ExternalProcessObject", ImportTaskObjectElement},
    {"ProcessObjects", "ProcessObject", ImportProcessObjectElement},
    {"DecisionObjects", "DecisionObject", ImportDecisionObjectElement},
    {"ExternalEntityObjects", "ExternalEntityObject", ImportExternalEntityObjectElement},
    {"GoToObjects", "GoToObject", ImportGoToObjectElement},
    {"Connectors", "Connector", ImportConnectorElement},
    {"AnnotationObjects", "AnnotationObject", ImportAnnotationObjectElement},
};

// 08:00:00 of today's date in UTC, as the header's fourteen digits.
std::string ImportValidFrom() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The date is taken in UTC, so close to midnight it can differ from the local date.
    gmtime_r(&now, &utc);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. On 5 March 2031 at
    // 17:42 UTC the result is 20310305080000.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, 8, 0, 0);
    return text;
}

}  // namespace

// The one counter is shared through the returned reference. ImportContent sets it to 0 before it
// reads a Connectors section, so the count starts afresh with the connectors of the next process.
int& DefaultChoiceCounter() {
    static int counter = 0;
    return counter;
}

// The parent is set before the import because ImportContent reaches the root through FindOrg. A
// nonzero result leaves the new object with this function, which deletes it; on 0 it stays alive.
void ImportProcessElement(XMLOrg& root, const IXMLDOMNode& node) {
    auto* process = new XMLProcess;
    process->SetParent(&root);
    if (process->ImportElement(node, 1) != 0) delete process;
}

// The argument is ignored. Id, name and notes number are copied from the object, so they must be
// set before this call, as CreateByName does.
void XMLProcess::FillRecord(int) {
    SetTable(45);
    bytes::store_i32(record_.data(), kImpRecordIdAt, GetId());
    bytes::store_padded(record_.data(), kImpNameAt, kImpNameWidth, GetName());
    bytes::store_i32(record_.data(), kImpNotesAt, GetNotesNumber());
    SetOrgUnit(0);
    SetRole(0);
    SetKind(kImpStandardProcess);
    bytes::store_i32(record_.data(), kImpValue468At, 1);
    bytes::store_i32(record_.data(), kImpValue377At, 1);
    XMLOrg* root = FindOrg(this);
    // Input and output start with the root's default structure, or 0 without a root. ImportContent
    // overwrites them where the document names a container that can be resolved.
    const int container = root ? root->DefaultDataStructureId() : 0;
    bytes::store_i32(record_.data(), kImpInputAt, container);
    bytes::store_i32(record_.data(), kImpOutputAt, container);

    bytes::store_i32(header_.data(), 0, GetId());
    bytes::store_padded(header_.data(), kImpHeaderNameAt, kImpNameWidth, GetName());
    // Room for 100 characters and the terminator. It starts empty, so if no name is filled in, an
    // empty identifier is stored.
    char identifier[101] = "";
    LibraryHost().RequestDefaultNameFrom(GetName().c_str(), identifier);
    bytes::store_text(header_.data(), kImpIdentifierAt, kImpIdentifierWidth, Trimmed(bytes::load_text(identifier, 0, 100)));
    const std::string validFrom = ImportValidFrom();
    // The digits are copied without a terminator, and the limit of 14 keeps a longer text from
    // running into the bytes that follow.
    std::copy_n(validFrom.begin(), std::min<size_t>(validFrom.size(), 14), header_.begin() + kImpValidFromAt);
    header_[kImpHeaderKindAt] = kImpStandardProcess;
    // Zoomed as a process made in the program.
    header_[records::process_header::zoom.offset] = records::process_header::new_zoom;
    bytes::store_i32(header_.data(), records::process_header::preset_value.offset, records::process_header::new_preset_value);
}

// The lists are made first so that the factories find somewhere to file their objects. Without a
// root the import ends there, with the lists empty and the defaults of the record unchanged.
void XMLProcess::ImportContent(const IXMLDOMNode& node) {
    CreateDiagramLists();
    SetListsImport(1);
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    // The diagram objects of every process are numbered from 1.
    root->SetMaxId(41, 0);
    // The counters live in the root, which serves one process after another. Without the resets
    // the objects of a second process would go on from the last number of the first.
    root->SetMaxId(15, 0);

    std::string text;
    uint8_t kind = kImpStandardProcess;
    if (const IXMLDOMElement type = FindChildElement(node, "ProcessType"); type && GetAttribute(type, text, "Type")) {
        const int value = root->GetEnumValue(kImpProcessList, text);
        // A negative value means the text is no known kind, and the standard kind stays. Zero is a
        // valid kind and is taken.
        if (value >= 0) kind = static_cast<uint8_t>(value);
    }
    SetKind(kind);
    // The header carries its own copy of the kind, so both are set here, also when the element is
    // missing.
    header_[kImpHeaderKindAt] = kind;
    // The process's own unit and role are its direct children; those inside its shapes are theirs.
    if (const IXMLDOMElement unit = FindChildElement(node, "OrganizationUnitName"); unit && GetAttribute(unit, text, "Name")) {
        const XMLObj* found = root->FindChildByName(1, text);
        // A unit that list 1 does not hold yet is made on the spot, so the process has an id to
        // refer to.
        SetOrgUnit(found ? found->GetId() : XMLOrgUnit::CreateByName(*root, text, 1));
    }
    if (const IXMLDOMElement role = FindChildElement(node, "RoleName"); role && GetAttribute(role, text, "Name")) {
        const XMLObj* found = root->FindChildByName(4, text);
        SetRole(found ? found->GetId() : XMLResource::CreateByName(*root, text, 2));
    }

    // The containers the export writes come back; a name the document does not define keeps the
    // default structure.
    if (const IXMLDOMElement dataFlow = FindChildElement(node, "DataFlow")) {
        // The input and output slots already hold a default from FillRecord, the global one gets
        // none there. An id of 0 from NamedDataFieldId leaves the slot as it is.
        for (const auto& [tag, at] : {std::pair<const char*, size_t>{"InputContainer", kImpInputAt}, {"OutputContainer", kImpOutputAt},
                                      {"GlobalContainer", kImpGlobalAt}})
            if (const IXMLDOMElement container = FindChildElement(dataFlow, tag))
                if (const int32_t field = root->NamedDataFieldId(container)) bytes::store_i32(record_.data(), at, field);
    }

    for (const DiagramSection& section : kImpSections) {
        const IXMLDOMElement list = FindChildElement(node, section.list);
        if (!list) continue;
        if (section.factory == ImportConnectorElement) DefaultChoiceCounter() = 0;
        // The walk starts at the first element of the right name and goes along its siblings. Text
        // and comment nodes between objects are passed over, but the first element of another name
        // ends the section: two ProcessObject elements, a different element and a third
        // ProcessObject give two objects.
        for (IXMLDOMNode child = FindElement(list, section.object); child; child = child.nextSibling()) {
            if (child.nodeType() != NODE_ELEMENT) continue;
            if (child.nodeName() != section.object) break;
            section.factory(*this, child);
        }
    }
    // Both steps need the connectors, so they follow the section loop. Dropping comes first, so
    // that states are looked up just for the phis that stay.
    DropUnconnectedPhis();
    ApplyPhiStates();
    ReadDataFlow(node);
    ReadViewOptions(node);
}

// The phis are read before the processes, decisions and connectors, so their states could not be
// resolved at that time. They wait in importedStates as names and are turned here into ids of phi,
// source and state.
void XMLProcess::ApplyPhiStates() {
    XMLOrg* root = FindOrg(this);
    const std::vector<XMLObj*>* phis = FindChildList(23);
    const std::vector<XMLObj*>* connectors = FindChildList(28);
    if (!root || !phis || !connectors) return;
    for (XMLObj* object : *phis) {
        const auto* phi = static_cast<XMLPPhi*>(object);
        const XMLObj* definition = root->FindChildByName(15, phi->GetName());
        for (const XMLPPhi::ImportedState& s : phi->importedStates) {
            // A state the phi does not have, or a source the process does not hold, says nothing.
            const XMLObj* state = definition ? definition->FindChildByName(17, s.state) : nullptr;
            const int sourceList = ListKindOfTag(s.sourceType);
            // The number goes with the name because shapes of one process can share a name. A
            // source type without a list kind gives 0 and no search.
            const XMLObj* source = sourceList ? FindChildByNameAndNumber(sourceList, s.sourceName, s.sourceNumber) : nullptr;
            if (!state || !source) continue;
            // Nothing here knows which connector joins the source to the phi, so all of them are
            // offered the three ids.
            for (XMLObj* connector : *connectors) static_cast<XMLPConnector*>(connector)->SetPhiState(phi->GetId(), source->GetId(), state->GetId());
        }
    }
}

// Returns the number of the new notes, or 0 when there is no element, no root or no text, or when
// AddNotes files nothing. Until AddNotes gives an id the object belongs to the unique_ptr, which
// deletes it on failure.
int XMLProcess::ImportProcessNotes(const IXMLDOMNode& node) {
    const IXMLDOMElement notesElement = FindChildElement(node, "ProcessNotes");
    std::string text;
    XMLOrg* root = FindOrg(GetParent());
    if (!notesElement || !root || !GetElementText(notesElement, text, "Notes")) return 0;
    auto notes = std::make_unique<XMLNotes>();
    notes->SetParent(root);
    notes->CopyNotesKind(*this);
    notes->SetProcessLevel(0);
    const int id = notes->AddNotes(0, text);
    if (id != 0) notes.release();  // filed in the root's Notes list
    return id;
}

// Files this object itself in the root's process list under the next free id, so a last id of 7
// gives 8. After success the list holds the pointer and the caller must not delete it; on 0
// nothing has been filed. The parent must be set beforehand.
int XMLProcess::CreateByName(const std::string& name) {
    XMLOrg* root = FindOrg(GetParent());
    XMLObjList* list = root ? root->FindList(kImpProcessList) : nullptr;
    if (!list) return 0;
    SetTable(45);
    SetId(root->GetLastId(kImpProcessList) + 1);
    RaiseLastId(kImpProcessList);
    SetPlaceholder(1);
    SetName(name);
    SetNotesNumberOnly(0);
    FillRecord(0);
    list->Elements().push_back(this);
    return GetId();
}

// Keeps the phis for which CountSources finds a source among the connectors that name them, and
// deletes the others. Indexing the connectors by phi id first saves asking every connector about
// every phi.
void XMLProcess::DropUnconnectedPhis() {
    XMLObjList* phis = FindList(23);
    const std::vector<XMLObj*>* connectors = FindChildList(28);
    if (!phis) return;
    auto& elements = phis->Elements();
    static const std::vector<XMLObj*> none;
    // The connectors whose links name each phi use, in list order: a phi asks only those.
    std::unordered_map<int32_t, std::vector<XMLObj*>> naming;
    std::vector<int32_t> named;
    for (XMLObj* object : connectors ? *connectors : none) {
        named.clear();
        static_cast<const XMLPConnector*>(object)->AddNamedPhis(named);
        // A connector can name the same phi more than once. Sorting and removing repeats turns 5,
        // 9, 5 into 5, 9, so the connector enters each phi's list once and is not handed to
        // CountSources twice.
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        for (const int32_t phi : named)
            if (phi != 0) naming[phi].push_back(object);
    }
    // One pass that keeps the connected phis in their order, rather than one erase each.
    size_t kept = 0;
    // With phis 1, 2 and 3 and no source for 2, phi 3 moves into the second place and kept ends at
    // 2. The write position never passes the read position, so no unread pointer is overwritten.
    for (XMLObj* phi : elements) {
        const auto carriers = naming.find(phi->GetId());
        if (static_cast<XMLPPhi*>(phi)->CountSources(carriers == naming.end() ? none : carriers->second))
            elements[kept++] = phi;
        else
            delete phi;
    }
    if (kept == elements.size()) return;
    // The tail still holds pointers that were moved forward or deleted, so it must be cut off. The
    // list's remembered lookups go too, as they could still lead to a deleted phi.
    elements.resize(kept);
    phis->ForgetLookups();
}

// Gathers what the document says about placing and colouring, for LayoutImportedProcess.
// Connectors give the cells of their phis and their breaks; other objects give their own cell, and
// so do the objects in their inner lists.
ImportedCells XMLProcess::DocumentCells() const {
    ImportedCells cells;
    auto addShape = [&](const XMLObj* object) {
        // The first shape of a kind that gives a colour gives the kind's.
        const int kindRecord = XMLObj::KindColourRecord(object->GetTag());
        // A colour of -1 means none was given. The colour is taken before the test for cells, so a
        // shape without a cell can still set the colour of its kind.
        if (object->GetColour() != -1 && kindRecord >= 0 &&
            std::none_of(cells.kindColours.begin(), cells.kindColours.end(), [&](const ImportedKindColour& k) { return k.record == kindRecord; }))
            cells.kindColours.push_back({kindRecord, object->GetColour()});
        if (!object->HasDocumentCells()) return;
        const auto* element = dynamic_cast<const XMLPElement*>(object);
        cells.shapes.push_back({element ? element->ElementId() : object->GetId(), object->GetHorizontalCell(), object->GetVerticalCell()});
    };
    for (const auto& list : Lists())
        for (const XMLObj* object : list->Elements()) {
            if (const auto* connector = dynamic_cast<const XMLPConnector*>(object)) {
                connector->AddPhiCells(cells.phis);
                connector->AddBreaks(cells.breaks);
                continue;
            }
            addShape(object);
            // A decision's choice shapes.
            for (const auto& inner : object->Lists())
                for (const XMLObj* choice : inner->Elements()) addShape(choice);
        }
    return cells;
}

// Returns 0 on success and 1 when the append fails; without a table there is nothing to store and
// the result is 0. The copy has the table's record size: a shorter record_ is filled up with
// zeros, a longer one is cut.
int XMLProcess::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table) return 0;
    std::vector<uint8_t> record(static_cast<size_t>(std::max(table->recordSize(), 0)), 0);
    std::copy_n(record_.begin(), std::min(record.size(), record_.size()), record.begin());
    return table->AppendRecord(record.data()) == 0 ? 0 : 1;
}

// The first step that fails stops the later ones, so the process file is written only when
// everything before it went well. kWriteBackToldUser comes back when no file name is obtained or
// the file cannot be written.
int XMLProcess::WriteBack() {
    XMLOrg* root = FindOrg(this);
    CTableFile* tables = root ? root->GetTableFile() : nullptr;
    TableFileDesc* processes = tables ? tables->FindTable(45) : nullptr;
    if (!processes) return 0;
    SetTableDesc(processes);

    processFile_ = std::make_unique<ProcessTableFile>(*tables);
    std::string fileName;
    if (NewProcessFileName(*processFile_, GetKind(), fileName, &root->ProcessFileNames()) != 0) {
        processFile_.reset();
        return kWriteBackToldUser;
    }
    // The name goes into the record here because StoreRecord appends a copy, which later changes
    // to record_ would not reach.
    bytes::store_text(record_.data(), kImpFileNameAt, kImpFileNameWidth, fileName);
    // Four separate bytes are set to 1, not one four-byte number.
    std::fill_n(header_.begin() + kImpHeaderFlagsAt, 4, uint8_t{1});
    int failed = 0;
    if (TableFileDesc* header = processFile_->FindTable(13)) {
        std::vector<uint8_t> record(static_cast<size_t>(std::max(header->recordSize(), 0)), 0);
        std::copy_n(header_.begin(), std::min(record.size(), header_.size()), record.begin());
        failed = header->AppendRecord(record.data());
    }
    if (!failed) failed = StoreRecord();
    if (!failed) failed = WriteBackLists();
    if (!failed) failed = StoreDataFlow();
    // The layout needs all three tables. A process file that lacks one of them skips this step
    // without counting as failed.
    if (!failed && processFile_->FindTable(14) && processFile_->FindTable(15) && processFile_->FindTable(17)) {
        const ImportedCells cells = DocumentCells();
        failed = LayoutImportedProcess(*processFile_, {}, &cells);
    }
    if (!failed) {
        if (TableFileDesc* diagram = processFile_->FindTable(14); diagram && diagram->records()) {
            // The pointer is good only until GlobalUnlock, so both calls that work on the diagram
            // records stand inside the lock. They come after the layout and before the file is
            // written, so that the file holds their result.
            auto* records = static_cast<uint8_t*>(GlobalLock(diagram->records()));
            const std::string name = Trimmed(bytes::load_text(header_.data(), kImpHeaderNameAt, kImpNameWidth));
            const std::string folder = Trimmed(tables->GetFolder());
            if (records) {
                StoreViewOptions(records, static_cast<int32_t>(diagram->recordCount()));
                Adjust_draw(records, diagram->lastConnectorIndex, static_cast<int32_t>(diagram->recordCount()), name.c_str(), folder.c_str());
                GlobalUnlock(diagram->records());
            }
        }
        if (processFile_->WriteProcessFile() != 0) failed = kWriteBackToldUser;
    }
    processFile_.reset();
    return failed;
}
