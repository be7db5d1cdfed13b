/*
 * Builds organisations and processes for tests through the program's own create, add, save and
 * close calls. Elements and shapes carry no process id and go to the current process, so a process
 * has to be created or selected before they are added. Helpers that return a status or an id leave
 * the check to the caller, while the organisation builders check their own steps.
 */
#include "app/testing/organisation_fixture.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <cstring>

namespace {

namespace ph = records::process_header;
namespace el = records::element_record;
namespace de = records::diagram_element_array;

std::vector<uint8_t> Bytes(const records::RecordBuffer& r) { return r.bytes(); }

}  // namespace

// The list is a function-local static, built on first use and kept until the test program ends, so
// states recorded in one test stay there until cleared through the returned reference.
std::vector<int32_t>& RecordedMenuStates() {
    static std::vector<int32_t> states;
    return states;
}

void RecordMenuState(int32_t state) { RecordedMenuStates().push_back(state); }

// A failed ASSERT returns from this method only; the calling test goes on unless it checks for a
// fatal failure itself.
void OrganisationFixture::createOrganisation(const std::string& fileName) {
    ASSERT_EQ(CreateOrganization(orgFolder(), fileName), 0);
}

// The id is not set here: AddProcessSlot writes it into the header buffer, and it is read back
// from there once the call has succeeded.
int32_t OrganisationFixture::newProcess(const std::string& name, uint8_t kind) {
    records::RecordBuffer header(ph::size);
    header.set(ph::name, name);
    header.set(ph::process_kind, kind);
    if (AddProcessSlot(header.data()) != 0) return 0;
    return header.get(ph::id);
}

namespace {

// A shape of the kind for the element key, with a sound rectangle (left, top, right, bottom), as the
// drawing check before a save wants it.
int32_t AddShapeRecord(int32_t key, uint8_t drawnKind) {
    // Shapes lie in one row, 60 wide at steps of 100, so different keys never overlap: key 2 spans
    // 200 to 260 across and 20 to 60 down.
    records::RecordBuffer shape(de::size);
    shape.set(de::x1, 100 * key);
    bytes::store_i32(shape.data(), 4, 20);
    bytes::store_i32(shape.data(), 8, 100 * key + 60);
    bytes::store_i32(shape.data(), 12, 60);
    shape.set(de::element_kind, drawnKind);
    shape.set(de::object_id, static_cast<int16_t>(key));
    return RunRepoRequest(repo_op::Add, 14, 1, 0, shape.data()).status;
}

}  // namespace

// The shape is added only once the element record is in, and the status is that of the first step
// that failed. When the shape fails, the element record stays.
int32_t OrganisationFixture::addElement(int32_t key, const std::string& name, uint8_t kind) {
    records::RecordBuffer element(el::size);
    element.set(el::key, key);
    element.set(el::name, name);
    element.set(el::kind, kind);
    int32_t status = RunRepoRequest(repo_op::Add, 15, 1, 1, element.data()).status;
    if (status != 0) return status;
    return AddShapeRecord(key, kind);
}

int32_t OrganisationFixture::drawElementShape(int32_t key, uint8_t kind) {
    // Only the drawn kind is mapped, and the element record is not touched: kind 19 is drawn as 5,
    // kind 1 stays 1.
    return AddShapeRecord(key, kind == 3 || kind == 19 ? uint8_t{5} : kind);
}

void OrganisationFixture::setNotes(int32_t id, const std::string& text) {
    // The extra zero-filled byte ends the text, but the length passed on leaves it out. Empty text
    // gives a one-byte block and length 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (auto* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.data(), text.size());
        GlobalUnlock(block);
    }
    SetProcessNotesText(id, block, static_cast<int32_t>(text.size()));
    GlobalFree(block);
}

// Only the pointer is passed on, without a length, so the image must hold a whole record of that
// table.
int32_t OrganisationFixture::addOrgRecord(int32_t table, const std::vector<uint8_t>& image) {
    RepoReply loaded = RunRepoRequest(repo_op::LoadTable, table, 0, 0, nullptr);
    if (loaded.status != 0) return loaded.status;
    return RunRepoRequest(repo_op::Add, table, 1, 0, image.data()).status;
}

// This method returns a value, so it cannot use ASSERT; a failed step is reported and the rest
// still runs.
SmallOrganisation OrganisationFixture::createSmallOrganisation(const std::string& folder) {
    SmallOrganisation org;
    org.fileName = "SMALL.ORG";
    EXPECT_EQ(CreateOrganization(folder.empty() ? orgFolder() : folder, org.fileName), 0);

    namespace unit = records::org_unit_table;
    namespace res = records::resource_table;
    records::RecordBuffer sales(unit::size), finance(unit::size), clerk(res::size);
    sales.set(unit::key, 1);
    sales.set(unit::name, "Sales");
    finance.set(unit::key, 2);
    finance.set(unit::name, "Finance");
    finance.set(unit::parent_unit, 1);
    clerk.set(res::key, 1);
    clerk.set(res::name, "Clerk");
    clerk.set(res::kind, 2);
    EXPECT_EQ(addOrgRecord(unit::table.number, Bytes(sales)), 0);
    EXPECT_EQ(addOrgRecord(unit::table.number, Bytes(finance)), 0);
    EXPECT_EQ(addOrgRecord(res::table.number, Bytes(clerk)), 0);
    // Each table is written back once, after its last add, so both units go out together.
    EXPECT_EQ(RunRepoRequest(repo_op::WriteBack, unit::table.number, 0, 0, nullptr).status, 0);
    EXPECT_EQ(RunRepoRequest(repo_op::WriteBack, res::table.number, 0, 0, nullptr).status, 0);

    struct Plan {
        const char* name;
        const char* notes;
        std::vector<std::pair<int32_t, const char*>> elements;
    };
    const Plan plans[] = {
        {"Order Handling", "Orders are handled the day they arrive.", {{1, "Take order"}, {2, "Ship goods"}}},
        {"Invoice Run", "Invoices go out at the end of each month.", {{1, "Send invoices"}}},
    };
    // The order matters: elements and notes go in before the save so that it includes them, and
    // the file name is read after the save but before the close, while the process is still open.
    // Element keys start again at 1 in each process.
    for (const Plan& plan : plans) {
        SmallProcess p;
        p.name = plan.name;
        p.notes = plan.notes;
        p.id = newProcess(plan.name);
        EXPECT_NE(p.id, 0);
        for (const auto& [key, name] : plan.elements) {
            EXPECT_EQ(addElement(key, name, 1), 0);
            p.elementKeys.push_back(key);
        }
        setNotes(p.id, plan.notes);
        EXPECT_EQ(SaveProcess(p.id, true), 0);
        std::vector<uint8_t> record(734, 0);
        ReadOpenProcessRecord(p.id, record.data());
        p.fileName = records::RecordView(record.data(), records::process_record::size).get(records::process_record::file_name);
        EXPECT_EQ(CloseProcess(p.id), 0);
        org.processes.push_back(p);
    }
    return org;
}
