// The fixture of the object-fields library's tests: the main program's host-services window under a
// small frame, over a small organisation kept by the repository in memory, with the library bound to
// the host window as at start-up. A test adds the records it needs and runs a dialog by its code.
#pragma once

#include "libs/tests/host_window_fixture.h"
#include "shared/records/record_fields.h"

#include <cstdint>

// The records of the small organisation.
namespace small_org {
constexpr int32_t head_office = 1;  // organisation unit
constexpr int32_t clerk = 1;        // role (resource of kind 2)
constexpr int32_t mail = 2;         // application (resource of kind 3)
constexpr int32_t jdoe = 1;         // employee in the head office, main role clerk
}  // namespace small_org

class FieldsFixture : public HostWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs _Call_fields with the frame as owner and the host window, the fixture's in/out value and
    // result as the two out pointers. Returns the entry's answer.
    int32_t callFields(int32_t code, int32_t objectId = 0, int32_t kind = 0, int32_t extra = 0);
    // Adds the record to its organisation table (asserts success).
    void addRecord(int32_t table, const records::RecordBuffer& record);
    // Adds time zone 1, "Central European" (table 29), which the location pages offer.
    void addCentralEuropeanTimeZone();

    int32_t inOut_ = 0;
    int32_t result_ = 0;
};
