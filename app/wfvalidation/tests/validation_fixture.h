// A fixture with an organisation and one current process, "Orders", whose records and diagram the
// validation tests write: element records (table 15), organisation records by raw image, and
// shapes and connectors with their link records.
#pragma once

#include "app/testing/organisation_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

struct DrawnShape {
    uint8_t kind;
    int32_t x1, y1, x2, y2;
    int32_t objectId = 0;
};

class ValidationFixture : public OrganisationFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A table-15 record: key, kind, name and element number; `change` may set further bytes.
    static std::vector<uint8_t> elementRecord(int32_t key, uint8_t kind, const std::string& name,
                                              const std::string& number = "01");
    static void addElementRecord(const std::vector<uint8_t>& record);
    // A record image of `size` bytes with a key at 0 and a blank-padded name at `nameAt` (35 chars).
    static std::vector<uint8_t> orgRecord(size_t size, int32_t key, const std::string& name, size_t nameAt = 4);
    static void addOrg(int32_t table, const std::vector<uint8_t>& image);
    static void addProcessRecord(int32_t table, const std::vector<uint8_t>& image);
    // Appends connectors and then shapes to the diagram; the index of each, in order.
    static std::vector<int32_t> draw(const std::vector<DrawnShape>& connectors, const std::vector<DrawnShape>& shapes);
    // A link record (table 17) for a connector's object id with a condition kind and key.
    static void addLink(int32_t key, uint8_t conditionKind, int32_t conditionKey);

    int32_t processId_ = 0;
};

void PutByte(std::vector<uint8_t>& r, size_t at, uint8_t v);
void PutInt(std::vector<uint8_t>& r, size_t at, int32_t v);
void PutText(std::vector<uint8_t>& r, size_t at, const std::string& text, size_t padTo = 0);
