// Properties: the run ends with 0, 1 or 3; the output exists only after 0, and then loads as XML
// with the declaration the input had, if any; nothing else is written into the folders.
#include "fuzz/transformer_run_harness.h"

#include "fuzz/fuzz_base.h"
#include "fuzz/process_xml_import_harness.h"
#include "fuzz/uml_model_harness.h"
#include "programs/transformer/transformer.h"

#include "platform/win32/files.h"
#include "platform/xmldom/xmldom.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Copies every node of the input, under a root that notes the two parameters.
constexpr char kCopyingStyleSheet[] =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "  <xsl:param name=\"TransformationType\"/>\n"
    "  <xsl:param name=\"SwimLaneType\"/>\n"
    "  <xsl:template match=\"/\">\n"
    "    <Transformed Type=\"{$TransformationType}\" Lanes=\"{$SwimLaneType}\"><xsl:apply-templates select=\"node()\"/></Transformed>\n"
    "  </xsl:template>\n"
    "  <xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates select=\"@*|node()\"/></xsl:copy></xsl:template>\n"
    "</xsl:stylesheet>\n";

// The program folder of the runs, without a trailing separator: the schemas beside the programs
// and the style sheet under both names.
std::string RunProgramFolder(const std::string& folder) {
    // `folder` ends with a separator and the returned path does not, hence the "/" put before each
    // file name below.
    const std::string programs = folder + "programs";
    fs::create_directories(programs);
    // Overwriting lets the folder be filled again over files left there; without that option
    // copy_file fails on an existing target.
    for (const char* schema : {"Schema.xml", "UmlaraSchema.xml"})
        fs::copy_file(ProgramFolder() + schema, programs + "/" + schema, fs::copy_options::overwrite_existing);
    for (const char* sheet : {"SAD_To_ADF.xsl", "ADF_To_SAD.XSL"}) {
        const std::string path = programs + "/" + sheet;
        // The size leaves out the literal's terminating zero, which would otherwise stand in the
        // file after the closing tag and make the style sheet malformed XML.
        FuzzWriteFile(path, reinterpret_cast<const uint8_t*>(kCopyingStyleSheet), sizeof kCopyingStyleSheet - 1);
    }
    return programs;
}

// The DOM gives the XML declaration as a first child node named "xml", whose text holds its
// version and encoding. A document without one, or without any node, gives an empty string.
std::string Declaration(const IXMLDOMDocument& document) {
    const IXMLDOMNode first = document.firstChild();
    return first && first.nodeName() == "xml" ? first.text() : std::string();
}

}  // namespace

int RunTransformerRunInput(const std::string& folder, const uint8_t* data, size_t size) {
    // The first byte holds the options, so an empty input has nothing to run. An input of one byte
    // does run, with an empty input file.
    if (size == 0) return 1;
    static std::string programs;
    // Made once per process and again only when it has gone from the disk. A later call with
    // another `folder` keeps using the programs of the first one while they exist.
    if (programs.empty() || !fs::exists(programs)) programs = RunProgramFolder(folder);
    const std::string files = folder + "files/";
    std::error_code ignored;
    // The runs' files have a folder of their own, emptied before each run: an output left by an
    // earlier run would upset both the existence check and the count below.
    fs::remove_all(files, ignored);
    fs::create_directories(files);
    const std::string input = files + "input.xml";
    const std::string output = files + "output.xml";
    FuzzWriteFile(input, data + 1, size - 1);

    CTransformerDialog transformer(programs.c_str(), 4 /* the version the DOM serves */);
    // A first byte of 1 gives direction 1 and kind "1"; 2 gives direction 0 and kind "2"; 3 gives
    // direction 1 and kind "2". The six upper bits are ignored.
    transformer.m_direction = data[0] & 1;
    transformer.m_kind = data[0] & 2 ? "2" : "1";
    transformer.m_mapping = "1";
    transformer.m_inputFile = input.c_str();
    transformer.m_outputFile = output.c_str();
    const int result = transformer.RunTransformation();
    FuzzRequire(result == 0 || result == 1 || result == 3, "the run ends with 0, 1 or 3");
    FuzzRequire(fs::exists(output) == (result == 0), "the output is written exactly when the run succeeds");
    size_t written = 0;
    for (auto it = fs::directory_iterator(files, ignored); it != fs::directory_iterator(); ++it) ++written;
    // The input itself is counted, so a successful run leaves two files and any other run leaves
    // one.
    FuzzRequire(written == (result == 0 ? 2u : 1u), "nothing but the output is written");
    if (result != 0) return result;

    IXMLDOMDocument read = IXMLDOMDocument::Create();
    // With validation off, load fails only on text that is not well-formed, which is all that is
    // asked of the output here.
    read.put_validateOnParse(false);
    FuzzRequire(read.load(output.c_str()), "the output loads as XML");
    IXMLDOMDocument source = IXMLDOMDocument::Create();
    source.put_validateOnParse(false);
    FuzzRequire(source.load(input.c_str()), "an input transformed loads");
    // An input without a declaration leaves the output free to have one or not.
    FuzzRequire(Declaration(source).empty() || Declaration(read) == Declaration(source), "the output is declared as the input");
    return 0;
}

int RunTransformerRunFuzzInput(const uint8_t* data, size_t size) {
    return RunTransformerRunInput(FuzzCleanPlatformFolder("transformerrun"), data, size);
}

std::vector<std::pair<std::string, std::string>> TransformerRunSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    // The byte 1 in front sets bit 0 and leaves bit 1 clear: an export of kind "1".
    for (auto& [name, text] : UmlModelXmlSeeds(folder)) seeds.emplace_back("export-" + name, std::string(1, '\1') + text);
    for (auto& [name, text] : ProcessXmlImportSeeds()) seeds.emplace_back("import-" + name, text);
    return seeds;
}
