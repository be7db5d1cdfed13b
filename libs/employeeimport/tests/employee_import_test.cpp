// The employee import into an organisation through the main program's host window: employees with
// their passwords, phones, units, roles and authorisations; repeated and known user ids; units
// that exist reused; the summary; refused files that leave the organisation unchanged; and a
// repository request that fails, which stops the writing and is told in the summary.
#include "libs/employeeimport/employeeimport.h"

#include "libs/tests/host_window_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// The repository request a relay answers itself with a failing status: the nth request of this
// operation on this table.
struct Refusal {
    // While no refusal is set, all fields are 0, and nth 0 matches nothing: seen is raised before
    // it is compared, so the first comparison is already 1 against 0.
    int32_t operation = 0;
    int32_t table = 0;
    int32_t nth = 0;
    int32_t status = 0;
    int32_t seen = 0;
};
Refusal& Refused() {
    static Refusal refusal;
    return refusal;
}
// While this is 0 the relay hands nothing on and leaves each message that it does not refuse to
// DefWindowProcA.
HWND& RealHost() {
    static HWND host = 0;
    return host;
}

// Stands between the import and the host window: refuses the request named by Refused() and hands
// every other message on. It shares the host's request block.
LRESULT CALLBACK RefusingRelayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1224) {
        const auto block = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        Refusal& r = Refused();
        // The order of the tests matters: seen rises only when operation and table both match, so
        // unrelated requests do not use up the count. With {201, 26, 2, 5} the first request 201
        // on table 26 passes with seen at 1, and the second is refused with status 5.
        const bool refuse = p && bytes::load_i32(p, 0) == r.operation && bytes::load_i32(p, 4) == r.table && ++r.seen == r.nth;
        if (refuse) {
            // The reply goes over the request in the same block. The status takes the place of the
            // operation, and the zeros after it keep the request's own values from being read as
            // results.
            bytes::store_i32(p, 0, r.status);
            for (size_t at : {4, 8, 12, 16}) bytes::store_i32(p, at, 0);
        }
        if (p) GlobalUnlock(block);
        // A refused request does not reach the host window, so it changes nothing there. The
        // sender gets the block's handle as the message result.
        if (refuse) return static_cast<LRESULT>(block);
    }
    // 1024 is WM_USER. Messages below it, such as those for creating and destroying the relay,
    // concern the relay's own window and must not reach the host.
    if (message >= 1024 && RealHost()) return SendMessageA(RealHost(), message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class EmployeeImportTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        SetCommWndStaffin(host_);
    }
    // Runs the import on a file of these lines (tab-separated fields given as vectors).
    void Run(const std::string& content) {
        const std::string path = orgFile("staff.txt");
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the import opens it. Binary mode keeps "\n" and "\r\n" exactly as the
        // test gives them.
        std::ofstream(path, std::ios::binary) << content;
        // The answer has to be in place before the import starts, because the import takes its
        // file from the presenter.
        presenter_->answerFile(path);
        Import_employee(0, frame_, host_);
    }
    // Builds a line from field numbers and texts; numbers that are left out become empty fields.
    // {{1, "ann"}, {4, "Sales"}} gives "\tann\t\t\tSales". The map must hold at least one field,
    // since its last key sets the length.
    static std::string Line(const std::map<int, std::string>& fields) {
        std::string line;
        const int last = fields.rbegin()->first;
        for (int i = 0; i <= last; ++i) {
            if (i) line += '\t';
            auto it = fields.find(i);
            if (it != fields.end()) line += it->second;
        }
        return line;
    }
    // The records of a table in key order.
    std::vector<std::vector<uint8_t>> Records(int32_t table, size_t length) {
        std::vector<std::vector<uint8_t>> out;
        // The first read may be answered with 1 or 17 instead of the records. Each of these has
        // its own request to send before reading again, and since the two checks follow one
        // another, a table that answers 1 and then 17 gets both.
        RepoReply r = call(311, table, 0);
        if (r.status == 1) {
            call(103, table, 0);
            r = call(311, table, 0);
        }
        if (r.status == 17) {
            call(102, table, 0);
            r = call(311, table, 0);
        }
        // A failed read and an empty table both give an empty list, so a test that expects no
        // records cannot tell them apart here.
        if (r.status != 0 || r.count <= 0) return out;
        const auto* index = static_cast<const uint8_t*>(GlobalLock(r.block));
        const auto* records = static_cast<const uint8_t*>(GlobalLock(r.records));
        for (int32_t i = 0; i < r.count; ++i) {
            // The index block lists record numbers in key order, while the records lie in their
            // own order in the other block. With length 85 an index entry of 2 means the bytes
            // from 170 to 254, so length must be the exact record size of the table.
            const uint8_t* rec = records + static_cast<size_t>(bytes::load_i32(index, static_cast<size_t>(i) * 4)) * length;
            // The bytes are copied, so the result stays usable after both blocks are unlocked.
            out.emplace_back(rec, rec + length);
        }
        GlobalUnlock(r.records);
        GlobalUnlock(r.block);
        return out;
    }
    // Gives the first record whose trimmed text matches, or nullptr. The pointer leads into the
    // caller's list, so that list must be kept in a variable for as long as the result is used.
    static const std::vector<uint8_t>* ByText(const std::vector<std::vector<uint8_t>>& records, size_t at, size_t width,
                                             const std::string& text) {
        for (const auto& r : records)
            if (bytes::load_trimmed(r.data(), at, width) == text) return &r;
        return nullptr;
    }
};

TEST_F(EmployeeImportTest, EmployeesWithTheirUnitsRolesPhonesAndPasswords) {
    // A unit named "Sales" with key 700 exists before the import. The checks below use that key to
    // tell a reused unit from a newly written one.
    ASSERT_EQ(addOrgRecord(2, [] {
                  std::vector<uint8_t> unit(85, 0);
                  bytes::store_i32(unit.data(), 0, 700);
                  bytes::store_padded(unit.data(), 4, 36, "Sales");
                  return unit;
              }()),
              0);
    const size_t unitsBefore = Records(2, 85).size();
    // ann's line names "Clerk" in fields 5 and 15 and "bob" in fields 33 and 34, to show that
    // repeats are written once. It also refers to bob before his own line comes, so the reference
    // can't be settled while reading ann's line.
    const std::string content =
        "head\r\n" +
        Line({{1, "ann"}, {2, ""}, {4, "Sales"}, {5, "Clerk"}, {6, "Smith"}, {9, "0711"}, {10, ""}, {11, "123"},
              {15, "Clerk"}, {16, "Buyer"}, {29, "Billing"}, {33, "bob"}, {34, "bob"}, {35, "zed"}}) +
        "\r\n" + Line({{1, "ann"}, {2, "again"}}) + "\r\n" + Line({{1, "bob"}, {2, "secret"}, {4, "Depot"}, {13, "Sales"}, {14, "Depot"}});
    Run(content);  // the last line has no line break
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    // The one unit is "Depot", since "Sales" existed; the roles are "Clerk" and "Buyer", and the
    // function is "Billing". ann's second line does not count as an employee.
    EXPECT_EQ(presenter_->boxes()[0].text.find("2 employees imported; 1 units, 2 roles and 1 functions added."), 0u)
        << presenter_->boxes()[0].text;

    const auto employees = Records(26, 483);
    const auto* ann = ByText(employees, 52, 36, "ann");
    const auto* bob = ByText(employees, 52, 36, "bob");
    ASSERT_TRUE(ann && bob);
    // ann's password field is empty, so a default is stored. The "again" on her repeated line must
    // not replace it.
    EXPECT_EQ(bytes::load_trimmed(ann->data(), 88, 36), "tembrick");
    EXPECT_EQ(bytes::load_trimmed(bob->data(), 88, 36), "secret");
    // The middle part of the number is empty and leaves no second dash behind.
    EXPECT_EQ(bytes::load_trimmed(ann->data(), 232, 36), "0711-123");
    EXPECT_EQ(bytes::load_trimmed(ann->data(), 196, 36), "Smith");
    EXPECT_EQ(bytes::load_i32(ann->data(), 40), 700);  // the existing unit
    EXPECT_EQ(bytes::load_i32(ann->data(), 453), 1);

    const auto units = Records(2, 85);
    EXPECT_EQ(units.size(), unitsBefore + 2);  // "Depot" and the function "Billing"
    const auto* depot = ByText(units, 4, 36, "Depot");
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(bytes::load_i32(depot->data(), 40), 700);                          // head unit "Sales"
    // Depot and bob refer to each other by key, here and in the next check, so neither record can
    // be completed before the other one's key is known.
    EXPECT_EQ(bytes::load_i32(depot->data(), 62), bytes::load_i32(bob->data(), 0));  // managed by bob
    EXPECT_EQ(bytes::load_i32(bob->data(), 40), bytes::load_i32(depot->data(), 0));
    const auto* billing = ByText(units, 4, 36, "Billing");
    ASSERT_NE(billing, nullptr);
    // Functions share table 2 with the units. The byte at offset 56 is what sets this record
    // apart.
    EXPECT_EQ((*billing)[56], 2);
    int salesRecords = 0;
    for (const auto& u : units) salesRecords += bytes::load_trimmed(u.data(), 4, 36) == "Sales" ? 1 : 0;
    EXPECT_EQ(salesRecords, 1);  // reused, not written again

    const int32_t annKey = bytes::load_i32(ann->data(), 0);
    int assignments = 0;
    for (const auto& a : Records(27, 32)) assignments += bytes::load_i32(a.data(), 4) == annKey ? 1 : 0;
    EXPECT_EQ(assignments, 2);  // "Clerk" twice and "Buyer": one per distinct role
    std::vector<int> kinds;
    for (const auto& a : Records(67, 25))
        if (bytes::load_i32(a.data(), 4) == annKey) kinds.push_back(a[16]);
    // The order of the kinds follows the key order that Records keeps. bob is named twice but
    // yields a single entry.
    EXPECT_EQ(kinds, (std::vector<int>{0, 1}));  // the function, then bob ("zed" is not in the file)
}

TEST_F(EmployeeImportTest, KnownUserIdIsNotAddedAgain) {
    Run("head\n" + Line({{1, "ann"}}) + "\n");
    // Drops the box of the first run, so that the count below covers the second run alone.
    presenter_->clear();
    Run("head\n" + Line({{1, "ann"}}) + "\n");
    int anns = 0;
    // Counting over all records is needed here, as ByText stops at the first match and would not
    // show a second "ann".
    for (const auto& e : Records(26, 483)) anns += bytes::load_trimmed(e.data(), 52, 36) == "ann" ? 1 : 0;
    EXPECT_EQ(anns, 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("1 employees were already in the organisation"), std::string::npos);
}

TEST_F(EmployeeImportTest, EmptyPasswordTakesTheConfiguredDefault) {
    WritePrivateProfileStringA("Employees", "DefaultPassword", "Kx9-start", "fields.ini");
    Run("head\n" + Line({{1, "cid"}, {2, ""}}) + "\n");
    // A null value removes the key from the profile. This stands before the assertions, so a
    // failing one cannot leave the setting behind for other tests.
    WritePrivateProfileStringA("Employees", "DefaultPassword", nullptr, "fields.ini");
    const auto employees = Records(26, 483);
    const auto* cid = ByText(employees, 52, 36, "cid");
    ASSERT_NE(cid, nullptr);
    EXPECT_EQ(bytes::load_trimmed(cid->data(), 88, 36), "Kx9-start");
}

TEST_F(EmployeeImportTest, RefusedFilesLeaveTheOrganisationUnchanged) {
    struct Case {
        std::string content;
        const char* message;
    };
    const Case cases[] = {
        {"head\n" + Line({{1, "ann"}}) + "\n" + Line({{1, "b\x02ob"}}) + "\n",
         "Reading stopped at line 3: the line holds a control character. Nothing was imported."},
        {"CODEPAGE 866    \nhead\n" + Line({{1, "ann"}}) + "\n", "Can not open file with differnt codepage."},
        {"\n\n", "Error reading header."},
    };
    // Comparing with this count keeps the test independent of the employees the organisation
    // starts with.
    const size_t before = Records(26, 483).size();
    for (const Case& c : cases) {
        presenter_->clear();
        Run(c.content);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.message);
        EXPECT_EQ(presenter_->boxes()[0].caption, "Import Error");
        EXPECT_EQ(Records(26, 483).size(), before);
    }
}

TEST_F(EmployeeImportTest, AFailedRequestStopsTheWritingAndTheSummaryTellsIt) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RefusingRelayProc;
    // The extra window bytes hold the handle of the request block at offset 0, where the relay
    // looks for it.
    wc.cbWndExtra = 8;
    wc.lpszClassName = "StaffRelay";
    RegisterClassA(&wc);
    HWND relay = CreateWindowExA(0, "StaffRelay", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(relay, 0u);
    RealHost() = host_;
    struct Case {
        const char* what;
        // Given as operation, table, nth and status; seen is left out and starts at 0.
        Refusal refusal;
        std::vector<std::string> added;  // user ids found in table 26 afterwards
        int32_t assignmentsAdded;
        // The counts show the order of the writing. In the first case both roles are added
        // although bob1's record is refused, so roles come before that record, and ann1's
        // assignment is already written by then. In the third case the refused request comes after
        // both employees and their assignments.
        const char* summary;
    };
    // Each case imports two employees, the second with its own role; user ids differ per case.
    const Case cases[] = {
        {"the second employee's record refused", {201, 26, 2, 5}, {"ann1"}, 1,
         "1 employees imported; 0 units, 2 roles and 0 functions added.\n"
         "0 employees were already in the organisation; 0 lines without a user id or with a repeated one were left "
         "out.\nWriting to the organisation failed (table 26, status 5); the import stopped there."},
        {"a table refused while loading", {311, 90, 1, 9}, {}, 0,
         "0 employees imported; 0 units, 0 roles and 0 functions added.\n"
         "0 employees were already in the organisation; 0 lines without a user id or with a repeated one were left "
         "out.\nWriting to the organisation failed (table 90, status 9); the import stopped there."},
        {"the employees not written back", {111, 26, 1, 7}, {"ann3", "bob3"}, 2,
         "2 employees imported; 0 units, 2 roles and 0 functions added.\n"
         "0 employees were already in the organisation; 0 lines without a user id or with a repeated one were left "
         "out.\nWriting to the organisation failed (table 26, status 7); the import stopped there."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number makes ann1, ann2 and ann3 different users. With equal ids a later case would
        // find its employees already in the organisation.
        const std::string suffix = std::to_string(++n);
        presenter_->clear();
        // Copying the case's refusal also sets the count of matching requests back to 0.
        Refused() = c.refusal;
        const size_t assignmentsBefore = Records(27, 32).size();
        // The host's request block.
        SetWindowLongA(relay, 0, GetWindowLongA(host_, 0));
        // Without a block the relay could not read the requests and would refuse none of them.
        ASSERT_NE(GetWindowLongA(relay, 0), 0);
        const std::string path = orgFile("staff.txt");
        std::ofstream(path, std::ios::binary)
            << "head\n" + Line({{1, "ann" + suffix}, {5, "Clerk" + suffix}}) + "\n" +
                   Line({{1, "bob" + suffix}, {5, "Buyer" + suffix}}) + "\n";
        presenter_->answerFile(path);
        // The relay takes the host's place here, so the import's requests pass through it.
        Import_employee(0, frame_, relay);
        Refused() = Refusal{};
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.summary);
        EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONERROR, MB_ICONERROR);
        std::vector<std::string> added;
        for (const auto& e : Records(26, 483)) {
            const std::string userId = bytes::load_trimmed(e.data(), 52, 36);
            // The length test comes first because a user id shorter than the suffix would make the
            // start position wrap around, and compare would throw.
            if (userId.size() > suffix.size() && userId.compare(userId.size() - suffix.size(), suffix.size(), suffix) == 0)
                added.push_back(userId);
        }
        // The records come in key order, so the lists in the cases name ann before bob.
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(Records(27, 32).size(), assignmentsBefore + static_cast<size_t>(c.assignmentsAdded));
    }
    // The relay must stop handing messages on before it goes, and later tests start without a host
    // set here.
    RealHost() = 0;
    DestroyWindow(relay);
}

}  // namespace
