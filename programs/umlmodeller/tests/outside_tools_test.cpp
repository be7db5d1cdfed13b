// The modeller's commands of the outside UML tools as the built program runs them: this test program
// links no stand-in, so each comes from the class list beside the programs, and the calls it
// received are read from the log it leaves as it ends.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string CallLog(const std::string& source) {
    std::ifstream in(SettingsFolder() + "/" + source + " calls.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OutsideToolCommandsTest : public ClassoraTest {
protected:
    void command(UINT id) { app().m_pMainWnd->SendMessage(WM_COMMAND, id, 0); }
};

// Export to and import from the modelling tool, and the export to the development environment.
TEST_F(OutsideToolCommandsTest, EachBridgeRunsAgainstItsStandIn) {
    Start();
    CString name("Order");
    ASSERT_TRUE(app().m_pModel->getRootCategory()->addNewClass(&name, 0));

    presenter_->answerFile(file("model.mdl"));
    command(32785);
    std::string log = CallLog("Mirrow.Application");
    EXPECT_NE(log.find(" call 421 (Order)"), std::string::npos) << "the class was made in the tool\n" << log;
    EXPECT_NE(log.find(" call 215 ("), std::string::npos) << "the tool saved its model\n" << log;
    ASSERT_TRUE(std::filesystem::exists(file("model.mdl")));
    // The export says where the tool saved the model (it ended without a word).
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The model was exported to Sorbeck Mirrow, which saved it as " +
                                                   file("model.mdl") + "."});

    presenter_->answerFile(file("model.mdx"));
    command(32829);
    log = CallLog("ModelServer.QvsServer");
    EXPECT_FALSE(log.empty()) << "the environment's model server was called";
    // The dialog answers in Windows form; the export folder is made beside the chosen name.
    EXPECT_TRUE(std::filesystem::exists(file("model/model.mdx"))) << testing::PrintToString(BoxTexts());

    presenter_->clear();
    presenter_->answer(IDNO);  // the open model is not saved first
    presenter_->answerFile(file("model.mdl"));
    command(32783);
    log = CallLog("Mirrow.Application");
    EXPECT_NE(log.find(" call 210 ("), std::string::npos) << "the tool opened the model\n" << log;
    EXPECT_TRUE(app().m_pModel->getRootCategory()->findClassAll(CString("Order"))) << "the class came back";
    // The import says what it brought in (it ended without a word).
    // The import says what it brought in (it ended without a word): the class, and the diagrams a
    // new model starts with.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Save changes", "Imported from Sorbeck Mirrow, " + file("model.mdl") +
                                                                         ": 1 class (Order), 1 class diagram (Main), 1 component "
                                                                         "diagram (CMain)."}));
}

// An import that brings nothing says so, after the bridge's own word on why.
TEST_F(OutsideToolCommandsTest, AnImportThatBringsNothing_SaysSo) {
    Start();
    presenter_->answerFile(file("missing.mdl"));
    command(32783);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Cannot Find Sorbeck Mirrow File",
                                                    "Nothing was imported from " + file("missing.mdl") +
                                                        ": no package, class, use case, diagram or component came from "
                                                        "Sorbeck Mirrow."}));
}

}  // namespace
