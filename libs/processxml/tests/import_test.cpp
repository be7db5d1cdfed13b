// The process XML import through its entry: the checks that come before anything is written (schema,
// connector loops, locale, target folder), the messages and their order, and the records of the new
// organisation (default data structure, decisions and choices, resources, data fields, organisation
// information and currencies).
#include "libs/processxml/processxml.h"

#include "libs/processxml/tests/import_fixture.h"
#include "libs/processxml/tests/kept_documents.h"
#include "libs/processxml/xml_run.h"

#include "platform/testing/beside_program.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

constexpr char kCompleted[] = "Import XML completed.";

class XmlImportTest : public XmlImportFixture {};

std::string Name(const std::vector<uint8_t>& record, size_t at, size_t width) { return bytes::load_trimmed(record.data(), at, width); }

const std::vector<uint8_t>* FindNamed(const std::vector<std::vector<uint8_t>>& records, size_t at, size_t width, const std::string& name) {
    for (const auto& r : records)
        if (Name(r, at, width) == name) return &r;
    return nullptr;
}

TEST_F(XmlImportTest, Import_OutcomesBeforeAnythingIsWritten) {
    const std::string unit = "<OrganizationUnits><OrganizationUnit><OrganizationUnitName Name=\"Sales\"/></OrganizationUnit></OrganizationUnits>";
    auto info = [](int codePage) {
        return "<OrganizationInfo><OrganizationName Name=\"Acme\"/><OrganizationCodePage CodePage=\"" + std::to_string(codePage) +
               "\"/></OrganizationInfo>";
    };
    struct Case {
        const char* what;
        std::string document;
        bool folderFirst;
        std::string message;
        bool written;
    } cases[] = {
        {"no organisation information", ProcessXmlText(unit), false, kCompleted, true},
        {"the system's code page", ProcessXmlText(info(1252) + unit), false, kCompleted, true},
        {"another code page", ProcessXmlText(info(1250) + unit), false,
         "The XML locale is Central European (1250) but the current system locale is Western European (1252). The import process is "
         "aborted.",
         false},
        {"target folder exists", ProcessXmlText(unit), true, "Wrong Path", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        const std::string name = "Org" + std::to_string(++n);
        if (c.folderFirst) fs::create_directory(in_.file(name));
        Import(c.document, name, name + ".xml");
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(fs::exists(OrgFilePath(name)), c.written);
        if (!c.folderFirst) { EXPECT_EQ(fs::exists(in_.file(name)), c.written); }
        if (c.written) {
            ExpectValidAndKeep(in_.file(name + ".xml"), "import_" + name + ".xml");
            const auto settings = Records(1, name);
            ASSERT_EQ(settings.size(), 1u);
            EXPECT_EQ(bytes::load_i32(settings[0].data(), 184), 1252);
        }
    }
}

// A document that cannot be loaded as a process XML document is refused with what made it so: the
// parser's line and reason, or the document type it declares. Nothing is written. A start tag of
// 64,000 attributes (which held the import for 25 s) is refused before the parser reads it, as the
// parser's own bound refuses a document nested too deep.
TEST_F(XmlImportTest, Import_ErrorLoadingTheDocument_NamesItsCause) {
    std::string wide = ProcessXmlText(""), deep = wide;
    std::string attributes, nested;
    for (int i = 0; i < 64000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
    for (int i = 0; i < 300; ++i) nested += "<Deep>";
    wide.insert(wide.find("<BRVL") + 5, attributes);
    deep.insert(deep.find("</BRVL>"), nested);
    const struct {
        const char* what;
        std::string text;
        std::string report;  // the box's beginning
        const char* cause;   // a text the box holds
    } cases[] = {
        {"not well formed", "<BRVL>\n<RepositoryData>", "Error Loading the XML document:\r\n\r\n* Line Number: 2\r\n", "* Reason: "},
        {"a document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE BRVL>\n" + ProcessXmlText("").substr(ProcessXmlText("").find("<BRVL>")),
         "Error Loading the XML document:\r\n\r\n* Reason: ", "DOCTYPE"},
        {"a start tag of 64,000 attributes", wide, "Error Loading the XML document:\r\n\r\n* Line Number: ",
         "* Reason: Excessive attributes in a start tag: more than 1000"},
        {"nested too deep", deep, "Error Loading the XML document:\r\n\r\n* Line Number: ", "* Reason: Excessive depth in document: 256"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        const std::string name = "Unloaded" + std::to_string(++n);
        EXPECT_EQ(Import(c.text, name, name + ".xml"), 1);
        ASSERT_EQ(presenter_->boxes().size(), 1u) << testing::PrintToString(BoxTexts());
        const std::string shown = presenter_->boxes()[0].text;
        EXPECT_EQ(shown.rfind(c.report, 0), 0u) << shown;
        EXPECT_NE(shown.find(c.cause), std::string::npos) << shown;
        EXPECT_FALSE(Written(name));
    }
}

TEST_F(XmlImportTest, Import_SchemaViolation_ReportedWithLineSourceAndReason_NothingWritten) {
    const std::string text = ProcessXmlText("<OrganizationUnits><OrganizationUnit><Wrong/></OrganizationUnit></OrganizationUnits>");
    EXPECT_NE(SchemaViolation((in_.write("bad.xml", text), in_.file("bad.xml"))), "");
    Import(text, "Bad", "bad.xml");
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    const std::string shown = presenter_->boxes()[0].text;
    EXPECT_EQ(shown.rfind("The XML document is not compliant to the Schema:\r\n\r\n* Line Number: 2\r\n* Source Text: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("\r\n* Reason: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Wrong"), std::string::npos) << shown;
    EXPECT_FALSE(Written("Bad"));
}

// A document written on one line: the box names the line and the reason, and of the line only a
// piece of at most 80 characters around the column, "..." marking what is left out (the whole line
// of 276 KB made a box that took seconds to lay out and ran far below the screen).
TEST_F(XmlImportTest, Import_ErrorOnALongLine_ShowsAPieceOfTheLineAroundTheColumn) {
    std::string units;
    for (int i = 0; i < 3300; ++i)
        units += "<OrganizationUnit><OrganizationUnitName Name=\"Unit number " + std::to_string(i) + "\"/></OrganizationUnit>";
    auto oneLine = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text;
    };
    const std::string valid = oneLine(ProcessXmlText("<OrganizationUnits>" + units + "</OrganizationUnits>"));
    std::string broken = valid;
    broken.insert(broken.find("Unit number 1500\"/>") + 17, " Broken=here");  // an attribute without quotes
    std::string invalid = valid;
    invalid.insert(invalid.find("</OrganizationUnits>"), "<OrganizationUnit><Wrong/></OrganizationUnit>");
    ASSERT_GT(broken.size(), 276000u);
    const struct {
        const char* what;
        std::string text;
        const char* report;
        const char* around;  // a text the piece of the line holds
    } cases[] = {
        {"not well formed", broken, "Error Loading the XML document:\r\n\r\n* Line Number: 1\r\n* Source Text: ...", "Broken=here"},
        {"not compliant", invalid, "The XML document is not compliant to the Schema:\r\n\r\n* Line Number: 1\r\n* Source Text: ",
         nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        const std::string name = "OneLine" + std::to_string(++n);
        EXPECT_EQ(Import(c.text, name, name + ".xml"), 1);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        const std::string shown = presenter_->boxes()[0].text;
        EXPECT_EQ(shown.rfind(c.report, 0), 0u) << shown.substr(0, 300);
        const size_t from = shown.find("* Source Text: "), to = shown.find("\r\n* Reason: ");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        const std::string piece = shown.substr(from + 15, to - from - 15);
        EXPECT_LE(piece.size(), 80u + 6) << piece.substr(0, 300);
        EXPECT_EQ(piece.substr(piece.size() - std::min<size_t>(piece.size(), 3)), "...");
        if (c.around) {
            EXPECT_NE(piece.find(c.around), std::string::npos) << piece.substr(0, 300);
        }
        EXPECT_LT(shown.size(), 600u);
        EXPECT_FALSE(Written(name));
    }
}

TEST_F(XmlImportTest, Import_SchemaMissingBesideTheProgram_ErrorLoadingTheSchema) {
    // Put back however the test ends.
    struct SchemaAside {
        std::string schema = BesideTestProgram("Schema.xml");
        SchemaAside() { fs::rename(schema, schema + ".aside"); }
        ~SchemaAside() { fs::rename(schema + ".aside", schema); }
    };
    {
        const SchemaAside aside;
        Import(ProcessXmlText(""), "NoSchema");
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error Loading the Schema"});
    EXPECT_FALSE(Written("NoSchema"));
}

// Without the system data file the import writes nothing: the record layer says what it missed, the
// import that the system files were not found.
TEST_F(XmlImportTest, Import_NoSystemDataFile_SystemFilesNotFound_NothingWritten) {
    const TempFolder empty;
    XmlRun().systemFolder = empty.file("");
    Import(ProcessXmlText("<OrganizationUnits><OrganizationUnit><OrganizationUnitName Name=\"Sales\"/></OrganizationUnit>"
                          "</OrganizationUnits>"),
           "NoSystem");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"could not open syfiles.dat", "System files not found"}));
    EXPECT_FALSE(fs::exists(in_.file("NoSystem")));
}

// The default data structure, decisions with their choices, a resource type and a data type given
// in small letters, a task's role and unit made by name, and the organisation's name and currency.
TEST_F(XmlImportTest, Import_RecordsOfTheNewOrganisation) {
    const std::string organisation =
        "<OrganizationInfo><OrganizationName Name=\"Acme Ltd\"/><OrganizationCurrency><CurrencyName Name=\"Crowns\"/>"
        "</OrganizationCurrency><OrganizationCodePage CodePage=\"1252\"/></OrganizationInfo>"
        "<Resources><Resource><ResourceName Name=\"Press\"/><ResourceType Type=\"machine\"/></Resource></Resources>"
        "<Currencies><Currency><CurrencyName Name=\"Crowns\"/><CurrencySymbol Symbol=\"Cr\"/><CurrencyExchange Value=\"2.500000\"/>"
        "</Currency></Currencies>";
    const std::string processData =
        "<Tasks><Task><TaskName Name=\"Pack\"/><OrganizationUnitName Name=\"Dispatch\"/><RoleName Name=\"Packer\"/></Task></Tasks>"
        "<Decisions>"
        "<Decision><DecisionName Name=\"None\"/><DecisionType Type=\"Boolean\"/></Decision>"
        "<Decision><DecisionName Name=\"Three\"/><DecisionType Type=\"Boolean\"/><Choices>"
        "<Choice><ChoiceName Name=\"A\"/><ChoiceType Type=\"true\"/></Choice><Choice><ChoiceName Name=\"B\"/></Choice>"
        "<Choice><ChoiceName Name=\"C\"/></Choice></Choices></Decision>"
        "<Decision><DecisionName Name=\"Many\"/><DecisionType Type=\"Multiple\"/><Choices>"
        "<Choice><ChoiceName Name=\"X\"/></Choice><Choice><ChoiceName Name=\"X\"/></Choice><Choice><ChoiceName Name=\"Y\"/></Choice>"
        "</Choices></Decision></Decisions>"
        "<DataFields><DataField><DataFieldName Name=\"Amount\"/><DataFieldType Type=\"float\"/></DataField></DataFields>";
    ASSERT_EQ(Import(ProcessXmlText(organisation, processData), "Records", "records.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("records.xml"), "import_records.xml");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompleted});

    const auto fields = Records(58, "Records");
    const auto* structure = FindNamed(fields, 4, 36, "Default Data Structure");
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ((*structure)[121], 2);
    const auto* amount = FindNamed(fields, 4, 36, "Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ((*amount)[40], 2);

    const auto resources = Records(3, "Records");
    ASSERT_NE(FindNamed(resources, 4, 36, "Press"), nullptr);
    EXPECT_EQ((*FindNamed(resources, 4, 36, "Press"))[40], 5);
    const auto* packer = FindNamed(resources, 4, 36, "Packer");
    ASSERT_NE(packer, nullptr);
    EXPECT_EQ((*packer)[40], 2);
    const auto units = Records(2, "Records");
    const auto* dispatch = FindNamed(units, 4, 36, "Dispatch");
    ASSERT_NE(dispatch, nullptr);
    const auto tasks = Records(10, "Records");
    const auto* pack = FindNamed(tasks, 5, 236, "Pack");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(bytes::load_i32(pack->data(), 241), bytes::load_i32(dispatch->data(), 0));
    EXPECT_EQ(bytes::load_i32(pack->data(), 245), bytes::load_i32(packer->data(), 0));
    EXPECT_EQ(bytes::load_i32(pack->data(), 293), 4);
    EXPECT_EQ(bytes::load_i32(pack->data(), 297), 6);

    // Choices by decision: name and truth value.
    const auto decisions = Records(39, "Records");
    const auto choices = Records(47, "Records");
    auto choicesOf = [&](const std::string& decision) {
        std::vector<std::pair<std::string, int>> out;
        const auto* d = FindNamed(decisions, 4, 36, decision);
        if (!d) return out;
        for (const auto& c : choices)
            if (bytes::load_i32(c.data(), 40) == bytes::load_i32(d->data(), 0)) out.emplace_back(Name(c, 4, 36), c[49]);
        return out;
    };
    using Choices = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(choicesOf("None"), (Choices{{"Yes", 1}, {"No", 0}}));
    EXPECT_EQ(choicesOf("Three"), (Choices{{"A", 0}, {"B", 0}}));
    EXPECT_EQ(choicesOf("Many"), (Choices{{"X", 0}, {"Y", 0}}));

    // The organisation's name and currency reach its settings record; the currency is one record.
    const auto currencies = Records(5, "Records");
    const auto* crowns = FindNamed(currencies, 4, 36, "Crowns");
    ASSERT_NE(crowns, nullptr);
    EXPECT_EQ(bytes::load_text(crowns->data(), 40, 5), "Cr");
    EXPECT_FLOAT_EQ(bytes::load_f32(crowns->data(), 45), 2.5f);
    const auto settings = Records(1, "Records");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(bytes::load_trimmed(settings[0].data(), 15, 35), "Acme Ltd");
    EXPECT_EQ(bytes::load_i32(settings[0].data(), 11), bytes::load_i32(crowns->data(), 0));
}

// An element's notes are its own notes element's, never those of a state or choice inside it.
TEST_F(XmlImportTest, Import_NotesOfAStateStayWithTheState) {
    const std::string processData =
        "<Phis><Phi><PhiName Name=\"Order\"/><PhiStates><PhiState><PhiStateName Name=\"Open\"/><PhiStateNotes><Notes>state notes"
        "</Notes></PhiStateNotes></PhiState></PhiStates></Phi></Phis>"
        "<Decisions><Decision><DecisionName Name=\"Pick\"/><DecisionType Type=\"Multiple\"/><Choices><Choice><ChoiceName Name=\"A\"/>"
        "<ChoiceNotes><Notes>choice notes</Notes></ChoiceNotes></Choice></Choices></Decision></Decisions>";
    ASSERT_EQ(Import(ProcessXmlText("", processData), "Notes", "notes.xml"), 0);
    ExpectValidAndKeep(in_.file("notes.xml"), "import_notes.xml");
    const auto phis = Records(12, "Notes");
    ASSERT_EQ(phis.size(), 1u);
    EXPECT_EQ(bytes::load_i32(phis[0].data(), 102), 0);
    const auto choices = Records(47, "Notes");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_NE(bytes::load_i32(choices[0].data(), 55), 0);
    EXPECT_NE(bytes::load_i32(choices[1].data(), 55), 0);
    EXPECT_NE(bytes::load_i32(choices[0].data(), 55), bytes::load_i32(choices[1].data(), 55));
}

// With the workflow description notes chosen, an imported task's notes become its note 4; a phi is
// no workflow object, and its notes stay its general note.
TEST_F(XmlImportTest, Import_WorkflowNotesChosen_APhisNotesStayItsGeneralNote) {
    presenter_->onDialog("#102", [](HWND d) {
        SendMessageA(GetDlgItem(d, 1033), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0);
    });
    const std::string processData =
        "<Tasks><Task><TaskName Name=\"Check\"/><TaskNotes><Notes>Check it</Notes></TaskNotes></Task></Tasks>"
        "<Phis><Phi><PhiName Name=\"Order\"/><PhiNotes><Notes>The order of a customer</Notes></PhiNotes></Phi></Phis>";
    ASSERT_EQ(Import(ProcessXmlText("", processData), "Workflow", "workflow.xml"), 0) << testing::PrintToString(BoxTexts());
    std::map<int32_t, std::string> texts;
    for (const auto& chunk : Records(57, "Workflow")) texts[bytes::load_i32(chunk.data(), 0)] += bytes::load_text(chunk.data(), 8, 128);
    const auto phis = Records(12, "Workflow");
    const auto tasks = Records(10, "Workflow");
    ASSERT_EQ(phis.size(), 1u);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(texts[bytes::load_i32(phis[0].data(), 102)], "<Notes><Note-1>The order of a customer</Note-1></Notes>");
    EXPECT_EQ(texts[bytes::load_i32(tasks[0].data(), 284)], "<Notes><Note4>Check it</Note4></Notes>");
}

// The kind of the imported notes is asked only of a document that holds notes: a document without
// any (or with empty ones only) has nothing to choose, and the question said it had such notes.
TEST_F(XmlImportTest, Import_NotesKindAskedOnlyWhenTheDocumentHoldsNotes) {
    const struct {
        const char* processData;
        int asked;
    } cases[] = {
        {"<Tasks><Task><TaskName Name=\"Pack\"/></Task></Tasks>", 0},
        {"<Tasks><Task><TaskName Name=\"Pack\"/><TaskNotes><Notes></Notes></TaskNotes></Task></Tasks>", 0},
        {"<Tasks><Task><TaskName Name=\"Pack\"/><TaskNotes><Notes>Wrap it</Notes></TaskNotes></Task></Tasks>", 1},
        {"<Phis><Phi><PhiName Name=\"Order\"/><PhiStates><PhiState><PhiStateName Name=\"Open\"/><PhiStateNotes><Notes>"
         "new</Notes></PhiStateNotes></PhiState></PhiStates></Phi></Phis>",
         1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processData);
        int asked = 0;
        presenter_->onDialog("#102", [&asked](HWND d) {
            ++asked;
            SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0);
        });
        const std::string name = "Asked" + std::to_string(++n);
        ASSERT_EQ(Import(ProcessXmlText("", c.processData), name, name + ".xml"), 0) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(Written(name));
    }
}

TEST_F(XmlImportTest, Import_EmployeeNamesItsUnit_UnitMadeOnce_NoEmployeeRecord) {
    const std::string organisation =
        "<Employees><Employee><EmployeeName UserId=\"jdoe\"/><EmployeeOrganizationUnit><OrganizationUnitName Name=\"Back Office\"/>"
        "</EmployeeOrganizationUnit><EmployeeData/></Employee></Employees>";
    ASSERT_EQ(Import(ProcessXmlText(organisation), "Emp", "emp.xml"), 0);
    ExpectValidAndKeep(in_.file("emp.xml"), "import_employee.xml");
    const auto units = Records(2, "Emp");
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(Name(units[0], 4, 36), "Back Office");
    EXPECT_EQ(bytes::load_i32(units[0].data(), 57), 0x00FFFFFF);
    EXPECT_TRUE(Records(26, "Emp").empty());
}

// The import writes no employee record (it reads employees only as names other entries refer to):
// its closing message names the employees it did not bring in, and the references to them that go
// with them. It said "Import XML completed." and nothing else, plain ASCII names or not.
TEST_F(XmlImportTest, Import_EmployeesLeftOut_TheClosingMessageNamesThemAndTheReferencesToThem) {
    const std::string organisation =
        "<OrganizationUnits><OrganizationUnit><OrganizationUnitName Name=\"Depot Nord\"/><OrganizationUnitManager>"
        "<EmployeeName UserId=\"jdupont\"/></OrganizationUnitManager></OrganizationUnit></OrganizationUnits>"
        "<Roles><Role><RoleName Name=\"Magasinier\"/><RoleCoordinator><EmployeeName UserId=\"mmartin\"/></RoleCoordinator></Role></Roles>"
        "<Employees><Employee><EmployeeName UserId=\"jdupont\"/><EmployeeRoles><MainRole><RoleName Name=\"Magasinier\"/></MainRole>"
        "</EmployeeRoles><EmployeeData><FirstName Name=\"Jean\"/></EmployeeData></Employee>"
        "<Employee><EmployeeName UserId=\"mmartin\"/><EmployeeData/><EmployeeSubstitute><EmployeeName UserId=\"jdupont\"/>"
        "</EmployeeSubstitute></Employee></Employees>";
    ASSERT_EQ(Import(ProcessXmlText(organisation), "Staff", "staff.xml"), 0) << testing::PrintToString(BoxTexts());
    ExpectValidAndKeep(in_.file("staff.xml"), "import_employees_left_out.xml");
    EXPECT_TRUE(Records(26, "Staff").empty());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "Import XML completed.\n\nNot brought in: 2 employees (jdupont, mmartin). The process XML import reads "
                              "employees only as names that other entries refer to: enter them in the new organisation, or import "
                              "them from a text file.\nLeft out with them: the manager of 1 organisation unit, the coordinator of 1 role."});
}

}  // namespace
