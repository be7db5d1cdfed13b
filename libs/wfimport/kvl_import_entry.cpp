// The import's entry: the save dialog, then our parser over the file, the import model from the
// parse tree and the organisation builder. Nothing is written unless the whole file was read.
#include "libs/wfimport/quillon.h"

#include "libs/wfimport/import_closing_text.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/organisation_path_dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr char kEntryCaption[] = "Parse KVL";
// Messages of the parse itself carry the library's name.
constexpr char kLibraryCaption[] = "Quillon";

bool ReadKvlFile(const char* path, std::string& text) {
    if (!path || !*path) return false;
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

extern "C" void Parse_KVL(HINSTANCE instance, HWND owner, const char* path) {
    char orgPath[kOrganisationPathSize] = {};
    if (!AskOrganisationPath(instance, owner, orgPath)) return;

    std::string text;
    if (!ReadKvlFile(path, text)) {
        MessageBoxA(owner, "Parse error in KVL - Press Enter to Cancel", kEntryCaption, MB_OK);
        return;
    }
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl(text, tree);
    if (result.status != KvlParseStatus::Accepted) {
        MessageBoxA(owner, result.message.c_str(), kLibraryCaption, MB_OK);
        return;
    }
    ImportModel model;
    model.WalkDefinitions(result.root);
    BuildOptions options;
    options.owner = owner;
    // Tells its own failures.
    if (BuildOrganisation(model, orgPath, options) != BuildResult::Written) return;
    MessageBoxA(owner, ImportClosingText(model, ImportedOrganisationFolder(orgPath)).c_str(), kEntryCaption,
                MB_OK | MB_ICONINFORMATION);
}
