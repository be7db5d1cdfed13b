// The UML exchange through the transformer: the intermediate "_zelt.xml", the transformer's
// arguments and exit code, the UML file, and the import of the transformer's document. The
// transformer is a script the test writes, named by the user's setting.
#include "libs/processxml/processxml.h"
#include "libs/processxml/xml_uml.h"

#include "libs/processxml/tests/kept_documents.h"
#include "libs/tests/host_window_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The document the script hands out in place of a converted UML model: one process, "Activity",
// with empty repository data. The import test compares the file left on disk with this text byte
// for byte.
constexpr char kUmlDocument[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<BRVL><RepositoryData><OrganizationData></OrganizationData><ProcessData></ProcessData>"
    "</RepositoryData><Processes><Process><ProcessName Name=\"Activity\"/><ProcessType Type=\"StandardProcess\"/>"
    "<ExportType Type=\"Process\"/><DataFlow/><ViewOptions><TaskObjectViewOptions/><PhiObjectViewOptions/><ExternalProcessObjectViewOptions/><ProcessObjectViewOptions/><DecisionObjectViewOptions/><ChoiceObjectViewOptions/><ExternalEntityObjectViewOptions/></ViewOptions></Process></Processes></BRVL>\n";

// Holds two temporary folders: one for the script, its records and the import's input, the other
// for what the program writes. The tests queue their dialog and file answers before the call,
// since the dialogs run inside it.
class UmlExchangeTest : public HostWindowFixture {
protected:
    // A transformer that records its arguments (one a line) and whether its input existed, copies
    // its input (export) or the prepared document (import) to its output, and ends with `code`.
    void InstallTransformer(int code, bool writesOutput = true) {
        tools_.write("uml.xml", kUmlDocument);
        // The opening quote stays unclosed here; each use adds a file name and the closing quote,
        // so a folder path with blanks remains one shell word.
        const std::string q = "'" + tools_.path() + "/";
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + q + "args'\n";
        // The input is copied away while the script runs because the export deletes its
        // intermediate afterwards, and the test could no longer read it.
        script += "if [ -f \"$3\" ]; then cp \"$3\" " + q + "input'; fi\n";
        // The second argument gives the direction, 0 for export and 1 for import; the third is the
        // input path and the fourth the output path.
        if (writesOutput) script += "if [ \"$2\" = 0 ]; then cp \"$3\" \"$4\"; else cp " + q + "uml.xml' \"$4\"; fi\n";
        script += "exit " + std::to_string(code) + "\n";
        tools_.write("transformer", script);
        // The program starts the file directly, so the script needs the execute permission as well
        // as its first line.
        chmod(tools_.file("transformer").c_str(), 0755);
        WriteProfileStringA("Process XML", "Transformer", tools_.file("transformer").c_str());
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // after the failure is recorded.
    static void SavedProcess(const std::string& name) {
        const int32_t id = newProcess(name);
        ASSERT_NE(id, 0);
        ASSERT_EQ(SaveProcess(id, true), 0);
        ASSERT_EQ(CloseProcess(id), 0);
    }
    // An empty string means that the script never ran, which keeps a test from failing on a
    // missing file instead of on its own comparison.
    std::string Arguments() const { return fs::exists(tools_.file("args")) ? tools_.read("args") : std::string(); }
    void AnswerExportDialogs() {
        presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
        presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }

    TempFolder tools_;
    TempFolder out_;
};

TEST_F(UmlExchangeTest, IntermediateName_BesideTheChosenFile) {
    EXPECT_EQ(MakeIntermediateName("C:\\Models\\Order.xml"), "C:\\Models\\Order_zelt.xml");
    // The dot in the folder "a.b" must not be taken for the start of an extension; the next case
    // shows that only the last extension is dropped.
    EXPECT_EQ(MakeIntermediateName("/home/a.b/Order"), "/home/a.b/Order_zelt.xml");
    EXPECT_EQ(MakeIntermediateName("/tmp/x/Order.uml.xml"), "/tmp/x/Order.uml_zelt.xml");
}

// The target file exists only because the script copied its input there, so its presence proves
// that the output path reached the transformer.
TEST_F(UmlExchangeTest, Export_WritesTheIntermediate_TransformerMakesTheUmlFile_IntermediateDeleted) {
    SavedProcess("Order");
    InstallTransformer(0);
    AnswerExportDialogs();
    const std::string target = out_.file("Order.xml");
    presenter_->answerFile(target);
    EXPECT_EQ(Create_UML(0, host_), 0);
    // The leading 1 is the kind for a process export, where the use-case test expects 2, and the 0
    // after it means export. The box texts are printed on failure because a message box usually
    // names the reason.
    EXPECT_EQ(Arguments(), "1\n0\n" + out_.file("Order_zelt.xml") + "\n" + target + "\n") << ::testing::PrintToString(BoxTexts());
    EXPECT_FALSE(fs::exists(out_.file("Order_zelt.xml")));
    // The transformer was handed the process XML document, which the schema accepts.
    ASSERT_TRUE(fs::exists(tools_.file("input")));
    EXPECT_NE(tools_.read("input").find("<ProcessName Name=\"Order\"/>"), std::string::npos);
    ExpectValidAndKeep(tools_.file("input"), "uml_intermediate.xml");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
}

TEST_F(UmlExchangeTest, Export_UseCase_GivesKindTwo_AStaleIntermediateIsReplaced) {
    SavedProcess("Order");
    InstallTransformer(0);
    // The file left from an earlier run has the very name the export will use. Had the export kept
    // it, the script would have copied "stale" as its input.
    out_.write("Order_zelt.xml", "stale");
    presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
    presenter_->onDialog("#1000", [](HWND d) {
        // The use-case choice of the UML options.
        SendMessageA(GetDlgItem(d, 1025), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    });
    presenter_->answerFile(out_.file("Order.xml"));
    Create_UML(0, host_);
    const std::string args = Arguments();
    ASSERT_FALSE(args.empty());
    // The first four characters are the kind and the direction, each with its line end; the paths
    // after them are covered by the test before.
    EXPECT_EQ(args.substr(0, 4), "2\n0\n");
    EXPECT_NE(tools_.read("input"), "stale");
}

// The failing script still writes a complete output before it ends with 3, so that case proves
// that the exit code alone stops the import. The missing one is installed first and then the
// setting is pointed at a file that does not exist.
TEST_F(UmlExchangeTest, TransformerMissingOrFailing_ExecutionFailed_NothingKeptOrImported) {
    struct Case {
        const char* name;
        bool missing;
        int code;
    } cases[] = {{"missing", true, 0}, {"failing", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test, so the boxes and answers of the first must go before the
        // second counts its own.
        presenter_->clear();
        InstallTransformer(c.code);
        if (c.missing) WriteProfileStringA("Process XML", "Transformer", tools_.file("no-such-transformer").c_str());
        // Import: the UML file chosen, the organisation file chosen; nothing is built.
        tools_.write("model.xml", "<uml/>");
        presenter_->onDialog("#1001", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
        presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
        presenter_->answerFile(tools_.file("model.xml"));
        // Each case gets its own organisation name, so a folder made by one cannot be mistaken for
        // the other's.
        const std::string org = std::string("Failed") + c.name;
        presenter_->answerFile(out_.file(org + ".org"));
        Parse_UML(0, host_);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Execution Failed"});
        EXPECT_FALSE(fs::exists(out_.file(org)));
    }
}

TEST_F(UmlExchangeTest, Import_ReadsTheTransformersDocument_LeavesItBesideTheUmlFile) {
    InstallTransformer(0);
    tools_.write("model.xml", "<uml/>");
    // If the import read this older file instead of the transformer's output, parsing would fail
    // and the completed message would not come.
    tools_.write("model_zelt.xml", "stale and not even XML");
    presenter_->onDialog("#1001", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
    presenter_->answerFile(tools_.file("model.xml"));
    presenter_->answerFile(out_.file("Uml.org"));
    Parse_UML(0, host_);
    EXPECT_EQ(Arguments(), "1\n1\n" + tools_.file("model.xml") + "\n" + tools_.file("model_zelt.xml") + "\n");
    EXPECT_EQ(tools_.read("model_zelt.xml"), kUmlDocument);
    // The chosen "Uml.org" becomes a folder "Uml" with the organisation file inside it.
    EXPECT_TRUE(fs::exists(out_.file("Uml/Uml.org")));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Import XML completed."});
}

}  // namespace
