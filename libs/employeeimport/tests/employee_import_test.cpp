// The employee import into an organisation through the main program's host window: employees with
// their passwords, phones, units, roles and authorisations; repeated and known user ids; units
// that exist reused; the summary; and refused files that leave the organisation unchanged.
#include "libs/employeeimport/employeeimport.h"

#include "libs/tests/host_window_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

class EmployeeImportTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        SetCommWndStaffin(host_);
    }
    // Runs the import on a file of these lines (tab-separated fields given as vectors).
    void Run(const std::string& content) {
        const std::string path = orgFile("staff.txt");
        std::ofstream(path, std::ios::binary) << content;
        presenter_->answerFile(path);
        Import_employee(0, frame_, host_);
    }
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
        RepoReply r = call(311, table, 0);
        if (r.status == 1) {
            call(103, table, 0);
            r = call(311, table, 0);
        }
        if (r.status == 17) {
            call(102, table, 0);
            r = call(311, table, 0);
        }
        if (r.status != 0 || r.count <= 0) return out;
        const auto* index = static_cast<const uint8_t*>(GlobalLock(r.block));
        const auto* records = static_cast<const uint8_t*>(GlobalLock(r.records));
        for (int32_t i = 0; i < r.count; ++i) {
            const uint8_t* rec = records + static_cast<size_t>(bytes::load_i32(index, static_cast<size_t>(i) * 4)) * length;
            out.emplace_back(rec, rec + length);
        }
        GlobalUnlock(r.records);
        GlobalUnlock(r.block);
        return out;
    }
    static const std::vector<uint8_t>* ByText(const std::vector<std::vector<uint8_t>>& records, size_t at, size_t width,
                                             const std::string& text) {
        for (const auto& r : records)
            if (bytes::load_trimmed(r.data(), at, width) == text) return &r;
        return nullptr;
    }
};

TEST_F(EmployeeImportTest, EmployeesWithTheirUnitsRolesPhonesAndPasswords) {
    ASSERT_EQ(addOrgRecord(2, [] {
                  std::vector<uint8_t> unit(85, 0);
                  bytes::store_i32(unit.data(), 0, 700);
                  bytes::store_padded(unit.data(), 4, 36, "Sales");
                  return unit;
              }()),
              0);
    const size_t unitsBefore = Records(2, 85).size();
    const std::string content =
        "head\r\n" +
        Line({{1, "ann"}, {2, ""}, {4, "Sales"}, {5, "Clerk"}, {6, "Smith"}, {9, "0711"}, {10, ""}, {11, "123"},
              {15, "Clerk"}, {16, "Buyer"}, {29, "Billing"}, {33, "bob"}, {34, "bob"}, {35, "zed"}}) +
        "\r\n" + Line({{1, "ann"}, {2, "again"}}) + "\r\n" + Line({{1, "bob"}, {2, "secret"}, {4, "Depot"}, {13, "Sales"}, {14, "Depot"}});
    Run(content);  // the last line has no line break
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text.find("2 employees imported; 1 units, 2 roles and 1 functions added."), 0u)
        << presenter_->boxes()[0].text;

    const auto employees = Records(26, 483);
    const auto* ann = ByText(employees, 52, 36, "ann");
    const auto* bob = ByText(employees, 52, 36, "bob");
    ASSERT_TRUE(ann && bob);
    EXPECT_EQ(bytes::load_trimmed(ann->data(), 88, 36), "tembrick");
    EXPECT_EQ(bytes::load_trimmed(bob->data(), 88, 36), "secret");
    EXPECT_EQ(bytes::load_trimmed(ann->data(), 232, 36), "0711-123");
    EXPECT_EQ(bytes::load_trimmed(ann->data(), 196, 36), "Smith");
    EXPECT_EQ(bytes::load_i32(ann->data(), 40), 700);  // the existing unit
    EXPECT_EQ(bytes::load_i32(ann->data(), 453), 1);

    const auto units = Records(2, 85);
    EXPECT_EQ(units.size(), unitsBefore + 2);  // "Depot" and the function "Billing"
    const auto* depot = ByText(units, 4, 36, "Depot");
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(bytes::load_i32(depot->data(), 40), 700);                          // head unit "Sales"
    EXPECT_EQ(bytes::load_i32(depot->data(), 62), bytes::load_i32(bob->data(), 0));  // managed by bob
    EXPECT_EQ(bytes::load_i32(bob->data(), 40), bytes::load_i32(depot->data(), 0));
    const auto* billing = ByText(units, 4, 36, "Billing");
    ASSERT_NE(billing, nullptr);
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
    EXPECT_EQ(kinds, (std::vector<int>{0, 1}));  // the function, then bob ("zed" is not in the file)
}

TEST_F(EmployeeImportTest, KnownUserIdIsNotAddedAgain) {
    Run("head\n" + Line({{1, "ann"}}) + "\n");
    presenter_->clear();
    Run("head\n" + Line({{1, "ann"}}) + "\n");
    int anns = 0;
    for (const auto& e : Records(26, 483)) anns += bytes::load_trimmed(e.data(), 52, 36) == "ann" ? 1 : 0;
    EXPECT_EQ(anns, 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("1 employees were already in the organisation"), std::string::npos);
}

TEST_F(EmployeeImportTest, EmptyPasswordTakesTheConfiguredDefault) {
    WritePrivateProfileStringA("Employees", "DefaultPassword", "Kx9-start", "fields.ini");
    Run("head\n" + Line({{1, "cid"}, {2, ""}}) + "\n");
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

}  // namespace
