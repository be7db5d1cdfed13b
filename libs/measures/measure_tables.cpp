// The shared reads and writes of the measure tables. Locations and metrics change several records
// at once; where a later write fails, the routines put back what they had already removed, so a
// location or metric is never left half stored.
#include "libs/measures/measure_tables.h"

#include "libs/measures/equation_store.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace measures {
namespace {


// Marks the header record of a location. Its details share the table under other types and refer
// to the header through their owner field.
constexpr uint8_t kHeaderType = 255;
constexpr int32_t kMetricChange = 21;

// Goes on after a failure to bring back as many records as it can, and returns the last status
// that was not 0.
int32_t RestoreRecords(int32_t table, const std::vector<Record>& records) {
    int32_t status = 0;
    for (const Record& r : records)
        if (const int32_t s = WriteRecord(kWriteAdd, table, r.data()); s != 0) status = s;
    return status;
}

}  // namespace

// Returns copies of the first minimumSize bytes of each record. A failed walk drops what was
// gathered, so the caller gets a complete list or an empty one and cannot tell a failure from an
// empty table.
std::vector<Record> ReadAllRecords(int32_t table, int32_t field, int32_t minimumSize) {
    EnteredHostTable entered(table, field);
    std::vector<Record> out;
    const int32_t status = WalkHostTable(table, field, minimumSize, [&](const uint8_t* r) {
        out.emplace_back(r, r + minimumSize);
    });
    if (status != 0) out.clear();
    return out;
}

std::vector<Record> ReadRecordsWithKey(int32_t table, int32_t field, int32_t key) {
    EnteredHostTable entered(table, field);
    FoundHostRecords found = FindHostRecordsByKey(table, field, key);
    std::vector<Record> out;
    if (found.status != 0) return out;
    // These copies have the table's full record size, unlike those of ReadAllRecords, which are
    // cut to the size asked for.
    for (size_t i = 0; i < found.count(); ++i) out.emplace_back(found.record(i), found.record(i) + found.recordSize);
    return out;
}

// The status is that of the record change alone. If the table was loaded already, the change is
// not written to its file here, so callers that need it there ask for that themselves.
int32_t WriteRecord(int32_t mode, int32_t table, const uint8_t* record) {
    EnteredHostTable entered(table, 0);
    const int32_t status = LibraryHost().RequestWriteRepoRecord(mode, table, record);
    // A table loaded only for this write is closed again, so the change must reach its file first.
    if (status == 0 && entered.loadedHere()) LibraryHost().RequestWriteRepoTable(table);
    return status;
}

int32_t NextKey(int32_t table) {
    EnteredHostTable entered(table, 0);
    return LibraryHost().RequestNextRepoKey(table);
}

// Derives the key from the records instead of asking the host: keys 3, 7 and 5 give 8, and an
// empty table gives 1. A failed walk gives 0, which StoreMetric takes as a failure when it adds a
// metric.
int32_t NextWalkedKey(int32_t table) {
    EnteredHostTable entered(table, 0);
    int32_t last = 0;
    const int32_t status = WalkHostTable(table, 0, 4, [&](const uint8_t* r) { last = std::max(last, bytes::load_i32(r, 0)); });
    return status == 0 ? last + 1 : 0;
}

// Strips blanks and zero bytes from the end but only blanks from the front; blanks inside the text
// stay.
std::string BlankTrimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
    size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    return text.substr(first);
}

// Reads at most 35 bytes, so a name that fills its field without a terminator does not run on into
// the next one.
std::string NameAt(const uint8_t* record, size_t offset) {
    return BlankTrimmed(std::string(reinterpret_cast<const char*>(record + offset), strnlen(reinterpret_cast<const char*>(record + offset), 35)));
}

bool SameName(const std::string& a, const std::string& b) {
    const std::string x = BlankTrimmed(a), y = BlankTrimmed(b);
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
               // The casts keep bytes above 0x7F from reaching tolower as negative values, for
               // which it is undefined.
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

int32_t IsLocationHeader(int32_t key) {
    for (const Record& r : ReadRecordsWithKey(lr::table.number, lr::key_index, key))
        if (r[lr::type.offset] == kHeaderType) return 1;
    return 0;
}

// A measure can have several commands: the master, with no location or with a location header, and
// those AddDerivedCommands made for single details. The first one that qualifies is copied, and
// out is left unchanged when none does. It must hold cr::size.bytes.
int32_t FindMasterCommand(int32_t measureKey, uint8_t* out) {
    for (const Record& r : ReadRecordsWithKey(cr::table.number, cr::measure_index, measureKey)) {
        const int32_t location = bytes::load_i32(r.data(), cr::location.offset);
        if (location <= 0 || IsLocationHeader(location)) {
            std::memcpy(out, r.data(), cr::size.bytes);
            return 1;
        }
    }
    return 0;
}

// Gives 255 when the measure does not exist, and then leaves name unset. The buffer needs 36
// bytes, 35 for the name and one for the terminator.
int32_t ReadMeasureTypeAndName(int32_t measureKey, char* name) {
    const auto found = ReadRecordsWithKey(me::table.number, me::key_index, measureKey);
    if (found.empty()) return 255;
    if (name != nullptr) std::strcpy(name, NameAt(found[0].data(), me::name.offset).c_str());
    return found[0][me::value_type.offset];
}

// Considers headers only, so the name of a detail record cannot match. Keys in use are taken to
// differ from 0, which stands for no match.
int32_t FindLocationByName(const char* name) {
    for (const Record& r : ReadAllRecords(lr::table.number, lr::key_index, lr::size.bytes))
        if (r[lr::type.offset] == kHeaderType && SameName(NameAt(r.data(), lr::name.offset), name))
            return bytes::load_i32(r.data(), lr::key.offset);
    return 0;
}

// Removes the details of a location but keeps its header. The commands of a detail go before the
// detail itself, so none is left pointing at a missing record. A command that is already gone
// counts as deleted; any other failure on a command ends the work at once, with the list in
// removed showing what to put back.
int32_t DeleteLocationDetails(int32_t headerKey, RemovedLocationRecords* removed) {
    int32_t status = 0;
    for (const Record& r : ReadRecordsWithKey(lr::table.number, lr::owner_index, headerKey)) {
        if (r[lr::type.offset] == kHeaderType) continue;
        const int32_t detail = bytes::load_i32(r.data(), lr::key.offset);
        for (const Record& c : ReadRecordsWithKey(cr::table.number, cr::location_index, detail)) {
            status = WriteRecord(kWriteDelete, cr::table.number, c.data());
            if (status != 0 && status != kNotFound) return status;
            // Only records deleted by this call are noted, so restoring them does not add one that
            // was missing before.
            if (removed != nullptr && status == 0) removed->commands.push_back(c);
        }
        status = WriteRecord(kWriteDelete, lr::table.number, r.data());
        if (removed != nullptr && status == 0) removed->details.push_back(r);
    }
    return status == kNotFound ? 0 : status;
}

// Details come back before the commands that refer to their keys. Statuses are dropped, as this
// already serves to undo a failed change.
void RestoreLocationRecords(const RemovedLocationRecords& removed) {
    RestoreRecords(lr::table.number, removed.details);
    RestoreRecords(cr::table.number, removed.commands);
}

int32_t DeleteLocation(int32_t headerKey) {
    // Passing null keeps no list, so these details cannot be restored afterwards; the status
    // returned is that of the header record.
    DeleteLocationDetails(headerKey, nullptr);
    int32_t status = 0;
    for (const Record& r : ReadRecordsWithKey(lr::table.number, lr::key_index, headerKey))
        if (r[lr::type.offset] == kHeaderType) status = WriteRecord(kWriteDelete, lr::table.number, r.data());
    return status == kNotFound ? 0 : status;
}

// Gives one detail its own copy of each command at the header. With command 12 at the header,
// detail 40 and 57 as the next key, the copy has key 57, location 40, master 12 and the name
// "COMMAND 57". A failed write stops the loop and leaves earlier copies stored; their keys are in
// written, so that the caller can remove them.
int32_t AddDerivedCommands(int32_t headerKey, int32_t detailKey, std::vector<int32_t>* written) {
    for (const Record& c : ReadRecordsWithKey(cr::table.number, cr::location_index, headerKey)) {
        Record copy = c;
        const int32_t key = NextKey(cr::table.number);
        bytes::store_i32(copy.data(), cr::key.offset, key);
        bytes::store_i32(copy.data(), cr::location.offset, detailKey);
        bytes::store_i32(copy.data(), cr::master.offset, bytes::load_i32(c.data(), cr::key.offset));
        const std::string name = "COMMAND " + std::to_string(key);
        bytes::store_text(copy.data(), cr::name.offset, 36, name);
        if (const int32_t s = WriteRecord(kWriteAdd, cr::table.number, copy.data()); s != 0) return s;
        if (written != nullptr) written->push_back(key);
    }
    return 0;
}

// Returns the links in path order, which PathOfLinks relies on. Each link starts zeroed, so a
// shorter record leaves zeros at its end and a longer one is cut.
std::vector<MetricLink> ReadMetricLinks(int32_t metricKey) {
    std::vector<MetricLink> links;
    for (const Record& r : ReadRecordsWithKey(ml::table.number, ml::metric_index, metricKey)) {
        MetricLink l{};
        std::memcpy(l.data(), r.data(), std::min(r.size(), l.size()));
        links.push_back(l);
    }
    std::stable_sort(links.begin(), links.end(), [](const MetricLink& a, const MetricLink& b) {
        // The step is compared as two raw bytes, the first byte deciding before the second. The
        // stable sort keeps links with equal steps in the order they were read.
        return std::memcmp(a.data() + ml::step.offset, b.data() + ml::step.offset, 2) < 0;
    });
    return links;
}

namespace {

// Writes the new keys into the caller's links as well. On a failure the links stored so far are in
// added, ready for the caller to delete.
int32_t AddLinks(int32_t metricKey, std::vector<MetricLink>& links, std::vector<Record>* added) {
    for (MetricLink& l : links) {
        // The key is worked out anew for each link, after the one before it is stored: if 20 is
        // the highest key, two links get 21 and 22.
        bytes::store_i32(l.data(), ml::key.offset, NextWalkedKey(ml::table.number));
        bytes::store_i32(l.data(), ml::metric.offset, metricKey);
        if (const int32_t s = WriteRecord(kWriteAdd, ml::table.number, l.data()); s != 0) return s;
        added->emplace_back(l.begin(), l.end());
    }
    LibraryHost().RequestWriteRepoTable(ml::table.number);
    return 0;
}

// A link that is already gone is treated as deleted, noted and reported to the host as a process
// change. The list is filled step by step, so it is right even when a later delete fails.
int32_t DeleteLinks(const std::vector<MetricLink>& links, std::vector<Record>* deleted) {
    for (const MetricLink& l : links) {
        const int32_t s = WriteRecord(kWriteDelete, ml::table.number, l.data());
        if (s != 0 && s != kNotFound) return s;
        deleted->emplace_back(l.begin(), l.end());
        LibraryHost().RequestAppendProcessChange(kMetricChange, bytes::load_i32(l.data(), ml::data_field.offset));
    }
    return 0;
}

// Serves to undo additions, so it tries each record and ignores the result.
void DeleteRecords(int32_t table, const std::vector<Record>& records) {
    for (const Record& r : records) WriteRecord(kWriteDelete, table, r.data());
}

// The operand-backed equation of a metric follows its name, or goes with it.
void FollowMetricEquation(int32_t operation, const uint8_t* metric) {
    const int32_t key = bytes::load_i32(metric, mr::key.offset);
    // Each record is taken by value because the rename below changes it before it is stored.
    for (Record e : ReadRecordsWithKey(eq::table.number, eq::metric_index, key)) {
        if (operation == kStoreDelete) {
            WriteEquationRecord(kStoreDelete, e.data());
            // The nodes are stored apart from the equation record, so they have to be removed by
            // the equation's key as well.
            WriteEquationNodes(kStoreDelete, NodeBlock{}, 0, bytes::load_i32(e.data(), eq::key.offset));
            continue;
        }
        const std::string name = NameAt(metric, mr::name.offset);
        bytes::store_padded(e.data(), eq::name.offset, 36, name);
        e[eq::kind.offset] = 2;
        bytes::store_i32(e.data(), eq::type.offset, -1);
        // The metric's name serves as the whole expression text, so a renamed metric gets an
        // equation whose name and expression both follow it.
        StoreEquationFromText(kStoreUpdate, e.data(), name.c_str());
    }
}

}  // namespace

// An add puts the new key into record; the other operations expect it there. Links are replaced as
// a whole, never compared, so an update must pass the full list. Each failure after the first
// write undoes the earlier steps before its status is returned.
int32_t StoreMetric(int32_t operation, uint8_t* record, std::vector<MetricLink>& links) {
    const int32_t table = mr::table.number;
    if (operation == kStoreAdd) {
        const int32_t key = NextWalkedKey(table);
        if (key == 0) return kStoreFailed;
        bytes::store_i32(record, mr::key.offset, key);
        if (const int32_t s = WriteRecord(kWriteAdd, table, record); s != 0) return s;
        LibraryHost().RequestWriteRepoTable(table);
        std::vector<Record> added;
        // Links need the metric's key, so the metric is stored first and taken out again, after
        // its links, if one of them fails.
        if (const int32_t s = AddLinks(key, links, &added); s != 0) {
            DeleteRecords(ml::table.number, added);
            WriteRecord(kWriteDelete, table, record);
            return s;
        }
        return 0;
    }
    const int32_t key = bytes::load_i32(record, mr::key.offset);
    // Read before anything is written, because the old bytes are needed to put the metric back,
    // and to delete it.
    const auto stored = ReadRecordsWithKey(table, mr::key_index, key);
    if (stored.empty()) return kNotFound;
    const std::vector<MetricLink> oldLinks = ReadMetricLinks(key);
    std::vector<Record> deleted, added;
    int32_t status = 0;
    if (operation == kStoreUpdate) {
        status = WriteRecord(kWriteReplace, table, record);
        if (status != 0) return status;
        status = DeleteLinks(oldLinks, &deleted);
        if (status == 0) status = AddLinks(key, links, &added);
        if (status != 0) {
            // The new links go before the old ones return, so both sets are not stored together;
            // the old metric record comes last.
            DeleteRecords(ml::table.number, added);
            RestoreRecords(ml::table.number, deleted);
            WriteRecord(kWriteReplace, table, stored[0].data());
            return status;
        }
    } else {
        // The metric record is deleted after its links, so on a failure only the links need
        // restoring.
        status = DeleteLinks(oldLinks, &deleted);
        if (status == 0) status = WriteRecord(kWriteDelete, table, stored[0].data());
        if (status != 0) {
            RestoreRecords(ml::table.number, deleted);
            return status;
        }
    }
    LibraryHost().RequestWriteRepoTable(table);
    // Runs once the metric and its links are stored, and its outcome does not change the status
    // returned.
    FollowMetricEquation(operation, record);
    return 0;
}

}  // namespace measures

#include "shared/records/process_records.h"

namespace measures {

// Each result points into store through its record field, so the caller must keep store alive and
// unchanged while using the list. Elements of kind 1 come first, then those of kind 4, each group
// in table order.
std::vector<ProcessActivity> ProcessActivities(std::vector<Record>& store) {
    namespace el = records::element_record;
    store = ReadAllRecords(el::table.number, el::key_index, el::size.bytes);
    std::vector<ProcessActivity> out;
    for (uint8_t kind : {uint8_t{1}, uint8_t{4}}) {
        for (const Record& r : store) {
            if (r[el::kind.offset] != kind) continue;
            ProcessActivity a;
            a.key = bytes::load_i32(r.data(), el::key.offset);
            a.kind = kind;
            a.name = NameAt(r.data(), el::name.offset);
            a.number = std::string(reinterpret_cast<const char*>(r.data() + el::number_text.offset), strnlen(reinterpret_cast<const char*>(r.data() + el::number_text.offset), 2));
            a.record = r.data();
            out.push_back(a);
        }
    }
    return out;
}

// For the name "Check" and the number "07" this gives "Check_07:".
std::string ActivityListText(const std::string& name, const std::string& number) { return name + "_" + number + ":"; }

std::string ElementListText(int32_t key) {
    namespace el = records::element_record;
    const std::vector<Record> found = ReadRecordsWithKey(el::table.number, el::key_index, key);
    // An unknown key, or a record too short to hold the fields read below, gives an empty text.
    if (key == 0 || found.empty() || found.front().size() < el::size.bytes) return std::string();
    const uint8_t* r = found.front().data();
    const std::string number(reinterpret_cast<const char*>(r + el::number_text.offset),
                             strnlen(reinterpret_cast<const char*>(r + el::number_text.offset), 2));
    return ActivityListText(NameAt(r, el::name.offset), number);
}

}  // namespace measures

namespace measures {

// Joins the field names with dots and returns the type of the last field: "Order" followed by
// "Lines" with array size 3 gives "Order.Lines[3]". No links, or a last field that cannot be
// found, give 255. A step that is not a member of the field before it gives -1.
int32_t PathOfLinks(const std::vector<MetricLink>& links, std::string* text) {
    constexpr int32_t kFields = 58, kMembers = 59, kMemberOwnerIndex = 1;
    constexpr size_t kMemberField = 8, kMemberArray = 57, kFieldName = 4, kFieldType = 40;
    std::string path;
    int32_t type = 255;
    int32_t previous = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        const uint8_t* l = links[i].data();
        const int32_t field = bytes::load_i32(l, ml::data_field.offset);
        const int32_t array = bytes::load_i32(l, ml::array_size.offset);
        const auto found = ReadRecordsWithKey(kFields, 0, field);
        if (i > 0) path += ".";
        path += found.empty() ? std::string() : NameAt(found[0].data(), kFieldName);
        type = found.empty() ? 255 : found[0][kFieldType];
        // The first field has no parent to check. Each later one must be listed as a member of the
        // previous field, and an array size of 3 needs a member whose array is at least that
        // large.
        if (i > 0) {
            bool member = false;
            for (const Record& m : ReadRecordsWithKey(kMembers, kMemberOwnerIndex, previous))
                if (bytes::load_i32(m.data(), kMemberField) == field && (array <= 0 || bytes::load_i32(m.data(), kMemberArray) >= array))
                    member = true;
            if (!member) type = -1;
        }
        if (array > 0) path += "[" + std::to_string(array) + "]";
        // The check comes after the name and size are appended, so the text ends with the step
        // that broke the path.
        if (type == -1) break;
        previous = field;
    }
    if (text != nullptr) *text = path;
    return type;
}

int32_t BuildMetricFieldPath(int32_t metricKey, std::string* text) { return PathOfLinks(ReadMetricLinks(metricKey), text); }

// Maps a field type, as PathOfLinks returns it, to the data types of the expression language: 7
// becomes 9, LONG. Values outside 0 to 10, including -1 and 255, become 10, INVALID.
int32_t DataTypeOfField(int32_t fieldType) {
    constexpr int32_t kTypes[] = {0, 1, 2, 3, 10, 5, 6, 9, 3, 4, 8};
    return fieldType >= 0 && fieldType <= 10 ? kTypes[fieldType] : 10;
}

}  // namespace measures
