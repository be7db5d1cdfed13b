// Simulation links and phis.
#include "libs/simulation/sim_link.h"

#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "shared/records/process_records.h"

#include <cstdio>
#include <cstring>

namespace {

namespace phi_rec = records::phi_use_record;
namespace link_rec = records::connector_link_table;

// The record is 137 bytes long and connectorRecord holds the first 136, so this last byte is kept
// apart in recordTail.
constexpr size_t kConnectorTailOffset = 136;
constexpr int32_t kDecisionType = 8;
constexpr int32_t kProcessType = 4;
constexpr int32_t kYesNoDecision = 2;
constexpr size_t kSecondUnitOffset = 259;

// Joins name, number and state into one text: "Order", "02" and '3' give "Order 02 C3", while
// "Order", "00" and '0' give just "Order".
std::string PhiDisplayName(const uint8_t* r) {
    const records::RecordView view(r, phi_rec::size);
    std::string name = view.get(phi_rec::name);
    const std::string number = view.get(phi_rec::number_text);
    if (number != "00" && !number.empty()) name += " " + number;
    const char c = static_cast<char>(view.get(phi_rec::state));
    if (c > '0') {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, " C%c", c);
        name += suffix;
    }
    return name;
}

}  // namespace

CSimPhi::CSimPhi(CSimulationView* v, CKitShape* shape, const uint8_t* phiUseRecord, CSimProcess* processOwner)
    : CKitElement(v, shape), view(v), owner(processOwner) {
    // Without a record the zeroed array stands, so the reads below work on zeros instead of a null
    // pointer.
    if (phiUseRecord != nullptr) std::memcpy(record.data(), phiUseRecord, record.size());
    displayName = PhiDisplayName(record.data());
    texts[0] = records::RecordView(record.data(), phi_rec::size).get(phi_rec::access_code);
    InitialiseWithPointer(nullptr, displayName.c_str(), phiKey());
}

int32_t CSimPhi::phiKey() const { return bytes::load_i32(record.data(), phi_rec::phi.offset); }

// Both forms are centred: 0.397 + 0.206 + 0.397 makes 1. From run state 2 on, a phi with its
// display flag off shrinks to a point in the middle.
KitExtent CSimPhi::Extent() {
    if (view != nullptr && view->runState >= 2 && !displayFlag) return KitExtent{0.5f, 0.5f, 0, 0};
    return KitExtent{0.397f, 0.397f, 0.206f, 0.206f};
}

// Unlike Extent, this does not ask the display flag: from run state 2 on, links meet at the middle
// point even while the phi itself is drawn at full size.
KitExtent CSimPhi::PortExtent(CKitLinkElement*, int32_t) {
    if (view != nullptr && view->runState >= 2) return KitExtent{0.5f, 0.5f, 0, 0};
    return KitExtent{0.397f, 0.397f, 0.206f, 0.14f};
}

// The constructor derives the display name and first text from the record again; both are then
// overwritten, since the original's may have been changed after it was made. View, owner and
// picture are shared with the original, and the caller owns the result.
std::unique_ptr<CSimPhi> CSimPhi::Copy() const {
    auto copy = std::make_unique<CSimPhi>(view, const_cast<CSimPhi*>(this)->GetShape(), record.data(), owner);
    copy->displayName = displayName;
    copy->texts[0] = texts[0];
    copy->texts[1] = texts[1];
    copy->caseMarker = caseMarker;
    copy->inMarker = inMarker;
    copy->outMarker = outMarker;
    copy->displayFlag = displayFlag;
    copy->picture = picture;
    copy->copyFlag = 1;
    return copy;
}

bool EqualPhis(const CSimPhi* a, const CSimPhi* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    // The number text is compared as raw bytes over its full width, so padding counts. Other
    // record bytes and the owner play no part, which makes a copy equal to its original.
    return a->phiKey() == b->phiKey() &&
           std::memcmp(a->record.data() + phi_rec::number_text.offset, b->record.data() + phi_rec::number_text.offset,
                       phi_rec::number_text.width) == 0 &&
           a->record[phi_rec::state.offset] == b->record[phi_rec::state.offset];
}

namespace {
// Goes up on making and on deleting alike, so replacing one link by another moves it by two and
// cannot pass for no change.
uint64_t& LinkChanges() {
    static uint64_t changes = 0;
    return changes;
}
}  // namespace

uint64_t SimLinkChanges() { return LinkChanges(); }

CSimLink::CSimLink(CSimulationView* v, CSimElement* source, CSimElement* target, const uint8_t* connector)
    : CKitLinkElement(v, source, target, RGB(0, 0, 128), 0), view(v) {
    // Counted before the early return, so that decision links, which have no record, count too.
    ++LinkChanges();
    if (connector == nullptr) return;
    hasRecord = true;
    std::memcpy(connectorRecord.data(), connector, connectorRecord.size());
    recordTail = connector[kConnectorTailOffset];
    value = bytes::load_i32(connector, link_rec::key.offset);
    targetKey = bytes::load_i32(connector, link_rec::choice.offset);
    lag = bytes::load_f32(connector, link_rec::lag_value.offset);
    lagUnit = connector[link_rec::lag_unit.offset];
    // The calendar is looked up just for a positive lag; lagCalendar stays null otherwise.
    if (lag > 0 && view != nullptr) lagCalendar = view->Calendar(bytes::load_i32(connector, link_rec::calendar.offset));
}

// Calls into the view, so a link must be deleted while its view still exists.
CSimLink::~CSimLink() {
    ++LinkChanges();
    if (view != nullptr) view->ForgetRunObject(this);
}

CSimElement* CSimLink::sourceElement() const { return static_cast<CSimElement*>(source()); }
CSimElement* CSimLink::targetElement() const { return static_cast<CSimElement*>(target()); }

// The data comes by value, so putting the link's phi into it leaves the caller's data as it was
// for the next link.
bool CSimLink::Deliver(SimMessage& message, SimMessageData data) {
    CSimElement* to = targetElement();
    if (to == nullptr) return false;
    // A process element passes the message on by the phi of the connector it came over.
    if (to->TypeId() == kProcessType) data.phi = phi;
    return to->ReceiveMessage(message, this, data);
}

void CSimLink::SetMarks(int32_t which, CKitObject* first, CKitObject* second) {
    if (which == 0 || which == 1) marks[0] = first;
    if (which == 0 || which == 2) marks[1] = second;
}

int32_t CSimLink::YesNoExit(const CKitObject* mark) const {
    if (IsSecondMark(mark)) return 0;
    CSimElement* from = sourceElement();
    if (from == nullptr || from->TypeId() != kDecisionType) return 0;
    if (bytes::load_i32(from->record.data(), kSecondUnitOffset) != kYesNoDecision) return 0;
    // An answer of 0 gives exit 2; anything else, the initial 255 included, gives 1.
    return branchAnswer == 0 ? 2 : 1;
}

CSimLink* MakeSimLink(CSimulationView* view, CSimElement* source, CSimElement* target, const uint8_t* connectorRecord) {
    if (view == nullptr || source == nullptr || target == nullptr) return nullptr;
    // Tested before the link is made: the 127th link is accepted and gets index 126, the 128th is
    // refused, so indices fit a signed byte.
    if (target->IncomingCount() >= kMostIncomingLinks) {
        // The flag stays set on the target, so the user sees one message per element however many
        // connectors are refused.
        if (!target->incomingRefused) {
            target->incomingRefused = true;
            char text[512];
            std::snprintf(text, sizeof text,
                          "\"%s\" has more than %d incoming connectors. The connectors beyond them are left out of "
                          "the simulation.",
                          target->displayName.c_str(), kMostIncomingLinks);
            ShowSimMessage(view->window, text, "Error", MB_OK | MB_ICONEXCLAMATION);
        }
        return nullptr;
    }
    // The link is handed to the view; callers get a plain pointer that they must not delete, or
    // null when it was refused.
    return view->AdoptLink(new CSimLink(view, source, target, connectorRecord));
}
