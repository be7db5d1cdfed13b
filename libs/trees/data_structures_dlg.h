// The data-structures editor (template 1001 "Data Structures Tree"): every data structure of the
// organisation as a tree of its member fields, with the names each member carries for the
// messaging integration (Drenn and System Manager names), array counts and notes. The editor owns
// the member records of table 59 and rewrites them on OK and after every drop; the data fields
// themselves (table 58) are edited by the host's data fields dialog.
#pragma once

#include "libs/trees/generic_tree_dialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace structure_ids {
constexpr int kTemplate = 1001;
constexpr int kOk = 1019;
constexpr int kNotes = 1014;
constexpr int kDataFields = 9007;
constexpr int kAddField = 9010;
constexpr int kPrint = 9011;
constexpr int kMenu = 1013;
constexpr int kMenuAddField = 32772;
}  // namespace structure_ids

namespace structure_tables {
constexpr int32_t kFields = 58;
constexpr int32_t kMembers = 59;
constexpr int32_t kProcesses = 45;
constexpr size_t kFieldSize = 348;
constexpr size_t kMemberSize = 222;
constexpr size_t kNotesSize = 293;
constexpr int32_t kStructureType = 4;
}  // namespace structure_tables

struct StructureMemberEntry;

// One data field as the editor knows it. A structure has one per key, shared by all its rows; a
// plain member has one per row that loading or adding made.
struct ItemData {
    int32_t key = 0;
    int32_t mainField = 0;
    int32_t type = 0;
    int32_t category = 0;
    std::vector<std::unique_ptr<StructureMemberEntry>> members;  // structures only, in member order
};

// One member of one structure.
struct StructureMemberEntry {
    ItemData* field = nullptr;
    int32_t arrayCount = 0;
    std::string drennName;
    std::string systemManagerName;
    std::array<uint8_t, structure_tables::kNotesSize> notes{};

    // A copy holds a notes text block of its own; each entry frees its own.
    StructureMemberEntry() = default;
    StructureMemberEntry(const StructureMemberEntry& other);
    StructureMemberEntry& operator=(const StructureMemberEntry& other);
    ~StructureMemberEntry();
};

// A data field as the pick list hands it over, with the member names derived from its own.
struct ItemDataField {
    int32_t key = 0;
    int32_t type = 0;
    int32_t category = 0;
    int32_t mainField = 0;
    std::string drennName;
    std::string systemManagerName;
    std::string fieldName;
};

// A table-58 record as the editor reads it (found false: the key names no record).
struct DataFieldFacts {
    bool found = false;
    std::string name;
    int32_t type = 0;
    int32_t category = 1;
    int32_t mainField = 0;
    std::string drennName;
    std::string systemManagerName;
};

class CDataStructuresDlg : public CTreeDialog {
public:
    CDataStructuresDlg(HWND host, HWND owner);
    ~CDataStructuresDlg() override;

    // ---- Loading and saving ------------------------------------------------------------------------
    void LoadStructureTree();
    // 0 when saved; the string number shown otherwise (2, 3, 4 or 5).
    int SaveStructures();
    std::string DeriveDrennName(const std::string& text);
    std::string DeriveSystemManagerName(const std::string& text);
    int HasNonAlphanumeric(const std::string& text);
    bool IsGlobalContainer(int32_t structureKey);
    DataFieldFacts ReadDataField(int32_t key) const;
    int32_t EditingMode() const;
    static std::string TypeName(int32_t type);
    // Frees the entry's notes text block and forgets it.
    static void FreeEntryNotes(StructureMemberEntry& entry);

    // ---- Editing -----------------------------------------------------------------------------------
    void AddFieldsToStructure(bool inFront, const std::vector<ItemDataField>& chosen,
                              const StructureMemberEntry* templateEntry, int index);
    void RemoveItemsFromParent(bool deleting);
    void RemoveAllChildrenOfSelected();
    void ShiftSelected(bool up);
    void DropRows(HTLITEM target);
    bool CanNestStructure(HTLITEM x, HTLITEM target);
    void OnAddFieldButton(bool inFront);
    void OnMemberNotes();
    void TakeDataFieldChanges();
    void UpdateEditorButtons();
    void FillFieldFindList();

    // ---- Cell edits and checks ---------------------------------------------------------------------
    void EndMemberCellEdit(HTLITEM row, int column);
    void PropagateMemberCell(HTLITEM row, int column);
    int ValidateStructures();
    int32_t MakeAliasField(HTLITEM p);

    // ---- What the tree shows -----------------------------------------------------------------------
    ::ItemData* FieldDataOf(HTLITEM row) const;
    ::ItemData* FindStructureData(int32_t key) const;
    StructureMemberEntry* EntryOf(HTLITEM row) const;
    const std::vector<std::unique_ptr<::ItemData>>& ItemDataList() const { return itemData_; }
    int32_t FamilyRoot(int32_t key) const;

    // Overrides of the tree dialog.
    void UpdateControls() override { UpdateEditorButtons(); }
    void SetUpControls() override {}
    void GetFindKind(int, int32_t& kind, int& column) override {
        kind = -1;
        column = 0;
    }
    void SortItemChildren(HTLITEM item) override;
    void LoadTree() override { LoadStructureTree(); }
    bool SaveBranch(HTLITEM) override { return true; }
    bool LoadChildren(int32_t, HTLITEM) override { return true; }
    void CollectTreeKeys(HTLITEM) override {}
    void OnClickItem(HTLITEM item, int column) override;
    void DropSelection(HTLITEM target) override { DropRows(target); }
    void OnRemoveFromParent() override;
    void OnRemoveAllChildren() override { RemoveAllChildrenOfSelected(); }
    void OnShiftUp() override { ShiftSelected(true); }
    void OnShiftDown() override { ShiftSelected(false); }
    void OnPrint() override { PrintTree("Data Structures Tree", ""); }
    void OnOK() override;
    intptr_t HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnInitDialog() override;

private:
    // Family and rows.
    std::vector<::ItemData*> FamilyOf(int32_t key) const;
    std::vector<HTLITEM> FamilyRows(int32_t key, HTLITEM except) const;
    HTLITEM FirstRowOf(const ::ItemData* data) const;
    HTLITEM InsertFieldRow(HTLITEM parent, HTLITEM after, const ::ItemData& data, const std::string& name,
                           const StructureMemberEntry* entry);
    HTLITEM CopyRow(HTLITEM row, HTLITEM parent, HTLITEM after);
    HTLITEM ChildAt(HTLITEM parent, int index) const;
    void ShowMemberCells(HTLITEM row, const StructureMemberEntry* entry);
    void MakeTopLevel(HTLITEM row);
    HTLITEM SortedPlace(const std::string& name) const;
    void SortTopLevelStructures();
    void InsertEntryInFamily(int32_t structureKey, const StructureMemberEntry& entry, int index);
    std::unique_ptr<StructureMemberEntry> TakeEntryFromFamily(int32_t structureKey, int index);
    void DeleteChildInOtherOccurrences(int32_t familyKey, HTLITEM except, int index);
    void MirrorChildIntoOtherOccurrences(int32_t familyKey, HTLITEM source, HTLITEM except, int index);
    ::ItemData& NewItemData(int32_t key, int32_t type, int32_t category, int32_t mainField);
    void MoveItemDataToEnd(const ::ItemData* data);
    void RemoveItemData(const ::ItemData* data);
    void LoadEntryNotes(StructureMemberEntry& entry, int32_t notesKey);
    std::string FieldName(int32_t key) const;
    std::string MainFieldName(int32_t mainField) const;
    int StructureImage(int32_t key);
    // Checks.
    bool CheckGlobalContainer(HTLITEM row);
    bool CheckRepeatedNames(HTLITEM row, int column);
    // Replaces each repeated member by an alias field; false when an alias cannot be made.
    bool ResolveDuplicateMembers(HTLITEM row);
    void SelectOnly(const std::vector<HTLITEM>& rows);
    bool IsRepeatedAmongSiblings(HTLITEM row, int column, const std::string& text) const;
    // Snapshot of table 58 (category 0 or 2), by key.
    std::vector<std::vector<uint8_t>> TakeSnapshot() const;

    std::vector<std::unique_ptr<::ItemData>> itemData_;
    std::vector<std::vector<uint8_t>> snapshot_;
    int32_t membersLock_ = -1;
    int32_t fieldsLock_ = -1;
};
