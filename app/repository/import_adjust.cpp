// The adjusting pass. The key map may grow while it is walked (sub-processes copied on demand are
// appended), so it is walked by index to its end as it stands at each step.
#include "app/repository/import_adjust.h"

#include "app/calc/expression_services.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/repository/import_key_map.h"
#include "app/repository/import_merge.h"
#include "app/repository/import_processes.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <vector>

namespace {

namespace code = key_map_code;

// Turns the source keys inside freshly imported processes into the keys of the target repository.
// AdjustImportedProcesses walks the key map and hands each added process to AdjustOneProcess,
// which opens and selects it, merges the definitions it uses, translates its tables, header and
// process record, then saves and closes it. Merging has to come first, because it reads the source
// keys that the translation overwrites and supplies the map entries the translation looks up. The
// table walks take no process id, so they depend on the process selected beforehand. The shared
// state is the key map in Import(), which can grow during the pass.
constexpr size_t kAdjustedHeaderBytes = 421;
constexpr size_t kAdjustedProcessRecordBytes = 734;

int32_t Ref(const uint8_t* r, size_t offset) { return bytes::load_i32(r, offset); }
// The reference at `offset` translated under `c`; 0 when the map does not know it.
void Remap(uint8_t* r, size_t offset, int32_t c) {
    // Starting from 0 cuts an unknown reference instead of leaving a source key that could match
    // an unrelated target record. Each field may be translated only once: with 12 mapped to 40, a
    // second call would look up 40 as if it were a source key.
    int32_t now = 0;
    Import().keyMap.lookUp(c, Ref(r, offset), &now);
    bytes::store_i32(r, offset, now);
}
void RemapWhen(uint8_t* r, size_t flag, size_t offset, int32_t c) {
    // Only a flag of exactly 1 marks a reference; with any other value the field keeps its bytes.
    if (r[flag] == 1) Remap(r, offset, c);
}

// Translates every row of a process table (walked on its key field) through `change`.
void RemapRows(int32_t table, void (*change)(uint8_t*)) {
    // `change` is a plain function pointer, so the lambdas passed in cannot capture anything.
    UpdateEachRecord(table, RepoKeyField(table), false, [change](uint8_t* r) {
        change(r);
        return true;
    });
}

// The process an element names: the map's new id, or copied now from the source.
void RemapElementProcess(uint8_t* e) {
    const int32_t old = Ref(e, 273);
    if (old == 0) return;
    int32_t now = 0;
    // A process copied here joins the map, so the outer walk reaches it later and adjusts it too.
    if (!Import().keyMap.lookUp(code::Processes, old, &now)) now = ImportSubProcessOnDemand(old);
    bytes::store_i32(e, 273, now);
}

bool RemapElement(uint8_t* e) {
    // The kind decides what a field refers to. Offset 259 holds a decision for kind 12 but a unit
    // for the kinds that pass the early returns, so those returns keep it from being translated
    // under the wrong code.
    const uint8_t kind = e[350];
    if (kind == 11) return false;
    if (kind == 8) {
        Remap(e, 8, code::Decisions);
        return true;
    }
    if (kind == 12) {
        Remap(e, 8, code::Choices);
        Remap(e, 259, code::Decisions);
        return true;
    }
    if (kind == 1 || kind == 3 || kind == 5 || kind == 10) Remap(e, 8, code::Tasks);
    if (kind == 1) {
        Remap(e, 388, code::DataFields);
        Remap(e, 366, code::ClassificationsOfKind(5));
        Remap(e, 412, code::Resources);
        Remap(e, 563, code::Resources);
        Remap(e, 559, code::Table88);
    }
    Remap(e, 251, code::OrgUnits);
    Remap(e, 259, code::OrgUnits);
    Remap(e, 255, code::Resources);
    if (kind == 1 || kind == 4 || kind == 19) {
        RemapElementProcess(e);
        // Unlike the process at 273, this one is only looked up; nothing is copied for it.
        Remap(e, 620, code::Processes);
        Remap(e, 555, code::OrgUnits);
    }
    if (kind == 1 || kind == 4) {
        Remap(e, 379, code::DataFields);
        Remap(e, 404, code::DataFields);
        RemapWhen(e, 582, 583, code::DataFields);
        RemapWhen(e, 587, 588, code::DataFields);
        // Byte 418 selects both the field and its map: 10 and 12 name a resource or unit directly,
        // 11 and 13 name a data field in the same place. Other values leave both fields untouched.
        switch (e[418]) {
        case 10: Remap(e, 573, code::Resources); break;
        case 11: Remap(e, 573, code::DataFields); break;
        case 12: Remap(e, 568, code::OrgUnits); break;
        case 13: Remap(e, 568, code::DataFields); break;
        default: break;
        }
        Remap(e, 578, e[577] == 1 ? code::DataFields : code::OrgUnits);
        RemapWhen(e, 615, 616, code::DataFields);
        RemapWhen(e, 596, 597, code::DataFields);
        RemapWhen(e, 601, 602, code::DataFields);
        if (e[432] == 4) Remap(e, 433, code::Employees);
        if (e[432] == 5) Remap(e, 592, code::DataFields);
        RemapWhen(e, 442, 607, code::DataFields);
        RemapWhen(e, 635, 636, code::DataFields);
        RemapWhen(e, 645, 646, code::DataFields);
        // With byte 443 at 1 the target table depends on the kind, 68 for kind 4 and 91 for kind
        // 1; any other value makes 444 a data field.
        Remap(e, 444, e[443] == 1 ? (kind == 4 ? code::Table68 : code::Table91) : code::DataFields);
        Remap(e, 449, e[448] == 1 ? code::Employees : code::DataFields);
    }
    if (kind == 15) Remap(e, 470, code::ClassificationsOfKind(12));
    if (kind == 14) {
        // The field at 488 is shared by three sorts of key. A selector of 2 translates it as a
        // unit, 3 as a resource and 6 as a classification.
        switch (e[487]) {
        case 6: Remap(e, 488, code::ClassificationsOfKind(15)); break;
        case 2: case 4: case 5: Remap(e, 488, code::OrgUnits); break;
        case 1: case 3: Remap(e, 488, code::Resources); break;
        default: break;
        }
    }
    return true;
}

// Deletes every row of a process table, walking a copy of it.
void ClearRows(int32_t table) {
    // Rows are deleted from a copied list, so the removals cannot upset the walk. The lock is held
    // until the function returns.
    std::vector<std::vector<uint8_t>> rows;
    if (CopyRecordsInIndexOrder(table, 0, rows) != 0) return;
    RepoTableLock byKey(table, 0);
    for (auto& row : rows) DeleteRepoRecord(table, row.data(), 0);
}

// The choices that shapes behind the last connector carry (an object id at 31 and a choice at 43).
void RemapDiagramElementChoices() {
    const DiagramState& diagram = ProcessSlots().currentDiagram;
    RepoTableEntry* t = FindRepoTable(14);
    // A record size of 0 or less is refused because it is the divisor below.
    if (!t || !t->loaded() || t->recordSize <= 0) return;
    auto* records = static_cast<uint8_t*>(GlobalLock(t->records));
    if (!records) return;
    const size_t size = static_cast<size_t>(t->recordSize);
    // The end is the smallest of the memory block's capacity, the slot count and the diagram's
    // element count. With the last connector at 9, 30 elements and 20 slots, the loop runs from 10
    // to 19; with no connector, at -1, it starts at 0.
    const int32_t slots = static_cast<int32_t>(std::min<SIZE_T>(GlobalSize(t->records) / size, static_cast<SIZE_T>(t->slotCount)));
    const int32_t end = std::min(diagram.elementCount, slots);
    for (int32_t i = std::max(diagram.lastConnector + 1, 0); i < end; ++i) {
        uint8_t* shape = records + static_cast<size_t>(i) * size;
        if (bytes::load_i16(shape, 31) != 0 && bytes::load_i32(shape, 43) != 0) Remap(shape, 43, code::Choices);
    }
    GlobalUnlock(t->records);
}

void PassDataFieldMapToExpressions() {
    // The map goes over as a flat list of old and new keys, and the count is in pairs: 5 to 12 and
    // 7 to 13 become 5, 12, 7, 13 with a count of 2.
    std::vector<int32_t> pairs;
    const ImportKeyMap& map = Import().keyMap;
    for (size_t i = 0; i < map.size(); ++i) {
        if (map.at(i).code != code::DataFields) continue;
        pairs.push_back(map.at(i).oldKey);
        pairs.push_back(map.at(i).newKey);
    }
    RemapDataFieldKeysInTable69(pairs.data(), static_cast<int32_t>(pairs.size() / 2));
}

void RemapProcessTables() {
    // Elements may copy sub-processes on demand, so the key map can be longer after this walk than
    // before it.
    UpdateEachRecord(15, RepoKeyField(15), false, RemapElement);
    RemapRows(18, [](uint8_t* r) {
        Remap(r, 8, code::Tasks);
        // Five references in a row, at 16, 20, 24, 28 and 32.
        for (size_t at = 16; at <= 32; at += 4) Remap(r, at, code::ClassificationsOfKind(2));
    });
    RemapRows(16, [](uint8_t* r) {
        Remap(r, 4, code::Phis);
        Remap(r, 70, code::PhiTypes);
    });
    RemapRows(17, [](uint8_t* r) {
        Remap(r, 43, code::ClassificationsOfKind(3));
        Remap(r, 47, code::ClassificationsOfKind(3));
        Remap(r, 64, code::Choices);
        Remap(r, 69, code::Choices);
    });
    RemapRows(21, [](uint8_t* r) { Remap(r, 12, code::Resources); });
    RemapRows(41, [](uint8_t* r) {
        Remap(r, 4, code::Decisions);
        Remap(r, 0, code::Choices);
    });
    RemapDiagramElementChoices();
    RemapRows(56, [](uint8_t* r) { Remap(r, 0, code::Bitmaps); });
    // Rows of these two tables are dropped from the imported process instead of being translated.
    ClearRows(23);
    ClearRows(24);
    RemapRows(62, [](uint8_t* r) { Remap(r, 8, code::DataFields); });
    RemapRows(101, [](uint8_t* r) { Remap(r, 12, code::DataFields); });
    RemapRows(63, [](uint8_t* r) {
        Remap(r, 12, code::DataFields);
        Remap(r, 8, code::DataFields);
    });
    RemapRows(64, [](uint8_t* r) { Remap(r, 4, code::DataFields); });
    PassDataFieldMapToExpressions();
    RemapRows(66, [](uint8_t* r) {
        Remap(r, 8, code::Resources);
        Remap(r, 12, code::Employees);
        Remap(r, 17, code::DataFields);
    });
    RemapRows(70, [](uint8_t* r) {
        Remap(r, 16, code::DataFields);
        Remap(r, 20, code::DataFields);
    });
    RemapRows(71, [](uint8_t* r) { Remap(r, 17, code::DataFields); });
}

// The header's references: the data field at 272 and the employee at 276, and the employee at 322,
// the employee at 393 when byte 392 selects it and the data field at 398 when byte 397 marks it.
int32_t RemapHeader(int32_t id) {
    uint8_t header[kAdjustedHeaderBytes] = {};
    // Every failure, in reading or in writing back, is reduced to 1.
    if (ReadProcessHeader(id, header) != 0) return 1;
    Remap(header, 272, code::DataFields);
    Remap(header, 276, code::Employees);
    Remap(header, 322, code::Employees);
    if (header[392] == 1) Remap(header, 393, code::Employees);
    RemapWhen(header, 397, 398, code::DataFields);
    return UpdateProcessHeader(id, header) == 0 ? 0 : 1;
}

// The record is the copy read by AdjustOneProcess before the merge. It is written back whole, so a
// change made to the stored record in between would be lost.
int32_t RemapProcessRecord(int32_t id, uint8_t* record) {
    Remap(record, 448, code::DataFields);
    Remap(record, 452, code::DataFields);
    Remap(record, 456, code::OrgUnits);
    Remap(record, 460, code::Resources);
    Remap(record, 464, code::OrgUnits);
    Remap(record, 580, code::Resources);
    // Here the marking byte lies behind its reference: 638 governs 620, and 639 governs 624.
    RemapWhen(record, 638, 620, code::DataFields);
    RemapWhen(record, 639, 624, code::DataFields);
    Remap(record, 634, code::OrgUnits);
    Remap(record, 652, code::DataFields);
    Remap(record, 630, code::Procedures);
    if (WriteOpenProcessRecord(id, record) != 0) return 1;
    RemapRows(83, [](uint8_t* r) { Remap(r, 8, code::Procedures); });
    RemapRows(96, [](uint8_t* r) { Remap(r, 8, code::Table95); });
    RemapRows(97, [](uint8_t* r) { Remap(r, 12, code::DataFields); });
    // This second walk over the elements touches only offset 631, which RemapElement leaves alone,
    // so no field is translated twice.
    UpdateEachRecord(15, RepoKeyField(15), false, [](uint8_t* e) {
        if (e[350] != 1) return false;
        Remap(e, 631, code::Attachments);
        return true;
    });
    return 0;
}

int32_t AdjustOneProcess(int32_t id) {
    uint8_t header[kAdjustedHeaderBytes] = {};
    if (OpenProcessForUpdate(id, header, true, false) != 0) return 1;
    // Selection has to precede the table walks, which act without being told the process.
    SelectCurrentProcess(id);
    uint8_t record[kAdjustedProcessRecordBytes] = {};
    int32_t status = ReadOpenProcessRecord(id, record);
    // From here each step runs only if the one before succeeded, and CloseProcess is reached
    // either way. A failed process is therefore closed without SaveOpenProcess being called.
    if (status == 0) status = ImportProcessDefinitions();
    if (status == 0) {
        RemapProcessTables();
        status = RemapHeader(id);
    }
    if (status == 0) status = RemapProcessRecord(id, record);
    if (status == 0) status = SaveOpenProcess(id, true) == 0 ? 0 : 1;
    CloseProcess(id);
    return status;
}

int32_t ImportElementDefinitions() {
    std::vector<std::vector<uint8_t>> elements;
    if (CopyRecordsInIndexOrder(15, 1, elements) != 0) return 0;
    for (const auto& e : elements) {
        const uint8_t kind = e[350];
        // Offset 8 still holds the source key, as the merge functions expect; after RemapElement
        // it would be the target key.
        const int32_t definition = Ref(e.data(), 8);
        if (definition == 0) continue;
        if (kind == 1 || kind == 3 || kind == 10) {
            if (const int32_t status = MergeTaskTable(definition); status != 0) return status;
        } else if (kind == 8) {
            // The decision is merged before its choices, which are fetched by the same source key.
            if (const int32_t status = MergeDecisionTable(definition, 0); status != 0) return status;
            if (const int32_t status = MergeChoiceTable(definition); status != 0) return status;
        }
    }
    return 0;
}

int32_t ImportPhiDefinitions() {
    std::vector<std::vector<uint8_t>> uses;
    if (CopyRecordsInIndexOrder(16, 0, uses) != 0) return 0;
    for (const auto& use : uses) {
        const int32_t phiType = Ref(use.data(), 70);
        const int32_t phi = Ref(use.data(), 4);
        // The type is handled before the test for a missing phi, so a use with a type but no phi
        // still brings its type along.
        if (phiType != 0)
            if (const int32_t status = MergePhiTypeTable(phiType); status != 0) return status;
        if (phi == 0) continue;
        if (const int32_t status = MergePhiTable(phi); status != 0) return status;
        if (const int32_t status = MergeTable65(phi); status != 0) return status;
        // Here the decisions are picked by phi, with 0 in place of a decision key; the element
        // step does the reverse.
        if (const int32_t status = MergeDecisionTable(0, phi); status != 0) return status;
    }
    const ImportKeyMap& map = Import().keyMap;
    // This covers every decision in the map, including those entered by the element step or by
    // earlier processes. The size is read again on each turn, so entries appended meanwhile are
    // visited as well.
    for (size_t i = 0; i < map.size(); ++i) {
        if (map.at(i).code != code::Decisions) continue;
        if (const int32_t status = MergeChoiceTable(map.at(i).oldKey); status != 0) return status;
    }
    return 0;
}

}  // namespace

int32_t ImportProcessDefinitions() {
    if (Import().importAll) return 0;
    // The lock spans both merge steps and is released when the function returns. With importAll
    // set it is never taken.
    DecisionTablesLock decisions;
    if (decisions.failed()) return 1;
    if (const int32_t status = ImportElementDefinitions(); status != 0) return status;
    return ImportPhiDefinitions();
}

int32_t AdjustImportedProcesses() {
    const int32_t current = CurrentProcessId();
    int32_t result = 0;
    for (size_t i = 0; i < Import().keyMap.size(); ++i) {
        // The entry is copied because adjusting can append to the map and might move its storage.
        // If the fourth of four entries adds two processes, the loop goes on to the fifth and
        // sixth.
        const KeyMapEntry e = Import().keyMap.at(i);
        if (e.code != code::Processes || e.added != 1) continue;
        // A sub-process copied on demand may have been refused: the import stops there.
        if (AdjustOneProcess(e.newKey) != 0 || Import().refused) {
            result = 1;
            break;
        }
    }
    // The caller's process is selected again after success and failure alike, unless none was
    // current.
    if (current != 0) SelectCurrentProcess(current);
    return result;
}
