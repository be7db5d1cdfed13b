// A process's steps and the connectors between them, read through a host window: the tasks,
// sub-processes, decisions and choices of its element table (15), the connector links (17) with the
// phi use each carries (16), the process's name and kind. The outside libraries that check or show
// a process's flow read it here.
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostProcessStep {
    int32_t key = 0;
    uint8_t kind = 0;  // 1 task, 4 sub-process, 8 decision, 12 choice
    std::string name;  // trimmed
    std::string number{};
    int32_t definition = 0;  // a task's task record, a choice's choice
    int32_t application = 0;
    int32_t subProcess = 0;  // the process a task or sub-process calls (0 none)
};

// A connector: source 0 comes from the process's start, target 0 goes to its end.
struct HostProcessLink {
    int32_t key = 0;
    int32_t source = 0;
    int32_t target = 0;
    std::string item{};  // the name of the phi the connector carries ("" none)
};

struct HostProcessFlow {
    int32_t status = 0;  // 0 read; else the host's answer to opening the process
    std::string name;
    uint8_t kind = 0;  // the process record's kind byte (628)
    std::vector<HostProcessStep> steps;
    std::vector<HostProcessLink> links;

    const HostProcessStep* step(int32_t key) const;
    // The steps that start the flow: tasks, sub-processes and decisions that no connector from
    // another step reaches (choices pass their decision's connectors on).
    std::vector<const HostProcessStep*> starts() const;
    // Those with no connector to another step.
    std::vector<const HostProcessStep*> ends() const;
    // Tasks, sub-processes and decisions in the order the flow reaches them from its starts (breadth
    // first, connectors in their table's order), then those no start reaches, in table order.
    std::vector<const HostProcessStep*> inFlowOrder() const;
    // The steps a step's connectors lead to, through its choices when it is a decision.
    std::vector<int32_t> nextOf(int32_t key) const;
    // The keys of the steps reached from a step (itself first), breadth first.
    std::vector<int32_t> reachedFrom(int32_t start) const;
};

// Opens the process when it is not open, makes it the host's current one for the reading, and
// leaves the host as it was (the process closed again when it was opened here, the current process
// selected again).
HostProcessFlow ReadHostProcessFlow(const HostServiceClient& host, int32_t processId);
