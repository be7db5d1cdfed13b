// The check-state tree lists. The state images are drawn once into a strip of six 16-pixel images
// (blank, blank, empty box, ticked box, greyed box, ticked box) with white as the transparent colour.
#include "libs/integration/check_tree_list.h"

#include "libs/integration/jy_dependency_order.h"
#include "libs/integration/text_rules.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_data_records.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

namespace field_rec = records::data_field_record;

// Draws all images side by side into one 96 by 16 pixel bitmap and cuts that into an image list.
// The caller owns the returned list; CCheckTreeList destroys it in its destructor.
HIMAGELIST MakeStateImages() {
    constexpr int kSide = 16;
    constexpr int kCount = 6;
    // Every pixel starts white, the mask colour, so images 0 and 1 stay blank and the inside of
    // each box is transparent.
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide * kSide * kCount), 0x00FFFFFFu);
    auto put = [&](int image, int x, int y, uint32_t color) {
        // A bitmap row spans all six images: pixel x 2, y 3 of image 4 is at 3 * 96 + 4 * 16 + 2 =
        // 354.
        pixels[static_cast<size_t>(y * kSide * kCount + image * kSide + x)] = color;
    };
    for (int image = 2; image < kCount; ++image) {
        const uint32_t frame = image == 4 ? 0x00A0A0A0u : 0x00000000u;
        for (int i = 2; i <= 13; ++i) {
            put(image, i, 2, frame);
            put(image, i, 13, frame);
            put(image, 2, i, frame);
            put(image, 13, i, frame);
        }
        // The tick is two strokes, each two pixels wide: down from (4,7) to (7,10), then up from
        // (8,9) to (11,6), which keeps it inside the frame at 2 and 13.
        if (image == 3 || image == 5)
            for (int i = 0; i < 4; ++i) {
                put(image, 4 + i, 7 + i, 0);
                put(image, 5 + i, 7 + i, 0);
                put(image, 8 + i, 9 - i, 0);
                put(image, 9 + i, 9 - i, 0);
            }
    }
    HBITMAP strip = CreateBitmap(kSide * kCount, kSide, 1, 32, pixels.data());
    HIMAGELIST list = ImageList_Create(kSide, kSide, ILC_COLOR32 | ILC_MASK, kCount, 5);
    if (list && strip) ImageList_AddMasked(list, strip, RGB(255, 255, 255));
    // The image list holds its own copy of the pixels, so the strip can go as soon as it has been
    // added.
    if (strip) DeleteObject(strip);
    return list;
}

}  // namespace

CCheckTreeList::~CCheckTreeList() {
    if (images_) ImageList_Destroy(images_);
    if (!locked_) return;
    const HostServiceClient& host = LibraryHost();
    host.RequestReleaseRepoTable(locks_[0], 59, 1);
    host.RequestReleaseRepoTable(locks_[1], 58, 0);
    host.RequestReleaseRepoTable(locks_[2], 58, 2);
    host.RequestReleaseRepoTable(locks_[3], 59, 2);
}

// The flag makes repeated calls harmless: InitControl may run again without taking a second set of
// locks that the destructor would not release.
void CCheckTreeList::TakeTableLocks() {
    if (locked_) return;
    const HostServiceClient& host = LibraryHost();
    locks_[0] = host.RequestLockRepoTable(59, 1);
    locks_[1] = host.RequestLockRepoTable(58, 0);
    locks_[2] = host.RequestLockRepoTable(58, 2);
    locks_[3] = host.RequestLockRepoTable(59, 2);
    locked_ = true;
}

int32_t CCheckTreeList::HandleNotify(const NMHDR* header, int controlId) {
    if (!header || header->idFrom != static_cast<UINT_PTR>(controlId)) return -1;
    const TreeListEvent event = tree_.HandleNotify(header);
    if (event.kind != TreeListEvent::Click || !event.item) return 0;
    OnClick(event.item, event.column);
    return 1;
}

void CCheckTreeList::Detach() {
    // Rows go first, because their data can be reached only through the attached control.
    DeleteAllRows(TLI_ROOT);
    tree_.Attach(0);
}

void CCheckTreeList::InitControl() {
    if (!images_) images_ = MakeStateImages();
    tree_.SetImageList(images_);
}

// The base attaches no data. A subclass that does must override this and also empty the tree in
// its own destructor: during the base destructor a virtual call would land here and free nothing.
void CCheckTreeList::DeleteRowData(HTLITEM) {}

// Frees the data while the rows still exist, then removes the rows. With a real row as parent,
// that row and its data stay.
void CCheckTreeList::DeleteAllRows(HTLITEM parent) {
    std::vector<HTLITEM> rows = tree_.Descendants(parent);
    std::reverse(rows.begin(), rows.end());  // children before their parents
    for (HTLITEM row : rows) DeleteRowData(row);
    if (parent == TLI_ROOT || parent == 0) {
        tree_.DeleteItem(TLI_ROOT);
        disabled_.clear();
    } else {
        for (HTLITEM child : tree_.Children(parent)) tree_.DeleteItem(child);
        // A row handle may be used again after deletion, so a leftover entry could make a new row
        // look disabled.
        for (HTLITEM row : rows) disabled_.erase(row);
    }
    tree_.Refresh();
}

// The shift by 2 skips the two blank images; an unknown state shows blank image 0.
int32_t CCheckTreeList::StateImage(int32_t state) { return state >= 0 && state <= 3 ? state + 2 : 0; }

void CCheckTreeList::SetRowImage(HTLITEM row, int32_t image) {
    if (checkImagesOn) tree_.SetImage(row, image);
}

void CCheckTreeList::SetRowEnabled(HTLITEM row, bool enabled) {
    if (enabled) disabled_.erase(row);
    else disabled_.insert(row);
}

void CCheckTreeList::SortAscending(HTLITEM parent) {
    tree_.SortChildren(parent, [this](HTLITEM a, HTLITEM b) {
        return strcasecmp(tree_.Text(a, 0).c_str(), tree_.Text(b, 0).c_str()) < 0;
    });
    // Each level sorts its own children and recurses, but only the call for the root refreshes.
    // After sorting a single branch the caller has to refresh.
    for (HTLITEM child : tree_.Children(parent)) SortAscending(child);
    if (parent == TLI_ROOT) tree_.Refresh();
}

void CCheckTreeList::ShowOverwriteImage(HTLITEM row, int column, int32_t state) {
    tree_.SetText(row, column, std::string());
    tree_.SetColumnImage(row, column, StateImage(state));
}

// ---- The business-object tree of the import ---------------------------------------------------------

CBoTreeList::~CBoTreeList() { DeleteAllRows(TLI_ROOT); }

void CBoTreeList::InitControl() {
    CCheckTreeList::InitControl();
    while (tree_.ColumnCount() > 0) tree_.DeleteColumn(0);
    RECT area{};
    GetClientRect(tree_.Window(), &area);
    // A window without a width yet counts as 400 wide, which gives columns of 336 and 64.
    const int width = area.right - area.left > 0 ? area.right - area.left : 400;
    // OnRowClick compares the clicked column with these two entries to tell a check click from an
    // overwrite click.
    columns[0] = 0;
    columns[5] = 1;
    tree_.InsertColumn(0, "SM Name", width * 84 / 100);
    tree_.InsertColumn(1, "Overwrite", width * 16 / 100);
    TakeTableLocks();
}

void CBoTreeList::DeleteRowData(HTLITEM row) {
    delete Item(row);
    // Clearing the pointer makes Item return null for this row, which the other methods test for.
    tree_.SetData(row, nullptr);
}

// Adds the node and, by recursion, everything below it. The component must really be a
// CJyTreeNode, since the cast is unchecked. The row owns the new item until DeleteRowData frees
// it.
void CBoTreeList::AddNode(CJyComponent* component, HTLITEM parent) {
    auto* node = static_cast<CJyTreeNode*>(component);
    auto* item = new CBoTreeItem;
    item->Name = node->Name;
    item->Path = node->Path;
    item->OverwriteState = 0;
    // Without check images the rows start out chosen.
    item->CheckState = checkImagesOn ? 0 : 1;
    item->WorkflowFlag = node->Flag;
    const HTLITEM row = tree_.InsertItem(parent, TLI_FIRST, node->Name);
    tree_.SetData(row, item);
    ShowOverwriteImage(row, columns[5], 0);
    SetRowImage(row, StateImage(0));
    for (int32_t i = 0; i < node->Children.GetCount(); ++i) AddNode(node->Children.GetAt(i), row);
}

bool CBoTreeList::FillFromBusinessObjects(CJyComponentList* objects) {
    if (!objects) return false;
    // The forest is built before the old rows are dropped, so a failure leaves the tree as it was.
    // The items copy what they need from the nodes, which is why the forest can be deleted once
    // the rows exist.
    CJyDependencyOrder order(objects);
    CJyComponentList* forest = order.BuildForest();
    if (!forest || forest->GetCount() == 0) {
        DeleteComponentList(forest);
        return false;
    }
    DeleteAllRows(TLI_ROOT);
    for (int32_t i = 0; i < forest->GetCount(); ++i) AddNode(forest->GetAt(i), TLI_ROOT);
    DeleteComponentList(forest);
    tree_.Refresh();
    return true;
}

void CBoTreeList::ShowOverwrite(HTLITEM row, int32_t state) {
    if (CBoTreeItem* item = Item(row)) item->OverwriteState = state;
    ShowOverwriteImage(row, columns[5], state);
}

void CBoTreeList::MatchRepository(HTLITEM parent) {
    // One search serves all rows; each row is then compared with the found records until the first
    // match.
    const FoundHostRecords structures = FindHostRecordsByKey(58, 2, 4);
    std::vector<HTLITEM> rows = tree_.Descendants(parent);
    std::reverse(rows.begin(), rows.end());
    for (HTLITEM row : rows) {
        CBoTreeItem* item = Item(row);
        if (!item) continue;
        bool found = false;
        for (size_t i = 0; structures.status == 0 && i < structures.count() && !found; ++i) {
            const auto* record = reinterpret_cast<const char*>(structures.record(i));
            if (structures.recordSize < field_rec::size.bytes) break;
            // The name field has a fixed width and may fill it without a terminator, so the length
            // is bounded by the width.
            const std::string smName(record + field_rec::system_manager_name.offset,
                                     strnlen(record + field_rec::system_manager_name.offset, field_rec::system_manager_name.width));
            if (SameTextNoCase(TrimmedText(smName), item->Name)) {
                std::memcpy(&item->StructureKey, record + field_rec::key.offset, 4);
                found = true;
            }
        }
        // An existing structure starts as 0, kept, until a click makes it 1; a row marked 2 cannot
        // be switched by clicks.
        ShowOverwrite(row, found ? 0 : 2);
    }
    tree_.Refresh();
}

void CBoTreeList::SetCheck(HTLITEM row, int32_t state) {
    if (CBoTreeItem* item = Item(row)) item->CheckState = state;
    SetRowImage(row, StateImage(state));
}

void CBoTreeList::OnRowClick(HTLITEM row, int32_t column) {
    CBoTreeItem* item = tree_.IsItem(row) ? Item(row) : nullptr;
    if (!item || !IsRowEnabled(row)) return;
    if (column == columns[5]) {
        if (item->OverwriteState == 2) return;
        const int32_t state = item->OverwriteState == 0 ? 1 : 0;
        const std::string name = TrimmedText(item->Name);
        // The same business object can appear below several parents. All its enabled rows take the
        // new state together, so it is not kept in one place and replaced in another. Names are
        // compared trimmed but with case.
        for (HTLITEM other : tree_.Descendants(TLI_ROOT)) {
            CBoTreeItem* each = Item(other);
            if (each && IsRowEnabled(other) && TrimmedText(each->Name) == name && each->OverwriteState != 2)
                ShowOverwrite(other, state);
        }
    } else if (column == columns[0]) {
        if (item->CheckState == 2) return;
        // State 0 becomes 1, while 1 and 3 become 0. The new state spreads to the rows below but
        // not to the parents; disabled rows and rows in state 2 keep theirs.
        const int32_t state = item->CheckState == 0 ? 1 : 0;
        SetCheck(row, state);
        for (HTLITEM below : tree_.Descendants(row))
            if (IsRowEnabled(below) && Item(below) && Item(below)->CheckState != 2) SetCheck(below, state);
    }
    tree_.Refresh();
}

void CBoTreeList::CollectChosen(HTLITEM parent, std::vector<CBoTreeItem*>& out) const {
    for (HTLITEM child : tree_.Children(parent)) {
        // Recursing before adding the row puts dependencies ahead of the object that needs them. A
        // child is collected even when its parent is not chosen. The pointers still belong to the
        // rows and die with them.
        CollectChosen(child, out);
        CBoTreeItem* item = Item(child);
        if (item && IsRowEnabled(child) && item->CheckState == 1 && (item->OverwriteState == 1 || item->OverwriteState == 2))
            out.push_back(item);
    }
}
