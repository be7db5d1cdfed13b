// Which shapes of the current diagram lie inside an activity group: the export's groups and the
// system-design documents' blocks.
#include "app/wfvalidation/design_flow.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include <algorithm>

namespace de = diagram_element;

// True when the element's four edges lie within those of the shape. Edges may coincide, so an
// element exactly as large as the shape counts as inside, and so would the shape itself. An index
// that isElement rejects gives false.
bool IsElementInsideShape(int32_t element, int32_t shape) {
    ElementArray array;
    if (!array.isElement(element) || !array.isElement(shape)) return false;
    const uint8_t* e = array.at(element);
    const uint8_t* s = array.at(shape);
    return ElementInt(e, de::kLeft) >= ElementInt(s, de::kLeft) && ElementInt(e, de::kTop) >= ElementInt(s, de::kTop) &&
           ElementInt(e, de::kRight) <= ElementInt(s, de::kRight) &&
           ElementInt(e, de::kBottom) <= ElementInt(s, de::kBottom);
}

// Returns the indexes in ascending order and leaves out the shape itself, which the bounds test
// would accept.
std::vector<int32_t> ListElementsInsideShape(int32_t shape) {
    std::vector<int32_t> inside;
    int32_t first = 0, count = 0;
    {
        // The block ends this array's scope before the loop, where IsElementInsideShape builds one
        // of its own for each element tested.
        ElementArray array;
        first = array.lastConnector() + 1;
        count = array.count();
    }
    // Starts past the last connector, but not below the first element index.
    for (int32_t i = std::max(first, de::kFirstElement); i < count; ++i)
        if (i != shape && IsElementInsideShape(i, shape)) inside.push_back(i);
    return inside;
}

// Groups marked as deleted are left out; the indexes come in ascending order.
std::vector<int32_t> ListActivityGroups() {
    std::vector<int32_t> groups;
    ElementArray array;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i)
        if (array.at(i)[de::kKind] == de::kActivityGroupKind && !IsElementDeleted(array.at(i))) groups.push_back(i);
    return groups;
}
