// The documentation reports of Reportane: what each writes into the document the user names, the
// notices when there is nothing to write, and the file dialog cancelled.
#include "outside/reportane/reportane.h"
#include "outside/reportane/tests/reportane_fixture.h"

#include "app/documents/process_slots.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

namespace {

namespace ou = records::org_unit_table;
namespace rs = records::resource_table;
namespace pu = records::phi_use_record;
namespace pt = records::procedure_table;
namespace ptt = records::phi_type_table;
namespace t83 = records::table_83;

// A cell of a table row as the writer writes it, a head's in bold.
std::string Cell(const std::string& text) { return "\\intbl " + text + "\\cell"; }
std::string Head(const std::string& text) { return "\\intbl {\\b " + text + "}\\cell"; }

class ProcessReportsTest : public ReportaneFixture {
protected:
    void openProcess() {
        processId_ = newProcess("Order Handling");
        ASSERT_NE(processId_, 0);
    }
    void addUnit(int32_t key, const std::string& name) {
        records::RecordBuffer u(ou::size);
        u.set(ou::key, key);
        u.set(ou::name, name);
        addOrgTableRecord(2, u);
    }
    void addRole(int32_t key, const std::string& name, float cost, uint8_t unit) {
        records::RecordBuffer r(rs::size);
        r.set(rs::key, key);
        r.set(rs::name, name);
        r.set(rs::kind, 2);
        r.set(rs::standard_cost, cost);
        r.set(rs::standard_cost_unit, unit);
        addOrgTableRecord(3, r);
    }
    void addProcedure(int32_t key, const std::string& name, const std::string& number, uint8_t kind) {
        records::RecordBuffer p(pt::size);
        p.set(pt::key, key);
        p.set(pt::name, name);
        p.set(pt::number, number);
        p.set(pt::kind, kind);
        p.set(pt::version, "2.1");
        addOrgTableRecord(78, p);
    }
    // Runs the entry with the Save As dialog answered by "<name>.rtf" in the organisation folder;
    // the document written, empty when none was.
    template <class Entry>
    std::string written(const std::string& name, Entry entry, int32_t expected = 0) {
        presenter_->answerFile(orgFile(name));
        EXPECT_EQ(entry(), expected);
        return readFile(orgFile(name + ".rtf"));
    }

    int32_t processId_ = 0;
};

TEST_F(ProcessReportsTest, Tasks_NameRoleUnitDurationsAndRoleCost) {
    openProcess();
    addUnit(4, "Sales");
    addRole(7, "Clerk", 25.5f, 2);
    addProcessRecord(15, 1, element(1, "Approve Order", 1, 7, 4, 2.5f, 1.25f));
    addProcessRecord(15, 1, element(2, "Check Stock", 8));           // a decision: not a task
    addProcessRecord(15, 1, element(3, "50% {Rush} %s\\n", 1, -1));  // no role; the name is data
    const std::string rtf = written("tasks", [&] { return CallTaskReport(0, host_); });
    ASSERT_FALSE(rtf.empty());
    EXPECT_NE(rtf.find(escaped("Tasks of the process Order Handling")), std::string::npos);
    for (const char* head : {"Task", "Role", "Organization Unit", "Elapsed Duration", "Working Duration", "Role Cost"})
        EXPECT_NE(rtf.find(Head(head)), std::string::npos) << head;
    for (const char* cell : {"Approve Order", "Clerk", "Sales", "2.50 Hours", "1.25 Hours", "25.50 per Hour",
                             "50% \\'7bRush\\'7d %s\\'5cn"})
        EXPECT_NE(rtf.find(Cell(cell)), std::string::npos) << cell;
    EXPECT_EQ(rtf.find("Check Stock"), std::string::npos);
    EXPECT_EQ(rtf.substr(rtf.size() - 8), "\\par }\r\n");
    ASSERT_EQ(opened().size(), 1u);  // the path as the dialog gave it, in the program's folder form
    EXPECT_TRUE(opened()[0].ends_with("tasks.rtf")) << opened()[0];
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(presenter_->fileRequests()[0].save);
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
}

TEST_F(ProcessReportsTest, Phis_OfThePhiKindsWithTypeStateAndUses) {
    openProcess();
    records::RecordBuffer type(ptt::size);
    type.set(ptt::key, 3);
    type.set(ptt::name, "Paper");
    addOrgTableRecord(11, type);
    struct Use {
        int32_t key;
        const char* name;
        uint8_t kind;
        char state;
    } const uses[] = {{1, "Order Form", 6, '2'}, {2, "Invoice", 0, '0'}, {3, "Partner Interface", 17, '0'}};
    for (const Use& u : uses) {
        records::RecordBuffer r(pu::size);
        r.set(pu::key, u.key);
        r.set(pu::name, u.name);
        r.set(pu::number_text, "01");
        r.set(pu::state, static_cast<uint8_t>(u.state));
        r.set(pu::use_count, 3);
        r.set(pu::phi_type, u.key == 1 ? 3 : 0);
        r.set(pu::kind, u.kind);
        addProcessRecord(16, 0, r);
    }
    const std::string rtf = written("phis", [&] { return CallPhisReport(0, frame_, host_); });
    EXPECT_NE(rtf.find(escaped("Phis of the process Order Handling")), std::string::npos);
    for (const char* head : {"Phi", "Number", "Phi Type", "State", "Uses"}) EXPECT_NE(rtf.find(Head(head)), std::string::npos) << head;
    for (const char* cell : {"Order Form", "Paper", "2", "3", "01", "Invoice"})
        EXPECT_NE(rtf.find(Cell(cell)), std::string::npos) << cell;
    EXPECT_EQ(rtf.find("Partner Interface"), std::string::npos);
}

TEST_F(ProcessReportsTest, External_EntitiesAndProcessesWithTheirEntity) {
    openProcess();
    addUnit(9, "Bank Co");
    addProcessRecord(15, 1, element(1, "Bank", 5, 0, 9));
    addProcessRecord(15, 1, element(2, "Carrier", 3, 0, 0, 4, 2));
    addProcessRecord(15, 1, element(3, "Partner Billing", 19));
    addProcessRecord(15, 1, element(4, "Pack", 1));
    const std::string rtf = written("external", [&] { return CallExternalReport(0, frame_, host_); });
    for (const char* cell : {"Bank", "External Entity", "Bank Co", "Carrier", "External Process", "4.00 Hours",
                             "2.00 Hours", "Partner Billing"})
        EXPECT_NE(rtf.find(Cell(cell)), std::string::npos) << cell;
    EXPECT_EQ(rtf.find("Pack"), std::string::npos);
}

// With a process, the rules its elements use, each with its users; without one, every rule of the
// organisation. Procedures and policies are no rules.
TEST_F(ProcessReportsTest, BusinessRules_OfTheProcessOrOfTheOrganisation) {
    addProcedure(5, "Credit Check", "BR-1", 1);
    addProcedure(6, "Price Floor", "BR-2", 1);
    addProcedure(7, "Shipping", "P-1", 3);
    std::string rtf = written("org_rules", [&] { return CallBusRulesReport(0, frame_, host_); });
    EXPECT_NE(rtf.find(escaped("Business rules of the organization")), std::string::npos);
    for (const char* cell : {"BR-1", "Credit Check", "2.1", "BR-2", "Price Floor"})
        EXPECT_NE(rtf.find(Cell(cell)), std::string::npos) << cell;
    EXPECT_EQ(rtf.find("Shipping"), std::string::npos);
    EXPECT_EQ(rtf.find("Used By"), std::string::npos);

    openProcess();
    addProcessRecord(15, 1, element(1, "Approve Order", 1));
    addProcessRecord(15, 1, element(2, "Bill", 1));
    const int32_t links[][3] = {{1, 1, 5}, {2, 2, 5}, {3, 2, 7}};
    for (const auto& l : links) {
        records::RecordBuffer r(t83::size);
        r.set(t83::key, l[0]);
        r.set(t83::element, l[1]);
        r.set(t83::procedure, l[2]);
        r.set(t83::linked_kind, l[2] == 7 ? 3 : 1);
        addProcessRecord(83, 0, r);
    }
    rtf = written("rules", [&] { return CallBusRulesReport(0, frame_, host_); });
    EXPECT_NE(rtf.find(escaped("Business rules of the process Order Handling")), std::string::npos);
    EXPECT_NE(rtf.find(Head("Used By")), std::string::npos);
    for (const char* cell : {"Credit Check", "Approve Order\\line Bill"})
        EXPECT_NE(rtf.find(Cell(cell)), std::string::npos) << cell;
    EXPECT_EQ(rtf.find("Price Floor"), std::string::npos);
    EXPECT_EQ(rtf.find("Shipping"), std::string::npos);
}

// Nothing to report, or no process to report on: the user is told so and no file is asked for.
TEST_F(ProcessReportsTest, NothingToReport_SaysSoWithoutAFile) {
    struct Case {
        const char* title;
        bool process;
        int32_t (*entry)(HINSTANCE, HWND, HWND);
        const char* text;
    } const cases[] = {
        {"no process: tasks", false, [](HINSTANCE i, HWND, HWND h) { return CallTaskReport(i, h); },
         "There is no open process to report on."},
        {"no process: phis", false, CallPhisReport, "There is no open process to report on."},
        {"no process: external", false, CallExternalReport, "There is no open process to report on."},
        {"no process: rules", false, CallBusRulesReport, "There are no business rules in this organization."},
        {"tasks", true, [](HINSTANCE i, HWND, HWND h) { return CallTaskReport(i, h); },
         "There are no tasks in this process."},
        {"phis", true, CallPhisReport, "There are no phis in this process."},
        {"external", true, CallExternalReport,
         "There are no external entities or external processes in this process."},
        {"rules", true, CallBusRulesReport, "No business rules are used in this process."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.process && processId_ == 0) openProcess();
        presenter_->clear();
        EXPECT_EQ(c.entry(0, frame_, host_), 1);
        EXPECT_THAT(boxTexts(), testing::ElementsAre(c.text));
    }
    EXPECT_TRUE(presenter_->fileRequests().empty());
    EXPECT_TRUE(opened().empty());
}

TEST_F(ProcessReportsTest, FileDialogCancelled_WritesNothing) {
    openProcess();
    addProcessRecord(15, 1, element(1, "Approve Order", 1));
    presenter_->cancelFile();
    EXPECT_EQ(CallTaskReport(0, host_), 1);
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace
