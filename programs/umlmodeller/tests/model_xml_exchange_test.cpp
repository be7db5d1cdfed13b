// Model XML: exported and imported back to the same model; the transformer started with its four
// arguments through a temporary file that is gone afterwards; its failures keep the model.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/profile.h"

#include <algorithm>
#include <map>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// The exchange runs through the program's own export and import commands, with file names and
// answers queued in presenter_ beforehand. A fake transformer stands in for the real one:
// environment variables tell it where to log its arguments and with what code to exit. The
// temporary folder is private to the test, so whatever a run leaves behind can be seen.
class ModelXmlExchangeTest : public ClassoraTest {
protected:
    // The base class is set up first, because the lines after it use what it prepares, app_ among
    // them.
    void SetUp() override {
        ClassoraTest::SetUp();
        temporary_ = folder_.file("tmp");
        mkdir(temporary_.c_str(), 0700);
        setenv("TMPDIR", temporary_.c_str(), 1);
        setenv("CLASSORA_FAKE_LOG", file("log").c_str(), 1);
        // The exit code is cleared, so a value set outside the test cannot make the transformer
        // fail where success is expected.
        unsetenv("CLASSORA_FAKE_EXIT");
        app_->m_transformerPath = BesideTestProgram("classora_fake_transformer");
    }
    // Environment variables belong to the whole process and would reach the tests run after this
    // one, so they are removed here, including the exit code that only some tests set.
    void TearDown() override {
        unsetenv("TMPDIR");
        unsetenv("CLASSORA_FAKE_LOG");
        unsetenv("CLASSORA_FAKE_EXIT");
        ClassoraTest::TearDown();
    }
    // The files left in the temporary folder.
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        // A folder that cannot be opened gives an empty list. Names with a leading dot are passed
        // over, which drops the folder's own two entries.
        if (DIR* dir = opendir(temporary_.c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }
    // The transformer's arguments as it logged them, the log emptied.
    std::vector<std::string> TakeArguments() {
        std::vector<std::string> lines;
        std::string text = ReadWholeFile(file("log"));
        // The log holds one argument to a line. The text "1\n0\n" gives two entries, since the
        // loop ends when the start reaches the end of the text, and a last line without a newline
        // is still taken. An empty argument would appear as an empty entry.
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        // The log is emptied so that the next call returns only what later runs have written.
        WriteWholeFile(file("log"), "");
        return lines;
    }

    // The classes and the association of DrawClassesAndNote, the association named (model XML
    // keeps names trimmed, as the model's own setName does).
    void DrawNamedModel() {
        DrawClassesAndNote();
        CTypedPtrArray<CPtrArray, CMAssociation*> associations;
        app_->m_pModel->getRootCategory()->getAllAssociationsList(&associations);
        // The array holds pointers to the model's own associations, so the names set here change
        // the model itself.
        for (INT_PTR i = 0; i < associations.GetSize(); ++i) {
            associations[i]->setName("Holds");
            associations[i]->getRoleA()->setName("whole");
            associations[i]->getRoleB()->setName("part");
        }
    }

    std::string temporary_;
};

TEST_F(ModelXmlExchangeTest, ExportThenImport_GivesTheSameModel) {
    Start();
    DrawNamedModel();
    OpenOneOfEachKind();
    // The path is set by hand to show that neither export nor import takes the XML file for the
    // model's own file.
    app().m_strModelFile = "/kept/m.kmd";
    const std::string before = DumpModelStructure(app().m_pModel);
    presenter_->answerFile(file("model.xml"));
    app().OnExportModelXml();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Export is Done"});
    presenter_->clear();
    presenter_->answerFile(file("model.xml"));
    // The model has not been saved as a model file, so the import may ask about its changes. No
    // lets it go on and replace the model.
    presenter_->answer(IDNO);
    app().OnImportModelXml();
    EXPECT_TRUE(Messages().empty());
    ASSERT_NE(app().m_pModel, nullptr);
    EXPECT_EQ(DumpModelStructure(app().m_pModel), before);
    EXPECT_EQ(std::string(app().m_strModelFile), "/kept/m.kmd");
    EXPECT_EQ(app().m_nUpdateMode, 0);
    // A document for every diagram, hidden, with the counts in step.
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(Titles(kSequenceDocs), std::vector<std::string>{"Steps"});
    EXPECT_EQ(Titles(kStateActivityDocs), std::vector<std::string>{"Life"});
    EXPECT_EQ((Titles(kComponentDocs)), (std::vector<std::string>{"CMain", "Parts"}));
    // The program keeps its counts apart from the list of documents, and an import that opened
    // documents without counting them would show here.
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(Counts(kind), static_cast<int>(Documents(kind).size()));
}

TEST_F(ModelXmlExchangeTest, Transformer_GetsKindDirectionInputOutput_AsArguments_AndItsTemporaryFileGoes) {
    Start();
    DrawNamedModel();
    const std::string before = DumpModelStructure(app().m_pModel);
    // The name holds spaces and both kinds of quotation marks. It reaches the transformer whole
    // only if each argument is passed on its own; a command line put together as text would split
    // or alter it.
    const std::string target = file("process \"quoted\" 'x' out.xml");
    // The name is copied before the export, which writes the model to a temporary file on the way
    // and must not leave that file's name in the model.
    const std::string modelFile = static_cast<const char*>(app().m_pModel->getFileName());
    presenter_->answerFile(target);
    app().OnExportProcess(1);
    EXPECT_TRUE(Messages().empty()) << "no message on success";
    EXPECT_EQ(static_cast<const char*>(app().m_pModel->getFileName()), modelFile) << "the model keeps its own file";
    std::vector<std::string> arguments = TakeArguments();
    ASSERT_EQ(arguments.size(), 4u);
    // The second argument is the direction: 1 for an export and 0 for the import further down. The
    // kind comes first and differs between the two runs, so a fixed number would be noticed.
    EXPECT_EQ(arguments[0], "1");
    EXPECT_EQ(arguments[1], "1");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the path begins with the temporary folder and the prefix. The rest of the name is left open.
    EXPECT_EQ(arguments[2].rfind(temporary_ + "/classora-", 0), 0u) << arguments[2];
    EXPECT_EQ(arguments[3], target);
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_NE(ReadWholeFile(target).find("CodePage=\"1252\""), std::string::npos) << "the model XML, copied";

    presenter_->clear();
    presenter_->answerFile(target);
    presenter_->answer(IDNO);
    // The fake transformer copies its input to its output, so the target written above is still
    // model XML, and importing it must give the same model again.
    app().OnImportProcess(2);
    EXPECT_TRUE(Messages().empty());
    arguments = TakeArguments();
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[0], "2");
    EXPECT_EQ(arguments[1], "0");
    // In an import the two files change places: the chosen file is the input, and the temporary
    // file receives the output that is then read as model XML.
    EXPECT_EQ(arguments[2], target);
    EXPECT_EQ(arguments[3].rfind(temporary_ + "/classora-", 0), 0u);
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_EQ(DumpModelStructure(app().m_pModel), before);
    EXPECT_TRUE(app().m_pMainWnd->IsWindowEnabled());
}

TEST_F(ModelXmlExchangeTest, TransformerFailingOrMissing_ImportsNothing_KeepsTheModel_LeavesNoTemporaryFile) {
    Start();
    DrawNamedModel();
    const std::string before = DumpModelStructure(app().m_pModel);
    // The file to import does exist, so a failing import is due to the transformer and not to its
    // input.
    WriteWholeFile(file("process.xml"), "<Process/>");
    struct Case {
        const char* name;
        bool missing;
        bool import;
        int kind;
        const char* message;
    };
    // The message depends on the case. A missing transformer has a text of its own only for the
    // export of kind 1; the other cases all end with "failed".
    const Case cases[] = {
        {"export, exit 1", false, false, 1, "failed"},
        {"export activity, missing", true, false, 1, "Transformer File Not Found"},
        {"export use case, missing", true, false, 2, "failed"},
        {"import, exit 1", false, true, 1, "failed"},
        {"import, missing", true, true, 2, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        // The exit code is set for every case, but it matters only where the fake transformer is
        // really started.
        setenv("CLASSORA_FAKE_EXIT", "1", 1);
        app().m_transformerPath = c.missing ? file("no-such-transformer") : BesideTestProgram("classora_fake_transformer");
        WriteWholeFile(file("target.xml"), "old");
        presenter_->answerFile(c.import ? file("process.xml") : file("target.xml"));
        if (c.import)
            app().OnImportProcess(c.kind);
        else
            app().OnExportProcess(c.kind);
        const std::vector<std::string> texts = BoxTexts();
        // An empty list would make the next line read an element that is not there, so the test
        // stops here instead.
        ASSERT_FALSE(texts.empty());
        // Only the last text is compared, so other boxes may come before the failure message.
        EXPECT_EQ(texts.back(), c.message);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Save changes"), 0)
            << "nothing asked before the transformer ends";
        EXPECT_TRUE(TemporaryFiles().empty());
        ASSERT_NE(app().m_pModel, nullptr);
        EXPECT_EQ(DumpModelStructure(app().m_pModel), before);
        EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
        EXPECT_EQ(NodeCount(Documents(kClassDocs)[0]), 4);
        // The main window must take input once the command has returned, after a failure just as
        // after a success.
        EXPECT_TRUE(app().m_pMainWnd->IsWindowEnabled());
    }
}

TEST_F(ModelXmlExchangeTest, ExportToAFolderThatIsNotThere_SaysSo_NotDone) {
    Start();
    presenter_->answerFile(file("missing/model.xml"));
    app().OnExportModelXml();
    const std::vector<std::string> texts = Messages();
    // Exactly one message may appear. A "Export is Done" after the error would make two.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("The file could not be written:", 0), 0u) << texts[0];
}

TEST_F(ModelXmlExchangeTest, ImportOfAFileThatDoesNotMatchTheSchema_KeepsTheModel) {
    Start();
    DrawNamedModel();
    const std::string before = DumpModelStructure(app().m_pModel);
    // The code page is the right one here, so the unknown element is the reason for the refusal.
    WriteWholeFile(file("bad.xml"), "<Model CodePage=\"1252\"><Nonsense/></Model>");
    presenter_->answerFile(file("bad.xml"));
    presenter_->answer(IDNO);
    app().OnImportModelXml();
    EXPECT_FALSE(Messages().empty());
    ASSERT_NE(app().m_pModel, nullptr);
    EXPECT_EQ(DumpModelStructure(app().m_pModel), before);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
}

TEST_F(ModelXmlExchangeTest, ImportOfAnotherCodePage_IsRefused_WithTheDefaultModel) {
    Start();
    DrawNamedModel();
    WriteWholeFile(file("japanese.xml"), "<Model CodePage=\"932\"/>");
    presenter_->answerFile(file("japanese.xml"));
    presenter_->answer(IDNO);
    app().OnImportModelXml();
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "The saved locale in this document is Japanese but your system locale is Latin Locale - "
                              "US, Western Europe -. The import porcess is aborted."});
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    // This refusal differs from a file that does not match the schema: the drawn model is not
    // kept. Main exists in the default model too, so only the missing class Order shows that the
    // model was replaced.
    EXPECT_EQ(app().m_pModel->getRootCategory()->findClassAll(CString("Order")), nullptr);
    EXPECT_TRUE(app().m_bWritable);
    EXPECT_EQ(app().m_nUpdateMode, 0);
}

TEST_F(ModelXmlExchangeTest, ModelXmlOnTheCommandLine_IsImported_ButNotWithoutACodePage) {
    Start();
    DrawNamedModel();
    const std::string before = DumpModelStructure(app().m_pModel);
    presenter_->answerFile(file("model.xml"));
    app().OnExportModelXml();
    Restart();
    Start(file("model.xml"));
    EXPECT_EQ(DumpModelStructure(app().m_pModel), before);
    // The XML named at the start is not taken as the model's file, so the model counts as never
    // saved.
    EXPECT_TRUE(app().m_strModelFile.IsEmpty());

    // A model file that lacks its code page takes the system's, but model XML without one is
    // refused and the default model stays.
    WriteWholeFile(file("plain.xml"), "<Model/>");
    Restart();
    Start(file("plain.xml"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"The XML Locale is Latin Locale - US, Western Europe - but the "
                                                   "current system locale is Latin Locale - US, Western Europe -. The "
                                                   "import process is aborted."});
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
}

// A file named on the command line that does not match the schema is refused with the start-up's
// own words, and the default model stays.
TEST_F(ModelXmlExchangeTest, ModelXmlOnTheCommandLine_NotMatchingTheSchema_IsRefusedInTheStartUpsWords) {
    WriteWholeFile(file("bad.xml"), "<Model CodePage=\"1252\"><Nonsense/></Model>");
    Start(file("bad.xml"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"This XML File Doesn't Match UML Schema1"});
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    EXPECT_EQ(Titles(kComponentDocs), std::vector<std::string>{"CMain"});
    EXPECT_EQ(app().m_nUpdateMode, 0);
}

// Where no parser is recorded in the registry the modeller works without model XML: a file named on
// the command line is not imported and the export asks for no file.
TEST_F(ModelXmlExchangeTest, WithoutAParserRecorded_NoModelXmlIsReadOrWritten) {
    Start();
    DrawNamedModel();
    // The export succeeds while the parser is still recorded. This provides a valid file, so when
    // it is ignored later the missing parser is the reason.
    presenter_->answerFile(file("model.xml"));
    app().OnExportModelXml();
    ASSERT_EQ(app().m_nMsxmlVersion, 4);
    // The entry is removed before the restart because the parser's version is looked up while the
    // program comes up: it is already 0 before Start is called.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument.4.0\\CLSID"), 0);
    Restart();
    EXPECT_EQ(app().m_nMsxmlVersion, 0);
    Start(file("model.xml"));
    EXPECT_EQ(app().m_pModel->getRootCategory()->findClassAll(CString("Order")), nullptr);
    EXPECT_EQ(Titles(kClassDocs), std::vector<std::string>{"Main"});
    // A file name is queued although none should be asked for. If the export did ask, it would
    // write there and the check below would find the file.
    presenter_->answerFile(file("again.xml"));
    app().OnExportModelXml();
    struct stat written {};
    EXPECT_NE(stat(file("again.xml").c_str(), &written), 0);
}

// An activity diagram read from model XML is drawn and laid out as an import lays it out: the lane
// whose activities start the flow comes first, though the model lists it second, and nothing of the
// drawing can be undone.
TEST_F(ModelXmlExchangeTest, AnImportedActivityDiagram_IsDrawnAndLaidOutAsAnImport) {
    Start();
    CMClass* order = NamedClass(app().m_pModel->getRootCategory(), "Order");
    CString name = "Handling";
    CMStateActivityDiagram* flow = order->GetStateModel()->CreateStateActivityDiagram(&name, 1);
    ASSERT_NE(flow, nullptr);
    // Office is created first and so stands first in the model. The layout has to turn this order
    // round, which a drawing made simply in file order would not do.
    CMSwimLane* office = flow->CreateInsertSwimLane();
    CMSwimLane* desk = flow->CreateInsertSwimLane();
    office->setName("Office");
    desk->setName("Desk");
    CMActivity* filing = flow->CreateInsertActivity();
    CMActivity* taking = flow->CreateInsertActivity();
    CMActivity* checking = flow->CreateInsertActivity();
    filing->setName("File");
    taking->setName("Take");
    checking->setName("Check");
    filing->SetSwimLane(office);
    taking->SetSwimLane(desk);
    checking->SetSwimLane(desk);
    // Both transitions lead to File, so the flow starts with Take and Check. These lie in Desk,
    // which makes Desk the lane to be drawn first.
    ASSERT_NE(taking->AddTransition(filing), nullptr);
    ASSERT_NE(checking->AddTransition(filing), nullptr);
    presenter_->answerFile(file("model.xml"));
    app().OnExportModelXml();
    Restart();
    Start(file("model.xml"));

    const auto documents = Documents(kStateActivityDocs);
    ASSERT_EQ(documents.size(), 1u);
    CDiagramView* view = documents[0]->FirstView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(NodeCount(documents[0]), 7) << "two lanes, three activities, two transitions";
    std::map<std::string, int> centres;
    // The horizontal centre is kept under each node's first text: a node from 100 to 300 gives
    // 200. Nodes with the same text share one entry, and the last one visited stays.
    view->ForEachNode([&](CNode* node) {
        centres[static_cast<const char*>(node->m_texts[0].text)] = (node->m_rect.left + node->m_rect.right) / 2;
    });
    // Reading a missing name from the map would create it with 0, and such a centre could pass a
    // less-than check by accident, so the names are looked up first.
    ASSERT_EQ(centres.count("Desk") + centres.count("Office") + centres.count("Take") + centres.count("File"), 4u);
    EXPECT_LT(centres["Desk"], centres["Office"]) << "the lane that starts the flow first";
    EXPECT_LT(centres["Take"], centres["File"]);
    EXPECT_LT(centres["Check"], centres["File"]);
    // Each activity stays in the lane the file gives it.
    auto* read = static_cast<CMStateActivityDiagram*>(documents[0]->GetDiagram());
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < read->GetActivitiesCount(); ++i) {
        const CMActivity* activity = read->GetActivityAt(i);
        ASSERT_NE(activity->GetSwimLane(), nullptr) << activity->getName();
        // Moving the lanes must not move the activities between them: File belongs to Office and
        // the other two to Desk, whichever lane now stands on the left.
        EXPECT_STREQ(activity->GetSwimLane()->getName(), activity->getName() == CString("File") ? "Office" : "Desk")
            << activity->getName();
    }
    VARIANT canUndo;
    VariantInit(&canUndo);
    // The question goes to the drawing control itself. If it still held the import's drawing
    // steps, the user's first undo would take away part of the imported diagram.
    InvokeHelper(view->Control(), flow_dispid::CanUndo, DISPATCH_METHOD, &canUndo, VTS_NONE);
    EXPECT_FALSE(canUndo.boolVal);
}

}  // namespace

namespace {

// An export from the File menu, then Save Model as a user does them: the XML stays as exported, the
// model goes to its own file, and the model file read back does not name the XML as the model's file.
TEST_F(ModelXmlExchangeTest, ExportedFromTheMenuThenSaved_TheXmlStaysAsExported) {
    Start();
    DrawNamedModel();
    const HWND frame = app().m_pMainWnd->GetSafeHwnd();
    const std::string xml = file("exported.xml"), model = file("order.kmd");
    presenter_->answerFile(xml);
    // The command is sent to the main window, so it takes the same route as a choice from the
    // menu. SendMessageA returns only when the command has been handled, so the file can be read
    // at once.
    SendMessageA(frame, WM_COMMAND, 32814, 0);
    const std::string exported = ReadWholeFile(xml);
    // This makes sure that the export really wrote XML; otherwise the later comparison could find
    // two empty texts equal.
    ASSERT_EQ(exported.rfind("<?xml", 0), 0u);
    // The model has no file of its own yet, so the save asks for one. Had the export left its path
    // behind as the model's file, the save would go over the XML instead.
    presenter_->answerFile(model);
    SendMessageA(frame, WM_COMMAND, 57603, 0);
    EXPECT_EQ(ReadWholeFile(xml), exported);
    const std::string saved = static_cast<const char*>(app().m_strModelFile);
    // Only the last nine characters are compared, the length of "order.kmd", so the folder part of
    // the path is left open.
    EXPECT_EQ(saved.substr(saved.size() - 9), "order.kmd");
    ASSERT_FALSE(ReadWholeFile(model).empty());
    ASSERT_EQ(Open(model), 1);
    EXPECT_EQ(std::string(app().m_pModel->getFileName()).find("exported.xml"), std::string::npos)
        << "a later save of the model by its own file name would overwrite the XML";
}

}  // namespace
