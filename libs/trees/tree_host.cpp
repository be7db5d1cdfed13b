// The host link of the tree dialogs: its window and its table locks.
#include "libs/trees/tree_host.h"

#include "libs/trees/trees.h"

extern "C" HWND ArborellHostWindow() { return LibraryHost().hostWindow(); }

TreeTableLock::TreeTableLock(int32_t table, int32_t field)
    : table_(table), field_(field), code_(LibraryHost().RequestLockRepoTable(table, field)) {}

TreeTableLock::~TreeTableLock() {
    if (code_ >= 0) LibraryHost().RequestReleaseRepoTable(code_, table_, field_);
}
