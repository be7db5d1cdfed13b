// What a process computes from its diagram while its lists are built: the view texts and the
// ViewOptions element, which connectors start or end in a shape and which shape a connector meets,
// where a connector's phi sits and what colour or bitmap it shows, where the connector's lines break;
// and the look-ups of the objects at connector ends.
#include "libs/processxml/xml_process.h"

#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>
#include <iterator>

namespace {

// Size of one entry of the element array. The fields below are packed without alignment, so they
// are read through the bytes helpers and not through a struct.
constexpr size_t kDiaEntryBytes = 53;
// Left and top are a connector's start and right and bottom its end; for a shape the same four
// fields are its box.
constexpr size_t kDiaLeftAt = 0, kDiaTopAt = 4, kDiaRightAt = 8, kDiaBottomAt = 12, kDiaBreakAt = 16;
// The level is compared as four bytes. The object field holds an object id, or the phi use id when
// the entry is a phi shape.
constexpr size_t kDiaKindAt = 20, kDiaLevelAt = 23, kDiaObjectAt = 31;
constexpr uint8_t kDiaPhiShape = 6;
// Shapes of this kind are skipped by all four connector and shape searches below.
constexpr uint8_t kDiaExternalShape = 15;

// Ties a kind's tag to the reserved entry whose bytes 20 and 21 hold the display codes of its
// upper and lower text.
struct ViewKind {
    const char* tag;
    int entry;
};
// The order is significant: ComputeLayout and ExportViewOptions both address the texts by position
// in this table. The entries lie below 35, where the connectors begin.
constexpr ViewKind kDiaViewKinds[] = {
    {"TaskObject", 5},    {"PhiObject", 9},      {"ExternalProcessObject", 15}, {"ProcessObject", 13},
    {"DecisionObject", 3}, {"ChoiceObject", 25}, {"ExternalEntityObject", 15},
};

// The two items a display code shows on a shape of that kind.
std::pair<std::string, std::string> DisplayItems(const std::string& tag, int code) {
    // Code 1 works for every kind and shows its name, such as "TaskObjectName". The other codes
    // depend on the kind, and one that does not fit ends in the empty pair at the bottom, as does
    // code 0.
    if (code == 1) return {tag + "Name", ""};
    const bool task = tag == "TaskObject" || tag == "ProcessObject";
    const bool external = tag == "ExternalProcessObject" || tag == "ExternalEntityObject";
    switch (code) {
    case 2: if (tag == "ChoiceObject") return {"", "ChoicePercent"}; break;
    case 3:
        if (task) return {"RoleName", ""};
        if (external) return {"ElapsedDuration", ""};
        if (tag == "DecisionObject") return {"ChoiceName", "ChoicePercent"};
        break;
    case 4:
        if (task) return {"OrganizationUnitName", ""};
        if (external) return {"ExternalEntityName", ""};
        if (tag == "PhiObject") return {"PhiStateName", ""};
        break;
    case 5: if (task) return {"ElapsedDuration", "WorkingDuration"}; break;
    case 6: if (tag == "PhiObject") return {"PhiTypeName", ""}; break;
    case 7: if (task) return {"FunctionName", ""}; break;
    case 8:
        if (tag == "TaskObject") return {"ApplicationName", ""};
        if (tag == "ProcessObject") return {"ProcessType", ""};
        break;
    default: break;
    }
    return {"", ""};
}

uint32_t U32(const uint8_t* e, size_t at) { return bytes::load_u32(e, at); }
// Widens the unsigned coordinate before any tolerance is applied: a left edge of 1 less 3 gives -2
// and not a huge unsigned number.
int64_t Wide(const uint8_t* e, size_t at) { return static_cast<int64_t>(bytes::load_u32(e, at)); }

// The phi use's type colour (table 11 through the phi use of table 16); -1 when a record is missing.
// The bitmap flag of the type comes back in `bitmapFlag`, its id in `typeId`.
int32_t ReadPhiTypeColour(int32_t phiUse, int32_t& bitmapFlag, int32_t& typeId) {
    const FoundHostRecords use = FindSectionRecords(16, 0, phiUse);
    // 74 bytes are needed to read the four-byte type id at 70. On this exit neither output is
    // written, so the caller must initialise both.
    if (use.status != 0 || use.count() == 0 || use.recordSize < 74) return -1;
    typeId = bytes::load_i32(use.record(0), 70);
    const FoundHostRecords type = FindSectionRecords(11, 0, typeId);
    // The flag is the last field read, two bytes at 45, hence the minimum of 47.
    if (type.status != 0 || type.count() == 0 || type.recordSize < 47) {
        bitmapFlag = 0;
        return -1;
    }
    bitmapFlag = bytes::load_u16(type.record(0), 45);
    return bytes::load_i32(type.record(0), 33);
}

}  // namespace

// Bounds-checked access to one entry, so entry 2 starts at byte 106. It returns null without a
// diagram or for an index out of range, which lets the searches pass on results such as -1 without
// checking them first.
const uint8_t* XMLProcess::Entry(int32_t index) const {
    if (!diagram_.elements || index < 0 || index >= diagram_.elementCount) return nullptr;
    return diagram_.elements + static_cast<size_t>(index) * kDiaEntryBytes;
}

// Rebuilds both lists with two strings for each kind of the table, 14 in each list. A missing
// entry counts as code 0 and adds empty strings, so that the positions still match the table.
void XMLProcess::ComputeLayout() {
    upperTexts_.clear();
    lowerTexts_.clear();
    for (const ViewKind& k : kDiaViewKinds) {
        const uint8_t* entry = Entry(k.entry);
        const auto upper = DisplayItems(k.tag, entry ? entry[20] : 0);
        const auto lower = DisplayItems(k.tag, entry ? entry[21] : 0);
        upperTexts_.push_back(upper.first);
        upperTexts_.push_back(upper.second);
        lowerTexts_.push_back(lower.first);
        lowerTexts_.push_back(lower.second);
    }
}

// Writes the texts ComputeLayout stored, so that must run first. Each kind gets its element even
// when it shows nothing.
void XMLProcess::ExportViewOptions() {
    const IXMLDOMElement options = CreateChildElement(GetOwnElement(), "ViewOptions");
    for (size_t k = 0; k < std::size(kDiaViewKinds); ++k) {
        const IXMLDOMElement kind = CreateChildElement(options, std::string(kDiaViewKinds[k].tag) + "ViewOptions");
        auto text = [&](const std::vector<std::string>& texts, size_t i, const char* name) {
            // The bounds test covers lists that were not filled; empty items get no element, which
            // is why DisplayCodeOf also leaves them out of its comparison.
            if (i < texts.size() && !texts[i].empty()) SetAttribute(CreateChildElement(kind, name), "Text", texts[i]);
        };
        text(upperTexts_, 2 * k, "UpperText");
        text(upperTexts_, 2 * k + 1, "UpperText");
        text(lowerTexts_, 2 * k, "LowerText");
        text(lowerTexts_, 2 * k + 1, "LowerText");
    }
}

namespace {

// The display code of a kind whose items are those texts; -1 when no code shows them.
int DisplayCodeOf(const std::string& tag, const std::vector<std::string>& texts) {
    // The lowest matching code wins. No texts at all therefore give 0, although codes that do not
    // fit the kind would match too; for a DecisionObject, "ChoiceName" followed by "ChoicePercent"
    // gives 3. The order of the texts counts.
    for (int code = 0; code <= 8; ++code) {
        const auto items = DisplayItems(tag, code);
        std::vector<std::string> shown;
        for (const std::string& item : {items.first, items.second})
            if (!item.empty()) shown.push_back(item);
        if (shown == texts) return code;
    }
    return -1;
}

}  // namespace

void XMLProcess::ReadViewOptions(const IXMLDOMNode& node) {
    // Cleared before the element is looked for, so a document without ViewOptions makes
    // StoreViewOptions change nothing.
    viewCodes_.clear();
    const IXMLDOMElement options = FindChildElement(node, "ViewOptions");
    if (!options) return;
    for (const ViewKind& k : kDiaViewKinds) {
        const IXMLDOMElement kind = FindChildElement(options, std::string(k.tag) + "ViewOptions");
        // Two kinds share one entry; the first one the document names sets it.
        if (!kind || std::any_of(viewCodes_.begin(), viewCodes_.end(), [&](const ViewCodes& v) { return v.entry == k.entry; })) continue;
        std::vector<std::string> upper, lower;
        for (IXMLDOMNode child = kind.firstChild(); child; child = child.nextSibling()) {
            // Skips whitespace and comment nodes between the elements.
            if (child.nodeType() != NODE_ELEMENT) continue;
            std::string text;
            if (!GetAttribute(IXMLDOMElement(child), text, "Text")) continue;
            if (child.nodeName() == "UpperText") upper.push_back(text);
            if (child.nodeName() == "LowerText") lower.push_back(text);
        }
        const int upperCode = DisplayCodeOf(k.tag, upper), lowerCode = DisplayCodeOf(k.tag, lower);
        // Both texts must be recognised, otherwise the kind is ignored as a whole. As it then
        // leaves no code behind, the other kind that shares its entry can still set it.
        if (upperCode >= 0 && lowerCode >= 0) viewCodes_.push_back({k.entry, static_cast<uint8_t>(upperCode), static_cast<uint8_t>(lowerCode)});
    }
}

void XMLProcess::StoreViewOptions(uint8_t* entries, int32_t count) const {
    for (const ViewCodes& v : viewCodes_) {
        // The caller's array may be shorter than the highest reserved entry, so entries beyond its
        // end are passed over.
        if (v.entry >= count) continue;
        uint8_t* entry = entries + static_cast<size_t>(v.entry) * kDiaEntryBytes;
        entry[20] = v.upper;
        entry[21] = v.lower;
    }
}

namespace {

// The mode filter of the connector lists.
bool Admitted(const std::vector<int32_t>& listed, const uint8_t* base, int32_t c, int mode) {
    // Reads the array directly without bounds checks; the callers have already fetched the same
    // index through Entry.
    const uint8_t* e = base + static_cast<size_t>(c) * kDiaEntryBytes;
    // Only the low 16 bits of the object field are tested here.
    if (mode == 0) return (U32(e, kDiaObjectAt) & 0xFFFF) != 0;
    if (mode != 2) return true;
    // Compared only with connectors already accepted, so the first of several identical ones stays
    // in the list. The object id and break position play no part.
    for (int32_t other : listed) {
        const uint8_t* o = base + static_cast<size_t>(other) * kDiaEntryBytes;
        if (U32(o, kDiaLeftAt) == U32(e, kDiaLeftAt) && U32(o, kDiaTopAt) == U32(e, kDiaTopAt) && U32(o, kDiaRightAt) == U32(e, kDiaRightAt) &&
            U32(o, kDiaBottomAt) == U32(e, kDiaBottomAt) && U32(o, kDiaLevelAt) == U32(e, kDiaLevelAt))
            return false;
    }
    return true;
}

}  // namespace

// Compares each connector's end point with the shape's box on the same level. An unknown or
// external shape gives an empty list.
std::vector<int32_t> XMLProcess::ConnectorsEndingIn(int32_t shape, int mode) const {
    std::vector<int32_t> listed;
    const uint8_t* s = Entry(shape);
    if (!s || s[kDiaKindAt] == kDiaExternalShape) return listed;
    // Connectors occupy the entries from 35 up to and including lastConnector; the shapes follow
    // after it.
    for (int32_t c = FirstElement(); c <= diagram_.lastConnector; ++c) {
        const uint8_t* e = Entry(c);
        if (!e || U32(e, kDiaLevelAt) != U32(s, kDiaLevelAt)) continue;
        const int64_t x = Wide(e, kDiaRightAt), y = Wide(e, kDiaBottomAt);
        // The end may lie up to 3 units left of the box but not on its right edge: for a box from
        // 100 to 180, x from 97 to 179 is accepted. Top and bottom are inclusive.
        if (Wide(s, kDiaLeftAt) - 3 <= x && x < Wide(s, kDiaRightAt) && Wide(s, kDiaTopAt) <= y && y <= Wide(s, kDiaBottomAt) &&
            Admitted(listed, diagram_.elements, c, mode))
            listed.push_back(c);
    }
    return listed;
}

// The mirror image of ConnectorsEndingIn, using the start point.
std::vector<int32_t> XMLProcess::ConnectorsStartingIn(int32_t shape, int mode) const {
    std::vector<int32_t> listed;
    const uint8_t* s = Entry(shape);
    if (!s || s[kDiaKindAt] == kDiaExternalShape) return listed;
    for (int32_t c = FirstElement(); c <= diagram_.lastConnector; ++c) {
        const uint8_t* e = Entry(c);
        if (!e || U32(e, kDiaLevelAt) != U32(s, kDiaLevelAt)) continue;
        const int64_t x = Wide(e, kDiaLeftAt), y = Wide(e, kDiaTopAt);
        // Here the tolerance is on the right and the left edge is excluded: a box from 100 to 180
        // accepts x from 101 to 183.
        if (Wide(s, kDiaLeftAt) < x && x <= Wide(s, kDiaRightAt) + 3 && Wide(s, kDiaTopAt) <= y && y <= Wide(s, kDiaBottomAt) &&
            Admitted(listed, diagram_.elements, c, mode))
            listed.push_back(c);
    }
    return listed;
}

// Searches only the shapes behind the connectors. Phi shapes are skipped because their object
// field holds a phi use id, which could equal the object id being looked for. 0 means not found;
// entry 0 holds diagram-wide values and is no shape.
int32_t XMLProcess::ElementOfObject(int32_t objectId) const {
    for (int32_t i = diagram_.lastConnector + 1; i < diagram_.elementCount; ++i) {
        const uint8_t* e = Entry(i);
        if (e && e[kDiaKindAt] != kDiaPhiShape && bytes::load_i32(e, kDiaObjectAt) == objectId) return i;
    }
    return 0;
}

// Returns the first shape in index order whose box holds the end point, or -1, unlike
// ElementOfObject with its 0.
int32_t XMLProcess::ShapeAtConnectorEnd(int32_t connector) const {
    const uint8_t* c = Entry(connector);
    if (!c) return -1;
    const int64_t x = Wide(c, kDiaRightAt), y = Wide(c, kDiaBottomAt);
    for (int32_t i = diagram_.lastConnector + 1; i < diagram_.elementCount; ++i) {
        const uint8_t* s = Entry(i);
        if (!s || s[kDiaKindAt] == kDiaExternalShape || U32(s, kDiaLevelAt) != U32(c, kDiaLevelAt)) continue;
        // In whole units this is left <= x < right, so 100 to 179 for a box from 100 to 180. That
        // is narrower than ConnectorsEndingIn, which also takes 97 to 99.
        if (Wide(s, kDiaLeftAt) - 1 < x && x < Wide(s, kDiaRightAt) && Wide(s, kDiaTopAt) <= y && y <= Wide(s, kDiaBottomAt)) return i;
    }
    return -1;
}

int32_t XMLProcess::ShapeAtConnectorStart(int32_t connector) const {
    const uint8_t* c = Entry(connector);
    if (!c) return -1;
    const int64_t x = Wide(c, kDiaLeftAt), y = Wide(c, kDiaTopAt);
    for (int32_t i = diagram_.lastConnector + 1; i < diagram_.elementCount; ++i) {
        const uint8_t* s = Entry(i);
        if (!s || s[kDiaKindAt] == kDiaExternalShape || U32(s, kDiaLevelAt) != U32(c, kDiaLevelAt)) continue;
        // For the same box this accepts 101 to 180, without the 3 units that ConnectorsStartingIn
        // allows.
        if (Wide(s, kDiaLeftAt) < x && x < Wide(s, kDiaRightAt) + 1 && Wide(s, kDiaTopAt) <= y && y <= Wide(s, kDiaBottomAt)) return i;
    }
    return -1;
}

// Mode 1 is used so that connectors without an object id count as well. The first match wins, and
// 0 can mean none because connector indices start at 35.
int32_t XMLProcess::ConnectorBetween(int32_t a, int32_t b) const {
    for (int32_t c : ConnectorsStartingIn(a, 1))
        if (ShapeAtConnectorEnd(c) == b) return c;
    return 0;
}

// Resolves the connector's ends to element indices and then follows its drawn lines to the phi
// shape. ComputeLineBreaks relies on these indices, so this must run before it.
void XMLProcess::LocateConnectorPhi(XMLPConnector& connector) const {
    connector.sourceIndex = ElementOfObject(bytes::load_i32(connector.link.data(), 12));
    connector.targetIndex = ElementOfObject(bytes::load_i32(connector.link.data(), 20));
    connector.choiceIndex = connector.choiceElementId != 0 ? ElementOfObject(connector.choiceElementId) : 0;
    const int32_t phiUse = connector.phiId;
    if (phiUse == -1) return;
    // Also takes the -1 of a failed shape search, for which Entry returns null. The id must match
    // too, as a line may lead to a different phi.
    auto isPhiShape = [&](int32_t shape) {
        const uint8_t* s = Entry(shape);
        return s && s[kDiaKindAt] == kDiaPhiShape && bytes::load_i32(s, kDiaObjectAt) == phiUse;
    };
    int32_t phiShape = -1;
    // With a choice, the line to the phi leaves from the choice shape and not from the decision.
    const int32_t start = connector.choiceIndex != 0 ? connector.choiceIndex : connector.sourceIndex;
    if (start != 0) {
        for (int32_t c : ConnectorsStartingIn(start, 1))
            if (isPhiShape(ShapeAtConnectorEnd(c))) {
                phiShape = ShapeAtConnectorEnd(c);
                break;
            }
    } else if (connector.targetIndex != 0) {
        for (int32_t c : ConnectorsEndingIn(connector.targetIndex, 1))
            if (isPhiShape(ShapeAtConnectorStart(c))) {
                phiShape = ShapeAtConnectorStart(c);
                break;
            }
    }
    if (phiShape < 0) return;
    connector.phiIndex = phiShape;
    const uint8_t* top = Entry(0);
    const uint32_t cell = top ? U32(top, 16) : 0;
    // A cell size of 0 would divide by zero, so the cell numbers then stay as they were; the
    // colour is still set.
    if (cell != 0) {
        uint32_t xOffset = 0, yOffset = 0;
        GetCellOffsets(top[22], xOffset, yOffset);
        const uint8_t* s = Entry(phiShape);
        // Whole cells from the diagram's offset: left 250, offset 50 and cell size 20 give column
        // 10.
        connector.phiHorizontalCell = static_cast<int32_t>((U32(s, kDiaLeftAt) - xOffset) / cell);
        connector.phiVerticalCell = static_cast<int32_t>((U32(s, kDiaTopAt) - yOffset) / cell);
    }
    SetPhiColour(connector);
}

void XMLProcess::SetPhiColour(XMLPConnector& connector) const {
    const uint8_t* entry = Entry(9);
    if (!entry) return;
    // Mode 0 gives every phi the colour stored in this entry. Other modes use the colour of the
    // phi's type, and mode 2 prefers the type's bitmap.
    const int32_t mode = bytes::load_i32(entry, 12);
    const int32_t kindColour = bytes::load_i32(entry, 35);
    if (mode == 0) {
        connector.phiColour = kindColour;
        return;
    }
    int32_t bitmapFlag = 0, typeId = 0;
    const int32_t colour = ReadPhiTypeColour(connector.phiId, bitmapFlag, typeId);
    // A missing record comes back as -1, and the common colour is then used instead.
    connector.phiColour = colour < 0 ? kindColour : colour;
    if (mode == 2 && colour >= 0 && bitmapFlag != 0) {
        // -1 marks that a bitmap replaces the colour. Its file name comes from the type object in
        // the root's list 16 and is left unchanged when that object is not found.
        connector.phiColour = -1;
        const XMLOrg* root = FindOrg(const_cast<XMLProcess*>(this));
        if (const XMLObj* type = root ? root->FindChildById(16, typeId) : nullptr) connector.bitmapName = type->GetBitmapFileName();
    }
}

// Lists the shapes the connector passes in drawing order and appends the break position of the
// line between each two neighbours. It uses the indices set by LocateConnectorPhi.
void XMLProcess::ComputeLineBreaks(XMLPConnector& connector) const {
    std::vector<int32_t> chain;
    if (connector.sourceIndex != 0) chain.push_back(connector.sourceIndex);
    if (connector.sourceKind == 8 && connector.choiceElementId != 0) {
        // The choice shape is a stop of its own unless the decision is of type 2, where it is left
        // out of the chain.
        const XMLObj* decision = FindChildById(26, connector.sourceId);
        if (!decision || decision->GetDecisionType() != 2) chain.push_back(connector.choiceIndex);
    }
    if (connector.phiIndex != 0) chain.push_back(connector.phiIndex);
    if (connector.targetIndex != 0) chain.push_back(connector.targetIndex);
    const uint8_t* top = Entry(0);
    const uint32_t cell = top ? U32(top, 16) : 0;
    uint32_t xOffset = 0, yOffset = 0;
    if (top) GetCellOffsets(top[22], xOffset, yOffset);
    // Source, phi and target give two lines to look up. A pair without a connector adds nothing,
    // so there may be fewer positions than pairs.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const int32_t c = ConnectorBetween(chain[i], chain[i + 1]);
        if (c == 0) continue;
        const int32_t x = bytes::load_i32(Entry(c), kDiaBreakAt);
        // -1 means no position is stored and is passed on as it is. Otherwise the position is a
        // fraction of cells: x 130, offset 50 and cell size 20 give 4.0.
        if (x == -1)
            connector.lineBreaks.push_back(-1.0f);
        else if (cell != 0)
            connector.lineBreaks.push_back(static_cast<float>(static_cast<int64_t>(x) - xOffset) / static_cast<float>(cell));
    }
}

// The cast relies on list 31 holding only objects derived from XMLPElement. A missing list and an
// unknown id both give null.
XMLObj* XMLProcess::FindExternalEntityObject(int32_t elementId) const {
    if (const auto* objects = FindChildList(31))
        for (XMLObj* o : *objects)
            if (static_cast<XMLPElement*>(o)->ElementId() == elementId) return o;
    return nullptr;
}

// The same search over list 34, with the same demand on its contents.
XMLObj* XMLProcess::FindGoToObject(int32_t elementId) const {
    if (const auto* objects = FindChildList(34))
        for (XMLObj* o : *objects)
            if (static_cast<XMLPElement*>(o)->ElementId() == elementId) return o;
    return nullptr;
}

int XMLProcess::ListKindOfTag(const std::string& tag) const {
    const XMLOrg* root = FindOrg(const_cast<XMLProcess*>(this));
    // Without a root, or for a kind not listed here, the result is list 21, so an unknown tag is
    // treated as a task.
    switch (root ? root->GetObjectKindValue(tag) : -1) {
    case 3: return 22;
    case 4: return 30;
    case 5: return 31;
    case 8: return 26;
    case 10: return 34;
    case 11: return 35;
    case 12: return 29;
    case 16: return 23;
    default: return 21;
    }
}

// Creates the object a connector names as its end, with this process as parent, and returns its
// new id, or 0 when none was filed.
int XMLProcess::CreateConnectorEndObject(int listKind, const std::string& name, const std::string& recordNumber) {
    // Keeps at most the first three characters; a shorter or empty number is taken whole.
    const std::string number = recordNumber.substr(0, 3);
    auto make = [&](auto* object) {
        object->SetParent(this);
        object->SetRecordNumber(number);
        const int id = object->RegisterByName(name);
        // An id of 0 means the object was not filed, so it is deleted here; after any other id it
        // must stay alive.
        if (id == 0) delete object;
        return id;
    };
    switch (listKind) {
    case 23: {
        auto* phi = new XMLPPhi;
        phi->SetParent(this);
        phi->SetRecordNumber(number);
        const int id = phi->CreateByName(name);
        if (id == 0) delete phi;
        return id;
    }
    case 26: return make(new XMLPDecision);
    case 31: return make(new XMLPExternalEntity);
    case 34: return make(new XMLPGoTo);
    case 35: return make(new XMLPStop);
    case 30: return make(new XMLPProcess);
    case 21:
    case 22: {
        auto* task = new XMLPTask;
        task->SetParent(this);
        task->SetRecordNumber(number);
        // One class serves lists 21 and 22, so the list is passed along, which the shared helper
        // above cannot do.
        const int id = task->RegisterByName(name, listKind);
        if (id == 0) delete task;
        return id;
    }
    // ListKindOfTag can also return 29, for which no object is created here.
    default: return 0;
    }
}
