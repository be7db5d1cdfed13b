// The data-structures editor's cell edits (Drenn and System Manager names, array counts), the
// checks that OK runs over the whole tree, and the alias data fields that replace a field one
// structure holds twice.
#include "libs/trees/data_structures_dlg.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace structure_tables;

// Takes a name or array count typed into a structure member's cell, and checks the whole tree of
// structures before it is saved. An accepted edit goes into the row's entry first, and
// PropagateMemberCell then copies it from there to the other places that hold the same member; a
// refused one puts the entry's old value back into the cell. ValidateStructures runs checks that
// select the offending rows and show a message, and then replaces fields held twice by alias
// fields. SelectOnly keeps selection_ in step with the control for these checks.
std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The array count typed into a cell: -1 when it is not a count from 0 to 99,999.
int32_t ParseArrayCount(const std::string& text) {
    if (text.find_first_of(".,") != std::string::npos) return -1;
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    // Reading stops once the value passes 1,000,000, far inside int64_t, and the range test below
    // then refuses it however many digits follow.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 1000000) {
        value = value * 10 + (text[at++] - '0');
        ++digits;
    }
    if (negative) value = -value;
    // Text without digits also leaves 0, so zero is accepted as the exact text "0"; an empty cell,
    // "00" and "-0" give -1.
    if (value == 0 && text != "0") return -1;
    if (value < 0 || value > 99999) return -1;
    return static_cast<int32_t>(value);
}

// What the identifier rule refuses in a Drenn name: a blank, a sign that is not part of a name, or
// more than 32 bytes. Bytes of 128 and above are left to the alphanumeric test.
bool BreaksIdentifierRule(const std::string& text) {
    if (text.size() > 32) return true;
    static const std::string kSigns = "!\"'()*+,-./:;<=>?[\\]| ";
    return text.find_first_of(kSigns) != std::string::npos;
}

}  // namespace

// ---- Cell edits -----------------------------------------------------------------------------------

bool CDataStructuresDlg::IsRepeatedAmongSiblings(HTLITEM row, int column, const std::string& text) const {
    for (HTLITEM sibling : tree_.Children(tree_.Parent(row)))
        if (sibling != row && tree_.Text(sibling, column) == text) return true;
    return false;
}

void CDataStructuresDlg::EndMemberCellEdit(HTLITEM row, int column) {
    StructureMemberEntry* entry = EntryOf(row);
    if (!entry || column < 2 || column > 4) return;
    const HostServiceClient& host = link_->Client();
    const std::string typed = tree_.Text(row, column);
    const std::string text = TrimBlanks(typed);
    if (text != typed && column != 4) tree_.SetText(row, column, text);
    if (column == 3) {
        if (text.size() > 80) {
            tree_.SetText(row, 3, entry->systemManagerName);
            ShowTreeMessage(17, MB_OK);
            return;
        }
        if (EqualIgnoringCase(text, entry->systemManagerName)) return;
        char buffer[81] = "";
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        host.RequestTrimName(buffer, 81);
        const bool repeated = IsRepeatedAmongSiblings(row, 3, text);
        int32_t detail = 0;
        const int32_t verdict = ValidateJyName(buffer, buffer, &detail);
        // A verdict of 0 or 1 lets the name through. An invalid name takes message 17 even when it
        // is also repeated; a repeated one takes 18 in mode 6 and 21 otherwise.
        if (verdict > 1 || repeated) {
            tree_.SetText(row, 3, entry->systemManagerName);
            ShowTreeMessage(verdict > 1 ? 17 : EditingMode() == 6 ? 18 : 21, MB_OK);
            return;
        }
        host.RequestClearTextTailBytes(buffer, 81);
        entry->systemManagerName = std::string(buffer, strnlen(buffer, 80));
        tree_.SetText(row, 3, entry->systemManagerName);
        PropagateMemberCell(row, 3);
    } else if (column == 2) {
        if (text.size() > 37) {
            tree_.SetText(row, 2, entry->drennName);
            ShowTreeMessage(6, MB_OK);
            return;
        }
        if (EqualIgnoringCase(text, entry->drennName)) return;
        char buffer[64] = "";
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        host.RequestTrimName(buffer, 35);
        const bool repeated = IsRepeatedAmongSiblings(row, 2, text);
        // The copy is taken before RequestSanitizeIdentifier works on the buffer, because
        // BreaksIdentifierRule has to see the text as it was before. The limit there is 32,
        // against 37 above, so a name of 33 bytes that reaches this test is refused.
        const std::string asTyped(buffer, strnlen(buffer, sizeof buffer));
        int32_t invalid = host.RequestSanitizeIdentifier(buffer, 32);
        if (invalid == 0 && BreaksIdentifierRule(asTyped)) invalid = 1;
        if (invalid == 0) invalid = HasNonAlphanumeric(buffer);
        if (invalid != 0 || repeated) {
            tree_.SetText(row, 2, entry->drennName);
            ShowTreeMessage(invalid != 0 ? 6 : EditingMode() == 6 ? 8 : 20, MB_OK);
            return;
        }
        host.RequestClearTextTailBytes(buffer, 35);
        entry->drennName = std::string(buffer, strnlen(buffer, 35));
        tree_.SetText(row, 2, entry->drennName);
        PropagateMemberCell(row, 2);
    } else {
        const int32_t value = ParseArrayCount(text);
        if (value < 0) {
            tree_.SetText(row, 4, std::to_string(entry->arrayCount));
            ShowTreeMessage(23, MB_OK);
            return;
        }
        if (value == entry->arrayCount) {
            tree_.SetText(row, 4, text);
            return;
        }
        entry->arrayCount = value;
        tree_.SetText(row, 4, text);
        PropagateMemberCell(row, 4);
    }
}

// Copies the cell from the row's entry to the same position in the other member lists and rows of
// the parent's family, so the entry must hold the new value before the call. A row at the top has
// no parent to share with and is skipped.
void CDataStructuresDlg::PropagateMemberCell(HTLITEM row, int column) {
    const HTLITEM parent = tree_.Parent(row);
    const TreeItemData* parentRow = parent == TLI_ROOT ? nullptr : ItemData(parent);
    const StructureMemberEntry* entry = EntryOf(row);
    if (!parentRow || !entry) return;
    const int i = SiblingIndex(row);
    // Every list of the family holds the member at the same place.
    for (::ItemData* data : FamilyOf(parentRow->key)) {
        // Lists too short to have the position are passed over. A position of -1 is caught as
        // well, since the cast turns it into a huge unsigned number.
        if (static_cast<size_t>(i) >= data->members.size()) continue;
        StructureMemberEntry& other = *data->members[static_cast<size_t>(i)];
        if (&other == entry) continue;
        if (column == 2) other.drennName = entry->drennName;
        if (column == 3) other.systemManagerName = entry->systemManagerName;
        if (column == 4) other.arrayCount = entry->arrayCount;
    }
    for (HTLITEM other : FamilyRows(parentRow->key, parent)) {
        const HTLITEM child = ChildAt(other, i);
        if (!child) continue;
        if (column == 2) tree_.SetText(child, 2, entry->drennName);
        if (column == 3) tree_.SetText(child, 3, entry->systemManagerName);
        if (column == 4) tree_.SetText(child, 4, std::to_string(entry->arrayCount));
    }
    tree_.Refresh();
}

// ---- Checks before saving -------------------------------------------------------------------------

void CDataStructuresDlg::SelectOnly(const std::vector<HTLITEM>& rows) {
    tree_.ClearSelection();
    for (HTLITEM row : rows) {
        ExpandAncestors(row);
        tree_.Select(row, true);
    }
    if (!rows.empty()) tree_.SetCaret(rows.front());
    selection_ = rows;
}

// Works down the tree depth first and stops at the first offence. In a global container a member
// may not have an array count above 0, and a later sibling may not be the same field or an alias
// of it: field 12 followed by one whose mainField is 12 is refused. A row without data passes.
bool CDataStructuresDlg::CheckGlobalContainer(HTLITEM row) {
    const TreeItemData* data = ItemData(row);
    if (!data) return true;
    const std::vector<HTLITEM> children = tree_.Children(row);
    bool global = false;
    bool asked = false;
    for (size_t q = 0; q < children.size(); ++q) {
        if (tree_.HasChildren(children[q]) && !CheckGlobalContainer(children[q])) return false;
        if (!asked) {
            global = IsGlobalContainer(data->key);
            asked = true;
        }
        if (!global) continue;
        const StructureMemberEntry* entry = EntryOf(children[q]);
        if (entry && entry->arrayCount > 0) {
            SelectOnly({children[q]});
            ShowTreeMessage(10, MB_OK);
            return false;
        }
        const ::ItemData* qd = FieldDataOf(children[q]);
        for (size_t p = q + 1; qd && p < children.size(); ++p) {
            const ::ItemData* pd = FieldDataOf(children[p]);
            if (pd && (pd->key == qd->key || pd->mainField == qd->key)) {
                SelectOnly({children[q], children[p]});
                ShowTreeMessage(11, MB_OK);
                return false;
            }
        }
    }
    return true;
}

bool CDataStructuresDlg::CheckRepeatedNames(HTLITEM row, int column) {
    const std::vector<HTLITEM> children = tree_.Children(row);
    for (size_t q = 0; q < children.size(); ++q) {
        if (tree_.HasChildren(children[q]) && !CheckRepeatedNames(children[q], column)) return false;
        // Empty names are not repeated names: outside the integration mode the columns are not
        // even shown, and members of fields without such names could never be saved.
        if (tree_.Text(children[q], column).empty()) continue;
        // Starting at q + 1 compares each pair of siblings once. The comparison is exact, so names
        // that differ in case pass here.
        for (size_t p = q + 1; p < children.size(); ++p) {
            if (tree_.Text(children[q], column) != tree_.Text(children[p], column)) continue;
            SelectOnly({children[q], children[p]});
            const bool integration = EditingMode() == 6;
            ShowTreeMessage(column == 2 ? (integration ? 8 : 20) : (integration ? 18 : 21), MB_OK);
            return false;
        }
    }
    return true;
}

// Answers 0 when all checks pass and 1 when one stopped the save. ResolveDuplicateMembers comes
// last because it changes the rows and can store new fields, while the others leave the data
// alone; a repeated name is therefore reported before any alias is made.
int CDataStructuresDlg::ValidateStructures() {
    for (HTLITEM top : tree_.Children(TLI_ROOT))
        if (!CheckGlobalContainer(top)) return 1;
    for (HTLITEM top : tree_.Children(TLI_ROOT))
        if (!CheckRepeatedNames(top, 2)) return 1;
    for (HTLITEM top : tree_.Children(TLI_ROOT))
        if (!CheckRepeatedNames(top, 3)) return 1;
    for (HTLITEM top : tree_.Children(TLI_ROOT))
        if (!ResolveDuplicateMembers(top)) return 1;
    return 0;
}

bool CDataStructuresDlg::ResolveDuplicateMembers(HTLITEM row) {
    // The children are fetched again at each use, since replacing a member below changes the row's
    // list and earlier handles may no longer be in it.
    for (size_t q = 0; q < tree_.Children(row).size(); ++q) {
        const HTLITEM qRow = tree_.Children(row)[q];
        if (tree_.HasChildren(qRow) && !ResolveDuplicateMembers(qRow)) return false;
        for (size_t p = q + 1; p < tree_.Children(row).size(); ++p) {
            const HTLITEM pRow = tree_.Children(row)[p];
            if (tree_.Text(pRow, 0) != tree_.Text(qRow, 0)) continue;
            const StructureMemberEntry* pEntry = EntryOf(pRow);
            if (!pEntry) continue;
            const int32_t alias = MakeAliasField(pRow);
            // Without its alias field the structure would be saved holding the field twice: OK
            // stops (MakeAliasField said why) and the rows stay for the user to mend.
            if (alias == 0) {
                SelectOnly({qRow, pRow});
                return false;
            }
            const DataFieldFacts facts = ReadDataField(alias);
            ItemDataField field;
            field.key = alias;
            field.type = facts.type;
            field.mainField = facts.mainField;
            field.category = facts.category;
            field.fieldName = field.drennName = field.systemManagerName = facts.name;
            const StructureMemberEntry keep(*pEntry);
            SelectOnly({pRow});
            AddFieldsToStructure(true, {field}, &keep, static_cast<int>(p));
            // SelectOnly overwrites selection_, so the old row is put there after that call and
            // not before. The replacement has been added by now, and what remains is to take the
            // old row out.
            SelectOnly({qRow});
            selection_ = {pRow};
            RemoveItemsFromParent(false);
        }
    }
    return true;
}

// Answers the key of an alias field for the row, either one that already exists or a new record,
// and 0 when none can be made. The main field is used as root even when the row holds an alias
// itself, so aliases do not form chains.
int32_t CDataStructuresDlg::MakeAliasField(HTLITEM p) {
    const ::ItemData* pd = FieldDataOf(p);
    if (!pd) return 0;
    const int32_t root = pd->mainField > 0 ? pd->mainField : pd->key;
    std::string base = FieldName(pd->key);
    const HTLITEM parent = tree_.Parent(p);
    std::string candidate;
    for (int n = 1;; ++n) {
        const int d = static_cast<int>(std::to_string(n).size());
        // Keeps the name within 35 bytes, number included. For n = 1 a base of 35 bytes gets '~'
        // at index 33, and 34 bytes plus "1" make 35; for n = 10 the '~' goes to index 32, and 33
        // bytes plus "10" are taken.
        if (static_cast<int>(base.size()) > 34 - d) base[static_cast<size_t>(34 - d)] = '~';
        candidate = base.substr(0, static_cast<size_t>(35 - d)) + std::to_string(n);
        bool shown = false;
        for (HTLITEM sibling : tree_.Children(parent))
            if (EqualIgnoringCase(tree_.Text(sibling, 0), candidate)) shown = true;
        if (!shown) break;
    }
    const HostServiceClient& host = link_->Client();
    {
        TreeTableLock lock(*link_, kFields, 10);
        const FoundHostRecords aliases = FindHostRecordsByKey(host, kFields, 10, root);
        // An alias of this root that already has the name is used again, so no second record is
        // stored for it.
        for (size_t i = 0; i < aliases.count() && aliases.recordSize >= kFieldSize; ++i)
            if (EqualIgnoringCase(TrimmedRecordText(aliases.record(i), 4, 36), candidate))
                return bytes::load_i32(aliases.record(i), 0);
    }
    // The new key is one above the highest in use: 413 after 412.
    int32_t lastKey = 0;
    {
        TreeTableLock lock(*link_, kFields, 0);
        WalkHostTable(host, kFields, 0, static_cast<int32_t>(kFieldSize),
                      [&](const uint8_t* r) { lastKey = std::max(lastKey, bytes::load_i32(r, 0)); });
    }
    const FoundHostRecords rootRecord = FindHostRecordsByKey(host, kFields, 0, root);
    if (rootRecord.status != 0 || rootRecord.count() == 0 || rootRecord.recordSize < kFieldSize) {
        ShowTreeMessage(4, MB_OK);
        return 0;
    }
    // The main field's record is the template, so the alias takes over everything except its key,
    // its name and the link to the main field at 162.
    std::vector<uint8_t> record(rootRecord.record(0), rootRecord.record(0) + kFieldSize);
    const int32_t key = lastKey + 1;
    bytes::store_i32(record.data(), 0, key);
    std::memset(record.data() + 4, 0, 36);
    std::memcpy(record.data() + 4, candidate.data(), std::min<size_t>(candidate.size(), 35));
    bytes::store_i32(record.data(), 162, root);
    const DWORD token = MakeAddressToken(record.data());
    const int32_t status = link_->SendRequest(201, kFields, 0, 0, token).status;
    // Released before the status is looked at, so the failure path gives the token back too.
    ReleaseAddressToken(token);
    if (status != 0) {
        ShowTreeMessage(4, MB_OK);
        return 0;
    }
    // The record is already added at this point, so a failure here shows a message and the key is
    // still returned.
    if (link_->SendRequest(111, kFields, 0, 0, 0).status != 0) ShowTreeMessage(5, MB_OK);
    return key;
}
