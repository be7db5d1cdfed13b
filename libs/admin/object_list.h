// The object list of the administration dialogs: a sorted list box of the objects of one type, each
// entry holding its object with the references the usage search found. The list owns the searcher
// of the type it shows and its objects until the next fill or its clearing.
#pragma once

#include "libs/admin/usage_search.h"

#include "platform/win32/types.h"

#include <memory>
#include <string>
#include <vector>

namespace fill_mode {
constexpr int32_t InUse = 0;
constexpr int32_t Unreferenced = 1;
constexpr int32_t Every = 2;
}  // namespace fill_mode

class CRepoObjectList {
public:
    explicit CRepoObjectList(const HostServiceClient& host) : host_(host) {}
    ~CRepoObjectList() { ClearList(); }
    CRepoObjectList(const CRepoObjectList&) = delete;
    CRepoObjectList& operator=(const CRepoObjectList&) = delete;

    void Attach(HWND listBox) { list_ = listBox; }
    HWND Window() const { return list_; }

    // Searches every object of the type and lists those the fill mode asks for, sorted by name.
    void FillList(int32_t type, int32_t mode);
    void ClearList();
    // Deletes the selected objects from the repository, from the last selected to the first; each
    // deleted one leaves the list. The first that cannot be deleted stops the run: false then.
    bool DeleteSelected();
    // Moves the organisation's uses of each selected object (but the destination itself) onto the
    // destination object, then deletes each whose record nothing uses any more. A process's uses
    // stay, since a process is changed only by saving it: such an object keeps its record and its
    // name is added to `kept`. False when a write was refused; the objects before it are done.
    bool ConsolidateSelected(int32_t destinationKey, std::vector<std::string>& kept);
    bool HasSelection() const { return !SelectedIndexes().empty(); }

    // The object of a list entry; null for none.
    const RepoObjectItem* ItemAt(int index) const;
    const RepoObjectItem* Selected() const;
    int Count() const;
    const std::vector<std::unique_ptr<RepoObjectItem>>& Items() const { return items_; }

private:
    // The selected entries, top to bottom (the current one in a single-selection list).
    std::vector<int> SelectedIndexes() const;
    const HostServiceClient& host_;
    HWND list_ = 0;
    std::unique_ptr<CObjectTypeSearch> searcher_;
    std::vector<std::unique_ptr<RepoObjectItem>> items_;
};

// Deletes the single record of the table whose index field equals the key and writes the table
// back; false when there is not exactly one such record or the delete fails.
bool DeleteObjectRecord(const HostServiceClient& host, int32_t key, int32_t table, int32_t field);
