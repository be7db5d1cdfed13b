/*
 * Turns two repository tables into a tree of named nodes and searches it for the dotted path that
 * leads from a structure to a field. The field container is filled first, because structures and
 * members have no names of their own and copy them from it. The resolver loads the tree on the
 * first question and keeps it until it is cleared. The path search then works on names: a member
 * leads into another structure when a structure of the same name exists.
 */
#include "app/calc/expressions/data_name_tree.h"

#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int32_t kTreeFieldTable = 58;
constexpr int32_t kTreeMemberTable = 59;
constexpr size_t kTreeFieldBytes = 348;
constexpr size_t kTreeMemberBytes = 222;
constexpr size_t kTreeFieldName = 4;
constexpr size_t kTreeFieldNameChars = 35;
constexpr size_t kTreeMemberStructure = 4;
constexpr size_t kTreeMemberField = 8;
constexpr int32_t kTreeKeyIndex = 0;
constexpr int32_t kTreeStructureIndex = 1;

// A blank-padded field of at most `width` bytes, without its blanks.
std::string TreeTrimmed(const uint8_t* data, size_t width) {
    // The record field need not end in a zero byte, so the length is bounded by both the first
    // zero and the width.
    const char* s = reinterpret_cast<const char*>(data);
    return TrimmedText(std::string_view(s, strnlen(s, width)));
}

std::string NameOfListedField(const CDataFieldNode* fields, int32_t id) {
    const CDataNameNode* field = fields != nullptr ? fields->FindChild(CDataNameNode::kDataField, id) : nullptr;
    return field != nullptr ? field->name() : std::string();
}

}  // namespace

CDataNameNode::CDataNameNode(int kind, const std::string& name, int32_t key) : kind_(kind), key_(key) { setName(name); }

CDataNameNode::~CDataNameNode() = default;

int32_t CDataNameNode::Load() { return 0; }

void CDataNameNode::setName(const std::string& name) {
    name_ = TreeTrimmed(reinterpret_cast<const uint8_t*>(name.c_str()), name.size());
}

bool CDataNameNode::AddChild(std::unique_ptr<CDataNameNode> node) {
    // The kind is part of the identity, so a field and a structure may share a key. The scan is
    // linear, and because a duplicate is refused, the first record read for a key is the one that
    // stays.
    if (!node || FindChild(node->kind(), node->key()) != nullptr) return false;
    if (node->parent_ == nullptr) node->parent_ = this;
    children_.push_back(std::move(node));
    return true;
}

const CDataNameNode* CDataNameNode::FindChild(int kind, int32_t key) const {
    for (const auto& child : children_) {
        if (child->kind() == kind && child->key() == key) return child.get();
    }
    return nullptr;
}

const CDataNameNode* CDataNameNode::FindChildByName(int kind, const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& child : children_) {
        if (child->kind() == kind && child->name() == name) return child.get();
    }
    return nullptr;
}

CDataFieldNode::CDataFieldNode() : CDataNameNode(kContainer, "", 0) {}

CDataFieldNode::CDataFieldNode(const uint8_t* record)
    : CDataNameNode(kDataField, TreeTrimmed(record + kTreeFieldName, kTreeFieldNameChars), bytes::load_i32(record, 0)),
      record_(record, record + kTreeFieldBytes) {}

int32_t CDataFieldNode::Load() {
    if (kind() != kContainer) return 0;
    return WalkTableInIndexOrder(kTreeFieldTable, kTreeKeyIndex,
                                 [&](const uint8_t* record) { AddChild(std::make_unique<CDataFieldNode>(record)); });
}

CMemberNode::CMemberNode(const uint8_t* record, const CDataFieldNode* fields)
    : CDataNameNode(kMember, NameOfListedField(fields, bytes::load_i32(record, kTreeMemberField)), bytes::load_i32(record, 0)),
      record_(record, record + kTreeMemberBytes) {}

CStructureNode::CStructureNode() : CDataNameNode(kContainer, "", 0) {}

// A structure reads its own members here and is complete once constructed. Its key is the id of
// the data field it is named after, not the key of the record passed in.
CStructureNode::CStructureNode(const uint8_t* firstRecord, const CDataFieldNode* fields)
    : CDataNameNode(kStructure, NameOfListedField(fields, bytes::load_i32(firstRecord, kTreeMemberStructure)),
                    bytes::load_i32(firstRecord, kTreeMemberStructure)),
      record_(firstRecord, firstRecord + kTreeMemberBytes), fields_(fields) {
    std::vector<std::vector<uint8_t>> members;
    FindRecordsLocked(kTreeMemberTable, kTreeStructureIndex, key(), members);
    for (const auto& member : members) {
        if (member.size() >= kTreeMemberBytes) AddChild(std::make_unique<CMemberNode>(member.data(), fields));
    }
}

int32_t CStructureNode::Load() {
    if (kind() != kContainer) return 0;
    // The first record of each structure is taken during the walk; the structures read their
    // members afterwards, once the walk has let go of the table.
    std::vector<std::vector<uint8_t>> firsts;
    // Several records share one structure id, and only the first insertion of an id succeeds. With
    // ids 7, 7, 9 the walk keeps the first and third records, giving two structures.
    std::set<int32_t> seen;
    const int32_t status = WalkTableInIndexOrder(kTreeMemberTable, kTreeKeyIndex, [&](const uint8_t* record) {
        if (seen.insert(bytes::load_i32(record, kTreeMemberStructure)).second)
            firsts.emplace_back(record, record + kTreeMemberBytes);
    });
    for (const auto& first : firsts) AddChild(std::make_unique<CStructureNode>(first.data(), fields_));
    return status;
}

CDataNameResolver::~CDataNameResolver() { Clear(); }

void CDataNameResolver::Clear() {
    // The structures go first because they hold a plain pointer to the field container.
    structures_.reset();
    fields_.reset();
    loaded_ = false;
}

int32_t CDataNameResolver::LoadDataNameTree() {
    if (loaded_) return 0;
    fields_ = std::make_unique<CDataFieldNode>();
    structures_ = std::make_unique<CStructureNode>();
    const int32_t fieldStatus = fields_->Load();
    // This must precede the structure load, which hands the pointer to each structure it creates;
    // with a null container every name would be empty.
    structures_->SetFieldContainer(fields_.get());
    const int32_t structureStatus = structures_->Load();
    // Set whatever the two statuses were, so later calls return 0 and answer from the nodes that
    // were read. Only Clear brings about another load.
    loaded_ = true;
    return fieldStatus != 0 ? fieldStatus : structureStatus;
}

std::string CDataNameResolver::QualifiedFieldPath(int32_t structureId, int32_t fieldId) {
    LoadDataNameTree();
    const CDataNameNode* structure = structures_->FindChild(CDataNameNode::kStructure, structureId);
    return structure != nullptr ? PathInStructure(*structure, fieldId, structure->name()) : std::string();
}

std::string CDataNameResolver::PathInStructure(const CDataNameNode& structure, int32_t fieldId, const std::string& prefix) {
    LoadDataNameTree();
    const CDataNameNode* field = fields_->FindChild(CDataNameNode::kDataField, fieldId);
    if (field == nullptr) return {};
    std::vector<const CDataNameNode*> path;
    return PathAlong(structure, field->name(), prefix, path);
}

// Depth first, with direct members tried before any nested structure. Looking for f from S, where
// S has only member M and structure M has member f, the first call finds nothing, enters M with
// prefix "S.M" and returns "S.M.f".
std::string CDataNameResolver::PathAlong(const CDataNameNode& structure, const std::string& fieldName,
                                         const std::string& prefix, std::vector<const CDataNameNode*>& path) {
    if (const CDataNameNode* member = structure.FindChildByName(CDataNameNode::kMember, fieldName))
        return prefix + "." + member->name();
    // Structures may contain each other: one already on the way down is not entered again.
    path.push_back(&structure);
    std::string found;
    for (const auto& member : structure.children()) {
        if (member->kind() != CDataNameNode::kMember) continue;
        // A member that is a plain field has no structure of its name and is passed over.
        const CDataNameNode* inner = structures_->FindChildByName(CDataNameNode::kStructure, member->name());
        if (inner == nullptr || std::find(path.begin(), path.end(), inner) != path.end()) continue;
        found = PathAlong(*inner, fieldName, prefix + "." + inner->name(), path);
        if (!found.empty()) break;
    }
    // Removed on the way back, so that the list holds just the current chain and another branch
    // may still pass through this structure.
    path.pop_back();
    return found;
}

std::string CDataNameResolver::DataFieldName(int32_t fieldId) {
    LoadDataNameTree();
    const CDataNameNode* field = fields_->FindChild(CDataNameNode::kDataField, fieldId);
    return field != nullptr ? field->name() : std::string();
}
