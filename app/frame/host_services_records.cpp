// Host services on repository records: table locks, record writes and keys, item names, long
// texts and object notes, the name checks of new objects, record getters, data structures,
// expressions, the change list and the process scans for an object.
#include "app/base/dialog_painting.h"
#include "app/calc/expression_services.h"
#include "app/documents/item_names.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/record_getters.h"
#include "app/frame/frame_host_routines.h"
#include "app/frame/host_service_dispatch.h"
#include "app/frame/named_records.h"
#include "app/objectpages/choice_services.h"
#include "app/orgdialogs/org_services.h"
#include "app/printing/printing_services.h"
#include "app/repository/data_structures.h"
#include "app/repository/hierarchy_lookups.h"
#include "app/repository/open_process_walks.h"
#include "app/repository/process_scans.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_block_layouts.h"
#include "shared/notesxml/notes_xml.h"

#include <cstring>

namespace {

using namespace host_block;

// Gives libraries access to repository tables, texts, notes and names by turning numbered requests
// into calls on the store. A handler checks the addresses or handles it must follow, calls one
// routine and writes the outcome into the block, or returns it where the arguments come in wParam
// and lParam. Text handles move in both directions, so a library has to take back the handle found
// in the block after a call. Locks taken on a table need the matching release with the code that
// locking gave. The table at the end maps the numbers to handlers, some of them templates filled
// with a routine.
constexpr int32_t kOrgTexts = 0;
constexpr int32_t kProcessTexts = 1;

int32_t* LInt(const HostCall& c) { return static_cast<int32_t*>(LParamAddress(c.lParam)); }

// A long text reduced to one notes section: the block and its length, 0 and 0 without a text.
LRESULT NotesSection(HostCall& c, int32_t key, int32_t processFlag, int section) {
    int32_t* length = LInt(c);
    // Both the length and the key decide what is read: a key of 0 skips the store altogether and
    // is answered like a missing text.
    int32_t read = 0;
    HGLOBAL text = key != 0 ? ReadLongText(key, &read, processFlag) : 0;
    if (text == 0) {
        *length = 0;
        return 0;
    }
    int32_t n = 0;
    // The extraction works inside the locked block and returns the remaining length, so the same
    // handle can go back to the library. If the block cannot be locked, the length is 0 but the
    // handle is still returned.
    if (char* p = static_cast<char*>(GlobalLock(text))) {
        n = section == kGeneralNoteSection ? ExtractGeneralNoteText(p) : ExtractNoteText(p, section);
        GlobalUnlock(text);
    }
    *length = n;
    // The block is not freed here; it passes to the library together with its length.
    return static_cast<LRESULT>(text);
}

LRESULT GeneralNotes(HostCall& c) {
    return NotesSection(c, static_cast<int32_t>(c.wParam), kOrgTexts, kGeneralNoteSection);
}
// Same path as GeneralNotes with another section number, which sends the text through
// ExtractNoteText.
LRESULT Section6Notes(HostCall& c) { return NotesSection(c, static_cast<int32_t>(c.wParam), kOrgTexts, 6); }
LRESULT Section4Notes(HostCall& c) { return NotesSection(c, static_cast<int32_t>(c.wParam), kOrgTexts, 4); }
// Differs from GeneralNotes only in the flag that makes ReadLongText look among the process texts.
LRESULT ProcessTextNotes(HostCall& c) {
    return NotesSection(c, static_cast<int32_t>(c.wParam), kProcessTexts, kGeneralNoteSection);
}
LRESULT TaskNotes(HostCall& c) {
    // Two lookups lead to the text: from the element to its definition, then from the definition
    // to its notes key. A notes key of 0 ends as no text.
    int32_t definition = GetElementDefinitionKey(static_cast<int32_t>(c.wParam));
    return NotesSection(c, GetTaskNotesKey(definition), kOrgTexts, kGeneralNoteSection);
}

// wParam is the table, and only the low word of lParam is used. The returned value is what
// LeaveTable expects back in its high word.
LRESULT EnterTable(HostCall& c) {
    return EnterRepoTable(static_cast<int32_t>(c.wParam), LOWORD(static_cast<uintptr_t>(c.lParam)));
}

LRESULT LeaveTable(HostCall& c) {
    auto l = static_cast<uintptr_t>(c.lParam);
    // lParam packs two values: the low word is taken unsigned and the high word signed. 0xFFFF0005
    // is passed on as 5 and -1, so negative codes survive the packing.
    LeaveRepoTable(static_cast<int32_t>(c.wParam), LOWORD(l), static_cast<int16_t>(HIWORD(l)));
    return 0;
}

LRESULT DataItemFree(HostCall& c) {
    return IsDataItemFree(static_cast<int32_t>(c.wParam), static_cast<int32_t>(c.lParam));
}

LRESULT ExpressionReferences(HostCall& c) {
    namespace b = expression_references;
    // Both outputs start at 0 and are written to the block whatever the result, so the library
    // never reads stale values from an earlier call.
    int32_t count = 0;
    HGLOBAL list = 0;
    int32_t result = ListExpressionFields(static_cast<int32_t>(c.wParam), &count, &list);
    c.block.set(b::count, count);
    c.block.set(b::list, list);
    return result;
}

LRESULT DataStructure(HostCall& c) {
    // The routine gets a local copy, so the library's block is left as it was and nothing is
    // reported back through it.
    uint8_t description[data_structure::size.bytes];
    std::memcpy(description, c.block.data(), sizeof description);
    CreateDataStructure(description);
    return 0;
}

// ---- Argument blocks ----

LRESULT LockTable(HostCall& c) {
    namespace b = table_lock;
    // The code from locking is stored in the block, where ReleaseTable reads it again. The library
    // therefore keeps the block, or at least its code, table and field, until the release.
    c.block.set(b::code, LockRepoTable(c.block.get(b::table), c.block.get(b::field)));
    return 0;
}

LRESULT ReleaseTable(HostCall& c) {
    namespace b = table_lock;
    ReleaseRepoTable(c.block.get(b::code), c.block.get(b::table), c.block.get(b::field));
    return 0;
}

LRESULT NextKey(HostCall& c) {
    c.block.set(key_result::result, NextRepoKey(c.block.get(key_result::key)));
    return 0;
}

LRESULT WriteBackTable(HostCall& c) {
    namespace b = record_write;
    // Writing back a table concerns no single record, so the address of one spare byte stands in
    // for the record argument.
    uint8_t none = 0;
    // Service 2076 has a block of 8 bytes with its own layout, which is why the table and status
    // fields differ from those WriteRecord uses.
    c.block.set(b::status_2076, WriteRepoRecord(repo_write::WriteBack, c.block.get(b::table_2076), &none));
    return 0;
}

LRESULT WriteRecord(HostCall& c) {
    namespace b = record_write;
    int32_t op = c.block.get(b::operation);
    const void* record = c.block.get(b::record);
    // This status stands unless one of the branches below runs, so an unknown operation, or an add
    // to delete operation without a record, is reported as not served.
    int32_t status = repo_status::NotServed;
    // Write-back is tested first because it needs no record; the other operations are refused when
    // the address is null.
    if (op == repo_write::WriteBack) {
        uint8_t none = 0;
        status = WriteRepoRecord(op, c.block.get(b::table), &none);
    } else if (op >= repo_write::Add && op <= repo_write::Delete && record != nullptr) {
        status = WriteRepoRecord(op, c.block.get(b::table), record);
    }
    c.block.set(b::status, status);
    return 0;
}

LRESULT SaveTexts(HostCall&) {
    SaveOrgTextsTable();
    return 0;
}

LRESULT ItemName(HostCall& c) {
    namespace b = item_name;
    char* buffer = static_cast<char*>(c.block.get(b::buffer));
    if (buffer == nullptr) {
        // A missing buffer is reported as 1, since there is nowhere to put the name.
        c.block.set(b::result, 1);
        return 0;
    }
    c.block.set(b::result,
                GetRepoItemName(c.block.get(b::table), c.block.get(b::key), buffer, c.block.get(b::option)));
    return 0;
}

// A text block whose stated length fits inside it; 0 otherwise.
HGLOBAL CheckedText(HostCall& c) {
    HGLOBAL text = c.block.get(long_text::text);
    int32_t length = c.block.get(long_text::length);
    // The length is compared with the size of the memory block itself: 500 stated for a block of
    // 400 bytes is refused. The sign is tested first because the cast would turn a negative length
    // into a huge one.
    if (text == 0 || length < 0 || static_cast<SIZE_T>(length) > GlobalSize(text)) return 0;
    return text;
}

LRESULT NewLongText(HostCall& c) {
    namespace b = long_text;
    HGLOBAL text = CheckedText(c);
    if (text == 0) {
        // Key 0 tells the library that nothing was stored; the text handle in the block is left
        // untouched.
        c.block.set(b::key, 0);
        return 0;
    }
    // The handle is passed by address, so the routine may replace it. What it holds afterwards
    // goes back into the block, and the library must use that value from then on. Any nonzero
    // process_texts is reduced to 1.
    int32_t key = StoreNewLongText(&text, c.block.get(b::length), c.block.get(b::process_texts) != 0 ? 1 : 0);
    c.block.set(b::text, text);
    c.block.set(b::key, key);
    return 0;
}

LRESULT StoreText(HostCall& c) {
    namespace b = long_text;
    HGLOBAL text = CheckedText(c);
    // A refused text leaves the stored one unchanged, and the block has no sign of it: the handler
    // returns 0 either way.
    if (text == 0) return 0;
    StoreLongText(&text, c.block.get(b::length), c.block.get(b::key), c.block.get(b::process_texts) != 0 ? 1 : 0);
    c.block.set(b::text, text);
    return 0;
}

LRESULT DeleteText(HostCall& c) {
    namespace b = long_text;
    DeleteLongText(c.block.get(b::key), c.block.get(b::process_texts) != 0 ? 1 : 0);
    return 0;
}

LRESULT ReadText(HostCall& c) {
    namespace b = read_long_text;
    // Starts at 0, so the block gets a defined length even if ReadLongText sets none. The text
    // handle passes to the library.
    int32_t length = 0;
    HGLOBAL text = ReadLongText(c.block.get(b::key), &length, c.block.get(b::process_texts) != 0 ? 1 : 0);
    c.block.set(b::text, text);
    c.block.set(b::length, length);
    return 0;
}

LRESULT KeyExists(HostCall& c) {
    namespace b = key_exists;
    c.block.set(b::result, RepoKeyExists(c.block.get(b::table), c.block.get(b::key), c.block.get(b::field)));
    return 0;
}

// The routine is a template argument, so each service gets its own plain function for the table
// while the null check is written once. Loading and freeing notes run through here.
template <void (*Routine)(uint8_t*)>
LRESULT OnNotesRecord(HostCall& c) {
    if (uint8_t* record = static_cast<uint8_t*>(c.block.get(object_record::record))) Routine(record);
    return 0;
}

// The same wrapper for routines that return a status. The status is dropped, so the library cannot
// tell from the answer whether its notes were saved.
template <int32_t (*Routine)(uint8_t*)>
LRESULT OnNotesRecordStatus(HostCall& c) {
    if (uint8_t* record = static_cast<uint8_t*>(c.block.get(object_record::record))) Routine(record);
    return 0;
}

LRESULT NewNote(HostCall& c) {
    const char* text = static_cast<const char*>(c.block.get(note_store::text));
    // Without a text nothing is stored and the result is 0; UpdateNote answers a missing text in
    // the same way.
    c.block.set(note_store::result, text != nullptr ? StoreNewNoteText(text) : 0);
    return 0;
}

LRESULT UpdateNote(HostCall& c) {
    const char* text = static_cast<const char*>(c.block.get(note_store::text));
    c.block.set(note_store::result,
                text != nullptr ? UpdateNoteText(text, c.block.get(note_store::key)) : 0);
    return 0;
}

// One wrapper serves the name services of five tables, which differ only in the routine filled in.
// The routine's code goes into the block, and a null record is reported as TableFailed without any
// lookup.
template <int32_t (*Check)(uint8_t*)>
LRESULT NameCheck(HostCall& c) {
    uint8_t* record = static_cast<uint8_t*>(c.block.get(named_record::record));
    c.block.set(named_record::code, record != nullptr ? Check(record) : name_check::TableFailed);
    return 0;
}

LRESULT DeleteDecision(HostCall& c) {
    c.block.set(key_result::result, DeleteTable39Record(c.block.get(key_result::key)));
    return 0;
}

LRESULT Table78Record(HostCall& c) {
    namespace b = unit_record;
    uint8_t unit[b::unit_bytes];
    // The unit record lies inside the block itself and is copied out, so what the routine does to
    // it does not reach the library; only the result comes back.
    std::memcpy(unit, c.block.data() + b::unit, sizeof unit);
    c.block.set(b::result, AddTable78Record(unit, c.block.get(b::write_back)));
    return 0;
}

LRESULT DefaultStructureKey(HostCall& c) {
    c.block.set(out_value::value, FindDefaultStructureKey());
    return 0;
}

LRESULT ResourceKind(HostCall& c) {
    namespace b = two_values_result;
    c.block.set(b::result, GetResourceKind(c.block.get(b::first)));
    return 0;
}

LRESULT DecisionClass(HostCall& c) {
    namespace b = two_values_result;
    c.block.set(b::result, GetDecisionClass(c.block.get(b::first)));
    return 0;
}

LRESULT MarkedLevel(HostCall& c) {
    c.block.set(marked_level::result, FindMarkedTable90Record(c.block.get(marked_level::key)));
    return 0;
}

LRESULT PairedRecord(HostCall& c) {
    namespace b = two_values_result;
    // The first value of the block is read as an address here, where the other services with this
    // layout read a number. The key is fetched through it, and a null address gives 0.
    const int32_t* key = static_cast<const int32_t*>(c.block.get(P32{0}));
    c.block.set(b::result, key != nullptr ? FindPairedRecordId(*key, c.block.get(b::second)) : 0);
    return 0;
}

LRESULT YesNo(HostCall& c) {
    AddYesNoChoices(c.block.get(yes_no::decision), c.block.get(yes_no::yes), c.block.get(yes_no::no));
    return 0;
}

LRESULT ExpressionOfField(HostCall& c) {
    c.block.set(key_result::result, FindExpressionUsingField(c.block.get(key_result::key)));
    return 0;
}

LRESULT ChangeEntry(HostCall& c) {
    AppendProcessChange(c.block.get(process_change::kind), c.block.get(process_change::key));
    return 0;
}

LRESULT KeyUsedByOpen(HostCall& c) {
    namespace b = two_values_result;
    c.block.set(b::result, IsKeyUsedByOpenProcess(c.block.get(b::first)));
    return 0;
}

LRESULT ScanForObject(HostCall& c) {
    namespace b = object_change;
    // The result overwrites the kind that came in, so a library reusing the block for another
    // object must set the kind again. PropagateAll and PropagateOpen answer in the same field.
    c.block.set(b::kind, ScanProcessesForObject(c.block.get(b::owner), c.block.get(b::kind), c.block.get(b::key)));
    return 0;
}

LRESULT PropagateAll(HostCall& c) {
    namespace b = object_change;
    c.block.set(b::kind,
                PropagateObjectChangeToAllProcesses(c.block.get(b::owner), c.block.get(b::kind), c.block.get(b::key)));
    return 0;
}

LRESULT PropagateOpen(HostCall& c) {
    namespace b = object_change;
    // Only the kind and key are used; the owner window in the block is not read for open
    // processes.
    c.block.set(b::kind, PropagateObjectChangeToOpenProcesses(c.block.get(b::kind), c.block.get(b::key)));
    return 0;
}

LRESULT ProcessesUsing(HostCall& c) {
    namespace b = processes_using;
    int32_t count = 0;
    HGLOBAL list = ListProcessesUsingObject(c.block.get(b::owner), c.block.get(b::kind), c.block.get(b::key), &count);
    c.block.set(b::list, list);
    // The list handle goes into the block itself, but the count goes to an address held in the
    // block. A library may leave that address null, and then only the list is returned.
    if (int32_t* out = static_cast<int32_t*>(c.block.get(b::count))) *out = count;
    return 0;
}

LRESULT RenameDataName(HostCall& c) {
    namespace b = rename_data_name;
    const char* oldName = static_cast<const char*>(c.block.get(b::old_name));
    const char* newName = static_cast<const char*>(c.block.get(b::new_name));
    // Both names must be present before any process is touched; if either is null the result is 0.
    c.block.set(b::result, oldName != nullptr && newName != nullptr
                               ? RenameDataNameInAllProcesses(c.block.get(b::owner), oldName, newName)
                               : 0);
    return 0;
}

LRESULT OrgUnitTree(HostCall& c) {
    namespace b = two_values_result;
    c.block.set(b::result, ShowOrgUnitTree(c.block.get(b::first), c.block.get(b::second)));
    return 0;
}

LRESULT OrgSettings(HostCall& c) {
    if (uint8_t* buffer = static_cast<uint8_t*>(c.block.get(org_settings::buffer))) {
        // With no organisation open the buffer is left as the library filled it, so it should set
        // its defaults before calling.
        if (Organisation().open) ReadOrgSettings(buffer);
    }
    return 0;
}

LRESULT UnlockBlock(HostCall& c) {
    // Releases every lock held on the block, not just one, so addresses the library obtained from
    // locking it may no longer be used.
    UnlockAllLocks(c.block.get(memory_block::block));
    return 0;
}

LRESULT ExpressionText(HostCall& c) {
    namespace b = expression_text;
    c.block.set(b::result, ExpressionToText(c.block.get(b::id), static_cast<char*>(c.block.get(b::text)),
                                            c.block.get(b::rows), c.block.get(b::count)));
    return 0;
}

// Some blocks serve several services, so a change to one layout reaches all entries that name its
// size. The numbers are not in ascending order, 2060 stands after 2192, so a binary search would
// not work on this table.
constexpr HostServiceEntry kRecordServiceEntries[] = {
    {1341, HostArgs::ValuesBlock, text_length::size, GeneralNotes},
    {1441, HostArgs::ValuesBlock, text_length::size, Section6Notes},
    {1541, HostArgs::ValuesBlock, text_length::size, Section4Notes},
    {1924, HostArgs::Values, kNoBlockSize, EnterTable},
    {1925, HostArgs::Values, kNoBlockSize, LeaveTable},
    {1929, HostArgs::Values, kNoBlockSize, DataItemFree},
    {2061, HostArgs::Block, table_lock::size, LockTable},
    {2062, HostArgs::Block, table_lock::size, ReleaseTable},
    {2071, HostArgs::Block, key_result::size, ExpressionOfField},
    {2075, HostArgs::Block, key_result::size, NextKey},
    {2076, HostArgs::Block, Size{8}, WriteBackTable},
    {2077, HostArgs::Block, record_write::size, WriteRecord},
    {2087, HostArgs::Block, object_record::size, OnNotesRecord<LoadObjectNotes>},
    {2088, HostArgs::Block, object_record::size, OnNotesRecordStatus<SaveObjectNotes>},
    {2089, HostArgs::NoBlock, kNoBlockSize, SaveTexts},
    {2090, HostArgs::Block, object_record::size, OnNotesRecord<FreeObjectNotes>},
    {2092, HostArgs::Block, item_name::size, ItemName},
    {2095, HostArgs::Block, long_text::size, NewLongText},
    {2096, HostArgs::Block, long_text::size, StoreText},
    {2097, HostArgs::Block, long_text::size, DeleteText},
    {2106, HostArgs::Block, org_settings::size, OrgSettings},
    {2108, HostArgs::Block, out_value::size, DefaultStructureKey},
    {2111, HostArgs::Block, object_change::size, PropagateAll},
    {2115, HostArgs::Block, named_record::size, NameCheck<AddNamedRecordTable3>},
    {2116, HostArgs::Block, named_record::size, NameCheck<AddNamedRecordTable2>},
    {2118, HostArgs::Block, object_change::size, PropagateOpen},
    {2120, HostArgs::Block, key_result::size, DeleteDecision},
    {2122, HostArgs::Block, named_record::size, NameCheck<AddNamedRecordTable11>},
    {2127, HostArgs::Block, key_exists::size, KeyExists},
    {2132, HostArgs::Block, processes_using::size, ProcessesUsing},
    {2141, HostArgs::Block, two_values_result::size, OrgUnitTree},
    {2143, HostArgs::Block, two_values_result::size, PairedRecord},
    {2145, HostArgs::Block, unit_record::size, Table78Record},
    {2147, HostArgs::Block, two_values_result::size, ResourceKind},
    {2151, HostArgs::Block, two_values_result::size, DecisionClass},
    {2153, HostArgs::Block, named_record::size, NameCheck<AddNamedRecordTable12>},
    {2154, HostArgs::Block, named_record::size, NameCheck<AddNamedRecordTable39>},
    {2155, HostArgs::Block, yes_no::size, YesNo},
    {2160, HostArgs::Block, marked_level::size, MarkedLevel},
    {2164, HostArgs::Block, memory_block::size, UnlockBlock},
    {2172, HostArgs::Block, object_record::size, OnNotesRecordStatus<SaveSecondaryNotes>},
    {2173, HostArgs::Block, object_record::size, OnNotesRecord<LoadSecondaryNotes>},
    {2174, HostArgs::Block, read_long_text::size, ReadText},
    {2177, HostArgs::Block, process_change::size, ChangeEntry},
    {2184, HostArgs::Block, rename_data_name::size, RenameDataName},
    {2192, HostArgs::Block, two_values_result::size, KeyUsedByOpen},
    {2060, HostArgs::Block, object_change::size, ScanForObject},
    {2201, HostArgs::Block, expression_text::size, ExpressionText},
    {2212, HostArgs::Block, note_store::size, NewNote},
    {2213, HostArgs::Block, note_store::size, UpdateNote},
    {3026, HostArgs::ValuesBlock, data_structure::size, DataStructure},
    {4155, HostArgs::ValuesBlock, expression_references::size, ExpressionReferences},
    {4194, HostArgs::ValuesBlock, text_length::size, TaskNotes},
    {4201, HostArgs::ValuesBlock, text_length::size, ProcessTextNotes},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const HostServiceEntry> RecordHostServices() { return kRecordServiceEntries; }
