// Copy of a part of a process diagram: the top-level elements strictly inside the selection band,
// with their element and phi-use records and the links between them, go into a hidden process
// (kind 10) that paste reads from, with what hangs on those records (expressions, task values,
// transactions, staff, procedures, settings, mappings). The system clipboard only gets a picture of
// the band.
//
// The hidden process: none -> made by a copy (the previous one closed first) -> closed by the
// next copy or when the organisation closes; forgotten (not closed) when a new table of open
// processes is set up.
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/decision_links.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/diagram/diagram_painting.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/element_services.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace de = diagram_element;
namespace cl = records::connector_link_table;
namespace er = records::element_record;
namespace pu = records::phi_use_record;
namespace ph = records::process_header;

namespace {

using CopyBytes = std::vector<uint8_t>;

constexpr uint8_t kClipboardProcessKind = 10;
// Offset of the byte in the hidden process's header that keeps the kind of the source process. The
// header's own kind field is taken by kClipboardProcessKind, so the source's kind needs a place of
// its own.
constexpr int32_t kSourceKindAt = 242;
constexpr int32_t kTooManyProcessesMessage = 488;
constexpr uint8_t kAnnotationKind = 13;
constexpr uint8_t kPhiUseOfPhi = 6;
// Starting value, in grid cells, for the search for the smallest left and top in NormaliseBlock.
// It also caps the shift: with a grid step of 10 no block moves by more than 3000 units in either
// direction.
constexpr int32_t kNormaliseCells = 300;
constexpr uint8_t kCopyTaskKind = 1;
constexpr uint8_t kCopyProcessKind = 4;
constexpr uint8_t kCopyDecisionKind = 8;
constexpr uint8_t kCopyChoiceKind = 12;
constexpr int32_t kCopyTwoWayDecision = 2;
constexpr int32_t kCopyDecisionWayAt = 259;
constexpr int32_t kCopyVariableAt = 388;
// Offsets of the four expression ids in an element record. The same list drives the collecting in
// CollectElementDependents and the renumbering in WriteCopiedExpressions; an id field left out
// here would reach the hidden process still holding the source's id.
constexpr int32_t kCopyExpressionOffsets[] = {396, 400, 474, 478};
constexpr int32_t kPhiFieldTextAt = 19;
constexpr int32_t kProcedureTypeAt = 12;
constexpr int32_t kTaskValuesPhiUseAt = 12;
constexpr int32_t kTransactionVariableAt = 44;
constexpr int32_t kMappingRowTextAt = 61;
// A record whose key the hidden process gives when it is written.
constexpr int32_t kCopyNewKey = -1;

// What a copy carries from the source process into the hidden one.
struct CopiedBlock {
    // Raw bytes of the array entries before kFirstElement. Entry 0 supplies the grid step to
    // NormaliseBlock, and WriteBlock lays all of them over the hidden process's own entries.
    std::vector<CopyBytes> header;
    std::vector<CopyBytes> connectors;
    std::vector<CopyBytes> shapes;
    std::map<int32_t, CopyBytes> elements;   // element records by key
    std::map<int32_t, CopyBytes> phiUses;    // phi-use records by key
    std::map<int32_t, CopyBytes> links;      // connector links by key
    // An empty image is stored too, so a text without content is read just once; on writing it
    // becomes key 0.
    std::map<int32_t, CopyBytes> longTexts;  // texts of elements, phi uses and phi fields by their source key
    std::map<int32_t, CopyBytes> expressions;  // rows of the elements' expressions by their source id
    // Further records in the order they are written: table and record (key kCopyNewKey: a new one).
    std::vector<std::pair<int32_t, CopyBytes>> records;
    std::set<std::pair<int32_t, int32_t>> taken;  // (table, key) of those records
    std::set<int32_t> variablesTaken;             // identifying keys of the table-64 records taken
    std::vector<CopyBytes> fieldMappings;          // candidates, kept by the mapped fields
    // A mapping with its rows and their texts, kept together because whether they are written is
    // decided once for the whole group in WriteMappings.
    struct DataMapping {
        CopyBytes mapping;
        std::vector<CopyBytes> rows;   // table 71
        std::vector<CopyBytes> texts;  // table 108
    };
    std::vector<DataMapping> dataMappings;  // candidates, kept by their ends
    std::vector<CopyBytes> partnerRoles;    // candidates, kept by their ends
};

int32_t CopyInt(const CopyBytes& r, int32_t offset) { return bytes::load_i32(r.data(), static_cast<size_t>(offset)); }
void SetCopyInt(CopyBytes& r, int32_t offset, int32_t v) { bytes::store_i32(r.data(), static_cast<size_t>(offset), v); }

// The comparisons are strict, so an element touching the band's edge stays out. A connector may
// run upwards, with top 80 and bottom 20: against a band from 30 to 100 it passes here although
// its end lies outside. ReadSelection drops it later, because a copied shape has its top below 30
// on the scale and so cannot contain the point at 20.
bool StrictlyInsideBand(const uint8_t* e, const RECT& band) {
    return ElementInt(e, de::kLeft) > band.left && ElementInt(e, de::kRight) < band.right &&
           ElementInt(e, de::kTop) > band.top && ElementInt(e, de::kBottom) < band.bottom;
}

// Gives the first match. On a failing search or no match it returns false and leaves `out`
// untouched.
bool ReadOneRecord(int32_t table, int32_t field, int32_t key, CopyBytes& out) {
    std::vector<CopyBytes> found;
    if (FindRecords(table, field, &key, found) != 0 || found.empty()) return false;
    out = found.front();
    return true;
}

void ReadSourceText(int32_t key, CopiedBlock& block) {
    if (key == 0 || block.longTexts.count(key)) return;
    block.longTexts[key] = ReadProcessTextImage(key);
}

// Id 0 stands for no expression and gets no entry, which lets WriteCopiedExpressions leave such
// fields at 0.
void ReadSourceExpression(int32_t id, CopiedBlock& block) {
    if (id == 0 || block.expressions.count(id)) return;
    block.expressions[id] = ReadExpressionImage(id);
}

std::vector<CopyBytes> FindCopyRecords(int32_t table, int32_t field, int32_t key) {
    std::vector<CopyBytes> found;
    FindRecordsLocked(table, field, key, found);
    return found;
}

// A record goes into the copy once.
bool TakeRecord(CopiedBlock& block, int32_t table, const CopyBytes& record) {
    // The record's key is the integer at offset 0, and the pair with the table number is what
    // makes it unique. The result tells the caller whether the record is new, so that dependents
    // are gathered once as well.
    if (!block.taken.insert({table, CopyInt(record, 0)}).second) return false;
    block.records.emplace_back(table, record);
    return true;
}

// The table-64 record whose identifying key is the value, once.
void TakeVariable(CopiedBlock& block, int32_t identifying) {
    if (identifying == 0 || block.variablesTaken.count(identifying)) return;
    // The loop ends after its first record, so further records with the same identifying key are
    // ignored. The search goes by that key, while TakeRecord compares the record's own key at
    // offset 0.
    for (const CopyBytes& v : FindCopyRecords(records::variable_table::table.number, 1, identifying)) {
        if (TakeRecord(block, records::variable_table::table.number, v)) block.variablesTaken.insert(identifying);
        break;
    }
}

// Searches field 1, the owner's key. The owner need not be an element: accounting entries are
// fetched with a transaction's key and the rows of table 19 with that of a task values record.
void TakeElementRows(CopiedBlock& block, int32_t table, int32_t element) {
    for (const CopyBytes& r : FindCopyRecords(table, 1, element)) TakeRecord(block, table, r);
}

// Procedures of the element: those of type 3 when the process keeps its own, else one new type-3
// record with the process's default; then those of type 1.
void TakeProcedures(CopiedBlock& block, int32_t element, int32_t source) {
    const int32_t table = records::table_83::table.number;
    const std::vector<CopyBytes> rows = FindCopyRecords(table, 1, element);
    if (GetProcessMultiProcedure(source) != 0) {
        for (const CopyBytes& r : rows)
            if (r[kProcedureTypeAt] == 3) TakeRecord(block, table, r);
    } else {
        CopyBytes created(records::table_83::size.bytes, 0);
        SetCopyInt(created, 0, kCopyNewKey);
        SetCopyInt(created, 4, element);
        SetCopyInt(created, 8, GetProcessProcedure(source));
        created[kProcedureTypeAt] = 3;
        // Added directly and not through TakeRecord. Each created record carries the placeholder
        // key -1, so the check for records already taken would accept the first element's default
        // procedure and refuse that of every later element.
        block.records.emplace_back(table, std::move(created));
    }
    for (const CopyBytes& r : rows)
        if (r[kProcedureTypeAt] == 1) TakeRecord(block, table, r);
}

// What hangs on a copied element record, by its kind.
void CollectElementDependents(const CopyBytes& element, CopiedBlock& block, int32_t source) {
    const int32_t key = CopyInt(element, er::key.offset);
    const uint8_t kind = element[er::kind.offset];
    const bool task = kind == kCopyTaskKind, process = kind == kCopyProcessKind;
    // Tasks, processes and choices carry expressions, but a decision does so only when its way
    // field is 2. For other elements the four offsets are not read here.
    const bool expressions = task || process || kind == kCopyChoiceKind ||
                             (kind == kCopyDecisionKind && CopyInt(element, kCopyDecisionWayAt) == kCopyTwoWayDecision);
    if (expressions)
        for (int32_t offset : kCopyExpressionOffsets) ReadSourceExpression(CopyInt(element, offset), block);
    if (task || process) {
        TakeElementRows(block, records::staff_assignment_table::table.number, key);
        TakeVariable(block, CopyInt(element, kCopyVariableAt));
    }
    if (task) {
        for (const CopyBytes& t : FindCopyRecords(records::financial_transaction_table::table.number, 1, key)) {
            // A transaction already taken has had its entries and variable collected, so both are
            // skipped with it.
            if (!TakeRecord(block, records::financial_transaction_table::table.number, t)) continue;
            TakeElementRows(block, records::accounting_entry_table::table.number, CopyInt(t, 0));
            TakeVariable(block, CopyInt(t, kTransactionVariableAt));
        }
        // Iterates by value because the phi-use reference is cleared before the record is taken;
        // the hidden process thus gets task values that point to no phi use.
        for (CopyBytes v : FindCopyRecords(records::element_task_values_record::table.number, 1, key)) {
            SetCopyInt(v, kTaskValuesPhiUseAt, 0);
            if (!TakeRecord(block, records::element_task_values_record::table.number, v)) continue;
            TakeElementRows(block, records::table_19::table.number, CopyInt(v, 0));
            for (const CopyBytes& a : FindCopyRecords(records::role_assignment_table::table.number,
                                                      records::role_assignment_table::task_values_index, CopyInt(v, 0)))
                TakeRecord(block, records::role_assignment_table::table.number, a);
        }
    }
    if (task || process) {
        TakeProcedures(block, key, source);
        TakeElementRows(block, records::workflow_settings_record::table.number, key);
    }
    if (task) TakeElementRows(block, records::table_96::table.number, key);
    // Every mapping of the element is gathered without looking at its fields. The choice needs the
    // finished diagram of the hidden process and is made in WriteFieldMappings.
    for (CopyBytes& m : FindCopyRecords(records::field_mapping_table::table.number, 1, key)) block.fieldMappings.push_back(std::move(m));
}

// Data mappings and partner roles of the source, kept later when their ends came along.
void CollectMappingCandidates(CopiedBlock& block) {
    // Reads all mappings of the process, whatever the selection holds, because it is not yet known
    // which ends will arrive. It has to happen while the source is the current process; by the
    // time WriteMappings filters them, the hidden one is.
    std::vector<CopyBytes> mappings;
    CopyRecordsInIndexOrder(records::data_mapping_table::table.number, 0, mappings);
    for (CopyBytes& m : mappings) {
        CopiedBlock::DataMapping candidate;
        candidate.rows = FindCopyRecords(records::data_mapping_row_table::table.number, records::data_mapping_row_table::mapping_index,
                                         CopyInt(m, 0));
        for (const CopyBytes& row : candidate.rows)
            if (const int32_t text = CopyInt(row, kMappingRowTextAt); text != 0)
                for (CopyBytes& t : FindCopyRecords(records::text_record::table.number, 0, text)) candidate.texts.push_back(std::move(t));
        candidate.mapping = std::move(m);
        block.dataMappings.push_back(std::move(candidate));
    }
    CopyRecordsInIndexOrder(records::partner_role_table::table.number, 0, block.partnerRoles);
}

// The records a copied shape brings; a record already taken is not taken again, except that each
// further shape of a phi raises its use count.
void CollectShapeRecords(const uint8_t* shape, CopiedBlock& block, int32_t source) {
    const int32_t key = ElementObjectId(shape);
    if (key == 0) return;
    const uint8_t kind = shape[de::kKind];
    if (IsPhiLikeKind(kind)) {
        auto taken = block.phiUses.find(key);
        if (taken != block.phiUses.end()) {
            // The count goes up for phi uses of kind 6 and stays 1 for the others. Three copied
            // shapes of one such phi give 1, then 2, then 3.
            if (taken->second[pu::kind.offset] == kPhiUseOfPhi)
                SetCopyInt(taken->second, pu::use_count.offset, CopyInt(taken->second, pu::use_count.offset) + 1);
            return;
        }
        CopyBytes use;
        if (!ReadOneRecord(pu::table.number, pu::key_index, key, use)) return;
        // Restarts the count, since the value read from the source may include shapes that lie
        // outside the selection.
        SetCopyInt(use, pu::use_count.offset, 1);
        ReadSourceText(CopyInt(use, pu::long_text.offset), block);
        block.phiUses[key] = std::move(use);
        for (const CopyBytes& f : FindCopyRecords(records::phi_field_table::table.number, 1, key)) {
            ReadSourceText(CopyInt(f, kPhiFieldTextAt), block);
            TakeRecord(block, records::phi_field_table::table.number, f);
        }
        return;
    }
    if (block.elements.count(key)) return;
    CopyBytes element;
    if (!ReadOneRecord(er::table.number, er::key_index, key, element)) return;
    if (element[er::kind.offset] == kAnnotationKind) ReadSourceText(CopyInt(element, 454), block);
    // Has to run before the record is moved into the map on the next line, as it reads the key,
    // the kind and the id fields from it.
    CollectElementDependents(element, block, source);
    block.elements[key] = std::move(element);
}

// Points on the edges count as inside, and no tolerance is applied: for a shape from 100 to 200, x
// = 100 and x = 200 match while x = 98 does not.
bool PointInShapeOfLevel(const CopiedBlock& block, int32_t level, int32_t x, int32_t y) {
    for (const CopyBytes& s : block.shapes) {
        if (ElementInt(s.data(), de::kLevelId) != level) continue;
        if (ElementInt(s.data(), de::kLeft) <= x && x <= ElementInt(s.data(), de::kRight) &&
            ElementInt(s.data(), de::kTop) <= y && y <= ElementInt(s.data(), de::kBottom))
            return true;
    }
    return false;
}

void DropConnectorsOfKey(CopiedBlock& block, int32_t key) {
    auto& c = block.connectors;
    c.erase(std::remove_if(c.begin(), c.end(), [key](const CopyBytes& e) { return ElementObjectId(e.data()) == key; }),
            c.end());
}

// The links of the connectors that stay: ends that were not copied are cleared; a link whose target
// was cleared while its source was already empty goes, with its connectors.
void CollectLinks(CopiedBlock& block) {
    // The keys are gathered beforehand because DropConnectorsOfKey erases from block.connectors
    // inside the next loop, which would invalidate an iterator over that vector.
    std::vector<int32_t> keys;
    for (const CopyBytes& c : block.connectors)
        if (const int32_t k = ElementObjectId(c.data()); k != 0) keys.push_back(k);
    for (int32_t key : keys) {
        if (block.links.count(key)) continue;
        CopyBytes link;
        if (!ReadOneRecord(cl::table.number, cl::key_index, key, link)) continue;
        if (!block.phiUses.count(CopyInt(link, cl::passes_through.offset))) SetCopyInt(link, cl::passes_through.offset, 0);
        // Key 0 has no entry in block.elements, so a link whose source was already empty takes
        // this branch too and loses its outer source as well.
        if (!block.elements.count(CopyInt(link, cl::source.offset))) {
            SetCopyInt(link, cl::source.offset, 0);
            SetCopyInt(link, cl::source_outer.offset, 0);
        }
        if (!block.elements.count(CopyInt(link, cl::target.offset))) {
            // Must be read before the two fields are cleared, since the test below asks whether
            // the link had an outer target to lose. Suppose target 7 was not copied: with outer
            // source 5 still set the link stays as an open one leaving 5; with outer source 0 the
            // link and its connectors go.
            const bool hadTargetOuter = CopyInt(link, cl::target_outer.offset) != 0;
            SetCopyInt(link, cl::target.offset, 0);
            SetCopyInt(link, cl::target_outer.offset, 0);
            if (hadTargetOuter && CopyInt(link, cl::source_outer.offset) == 0) {
                DropConnectorsOfKey(block, key);
                continue;
            }
        }
        block.links[key] = std::move(link);
    }
    // Of several links without a target that leave the same source for the same phi, one stays.
    for (auto it = block.links.begin(); it != block.links.end();) {
        const CopyBytes& l = it->second;
        bool duplicate = false;
        if (CopyInt(l, cl::target.offset) == 0) {
            const int32_t source = CopyInt(l, cl::source.offset);
            auto sourceRecord = block.elements.find(source);
            // Links leaving a decision must also agree in their choice to count as duplicates, so
            // that separate branches leading to the same phi are both kept.
            const bool fromDecision = sourceRecord != block.elements.end() && sourceRecord->second[er::kind.offset] == 8;
            for (const auto& [otherKey, o] : block.links) {
                if (otherKey == it->first) continue;
                if (CopyInt(o, cl::passes_through.offset) == CopyInt(l, cl::passes_through.offset) &&
                    CopyInt(o, cl::source_outer.offset) == CopyInt(l, cl::source_outer.offset) &&
                    CopyInt(o, cl::source.offset) == source &&
                    (!fromDecision || CopyInt(o, cl::choice.offset) == CopyInt(l, cl::choice.offset))) {
                    duplicate = true;
                    break;
                }
            }
        }
        if (duplicate) {
            // Comes before the erase, which would leave `it` pointing at a removed entry. Without
            // this call connectors would stay behind with a key that has no link.
            DropConnectorsOfKey(block, it->first);
            it = block.links.erase(it);
        } else {
            ++it;
        }
    }
}

// Moves the block so that its top-left shape lies in the first grid cell, its offset inside the
// cell kept.
void NormaliseBlock(CopiedBlock& block) {
    const int32_t g = block.header.empty() ? 0 : CopyInt(block.header[0], de::kGridStep);
    // A missing header or a step of zero leaves the block where it is; the divisions below need a
    // positive step.
    if (g <= 0) return;
    int32_t mx = kNormaliseCells * g, my = kNormaliseCells * g;
    for (const CopyBytes& s : block.shapes) {
        mx = std::min(mx, ElementInt(s.data(), de::kLeft));
        my = std::min(my, ElementInt(s.data(), de::kTop));
    }
    // Integer division gives a shift of whole cells. With g = 10 and a smallest left of 237, dx is
    // 230 and that shape ends up at 7, as far from its grid line as before.
    const int32_t dx = g * (mx / g), dy = g * (my / g);
    auto move = [dx, dy](CopyBytes& e, bool connector) {
        SetCopyInt(e, de::kLeft, CopyInt(e, de::kLeft) - dx);
        SetCopyInt(e, de::kRight, CopyInt(e, de::kRight) - dx);
        SetCopyInt(e, de::kTop, CopyInt(e, de::kTop) - dy);
        SetCopyInt(e, de::kBottom, CopyInt(e, de::kBottom) - dy);
        // The value -1 is no coordinate and must survive the move unchanged. The field is touched
        // for connectors only.
        if (connector && CopyInt(e, de::kElbowX) != -1) SetCopyInt(e, de::kElbowX, CopyInt(e, de::kElbowX) - dx);
    };
    for (CopyBytes& c : block.connectors) move(c, true);
    for (CopyBytes& s : block.shapes) move(s, false);
}

CopiedBlock ReadSelection(const RECT& band, int32_t source) {
    CopiedBlock block;
    {
        // Copies the bytes out, so that the block no longer depends on the diagram array once
        // another process becomes the current one.
        ElementArray array;
        if (!array.ok()) return block;
        for (int32_t i = 0; i < de::kFirstElement && i < array.count(); ++i)
            block.header.emplace_back(array.at(i), array.at(i) + de::kBytes);
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            const bool connector = i <= array.lastConnector();
            if (IsElementDeleted(e) || ElementInt(e, de::kLevelId) != 0) continue;
            // The kind must agree with the part of the array the entry lies in: connectors up to
            // lastConnector, shapes after it. An entry where the two disagree is left out.
            if ((e[de::kKind] == de::kConnectorKind) != connector || !StrictlyInsideBand(e, band)) continue;
            (connector ? block.connectors : block.shapes).emplace_back(e, e + de::kBytes);
        }
    }
    // The records come before the links because CollectLinks decides which ends to clear by
    // looking in block.elements and block.phiUses. Run the other way round, every link would seem
    // to have lost its ends.
    for (const CopyBytes& s : block.shapes) CollectShapeRecords(s.data(), block, source);
    CollectMappingCandidates(block);
    // Connectors not attached at both ends to a copied shape of their level stay behind.
    auto& c = block.connectors;
    c.erase(std::remove_if(c.begin(), c.end(),
                           [&block](const CopyBytes& e) {
                               const int32_t level = ElementInt(e.data(), de::kLevelId);
                               return !PointInShapeOfLevel(block, level, ElementInt(e.data(), de::kLeft), ElementInt(e.data(), de::kTop)) ||
                                      !PointInShapeOfLevel(block, level, ElementInt(e.data(), de::kRight), ElementInt(e.data(), de::kBottom));
                           }),
            c.end());
    CollectLinks(block);
    NormaliseBlock(block);
    return block;
}

// Stores the text anew in the current process and returns its new key. Key 0 or a text that was
// not collected gives 0, so a copied record does not keep a text key of the source.
int32_t StoreCopiedText(const CopiedBlock& block, int32_t sourceKey) {
    auto found = block.longTexts.find(sourceKey);
    return found == block.longTexts.end() ? 0 : StoreProcessTextImage(found->second);
}

void WriteCopyRecord(int32_t table, CopyBytes& record) {
    // Records collected from the source keep their keys, which is what keeps the references
    // between copied records intact. A key is drawn only for those created during the copy.
    if (CopyInt(record, 0) == kCopyNewKey) SetCopyInt(record, 0, NextRepoKey(table));
    WriteRepoRecordLocked(repo_write::Add, table, record.data());
}

// The element records' expressions under new ids of the hidden process.
void WriteCopiedExpressions(CopiedBlock& block) {
    // Maps source ids to new ids. Each expression is stored once, so two elements sharing one in
    // the source still share it in the copy. Every field is looked up a single time, so a new id
    // that happens to equal some old id is not translated again.
    std::map<int32_t, int32_t> ids;
    for (const auto& [old, rows] : block.expressions) ids[old] = StoreExpressionImage(rows);
    for (auto& [key, element] : block.elements)
        for (int32_t offset : kCopyExpressionOffsets)
            if (auto id = ids.find(CopyInt(element, offset)); id != ids.end()) SetCopyInt(element, offset, id->second);
}

// A Choice that nothing leads into has no decision in the copy: its object goes.
void ClearChoicesWithoutIncoming() {
    // Choices are noted by array index along with their bytes, then handled after the scan.
    // Compaction waits until the loop is over, because removing entries would shift the indexes
    // that are still to be used.
    std::vector<std::pair<int32_t, CopyBytes>> choices;
    {
        ElementArray array;
        for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (!IsElementDeleted(e) && e[de::kKind] == kCopyChoiceKind && ElementObjectId(e) != 0)
                choices.emplace_back(i, CopyBytes(e, e + de::kBytes));
        }
    }
    for (const auto& [index, shape] : choices) {
        if (ShapeConnectors(shape.data(), false, 1).empty()) ClearChoice(index, 1);
    }
    CompactDiagramElements();
}

// Reads the keys back from the repository rather than from the block, so WriteMappings judges by
// the elements that the hidden process really holds.
std::set<int32_t> ElementKeysOfCurrentProcess() {
    std::set<int32_t> keys;
    WalkTableInIndexOrder(er::table.number, er::key_index, [&keys](const uint8_t* r) { keys.insert(bytes::load_i32(r, er::key.offset)); });
    return keys;
}

// Field mappings of an element stay when they map a field that a phi reached from its Task carries.
void WriteFieldMappings(CopiedBlock& block) {
    std::vector<CopyBytes> phiFields;
    CopyRecordsInIndexOrder(records::phi_field_table::table.number, 0, phiFields);
    for (CopyBytes& m : block.fieldMappings) {
        const int32_t element = CopyInt(m, 4);
        // Stays -1 when no Task shape stands for the element. Mappings collected for elements of
        // other kinds therefore end here, since the phis are looked up from the Task's shape.
        int32_t task = -1;
        {
            ElementArray array;
            for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i)
                if (array.at(i)[de::kKind] == kCopyTaskKind && ElementObjectId(array.at(i)) == element) {
                    task = i;
                    break;
                }
        }
        if (task < 0) continue;
        const std::vector<int32_t> phis = ListConnectedPhiIds(task);
        bool mapped = false;
        // A phi field fits when its integer at offset 8 equals the mapping's at offset 12 and its
        // owner, at offset 4, is among the connected phis.
        for (const CopyBytes& f : phiFields)
            if (CopyInt(f, 8) == CopyInt(m, 12) && std::find(phis.begin(), phis.end(), CopyInt(f, 4)) != phis.end()) mapped = true;
        if (mapped) WriteCopyRecord(records::field_mapping_table::table.number, m);
    }
}

// Both ends copied (or empty, not both) and joined by a phi path, or the same element.
bool CopiedEndsKept(const std::set<int32_t>& present, int32_t a, int32_t b) {
    // Two empty ends are refused first, as they would otherwise pass as equal in the last line.
    // With a = 5 and b = 0, only 5 has to be present, and the path search then decides.
    if (a == 0 && b == 0) return false;
    if ((a != 0 && !present.count(a)) || (b != 0 && !present.count(b))) return false;
    return a == b || HasPhiPathBetweenTasks(a, b, 0, 0) != 0;
}

void WriteMappings(CopiedBlock& block) {
    const std::set<int32_t> present = ElementKeysOfCurrentProcess();
    for (CopiedBlock::DataMapping& m : block.dataMappings) {
        if (!CopiedEndsKept(present, CopyInt(m.mapping, 8), CopyInt(m.mapping, 12))) continue;
        WriteCopyRecord(records::data_mapping_table::table.number, m.mapping);
        for (CopyBytes& row : m.rows) WriteCopyRecord(records::data_mapping_row_table::table.number, row);
        for (CopyBytes& text : m.texts) WriteCopyRecord(records::text_record::table.number, text);
    }
    for (CopyBytes& r : block.partnerRoles)
        if (CopiedEndsKept(present, CopyInt(r, 4), CopyInt(r, 13))) WriteCopyRecord(records::partner_role_table::table.number, r);
}

// Writes the block into the current (hidden) process.
void WriteBlock(CopiedBlock& block) {
    // New text keys by element key. An annotation's text key is held both in its element record
    // and in its shape, so the shape needs the same new key further down.
    std::map<int32_t, int32_t> annotationTexts;
    for (auto& [key, use] : block.phiUses) {
        SetCopyInt(use, pu::long_text.offset, StoreCopiedText(block, CopyInt(use, pu::long_text.offset)));
        RunRepoRequest(repo_op::Add, pu::table.number, 1, 0, use.data());
    }
    // Has to precede the loop over the elements, which writes the records with the ids set here.
    WriteCopiedExpressions(block);
    for (auto& [key, element] : block.elements) {
        if (element[er::kind.offset] == kAnnotationKind) {
            const int32_t text = StoreCopiedText(block, CopyInt(element, 454));
            SetCopyInt(element, 454, text);
            annotationTexts[key] = text;
        }
        RunRepoRequest(repo_op::Add, er::table.number, 1, 1, element.data());
    }
    for (auto& [table, record] : block.records) {
        if (table == records::phi_field_table::table.number)
            SetCopyInt(record, kPhiFieldTextAt, StoreCopiedText(block, CopyInt(record, kPhiFieldTextAt)));
        WriteCopyRecord(table, record);
    }
    // A second pass, so that all element records and their dependents are written before any
    // decision link is added.
    for (const auto& [key, element] : block.elements) {
        const uint8_t kind = element[er::kind.offset];
        if (kind == kCopyDecisionKind && CopyInt(element, kCopyDecisionWayAt) == kCopyTwoWayDecision) AddDecisionLink(element.data(), 0);
        if (kind == kCopyChoiceKind) AddDecisionLink(element.data(), 1);
    }
    for (auto& [key, link] : block.links) RunRepoRequest(repo_op::Add, cl::table.number, 1, 0, link.data());
    {
        ElementArray array;
        // Stops at the shortest of three bounds: the first element, the hidden array's count and
        // the number of header entries that were read.
        for (int32_t i = 0; array.ok() && i < de::kFirstElement && i < array.count() && i < static_cast<int32_t>(block.header.size()); ++i)
            std::memcpy(array.at(i), block.header[static_cast<size_t>(i)].data(), de::kBytes);
    }
    const int32_t total = static_cast<int32_t>(block.connectors.size() + block.shapes.size());
    // Room for all connectors and shapes is made in one step before the first append. If that
    // fails the function ends here: the records above are written, but no shapes, connectors or
    // mappings follow.
    if (total > 0 && GrowElementArray(total) != 0) return;
    for (const CopyBytes& c : block.connectors) AppendDiagramElement(c.data());
    for (CopyBytes& s : block.shapes) {
        auto text = annotationTexts.find(ElementObjectId(s.data()));
        if (s[de::kKind] == kAnnotationKind && text != annotationTexts.end()) SetCopyInt(s, de::kAux1, text->second);
        AppendDiagramElement(s.data());
    }
    // These three steps come last because they follow connections in the diagram, which needs its
    // connectors and shapes in place. Choices are cleared first, so that the mappings are judged
    // against the diagram as it will remain.
    ClearChoicesWithoutIncoming();
    WriteFieldMappings(block);
    WriteMappings(block);
}

}  // namespace

void CopyDiagramSelection(const RECT& band) {
    DiagramEditorState& s = DiagramEditor();
    const int32_t source = CurrentProcessId();
    // A left edge of -1 means there is no band; the earlier copy is then kept as it is.
    if (source == 0 || band.left == -1) return;
    s.pasteMode = false;
    s.pasteKind = 0;
    s.copySource = source;
    HWND window = CurrentDiagramWindow();
    CopyBytes header(ph::size.bytes, 0);
    CopyBytes sourceHeader(ph::size.bytes, 0);
    bytes::store_padded(header.data(), ph::name.offset, ph::name.width, " ");
    header[ph::process_kind.offset] = kClipboardProcessKind;
    // If the source header cannot be read the byte stays 0 and the copy goes on.
    if (ReadCurrentProcessHeader(sourceHeader.data()) == 0) header[kSourceKindAt] = sourceHeader[ph::process_kind.offset];
    // The selection is read while the source is still current, before a process is closed or
    // added, because the reading functions work on the current process.
    CopiedBlock block = ReadSelection(band, source);
    // Closing the former copy first gives its slot back before a new one is asked for. The price
    // is that after a failed AddProcessSlot there is no copy at all, which the cleared id and flag
    // record.
    if (s.clipboardProcessId != 0) CloseProcess(s.clipboardProcessId);
    s.clipboardProcessId = 0;
    s.clipboardLoaded = false;
    if (AddProcessSlot(header.data()) != 0) {
        // Every process slot is taken: no hidden process can hold the copy.
        SelectCurrentProcess(source);
        ShowCatalogError(window, kTooManyProcessesMessage, 0);
        return;
    }
    // The header went in with a zeroed id; the id is taken from it after the slot has been added.
    s.clipboardProcessId = bytes::load_i32(header.data(), ph::id.offset);
    s.clipboardLoaded = true;
    HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    if (SelectCurrentProcess(s.clipboardProcessId) == 0) WriteBlock(block);
    // Runs whether or not the hidden process could be selected, so the user's process is the
    // current one again when the copy ends.
    SelectCurrentProcess(source);
    SetCursor(before);
}

void CopyDiagramToClipboard(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right == 0 && bottom == 0) return;
    if (right <= left || bottom <= top) return;
    HWND window = CurrentDiagramWindow();
    HDC windowDc = GetDC(window);
    HDC dc = CreateCompatibleDC(windowDc);
    // Made from the window's device context, not from the new memory one: a fresh memory context
    // holds a monochrome bitmap, and a bitmap compatible with it would have no colours.
    HBITMAP picture = CreateCompatibleBitmap(windowDc, right - left, bottom - top);
    ReleaseDC(window, windowDc);
    if (!dc || !picture) {
        if (dc) DeleteDC(dc);
        if (picture) DeleteObject(picture);
        return;
    }
    HGDIOBJ before = SelectObject(dc, picture);
    // The picture's origin is the area's top-left corner.
    SetWindowOrgEx(dc, left, top, nullptr);
    // Fills the area with the context's default white brush and outlines it in black; a new bitmap
    // has no defined background to paint on.
    Rectangle(dc, left, top, right, bottom);
    const RECT everything{0, 0, 32000, 32000};
    {
        ElementArray array;
        if (array.ok()) PaintDiagramElements(dc, &everything, array.at(0), CurrentDiagram().level.currentLevel, 0);
    }
    // The bitmap has to be out of the device context before it is given to the clipboard or
    // deleted.
    SelectObject(dc, before);
    DeleteDC(dc);
    if (!OpenClipboard(window)) {
        DeleteObject(picture);
        return;
    }
    EmptyClipboard();
    // After a successful call the system owns the bitmap and it must not be deleted here; only on
    // failure does it still belong to this function.
    if (!SetClipboardData(CF_BITMAP, picture)) DeleteObject(picture);
    CloseClipboard();
}

// Unlike ReleaseClipboardProcess it closes nothing, because the remembered id refers to the
// earlier table of open processes and could mean another process, or none, in the new one.
void ForgetClipboardProcess() {
    DiagramEditorState& s = DiagramEditor();
    s.clipboardProcessId = 0;
    s.clipboardLoaded = false;
    SetCursor(LoadCursor(0, IDC_ARROW));
}

void ReleaseClipboardProcess() {
    DiagramEditorState& s = DiagramEditor();
    if (s.clipboardProcessId != 0) CloseProcess(s.clipboardProcessId);
    s.clipboardProcessId = 0;
    s.clipboardLoaded = false;
    s.pasteMode = false;
}

int32_t ClipboardProcessId() { return DiagramEditor().clipboardProcessId; }

// Reads a text of the current process as plain bytes, the form StoreProcessTextImage takes back.
// Key 0 and a text that cannot be read both give an empty image.
std::vector<uint8_t> ReadProcessTextImage(int32_t key) {
    std::vector<uint8_t> image;
    if (key == 0) return image;
    int32_t length = 0;
    HGLOBAL text = ReadLongText(key, &length, 1);
    if (!text) return image;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(text))) {
        image.assign(p, p + length);
        GlobalUnlock(text);
    }
    GlobalFree(text);
    return image;
}

// Returns the new key in the current process, or 0 when the image is empty or memory cannot be
// had.
int32_t StoreProcessTextImage(const std::vector<uint8_t>& image) {
    if (image.empty()) return 0;
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, image.size());
    if (!text) return 0;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(text))) {
        std::memcpy(p, image.data(), image.size());
        GlobalUnlock(text);
    }
    const int32_t key = StoreNewLongText(&text, static_cast<int32_t>(image.size()), 1);
    GlobalFree(text);
    return key;
}

std::vector<uint8_t> ReadExpressionImage(int32_t id) {
    std::vector<uint8_t> image;
    if (id == 0) return image;
    int32_t count = 0;
    HGLOBAL rows = ListExpressionRows(id, &count);
    if (!rows) return image;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(rows))) {
        image.assign(p, p + static_cast<size_t>(count) * expression_row::kBytes);
        GlobalUnlock(rows);
    }
    GlobalFree(rows);
    return image;
}

int32_t StoreExpressionImage(const std::vector<uint8_t>& image) {
    // Counts whole rows, so an image shorter than one row stores nothing and gives id 0.
    const auto count = static_cast<int32_t>(image.size() / expression_row::kBytes);
    if (count == 0) return 0;
    // Leaves room for one row more than the image holds, and that row stays zeroed: three rows are
    // copied into space for four, while the count passed on is still three.
    HGLOBAL rows = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, image.size() + expression_row::kBytes);
    if (!rows) return 0;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(rows))) {
        std::memcpy(p, image.data(), image.size());
        GlobalUnlock(rows);
    }
    // The rows are the module's pending rows only for the store; what was pending before stays.
    ExpressionModuleState& expressions = ExpressionState();
    const HGLOBAL pending = expressions.pendingRows;
    const int32_t pendingCount = expressions.pendingCount;
    const int32_t id = StoreExpression(0, count, rows);
    // Put back before the block is freed, so that the module's state is not left holding the
    // handle of released memory.
    expressions.pendingRows = pending;
    expressions.pendingCount = pendingCount;
    GlobalFree(rows);
    return id;
}
