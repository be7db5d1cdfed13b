// A fixture with an organisation and one new, current process whose diagram the tests draw:
// connectors are appended first, then shapes, and the last-connector index follows them.
#pragma once

#include "app/diagram/diagram_services.h"
#include "app/testing/organisation_fixture.h"

#include <cstdint>
#include <vector>

struct Shape {
    uint8_t kind;
    int32_t x1, y1, x2, y2;
    int32_t objectId = 0;
    int32_t elementId = 0;
    int32_t level = 0;
};

// Registers the diagram editor's window classes ("draw_Class", "Toolbox", "Statusbox",
// "Zoomclass") with the extra bytes the frame gives them.
void RegisterDiagramEditorClasses();

class DiagramFixture : public OrganisationFixture {
protected:
    void SetUp() override;

    // Appends connectors and then shapes to the array; returns the index of each, in order.
    std::vector<int32_t> draw(const std::vector<Shape>& connectors, const std::vector<Shape>& shapes);
    static int32_t elementCount();
    static int32_t lastConnector();
    // A copy of the element record at the index.
    static std::vector<uint8_t> element(int32_t index);
    static int32_t field(int32_t index, int32_t offset);
    // Adds a table-15 element record and a table-17 link record.
    static int32_t addElementRecord(int32_t key, uint8_t kind, int32_t process = 0, const char* name = "Task",
                                    const char* suffix = "");
    static int32_t addLinkRecord(int32_t key, int32_t source, int32_t target, int32_t through = 0);
    static bool recordExists(int32_t table, int32_t field, int32_t key);
    // Writes one field of an element record in place.
    static void setInt(int32_t index, int32_t offset, int32_t value);
    static void setByte(int32_t index, int32_t offset, uint8_t value);
    // A copy of the link record with the key (empty when none); one 32-bit field of it (-1 none).
    static std::vector<uint8_t> link(int32_t key);
    static int32_t linkField(int32_t key, int32_t offset);

    int32_t processId_ = 0;
};
