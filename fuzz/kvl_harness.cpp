#include "fuzz/kvl_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// Every child points back at its parent and its neighbours; leaves only at the token productions.
void CheckLinks(const CParseNode* node, size_t& visited, size_t limit) {
    const CParseNode* previous = nullptr;
    for (const CParseNode* child = node->firstChild; child; child = child->next) {
        FuzzRequire(++visited <= limit, "the tree holds no node twice");
        FuzzRequire(child->parent == node && child->previous == previous, "a child's links hold together");
        FuzzRequire(child->IsLeaf() == (child->production >= 934 && child->production <= 937),
                    "only tokens are leaves");
        previous = child;
    }
    FuzzRequire(node->lastChild == previous, "the last child is the last of the chain");
}

}  // namespace

int RunKvlInput(const std::string& orgPath, const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl(text, tree);
    if (result.status != KvlParseStatus::Accepted) {
        FuzzRequire(result.root == nullptr && !result.message.empty(), "a refusal has one message and no goal");
        if (result.status == KvlParseStatus::SyntaxError)
            FuzzRequire(result.message == KvlSyntaxErrorText(result.line, result.offset, result.token),
                        "a syntax error names its line, offset and token");
        return 1;
    }
    FuzzRequire(result.root && result.root->production == 1 && result.message.empty(), "an accepted file has its goal");
    FuzzRequire(tree.NodeAt(tree.Count() - 1) == result.root, "the goal is reduced last");
    size_t visited = 0;
    for (int32_t i = 1; i < tree.Count(); ++i) CheckLinks(tree.NodeAt(i), visited, static_cast<size_t>(tree.Count()));
    ImportModel model;
    model.WalkDefinitions(result.root);
    FuzzRequire(BuildOrganisation(model, orgPath, {}) == BuildResult::Written, "an accepted file is built");
    return 0;
}

std::vector<std::pair<std::string, std::string>> KvlSeeds() {
    return {
        {"header", "/*****\r\nSource : seed\r\n*****/\r\nCODEPAGE 1252\r\nTW_RELEASE V3R3 2\r\n"},
        {"nodes",
         "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n//\r\n// NODEs\r\n//\r\n"
         "NODE 'Phoenix'\r\n\tDESCRIPTION 'Main machine'\r\n\tDOCUMENTATION 'Rack 2'\r\n"
         "\tOPERATING_SYSTEM WINNT\r\n\tRELATED_SYSTEM 'SYS1'\r\n\tQUEUE_MANAGER 'QM1'\r\nEND 'Phoenix'\r\n"
         "NODE Atlas\r\n\tOPERATING_SYSTEM MAINVAULT\r\nEND Atlas\r\n"},
    };
}

std::vector<std::pair<std::string, std::string>> KvlExportedOrganisations() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(PROCYRA_KVL_SEED_DIR)) {
        if (entry.path().extension() != ".kvl") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(files.begin(), files.end());
    return files;
}
