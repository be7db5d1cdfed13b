// Connector link records (table 17): the 137-byte record through add, read, update, save and open;
// the fields a new link starts with; the change list, the changed mark and the view notice of a
// write; failing writes; the sub-level connectors re-homed when a link goes; the element record's
// assignment flags and the index access.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

namespace {

// Every byte of a link set, by literal offsets: the fields the editor writes and the rest.
std::vector<uint8_t> FullLink(int32_t key) {
    std::vector<uint8_t> r(137);
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(0x40 + i % 50);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, 6);     // through phi 6
    bytes::store_i32(r.data(), 8, 0);     // no outer source
    bytes::store_i32(r.data(), 12, 11);
    bytes::store_i32(r.data(), 16, 0);
    bytes::store_i32(r.data(), 20, 12);
    bytes::store_f32(r.data(), 35, 1.5f);
    r[39] = 1;
    r[40] = 2;
    bytes::store_i32(r.data(), 43, 3);
    bytes::store_i32(r.data(), 64, 0);
    bytes::store_i32(r.data(), 69, 8);
    r[136] = 0x5A;
    return r;
}

std::vector<uint8_t> ReadLink(int32_t key) {
    HGLOBAL found = ReadConnectorLink(key);
    if (!found) return {};
    std::vector<uint8_t> out;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(found))) {
        out.assign(p, p + 137);
        GlobalUnlock(found);
    }
    GlobalFree(found);
    return out;
}

LRESULT LinkTestProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND LinkTestWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LinkTestProc;
    wc.cbWndExtra = 24;
    wc.lpszClassName = "ConnectorLinkTestWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "ConnectorLinkTestWindow", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
}

std::vector<int32_t> ChangeList() {
    ProcessControlBlock* block = ProcessBlockOf(CurrentProcessId());
    return block ? block->changes.entries : std::vector<int32_t>{};
}

}  // namespace

TEST_F(DiagramFixture, ConnectorLink_RoundTripsByteForByte) {
    const std::vector<uint8_t> link = FullLink(40);
    ASSERT_EQ(AddConnectorLink(link.data()), 0);
    std::vector<uint8_t> expected = link;  // a new link starts with these fields cleared
    for (int offset : {47, 56, 60, 121, 125, 129, 133}) bytes::store_i32(expected.data(), static_cast<size_t>(offset), 0);
    bytes::store_f32(expected.data(), 51, 0.0f);
    expected[55] = 2;
    expected[120] = 0;
    EXPECT_EQ(ReadLink(40), expected);

    std::vector<uint8_t> changed = FullLink(40);
    changed[120] = 1;  // marked
    bytes::store_i32(changed.data(), 125, 99);
    ASSERT_EQ(UpdateConnectorLink(changed.data()), 0);
    EXPECT_EQ(ReadLink(40), changed);

    ASSERT_EQ(SaveProcess(processId_, true), 0);
    ASSERT_EQ(CloseProcess(processId_), 0);
    ASSERT_EQ(OpenProcess(processId_, nullptr, true, false), 0);
    EXPECT_EQ(ReadLink(40), changed);
    EXPECT_TRUE(ReadLink(41).empty());
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(DiagramFixture, ConnectorLinkWrites_MarkTheDiagramAndTellTheViews) {
    HWND diagram = LinkTestWindow();
    HWND table = LinkTestWindow();
    CurrentDiagram().viewWindow = diagram;
    AddOpenView(table);
    SetViewChangesPending(true);
    UpdateWindow(table);
    ASSERT_EQ(AddConnectorLink(FullLink(40).data()), 0);
    EXPECT_EQ(GetWindowLongA(diagram, 8), 1);
    RECT pending{};
    EXPECT_TRUE(GetUpdateRect(table, &pending, FALSE));

    // A deleted link with a branch leaves its choice in the change list (kind 9).
    std::vector<uint8_t> branch = ReadLink(40);
    bytes::store_i32(branch.data(), 64, 23);
    ASSERT_EQ(UpdateConnectorLink(branch.data()), 0);
    SetWindowLongA(diagram, 8, 0);
    ASSERT_EQ(DeleteConnectorLink(branch.data()), 0);
    EXPECT_TRUE(ReadLink(40).empty());
    EXPECT_EQ(GetWindowLongA(diagram, 8), 1);
    EXPECT_EQ(ChangeList(), std::vector<int32_t>({9, 23}));

    RemoveOpenView(table);
    SetViewChangesPending(false);
    DestroyWindow(table);
    DestroyWindow(diagram);
}

TEST_F(DiagramFixture, ConnectorLinkWrites_FailuresShowTheStatusAndMarkNothing) {
    HWND diagram = LinkTestWindow();
    CurrentDiagram().viewWindow = diagram;
    const std::vector<uint8_t> link = FullLink(40);
    struct Case {
        const char* what;
        int32_t (*write)(const uint8_t*);
        int32_t status;
    } const cases[] = {
        {"update of a missing link", UpdateConnectorLink, 23},
        {"delete of a missing link", DeleteConnectorLink, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        EXPECT_EQ(c.write(link.data()), c.status);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, "Data Server Error No: " + std::to_string(c.status));
        EXPECT_EQ(GetWindowLongA(diagram, 8), 0);
    }
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 17, 0, 0, nullptr).status, 0);
    presenter_->clear();
    EXPECT_EQ(AddConnectorLink(link.data()), 1);  // the table is not loaded
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Data Server Error No: 1");
    EXPECT_EQ(ReadConnectorLink(40), 0u);
    DestroyWindow(diagram);
}

TEST_F(DiagramFixture, DeleteConnectorLink_RehomesSubLevelConnectorsOntoATwin) {
    struct Case {
        const char* what;
        uint32_t twinRef;         // object reference of the top-level twin (element id 5)
        int32_t twinSourceOuter;  // byte 8 of the twin's link
        uint32_t expected;        // the sub-level connector's reference afterwards
    } const cases[] = {
        {"twin reaching inside by its high word", 0x00030041u, 0, 0x00030041u},
        {"twin reaching inside by its link", 0x00000042u, 2, 0x00000042u},
        {"no twin reaching inside", 0x00000043u, 0, 40u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newProcess(c.what), 0);
        auto twinLink = FullLink(static_cast<int32_t>(c.twinRef & 0xFFFF));
        bytes::store_i32(twinLink.data(), 8, c.twinSourceOuter);
        ASSERT_EQ(AddConnectorLink(twinLink.data()), 0);
        auto deleted = FullLink(40);
        bytes::store_i32(deleted.data(), 8, 3);  // its source stands for an outer element
        ASSERT_EQ(AddConnectorLink(deleted.data()), 0);
        auto at = draw({{7, 0, 0, 5, 5, 40, 5}, {7, 0, 0, 5, 5, static_cast<int32_t>(c.twinRef), 5},
                        {7, 0, 0, 5, 5, 40, 8, 9}, {7, 0, 0, 5, 5, 40, 8, 9}},
                       {});
        ASSERT_EQ(DeleteConnectorLink(ReadLink(40).data()), 0);
        EXPECT_EQ(static_cast<uint32_t>(field(at[2], 31)), c.expected);
        EXPECT_EQ(static_cast<uint32_t>(field(at[3], 31)), c.expected);
        EXPECT_EQ(field(at[0], 31), 40);  // the top-level connector keeps its reference
    }
}

TEST_F(DiagramFixture, GetElementAssignmentFlags_FromTheElementRecordAndTable21) {
    namespace er = records::element_record;
    namespace ra = records::role_assignment_table;
    struct Case {
        const char* what;
        int8_t rework;
        uint8_t requirements;
        bool roleRecord;
        int32_t value, a, b;
    } const cases[] = {
        {"nothing set", 0, 0, false, 0, 0, 0},
        {"a negative value", -3, 1, false, -3, 1, 0},
        {"above 2", 5, 3, false, 5, 1, 1},
        {"a role assignment", 0, 1, true, 0, 1, 1},
    };
    int32_t key = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.data()[351] = static_cast<uint8_t>(c.rework);
        r.data()[352] = c.requirements;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, er::key_index, r.data()).status, 0);
        if (c.roleRecord) {
            records::RecordBuffer role(ra::size);
            role.set(ra::key, 70 + key);
            role.set(ra::element, key);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 21, 1, 0, role.data()).status, 0);
        }
        int32_t value = 9, a = 9, b = 9;
        GetElementAssignmentFlags(key, &value, &a, &b);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        // The index built for the search of table 21 is dropped again.
        EXPECT_EQ(RunRepoRequest(repo_op::Access, 21, 0, 1, nullptr).status, 17);
        ++key;
    }
    int32_t value = 9, a = 9, b = 9;
    GetElementAssignmentFlags(99, &value, &a, &b);  // no element record
    EXPECT_EQ(value, 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(DiagramFixture, GetRepoIndex_GivesTheTableAndShowsAFailure) {
    ASSERT_EQ(AddConnectorLink(FullLink(40).data()), 0);
    HGLOBAL records = 0, block = 0;
    int32_t size = 0;
    EXPECT_EQ(GetRepoIndex(17, &records, &block, &size, 0), 0);
    EXPECT_NE(records, 0u);
    EXPECT_NE(block, 0u);
    EXPECT_EQ(size, 137);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(GetRepoIndex(17, &records, &block, &size, 2), 17);  // no index on the field
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Data Server Error No: 17");
}
