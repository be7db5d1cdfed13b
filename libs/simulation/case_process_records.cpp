// The records of a process generated from one case (wave 114): every element on the case's path
// writes itself, its activity and its resource demands into the current (new) process, and every
// connector between two written elements is written once. A request that fails leaves that record
// out and the writing goes on; counters already taken are not given back.
#include "libs/simulation/sim_diagrams.h"

#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

namespace written_rec = records::element_record;
namespace written_link = records::connector_link_table;
namespace written_phi = records::phi_use_record;

constexpr int32_t kAddRecord = 201;
constexpr int32_t kElementTable = 15;
constexpr int32_t kPhiUseTable = 16;
constexpr int32_t kConnectorTable = 17;
constexpr int32_t kActivityTable = 18;
constexpr int32_t kDemandTable = 21;
constexpr int32_t kSettingsTable = 94;
constexpr int32_t kDefinitionIndex = 2;
constexpr int32_t kPhiKeyIndex = 1;
constexpr int32_t kNotFound = 23;
constexpr size_t kSettingsBytes = 70;
constexpr size_t kDemandBytes = 47;
constexpr size_t kCaseValueOffset = 69;

// The repository adds the record to the current process; false when it did not.
bool AddRecord(CSimulationView* view, int32_t table, const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> copy(bytes, bytes + size);
    const uint32_t token = MakeAddressToken(copy.data());
    const HostRepoReply reply = view->RepositoryRequest(kAddRecord, table, 1, 0, token);
    ReleaseAddressToken(token);
    return reply.status == 0;
}

// A number text not yet taken by an element of the same definition: the highest found plus one.
void MakeNumberUnique(CSimulationView* view, uint8_t* record) {
    const int32_t definition = bytes::load_i32(record, written_rec::definition.offset);
    const std::string own = bytes::load_text(record, written_rec::number_text.offset, written_rec::number_text.width);
    const FoundHostRecords found = FindHostRecordsByKey(view->host, kElementTable, kDefinitionIndex, definition);
    if (found.status != 0 || found.recordSize < kElementRecordBytes) return;
    bool taken = false;
    std::string highest;
    for (size_t i = 0; i < found.count(); ++i) {
        const std::string number =
            bytes::load_text(found.record(i), written_rec::number_text.offset, written_rec::number_text.width);
        taken = taken || number == own;
        highest = std::max(highest, number);
    }
    if (!taken) return;
    char text[16];
    std::snprintf(text, sizeof text, "%02d", std::atoi(highest.c_str()) + 1);
    bytes::store_text(record, written_rec::number_text.offset, written_rec::number_text.width, text);
}

// The copy of a table-94 record of the element's process under the next key of the new process; 0
// when there is none to copy or it could not be written.
int32_t CopySettingsRecord(CSimElement* element, int32_t key) {
    CSimulationView* view = element->view();
    const int32_t current = view->host.workspaceProcessId();
    CSimProcess* process = element->owningProcess();
    if (process == nullptr || view->host.selectProcess(process->processId) != 0) return 0;
    const FoundHostRecords found = FindHostRecordsByKey(view->host, kSettingsTable, 0, key);
    view->host.selectProcess(current);
    if (found.status == kNotFound || found.status != 0 || found.recordSize < kSettingsBytes) return 0;
    int32_t next = 0;
    WalkHostTable(view->host, kSettingsTable, 0, static_cast<int32_t>(kSettingsBytes),
                  [&next](const uint8_t* r) { next = std::max(next, bytes::load_i32(r, 0)); });
    ++next;
    std::array<uint8_t, kSettingsBytes> copy{};
    std::memcpy(copy.data(), found.record(0), kSettingsBytes);
    bytes::store_i32(copy.data(), 0, next);
    bytes::store_i32(copy.data(), 4, element->writtenKey);
    return AddRecord(view, kSettingsTable, copy.data(), copy.size()) ? next : 0;
}

float Repeated(float value, CSimElement* element) {
    if (element->durationFactor > 1) value *= element->durationFactor;
    const CSimProcess* process = element->owningProcess();
    if (process != nullptr && process->instanceCount != 0) value *= static_cast<float>(process->instanceCount + 1);
    return value;
}

void WriteDemand(CSimElement* element, const SimRequirement& requirement, int32_t activityKey, float units,
                 uint8_t exclusive) {
    CSimulationView* view = element->view();
    std::array<uint8_t, kDemandBytes> r{};
    bytes::store_i32(r.data(), 0, ++view->caseDemandCounter);
    bytes::store_i32(r.data(), 4, element->writtenKey);
    bytes::store_i32(r.data(), 8, activityKey);
    bytes::store_i32(r.data(), 12, requirement.resourceKey);
    r[16] = requirement.resourceKind;
    bytes::store_f32(r.data(), 17, units);
    bytes::store_f32(r.data(), 21, Repeated(requirement.duration, element));
    r[25] = requirement.durationUnit;
    r[27] = exclusive;
    AddRecord(view, kDemandTable, r.data(), r.size());
}

bool WritesNothing(CSimElement* element) {
    const int32_t type = element->TypeId();
    return type == sim_type::Decision || type == sim_type::Choice || type == sim_type::GoTo ||
           type == sim_type::ExpansionNode;
}

}  // namespace

void WriteCaseElement(CSimElement* element) {
    if (element == nullptr) return;
    if (WritesNothing(element)) {
        element->writtenKey = 0;
        return;
    }
    CSimulationView* view = element->view();
    element->writtenKey = ++view->caseElementCounter;
    ElementRecord copy = element->record;
    bytes::store_i32(copy.data(), written_rec::key.offset, element->writtenKey);
    MakeNumberUnique(view, copy.data());
    for (const records::FloatField duration : {written_rec::elapsed_duration, written_rec::working_duration})
        bytes::store_f32(copy.data(), duration.offset, Repeated(bytes::load_f32(copy.data(), duration.offset), element));
    if (const int32_t settings = bytes::load_i32(copy.data(), written_rec::settings_record.offset); settings != 0)
        bytes::store_i32(copy.data(), written_rec::settings_record.offset, CopySettingsRecord(element, settings));
    AddRecord(view, kElementTable, copy.data(), copy.size());

    int32_t activityKey = 0;
    if (element->TypeId() == sim_type::Task) {
        activityKey = ++view->caseActivityCounter;
        std::array<uint8_t, 58> activity = element->activityData;
        bytes::store_i32(activity.data(), 0, activityKey);
        bytes::store_i32(activity.data(), 4, element->writtenKey);
        bytes::store_i32(activity.data(), 12, 0);
        AddRecord(view, kActivityTable, activity.data(), activity.size());
        element->activityKey = activityKey;
    }
    for (const SimRequirement* requirement : element->requirements) {
        if (requirement == nullptr) continue;
        if (requirement->exclusive) {
            WriteDemand(element, *requirement, activityKey, 1, 1);
            if (requirement->units - 1 > 0) WriteDemand(element, *requirement, activityKey, requirement->units - 1, 0);
        } else if (requirement->units > 0) {
            WriteDemand(element, *requirement, activityKey, requirement->units, 0);
        }
    }
}

namespace {

// A connector the expansion made from a sub-process's Initial Task stands for the connector into the
// process element that its entry port joins it to (through every level of nesting); none when no
// port joins it to a connector of a record.
CSimLink* ConnectorEnteringThrough(CSimLink* link) {
    for (int32_t depth = 0; link != nullptr && !link->hasRecord && depth < 100; ++depth) {
        CSimElement* from = link->sourceElement();
        CSimProcess* process = from != nullptr ? from->owningProcess() : nullptr;
        if (process == nullptr || process->initialTask != from) return nullptr;
        CSimLink* outer = nullptr;
        for (const SimPort& port : process->entryPorts)
            if (port.inner == link && port.outer != nullptr) {
                outer = port.outer;
                break;
            }
        link = outer;
    }
    return link != nullptr && link->hasRecord ? link : nullptr;
}

}  // namespace

void WriteCaseLink(CSimLink* link, CSimElement* source, CSimElement* target, CSimPhi* /*dataPhi*/) {
    // Entering a sub-process, the path's connector is the one into the process element.
    if (link != nullptr && !link->hasRecord) link = ConnectorEnteringThrough(link);
    if (link == nullptr || source == nullptr || target == nullptr || !link->hasRecord) return;
    if (source->TypeId() == sim_type::Choice || target->TypeId() == sim_type::Choice) return;
    const int32_t from = source->writtenKey, to = target->writtenKey;
    const bool carriesPhi = link->phi != nullptr;
    if (!(from != 0 && to != 0) && !((from != 0 || to != 0) && carriesPhi)) return;
    CSimulationView* view = target->view();
    std::array<uint8_t, kConnectorRecordBytes> r{};
    std::memcpy(r.data(), link->connectorRecord.data(), link->connectorRecord.size());
    bytes::store_i32(r.data(), written_link::source.offset, from);
    bytes::store_i32(r.data(), written_link::target.offset, to);
    int32_t phiUse = 0;
    if (carriesPhi) {
        CSimPhi* phi = link->phi;
        const FoundHostRecords uses = FindHostRecordsByKey(view->host, kPhiUseTable, kPhiKeyIndex, phi->phiKey());
        if (uses.status == 0 && uses.recordSize >= kPhiUseRecordBytes) {
            for (size_t i = 0; i < uses.count() && phiUse == 0; ++i) {
                const uint8_t* u = uses.record(i);
                if (std::memcmp(u + written_phi::number_text.offset, phi->record.data() + written_phi::number_text.offset,
                                written_phi::number_text.width) == 0 &&
                    u[written_phi::state.offset] == phi->record[written_phi::state.offset])
                    phiUse = bytes::load_i32(u, written_phi::key.offset);
            }
        }
        if (phiUse == 0) {
            std::array<uint8_t, kPhiUseRecordBytes> use = phi->record;
            phiUse = ++view->casePhiCounter;
            bytes::store_i32(use.data(), written_phi::key.offset, phiUse);
            if (!AddRecord(view, kPhiUseTable, use.data(), use.size())) phiUse = 0;
        }
        r[kCaseValueOffset] = phi->caseMarker;
    }
    bytes::store_i32(r.data(), written_link::passes_through.offset, phiUse);
    bool duplicate = false;
    WalkHostTable(view->host, kConnectorTable, 0, static_cast<int32_t>(kConnectorRecordBytes - 1),
                  [&](const uint8_t* existing) {
                      duplicate = duplicate || (bytes::load_i32(existing, written_link::source.offset) == from &&
                                                bytes::load_i32(existing, written_link::target.offset) == to &&
                                                bytes::load_i32(existing, written_link::passes_through.offset) == phiUse);
                  });
    if (duplicate) return;
    bytes::store_i32(r.data(), written_link::key.offset, ++view->caseLinkCounter);
    AddRecord(view, kConnectorTable, r.data(), r.size());
}
