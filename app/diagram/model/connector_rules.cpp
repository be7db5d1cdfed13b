// Connector rules: the shapes under the ends of a new connector, the attachment points, and the
// twelve rule groups that may refuse it (each refusal but the silent ones shows its catalogue
// message over the diagram window). Works on the current diagram's element array.
#include "app/diagram/model/connector_rules.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"

#include "app/base/message_boxes.h"
#include "app/documents/record_getters.h"
#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace de = diagram_element;

namespace {

// The values are compared directly with the kind byte of an element record, and kDecisionShape
// also with the result of GetElementKind, so the numbers belong to the stored data and cannot be
// reassigned here.
enum RuleKind : uint8_t {
    kTaskShape = 1, kExternalProcessShape = 3, kProcessShape = 4, kExternalEntityShape = 5, kPhiShape = 6,
    kDecisionShape = 8, kGoToShape = 10, kStopShape = 11, kChoiceShape = 12, kAnnotationShape = 13,
    kRoleShape = 14, kPipShape = 17, kBundleShape = 18,
};

// A copy of one element record, so that rules may call services that lock the array themselves.
struct RuleElement {
    // Stays -1 when the requested record does not exist. Such a copy also has kind 0, which
    // matches no RuleKind.
    int32_t index = -1;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, level = 0, elementId = 0, objectId = 0, aux1 = 0;
    uint8_t kind = 0, state = 0;
    std::vector<uint8_t> bytes;
};

// The result is a snapshot: later changes to the array do not reach it. An invalid index gives the
// default record, so callers may test the kind of a connector's missing source or target without
// checking the index first.
RuleElement RuleElementAt(int32_t index) {
    RuleElement r;
    ElementArray array;
    if (!array.valid(index)) return r;
    const uint8_t* e = array.at(index);
    r.index = index;
    r.x1 = ElementInt(e, de::kLeft);
    r.y1 = ElementInt(e, de::kTop);
    r.x2 = ElementInt(e, de::kRight);
    r.y2 = ElementInt(e, de::kBottom);
    r.level = ElementInt(e, de::kLevelId);
    r.elementId = ElementInt(e, de::kElementId);
    r.objectId = ElementObjectId(e);
    r.aux1 = ElementInt(e, de::kAux1);
    r.kind = e[de::kKind];
    r.state = e[de::kState];
    r.bytes.assign(e, e + de::kBytes);
    return r;
}

// Works from the copied bytes, and the numbers returned are array indexes of connectors, ready for
// RuleElementAt and FindConnectorTarget.
std::vector<int32_t> OutgoingOf(const RuleElement& s) { return ShapeConnectors(s.bytes.data(), true, 1); }

std::vector<int32_t> IncomingOf(const RuleElement& s) { return ShapeConnectors(s.bytes.data(), false, 1); }

// Reads one integer from a fixed low record. It gives 0 when the array is unavailable or too
// short, so sizes derived from it must tolerate 0.
int32_t HeaderInt(int32_t record, int32_t offset) {
    ElementArray array;
    if (!array.ok() || array.count() <= record) return 0;
    return ElementInt(array.at(record), offset);
}

// The phi diameter and the y tolerance of the duplicate tests.
int32_t PhiDiameter() { return HeaderInt(9, 0); }
// Takes the largest of the three sizes with a small margin: task 10, pip 12 and decision 8 give
// max(13, 8) + 1 = 14, while decision 20 gives 21. When all three read as 0 the tolerance is still
// 2.
int32_t YTolerance() {
    const int32_t task = HeaderInt(5, 4), pip = HeaderInt(7, 4), decision = HeaderInt(3, 4);
    return std::max(std::max(task, pip) + 1, decision) + 1;
}

// The match is exact, without tolerance, so it finds only connectors placed on the very point
// being tried. With orEnds, a connector that finishes on the point also makes it occupied.
bool ConnectorStartsAt(int32_t x, int32_t y, int32_t level, bool orEnds) {
    ElementArray array;
    for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
        const uint8_t* c = array.at(i);
        if (IsElementDeleted(c) || ElementInt(c, de::kLevelId) != level) continue;
        if (ElementInt(c, de::kLeft) == x && ElementInt(c, de::kTop) == y) return true;
        if (orEnds && ElementInt(c, de::kRight) == x && ElementInt(c, de::kBottom) == y) return true;
    }
    return false;
}

// Connectors occupy the records from kFirstElement up to lastConnector(), so a last index below
// the first element means that none exist.
bool HasConnectors() {
    ElementArray array;
    return array.ok() && array.lastConnector() >= de::kFirstElement;
}

void ShowRuleRefusal(int32_t message) { ShowCatalogError(CurrentDiagramWindow(), message, 0); }

constexpr const char* kConnectorDirectionText =
    "A connector runs from left to right: draw it from a shape to a shape that lies further to the right.";

bool IsSendingKind(uint8_t kind) {
    return kind == kTaskShape || kind == kExternalProcessShape || kind == kProcessShape || kind == kExternalEntityShape;
}

// s already sends a connector to a shape of `kind` (with `objectId` when not 0); for a Decision
// only from the exit at `startX`.
bool SendsToKind(const RuleElement& s, uint8_t kind, int32_t objectId, int32_t startX) {
    for (int32_t c : OutgoingOf(s)) {
        const RuleElement connector = RuleElementAt(c);
        // The exit is compared by exact x, so startX must be the final, snapped start of the new
        // connector and not the raw mouse position.
        if (s.kind == kDecisionShape && connector.x1 != startX) continue;
        const RuleElement target = RuleElementAt(FindConnectorTarget(c));
        if (target.index <= 0 || target.kind != kind) continue;
        // An objectId of 0 accepts any object here, whereas ReceivesFromKind uses a negative value
        // for that and treats 0 as an ordinary id to match.
        if (objectId == 0 || target.objectId == objectId) return true;
    }
    return false;
}

bool ReceivesFromKind(const RuleElement& t, uint8_t kind, int32_t objectId) {
    for (int32_t c : IncomingOf(t)) {
        const RuleElement source = RuleElementAt(FindConnectorSource(c));
        if (source.index > 0 && source.kind == kind && (objectId < 0 || source.objectId == objectId)) return true;
    }
    return false;
}

bool Near(int32_t a, int32_t b, int32_t tolerance) { return std::abs(a - b) <= tolerance; }

// The rule groups in order; the message of the first refusal, 0 when the connector may be made.
int32_t CheckConnectorRules(const RuleElement& s, const RuleElement& t, const POINT& start, const POINT& end,
                            int32_t mode, int32_t level) {
    // States above 1 are the marks. The tests below refuse state 3 on a source and state 2 on a
    // target, so a shape with mark 2 can only send and one with mark 3 can only receive.
    const bool sMarked = s.state > 1, tMarked = t.state > 1;
    // Start and end marks.
    if (sMarked && tMarked) return 308;
    // The mark tests run from specific to general. A marked sending shape that already has a
    // connector gets its own message before the plain tests on state 3 and state 2 are reached.
    if (t.kind == kTaskShape && tMarked && !IncomingOf(t).empty()) return 309;
    if (IsSendingKind(s.kind) && sMarked && !OutgoingOf(s).empty()) return 310;
    if (IsSendingKind(s.kind) && sMarked && t.kind == kPhiShape) return kMarkedToPhiMessage;
    if (IsSendingKind(t.kind) && tMarked && s.kind == kPhiShape) return 312;
    if (s.state == 3) return 313;
    if (t.state == 2) return 314;
    // Task fan-out.
    if (s.kind == kTaskShape && OutgoingOf(s).size() >= 30) return 322;
    // Phis.
    if (s.kind == kPhiShape && t.kind == kPhiShape) return 319;
    // A phi without an object must skip this test: SendsToKind would read its 0 as any object and
    // refuse a second connector to a different phi.
    if (t.kind == kPhiShape && t.objectId != 0) {
        if ((IsSendingKind(s.kind) || s.kind == kChoiceShape) && SendsToKind(s, kPhiShape, t.objectId, 0)) return 178;
        // Only connectors leaving by the same exit count for a decision, so its two branches are
        // not refused here for leading to the same phi object.
        if (s.kind == kDecisionShape && SendsToKind(s, kPhiShape, t.objectId, start.x)) return 178;
    }
    // Duplicates.
    const int32_t dx = PhiDiameter() / 4, dy = YTolerance();
    {
        // The tolerances are fetched before this block because their helpers open the array
        // themselves. The scope ends before the later rules, which call services that lock it
        // again. All four coordinates must be close: with a phi diameter of 40, dx is 10, so
        // starts at x 100 and 110 can match but 100 and 111 cannot.
        ElementArray array;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (IsElementDeleted(e) || ElementInt(e, de::kLevelId) != level) continue;
            if (Near(ElementInt(e, de::kLeft), start.x, dx) && Near(ElementInt(e, de::kTop), start.y, dy) &&
                Near(ElementInt(e, de::kRight), end.x, dx) && Near(ElementInt(e, de::kBottom), end.y, dy))
                return 316;
        }
        // AttachNewConnector always puts the end at the middle of the phi's left side, so an exact
        // match means that another connector already finishes there, wherever it starts.
        if (t.kind == kPhiShape)
            for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
                const uint8_t* c = array.at(i);
                if (!IsElementDeleted(c) && ElementInt(c, de::kLevelId) == level && ElementInt(c, de::kRight) == end.x &&
                    ElementInt(c, de::kBottom) == end.y)
                    return 315;
            }
    }
    // Decisions.
    if (s.kind == kDecisionShape) {
        bool toChoice = false;
        for (int32_t c : OutgoingOf(s)) {
            const RuleElement connector = RuleElementAt(c);
            // Only the ends are compared here, unlike in the duplicate scan above. Two connectors
            // from different exits of one decision to the same place are therefore refused too.
            if (Near(connector.x2, end.x, dx) && Near(connector.y2, end.y, dy)) return 316;
            if (RuleElementAt(FindConnectorTarget(c)).kind == kChoiceShape) toChoice = true;
        }
        // Mode 2 is a decision that branches straight to shapes, mode 10 one that is still
        // undecided; see GetDecisionMode. These three tests keep a decision from mixing choices
        // with other targets.
        if (t.kind == kChoiceShape && mode == 2) return 600;
        if (t.kind != kChoiceShape && mode != 2 && mode != 10) return 601;
        if (t.kind != kChoiceShape && toChoice) return 602;
    }
    // Go Tos.
    if (s.kind == kGoToShape) {
        if (!OutgoingOf(s).empty()) return 585;
        if (!IncomingOf(s).empty()) return 586;
        // An external entity is a valid target for a Go To only when its aux1 is 1; the other four
        // kinds need no further condition.
        const bool allowed = t.kind == kTaskShape || t.kind == kPhiShape || t.kind == kDecisionShape ||
                             t.kind == kBundleShape || (t.kind == kExternalEntityShape && t.aux1 == 1);
        if (!allowed) return 587;
        if (ReceivesFromKind(t, kGoToShape, t.objectId)) return 588;
        // The key -1 makes the callee look up this Go To's own definition. The connector is
        // refused when another Go To with the same definition already sends one, so only one of
        // them can continue the flow.
        if (IsGoToPairConnected(s.index, -1)) return 589;
    }
    if (t.kind == kGoToShape) {
        if (!OutgoingOf(t).empty()) return 586;
        if (s.kind == kTaskShape || s.kind == kPhiShape || s.kind == kChoiceShape || s.kind == kBundleShape) {
            // The 0 stands for any object, so these kinds may send to one Go To in total. A
            // decision falls through both branches and is exempt from that limit.
            if (SendsToKind(s, kGoToShape, 0, 0)) return 590;
        } else if (s.kind != kDecisionShape) {
            return 587;
        }
    }
    // Stops.
    if (s.kind == kStopShape) return 591;
    if (t.kind == kStopShape && !IncomingOf(t).empty()) return 592;
    // Roles and annotations.
    if (s.kind == kRoleShape) return 1132;
    if (t.kind == kRoleShape) return 1057;
    if (s.kind == kAnnotationShape) return 1054;
    if (t.kind == kAnnotationShape) return 1055;
    // Choices.
    if (s.kind == kChoiceShape && s.objectId != 0 &&
        IsChoiceValueTaken(t.index, s.index, GetElementDefinitionKey(s.objectId), s.objectId) == 1)
        return 593;
    if (t.kind == kChoiceShape) {
        // A choice takes one connector, and only from a decision. The loop below is the
        // counterpart of the earlier decision test: it refuses a choice once the decision leads to
        // any other kind.
        if (!IncomingOf(t).empty()) return 594;
        if (s.kind != kDecisionShape) return 595;
        for (int32_t c : OutgoingOf(s))
            if (RuleElementAt(FindConnectorTarget(c)).kind != kChoiceShape) return 596;
    }
    // PIPs.
    if (s.kind == kPipShape && t.kind != kProcessShape) return 1050;
    // Together with the neighbouring tests this ties a PIP to process shapes and limits it to one
    // outgoing and one incoming connector.
    if (s.kind == kPipShape && !OutgoingOf(s).empty()) return 1051;
    if (t.kind == kPipShape && s.kind != kProcessShape) return 1050;
    if (t.kind == kPipShape && !IncomingOf(t).empty()) return 1051;
    // Bundles.
    const bool sBundleOrPhi = s.kind == kBundleShape || s.kind == kPhiShape;
    // Phi to phi has already been refused with its own message, so this line decides the pairs
    // that involve a bundle.
    if (sBundleOrPhi && (t.kind == kBundleShape || t.kind == kPhiShape)) return 614;
    if (t.kind == kBundleShape && !IncomingOf(t).empty()) return 613;
    // The same object test as for phis, with the same need to skip an objectId of 0 and the same
    // separate treatment of decision exits.
    if (t.kind == kBundleShape && t.objectId != 0) {
        if ((IsSendingKind(s.kind) || s.kind == kChoiceShape) && SendsToKind(s, kBundleShape, t.objectId, 0)) return 615;
        if (s.kind == kDecisionShape && SendsToKind(s, kBundleShape, t.objectId, start.x)) return 615;
    }
    return 0;
}

// Left and top edges belong to the shape, right and bottom edges do not: with x1 10 and x2 30, x
// 10 is inside and x 30 outside. Two shapes sharing an edge therefore cannot both contain a point
// on it.
bool Contains(const RuleElement& e, const POINT& p) { return p.x >= e.x1 && p.x < e.x2 && p.y >= e.y1 && p.y < e.y2; }

constexpr const char* kDecisionExitText =
    "This decision's right exit already has a connector, and its other branch leaves from its bottom corner: "
    "draw that connector to a shape lower than the decision.";

// A two-branch Decision's right exit carries one branch and its bottom vertex the other. A user
// drawing its two connectors from wherever the press falls means one for each branch, so a new
// connector from the exit that already has one leaves by the other exit while that one is free.
// false when the free exit is the bottom vertex and the target does not lie below it: the line
// would run up through the diamond and look like a second connector of the right exit.
bool TakeTheFreeDecisionExit(const RuleElement& d, POINT* start, const POINT& end, int32_t level) {
    // Two units of slack decide which exit a connector uses: with x2 at 200, starts from 198 to
    // 202 count as the right exit and everything else as the lower one.
    const auto fromRight = [&](int32_t x) { return std::abs(x - d.x2) <= 2; };
    bool rightTaken = false, lowerTaken = false;
    // The conditional picks which flag to set. With no connectors, or with both exits taken,
    // neither branch below applies and the start stays where it is.
    for (int32_t c : OutgoingOf(d)) (fromRight(RuleElementAt(c).x1) ? rightTaken : lowerTaken) = true;
    if (fromRight(start->x) && rightTaken && !lowerTaken) {
        // y grows downwards, so a smaller end.y lies above the bottom vertex. A target exactly
        // level with the vertex is accepted.
        if (end.y < d.y2) return false;
        *start = POINT{d.x1 + (d.x2 - d.x1) / 2, d.y2};
    } else if (!fromRight(start->x) && lowerTaken && !rightTaken) {
        // x must be set here because SnapConnectorEnd changes only y for a decision.
        start->x = d.x2;
        SnapConnectorEnd(start, d.index, false, level);
    }
    return true;
}

}  // namespace

// Moves the point to a free place on the shape's side. Only a phi gets a new x; for other kinds
// the caller must set x to the wanted edge first, since the search for occupied places uses it. A
// null point or an invalid index changes nothing.
void SnapConnectorEnd(POINT* point, int32_t shapeIndex, bool towardsLower, int32_t level) {
    if (!point) return;
    const RuleElement s = RuleElementAt(shapeIndex);
    if (s.index < 0) return;
    const int32_t cy = s.y1 + (s.y2 - s.y1) / 2;
    if (s.kind == kPhiShape) {
        const double r = PhiDiameter() / 2.0;
        const int32_t cx = s.x1 + (s.x2 - s.x1) / 2;
        POINT candidates[5] = {{s.x2, cy}};
        const double angles[4] = {0.25, 0.5, 0.75, 1.2};
        // The angles are in radians, measured from the right middle of the circle. With centre
        // (100, 100) and diameter 40, the first gives (119, 104) towards the lower side and (119,
        // 95) towards the upper side.
        for (int k = 0; k < 4; ++k) {
            const double dy = r * std::sin(angles[k]);
            candidates[k + 1] = {static_cast<int32_t>(cx + r * std::cos(angles[k])),
                                 static_cast<int32_t>(towardsLower ? cy + dy : cy - dy)};
        }
        // The right middle and the first three angles are tried in turn, looking only at connector
        // starts. The fifth candidate is the fallback and is used even if it is occupied.
        for (int k = 0; k < 4; ++k)
            if (!ConnectorStartsAt(candidates[k].x, candidates[k].y, level, false)) {
                *point = candidates[k];
                return;
            }
        *point = candidates[4];
        return;
    }
    if (s.kind == kDecisionShape) {
        // Connectors are not spread along a decision's side: each one snapped here gets the middle
        // height.
        point->y = cy;
        return;
    }
    if (!HasConnectors()) {
        point->y = cy;
        return;
    }
    if (towardsLower) {
        // A shape without height leaves y as the caller set it.
        if (cy >= s.y2) return;
        // Steps down by 4 until a place is free or fewer than 10 units remain, which also
        // guarantees that the loop ends. For a shape from y 100 to 140 it tries 120, 124 and 128,
        // then accepts 132 even if occupied.
        for (int32_t y = cy;; y += 4) {
            if (s.y2 - y < 10 || !ConnectorStartsAt(point->x, y, level, true)) {
                point->y = y;
                return;
            }
        }
    }
    if (s.y2 - s.y1 < 2) return;
    // The mirror of the downward search: the same shape gives 120, 116, 112 and finally 108.
    for (int32_t y = cy;; y -= 4) {
        if (y - s.y1 < 10 || !ConnectorStartsAt(point->x, y, level, true)) {
            point->y = y;
            return;
        }
    }
}

// Returns 1 when the connector may be made and 0 otherwise. Both points are adjusted in place, and
// they may have been moved even when the result is 0, so a caller must not take them as untouched
// after a refusal.
int32_t AttachNewConnector(POINT* start, POINT* end, LevelState level) {
    if (!start || !end) return 0;
    const int32_t lvl = level.currentLevel;
    int32_t first = 0, count = 0;
    {
        // The array is held only while these numbers are read, because the loop below calls
        // helpers that open it again. Shapes are stored after the last connector, so the search
        // starts there.
        ElementArray array;
        if (!array.ok()) return 0;
        first = array.lastConnector() + 1;
        count = array.count();
    }
    RuleElement source, target;
    int32_t mode = 10;
    POINT remembered = *start;
    for (int32_t i = std::max(first, de::kFirstElement); i < count; ++i) {
        const RuleElement e = RuleElementAt(i);
        if (e.level != lvl || e.state == de::kDeletedMark) continue;
        if (e.kind < 1 || e.kind > 18 || e.kind == 2 || e.kind == 7 || e.kind == 9 || e.kind == 15) continue;
        // A shape that contains the start is not tested for the end. Pressing and releasing inside
        // one shape therefore leaves the target unset and ends without a message.
        if (Contains(e, *start)) {
            source = e;
            if (e.kind == kPhiShape) {
                SnapConnectorEnd(start, i, end->y >= start->y, lvl);
            } else if (e.kind == kDecisionShape) {
                start->x = e.x2;
                mode = GetDecisionMode(i, 1);
                if (mode == 2 || mode == 10) {
                    // The lowest quarter of the diamond selects the bottom vertex and the rest the
                    // right exit. For y from 100 to 140 the limit is 130: a press at 129 leaves by
                    // the right, one at 130 by the bottom.
                    if (start->y < e.y2 - (e.y2 - e.y1) / 4) SnapConnectorEnd(start, i, end->y >= start->y, lvl);
                    else *start = POINT{e.x1 + (e.x2 - e.x1) / 2, e.y2};
                    // The target may not be known yet, so the chosen exit is kept. It is restored
                    // after the loop if an undecided decision turns out to lead to something other
                    // than a choice.
                    remembered = *start;
                    if (mode == 10) SnapConnectorEnd(start, i, end->y >= start->y, lvl);
                } else {
                    SnapConnectorEnd(start, i, end->y >= start->y, lvl);
                }
            } else {
                start->x = e.x2;
                SnapConnectorEnd(start, i, end->y >= start->y, lvl);
            }
        } else if (Contains(e, *end)) {
            target = e;
            if (e.kind == kPhiShape) {
                *end = POINT{e.x1, e.y1 + (e.y2 - e.y1) / 2};
            } else {
                end->x = e.x1;
                // The end slides towards the side from which the connector comes, so that it
                // avoids places already used on the left edge.
                SnapConnectorEnd(end, i, start->y >= end->y, lvl);
            }
        } else {
            continue;
        }
        if (e.kind == kGoToShape && e.objectId != 0) {
            int32_t value = 0, a = 0, b = 0;
            GetElementAssignmentFlags(e.objectId, &value, &a, &b);
            if (value != 0) {
                InvalidateGridCell(i);
                // Undoes the sliding done above: for such a Go To the end belongs at the middle of
                // its left side.
                if (target.index == i) end->y = e.y1 + (e.y2 - e.y1) / 2;
            }
        }
    }
    if (source.index < 0 || target.index < 0) return 0;
    // The kind of the first target settles an undecided decision: anything but a choice makes it a
    // branching one. This must happen before the exit is chosen and the rules are checked, as both
    // depend on the mode.
    if (mode == 10 && target.kind != kChoiceShape && source.kind == kDecisionShape) {
        mode = 2;
        *start = remembered;
    }
    if (mode == 2 && source.kind == kDecisionShape && target.kind != kChoiceShape &&
        !TakeTheFreeDecisionExit(source, start, *end, lvl)) {
        ShowErrorBox(CurrentDiagramWindow(), kDecisionExitText, 0, MB_OK | MB_ICONSTOP);
        return 0;
    }
    // Tested only after both points have their final x, since changing the exit moves the start.
    // The end must lie more than 20 units to the right: from 100, an end at 120 is refused and one
    // at 121 passes.
    if (end->x - start->x <= 20) {
        ShowConnectorDirectionNotice();
        return 0;
    }
    const int32_t message = CheckConnectorRules(source, target, *start, *end, mode, lvl);
    if (message == 0) return 1;
    ShowRuleRefusal(message);
    return 0;
}

// Answers whether another Go To with the same definition already sends a connector. With key -1
// the definition comes from the Go To itself; with a given key the Go To must also have an
// outgoing connector of its own, otherwise the answer is 0.
int32_t IsGoToPairConnected(int32_t goToIndex, int32_t definitionKey) {
    const RuleElement g = RuleElementAt(goToIndex);
    if (g.index < 0) return 0;
    if (definitionKey == -1) {
        if (g.objectId == 0 || GetElementKind(g.objectId) == 0) return 0;
        definitionKey = GetElementDefinitionKey(g.objectId);
    } else if (OutgoingOf(g).empty()) {
        return 0;
    }
    int32_t first = 0, count = 0;
    {
        ElementArray array;
        first = array.lastConnector() + 1;
        count = array.count();
    }
    for (int32_t i = first; i < count; ++i) {
        const RuleElement other = RuleElementAt(i);
        // The shape is excluded by its element id, not by its array index. The search has no level
        // test, so a partner on another level counts as well.
        if (other.kind != kGoToShape || other.elementId == g.elementId || other.objectId == 0) continue;
        if (GetElementDefinitionKey(other.objectId) == definitionKey && !OutgoingOf(other).empty()) return 1;
    }
    return 0;
}

// The result depends on the kind. For a decision it is 0 (leads to choices), 2 (branches
// directly), the flag of its record, or 10 (undecided). For a choice it is the array index of the
// shape that feeds it, or 0. Other kinds give 0.
int32_t GetDecisionMode(int32_t index, int32_t readRecord) {
    const RuleElement e = RuleElementAt(index);
    if (e.kind == kDecisionShape) {
        const std::vector<int32_t> out = OutgoingOf(e);
        // Existing connectors take precedence over the stored flag. The first one can speak for
        // all because the connector rules refuse to mix choices with other targets.
        if (!out.empty()) return RuleElementAt(FindConnectorTarget(out.front())).kind == kChoiceShape ? 0 : 2;
        if (readRecord && e.objectId != 0) return GetElementDecisionFlag(e.objectId);
        return 10;
    }
    if (e.kind != kChoiceShape) return 0;
    const std::vector<int32_t> in = IncomingOf(e);
    const int32_t sourceIndex = in.empty() ? 0 : FindConnectorSource(in.front());
    // A choice that has an object needs no decision behind it to be read, so the source is
    // returned without checking its kind and without a message.
    if (e.objectId != 0) return sourceIndex;
    const RuleElement source = RuleElementAt(sourceIndex);
    if (sourceIndex > 0 && source.kind == kDecisionShape && source.objectId != 0) return sourceIndex;
    // Asking about a choice without an object can show a message: one text when its decision has
    // no object yet, another when no decision feeds it.
    ShowRuleRefusal(sourceIndex > 0 && source.kind == kDecisionShape ? 597 : 595);
    return 0;
}

void ShowConnectorDirectionNotice() {
    ShowErrorBox(CurrentDiagramWindow(), kConnectorDirectionText, 0, MB_OK | MB_ICONSTOP);
}

// Returns how many branches were read, at most 2. Any output pointer may be null; a text buffer
// needs room for 35 characters and the terminator. Outputs are cleared first, so a missing branch
// reads as empty text and key 0 even on failure.
int32_t ReadDecisionBranches(int32_t objectId, char* rightText, int32_t* rightKey, char* lowerText, int32_t* lowerKey) {
    if (rightText) rightText[0] = 0;
    if (lowerText) lowerText[0] = 0;
    if (rightKey) *rightKey = 0;
    if (lowerKey) *lowerKey = 0;
    if (objectId == 0 || GetElementKind(objectId) != kDecisionShape) return 0;
    int32_t definition = GetElementDefinitionKey(objectId);
    // The choices are found by their decision: the table must be loaded with that index, which no
    // caller may hold (a connector drawn or linked long after the decision dialog closed).
    RepoTableLock byDecision(47, 2);
    if (byDecision.failed()) return 0;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 47, 0, 2, &definition);
    if (found.status != 0 || !found.block || found.count <= 0) {
        // A failed or empty reply may still carry a block, and this function must free it on every
        // path.
        if (found.block) GlobalFree(found.block);
        return 0;
    }
    int32_t n = 0;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        // The record size is derived from the block: 128 bytes for 2 records give 64. Below 50
        // bytes the loop reads nothing, because byte 49 of each record is needed.
        const size_t size = GlobalSize(found.block) / static_cast<size_t>(found.count);
        for (int32_t k = 0; k < found.count && n < 2 && size >= 50; ++k, ++n) {
            const uint8_t* r = p + size * static_cast<size_t>(k);
            char text[40] = {};
            std::memcpy(text, r + 4, 35);
            TrimName(text, 35);
            // The flag byte, not the order of the records, decides which branch a record fills. If
            // two records carry the same flag, the later one overwrites the earlier and both are
            // still counted.
            const bool right = r[49] != 0;
            if (char* out = right ? rightText : lowerText) std::strcpy(out, text);
            if (int32_t* key = right ? rightKey : lowerKey) *key = bytes::load_i32(r, 0);
        }
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    return n;
}
