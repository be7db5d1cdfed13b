// What the condition parser and the expression editor ask of the current process: walks over the
// current diagram's connectors from the shape of the element a condition belongs to, and the
// data-field names the editor lists.
#pragma once

#include <cstdint>
#include <vector>

// Whether the process element (a task, or else a sub-process) lies upstream of the current element
// (of the kind; 0 any): the walk of IsActivityUpstreamOf (upstream_walks.h).
bool IsActivityUpstream(int32_t currentId, int32_t currentKind, int32_t elementId);
// 1 when the element (table-15 key) is an activity whose conditions may ask for states: 0 for a
// sub-process whose process is not exported as an activity (or cannot be read); 1 otherwise, also
// when the element is not found or the element table cannot be locked or read.
int32_t IsActivityElement(int32_t elementId);
// The branches the element (table-15 key) leads to: for each connector link leaving it, the element
// at its end and that element's output structure (table 58), in link order.
struct OutgoingChoice {
    int32_t id = 0;
    int32_t structure = 0;
};
std::vector<OutgoingChoice> GetOutgoingChoicesById(int32_t elementId, int32_t kind);
// Whether the element record is a sub-process whose process is exported as an activity.
bool IsActivitySubProcess(const std::vector<uint8_t>& element);
// The name of the data field (table 58) into a 40-byte buffer; its kind byte (121), -1 when the
// field is not found (the buffer then empty).
int32_t ReadDataFieldByKey(char* buffer, int32_t fieldId);
