// Which shape a connector comes from and goes to, and which connectors a shape has, found again
// by geometry each time: a connector's start point lies on its source shape's rectangle and its end
// point on its target's, within small tolerances, on the same level. Coordinates are compared as
// unsigned 32-bit values, so a tolerance subtracted below zero wraps and the test fails.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

namespace de = diagram_element;

namespace {

constexpr uint32_t kTolerance = 3;
constexpr uint8_t kActivityGroupKind = 15;

uint32_t U(const uint8_t* e, int32_t offset) { return static_cast<uint32_t>(ElementInt(e, offset)); }

bool SameLevel(const uint8_t* a, const uint8_t* b) { return ElementInt(a, de::kLevelId) == ElementInt(b, de::kLevelId); }

// The last shape on the connector's level, not an activity group, that `holds` the point.
template <typename Holds>
int32_t LastShapeHolding(const ElementArray& array, int32_t connector, Holds holds) {
    if (!array.valid(connector) || connector < de::kFirstElement || connector > array.lastConnector()) return 0;
    const uint8_t* c = array.at(connector);
    int32_t found = 0;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        if (s[de::kKind] == kActivityGroupKind || !SameLevel(s, c)) continue;
        if (holds(s, c)) found = i;
    }
    return found;
}

bool HoldsStart(const uint8_t* s, const uint8_t* c) {
    const uint32_t x = U(c, de::kLeft), y = U(c, de::kTop);
    return U(s, de::kLeft) < x && x <= U(s, de::kRight) && U(s, de::kTop) <= y && y <= U(s, de::kBottom);
}

bool HoldsEnd(const uint8_t* s, const uint8_t* c) {
    const uint32_t x = U(c, de::kRight), y = U(c, de::kBottom);
    return U(s, de::kLeft) - kTolerance < x && x < U(s, de::kRight) && U(s, de::kTop) <= y && y <= U(s, de::kBottom);
}

bool SameGeometry(const uint8_t* a, const uint8_t* b) {
    return U(a, de::kLeft) == U(b, de::kLeft) && U(a, de::kTop) == U(b, de::kTop) && U(a, de::kRight) == U(b, de::kRight) &&
           U(a, de::kBottom) == U(b, de::kBottom);
}

int32_t ListConnectorsOfShape(const uint8_t* shape, int32_t* slots, int32_t mode, bool incoming);

}  // namespace

int32_t FindConnectorSource(int32_t connector) {
    ElementArray array;
    return LastShapeHolding(array, connector, HoldsStart);
}

int32_t FindConnectorTarget(int32_t connector) {
    ElementArray array;
    return LastShapeHolding(array, connector, HoldsEnd);
}

namespace {

int32_t ListConnectorsOfShape(const uint8_t* shape, int32_t* slots, int32_t mode, bool incoming) {
    if (!shape || !slots) return 0;
    ElementArray array;
    if (!array.ok() || shape[de::kKind] == kActivityGroupKind) return 0;
    int32_t count = 0;
    for (int32_t i = de::kFirstElement; i <= array.lastConnector() && count < kMaxIncomingConnectors; ++i) {
        const uint8_t* c = array.at(i);
        if (c[de::kKind] != de::kConnectorKind || !SameLevel(c, shape)) continue;
        bool on;
        if (incoming) {
            const uint32_t x = U(c, de::kRight), y = U(c, de::kBottom);
            on = x + kTolerance >= U(shape, de::kLeft) && x < U(shape, de::kRight) && U(shape, de::kTop) <= y &&
                 y <= U(shape, de::kBottom);
        } else {
            const uint32_t x = U(c, de::kLeft), y = U(c, de::kTop);
            on = U(shape, de::kLeft) < x && x - kTolerance <= U(shape, de::kRight) && U(shape, de::kTop) <= y &&
                 y <= U(shape, de::kBottom);
        }
        if (!on) continue;
        if (mode == 0 && (U(c, de::kObjectId) & 0xFFFF) == 0) continue;
        if (mode == 2) {
            bool duplicate = false;
            for (int32_t k = 0; k < count && !duplicate; ++k) duplicate = SameGeometry(array.at(slots[k]), c);
            if (duplicate) continue;
        }
        slots[count++] = i;
    }
    return count;
}

}  // namespace

int32_t ListIncomingConnectors(const uint8_t* shape, int32_t* slots, int32_t mode) {
    return ListConnectorsOfShape(shape, slots, mode, true);
}

int32_t ListOutgoingConnectors(const uint8_t* shape, int32_t* slots, int32_t mode) {
    return ListConnectorsOfShape(shape, slots, mode, false);
}
