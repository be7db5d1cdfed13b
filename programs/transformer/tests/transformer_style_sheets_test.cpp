// The style sheets delivered beside the transformer, run by the transformer itself with the schema
// files the build puts there: a process of two tasks, a decision at 70/30, two stops, an annotation
// and lanes becomes an activity diagram (or use cases and actors) of the modeller that its schema
// accepts, and back a process XML document that the process schema accepts; the lanes follow the
// mapping chosen; and a command line naming files in a folder with accents reaches them.
#include "transformer_fixture.h"

#include "platform/testing/beside_program.h"
#include "platform/win32/window.h"
#include "platform/xmldom/xmldom.h"

#include <filesystem>

namespace {

// Declared in ISO-8859-1: the organisation is "Dépôt Nord".
const char* const kJourney = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<BRVL><RepositoryData><OrganizationData>
  <OrganizationInfo><OrganizationName Name="D)" "\xE9p\xF4t" R"( Nord"/></OrganizationInfo>
  <Roles><Role><RoleName Name="Clerk"/></Role><Role><RoleName Name="Manager"/></Role></Roles>
</OrganizationData><ProcessData/></RepositoryData>
<Processes><Process>
  <ProcessName Name="Order intake"/><ProcessType Type="StandardProcess"/><ExportType Type="Process"/>
  <DataFlow/>
  <ViewOptions><TaskObjectViewOptions/><PhiObjectViewOptions/><ExternalProcessObjectViewOptions/><ProcessObjectViewOptions/>
    <DecisionObjectViewOptions/><ChoiceObjectViewOptions/><ExternalEntityObjectViewOptions/></ViewOptions>
  <TaskObjects>
    <TaskObject><TaskName Name="Check order"/><TaskNotes><Notes>Look at it</Notes></TaskNotes>
      <ApplicationName Name="Ledger"/><OrganizationUnitName Name="Sales"/><RoleName Name="Clerk"/>
      <ElapsedDuration><Duration Value="10" Unit="Minute"/></ElapsedDuration><WorkingDuration><Duration Value="5" Unit="Minute"/></WorkingDuration>
      <TaskInputContainer/><TaskOutputContainer/><TaskAutomation><StartExecution Type="Manual"/><EndExecution Type="Manual"/></TaskAutomation>
    </TaskObject>
    <TaskObject><TaskName Name="Approve"/><OrganizationUnitName Name="Sales"/><RoleName Name="Manager"/>
      <ElapsedDuration><Duration Value="1" Unit="Hour"/></ElapsedDuration><WorkingDuration><Duration Value="20" Unit="Minute"/></WorkingDuration>
      <TaskInputContainer/><TaskOutputContainer/><TaskAutomation><StartExecution Type="Manual"/><EndExecution Type="Manual"/></TaskAutomation>
    </TaskObject>
  </TaskObjects>
  <DecisionObjects><DecisionObject><DecisionName Name="Complete?"/><DecisionType Type="Multiple"/><ChoiceObjects>
    <ChoiceObject><ChoiceName Name="Yes"/><ChoicePercent Percent="70"/></ChoiceObject>
    <ChoiceObject><ChoiceName Name="No"/><ChoicePercent Percent="30"/></ChoiceObject>
  </ChoiceObjects></DecisionObject></DecisionObjects>
  <Connectors>
    <Connector><Source><SourceName Name="Stop"/><SourceType Type="Stop"/></Source><Target><TargetName Name="Check order"/><TargetType Type="TaskObject"/></Target><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
    <Connector><Source><SourceName Name="Check order"/><SourceType Type="TaskObject"/></Source><Target><TargetName Name="Complete?"/><TargetType Type="DecisionObject"/></Target><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
    <Connector><Source><SourceName Name="Complete?"/><SourceType Type="DecisionObject"/></Source><Target><TargetName Name="Approve"/><TargetType Type="TaskObject"/></Target><ConnectorChoice><ChoiceName Name="Yes"/></ConnectorChoice><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
    <Connector><Source><SourceName Name="Complete?"/><SourceType Type="DecisionObject"/></Source><Target><TargetName Name="Stop"/><TargetRN RN="01"/><TargetType Type="Stop"/></Target><ConnectorChoice><ChoiceName Name="No"/></ConnectorChoice><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
    <Connector><Source><SourceName Name="Approve"/><SourceType Type="TaskObject"/></Source><Target><TargetName Name="Stop"/><TargetRN RN="01"/><TargetType Type="Stop"/></Target><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
  </Connectors>
  <AnnotationObjects><AnnotationObject><AnnotationNotes><Notes>Big orders need a second look</Notes></AnnotationNotes></AnnotationObject></AnnotationObjects>
</Process></Processes></BRVL>
)";

// Runs the delivered style sheets and schemas inside the test process. A test writes a source
// document, transform() turns it into an output file, matchesSchema() checks that file, and
// texts() and count() query it by XPath. The steps share nothing but the files in files_: each run
// and each check makes its own dialog object, so a result has to be on disk before the next step
// can see it.
class TransformerStyleSheets : public TransformerTest {
protected:
    void SetUp() override {
        // The base has to run first. It writes the small test schema and style sheet under these
        // same four names, and the loop below replaces them with the delivered files; the other
        // way round, the tests would run against the test sheet.
        TransformerTest::SetUp();
        for (const char* name : {"SAD_To_ADF.xsl", "ADF_To_SAD.XSL", "UmlaraSchema.xml", "Schema.xml"}) {
            // The base has already put a file under each of these names, and copy_file reports an
            // error for an existing target unless it is told to overwrite.
            std::filesystem::copy_file(BesideTestProgram(name), programs_.file(name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // A command-line run with the mapping button `mapping` (1013 Role, 1014 Organization Unit,
    // 1015 Application) chosen in the option dialog; the exit code.
    int transform(const std::string& kind, const std::string& direction, const std::string& input,
                  const std::string& output, int mapping = 1013) {
        // Registered before the run because the option dialog opens and is answered inside
        // RunArguments. The mapping is captured by value, so the handler keeps its own copy after
        // this method has returned.
        presenter_->onDialog("#135", [mapping](HWND dialog) {
            // The mapping button comes before IDOK, since IDOK closes the dialog with whatever is
            // checked at that moment; 1013 is checked when it opens.
            SendMessageA(dialog, WM_COMMAND, mapping, 0);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        CTransformerDialog transformer(programFolder().c_str(), 4);
        return transformer.RunArguments({kind, direction, input, output});
    }

    // Whether the transformer's own check accepts `name` as the input of `direction` (1: model XML
    // against "UmlaraSchema.xml", 0: process XML against "Schema.xml").
    bool matchesSchema(const char* name, int direction) {
        // Sets the two fields ValidateInput works from instead of going through RunArguments, so a
        // check opens no option dialog and writes no output. A mismatch leaves a message box with
        // the presenter, which boxTexts() then returns.
        CTransformerDialog check(programFolder().c_str(), 4);
        // The direction is the one that would read the file, not the one that wrote it: a
        // model.xml made by direction "0" is checked with 1, and a back.xml made by direction "1"
        // is checked with 0.
        check.m_direction = direction;
        check.m_inputFile = file(name).c_str();
        return check.ValidateInput() == 1;
    }

    // The texts of the nodes the path selects in a written document.
    std::vector<std::string> texts(const char* name, const char* path) const {
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        // Has to be set before load(), which is where validation would take place. The query is to
        // work on a document's content whether or not it is valid.
        document.put_validateOnParse(false);
        std::vector<std::string> found;
        // A file that does not load gives one marker text instead of an empty list, so a
        // comparison fails with a readable reason and is not mistaken for a path that selects
        // nothing.
        if (!document.load(file(name).c_str())) return {"(not loaded)"};
        const IXMLDOMNodeList nodes = document.selectNodes(path);
        // The texts come in document order, and the expected lists in the tests rely on that order
        // as well as on the values.
        for (long i = 0; i < nodes.length(); ++i) found.push_back(nodes.item(i).text());
        return found;
    }
    // The tests count only after an ASSERT that the document matches its schema, because a
    // document that does not load yields the single marker text of texts() and so a size of 1.
    size_t count(const char* name, const char* path) const { return texts(name, path).size(); }

    using Texts = std::vector<std::string>;
};

// Sends kJourney to the modeller's format and back, checking at each stop that the names, notes,
// shares and connections survive. The second half reads the model.xml the first half wrote, so the
// setup steps are ASSERTs: after a failure there, the later queries would say nothing useful.
TEST_F(TransformerStyleSheets, ProcessBecomesAnActivityDiagram_AndComesBack) {
    write("journey.xml", kJourney);
    ASSERT_EQ(transform("1", "0", file("journey.xml"), file("model.xml")), 0) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(matchesSchema("model.xml", 1)) << read("model.xml");

    const char* model = "model.xml";
    EXPECT_EQ(texts(model, "/Model/Category/Categories/Category/@Name"), Texts{"Order intake"});
    const std::string machine = "/Model/StateModels/StateModel";
    // The annotation belongs to no single task, so its text is expected on the state model as a
    // whole, while the note of "Check order" is expected on that activity alone.
    EXPECT_EQ(texts(model, (machine + "/@Documentation").c_str()), Texts{"Big orders need a second look"});
    EXPECT_EQ(texts(model, (machine + "/Activities/Activity/@Name").c_str()), (Texts{"Check order", "Approve"}));
    EXPECT_EQ(texts(model, (machine + "/Activities/Activity[1]/@Documentation").c_str()), Texts{"Look at it"});
    EXPECT_EQ(texts(model, (machine + "/Decisions/Decision/@Name").c_str()), Texts{"Complete?"});
    // Three connector ends in kJourney name a Stop: one source and two targets, the targets with
    // the same RN "01". They make two states, so the "No" choice and "Approve" lead to the same
    // end state.
    EXPECT_EQ(texts(model, (machine + "/States/State/@Type").c_str()), (Texts{"1", "2"}));  // start, end
    // The lanes are the role names of the tasks, because transform() chooses mapping 1013 when
    // none is given.
    EXPECT_EQ(texts(model, (machine + "/SwimLanes/SwimLane/@Name").c_str()), (Texts{"Clerk", "Manager"}));
    // Every activity in its lane; the decision's transitions carry the choices and their shares.
    EXPECT_EQ(count(model, (machine + "/Activities/Activity[@swimlane = ../../SwimLanes/SwimLane/@OID]").c_str()), 2u);
    EXPECT_EQ(texts(model, (machine + "/Decisions/Decision/Transitions/Transition/@Name").c_str()), (Texts{"Yes", "No"}));
    // The share gains a percent sign in the condition, 70 becoming "70%". The way back has to take
    // it off again, which the ChoicePercent check on back.xml covers.
    EXPECT_EQ(texts(model, (machine + "/Decisions/Decision/Transitions/Transition/Event/@Condition").c_str()),
              (Texts{"70%", "30%"}));
    // The order follows the document: activities, then decisions, then states. "Check order" leads
    // to the decision and "Approve" to the end state; "Yes" leads to an activity and "No" to the
    // end state; the start state leads to an activity. That makes five transitions for the five
    // connectors.
    EXPECT_EQ(texts(model, (machine + "//Transition/@ClientType").c_str()),
              (Texts{"Decision", "State", "Activity", "State", "Activity"}));
    // Each transition reaches an element of the model, and the diagram shows them all.
    EXPECT_EQ(count(model, (machine + "//Transition[@Client = ../../../../*/*/@OID]").c_str()), 5u);
    const std::string diagram = machine + "/StateActivityDiagrams/StateActivityDiagram";
    EXPECT_EQ(texts(model, (diagram + "/@Name").c_str()), Texts{"Order intake"});
    EXPECT_EQ(texts(model, (diagram + "/@diagram_type").c_str()), Texts{"1"});
    // The diagram refers to the elements and does not hold them, so these four counts have to
    // equal the numbers of elements above: two activities, one decision, two states and two lanes.
    EXPECT_EQ(count(model, (diagram + "/ActivityRefs/ActivityRef").c_str()), 2u);
    EXPECT_EQ(count(model, (diagram + "/DecisionRefs/DecisionRef").c_str()), 1u);
    EXPECT_EQ(count(model, (diagram + "/StateRefs/StateRef").c_str()), 2u);
    EXPECT_EQ(count(model, (diagram + "/SwimLaneRefs/SwimLaneRef").c_str()), 2u);
    // The output is declared as the input was.
    EXPECT_EQ(read("model.xml").rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);

    // The return trip uses the default mapping 1013 again, so that the lanes turn back into roles
    // and not into units or applications.
    ASSERT_EQ(transform("1", "1", file("model.xml"), file("back.xml")), 0) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(matchesSchema("back.xml", 0)) << read("back.xml");
    const char* back = "back.xml";
    const std::string process = "/BRVL/Processes/Process";
    EXPECT_EQ(texts(back, (process + "/ProcessName/@Name").c_str()), Texts{"Order intake"});
    EXPECT_EQ(texts(back, (process + "/TaskObjects/TaskObject/TaskName/@Name").c_str()), (Texts{"Check order", "Approve"}));
    EXPECT_EQ(texts(back, (process + "/TaskObjects/TaskObject/RoleName/@Name").c_str()), (Texts{"Clerk", "Manager"}));
    // Roles are expected in two places, on each task and in the organisation's own list. Checking
    // the tasks alone would miss a process whose roles are not declared.
    EXPECT_EQ(texts(back, "/BRVL/RepositoryData/OrganizationData/Roles/Role/RoleName/@Name"), (Texts{"Clerk", "Manager"}));
    EXPECT_EQ(texts(back, (process + "//ChoiceObject/ChoiceName/@Name").c_str()), (Texts{"Yes", "No"}));
    EXPECT_EQ(texts(back, (process + "//ChoiceObject/ChoicePercent/@Percent").c_str()), (Texts{"70", "30"}));
    EXPECT_EQ(texts(back, (process + "/AnnotationObjects/AnnotationObject/AnnotationNotes/Notes").c_str()),
              Texts{"Big orders need a second look"});
    EXPECT_EQ(count(back, (process + "/Connectors/Connector").c_str()), 5u);
    // One connector leaves a Stop and two arrive at one, as in kJourney, so the single end state
    // of the model becomes two connector ends again.
    EXPECT_EQ(count(back, (process + "/Connectors/Connector[Source/SourceType/@Type = 'Stop']").c_str()), 1u);
    EXPECT_EQ(count(back, (process + "/Connectors/Connector[Target/TargetType/@Type = 'Stop']").c_str()), 2u);
    EXPECT_EQ(count(back, (process + "/Connectors/Connector[ConnectorChoice]").c_str()), 2u);
}

// Runs the same process through each kind and mapping listed, there and back. Both tasks belong to
// "Sales", which gives one lane for mapping 1014; only "Check order" names an application, which
// gives the one lane "Ledger" for 1015; the two roles give two lanes for 1013.
TEST_F(TransformerStyleSheets, LanesFollowTheMapping_TasksBecomeUseCasesOfActors) {
    write("journey.xml", kJourney);
    struct Case {
        const char* kind;
        int mapping;
        Texts lanes;  // swimlanes or actors
    } cases[] = {
        {"1", 1013, {"Clerk", "Manager"}},
        {"1", 1014, {"Sales"}},
        {"1", 1015, {"Ledger"}},
        {"2", 1013, {"Clerk", "Manager"}},
        {"2", 1014, {"Sales"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.mapping));
        // Removes the result of the previous case, so that a run that writes nothing cannot be
        // judged by an older file. The same goes for back.xml below.
        std::filesystem::remove(file("model.xml"));
        ASSERT_EQ(transform(c.kind, "0", file("journey.xml"), file("model.xml"), c.mapping), 0);
        ASSERT_TRUE(matchesSchema("model.xml", 1)) << read("model.xml");
        if (std::string(c.kind) == "1") {
            EXPECT_EQ(texts("model.xml", "//SwimLane/@Name"), c.lanes);
            EXPECT_EQ(count("model.xml", "//UseCase"), 0u);
        } else {
            EXPECT_EQ(texts("model.xml", "//Class[@Type = '1']/@Name"), c.lanes);
            // The use cases are the tasks whatever the mapping. Mapping 1014 gives a single actor
            // "Sales" for both, yet still two associations, one for each use case.
            EXPECT_EQ(texts("model.xml", "//UseCase/@Name"), (Texts{"Check order", "Approve"}));
            // Each use case associated with its actor, and the diagram shows them.
            EXPECT_EQ(count("model.xml", "//Association"), 2u);
            EXPECT_EQ(count("model.xml", "//UseCaseDiagram/UseCaseRefs/UseCaseRef"), 2u);
            EXPECT_EQ(count("model.xml", "//StateModel"), 0u);
        }
        std::filesystem::remove(file("back.xml"));
        // The same mapping has to be chosen for the way back, because it decides which list of the
        // organisation the lanes or actors are written to.
        ASSERT_EQ(transform(c.kind, "1", file("model.xml"), file("back.xml"), c.mapping), 0);
        ASSERT_TRUE(matchesSchema("back.xml", 0)) << read("back.xml");
        EXPECT_EQ(count("back.xml", "//TaskObject"), 2u);
        // kJourney lists only roles in its organisation data. For 1014 and 1015, therefore, the
        // units or applications found here must have been made during the round trip and cannot be
        // copied from a list in the source.
        const char* organisation = c.mapping == 1013 ? "//Roles/Role/RoleName/@Name"
                                   : c.mapping == 1014 ? "//OrganizationUnits/OrganizationUnit/OrganizationUnitName/@Name"
                                                       : "//Applications/Application/ApplicationName/@Name";
        EXPECT_EQ(texts("back.xml", organisation), c.lanes);
    }
}

// Two unnamed tasks between two unnamed stops, as the writer's UML export gives them: each shape and
// each connector end carries its element id, so that ends that share a name still find their own
// shape.
const char* const kUnnamedTasks = R"(<?xml version="1.0" encoding="UTF-8"?>
<BRVL><RepositoryData><OrganizationData><OrganizationInfo><OrganizationName Name="Nord"/></OrganizationInfo></OrganizationData><ProcessData/></RepositoryData>
<Processes><Process>
  <ProcessName Name="Quick"/><ProcessType Type="StandardProcess"/><ExportType Type="Process"/>
  <DataFlow/>
  <ViewOptions><TaskObjectViewOptions/><PhiObjectViewOptions/><ExternalProcessObjectViewOptions/><ProcessObjectViewOptions/>
    <DecisionObjectViewOptions/><ChoiceObjectViewOptions/><ExternalEntityObjectViewOptions/></ViewOptions>
  <TaskObjects>
    <TaskObject ID="12"><TaskName Name=""/>
      <ElapsedDuration><Duration Value="1" Unit="Day"/></ElapsedDuration><WorkingDuration><Duration Value="1" Unit="Day"/></WorkingDuration>
      <TaskInputContainer/><TaskOutputContainer/><TaskAutomation><StartExecution Type="Manual"/><EndExecution Type="Manual"/></TaskAutomation>
    </TaskObject>
    <TaskObject ID="13"><TaskName Name=""/>
      <ElapsedDuration><Duration Value="1" Unit="Day"/></ElapsedDuration><WorkingDuration><Duration Value="1" Unit="Day"/></WorkingDuration>
      <TaskInputContainer/><TaskOutputContainer/><TaskAutomation><StartExecution Type="Manual"/><EndExecution Type="Manual"/></TaskAutomation>
    </TaskObject>
  </TaskObjects>
  <Connectors>
    <Connector><Source ID="11"><SourceName Name=""/><SourceType Type="Stop"/></Source><Target ID="12"><TargetName Name=""/><TargetType Type="TaskObject"/></Target><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
    <Connector><Source ID="12"><SourceName Name=""/><SourceType Type="TaskObject"/></Source><Target ID="13"><TargetName Name=""/><TargetType Type="TaskObject"/></Target><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
    <Connector><Source ID="13"><SourceName Name=""/><SourceType Type="TaskObject"/></Source><Target ID="14"><TargetName Name=""/><TargetType Type="Stop"/></Target><ConnectorType Type="Control"/><ConnectorLayout/></Connector>
  </Connectors>
</Process></Processes></BRVL>
)";

// Every name in kUnnamedTasks is empty, so a join by name could not tell the ends apart. The ids
// give the chain 11, 12, 13, 14: a stop, the two tasks, a stop. The test follows that chain
// through the transitions of the model.
TEST_F(TransformerStyleSheets, EndsWithTheSameName_JoinTheShapesOfTheirIds) {
    write("unnamed.xml", kUnnamedTasks);
    ASSERT_TRUE(matchesSchema("unnamed.xml", 0)) << "the process schema takes the ids";
    ASSERT_EQ(transform("1", "0", file("unnamed.xml"), file("model.xml")), 0) << ::testing::PrintToString(boxTexts());
    const char* model = "model.xml";
    const std::string machine = "/Model/StateModels/StateModel";
    // The test knows no OIDs beforehand and reads them from the result. The first should belong to
    // task 12 and the second to task 13; the transitions below fail if the order differs.
    const Texts activities = texts(model, (machine + "/Activities/Activity/@OID").c_str());
    // An ASSERT, since the lines below index the first and second entry.
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(texts(model, (machine + "/States/State/@Type").c_str()), (Texts{"1", "2"}));  // start, end
    EXPECT_EQ(texts(model, (machine + "/States/State[@Type = '1']/Transitions/Transition/@Client").c_str()),
              Texts{activities[0]});
    EXPECT_EQ(texts(model, (machine + "/Activities/Activity[1]/Transitions/Transition/@Client").c_str()),
              Texts{activities[1]});
    // Both sides are queries here: the second activity has to lead to whatever OID the state of
    // type 2 has. The check of the state types above shows that there is such a state, so this is
    // not a match of two empty lists.
    EXPECT_EQ(texts(model, (machine + "/Activities/Activity[2]/Transitions/Transition/@Client").c_str()),
              texts(model, (machine + "/States/State[@Type = '2']/@OID").c_str()));
}

// Follows the path of a real start inside the test process: TakeCommandLine turns argv into
// m_arguments, and RunArguments works from those. An accent damaged in either step would leave the
// input unfound or the output in another place.
TEST_F(TransformerStyleSheets, FilesInAFolderWithAccents_AreFoundFromTheCommandLine) {
    // Each accented letter takes two bytes in UTF-8, C3 A9 and C3 B4, while the ISO-8859-1 text of
    // kJourney holds the same letters in one byte each, E9 and F4. Paths and document content are
    // thus in different encodings in this test.
    const std::string folder = file("D\xC3\xA9p\xC3\xB4t Nord");  // as the file system names it
    std::filesystem::create_directory(folder);
    files_.write("D\xC3\xA9p\xC3\xB4t Nord/journey.xml", kJourney);
    // The callers hand the paths over as the file system names them, in UTF-8.
    std::string input = folder + "/journey.xml";
    std::string output = folder + "/model.xml";
    // argv holds pointers to writable characters, which a string literal does not convert to,
    // hence the arrays and data(). The strings must not change or go out of scope while argv is in
    // use.
    char program[] = "transformer";
    char kind[] = "1";
    char direction[] = "0";
    char* argv[] = {program, kind, direction, input.data(), output.data()};
    CTransformerApp app;
    // The count includes the program name: one name and four arguments make 5.
    app.TakeCommandLine(5, argv);
    presenter_->onDialog("#135", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDOK, 0); });
    CTransformerDialog transformer(programFolder().c_str(), 4);
    EXPECT_EQ(transformer.RunArguments(app.m_arguments), 0);
    // The streamed boxTexts()[0] is evaluated only when the expectation fails, that is, when there
    // is at least one text to show.
    EXPECT_TRUE(boxTexts().empty()) << boxTexts()[0];
    EXPECT_TRUE(std::filesystem::exists(output));
}

}  // namespace
