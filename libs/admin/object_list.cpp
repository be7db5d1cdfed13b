// The object list: filling by type and fill mode, the entries' objects, and deleting the selected
// objects from the repository.
#include "libs/admin/object_list.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>

namespace {
constexpr int32_t kDeleteRecord = 3;
constexpr int32_t kWriteTableBack = 4;

bool IsMultipleSelection(HWND list) { return (GetWindowLongA(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
}  // namespace

bool DeleteObjectRecord(const HostServiceClient& host, int32_t key, int32_t table, int32_t field) {
    // Held for the delete and the write back: the fill released the table again.
    const HostTableLock lock(host, table, field);
    const FoundHostRecords found = FindHostRecordsByKey(host, table, field, key);
    if (found.status != 0 || found.count() != 1) return false;
    if (host.RequestWriteRepoRecord(kDeleteRecord, table, found.record(0)) != 0) return false;
    host.RequestWriteRepoRecord(kWriteTableBack, table, nullptr);
    return true;
}

void CRepoObjectList::ClearList() {
    if (list_) SendMessageA(list_, LB_RESETCONTENT, 0, 0);
    searcher_.reset();
    items_.clear();
}

void CRepoObjectList::FillList(int32_t type, int32_t mode) {
    ClearList();
    searcher_ = CreateObjectTypeSearch(host_, type);
    if (!searcher_) return;
    std::vector<std::unique_ptr<RepoObjectItem>> loaded;
    {
        COpenProcessSet open(host_);
        open.OpenAllProcesses();
        searcher_->LoadObjects(loaded);
        open.CloseOpenedProcesses();
    }
    for (std::unique_ptr<RepoObjectItem>& item : loaded) {
        const bool wanted = mode == fill_mode::Every || (mode == fill_mode::Unreferenced && item->unreferenced) ||
                            (mode == fill_mode::InUse && !item->unreferenced);
        if (wanted) items_.push_back(std::move(item));
    }
    if (!list_) return;
    int widest = 0;
    HDC dc = GetDC(list_);
    HGDIOBJ previous = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(list_, WM_GETFONT, 0, 0)));
    for (const std::unique_ptr<RepoObjectItem>& item : items_) {
        const LRESULT at = SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name.c_str()));
        if (at >= 0) SendMessageA(list_, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item.get()));
        std::string shown = item->name;
        shown.resize(shown.size() + 1, '\0');
        const int32_t length = host_.RequestTrimName(shown.data(), static_cast<int32_t>(item->name.size()));
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, shown.c_str(), length > 0 ? length : static_cast<int>(item->name.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, previous);
    ReleaseDC(list_, dc);
    SendMessageA(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

const RepoObjectItem* CRepoObjectList::ItemAt(int index) const {
    if (!list_ || index < 0) return nullptr;
    const LRESULT data = SendMessageA(list_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data == LB_ERR || data == 0) return nullptr;
    return reinterpret_cast<const RepoObjectItem*>(data);
}

const RepoObjectItem* CRepoObjectList::Selected() const {
    if (!list_) return nullptr;
    return ItemAt(static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0)));
}

int CRepoObjectList::Count() const { return list_ ? static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0)) : 0; }

std::vector<int> CRepoObjectList::SelectedIndexes() const {
    std::vector<int> selected;
    if (!list_) return selected;
    if (IsMultipleSelection(list_)) {
        for (int i = 0; i < Count(); ++i)
            if (SendMessageA(list_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) selected.push_back(i);
    } else {
        const int at = static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0));
        if (at >= 0) selected.push_back(at);
    }
    return selected;
}

bool CRepoObjectList::ConsolidateSelected(int32_t destinationKey, std::vector<std::string>& kept) {
    if (!searcher_) return true;
    for (const int index : SelectedIndexes()) {
        const RepoObjectItem* item = ItemAt(index);
        if (!item || item->key == destinationKey) continue;
        if (searcher_->MoveRepositoryReferences(item->key, destinationKey) < 0) return false;
        if (searcher_->MoveProcessReferences(item->key, destinationKey) < 0) return false;
        RepoObjectItem rest;
        rest.key = item->key;
        if (searcher_->FindUsage(item->key, rest)) {
            kept.push_back(item->name);
            continue;
        }
        if (!DeleteObjectRecord(host_, item->key, item->table, item->field)) return false;
    }
    return true;
}

bool CRepoObjectList::DeleteSelected() {
    if (!list_) return true;
    const std::vector<int> selected = SelectedIndexes();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const RepoObjectItem* item = ItemAt(*it);
        if (!item || !DeleteObjectRecord(host_, item->key, item->table, item->field)) return false;
        SendMessageA(list_, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
        items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; }), items_.end());
    }
    return true;
}
