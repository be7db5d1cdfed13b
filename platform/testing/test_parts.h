#pragma once
// The check of a test program that runs as several ctest entries (procyra_split_test): each part is
// a gtest filter of whole cases, the program's own entry runs the cases that no part names. Every
// part must name a case and no case may be in two parts, so that each case runs exactly once. The
// program's own entry makes the check from its own list of cases (PROCYRA_TEST_PARTS, the parts'
// filters separated by ','), so that no extra start of the program is needed for it.
#include <string>
#include <vector>

// Whether a case's full name ("Suite.Case") matches a gtest filter: patterns separated by ':', with
// '*' for any text and '?' for one character.
bool TestFilterMatches(const std::string& filter, const std::string& fullName);

// What is wrong with the parts (each a filter naming cases) over the program's cases, as a message
// naming the part or case; empty when each part names a case and no case is in two parts.
std::string TestPartsFault(const std::vector<std::string>& cases, const std::vector<std::string>& parts);

// The full names of every case the running test program holds, whatever the filter it runs with.
std::vector<std::string> AllTestCases();
