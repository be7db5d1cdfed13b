// Structures from the repository: data fields (table 58), members (59) and verbs (117), read by
// keyed search through the library's host window. Every text taken from a record is trimmed. A
// failed or empty request gives a null field, an empty name or no members; nothing is reported.
#include "libs/integration/bo_structure.h"
#include "libs/integration/found_records.h"
#include "libs/integration/text_rules.h"

#include "platform/win32/bytes.h"
#include "shared/hostclient/host_note_text.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_data_records.h"
#include "shared/records/other_records.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <strings.h>

namespace {

namespace field_rec = records::data_field_record;
namespace member_rec = records::data_structure_table;
namespace verb_rec = records::data_field_verb_table;

// Offsets of table 59 beyond those the shared layout names.
constexpr size_t kMemberMessageName = 17;
// The 36 bytes from 17 end at 52, just ahead of the 32-bit value at 53.
constexpr size_t kMemberMessageWidth = 36;
// Holds the id of a note, not the text itself; ReadNoteText fetches that.
constexpr size_t kMemberDocumentation = 53;
constexpr size_t kMemberArraySize = 57;
constexpr size_t kMemberName = 61;
constexpr size_t kMemberNameWidth = 100;  // bytes 61 to 160; a 32-bit value follows at 161
// One note id for three flags, told apart by the part number given to ReadNoteText.
constexpr size_t kMemberFlagNotes = 165;

FoundHostRecords FindDataField(int32_t key) { return FindHostRecordsByKey(58, 0, key); }

// 1 for "true", 0 for "false" (any letter case); anything else leaves the flag 0.
uint8_t FlagFromNote(const std::string& note) { return strcasecmp(note.c_str(), "true") == 0 ? 1 : 0; }

}  // namespace

// The pointers belong to the structure and hold only while its fields stay in place. The sort is
// stable, so fields with equal Order keep their stored sequence: orders 3, 1, 1 come out as the
// second, third and first field.
std::vector<CBoField*> CBoStructure::FieldsInOrder() const {
    std::vector<CBoField*> out;
    for (const auto& field : Fields) out.push_back(field.get());
    std::stable_sort(out.begin(), out.end(), [](const CBoField* a, const CBoField* b) { return a->Order < b->Order; });
    return out;
}

// Turns the repository's type into the code that SchemaTypeName and the writer use. Several types
// can share a code, so the mapping cannot be reversed: 1 and 7 both give 1, an int. Unknown types
// become 4, a string.
int32_t MapDataFieldType(uint8_t dataFieldType) {
    switch (dataFieldType) {
    case 1:
    case 7: return 1;
    case 2: return 2;
    case 3:
    case 8: return 0;
    case 4: return 7;
    case 5: return 9;
    case 6: return 8;
    case 9: return 5;
    case 10: return 3;
    default: return 4;
    }
}

// Mode 1 adds the marker that MessageNameFromAppInfo looks for, so "CUST" becomes
// "CUST;type=pcdata;" and can be turned back. Other modes than 0 and 1 give empty text.
std::string FormatAppInfo(const std::string& text, int32_t mode) {
    if (text.empty()) return {};
    if (mode == 0) return text;
    if (mode == 1) return text + ";type=pcdata;";
    return {};
}

std::string MessageNameFromAppInfo(const std::string& text) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) return {};
    // The search starts at the first semicolon itself, so the marker may follow the name at once
    // or after other entries: "CUST;x=1;type=pcdata;" also gives "CUST". Without the marker the
    // text is not taken as holding a message name.
    if (text.find(";type=pcdata;", semicolon) == std::string::npos) return {};
    return text.substr(0, semicolon);
}

bool FirstFieldIsKey(const CBoStructure* structure) {
    if (!structure || structure->Fields.empty()) return false;
    // Looks at the first field as stored, not at the one with the lowest Order.
    return structure->Fields.front()->IsKey == 1;
}

// Letter case is ignored. The pointer returned belongs to the list and is valid only while the
// list keeps that structure.
CBoStructure* FindStructureByBoName(const CBoStructureList& list, const std::string& name) {
    for (const auto& structure : list)
        if (strcasecmp(structure->BoName.c_str(), name.c_str()) == 0) return structure.get();
    return nullptr;
}

// The locks are held for the whole life of the codec, so its searches run under them. Each
// position in locks_ belongs to one pair of numbers, which the destructor has to repeat exactly.
CBoSchemaCodec::CBoSchemaCodec() {
    const HostServiceClient& host = LibraryHost();
    locks_[0] = host.RequestLockRepoTable(59, 1);
    locks_[1] = host.RequestLockRepoTable(58, 0);
    locks_[2] = host.RequestLockRepoTable(58, 2);
    locks_[3] = host.RequestLockRepoTable(59, 2);
    locks_[4] = host.RequestLockRepoTable(117, 1);
}

CBoSchemaCodec::~CBoSchemaCodec() {
    const HostServiceClient& host = LibraryHost();
    host.RequestReleaseRepoTable(locks_[0], 59, 1);
    host.RequestReleaseRepoTable(locks_[1], 58, 0);
    host.RequestReleaseRepoTable(locks_[2], 58, 2);
    host.RequestReleaseRepoTable(locks_[3], 59, 2);
    host.RequestReleaseRepoTable(locks_[4], 117, 1);
}

// Only codes 0 to 4 carry the schema prefix. The other names are bare, so the writer calls this
// just for the simple types 0 to 3 and forms the rest itself.
std::string CBoSchemaCodec::SchemaTypeName(int32_t code) const {
    switch (code) {
    case 0: return prefix + "boolean";
    case 1: return prefix + "int";
    case 2: return prefix + "float";
    case 3: return prefix + "double";
    case 4: return prefix + "string";
    case 5: return "Date";
    case 6: return "LongText";
    case 7: return "businessObject";
    case 8: return "dateTime";
    case 9: return "time";
    default: return {};
    }
}

// A chain of link keys that comes back to a record already visited ends with an empty name, so a
// damaged repository cannot make the lookup run for ever.
std::string CBoSchemaCodec::GetDataFieldDisplayName(int32_t key) const {
    std::set<int32_t> visited;
    for (;;) {
        // A key seen before means the links run in a circle.
        if (!visited.insert(key).second) return {};
        const FoundHostRecords found = FindDataField(key);
        if (!FoundOne(found)) return {};
        const int32_t link = FoundInt(found, 0, field_rec::main_field.offset);
        // A record without a positive link ends the chain and supplies the name. If record 10
        // links to 20 and 20 has link 0, the name comes from 20.
        if (link <= 0) return FoundText(found, 0, field_rec::system_manager_name.offset, field_rec::system_manager_name.width);
        key = link;
    }
}

// Gives what the data field itself knows. For a structure's member, LoadStructureFields then
// replaces the name and message name and adds the order, sizes and flags.
std::unique_ptr<CBoField> CBoSchemaCodec::BuildFieldFromDataField(int32_t key) const {
    const FoundHostRecords found = FindDataField(key);
    if (!FoundOne(found)) return nullptr;
    auto field = std::make_unique<CBoField>();
    field->DefaultValue = FoundText(found, 0, field_rec::initial_value.offset, field_rec::initial_value.width);
    field->Name = FoundText(found, 0, field_rec::system_manager_name.offset, field_rec::system_manager_name.width);
    field->FieldName = FoundText(found, 0, field_rec::name.offset, field_rec::name.width);
    field->MessageName = FoundText(found, 0, field_rec::identifier.offset, field_rec::identifier.width);
    field->Length = FoundInt(found, 0, field_rec::length.offset);
    field->SchemaTypeCode = MapDataFieldType(FoundByte(found, 0, field_rec::data_type.offset));
    // A string of up to 255 stays code 4; from 256 on it is long text, code 6.
    if (field->SchemaTypeCode == 4 && field->Length > 255) field->SchemaTypeCode = 6;
    // The child's name comes from the end of the link chain, the same lookup BuildStructure uses
    // for BoName, so the two names match.
    if (field->SchemaTypeCode == 7) field->ChildName = GetDataFieldDisplayName(key);
    return field;
}

void CBoSchemaCodec::LoadStructureFields(int32_t structureKey, CBoStructure& structure) const {
    const FoundHostRecords members = FindHostRecordsByKey(59, 1, structureKey);
    if (members.status != 0) return;
    for (size_t i = 0; i < members.count(); ++i) {
        std::unique_ptr<CBoField> field = BuildFieldFromDataField(FoundInt(members, i, member_rec::member_field.offset));
        // A member whose data field cannot be found is left out, and the remaining members are
        // still read.
        if (!field) continue;
        field->Order = FoundInt(members, i, member_rec::position.offset);
        // From here on the member's own texts take the place of those read from the data field.
        field->MessageName = FoundText(members, i, kMemberMessageName, kMemberMessageWidth);
        field->Name = FoundText(members, i, kMemberName, kMemberNameWidth);
        field->ArraySize = FoundInt(members, i, kMemberArraySize);
        // Must follow the message name just read, since the app info is made from it.
        field->AppSpecificInfo = FormatAppInfo(field->MessageName, 1);
        field->Description = ReadNoteText(FoundInt(members, i, kMemberDocumentation), 0);
        const int32_t flags = FoundInt(members, i, kMemberFlagNotes);
        // Parts 1, 2 and 3 of the same note hold the required, foreign-key and key flags in that
        // order.
        field->Required = FlagFromNote(ReadNoteText(flags, 1));
        field->IsForeignKey = FlagFromNote(ReadNoteText(flags, 2));
        field->IsKey = FlagFromNote(ReadNoteText(flags, 3));
        // Any array size other than 0, a negative one included, marks the field as an array.
        field->ArrayFlag = field->ArraySize != 0 ? 1 : 0;
        structure.Fields.push_back(std::move(field));
    }
}

void CBoSchemaCodec::LoadStructureVerbs(int32_t structureKey, CBoStructure& structure) const {
    const FoundHostRecords verbs = FindHostRecordsByKey(verb_rec::table.number, verb_rec::data_field_index, structureKey);
    if (verbs.status != 0) return;
    for (size_t i = 0; i < verbs.count(); ++i) {
        // Verbs keep the order of the search result, which is also the order the writer puts them
        // into the schema.
        auto verb = std::make_unique<CBoVerb>();
        verb->AppSpecificInfo = ReadNoteText(FoundInt(verbs, i, verb_rec::app_info_text.offset), 0);
        verb->Name = FoundText(verbs, i, verb_rec::name.offset, verb_rec::name.width);
        structure.VerbList.Verbs.push_back(std::move(verb));
    }
}

std::unique_ptr<CBoStructure> CBoSchemaCodec::BuildStructure(const CStructureEntry& entry) const {
    auto structure = std::make_unique<CBoStructure>();
    structure->BoName = TrimmedText(GetDataFieldDisplayName(entry.Key));
    structure->MessageName = TrimmedText(entry.MessageName);
    structure->StructureName = TrimmedText(entry.StructureName);
    // The schema name becomes the file name and the namespace in mode 0, and AddStructureUnique
    // compares it to find duplicates.
    structure->SchemaName = structure->BoName;
    structure->VerbList.AppSpecificInfo = FormatAppInfo(entry.MessageName, 0);
    // A failed search for fields or verbs leaves that list empty; the structure is returned all
    // the same.
    LoadStructureFields(entry.Key, *structure);
    LoadStructureVerbs(entry.Key, *structure);
    return structure;
}

bool CBoSchemaCodec::AddStructureUnique(const CStructureEntry& entry, CBoStructureList& list) const {
    // The duplicate test needs only the name, so it comes before BuildStructure and spares the
    // searches for fields and verbs. Letter case is ignored.
    const std::string name = GetDataFieldDisplayName(entry.Key);
    for (const auto& structure : list)
        if (strcasecmp(structure->SchemaName.c_str(), name.c_str()) == 0) return false;
    std::unique_ptr<CBoStructure> built = BuildStructure(entry);
    if (!built) return false;
    list.push_back(std::move(built));
    return true;
}

bool CBoSchemaCodec::AddStructureByKey(int32_t key, int32_t overwriteState, CBoStructureList& list) const {
    CStructureEntry entry;
    entry.Key = key;
    entry.OverwriteState = overwriteState;
    const FoundHostRecords found = FindDataField(key);
    if (FoundOne(found)) {
        const int32_t link = FoundInt(found, 0, field_rec::main_field.offset);
        // A linked field takes its definition from the record it links to, and a field without a
        // link is its own definition.
        entry.DefinitionKey = link > 0 ? link : FoundInt(found, 0, field_rec::key.offset);
        entry.StructureName = FoundText(found, 0, field_rec::name.offset, field_rec::name.width);
        entry.MessageName = FoundText(found, 0, field_rec::identifier.offset, field_rec::identifier.width);
        entry.SmName = FoundText(found, 0, field_rec::system_manager_name.offset, field_rec::system_manager_name.width);
    }
    return AddStructureUnique(entry, list);
}

std::string CBoSchemaCodec::ReadNoteText(int32_t id, int32_t n) const {
    // Callers use 0 for documentation and app info and 1 to 3 for the flag parts; other numbers
    // give empty text without asking the host.
    if (n < 0 || n > 3) return {};
    // The host call counts one lower, so part 1 is passed as 0 and part 0 as -1.
    return ReadHostNoteText(LibraryHost(), id, n - 1);
}
