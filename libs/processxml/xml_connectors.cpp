// The connectors of a process in the process XML: which links become Connector elements, their ends
// by name, record number and kind, decisions flattened through their choice shapes into one connector
// per final target, the phi a connector carries and where it sits, the connector type and the
// positions where its lines break.
#include "libs/processxml/xml_diagram_objects.h"

#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Turns link records of table 17 into XMLPConnector objects in list 28 of a process and writes
// those objects as XML. CollectConnectors drives the first half: it classifies the ends of a link,
// then has the connector find its phi, resolve its ends and only then compute its layout, because
// ResolveEnds can replace the id, phi and target that the connector started with and can append
// further connectors itself. A file-level list of link ids, shared by these two, keeps a link from
// being collected twice. Export relies on the fields filled during collection.
IMPLEMENT_DYNAMIC(XMLPConnector, XMLObj)

namespace {

// Byte offsets into a link record; the constants after the choice name width are offsets and
// widths in an element record.
constexpr size_t kConLinkIdAt = 0, kConLinkPhiAt = 4, kConLinkSourceAt = 12, kConLinkTargetAt = 20, kConLinkChoiceAt = 64, kConLinkDataAt = 120;
constexpr size_t kConChoiceNameWidth = 36;  // a choice of the organisation
constexpr size_t kConElementIdAt = 4, kConDefinitionAt = 8, kConNameAt = 12, kConNameWidth = 235, kConNumberAt = 248, kConLabelAt = 277;
constexpr size_t kConKindAt = 350;
constexpr uint8_t kConDecision = 8, kConChoice = 12, kConExternalEntity = 5, kConGoTo = 10, kConStop = 11;
// Marks the target kind when the first link leaving a choice shape ends at a kind that is not
// written.
constexpr uint8_t kConUnwritable = 255;

// The link ids already written for the process being collected.
std::vector<int32_t>& ExportedConnectorIds() {
    // One list serves every process, so CollectConnectors empties it at its start and one
    // collection has to finish before another begins.
    static std::vector<int32_t> ids;
    return ids;
}

bool IsConnectorLinkExported(int32_t id) {
    const auto& ids = ExportedConnectorIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Kinds that cannot stand as an end in the XML give false. A choice shape (12) gives true, which
// is what lets a link from a decision to a choice reach ResolveEnds and be flattened there.
bool IsWrittenEndKind(int kind) {
    switch (kind) {
    case 2: case 9: case 14: case 15: case 16: case 19: return false;
    default: return true;
    }
}

// Returns 0 for no usable end, 1 for both, 2 for the source only and 3 for the target only. A
// choice as source never counts: source 8 and target 12 give 2, then 1, while source 12 and target
// 8 give 0, then 3. A kind is stored only when its element could be read, so the caller must set
// both beforehand.
int ClassifyConnectorEnds(const uint8_t* link, uint8_t& sourceKind, uint8_t& targetKind) {
    int result = 0;
    std::vector<uint8_t> record;
    if (bytes::load_i32(link, kConLinkSourceAt) != 0 && ReadElementRecordById(bytes::load_i32(link, kConLinkSourceAt), record)) {
        sourceKind = record[kConKindAt];
        if (sourceKind != kConChoice) result = IsWrittenEndKind(sourceKind) ? 2 : 0;
    }
    if (bytes::load_i32(link, kConLinkTargetAt) != 0 && ReadElementRecordById(bytes::load_i32(link, kConLinkTargetAt), record)) {
        targetKind = record[kConKindAt];
        if (IsWrittenEndKind(targetKind)) return result == 2 ? 1 : 3;
    }
    return result;
}

// The record is zeroed at full length, so the fixed offsets can be read even before a link is
// copied in.
XMLPConnector::XMLPConnector() : link(kLinkBytes, 0) {
    SetTag("Connector");
    SetTable(17);
    SetProcessLevel(1);
}

// The record must hold at least kLinkBytes bytes. The connector keeps its own copy because
// ResolveEnds overwrites the phi and the ends in it.
XMLPConnector::XMLPConnector(const uint8_t* record) : XMLPConnector() { std::memcpy(link.data(), record, kLinkBytes); }

int CollectConnectors(XMLProcess& process) {
    XMLObjList* list = process.FindList(28);
    if (!list) return 0;
    std::vector<std::vector<uint8_t>> links;
    // The links are copied out first, so the handling below, which looks up table 17 again, starts
    // after this walk has ended.
    const int32_t status = WalkSectionTable(17, 0, XMLPConnector::kLinkBytes, [&](const uint8_t* r) {
        links.emplace_back(r, r + XMLPConnector::kLinkBytes);
    });
    // A failing status ends the collection only when some links were read; with none read, the
    // result is 0 and no connectors.
    if (status != 0 && !links.empty()) return status;
    ExportedConnectorIds().clear();
    for (const std::vector<uint8_t>& r : links) {
        const int32_t id = bytes::load_i32(r.data(), kConLinkIdAt);
        if (IsConnectorLinkExported(id)) continue;
        uint8_t sourceKind = 0, targetKind = 0;
        const int c = ClassifyConnectorEnds(r.data(), sourceKind, targetKind);
        // A link leaving a choice shape is skipped here because ResolveEnds picks it up from the
        // link that enters the shape. This holds whichever of the two comes first in the table.
        if (c == 0 || (c == 3 && sourceKind == kConChoice)) continue;
        auto* connector = new XMLPConnector(r.data());
        // The parent comes first: FindPhi searches its children, and SetEnd and the layout steps
        // find the process through it.
        connector->SetParent(&process);
        connector->SetId(id);
        connector->SetNotesNumberOnly(0);
        connector->FindPhi();
        connector->ResolveEnds(process, c);
        connector->ComputePhiLayout();
        connector->ComputeLineBreaks();
        connector->HasDataMapping(false);
        list->Elements().push_back(connector);
        // This is the id of the link as read. After flattening, GetId() gives the id of the link
        // leaving the choice, which ResolveEnds has already recorded.
        ExportedConnectorIds().push_back(id);
    }
    return 0;
}

// Looks up the phi by the id in the link record among the children of the parent. Returns 1 and
// sets phiId to -1 when there is none, which makes ExportContent leave out ConnectorPhi.
// ResolveEnds calls it again after changing that id.
int XMLPConnector::FindPhi() {
    const int32_t use = bytes::load_i32(link.data(), kConLinkPhiAt);
    const XMLObj* process = GetParent();
    const XMLObj* phi = process ? process->FindChildById(23, use) : nullptr;
    if (!phi) {
        phiId = -1;
        return 1;
    }
    phiName = phi->GetName();
    phiNumber = phi->GetRecordNumber();
    phiId = use;
    return 0;
}

// Fills the four fields of one end from its element record. External entities and go-tos take
// their number from the matching object of the process; if that is not found, the number in the
// element record stays.
void XMLPConnector::SetEnd(bool source, const uint8_t* element, int32_t id) {
    std::string name = XMLObj::Trimmed(bytes::load_text(element, kConNameAt, kConNameWidth));
    std::string number = XMLObj::Trimmed(bytes::load_text(element, kConNumberAt, 3));
    const uint8_t kind = element[kConKindAt];
    auto* process = static_cast<XMLProcess*>(FindProcess(GetParent()));
    if (kind == kConExternalEntity) {
        if (const XMLObj* entity = process ? process->FindExternalEntityObject(id) : nullptr) number = entity->GetRecordNumber();
    } else if (kind == kConStop) {
        // The start and the end stop are both named "Stop": the number tells them apart.
        number = StopOccurrenceNumber(id);
    } else if (kind == kConGoTo) {
        name = XMLObj::Trimmed(bytes::load_text(element, kConLabelAt, 4));
        if (const XMLObj* goTo = process ? process->FindGoToObject(id) : nullptr) number = goTo->GetRecordNumber();
    }
    (source ? sourceName : targetName) = name;
    (source ? sourceNumber : targetNumber) = number;
    (source ? sourceKind : targetKind) = kind;
    (source ? sourceId : targetId) = id;
}

// Sets the ends that the classification allows, then handles the choice of a decision. When the
// target is a choice shape, the connector takes over the first link leaving it and a new connector
// is made for each further link with a written target. The result is 0 on every path.
int XMLPConnector::ResolveEnds(XMLProcess& process, int classification) {
    sourceId = targetId = -1;
    choicePresent = choiceTypePresent = 0;
    std::vector<uint8_t> source, target;
    const int32_t sourceLink = bytes::load_i32(link.data(), kConLinkSourceAt);
    const int32_t targetLink = bytes::load_i32(link.data(), kConLinkTargetAt);
    if ((classification == 1 || classification == 2) && ReadElementRecordById(sourceLink, source)) SetEnd(true, source.data(), sourceLink);
    if ((classification == 1 || classification == 3) && ReadElementRecordById(targetLink, target)) SetEnd(false, target.data(), targetLink);
    // Past this point the source record is known to be loaded, which the read of its definition id
    // below depends on.
    if (sourceId == -1 || sourceKind != kConDecision) return 0;

    XMLOrg* root = FindOrg(&process);
    const XMLObj* definition = root ? root->FindChildById(18, bytes::load_i32(source.data(), kConDefinitionAt)) : nullptr;
    if (definition && definition->GetDecisionType() != 0) choiceTypePresent = 1;
    const bool throughChoice = targetId != -1 && targetKind == kConChoice;
    // The choice is named by the link itself, unless the link enters a choice shape; then the
    // definition id of that shape is the key.
    int32_t choiceKey = bytes::load_i32(link.data(), kConLinkChoiceAt);
    if (throughChoice) {
        choiceKey = bytes::load_i32(target.data(), kConDefinitionAt);
        choiceElementId = targetId;
    }
    const FoundHostRecords choice = FindSectionRecords(47, 0, choiceKey);
    // The outcome is byte 49, so a record needs at least 50 bytes.
    if (choice.status == 0 && choice.count() > 0 && choice.recordSize >= 50) {
        choiceName = XMLObj::Trimmed(bytes::load_text(choice.record(0), 4, kConChoiceNameWidth));
        choiceOutcome = choice.record(0)[49];
        choicePresent = 1;
    }
    if (!throughChoice) return 0;

    FoundHostRecords leaving;
    {
        const HostTableLock lock(LibraryHost(), 17, 3);
        leaving = FindHostRecordsByKey(17, 3, choiceElementId);
    }
    // The choice shape is not a final target. If nothing leaves it, the connector keeps its source
    // and choice but no target, a case that Export lets through when the choice was found.
    targetName.clear();
    targetId = -1;
    // The size check covers the offsets read below and the kLinkBytes copied for each new
    // connector.
    if (leaving.status != 0 || leaving.count() == 0 || leaving.recordSize < kLinkBytes) return 0;

    // The first link leaving the choice shape becomes this connector; each further one a new connector.
    const uint8_t* first = leaving.record(0);
    std::vector<uint8_t> end;
    const int32_t firstTarget = bytes::load_i32(first, kConLinkTargetAt);
    const bool read = ReadElementRecordById(firstTarget, end);
    // The phi and id of the leaving link replace those of the link into the choice, so FindPhi has
    // to run again.
    bytes::store_i32(link.data(), kConLinkPhiAt, bytes::load_i32(first, kConLinkPhiAt));
    SetId(bytes::load_i32(first, kConLinkIdAt));
    FindPhi();
    ExportedConnectorIds().push_back(GetId());
    if (read && !IsWrittenEndKind(end[kConKindAt])) {
        targetKind = kConUnwritable;
    } else if (read) {
        SetEnd(false, end.data(), firstTarget);
    }
    for (size_t i = 1; i < leaving.count(); ++i) {
        const uint8_t* further = leaving.record(i);
        const int32_t furtherTarget = bytes::load_i32(further, kConLinkTargetAt);
        // Unlike the first link, a further one without a written target yields no connector at
        // all.
        if (!ReadElementRecordById(furtherTarget, end) || !IsWrittenEndKind(end[kConKindAt])) continue;
        auto* next = new XMLPConnector(further);
        next->SetParent(&process);
        next->SetId(bytes::load_i32(further, kConLinkIdAt));
        // The record of a further link names the choice shape as its source, so the decision is
        // carried over from this connector.
        next->sourceId = sourceId;
        next->sourceName = sourceName;
        next->sourceNumber = sourceNumber;
        next->sourceKind = sourceKind;
        // The flattened connector runs from the decision; its geometry starts there.
        bytes::store_i32(next->link.data(), kConLinkSourceAt, sourceLink);
        next->SetEnd(false, end.data(), furtherTarget);
        next->FindPhi();
        next->choicePresent = choicePresent;
        next->choiceTypePresent = choiceTypePresent;
        next->choiceName = choiceName;
        next->choiceOutcome = choiceOutcome;
        next->choiceElementId = choiceElementId;
        // CollectConnectors does not handle this connector, so its closing steps are repeated
        // here, after both ends are set.
        next->ComputePhiLayout();
        next->ComputeLineBreaks();
        next->HasDataMapping(false);
        // List 28 exists, as CollectConnectors returns early without it. This connector itself is
        // appended only after ResolveEnds returns, so targets A, B and C are listed as B, C, A.
        process.FindList(28)->Elements().push_back(next);
        ExportedConnectorIds().push_back(next->GetId());
    }
    // This connector's geometry runs to its final target.
    if (targetId != -1) bytes::store_i32(link.data(), kConLinkTargetAt, targetId);
    return 0;
}

void XMLPConnector::ComputePhiLayout() {
    if (auto* process = static_cast<XMLProcess*>(FindProcess(GetParent()))) process->LocateConnectorPhi(*this);
}

void XMLPConnector::ComputeLineBreaks() {
    if (auto* process = static_cast<XMLProcess*>(FindProcess(GetParent()))) process->ComputeLineBreaks(*this);
}

// With false it scans table 70 for a row joining the two ends and stores the answer; with true it
// returns the stored one. The scan compares sourceId and targetId, so it must follow ResolveEnds.
bool XMLPConnector::HasDataMapping(bool cached) {
    if (cached) return dataMapping_ != 0;
    dataMapping_ = 0;
    WalkSectionTable(70, 2, 61, [&](const uint8_t* r) {
        if (bytes::load_i32(r, 12) == targetId && bytes::load_i32(r, 8) == sourceId && r[60] == 0) dataMapping_ = 1;
    });
    return dataMapping_ != 0;
}

// An absent end does not prevent writing, but a present one must be a shape kind. A connector with
// a choice and a source but no target is written whatever the source kind. The own element is set
// before ExportContent, which adds its children to it.
void XMLPConnector::Export() {
    const bool sourceOk = XMLOrg::IsShapeKind(sourceKind) || sourceId == -1;
    const bool targetOk = XMLOrg::IsShapeKind(targetKind) || targetId == -1;
    if (!((sourceOk && targetOk) || (choicePresent && targetId == -1 && sourceId != -1))) return;
    SetOwnElement(CreateChildElement(GetListParentElement(), "Connector"));
    ExportContent();
    ExportLists();
}

void XMLPConnector::ExportContent() {
    const IXMLDOMElement own = GetOwnElement();
    XMLOrg* root = FindOrg(this);
    auto end = [&](const char* tag, int32_t id, const std::string& name, const std::string& number, uint8_t kind) {
        const IXMLDOMElement e = CreateChildElement(own, tag);
        // For the transformer: the end's element id, the same as its shape's.
        if (root && root->GetUmlMode() != 0) SetAttribute(e, "ID", std::to_string(id));
        SetAttribute(CreateChildElement(e, std::string(tag) + "Name"), "Name", name);
        const std::string rn = XMLObj::Trimmed(number);
        // An empty number and "00" both count as no number, so the element is left out.
        if (!rn.empty() && rn != "00") SetAttribute(CreateChildElement(e, std::string(tag) + "RN"), "RN", rn);
        SetAttribute(CreateChildElement(e, std::string(tag) + "Type"), "Type", root ? root->GetObjectKindName(kind) : std::string());
    };
    if (sourceId != -1) end("Source", sourceId, sourceName, sourceNumber, sourceKind);
    if (targetId != -1) end("Target", targetId, targetName, targetNumber, targetKind);
    if (phiId != -1) {
        const IXMLDOMElement phi = CreateChildElement(own, "ConnectorPhi");
        SetAttribute(CreateChildElement(phi, "PhiName"), "Name", phiName);
        const std::string rn = XMLObj::Trimmed(phiNumber);
        if (!rn.empty() && rn != "00") SetAttribute(CreateChildElement(phi, "PhiRN"), "RN", rn);
        const IXMLDOMElement layout = CreateChildElement(phi, "PhiLayout");
        SetAttribute(CreateChildElement(layout, "HorizontalCell"), "Count", std::to_string(phiHorizontalCell));
        SetAttribute(CreateChildElement(layout, "VerticalCell"), "Count", std::to_string(phiVerticalCell));
        // A colour of -1 selects the bitmap name; other values hold red in the low byte, then
        // green, then blue. For example, 0x00FF8000 gives red 0, green 128 and blue 255.
        if (phiColour == -1) {
            SetAttribute(CreateChildElement(layout, "Bitmap"), "Name", bitmapName);
        } else {
            const IXMLDOMElement colour = CreateChildElement(layout, "Color");
            SetAttribute(CreateChildElement(colour, "Red"), "Count", std::to_string(phiColour & 0xFF));
            SetAttribute(CreateChildElement(colour, "Green"), "Count", std::to_string((phiColour >> 8) & 0xFF));
            SetAttribute(CreateChildElement(colour, "Blue"), "Count", std::to_string((phiColour >> 16) & 0xFF));
        }
    }
    if (choicePresent) {
        const IXMLDOMElement choice = CreateChildElement(own, "ConnectorChoice");
        SetAttribute(CreateChildElement(choice, "ChoiceName"), "Name", choiceName);
        if (choiceTypePresent) SetAttribute(CreateChildElement(choice, "ChoiceType"), "Type", choiceOutcome == 1 ? "True" : "False");
    }
    std::string type = "Data";
    // A nonzero byte means a pure data connector. Otherwise the stored answer of HasDataMapping
    // decides, so the scan must have run during collection.
    if (link[kConLinkDataAt] == 0) type = HasDataMapping(true) ? "ControlAndData" : "Control";
    SetAttribute(CreateChildElement(own, "ConnectorType"), "Type", type);
    const IXMLDOMElement layout = CreateChildElement(own, "ConnectorLayout");
    // Declared outside the loop because a break that matches no case keeps the name before it.
    // With a source, a choice shape and a phi, the breaks are named Source, Choice, Phi; with a
    // source alone, the second break is again SourceLineBreak.
    std::string name = "SourceLineBreak";
    for (size_t i = 0; i < lineBreaks.size(); ++i) {
        if (i == 0)
            name = sourceId > 0 ? "SourceLineBreak" : phiId > 0 ? "PhiLineBreak" : "SourceLineBreak";
        else if (i == 1 && choiceElementId != 0)
            name = "ChoiceLineBreak";
        else if ((i == 1 && phiId > 0) || i == 2)
            name = "PhiLineBreak";
        const IXMLDOMElement at = CreateChildElement(layout, name);
        // A position splits into whole cell and remainder: 3.25 gives cell 3 and offset 0.25. Cell
        // -1 is written with offset 0.
        const int cell = static_cast<int>(std::trunc(lineBreaks[i]));
        SetAttribute(CreateChildElement(at, "HorizontalCell"), "Count", std::to_string(cell));
        const double offset = cell == -1 ? 0.0 : static_cast<double>(lineBreaks[i]) - cell;
        SetAttribute(CreateChildElement(at, "HorizontalCellOffset"), "Amount", DecimalText(offset));
    }
}
