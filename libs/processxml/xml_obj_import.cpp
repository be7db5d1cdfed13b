// The import of one element into a new object (its list, the name test, duplicates and placeholders,
// the id, name and notes), and the write-back pass that appends the imported records to the new
// organisation's files.
#include "libs/processxml/xml_obj.h"

#include "libs/processxml/xml_notes.h"
#include "libs/processxml/xml_org.h"
#include "shared/recordfiles/process_table_file.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kDataFieldList = 8;
constexpr int kStructureType = 4;

// The repository table whose highest id the root keeps for an organisation-level element; 0 for
// the elements that number within their own list.
int IdTableOf(const std::string& name) {
    if (name == "Task" || name == "ExternalProcess") return 10;
    if (name == "OrganizationUnit" || name == "ExternalEntity") return 2;
    if (name == "Application" || name == "Role" || name == "Resource") return 3;
    return 0;
}

// The element's own notes element: a child of that name.
IXMLDOMNode OwnNotesElement(const IXMLDOMNode& node, const std::string& name) {
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == NODE_ELEMENT && child.nodeName() == name) return child;
    return IXMLDOMNode();
}

// The largest cell a layout element may give: the layout's rows and columns are 16-bit.
constexpr long kMostLayoutCell = 32767;

// A cell count: a whole number from 0 to kMostLayoutCell, or -1.
int LayoutCount(const IXMLDOMElement& layout, const char* name) {
    const IXMLDOMElement cell = XMLObj::FindChildElement(layout, name);
    std::string text;
    if (!cell || !XMLObj::GetAttribute(cell, text, "Count")) return -1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != 0 || value < 0 || value > kMostLayoutCell) return -1;
    return static_cast<int>(value);
}

}  // namespace

void XMLObj::ReadLayoutCells(const IXMLDOMNode& node, const std::string& layoutName) {
    const IXMLDOMElement layout = FindChildElement(node, layoutName);
    if (!layout) return;
    // The kind's colour, when the layout gives one whole: red, green and blue of 0 to 255.
    if (const IXMLDOMElement colour = FindChildElement(layout, "Color")) {
        const int red = LayoutCount(colour, "Red"), green = LayoutCount(colour, "Green"), blue = LayoutCount(colour, "Blue");
        if (red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255) SetColour(red | (green << 8) | (blue << 16));
    }
    const int horizontal = LayoutCount(layout, "HorizontalCell"), vertical = LayoutCount(layout, "VerticalCell");
    if (horizontal < 0 || vertical < 0) return;
    SetCells(horizontal, vertical);
    documentCells_ = true;
}

void XMLObj::NoteLeftOutProcess(const std::string& writtenName) {
    if (!IsRuntimeClass("XMLProcess")) return;
    if (XMLOrg* root = FindOrg(parent_)) root->LeftOutProcesses().push_back(writtenName);
}

int XMLObj::ImportElement(const IXMLDOMNode& node, int readNotes) {
    std::string name = CheckDom(node).nodeName();
    const std::string elementName = name;
    const int kind = ListKindOf(name);
    const int recordKind = RecordKindOf(name);
    XMLObjList* list = parent_ ? parent_->FindList(kind) : nullptr;
    if (!list) return 1;
    const bool inProcess = parent_->IsRuntimeClass("XMLProcess");
    if (inProcess) name = WithoutFirstObject(name);

    std::string readName;
    if (name == "DataStructure") {
        const IXMLDOMElement header = FindElement(node, "DataStructureHeaderField");
        const IXMLDOMElement field = header ? FindElement(header, "DataFieldName") : IXMLDOMElement();
        if (!field) return 1;
        const _variant_t attribute = field.getAttribute("Name");
        if (attribute.vt == VT_NULL) return 1;
        GetAttribute(field, readName, "Name");
        const XMLObj* dataField = parent_->FindChildByName(kDataFieldList, readName);
        if (dataField && dataField->GetDataType() != kStructureType) return 1;
    } else if (name != "Connector" && name != "OrganizationInfo") {
        const IXMLDOMElement nameElement = FindElement(node, name + "Name");
        // An employee is named by its user id, as its element is written.
        const char* attribute = IsRuntimeClass("XMLEmp") ? "UserId" : "Name";
        if (!nameElement || !GetAttribute(nameElement, readName, attribute)) {
            NoteLeftOutProcess(nameElement ? AttributeAsWritten(nameElement, attribute) : std::string());
            return 1;
        }
    }

    int notes = 0;
    if (readNotes) {
        if (IsRuntimeClass("XMLProcess"))
            notes = ImportProcessNotes(node);
        else if (inProcess)
            // Only a shape's own notes element: a decision's choices carry notes of their own.
            notes = OwnNotesElement(node, name + "Notes") ? parent_->ImportNotes(node, *this) : 0;
        else if (const IXMLDOMNode own = OwnNotesElement(node, name == "OrganizationInfo" ? "OrganizationNotes" : name + "Notes"))
            notes = parent_->ImportNotes(own, *this);  // not the notes of a state or choice inside it
    }

    if (name != "Connector" && !inProcess) {
        if (XMLObj* existing = parent_->FindChildByName(kind, readName)) {
            // The first element of a name wins, unless a reference made it up before: that element
            // completes it, and any later one of the name is left out as well. A go-to label filed
            // among the processes is no process that a Process element could complete.
            const bool completes = existing->IsPlaceholder() && (!IsRuntimeClass("XMLProcess") || existing->IsRuntimeClass("XMLProcess"));
            if (completes) {
                existing->SetName(readName);
                existing->SetNotesNumberOnly(notes);
                existing->FillRecord(recordKind);
                existing->SetPlaceholder(0);
                existing->ImportContent(node);
                existing->FinishImport();
            } else {
                NoteLeftOutProcess(AttributeAsWritten(FindElement(node, name + "Name"), "Name"));
            }
            return 1;
        }
    }

    XMLOrg* root = FindOrg(parent_);
    int id = 0;
    const int idTable = inProcess ? 0 : IdTableOf(name);
    if (idTable != 0 && root) {
        id = root->GetMaxId(idTable) + 1;
        root->SetMaxId(idTable, id);
        if (name == "ExternalProcess") SetNotesKind(0);
    } else {
        id = parent_->GetLastId(kind) + 1;
        parent_->SetLastId(kind, id);
    }
    SetId(id);
    SetName(readName);
    SetNotesNumberOnly(notes);
    FillRecord(recordKind);
    placeholder_ = 0;
    // A shape keeps the cell its layout element gives (the process lays out those without one).
    if (inProcess) ReadLayoutCells(node, elementName + "Layout");
    ImportContent(node);
    FinishImport();
    list->Elements().push_back(this);
    return 0;
}

int XMLObj::ImportNotes(const IXMLDOMNode& node, XMLObj& owner) {
    std::string text;
    if (!GetElementText(node, text, "Notes")) return 0;
    auto notes = std::make_unique<XMLNotes>();
    notes->CopyNotesKind(owner);
    // An annotation's and a decision shape's notes are texts of the process (its table 77), numbered
    // within it; every other text a process's element files is the organisation's (table 57) and
    // takes the document root's numbering, which the texts of every process share with those of the
    // organisation. An object without a Notes list (a decision shape, for its choices) files none.
    const std::string element = CheckDom(node).nodeName();
    const bool processText = element == "AnnotationObject" || element == "DecisionObject";
    XMLOrg* root = processText || !FindList(0) ? nullptr : FindOrg(this);
    notes->SetParent(root ? static_cast<XMLObj*>(root) : this);
    if (processText) notes->SetProcessLevel(1);
    const int id = notes->AddNotes(0, text);
    if (id != 0) notes.release();  // filed in the Notes list, which owns it now
    return id;
}

TableFileDesc* XMLObj::FindTableDesc() {
    if (processLevel_) {
        const XMLObj* process = FindProcess(this);
        const ProcessTableFile* file = process ? process->GetProcessTables() : nullptr;
        return file ? file->FindTable(static_cast<uint32_t>(table_)) : nullptr;
    }
    const XMLOrg* root = FindOrg(this);
    const CTableFile* tables = root ? root->GetTableFile() : nullptr;
    return tables ? tables->FindTable(static_cast<uint32_t>(table_)) : nullptr;
}

int XMLObj::WriteBack() {
    tableDesc_ = FindTableDesc();
    if (!tableDesc_) return 0;
    if (const int failed = StoreRecord()) return failed;
    return WriteBackLists();
}

int XMLObj::WriteBackLists() {
    for (auto& list : lists_) {
        if (!list->GetImportFlag()) continue;
        for (XMLObj* object : list->Elements())
            if (const int failed = object->WriteBack()) return failed;
    }
    return 0;
}
