// Sequence diagrams read back from the saved model: one collaboration instance per package, an
// interaction instance per diagram with its lifelines and stimuli, and the messages that fail.
#include "libs/plimgate/tests/plim_test_support.h"

#include "libs/plimgate/plim_export.h"

namespace {

using toolserver::ElementId;

class PlimSequenceTest : public PlimTest {
protected:
    void TearDown() override {
        run_.reset();
        PlimTest::TearDown();
    }
    CMScenarioObject* Object(CMScenarioDiagram* diagram, CMClass* cls, const char* name) {
        CString text(name);
        return diagram->addScenarioObject(cls, &text);
    }
    std::unique_ptr<CPlimExport> run_;
};

TEST_F(PlimSequenceTest, Diagrams_OfAPackageShareOneCollaboration_AndFailingMessagesAreLogged) {
    CMCategory* sales = Package(root_, "Sales");
    CMCategory* talks = Package(root_, "Talks");
    CMClass* server = Class(sales, "Server");
    CMOperation* handle = server->addOperation("handle");
    CMScenarioDiagram* first = sales->addScenarioDiagram("First", 2);
    CMScenarioDiagram* second = sales->addScenarioDiagram("Second", 3);
    talks->addScenarioDiagram("Collaboration", 1);
    CMScenarioObject* client = Object(first, nullptr, "client::1");
    CMScenarioObject* host = Object(first, server, "host");
    CMMessage* call = first->addMessage(client, host);
    ASSERT_NE(call, nullptr);
    call->setName("call");
    call->setReceiverOperation(handle);
    call->setSynchronization(2);
    CMMessage* plain = first->addMessage(host, client);
    plain->setName("m");
    CMScenarioObject* other = Object(second, server, "other");
    CMMessage* back = second->addMessage(other, other);
    back->setName("back");
    back->setReceiverOperation(handle);
    back->setSynchronization(1);

    Export();
    EXPECT_TRUE(LogHas("Error : No receiver operation assigned. - Export message 'm' aborted.\n")) << LogText();
    EXPECT_EQ(presenter_->boxes().back().text, "Export completed with 1 error(s).");
    Saved saved = OpenSaved(SavedFile());
    // Only the package with sequence diagrams has a collaboration instance.
    const auto collaborations = plimserver::ElementsOfKind(*saved.reader, saved.model, 33);
    ASSERT_EQ(collaborations.size(), 1u);
    EXPECT_EQ(saved.reader->List(Named(saved, 114, "Sales"), "82"), collaborations);
    const auto& interactions = saved.reader->List(collaborations[0], "80");
    ASSERT_EQ(interactions.size(), 2u);
    // The objects of both diagrams are in the one collaboration instance.
    EXPECT_EQ(saved.reader->List(collaborations[0], "78").size(), 3u);

    const ElementId firstDiagram = Named(saved, 52, "First");
    ASSERT_NE(firstDiagram, 0);
    EXPECT_EQ(saved.reader->Long(firstDiagram, "75"), 3);
    EXPECT_EQ(saved.reader->Object(interactions[0], "diagram"), firstDiagram);
    EXPECT_EQ(saved.reader->Object(firstDiagram, "package"), Named(saved, 114, "Sales"));
    const auto& lifelines = saved.reader->List(interactions[0], "77");
    ASSERT_EQ(lifelines.size(), 2u);
    EXPECT_EQ(saved.reader->Text(lifelines[0], "name"), "client_1");
    const ElementId hostObject = Named(saved, 110, "host");
    EXPECT_EQ(saved.reader->Object(lifelines[1], "object"), hostObject);
    EXPECT_EQ(saved.reader->Object(hostObject, "classifier"), Named(saved, 29, "Server"));
    EXPECT_EQ(saved.reader->Object(Named(saved, 110, "client_1"), "classifier"), 0);

    const auto& stimuli = saved.reader->List(interactions[0], "82");
    ASSERT_EQ(stimuli.size(), 1u);
    const ElementId action = saved.reader->Object(stimuli[0], "76");
    EXPECT_EQ(saved.reader->Short(action, "kind"), 26);
    EXPECT_TRUE(saved.reader->Bool(action, "74"));
    EXPECT_EQ(saved.reader->Object(action, "operation"), Named(saved, 113, "handle"));
    const ElementId sending = saved.reader->Object(stimuli[0], "84");
    const ElementId receiving = saved.reader->Object(stimuli[0], "80");
    EXPECT_EQ(saved.reader->Short(sending, "kind"), 101);
    EXPECT_EQ(saved.reader->Object(sending, "lifeline"), lifelines[0]);
    EXPECT_EQ(saved.reader->Object(receiving, "lifeline"), lifelines[1]);
    EXPECT_EQ(saved.reader->List(lifelines[0], "78"), std::vector<ElementId>{sending});
    EXPECT_EQ(saved.reader->List(lifelines[1], "78"), std::vector<ElementId>{receiving});

    // A synchronous message leaves the call action's flag as the server made it.
    const auto& backStimuli = saved.reader->List(interactions[1], "82");
    ASSERT_EQ(backStimuli.size(), 1u);
    EXPECT_FALSE(saved.reader->Bool(saved.reader->Object(backStimuli[0], "76"), "74"));
}

TEST_F(PlimSequenceTest, SenderWithoutLifeline_IsOneErrorAndNoStimulus) {
    CMClass* server = Class(root_, "Server");
    CMOperation* handle = server->addOperation("handle");
    CMScenarioDiagram* diagram = root_->addScenarioDiagram("First", 2);
    CMScenarioObject* a = Object(diagram, server, "a");
    CMScenarioObject* b = Object(diagram, server, "b");
    CMMessage* message = diagram->addMessage(a, b);
    message->setName("m");
    message->setReceiverOperation(handle);
    run_ = std::make_unique<CPlimExport>(model_, CString(target_.c_str()), &views_, PlimStepsOnly{});
    ASSERT_EQ(run_->InitializeServer(), 0);
    run_->ExportModel(model_);
    ASSERT_EQ(run_->Errors(), 0);
    run_->LifelineMap().clear();
    ToolObject interaction = run_->LogicalPackage();
    ToolObject none;
    EXPECT_EQ(run_->ExportSequenceMessage(none, interaction, message), 1);
    EXPECT_EQ(run_->Errors(), 1);
    run_->SaveAndReport();
    EXPECT_TRUE(LogHas("Error : Lifeline not found. - Export message 'm' aborted.\n")) << LogText();
}

}  // namespace
