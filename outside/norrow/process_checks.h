// Internal: the checks of Norrow's two process validations, over a process's flow as the host gives
// it. Each finding is one sentence for the user.
#pragma once

#include "shared/hostclient/host_process_steps.h"

#include <string>
#include <vector>

// Every task named, and named once: the server and the engines know the activities by name.
std::vector<std::string> CheckTaskNames(const HostProcessFlow& flow);
// What an engine needs of a process it starts itself: tasks with their names as above, one starting
// task, an end, and every step reached from the start.
std::vector<std::string> CheckProcessFlow(const HostProcessFlow& flow);
// Another process reaches the System Manager as a sub-process of the exported flow, where only its
// task names matter. A process of its own (kind 3) it starts itself, through the application of its
// starting task, which must be one of its applications; `isServerApplication` answers that.
std::vector<std::string> CheckSystemManagerProcess(const HostProcessFlow& flow, bool (*isServerApplication)(int32_t));
// Krovi starts a process at its starting task's program: the task must name an application. Its
// formatting check (variant 1) also wants every task named as its engine names things.
std::vector<std::string> CheckKroviProcess(const HostProcessFlow& flow, int32_t variant);
