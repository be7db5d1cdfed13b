// The harness of loading a process into a simulation: the records a damaged organisation could hold
// (organisation settings, resources and their units, currencies, calendars and their days, the
// elements, phi uses and connectors of each process, task values, resource assignments, decision
// choices, instance records) are answered by a host-services window of the harness as the
// repository would answer them, and a simulation view without a window loads and expands the
// current process with every process it calls, and lays out its expanded diagram.
//
// An input is a run of sections: a table byte (chosen among the tables above), a process byte
// (1 to 4, for the tables each process keeps), a count byte (at most 15) and that many records of
// the table's size; an input that ends early leaves the last record's rest zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the loading answered 0, 1 otherwise; a broken property aborts.
int RunSimLoadingInput(const uint8_t* data, size_t size);
// The same in the harness's own fuzz program, which links the simulation library alone: the
// platform starts once, and an input that leaves a handle of the layer behind breaks a property.
int RunSimLoadingFuzzInput(const uint8_t* data, size_t size);
// Named inputs: a process of three tasks in a row, one with a decision of two branches, one that
// calls a sub-process, and one whose resources, calendar and currency are set.
std::vector<std::pair<std::string, std::string>> SimLoadingSeeds();
