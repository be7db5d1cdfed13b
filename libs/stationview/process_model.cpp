// Loading a process model from its records and placing it after the process's diagram.
#include "libs/stationview/process_model.h"

#include "libs/stationview/station_model.h"

#include "platform/win32/bytes.h"
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_shapes.h"

#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr int32_t kImplicitBoundaryLink = 1;
constexpr int32_t kMaximumCarryDepth = 1000;

bool ShownKind(int32_t kind) {
    switch (kind) {
    case station_kind::Task:
    case station_kind::ExternalProcess:
    case station_kind::SubProcess:
    case station_kind::ExternalEntity:
    case station_kind::Decision:
    case station_kind::GoTo:
    case station_kind::Stop:
    case station_kind::Choice: return true;
    default: return false;
    }
}

bool CarriesPhisBack(int32_t kind) { return kind == station_kind::Decision || kind == station_kind::Choice; }

bool GetsCopyPerLink(const CProcessElement* source) {
    return source->kind == station_kind::Decision || source->kind == station_kind::BoundaryTask;
}

const uint8_t* DiagramRecord(const ProcessSource& source, int32_t index) {
    return source.diagram.data() + static_cast<size_t>(index) * diagram_record::size;
}

int32_t DiagramCount(const ProcessSource& source) {
    return static_cast<int32_t>(source.diagram.size() / diagram_record::size);
}

bool Contains(const uint8_t* shape, int32_t x, int32_t y) {
    const int32_t x1 = bytes::load_i32(shape, diagram_record::x1), x2 = bytes::load_i32(shape, diagram_record::x2);
    const int32_t y1 = bytes::load_i32(shape, diagram_record::y1), y2 = bytes::load_i32(shape, diagram_record::y2);
    return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

// A cell for the element: the one asked for, else the first free one right of it in its row.
CKitCell* AddAtFreeCell(CKitGrid* grid, int32_t row, int32_t column, CKitElement* element) {
    row = std::clamp(row, 0, kKitLargestGridIndex);
    column = std::clamp(column, 0, kKitLargestGridIndex);
    if (grid->GetCellAt(row, column) != nullptr) column = grid->FindFreeColumn(row, column);
    return grid->AddCell(row, column, element);
}

}  // namespace

ElementRecordBytes MadeUpElementRecord(int32_t number, const std::string& name, uint8_t kind) {
    ElementRecordBytes r{};
    bytes::store_i32(r.data(), element_record::number, number);
    bytes::store_padded(r.data(), element_record::name, element_record::name_width, name);
    r[element_record::kind] = kind;
    return r;
}

CProcessModel::CProcessModel(CStationModel* owner, const ElementRecordBytes& record, CProcessModel* outer)
    : CProcessElement(owner, owner->ShapeForKind(station_kind::SubProcess), record, outer), view(owner),
      enclosing(outer) {}

CProcessModel::~CProcessModel() {
    localGrid.reset();
    links.clear();
    phis.clear();
    elements.clear();
}

int32_t CProcessModel::processId() const { return bytes::load_i32(record.data(), element_record::sub_process); }

CProcessElement* CProcessModel::ElementNumbered(int32_t wanted) const {
    for (const auto& e : elements)
        if (e.get() != initialTask && e.get() != finalTask && e->number() == wanted) return e.get();
    return nullptr;
}

CPhiElement* CProcessModel::AddPhi(std::unique_ptr<CPhiElement> phi) {
    phis.push_back(std::move(phi));
    return phis.back().get();
}

int32_t CProcessModel::NextPhiId() const {
    int32_t next = 1;
    for (const auto& p : phis) next = std::max(next, p->useId() + 1);
    return next;
}

int32_t CProcessModel::NextLinkId() const {
    int32_t id = 0;
    for (const auto& l : links) id = std::max(id, l->connectorId);
    return id + 1;
}

CElementLink* CProcessModel::AddLink(CProcessElement* from, CProcessElement* to, CPhiElement* phi, int32_t id,
                                     int32_t state, int32_t implicit) {
    links.push_back(std::make_unique<CElementLink>(view, from, to, phi, id, state, implicit, view->styles.plainLink));
    return links.back().get();
}

int32_t CProcessModel::Load(const ProcessSource& source) {
    if (source.elementStatus != 0) return source.elementStatus;
    int32_t highest = 0;
    for (const ElementRecordBytes& r : source.elements) {
        if (bytes::load_i32(r.data(), element_record::container) != 0) continue;
        const int32_t kind = r[element_record::kind];
        if (!ShownKind(kind)) continue;
        std::unique_ptr<CProcessElement> element;
        if (kind == station_kind::SubProcess) {
            const int32_t calls = bytes::load_i32(r.data(), element_record::sub_process);
            bool nestsItself = processId() == calls;
            for (const CProcessModel* m = enclosing; m != nullptr && !nestsItself; m = m->enclosing)
                nestsItself = m->processId() == calls;
            if (nestsItself) continue;
            auto nested = std::make_unique<CProcessModel>(view, r, this);
            view->models.push_back(nested.get());  // read in its turn
            element = std::move(nested);
        } else {
            element = std::make_unique<CProcessElement>(view, view->ShapeForKind(kind), r, this);
        }
        const auto unit = source.units.find(bytes::load_i32(r.data(), element_record::unit));
        if (unit != source.units.end()) {
            element->unitName = unit->second.name;
            element->unitColour = unit->second.colour;
        }
        highest = std::max(highest, element->number());
        elements.push_back(std::move(element));
    }
    elements.push_back(std::make_unique<CProcessElement>(
        view, view->ShapeForKind(station_kind::Task), MadeUpElementRecord(highest + 1, "Initial Task", station_kind::BoundaryTask), this));
    initialTask = elements.back().get();
    elements.push_back(std::make_unique<CProcessElement>(
        view, view->ShapeForKind(station_kind::Task), MadeUpElementRecord(highest + 2, "Final Task", station_kind::BoundaryTask), this));
    finalTask = elements.back().get();
    if (source.phiStatus != 0) return source.phiStatus;
    loadPhis(source);
    if (source.linkStatus != 0) return source.linkStatus;
    loadLinks(source);
    addImplicitLinks();
    carryDecisionPhisBack();
    return 0;
}

void CProcessModel::loadPhis(const ProcessSource& source) {
    for (const PhiUseSource& use : source.phiUses) {
        CKitShape* shape = view->PhiShape();
        if (use.typeFound && use.pixels.size() >= kKitPixelBlockBytes) {
            auto picture = std::make_unique<CBitmapShape>();
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kKitPixelBlockBytes);
            if (auto* p = static_cast<uint8_t*>(GlobalLock(block))) {
                std::memcpy(p, use.pixels.data(), kKitPixelBlockBytes);
                GlobalUnlock(block);
                picture->SetPixelBlock(block);
                shape = picture.get();
                pictureShapes.push_back(std::move(picture));
            } else if (block != 0) {
                GlobalFree(block);
            }
        }
        auto phi = std::make_unique<CPhiElement>(view, shape, use.record);
        if (use.typeFound) {
            auto docket = std::make_unique<CDocketClass>();
            docket->phiKey = bytes::load_i32(use.record.data(), phi_use_record::phi_key);
            docket->name = phi->name;
            docket->suffix = bytes::load_text(use.record.data(), phi_use_record::suffix, phi_use_record::suffix_width);
            if (docket->suffix == "00") docket->suffix.clear();
            phi->docketClass = std::move(docket);
        }
        AddPhi(std::move(phi));
    }
}

void CProcessModel::loadLinks(const ProcessSource& source) {
    // Which phi object each (phi use, source element) took.
    std::map<std::pair<int32_t, const CProcessElement*>, CPhiElement*> taken;
    std::map<int32_t, const CProcessElement*> firstTaker;
    const size_t originalPhis = phis.size();
    for (const auto& r : source.connectors) {
        if (r.size() < connector_record::size) continue;
        CProcessElement* from = ElementNumbered(bytes::load_i32(r.data(), connector_record::source));
        CProcessElement* to = ElementNumbered(bytes::load_i32(r.data(), connector_record::target));
        if (from == nullptr) from = initialTask;
        if (to == nullptr) to = finalTask;
        const int32_t useId = bytes::load_i32(r.data(), connector_record::phi_use);
        CPhiElement* phi = nullptr;
        for (size_t i = 0; i < originalPhis && useId != 0; ++i)
            if (phis[i]->useId() == useId) phi = phis[i].get();
        if (phi != nullptr) {
            const auto key = std::make_pair(useId, static_cast<const CProcessElement*>(from));
            if (firstTaker.count(useId) == 0) {
                firstTaker[useId] = from;
                taken[key] = phi;
            } else if (!GetsCopyPerLink(from) && taken.count(key) != 0) {
                phi = taken[key];
            } else {
                CPhiElement* original = phi;
                phi = AddPhi(original->CopyWithId(NextPhiId()));
                if (!GetsCopyPerLink(from)) taken[key] = phi;
            }
        }
        const int32_t state = bytes::load_i32(r.data(), connector_record::state);
        if (phi != nullptr && state >= 0 && static_cast<size_t>(state) < source.choiceTexts.size() &&
            !source.choiceTexts[static_cast<size_t>(state)].empty())
            phi->branchText = source.choiceTexts[static_cast<size_t>(state)];
        AddLink(from, to, phi, bytes::load_i32(r.data(), connector_record::id), state, 0);
    }
}

void CProcessModel::addImplicitLinks() {
    int32_t id = 0;
    for (const auto& l : links) id = std::max(id, l->connectorId);
    const size_t count = elements.size();
    for (size_t i = 0; i < count; ++i) {
        CProcessElement* e = elements[i].get();
        if (e == initialTask || e == finalTask) continue;
        const bool goTo = e->kind == station_kind::GoTo;
        const bool subProcess = e->kind == station_kind::SubProcess;
        const bool noIncoming = e->incoming.empty();
        const bool noOutgoing = e->outgoing.empty();
        if (noIncoming) {
            if (goTo) {
                e->goToSide = 1;
                view->goTos.push_back(e);
            } else if (subProcess) {
                continue;
            } else {
                AddLink(initialTask, e, nullptr, ++id, 0, kImplicitBoundaryLink);
            }
        }
        if (noOutgoing) {
            if (goTo) {
                e->goToSide = 2;
                view->goTos.push_back(e);
            } else if (!subProcess) {
                AddLink(e, finalTask, nullptr, ++id, 0, kImplicitBoundaryLink);
            }
        }
    }
}

void CProcessModel::carryDecisionPhisBack() {
    // The phis that leave a decision or choice are carried, as ports of their own, by the link
    // before it, and further back through decisions and choices before that.
    for (const auto& e : elements) {
        if (!CarriesPhisBack(e->kind)) continue;
        for (CElementLink* out : e->outgoing) {
            if (out->phi == nullptr) continue;
            CProcessElement* at = e.get();
            for (int32_t depth = 0; at != nullptr && CarriesPhisBack(at->kind) && depth < kMaximumCarryDepth; ++depth) {
                if (at->incoming.empty()) break;
                CElementLink* first = at->incoming.front();
                bool present = first->phi == out->phi || (first->phi != nullptr && first->phi->SamePhiAs(out->phi));
                for (CPhiElement* p : first->phis) present = present || p->SamePhiAs(out->phi);
                if (!present) {
                    if (first->phis.empty() && first->phi != nullptr) first->phis.push_back(first->phi);
                    first->phis.push_back(out->phi);
                }
                at = first->from;
            }
        }
    }
}

void CProcessModel::PlaceFromDiagram(const ProcessSource& source) {
    localGrid = std::make_unique<CKitGrid>(*view->modelGrid);
    const int32_t n = DiagramCount(source);
    if (n == 0) return;
    int32_t step = bytes::load_i32(DiagramRecord(source, 0), diagram_record::grid_step);
    if (step <= 0) step = 1;  // a grid step the diagram lacks counts as one unit
    const int32_t last = std::clamp(source.lastConnector, 0, n);
    const auto cellOf = [step](const uint8_t* shape) {
        return std::make_pair(bytes::load_i32(shape, diagram_record::y1) / step, bytes::load_i32(shape, diagram_record::x1) / step);
    };
    for (const auto& e : elements) {
        if (e.get() == initialTask || e.get() == finalTask) continue;
        for (int32_t i = last; i < n; ++i) {
            const uint8_t* shape = DiagramRecord(source, i);
            const uint8_t kind = shape[diagram_record::kind];
            if (kind == diagram_record::phi_kind || kind == diagram_record::connector_kind) continue;
            if (bytes::load_u16(shape, diagram_record::object_id) != static_cast<uint16_t>(e->number())) continue;
            const auto cell = cellOf(shape);
            AddAtFreeCell(localGrid.get(), cell.first, cell.second, e.get());
            e->marked = shape[diagram_record::highlight] != 0;
            break;
        }
    }
    // Every phi shape gets its own phi object: the first shape of a use the phi itself, others copies.
    std::map<int32_t, CPhiElement*> phiOfShape;
    const size_t loaded = phis.size();
    for (size_t p = 0; p < loaded; ++p) {
        CPhiElement* phi = phis[p].get();
        bool first = true;
        for (int32_t i = last; i < n; ++i) {
            const uint8_t* shape = DiagramRecord(source, i);
            if (shape[diagram_record::kind] != diagram_record::phi_kind) continue;
            if (bytes::load_u16(shape, diagram_record::object_id) != static_cast<uint16_t>(phi->useId())) continue;
            CPhiElement* placed = first ? phi : AddPhi(phi->CopyWithId(NextPhiId()));
            first = false;
            const auto cell = cellOf(shape);
            AddAtFreeCell(localGrid.get(), cell.first, cell.second, placed);
            phiOfShape[i] = placed;
        }
    }
    for (const auto& link : links) {
        if (link->implicit != 0) continue;
        CKitCell* from = localGrid->FindCellByElement(link->from);
        CKitCell* to = localGrid->FindCellByElement(link->to);
        if (link->phi == nullptr) {
            if (from != nullptr && to != nullptr) localGrid->AddLink(link.get(), from, to);
            continue;
        }
        for (int32_t c = diagram_record::first_connector; c <= last && c < n; ++c) {
            const uint8_t* connector = DiagramRecord(source, c);
            if (connector[diagram_record::kind] != diagram_record::connector_kind) continue;
            if (bytes::load_u16(connector, diagram_record::object_id) != static_cast<uint16_t>(link->connectorId)) continue;
            CPhiElement* drawn = nullptr;
            for (const auto& end : {std::make_pair(diagram_record::x1, diagram_record::y1),
                                    std::make_pair(diagram_record::x2, diagram_record::y2)}) {
                const int32_t x = bytes::load_i32(connector, end.first), y = bytes::load_i32(connector, end.second);
                for (int32_t i = last + 1; i < n && drawn == nullptr; ++i)
                    if (Contains(DiagramRecord(source, i), x, y) && phiOfShape.count(i) != 0) drawn = phiOfShape[i];
                if (drawn != nullptr) break;
            }
            if (drawn != nullptr) {
                // The link now carries the phi drawn on it (its list, if any, names it first).
                for (CPhiElement*& p : link->phis)
                    if (p == link->phi) p = drawn;
                link->phi = drawn;
                link->colour = connector[diagram_record::highlight] != 0 ? view->styles.highlightedLink : view->styles.plainLink;
                CKitCell* phiCell = localGrid->FindCellByElement(drawn);
                if (from != nullptr && phiCell != nullptr) localGrid->AddLink(link.get(), from, phiCell);
                if (phiCell != nullptr && to != nullptr) localGrid->AddLink(link.get(), phiCell, to);
            } else if (from != nullptr && to != nullptr) {
                localGrid->AddLink(link.get(), from, to);
            }
            break;
        }
    }
}
