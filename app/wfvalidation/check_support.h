// What the validation checks share: fixed-width texts of repository records, record walks and
// searches that report whether the table could be read, and the shared name rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FindingList;

using RecordCopies = std::vector<std::vector<uint8_t>>;

// Fields of the diagram element records (table 15) that the checks read.
namespace element_at {
constexpr size_t kKey = 4, kName = 12, kNameBytes = 236, kNumber = 248, kProcess = 273, kKind = 350, kInput = 379,
                 kCondition = 396, kEnd = 400, kOutput = 404, kApplication = 412, kPrexilFlag = 443, kServer = 444;
}  // namespace element_at
// Element kinds.
namespace element_kind {
constexpr uint8_t kTask = 1, kExternalProcess = 3, kProcess = 4, kExternalEntity = 5, kPhi = 6, kDecision = 8,
                  kChoice = 12;
}  // namespace element_kind
// Fields of the process record (table 45).
namespace process_at {
constexpr size_t kName = 141, kInput = 448, kOutput = 452, kResource = 460, kType = 628, kGlobal = 652;
}  // namespace process_at
// Fields of the resources (table 3) and of the other named organisation records.
namespace resource_at {
constexpr size_t kName = 4, kNameBytes = 36, kKind = 40, kRequiresStructures = 84, kUnattended = 125;
}  // namespace resource_at

// The name of the data field (table 58), trimmed; empty when it cannot be read.
std::string DataFieldName(int32_t key);

// The text of a fixed field: cut at its first zero byte and stripped of trailing blanks.
std::string FixedText(const uint8_t* record, size_t at, size_t width);
std::string FixedText(const std::vector<uint8_t>& record, size_t at, size_t width);
// Whether the two texts, each blank-padded to n bytes, agree in their first n bytes.
bool SameOver(const std::string& a, const std::string& b, size_t n);
// Copies of a table's records in the order of the index on `field`; false when the table cannot be
// locked or walked.
bool RecordsInOrder(int32_t table, int32_t field, RecordCopies& out);
// Copies of the records whose `field` equals the 32-bit key (table locked around the search); false
// when the table cannot be locked. No record found is an empty list and true.
bool RecordsWithKey(int32_t table, int32_t field, int32_t key, RecordCopies& out);
// The first record with the key, false when none or unreadable.
bool RecordByKey(int32_t table, int32_t field, int32_t key, std::vector<uint8_t>& out);
int32_t RecordInt(const std::vector<uint8_t>& record, size_t at);
uint8_t RecordByte(const std::vector<uint8_t>& record, size_t at);

// The shared name rule: -1 when the first `count` findings hold the name over 35 bytes; 1 when the
// name, padded to 235 and trimmed, holds a character that an exported identifier replaces, or when
// a finding agrees with it in its first 27 bytes only; else 0.
int32_t CheckExportName(int32_t count, const FindingList& list, const std::string& name);
// The near-duplicate rule: some other name agrees with it over `head` bytes but not over `full`.
bool HasNearDuplicate(const std::string& name, const std::vector<std::string>& others, size_t self, size_t full,
                      size_t head);
