// Deleting diagram elements and connectors. A shape goes with its repository record and every
// connector attached to it; a connector goes with its link record, and the links of the flows
// around it (through phis, and on the inner levels of broken-down tasks, where proxies stand for
// outer elements) are mended so that they still describe the diagram.
//
// Records are only marked deleted while the rules recurse; the outermost caller compacts, so that
// indexes taken from connector lists stay valid meanwhile.
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/partner_links.h"

#include "app/store/repository.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <utility>
#include <vector>

namespace de = diagram_element;
namespace cl = records::connector_link_table;

namespace {

constexpr uint8_t kDeletionTaskKind = 1;
constexpr uint8_t kDeletionDecisionKind = 8;
constexpr uint8_t kDeletionGoToKind = 10;
constexpr uint8_t kDeletionChoiceKind = 12;
constexpr uint8_t kDeletionAnnotationKind = 13;
constexpr uint8_t kDeletionRoleKind = 14;
constexpr uint8_t kBrokenDownState = 1;
// Used only when slot 0 is not valid or holds a grid step of zero or less.
constexpr int32_t kDeletionGridStep = 136;

// Callbacks installed through the three setters below. A null entry does not mean the same for
// each: without deleteElement or releasePhiUse the deletion counts as refused, while a missing
// staleMappings is simply skipped.
struct DeletionHooks {
    ElementRecordDeleter deleteElement = nullptr;
    PhiUseReleaser releasePhiUse = nullptr;
    ConnectorChangeCleanup staleMappings = nullptr;
};

// The function-local static is built on the first call, so a setter may run during static
// initialisation of another source file.
DeletionHooks& DeletionHookState() {
    static DeletionHooks hooks;
    return hooks;
}

// One end of a connector as the rules see it: absent when no shape holds it.
struct DeletionEnd {
    int32_t index = -1;
    uint8_t kind = 0;
    uint8_t state = 0;
    // For a connector elbowX is a drawing coordinate, but the phi rules read it on a shape as the
    // element id of its top-level counterpart, with 0 meaning none.
    int32_t level = 0, elementId = 0, elbowX = 0, objectId = 0;
    int32_t folded = 0;
    // A copy of the whole record taken at lookup. It does not follow later changes to the slot, so
    // the rules can go on using an end while elements around it are being marked deleted.
    uint8_t record[de::kBytes] = {};
    bool found() const { return index >= 0; }
    // Tests the folded kind, not the raw one, so a top-level shape of kind 4 with state 1 counts
    // as well.
    bool brokenDown() const { return found() && folded == kDeletionTaskKind && state == kBrokenDownState; }
};

// Shapes other than tasks, sub-tasks and the phi-like kinds count as sub-tasks (2) on an inner
// level and as tasks (1) on the top level.
int32_t FoldKind(uint8_t kind, int32_t level) {
    switch (kind) {
        case 4: case 5: case 8: case 10: case 11: case 12: case 13: case 14: case 16: return level != 0 ? 2 : 1;
        default: return kind;
    }
}

// An index that is not an element, such as the -1 of a failed search, gives an absent end with
// kind 0 and folded 0. Callers can therefore compare kinds without checking found() first.
DeletionEnd DeletionEndAt(int32_t index) {
    DeletionEnd e;
    ElementArray array;
    if (!array.isElement(index)) return e;
    const uint8_t* r = array.at(index);
    e.index = index;
    e.kind = r[de::kKind];
    e.state = r[de::kState];
    e.level = ElementInt(r, de::kLevelId);
    e.elementId = ElementInt(r, de::kElementId);
    e.elbowX = ElementInt(r, de::kElbowX);
    e.objectId = ElementObjectId(r);
    e.folded = FoldKind(e.kind, e.level);
    std::memcpy(e.record, r, de::kBytes);
    return e;
}

// Searches from the copied record of the end. An absent end gives an empty list, so loops over it
// need no check. Mode 0 returns only connectors with an object; a caller using another mode must
// expect keys of 0.
std::vector<int32_t> EndConnectors(const DeletionEnd& e, bool outgoing, int32_t mode) {
    if (!e.found()) return {};
    return ShapeConnectors(e.record, outgoing, mode);
}

// The object id of a connector is the key of its link record; 0 means that the slot is no element
// or the connector has no link.
int32_t ConnectorKey(int32_t connector) {
    ElementArray array;
    return array.isElement(connector) ? ElementObjectId(array.at(connector)) : 0;
}

// Does nothing when the link cannot be read. Call it before marking the connector deleted, because
// the key is taken from the connector's slot, which must still count as an element.
void DeleteLinkOfConnector(int32_t connector) {
    records::RecordBuffer link(cl::size);
    if (ReadLinkRecord(ConnectorKey(connector), link)) DeleteConnectorLink(link.data());
}

// The proxy on `owner`'s inner level standing for `outer`; -1 none.
int32_t ProxyFor(const DeletionEnd& owner, const DeletionEnd& outer) {
    if (!owner.found() || !outer.found()) return -1;
    // The inner level of a broken-down task is identified by the task's own element id, and a
    // proxy there is found by the element id of the outer shape.
    return FindInnerShape(outer.elementId, owner.elementId);
}

// Deletes the proxy's first connector on one side (with the link rules) and marks the proxy deleted.
void DropProxy(int32_t proxy, bool outgoing) {
    if (proxy < 0) return;
    const std::vector<int32_t> side = EndConnectors(DeletionEndAt(proxy), outgoing, 1);
    // Goes through the full connector rules, so the inner link is mended too. Compact is 0 because
    // callers further up still hold element indexes.
    if (!side.empty()) DeleteConnector(side.front(), nullptr, 0);
    MarkElementDeleted(proxy);
}

// Marks the proxy's first connector on one side and the proxy deleted, leaving the links alone.
void MarkProxyDeleted(int32_t proxy, bool outgoing) {
    if (proxy < 0) return;
    const std::vector<int32_t> side = EndConnectors(DeletionEndAt(proxy), outgoing, 1);
    if (!side.empty()) MarkElementDeleted(side.front());
    MarkElementDeleted(proxy);
}

// The links of the connectors (with an object) on one side of a shape, with their connectors.
struct SideLink {
    int32_t connector;
    records::RecordBuffer link{cl::size};
};
std::vector<SideLink> SideLinks(const DeletionEnd& e, bool outgoing) {
    std::vector<SideLink> links;
    for (int32_t c : EndConnectors(e, outgoing, 0)) {
        SideLink s{c};
        // Connectors whose link cannot be read are left out. The links are copies: a change
        // reaches the repository only through UpdateConnectorLink or DeleteConnectorLink.
        if (ReadLinkRecord(ConnectorKey(c), s.link)) links.push_back(std::move(s));
    }
    return links;
}

// DeleteConnector marks its connector only after the links are mended, so the connector being
// deleted is still counted here. A result of 1 therefore means that it is the last outgoing flow,
// not that one remains besides it.
int32_t OutgoingWithObject(const DeletionEnd& e) { return static_cast<int32_t>(EndConnectors(e, true, 0).size()); }

// Marks deleted the incoming connectors (with an object) of the shape that carry the key.
void MarkIncomingWithKey(const DeletionEnd& e, int32_t key) {
    for (int32_t c : EndConnectors(e, false, 0))
        if (ConnectorKey(c) == key) MarkElementDeleted(c);
}

// The link rules of a connector whose flow passes through a phi, PIP or bundle.
void MendFlowThroughPhi(records::RecordBuffer& link, const DeletionEnd& s, const DeletionEnd& t) {
    const int32_t key = link.get(cl::key);
    if (link.get(cl::source) == 0) {
        DeleteConnectorLink(link.data());
        if (t.brokenDown()) {
            const int32_t proxy = ProxyFor(t, s);
            if (proxy >= 0) {
                // On the inner level of the target the proxy stands for the phi and feeds the
                // inner shapes, so every outgoing connector with a key goes before the proxy
                // itself.
                for (int32_t c : EndConnectors(DeletionEndAt(proxy), true, 1)) {
                    if (ConnectorKey(c) == 0) continue;
                    DeleteLinkOfConnector(c);
                    MarkElementDeleted(c);
                }
                MarkElementDeleted(proxy);
            }
        }
        return;
    }
    if (link.get(cl::target) == 0) {
        if (s.brokenDown()) {
            // Takes every incoming connector with an object, not just the one being deleted,
            // together with its link. The proxy's inner connector is then only marked, with no
            // link rules run for it.
            for (int32_t c : EndConnectors(t, false, 0)) {
                DeleteLinkOfConnector(c);
                MarkElementDeleted(c);
            }
            MarkProxyDeleted(ProxyFor(s, t), false);
        } else if (s.folded == 1) {
            DeleteConnectorLink(link.data());
        } else if (s.folded == 2 && t.elbowX != 0) {
            DeleteConnectorLink(link.data());
            MarkIncomingWithKey(DeletionEndAt(FindTopLevelShapeByElementId(t.elbowX)), key);
        } else if (s.folded == 2) {
            DeleteConnectorLink(link.data());
        }
        return;
    }
    const int32_t target = link.get(cl::target);
    switch (t.folded) {
        case 1: {
            if (t.brokenDown()) {
                const int32_t proxy = ProxyFor(t, s);
                if (proxy >= 0) {
                    // The list is complete before the loop starts, and compact 0 keeps its indexes
                    // valid while each call marks elements deleted.
                    for (int32_t c : EndConnectors(DeletionEndAt(proxy), true, 1)) DeleteConnector(c, nullptr, 0);
                    MarkElementDeleted(proxy);
                }
            }
            // Decides whether the producers keep their flow into the phi. Say the target is 7: if
            // this was the phi's only outgoing flow, a link 3 to 7 becomes 3 to 0 and its incoming
            // connector stays. If the phi also feeds 9, the link 3 to 7 is deleted with its
            // incoming connector, and 3 to 9 is untouched.
            const bool onlyFlow = OutgoingWithObject(s) == 1;
            for (SideLink& in : SideLinks(s, false)) {
                if (in.link.get(cl::target) != target) continue;
                if (onlyFlow) {
                    in.link.set(cl::target, 0);
                    UpdateConnectorLink(in.link.data());
                } else {
                    DeleteConnectorLink(in.link.data());
                    MarkElementDeleted(in.connector);
                }
            }
            break;
        }
        case 2:
            if (s.elbowX != 0) {
                // Without an outer source, or when another link shares the item, nothing is left
                // to keep on the upper level, so the record and the matching top-level connector
                // both go.
                if (link.get(cl::source_outer) == 0 || IsLinkItemShared(link.data())) {
                    DeleteConnectorLink(link.data());
                    MarkIncomingWithKey(DeletionEndAt(FindTopLevelShapeByElementId(s.elbowX)), key);
                } else {
                    // Lifts the target one level out. With target 12 and target_outer 5 the link
                    // ends up with target 5 and target_outer 0, so it still describes the flow
                    // seen from outside.
                    link.set(cl::target, link.get(cl::target_outer));
                    link.set(cl::target_outer, 0);
                    UpdateConnectorLink(link.data());
                }
            } else if (OutgoingWithObject(s) != 1) {
                DeleteConnectorLink(link.data());
                MarkIncomingWithKey(s, key);
            } else {
                link.set(cl::target, 0);
                link.set(cl::target_outer, 0);
                UpdateConnectorLink(link.data());
            }
            break;
        case 6: case 17: case 18: {
            const int32_t source = link.get(cl::source);
            if (t.elbowX != 0) {
                // Works on the links entering the top-level counterpart and touches only those
                // with the same source. One with an outer target stays and takes over the outer
                // source of the deleted connector's link; the others are deleted with their
                // connectors.
                for (SideLink& in : SideLinks(DeletionEndAt(FindTopLevelShapeByElementId(t.elbowX)), false)) {
                    if (in.link.get(cl::source) != source) continue;
                    if (in.link.get(cl::target_outer) != 0) {
                        in.link.set(cl::source, link.get(cl::source_outer));
                        in.link.set(cl::source_outer, 0);
                        UpdateConnectorLink(in.link.data());
                    } else {
                        DeleteConnectorLink(in.link.data());
                        MarkElementDeleted(in.connector);
                    }
                }
            } else {
                for (SideLink& in : SideLinks(t, false)) {
                    // A link is deleted only if it has an outer source and no outer target.
                    // Otherwise it loses both source fields and stays as a link without a source,
                    // the half flow handled at the top of this function. The incoming connector is
                    // marked deleted in both cases.
                    if (in.link.get(cl::target_outer) != 0 || in.link.get(cl::source_outer) == 0) {
                        in.link.set(cl::source, 0);
                        in.link.set(cl::source_outer, 0);
                        UpdateConnectorLink(in.link.data());
                    } else {
                        DeleteConnectorLink(in.link.data());
                    }
                    MarkElementDeleted(in.connector);
                }
            }
            if (s.state == kBrokenDownState) MarkProxyDeleted(ProxyFor(s, t), false);
            break;
        }
        default:
            break;
    }
}

// A plain flow between two shapes: kept (rewritten) where it still reaches an outer object.
void MendPlainFlow(records::RecordBuffer& link, const DeletionEnd& s, const DeletionEnd& t) {
    // Becomes true only when the rewritten link was stored, which UpdateConnectorLink reports as
    // 0. If the update fails, the link is deleted at the end like one with no outer object.
    bool kept = false;
    if (s.folded == 1 && t.folded == 2 && link.get(cl::source_outer) != 0) {
        // The inner target is gone but the outer one is still fed: target 12 with target_outer 5
        // becomes target 5 with target_outer 0. The next branch does the same for the source.
        link.set(cl::target, link.get(cl::target_outer));
        link.set(cl::target_outer, 0);
        kept = UpdateConnectorLink(link.data()) == 0;
    } else if (s.folded == 2 && t.folded == 1 && link.get(cl::target_outer) != 0) {
        link.set(cl::source, link.get(cl::source_outer));
        link.set(cl::source_outer, 0);
        kept = UpdateConnectorLink(link.data()) == 0;
    }
    // Inside the target, the proxy of the source feeds inner shapes, so its outgoing side is
    // dropped; inside the source, the proxy of the target receives, so its incoming side is. Only
    // ends on the top level are handled, which stops the recursion through DeleteConnector from
    // looking for proxies of inner shapes.
    if (t.brokenDown() && t.level == 0) DropProxy(ProxyFor(t, s), true);
    if (s.brokenDown() && s.level == 0) DropProxy(ProxyFor(s, t), false);
    if (!kept) DeleteConnectorLink(link.data());
}

// Takes ownership of piece on every path: it is destroyed when there is no region to add to,
// becomes the region when that is still null, and is otherwise merged and destroyed. Callers must
// not use or delete the handle afterwards.
void AddRegion(HRGN* region, HRGN piece) {
    if (!region || !piece) {
        if (piece) DeleteObject(piece);
        return;
    }
    if (!*region) {
        *region = piece;
        return;
    }
    CombineRgn(*region, *region, piece, RGN_OR);
    DeleteObject(piece);
}

void ScrollPositions(int32_t* sx, int32_t* sy) {
    *sx = 0;
    *sy = 0;
    if (HWND view = CurrentDiagramWindow()) {
        *sx = GetScrollPos(view, SB_HORZ);
        *sy = GetScrollPos(view, SB_VERT);
    }
}

void AddConnectorRegion(HRGN* region, const uint8_t* c) {
    if (!region) return;
    int32_t sx, sy;
    ScrollPositions(&sx, &sy);
    const int32_t x1 = ElementInt(c, de::kLeft) - sx, y1 = ElementInt(c, de::kTop) - sy;
    const int32_t x2 = ElementInt(c, de::kRight) - sx, y2 = ElementInt(c, de::kBottom) - sy;
    const int32_t elbow = ElementInt(c, de::kElbowX);
    HRGN piece = 0;
    // An elbow of -1 means a single straight segment. Otherwise there are three: with no
    // scrolling, a connector from (10,20) to (90,60) with its elbow at 50 runs (10,20)-(50,20),
    // (50,20)-(50,60), (50,60)-(90,60).
    if (elbow == -1) {
        SegmentRegion(&piece, x1, y1, x2, y2, 6);
        AddRegion(region, piece);
        return;
    }
    const int32_t ex = elbow - sx;
    SegmentRegion(&piece, x1, y1, ex, y1, 3);
    AddRegion(region, piece);
    // AddRegion has taken the previous handle, which may now be deleted or be the collected region
    // itself, so the next segment must start from null.
    piece = 0;
    SegmentRegion(&piece, ex, y1, ex, y2, 3);
    AddRegion(region, piece);
    piece = 0;
    SegmentRegion(&piece, ex, y2, x2, y2, 6);
    AddRegion(region, piece);
}

int32_t DeletionGridStep() {
    ElementArray array;
    const int32_t step = array.valid(0) ? ElementInt(array.at(0), de::kGridStep) : 0;
    return step > 0 ? step : kDeletionGridStep;
}

// The grid cell around a shape's centre: the shape and the display fields it draws beside itself.
void AddCellRegion(HRGN* region, const uint8_t* element) {
    if (!region) return;
    int32_t sx, sy;
    ScrollPositions(&sx, &sy);
    const int32_t g = DeletionGridStep();
    const int32_t cx = (ElementInt(element, de::kLeft) + ElementInt(element, de::kRight)) / 2;
    const int32_t cy = (ElementInt(element, de::kTop) + ElementInt(element, de::kBottom)) / 2;
    // Element coordinates are diagram coordinates, so the scroll offsets come off last. With left
    // 100, right 200, step 136 and no scrolling, the centre is 150 and the cell spans 82 to 218.
    const int32_t left = cx - g / 2 - sx, top = cy - g / 2 - sy;
    AddRegion(region, CreateRectRgn(left, top, left + g, top + g));
}

}  // namespace

// Without a hook the answer is 1, which DeleteDiagramElement takes as a refusal for kinds whose
// record must go first.
int32_t DeleteElementRecordThroughHook(int32_t elementId, int32_t quiet, int32_t slot) {
    return DeletionHookState().deleteElement ? DeletionHookState().deleteElement(elementId, quiet, slot) : 1;
}

// Like the other two setters, returns the previous callback so that the caller can put it back;
// passing null removes the hook.
ElementRecordDeleter SetElementRecordDeleter(ElementRecordDeleter deleter) {
    return std::exchange(DeletionHookState().deleteElement, deleter);
}

PhiUseReleaser SetPhiUseReleaser(PhiUseReleaser releaser) {
    return std::exchange(DeletionHookState().releasePhiUse, releaser);
}

ConnectorChangeCleanup SetStaleMappingsCleanup(ConnectorChangeCleanup cleanup) {
    return std::exchange(DeletionHookState().staleMappings, cleanup);
}

int32_t IsLinkItemShared(const uint8_t* link) {
    if (!link) return 0;
    records::RecordView l(link, cl::size);
    int32_t outer = l.get(cl::target_outer);
    if (outer == 0) return 0;
    RepoTableLock lock(cl::table.number, cl::passes_through_index);
    // Failures read as "not shared": a failed lock or request gives 0, just as a link without an
    // outer target does.
    if (lock.failed()) return 0;
    RepoReply found = RunRepoRequest(repo_op::FindAll, cl::table.number, 0, cl::passes_through_index, &outer);
    int32_t shared = 0;
    if (found.status == 0 && found.block && found.count > 0) {
        if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            // The block holds the records back to back, so each step advances by the record size.
            // The search stops at the first other link, since one is enough.
            for (int32_t k = 0; k < found.count && !shared; ++k) {
                records::RecordView other(p + static_cast<size_t>(k) * cl::size.bytes, cl::size);
                if (other.get(cl::key) != l.get(cl::key) && other.get(cl::passes_through) == l.get(cl::passes_through)) shared = 1;
            }
            GlobalUnlock(found.block);
        }
    }
    // Freed whatever the status or count, because a reply may carry a block that the branch above
    // did not use.
    if (found.block) GlobalFree(found.block);
    return shared;
}

// Without a link record there is nothing to mend, but the proxies that stood for the two ends
// inside broken-down tasks still have to go. The connector must not be marked deleted yet, as its
// ends are looked up from it.
void DropProxiesOfUnlinkedConnector(int32_t connector) {
    const DeletionEnd s = DeletionEndAt(FindFirstConnectorSource(connector));
    const DeletionEnd t = DeletionEndAt(FindFirstConnectorTarget(connector));
    if (t.brokenDown() && t.level == 0) DropProxy(ProxyFor(t, s), true);
    if (s.brokenDown() && s.level == 0) DropProxy(ProxyFor(s, t), false);
}

// Does nothing if the slot is not an element. A non-null region collects the area to repaint and
// stays the caller's to delete. Pass compact as nonzero only when no element indexes are held
// across the call, since compaction can move the elements they refer to.
void DeleteConnector(int32_t connector, HRGN* region, int32_t compact) {
    uint8_t c[de::kBytes];
    {
        ElementArray array;
        if (!array.isElement(connector)) return;
        std::memcpy(c, array.at(connector), de::kBytes);
    }
    const DeletionEnd s = DeletionEndAt(FindFirstConnectorSource(connector));
    const DeletionEnd t = DeletionEndAt(FindFirstConnectorTarget(connector));
    // Remembers a go-to end whose assignment value is nonzero, so that its cell is repainted once
    // the links have changed.
    int32_t goTo = -1;
    for (const DeletionEnd* end : {&s, &t}) {
        if (end->kind != kDeletionGoToKind || end->objectId == 0) continue;
        int32_t value = 0;
        GetElementAssignmentFlags(end->objectId, &value, nullptr, nullptr);
        if (value != 0) goTo = end->index;
    }
    if (ElementObjectId(c) != 0) {
        records::RecordBuffer link(cl::size);
        if (!ReadLinkRecord(ElementObjectId(c), link)) {
            DropProxiesOfUnlinkedConnector(connector);
        } else {
            const DeletionHooks& hooks = DeletionHookState();
            if (hooks.staleMappings) hooks.staleMappings(s.index, t.index, connector);
            // Both cleanups run before the mending, while the link record and the connector still
            // exist to be looked up.
            DropStalePipLinksOfConnector(s.index, t.index, connector);
            if (link.get(cl::passes_through) != 0) MendFlowThroughPhi(link, s, t);
            else MendPlainFlow(link, s, t);
        }
        if (goTo >= 0) InvalidateGridCell(goTo);
    }
    // Has to come after the mending, which counts and searches the connectors around the phi with
    // this one still in place.
    MarkElementDeleted(connector);
    AddConnectorRegion(region, c);
    // A decision's branch labels, drawn in its cell, change with its connectors: a repaint of the
    // connector's strip alone left the label under it half erased.
    if (s.found() && s.kind == kDeletionDecisionKind) AddCellRegion(region, s.record);
    if (compact) CompactDiagramElements();
}

// Empties a choice without deleting the shape. Returns -1 for an element of another kind,
// otherwise 0, even when the record deleter refuses.
int32_t ClearChoice(int32_t element, int32_t noRepaint) {
    const DeletionEnd choice = DeletionEndAt(element);
    if (choice.kind != kDeletionChoiceKind) return -1;
    if (choice.objectId != 0) {
        DeleteElementRecordThroughHook(choice.objectId, 0, element);
        if (!noRepaint) InvalidateElementArea(element, 1);
    }
    {
        ElementArray array;
        uint8_t* e = array.at(element);
        // Clears the low 16 bits and keeps the high ones, for example 0x00030012 becomes
        // 0x00030000.
        SetElementInt(e, de::kObjectId, static_cast<int32_t>(static_cast<uint32_t>(ElementInt(e, de::kObjectId)) & 0xFFFF0000u));
    }
    for (int32_t c : EndConnectors(choice, true, 0)) {
        records::RecordBuffer link(cl::size);
        // A connector whose link cannot be read is left as it is, including its object id.
        if (!ReadLinkRecord(ConnectorKey(c), link)) continue;
        // A flow into a phi needs the full rules and loses its connector. A plain outgoing flow
        // loses only its link: the connector stays drawn and has its object id cleared below.
        if (IsPhiLikeKind(DeletionEndAt(FindConnectorTarget(c)).kind)) {
            HRGN region = 0;
            DeleteConnector(c, &region, 0);
            if (region) {
                if (!noRepaint) {
                    if (HWND view = CurrentDiagramWindow()) InvalidateRgn(view, region, TRUE);
                }
                // InvalidateRgn does not take over the region, so it is deleted here whether or
                // not a repaint was made.
                DeleteObject(region);
            }
        } else {
            DeleteConnectorLink(link.data());
        }
        ElementArray array;
        // The connector may have been marked deleted just above, hence the check before its slot
        // is written.
        if (array.isElement(c)) SetElementInt(array.at(c), de::kObjectId, 0);
    }
    return 0;
}

// Finds the choices through the connectors, so it must run before those are deleted. A connector
// clears the choice it leads to; a decision clears every choice its outgoing connectors lead to.
int32_t ClearChoicesOnDelete(int32_t element) {
    const DeletionEnd e = DeletionEndAt(element);
    if (e.kind == de::kConnectorKind) {
        const int32_t target = FindConnectorTarget(element);
        if (DeletionEndAt(target).kind == kDeletionChoiceKind) ClearChoice(target, 0);
    } else if (e.kind == kDeletionDecisionKind) {
        for (int32_t c : EndConnectors(e, true, 2)) {
            const int32_t target = FindConnectorTarget(c);
            if (DeletionEndAt(target).kind == kDeletionChoiceKind) ClearChoice(target, 0);
        }
    }
    return 0;
}

// Returns 0 when the element is deleted and 1 when the slot is no element or its record could not
// be released; in that second case the diagram is left as it was. A nonzero compact makes indexes
// held by the caller stale.
int32_t DeleteDiagramElement(int32_t slot, HRGN* repaint, int32_t compact, int32_t quiet) {
    uint8_t element[de::kBytes];
    {
        ElementArray array;
        if (!array.isElement(slot)) return 1;
        std::memcpy(element, array.at(slot), de::kBytes);
    }
    const uint8_t kind = element[de::kKind];
    const int32_t objectId = ElementObjectId(element);
    if (kind == de::kConnectorKind) {
        ClearChoicesOnDelete(slot);
        DeleteConnector(slot, repaint, compact);
        return 0;
    }
    // The element's own record goes first: when that is refused, nothing else may have changed (a
    // Decision keeps its Choices).
    if (objectId != 0 && kind != 0 && kind != 2 && kind != 9 && kind < 19) {
        if (IsPhiLikeKind(kind)) {
            // A missing releaser stops the deletion just as a refusing one does.
            if (!DeletionHookState().releasePhiUse || DeletionHookState().releasePhiUse(objectId) != 0) return 1;
        } else if (kind == kDeletionAnnotationKind) {
            // The result is ignored, so an annotation leaves the diagram even if its record is
            // refused.
            DeleteElementRecordThroughHook(objectId, quiet, slot);
            ElementArray array;
            SetElementInt(array.at(slot), de::kAux1, 0);
        } else if (DeleteElementRecordThroughHook(objectId, quiet, slot) != 0) {
            return 1;
        }
    }
    ClearChoicesOnDelete(slot);
    int32_t sx, sy;
    ScrollPositions(&sx, &sy);
    if (repaint && kind == de::kActivityGroupKind) {
        const int32_t x1 = ElementInt(element, de::kLeft), y1 = ElementInt(element, de::kTop);
        const int32_t x2 = ElementInt(element, de::kRight), y2 = ElementInt(element, de::kBottom);
        // Half the size is added on each side, doubling the area: a group from x 100 to 200 is
        // repainted from 50 to 250.
        const int32_t hw = (x2 - x1) / 2, hh = (y2 - y1) / 2;
        AddRegion(repaint, CreateRectRgn(x1 - hw - sx, y1 - hh - sy, x2 + hw - sx, y2 + hh - sy));
    } else {
        AddCellRegion(repaint, element);
    }
    for (bool outgoing : {false, true}) {
        // Each side is looked up afresh, since deleting the incoming connectors may have changed
        // the outgoing ones. The shape is marked only after the loop, because its connectors are
        // found through its slot and their rules still need it as an end.
        for (int32_t c : EndConnectors(DeletionEndAt(slot), outgoing, 2)) DeleteConnector(c, repaint, 0);
    }
    MarkElementDeleted(slot);
    // Reset before compacting, after which the same index could refer to a different element.
    if (CurrentDiagram().selectedIndex == slot) CurrentDiagram().selectedIndex = -1;
    if (compact) CompactDiagramElements();
    // Uses the copied top position, as the slot may hold another element after compaction.
    if (kind == kDeletionRoleKind) RecheckDesignRow(ElementInt(element, de::kTop));
    return 0;
}
