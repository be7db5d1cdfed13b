// The loaders of the WPDL model. Tables are read under a lock of the host's client: a table that
// the export loads or indexes is released as the lock found it, and one that was loaded already
// (the open organisation's tables with their unsaved edits) is left as it is.
//
// Processes: the main process is the current one at the start. A sub-process that is not open is
// opened, loaded while it is current, and closed after; one that cannot be opened is left out
// (its activities keep no reference) and named for the user. A process is only ever read while it
// is current, so no process's elements are taken for another's.
#include "libs/wpdl/wpdl_loader.h"

#include "platform/win32/bytes.h"
#include "shared/hostclient/host_messages.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <array>
#include <string>
#include <vector>

namespace {

namespace df = records::data_field_record;
namespace res = records::resource_table;
namespace att = records::attachment_table;
namespace emp = records::employee_table;
namespace unit = records::org_unit_table;
namespace el = records::element_record;
namespace link = records::connector_link_table;

constexpr int32_t kDataFieldTable = 58;
constexpr int32_t kResourceTable = 3;
constexpr int32_t kAttachmentTable = 44;
constexpr int32_t kEmployeeTable = 26;
constexpr int32_t kOrgUnitTable = 2;
constexpr int32_t kElementTable = 15;
constexpr int32_t kElementKeyField = 1;
constexpr int32_t kLinkTable = 17;
// Data fields of this type are left out of the model.
constexpr int32_t kStructureType = 4;
// A result of openProcess that counts as success, like 0. It is also kept in openState, so that a
// process which was open before the export is not closed by it.
constexpr int32_t kAlreadyOpen = 10;
constexpr int32_t kProcessListTable = 45;

// The type handed to addParticipant, which decides the TYPE line of the record.
enum ParticipantKind : int32_t { kUnitParticipant = 0, kHumanParticipant = 2, kRoleParticipant = 3 };
// Roles, units and employees come from separate tables, so a key alone does not tell them apart.
// Lookups pass this kind along with the key.
enum LookupKind : int32_t { kRoleLookup = 1, kUnitLookup = 2, kEmployeeLookup = 3 };
// The element kinds the loader handles. All but kChoice become activities; a choice only redirects
// the links that leave it.
enum ElementKind : uint8_t {
    kTask = 1,
    kSecondTask = 2,
    kExternalProcess = 3,
    kSubProcess = 4,
    kDecision = 8,
    kChoice = 12,
};

HostServiceClient& Host() { return LibraryHost(); }

// For text that is empty or all blanks find_last_not_of gives npos, and erasing from 0 leaves an
// empty string. For "Clerk  " it gives 4, so the erase starts at 5.
std::string TrimRight(std::string text) {
    const size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The general note of an organisation long text; empty for key 0.
std::string OrgText(int32_t key) { return key != 0 ? Host().noteText(host_msg::OrgTextNote, key) : std::string(); }

// A table held for reading through the library's client.
class CHostTable : public HostTableLock {
public:
    CHostTable(int32_t table, int32_t field) : HostTableLock(Host(), table, field) {}
    // Returns the records by value, so a caller can keep them after the lock has ended.
    std::vector<std::vector<uint8_t>> records(records::RecordSize size) const { return HostTableLock::records(size.bytes); }
};

records::RecordView View(const std::vector<uint8_t>& r) { return records::RecordView(r.data(), r.size()); }

void LoadWpdlDataFields(CPdlModel& model) {
    CHostTable table(kDataFieldTable, 0);
    for (const auto& r : table.records(df::size)) {
        const records::RecordView v = View(r);
        // Only fields with a system kind of 0 that are not structures are exported.
        if (v.get(df::system_kind) != 0 || v.get(df::data_type) == kStructureType) continue;
        CPdlData* data = model.addData(v.get(df::name), v.get(df::data_type));
        data->key = v.get(df::key);
        data->description = OrgText(v.get(df::long_text));
        data->length = v.get(df::length);
        data->defaultValue = v.get(df::initial_value);
    }
}

void LoadWpdlResources(CPdlModel& model) {
    CHostTable resources(kResourceTable, 0);
    CHostTable attachments(kAttachmentTable, 0);
    // Read once before the loop, because the list is searched again for each application.
    const auto attachmentRecords = attachments.records(att::size);
    for (const auto& r : resources.records(res::size)) {
        const records::RecordView v = View(r);
        // Kind 2 is a role and kind 3 an application; resources of other kinds are passed over.
        if (v.get(res::kind) == 2) {
            CPdlParticipant* role = model.addParticipant(v.get(res::name), kRoleParticipant);
            role->key = v.get(res::key);
            role->lookupKind = kRoleLookup;
            role->description = OrgText(v.get(res::long_text));
        } else if (v.get(res::kind) == 3) {
            CPdlApplication* application = model.addApplication(v.get(res::name));
            application->key = v.get(res::key);
            application->description = OrgText(v.get(res::long_text));
            for (const auto& a : attachmentRecords) {
                // The first attachment owned by the application gives the tool name. Without one
                // toolName stays unset, and no TOOLNAME line is written.
                if (View(a).get(att::owner) == application->key) {
                    application->toolName = TrimRight(View(a).get(att::text));
                    break;
                }
            }
        }
    }
}

// The participant is identified by the employee's user name and shows the person's names.
void LoadWpdlEmployees(CPdlModel& model) {
    CHostTable table(kEmployeeTable, 0);
    for (const auto& r : table.records(emp::size)) {
        const records::RecordView v = View(r);
        CPdlParticipant* person = model.addParticipant(TrimRight(v.get(emp::name)), kHumanParticipant);
        // The outer trim removes the joining space when the first name is blank: "Doe" and "" give
        // "Doe", not "Doe ".
        person->name = TrimRight(TrimRight(v.get(emp::last_name)) + " " + TrimRight(v.get(emp::first_name)));
        person->lookupKind = kEmployeeLookup;
        person->key = v.get(emp::key);
        person->description = OrgText(v.get(emp::long_text));
    }
}

void LoadWpdlOrgUnits(CPdlModel& model) {
    CHostTable table(kOrgUnitTable, 0);
    for (const auto& r : table.records(unit::size)) {
        const records::RecordView v = View(r);
        CPdlParticipant* orgUnit = model.addParticipant(v.get(unit::name), kUnitParticipant);
        // Kind and key together are what performer() searches by, so both must be set before
        // activities are loaded.
        orgUnit->lookupKind = kUnitLookup;
        orgUnit->key = v.get(unit::key);
        orgUnit->description = OrgText(v.get(unit::long_text));
    }
}

CPdlWorkflow* AddWorkflowForProcess(CPdlModel& model, int32_t processId) {
    std::array<uint8_t, records::process_header::size.bytes> header{};
    Host().readProcessHeader(processId, header.data());
    CPdlWorkflow* workflow =
        model.addWorkflow(records::RecordView(header.data(), header.size()).get(records::process_header::name));
    // The key is what subWorkflow() looks up, so a process already in the model is found instead
    // of being added twice.
    workflow->key = processId;
    return workflow;
}

// Loads one process at a time into its workflow. The activities must come before the transitions,
// which resolve their ends through the loaded activities and through the choices collected in the
// context.
class ProcessLoader {
public:
    ProcessLoader(CPdlModel& model, CPdlLoadContext& context) : model_(model), context_(context) {}

    // Loads the process of the workflow while it is current; nothing when it cannot be made current.
    void load(CPdlWorkflow& workflow) {
        // The element and link tables are those of the current process, so reading on after a
        // failed selection would give this workflow another process's contents. It then stays in
        // the model with just its name and key.
        if (Host().selectProcess(workflow.key) != 0) return;
        std::array<uint8_t, records::process_header::size.bytes> header{};
        Host().readProcessHeader(workflow.key, header.data());
        std::array<uint8_t, records::process_record::size.bytes> record{};
        // The number at the start of the header selects the process record. The description is set
        // only when that read returns 0.
        if (Host().readProcessRecord(bytes::load_i32(header.data(), 0), record.data()) == 0)
            workflow.description = OrgText(bytes::load_i32(record.data(), records::process_record::notes.offset));
        loadActivities(workflow);
        loadTransitions(workflow);
    }

private:
    void loadActivities(CPdlWorkflow& workflow) {
        // Choices belong to one process; entries left from the one before could match an element
        // key of this one.
        context_.choices.clear();
        // The records are copied first: opening a sub-process below changes the current process.
        std::vector<std::vector<uint8_t>> elements;
        {
            // The inner block ends the lock before the loop below, which may open other processes.
            CHostTable table(kElementTable, kElementKeyField);
            elements = table.records(el::size);
        }
        for (const auto& r : elements) {
            const records::RecordView v = View(r);
            const int32_t elementKey = v.get(el::key);
            const uint8_t kind = v.get(el::kind);
            if (kind == kChoice) {
                // The activity in front of the choice is not known yet; loadTransitions() fills it
                // in from the links.
                context_.choices.push_back({elementKey, nullptr});
                continue;
            }
            if (kind != kTask && kind != kSecondTask && kind != kExternalProcess && kind != kSubProcess &&
                kind != kDecision)
                continue;
            CPdlActivity* activity = workflow.addActivity(v.get(el::name));
            activity->key = elementKey;
            CPdlModedImplementation* moded = nullptr;
            switch (kind) {
            case kTask:
            case kSecondTask: {
                // Key 0 means no application, and the activity is then a task without a tool. The
                // lookup relies on the resources having been loaded before any process.
                const int32_t application = v.get(el::application);
                moded = &activity->setToolImplementation(application != 0 ? model_.applications.lookup(application)
                                                                           : nullptr);
                activity->description = Host().noteText(host_msg::ElementTaskNote, elementKey);
                break;
            }
            case kExternalProcess:
                activity->setNoImplementation();
                activity->description = Host().noteText(host_msg::ElementTaskNote, elementKey);
                break;
            case kSubProcess:
                // subWorkflow() may open another process but selects this one again before it
                // returns. A null result keeps the activity, without a reference to a workflow.
                moded = &activity->setSubflowImplementation(subWorkflow(v.get(el::process), workflow.key));
                break;
            case kDecision: activity->setRoute(); break;
            default: break;
            }
            // Only tasks and sub-process calls have modes. A value above 1 is not copied, so the
            // mode stays unset and writes no line.
            if (moded != nullptr) {
                const uint8_t start = v.get(el::start_execution);
                const uint8_t finish = v.get(el::end_execution);
                if (start <= 1) moded->startMode = start;
                if (finish <= 1) moded->finishMode = finish;
            }
            activity->performer = performer(v.get(el::role), v.get(el::unit));
        }
    }

    const CPdlParticipant* performer(int32_t role, int32_t orgUnit) const {
        // The role goes first, and the unit is used when there is no role or its key is not in the
        // model. With role 5 unknown and unit 7 known, the performer is unit 7; with neither found
        // there is none.
        if (role != 0)
            if (const CPdlParticipant* p = model_.participants.lookup(role, kRoleLookup)) return p;
        if (orgUnit != 0)
            if (const CPdlParticipant* p = model_.participants.lookup(orgUnit, kUnitLookup)) return p;
        return nullptr;
    }

    // The workflow of a sub-process, added (and its process opened) when first met; none when the
    // process cannot be opened.
    const CPdlWorkflow* subWorkflow(int32_t processId, int32_t loadingId) {
        // Also finds the main process and the one being loaded, so processes that call themselves
        // or each other are added once and the export comes to an end.
        if (CPdlWorkflow* known = model_.workflows.lookup(processId)) return known;
        const int32_t opened = Host().openProcess(processId);
        CPdlWorkflow* workflow = nullptr;
        if (opened == 0 || opened == kAlreadyOpen) {
            workflow = AddWorkflowForProcess(model_, processId);
            workflow->openState = opened == kAlreadyOpen ? kAlreadyOpen : 0;
            // Only queued here: BuildWpdlModel() loads it later, so deep nesting causes no
            // recursion. The process stays open until then.
            context_.subProcesses.push_back(workflow);
        } else {
            noteLeftOut(processId);
        }
        // Done on success and failure alike, since the caller goes on to read notes and links of
        // the process it is loading.
        Host().selectProcess(loadingId);
        return workflow;
    }

    // Named as the organisation's process list names it.
    void noteLeftOut(int32_t processId) {
        std::string shown;
        {
            CHostTable list(kProcessListTable, 0);
            const FoundHostRecords found = FindHostRecordsByKey(kProcessListTable, 0, processId);
            // The size check keeps the name from being read out of a record shorter than the
            // layout expects.
            if (found.count() > 0 && found.recordSize >= records::process_record::size.bytes)
                shown = records::RecordView(found.record(0), found.recordSize).get(records::process_record::name);
        }
        // Without a name from the list the user sees the number, such as "process 12" for id 12.
        if (shown.empty()) shown = "process " + std::to_string(processId);
        // A process that cannot be opened never enters the model, so each activity that calls it
        // tries again and ends up here. The check names it once.
        for (const std::string& known : context_.leftOut)
            if (known == shown) return;
        context_.leftOut.push_back(shown);
    }

    // Links in key order; a link out of a choice starts at the activity before the choice.
    void loadTransitions(CPdlWorkflow& workflow) {
        std::vector<std::vector<uint8_t>> links;
        {
            CHostTable table(kLinkTable, 0);
            links = table.records(link::size);
        }
        for (WpdlChoiceEntry& choice : context_.choices) {
            if (choice.activity != nullptr) continue;
            for (const auto& r : links) {
                // The first link into the choice decides, and the search stops there even if its
                // source is not an activity. The entry then stays null, and links out of the
                // choice are dropped below.
                if (View(r).get(link::target) == choice.elementKey) {
                    choice.activity = workflow.activities.lookup(View(r).get(link::source));
                    break;
                }
            }
        }
        for (const auto& r : links) {
            const records::RecordView v = View(r);
            const CPdlActivity* from = workflow.activities.lookup(v.get(link::source));
            // Not an activity, so the source may be a choice. With activities 3 and 9 around
            // choice 7, link 7 to 9 becomes a transition from 3 to 9, while link 3 to 7 is dropped
            // because its target is no activity.
            if (from == nullptr) {
                for (const WpdlChoiceEntry& choice : context_.choices) {
                    if (choice.elementKey == v.get(link::source)) {
                        from = choice.activity;
                        break;
                    }
                }
            }
            const CPdlActivity* to = workflow.activities.lookup(v.get(link::target));
            // Links that touch elements left out by loadActivities() end here, so a transition has
            // an activity at both ends.
            if (from == nullptr || to == nullptr) continue;
            CPdlTransition* transition =
                workflow.addTransition("Transition" + std::to_string(v.get(link::key)), from, to);
            transition->description = OrgText(v.get(link::long_text));
        }
    }

    CPdlModel& model_;
    CPdlLoadContext& context_;
};

}  // namespace

std::unique_ptr<CPdlModel> BuildWpdlModel(CPdlLoadContext& context, HWND host) {
    Host().setHostWindow(host);
    auto model = std::make_unique<CPdlModel>();
    context.subProcesses.clear();
    LoadWpdlDataFields(*model);
    LoadWpdlResources(*model);
    LoadWpdlEmployees(*model);
    LoadWpdlOrgUnits(*model);

    const int32_t mainId = Host().workspaceProcessId();
    ProcessLoader loader(*model, context);
    CPdlWorkflow* main = AddWorkflowForProcess(*model, mainId);
    loader.load(*main);
    // The list grows while sub-processes are loaded.
    for (size_t i = 0; i < context.subProcesses.size(); ++i) {
        // The pointer is taken out before loading, because load() may append to the vector and
        // move its storage; for the same reason the loop goes by index.
        CPdlWorkflow* sub = context.subProcesses[i];
        loader.load(*sub);
        Host().selectProcess(mainId);
        // Closes only what the export opened itself; a process that was open before stays open.
        if (sub->openState != kAlreadyOpen) {
            Host().closeProcess(sub->key);
            Host().selectProcess(mainId);  // closing leaves no process current
        }
    }
    // The entries point to workflows of the model, which the caller may destroy before the
    // context.
    context.subProcesses.clear();
    return model;
}
