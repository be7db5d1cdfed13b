// The reference rules of the four searchers: which tables and index fields each looks in, and what
// each matching record reports.
#include "libs/admin/usage_search.h"

#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"

namespace {

using Record = std::vector<uint8_t>;

int32_t I32(const uint8_t* r, size_t size, size_t at) { return at + 4 <= size ? bytes::load_i32(r, at) : 0; }
uint8_t U8(const uint8_t* r, size_t size, size_t at) { return at < size ? r[at] : 0; }

// The group of a record of table 45 that matched: its process.
void SetMatchingProcess(CObjectTypeSearch& s, const uint8_t* r, size_t size) {
    s.SetGroup(I32(r, size, 0), AdminRecordText(r, size, 141, 236));
}

// Adds the entry of a looked-up record (name at `nameAt`, key at 0); false when it was not found.
bool AddLookedUp(CObjectTypeSearch& s, int32_t table, int32_t field, int32_t lookupKey, int32_t lookupTable,
                 int32_t lookupField, size_t nameAt, size_t nameWidth, int32_t kind, RepoObjectItem& item,
                 bool lookUpElement, const std::string& detail, size_t keyAt = 0) {
    const std::optional<Record> found = s.FindRecordByKey(lookupKey, lookupTable, lookupField);
    if (!found) return false;
    const Record& r = *found;
    s.AddReference(table, field, AdminRecordText(r.data(), r.size(), nameAt, nameWidth), "", I32(r.data(), r.size(), keyAt),
                   kind, item, lookUpElement, detail);
    return true;
}

class CTaskSearch : public CObjectTypeSearch {
public:
    CTaskSearch(const HostServiceClient& host, int32_t type) : CObjectTypeSearch(host, 10, type) {
        repositoryChecks_ = {{28, 2}};
        processChecks_ = {{15, 2}};
    }
    bool CollectReferences(int32_t table, int32_t field, const FoundHostRecords& m, RepoObjectItem& item) override {
        bool used = false;
        for (size_t i = 0; i < m.count(); ++i) {
            const uint8_t* r = m.record(i);
            const size_t n = m.recordSize;
            if (table == 15) {
                if (U8(r, n, 350) == 1 || U8(r, n, 350) == 3) {
                    AddElementEntry(r, n, table, field, item, "");
                    used = true;
                }
            } else if (table == 28) {
                SetAreaGroup(44);
                AddLookedUp(*this, table, field, I32(r, n, 4), 12, 0, 4, 36, 6, item, false, "");
                used = true;
            }
        }
        return used;
    }
};

class CResourceSearch : public CObjectTypeSearch {
public:
    CResourceSearch(const HostServiceClient& host, int32_t type) : CObjectTypeSearch(host, 3, type) {
        repositoryChecks_ = {{45, 60}, {45, 32}, {82, 1}, {72, 1}, {73, 1}, {28, 4}, {26, 3}, {27, 2}, {10, 4}, {4, 2}};
        processChecks_ = {{15, 89}, {15, 85}, {15, 69}, {114, 4}, {15, 42}, {86, 1}, {63, 4}, {66, 2}, {21, 3}, {15, 6}};
    }
    bool CollectReferences(int32_t table, int32_t field, const FoundHostRecords& m, RepoObjectItem& item) override {
        bool used = false;
        for (size_t i = 0; i < m.count(); ++i) {
            const uint8_t* r = m.record(i);
            const size_t n = m.recordSize;
            switch (table) {
            case 45:
                SetMatchingProcess(*this, r, n);
                AddReference(table, field, "", "", 0, field == 32 ? 46 : 47, item, false, AdminString(field == 32 ? 96 : 98));
                used = true;
                break;
            case 82:
                SetAreaGroup(73);
                AddLookedUp(*this, table, field, I32(r, n, 8), 78, 0, 4, 36, 35, item, false, AdminString(35));
                used = true;
                break;
            case 72:
                // Skills are code records keyed by their 32-bit code key at byte 1.
                if (U8(r, n, 8) != 0) break;
                SetAreaGroup(67);
                AddLookedUp(*this, table, field, I32(r, n, 9), 6, 1, 5, 36, 33, item, false, AdminString(96), 1);
                used = true;
                break;
            case 73:
                SetAreaGroup(73);
                AddLookedUp(*this, table, field, I32(r, n, 8), 6, 1, 5, 36, 34, item, false, AdminString(97), 1);
                used = true;
                break;
            case 28:
                SetAreaGroup(44);
                AddLookedUp(*this, table, field, I32(r, n, 12), 2, 0, 4, 36, 22, item, false, "");
                AddLookedUp(*this, table, field, I32(r, n, 4), 12, 0, 4, 36, 6, item, false, "");
                used = true;
                break;
            case 26:
                SetAreaGroup(75);
                AddReference(table, field, AdminRecordText(r, n, 52, 36), "", I32(r, n, 0), 25, item, false, AdminString(96));
                used = true;
                break;
            case 27:
                SetAreaGroup(75);
                AddLookedUp(*this, table, field, I32(r, n, 4), 26, 0, 52, 36, 25, item, false, AdminString(97));
                used = true;
                break;
            case 10:
                // Each task is its own entry (its key at byte 0).
                SetAreaGroup(56);
                AddReference(table, field, AdminRecordText(r, n, 5, 236), "", I32(r, n, 0), 1, item, false, "");
                used = true;
                break;
            case 4:
                SetAreaGroup(45);
                AddLookedUp(*this, table, field, I32(r, n, 0), 2, 0, 4, 36, 22, item, false, "");
                used = true;
                break;
            case 15:
                used = CollectElement(field, r, n, item) || used;
                break;
            case 114:
                AddLookedUp(*this, table, field, I32(r, n, 4), 112, 0, 4, 36, 27, item, true, "");
                used = true;
                break;
            case 86:
                if (U8(r, n, 26) == 1) break;
                AddReference(table, field, "", "", 0, 49, item, true, AdminString(26));
                used = true;
                break;
            case 63:
            case 66:
            case 21: {
                if (table == 21 && U8(r, n, 27) == 1) break;
                used = true;
                const std::optional<Record> element = FindRecordByKey(I32(r, n, 4), 15, 1);
                if (element)
                    AddElementEntry(element->data(), element->size(), table, field, item,
                                    table == 63 ? AdminString(30) : table == 21 ? AdminString(29) : "");
                break;
            }
            default: break;
            }
        }
        return used;
    }

private:
    bool CollectElement(int32_t field, const uint8_t* r, size_t n, RepoObjectItem& item) {
        switch (field) {
        case 89:
            if (U8(r, n, 418) != 10) return false;
            AddElementEntry(r, n, 15, field, item, AdminString(40));
            return true;
        case 85:
        case 6: AddElementEntry(r, n, 15, field, item, AdminString(96)); return true;
        case 69:
            if (U8(r, n, 487) != 1 && U8(r, n, 487) != 3) return false;
            AddElementEntry(r, n, 15, field, item, "", 39);
            return true;
        case 42: {
            const bool smTask = U8(r, n, 350) == 1 && U8(r, n, 650) == 1;
            AddElementEntry(r, n, 15, field, item, AdminString(96), smTask ? 102 : -1);
            return true;
        }
        default: return false;
        }
    }
};

class COrgUnitSearch : public CObjectTypeSearch {
public:
    COrgUnitSearch(const HostServiceClient& host, int32_t type) : CObjectTypeSearch(host, 2, type) {
        repositoryChecks_ = {{45, 67}, {45, 33}, {45, 31}, {84, 2}, {67, 2}, {28, 3}, {26, 2}, {10, 5}, {10, 3}, {4, 0}};
        processChecks_ = {{15, 91}, {15, 87}, {15, 83}, {15, 69}, {15, 69}, {15, 7}, {15, 5}};
    }
    bool CollectReferences(int32_t table, int32_t field, const FoundHostRecords& m, RepoObjectItem& item) override {
        bool used = false;
        for (size_t i = 0; i < m.count(); ++i) {
            const uint8_t* r = m.record(i);
            const size_t n = m.recordSize;
            switch (table) {
            case 45:
                SetMatchingProcess(*this, r, n);
                AddReference(table, field, "", "", 0, field == 31 ? 52 : field == 33 ? 51 : 53, item, false, AdminString(96));
                used = true;
                break;
            case 84:
                if (U8(r, n, 16) != 0) break;
                SetAreaGroup(94);
                AddLookedUp(*this, table, field, I32(r, n, 4), 78, 0, 4, 36, 95, item, false, "");
                used = true;
                break;
            case 67:
                SetAreaGroup(44);
                AddLookedUp(*this, table, field, I32(r, n, 4), 26, 0, 52, 36, 25, item, false, "");
                used = true;
                break;
            case 28:
                SetAreaGroup(44);
                AddLookedUp(*this, table, field, I32(r, n, 16), 3, 0, 4, 36, 24, item, false, "");
                AddLookedUp(*this, table, field, I32(r, n, 4), 12, 0, 4, 36, 6, item, false, "");
                used = true;
                break;
            case 26:
                SetAreaGroup(75);
                AddReference(table, field, AdminRecordText(r, n, 52, 36), "", I32(r, n, 0), 25, item, false, "");
                used = true;
                break;
            case 10: {
                const bool external = U8(r, n, 4) == 3;
                SetAreaGroup(external ? 58 : 56);
                AddReference(table, field, AdminRecordText(r, n, 5, 236), "", I32(r, n, 0), external ? 3 : 1, item, false, "");
                used = true;
                break;
            }
            case 4:
                SetAreaGroup(45);
                AddLookedUp(*this, table, field, I32(r, n, 8), 3, 0, 4, 36, 24, item, false, "");
                used = true;
                break;
            case 15:
                used = CollectElement(field, r, n, item) || used;
                break;
            default: break;
            }
        }
        return used;
    }

private:
    bool CollectElement(int32_t field, const uint8_t* r, size_t n, RepoObjectItem& item) {
        switch (field) {
        case 91:
            if (U8(r, n, 577) != 0) return false;
            AddElementEntry(r, n, 15, field, item, AdminString(42));
            return true;
        case 87:
            if (U8(r, n, 418) != 1) return false;
            AddElementEntry(r, n, 15, field, item, AdminString(28));
            return true;
        case 83:
        case 5: AddElementEntry(r, n, 15, field, item, ""); return true;
        case 69:
            if (U8(r, n, 487) != 2 && U8(r, n, 487) != 4) return false;
            AddElementEntry(r, n, 15, field, item, "", 39);
            return true;
        case 7:
            if (U8(r, n, 350) != 1) return false;
            AddElementEntry(r, n, 15, field, item, AdminString(96));
            return true;
        default: return false;
        }
    }
};

class CPhiSearch : public CObjectTypeSearch {
public:
    explicit CPhiSearch(const HostServiceClient& host) : CObjectTypeSearch(host, 12, admin_type::Phi) {
        repositoryChecks_ = {{28, 1}};
        processChecks_ = {{16, 1}};
    }
    bool CollectReferences(int32_t table, int32_t field, const FoundHostRecords& m, RepoObjectItem& item) override {
        for (size_t i = 0; i < m.count(); ++i) {
            const uint8_t* r = m.record(i);
            const size_t n = m.recordSize;
            if (table == 28) {
                SetAreaGroup(44);
                AddLookedUp(*this, table, field, I32(r, n, 4), 12, 0, 4, 36, 6, item, true, "");
            } else if (table == 16) {
                // A phi use holds its name at byte 8 and its number text at byte 44.
                AddReference(table, field, AdminRecordText(r, n, 8, 36), AdminRecordText(r, n, 44, 3), I32(r, n, 0), 6, item,
                             true, "");
            }
        }
        return m.count() > 0;
    }
};

}  // namespace

std::unique_ptr<CObjectTypeSearch> CreateObjectTypeSearch(const HostServiceClient& host, int32_t type) {
    switch (type) {
    case admin_type::Task:
    case admin_type::ExternalProcess: return std::make_unique<CTaskSearch>(host, type);
    case admin_type::Role:
    case admin_type::Resource:
    case admin_type::Application: return std::make_unique<CResourceSearch>(host, type);
    case admin_type::OrgUnit:
    case admin_type::Function:
    case admin_type::ExternalEntity: return std::make_unique<COrgUnitSearch>(host, type);
    case admin_type::Phi: return std::make_unique<CPhiSearch>(host);
    default: return nullptr;
    }
}
