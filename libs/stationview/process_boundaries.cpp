// Sub-process boundaries: the links that enter and leave a nested model's element are joined, phi
// by phi, to the links that leave its Initial Task and enter its Final Task. An event that reaches
// a joined link goes on through its partner, so that dockets travel into and out of the nested
// model; what finds no partner is tied to the enclosing model's Initial or Final Task instead.
#include "libs/stationview/station_model.h"

#include "platform/win32/bytes.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kBoundaryLink = 2;
// Partner chains end at ordinary elements; a chain of nested models whose Initial Tasks lead
// straight to their Final Tasks could otherwise hand an event round for ever.
constexpr int32_t kDeepestPartnerChain = 64;

bool IsBoundaryTask(const CProcessElement* e) { return e != nullptr && e->kind == station_kind::BoundaryTask; }

// The kind of a boundary link from the element on its other side.
int32_t BoundaryKind(const CProcessElement* other, const CElementLink* link) {
    const bool phi = link->phi != nullptr;
    if (IsBoundaryTask(other)) return phi ? 1 : 2;
    if (other != nullptr && other->kind == station_kind::SubProcess) {
        if (!link->phis.empty()) return 7;
        return phi ? 6 : 8;
    }
    return phi ? 9 : 10;
}

bool Equal(const CPhiElement* a, const CPhiElement* b) { return a != nullptr && b != nullptr && (a == b || a->SamePhiAs(b)); }

bool SinglePhiKind(int32_t kind) { return kind == 1 || kind == 6 || kind == 9; }

// The links of the list not made at a boundary (those are not joined again).
std::vector<CElementLink*> Unmade(const std::vector<CElementLink*>& links) {
    std::vector<CElementLink*> out;
    for (CElementLink* l : links)
        if (l->implicit != kBoundaryLink) out.push_back(l);
    return out;
}

// A copy of the link (same ends, kinds and state number) in the model of its source, carrying `phi`.
CElementLink* CopyLink(const CElementLink* link, CPhiElement* phi) {
    CProcessModel* model = link->from->model;
    CElementLink* copy = model->AddLink(link->from, link->to, phi, model->NextLinkId(), link->stateNumber, kBoundaryLink);
    copy->inboundKind = link->inboundKind;
    copy->outboundKind = link->outboundKind;
    return copy;
}

// A placeholder phi for a copied inner link: a copy of the use named "Dummy".
CPhiElement* DummyPhi(CProcessModel* model, const CPhiElement* of) {
    std::unique_ptr<CPhiElement> dummy = of->CopyWithId(model->NextPhiId());
    bytes::store_padded(dummy->record.data(), phi_use_record::name, phi_use_record::name_width, "Dummy");
    dummy->name = "Dummy";
    return model->AddPhi(std::move(dummy));
}

}  // namespace

void CStationModel::joinBoundaries() {
    for (auto it = models.rbegin(); it != models.rend(); ++it) markBoundaryKinds(*it);
    for (auto it = models.rbegin(); it != models.rend(); ++it) joinOutputs(*it);
    for (auto it = models.rbegin(); it != models.rend(); ++it) joinInputs(*it);
}

void CStationModel::markBoundaryKinds(CProcessModel* m) {
    if (!isBoundary(m)) return;
    for (CElementLink* in : m->incoming) in->inboundKind = BoundaryKind(in->from, in);
    for (CElementLink* out : m->outgoing) out->outboundKind = BoundaryKind(out->to, out);
}

// Inputs: outer links enter the nested model's element, inner links leave its Initial Task.
void CStationModel::joinInputs(CProcessModel* m) {
    if (!isBoundary(m) || m->enclosing == nullptr) return;
    CProcessModel* p = m->enclosing;
    const std::vector<CElementLink*> outer = Unmade(m->incoming);
    const std::vector<CElementLink*> inner = Unmade(m->initialTask->outgoing);
    const auto join = [&](CElementLink* out, CPhiElement* outerPhi, bool listed, CElementLink* in) {
        // A phi joined before is joined again through a copy of its link.
        if (!listed && outerPhi->joinedIn) out = CopyLink(out, out->phi);
        if (in->phi->joinedOut) in = CopyLink(in, DummyPhi(m, in->phi));
        in->phi->standsFor = EntryPhi(outerPhi);
        outerPhi->joinedIn = true;
        in->phi->joinedOut = true;
        out->partners.push_back(CLinkPartner{listed ? outerPhi : nullptr, in, nullptr});
    };
    for (CElementLink* in : inner) {
        bool joined = false;
        if (in->phi != nullptr) {
            for (CElementLink* out : outer) {
                if (SinglePhiKind(out->inboundKind) && Equal(out->phi, in->phi)) {
                    join(out, out->phi, !out->phis.empty(), in);
                    joined = true;
                } else if (out->inboundKind == 7) {
                    const std::vector<CPhiElement*> listed = out->phis;
                    for (CPhiElement* phi : listed)
                        if (Equal(phi, in->phi)) {
                            join(out, phi, true, in);
                            joined = true;
                        }
                }
            }
        }
        if (!joined) {
            CElementLink* start = p->AddLink(p->initialTask, m, in->phi, p->NextLinkId(), 0, kBoundaryLink);
            start->partners.push_back(CLinkPartner{nullptr, in, nullptr});
        }
    }
    for (CElementLink* out : outer) {
        bool full = out->phi != nullptr ? out->phi->joinedIn : false;
        for (CPhiElement* listed : out->phis) {
            if (listed->joinedIn) continue;
            full = false;
            // A listed phi that nothing inside takes goes through the nested model to the end.
            CElementLink* through = m->AddLink(m->initialTask, m->finalTask, listed, m->NextLinkId(), 0, kBoundaryLink);
            CElementLink* end = p->AddLink(m, p->finalTask, listed, p->NextLinkId(), 0, kBoundaryLink);
            out->partners.push_back(CLinkPartner{listed, through, nullptr});
            through->partners.push_back(CLinkPartner{nullptr, end, nullptr});
        }
        if (full) continue;
        CElementLink* end = p->AddLink(m, p->finalTask, out->phi, p->NextLinkId(), 0, kBoundaryLink);
        out->partners.push_back(CLinkPartner{out->phis.empty() ? nullptr : out->phi, end, nullptr});
    }
}

// Outputs: inner links enter the nested model's Final Task, outer links leave its element.
void CStationModel::joinOutputs(CProcessModel* m) {
    if (!isBoundary(m) || m->enclosing == nullptr) return;
    CProcessModel* p = m->enclosing;
    const std::vector<CElementLink*> outer = Unmade(m->outgoing);
    const std::vector<CElementLink*> inner = Unmade(m->finalTask->incoming);
    for (CElementLink* in : inner) {
        bool joined = false;
        if (in->phi != nullptr) {
            for (CElementLink* out : outer) {
                const int32_t kind = out->outboundKind;
                if (SinglePhiKind(kind) && Equal(out->phi, in->phi)) {
                    CElementLink* from = in->phi->joinedIn ? CopyLink(in, DummyPhi(m, in->phi)) : in;
                    CElementLink* to = out->phi->joinedOut ? CopyLink(out, out->phi) : out;
                    from->phi->standsFor = EntryPhi(to->phi);
                    from->phi->joinedIn = true;
                    to->phi->joinedOut = true;
                    from->partners.push_back(CLinkPartner{nullptr, to, to->phis.empty() ? nullptr : to->phi});
                    joined = true;
                } else if (kind == 7 || kind == 8) {
                    // The nested model's phi goes on as one more phi of the link it leaves by.
                    if (kind == 8) out->outboundKind = out->inboundKind = 7;
                    // (Unmarked: the enclosing side joins it as a listed phi of its own.)
                    out->phis.push_back(in->phi);
                    in->partners.push_back(CLinkPartner{nullptr, out, in->phi});
                    joined = true;
                }
            }
        }
        if (!joined) {
            CElementLink* end = p->AddLink(m, p->finalTask, in->phi, p->NextLinkId(), 0, kBoundaryLink);
            in->partners.push_back(CLinkPartner{nullptr, end, nullptr});
        }
    }
    for (CElementLink* out : outer) {
        bool full = out->phi != nullptr ? out->phi->joinedOut : !out->phis.empty();
        if (full) continue;
        // Nothing inside hands this link its phi: it starts with the enclosing model.
        CElementLink* start = p->AddLink(p->initialTask, m, out->phi, p->NextLinkId(), 0, kBoundaryLink);
        start->partners.push_back(CLinkPartner{nullptr, out, out->phis.empty() ? nullptr : out->phi});
    }
}

void CStationModel::passThroughPartners(const CFlowEvent& event, CElementLink* link, CPhiElement* phi) {
    if (link == nullptr || link->partners.empty() || partnerDepth_ >= kDeepestPartnerChain) return;
    ++partnerDepth_;
    const std::vector<CLinkPartner> partners = link->partners;
    for (const CLinkPartner& partner : partners) {
        if (partner.atPhi != nullptr && phi != nullptr && partner.atPhi != phi) continue;
        if (partner.link == nullptr || partner.link->to == nullptr) continue;
        if (partner.linkPhi != nullptr) ArriveAtPort(partner.link->to, event, partner.link, partner.linkPhi);
        else DeliverThroughLink(event, partner.link);
    }
    --partnerDepth_;
}
