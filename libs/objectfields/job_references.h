// Whether records still refer to a resource (a role, an application or another job of table 3).
#pragma once

#include <cstdint>

// The catalogue message of the first kind of record that still refers to the resource key, in the
// order organisation units (194), tasks (195), resource allocations (196), authorizations (197),
// employees' main roles and employees' further roles (170); 0 when none does. A table the host
// cannot open counts as referring to it.
int32_t FindJobReference(int32_t key);
