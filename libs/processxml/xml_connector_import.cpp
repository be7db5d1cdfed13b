// The import of a Connector element: its ends found by name, record number and kind among the
// objects of the process (made up when the document lacks them), and the link records it stores: one
// link, one link with a choice assignment from a Boolean decision, or a link to a choice shape of a
// decision and one from that choice to the target.
#include "libs/processxml/xml_diagram_objects.h"

#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "libs/processxml/xml_sections.h"
#include "platform/win32/bytes.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>

namespace {

// Byte offsets within a link record; both links of a connector share this layout. The state fills
// the four bytes from 69 and so ends where the text begins, at 73.
constexpr size_t kCiLinkIdAt = 0, kCiPhiAt = 4, kCiSourceAt = 12, kCiTargetAt = 20, kCiValue56At = 56, kCiChoiceAt = 64;
constexpr size_t kCiTextAt = 73, kCiTextWidth = 36, kCiStateAt = 69, kCiDataAt = 120;  // 35 characters and a terminator
constexpr size_t kCiAssignmentBytes = 28;
constexpr size_t kCiDefinitionAt = 8;
constexpr int kCiDecisionList = 26, kCiChoiceList = 29, kCiPhiList = 23;
constexpr int kBooleanDecisionType = 2;

}  // namespace

// The parent is set before the import because reading the ends looks up objects through it. A
// result other than 0 means that the connector was not taken over, and it is deleted here;
// otherwise it must stay alive.
void ImportConnectorElement(XMLProcess& process, const IXMLDOMNode& node) {
    auto* connector = new XMLPConnector;
    connector->SetParent(&process);
    connector->SetTable(17);
    connector->SetTag("Connector");
    connector->SetProcessLevel(1);
    if (connector->ImportElement(node, 1) != 0) delete connector;
}

// Both links start from the same bytes, with the same id, and all flags are cleared. A connector
// that ImportContent later gives up on therefore stores nothing.
void XMLPConnector::FillRecord(int) {
    SetTable(17);
    SetProcessLevel(1);
    link.assign(kLinkBytes, 0);
    bytes::store_i32(link.data(), kCiLinkIdAt, GetId());
    bytes::store_padded(link.data(), kCiTextAt, kCiTextWidth, "");
    bytes::store_i32(link.data(), kCiValue56At, 1);
    secondLink_ = link;
    assignment_.assign(kCiAssignmentBytes, 0);
    bytes::store_f32(assignment_.data(), 16, 50.0f);
    if (XMLOrg* root = FindOrg(this)) {
        // The sequence number is taken for each connector, whether or not its assignment is stored
        // in the end, so the stored numbers can have gaps.
        const int sequence = root->GetMaxId(41) + 1;
        root->SetMaxId(41, sequence);
        bytes::store_i32(assignment_.data(), 20, sequence);
    }
    secondLinkPresent_ = firstLinkWanted_ = assignmentWanted_ = firstLinkPresent_ = 0;
    importSourceKind_ = 0;
}

// The element names are built from the side, as in "SourceName", "SourceType" and "SourceRN".
// Without a name or a type the result is 0 and the list kind stays as the caller set it. An object
// missing from the process is created at once, and remains even if the connector itself is
// dropped.
int32_t XMLPConnector::ReadImportEnd(const IXMLDOMNode& node, const char* side, std::string& name, std::string& number, int& listKind) {
    const std::string prefix = side;
    auto* process = static_cast<XMLProcess*>(GetParent());
    const IXMLDOMElement end = FindChildElement(node, prefix);
    const IXMLDOMElement nameElement = end ? FindChildElement(end, prefix + "Name") : IXMLDOMElement();
    const IXMLDOMElement typeElement = end ? FindChildElement(end, prefix + "Type") : IXMLDOMElement();
    std::string type;
    if (!nameElement || !GetAttribute(nameElement, name, "Name")) return 0;
    number = ReadRecordNumber(end, prefix + "RN");
    if (!typeElement || !GetAttribute(typeElement, type, "Type")) return 0;
    listKind = process->ListKindOfTag(type);
    if (XMLObj* found = process->FindChildByNameAndNumber(listKind, name, number)) return found->GetId();
    return process->CreateConnectorEndObject(listKind, name, number);
}

// Reads the phi and both ends into the link, drops what cannot be used, then picks one of three
// ways to store: a plain link, a link from a Boolean decision, or two links through a choice
// shape. The flags set on the way tell StoreRecord and the other readers which records count.
void XMLPConnector::ImportContent(const IXMLDOMNode& node) {
    auto* process = static_cast<XMLProcess*>(GetParent());
    XMLOrg* root = FindOrg(this);
    if (!process || !root) return;
    sourceNumber = targetNumber = phiNumber = "00";
    int32_t phi = 0;
    const IXMLDOMElement phiElement = FindChildElement(node, "ConnectorPhi");
    const IXMLDOMElement phiNameElement = phiElement ? FindChildElement(phiElement, "PhiName") : IXMLDOMElement();
    if (phiNameElement && GetAttribute(phiNameElement, phiName, "Name")) {
        phiNumber = ReadRecordNumber(node, "PhiRN");
        if (XMLObj* found = process->FindChildByNameAndNumber(kCiPhiList, phiName, phiNumber))
            phi = found->GetId();
        else
            phi = process->CreateConnectorEndObject(kCiPhiList, phiName, phiNumber);
        // The connector's own cells are those of its phi box.
        if (phi) ReadLayoutCells(phiElement, "PhiLayout");
    }
    ReadLineBreaks(node);
    int sourceList = 0, targetList = 0;
    const int32_t source = ReadImportEnd(node, "Source", sourceName, sourceNumber, sourceList);
    const int32_t target = ReadImportEnd(node, "Target", targetName, targetNumber, targetList);
    bytes::store_i32(link.data(), kCiPhiAt, phi);
    bytes::store_i32(link.data(), kCiSourceAt, source);
    bytes::store_i32(link.data(), kCiTargetAt, target);
    bytes::store_i32(link.data(), kCiChoiceAt, 0);
    // A data connector says so in its link, which the export reads back.
    std::string type;
    // This must be set before the link is copied to the second one, so that both links of a choice
    // carry the mark.
    if (const IXMLDOMElement typeElement = FindChildElement(node, "ConnectorType"); typeElement && GetAttribute(typeElement, type, "Type") && type == "Data")
        link[kCiDataAt] = 1;
    // Two of the three ends are enough, and a decision may stand alone as the source. Leaving here
    // with no flag set means that nothing is stored, which is how loops and repeated connectors
    // drop out.
    const bool usable = (phi && target) || (phi && source) || (source && target) || (source && sourceList == kCiDecisionList);
    if (!usable || source == target || IsDuplicate()) return;
    if (sourceList != kCiDecisionList) {
        firstLinkWanted_ = 1;
        return;
    }

    XMLObj* decision = process->FindChildByNameAndNumber(kCiDecisionList, sourceName, sourceNumber);
    if (!decision) return;
    // The definition is looked up by name alone, so decisions that share a name but not a number
    // share one definition. A newly made one takes its type from the shape.
    XMLObj* definition = root->FindChildByName(18, sourceName);
    if (!definition) {
        XMLDecision::CreateByName(*root, sourceName);
        definition = root->FindChildByName(18, sourceName);
        if (definition) static_cast<XMLDecision*>(definition)->Record()[48] = static_cast<uint8_t>(decision->GetDecisionType());
    }
    const IXMLDOMElement choiceElement = FindChildElement(node, "ConnectorChoice");
    const IXMLDOMElement choiceNameElement = choiceElement ? FindChildElement(choiceElement, "ChoiceName") : IXMLDOMElement();
    std::string choice;
    const bool named = choiceNameElement && GetAttribute(choiceNameElement, choice, "Name");
    // A Boolean decision has no choice shapes: the link runs straight to the target and the choice
    // is noted in an assignment. If the name is not among the defined choices, the link is still
    // stored, without an assignment.
    if (decision->GetDecisionType() == kBooleanDecisionType) {
        importSourceKind_ = kBooleanDecisionSource;
        firstLinkWanted_ = 1;
        const XMLObj* defined = named && definition ? definition->FindChildByName(19, choice) : nullptr;
        if (defined) {
            assignmentWanted_ = 1;
            bytes::store_i32(link.data(), kCiChoiceAt, defined->GetId());
            bytes::store_i32(assignment_.data(), 0, defined->GetId());
            bytes::store_i32(assignment_.data(), 4, definition->GetId());
            bytes::store_i32(assignment_.data(), 12, decision->GetId());
        }
        return;
    }
    if (choiceElement && named) {
        if (XMLObj* shape = decision->FindChildByName(kCiChoiceList, choice)) {
            secondLinkPresent_ = 1;
            // The copy must come before the first link is changed. With decision 3, target 5 and
            // choice shape 9, the link 3 to 5 is copied and becomes 9 to 5, while the original
            // becomes 3 to 9. The phi stays on the second link only.
            secondLink_ = link;
            bytes::store_i32(secondLink_.data(), kCiSourceAt, shape->GetId());
            bytes::store_i32(secondLink_.data(), kCiChoiceAt, 0);
            // The second link is a record of its own and needs its own id: if the last one used
            // was 7, it gets 8 and the counter follows.
            const int id = process->GetLastId(28) + 1;
            process->SetLastId(28, id);
            bytes::store_i32(secondLink_.data(), kCiLinkIdAt, id);
            bytes::store_i32(link.data(), kCiChoiceAt, bytes::load_i32(static_cast<XMLPChoice*>(shape)->Record().data(), kCiDefinitionAt));
            bytes::store_i32(link.data(), kCiTargetAt, shape->GetId());
            bytes::store_i32(link.data(), kCiPhiAt, 0);
            // The check reads the ends from the link, so it has to come after they were changed. A
            // 1 means that another connector already carries the link from this decision to this
            // choice.
            firstLinkPresent_ = HasSameFirstLink() ? 1 : 0;
            return;
        }
        LinkThroughNewChoice(*decision, choice);
    } else if (choiceElement) {
        // A choice without a name is called after the target, for instance "ch_Ship".
        LinkThroughNewChoice(*decision, "ch_" + targetName);
    } else {
        // The counter is held by reference, so it goes on from one connector to the next: "Default
        // Choice", then "Default Choice 1", then "Default Choice 2".
        int& counter = DefaultChoiceCounter();
        char text[64];
        if (counter == 0)
            std::snprintf(text, sizeof text, "Default Choice");
        else
            std::snprintf(text, sizeof text, "Default Choice %d", counter);
        ++counter;
        LinkThroughNewChoice(*decision, text);
    }
}

// Uses the decision's choice shape of that name, or makes one and registers it. If registering
// fails the shape is deleted and no flag is set, so the connector stores nothing.
void XMLPConnector::LinkThroughNewChoice(XMLObj& decision, const std::string& name) {
    auto* process = static_cast<XMLProcess*>(GetParent());
    auto* shape = static_cast<XMLPChoice*>(decision.FindChildByName(kCiChoiceList, name));
    if (!shape) {
        if (!decision.FindList(kCiChoiceList)) decision.AddList(kCiChoiceList, "ChoiceObjects")->SetImportFlag(1);
        shape = new XMLPChoice;
        shape->SetParent(&decision);
        if (shape->RegisterByName(name) == 0) {
            delete shape;
            return;
        }
    }
    secondLink_ = link;
    bytes::store_i32(secondLink_.data(), kCiSourceAt, shape->GetId());
    bytes::store_i32(secondLink_.data(), kCiChoiceAt, 0);
    // When another connector already has this second link, the flag stays 0. StoreRecord then
    // writes neither link, whatever is put into the first one below.
    if (!HasSameSecondLink()) {
        secondLinkPresent_ = 1;
        const int id = process->GetLastId(28) + 1;
        process->SetLastId(28, id);
        bytes::store_i32(secondLink_.data(), kCiLinkIdAt, id);
    }
    // The two ids differ: the choice field takes the id of the choice's definition, the target
    // field that of the shape on the diagram.
    bytes::store_i32(link.data(), kCiChoiceAt, bytes::load_i32(shape->Record().data(), kCiDefinitionAt));
    bytes::store_i32(link.data(), kCiTargetAt, shape->GetId());
    bytes::store_i32(link.data(), kCiPhiAt, 0);
    // The first link is stored with the second, once per decision and choice.
    firstLinkPresent_ = HasSameFirstLink() ? 1 : 0;
}

namespace {

// The lookup keys of a connector: "N" and the names and numbers of its ends; "L" and the source
// and target ids of a link it stores.
std::string EndNamesKey(const XMLPConnector& c) {
    // The zero byte after each part keeps the borders between names and numbers, so "A" with "B1"
    // cannot match "AB" with "1". Phi and choice are not in the key: a second connector between
    // the same two ends counts as a repeat.
    std::string key = "N";
    for (const std::string* part : {&c.sourceName, &c.sourceNumber, &c.targetName, &c.targetNumber}) {
        key += *part;
        key += '\0';
    }
    return key;
}

std::string LinkEndsKey(const std::vector<uint8_t>& link) {
    // A record too short to hold its ends gives an empty key, which AnotherWithKey takes as no
    // match.
    if (link.size() < kCiTargetAt + 4) return {};
    // The longest key has 24 characters, two signed numbers of 11 with the letter and the comma,
    // so it fits with its terminator.
    char key[32];
    std::snprintf(key, sizeof key, "L%d,%d", bytes::load_i32(link.data(), kCiSourceAt), bytes::load_i32(link.data(), kCiTargetAt));
    return key;
}

}  // namespace

// The link keys depend on the flags and on the ids in the records, so the set is complete only
// after ImportContent has run.
void XMLPConnector::AddLookupKeys(std::vector<std::string>& keys) const {
    keys.push_back(EndNamesKey(*this));
    if (firstLinkWanted_ || secondLinkPresent_) keys.push_back(LinkEndsKey(link));
    if (secondLinkPresent_) keys.push_back(LinkEndsKey(secondLink_));
}

// Only the first connector with the key is looked at. If that is this one, the answer is no, so
// the earliest of several equal connectors is the one that stays.
bool XMLPConnector::AnotherWithKey(const std::string& key) const {
    const XMLObjList* list = GetParent() && !key.empty() ? GetParent()->FindList(28) : nullptr;
    const XMLObj* found = list ? list->FirstWithKey(key) : nullptr;
    return found != nullptr && found != this;
}

bool XMLPConnector::HasSameFirstLink() const { return AnotherWithKey(LinkEndsKey(link)); }

bool XMLPConnector::HasSameSecondLink() const { return AnotherWithKey(LinkEndsKey(secondLink_)); }

bool XMLPConnector::IsDuplicate() const { return AnotherWithKey(EndNamesKey(*this)); }

// The state goes into whichever link carries the phi from that source. In a pair through a choice,
// the first link has phi 0 and the second has the choice shape as its source.
void XMLPConnector::SetPhiState(int32_t phiUse, int32_t source, int32_t state) {
    for (std::vector<uint8_t>* record : {&link, &secondLink_})
        if (record->size() >= kCiStateAt + 4 && bytes::load_i32(record->data(), kCiPhiAt) == phiUse && bytes::load_i32(record->data(), kCiSourceAt) == source)
            bytes::store_i32(record->data(), kCiStateAt, state);
}

// Returns whether a stored link carries the phi, even when its source was in the list already.
// From a Boolean decision the same source may appear once for each choice; otherwise the source id
// alone decides.
bool XMLPConnector::AddPhiSources(int32_t phiId, std::vector<PhiSource>& sources) const {
    if (phiId == 0) return false;
    bool carried = false;
    auto add = [&](const std::vector<uint8_t>& stored, int32_t choice) {
        carried = true;
        const int32_t source = bytes::load_i32(stored.data(), kCiSourceAt);
        for (const PhiSource& s : sources)
            if (s.source == source && (importSourceKind_ != kBooleanDecisionSource || s.choice == choice)) return;
        sources.push_back({source, importSourceKind_, choice});
    };
    // This follows the conditions of StoreRecord: the first link counts if it stands alone, or if
    // it belongs to a pair and no other connector has it.
    const bool firstStored = firstLinkWanted_ || (secondLinkPresent_ && !firstLinkPresent_);
    if (firstStored && bytes::load_i32(link.data(), kCiPhiAt) == phiId) add(link, assignmentWanted_ ? bytes::load_i32(assignment_.data(), 0) : 0);
    if (secondLinkPresent_ && bytes::load_i32(secondLink_.data(), kCiPhiAt) == phiId) add(secondLink_, 0);
    return carried;
}

// Both records are read whatever the flags say, so the result can hold zeros and repeated ids.
void XMLPConnector::AddNamedPhis(std::vector<int32_t>& phis) const {
    for (const std::vector<uint8_t>* record : {&link, &secondLink_})
        if (record->size() >= kCiPhiAt + 4) phis.push_back(bytes::load_i32(record->data(), kCiPhiAt));
}

void XMLPConnector::ReadLineBreaks(const IXMLDOMNode& node) {
    const IXMLDOMElement layout = FindChildElement(node, "ConnectorLayout");
    if (!layout) return;
    // A column from -1 (no break) to the last of the grid, and its part from 0 to 1.
    auto read = [&](const char* name, bool& given, float& column) {
        const IXMLDOMElement at = FindChildElement(layout, name);
        const IXMLDOMElement cell = at ? FindChildElement(at, "HorizontalCell") : IXMLDOMElement();
        const IXMLDOMElement part = at ? FindChildElement(at, "HorizontalCellOffset") : IXMLDOMElement();
        std::string cellText, partText;
        // Cell and offset count only together. If either is missing or malformed, the flag and the
        // column keep the values they had.
        if (!cell || !part || !GetAttribute(cell, cellText, "Count") || !GetAttribute(part, partText, "Amount")) return;
        char* end = nullptr;
        // A successful conversion leaves the error number as it was, so an old error would look
        // like an overflow if it were not cleared.
        errno = 0;
        const long whole = std::strtol(cellText.c_str(), &end, 10);
        if (errno != 0 || end == cellText.c_str() || *end != 0 || whole < -1 || whole > 32767) return;
        const double fraction = std::strtod(partText.c_str(), &end);
        // Written as a negated range so that a value that is not a number fails too.
        if (end == partText.c_str() || *end != 0 || !(fraction >= 0.0 && fraction < 1.0)) return;
        given = true;
        // Cell 12 with offset 0.25 gives 12.25. For cell -1 the offset is ignored, as the column
        // must be exactly -1 to mean no break.
        column = whole < 0 ? -1.0f : static_cast<float>(static_cast<double>(whole) + fraction);
    };
    read("SourceLineBreak", documentBreaks.sourceGiven, documentBreaks.source);
    read("ChoiceLineBreak", choiceBreakGiven_, choiceBreak_);
    read("PhiLineBreak", documentBreaks.phiGiven, documentBreaks.phi);
}

void XMLPConnector::AddBreaks(std::vector<ImportedBreaks>& breaks) const {
    auto add = [&](const std::vector<uint8_t>& r, ImportedBreaks b) {
        // The id is read from the record only at this point, since the two links of a pair have
        // different ids but take their breaks from the same document element.
        if (r.size() < kLinkBytes || (!b.sourceGiven && !b.phiGiven)) return;
        b.id = bytes::load_i32(r.data(), kCiLinkIdAt);
        breaks.push_back(b);
    };
    if (!secondLinkPresent_) {
        if (firstLinkWanted_) add(link, documentBreaks);
        return;
    }
    // Through a choice shape: the first link runs from the decision to the choice shape and turns
    // where the line from the source does; the second runs from the choice shape, through the phi
    // box, and turns where the choice shape's line and the phi box's line do.
    ImportedBreaks toChoice;
    toChoice.sourceGiven = documentBreaks.sourceGiven;
    toChoice.source = documentBreaks.source;
    ImportedBreaks fromChoice = documentBreaks;
    fromChoice.sourceGiven = choiceBreakGiven_;
    fromChoice.source = choiceBreak_;
    // A first link that another connector carries is not stored under this id, so no break may be
    // given for it.
    if (!firstLinkPresent_) add(link, toChoice);
    add(secondLink_, fromChoice);
}

// Cells belong to the phi box, so only links with a phi get them. In a pair that is the second
// link, because the phi of the first was set to 0.
void XMLPConnector::AddPhiCells(std::vector<ImportedCell>& cells) const {
    if (!HasDocumentCells()) return;
    auto add = [&](const std::vector<uint8_t>& r) {
        if (r.size() >= kLinkBytes && bytes::load_i32(r.data(), kCiPhiAt) != 0)
            cells.push_back({bytes::load_i32(r.data(), kCiLinkIdAt), GetHorizontalCell(), GetVerticalCell()});
    };
    const bool firstStored = firstLinkWanted_ || (secondLinkPresent_ && !firstLinkPresent_);
    if (firstStored) add(link);
    if (secondLinkPresent_) add(secondLink_);
}

// Returns 1 only when a record could not be appended. A connector without a table, or with nothing
// to store, counts as success and gives 0.
int XMLPConnector::StoreRecord() {
    TableFileDesc* table = GetTableDesc();
    if (!table || link.empty()) return 0;
    std::vector<uint8_t> record(static_cast<size_t>(std::max(table->recordSize(), 0)), 0);
    auto append = [&](const std::vector<uint8_t>& r) {
        // The buffer is shared by both links, and clearing it keeps bytes of the first out of the
        // second when a link is shorter than the table's record.
        std::fill(record.begin(), record.end(), 0);
        std::copy_n(r.begin(), std::min(record.size(), r.size()), record.begin());
        return table->AppendRecord(record.data());
    };
    // The link from the decision to the choice goes in ahead of the one from the choice to the
    // target, unless it is already stored.
    if (secondLinkPresent_) {
        if (!firstLinkPresent_ && append(link) != 0) return 1;
        return append(secondLink_) == 0 ? 0 : 1;
    }
    if (!firstLinkWanted_) return 0;
    if (append(link) != 0) return 1;
    // From here on only Boolean decisions with a known choice remain. Their assignment goes to
    // table 41 after the link is written, so a failed link leaves no assignment behind.
    if (!assignmentWanted_) return 0;
    const XMLObj* process = FindProcess(this);
    const ProcessTableFile* file = process ? process->GetProcessTables() : nullptr;
    TableFileDesc* assignments = file ? file->FindTable(41) : nullptr;
    if (!assignments) return 0;
    std::vector<uint8_t> row(static_cast<size_t>(std::max(assignments->recordSize(), 0)), 0);
    std::copy_n(assignment_.begin(), std::min(row.size(), assignment_.size()), row.begin());
    return assignments->AppendRecord(row.data()) == 0 ? 0 : 1;
}
