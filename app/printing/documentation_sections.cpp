// Element sections of the documentation data file. Names of other records are looked up by key in
// their tables; each table is read once a run (bracketed by EnterRepoTable/LeaveRepoTable) and
// looked up through a map of its keys; a key not found leaves the field empty.
#include "app/printing/documentation_sections.h"

#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/printing/documentation_writer.h"
#include "app/printing/printing_services.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

namespace ds = documentation_sections;

constexpr int32_t kElementsTable = 15;
constexpr int32_t kPhiUsesTable = 16;
constexpr int32_t kLinksTable = 17;
constexpr int32_t kCodesTable = 6;
constexpr int32_t kChoicesTable = 47;
constexpr size_t kElementBytes = 667;
constexpr size_t kLinkRecordBytes = 137;
constexpr int32_t kOrgUnitsTable = 2;
constexpr int32_t kResourcesTable = 3;
constexpr int32_t kTasksTable = 10;
constexpr int32_t kTaskValuesTable = 18;
constexpr int32_t kAssignmentsTable = 21;
constexpr int32_t kVariablesTable = 64;
constexpr size_t kAssignmentBytes = 47;
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kDecisionKind = 8;
constexpr uint8_t kChoiceKind = 12;
constexpr uint8_t kExternalEntityKind = 5;
constexpr uint8_t kGoToKind = 10;
constexpr uint8_t kExternalProcessKind = 3;
constexpr uint8_t kSubProcessKind = 4;
constexpr uint8_t kAnnotationKind = 13;
constexpr int32_t kPhiTypesTable = 11;
constexpr int32_t kPhisTable = 12;
constexpr int32_t kProcessesTable = 45;
constexpr size_t kPhiUseBytes = 126;
constexpr size_t kCodeBytes = 69;
constexpr uint8_t kRepositoryMediumKind = 3;

std::string SectionField(const uint8_t* record, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(record + offset), strnlen(reinterpret_cast<const char*>(record + offset), width));
}

void SectionPut(std::vector<uint8_t>& record, size_t offset, const std::string& text, size_t field) {
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), field - 1));
}

using RecordImages = std::vector<std::vector<uint8_t>>;

// The tables of the current documentation run, each read once, with maps from a key field to the
// first record holding each key, so that a look-up costs no table read.
struct RunTables {
    std::map<int32_t, RecordImages> tables;
    std::map<std::pair<int32_t, size_t>, std::unordered_map<int32_t, size_t>> byKey;
    int32_t reads = 0;
};

RunTables& Run() {
    static RunTables run;
    return run;
}

// All records of a table (images of at least `size` bytes, zero-padded), in table order; empty when
// it cannot be read.
const RecordImages& TableRecords(int32_t table, size_t size) {
    RunTables& run = Run();
    if (auto found = run.tables.find(table); found != run.tables.end()) return found->second;
    ++run.reads;
    RecordImages& out = run.tables[table];
    const int32_t code = EnterRepoTable(table, 0);
    if (const RepoTableEntry* entry = FindRepoTable(table)) {
        WalkLiveRecords(table, [&](const uint8_t* record) {
            out.emplace_back(record, record + entry->recordSize);
            if (out.back().size() < size) out.back().resize(size, 0);
        });
    }
    LeaveRepoTable(table, 0, code);
    return out;
}

// The first record of the table whose 32-bit key at `keyOffset` is `key` and that holds `bytes`
// bytes; null when none.
const uint8_t* RecordByKey(int32_t table, size_t recordSize, size_t keyOffset, int32_t key, size_t bytes) {
    if (key == 0) return nullptr;
    const RecordImages& records = TableRecords(table, recordSize);
    auto [entry, made] = Run().byKey.try_emplace({table, keyOffset});
    std::unordered_map<int32_t, size_t>& index = entry->second;
    if (made) {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].size() >= keyOffset + 4) index.try_emplace(bytes::load_i32(records[i].data(), keyOffset), i);
    }
    const auto found = index.find(key);
    if (found == index.end() || records[found->second].size() < bytes) return nullptr;
    return records[found->second].data();
}

// The text at `nameOffset` of the record whose 32-bit key at `keyOffset` is `key`; empty when none.
std::string NameByKey(int32_t table, size_t recordSize, size_t keyOffset, int32_t key, size_t nameOffset, size_t width) {
    const uint8_t* r = RecordByKey(table, recordSize, keyOffset, key, nameOffset + width);
    return r ? SectionField(r, nameOffset, width) : std::string();
}

// The 32-bit value at `valueOffset` of the record keyed by `key`; 0 when none.
int32_t NameByKeyValue(int32_t table, size_t recordSize, size_t keyOffset, int32_t key, size_t valueOffset) {
    const uint8_t* r = RecordByKey(table, recordSize, keyOffset, key, valueOffset + 4);
    return r ? bytes::load_i32(r, valueOffset) : 0;
}

const uint8_t* ElementByKey(const std::vector<std::vector<uint8_t>>& elements, int32_t key) {
    for (const std::vector<uint8_t>& e : elements)
        if (bytes::load_i32(e.data(), 4) == key) return e.data();
    return nullptr;
}

const char* KindWord(uint8_t kind) {
    static const char* const kWords[] = {"",     "TASK",     "OPERATION", "EXTERNAL", "PROCESS", "EXTERNAL ENTITY", "PHI",
                                         "NEXUS", "DECISION", "ACTGROUP",  "NODE",     "STOP",    "ANSWER"};
    return kind < std::size(kWords) ? kWords[kind] : "";
}

std::vector<uint8_t> LinkRecord(const uint8_t* link, const uint8_t* other) {
    std::vector<uint8_t> r(ds::kLinkBytes, 0);
    std::string phi = CutAndTrimText(NameByKey(kPhiUsesTable, 126, 0, bytes::load_i32(link, 4), 8, 36), 35);
    if (phi.empty()) phi = "None";
    SectionPut(r, 4, CutAndTrimText(phi, 49), 250);
    if (other) {
        const std::string end = other[350] == kGoToKind ? CutAndTrimText(SectionField(other, 277, 4), 249) : ElementDisplayName(other, 249);
        SectionPut(r, 254, end, 250);
        SectionPut(r, 740, KindWord(other[350]), 236);
    }
    SectionPut(r, 504, NameByKey(kChoicesTable, 78, 0, bytes::load_i32(link, 64), 4, 36), 236);
    SectionPut(r, 976, CutAndTrimText(NameByKey(kCodesTable, 69, 1, bytes::load_i32(link, 43), 5, 36), 35), 236);
    return r;
}

bool WriteRecord(FILE* data, const std::vector<uint8_t>& r) { return std::fwrite(r.data(), 1, r.size(), data) == r.size(); }

// Writes the owner record, then its input and output links; stores their counts at the offsets
// given and writes the owner again in place when any is not 0. False when the owner could not be
// written.
bool WriteWithLinks(FILE* data, std::vector<uint8_t>& owner, const uint8_t* element,
                    const std::vector<std::vector<uint8_t>>& elements, size_t inOffset, size_t outOffset) {
    const long start = std::ftell(data);
    if (!WriteRecord(data, owner)) return false;
    const int32_t key = bytes::load_i32(element, 4);
    int32_t in = 0;
    int32_t out = 0;
    const RecordImages& links = TableRecords(kLinksTable, kLinkRecordBytes);
    for (const std::vector<uint8_t>& link : links)
        if (bytes::load_i32(link.data(), 20) == key && WriteRecord(data, LinkRecord(link.data(), ElementByKey(elements, bytes::load_i32(link.data(), 12)))))
            ++in;
    for (const std::vector<uint8_t>& link : links)
        if (bytes::load_i32(link.data(), 12) == key && WriteRecord(data, LinkRecord(link.data(), ElementByKey(elements, bytes::load_i32(link.data(), 20)))))
            ++out;
    if (in == 0 && out == 0) return true;
    bytes::store_i32(owner.data(), inOffset, in);
    bytes::store_i32(owner.data(), outOffset, out);
    const long end = std::ftell(data);
    std::fseek(data, start, SEEK_SET);
    WriteRecord(data, owner);
    std::fseek(data, end, SEEK_SET);
    return true;
}

std::vector<const uint8_t*> OfKind(const std::vector<std::vector<uint8_t>>& elements, uint8_t kind) {
    std::vector<const uint8_t*> out;
    for (const std::vector<uint8_t>& e : elements)
        if (e[350] == kind) out.push_back(e.data());
    return out;
}

// Sorted by the untrimmed names with the locale's comparison; with `unique` an element whose name
// equals the one before it is dropped.
std::vector<const uint8_t*> SortedByName(std::vector<const uint8_t*> list, bool unique) {
    const std::collate<char>& collate = std::use_facet<std::collate<char>>(std::locale());
    auto compare = [&collate](const uint8_t* a, const uint8_t* b) {
        const std::string x = SectionField(a, 12, 236);
        const std::string y = SectionField(b, 12, 236);
        return collate.compare(x.data(), x.data() + x.size(), y.data(), y.data() + y.size()) < 0;
    };
    std::stable_sort(list.begin(), list.end(), compare);
    if (!unique) return list;
    std::vector<const uint8_t*> out;
    for (const uint8_t* e : list)
        if (out.empty() || SectionField(out.back(), 12, 236) != SectionField(e, 12, 236)) out.push_back(e);
    return out;
}

}  // namespace

std::string CutAndTrimText(const std::string& text, size_t width) {
    std::string s = text.substr(0, std::min(text.size(), width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string ElementDisplayName(const uint8_t* element, size_t width) {
    std::string name = CutAndTrimText(SectionField(element, 12, 236), width);
    const std::string number = SectionField(element, 248, 3);
    if (std::atoi(number.c_str()) != 0) name += "\\" + number;
    return name;
}

std::vector<std::vector<uint8_t>> CurrentProcessElements() {
    std::vector<std::vector<uint8_t>> elements = TableRecords(kElementsTable, kElementBytes);
    elements.erase(std::remove_if(elements.begin(), elements.end(), [](const std::vector<uint8_t>& e) { return e.size() < kElementBytes; }),
                   elements.end());
    return elements;
}

int32_t WriteDecisionSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    for (const uint8_t* e : OfKind(elements, kDecisionKind)) {
        std::vector<uint8_t> r(ds::kDecisionBytes, 0);
        bytes::store_i32(r.data(), 0, 3);
        SectionPut(r, 4, ElementDisplayName(e, 49), 250);
        bytes::store_i32(r.data(), 254, bytes::load_i32(e, 259));
        std::memcpy(r.data() + 258, e + 263, 4);
        std::memcpy(r.data() + 262, e + 360, 4);
        const bool follow = e[353] != 0;
        SectionPut(r, 266, follow ? "Follow" : "Set", 40);
        if (follow)
            if (const uint8_t* followed = ElementByKey(elements, bytes::load_i32(e, 384))) SectionPut(r, 306, ElementDisplayName(followed, 49), 250);
        if (WriteWithLinks(data, r, e, elements, 556, 560)) ++written;
    }
    return written;
}

int32_t WriteChoiceSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    for (const uint8_t* e : OfKind(elements, kChoiceKind)) {
        std::vector<uint8_t> r(ds::kChoiceBytes, 0);
        bytes::store_i32(r.data(), 0, 4);
        SectionPut(r, 4, CutAndTrimText(SectionField(e, 12, 236), 249), 250);
        std::memcpy(r.data() + 254, e + 263, 4);
        if (const uint8_t* decision = ElementByKey(elements, bytes::load_i32(e, 384))) SectionPut(r, 258, ElementDisplayName(decision, 249), 250);
        if (WriteWithLinks(data, r, e, elements, 508, 512)) ++written;
    }
    return written;
}

int32_t WriteExternalEntitySection(FILE* data, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    for (const uint8_t* e : SortedByName(OfKind(elements, kExternalEntityKind), true)) {
        std::vector<uint8_t> r(ds::kExternalEntityBytes, 0);
        bytes::store_i32(r.data(), 0, 5);
        SectionPut(r, 4, CutAndTrimText(SectionField(e, 12, 236), 49), 250);
        if (WriteWithLinks(data, r, e, elements, 254, 258)) ++written;
    }
    return written;
}

int32_t WriteGoToSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    for (const uint8_t* e : SortedByName(OfKind(elements, kGoToKind), false)) {
        std::vector<uint8_t> r(ds::kGoToBytes, 0);
        bytes::store_i32(r.data(), 0, 9);
        const std::string label = SectionField(e, 277, 4);
        const std::string text = CutAndTrimText(CutAndTrimText(label, 49) + " (" + CutAndTrimText(SectionField(e, 12, 236), 236), 49) + ")";
        SectionPut(r, 4, text, 250);
        SectionPut(r, 254, label, 17);
        if (WriteRecord(data, r)) ++written;
    }
    return written;
}

namespace {

// A duration of 9 bytes: value, unit, calendar key.
void PutDuration(std::vector<uint8_t>& r, size_t offset, const uint8_t* element, size_t valueOffset, size_t unitOffset) {
    std::memcpy(r.data() + offset, element + valueOffset, 4);
    r[offset + 4] = element[unitOffset];
    std::memcpy(r.data() + offset + 5, element + 268, 4);
}

std::vector<uint8_t> ResourceRecord(const uint8_t* a) {
    std::vector<uint8_t> r(ds::kResourceBytes, 0);
    bytes::store_i32(r.data(), 0, 8);
    const std::string name = CutAndTrimText(NameByKey(kResourcesTable, 218, 0, bytes::load_i32(a, 12), 4, 36), 35);
    SectionPut(r, 4, CutAndTrimText(name, 49), 250);
    bytes::store_i32(r.data(), 254, static_cast<int32_t>(bytes::load_f32(a, 17)));
    std::memcpy(r.data() + 258, a + 21, 4);
    r[262] = a[25];
    return r;
}

}  // namespace

int32_t WriteTaskSection(FILE* data, FILE* notes, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    const RecordImages& assignments = TableRecords(kAssignmentsTable, kAssignmentBytes);
    const RecordImages& taskValues = TableRecords(kTaskValuesTable, 58);
    for (const uint8_t* e : OfKind(elements, kTaskKind)) {
        std::vector<uint8_t> r(ds::kTaskBytes, 0);
        bytes::store_i32(r.data(), 0, 2);
        SectionPut(r, 4, ElementDisplayName(e, 249), 250);
        SectionPut(r, 254, SectionField(e, 277, 4), 9);
        SectionPut(r, 263, CutAndTrimText(NameByKey(kOrgUnitsTable, 85, 0, bytes::load_i32(e, 251), 4, 36), 235), 236);
        SectionPut(r, 499, CutAndTrimText(NameByKey(kResourcesTable, 218, 0, bytes::load_i32(e, 255), 4, 36), 235), 236);
        SectionPut(r, 735, CutAndTrimText(NameByKey(kOrgUnitsTable, 85, 0, bytes::load_i32(e, 259), 4, 36), 235), 236);
        const int32_t variable = bytes::load_i32(e, 388);
        SectionPut(r, 971, CutAndTrimText(NameByKey(kCodesTable, 69, 1, variable, 5, 36), 235), 236);
        const std::string repetition = NameByKey(kVariablesTable, 56, 4, variable, 8, 8);
        bytes::store_i32(r.data(), 1207, std::atoi(repetition.c_str()));
        PutDuration(r, 1211, e, 263, 267);
        PutDuration(r, 1220, e, 360, 364);
        const int32_t key = bytes::load_i32(e, 4);
        for (const std::vector<uint8_t>& values : taskValues) {
            if (values.size() < 36 || bytes::load_i32(values.data(), 4) != key) continue;
            for (size_t n = 0; n < 5; ++n)
                SectionPut(r, 1229 + 36 * n, NameByKey(kCodesTable, 69, 1, bytes::load_i32(values.data(), 16 + 4 * n), 5, 36), 36);
            break;
        }
        // The task with its links, then its resource lines, whose count goes into it afterwards.
        const long start = std::ftell(data);
        std::vector<uint8_t> withLinks = r;
        if (!WriteWithLinks(data, withLinks, e, elements, 1409, 1413)) continue;
        ++written;
        int32_t lines = 0;
        for (const std::vector<uint8_t>& a : assignments) {
            if (a.size() < kAssignmentBytes || bytes::load_i32(a.data(), 4) != key) continue;
            if (bytes::load_i32(a.data(), 12) == bytes::load_i32(e, 255) && bytes::load_f32(a.data(), 17) == 1.0f) continue;
            std::vector<uint8_t> line = ResourceRecord(a.data());
            if (WriteRecord(data, line)) ++lines;
        }
        if (lines != 0) {
            bytes::store_i32(withLinks.data(), 1417, lines);
            const long end = std::ftell(data);
            std::fseek(data, start, SEEK_SET);
            WriteRecord(data, withLinks);
            std::fseek(data, end, SEEK_SET);
        }
        WriteFormReportText(notes, NameByKeyValue(kTasksTable, 384, 0, bytes::load_i32(e, 8), 284), documentation_file::kTaskNotes);
    }
    return written;
}

int32_t WriteResourceSection(FILE* data, const std::vector<std::vector<uint8_t>>& elements) {
    std::vector<std::vector<uint8_t>> assignments = TableRecords(kAssignmentsTable, kAssignmentBytes);
    std::stable_sort(assignments.begin(), assignments.end(), [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return bytes::load_i32(a.data(), 12) < bytes::load_i32(b.data(), 12);
    });
    int32_t written = 0;
    for (const std::vector<uint8_t>& a : assignments) {
        if (a.size() < kAssignmentBytes) continue;
        std::vector<uint8_t> r = ResourceRecord(a.data());
        if (const uint8_t* owner = ElementByKey(elements, bytes::load_i32(a.data(), 4))) SectionPut(r, 267, ElementDisplayName(owner, 249), 250);
        if (WriteRecord(data, r)) ++written;
    }
    return written;
}

namespace {

// The name of the process a sub-process element stands for (its open copy's record, else its
// stored one), cut at 49 and trimmed, with the element's number as a display name has it; the
// element's own name when the process cannot be read.
std::string SubProcessDisplayName(const uint8_t* e) {
    std::vector<uint8_t> record(kProcessRecordSize, 0);
    const int32_t process = bytes::load_i32(e, 273);
    std::string name;
    if (process != 0 && (ReadOpenProcessRecord(process, record.data()) == 0 || ReadProcessRecord(process, record.data()) == 0))
        name = CutAndTrimText(SectionField(record.data(), 141, 236), 49);
    else
        name = CutAndTrimText(SectionField(e, 12, 236), 49);
    const std::string number = SectionField(e, 248, 3);
    if (std::atoi(number.c_str()) != 0) name += "\\" + number;
    return name;
}

// The medium word of a phi type's category byte, which new records hold as the digit '0'.
const char* PhiMediumText(uint8_t category) {
    static const char* const kMedia[] = {"Paper Document", "Electronic Document", "Other", "Docket"};
    const int value = category >= '0' && category <= '9' ? category - '0' : category;
    return value >= 0 && value < 4 ? kMedia[value] : "";
}

std::vector<const uint8_t*> PhiUsesInPhiOrder() {
    std::vector<const uint8_t*> uses;
    for (const std::vector<uint8_t>& u : TableRecords(kPhiUsesTable, kPhiUseBytes)) uses.push_back(u.data());
    std::stable_sort(uses.begin(), uses.end(), [](const uint8_t* a, const uint8_t* b) { return bytes::load_i32(a, 4) < bytes::load_i32(b, 4); });
    return uses;
}

std::vector<const uint8_t*> RepositoryMedia() {
    std::vector<const uint8_t*> media;
    for (const std::vector<uint8_t>& m : TableRecords(kCodesTable, kCodeBytes))
        if (m[0] == kRepositoryMediumKind) media.push_back(m.data());
    return media;
}

}  // namespace

int32_t WriteProcessObjectSection(FILE* data, FILE* notes, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    for (const uint8_t* e : OfKind(elements, kSubProcessKind)) {
        std::vector<uint8_t> r(ds::kProcessObjectBytes, 0);
        bytes::store_i32(r.data(), 0, 5);
        SectionPut(r, 4, SubProcessDisplayName(e), 250);
        SectionPut(r, 254, CutAndTrimText(NameByKey(kOrgUnitsTable, 85, 0, bytes::load_i32(e, 251), 4, 36), 235), 236);
        SectionPut(r, 490, CutAndTrimText(NameByKey(kResourcesTable, 218, 0, bytes::load_i32(e, 255), 4, 36), 235), 236);
        SectionPut(r, 726, CutAndTrimText(NameByKey(kOrgUnitsTable, 85, 0, bytes::load_i32(e, 259), 4, 36), 235), 236);
        PutDuration(r, 962, e, 263, 267);
        PutDuration(r, 971, e, 360, 364);
        if (!WriteWithLinks(data, r, e, elements, 980, 984)) continue;
        ++written;
        WriteFormReportText(notes, NameByKeyValue(kProcessesTable, kProcessRecordSize, 0, bytes::load_i32(e, 273), 542),
                            documentation_file::kProcessNotes);
    }
    return written;
}

int32_t WriteExternalProcessSection(FILE* data, FILE* notes, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    for (const uint8_t* e : OfKind(elements, kExternalProcessKind)) {
        std::vector<uint8_t> r(ds::kExternalProcessBytes, 0);
        bytes::store_i32(r.data(), 0, 3);
        SectionPut(r, 4, ElementDisplayName(e, 49), 250);
        SectionPut(r, 254, SectionField(e, 277, 4), 9);
        PutDuration(r, 263, e, 263, 267);
        SectionPut(r, 272, CutAndTrimText(NameByKey(kOrgUnitsTable, 85, 0, bytes::load_i32(e, 251), 4, 36), 235), 236);
        if (!WriteWithLinks(data, r, e, elements, 508, 512)) continue;
        ++written;
        WriteFormReportText(notes, NameByKeyValue(kTasksTable, 384, 0, bytes::load_i32(e, 8), 284), documentation_file::kTaskNotes);
    }
    return written;
}

int32_t WritePhiSection(FILE* data, FILE* notes) {
    int32_t written = 0;
    for (const uint8_t* u : PhiUsesInPhiOrder()) {
        std::vector<uint8_t> r(ds::kPhiBytes, 0);
        bytes::store_i32(r.data(), 0, 6);
        std::string name = CutAndTrimText(SectionField(u, 8, 36), 36);
        if (u[47] != '0' && u[47] != 0) name += std::string(" C") + static_cast<char>(u[47]);
        const std::string number = SectionField(u, 44, 3);
        if (std::atoi(number.c_str()) != 0) name += "\\" + number;
        SectionPut(r, 4, CutAndTrimText(name, 49), 250);
        SectionPut(r, 254, SectionField(u, 49, 9), 9);
        SectionPut(r, 263, u[48] ? "Multiple" : "Single", 10);
        std::memcpy(r.data() + 273, u + 66, 4);
        const int32_t type = bytes::load_i32(u, 70);
        if (const uint8_t* t = RecordByKey(kPhiTypesTable, 65, 0, type, 41)) {
            SectionPut(r, 277, PhiMediumText(t[40]), 236);
            SectionPut(r, 513, CutAndTrimText(SectionField(t, 4, 36), 35), 36);
        }
        if (!WriteRecord(data, r)) continue;
        ++written;
        WriteFormReportText(notes, NameByKeyValue(kPhisTable, 122, 0, bytes::load_i32(u, 4), 102), documentation_file::kPhiNotes);
    }
    return written;
}

int32_t WriteMediaSection(FILE* data) {
    int32_t written = 0;
    for (const uint8_t* m : RepositoryMedia()) {
        std::vector<uint8_t> r(ds::kMediumBytes, 0);
        bytes::store_i32(r.data(), 0, 10);
        SectionPut(r, 4, CutAndTrimText(SectionField(m, 5, 36), 35), 236);
        bytes::store_f32(r.data(), 240, static_cast<float>(m[49]));
        r[244] = m[49];
        bytes::store_i32(r.data(), 245, 1);
        if (WriteRecord(data, r)) ++written;
    }
    return written;
}

int32_t WriteAnnotationTexts(FILE* notes, const std::vector<std::vector<uint8_t>>& elements) {
    int32_t written = 0;
    for (const uint8_t* e : OfKind(elements, kAnnotationKind))
        if (WriteFormReportText(notes, bytes::load_i32(e, 454), documentation_file::kAnnotationText) == 0) ++written;
    return written;
}

size_t DocumentationPhiUseCount() { return TableRecords(kPhiUsesTable, kPhiUseBytes).size(); }
size_t DocumentationMediaCount() { return RepositoryMedia().size(); }

void ForgetDocumentationTables() {
    Run().tables.clear();
    Run().byKey.clear();
}

int32_t DocumentationTableReads() { return Run().reads; }
