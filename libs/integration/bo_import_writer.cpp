// Writing imported structures into the repository. An existing data field that an imported member
// reuses keeps every byte the import does not set; names are made unique before they are stored and
// cut to their fields.
#include "libs/integration/bo_import.h"

#include "libs/integration/objara_frame.h"
#include "libs/integration/text_rules.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_data_records.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace {

namespace field_rec = records::data_field_record;

// Stores structures read from schema files as fixed-size records: a data-field record for the
// structure and member records that join it to data fields or other structures. WriteStructure is
// the main path; it settles the structure's own record and key, clears old members on replacement,
// then creates verbs and members. Member names are tested against records already stored, so a
// member has to be written before the next one is named. ImportOrder has to run first, so that
// held structures have their keys when their holders are written.
constexpr size_t kFieldRecordBytes = 348;
constexpr size_t kMemberRecordBytes = 222;
// The member record also holds its own key at 0, the structure's key at 4, the data field's key at
// 8 and the order at 12. The offsets follow from the widths: the message name at 17 with 36 bytes
// ends at the documentation note at 53, then come two four-byte values and the name at 61.
constexpr size_t kImportMemberMessageAt = 17;
constexpr size_t kImportMemberMessageWidth = 36;
constexpr size_t kImportMemberDocumentationAt = 53;
constexpr size_t kImportMemberArraySizeAt = 57;
constexpr size_t kImportMemberNameAt = 61;
constexpr size_t kImportMemberNameWidth = 100;
constexpr size_t kImportMemberFlagsAt = 165;
constexpr int32_t kMostNumbers = 9999;

// Puts the text into a field of that width, cut so that a terminator fits.
void PutField(uint8_t* record, size_t offset, size_t width, const std::string& text) {
    // Clears the whole width first, so a shorter text leaves no rest of an old one. A 36-byte
    // field takes at most 35 characters and a zero.
    std::memset(record + offset, 0, width);
    std::memcpy(record + offset, text.data(), std::min(text.size(), width - 1));
}

// The length search stops at the field's end, so a text that fills its field without a terminator
// does not run into the next one.
std::string FieldText(const uint8_t* record, size_t offset, size_t width) {
    const auto* p = reinterpret_cast<const char*>(record) + offset;
    return TrimmedText(std::string(p, strnlen(p, width)));
}

int32_t NewNote(const std::string& text) { return LibraryHost().RequestStoreNewNoteText(text.c_str()); }

// The candidate in a 100-byte buffer through the host's text services, cut to the field's width.
std::string Normalised(std::string candidate, int32_t mode) {
    char buffer[100] = {};
    // At most 99 characters go in, which leaves the last byte zero.
    std::memcpy(buffer, candidate.data(), std::min<size_t>(candidate.size(), sizeof buffer - 1));
    const HostServiceClient& host = LibraryHost();
    if (mode == 0) {
        host.RequestTrimName(buffer, 31);
        host.RequestSanitizeIdentifier(buffer, 32);
        host.RequestClearTextTailBytes(buffer, 31);
    } else if (mode == 1) {
        host.RequestTrimName(buffer, 79);
        host.RequestSanitizeIdentifier(buffer, 80);
        host.RequestClearTextTailBytes(buffer, 79);
    } else {
        host.RequestTrimName(buffer, 34);
        host.RequestPadWithBlanks(buffer, 35);
        host.RequestClearTextTailBytes(buffer, 34);
    }
    // Put back because the host calls work on the buffer; the text then ends inside it whatever
    // they left there.
    buffer[sizeof buffer - 1] = 0;
    // A data-field name is stored blank-padded to its 35 characters, as the data fields dialog
    // stores names and finds them by name.
    if (mode == 2) return std::string(buffer, strnlen(buffer, 35));
    // Mode 1 is the longer member name with 79 characters, mode 0 the message name with 31.
    // Trimming before the cut keeps outer blanks from using up that room.
    const size_t limit = mode == 1 ? 79 : 31;
    std::string text = TrimmedText(std::string(buffer, strnlen(buffer, sizeof buffer)));
    return text.size() > limit ? text.substr(0, limit) : text;
}

int32_t Digits(int32_t n) { return static_cast<int32_t>(std::to_string(n).size()); }

// Returns a free name unchanged. Otherwise a number is added to the original text, not to the last
// attempt: when Total and Total1 are taken, the next candidate is Total2, not Total12.
template <class InUse>
std::string UniqueName(const std::string& name, int32_t limit, const InUse& inUse) {
    std::string candidate = name;
    std::string work = name;
    for (int32_t n = 1; inUse(candidate) && n <= kMostNumbers; ++n) {
        limit -= Digits(n);
        if (limit < 1) break;
        if (static_cast<size_t>(limit - 1) < work.size()) work[static_cast<size_t>(limit - 1)] = '~';
        candidate = work.substr(0, static_cast<size_t>(limit)) + std::to_string(n);
    }
    return candidate;
}

// Gathers the type 4 records linked to the key, then follows the key's own main field and repeats
// there. For key 12 with main field 5, the records linked to 12 come first, then those linked to
// 5. A key of 0 ends the walk, and the set of seen keys ends it when the links form a ring.
void CollectLinked(int32_t key, std::vector<int32_t>& keys, std::set<int32_t>& seen) {
    if (key <= 0 || !seen.insert(key).second) return;
    const HostServiceClient& host = LibraryHost();
    const int32_t lock = host.RequestLockRepoTable(58, 10);
    const FoundHostRecords linked = FindHostRecordsByKey(58, 10, key);
    for (size_t i = 0; linked.status == 0 && linked.recordSize >= kFieldRecordBytes && i < linked.count(); ++i)
        if (linked.record(i)[field_rec::data_type.offset] == 4) keys.push_back(bytes::load_i32(linked.record(i), 0));
    // Released before the recursion, which locks the same table again; the keys have been copied
    // out by then.
    host.RequestReleaseRepoTable(lock, 58, 10);
    const FoundHostRecords own = FindHostRecordsByKey(58, 0, key);
    if (own.status == 0 && own.count() == 1 && own.recordSize >= kFieldRecordBytes)
        CollectLinked(bytes::load_i32(own.record(0), field_rec::main_field.offset), keys, seen);
}

// The caller's buffer needs room for 348 bytes. It is zeroed first, so after false it holds no old
// data. Anything but exactly one match counts as not found.
bool ReadDataField(int32_t key, uint8_t* record) {
    std::memset(record, 0, kFieldRecordBytes);
    const FoundHostRecords found = FindHostRecordsByKey(58, 0, key);
    if (found.status != 0 || found.count() != 1 || found.recordSize < kFieldRecordBytes) return false;
    std::memcpy(record, found.record(0), kFieldRecordBytes);
    return true;
}

// Compares trimmed text without regard to case, since names are stored padded with blanks. The
// first match wins, and 0 means none.
int32_t FindDataFieldKey(const std::string& name, uint8_t type) {
    const FoundHostRecords found = FindHostRecords(58, 2, &type, 1);
    for (size_t i = 0; found.status == 0 && found.recordSize >= kFieldRecordBytes && i < found.count(); ++i)
        if (SameTextNoCase(FieldText(found.record(i), field_rec::name.offset, 36), TrimmedText(name)))
            return bytes::load_i32(found.record(i), 0);
    return 0;
}

// Removes the member records with their notes, and the structure's verbs; the data fields the
// members refer to stay.
void DeleteStructureMembers(int32_t key) {
    const HostServiceClient& host = LibraryHost();
    const FoundHostRecords members = FindHostRecordsByKey(59, 1, key);
    for (size_t i = 0; members.status == 0 && members.recordSize >= kMemberRecordBytes && i < members.count(); ++i) {
        const uint8_t* member = members.record(i);
        // Both notes go with the member, since WriteMemberRecord creates two new ones for each
        // record it stores.
        host.RequestDeleteLongText(bytes::load_i32(member, kImportMemberDocumentationAt), 0);
        host.RequestDeleteLongText(bytes::load_i32(member, kImportMemberFlagsAt), 0);
        host.RequestWriteRepoRecord(3, 59, member);
    }
    DeleteAllRelatedVerbs(key, ObjaraHostWindow());
}

// The organisation's data structure of that business-object (system manager) name; 0 when none.
int32_t FindOrganisationStructure(const std::string& boName) {
    // An empty name would otherwise match a structure stored without a system manager name.
    if (boName.empty()) return 0;
    const uint8_t type = 4;
    const FoundHostRecords found = FindHostRecords(58, 2, &type, 1);
    for (size_t i = 0; found.status == 0 && found.recordSize >= kFieldRecordBytes && i < found.count(); ++i)
        if (SameTextNoCase(FieldText(found.record(i), field_rec::system_manager_name.offset, 100), TrimmedText(boName)))
            return bytes::load_i32(found.record(i), 0);
    return 0;
}

// Joins a record of table 58, a data field or a structure, to the structure as its member.
void WriteMemberRecord(const CBoField& field, int32_t structureKey, int32_t memberKey) {
    uint8_t record[kMemberRecordBytes] = {};
    const HostServiceClient& host = LibraryHost();
    bytes::store_i32(record, 0, host.RequestNextRepoKey(59));
    bytes::store_i32(record, 4, structureKey);
    bytes::store_i32(record, 8, memberKey);
    bytes::store_i32(record, 12, field.Order);
    // Checked against the members already stored for this structure: a second member called Id
    // becomes Id1.
    PutField(record, kImportMemberMessageAt, kImportMemberMessageWidth, UniqueMemberName(field.MessageName, structureKey, 0));
    bytes::store_i32(record, kImportMemberDocumentationAt, NewNote(field.Description));
    // An array keeps its size, so that it is exported as an array again.
    bytes::store_i32(record, kImportMemberArraySizeAt, field.ArrayFlag == 1 ? std::max(field.ArraySize, 1) : 0);
    PutField(record, kImportMemberNameAt, kImportMemberNameWidth, UniqueMemberName(field.Name, structureKey, 1));
    bytes::store_i32(record, kImportMemberFlagsAt, NewNote(FlagsNote(field)));
    host.RequestWriteRepoRecord(1, 59, record);
}

void WriteStructureMember(const CBoField& field, int32_t structureKey) {
    const HostServiceClient& host = LibraryHost();
    const uint8_t type = MapSchemaTypeToDataFieldType(field.SchemaTypeCode);
    if (field.SchemaTypeCode == 7) {
        // The structure the member holds is linked as it is; its own record is not the member's to
        // change.
        int32_t child = field.ChildStructure ? field.ChildStructure->StructureKey : 0;
        // A structure written earlier in this import already carries its key; the organisation is
        // searched by name only when there is none. When neither gives a key, the member goes on
        // below as a data field of type 4.
        if (child <= 0) child = FindOrganisationStructure(field.ChildName);
        if (child > 0) {
            for (int32_t linked : CollectLinkedStructures(child)) WriteMemberRecord(field, structureKey, linked);
            WriteMemberRecord(field, structureKey, child);
            return;
        }
    }
    // Name and type both have to match for a field to be reused. If Amount exists as type 1 and
    // the import brings Amount with schema code 2, which maps to type 2, nothing is found here and
    // the new field is named Amount1.
    const int32_t existing = FindDataFieldKey(field.FieldName, type);
    uint8_t record[kFieldRecordBytes] = {};
    if (existing == 0 || !ReadDataField(existing, record)) {
        std::memset(record, 0, sizeof record);
        bytes::store_i32(record, 0, host.RequestNextRepoKey(58));
        PutField(record, field_rec::name.offset, 36, UniqueDataFieldName(field.FieldName));
    } else {
        PutField(record, field_rec::name.offset, 36, field.FieldName);
    }
    record[field_rec::data_type.offset] = type;
    PutField(record, field_rec::initial_value.offset, 36, field.DefaultValue);
    bytes::store_i32(record, field_rec::long_text.offset, NewNote(field.Description));
    bytes::store_i32(record, field_rec::length.offset, field.Length);
    // Worked out before the member record is stored: afterwards the member's own names would count
    // as taken, and the data field would get different ones.
    PutField(record, field_rec::identifier.offset, 36, UniqueMemberName(field.MessageName, structureKey, 0));
    PutField(record, field_rec::system_manager_name.offset, 100, UniqueMemberName(field.Name, structureKey, 1));
    host.RequestWriteRepoRecord(existing != 0 ? 2 : 1, 58, record);
    // The key sits in the first four bytes in both cases, whether the record was read or newly
    // made.
    const int32_t key = bytes::load_i32(record, 0);
    for (int32_t linked : CollectLinkedStructures(key)) WriteMemberRecord(field, structureKey, linked);
    WriteMemberRecord(field, structureKey, key);
}

}  // namespace

uint8_t MapSchemaTypeToDataFieldType(int32_t code) {
    switch (code) {
    case 0: return 3;
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 5:
    case 8:
    case 9: return 9;
    case 7: return 4;
    default: return 0;
    }
}

std::string FlagsNote(const CBoField& field) {
    auto element = [](int n, const std::string& value) {
        const std::string tag = "Note" + std::to_string(n);
        return "<" + tag + ">" + value + "</" + tag + ">";
    };
    std::string note = element(0, field.Required == 1 ? "true" : "false") +
                       element(1, field.IsForeignKey == 1 ? "true" : "false") +
                       element(2, field.IsKey == 1 ? "true" : "false");
    // An ArrayFlag other than 0, 1 or 2 leaves Note3 out. A required key that is no foreign key
    // and has ArrayFlag 1 gives true, false, true and Multiple in Note0 to Note3.
    if (field.ArrayFlag == 1) note += element(3, "Multiple");
    else if (field.ArrayFlag == 0) note += element(3, "One");
    else if (field.ArrayFlag == 2) note += element(3, "Disable");
    return note + element(4, field.AppSpecificInfo);
}

std::string UniqueMemberName(const std::string& name, int32_t structureKey, int32_t mode) {
    // Read anew on every call, so names stored by the previous member of the same import are seen
    // as taken.
    const FoundHostRecords members = FindHostRecordsByKey(59, 1, structureKey);
    const size_t at = mode == 0 ? kImportMemberMessageAt : kImportMemberNameAt;
    const size_t width = mode == 0 ? kImportMemberMessageWidth : kImportMemberNameWidth;
    auto inUse = [&](const std::string& candidate) {
        for (size_t i = 0; members.status == 0 && members.recordSize >= kMemberRecordBytes && i < members.count(); ++i)
            if (SameTextNoCase(FieldText(members.record(i), at, width), candidate)) return true;
        return false;
    };
    return Normalised(UniqueName(name, mode == 0 ? 33 : 80, inUse), mode);
}

std::string UniqueDataFieldName(const std::string& name) {
    std::vector<std::string> used;
    // Collects names without regard to type, so a new field also avoids the name of a field of
    // another type. The names are trimmed here, which lets the blank-padded ones compare equal to
    // plain text.
    WalkHostTable(58, 0, static_cast<int32_t>(kFieldRecordBytes),
                  [&](const uint8_t* record) { used.push_back(FieldText(record, field_rec::name.offset, 36)); });
    auto inUse = [&](const std::string& candidate) {
        return std::any_of(used.begin(), used.end(), [&](const std::string& each) { return SameTextNoCase(each, candidate); });
    };
    return Normalised(UniqueName(name, 33, inUse), 2);
}

std::vector<int32_t> CollectLinkedStructures(int32_t key) {
    std::vector<int32_t> keys;
    std::set<int32_t> seen;
    CollectLinked(key, keys, seen);
    return keys;
}

std::vector<CBoStructure*> ImportOrder(const CBoStructureList& structures) {
    // Fills only missing links. A name that is not in the list leaves the pointer null, and the
    // member writer then looks for the structure in the organisation.
    for (const auto& structure : structures)
        for (const auto& field : structure->Fields)
            if (field->SchemaTypeCode == 7 && !field->ChildStructure)
                field->ChildStructure = FindStructureByBoName(structures, field->ChildName);
    std::vector<CBoStructure*> order;
    // One set holds the finished structures, the other those on the current path. With Order
    // holding Customer and Customer holding Address, the result is Address, Customer, Order,
    // whatever order the list has. If A and B hold each other and A comes first in the list, B is
    // placed before A.
    std::set<const CBoStructure*> placed, visiting;
    // Depth first, children before their holder; a structure met again on its own path (one that
    // holds itself) is placed where it was met first.
    std::function<void(CBoStructure*)> place = [&](CBoStructure* structure) {
        if (placed.count(structure) || !visiting.insert(structure).second) return;
        for (const auto& field : structure->Fields)
            if (field->SchemaTypeCode == 7 && field->ChildStructure) place(field->ChildStructure);
        visiting.erase(structure);
        if (placed.insert(structure).second) order.push_back(structure);
    };
    for (const auto& structure : structures) place(structure.get());
    return order;
}

bool WriteStructure(CBoStructure& structure) {
    const HostServiceClient& host = LibraryHost();
    uint8_t record[kFieldRecordBytes] = {};
    const std::string& appInfo = structure.VerbList.AppSpecificInfo;
    const bool replace = structure.OverwriteState == 1;
    // Any state but 1 and 2 ends here, before the first write to the host.
    if (structure.OverwriteState != 1 && structure.OverwriteState != 2) return false;
    if (replace) {
        // A replacement needs a key and a readable record, and both are checked before anything is
        // changed. The record read here keeps what is not set below, such as the structure's name.
        if (structure.StructureKey <= 0 || !ReadDataField(structure.StructureKey, record)) return false;
        const int32_t note = bytes::load_i32(record, field_rec::long_text.offset);
        // The note keeps its number and gets the new text. When the import brings no text, or the
        // record has no note, nothing is changed.
        if (note > 0 && !appInfo.empty()) host.RequestUpdateNoteText(appInfo.c_str(), note);
    } else {
        bytes::store_i32(record, 0, host.RequestNextRepoKey(58));
        PutField(record, field_rec::name.offset, 36, structure.StructureName);
        record[field_rec::data_type.offset] = 4;
        // 0 stands for no note, so none is created for an empty text.
        bytes::store_i32(record, field_rec::long_text.offset, appInfo.empty() ? 0 : NewNote(appInfo));
    }
    PutField(record, field_rec::identifier.offset, 36, structure.MessageName);
    PutField(record, field_rec::system_manager_name.offset, 100, structure.BoName);
    const int32_t key = bytes::load_i32(record, 0);
    if (replace) {
        host.RequestWriteRepoRecord(2, 58, record);
        for (int32_t linked : CollectLinkedStructures(key)) DeleteStructureMembers(linked);
        // The old members have to be gone before the new ones are written, or UniqueMemberName
        // would find their names taken and Id would come back as Id1.
        DeleteStructureMembers(key);
    } else {
        host.RequestWriteRepoRecord(1, 58, record);
        // Set before the members are written: holders later in the import order read it, and so
        // does a member that holds this same structure.
        structure.StructureKey = key;
    }
    for (const auto& verb : structure.VerbList.Verbs)
        CreateVerbAndSave(key, verb->Name.c_str(), verb->AppSpecificInfo.c_str(), ObjaraHostWindow());
    // The sequence matters for equal names: the member written first keeps the plain name, and a
    // later one gets the number.
    for (CBoField* field : structure.FieldsInOrder()) WriteStructureMember(*field, key);
    return true;
}
