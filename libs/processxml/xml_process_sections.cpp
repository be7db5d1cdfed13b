// The process data sections: task and external process definitions, data fields and data
// structures, decisions with their choices, phis with their states, phi types with their bitmap
// files; and the collectors of every section in the order the root fills its lists.
#include "libs/processxml/xml_sections.h"
#include "libs/processxml/xml_text_log.h"

#include "libs/processxml/xml_files.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/recordfiles/table_file_desc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

// Moves the definition sections between the library's tables and the XML document. On export a
// Collect function walks a table and files one object per definition in the root's lists, and
// ExportContent writes its details. On import the Import...Element functions make an object whose
// FillRecord and ImportContent build the fixed-layout record that StoreRecord or WriteBack stores.
// The root's lists and id counters are shared by all sections: a name that is not found there is
// created at once by CreateByName, and the ids handed out must stay above those already taken.
IMPLEMENT_DYNAMIC(XMLTask, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLDataField, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLDataStructure, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLDataStructureElement, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLChoice, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLDecision, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLPhiType, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLPhi, XMLRecordObj)

namespace {

// Data fields, decisions, choices, phis and phi types all begin with a four-byte id and then this
// name, so their own values start at byte 40 or later. Tasks have a layout of their own.
constexpr size_t kRecNameAt = 4;
constexpr size_t kRecNameWidth = 36;

constexpr size_t kTaskBytes = 384;
constexpr int kTaskTable = 10;
// Byte 4 holds the kind, which pushes the name to byte 5. Its 236 bytes end at 241, where the unit
// starts, with the role four bytes further on.
constexpr size_t kTaskNameAt = 5;
constexpr size_t kTaskNameWidth = 236;
constexpr size_t kTaskUnitAt = 241;
constexpr size_t kTaskRoleAt = 245;
constexpr size_t kTaskNotesAt = 284;

constexpr size_t kFieldBytes = 348;
constexpr int kFieldTable = 58;
// The type is a single byte, as is the scope at 121. The size therefore starts at the odd offset
// 122, and the values have to be read and written through the bytes helpers rather than through a
// struct.
constexpr size_t kFieldTypeAt = 40;
constexpr size_t kFieldArrayAt = 113;
constexpr size_t kFieldNotesAt = 117;
constexpr size_t kFieldScopeAt = 121;
constexpr size_t kFieldSizeAt = 122;
constexpr size_t kFieldIdentAt = 126;
constexpr size_t kFieldIdentifierWidth = 36;
constexpr int kStructureDataType = 4;
constexpr uint32_t kVerbTable = 117;
constexpr size_t kVerbBytes = 120;

constexpr size_t kRowBytes = 222;
constexpr int kRowTable = 59;
// A row carries its own id at 0, the id of its structure here and the id of the member field at 8.
// The structure id is itself the id of a data field.
constexpr size_t kRowStructureAt = 4;
constexpr size_t kRowMemberAt = 8;
constexpr size_t kRowScopeAt = 16;
constexpr size_t kRowAliasAt = 17;
constexpr size_t kRowAliasWidth = 36;
constexpr size_t kRowNotesAt = 53;
constexpr size_t kRowArrayAt = 57;

constexpr size_t kDecisionBytes = 56;
constexpr int kDecisionTable = 39;
constexpr size_t kDecisionTypeAt = 48;
constexpr size_t kChoiceBytes = 78;
constexpr int kChoiceTable = 47;
constexpr size_t kChoiceDecisionAt = 40;
constexpr size_t kChoiceNotesAt = 55;

constexpr size_t kPhiBytes = 122;
constexpr int kPhiTable = 12;
constexpr size_t kPhiTypeIdAt = 94;
constexpr size_t kPhiNotesAt = 102;
constexpr size_t kPhiTypeBytes = 65;
constexpr int kPhiTypeTable = 11;
constexpr size_t kPhiCategoryAt = 40;
constexpr size_t kPhiBitmapAt = 45;

constexpr size_t kPictureAt = 25;
constexpr int kPictureSide = 32;
// 32 rows of 32 pixels at half a byte each: 16 bytes a row, 512 in all. A row of 16 bytes is
// already a multiple of four, so a BMP needs no padding.
constexpr size_t kPictureBytes = 512;

// The library's count of default verb records: one for the whole run of the program.
int g_verbCounter = 1;

// Compares byte by byte. The casts to unsigned char are needed because tolower is undefined for
// negative values, which a plain char above 127 can give.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Looks for the element below the node and reads one attribute from it. When the element is
// missing, out keeps its earlier text, so callers that reuse a string must go by the result.
bool ReadNamed(const IXMLDOMNode& node, const std::string& element, std::string& out, const char* attribute = "Name") {
    const IXMLDOMElement found = XMLObj::FindElement(node, element);
    return found && XMLObj::GetAttribute(found, out, attribute);
}

// The child elements of that name anywhere below the node, in document order.
void CollectElements(const IXMLDOMNode& node, const std::string& name, std::vector<IXMLDOMElement>& out) {
    // A match is added before its own children are searched, which gives document order, and
    // matches nested inside a match are found too. Results are appended; out is not cleared.
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (child.nodeName() == name) out.push_back(IXMLDOMElement(child));
        CollectElements(child, name, out);
    }
}

// Takes over the new object. The parent is set first because the ImportContent methods find the
// root through it; a nonzero result from ImportElement means the object was not kept and is
// deleted here.
template <class T>
void ImportSection(XMLOrg& root, T* object, const IXMLDOMNode& node) {
    object->SetParent(&root);
    if (object->ImportElement(node, 1) != 0) delete object;
}

// Takes over the object in either case: the list holds it, or it is deleted when the root has no
// such list, so callers must not touch it afterwards. Raising the last id keeps ids made later
// clear of the collected ones.
template <class T>
void FileInRoot(XMLOrg& root, T* object, int kind) {
    if (XMLObjList* list = root.FindList(kind)) {
        object->RaiseLastId(kind);
        list->Elements().push_back(object);
    } else {
        delete object;
    }
}

}  // namespace

// ---- Task and external process definitions ------------------------------------------------------

XMLTask::XMLTask() : XMLRecordObj(kTaskBytes) {
    SetTable(kTaskTable);
    record_[261] = 2;
    record_[275] = 2;
}

// Goes by the tag and ignores the argument. The results 1 and 3 are kind values as the record
// holds them at byte 4, and 0 stands for a tag that is neither.
int XMLTask::RecordKindOf(const std::string&) {
    if (GetTag() == "Task") return 1;
    if (GetTag() == "ExternalProcess") return 3;
    return 0;
}

// One table holds both sections. Kind 3 becomes an ExternalProcess in list 14, kinds 1, 2 and 4
// become a Task in list 13, and records of another kind are skipped.
int XMLTask::Collect(XMLOrg& root) {
    return WalkSectionTable(kTaskTable, 0, kTaskBytes, [&](const uint8_t* r) {
        const uint8_t kind = r[4];
        if (kind < 1 || kind > 4) return;
        auto* task = new XMLTask;
        task->CopyRecord(r, kTaskBytes);
        task->SetParent(&root);
        task->SetTag(kind == 3 ? "ExternalProcess" : "Task");
        if (kind == 3) task->SetNotesKind(0);
        task->SetId(bytes::load_i32(r, 0));
        task->SetName(bytes::load_text(r, kTaskNameAt, kTaskNameWidth));
        task->SetNotesNumber(bytes::load_i32(r, kTaskNotesAt));
        if (XMLObjList* list = root.FindList(kind == 3 ? 14 : 13))
            list->Elements().push_back(task);
        else
            delete task;
    });
}

// An external process refers to list 2 and a task to list 1, so the kind has to be known before
// the id means anything. An id of 0, or one that is not found, writes no element.
void XMLTask::ExportContent() {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    const bool external = record_[4] == 3;
    const int unit = bytes::load_i32(record_.data(), kTaskUnitAt);
    if (XMLObj* found = unit != 0 ? root->FindChildById(external ? 2 : 1, unit) : nullptr) found->CreateNameElement(GetOwnElement());
    const int role = bytes::load_i32(record_.data(), kTaskRoleAt);
    if (XMLObj* found = role != 0 ? root->FindChildById(4, role) : nullptr) found->CreateNameElement(GetOwnElement());
}

// The mirror of ExportContent, with names instead of ids. A unit or role that is not in its list
// yet is created; one that the document leaves out is stored as 0.
void XMLTask::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    const bool external = GetTag() == "ExternalProcess";
    const int unitList = external ? 2 : 1;
    std::string name;
    int unit = 0;
    if (ReadNamed(node, external ? "ExternalEntityName" : "OrganizationUnitName", name)) {
        const XMLObj* found = root->FindChildByName(unitList, name);
        unit = found ? found->GetId() : XMLOrgUnit::CreateByName(*root, name, unitList);
    }
    bytes::store_i32(record_.data(), kTaskUnitAt, unit);
    int role = 0;
    if (ReadNamed(node, "RoleName", name)) {
        const XMLObj* found = root->FindChildByName(4, name);
        role = found ? found->GetId() : XMLResource::CreateByName(*root, name, 2);
    }
    bytes::store_i32(record_.data(), kTaskRoleAt, role);
}

// Sets the unit and role to 0, so ImportContent has to run after it to have an effect. The tag is
// set from the kind as well, which keeps the two in step.
void XMLTask::FillRecord(int kind) {
    record_[4] = static_cast<uint8_t>(kind);
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kTaskNameAt, kTaskNameWidth, GetName());
    if (kind == 3) {
        SetTag("ExternalProcess");
        bytes::store_f32(record_.data(), 257, 1.0f);
    } else if (kind == 1 || kind == 2 || kind == 4) {
        SetTag("Task");
        bytes::store_i32(record_.data(), 289, 1);
        bytes::store_f32(record_.data(), 271, 1.0f);
        bytes::store_f32(record_.data(), 257, 1.0f);
        bytes::store_i32(record_.data(), 293, 4);
        bytes::store_i32(record_.data(), 297, 6);
    }
    bytes::store_i32(record_.data(), kTaskUnitAt, 0);
    bytes::store_i32(record_.data(), kTaskRoleAt, 0);
    bytes::store_i32(record_.data(), kTaskNotesAt, GetNotesNumber());
}

// Creates a definition for a name that is referred to but not in the list. List 13 gives a task,
// any other list an external process. Returns the new id, or 0 when the root lacks the list.
int XMLTask::CreateByName(XMLOrg& root, const std::string& name, int listKind, int notesNumber) {
    XMLObjList* list = root.FindList(listKind);
    if (!list) return 0;
    auto* task = new XMLTask;
    task->SetParent(&root);
    const int kind = listKind == 13 ? 1 : 3;
    task->SetTag(kind == 1 ? "Task" : "ExternalProcess");
    if (kind == 3) task->SetNotesKind(0);
    // Both sections draw from the counter of the one table, so a task and an external process
    // cannot get the same id: after task 12 an external process gets 13.
    const int id = root.GetMaxId(kTaskTable) + 1;
    root.SetMaxId(kTaskTable, id);
    task->SetId(id);
    task->SetPlaceholder(1);
    task->SetName(name);
    // Has to come before FillRecord, which copies the notes number into the record.
    task->SetNotesNumberOnly(notesNumber);
    task->FillRecord(kind);
    list->Elements().push_back(task);
    return id;
}

// The tag is set before the import because ImportContent chooses between unit and external entity
// by it.
void ImportTaskElement(XMLOrg& root, const IXMLDOMNode& node) {
    auto* task = new XMLTask;
    task->SetTag(node.nodeName() == "ExternalProcess" ? "ExternalProcess" : "Task");
    if (task->GetTag() == "ExternalProcess") task->SetNotesKind(0);
    ImportSection(root, task, node);
}

// ---- Data fields -------------------------------------------------------------------------------

XMLDataField::XMLDataField() : XMLRecordObj(kFieldBytes) {
    SetTag("DataField");
    SetTable(kFieldTable);
}

// The type is held twice, in type_ and in one byte of the record. Changing it here keeps both
// equal as long as the value fits a byte.
void XMLDataField::SetDataType(int type) {
    type_ = type;
    record_[kFieldTypeAt] = static_cast<uint8_t>(type);
}

int XMLDataField::Collect(XMLOrg& root) {
    return WalkSectionTable(kFieldTable, 0, kFieldBytes, [&](const uint8_t* r) {
        auto* field = new XMLDataField;
        field->CopyRecord(r, kFieldBytes);
        field->SetParent(&root);
        field->SetId(bytes::load_i32(r, 0));
        field->SetName(bytes::load_text(r, kRecNameAt, kRecNameWidth));
        field->SetNotesNumber(bytes::load_i32(r, kFieldNotesAt));
        field->type_ = r[kFieldTypeAt];
        field->arrayCount_ = bytes::load_i32(r, kFieldArrayAt);
        const uint8_t scope = r[kFieldScopeAt];
        // A field of another scope is deselected but still filed, so the rows of a data structure
        // can find it by id and take its name.
        if (scope != 0 && scope != 2) field->SetSelected(0);
        FileInRoot(root, field, 8);
    });
}

// A zero array count or size means there is none and writes no element. The type is written in
// every case, as an empty text without a root.
void XMLDataField::ExportContent() {
    XMLOrg* root = FindOrg(this);
    if (arrayCount_ != 0) SetAttribute(CreateChildElement(GetOwnElement(), "DataFieldArray"), "Count", std::to_string(arrayCount_));
    SetAttribute(CreateChildElement(GetOwnElement(), "DataFieldType"), "Type", root ? root->GetEnumName(8, type_) : std::string());
    const int size = bytes::load_i32(record_.data(), kFieldSizeAt);
    if (size != 0) SetAttribute(CreateChildElement(GetOwnElement(), "DataFieldSize"), "Count", std::to_string(size));
}

// Gives a new field the structure type and an identifier derived from its name. ImportContent may
// change the type afterwards.
void XMLDataField::FillRecord(int) {
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kRecNameAt, kRecNameWidth, GetName());
    SetDataType(kStructureDataType);
    SetTagName();
    std::memset(record_.data() + kFieldIdentAt, 0, kFieldIdentifierWidth);
    char identifier[101] = "";
    LibraryHost().RequestDefaultNameFrom(GetName().c_str(), identifier);
    // Trailing spaces are dropped before storing, so that they do not count as part of the
    // identifier.
    std::string text = bytes::load_text(identifier, 0, 100);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    bytes::store_text(record_.data(), kFieldIdentAt, kFieldIdentifierWidth, text);
    bytes::store_i32(record_.data(), kFieldNotesAt, GetNotesNumber());
}

// A missing array count or size text that is no number reads as 0.
void XMLDataField::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    std::string text;
    arrayCount_ = ReadNamed(node, "DataFieldArray", text, "Count") ? std::atoi(text.c_str()) : 0;
    bytes::store_i32(record_.data(), kFieldArrayAt, arrayCount_);
    if (ReadNamed(node, "DataFieldType", text, "Type")) {
        const int value = root ? root->GetEnumValue(8, text) : -1;
        // A type name the root does not know gives a negative value and is stored as 255. A
        // missing DataFieldType element is a different case and gives the structure type 4.
        SetDataType(value < 0 ? 255 : value);
    } else {
        SetDataType(kStructureDataType);
    }
    // The size is kept, so that an organisation exported again writes what it read.
    if (ReadNamed(node, "DataFieldSize", text, "Count")) bytes::store_i32(record_.data(), kFieldSizeAt, std::atoi(text.c_str()));
}

// A field of type 4 with scope 0 brings its default verb records, which are appended to their
// table ahead of the field itself. Other fields store their own record only.
int XMLDataField::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table) return 0;
    Write_jy(record_.data());
    if (type_ == kStructureDataType && record_[kFieldScopeAt] == 0) {
        XMLOrg* root = FindOrg(this);
        TableFileDesc* verbs = root && root->GetTableFile() ? root->GetTableFile()->FindTable(kVerbTable) : nullptr;
        int32_t count = 0;
        // The block holds count records of 120 bytes and belongs to this method, which has to
        // unlock and free it.
        HGLOBAL block = CreateFieldDefaultVerbsRecs(GetId(), &count);
        auto* records = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        for (int32_t i = 0; records && verbs && i < count; ++i) {
            // Sized by the table, not by the block: a longer table record is filled up with zeros
            // and a shorter one takes just the part that fits.
            std::vector<uint8_t> verb(static_cast<size_t>(std::max(verbs->recordSize(), 0)), 0);
            std::memcpy(verb.data(), records + static_cast<size_t>(i) * kVerbBytes, std::min(verb.size(), kVerbBytes));
            // The id is replaced from the counter that runs on across fields. If one field uses 1
            // to 3, the next starts at 4, so their verbs do not share ids.
            if (verb.size() >= 4) bytes::store_i32(verb.data(), 0, g_verbCounter++);
            verbs->AppendRecord(verb.data());
        }
        if (records) GlobalUnlock(block);
        if (block) GlobalFree(block);
    }
    return XMLRecordObj::StoreRecord();
}

// Returns the object rather than an id, because XMLDataStructure::ImportContent still has to set
// its type. The root's list holds it, and null means that list is missing.
XMLDataField* XMLDataField::CreateByName(XMLOrg& root, const std::string& name) {
    XMLObjList* list = root.FindList(8);
    if (!list) return nullptr;
    auto* field = new XMLDataField;
    field->SetParent(&root);
    field->SetPlaceholder(1);
    field->SetId(root.GetLastId(8) + 1);
    field->SetName(name);
    field->FillRecord(0);
    list->Elements().push_back(field);
    field->RaiseLastId(8);
    return field;
}

void ImportDataFieldElement(XMLOrg& root, const IXMLDOMNode& node) { ImportSection(root, new XMLDataField, node); }

// ---- Data structures ---------------------------------------------------------------------------

XMLDataStructure::XMLDataStructure() : XMLRecordObj(kRowBytes) {
    SetTag("DataStructure");
    SetTable(kRowTable);
}

XMLDataStructureElement::XMLDataStructureElement() : XMLRecordObj(kRowBytes) {
    SetTag("DataStructureElement");
    SetTable(kRowTable);
}

// The table has one row per member and none for the structure as such, so structures are found by
// the ids their rows share. Rows with structure ids 7, 7 and 9 give two structures, the first with
// two members.
int XMLDataStructure::Collect(XMLOrg& root) {
    std::set<int32_t> handled;
    return WalkSectionTable(kRowTable, 0, kRowBytes, [&](const uint8_t* r) {
        const int32_t structureId = bytes::load_i32(r, kRowStructureAt);
        // The first row of a structure does the whole work, with all members fetched below.
        // Without this test each further row would add the same structure again.
        if (!handled.insert(structureId).second) return;
        auto* structure = new XMLDataStructure;
        structure->CopyRecord(r, kRowBytes);
        structure->SetParent(&root);
        structure->SetId(structureId);
        // The rows hold no name for the structure. It is taken from the data field whose id is the
        // structure id, and the size is checked before the 36 bytes at 4 are read.
        const FoundHostRecords field = FindSectionRecords(kFieldTable, 0, structureId);
        if (field.status == 0 && field.count() > 0 && field.recordSize >= kRecNameAt + kRecNameWidth)
            structure->SetName(bytes::load_text(field.record(0), kRecNameAt, kRecNameWidth));
        XMLObjList* members = structure->AddList(10, "DataStructureElements");
        members->SetExportFlag(1);
        FoundHostRecords rows = FindSectionRecords(kRowTable, 1, structureId);
        for (size_t i = 0; rows.status == 0 && rows.recordSize >= kRowBytes && i < rows.count(); ++i) {
            auto* member = new XMLDataStructureElement;
            member->CopyRecord(rows.record(i), kRowBytes);
            member->SetParent(structure);
            member->SetId(bytes::load_i32(rows.record(i), 0));
            member->SetNotesNumber(bytes::load_i32(rows.record(i), kRowNotesAt));
            // Searches the fields already filed in the root, so the data fields must be collected
            // before the structures. A field that is not there leaves the member without a name.
            if (const XMLObj* f = root.FindChildById(8, bytes::load_i32(rows.record(i), kRowMemberAt))) member->SetName(f->GetName());
            members->Elements().push_back(member);
        }
        const uint8_t scope = r[kRowScopeAt];
        if (scope != 0 && scope != 2) structure->SetSelected(0);
        if (XMLObjList* list = root.FindList(9))
            list->Elements().push_back(structure);
        else
            delete structure;
    });
}

// The header field of the document is the data field that gives the structure its name and id.
void XMLDataStructure::Export() {
    const IXMLDOMElement own = CreateChildElement(GetListParentElement(), "DataStructure");
    SetOwnElement(own);
    SetAttribute(CreateChildElement(CreateChildElement(own, "DataStructureHeaderField"), "DataFieldName"), "Name", GetName());
    for (const auto& list : Lists()) {
        if (!list->GetExportFlag()) continue;
        // The members hang their elements on the list parent, so it is pointed at this structure
        // before the list is exported.
        SetListParentElement(own);
        ExportList(*list);
    }
}

void XMLDataStructureElement::Export() {
    const IXMLDOMElement own = CreateChildElement(GetListParentElement(), "DataStructureElement");
    SetOwnElement(own);
    XMLOrg* root = FindOrg(this);
    // The row stores just the id of its field; name and type come from the field itself. If the
    // field is not found, both elements are left out, while alias and array count are still
    // written.
    if (XMLObj* field = root ? root->FindChildById(8, bytes::load_i32(record_.data(), kRowMemberAt)) : nullptr) {
        field->CreateNameElement(own);
        SetAttribute(CreateChildElement(own, "DataFieldType"), "Type", root->GetEnumName(8, field->GetDataType()));
    }
    ExportNotes(own);
    SetAttribute(CreateChildElement(own, "DataStructureElementAlias"), "Name", bytes::load_text(record_.data(), kRowAliasAt, kRowAliasWidth));
    SetAttribute(CreateChildElement(own, "DataStructureElementArray"), "Count", std::to_string(bytes::load_i32(record_.data(), kRowArrayAt)));
}

// A structure is known by the data field of the same name and takes over that field's id. The
// field is created when the document has not defined it. Without a root or field the record stays
// unfilled.
void XMLDataStructure::FillRecord(int) {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    XMLObj* field = root->FindChildByName(8, GetName());
    if (!field) field = XMLDataField::CreateByName(*root, GetName());
    if (!field) return;
    SetId(field->GetId());
    bytes::store_i32(record_.data(), kRowStructureAt, field->GetId());
    SetTag("DataStructure");
}

void XMLDataStructure::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    XMLObjList* members = AddList(10, "DataStructureDataFields");
    members->SetExportFlag(1);
    members->SetImportFlag(1);
    std::vector<IXMLDOMElement> elements;
    // The elements are collected at any depth, so it does not matter how many levels enclose them.
    CollectElements(node, "DataStructureElement", elements);
    for (const IXMLDOMElement& element : elements) {
        std::string memberName;
        ReadNamed(element, "DataFieldName", memberName);
        auto* member = new XMLDataStructureElement;
        member->SetParent(this);
        // Row ids come from the counter of the whole table, since rows of different structures
        // share it. Numbering within one structure would repeat ids.
        const int rowId = root->GetMaxId(kRowTable) + 1;
        root->SetMaxId(kRowTable, rowId);
        member->SetId(rowId);
        std::vector<uint8_t>& row = member->Record();
        bytes::store_i32(row.data(), 0, rowId);
        // This is the id that FillRecord took from the data field, so the record must be filled
        // before the content is read.
        bytes::store_i32(row.data(), kRowStructureAt, GetId());
        std::string text;
        const int array = ReadNamed(element, "DataStructureElementArray", text, "Count") ? std::atoi(text.c_str()) : 0;
        // A negative count is stored as 0, as is a missing one.
        bytes::store_i32(row.data(), kRowArrayAt, array < 0 ? 0 : array);
        XMLObj* field = root->FindChildByName(8, memberName);
        // Remembers whether this row brought the field into being. An existing field keeps its own
        // type; only a new one takes the type given here, because CreateByName could do no more
        // than set the default.
        const bool created = field == nullptr;
        if (created) field = XMLDataField::CreateByName(*root, memberName);
        if (field) {
            bytes::store_i32(row.data(), kRowMemberAt, field->GetId());
            member->SetName(field->GetName());
            if (created) {
                int type = 0;
                // A missing or unknown type becomes 0 for a field created this way, in place of
                // the 4 from FillRecord.
                if (ReadNamed(element, "DataFieldType", text, "Type")) type = std::max(root->GetEnumValue(8, text), 0);
                static_cast<XMLDataField*>(field)->SetDataType(type);
            }
        }
        // Relies on the member's name having been set above. Without an alias in the document the
        // field name serves as alias.
        const std::string alias = ReadNamed(element, "DataStructureElementAlias", text) ? text : member->GetName();
        bytes::store_text(row.data(), kRowAliasAt, kRowAliasWidth, alias);
        int notes = 0;
        if (const IXMLDOMElement notesElement = FindElement(element, "DataStructureElementNotes"))
            notes = root->ImportNotes(notesElement, *member);
        member->SetNotesNumberOnly(notes);
        bytes::store_i32(row.data(), kRowNotesAt, notes);
        members->Elements().push_back(member);
    }
}

int XMLDataStructureElement::StoreRecord() {
    WriteStructJyName(record_.data());
    return XMLRecordObj::StoreRecord();
}

void ImportDataStructureElement(XMLOrg& root, const IXMLDOMNode& node) { ImportSection(root, new XMLDataStructure, node); }

// ---- Decisions and choices ---------------------------------------------------------------------

XMLChoice::XMLChoice(int listKind) : XMLRecordObj(kChoiceBytes), listKind_(listKind) {
    SetTag(listKind == 17 ? "PhiState" : "Choice");
    SetTable(kChoiceTable);
}

// Makes this object the next entry of a decision or phi and files it in that owner's list, which
// must already exist, as the list is what holds the pointer afterwards.
void XMLChoice::AddToDecision(XMLObj& owner, const std::string& name, int listKind) {
    const TextLogFile& log = LibraryTextLog();
    log.Printf("\n\nIsKind Of Decsiion %d\n\n", dynamic_cast<XMLDecision*>(&owner) != nullptr ? 1 : 0);
    listKind_ = listKind;
    SetTag(listKind == 17 ? "PhiState" : "Choice");
    SetTable(kChoiceTable);
    SetParent(&owner);
    // For decisions and phis these calls lead to the root's counter for the choice table, not to a
    // count within the owner. If the last id in use is 40, the new entry gets 41 whatever its
    // owner.
    const int id = owner.GetLastId(listKind) + 1;
    owner.SetLastId(listKind, id);
    SetId(id);
    SetName(name);
    bytes::store_text(record_.data(), kRecNameAt, kRecNameWidth, GetName());
    log.Printf("PhiState AddDef 130 name = %s , id = %d\n", GetName().c_str(), id);
    SetNotesNumberOnly(0);
    SetTruthValue(0);
    // Must follow the name and the default of 0: for a decision of type 2 the name Yes or No
    // settles the truth value, and a later default would wipe it out.
    SetDecisionType(owner.GetDecisionType());
    log.Printf("PhiState AddDef 130 rec.bool_type = %d , Parent BoolType = %d,DecisionType=%d\n", TruthValue(),
               owner.GetDecisionType(), decisionType_);
    if (XMLObjList* list = owner.FindList(listKind)) list->Elements().push_back(this);
}

// Only type 2 ties names to truth values. There "YES" gives 1 and "no" gives 0, and another name
// keeps the value it has.
void XMLChoice::SetDecisionType(int type) {
    decisionType_ = type;
    if (type != 2) return;
    if (SameIgnoringCase(GetName(), "Yes")) SetTruthValue(1);
    if (SameIgnoringCase(GetName(), "No")) SetTruthValue(0);
}

void XMLChoice::ExportContent() {
    if (GetTag() != "Choice" || decisionType_ != 2) return;
    SetAttribute(CreateChildElement(GetOwnElement(), "ChoiceType"), "Type", TruthValue() == 1 ? "True" : "False");
}

// Just the exact text True gives 1. An element without the Type attribute leaves the truth value
// as it was, while a missing element sets it to 0.
void XMLChoice::ImportContent(const IXMLDOMNode& node) {
    if (const IXMLDOMElement type = FindElement(node, "ChoiceType")) {
        std::string text;
        if (CheckDom(type).getAttribute("Type").vt != VT_NULL) {
            GetAttribute(type, text, "Type");
            SetTruthValue(text == "True" ? 1 : 0);
        }
    } else {
        SetTruthValue(0);
    }
    // Notes are filed in the root's Notes list.
    if (XMLOrg* root = FindOrg(this)) {
        if (const int notes = root->ImportNotes(node, *this)) SetNotesNumberOnly(notes);
    }
}

// The choices of a decision point at that decision. The states of a phi need a decision record of
// their own to point at, which the first state to be written adds.
int XMLChoice::WriteBack() {
    XMLObj* owner = GetParent();
    XMLOrg* root = FindOrg(this);
    const CTableFile* tables = root ? root->GetTableFile() : nullptr;
    if (!owner || !tables) return 0;
    int decision = owner->GetId();
    if (listKind_ == 17) {
        auto* phi = static_cast<XMLPhi*>(owner);
        decision = phi->statesDecision_;
        // The flag sits on the phi, not on the state, so the record is written once for all of
        // them. With decision id 31 and three states, one decision record 31 is followed by three
        // choice records that carry 31 at byte 40.
        if (!phi->statesDecisionWritten_) {
            phi->statesDecisionWritten_ = true;
            if (TableFileDesc* decisions = tables->FindTable(kDecisionTable)) {
                std::vector<uint8_t> record(static_cast<size_t>(std::max(decisions->recordSize(), 0)), 0);
                if (record.size() >= kDecisionBytes) {
                    bytes::store_i32(record.data(), 0, decision);
                    bytes::store_padded(record.data(), kRecNameAt, kRecNameWidth, "Phi States");
                    // LoadStates looks the record up again by the phi's id, and the type 1 below
                    // makes XMLDecision::Collect pass over it.
                    bytes::store_i32(record.data(), 44, phi->GetId());
                    record[kDecisionTypeAt] = 1;
                    if (decisions->AppendRecord(record.data()) != 0) return 1;
                }
            }
        }
    }
    bytes::store_i32(record_.data(), kChoiceDecisionAt, decision);
    // The record is completed just before it is stored, so an id or notes number set after the
    // import is still taken in.
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_i32(record_.data(), kChoiceNotesAt, GetNotesNumber());
    TableFileDesc* choices = tables->FindTable(kChoiceTable);
    SetTableDesc(choices);
    const int stored = StoreRecord();
    if (listKind_ == 19)
        LibraryTextLog().Printf("PhiState ImpXML 193 file_no = %d , rec.question_code = %d\n",
                                choices ? static_cast<int>(choices->tableNumber()) : 0, decision);
    return stored;
}

XMLDecision::XMLDecision() : XMLRecordObj(kDecisionBytes) {
    SetTag("Decision");
    SetTable(kDecisionTable);
}

// Choices and phi states are stored in one table. Taking list 19 to the root's counter for that
// table, as XMLPhi does for list 17, gives all of them different ids.
int XMLDecision::GetLastId(int kind) {
    if (kind != 19) return XMLObj::GetLastId(kind);
    XMLOrg* root = FindOrg(this);
    return root ? root->GetMaxId(kChoiceTable) : 0;
}

void XMLDecision::SetLastId(int kind, int id) {
    if (kind != 19) return XMLObj::SetLastId(kind, id);
    if (XMLOrg* root = FindOrg(this)) root->SetMaxId(kChoiceTable, id);
}

int XMLDecision::Collect(XMLOrg& root) {
    return WalkSectionTable(kDecisionTable, 0, kDecisionBytes, [&](const uint8_t* r) {
        if (r[kDecisionTypeAt] == 1) return;  // the states of a phi are written with the phi
        auto* decision = new XMLDecision;
        decision->CopyRecord(r, kDecisionBytes);
        decision->SetParent(&root);
        decision->SetId(bytes::load_i32(r, 0));
        decision->SetName(bytes::load_text(r, kRecNameAt, kRecNameWidth));
        FoundHostRecords choices = FindSectionRecords(kChoiceTable, 2, decision->GetId());
        if (choices.status == 0 && choices.count() > 0 && choices.recordSize >= kChoiceBytes) {
            XMLObjList* list = decision->AddList(19, "Choices");
            list->SetExportFlag(1);
            for (size_t i = 0; i < choices.count(); ++i) {
                auto* choice = new XMLChoice(19);
                choice->CopyRecord(choices.record(i), kChoiceBytes);
                choice->SetParent(decision);
                choice->SetId(bytes::load_i32(choices.record(i), 0));
                choice->SetName(bytes::load_text(choices.record(i), kRecNameAt, kRecNameWidth));
                choice->SetNotesNumber(bytes::load_i32(choices.record(i), kChoiceNotesAt));
                // Comes after the record and the name are in place, because for type 2 it sets the
                // truth value from the name. A decision without choices gets no list at all.
                choice->SetDecisionType(decision->GetDecisionType());
                list->Elements().push_back(choice);
            }
        }
        FileInRoot(root, decision, 18);
    });
}

void XMLDecision::ExportContent() {
    XMLOrg* root = FindOrg(this);
    SetAttribute(CreateChildElement(GetOwnElement(), "DecisionType"), "Type", root ? root->GetEnumName(18, GetDecisionType()) : std::string());
}

void XMLDecision::FillRecord(int) {
    SetTable(kDecisionTable);
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kRecNameAt, kRecNameWidth, GetName());
    record_[kDecisionTypeAt] = 0;
    SetTagName();
}

// Reads the type and then the choices, found at any depth. Choices are matched by name, so a name
// that appears twice updates the first entry instead of adding a second.
void XMLDecision::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    int typeRead = -1;
    std::string text;
    if (ReadNamed(node, "DecisionType", text, "Type")) {
        const int value = root ? root->GetEnumValue(18, text) : -1;
        record_[kDecisionTypeAt] = static_cast<uint8_t>(value < 0 ? 0 : value);
        // The value is kept apart from the record because the two can differ: an unknown type is
        // stored as 0 but remembered as -1. The choices are then still normalised, which is left
        // out only when the document's type resolves to 0.
        typeRead = value;
    }
    // ImportDecisionElement adds the list beforehand, so this covers a decision that comes without
    // one.
    if (!FindList(19)) {
        XMLObjList* list = AddList(19, "Choices");
        list->SetExportFlag(1);
        list->SetImportFlag(1);
    }
    std::vector<IXMLDOMElement> elements;
    CollectElements(node, "Choice", elements);
    for (const IXMLDOMElement& element : elements) {
        std::string name;
        ReadNamed(element, "ChoiceName", name);
        auto* choice = static_cast<XMLChoice*>(FindChildByName(19, name));
        if (!choice) {
            choice = new XMLChoice(19);
            choice->AddToDecision(*this, name, 19);
        }
        choice->ImportContent(element);
    }
    if (typeRead != 0) NormaliseBooleanChoices();
}

// Brings the list to two choices. Existing ones keep their order, and what is missing is added
// with a truth value opposite to the one that is there.
void XMLDecision::NormaliseBooleanChoices() {
    XMLObjList* list = FindList(19);
    if (!list) return;
    std::vector<XMLObj*>& choices = list->Elements();
    // Four choices lose the third and the fourth. The entry is erased right after its delete and
    // the lookups are forgotten, so neither can lead to the freed choice.
    while (choices.size() > 2) {
        delete choices[2];
        choices.erase(choices.begin() + 2);
        list->ForgetLookups();
    }
    auto add = [&](const char* name, int truth) {
        auto* choice = new XMLChoice(19);
        choice->AddToDecision(*this, name, 19);
        // Set explicitly, since AddToDecision derives the value from the name only for type 2.
        choice->SetTruthValue(truth);
    };
    if (choices.empty()) {
        add("Yes", 1);
        add("No", 0);
    } else if (choices.size() == 1) {
        // A single choice named Approved with the value 1 is joined by No with 0; with the value 0
        // it is joined by Yes with 1.
        auto* only = static_cast<XMLChoice*>(choices[0]);
        if (only->TruthValue() < 1) {
            only->SetTruthValue(0);
            add("Yes", 1);
        } else {
            only->SetTruthValue(1);
            add("No", 0);
        }
    }
}

// Gives the decision its empty choice list from the start, so that AddToDecision has a place to
// file choices. Returns the new id, or 0 when the root has no decision list.
int XMLDecision::CreateByName(XMLOrg& root, const std::string& name) {
    XMLObjList* decisions = root.FindList(18);
    if (!decisions) return 0;
    auto* decision = new XMLDecision;
    decision->SetParent(&root);
    XMLObjList* list = decision->AddList(19, "Choices");
    list->SetExportFlag(1);
    list->SetImportFlag(1);
    decision->SetPlaceholder(1);
    decision->SetId(root.GetLastId(18) + 1);
    decision->SetName(name);
    decision->FillRecord(0);
    decisions->Elements().push_back(decision);
    decision->RaiseLastId(18);
    return decision->GetId();
}

void ImportDecisionElement(XMLOrg& root, const IXMLDOMNode& node) {
    auto* decision = new XMLDecision;
    XMLObjList* list = decision->AddList(19, "Choices");
    list->SetExportFlag(1);
    list->SetImportFlag(1);
    ImportSection(root, decision, node);
}

// ---- Phi types ---------------------------------------------------------------------------------

XMLPhiType::XMLPhiType() : XMLRecordObj(kPhiTypeBytes) {
    SetTag("PhiType");
    SetTable(kPhiTypeTable);
}

XMLPhiType::~XMLPhiType() = default;

// Replaces the characters that Windows does not allow in file names, so "In/Out?" becomes
// "In_Out_.bmp". The test for the null character is needed because strchr also finds the
// terminator of its search string.
std::string XMLPhiType::BitmapFileNameOf(const std::string& name) {
    std::string file = name;
    for (char& c : file)
        if (std::strchr("\\/:*?\"<>|", c) && c != '\0') c = '_';
    return file + ".bmp";
}

int XMLPhiType::Collect(XMLOrg& root) {
    return WalkSectionTable(kPhiTypeTable, 0, kPhiTypeBytes, [&](const uint8_t* r) {
        auto* type = new XMLPhiType;
        type->CopyRecord(r, kPhiTypeBytes);
        type->SetParent(&root);
        type->SetId(bytes::load_i32(r, 0));
        type->SetName(bytes::load_text(r, kRecNameAt, kRecNameWidth));
        FileInRoot(root, type, 16);
    });
}

// Used for the phi type itself and for the type shown inside a phi, so both give the same
// category.
void XMLPhiType::ExportCategory(const IXMLDOMElement& element) {
    XMLOrg* root = FindOrg(this);
    std::string name = root ? root->GetEnumName(16, record_[kPhiCategoryAt]) : std::string();
    // A category without a name (255 is "none", negative ones are stored as 0) is a paper document,
    // as the phis of a process show it; an empty name would not be a category of the document.
    if (name.empty() && root) name = root->GetEnumName(16, 0);
    SetAttribute(CreateChildElement(element, "PhiTypeCategory"), "Category", name);
}

void XMLPhiType::ExportContent() {
    ExportCategory(GetOwnElement());
    // A bitmap id of 0 means no picture. The two names are set when the file is made, so exporting
    // the type again does not write a second one.
    const int bitmap = bytes::load_u16(record_.data(), kPhiBitmapAt);
    if (bitmap != 0 && bitmapName_.empty() && bitmapTemp_.empty()) WriteBitmapFile(bitmap);
}

// A standard BMP file of the library's 32 by 32 picture in the 16 standard colours, written to a
// new file in the user's temporary folder (never the program's folder).
bool XMLPhiType::WriteBitmapFile(int bitmapId) {
    static constexpr uint8_t kColours[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                                {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {128, 128, 128},
                                                {192, 192, 192}, {255, 0, 0}, {0, 255, 0},     {255, 255, 0},
                                                {0, 0, 255},   {255, 0, 255}, {0, 255, 255},   {255, 255, 255}};
    // The size is checked up front because 512 bytes from offset 25 are copied out of the record
    // further down.
    const FoundHostRecords found = FindSectionRecords(51, 0, bitmapId);
    if (found.status != 0 || found.count() == 0 || found.recordSize < kPictureAt + kPictureBytes) return false;
    // The path is kept in the object before anything is written, so a later failure still leaves
    // it set and ExportContent does not try again.
    bitmapTemp_ = xml_files::MakeTempFileName("BMP");
    if (bitmapTemp_.empty()) return false;
    bitmapName_ = BitmapFileNameOf(GetName());
    constexpr size_t kInfoBytes = 40;
    // The 14-byte file header, the 40-byte info header and 16 colours of four bytes put the pixels
    // at byte 118, and the whole file comes to 630 bytes.
    constexpr size_t kBitsAt = 14 + kInfoBytes + 16 * 4;
    std::vector<uint8_t> file(kBitsAt + kPictureBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    bytes::store_u32(file.data(), 2, static_cast<uint32_t>(file.size()));
    bytes::store_u32(file.data(), 10, static_cast<uint32_t>(kBitsAt));
    bytes::store_u32(file.data(), 14, kInfoBytes);
    bytes::store_i32(file.data(), 18, kPictureSide);
    // In a BMP a positive height means that the rows run from bottom to top.
    bytes::store_i32(file.data(), 22, kPictureSide);
    bytes::store_u16(file.data(), 26, 1);
    bytes::store_u16(file.data(), 28, 4);
    bytes::store_u32(file.data(), 34, static_cast<uint32_t>(kPictureBytes));
    bytes::store_u32(file.data(), 46, 16);
    for (size_t i = 0; i < 16; ++i) {
        // The table above lists red, green, blue, while a BMP palette wants blue, green, red and a
        // zero byte, so the order is turned round.
        file[54 + i * 4] = kColours[i][2];
        file[54 + i * 4 + 1] = kColours[i][1];
        file[54 + i * 4 + 2] = kColours[i][0];
    }
    // The pixels are copied as they are, so the rows of the library's picture have to be in the
    // order and packing the headers announce.
    std::memcpy(file.data() + kBitsAt, found.record(0) + kPictureAt, kPictureBytes);
    // The temporary file was made empty just now; a link put in its place since is refused, not
    // written through.
    std::FILE* out = CreatePlainFileStream(bitmapTemp_.c_str(), "wb", NewFileAccess::OwnerOnly);
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // The stream is closed whether or not the write succeeded. Its result counts too, because
    // buffered bytes may reach the disk only at this point.
    return std::fclose(out) == 0 && written;
}

void XMLPhiType::FillRecord(int) {
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kRecNameAt, kRecNameWidth, GetName());
    SetTag("PhiType");
    // Marks the type as due to be stored; StoreRecord takes the mark away again.
    storeFlag_ = 1;
}

// A missing or unknown category becomes 0, which ExportCategory also falls back on.
void XMLPhiType::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    std::string text;
    int category = 0;
    if (ReadNamed(node, "PhiTypeCategory", text, "Category") && root) category = std::max(root->GetEnumValue(16, text), 0);
    record_[kPhiCategoryAt] = static_cast<uint8_t>(category);
}

// The mark is cleared before the record is stored, so a second call adds no second record and
// returns 0.
int XMLPhiType::StoreRecord() {
    if (!storeFlag_) return 0;
    storeFlag_ = 0;
    return XMLRecordObj::StoreRecord();
}

int XMLPhiType::CreateByName(XMLOrg& root, const std::string& name) {
    XMLObjList* list = root.FindList(16);
    if (!list) return 0;
    auto* type = new XMLPhiType;
    type->SetParent(&root);
    const int id = root.GetLastId(16) + 1;
    root.SetLastId(16, id);
    type->SetId(id);
    type->SetPlaceholder(1);
    type->SetName(name);
    type->FillRecord(0);
    list->Elements().push_back(type);
    return id;
}

void ImportPhiTypeElement(XMLOrg& root, const IXMLDOMNode& node) { ImportSection(root, new XMLPhiType, node); }

// ---- Phis --------------------------------------------------------------------------------------

XMLPhi::XMLPhi() : XMLRecordObj(kPhiBytes) {
    SetTag("Phi");
    SetTable(kPhiTable);
    // A phi is no object of the workflow: its notes are its general note whatever notes the run took.
    SetNotesKind(0);
}

// States are choice records, so they are numbered by the root's counter for that table together
// with the choices of decisions.
int XMLPhi::GetLastId(int kind) {
    if (kind != 17) return XMLObj::GetLastId(kind);
    XMLOrg* root = FindOrg(this);
    return root ? root->GetMaxId(kChoiceTable) : 0;
}

void XMLPhi::SetLastId(int kind, int id) {
    if (kind != 17) return XMLObj::SetLastId(kind, id);
    if (XMLOrg* root = FindOrg(this)) root->SetMaxId(kChoiceTable, id);
}

// The record that groups the states of a phi takes its id from the decisions. XMLDecision::Collect
// skips such records, so their ids are accounted for here: with decisions up to 20 and a states
// record 25, the counter goes to 25 and the next new decision gets 26.
void XMLPhi::RaiseLastId(int kind) {
    XMLObj::RaiseLastId(kind);
    XMLOrg* root = FindOrg(this);
    if (root && root->GetLastId(18) < statesDecision_) root->SetLastId(18, statesDecision_);
}

// Goes from the phi to its states in two lookups: the decision record that names this phi, then
// the choices that name that decision. A phi without states gets no list.
void XMLPhi::LoadStates() {
    const FoundHostRecords decision = FindSectionRecords(kDecisionTable, 3, GetId());
    if (decision.status != 0 || decision.count() == 0) return;
    statesDecision_ = bytes::load_i32(decision.record(0), 0);
    FoundHostRecords states = FindSectionRecords(kChoiceTable, 2, statesDecision_);
    if (states.status != 0 || states.count() == 0 || states.recordSize < kChoiceBytes) return;
    XMLObjList* list = AddList(17, "PhiStates");
    list->SetExportFlag(1);
    for (size_t i = 0; i < states.count(); ++i) {
        auto* state = new XMLChoice(17);
        state->CopyRecord(states.record(i), kChoiceBytes);
        state->SetParent(this);
        state->SetId(bytes::load_i32(states.record(i), 0));
        state->SetName(bytes::load_text(states.record(i), kRecNameAt, kRecNameWidth));
        state->SetNotesNumber(bytes::load_i32(states.record(i), kChoiceNotesAt));
        list->Elements().push_back(state);
    }
}

int XMLPhi::Collect(XMLOrg& root) {
    return WalkSectionTable(kPhiTable, 0, kPhiBytes, [&](const uint8_t* r) {
        auto* phi = new XMLPhi;
        phi->CopyRecord(r, kPhiBytes);
        phi->SetParent(&root);
        phi->SetId(bytes::load_i32(r, 0));
        phi->SetName(bytes::load_text(r, kRecNameAt, kRecNameWidth));
        phi->SetNotesNumber(bytes::load_i32(r, kPhiNotesAt));
        // Must come before FileInRoot, whose call of RaiseLastId needs the decision id that is
        // read here.
        phi->LoadStates();
        FileInRoot(root, phi, 15);
    });
}

void XMLPhi::ExportContent() {
    XMLOrg* root = FindOrg(this);
    // A phi whose type id is not among the root's phi types is exported without a PhiType element.
    auto* type = root ? static_cast<XMLPhiType*>(root->FindChildById(16, bytes::load_i32(record_.data(), kPhiTypeIdAt))) : nullptr;
    if (!type) return;
    const IXMLDOMElement element = CreateChildElement(GetOwnElement(), "PhiType");
    type->CreateNameElement(element);
    type->ExportCategory(element);
}

void XMLPhi::FillRecord(int) {
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kRecNameAt, kRecNameWidth, GetName());
    record_[49] = 0;
    bytes::store_i32(record_.data(), kPhiNotesAt, GetNotesNumber());
    SetTag("Phi");
}

// Resolves the phi type by name, creating it if need be, and then adds the states. A phi without
// states returns early and takes no decision id.
void XMLPhi::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    std::string name;
    int typeId = 0;
    if (ReadNamed(node, "PhiTypeName", name)) {
        const XMLObj* type = root->FindChildByName(16, name);
        typeId = type ? type->GetId() : XMLPhiType::CreateByName(*root, name);
    }
    bytes::store_i32(record_.data(), kPhiTypeIdAt, typeId);
    std::vector<IXMLDOMElement> states;
    CollectElements(node, "PhiState", states);
    if (states.empty()) return;
    // Reserves an id from the decisions' counter for the record that XMLChoice::WriteBack adds
    // with the first state. Moving the counter at once keeps later decisions from getting the same
    // id.
    statesDecision_ = root->GetLastId(18) + 1;
    root->SetLastId(18, statesDecision_);
    for (const IXMLDOMElement& element : states) {
        std::string stateName;
        ReadNamed(element, "PhiStateName", stateName);
        // A repeated state name is passed over, so the first element of that name decides which
        // notes the state has.
        if (FindChildByName(17, stateName)) continue;
        // The list must be there before AddToDecision, which files the state in it.
        if (!FindList(17)) {
            XMLObjList* list = AddList(17, "PhiStates");
            list->SetExportFlag(1);
            list->SetImportFlag(1);
        }
        auto* state = new XMLChoice(17);
        state->AddToDecision(*this, stateName, 17);
        if (const int notes = root->ImportNotes(element, *state)) state->SetNotesNumberOnly(notes);
    }
}

// The new phi has no states and no type of its own choosing, just an id, the name and the defaults
// of FillRecord. Returns 0 when the root has no phi list.
int XMLPhi::CreateByName(XMLOrg& root, const std::string& name) {
    XMLObjList* list = root.FindList(15);
    if (!list) return 0;
    auto* phi = new XMLPhi;
    phi->SetParent(&root);
    const int id = root.GetLastId(15) + 1;
    root.SetLastId(15, id);
    phi->SetId(id);
    phi->SetPlaceholder(1);
    phi->SetName(name);
    phi->FillRecord(0);
    list->Elements().push_back(phi);
    return id;
}

void ImportPhiElement(XMLOrg& root, const IXMLDOMNode& node) { ImportSection(root, new XMLPhi, node); }

// ---- Collectors --------------------------------------------------------------------------------

std::vector<std::unique_ptr<XMLObj>> SectionCollectors() {
    // The objects serve to start the collecting and are owned by the returned vector; the Collect
    // functions of this file create separate objects for what they find.
    std::vector<std::unique_ptr<XMLObj>> collectors;
    collectors.push_back(std::make_unique<XMLOrgUnit>());
    collectors.push_back(std::make_unique<XMLResource>());
    collectors.push_back(std::make_unique<XMLEmp>());
    collectors.push_back(std::make_unique<XMLOrgInfo>());
    collectors.push_back(std::make_unique<XMLCurrency>());
    collectors.push_back(std::make_unique<XMLTask>());
    collectors.push_back(std::make_unique<XMLPhi>());
    collectors.push_back(std::make_unique<XMLPhiType>());
    collectors.push_back(std::make_unique<XMLDecision>());
    // Data fields have to stay ahead of data structures, because the members of a structure take
    // their names from the fields already filed in the root.
    collectors.push_back(std::make_unique<XMLDataField>());
    collectors.push_back(std::make_unique<XMLDataStructure>());
    collectors.push_back(std::make_unique<XMLProcess>());
    return collectors;
}
