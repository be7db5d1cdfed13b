// The rows of a design-flow diagram: listed from the Role elements on every call (nothing is
// cached, so a moved or deleted Role shows at once), found by height, and re-applied after a move.
#include "app/diagram/model/design_rows.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace de = diagram_element;

namespace {

// Turns the Role elements of a design-flow drawing into horizontal rows and carries what a row
// assigns into the records of the elements drawn in it. CollectDesignRows joins positions from the
// element array with type and owner from the repository, and FindDesignRow picks the row for a
// height. The move, re-check and insert entry points pass that row to the applier held in
// RowHooks, which writes through the installed updater. The dialog functions use GetRowAssignment
// instead, which reads the row without writing to the repository. Positions come from the element
// array, so a move must be stored there before these functions are called.
constexpr uint8_t kRoleElementKind = 14;
constexpr int32_t kDesignFlowDiagramType = 4;
constexpr int32_t kRoleRecordKeyField = 1;
constexpr size_t kRoleRecordBytes = records::element_record::size.bytes;

struct DesignRowEntry {
    int32_t objectId = 0;
    uint8_t type = 0;
    int32_t key = 0;
    int32_t top = 0, bottom = 0;
    int32_t element = 0;
};

struct DesignRowHooks {
    RowAssignmentApplier applier = ApplyRowAssignment;
    ElementRecordUpdater updater = nullptr;
};

namespace erf = records::element_record;
// Byte offsets into the element record, valid for a stored record and for a value set alike. None
// of them is 0, which lets AssignedField use 0 for "no field".
constexpr size_t kRowUnitAt = 251, kRowRoleAt = 255, kRowFunctionAt = 259, kRowApplicationAt = 412;
// The value-set fields that stay unchanged at -1 (-1.0 for the durations).
constexpr size_t kKeptIntFields[] = {251, 255, 259, 268, 412, 492};
constexpr size_t kKeptDurationFields[] = {263, 360};

// The function-local static is built on first use, so a setter called during static initialisation
// of another source file still finds a constructed object.
DesignRowHooks& RowHooks() {
    static DesignRowHooks hooks;
    return hooks;
}

// Type and owner of the Role element's record (the first record with the key of kind 14).
void ReadRoleRecord(int32_t objectId, uint8_t* type, int32_t* key) {
    *type = 0;
    *key = 0;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 15, 0, kRoleRecordKeyField, &objectId);
    if (found.status == 0 && found.block) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            // GlobalSize may report more bytes than were asked for; the division drops a tail
            // shorter than one record.
            const size_t count = GlobalSize(found.block) / kRoleRecordBytes;
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* record = r + i * kRoleRecordBytes;
                // The key search can return records of other kinds that share the key, so the kind
                // is checked before type and owner are taken. Without a match both stay 0, and
                // AssignedField treats row type 0 as assigning nothing.
                if (record[records::element_record::kind.offset] != kRoleElementKind) continue;
                *type = record[records::element_record::owner_kind.offset];
                *key = bytes::load_i32(record, records::element_record::owner.offset);
                break;
            }
            GlobalUnlock(found.block);
        }
    }
    // The reply's block belongs to this function and is freed whatever the status was.
    if (found.block) GlobalFree(found.block);
}

// Builds the rows in two passes: positions from the element array first, then type and owner from
// the repository once the array object is out of scope. Element 0 is the drawing's header and
// supplies the grid step that turns pixel tops into grid rows; a step of 0 or less yields no rows,
// which also avoids a division by zero.
std::vector<DesignRowEntry> CollectDesignRows() {
    std::vector<DesignRowEntry> rows;
    int32_t cell = 0;
    {
        ElementArray array;
        if (!array.valid(0)) return rows;
        cell = ElementInt(array.at(0), de::kGridStep);
        if (cell <= 0) return rows;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (e[de::kKind] != kRoleElementKind || IsElementDeleted(e)) continue;
            DesignRowEntry row;
            row.objectId = ElementInt(e, de::kObjectId);
            row.top = ElementInt(e, de::kTop) / cell;
            row.element = i;
            rows.push_back(row);
        }
    }
    for (DesignRowEntry& row : rows) ReadRoleRecord(row.objectId, &row.type, &row.key);
    // A row ends one grid row above the next Role, and the last one ends at the diagram's extent.
    // Tops 2, 2 and 7 give the rows 2 to 1, 2 to 6 and 7 to the end: of two Roles in the same grid
    // row the earlier one in the array comes out empty and FindDesignRow passes over it. The
    // stable sort keeps that order the same from call to call.
    std::stable_sort(rows.begin(), rows.end(), [](const DesignRowEntry& a, const DesignRowEntry& b) { return a.top < b.top; });
    int32_t maxX = 0, maxY = 0;
    GetDiagramExtent(&maxX, &maxY);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].bottom = i + 1 < rows.size() ? rows[i + 1].top - 1 : maxY / cell;
    return rows;
}

// Writes the packed 21-byte entry. The fields after the one-byte type start at odd offsets (5, 9,
// 13, 17), so they are stored through the byte helpers and not through a struct.
void StoreDesignRow(uint8_t* at, const DesignRowEntry& row) {
    bytes::store_i32(at, design_row::kObjectId, row.objectId);
    at[design_row::kType] = row.type;
    bytes::store_i32(at, design_row::kKey, row.key);
    bytes::store_i32(at, design_row::kTop, row.top);
    bytes::store_i32(at, design_row::kBottom, row.bottom);
    bytes::store_i32(at, design_row::kElement, row.element);
}

// Answers 0 when the element array cannot be used; callers test for a positive height before they
// divide by it.
int32_t CurrentCellHeight() {
    ElementArray array;
    return array.valid(0) ? ElementInt(array.at(0), de::kGridStep) : 0;
}

bool IsRowAssignedKind(uint8_t kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5; }

// The field of the element record that the row type sets for the element kind; 0 when none.
size_t AssignedField(uint8_t rowType, uint8_t kind) {
    // Kinds 1 and 4 take row types 1 to 4, and kinds 3 and 5 take type 5 alone. A type 2 row
    // therefore sets the unit of a kind 1 element but leaves a kind 3 element untouched, and a
    // type 5 row does the reverse.
    if (kind == 1 || kind == 4) {
        switch (rowType) {
        case 1: return kRowRoleAt;
        case 2: return kRowUnitAt;
        case 3: return kRowApplicationAt;
        case 4: return kRowFunctionAt;
        default: return 0;
        }
    }
    if ((kind == 3 || kind == 5) && rowType == 5) return kRowUnitAt;
    return 0;
}

// A copy of the element's record (the first with the object id and the kind); empty when none.
std::vector<uint8_t> ReadShapeRecord(int32_t objectId, uint8_t kind) {
    std::vector<uint8_t> copy;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 15, 0, kRoleRecordKeyField, &objectId);
    if (found.status == 0 && found.block) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            const size_t count = GlobalSize(found.block) / kRoleRecordBytes;
            for (size_t i = 0; i < count && copy.empty(); ++i) {
                const uint8_t* record = r + i * kRoleRecordBytes;
                if (record[erf::kind.offset] == kind) copy.assign(record, record + kRoleRecordBytes);
            }
            GlobalUnlock(found.block);
        }
    }
    if (found.block) GlobalFree(found.block);
    return copy;
}

// Applies the row to the element and repaints its cell when that changed something.
void ApplyRowToElement(int32_t index, const uint8_t* row) {
    // The applier's answer 1 is the sole one that repaints; 0 and -1 leave the cell as it is
    // drawn. A null applier turns the step off.
    if (RowHooks().applier && RowHooks().applier(index, row) == 1) InvalidateGridCell(index);
}

// Re-applies the row at y to the elements whose top lies in it.
void RecheckRowAt(int32_t y, int32_t cell) {
    uint8_t row[design_row::kBytes] = {};
    if (FindDesignRow(y, row) < 0) return;
    // FindDesignRow has already placed y / cell inside the row, so the walk starts at the grid row
    // of y and not at the top of the row. With Roles at grid rows 0 and 2, moving the second to 5
    // leaves rows 0 to 4 and 5 onwards: the re-check at the old height gives 2 to 4 to the first
    // Role, the one at the new height gives 5 onwards to the moved one.
    const int32_t top = std::max(y / cell, bytes::load_i32(row, design_row::kTop));
    const int32_t bottom = bytes::load_i32(row, design_row::kBottom);
    std::vector<int32_t> inRow;
    {
        ElementArray array;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (!IsRowAssignedKind(e[de::kKind]) || IsElementDeleted(e)) continue;
            const int32_t r = ElementInt(e, de::kTop) / cell;
            if (r >= top && r <= bottom) inRow.push_back(i);
        }
    }
    // The indices are collected first and applied after the array object is gone, because the
    // applier opens an ElementArray of its own.
    for (int32_t i : inRow) ApplyRowToElement(i, row);
}

// The 4-pixel band around a row boundary at the diagram height y.
void InvalidateRowBoundary(int32_t y) {
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    int32_t top = 0, left = 0;
    GetToolboxOffset(&top, &left);
    // Converts a diagram height to a window height: y 300 at scroll position 120 gives 180, and
    // the band covers 178 to 182. It starts at the toolbox offset, so the strip to the left of
    // that is not repainted.
    const int32_t screenY = y - GetScrollPos(view, SB_VERT);
    const RECT band{left, screenY - 2, GetSystemMetrics(SM_CXSCREEN), screenY + 2};
    InvalidateRect(view, &band, TRUE);
}

}  // namespace

int32_t ListDesignRows(HGLOBAL* block) {
    // The output is cleared before anything can fail, so a return of 0 leaves the caller no block
    // to free.
    if (block) *block = 0;
    const std::vector<DesignRowEntry> rows = CollectDesignRows();
    if (rows.empty() || !block) return 0;
    HGLOBAL made = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rows.size() * design_row::kBytes);
    if (!made) return 0;
    auto* p = static_cast<uint8_t*>(GlobalLock(made));
    if (!p) {
        GlobalFree(made);
        return 0;
    }
    for (size_t i = 0; i < rows.size(); ++i) StoreDesignRow(p + i * design_row::kBytes, rows[i]);
    GlobalUnlock(made);
    *block = made;
    return static_cast<int32_t>(rows.size());
}

int32_t FindDesignRow(int32_t y, uint8_t* row) {
    if (row) std::memset(row, 0, design_row::kBytes);
    const int32_t cell = CurrentCellHeight();
    if (cell <= 0) return -1;
    // Whole division maps a pixel to its grid row. With a cell height of 40 and Roles at 80 and
    // 280, y 130 is grid row 3 and falls in the first row (2 to 6), while y 60 is grid row 1,
    // above the first Role, and gives -1.
    const int32_t gridRow = y / cell;
    const std::vector<DesignRowEntry> rows = CollectDesignRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].top > gridRow || gridRow > rows[i].bottom) continue;
        if (row) StoreDesignRow(row, rows[i]);
        return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t RecheckMovedElementRow(int32_t oldTop, int32_t newTop, int32_t index) {
    if (GetProcessDiagramType(CurrentProcessId()) != kDesignFlowDiagramType) return 0;
    const int32_t cell = CurrentCellHeight();
    // Grid rows are compared, not pixels: with a cell height of 40, a move from 85 to 110 stays in
    // grid row 2 and changes nothing.
    if (cell <= 0 || oldTop / cell == newTop / cell) return 0;
    uint8_t kind = 0;
    int32_t top = 0;
    {
        ElementArray array;
        if (!array.isElement(index)) return 0;
        kind = array.at(index)[de::kKind];
        // The row is looked up by the top held in the element array, not by newTop; newTop serves
        // the grid-row comparison and the Role case.
        top = ElementInt(array.at(index), de::kTop);
    }
    if (IsRowAssignedKind(kind)) {
        uint8_t row[design_row::kBytes] = {};
        const int32_t found = FindDesignRow(top, row);
        if (found >= 0) ApplyRowToElement(index, row);
        return found;
    }
    if (kind == kRoleElementKind) {
        RecheckRowAt(oldTop, cell);
        RecheckRowAt(newTop, cell);
        InvalidateRowBoundary(oldTop);
        InvalidateRowBoundary(newTop);
    }
    return 0;
}

void RecheckDesignRow(int32_t y) {
    if (GetProcessDiagramType(CurrentProcessId()) != kDesignFlowDiagramType) return;
    const int32_t cell = CurrentCellHeight();
    if (cell > 0) RecheckRowAt(y, cell);
}

int32_t ApplyRowAssignment(int32_t index, const uint8_t* row) {
    uint8_t kind = 0;
    int32_t objectId = 0;
    {
        ElementArray array;
        if (!array.isElement(index) || index <= array.lastConnector() || IsElementDeleted(array.at(index)))
            return kRowAssignmentNotDone;
        kind = array.at(index)[de::kKind];
        objectId = ElementInt(array.at(index), de::kObjectId);
    }
    const size_t field = AssignedField(row[design_row::kType], kind);
    if (field == 0) return 0;
    const std::vector<uint8_t> record = ReadShapeRecord(objectId, kind);
    if (record.empty()) return kRowAssignmentNotDone;
    const int32_t key = bytes::load_i32(row, design_row::kKey);
    // An equal key ends here with 0, before the updater is needed, so a repeated re-check writes
    // nothing and repaints nothing.
    if (bytes::load_i32(record.data(), field) == key) return 0;
    if (!RowHooks().updater) return kRowAssignmentNotDone;
    // The value set carries the record's key, -1 in the fields to be kept and the row's key in the
    // one field to change. The -1 marks must come before the assigned field is stored, since that
    // field is itself in the kept list and would otherwise be overwritten.
    std::vector<uint8_t> values(kRoleRecordBytes, 0);
    bytes::store_i32(values.data(), erf::key.offset, bytes::load_i32(record.data(), erf::key.offset));
    for (size_t at : kKeptIntFields) bytes::store_i32(values.data(), at, -1);
    for (size_t at : kKeptDurationFields) bytes::store_f32(values.data(), at, -1.0f);
    bytes::store_i32(values.data(), field, key);
    if (RowHooks().updater(values.data()) != 0) return kRowAssignmentNotDone;
    // An application change is written but answered with 0, so ApplyRowToElement does not repaint
    // the cell for it.
    return field == kRowApplicationAt ? 0 : 1;
}

void ApplyDesignRowToElement(int32_t index) {
    if (GetProcessDiagramType(CurrentProcessId()) != kDesignFlowDiagramType) return;
    int32_t top = 0;
    {
        ElementArray array;
        if (!array.isElement(index) || index <= array.lastConnector()) return;
        top = ElementInt(array.at(index), de::kTop);
    }
    uint8_t row[design_row::kBytes] = {};
    if (FindDesignRow(top, row) >= 0) ApplyRowToElement(index, row);
}

int32_t GetRowAssignment(int32_t index, int32_t* assignment) {
    constexpr int32_t kNoAssignment = -1;
    constexpr uint8_t kPartnerRoleRow = 6;
    // The caller's array needs room for four keys. It is cleared before the first early return, so
    // a -1 answer leaves zeros and no stale keys.
    for (int i = 0; i < 4; ++i) assignment[i] = 0;
    uint8_t kind = 0;
    int32_t top = 0;
    {
        ElementArray array;
        if (!array.isElement(index) || index <= array.lastConnector()) return kNoAssignment;
        kind = array.at(index)[de::kKind];
        top = ElementInt(array.at(index), de::kTop);
    }
    uint8_t row[design_row::kBytes] = {};
    if (FindDesignRow(top, row) < 0) return kNoAssignment;
    const uint8_t type = row[design_row::kType];
    if (type == kPartnerRoleRow) return 0;
    const size_t field = AssignedField(type, kind);
    if (field == 0) return kNoAssignment;
    const int32_t key = bytes::load_i32(row, design_row::kKey);
    switch (field) {
    case kRowRoleAt: assignment[0] = key; break;
    case kRowUnitAt: assignment[1] = key; break;
    case kRowApplicationAt: assignment[2] = key; break;
    default: assignment[3] = key; break;
    }
    return 0;
}

int32_t CheckRowConsistency(int32_t index, const uint8_t* record) {
    constexpr int32_t kInconsistent = -1;
    constexpr uint8_t kTaskKind = 1;
    if (GetProcessDiagramType(CurrentProcessId()) != kDesignFlowDiagramType) return 0;
    int32_t assigned[4] = {};
    if (GetRowAssignment(index, assigned) != 0) return 0;
    // A field counts as different when the row assigns a key above 0 and the record holds another
    // value of 0 or more. With role 7 assigned, 7 and -1 pass, while 9 and 0 are inconsistent.
    const auto differs = [record](int32_t wanted, size_t at) {
        const int32_t held = bytes::load_i32(record, at);
        return wanted > 0 && held >= 0 && held != wanted;
    };
    if (differs(assigned[0], kRowRoleAt) || differs(assigned[1], kRowUnitAt) || differs(assigned[3], kRowFunctionAt))
        return kInconsistent;
    if (record[erf::kind.offset] == kTaskKind && differs(assigned[2], kRowApplicationAt)) return kInconsistent;
    return 0;
}

void ApplyDesignRecordLimits(int32_t index, uint8_t* values) {
    if (values == nullptr || GetProcessDiagramType(CurrentProcessId()) != kDesignFlowDiagramType) return;
    int32_t assigned[4] = {};
    if (GetRowAssignment(index, assigned) != 0) return;
    // Replaces a conflicting value by -1, "unchanged", rather than by the row's key. With role 7
    // assigned, 7 and -1 stay, and 9 or 0 becomes -1.
    const auto limit = [values](int32_t wanted, size_t at) {
        const int32_t given = bytes::load_i32(values, at);
        if (wanted > 0 && given != -1 && given != wanted) bytes::store_i32(values, at, -1);
    };
    limit(assigned[0], kRowRoleAt);
    limit(assigned[1], kRowUnitAt);
    limit(assigned[2], kRowApplicationAt);
    limit(assigned[3], kRowFunctionAt);
}

void FillDialogFromRow(int32_t index, uint8_t* record) {
    if (record == nullptr || GetProcessDiagramType(CurrentProcessId()) != kDesignFlowDiagramType) return;
    int32_t assigned[4] = {};
    if (GetRowAssignment(index, assigned) != 0) return;
    if (assigned[0] != 0) bytes::store_i32(record, kRowRoleAt, assigned[0]);
    if (assigned[1] != 0) bytes::store_i32(record, kRowUnitAt, assigned[1]);
    if (assigned[3] != 0) bytes::store_i32(record, kRowFunctionAt, assigned[3]);
    // The row's application is not filled in. With 3 assigned, a record holding 3 or 0 keeps its
    // value and one holding 5 gets -1.
    const int32_t application = bytes::load_i32(record, kRowApplicationAt);
    if (assigned[2] != 0 && application > 0 && application != assigned[2]) bytes::store_i32(record, kRowApplicationAt, -1);
}

// Returns the previous updater, so a caller that replaces it for a while can put it back.
ElementRecordUpdater SetElementRecordUpdater(ElementRecordUpdater updater) {
    return std::exchange(RowHooks().updater, updater);
}

RowAssignmentApplier SetRowAssignmentApplier(RowAssignmentApplier applier) {
    return std::exchange(RowHooks().applier, applier);
}

namespace {
// The organisation dialogs' status box and element rules reach the rows through these.
int32_t DesignElementLabelRow(int32_t y, uint8_t* row) { return FindDesignRow(y, row); }
// The comma expression runs both installations while the program's static objects are initialised;
// the constant exists to give them a place to run, and its value is not read.
[[maybe_unused]] const bool kDesignRowHooksInstalled =
    (SetDesignRowFinder(DesignElementLabelRow), SetDesignRuleChecks({GetRowAssignment, CheckRowConsistency, FindShapeOfObject}), true);
}  // namespace
