// The element writers of Process and Decision elements, the value updater of element records, the
// relinking of Process elements whose process is gone, and the questions about open processes, on
// the small organisation with a new process current. Offsets and codes are stated as numbers.
#include "app/base/org_values.h"
#include "app/calc/expression_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/process_services.h"
#include "app/repository/open_process_walks.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The kind is 1 to add a record and 2 to overwrite the one with the same key. The table is locked
// on its key field for just this write.
int32_t WriteWithKeyIndex(int32_t kind, int32_t table, const Bytes& r) {
    const int32_t field = RepoKeyField(table);
    const int32_t code = LockRepoTable(table, field);
    const int32_t status = WriteRepoRecord(kind, table, r.data());
    ReleaseRepoTable(code, table, field);
    return status;
}

// Returns an empty vector when no element has the key, because the status of the search is
// dropped. Callers must check the size before they read at an offset, unless the element is known
// to exist.
Bytes ReadElement(int32_t key) {
    Bytes e;
    const int32_t code = LockRepoTable(15, 1);
    FindFirstRecord(15, 1, &key, e);
    ReleaseRepoTable(code, 15, 1);
    return e;
}

// Reads a fixed-width text: it ends at the first zero byte or at `width`, whichever comes first,
// and trailing blanks are dropped. A field of blanks alone therefore gives "".
std::string NameAt(const Bytes& r, size_t offset, size_t width) {
    std::string s(reinterpret_cast<const char*>(r.data() + offset), strnlen(reinterpret_cast<const char*>(r.data() + offset), width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Builds a choice record of 78 bytes. The percentage takes bytes 45 to 48 and the outcome byte
// follows at once at 49: 1 for Yes and 0 for No in these tests.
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

// The flag at 48 is 2 for the two-way decision in these tests and 0 for the multiple one. An
// element made from the decision carries that number at offset 259.
Bytes Decision(int32_t key, const char* name, uint8_t flag) {
    Bytes d(56, 0);
    bytes::store_i32(d.data(), 0, key);
    std::memset(d.data() + 4, ' ', 35);
    std::memcpy(d.data() + 4, name, std::strlen(name));
    d[48] = flag;
    return d;
}

// Keeps the description of the small organisation, so that tests can name its stored processes by
// id and name. These are closed, unlike the new process, which is open and current.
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

    // Kind 8 is a decision and 9 the key of the decision record. The result is the key of the new
    // element.
    const int32_t twoWay = AddElementForRepoObject(8, 9);
    ASSERT_NE(twoWay, 0);
    const Bytes e = ReadElement(twoWay);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(e[350], 8);
    EXPECT_EQ(bytes::load_i32(e.data(), 8), 9);
    EXPECT_EQ(NameAt(e, 12, 236), "Approve");
    EXPECT_EQ(bytes::load_i32(e.data(), 259), 2);
    // The element takes both percentages from the choice records: 60 from Yes at 263 and 40 from
    // No at 360.
    EXPECT_EQ(bytes::load_f32(e.data(), 263), 60.0f);
    EXPECT_EQ(bytes::load_f32(e.data(), 360), 40.0f);
    std::vector<Bytes> links;
    CopyRecordsInIndexOrder(41, 5, links);
    std::vector<std::tuple<int32_t, int32_t, int32_t, float>> got;
    for (const Bytes& l : links)
        got.emplace_back(bytes::load_i32(l.data(), 0), bytes::load_i32(l.data(), 4), bytes::load_i32(l.data(), 12),
                         bytes::load_f32(l.data(), 16));
    // One link for each choice, both owned by the new element at offset 12 and carrying that
    // choice's percentage.
    const std::vector<std::tuple<int32_t, int32_t, int32_t, float>> expected = {{51, 9, twoWay, 60.0f},
                                                                               {52, 9, twoWay, 40.0f}};
    EXPECT_EQ(got, expected);

    // A multiple decision has no links of its own, and a second element of it is numbered 01.
    const int32_t multiple = AddElementForRepoObject(8, 10);
    const int32_t again = AddElementForRepoObject(8, 10);
    EXPECT_EQ(bytes::load_i32(ReadElement(multiple).data(), 259), 0);
    EXPECT_EQ(NameAt(ReadElement(again), 248, 3), "01");
    CopyRecordsInIndexOrder(41, 5, links);
    // Still the two links of the first element, so neither of the multiple decision's elements
    // added one.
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
    // A Process element leaves the definition at 8 empty and names its process at 273 instead.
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

// The records of `table` whose int32 at `offset` is `key`.
size_t RecordsNaming(int32_t table, size_t offset, int32_t key) {
    std::vector<Bytes> all;
    CopyRecordsInIndexOrder(table, 0, all);
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const Bytes& r) {
        // The size test comes first, so that a record too short to hold an int32 at the offset is
        // passed over and not read beyond its end.
        return r.size() >= offset + 4 && bytes::load_i32(r.data(), offset) == key;
    }));
}

// A task (table 10, 384 bytes) with its unit at 241, role at 245, working duration at 271.
Bytes TaskRecord(int32_t key, const char* name, int32_t unit, int32_t role) {
    Bytes t(384, 0);
    bytes::store_i32(t.data(), 0, key);
    // The blanks fill 5 to 239 and leave byte 240 zero, so the name ends before the unit at 241.
    std::memset(t.data() + 5, ' ', 235);
    std::memcpy(t.data() + 5, name, std::strlen(name));
    bytes::store_i32(t.data(), 241, unit);
    bytes::store_i32(t.data(), 245, role);
    bytes::store_f32(t.data(), 271, 3.0f);
    return t;
}

// Task (1) and External Process (3) elements take the task's name, unit and role; only the task
// element gets a task-values record (table 18, element at 4) and a role assignment (table 21,
// element at 4). An External Entity (5) names its unit and gets neither, as does a Process (4).
TEST_F(ElementWritersTest, TaskExternalProcessAndExternalEntityElements) {
    ASSERT_EQ(addOrgRecord(10, TaskRecord(31, "Review", 2, 1)), 0);
    struct Case {
        int32_t kind;
        int32_t object;
        const char* name;
        int32_t unit;
        int32_t role;
        // How many records of table 18, and below of table 21, must name the new element.
        size_t values;
        size_t assignments;
    };
    // Task 31 is used twice, so the different counts for kinds 1 and 3 can come only from the
    // element's kind. In the last row the object is unit 2 itself, so the unit expected at 251
    // equals the object's key.
    const Case cases[] = {
        {1, 31, "Review", 2, 1, 1, 1},
        {3, 31, "Review", 2, 1, 0, 0},
        {5, 2, "Finance", 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int32_t key = AddElementForRepoObject(c.kind, c.object);
        ASSERT_NE(key, 0);
        const Bytes e = ReadElement(key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(e[350], c.kind);
        EXPECT_EQ(NameAt(e, 12, 236), c.name);
        EXPECT_EQ(bytes::load_i32(e.data(), 251), c.unit);
        EXPECT_EQ(bytes::load_i32(e.data(), 255), c.role);
        EXPECT_EQ(RecordsNaming(18, 4, key), c.values);
        EXPECT_EQ(RecordsNaming(21, 4, key), c.assignments);
    }
    // A Process element (4) gets neither either.
    const int32_t process = AddElementForRepoObject(4, org_.processes[0].id);
    ASSERT_NE(process, 0);
    EXPECT_EQ(ReadElement(process)[350], 4);
    EXPECT_EQ(RecordsNaming(18, 4, process), 0u);
    EXPECT_EQ(RecordsNaming(21, 4, process), 0u);
}

TEST_F(ElementWritersTest, SubProcessElementsCarryTheirValuesIntoTheirProcess) {
    const SmallProcess& closed = org_.processes[0];
    // This element exists only in memory and is not added to table 15. The calls below get
    // everything they need from the buffer.
    Bytes e(667, 0);
    bytes::store_i32(e.data(), 4, 401);
    e[350] = 4;
    std::memset(e.data() + 12, ' ', 235);
    std::memcpy(e.data() + 12, "Renamed handling", 16);
    bytes::store_i32(e.data(), 273, closed.id);
    bytes::store_i32(e.data(), 251, 2);
    bytes::store_i32(e.data(), 255, 1);
    bytes::store_i32(e.data(), 379, 58);
    ASSERT_EQ(StoreProcessHeader(e.data(), 0), 0);
    // The call writes into another process, yet the current one must be the same afterwards.
    EXPECT_EQ(CurrentProcessId(), process_);
    Bytes record;
    {
        const int32_t code = LockRepoTable(45, 0);
        const int32_t id = closed.id;
        ASSERT_EQ(FindFirstRecord(45, 0, &id, record), 0);
        ReleaseRepoTable(code, 45, 0);
    }
    // The values move to other offsets in the process record: the name from 12 to 141, the unit
    // from 251 to 456, the role from 255 to 460 and the key 58 from 379 to 448.
    EXPECT_EQ(NameAt(record, 141, 236), "Renamed handling");
    EXPECT_EQ(bytes::load_i32(record.data(), 456), 2);
    EXPECT_EQ(bytes::load_i32(record.data(), 460), 1);
    EXPECT_EQ(bytes::load_i32(record.data(), 448), 58);
    // The process file's own header took the name too.
    uint8_t header[421] = {};
    // The process is opened to read the header from its own file, where the name stands at offset
    // 4. It is closed again, and the test's process is selected anew for the checks that follow.
    ASSERT_EQ(OpenProcess(closed.id, header, false, false), 0);
    EXPECT_EQ(NameAt(Bytes(header, header + 421), 4, 236), "Renamed handling");
    CloseProcess(closed.id);
    ASSERT_EQ(SelectCurrentProcess(process_), 0);

    // A process gone from everywhere is not written.
    bytes::store_i32(e.data(), 273, 4321);
    EXPECT_EQ(StoreProcessHeader(e.data(), 0), 1);

    // A new sub-process for an element: kind 3, or 4 in the line-of-visibility mode, where the new
    // process keeps its own staff choices; unsaved.
    for (auto [mode, kind, unit] : {std::tuple<int32_t, uint8_t, int32_t>{0, 3, 2}, {3, 4, 0}}) {
        OrgValues().editingMode = mode;
        const int32_t id = CreateSubProcessForElement(e.data());
        // The mode is put back before the first check, so a failing assertion cannot leave it set
        // for later tests.
        OrgValues().editingMode = 0;
        ASSERT_NE(id, 0);
        EXPECT_EQ(CurrentProcessId(), process_);
        uint8_t made[734] = {};
        // The record can be read from the open copy because the new process is left open. It is
        // saved and closed at the end of each round.
        ASSERT_EQ(ReadOpenProcessRecord(id, made), 0);
        EXPECT_EQ(made[132], kind);
        EXPECT_EQ(NameAt(Bytes(made, made + 734), 141, 236), "Renamed handling");
        EXPECT_EQ(bytes::load_i32(made, 456), unit);
        EXPECT_EQ(SaveAndCloseProcess(id), 0);
        EXPECT_EQ(CurrentProcessId(), process_);
    }
}

// A value set of an element: every field -1 (-1.0 for the durations) but those given.
Bytes ValueSet(int32_t key) {
    Bytes v(667, 0);
    bytes::store_i32(v.data(), 4, key);
    // -1 tells the updater to leave a field as it is. A set with only the key filled in therefore
    // changes nothing, as the "nothing to change" case shows.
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
    // The role assignment starts with a working duration of 0, so the 2.0 found at the end must
    // come from the updates.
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
    // The cases build on one another. The refused update leaves the stored 1.0, the third case
    // sets 2.0, and the fourth finds that 2.0 unchanged, so their order matters.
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
        // Element 299 does not exist, so there is nothing to read and its last value in the table
        // is not compared.
        if (!e.empty()) {
            EXPECT_EQ(bytes::load_f32(e.data(), 360), c.storedWorking);
        }
    }
    // The role assignment of the task followed its working duration.
    std::vector<Bytes> roles;
    CopyRecordsInIndexOrder(21, 0, roles);
    ASSERT_EQ(roles.size(), 1u);
    // 2.0 is the last duration accepted for task 201. The refused 3.0 did not reach the
    // assignment.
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
    // Three situations: 301 has a dead process id but the name of a stored process, 302 has a dead
    // id and a blank name, and 303 has a valid id under a name of its own.
    const Element elements[] = {{301, stored.name.c_str(), 9999}, {302, "   ", 9998}, {303, "Kept", stored.id}};
    for (const Element& el : elements) {
        Bytes e(667, 0);
        bytes::store_i32(e.data(), 4, el.key);
        std::memcpy(e.data() + 12, el.name, std::strlen(el.name));
        bytes::store_i32(e.data(), 273, el.process);
        e[350] = 4;
        ASSERT_EQ(WriteWithKeyIndex(1, 15, e), 0);
    }
    // Walks the Process elements of the current process and repairs those whose process cannot be
    // found.
    ASSERT_EQ(PropagateRepoObjectChange(30, 0), 0);
    EXPECT_EQ(CurrentProcessId(), process_);
    // The name decided: 9999 was replaced by the id of the stored process that is called the same.
    EXPECT_EQ(bytes::load_i32(ReadElement(301).data(), 273), stored.id);
    // A valid id is enough. The name is not brought into line with the process, although the two
    // differ.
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
    // A negative slot means that the new process is not among the open ones.
    EXPECT_LT(FindProcessSlot(id), 0);

    // In a read-only organisation no process is made: the element keeps no process.
    Bytes e = ReadElement(302);
    // Element 302 is broken again, this time with a name that no process has, so that a repair
    // could only be made by creating one.
    bytes::store_i32(e.data(), 273, 9997);
    std::memcpy(e.data() + 12, "Nowhere", 7);
    ASSERT_EQ(WriteWithKeyIndex(2, 15, e), 0);
    Organisation().readOnly = true;
    EXPECT_EQ(PropagateRepoObjectChange(30, 0), 0);
    // Reset before the last check, so that the tear-down finds the organisation writable again.
    Organisation().readOnly = false;
    EXPECT_EQ(bytes::load_i32(ReadElement(302).data(), 273), 0);
}

TEST_F(ElementWritersTest, SecondNamesOfOtherOpenProcesses) {
    const int32_t other = newProcess("Other");
    ASSERT_NE(other, 0);
    for (auto [id, name] : {std::pair<int32_t, const char*>{process_, "SHARED"}, {other, "OWN"}}) {
        uint8_t record[734] = {};
        ASSERT_EQ(ReadOpenProcessRecord(id, record), 0);
        // The second name stands at offset 657 of the process record and is copied with its
        // terminating zero.
        std::memcpy(record + 657, name, std::strlen(name) + 1);
        ASSERT_EQ(WriteOpenProcessRecord(id, record), 0);
    }
    // Making the other process had made it the current one, so the first has to be selected again
    // before "other" means what the checks expect.
    ASSERT_EQ(SelectCurrentProcess(process_), 0);
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("OWN"), 1);
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("SHARED"), 0);  // the current process's own
    // The whole name must match. "OW" is only the beginning of "OWN".
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("OW"), 0);
    ASSERT_EQ(SelectCurrentProcess(other), 0);
    EXPECT_EQ(IsNameUsedByOtherOpenProcess("SHARED"), 1);
    // The search looks through the other open processes and must leave the selection as it found
    // it.
    EXPECT_EQ(CurrentProcessId(), other);
}

// What an object window was told: message, wParam and the text or percentage lParam pointed at.
struct Notice {
    UINT message;
    WPARAM key;
    std::string text;
    bool operator==(const Notice&) const = default;
};
// Global because a window procedure has no other way to reach the test's data. The test clears it
// before each case.
std::vector<Notice> g_notices;
LRESULT CALLBACK NoticeRecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 1825 && message <= 1829) {
        // lParam points at a float for 1829 and at a 236-byte name for the other four messages.
        // The value is copied while the message is handled, so the later comparison does not
        // depend on the sender's memory.
        std::string text = message == 1829 ? std::to_string(*reinterpret_cast<const float*>(lParam))
                                           : NameAt(Bytes(reinterpret_cast<const uint8_t*>(lParam),
                                                          reinterpret_cast<const uint8_t*>(lParam) + 236),
                                                    0, 236);
        g_notices.push_back({message, wParam, text});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ElementWritersTest, ObjectWindowsOfOpenProcessesHearOfObjectsTheyUse) {
    ASSERT_EQ(addOrgRecord(39, Decision(9, "Approve", 2)), 0);
    ASSERT_EQ(addOrgRecord(47, Choice(51, "Yes", 9, 60.0f, 1)), 0);
    Bytes task(384, 0);
    bytes::store_i32(task.data(), 0, 5);
    std::memcpy(task.data() + 5, "Check order", 11);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    // The process uses decision 9, choice 51 (a link), task 5 and process 4242.
    for (auto [table, key] : {std::pair<int32_t, int32_t>{40, 9}, {54, 5}, {55, 4242}}) {
        Bytes row(4, 0);
        bytes::store_i32(row.data(), 0, key);
        ASSERT_EQ(WriteWithKeyIndex(1, table, row), 0);
    }
    Bytes link(28, 0);
    // The choice counts as used through a link that names it at offset 0. The 1 at 20 is the
    // link's own key.
    bytes::store_i32(link.data(), 0, 51);
    bytes::store_i32(link.data(), 20, 1);
    ASSERT_EQ(WriteWithKeyIndex(1, 41, link), 0);

    WNDCLASSA wc{};
    wc.lpfnWndProc = NoticeRecorderProc;
    wc.lpszClassName = "ElementWritersNoticeRecorder";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "ElementWritersNoticeRecorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(window, HWND{});
    // The object window attached to the process (what GetProcessObjectRef reads).
    ASSERT_NE(ProcessBlockOf(process_), nullptr);
    // The window belongs to the first process, but the process made next becomes the current one.
    // The notices must therefore reach a process that is open without being current, and pass over
    // one that has no window.
    ProcessBlockOf(process_)->viewWindow = window;
    const int32_t other = newProcess("No window");
    ASSERT_NE(other, 0);

    struct Case {
        int32_t kind, key;
        std::vector<Notice> expected;
    };
    // A choice sends two messages, its name and then its percentage, which std::to_string writes
    // as "60.000000". Decision 10 and task 6 are not used by the process, and kind 1 sends nothing
    // even for key 9.
    const Case cases[] = {
        {8, 9, {{1825, 9, "Approve"}}},
        {8, 10, {}},
        {9, 51, {{1826, 51, "Yes"}, {1829, 51, std::to_string(60.0f)}}},
        {2, 5, {{1827, 5, "Check order"}}},
        {2, 6, {}},
        {1, 9, {}},
    };
    for (const Case& c : cases) {
        g_notices.clear();
        EXPECT_EQ(NotifyOpenProcessViews(c.kind, c.key), 0);
        EXPECT_EQ(g_notices, c.expected) << c.kind << " " << c.key;
        EXPECT_EQ(CurrentProcessId(), other);
    }
    // The window is detached before it is destroyed, so the process does not keep a dead handle
    // into the tear-down.
    ProcessBlockOf(process_)->viewWindow = 0;
    DestroyWindow(window);
}

// An expression row: its number, operator, and left and right operands (kind, then the data: a
// text, or for kind '2' the number of the row it refers to).
Bytes Row(int32_t id, int number, uint8_t op, char leftKind, const std::string& left, char rightKind = 0,
          const std::string& right = "") {
    Bytes r(94, 0);
    bytes::store_i32(r.data(), 0, id);
    // Writes two digits and the terminating zero into bytes 4 to 6, just before the operator at 7.
    // The number must be between 0 and 99, since a longer one would be cut.
    std::snprintf(reinterpret_cast<char*>(r.data() + 4), 3, "%02d", number);
    r[7] = op;
    r[8] = static_cast<uint8_t>(leftKind);
    std::memcpy(r.data() + 10, left.data(), std::min<size_t>(left.size(), 36));
    r[46] = static_cast<uint8_t>(rightKind);
    std::memcpy(r.data() + 48, right.data(), std::min<size_t>(right.size(), 36));
    return r;
}

// The rows of an expression in row order as "number op kind:text kind:text".
std::vector<std::string> RowsOf(int32_t id) {
    std::vector<Bytes> rows;
    const int32_t code = LockRepoTable(69, 0);
    FindRecords(69, 0, &id, rows);
    ReleaseRepoTable(code, 69, 0);
    // The rows are sorted here by their three-byte number, because the search by id promises no
    // order among the rows of one expression.
    std::sort(rows.begin(), rows.end(), [](const Bytes& a, const Bytes& b) { return std::memcmp(a.data() + 4, b.data() + 4, 3) < 0; });
    std::vector<std::string> out;
    for (const Bytes& r : rows) {
        auto operand = [&](size_t at) {
            // An operand of kind 0 is absent and is shown as "-", which keeps it apart from one
            // that is there but has no text.
            if (r[at] == 0) return std::string("-");
            return std::string(1, static_cast<char>(r[at])) + ":" + NameAt(r, at + 2, 36);
        };
        out.push_back(NameAt(r, 4, 3) + " " + std::to_string(r[7]) + " " + operand(8) + " " + operand(46));
    }
    return out;
}

TEST_F(ElementWritersTest, DataNamesAreRenamedInFunctionTexts) {
    // A long function text is spread over rows of 35 characters, with the beginning in the highest
    // row and the end in row 00. Expression 3 therefore reads row 01 and then row 00, and "Amo"
    // and "unt" form one name.
    const std::string first35 = "VALUE(Price) * 2 > 10 AND UPPER(Amo";  // 35 characters, cut in the name
    ASSERT_EQ(first35.size(), 35u);
    const std::string fits = "UPPER(Amount), LOWER(Amount)";  // 28; two longer names make 38
    Bytes fieldReference = Row(5, 0, 0, '1', "");
    // The reference keeps numbers in the operand, not a name. Its first byte is zero, so RowsOf
    // shows it as "1:" with nothing after it.
    bytes::store_i32(fieldReference.data(), 10, 0);
    bytes::store_i32(fieldReference.data(), 14, 900);
    const std::vector<Bytes> rows = {
        Row(1, 0, 0, '4', "UPPER(Amount)"),
        Row(2, 0, 0, '4', "UPPER(Amounts)"),
        Row(3, 0, 0, '4', "unt) = \"A\""),
        Row(3, 1, 10, '4', first35, '2', "000"),
        Row(4, 0, 0, '4', fits),
        fieldReference,
        Row(6, 1, 0, '4', "UPPER(Amount)"),  // numbered from 01: left alone
    };
    for (const Bytes& r : rows) ASSERT_EQ(WriteWithKeyIndex(1, 69, r), 0);

    struct Case {
        const char* name;
        int32_t id;
        const char* newName;
        std::vector<std::string> expected;
    };
    // Replacing Amount by Total shortens expression 3 by one character, so the text is cut anew
    // and row 01 ends in "Tot" where it ended in "Amo". Expression 4 grows from 28 to 38
    // characters: 35 go to the new row 01, which refers to row 00 as "000", and "al)" stays in row
    // 00.
    const Case cases[] = {
        {"a whole argument", 1, "Total", {"00 0 4:UPPER(Total) -"}},
        {"a longer name that contains it", 2, "Total", {"00 0 4:UPPER(Amounts) -"}},
        {"a name cut by the chunk boundary", 3, "Total",
         {"00 0 4:al) = \"A\" -", "01 10 4:VALUE(Price) * 2 > 10 AND UPPER(Tot 2:000"}},
        {"the last chunk outgrows 35 characters", 4, "AmountTotal",
         {"00 0 4:al) -", "01 10 4:UPPER(AmountTotal), LOWER(AmountTot 2:000"}},
        {"a field reference", 5, "Total", {"00 0 1: -"}},
        {"rows numbered out of order", 6, "Total", {"01 0 4:UPPER(Amount) -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0 is also the answer when nothing was replaced, as for the longer name, the field
        // reference and the rows that do not start at 00.
        EXPECT_EQ(RenameDataNameInExpression(c.id, "Amount", c.newName), 0);
        EXPECT_EQ(RowsOf(c.id), c.expected);
    }
    // An id of 0 stands for no expression and gives -1, not 0.
    EXPECT_EQ(RenameDataNameInExpression(0, "Amount", "Total"), -1);
    // Every expression of the process at once.
    EXPECT_EQ(RenameDataNameInExpressions(" Total ", "Sum"), 1);
    EXPECT_EQ(RowsOf(1), std::vector<std::string>{"00 0 4:UPPER(Sum) -"});
}

}  // namespace
