#include "validation_fixture.h"

#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_slots.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/wfvalidation/validation_findings.h"
#include "platform/win32/bytes.h"

#include <cstring>

namespace de = diagram_element;

void PutByte(std::vector<uint8_t>& r, size_t at, uint8_t v) { r[at] = v; }
void PutInt(std::vector<uint8_t>& r, size_t at, int32_t v) { bytes::store_i32(r.data(), at, v); }
void PutText(std::vector<uint8_t>& r, size_t at, const std::string& text, size_t padTo) {
    std::string t = text;
    if (padTo > t.size()) t.resize(padTo, ' ');
    std::memcpy(r.data() + at, t.data(), t.size());
}

void ValidationFixture::SetUp() {
    OrganisationFixture::SetUp();
    createOrganisation();
    processId_ = newProcess("Orders");
    ASSERT_NE(processId_, 0);
}

void ValidationFixture::TearDown() {
    SetFindingListLimitForTests(0);
    OrganisationFixture::TearDown();
}

std::vector<uint8_t> ValidationFixture::elementRecord(int32_t key, uint8_t kind, const std::string& name,
                                                      const std::string& number) {
    std::vector<uint8_t> r(667, 0);
    PutInt(r, 4, key);
    PutText(r, 12, name, 235);
    PutText(r, 248, number);
    PutByte(r, 350, kind);
    return r;
}

void ValidationFixture::addElementRecord(const std::vector<uint8_t>& record) {
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, record.data()).status, 0);
}

std::vector<uint8_t> ValidationFixture::orgRecord(size_t size, int32_t key, const std::string& name, size_t nameAt) {
    std::vector<uint8_t> r(size, 0);
    PutInt(r, 0, key);
    PutText(r, nameAt, name, 35);
    return r;
}

void ValidationFixture::addOrg(int32_t table, const std::vector<uint8_t>& image) {
    ASSERT_EQ(addOrgRecord(table, image), 0) << table;
}

void ValidationFixture::addProcessRecord(int32_t table, const std::vector<uint8_t>& image) {
    ASSERT_EQ(RunRepoRequest(repo_op::Add, table, 1, 1, image.data()).status, 0) << table;
}

std::vector<int32_t> ValidationFixture::draw(const std::vector<DrawnShape>& connectors,
                                             const std::vector<DrawnShape>& shapes) {
    std::vector<int32_t> indexes;
    auto count = [] {
        const RepoTableEntry* t = FindRepoTable(kDiagramTable);
        return t ? t->liveCount : 0;
    };
    auto add = [&](const DrawnShape& s) {
        std::vector<uint8_t> e(de::kBytes, 0);
        bytes::store_i32(e.data(), de::kLeft, s.x1);
        bytes::store_i32(e.data(), de::kTop, s.y1);
        bytes::store_i32(e.data(), de::kRight, s.x2);
        bytes::store_i32(e.data(), de::kBottom, s.y2);
        e[de::kKind] = s.kind;
        bytes::store_i32(e.data(), de::kObjectId, s.objectId);
        EXPECT_EQ(RunRepoRequest(repo_op::Add, kDiagramTable, 1, 0, e.data()).status, 0);
        indexes.push_back(count() - 1);
    };
    for (const DrawnShape& c : connectors) add(c);
    ProcessSlots().currentDiagram.lastConnector = count() - 1;
    for (const DrawnShape& s : shapes) add(s);
    ProcessSlots().currentDiagram.elementCount = count();
    return indexes;
}

void ValidationFixture::addLink(int32_t key, uint8_t conditionKind, int32_t conditionKey) {
    std::vector<uint8_t> r(137, 0);
    PutInt(r, 0, key);
    PutInt(r, 64, conditionKey);
    PutByte(r, 120, conditionKind);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
}
