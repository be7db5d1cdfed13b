// The import model's look-ups over its data items, structures, programs and staff.
#include "libs/wfimport/import_model.h"

#include "libs/wfimport/import_list_index.h"
#include "libs/wfimport/import_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr uint8_t kString = 0;
constexpr uint8_t kStructure = 4;
constexpr uint8_t kLong = 7;

struct PredefinedItem {
    const char* name;
    uint8_t type;
    uint8_t kind;
    const char* parent;
};
constexpr PredefinedItem kPredefinedItems[] = {
    {"_RC", kLong, 3, nullptr},
    {"_ACTIVITY", kString, 4, nullptr},
    {"_PROCESS", kString, 4, nullptr},
    {"_STRUCT", kStructure, 5, nullptr},
    {"Default Data Structure", kStructure, 2, nullptr},
    {"_PROCESS_INFO", kStructure, 1, nullptr},
    {"Role", kString, 1, "_PROCESS_INFO"},
    {"Organization", kString, 1, "_PROCESS_INFO"},
    {"ProcessAdministrator", kString, 1, "_PROCESS_INFO"},
    {"Duration", kLong, 1, "_PROCESS_INFO"},
    {"_ACTIVITY_INFO", kStructure, 1, nullptr},
    {"MembersOfRoles", kString, 1, "_ACTIVITY_INFO"},
    {"CoordinatorOfRole", kString, 1, "_ACTIVITY_INFO"},
    {"Organization", kString, 1, "_ACTIVITY_INFO"},
    {"OrganizationType", kLong, 1, "_ACTIVITY_INFO"},
    {"LowerLevel", kLong, 1, "_ACTIVITY_INFO"},
    {"UpperLevel", kLong, 1, "_ACTIVITY_INFO"},
    {"People", kString, 1, "_ACTIVITY_INFO"},
    {"PersonToNotify", kString, 1, "_ACTIVITY_INFO"},
    {"Duration", kLong, 1, "_ACTIVITY_INFO"},
    {"Duration2", kLong, 1, "_ACTIVITY_INFO"},
    {"Priority", kLong, 1, "_ACTIVITY_INFO"},
    {"_PROCESS_MODEL", kString, 4, nullptr},
};

}  // namespace

void ImportModel::AddPredefinedItems() {
    if (predefinedAdded_) return;
    predefinedAdded_ = true;
    ImportStructure* parent = nullptr;
    for (const PredefinedItem& p : kPredefinedItems) {
        if (std::string_view(p.name) == "Default Data Structure") {
            // A file that declares it keeps its own, marked as the default one.
            auto declared = std::find_if(structures_.begin(), structures_.end(),
                                         [&](const ImportStructure& s) { return s.name == p.name; });
            if (declared != structures_.end()) {
                declared->predefined = 1;
                for (ImportDataItem& i : items_)
                    if (i.id == declared->ownItemId) i.kind = p.kind;
                continue;
            }
        }
        ImportDataItem item;
        item.id = ++itemCounter_;
        item.name = p.name;
        item.type = p.type;
        item.kind = p.kind;
        items_.push_back(item);
        if (p.type == kStructure) {
            ImportStructure s;
            s.id = ++structureCounter_;
            s.name = p.name;
            s.predefined = 1;
            s.ownItemId = item.id;
            structures_.push_back(s);
            parent = &structures_.back();
        }
        if (p.parent && parent) {
            ImportStructureMember m;
            m.name = p.name;
            m.type = p.type;
            m.itemId = item.id;
            parent->members.push_back(m);
        }
    }
}

namespace {

const std::string& ItemName(const ImportDataItem& i) { return i.name; }
std::string ItemField(const ImportDataItem& i) { return ImportKey(i.name, i.type, i.occurrence); }
const std::string& StructureName(const ImportStructure& s) { return s.name; }
std::string StructureOccurrence(const ImportStructure& s) { return ImportKey(s.name, s.occurrence); }

}  // namespace

const ImportDataItem* ImportModel::FindTypeByName(const std::string& name, uint8_t type) const {
    for (const size_t at : itemsByName_.At(items_, name, ItemName))
        if (items_[at].type == type) return &items_[at];
    return nullptr;
}

const ImportDataItem* ImportModel::FindMember(const std::string& name, uint8_t type, int32_t occurrence) const {
    for (const size_t at : itemsByField_.At(items_, ImportKey(name, type, occurrence), ItemField)) {
        const ImportDataItem& i = items_[at];
        if (i.name == name && i.type == type && i.occurrence == occurrence) return &i;
    }
    return nullptr;
}

const ImportDataItem* ImportModel::FindPredefinedItem(const std::string& name) const {
    for (const size_t at : itemsByName_.At(items_, name, ItemName))
        if (items_[at].kind != 0) return &items_[at];
    return nullptr;
}

int32_t ImportModel::CountMembersNamed(const std::string& name) const {
    return static_cast<int32_t>(itemsByName_.At(items_, name, ItemName).size());
}

const ImportStructure* ImportModel::FindStructure(const std::string& name) const {
    const std::vector<size_t>& named = structuresByName_.At(structures_, name, StructureName);
    return named.empty() ? nullptr : &structures_[named.front()];
}

const ImportStructure* ImportModel::FindStructureWithId(const std::string& name, int32_t occurrence) const {
    for (const size_t at : structuresByOccurrence_.At(structures_, ImportKey(name, occurrence), StructureOccurrence)) {
        const ImportStructure& s = structures_[at];
        if (s.name == name && s.occurrence == occurrence) return &s;
    }
    return nullptr;
}

const ImportStructureMember* ImportModel::FindStructureMember(const std::string& structure, const std::string& member,
                                                              int32_t* id, int32_t occurrence) const {
    const ImportStructure* s = FindStructure(structure);
    if (!s) return nullptr;
    if (member == structure) {
        // The structure as the organisation knows it: its own data field.
        if (id) *id = s->ownItemId;
        return nullptr;
    }
    for (const ImportStructureMember& m : s->members) {
        if (occurrence >= 0 && m.occurrence != occurrence) continue;
        if (m.name == member || (m.type == kStructure && m.typeName == member)) {
            if (id) *id = m.itemId;
            return &m;
        }
    }
    return nullptr;
}

std::string ImportModel::GetMemberType(const std::string& structure, const std::string& member, uint8_t* type,
                                       int32_t* occurrence) const {
    if (const ImportDataItem* p = FindPredefinedItem(member)) {
        if (type) *type = p->type;
        if (occurrence) *occurrence = 0;
        return {};
    }
    const ImportStructure* s = FindStructure(structure);
    if (!s) return {};
    for (const ImportStructureMember& m : s->members) {
        if (m.name != member) continue;
        if (type) *type = m.type;
        if (occurrence) *occurrence = m.occurrence;
        return m.type == kStructure ? m.typeName : std::string();
    }
    return {};
}

int32_t ImportModel::ResolveMemberPath(const std::string& path, const std::string& structure) const {
    std::string current = structure;
    const ImportDataItem* found = nullptr;
    for (const PathComponent& c : SplitMemberPath(path)) {
        uint8_t type = 0;
        int32_t occurrence = 0;
        std::string typeName = GetMemberType(current, c.name, &type, &occurrence);
        if (typeName.empty()) typeName = c.name;
        found = FindMember(typeName, type, occurrence);
        current = typeName;
    }
    return found ? found->id : 0;
}

int32_t ImportModel::ActivityNameKey(const std::string& name, bool& added) {
    const auto [at, inserted] = activityNameKeys_.try_emplace(name, static_cast<int32_t>(activityNames_.size()) + 1);
    added = inserted;
    if (inserted) activityNames_.push_back({at->second, name});
    return at->second;
}

ImportProgram* ImportModel::FindProgram(const std::string& name) {
    const std::vector<size_t>& named = programsByName_.At(programs_, name, [](const ImportProgram& p) -> const std::string& { return p.name; });
    return named.empty() ? nullptr : &programs_[named.front()];
}

ImportStaff* ImportModel::FindStaff(uint8_t kind, const std::string& name) {
    const auto key = [](const ImportStaff& s) { return ImportKey(s.name, s.kind); };
    for (const size_t at : staffByName_.At(staff_, ImportKey(name, kind), key)) {
        ImportStaff& s = staff_[at];
        if (s.kind == kind && s.name == name && !(s.updateMark && s.merged)) return &s;
    }
    return nullptr;
}

ImportNode* ImportModel::FindNode(const std::string& name) {
    for (const auto& n : nodes_)
        if (n->name == name) return n.get();
    return nullptr;
}

const ImportServer* ImportModel::FindServer(const std::string& path) const {
    const std::vector<PathComponent> segments = SplitMemberPath(path);
    if (segments.empty()) return nullptr;
    for (const ImportServer& s : servers_)
        if (s.name == segments[0].name) return &s;
    return nullptr;
}

ImportQueueManager* ImportModel::FindQueueManager(const std::string& name) {
    for (ImportQueueManager& q : queueManagers_)
        if (q.name == name) return &q;
    return nullptr;
}

// The ids of the entries appended since the last call; all anew when a list became shorter.
void ImportModel::TakeInIds() {
    if (programIdsTaken_ > programs_.size()) programIdsTaken_ = 0, highestProgramId_ = 0;
    if (staffIdsTaken_ > staff_.size()) staffIdsTaken_ = 0, highestStaffId_.fill(0);
    for (; programIdsTaken_ < programs_.size(); ++programIdsTaken_)
        highestProgramId_ = std::max(highestProgramId_, programs_[programIdsTaken_].id);
    for (; staffIdsTaken_ < staff_.size(); ++staffIdsTaken_) {
        int32_t& highest = highestStaffId_[staff_[staffIdsTaken_].kind];
        highest = std::max(highest, staff_[staffIdsTaken_].id);
    }
}

// Ids of one table stay unique: organisations and categories share table 2, roles and programs table 3.
int32_t ImportModel::NextStaffId(uint8_t kind) {
    if (kind == 2) return NextProgramId();
    TakeInIds();
    const bool unit = kind == 3 || kind == 5;
    return (unit ? std::max(highestStaffId_[3], highestStaffId_[5]) : highestStaffId_[kind]) + 1;
}

int32_t ImportModel::NextProgramId() {
    TakeInIds();
    return std::max(highestProgramId_, highestStaffId_[2]) + 1;
}
