// Classification values, levels, the redesign classification and the workflow event catalogue:
// the kinds 2, 7, 13 and 16 of table 6.
#include "app/repository/default_records.h"

#include "app/base/file_texts.h"
#include "app/documents/long_texts.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"

#include <string>
#include <vector>

namespace cls = records::classification_record;

namespace {

constexpr uint8_t kValueKind = 2;
constexpr uint8_t kLevelKind = 7;
constexpr uint8_t kRedesignKind = 13;
constexpr uint8_t kEventKind = 16;
constexpr size_t kValueNameChars = 24;
constexpr size_t kEventTextChars = 99;
constexpr int kLevelCount = 10;
constexpr UINT kRedesignString = 1415;
constexpr UINT kFirstEventString = 21000;
constexpr UINT kLastEventString = 21081;
constexpr UINT kContainerChangedString = 21082;
// The key each default classification value gets in a new organisation.
constexpr int32_t kFirstValueKey = 1;

struct DefaultValue {
    UINT string;
    int32_t group;
};
constexpr DefaultValue kDefaultValues[] = {
    {966, 1}, {967, 1}, {968, 1}, {969, 2}, {970, 2}, {971, 3}, {972, 3}, {973, 3},
};

using Records = std::vector<std::vector<uint8_t>>;

Records RecordsOfKind(uint8_t kind) {
    Records found;
    const int32_t key = kind;
    if (FindRecords(records::classification_record::table.number, cls::kind_index, &key, found) != repo_status::Ok) found.clear();
    return found;
}

std::string Filled(const std::string& text) { return bytes::pad_text(text, kFilledNameChars); }

std::string ValueName(UINT string) { return LoadFileString(string).substr(0, kValueNameChars); }

int32_t AddClassification(uint8_t kind, const std::string& name, int32_t group, int32_t noteKey = 0) {
    records::RecordBuffer record(cls::size);
    record.set(cls::kind, kind);
    record.set(cls::key, NextRepoKey(records::classification_record::table.number));
    record.set(cls::name, name);
    record.set(cls::group, group);
    record.set(cls::long_text, noteKey);
    return WriteRepoRecord(repo_write::Add, records::classification_record::table.number, record.data());
}

std::string EventName(UINT string) { return Filled("Event " + std::to_string(string)); }

// Adds the event of one string (when the string exists): a new key above the highest, its note.
void AddEventOfString(UINT string) {
    const std::string text = LoadFileString(string);
    if (text.empty()) return;
    const int32_t note = StoreNewNoteText(text.substr(0, kEventTextChars).c_str());
    AddClassification(kEventKind, EventName(string), static_cast<int32_t>(string), note);
}

}  // namespace

void AddDefaultLevels() {
    RepoTableLock byKind(records::classification_record::table.number, cls::kind_index);
    if (byKind.failed() || !RecordsOfKind(kLevelKind).empty()) return;
    for (int level = 0; level < kLevelCount; ++level)
        AddClassification(kLevelKind, Filled("Level " + std::to_string(level)), level);
    WriteRepoTableBack(records::classification_record::table.number);
}

void RenumberLevels() {
    RepoTableLock byKey(records::classification_record::table.number, cls::key_index);
    RepoTableLock byKind(records::classification_record::table.number, cls::kind_index);
    if (byKey.failed() || byKind.failed()) return;
    Records levels = RecordsOfKind(kLevelKind);
    if (levels.empty()) {
        AddDefaultLevels();
        return;
    }
    int32_t position = 0;
    for (std::vector<uint8_t>& image : levels) {
        records::RecordSpan level(image.data(), image.size());
        level.set(cls::group, position++);
        level.set(cls::name, Filled(level.get(cls::name)));
        if (WriteRepoRecord(repo_write::Update, records::classification_record::table.number, image.data()) != repo_status::Ok) break;
    }
    WriteRepoTableBack(records::classification_record::table.number);
}

void AddDefaultClassifications() {
    RepoTableLock byKey(records::classification_record::table.number, cls::key_index);
    if (byKey.failed()) return;
    for (const DefaultValue& v : kDefaultValues) AddClassification(kValueKind, ValueName(v.string), v.group);
    AddDefaultLevels();
    WriteRepoTableBack(records::classification_record::table.number);
}

void RefreshClassificationNames() {
    {
        RepoTableLock byKey(records::classification_record::table.number, cls::key_index);
        if (byKey.failed()) return;
        int32_t key = kFirstValueKey;
        for (const DefaultValue& v : kDefaultValues) {
            std::vector<uint8_t> image;
            const int32_t found = FindFirstRecord(records::classification_record::table.number, cls::key_index, &key, image);
            ++key;
            if (found != repo_status::Ok) continue;
            records::RecordSpan value(image.data(), image.size());
            value.set(cls::name, ValueName(v.string));
            WriteRepoRecord(repo_write::Update, records::classification_record::table.number, image.data());
        }
        RenumberLevels();
        WriteRepoTableBack(records::classification_record::table.number);
    }
}

void EnsureRedesignClassification() {
    RepoTableLock byKey(records::classification_record::table.number, cls::key_index);
    RepoTableLock byName(records::classification_record::table.number, cls::name_index);
    if (byKey.failed() || byName.failed()) return;
    const std::string bare = LoadFileString(kRedesignString);
    const std::string filled = Filled(bare);
    std::vector<uint8_t> image;
    // The name as it stands in the record, not trimmed: only an unfilled one is completed.
    records::RecordBuffer probe(cls::size);
    probe.set(cls::name, bare);
    if (FindFirstRecord(records::classification_record::table.number, cls::name_index, probe.data() + cls::name.offset, image) ==
            repo_status::Ok &&
        records::RecordView(image.data(), image.size()).get(records::TextField{cls::name.offset, cls::name.width}) == bare) {
        records::RecordSpan(image.data(), image.size()).set(cls::name, filled);
        WriteRepoRecord(repo_write::Update, records::classification_record::table.number, image.data());
    } else {
        probe.set(cls::name, filled);
        if (FindFirstRecord(records::classification_record::table.number, cls::name_index, probe.data() + cls::name.offset, image) !=
            repo_status::Ok)
            AddClassification(kRedesignKind, filled, 0);
    }
    WriteRepoTableBack(records::classification_record::table.number);
}

void AddEventDefinitions() {
    {
        RepoTableLock byKey(records::classification_record::table.number, cls::key_index);
        RepoTableLock byKind(records::classification_record::table.number, cls::kind_index);
        if (byKey.failed() || byKind.failed() || !RecordsOfKind(kEventKind).empty()) return;
        for (UINT s = kFirstEventString; s <= kLastEventString; ++s) AddEventOfString(s);
        WriteRepoTableBack(records::classification_record::table.number);
    }
    SaveOrgTextsTable();
}

void AddContainerChangedEvent() {
    {
        RepoTableLock byKey(records::classification_record::table.number, cls::key_index);
        RepoTableLock byName(records::classification_record::table.number, cls::name_index);
        if (byKey.failed() || byName.failed()) return;
        records::RecordBuffer probe(cls::size);
        probe.set(cls::name, EventName(kContainerChangedString));
        std::vector<uint8_t> image;
        if (FindFirstRecord(records::classification_record::table.number, cls::name_index, probe.data() + cls::name.offset, image) ==
            repo_status::Ok)
            return;
        AddEventOfString(kContainerChangedString);
        WriteRepoTableBack(records::classification_record::table.number);
    }
    SaveOrgTextsTable();
}
