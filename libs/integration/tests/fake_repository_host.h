// A host-services window for the tests that serves the repository requests the library and Norrow
// send: keyed searches (301) over records the test puts in, table locks, long texts and the notes
// inside them, record writes and new keys; it records every request it was sent.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeRepository {
    std::map<int32_t, std::vector<std::vector<uint8_t>>> tables;  // table -> records
    std::map<int32_t, std::string> longTexts;                     // long-text key -> text
    std::vector<std::string> requests;                            // "301 58 0", "2061 59 1", ...
    int32_t nextNote = 500;
    std::set<int32_t> failWrites;     // tables whose writes fail
    std::vector<int32_t> writtenBack;  // tables written back to the file (mode 4)
    std::map<int32_t, int32_t> hostValues;  // host settings the tests set or read
    std::string orgPath;                    // the open organisation's file
    std::vector<std::string> reopened;      // organisations the host was asked to open
    std::vector<std::string> catalogue;     // catalogue messages shown: "number argument"
    int32_t catalogueAnswer = 1;            // the answer to a catalogue question (IDOK)
    std::map<int32_t, int32_t> processUsing;  // object key -> the process that uses it
    // Processes: the elements (table 15) of each, the current one, the open ones and their names.
    std::map<int32_t, std::vector<std::vector<uint8_t>>> processElements;
    int32_t currentProcess = 0;
    std::set<int32_t> openProcesses;
    std::map<int32_t, std::string> processNames;
    std::vector<std::string> processLog;  // "open N", "close N"
    std::map<int32_t, uint8_t> processKinds;  // a process's kind byte 628 (0 when not set)
};

FakeRepository& Repository();
// A new host window over a fresh repository (destroyed with the platform's reset).
HWND MakeFakeRepositoryHost();

// A record of that size with a 32-bit value and texts at their offsets.
std::vector<uint8_t> MakeRecord(size_t size);
void PutInt(std::vector<uint8_t>& record, size_t offset, int32_t value);
void PutText(std::vector<uint8_t>& record, size_t offset, const std::string& text);
