// What flows along a process graph and who does the work: the data connectors of the process's
// data connections, the staff assignments and further programs of the activities, read from the
// process's own tables while it is the host's current process.
#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfmodel/wfmodel.h"
#include "outside/objvane/objvane.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"
#include "shared/notesxml/library_message_boxes.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <string>

namespace {

namespace sa = records::staff_assignment_table;
namespace ra = records::role_assignment_table;

constexpr int32_t kStaffTable = 66;
constexpr int32_t kActivityProgramTable = 21;
constexpr uint8_t kProgramAssignment = 3;
// LoadActivityPrograms leaves out further programs once a node has this many.
constexpr size_t kMostActivityPrograms = 20;
// The object-model annotations of an element (table 96, index field 1 the element).
constexpr int32_t kAnnotationTable = 96;
constexpr size_t kAnnotationBytes = 80, kAnnotationElementAt = 4, kAnnotationModelAt = 8, kAnnotationClassAt = 12;
constexpr size_t kAnnotationAttributeAt = 16, kAnnotationMethodAt = 20, kAnnotationDirectionAt = 24;

namespace dc = records::data_mapping_table;
namespace dm = records::data_mapping_row_table;
namespace tr = records::text_record;

constexpr int32_t kConnectionTable = 70;
constexpr int32_t kMappingStepTable = 71;
constexpr int32_t kTextTable = 108;
constexpr records::Int32Field kStepNumber{13};
constexpr records::ByteField kNoMapping{60};
constexpr records::ByteField kLoopFlag{61};
constexpr records::ByteField kGlobalFlag{62};
constexpr size_t kMappingTextLimit = 255;
constexpr int32_t kInitialValueTable = 97;
constexpr int32_t kIndexTable = 109;
constexpr int32_t kIndexMemberTable = 110;
constexpr size_t kInitialValueBytes = 80;
constexpr size_t kIndexBytes = 50;
constexpr size_t kIndexNameBytes = 18;
// The organisation's table 109 holds the indexes of every process: each names its own at offset 28.
constexpr size_t kIndexOwnerAt = 28;
constexpr size_t kTextLimit = 254;

// The element record holds the id of the input container at offset 379 and that of the output
// container at 404. An id that finds no structure falls back to the default structure.
KvlStructure* NodeContainer(const CKvlActivityNode* node, bool input) {
    const CKvlExportObjects& o = node->view->objects;
    KvlStructure* s = o.FindStructure(bytes::load_i32(node->element.data(), input ? 379 : 404));
    return s != nullptr ? s : o.defaultStructure;
}

// The text of a text record (table 108), without trailing blanks; empty for id 0 or none.
std::string ReadTextById(const std::vector<std::vector<uint8_t>>& texts, int32_t id) {
    if (id == 0) return {};
    for (const auto& bytes : texts) {
        const records::RecordView r(bytes.data(), bytes.size());
        if (r.get(tr::key) != id) continue;
        std::string text = r.get(tr::text);
        // The cut comes before the trimming, so blanks that end up last because of it are removed
        // too.
        if (text.size() > kTextLimit) text.resize(kTextLimit);
        // For a text of blanks only, the search returns npos, and npos + 1 is 0, so the whole text
        // is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    return {};
}

// One step of a member path: of a mapping (table 71) or of an initial value (table 97).
struct PathStep {
    uint8_t side = 0;  // 0 the source side, 1 the target side
    int32_t group = 0;
    int32_t number = 0;
    int32_t member = 0;
    // -1 stands for no array index; PathText then writes no brackets.
    int32_t index = -1;
    int32_t text = 0;
};

// The steps and texts are held by reference, so both lists must outlive the context.
struct ConnectionContext {
    CKvlProcess* process;
    const std::vector<PathStep>& steps;  // of one connection
    const std::vector<std::vector<uint8_t>>& texts;
    CKvlActivityNode* source;
    CKvlActivityNode* target;
    bool loop;
    bool global;
};

// Done is also the result of a side without any steps; only the number of members kept makes a
// path TooLong.
enum class SideResult { Done, TooLong };

// One side of a connector: its steps of the group in step order, resolved in the context.
SideResult BuildSide(const ConnectionContext& c, int32_t group, uint8_t side, KvlStructure* context,
                     std::unique_ptr<KvlDataConnector>& connector) {
    // Steps are looked up by number from 0 until one is missing, so the order of the records does
    // not matter but a gap ends the path: of steps 0, 1 and 3 only 0 and 1 are used. The connector
    // is created at the first member found and passed by reference, so the target side continues
    // in the one the source side began.
    const CKvlExportObjects& o = c.process->view->objects;
    for (int32_t step = 0;; ++step) {
        auto found = std::find_if(c.steps.begin(), c.steps.end(), [&](const PathStep& r) {
            return r.side == side && r.group == group && r.number == step;
        });
        if (found == c.steps.end()) return SideResult::Done;
        const std::string text = ReadTextById(c.texts, found->text);
        const int32_t memberId = found->member;
        const KvlStructureMember* member = FindMemberByDataFieldId(context, memberId);
        if (member == nullptr && step == 0) {
            // The step may name a structure: its member in the context stands for it.
            if (const KvlStructure* named = o.FindStructure(memberId)) member = FindMemberByDataFieldId(context, named->id);
        }
        // The context moves on before the member is tested, so a step that finds no member still
        // decides where the next one is looked up.
        context = o.FindStructure(memberId);
        if (member == nullptr) continue;
        if (connector == nullptr) {
            connector = std::make_unique<KvlDataConnector>();
            // Index 0 is a real array position that PathText would print as [0], so unused entries
            // must start at -1.
            connector->sourceIndexes.fill(-1);
            connector->targetIndexes.fill(-1);
        }
        auto& members = side == 0 ? connector->sourceMembers : connector->targetMembers;
        auto& indexes = side == 0 ? connector->sourceIndexes : connector->targetIndexes;
        // The check comes before the write, as the index arrays have a fixed size.
        if (members.size() >= KvlDataConnector::kMaximumSteps) return SideResult::TooLong;
        // The index goes in at the position the member is about to take, so this line has to stay
        // ahead of push_back.
        indexes[members.size()] = found->index;
        members.push_back(member);
        // The last text that is not empty wins. As the source side is built first, a text on the
        // target side replaces one from the source side.
        if (!text.empty()) connector->mappingText = text.substr(0, kMappingTextLimit);
    }
}

// The connector of one group: null when neither side maps a member.
std::unique_ptr<KvlDataConnector> BuildConnector(const ConnectionContext& c, int32_t group, bool* tooLong) {
    // Normally data goes from the output container of the source to the input container of the
    // target; with the loop flag set on an activity onto itself, the two are swapped. In a global
    // connection SOURCE and SINK stand for the process's global container, while an ordinary
    // activity keeps its own.
    KvlStructure* sourceContext = c.global ? (c.source == c.process->source ? c.process->globalContainer : NodeContainer(c.source, false))
                                           : NodeContainer(c.source, c.loop);
    KvlStructure* targetContext = c.global ? (c.target == c.process->sink ? c.process->globalContainer : NodeContainer(c.target, true))
                                           : NodeContainer(c.target, !c.loop);
    std::unique_ptr<KvlDataConnector> connector;
    if (BuildSide(c, group, 0, sourceContext, connector) == SideResult::TooLong ||
        BuildSide(c, group, 1, targetContext, connector) == SideResult::TooLong) {
        *tooLong = true;
        return nullptr;
    }
    if (connector == nullptr) return nullptr;
    const bool sourceSide = !connector->sourceMembers.empty(), targetSide = !connector->targetMembers.empty();
    if (!sourceSide && !targetSide) return nullptr;
    // Kind 0 has both sides, 2 only the source side and 1 only the target side.
    connector->kind = sourceSide && targetSide ? 0 : sourceSide ? 2 : 1;
    connector->group = group;
    connector->source = c.source;
    connector->target = c.target;
    connector->global = c.global;
    return connector;
}

}  // namespace

// The direction counts: a record for A to B says nothing about B to A.
bool IsUnmappedPairAbsent(const CKvlProcess* process, const CKvlActivityNode* source, const CKvlActivityNode* target) {
    for (const auto& pair : process->unmappedPairs)
        if (pair.first == source && pair.second == target) return false;
    return true;
}

void LoadDataConnectors(CKvlProcess* process) {
    const HostServiceClient& host = process->view->hostClient();
    // Each lock is a temporary that ends with its statement. The connectors are built from the
    // records read out, so no table lock of this method is held while the message box below is
    // open.
    const auto connections = HostTableLock(host, kConnectionTable, 0).records(dc::size.bytes);
    const auto stepRecords = HostTableLock(host, kMappingStepTable, 0).records(dm::size.bytes);
    const auto texts = HostTableLock(host, kTextTable, 0).records(tr::size.bytes);
    for (const auto& bytes : connections) {
        const records::RecordView r(bytes.data(), bytes.size());
        CKvlActivityNode* source = r.get(dc::source_element) != 0 ? process->FindNodeByElementId(r.get(dc::source_element)) : nullptr;
        CKvlActivityNode* target = r.get(dc::target_element) != 0 ? process->FindNodeByElementId(r.get(dc::target_element)) : nullptr;
        if (target == nullptr) target = process->sink;
        if (source == nullptr) source = process->noop != nullptr && target != process->sink ? process->noop : process->source;
        if (source == nullptr || target == nullptr) continue;
        const bool global = r.get(kGlobalFlag) != 0;
        // The pair is remembered so that WriteDataConnectors can leave it out. A global connection
        // goes on to its steps even when the flag is set.
        if (r.get(kNoMapping) != 0 && !global) {
            process->unmappedPairs.push_back({source, target});
            continue;
        }
        std::vector<PathStep> steps;
        for (const auto& s : stepRecords) {
            const records::RecordView step(s.data(), s.size());
            if (step.get(dm::mapping) != r.get(dc::key)) continue;
            steps.push_back({static_cast<uint8_t>(step.get(dm::side)), step.get(dm::pair_row), step.get(kStepNumber), step.get(dm::data_field),
                             step.get(dm::array_index), step.get(dm::text_row)});
        }
        if (steps.empty()) continue;
        const bool loopFlag = r.get(kLoopFlag) != 0;
        // The containers are swapped only when the flag is set and both ends are the same node. A
        // flagged connection between two nodes resolves its members in the usual way, though its
        // connectors still carry the flag.
        const ConnectionContext c{process, steps, texts, source, target, source == target && loopFlag, global};
        // Groups are numbered from 0, and the first one that yields no connector ends the loop. A
        // path that is too long does not: it is reported and the next group is tried.
        for (int32_t group = 0;; ++group) {
            bool tooLong = false;
            std::unique_ptr<KvlDataConnector> connector = BuildConnector(c, group, &tooLong);
            if (tooLong) {
                // A connector keeps 30 steps a side; a longer path would be cut into a wrong member.
                const std::string text = "The data mapping of \"" + target->DisplayName() + "\" names a member path of more than " +
                                         std::to_string(KvlDataConnector::kMaximumSteps) +
                                         " steps. It is left out of the export.";
                ShowProgramMessageBox(process->view->window, text.c_str(), MB_OK | MB_ICONWARNING);
                continue;
            }
            if (connector == nullptr) break;
            connector->loop = loopFlag;
            // A connector with only a source side is kept by the source node, the others by the
            // target node.
            CKvlActivityNode* owner = connector->kind == 2 ? source : target;
            if (target == process->sink) {
                source->dataToSink = true;
                (global ? process->hasSinkDataLink : process->hasSinkLink) = true;
            }
            if (source == process->source) {
                target->dataFromSource = true;
                process->hasSourceLink = true;
            }
            // The move empties `connector`, so its kind has to be read before this line.
            owner->dataConnectors.push_back(std::move(connector));
        }
    }
}

void LoadStaffAssignments(CKvlProcess* process) {
    const CKvlExportObjects& objects = process->view->objects;
    for (const auto& bytes : HostTableLock(process->view->hostClient(), kStaffTable, 0).records(sa::size.bytes)) {
        const records::RecordView r(bytes.data(), bytes.size());
        CKvlActivityNode* node = process->FindNodeByElementId(r.get(sa::element));
        if (node == nullptr) continue;
        KvlStaffEntry entry;
        entry.coordinator = r.get(records::ByteField{16});
        // The first id that is not 0 decides: data member, then person, then role. A member that
        // is named hides a person in the same record.
        if (const int32_t member = r.get(sa::data_field); member != 0) {
            entry.member = member;
            entry.flag = r.get(sa::employee_flag);
        } else if (const int32_t person = r.get(sa::employee); person != 0) {
            entry.person = objects.FindPerson(person);
            // An entry whose person or role is not among the export objects is dropped, not kept
            // half filled.
            if (entry.person == nullptr) continue;
            entry.flag = 1;
        } else {
            entry.role = objects.FindRole(r.get(sa::resource));
            if (entry.role == nullptr) continue;
        }
        node->staff.push_back(entry);
    }
}

void LoadActivityPrograms(CKvlProcess* process) {
    const CKvlExportObjects& objects = process->view->objects;
    for (const auto& bytes : HostTableLock(process->view->hostClient(), kActivityProgramTable, 0).records(ra::size.bytes)) {
        const records::RecordView r(bytes.data(), bytes.size());
        CKvlActivityNode* node = process->FindNodeByElementId(r.get(ra::element));
        if (node == nullptr || r.get(ra::role_kind) != kProgramAssignment) continue;
        KvlProgram* program = objects.FindProgram(r.get(ra::role));
        if (program == nullptr) continue;
        // Set before the tests below, so a program is marked for export even when the node's list
        // is full or already starts with it.
        program->exported = true;
        // Only the front entry is compared, so this keeps the node's first program from being
        // added a second time and does not look for other repeats.
        if (!node->programs.empty() && node->programs.front() == program) continue;
        if (node->programs.size() < kMostActivityPrograms) node->programs.push_back(program);
    }
}

void LoadObjectAnnotations(CKvlProcess* process) {
    const CKvlExportObjects& objects = process->view->objects;
    for (const auto& r : HostTableLock(process->view->hostClient(), kAnnotationTable, 1).records(kAnnotationBytes)) {
        CKvlActivityNode* node = process->FindNodeByElementId(bytes::load_i32(r.data(), kAnnotationElementAt));
        const KvlModelLink* model = objects.FindModelLink(bytes::load_i32(r.data(), kAnnotationModelAt));
        const int32_t classId = bytes::load_i32(r.data(), kAnnotationClassAt);
        // A record counts only if its element belongs to this process, its model is known and it
        // names a class.
        if (node == nullptr || model == nullptr || classId == 0) continue;
        KvlObjectModelNotes& notes = node->objectModel;
        char text[kObjvaneTextBytes] = {};
        const int32_t method = bytes::load_i32(r.data(), kAnnotationMethodAt);
        const int32_t attribute = bytes::load_i32(r.data(), kAnnotationAttributeAt);
        // The first class and the first method of the element's records name them.
        if (!notes.present) {
            notes.present = true;
            GetClassDesc_ret(model->modelName.c_str(), classId, text);
            notes.className = text;
        }
        // Tracked apart from `present`, because the first record may name no method. With records
        // of class 5 without a method and class 7 with method 9, the class name comes from 5 and
        // the method name from 9.
        if (method != 0 && !notes.methodKnown) {
            notes.methodKnown = true;
            GetMethodDesc_ret(model->modelName.c_str(), method, text);
            notes.methodName = text;
        }
        // Unlike the class and the method, attributes add up: each record that names one appends
        // an entry.
        if (attribute != 0) {
            GetAttributeDesc_ret(model->modelName.c_str(), attribute, text);
            notes.attributes.push_back({text, r[kAnnotationDirectionAt] != 0});
        }
    }
}

void LoadInitialValues(CKvlProcess* process) {
    const HostServiceClient& host = process->view->hostClient();
    const auto texts = HostTableLock(host, kTextTable, 0).records(tr::size.bytes);
    struct Step {
        int32_t number, member, index, text;
    };
    // One entry per owner, in the order in which the owners first appear in the table.
    std::vector<std::pair<KvlInitialValue, std::vector<Step>>> groups;
    for (const auto& bytes : HostTableLock(host, kInitialValueTable, 1).records(kInitialValueBytes)) {
        if (bytes.size() < kInitialValueBytes) continue;
        const uint8_t* r = bytes.data();
        const int32_t owner = bytes::load_i32(r, 4);
        auto group = std::find_if(groups.begin(), groups.end(), [owner](const auto& g) { return g.first.owner == owner; });
        if (group == groups.end()) {
            KvlInitialValue value;
            value.owner = owner;
            // The side is taken from the first record of the owner; later records only add steps.
            value.side = r[57];
            groups.push_back({value, {}});
            // push_back may move the vector's storage, so the iterator has to be taken anew.
            group = groups.end() - 1;
        }
        // The index fills bytes 53 to 56, the side is byte 57 and the text id starts at 58, so
        // neither number is aligned and both are loaded by offset.
        group->second.push_back({bytes::load_i32(r, 8), bytes::load_i32(r, 12), bytes::load_i32(r, 53), bytes::load_i32(r, 58)});
    }
    for (auto& [value, steps] : groups) {
        // In step order; of two steps of one number the first read stays.
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.number < b.number; });
        // unique compares neighbours only and therefore needs the sorted list. Step numbers 2, 0,
        // 1, 0 become 0, 0, 1, 2 and then 0, 1, 2.
        steps.erase(std::unique(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.number == b.number; }),
                    steps.end());
        for (const Step& step : steps) value.steps.push_back({step.member, step.index});
        // The value is the text of the last step; texts on the steps before it are not used.
        if (!steps.empty()) value.value = ReadTextById(texts, steps.back().text);
        process->initialValues.push_back(std::move(value));
    }
}

// Needs the NOOP's data connectors, so LoadDataConnectors has to run first. The result is the
// number of owners read, 0 without a NOOP, and -1 when the table could not be locked.
int32_t LoadNoopInitialValues(CKvlProcess* process) {
    CKvlActivityNode* noop = process->noop;
    if (noop == nullptr) return 0;
    const HostServiceClient& host = process->view->hostClient();
    // The group of the first connector from SOURCE to the NOOP is used for the new connectors;
    // without one it stays 0.
    int32_t group = 0;
    for (const auto& c : noop->dataConnectors)
        if (c->source == process->source) {
            group = c->group;
            break;
        }
    const HostTableLock values(host, kInitialValueTable, 1);
    if (!values.held()) return -1;
    const auto records = values.records(kInitialValueBytes);
    const auto texts = HostTableLock(host, kTextTable, 0).records(tr::size.bytes);
    // Owners are read as 1, 2, 3 and so on up to the first that has no record. With owners 1, 2
    // and 4 the loop stops at 3 and the result is 2.
    int32_t key = 1;
    for (;; ++key) {
        std::vector<PathStep> steps;
        bool any = false;
        for (const auto& bytes : records) {
            const uint8_t* r = bytes.data();
            if (bytes.size() < kInitialValueBytes || bytes::load_i32(r, 4) != key) continue;
            // Set before the side is tested, so an owner with records of the other side only does
            // not end the loop.
            any = true;
            // The input side's steps are the path; the NOOP's connector to itself reads them as its source.
            if (r[57] == 0) steps.push_back({0, group, bytes::load_i32(r, 8), bytes::load_i32(r, 12), bytes::load_i32(r, 53), bytes::load_i32(r, 58)});
        }
        if (!any) break;
        const ConnectionContext c{process, steps, texts, noop, noop, false, false};
        std::unique_ptr<KvlDataConnector> connector;
        // An owner whose path is too long or finds no member gives no connector but is still
        // counted in the result.
        if (BuildSide(c, group, 0, NodeContainer(noop, false), connector) != SideResult::Done || connector == nullptr) continue;
        // Only the source side is filled. WriteDataConnectors accepts kind 0 alone, so these
        // connectors never become MAP lines.
        connector->kind = 2;
        connector->group = group;
        connector->source = noop;
        connector->target = noop;
        noop->dataConnectors.push_back(std::move(connector));
    }
    return key - 1;
}

void LoadGlobalContainerIndexes(CKvlProcess* process) {
    // Without a global container there is nothing to resolve index members against, and the tables
    // are not read.
    if (process->globalContainerId == 0 || process->globalContainer == nullptr) return;
    const HostServiceClient& host = process->view->hostClient();
    const CKvlExportObjects& objects = process->view->objects;
    const auto members = HostTableLock(host, kIndexMemberTable, 0).records(kIndexBytes);
    for (const auto& bytes : HostTableLock(host, kIndexTable, 0).records(kIndexBytes)) {
        // Container and process must both match, since two processes may use the same container.
        if (bytes.size() < kIndexBytes || bytes::load_i32(bytes.data(), 4) != process->globalContainerId ||
            bytes::load_i32(bytes.data(), kIndexOwnerAt) != process->processId)
            continue;
        KvlGlobalIndex index;
        index.id = bytes::load_i32(bytes.data(), 0);
        // The name takes 18 bytes from offset 8 and so ends before the owner at offset 28.
        index.name = bytes::load_trimmed(bytes.data(), 8, kIndexNameBytes);
        for (const auto& m : members) {
            if (m.size() < kIndexBytes || bytes::load_i32(m.data(), 4) != index.id) continue;
            const int32_t member = bytes::load_i32(m.data(), 12);
            // Only members that can be reached inside the global container are kept. An index left
            // with none is still added to the process.
            if (FindMemberPath(*process->globalContainer, objects, member, 0, nullptr)) index.members.push_back(member);
        }
        process->globalIndexes.push_back(std::move(index));
    }
}

// Walks the steps down from `structure` and returns an empty text when the value belongs to the
// other side or no step finds a member. Steps ADDRESS and ZIP with the value 12345 give
// 'ADDRESS.ZIP' INITIAL_VALUE '12345'.
std::string InitialValueLine(const CKvlExportObjects& objects, const KvlInitialValue& value, const KvlStructure* structure,
                             uint8_t side) {
    if (value.side != side || structure == nullptr) return {};
    std::string path;
    const KvlStructure* context = structure;
    for (size_t i = 0; i < value.steps.size() && context != nullptr; ++i) {
        const KvlStructureMember* member = FindMemberByDataFieldId(context, value.steps[i].first);
        if (member == nullptr) continue;
        path += member->name;
        // A step may carry an index although its member is no array; the index is printed only for
        // arrays.
        if (member->arraySize > 0 && value.steps[i].second >= 0) path += "[" + std::to_string(value.steps[i].second) + "]";
        // Only a field of type 4 leads into another structure, which is found by the field's id.
        // After any other member the context stays where it is.
        if (member->field == nullptr || member->field->type() != 4) continue;
        context = objects.FindStructure(member->field->id());
        // The dot is written only if a structure was entered and another step follows, so a path
        // that ends at a structure has no dot at its end.
        if (context != nullptr && i + 1 < value.steps.size()) path += ".";
    }
    if (path.empty()) return {};
    std::vector<char> bytes(path.begin(), path.end());
    bytes.push_back(0);
    // The path is set between single quotes in the line, so quotes within the names must not
    // remain.
    RemoveAllQuotes(bytes.data(), static_cast<int32_t>(path.size()));
    return "\t'" + std::string(bytes.data()) + "' INITIAL_VALUE  '" + value.value + "'";
}
