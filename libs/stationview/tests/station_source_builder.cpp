/*
 * Process records are assembled byte by byte at fixed offsets, and the matching drawing is
 * collected beside them in two lists, one for connector shapes and one for all other shapes. Each
 * call appends or patches and returns the builder, so calls can be chained. The calls for a unit
 * or a second text look up records already added, so they must come after the element they name.
 * Building works on a copy and leaves the builder unchanged.
 */
#include "station_source_builder.h"

#include "platform/win32/bytes.h"

namespace {

// The corners take bytes 0 to 15, the kind byte 20 and the id two bytes at 31, so an id above
// 65535 would be cut. Everything else stays zero.
std::vector<uint8_t> Shape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t kind, int32_t id) {
    std::vector<uint8_t> r(diagram_record::size, 0);
    bytes::store_i32(r.data(), 0, x1);
    bytes::store_i32(r.data(), 4, y1);
    bytes::store_i32(r.data(), 8, x2);
    bytes::store_i32(r.data(), 12, y2);
    r[20] = kind;
    bytes::store_u16(r.data(), 31, static_cast<uint16_t>(id));
    return r;
}

}  // namespace

StationSourceBuilder::StationSourceBuilder() = default;

StationSourceBuilder& StationSourceBuilder::element(int32_t number, const std::string& name, uint8_t kind, int32_t row,
                                                    int32_t column) {
    ElementRecordBytes r{};
    bytes::store_i32(r.data(), 4, number);
    bytes::store_padded(r.data(), 12, 236, name);
    r[350] = kind;
    source_.elements.push_back(r);
    // Columns become x and rows become y: cell (2, 4) is drawn from (410, 210) to (460, 250),
    // inside its 100-unit square. A negative row leaves the record without a shape.
    if (row >= 0) shapes_.push_back(Shape(column * 100 + 10, row * 100 + 10, column * 100 + 60, row * 100 + 50, kind, number));
    return *this;
}

StationSourceBuilder& StationSourceBuilder::subProcess(int32_t number, const std::string& name, int32_t processId,
                                                       int32_t row, int32_t column) {
    element(number, name, 4, row, column);
    // Relies on the element call above having just appended its record, so the last one is the
    // sub-process.
    bytes::store_i32(source_.elements.back().data(), 273, processId);
    return *this;
}

StationSourceBuilder& StationSourceBuilder::phiUse(int32_t id, int32_t phiKey, const std::string& name,
                                                   const std::string& suffix, bool typeFound) {
    PhiUseSource use;
    bytes::store_i32(use.record.data(), 0, id);
    bytes::store_i32(use.record.data(), 4, phiKey);
    bytes::store_padded(use.record.data(), 8, 36, name);
    // The name ends at byte 43, so "A1" goes into 44 and 45. Further characters are dropped, and
    // an empty suffix writes nothing.
    for (size_t i = 0; i < 2 && i < suffix.size(); ++i) use.record[44 + i] = static_cast<uint8_t>(suffix[i]);
    use.typeFound = typeFound;
    source_.phiUses.push_back(use);
    return *this;
}

StationSourceBuilder& StationSourceBuilder::drawPhi(int32_t useId, int32_t row, int32_t column) {
    shapes_.push_back(Shape(column * 100 + 20, row * 100 + 20, column * 100 + 60, row * 100 + 60, 6, useId));
    return *this;
}

StationSourceBuilder& StationSourceBuilder::connector(int32_t id, int32_t from, int32_t to, int32_t phiUse, int32_t state,
                                                      int32_t phiRow, int32_t phiColumn) {
    std::vector<uint8_t> r(connector_record::size, 0);
    bytes::store_i32(r.data(), 0, id);
    bytes::store_i32(r.data(), 4, phiUse);
    bytes::store_i32(r.data(), 12, from);
    bytes::store_i32(r.data(), 20, to);
    bytes::store_i32(r.data(), 64, state);
    source_.connectors.push_back(r);
    // Without a phi position the connector exists only as a record. With one, each connector draws
    // its own phi shape, so three connectors sharing a use give three shapes.
    if (phiRow >= 0) {
        drawPhi(phiUse, phiRow, phiColumn);
        // This is the centre of the phi shape just drawn: for (0, 1) the line runs from (140, 40)
        // to (440, 40).
        const int32_t x = phiColumn * 100 + 40, y = phiRow * 100 + 40;
        connectorShapes_.push_back(Shape(x, y, x + 300, y, 7, id));
    }
    return *this;
}

StationSourceBuilder& StationSourceBuilder::unit(int32_t number, int32_t key, const std::string& name, COLORREF colour) {
    for (ElementRecordBytes& r : source_.elements)
        if (bytes::load_i32(r.data(), 4) == number) bytes::store_i32(r.data(), 251, key);
    // The unit is stored even if no element has the number, and a repeated key replaces the
    // earlier unit.
    source_.units[key] = OrgUnitSource{name, colour};
    return *this;
}

StationSourceBuilder& StationSourceBuilder::secondText(int32_t number, const std::string& text) {
    for (ElementRecordBytes& r : source_.elements)
        if (bytes::load_i32(r.data(), 4) == number) bytes::store_padded(r.data(), 277, 36, text);
    return *this;
}

StationSourceBuilder& StationSourceBuilder::gridStep(int32_t step) {
    step_ = step;
    return *this;
}

ProcessSource StationSourceBuilder::build() const {
    ProcessSource s = source_;
    std::vector<uint8_t> first(diagram_record::size, 0);
    // The grid step sits in the very first diagram record, at byte 16, which the shapes leave at
    // zero.
    bytes::store_i32(first.data(), 16, step_);
    s.diagram = first;
    // Pads the drawing to 35 records, so the connector shapes start at index 35. They must go in
    // before the other shapes, because lastConnector marks where they end.
    s.diagram.resize(35 * diagram_record::size, 0);
    for (const auto& c : connectorShapes_) s.diagram.insert(s.diagram.end(), c.begin(), c.end());
    s.lastConnector = 35 + static_cast<int32_t>(connectorShapes_.size()) - 1;
    // Two connector shapes give 35 + 2 - 1 = 36. With none the sum would be 34, among the leading
    // records, so 35 is used instead.
    if (connectorShapes_.empty()) s.lastConnector = 35;
    for (const auto& shape : shapes_) s.diagram.insert(s.diagram.end(), shape.begin(), shape.end());
    return s;
}
