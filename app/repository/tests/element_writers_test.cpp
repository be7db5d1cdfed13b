// The element writers of Process and Decision elements, the value updater of element records, the
// relinking of Process elements whose process is gone, and the questions about open processes, on
// the small organisation with a new process current. Offsets and codes are stated as numbers.
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/repository/open_process_walks.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int32_t WriteWithKeyIndex(int32_t kind, int32_t table, const Bytes& r) {
    const int32_t field = RepoKeyField(table);
    const int32_t code = LockRepoTable(table, field);
    const int32_t status = WriteRepoRecord(kind, table, r.data());
    ReleaseRepoTable(code, table, field);
    return status;
}

Bytes ReadElement(int32_t key) {
    Bytes e;
    const int32_t code = LockRepoTable(15, 1);
    FindFirstRecord(15, 1, &key, e);
    ReleaseRepoTable(code, 15, 1);
    return e;
}

std::string NameAt(const Bytes& r, size_t offset, size_t width) {
    std::string s(reinterpret_cast<const char*>(r.data() + offset), strnlen(reinterpret_cast<const char*>(r.data() + offset), width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

Bytes Choice(int32_t key, const char* name, int32_t decision, float percent, uint8_t outcome) {
    Bytes c(78, 0);
    bytes::store_i32(c.data(), 0, key);
    std::memset(c.data() + 4, ' ', 35);
    std::memcpy(c.data() + 4, name, std::strlen(name));
    bytes::store_i32(c.data(), 40, decision);
    bytes::store_f32(c.data(), 45, percent);
    c[49] = outcome;
    return c;
}

Bytes Decision(int32_t key, const char* name, uint8_t flag) {
    Bytes d(56, 0);
    bytes::store_i32(d.data(), 0, key);
    std::memset(d.data() + 4, ' ', 35);
    std::memcpy(d.data() + 4, name, std::strlen(name));
    d[48] = flag;
    return d;
}

class ElementWritersTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        org_ = createSmallOrganisation();
        process_ = newProcess("Writers");
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
    }
    SmallOrganisation org_;
    int32_t process_ = 0;
};

TEST_F(ElementWritersTest, DecisionElementsTakeTheirOutcomesAndLinks) {
    ASSERT_EQ(addOrgRecord(39, Decision(9, "Approve", 2)), 0);
    ASSERT_EQ(addOrgRecord(39, Decision(10, "Route", 0)), 0);
    ASSERT_EQ(addOrgRecord(47, Choice(51, "Yes", 9, 60.0f, 1)), 0);
    ASSERT_EQ(addOrgRecord(47, Choice(52, "No", 9, 40.0f, 0)), 0);

    const int32_t twoWay = AddElementForRepoObject(8, 9);
    ASSERT_NE(twoWay, 0);
    const Bytes e = ReadElement(twoWay);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(e[350], 8);
    EXPECT_EQ(bytes::load_i32(e.data(), 8), 9);
    EXPECT_EQ(NameAt(e, 12, 236), "Approve");
    EXPECT_EQ(bytes::load_i32(e.data(), 259), 2);
    EXPECT_EQ(bytes::load_f32(e.data(), 263), 60.0f);
    EXPECT_EQ(bytes::load_f32(e.data(), 360), 40.0f);
    std::vector<Bytes> links;
    CopyRecordsInIndexOrder(41, 5, links);
    std::vector<std::tuple<int32_t, int32_t, int32_t, float>> got;
    for (const Bytes& l : links)
        got.emplace_back(bytes::load_i32(l.data(), 0), bytes::load_i32(l.data(), 4), bytes::load_i32(l.data(), 12),
                         bytes::load_f32(l.data(), 16));
    const std::vector<std::tuple<int32_t, int32_t, int32_t, float>> expected = {{51, 9, twoWay, 60.0f},
                                                                               {52, 9, twoWay, 40.0f}};
    EXPECT_EQ(got, expected);

    // A multiple decision has no links of its own, and a second element of it is numbered 01.
    const int32_t multiple = AddElementForRepoObject(8, 10);
    const int32_t again = AddElementForRepoObject(8, 10);
    EXPECT_EQ(bytes::load_i32(ReadElement(multiple).data(), 259), 0);
    EXPECT_EQ(NameAt(ReadElement(again), 248, 3), "01");
    CopyRecordsInIndexOrder(41, 5, links);
    EXPECT_EQ(links.size(), 2u);

    // A missing decision gives a key and writes nothing.
    const int32_t missing = AddElementForRepoObject(8, 77);
    EXPECT_NE(missing, 0);
    EXPECT_TRUE(ReadElement(missing).empty());
}

TEST_F(ElementWritersTest, ProcessElementsTakeTheProcessName) {
    const SmallProcess& stored = org_.processes[0];
    const int32_t closed = AddElementForRepoObject(4, stored.id);
    Bytes e = ReadElement(closed);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(e[350], 4);
    EXPECT_EQ(bytes::load_i32(e.data(), 8), 0);
    EXPECT_EQ(bytes::load_i32(e.data(), 273), stored.id);
    EXPECT_EQ(NameAt(e, 12, 236), stored.name);
    // An open process is named from its open copy.
    const int32_t open = AddElementForRepoObject(4, process_);
    EXPECT_EQ(NameAt(ReadElement(open), 12, 236), "Writers");
    // A process found nowhere still gets its element, without a name.
    const int32_t gone = AddElementForRepoObject(4, 4321);
    e = ReadElement(gone);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(bytes::load_i32(e.data(), 273), 4321);
    EXPECT_EQ(NameAt(e, 12, 236), "");
}

// A value set of an element: every field -1 (-1.0 for the durations) but those given.
Bytes ValueSet(int32_t key) {
    Bytes v(667, 0);
    bytes::store_i32(v.data(), 4, key);
    for (size_t offset : {251u, 255u, 259u, 268u, 412u, 492u}) bytes::store_i32(v.data(), offset, -1);
    bytes::store_f32(v.data(), 263, -1.0f);
    bytes::store_f32(v.data(), 360, -1.0f);
    return v;
}

TEST_F(ElementWritersTest, ValueUpdatesOfElements) {
    // A task element and a choice element, each 2 days long.
    for (auto [key, kind] : {std::pair<int32_t, uint8_t>{201, 1}, {202, 12}}) {
        Bytes e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        e[350] = kind;
        bytes::store_f32(e.data(), 263, 2.0f);
        e[267] = 1;
        bytes::store_i32(e.data(), 268, 1);
        bytes::store_f32(e.data(), 360, 1.0f);
        e[364] = 1;
        ASSERT_EQ(WriteWithKeyIndex(1, 15, e), 0);
    }
    ASSERT_EQ(WriteWithKeyIndex(1, 21, [] {
        Bytes a(47, 0);
        bytes::store_i32(a.data(), 0, 1);
        bytes::store_i32(a.data(), 4, 201);
        return a;
    }()), 0);
    struct Case {
        const char* name;
        int32_t key;
        float working;
        int32_t role;
        int32_t expected;
        float storedWorking;
    };
    const Case cases[] = {
        {"a task working 3 of 2 days", 201, 3.0f, -1, 171, 1.0f},
        {"a choice takes them", 202, 3.0f, -1, 0, 3.0f},
        {"a task working 2 of 2 days", 201, 2.0f, -1, 0, 2.0f},
        {"nothing to change", 201, -1.0f, -1, 0, 2.0f},
        {"no such element", 299, 1.0f, -1, 70, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes v = ValueSet(c.key);
        bytes::store_f32(v.data(), 360, c.working);
        v[364] = 1;
        EXPECT_EQ(UpdateElementRecordValues(v.data()), c.expected);
        const Bytes e = ReadElement(c.key);
        if (!e.empty()) EXPECT_EQ(bytes::load_f32(e.data(), 360), c.storedWorking);
    }
    // The role assignment of the task followed its working duration.
    std::vector<Bytes> roles;
    CopyRecordsInIndexOrder(21, 0, roles);
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(bytes::load_f32(roles[0].data(), 21), 2.0f);
    EXPECT_EQ(roles[0][25], 1);
}

TEST_F(ElementWritersTest, ProcessElementsOfAGoneProcessAreRelinked) {
    const SmallProcess& stored = org_.processes[1];
    struct Element {
        int32_t key;
        const char* name;
        int32_t process;
    };
    const Element elements[] = {{301, stored.name.c_str(), 9999}, {302, "   ", 9998}, {303, "Kept", stored.id}};
    for (const Element& el : elements) {
        Bytes e(667, 0);
        bytes::store_i32(e.data(), 4, el.key);
        std::memcpy(e.data() + 12, el.name, std::strlen(el.name));
        bytes::store_i32(e.data(), 273, el.process);
        e[350] = 4;
        ASSERT_EQ(WriteWithKeyIndex(1, 15, e), 0);
    }
    ASSERT_EQ(PropagateRepoObjectChange(30, 0), 0);
    EXPECT_EQ(CurrentProcessId(), process_);
    EXPECT_EQ(bytes::load_i32(ReadElement(301).data(), 273), stored.id);
    EXPECT_EQ(NameAt(ReadElement(303), 12, 236), "Kept");
    EXPECT_EQ(bytes::load_i32(ReadElement(303).data(), 273), stored.id);
    // The nameless one is called "~~" and gets a new process of that name, saved and closed.
    const Bytes made = ReadElement(302);
    EXPECT_EQ(NameAt(made, 12, 236), "~~");
    const int32_t id = bytes::load_i32(made.data(), 273);
    ASSERT_NE(id, 0);
    Bytes record;
    {
        const int32_t code = LockRepoTable(45, 0);
        EXPECT_EQ(FindFirstRecord(45, 0, &id, record), 0);
        ReleaseRepoTable(code, 45, 0);
    }
    ASSERT_EQ(record.size(), 734u);
    EXPECT_EQ(NameAt(record, 141, 236), "~~");
    EXPECT_LT(FindProcessSlot(id), 0);

    // In a read-only organisation no process is made: the element keeps no process.
    Bytes e = ReadElement(302);
    bytes::store_i32(e.data(), 273, 9997);
    std::memcpy(e.data() + 12, "Nowhere", 7);
    ASSERT_EQ(WriteWithKeyIndex(2, 15, e), 0);
    Organisation().readOnly = true;
    EXPECT_EQ(PropagateRepoObjectChange(30, 0), 0);
    Organisation().readOnly = false;
    EXPECT_EQ(bytes::load_i32(ReadElement(302).data(), 273), 0);
}

TEST_F(ElementWritersTest, SecondNamesOfOtherOpenProcesses) {
    const int32_t other = newProcess("Other");
    ASSERT_NE(other, 0);
    for (auto [id, name] : {std::pair<int32_t, const char*>{process_, "SHARED"}, {other, "OWN"}}) {
        uint8_t record[734] = {};
        ASSERT_EQ(ReadOpenProcessRecord(id, record), 0);
        std::memcpy(record + 657, name, std::strlen(name) + 1);
        ASSERT_EQ(WriteOpenProcessRecord(id, record), 0);
    }
    ASSERT_EQ(SelectCurrentProcess(process_), 0);
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("OWN"), 1);
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("SHARED"), 0);  // the current process's own
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("OW"), 0);
    ASSERT_EQ(SelectCurrentProcess(other), 0);
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("SHARED"), 1);
    EXPECT_EQ(CurrentProcessId(), other);
}

}  // namespace
