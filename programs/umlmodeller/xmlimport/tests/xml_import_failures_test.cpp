// An import that cannot read its file says why in a message box, answers the failure to its caller
// and leaves the model empty; the schema comes from the programs' folder only; and a file cannot make
// the import read another file or reach the network.
#include "xml_import_fixture.h"

#include "platform/testing/access_watch.h"
#include "platform/testing/beside_program.h"

#include <filesystem>
#include <functional>

namespace {

constexpr const char* kMismatch = "This XML file does not match the UML model schema, so no model was read from it:\n";

// A schema that no model XML matches.
constexpr const char* kOtherSchema =
    "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    "<xs:element name=\"Other\"/></xs:schema>\n";

class XmlImportFailures : public XmlImportTest {
public:
    void SetUp() override {
        XmlImportTest::SetUp();
        path_ = writtenSample();
        std::filesystem::create_directory(file("empty folder"));
    }
    // The sample's text with `doctype` after its declaration and `from` replaced by `to` once.
    std::string sampleText(const std::string& doctype, const std::string& from = "", const std::string& to = "") const {
        std::string text = folder_.read("sample.xml");
        const size_t declaration = text.find("?>");
        if (declaration != std::string::npos) text.insert(declaration + 2, "\n" + doctype);
        if (!from.empty()) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        return text;
    }
    std::string path_;
};

TEST_F(XmlImportFailures, FileThatCannotBeRead_MessageAndEmptyModel) {
    struct Failure {
        const char* what;
        std::function<int(XmlImportFailures*)> run;
        int result;
        std::string box;  // the message's text, or its beginning for a parser's reason
    };
    const Failure cases[] = {
        {"the schema is absent",
         [](XmlImportFailures* t) { return t->importWithSchemaIn(t->path_, t->file("empty folder")); }, 2,
         "Error Loading Schema"},
        {"the file is absent", [](XmlImportFailures* t) { return t->import(t->file("absent.xml")); }, 3,
         "Error Loading XML File"},
        {"the file is no XML",
         [](XmlImportFailures* t) {
             t->folder_.write("text.xml", "Orders and invoices, one per line.\n");
             return t->import(t->file("text.xml"));
         },
         3, "Error Loading XML File"},
        {"the file is cut short",
         [](XmlImportFailures* t) {
             const std::string whole = t->folder_.read("sample.xml");
             t->folder_.write("cut.xml", whole.substr(0, whole.size() / 2));
             return t->import(t->file("cut.xml"));
         },
         3, "Error Loading XML File"},
        {"the file fails the schema",
         [](XmlImportFailures* t) {
             IXMLDOMDocument document = Loaded(t->path_);
             Set(document, "//Class[@Name='Party']", "Abstract", "yes");
             return t->import(t->saved(document, "invalid.xml"));
         },
         4, kMismatch},
        {"the parser's version is unknown", [](XmlImportFailures* t) { return t->import(t->path_, 5); }, 1,
         "No XML parser is available for version 5."},
        // Refused before the parser reads it (a file of 312 KB held the import for 5 s), as the
        // parser's own bounds refuse.
        {"a start tag of 64,000 attributes",
         [](XmlImportFailures* t) {
             std::string attributes;
             for (int i = 0; i < 64000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
             t->folder_.write("wide.xml", t->sampleText("", "<Class ", "<Class" + attributes + " "));
             return t->import(t->file("wide.xml"));
         },
         3, "Error Loading XML File"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        EXPECT_EQ(c.run(this), c.result);
        const std::vector<std::string> boxes = boxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.result == 4) {
            EXPECT_EQ(boxes[0].substr(0, c.box.size()), c.box);
            EXPECT_GT(boxes[0].size(), c.box.size()) << "the parser's reason follows";
            EXPECT_NE(boxes[0].find("Abstract"), std::string::npos) << boxes[0];
        } else {
            EXPECT_EQ(boxes[0], c.box);
        }
        EXPECT_TRUE(IsEmpty(model_));
        EXPECT_EQ(map_->GetCount(), 0);
    }
}

TEST_F(XmlImportFailures, BothParserVersionsImport) {
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(import(path_, version), 0);
        EXPECT_TRUE(presenter_->boxes().empty());
        EXPECT_TRUE(classNamed("Customer"));
    }
}

TEST_F(XmlImportFailures, StateModelsWithoutChildren_PackagesAndComponentPackagesOnly) {
    IXMLDOMDocument document = Loaded(path_);
    IXMLDOMElement stateModels = At(document, "/Model/StateModels");
    while (stateModels.firstChild()) stateModels.removeChild(stateModels.firstChild());
    ASSERT_EQ(import(saved(document, "no state models.xml")), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(model_->GetStateModelsCount(), 0);
    EXPECT_TRUE(model_->getRootCategory()->findCategory(CString("Billing")));
    EXPECT_TRUE(classNamed("Customer"));
    EXPECT_FALSE(classNamed("Customer")->HasStateModel());
    EXPECT_TRUE(model_->getRootComCat()->findComCat(CString("Server")));
}

TEST_F(XmlImportFailures, SchemaInTheWorkingFolder_IsNeverUsed) {
    // A schema nothing matches, where a lookup by the bare name would find it: the programs' own
    // schema is the one that counts.
    folder_.write("UmlaraSchema.xml", kOtherSchema);
    std::filesystem::current_path(folder_.path());
    EXPECT_EQ(import(path_), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    // The real schema in the working folder does not stand in for one missing from the data folder.
    folder_.write("UmlaraSchema.xml", ReadWholeFile(BesideTestProgram("UmlaraSchema.xml")));
    EXPECT_EQ(importWithSchemaIn(path_, file("empty folder")), 2);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error Loading Schema"});
}

TEST_F(XmlImportFailures, ExternalEntityInAName_NothingOfTheFileItNamesReachesTheModel) {
    folder_.write("secret.txt", "Top Secret Plans");
    FileWatch secret(file("secret.txt"));
    ASSERT_TRUE(secret.ready());
    folder_.write("entity.xml", sampleText("<!DOCTYPE Model [\n<!ENTITY secret SYSTEM \"secret.txt\">\n]>",
                                           "Name=\"Party\"", "Name=\"&secret;\""));
    const int result = import(file("entity.xml"));
    EXPECT_NE(result, 0);
    EXPECT_EQ(secret.count(), 0);
    EXPECT_EQ(DumpModel(model_).find("Top Secret"), std::string::npos);
    EXPECT_TRUE(IsEmpty(model_));
}

TEST_F(XmlImportFailures, DocumentTypeNamingADtd_NoConnectionAndNoFileRead) {
    Listener server;
    ASSERT_NE(server.port(), 0);
    folder_.write("model.dtd", "<!ATTLIST Class Name CDATA \"From the DTD\">\n");
    FileWatch dtd(file("model.dtd"));
    ASSERT_TRUE(dtd.ready());
    const std::string remote = "<!DOCTYPE Model SYSTEM \"http://127.0.0.1:" + std::to_string(server.port()) + "/model.dtd\">";
    folder_.write("remote.xml", sampleText(remote));
    folder_.write("local.xml", sampleText("<!DOCTYPE Model SYSTEM \"model.dtd\">"));
    for (const char* name : {"remote.xml", "local.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(import(file(name)), 0);
        EXPECT_TRUE(classNamed("Customer"));
        EXPECT_EQ(DumpModel(model_).find("From the DTD"), std::string::npos);
    }
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(dtd.count(), 0);
}

}  // namespace
