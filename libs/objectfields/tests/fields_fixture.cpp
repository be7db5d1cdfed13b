// The small organisation of the object-fields tests, and one dialog call by its code.
#include "libs/objectfields/tests/fields_fixture.h"

#include "libs/objectfields/objectfields.h"
#include "shared/records/org_structure_records.h"

// Prepares an organisation of four records before a test and passes dialog codes on to the
// library. The base SetUp runs first because host_ is needed to bind the library; TearDown goes
// the opposite way and unbinds before the base cleans up.
void FieldsFixture::SetUp() {
    HostWindowFixture::SetUp();
    SetCommWndFields(host_);

    namespace unit = records::org_unit_table;
    namespace res = records::resource_table;
    namespace emp = records::employee_table;
    records::RecordBuffer office(unit::size), clerk(res::size), mail(res::size), jdoe(emp::size);
    office.set(unit::key, small_org::head_office);
    office.set(unit::name, "Head Office");
    clerk.set(res::key, small_org::clerk);
    clerk.set(res::name, "Clerk");
    clerk.set(res::kind, uint8_t{2});
    mail.set(res::key, small_org::mail);
    mail.set(res::name, "Mail");
    mail.set(res::kind, uint8_t{3});
    jdoe.set(emp::key, small_org::jdoe);
    jdoe.set(emp::name, "jdoe");
    // These two keys tie the employee to the office and the role above, so they must match the
    // keys set there.
    jdoe.set(emp::unit, small_org::head_office);
    jdoe.set(emp::main_role, small_org::clerk);
    addRecord(unit::table.number, office);
    addRecord(res::table.number, clerk);
    addRecord(res::table.number, mail);
    addRecord(emp::table.number, jdoe);
}

void FieldsFixture::TearDown() {
    SetCommWndFields(0);
    HostWindowFixture::TearDown();
}

int32_t FieldsFixture::callFields(int32_t code, int32_t objectId, int32_t kind, int32_t extra) {
    // The arguments that the tests do not vary are passed as 0 or null.
    return _Call_fields(frame_, host_, code, objectId, kind, extra, &inOut_, 0, nullptr, nullptr, &result_);
}

void FieldsFixture::addRecord(int32_t table, const records::RecordBuffer& record) {
    // A failed ASSERT leaves just this function: the test is marked as failed but its body runs on
    // without the record.
    ASSERT_EQ(addOrgRecord(table, record.bytes()), 0) << "table " << table;
}

void FieldsFixture::addCentralEuropeanTimeZone() {
    records::RecordBuffer zone(records::time_zone_table::size);
    zone.set(records::time_zone_table::key, 1);
    zone.set(records::time_zone_table::name, "Central European");
    addRecord(29, zone);
}
