// The transformer inside the test process: the splitting of a command-line text, the file names of
// each direction, the mapping titles, the main dialog and the option dialog as a user drives them,
// and transformations with a test schema and style sheet: the output declared as the input, the
// parameters the style sheet sees, refusals and failures that leave no output, and inputs whose
// document type or entities name files that are never read.
#include "transformer_fixture.h"

#include "libs/umlmodel/umlmodel.h"
#include "programs/transformer/transformer_texts.h"

#include "platform/testing/access_watch.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"

#include <filesystem>
#include <fstream>

namespace {

// Stored under both schema names, so the same input is accepted in either direction. Name is
// required and only Item children are allowed: a bare <Model/> is refused, while <Model Name="a"/>
// passes without any Item.
const char* const kSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Model">
    <xs:complexType>
      <xs:sequence><xs:element name="Item" minOccurs="0" maxOccurs="unbounded" type="xs:string"/></xs:sequence>
      <xs:attribute name="Name" type="xs:string" use="required"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// Copies both parameters into attributes of its result, which lets a test read from the output
// file what the transformer passed in. A run of kind "2" with button 1014, for example, writes
// kind="2" lanes="2". It asks for UTF-8 output, so a result declared otherwise shows that the
// transformer followed the input's declaration.
const char* const kStyleSheet = R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:param name="TransformationType"/>
  <xsl:param name="SwimLaneType"/>
  <xsl:template match="/Model">
    <Process kind="{$TransformationType}" lanes="{$SwimLaneType}" name="{@Name}">
      <xsl:for-each select="Item"><Step><xsl:value-of select="."/></Step></xsl:for-each>
    </Process>
  </xsl:template>
</xsl:stylesheet>
)";

}  // namespace

// The test classes of the other test files build on this too. A derived SetUp that wants other
// files in the program folder has to call this one first and then overwrite what it wrote.
void TransformerTest::SetUp() {
    PlatformTest::SetUp();
    EnsureGuiForTests();
    for (const char* schema : {"UmlaraSchema.xml", "Schema.xml"}) programs_.write(schema, kSchema);
    for (const char* sheet : {"SAD_To_ADF.xsl", "ADF_To_SAD.XSL"}) programs_.write(sheet, kStyleSheet);
}

// Looks in the folder of the run's files, not in the program folder.
bool TransformerTest::exists(const char* name) const { return std::filesystem::exists(file(name)); }

// Also checks the caption of every box it passes, so a test that compares the texts has covered
// the captions as well. The texts keep the presenter's order, and they add up over several runs
// until presenter_->clear().
std::vector<std::string> TransformerTest::boxTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : presenter_->boxes()) {
        EXPECT_EQ(box.caption, "Transformer");
        texts.push_back(box.text);
    }
    return texts;
}

// The byte A4 is the euro sign in ISO-8859-15 but a different character in ISO-8859-1, so the
// declaration and the bytes have to stay together. In a UTF-8 output the sign would take three
// bytes.
std::string ValidInput() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<Model Name=\"Shop \xA4\"><Item>one</Item>"
           "<Item>two</Item></Model>\n";
}

namespace {

class TransformerRuns : public TransformerTest {
protected:
    // A command-line run of the arguments in this process; the option dialog answered by `option`
    // (the control id clicked before Transform; 0: closed without Transform).
    int run(std::vector<std::string> arguments, int option = 1013) {
        // Has to be registered before RunArguments, which shows the dialog and returns only after
        // it has closed. Arguments that are refused earlier never reach this handler.
        presenter_->onDialog("#135", [option](HWND dialog) {
            // Returns at once after the cancel, so no click goes to a dialog that is already
            // closing. The run then ends with exit code 2.
            if (option == 0) {
                SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SendMessageA(dialog, WM_COMMAND, option, 0);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        // A new object for each run, so that no kind, direction or file name is left over from an
        // earlier one.
        CTransformerDialog transformer(programFolder().c_str(), 4);
        return transformer.RunArguments(arguments);
    }
};

// The table holds the rules of the parser. Spaces at both ends of a quoted name are dropped and
// inner ones kept: "  a b.xml" gives "a b.xml". A kind other than 1 or 2, here 3, becomes empty.
// Only the exact text "0" gives direction 0; "2", "00" and a missing direction all give 1. Missing
// names stay empty.
TEST_F(TransformerRuns, SplitCommandLine_KindDirectionAndQuotedNames) {
    struct Case {
        const char* line;
        const char* kind;
        int direction;
        const char* input;
        const char* output;
    } cases[] = {
        {"1 1 \"  a b.xml\" \"c d.xml\"", "1", 1, "a b.xml", "c d.xml"},
        {"   2 0 \"in.xml\"    \"out file.xml\"  ", "2", 0, "in.xml", "out file.xml"},
        {"3 1 \"x.xml\" \"y.xml\"", "", 1, "x.xml", "y.xml"},
        {"1 2 \"x.xml\" \"y.xml\"", "1", 1, "x.xml", "y.xml"},
        {"1 00 \"x.xml\" \"y.xml\"", "1", 1, "x.xml", "y.xml"},
        {"1 0 \"a b.xml   \" \"c.xml  \"", "1", 0, "a b.xml", "c.xml"},
        {"1", "1", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CTransformerDialog transformer(programFolder().c_str(), 4);
        transformer.SplitCommandLine(c.line);
        EXPECT_EQ(transformer.m_commandLine, 1);
        EXPECT_EQ(transformer.m_kind, c.kind);
        EXPECT_EQ(transformer.m_direction, c.direction);
        EXPECT_EQ(transformer.m_inputFile, c.input);
        EXPECT_EQ(transformer.m_outputFile, c.output);
    }
}

// The sheet name carries a leading separator and the schema name does not, so they are joined to
// the program folder in different ways. The capitals of the extensions differ as well, and have to
// match the names of the files on disk. Direction "2" counts as 1.
TEST_F(TransformerRuns, EachDirectionHasItsStyleSheetAndSchema) {
    struct Case {
        const char* direction;
        const char* sheet;
        const char* schema;
    } cases[] = {{"0", "\\ADF_To_SAD.XSL", "Schema.xml"},
                 {"1", "\\SAD_To_ADF.xsl", "UmlaraSchema.xml"},
                 {"2", "\\SAD_To_ADF.xsl", "UmlaraSchema.xml"}};
    for (const Case& c : cases) {
        CTransformerDialog transformer(programFolder().c_str(), 4);
        // Starting with a CString makes each + a string concatenation; two bare literals could not
        // be added. The names are empty because only the direction matters here.
        transformer.SplitCommandLine(CString("1 ") + c.direction + " \"\" \"\"");
        EXPECT_EQ(transformer.StyleSheetName(), c.sheet) << c.direction;
        EXPECT_EQ(transformer.SchemaName(), c.schema) << c.direction;
    }
}

TEST_F(TransformerRuns, MappingTitles) {
    struct Case {
        const char* kind;
        int direction;
        const char* title;
    } cases[] = {{"1", 0, "Map As Swimlane :"}, {"1", 1, "Map Swimlane to :"}, {"2", 0, "Map As Actor :"},
                 {"2", 1, "Map Actor to :"},    {"", 1, ""},                  {"3", 0, ""}};
    // The direction picks the wording, "Map As" for 0 and "to" for 1, and the kind picks swimlane
    // or actor. Any other kind gives an empty title, including the empty kind that "3" becomes
    // when a command line is split.
    for (const Case& c : cases) EXPECT_EQ(MappingTitle(c.kind, c.direction), c.title) << c.kind << c.direction;
}

TEST_F(TransformerRuns, CommandLine_OutputDeclaredAsTheInputWithBothParameters) {
    write("in.xml", ValidInput());
    // Kind "2" and button 1014 should reach the style sheet as kind 2 and lanes 2. The option
    // buttons 1013, 1014 and 1015 stand for the lane values 1, 2 and 3.
    EXPECT_EQ(run({"2", "1", file("in.xml"), file("out.xml")}, 1014), 0);
    const std::string output = read("out.xml");
    EXPECT_EQ(output.substr(0, output.find('\n')), "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>");
    // The euro sign is looked for as the single byte A4, so this fails if the text was written in
    // UTF-8 under an ISO-8859-15 declaration.
    EXPECT_NE(output.find("<Process kind=\"2\" lanes=\"2\" name=\"Shop \xA4\">"), std::string::npos) << output;
    EXPECT_NE(output.find("<Step>two</Step>"), std::string::npos);
    EXPECT_TRUE(boxTexts().empty()) << "a command-line run that worked says nothing";
    // Checked before the second run, which shows the option dialog once more and would lengthen
    // the list.
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"#135"});

    // Kind 3 gives the style sheet an empty kind; the import uses the other sheet and schema.
    EXPECT_EQ(run({"3", "0", file("in.xml"), file("back.xml")}), 0);
    EXPECT_NE(read("back.xml").find("<Process kind=\"\" lanes=\"1\""), std::string::npos);
}

TEST_F(TransformerRuns, OptionDialog_TitleAndPlace) {
    write("in.xml", ValidInput());
    std::string title;
    bool topMost = false;
    RECT where{};
    // The handler copies what it sees into the locals, because the window is gone once
    // RunArguments returns. Capturing by reference works since the handler runs within that call,
    // while the locals are still alive.
    presenter_->onDialog("#135", [&](HWND dialog) {
        char text[64] = "";
        GetDlgItemTextA(dialog, 1023, text, sizeof text);
        title = text;
        topMost = (GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        GetWindowRect(dialog, &where);
        // Looked at before the click on 1015, so it shows the choice a user finds on opening the
        // dialog. The later lanes="3" comes from that click.
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1013), BST_CHECKED);
        SendMessageA(dialog, WM_COMMAND, 1015, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    CTransformerDialog transformer(programFolder().c_str(), 4);
    // Calls RunArguments directly, since run() would register its own answer for the same dialog.
    EXPECT_EQ(transformer.RunArguments({"1", "1", file("in.xml"), file("out.xml")}), 0);
    EXPECT_EQ(title, "Map Swimlane to :");
    EXPECT_TRUE(topMost);
    EXPECT_EQ(where.left, 250);
    EXPECT_EQ(where.top, 200);
    EXPECT_NE(read("out.xml").find("lanes=\"3\""), std::string::npos);
}

// The output name is that of an existing file, so the test shows more than the absence of a new
// one: a refused or cancelled run must leave earlier content untouched. bad.xml is well formed but
// breaks the schema, and broken.xml is not even well formed, hence the different messages. A
// cancel is the one case with exit code 2 and no box.
TEST_F(TransformerRuns, RefusalsAndCancelWriteNothingAndSaySo) {
    write("in.xml", ValidInput());
    write("bad.xml", "<?xml version=\"1.0\"?><Model><Other/></Model>");
    write("broken.xml", "<Model Name=\"x\"><Item></Model>");
    write("kept.xml", "kept");
    struct Case {
        std::vector<std::string> arguments;
        int option;
        int exitCode;
        std::vector<std::string> boxes;
    } cases[] = {
        {{"1", "1", file("bad.xml"), file("kept.xml")}, 1013, 1, {"This XML File Doesn't match UML Schema "}},
        {{"1", "0", file("bad.xml"), file("kept.xml")}, 1013, 1, {"This XML File Doesn't match Zelt Schema "}},
        {{"1", "1", file("broken.xml"), file("kept.xml")}, 1013, 1, {"Error Loading XML File"}},
        {{"1", "1", file("missing.xml"), file("kept.xml")}, 1013, 1, {"Error Loading XML File"}},
        {{"1", "1", "", file("kept.xml")}, 1013, 1, {" Input File Not Found "}},
        {{"1", "1", file("in.xml"), ""}, 1013, 1, {" Output File Not Found "}},
        {{"1", "1", file("in.xml"), file("kept.xml")}, 0, 2, {}},
        {{"1", "1", file("in.xml")}, 1013, 1, {transformer_text::WrongArguments}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Drops the boxes of the previous case, which would otherwise be compared again. It stands
        // before run(), which registers the dialog's answer anew.
        presenter_->clear();
        EXPECT_EQ(run(c.arguments, c.option), c.exitCode);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(read("kept.xml"), "kept");
        // A command-line run has no main dialog that could own its boxes; the dialog test below
        // expects the opposite.
        for (const MessageBoxRequest& box : presenter_->boxes()) EXPECT_EQ(box.owner, 0u) << "no owner";
    }
}

// Covers what can go wrong after the input has been accepted: the sheet stops, the sheet is
// missing, the output cannot be saved. All three end with 3, which sets them apart from a refused
// input (1) and a cancel (2).
TEST_F(TransformerRuns, FailuresOfTheStyleSheetOrTheOutputWriteNothing) {
    write("in.xml", ValidInput());
    write("kept.xml", "kept");
    // A style sheet that stops the transformation.
    programs_.write("SAD_To_ADF.xsl",
                    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">no</xsl:message></xsl:template>"
                    "</xsl:stylesheet>");
    EXPECT_EQ(run({"1", "1", file("in.xml"), file("kept.xml")}), 3);
    ASSERT_EQ(boxTexts().size(), 1u);
    // rfind with position 0 only tests the beginning of the text. What follows the prefix is the
    // detail of the error, which this test leaves open.
    EXPECT_EQ(boxTexts()[0].rfind("Error Transforming XML File: ", 0), 0u);
    EXPECT_EQ(read("kept.xml"), "kept");

    presenter_->clear();
    std::filesystem::remove(programs_.file("SAD_To_ADF.xsl"));
    EXPECT_EQ(run({"1", "1", file("in.xml"), file("kept.xml")}), 3);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Error Loading Style Sheet: the transformer cannot read " + programs_.file("SAD_To_ADF.xsl") +
                                 ". The style sheets belong beside the transformer.");
    EXPECT_EQ(read("kept.xml"), "kept");

    presenter_->clear();
    // Direction "0" on purpose: its sheet, ADF_To_SAD.XSL, is still in place, whereas the sheet of
    // direction "1" was removed above. Only so does the run get as far as saving, which fails
    // because the folder does not exist.
    EXPECT_EQ(run({"1", "0", file("in.xml"), file("no folder/out.xml")}), 3);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0].rfind("Error Saving Output File: ", 0), 0u);
}

TEST_F(TransformerRuns, SchemaAndStyleSheetComeFromTheProgramsFolderOnly) {
    write("in.xml", ValidInput());
    std::filesystem::remove(programs_.file("UmlaraSchema.xml"));
    // A schema of that name in the working folder is not the program's.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(files_.path());
    // A usable copy of the schema, so a lookup in the working folder would let the run succeed
    // with 0 and write out.xml. The expected 1 can therefore not come from a bad file.
    files_.write("UmlaraSchema.xml", programs_.read("Schema.xml"));
    // The result is kept and checked later, because the working folder belongs to the whole
    // process and is put back before any expectation.
    const int exitCode = run({"1", "1", file("in.xml"), file("out.xml")});
    std::filesystem::current_path(previous);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error Loading Schema"});
    EXPECT_FALSE(exists("out.xml"));
}

TEST_F(TransformerRuns, OutsideFilesAnInputNamesAreNeverRead) {
    write("secret.txt", "secret");
    write("model.dtd", "<!ELEMENT Model ANY>");
    // A document type naming a DTD beside the input: transformed without reading it.
    write("typed.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE Model SYSTEM \"model.dtd\">\n<Model Name=\"a\"/>\n");
    // An external entity in the content: never expanded, so the input does not match the schema.
    write("entity.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE Model [\n<!ENTITY secret SYSTEM \"secret.txt\">]>\n"
                        "<Model Name=\"a\"><Item>&secret;</Item></Model>\n");
    // The watches start after the files are written, so the test's own writing is not counted.
    FileWatch secret(file("secret.txt"));
    FileWatch dtd(file("model.dtd"));
    // Without working watches the zero counts at the end would prove nothing, so the test stops
    // here if either is not ready.
    ASSERT_TRUE(secret.ready() && dtd.ready());
    EXPECT_EQ(run({"1", "1", file("typed.xml"), file("typed out.xml")}), 0) << ::testing::PrintToString(boxTexts());
    // Exit code 1 is a refusal: the entity is left unexpanded, and the input is turned down before
    // any output is written. The typed document above only names its DTD and goes through.
    EXPECT_EQ(run({"1", "1", file("entity.xml"), file("entity out.xml")}), 1);
    EXPECT_FALSE(exists("entity out.xml"));
    EXPECT_EQ(secret.count(), 0);
    EXPECT_EQ(dtd.count(), 0);
}

// Ties the model library to the schema delivered with the transformer: what toXML writes has to be
// accepted as input of direction 1. The model gets a class with a state model and one state, so
// more than an empty document is checked.
TEST_F(TransformerRuns, ModelXmlOfTheLibraryPassesTheRealSchema) {
    CMModel* model = CMModel::newModel();
    CString name("Order");
    model->getRootCategory()->addNewClass(&name, 0)->GetStateModel()->CreateState(nullptr, 1);
    model->toXML(file("model.xml").c_str(), 4);
    model->close();
    // The folder that holds the delivered schema serves as the program folder here, in place of
    // programs_, where only the small test schema lies.
    const std::string bin = std::filesystem::path(BesideTestProgram("UmlaraSchema.xml")).parent_path().string();
    CTransformerDialog transformer(bin.c_str(), 4);
    // Comes before the two assignments because splitting sets the direction and the file names
    // itself and would overwrite them.
    transformer.SplitCommandLine(CString());
    transformer.m_direction = 1;
    transformer.m_inputFile = file("model.xml").c_str();
    EXPECT_EQ(transformer.ValidateInput(), 1);
    // This input matches the small test schema, so its refusal also shows that the delivered
    // schema is the one in use. The single box expected below belongs to this check; the first one
    // stays silent.
    write("other.xml", ValidInput());
    transformer.m_inputFile = file("other.xml").c_str();
    EXPECT_EQ(transformer.ValidateInput(), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"This XML File Doesn't match UML Schema "});
}

// ---- The main dialog ----

std::string ItemText(HWND dialog, int id) {
    // Holds 255 characters and the closing zero; a longer text is cut off.
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void Choose(HWND dialog, int list, int index) {
    // CB_SETCURSEL changes the selection without telling the dialog. The CBN_SELCHANGE a user's
    // choice would cause is therefore sent by hand below; without it the mapping title would not
    // follow.
    SendDlgItemMessageA(dialog, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(dialog, list)));
}

TEST_F(TransformerRuns, Dialog_FreshTransformSaysTheInputIsMissing) {
    std::vector<std::string> texts;
    // Control ids mean different things in the two dialogs. In "#102" 1012 and 1013 are the lists
    // for kind and direction, and the mapping buttons are 1014 to 1016; in "#135" the buttons are
    // 1013 to 1015.
    presenter_->onDialog("#102", [&](HWND dialog) {
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        texts = {caption,
                 ItemText(dialog, 1002),
                 ItemText(dialog, 1022),
                 std::to_string(SendDlgItemMessageA(dialog, 1012, CB_GETCURSEL, 0, 0)),
                 std::to_string(SendDlgItemMessageA(dialog, 1013, CB_GETCURSEL, 0, 0)),
                 std::to_string(IsDlgButtonChecked(dialog, 1014))};
        // With no input chosen this only brings up a box, and the dialog stays open. The IDCANCEL
        // that follows is what lets DoModal return.
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CTransformerDialog transformer(programFolder().c_str(), 4);
    transformer.DoModal();
    EXPECT_EQ(texts, (std::vector<std::string>{"Norvik Velmora Kestrelle-Transformer", "Output.XML",
                                               "Map As Swimlane :", "0", "0", "1"}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{" Input File Not Found "});
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].owner, 0u) << "owned by the dialog";
}

TEST_F(TransformerRuns, Dialog_ListsMappingBrowseAndTransform) {
    write("in.xml", ValidInput());
    std::vector<std::string> titles;
    std::vector<std::string> lists;
    // The file answers are used in the order given: the two browse clicks on 1001 take the first
    // two, and the one on 1003 takes the output name.
    presenter_->answerFile(file("missing.xml"));
    presenter_->answerFile(file("in.xml"));
    presenter_->answerFile(file("dialog out.xml"));
    presenter_->onDialog("#102", [&](HWND dialog) {
        // Goes through all four combinations and ends on index 1 in both lists. The transformation
        // further down runs with that last choice, kind "2" and direction 1, so in.xml is checked
        // and transformed as model XML.
        for (int kind = 0; kind < 2; ++kind) {
            for (int direction = 0; direction < 2; ++direction) {
                Choose(dialog, 1012, kind);
                Choose(dialog, 1013, direction);
                titles.push_back(ItemText(dialog, 1022));
            }
        }
        // The list texts are compared exactly, including the double and trailing spaces they
        // contain.
        for (int list : {1012, 1013}) {
            for (int i = 0; i < 2; ++i) {
                char item[64] = "";
                SendDlgItemMessageA(dialog, list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                lists.push_back(item);
            }
        }
        SendMessageA(dialog, WM_COMMAND, 1001, 0);  // a file that cannot be opened
        // The first answer named a missing file and brought up "Bad file name."; the same button
        // then takes the second answer, and the input field has to show that one.
        SendMessageA(dialog, WM_COMMAND, 1001, 0);
        SendMessageA(dialog, WM_COMMAND, 1003, 0);
        EXPECT_EQ(ItemText(dialog, 1000), file("in.xml")) << "as the user knows the path";
        EXPECT_EQ(ItemText(dialog, 1002), file("dialog out.xml"));
        // The third mapping button of this dialog, which gives lanes="3" in the output, as 1015
        // does in the option dialog.
        SendMessageA(dialog, WM_COMMAND, 1016, 0);
        SendMessageA(dialog, WM_COMMAND, 1007, 0);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CTransformerDialog transformer(programFolder().c_str(), 4);
    transformer.DoModal();
    EXPECT_EQ(titles, (std::vector<std::string>{"Map As Swimlane :", "Map Swimlane to :", "Map As Actor :",
                                                "Map Actor to :"}));
    EXPECT_EQ(lists, (std::vector<std::string>{"Process-Activity  ", "Task-UseCase", "Zelt To  Classora  ",
                                               "Classora To Zelt"}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Bad file name.", " Transformation is Done."}));
    EXPECT_NE(read("dialog out.xml").find("<Process kind=\"2\" lanes=\"3\""), std::string::npos);
    ASSERT_GE(presenter_->fileRequests().size(), 2u);
    EXPECT_FALSE(presenter_->fileRequests()[0].save);
    EXPECT_EQ(presenter_->fileRequests()[0].defaultExtension, "xml");
    EXPECT_TRUE(presenter_->fileRequests()[2].save);
    EXPECT_TRUE(presenter_->dialogsShown() == std::vector<std::string>{"#102"}) << "no option dialog in a dialog run";
}

TEST_F(TransformerRuns, Dialog_AboutBoxFromTheSystemMenu) {
    std::string item;
    std::vector<std::string> about;
    presenter_->onDialog("#100", [&](HWND dialog) {
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        about.push_back(caption);
        // Walks the child windows in their z-order and skips those without text. The expected list
        // names the caption first, then the texts in that order.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char text[64] = "";
            GetWindowTextA(child, text, sizeof text);
            if (text[0]) about.push_back(text);
        }
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    presenter_->onDialog("#102", [&](HWND dialog) {
        HMENU system = GetSystemMenu(dialog, FALSE);
        char text[64] = "";
        GetMenuStringA(system, 16, text, sizeof text, MF_BYCOMMAND);
        item = text;
        SendMessageA(dialog, WM_SYSCOMMAND, 16, 0);
        // Windows uses the low four bits of a WM_SYSCOMMAND id itself, so a handler has to mask
        // them: 31 & 0xFFF0 is 16. Both messages therefore open the about box, and its four texts
        // appear twice in the expected list.
        SendMessageA(dialog, WM_SYSCOMMAND, 31, 0);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CTransformerDialog transformer(programFolder().c_str(), 4);
    transformer.DoModal();
    EXPECT_EQ(item, "&About Transformer...");
    EXPECT_EQ(about, (std::vector<std::string>{"About Transformer", "Norvik Velmora Kestrelle - Transformer",
                                               "Bulid No: 4307", "OK", "About Transformer",
                                               "Norvik Velmora Kestrelle - Transformer", "Bulid No: 4307", "OK"}));
}

// Escape closes the main dialog as its Cancel would, whichever control has the focus; a timer ends
// the dialog with 99 should the key be lost.
TEST_F(TransformerRuns, Dialog_EscapeClosesIt) {
    // 0 leaves the focus where the dialog put it and sends the key to the dialog itself; 1000 is
    // the input field and 1012 a list.
    for (const int focused : {0, 1000, 1012}) {
        presenter_->onDialog("#102", [focused](HWND dialog) {
            HWND target = focused ? GetDlgItem(dialog, focused) : dialog;
            if (focused) SetFocus(target);
            SetTimer(dialog, 77, 5000, [](HWND late, UINT, UINT_PTR, DWORD) { EndDialog(late, 99); });
            // Posted, not sent: the key has to pass through the dialog's message loop, which turns
            // Escape into IDCANCEL, and that loop gets it only after this handler returns.
            // GetFocus gives the window that really holds the focus after SetFocus.
            PostMessageA(focused ? GetFocus() : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        CTransformerDialog transformer(programFolder().c_str(), 4);
        EXPECT_EQ(transformer.DoModal(), IDCANCEL) << "focus on " << focused;
    }
}

}  // namespace
