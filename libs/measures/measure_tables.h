// Reads and writes of the business-measure tables shared by the measures, locations, metrics and
// sensors dialogs, the validation and the report: table holds, whole-table reads, the master
// command of a measure, locations with their details and derived commands, and the metric store.
#pragma once

#include "shared/hostclient/host_table_walk.h"
#include "shared/records/measure_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace measures {

// The measure tables by short names.
namespace mr = records::metric_record;
namespace ml = records::metric_field_link;
namespace eq = records::equation_record;
namespace me = records::measure_record;
namespace lr = records::location_record;
namespace cr = records::measure_command_record;

using Record = std::vector<uint8_t>;

// Every record of the table in the order of its index on `field`; empty when it cannot be read.
std::vector<Record> ReadAllRecords(int32_t table, int32_t field, int32_t minimumSize);
// Every record whose index field `field` holds the key.
std::vector<Record> ReadRecordsWithKey(int32_t table, int32_t field, int32_t key);
// Repository writes through the host (1 add, 2 replace by key, 3 delete); the status.
inline constexpr int32_t kWriteAdd = 1;
inline constexpr int32_t kWriteReplace = 2;
inline constexpr int32_t kWriteDelete = 3;
int32_t WriteRecord(int32_t mode, int32_t table, const uint8_t* record);
// The table's next free key (its last key plus 1, 1 when empty), the table held for the question.
int32_t NextKey(int32_t table);
// The same counted by the library over the table's records (the metric tables, for which the host
// keeps no key rule); 0 when the table cannot be read.
int32_t NextWalkedKey(int32_t table);
// The repository's status for a key that was not found.
inline constexpr int32_t kNotFound = 23;

// A name field without its padding blanks, at most 35 characters.
std::string NameAt(const uint8_t* record, size_t offset);
// Names as the measures library compares them: trimmed and without regard to case.
bool SameName(const std::string& a, const std::string& b);
std::string BlankTrimmed(std::string text);

// The first command of the measure whose location key is 0 or less or names a location header,
// copied into `out` (100 bytes); 1 when found, else 0 and `out` untouched.
int32_t FindMasterCommand(int32_t measureKey, uint8_t* out);
// 1 when the location record with that key is a header (type 255).
int32_t IsLocationHeader(int32_t key);
// The value type of the measure, 255 when it cannot be read; its name into `name` when given.
int32_t ReadMeasureTypeAndName(int32_t measureKey, char* name);

// The key of the first location header named like `name` (trimmed, any case); 0 when none.
int32_t FindLocationByName(const char* name);
// What a deletion of location details removed, to be put back when a later step fails.
struct RemovedLocationRecords {
    std::vector<Record> details;
    std::vector<Record> commands;
};
// Deletes the location's details and the derived commands naming each; stops at the first
// failed deletion of a command ("not found" is no failure). The status of the last deletion.
int32_t DeleteLocationDetails(int32_t headerKey, RemovedLocationRecords* removed);
// Adds the removed records again.
void RestoreLocationRecords(const RemovedLocationRecords& removed);
// Deletes the location's details with their derived commands, and then the header; the status of
// the last deletion.
int32_t DeleteLocation(int32_t headerKey);
// Gives every command naming the header as its location a derived copy for the detail; the
// status of the first write that failed, else 0. The keys written are appended to `written`.
int32_t AddDerivedCommands(int32_t headerKey, int32_t detailKey, std::vector<int32_t>* written);

// One step of a metric's data-field path (table 101, 90 bytes).
using MetricLink = std::array<uint8_t, 90>;
// Store operations of metrics: 0 add (a new key is written into the record), 1 update in place,
// 2 delete. 0, or the status of the failed write; a failed update or delete leaves the metric and
// its links as they were.
int32_t StoreMetric(int32_t operation, uint8_t* record, std::vector<MetricLink>& links);
// The metric's links sorted by step.
std::vector<MetricLink> ReadMetricLinks(int32_t metricKey);

}  // namespace measures

namespace measures {

// A task (kind 1) or sub-process (kind 4) of the current process.
struct ProcessActivity {
    int32_t key = 0;
    uint8_t kind = 0;
    std::string name;    // trimmed, at most 35 characters
    std::string number;  // the element number, two characters
    const uint8_t* record = nullptr;
};
// The tasks and then the sub-processes of the current process, each in key order; the records
// stay valid as long as `store`.
std::vector<ProcessActivity> ProcessActivities(std::vector<Record>& store);
// An element as the expressions dialog lists it: its trimmed name, "_", its number and ":".
std::string ActivityListText(const std::string& name, const std::string& number);
// The list text of the current process's element `key` (table 15); empty when it has none.
std::string ElementListText(int32_t key);

}  // namespace measures

namespace measures {

// The data-field path of a metric ("Order.Lines[3].Price"): written into `text`; the type byte of
// its last field (255 when that record is missing), or -1 when a step is no longer a member of the
// step before it or its member's array shrank below the stored size.
int32_t BuildMetricFieldPath(int32_t metricKey, std::string* text);
int32_t PathOfLinks(const std::vector<MetricLink>& links, std::string* text);

// The data type of a data-field type byte (table 58): 0 CHAR, 1 INT, 2 FLOAT, 3 BOOL, 4 INVALID
// (a structure), 5 TIME, 6 DATE&TIME, 7 LONG, 8 BOOL, 9 DATE, 10 COST.
int32_t DataTypeOfField(int32_t fieldType);

}  // namespace measures
