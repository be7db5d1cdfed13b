// A document with every section of a process, as the export writes them, validates in the DOM,
// xmllint and python3-xmlschema and imports; each broken copy of it (an element deleted, duplicated,
// misspelt, a value of the wrong type or outside its range, an unknown element, one of the elements
// the export always writes left out) is refused by all three validators, and the import refuses it
// with the validation report naming the line, the element and the reason, writing nothing.
#include "libs/processxml/tests/import_fixture.h"
#include "libs/processxml/tests/kept_documents.h"

#include <gtest/gtest.h>

namespace {

// The data flow and the view options, which the export always writes.
const std::string kBrokenDataFlow =
    "<DataFlow><InputContainer><DataFieldName Name=\"Amount\"/><InitialValues><InitialValue QualifiedName=\"Amount\" Value=\"5\"/>"
    "</InitialValues></InputContainer><DataMapping><Mapping><Source><SourceName Name=\"Source\"/></Source><SourceField QualifiedName=\"Amount\"/>"
    "<Target><TargetName Name=\"Check\"/><TargetType Type=\"TaskObject\"/></Target><TargetField QualifiedName=\"Amount\"/>"
    "</Mapping></DataMapping></DataFlow>";
const std::string kBrokenViewOptions = "<ViewOptions><TaskObjectViewOptions/><PhiObjectViewOptions/><ExternalProcessObjectViewOptions/><ProcessObjectViewOptions/><DecisionObjectViewOptions/><ChoiceObjectViewOptions/><ExternalEntityObjectViewOptions/></ViewOptions>";

// Line 2 holds the organisation and the process's head, each process section a line of its own.
const std::string kBrokenBase = ProcessXmlText(
    "<OrganizationInfo><OrganizationName Name=\"Acme\"/><OrganizationCodePage CodePage=\"1252\"/></OrganizationInfo>"
    "<Roles><Role><RoleName Name=\"Clerk\"/></Role></Roles>"
    "<Employees><Employee><EmployeeName UserId=\"kim\"/><EmployeeData><FirstName Name=\"Kim\"/></EmployeeData></Employee></Employees>"
    "<Currencies><Currency><CurrencyName Name=\"Euro\"/><CurrencySymbol Symbol=\"E\"/><CurrencyExchange Value=\"1.000000\"/></Currency></Currencies>",
    "<DataFields><DataField><DataFieldName Name=\"Amount\"/><DataFieldType Type=\"Int\"/></DataField></DataFields>",
    "<Process><ProcessName Name=\"Order\"/><ProcessType Type=\"StandardProcess\"/><ExportType Type=\"Process\"/>\n"
    "<ValidFrom><DateTime><Date Year=\"2024\" Month=\"01\" Day=\"15\"/><Time Hour=\"08\" Minute=\"30\" Second=\"00\"/></DateTime>"
    "</ValidFrom>" + kBrokenDataFlow + kBrokenViewOptions + "\n"
    "<TaskObjects><TaskObject><TaskName Name=\"Check\"/><RoleName Name=\"Clerk\"/>"
    "<ElapsedDuration><Duration Value=\"1.500000\" Unit=\"Hour\"/></ElapsedDuration>"
    "<WorkingDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/></WorkingDuration>"
    "<TaskInputContainer><DataFieldName Name=\"Amount\"/></TaskInputContainer><TaskOutputContainer/>"
    "<TaskAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Automatic\"/><StartCondition Type=\"WaitAllInputs\"/>"
    "</TaskAutomation><Expiration Type=\"Duration\"><Duration Value=\"2.000000\" Unit=\"Day\"/></Expiration>"
    "<TaskObjectLayout><HorizontalCell Count=\"1\"/><VerticalCell Count=\"2\"/></TaskObjectLayout></TaskObject></TaskObjects>\n"
    "<ExternalProcessObjects><ExternalProcessObject><ExternalProcessName Name=\"Audit\"/>"
    "<ElapsedDuration><Duration Value=\"3.000000\" Unit=\"Week\"/></ElapsedDuration>"
    "<ExternalProcessObjectLayout><HorizontalCell Count=\"4\"/><VerticalCell Count=\"2\"/></ExternalProcessObjectLayout>"
    "</ExternalProcessObject></ExternalProcessObjects>\n"
    "<ProcessObjects><ProcessObject><ProcessName Name=\"Sub\"/><ProcessAutomation><StartExecution Type=\"Automatic\"/>"
    "<EndExecution Type=\"Manual\"/></ProcessAutomation></ProcessObject></ProcessObjects>"
    "<GoToObjects><GoToObject><GoToName Name=\"Again\"/><GoToDescription Description=\"A\"/><GoToRework Rework=\"Yes\"/>"
    "</GoToObject></GoToObjects>\n"
    "<Connectors><Connector><Source><SourceName Name=\"Check\"/><SourceType Type=\"TaskObject\"/></Source><Target>"
    "<TargetName Name=\"Audit\"/><TargetType Type=\"ExternalProcessObject\"/></Target><ConnectorType Type=\"Control\"/>"
    "<ConnectorLayout><SourceLineBreak><HorizontalCell Count=\"2\"/><HorizontalCellOffset Amount=\"0.500000\"/></SourceLineBreak>"
    "</ConnectorLayout></Connector></Connectors></Process>");

// Adds nothing to the import fixture; it only gives these tests a suite name of their own.
class BrokenDocumentsTest : public XmlImportFixture {};

// Baseline for the broken copies below: a refused copy proves something about its one change only
// if the unchanged document is accepted by the same validators and by the import.
TEST_F(BrokenDocumentsTest, WholeProcess_ValidInEveryValidator_Imports) {
    in_.write("whole.xml", kBrokenBase);
    // The helper gives back the paths that were refused, so an empty list means the document was
    // accepted.
    EXPECT_EQ(RefusedByXmllint({in_.file("whole.xml")}), std::vector<std::string>{});
    EXPECT_EQ(RefusedByXmlschema({in_.file("whole.xml")}), std::vector<std::string>{});
    ExpectValidAndKeep(in_.file("whole.xml"), "broken_base.xml");
    // Import gives 0 when the document was brought in. The texts of the message boxes are printed
    // on failure, because they hold the reason for a refusal.
    ASSERT_EQ(Import(kBrokenBase, "Whole", "whole.xml"), 0) << testing::PrintToString(BoxTexts());
    // Has to be an ASSERT: the next line reads the first box and must not run on an empty list.
    ASSERT_EQ(BoxTexts().size(), 1u);
    // rfind with position 0 matches at the start of the text only, so this is a prefix check and
    // whatever follows the sentence about the employee is left open. The import succeeds although
    // the employee kim is not brought in; the box tells the user so.
    EXPECT_EQ(BoxTexts()[0].rfind("Import XML completed.\n\nNot brought in: 1 employee (kim).", 0), 0u) << BoxTexts()[0];
}

// Each case makes one replacement in a fresh copy of the base and states where the report must
// point. A missing element is noticed at the element found in its place: without ProcessType the
// report names ExportType. If the missing element was the last child, the parent is named instead:
// without CurrencyExchange that is Currency. A surplus, misspelt or mistyped element is named
// itself.
TEST_F(BrokenDocumentsTest, EachBrokenCopy_RefusedByBothValidatorsAndTheImport) {
    struct Case {
        const char* what;
        // Only the first occurrence of `from` in the base is replaced, so it must be long enough
        // to hit the intended place first. An empty `to` deletes the text.
        std::string from, to;
        int line;
        const char* element;  // named in the report
    } cases[] = {
        {"deleted process type", "<ProcessType Type=\"StandardProcess\"/>", "", 2, "ExportType"},
        {"deleted export type", "<ExportType Type=\"Process\"/>", "", 3, "ValidFrom"},
        {"deleted data flow", kBrokenDataFlow, "", 3, "ViewOptions"},
        {"deleted view options", kBrokenViewOptions, "", 4, "TaskObjects"},
        {"deleted container field", "<InputContainer><DataFieldName Name=\"Amount\"/>", "<InputContainer>", 3, "InitialValues"},
        {"deleted start execution", "<StartExecution Type=\"Manual\"/>", "", 4, "EndExecution"},
        {"deleted mapping field", "<SourceField QualifiedName=\"Amount\"/>", "", 3, "Target"},
        {"deleted duration", "<Duration Value=\"3.000000\" Unit=\"Week\"/>", "", 5, "ElapsedDuration"},
        {"deleted currency symbol", "<CurrencySymbol Symbol=\"E\"/>", "", 2, "CurrencyExchange"},
        {"deleted currency exchange", "<CurrencyExchange Value=\"1.000000\"/>", "", 2, "Currency"},
        {"deleted employee data", "<EmployeeData><FirstName Name=\"Kim\"/></EmployeeData>", "", 2, "Employee"},
        {"deleted connector type", "<ConnectorType Type=\"Control\"/>", "", 7, "ConnectorLayout"},
        {"deleted connector layout", "<ConnectorLayout><SourceLineBreak><HorizontalCell Count=\"2\"/><HorizontalCellOffset Amount=\"0.500000\"/>"
         "</SourceLineBreak></ConnectorLayout>", "", 7, "Connector"},
        {"duplicated process type", "<ProcessType Type=\"StandardProcess\"/>",
         "<ProcessType Type=\"StandardProcess\"/><ProcessType Type=\"StandardProcess\"/>", 2, "ProcessType"},
        {"duplicated task name", "<TaskName Name=\"Check\"/>", "<TaskName Name=\"Check\"/><TaskName Name=\"Check\"/>", 4, "TaskName"},
        {"duplicated automation", "<ProcessAutomation>", "<ProcessAutomation><StartExecution Type=\"Manual\"/>", 6, "StartExecution"},
        {"misspelt process type", "<ProcessType ", "<ProcesType ", 2, "ProcesType"},
        {"misspelt layout cell", "<HorizontalCell Count=\"1\"/>", "<HorizontalCel Count=\"1\"/>", 4, "HorizontalCel"},
        {"misspelt sub-process name", "<ProcessName Name=\"Sub\"/>", "<ProcesName Name=\"Sub\"/>", 6, "ProcesName"},
        {"misspelt external entity", "<ExternalProcessName Name=\"Audit\"/>", "<ExternalProccessName Name=\"Audit\"/>", 5, "ExternalProccessName"},
        {"mistyped duration", "Value=\"1.500000\"", "Value=\"one and a half\"", 4, "Duration"},
        {"mistyped unit", "Unit=\"Week\"", "Unit=\"Fortnight\"", 5, "Duration"},
        {"mistyped cell", "<VerticalCell Count=\"2\"/></TaskObjectLayout>", "<VerticalCell Count=\"two\"/></TaskObjectLayout>", 4, "VerticalCell"},
        {"mistyped execution", "<EndExecution Type=\"Automatic\"/>", "<EndExecution Type=\"Sometimes\"/>", 4, "EndExecution"},
        {"mistyped expiration", "<Expiration Type=\"Duration\">", "<Expiration Type=\"Soon\">", 4, "Expiration"},
        {"mistyped rework", "Rework=\"Yes\"", "Rework=\"Often\"", 6, "GoToRework"},
        {"unknown element in a task", "<TaskOutputContainer/>", "<TaskOutputContainer/><Priority Level=\"1\"/>", 4, "Priority"},
        {"unknown element in the data flow", "</DataMapping>", "</DataMapping><Extra/>", 3, "Extra"},
        // The parts of the valid-from date and time and the code page, typed as the ranges they are.
        {"month 13", "Month=\"01\"", "Month=\"13\"", 3, "Date"},
        {"month 0", "Month=\"01\"", "Month=\"00\"", 3, "Date"},
        {"year with a letter", "Year=\"2024\"", "Year=\"20x4\"", 3, "Date"},
        {"day 32", "Day=\"15\"", "Day=\"32\"", 3, "Date"},
        {"hour 25", "Hour=\"08\"", "Hour=\"25\"", 3, "Time"},
        {"minute 60", "Minute=\"30\"", "Minute=\"60\"", 3, "Time"},
        {"minute in words", "Minute=\"30\"", "Minute=\"half\"", 3, "Time"},
        {"code page in words", "CodePage=\"1252\"", "CodePage=\"twelve-fifty-two\"", 2, "OrganizationCodePage"},
        {"code page beyond 65535", "CodePage=\"1252\"", "CodePage=\"70000\"", 2, "OrganizationCodePage"},
        // The elements the export always writes.
        {"deleted task's elapsed duration", "<ElapsedDuration><Duration Value=\"1.500000\" Unit=\"Hour\"/></ElapsedDuration>", "", 4,
         "WorkingDuration"},
        {"deleted working duration", "<WorkingDuration><Duration Value=\"1.000000\" Unit=\"Hour\"/></WorkingDuration>", "", 4,
         "TaskInputContainer"},
        {"deleted input container", "<TaskInputContainer><DataFieldName Name=\"Amount\"/></TaskInputContainer>", "", 4, "TaskOutputContainer"},
        {"deleted output container", "<TaskOutputContainer/>", "", 4, "TaskAutomation"},
        {"deleted task automation",
         "<TaskAutomation><StartExecution Type=\"Manual\"/><EndExecution Type=\"Automatic\"/><StartCondition Type=\"WaitAllInputs\"/>"
         "</TaskAutomation>",
         "", 4, "Expiration"},
        {"deleted external process's elapsed duration", "<ElapsedDuration><Duration Value=\"3.000000\" Unit=\"Week\"/></ElapsedDuration>",
         "", 5, "ExternalProcessObjectLayout"},
        {"deleted process automation",
         "<ProcessAutomation><StartExecution Type=\"Automatic\"/><EndExecution Type=\"Manual\"/></ProcessAutomation>", "", 6,
         "ProcessObject"},
    };
    // Collects the files of all cases in order, for the outside validators to read after the loop.
    std::vector<std::string> paths;
    // Numbers the cases from 1, so that each has a file and an import name of its own, Broken1,
    // Broken2 and so on.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the whole document, so that no case carries the fault of the one
        // before it.
        std::string text = kBrokenBase;
        const size_t at = text.find(c.from);
        // Guards against a `from` that no longer occurs in the base after an edit to it: replace
        // would throw on npos. Being an ASSERT, it ends the whole test, so the remaining cases and
        // the outside validators do not run either.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        const std::string name = "Broken" + std::to_string(++n);
        // The file has to be on disk before the schema check below, which is given only its path.
        in_.write(name + ".xml", text);
        paths.push_back(in_.file(name + ".xml"));
        // An empty text would mean that no violation was found.
        EXPECT_NE(SchemaViolation(paths.back()), "");
        // Drops the boxes of earlier cases, so that the count below belongs to this import alone.
        presenter_->clear();
        // Here 1 stands for a refused import, as against 0 for the base document.
        EXPECT_EQ(Import(text, name, name + ".xml"), 1);
        ASSERT_EQ(presenter_->boxes().size(), 1u) << testing::PrintToString(BoxTexts());
        const std::string shown = presenter_->boxes()[0].text;
        EXPECT_EQ(shown.rfind("The XML document is not compliant to the Schema:\r\n\r\n* Line Number: " + std::to_string(c.line) + "\r\n", 0), 0u)
            << shown;
        // The quotes make the name match whole. Without them the case expecting Currency would
        // also pass on a report that names CurrencyExchange, and Target would pass on TargetField.
        EXPECT_NE(shown.find(std::string("'") + c.element + "'"), std::string::npos) << shown;
        // Only the presence of a reason is checked; its wording is left to the validator.
        EXPECT_NE(shown.find("\r\n* Reason: "), std::string::npos) << shown;
        // Since the name is used by this case only, anything found under it could come from no
        // other import in the table.
        EXPECT_FALSE(Written(name));
    }
    // Each outside validator reads the whole table at once.
    std::string said;
    // The result must equal the full list in the same order, so a single accepted copy fails the
    // check by being absent from it. The validator's own output is shown then.
    EXPECT_EQ(RefusedByXmllint(paths, &said), paths) << said;
    // The output over so many files can be long, so a failure prints at most its first 3000
    // characters.
    EXPECT_EQ(RefusedByXmlschema(paths, &said), paths) << said.substr(0, 3000);
}

}  // namespace
