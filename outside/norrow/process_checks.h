// Internal: the checks of Norrow's two process validations, over a process's flow as the host gives
// it. Each finding is one sentence for the user.
#pragma once

#include "shared/hostclient/host_process_steps.h"

#include <string>
#include <vector>

// What every engine needs of a process it runs: tasks, each named and named once, one starting
// task, an end, and every step reached from the start.
std::vector<std::string> CheckProcessFlow(const HostProcessFlow& flow);
// The System Manager starts a process of its own (kind 3) through the application of its starting
// task, which must be one of the System Manager's applications; `isServerApplication` answers that.
std::vector<std::string> CheckSystemManagerProcess(const HostProcessFlow& flow, bool (*isServerApplication)(int32_t));
// Krovi starts a process at its starting task's program: the task must name an application. Its
// formatting check (variant 1) also wants every task named as its engine names things.
std::vector<std::string> CheckKroviProcess(const HostProcessFlow& flow, int32_t variant);
