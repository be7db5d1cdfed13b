// Loading a process of the export through the host and building its graph.
#include "libs/wfexport/kvl_process.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_conditions.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <array>
#include <strings.h>

namespace {

namespace el = records::element_record;
namespace ph = records::process_header;
namespace pr = records::process_record;
namespace cl = records::connector_link_table;

// Numbers of the host's tables and the record layouts used below. Offsets are in bytes and tied to
// the record sizes beside them, so an offset and its size check must change together.
constexpr int32_t kElementTable = 15;
constexpr int32_t kElementKeyField = 1;
constexpr int32_t kConnectorTable = 17;
constexpr int32_t kTaskTable = 10;
constexpr int32_t kProcessTable = 45;
constexpr int32_t kChoiceTable = 47;
constexpr int32_t kConditionTable = 69;
constexpr int32_t kPhiUseTable = 16;
// A phi use row is 126 bytes: its id at 0, its name in bytes 8 to 43, its type id at 70.
constexpr size_t kPhiUseBytes = 126, kPhiUseNameAt = 8, kPhiUseNameBytes = 36;
constexpr size_t kLinkDataItemAt = 4;  // of a connector link: the phi use it carries
constexpr size_t kPhiUseTypeAt = 70;
constexpr int32_t kPhiTypeTable = 11;
constexpr size_t kPhiTypePictureAt = 45;  // 16-bit
constexpr int32_t kPictureTable = 51;
constexpr size_t kPicturePixelsAt = 25;
constexpr int32_t kSettingsTable = 94;
constexpr uint8_t kTask = 1;
constexpr uint8_t kSubProcess = 4;
constexpr uint8_t kDecision = 8;
constexpr uint8_t kChoice = 12;
// A status of openProcess that still lets the load go on; unlike 0 it does not set openedByExport.
constexpr int32_t kAlreadyOpen = 10;
constexpr size_t kHeaderNameBytes = 36;
// Process header fields read by plain offset. The notification member is a 32-bit number in bytes
// 398 to 401 and counts only when the flag byte before it is set.
constexpr size_t kHeaderBlockFlag = 286;
constexpr size_t kHeaderNotificationFlag = 397;
constexpr size_t kHeaderNotificationMember = 398;
// Process record fields read by plain offset: the settings key in bytes 643 to 646, the global
// container id in 652 to 655, its flag at 656 and its text in 657 to 688.
constexpr size_t kRecordSettingsKey = 643;
constexpr size_t kRecordGlobalContainer = 652;
constexpr size_t kRecordGlobalFlag = 656;
constexpr size_t kRecordGlobalText = 657;
constexpr size_t kGlobalTextBytes = 32;
constexpr uint8_t kProgramProcess = 2;
constexpr uint8_t kIntegrationServerProcess = 3;
constexpr uint8_t kIntegratorProcess = 4;
constexpr size_t kTaskRecordBytes = 384;
constexpr size_t kTaskNotes = 284;
constexpr size_t kChoiceYesFlag = 49;
constexpr size_t kChoiceNameAt = 4, kChoiceNameShown = 35;
// These three lie in the decision's own element record, not in the choice's row: the type decides
// whether the yes and no values are used at all.
constexpr size_t kDecisionType = 259;
constexpr size_t kYesValue = 396;
constexpr size_t kNoValue = 400;
constexpr size_t kConditionRecordBytes = 94;
constexpr size_t kSettingsRecordBytes = 70;
constexpr char kNoopName[] = "TWCINTERNALNOOP";
constexpr uint8_t kFirstNoopTarget = 15;

// The diagram's shapes (table 14) as host 1724 hands them over.
constexpr size_t kShapeBytes = 53;
// Within a 53-byte shape: the kind is one byte, the object number 16 bits, and the scale is read
// from the first shape only.
constexpr size_t kShapeKind = 20;
constexpr size_t kShapeObject = 31;
constexpr size_t kDiagramScale = 16;

// Case is ignored, and the comparison ends at the first zero byte of either text.
bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The value on a decision's branch: the yes or no value of a two-way decision by the choice's
// yes flag, 0 otherwise.
int32_t DecisionBranchValue(const HostServiceClient& host, const CKvlActivityNode* decision, int32_t choiceId) {
    // Works from two records: the choice's row says which side the branch is, the decision's
    // element holds the value for that side. A choice whose byte 49 is 1 gives the number at 396,
    // one whose byte is 0 gives the number at 400.
    if (decision == nullptr || choiceId == 0) return 0;
    const HostTableLock held(host, kChoiceTable, 0);  // loaded for the search when it is not
    FoundHostRecords choice = FindHostRecordsByKey(host, kChoiceTable, 0, choiceId);
    // A row must be at least 50 bytes long for the yes flag at byte 49 to exist.
    if (choice.status != 0 || choice.count() == 0 || choice.recordSize <= kChoiceYesFlag) return 0;
    const uint8_t* d = decision->element.data();
    // Only decisions of type 2 keep a yes and a no value; other types give 0, which
    // collectBranches takes as a branch without condition.
    if (bytes::load_i32(d, kDecisionType) != 2) return 0;
    return bytes::load_i32(d, choice.record(0)[kChoiceYesFlag] != 0 ? kYesValue : kNoValue);
}

// The label of a data item carried by a link of that choice id: the choice's name, at most 35
// characters; "NULL" when no choice has the id.
std::string CarriedItemLabel(const HostServiceClient& host, int32_t choiceId) {
    const HostTableLock held(host, kChoiceTable, 0);
    FoundHostRecords choice = FindHostRecordsByKey(host, kChoiceTable, 0, choiceId);
    // The name ends at byte 4 + 35 = 39, so a shorter row is treated like a missing choice.
    if (choice.status != 0 || choice.count() == 0 || choice.recordSize < kChoiceNameAt + kChoiceNameShown) return "NULL";
    return bytes::load_trimmed(choice.record(0), kChoiceNameAt, kChoiceNameShown);
}

// The pixels of the picture of a phi type (table 11 keyed by its id, then table 51 by the type's
// picture id); empty when the type has no picture or either read fails.
std::vector<uint8_t> LoadPhiPicture(const HostServiceClient& host, int32_t phiType) {
    // Stays 0 when the type row is missing or too short, which ends the function before the second
    // table is touched.
    int32_t pictureId = 0;
    {
        // The inner block ends this lock before the picture table is locked, so the two tables are
        // not held together.
        const HostTableLock held(host, kPhiTypeTable, 0);
        FoundHostRecords type = FindHostRecordsByKey(host, kPhiTypeTable, 0, phiType);
        // The picture id is a 16-bit number at 45, so the row needs 47 bytes.
        if (type.status == 0 && type.count() > 0 && type.recordSize >= kPhiTypePictureAt + 2)
            pictureId = bytes::load_i16(type.record(0), kPhiTypePictureAt);
    }
    // The id is signed; zero and negative values both mean that there is no picture.
    if (pictureId <= 0) return {};
    const HostTableLock held(host, kPictureTable, 0);
    FoundHostRecords picture = FindHostRecordsByKey(host, kPictureTable, 0, pictureId);
    if (picture.status != 0 || picture.count() == 0 || picture.recordSize < kPicturePixelsAt + kKitPixelBlockBytes) return {};
    const uint8_t* pixels = picture.record(0) + kPicturePixelsAt;
    // The pixels are copied out because the found rows and the table lock end with this function.
    return std::vector<uint8_t>(pixels, pixels + kKitPixelBlockBytes);
}

}  // namespace

// A null enclosing process marks the outermost one. The chain of enclosing pointers is what
// IsSubProcessOnPath climbs, and readHeader honours the block flag only when there is one.
CKvlProcess::CKvlProcess(CKvlExportView* v, const uint8_t* e, CKvlProcess* enclosingProcess)
    : CKvlActivityNode(v, e, KvlNodeType::Process) {
    enclosing = enclosingProcess;
    processId = element.get(el::process);
}

// The nodes of other processes may be gone already: only the process's own lists are let go.
CKvlProcess::~CKvlProcess() {
    exportDataConnectors.clear();
    exportConnectors.clear();
    exportActivities.clear();
}

// Drops what was built for the export and keeps the loaded nodes and links. The nodes' exportNode
// pointers are set to null before the export activities are cleared, so no node is left pointing
// at a released one.
void CKvlProcess::ReleaseExportGraph() {
    figures.clear();
    exportDataConnectors.clear();
    exportConnectors.clear();
    for (CKvlActivityNode* node : activities) node->exportNode = nullptr;
    exportNode = nullptr;
    exportActivities.clear();
    sourceExport = sinkExport = nullptr;
}

// Takes a call out of the graph and joins its neighbours directly: every source of an incoming
// link is paired with every target of an outgoing one. A to call, call to B and call to C become A
// to B and A to C. The neighbours' order of execution is kept though the call is gone.
void CKvlProcess::LeaveOutCall(CKvlActivityNode* call) {
    const std::vector<KvlControlLink*> in = call->incoming, out = call->outgoing;
    for (const KvlControlLink* i : in) {
        for (const KvlControlLink* o : out) {
            CKvlActivityNode* from = i->source;
            CKvlActivityNode* to = o->target;
            // A link from the call to itself has no neighbour on one side, and a neighbour on both
            // sides would otherwise get a link to itself.
            if (from == call || to == call || from == to) continue;
            // A pair that already has a link in use gets no second one. A link marked as carried
            // does not count, as copies have taken its place.
            const bool joined = std::any_of(from->outgoing.begin(), from->outgoing.end(),
                                            [&](const KvlControlLink* l) { return l->target == to && !l->carried; });
            if (joined) continue;
            std::vector<uint8_t> record = i->record;
            // Links made by the export itself have an empty record, so the target is rewritten
            // only where a whole record is present.
            if (record.size() >= cl::size.bytes) bytes::store_i32(record.data(), cl::target.offset, to->ElementId());
            KvlControlLink* bridge = addLink(from, to, record.data(), nextLinkNumber++);
            // The choice and branch value come from the incoming side: when the source is a
            // decision, its branch must go on deciding whether the target is reached. The outgoing
            // link's data item is not taken over.
            bridge->choiceId = i->choiceId;
            bridge->branchValue = i->branchValue;
        }
    }
    const auto touchesCall = [call](const KvlControlLink* l) { return l->source == call || l->target == call; };
    for (CKvlActivityNode* node : activities) {
        // The call's own lists are emptied as a whole after this loop.
        if (node == call) continue;
        std::erase_if(node->incoming, touchesCall);
        std::erase_if(node->outgoing, touchesCall);
    }
    call->incoming.clear();
    call->outgoing.clear();
    // The links are destroyed only now, after every node's list has let go of them. Done earlier,
    // touchesCall would read freed links through those lists.
    std::erase_if(links, [&](const std::unique_ptr<KvlControlLink>& l) { return touchesCall(l.get()); });
    // Only the entry in the list of activities goes; the node object is not freed here.
    std::erase(activities, call);
}

// Climbs from this process through its enclosing ones and compares process ids. With process 5
// inside 3 inside 1, a call of 3 or of 5 itself is found, a call of 7 is not. Without this test a
// process that calls itself would be expanded without end.
bool CKvlProcess::IsSubProcessOnPath(const uint8_t* e) const {
    const int32_t called = records::RecordView(e, el::size).get(el::process);
    for (const CKvlProcess* p = this; p != nullptr; p = p->enclosing)
        if (p->processId == called) return true;
    return false;
}

// Opens and selects the process, reads its header, builds the graph and takes positions from the
// diagram, in that order. The result is false on success and on refusal alike; `loaded` and
// `refused` tell the two apart.
bool CKvlProcess::LoadProcessGraph() {
    const HostServiceClient& host = view->hostClient();
    processId = element.get(el::process);
    // The name cut at its end, the blanks behind it dropped, zeros up to the field's end.
    element.set(records::TextField{el::name.offset, el::name.width}, element.get(el::name));
    // Remembered so that the workspace can be put back on the same process at the end.
    const int32_t current = host.workspaceProcessId();
    view->AddTreeLink(enclosing != nullptr ? enclosing->processId : 0, processId);
    const int32_t opened = host.openProcess(processId);
    if (opened != 0 && opened != kAlreadyOpen) {
        // Never read from whatever process is current: the process is left out, and the view says so.
        refused = true;
        // The buffer starts as zeros, so when the host writes no name the first byte stays 0 and
        // the display name is used.
        std::array<char, 300> processName{};
        host.RequestGetRepoItemName(kProcessTable, processId, processName.data(), 0);
        name = processName[0] != 0 ? bytes::load_trimmed(processName.data(), 0, kHeaderNameBytes) : DisplayName();
        return false;
    }
    // True only for status 0; a process that was already open (status 10) is not counted as opened
    // by the export.
    openedByExport = opened == 0;
    host.selectProcess(processId);
    readHeader();
    BuildProcessGraph();
    // Building creates nodes for called processes and runs the validations, so the selection is
    // set again before the diagram is asked for.
    host.selectProcess(processId);
    PlaceNodesFromDiagram();
    loaded = true;
    // 0 means that no process was current, so there is nothing to go back to.
    if (current != 0) host.selectProcess(current);
    return false;
}

// Reads two independent sources, the process record and the process header. If the first fails,
// the three containers fall back to the default structure; if the second fails, the name falls
// back to the display name. The settings are read last because their key comes from the process
// record.
void CKvlProcess::readHeader() {
    const HostServiceClient& host = view->hostClient();
    CKvlExportObjects& objects = view->objects;
    std::array<uint8_t, kvl_view::ProcessRecordBlock> record{};
    // Read by the process record's settings key only: a process without one has no settings (a record
    // whose key happens to equal the process number is one of its activities').
    int32_t settingsKey = 0;
    if (host.readProcessRecord(processId, record.data()) == 0) {
        // Both an id of 0 and an id that the loaded objects do not know end at the default
        // structure.
        const auto resolve = [&objects](int32_t id) {
            KvlStructure* s = id != 0 ? objects.FindStructure(id) : nullptr;
            return s != nullptr ? s : objects.defaultStructure;
        };
        inputContainer = resolve(bytes::load_i32(record.data(), pr::first_structure.offset));
        outputContainer = resolve(bytes::load_i32(record.data(), pr::second_structure.offset));
        globalContainerId = bytes::load_i32(record.data(), kRecordGlobalContainer);
        globalContainer = resolve(globalContainerId);
        // The flag and the text belong to the global container and are left at their initial
        // values when the record names none.
        if (globalContainerId != 0) {
            globalContainerFlag = record[kRecordGlobalFlag];
            globalContainerText = bytes::load_trimmed(record.data(), kRecordGlobalText, kGlobalTextBytes);
        }
        organisationId = bytes::load_i32(record.data(), pr::unit.offset);
        roleId = bytes::load_i32(record.data(), pr::resource.offset);
        categoryId = bytes::load_i32(record.data(), pr::function.offset);
        notesId = bytes::load_i32(record.data(), pr::notes.offset);
        settingsKey = bytes::load_i32(record.data(), kRecordSettingsKey);
    } else {
        inputContainer = outputContainer = globalContainer = objects.defaultStructure;
    }
    std::array<uint8_t, ph::size.bytes> header{};
    if (host.readProcessHeader(processId, header.data()) == 0) {
        name = bytes::load_trimmed(header.data(), ph::name.offset, kHeaderNameBytes);
        // Only a process inside another one can be a block, so the outermost one ignores the
        // header's byte.
        blockFlag = enclosing != nullptr ? header[kHeaderBlockFlag] : 0;
        administratorId = bytes::load_i32(header.data(), ph::administrator.offset);
        audit = header[ph::audit_trail.offset];
        terminateOnError = header[ph::terminate_on_error.offset];
        prompt = header[ph::prompt_at_start.offset];
        dataFromInput = header[ph::input_container.offset];
        staffInherited = header[ph::staff_inherited.offset];
        notificationDuration = bytes::load_f32(header.data(), ph::duration.offset);
        notificationUnit = header[ph::duration_unit.offset];
        validFrom = bytes::load_trimmed(header.data(), ph::created.offset, 14);
        // A date field of zeros only, such as 00000000000000, means no date and becomes an empty
        // text.
        if (validFrom.find_first_not_of('0') == std::string::npos) validFrom.clear();
        notificationMember = header[kHeaderNotificationFlag] != 0 ? bytes::load_i32(header.data(), kHeaderNotificationMember) : 0;
    }
    if (name.empty()) name = DisplayName();
    // Element id 0 makes the lookup go by the process key. With both at 0 the two buffers just get
    // their filler bytes.
    ReadWorkflowSettings(view, 0, settingsKey, settings.data(), auditBlock.data());
    // The current process and blocks describe themselves with the process's own notes.
    if (enclosing == nullptr || blockFlag != 0) element.set(el::long_text, notesId);
}

// True when the export has to add its own NOOP activity. A target byte of 15 with the option set
// passes, 14 does not, and a process that already has such an activity is left alone.
// hasNoopActivity must be settled first, which BuildProcessGraph does once the element nodes
// exist.
bool CKvlProcess::NoopRule() const {
    return view->targetByte >= kFirstNoopTarget && view->optionByte != 0 && !hasNoopActivity;
}

// Ownership lies in ownedNodes, while activities holds plain pointers in graph order. The pointers
// stay valid as the lists grow because each node is its own allocation. Called processes are
// listed in activities too, but not in ownedNodes.
CKvlActivityNode* CKvlProcess::addNode(std::unique_ptr<CKvlActivityNode> node) {
    node->enclosing = this;
    ownedNodes.push_back(std::move(node));
    activities.push_back(ownedNodes.back().get());
    return activities.back();
}

// Fills an element record by hand so that the rest of the export can treat the node like a loaded
// one. NOOP is made as a program activity and therefore takes part in whatever is done for that
// type; the other kinds get the type Pseudo. The id must not be used by another node of the
// process.
CKvlActivityNode* CKvlProcess::makePseudoNode(KvlPseudoKind kind, const char* text, int32_t id, KvlStructure* container) {
    records::RecordBuffer e(el::size);
    e.set(el::key, id);
    e.set(records::TextField{el::name.offset, el::name.width}, text);
    e.set(el::number_text, "00");
    e.set(el::calendar, 1);
    // One container serves as both input and output; a null one is written as id 0.
    const int32_t containerId = container != nullptr ? container->id : 0;
    e.set(el::input_field, containerId);
    e.set(el::output_field, containerId);
    if (kind == KvlPseudoKind::Noop) {
        e.set(el::identifier, kNoopName);
        e.set(el::start_execution, 1);
        e.set(el::end_execution, 1);
        e.set(el::priority_flag, 2);
        e.data()[625] = 1;  // synchronisation
    }
    auto node = std::make_unique<CKvlActivityNode>(view, e.data(),
                                                   kind == KvlPseudoKind::Noop ? KvlNodeType::ProgramActivity : KvlNodeType::Pseudo);
    node->pseudo = kind;
    return addNode(std::move(node));
}

// Turns one element record into a node, changing the record in place on the way. Null means that
// the element gets no node: its kind is not one of those handled here, or it calls a process that
// is already being expanded.
CKvlActivityNode* CKvlProcess::CreateGraphNode(uint8_t* bytes) {
    records::RecordSpan e(bytes, el::size.bytes);
    // A task that names a process is a call in disguise and goes the same way as a sub-process.
    if (e.get(el::kind) == kTask && e.get(el::process) > 0) e.set(el::kind, kSubProcess);
    switch (e.get(el::kind)) {
    case kTask: return addNode(std::make_unique<CKvlActivityNode>(view, bytes, KvlNodeType::ProgramActivity));
    case kDecision: return addNode(std::make_unique<CKvlActivityNode>(view, bytes, KvlNodeType::Decision));
    case kChoice: return addNode(std::make_unique<CKvlActivityNode>(view, bytes, KvlNodeType::Choice));
    case kSubProcess: break;
    default: return nullptr;
    }
    const HostServiceClient& host = view->hostClient();
    const int32_t called = e.get(el::process);
    const int32_t kind = host.RequestGetProcessDiagramKind(called);
    // The parameter hides the namespace of the same name only in plain use; before `::` the lookup
    // considers namespaces and types, so this still reaches the helper.
    const std::string elementName = bytes::load_trimmed(bytes, el::name.offset, el::name.width);
    // A process that passed its validation is started as a program: the outside library may first
    // rewrite the starting element's record, and the activity is built from it as it is left.
    if (kind == kIntegratorProcess) {
        // A result of 0 means passed. A process of kind 4 that fails is reported and its button
        // disabled, but the code then goes on below and adds it as an ordinary sub-process.
        if (ValidateKroviProcessC(called, host.hostWindow(), 0, 0) == 0) {
            UpdateFromStartingTaskRecordKrovi(bytes, host.hostWindow());
            return addNode(std::make_unique<CKvlActivityNode>(view, bytes, KvlNodeType::ProgramActivity));
        }
        MsgValidationError(22, elementName.c_str(), host.hostWindow());
        view->SetButton(kvl_button::IntegrationServer, KitButtonDisabled);
    } else if (ValidateJyProcessC(called, host.hostWindow(), 0) == 0) {
        // Of the processes that pass this validation, only kind 3 becomes a program activity; the
        // others go on as sub-processes.
        if (kind == kIntegrationServerProcess) {
            UpdateFromStartingTaskRec(bytes, host.hostWindow());
            return addNode(std::make_unique<CKvlActivityNode>(view, bytes, KvlNodeType::ProgramActivity));
        }
    } else {
        // A failed process of kind 3 disables both buttons and shows message 20; any other kind
        // disables only the second button and shows 21. Either way the call is still added below.
        if (kind == kIntegrationServerProcess) view->SetButton(kvl_button::Generate, KitButtonDisabled);
        MsgValidationError(kind == kIntegrationServerProcess ? 20 : 21, elementName.c_str(), host.hostWindow());
        view->SetButton(kvl_button::IntegrationServer, KitButtonDisabled);
    }
    // Checked before AddProcess, so that a recursive call ends here instead of being loaded again.
    if (IsSubProcessOnPath(bytes)) return nullptr;
    // The process comes from the view and is not put into ownedNodes; this graph only refers to
    // it.
    CKvlProcess* process = view->AddProcess(bytes, this);
    process->enclosing = this;
    activities.push_back(process);
    return process;
}

// The steps depend on each other: element nodes first, then what is attached to them, then the
// pseudo nodes, then data connectors, data items and links, and last what is derived from the
// links at decisions.
int32_t CKvlProcess::BuildProcessGraph() {
    const HostServiceClient& host = view->hostClient();
    host.selectProcess(processId);
    int32_t largest = 0;
    int32_t status = 0;
    {
        HostTableLock elements(host, kElementTable, kElementKeyField);
        if (!elements.held()) status = 1;
        for (auto& bytes : elements.records(el::size.bytes)) {
            records::RecordSpan e(bytes.data(), bytes.size());
            // An element that lies in a container is no node of this graph and does not count
            // towards the largest id.
            if (e.get(el::container) != 0) continue;
            // The pseudo nodes get the ids that follow. With 40 as the largest, NOOP, SOURCE and
            // Sink become 41, 42 and 43, or without NOOP the last two become 41 and 42.
            largest = std::max(largest, e.get(el::key));
            if (e.get(el::kind) == kSubProcess || (e.get(el::kind) == kTask && e.get(el::process) > 0)) {
                std::array<uint8_t, kvl_view::ProcessRecordBlock> record{};
                uint8_t kind = 0;
                // The kind is taken from the process record or, if that cannot be read, from a
                // search of the process table. If both fail it stays 0 and the element remains a
                // call.
                if (host.readProcessRecord(e.get(el::process), record.data()) == 0) {
                    kind = record[pr::diagram_kind.offset];
                } else if (FoundHostRecords found = FindHostRecordsByKey(host, kProcessTable, 0, e.get(el::process));
                           found.status == 0 && found.recordSize > pr::diagram_kind.offset) {
                    // Copies no more than the smaller of row and buffer; the buffer was zeroed, so
                    // fields beyond a short row read as 0.
                    std::memcpy(record.data(), found.record(0), std::min<size_t>(found.recordSize, record.size()));
                    kind = record[pr::diagram_kind.offset];
                }
                if (kind == kProgramProcess) {  // a process implemented by a program
                    e.set(el::kind, kTask);
                    e.set(el::application, bytes::load_i32(record.data(), pr::application.offset));
                    // Has to be cleared: CreateGraphNode would otherwise see a task with a process
                    // and turn it back into a sub-process.
                    e.set(el::process, 0);
                    e.set(el::long_text, bytes::load_i32(record.data(), pr::notes.offset));
                }
            }
            CKvlActivityNode* node = CreateGraphNode(bytes.data());
            if (node == nullptr) continue;
            if (node->Type() != KvlNodeType::Process) {
                // Tasks, decisions and choices are described by the notes of their task
                // definition. When that row is found it replaces the long text, including one just
                // taken from a process record.
                const HostTableLock held(host, kTaskTable, 0);
                FoundHostRecords task = FindHostRecordsByKey(host, kTaskTable, 0, e.get(el::definition));
                if (task.status == 0 && task.recordSize >= kTaskRecordBytes)
                    node->element.set(el::long_text, bytes::load_i32(task.record(0), kTaskNotes));
            }
            // Marks the program as needed by the export and makes it the node's only program so
            // far.
            if (KvlProgram* program = view->objects.FindProgram(node->element.get(el::application))) {
                program->exported = true;
                node->programs.assign(1, program);
            }
            // The expression of an ordinary node is converted here and kept under a slot number.
            // Decisions are left out because their conditions are gathered branch by branch in
            // collectBranches.
            if (const int32_t exit = node->element.get(el::expression); exit != 0 && node->Type() != KvlNodeType::Decision &&
                                                                            node->Type() != KvlNodeType::Choice) {
                int32_t first = 0;
                if (const int32_t rows = LoadConditionRecords(view, exit, &first); rows > 0) {
                    std::string text, mainframe;
                    ConvertCondition(view, exit, node->element.get(el::output_field), first, rows, 1, &text, &mainframe);
                    node->conditionSlot = StoreConditionText(view, text, &mainframe);
                }
            }
            // Looked up by element id. A called process is not handled here, since it reads its
            // own settings in readHeader.
            if (node->Type() == KvlNodeType::ProgramActivity)
                ReadWorkflowSettings(view, node->ElementId(), 0, node->settings.data(), node->auditBlock.data());
        }
    }
    // These loaders run while the list holds only the nodes made from elements, so they do not
    // meet NOOP, SOURCE or Sink. NOOP's initial values are loaded separately further down.
    LoadInitialValues(this);
    LoadGlobalContainerIndexes(this);
    LoadStaffAssignments(this);
    LoadActivityPrograms(this);
    LoadObjectAnnotations(this);
    for (CKvlActivityNode* node : activities)
        if (node->Type() == KvlNodeType::ProgramActivity && SameText(node->EngineName(), kNoopName)) hasNoopActivity = true;
    // Asked only after the search above, since an activity with that engine name, in whatever
    // case, rules out a second one.
    if (NoopRule()) {
        noop = makePseudoNode(KvlPseudoKind::Noop, kNoopName, ++largest, inputContainer);
        if (KvlProgram* program = view->objects.FindProgramByName(kNoopName)) noop->programs.assign(1, program);
        hasSourceLink = true;
    }
    // Source and sink must exist before the data connectors and links are read, because readLinks
    // attaches open ends to them.
    source = makePseudoNode(KvlPseudoKind::Source, "SOURCE", ++largest, inputContainer);
    sink = makePseudoNode(KvlPseudoKind::Sink, "Sink", ++largest, outputContainer);
    LoadDataConnectors(this);
    if (noop != nullptr) LoadNoopInitialValues(this);
    // The data items come before the links, which look them up by id. Decisions can pass data on
    // only once the links stand, and the branches are collected from the finished links.
    readDataItems();
    readLinks(0);
    passDataThroughDecisions();
    collectBranches();
    return status;
}

// Enters the link at the end of both nodes' lists and hands ownership to `links`; PlaceBeside
// relies on that last place. A record, when given, must hold a full connector row, as that many
// bytes are copied. Null leaves the record empty.
KvlControlLink* CKvlProcess::addLink(CKvlActivityNode* from, CKvlActivityNode* to, const uint8_t* record, int32_t number) {
    auto link = std::make_unique<KvlControlLink>();
    link->source = from;
    link->target = to;
    if (record != nullptr) link->record.assign(record, record + cl::size.bytes);
    link->number = number;
    from->outgoing.push_back(link.get());
    to->incoming.push_back(link.get());
    links.push_back(std::move(link));
    return links.back().get();
}

// The link's choiceId must be set before this call, since the label is looked up by it.
void CKvlProcess::carry(KvlControlLink* link, KvlDataItem* item) {
    link->dataItem = item;
    if (item != nullptr) item->label = CarriedItemLabel(view->hostClient(), link->choiceId);  // the last link decides
}

// Works in passes over the connector rows. In a row a source of 0 stands for the start of the
// process and a target of 0 for its end. Choice nodes vanish from the links: decision to choice to
// activity becomes one link from decision to activity that carries the choice's id.
void CKvlProcess::readLinks(int32_t) {
    const HostServiceClient& host = view->hostClient();
    const bool noopRule = noop != nullptr;
    std::vector<std::vector<uint8_t>> records = HostTableLock(host, kConnectorTable, 0).records(cl::size.bytes);
    // Numbers for the added links go on from the last row: a last key of 12 gives 13, an empty
    // table gives 1.
    const int32_t next = records.empty() ? 1 : bytes::load_i32(records.back().data(), cl::key.offset) + 1;
    const auto nodeOf = [this](int32_t id) { return FindNodeByElementId(id); };
    // Choices learn their decisions.
    for (const auto& r : records) {
        CKvlActivityNode* from = nodeOf(bytes::load_i32(r.data(), cl::source.offset));
        CKvlActivityNode* to = nodeOf(bytes::load_i32(r.data(), cl::target.offset));
        // Needs a pass of its own because the connector that leaves a choice may stand in the
        // table before the one that enters it.
        if (from != nullptr && to != nullptr && to->Type() == KvlNodeType::Choice && from->Type() == KvlNodeType::Decision)
            to->decision = from;
    }
    // With a NOOP activity, the connectors that start the process are hung on NOOP, and SOURCE
    // gets a single link to NOOP. The main pass below then skips these rows.
    if (noopRule) {
        for (auto& r : records) {
            CKvlActivityNode* to = nodeOf(bytes::load_i32(r.data(), cl::target.offset));
            if (bytes::load_i32(r.data(), cl::source.offset) != 0 || to == nullptr || to->Type() == KvlNodeType::Choice) continue;
            std::vector<uint8_t> copy = r;
            // The copied row is changed as well, so that record and link name the same source.
            bytes::store_i32(copy.data(), cl::source.offset, noop->ElementId());
            carry(addLink(noop, to, copy.data(), bytes::load_i32(r.data(), cl::key.offset)),
                  FindDataItemById(bytes::load_i32(r.data(), kLinkDataItemAt)));
        }
        addLink(source, noop, nullptr, next);
    }
    for (auto& r : records) {
        const int32_t sourceId = bytes::load_i32(r.data(), cl::source.offset);
        const int32_t targetId = bytes::load_i32(r.data(), cl::target.offset);
        CKvlActivityNode* from = nodeOf(sourceId);
        // A missing node with a nonzero id is an element that got no node, so its connector is
        // dropped. Id 0 is the start, unless the NOOP pass has already handled it.
        if (from == nullptr) {
            if (sourceId != 0 || noopRule) continue;
            from = source;
        }
        CKvlActivityNode* to = nodeOf(targetId);
        // The same on the other end: id 0 leads to the sink, an unknown id drops the connector.
        if (to == nullptr) {
            if (targetId != 0) continue;
            to = sink;
        }
        // The way into a choice was used up in the first pass; the link is made from the connector
        // that leaves the choice.
        if (to->Type() == KvlNodeType::Choice) continue;
        std::vector<uint8_t> copy = r;
        // The number in the row counts only when the source is a decision. For a choice the node's
        // definition replaces it, and for other sources it is set to 0.
        int32_t choiceId = bytes::load_i32(r.data(), 64);
        int32_t branch = 0;
        if (from->Type() == KvlNodeType::Choice) {
            // A choice that no decision leads to has nothing its branch could belong to.
            if (from->decision == nullptr) continue;
            choiceId = from->element.get(el::definition);
            // The decision takes the choice's place in the row too, matching the link's new
            // source.
            bytes::store_i32(copy.data(), cl::source.offset, from->decision->ElementId());
            branch = DecisionBranchValue(host, from->decision, choiceId);
            from = from->decision;
        } else if (from->Type() == KvlNodeType::Decision) {
            branch = DecisionBranchValue(host, from, choiceId);
        } else {
            choiceId = 0;
        }
        KvlControlLink* link = addLink(from, to, copy.data(), bytes::load_i32(r.data(), cl::key.offset));
        // Set before carry, which labels the data item by this id.
        link->choiceId = choiceId;
        link->branchValue = branch;
        carry(link, FindDataItemById(bytes::load_i32(r.data(), kLinkDataItemAt)));
    }
    // Closing links: every node without an incoming link hangs from NOOP or SOURCE, every node
    // without an outgoing link ends at Sink.
    int32_t number = next;
    // The two ends themselves are not closed, and choices keep no links of their own.
    const auto closable = [this](CKvlActivityNode* n) {
        return n != source && n != sink && n->Type() != KvlNodeType::Choice;
    };
    // In a process whose activities are connected, one that no connector touches is a slip, not a
    // second start: it is named, and the export writes nothing.
    const auto touched = [](const CKvlActivityNode* n) { return !n->incoming.empty() || !n->outgoing.empty(); };
    // Must come before the closing links, after which every such node would be touched. With A
    // linked to B and C alone, C is named; if no activity has a connector at all, as in a process
    // of a single activity, none is named.
    unconnected.clear();
    if (std::any_of(activities.begin(), activities.end(), [&](CKvlActivityNode* n) { return closable(n) && n != noop && touched(n); }))
        for (CKvlActivityNode* n : activities)
            if (closable(n) && n != noop && !touched(n)) unconnected.push_back(n->DisplayName());
    // Runs first so that starting activities hang from NOOP; the loop after it then no longer
    // finds them without an incoming link and does not tie them to SOURCE.
    if (noopRule)
        for (CKvlActivityNode* n : std::vector<CKvlActivityNode*>(activities))
            if (closable(n) && n != noop && n->incoming.empty()) addLink(noop, n, nullptr, number++);
    for (CKvlActivityNode* n : std::vector<CKvlActivityNode*>(activities)) {
        if (!closable(n)) continue;
        // Both tests can apply to one node: an activity without any connector gets a link from
        // SOURCE and one to Sink, with two consecutive numbers.
        if (n->incoming.empty()) addLink(source, n, nullptr, number++);
        if (n->outgoing.empty()) addLink(n, sink, nullptr, number++);
    }
    // Copies made at decisions and bridges made by LeaveOutCall take their numbers from here on.
    nextLinkNumber = number;
}

// Fills the list anew from the table. The links keep pointers to these items, so this must not run
// again while links that use them are alive.
void CKvlProcess::readDataItems() {
    dataItems.clear();
    for (const std::vector<uint8_t>& r : HostTableLock(view->hostClient(), kPhiUseTable, 0).records(kPhiUseBytes)) {
        auto item = std::make_unique<KvlDataItem>();
        std::copy(r.begin(), r.end(), item->record.begin());
        item->id = bytes::load_i32(r.data(), 0);
        item->name = bytes::load_trimmed(r.data(), kPhiUseNameAt, kPhiUseNameBytes);
        item->picture = LoadPhiPicture(view->hostClient(), bytes::load_i32(r.data(), kPhiUseTypeAt));
        dataItems.push_back(std::move(item));
    }
}

// Copies keep the id of their original but stand behind it in the list, so the search returns the
// item that was loaded. Id 0 means that a link carries nothing.
KvlDataItem* CKvlProcess::FindDataItemById(int32_t id) const {
    if (id == 0) return nullptr;
    for (const auto& item : dataItems)
        if (item->id == id) return item.get();
    return nullptr;
}

// The copy has its own group numbers and label to change, while id, name and picture equal the
// original's. The argument may be an item of this same list: growing the list moves only the
// owning pointers, not the items.
KvlDataItem* CKvlProcess::CopyDataItem(const KvlDataItem* item) {
    if (item == nullptr) return nullptr;
    dataItems.push_back(std::make_unique<KvlDataItem>(*item));
    return dataItems.back().get();
}

// Numbers like items alike and then pairs the two sides. With X, Y, X coming in and Y, Z going
// out, the incoming get 1, 2, 1 and the outgoing 3, 4; the last loop then gives the incoming Y the
// number 3, so equal numbers mark the same data on both sides.
void CKvlProcess::NumberDecisionDataItems(CKvlActivityNode* decision) {
    uint8_t next = 1;
    // Each side's items in groups of like items, the groups numbered on from the incoming side.
    const auto number = [&next](const std::vector<KvlControlLink*>& side, uint8_t KvlDataItem::*group) {
        for (size_t i = 0; i < side.size(); ++i) {
            KvlDataItem* first = side[i]->carried ? nullptr : side[i]->dataItem;
            // Group 0 means not yet numbered; an item that already joined an earlier group is
            // passed over.
            if (first == nullptr || first->*group != 0) continue;
            first->*group = next;
            for (size_t j = i + 1; j < side.size(); ++j)
                if (!side[j]->carried && side[j]->dataItem != nullptr && !DataItemsDiffer(first, side[j]->dataItem)) side[j]->dataItem->*group = next;
            ++next;
        }
    };
    // The two sides use different fields, so an item between two decisions can hold a number as
    // output of one and as input of the other.
    number(decision->incoming, &KvlDataItem::inGroup);
    number(decision->outgoing, &KvlDataItem::outGroup);
    for (KvlControlLink* in : decision->incoming) {
        if (in->carried || in->dataItem == nullptr) continue;
        for (const KvlControlLink* out : decision->outgoing)
            if (!out->carried && !DataItemsDiffer(in->dataItem, out->dataItem)) {
                // The outgoing number wins, and the first like item on the outgoing side settles
                // it.
                in->dataItem->inGroup = out->dataItem->outGroup;
                break;
            }
    }
}

namespace {

// Moves the link, just appended to the list, to the n-th place behind `bare` (when the list holds it).
void PlaceBeside(std::vector<KvlControlLink*>& list, const KvlControlLink* bare, KvlControlLink* link, int32_t n) {
    // With the list a, bare, b, link and n = 1, the result is a, bare, link, b; a second copy with
    // n = 2 lands behind the first.
    const auto at = std::find(list.begin(), list.end(), bare);
    if (at == list.end() || list.empty() || list.back() != link) return;
    // The place is worked out as an index because pop_back and insert may invalidate the iterator.
    const size_t place = static_cast<size_t>(at - list.begin()) + static_cast<size_t>(n);
    list.pop_back();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(place, list.size())), link);
}

}  // namespace

// Gives data that is known on one side of a decision to the links without data on the other side.
// If A leads to the decision without an item and the decision leads to B with X, a call with
// `into` set adds a second link from A carrying a copy of X. Returns whether links were added, so
// that the caller can repeat.
bool CKvlProcess::CarryDataThroughDecision(CKvlActivityNode* decision, bool into) {
    // Into the decision: the links without data item on the incoming side get company from the
    // same source carrying each item that leaves; out of it the mirror, towards the same target.
    std::vector<KvlControlLink*>& near = into ? decision->incoming : decision->outgoing;
    const std::vector<KvlControlLink*>& far = into ? decision->outgoing : decision->incoming;
    // The outer end of a link on the near side: links count as neighbours when they share it.
    const auto endOf = [into](const KvlControlLink* l) { return into ? l->source : l->target; };
    bool added = false;
    for (bool again = true; again;) {
        again = false;
        for (KvlControlLink* bare : std::vector<KvlControlLink*>(near)) {
            // Works only on links without an item that have not been replaced yet.
            if (bare->carried || bare->dataItem != nullptr) continue;
            int32_t copies = 0;
            for (const KvlControlLink* other : std::vector<KvlControlLink*>(far)) {
                const KvlDataItem* item = other->carried ? nullptr : other->dataItem;
                if (item == nullptr) continue;
                // An equal item already on its way from or to the same node is not added again.
                // This also brings the repetition to an end, as each pair of node and item is
                // added once.
                const bool present = std::any_of(near.begin(), near.end(), [&](const KvlControlLink* l) {
                    return endOf(l) == endOf(bare) && l->dataItem != nullptr && !DataItemsDiffer(l->dataItem, item);
                });
                if (present) continue;
                KvlDataItem* copy = CopyDataItem(item);
                // The copy takes over the group number of the item on the far side, so both are
                // recognised as the same data at this decision.
                if (into) copy->inGroup = item->outGroup;
                else copy->outGroup = item->inGroup;
                std::vector<uint8_t> record = bare->record;
                bytes::store_i32(record.data(), cl::key.offset, nextLinkNumber);
                KvlControlLink* link = into ? addLink(bare->source, decision, record.data(), nextLinkNumber)
                                            : addLink(decision, bare->target, record.data(), nextLinkNumber);
                ++nextLinkNumber;
                link->choiceId = bare->choiceId;
                link->branchValue = bare->branchValue;
                // Called after the choice id is set, since the label depends on it.
                carry(link, copy);
                // The copies stand beside the link they replace in both ends' lists, so that the walk
                // reaches the activities in the order it does without data items.
                ++copies;
                PlaceBeside(link->source->outgoing, bare, link, copies);
                PlaceBeside(link->target->incoming, bare, link, copies);
            }
            if (copies > 0) {
                // The replaced link stays in the lists, but the data steps pass over it from now
                // on. One for which no copy was needed keeps its state.
                bare->carried = true;
                added = again = true;
                break;  // the links are scanned again from the start
            }
        }
    }
    return added;
}

// Numbers the items at every decision first, because copies inherit those numbers, and then
// repeats until a whole round adds nothing. Chained decisions need this: in A to D1 to D2 to B
// with X on the last link, the first round puts X between D1 and D2 and the second puts it between
// A and D1.
void CKvlProcess::passDataThroughDecisions() {
    std::vector<CKvlActivityNode*> decisions;
    for (CKvlActivityNode* node : activities)
        if (node->Type() == KvlNodeType::Decision) decisions.push_back(node);
    for (CKvlActivityNode* d : decisions) NumberDecisionDataItems(d);
    for (bool added = true; added;) {
        added = false;
        for (CKvlActivityNode* d : decisions) {
            if (CarryDataThroughDecision(d, true)) added = true;
            if (CarryDataThroughDecision(d, false)) added = true;
        }
    }
}

// Makes one branch for each different choice id among a decision's outgoing links and loads its
// condition rows. Copies made for data items share their link's choice id and so add no further
// branch.
void CKvlProcess::collectBranches() {
    const HostServiceClient& host = view->hostClient();
    KvlGraphState& state = *view->graph;
    for (CKvlActivityNode* node : activities) {
        if (node->Type() != KvlNodeType::Decision) continue;
        for (const KvlControlLink* link : node->outgoing) {
            const bool known = std::any_of(node->branches.begin(), node->branches.end(),
                                           [link](const KvlBranch& b) { return b.choiceId == link->choiceId; });
            if (known) continue;
            KvlBranch branch;
            branch.choiceId = link->choiceId;
            branch.conditionId = link->branchValue;
            if (branch.conditionId != 0) {
                const HostTableLock held(host, kConditionTable, 0);
                FoundHostRecords rows = FindHostRecordsByKey(host, kConditionTable, 0, branch.conditionId);
                // The rows of all branches share one list in the view's graph state, and a branch
                // keeps only its range. With 7 rows already there and 3 found, firstRow is 7 and
                // rowCount 3; when the read fails the count is 0.
                branch.firstRow = static_cast<int32_t>(state.conditionRecords.size());
                if (rows.status == 0 && rows.recordSize >= kConditionRecordBytes)
                    for (size_t i = 0; i < rows.count(); ++i) {
                        std::array<uint8_t, 94> row{};
                        // A row may be longer than 94 bytes; only the first 94 are kept.
                        std::memcpy(row.data(), rows.record(i), row.size());
                        state.conditionRecords.push_back(row);
                    }
                branch.rowCount = static_cast<int32_t>(state.conditionRecords.size()) - branch.firstRow;
            }
            node->branches.push_back(branch);
        }
    }
}

// Searches this process's own nodes, not those inside called processes. Id 0 belongs to no node:
// in a connector it stands for the start or the end.
CKvlActivityNode* CKvlProcess::FindNodeByElementId(int32_t id) const {
    if (id == 0) return nullptr;
    for (CKvlActivityNode* n : activities)
        if (n->ElementId() == id) return n;
    return nullptr;
}

// Ignores case and returns the first match in list order.
CKvlActivityNode* CKvlProcess::FindNodeByEngineName(const std::string& text) const {
    for (CKvlActivityNode* n : activities)
        if (SameText(n->EngineName(), text)) return n;
    return nullptr;
}

// Asks the host window for the shapes of the selected process and copies each node's position. The
// right process must therefore be selected before the call. Nodes without a shape keep
// `positioned` as it was.
void CKvlProcess::PlaceNodesFromDiagram() {
    const HostServiceClient& host = view->hostClient();
    if (host.hostWindow() == 0) return;
    // The answer block holds the memory handle at 0, the number of shapes at 4 and the first one
    // to look at in 8. It starts as zeros, so a message that is not answered counts as no diagram.
    std::array<uint8_t, 12> block{};
    SendMessageA(host.hostWindow(), 1724, 0, reinterpret_cast<LPARAM>(block.data()));
    const HGLOBAL records = static_cast<HGLOBAL>(bytes::load_u32(block.data(), 0));
    const int32_t count = bytes::load_i32(block.data(), 4);
    const int32_t first = std::max(0, bytes::load_i32(block.data(), 8));
    if (records == 0 || count <= 0) return;  // no diagram: no positions
    const auto* shapes = static_cast<const uint8_t*>(GlobalLock(records));
    if (shapes == nullptr) return;
    // The host's count is limited by what the memory block can hold: 530 bytes have room for 10
    // shapes even if the count says 12.
    const size_t room = GlobalSize(records) / kShapeBytes;
    const size_t n = std::min<size_t>(static_cast<size_t>(count), room);
    int32_t scale = n > 0 ? bytes::load_i32(shapes, kDiagramScale) : 1;
    if (scale <= 0) scale = 1;  // a scale that divides nothing away
    for (CKvlActivityNode* node : activities) {
        if (node == source || node == sink) continue;
        for (size_t i = static_cast<size_t>(first); i < n; ++i) {
            const uint8_t* s = shapes + i * kShapeBytes;
            const uint8_t kind = s[kShapeKind];
            // The shape keeps only 16 bits of the element id, so the node's id is cut the same
            // way: 65541 is compared as 5. Shapes of kind 6 and 7 are passed over whatever their
            // number.
            if (kind == 6 || kind == 7 || bytes::load_u16(s, kShapeObject) != static_cast<uint16_t>(node->ElementId())) continue;
            // The first coordinate stands at 4 and the second at 0 in the shape. The division
            // drops the remainder, so 250 at scale 100 gives 2.
            node->position[0] = bytes::load_i32(s, 4) / scale;
            node->position[1] = bytes::load_i32(s, 0) / scale;
            node->positioned = true;
            break;
        }
    }
    GlobalUnlock(records);  // the host's own block: never freed here
}

// Names the nodes that the walk did not pass on from: those without a walk in the state Forwarded,
// including those with no walk at all. The sink is left out because nothing follows it, choices
// because they have no links.
std::vector<std::string> CKvlProcess::UnforwardedNodes() const {
    std::vector<std::string> names;
    for (const CKvlActivityNode* n : activities) {
        if (n == sink || n->Type() == KvlNodeType::Choice) continue;
        bool forwarded = false;
        for (const auto& w : n->walks)
            if (w->state == kvl_walk::Forwarded) forwarded = true;
        if (!forwarded) names.push_back(n->DisplayName());
    }
    return names;
}

// Handles three messages; the result is true only when the name check finds a clash.
bool CKvlProcess::OnWalkForward(KvlGraphMessage* message) {
    switch (message->code) {
    case kvl_walk::Walk:
        // The base class does the walking step first; the kind is corrected afterwards, if there
        // is an export node by then.
        CKvlActivityNode::OnWalkForward(message);
        if (exportNode != nullptr) exportNode->kind = CKvlActivity::ProcessOrBlock;
        return false;
    case kvl_walk::ClearWalk:
        // The walks of called processes are left as they are; only simple nodes and this process
        // itself are cleared.
        for (CKvlActivityNode* n : activities)
            if (n->Type() != KvlNodeType::Process) n->walks.clear();
        walks.clear();
        return false;
    case kvl_walk::CheckEngineNames: {
        // Every pair of program activities is compared once, an added NOOP included. The
        // comparison uses the quoted KVL name while the message shows the engine name, and the
        // first clash ends the check.
        std::vector<CKvlActivityNode*> programs;
        for (CKvlActivityNode* n : activities)
            if (n->Type() == KvlNodeType::ProgramActivity) programs.push_back(n);
        for (size_t i = 0; i < programs.size(); ++i)
            for (size_t j = i + 1; j < programs.size(); ++j) {
                if (!SameText(programs[i]->QuotedKvlName(), programs[j]->QuotedKvlName())) continue;
                const std::string text = "Error in Process " + name + " \n Both activity " + programs[i]->DisplayName() +
                                         " and activity " + programs[j]->DisplayName() + " \n  has the same NORVIK_Name " +
                                         programs[i]->EngineName() + " \n  Export will be disabled";
                MessageBoxA(view->window, text.c_str(), "Error", MB_OK);
                return true;
            }
        return false;
    }
    default: return false;
    }
}

// Finds the settings row of an activity by element id or, when that is 0, of a process by its
// settings key. The buffers must have room for 28 and 9 bytes.
void ReadWorkflowSettings(CKvlExportView* view, int32_t elementId, int32_t processKey, uint8_t* settings, uint8_t* tail) {
    // The filler value 10 goes in first and is what the caller sees when no row matches.
    std::memset(settings, 10, 28);
    std::memset(tail, 10, 9);
    // Key 0 names no process's record.
    if (elementId == 0 && processKey == 0) return;
    // The callback cannot end the walk, so this flag makes the first matching row win and the
    // later ones pass unused.
    bool found = false;
    WalkHostTable(view->hostClient(), kSettingsTable, 0, static_cast<int32_t>(kSettingsRecordBytes), [&](const uint8_t* r) {
        if (found) return;
        // A row holds the process key at 0, the element id at 4, the settings in bytes 9 to 36 and
        // the tail in 37 to 45, all within its 70 bytes.
        const bool match = elementId != 0 ? bytes::load_i32(r, 4) == elementId : bytes::load_i32(r, 0) == processKey;
        if (!match) return;
        std::memcpy(settings, r + 9, 28);
        std::memcpy(tail, r + 37, 9);
        found = true;
    });
}
