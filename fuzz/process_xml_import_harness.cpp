// Properties: the import answers 0 or 1; a document with a document type is refused with the load
// message and writes nothing; a refused document leaves no organisation file; an accepted one leaves
// the organisation file and says so last.
#include "fuzz/process_xml_import_harness.h"

#include "fuzz/fuzz_base.h"
#include "libs/processxml/xml_import.h"
#include "libs/processxml/xml_org.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Boxes answered with their default button and noted; the notes dialog of the import answered
// with its basic notes (OK), any other dialog cancelled.
class ImportPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return MessageBoxDefaultButton(request.style);
    }
    void dialogShown(HWND dialog, const char* name) override {
        if (std::string(name) == "#102")
            SendMessageA(GetDlgItem(dialog, 1032), BM_CLICK, 0, 0);
        else
            EndDialog(dialog, IDCANCEL);
    }
    std::vector<std::string> texts;
};

bool DeclaresDocumentType(const std::string& path) {
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    document.put_validateOnParse(false);
    if (!document.load(path.c_str())) return false;
    for (IXMLDOMNode child = document.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == NODE_DOCUMENT_TYPE) return true;
    return false;
}

bool AnyOrganisationFileIn(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.path().extension() == ".org") return true;
    return false;
}

}  // namespace

int RunProcessXmlImportInput(const std::string& folder, const uint8_t* data, size_t size) {
    if (size == 0) return 1;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        // After the declaration when there is one: a document type may not come before it.
        const size_t declared = text.compare(0, 5, "<?xml") == 0 ? text.find("?>") : std::string::npos;
        const size_t at = declared == std::string::npos ? 0 : declared + 2;
        text.insert(at, "<!DOCTYPE BRVL [<!ENTITY e \"x\">]>");
    }
    const std::string input = folder + "input.xml";
    FuzzWriteFile(input, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const bool typed = DeclaresDocumentType(input);

    ImportPresenter presenter;
    Presenter* kept = SetPresenter(&presenter);
    XMLOrg root;
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    const int result = ImportProcessXmlFile(root, document, input, folder + "Imported.org");
    SetPresenter(kept);

    FuzzRequire(result == 0 || result == 1, "the import answers 0 or 1");
    if (typed) {
        FuzzRequire(result == 1, "a document with a document type is refused");
        FuzzRequire(presenter.texts.size() == 1 && presenter.texts[0].rfind("Error Loading the XML document:\r\n\r\n* ", 0) == 0,
                    "a document with a document type is refused with the load message alone, naming its cause");
    }
    if (result != 0) {
        FuzzRequire(!AnyOrganisationFileIn(folder), "a refused document leaves no organisation file");
        return 1;
    }
    FuzzRequire(fs::exists(folder + "Imported/Imported.org"), "an import leaves its organisation file");
    // The closing box may go on to name what the import left out.
    FuzzRequire(!presenter.texts.empty() && presenter.texts.back().rfind("Import XML completed.", 0) == 0,
                "an import says it is complete, last");
    return 0;
}

int RunProcessXmlImportFuzzInput(const uint8_t* data, size_t size) {
    return RunProcessXmlImportInput(FuzzCleanPlatformFolder("processxmlimport"), data, size);
}

std::vector<std::pair<std::string, std::string>> ProcessXmlImportSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const auto& entry : fs::directory_iterator(PROCYRA_PROCESS_XML_IMPORT_SEED_DIR)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(entry.path().stem().string(), std::string(1, '\0') + std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}
