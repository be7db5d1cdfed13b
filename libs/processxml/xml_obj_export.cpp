// The export of the common part of an element: the element with its name, record number and notes
// elements, the section lists, and the layout cell and colour of a diagram object.
#include "libs/processxml/xml_obj.h"

#include "libs/processxml/xml_notes.h"
#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <string>

namespace {

// Turns the object tree into DOM elements from the top down: each object makes its own element,
// fills it, and then has its section lists make elements under which the child objects export
// themselves. ExportHeader has to run first, because the later steps append to the element it
// stores. ComputeLayout stands apart from this path: it takes a shape's cell and colour from the
// raw diagram records. ExportLayout writes whatever those fields hold, so they must be filled
// before the export.
constexpr int kDiagramElementBytes = 53;
constexpr int kElementTable = 15;

// Kinds of diagram records that are no shapes of their own.
constexpr uint8_t kConnectorPartKind = 6;
constexpr uint8_t kLinkKind = 18;

// The reserved diagram record that holds a shape kind's fill colour, by element name.
struct KindColourEntry {
    const char* tag;
    int record;
};
// External entities and external processes share record 15 and therefore one fill colour.
constexpr KindColourEntry kKindColourRecords[] = {
    {"ChoiceObject", 25},         {"DecisionObject", 3},         {"AnnotationObject", 27}, {"ExternalEntityObject", 15},
    {"ExternalProcessObject", 15}, {"PhiObject", 9},             {"ProcessObject", 13},    {"TaskObject", 5},
};

}  // namespace

// By default a list is written beside this object's own element, under the same parent; a class
// that wants it elsewhere overrides this.
IXMLDOMElement XMLObj::GetElement() { return listParentElement_; }

// The search starts at the parent, so a process does not count as being inside itself. A
// "TaskObject" within a process gives "Task", and its name element becomes "TaskName".
std::string XMLObj::BaseName() const { return FindProcess(parent_) ? WithoutFirstObject(tag_) : tag_; }

void XMLObj::Export() {
    ExportHeader();
    ExportContent();
    ExportLists();
    ExportLayout();
}

void XMLObj::ExportHeader() {
    if (IsRuntimeClass("XMLOrgInfo")) {
        // The organisation's own data gets no new element but goes straight into the list's parent
        // element. The tag changes with it, which is why the base name is taken only after this
        // branch.
        ownElement_ = CheckDom(listParentElement_);
        tag_ = "Organization";
    } else {
        ownElement_ = CreateChildElement(listParentElement_, tag_);
        // The transformer joins connector ends to shapes; two shapes may share a name (unnamed
        // tasks), so the UML export also names each shape a connector can reach by its element id.
        const XMLOrg* root = FindOrg(this);
        if (root && root->GetUmlMode() != 0 && (tag_ == "TaskObject" || tag_ == "DecisionObject"))
            SetAttribute(ownElement_, "ID", std::to_string(GetId()));
    }
    const std::string base = BaseName();
    SetNameAttribute(CreateChildElement(ownElement_, base + "Name"));
    ExportRecordNumber(base + "RN");
    ExportNotes(ownElement_);
}

void XMLObj::ExportRecordNumber(const std::string& elementName) {
    // "00" means no number, and ReadRecordNumber returns it for a missing element, so leaving it
    // out loses nothing.
    if (recordNumber_.empty() || recordNumber_ == "00") return;
    SetAttribute(CreateChildElement(ownElement_, elementName), "RN", recordNumber_);
}

void XMLObj::ExportNotes(const IXMLDOMElement& element) {
    if (GetNotesNumber() == 0) return;
    const IXMLDOMElement notesElement = CreateChildElement(element, BaseName() + "Notes");
    XMLOrg* root = FindOrg(this);
    // The notes number is an id in the root's list of kind 0, whose objects are taken to be
    // XMLNotes. When none matches, the notes element stays without content.
    if (XMLObj* notes = root ? root->FindChildById(0, GetNotesNumber()) : nullptr)
        static_cast<XMLNotes*>(notes)->ExportTo(notesElement);
}

void XMLObj::ExportLists() {
    for (auto& list : lists_) {
        if (!list->GetExportFlag()) continue;
        // Must precede ExportList, which asks GetElement where to write; a class may let that
        // answer depend on the kind selected here.
        SelectListParent(list->GetKind());
        ExportList(*list);
    }
}

void XMLObj::ExportList(XMLObjList& list) {
    // A list none of whose objects is written makes no element either.
    bool anyChosen = false;
    for (const XMLObj* object : list.Elements()) anyChosen = anyChosen || object->GetSelected() != 0;
    if (!anyChosen) return;
    const IXMLDOMElement element = CreateChildElement(GetElement(), list.GetName());
    for (XMLObj* object : list.Elements()) {
        // The child's ExportHeader creates its element under this one, so it has to be set before
        // Export.
        object->SetListParentElement(element);
        if (object->GetSelected() != 0) object->Export();
    }
}

void XMLObj::ExportLayout() {
    if (!parent_ || tag_.find("Object") == std::string::npos) return;
    const bool inProcess = parent_->IsRuntimeClass("XMLProcess");
    // Shapes inside a decision get a layout only when its type is 0; those directly in a process
    // get one regardless.
    const bool inDecision = parent_->IsRuntimeClass("XMLPDecision") && parent_->GetDecisionType() == 0;
    if (!inProcess && !inDecision) return;
    const IXMLDOMElement layout = CreateChildElement(ownElement_, tag_ + "Layout");
    SetAttribute(CreateChildElement(layout, "HorizontalCell"), "Count", std::to_string(horizontalCell_));
    SetAttribute(CreateChildElement(layout, "VerticalCell"), "Count", std::to_string(verticalCell_));
    // Without this return, the -1 for "no colour" would be written as 255 in all three parts,
    // which is white.
    if (colour_ == -1) return;
    const IXMLDOMElement colour = CreateChildElement(layout, "Color");
    // Red is the lowest byte: 0x0080FF gives red 255, green 128 and blue 0.
    SetAttribute(CreateChildElement(colour, "Red"), "Count", std::to_string(colour_ & 0xFF));
    SetAttribute(CreateChildElement(colour, "Green"), "Count", std::to_string((colour_ >> 8) & 0xFF));
    SetAttribute(CreateChildElement(colour, "Blue"), "Count", std::to_string((colour_ >> 16) & 0xFF));
}

void XMLObj::GetCellOffsets(uint8_t diagramType, uint32_t& x, uint32_t& y) {
    x = diagramType == 2 ? 23 : 0;
    y = diagramType == 1 ? 23 : 0;
}

int XMLObj::KindColourRecord(const std::string& tag) {
    for (const KindColourEntry& k : kKindColourRecords)
        if (tag == k.tag) return k.record;
    return -1;
}

void XMLObj::ComputeLayout() {
    if (!parent_) return;
    // A shape inside a decision uses the diagram of the process that holds the decision, one level
    // further up.
    const XMLObj* process = nullptr;
    if (parent_->IsRuntimeClass("XMLProcess"))
        process = parent_;
    else if (parent_->IsRuntimeClass("XMLPDecision") && parent_->GetParent() && parent_->GetParent()->IsRuntimeClass("XMLProcess"))
        process = parent_->GetParent();
    const DiagramContext* diagram = process ? process->GetDiagramContext() : nullptr;
    // Record 0 is read next, so at least one element must exist.
    if (!diagram || !diagram->elements || table_ != kElementTable || diagram->elementCount < 1) return;

    const uint8_t* records = diagram->elements;
    auto record = [&](int i) { return records + static_cast<size_t>(i) * kDiagramElementBytes; };
    // Record 0 carries the grid size and diagram type that apply to every shape of the diagram.
    const uint32_t cell = bytes::load_u32(record(0), 16);
    if (cell == 0) return;  // a diagram without a grid has no cells
    const uint8_t diagramType = record(0)[22];
    uint32_t xOffset = 0, yOffset = 0;
    GetCellOffsets(diagramType, xOffset, yOffset);
    // The search begins behind the connector entries; a negative start is raised to 0.
    for (int i = std::max(diagram->lastConnector + 1, 0); i < diagram->elementCount; ++i) {
        const uint8_t* r = record(i);
        // The first record with this id that is neither a connector part nor a link decides. When
        // there is none, cell and colour keep their earlier values.
        if (bytes::load_i32(r, 31) != id_ || r[20] == kConnectorPartKind || r[20] == kLinkKind) continue;
        // The division drops the remainder: in a type 2 diagram with cells of 40, x = 110 gives
        // (110 - 23) / 40 = cell 2.
        horizontalCell_ = static_cast<int>((bytes::load_u32(r, 0) - xOffset) / cell);
        verticalCell_ = static_cast<int>((bytes::load_u32(r, 4) - yOffset) / cell);
        const int kindRecord = KindColourRecord(tag_);
        // The colour record must lie within the array; a short diagram or a tag without an entry
        // gives -1, and ExportLayout then writes no Color element.
        colour_ = kindRecord >= 0 && kindRecord < diagram->elementCount ? bytes::load_i32(record(kindRecord), 35) : -1;
        return;
    }
}
