// The usage search engine: objects of a type, the search across the organisation's tables and every
// process, the reference entries, the diagram element look-up and the processes kept open for a fill.
#include "libs/admin/usage_search.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>
#include <array>
#include <set>
#include <cctype>
#include <cstdlib>
#include <cstring>

const char* const kStewardyCaption = "Stewardy";

namespace {

constexpr int32_t kProcessTable = 45;
constexpr int32_t kFindAll = 301;
constexpr size_t kProcessRecordSize = 734;
constexpr size_t kProcessHeaderSize = 421;  // all the host copies
constexpr int32_t kAlreadyOpen = 10;
constexpr int32_t kOpenBudget = 200;
constexpr size_t kElementRecordSize = 53;  // of the diagram's element array

struct TypeRow {
    const char* name;
    int32_t table;
    size_t recordSize;
    size_t nameOffset;
    size_t nameWidth;
};
// The nine types in the order of their numbers.
constexpr std::array<TypeRow, admin_type::Count> kTypes = {{
    {"Task", 10, 384, 5, 236},
    {"External Process", 10, 384, 5, 236},
    {"Role", 3, 218, 4, 36},
    {"Resource", 3, 218, 4, 36},
    {"Application", 3, 218, 4, 36},
    {"Orgunits", 2, 85, 4, 36},
    {"Functions", 2, 85, 4, 36},
    {"External Entities", 2, 85, 4, 36},
    {"Phis", 12, 122, 4, 36},
}};

struct AdminStringRow {
    int32_t number;
    const char* text;
};
constexpr AdminStringRow kStrings[] = {
    {1, "Task"}, {2, "Oper"}, {3, "External Process"}, {4, "Process"}, {5, "External Entity"}, {6, "Phi"},
    {8, "Decision"}, {10, "Node"}, {11, "Stop"}, {12, "Choice"}, {13, "Annotation"}, {14, "Role"},
    {15, "Activity Group"}, {17, "PIP"}, {18, "Bundle"}, {21, "Location"}, {22, "Org Unit"}, {23, "Application"},
    {24, "Resource"}, {25, "Employee"}, {26, "Cost Data"}, {27, "Simulation"}, {28, "Staff Assignment"},
    {29, "Resource Requirment"}, {30, "Mapping"}, {31, "Platform"}, {32, "Data Field"}, {33, "Skill"},
    {34, "Database"}, {35, "Business Rules"}, {36, "Function"}, {37, "Partner"}, {38, "Phi State"},
    {39, "Role Object"}, {40, "Staff Assignment"}, {41, "Operation"}, {42, "Container"}, {43, "Platform"},
    {44, "Authorization"}, {45, "Organization tree"}, {46, " "}, {47, " "}, {48, " "}, {49, " "}, {50, " "},
    {51, " "}, {52, " "}, {53, " "}, {56, "Task Repository"}, {58, "External Process Repository"},
    {67, "Role Repository"}, {73, "Application Repository"}, {75, "Employee Repository"},
    {94, "Goal Repository"}, {95, "Goal"}, {96, "General"}, {97, "Details"}, {98, "Fields"}, {102, "SM Task"},
};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A number text that reads as a decimal integer above 0 (leading blanks and a sign allowed).
bool CountsAsNumber(const std::string& text) { return std::atoi(text.c_str()) > 0; }

}  // namespace

std::string ObjectTypeName(int32_t type) {
    return type >= 0 && type < admin_type::Count ? kTypes[static_cast<size_t>(type)].name : "";
}

std::string AdminString(int32_t number) {
    for (const AdminStringRow& row : kStrings)
        if (row.number == number) return row.text;
    return std::string();
}

int32_t ReferenceLevel(int32_t table) {
    static constexpr int32_t repository[] = {4, 10, 26, 27, 28, 39, 44, 60, 65, 67, 72, 73, 82, 84, 93};
    static constexpr int32_t process[] = {15, 16, 21, 45, 63, 66, 86, 114};
    if (std::find(std::begin(repository), std::end(repository), table) != std::end(repository)) return 1;
    if (std::find(std::begin(process), std::end(process), table) != std::end(process)) return 0;
    return 2;
}

std::string AdminRecordText(const uint8_t* record, size_t size, size_t offset, size_t width) {
    return offset < size ? bytes::load_stripped(record, offset, std::min(width, size - offset)) : std::string();
}

void ShowCantOpenFiles() { MessageBoxA(0, "Can't Open Files", kStewardyCaption, MB_OK); }

// ---- The searcher ---------------------------------------------------------------------------------

CObjectTypeSearch::CObjectTypeSearch(const HostServiceClient& host, int32_t table, int32_t type)
    : host_(host), table_(table), type_(type) {}

bool CObjectTypeSearch::Accepts(const uint8_t* r) const {
    switch (type_) {
    case admin_type::Task: return r[4] == 1;
    case admin_type::ExternalProcess: return r[4] == 3;
    case admin_type::Role: return r[40] == 2;
    case admin_type::Resource: return r[40] != 2 && r[40] != 3;
    case admin_type::Application: return r[40] == 3;
    case admin_type::OrgUnit: return r[56] == 0;
    case admin_type::Function: return r[56] == 2;
    case admin_type::ExternalEntity: return r[56] == 1;
    case admin_type::Phi: return r[106] == 0 || r[106] == 17 || r[106] == 18;
    default: return false;
    }
}

void CObjectTypeSearch::LoadObjects(std::vector<std::unique_ptr<RepoObjectItem>>& items) {
    if (type_ < 0 || type_ >= admin_type::Count) return;
    const TypeRow& row = kTypes[static_cast<size_t>(type_)];
    std::vector<std::vector<uint8_t>> records;
    {
        HostTableLock lock(host_, table_, 0);
        records = lock.records(static_cast<uint32_t>(row.recordSize));
    }
    for (const std::vector<uint8_t>& record : records) {
        if (!Accepts(record.data())) continue;
        auto item = std::make_unique<RepoObjectItem>();
        item->key = bytes::load_i32(record.data(), 0);
        item->table = table_;
        item->field = 0;
        item->name = AdminRecordText(record.data(), record.size(), row.nameOffset, row.nameWidth);
        item->unreferenced = !FindUsage(item->key, *item);
        items.push_back(std::move(item));
    }
}

bool CObjectTypeSearch::CheckRepositoryReferences(int32_t key, RepoObjectItem& item) {
    bool found = false;
    for (const Check& check : repositoryChecks_) found = CheckReferencesIn(key, check.table, check.field, item) || found;
    return found;
}

bool CObjectTypeSearch::CheckProcessReferences(int32_t key, RepoObjectItem& item) {
    bool found = false;
    for (const Check& check : processChecks_) found = CheckReferencesIn(key, check.table, check.field, item) || found;
    return found;
}

bool CObjectTypeSearch::FindUsage(int32_t key, RepoObjectItem& item) {
    bool found = CheckRepositoryReferences(key, item);
    const int32_t lock = host_.RequestLockRepoTable(kProcessTable, 0);
    if (lock == -1) {
        ShowCantOpenFiles();
        return found;
    }
    std::vector<std::vector<uint8_t>> processes;
    WalkHostTable(host_, kProcessTable, 0, static_cast<int32_t>(kProcessRecordSize),
                  [&](const uint8_t* r) { processes.emplace_back(r, r + kProcessRecordSize); });
    for (const std::vector<uint8_t>& process : processes) {
        if (AdminRecordText(process.data(), process.size(), 4, 128).empty()) continue;
        const int32_t id = bytes::load_i32(process.data(), 0);
        const int32_t previous = host_.RequestCurrentProcessId();
        std::array<uint8_t, kProcessHeaderSize> header{};
        const int32_t opened = host_.RequestOpenProcess(id, header.data(), 0, 1);
        host_.RequestSelectCurrentProcess(id);
        header.fill(0);
        host_.RequestReadProcessHeader(id, header.data());
        SetGroup(id, AdminRecordText(header.data(), header.size(), 4, 236));
        found = CheckProcessReferences(key, item) || found;
        if (opened != kAlreadyOpen) host_.RequestCloseProcess(id);
        host_.RequestSelectCurrentProcess(previous);
    }
    host_.RequestReleaseRepoTable(lock, kProcessTable, 0);
    return found;
}

namespace {
ProcessFileSaver g_processSaver = nullptr;
}  // namespace

void SetProcessFileSaver(ProcessFileSaver saver) { g_processSaver = saver; }

bool CObjectTypeSearch::CheckReferencesIn(int32_t key, int32_t table, int32_t field, RepoObjectItem& item) {
    const int32_t lock = host_.RequestLockRepoTable(table, field);
    const FoundHostRecords matches = FindHostRecordsByKey(host_, table, field, key);
    bool used = false;
    if (matches.status == 0 && matches.count() > 0) used = CollectReferences(table, field, matches, item);
    if (lock != -1) host_.RequestReleaseRepoTable(lock, table, field);
    return used;
}

int32_t CObjectTypeSearch::MoveReferencesIn(const std::vector<Check>& checks, int32_t from, int32_t to,
                                            std::set<int32_t>& changed) {
    constexpr int32_t kDescribeField = 312;
    constexpr int32_t kAddRecord = 1;
    constexpr int32_t kDeleteRecord = 3;
    int32_t moved = 0;
    bool refused = false;
    for (const Check& check : checks) {
        if (refused) break;
        const int32_t lock = host_.RequestLockRepoTable(check.table, check.field);
        const FoundHostRecords matches = FindHostRecordsByKey(host_, check.table, check.field, from);
        const HostRepoReply place = host_.SendHostRequest({kDescribeField, check.table, 0, check.field, 0});
        const size_t offset = static_cast<size_t>(place.count);
        // Only 32-bit keys are moved; a field of another width holds no object key.
        const bool keyField = (place.status == 0 || place.status == 17) && place.recordNumber == 4 && place.count >= 0 &&
                              offset + 4 <= matches.recordSize;
        for (size_t i = 0; keyField && matches.status == 0 && i < matches.count(); ++i) {
            // The rule decides record by record whether it is a use (a kind byte may say it is not).
            FoundHostRecords one;
            one.status = 0;
            one.recordSize = matches.recordSize;
            one.bytes.assign(matches.record(i), matches.record(i) + matches.recordSize);
            RepoObjectItem scratch;
            if (!CollectReferences(check.table, check.field, one, scratch)) continue;
            std::vector<uint8_t> image = one.bytes;
            bytes::store_i32(image.data(), offset, to);
            // Taken out and put back, since the field changed may be the one an update finds it by.
            if (host_.RequestWriteRepoRecord(kDeleteRecord, check.table, one.bytes.data()) != 0) {
                refused = true;
                break;
            }
            if (host_.RequestWriteRepoRecord(kAddRecord, check.table, image.data()) != 0) {
                host_.RequestWriteRepoRecord(kAddRecord, check.table, one.bytes.data());
                refused = true;
                break;
            }
            changed.insert(check.table);
            ++moved;
        }
        if (lock != -1) host_.RequestReleaseRepoTable(lock, check.table, check.field);
    }
    return refused ? -1 : moved;
}

int32_t CObjectTypeSearch::MoveRepositoryReferences(int32_t from, int32_t to) {
    constexpr int32_t kWriteTableBack = 4;
    std::set<int32_t> changed;
    const int32_t moved = MoveReferencesIn(repositoryChecks_, from, to, changed);
    for (const int32_t table : changed) host_.RequestWriteRepoRecord(kWriteTableBack, table, nullptr);
    return moved;
}

int32_t CObjectTypeSearch::MoveProcessReferences(int32_t from, int32_t to) {
    if (g_processSaver == nullptr || processChecks_.empty()) return 0;
    const int32_t lock = host_.RequestLockRepoTable(kProcessTable, 0);
    if (lock == -1) return -1;
    std::vector<int32_t> ids;
    WalkHostTable(host_, kProcessTable, 0, static_cast<int32_t>(kProcessRecordSize), [&](const uint8_t* r) {
        if (!AdminRecordText(r, kProcessRecordSize, 4, 128).empty()) ids.push_back(bytes::load_i32(r, 0));
    });
    host_.RequestReleaseRepoTable(lock, kProcessTable, 0);
    int32_t moved = 0;
    bool failed = false;
    for (const int32_t id : ids) {
        if (failed) break;
        const int32_t previous = host_.RequestCurrentProcessId();
        std::array<uint8_t, kProcessHeaderSize> header{};
        // A process the user has open keeps its tables as they are: its changes are the user's.
        const int32_t opened = host_.RequestOpenProcess(id, header.data(), 1, 0);
        if (opened != 0) {
            host_.RequestSelectCurrentProcess(previous);
            continue;
        }
        host_.RequestSelectCurrentProcess(id);
        std::set<int32_t> changed;
        const int32_t here = MoveReferencesIn(processChecks_, from, to, changed);
        if (here < 0) failed = true;
        if (!changed.empty() && g_processSaver(id) != 0) failed = true;
        if (here > 0) moved += here;
        host_.RequestCloseProcess(id);
        host_.RequestSelectCurrentProcess(previous);
    }
    return failed ? -1 : moved;
}

void CObjectTypeSearch::AddReference(int32_t table, int32_t field, const std::string& name, const std::string& number,
                                     int32_t key, int32_t kindId, RepoObjectItem& item, bool lookUpElement,
                                     const std::string& detail) {
    ReferenceEntry entry;
    entry.name = name;
    if (!number.empty() && CountsAsNumber(number)) entry.name += "--" + number;
    entry.kindId = kindId;
    entry.kindText = AdminString(kindId);
    entry.key = key;
    entry.elementId = lookUpElement ? FindDiagramElement(key, kindId) : 0;
    entry.table = table;
    entry.field = field;
    entry.groupId = groupId_;
    entry.groupName = groupName_;
    entry.level = ReferenceLevel(table);
    // One entry per group, key and kind as shown: the uses of a process's header through several
    // fields (kinds 46 to 53, each shown as a blank) are one entry with their details.
    ReferenceEntry* target = nullptr;
    for (ReferenceEntry& existing : item.references)
        if (existing.groupId == entry.groupId && existing.key == entry.key && existing.kindText == entry.kindText) {
            target = &existing;
            break;
        }
    const bool isNew = target == nullptr;
    if (isNew) target = &entry;
    if (!detail.empty() &&
        std::none_of(target->details.begin(), target->details.end(), [&](const std::string& d) { return SameIgnoringCase(d, detail); }))
        target->details.push_back(detail);
    if (isNew) item.references.push_back(std::move(entry));
}

std::optional<std::vector<uint8_t>> CObjectTypeSearch::FindRecordByKey(int32_t key, int32_t table, int32_t field) {
    const int32_t lock = host_.RequestLockRepoTable(table, field);
    const FoundHostRecords found = FindHostRecordsByKey(host_, table, field, key);
    if (lock != -1) host_.RequestReleaseRepoTable(lock, table, field);
    if (found.status != 0 || found.count() != 1) return std::nullopt;
    return std::vector<uint8_t>(found.bytes.begin(), found.bytes.begin() + static_cast<std::ptrdiff_t>(found.recordSize));
}

int32_t CObjectTypeSearch::FindDiagramElement(int32_t key, int32_t kindId) {
    // The element array holds 16-bit object ids: a larger key is no shape's.
    if (key <= 0 || key > 0xFFFF) return 0;
    const int32_t lastConnector = host_.RequestGetHostValue(10);
    const int32_t count = host_.RequestGetHostValue(11);
    const HGLOBAL array = static_cast<HGLOBAL>(host_.RequestGetHostValue(12));
    if (array == 0 || count <= 0) return 0;
    const int32_t kind = kindId == 3 ? 5 : kindId;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(array));
    if (!records) return 0;
    const size_t room = GlobalSize(array) / kElementRecordSize;
    int32_t found = 0;
    for (int32_t i = std::max(lastConnector + 1, 0); i < count && static_cast<size_t>(i) < room; ++i) {
        const uint8_t* r = records + static_cast<size_t>(i) * kElementRecordSize;
        if (r[20] == kind && bytes::load_u16(r, 31) == static_cast<uint16_t>(key)) {
            found = bytes::load_i32(r, 27);
            break;
        }
    }
    GlobalUnlock(array);
    return found;
}

void CObjectTypeSearch::AddElementEntry(const uint8_t* e, size_t size, int32_t table, int32_t field, RepoObjectItem& item,
                                        const std::string& detail, int32_t kindOverride) {
    if (size < 351) return;
    AddReference(table, field, AdminRecordText(e, size, 12, 236), AdminRecordText(e, size, 248, 3), bytes::load_i32(e, 4),
                 kindOverride >= 0 ? kindOverride : e[350], item, true, detail);
}

// ---- The processes kept open ----------------------------------------------------------------------

void COpenProcessSet::OpenAllProcesses() {
    previous_ = host_.RequestCurrentProcessId();
    const int32_t lock = host_.RequestLockRepoTable(kProcessTable, 0);
    if (lock == -1) {
        ShowCantOpenFiles();
        return;
    }
    const int32_t budget = std::max(kOpenBudget - host_.RequestCheckProcessSlots(), 0);
    std::vector<std::vector<uint8_t>> records;
    WalkHostTable(host_, kProcessTable, 0, static_cast<int32_t>(kProcessRecordSize),
                  [&](const uint8_t* r) { records.emplace_back(r, r + kProcessRecordSize); });
    int32_t counter = 0;
    for (const std::vector<uint8_t>& record : records) {
        ++counter;
        if (AdminRecordText(record.data(), record.size(), 4, 128).empty()) continue;
        const int32_t id = bytes::load_i32(record.data(), 0);
        std::array<uint8_t, kProcessHeaderSize> header{};
        const int32_t opened = host_.RequestOpenProcess(id, header.data(), 0, 1);
        if (opened != 0 && opened != kAlreadyOpen) continue;
        if (opened == kAlreadyOpen) host_.RequestReadProcessHeader(id, header.data());
        processes_.push_back({id, AdminRecordText(header.data(), header.size(), 4, 236), opened == kAlreadyOpen});
        if (counter > budget && opened != kAlreadyOpen) {
            host_.RequestCloseProcess(id);
            processes_.pop_back();
        }
    }
    host_.RequestReleaseRepoTable(lock, kProcessTable, 0);
    host_.RequestSelectCurrentProcess(previous_);
}

void COpenProcessSet::CloseOpenedProcesses() {
    for (const OpenedProcess& p : processes_)
        if (!p.alreadyOpen) host_.RequestCloseProcess(p.id);
    processes_.clear();
}
