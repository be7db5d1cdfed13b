// Task, External Process, External Entity, Stop and Choice.
#include "libs/simulation/sim_element_kinds.h"

#include "libs/simulation/sim_diagrams.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

namespace kinds_rec = records::element_record;

std::string FormattedDuration(float value, uint8_t unit, const char* const formats[5]) {
    if (value == 0) return "00";
    char text[64];
    std::snprintf(text, sizeof text, formats[unit <= 4 ? unit : 4], static_cast<double>(value));
    return text;
}

}  // namespace

std::string TaskTimeText(const ElementRecord& record) {
    static const char* const elapsed[5] = {"E: %3.3f w", "E: %3.3f d", "E: %3.3f h", "E: %3.3f m", "E: %3.3f s"};
    static const char* const working[5] = {"W:%3.3f w", "W:%3.3f d", "W:%3.3f h", "W:%3.3f m", "W:%3.3f s"};
    const uint8_t* r = record.data();
    return FormattedDuration(bytes::load_f32(r, kinds_rec::elapsed_duration.offset), r[kinds_rec::elapsed_unit.offset],
                             elapsed) +
           "\n" +
           FormattedDuration(bytes::load_f32(r, kinds_rec::working_duration.offset), r[kinds_rec::working_unit.offset],
                             working);
}

std::string ExternalProcessDurationText(const ElementRecord& record) {
    static const char* const units[5] = {"%3.3f weeks", "%3.3f days", "%3.3f hours", "%3.3f minutes", "%3.3f seconds"};
    const uint8_t unit = record[kinds_rec::elapsed_unit.offset];
    char text[64];
    std::snprintf(text, sizeof text, units[unit <= 4 ? unit : 4],
                  static_cast<double>(bytes::load_f32(record.data(), kinds_rec::elapsed_duration.offset)));
    return text;
}

CSimTask::CSimTask(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
    : CSimElement(view, shape, record, owner, sim_type::Task), timeText(TaskTimeText(record)) {}

KitExtent CSimTask::PortExtent(CKitLinkElement*, int32_t) {
    if (view() != nullptr && view()->runState >= sim_run_state::SteppedPause) return KitExtent{0, 0.5f, 0.75f, 0.1f};
    return Extent();
}

CSimExternalProcess::CSimExternalProcess(CSimulationView* view, CKitShape* shape, const ElementRecord& record,
                                         CSimProcess* owner)
    : CSimElement(view, shape, record, owner, sim_type::ExternalProcess), durationText(ExternalProcessDurationText(record)) {}

CSimChoice::CSimChoice(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
    : CSimElement(view, shape, record, owner, sim_type::Choice) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.3f",
                  static_cast<double>(bytes::load_f32(record.data(), kinds_rec::elapsed_duration.offset)));
    valueText = text;
}

bool CSimChoice::HandleMessage(SimMessage& message) {
    JobStateRecord* own = message.context;
    if (own == nullptr) return false;
    if (message.kind == sim_kind::ShowCase || message.kind == sim_kind::WriteCase) {
        const int32_t joined = Join(*own);
        if (joined == 0 || joined == sim_status::Rearm) return false;
        for (uint8_t& input : own->inputs) input = sim_status::Bypassed;
        own->state = sim_state::Bypassed;
        message.sender = this;
        message.status = sim_status::Bypassed;
        SendToSuccessors(message);
        return false;
    }
    if (message.kind == sim_kind::LayOutExpansion) {
        if (own->state == sim_state::Reached) return false;
        RouteExpansion(message);
        own->state = sim_state::Reached;
        return false;
    }
    return CSimElement::HandleMessage(message);
}

void CSimChoice::RouteExpansion(SimMessage& message) {
    CSimLink* in = IncomingCount() > 0 ? IncomingLink(0) : nullptr;
    CSimElement* decision = in != nullptr ? in->sourceElement() : nullptr;
    // The targets that a link of the decision past this Choice reaches: drawn from the Choice.
    std::vector<const CSimElement*> drawn;
    if (decision != nullptr && decision->TypeId() == sim_type::Decision) {
        for (int32_t i = 0; i < decision->OutgoingCount(); ++i) {
            CSimLink* link = decision->OutgoingLink(i);
            if (link == nullptr || link->targetKey != in->targetKey) continue;
            CSimElement* target = link->targetElement();
            if (target == nullptr || target->TypeId() == sim_type::Choice) continue;
            CSimPhi* phi = link->phi;
            if (phi != nullptr && !phi->expansionByte) {
                for (int32_t j = 0; j < OutgoingCount(); ++j) {
                    CSimLink* own = OutgoingLink(j);
                    if (own != nullptr && own->targetElement() == target && EqualPhis(own->phi, phi)) {
                        phi = own->phi;
                        phi->expansionByte = 1;
                        break;
                    }
                }
            }
            MarkLinkInExpansion(link, decision, phi);
            const uint8_t flag = link->markFlag;
            link->markFlag = 1;
            message.sender = this;
            link->Deliver(message, SimMessageData{nullptr, phi, 0});
            link->markFlag = flag;
            drawn.push_back(target);
        }
    }
    // A Choice's own link is drawn where no link of the decision stands for it: the jobs take it.
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        if (link == nullptr) continue;
        const bool shown = std::find(drawn.begin(), drawn.end(), link->targetElement()) == drawn.end() && link->markFlag;
        if (shown) MarkLinkInExpansion(link, this, link->phi);
        const uint8_t flag = link->markFlag;
        link->markFlag = shown ? 1 : 0;
        message.sender = this;
        link->Deliver(message, SimMessageData{nullptr, link->phi, 0});
        link->markFlag = flag;
    }
}
