// The editing operations of the data-structures editor: adding fields, removing members, copying,
// moving and dragging rows, shifting, notes, the data fields dialog round trip, finding and the
// buttons. Every operation keeps the member lists of one family equal and shows the same members
// in every occurrence of a family.
#include "libs/trees/data_field_list.h"
#include "libs/trees/data_structures_dlg.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_call_blocks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

using namespace structure_tables;

// Folds only the letters A to Z, so bytes outside ASCII must match exactly. The data fields round
// trip uses it to decide whether a name changed, which means a rename that differs only in case is
// passed over.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Copies the whole global block by its allocated size, so a terminator inside it comes along. The
// result is 0 when there is no text or the allocation fails; otherwise the caller owns the new
// block and must free it.
HGLOBAL DuplicateText(HGLOBAL text) {
    if (!text) return 0;
    const size_t size = GlobalSize(text);
    HGLOBAL own = GlobalAlloc(GHND, size);
    if (!own) return 0;
    const void* from = GlobalLock(text);
    void* to = GlobalLock(own);
    if (from && to) std::memcpy(to, from, size);
    GlobalUnlock(own);
    GlobalUnlock(text);
    return own;
}

std::unique_ptr<StructureMemberEntry> CopyEntry(const StructureMemberEntry& source) {
    return std::make_unique<StructureMemberEntry>(source);
}

}  // namespace

// Copying the notes block byte for byte also copies the handle of the note text. The body replaces
// that handle with a duplicate, because each entry frees its text in the destructor and two
// entries with one handle would free it twice.
StructureMemberEntry::StructureMemberEntry(const StructureMemberEntry& other)
    : field(other.field), arrayCount(other.arrayCount), drennName(other.drennName),
      systemManagerName(other.systemManagerName), notes(other.notes) {
    bytes::store_u32(notes.data(), notes_block::text.offset,
                     DuplicateText(bytes::load_u32(other.notes.data(), notes_block::text.offset)));
}

// Builds the full copy before the old text is freed, then takes over the copy's notes block
// together with its text handle.
StructureMemberEntry& StructureMemberEntry::operator=(const StructureMemberEntry& other) {
    if (this == &other) return *this;
    StructureMemberEntry copy(other);
    CDataStructuresDlg::FreeEntryNotes(*this);
    field = copy.field;
    arrayCount = copy.arrayCount;
    drennName = copy.drennName;
    systemManagerName = copy.systemManagerName;
    notes = copy.notes;
    // The text now belongs to this entry. Without the zero, the destructor of the local copy would
    // free it on return.
    bytes::store_u32(copy.notes.data(), notes_block::text.offset, 0);
    return *this;
}

StructureMemberEntry::~StructureMemberEntry() { CDataStructuresDlg::FreeEntryNotes(*this); }

// ---- Member lists of a family ---------------------------------------------------------------------

void CDataStructuresDlg::InsertEntryInFamily(int32_t structureKey, const StructureMemberEntry& entry, int index) {
    // Each list in the family gets its own copy of the entry, so the caller keeps ownership of the
    // one passed in. A negative index, or one at or past the end, appends: with three members,
    // index 1 inserts before the second, while -1 and 3 both append.
    for (::ItemData* data : FamilyOf(structureKey)) {
        auto copy = CopyEntry(entry);
        if (index < 0 || static_cast<size_t>(index) >= data->members.size())
            data->members.push_back(std::move(copy));
        else
            data->members.insert(data->members.begin() + index, std::move(copy));
    }
}

// Removes the member at this position from the lists of the family and hands one of the removed
// entries to the caller, with its names and notes intact. The others are destroyed along with
// their note texts. The result is null when no list reaches the index.
std::unique_ptr<StructureMemberEntry> CDataStructuresDlg::TakeEntryFromFamily(int32_t structureKey, int index) {
    std::unique_ptr<StructureMemberEntry> taken;
    for (::ItemData* data : FamilyOf(structureKey)) {
        if (index < 0 || static_cast<size_t>(index) >= data->members.size()) continue;
        std::unique_ptr<StructureMemberEntry> entry = std::move(data->members[static_cast<size_t>(index)]);
        data->members.erase(data->members.begin() + index);
        // The entry from the structure that was asked for wins over one taken earlier from a
        // relative. The first one found is held in case that structure has no member at this
        // position.
        if (data->key == structureKey || !taken) taken = std::move(entry);
    }
    return taken;
}

// Zeroing the handle after freeing makes a second call harmless, which matters because the
// destructor calls this again for entries already emptied.
void CDataStructuresDlg::FreeEntryNotes(StructureMemberEntry& entry) {
    if (HGLOBAL text = bytes::load_u32(entry.notes.data(), notes_block::text.offset)) GlobalFree(text);
    bytes::store_u32(entry.notes.data(), notes_block::text.offset, 0);
}

// Finds the child by position rather than by key, since a structure may hold the same field twice.
// The index must be the one the member had before its removal, and the row under the excepted
// parent is left to the caller.
void CDataStructuresDlg::DeleteChildInOtherOccurrences(int32_t familyKey, HTLITEM except, int index) {
    for (HTLITEM other : FamilyRows(familyKey, except))
        if (HTLITEM child = ChildAt(other, index)) DeleteItemData(child);
}

// Repeats a row that already stands in one occurrence at the same position in the others. The
// source must be complete first, because it is the pattern for the copies.
void CDataStructuresDlg::MirrorChildIntoOtherOccurrences(int32_t familyKey, HTLITEM source, HTLITEM except, int index) {
    for (HTLITEM other : FamilyRows(familyKey, except)) {
        // Skips an occurrence that is the source itself or lies within its branch, so the row is
        // not copied into itself.
        if (other == source || !IsOutsideBranch(other, source)) continue;
        // The tree inserts after a sibling, so the position is turned into the child before it:
        // index 0 gives TLI_FIRST, index 3 gives child 2. If that child does not exist, the row
        // goes last.
        const HTLITEM after = index <= 0 ? TLI_FIRST : ChildAt(other, index - 1);
        CopyRow(source, other, after ? after : TLI_LAST);
    }
}

// ---- Buttons --------------------------------------------------------------------------------------

void CDataStructuresDlg::UpdateEditorButtons() {
    using namespace tree_ids;
    EnableControl(structure_ids::kDataFields, mode_ == 0);
    // The states below are worked out from selection_, so it is collected afresh first. A caller
    // that has just cleared selection_ may therefore find it filled again from the tree.
    CollectSelection();
    const HTLITEM selected = SelectedItem();
    const bool one = selection_.size() == 1;
    // Shifting and notes work on a single row that has a parent structure; a top-level row has no
    // member entry.
    const bool member = one && selected && tree_.Parent(selected) != TLI_ROOT;
    EnableControl(kShiftUp, member);
    EnableControl(kShiftDown, member);
    EnableControl(structure_ids::kNotes, member);
    // Removal also accepts several rows, and one member among them is enough to enable it.
    // RemoveItemsFromParent passes over the top-level rows in such a mixed selection.
    bool anyMember = member;
    if (!one)
        for (HTLITEM row : selection_)
            if (tree_.Parent(row) != TLI_ROOT) anyMember = true;
    EnableControl(kRemoveFromParent, anyMember);
    EnableControl(kCopy, selected != 0);
    EnableControl(kMove, selected != 0);
    const TreeItemData* data = selected ? ItemData(selected) : nullptr;
    const bool structure = one && data && data->kind == 1;
    EnableControl(structure_ids::kAddField, structure);
    EnableControl(kRemoveAllChildren, structure && tree_.HasChildren(selected));
    FillShowLevelCombo();
    SendDlgItemMessageA(window_, kShowLevel, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void CDataStructuresDlg::OnClickItem(HTLITEM item, int column) {
    if (item && column >= 0 && tree_.EditMode(item, column) != kTreeListNoEdit) tree_.BeginEdit(item, column);
}

// Rebuilds the list of names from the rows currently in the tree, so it has to run again after
// rows are added, removed or renamed.
void CDataStructuresDlg::FillFieldFindList() {
    SendDlgItemMessageA(window_, tree_ids::kFindText, CB_RESETCONTENT, 0, 0);
    for (HTLITEM row : tree_.Descendants(TLI_ROOT)) {
        const TreeItemData* data = ItemData(row);
        // With radio_ at 1 the list takes structure rows (kind 1); with another value it takes the
        // remaining rows.
        if (!data || (radio_ == 1) != (data->kind == 1)) continue;
        const std::string name = tree_.Text(row, 0);
        if (name.empty()) continue;
        // A field shown in several structures is listed once. The exact search of a combo box
        // ignores case, so of two names that differ only in case the first is kept.
        if (SendDlgItemMessageA(window_, tree_ids::kFindText, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(name.c_str())) >= 0)
            continue;
        const LRESULT at = SendDlgItemMessageA(window_, tree_ids::kFindText, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendDlgItemMessageA(window_, tree_ids::kFindText, CB_SETITEMDATA, static_cast<WPARAM>(at), 0);
    }
}

// ---- Adding ---------------------------------------------------------------------------------------

void CDataStructuresDlg::OnAddFieldButton(bool inFront) {
    // The dialog returns pointers, which are copied into values before being handed on. The index
    // of -1 leaves the position to be derived from the selected row.
    std::vector<const ItemDataField*> chosen;
    CDataFieldListDialog list(host_, *this, chosen);
    if (list.DoModal() != IDOK) return;
    std::vector<ItemDataField> fields;
    for (const ItemDataField* field : chosen) fields.push_back(*field);
    AddFieldsToStructure(inFront, fields, nullptr, -1);
}

// Adds fields either at the end of the selected structure or, with inFront, before the selected
// row in that row's parent. For each field the member lists are changed first, then one row is
// placed under the target, and that row is finally mirrored into the other occurrences.
void CDataStructuresDlg::AddFieldsToStructure(bool inFront, const std::vector<ItemDataField>& chosen,
                                              const StructureMemberEntry* templateEntry, int index) {
    CollectSelection();
    const HTLITEM selected = SelectedItem();
    if (chosen.empty() || !selected) return;
    HTLITEM target = selected;
    HTLITEM before = 0;
    int at = -1;
    if (inFront) {
        target = tree_.Parent(selected);
        if (target == TLI_ROOT || !target) return;
        before = selected;
        // Keeps the list position in step with the row position; without inFront it stays -1,
        // which appends.
        at = index >= 0 ? index : SiblingIndex(selected);
    }
    const TreeItemData* targetRow = ItemData(target);
    if (!targetRow || targetRow->kind != 1) return;
    const int32_t targetKey = targetRow->key;
    const bool global = IsGlobalContainer(targetKey);
    for (const ItemDataField& c : chosen) {
        ::ItemData* data = nullptr;
        HTLITEM existingRow = 0;
        // A structure that already has data is shared, so its occurrences refer to one object. A
        // plain field gets new data each time it is added. Structures are not accepted in a global
        // container.
        if (c.type == kStructureType) {
            if (global) continue;
            if ((data = FindStructureData(c.key)) != nullptr) {
                existingRow = FirstRowOf(data);
                if (existingRow && !CanNestStructure(existingRow, target)) continue;
            }
        }
        if (!data) {
            data = &NewItemData(c.key, c.type, c.category, c.mainField);
            // A structure with a mainField belongs to the family of that main structure, so it
            // starts with copies of the main structure's members. Otherwise the lists of the
            // family would differ from the outset.
            if (c.type == kStructureType && c.mainField > 0)
                if (const ::ItemData* main = FindStructureData(c.mainField))
                    for (const auto& e : main->members) data->members.push_back(CopyEntry(*e));
        }
        StructureMemberEntry entry;
        if (templateEntry) {
            entry = *templateEntry;
        } else {
            entry.drennName = c.drennName;
            entry.systemManagerName = c.systemManagerName;
            LoadEntryNotes(entry, 0);
        }
        // Set after the template has been copied, because the template brings along the field it
        // was made for.
        entry.field = data;
        InsertEntryInFamily(targetKey, entry, at);
        // Looked up again for each field, so that several fields keep their order. Adding A and B
        // before child 2 puts A after child 1 and then B after A, while the list index runs from 2
        // to 3.
        const HTLITEM after = before ? (tree_.PrevSibling(before) ? tree_.PrevSibling(before) : TLI_FIRST) : TLI_LAST;
        HTLITEM row = 0;
        // A structure still at the top level moves into the target with its branch. One that is
        // already nested stays where it is and gets a further occurrence by copying.
        if (existingRow && tree_.Parent(existingRow) == TLI_ROOT) {
            tree_.MoveItem(existingRow, target, after);
            row = existingRow;
            if (TreeItemData* d = ItemData(row)) d->parentKey = targetKey;
        } else if (existingRow) {
            row = CopyRow(existingRow, target, after);
        } else {
            row = InsertFieldRow(target, after, *data, c.fieldName, nullptr);
        }
        if (!row) continue;
        ShowMemberCells(row, EntryOf(row));
        MirrorChildIntoOtherOccurrences(targetKey, row, target, SiblingIndex(row));
        if (at >= 0) ++at;
    }
    modified_ = 1;
    UpdateEditorButtons();
    tree_.Refresh();
    if (!inFront) FillFieldFindList();
}

// ---- Removing -------------------------------------------------------------------------------------

void CDataStructuresDlg::OnRemoveFromParent() {
    CollectSelection();
    RemoveItemsFromParent(false);
}

// With deleting false, members are taken out of their parents and a structure that would lose its
// last place moves to the top level. With deleting true, the field itself is gone, so top-level
// rows are removed too and no structure is rescued.
void CDataStructuresDlg::RemoveItemsFromParent(bool deleting) {
    // Works on a copy of the selection. The tree is asked whether each row still exists, since an
    // earlier pass may have deleted it with its parent or as a mirrored child.
    for (HTLITEM x : std::vector<HTLITEM>(selection_)) {
        if (!tree_.IsItem(x) || x == TLI_ROOT) continue;
        const int i = SiblingIndex(x);
        const HTLITEM f = tree_.Parent(x);
        if (i < 0 || (!deleting && f == TLI_ROOT)) continue;
        ::ItemData* d = FieldDataOf(x);
        const TreeItemData* fRow = f == TLI_ROOT ? nullptr : ItemData(f);
        const int32_t fKey = fRow ? fRow->key : 0;
        ::ItemData* fData = fRow ? FindStructureData(fKey) : nullptr;
        // Counts how often the parent holds this same field, before the entry is taken out. At 2
        // the structure remains a member after this removal, so its row can be deleted without
        // looking for a new place.
        int b = 0;
        if (fData) {
            for (const auto& e : fData->members)
                if (e->field == d) ++b;
            TakeEntryFromFamily(fKey, i);
        }
        if (!d || d->type != kStructureType || deleting || b != 1) {
            DeleteItemData(x);
        } else {
            bool usedElsewhere = false;
            for (HTLITEM other : tree_.Descendants(TLI_ROOT)) {
                const TreeItemData* o = ItemData(other);
                if (other == x || !o || o->key != d->key || o->kind != 1) continue;
                const HTLITEM parent = tree_.Parent(other);
                const TreeItemData* p = parent == TLI_ROOT ? nullptr : ItemData(parent);
                // A top-level row, or one under a different structure, counts as another use. A
                // row under a further occurrence of the same parent does not, because it
                // disappears with this removal.
                if (!p || FindStructureData(p->key) != fData) usedElsewhere = true;
            }
            if (usedElsewhere) {
                DeleteItemData(x);
            } else if (d->mainField > 0) {
                // A structure with a mainField is not moved to the top level once its last use is
                // gone; its row and its data are both dropped. The pointer is cleared so that the
                // check at the end of the pass does not touch removed data.
                DeleteItemData(x);
                RemoveItemData(d);
                d = nullptr;
            } else {
                MakeTopLevel(x);
            }
        }
        // Uses the index saved before the removal, at which the other occurrences still show the
        // member.
        if (fData) DeleteChildInOtherOccurrences(fKey, f, i);
        if (deleting && d && d->type == kStructureType && !FirstRowOf(d)) RemoveItemData(d);
    }
    selection_.clear();
    modified_ = 1;
    UpdateEditorButtons();
    tree_.Refresh();
    FillFieldFindList();
}

// Empties the selected structure and its family. Nested structures used nowhere else are dealt
// with first, since deleting the child rows would take them along.
void CDataStructuresDlg::RemoveAllChildrenOfSelected() {
    CollectSelection();
    const HTLITEM s = SelectedItem();
    const TreeItemData* sRow = s ? ItemData(s) : nullptr;
    ::ItemData* sd = sRow ? FindStructureData(sRow->key) : nullptr;
    if (selection_.size() != 1 || !sd) return;
    for (const auto& e : sd->members) {
        ::ItemData* ed = e->field;
        if (!ed || ed->type != kStructureType) continue;
        bool elsewhere = false;
        HTLITEM firstBelow = 0;
        for (HTLITEM row : tree_.Descendants(TLI_ROOT)) {
            const TreeItemData* o = ItemData(row);
            if (!o || o->key != ed->key || o->kind != 1) continue;
            const HTLITEM parent = tree_.Parent(row);
            const TreeItemData* p = parent == TLI_ROOT ? nullptr : ItemData(parent);
            if (!p || FindStructureData(p->key) != sd) elsewhere = true;
            // Remembers the first row directly under the selected structure; that is the one to
            // keep or delete.
            if (parent == s && !firstBelow) firstBelow = row;
        }
        // This also handles a structure held twice: after the first pass has moved one row to the
        // top level, the second pass sees that row as a use elsewhere and leaves it alone.
        if (elsewhere || !firstBelow) continue;
        if (ed->mainField > 0) {
            DeleteItemData(firstBelow);
        } else {
            MakeTopLevel(firstBelow);
        }
    }
    // Collected while the member lists still lead to these fields. Their data is removed only
    // after the lists have been cleared, so no entry is left pointing at it.
    std::vector<const ::ItemData*> aliasesGone;
    for (const auto& e : sd->members)
        if (e->field && e->field->type == kStructureType && e->field->mainField > 0 && !FirstRowOf(e->field))
            aliasesGone.push_back(e->field);
    for (::ItemData* data : FamilyOf(sd->key)) {
        for (auto& e : data->members) FreeEntryNotes(*e);
        data->members.clear();
    }
    // Passing 0 excepts no row, so the selected row loses its children here as well.
    for (HTLITEM row : FamilyRows(sd->key, 0))
        for (HTLITEM child : tree_.Children(row)) DeleteItemData(child);
    for (const ::ItemData* gone : aliasesGone) RemoveItemData(gone);
    tree_.Refresh();
    selection_.clear();
    modified_ = 1;
    UpdateEditorButtons();
    FillFieldFindList();
}

// ---- Shifting -------------------------------------------------------------------------------------

void CDataStructuresDlg::ShiftSelected(bool up) {
    // Swaps the selected member with its neighbour in the lists and in the tree. Nothing happens
    // for a multiple selection, a top-level row, or a row already at the end it would move
    // towards.
    CollectSelection();
    if (selection_.size() != 1) return;
    const HTLITEM x = selection_[0];
    const HTLITEM f = tree_.Parent(x);
    if (f == TLI_ROOT || !f) return;
    const int i = SiblingIndex(x);
    const int count = static_cast<int>(tree_.Children(f).size());
    if ((up && i == 0) || (!up && i == count - 1)) return;
    const int32_t fKey = ItemData(f)->key;
    const int j = up ? i - 1 : i + 1;
    // The swap needs both positions, so a list that does not reach the larger one is left as it
    // is.
    for (::ItemData* data : FamilyOf(fKey))
        if (static_cast<size_t>(std::max(i, j)) < data->members.size()) std::swap(data->members[static_cast<size_t>(i)], data->members[static_cast<size_t>(j)]);
    // Moving up is done by placing the previous sibling after the selected row, which gives the
    // same order as moving the row itself.
    if (up)
        tree_.MoveItem(tree_.PrevSibling(x), f, x);
    else
        tree_.MoveItem(x, f, tree_.NextSibling(x));
    for (HTLITEM other : FamilyRows(fKey, f)) {
        if (!IsOutsideBranch(other, x)) continue;
        // Deleting at the old index before inserting at the new one makes the position right in
        // both directions. With A B C, shifting C up leaves A B and inserts after child 0, giving
        // A C B; shifting A down leaves B C and inserts after child 0, giving B A C.
        if (HTLITEM child = ChildAt(other, i)) DeleteItemData(child);
        const HTLITEM after = j == 0 ? TLI_FIRST : ChildAt(other, j - 1);
        CopyRow(x, other, after ? after : TLI_LAST);
    }
    tree_.ClearSelection();
    tree_.Select(x, true);
    tree_.SetCaret(x);
    CollectSelection();
    modified_ = 1;
    UpdateEditorButtons();
    tree_.Refresh();
}

// ---- Copy, move and drag --------------------------------------------------------------------------

bool CDataStructuresDlg::CanNestStructure(HTLITEM x, HTLITEM target) {
    // Decides whether x may go under target without a structure ending up inside itself or its
    // family. Rows of category 2 are refused outright.
    const ::ItemData* xd = FieldDataOf(x);
    if (!xd) return false;
    if (xd->category == 2) return false;
    std::set<int32_t> family{xd->key};
    if (xd->type == kStructureType)
        for (const ::ItemData* d : FamilyOf(xd->key)) family.insert(d->key);
    std::set<int32_t> ancestry;
    // Climbs from the target itself up to the top level. Meeting a structure of x's own family
    // ends the search with a refusal; the other ancestors are remembered by their family root.
    for (HTLITEM at = target; at && at != TLI_ROOT; at = tree_.Parent(at)) {
        const TreeItemData* d = ItemData(at);
        if (!d) continue;
        if (xd->type == kStructureType && family.count(d->key)) return false;
        ancestry.insert(FamilyRoot(d->key));
    }
    std::vector<HTLITEM> branch = tree_.Descendants(x);
    branch.push_back(x);
    // Checks x and all rows below it, since a conflict can sit deep in the branch. If an ancestor
    // has family root 7, a row with key 7 or with mainField 7 makes the answer no.
    for (HTLITEM row : branch) {
        const ::ItemData* d = FieldDataOf(row);
        if (d && (ancestry.count(d->key) || (d->mainField > 0 && ancestry.count(d->mainField)))) return false;
    }
    return true;
}

// Dropping on a structure row adds the dragged rows at its end; dropping on no row takes dragged
// structures out to the top level. The drag mode separates copying from moving only in the first
// case.
void CDataStructuresDlg::DropRows(HTLITEM targetRow) {
    const HTLITEM target = targetRow == TLI_ROOT ? 0 : targetRow;
    const int mode = dragMode_;
    if (target) {
        const TreeItemData* tRow = ItemData(target);
        const ::ItemData* td = tRow ? FindStructureData(tRow->key) : nullptr;
        if (td && tRow->kind == 1) {
            const int32_t tKey = tRow->key;
            const bool global = IsGlobalContainer(tKey);
            for (HTLITEM x : std::vector<HTLITEM>(selection_)) {
                if (!tree_.IsItem(x) || x == TLI_ROOT || x == target) continue;
                ::ItemData* xd = FieldDataOf(x);
                if (!xd) continue;
                const bool structure = xd->type == kStructureType;
                if ((structure && global) || !CanNestStructure(x, target)) continue;
                // Parent, position and name are read before the row moves, as they describe the
                // place it is leaving.
                const HTLITEM f = tree_.Parent(x);
                const int i = SiblingIndex(x);
                const std::string name = tree_.Text(x, 0);
                std::unique_ptr<StructureMemberEntry> entry;
                HTLITEM row = 0;
                if (f == TLI_ROOT) {
                    // A top-level structure leaves the top level whether it is copied or moved.
                    entry = std::make_unique<StructureMemberEntry>();
                    entry->field = xd;
                    if (mode == kDragCopy) {
                        entry->drennName = DeriveDrennName(name);
                        entry->systemManagerName = DeriveSystemManagerName(name);
                    } else {
                        const DataFieldFacts own = ReadDataField(xd->key);
                        entry->drennName = DeriveDrennName(own.drennName);
                        entry->systemManagerName = DeriveSystemManagerName(own.systemManagerName);
                    }
                    LoadEntryNotes(*entry, 0);
                    tree_.MoveItem(x, target, TLI_LAST);
                    row = x;
                } else if (mode == kDragCopy) {
                    const StructureMemberEntry* source = EntryOf(x);
                    if (!source) continue;
                    entry = CopyEntry(*source);
                    // Releases the text that CopyEntry duplicated before the notes block is loaded
                    // anew. The source entry keeps its own text.
                    FreeEntryNotes(*entry);
                    LoadEntryNotes(*entry, 0);
                    row = CopyRow(x, target, TLI_LAST);
                } else {
                    const int32_t fKey = ItemData(f)->key;
                    // A moved member keeps its names and notes because the entry itself is taken
                    // out and inserted again. If there is none, the row stays where it is.
                    entry = TakeEntryFromFamily(fKey, i);
                    if (!entry) continue;
                    tree_.MoveItem(x, target, TLI_LAST);
                    row = x;
                    DeleteChildInOtherOccurrences(fKey, f, i);
                }
                if (!row) continue;
                if (TreeItemData* d = ItemData(row)) d->parentKey = tKey;
                // Appends, to match TLI_LAST in the tree. This also holds for a move within one
                // structure: moving B in A B C takes it out to leave A C, then appends it to give
                // A C B.
                InsertEntryInFamily(tKey, *entry, -1);
                ShowMemberCells(row, EntryOf(row));
                MirrorChildIntoOtherOccurrences(tKey, row, target, SiblingIndex(row));
            }
        }
    } else {
        // Only structures that are members can be dropped here; plain fields and rows already at
        // the top level are passed over.
        for (HTLITEM x : std::vector<HTLITEM>(selection_)) {
            if (!tree_.IsItem(x) || x == TLI_ROOT) continue;
            ::ItemData* xd = FieldDataOf(x);
            if (!xd || xd->type != kStructureType) continue;
            const HTLITEM f = tree_.Parent(x);
            if (f == TLI_ROOT) continue;
            const int i = SiblingIndex(x);
            const int32_t fKey = ItemData(f)->key;
            // Used elsewhere: a member of a structure outside this parent's family.
            std::set<const ::ItemData*> family;
            for (const ::ItemData* d : FamilyOf(fKey)) family.insert(d);
            // Searches the member lists rather than the rows. If another structure still holds
            // this one, its row is simply deleted, otherwise it becomes a top-level row.
            bool usedElsewhere = false;
            for (const auto& d : itemData_)
                if (!family.count(d.get()))
                    for (const auto& e : d->members)
                        if (e->field == xd) usedElsewhere = true;
            TakeEntryFromFamily(fKey, i);
            if (usedElsewhere)
                DeleteItemData(x);
            else
                MakeTopLevel(x);
            DeleteChildInOtherOccurrences(fKey, f, i);
        }
    }
    tree_.SetDropTarget(0);
    tree_.Refresh();
    // The mode is reset after the rows are handled, and the result of the drop is then saved at
    // once rather than left pending.
    SetDragMode(kDragNone);
    tree_.ClearSelection();
    selection_.clear();
    modified_ = 1;
    UpdateEditorButtons();
    SaveStructures();
}

// ---- Notes and the data fields dialog --------------------------------------------------------------

void CDataStructuresDlg::OnMemberNotes() {
    // Opens the notes of the first selected member. The dialog gets the entry's own notes block,
    // and whatever it holds afterwards is carried to the same position in the family's other
    // lists.
    CollectSelection();
    if (selection_.empty()) return;
    const HTLITEM row = selection_[0];
    StructureMemberEntry* entry = EntryOf(row);
    if (!entry) return;
    link_->Client().RequestShowNotesDialog(window_, entry->notes.data());
    const int i = SiblingIndex(row);
    const int32_t fKey = ItemData(tree_.Parent(row))->key;
    for (::ItemData* data : FamilyOf(fKey)) {
        // The list that was edited is skipped, because freeing its text here would destroy the
        // source of the copies.
        if (data->key == fKey || static_cast<size_t>(i) >= data->members.size()) continue;
        StructureMemberEntry& other = *data->members[static_cast<size_t>(i)];
        const StructureMemberEntry copy(*entry);
        FreeEntryNotes(other);
        other.notes = copy.notes;
        // The block just copied still carries the text handle of the local copy, which is freed at
        // the end of this pass. The other entry therefore needs a duplicate of its own.
        bytes::store_u32(other.notes.data(), notes_block::text.offset,
                         DuplicateText(bytes::load_u32(copy.notes.data(), notes_block::text.offset)));
    }
    modified_ = 1;
}

// Opens the data fields dialog and then brings the tree in line by comparing the records from
// before and after: renamed fields first, then deleted ones, then new structures. Pending changes
// must be confirmed, validated and saved beforehand, or the dialog stays closed.
void CDataStructuresDlg::TakeDataFieldChanges() {
    if (mode_ != 0) return;
    if (modified_) {
        if (ShowTreeMessage(12, MB_OKCANCEL) != IDOK) return;
        if (ValidateStructures() != 0) return;
        // A save that failed (and said so) leaves the changes pending: the dialog does not open.
        if (SaveStructures() != 0) return;
        modified_ = 0;
    }
    link_->Client().RequestShowDataFieldsDialog(window_, 1, -1);
    const std::vector<std::vector<uint8_t>> fresh = TakeSnapshot();
    // The maps point into snapshot_ and fresh, so snapshot_ may be replaced only after the
    // comparison is finished. Records are matched by the key in their first four bytes.
    std::map<int32_t, const std::vector<uint8_t>*> before, after;
    for (const auto& r : snapshot_) before[bytes::load_i32(r.data(), 0)] = &r;
    for (const auto& r : fresh) after[bytes::load_i32(r.data(), 0)] = &r;
    for (const auto& [key, record] : after) {
        auto old = before.find(key);
        if (old == before.end()) continue;
        const std::string name = TrimmedRecordText(record->data(), 4, 36);
        if (SameIgnoringCase(name, TrimmedRecordText(old->second->data(), 4, 36))) continue;
        for (HTLITEM row : tree_.Descendants(TLI_ROOT)) {
            const TreeItemData* d = ItemData(row);
            if (!d) continue;
            const ::ItemData* fd = FieldDataOf(row);
            if (d->key == key) {
                // The name is kept both in the cell and in the row's data, so both are updated.
                tree_.SetText(row, 0, name);
                if (TreeItemData* own = ItemData(row)) own->text = name;
                if (tree_.Parent(row) == TLI_ROOT) {
                    HTLITEM place = SortedPlace(name);
                    // A row cannot be placed after itself. When the sorted place is the row's own,
                    // its previous sibling is used instead, or the front if it has none.
                    if (place == row) place = tree_.PrevSibling(row) ? tree_.PrevSibling(row) : TLI_FIRST;
                    tree_.MoveItem(row, TLI_ROOT, place);
                } else if (StructureMemberEntry* entry = EntryOf(row)) {
                    // The two derived names follow the new field name and replace what the member
                    // had before.
                    entry->drennName = DeriveDrennName(name);
                    entry->systemManagerName = DeriveSystemManagerName(name);
                    ShowMemberCells(row, entry);
                }
                modified_ = 1;
            } else if (fd && fd->mainField == key) {
                // Column 5 of a structure with a mainField shows the name of that main structure,
                // so it changes with the rename.
                tree_.SetText(row, 5, name);
            }
        }
    }
    for (const auto& [key, record] : before) {
        if (after.count(key)) continue;
        // The removal works on selection_, which is filled here with the rows of the deleted key.
        // The tree's own selection is cleared as well, since updating the buttons collects it
        // again.
        tree_.ClearSelection();
        selection_.clear();
        for (HTLITEM row : tree_.Descendants(TLI_ROOT)) {
            const TreeItemData* d = ItemData(row);
            if (d && d->key == key) selection_.push_back(row);
        }
        if (selection_.empty()) continue;
        RemoveItemsFromParent(true);
        modified_ = 1;
    }
    for (const auto& [key, record] : after) {
        // Only new structures get a row, sorted in at the top level. A new plain field stays out
        // of the tree until it is added to a structure.
        if (before.count(key) || (*record)[40] != kStructureType) continue;
        const std::string name = TrimmedRecordText(record->data(), 4, 36);
        ::ItemData& data = NewItemData(key, kStructureType, (*record)[121], bytes::load_i32(record->data(), 162));
        const HTLITEM row = InsertFieldRow(TLI_ROOT, SortedPlace(name), data, name, nullptr);
        if (row) tree_.SetText(row, 5, "");
        modified_ = 1;
    }
    // The fresh records become the basis for the next comparison; otherwise the same changes would
    // be applied again.
    snapshot_ = fresh;
    selection_.clear();
    tree_.ClearSelection();
    UpdateEditorButtons();
    FillFieldFindList();
    tree_.Refresh();
}
