// A document holding the organisation sections the import reads back imports into a new
// organisation, which the main program opens and exports again to the same document (compared in
// canonical form).
#include "libs/processxml/processxml.h"

#include "libs/processxml/tests/import_fixture.h"
#include "libs/processxml/tests/kept_documents.h"

#include "libs/processxml/xml_obj.h"
#include "platform/win32/bytes.h"

#include "app/diagram/model/diagram_state.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <tuple>
#include <algorithm>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The document in canonical form, with the blanks between elements dropped.
std::string Canonical(const std::string& path) {
    // Stays empty if the pipe cannot be opened, so a caller comparing against a document it did
    // read sees a difference.
    std::string text;
    // The first xmllint drops the blank text nodes, the second writes canonical XML: attributes in
    // order of name, and an empty element as a start and an end tag. Texts searched for in the
    // result must therefore be spelt that way, not as the fixtures are written. The error stream
    // is joined in for the second command alone.
    const std::string command = "xmllint --noblanks '" + path + "' | xmllint --c14n - 2>&1";
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // The output comes in pieces of at most 4096 bytes; fread gives 0 at the end of the
        // stream, which ends the loop. Each piece is appended by its length, since the buffer has
        // no terminating zero.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Adds to the import fixture a PATH of its own, in force from SetUp to TearDown. The tests built
// on it follow one path: import a document, close and open the organisation, export through the
// answered dialogs, and compare the two documents.
class RoundTripTest : public XmlImportFixture {
protected:
    // The base goes first, because the steps after it write into its folder in_.
    void SetUp() override {
        XmlImportFixture::SetUp();
        // getenv gives a null pointer for a variable that is not set, and a string may not be
        // built from one; savedPath_ then stays empty.
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        // The desktop's opener of the exported document does nothing here.
        fs::create_directory(in_.file("bin"));
        // The script ends at once with status 0, which a caller starting it reads as success.
        in_.write("bin/xdg-open", "#!/bin/sh\nexit 0\n");
        // The script needs its execute permission, or a search of PATH would not run it. The
        // number is octal: all rights for the owner, reading and executing for the others.
        chmod(in_.file("bin/xdg-open").c_str(), 0755);
        // The script's folder goes in front so that it is found before an opener installed on the
        // machine. The former PATH stays behind it, because Canonical still has to find xmllint
        // there. The last argument makes setenv replace the present value.
        setenv("PATH", (in_.file("bin") + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole test program, so without this step later tests
        // would go on with a PATH whose first folder is this test's.
        setenv("PATH", savedPath_.c_str(), 1);
        XmlImportFixture::TearDown();
    }
    // The PATH as SetUp found it; written once there, and used both to build the test's PATH and
    // to put the former one back.
    std::string savedPath_;
};

// Every element and attribute of the sections whose content the import keeps (employees, costs,
// coordinators and unit managers are not read back into a new organisation). The currency is the one
// every new organisation has; the default data structure comes first, as the import makes it first.
const char kOrganisation[] =
    "<OrganizationInfo><OrganizationName Name=\"Round Trip Ltd\"/><OrganizationCurrency><CurrencyName Name=\"US Dollar(United States) - "
    "English\"/></OrganizationCurrency><OrganizationCodePage CodePage=\"1252\"/></OrganizationInfo>"
    "<OrganizationUnits>"
    "<OrganizationUnit><OrganizationUnitName Name=\"Board\"/><OrganizationUnitNotes><Notes>Top of the house</Notes>"
    "</OrganizationUnitNotes></OrganizationUnit>"
    "<OrganizationUnit><OrganizationUnitName Name=\"Sales\"/><HeadOrganization><OrganizationUnitName Name=\"Board\"/>"
    "</HeadOrganization></OrganizationUnit></OrganizationUnits>"
    "<ExternalEntities><ExternalEntity><ExternalEntityName Name=\"Customer\"/></ExternalEntity></ExternalEntities>"
    "<Roles><Role><RoleName Name=\"Clerk\"/></Role></Roles>"
    "<Applications><Application><ApplicationName Name=\"Ledger\"/></Application></Applications>"
    "<Resources><Resource><ResourceName Name=\"Press\"/><ResourceType Type=\"Machine\"/></Resource></Resources>"
    "<Currencies><Currency><CurrencyName Name=\"US Dollar(United States) - English\"/><CurrencySymbol Symbol=\"$\"/>"
    "<CurrencyExchange Value=\"1.000000\"/></Currency></Currencies>";
// The names have to agree with each other and with kOrganisation: Customer, Sales and Clerk are
// entered there, the phi's type Form is repeated under the phi types, and Street is a data field
// before the structure Address uses it. Other tests insert text after exact passages of this
// string, such as the end of the task Check, so a change of spelling here has to be made in their
// search texts too.
const char kProcessData[] =
    "<ExternalProcesses><ExternalProcess><ExternalProcessName Name=\"Audit\"/><ExternalEntityName Name=\"Customer\"/>"
    "</ExternalProcess></ExternalProcesses>"
    "<Tasks><Task><TaskName Name=\"Check\"/><OrganizationUnitName Name=\"Sales\"/><RoleName Name=\"Clerk\"/></Task></Tasks>"
    "<Phis><Phi><PhiName Name=\"Order\"/><PhiType><PhiTypeName Name=\"Form\"/><PhiTypeCategory Category=\"ElectronicDocument\"/>"
    "</PhiType><PhiStates><PhiState><PhiStateName Name=\"Open\"/></PhiState><PhiState><PhiStateName Name=\"Done\"/></PhiState>"
    "</PhiStates></Phi></Phis>"
    "<PhiTypes><PhiType><PhiTypeName Name=\"Form\"/><PhiTypeCategory Category=\"ElectronicDocument\"/></PhiType></PhiTypes>"
    "<Decisions><Decision><DecisionName Name=\"Approved\"/><DecisionType Type=\"Boolean\"/><Choices>"
    "<Choice><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/></Choice><Choice><ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/>"
    "</Choice></Choices></Decision></Decisions>"
    "<DataFields><DataField><DataFieldName Name=\"Default Data Structure\"/><DataFieldType Type=\"Structure\"/></DataField>"
    "<DataField><DataFieldName Name=\"Address\"/><DataFieldType Type=\"Structure\"/></DataField>"
    "<DataField><DataFieldName Name=\"Street\"/><DataFieldArray Count=\"2\"/><DataFieldType Type=\"Char\"/>"
    "<DataFieldSize Count=\"40\"/></DataField></DataFields>"
    "<DataStructures><DataStructure><DataStructureHeaderField><DataFieldName Name=\"Address\"/></DataStructureHeaderField>"
    "<DataStructureElements><DataStructureElement><DataFieldName Name=\"Street\"/><DataFieldType Type=\"Char\"/>"
    "<DataStructureElementAlias Name=\"Line\"/><DataStructureElementArray Count=\"2\"/></DataStructureElement>"
    "</DataStructureElements></DataStructure></DataStructures>";

// The simplest of the round trips, without processes: nothing is left out of the comparison, so
// each element of the two strings above has to come back with the same content and in the same
// order.
TEST_F(RoundTripTest, ImportedOrganisation_ExportsTheSameDocument) {
    const std::string document = ProcessXmlText(kOrganisation, kProcessData);
    // The import's result is 0 when it succeeds. On a failure the texts of the message boxes are
    // printed, since they say more than the number does.
    ASSERT_EQ(Import(document, "RoundTrip", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_fixture.xml");

    // The organisation is closed and opened again before the export, so that the exported document
    // is built from what the import stored and not from what it may still have in memory.
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("RoundTrip/"), "RoundTrip.org", true), 0);
    // The presenter is cleared before the dialog's answer and the file name are given, not after,
    // so that both stand for this export. Box texts printed from here on belong to the export and
    // not to the import.
    presenter_->clear();
    // The export's dialog is answered as a user would, by a click on its OK button. SendMessageA
    // returns only after the click is handled, so the dialog's own code for OK has run by then.
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_exported.xml");
    EXPECT_EQ(Canonical(in_.file("exported.xml")), Canonical(in_.file("fixture.xml")));
}

// A role's and a resource's costs come back with their units and currency, so that a process
// calculated in the new organisation costs what it cost in the first.
TEST_F(RoundTripTest, ImportedOrganisation_KeepsRoleAndResourceCosts) {
    // A copy, because the shared constant must stay as it is for the other tests; the costs are
    // inserted into this copy alone.
    std::string organisation = kOrganisation;
    const std::string dollar = "Currency=\"US Dollar(United States) - English\"";
    const std::string clerk = "<RoleName Name=\"Clerk\"/>";
    // find gives the start of the role's name element, and adding its length moves to the place
    // just behind it, so the costs land inside the Clerk's role. The first match is the right one,
    // since kOrganisation names the Clerk once. The rates differ in value and in unit, 25 per hour
    // and 40 per day, so that a mix-up of the two would show.
    organisation.insert(organisation.find(clerk) + clerk.size(),
                        "<RoleCost><OverAllCost><StandardCost><Cost Value=\"25.000000\" Unit=\"Hour\" " + dollar +
                            "/></StandardCost><OverTimeCost><Cost Value=\"40.000000\" Unit=\"Day\" " + dollar +
                            "/></OverTimeCost></OverAllCost></RoleCost>");
    const std::string press = "<ResourceType Type=\"Machine\"/>";
    // The resource gets a cost per unit alone, which carries a currency but no time unit. Its
    // standard and overtime rates are missing on purpose: they have to come back as 0 with the
    // blank unit.
    organisation.insert(organisation.find(press) + press.size(),
                        "<ResourceCost><OverAllCost><PerUnitCost><Cost Value=\"2.500000\" " + dollar +
                            "/></PerUnitCost></OverAllCost></ResourceCost>");
    ASSERT_EQ(Import(ProcessXmlText(organisation, kProcessData), "Costs", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_costs_fixture.xml");

    // What a cost record should hold, in the order of its bytes: the standard rate at 41 with its
    // unit at 45, the overtime rate at 46 with its unit at 50, and the cost per unit at 51.
    struct Expected {
        const char* name;
        float standard;
        // Units are stored as one-byte codes. The document's Hour is expected as 2 and its Day as
        // 1, while 32 is the code of the blank character and stands for no unit.
        int standardUnit;
        float overtime;
        int overtimeUnit;
        float perUnit;
    };
    // The Press has no rates: their units are blank, as the resources dialog stores them.
    const Expected expected[] = {{"Clerk", 25.0f, 2, 40.0f, 1, 0.0f}, {"Press", 0.0f, 32, 0.0f, 32, 2.5f}};
    // Table 5 holds the currencies: the id in the first four bytes, the name from byte 4.
    const auto currencies = Records(5, "Costs");
    int32_t dollarId = 0;
    // The currency's id is given by the import, so the test looks it up by name instead of
    // expecting a fixed number. The name field is padded, hence the trimmed reading.
    for (const auto& c : currencies)
        if (bytes::load_trimmed(c.data(), 4, 36) == "US Dollar(United States) - English") dollarId = bytes::load_i32(c.data(), 0);
    // 0 is the starting value and means that no currency of that name was found; the comparisons
    // below would then prove nothing.
    ASSERT_NE(dollarId, 0);
    // Roles and resources stand in the same table, so one reading serves both the Clerk and the
    // Press.
    const auto resources = Records(3, "Costs");
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        // Points into the vector resources, which therefore must not change while the pointer is
        // in use.
        const std::vector<uint8_t>* found = nullptr;
        for (const auto& r : resources)
            if (bytes::load_trimmed(r.data(), 4, 36) == e.name) found = &r;
        ASSERT_NE(found, nullptr);
        // The fields follow each other without gaps: a rate of four bytes at 41, its unit at 45,
        // the next rate at 46, its unit at 50, the cost per unit at 51 and the currency at 55. The
        // rates do not lie on four-byte borders, so they are read through the byte helpers and not
        // through a struct.
        EXPECT_FLOAT_EQ(bytes::load_f32(found->data(), 41), e.standard);
        EXPECT_EQ((*found)[45], e.standardUnit);
        EXPECT_FLOAT_EQ(bytes::load_f32(found->data(), 46), e.overtime);
        EXPECT_EQ((*found)[50], e.overtimeUnit);
        EXPECT_FLOAT_EQ(bytes::load_f32(found->data(), 51), e.perUnit);
        // One currency field serves all the costs of a record, and it has to hold the id looked up
        // above.
        EXPECT_EQ(bytes::load_i32(found->data(), 55), dollarId);
    }

    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("Costs/"), "Costs.org", true), 0);
    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    // The records were checked by their bytes; this compares the way back, from the stored codes
    // and numbers to the words and the six decimals of the document.
    EXPECT_EQ(Canonical(in_.file("exported.xml")), Canonical(in_.file("fixture.xml")));
}

// Costs as the roles dialog stores them, exported and imported as a new organisation: each rate
// comes back in its unit, and a cost of 0 (which the document leaves out) with the blank unit the
// dialog gives a cost of 0, not as a cost per week. A rate the document gives without its unit is
// taken per month, as an unknown unit is.
TEST_F(RoundTripTest, RoleCostsExportedAndImportedAgain_KeepTheirUnits_AZeroCostItsBlankUnit) {
    // Only the organisation's sections are given here, as the test needs roles and a currency but
    // no tasks or processes.
    ASSERT_EQ(Import(ProcessXmlText(kOrganisation), "First", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("First/"), "First.org", true), 0);
    // One role as it is stored before the export, and the units expected after the second import.
    // The amounts have no second value, because they must come back as they were.
    struct Costs {
        const char* name;
        float standard;
        uint8_t standardUnit;
        float overtime;
        uint8_t overtimeUnit;
        float perUnit;
        // The units after the round trip. They differ from the stored ones only for a code the
        // document cannot express, as for Month too.
        uint8_t standardUnitBack, overtimeUnitBack;
    };
    // The character code of a blank. A field of zeros would not do for no unit, because 0 is
    // itself a unit code, the week.
    const uint8_t blank = 32;
    // The roles go through the codes 0 to 6: week, day, hour, minute, month and year are 0 to 5
    // and come back unchanged. Month too is stored with 6 and comes back with 4, the month. Where
    // a rate is 0 the unit is blank both ways, even if the other rate has one: Daily has a blank
    // standard unit and 21 per day for overtime. Unpaid has no cost at all.
    const Costs roles[] = {
        {"Manager", 65.0f, 2, 0.0f, blank, 0.0f, 2, blank},
        {"Weekly", 10.0f, 0, 20.0f, 0, 0.0f, 0, 0},
        {"Daily", 0.0f, blank, 21.0f, 1, 0.0f, blank, 1},
        {"Hourly", 12.0f, 2, 0.0f, blank, 1.5f, 2, blank},
        {"By minute", 0.0f, blank, 23.0f, 3, 0.0f, blank, 3},
        {"Monthly", 14.0f, 4, 0.0f, blank, 0.0f, 4, blank},
        {"Yearly", 0.0f, blank, 25.0f, 5, 0.0f, blank, 5},
        {"Month too", 16.0f, 6, 26.0f, 6, 0.0f, 4, 4},
        {"Per unit", 0.0f, blank, 0.0f, blank, 2.5f, blank, blank},
        {"Unpaid", 0.0f, blank, 0.0f, blank, 0.0f, blank, blank},
    };
    // The roles below need a valid currency id, and it is known only after the import has made the
    // currency record.
    int32_t dollar = 0;
    for (const auto& c : Records(5, "First"))
        if (bytes::load_trimmed(c.data(), 4, 36) == "US Dollar(United States) - English") dollar = bytes::load_i32(c.data(), 0);
    ASSERT_NE(dollar, 0);
    // Raised before each use, so the ten roles get the ids 801 to 810. They have to be free in
    // table 3, which already holds what the import made.
    int32_t id = 800;
    for (const Costs& c : roles) {
        // The record starts as 218 zero bytes, so a field not set below is 0. The units have to be
        // set each time for that reason: left at 0 they would say per week.
        std::vector<uint8_t> r(218, 0);
        bytes::store_i32(r.data(), 0, ++id);
        bytes::store_padded(r.data(), 4, 35, c.name);
        // The export writes an entry with this value as a role, which the search for the Manager
        // shows later; the second import has to store the same value again.
        r[40] = 2;
        bytes::store_f32(r.data(), 41, c.standard);
        r[45] = c.standardUnit;
        bytes::store_f32(r.data(), 46, c.overtime);
        r[50] = c.overtimeUnit;
        bytes::store_f32(r.data(), 51, c.perUnit);
        bytes::store_i32(r.data(), 55, dollar);
        // The name is added to the message, as the roles are written in a loop and the line alone
        // would not tell which one failed.
        ASSERT_EQ(addOrgRecord(3, r), 0) << c.name;
    }
    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    // The export reads the roles just added, so it has to run while the organisation First is
    // still open.
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_role_costs_exported.xml");
    ASSERT_EQ(CloseOrganization(), 0);
    std::string exported;
    {
        // Binary reading keeps the bytes as they are in the file, and the stream-buffer iterators
        // do not skip blanks as formatted reading would. The block closes the file before the text
        // is imported.
        std::ifstream file(in_.file("exported.xml"), std::ios::binary);
        exported.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Stops here if the export wrote no roles, as the missing records would otherwise be blamed on
    // the second import.
    ASSERT_NE(exported.find("<RoleName Name=\"Manager\"/>"), std::string::npos);
    // The text goes in under another organisation and another file name, so the first
    // organisation's folder and the exported file are left alone.
    ASSERT_EQ(Import(exported, "Second", "again.xml"), 0) << testing::PrintToString(BoxTexts());

    // Gives a pointer into the vector it is handed, or null when no record has that name. The
    // vector must live as long as the pointer is used, so the results of Records are first kept in
    // variables and not passed in directly.
    auto found = [](const std::vector<std::vector<uint8_t>>& records, const std::string& name) -> const std::vector<uint8_t>* {
        for (const auto& r : records)
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return &r;
        return nullptr;
    };
    const auto second = Records(3, "Second");
    for (const Costs& c : roles) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>* r = found(second, c.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ((*r)[40], 2);
        // The amounts have been through decimal text and back, so they are compared as floats with
        // a small tolerance. The units beside them are single bytes and have to match exactly.
        EXPECT_FLOAT_EQ(bytes::load_f32(r->data(), 41), c.standard);
        EXPECT_EQ((*r)[45], c.standardUnitBack);
        EXPECT_FLOAT_EQ(bytes::load_f32(r->data(), 46), c.overtime);
        EXPECT_EQ((*r)[50], c.overtimeUnitBack);
        EXPECT_FLOAT_EQ(bytes::load_f32(r->data(), 51), c.perUnit);
    }

    // Written by hand: a standard rate without its unit, an overtime cost of 0 with one.
    std::string organisation = kOrganisation;
    const std::string clerk = "<RoleName Name=\"Clerk\"/>";
    // Two cases the export does not produce. They are inserted into the text by hand, at the same
    // place behind the Clerk's name where the costs of the other tests go.
    organisation.insert(organisation.find(clerk) + clerk.size(),
                        "<RoleCost><OverAllCost><StandardCost><Cost Value=\"5.000000\" Currency=\"\"/></StandardCost>"
                        "<OverTimeCost><Cost Value=\"0.000000\" Unit=\"Day\" Currency=\"\"/></OverTimeCost></OverAllCost></RoleCost>");
    ASSERT_EQ(Import(ProcessXmlText(organisation), "Third", "hand.xml"), 0) << testing::PrintToString(BoxTexts());
    const auto third = Records(3, "Third");
    const std::vector<uint8_t>* clerkRecord = found(third, "Clerk");
    ASSERT_NE(clerkRecord, nullptr);
    EXPECT_FLOAT_EQ(bytes::load_f32(clerkRecord->data(), 41), 5.0f);
    // The document gives 5.0 without a unit, and the import takes it per month, code 4. The blank
    // unit is for a cost of 0 only, not for a rate whose unit is missing.
    EXPECT_EQ((*clerkRecord)[45], 4);
    EXPECT_FLOAT_EQ(bytes::load_f32(clerkRecord->data(), 46), 0.0f);
    // A unit that the document does give is kept even beside a cost of 0: Day is stored as 1 and
    // not replaced by the blank.
    EXPECT_EQ((*clerkRecord)[50], 1);
}

// The same with two processes: every element the export writes of their shapes, connectors, data
// flow and view options comes back. Left out of the comparison: the layout cells of connectors and
// shapes, which these documents do not give, so that the import's own layout computes them, and the
// valid-from date, the import's day.
const char kProcesses[] =
    "<Process><ProcessName Name=\"Order\"/><ProcessNotes><Notes>Orders of the shop</Notes></ProcessNotes><ProcessType Type=\"StandardProcess\"/><ExportType Type=\"Process\"/>"
    "<RoleName Name=\"Clerk\"/><OrganizationUnitName Name=\"Sales\"/><DataFlow><InputContainer>"
    "<DataFieldName Name=\"Default Data Structure\"/><InitialValues><InitialValue QualifiedName=\"Address.Street\" Value=\"Main Road 1\"/>"
    "<InitialValue QualifiedName=\"Address\" Value=\"\"/></InitialValues></InputContainer><OutputContainer>"
    "<DataFieldName Name=\"Default Data Structure\"/></OutputContainer><GlobalContainer><DataFieldName Name=\"Address\"/>"
    "<InitialValues><InitialValue QualifiedName=\"Address.Street\" Value=\"Dock\"/></InitialValues></GlobalContainer><DataMapping>"
    "<Mapping><Source><SourceName Name=\"Source\"/></Source><SourceField QualifiedName=\"Address.Street\"/><Target>"
    "<TargetName Name=\"Check\"/><TargetType Type=\"TaskObject\"/></Target><TargetField QualifiedName=\"Address\"/></Mapping>"
    "<Mapping><Source><SourceName Name=\"Check\"/><SourceType Type=\"TaskObject\"/></Source><SourceField QualifiedName=\"Address\"/>"
    "<Target><TargetName Name=\"Check\"/><TargetType Type=\"TaskObject\"/></Target><TargetField QualifiedName=\"Address.Street\"/>"
    "<DirectionType Type=\"Loop\"/></Mapping><Mapping><Source><SourceName Name=\"Check\"/><SourceType Type=\"TaskObject\"/></Source>"
    "<SourceField QualifiedName=\"\"/><Target><TargetName Name=\"Check\"/><TargetType Type=\"TaskObject\"/></Target>"
    "<TargetField QualifiedName=\"\"/><DirectionType Type=\"Default\"/></Mapping><Mapping><Source><SourceName Name=\"Ship\"/>"
    "<SourceType Type=\"TaskObject\"/></Source><SourceField QualifiedName=\"Address.Street\"/><Target>"
    "<TargetName Name=\"GlobalContainer\"/></Target><TargetField QualifiedName=\"Address.Street\"/></Mapping><Mapping><Source>"
    "<SourceName Name=\"Ship\"/><SourceType Type=\"TaskObject\"/></Source><SourceField QualifiedName=\"Address\"/><Target>"
    "<TargetName Name=\"Billing\"/><TargetType Type=\"ProcessObject\"/></Target><TargetField QualifiedName=\"Address\"/></Mapping>"
    "<Mapping><Source><SourceName Name=\"Ship\"/><SourceType Type=\"TaskObject\"/></Source><SourceField QualifiedName=\"Address\"/>"
    "<Target><TargetName Name=\"Sink\"/></Target><TargetField QualifiedName=\"Address\"/></Mapping></DataMapping></DataFlow><ViewOptions><TaskObjectViewOptions><UpperText Text=\"TaskObjectName\"/><LowerText Text=\"ElapsedDuration\"/>"
    "<LowerText Text=\"WorkingDuration\"/></TaskObjectViewOptions><PhiObjectViewOptions>"
    "<UpperText Text=\"PhiObjectName\"/><LowerText Text=\"PhiTypeName\"/></PhiObjectViewOptions>"
    "<ExternalProcessObjectViewOptions><UpperText Text=\"ExternalEntityName\"/>"
    "<LowerText Text=\"ExternalProcessObjectName\"/></ExternalProcessObjectViewOptions><ProcessObjectViewOptions>"
    "<UpperText Text=\"ProcessObjectName\"/><LowerText Text=\"OrganizationUnitName\"/></ProcessObjectViewOptions>"
    "<DecisionObjectViewOptions><UpperText Text=\"DecisionObjectName\"/><LowerText Text=\"ChoiceName\"/>"
    "<LowerText Text=\"ChoicePercent\"/></DecisionObjectViewOptions><ChoiceObjectViewOptions>"
    "<UpperText Text=\"ChoiceObjectName\"/><LowerText Text=\"ChoicePercent\"/></ChoiceObjectViewOptions>"
    "<ExternalEntityObjectViewOptions><UpperText Text=\"ExternalEntityName\"/>"
    "<LowerText Text=\"ExternalEntityObjectName\"/></ExternalEntityObjectViewOptions></ViewOptions><TaskObjects>"
    "<TaskObject><TaskName Name=\"Check\"/><TaskNotes><Notes>Look closely</Notes></TaskNotes><ApplicationName Name=\"Ledger\"/><RoleName Name=\"Clerk\"/><ElapsedDuration>"
    "<Duration Value=\"2.500000\" Unit=\"Hour\"/></ElapsedDuration><WorkingDuration>"
    "<Duration Value=\"1.000000\" Unit=\"Minute\"/></WorkingDuration><TaskInputContainer>"
    "<DataFieldName Name=\"Address\"/><InitialValues><InitialValue QualifiedName=\"Address.Street\" Value=\"Side 2\"/></InitialValues>"
    "</TaskInputContainer><TaskOutputContainer><DataFieldName Name=\"Default Data Structure\"/><InitialValues>"
    "<InitialValue QualifiedName=\"Address\" Value=\"Out\"/></InitialValues></TaskOutputContainer><TaskAutomation>"
    "<StartExecution Type=\"Automatic\"/><EndExecution Type=\"Manual\"/><StartCondition Type=\"WaitAllInputs\"/></TaskAutomation>"
    "<Expiration Type=\"Duration\"><Duration Value=\"3.000000\" Unit=\"Day\"/></Expiration></TaskObject><TaskObject>"
    "<TaskName Name=\"Ship\"/><ElapsedDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/></ElapsedDuration>"
    "<WorkingDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/></WorkingDuration><TaskInputContainer>"
    "<DataFieldName Name=\"Address\"/></TaskInputContainer><TaskOutputContainer>"
    "<DataFieldName Name=\"Address\"/></TaskOutputContainer><TaskAutomation>"
    "<StartExecution Type=\"Manual\"/><EndExecution Type=\"Automatic\"/><StartCondition Type=\"WaitOneInput\"/></TaskAutomation>"
    "<Expiration Type=\"TakenFromInputContainer\"><TakenFromInputContainer QualifiedName=\"Address.Street\"/></Expiration>"
    "</TaskObject><TaskObject><TaskName Name=\"Ship\"/><TaskRN RN=\"01\"/><ElapsedDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/>"
    "</ElapsedDuration><WorkingDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/></WorkingDuration><TaskInputContainer>"
    "<DataFieldName Name=\"Default Data Structure\"/></TaskInputContainer><TaskOutputContainer><DataFieldName Name=\"Default Data Structure\"/>"
    "</TaskOutputContainer><TaskAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/></TaskAutomation></TaskObject>"
    "</TaskObjects><PhiObjects><PhiObject><PhiName Name=\"Order\"/><PhiType><PhiTypeName Name=\"Form\"/>"
    "<PhiTypeCategory Category=\"ElectronicDocument\"/></PhiType><PhiObjectStates><PhiObjectState><PhiStateName Name=\"Open\"/>"
    "<PhiSource><Source><SourceName Name=\"Check\"/><SourceType Type=\"TaskObject\"/></Source></PhiSource></PhiObjectState>"
    "</PhiObjectStates></PhiObject></PhiObjects><ProcessObjects><ProcessObject>"
    "<ProcessName Name=\"Billing\"/><ProcessAutomation><StartExecution Type=\"Automatic\"/><EndExecution Type=\"Automatic\"/>"
    "<StartCondition Type=\"WaitOneInput\"/></ProcessAutomation></ProcessObject></ProcessObjects>"
    "<DecisionObjects><DecisionObject><DecisionName Name=\"Approved\"/><DecisionType Type=\"Boolean\"/><ChoiceObjects>"
    "<ChoiceObject><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/><ChoicePercent Percent=\"70.000000\"/>"
    "</ChoiceObject><ChoiceObject><ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/><ChoicePercent Percent=\"30.000000\"/>"
    "</ChoiceObject></ChoiceObjects></DecisionObject></DecisionObjects><ExternalEntityObjects><ExternalEntityObject>"
    "<ExternalEntityName Name=\"Customer\"/></ExternalEntityObject></ExternalEntityObjects><GoToObjects><GoToObject>"
    "<GoToName Name=\"A1\"/><GoToDescription Description=\"Again\"/><GoToRework Rework=\"Yes\"/></GoToObject></GoToObjects>"
    "<Connectors><Connector><Source><SourceName Name=\"Customer\"/><SourceType Type=\"ExternalEntityObject\"/></Source><Target>"
    "<TargetName Name=\"Check\"/><TargetType Type=\"TaskObject\"/></Target><ConnectorType Type=\"Control\"/></Connector>"
    "<Connector><Source>"
    "<SourceName Name=\"Check\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Approved\"/>"
    "<TargetType Type=\"DecisionObject\"/></Target><ConnectorPhi><PhiName Name=\"Order\"/><PhiLayout><HorizontalCell Count=\"0\"/>"
    "<VerticalCell Count=\"0\"/><Color><Red Count=\"0\"/><Green Count=\"0\"/><Blue Count=\"0\"/></Color></PhiLayout></ConnectorPhi><ConnectorType Type=\"Control\"/></Connector><Connector><Source>"
    "<SourceName Name=\"Approved\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"Ship\"/>"
    "<TargetType Type=\"TaskObject\"/></Target><ConnectorChoice><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/>"
    "</ConnectorChoice><ConnectorType Type=\"Control\"/></Connector><Connector><Source><SourceName Name=\"Ship\"/>"
    "<SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Billing\"/><TargetType Type=\"ProcessObject\"/></Target>"
    "<ConnectorType Type=\"ControlAndData\"/></Connector><Connector><Source><SourceName Name=\"Ship\"/><SourceType Type=\"TaskObject\"/>"
    "</Source><Target><TargetName Name=\"Ship\"/><TargetRN RN=\"01\"/><TargetType Type=\"TaskObject\"/></Target>"
    "<ConnectorType Type=\"Data\"/></Connector><Connector><Source><SourceName Name=\"Approved\"/><SourceType Type=\"DecisionObject\"/>"
    "</Source><Target><TargetName Name=\"A1\"/><TargetType Type=\"GoToObject\"/></Target><ConnectorChoice><ChoiceName Name=\"No\"/>"
    "<ChoiceType Type=\"False\"/></ConnectorChoice><ConnectorType Type=\"Control\"/></Connector></Connectors><AnnotationObjects><AnnotationObject><AnnotationNotes>"
    "<Notes>Check twice</Notes></AnnotationNotes></AnnotationObject></AnnotationObjects></Process><Process>"
    "<ProcessName Name=\"Billing\"/><ProcessType Type=\"LineOfVisibility\"/><ExportType Type=\"Process\"/><DataFlow>"
    "<InputContainer><DataFieldName Name=\"Default Data Structure\"/></InputContainer><OutputContainer>"
    "<DataFieldName Name=\"Default Data Structure\"/></OutputContainer></DataFlow><ViewOptions>"
    "<TaskObjectViewOptions><UpperText Text=\"RoleName\"/><LowerText Text=\"OrganizationUnitName\"/></TaskObjectViewOptions>"
    "<PhiObjectViewOptions><UpperText Text=\"PhiStateName\"/></PhiObjectViewOptions>"
    "<ExternalProcessObjectViewOptions><UpperText Text=\"ExternalEntityName\"/>"
    "<LowerText Text=\"ExternalProcessObjectName\"/></ExternalProcessObjectViewOptions><ProcessObjectViewOptions>"
    "<UpperText Text=\"ProcessObjectName\"/><LowerText Text=\"OrganizationUnitName\"/></ProcessObjectViewOptions>"
    "<DecisionObjectViewOptions><UpperText Text=\"DecisionObjectName\"/><LowerText Text=\"ChoiceName\"/>"
    "<LowerText Text=\"ChoicePercent\"/></DecisionObjectViewOptions><ChoiceObjectViewOptions>"
    "<UpperText Text=\"ChoiceObjectName\"/><LowerText Text=\"ChoicePercent\"/></ChoiceObjectViewOptions>"
    "<ExternalEntityObjectViewOptions><UpperText Text=\"ExternalEntityName\"/>"
    "<LowerText Text=\"ExternalEntityObjectName\"/></ExternalEntityObjectViewOptions></ViewOptions><TaskObjects>"
    "<TaskObject><TaskName Name=\"Invoice\"/><ElapsedDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/>"
    "</ElapsedDuration><WorkingDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/></WorkingDuration>"
    "<TaskInputContainer><DataFieldName Name=\"Default Data Structure\"/></TaskInputContainer><TaskOutputContainer>"
    "<DataFieldName Name=\"Default Data Structure\"/></TaskOutputContainer><TaskAutomation>"
    "<StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/></TaskAutomation></TaskObject></TaskObjects>"
    "<ExternalProcessObjects><ExternalProcessObject><ExternalProcessName Name=\"Audit\"/>"
    "<ExternalEntityName Name=\"Customer\"/><ElapsedDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/>"
    "</ElapsedDuration></ExternalProcessObject></ExternalProcessObjects><Connectors><Connector><Source>"
    "<SourceName Name=\"Invoice\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Audit\"/>"
    "<TargetType Type=\"ExternalProcessObject\"/></Target><ConnectorType Type=\"Control\"/></Connector></Connectors>"
    "</Process>";

// The canonical document without the elements the comparison leaves out.
std::string CanonicalWithout(const std::string& path, const std::vector<std::string>& names) {
    // Works on a copy of the document in memory: the named elements are taken out with all they
    // contain, the rest is saved beside the file and brought into canonical form.
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    // A document that cannot be loaded gives an empty text. Two of them would compare equal, so
    // the tests check the documents by other means first, or look for a certain passage in the
    // result.
    if (!document.load(path.c_str())) return {};
    // After each removal the search starts again at the root, so no position in the changed tree
    // is kept. The loop for a name ends when no element of that name is left, and a name that does
    // not occur costs one search.
    for (const std::string& name : names)
        for (IXMLDOMElement found = XMLObj::FindElement(document.documentElement(), name); found;
             found = XMLObj::FindElement(document.documentElement(), name)) {
            // A node can only be taken out through its parent, so that is fetched first.
            IXMLDOMNode parent = found.parentNode();
            parent.removeChild(found);
        }
    // Saved under a name of its own, as exported.xml.stripped.xml for exported.xml, so the full
    // document stays unchanged for further reading and comparing.
    const std::string stripped = path + ".stripped.xml";
    document.save(stripped.c_str());
    return Canonical(stripped);
}

// The process data the two processes name: kProcessData with the tasks Ship and Invoice, and the
// notes of Check.
std::string ProcessDataOfTheProcesses() {
    // Built anew at each call from a copy, so a test may insert more into its own text without
    // changing that of another.
    std::string processData = kProcessData;
    const std::string check = "<RoleName Name=\"Clerk\"/></Task>";
    // The search text takes in the end of the task, so the two new tasks land behind Check and not
    // inside it. Ship and Invoice have a name only; kProcesses uses them as shapes.
    processData.insert(processData.find(check) + check.size(), "<Task><TaskName Name=\"Ship\"/></Task><Task><TaskName Name=\"Invoice\"/></Task>");
    const std::string checkName = "<Task><TaskName Name=\"Check\"/>";
    // The notes go directly behind the name, where the document has them. The words are the same
    // as in Check's shape in kProcesses, so the task and its shape agree. The position is searched
    // for again, as the insertion before it has changed the text.
    processData.insert(processData.find(checkName) + checkName.size(), "<TaskNotes><Notes>Look closely</Notes></TaskNotes>");
    return processData;
}

// The elements the import lays out anew (these documents give no cells of their shapes, so the phi
// box's cell is laid out anew too), and the valid-from date, the import's day. A go-to has no layout
// element: none may appear.
const std::vector<std::string> kRecomputed = {"ConnectorLayout", "ValidFrom", "TaskObjectLayout", "DecisionObjectLayout", "ExternalProcessObjectLayout",
                                             "ProcessObjectLayout", "ExternalEntityObjectLayout", "AnnotationObjectLayout", "PhiLayout"};

// The full round trip for processes. Both sides lose the same elements before they are compared,
// so this test says nothing about layout; the placed process further down covers that.
TEST_F(RoundTripTest, ImportedProcesses_ExportTheSameDocument) {
    std::string processData = ProcessDataOfTheProcesses();
    // The order of the three parts matters to what they may refer to: the processes use names from
    // the process data, and both use names from the organisation.
    const std::string document = ProcessXmlText(kOrganisation, processData, kProcesses);
    ASSERT_EQ(Import(document, "Processes", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_processes_fixture.xml");

    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("Processes/"), "Processes.org", true), 0);
    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_processes_exported.xml");
    const std::vector<std::string>& recomputed = kRecomputed;
    // Both sides go through the same stripping and canonical writing, so a difference that is left
    // comes from the import or from the export.
    EXPECT_EQ(CanonicalWithout(in_.file("exported.xml"), recomputed), CanonicalWithout(in_.file("fixture.xml"), recomputed));
}

// The notes of a decision shape and of a phi shape come back with the shapes.
TEST_F(RoundTripTest, ImportedProcesses_KeepTheNotesOfDecisionAndPhiShapes) {
    std::string processData = ProcessDataOfTheProcesses();
    const std::string phiName = "<Phi><PhiName Name=\"Order\"/>";
    // The phi's notes are entered twice, here with the phi itself and below with its shape in the
    // process, and in the same words.
    processData.insert(processData.find(phiName) + phiName.size(), "<PhiNotes><Notes>The customer's order</Notes></PhiNotes>");
    std::string processes = kProcesses;
    const std::string decision = "<DecisionObject><DecisionName Name=\"Approved\"/>";
    // The decision's notes stand only with the shape; the entry Approved in the process data gets
    // none. What is found in the export has thus come in with the shape.
    processes.insert(processes.find(decision) + decision.size(), "<DecisionNotes><Notes>Ask the manager</Notes></DecisionNotes>");
    const std::string phi = "<PhiObject><PhiName Name=\"Order\"/>";
    // The phi shape's element has another name than the phi's own entry, so this search cannot
    // meet the text inserted into the process data.
    processes.insert(processes.find(phi) + phi.size(), "<PhiNotes><Notes>The customer's order</Notes></PhiNotes>");
    ASSERT_EQ(Import(ProcessXmlText(kOrganisation, processData, processes), "Notes", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_notes_fixture.xml");

    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("Notes/"), "Notes.org", true), 0);
    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_notes_exported.xml");
    const std::vector<std::string>& recomputed = kRecomputed;
    const std::string exported = CanonicalWithout(in_.file("exported.xml"), recomputed);
    // The notes are looked for by themselves as well, which shows that they take part in the
    // comparison below and that the text compared is not empty.
    EXPECT_NE(exported.find("<DecisionNotes><Notes>Ask the manager</Notes></DecisionNotes>"), std::string::npos);
    EXPECT_EQ(exported, CanonicalWithout(in_.file("fixture.xml"), recomputed));
}

// A process that starts and ends at stops: both stops and their connectors come back, told apart by
// their numbers.
TEST_F(RoundTripTest, ImportedProcesses_KeepTheirStopsAndTheirConnectors) {
    std::string processData = ProcessDataOfTheProcesses();
    std::string processes = kProcesses;
    // The beginning of Billing's list of connectors, the one that starts with the task Invoice.
    // Order's list starts with Customer, so the two cannot be confused.
    const std::string billingConnector = "<Connectors><Connector><Source>"
                                         "<SourceName Name=\"Invoice\"/>";
    const size_t at = processes.rfind(billingConnector);
    ASSERT_NE(at, std::string::npos);
    // A piece made to be put in behind an opened source. It completes that connector, from Stop to
    // Invoice, and then opens a new connector with its source. The text that stood there before,
    // the source Invoice, goes on in the newly opened one, so the list stays well formed with one
    // connector more in front.
    const std::string stop = "<SourceName Name=\"Stop\"/><SourceType Type=\"Stop\"/></Source><Target>"
                             "<TargetName Name=\"Invoice\"/><TargetType Type=\"TaskObject\"/></Target><ConnectorType Type=\"Control\"/>"
                             "</Connector><Connector><Source>";
    // The place is counted from the start of the match, over the opening tags of the list, the
    // connector and the source, and so lies just before Invoice's name.
    processes.insert(at + std::string("<Connectors><Connector><Source>").size(), stop);
    const std::string lastEnd = "</Connector></Connectors></Process>";
    // Searched from the end, since both processes close with the same tags and the new connector
    // belongs to the last one, Billing.
    const size_t last = processes.rfind(lastEnd);
    ASSERT_NE(last, std::string::npos);
    // The length of one closing connector tag leads from the match to the place between the last
    // connector and the end of the list. The second stop has the number 01 and the first has none;
    // that number alone tells the two apart, as both are called Stop.
    processes.insert(last + std::string("</Connector>").size(),
                     "<Connector><Source><SourceName Name=\"Audit\"/><SourceType Type=\"ExternalProcessObject\"/></Source><Target>"
                     "<TargetName Name=\"Stop\"/><TargetRN RN=\"01\"/><TargetType Type=\"Stop\"/></Target>"
                     "<ConnectorType Type=\"Control\"/></Connector>");
    ASSERT_EQ(Import(ProcessXmlText(kOrganisation, processData, processes), "Stops", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_stops_fixture.xml");

    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("Stops/"), "Stops.org", true), 0);
    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_stops_exported.xml");
    const std::vector<std::string>& recomputed = kRecomputed;
    const std::string exported = CanonicalWithout(in_.file("exported.xml"), recomputed);
    // Looks for the end stop with its number, in the canonical spelling with separate end tags. A
    // process exported with one stop for both ends would fail here with a clear cause.
    EXPECT_NE(exported.find("<TargetName Name=\"Stop\"></TargetName><TargetRN RN=\"01\"></TargetRN><TargetType Type=\"Stop\">"), std::string::npos);
    EXPECT_EQ(exported, CanonicalWithout(in_.file("fixture.xml"), recomputed));
}

// A process whose shapes the document places: each shape's layout cell, the phi box's cell on its
// connector. The stops and the go-to have no layout element; the sub-process's own process has none.
const char kPlacedProcess[] =
    "<Process><ProcessName Name=\"Order\"/><ProcessType Type=\"StandardProcess\"/><ExportType Type=\"Process\"/><TaskObjects>"
    "<TaskObject><TaskName Name=\"Check\"/><TaskObjectLayout><HorizontalCell Count=\"3\"/><VerticalCell Count=\"3\"/></TaskObjectLayout>"
    "</TaskObject><TaskObject><TaskName Name=\"Ship\"/><TaskObjectLayout><HorizontalCell Count=\"7\"/><VerticalCell Count=\"1\"/>"
    "</TaskObjectLayout></TaskObject></TaskObjects><ProcessObjects><ProcessObject><ProcessName Name=\"Billing\"/><ProcessObjectLayout>"
    "<HorizontalCell Count=\"9\"/><VerticalCell Count=\"1\"/></ProcessObjectLayout></ProcessObject></ProcessObjects><DecisionObjects>"
    "<DecisionObject><DecisionName Name=\"Approved\"/><DecisionType Type=\"Boolean\"/><DecisionObjectLayout><HorizontalCell Count=\"5\"/>"
    "<VerticalCell Count=\"3\"/></DecisionObjectLayout></DecisionObject></DecisionObjects><ExternalEntityObjects><ExternalEntityObject>"
    "<ExternalEntityName Name=\"Customer\"/><ExternalEntityObjectLayout><HorizontalCell Count=\"1\"/><VerticalCell Count=\"3\"/>"
    "</ExternalEntityObjectLayout></ExternalEntityObject></ExternalEntityObjects><GoToObjects><GoToObject><GoToName Name=\"A1\"/>"
    "</GoToObject></GoToObjects><Connectors>"
    "<Connector><Source><SourceName Name=\"Stop\"/><SourceType Type=\"Stop\"/></Source><Target><TargetName Name=\"Customer\"/>"
    "<TargetType Type=\"ExternalEntityObject\"/></Target></Connector>"
    "<Connector><Source><SourceName Name=\"Customer\"/><SourceType Type=\"ExternalEntityObject\"/></Source><Target>"
    "<TargetName Name=\"Check\"/><TargetType Type=\"TaskObject\"/></Target></Connector>"
    "<Connector><Source><SourceName Name=\"Check\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Approved\"/>"
    "<TargetType Type=\"DecisionObject\"/></Target><ConnectorPhi><PhiName Name=\"Order\"/><PhiLayout><HorizontalCell Count=\"4\"/>"
    "<VerticalCell Count=\"2\"/><Color><Red Count=\"0\"/><Green Count=\"0\"/><Blue Count=\"0\"/></Color></PhiLayout></ConnectorPhi></Connector>"
    "<Connector><Source><SourceName Name=\"Approved\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"Ship\"/>"
    "<TargetType Type=\"TaskObject\"/></Target><ConnectorChoice><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/></ConnectorChoice></Connector>"
    "<Connector><Source><SourceName Name=\"Approved\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"A1\"/>"
    "<TargetType Type=\"GoToObject\"/></Target><ConnectorChoice><ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/></ConnectorChoice></Connector>"
    "<Connector><Source><SourceName Name=\"Ship\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Billing\"/>"
    "<TargetType Type=\"ProcessObject\"/></Target></Connector>"
    "<Connector><Source><SourceName Name=\"Billing\"/><SourceType Type=\"ProcessObject\"/></Source><Target><TargetName Name=\"Stop\"/>"
    "<TargetRN RN=\"01\"/><TargetType Type=\"Stop\"/></Target></Connector></Connectors><AnnotationObjects><AnnotationObject><AnnotationNotes>"
    "<Notes>Check twice</Notes></AnnotationNotes><AnnotationObjectLayout><HorizontalCell Count=\"3\"/><VerticalCell Count=\"0\"/>"
    "</AnnotationObjectLayout></AnnotationObject></AnnotationObjects></Process>";

// A shape as the diagram holds it, cut down to what the tests compare: its kind and the left, top,
// right and bottom edges in pixels. Ids and names are left out, since a second import may number
// things differently.
struct DrawnShape {
    int kind;
    int32_t x1, y1, x2, y2;
    // Needed to compare whole lists with EXPECT_EQ.
    bool operator==(const DrawnShape& o) const { return kind == o.kind && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    // Orders by kind first, then by the left edge and on through the others. Lists of expected
    // shapes have to be written in this order, because DrawnShapesOf sorts its result with it.
    bool operator<(const DrawnShape& o) const { return std::tie(kind, x1, y1, x2, y2) < std::tie(o.kind, o.x1, o.y1, o.x2, o.y2); }
};
// GoogleTest finds this function by the type's namespace and uses it in failure messages, which
// then show the edges instead of raw bytes.
void PrintTo(const DrawnShape& s, std::ostream* out) { *out << "kind " << s.kind << " (" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")"; }

// The shapes and phi boxes of the organisation's process of that name, as its diagram holds them,
// in order; the organisation is opened and stays open.
std::vector<DrawnShape> DrawnShapesOf(const std::string& folder, const std::string& organisation, const std::vector<std::vector<uint8_t>>& processRecords,
                                      const std::string& process) {
    // Comes back empty when the organisation or the process cannot be opened, or the name is not
    // found; a comparison with a list of shapes then fails.
    std::vector<DrawnShape> shapes;
    // The open organisation is closed first, and the new one is opened only if that went well.
    if (CloseOrganization() != 0 || OpenOrganization(folder, organisation, true) != 0) return shapes;
    int32_t id = 0;
    // A process has its id in the first four bytes and its name from byte 141, unlike the entries
    // of the organisation, whose names start at byte 4. If no record fits, id stays 0 and nothing
    // is opened.
    for (const auto& r : processRecords)
        if (bytes::load_trimmed(r.data(), 141, 235) == process) id = bytes::load_i32(r.data(), 0);
    if (id == 0 || OpenProcess(id, nullptr, true, false) != 0) return shapes;
    {
        // The block ends the array's life before CloseProcess below, so no view of the elements
        // outlives the opened process.
        ElementArray array;
        // The connectors stand at the front of the array and the shapes behind them, so the walk
        // starts one place after the last connector.
        for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            // Deleted elements keep their place in the array and have to be passed over; otherwise
            // shapes no longer in the diagram would be listed.
            if (IsElementDeleted(e)) continue;
            // The four edges are the first sixteen bytes of an element, and the kind is the single
            // byte at 20.
            shapes.push_back({e[20], bytes::load_i32(e, 0), bytes::load_i32(e, 4), bytes::load_i32(e, 8), bytes::load_i32(e, 12)});
        }
    }
    // Only the process is closed. The organisation stays open, and the callers go straight on to
    // export it.
    CloseProcess(id);
    // The order in the array is no part of what is compared, so the shapes are put into a fixed
    // one.
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

// Exported and imported again as a new organisation, a process keeps its shapes where they were:
// each shape centred in the cell its layout gives (cells of 136 pixels, the rows below the 23 of the
// toolbar), the stops and the go-to beside the shapes they are linked with (the go-to on the row
// below the decision, whose branch to it leaves at the bottom), and the next export
// writes the same document, connectors and stops included.
TEST_F(RoundTripTest, ExportedAndImportedAgain_TheShapesStayWhereTheyWere) {
    EnsureGuiForTests();
    // The shape Billing in the placed process refers to a process of that name, so Billing's own
    // process is added. strstr gives the rest of kProcesses from there on, which is that one
    // process because it is the last in the string.
    const std::string processes = std::string(kPlacedProcess) + std::strstr(kProcesses, "<Process><ProcessName Name=\"Billing\"/>");
    ASSERT_EQ(Import(ProcessXmlText(kOrganisation, ProcessDataOfTheProcesses(), processes), "Placed", "fixture.xml"), 0)
        << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_placed_fixture.xml");

    // Each centre follows from the cell. For Check in (3, 3) it is 3 * 136 + 68 = 476 across and
    // 23 + 3 * 136 + 68 = 499 down; its edges 442 to 510 and 479 to 519 lie evenly around that.
    // The go-to in (6, 4) has its centre at 884 and 635. The list is in the order of DrawnShape's
    // comparison: by kind, then by the left edge.
    const std::vector<DrawnShape> expected = {
        {1, 442, 479, 510, 519},     // Check in cell (3, 3)
        {1, 986, 207, 1054, 247},    // Ship in (7, 1)
        {4, 1258, 207, 1326, 247},   // the sub-process Billing in (9, 1)
        {5, 170, 484, 238, 514},     // the external entity Customer in (1, 3)
        {6, 598, 349, 626, 377},     // the phi box on Check's connector in (4, 2)
        {8, 723, 474, 773, 524},     // the decision Approved in (5, 3)
        {10, 867, 618, 901, 652},    // the go-to after Approved's bottom branch: (6, 4)
        {11, 43, 479, 93, 519},      // the start before Customer: (0, 3)
        {11, 1403, 207, 1453, 247},  // the end after Billing: (10, 1)
        {13, 446, 61, 506, 121},     // the annotation in (3, 0)
    };
    // Table 45 holds the processes. Its records are read before the call, since the function
    // closes the open organisation as its first step; it leaves Placed open for the export that
    // follows.
    EXPECT_EQ(DrawnShapesOf(in_.file("Placed/"), "Placed.org", Records(45, "Placed"), "Order"), expected);

    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_placed_exported.xml");
    ASSERT_EQ(CloseOrganization(), 0);

    // The first export is the input of the second import, so the cells it was written with have to
    // lead to the same pixels again.
    ASSERT_EQ(Import(in_.read("exported.xml"), "Again", "again.xml"), 0) << testing::PrintToString(BoxTexts());
    // The same list as before: a shift of even one pixel on the way through the document would
    // show. Again stays open for the second export.
    EXPECT_EQ(DrawnShapesOf(in_.file("Again/"), "Again.org", Records(45, "Again"), "Order"), expected);
    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported_again.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported_again.xml"), "round_trip_placed_exported_again.xml");
    // Only the valid-from date, the import's day, may differ.
    const std::string again = CanonicalWithout(in_.file("exported_again.xml"), {"ValidFrom"});
    // Makes sure the layouts and both stops are in the document at all; two exports that both
    // lacked them would still be equal.
    for (const char* element : {"<TaskObjectLayout>", "<PhiLayout>", "<TargetName Name=\"Stop\"></TargetName><TargetRN RN=\"01\">",
                                "<SourceName Name=\"Stop\"></SourceName><SourceType"})
        EXPECT_NE(again.find(element), std::string::npos) << element;
    // Compares export with export and not with the fixture, so the question is whether a second
    // trip through the import changes anything.
    EXPECT_EQ(again, CanonicalWithout(in_.file("exported.xml"), {"ValidFrom"}));
}

// The imported organisation opens in the main program and each imported diagram paints its shapes
// where its records put them, none over another.
TEST_F(RoundTripTest, ImportedDiagrams_PaintWithoutOverlappingShapes) {
    EnsureGuiForTests();
    std::string processData = ProcessDataOfTheProcesses();
    ASSERT_EQ(Import(ProcessXmlText(kOrganisation, processData, kProcesses), "Painted", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("Painted/"), "Painted.org", true), 0);
    // The window class draw_Class must be registered before a window of it can be created in the
    // loop.
    RegisterDiagramEditorClasses();

    // Collects the ids by name, as the import gives them. The map is ordered, so Billing is
    // painted before Order.
    std::map<std::string, int32_t> processes;
    for (const auto& r : Records(45, "Painted")) {
        std::string name = bytes::load_text(r.data(), 141, 235);
        // Cuts the blanks that pad the name. For Order the last other character is at 4, so the
        // text is cut from 5 on. A name of blanks only gives npos, which becomes 0 when 1 is
        // added, and the whole text goes.
        name.erase(name.find_last_not_of(' ') + 1);
        processes[name] = bytes::load_i32(r.data(), 0);
    }
    // Order and Billing; the size also fails if two records share a name, since the map would hold
    // them once.
    ASSERT_EQ(processes.size(), 2u);
    for (const auto& [name, id] : processes) {
        SCOPED_TRACE(name);
        ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
        // The element array below is made without naming a process, so the one opened here has to
        // be the current one, or the shapes of another would be checked against this picture.
        ASSERT_EQ(ProcessSlots().currentId, id);
        HWND view = CreateWindowExA(0, "draw_Class", "", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
        ASSERT_NE(view, 0u);
        RECT client{};
        GetClientRect(view, &client);
        SetWindowPos(view, 0, 0, 0, 2400 - client.right, 900 - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        // Offset 0 of the window's own extra memory takes the id of the process it shows. It is
        // set, along with the diagram's view window, before the messages that make the window work
        // with them.
        SetWindowLongA(view, 0, id);
        CurrentDiagram().viewWindow = view;
        SendMessageA(view, 2024, 0, 0);
        // Marks the whole client area as needing paint, background included, so that the picture
        // shows a full drawing and not an earlier part of one.
        InvalidateRect(view, nullptr, TRUE);
        const RenderedImage image = RenderWindowToImage(view);
        ASSERT_FALSE(image.empty());

        ElementArray array;
        // Without a valid array the loop would find no shapes, and the comparison of shapes would
        // have nothing to do.
        ASSERT_TRUE(array.ok());
        std::vector<RECT> shapes;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            // A deleted element may still hold its old rectangle and would be reported as
            // unpainted or as overlapping.
            if (IsElementDeleted(e)) continue;
            shapes.push_back({bytes::load_i32(e, 0), bytes::load_i32(e, 4), bytes::load_i32(e, 8), bytes::load_i32(e, 12)});
        }
        // An overlap needs two shapes. The smaller process, Billing, has exactly that many in the
        // document: the task Invoice and the external process Audit.
        ASSERT_GE(shapes.size(), 2u);
        for (size_t a = 0; a < shapes.size(); ++a) {
            // The rectangle is taken from the record and laid over the picture, so the check ties
            // the stored place to what was painted there.
            const RECT& r = shapes[a];
            // Drawn: the shape's area is not the background's white alone.
            EXPECT_GT(r.right, r.left);
            EXPECT_GT(r.bottom, r.top);
            // The number of pixels in the rectangle: a shape of 68 by 40 has 2720. At least one of
            // them must not be white, so the test asks whether something is drawn there, not what.
            const int inside = (r.right - r.left) * (r.bottom - r.top);
            EXPECT_LT(image.count(r, RGB(255, 255, 255)), inside) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
            // Starting behind a compares each pair once and no shape with itself.
            for (size_t b = a + 1; b < shapes.size(); ++b) {
                const RECT& o = shapes[b];
                // Two rectangles are apart if one ends before the other begins in at least one
                // direction. Edges that only meet count as apart, because the right and bottom
                // edges are not part of a rectangle.
                EXPECT_TRUE(r.right <= o.left || o.right <= r.left || r.bottom <= o.top || o.bottom <= r.top)
                    << "shapes " << a << " and " << b << " overlap";
            }
        }
        // The diagram's state must not keep the handle of a window that no longer exists, so it is
        // reset before the window is destroyed, and the next process starts without it.
        CurrentDiagram().viewWindow = 0;
        DestroyWindow(view);
        CloseProcess(id);
    }
}

// The conditions of a process come back as they were written: a task's and a sub-process's end
// condition and a Boolean decision's condition (written with both its choices), with a data
// reference through a structure, one scoped to a shape, numbers, texts and NULL.
TEST_F(RoundTripTest, ImportedProcesses_KeepTheirConditions) {
    std::string processData = ProcessDataOfTheProcesses();
    const std::string fields = "</DataFields>";
    // The conditions below calculate with Amount, so it has to be a known data field. It goes in
    // before the end of the list and thus behind Default Data Structure, which must stay first.
    processData.insert(processData.find(fields), "<DataField><DataFieldName Name=\"Amount\"/><DataFieldType Type=\"Int\"/></DataField>");
    // One insertion into kProcesses: the passage it follows, the element's name and the
    // expression.
    struct Condition {
        const char* after;
        const char* element;
        // Already escaped for an XML attribute, as it is pasted into the text. The odd blanks
        // matter: the expression must come back character for character, with the two blanks in IS
        // NULL and the one at its end.
        const char* text;
    };
    // The second passage includes the end of the process automation, because Ship's task has the
    // same start condition and comes earlier in the text; the shorter passage would match there.
    // The two choices get the same expression, since a Boolean decision has one condition that is
    // written with both.
    const Condition conditions[] = {
        {"<StartCondition Type=\"WaitAllInputs\"/>", "EndConditionExpression", "Amount&gt; 100  AND Check_00:Address.Street[1]&lt;&gt; &quot;x&quot; "},
        {"<StartCondition Type=\"WaitOneInput\"/></ProcessAutomation>", "EndConditionExpression", "Amount IS  NULL "},
        {"<ChoicePercent Percent=\"70.000000\"/>", "ChoiceExpression", "(Amount+ 2 )* 3 &gt; 10 "},
        {"<ChoicePercent Percent=\"30.000000\"/>", "ChoiceExpression", "(Amount+ 2 )* 3 &gt; 10 "},
    };
    std::string processes = kProcesses;
    for (const Condition& c : conditions) {
        const std::string after = c.after;
        // Searched for in the text as changed so far, so earlier insertions cannot make the
        // position wrong.
        const size_t at = processes.find(after);
        ASSERT_NE(at, std::string::npos) << after;
        // The sub-process's automation ends there; the task's goes on.
        const size_t insert = after.find("</ProcessAutomation>") != std::string::npos ? at + after.size() - std::strlen("</ProcessAutomation>") : at + after.size();
        // Puts the element directly behind the start condition in both cases, inside the
        // automation it belongs to or inside the choice.
        processes.insert(insert, std::string("<") + c.element + " Text=\"" + c.text + "\"/>");
    }
    ASSERT_EQ(Import(ProcessXmlText(kOrganisation, processData, processes), "Conditions", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_conditions_fixture.xml");
    // Exactly one box is expected. A further message, say about an expression that was not
    // understood, would make the list longer and fail here.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Import XML completed."});

    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("Conditions/"), "Conditions.org", true), 0);
    presenter_->clear();
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(in_.file("exported.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_conditions_exported.xml");
    const std::vector<std::string>& recomputed = kRecomputed;
    const std::string exported = CanonicalWithout(in_.file("exported.xml"), recomputed);
    // Shows that both kinds of condition were written, so a later failure of the comparison is
    // about their text and not about their absence.
    for (const char* element : {"<EndConditionExpression", "<ChoiceExpression"}) EXPECT_NE(exported.find(element), std::string::npos) << element;
    EXPECT_EQ(exported, CanonicalWithout(in_.file("fixture.xml"), recomputed));
}

// A process with a multiple decision whose connectors run through its choice shapes, each line
// with a bend of its own: the line from the decision to the choice shape, the line from the choice
// shape and the line from the phi box. Imported, exported, imported again and exported again, the
// connectors keep those bends, and the second document is the first but for the import's day.
const char kChoiceProcess[] =
    "<Process><ProcessName Name=\"Route\"/><ProcessType Type=\"StandardProcess\"/><ExportType Type=\"Process\"/><TaskObjects>"
    "<TaskObject><TaskName Name=\"Check\"/><TaskObjectLayout><HorizontalCell Count=\"1\"/><VerticalCell Count=\"2\"/></TaskObjectLayout>"
    "</TaskObject><TaskObject><TaskName Name=\"Ship\"/><TaskObjectLayout><HorizontalCell Count=\"7\"/><VerticalCell Count=\"1\"/>"
    "</TaskObjectLayout></TaskObject><TaskObject><TaskName Name=\"Invoice\"/><TaskObjectLayout><HorizontalCell Count=\"7\"/>"
    "<VerticalCell Count=\"4\"/></TaskObjectLayout></TaskObject></TaskObjects><DecisionObjects><DecisionObject>"
    "<DecisionName Name=\"Way\"/><DecisionType Type=\"Multiple\"/><ChoiceObjects><ChoiceObject><ChoiceName Name=\"Fast\"/>"
    "<ChoiceObjectLayout><HorizontalCell Count=\"4\"/><VerticalCell Count=\"1\"/></ChoiceObjectLayout></ChoiceObject><ChoiceObject>"
    "<ChoiceName Name=\"Slow\"/><ChoiceObjectLayout><HorizontalCell Count=\"4\"/><VerticalCell Count=\"4\"/></ChoiceObjectLayout>"
    "</ChoiceObject></ChoiceObjects><DecisionObjectLayout><HorizontalCell Count=\"3\"/><VerticalCell Count=\"2\"/></DecisionObjectLayout>"
    "</DecisionObject></DecisionObjects><Connectors>"
    "<Connector><Source><SourceName Name=\"Check\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"Way\"/>"
    "<TargetType Type=\"DecisionObject\"/></Target><ConnectorType Type=\"Control\"/></Connector>"
    "<Connector><Source><SourceName Name=\"Way\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"Ship\"/>"
    "<TargetType Type=\"TaskObject\"/></Target><ConnectorPhi><PhiName Name=\"Order\"/><PhiLayout><HorizontalCell Count=\"6\"/>"
    "<VerticalCell Count=\"1\"/><Color><Red Count=\"0\"/><Green Count=\"0\"/><Blue Count=\"0\"/></Color></PhiLayout></ConnectorPhi>"
    "<ConnectorChoice><ChoiceName Name=\"Fast\"/></ConnectorChoice><ConnectorType Type=\"Control\"/><ConnectorLayout>"
    "<SourceLineBreak><HorizontalCell Count=\"3\"/><HorizontalCellOffset Amount=\"0.750000\"/></SourceLineBreak>"
    "<ChoiceLineBreak><HorizontalCell Count=\"5\"/><HorizontalCellOffset Amount=\"0.250000\"/></ChoiceLineBreak>"
    "<PhiLineBreak><HorizontalCell Count=\"6\"/><HorizontalCellOffset Amount=\"0.750000\"/></PhiLineBreak></ConnectorLayout></Connector>"
    "<Connector><Source><SourceName Name=\"Way\"/><SourceType Type=\"DecisionObject\"/></Source><Target><TargetName Name=\"Invoice\"/>"
    "<TargetType Type=\"TaskObject\"/></Target><ConnectorChoice><ChoiceName Name=\"Slow\"/></ConnectorChoice>"
    "<ConnectorType Type=\"Control\"/><ConnectorLayout><SourceLineBreak><HorizontalCell Count=\"-1\"/>"
    "<HorizontalCellOffset Amount=\"0.000000\"/></SourceLineBreak><ChoiceLineBreak><HorizontalCell Count=\"6\"/>"
    "<HorizontalCellOffset Amount=\"0.500000\"/></ChoiceLineBreak></ConnectorLayout></Connector></Connectors></Process>";

// Unlike the tests with kRecomputed, this one keeps the connectors' layout in the comparison, as
// the bends are its subject. The first export is checked against written expectations, the second
// against the first.
TEST_F(RoundTripTest, AMultipleDecisionsConnectorsExportedImportedAndExportedAgain_KeepTheirBends) {
    EnsureGuiForTests();
    std::string processData = ProcessDataOfTheProcesses();
    // kProcessData knows only the Boolean decision Approved, so the multiple decision Way is
    // entered here with its two choices. They have a name but no type, where the Boolean ones are
    // True and False.
    processData.insert(processData.find("</Decisions>"), "<Decision><DecisionName Name=\"Way\"/><DecisionType Type=\"Multiple\"/><Choices>"
                                                         "<Choice><ChoiceName Name=\"Fast\"/></Choice><Choice><ChoiceName Name=\"Slow\"/>"
                                                         "</Choice></Choices></Decision>");
    ASSERT_EQ(Import(ProcessXmlText(kOrganisation, processData, kChoiceProcess), "Choices", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_choices_fixture.xml");

    // Opens the named organisation afresh and exports it to the given file. It gives 1 if closing
    // or opening fails and otherwise the export's own result, so the caller can test for 0 in both
    // cases. The organisation is left open, and the caller has to close it before the next import.
    auto exportOf = [&](const std::string& folder, const std::string& organisation, const std::string& file) {
        if (CloseOrganization() != 0 || OpenOrganization(in_.file(folder), organisation, true) != 0) return 1;
        presenter_->clear();
        presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
        presenter_->answerFile(in_.file(file));
        return Create_XML(0, host_);
    };
    ASSERT_EQ(exportOf("Choices/", "Choices.org", "exported.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_choices_exported.xml");
    // The whole document, including its import date, since only single passages are looked for in
    // it.
    const std::string first = Canonical(in_.file("exported.xml"));
    // The layout is searched for together with the choice before it, so a bend written on the
    // wrong connector is noticed. Fast has three breaks, one for each of its lines, all with
    // different values. Slow has no phi box and therefore no break for one, and its column -1 with
    // offset 0 has to come back as it is.
    const std::string layouts[] = {
        "<ChoiceName Name=\"Fast\"></ChoiceName></ConnectorChoice><ConnectorType Type=\"Control\"></ConnectorType><ConnectorLayout>"
        "<SourceLineBreak><HorizontalCell Count=\"3\"></HorizontalCell><HorizontalCellOffset Amount=\"0.750000\"></HorizontalCellOffset>"
        "</SourceLineBreak><ChoiceLineBreak><HorizontalCell Count=\"5\"></HorizontalCell><HorizontalCellOffset Amount=\"0.250000\">"
        "</HorizontalCellOffset></ChoiceLineBreak><PhiLineBreak><HorizontalCell Count=\"6\"></HorizontalCell>"
        "<HorizontalCellOffset Amount=\"0.750000\"></HorizontalCellOffset></PhiLineBreak></ConnectorLayout>",
        "<ChoiceName Name=\"Slow\"></ChoiceName></ConnectorChoice><ConnectorType Type=\"Control\"></ConnectorType><ConnectorLayout>"
        "<SourceLineBreak><HorizontalCell Count=\"-1\"></HorizontalCell><HorizontalCellOffset Amount=\"0.000000\"></HorizontalCellOffset>"
        "</SourceLineBreak><ChoiceLineBreak><HorizontalCell Count=\"6\"></HorizontalCell><HorizontalCellOffset Amount=\"0.500000\">"
        "</HorizontalCellOffset></ChoiceLineBreak></ConnectorLayout>",
    };
    for (const std::string& layout : layouts) EXPECT_NE(first.find(layout), std::string::npos) << layout;

    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(Import(in_.read("exported.xml"), "Again", "again.xml"), 0) << testing::PrintToString(BoxTexts());
    ASSERT_EQ(exportOf("Again/", "Again.org", "exported_again.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported_again.xml"), "round_trip_choices_exported_again.xml");
    ASSERT_EQ(CloseOrganization(), 0);
    // If the second import moved a bend even slightly, the numbers in the second export would
    // differ here, as only the date is left out.
    EXPECT_EQ(CanonicalWithout(in_.file("exported_again.xml"), {"ValidFrom"}), CanonicalWithout(in_.file("exported.xml"), {"ValidFrom"}));
}

// An organisation with two processes (the second a line-of-visibility process), a Boolean decision
// with its conditions, a task's end condition, shapes placed in cells in a colour of their own,
// connectors with bends of their own, a role's and a resource's costs, and employees, one managing a unit and one
// coordinating a role: exported, imported as a new organisation and exported again, the second
// document is the first but for
// - the valid-from date, the import's day;
// - the employees, the unit's manager and the role's coordinator: the import reads an employee but
//   writes no employee record into the new organisation, so neither the employees nor the references
//   to them (OrganizationUnitManager, RoleCoordinator) can be written again.
TEST_F(RoundTripTest, AnOrganisationExportedImportedAndExportedAgain_LosesOnlyTheImportDayAndTheEmployees) {
    EnsureGuiForTests();
    std::string organisation = kOrganisation;
    const std::string dollar = "Currency=\"US Dollar(United States) - English\"";
    const std::string clerk = "<RoleName Name=\"Clerk\"/>";
    // The same costs as in the test of the records, so that roles and resources bring rates, units
    // and a currency into the comparison.
    organisation.insert(organisation.find(clerk) + clerk.size(),
                        "<RoleCost><OverAllCost><StandardCost><Cost Value=\"25.000000\" Unit=\"Hour\" " + dollar +
                            "/></StandardCost><OverTimeCost><Cost Value=\"40.000000\" Unit=\"Day\" " + dollar +
                            "/></OverTimeCost></OverAllCost></RoleCost>");
    const std::string press = "<ResourceType Type=\"Machine\"/>";
    organisation.insert(organisation.find(press) + press.size(),
                        "<ResourceCost><OverAllCost><PerUnitCost><Cost Value=\"2.500000\" " + dollar + "/></PerUnitCost></OverAllCost></ResourceCost>");
    std::string processData = ProcessDataOfTheProcesses();
    // The expressions inserted below refer to Amount, which kProcessData does not have.
    processData.insert(processData.find("</DataFields>"), "<DataField><DataFieldName Name=\"Amount\"/><DataFieldType Type=\"Int\"/></DataField>");

    // A copy of the placed process, which is then filled up with automation, choices, conditions
    // and colours.
    std::string placed = kPlacedProcess;
    // The three parts differ, so that a swap of red and blue would be seen. The decision gets a
    // colour other than the tasks', which shows that each shape keeps its own.
    const std::string red = "<Color><Red Count=\"200\"/><Green Count=\"16\"/><Blue Count=\"32\"/></Color>";
    const std::string green = "<Color><Red Count=\"10\"/><Green Count=\"160\"/><Blue Count=\"20\"/></Color>";
    const std::string choice = "<ChoiceExpression Text=\"(Amount+ 2 )* 3 &gt; 10 \"/>";
    // Each pair is a passage of the text and what goes in front of it. Passages that begin with
    // the end of a layout put the colour inside that layout, behind the cells: the third does so
    // for Check, the fourth for Ship, the last task of the list. The first finds Check by its
    // column 3, and the second puts the choices between the decision's type and its layout.
    const std::string insertions[][2] = {
        {"<TaskObjectLayout><HorizontalCell Count=\"3\"/>",
         "<TaskAutomation><StartExecution Type=\"Automatic\"/><EndExecution Type=\"Manual\"/><StartCondition Type=\"WaitAllInputs\"/>"
         "<EndConditionExpression Text=\"Amount IS  NULL \"/></TaskAutomation>"},
        {"<DecisionObjectLayout>", "<ChoiceObjects><ChoiceObject><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/><ChoicePercent Percent=\"70.000000\"/>" +
                                       choice + "</ChoiceObject><ChoiceObject><ChoiceName Name=\"No\"/><ChoiceType Type=\"False\"/>"
                                       "<ChoicePercent Percent=\"30.000000\"/>" + choice + "</ChoiceObject></ChoiceObjects>"},
        {"</TaskObjectLayout></TaskObject><TaskObject><TaskName Name=\"Ship\"/>", red},
        {"</TaskObjectLayout></TaskObject></TaskObjects>", red},
        {"</DecisionObjectLayout>", green},
    };
    for (const auto& [before, text] : insertions) {
        const size_t at = placed.find(before);
        // A passage that has changed its spelling stops the test here with its text, before
        // anything is inserted at a wrong place.
        ASSERT_NE(at, std::string::npos) << before;
        placed.insert(at, text);
    }
    const std::string processes = placed + std::strstr(kProcesses, "<Process><ProcessName Name=\"Billing\"/>");
    // Not const, because the bends can only be put in once the document is complete: the placed
    // process gives its connectors neither a type nor a layout, and the passages searched for
    // below are first there in the finished text.
    std::string document = ProcessXmlText(organisation, processData, processes);
    // Bends of their own: Customer's line to Check turns halfway through column 2, the line from the
    // phi box on Check's connector three quarters through column 4.
    const std::string bends[][2] = {
        {"<TargetName Name=\"Check\"/><TargetType Type=\"TaskObject\"/></Target><ConnectorType Type=\"Control\"/><ConnectorLayout",
         "><SourceLineBreak><HorizontalCell Count=\"2\"/><HorizontalCellOffset Amount=\"0.500000\"/></SourceLineBreak></ConnectorLayout>"},
        {"</ConnectorPhi><ConnectorType Type=\"Control\"/><ConnectorLayout",
         "><PhiLineBreak><HorizontalCell Count=\"4\"/><HorizontalCellOffset Amount=\"0.750000\"/></PhiLineBreak></ConnectorLayout>"},
    };
    // The passage ends in an empty layout element. Its two closing characters are replaced by a
    // text that starts with the end of the opening tag, then has the line break and then the
    // closing tag, so the empty element becomes one with content.
    for (const auto& [before, layout] : bends) {
        const size_t at = document.find(before + "/>");
        ASSERT_NE(at, std::string::npos) << before;
        document.replace(at + before.size(), 2, layout);
    }
    ASSERT_EQ(Import(document, "First", "fixture.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("fixture.xml"), "round_trip_whole_fixture.xml");
    // The import of this fuller document has nothing to report beyond its completion. The second
    // import, with employees in its document, ends with a longer message.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Import XML completed."});

    // The first organisation's employees: kim in Sales as a Clerk, managing Sales, with sam as the
    // substitute; sam coordinating the Clerks.
    auto idOf = [&](int table, const std::string& name, std::vector<uint8_t>* record) {
        // Finds an entry of the organisation First by name and gives its id, or 0 if there is
        // none. The whole record is copied out as well, because it is written back later with one
        // field changed.
        for (const auto& r : Records(table, "First"))
            if (bytes::load_trimmed(r.data(), 4, 35) == name) {
                *record = r;
                return bytes::load_i32(r.data(), 0);
            }
        return 0;
    };
    std::vector<uint8_t> sales, clerkRecord;
    // Both ids are needed for the references in the employee records; the copies of the two
    // records are kept for the updates further down.
    const int32_t salesId = idOf(2, "Sales", &sales), clerkId = idOf(3, "Clerk", &clerkRecord);
    ASSERT_NE(salesId, 0);
    ASSERT_NE(clerkId, 0);
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("First/"), "First.org", true), 0);
    auto employee = [](int32_t id, const std::string& user) {
        // The record starts as zeros, so an employee has no unit, role or substitute until an id
        // is stored. The user name at 52 is the name the document refers to employees by.
        std::vector<uint8_t> r(483, 0);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 52, 35, user);
        return r;
    };
    std::vector<uint8_t> kim = employee(911, "kim");
    // The references are ids: the unit at 40, the role at 44 and the substitute at 441. The
    // substitute is 912, sam, whose record is added after this one.
    bytes::store_i32(kim.data(), 40, salesId);
    bytes::store_i32(kim.data(), 44, clerkId);
    bytes::store_i32(kim.data(), 48, 3);
    bytes::store_text(kim.data(), 124, 35, "Kim");
    bytes::store_text(kim.data(), 196, 35, "Lee");
    bytes::store_i32(kim.data(), 441, 912);
    ASSERT_EQ(addOrgRecord(26, kim), 0);
    ASSERT_EQ(addOrgRecord(26, employee(912, "sam")), 0);
    // A record that links an employee with a role: its own id first, then kim's id 911 at 4 and
    // the Clerk's at 8.
    std::vector<uint8_t> assignment(32, 0);
    bytes::store_i32(assignment.data(), 0, 931);
    bytes::store_i32(assignment.data(), 4, 911);
    bytes::store_i32(assignment.data(), 8, clerkId);
    ASSERT_EQ(addOrgRecord(27, assignment), 0);
    // Makes kim the manager of Sales. The update hands over the full record, so the copy read
    // before is changed in this one field and its other fields keep their values.
    bytes::store_i32(sales.data(), 62, 911);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 2, sales.data()), 0);
    // Makes sam the coordinator of the role Clerk, in the same way.
    bytes::store_i32(clerkRecord.data(), 80, 912);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 3, clerkRecord.data()), 0);

    // Exports the organisation that is open at the time; opening and closing are left to the
    // caller, because the first export follows directly on the records added above.
    auto exportTo = [&](const std::string& file) {
        presenter_->clear();
        presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
        presenter_->answerFile(in_.file(file));
        return Create_XML(0, host_);
    };
    ASSERT_EQ(exportTo("exported.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported.xml"), "round_trip_whole_exported.xml");
    // The first organisation has to be closed before the second import makes a new one.
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string first = Canonical(in_.file("exported.xml"));
    // What the first document carries, so that the comparison below is a comparison of them.
    const std::string carried[] = {
        "<ProcessType Type=\"LineOfVisibility\">",
        "<EndConditionExpression Text=\"Amount IS  NULL \">",
        "<ChoiceExpression Text=\"(Amount+ 2 )* 3 > 10 \"></ChoiceExpression></ChoiceObject><ChoiceObject>",
        "<RoleCoordinator><EmployeeName UserId=\"sam\"></EmployeeName></RoleCoordinator>",
        "<OrganizationUnitManager><EmployeeName UserId=\"kim\"></EmployeeName></OrganizationUnitManager>",
        "<EmployeeName UserId=\"kim\"></EmployeeName><EmployeeOrganizationUnit><OrganizationUnitName Name=\"Sales\">",
        "<StandardCost><Cost " + dollar + " Unit=\"Hour\" Value=\"25.000000\">",
        "<PerUnitCost><Cost " + dollar + " Value=\"2.500000\">",
        "<TaskObjectLayout><HorizontalCell Count=\"3\"></HorizontalCell><VerticalCell Count=\"3\"></VerticalCell><Color><Red Count=\"200\">",
        "<DecisionObjectLayout><HorizontalCell Count=\"5\"></HorizontalCell><VerticalCell Count=\"3\"></VerticalCell><Color><Red Count=\"10\">",
        "<TargetName Name=\"Check\"></TargetName><TargetType Type=\"TaskObject\"></TargetType></Target><ConnectorType Type=\"Control\"></ConnectorType>"
        "<ConnectorLayout><SourceLineBreak><HorizontalCell Count=\"2\"></HorizontalCell><HorizontalCellOffset Amount=\"0.500000\">",
        "<PhiLineBreak><HorizontalCell Count=\"4\"></HorizontalCell><HorizontalCellOffset Amount=\"0.750000\">",
    };
    // The passages are in canonical spelling, which differs from the fixture: a cost's attributes
    // come as currency, unit and value, and the escaped greater-than sign of the condition is a
    // plain character in an attribute.
    for (const std::string& element : carried) EXPECT_NE(first.find(element), std::string::npos) << element;

    ASSERT_EQ(Import(in_.read("exported.xml"), "Second", "second.xml"), 0) << testing::PrintToString(BoxTexts());
    // What the second organisation lacks is said when it is made.
    ASSERT_FALSE(BoxTexts().empty());
    // The last message names what was not taken over. The numbers follow from the records added
    // above: the employees kim and sam, one manager reference in Sales and one coordinator
    // reference in the Clerk.
    EXPECT_EQ(BoxTexts().back(),
              "Import XML completed.\n\nNot brought in: 2 employees (kim, sam). The process XML import reads employees only as "
              "names that other entries refer to: enter them in the new organisation, or import them from a text file.\n"
              "Left out with them: the manager of 1 organisation unit, the coordinator of 1 role.");
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(in_.file("Second/"), "Second.org", true), 0);
    ASSERT_EQ(exportTo("exported_again.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("exported_again.xml"), "round_trip_whole_exported_again.xml");
    const std::string again = Canonical(in_.file("exported_again.xml"));
    // The second document must not hold these elements at all. Without this check their removal
    // below would also hide references that were written after all.
    for (const char* element : {"<Employees>", "<OrganizationUnitManager>", "<RoleCoordinator>"})
        EXPECT_EQ(again.find(element), std::string::npos) << element;
    // The whole difference allowed between the two documents. An element added here is no longer
    // tested by the comparison, so the list should grow only with a loss that is intended.
    const std::vector<std::string> allowed = {"ValidFrom", "Employees", "OrganizationUnitManager", "RoleCoordinator"};
    // Both documents are stripped by the same list. In the first this takes out the employees and
    // the references to them, in the second only the date is there to remove.
    EXPECT_EQ(CanonicalWithout(in_.file("exported_again.xml"), allowed), CanonicalWithout(in_.file("exported.xml"), allowed));
}

}  // namespace
