// The field-tree host that the object pages embed: the chooser of a structure and the reply a
// chosen field sends to the page.
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/tree_display.h"

#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct FieldChoiceReply {
    UINT message = 0;
    WPARAM count = 0;
    std::vector<int32_t> records;  // key, occurrence index, ...
    std::vector<std::string> names;
};
FieldChoiceReply g_fieldChoice;

LRESULT FieldChoiceReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 2258 && message != 2259) return DefWindowProcA(window, message, wParam, lParam);
    g_fieldChoice = FieldChoiceReply{message, wParam, {}, {}};
    auto pair = static_cast<HGLOBAL>(lParam);
    const auto* handles = static_cast<const uint8_t*>(GlobalLock(pair));
    HGLOBAL records = bytes::load_u32(handles, 0), names = bytes::load_u32(handles, 4);
    GlobalUnlock(pair);
    const auto* r = static_cast<const uint8_t*>(GlobalLock(records));
    const auto* n = static_cast<const uint8_t*>(GlobalLock(names));
    for (WPARAM i = 0; i < wParam; ++i) {
        g_fieldChoice.records.push_back(bytes::load_i32(r, i * 8));
        g_fieldChoice.records.push_back(bytes::load_i32(r, i * 8 + 4));
        g_fieldChoice.names.push_back(bytes::load_text(n, i * 245, 245));
    }
    GlobalUnlock(records);
    GlobalUnlock(names);
    for (HGLOBAL block : {records, names, pair}) GlobalFree(block);
    return 0;
}

std::vector<uint8_t> DataField(int32_t key, const std::string& name, uint8_t type, uint8_t flag) {
    std::vector<uint8_t> r(348, 0);
    bytes::store_i32(r.data(), 0, key);
    const std::string padded = bytes::pad_text(name, 35);
    std::memcpy(r.data() + 4, padded.data(), 35);
    r[40] = type;
    r[121] = flag;
    return r;
}

std::vector<uint8_t> Member(int32_t key, int32_t structure, int32_t field, int32_t position, int32_t occurrences = 0) {
    std::vector<uint8_t> r(222, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, structure);
    bytes::store_i32(r.data(), 8, field);
    bytes::store_i32(r.data(), 12, position);
    bytes::store_i32(r.data(), 57, occurrences);
    return r;
}

class FieldTreeHostTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        // "Order" holds "Lines" (position 1, itself holding "Amount") and "Customer" (position 2);
        // "Case Id" is a system field every chooser offers, "Plain" a user field none offers.
        for (const auto& f : {DataField(101, "Order", 4, 0), DataField(102, "Customer", 0, 0), DataField(103, "Lines", 4, 0),
                              DataField(104, "Amount", 2, 0), DataField(105, "Case Id", 1, 3), DataField(106, "Plain", 0, 0),
                              DataField(107, "Due", 9, 5)})
            ASSERT_EQ(addOrgRecord(58, f), 0);
        for (const auto& m : {Member(1, 101, 102, 2), Member(2, 101, 103, 1), Member(3, 103, 104, 1)})
            ASSERT_EQ(addOrgRecord(59, m), 0);
        WNDCLASSA c{};
        c.lpfnWndProc = FieldChoiceReplyProc;
        c.lpszClassName = "FieldChoiceReply";
        RegisterClassA(&c);
        page_ = CreateWindowExA(0, "FieldChoiceReply", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
        RegisterFieldTreeHostClass(GetModuleHandle(nullptr), "FieldTree");
        host_ = CreateWindowExA(0, "FieldTree", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, page_, 0, 0, nullptr);
        g_fieldChoice = FieldChoiceReply{};
    }
    void TearDown() override {
        DestroyWindow(page_);
        OrganisationFixture::TearDown();
    }
    CTreeDisplay* display() const { return CurrentTreeDisplay(title_); }
    // The rows as the vertical tree draws them, indented by level: a group as "Name []", a copy as
    // "Name[n]".
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        const CTreeDisplay* d = display();
        if (!d) return out;
        for (const CTreeDisplay::TreeRow& r : d->rows) {
            std::string text = r.baseId ? d->NodeText(r.baseId) : r.groupId ? d->NodeText(r.groupId) + " []" : d->NodeText(r.id);
            if (r.occurrence) text += "[" + std::to_string(r.occurrence - 1) + "]";
            out.push_back(std::string(static_cast<size_t>(r.level - 1) * 4, ' ') + text);
        }
        return out;
    }
    LPARAM rowPoint(int row) const {
        const CTreeDisplay* d = display();
        const int32_t level = d->rows[static_cast<size_t>(row)].level;
        return MAKELPARAM((level - 1) * d->indent + 4 * level + 2, (row - d->scrollV) * d->rowHeight + 2);
    }
    // A right click opens (or closes) a collapsed node; a left click chooses the row.
    void expand(int row) { SendMessageA(display()->tree, WM_RBUTTONDOWN, MK_RBUTTON, rowPoint(row)); }
    void choose(int row) {
        ASSERT_NE(display(), nullptr);
        ASSERT_LT(static_cast<size_t>(row), display()->rows.size());
        SendMessageA(display()->tree, WM_LBUTTONDOWN, MK_LBUTTON, rowPoint(row));
        SendMessageA(display()->tree, WM_LBUTTONUP, 0, rowPoint(row));
    }
    int frames() const {
        int n = 0;
        for (HWND w = GetWindow(host_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) ++n;
        return n;
    }
    HWND page_ = 0;
    HWND host_ = 0;
    const char* title_ = tree_kind::DataFields;
};

TEST_F(FieldTreeHostTest, ShowsTheStructureWithItsMembersThenTheOfferedFields) {
    EXPECT_EQ(ShowFieldTreeInHost(page_, 101, 0), 0);
    // The members in their stored positions, the member structure closed until it is opened.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "    Customer", "Case Id", "Due"}));
    expand(1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "        Amount", "    Customer", "Case Id", "Due"}));
    // Entry kind 23 offers only fields of flag 5; a key that is no structure shows an empty tree.
    ShowFieldTreeInHost(page_, 101, 23);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "    Customer", "Due"}));
    EXPECT_EQ(frames(), 1);
    ShowFieldTreeInHost(page_, 102, 0);
    ASSERT_NE(display(), nullptr);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(frames(), 1);
    ShowFieldTreeInHost(page_, 101, 0);
    ClearFieldTreeHost();
    EXPECT_EQ(display(), nullptr);
    EXPECT_EQ(frames(), 0);
    ClearFieldTreeHost();
    EXPECT_EQ(frames(), 0);
}

TEST_F(FieldTreeHostTest, AChosenFieldSendsItsPathByEntryKind) {
    ShowFieldTreeInHost(page_, 101, 0);
    // The chooser's own structure (flag 0) is no field to choose.
    choose(0);
    EXPECT_EQ(g_fieldChoice.message, 0u);
    expand(1);
    choose(2);
    EXPECT_EQ(g_fieldChoice.message, 2258u);
    EXPECT_EQ(g_fieldChoice.count, 3u);
    EXPECT_EQ(g_fieldChoice.records, (std::vector<int32_t>{101, -1, 103, -1, 104, -1}));
    EXPECT_EQ(g_fieldChoice.names, (std::vector<std::string>{"Order", "Lines", "Amount"}));
    ShowFieldTreeInHost(page_, 101, 1);
    choose(3);
    EXPECT_EQ(g_fieldChoice.message, 2259u);
    EXPECT_EQ(g_fieldChoice.records, (std::vector<int32_t>{105, -1}));
    EXPECT_EQ(g_fieldChoice.names, (std::vector<std::string>{"Case Id"}));
}

TEST_F(FieldTreeHostTest, AMemberOccurringThreeTimesShowsAGroupWithItsCopies) {
    // "Phone" is Order's third member, stored with occurrence count 3.
    ASSERT_EQ(addOrgRecord(58, DataField(108, "Phone", 0, 0)), 0);
    ASSERT_EQ(addOrgRecord(59, Member(4, 101, 108, 3, 3)), 0);
    ShowFieldTreeInHost(page_, 101, 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "    Customer", "    Phone []", "Case Id", "Due"}));
    expand(3);
    expand(1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "        Amount", "    Customer", "    Phone []", "        Phone[0]",
                                                "        Phone[1]", "        Phone[2]", "Case Id", "Due"}));
    // A copy's path carries its occurrence and leaves the group out; the group takes the whole field.
    choose(6);
    EXPECT_EQ(g_fieldChoice.records, (std::vector<int32_t>{101, -1, 108, 1}));
    EXPECT_EQ(g_fieldChoice.names, (std::vector<std::string>{"Order", "Phone[1]"}));
    choose(4);
    EXPECT_EQ(g_fieldChoice.records, (std::vector<int32_t>{101, -1, 108, -1}));
    EXPECT_EQ(g_fieldChoice.names, (std::vector<std::string>{"Order", "Phone"}));
}

TEST_F(FieldTreeHostTest, CopiesGetIdsPastEveryFieldWhenTheTablesWereNotLoaded) {
    // As after opening an organisation: the tables are on disk and not loaded when the tree is read.
    ASSERT_EQ(addOrgRecord(58, DataField(108, "Phone", 0, 0)), 0);
    ASSERT_EQ(addOrgRecord(59, Member(4, 101, 108, 3, 3)), 0);
    for (int32_t table : {58, 59}) ASSERT_EQ(RunRepoRequest(repo_op::WriteBackAndClose, table, 0, 0, nullptr).status, 0);
    ShowFieldTreeInHost(page_, 101, 0);
    expand(3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "    Customer", "    Phone []", "        Phone[0]", "        Phone[1]",
                                                "        Phone[2]", "Case Id", "Due"}));
    for (const CTreeDisplay::TreeRow& r : display()->rows) {
        if (r.baseId || r.groupId) { EXPECT_GT(r.id, 108); }
    }
}

TEST_F(FieldTreeHostTest, ADamagedOccurrenceCountShowsAtMostAThousandCopies) {
    ASSERT_EQ(addOrgRecord(58, DataField(108, "Phone", 0, 0)), 0);
    ASSERT_EQ(addOrgRecord(59, Member(4, 101, 108, 3, 0x7FFFFFFF)), 0);
    ShowFieldTreeInHost(page_, 101, 0);
    expand(3);
    const std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), 6u + 1000u);
    EXPECT_EQ(shown[3], "    Phone []");
    EXPECT_EQ(shown[1003], "        Phone[999]");
}

std::vector<uint8_t> ProcedureObject(int32_t key, const std::string& name, uint8_t type) {
    std::vector<uint8_t> r(102, 0);
    bytes::store_i32(r.data(), 0, key);
    const std::string padded = bytes::pad_text(name, 35);
    std::memcpy(r.data() + 4, padded.data(), 35);
    r[40] = type;
    return r;
}

std::vector<uint8_t> ProcedureLink(int32_t key, int32_t parent, int32_t child, int32_t position, uint8_t treeKind) {
    std::vector<uint8_t> r(38, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, parent);
    bytes::store_i32(r.data(), 8, child);
    bytes::store_i32(r.data(), 12, position);
    r[16] = treeKind;
    return r;
}

TEST_F(FieldTreeHostTest, ProcedureEntryKindsShowTheProcedureTreeOfTheirKind) {
    // Functions "Billing" and "Audit" (type 2) head tree kind 2; "Billing" holds "Collect" at
    // position 2 and "Approve" at 1 (stored in that order, one of them twice), and a kind-2 link
    // without a parent puts the goal "Growth" at the top. Kind 1 links the policy "Privacy" to the
    // business rule "Consent".
    for (const auto& p : {ProcedureObject(201, "Approve", 3), ProcedureObject(202, "Billing", 2), ProcedureObject(203, "Audit", 2),
                          ProcedureObject(204, "Growth", 4), ProcedureObject(205, "Consent", 1), ProcedureObject(206, "Privacy", 0),
                          ProcedureObject(207, "Collect", 3)})
        ASSERT_EQ(addOrgRecord(78, p), 0);
    for (const auto& l : {ProcedureLink(1, 202, 207, 2, 2), ProcedureLink(2, 202, 201, 1, 2), ProcedureLink(3, 0, 204, 1, 2),
                          ProcedureLink(4, 206, 205, 1, 1), ProcedureLink(5, 202, 201, 1, 2)})
        ASSERT_EQ(addOrgRecord(79, l), 0);
    const struct {
        int32_t entryKind;
        std::vector<std::string> rows;
    } cases[] = {
        {12, {"Audit", "Billing", "    Approve", "    Collect", "Growth"}},
        {11, {"Privacy", "    Consent"}},
        {13, {"Growth"}},
        {14, {"Audit", "Billing"}},
        {10, {}},
        {19, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryKind);
        EXPECT_EQ(ShowFieldTreeInHost(page_, 0, c.entryKind), 0);
        EXPECT_EQ(rows(), c.rows);
    }
    // A chosen object answers 2259 with its path from the top.
    ShowFieldTreeInHost(page_, 0, 12);
    choose(2);
    EXPECT_EQ(g_fieldChoice.message, 2259u);
    EXPECT_EQ(g_fieldChoice.count, 2u);
    EXPECT_EQ(g_fieldChoice.records, (std::vector<int32_t>{202, -1, 201, -1}));
    EXPECT_EQ(g_fieldChoice.names, (std::vector<std::string>{"Billing", "Approve"}));
    // Back to a data-field entry kind: the structure's chooser again.
    ShowFieldTreeInHost(page_, 101, 0);
    EXPECT_EQ(rows().front(), "Order");
}

TEST_F(FieldTreeHostTest, AProcedureLinkedUnderItselfEndsItsBranch) {
    for (const auto& p : {ProcedureObject(301, "Plan", 2), ProcedureObject(302, "Step", 3)})
        ASSERT_EQ(addOrgRecord(78, p), 0);
    for (const auto& l : {ProcedureLink(1, 301, 302, 1, 2), ProcedureLink(2, 302, 301, 1, 2)})
        ASSERT_EQ(addOrgRecord(79, l), 0);
    ShowFieldTreeInHost(page_, 0, 12);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Plan", "    Step"}));
    EXPECT_EQ(display()->message, "Error ! Plan cannot be a field in Step");
}

// What the expression-tree host's parent receives: 2260 (occurrence, name) or 2261 (path records
// of key, occurrence and member record, 45-byte names).
struct ExpressionChoice {
    UINT message = 0;
    WPARAM value = 0;
    std::string name;
    std::vector<int32_t> records;
    std::vector<std::string> names;
};
ExpressionChoice g_expressionChoice;

LRESULT ExpressionChoiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 2260) {
        g_expressionChoice = ExpressionChoice{message, wParam, reinterpret_cast<const char*>(lParam), {}, {}};
        return 0;
    }
    if (message != 2261) return DefWindowProcA(window, message, wParam, lParam);
    g_expressionChoice = ExpressionChoice{message, wParam, {}, {}, {}};
    auto pair = static_cast<HGLOBAL>(lParam);
    const auto* handles = static_cast<const uint8_t*>(GlobalLock(pair));
    HGLOBAL records = bytes::load_u32(handles, 0), names = bytes::load_u32(handles, 4);
    GlobalUnlock(pair);
    EXPECT_EQ(GlobalSize(records), wParam * 12);
    EXPECT_EQ(GlobalSize(names), wParam * 45);
    const auto* r = static_cast<const uint8_t*>(GlobalLock(records));
    const auto* n = static_cast<const uint8_t*>(GlobalLock(names));
    for (WPARAM i = 0; i < wParam * 3; ++i) g_expressionChoice.records.push_back(bytes::load_i32(r, i * 4));
    for (WPARAM i = 0; i < wParam; ++i) g_expressionChoice.names.push_back(bytes::load_text(n, i * 45, 45));
    GlobalUnlock(records);
    GlobalUnlock(names);
    for (HGLOBAL block : {records, names, pair}) GlobalFree(block);
    return 0;
}

class ExpressionTreeHostTest : public FieldTreeHostTest {
protected:
    void SetUp() override {
        FieldTreeHostTest::SetUp();
        ASSERT_EQ(addOrgRecord(58, DataField(108, "Phone", 0, 0)), 0);
        ASSERT_EQ(addOrgRecord(59, Member(4, 101, 108, 3, 3)), 0);
        WNDCLASSA c{};
        c.lpfnWndProc = ExpressionChoiceProc;
        c.lpszClassName = "ExpressionChoiceParent";
        RegisterClassA(&c);
        parent_ = CreateWindowExA(0, "ExpressionChoiceParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 400, 0, 0, 0, nullptr);
        g_expressionChoice = ExpressionChoice{};
    }
    void TearDown() override {
        DestroyWindow(parent_);
        if (given_) GlobalFree(given_);
        FieldTreeHostTest::TearDown();
    }
    // The editor's list: one 8-byte record (element key, structure key).
    HGLOBAL givenList(int32_t structure) {
        if (given_) GlobalFree(given_);
        given_ = GlobalAlloc(GHND, 8);
        auto* r = static_cast<uint8_t*>(GlobalLock(given_));
        bytes::store_i32(r, 0, 77);
        bytes::store_i32(r, 4, structure);
        GlobalUnlock(given_);
        return given_;
    }
    void makeHost() {
        title_ = tree_kind::Expression;
        host_ = CreateWindowExA(0, "ExpressionTree", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, parent_, 0, 0, nullptr);
        ASSERT_NE(host_, 0u);
    }
    void click(int row) { choose(row); }
    HWND parent_ = 0;
    HGLOBAL given_ = 0;
};

TEST_F(ExpressionTreeHostTest, PathModeShowsEveryFieldAndAnswersThePathWithMemberRecords) {
    RegisterTreeHostClass(GetModuleHandle(nullptr), "ExpressionTree", 0, -1);
    makeHost();
    // Every structure and every field with a flag at the top, a member only beneath its structure.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Case Id", "Due", "Order", "    Lines", "        Amount", "    Customer", "    Phone []"}));
    expand(6);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Case Id", "Due", "Order", "    Lines", "        Amount", "    Customer", "    Phone []",
                                                "        Phone[0]", "        Phone[1]", "        Phone[2]"}));
    const struct {
        int row;
        std::vector<int32_t> records;
        std::vector<std::string> names;
    } cases[] = {
        {4, {101, -1, 0, 103, -1, 2, 104, -1, 3}, {"Order", "Lines", "Amount"}},
        {9, {101, -1, 0, 108, 2, 4}, {"Order", "Phone[2]"}},
        {6, {101, -1, 0, 108, -1, 4}, {"Order", "Phone"}},
        {0, {105, -1, 0}, {"Case Id"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        g_expressionChoice = ExpressionChoice{};
        click(c.row);
        EXPECT_EQ(g_expressionChoice.message, 2261u);
        EXPECT_EQ(g_expressionChoice.value, c.names.size());
        EXPECT_EQ(g_expressionChoice.records, c.records);
        EXPECT_EQ(g_expressionChoice.names, c.names);
    }
    ClearExpressionTreeHost();
    EXPECT_EQ(display(), nullptr);
    EXPECT_EQ(frames(), 0);
}

TEST_F(ExpressionTreeHostTest, AGivenListShowsItsStructureFirstAndAnswersTheName) {
    RegisterTreeHostClass(GetModuleHandle(nullptr), "ExpressionTree", static_cast<int32_t>(givenList(101)), 1);
    makeHost();
    // The given structure with its members, then the fields an expression may name; "Plain" never.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "    Customer", "    Phone []", "Case Id", "Due"}));
    expand(3);
    expand(1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order", "    Lines", "        Amount", "    Customer", "    Phone []", "        Phone[0]",
                                                "        Phone[1]", "        Phone[2]", "Case Id", "Due"}));
    click(6);
    EXPECT_EQ(g_expressionChoice.message, 2260u);
    EXPECT_EQ(static_cast<int32_t>(g_expressionChoice.value), 1);
    EXPECT_EQ(g_expressionChoice.name, "Phone");
    click(2);
    EXPECT_EQ(static_cast<int32_t>(g_expressionChoice.value), -1);
    EXPECT_EQ(g_expressionChoice.name, "Amount");
    // 1147 replaces the list: "Lines" alone, then no list at all.
    SendMessageA(host_, 1147, static_cast<WPARAM>(givenList(103)), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Lines", "    Amount", "Case Id", "Due"}));
    SendMessageA(host_, 1147, 0, 0);
    EXPECT_EQ(rows().front(), "Case Id");
    EXPECT_EQ(rows().size(), 7u);
    EXPECT_EQ(frames(), 1);
}

}  // namespace
