// The employee import: names known in the organisation are read once, the file's units, roles and
// functions collected with their keys, and the records written in the order roles, units,
// functions (each with its procedure record), employees with their role assignments and
// authorisations. Every request's status is checked; the first failure stops the writing.
#include "libs/employeeimport/staff_import.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace {

// Table numbers as sent in host requests. Units and functions share table 2 and are told apart by
// byte 56 of the record.
constexpr int32_t kUnitTable = 2;
constexpr int32_t kRoleTable = 3;
constexpr int32_t kEmployeeTable = 26;
constexpr int32_t kAssignmentTable = 27;
constexpr int32_t kAuthorisationTable = 67;
constexpr int32_t kProcedureTable = 78;
constexpr int32_t kNodeTable = 90;

// Record lengths in bytes. Walk steps through the host's memory by them and Add sends buffers of
// these sizes, so a wrong length would shift each following record.
constexpr size_t kUnitBytes = 85;
constexpr size_t kRoleBytes = 218;
constexpr size_t kEmployeeBytes = 483;
constexpr size_t kAssignmentBytes = 32;
constexpr size_t kAuthorisationBytes = 25;
constexpr size_t kProcedureBytes = 102;
constexpr size_t kNodeBytes = 200;
constexpr uint32_t kWhite = 0x00FFFFFF;

namespace op {
constexpr int32_t IndexField = 102;
constexpr int32_t LoadAndIndex = 103;
constexpr int32_t WriteBack = 111;
constexpr int32_t Add = 201;
constexpr int32_t Access = 311;
}  // namespace op

// Part of the lookup key in known_, so that a unit and a function of the same name do not
// overwrite each other.
enum NameKind { kEmployeeName = 1, kUnitName = 2, kRoleName = 3, kFunctionName = 4 };

// Names come from fixed-width fields filled up with blanks or zero bytes; without the trim they
// would not equal the names in the file.
std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// Accepts exactly three letters in upper or lower case: "YES" and "Yes" count, while "y" and an
// empty field mean no.
bool IsYes(const std::string& text) {
    if (text.size() != 3) return false;
    return std::tolower(static_cast<unsigned char>(text[0])) == 'y' && std::tolower(static_cast<unsigned char>(text[1])) == 'e' &&
           std::tolower(static_cast<unsigned char>(text[2])) == 's';
}

// A collected unit, role or function: its key and, for units, what its record refers to.
struct Collected {
    std::string name;
    int32_t key = 0;
    // Set when the organisation already has the name: the key is then the existing one and no
    // record is written.
    bool known = false;
    // Name of the unit whose key goes into this unit's record at offset 40.
    std::string head;
    std::string managerUserId;
};

// Load must run first, since it fills the known names and the next free keys. Run then fixes the
// key of each collected item before writing anything, which lets a record refer to one that is
// added later. WriteBack comes last. Failures end up in the shared result, where the first one is
// kept.
class StaffWriter {
public:
    // Both arguments are kept as references, so they must outlive the writer.
    StaffWriter(const HostServiceClient& host, StaffImportResult& result) : host_(host), result_(result) {}

    bool Load() {
        for (int32_t table : {kEmployeeTable, kRoleTable, kUnitTable, kAssignmentTable, kAuthorisationTable,
                              kProcedureTable, kNodeTable}) {
            HostRepoReply reply = host_.SendHostRequest({op::Access, table, 0, 0, 0});
            // Status 1 is answered with a load and status 17 with an indexing request, also when
            // the 17 comes from that load. A status still not 0 after this ends the import before
            // any record is added.
            if (reply.status == 1) reply = host_.SendHostRequest({op::LoadAndIndex, table, 0, 0, 0});
            if (reply.status == 17) reply = host_.SendHostRequest({op::IndexField, table, 0, 0, 0});
            if (!Check(reply.status, table)) return false;
        }
        defaultNode_ = 0;
        Walk(kNodeTable, kNodeBytes, [&](const uint8_t* r) {
            // If several nodes match, the last one visited is taken; if none does, new employees
            // get node 0.
            if (r[14] == 2 && r[140] == 1) defaultNode_ = bytes::load_i32(r, 0);
        });
        Walk(kEmployeeTable, kEmployeeBytes, [&](const uint8_t* r) {
            known_[{kEmployeeName, WithoutTrailingBlanks(bytes::load_text(r, 52, 36))}] = bytes::load_i32(r, 0);
        });
        Walk(kUnitTable, kUnitBytes, [&](const uint8_t* r) {
            const uint8_t kind = r[56];
            // Records of other kinds in this table are not remembered as names, though their keys
            // still count when the next free key is worked out below.
            if (kind == 0 || kind == 2)
                known_[{kind == 0 ? kUnitName : kFunctionName, WithoutTrailingBlanks(bytes::load_text(r, 4, 36))}] =
                    bytes::load_i32(r, 0);
        });
        Walk(kRoleTable, kRoleBytes, [&](const uint8_t* r) {
            if (r[40] == 2) known_[{kRoleName, WithoutTrailingBlanks(bytes::load_text(r, 4, 36))}] = bytes::load_i32(r, 0);
        });
        for (int32_t table : {kUnitTable, kEmployeeTable, kRoleTable, kAssignmentTable, kAuthorisationTable, kProcedureTable}) {
            int32_t last = 0;
            const size_t length = table == kUnitTable ? kUnitBytes : table == kEmployeeTable ? kEmployeeBytes
                                : table == kRoleTable ? kRoleBytes : table == kAssignmentTable ? kAssignmentBytes
                                : table == kAuthorisationTable ? kAuthorisationBytes : kProcedureBytes;
            // Keeps the key of the last record visited, not the largest, so the next free key
            // relies on the index listing keys in ascending order. With 41 as the last key the
            // next is 42; an empty table starts at 1.
            Walk(table, length, [&](const uint8_t* r) { last = bytes::load_i32(r, 0); });
            nextKey_[table] = last + 1;
        }
        return true;
    }

    // Collects first, then replaces keys of names already known, then writes. It returns nothing:
    // an early end shows in the result's status.
    void Run(const StaffFile& file, const std::string& defaultPassword) {
        // Employees: the first line of each user id.
        std::vector<const std::vector<std::string>*> employees;
        std::set<std::string> userIds;
        for (const auto& line : file.lines) {
            const std::string& userId = StaffField(line, 1);
            // The set's insert fails for a user id already met, so of two lines with the same id
            // the first is used and the second counted as dropped.
            if (userId.empty() || !userIds.insert(userId).second) {
                ++result_.linesDropped;
                continue;
            }
            // Points into the file's own lines, which stay unchanged while Run works.
            employees.push_back(&line);
            // Known employees take a key here too and give it up below, which leaves a gap. If the
            // next key is 42 and the second of three ids is known, the new ones get 42 and 44.
            employeeKey_[userId] = Take(kEmployeeTable);
        }
        // Units, roles and functions named, each once, in the order met.
        for (const auto* line : employees) {
            const std::string& userId = StaffField(*line, 1);
            // References into a std::map survive later insertions, so unit stays usable while more
            // names are collected. An empty name shares one entry without a key, erased after the
            // loop.
            Collected& unit = Collect(units_, StaffField(*line, 4), kUnitTable);
            // The first line that names a head for the unit decides; later ones do not change it.
            if (unit.head.empty()) unit.head = StaffField(*line, 13);
            // The head is collected as a unit of its own, so it has a key even if no employee line
            // has it in field 4.
            Collect(units_, StaffField(*line, 13), kUnitTable);
            Collected& managed = Collect(units_, StaffField(*line, 14), kUnitTable);
            // If several employees name the same unit in field 14, the first becomes its manager.
            if (managed.managerUserId.empty()) managed.managerUserId = userId;
            for (size_t f : {5, 15, 16, 17, 18, 19, 20, 21, 22}) Collect(roles_, StaffField(*line, f), kRoleTable);
            for (size_t f : {29, 31}) Collect(functions_, StaffField(*line, f), kUnitTable);
        }
        // Removes the placeholder for empty names. Such names were never put in order_, so the
        // writers do not meet them.
        units_.erase("");
        roles_.erase("");
        functions_.erase("");
        // Names already in the organisation keep their records and keys.
        for (auto& [userId, key] : employeeKey_) {
            auto it = known_.find({kEmployeeName, userId});
            if (it != known_.end()) {
                // From here on the map gives the existing key, so units and authorisations refer
                // to the employee's present record.
                key = it->second;
                knownEmployees_.insert(userId);
            }
        }
        for (auto* list : {&units_, &roles_, &functions_}) {
            const int kind = list == &units_ ? kUnitName : list == &roles_ ? kRoleName : kFunctionName;
            for (auto& [name, item] : *list) {
                auto it = known_.find({kind, name});
                if (it == known_.end()) continue;
                // Replacing the key before any writing makes new records point at the existing
                // unit, role or function.
                item.key = it->second;
                item.known = true;
            }
        }
        // Units may already carry keys of employees not yet added; this works because those keys
        // were fixed above.
        if (!WriteRoles() || !WriteUnits() || !WriteFunctions()) return;
        for (const auto* line : employees) {
            const std::string& userId = StaffField(*line, 1);
            if (knownEmployees_.count(userId)) {
                // Known employees are only counted: their record is left as it is, and the line
                // adds no assignments or authorisations for them.
                ++result_.employeesKnown;
                continue;
            }
            if (!WriteEmployee(*line, defaultPassword)) return;
            // Counted after the employee's assignments and authorisations have been added as well,
            // so one that fails halfway is not included.
            ++result_.employeesAdded;
        }
    }

    // Asks for each table to be written back even if an earlier one fails. It also runs after Run
    // has stopped early, and Check then keeps the earlier failure.
    void WriteBack() {
        for (int32_t table : {kRoleTable, kUnitTable, kEmployeeTable, kAssignmentTable, kAuthorisationTable, kProcedureTable})
            Check(host_.SendHostRequest({op::WriteBack, table, 0, 0, 0}).status, table);
    }

private:
    // Visits records in index order: the block holds 4-byte slot numbers, and each slot is a
    // position in the records memory. The pointer given to visit is valid only until the unlock,
    // so visitors copy what they need. A refused request or an empty table results in no visits.
    template <typename F>
    void Walk(int32_t table, size_t length, F visit) {
        const HostRepoReply reply = host_.SendHostRequest({op::Access, table, 0, 0, 0});
        if (reply.status != 0 || reply.count <= 0 || !reply.block || !reply.records) return;
        const auto* index = static_cast<const uint8_t*>(GlobalLock(reply.block));
        const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
        // Whole records that fit: 1000 bytes at 483 each make 2 slots, so slot numbers 0 and 1 are
        // accepted.
        const size_t slots = GlobalSize(reply.records) / length;
        // The reported count is limited to what the index block can hold: 50 reported with a block
        // of 160 bytes gives 40.
        const size_t count = std::min<size_t>(static_cast<size_t>(reply.count), GlobalSize(reply.block) / 4);
        for (size_t i = 0; index && records && i < count; ++i) {
            const int32_t slot = bytes::load_i32(index, i * 4);
            if (slot >= 0 && static_cast<size_t>(slot) < slots) visit(records + static_cast<size_t>(slot) * length);
        }
        GlobalUnlock(reply.records);
        GlobalUnlock(reply.block);
    }

    // Keeps the first failure with its table; later ones still return false but do not replace it.
    bool Check(int32_t status, int32_t table) {
        if (status == 0) return true;
        if (result_.status == 0) {
            result_.status = status;
            result_.failedTable = table;
        }
        return false;
    }

    // Hands out the next key and moves the counter on. Load must have set the counter, as a
    // missing entry would start at 0.
    int32_t Take(int32_t table) { return nextKey_[table]++; }

    // Returns the entry for the name, creating it with a fresh key at first sight. A repeated name
    // uses up no key. Units and functions draw from the same counter, because their records share
    // a table.
    Collected& Collect(std::map<std::string, Collected>& list, const std::string& name, int32_t table) {
        auto [it, added] = list.try_emplace(name);
        if (added && !name.empty()) {
            it->second.name = name;
            it->second.key = Take(table);
            // The map sorts by name, so the order of first appearance is kept separately, under
            // the address of the list.
            order_[&list].push_back(name);
        }
        return it->second;
    }

    // The host receives the record's address as a token, valid for this one request. It is
    // released before the status is checked, so a failed request gives it back too.
    bool Add(int32_t table, std::vector<uint8_t>& record) {
        const DWORD token = MakeAddressToken(record.data());
        const int32_t status = host_.SendHostRequest({op::Add, table, 0, 0, token}).status;
        ReleaseAddressToken(token);
        return Check(status, table);
    }

    // Looks among the file's user ids first, then in the organisation, so a reference may also
    // name an employee the file does not list. An unknown id gives 0.
    int32_t EmployeeKeyOf(const std::string& userId) const {
        auto it = employeeKey_.find(userId);
        if (it != employeeKey_.end()) return it->second;
        auto known = known_.find({kEmployeeName, userId});
        return known != known_.end() ? known->second : 0;
    }

    // Returns 0 for a name not in the list, and so for an empty one, since the empty entries have
    // been erased.
    static int32_t KeyIn(const std::map<std::string, Collected>& list, const std::string& name) {
        auto it = list.find(name);
        return it != list.end() ? it->second.key : 0;
    }

    bool WriteRoles() {
        // Follows the order in which the file names the roles, which is also the order in which
        // their keys were taken.
        for (const std::string& name : order_[&roles_]) {
            const Collected& role = roles_[name];
            if (role.known) continue;
            std::vector<uint8_t> r(kRoleBytes, 0);
            bytes::store_i32(r.data(), 0, role.key);
            // Cut to 35 bytes so that one byte of the 36-byte field remains after the name.
            bytes::store_padded(r.data(), 4, 36, name.substr(0, 35));
            // The same value Load looks for in this byte, so a later import recognises the role as
            // known.
            r[40] = 2;
            bytes::store_i32(r.data(), 59, 1);
            if (!Add(kRoleTable, r)) return false;
            ++result_.rolesAdded;
        }
        return true;
    }

    bool WriteUnits() {
        for (const std::string& name : order_[&units_]) {
            const Collected& unit = units_[name];
            if (unit.known) continue;
            std::vector<uint8_t> r(kUnitBytes, 0);
            bytes::store_i32(r.data(), 0, unit.key);
            bytes::store_padded(r.data(), 4, 36, name.substr(0, 35));
            // The head's own record may come later in this loop; its key is already final.
            bytes::store_i32(r.data(), 40, unit.head.empty() ? 0 : KeyIn(units_, unit.head));
            bytes::store_i32(r.data(), 52, 1);
            // Kind 0 marks a unit, as Load expects when it collects known names.
            r[56] = 0;
            bytes::store_u32(r.data(), 57, kWhite);
            // The manager can be an employee of this file who is added only after the units.
            bytes::store_i32(r.data(), 62, unit.managerUserId.empty() ? 0 : EmployeeKeyOf(unit.managerUserId));
            if (!Add(kUnitTable, r)) return false;
            ++result_.unitsAdded;
        }
        return true;
    }

    // Each new function needs two records: one of kind 2 in the unit table and one in the
    // procedure table.
    bool WriteFunctions() {
        for (const std::string& name : order_[&functions_]) {
            const Collected& function = functions_[name];
            if (function.known) continue;
            std::vector<uint8_t> r(kUnitBytes, 0);
            bytes::store_i32(r.data(), 0, function.key);
            bytes::store_text(r.data(), 4, 36, name.substr(0, 35));
            r[56] = 2;
            bytes::store_u32(r.data(), 57, kWhite);
            if (!Add(kUnitTable, r)) return false;
            std::vector<uint8_t> p(kProcedureBytes, 0);
            bytes::store_i32(p.data(), 0, Take(kProcedureTable));
            bytes::store_text(p.data(), 4, 36, name.substr(0, 35));
            p[40] = 2;
            // Ties the procedure record to its function. The procedure has a key of its own, from
            // another counter.
            bytes::store_i32(p.data(), 72, function.key);
            if (!Add(kProcedureTable, p)) return false;
            // Reached once both records are added, so a function without its procedure record is
            // not counted.
            ++result_.functionsAdded;
        }
        return true;
    }

    // The employee record goes first, then the records that carry its key. Run calls this for new
    // employees only, after units, roles and functions have been written.
    bool WriteEmployee(const std::vector<std::string>& line, const std::string& defaultPassword) {
        const std::string& userId = StaffField(line, 1);
        const int32_t key = EmployeeKeyOf(userId);
        std::vector<uint8_t> e(kEmployeeBytes, 0);
        auto padded = [&](size_t at, size_t width, const std::string& text) {
            // One byte less than the field's width is used: at most 99 bytes of the 100-byte field
            // at 268.
            bytes::store_padded(e.data(), at, width, text.substr(0, width - 1));
        };
        bytes::store_i32(e.data(), 0, key);
        padded(4, 36, "");
        bytes::store_i32(e.data(), 40, KeyIn(units_, StaffField(line, 4)));
        bytes::store_i32(e.data(), 44, KeyIn(roles_, StaffField(line, 5)));
        bytes::store_text(e.data(), 52, 36, userId.substr(0, 35));
        // The default password is used when the line leaves field 2 empty or is too short to have
        // it.
        const std::string& password = StaffField(line, 2).empty() ? defaultPassword : StaffField(line, 2);
        bytes::store_text(e.data(), 88, 36, password.substr(0, 35));
        padded(124, 36, StaffField(line, 8));
        padded(160, 36, StaffField(line, 7));
        padded(196, 36, StaffField(line, 6));
        padded(232, 36, JoinedPhone(StaffField(line, 9), StaffField(line, 10), StaffField(line, 11)));
        padded(268, 100, StaffField(line, 3));
        padded(368, 36, StaffField(line, 12));
        e[440] = IsYes(StaffField(line, 24)) ? 1 : 0;
        // Field 23 holds a user id, stored as a key; an id found neither in the file nor in the
        // organisation is stored as 0.
        bytes::store_i32(e.data(), 441, StaffField(line, 23).empty() ? 0 : EmployeeKeyOf(StaffField(line, 23)));
        e[447] = IsYes(StaffField(line, 28)) ? 1 : 0;
        e[448] = IsYes(StaffField(line, 32)) ? 1 : 0;
        bytes::store_i32(e.data(), 453, 1);
        bytes::store_i32(e.data(), 457, defaultNode_);
        e[464] = IsYes(StaffField(line, 30)) ? 1 : 0;
        if (!Add(kEmployeeTable, e)) return false;

        // One assignment per different role. With "Clerk" in fields 5 and 16, the second is
        // skipped.
        std::set<std::string> roles;
        for (size_t f : {5, 15, 16, 17, 18, 19, 20, 21, 22}) {
            const std::string& role = StaffField(line, f);
            if (role.empty() || !roles.insert(role).second) continue;
            std::vector<uint8_t> a(kAssignmentBytes, 0);
            bytes::store_i32(a.data(), 0, Take(kAssignmentTable));
            bytes::store_i32(a.data(), 4, key);
            bytes::store_i32(a.data(), 8, KeyIn(roles_, role));
            if (!Add(kAssignmentTable, a)) return false;
        }
        for (size_t f : {29, 31}) {
            const std::string& function = StaffField(line, f);
            if (function.empty()) continue;
            std::vector<uint8_t> a(kAuthorisationBytes, 0);
            bytes::store_i32(a.data(), 0, Take(kAuthorisationTable));
            bytes::store_i32(a.data(), 4, key);
            bytes::store_i32(a.data(), 8, KeyIn(functions_, function));
            a[16] = 0;
            // Byte 17 separates the two fields: 0 for field 29 and 1 for field 31. The same
            // function in both therefore gives two different records, and no duplicate check is
            // made.
            a[17] = f == 31 ? 1 : 0;
            if (!Add(kAuthorisationTable, a)) return false;
        }
        std::set<std::string> others;
        // Fields from 33 to the end of the line are a list of user ids of any length.
        for (size_t f = 33; f < line.size(); ++f) {
            const std::string& other = line[f];
            if (other.empty() || !others.insert(other).second) continue;
            // The key is taken before the name is judged, so a skipped name leaves a gap. With 10
            // as the next key and the list "ann", "bob" on ann's own line, ann uses up 10 and bob
            // is written with 11.
            const int32_t authKey = Take(kAuthorisationTable);
            // Only user ids of this file count here, including those already known to the
            // organisation; the employee's own id is passed over.
            if (other == userId || !employeeKey_.count(other)) continue;
            std::vector<uint8_t> a(kAuthorisationBytes, 0);
            bytes::store_i32(a.data(), 0, authKey);
            bytes::store_i32(a.data(), 4, key);
            // Here the other employee's key goes to offset 12 and byte 16 is 1, where a function
            // authorisation has its key at offset 8 and 0 in byte 16.
            bytes::store_i32(a.data(), 12, employeeKey_[other]);
            a[16] = 1;
            if (!Add(kAuthorisationTable, a)) return false;
        }
        return true;
    }

    const HostServiceClient& host_;
    StaffImportResult& result_;
    int32_t defaultNode_ = 0;
    // Names found in the organisation, by kind and name, with their keys. Filled by Load and not
    // changed afterwards.
    std::map<std::pair<int, std::string>, int32_t> known_;
    std::map<int32_t, int32_t> nextKey_;
    // The user ids accepted from the file, with either a new key or the existing one.
    std::map<std::string, int32_t> employeeKey_;
    std::set<std::string> knownEmployees_;
    std::map<std::string, Collected> units_;
    std::map<std::string, Collected> roles_;
    std::map<std::string, Collected> functions_;
    std::map<const void*, std::vector<std::string>> order_;
};

}  // namespace

// If loading fails, the result returns with the failure and no record has been added or written
// back. After Run the tables are written back in any case, so records added before a failure are
// included.
StaffImportResult ImportStaff(const HostServiceClient& host, const StaffFile& file, const std::string& defaultPassword) {
    StaffImportResult result;
    StaffWriter writer(host, result);
    if (!writer.Load()) return result;
    writer.Run(file, defaultPassword);
    writer.WriteBack();
    return result;
}

// The counts are given even after a failure and then show what was added up to that point.
std::string StaffImportSummary(const StaffImportResult& r) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%d employees imported; %d units, %d roles and %d functions added.\n"
                  "%d employees were already in the organisation; %d lines without a user id or with a repeated one "
                  "were left out.",
                  r.employeesAdded, r.unitsAdded, r.rolesAdded, r.functionsAdded, r.employeesKnown, r.linesDropped);
    // Copies the text, because the buffer is used again for the failure line.
    std::string summary = text;
    if (r.status != 0) {
        std::snprintf(text, sizeof text, "\nWriting to the organisation failed (table %d, status %d); the import stopped there.",
                      r.failedTable, r.status);
        summary += text;
    }
    return summary;
}
