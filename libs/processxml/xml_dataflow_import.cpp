// The data flow of an imported process: the initial values of its containers and of its tasks and
// its data mappings, read from the document and stored in the new process file (table 97 for the
// process's initial values, tables 70 and 71 for the mappings and the tasks' initial values, table
// 108 for the value texts), so that a document imported and exported again says the same.
#include "libs/processxml/xml_process.h"

#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_org.h"
#include "platform/win32/bytes.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <utility>

namespace {

constexpr size_t kInChainAt = 4, kInLevelAt = 8, kInFieldAt = 12, kInValueFlagAt = 16, kInContainerAt = 57, kInTextAt = 58;
constexpr size_t kInMapSourceAt = 8, kInMapTargetAt = 12, kInMapDirectionAt = 61, kInMapGlobalAt = 62;
constexpr size_t kInPairMappingAt = 4, kInPairAt = 8, kInPairSideAt = 12, kInPairLevelAt = 13, kInPairFieldAt = 17, kInPairTextAt = 61;
constexpr size_t kInTextRecordAt = 5;
constexpr int kInDataFieldList = 8, kInTaskList = 21, kInProcessObjectList = 30;

// The attribute of an element that may be missing; empty then.
std::string AttributeOf(const IXMLDOMElement& element, const char* name) {
    std::string out;
    if (element) XMLObj::GetAttribute(element, out, name);
    return out;
}

// The InitialValue elements of a container element: {qualified name, value}.
std::vector<std::pair<std::string, std::string>> InitialValuesOf(const IXMLDOMElement& container) {
    std::vector<std::pair<std::string, std::string>> out;
    const IXMLDOMElement values = container ? XMLObj::FindChildElement(container, "InitialValues") : IXMLDOMElement();
    for (IXMLDOMNode v = values ? values.firstChild() : IXMLDOMNode(); v; v = v.nextSibling()) {
        if (v.nodeType() != NODE_ELEMENT || v.nodeName() != "InitialValue") continue;
        const IXMLDOMElement element(v);
        std::string name = AttributeOf(element, "QualifiedName"), value = AttributeOf(element, "Value");
        if (!name.empty()) out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

// The data field ids of a dotted path's names; empty when a name is not a field of the document.
std::vector<int32_t> FieldPath(XMLOrg& root, const std::string& path) {
    std::vector<int32_t> ids;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t dot = std::min(path.find('.', from), path.size());
        const XMLObj* field = root.FindChildByName(kInDataFieldList, XMLObj::Trimmed(path.substr(from, dot - from)));
        if (!field) return {};
        ids.push_back(field->GetId());
        from = dot + 1;
    }
    return ids;
}

// Appends a record to a table of the process file with the next id (the file is new, so its ids
// run from 1); that id, 0 when the table is missing or full.
int32_t AppendRow(ProcessTableFile& file, uint32_t table, std::vector<uint8_t> image) {
    TableFileDesc* desc = file.FindTable(table);
    if (!desc || desc->recordSize() <= 0) return 0;
    const auto id = static_cast<int32_t>(desc->recordCount()) + 1;
    image.resize(static_cast<size_t>(desc->recordSize()), 0);
    bytes::store_i32(image.data(), 0, id);
    return desc->AppendRecord(image.data()) == 0 ? id : 0;
}

int32_t AppendText(ProcessTableFile& file, const std::string& text) {
    std::vector<uint8_t> record(kInTextRecordAt + 355, 0);
    bytes::store_text(record.data(), kInTextRecordAt, 355, text);
    return AppendRow(file, 108, record);
}

// The rows of one side of a field pair of table 71; the last one carries the text when one is given.
bool AppendPairSide(ProcessTableFile& file, int32_t mapping, int32_t pair, uint8_t side, const std::vector<int32_t>& path,
                    const std::string* value) {
    const int32_t text = value ? AppendText(file, *value) : 0;
    if (value && text == 0) return false;
    for (size_t level = 0; level < path.size(); ++level) {
        std::vector<uint8_t> row(kInPairTextAt + 4, 0);
        bytes::store_i32(row.data(), kInPairMappingAt, mapping);
        bytes::store_i32(row.data(), kInPairAt, pair);
        row[kInPairSideAt] = side;
        bytes::store_i32(row.data(), kInPairLevelAt, static_cast<int32_t>(level));
        bytes::store_i32(row.data(), kInPairFieldAt, path[level]);
        if (level + 1 == path.size()) bytes::store_i32(row.data(), kInPairTextAt, text);
        if (AppendRow(file, 71, row) == 0) return false;
    }
    return true;
}

}  // namespace

void XMLProcess::ReadDataFlow(const IXMLDOMNode& node) {
    initialValues_.clear();
    mappings_.clear();
    const IXMLDOMElement dataFlow = FindChildElement(node, "DataFlow");
    if (!dataFlow) return;
    for (const auto& [tag, code] : {std::pair<const char*, uint8_t>{"InputContainer", 0}, {"OutputContainer", 1}, {"GlobalContainer", 2}})
        for (const auto& [name, value] : InitialValuesOf(FindChildElement(dataFlow, tag))) initialValues_.push_back({code, name, value});
    const IXMLDOMElement list = FindChildElement(dataFlow, "DataMapping");
    for (IXMLDOMNode m = list ? list.firstChild() : IXMLDOMNode(); m; m = m.nextSibling()) {
        if (m.nodeType() != NODE_ELEMENT || m.nodeName() != "Mapping") continue;
        MappingEntry entry{0, 0, {}, {}, -1};
        // An end without a type is the process's own (its input, its output or its global
        // container); one the process does not hold leaves the mapping out, as the export does.
        auto end = [&](const std::string& side, int32_t& id) {
            const IXMLDOMElement element = FindChildElement(m, side);
            const std::string endName = element ? AttributeOf(FindChildElement(element, side + "Name"), "Name") : std::string();
            if (endName.empty()) return false;
            const std::string type = AttributeOf(FindChildElement(element, side + "Type"), "Type");
            if (type.empty()) {
                id = side == "Source" ? -1 : endName == "GlobalContainer" ? -2 : -1;
                return true;
            }
            const int listKind = type == "TaskObject" ? kInTaskList : type == "ProcessObject" ? kInProcessObjectList : 0;
            const XMLObj* object = listKind ? FindChildByNameAndNumber(listKind, endName, ReadRecordNumber(element, side + "RN")) : nullptr;
            if (!object) return false;
            id = object->GetId();
            return true;
        };
        if (!end("Source", entry.source) || !end("Target", entry.target)) continue;
        entry.sourceField = AttributeOf(FindChildElement(m, "SourceField"), "QualifiedName");
        entry.targetField = AttributeOf(FindChildElement(m, "TargetField"), "QualifiedName");
        const std::string direction = AttributeOf(FindChildElement(m, "DirectionType"), "Type");
        if (!direction.empty() && entry.source > 0 && entry.source == entry.target) entry.direction = direction == "Loop" ? 0 : 1;
        mappings_.push_back(entry);
    }
}

int XMLProcess::StoreDataFlow() {
    XMLOrg* root = FindOrg(this);
    ProcessTableFile* file = processFile_.get();
    if (!root || !file) return 0;
    // The process's initial values: one chain of rows per value, the last row carrying it.
    int32_t chain = 0;
    for (const InitialValue& v : initialValues_) {
        const std::vector<int32_t> path = FieldPath(*root, v.qualifiedName);
        if (path.empty()) continue;
        const int32_t text = AppendText(*file, v.value);
        if (text == 0) return 1;
        ++chain;
        for (size_t level = 0; level < path.size(); ++level) {
            std::vector<uint8_t> row(kInTextAt + 4, 0);
            bytes::store_i32(row.data(), kInChainAt, chain);
            bytes::store_i32(row.data(), kInLevelAt, static_cast<int32_t>(level));
            bytes::store_i32(row.data(), kInFieldAt, path[level]);
            row[kInContainerAt] = v.container;
            if (level + 1 == path.size()) {
                row[kInValueFlagAt] = 1;
                bytes::store_i32(row.data(), kInTextAt, text);
            }
            if (AppendRow(*file, 97, row) == 0) return 1;
        }
    }
    // A task's initial values are a loop of the task onto itself whose field pairs lie on one side,
    // stored before the mappings so that it is the task's first loop.
    const std::vector<XMLObj*>* tasks = FindChildList(kInTaskList);
    for (XMLObj* object : tasks ? *tasks : std::vector<XMLObj*>()) {
        auto* task = static_cast<XMLPTask*>(object);
        if (task->initialValues.empty() || FindChildByNameAndNumber(kInTaskList, task->GetName(), task->GetRecordNumber()) != task) continue;
        std::vector<uint8_t> row(kInMapGlobalAt + 1, 0);
        bytes::store_i32(row.data(), kInMapSourceAt, task->GetId());
        bytes::store_i32(row.data(), kInMapTargetAt, task->GetId());
        const int32_t mapping = AppendRow(*file, 70, row);
        if (mapping == 0) return 1;
        int32_t pair = 0;
        for (const XMLPTask::InitialValue& v : task->initialValues) {
            const std::vector<int32_t> path = FieldPath(*root, v.qualifiedName);
            if (!path.empty() && !AppendPairSide(*file, mapping, pair++, v.side, path, &v.value)) return 1;
        }
    }
    // Each mapping in a row of its own, with one field pair when both its paths name fields of the
    // document.
    for (const MappingEntry& m : mappings_) {
        std::vector<uint8_t> row(kInMapGlobalAt + 1, 0);
        bytes::store_i32(row.data(), kInMapSourceAt, std::max(m.source, 0));
        bytes::store_i32(row.data(), kInMapTargetAt, std::max(m.target, 0));
        row[kInMapDirectionAt] = static_cast<uint8_t>(m.direction < 0 ? 0 : m.direction);
        row[kInMapGlobalAt] = m.target == -2 ? 1 : 0;
        const int32_t mapping = AppendRow(*file, 70, row);
        if (mapping == 0) return 1;
        const std::vector<int32_t> source = FieldPath(*root, m.sourceField), target = FieldPath(*root, m.targetField);
        if (!source.empty() && !target.empty() &&
            (!AppendPairSide(*file, mapping, 0, 0, source, nullptr) || !AppendPairSide(*file, mapping, 0, 1, target, nullptr)))
            return 1;
    }
    return 0;
}

void XMLPTask::ReadInitialValues(const IXMLDOMNode& node) {
    initialValues.clear();
    for (const auto& [tag, side] : {std::pair<const char*, uint8_t>{"TaskInputContainer", 1}, {"TaskOutputContainer", 0}})
        for (const auto& [name, value] : InitialValuesOf(FindChildElement(node, tag))) initialValues.push_back({side, value, name});
}
