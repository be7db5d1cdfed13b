// The diagram records of an imported process's layout: a connector record per segment, a shape per
// element, a phi box per connector phi and a marker per boundary crossing, with pixel positions
// from the grid cells (cell (track, step) covers s x step .. s x step + s across and s x track ..
// s x track + s down, s being the grid step of header entry 0).
#include "libs/processxml/import_layout_work.h"

#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstdlib>

namespace import_layout {

namespace layout_records_local {

// Turns a laid-out graph into diagram records appended behind the header entries already in the
// list. Grid cells become pixels through the grid step and the shape sizes, both read from those
// header entries. Connectors are written first, then shapes, then phi boxes and boundary markers,
// and within each group the process level goes before nested containers. Later records rely on
// that order, since they copy or name ids and segments that earlier ones left in the link marks
// and in the nodes' diagramId. The graph is changed on the way: following links take their
// representative's cell, and crossings without a partner become normal ends.
constexpr size_t kX1 = 0, kY1 = 4, kX2 = 8, kY2 = 12, kBend = 16, kRecordKind = 20, kByte21 = 21, kContainer = 23, kRecordId = 27,
                 kObject = 31, kExtra = 35;
// Side of a phi box in pixels. Boxes and connector ends both use it, so they keep touching: with a
// grid step of 100 the box spans 36 to 64 within its cell, lines arrive at 36 and leave at 64.
constexpr int32_t kPhiBox = 28;

// What writing the records notes on a link, by link: kept apart from the links themselves, which
// the layout's passes read and which so stay one cache line each. A partner is a link index + 1, or
// -2 (found as another's partner), -3 (its exit written). A link's place among the links drawn on
// their own that leave its source before it, and that enter its target before it, spreads the ends
// of a shape's several links.
struct LinkMarks {
    // sourceSegment is an index into the records, not a pointer, because the vector may reallocate
    // as it grows. phiRecordId stays 0 until the link's phi box is written.
    int32_t phiRecordId = 0, sourceSegment = kNone, entryPartner = kNone, exitPartner = kNone;
    int32_t outPlace = 0, inPlace = 0;
};

class RecordWriter {
public:
    // records must already hold the header: the grid step is read from entry 0 at offset 16, and
    // shape sizes come from later entries. The marks are sized once, so no link may be added while
    // the writer runs.
    RecordWriter(LayoutGraph& g, std::vector<DiagramRecord>& records)
        : g_(g), records_(records), marks_(g.links.size()), s_(bytes::load_i32(records[0].data(), 16)), half_(s_ / 2) {}

    int32_t Write() {
        const int32_t boundary = g_.Boundary();
        // Each node's lists walked once, instead of from its first link for every link drawn.
        for (int32_t n = 0; n <= boundary; ++n) {
            // Links that follow a representative do not advance the place. For links A, B
            // (following A) and C, A gets 0 and C gets 1, so the drawn ends stay evenly numbered.
            int32_t place = 0;
            for (int32_t l = Node(n).firstOut; l != kNone; l = Link(l).nextOut) {
                Mark(l).outPlace = place;
                if (Link(l).representative == kNone) ++place;
            }
            place = 0;
            for (int32_t l = Node(n).firstIn; l != kNone; l = Link(l).nextIn) {
                Mark(l).inPlace = place;
                if (Link(l).representative == kNone) ++place;
            }
        }
        // Followers get no phi box of their own, so their connector halves must meet the
        // representative's box; taking over its cell makes them do so.
        for (LayoutLink& link : g_.links) {
            if (link.representative != kNone) {
                link.track = Link(link.representative).track;
                link.step = Link(link.representative).step;
            }
        }
        // Pairs each crossing with the link on the container's outer side before any connector is
        // drawn, as AddConnectorRecord decides from these marks what to copy or drop.
        for (int32_t l = 0; l < static_cast<int32_t>(g_.links.size()); ++l) {
            if (Link(l).endType != kEntersContainer && Link(l).endType != kLeavesContainer) continue;
            const int32_t p = FindPartnerLink(l);
            if (p == kNone) continue;
            if (Link(l).endType == kEntersContainer) Mark(l).entryPartner = p + 1; else Mark(l).exitPartner = p + 1;
        }
        // Connectors name their container's diagramId but are written before the shapes, so the
        // ids of the boundary and of process-level elements are set ahead. They match the ids
        // AddShapeRecord gives.
        Node(boundary).diagramId = 0;
        for (int32_t n = 0; n < boundary; ++n)
            if (Node(n).container == boundary) Node(n).diagramId = 1000 + n;

        // Pass 0 takes the process-level links and pass 1 the nested ones, so the source segment
        // of a process-level link exists before a link inside a container wants to copy it.
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t l = 0; l < static_cast<int32_t>(g_.links.size()); ++l) {
                if ((Link(l).container == boundary) != (pass == 0)) continue;
                const int32_t f = Link(l).source, t = Link(l).target;
                if (g_.IsElement(f) && g_.IsElement(t) && Link(l).phiId == 0) {
                    // A link between two elements without a phi is one line. Otherwise it is split
                    // at its own cell, and a half is drawn just for an end that is an element.
                    AddConnectorRecord(l, t, 2);
                } else if (Link(l).phiId != 0 || Link(l).endType == kEntersContainer || Link(l).endType == kLeavesContainer) {
                    if (g_.IsElement(t)) AddConnectorRecord(l, t, 1);
                    if (g_.IsElement(f)) AddConnectorRecord(l, f, 0);
                }
            }
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t n = 0; n < boundary; ++n)
                if ((Node(n).container == boundary) == (pass == 0)) AddShapeRecord(n);
        // Process-level phi boxes come first because a nested box stores the record id of its
        // partner's box, which would still be 0 if that box were not yet written.
        for (int32_t l = 0; l < static_cast<int32_t>(g_.links.size()); ++l)
            if (Link(l).container == boundary && Link(l).phiId != 0 && Link(l).representative == kNone) AddPhiRecord(l);
        for (int32_t l = 0; l < static_cast<int32_t>(g_.links.size()); ++l) {
            if (Link(l).container == boundary || Link(l).representative != kNone) continue;
            if (Link(l).phiId != 0)
                AddPhiRecord(l);
            else if (Link(l).endType == kEntersContainer || Link(l).endType == kLeavesContainer)
                AddBoundaryMarkerRecord(l);
        }
        // The result is 34 plus the number of connector records kept; shapes, phi boxes and
        // markers do not count.
        return counter_;
    }

private:
    LayoutNode& Node(int32_t i) { return g_.nodes[static_cast<size_t>(i)]; }
    LayoutLink& Link(int32_t i) { return g_.links[static_cast<size_t>(i)]; }
    LinkMarks& Mark(int32_t i) { return marks_[static_cast<size_t>(i)]; }
    int32_t Header(int entry, size_t at) const { return bytes::load_i32(records_[static_cast<size_t>(entry)].data(), at); }

    // The header entry of a kind's default size; -1 for kinds without one.
    static int SizeEntry(uint8_t kind) {
        switch (kind) {
        case 1: case 2: return 5;
        case 3: case 5: return 15;
        case 4: return 13;
        case 8: return 3;
        case 10: return 21;
        case 11: return 23;
        case 12: return 25;
        case 13: return 27;
        default: return -1;
        }
    }
    // Where a connector meets a shape.
    static int ConnectorEntry(uint8_t kind) { return kind == 8 ? 3 : kind == 10 ? 21 : kind == 11 ? 23 : kind == 12 ? 25 : 5; }

    // Packs the low 16 bits of the container's element id above the low 16 bits of the given id:
    // container 3 with id 7 gives 3 x 65536 + 7 = 196615.
    int32_t ObjectOf(int32_t container, int32_t id) const {
        return (g_.nodes[static_cast<size_t>(container)].elementId % 65536) * 65536 + id % 65536;
    }

    // The record starts zeroed, so fields a writer leaves alone read as 0. The reference holds
    // only until the next append, which may move the records.
    DiagramRecord& Append() {
        records_.emplace_back(kDiagramRecordBytes, 0);
        return records_.back();
    }

    // n must be above 1, as the place is divided by n - 1; both callers check the degree first.
    static float Spread(int32_t i, int32_t n, int32_t s) {
        return (2.0f * static_cast<float>(i) / static_cast<float>(n - 1)) * static_cast<float>(s) / 18.0f - 1.0f;
    }

    // The link's place among its target's links, and among its source's (a link that follows
    // another takes that one's place).
    int32_t InLinkIndex(int32_t link) { return Mark(link).inPlace; }
    int32_t OutLinkIndex(int32_t link) { return Mark(Link(link).representative != kNone ? Link(link).representative : link).outPlace; }

    // For kinds 3 and 5, moves x by the ellipse's half width at the height of the line's end.
    // Header entry 15 gives the full axes, a and b are their halves, and t is halved before use.
    // With a = b = 15 and t = 19, e is 9, q is 225 - 81 = 144 and d is 12, so x shifts by 12 and t
    // becomes 9.
    void AdjustEllipseEnd(uint8_t kind, int32_t& x, float& t, bool departure) {
        if (kind != 3 && kind != 5) return;
        const auto a = static_cast<int32_t>(static_cast<uint32_t>(Header(15, 0)) / 2);
        const auto b = static_cast<int32_t>(static_cast<uint32_t>(Header(15, 4)) / 2);
        int32_t e = static_cast<int32_t>(t) / 2;
        if (e > b) e /= 2;
        // A flat ellipse would divide by zero below; x and t then stay as they came.
        if (b == 0) return;
        const int32_t q = ((a * a) / (b * b)) * (b * b - e * e);
        if (q < 0) {
            MessageBoxA(GetFocus(), "Negative value", "ERROR", MB_OK);
            return;
        }
        const auto d = static_cast<int32_t>(std::sqrt(static_cast<double>(q)));
        x += departure ? -d : d;
        t = static_cast<float>(e);
    }

    // Lines leave from the middle of the shape's right edge. With a grid step of 100, step 2 and
    // width 40, x is 200 + 140 / 2 = 270.
    void Departure(int32_t link, int32_t a, int32_t& x, int32_t& y) {
        const LayoutNode& node = Node(a);
        const int32_t width = Header(ConnectorEntry(node.kind), 0);
        x = s_ * node.step + (s_ + width) / 2;
        y = s_ * node.track + half_;
        // Branch 0 of kind 8 leaves from the middle of the bottom edge instead; its other branches
        // keep the right edge. Kind 8 is never spread.
        if (node.kind == 8 && Link(link).branch == 0) {
            x = s_ * node.step + half_;
            y = s_ * node.track + half_ + Header(3, 4) / 2;
        }
        if (node.kind != 8 && (node.kind != 12 || g_.switches.spreadChoiceEnds) && node.outDegree > 1) {
            float t = Spread(OutLinkIndex(link), node.outDegree, s_);
            AdjustEllipseEnd(node.kind, x, t, true);
            y += static_cast<int32_t>(t);
        }
    }

    // Mirror of Departure at the left edge: step 2 with grid step 100 and width 40 gives 200 + 60
    // / 2 = 230. Here the ends are spread for every kind as soon as more than one link enters.
    void Arrival(int32_t link, int32_t b, int32_t& x, int32_t& y) {
        const LayoutNode& node = Node(b);
        x = s_ * node.step + (s_ - Header(ConnectorEntry(node.kind), 0)) / 2;
        y = s_ * node.track + half_;
        if (node.inDegree > 1) {
            float t = Spread(InLinkIndex(link), node.inDegree, s_);
            AdjustEllipseEnd(node.kind, x, t, false);
            y += static_cast<int32_t>(t);
        }
    }

    void SetConnectorObject(DiagramRecord& r, int32_t link) {
        bytes::store_i32(r.data(), kObject, ObjectOf(Link(link).container, Link(link).connectorId));
    }

    // segment 0 runs from the source to the link's cell, 1 from that cell to the target, and 2
    // straight from source to target. b is the element at the drawn end, so the source for 0 and
    // the target otherwise. A link with connectorId 0 gets no record.
    void AddConnectorRecord(int32_t l, int32_t b, int segment) {
        if (Link(l).connectorId == 0) return;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (segment == 2) {
            Departure(l, Link(l).source, x1, y1);
            Arrival(l, b, x2, y2);
        } else if (segment == 1) {
            x1 = s_ * Link(l).step + (s_ + kPhiBox) / 2;
            y1 = s_ * Link(l).track + half_;
            Arrival(l, b, x2, y2);
        } else {
            Departure(l, b, x1, y1);
            x2 = s_ * Link(l).step + (s_ - kPhiBox) / 2;
            y2 = s_ * Link(l).track + half_;
        }
        // A grid without a step puts every cell at the origin: its lines have no rise.
        const int32_t rise = s_ != 0 ? (4 * std::abs(y2 - y1)) / s_ : 0;
        DiagramRecord& r = Append();
        r[kRecordKind] = 7;
        bytes::store_i32(r.data(), kContainer, Node(Link(l).container).diagramId);
        SetConnectorObject(r, l);
        bytes::store_i32(r.data(), kX1, x1), bytes::store_i32(r.data(), kY1, y1);
        bytes::store_i32(r.data(), kX2, x2), bytes::store_i32(r.data(), kY2, y2);
        bytes::store_i32(r.data(), kRecordId, 100 + counter_);
        // The bend lies near the source for segment 0 and near the target otherwise, closer to the
        // shape the more the line rises. With a grid step of 100 and 200 pixels of rise, rise is
        // 8, giving x1 + 12 or x2 - 12.
        bytes::store_i32(r.data(), kBend, segment == 0 ? x1 + s_ / 5 - rise : x2 + rise - s_ / 5);
        // A break the document gives: the line from the source (alone or to the phi box), or from the phi box.
        if (const auto given = g_.breaks.find(Link(l).connectorId); given != g_.breaks.end()) {
            const ImportedBreaks& b = given->second;
            const float column = segment == 1 ? b.phi : b.source;
            // Given columns are in grid steps, so 2.5 at a step of 100 is stored as 250. A
            // negative column is stored as -1, and without a given value the computed bend stays.
            if (segment == 1 ? b.phiGiven : b.sourceGiven)
                bytes::store_i32(r.data(), kBend, column < 0.0f ? -1 : static_cast<int32_t>(std::lround(column * static_cast<float>(s_))));
        }
        if (segment == 0) Mark(l).sourceSegment = static_cast<int32_t>(records_.size()) - 1;
        ++counter_;

        // The link leaves a container. The first such link to reach the outer link keeps its own
        // record and marks the exit as written with -3; later ones drop theirs, counter included.
        // Each then adds a copy of the outer link's source segment, if there is one, under its own
        // connector id.
        if (Mark(l).exitPartner > 0) {
            int32_t p = Mark(l).exitPartner - 1;
            if (Link(p).representative != kNone) p = Link(p).representative;
            if (Mark(p).exitPartner == -3) {
                records_.pop_back();
                --counter_;
            }
            Mark(p).exitPartner = -3;
            if (Mark(p).sourceSegment == kNone) return;
            AppendSegmentCopy(Mark(p).sourceSegment, l);
        }
        // The link enters a container, so the outer link's source segment is repeated under this
        // link's connector id. Outer links that are also the partner of a leaving link (-2 or -3)
        // are passed over.
        if (Mark(l).entryPartner > 0) {
            int32_t p = Mark(l).entryPartner - 1;
            if (Link(p).representative != kNone) p = Link(p).representative;
            if (Mark(p).exitPartner >= -1 && Mark(p).sourceSegment != kNone) AppendSegmentCopy(Mark(p).sourceSegment, l);
        }
    }

    // Only the object field changes: the copy keeps the ends, bend and record id of the original.
    // The counter still advances, so the next new connector skips an id.
    void AppendSegmentCopy(int32_t index, int32_t link) {
        const DiagramRecord copy = records_[static_cast<size_t>(index)];
        records_.push_back(copy);
        SetConnectorObject(records_.back(), link);
        ++counter_;
    }

    // More than a search: the outer link found is marked -2, and a link without a match has its
    // endType reset to kNormalEnd, so later steps no longer treat it as a crossing. A match lies
    // on the container's own list, with the same far node and the same phiId; the first one wins.
    int32_t FindPartnerLink(int32_t e) {
        LayoutLink& link = Link(e);
        int32_t found = kNone;
        if (link.endType == kLeavesContainer && g_.IsElement(link.container)) {
            for (int32_t l = Node(link.container).firstOut; l != kNone; l = Link(l).nextOut)
                if (Link(l).target == link.otherNode && Link(l).phiId == link.phiId) {
                    found = l;
                    Mark(l).exitPartner = -2;
                    break;
                }
        } else if (link.endType == kEntersContainer && g_.IsElement(link.container)) {
            for (int32_t l = Node(link.container).firstIn; l != kNone; l = Link(l).nextIn)
                if (Link(l).source == link.otherNode && Link(l).phiId == link.phiId) {
                    found = l;
                    Mark(l).entryPartner = -2;
                    break;
                }
        }
        if (found == kNone) link.endType = kNormalEnd;
        return found;
    }

    // Kind and extra of a shape of an element of that kind, in or below the process level.
    static void ShapeKind(uint8_t elementKind, bool processLevel, DiagramRecord& r) {
        r[kRecordKind] = processLevel ? 1 : 2;
        if (elementKind == 3) {
            r[kRecordKind] = 5;
            bytes::store_i32(r.data(), kExtra, 1);
        } else if (elementKind == 4 || elementKind == 5 || elementKind == 8 || elementKind == 10 || elementKind == 11 || elementKind == 12 ||
                   elementKind == 13) {
            r[kRecordKind] = elementKind;
        }
    }

    // Centres the shape in its cell. Grid step 100, track 1, step 2 and size 40 x 30 give x 230 to
    // 270 and y 135 to 165. A kind without a size entry shrinks to a point at the cell's centre.
    void PlaceInCell(DiagramRecord& r, uint8_t kind, int32_t track, int32_t step) {
        const int entry = SizeEntry(kind);
        const int32_t w = entry < 0 ? 0 : Header(entry, 0), h = entry < 0 ? 0 : Header(entry, 4);
        const int32_t x1 = s_ * step + (s_ - w) / 2, y1 = s_ * track + (s_ - h) / 2;
        bytes::store_i32(r.data(), kX1, x1), bytes::store_i32(r.data(), kY1, y1);
        bytes::store_i32(r.data(), kX2, x1 + w), bytes::store_i32(r.data(), kY2, y1 + h);
    }

    void AddShapeRecord(int32_t n) {
        LayoutNode& node = Node(n);
        DiagramRecord& r = Append();
        ShapeKind(node.kind, node.container == g_.Boundary(), r);
        bytes::store_i32(r.data(), kContainer, Node(node.container).diagramId);
        bytes::store_i32(r.data(), kRecordId, 1000 + n);
        bytes::store_i32(r.data(), kObject, ObjectOf(node.container, node.elementId));
        PlaceInCell(r, node.kind, node.track, node.step);
        if (node.kind == 13) bytes::store_i32(r.data(), kExtra, node.notesKey);
        // Boundary markers written later point at this id, so all shapes must be done before them.
        node.diagramId = 1000 + n;
    }

    void AddPhiRecord(int32_t l) {
        // Must run before endType is stored below, since it may reset it. The marks it changes are
        // no longer needed, as the connectors are already written.
        const int32_t p = FindPartnerLink(l);
        const LayoutLink& e = Link(l);
        DiagramRecord& r = Append();
        r[kRecordKind] = 6;
        r[kByte21] = e.endType;
        bytes::store_i32(r.data(), kContainer, Node(e.container).diagramId);
        // The id follows the record's own index, the new record being counted already: index 40
        // gives 2040.
        const int32_t id = 2000 + static_cast<int32_t>(records_.size()) - 1;
        bytes::store_i32(r.data(), kRecordId, id);
        const int32_t x1 = s_ * e.step + (s_ - kPhiBox) / 2, y1 = s_ * e.track + (s_ - kPhiBox) / 2;
        bytes::store_i32(r.data(), kX1, x1), bytes::store_i32(r.data(), kY1, y1);
        bytes::store_i32(r.data(), kX2, x1 + kPhiBox), bytes::store_i32(r.data(), kY2, y1 + kPhiBox);
        if (p != kNone) {
            const int32_t q = Link(p).representative != kNone ? Link(p).representative : p;
            // In a phi record the bend field holds the id of the partner's phi box. A follower has
            // no box, so its representative's is used.
            bytes::store_i32(r.data(), kBend, Mark(q).phiRecordId);
        }
        const bool crossing = e.endType == kEntersContainer || e.endType == kLeavesContainer;
        // A crossing stores just the low half of the phi id, without the container's id above it.
        bytes::store_i32(r.data(), kObject, crossing ? e.phiId % 65536 : ObjectOf(e.container, e.phiId));
        Mark(l).phiRecordId = id;
    }

    void AddBoundaryMarkerRecord(int32_t l) {
        const int32_t p = FindPartnerLink(l);
        if (p == kNone) return;
        const LayoutLink& e = Link(l);
        const int32_t far = e.endType == kEntersContainer ? Link(p).source : Link(p).target;
        const LayoutNode& o = Node(far);
        DiagramRecord& r = Append();
        ShapeKind(o.kind, true, r);
        r[kByte21] = e.endType;
        bytes::store_i32(r.data(), kContainer, Node(e.container).diagramId);
        bytes::store_i32(r.data(), kRecordId, 2000 + l);
        bytes::store_i32(r.data(), kBend, o.diagramId);
        bytes::store_i32(r.data(), kObject, o.elementId);
        PlaceInCell(r, o.kind, e.track, e.step);
        if (o.kind == 13) bytes::store_i32(r.data(), kExtra, o.notesKey);
    }

    LayoutGraph& g_;
    std::vector<DiagramRecord>& records_;
    std::vector<LinkMarks> marks_;  // by link
    // Must stay declared before half_, whose initializer reads it.
    int32_t s_;
    int32_t half_;
    // Connector ids are 100 plus this, so the first is 134.
    int32_t counter_ = 34;
};

}  // namespace layout_records_local

// Appends to records, whose header entries must be filled in beforehand, and returns the final
// connector counter.
int32_t BuildDiagramRecords(LayoutGraph& graph, std::vector<DiagramRecord>& records) { return layout_records_local::RecordWriter(graph, records).Write(); }

}  // namespace import_layout
