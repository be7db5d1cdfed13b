// What loading gives a run besides the elements: the organisation's base currency, its resources
// with their costs per second of work turned into the base currency and their availability
// entries, and the message of a recursive process structure.
#pragma once

#include <cstdint>
#include <string>

class CSimulationView;

// The base currency's sign and rate: "$" and 1.0 when the organisation has none.
struct SimBaseCurrency {
    std::string sign = "$";
    float rate = 1.0f;
    int32_t id = 1;
};

SimBaseCurrency LoadBaseCurrency(CSimulationView* view);
// Resources (table 3) with their calendars, costs in the base currency and default availability
// entries; the unit quantities of table 4 as entries of their own. The number of resources.
int32_t LoadSimResources(CSimulationView* view, const SimBaseCurrency& currency);
// Resources that no element demands leave the list.
void DropUnusedResources(CSimulationView* view);
// "Process structure is recursive" with the names of the recursion record, when it is set.
void ShowRecursionMessage(CSimulationView* view);
