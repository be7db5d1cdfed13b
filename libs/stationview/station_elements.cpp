// The station view's elements and links, and how each draws itself in its cell.
#include "libs/stationview/station_elements.h"

#include "libs/stationview/process_model.h"
#include "libs/stationview/station_model.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_shapes.h"
#include "shared/diagramkit/kit_text.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the view's elements from fixed-width records and paints them into grid cells. The
// constructors copy the record, cut the padded texts out of it and pass name, number and kind to
// the base; an element link also enters itself in the lists of its ends, and the port functions
// walk those lists. Drawing starts in a DrawInCell override, which asks the owning CStationModel
// for host styles. With them a style slot gives fonts and colours, without them the texts take the
// plain look. The shape is painted first and the texts after it.
constexpr COLORREF kRouteColour = RGB(0, 0, 255);
// COLORREF keeps red in the low byte, so this is 0x000000FF and the colour above is 0x00FF0000.
// These equal routing_table::loop_colour and route_colour, which gives a route the same colour in
// the diagram and in the table; change them together.
constexpr COLORREF kLoopRouteColour = RGB(255, 0, 0);
constexpr COLORREF kPhiFill = RGB(255, 0, 0);
constexpr COLORREF kModelFill = RGB(0, 255, 255);
constexpr COLORREF kElementFill = RGB(255, 255, 255);

struct ShapeBox {
    int32_t kind;
    KitExtent extent;  // column offset, row offset, width, height
};
// Fractions of the cell. A Task covers rows 0.35 to 0.65, between the lower text band, which ends
// at 0.32, and the upper one, which starts at 0.66; a taller box would run into the texts. A
// Decision has height 0 at row 0.5.
constexpr ShapeBox kShapeBoxes[] = {
    {station_kind::Task, {0.25f, 0.35f, 0.5f, 0.3f}},           {station_kind::ExternalProcess, {0.2f, 0.35f, 0.6f, 0.25f}},
    {station_kind::SubProcess, {0.25f, 0.35f, 0.5f, 0.3f}},     {station_kind::ExternalEntity, {0.2f, 0.35f, 0.6f, 0.25f}},
    {station_kind::Decision, {0.25f, 0.5f, 0.5f, 0.0f}},        {station_kind::GoTo, {0.4f, 0.4f, 0.2f, 0.2f}},
    {station_kind::Stop, {0.35f, 0.4f, 0.3f, 0.2f}},            {station_kind::Choice, {0.4f, 0.4f, 0.2f, 0.2f}},
};

// How a text is drawn: its font (0: the one selected) and colour.
struct TextLook {
    HFONT font = 0;
    COLORREF colour = RGB(0, 0, 0);
};

// The view the element belongs to; null for an element of another owner.
const CStationModel* ViewOf(const CKitElement* element) { return dynamic_cast<const CStationModel*>(element->owner()); }

// The box counts from 0 here: 0 is the upper text and 1 the lower. It indexes the style's fonts
// and colours without a check. With a view the style's font goes through TextFont first; without
// one it is used as it stands.
TextLook LookOf(const CKitElement* element, const StationTextStyle& style, int box) {
    const CStationModel* view = ViewOf(element);
    const HFONT font = style.fonts[static_cast<size_t>(box)];
    return TextLook{view != nullptr ? view->TextFont(font) : font, style.colours[static_cast<size_t>(box)]};
}

// The look of a text that no style gives: the view's own font, black.
TextLook PlainLook(const CKitElement* element) {
    const CStationModel* view = ViewOf(element);
    // Without a view the font is 0, which leaves the font already selected in the device context.
    return TextLook{view != nullptr ? view->TextFont(0) : HFONT{0}, RGB(0, 0, 0)};
}

// A text centred and word-wrapped in a band of the cell (fractions of the cell down it), scaled
// with the cell so that it follows the zoom.
void DrawCellText(HDC dc, CKitGrid* grid, float row, float column, float top, float bottom, const std::string& text,
                  const TextLook& look) {
    if (text.empty() || grid == nullptr) return;
    // Row 2 with the band 0.66 to 0.98 asks the grid for the pixels of rows 2.66 and 2.98, with a
    // small margin left and right.
    const POINT a = grid->CellToPixel(row + top, column + 0.05f);
    const POINT b = grid->CellToPixel(row + bottom, column + 0.98f);
    DrawTextInBox(dc, look.font, look.colour, text.c_str(), RECT{a.x, a.y, b.x, b.y});
}

// The upper (box 1) and lower (box 2) text bands of a cell; phis and dockets keep their upper text
// lower in the cell.
constexpr float kUpperTop = 0.66f, kPhiUpperTop = 0.7f, kUpperBottom = 0.98f, kLowerTop = 0.05f, kLowerBottom = 0.32f;

// The base method is called by its qualified name on purpose: a virtual call would land in the
// override that called this and recurse without end. The old brush goes back before the deletion,
// because GDI does not delete a brush that is still selected.
void DrawFilled(CKitElement* element, HDC dc, CKitGrid* grid, float row, float column, COLORREF fill) {
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ old = SelectObject(dc, brush);
    element->CKitElement::DrawInCell(dc, grid, row, column);
    SelectObject(dc, old);
    DeleteObject(brush);
}

// Filled with the style's brush (white without one), or with the organisation unit's colour when
// the style asks for it (white for an element without a unit).
void DrawStyled(CKitElement* element, HDC dc, CKitGrid* grid, float row, float column, const StationTextStyle& style,
                COLORREF unitColour = kElementFill) {
    // The unit colour wins over a brush: with both set in the style, the brush is ignored.
    if (style.fill == 0 || style.unitColour) {
        DrawFilled(element, dc, grid, row, column, style.unitColour ? unitColour : kElementFill);
        return;
    }
    // The style's brush is only selected and put back, not deleted, since the styles still hold it
    // for the next drawing.
    HGDIOBJ old = SelectObject(dc, style.fill);
    element->CKitElement::DrawInCell(dc, grid, row, column);
    SelectObject(dc, old);
}

// The styles the main program gave the view; null when it gave none.
const StationStyles* HostStylesOf(const CKitElement* element) {
    const CStationModel* view = ViewOf(element);
    // The pointer leads into the view itself, so it is good only as long as the view is.
    return view != nullptr && view->styles.fromHost ? &view->styles : nullptr;
}

// What a selector shows of an element: 1 the name, 2 the second text, 3 and 4 the organisation
// unit's name; for external processes 2 and 3 the second text and 4 the unit's name.
std::string SelectedText(const CProcessElement& e, uint8_t selector) {
    const bool externalProcess = e.kind == station_kind::ExternalProcess;
    switch (selector) {
    case 1: return e.name;
    case 2: return e.secondText;
    case 3: return externalProcess ? e.secondText : e.unitName;
    case 4: return e.unitName;
    // Any other selector, 0 included, gives an empty text, and DrawCellText draws nothing for
    // that.
    default: return {};
    }
}

// A process element drawn with the host's styles.
void DrawStyledElement(CProcessElement& e, HDC dc, CKitGrid* grid, float row, float column, const StationStyles& s) {
    using namespace station_style;
    // Slot A serves Task and the text of SubProcess, D the upper text of ExternalProcess, GoTo and
    // Stop, E the fill and lower text of the external kinds and GoTo, and F Choice and Decision.
    const StationTextStyle& a = s.text[A];
    const StationTextStyle& d = s.text[D];
    const StationTextStyle& e5 = s.text[E];
    const StationTextStyle& f = s.text[F];
    auto upper = [&](const std::string& text, const TextLook& look) {
        DrawCellText(dc, grid, row, column, kUpperTop, kUpperBottom, text, look);
    };
    auto lower = [&](const std::string& text, const TextLook& look) {
        DrawCellText(dc, grid, row, column, kLowerTop, kLowerBottom, text, look);
    };
    switch (e.kind) {
    case station_kind::Task:
        DrawStyled(&e, dc, grid, row, column, a, e.unitColour);
        upper(SelectedText(e, a.selectors[0]), LookOf(&e, a, 0));
        lower(SelectedText(e, a.selectors[1]), LookOf(&e, a, 1));
        return;
    case station_kind::ExternalProcess:
        DrawStyled(&e, dc, grid, row, column, e5, e.unitColour);
        // Two slots meet in one shape: the upper text takes selector and look from D, while the
        // fill and the lower text come from E.
        upper(SelectedText(e, d.selectors[0]), LookOf(&e, d, 0));
        lower(SelectedText(e, e5.selectors[1]), LookOf(&e, e5, 1));
        return;
    case station_kind::ExternalEntity:
        DrawStyled(&e, dc, grid, row, column, e5, e.unitColour);
        lower(SelectedText(e, e5.selectors[1]), LookOf(&e, e5, 1));
        return;
    case station_kind::GoTo:
        DrawStyled(&e, dc, grid, row, column, e5, e.unitColour);
        // The texts of a GoTo are fixed, name above and second text below; the slots give only
        // their look, and their selectors are not asked.
        upper(e.name, LookOf(&e, d, 0));
        lower(e.secondText, LookOf(&e, e5, 1));
        return;
    case station_kind::Stop:
        // No brush is selected here, so the shape is drawn with whatever the device context holds.
        e.CKitElement::DrawInCell(dc, grid, row, column);
        upper(e.name, LookOf(&e, d, 0));
        return;
    case station_kind::Choice:
        DrawFilled(&e, dc, grid, row, column, kPhiFill);
        upper(e.name, LookOf(&e, f, 0));
        return;
    case station_kind::Decision:
        // A temporary style passes on the brush of F alone, with the unit colour off, so a unit
        // colour asked for in F has no effect on a Decision. Without a brush it turns white.
        DrawStyled(&e, dc, grid, row, column, StationTextStyle{f.fill, false, {}, {}, {}});
        // Selector value 1 shows the name; with another value the Decision has no text.
        if (f.selectors[1] == 1) lower(e.name, LookOf(&e, f, 1));
        return;
    case station_kind::SubProcess:
        DrawFilled(&e, dc, grid, row, column, kModelFill);
        upper(e.name, LookOf(&e, a, 0));
        return;
    default:
        DrawFilled(&e, dc, grid, row, column, kElementFill);
        upper(e.name, PlainLook(&e));
        return;
    }
}

}  // namespace

// Cuts at the first NUL, then drops trailing blanks; leading blanks stay. "PACK  " followed by a
// NUL and other bytes gives "PACK". For a text of blanks only, the search returns npos, adding 1
// wraps it to 0, and the whole text is erased.
std::string TrimPaddedName(const std::string& text) {
    std::string s = text.substr(0, text.find('\0'));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

CPhiElement::CPhiElement(CKitOwner* owner, CKitShape* shape, const PhiUseRecordBytes& use)
    : CKitElement(owner, shape), record(use),
      name(TrimPaddedName(bytes::load_text(use.data(), phi_use_record::name, phi_use_record::name_width))) {
    InitialiseWithValues(nullptr, name.c_str(), useId(), 0);
}

int32_t CPhiElement::useId() const { return bytes::load_i32(record.data(), phi_use_record::id); }

// The use id is not compared, so a copy from CopyWithId still counts as the same phi. The suffix
// is compared byte for byte, padding included.
bool CPhiElement::SamePhiAs(const CPhiElement* other) const {
    if (other == nullptr) return false;
    const uint8_t* a = record.data();
    const uint8_t* b = other->record.data();
    return bytes::load_i32(a, phi_use_record::phi_key) == bytes::load_i32(b, phi_use_record::phi_key) &&
           std::memcmp(a + phi_use_record::suffix, b + phi_use_record::suffix, phi_use_record::suffix_width) == 0 &&
           a[phi_use_record::compare_byte] == b[phi_use_record::compare_byte];
}

// The copy shares the shape of this phi but gets a docket class object of its own. Its copiedFrom
// names the phi it was made from directly, so a copy of a copy leads back step by step.
std::unique_ptr<CPhiElement> CPhiElement::CopyWithId(int32_t id) const {
    PhiUseRecordBytes copy = record;
    // The id must be in the record before the phi is built, because the constructor reads it from
    // there for the base.
    bytes::store_i32(copy.data(), phi_use_record::id, id);
    auto phi = std::make_unique<CPhiElement>(owner(), const_cast<CPhiElement*>(this)->GetShape(), copy);
    phi->branchText = branchText;
    if (docketClass != nullptr) phi->docketClass = std::make_unique<CDocketClass>(*docketClass);
    phi->copiedFrom = this;
    return phi;
}

void CPhiElement::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    DrawFilled(this, dc, grid, row, column, kPhiFill);
    const StationStyles* styles = HostStylesOf(this);
    if (styles == nullptr) {
        DrawCellText(dc, grid, row, column, kPhiUpperTop, kUpperBottom, name, PlainLook(this));
        return;
    }
    const StationTextStyle& c = styles->text[station_style::C];
    // With host styles the upper text is the branch text, whatever the first selector says; the
    // name can then appear only below.
    DrawCellText(dc, grid, row, column, kPhiUpperTop, kUpperBottom, branchText, LookOf(this, c, 0));
    // The use's second text is its number suffix ("00" when it has none).
    const std::string suffix = bytes::load_text(record.data(), phi_use_record::suffix, phi_use_record::suffix_width);
    // Selector 1 shows the name and 2 the suffix: "03" is drawn, "00" is not. Other values leave
    // the lower band empty.
    const std::string lowerText = c.selectors[1] == 1 ? name : c.selectors[1] == 2 && suffix != "00" ? suffix : std::string();
    DrawCellText(dc, grid, row, column, kLowerTop, kLowerBottom, lowerText, LookOf(this, c, 1));
}

// Kind, name and second text are taken from the record once, here, and do not follow a later
// change to it. The number and object key are read from the stored record at each call and do.
CProcessElement::CProcessElement(CKitOwner* owner, CKitShape* shape, const ElementRecordBytes& r, CProcessModel* m)
    : CKitElement(owner, shape), record(r), kind(r[element_record::kind]),
      name(TrimPaddedName(bytes::load_text(r.data(), element_record::name, element_record::name_width))),
      secondText(TrimPaddedName(bytes::load_text(r.data(), element_record::second_text, element_record::second_text_width))),
      model(m) {
    InitialiseWithValues(nullptr, name.c_str(), number(), kind);
}

int32_t CProcessElement::number() const { return bytes::load_i32(record.data(), element_record::number); }
int32_t CProcessElement::objectKey() const { return bytes::load_i32(record.data(), element_record::object_key); }

KitExtent CProcessElement::Extent() {
    for (const ShapeBox& box : kShapeBoxes)
        if (box.kind == kind) return box.extent;
    // A kind that is not in the table, such as BoundaryTask, gets the same box as a Task.
    return KitExtent{0.25f, 0.35f, 0.5f, 0.3f};
}

void CProcessElement::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    if (kind == station_kind::BoundaryTask) return;  // the Initial and Final Task are not drawn
    // Host styles take over the whole drawing; the fills below are for a view without them.
    if (const StationStyles* styles = HostStylesOf(this)) {
        DrawStyledElement(*this, dc, grid, row, column, *styles);
        return;
    }
    const COLORREF fill = kind == station_kind::SubProcess ? kModelFill
                          : kind == station_kind::Choice ? kPhiFill
                                                         : kElementFill;
    DrawFilled(this, dc, grid, row, column, fill);
    DrawCellText(dc, grid, row, column, kUpperTop, kUpperBottom, name, PlainLook(this));
}

CKitObject* CProcessElement::OwningProcessElement() { return model; }

CFlowState* CProcessElement::FindFlowState(int32_t runId) {
    for (CFlowState& s : flowStates)
        if (s.runId == runId) return &s;
    return nullptr;
}

// Finds or adds: the first call for a run appends a fresh state and marks it with the run id, so
// later calls get that same one. Use FindFlowState to ask without adding.
CFlowState& CProcessElement::FlowState(int32_t runId) {
    if (CFlowState* s = FindFlowState(runId)) return *s;
    flowStates.push_back(CFlowState{});
    flowStates.back().runId = runId;
    return flowStates.back();
}

// Ports are numbered through the incoming links in list order: a link without phis takes one port,
// a link with phis one for each. With a plain link, a link with two phis and another plain link,
// the second phi is port 2 and the last link port 3. A null phi gives the link's first port. The
// result is -1 when the link does not come in here or does not carry the phi.
int32_t CProcessElement::PortIndexOfLink(const CElementLink* link, const CPhiElement* phi) const {
    int32_t port = 0;
    for (const CElementLink* in : incoming) {
        if (in->phis.empty()) {
            if (in == link) return port;
            ++port;
            continue;
        }
        for (const CPhiElement* p : in->phis) {
            if (in == link && (phi == nullptr || p == phi)) return port;
            ++port;
        }
    }
    return -1;
}

// Counts by the same rule as PortIndexOfLink, so valid indexes run from 0 to one below this; the
// example there gives 4. Change both together.
int32_t CProcessElement::PortCount() const {
    int32_t ports = 0;
    for (const CElementLink* in : incoming) ports += in->phis.empty() ? 1 : static_cast<int32_t>(in->phis.size());
    return ports;
}

// The record and texts are copied from the element, but task keeps its address, so the element has
// to outlive any use of that pointer. The base is given the kind Task whatever kind the element
// has.
CStationElement::CStationElement(CKitOwner* owner, CKitShape* shape, const CProcessElement& t)
    : CKitElement(owner, shape), record(t.record), name(t.name), secondText(t.secondText), task(&t) {
    InitialiseWithValues(nullptr, name.c_str(), t.number(), station_kind::Task);
}

void CStationElement::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    const StationStyles* styles = HostStylesOf(this);
    const StationTextStyle* a = styles != nullptr ? &styles->text[station_style::A] : nullptr;
    // Here old doubles as a flag: it stays 0 when no style brush was selected, and then nothing is
    // put back after drawing. The style's unit colour is not looked at.
    HGDIOBJ old = a != nullptr && a->fill != 0 ? SelectObject(dc, a->fill) : 0;
    CKitElement::DrawInCell(dc, grid, row, column);
    if (old != 0) SelectObject(dc, old);
    // Slot A gives only the look; name and second text are shown without asking its selectors.
    DrawCellText(dc, grid, row, column, kUpperTop, kUpperBottom, name, a != nullptr ? LookOf(this, *a, 0) : PlainLook(this));
    DrawCellText(dc, grid, row, column, kLowerTop, kLowerBottom, secondText, a != nullptr ? LookOf(this, *a, 1) : PlainLook(this));
}

// The docket class is copied out of the entry's phi; without a phi, or with one that has no class,
// a default class stands in. The base gets number 0, so dockets cannot be told apart by number.
CDocketElement::CDocketElement(CKitOwner* owner, CKitShape* shape, const CDocketEntry& entry)
    : CKitElement(owner, shape),
      docketClass(entry.phi != nullptr && entry.phi->docketClass != nullptr ? *entry.phi->docketClass : CDocketClass{}),
      state(entry.state), sourceStation(entry.station), phi(entry.phi) {
    InitialiseWithValues(nullptr, docketClass.name.c_str(), 0, station_kind::Phi);
}

void CDocketElement::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    DrawFilled(this, dc, grid, row, column, kPhiFill);
    const StationStyles* styles = HostStylesOf(this);
    const StationTextStyle* c = styles != nullptr ? &styles->text[station_style::C] : nullptr;
    // The state goes above and the class name below, with or without host styles; slot C changes
    // only font and colour.
    DrawCellText(dc, grid, row, column, kPhiUpperTop, kUpperBottom, state, c != nullptr ? LookOf(this, *c, 0) : PlainLook(this));
    DrawCellText(dc, grid, row, column, kLowerTop, kLowerBottom, docketClass.name, c != nullptr ? LookOf(this, *c, 1) : PlainLook(this));
}

CElementLink::CElementLink(CKitOwner* owner, CProcessElement* source, CProcessElement* target, CPhiElement* p,
                           int32_t connector, int32_t state, int32_t implicitKind, COLORREF colour)
    : CKitLinkElement(owner, source, target, colour, 0), from(source), to(target), phi(p), connectorId(connector),
      stateNumber(state), implicit(implicitKind) {
    // The order in which links are built fixes the order of these lists, and through incoming the
    // port numbers. A null end is skipped, and a link from an element to itself lands in both of
    // its lists.
    if (from != nullptr) from->outgoing.push_back(this);
    if (to != nullptr) to->incoming.push_back(this);
}

// Unlike an element link, a route is not entered in any list of its stations here. The loop flag
// picks the colour and is kept, because WriteRouteRows colours the table row by it.
CRouteLink::CRouteLink(CKitOwner* owner, CStationElement* source, CStationElement* next, CDocketElement* d, bool isLoop)
    : CKitLinkElement(owner, source, next, isLoop ? kLoopRouteColour : kRouteColour, 0), sourceStation(source),
      nextStation(next), docket(d), loop(isLoop) {}
