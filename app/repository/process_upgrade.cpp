// The process upgrade sequence. The connector repairs work on the current process's element array
// (table 14) and its connector link records (table 17); a table that cannot be locked ends that
// step, which then runs again at the next load when its rule keeps its flag clear. A repair step
// whose read or write failed keeps its flag clear, so the next load repeats it.
#include "app/repository/process_upgrade.h"

#include "app/base/message_boxes.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/repository/default_records.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ph = records::process_header;
namespace cl = records::connector_link_table;
namespace dl = records::decision_link_record;
namespace el = records::element_record;
namespace ev = records::event_record;
namespace de = diagram_element;

namespace {

using Records = std::vector<std::vector<uint8_t>>;

constexpr int32_t kConnectorLinks = records::connector_link_table::table.number;
constexpr int32_t kDecisionLinks = records::decision_link_record::table.number;
constexpr int32_t kElements = records::element_record::table.number;
constexpr int32_t kEvents = records::event_record::table.number;
constexpr int32_t kEventLinks = records::table_106::table.number;
// Marks the definition records that RenumberEvents creates. Finding one record with this role is
// also how that function knows its work has been done.
constexpr uint8_t kEventDefinitionRole = 255;
// These are index numbers within their tables, passed to RepoTableLock and to the record searches;
// they are not byte offsets.
constexpr int kLinkFieldIndex = 1;   // the field at byte 4
constexpr int kSourceIndex = 3;      // source element
constexpr int kTargetIndex = 5;      // target element
constexpr int kDecisionElementIndex = 3;
constexpr int kDecisionLinkKeyIndex = 5;
constexpr uint8_t kDecisionKind = 8;
constexpr uint8_t kStopKind = 11;
constexpr uint8_t kAnnotationKind = 13;
constexpr uint8_t kMultipleInstanceKind = 16;
constexpr int32_t kConnectorsRemovedMessage = 620;
constexpr float kSmallestValue = 1e-10f;

// Position n - 1 holds the flag of step n, so step 4 uses entry 3. The order must follow the step
// numbers, because IsConvertedIn and SetProcessConvertedFlag index the array directly.
constexpr records::ByteField kConvertedFlag[] = {ph::upgrade_step_1, ph::upgrade_step_2, ph::upgrade_step_3,
                                                 ph::upgrade_step_4, ph::upgrade_step_5, ph::upgrade_step_6,
                                                 ph::upgrade_step_7};

// Gives the key used for record lookups. Whether an element has an object at all is tested on the
// raw kObjectId field, and callers make that test before they look the key up.
int32_t LinkKeyOf(const uint8_t* element) { return ElementObjectId(element); }

// Whether a lookup was answered: the record found, or known not to be there.
bool Answered(int32_t status) {
    return status == repo_status::Ok || status == repo_status::NoRecord || status == repo_status::NoIndexEntry;
}

// A link record that could not be looked up counts as there, so that a failed read drops no
// connector; `failed` is set then.
bool HasLinkRecord(int32_t key, bool* failed) {
    std::vector<uint8_t> link;
    const int32_t status = FindFirstRecord(kConnectorLinks, cl::key_index, &key, link);
    if (!Answered(status)) *failed = true;
    return status != repo_status::NoRecord && status != repo_status::NoIndexEntry;
}

// Connectors carrying a link record key, in the current array.
bool SomeConnectorCarries(int32_t key) {
    ElementArray array;
    if (!array.ok()) return false;
    // Connectors fill the array from kFirstElement up to lastConnector() and shapes follow them,
    // which is why the shape loops in this file start at lastConnector() + 1.
    for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i)
        if (!IsElementDeleted(array.at(i)) && ElementInt(array.at(i), de::kObjectId) != 0 && LinkKeyOf(array.at(i)) == key)
            return true;
    return false;
}

// Deletes the records found on the field with key 0 for which `doomed` answers true; false when
// the table could not be read or a delete failed.
bool DeleteLinksWithZero(int field, const std::function<bool(const records::RecordView&)>& doomed) {
    RepoTableLock byField(kConnectorLinks, field);
    if (byField.failed()) return false;
    // The matches are copied out first and deleted afterwards, so the deletes cannot disturb the
    // search that found them.
    Records found;
    const int32_t zero = 0;
    const int32_t status = FindRecords(kConnectorLinks, field, &zero, found);
    if (status != repo_status::Ok && status != repo_status::NoRecord && status != repo_status::NoIndexEntry) return false;
    for (const std::vector<uint8_t>& r : found)
        if (doomed(records::RecordView(r.data(), r.size())))
            if (WriteRepoRecord(repo_write::Delete, kConnectorLinks, r.data()) != repo_status::Ok) return false;
    return true;
}

// Marks deleted every connector with an object id whose link record is missing; compacts. False
// when the array or a link record could not be read.
bool DropConnectorsWithoutLinks() {
    bool any = false;
    bool failed = false;
    {
        // Lives in its own block so that it is gone before CompactDiagramElements rearranges the
        // elements.
        ElementArray array;
        if (!array.ok()) return false;
        for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
            uint8_t* c = array.at(i);
            // A connector without an object id has no link record to miss and is kept. The lookup
            // comes last, so it runs just for live connectors that carry an id.
            if (IsElementDeleted(c) || ElementInt(c, de::kObjectId) == 0 || HasLinkRecord(LinkKeyOf(c), &failed)) continue;
            MarkElementDeleted(i);
            any = true;
        }
    }
    if (any) CompactDiagramElements();
    return !failed;
}

// Shared by steps 2 and 7. Bad link records go first and connectors second, because deleting a
// link can leave its connector without a record, and DropConnectorsWithoutLinks then removes that
// connector in the same run.
bool PurgeLinks() {
    RepoTableLock byKey(kConnectorLinks, cl::key_index);
    if (byKey.failed()) return false;
    bool read = DeleteLinksWithZero(kLinkFieldIndex, [](const records::RecordView& r) {
        const int32_t source = r.get(cl::source), target = r.get(cl::target);
        // A link with a zero link field survives if both ends name existing elements and a live
        // connector carries its key. Source 12 with target 0 fails the second test, so the record
        // is deleted.
        const bool sound = source != 0 && target != 0 && GetElementKind(source) != 0 && GetElementKind(target) != 0 &&
                           SomeConnectorCarries(r.get(cl::key));
        return !sound;
    });
    // The call stands before "&& read" so that it runs even after an earlier pass failed; swapping
    // the operands would skip the remaining repairs. This pass removes links with both ends zero,
    // and the next one looks for the same pair through the target index.
    read = DeleteLinksWithZero(kSourceIndex, [](const records::RecordView& r) { return r.get(cl::target) == 0; }) && read;
    read = DeleteLinksWithZero(kTargetIndex, [](const records::RecordView& r) { return r.get(cl::source) == 0; }) && read;
    return DropConnectorsWithoutLinks() && read;
}

// An empty vector means the header could not be read; otherwise it holds ph::size bytes. Callers
// must test for empty before they build a view of that size on it.
std::vector<uint8_t> CurrentHeader() {
    std::vector<uint8_t> header(ph::size.bytes, 0);
    if (ReadCurrentProcessHeader(header.data()) != 0) header.clear();
    return header;
}

// Whether the header holds the converted flag of the step; false for no header.
bool IsConvertedIn(const std::vector<uint8_t>& header, int32_t step) {
    if (header.empty() || step < 1 || step > 7) return false;
    return records::RecordView(header.data(), ph::size).get(kConvertedFlag[step - 1]) == 1;
}

// A later shape, not a junction and not a connector, with the same object identifier.
bool HasLaterShapeWithSameObject(const ElementArray& array, int32_t index) {
    // Looking just at later shapes lets the last of several repeats survive. If shapes 5, 8 and 11
    // share an identifier, 5 and 8 answer true and 11 answers false.
    const int32_t id = ElementInt(array.at(index), de::kObjectId);
    for (int32_t j = index + 1; j < array.count(); ++j) {
        const uint8_t* s = array.at(j);
        const uint8_t kind = s[de::kKind];
        if (IsElementDeleted(s) || kind == de::kConnectorKind || IsPhiLikeKind(kind)) continue;
        if (ElementInt(s, de::kObjectId) == id) return true;
    }
    return false;
}

// Removes the Stop shapes that name no Stop element or that a later shape repeats, with the
// connectors attached to them; true when one was removed. The element record stays: a repeated
// shape shares it with the shape that stays, and a shape without one has none to delete.
// `failed` is set when the array could not be reached or a shape could not be deleted.
bool RemoveBadStops(bool* failed) {
    bool removed = false;
    // Each round finds and deletes a single shape, because a delete shifts the array and makes
    // remembered indexes worthless. The loop ends when a scan finds nothing more to remove.
    for (int32_t next = -1;;) {
        int32_t doomed = -1;
        // Keeps the shape's identifier so that it can be put back if the delete fails.
        int32_t objectRef = 0;
        {
            ElementArray array;
            if (!array.ok()) {
                *failed = true;
                return removed;
            }
            // With next at -1 the scan starts at the first shape; after a failed delete it starts
            // just past the shape that would not go.
            for (int32_t i = std::max(next, array.lastConnector() + 1); i < array.count() && doomed < 0; ++i) {
                uint8_t* s = array.at(i);
                if (IsElementDeleted(s) || s[de::kKind] != kStopKind) continue;
                // Kept when its element record really is a Stop and no later shape repeats it.
                if (GetElementKind(ElementObjectId(s)) == kStopKind && !HasLaterShapeWithSameObject(array, i)) continue;
                doomed = i;
                objectRef = ElementInt(s, de::kObjectId);
                // Cuts the shape off from its element record before the delete, since another
                // shape may still name that record.
                SetElementInt(s, de::kObjectId, 0);
            }
        }
        if (doomed < 0) return removed;
        if (DeleteDiagramElement(doomed, nullptr, 0, 0) == 0) {
            removed = true;
            next = -1;  // the array moved: scan again from the first shape
            continue;
        }
        *failed = true;
        ElementArray array;
        if (array.valid(doomed)) SetElementInt(array.at(doomed), de::kObjectId, objectRef);
        // Passing over the shape that could not be deleted is what lets the loop finish; a restart
        // from the first shape would pick it again forever.
        next = doomed + 1;
    }
}

// Marks deleted every connector whose ends disagree with its link record; true when one was.
// `failed` is set when the array or a link record could not be read.
bool DropMisroutedConnectors(bool* failed) {
    bool any = false;
    ElementArray array;
    if (!array.ok()) {
        *failed = true;
        return false;
    }
    for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
        const uint8_t* c = array.at(i);
        if (IsElementDeleted(c) || ElementInt(c, de::kObjectId) == 0) continue;
        std::vector<uint8_t> link;
        const int32_t key = LinkKeyOf(c);
        const int32_t found = FindFirstRecord(kConnectorLinks, cl::key_index, &key, link);
        // A connector whose record is known to be missing is left alone here, as
        // DropConnectorsWithoutLinks deals with those. A lookup that was not answered sets
        // `failed`.
        if (found != repo_status::Ok) {
            *failed = *failed || !Answered(found);
            continue;
        }
        records::RecordView l(link.data(), link.size());
        const int32_t source = FindConnectorSource(i), target = FindConnectorTarget(i);
        bool wrong = false;
        // An end is compared when it is attached to a shape other than a junction. If the link
        // says 40 to 52 and the connector runs from element 40 to element 60, the source agrees,
        // the target does not, and the connector is dropped.
        if (source > 0 && !IsPhiLikeKind(array.at(source)[de::kKind]))
            wrong = ElementObjectId(array.at(source)) != l.get(cl::source);
        if (!wrong && target > 0 && !IsPhiLikeKind(array.at(target)[de::kKind]))
            wrong = ElementObjectId(array.at(target)) != l.get(cl::target);
        if (!wrong) continue;
        // Marking leaves all indexes in place, so the loop and the source and target lookups stay
        // valid. RepairConnectorLinks compacts the array afterwards.
        MarkElementDeleted(i);
        any = true;
    }
    return any;
}

}  // namespace

bool IsProcessConverted(int32_t step) { return IsConvertedIn(CurrentHeader(), step); }

void SetProcessConvertedFlag(int32_t step) {
    // Reads the header afresh instead of taking one from the caller, so flags and values written
    // by earlier steps of the same run are not overwritten.
    std::vector<uint8_t> header = CurrentHeader();
    if (header.empty() || step < 1 || step > 7) return;
    records::RecordSpan(header.data(), ph::size).set(kConvertedFlag[step - 1], 1);
    WriteCurrentProcessHeader(header.data());
}

void NormaliseConnectorLinks() {
    // A repair that could not be written is tried again at the next load.
    const int32_t status = UpdateEachRecord(kConnectorLinks, cl::key_index, false, [](uint8_t* r) {
        records::RecordSpan link(r, cl::size);
        // Marks 0 and 1 are kept; anything higher is reset, so 2 becomes 0.
        if (link.get(cl::mark) > 1) link.set(cl::mark, 0);
        // The string has the full width of the field, so each of its bytes is overwritten with
        // zero.
        link.set(cl::cleared_by_upgrade, std::string(cl::cleared_by_upgrade.width, '\0'));
        return true;
    });
    if (status == repo_status::Ok) SetProcessConvertedFlag(1);
}

void PurgeConnectorLinks() {
    if (PurgeLinks()) SetProcessConvertedFlag(2);
}

void CopyProcessNameToHeader() {
    std::vector<uint8_t> record(records::process_record::size.bytes, 0);
    std::vector<uint8_t> header = CurrentHeader();
    if (header.empty() || ReadOpenProcessRecord(CurrentProcessId(), record.data()) != 0) return;
    // The header field's width sets the length of the copy, which keeps it from running into the
    // header field behind the name.
    std::copy_n(record.begin() + records::process_record::name.offset, ph::name.width, header.begin() + ph::name.offset);
    // The name is written before the flag is set, because SetProcessConvertedFlag reads the header
    // again and writes it back whole. A failed write leaves the flag clear.
    if (WriteCurrentProcessHeader(header.data()) == 0) SetProcessConvertedFlag(3);
}

// Works in two passes: the first deletes links that belong to a decision their element no longer
// refers to, the second gives the remaining links of each decision element their choices. Any
// failed write returns before the flag is set.
void RepairDecisionLinks() {
    RepoTableLock byKey(kDecisionLinks, kDecisionLinkKeyIndex);
    RepoTableLock byElement(kDecisionLinks, kDecisionElementIndex);
    RepoTableLock elementsByKind(kElements, el::kind_index);
    if (byKey.failed() || byElement.failed() || elementsByKind.failed()) return;
    // A copy of the table, since the loop below deletes from the table it describes.
    Records links;
    if (CopyRecordsInIndexOrder(kDecisionLinks, kDecisionLinkKeyIndex, links) != repo_status::Ok) return;
    bool sound = true;
    for (const std::vector<uint8_t>& image : links) {
        records::RecordView link(image.data(), image.size());
        std::vector<uint8_t> element;
        const int32_t key = link.get(dl::element);
        if (FindFirstRecord(kElements, el::key_index, &key, element) != repo_status::Ok) continue;
        records::RecordView e(element.data(), element.size());
        // A decision element now pointing at definition 31 loses a link that still names decision
        // 30; a link naming 31 is kept. Links of elements of another kind are not touched.
        if (e.get(el::kind) != kDecisionKind || e.get(el::definition) == link.get(dl::decision)) continue;
        if (WriteRepoRecord(repo_write::Delete, kDecisionLinks, image.data()) != repo_status::Ok) return;
    }
    Records decisions;
    const int32_t kind = kDecisionKind;
    if (FindRecords(kElements, el::kind_index, &kind, decisions) != repo_status::Ok) decisions.clear();
    for (const std::vector<uint8_t>& image : decisions) {
        records::RecordView e(image.data(), image.size());
        int32_t trueChoice = 0, falseChoice = 0;
        GetBinaryChoices(e.get(el::definition), &trueChoice, &falseChoice);
        Records own;
        const int32_t key = e.get(el::key);
        if (FindRecords(kDecisionLinks, kDecisionElementIndex, &key, own) != repo_status::Ok) continue;
        // The first link found takes the true choice and the second the false one. With choices 5
        // and 6, own[0] gets 5, own[1] gets 6, and a third link would keep its values.
        for (size_t i = 0; i < own.size() && i < 2 && sound; ++i) {
            records::RecordSpan link(own[i].data(), own[i].size());
            link.set(dl::choice, i == 0 ? trueChoice : falseChoice);
            link.set(dl::decision, e.get(el::definition));
            sound = WriteRepoRecord(repo_write::Update, kDecisionLinks, own[i].data()) == repo_status::Ok;
        }
        if (!sound) return;
    }
    SetProcessConvertedFlag(4);
}

// Gives each annotation shape its own new copy of its long text and points both the shape and its
// element record at the copy. It collects the shapes, then copies the texts, then writes the new
// keys, so the element array is not held while texts are read and stored.
void UpgradeElementTextBlocks() {
    struct Moved {
        // newKey starts as the old text key and is replaced by the key of the copy; 0 then means
        // there is no copy, and the later loops skip the entry.
        int32_t slot, objectId, newKey;
    };
    std::vector<Moved> moved;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* s = array.at(i);
            if (IsElementDeleted(s) || s[de::kKind] != kAnnotationKind) continue;
            const int32_t textKey = ElementInt(s, de::kAux1);
            if (textKey == 0 || ElementInt(s, de::kObjectId) == 0) continue;
            moved.push_back({i, ElementObjectId(s), textKey});
        }
    }
    bool written = true;
    for (Moved& m : moved) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(m.newKey, &length, 1);
        // One less than the length read is stored, so a length of 120 goes in as 119 and a length
        // of 0 stays 0 instead of turning negative.
        m.newKey = text ? StoreNewLongText(&text, length > 0 ? length - 1 : 0, 1) : 0;
        // A text that was read but not stored counts as a failure. A text that could not be read
        // leaves the shape's old key in place and does not hold back the flag.
        if (text && m.newKey == 0) written = false;
        // StoreNewLongText receives the address of the handle and may change it, so the handle is
        // tested again before it is freed.
        if (text) GlobalFree(text);
    }
    {
        // The slots were noted while an earlier ElementArray was open; they hold because nothing
        // in between adds, removes or compacts elements.
        ElementArray array;
        for (const Moved& m : moved)
            if (m.newKey != 0 && array.valid(m.slot)) SetElementInt(array.at(m.slot), de::kAux1, m.newKey);
    }
    for (const Moved& m : moved) {
        if (m.newKey == 0) continue;
        std::vector<uint8_t> element;
        const int32_t key = m.objectId;
        const int32_t found = FindFirstRecord(kElements, el::key_index, &key, element);
        if (found != repo_status::Ok) {
            // An element known to be missing has nothing to update and does not block the flag; a
            // lookup that failed does.
            written = written && Answered(found);
            continue;
        }
        records::RecordSpan e(element.data(), element.size());
        if (e.get(el::kind) != kAnnotationKind) continue;
        e.set(el::long_text, m.newKey);
        if (WriteRepoRecord(repo_write::Update, kElements, element.data()) != repo_status::Ok) written = false;
    }
    if (written) SetProcessConvertedFlag(5);
}

// Repairs connectors without an object id that lead into multiple instance shapes. One that comes
// straight from an ordinary shape is removed; one that comes from a junction takes over the
// identifier of the connector feeding that junction whose link record names this instance as its
// target.
void RepairMultiInstanceConnectors() {
    bool any = false;
    bool read = true;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* shape = array.at(i);
            if (IsElementDeleted(shape) || shape[de::kKind] != kMultipleInstanceKind) continue;
            const int32_t instanceId = ElementObjectId(shape);
            if (ElementInt(shape, de::kObjectId) == 0) continue;
            for (const int32_t into : ShapeConnectors(shape, false, 1)) {
                uint8_t* connector = array.at(into);
                if (ElementInt(connector, de::kObjectId) != 0) continue;
                const int32_t source = FindConnectorSource(into);
                // Without an attached source that has an object id there is nothing to judge the
                // connector by, so it stays as it is.
                if (source <= 0 || ElementInt(array.at(source), de::kObjectId) == 0) continue;
                if (!IsPhiLikeKind(array.at(source)[de::kKind])) {
                    MarkElementDeleted(into);
                    any = true;
                    continue;
                }
                for (const int32_t intoSource : ShapeConnectors(array.at(source), false, 1)) {
                    const uint8_t* candidate = array.at(intoSource);
                    std::vector<uint8_t> link;
                    const int32_t key = LinkKeyOf(candidate);
                    if (ElementInt(candidate, de::kObjectId) == 0) continue;
                    const int32_t found = FindFirstRecord(kConnectorLinks, cl::key_index, &key, link);
                    if (found != repo_status::Ok) {
                        read = read && Answered(found);
                        continue;
                    }
                    // A junction may be fed by connectors for several targets. For instance 70, a
                    // feeding connector whose link targets 81 is passed over and one whose link
                    // targets 70 supplies the identifier.
                    if (records::RecordView(link.data(), link.size()).get(cl::target) != instanceId) continue;
                    // Copies the raw field rather than the lookup key, so both connectors carry
                    // the same identifier and share one link record.
                    SetElementInt(connector, de::kObjectId, ElementInt(candidate, de::kObjectId));
                    break;
                }
            }
        }
    }
    if (any) CompactDiagramElements();
    if (read) SetProcessConvertedFlag(6);
}

void RepairConnectorLinks() {
    // Comes first so that connectors without a link record are gone before the routing check,
    // which cannot judge them.
    bool failed = !PurgeLinks();
    // The two repairs can set `failed` but never clear it, so a failed purge still keeps the flag
    // clear after they succeed.
    const bool stopsRemoved = RemoveBadStops(&failed);
    const bool connectorsRemoved = DropMisroutedConnectors(&failed);
    // One message covers both kinds of removal, and an untouched diagram shows none.
    if (stopsRemoved || connectorsRemoved) {
        CompactDiagramElements();
        ShowCatalogError(0, kConnectorsRemovedMessage, 0);
    }
    if (!failed) SetProcessConvertedFlag(7);
}

// Splits each event into the event itself and a definition record it refers to, and copies the
// event's links for the definition. There is no header flag for this; the definitions found in the
// table show that it has run.
void RenumberEvents() {
    RepoTableLock byKey(kEvents, ev::key_index);
    RepoTableLock byRole(kEvents, ev::role_index);
    if (byKey.failed() || byRole.failed()) return;
    Records definitions;
    const int32_t role = kEventDefinitionRole;
    if (FindRecords(kEvents, ev::role_index, &role, definitions) == repo_status::Ok && !definitions.empty()) return;
    Records events;
    if (CopyRecordsInIndexOrder(kEvents, ev::key_index, events) != repo_status::Ok || events.empty()) return;
    RepoTableLock linksByKey(kEventLinks, records::table_106::key_index);
    RepoTableLock linksByEvent(kEventLinks, 1);
    // The next keys are asked for once and counted up locally. With events 1 and 2 and a next key
    // of 3, the definitions become 3 and 4, event 1 refers to 3 and event 2 to 4.
    int32_t nextEvent = NextRepoKey(kEvents);
    // The 0 is never used as a key, because the loop skips all link work when this lock failed.
    int32_t nextLink = linksByKey.failed() ? 0 : NextRepoKey(kEventLinks);
    for (std::vector<uint8_t>& image : events) {
        records::RecordSpan event(image.data(), image.size());
        std::vector<uint8_t> copy = image;
        records::RecordSpan definition(copy.data(), copy.size());
        const int32_t definitionKey = nextEvent++;
        definition.set(ev::key, definitionKey);
        definition.set(ev::role, kEventDefinitionRole);
        definition.set(ev::definition, definitionKey);
        if (WriteRepoRecord(repo_write::Add, kEvents, copy.data()) != repo_status::Ok) break;
        // Set after the definition was added, so an event does not come to refer to a definition
        // that could not be written.
        event.set(ev::definition, definitionKey);
        WriteRepoRecord(repo_write::Update, kEvents, image.data());
        if (linksByKey.failed() || linksByEvent.failed()) continue;
        Records links;
        const int32_t eventKey = event.get(ev::key);
        if (FindRecords(kEventLinks, 1, &eventKey, links) != repo_status::Ok) continue;
        for (std::vector<uint8_t>& l : links) {
            // Copied before the original gets its new successor, so the copy keeps the old one. If
            // link 7 belongs to event 1, whose definition is 3, and the next link key is 9, the
            // copy becomes link 9 of event 3 and link 7 gets successor 9.
            std::vector<uint8_t> linkCopy = l;
            bytes::store_i32(linkCopy.data(), records::table_106::key.offset, nextLink);
            bytes::store_i32(linkCopy.data(), records::table_106::event.offset, definitionKey);
            bytes::store_i32(l.data(), records::table_106::successor.offset, nextLink);
            ++nextLink;
            WriteRepoRecord(repo_write::Update, kEventLinks, l.data());
            WriteRepoRecord(repo_write::Add, kEventLinks, linkCopy.data());
        }
    }
    // Reached only when events were there to split; the early returns above leave the process
    // unsaved.
    SaveProcess(CurrentProcessId(), true);
}

void RaiseProcessLimits() {
    std::vector<uint8_t> header = CurrentHeader();
    if (header.empty()) return;
    records::RecordSpan h(header.data(), ph::size);
    bool changed = false;
    if (h.get(ph::count) < 0) {
        h.set(ph::count, 0);
        changed = true;
    }
    for (records::FloatField f : {ph::volume, ph::kept_positive(0), ph::kept_positive(1), ph::kept_positive(2),
                                  ph::kept_positive(3), ph::kept_positive(4)}) {
        // Zero and negative values are raised to 1e-10, and so is a value that is not a number,
        // because its comparison is false too.
        if (h.get(f) >= kSmallestValue) continue;
        h.set(f, kSmallestValue);
        changed = true;
    }
    // The header is written back only if a value was corrected, so a process within the limits is
    // left alone.
    if (changed) WriteCurrentProcessHeader(header.data());
}

// Runs at the end of the full sequence and is also installed as a hook of its own, so it must not
// rely on the flagged steps having run just before.
void EnsureProcessEventsAndLimits() {
    EnsureProcessEvents();
    RaiseProcessLimits();
    // Process elements whose process no longer exists.
    PropagateRepoObjectChange(30, 0);
}

void ProcessUpgradeSequence() {
    // The process file's copies of names and values follow the organisation as it is now.
    RefreshElementsFromRepository(0);
    // The flags as loaded: each step sets only its own.
    const std::vector<uint8_t> loaded = CurrentHeader();
    // Answers from the header as it was loaded, so a flag set during this run does not affect the
    // decisions below. If the header could not be read, each step counts as not converted and is
    // run.
    auto converted = [&loaded](int32_t step) { return IsConvertedIn(loaded, step); };
    // The steps do not run in the order of their numbers: 4, 3, 2, 1, then 5, 6 and 7. Step 7
    // follows step 6 so that its link and routing checks also cover the identifiers which step 6
    // has just given to connectors.
    if (!converted(4)) RepairDecisionLinks();
    if (!converted(3)) CopyProcessNameToHeader();
    if (!converted(2)) PurgeConnectorLinks();
    if (!converted(1)) NormaliseConnectorLinks();
    if (!converted(5)) UpgradeElementTextBlocks();
    if (!converted(6)) RepairMultiInstanceConnectors();
    if (!converted(7)) RepairConnectorLinks();
    // Called without a flag test, since it looks for existing definitions itself.
    RenumberEvents();
    EnsureProcessEventsAndLimits();
}

// The first hook is the whole sequence, the second just the events and limits part.
void InstallProcessUpgradeSteps() { SetProcessUpgradeHooks(ProcessUpgradeSequence, EnsureProcessEventsAndLimits); }
