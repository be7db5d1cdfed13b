// The drawing check that runs before a process is saved and on the frame's check command: damage
// that editing can leave behind in the diagram and its process records is found, repaired where it
// can be, and told. Interactively each finding gets its own box; in save mode (the save's hook) the
// findings that need the user and the quiet repairs are each summed up in one box, and the passes
// that save every process of the organisation keep even those to themselves. The answer never stops
// a save.
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_passes.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <vector>

namespace de = diagram_element;

namespace {

namespace er = records::element_record;
namespace pr = records::process_record;

// Examines the current drawing and the records behind it, and repairs what it can.
// CheckDrawingConsistency runs the steps in a fixed order: bounds, deleted elements and undefined
// connectors first, then element and process records, choices, phantom records and domain
// settings. In save mode a finding in the drawing itself skips the pass over the element records,
// while the later repairs still run. The smaller checks mostly answer 1 or 0 for "found" or
// "repaired", and the main function turns these into message boxes. It is installed as the save's
// hook when the program's static objects are initialised.
constexpr int32_t kCheckElementTable = 15;
constexpr int32_t kCheckElementKeyField = 1;
constexpr int32_t kCheckElementKindField = 20;
constexpr int32_t kCheckDecisionLinkTable = 41;
constexpr int32_t kCheckDecisionLinkElementField = 3;
constexpr int32_t kDomainSettingTable = 94;
constexpr int32_t kDomainSettingElementField = 1;
constexpr uint8_t kCheckTaskKind = 1;
constexpr uint8_t kCheckExternalProcessKind = 3;
constexpr uint8_t kCheckProcessKind = 4;
constexpr uint8_t kCheckExternalEntityKind = 5;
constexpr uint8_t kCheckChoiceKind = 12;
constexpr uint8_t kCheckProcessReferenceKind = 19;

// Texts of the check (string resources).
constexpr UINT kUndefinedLinesString = 4001;
constexpr UINT kPhantomsString = 4002;
constexpr UINT kUnerasedLinesString = 4003;
constexpr UINT kStructuresString = 4005;
constexpr UINT kRepairedOnSaveString = 4006;
constexpr UINT kNoErrorsString = 4007;
constexpr UINT kChoicesString = 4008;
constexpr UINT kNeedsUserString = 4009;
constexpr UINT kDomainSettingString = 4010;
constexpr UINT kDrawingErrorString = 4011;
constexpr UINT kProductNameString = 26601;

// The buffer starts zeroed, so a string that cannot be loaded gives an empty text; one longer than
// 255 characters is cut.
std::string CheckString(UINT id) {
    char text[256] = {};
    LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
    return text;
}

void ShowCheckError(HWND owner, UINT id) { ShowErrorBox(owner, CheckString(id).c_str(), 0, MB_OK | MB_ICONSTOP); }

// True when an edge exceeds 65535, the edges are out of order, or the kind lies outside 1 to 20.
// The order is compared unsigned, so a negative left beside a positive right is caught too: -5
// becomes 4294967291, which is greater than 100. Top and bottom are not compared for connectors,
// which may run upwards.
bool BreaksBounds(const uint8_t* e) {
    for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom}) {
        if (ElementInt(e, offset) > 65535) return true;
    }
    if (static_cast<uint32_t>(ElementInt(e, de::kLeft)) > static_cast<uint32_t>(ElementInt(e, de::kRight))) return true;
    if (e[de::kKind] != de::kConnectorKind &&
        static_cast<uint32_t>(ElementInt(e, de::kTop)) > static_cast<uint32_t>(ElementInt(e, de::kBottom)))
        return true;
    return e[de::kKind] == 0 || e[de::kKind] > 20;
}

// The object id of the shape at the index; 0 for no shape.
int32_t ObjectIdOfShape(int32_t index) {
    ElementArray array;
    return index > 0 && array.isElement(index) ? ElementObjectId(array.at(index)) : 0;
}

// Deletes the domain settings of the element after the first `keep`; a failed delete ends the walk
// and sets `failed`. The number deleted.
int32_t DeleteDomainSettings(int32_t elementKey, int32_t keep, bool* failed) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kDomainSettingTable, kDomainSettingElementField, elementKey, found)) return 0;
    int32_t deleted = 0;
    // The settings that stay are the first ones in the order found: with three settings and keep
    // 1, the second and third are deleted and 2 is returned. A negative keep counts as 0, since
    // the cast to size_t would otherwise make it huge.
    for (size_t i = static_cast<size_t>(keep < 0 ? 0 : keep); i < found.size(); ++i) {
        if (WriteRepoRecordLocked(repo_write::Delete, kDomainSettingTable, found[i].data()) != 0) {
            if (failed) *failed = true;
            break;
        }
        ++deleted;
    }
    return deleted;
}

// Every save of a process examines its drawing first, wherever the save is asked for.
[[maybe_unused]] const bool kDrawingCheckedBeforeEverySave =
    (SetProcessDrawingCheckHook(CheckDrawingConsistency), true);

}  // namespace

// Stops at the first element out of bounds. Elements marked deleted are examined as well.
int32_t CheckDiagramBounds() {
    ElementArray array;
    if (!array.ok()) return 0;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        if (BreaksBounds(array.at(i))) return 1;
    }
    return 0;
}

int32_t FindShapeOfObject(int32_t kind, int32_t objectId) {
    // Kinds 3 and 19 are looked for among the shapes of kind 5, so a caller can pass the kind from
    // the element record unchanged.
    if (kind == kCheckExternalProcessKind || kind == kCheckProcessReferenceKind) kind = kCheckExternalEntityKind;
    ElementArray array;
    if (!array.ok()) return 0;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        // The id is compared by its low 16 bits, so key 65541 matches a shape with id 5. Deleted
        // shapes match too, unlike in FindProcessShape. Index 0 can mean "none" because the search
        // starts after the connectors.
        if (e[de::kKind] == kind && ElementObjectId(e) == (objectId & 0xFFFF)) return i;
    }
    return 0;
}

int32_t FindProcessShape() {
    ElementArray array;
    if (!array.ok()) return 0;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if (e[de::kKind] == kCheckProcessKind && !IsElementDeleted(e)) return i;
    }
    return 0;
}

int32_t HighlightUndefinedConnectors() {
    int32_t last;
    {
        ElementArray array;
        // Without a usable array, last lies just before the first element, so the loop below does
        // not run.
        last = array.ok() ? array.lastConnector() : de::kFirstElement - 1;
    }
    int32_t highlighted = 0;
    for (int32_t c = de::kFirstElement; c <= last; ++c) {
        {
            ElementArray array;
            if (!array.valid(c) || ElementObjectId(array.at(c)) != 0 || IsElementDeleted(array.at(c))) continue;
        }
        // A connector without an object id is marked when both its ends lie on shapes that have
        // one. With an end on no shape, or on a shape whose id is 0, it is passed over. The array
        // object is closed around these lookups and opened again to set the mark.
        if (ObjectIdOfShape(FindConnectorSource(c)) == 0 || ObjectIdOfShape(FindConnectorTarget(c)) == 0) continue;
        ElementArray array;
        array.at(c)[de::kHighlight] = 1;
        highlighted = 1;
    }
    // The repaint comes even when nothing was marked in this call.
    RepaintCurrentDiagram();
    return highlighted;
}

int32_t HasDeletedElements() {
    ElementArray array;
    if (!array.ok()) return 0;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        if (array.at(i)[de::kState] == de::kDeletedMark) return 1;
    }
    return 0;
}

// Brings the decision key in each choice's record into line with the decision the drawing shows
// for it, then does the same for the choice's decision links. A choice whose own record cannot be
// written keeps its links as they were, so links are not moved ahead of their element.
int32_t RepairChoiceDecisionKeys() {
    const uint8_t choiceKind = kCheckChoiceKind;
    std::vector<std::vector<uint8_t>> choices;
    // Table 15 stays locked for the whole repair, and its records are written with
    // WriteRepoRecord; table 41 is not locked here, so its links go through WriteRepoRecordLocked.
    RepoTableLock elements(kCheckElementTable, kCheckElementKeyField);
    if (elements.failed() || !FindRecordsLocked(kCheckElementTable, kCheckElementKindField, choiceKind, choices)) return 0;
    int32_t repaired = 0;
    for (std::vector<uint8_t>& choice : choices) {
        records::RecordSpan c(choice.data(), er::size);
        const int32_t decision = GetDecisionOfChoice(c.get(er::key));
        // A drawing that names no decision for the choice has nothing to correct it with.
        if (decision == 0 || decision == c.get(er::related_element)) continue;
        c.set(er::related_element, decision);
        if (WriteRepoRecord(repo_write::Update, kCheckElementTable, choice.data()) != 0) continue;
        repaired = 1;
        std::vector<std::vector<uint8_t>> links;
        FindRecordsLocked(kCheckDecisionLinkTable, kCheckDecisionLinkElementField, c.get(er::key), links);
        for (std::vector<uint8_t>& link : links) {
            records::RecordSpan l(link.data(), records::decision_link_record::size);
            if (l.get(records::decision_link_record::decision_element) == decision) continue;
            l.set(records::decision_link_record::decision_element, decision);
            WriteRepoRecordLocked(repo_write::Update, kCheckDecisionLinkTable, link.data());
        }
    }
    return repaired;
}

int32_t TrimElementDomainSettings(int32_t elementKey, int32_t keep) {
    return DeleteDomainSettings(elementKey, keep, nullptr) > 0 ? 1 : 0;
}

// Finds the element key of the first setting in index order whose element is neither a task nor a
// process. The walk still runs to its end, but later records are ignored once a key is held.
int32_t FindStrayDomainSetting() {
    int32_t stray = 0;
    // Settings of element key 0 are not strays: one of them may stay.
    WalkTableInIndexOrder(kDomainSettingTable, 0, [&stray](const uint8_t* r) {
        const int32_t element = bytes::load_i32(r, records::workflow_settings_record::element.offset);
        if (stray != 0 || element == 0) return;
        const int32_t kind = GetElementKind(element);
        if (kind != kCheckTaskKind && kind != kCheckProcessKind) stray = element;
    });
    return stray;
}

// Works in three steps: tasks and processes keep one setting each, element key 0 keeps one, and
// strays lose all of theirs. The answer is 1 when at least one setting was deleted, even if a
// later failure cut the trim short.
int32_t TrimDomainSettings() {
    std::vector<std::vector<uint8_t>> elements;
    if (CopyRecordsInIndexOrder(kCheckElementTable, kCheckElementKeyField, elements) != 0) return 0;
    bool failed = false;
    int32_t deleted = 0;
    for (const std::vector<uint8_t>& e : elements) {
        const uint8_t kind = e[er::kind.offset];
        if (kind != kCheckTaskKind && kind != kCheckProcessKind) continue;
        deleted += DeleteDomainSettings(bytes::load_i32(e.data(), er::key.offset), 1, &failed);
        if (failed) return deleted > 0 ? 1 : 0;
    }
    deleted += DeleteDomainSettings(0, 1, &failed);
    // A setting that cannot be deleted would be found again: the first failure ends the trim.
    while (!failed) {
        // The search starts afresh after each stray element is cleared, so nothing is deleted
        // while the table is being walked.
        const int32_t stray = FindStrayDomainSetting();
        if (stray == 0) break;
        const int32_t n = DeleteDomainSettings(stray, 0, &failed);
        // A stray whose settings could not be looked up deletes nothing and sets no failure;
        // without this exit the same key would be found again without end.
        if (n == 0) break;
        deleted += n;
    }
    return deleted > 0 ? 1 : 0;
}

// Gathers the texts of the two drawing checks without showing a box. It is not free of effects:
// HighlightUndefinedConnectors marks the connectors it finds and repaints the diagram.
std::vector<std::string> DrawingCheckFindings() {
    std::vector<std::string> findings;
    if (CheckDiagramBounds() == 1) findings.push_back(CheckString(kDrawingErrorString));
    if (HighlightUndefinedConnectors() == 1) findings.push_back(CheckString(kUndefinedLinesString));
    return findings;
}

// Save mode is any value other than 0. The flag attention is set in save mode alone, so an
// interactive check answers 0 even after it has shown errors; a save gets 1 when a finding was
// left for the user.
int32_t CheckDrawingConsistency(HWND owner, int32_t saveMode) {
    const bool interactive = saveMode == 0;
    const bool quiet = IsProcessPassRunning();
    bool attention = false, structures = false, phantoms = false;
    bool anything = false;
    MarkProcessDiagramState();

    if (CheckDiagramBounds() == 1) {
        anything = true;
        if (interactive)
            ShowCheckError(owner, kDrawingErrorString);
        else
            attention = true;
    }
    bool reachedRecords = true;
    if (HasDeletedElements() == 1) {
        anything = true;
        if (!interactive) {
            attention = true;
            reachedRecords = false;
        } else {
            // Interactively the deleted elements are removed from the array at once, so the checks
            // below see the compacted drawing. In save mode they stay and are reported as needing
            // the user.
            CompactDiagramElements();
            SetDialogChanged(CurrentDiagramWindow());
            ShowCheckError(owner, kUnerasedLinesString);
        }
    }
    // A bounds error in save mode stops here: shapes in a damaged drawing are no sound basis for
    // calling records phantoms and deleting them.
    if (reachedRecords && !interactive && attention) reachedRecords = false;
    if (reachedRecords && HighlightUndefinedConnectors() == 1) {
        anything = true;
        if (!interactive) {
            attention = true;
            reachedRecords = false;
        } else {
            ShowCheckError(owner, kUndefinedLinesString);
        }
    }

    std::vector<int32_t> phantomKeys;
    if (reachedRecords) {
        const int32_t fallback = FindDefaultStructureKey();
        UpdateRecordsInIndexOrder(kCheckElementTable, kCheckElementKeyField, [&](uint8_t* e) {
            records::RecordSpan r(e, er::size);
            const int32_t key = r.get(er::key);
            const uint8_t kind = r.get(er::kind);
            // A record without a shape in the drawing is a phantom. Its key is noted and the
            // record is deleted further down, after this walk over the same table has ended.
            if (FindShapeOfObject(kind, key) == 0) {
                phantomKeys.push_back(key);
                phantoms = true;
            }
            if (kind != kCheckTaskKind && kind != kCheckProcessKind) return;
            // Without a fallback structure a key is left as it is, and nothing is said to be adjusted.
            for (records::Int32Field field : {er::input_field, er::output_field}) {
                // With a fallback structure of 12, a field holding an unusable 30 becomes 12,
                // while a field already holding 12 is skipped without a test.
                if (fallback == 0 || r.get(field) == fallback || IsUnusableStructureRef(r.get(field)) == 0) continue;
                r.set(field, fallback);
                structures = true;
            }
        });
    }
    {
        const int32_t id = CurrentProcessId();
        std::vector<uint8_t> process(pr::size.bytes);
        // The open process's own two structure references get the same treatment, even when the
        // element records were skipped. The record is written back when one of them changed.
        if (id != 0 && ReadOpenProcessRecord(id, process.data()) == 0) {
            records::RecordSpan p(process.data(), pr::size);
            const int32_t fallback = FindDefaultStructureKey();
            bool changed = false;
            for (records::Int32Field field : {pr::first_structure, pr::second_structure}) {
                if (fallback == 0 || p.get(field) == fallback || IsUnusableStructureRef(p.get(field)) == 0) continue;
                p.set(field, fallback);
                structures = changed = true;
            }
            if (changed) WriteOpenProcessRecord(id, process.data());
        }
    }
    const bool choicesRepaired = RepairChoiceDecisionKeys() == 1;
    if (choicesRepaired) {
        // Repairs flag the diagram window as changed in interactive mode; during a save that flag
        // is left alone.
        if (interactive) SetDialogChanged(CurrentDiagramWindow());
        if (!quiet) ShowCheckError(owner, kChoicesString);
    }
    if (structures && interactive) {
        SetDialogChanged(CurrentDiagramWindow());
        if (!quiet) ShowCheckError(owner, kStructuresString);
    }
    // In save mode the summary comes before anything called a phantom is deleted.
    if (!interactive && !quiet) {
        if (attention) ShowCheckError(owner, kNeedsUserString);
        if (structures || phantoms) ShowCheckError(owner, kRepairedOnSaveString);
    }
    if (phantoms) {
        for (int32_t key : phantomKeys) DeleteElementRecordThroughHook(key, 1, 0);
        if (interactive) {
            SetDialogChanged(CurrentDiagramWindow());
            if (!quiet) ShowCheckError(owner, kPhantomsString);
        }
    }
    if (TrimDomainSettings() == 1) {
        if (interactive) {
            SetDialogChanged(CurrentDiagramWindow());
            ShowCheckError(owner, kDomainSettingString);
        }
    } else if (interactive && !quiet && !anything && !attention && !structures && !phantoms && !choicesRepaired) {
        const std::string caption = CheckString(kProductNameString);
        MessageBoxA(owner, CheckString(kNoErrorsString).c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    // Choices, structures, phantoms and domain settings do not affect the answer, since they are
    // repaired here.
    return attention ? 1 : 0;
}
