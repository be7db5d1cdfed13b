// The predefined data fields and structures (table 58) with their members (table 59), and the
// default names of members left blank.
#include "app/repository/default_records.h"
#include "app/orgdialogs/structure_tree_saves.h"

#include "app/base/file_texts.h"
#include "app/documents/item_names.h"
#include "app/base/default_names.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_data_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace df = records::data_field_record;
namespace dm = records::data_structure_table;

namespace {


namespace system_kind {
constexpr uint8_t User = 0;
constexpr uint8_t PredefinedMember = 1;
constexpr uint8_t DefaultStructure = 2;
constexpr uint8_t ResultContainer = 3;
constexpr uint8_t ActivityOrProcess = 4;
constexpr uint8_t Struct = 5;
}  // namespace system_kind

namespace field_string {
constexpr UINT ProcessModel = 1059;
constexpr UINT DefaultStructure = 1065;
constexpr UINT ResultContainer = 1066;
constexpr UINT Activity = 1067;
constexpr UINT Process = 1068;
constexpr UINT Struct = 1069;
constexpr UINT MembersOfRoles = 1081;
constexpr UINT PersonToNotify = 1088;
constexpr UINT Duration2 = 1090;
constexpr UINT SecondDuration = 1098;
constexpr UINT MemberOfRoles = 1099;
}  // namespace field_string

struct PredefinedField {
    UINT string;
    uint8_t dataType;
    uint8_t systemKind;
};
// The system structures, then the two info structures each followed by its members.
constexpr PredefinedField kSystemStructures[] = {
    {1065, 4, 2}, {1066, 7, 3}, {1067, 0, 4}, {1068, 0, 4}};
constexpr PredefinedField kProcessInfo[] = {{1070, 4, 1}, {1071, 0, 1}, {1072, 0, 1}, {1073, 0, 1}, {1074, 7, 1}};
constexpr PredefinedField kActivityInfo[] = {{1080, 4, 1}, {1081, 0, 1}, {1082, 0, 1}, {1083, 0, 1},
                                             {1084, 7, 1}, {1085, 7, 1}, {1086, 7, 1}, {1087, 0, 1},
                                             {1088, 0, 1}, {1089, 7, 1}, {1090, 7, 1}, {1091, 7, 1}};

using Records = std::vector<std::vector<uint8_t>>;

Records FieldsOfSystemKind(uint8_t kind) {
    Records found;
    const int32_t key = kind;
    if (FindRecords(records::data_field_record::table.number, df::system_kind_index, &key, found) != repo_status::Ok) found.clear();
    return found;
}

std::string NameOf(const std::vector<uint8_t>& image) {
    return records::RecordView(image.data(), image.size()).get(df::name);
}

std::string Text(UINT string) { return LoadFileString(string); }

int32_t AddDataField(const std::string& name, uint8_t dataType, uint8_t kind) {
    records::RecordBuffer field(df::size);
    const int32_t key = NextRepoKey(records::data_field_record::table.number);
    field.set(df::key, key);
    field.set(df::name, name);
    field.set(df::data_type, dataType);
    field.set(df::system_kind, kind);
    field.set(df::identifier, name);
    return WriteRepoRecord(repo_write::Add, records::data_field_record::table.number, field.data()) == repo_status::Ok ? key : 0;
}

void AddMember(int32_t structure, int32_t field, int32_t position) {
    records::RecordBuffer member(dm::size);
    member.set(dm::key, NextRepoKey(records::data_structure_table::table.number));
    member.set(dm::structure, structure);
    member.set(dm::member_field, field);
    member.set(dm::position, position);
    member.set(dm::predefined, 1);
    WriteRepoRecord(repo_write::Add, records::data_structure_table::table.number, member.data());
}

// Adds a structure and its member fields, the members at positions from 1.
template <size_t N>
void AddInfoStructure(const PredefinedField (&row)[N]) {
    std::vector<int32_t> keys;
    for (const PredefinedField& f : row) keys.push_back(AddDataField(Text(f.string), f.dataType, f.systemKind));
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys.front() != 0 && keys[i] != 0) AddMember(keys.front(), keys[i], static_cast<int32_t>(i));
}

// Step 1 of the writer: the system kinds and names of the predefined members kept current. True
// when the organisation has its predefined structures.
bool UpdatePredefinedMembers() {
    Records members = FieldsOfSystemKind(system_kind::PredefinedMember);
    for (std::vector<uint8_t>& image : members) {
        records::RecordSpan field(image.data(), image.size());
        const std::string name = NameOf(image);
        bool changed = true;
        if (name == Text(field_string::DefaultStructure))
            field.set(df::system_kind, system_kind::DefaultStructure);
        else if (name == Text(field_string::ResultContainer))
            field.set(df::system_kind, system_kind::ResultContainer);
        else if (name == Text(field_string::Activity) || name == Text(field_string::Process))
            field.set(df::system_kind, system_kind::ActivityOrProcess);
        else if (name == Text(field_string::PersonToNotify))
            field.set(df::data_type, 0);
        else if (name == Text(field_string::MemberOfRoles))
            field.set(df::name, Text(field_string::MembersOfRoles));
        else if (name == Text(field_string::SecondDuration))
            field.set(df::name, Text(field_string::Duration2));
        else
            changed = false;
        if (changed) WriteRepoRecord(repo_write::Update, records::data_field_record::table.number, image.data());
    }
    return !members.empty();
}

}  // namespace

bool HasDefaultDataStructure() { return !FieldsOfSystemKind(system_kind::DefaultStructure).empty(); }

void EnsureProcessModelField() {
    RepoTableLock byKey(records::data_field_record::table.number, df::key_index);
    RepoTableLock bySystemKind(records::data_field_record::table.number, df::system_kind_index);
    if (byKey.failed() || bySystemKind.failed()) return;
    const std::string name = Text(field_string::ProcessModel);
    for (const std::vector<uint8_t>& image : FieldsOfSystemKind(system_kind::ActivityOrProcess))
        if (NameOf(image) == name) return;
    AddDataField(name, 0, system_kind::ActivityOrProcess);
    WriteRepoTableBack(records::data_field_record::table.number);
}

void EnsureDefaultDataStructures() {
    RepoTableLock byKey(records::data_field_record::table.number, df::key_index);
    RepoTableLock bySystemKind(records::data_field_record::table.number, df::system_kind_index);
    if (byKey.failed() || bySystemKind.failed()) return;

    const bool hasStructures = UpdatePredefinedMembers();
    for (std::vector<uint8_t>& image : FieldsOfSystemKind(system_kind::ResultContainer)) {
        const std::string name = NameOf(image);
        if (name != Text(field_string::Activity) && name != Text(field_string::Process)) continue;
        records::RecordSpan(image.data(), image.size()).set(df::system_kind, system_kind::ActivityOrProcess);
        WriteRepoRecord(repo_write::Update, records::data_field_record::table.number, image.data());
    }

    Records structs = FieldsOfSystemKind(system_kind::Struct);
    if (structs.empty()) {
        AddDataField(Text(field_string::Struct), kStructDataType, system_kind::Struct);
    } else {
        // Reset to the record the writer adds; its identifier comes back with it, so that the
        // reset never leaves the structure without one.
        std::vector<uint8_t>& image = structs.front();
        records::RecordSpan field(image.data(), image.size());
        const int32_t key = field.get(df::key);
        std::memset(image.data(), 0, image.size());
        field.set(df::key, key);
        field.set(df::data_type, kStructDataType);
        field.set(df::system_kind, system_kind::Struct);
        field.set(df::name, Text(field_string::Struct));
        field.set(df::identifier, Text(field_string::Struct));
        WriteRepoRecord(repo_write::Update, records::data_field_record::table.number, image.data());
    }
    EnsureProcessModelField();

    if (!hasStructures) {
        const bool hasDefault = HasDefaultDataStructure();
        for (const PredefinedField& f : kSystemStructures) {
            if (f.string == field_string::DefaultStructure && hasDefault) continue;
            AddDataField(Text(f.string), f.dataType, f.systemKind);
        }
        RepoTableLock membersByKey(records::data_structure_table::table.number, dm::key_index);
        if (!membersByKey.failed()) {
            AddInfoStructure(kProcessInfo);
            AddInfoStructure(kActivityInfo);
            WriteRepoTableBack(records::data_structure_table::table.number);
        }
    }
    WriteRepoTableBack(records::data_field_record::table.number);
}

void DefaultMemberName(uint8_t* member) {
    records::RecordSpan m(member, dm::size.bytes);
    char fieldName[300] = {};
    GetRepoItemName(records::data_field_record::table.number, m.get(dm::member_field), fieldName, 0);
    TrimName(fieldName, static_cast<int>(std::strlen(fieldName)));
    char target[37] = {};
    DefaultNameFrom(fieldName, target);
    std::string name = target;
    m.set(dm::member_name, name);
    if (!IsMemberNameTaken(member)) return;
    // Cut so that the position always fits the 35 characters of the name.
    const std::string tail = "_" + std::to_string(m.get(dm::position));
    const size_t room = tail.size() < static_cast<size_t>(kFilledNameChars) ? kFilledNameChars - tail.size() : 0;
    if (name.size() > room) name.resize(room);
    m.set(dm::member_name, name + tail);
}

bool IsMemberNameTaken(const uint8_t* member) {
    records::RecordView m(member, dm::size.bytes);
    const std::string name = TrimmedText(m.get(dm::member_name));
    Records siblings;
    const int32_t structure = m.get(dm::structure);
    if (FindRecords(records::data_structure_table::table.number, dm::structure_index, &structure, siblings) != repo_status::Ok) return false;
    for (const std::vector<uint8_t>& s : siblings) {
        records::RecordView v(s.data(), s.size());
        if (v.get(dm::key) != m.get(dm::key) && TrimmedText(v.get(dm::member_name)) == name) return true;
    }
    return false;
}

void FillBlankDataNames() {
    RepoTableLock byStructure(records::data_structure_table::table.number, dm::structure_index);
    if (byStructure.failed()) return;
    UpdateEachRecord(records::data_structure_table::table.number, dm::key_index, true, [](uint8_t* r) {
        const std::string name = records::RecordView(r, dm::size).get(records::TextField{17, 36});
        if (!name.empty() && name[0] != ' ') return false;
        DefaultMemberName(r);
        return true;
    });
}

namespace {
// The data-structure tree names the members it adds once it has stored them.
[[maybe_unused]] const bool kBlankMemberNamesFilledAfterSaves = (SetBlankMemberNameFiller(FillBlankDataNames), true);
}  // namespace
