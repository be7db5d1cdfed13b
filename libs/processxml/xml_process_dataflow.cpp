// The data flow of a process in the process XML: its three containers with the initial values of
// their fields, and its data mappings between the task and sub-process shapes, the process's input
// and its output or global container. Export only: the import keeps the containers' defaults.
#include "libs/processxml/xml_process.h"

#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <map>

namespace {

// Offsets into the process record of the three data field ids that ExportDataFlow looks up in the
// root's list 8. The last one ends at byte 656, so the record must be at least that long.
constexpr size_t kDfInputAt = 448, kDfOutputAt = 452, kDfGlobalAt = 652;
// A row of table 97. Rows with the same chain id form one dotted path, ordered by level; the flag
// marks the row that carries the value, and only that row's container code and text id are used.
constexpr size_t kIvChainAt = 4, kIvLevelAt = 8, kIvFieldAt = 12, kIvValueFlagAt = 16, kIvContainerAt = 57, kIvTextAt = 58, kIvRowBytes = 80;
// A row of table 70. Its id is the key under which table 71 holds the field rows of the mapping.
constexpr size_t kMapIdAt = 0, kMapSourceAt = 8, kMapTargetAt = 12, kMapDirectionAt = 61, kMapGlobalAt = 62, kMapRowBytes = 75;
// A row of table 71: the pair number groups rows, the side byte splits them into source (0) and
// target (nonzero), and the level orders each side. The integers are not aligned, so they are read
// through the bytes helpers.
constexpr size_t kPairAt = 8, kPairSideAt = 12, kPairLevelAt = 13, kPairFieldAt = 17, kPairTextAt = 61, kPairRowBytes = 79;
constexpr size_t kTextAt = 5;
constexpr int kDfDataFieldList = 8;

// The dotted path of one side of a chain of rows: the field of each level from 0 up, while a level
// has a row; `levelOf`, `fieldOf` and `sideOf` read a row.
template <class Row, class Level, class Field>
std::string DottedPath(const std::vector<Row>& rows, Level levelOf, Field fieldName) {
    // The first row of a level wins and later rows of the same level are ignored, so the result
    // depends on row order only when levels repeat.
    std::map<int32_t, std::string> byLevel;
    for (const Row& row : rows)
        if (!byLevel.count(levelOf(row))) byLevel[levelOf(row)] = fieldName(row);
    std::string path;
    // The path stops at the first missing level: levels 0, 1 and 3 give two names joined by one
    // dot, and rows without a level 0 give an empty path.
    for (int32_t level = 0; byLevel.count(level); ++level) path += (level == 0 ? "" : ".") + byLevel[level];
    return path;
}

// The InitialValues element under a container with one InitialValue per chosen entry; nothing when
// no entry is chosen.
template <class Values, class Chosen>
void WriteInitialValues(const IXMLDOMElement& container, const Values& entries, Chosen chosen) {
    // Created only at the first chosen entry, so a container without values gets no empty
    // InitialValues element.
    IXMLDOMElement values;
    for (const auto& v : entries) {
        if (!chosen(v)) continue;
        if (!values) values = XMLObj::CreateChildElement(container, "InitialValues");
        const IXMLDOMElement value = XMLObj::CreateChildElement(values, "InitialValue");
        XMLObj::SetAttribute(value, "QualifiedName", v.qualifiedName);
        XMLObj::SetAttribute(value, "Value", v.value);
    }
}

}  // namespace

std::string XMLProcess::FieldName(int32_t dataField) const {
    // FindOrg takes a non-const object, hence the cast in this const method.
    XMLOrg* root = FindOrg(const_cast<XMLProcess*>(this));
    const XMLObj* field = root ? root->FindChildById(kDfDataFieldList, dataField) : nullptr;
    return field ? field->GetName() : std::string();
}

int XMLProcess::FieldType(int32_t dataField) const {
    XMLOrg* root = FindOrg(const_cast<XMLProcess*>(this));
    const XMLObj* field = root ? root->FindChildById(kDfDataFieldList, dataField) : nullptr;
    // 255 is none of the types that FormatInitialValue converts, so the value of an unknown field
    // is passed through as stored.
    return field ? field->GetDataType() : 255;
}

std::string XMLProcess::ReadTextById(int32_t textId) {
    // Declared outside the inner block so that the result can be decoded after the lock on table
    // 108 has ended.
    FoundHostRecords found;
    {
        const HostTableLock lock(LibraryHost(), 108, 0);
        found = FindHostRecordsByKey(108, 0, textId);
    }
    // The size test also protects the unsigned subtraction below: a record of 5 bytes or fewer has
    // no text, and a shorter one would make the length wrap to a huge number.
    if (found.status != 0 || found.count() == 0 || found.recordSize <= kTextAt) return {};
    return Trimmed(bytes::load_text(found.record(0), kTextAt, found.recordSize - kTextAt));
}

std::string XMLProcess::FormatInitialValue(const std::string& text, int type) {
    // Translates the data field type into the host's format kind: 5 stays 5, 6 stays 6, 9 becomes
    // 4. Every other type returns the text unchanged without asking the host.
    const int kind = type == 5 ? 5 : type == 6 ? 6 : type == 9 ? 4 : -1;
    if (kind < 0) return text;
    // Starts empty, so the result is an empty string if the host writes nothing; the forced last
    // zero limits it to 255 characters.
    char buffer[256] = "";
    LibraryHost().RequestFormatTypedValue(kind, text.c_str(), buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

void XMLProcess::BuildInitialValues() {
    // Works in three steps: copy all rows of table 97, list the distinct chains, then follow each
    // chain level by level. The copy comes first because resolving a value locks table 108, and
    // that should happen after the lock on table 97 has ended.
    initialValues_.clear();
    std::vector<std::vector<uint8_t>> rows;
    {
        const HostTableLock lock(LibraryHost(), 97, 0);
        WalkHostTable(97, 0, static_cast<int32_t>(kIvRowBytes), [&](const uint8_t* r) { rows.emplace_back(r, r + kIvRowBytes); });
    }
    // Chains are kept in the order in which they first appear, which becomes the order of the
    // exported values. Chain id 0 belongs to no chain and is skipped.
    std::vector<int32_t> chains;
    for (const auto& r : rows) {
        const int32_t chain = bytes::load_i32(r.data(), kIvChainAt);
        if (chain != 0 && std::find(chains.begin(), chains.end(), chain) == chains.end()) chains.push_back(chain);
    }
    for (int32_t chain : chains) {
        std::vector<const std::vector<uint8_t>*> own;
        for (const auto& r : rows)
            if (bytes::load_i32(r.data(), kIvChainAt) == chain) own.push_back(&r);
        // The chain ends at its first row that carries the value; a chain without one has no value
        // to give and is left out, so that names and values stay paired.
        std::string name;
        // A chain of n rows has at most n different levels, so the search meets a missing level by
        // level n at the latest and the bound is never the reason a value is lost.
        for (int32_t level = 0; level <= static_cast<int32_t>(own.size()); ++level) {
            const auto row = std::find_if(own.begin(), own.end(), [&](const auto* r) { return bytes::load_i32(r->data(), kIvLevelAt) == level; });
            if (row == own.end()) break;
            const uint8_t* r = (*row)->data();
            name += FieldName(bytes::load_i32(r, kIvFieldAt));
            if (r[kIvValueFlagAt] != 0) {
                const int32_t field = bytes::load_i32(r, kIvFieldAt);
                // With "Order" at level 0 and "Amount" at level 1 carrying the flag, the entry is
                // named "Order.Amount". Text, type and container all come from the flagged row,
                // not from the top level.
                initialValues_.push_back({r[kIvContainerAt], name, FormatInitialValue(ReadTextById(bytes::load_i32(r, kIvTextAt)), FieldType(field))});
                break;
            }
            // Added only when the chain goes on, so a stored name never ends in a dot.
            name += ".";
        }
    }
}

int XMLProcess::BuildDataMappings() {
    mappings_.clear();
    // The mappings are collected first and resolved after the lock on table 70 has ended, because
    // AddMappingEntries locks table 71 for each of them.
    std::vector<std::vector<uint8_t>> rows;
    int32_t status = 0;
    {
        const HostTableLock lock(LibraryHost(), 70, 2);
        status = WalkHostTable(70, 2, static_cast<int32_t>(kMapRowBytes), [&](const uint8_t* r) { rows.emplace_back(r, r + kMapRowBytes); });
    }
    // The list was cleared above, so after a failure ExportDataMapping finds it empty and writes
    // nothing.
    if (status != 0) return -1;
    for (const auto& r : rows) {
        const int32_t sourceId = bytes::load_i32(r.data(), kMapSourceAt), targetId = bytes::load_i32(r.data(), kMapTargetAt);
        // Ids of 0 or below stand for the process itself. A row with source 0, target 0 and the
        // global flag set becomes source -1, target -2, direction -1.
        const int32_t source = sourceId > 0 ? sourceId : -1;
        const int32_t target = targetId > 0 ? targetId : r[kMapGlobalAt] != 0 ? -2 : -1;
        // Only a mapping of an object to itself has a direction; the process's input and its output
        // or global container are different ends although both are written as 0.
        const int32_t direction = sourceId > 0 && sourceId == targetId ? static_cast<int8_t>(r[kMapDirectionAt]) : -1;
        AddMappingEntries(bytes::load_i32(r.data(), kMapIdAt), source, target, direction);
    }
    return 1;
}

// Adds one entry per pair number of the mapping's rows in table 71, with the ends and direction
// the caller worked out. When there are no usable rows it adds a single entry with empty field
// paths.
void XMLProcess::AddMappingEntries(int32_t mapping, int32_t source, int32_t target, int32_t direction) {
    FoundHostRecords found;
    {
        const HostTableLock lock(LibraryHost(), 71, 1);
        found = FindHostRecordsByKey(71, 1, mapping);
    }
    if (found.status != 0 || found.recordSize < kPairRowBytes) {
        // A mapping without field rows still says which objects it joins.
        mappings_.push_back({source, target, {}, {}, direction});
        return;
    }
    // Pair numbers are counted from 0, and the rows need not be sorted: each pass of the loop
    // below picks its own rows out of the whole result.
    int32_t highest = 0;
    for (size_t i = 0; i < found.count(); ++i) highest = std::max(highest, bytes::load_i32(found.record(i), kPairAt));
    if (found.count() == 0) {
        mappings_.push_back({source, target, {}, {}, direction});
        return;
    }
    for (int32_t pair = 0; pair <= highest; ++pair) {
        std::vector<const uint8_t*> sides[2];
        for (size_t i = 0; i < found.count(); ++i)
            if (bytes::load_i32(found.record(i), kPairAt) == pair) sides[found.record(i)[kPairSideAt] != 0 ? 1 : 0].push_back(found.record(i));
        // A pair whose rows all lie on one side joins nothing.
        if (sides[0].empty() != sides[1].empty()) continue;
        // Source rows "Order" (level 0) and "Id" (level 1) with one target row "Key" (level 0)
        // give "Order.Id" mapped to "Key".
        MappingEntry entry{source, target, {}, {}, direction};
        // Each side's path as deep as its own rows go.
        for (int side = 0; side < 2; ++side) {
            (side == 0 ? entry.sourceField : entry.targetField) =
                DottedPath(sides[side], [](const uint8_t* r) { return bytes::load_i32(r, kPairLevelAt); },
                           [this](const uint8_t* r) { return FieldName(bytes::load_i32(r, kPairFieldAt)); });
        }
        mappings_.push_back(entry);
    }
}

// Writes what BuildInitialValues and BuildDataMappings have stored, so both must have run for this
// process before. The DataFlow element is created even when it stays empty.
void XMLProcess::ExportDataFlow() {
    const IXMLDOMElement dataFlow = CreateChildElement(GetOwnElement(), "DataFlow");
    XMLOrg* root = FindOrg(this);
    struct Container {
        uint8_t code;
        size_t at;
        const char* tag;
    };
    for (const Container& c : {Container{0, kDfInputAt, "InputContainer"}, Container{1, kDfOutputAt, "OutputContainer"},
                               Container{2, kDfGlobalAt, "GlobalContainer"}}) {
        // A container whose field id is not in the root's list 8 is left out together with its
        // initial values.
        XMLObj* field = root ? root->FindChildById(kDfDataFieldList, bytes::load_i32(record_.data(), c.at)) : nullptr;
        if (!field) continue;
        const IXMLDOMElement element = CreateChildElement(dataFlow, c.tag);
        field->CreateNameElement(element);
        ExportInitialValues(c.code, element);
    }
    ExportDataMapping(dataFlow);
}

void XMLProcess::ExportInitialValues(uint8_t container, const IXMLDOMElement& element) const {
    WriteInitialValues(element, initialValues_, [&](const InitialValue& v) { return v.container == container; });
}

void XMLProcess::ExportDataMapping(const IXMLDOMElement& dataFlow) const {
    if (mappings_.empty()) return;
    XMLOrg* root = FindOrg(const_cast<XMLProcess*>(this));
    const IXMLDOMElement mappingList = CreateChildElement(dataFlow, "DataMapping");
    // The side doubles as the tag prefix: "Source" yields SourceName, SourceRN and SourceType
    // inside a Source element, and "Target" the matching names.
    auto writeEnd = [&](const IXMLDOMElement& mapping, const std::string& side, int32_t id) {
        // The process's own ends have no object to look up. -1 is written as "Source" on the
        // source side and "Sink" on the target side, -2 as "GlobalContainer"; they get neither
        // number nor type.
        if (id == -1 || id == -2) {
            const char* name = side == "Source" ? "Source" : id == -1 ? "Sink" : "GlobalContainer";
            SetAttribute(CreateChildElement(CreateChildElement(mapping, side), side + "Name"), "Name", name);
            return;
        }
        // List 21 is tried before list 30, and the list that holds the id decides the kind number
        // whose name is written as the type.
        const XMLObj* object = FindChildById(21, id);
        int kind = 1;
        if (!object) {
            object = FindChildById(30, id);
            kind = 4;
        }
        if (!object) return;
        const IXMLDOMElement end = CreateChildElement(mapping, side);
        SetAttribute(CreateChildElement(end, side + "Name"), "Name", object->GetName());
        // An empty number and "00" both count as no record number and are not written.
        if (Trimmed(object->GetRecordNumber()) != "00" && !Trimmed(object->GetRecordNumber()).empty())
            SetAttribute(CreateChildElement(end, side + "RN"), "RN", object->GetRecordNumber());
        SetAttribute(CreateChildElement(end, side + "Type"), "Type", root ? root->GetObjectKindName(kind) : std::string());
    };
    for (const MappingEntry& m : mappings_) {
        const IXMLDOMElement mapping = CreateChildElement(mappingList, "Mapping");
        writeEnd(mapping, "Source", m.source);
        SetAttribute(CreateChildElement(mapping, "SourceField"), "QualifiedName", m.sourceField);
        writeEnd(mapping, "Target", m.target);
        SetAttribute(CreateChildElement(mapping, "TargetField"), "QualifiedName", m.targetField);
        // -1 means the mapping joins different ends and has no direction element; 0 is written as
        // "Loop" and any other value as "Default".
        if (m.direction != -1) SetAttribute(CreateChildElement(mapping, "DirectionType"), "Type", m.direction == 0 ? "Loop" : "Default");
    }
}

// A task's initial values are the field pairs of its own mapping (the task mapped to itself, with a
// direction other than 1) whose rows all lie on one side: the side says the container, the last
// level's row the value.
void XMLPTask::BuildInitialValues() {
    initialValues.clear();
    // The process is needed to turn field ids into names and types. The class check comes before
    // the static_cast, which would be invalid for any other owner; without a process the list
    // stays empty.
    XMLObj* owner = FindProcess(this);
    if (!owner || !owner->IsRuntimeClass("XMLProcess")) return;
    const auto& process = static_cast<const XMLProcess&>(*owner);
    FoundHostRecords mappings;
    {
        const HostTableLock lock(LibraryHost(), 70, 2);
        mappings = FindHostRecordsByKey(70, 2, ElementId());
    }
    if (mappings.status != 0 || mappings.recordSize < kMapRowBytes) return;
    const uint8_t* own = nullptr;
    for (size_t i = 0; i < mappings.count() && !own; ++i) {
        const uint8_t* r = mappings.record(i);
        // The key search can also return mappings between this task and other objects, so both
        // ends are compared. The first match is taken and the rest are ignored.
        if (bytes::load_i32(r, kMapSourceAt) == bytes::load_i32(r, kMapTargetAt) && r[kMapDirectionAt] != 1) own = r;
    }
    if (!own) return;
    FoundHostRecords pairs;
    {
        const HostTableLock lock(LibraryHost(), 71, 1);
        pairs = FindHostRecordsByKey(71, 1, bytes::load_i32(own, kMapIdAt));
    }
    if (pairs.status != 0 || pairs.recordSize < kPairRowBytes) return;
    int32_t highest = 0;
    for (size_t i = 0; i < pairs.count(); ++i) highest = std::max(highest, bytes::load_i32(pairs.record(i), kPairAt));
    for (int32_t pair = 0; pair <= highest; ++pair) {
        std::vector<const uint8_t*> rows;
        for (size_t i = 0; i < pairs.count(); ++i)
            if (bytes::load_i32(pairs.record(i), kPairAt) == pair) rows.push_back(pairs.record(i));
        if (rows.empty()) continue;
        const uint8_t side = rows.front()[kPairSideAt];
        // Rows on both sides describe a field mapping, which AddMappingEntries handles, not an
        // initial value.
        if (std::any_of(rows.begin(), rows.end(), [&](const uint8_t* r) { return r[kPairSideAt] != side; })) continue;
        // The deepest row is the one whose level is one less than the row count: of three rows,
        // the one at level 2.
        const auto last = std::find_if(rows.begin(), rows.end(),
                                       [&](const uint8_t* r) { return bytes::load_i32(r, kPairLevelAt) + 1 == static_cast<int32_t>(rows.size()); });
        // A chain without the row of its last level carries no value.
        if (last == rows.end()) continue;
        const int32_t field = bytes::load_i32(*last, kPairFieldAt);
        const std::string path = DottedPath(rows, [](const uint8_t* r) { return bytes::load_i32(r, kPairLevelAt); },
                                            [&](const uint8_t* r) { return process.FieldName(bytes::load_i32(r, kPairFieldAt)); });
        // The side byte is stored as the container code and is what ExportInitialValues selects
        // by.
        initialValues.push_back({side, XMLProcess::FormatInitialValue(XMLProcess::ReadTextById(bytes::load_i32(*last, kPairTextAt)), process.FieldType(field)), path});
    }
}

// Needs BuildInitialValues to have run; the caller passes the side that belongs to the container
// element.
void XMLPTask::ExportInitialValues(uint8_t side, const IXMLDOMElement& container) const {
    WriteInitialValues(container, initialValues, [&](const InitialValue& v) { return v.side == side; });
}
