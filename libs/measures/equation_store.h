// The equation store: equation records (table 102) and the nodes of their expressions (table 103),
// the metric name list the checker is given, and the rebuilding of an equation's text.
#pragma once

#include "libs/measures/expression_checker.h"

#include <cstdint>
#include <vector>

namespace measures {

// Store operations.
inline constexpr int32_t kStoreAdd = 0;
inline constexpr int32_t kStoreUpdate = 1;
inline constexpr int32_t kStoreDelete = 2;
// A write the repository refused.
inline constexpr int32_t kStoreFailed = 15;

// The last key of table 102 in key order plus 1; 1 for an empty table, 0 when it cannot be read.
int32_t NextEquationKey();
// Adds (a new key is written into the record), replaces or deletes the 172-byte record; 0, or the
// status of the failed step (15 a refused add).
int32_t WriteEquationRecord(int32_t mode, uint8_t* record);
// Adds, replaces or deletes the nodes of an equation; the block's nodes are written as numbers
// 0 to count - 1. 0, or the status of the failed step.
int32_t WriteEquationNodes(int32_t mode, const NodeBlock& nodes, int32_t count, int32_t equationKey);
// The equation's level-0 nodes in node-number order (with the level cleared); how many.
int32_t ReadEquationNodes(int32_t equationKey, NodeBlock& out);
// Checks the text in category 1 and stores record and nodes; the record's key, or 0 when the
// check failed (`code` the checker's code) or a write failed (`status` its status).
int32_t StoreEquationFromText(int32_t mode, uint8_t* record, const char* text, int32_t* code = nullptr,
                              int32_t* status = nullptr);
// Copies the equation record of the key (172 bytes) into `record`; false, leaving it untouched,
// when it cannot be read.
bool ReadEquationRecord(int32_t key, uint8_t* record);
// The type stored in the equation record, -1 when it cannot be read.
int32_t EquationType(int32_t key);
// The 45-byte metric name list of table 100 in key order; the number of entries.
int32_t BuildMetricNameList(std::vector<uint8_t>& out);

// Writes the text of a stored equation into `text` (at least 500 bytes); 1, or 0 leaving the
// buffer untouched when the equation has no level-0 nodes.
int32_t BuildEquationText(int32_t equationKey, char* text);
// The checker's code for the rebuilt text of a stored equation (category 0).
int32_t ValidateStoredEquation(int32_t equationKey);

}  // namespace measures
