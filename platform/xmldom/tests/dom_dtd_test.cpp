// Validation against the DTD that a document type names beside the document: valid and invalid
// documents, a copy validated against the DTD beside its original, a missing DTD, names that do not
// stand beside the document (by their text or through links), and DTDs that point further (nothing
// more is read, nothing expands).
#include "platform/xmldom/xmldom.h"

#include "platform/testing/access_watch.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

// Writes small documents and DTDs into a temporary folder, loads them through the DOM and checks
// the load's result, the parse error and which files were opened. SetUp puts a valid grammar in
// the folder before each test, and loadFile writes a document next to it, replaces doc_ and loads
// it. Tests that call loadFile then read doc_ for the outcome, so it must be read before the next
// call. Where a file must stay unread, a watch is set after the file is written and before the
// load, and its count is read afterwards.
class DomDtdTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // An a needs one or more b, and each b needs a kind that is x or y, so a document can
        // break one rule at a time.
        folder_.write("grammar.dtd", "<!ELEMENT a (b+)><!ELEMENT b (#PCDATA)><!ATTLIST b kind (x|y) #REQUIRED>");
    }
    // A fresh document for each call keeps an earlier error or tree out of what the caller reads
    // from doc_. The flag has to be set before load, because validation takes place during the
    // parse.
    bool loadFile(const std::string& name, const std::string& text, bool validate = true) {
        folder_.write(name, text);
        doc_ = IXMLDOMDocument::Create();
        doc_.put_validateOnParse(validate);
        return doc_.load(folder_.file(name).c_str());
    }
    TempFolder folder_;
    IXMLDOMDocument doc_;
};

TEST_F(DomDtdTest, DocumentTypeNamingADtdBesideTheFile_IsValidatedAgainstIt) {
    struct Case {
        const char* name;
        const char* text;
        bool validate;
        bool loads;
    };
    // The invalid rows differ from the valid one in a single rule, and the unvalidated row repeats
    // the text of the unknown element, so only the flag decides there. In the last row the
    // internal subset declares c alone, so a and b can be valid only if grammar.dtd is applied
    // together with it.
    const Case cases[] = {
        {"valid", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><a><b kind=\"x\">1</b><b kind=\"y\"/></a>", true, true},
        {"unknown element", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><a><c/></a>", true, false},
        {"attribute out of its list", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><a><b kind=\"z\"/></a>", true, false},
        {"required attribute missing", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><a><b/></a>", true, false},
        {"root other than the document type", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><b kind=\"x\"/>", true, false},
        {"invalid, not validated", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><a><c/></a>", false, true},
        {"name in other case", "<!DOCTYPE a SYSTEM \"GRAMMAR.DTD\"><a><c/></a>", true, false},
        {"declarations of both subsets", "<!DOCTYPE a SYSTEM \"grammar.dtd\" [<!ELEMENT c EMPTY>]><a><b kind=\"x\"/></a>", true,
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadFile("doc.xml", c.text, c.validate), c.loads) << c.name << ": " << doc_.parseError().reason();
        if (!c.loads) {
            EXPECT_NE(doc_.parseError().errorCode(), 0) << c.name;
            EXPECT_FALSE(doc_.documentElement()) << c.name << ": nothing is kept of a refused document";
        }
    }
}

TEST_F(DomDtdTest, MissingDtd_FailsAValidatedLoadWithItsName) {
    EXPECT_FALSE(loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"absent.dtd\"><a/>"));
    // A failed load alone could have other causes; the file name in the reason ties it to the DTD
    // that is not there.
    EXPECT_NE(doc_.parseError().reason().find("absent.dtd"), std::string::npos) << doc_.parseError().reason();
    // Without validation nothing needs the DTD, so the same text loads.
    EXPECT_TRUE(loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"absent.dtd\"><a/>", false));
}

TEST_F(DomDtdTest, CopyElsewhere_IsValidatedAgainstTheDtdBesideItsOriginal) {
    TempFolder elsewhere;
    elsewhere.write("copy.xml", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><a><b kind=\"x\"/></a>");
    // No original.xml is ever written. Only the folder in this path counts, as the place where
    // grammar.dtd is looked for.
    const std::string original = folder_.file("original.xml");
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    EXPECT_TRUE(doc.load(elsewhere.file("copy.xml").c_str(), original.c_str())) << doc.parseError().reason();
    EXPECT_FALSE(doc.load(elsewhere.file("copy.xml").c_str())) << "no DTD beside the copy itself";
    // The c breaks the grammar, so this refusal shows that the DTD beside the original is applied
    // and not merely found.
    elsewhere.write("copy.xml", "<!DOCTYPE a SYSTEM \"grammar.dtd\"><a><c/></a>");
    EXPECT_FALSE(doc.load(elsewhere.file("copy.xml").c_str(), original.c_str()));
}

TEST_F(DomDtdTest, DtdInASubfolder_IsFound_OneOutsideIsNeverRead) {
    std::filesystem::create_directories(folder_.file("sub"));
    // With a declared EMPTY, any text inside it is an error, so a document with text loads only if
    // this kind of DTD is not applied.
    folder_.write("sub/inner.dtd", "<!ELEMENT a EMPTY>");
    EXPECT_TRUE(loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"sub/inner.dtd\"><a/>")) << doc_.parseError().reason();
    EXPECT_FALSE(loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"sub\\inner.dtd\"><a>text</a>")) << "Windows separators";

    // Outside the document's folder: neither read nor checked against.
    TempFolder outside;
    outside.write("grammar.dtd", "<!ELEMENT a EMPTY>");
    std::filesystem::create_directories(folder_.file("down"));
    // The name is relative to down, where the document will lie. With the folders /tmp/A and
    // /tmp/B it becomes ../../B/grammar.dtd.
    const std::string upward = std::filesystem::relative(outside.file("grammar.dtd"), folder_.file("down")).string();
    FileWatch watch(outside.file("grammar.dtd"));
    // The same file in three spellings: climbing with "..", as an absolute path and as a file URL.
    const std::string texts[] = {
        "<!DOCTYPE a SYSTEM \"" + upward + "\"><a>text</a>",
        "<!DOCTYPE a SYSTEM \"" + outside.file("grammar.dtd") + "\"><a>text</a>",
        "<!DOCTYPE a SYSTEM \"file://" + outside.file("grammar.dtd") + "\"><a>text</a>",
    };
    for (const std::string& text : texts) {
        folder_.write("down/doc.xml", text);
        IXMLDOMDocument doc = IXMLDOMDocument::Create();
        // Unlike a DTD missing beside the document, one named outside its folder is no error even
        // with validation on. The text would break EMPTY, so success also means that the DTD was
        // not applied.
        EXPECT_TRUE(doc.load(folder_.file("down/doc.xml").c_str())) << text;
    }
    EXPECT_EQ(watch.count(), 0);
}

// Beside the document is where the DTD really lies: a name that reads as local but is a link (to
// the file or to a folder on its way) leading out of the document's folder is treated as a name
// outside it; a link that stays inside is followed.
TEST_F(DomDtdTest, LinksLeadingOutOfTheFolder_AreNeverRead_LinksInsideAreFollowed) {
    namespace fs = std::filesystem;
    TempFolder outside;
    outside.write("grammar.dtd", "<!ELEMENT a EMPTY>");
    // One link is the DTD itself, the other a folder on the way to it, so checking only the last
    // part of the name would miss the second.
    fs::create_symlink(outside.file("grammar.dtd"), folder_.file("link.dtd"));
    fs::create_directory_symlink(outside.path(), folder_.file("away"));
    FileWatch watch(outside.file("grammar.dtd"));
    for (const char* name : {"link.dtd", "away/grammar.dtd"}) {
        EXPECT_TRUE(loadFile("doc.xml", std::string("<!DOCTYPE a SYSTEM \"") + name + "\"><a>text</a>")) << name;
        // Checked inside the loop so that a failure tells which of the two names was followed.
        EXPECT_EQ(watch.count(), 0) << name;
    }

    fs::create_symlink(folder_.file("grammar.dtd"), folder_.file("alias.dtd"));
    EXPECT_TRUE(loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"alias.dtd\"><a><b kind=\"x\"/></a>")) << doc_.parseError().reason();
    // A DTD that was passed over would let this load, as the links leading out do; the refusal
    // proves that the alias is read and applied.
    EXPECT_FALSE(loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"alias.dtd\"><a><c/></a>"));
}

// A DTD name beside the document that is no plain file (a named pipe no one writes to) is not
// opened: the validated load fails at once, naming it.
TEST_F(DomDtdTest, DtdThatIsNoPlainFile_FailsTheLoadWithoutWaiting) {
    // Opening a pipe for reading normally blocks until a writer comes, so a load that opened it
    // would hang here. The test must stop if the pipe was not made, because an absent file would
    // fail the load just the same.
    ASSERT_EQ(mkfifo(folder_.file("pipe.dtd").c_str(), 0600), 0);
    EXPECT_FALSE(loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"pipe.dtd\"><a/>"));
    EXPECT_NE(doc_.parseError().reason().find("pipe.dtd"), std::string::npos) << doc_.parseError().reason();
}

TEST_F(DomDtdTest, EntitiesOfTheDtd_AreNeitherReadNorExpanded) {
    folder_.write("secret.txt", "SECRET");
    folder_.write("more.ent", "<!ENTITY inner \"FROMPARAM\">");
    // The DTD refers to two more files: ext is used by the document's text, while %more; is used
    // within the DTD itself and would be fetched merely by processing it.
    folder_.write("entities.dtd",
                  "<!ELEMENT a (#PCDATA)><!ENTITY ext SYSTEM \"secret.txt\"><!ENTITY % more SYSTEM \"more.ent\"> %more;");
    FileWatch secret(folder_.file("secret.txt"));
    FileWatch more(folder_.file("more.ent"));
    // The load's result is left open on purpose; what counts is that neither file is opened and no
    // text of secret.txt reaches the tree.
    loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"entities.dtd\"><a>&ext;</a>");
    EXPECT_EQ(doc_.xml().find("SECRET"), std::string::npos);
    EXPECT_EQ(secret.count(), 0);
    EXPECT_EQ(more.count(), 0);
}

TEST_F(DomDtdTest, NestedEntities_ValidateInBoundedTime) {
    std::string dtd = "<!ELEMENT a (#PCDATA)><!ENTITY e0 \"lol\">";
    // Each entity names the one below it ten times, so e1 stands for 10 copies of "lol", e2 for
    // 100 and e12 for 10^12, about 3 terabytes if it were expanded.
    for (int i = 1; i <= 12; ++i) {
        dtd += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) dtd += "&e" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    folder_.write("laughs.dtd", dtd);
    const auto start = std::chrono::steady_clock::now();
    loadFile("doc.xml", "<!DOCTYPE a SYSTEM \"laughs.dtd\"><a>&e12;</a>");
    // The same declarations once more, now in the internal subset, which reaches the parser
    // without any DTD file. The time limit covers both loads, and doc_ holds the result of this
    // one when its size is checked.
    loadFile("doc.xml", "<!DOCTYPE a [" + dtd + "]><a>&e12;</a>");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
    EXPECT_LT(doc_.xml().size(), 100000u);
}

}  // namespace
