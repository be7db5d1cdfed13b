// Schema validation of the tests' documents and the folder of kept copies, emptied once per run.
#include "libs/processxml/tests/kept_documents.h"

#include "platform/testing/beside_program.h"
#include "platform/xmldom/xmldom.h"

#include <gtest/gtest.h>

#include <cstdio>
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

namespace {

// The command's output, both streams.
std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "cannot run " + command;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string QuotedPaths(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) text += " '" + path + "'";
    return text;
}

// The paths the validator's output names with the verdict of refusal.
std::vector<std::string> NamedAsRefused(const std::string& output, const std::vector<std::string>& paths, const std::string& verdict) {
    std::vector<std::string> refused;
    for (const std::string& path : paths)
        if (output.find(path + verdict) != std::string::npos) refused.push_back(path);
    return refused;
}

}  // namespace

std::vector<std::string> RefusedByXmllint(const std::vector<std::string>& paths, std::string* said) {
    const std::string output =
        CommandOutput(std::string(PROCYRA_XMLLINT) + " --noout --schema '" + BesideTestProgram("Schema.xml") + "'" + QuotedPaths(paths));
    if (said) *said = output;
    return NamedAsRefused(output, paths, " fails to validate");
}

std::vector<std::string> RefusedByXmlschema(const std::vector<std::string>& paths, std::string* said) {
    const std::string output = CommandOutput(std::string(PROCYRA_SYSTEM_PYTHON3) + " '" + PROCYRA_XMLSCHEMA_SCRIPT + "' '" +
                                             BesideTestProgram("Schema.xml") + "'" + QuotedPaths(paths));
    if (said) *said = output;
    return NamedAsRefused(output, paths, " does not validate");
}
