// Schema validation of the tests' documents and the folder of kept copies, emptied once per run.
#include "libs/processxml/tests/kept_documents.h"

#include "platform/testing/beside_program.h"
#include "platform/xmldom/xmldom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string KeptFolder() {
    const char* folder = std::getenv("PROCYRA_XML_DOCUMENTS");
    return folder ? folder : "";
}

class KeptDocumentsFolder : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string folder = KeptFolder();
        if (folder.empty()) return;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
    }
};

[[maybe_unused]] ::testing::Environment* const kKeptFolder = ::testing::AddGlobalTestEnvironment(new KeptDocumentsFolder);

}  // namespace

std::string SchemaViolation(const std::string& path) {
    IXMLDOMSchemaCollection schemas = IXMLDOMSchemaCollection::Create();
    if (schemas.add("", BesideTestProgram("Schema.xml").c_str()) != S_OK) return "the schema does not load: " + schemas.lastError();
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    if (!document.load(path.c_str())) return "the document does not load: " + document.parseError().reason();
    document.putref_schemas(schemas);
    const IXMLDOMParseError error = document.validate();
    return error.errorCode() == 0 ? std::string() : error.reason() + " (line " + std::to_string(error.line()) + ")";
}

void ExpectValidAndKeep(const std::string& path, const std::string& name) {
    EXPECT_EQ(SchemaViolation(path), "") << path;
    const std::string folder = KeptFolder();
    if (folder.empty()) return;
    std::error_code failed;
    fs::copy_file(path, fs::path(folder) / name, fs::copy_options::overwrite_existing, failed);
    EXPECT_FALSE(failed) << failed.message();
}
