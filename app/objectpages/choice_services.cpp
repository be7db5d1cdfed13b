// Record helpers of the decision and procedure pages that libraries reach through host services,
// and what the decision element stores need around the decisions, choices and decision links.
#include "app/objectpages/choice_services.h"
#include "app/objectpages/element_services.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/task/task_pages.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

// Keeps decisions, their choices, the elements that show them and the links that leave them in
// step, and answers lookups about those elements. The dialogs leave their prepared records and the
// edited shape in DecisionWorking, from which StoreDecisionRecord and FindDecisionShape take them.
// Percentages travel from an element's bytes 263 and 360 into new choices, links or sibling
// elements, and back from a choice into its elements. The storing functions stop at the first
// failed status, and nothing here undoes the writes made before it.
constexpr int32_t kProcedureDetails = 80;
constexpr int32_t kProcessField = 5;
constexpr int32_t kChoices = 47;
constexpr int32_t kDecisions = 39;
constexpr int32_t kChoiceElements = 15;
constexpr int32_t kChoiceLinkTable = 41;
constexpr int32_t kByDecisionElement = records::element_record::related_element_index;  // byte 384

int32_t AddChoice(int32_t decisionKey, const char* name, uint8_t outcome, float percentage) {
    namespace c = records::choice_table;
    records::RecordBuffer r(c::size);
    const int32_t key = NextRepoKey(kChoices);
    // A key of 0 means none could be had, so the call ends before anything is written.
    if (key == 0) return repo_status::NoMemory;
    r.set(c::key, key);
    r.set(c::name, name);
    r.set(c::decision, decisionKey);
    r.set(c::percentage, percentage);
    r.set(c::outcome, outcome);
    return WriteRepoRecord(repo_write::Add, kChoices, r.data());
}

// The reset goes through the function because a plain assignment would drop the handles of the row
// blocks without freeing them.
const win32::ResetRegistration kResetDecisionWorking([] { ResetDecisionWorking(); });

// The elements under a decision element (table 15, index 34 on byte 384).
bool ElementsUnderDecision(int32_t decisionElementKey, std::vector<std::vector<uint8_t>>& out) {
    return FindRecordsLocked(kChoiceElements, kByDecisionElement, decisionElementKey, out);
}

// The length test lets callers read fixed offsets such as 353 and 384 without checks of their own;
// `out` is left as it was on failure.
bool ReadElementByKey(int32_t key, std::vector<uint8_t>& out) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(kChoiceElements, 1, key, found) || found.empty() || found.front().size() < 667)
        return false;
    out = std::move(found.front());
    return true;
}

// The count stays 0 until the block is filled, so each early return gives a null handle with a
// matching count. A negative index, which a failed shape search yields, is simply no tasks. The
// block is returned unlocked, so the caller locks it to read it.
HGLOBAL UpstreamPairs(int32_t diagramIndex, int32_t* count) {
    *count = 0;
    if (diagramIndex < 0) return 0;
    const std::vector<int32_t> ids = ListPrecedingTasksAll(diagramIndex);
    if (ids.empty()) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ids.size() * 8);
    auto* pairs = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!pairs) {
        if (block) GlobalFree(block);
        return 0;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // Three ids make 24 bytes: the last pair has its key at 16 and its field at 20.
        bytes::store_i32(pairs, i * 8, ids[i]);
        bytes::store_i32(pairs, i * 8 + 4, GetElementInputOrOutputField(ids[i], 1));
    }
    GlobalUnlock(block);
    *count = static_cast<int32_t>(ids.size());
    return block;
}

}  // namespace

int32_t FindPairedRecordId(int32_t key, int32_t id) {
    if (key == 0) return 0;
    int32_t code = LockRepoTable(kProcedureDetails, kProcessField);
    if (code == repo_lock::Failed) return 0;
    std::vector<std::vector<uint8_t>> found;
    int32_t result = 0;
    if (FindRecords(kProcedureDetails, kProcessField, &key, found) == repo_status::Ok) {
        for (const auto& r : found) {
            int32_t other = records::RecordView(r.data(), r.size()).get(records::procedure_detail_table::procedure);
            // There is no break, so later records overwrite earlier ones: procedures 5, 7 and 9
            // with an `id` of 9 give 7.
            if (other != id) result = other;
        }
    }
    ReleaseRepoTable(code, kProcedureDetails, kProcessField);
    return result;
}

// When the second write fails the Yes choice is already stored, so calling again would add another
// one.
int32_t AddYesNoChoices(int32_t decisionKey, float yesPercentage, float noPercentage) {
    int32_t status = AddChoice(decisionKey, "Yes", 1, yesPercentage);
    if (status != repo_status::Ok) return status;
    return AddChoice(decisionKey, "No", 0, noPercentage);
}

DecisionWorkingData& DecisionWorking() {
    static DecisionWorkingData data;
    return data;
}

void ResetDecisionWorking() {
    DecisionWorkingData& d = DecisionWorking();
    // The blocks must be freed before the assignment below overwrites their handles. That
    // assignment also sets the edited shape back to -1, so a second reset finds nothing to free.
    for (HGLOBAL rows : d.rows)
        if (rows) GlobalFree(rows);
    d = DecisionWorkingData{};
}

int32_t FindDecisionShape(int32_t elementKey, int32_t kind) {
    const int32_t edited = DecisionWorking().diagramIndex;
    if (edited >= 0) {
        ElementArray array;
        if (array.isElement(edited) && array.at(edited)[diagram_element::kKind] == kind) {
            const int32_t object = ElementObjectId(array.at(edited));
            // An object id of 0 matches whatever the key, so an edited shape that carries no
            // object yet is still found. This comes before the range test below, which applies
            // just to the search by object.
            if (object == 0 || object == elementKey) return edited;
        }
    }
    // A shape carries the low 16 bits of its object: a larger key is no shape's.
    if (elementKey <= 0 || elementKey > 0xFFFF) return -1;
    // Without the range test, key 65541, whose low 16 bits are 5, could be confused with object 5.
    return FindElementOfObject(elementKey, kind);
}

// Mode 1 stores the record from the working data and uses the element just for its percentages;
// mode 2 ignores the working data and takes key and name from the element. Any other mode returns
// 0 with nothing written.
int32_t StoreDecisionRecord(const uint8_t* element, int32_t mode) {
    namespace d = records::decision_table;
    DecisionWorkingData& w = DecisionWorking();
    // Held to the write-back: a table loaded for one write alone would be closed again before it.
    RepoTableLock decisions(kDecisions, 0);
    RepoTableLock choices(kChoices, 0);
    if (mode == 1) {
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kDecisions, w.decision)) return status;
    } else if (mode == 2) {
        int32_t key = bytes::load_i32(element, 8);
        std::vector<uint8_t> decision;
        if (const int32_t status = FindFirstRecord(kDecisions, 0, &key, decision)) return status;
        std::memcpy(decision.data() + d::name.offset, element + 12, 35);
        // The copy brings 35 bytes, so the 36th is set to zero to end a name that fills them all.
        decision[d::name.offset + 35] = 0;
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kDecisions, decision.data())) return status;
        HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
        // Runs after the update has succeeded, so a failed write returns before the open processes
        // are told of the new name.
        NotifyDefinitionChanged(8, key);
        SetCursor(previous);
    } else {
        return 0;
    }
    if (const int32_t status = RunRepoRequest(repo_op::WriteBack, kDecisions, 0, 0, nullptr).status) return status;
    // Renames and decisions of another class end here; choices are added just for a new decision
    // of class 2.
    if (mode != 1 || w.decision[d::decision_class.offset] != 2) return 0;
    float yes = bytes::load_f32(element, 263);
    float no = bytes::load_f32(element, 360);
    if (yes == 0.0f) yes = 50.0f;
    if (no == 0.0f) no = 50.0f;
    if (const int32_t status = AddYesNoChoices(bytes::load_i32(w.decision, 0), yes, no)) return status;
    return RunRepoRequest(repo_op::WriteBack, kChoices, 0, 0, nullptr).status;
}

// A link does not hold the outcome itself: it is looked up through the choice key in the link's
// first four bytes. Links already changed keep the new value when a later write fails.
int32_t SetLinkPercentByOutcome(int32_t elementKey, float value, int32_t outcome) {
    std::vector<std::vector<uint8_t>> links;
    if (!FindRecordsLocked(kChoiceLinkTable, 3, elementKey, links)) return repo_status::NotLoaded;
    for (auto& link : links) {
        if (GetChoiceOutcome(bytes::load_i32(link.data(), 0)) != outcome) continue;
        bytes::store_f32(link.data(), 16, value);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kChoiceLinkTable, link.data())) return status;
    }
    return 0;
}

int32_t SetDecisionLinkPercents(const uint8_t* element) {
    const int32_t key = bytes::load_i32(element, 4);
    // A choice element has a single percentage, at byte 263, which goes to its links of outcome 2.
    // For a decision element with 70 at byte 263 and 30 at byte 360, the lines below give 70 to
    // outcome 1 and 30 to outcome 0.
    if (element[350] == 12) return SetLinkPercentByOutcome(key, bytes::load_f32(element, 263), 2);
    if (const int32_t status = SetLinkPercentByOutcome(key, bytes::load_f32(element, 263), 1)) return status;
    return SetLinkPercentByOutcome(key, bytes::load_f32(element, 360), 0);
}

int32_t CopyChoicePercentToTwins(const uint8_t* element) {
    const int32_t key = bytes::load_i32(element, 4);
    const int32_t choice = bytes::load_i32(element, 8);
    const float percent = bytes::load_f32(element, 263);
    std::vector<std::vector<uint8_t>> under;
    if (!ElementsUnderDecision(bytes::load_i32(element, 384), under)) return repo_status::NotLoaded;
    for (auto& twin : under) {
        // Skips the element itself and siblings of other choices: from element 20 of choice 5,
        // with siblings 21 of choice 5 and 22 of choice 6, just 21 is changed. The length test
        // comes first because the other tests read fixed offsets.
        if (twin.size() < 667 || twin[350] != 12 || bytes::load_i32(twin.data(), 4) == key ||
            bytes::load_i32(twin.data(), 8) != choice)
            continue;
        bytes::store_f32(twin.data(), 263, percent);
        if (const int32_t status = StoreChoiceElement(twin.data(), 2)) return status;
    }
    return 0;
}

int32_t RefreshChoiceElementsOfDecision(int32_t decisionElementKey) {
    std::vector<std::vector<uint8_t>> under;
    if (!ElementsUnderDecision(decisionElementKey, under)) return repo_status::NotLoaded;
    for (auto& choice : under) {
        if (choice.size() < 667 || choice[350] != 12) continue;
        // Declared inside the loop so that no element starts with the percentage of the one
        // before.
        float percent = 0.0f;
        GetChoicePercent(bytes::load_i32(choice.data(), 8), &percent);
        bytes::store_f32(choice.data(), 263, percent);
        if (const int32_t status = StoreChoiceElement(choice.data(), 0)) return status;
    }
    return 0;
}

int32_t ReadElementNumberText(int32_t elementKey, char* buffer) {
    std::vector<uint8_t> e;
    if (!ReadElementByKey(elementKey, e)) return 0;
    std::memcpy(buffer, e.data() + 248, 3);
    // The third byte copied is overwritten by the end mark, so the text has at most two
    // characters. The buffer needs room for three bytes and is not touched when the element is not
    // found.
    buffer[2] = 0;
    return 1;
}

HGLOBAL ListUpstreamTasks(int32_t diagramIndex, int32_t* count) { return UpstreamPairs(diagramIndex, count); }

HGLOBAL GetUpstreamTasksById(int32_t objectId, int32_t kind, int32_t* count) {
    *count = 0;
    // Shapes carry 16-bit object ids, so keys outside 1 to 65535 are turned away before the
    // search.
    if (objectId <= 0 || objectId > 0xFFFF) return 0;
    return UpstreamPairs(FindElementOfObject(objectId, kind), count);
}

int32_t ResolveFollowedDecision(int32_t elementKey) {
    std::set<int32_t> seen;
    int32_t key = elementKey;
    // The insert fails on a key already visited, which ends a circle: 4 to 9 and back to 4 leaves
    // the loop and returns 0. An element whose byte 353 is 0 follows nothing and is the answer, so
    // a start element like that returns its own key. A followed key of 0 ends the walk through the
    // failed read.
    while (seen.insert(key).second) {
        std::vector<uint8_t> e;
        if (!ReadElementByKey(key, e)) return 0;
        if (e[353] == 0) return key;
        key = bytes::load_i32(e.data(), 384);
    }
    return 0;
}
