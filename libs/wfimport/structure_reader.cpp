// The structures of a KVL file: declarations read from the parse tree into data items (list 1) and
// structures (list 2), members of structure type bound to the structures' data fields, and the
// data-field (table 58) and structure-member (table 59) records written from them.
#include "libs/wfimport/import_model.h"

#include "libs/wfimport/import_long_text.h"
#include "libs/wfimport/import_records.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kStructureKind = 4;
constexpr uint8_t kBinaryType = 3;
constexpr size_t kVerbBytes = 120;

// The items of a right-recursive list, in order, whatever the nesting.
std::vector<const CParseNode*> ListItems(const CParseNode* list) {
    std::vector<const CParseNode*> items;
    for (const CParseNode* node = list; node;) {
        const CParseNode* nested = nullptr;
        for (const CParseNode* child = node->firstChild; child; child = child->next) {
            if (child->production == list->production) nested = child;
            else items.push_back(child);
        }
        node = nested;
    }
    return items;
}

}  // namespace

void ImportModel::ReadStructureSection(const CParseNode* section) {
    for (const CParseNode* child = section->firstChild; child; child = child->next)
        if (child->production == 33) ReadStructure(child);
}

void ImportModel::ReadStructure(const CParseNode* node) {
    ImportStructure structure;
    structure.id = ++structureCounter_;
    structure.name = NameOf(ChildOf(node, 34));
    const CParseNode* body = ChildOf(node, 37);
    if (const CParseNode* settings = ChildOf(body, 39)) {
        for (const CParseNode* s : ListItems(settings)) {
            if (s->production == 40) structure.description = FirstChildText(s);
            if (s->production == 41) structure.documentation = FirstChildText(s);
        }
    }
    const CParseNode* members = ChildOf(body, 43);
    for (const CParseNode* declaration : members ? ListItems(members) : std::vector<const CParseNode*>{}) {
        if (declaration->production != 44) continue;
        ImportStructureMember first;
        std::vector<std::string> names;
        for (const CParseNode* c = declaration->firstChild; c; c = c->next) {
            switch (c->production) {
            case 45:
                for (const CParseNode* n = c->firstChild; n; n = n->next) {
                    if (n->IsLeaf()) names.push_back(LeafText(n));
                    else if (n->production == 47)
                        for (const CParseNode* further : ListItems(n)) names.push_back(LeafText(further));
                }
                break;
            case 48: first.type = 0; break;
            case 49: first.type = 7; break;
            case 50: first.type = 2; break;
            case 51:
                first.typeName = FirstChildText(c);
                first.type = first.typeName == "BINARY" ? kBinaryType : kStructureKind;
                if (first.type == kBinaryType) first.typeName.clear();
                break;
            case 53:
            case 54: first.arraySize = LeafNumber(c->firstChild); break;
            case 56:
                for (const CParseNode* s : ListItems(c)) {
                    if (s->production == 57) first.description = FirstChildText(s);
                    if (s->production == 58) first.documentation = FirstChildText(s);
                }
                break;
            default: break;
            }
        }
        // Further names of one declaration share its type and array size; the texts stay the first's.
        for (size_t n = 0; n < names.size(); ++n) {
            ImportStructureMember member = first;
            member.name = names[n];
            if (n > 0) member.description.clear(), member.documentation.clear();
            member.itemId = ++itemCounter_;
            structure.members.push_back(member);
        }
    }
    CompleteStructure(std::move(structure));
}

void ImportModel::CompleteStructure(ImportStructure structure) {
    if (const ImportDataItem* own = FindTypeByName(structure.name, kStructureKind)) {
        structure.ownItemId = own->id;
    } else {
        ImportDataItem item;
        item.id = ++itemCounter_;
        item.name = structure.name;
        item.type = kStructureKind;
        item.description = structure.description;
        item.documentation = structure.documentation;
        items_.push_back(item);
        structure.ownItemId = item.id;
    }
    // The members of structure type met so far, by their type's name.
    std::unordered_map<std::string, int32_t> ofType;
    for (size_t i = 0; i < structure.members.size(); ++i) {
        ImportStructureMember& m = structure.members[i];
        if (m.type == kStructureKind) {
            m.occurrence = ofType[m.typeName]++;
            continue;
        }
        // A member named like a data field of its type stands for that field.
        if (const ImportDataItem* existing = FindTypeByName(m.name, m.type)) {
            m.itemId = existing->id;
            continue;
        }
        ImportDataItem item;
        item.id = m.itemId;
        item.name = m.name;
        item.type = m.type;
        item.arraySize = m.arraySize;
        item.description = m.description;
        item.documentation = m.documentation;
        item.occurrence = CountMembersNamed(m.name);
        m.occurrence = item.occurrence;
        items_.push_back(item);
    }
    structures_.push_back(std::move(structure));
}

namespace {

// The strongly connected parts of a graph of structures (by position), each numbered; a structure
// can come back to itself only through others of its part.
std::vector<size_t> ConnectedParts(const std::vector<std::vector<size_t>>& edges) {
    constexpr size_t kUnseen = static_cast<size_t>(-1);
    const size_t n = edges.size();
    std::vector<size_t> order(n, kUnseen), low(n, 0), part(n, kUnseen), stack;
    std::vector<bool> onStack(n, false);
    size_t counter = 0, parts = 0;
    std::vector<std::pair<size_t, size_t>> walk;  // node, next edge
    for (size_t root = 0; root < n; ++root) {
        if (order[root] != kUnseen) continue;
        walk.push_back({root, 0});
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!walk.empty()) {
            auto& [at, next] = walk.back();
            if (next < edges[at].size()) {
                const size_t to = edges[at][next++];
                if (order[to] == kUnseen) {
                    order[to] = low[to] = counter++;
                    stack.push_back(to);
                    onStack[to] = true;
                    walk.push_back({to, 0});
                } else if (onStack[to]) {
                    low[at] = std::min(low[at], order[to]);
                }
                continue;
            }
            const size_t done = at;
            walk.pop_back();
            if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[done]);
            if (low[done] != order[done]) continue;
            for (size_t member = kUnseen; member != done;) {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                part[member] = parts;
            }
            ++parts;
        }
    }
    return part;
}

}  // namespace

// A member whose structure type holds, directly or through other structures, the structure the
// member belongs to would make that structure contain itself: in file order, the member that closes
// such a ring is left out (the organisation's structures are walked as trees, and a ring never ends).
// Structures of one name are one structure here, as the members find them by name.
void ImportModel::LeaveOutRingMembers() {
    std::unordered_map<std::string, size_t> position;  // the first declared structure of each name
    std::vector<std::string> names;
    for (const ImportStructure& s : structures_)
        if (s.occurrence == 0 && position.emplace(s.name, names.size()).second) names.push_back(s.name);
    const auto typeOf = [&](const ImportStructureMember& m) {
        const auto found = m.type == kStructureKind ? position.find(m.typeName) : position.end();
        return found == position.end() ? static_cast<size_t>(-1) : found->second;
    };
    std::vector<std::vector<size_t>> all(names.size());
    for (const ImportStructure& s : structures_)
        if (s.occurrence == 0)
            for (const ImportStructureMember& m : s.members)
                if (const size_t t = typeOf(m); t != static_cast<size_t>(-1)) all[position[s.name]].push_back(t);
    const std::vector<size_t> part = ConnectedParts(all);

    // The members kept so far, and whether one leads from `from` to `to` through them.
    std::vector<std::vector<size_t>> kept(names.size());
    std::vector<size_t> seen(names.size(), 0);
    size_t search = 0;
    const auto leads = [&](size_t from, size_t to) {
        ++search;
        std::vector<size_t> next{from};
        seen[from] = search;
        while (!next.empty()) {
            const size_t at = next.back();
            next.pop_back();
            if (at == to) return true;
            for (const size_t t : kept[at])
                if (part[t] == part[to] && seen[t] != search) seen[t] = search, next.push_back(t);
        }
        return false;
    };
    for (ImportStructure& s : structures_) {
        if (s.occurrence != 0) continue;
        const size_t from = position[s.name];
        std::vector<ImportStructureMember> members;
        for (ImportStructureMember& m : s.members) {
            const size_t t = typeOf(m);
            if (t != static_cast<size_t>(-1) && part[t] == part[from] && (t == from || leads(t, from))) {
                membersLeftOut_.push_back({s.name, m.name, m.typeName});
                continue;
            }
            if (t != static_cast<size_t>(-1)) kept[from].push_back(t);
            members.push_back(std::move(m));
        }
        s.members = std::move(members);
    }
}

void ImportModel::ResolveStructureMembers() {
    LeaveOutRingMembers();
    // Copies made here join the list; they hold no members of structure type of their own to bind.
    const size_t declared = structures_.size();
    for (size_t s = 0; s < declared; ++s) {
        for (size_t i = 0; i < structures_[s].members.size(); ++i) {
            ImportStructureMember m = structures_[s].members[i];
            if (m.type != kStructureKind) continue;
            auto withOccurrence = [&](int32_t occurrence) { return FindStructureWithId(m.typeName, occurrence); };
            if (const ImportStructure* found = withOccurrence(m.occurrence)) {
                structures_[s].members[i].itemId = found->ownItemId;
                continue;
            }
            const ImportStructure* base = m.occurrence > 0 ? withOccurrence(0) : nullptr;
            if (!base) continue;  // a structure the file never declares: the member keeps its own id
            ImportStructure copy;
            copy.id = ++structureCounter_;
            copy.name = base->name;
            copy.documentation = base->documentation;
            copy.predefined = base->predefined;
            copy.members = base->members;
            copy.occurrence = m.occurrence;
            ImportDataItem item;
            item.id = ++itemCounter_;
            item.name = base->name;
            item.type = kStructureKind;
            item.documentation = base->documentation;
            item.occurrence = m.occurrence;
            item.baseItemId = base->ownItemId;
            copy.ownItemId = item.id;
            items_.push_back(item);
            structures_[s].members[i].itemId = item.id;
            structures_.push_back(std::move(copy));
        }
    }
}

void ImportModel::WriteDataFields(TableFileDesc* fields, TableFileDesc* verbs, ImportLongTexts& texts) const {
    int32_t verbCounter = 0;
    for (const ImportDataItem& item : items_) {
        const std::string name = item.occurrence != 0 ? item.name + std::to_string(item.occurrence) : item.name;
        ImportRecord r(fields, 348);
        r.I32(0, item.id).Text(4, 36, name).Byte(40, item.type).Text(41, 36, name).I32(113, item.arraySize);
        r.I32(117, texts.OfPair(item.description, item.documentation));
        r.Byte(121, item.kind).Text(126, 36, item.name).I32(162, item.baseItemId);
        Write_jy(r.data());
        r.AppendTo(fields);
        if (item.type != kStructureKind || item.kind != 0) continue;
        int32_t count = 0;
        const HGLOBAL block = CreateFieldDefaultVerbsRecs(item.id, &count);
        if (block == 0) continue;
        const auto* given = static_cast<const uint8_t*>(GlobalLock(block));
        const size_t room = given != nullptr ? GlobalSize(block) / kVerbBytes : 0;
        for (size_t i = 0; i < room && i < static_cast<size_t>(std::max(count, 0)); ++i) {
            ImportRecord verb(verbs, kVerbBytes);
            verb.Raw(0, given + i * kVerbBytes, kVerbBytes).I32(0, ++verbCounter);
            verb.AppendTo(verbs);
        }
        if (given != nullptr) GlobalUnlock(block);
        GlobalFree(block);
    }
}

void ImportModel::WriteStructureMembers(TableFileDesc* members, ImportLongTexts& texts) {
    for (const ImportStructure& s : structures_) {
        for (size_t i = 0; i < s.members.size(); ++i) {
            const ImportStructureMember& m = s.members[i];
            ImportRecord r(members, 222);
            r.I32(0, ++memberCounter_).I32(4, s.ownItemId).I32(8, m.itemId).I32(12, static_cast<int32_t>(i + 1));
            r.Byte(16, s.predefined).Text(17, 36, m.name);
            WriteStructJyName(r.data());  // the outside library may name the member for the integration server
            r.I32(53, texts.OfPair(m.description, m.documentation)).I32(57, m.arraySize);
            r.AppendTo(members);
        }
    }
}
