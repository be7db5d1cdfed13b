#include "libs/wfimport/table_ptr_list.h"

#include <cstddef>

namespace {

void GrowWhenFull(TablePtrList& list) {
    if (list.count < list.capacity) return;
    list.capacity += TablePtrList::kStep;
    list.items.resize(static_cast<size_t>(list.capacity), nullptr);
}

}  // namespace

void TablePtrListAppend(TablePtrList& list, void* pointer) {
    GrowWhenFull(list);
    list.items[static_cast<size_t>(list.count++)] = pointer;
}

int TablePtrListInsert(TablePtrList& list, int32_t index, void* pointer) {
    if (index < 0) return -1;
    if (index >= list.count) {
        TablePtrListAppend(list, pointer);
        return 0;
    }
    GrowWhenFull(list);
    for (int32_t i = list.count; i > index; --i) list.items[static_cast<size_t>(i)] = list.items[static_cast<size_t>(i - 1)];
    list.items[static_cast<size_t>(index)] = pointer;
    ++list.count;
    return 0;
}
