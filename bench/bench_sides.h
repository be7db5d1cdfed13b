// The sides the repository benchmark compares, each the same five operations on the same table: add
// (201), find all by name (301), find first by key (304), build the name index (102), delete (203).
// Each operation takes the table's size as its benchmark argument.
#pragma once

#include <benchmark/benchmark.h>

#include <array>

constexpr int kBenchOperations = 5;
constexpr const char* kBenchOperationNames[kBenchOperations] = {"201 add", "301 find by name", "304 find by key",
                                                                 "102 build name index", "203 delete"};

struct BenchSide {
    const char* name;
    std::array<void (*)(benchmark::State&), kBenchOperations> operations;
};

// The repository server, through the program's request call.
const BenchSide& OursSide();
void EndOursSide();
// SQLite in memory: a table (k INTEGER, name TEXT, rest BLOB) of the same 100 bytes a row, with an
// index on k and one on name without regard to case.
const BenchSide& SqliteSide();
void EndSqliteSide();

// Opening and saving an organisation of 1,000 processes beside a plain copy of its files.
void RegisterOrganisationBenchmarks();
void EndOrganisationBenchmarks();
