// The checks of the workflow validation. Each appends to the list it is given and returns its count,
// or kCheckNotRun when it could not read what it checks (its count is then 0 and the report says
// that the step was not checked). Checks of the current process find nothing when none is current.
#pragma once

#include <cstdint>

class FindingList;

constexpr int32_t kCheckNotRun = -1;

// Organisation names (warning steps 1-7 and 13).
int32_t CheckTaskAndProcessNames(FindingList& list);
int32_t CheckFieldNames(FindingList& list);
int32_t CheckOrgUnitNames(FindingList& list);
int32_t CheckResourceNames(FindingList& list);
int32_t CheckServerNames(FindingList& list);
int32_t CheckEmployeeNames(FindingList& list);
int32_t CheckUnitsWithoutManager(FindingList& list);
int32_t CheckLongNames(FindingList& list);

// Task connections (warning step 8) and the export check's last stage: 2 when two tasks are
// connected more than once through different conditions, else 0.
int32_t CheckTaskConnections(FindingList& list);
int32_t FindRepeatedTaskConnection();
// The number of distinct condition paths between the tasks when at least 2, else 0.
int32_t CountConditionPaths(int32_t taskKeyA, int32_t taskKeyB);

// Expressions (error step 1).
int32_t CheckExpressions(FindingList& list);

// Containers (error steps 2-4).
int32_t CheckMappings(FindingList& list);
int32_t CheckInitialValues(FindingList& list);
int32_t CheckIndexValues(FindingList& list);

// Engine objects (error steps 5, 6, 8, 9, 10 and warning steps 9-12).
int32_t CheckPrexilQueues(FindingList& list);
int32_t CheckInputContainerFields(FindingList& list);
int32_t CheckTasksWithInvalidPrexil(FindingList& list);
// 1 when the empty application "TWCINTERNALNOOP" is acceptable.
int32_t IsNoopApplicationValid();
int32_t CheckEndExpressions(FindingList& list);
int32_t CheckApplicationStructures(FindingList& list);
int32_t CheckApplicationPlatforms(FindingList& list);
int32_t CheckPrexilNames(FindingList& list);
int32_t CheckTasksWithoutApplication(FindingList& list);

// Global containers along the sub-process hierarchy (error step 7).
int32_t CheckGlobalContainers(FindingList& list);
