// The export's organisation objects and their finders.
#include "libs/wfexport/export_objects.h"

#include "libs/wfexport/topology_settings.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cctype>

namespace {

namespace df = records::data_field_record;
namespace emp = records::employee_table;
namespace att = records::attachment_table;
namespace srv = records::server_table;

// The limit counts the bare name, before FindProgramByName adds its two apostrophes: 36 bytes are
// still looked up, 37 are not.
constexpr size_t kLongestProgramName = 36;

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a signed char holds for bytes above 127.
std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Serves the types that keep their id as a plain data member. With duplicate ids the earliest in
// the list wins; the list still owns the object returned.
template <class T>
T* FindById(const std::vector<std::unique_ptr<T>>& list, int32_t id) {
    for (const auto& item : list)
        if (item->id == id) return item.get();
    return nullptr;
}

}  // namespace

// Nothing is decoded here: each accessor below reads its field from the record when it is called.
KvlDataField::KvlDataField(const uint8_t* r) : record(r, df::size.bytes) {}
int32_t KvlDataField::id() const { return record.get(df::key); }
uint8_t KvlDataField::type() const { return record.get(df::data_type); }
int32_t KvlDataField::descriptionTextId() const { return record.get(df::long_text); }
uint8_t KvlDataField::predefinedKind() const { return record.get(df::system_kind); }
int32_t KvlDataField::referredStructure() const { return record.get(df::main_field); }
std::string KvlDataField::baseName() const {
    std::string name = record.get(df::identifier);
    // Only trailing blanks go. For "AB  " the last other character is at 1, so erase(2) leaves
    // "AB". For an empty or all-blank name the search gives npos, npos + 1 wraps to 0, and the
    // whole string is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

int32_t KvlServerEntry::id() const { return record.get(srv::key); }

KvlPerson::KvlPerson(const uint8_t* r) : record(r, emp::size.bytes) {}
int32_t KvlPerson::id() const { return record.get(emp::key); }
int32_t KvlPerson::organisationId() const { return record.get(emp::unit); }
int32_t KvlPerson::systemId() const { return record.get(emp::system); }

KvlPlatform::KvlPlatform(const uint8_t* r) : record(r, att::size.bytes) {}
int32_t KvlPlatform::id() const { return record.get(att::key); }
uint8_t KvlPlatform::kind() const { return record.get(att::platform_kind); }
int32_t KvlPlatform::owningProgram() const { return record.get(att::owner); }

KvlProgram::KvlProgram() = default;
// Defined here and not in the header, because destroying the settings pointer needs the full
// KvlProgramSettings type, which the header only declares.
KvlProgram::~KvlProgram() = default;

CKvlExportObjects::CKvlExportObjects() = default;
CKvlExportObjects::~CKvlExportObjects() = default;

KvlOrganisationUnit* CKvlExportObjects::FindOrganisationUnit(int32_t id) const { return FindById(units, id); }

// Has its own loop because a person's id is read from its record through id(), while FindById
// reads a data member. Platforms and data fields are the same.
KvlPerson* CKvlExportObjects::FindPerson(int32_t id) const {
    for (const auto& p : persons)
        if (p->id() == id) return p.get();
    return nullptr;
}

KvlRole* CKvlExportObjects::FindRole(int32_t id) const { return FindById(roles, id); }
KvlProgram* CKvlExportObjects::FindProgram(int32_t id) const { return FindById(programs, id); }

KvlProgram* CKvlExportObjects::FindProgramByName(const std::string& name) const {
    if (name.size() > kLongestProgramName) return nullptr;
    // Stored program names carry their apostrophes, so the caller passes the name without them:
    // Foo is compared as 'foo'.
    const std::string wanted = Lowered("'" + name + "'");
    for (const auto& p : programs)
        if (Lowered(p->name) == wanted) return p.get();
    return nullptr;
}

KvlPlatform* CKvlExportObjects::FindPlatform(int32_t id) const {
    for (const auto& p : platforms)
        if (p->id() == id) return p.get();
    return nullptr;
}

std::vector<KvlPlatform*> CKvlExportObjects::PlatformsOfProgram(int32_t programId) const {
    std::vector<KvlPlatform*> found;
    for (const auto& p : platforms) {
        if (p->owningProgram() != programId) continue;
        // The first platform of a kind wins: kinds 1, 1, 3 in the list give the first and the
        // third.
        const bool kindTaken =
            std::any_of(found.begin(), found.end(), [&](const KvlPlatform* f) { return f->kind() == p->kind(); });
        if (kindTaken) continue;
        found.push_back(p.get());
        // The same constant sizes the platforms array of KvlProgram, so the result fits there.
        if (found.size() == KvlProgram::kMaximumPlatforms) break;
    }
    return found;
}

KvlStructure* CKvlExportObjects::FindOwnStructure(int32_t id) const { return FindById(structures, id); }

// Follows one alias only, not a chain of them; FindMemberByDataFieldId is the one that walks the
// whole chain.
KvlStructure* CKvlExportObjects::FindStructure(int32_t id) const {
    KvlStructure* s = FindOwnStructure(id);
    return s != nullptr && s->alias != nullptr ? s->alias : s;
}

const KvlStructureMember* FindMemberByDataFieldId(const KvlStructure* structure, int32_t fieldId) {
    // Structures already visited, compared by address. With A aliasing B and B aliasing A, both
    // are searched once and the second visit to A ends the loop.
    std::vector<const KvlStructure*> searched;
    for (const KvlStructure* s = structure; s != nullptr; s = s->alias) {
        if (std::find(searched.begin(), searched.end(), s) != searched.end()) break;
        searched.push_back(s);
        for (const KvlStructureMember& m : s->members)
            if (m.field != nullptr && m.field->id() == fieldId) return &m;
    }
    return nullptr;
}

KvlDataField* CKvlExportObjects::FindDataField(int32_t id) const {
    for (const auto& f : dataFields)
        if (f->id() == id) return f.get();
    return nullptr;
}

// Both kinds share one list, so an entry with the right id but the other kind is passed over.
KvlQueueManagerOrNode* CKvlExportObjects::FindQueueManagerOrNode(int32_t id, uint8_t kind) const {
    for (const auto& q : queueManagersAndNodes)
        if (q->id == id && q->kind == kind) return q.get();
    return nullptr;
}

// Servers are held by value, so the pointer holds only until the list grows.
KvlServerEntry* CKvlExportObjects::FindServer(int32_t id) {
    for (KvlServerEntry& s : servers)
        if (s.id() == id) return &s;
    return nullptr;
}

// Takes a record id of table 91, not a key of the server list. An entry may itself hold a null
// server, so null does not prove that the id is absent.
CServer* CKvlExportObjects::FindServerObject(int32_t recordId) const {
    for (const KvlServerMapEntry& e : serverMap)
        if (e.recordId == recordId) return e.server;
    return nullptr;
}

// Searches by the program the link names, while FindModelLink searches by the link's own id. With
// several links to one program the first is returned.
const KvlModelLink* CKvlExportObjects::FindModelLinkOfProgram(int32_t programId) const {
    for (const KvlModelLink& l : modelLinks)
        if (l.programId == programId) return &l;
    return nullptr;
}

const KvlModelLink* CKvlExportObjects::FindModelLink(int32_t id) const {
    for (const KvlModelLink& l : modelLinks)
        if (l.id == id) return &l;
    return nullptr;
}
