// The shape objects of a process diagram: decision shapes with their choices (choice shapes, or the
// links that leave a decision straight for their targets), external-entity and go-to shapes with
// their occurrence numbers, phi uses with their states and the sources of those states, and
// annotations; their export collection and elements, and their import factories.
#include "libs/processxml/xml_diagram_objects.h"

#include "libs/processxml/xml_conditions.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

IMPLEMENT_DYNAMIC(XMLPElement, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLPDecision, XMLPElement)
IMPLEMENT_DYNAMIC(XMLPChoice, XMLPElement)
IMPLEMENT_DYNAMIC(XMLPExternalEntity, XMLPElement)
IMPLEMENT_DYNAMIC(XMLPGoTo, XMLPElement)
IMPLEMENT_DYNAMIC(XMLPStop, XMLPElement)
IMPLEMENT_DYNAMIC(XMLPPhi, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLPPhiState, XMLRecordObj)
IMPLEMENT_DYNAMIC(XMLPAnnotation, XMLPElement)

namespace {

// Table 15 holds the element records, whatever the kind of shape. The offsets below are byte
// positions in such a record, and the kind byte at 350 tells which of the fields carry a meaning
// for it.
constexpr int kShpElementTable = 15;
constexpr size_t kShpIdAt = 4, kShpDefinitionAt = 8, kShpNameAt = 12, kShpNameWidth = 235;
// Names of the organisation's choices and of phi uses are narrower than an element's.
constexpr size_t kShpShortNameWidth = 36;
constexpr size_t kShpNumberAt = 248, kShpNumberWidth = 3;
// Bytes 259 to 262 have two names because their meaning depends on the kind. A decision keeps its
// type there, a choice the id of its decision's definition, and TakeUnitOrFunctionColour reads a
// function id from them. Check the kind before reading the field under either name.
constexpr size_t kShpEntityAt = 251, kShpOther255At = 255, kShpFunctionAt = 259, kShpDecisionTypeAt = 259, kShpTruePercentAt = 263;
constexpr size_t kShpLabelAt = 277, kShpLabelWidth = 4;
// The percentage at 263 is a Boolean decision's share for True, with the share for False at 360. A
// choice of a decision that is not Boolean keeps its own percentage at 263 of its own record.
constexpr size_t kShpKindAt = 350, kShpReworkAt = 351, kShpFalsePercentAt = 360;
constexpr size_t kShpDecisionElementAt = 384, kShpExpressionAt = 396, kShpOther412At = 412, kShpNotesAt = 454;

constexpr int kShpChoiceTable = 47;
// Smallest record of table 47 that the readers here accept. The notes number ends at byte 59, so a
// record that passes this test covers both fields below.
constexpr size_t kShpChoiceBytes = 78;
constexpr size_t kShpChoiceNameAt = 4, kShpChoiceNotesAt = 55;

// Offsets in a phi use, which is a record of table 16 and not an element record. The 36-byte name
// runs from 8 up to 44, where the occurrence number begins.
constexpr size_t kShpUseNameAt = 8, kShpUseNumberAt = 44, kShpUseSourcesAt = 66, kShpUseTypeAt = 70, kShpUseNotesAt = 74, kShpUseHiddenAt = 78;

std::string ElementName(const uint8_t* r) { return XMLObj::Trimmed(bytes::load_text(r, kShpNameAt, kShpNameWidth)); }

// The current process's element records of one kind (index 20 on the kind byte), in reply order.
FoundHostRecords ElementsOfKind(uint8_t kind) {
    // The lock is declared ahead of the search so that it is held until the result has been built.
    // The callers then work through the records without it.
    const HostTableLock lock(LibraryHost(), kShpElementTable, 20);
    return FindHostRecords(kShpElementTable, 20, &kind, 1);
}

// Occurrence counters per name: a new name answers 0, each repeat one more. Names as stored.
class Occurrences {
public:
    // The two vectors run in parallel, so names_[i] belongs to counts_[i] and both must grow and
    // be cleared together. The names A, B, A, A in turn answer 0, 0, 1, 2.
    int Next(const std::string& name) {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return ++counts_[i];
        names_.push_back(name);
        counts_.push_back(0);
        return 0;
    }
    void Clear() {
        names_.clear();
        counts_.clear();
    }

private:
    std::vector<std::string> names_;
    std::vector<int> counts_;
};

// One counter set outlives the calls and is shared by successive processes. The collector has to
// clear it when it is done, or a name from the last process would carry its count into the next.
Occurrences& EntityOccurrences() {
    static Occurrences o;
    return o;
}
Occurrences& GoToOccurrences() {
    static Occurrences o;
    return o;
}

template <class T>
void FileIn(XMLObj& owner, int kind, T* object) {
    if (XMLObjList* list = owner.FindList(kind))
        list->Elements().push_back(object);
    else
        delete object;
}

template <class T>
void ImportShape(XMLProcess& process, T* object, const IXMLDOMNode& node) {
    // The parent comes first because a shape reaches its list, its last ids and the organisation
    // through it. A nonzero answer from the import leaves the object unfiled and still owned here,
    // hence the delete; after zero it must not be touched.
    object->SetParent(&process);
    if (object->ImportElement(node, 1) != 0) delete object;
}

}  // namespace

// Two digits are the minimum width, not a limit: 0 gives "00", 7 gives "07" and 100 gives "100".
std::string FormatOccurrenceNumber(int occurrence) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", occurrence);
    return text;
}

// Reads the id from the record and not from the object, so the record must have been copied or
// filled before. CollectChoices and CollectLinkChoices use it as their search key.
int32_t XMLPElement::ElementId() const { return bytes::load_i32(record_.data(), kShpIdAt); }

// The diagram's entries are 53 bytes long with the mode at byte 12, so entry 15 is read at 15 * 53
// + 12 = 807. With no process, no diagram or too few entries the answer is 0, which the callers
// take as leaving the colour alone.
int XMLPElement::DiagramColourMode(int entry) const {
    const XMLObj* process = GetParent();
    const DiagramContext* diagram = process ? process->GetDiagramContext() : nullptr;
    if (!diagram || !diagram->elements || diagram->elementCount <= entry) return 0;
    return bytes::load_i32(diagram->elements + static_cast<size_t>(entry) * 53, 12);
}

// Looks up the unit by id in the given organisation list and takes the colour from bytes 57 to 60
// of its record, which is why at least 61 bytes are required. An id of 0, an unknown unit or a
// shorter record leaves the present colour as it was.
void XMLPElement::TakeOrganisationColour(int list, int32_t id) {
    XMLOrg* root = FindOrg(this);
    if (const auto* unit = root && id != 0 ? dynamic_cast<const XMLRecordObj*>(root->FindChildById(list, id)) : nullptr)
        if (unit->Record().size() >= 61) SetColour(bytes::load_i32(unit->Record().data(), 57));
}

// Mode 1 takes the colour of the unit in list 1 and mode 2 that of the function; another mode, or
// mode 2 with function 0, changes nothing. ReadFunctionColour works on a local that starts with
// the present colour, and the result is put back with SetColour.
void XMLPElement::TakeUnitOrFunctionColour(int mode) {
    const int32_t function = bytes::load_i32(record_.data(), kShpFunctionAt);
    if (mode == 1) {
        TakeOrganisationColour(1, bytes::load_i32(record_.data(), kShpEntityAt));
    } else if (mode == 2 && function != 0) {
        int colour = GetColour();
        XMLPProcess::ReadFunctionColour(colour, function);
        SetColour(colour);
    }
}

// ---- Decision objects --------------------------------------------------------------------------

int CollectDecisionObjects(XMLProcess& process) {
    XMLObjList* list = process.FindList(26);
    if (!list) return 0;
    const FoundHostRecords found = ElementsOfKind(8);
    // A failed request still answers 0, so the caller sees a process without decisions and not an
    // error. CollectGoToObjects and CollectAnnotationObjects pass the status on instead.
    if (found.status != 0) return 0;
    XMLOrg* root = XMLObj::FindOrg(&process);
    for (size_t i = 0; i < found.count(); ++i) {
        auto* decision = new XMLPDecision;
        decision->CopyRecord(found.record(i), found.recordSize);
        // The parent must be set before the notes are loaded, because LoadShapeNotes hands it on
        // to the notes object.
        decision->SetParent(&process);
        decision->SetId(bytes::load_i32(found.record(i), kShpIdAt));
        decision->SetName(ElementName(found.record(i)));
        decision->SetRecordNumber(bytes::load_text(found.record(i), kShpNumberAt, kShpNumberWidth));
        decision->SetTable(kShpElementTable);
        decision->SetProcessLevel(1);
        decision->LoadShapeNotes(bytes::load_i32(found.record(i), kShpNotesAt));
        // Decision shapes are tied to their definition by name. A name the organisation does not
        // know gets a definition made for it, so that the choices collected below have something
        // to be looked up in, and the shape takes type 0.
        const XMLObj* definition = root ? root->FindChildByName(18, decision->GetName()) : nullptr;
        if (definition) {
            decision->SetDecisionType(definition->GetDecisionType());
        } else {
            if (root) XMLDecision::CreateByName(*root, decision->GetName());
            decision->SetDecisionType(0);
        }
        // Comes after the record, name, parent and decision type are in place. The choices are
        // searched by the record's id, copy decisionType_ and find their definition through this
        // decision's name.
        decision->CollectChoices();
        decision->ComputeLayout();
        list->Elements().push_back(decision);
    }
    return 0;
}

// Choices come from two places: links that leave the decision without a choice shape, filed first,
// and choice shapes found by the decision's element id. The list is made before CollectLinkChoices
// runs, since that method uses it without a test. The answer is the status of the second search.
int XMLPDecision::CollectChoices() {
    XMLObjList* list = FindList(29);
    if (!list) list = AddList(29, "ChoiceObjects");
    list->SetExportFlag(1);
    CollectLinkChoices();
    FoundHostRecords found;
    {
        const HostTableLock lock(LibraryHost(), kShpElementTable, 35);
        found = FindHostRecordsByKey(kShpElementTable, 35, ElementId());
    }
    // The lock has been released by now. The loop makes further host requests for notes and
    // expressions, and these are not covered by it.
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        auto* choice = new XMLPChoice;
        choice->CopyRecord(found.record(i), found.recordSize);
        choice->SetParent(this);
        choice->SetId(bytes::load_i32(found.record(i), kShpIdAt));
        choice->SetName(ElementName(found.record(i)));
        choice->SetNotesNumber(choice->ReadChoiceNotesNumber());
        choice->SetTable(kShpElementTable);
        // The order matters from here on. SetDecisionType finds the definition's choice by parent
        // and name, so both must be set already, and LoadExpression depends on the choice type it
        // settles.
        choice->SetDecisionType(decisionType_);
        choice->LoadExpression();
        choice->ComputeLayout();
        list->Elements().push_back(choice);
    }
    return found.status;
}

// Turns links of the decision into choices when no choice shape stands between the decision and
// the target. List 29 must exist before this is called. A failed search answers 0 and files
// nothing.
int XMLPDecision::CollectLinkChoices() {
    FoundHostRecords links;
    {
        const HostTableLock lock(LibraryHost(), 17, 3);
        links = FindHostRecordsByKey(17, 3, ElementId());
    }
    if (links.status != 0) return 0;
    for (size_t i = 0; i < links.count(); ++i) {
        const uint8_t* link = links.record(i);
        std::vector<uint8_t> target;
        // A target that cannot be read counts as kind 0. Kind 12 is a choice shape, which
        // CollectChoices files itself, so keeping the link as well would give the choice twice.
        // With kind 0 the link is kept when its bytes 4 to 7 are not zero, and passed over when
        // they are.
        const int targetKind = ReadElementRecordById(bytes::load_i32(link, 20), target) ? target[kShpKindAt] : 0;
        if (targetKind == 12 || (targetKind == 0 && bytes::load_i32(link, 4) == 0)) continue;
        auto* choice = new XMLPChoice;
        choice->SetParent(this);
        // Such a choice has no element record to copy. The definition's id is carried over from
        // the link because ReadChoiceName and ReadChoiceNotesNumber look it up in this field, so
        // it has to be stored before they are called.
        bytes::store_i32(choice->Record().data(), kShpDefinitionAt, bytes::load_i32(link, 64));
        // The id is the link's, not an element's, and SetTable(17) below records which table it
        // belongs to.
        choice->SetId(bytes::load_i32(link, 0));
        choice->SetName(choice->ReadChoiceName());
        choice->SetNotesNumber(choice->ReadChoiceNotesNumber());
        choice->SetDecisionType(decisionType_);
        choice->SetTable(17);
        choice->SetProcessLevel(1);
        choice->LoadExpression();
        choice->ComputeLayout();
        FindList(29)->Elements().push_back(choice);
    }
    return 0;
}

// Notes number 0 means no notes and leaves shapeNotes_ null. A notes object that still has id 0
// after loading is dropped too, so that ExportContent writes no DecisionNotes element for it.
void XMLPDecision::LoadShapeNotes(int notesNumber) {
    if (notesNumber == 0) return;
    shapeNotes_ = std::make_unique<XMLNotes>();
    shapeNotes_->SetParent(GetParent());
    shapeNotes_->CopyNotesKind(*this);
    shapeNotes_->LoadProcessText(notesNumber, true);
    if (shapeNotes_->GetId() == 0) shapeNotes_.reset();
}

void XMLPDecision::ExportContent() {
    // Right after the header, where the notes of any other element stand.
    if (shapeNotes_) shapeNotes_->ExportTo(CreateChildElement(GetOwnElement(), "DecisionNotes"));
    // Set before the early return below, so that the choices are exported under this decision even
    // when its type is unknown. 255 stands for a type that is not known, and then no DecisionType
    // element is written.
    SetListParentElement(GetOwnElement());
    if (decisionType_ == 255) return;
    XMLOrg* root = FindOrg(this);
    SetAttribute(CreateChildElement(GetOwnElement(), "DecisionType"), "Type", root ? root->GetEnumName(18, decisionType_) : std::string());
}

// Gives the record a state that can be stored on the name alone: kind 8, references 0, type 0 and
// number "00" unless one is set. ImportContent later puts in the definition's id and the type. A
// name unknown to the organisation gets its definition here.
void XMLPDecision::FillRecord(int) {
    SetTable(kShpElementTable);
    SetProcessLevel(1);
    bytes::store_i32(record_.data(), kShpIdAt, GetId());
    bytes::store_padded(record_.data(), kShpNameAt, kShpNameWidth, GetName());
    bytes::store_i32(record_.data(), kShpNotesAt, GetNotesNumber());
    record_[kShpKindAt] = 8;
    for (size_t at : {kShpOther412At, kShpEntityAt, kShpOther255At, kShpDefinitionAt}) bytes::store_i32(record_.data(), at, 0);
    decisionType_ = 0;
    bytes::store_text(record_.data(), kShpNumberAt, kShpNumberWidth, GetRecordNumber().empty() ? "00" : GetRecordNumber());
    XMLOrg* root = FindOrg(this);
    if (root && !GetName().empty() && !root->FindChildByName(18, GetName())) XMLDecision::CreateByName(*root, GetName());
}

// Settles the decision type first, because it decides where the rest goes. A Boolean decision
// keeps percentages and condition in itself and gets no choice objects here, while other decisions
// get one choice object per name. Without an organisation nothing is read.
void XMLPDecision::ImportContent(const IXMLDOMNode& node) {
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    XMLObj* definition = root->FindChildByName(18, GetName());
    // A definition the document gives is used as it stands; one only made up for this shape (here
    // or by the record) takes the shape's decision type.
    if (definition && !definition->IsPlaceholder()) {
        decisionType_ = static_cast<uint8_t>(definition->GetDecisionType());
    } else {
        if (!definition) XMLDecision::CreateByName(*root, GetName());
        // Looked up again because the definition may have been made just above. The result can
        // still be null, so the code below tests it before use.
        definition = root->FindChildByName(18, GetName());
        decisionType_ = 0;
        const IXMLDOMElement type = FindElement(node, "DecisionType");
        std::string text;
        if (type && GetAttribute(type, text, "Type")) {
            const int value = root->GetEnumValue(18, text);
            // A type name the organisation does not know comes back negative and becomes 255, the
            // mark for an unknown type. The four-byte field in the shape's record gets -1 for it,
            // and the definition's byte gets 255.
            decisionType_ = static_cast<uint8_t>(value < 0 ? 255 : value);
            if (definition) static_cast<XMLDecision*>(definition)->Record()[48] = decisionType_;
        }
    }
    // XMLPChoice::StoreRecord copies this field into the choice's record and from there into the
    // assignment row, so it must be right before the choices are stored.
    if (definition) bytes::store_i32(record_.data(), kShpDefinitionAt, definition->GetId());
    bytes::store_i32(record_.data(), kShpDecisionTypeAt, decisionType_ == 255 ? -1 : decisionType_);
    SetRecordNumber(ReadRecordNumber(node, "DecisionRN"));
    bytes::store_text(record_.data(), kShpNumberAt, kShpNumberWidth, GetRecordNumber());
    // Type 2 is the Boolean decision. Both shares start at 50, and a valid ChoicePercent then
    // replaces its own side: True at 70 and False at 30 leave 70 at byte 263 and 30 at byte 360.
    const bool boolean = decisionType_ == 2;
    if (boolean) {
        bytes::store_f32(record_.data(), kShpTruePercentAt, 50.0f);
        bytes::store_f32(record_.data(), kShpFalsePercentAt, 50.0f);
        if (definition) static_cast<XMLDecision*>(definition)->NormaliseBooleanChoices();
    }
    IXMLDOMNode child = FindElement(node, "ChoiceObject");
    // The choices are read as one unbroken run of siblings. The loop ends at the first node that
    // is not a ChoiceObject element.
    for (; child && child.nodeType() == NODE_ELEMENT && child.nodeName() == "ChoiceObject"; child = child.nextSibling()) {
        std::string name;
        const IXMLDOMElement nameElement = FindElement(child, "ChoiceName");
        if (!nameElement || !GetAttribute(nameElement, name, "Name")) continue;
        // A name that is already in the list reuses that choice, so a repeated ChoiceObject
        // updates it and adds no second one. The notes are imported just for a newly made choice,
        // and the first set therefore stays.
        auto* choice = static_cast<XMLPChoice*>(FindChildByName(29, name));
        if (!choice && !boolean) {
            choice = new XMLPChoice;
            choice->SetParent(this);
            // An id of 0 means the choice was not put in the list and still belongs to this loop,
            // which deletes it. After any other id the list holds it.
            if (choice->RegisterByName(name) == 0) {
                delete choice;
                choice = nullptr;
            } else {
                choice->SetNotesNumberOnly(ImportNotes(child, *choice));
            }
        }
        if (choice && !boolean) choice->ReadLayoutCells(child, "ChoiceObjectLayout");
        // A Boolean decision keeps one condition for both its choices, a multiple one one per choice.
        std::string condition;
        if (const IXMLDOMElement expression = FindChildElement(child, "ChoiceExpression")) GetAttribute(expression, condition, "Text");
        // For a Boolean decision the first condition that is not empty wins and later ones are
        // passed over. For other decisions the text goes to the choice, where a repeated element
        // replaces what was there.
        if (boolean && conditionText_.empty()) conditionText_ = condition;
        else if (!boolean && choice) choice->SetConditionText(condition);
        // The choice's name stands in when there is no ChoiceType element. A choice named "true"
        // without a type thus still sets the share for True, as the comparison ignores case.
        std::string text = name;
        if (const IXMLDOMElement type = FindElement(child, "ChoiceType")) GetAttribute(type, text, "Type");
        const IXMLDOMElement percent = FindElement(child, "ChoicePercent");
        std::string value;
        if (!percent || !GetAttribute(percent, value, "Percent")) continue;
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // Text that does not begin with a number, and numbers outside 0 to 100, are passed over
        // and the share stays as it was: "abc", "-5" and "120" change nothing. Text after the
        // number is ignored, so "40%" counts as 40.
        if (end == value.c_str() || number < 0 || number > 100) continue;
        if (boolean) {
            if (strcasecmp(text.c_str(), "True") == 0) bytes::store_f32(record_.data(), kShpTruePercentAt, static_cast<float>(number));
            if (strcasecmp(text.c_str(), "False") == 0) bytes::store_f32(record_.data(), kShpFalsePercentAt, static_cast<float>(number));
        } else if (choice) {
            bytes::store_f32(choice->Record().data(), kShpTruePercentAt, static_cast<float>(number));
        }
    }
}

// Refreshes the type from the definition, then writes the record, unless another shape with this
// name and occurrence number stands earlier in the process's list. Such a repeat answers 0 without
// being written. A decision with no parent counts as the first.
int XMLPDecision::StoreRecord() {
    if (XMLOrg* root = FindOrg(this))
        if (const XMLObj* definition = root->FindChildByName(18, GetName())) {
            decisionType_ = static_cast<uint8_t>(definition->GetDecisionType());
            // The shape's own notes stay; the definition's (decisions have none of their own) only fill a gap.
            if (GetNotesNumber() == 0) bytes::store_i32(record_.data(), kShpNotesAt, definition->GetNotesNumber());
        }
    const XMLObj* first = GetParent() ? GetParent()->FindChildByNameAndNumber(26, GetName(), GetRecordNumber()) : this;
    if (first != this) return 0;
    // The condition is stored first because its key must be in the record when the record is
    // written.
    if (!conditionText_.empty()) bytes::store_i32(record_.data(), kShpExpressionAt, StoreDocumentCondition(*this, conditionText_));
    return XMLRecordObj::StoreRecord();
}

// Files the decision under the next free id, so after a last id of 4 it becomes 5. The id and name
// are set before FillRecord, which copies them into the record. An answer of 0 means the process
// or its list is missing, and the object stays with the caller.
int XMLPDecision::RegisterByName(const std::string& name) {
    XMLObj* process = GetParent();
    XMLObjList* list = process ? process->FindList(26) : nullptr;
    if (!list) return 0;
    if (!FindList(29)) AddList(29, "ChoiceObjects")->SetImportFlag(1);
    SetTable(kShpElementTable);
    SetId(process->GetLastId(26) + 1);
    RaiseLastId(26);
    SetPlaceholder(1);
    SetName(name);
    SetNotesNumberOnly(0);
    FillRecord(0);
    list->Elements().push_back(this);
    return GetId();
}

void ImportDecisionObjectElement(XMLProcess& process, const IXMLDOMNode& node) {
    auto* decision = new XMLPDecision;
    // List 29 has to be there before the import starts, since XMLPChoice::RegisterByName refuses a
    // choice whose decision has no such list.
    decision->AddList(29, "ChoiceObjects")->SetImportFlag(1);
    ImportShape(process, decision, node);
}

// ---- Choice objects ----------------------------------------------------------------------------

XMLObj* XMLPChoice::FindDefinitionChoice(bool* created) {
    // Finds the definition by the decision's name and in it the choice by this choice's name, and
    // adds the choice when it is missing. A plain lookup can therefore change the organisation's
    // definition. The flag tells the caller whether that happened, and it is false on the ways out
    // that answer null.
    if (created) *created = false;
    XMLOrg* root = FindOrg(this);
    const XMLObj* decision = GetParent();
    XMLObj* definition = root && decision ? root->FindChildByName(18, decision->GetName()) : nullptr;
    if (!definition) return nullptr;
    if (XMLObj* defined = definition->FindChildByName(19, GetName())) return defined;
    // A document naming a choice its decision's definition lacks would not read back whole.
    auto* added = new XMLChoice(19);
    added->AddToDecision(*definition, GetName(), 19);
    if (created) *created = true;
    return added;
}

// Goes through FindDefinitionChoice, so asking for the id may add the choice to the definition.
// The answer is 0 when the decision has no definition.
int32_t XMLPChoice::GetDefinitionChoiceId() {
    const XMLObj* defined = FindDefinitionChoice();
    return defined ? defined->GetId() : 0;
}

// A truth value is written to the definition's choice just when that choice was made by this call
// and the decision is Boolean. One that was there before keeps its own value. The flag is true
// only together with a non-null pointer, so the cast needs no test.
void XMLPChoice::SetChoiceType(int type) {
    choiceType_ = static_cast<uint8_t>(type);
    bool created = false;
    XMLObj* defined = FindDefinitionChoice(&created);
    if (created && decisionType_ == 2) static_cast<XMLChoice*>(defined)->SetTruthValue(type);
}

// decisionType_ is set first because SetChoiceType tests it. The choice type falls back to 255,
// meaning neither True nor False, and for a Boolean decision is then taken from the definition: a
// choice whose truth value is 1 ends with type 1 and is exported as "True".
void XMLPChoice::SetDecisionType(int type) {
    decisionType_ = static_cast<uint8_t>(type);
    SetChoiceType(255);
    if (type != 2) return;
    if (const auto* defined = static_cast<const XMLChoice*>(FindDefinitionChoice())) SetChoiceType(defined->TruthValue());
}

// Follows the definition id in bytes 8 to 11 to the choice's record in table 47. A failed search,
// no match or a record that is too short gives an empty name.
std::string XMLPChoice::ReadChoiceName() const {
    const FoundHostRecords found = FindSectionRecords(kShpChoiceTable, 0, bytes::load_i32(record_.data(), kShpDefinitionAt));
    if (found.status != 0 || found.count() == 0 || found.recordSize < kShpChoiceBytes) return {};
    return XMLObj::Trimmed(bytes::load_text(found.record(0), kShpChoiceNameAt, kShpShortNameWidth));
}

int XMLPChoice::ReadChoiceNotesNumber() const {
    const FoundHostRecords found = FindSectionRecords(kShpChoiceTable, 0, bytes::load_i32(record_.data(), kShpDefinitionAt));
    if (found.status != 0 || found.count() == 0 || found.recordSize < kShpChoiceBytes) return 0;
    return bytes::load_i32(found.record(0), kShpChoiceNotesAt);
}

// A choice that is True or False uses the expression key of its decision, because the two share
// one condition; other choices use the key in their own record. SetDecisionType must have run
// before. Key 0 leaves the text empty and makes no request.
void XMLPChoice::LoadExpression() {
    int32_t key = bytes::load_i32(record_.data(), kShpExpressionAt);
    if (choiceType_ != 255)
        if (const auto* decision = dynamic_cast<const XMLPDecision*>(GetParent())) key = bytes::load_i32(decision->Record().data(), kShpExpressionAt);
    std::vector<char> buffer(1500, 0);
    expression_.clear();
    if (key == 0) return;
    LibraryHost().RequestExpressionToText(key, buffer.data(), nullptr, 0);
    // The last byte is forced to 0 so that the text ends inside the buffer, whatever was written
    // there. At most 1499 characters are kept.
    buffer.back() = 0;
    expression_ = buffer.data();
}

// A True or False choice exports its share from the decision's record, at 263 for type 1 and at
// 360 otherwise. Other choices export the percentage of their own record and get no ChoiceType
// element.
void XMLPChoice::ExportContent() {
    const IXMLDOMElement own = GetOwnElement();
    if (choiceType_ != 255) SetAttribute(CreateChildElement(own, "ChoiceType"), "Type", choiceType_ == 1 ? "True" : "False");
    const auto* decision = dynamic_cast<const XMLPDecision*>(GetParent());
    float percent = bytes::load_f32(record_.data(), kShpTruePercentAt);
    if (choiceType_ != 255 && decision) percent = bytes::load_f32(decision->Record().data(), choiceType_ == 1 ? kShpTruePercentAt : kShpFalsePercentAt);
    SetAttribute(CreateChildElement(own, "ChoicePercent"), "Percent", DecimalText(percent));
    if (!expression_.empty()) SetAttribute(CreateChildElement(own, "ChoiceExpression"), "Text", expression_);
}

void XMLPChoice::FillRecord(int) {
    bytes::store_i32(record_.data(), kShpIdAt, GetId());
    bytes::store_padded(record_.data(), kShpNameAt, kShpNameWidth, GetName());
    // The definition's id is cleared here too, so a caller that knows it has to store it after
    // this call, as RegisterByName does.
    for (size_t at : {kShpNotesAt, kShpOther412At, kShpEntityAt, kShpOther255At, kShpDefinitionAt}) bytes::store_i32(record_.data(), at, 0);
    record_[kShpKindAt] = 12;
    SetTable(kShpElementTable);
    SetProcessLevel(1);
    bytes::store_text(record_.data(), kShpNumberAt, kShpNumberWidth, "00");
}

// Ids are counted per process and not per decision, so choices of different decisions do not share
// one: after a last id of 6 the first choice of the next decision gets 7. An answer of 0 means
// nothing was filed and the caller still owns the object.
int XMLPChoice::RegisterByName(const std::string& name) {
    XMLObj* decision = GetParent();
    XMLObjList* list = decision ? decision->FindList(29) : nullptr;
    XMLObj* process = decision ? decision->GetParent() : nullptr;
    if (!list || !process) return 0;
    const int id = process->GetLastId(29) + 1;
    process->SetLastId(29, id);
    SetId(id);
    SetPlaceholder(1);
    SetName(name);
    SetNotesNumberOnly(0);
    FillRecord(0);
    bool created = false;
    if (XMLObj* defined = FindDefinitionChoice(&created)) {
        // A definition choice made just now has no truth value from elsewhere. It gets this one's
        // when its decision is Boolean and the type is known.
        if (created && defined->GetParent() && defined->GetParent()->GetDecisionType() == 2 && choiceType_ != 255)
            static_cast<XMLChoice*>(defined)->SetTruthValue(choiceType_);
        bytes::store_i32(record_.data(), kShpDefinitionAt, defined->GetId());
    }
    bytes::store_i32(record_.data(), kShpDecisionElementAt, decision->GetId());
    list->Elements().push_back(this);
    return id;
}

// Writes the element record and then a row in table 41 that ties the choice to its definition, its
// decision and its percentage. If the first write fails its code is returned and no row is added.
int XMLPChoice::StoreRecord() {
    bytes::store_padded(record_.data(), kShpNameAt, kShpNameWidth, GetName());
    bytes::store_i32(record_.data(), kShpIdAt, GetId());
    bytes::store_i32(record_.data(), kShpNotesAt, GetNotesNumber());
    if (const auto* decision = dynamic_cast<const XMLPDecision*>(GetParent())) {
        // In a choice's record this field holds the id of the decision's definition, although the
        // constant is named for a type. The row in table 41 takes it from here.
        bytes::store_i32(record_.data(), kShpDecisionTypeAt, bytes::load_i32(decision->Record().data(), kShpDefinitionAt));
        bytes::store_i32(record_.data(), kShpDecisionElementAt, decision->ElementId());
    }
    if (!conditionText_.empty()) bytes::store_i32(record_.data(), kShpExpressionAt, StoreDocumentCondition(*this, conditionText_));
    if (const int failed = XMLRecordObj::StoreRecord()) return failed;
    const XMLObj* process = FindProcess(this);
    const ProcessTableFile* file = process ? process->GetProcessTables() : nullptr;
    TableFileDesc* assignments = file ? file->FindTable(41) : nullptr;
    // A process without this table counts as success, with the element record alone written.
    if (!assignments) return 0;
    XMLOrg* root = FindOrg(this);
    // The row's number continues the organisation's highest one, and the new maximum is stored
    // before the row is appended. Without an organisation it is 1.
    const int sequence = root ? root->GetMaxId(41) + 1 : 1;
    if (root) root->SetMaxId(41, sequence);
    // At least 28 bytes are reserved, so the last store at 20 to 23 fits even if the table reports
    // a smaller record. Bytes not set below stay 0.
    std::vector<uint8_t> row(static_cast<size_t>(std::max(assignments->recordSize(), 28)), 0);
    bytes::store_i32(row.data(), 0, bytes::load_i32(record_.data(), kShpDefinitionAt));
    bytes::store_i32(row.data(), 4, bytes::load_i32(record_.data(), kShpDecisionTypeAt));
    bytes::store_i32(row.data(), 8, bytes::load_i32(record_.data(), kShpDecisionElementAt));
    bytes::store_i32(row.data(), 12, GetId());
    bytes::store_f32(row.data(), 16, bytes::load_f32(record_.data(), kShpTruePercentAt));
    bytes::store_i32(row.data(), 20, sequence);
    return assignments->AppendRecord(row.data()) == 0 ? 0 : 1;
}

// ---- External entity objects -------------------------------------------------------------------

int CollectExternalEntityObjects(XMLProcess& process) {
    XMLObjList* list = process.FindList(31);
    if (!list) return 0;
    const FoundHostRecords found = ElementsOfKind(5);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        auto* entity = new XMLPExternalEntity;
        entity->CopyRecord(found.record(i), found.recordSize);
        entity->SetParent(&process);
        entity->SetId(bytes::load_i32(found.record(i), kShpIdAt));
        entity->SetName(ElementName(found.record(i)));
        // The occurrence number is counted in reply order and not read from the record. Customer,
        // Supplier, Customer become 00, 00 and 01. The count goes by the name as stored, blanks
        // included, while the object gets the trimmed one.
        entity->SetRecordNumber(FormatOccurrenceNumber(EntityOccurrences().Next(bytes::load_text(found.record(i), kShpNameAt, kShpNameWidth))));
        entity->SetTable(kShpElementTable);
        entity->SetProcessLevel(1);
        entity->ComputeLayout();
        list->Elements().push_back(entity);
    }
    // Reached after a failed request as well, so the shared counters are empty for the next
    // process in either case.
    EntityOccurrences().Clear();
    return 0;
}

// The unit's colour is taken after the general layout, so that it has the last word. It applies
// when entry 15 of the diagram is in mode 1, and without a diagram nothing is computed.
void XMLPExternalEntity::ComputeLayout() {
    const XMLObj* process = GetParent();
    const DiagramContext* diagram = process ? process->GetDiagramContext() : nullptr;
    if (!diagram) return;
    XMLObj::ComputeLayout();
    if (DiagramColourMode(15) == 1) TakeOrganisationColour(2, bytes::load_i32(record_.data(), kShpEntityAt));
}

void XMLPExternalEntity::Export() {
    SetOwnElement(CreateChildElement(GetListParentElement(), GetTag()));
    SetNameAttribute(CreateChildElement(GetOwnElement(), "ExternalEntityName"));
    ExportRecordNumber("ExternalEntityRN");
    ExportLayout();
}

// The entity field must point to a unit in organisation list 2. The unit is found by name or made
// at once, so a shape known by name alone still has its reference. Without an organisation the
// field is not written.
void XMLPExternalEntity::FillRecord(int) {
    SetTable(kShpElementTable);
    SetProcessLevel(1);
    bytes::store_i32(record_.data(), kShpIdAt, GetId());
    bytes::store_padded(record_.data(), kShpNameAt, kShpNameWidth, GetName());
    bytes::store_i32(record_.data(), kShpNotesAt, GetNotesNumber());
    for (size_t at : {kShpOther412At, kShpOther255At, kShpDefinitionAt}) bytes::store_i32(record_.data(), at, 0);
    record_[kShpKindAt] = 5;
    bytes::store_text(record_.data(), kShpNumberAt, kShpNumberWidth, GetRecordNumber().empty() ? "00" : GetRecordNumber());
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    const XMLObj* unit = root->FindChildByName(2, GetName());
    bytes::store_i32(record_.data(), kShpEntityAt, unit ? unit->GetId() : XMLOrgUnit::CreateByName(*root, GetName(), 2));
}

void XMLPExternalEntity::ImportContent(const IXMLDOMNode& node) {
    if (XMLOrg* root = FindOrg(this)) {
        const XMLObj* unit = root->FindChildByName(2, GetName());
        bytes::store_i32(record_.data(), kShpEntityAt, unit ? unit->GetId() : XMLOrgUnit::CreateByName(*root, GetName(), 2));
    }
    // The document's number is kept in the object through SetRecordNumber, while the field is set
    // to "00". CollectExternalEntityObjects counts occurrences afresh and does not rely on the
    // field.
    bytes::store_text(record_.data(), kShpNumberAt, kShpNumberWidth, "00");
    SetRecordNumber(ReadRecordNumber(node, "ExternalEntityRN"));
}

// The unit's notes number replaces the one in the shape's record just before writing. This is the
// reverse of a decision, where the shape's own notes come first. If the unit is not found the
// field stays as it is.
int XMLPExternalEntity::StoreRecord() {
    if (XMLOrg* root = FindOrg(this))
        if (const XMLObj* unit = root->FindChildByName(2, GetName())) bytes::store_i32(record_.data(), kShpNotesAt, unit->GetNotesNumber());
    return XMLRecordObj::StoreRecord();
}

// Takes the next id of list 31 and fills the record before filing. The FillRecord call can also
// make the unit in the organisation. An answer of 0 leaves the object unfiled and with the caller.
int XMLPExternalEntity::RegisterByName(const std::string& name) {
    XMLObj* process = GetParent();
    XMLObjList* list = process ? process->FindList(31) : nullptr;
    if (!list) return 0;
    const int id = process->GetLastId(31) + 1;
    process->SetLastId(31, id);
    SetId(id);
    SetPlaceholder(1);
    SetName(name);
    SetNotesNumberOnly(0);
    FillRecord(0);
    list->Elements().push_back(this);
    return id;
}

void ImportExternalEntityObjectElement(XMLProcess& process, const IXMLDOMNode& node) {
    auto* entity = new XMLPExternalEntity;
    entity->SetTable(kShpElementTable);
    ImportShape(process, entity, node);
}

// ---- Go-to objects -----------------------------------------------------------------------------

int CollectGoToObjects(XMLProcess& process) {
    XMLObjList* list = process.FindList(34);
    if (!list) return 0;
    const FoundHostRecords found = ElementsOfKind(10);
    // A failed request is the collection's answer: nothing is filed.
    if (found.status != 0) return found.status;
    for (size_t i = 0; i < found.count(); ++i) {
        auto* goTo = new XMLPGoTo;
        goTo->CopyRecord(found.record(i), found.recordSize);
        goTo->SetParent(&process);
        goTo->SetId(bytes::load_i32(found.record(i), kShpIdAt));
        // A go-to is known by its label, four bytes at 277, while the element's name field holds
        // the description. Occurrences are counted on the untrimmed label.
        const std::string label = bytes::load_text(found.record(i), kShpLabelAt, kShpLabelWidth);
        goTo->SetName(XMLObj::Trimmed(label));
        goTo->SetRecordNumber(FormatOccurrenceNumber(GoToOccurrences().Next(label)));
        // The blanks that fill the field are the record's, not the description's: an imported
        // description comes back as the document gave it.
        std::string description = bytes::load_text(found.record(i), kShpNameAt, kShpNameWidth);
        // A description of nothing but blanks gives npos, and npos + 1 wraps to 0, so the whole
        // text is erased and no special case is needed.
        description.erase(description.find_last_not_of(' ') + 1);
        goTo->SetDescription(description);
        goTo->SetRework(found.record(i)[kShpReworkAt]);
        goTo->SetTable(kShpElementTable);
        goTo->SetProcessLevel(1);
        list->Elements().push_back(goTo);
    }
    GoToOccurrences().Clear();
    return 0;
}

void XMLPGoTo::Export() {
    SetOwnElement(CreateChildElement(GetListParentElement(), GetTag()));
    const IXMLDOMElement own = GetOwnElement();
    SetNameAttribute(CreateChildElement(own, "GoToName"));
    ExportRecordNumber("GoToRN");
    SetAttribute(CreateChildElement(own, "GoToDescription"), "Description", description_);
    SetAttribute(CreateChildElement(own, "GoToRework"), "Rework", rework_ != 0 ? "Yes" : "No");
}

// The object's name goes into the label field and the description into the name field, which is
// the layout CollectGoToObjects reads back.
void XMLPGoTo::FillRecord(int) {
    SetTable(kShpElementTable);
    SetProcessLevel(1);
    bytes::store_i32(record_.data(), kShpIdAt, GetId());
    bytes::store_padded(record_.data(), kShpLabelAt, kShpLabelWidth, GetName());
    bytes::store_padded(record_.data(), kShpNameAt, kShpNameWidth, description_);
    bytes::store_i32(record_.data(), kShpNotesAt, 0);
    XMLOrg* root = FindOrg(this);
    if (root) {
        const XMLObj* entry = root->FindChildByName(20, GetName());
        int id = entry ? entry->GetId() : 0;
        // A label missing from organisation list 20 gets a new entry. If Register answers 0 the
        // entry was not taken over and is deleted here, and the definition field becomes 0.
        if (!entry) {
            auto* added = new XMLGoToEntry;
            id = added->Register(*root, GetName());
            if (id == 0) delete added;
        }
        bytes::store_i32(record_.data(), kShpDefinitionAt, id);
    }
    record_[kShpReworkAt] = rework_;
    record_[kShpKindAt] = 10;
    bytes::store_i32(record_.data(), kShpEntityAt, 0);
}

// Description and rework are set in the member and in the record together. Export and a later
// FillRecord use the members, while the record is what gets stored. A missing element leaves the
// earlier value.
void XMLPGoTo::ImportContent(const IXMLDOMNode& node) {
    SetRecordNumber(ReadRecordNumber(node, "GoToRN"));
    std::string text;
    if (const IXMLDOMElement description = FindElement(node, "GoToDescription"); description && GetAttribute(description, text, "Description")) {
        description_ = text;
        bytes::store_padded(record_.data(), kShpNameAt, kShpNameWidth, description_);
    }
    if (const IXMLDOMElement rework = FindElement(node, "GoToRework"); rework && GetAttribute(rework, text, "Rework")) {
        // "yes" in any case gives 1, and any other text gives 0.
        rework_ = strcasecmp(text.c_str(), "YES") == 0 ? 1 : 0;
        record_[kShpReworkAt] = rework_;
    }
}

// Registers by the label alone. The description and rework flag that FillRecord copies are
// whatever the object holds at that moment.
int XMLPGoTo::RegisterByName(const std::string& label) {
    XMLObj* process = GetParent();
    XMLObjList* list = process ? process->FindList(34) : nullptr;
    if (!list) return 0;
    const int id = process->GetLastId(34) + 1;
    process->SetLastId(34, id);
    SetId(id);
    SetPlaceholder(1);
    SetName(label);
    FillRecord(0);
    list->Elements().push_back(this);
    return id;
}

// ---- Stops -------------------------------------------------------------------------------------

std::string StopOccurrenceNumber(int32_t elementId) {
    constexpr uint8_t kStopKind = 11;
    // The number is the count of stops with the same name that have a lower element id. With 4
    // End, 7 End, 9 Halt and 12 End, element 12 gets "02" and element 9 gets "00".
    const FoundHostRecords found = ElementsOfKind(kStopKind);
    std::vector<std::pair<int32_t, std::string>> stops;
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i)
        stops.emplace_back(bytes::load_i32(found.record(i), kShpIdAt), ElementName(found.record(i)));
    // Sorting puts the ids in ascending order, so the numbering does not depend on the order of
    // the reply.
    std::sort(stops.begin(), stops.end());
    const auto own = std::find_if(stops.begin(), stops.end(), [&](const auto& s) { return s.first == elementId; });
    // An id that is not among the stops, or a failed request, gives "00".
    if (own == stops.end()) return FormatOccurrenceNumber(0);
    const auto before = std::count_if(stops.begin(), own, [&](const auto& s) { return s.second == own->second; });
    return FormatOccurrenceNumber(static_cast<int>(before));
}

void XMLPStop::FillRecord(int) {
    SetTable(kShpElementTable);
    SetProcessLevel(1);
    bytes::store_i32(record_.data(), kShpIdAt, GetId());
    bytes::store_padded(record_.data(), kShpNameAt, kShpNameWidth, GetName());
    bytes::store_padded(record_.data(), kShpNumberAt, kShpNumberWidth, "00");
    bytes::store_i32(record_.data(), kShpNotesAt, 0);
    record_[kShpKindAt] = 11;
}

// The process's stops are in a list of their own, made with the first and written back, never
// exported as a section.
int XMLPStop::RegisterByName(const std::string& name) {
    XMLObj* process = GetParent();
    if (!process) return 0;
    XMLObjList* list = process->FindList(35);
    if (!list) {
        list = process->AddList(35, "Stops");
        list->SetImportFlag(1);
        list->SetExportFlag(0);
    }
    const int id = process->GetLastId(35) + 1;
    process->SetLastId(35, id);
    SetId(id);
    SetPlaceholder(1);
    SetName(name);
    FillRecord(0);
    list->Elements().push_back(this);
    return id;
}

void ImportGoToObjectElement(XMLProcess& process, const IXMLDOMNode& node) {
    auto* goTo = new XMLPGoTo;
    goTo->SetTable(kShpElementTable);
    ImportShape(process, goTo, node);
}

// ---- Phi objects -------------------------------------------------------------------------------

XMLPPhi::XMLPPhi() : XMLRecordObj(kPhiUseBytes) {
    SetTag("PhiObject");
    SetTable(16);
    SetProcessLevel(1);
}

// The records are copied out during the walk and made into objects after it has ended, because
// types, notes and states need lookups of their own. A use whose hidden byte is not 0 is left out.
int CollectPhiObjects(XMLProcess& process) {
    XMLObjList* list = process.FindList(23);
    if (!list) return 0;
    std::vector<std::vector<uint8_t>> uses;
    const int32_t status = WalkSectionTable(16, 0, XMLPPhi::kPhiUseBytes, [&](const uint8_t* r) {
        if (r[kShpUseHiddenAt] == 0) uses.emplace_back(r, r + XMLPPhi::kPhiUseBytes);
    });
    for (const std::vector<uint8_t>& r : uses) {
        auto* phi = new XMLPPhi;
        phi->CopyRecord(r.data(), r.size());
        phi->SetParent(&process);
        phi->SetId(bytes::load_i32(r.data(), 0));
        phi->SetName(XMLObj::Trimmed(bytes::load_text(r.data(), kShpUseNameAt, kShpShortNameWidth)));
        phi->SetNotesNumber(phi->ReadDefinitionNotes());
        phi->SetRecordNumber(bytes::load_text(r.data(), kShpUseNumberAt, kShpNumberWidth));
        phi->ReadPhiType();
        phi->CollectStates();
        list->Elements().push_back(phi);
    }
    // The uses gathered are filed even if the walk ended with an error. The error is passed on
    // when there was at least one use; with none the answer is 0.
    return status == 0 || uses.empty() ? 0 : status;
}

// A phi use takes its notes from the definition that bytes 4 to 7 name in organisation list 15, so
// the record and parent must be set before. Without a definition the answer is 0.
int XMLPPhi::ReadDefinitionNotes() {
    XMLOrg* root = FindOrg(this);
    const XMLObj* phi = root ? root->FindChildById(15, bytes::load_i32(record_.data(), 4)) : nullptr;
    return phi ? phi->GetNotesNumber() : 0;
}

// Flag -1 together with category 255 marks a use without a known type, and ExportContent then
// writes no PhiType. A known type sets the flag to 1 and gives its name and category.
void XMLPPhi::ReadPhiType() {
    XMLOrg* root = FindOrg(this);
    auto* type = root ? dynamic_cast<XMLPhiType*>(root->FindChildById(16, bytes::load_i32(record_.data(), kShpUseTypeAt))) : nullptr;
    if (!type) {
        phiTypeFlag_ = -1;
        category_ = 255;
        return;
    }
    phiTypeFlag_ = 1;
    phiTypeName_ = type->GetName();
    const uint8_t category = type->Record()[40];
    // Values from 128 up count as no category: 200 becomes 255, while 3 stays 3.
    category_ = category >= 128 ? 255 : category;
    const int bitmap = bytes::load_u16(type->Record().data(), 45);
    // The type is shared by the phi uses that refer to it. The bitmap is written when the type has
    // neither a file name nor a temporary path yet.
    if (bitmap != 0 && type->GetBitmapFileName().empty() && type->GetBitmapTempPath().empty()) type->WriteBitmapFile(bitmap);
}

// A source element gives at most one state, from its first link with a state that is not 0. Links
// (5, 0), (5, 9), (5, 12), (8, 9), read as source and state, give state 9 from 5 and state 9 from
// 8.
void XMLPPhi::CollectStates() {
    FoundHostRecords links;
    {
        const HostTableLock lock(LibraryHost(), 17, 1);
        links = FindHostRecordsByKey(17, 1, GetId());
    }
    if (links.status != 0 || links.count() == 0) return;
    XMLObjList* list = FindList(33);
    if (!list) list = AddList(33, "PhiObjectStates");
    list->SetExportFlag(1);
    std::vector<int32_t> sources;
    for (size_t i = 0; i < links.count(); ++i) {
        const int32_t source = bytes::load_i32(links.record(i), 12);
        const int32_t state = bytes::load_i32(links.record(i), 69);
        if (state == 0 || std::find(sources.begin(), sources.end(), source) != sources.end()) continue;
        // Noted before the state is looked up, so a source whose state record cannot be read is
        // not tried again with a later link.
        sources.push_back(source);
        const FoundHostRecords found = FindSectionRecords(kShpChoiceTable, 0, state);
        if (found.status != 0 || found.count() == 0 || found.recordSize < kShpChoiceBytes) continue;
        auto* phiState = new XMLPPhiState;
        phiState->CopyRecord(found.record(0), kShpChoiceBytes);
        phiState->SetParent(this);
        phiState->SetName(bytes::load_text(found.record(0), kShpChoiceNameAt, kShpShortNameWidth));
        phiState->SetId(bytes::load_i32(found.record(0), 0));
        phiState->SetNotesNumber(bytes::load_i32(found.record(0), kShpChoiceNotesAt));
        phiState->ReadSource(source);
        list->Elements().push_back(phiState);
    }
}

// ExportContent must run before ExportLists, since it sets the element under which the list of
// states is written.
void XMLPPhi::Export() {
    SetOwnElement(CreateChildElement(GetListParentElement(), GetTag()));
    SetNameAttribute(CreateChildElement(GetOwnElement(), "PhiName"));
    ExportRecordNumber("PhiRN");
    ExportNotes(GetOwnElement());
    ExportContent();
    ExportLists();
}

void XMLPPhi::ExportContent() {
    SetListParentElement(GetOwnElement());
    if (phiTypeFlag_ == -1 && category_ == 255) return;
    const IXMLDOMElement type = CreateChildElement(GetOwnElement(), "PhiType");
    if (phiTypeFlag_ != -1) SetAttribute(CreateChildElement(type, "PhiTypeName"), "Name", phiTypeName_);
    uint8_t category = category_;
    // A known type with an unusable category is exported with category 0, so PhiTypeCategory is
    // there whenever the type is known.
    if (category == 255 && phiTypeFlag_ != -1) category = 0;
    XMLOrg* root = FindOrg(this);
    if (category != 255) SetAttribute(CreateChildElement(type, "PhiTypeCategory"), "Category", root ? root->GetEnumName(16, category) : std::string());
}

// The definition is found or made by name, and its id goes into bytes 4 to 7. The type field
// starts at 2 and keeps that value unless ImportContent finds a PhiTypeName.
void XMLPPhi::FillRecord(int) {
    bytes::store_i32(record_.data(), 0, GetId());
    bytes::store_padded(record_.data(), kShpUseNameAt, kShpShortNameWidth, GetName());
    bytes::store_i32(record_.data(), 4, 0);
    bytes::store_text(record_.data(), kShpUseNumberAt, kShpNumberWidth, GetRecordNumber().empty() ? "00" : GetRecordNumber());
    bytes::store_i32(record_.data(), kShpUseTypeAt, 2);
    bytes::store_i32(record_.data(), kShpUseNotesAt, GetNotesNumber());
    XMLOrg* root = FindOrg(this);
    if (root && !GetName().empty()) {
        const XMLObj* phi = root->FindChildByName(15, GetName());
        bytes::store_i32(record_.data(), 4, phi ? phi->GetId() : XMLPhi::CreateByName(*root, GetName()));
    }
}

void XMLPPhi::ImportContent(const IXMLDOMNode& node) {
    SetRecordNumber(ReadRecordNumber(node, "PhiRN"));
    bytes::store_text(record_.data(), kShpUseNumberAt, kShpNumberWidth, GetRecordNumber());
    XMLOrg* root = FindOrg(this);
    if (!root) return;
    const XMLObj* phi = root->FindChildByName(15, GetName());
    bytes::store_i32(record_.data(), 4, phi ? phi->GetId() : XMLPhi::CreateByName(*root, GetName()));
    const IXMLDOMElement type = FindElement(node, "PhiType");
    const IXMLDOMElement typeName = type ? FindElement(type, "PhiTypeName") : IXMLDOMElement();
    std::string name;
    if (typeName && GetAttribute(typeName, name, "Name")) {
        const XMLObj* known = root->FindChildByName(16, name);
        bytes::store_i32(record_.data(), kShpUseTypeAt, known ? known->GetId() : XMLPhiType::CreateByName(*root, name));
    }
    // The states are only collected here and not made into objects. The list is emptied first, so
    // importing again does not add to the earlier states.
    importedStates.clear();
    const IXMLDOMElement states = FindChildElement(node, "PhiObjectStates");
    for (IXMLDOMNode child = states ? states.firstChild() : IXMLDOMNode(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT || child.nodeName() != "PhiObjectState") continue;
        ImportedState state;
        const IXMLDOMElement stateName = FindChildElement(child, "PhiStateName");
        const IXMLDOMElement phiSource = FindChildElement(child, "PhiSource");
        const IXMLDOMElement source = phiSource ? FindChildElement(phiSource, "Source") : IXMLDOMElement();
        const IXMLDOMElement sourceName = source ? FindChildElement(source, "SourceName") : IXMLDOMElement();
        const IXMLDOMElement sourceType = source ? FindChildElement(source, "SourceType") : IXMLDOMElement();
        // A state needs its own name, its source's name and the source's type, and one that lacks
        // any of these is passed over. The source's number is read afterwards and is not required.
        if (!stateName || !GetAttribute(stateName, state.state, "Name") || !sourceName || !GetAttribute(sourceName, state.sourceName, "Name") ||
            !sourceType || !GetAttribute(sourceType, state.sourceType, "Type"))
            continue;
        state.sourceNumber = ReadRecordNumber(source, "SourceRN");
        importedStates.push_back(state);
    }
}

// Files the phi under the next id of list 23. The record is filled after the id and name are set,
// and that step may also make the definition. 0 means the list is missing and the caller keeps the
// object.
int XMLPPhi::CreateByName(const std::string& name) {
    XMLObj* process = GetParent();
    XMLObjList* list = process ? process->FindList(23) : nullptr;
    if (!list) return 0;
    SetTable(16);
    SetProcessLevel(1);
    SetId(process->GetLastId(23) + 1);
    RaiseLastId(23);
    SetPlaceholder(1);
    SetName(name);
    SetNotesNumberOnly(0);
    FillRecord(0);
    list->Elements().push_back(this);
    return GetId();
}

// The connectors share one vector, so its final size is the number of sources gathered over the
// whole set. The objects passed in must be XMLPConnector, as the cast is not checked. The answer
// is true if at least one connector reports the phi.
bool XMLPPhi::CountSources(const std::vector<XMLObj*>& connectors) {
    std::vector<XMLPConnector::PhiSource> sources;
    bool carried = false;
    for (const XMLObj* object : connectors)
        if (static_cast<const XMLPConnector*>(object)->AddPhiSources(GetId(), sources)) carried = true;
    // The count is added to what the record holds and does not replace it: 2 in the record and 3
    // found here give 5. Running this twice on the same connectors would count them twice.
    bytes::store_i32(record_.data(), kShpUseSourcesAt, bytes::load_i32(record_.data(), kShpUseSourcesAt) + static_cast<int32_t>(sources.size()));
    return carried;
}

void ImportPhiObjectElement(XMLProcess& process, const IXMLDOMNode& node) { ImportShape(process, new XMLPPhi, node); }

XMLPPhiState::XMLPPhiState() : XMLRecordObj(kShpChoiceBytes) {
    SetTag("PhiObjectState");
    SetTable(kShpChoiceTable);
}

// found_ is set last, so ExportContent writes a PhiSource just when name, number and kind were all
// read. An id of 0 or a missing element leaves it at 0.
void XMLPPhiState::ReadSource(int32_t elementId) {
    found_ = 0;
    std::vector<uint8_t> record;
    if (!ReadElementRecordById(elementId, record)) return;
    sourceName_ = ElementName(record.data());
    sourceNumber_ = XMLObj::Trimmed(bytes::load_text(record.data(), kShpNumberAt, kShpNumberWidth));
    sourceKind_ = record[kShpKindAt];
    found_ = 1;
}

void XMLPPhiState::ExportContent() {
    if (!found_) return;
    const IXMLDOMElement source = CreateChildElement(CreateChildElement(GetOwnElement(), "PhiSource"), "Source");
    SetAttribute(CreateChildElement(source, "SourceName"), "Name", sourceName_);
    // "00" marks the first occurrence and is left out of the document, as is an empty number.
    if (!sourceNumber_.empty() && sourceNumber_ != "00") SetAttribute(CreateChildElement(source, "SourceRN"), "RN", sourceNumber_);
    XMLOrg* root = FindOrg(this);
    SetAttribute(CreateChildElement(source, "SourceType"), "Type", root ? root->GetObjectKindName(sourceKind_) : std::string());
}

// ---- Annotation objects ------------------------------------------------------------------------

XMLPAnnotation::XMLPAnnotation() : text_(std::make_unique<XMLNotes>()) { SetTag("AnnotationObject"); }

XMLPAnnotation::~XMLPAnnotation() = default;

int CollectAnnotationObjects(XMLProcess& process) {
    XMLObjList* list = process.FindList(32);
    if (!list) return 0;
    const FoundHostRecords found = ElementsOfKind(13);
    if (found.status != 0) return found.status;
    for (size_t i = 0; i < found.count(); ++i) {
        auto* annotation = new XMLPAnnotation;
        annotation->CopyRecord(found.record(i), found.recordSize);
        annotation->SetParent(&process);
        annotation->SetId(bytes::load_i32(found.record(i), kShpIdAt));
        annotation->SetName(ElementName(found.record(i)));
        // The parent is set before this, because LoadText passes it on to the notes object.
        annotation->LoadText(bytes::load_i32(found.record(i), kShpNotesAt));
        annotation->SetTable(kShpElementTable);
        annotation->SetProcessLevel(1);
        annotation->ComputeLayout();
        list->Elements().push_back(annotation);
    }
    return 0;
}

// text_ exists from the constructor on, unlike a decision's shapeNotes_. An annotation with notes
// number 0 therefore still exports an AnnotationNotes element.
void XMLPAnnotation::LoadText(int notesNumber) {
    text_->SetParent(GetParent());
    if (notesNumber != 0) text_->LoadProcessText(notesNumber);
}

void XMLPAnnotation::Export() {
    SetOwnElement(CreateChildElement(GetListParentElement(), GetTag()));
    text_->ExportTo(CreateChildElement(GetOwnElement(), "AnnotationNotes"));
    ExportLayout();
}

// Unlike the other shapes here, an annotation gets its id inside FillRecord. A second call would
// use up another id and renumber it. Without a process the id is 1.
void XMLPAnnotation::FillRecord(int) {
    SetTable(kShpElementTable);
    XMLObj* process = GetParent();
    const int id = process ? process->GetLastId(32) + 1 : 1;
    if (process) process->SetLastId(32, id);
    SetId(id);
    bytes::store_i32(record_.data(), kShpIdAt, id);
    bytes::store_text(record_.data(), kShpNameAt, kShpNameWidth, "Annotation");
    record_[kShpKindAt] = 13;
}

// Annotations have no name in the document to register by, so they are filed here directly and
// share the fixed name "Annotation". Without list 32 the element is passed over.
void ImportAnnotationObjectElement(XMLProcess& process, const IXMLDOMNode& node) {
    XMLObjList* list = process.FindList(32);
    if (!list) return;
    auto* annotation = new XMLPAnnotation;
    annotation->SetParent(&process);
    annotation->SetTable(kShpElementTable);
    annotation->SetName("Annotation");
    annotation->SetProcessLevel(1);
    const int notes = process.ImportNotes(node, *annotation);
    // FillRecord does not touch the notes field, so the number stored here is still in the record
    // afterwards.
    bytes::store_i32(annotation->Record().data(), kShpNotesAt, notes);
    annotation->SetNotesNumberOnly(notes);
    annotation->FillRecord(0);
    annotation->ReadLayoutCells(node, "AnnotationObjectLayout");
    annotation->RaiseLastId(32);
    list->Elements().push_back(annotation);
}

// ---- Element records ---------------------------------------------------------------------------

bool ReadElementRecordById(int32_t id, std::vector<uint8_t>& record) {
    // Id 0 means no element and costs no request. On any failure the caller's vector is left as it
    // was, and on success it holds exactly kElementBytes bytes.
    if (id == 0) return false;
    const FoundHostRecords found = FindSectionRecords(kShpElementTable, 1, id);
    if (found.status != 0 || found.count() == 0 || found.recordSize < XMLPElement::kElementBytes) return false;
    record.assign(found.record(0), found.record(0) + XMLPElement::kElementBytes);
    return true;
}
