// The things a grid of the station view shows: the process elements of a process model (tasks,
// decisions, go-tos and the rest, with the Initial and Final Task that every model adds), the phis
// drawn on its connectors, and the stations and dockets that a derivation makes of them; the links
// between process elements (one per connector or implicit link) and the routes of a derivation.
//
// Every process element keeps what the token flow needs of it: its incoming and outgoing element
// links in their order (an element's input ports follow that order), one flow state per run id,
// the docket entries that reached it and are not yet passed on, and the station made of it.
#pragma once

#include "shared/diagramkit/kit_element.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CElementLink;
class CProcessModel;
class CStationElement;

namespace station_kind {
constexpr int32_t Task = 1;
constexpr int32_t ExternalProcess = 3;
constexpr int32_t SubProcess = 4;
constexpr int32_t ExternalEntity = 5;
constexpr int32_t Phi = 6;
constexpr int32_t Decision = 8;
constexpr int32_t GoTo = 10;
constexpr int32_t Stop = 11;
constexpr int32_t Choice = 12;
constexpr int32_t BoundaryTask = 22;  // the Initial and Final Task of a model
}  // namespace station_kind

namespace element_record {  // table 15, 667 bytes
constexpr size_t size = 667;
constexpr size_t container = 0;
constexpr size_t number = 4;
constexpr size_t object_key = 8;
constexpr size_t name = 12;
constexpr size_t name_width = 236;
constexpr size_t unit = 251;  // organisation unit key (table 2)
constexpr size_t sub_process = 273;
constexpr size_t second_text = 277;
constexpr size_t second_text_width = 36;
constexpr size_t kind = 350;
}  // namespace element_record

namespace phi_use_record {  // table 16, 126 bytes
constexpr size_t size = 126;
constexpr size_t id = 0;
constexpr size_t phi_key = 4;
constexpr size_t name = 8;
constexpr size_t name_width = 36;
constexpr size_t suffix = 44;
constexpr size_t suffix_width = 2;
constexpr size_t compare_byte = 47;
constexpr size_t phi_type = 70;
}  // namespace phi_use_record

namespace connector_record {  // table 17, 137 bytes
constexpr size_t size = 137;
constexpr size_t id = 0;
constexpr size_t phi_use = 4;
constexpr size_t source = 12;
constexpr size_t target = 20;
constexpr size_t state = 64;
}  // namespace connector_record

using ElementRecordBytes = std::array<uint8_t, element_record::size>;

// A text style of the main program's diagram: the fill brush (0: white), whether the organisation
// unit's colour is asked for instead, and for each of the two text boxes the font (0: the one
// selected in the context), what it shows (0 nothing, 1 the name, 2 the second text, 3 and 4 the
// organisation unit's name) and its colour.
struct StationTextStyle {
    HBRUSH fill = 0;
    bool unitColour = false;
    std::array<HFONT, 2> fonts{};
    std::array<uint8_t, 2> selectors{};
    std::array<COLORREF, 2> colours{};
};

// The six styles the elements draw with, taken once from the main program's block: A tasks and
// stations, B spare, C phis and dockets, D the first text of external processes, go-tos and stops,
// E external processes, external entities and go-tos, F decisions and choices. Without a block
// every element is white and shows its name.
namespace station_style {
constexpr int A = 0, B = 1, C = 2, D = 3, E = 4, F = 5;
}  // namespace station_style
struct StationStyles {
    bool fromHost = false;
    COLORREF plainLink = RGB(0, 0, 0);
    COLORREF highlightedLink = RGB(255, 0, 0);
    std::array<StationTextStyle, 6> text{};
};
using PhiUseRecordBytes = std::array<uint8_t, phi_use_record::size>;

// What makes a phi a docket: its phi, name (trailing blanks cut) and suffix ("00" counts as none).
struct CDocketClass {
    int32_t phiKey = 0;
    std::string name;
    std::string suffix;
    // The name followed by the suffix, as the routing table shows it.
    std::string Text() const { return name + suffix; }
};

class CPhiElement : public CKitElement {
public:
    CPhiElement(CKitOwner* owner, CKitShape* shape, const PhiUseRecordBytes& record);
    int32_t TypeId() override { return station_kind::Phi; }
    KitExtent Extent() override { return KitExtent{0.395f, 0.395f, 0.21f, 0.21f}; }
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;

    int32_t useId() const;
    // Same phi key, suffix and byte 47 of the use record.
    bool SamePhiAs(const CPhiElement* other) const;
    // A copy under another use id, drawn the same and of the same docket class.
    std::unique_ptr<CPhiElement> CopyWithId(int32_t id) const;

    PhiUseRecordBytes record{};
    std::string name;
    std::string branchText = "0";
    std::unique_ptr<CDocketClass> docketClass;
    const CPhiElement* copiedFrom = nullptr;
    // At a sub-process boundary: the outer phi this inner one stands for (docket entries name it),
    // and whether it was joined there as the phi going in or the one coming out.
    CPhiElement* standsFor = nullptr;
    bool joinedIn = false;
    bool joinedOut = false;
};

// The phi a docket entry names for a phi on a link: the outer phi it stands for, else itself.
inline CPhiElement* EntryPhi(CPhiElement* phi) { return phi != nullptr && phi->standsFor != nullptr ? phi->standsFor : phi; }

// A docket entry: a docket phi on its way, the station it left (none from an Initial Task) and its
// state text ("0" without a state).
struct CDocketEntry {
    CPhiElement* phi = nullptr;
    CStationElement* station = nullptr;
    std::string state = "0";
};

// What one element knows of one run: state byte (1 waiting, 6 passed, 7 passed in a reachability
// run whose merge was 7), the 48 port states and the pass counter.
struct CFlowState {
    static constexpr size_t kPorts = 48;
    int32_t runId = 0;
    uint8_t state = 1;
    std::array<uint8_t, kPorts> ports{};
    int32_t passes = 0;
};

class CProcessElement : public CKitElement {
public:
    CProcessElement(CKitOwner* owner, CKitShape* shape, const ElementRecordBytes& record, CProcessModel* model);
    int32_t TypeId() override { return kind; }
    KitExtent Extent() override;
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;
    CKitObject* OwningProcessElement() override;
    bool IsDecision() override { return kind == station_kind::Decision; }

    int32_t number() const;
    int32_t objectKey() const;
    // The state record of the run, made (state 1, ports 0) when missing.
    CFlowState& FlowState(int32_t runId);
    CFlowState* FindFlowState(int32_t runId);
    // The input port of the link (of its phi when the link stands for several); -1 when the link
    // does not end here.
    int32_t PortIndexOfLink(const CElementLink* link, const CPhiElement* phi) const;
    int32_t PortCount() const;

    ElementRecordBytes record{};
    int32_t kind;
    std::string name;
    std::string secondText;
    // Its organisation unit (record byte 251): name and colour; empty and white without one.
    std::string unitName;
    COLORREF unitColour = RGB(255, 255, 255);
    CProcessModel* model;
    std::vector<CElementLink*> incoming;
    std::vector<CElementLink*> outgoing;
    std::vector<CFlowState> flowStates;
    std::vector<CDocketEntry> pending;
    CStationElement* station = nullptr;
    bool marked = false;
    // Go-tos: side (0 none, 1 entry: no incoming links, 2 exit: no outgoing links), pass count,
    // reached mark, and the partners of the pairing.
    int32_t goToSide = 0;
    int32_t goToPasses = 0;
    bool goToReached = false;
    std::vector<CProcessElement*> joinPartners;
    std::vector<CProcessElement*> loopPartners;
};

class CStationElement : public CKitElement {
public:
    CStationElement(CKitOwner* owner, CKitShape* shape, const CProcessElement& task);
    int32_t TypeId() override { return station_kind::Task; }
    KitExtent Extent() override { return KitExtent{0.25f, 0.35f, 0.5f, 0.3f}; }
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;

    ElementRecordBytes record{};
    std::string name;
    std::string secondText;
    const CProcessElement* task;
};

class CDocketElement : public CKitElement {
public:
    CDocketElement(CKitOwner* owner, CKitShape* shape, const CDocketEntry& entry);
    int32_t TypeId() override { return station_kind::Phi; }
    KitExtent Extent() override { return KitExtent{0.395f, 0.395f, 0.21f, 0.21f}; }
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;

    CDocketClass docketClass;
    std::string state;
    CStationElement* sourceStation;
    CPhiElement* phi;
};

class CElementLink;

// Where an event that came through a link goes on at a sub-process boundary: through `link`
// (for its phi `linkPhi`, all its phis when none), when it came for `atPhi` (any when none).
struct CLinkPartner {
    CPhiElement* atPhi = nullptr;
    CElementLink* link = nullptr;
    CPhiElement* linkPhi = nullptr;
};

// A connector of a process model, or a link the model adds from its Initial Task or to its Final
// Task (implicit 1) or at a sub-process boundary (implicit 2).
class CElementLink : public CKitLinkElement {
public:
    CElementLink(CKitOwner* owner, CProcessElement* source, CProcessElement* target, CPhiElement* phi,
                 int32_t connectorId, int32_t stateNumber, int32_t implicit, COLORREF colour);

    CProcessElement* from;
    CProcessElement* to;
    CPhiElement* phi;
    std::vector<CPhiElement*> phis;  // when the link stands for several phis; its own phi first
    int32_t connectorId;
    int32_t stateNumber;
    int32_t implicit;
    // At a sub-process boundary: the kinds from the element on its other side (1 an Initial or
    // Final Task with a phi, 2 without; 6 a sub-process with one phi, 7 with a list, 8 without;
    // 9 any other element with a phi, 10 without), and where its events go on.
    int32_t inboundKind = 0;
    int32_t outboundKind = 0;
    std::vector<CLinkPartner> partners;
};

// A route of a derivation: a docket that leaves its source station for the next one.
class CRouteLink : public CKitLinkElement {
public:
    CRouteLink(CKitOwner* owner, CStationElement* source, CStationElement* next, CDocketElement* docket, bool loop);

    CStationElement* sourceStation;
    CStationElement* nextStation;
    CDocketElement* docket;
    bool loop;
    CKitLink* segments[3] = {nullptr, nullptr, nullptr};  // source to docket, docket to next, direct
};

// The name with its trailing blanks cut.
std::string TrimPaddedName(const std::string& text);
