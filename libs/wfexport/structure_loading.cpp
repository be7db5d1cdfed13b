// The export's structures from the organisation's data fields (table 58) and structure members
// (table 59): each structure with its members in the order of their numbers, the empty structures
// of user fields without members, the default data structure, the predefined fields and the
// aliases of structures that name another one.
#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/repository_loading.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_data_records.h"

namespace {

using records::RecordView;

namespace df = records::data_field_record;
namespace ds = records::data_structure_table;

constexpr int32_t kDataFieldTable = 58;
constexpr int32_t kMemberTable = 59;
constexpr uint8_t kStructureType = 4;
constexpr uint8_t kUserField = 0;
constexpr uint8_t kPredefinedMember = 1;
constexpr uint8_t kDefaultStructureKind = 2;
// Carries its apostrophes in the text because it is used as it stands, without passing through
// MakeKvlName.
constexpr char kDefaultStructureName[] = "'Default Data Structure'";

// The field's KVL name: the base name between apostrophes, normalised by the host unless it is a
// predefined member's.
std::string DataFieldName(const HostServiceClient& host, const KvlDataField& field) {
    if (field.predefinedKind() == kPredefinedMember) return "'" + field.baseName() + "'";
    return MakeKvlName(host, field.baseName());
}

// Does not look for a field with the same id; the callers do that first. The returned pointer
// stays valid while the list grows, as the list holds owning pointers.
KvlDataField* AddDataField(const KvlLoadContext& c, const uint8_t* record) {
    auto field = std::make_unique<KvlDataField>(record);
    field->kvlName = DataFieldName(c.host, *field);
    c.objects.dataFields.push_back(std::move(field));
    return c.objects.dataFields.back().get();
}

// The data field of that id, read from the repository when the export has none yet.
KvlDataField* ReadDataField(const KvlLoadContext& c, int32_t id) {
    // A field that is a member of several structures is thus read and added once, and they all
    // share it.
    if (KvlDataField* known = c.objects.FindDataField(id)) return known;
    FoundHostRecords found = FindHostRecordsByKey(c.host, kDataFieldTable, 0, id);
    if (found.status != 0 || found.count() == 0 || found.recordSize < df::size.bytes) return nullptr;
    return AddDataField(c, found.record(0));
}

// Expects the field's KVL name to be set already, as AddDataField does. Any kind other than 0
// marks the structure as predefined, and kind 2 also makes it the export's default structure.
KvlStructure* AddStructure(const KvlLoadContext& c, const KvlDataField& field) {
    auto s = std::make_unique<KvlStructure>();
    s->name = field.kvlName;
    s->id = field.id();
    s->descriptionTextId = field.descriptionTextId();
    s->predefined = field.predefinedKind() != kUserField;
    c.objects.structures.push_back(std::move(s));
    KvlStructure* added = c.objects.structures.back().get();
    if (field.predefinedKind() == kDefaultStructureKind) c.objects.defaultStructure = added;
    return added;
}

// Members by their numbers: the smallest first, of equal numbers the later one first.
void OrderMembers(KvlStructure& s) {
    std::vector<KvlStructureMember> ordered;
    while (!s.members.empty()) {
        size_t pick = 0;
        // The comparison with "<=" lets the later of two equals win: members a, b, c numbered 3,
        // 1, 1 come out as c, b, a. If the first remaining member has a negative number, it is
        // taken at once whatever follows, so -1, -5 keeps its order.
        for (size_t i = 1; i < s.members.size(); ++i)
            if (s.members[i].sequence <= s.members[pick].sequence && !(pick == 0 && s.members[0].sequence < 0)) pick = i;
        ordered.push_back(s.members[pick]);
        // Erasing keeps the rest in sequence, on which the rule for equal numbers relies.
        s.members.erase(s.members.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    s.members = std::move(ordered);
}

}  // namespace

void LoadStructures(const KvlLoadContext& c) {
    CKvlExportObjects& o = c.objects;
    // The rows are copied out first, so the lookups by key in the loop below run after the walk
    // has ended.
    std::vector<std::vector<uint8_t>> members;
    WalkHostTable(c.host, kMemberTable, 0, static_cast<int32_t>(ds::size.bytes),
                  [&](const uint8_t* r) { members.emplace_back(r, r + ds::size.bytes); });
    for (const auto& bytes : members) {
        const RecordView r(bytes.data(), bytes.size());
        // A structure comes into being with its first member row; later rows for the same id find
        // it here.
        KvlStructure* structure = o.FindOwnStructure(r.get(ds::structure));
        if (structure == nullptr) {
            KvlDataField* field = ReadDataField(c, r.get(ds::structure));
            // Rows whose owner is unknown or not of the structure type are skipped. A field read
            // for this check stays in the export's list of data fields all the same.
            if (field == nullptr || field->type() != kStructureType) continue;
            structure = AddStructure(c, *field);
        }
        KvlDataField* member = ReadDataField(c, r.get(ds::member_field));
        // Drops only the member; the structure made for it above remains, even if it ends up
        // empty.
        if (member == nullptr) continue;
        std::string name = r.get(ds::member_name);
        name.erase(name.find_last_not_of(' ') + 1);
        // A member without a name of its own takes the KVL name of its field.
        if (name.empty()) name = member->kvlName;
        structure->members.push_back(
            KvlStructureMember{member, name, r.get(ds::long_text), r.get(ds::link_value), r.get(ds::position)});
    }
    // Sorted only after the last row, since the members of one structure need not arrive together
    // or in order.
    for (const auto& s : o.structures) OrderMembers(*s);

    std::vector<std::vector<uint8_t>> fields;
    WalkHostTable(c.host, kDataFieldTable, 0, static_cast<int32_t>(df::size.bytes),
                  [&](const uint8_t* r) { fields.emplace_back(r, r + df::size.bytes); });
    for (const auto& bytes : fields) {
        const RecordView r(bytes.data(), bytes.size());
        // Only user fields of the structure type become structures here; predefined ones do so
        // through member rows alone.
        if (r.get(df::system_kind) != kUserField || r.get(df::data_type) != kStructureType) continue;
        if (o.FindOwnStructure(r.get(df::key)) != nullptr) continue;
        // The field may be in the list already as a member of another structure. It is reused
        // then, so that no second entry with the same id arises.
        KvlDataField* field = o.FindDataField(r.get(df::key));
        AddStructure(c, field != nullptr ? *field : *AddDataField(c, bytes.data()));
    }
    if (o.defaultStructure == nullptr) {
        auto s = std::make_unique<KvlStructure>();
        s->name = kDefaultStructureName;
        o.structures.push_back(std::move(s));
        o.defaultStructure = o.structures.back().get();
    }
    for (const auto& bytes : fields) {
        const RecordView r(bytes.data(), bytes.size());
        // Predefined fields that no member row brought in are added now, without a structure.
        if (r.get(df::system_kind) != kUserField && o.FindDataField(r.get(df::key)) == nullptr) AddDataField(c, bytes.data());
    }
    // Runs last because an alias may name a structure created after it. If structure 12 refers to
    // 30, its alias points at structure 30; a reference to 0, to itself or to an id without a
    // structure sets none.
    for (const auto& s : o.structures) {
        const KvlDataField* field = s->id != 0 ? o.FindDataField(s->id) : nullptr;
        if (field == nullptr || field->referredStructure() == 0 || field->referredStructure() == s->id) continue;
        if (KvlStructure* target = o.FindOwnStructure(field->referredStructure())) s->alias = target;
    }
}
