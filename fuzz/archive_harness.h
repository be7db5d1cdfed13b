// The harness of the archive format (CArchive's reader): the input is an archive holding one object
// graph of three serialisable classes that use every kind of item the format has (integers of each
// width, texts, counts, string arrays and maps, objects new, shared and referring back). A read that
// fails hands out no object and leaves none alive; a graph that is read is written again, and that
// archive reads back and writes the same bytes. Seeds are graphs the archive's writer wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input was read as a graph, 1 when the archive refused it (or held a null root).
int RunArchiveInput(const uint8_t* data, size_t size);
// Named archives written by the archive's writer.
std::vector<std::pair<std::string, std::string>> ArchiveSeeds();
// An archive of a chain of `depth` links, each the only child of the one before (read inside it).
std::string NestedArchive(size_t depth);
