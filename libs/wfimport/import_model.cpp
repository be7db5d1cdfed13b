#include "libs/wfimport/import_model.h"

#include "libs/wfimport/import_long_text.h"
#include "libs/wfimport/import_text.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dbcs.h"
#include "shared/records/org_data_records.h"
#include "shared/recordfiles/table_file_desc.h"

#include <algorithm>
#include <vector>

namespace {

namespace qn = records::queue_node_record;

struct OperatingSystemCode {
    int32_t production;
    uint8_t code;
};
constexpr OperatingSystemCode kOperatingSystemCodes[] = {{597, 2}, {598, 3}, {599, 4}, {600, 7},
                                                         {602, 5}, {604, 6}, {601, 1}, {603, 1}};

// The names of a 605 or 609 clause: its 607 (611) children, each holding 608 (612) names.
void ReadNames(const CParseNode* clause, int32_t holder, int32_t nameProduction, std::vector<ImportNameRef>& names) {
    for (const CParseNode* h = clause->firstChild; h; h = h->next) {
        if (h->production != holder) continue;
        for (const CParseNode* n = h->firstChild; n; n = n->next)
            if (n->production == nameProduction) names.push_back({0, FirstChildText(n)});
    }
}

}  // namespace

void ImportModel::WalkDefinitions(const CParseNode* root) {
    if (!root) return;
    for (const CParseNode* child = root->firstChild; child; child = child->next)
        if (child->production == 18) WalkDefinition(child);
}

void ImportModel::WalkDefinition(const CParseNode* node) {
    // The right-recursive list is walked as a flat sequence, without recursion.
    for (const CParseNode* list = node; list;) {
        const CParseNode* nested = nullptr;
        for (const CParseNode* child = list->firstChild; child; child = child->next) {
            if (child->production == 18) nested = child;
            else if (child->production == 20) WalkSectionItem(child);
        }
        list = nested;
    }
}

void ImportModel::WalkSectionItem(const CParseNode* node) {
    // An update prefix (24) holds for the definition of its own item.
    updateMode_ = 0;
    for (const CParseNode* child = node->firstChild; child; child = child->next) {
        switch (child->production) {
        case 21:
        case 22: updateMode_ = 0; break;
        case 23: updateMode_ = 2; break;
        case 24: updateMode_ = 1; break;
        case 31: ReadNodeDefinition(child); break;
        case 19: ReadProcessDefinition(child); break;
        case 25: ReadStructureSection(child); break;
        case 26: ReadProgramDefinition(child); break;
        case 28: ReadStaffSection(child); break;
        case 30: ReadQueueManagerSection(child); break;
        case 27: ReadServerDefinition(child); break;
        case 29: ReadTopologySection(child); break;
        default: break;
        }
    }
}

void ImportModel::ReadNodeDefinition(const CParseNode* section) {
    for (const CParseNode* child = section->firstChild; child; child = child->next) {
        if (child->production != 587) continue;
        auto node = std::make_unique<ImportNode>();
        // An update leaves the operating system alone unless it names one.
        if (updateMode_ == 1) node->operatingSystem = 0;
        for (const CParseNode* part = child->firstChild; part; part = part->next) {
            if (part->production == 588) node->name = FirstChildText(part);
            else if (part->production == 591) ReadNodeClauses(*node, part);
        }
        if (ImportNode* target = updateMode_ == 1 ? FindNode(node->name) : nullptr) {
            // An update of a node defined before changes only what it gives, and makes no record.
            if (!node->description.empty()) target->description = node->description;
            if (!node->documentation.empty()) target->documentation = node->documentation;
            if (node->operatingSystem != 0) target->operatingSystem = node->operatingSystem;
            target->systems.insert(target->systems.end(), node->systems.begin(), node->systems.end());
            target->queueManagers.insert(target->queueManagers.end(), node->queueManagers.begin(), node->queueManagers.end());
            continue;
        }
        // A node not defined before: the update is its definition.
        if (node->operatingSystem == 0) node->operatingSystem = 1;
        node->id = ++table92Counter_;
        nodes_.push_back(std::move(node));
    }
}

void ImportModel::ReadNodeClauses(ImportNode& node, const CParseNode* holder) {
    for (const CParseNode* list = holder->firstChild; list;) {
        if (list->production != 593) break;
        const CParseNode* nested = nullptr;
        for (const CParseNode* clause = list->firstChild; clause; clause = clause->next) {
            switch (clause->production) {
            case 593: nested = clause; break;
            case 594: node.description = FirstChildText(clause); break;
            case 595: node.documentation = FirstChildText(clause); break;
            case 596:
                if (clause->firstChild)
                    for (const auto& os : kOperatingSystemCodes)
                        if (os.production == clause->firstChild->production) node.operatingSystem = os.code;
                break;
            case 605: ReadNames(clause, 607, 608, node.systems); break;
            case 609: ReadNames(clause, 611, 612, node.queueManagers); break;
            default: break;
            }
        }
        list = nested;
    }
}

void ImportModel::WriteNodeRecord(const ImportNode& node, TableFileDesc& table, ImportLongTexts& texts) const {
    // The record as long as the table's, so that the append reads nothing behind it.
    std::vector<uint8_t> record(std::max<size_t>(qn::size.bytes, static_cast<size_t>(std::max(table.recordSize(), 0))), 0);
    bytes::store_i32(record.data(), qn::key.offset, node.id);
    // Terminated, not padded: the main program and the export find nodes by this name.
    const size_t nameBytes = WholeCharacterBytes(node.name.data(), node.name.size(), qn::name.width - 1);
    std::copy_n(node.name.data(), nameBytes, record.data() + qn::name.offset);
    record[qn::node_type.offset] = 0;
    bytes::store_i32(record.data(), qn::long_text.offset, texts.OfPair(node.description, node.documentation));
    record[qn::operating_system.offset] = node.operatingSystem;
    record[qn::default_flag.offset] = 1;
    table.AppendRecord(record.data());
}
