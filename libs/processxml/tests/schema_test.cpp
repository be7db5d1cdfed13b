// The schema installed beside the programs: the smallest document and a document with every element
// of its frame validate; documents that leave out a required element or attribute, put the sections
// in another order or name a value outside a vocabulary are refused.
#include "libs/processxml/tests/kept_documents.h"

#include "platform/testing/beside_program.h"
#include "platform/testing/platform_test.h"

#include <fstream>

namespace {

// Googletest builds a fresh fixture for each test, so the two tests do not share a folder or the
// files written in it.
class SchemaTest : public PlatformTest {
protected:
    // Puts the XML declaration in front of the body, so callers pass markup that starts at the
    // root element; a declaration inside the body would be a second one and break the document.
    // Returns the path under which the checks open the file.
    std::string Write(const std::string& name, const std::string& body) {
        folder_.write(name, "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n" + body);
        return folder_.file(name);
    }
    TempFolder folder_;
};

// One valid document serves both tests: it is checked as it stands, and the refusal cases are made
// by editing its text. Those edits look for exact snippets, quotes and spacing included, so
// rewording an element here means rewording the matching row of the case table. The mixed case of
// mAcHiNe belongs to the valid document.
constexpr char kFullFrame[] =
    "<BRVL><RepositoryData><OrganizationData>"
    "<OrganizationInfo><OrganizationName Name='Acme'/></OrganizationInfo>"
    "<OrganizationUnits><OrganizationUnit><OrganizationUnitName Name='Sales'/><OrganizationUnitRN RN='01'/>"
    "<OrganizationUnitNotes><Notes>n</Notes></OrganizationUnitNotes></OrganizationUnit></OrganizationUnits>"
    "<ExternalEntities><ExternalEntity><ExternalEntityName Name='Bank'/></ExternalEntity></ExternalEntities>"
    "<Roles><Role><RoleName Name='Clerk'/></Role></Roles>"
    "<Applications><Application><ApplicationName Name='Mail'/></Application></Applications>"
    "<Resources><Resource><ResourceName Name='Printer'/><ResourceType Type='mAcHiNe'/></Resource></Resources>"
    "<Employees><Employee><EmployeeName UserId='kim'/><EmployeeNotes><Notes/></EmployeeNotes><EmployeeData/></Employee></Employees>"
    "<Currencies><Currency><CurrencyName Name='Euro'/><CurrencySymbol Symbol='E'/><CurrencyExchange Value='1.000000'/></Currency></Currencies>"
    "</OrganizationData><ProcessData>"
    "<ExternalProcesses><ExternalProcess><ExternalProcessName Name='Audit'/></ExternalProcess></ExternalProcesses>"
    "<Tasks><Task><TaskName Name='Check'/></Task><Task><TaskName Name='Pay'/></Task></Tasks>"
    "<Phis><Phi><PhiName Name='Order'/></Phi></Phis>"
    "<PhiTypes><PhiType><PhiTypeName Name='Form'/><PhiTypeCategory Category='PaperDocument'/></PhiType></PhiTypes>"
    "<Decisions><Decision><DecisionName Name='Amount'/><DecisionType Type='Boolean'/></Decision></Decisions>"
    "<DataFields><DataField><DataFieldName Name='Total'/><DataFieldType Type='Cost'/></DataField></DataFields>"
    "<DataStructures><DataStructure><DataStructureHeaderField><DataFieldName Name='Address'/></DataStructureHeaderField></DataStructure></DataStructures>"
    "</ProcessData></RepositoryData>"
    "<Processes><Process><ProcessName Name='Order Handling'/><ProcessType Type='StandardProcess'/><ExportType Type='Process'/><DataFlow/>"
    "<ViewOptions><TaskObjectViewOptions/><PhiObjectViewOptions/><ExternalProcessObjectViewOptions/><ProcessObjectViewOptions/><DecisionObjectViewOptions/><ChoiceObjectViewOptions/><ExternalEntityObjectViewOptions/></ViewOptions></Process></Processes>"
    "</BRVL>";

TEST_F(SchemaTest, FrameOfTheDocument_Validates) {
    ExpectValidAndKeep(Write("frame.xml", kFullFrame), "frame.xml");
    // Both sections of RepositoryData are present but empty, and Processes is left out altogether.
    ExpectValidAndKeep(Write("smallest.xml", "<BRVL><RepositoryData><OrganizationData/><ProcessData/></RepositoryData></BRVL>"),
                       "smallest.xml");
}

TEST_F(SchemaTest, BrokenDocuments_AreRefused) {
    struct Case {
        const char* what;
        // The first occurrence of from in the frame gives way to to; an empty to deletes it.
        // Removing the Pay name, for example, leaves a second Task with nothing inside.
        std::string from, to;
    } cases[] = {
        {"missing required element", "<TaskName Name='Pay'/>", ""},
        {"missing required element", "<RepositoryData><OrganizationData>", "<RepositoryData>"},
        {"missing required attribute", "<RoleName Name='Clerk'/>", "<RoleName/>"},
        {"employee named by Name", "<EmployeeName UserId='kim'/>", "<EmployeeName Name='kim'/>"},
        {"wrong order", "<Roles><Role><RoleName Name='Clerk'/></Role></Roles>", ""},
        {"wrong order", "<TaskName Name='Check'/>", "<TaskRN RN='01'/><TaskName Name='Check'/>"},
        {"unknown enumeration", "Type='mAcHiNe'", "Type='Gadget'"},
        {"unknown enumeration", "Category='PaperDocument'", "Category='Paper'"},
        {"unknown enumeration", "Type='StandardProcess'", "Type='Standard'"},
        {"empty section", "<Currencies><Currency><CurrencyName Name='Euro'/><CurrencySymbol Symbol='E'/><CurrencyExchange Value='1.000000'/></Currency></Currencies>",
         "<Currencies/>"},
        {"unknown element", "<Phis>", "<Phis><Extra/>"},
    };
    const std::string frame = kFullFrame;
    // Must stay identical to the from text of the Roles row, since the comparison in the loop
    // picks out that row by its text. If they differed, the row would only drop the section and no
    // longer test the order.
    const std::string roles = "<Roles><Role><RoleName Name='Clerk'/></Role></Roles>";
    for (const Case& c : cases) {
        // Several rows share the same what, so the replaced snippet is added to tell them apart in
        // a failure message.
        SCOPED_TRACE(std::string(c.what) + ": " + c.from);
        // Starts from the untouched frame each time, so the edits of one case never carry over
        // into the next.
        std::string body = frame;
        const size_t at = body.find(c.from);
        // A snippet that is no longer in the frame stops the test here; without this check,
        // replace would throw on the npos position.
        ASSERT_NE(at, std::string::npos);
        // The lengths may differ: for the unknown element, the 6 characters of the opening Phis
        // tag become 14.
        body.replace(at, c.from.size(), c.to);
        // Wrong order: the Roles section moved behind the Employees section.
        if (c.from == roles) body.insert(body.find("<Currencies>"), roles);
        // A refusal shows as a non-empty text. EXPECT lets the remaining cases run after one
        // fails.
        EXPECT_NE(SchemaViolation(Write("broken.xml", body)), "");
    }
}

}  // namespace
