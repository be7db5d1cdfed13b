// The import model's look-ups over its data items, structures, programs and staff.
#include "libs/wfimport/import_model.h"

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

const ImportDataItem* ImportModel::FindTypeByName(const std::string& name, uint8_t type) const {
    for (const ImportDataItem& i : items_)
        if (i.name == name && i.type == type) return &i;
    return nullptr;
}

const ImportDataItem* ImportModel::FindMember(const std::string& name, uint8_t type, int32_t occurrence) const {
    for (const ImportDataItem& i : items_)
        if (i.name == name && i.type == type && i.occurrence == occurrence) return &i;
    return nullptr;
}

const ImportDataItem* ImportModel::FindPredefinedItem(const std::string& name) const {
    for (const ImportDataItem& i : items_)
        if (i.name == name && i.kind != 0) return &i;
    return nullptr;
}

const ImportStructure* ImportModel::FindStructure(const std::string& name) const {
    for (const ImportStructure& s : structures_)
        if (s.name == name) return &s;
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
    for (ImportProgram& p : programs_)
        if (p.name == name) return &p;
    return nullptr;
}

ImportStaff* ImportModel::FindStaff(uint8_t kind, const std::string& name) {
    for (ImportStaff& s : staff_)
        if (s.kind == kind && s.name == name && !(s.updateMark && s.merged)) return &s;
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

// Ids of one table stay unique: organisations and categories share table 2, roles and programs table 3.
int32_t ImportModel::NextStaffId(uint8_t kind) {
    if (kind == 2) return NextProgramId();
    int32_t highest = 0;
    const bool unit = kind == 3 || kind == 5;
    for (const ImportStaff& s : staff_)
        if (s.kind == kind || (unit && (s.kind == 3 || s.kind == 5))) highest = std::max(highest, s.id);
    return highest + 1;
}

int32_t ImportModel::NextProgramId() {
    int32_t highest = 0;
    for (const ImportProgram& p : programs_) highest = std::max(highest, p.id);
    for (const ImportStaff& s : staff_)
        if (s.kind == 2) highest = std::max(highest, s.id);
    return highest + 1;
}
