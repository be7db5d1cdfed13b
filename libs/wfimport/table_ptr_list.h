// The movable pointer list of the import's records: a count, a capacity of at least 10 grown by 10,
// and an insert that keeps the order of the pointers around it.
#pragma once

#include <cstdint>
#include <vector>

struct TablePtrList {
    static constexpr int32_t kStep = 10;
    int32_t count = 0;
    int32_t capacity = kStep;
    std::vector<void*> items = std::vector<void*>(kStep, nullptr);
};

void TablePtrListAppend(TablePtrList& list, void* pointer);
// 0, or -1 for a negative index; an index at or past the end appends.
int TablePtrListInsert(TablePtrList& list, int32_t index, void* pointer);
